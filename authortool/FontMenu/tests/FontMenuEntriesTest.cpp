// The font popups' entries: one per key and name language, their sizes, the
// row height of a list of them, type icons and cached sample bitmaps.
#include "FontMenu/FontMenuEntries.h"
#include "FontManagement/FontManager.h"
#include "FontManagement/FontMap.h"
#include "FontManagement/tests/FontTestSupport.h"
#include "Preferences/KSPreferences.h"
#include "orrin/Commands.h"

#include <gtest/gtest.h>

namespace {

// Entries live in a static store that outlasts a test, so the fixture sets the preview preferences
// before each test and empties the store after it. The helpers go through `manager`, so a test
// that replaces the font manager must also reassign `manager` before calling them.
class FontMenuEntriesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A skip here ends SetUp with `manager` still null; googletest then leaves the test body
        // out.
        if (!fonts.Complete())
            GTEST_SKIP() << "font file not installed: " << fonts.Missing().front();
        manager = dynamic_cast<FontaroFontManager*>(fonts.Manager());
        ASSERT_NE(manager, nullptr);
        kestoprocore::KSPreferences::WriteProfileBool(u"Application", u"ShowTextMenuPreview", true);
        // Written on each run because some tests store another size and TearDown does not put it
        // back.
        kestoprocore::KSPreferences::WriteProfileInt(u"Application", u"TextMenuPreviewSize", 1);
    }
    // Googletest runs this even after a skipped or failed SetUp, so nothing here may use
    // `manager`. The entries go first, while `fonts` still exists, because members are destroyed
    // only after TearDown.
    void TearDown() override
    {
        CFontInfo::DeleteAllInstances();
        kestoprocore::KSPreferences::WriteProfileBool(u"Application", u"EnglishFontNames", false);
        kestoprocore::KSPreferences::WriteProfileBool(u"Application", u"ShowTextMenuPreview", true);
    }
    uint32_t KeyOf(const char16_t* name) { return manager->GetFontMenuID(manager->LookupFont(name)); }
    // Asking for an entry also names it, so this gives an entry renamed by a test its font name
    // back.
    CFontInfo* Entry(const char16_t* name) { return CFontInfo::GetFontInfoInstance(KeyOf(name), name, false); }
    fonttest::ManagedFonts fonts;
    FontaroFontManager* manager = nullptr;
};

TEST_F(FontMenuEntriesTest, OneEntryPerKeyStyleAndLanguage)
{
    const uint32_t key = KeyOf(u"DejaVu Serif");
    CFontInfo* a = CFontInfo::GetFontInfoInstance(key, u"DejaVu Serif", false);
    EXPECT_EQ(CFontInfo::GetFontInfoInstance(key, u"Renamed", false), a);
    EXPECT_EQ(a->GetFontName(), CString(u"Renamed"));
    EXPECT_NE(CFontInfo::GetFontInfoInstance(key, u"Book", true), a) << "a style entry apart";
    kestoprocore::KSPreferences::WriteProfileBool(u"Application", u"EnglishFontNames", true);
    EXPECT_NE(CFontInfo::GetFontInfoInstance(key, u"DejaVu Serif", false), a) << "English names apart";
    // The three are the plain entry, the style entry and the plain entry under English names; the
    // rename to "Renamed" reused the first and added none.
    EXPECT_EQ(CFontInfo::InstanceCount(), 3u);
    CFontInfo::DeleteAllInstances();
    EXPECT_EQ(CFontInfo::InstanceCount(), 0u);
}

// The entries hold the keys of one font manager: they go when it does.
TEST_F(FontMenuEntriesTest, EntriesGoWithTheFontManager)
{
    Entry(u"DejaVu Sans");
    CFontInfo::GetFontInfoInstance(KeyOf(u"DejaVu Sans"), u"Book", true);
    ASSERT_EQ(CFontInfo::InstanceCount(), 2u);
    FontaroFontManager::DeleteInstance();
    // The manager is gone, so the fixture's pointer is cleared to keep the helpers from reaching
    // it.
    manager = nullptr;
    EXPECT_EQ(FontaroFontManagerBase::PeekInstance(), nullptr);
    EXPECT_EQ(CFontInfo::InstanceCount(), 0u);
}

// When mappings change, what was measured of missing, shared and generic
// fonts is forgotten and measured again from their new substitutes.
TEST_F(FontMenuEntriesTest, ChangedMappingsAreMeasuredAgainOnceInvalidated)
{
    // Registering a name gives it a key although no such font is installed, which is how a missing
    // font gets an entry.
    const uint32_t key = manager->RegisterFontName(u"Nowhere Sans");
    CFontInfo* missing = CFontInfo::GetFontInfoInstance(key, u"Nowhere Sans", false);
    EXPECT_EQ(missing->GetTypeIconName(), nullptr) << "no font is drawn for it yet";
    // Accepts 0 as well as the -1 that marks a size not measured.
    EXPECT_LE(missing->GetSampleSizeWidth(), 0);
    CFontInfo* sans = Entry(u"DejaVu Sans");
    // Measured before the mapping is added, so it serves as the reference both for the substitute
    // and for the unmapped font afterwards.
    const int sansWidth = sans->GetSampleSizeWidth();
    CFontMap::GetInstance()->AddFont(u"Nowhere Sans", u"DejaVu Sans", 0);
    // The earlier null answer is itself remembered: adding a mapping does not reach the entries,
    // so whoever changes mappings must call InvalidateMappedKeys afterwards.
    EXPECT_EQ(missing->GetTypeIconName(), nullptr) << "kept until told";
    CFontInfo::InvalidateMappedKeys();
    EXPECT_STREQ(missing->GetTypeIconName(), "TrueType");
    EXPECT_EQ(missing->GetSampleSizeWidth(), sansWidth) << "the substitute's sample";
    EXPECT_STREQ(sans->GetTypeIconName(), "TrueType");
    EXPECT_EQ(sans->GetSampleSizeWidth(), sansWidth);
}

// Font keys are command ids: a manager made after many ids went to other
// commands has keys past 16 bits, and its entries are kept and forgotten
// by the whole key.
TEST_F(FontMenuEntriesTest, KeysPastSixteenBitsKeepEntriesOfTheirOwn)
{
    // Uses up 65536 ids, so the manager created next has to take its keys from above 0xFFFF.
    orrin::uisupport::SyntheticCmdMgr::Get().ReserveCmdRange(0x10000);
    fonttest::ManagedFonts later;
    // From here KeyOf and Entry must ask the new manager, since keys belong to the manager that
    // gave them out.
    manager = dynamic_cast<FontaroFontManager*>(later.Manager());
    ASSERT_NE(manager, nullptr);
    const uint32_t key = manager->RegisterFontName(u"Nowhere Sans");
    ASSERT_GT(key, 0xFFFFu);
    CFontInfo* missing = CFontInfo::GetFontInfoInstance(key, u"Nowhere Sans", false);
    // Lowering the key by 0x10000 and asking for a style entry catches a store that packs the
    // style flag into bit 16: key 0x10005 would then equal key 5 with the flag set, and both
    // requests would return one entry.
    EXPECT_NE(CFontInfo::GetFontInfoInstance(key - 0x10000, u"Other", true), missing)
        << "another key's style entry";
    CFontInfo* sans = Entry(u"DejaVu Sans");
    const int sansWidth = sans->GetSampleSizeWidth();
    CFontMap::GetInstance()->AddFont(u"Nowhere Sans", u"DejaVu Sans", 0);
    CFontInfo::InvalidateMappedKeys();
    // Forgetting must recognise the missing font by its whole key; a key cut to 16 bits would
    // leave the old null icon in place.
    EXPECT_STREQ(missing->GetTypeIconName(), "TrueType");
    EXPECT_EQ(missing->GetSampleSizeWidth(), sansWidth);
}

TEST_F(FontMenuEntriesTest, SizesIconsAndReservedIds)
{
    CFontInfo* sans = Entry(u"DejaVu Sans");
    EXPECT_GT(sans->GetTextSizeWidth(1), 30);
    EXPECT_GT(sans->GetTextSizeWidth(0), sans->GetTextSizeWidth(1)) << "14 points against 12";
    EXPECT_GT(sans->GetSampleSizeWidth(), 0);
    EXPECT_EQ(std::u16string(sans->GetSample()), u"Sample");
    EXPECT_STREQ(sans->GetTypeIconName(), "TrueType");
    // The font is the same TrueType one as above, so the null comes from the style flag alone.
    EXPECT_EQ(CFontInfo::GetFontInfoInstance(KeyOf(u"DejaVu Sans"), u"Book", true)->GetTypeIconName(), nullptr);
    CFontInfo* reserved = CFontInfo::GetFontInfoInstance(manager->GetReservedIdBase() + 1, u"Preview", false);
    EXPECT_TRUE(reserved->IsReservedId());
    CFontMenuData list;
    list.AddFontInfo(reserved);
    list.AddFontInfo(sans);
    EXPECT_EQ(list.GetMaxFontNameSize(1, true), sans->GetTextSizeWidth(1)) << "the reserved entry counts for nothing";
    EXPECT_EQ(list.GetMaxSampleSize(true), sans->GetSampleSizeWidth());
    kestoprocore::KSPreferences::WriteProfileBool(u"Application", u"ShowTextMenuPreview", false);
    // The list still holds a measured sample; with previews off it counts as no width, and
    // `recompute` is passed so that the width kept from the call above is not returned.
    EXPECT_EQ(list.GetMaxSampleSize(true), 0);
    kestoprocore::KSPreferences::WriteProfileInt(u"Application", u"TextMenuPreviewSize", 9);
    // This call must come before the next check, because reading the index is what replaces the
    // stored 9 with 1.
    EXPECT_EQ(CFontInfo::PreviewSizeIndex(), 1);
    // The fallback passed is 0, so a result of 1 can only come from a stored value.
    EXPECT_EQ(kestoprocore::KSPreferences::GetProfileInt(u"Application", u"TextMenuPreviewSize", 0), 1) << "written back";
}

TEST_F(FontMenuEntriesTest, RowHeights)
{
    CFontInfo* sans = Entry(u"DejaVu Sans");
    CFontMenuData one;
    one.AddFontInfo(sans);
    // A list of one keeps the starting row size of 18, without the 2 added for longer lists.
    EXPECT_EQ(one.GetIdealRowSize(1, true), 18) << "one entry";
    // Without previews: the first name's height, at least 18, plus 2.
    kestoprocore::KSPreferences::WriteProfileBool(u"Application", u"ShowTextMenuPreview", false);
    CFontMenuData two;
    two.AddFontInfo(sans);
    two.AddFontInfo(Entry(u"DejaVu Serif"));
    // A name height of 15 would give 18 + 2 = 20, and one of 21 would give 23.
    EXPECT_EQ(two.GetIdealRowSize(1, true), std::max(18, sans->GetTextSizeHeight(1)) + 2);
    // The menu is as tall as its rows together, with nothing added; `false` reads the row size
    // kept by the call above.
    EXPECT_EQ(two.GetMenuSize(1, true), 2 * two.GetIdealRowSize(1, false));
    // With large previews, 100 entries of which a few are taller than the
    // name: the tallest tenth is ignored (k negative gives 20 + 2).
    kestoprocore::KSPreferences::WriteProfileBool(u"Application", u"ShowTextMenuPreview", true);
    kestoprocore::KSPreferences::WriteProfileInt(u"Application", u"TextMenuPreviewSize", 4);
    CFontMenuData many;
    // The first entry added matters, since its name height is the base of the row size.
    many.AddFontInfo(CFontInfo::GetFontInfoInstance(manager->GetFirstKey() - 1, u"first", false));
    // The list does not drop duplicates: this one entry fills 95 of the 100 places, leaving the
    // five real fonts as 5 percent, inside the ignored tenth.
    for (int i = 0; i < 94; ++i)
        many.AddFontInfo(CFontInfo::GetFontInfoInstance(manager->GetFirstKey() - 1, u"first", false));
    for (const char16_t* name : {u"DejaVu Sans", u"DejaVu Serif", u"DejaVu Sans Mono", u"DroidSansFallback",
                                 u"NimbusRoman-Regular"})
        many.AddFontInfo(Entry(name));
    ASSERT_EQ(many.GetCount(), 100);
    const int tallest = Entry(u"DejaVu Sans")->GetSampleSizeHeight();
    // Guards the final check: were no sample taller than 20, a row of 22 would prove nothing about
    // ignoring the tall ones.
    EXPECT_GT(tallest, 20);
    EXPECT_EQ(many.GetIdealRowSize(1, true), 22);
}

TEST_F(FontMenuEntriesTest, TransientBitmapsLeaveTheCachedOne)
{
    CFontInfo* sans = Entry(u"DejaVu Sans");
    const nubraui::drawbot::ColorRGBA white{1, 1, 1, 1}, black{0, 0, 0, 1}, red{1, 0, 0, 1};
    std::unique_ptr<uint32_t[]> transient;
    const uint32_t* cached = sans->BuildSampleBits(16, white, black, false, 1.0, transient);
    ASSERT_NE(cached, nullptr);
    EXPECT_FALSE(transient);
    // The same height key and colours must return the same pointer, which shows that the bitmap
    // was not built again.
    EXPECT_EQ(sans->BuildSampleBits(16, white, black, false, 1.0, transient), cached) << "kept";
    // Height key and colours match the cached bitmap, yet `transient` still yields a separate one,
    // owned by the caller through the last argument.
    const uint32_t* highlighted = sans->BuildSampleBits(16, white, black, true, 1.0, transient);
    ASSERT_TRUE(transient);
    EXPECT_EQ(highlighted, transient.get());
    EXPECT_TRUE(sans->HasCachedBitmap()) << "the cached bitmap stays";
    std::unique_ptr<uint32_t[]> other;
    // Another text colour no longer matches the cached bitmap. The entry keeps only one, so
    // `cached` must not be used after this call.
    EXPECT_NE(sans->BuildSampleBits(16, white, red, false, 1.0, other), nullptr);
    EXPECT_GT(sans->BitmapRowBytes(), 0);
}

}  // namespace
