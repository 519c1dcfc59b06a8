// Test helpers for binary records: bytes as readable hex, records stored
// for a document version and read back, and the archive exception's cause.
#pragma once

#include <cctype>
#include <cstdint>
#include <string>
#include <vector>

#include "AppFramework/DocumentBase.h"
#include "AppFramework/SketchDocVersions.h"
#include "mivrel/Archive.h"
#include "mivrel/Exceptions.h"
#include "mivrel/File.h"
#include "ObjectStore/tests/HeldDocument.h"

namespace recordtest {

using Bytes = std::vector<uint8_t>;

inline Bytes Hex(const std::string& hex)
{
    Bytes bytes;
    std::string digits;
    for (char c : hex)
        if (std::isxdigit(static_cast<unsigned char>(c)))
            digits += c;
    for (size_t i = 0; i + 1 < digits.size(); i += 2)
        bytes.push_back(static_cast<uint8_t>(std::stoi(digits.substr(i, 2), nullptr, 16)));
    return bytes;
}

inline std::string AsHex(const Bytes& bytes)
{
    static const char* digits = "0123456789abcdef";
    std::string text;
    for (uint8_t b : bytes) {
        if (!text.empty())
            text += ' ';
        text += digits[b >> 4];
        text += digits[b & 15];
    }
    return text;
}

// Runs `write(archive)` on a storing archive for a document saved as
// `version` (0: an archive without a document).
template <class Write>
Bytes Store(int version, Write write, CSketchDoc* doc = nullptr)
{
    const HeldDocument own = MakeHeldDocument();
    CSketchDoc* target = doc ? doc : own.get();
    VersionsOf(*target).SetKsaVersionForSaveAs(version);
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        if (version > 0)
            ar.SetDocument(&DocumentOf(*target));
        write(ar);
        ar.Close();
    }
    return Bytes(file.GetData(), file.GetData() + file.GetLength());
}

// Runs `read(archive)` over the bytes; answers the archive exception's
// cause, or 0.
template <class Read>
int Load(Bytes bytes, Read read, CSketchDoc* doc = nullptr)
{
    CMemFile file(bytes.data(), bytes.size());
    CArchive ar(&file, CArchive::load);
    if (doc)
        ar.SetDocument(&DocumentOf(*doc));
    try {
        read(ar);
    } catch (CArchiveException& e) {
        return e.m_cause == 0 ? -1 : e.m_cause;
    }
    return 0;
}

// The bytes from `at` on.
inline Bytes Tail(const Bytes& bytes, size_t at)
{
    return at <= bytes.size() ? Bytes(bytes.begin() + static_cast<long>(at), bytes.end()) : Bytes();
}

} // namespace recordtest
