// Font keys back to fonts: missing fonts through the missing-font map,
// shared fonts through the active document's font items; font types, faux
// styles, reserved ids and menu names.
#include "FontManagement/FontManager.h"
#include "FontManagement/FontMap.h"
#include "FontManagement/tests/FontTestSupport.h"
#include "ObjectStore/FontElem.h"
#include "ObjectStore/TextStyle.h"
#include "ObjectStore/tests/HeldDocument.h"
#include "Preferences/KSPreferences.h"

#include <gtest/gtest.h>

#include "AppFramework/SketchDocModel.h"

namespace {

// Follows font keys back to fonts: directly, through the missing-font map, or through a font item
// of the active document. KeyOf and FamilyOf are the two directions, from a name to its key and
// from a font to its family name, so a test can state in names where a key ends up. The map, the
// preference and the document source are shared beyond one test. TearDown therefore resets all
// three, and a test that changes another shared setting has to do the same.
class FontMenuIdsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!fonts.Complete())
            GTEST_SKIP() << "font file not installed: " << fonts.Missing().front();
        manager = dynamic_cast<FontaroFontManager*>(fonts.Manager());
        ASSERT_NE(manager, nullptr);
    }
    void TearDown() override
    {
        // The function a test installs holds a plain pointer to a document local to that test,
        // which is gone by now, so the source must not be asked again.
        FontaroFontManager::SetActiveDocumentSource(nullptr);
        // TearDown also runs after SetUp has skipped, when there may be no map; hence the look
        // without creating one and the null test.
        if (CFontMap* map = CFontMap::PeekInstance())
            map->Clear();
        kestoprocore::KSPreferences::WriteProfileString(u"Settings", u"System Default Font", u"");
    }
    uint32_t KeyOf(const char16_t* name) { return manager->GetFontMenuID(manager->LookupFont(name)); }
    CString FamilyOf(const FRFontRef& font)
    {
        CString name;
        manager->GetFontName(font, kFRNameFamily, name, kFRScriptPreference);
        return name;
    }
    fonttest::ManagedFonts fonts;
    FontaroFontManager* manager = nullptr;
};

TEST_F(FontMenuIdsTest, MissingFontsResolveThroughTheMap)
{
    CFontMap* map = CFontMap::GetInstance();
    // Mapped to a real font: that font.
    const uint32_t gill = manager->RegisterFontName(u"Gill Sans");
    // The qualified call runs the base class's version, which finds no font for the name. The
    // calls below go to the derived version, which consults the map.
    ASSERT_FALSE(manager->FontaroFontManagerBase::GetFontStyleRefFromMenuID(gill));
    map->AddFont(u"Gill Sans", u"DejaVu Serif", 0);
    map->SetMappedFont(u"Gill Sans", u"DejaVu Serif", KeyOf(u"DejaVu Serif"));
    EXPECT_EQ(FamilyOf(manager->GetFontStyleRefFromMenuID(gill)), CString(u"DejaVu Serif"));
    EXPECT_TRUE(manager->GetFontFamilyRefFromMenuID(gill));
    // Mapped to the system's choice: the "System Default Font" preference,
    // else "_sans".
    const uint32_t optima = manager->RegisterFontName(u"Optima");
    map->AddFont(u"Optima", map->GetSystemChosenFontString(), 0);
    // The preference is read at each lookup: the same key gives DejaVu Serif now and "_sans" once
    // the preference is empty, with the map entry unchanged.
    kestoprocore::KSPreferences::WriteProfileString(u"Settings", u"System Default Font", u"DejaVu Serif");
    EXPECT_EQ(FamilyOf(manager->GetFontStyleRefFromMenuID(optima)), CString(u"DejaVu Serif"));
    kestoprocore::KSPreferences::WriteProfileString(u"Settings", u"System Default Font", u"");
    EXPECT_TRUE(manager->IsGenericFont(manager->GetFontStyleRefFromMenuID(optima))) << "_sans";
    // Two missing fonts mapped to each other end with no font.
    const uint32_t a = manager->RegisterFontName(u"Loop A"), b = manager->RegisterFontName(u"Loop B");
    map->AddFont(u"Loop A", u"Loop B", 0);
    map->AddFont(u"Loop B", u"Loop A", 0);
    // The keys are set after both entries exist, which closes the ring: a leads to b and b back to
    // a. The lookup has to stop by itself and answer with no font.
    map->SetMappedFont(u"Loop A", u"Loop B", b);
    map->SetMappedFont(u"Loop B", u"Loop A", a);
    EXPECT_FALSE(manager->GetFontStyleRefFromMenuID(a));
    // A registered name without an entry, and a key of nothing.
    EXPECT_FALSE(manager->GetFontStyleRefFromMenuID(manager->RegisterFontName(u"Nowhere")));
    EXPECT_FALSE(manager->GetFontFamilyRefFromMenuID(manager->RegisterFontName(u"Nowhere")));
    // This key was never registered, so there is not even a name to look up in the map.
    EXPECT_FALSE(manager->GetFontStyleRefFromMenuID(0xFFFFFFF0u));
}

TEST_F(FontMenuIdsTest, SharedFontsResolveThroughTheActiveDocumentsFontItem)
{
    HeldDocument doc = MakeHeldDocument();
    auto* item = new CFontElem;
    item->Create(ModelOf(doc.get()), true);
    item->SetLabel(u"Heads", false);
    CTextStyle style;
    style.SetDefault(false);
    ASSERT_TRUE(style.StyleSetFont(u"DejaVu Serif"));
    item->SetTextStyle(style);
    // The item's label is "Heads" and the name registered for it is "Heads*"; the star has to be
    // left off to find the item.
    const uint32_t key = manager->RegisterFontName(u"Heads*");
    // The name alone is not enough: without a source for the active document the key gives no
    // font, and the same key works once one is set.
    EXPECT_FALSE(manager->GetFontStyleRefFromMenuID(key)) << "no document open";
    CDocumentModel* model = ModelOf(doc.get());
    FontaroFontManager::SetActiveDocumentSource([model] { return model; });
    EXPECT_EQ(FamilyOf(manager->GetFontStyleRefFromMenuID(key)), CString(u"DejaVu Serif"));
    CString name;
    EXPECT_TRUE(manager->GetMenuNameForRenamedFont(key, name));
    EXPECT_EQ(name, CString(u"Heads*"));
    CString unchanged = u"unchanged";
    // For a key of an installed face the answer is false and the output is left alone, so callers
    // must test the result.
    EXPECT_FALSE(manager->GetMenuNameForRenamedFont(KeyOf(u"DejaVu Sans"), unchanged)) << "a style key";
    EXPECT_EQ(unchanged, CString(u"unchanged"));
}

TEST_F(FontMenuIdsTest, TypesFauxStylesAndReservedIds)
{
    EXPECT_EQ(manager->GetFontType(KeyOf(u"DejaVu Sans")), 2u) << "TrueType";
    EXPECT_EQ(manager->GetFontType(manager->RegisterFontName(u"Nowhere")), 0u);
    EXPECT_STREQ(FontaroFontManager::FontTypeIconName(2), "TrueType");
    EXPECT_EQ(FontaroFontManager::FontTypeIconName(0), nullptr);
    // An empty font reference is accepted here and still gives a value.
    EXPECT_EQ(manager->GetFontTechnology(FRFontRef()), 0x40000000);

    const FRFontRef italic = manager->LookupFont(u"DejaVuSans-Oblique");
    ASSERT_TRUE(italic);
    EXPECT_FALSE(manager->FontCanBeFauxOfStyle(italic, 1)) << "already italic";
    EXPECT_FALSE(manager->FontCanBeFauxOfStyle(manager->LookupFont(u"DejaVu Sans"), 2)) << "a bold face exists";
    // The second argument is 1 for italic and 2 for bold. A faux style is allowed only where the
    // family has no real face for it: DejaVu Sans has a bold one, DejaVu Sans Mono in this font
    // set does not.
    EXPECT_TRUE(manager->FontCanBeFauxOfStyle(manager->LookupFont(u"DejaVu Sans Mono"), 2)) << "no bold face";
    const FRFontRef generic = manager->LookupFont(u"_sans");
    EXPECT_TRUE(manager->FontCanBeFauxOfStyle(generic, 1));
    EXPECT_TRUE(manager->FontCanBeFauxOfStyle(generic, 2));
    EXPECT_FALSE(manager->FontCanBeFauxOfStyle(FRFontRef(), 2));

    const uint32_t base = manager->GetReservedIdBase();
    EXPECT_NE(base, 0u);
    EXPECT_TRUE(manager->IsReservedId(base));
    EXPECT_TRUE(manager->IsReservedId(base + 3));
    // The reserved block is four ids long, base to base + 3. Both ends are tested from outside as
    // well, and base - 1 cannot wrap because base is not 0.
    EXPECT_FALSE(manager->IsReservedId(base + 4));
    EXPECT_FALSE(manager->IsReservedId(base - 1));

    const FRFamilyRef family = manager->FindFamilyForFont(manager->LookupFont(u"DejaVu Sans"));
    EXPECT_EQ(manager->GetNumFontStyles(family), 4u);
    // Styles are counted from 0, so 3 is the last of the four.
    EXPECT_TRUE(manager->GetNthFontStyle(family, 3));
    EXPECT_EQ(manager->GetNumFontStyles(FRFamilyRef()), 0u);
}

TEST_F(FontMenuIdsTest, MenuDataAndStyleKeys)
{
    CString family, style;
    const uint32_t key = manager->GetMenuDataForFont(u"DejaVu Serif", family, style);
    EXPECT_NE(key, 0u);
    EXPECT_EQ(family, CString(u"DejaVu Serif"));
    EXPECT_FALSE(style.IsEmpty());
    EXPECT_EQ(manager->GetMenuDataForFont(u"Gill Sans", family, style), 0u) << "neither installed nor mapped";
    // The family still held "DejaVu Serif" from the call before, so a failed lookup has to empty
    // it.
    EXPECT_TRUE(family.IsEmpty());
    CFontMap::GetInstance()->AddFont(u"Gill Sans", u"DejaVu Serif", 0);
    const uint32_t missing = manager->GetMenuDataForFont(u"Gill Sans", family, style);
    // The key stands for the missing name itself, not for DejaVu Serif, so text set in it keeps
    // its own font name.
    EXPECT_EQ(missing, manager->RegisterFontName(u"Gill Sans"));
    EXPECT_TRUE(style.IsEmpty());
    // The first 11 characters are the missing name in its parentheses; what follows them is left
    // open.
    EXPECT_EQ(family.Left(11), CString(u"(Gill Sans)")) << "the missing font's menu name";
    CTextStyle s;
    s.SetDefault(false);
    ASSERT_TRUE(s.StyleSetFont(u"DejaVu Serif"));
    EXPECT_EQ(manager->GetMenuIDFromStyle(s), s.StyleGetFontKey());
}

}  // namespace
