// The key-press field records one key (its name or the character typed)
// while it has the focus, and lets every other key pass.
#include "ui/UI_TarvelControls_Kesto/KeypressEventEdit.h"

#include <gtest/gtest.h>

namespace tarvel {
namespace {

namespace ui = nubraui::ui;
using ui::KeyboardEvent;

// Each case builds a field, gives it the keyboard focus, sends it events and then reads back the
// recorded code, the label and the event's return value. The first case works from a table and
// takes a fresh field for each row, so no recorded key carries over. The other two keep one field
// throughout and check that focus, the enabled state and typed text cannot change what is
// recorded. The fields that gain the focus give it up again before they go out of scope.
struct KeyCase {
    const char* name;
    KeyboardEvent event;
    // Separate from recording: Control+a and the F-key are used up yet record nothing, while
    // Escape and a key-up pass on and record nothing.
    bool consumed;
    int code;               // -1: nothing recorded
    std::u16string label;
};

TEST(KeypressEventEditTest, RecordsNamedKeysAndCharactersAndLetsEscapeThrough)
{
    // The keypad rows carry a character as well as a key. Shift+keypad 8 must give 14 and the Up
    // label, not 56 for '8'; Shift+keypad 5 has no direction to give, so it is used up with the
    // code still at -1.
    const KeyCase cases[] = {
        {"Left", KeyboardEvent(KeyboardEvent::kPress, 0, ui::kKeyLeft, false), true, 1, u"\u2039Left\u203a"},
        {"a", KeyboardEvent(KeyboardEvent::kChar, u'a', 0, true), true, 97, u"a"},
        {"Shift+A", KeyboardEvent(KeyboardEvent::kChar, u'A', 0, true, false, ui::kModShift), true, 65, u"A"},
        {"Control+a", KeyboardEvent(KeyboardEvent::kChar, u'a', 0, true, false, ui::kModControl), true, -1, u""},
        {"space", KeyboardEvent(KeyboardEvent::kChar, u' ', 0, true), true, 32, u"\u2039Space\u203a"},
        {"Escape", KeyboardEvent(KeyboardEvent::kPress, 0, ui::kKeyEscape, false), false, -1, u""},
        {"Shift+keypad 8", KeyboardEvent(KeyboardEvent::kPress, u'8', ui::kKeyPad8, true, false, ui::kModShift), true,
         14, u"\u2039Up\u203a"},
        {"Shift+keypad 5", KeyboardEvent(KeyboardEvent::kPress, u'5', ui::kKeyPad5, true, false, ui::kModShift), true,
         -1, u""},
        {"keypad Enter", KeyboardEvent(KeyboardEvent::kPress, 0, ui::kKeyPadEnter, false), true, 13,
         u"\u2039Enter\u203a"},
        {"Page Down", KeyboardEvent(KeyboardEvent::kPress, 0, ui::kKeyPageDown, false), true, 17,
         u"\u2039PgDn\u203a"},
        {"F-key", KeyboardEvent(KeyboardEvent::kPress, 0, 122, false), true, -1, u""},
        {"a key-up", KeyboardEvent(KeyboardEvent::kRelease, 0, ui::kKeyLeft, false), false, -1, u""},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        KeypressEventEdit field;
        field.UI_GainKeyboardFocus(2);
        int continues = 0;
        // Installed after the focus is gained, so the count covers the dispatch alone.
        field.NotifyWhenChanged([&](nubraui::controls::UI_ControlChangedMessage*) { ++continues; });
        EXPECT_EQ(ui::UI_SubView::UI_DispatchKeyboardEvent(&field, c.event), c.consumed);
        EXPECT_EQ(field.GetKeyCode(), c.code);
        EXPECT_EQ(field.GetText(), c.label);
        EXPECT_EQ(continues, 0) << "recording sends nothing";
        field.UI_LoseKeyboardFocus();
    }
}

TEST(KeypressEventEditTest, KeysPassWhileAnotherControlHasTheFocusOrTheFieldIsDisabled)
{
    KeypressEventEdit field;
    nubraui::controls::UI_TextEdit other;
    other.UI_GainKeyboardFocus(2);
    const KeyboardEvent left(KeyboardEvent::kPress, 0, ui::kKeyLeft, false);
    EXPECT_FALSE(ui::UI_SubView::UI_DispatchKeyboardEvent(&other, left));
    EXPECT_EQ(field.GetKeyCode(), -1);
    field.UI_GainKeyboardFocus(2);
    // Disabled while it still has the focus, so the refusal below comes from the enabled state.
    field.SetEnabled(false);
    EXPECT_FALSE(ui::UI_SubView::UI_DispatchKeyboardEvent(&field, left));
    EXPECT_EQ(field.GetKeyCode(), -1);
    field.UI_LoseKeyboardFocus();
}

TEST(KeypressEventEditTest, TypingNeverSetsTheTextAndAReleaseSelectsAll)
{
    KeypressEventEdit field;
    field.UI_GainKeyboardFocus(2);
    // Home is recorded before the callback goes in, so kinds holds just what the edit below sends:
    // one message of kind 1.
    ui::UI_SubView::UI_DispatchKeyboardEvent(&field, KeyboardEvent(KeyboardEvent::kPress, 0, ui::kKeyHome, false));
    std::vector<int> kinds;
    field.NotifyWhenChanged([&](nubraui::controls::UI_ControlChangedMessage* m) { kinds.push_back(m->kind); });
    field.UI_UserEditedText(u"typed");
    EXPECT_EQ(field.GetText(), u"\u2039Home\u203a");
    EXPECT_EQ(kinds, (std::vector<int>{1}));
    // The release is passed on (false) but still selects the whole label, 0 to 6 for the six
    // characters of the Home label.
    EXPECT_FALSE(field.UI_DoPreMouseEvent(&field, ui::MouseEvent(ui::MouseEvent::kRelease, 1, 1, {2, 2}, 0)));
    EXPECT_EQ(field.GetSelectionStart(), 0);
    EXPECT_EQ(field.GetSelectionEnd(), static_cast<int>(field.GetText().size()));
    EXPECT_TRUE(field.UI_DoPreMouseEvent(&field, ui::MouseEvent(ui::MouseEvent::kPress, 4, 1, {2, 2}, 0)));
    field.UI_LoseKeyboardFocus();
    // The nothing-recorded value -1 turns into 4294967295 as an unsigned code, and the lookup has
    // to answer it with a default string.
    EXPECT_EQ(KeypressEventEdit::GetKeyLabel(static_cast<uint32_t>(-1)), CString());
}

} // namespace
} // namespace tarvel
