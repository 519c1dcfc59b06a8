// The font popups filled from the font manager over the fixture fonts.
#include "ui/UI_TarvelControls_Kesto/FontPopupFill.h"

#include "FontManagement/FontManager.h"
#include "FontManagement/FontMap.h"
#include "FontManagement/tests/FontTestSupport.h"
#include "Preferences/KSPreferences.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace tarvel {
namespace {

// Fills font popups from the font manager over the fixture fonts and checks the rows that come
// out: their order, item data, heights and styles. SetUp has to find the fonts and the concrete
// manager before a test body runs, since the bodies use the manager pointer unchecked. The font
// map and the font infos are shared beyond one test, so TearDown clears both to keep entries from
// reaching the next.
class FontPopupFillTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A skip here keeps the test body from running, but TearDown still runs, so it must not
        // rely on manager being set.
        if (!fonts.Complete())
            GTEST_SKIP() << "font file not installed: " << fonts.Missing().front();
        manager = dynamic_cast<FontaroFontManager*>(fonts.Manager());
        ASSERT_NE(manager, nullptr);
    }
    void TearDown() override
    {
        if (CFontMap* map = CFontMap::PeekInstance())
            map->Clear();
        CFontInfo::DeleteAllInstances();
    }
    // Returns the first row whose text matches exactly, or -1. A lower-bound assertion on the
    // result therefore also catches a row that was not found.
    int IndexOf(KestoPreviewPopup& popup, const std::u16string& text)
    {
        for (int i = 0; i < popup.GetCount(); ++i)
            if (popup.GetItemValueString(i) == text)
                return i;
        return -1;
    }
    fonttest::ManagedFonts fonts;
    FontaroFontManager* manager = nullptr;
};

TEST_F(FontPopupFillTest, GenericFontsMissingFontsThenTheFamilies)
{
    CFontMap* map = CFontMap::GetInstance();
    // Registers Gill Sans as a missing font replaced by DejaVu Serif. It has to be in the map
    // before the fill, which makes the missing-font row from it.
    map->AddDummyEntry(u"Gill Sans", u"DejaVu Serif", manager->GetFontMenuID(manager->LookupFont(u"DejaVu Serif")));
    KestoFontNamePreviewPopup popup(260, 1000);
    const int count = fontpopups::PopulateFamiliesTarvel(*manager, nullptr, popup, true, true);
    EXPECT_EQ(count, popup.GetCount());
    EXPECT_EQ(popup.GetItemValueString(0), u"_sans");
    EXPECT_TRUE(manager->IsGenericFont(popup.GetItemData(0)));
    int missing = -1;
    for (int i = 0; i < popup.GetCount() && missing < 0; ++i)
        if (popup.GetItemValueString(i).rfind(u"(Gill Sans) DejaVu Serif ", 0) == 0)
            missing = i;
    // Also keeps the indexes below in range: with the row at m, the last generic font is at m - 2
    // and the dividers are at m - 1 and m + 1.
    ASSERT_GT(missing, 3) << "after the generic fonts";
    EXPECT_TRUE(manager->IsGenericFont(popup.GetItemData(missing - 2))) << "the last generic font";
    EXPECT_TRUE(popup.IsItemDividerLine(uint32_t(missing - 1)));
    EXPECT_TRUE(popup.IsItemDividerLine(uint32_t(missing + 1)));
    const int serif = IndexOf(popup, u"DejaVu Serif");
    ASSERT_GT(serif, missing);
    EXPECT_EQ(popup.GetItemData(serif), manager->GetFontMenuID(manager->LookupFont(u"DejaVu Serif")))
        << "the first face's key";
    EXPECT_EQ(popup.GetFontMenuData().GetCount(), popup.GetCount()) << "an entry for every row";
}

TEST_F(FontPopupFillTest, EntriesAboveTheFontsStayPlainRowsWhenTheListIsFilledAgain)
{
    KestoFontNamePreviewPopup popup(260, 1000);
    popup.SetFrame({0, 0, 124, 12});
    // The second pass shows that row heights from the first fill do not carry over to the refilled
    // list.
    for (int fill = 0; fill < 2; ++fill) {
        popup.ResetContent();
        popup.AddString(CString(u"Any font"), 1);
        popup.AddString(CString(KestoPreviewPopup::kSeparator), 0);
        fontpopups::PopulateFamiliesTarvel(*manager, nullptr, popup, false, false);
        popup.ResizeExtraListItem(0);
        popup.ResizeExtraListItem(1);
        // An index past the last row must leave the list as it is.
        popup.ResizeExtraListItem(popup.GetCount() + 5);
        const nubraui::controls::UI_ListBoxP& list = popup.GetPopupList();
        ASSERT_TRUE(list);
        // Without this difference the height checks could not tell plain rows from font rows. Two
        // plain rows of 12 put the first font row at y 24.
        ASSERT_GT(popup.GetRowHeight(), 12) << "font rows are taller than the closed popup";
        EXPECT_EQ(list->GetItemRect(0).height, 12) << "fill " << fill;
        EXPECT_EQ(list->GetItemRect(1).height, 12) << "fill " << fill;
        EXPECT_EQ(list->GetItemRect(2).y, 24) << "the fonts follow at once";
        const int serif = IndexOf(popup, u"DejaVu Serif");
        ASSERT_GT(serif, 2);
        EXPECT_EQ(list->GetItemRect(static_cast<size_t>(serif)).height, popup.GetRowHeight());
    }
}

TEST_F(FontPopupFillTest, StylesOfTheChosenFamily)
{
    KestoFontNamePreviewPopup families(260, 1000);
    fontpopups::PopulateFamiliesTarvel(*manager, nullptr, families, false, false);
    KestoFontStylePreviewPopup styles(260, 1000);
    // AddStyleNames takes the family from the popup's current value, so the choice has to come
    // first.
    families.SetValue(IndexOf(families, u"DejaVu Sans"));
    fontpopups::AddStyleNames(*manager, families, styles, true);
    ASSERT_EQ(styles.GetCount(), 4);
    EXPECT_EQ(styles.GetItemValueString(0), u"Book");
    EXPECT_TRUE(styles.IsEnabled());
    families.SetValue(0);  // "_sans"
    // The same styles popup is filled again: going from four rows to one shows that the old names
    // are removed first.
    fontpopups::AddStyleNames(*manager, families, styles, true);
    ASSERT_EQ(styles.GetCount(), 1);
    EXPECT_EQ(styles.GetItemValueString(0), u"");
    EXPECT_FALSE(styles.IsEnabled()) << "a generic font has no styles";
}

TEST_F(FontPopupFillTest, ThePlainPopupListsNamesOnly)
{
    // The preference is stored outside the popup, so it is on just for the fill and turned off
    // before the checks, which read the finished items.
    kestoprocore::KSPreferences::WriteProfileBool(u"Application", u"EnglishFontNames", true);
    nubraui::controls::UI_Popup popup;
    fontpopups::PopulatePIPopup(*manager, nullptr, popup, true);
    kestoprocore::KSPreferences::WriteProfileBool(u"Application", u"EnglishFontNames", false);
    const std::vector<std::u16string>& items = popup.GetItems();
    // Guards the direct indexing below, which a vector does not check.
    ASSERT_GT(items.size(), 8u);
    EXPECT_EQ(items[0], u"_sans");
    EXPECT_EQ(items[3], u"_gothic");
    EXPECT_NE(std::find(items.begin(), items.end(), u"DejaVu Serif"), items.end());
}

}  // namespace
}  // namespace tarvel
