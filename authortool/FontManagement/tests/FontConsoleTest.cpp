// The font manager's console commands and the font embedding dialog's texts.
#include "FontManagement/FontManager.h"
#include "FontManagement/FontMap.h"
#include "FontManagement/tests/FontTestSupport.h"
#include "Preferences/KSPreferences.h"
#include "revozodod/Console.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Sends command lines to the console registry and compares what they print, then checks the texts
// that the embedding dialog shows for a font key. SetUp skips the test where the fixture fonts are
// not installed, and otherwise takes the concrete manager from them; Run turns one command line
// into its UTF-8 output. The commands change the font map and settings that outlast a single call,
// so the order of lines inside a test matters: later expectations rest on what earlier commands
// left.
class FontConsoleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!fonts.Complete())
            GTEST_SKIP() << "font file not installed: " << fonts.Missing().front();
        manager = dynamic_cast<FontaroFontManager*>(fonts.Manager());
        ASSERT_NE(manager, nullptr);
    }
    std::string Run(const char16_t* line)
    {
        revozodod::oUTF16StringStream out;
        // A fatal ASSERT needs a function returning void, so a refused command is only recorded
        // here and the caller still compares the text printed so far.
        EXPECT_TRUE(revozodod::console::CommandRegistry::ExecuteCommandLine(line, out));
        return CString(out.str()).ToUtf8();
    }
    fonttest::ManagedFonts fonts;
    FontaroFontManager* manager = nullptr;
};

TEST_F(FontConsoleTest, ListingFamiliesByMode)
{
    const std::string all = Run(u"fonts.list -all");
    EXPECT_NE(all.find("DejaVu Sans \n- Book\n- Oblique\n- Bold\n"), std::string::npos) << all;
    EXPECT_NE(all.find("DejaVu Sans Mono - Book\n"), std::string::npos) << "one face: one line";
    // The totals count the fixture's whole font set, so adding a font to the standard set changes
    // them.
    EXPECT_NE(all.find("---------------------------\nListed Font Families: 7\nListed Font Styles: 12\n"),
              std::string::npos)
        << all;
    const std::string generic = Run(u"fonts.list -g");
    // rfind with position 0 can match only at the very start, so this is a "begins with" test; the
    // listing opens with an empty line.
    EXPECT_EQ(generic.rfind("\n_sans\n", 0), 0u) << generic;
    EXPECT_NE(generic.find("Listed Font Families: "), std::string::npos);
    // Letter case is ignored and the blank belongs to the pattern: "DejaVu Sans" agrees as far as
    // "dejavu s" and then has "a" where "e" is asked for.
    const std::string match = Run(u"fonts.list dejavu SE");
    EXPECT_NE(match.find("DejaVu Serif"), std::string::npos);
    EXPECT_EQ(match.find("DejaVu Sans"), std::string::npos);
    EXPECT_NE(match.find("Listed Font Families: 1\n"), std::string::npos) << match;
    EXPECT_NE(Run(u"fonts.list -o").find("Listed Font Families: 0\n"), std::string::npos) << "every font is usable";
}

TEST_F(FontConsoleTest, LanguageMissingFontsAndTimers)
{
    // Starting from false makes the first answer the work of "-e"; the bare "-" must then repeat
    // that state.
    kestoprocore::KSPreferences::WriteProfileBool(u"Application", u"EnglishFontNames", false);
    EXPECT_EQ(Run(u"fonts.lang -e"), "Show English font names.\n");
    EXPECT_EQ(Run(u"fonts.lang -"), "Show English font names.\n") << "one character selects nothing";
    EXPECT_EQ(Run(u"fonts.lang -NAT"), "Show native font names.\n");

    const std::string first = Run(u"fonts.map -add"), second = Run(u"fonts.map -add");
    EXPECT_EQ(first.rfind("Added Missing Font 1 mapped to ", 0), 0u) << first;
    EXPECT_EQ(second.rfind("Added Missing Font 2 mapped to ", 0), 0u) << second;
    EXPECT_NE(first, second) << "successive keys";
    CString substitute;
    uint32_t key = 0;
    EXPECT_TRUE(CFontMap::GetInstance()->GetMappedFont(u"Missing Font 2", substitute, key));
    EXPECT_EQ(Run(u"fonts.map -c"), "Cleared all mapped fonts\n");
    EXPECT_FALSE(CFontMap::GetInstance()->GetMappedFont(u"Missing Font 2", substitute, key));
    // The whole line is compared, so the substitute has to start over together with the number.
    EXPECT_EQ(Run(u"fonts.map -add"), first) << "the numbering starts again";
    EXPECT_EQ(Run(u"fonts.map -mark"), "Marked all mapped fonts\n");
    EXPECT_EQ(Run(u"fonts.map other"), "\n");
    Run(u"fonts.map -clear");

    EXPECT_EQ(Run(u"fonts.exportTimer OFF"), "Text export Timer is: OFF\n");
    EXPECT_EQ(Run(u"fonts.exportTimer ON"), "Text export Timer is: ON\n");
    // An unknown word changes nothing and reports the state in force, here still ON from the line
    // before.
    EXPECT_EQ(Run(u"fonts.exportTimer dis"), "Text export Timer is: ON\n") << "whole words only";
    EXPECT_EQ(Run(u"fonts.exportTimer Disable"), "Text export Timer is: OFF\n");
}

TEST_F(FontConsoleTest, InformationTextsOfTheEmbeddingDialog)
{
    const uint32_t key = manager->GetFontMenuID(manager->LookupFont(u"DejaVu Sans"));
    const std::string info = CString(manager->GetFontInfoString(key)).ToUtf8();
    EXPECT_EQ(info.rfind("Font Name: ", 0), 0u) << info;
    EXPECT_NE(info.find("\nVendor ID: "), std::string::npos);
    const std::string parameters = manager->GetFontParameters(key).ToUtf8();
    const bool vendor = !manager->LookupFont(u"DejaVu Sans")->GetVendorID().empty();
    // The first parameter follows "?": the vendor ID if the font has one, otherwise the name.
    EXPECT_EQ(parameters.rfind(vendor ? "?ID=" : "?Name=", 0), 0u) << parameters;
    // Searched without its separator, because "Name=" may follow either "?" or "&"; the blank is
    // escaped as %20.
    EXPECT_NE(parameters.find("Name=DejaVu%20Sans"), std::string::npos) << parameters;
    EXPECT_NE(parameters.find("&PSName=DejaVuSans"), std::string::npos);
    EXPECT_TRUE(manager->GetFontParameters(manager->RegisterFontName(u"Nowhere")).IsEmpty());
    EXPECT_TRUE(manager->GetFontInfoString(0).empty());
}

}  // namespace
