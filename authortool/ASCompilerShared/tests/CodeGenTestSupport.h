// A compiler host for the code generator's tests: it keeps the ids of its
// reports and export warnings and hands back the block's bytes in hex.
#pragma once

#include <string>
#include <vector>

#include "ASCompilerShared/ActionScriptCompiler.h"
#include "AscTestSupport.h"

namespace codegentest {

class Host : public ActionScriptCompiler {
public:
    // ActionScript 1 unless told otherwise: no class path is needed.
    // With `info`, its debug flag attaches a debug recorder.
    explicit Host(int player, ACTIONTYPE type = kActionFrame, unsigned long flags = 0, int asVersion = 1,
                  AsActionsContainerInfo* info = nullptr)
        : ActionScriptCompiler(player, info, type, flags, asVersion)
    {
        asctest::UseXmlParser();
    }
    void ReportError(AsError* error) override
    {
        reports.push_back(error->GetID());
        messages.push_back(CString(error->GetMessage()).ToUtf8());
        warningFlags.push_back(error->IsWarning());
    }
    void ShowWarning(int id) override { warnings.push_back(id); }
    CString ResolveErrorFilePath() override { return CString(KESTO_ACTIONSCRIPT_ERRORS); }

    std::string Compile(const std::u16string& text)
    {
        reports.clear();
        messages.clear();
        warningFlags.clear();
        warnings.clear();
        CompileScript(text.c_str(), kEncodingUTF16, true);
        return GetOutputLength() < 0 ? "none" : asctest::Hex(GetOutputBytes(), GetOutputLength());
    }

    std::vector<int> reports;
    std::vector<std::string> messages;
    std::vector<bool> warningFlags;
    std::vector<int> warnings;
};

// One script and the bytes it compiles to, with no report and no warning.
struct Case {
    const char* what;
    int player;
    const char16_t* text;
    const char* bytes;
};

inline void CheckCases(const std::vector<Case>& cases)
{
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Host host(c.player);
        EXPECT_EQ(host.Compile(c.text), c.bytes);
        EXPECT_EQ(host.reports, std::vector<int>{}) << (host.messages.empty() ? "" : host.messages[0]);
        EXPECT_EQ(host.warnings, std::vector<int>{});
    }
}

}  // namespace codegentest
