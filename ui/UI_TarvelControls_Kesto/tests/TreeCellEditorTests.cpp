// The in-place editors of tree cells: their key table, the Tab listeners,
// the popup's stepping through its items and the end of an edit on a
// click elsewhere.
#include "ui/UI_TarvelControls_Kesto/TreeCellEditors.h"
#include "ui/UI_TarvelControls_Kesto/tests/ControlsTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace nubraui::controls {
namespace {

using ui::KeyboardEvent;

// Stands in for the swatch button the colour editor is built on.
struct EdSwatchStandIn : UI_InteractiveControlView {
    // Keeps the flags so that a test can see that the editor template passes its constructor
    // argument on to the base it is built on.
    explicit EdSwatchStandIn(uint32_t flags) : flagsGiven(flags) {}
    // The swatch button calls it once its colour popup has closed.
    virtual void AfterPopupWindowClosed() {}
    uint32_t flagsGiven;
};
using EdColorEditor = UI_TreeCellColorOn<EdSwatchStandIn>;

// One editor of each kind behind a common face.
struct EdEditor {
    std::string name;
    // Owns the editor; the tests send it events through this common base.
    std::shared_ptr<UI_InteractiveControlView> view;
    // Points into the object that view owns, seen through its notifier base, and is valid as long
    // as view is.
    TabKeyPressedNotifier* tabs;
    bool arrowsPassOn;   // the fields leave the arrows to the caret
    // False for the text and number fields, which stay visible after Escape, and true for the
    // other five.
    bool hidesOnEscape;
};

// Makes new editors on each call, so no test inherits focus, visibility or listeners from another.
std::vector<EdEditor> EdAllEditors()
{
    auto text = std::make_shared<UI_TreeCellTextEdit>(0u, 0);
    auto number = std::make_shared<UI_TreeCellNumberEdit>();
    auto dialog = std::make_shared<UI_TreeCellPopDlg>();
    auto popup = std::make_shared<UI_TreeCellPopup>(0, false);
    auto font = std::make_shared<UI_TreeCellFont>(200, 300);
    auto color = std::make_shared<EdColorEditor>(3u);
    auto swatch = std::make_shared<UI_TreeCellColor>(1u);
    // The notifier pointers are taken here, where the concrete types are still known; the common
    // view type in EdEditor would not convert to them.
    return {
        {"text", text, text.get(), true, false},       {"number", number, number.get(), true, false},
        {"dialog", dialog, dialog.get(), false, true}, {"popup", popup, popup.get(), false, true},
        {"font", font, font.get(), false, true},       {"color", color, color.get(), false, true},
        {"swatch", swatch, swatch.get(), false, true},
    };
}

struct EdKindsSeen {
    std::vector<int> kinds;
    // The listener holds the address of this object, so the recorder must stay where it is while
    // the view can still send messages.
    void Watch(UI_InteractiveControlView& view)
    {
        view.NotifyWhenChanged([this](UI_ControlChangedMessage* m) { kinds.push_back(m->kind); });
    }
};

// Builds a key known by its code alone, with 0 for the character, unlike the letter key sent in
// the Return test.
KeyboardEvent EdKey(int action, int16_t code)
{
    return KeyboardEvent(action, 0, code, false);
}

class TreeCellEditorTest : public ::testing::Test {
protected:
    // The scripted modifier keys are shared by the whole process, so a Shift left down would reach
    // the tests that follow.
    void TearDown() override { ui::ScriptedKeyState::Get().Reset(); }
};

TEST_F(TreeCellEditorTest, TabIsSwallowedOnKeyDownAndFinishesThenTellsListenersOnKeyUp)
{
    for (EdEditor& e : EdAllEditors()) {
        SCOPED_TRACE(e.name);
        EdKindsSeen seen;
        seen.Watch(*e.view);
        // The editors act on keys only while they hold the focus.
        e.view->UI_GainKeyboardFocus();
        // Without listeners the key-up finishes but is not handled.
        EXPECT_TRUE(e.view->UI_DoPreKeyboardEvent(e.view.get(), EdKey(KeyboardEvent::kPress, ui::kKeyTab)));
        EXPECT_TRUE(seen.kinds.empty());
        // The edit is committed all the same; false says only that nobody took over the Tab, so
        // the key may travel on.
        EXPECT_FALSE(e.view->UI_DoPreKeyboardEvent(e.view.get(), EdKey(KeyboardEvent::kRelease, ui::kKeyTab)));
        EXPECT_EQ(seen.kinds, std::vector<int>{kChangeCommitted});

        std::vector<bool> heard;
        e.tabs->NotifyWhenTabKeyPressed(std::make_shared<std::function<void(bool)>>([&](bool back) {
            // The edit is finished before the listeners hear of the Tab.
            EXPECT_EQ(seen.kinds.back(), kChangeCommitted);
            heard.push_back(back);
        }));
        // A null pointer and an empty function are registered as well. Both must be passed over,
        // since calling an empty std::function throws; the listener above must still hear its two
        // Tabs.
        e.tabs->NotifyWhenTabKeyPressed(nullptr);
        e.tabs->NotifyWhenTabKeyPressed(std::make_shared<std::function<void(bool)>>());
        // Finishing an edit can hide the editor, so it is shown and focused again before each
        // further Tab.
        e.view->SetVisible(true);
        e.view->UI_GainKeyboardFocus();
        // Shift is taken from the scripted key state, as the event built by EdKey carries no
        // modifiers. It turns the Tab into a step back, which the listener hears as true.
        ui::ScriptedKeyState::Get().SetModifiers(ui::kModShift);
        EXPECT_TRUE(e.view->UI_DoPreKeyboardEvent(e.view.get(), EdKey(KeyboardEvent::kRelease, ui::kKeyTab)));
        ui::ScriptedKeyState::Get().SetModifiers(0);
        e.view->SetVisible(true);
        e.view->UI_GainKeyboardFocus();
        EXPECT_TRUE(e.view->UI_DoPreKeyboardEvent(e.view.get(), EdKey(KeyboardEvent::kRelease, ui::kKeyTab)));
        EXPECT_EQ(heard, (std::vector<bool>{true, false}));
    }
}

TEST_F(TreeCellEditorTest, ReturnFinishesEscapeGivesUpAndArrowsFollowTheTable)
{
    for (EdEditor& e : EdAllEditors()) {
        SCOPED_TRACE(e.name);
        EdKindsSeen seen;
        seen.Watch(*e.view);
        e.view->UI_GainKeyboardFocus();
        // Both keys finish on the press, unlike Tab, which waits for the release. The editor is
        // shown again each time because finishing can hide it.
        for (int16_t code : {ui::kKeyReturn, ui::kKeyPadEnter}) {
            e.view->SetVisible(true);
            EXPECT_TRUE(e.view->UI_DoPreKeyboardEvent(e.view.get(), EdKey(KeyboardEvent::kPress, code)));
        }
        EXPECT_EQ(seen.kinds, (std::vector<int>{kChangeCommitted, kChangeCommitted}));
        e.view->SetVisible(true);
        EXPECT_TRUE(e.view->UI_DoPreKeyboardEvent(e.view.get(), EdKey(KeyboardEvent::kPress, ui::kKeyEscape)));
        EXPECT_EQ(seen.kinds.back(), kChangeCancelled);
        EXPECT_EQ(e.view->IsVisible(), !e.hidesOnEscape);
        // After Escape five of the editors are hidden but still focused, and they go on swallowing
        // the arrows. The two fields let them through.
        for (int16_t code : {ui::kKeyLeft, ui::kKeyRight, ui::kKeyUp, ui::kKeyDown})
            EXPECT_EQ(e.view->UI_DoPreKeyboardEvent(e.view.get(), EdKey(KeyboardEvent::kPress, code)), !e.arrowsPassOn);
        // Other keys, and any key while unfocused or disabled, go on.
        EXPECT_FALSE(e.view->UI_DoPreKeyboardEvent(e.view.get(), KeyboardEvent(KeyboardEvent::kPress, u'a', 0, true)));
        e.view->SetEnabled(false);
        EXPECT_FALSE(e.view->UI_DoPreKeyboardEvent(e.view.get(), EdKey(KeyboardEvent::kPress, ui::kKeyReturn)));
        // Enabled again before the focus is taken away, so the last check fails for lack of focus
        // alone.
        e.view->SetEnabled(true);
        e.view->UI_LoseKeyboardFocus();
        EXPECT_FALSE(e.view->UI_DoPreKeyboardEvent(e.view.get(), EdKey(KeyboardEvent::kPress, ui::kKeyReturn)));
    }
}

TEST_F(TreeCellEditorTest, TextFieldActsOnlyOnItsOwnKeysTheOthersOnTheirParts)
{
    auto text = std::make_shared<UI_TreeCellTextEdit>(0u, 0);
    auto number = std::make_shared<UI_TreeCellNumberEdit>();
    // A view unrelated to either editor, used as the target of the key event.
    UI_View other;
    for (auto* view : {static_cast<UI_InteractiveControlView*>(text.get()), static_cast<UI_InteractiveControlView*>(number.get())}) {
        view->UI_GainKeyboardFocus();
        const bool handled = view->UI_DoPreKeyboardEvent(&other, EdKey(KeyboardEvent::kPress, ui::kKeyReturn));
        // With a foreign target the text editor declines Return, while the number editor still
        // handles it.
        EXPECT_EQ(handled, view == number.get());
    }
}

// A popup of five items: 1 disabled, 3 not incrementable.
std::shared_ptr<UI_TreeCellPopup> EdPopup()
{
    auto popup = std::make_shared<UI_TreeCellPopup>(0, false);
    for (const char16_t* item : {u"a", u"b", u"c", u"d", u"e"})
        popup->AddItem(item);
    // Indices count from 0, so this is "b" and the next line concerns "d". That leaves 0, 2 and 4
    // as the items a step can land on.
    popup->DisableItem(1);
    popup->SetItemIncrementable(3, false);
    return popup;
}

TEST_F(TreeCellEditorTest, PopupStepsOverDisabledAndNonIncrementableItemsWithoutWrapping)
{
    struct Case {
        double start;
        bool unknown;
        int steps;
        double expected;
    };
    // Every step moves to the next of the items 0, 2 and 4: two steps down from 0 go by way of 2
    // to 4, and two steps up from 4 end at 0. Where no such item is left, the value stays.
    const std::vector<Case> cases{
        {-1, false, 1, 0},    // Down from nothing: the first item
        {-1, false, -1, 0},   // Up from nothing: item 0 qualifies
        {0, false, 1, 2},     // over the disabled item
        {2, false, 1, 4},     // over the non-incrementable item
        {4, false, 1, 4},     // the last item stays
        {0, false, -1, 0},
        {0, false, 2, 4},
        {4, false, -2, 0},
        {3, true, 1, 0},      // unknown: from before item 0
        {4, true, -1, 0},     // unknown, Up: item 0 qualifies
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.start << (c.unknown ? " unknown " : " ") << c.steps);
        // A new popup for each case, so no value or unknown state carries over.
        auto popup = EdPopup();
        // The index is set before the value is marked unknown, so the unknown cases keep an index
        // underneath. Stepping down from unknown ignores it: with 3 underneath, one step gives 0
        // and not 4.
        popup->SetValue(c.start);
        if (c.unknown)
            popup->SetValueUnknown();
        popup->IncrementValue(c.steps);
        EXPECT_EQ(popup->GetValue(), c.expected);
    }
    // Up from nothing when item 0 does not qualify changes nothing.
    auto popup = EdPopup();
    // Items 0 and 1 are now both disabled, so the lowest item a step can reach is 2.
    popup->DisableItem(0);
    popup->SetValue(-1);
    popup->IncrementValue(-1);
    EXPECT_EQ(popup->GetValue(), -1);
    // Unknown with an index: a step that reaches no item sets that index.
    popup->SetValue(2);
    popup->SetValueUnknown();
    // Item 0 is disabled, so the step up finds nothing. The popup then settles on the index 2 it
    // had underneath and is no longer unknown.
    popup->IncrementValue(-1);
    EXPECT_EQ(popup->GetValue(), 2);
    EXPECT_FALSE(popup->IsValueUnknown());
}

TEST_F(TreeCellEditorTest, PopupArrowsStepOnKeyUpAndTheWheelSteps)
{
    auto popup = EdPopup();
    popup->SetValue(0);
    popup->UI_GainKeyboardFocus();
    // The press is swallowed without a step; the release does the stepping, so a key held down
    // doesn't run through the items.
    EXPECT_TRUE(popup->UI_DoPreKeyboardEvent(popup.get(), EdKey(KeyboardEvent::kPress, ui::kKeyDown)));
    EXPECT_EQ(popup->GetValue(), 0);
    EXPECT_TRUE(popup->UI_DoPreKeyboardEvent(popup.get(), EdKey(KeyboardEvent::kRelease, ui::kKeyDown)));
    EXPECT_EQ(popup->GetValue(), 2);
    // Right acts like Down and Left like Up: the value goes from 2 to 4 and back to 2.
    EXPECT_TRUE(popup->UI_DoPreKeyboardEvent(popup.get(), EdKey(KeyboardEvent::kRelease, ui::kKeyRight)));
    EXPECT_EQ(popup->GetValue(), 4);
    EXPECT_TRUE(popup->UI_DoPreKeyboardEvent(popup.get(), EdKey(KeyboardEvent::kRelease, ui::kKeyLeft)));
    EXPECT_EQ(popup->GetValue(), 2);
    ui::MouseEvent wheel(ui::MouseEvent::kWheel, 0, 0, {1, 1}, 0);
    wheel.SetWheelDelta(120);   // away from the user: the item above
    // The wheel follows the same rule as the keys, going from 2 over the disabled item 1 to 0.
    EXPECT_TRUE(popup->UI_DoMouseEvent(popup.get(), wheel));
    EXPECT_EQ(popup->GetValue(), 0);
    // A wheel step also changes the mouse cursor, which is read back from the resource manager of
    // the shared node manager.
    EXPECT_EQ(ui::UI_NodeManager::Get(true)->GetResourceManager().GetShown().id,
              static_cast<uint32_t>(UI_TreeCellPopup::kWheelCursor));
}

TEST_F(TreeCellEditorTest, ClickOnTheEditorsOwnPartsKeepsTheEditElsewhereEndsIt)
{
    auto cell = std::make_shared<UI_View>();
    auto popup = std::make_shared<UI_TreeCellPopup>(1, false);
    auto inner = std::make_shared<UI_View>();   // the popup's menu or text field
    // Being a child of the popup is what makes a click on this view count as a click on the
    // editor's own parts.
    popup->AppendChild(inner);
    auto otherCell = std::make_shared<UI_View>();
    cell->AppendChild(popup);
    cell->AppendChild(otherCell);
    EdKindsSeen seen;
    seen.Watch(*popup);
    popup->UI_GainKeyboardFocus();
    const ui::MouseEvent press(ui::MouseEvent::kPress, 1, 1, {2, 2}, 0);
    EXPECT_FALSE(popup->UI_DoPreMouseEvent(inner.get(), press));
    EXPECT_FALSE(popup->UI_DoPreMouseEvent(popup.get(), press));
    EXPECT_TRUE(seen.kinds.empty());
    EXPECT_TRUE(popup->IsVisible());
    // False here too: the click ends the edit but is not used up, so the other cell can still
    // receive it.
    EXPECT_FALSE(popup->UI_DoPreMouseEvent(otherCell.get(), press));
    EXPECT_EQ(seen.kinds, std::vector<int>{kChangeCommitted});
    EXPECT_FALSE(popup->IsVisible());
}

TEST_F(TreeCellEditorTest, ColorEditorOutlinesItsCellWhileFocusedAndFinishesWhenItsPopupCloses)
{
    EdColorEditor color(5u);
    EXPECT_EQ(color.flagsGiven, 5u);
    // The rectangle is x, y, width, height, so the cell is 30 wide. The outline's right edge is
    // expected at 30 and not at 40, because it is drawn in the editor's own coordinates.
    color.UI_SetLocalRectF({10, 20, 30, 18});
    EXPECT_FLOAT_EQ(color.GetFrame().x, 10);
    tarvel::testing::RecordingDrawbot unfocused;
    color.UI_Draw(unfocused);
    EXPECT_TRUE(unfocused.Of(tarvel::testing::DrawCall::kRect).empty());
    color.UI_GainKeyboardFocus();
    tarvel::testing::RecordingDrawbot focused;
    color.UI_Draw(focused);
    const auto rects = focused.Of(tarvel::testing::DrawCall::kRect);
    ASSERT_EQ(rects.size(), 1u);
    EXPECT_FLOAT_EQ(rects[0].rect.right, 30);
    EXPECT_FLOAT_EQ(rects[0].width, 1);
    EdKindsSeen seen;
    seen.Watch(color);
    color.AfterPopupWindowClosed();
    EXPECT_EQ(seen.kinds, std::vector<int>{kChangeCommitted});
}

TEST_F(TreeCellEditorTest, DialogButtonKeepsTheClientsActiveFlag)
{
    UI_TreeCellPopDlg dialog;
    EXPECT_FALSE(dialog.GetActiveVal());
    dialog.SetActiveVal(true);
    EXPECT_TRUE(dialog.GetActiveVal());
    EdKindsSeen seen;
    seen.Watch(dialog);
    // For this editor the end of its dialog is what finishes the edit, so the owner hears of a
    // commit without a key or a click.
    dialog.OnDestroyCellPopDlg();
    EXPECT_EQ(seen.kinds, std::vector<int>{kChangeCommitted});
}

} // namespace
} // namespace nubraui::controls
