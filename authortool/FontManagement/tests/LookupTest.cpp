// Look-up and naming: LookupFont and its cache, name kinds and scripts,
// PostScript names from family names, family and style names of keys,
// missing-font menu names, Japanese generic names, metrics, copyright.
#include "FontManagement/FontManagerBase.h"
#include "FontManagement/FontMap.h"
#include "FontManagement/tests/FontTestSupport.h"
#include "ObjectStore/TextStyle.h"
#include "Preferences/KSPreferences.h"

#include <gtest/gtest.h>

namespace {

#define REQUIRE_FONTS(fonts) \
    if (!(fonts).Complete()) \
    GTEST_SKIP() << "font file not installed: " << (fonts).Missing().front()

// Each test gets its own fonts and manager, so names looked up in one test are not in the look-up
// cache of the next.
class FontLookup : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!fonts.Complete())
            GTEST_SKIP() << "font file not installed: " << fonts.Missing().front();
        manager = fonts.Manager();
    }
    fonttest::ManagedFonts fonts;
    // Borrowed from the fonts member, which deletes it; it must not be deleted here.
    FontaroFontManagerBase* manager = nullptr;
};

TEST_F(FontLookup, LookupFontTriesEachWayOnceAndRemembersTheAnswer)
{
    struct Case {
        const char16_t* name;
        const char* expected;  // "" for none
        // How many searches of each kind the first look-up may make.
        uint64_t direct, byUnicodeName, device;
    };
    // The order of the ways shows in the counts. "No Such Font" has spaces, so it skips the
    // PostScript search and costs 0, 1, 1; "NoSuchFont" goes through all three for 1, 1, 1. A name
    // found early leaves the later counts at 0.
    const Case cases[] = {
        {u"DejaVuSerif-Bold", "DejaVuSerif-Bold", 1, 0, 0},  // by PostScript name
        {u"DejaVu Serif", "DejaVuSerif", 0, 1, 0},           // a space: by Unicode name
        {u"ARIAL", "NimbusSans-Regular", 1, 0, 0},           // the platform name's stand-in
        {u"\u30D2\u30E9\u30AE\u30CE\u89D2\u30B4 Pro W3", "DroidSansFallback", 0, 1, 0},
        {u"No Such Font", "", 0, 1, 1},
        {u"NoSuchFont", "", 1, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(CString(c.name).ToUtf8());
        // The counts run on for the manager's life, so a case compares the difference and not the
        // totals.
        const auto before = manager->GetLookupCounts();
        FRFontRef font = manager->LookupFont(c.name);
        EXPECT_EQ(font ? font->GetFontName() : std::string(), c.expected);
        const auto after = manager->GetLookupCounts();
        EXPECT_EQ(after.direct - before.direct, c.direct);
        EXPECT_EQ(after.byUnicodeName - before.byUnicodeName, c.byUnicodeName);
        EXPECT_EQ(after.device - before.device, c.device);
        // The second look-up answers from the cache, empty answers included.
        EXPECT_EQ(manager->LookupFont(c.name), font);
        const auto again = manager->GetLookupCounts();
        EXPECT_EQ(again.direct + again.byUnicodeName + again.device, after.direct + after.byUnicodeName + after.device);
    }
    // Generic names are answered from the generic fonts and not cached.
    const size_t cached = manager->GetLookupCacheSize();
    EXPECT_TRUE(manager->LookupFont(u"_sans"));
    // An unknown name with an underscore is refused without being cached either.
    EXPECT_FALSE(manager->LookupFont(u"_nothing"));
    EXPECT_EQ(manager->GetLookupCacheSize(), cached);
}

TEST_F(FontLookup, ALongNameSkipsTheSearchByPostScriptName)
{
    // Both sides of the limit: 256 characters are still searched by PostScript name, 257 are not.
    // The name has no space, so its length is the only reason for the skipped search.
    for (int length : {256, 257}) {
        SCOPED_TRACE(length);
        const CString name = CString::FromUtf8(std::string(size_t(length), 'x'));
        const auto before = manager->GetLookupCounts();
        EXPECT_FALSE(manager->LookupFont(name));
        EXPECT_EQ(manager->GetLookupCounts().direct - before.direct, length <= 256 ? 1u : 0u);
        EXPECT_EQ(manager->GetLookupCounts().byUnicodeName - before.byUnicodeName, 1u);
    }
}

TEST_F(FontLookup, NameKindsAndScripts)
{
    // An installed face, a generic font that has a Japanese name, and a generic font whose base is
    // a Latin face.
    FRFontRef bold = manager->LookupFont(u"DejaVuSerif-Bold");
    FRFontRef gothic = manager->LookupFont(u"_gothic");
    FRFontRef sans = manager->LookupFont(u"_sans");
    struct Case {
        FRFontRef font;
        int kind, script;
        const char16_t* expected;
    };
    // For a generic font the PostScript name is the generic name itself, and only the base
    // PostScript name tells which installed face stands behind it. The script matters where names
    // differ by language, as for _gothic. A kind of 6 and an empty font both give an empty name.
    const Case cases[] = {
        {bold, kFRNamePostScript, kFRScriptEnglish, u"DejaVuSerif-Bold"},
        {bold, kFRNameFamily, kFRScriptEnglish, u"DejaVu Serif"},
        {bold, kFRNameFull, kFRScriptEnglish, u"DejaVu Serif Bold"},
        {bold, kFRNameMenu, kFRScriptNative, u"DejaVu Serif"},
        {bold, kFRNameStyle, kFRScriptEnglish, u"Bold"},
        {bold, kFRNameBasePostScript, kFRScriptEnglish, u"DejaVuSerif-Bold"},
        {bold, 6, kFRScriptEnglish, u""},
        {gothic, kFRNamePostScript, kFRScriptEnglish, u"_gothic"},
        {gothic, kFRNameFamily, kFRScriptEnglish, u"_gothic"},
        {gothic, kFRNameFamily, kFRScriptNative, u"_\u30B4\u30B7\u30C3\u30AF"},
        {gothic, kFRNameFull, kFRScriptNative, u"_\u30B4\u30B7\u30C3\u30AF"},
        {gothic, kFRNameStyle, kFRScriptEnglish, u""},
        {gothic, kFRNameBasePostScript, kFRScriptEnglish, u"DroidSansFallback"},
        {sans, kFRNameStyle, kFRScriptEnglish, u"Regular"},
        {sans, kFRNameBasePostScript, kFRScriptEnglish, u"NimbusSans-Regular"},
        {FRFontRef(), kFRNameFamily, kFRScriptEnglish, u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(CString(c.expected).ToUtf8());
        // Filled beforehand, so the cases that expect an empty name fail if the call merely leaves
        // the output alone.
        CString out = u"stale";
        manager->GetFontName(c.font, c.kind, out, c.script);
        EXPECT_EQ(out, CString(c.expected));
    }
    // Script 0 follows "Application" / "EnglishFontNames".
    for (bool english : {true, false}) {
        kestoprocore::KSPreferences::WriteProfileBool(u"Application", u"EnglishFontNames", english);
        CString out;
        manager->GetFontName(gothic, kFRNameFamily, out, kFRScriptPreference);
        EXPECT_EQ(out, CString(english ? u"_gothic" : u"_\u30B4\u30B7\u30C3\u30AF"));
    }
}

TEST_F(FontLookup, PostScriptNamesOfFamiliesWithBoldAndItalic)
{
    struct Case {
        const char16_t* name;
        bool bold, italic, byUnicode;
        const char16_t* expected;
    };
    // A generic name comes back as it is, even when bold is asked for, and a shared font's starred
    // name gives nothing. A family is found whatever the case of its letters, but a style it lacks
    // gives an empty name and not the nearest face: DejaVu Serif has no bold italic here.
    const Case cases[] = {
        {u"_sans", true, false, false, u"_sans"},
        {u"Title*", false, false, false, u""},
        {u"DejaVuSans", true, true, false, u"DejaVuSans-BoldOblique"},
        {u"DejaVuSans", false, false, false, u"DejaVuSans"},
        {u"DejaVu Sans", true, false, false, u"DejaVuSans-Bold"},  // the family scan
        {u"dejavu serif", false, false, false, u"DejaVuSerif"},
        {u"DejaVu Serif", true, true, false, u""},  // no bold italic face
        {u"DejaVu Sans", false, true, true, u"DejaVuSans-Oblique"},
        {u"DejaVu Serif", false, true, true, u""},
        {u"Nothing", false, false, false, u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(CString(c.name).ToUtf8());
        // The result is built from the family name and the two style flags, so the caller must
        // treat an empty string as no such face.
        EXPECT_EQ(manager->GetPSName(c.name, c.bold, c.italic, c.byUnicode), CString(c.expected));
    }
}

TEST_F(FontLookup, FamilyAndStyleNamesOfKeys)
{
    // Key 0 has a family name to show but no style name.
    EXPECT_EQ(manager->GetFamilyName(0), CString(u"System Default Font"));
    EXPECT_EQ(manager->GetStyleName(0), CString());
    // The round trip from name to font to key; the key is what the remaining checks use.
    const uint32_t bold = manager->GetFontMenuID(manager->LookupFont(u"DejaVuSerif-Bold"));
    EXPECT_EQ(manager->GetFamilyName(bold), CString(u"DejaVu Serif"));
    EXPECT_EQ(manager->GetStyleName(bold), CString(u"Bold"));
    // A key past the last one given out is treated like key 0, not as an error.
    EXPECT_EQ(manager->GetFamilyName(manager->GetNextKey() + 5), CString(u"System Default Font"));
    CString name;
    EXPECT_TRUE(manager->GetFontUIName(bold, name));
    EXPECT_EQ(name, CString(u"DejaVu Serif Bold"));
    // The name functions that return a bool do refuse key 0, unlike GetFamilyName, which has a
    // text for it.
    EXPECT_FALSE(manager->GetFontUIName(0, name));
    EXPECT_TRUE(manager->GetFontCopyright(bold, name));
    // Find gives -1 when the text is absent, so this checks that the notice is really the font's
    // own.
    EXPECT_NE(name.Find(u"Bitstream"), -1);
    EXPECT_FALSE(manager->GetFontCopyright(0, name));

    CTextStyle style;
    style.fontKey = bold;
    CString family, styleName;
    manager->GetMenuNamesFromStyle(&style, family, styleName);
    EXPECT_EQ(family, CString(u"DejaVu Serif"));
    EXPECT_EQ(styleName, CString(u"Bold"));
    // A shared font's name can be registered as a key too. It is shown whole, with its star, as
    // the family, and the style name left from the call before must be cleared.
    style.fontKey = manager->RegisterFontName(u"Title*");
    manager->GetMenuNamesFromStyle(&style, family, styleName);
    EXPECT_EQ(family, CString(u"Title*"));
    EXPECT_EQ(styleName, CString());
    CString ui;
    style.fontKey = bold;
    // Takes the style instead of a key and must give the same full name as GetFontUIName above.
    manager->LookupFontUIName(style, ui);
    EXPECT_EQ(ui, CString(u"DejaVu Serif Bold"));
}

TEST_F(FontLookup, MenuNamesOfMissingFontsShowTheirSubstitute)
{
    // The substitutes are registered by hand, one generic font and one installed face, as their
    // menu texts are formed differently.
    CFontMap* map = CFontMap::GetInstance();
    map->AddFont(u"Gill Sans", u"_sans", 0);
    map->AddFont(u"Futura", u"DejaVuSerif-Bold", 0);
    struct Case {
        const char16_t* missing;
        bool found;
        const char16_t* expected;
    };
    // The blank at the end of the Gill Sans text is part of the expected result. For an installed
    // substitute the text shows its full name, although it was registered by PostScript name.
    const Case cases[] = {
        {u"Gill Sans", true, u"(Gill Sans) _sans "},
        {u"Futura", true, u"(Futura) DejaVu Serif Bold"},
        {u"Optima", false, u"unchanged"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(CString(c.missing).ToUtf8());
        // A font without a substitute must return false and leave this text as it was, so a caller
        // may put its own default there first.
        CString out = u"unchanged";
        EXPECT_EQ(manager->GetMenuNameForMissingFont(c.missing, out), c.found);
        EXPECT_EQ(out, CString(c.expected));
    }
    CTextStyle style;
    // The font is given by name here, with no key set. The substitute's text then stands in the
    // family name, and the style name is emptied, which the "x" below makes visible.
    style.missingFontName = u"Gill Sans";
    CString family, styleName = u"x";
    manager->GetMenuNamesFromStyle(&style, family, styleName);
    EXPECT_EQ(family, CString(u"(Gill Sans) _sans "));
    EXPECT_EQ(styleName, CString());
}

TEST_F(FontLookup, JapaneseGenericNamesDefaultsAndMetrics)
{
    struct Case {
        const char16_t* name;
        const char16_t* upgraded;
    };
    // Only the Japanese generic names are translated. An empty result means that there is nothing
    // to upgrade, as for Arial or for a name already in its English form, so it must not be taken
    // as the new name.
    const Case cases[] = {
        {u"_\u30B4\u30B7\u30C3\u30AF", u"_gothic"},
        {u"_\u7B49\u5E45", u"_gothicMono"},
        {u"_\u660E\u671D", u"_mincho"},
        {u"Arial", u""},
        {u"_gothic", u""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(manager->UpgradeJapaneseFonts(c.name), CString(c.upgraded));

    EXPECT_EQ(FontaroFontManagerBase::GetSystemDefaultFontName(), CString(u"_sans"));
    EXPECT_EQ(manager->GetDefaultFontKey(), manager->GetSansKey());
    // The default key follows this setting without a new manager. The keys of _sans and _serif are
    // neighbours, hence the + 1.
    kestoprocore::KSPreferences::WriteProfileString(u"Settings", u"System Default Font", u"_serif");
    EXPECT_EQ(manager->GetDefaultFontKey(), manager->GetSansKey() + 1);
    // Put back, so that later tests see the usual default font.
    kestoprocore::KSPreferences::WriteProfileString(u"Settings", u"System Default Font", u"_sans");

    // All three start at 1, a value that no check expects, so an output the call does not write is
    // noticed.
    float top = 1, descent = 1, gap = 1;
    // Key 0 gives fixed metrics in fractions of the em. The top is negative because it lies above
    // the baseline with y down.
    manager->GetHorizontalMetrics(0, top, descent, gap);
    EXPECT_FLOAT_EQ(top, -0.75f);
    EXPECT_FLOAT_EQ(descent, 0.25f);
    EXPECT_FLOAT_EQ(gap, 0.2f);
    manager->GetHorizontalMetrics(manager->GetFontMenuID(manager->LookupFont(u"DejaVuSans")), top, descent, gap);
    EXPECT_NEAR(top, -0.928f, 0.01f);
    EXPECT_NEAR(descent, 0.236f, 0.01f);
    // An unknown key gives the fixed metrics again. The top still held about -0.928 from the call
    // before, so the check also shows that it was overwritten.
    manager->GetHorizontalMetrics(manager->GetNextKey() + 3, top, descent, gap);
    EXPECT_FLOAT_EQ(top, -0.75f);
}

}  // namespace
