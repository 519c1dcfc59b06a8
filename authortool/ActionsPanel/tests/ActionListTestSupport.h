// Writing and reading statement lists in memory for a document version.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ActionsPanel/UIAction.h"
#include "AppFramework/DocumentBase.h"
#include "AppFramework/SketchDocVersions.h"
#include "mivrel/Archive.h"
#include "mivrel/Exceptions.h"
#include "mivrel/File.h"
#include "ObjectStore/tests/HeldDocument.h"

namespace actiontest {

using Bytes = std::vector<uint8_t>;

// Runs `write` on a storing archive of a document saved for `version`
// (0: an archive without a document) and returns the bytes.
template <class Write>
Bytes Store(int version, Write write)
{
    CMemFile file;
    {
        const HeldDocument doc = MakeHeldDocument();
        VersionsOf(*doc).SetKsaVersionForSaveAs(version);
        CArchive ar(&file, CArchive::store);
        if (version != 0)
            ar.SetDocument(&DocumentOf(*doc));
        write(ar);
        ar.Close();
    }
    const uint8_t* data = file.GetData();
    return Bytes(data, data + file.GetLength());
}

// Runs `read` on a loading archive over the bytes; returns the archive
// exception's cause, or -1 when nothing was raised. `left` receives the
// bytes not read.
template <class Read>
int Load(const Bytes& bytes, Read read, size_t* left = nullptr)
{
    CMemFile file;
    file.Write(bytes.data(), bytes.size());
    file.SeekToBegin();
    CArchive ar(&file, CArchive::load);
    try {
        read(ar);
    } catch (const CArchiveException& e) {
        return e.m_cause;
    }
    if (left) {
        size_t n = 0;
        uint8_t byte = 0;
        while (ar.Read(&byte, 1) == 1)
            ++n;
        *left = n;
    }
    return -1;
}

inline Bytes WriteList(UIActionList& list, int version)
{
    return Store(version, [&](CArchive& ar) { list.Serialize(ar); });
}

inline std::unique_ptr<UIActionList> ReadList(const Bytes& bytes, int* cause = nullptr)
{
    auto list = std::make_unique<UIActionList>();
    const int raised = Load(bytes, [&](CArchive& ar) { list->Serialize(ar); });
    if (cause)
        *cause = raised;
    return list;
}

inline std::string U8(const CString& text)
{
    return text.ToUtf8();
}

// The statement's plain text.
inline std::string Text(const UIAction& action)
{
    return U8(action.GetActionText(0));
}

}  // namespace actiontest
