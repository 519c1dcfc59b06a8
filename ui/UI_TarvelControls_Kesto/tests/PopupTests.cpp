// The picture popup's face per item, the popup list box's selection,
// mixed state, highlight and reopen guard, and the popup background.
#include "ui/UI_TarvelControls_Kesto/Popups.h"
#include "ui/UI_TarvelControls_Kesto/tests/ControlsTestSupport.h"

#include <gtest/gtest.h>

namespace tarvel {
namespace {

using testing::DrawCall;
using testing::IconRecorder;
using testing::RecordingDrawbot;
namespace ui = nubraui::ui;

TEST(PicturePopupTest, TheFaceIsTheValuesIconOrTheOnlyOneOrUnknown)
{
    struct Case {
        int items;
        double value;
        const char* name;
        kestopro::IconSize size;
    };
    // A single item shows its icon whatever the value, be it -1 or 2. With three items the value
    // is an index from 0 to 2, so 1 gives the second icon, while -1 and 3 fall outside and give
    // the unknown one, which has no size.
    const Case cases[] = {
        {1, -1, "Align0", kestopro::kIconSm}, {1, 2, "Align0", kestopro::kIconSm},
        {3, 1, "Align1", kestopro::kIconWide}, {3, -1, "unknown", kestopro::kIconNone},
        {3, 3, "unknown", kestopro::kIconNone},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.items) + " items, value " + std::to_string(c.value));
        // Made before the popup so that it is in place when UI_Draw asks for the icon.
        IconRecorder icons;
        KestoPicturePopup popup;
        popup.Init();
        for (int i = 0; i < c.items; ++i) {
            popup.AddItem(u"item");
            // The first item is small and the others are wide, so the size shows, as well as the
            // name, which item the face came from.
            popup.AddImage("Align" + std::to_string(i), i == 0 ? kestopro::kIconSm : kestopro::kIconWide);
        }
        // The qualified name calls the base class's SetValue directly and goes past any override
        // in the popup, so the raw value, even one out of range, is what the drawing sees.
        popup.nubraui::controls::UI_InteractiveControlView::SetValue(c.value);
        RecordingDrawbot drawbot;
        popup.UI_Draw(drawbot);
        // Exactly one icon per draw: the face alone, not one for each item.
        ASSERT_EQ(icons.requests.size(), 1u);
        EXPECT_EQ(icons.Last().name, c.name);
        EXPECT_EQ(icons.Last().size, c.size);
        EXPECT_EQ(icons.Last().state, kestopro::kIconNormal);
    }
}

// A popup list box of three items of 20 rows.
class PopupListBoxTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        popup.SetFrame({0, 0, 120, 20});
        for (int i = 0; i < 3; ++i) {
            auto item = std::make_shared<nubraui::controls::UI_ListBoxItem>();
            // Gives the labels "Item 0" to "Item 2", each with its index as the digit.
            item->InitLabel(u"Item " + std::u16string(1, static_cast<char16_t>(u'0' + i)));
            item->SetLocalRect({0, 0, 120, 20});
            popup.GetPopupList()->AppendItem(item);
        }
        // Three items of 20 make the list 60 high, so it shows all of them and a point's y divided
        // by 20 gives the item's index.
        popup.SetListSize(120, 60);
    }
    UI_PopupListBox_Kesto popup{120, 1000};
};

TEST_F(PopupListBoxTest, MinusOneIsMixedWhenEnabledAndAnEmptyKnownValueWhenDisabled)
{
    for (bool enabled : {true, false}) {
        SCOPED_TRACE(enabled ? "enabled" : "disabled");
        // Set before the values, because the same -1 is read differently depending on it: a mixed
        // state when enabled, a known empty value when disabled.
        popup.SetEnabled(enabled);
        // Each pass starts from a real value, so that -1 is a change and has a selection to clear.
        popup.SetValue(1);
        EXPECT_EQ(popup.GetValue(), 1);
        EXPECT_FALSE(popup.IsValueUnknown());
        popup.SetValue(-1);
        EXPECT_EQ(popup.GetValue(), -1);
        EXPECT_EQ(popup.GetPopupList()->GetFirstSelected(), -1);
        EXPECT_EQ(popup.IsValueUnknown(), enabled);
    }
}

TEST_F(PopupListBoxTest, TheHighlightFollowsTheUsersSelection)
{
    popup.SetValue(0);
    ASSERT_TRUE(popup.GetPopupList()->GetItem(0)->IsHighlighted());
    popup.DoPopupMenu(0);
    int changes = 0;
    // Registered after the first value is set and the list opened, so only the user's choice is
    // counted.
    popup.NotifyWhenChanged([&](nubraui::controls::UI_ControlChangedMessage*) { ++changes; });
    auto& list = *popup.GetPopupList();
    // y 45 lies between 40 and 60, in the third item, in the list's own coordinates.
    list.UI_DoMouseEvent(&list, ui::MouseEvent(ui::MouseEvent::kPress, 1, 1, {10, 45}, 0));
    EXPECT_EQ(popup.GetValue(), 0) << "the open list selects on the release";
    list.UI_DoMouseEvent(&list, ui::MouseEvent(ui::MouseEvent::kRelease, 1, 1, {10, 45}, 0));
    EXPECT_EQ(popup.GetValue(), 2);
    // The press and the release together bring one notice, so listeners do not handle a single
    // choice twice.
    EXPECT_EQ(changes, 1);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(list.GetItem(i)->IsHighlighted(), i == 2) << "item " << i;
    EXPECT_FALSE(popup.IsPopupShowing()) << "a click on an item closes the list";
}

TEST_F(PopupListBoxTest, TheFieldTakesSpacesAndReturnEndsWhatWasTypedEscapeGivesItUp)
{
    // With this type the popup also takes typed text, which the rest of the test relies on.
    popup.SetPopupType(1);
    std::vector<int> kinds;
    popup.NotifyWhenChanged([&](nubraui::controls::UI_ControlChangedMessage* message) { kinds.push_back(message->kind); });
    // Two ways of sending a key: press sends a key press with its code, typed sends the character
    // event with code 0. Space, Return and Escape go the first way and letters the second, and the
    // field must accept both.
    const auto press = [this](int16_t code, char16_t character) {
        return popup.UI_DoKeyboardEvent(&popup, ui::KeyboardEvent(ui::KeyboardEvent::kPress, character, code, false));
    };
    const auto typed = [this](char16_t character) {
        return popup.UI_DoKeyboardEvent(&popup, ui::KeyboardEvent(ui::KeyboardEvent::kChar, character, 0, true));
    };
    EXPECT_FALSE(press(ui::kKeyReturn, 13)) << "nothing typed: Return is not the field's";
    EXPECT_TRUE(typed(u'I'));
    // Space arrives as a key press and still has to end up in the text, as the value "I 1" below
    // shows.
    EXPECT_TRUE(press(ui::kKeySpace, u' '));
    EXPECT_TRUE(typed(u'1'));
    EXPECT_EQ(popup.GetValueString(), u"I 1");
    EXPECT_TRUE(press(ui::kKeyReturn, 13));
    EXPECT_FALSE(popup.IsChangePending());
    EXPECT_TRUE(typed(u'x'));
    EXPECT_TRUE(press(ui::kKeyEscape, 27));
    EXPECT_FALSE(popup.IsChangePending());
    // One notice per step: I, space and 1 are edits, Return commits them, x is a new edit and
    // Escape cancels it. The refused Return at the start sends nothing.
    const std::vector<int> expected = {nubraui::controls::kChangeEditing, nubraui::controls::kChangeEditing,
                                       nubraui::controls::kChangeEditing, nubraui::controls::kChangeCommitted,
                                       nubraui::controls::kChangeEditing, nubraui::controls::kChangeCancelled};
    EXPECT_EQ(kinds, expected);
}

TEST_F(PopupListBoxTest, ThePressThatClosesTheListNeverReopensIt)
{
    // One event serves for every press, so the different outcomes below come from the popup's
    // state alone.
    const ui::MouseEvent press(ui::MouseEvent::kPress, 1, 1, {10, 10}, 0);
    EXPECT_TRUE(popup.UI_DispatchMouseEvent(press));
    ASSERT_TRUE(popup.IsPopupShowing());
    // The list selects on release only while it is open; closing it turns this off again.
    EXPECT_TRUE(popup.GetPopupList()->IsSelectableOnMouseUp());
    // The press outside closes the list (by the mouse); the same press then
    // reaches the popup.
    popup.PopupWindowClosing(true);
    EXPECT_FALSE(popup.GetPopupList()->IsSelectableOnMouseUp());
    // A close by the mouse arms the guard, because the press that closed the list is still on its
    // way to the popup and would open it again.
    EXPECT_TRUE(popup.IsReopenGuarded());
    EXPECT_DOUBLE_EQ(popup.UI_GetTimerInterval(popup.GetReopenGuardTimerID()), 0.01);
    // The guarded press is claimed, so it goes no further, and it uses the guard up: the same
    // press sent again opens the list.
    EXPECT_TRUE(popup.UI_DispatchMouseEvent(press));
    EXPECT_FALSE(popup.IsPopupShowing());
    EXPECT_TRUE(popup.UI_HasKeyboardFocus()) << "the guarded press only focuses";
    EXPECT_TRUE(popup.UI_DispatchMouseEvent(press));
    EXPECT_TRUE(popup.IsPopupShowing()) << "the next press opens the list again";

    // The guard also ends with its timer.
    popup.PopupWindowClosing(true);
    // The timer is fired by hand, so the test does not wait and does not depend on the clock.
    popup.UI_FireTimer(popup.GetReopenGuardTimerID());
    EXPECT_FALSE(popup.IsReopenGuarded());
    // A negative interval means that the timer is no longer running.
    EXPECT_LT(popup.UI_GetTimerInterval(popup.GetReopenGuardTimerID()), 0);
    EXPECT_TRUE(popup.UI_DispatchMouseEvent(press));
    EXPECT_TRUE(popup.IsPopupShowing());
    popup.PopupWindowClosing(false);
    EXPECT_FALSE(popup.IsReopenGuarded()) << "a close by choosing arms no guard";
    // The popup took the focus during the presses; giving it up leaves none behind for the next
    // test.
    popup.UI_LoseKeyboardFocus();
}

TEST(PopupBackgroundTest, FillsTheWholeViewAndFramesItHalfAUnitIn)
{
    UI_PopupBG_Kesto background;
    // The view is placed away from the origin on purpose: the fill must still start at 0, 0, since
    // drawing uses the view's own coordinates.
    background.SetFrame({10, 10, 100, 50});
    RecordingDrawbot drawbot;
    background.UI_Draw(drawbot);
    ASSERT_EQ(drawbot.Of(DrawCall::kFill).size(), 1u);
    const auto fill = drawbot.Of(DrawCall::kFill)[0].rect;
    EXPECT_EQ((std::vector<float>{fill.left, fill.top, fill.right, fill.bottom}),
              (std::vector<float>{0, 0, 100, 50}));
    ASSERT_EQ(drawbot.Of(DrawCall::kRect).size(), 1u);
    const DrawCall frame = drawbot.Of(DrawCall::kRect)[0];
    EXPECT_EQ((std::vector<float>{frame.rect.left, frame.rect.top, frame.rect.right - frame.rect.left,
                                  frame.rect.bottom - frame.rect.top}),
              (std::vector<float>{0.5f, 0.5f, 99, 49}));
    EXPECT_FLOAT_EQ(frame.width, 1);
    // The background does not claim the press, so it remains for whatever else handles it.
    EXPECT_FALSE(background.UI_DoMouseEvent(&background, ui::MouseEvent(ui::MouseEvent::kPress, 1, 1, {5, 5}, 0)));
}

TEST(PopupTest, TheApplicationsPopupUsesTheCustomDrawnMenu)
{
    UI_Popup_Kesto popup;
    EXPECT_TRUE(popup.ShouldUseCustomDrawnMenu());
    EXPECT_EQ(popup.GetPopupType(), 0);
    popup.SetupUIEnabler("$$$/Feature/Filters=Filters", 9, 3);
    // The feature name is the text after the equals sign, without the key before it.
    EXPECT_EQ(popup.GetFeatureName(), CString(u"Filters"));
    EXPECT_EQ(popup.m_minPlayerVersion, 9);
    // The popup enters itself as the view to enable and cover, so no separate SetControlSubView
    // call is made here.
    EXPECT_EQ(popup.GetControlSubView(), &popup);
    EXPECT_TRUE(popup.IsEnabled()) << "every feature counts as supported";
}

} // namespace
} // namespace tarvel
