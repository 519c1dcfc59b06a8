// The encoder link: the request scripts as sent (values escaped for both
// string levels), sending a preset request once, and the link's count of
// users.
#include "ImportExport/ExtSedrin.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Utility/standin/Harrowby.h"

namespace {

struct Sent {
    std::string script;
    std::string fileName;
};

class ExtSedrinTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CHarrowbyIdler::Get().Reset();
        CHarrowbyIdler::Get().SetInitialized();
        m_previous = harrowby::SetScriptRunner([this](const std::u16string& script, const std::u16string& name) {
            sent.push_back({CString(script).ToUtf8(), CString(name).ToUtf8()});
        });
    }
    void TearDown() override
    {
        harrowby::SetScriptRunner(m_previous);
        while (CExtSedrin::ReleaseDozade() == 0) {
        }
        CExtSedrin::ResetGetPresetCallFlag();
        QvObjects::Harrowby::Specifier::SetTargetStatus(u"sedrin", u"");
        CHarrowbyIdler::Get().Reset();
    }
    std::vector<Sent> sent;

private:
    harrowby::ScriptRunner m_previous;
};

// Reads a script string literal that starts at `at` (its opening quote):
// its value, with `at` moved past the closing quote; "" and npos when it
// is not closed.
std::string ReadLiteral(const std::string& text, size_t& at)
{
    const char quote = text[at];
    std::string value;
    for (size_t i = at + 1; i < text.size(); ++i) {
        const char c = text[i];
        if (c == quote) {
            at = i + 1;
            return value;
        }
        if (c != '\\') {
            value += c;
            continue;
        }
        if (++i == text.size())
            break;
        switch (text[i]) {
        case '\n': break; // a line continuation
        case 'n': value += '\n'; break;
        case 'r': value += '\r'; break;
        case 't': value += '\t'; break;
        default: value += text[i]; break;
        }
    }
    at = std::string::npos;
    return {};
}

// The encoder's script inside a request: the value of the body's string,
// which must be followed by nothing but the request's last line.
std::string Body(const std::string& request)
{
    const std::string head = "hb.body = ";
    size_t at = request.find(head);
    EXPECT_NE(at, std::string::npos);
    at += head.size();
    std::string body = ReadLiteral(request, at);
    EXPECT_NE(at, std::string::npos);
    EXPECT_EQ(request.substr(at), ";\nhb.send();\n");
    return body;
}

// The value of the single-quoted literal that follows `before` in `script`.
std::string ValueAfter(const std::string& script, const std::string& before)
{
    size_t at = script.find(before);
    if (at == std::string::npos)
        return "<none>";
    at += before.size();
    return ReadLiteral(script, at);
}

size_t Count(const std::string& text, const std::string& part)
{
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++n;
    return n;
}

TEST_F(ExtSedrinTest, PresetRequestIsSentOnceUntilReset)
{
    EXPECT_EQ(CExtSedrin::GetPresetList(CString(), CString()), 0);
    EXPECT_EQ(CExtSedrin::GetPresetList(CString(), CString()), 0);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].fileName, "extSedrinEmu.jsks");
    const std::string expected =
        "var hb = new Harrowby;\n"
        "hb.target = \"sedrin\";\n"
        "hb.body = \"function SendResult(resultString)\\\n"
        "{\\\n"
        "var strBody = \\\"ks.getDocumentDOM().setEncoderPresetList('\\\";\\\n"
        "strBody += resultString;\\\n"
        "strBody += \\\"');\\\";\\\n"
        "var hb = new Harrowby;\\\n"
        "hb.target = 'kesto';\\\n"
        "hb.body = strBody;\\\n"
        "hb.send();\\\n"
        "}\\\n"
        "encHost = app.getEncoderHost();\\\n"
        "encoder = encHost.createEncoderForFormat('FLV');\\\n"
        "presets = encoder.getPresetList();\\\n"
        "joinPresetListStr = presets.join(':');\\\n"
        "SendResult(joinPresetListStr);\\\n"
        "Harrowby.bringToFront('sedrin');\\\n"
        "\";\n"
        "hb.send();\n";
    EXPECT_EQ(sent[0].script, expected);
    CExtSedrin::ResetGetPresetCallFlag();
    EXPECT_EQ(CExtSedrin::GetPresetList(CString(u"other"), CString(u"F4V")), 0);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_NE(sent[1].script.find("hb.target = 'other';"), std::string::npos);
    EXPECT_NE(sent[1].script.find("createEncoderForFormat('F4V')"), std::string::npos);
}

TEST_F(ExtSedrinTest, EncodeRequestEscapesValuesForBothLevels)
{
    struct Case {
        const char16_t* source;
        const char16_t* preset;
        bool setRate;
        const char* sourceText; // as written in the request
        bool loadsPreset;
    };
    const Case cases[] = {
        {u"C:\\v\\a.avi", u"", false, "C:\\\\\\\\v\\\\\\\\a.avi", false},
        {u"/m/it's.mov", u"High", true, "/m/it\\\\\\'s.mov", true},
        {u"/m/\"q\".mov", u"", true, "/m/\\\\\\\"q\\\\\\\".mov", false},
    };
    for (const Case& c : cases) {
        sent.clear();
        const double rate = 29.97;
        EXPECT_EQ(CExtSedrin::StartEncodePreset(CString(), CString(c.preset), CString(c.source), CString(u"/out/a.flv"),
                                                c.setRate, rate),
                  0);
        ASSERT_EQ(sent.size(), 1u);
        const std::string& s = sent[0].script;
        SCOPED_TRACE(s);
        EXPECT_EQ(Count(s, std::string("var strSrc = '") + c.sourceText + "|';"), 1u);
        EXPECT_EQ(Count(s, std::string("encoder.encode('") + c.sourceText + "','/out/a.flv');"), 1u);
        EXPECT_EQ(Count(s, "encoder.loadPreset('High');"), c.loadsPreset ? 1u : 0u);
        EXPECT_EQ(Count(s, "encoder.setFrameRate('29.97');"), c.setRate ? 1u : 0u);
        // The last line of the body closes its string on the same line.
        EXPECT_NE(s.find("Harrowby.bringToFront('sedrin');\";\nhb.send();\n"), std::string::npos);
        // Read back through both string levels, each value is itself.
        const std::string body = Body(s);
        const std::string source = CString(c.source).ToUtf8();
        EXPECT_EQ(ValueAfter(body, "var strSrc = "), source + "|");
        EXPECT_EQ(ValueAfter(body, "encoder.encode("), source);
        EXPECT_EQ(ValueAfter(body.substr(body.find("encoder.encode(")), "',"), "/out/a.flv");
    }
    // A line break in a value stays inside its literal.
    sent.clear();
    CExtSedrin::StartEncodePreset(CString(), CString(u"a\nb');x('"), CString(u"/s.mov"), CString(u"/d.flv"), false, 0.0);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(ValueAfter(Body(sent[0].script), "encoder.loadPreset("), "a\nb');x('");
    // Without a source nothing is sent.
    sent.clear();
    EXPECT_EQ(CExtSedrin::StartEncodePreset(CString(), CString(), CString(), CString(u"/d.flv"), false, 0.0), -2);
    EXPECT_TRUE(sent.empty());
}

TEST_F(ExtSedrinTest, TheMessagingSetUpGoesFirstUntilThePumpRanIt)
{
    CHarrowbyIdler::Get().Reset();
    CExtSedrin::SendExecuteScript(CString(u"x();"), 0);
    ASSERT_EQ(sent.size(), 1u);
    std::u16string init;
    CHarrowbyIdler::Get().GetHarrowbyInitString(init);
    EXPECT_EQ(sent[0].script, CString(init).ToUtf8() + "x();");
    CHarrowbyIdler::Get().SetInitialized();
    CExtSedrin::SendExecuteScript(CString(u"y();"), 0);
    EXPECT_EQ(sent[1].script, "y();");
}

TEST_F(ExtSedrinTest, TheLinkCountsItsUsersAndLaunchesOnlyWhileInitialised)
{
    const CString app;
    EXPECT_EQ(CExtSedrin::ReleaseDozade(), -1);
    EXPECT_EQ(CExtSedrin::LaunchStandAlone(app), -1);
    EXPECT_FALSE(CExtSedrin::IsSedrinLaunched(app));
    EXPECT_EQ(CExtSedrin::InitDozade(app), 0);
    EXPECT_EQ(CExtSedrin::InitDozade(app), 0);
    EXPECT_EQ(CExtSedrin::RefCount(), 2);
    // Not installed: nothing launches.
    EXPECT_EQ(CExtSedrin::LaunchStandAlone(app), 0);
    EXPECT_FALSE(CExtSedrin::IsSedrinLaunched(app));
    QvObjects::Harrowby::Specifier::SetTargetStatus(u"sedrin", u"ISNOTRUNNING");
    EXPECT_FALSE(CExtSedrin::IsSedrinLaunched(app));
    EXPECT_EQ(CExtSedrin::LaunchStandAlone(app), 1);
    EXPECT_TRUE(CExtSedrin::IsSedrinLaunched(app));
    // The first release frees the shared target; the second only counts.
    EXPECT_EQ(CExtSedrin::ReleaseDozade(), 0);
    EXPECT_FALSE(CExtSedrin::HasSpecifier());
    EXPECT_EQ(CExtSedrin::RefCount(), 1);
    EXPECT_EQ(CExtSedrin::LaunchStandAlone(app), -1);
    EXPECT_EQ(CExtSedrin::ReleaseDozade(), 0);
    EXPECT_EQ(CExtSedrin::RefCount(), 0);
    EXPECT_EQ(CExtSedrin::ReleaseDozade(), -1);
}

TEST(SedrinVideoImportEncoder, KeepsTheDocumentsWholeFrameRate)
{
    CSedrinVideoImportEncoder encoder;
    EXPECT_FALSE(encoder.m_flag);
    encoder.SetKSAFrameRate(24);
    EXPECT_EQ(encoder.KSAFrameRate(), 24u);
}

} // namespace
