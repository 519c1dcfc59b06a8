// Encrypted extension scripts: decrypted under the key of the settings and
// run, refused without it.
#include "JavaScript/Interp/tests/JSInterpTestSupport.h"

#include "Preferences/KSPreferences.h"
#include "encryption/tests/EncryptionTestSupport.h"

namespace jstest {
namespace {

class EncryptedScriptTest : public HostTest {
protected:
    void SetKey(const char16_t* text)
    {
        kestoprocore::KSPreferences::WriteProfileString(u"Settings", u"ExtensionScriptKey", text);
    }
    void TearDown() override
    {
        SetKey(u"");
        HostTest::TearDown();
    }
};

TEST_F(EncryptedScriptTest, RunsUnderTheKeyOfTheSettingsOnly)
{
    const CString hello =
        WriteFile("hello.jsks", encryptiontest::EncryptScript("ks.trace(\"sum \" + (1 + 1))\n"));
    const std::u16string openFailed = u"An error occurred opening file '" + hello.Str() + u"'";
    struct Case {
        const char16_t* key;
        bool runs;
    };
    const Case cases[] = {
        {u"133457799BBCDFF1", true},
        {u"", false},
        {u"0102030405060708", false},  // another key: the padding fails
        {u"133457799BBCDFF", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(CString(c.key).ToUtf8());
        SetKey(c.key);
        m_output.text_.clear();
        m_alerts.boxes.clear();
        CString result;
        const int outcome = Host().RunCommand(hello, &result, true);
        if (c.runs) {
            EXPECT_EQ(outcome, scriptoutcome::kSuccess);
            EXPECT_EQ(m_output.text_, u"Running the decrypted script '" + hello.Str() + u"'\nsum 2\n");
            EXPECT_TRUE(m_alerts.boxes.empty());
        } else {
            EXPECT_EQ(outcome, scriptoutcome::kFailed);
            EXPECT_EQ(m_output.text_, u"");
            ASSERT_EQ(m_alerts.boxes.size(), 1u);
            EXPECT_EQ(m_alerts.boxes[0].text, openFailed);
        }
        CString text;
        EXPECT_EQ(JSInterp::ReadScriptFile(hello, text), c.runs);
        if (c.runs) {
            EXPECT_EQ(text, CString(u"ks.trace(\"sum \" + (1 + 1))\n"));
        }
    }
}

TEST_F(EncryptedScriptTest, FilesThatOnlyLookEncryptedArePlain)
{
    SetKey(u"133457799BBCDFF1");
    // A header of another version is no encrypted script.
    std::string version2 = encryptiontest::Header(2);
    CString text;
    EXPECT_TRUE(JSInterp::ReadScriptFile(WriteFile("v2.jsks", version2 + "ks.trace(3)"), text));
    EXPECT_EQ(text.Str().size(), 0u);  // read as text up to its first zero byte
    // A body that is not whole blocks is refused.
    EXPECT_FALSE(JSInterp::ReadScriptFile(WriteFile("cut.jsks", encryptiontest::Header() + "abcdefghij"), text));
}

}  // namespace
}  // namespace jstest
