/*
 * Drives the static PrefsUtils font calls against a fake font engine and the KSPreferences store,
 * checking both what they answer and what they leave stored. The fixture plugs the fake into
 * PrefsUtils and sets the picker's locale to en_US. The tests then choose the known fonts, write
 * preferences, and compare names, style flags, sizes and the log of look-ups. The engine pointer
 * and the locale settings outlive a single test, so the fixture puts them back before its fake is
 * destroyed.
 */
#include "Preferences/PrefsUtils.h"

#include "PrefsTestRoot.h"

#include "Utility/Language.h"
#include "revozodod/Locale.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace {

using kestoprocore::KSPreferences;
using tarvel::utils::PrefsUtils;

// Stands in for the system's fonts: a font exists when it is a key of `styles`. Each answer
// carries its own mark (" (menu)", " (en)", "-PS", 42), so an expected value shows which engine
// call produced it.
class FakeFonts : public tarvel::utils::EditorFontEngine {
public:
    std::map<std::u16string, int> styles;  // known fonts and their style bits
    // Look-ups in call order: FindFont logs the bare name, GetMenuId logs it behind "id:". The
    // other calls leave no trace here.
    std::vector<std::u16string> asked;
    bool FindFont(const CString& name) override
    {
        asked.push_back(name.Str());
        return styles.count(name.Str()) != 0;
    }
    CString GetMenuName(const CString& name, bool english) override
    {
        return CString(name.Str() + (english ? u" (en)" : u" (menu)"));
    }
    int GetStyle(const CString& name) override { return styles[name.Str()]; }
    CString GetPostScriptName(const CString& name, bool bold, bool italic) override
    {
        return CString(name.Str() + u"-PS");
    }
    int GetMenuId(const CString& name) override
    {
        asked.push_back(u"id:" + name.Str());
        return styles.count(name.Str()) ? 42 : 0;
    }
};

class PrefsUtilsTest : public PrefsTestRoot {
protected:
    void SetUp() override
    {
        PrefsTestRoot::SetUp();
        // PrefsUtils gets the address of a fixture member, so the pointer is valid only until this
        // fixture is destroyed; TearDown has to clear it.
        PrefsUtils::SetFontEngine(&m_fonts);
        // With en_US the default font is Monaco, which the tests below count on unless they pick
        // another locale.
        LangPicker::GetInstance().SetLocale(CString(u"en_US"));
    }
    void TearDown() override
    {
        PrefsUtils::SetFontEngine(nullptr);
        LangPicker::GetInstance().SetLocale(CString());
        revozodod::config::SetCurrentLocaleName("");
        PrefsTestRoot::TearDown();
    }
    FakeFonts m_fonts;
};

TEST_F(PrefsUtilsTest, DefaultFontByLocale)
{
    // Chinese is told apart by region (zh_CN and zh_TW differ), while fr_FR shows a locale without
    // a font of its own falling back to Monaco.
    const std::pair<const char16_t*, const char16_t*> cases[] = {
        {u"ja_JP", u"Osaka-Mono"}, {u"ko_KR", u"Seoul"}, {u"zh_CN", u"Hei"},
        {u"zh_TW", u"Taipei"},     {u"fr_FR", u"Monaco"}, {u"en_US", u"Monaco"},
    };
    for (auto [locale, font] : cases) {
        LangPicker::GetInstance().SetLocale(CString(locale));
        EXPECT_EQ(PrefsUtils::GetDefaultFontName().Str(), font);
    }
}

TEST_F(PrefsUtilsTest, StoredFontFoundGivesItsMenuNameAndStyle)
{
    LangPicker::GetInstance().SetLocale(CString(u"ko_KR"));
    m_fonts.styles[u"Seoul"] = 0;
    // Both flags start as true, so the two EXPECT_FALSE checks fail unless the call really writes
    // them.
    bool bold = true, italic = true;
    EXPECT_EQ(PrefsUtils::GetFontName(false, &bold, &italic).Str(), u"Seoul (menu)");
    EXPECT_FALSE(bold);
    EXPECT_FALSE(italic);
    // One entry means one FindFont call: the name that was found is not looked up a second time.
    EXPECT_EQ(m_fonts.asked, std::vector<std::u16string>{u"Seoul"});

    m_fonts.styles[u"Mono Bold"] = tarvel::utils::kFontStyleBold | tarvel::utils::kFontStyleItalic;
    KSPreferences::WriteProfileString(u"ActionsInspector", u"Editor Font", u"Mono Bold");
    EXPECT_EQ(PrefsUtils::GetFontName(false, &bold, &italic, true).Str(), u"Mono Bold (en)");
    EXPECT_TRUE(bold);
    EXPECT_TRUE(italic);
    // The preference has the same effect as passing true for the fourth argument, which is left
    // out in the next call.
    KSPreferences::WriteProfileBool(u"Application", u"EnglishFontNames", true);
    EXPECT_EQ(PrefsUtils::GetFontName(false).Str(), u"Mono Bold (en)");
}

TEST_F(PrefsUtilsTest, UnknownStoredFontIsReplacedByTheDefault)
{
    m_fonts.styles[u"Monaco"] = tarvel::utils::kFontStyleItalic;
    KSPreferences::WriteProfileString(u"ActionsInspector", u"Editor Font", u"Gone Font");
    // Each flag starts as the opposite of what is expected, so neither check can pass by accident.
    bool bold = true, italic = false;
    EXPECT_EQ(PrefsUtils::GetFontName(false, &bold, &italic).Str(), u"Monaco (menu)");
    EXPECT_FALSE(bold);
    EXPECT_TRUE(italic);
    // The replacement is written back, and as the PostScript name, not as the menu name that was
    // returned.
    EXPECT_EQ(KSPreferences::GetProfileString(u"ActionsInspector", u"Editor Font", u"").Str(), u"Monaco-PS");

    // Without the default font either: its name, no style.
    m_fonts.styles.clear();
    // The first call overwrote the stored name with "Monaco-PS", so the unknown name has to be
    // stored again.
    KSPreferences::WriteProfileString(u"ActionsInspector", u"Editor Font", u"Gone Font");
    bold = italic = true;
    EXPECT_EQ(PrefsUtils::GetFontName(false, &bold, &italic).Str(), u"Monaco");
    EXPECT_FALSE(bold);
    EXPECT_FALSE(italic);
    // The use-default form asks nothing and leaves the flags alone.
    m_fonts.asked.clear();
    EXPECT_EQ(PrefsUtils::GetFontName(true, &bold, &italic).Str(), u"Monaco");
    EXPECT_TRUE(m_fonts.asked.empty());
}

TEST_F(PrefsUtilsTest, PostScriptNameAndStyle)
{
    // Monaco is not in `styles` here, yet its PostScript name comes back: this call does not
    // depend on the font being found.
    EXPECT_EQ(PrefsUtils::GetPSFontName(false).Str(), u"Monaco-PS");
    EXPECT_FALSE(KSPreferences::GetInstanceBySection(u"ActionsInspector")->m_dirty);
    EXPECT_EQ(KSPreferences::GetProfileString(u"ActionsInspector", u"Editor Font", u"x").Str(), u"");
    KSPreferences::WriteProfileString(u"ActionsInspector", u"Editor Font", u"Courier");
    EXPECT_EQ(PrefsUtils::GetPSFontName(false).Str(), u"Courier");
    EXPECT_EQ(PrefsUtils::GetPSFontName(true).Str(), u"Monaco-PS");

    m_fonts.asked.clear();
    EXPECT_EQ(PrefsUtils::GetPSFontStyle(CString()), 0);
    // An unknown name gives 0 as well, so only the empty log shows that an empty name is turned
    // away before the engine is asked.
    EXPECT_TRUE(m_fonts.asked.empty());
    EXPECT_EQ(PrefsUtils::GetPSFontStyle(CString(u"Unknown")), 0);
    // The style bits are 0 but 42 is expected: the value comes from GetMenuId, not from GetStyle.
    m_fonts.styles[u"Known"] = 0;
    EXPECT_EQ(PrefsUtils::GetPSFontStyle(CString(u"Known")), 42);
}

TEST_F(PrefsUtilsTest, FontSizeDefaultsByLanguage)
{
    revozodod::config::SetCurrentLocaleName("en_US");
    EXPECT_EQ(PrefsUtils::GetFontSize(true), 10);
    EXPECT_EQ(PrefsUtils::GetFontSize(false), 10);
    KSPreferences::WriteProfileInt(u"ActionsInspector", u"Editor Font Size", 14);
    EXPECT_EQ(PrefsUtils::GetFontSize(false), 14);
    EXPECT_EQ(PrefsUtils::GetFontSize(true), 10);
    // The size follows this locale name and not LangPicker, which SetUp left at en_US: the default
    // goes from 10 to 12.
    revozodod::config::SetCurrentLocaleName("ja_JP");
    EXPECT_EQ(PrefsUtils::GetFontSize(true), 12);
}

}  // namespace

namespace {

TEST_F(PrefsUtilsTest, WithoutFontEngineTheStoredFontIsKept)
{
    PrefsUtils::SetFontEngine(nullptr);
    KSPreferences::WriteProfileString(u"ActionsInspector", u"Editor Font", u"DejaVu Sans Mono");
    bool bold = true;
    EXPECT_EQ(PrefsUtils::GetFontName(false, &bold).Str(), u"DejaVu Sans Mono");
    EXPECT_FALSE(bold);
    EXPECT_EQ(KSPreferences::GetProfileString(u"ActionsInspector", u"Editor Font", u"").Str(), u"DejaVu Sans Mono");
    // The "-PS" ending comes from the engine, so without one the plain default name is returned.
    EXPECT_EQ(PrefsUtils::GetPSFontName(true).Str(), u"Monaco");
    EXPECT_EQ(PrefsUtils::GetPSFontStyle(CString(u"DejaVu Sans Mono")), 0);
}

}  // namespace
