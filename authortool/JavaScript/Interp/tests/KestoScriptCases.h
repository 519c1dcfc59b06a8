// What the application object's tests share: script expressions run in the
// host's first scope, each compared with the text of its value or of what
// it threw, and file URIs of the test's folder.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "JavaScript/Interp/tests/JSInterpTestSupport.h"
#include "Utility/URI.h"

namespace jstest {

struct ScriptCase {
    std::u16string script;
    std::u16string expected;
};

class ScriptCaseTest : public HostTest {
protected:
    // The value as text, or "error: " and the message of what it threw.
    CString Try(const std::u16string& script)
    {
        return Eval(u"try { String(eval(" + Quoted(script) + u")); } catch (e) { 'error: ' + e.message; }");
    }
    // The text as a script string literal in apostrophes.
    static std::u16string Quoted(const std::u16string& text)
    {
        std::u16string out = u"'";
        for (char16_t c : text) {
            if (c == u'\n') {
                out += u"\\n";
                continue;
            }
            if (c == u'\'' || c == u'\\')
                out += u'\\';
            out += c;
        }
        return out + u"'";
    }
    void ExpectCases(const std::vector<ScriptCase>& cases)
    {
        for (const ScriptCase& c : cases)
            EXPECT_EQ(Try(c.script).ToUtf8(), CString(c.expected).ToUtf8()) << CString(c.script).ToUtf8();
    }
    // Defines a script variable holding the text.
    void Define(const std::u16string& name, const CString& value)
    {
        Eval(u"var " + name + u" = " + Quoted(value.Str()) + u";");
    }
    static CString URIOf(const std::filesystem::path& path)
    {
        CURI uri;
        uri.LocalPathToURI(CString::FromUtf8(path.string()));
        return uri.ToString();
    }
};

}  // namespace jstest
