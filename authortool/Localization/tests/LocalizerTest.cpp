/*
 * Checks how the application's localiser chooses between a dictionary text, a default with
 * resolved escapes and the raw default, and that installing it reaches CStringZ. Each test writes
 * small dictionary files under a test root and loads them directly or through the interface
 * locale. The installed localiser, the locale and the environment variables are shared by the
 * whole process, so the fixture resets them after each test. A last test, outside the fixture,
 * compares the shipped English dictionary with the defaults written in its own lines.
 */
#include "Localization/Localizer.h"

#include "Localization/Dictionary.h"

#include "DictionaryEncoder.h"

#include "Utility/CStringZ.h"
#include "Utility/Language.h"
#include "revozodod/FileSupport.h"
#include "revozodod/UTF.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

namespace {

using dictionary_test::Bytes;
using revozodod::utility::UTF8to16;

class LocalizerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Without a test root from the runner, a fresh temporary one keeps the
        // test away from the real folders.
        const char* root = std::getenv("KESTO_TEST_ROOT");
        if (!root || !*root) {
            // mkdtemp writes the final name over the X characters, so this must be a writable
            // array.
            char pattern[] = "/tmp/kesto-localization-XXXXXX";
            ASSERT_NE(mkdtemp(pattern), nullptr);
            setenv("KESTO_TEST_ROOT", pattern, 1);
            // Read back from the environment because setenv keeps its own copy, while pattern ends
            // with this block. Later tests in the process find the variable set and share the
            // folder.
            root = std::getenv("KESTO_TEST_ROOT");
        }
        m_root = std::string(root) + "/localizer";
        // Emptied before use so that a dictionary written by an earlier test cannot be found by a
        // later one.
        revozodod::filesupport::Dir(UTF8to16(m_root)).Delete();
        revozodod::filesupport::Dir(UTF8to16(m_root)).Create();
    }
    void TearDown() override
    {
        // Done here and not in the test, so that it also happens after a failed assertion.
        kestopro::UninstallLocalizer();
        unsetenv("KESTO_APP_DIR");
        LangPicker::GetInstance().SetUILocale(CString());
    }

    std::u16string Write(const std::string& name, const std::string& bytes)
    {
        std::string path = m_root + "/" + name;
        // Names may contain folders, as in "app/de_DE/ks_dictionary.dat", which have to exist
        // before the file is opened.
        revozodod::filesupport::File(UTF8to16(path)).Parent().Create();
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before a test loads it.
        std::ofstream(path, std::ios::binary) << bytes;
        return UTF8to16(path);
    }

    std::string m_root;
};

TEST_F(LocalizerTest, DictionaryTextsAndDefaults)
{
    kestopro::Localizer loc;
    ASSERT_TRUE(loc.LoadDictionary(Write("d.dat", "$$$/IDS_HELLO=Hallo^nWelt\n")));
    EXPECT_EQ(loc.GetLocalizedString("$$$/IDS_HELLO=Hello"), u"Hallo\nWelt");
    EXPECT_EQ(loc.GetLocalizedString("($$$/IDS_HELLO=Hello)"), u"Hallo\nWelt");
    EXPECT_EQ(loc.GetLocalizedString("$$$/IDS_MISSING=Line^nTwo"), u"Line\nTwo");
    // A literal without "=" comes back whole, parentheses included.
    EXPECT_EQ(loc.GetLocalizedString("($$$/IDS_NOEQUALS)"), u"($$$/IDS_NOEQUALS)");
    EXPECT_EQ(loc.GetLocalizedString("$/IDS_HELLO=x"), u"");
    EXPECT_EQ(loc.GetLocalizedString(nullptr), u"");
}

TEST_F(LocalizerTest, WithoutUsableDictionaryTheRawDefaultIsShown)
{
    kestopro::Localizer none;
    // With no dictionary at all, the escape is not resolved and bytes outside printable ASCII
    // appear as hex.
    EXPECT_EQ(none.GetLocalizedString("$$$/IDS_X=Line^nTwo"), u"Line^nTwo");
    EXPECT_EQ(none.GetLocalizedString("$$$/IDS_X=caf\xC3\xA9"), u"caf<C3><A9>");
    EXPECT_EQ(none.GetLocalizedString("plain=text"), u"plain=text");

    kestopro::Localizer damaged;
    Bytes bytes = dictionary_test::EncodeVer2({{"/IDS_X", u"Loaded"}}, 1, false);
    // The cut falls in the closing section, after the complete entry. LoadDictionary still returns
    // true because the file opened; only IsValid tells that it is damaged, and "Loaded" is not
    // used.
    bytes.resize(bytes.size() - 3);
    ASSERT_TRUE(damaged.LoadDictionary(Write("cut.dat", std::string(bytes.begin(), bytes.end()))));
    EXPECT_FALSE(damaged.GetDictionary()->IsValid());
    EXPECT_EQ(damaged.GetLocalizedString("$$$/IDS_X=Line^nTwo"), u"Line^nTwo");

    kestopro::Localizer missing;
    // A file that cannot be opened leaves an empty dictionary, so here "^n" does become a line
    // break, unlike in the two cases above.
    EXPECT_FALSE(missing.LoadDictionary(u"/nonexistent/ks_dictionary.dat"));
    EXPECT_EQ(missing.GetLocalizedString("$$$/IDS_X=Line^nTwo"), u"Line\nTwo");
}

TEST_F(LocalizerTest, AsciiWithHex)
{
    // 0x7E is the last byte shown as itself; 0x7F is already written in hex.
    EXPECT_EQ(kestopro::Localizer::AsAsciiWithHex("a\x01~\x7F\xFF"), u"a<01>~<7F><FF>");
}

TEST_F(LocalizerTest, InstalledLocalizerAnswersCStringZ)
{
    // The folder, the locale and the file must all be in place before InstallLocalizer, which
    // looks for the dictionary only when it is called.
    setenv("KESTO_APP_DIR", (m_root + "/app").c_str(), 1);
    LangPicker::GetInstance().SetUILocale(CString(u"de_DE"));
    Write("app/de_DE/ks_dictionary.dat", "$$$/menu/File=&Datei\n");
    EXPECT_TRUE(kestopro::InstallLocalizer());

    CStringZ text;
    text.LoadString("$$$/menu/File=&File");
    EXPECT_EQ(text.Str(), u"&Datei");
    text.LoadString("$$$/menu/Edit=&Edit");
    EXPECT_EQ(text.Str(), u"&Edit");

    kestopro::UninstallLocalizer();
    text.LoadString("$$$/menu/File=&File");
    EXPECT_EQ(text.Str(), u"&File");

    // A locale naming no folder of the application loads nothing.
    LangPicker::GetInstance().SetUILocale(CString(u".."));
    EXPECT_FALSE(kestopro::InstallLocalizer());
    // A well-formed locale for which no file was written. The German file still exists but must
    // not be used in its place.
    LangPicker::GetInstance().SetUILocale(CString(u"fr_FR"));
    EXPECT_FALSE(kestopro::InstallLocalizer());
    text.LoadString("$$$/menu/File=&File");
    EXPECT_EQ(text.Str(), u"&File");
}

}  // namespace

namespace {

// Each entry of the shipped English dictionary gives the text that the
// code's default gives without a dictionary.
TEST(ShippedDictionary, EnglishEntriesMatchTheirDefaults)
{
    std::string path = KESTO_SHIPPED_LOCALE_DIR;
    path += "/en_US/ks_dictionary.dat";
    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in) << path;
    Quarrow::Dictionary english;
    english.Read(&in);
    ASSERT_TRUE(english.IsValid());
    EXPECT_GT(english.NumKeys(), 0u);

    // A second stream reads the same file as plain lines, independently of Dictionary's own
    // parser.
    std::ifstream lines(path);
    Quarrow::Dictionary none;
    std::string line;
    int checked = 0;
    while (std::getline(lines, line)) {
        if (line.empty())
            continue;
        std::string literal = line;
        if (literal.front() == '"') {
            // Assumes that a quoted line ends with its closing quote. Only the backslash before a
            // quote is dropped, so \"hi\" becomes "hi" and other escapes are left for Lookup.
            literal = literal.substr(1, literal.size() - 2);
            std::string unescaped;
            for (std::size_t i = 0; i < literal.size(); ++i) {
                if (literal[i] == '\\' && i + 1 < literal.size() && literal[i + 1] == '"')
                    continue;
                unescaped += literal[i];
            }
            literal = unescaped;
        }
        SCOPED_TRACE(literal);
        // Looked up without its default, so an entry that was not found gives an empty text and
        // fails instead of passing on the default.
        std::string key = literal.substr(0, literal.find('='));
        EXPECT_EQ(english.Lookup(key.c_str()).Text(), none.Lookup(literal.c_str()).Text());
        ++checked;
    }
    // Holds only if every line that is not empty has a key of its own; a repeated key would be
    // checked twice but counted once.
    EXPECT_EQ(std::size_t(checked), english.NumKeys());
}

}  // namespace
