// Reads the input as a compiler archive or as a source text in one of the
// four encodings, and compiles the text.
//
// The first byte chooses: 0 to 63 an archive, read record by record as the
// bytes themselves say (a selector byte, then a text, a byte text, a double,
// a word or a dword), every value written back and read again; otherwise a
// source text whose encoding is the byte's low two bits, decoded as a file
// and as UTF-8 by both counting and converting, then compiled as a frame,
// button or clip-event block for player 5 or 6.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "ASCompilerShared/ActionScriptCompiler.h"
#include "ASCompilerShared/AscArchive.h"
#include "ASCompilerShared/AscFile.h"
#include "testing/FuzzTarget.h"

namespace as2fuzz {

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

void ReadArchive(const uint8_t* data, size_t size)
{
    AscArchive in;
    in.Input().Assign(data, static_cast<int>(size));
    AscArchive out;
    std::vector<int> kinds;
    std::vector<CString> texts;
    std::vector<std::string> byteTexts;
    std::vector<double> doubles;
    std::vector<unsigned> words;
    unsigned char selector = 0;
    while (!in.Failed() && in.Input().GetByte(selector)) {
        const int kind = selector % 5;
        switch (kind) {
        case 0: {
            CString text;
            in >> text;
            texts.push_back(text);
            out << text;
            break;
        }
        case 1: {
            std::string bytes;
            in >> bytes;
            byteTexts.push_back(bytes);
            out << bytes;
            break;
        }
        case 2: {
            double value = 0;
            in >> value;
            doubles.push_back(value);
            out << value;
            break;
        }
        case 3: {
            unsigned short word = 0;
            in.Input().GetWord(word);
            words.push_back(word);
            out.Output().PutWord(word);
            break;
        }
        default: {
            unsigned dword = 0;
            in.Input().GetDWord(dword);
            words.push_back(dword);
            out.Output().PutDWord(dword);
            break;
        }
        }
        kinds.push_back(kind);
        Check(in.Input().GetPosition() <= in.Input().GetSize());
    }
    // What was written reads back the same.
    AscArchive again;
    again.Input().Assign(out.Output().GetBuffer(), out.Output().GetLength());
    size_t t = 0, b = 0, d = 0, w = 0;
    for (const int kind : kinds) {
        switch (kind) {
        case 0: {
            CString text;
            again >> text;
            Check(text == texts[t++]);
            break;
        }
        case 1: {
            std::string bytes;
            again >> bytes;
            Check(bytes == byteTexts[b]);
            ++b;
            break;
        }
        case 2: {
            double value = 0;
            again >> value;
            Check(std::memcmp(&value, &doubles[d++], sizeof value) == 0);
            break;
        }
        case 3: {
            unsigned short word = 0;
            again.Input().GetWord(word);
            Check(word == words[w++]);
            break;
        }
        default: {
            unsigned dword = 0;
            again.Input().GetDWord(dword);
            Check(dword == words[w++]);
            break;
        }
        }
    }
    Check(!again.Failed());
}

void CompileText(uint8_t choice, const uint8_t* data, size_t size)
{
    const auto encoding = static_cast<AscEncoding>(choice & 3);
    // A file's bytes are followed by a 0 byte.
    std::string bytes(reinterpret_cast<const char*>(data), size);
    const CString text = AscDecodeFileBytes(bytes.c_str(), static_cast<int>(size), encoding);

    const int need = ConvertUTF8ToUT16(bytes.data(), static_cast<int>(size), nullptr, 0);
    std::vector<char16_t> units(static_cast<size_t>(need));
    Check(ConvertUTF8ToUT16(bytes.data(), static_cast<int>(size), units.data(), need) == need);
    Check(units[static_cast<size_t>(need) - 1] == 0);
    if (need > 1)
        Check(ConvertUTF8ToUT16(bytes.data(), static_cast<int>(size), units.data(), need - 1) == 0);
    std::string multibyte;
    ConvertWideToMBCS(text, multibyte);
    CString back;
    ConvertMBCSToWide(multibyte, back);

    static const ACTIONTYPE kTypes[] = {kActionFrame, kActionButton, kActionClipEvents, kActionClassFile};
    const ACTIONTYPE type = kTypes[(choice >> 2) & 3];
    const int player = (choice & 0x10) ? 6 : 5;
    ActionScriptCompiler compiler(player, nullptr, type, kAsCompileAccessibility, 0);
    compiler.CompileScript(text.GetString(), kEncodingUTF16, true);
    Check(compiler.GetOutputLength() >= 0);
    compiler.CompileScript(static_cast<const void*>(bytes.c_str()), static_cast<ASENCODING>(encoding & 1), false);
}

} // namespace as2fuzz

KESTO_FUZZ_TARGET(fuzz_as2_archive)(const uint8_t* data, size_t size)
{
    if (size == 0 || size > (1u << 20))
        return 0;
    if (data[0] < 64)
        as2fuzz::ReadArchive(data + 1, size - 1);
    else
        as2fuzz::CompileText(data[0], data + 1, size - 1);
    return 0;
}
