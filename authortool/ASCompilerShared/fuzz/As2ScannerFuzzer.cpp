// Scans any text to its end, with and without a compile context, for every
// action type, players 4 to 10, both language versions and the scanner's
// parse flags.
//
// The first four bytes choose: byte 0 bit 0 a compile context, bits 1 to 3
// the action type, bit 4 ActionScript 1, bit 5 no target paths, bit 6 the
// recogniser without filtering, bit 7 UTF-8 text (else UTF-16 units, low
// byte first); byte 1 the player (4 + byte % 7); bytes 2 and 3 the parse
// flags (includes, word operators, init-clip checks and tokens, comments as
// tokens, no init-clip filter, debug data). Includes resolve to two small
// files of the fuzzer's own: "inc" to plain text, "self" to a file that
// includes itself (up to the stack's limit); every other path to nothing.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "ASCompilerShared/AsCompiler.h"
#include "ASCompilerShared/AsNode.h"
#include "ASCompilerShared/AsScan.h"
#include "ASCompilerShared/AsStream.h"
#include "ASCompilerShared/AscFile.h"
#include "testing/FuzzTarget.h"

namespace as2scanfuzz {

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

struct IncludeFiles {
    IncludeFiles()
    {
        const auto folder = std::filesystem::temp_directory_path();
        const std::string tag = std::to_string(getpid());
        plain = (folder / ("kesto-as2-scan-" + tag + "-inc.as")).string();
        self = (folder / ("kesto-as2-scan-" + tag + "-self.as")).string();
        std::ofstream(plain) << "included = 1; // from a file\n#initclip 2\nq = 'x';\n#endinitclip";
        std::ofstream(self) << "s;\n#include \"self\"\n";
    }
    ~IncludeFiles()
    {
        std::error_code ignored;
        std::filesystem::remove(plain, ignored);
        std::filesystem::remove(self, ignored);
    }
    std::string plain;
    std::string self;
};

const IncludeFiles& Files()
{
    static const IncludeFiles files;
    return files;
}

class FuzzContext : public AsCompiler {
public:
    FuzzContext() : AsCompiler(nullptr, nullptr, 1) {}
    CString ResolveInclude(const char16_t* path, const char16_t*) override
    {
        const CString name(path ? path : u"");
        if (name == u"inc")
            return CString::FromUtf8(Files().plain);
        if (name == u"self")
            return CString::FromUtf8(Files().self);
        return CString();
    }
};

std::u16string Text(const uint8_t* data, size_t size, bool utf8)
{
    if (utf8) {
        const int count = static_cast<int>(size);
        const int units = ConvertUTF8ToUT16(reinterpret_cast<const char*>(data), count, nullptr, 0);
        std::vector<char16_t> buffer(static_cast<size_t>(units > 0 ? units : 1));
        if (units > 0)
            ConvertUTF8ToUT16(reinterpret_cast<const char*>(data), count, buffer.data(), units);
        buffer.back() = 0;
        return std::u16string(buffer.data());
    }
    std::u16string text;
    for (size_t i = 0; i + 1 < size; i += 2) {
        const char16_t unit = static_cast<char16_t>(data[i] | (data[i + 1] << 8));
        if (unit == 0)
            break;
        text.push_back(unit);
    }
    return text;
}

void Scan(AsScan& scan, const std::u16string& text, bool filtered)
{
    // Every token takes at least one unit; an include adds a few dozen.
    const size_t limit = (text.size() + 2) * 64 + 4096;
    for (size_t n = 0;; ++n) {
        Check(n < limit);
        AsScan::Token token;
        if (filtered)
            scan.GetToken(token);
        else
            scan.GetToken2(token);
        Check(token.length >= 0);
        Check(scan.GetStreamCount() >= 1 && scan.GetStreamCount() <= AsScan::kMaxStreams);
        Check(scan.GetLineNumber() >= 1);
        AsScan::GetTokenStr(token);
        if (token.type == AsScan::kTokenIdentifier)
            Check(!token.text.IsEmpty());
        if (token.type == AsScan::kTokenEndOfFile)
            break;
    }
}

} // namespace as2scanfuzz

KESTO_FUZZ_TARGET(fuzz_as2_scanner)(const uint8_t* data, size_t size)
{
    using namespace as2scanfuzz;
    if (size < 4 || size > (1u << 18))
        return 0;
    const uint8_t choice = data[0];
    const int player = 4 + data[1] % 7;
    const unsigned flagBits = data[2] | (data[3] << 8);
    const std::u16string text = Text(data + 4, size - 4, (choice & 0x80) != 0);
    static const unsigned kFlags[] = {kAsParseIncludes,      kAsParseWordOperatorsOnly, kAsParseInitClipChecks,
                                      kAsParseInitClipTokens, kAsParseCommentTokens,     kAsParseNoInitClipFilter,
                                      kAsParseDebug};
    unsigned flags = 1;
    for (size_t i = 0; i < sizeof kFlags / sizeof kFlags[0]; ++i)
        if (flagBits & (1u << i))
            flags |= kFlags[i];
    const bool filtered = (choice & 0x40) == 0;

    if (choice & 1) {
        FuzzContext context;
        AsNode* root = nullptr;
        const auto type = static_cast<ACTIONTYPE>(((choice >> 1) & 7) % 6);
        context.ParseString(type, u"", flags, &root, player, (choice & 0x10) ? 1 : 2);
        // The empty script's tree is only the way to a context's scanner.
        if (root)
            root->Release();
        AsScan& scan = *context.GetScanner();
        scan.ClearStreamStack();
        scan.PushStream(new AsStrStream(text.c_str(), u"fuzz", 1, 0));
        scan.suppressPaths = (choice & 0x20) != 0;
        Scan(scan, text, filtered);
    } else {
        AsScan scan(nullptr);
        scan.PushStream(new AsStrStream(text.c_str(), u"fuzz", 1, 0));
        scan.suppressPaths = (choice & 0x20) != 0;
        Scan(scan, text, filtered);
    }
    AsScan::IsValidIdentifier(text.c_str(), 1);
    AsScan::UnescapeStringLiteral(text.c_str());
    return 0;
}
