/*
 * Drives a hexadecimal colour field, a checkbox and a two-state lock button directly through their
 * setters, keys and clicks. Callbacks passed to NotifyWhenChanged gather the reports, so a test
 * can tell a silent change from an announced one. The lock button's picture is checked through
 * recorded icon requests, and the last test reads the shipped icon files themselves.
 */
#include "ui/UI_TarvelControls_Kesto/ColorFields.h"
#include "ui/UI_TarvelControls_Kesto/tests/ControlsTestSupport.h"

#include "nubraui/ui/Input.h"
#include "AppResources/Icons.h"
#include "AppResources/ResourceManager.h"

#include <gtest/gtest.h>

#include <vector>

using namespace tarvel;
using nubraui::controls::UI_ControlChangedMessage;
using nubraui::ui::KeyboardEvent;
using tarvel::testing::IconRecorder;

namespace {

TEST(HotTextColorTest, TheValueIsThePackedColourShownInHexadecimal)
{
    // The colours with zero leading digits matter most: 0x0000FF must show as 0000ff and 0 as
    // 000000, never shortened.
    const unsigned colours[] = {0xFF0000, 0x00FF00, 0x0000FF, 0x808080, 0x123456, 0xFFFFFF, 0};
    for (unsigned rgb : colours) {
        SCOPED_TRACE(rgb);
        UI_HotTextColor_Kesto field;
        field.SetValue(rgb);
        EXPECT_EQ(field.GetValue(), rgb);
        char expected[16];
        std::snprintf(expected, sizeof expected, "%06x", rgb);
        // The six digits are plain ASCII, so widening them one by one gives the expected UTF-16
        // text.
        EXPECT_EQ(field.GetDisplayText(), std::u16string(expected, expected + 6));
    }
    UI_HotTextColor_Kesto unknown;
    // An unknown value shows as empty text rather than as some colour, and the next SetValue ends
    // that state.
    unknown.SetValueUnknown();
    EXPECT_EQ(unknown.GetDisplayText(), u"");
    unknown.SetValue(0xFF0000);
    EXPECT_FALSE(unknown.IsValueUnknown());
}

TEST(HotTextColorTest, ScrubbingAGreyToTheTopSaturatesItAtTheHeldHueAndBrightness)
{
    UI_HotTextColor_Kesto field;
    field.SetValue(0x808080);
    // The number being scrubbed is the saturation, not the packed colour; a grey has three equal
    // channels and so starts at 0.
    EXPECT_EQ(field.GetNumber(), 0); // saturation 0
    field.BeginScrub();
    field.ScrubBy(255);
    field.EndScrub();
    EXPECT_EQ(field.GetNumber(), 255);
    // 0x80 is 128. At full saturation and hue 0, red stays at that brightness while green and blue
    // fall to 0, which gives 0x800000.
    EXPECT_EQ(field.GetValue(), 0x800000); // hue 0, brightness 128
    EXPECT_FLOAT_EQ(field.GetHeldBrightness(), 128.0f / 255);
}

TEST(HotTextColorTest, TypingTheSameColourChangesNothingAndAnotherReportsIt)
{
    UI_HotTextColor_Kesto field;
    field.SetValue(0x336699);
    std::vector<int> kinds;
    field.NotifyWhenChanged([&](UI_ControlChangedMessage* m) { kinds.push_back(m->kind); });
    // The text is accepted even though it changes nothing; only the reports are left out.
    EXPECT_TRUE(field.UI_UserCommittedText(u"336699"));
    EXPECT_TRUE(kinds.empty());
    EXPECT_EQ(field.GetDisplayText(), u"336699");
    // A leading # is allowed in typed text.
    EXPECT_TRUE(field.UI_UserCommittedText(u"#ff0000"));
    EXPECT_EQ(field.GetValue(), 0xFF0000);
    // One commit sends two reports in this order, so a listener acting on both kinds runs twice.
    EXPECT_EQ(kinds, (std::vector<int>{nubraui::controls::kChangeEditing, nubraui::controls::kChangeCommitted}));
    // From the unknown state even the same colour is news.
    field.SetValueUnknown();
    kinds.clear();
    EXPECT_TRUE(field.UI_UserCommittedText(u"ff0000"));
    EXPECT_FALSE(field.IsValueUnknown());
    EXPECT_EQ(kinds.size(), 2u);
}

struct CheckboxKeyCase {
    uint8_t modifiers;
    bool toggles;
};

TEST(CheckboxKestoTest, TheActivationKeyTogglesUnlessCommandIsHeld)
{
    // The last case holds both keys: Command blocks the toggle even when Shift, harmless alone, is
    // down too.
    const CheckboxKeyCase cases[] = {{0, true}, {nubraui::ui::kModShift, true}, {nubraui::ui::kModCommand, false},
                                     {nubraui::ui::kModCommand | nubraui::ui::kModShift, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int{c.modifiers});
        UI_Checkbox_Kesto box(u"Export");
        box.SetupUIEnabler("$$$/Linkage/Export=Export", 6, 0);
        // The checkbox is both the enabler and the control it governs.
        EXPECT_EQ(box.GetControlSubView(), &box);
        const bool handled = box.UI_DoKeyboardEvent(
            &box, KeyboardEvent(KeyboardEvent::kPress, u' ', nubraui::ui::kKeySpace, true, false, c.modifiers));
        EXPECT_EQ(handled, c.toggles);
        EXPECT_EQ(box.GetValue(), c.toggles ? 1 : 0);
    }
}

TEST(LockButtonTest, TheImageFollowsTheDownStateAfterEveryClick)
{
    IconRecorder icons;
    UI_LockButton_Kesto lock;
    EXPECT_EQ(lock.GetNodeID(), "LockButton");
    int reports = 0;
    lock.NotifyWhenChanged([&](UI_ControlChangedMessage*) { ++reports; });
    // The picture is read before each click, so the three names belong to the up, down and up
    // states.
    const char* expected[] = {"UnLinkHori", "LinkHori", "UnLinkHori"};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        // Called only for the icon request it makes; the returned picture is not used.
        lock.GetCurrentPicture();
        EXPECT_EQ(icons.Last().name, expected[i]);
        EXPECT_EQ(icons.Last().size, kestopro::kIconSm);
        lock.Click();
    }
    EXPECT_EQ(reports, 3);
    // Three clicks from the up state, an odd number, leave the button down.
    EXPECT_TRUE(lock.IsDown());
    EXPECT_TRUE(lock.UI_DoCursor(&lock, {1, 1}, 0));
    EXPECT_EQ(nubraui::ui::GetAppResourceManager().GetShown().id, 17u);
    lock.SetEnabled(false);
    // A disabled button declines to set the cursor.
    EXPECT_FALSE(lock.UI_DoCursor(&lock, {1, 1}, 0));
}

TEST(LockButtonTest, TheShippedLinkIconsAreSmallPngsAtBothScales)
{
    const kestopro::ResourceManager resources(KESTO_SOURCE_RESOURCES_DIR);
    kestopro::IconProvider icons(&resources);
    for (unsigned scale : {1u, 2u}) {
        // Holds the bytes of the icon read just before at the same scale, so the second round
        // proves that the linked and unlinked pictures differ. It starts empty, which the first
        // icon cannot equal.
        std::vector<uint8_t> previous;
        for (const char* name : {"LinkHori", "UnLinkHori"}) {
            SCOPED_TRACE(std::string(name) + " x" + std::to_string(scale));
            const auto options = kestopro::IconOptions(kestopro::kIconSm).SetBrightness(0).SetScaleFactor(scale);
            const auto icon = icons.GetIcon(name, options);
            ASSERT_TRUE(icon);
            EXPECT_EQ(icon->fileName, options.FileName(name));
            ASSERT_GT(icon->bytes.size(), 24u);
            // The PNG signature spells its name in bytes 1 to 3, after one byte that is not text.
            EXPECT_EQ(std::string(icon->bytes.begin() + 1, icon->bytes.begin() + 4), "PNG");
            const uint32_t width = (uint32_t{icon->bytes[16]} << 24) | (uint32_t{icon->bytes[17]} << 16) |
                                   (uint32_t{icon->bytes[18]} << 8) | icon->bytes[19];
            // 16 pixels at scale 1 and 32 at scale 2, read from the file's own header.
            EXPECT_EQ(width, 16 * scale);
            EXPECT_NE(icon->bytes, previous);
            previous = icon->bytes;
        }
    }
}

} // namespace
