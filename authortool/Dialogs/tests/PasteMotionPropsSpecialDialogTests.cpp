// The timeline's Paste Motion Special dialog: the start state from the
// stored choice and what the copied motion offers, the mask of the checked
// groups, the choice kept for the next time, and Cancel leaving the
// caller's mask and the stored choice alone.
#include <gtest/gtest.h>

#include <string>

#include "DialogTestSupport.h"
#include "Dialogs/PasteMotionPropsSpecialIlskDialog.h"
#include "Preferences/KSPreferences.h"
#include "nubraui/controls/Controls.h"

namespace {

using namespace nubraui::controls;
using kestoprocore::KSPreferences;
using tarvel::dialogs::DoPasteMotionPropsSpecialIlskDialog;

constexpr const char16_t* kSection = u"Motion Props Paste Special";
const char16_t* const kKeys[] = {u"Position", u"Rotation", u"Scale", u"Skew", u"Color Transforms", u"Filters"};
const char* const kBoxes[] = {"ID_PASTEPROPSPOSITION", "ID_PASTEPROPSROTATION", "ID_PASTEPROPSSCALE",
                              "ID_PASTEPROPSSKEW",     "ID_PASTEPROPSCOLORXFORM", "ID_PASTEPROPSFILTERS"};

void StoreAll(bool value)
{
    for (const char16_t* key : kKeys)
        KSPreferences::WriteProfileBool(kSection, key, value);
}

std::string Stored()
{
    std::string text;
    for (const char16_t* key : kKeys)
        text += KSPreferences::GetProfileBool(kSection, key, true) ? '1' : '0';
    return text;
}

UI_Checkbox* Box(UI_Dialog& window, int index)
{
    auto* box = dynamic_cast<UI_Checkbox*>(FindViewByID(window, kBoxes[index]));
    EXPECT_NE(box, nullptr) << kBoxes[index];
    return box;
}

// One run: the stored choice, what is available, the boxes the user
// toggles (by index) before OK; what the boxes showed and the result.
TEST(PasteMotionPropsSpecialDialog, TheCheckedGroupsMakeTheMaskAndAreKept)
{
    dialogtest::TestApp app(KESTO_SOURCE_RESOURCES_DIR);
    struct Case {
        const char* what;
        bool stored;
        bool filters;
        bool colours;
        std::string toggles;   // indexes into kBoxes
        std::string checked;   // the six boxes at the start
        std::string enabled;
        uint32_t mask;
        std::string kept;      // the six keys afterwards
    };
    const Case cases[] = {
        {"everything available, defaults", true, true, true, "", "111111", "111111", 0x1FFFFF, "111111"},
        {"only rotation", true, false, false, "023", "111100", "111100", 0x380, "010000"},
        {"nothing available: four groups", true, false, false, "", "111100", "111100", 0x3FF, "111100"},
        {"filters unavailable", true, false, true, "", "111110", "111110", 0x1FFFFF & ~0x1FC000u, "111110"},
        {"all cleared", true, true, true, "012345", "111111", "111111", 0, "000000"},
        // Stored false for every key: the two offered groups still start
        // checked.
        {"stored choice read back", false, true, true, "", "000011", "111111", 0x3C00 | 0x1FC000, "000011"},
        {"position alone", true, true, true, "12345", "111111", "111111", 0x7, "100000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StoreAll(c.stored);
        std::string checked;
        std::string enabled;
        dialogtest::ScriptedRun run([&](UI_Dialog& window) {
            for (int i = 0; i < 6; ++i) {
                UI_Checkbox* box = Box(window, i);
                ASSERT_TRUE(box);
                checked += box->GetValue() == 1 ? '1' : '0';
                enabled += box->IsEnabled() ? '1' : '0';
            }
            for (char t : c.toggles)
                Box(window, t - '0')->Toggle();
            window.RequestDefault();
        });
        unsigned int mask = 0xFFFFFFFFu;
        EXPECT_EQ(DoPasteMotionPropsSpecialIlskDialog(c.filters, c.colours, mask), 1);
        EXPECT_EQ(run.Runs(), 1);
        EXPECT_EQ(checked, c.checked);
        EXPECT_EQ(enabled, c.enabled);
        EXPECT_EQ(mask, c.mask);
        EXPECT_EQ(Stored(), c.kept);
    }
    StoreAll(true);
}

TEST(PasteMotionPropsSpecialDialog, CancelLeavesTheMaskAndTheStoredChoice)
{
    dialogtest::TestApp app(KESTO_SOURCE_RESOURCES_DIR);
    StoreAll(true);
    KSPreferences::WriteProfileBool(kSection, u"Skew", false);
    dialogtest::ScriptedRun run([&](UI_Dialog& window) {
        for (int i = 0; i < 4; ++i)
            Box(window, i)->Toggle();
        window.RequestCancel();
    });
    unsigned int mask = 0xFFFFFFFFu;
    EXPECT_EQ(DoPasteMotionPropsSpecialIlskDialog(true, true, mask), 2);
    EXPECT_EQ(run.Runs(), 1);
    EXPECT_EQ(mask, 0xFFFFFFFFu);
    EXPECT_EQ(Stored(), "111011");
    StoreAll(true);
}

} // namespace
