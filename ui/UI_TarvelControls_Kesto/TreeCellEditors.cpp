/*
 * Adds in-place editing rules to ordinary controls by filtering events before their target gets
 * them. The constructors register the filters; each key then goes to the shared PreKeyboard with
 * the editor's own row of KeyRules, and for the editors with a mouse filter each press goes to
 * EndOnOutsidePress. Both may hide the editor and then finish its interactive change, and
 * PreKeyboard can also cancel it. Tab listeners are called last, after the change has been
 * finished.
 */
#include "ui/UI_TarvelControls_Kesto/TreeCellEditors.h"

#include "nubraui/controls/MultiColumnTree.h"

namespace nubraui::controls {

// Shift is read once, before the first listener runs, so all of them get the same direction. Empty
// entries are skipped and do not count as called. The copied list shares ownership of the
// functions, so a listener that clears the list does not destroy the one being run.
bool TabKeyPressedNotifier::SendTabKeyPressed()
{
    const bool backwards = (ui::GetCurrentModifiers() & ui::kModShift) != 0;
    bool called = false;
    // A listener may add listeners: it runs from a copy of the list.
    const std::vector<TabCallback> callbacks = m_tabCallbacks;
    for (const TabCallback& callback : callbacks)
        if (callback && *callback) {
            (*callback)(backwards);
            called = true;
        }
    return called;
}

namespace treecell {

namespace {

// A filter also sees keys meant for other controls, so an editor may act only while it has the
// focus itself.
bool IsFocusedAndEnabled(const UI_View& editor)
{
    const unsigned state = editor.GetStateFlags();
    return (state & kStateFocused) != 0 && (state & kStateDisabled) == 0;
}

} // namespace

void Hide(UI_View& editor)
{
    editor.SetVisible(false);
    // Only the nearest tree above the editor is told; an editor outside any tree is just made
    // invisible.
    for (UI_View* view = editor.GetParentView(); view; view = view->GetParentView())
        if (auto* tree = dynamic_cast<UI_MultiColumnTree*>(view)) {
            tree->PresentChild(editor, false);
            break;
        }
}

// Answers true for a key that its target must not get and false for one to pass on. Tab acts on
// release, while Return, Enter and Escape act on press; the other half of each stroke is
// swallowed, so the control beneath does not act on it too.
bool PreKeyboard(UI_InteractiveControlView& editor, TabKeyPressedNotifier& tabs, const KeyRules& rules,
                 ui::UI_Node* target, const ui::KeyboardEvent& key, const std::function<void(int)>& step)
{
    if (!IsFocusedAndEnabled(editor))
        return false;
    if (!rules.anyTarget && target != &editor)
        return false;
    const int action = key.GetAction();
    // Character events pass on, so that typed text still reaches the field.
    if (action == ui::KeyboardEvent::kChar)
        return false;
    const bool up = action == ui::KeyboardEvent::kRelease;
    switch (key.GetKeyCode()) {
    case ui::kKeyTab:
        if (!up)
            return true;
        // Hiding comes before the finish, so the change handler finds the editor already off the
        // screen.
        if (rules.hideOnFinish)
            Hide(editor);
        editor.FinishInteractiveChange();
        // The listeners run after the finish, so the value has been reported before the client
        // moves on to another cell. With no listener the answer is false and the release passes
        // on.
        return tabs.SendTabKeyPressed();
    case ui::kKeyReturn:
    case ui::kKeyPadEnter:
        if (up)
            return true;
        if (rules.hideOnFinish)
            Hide(editor);
        editor.FinishInteractiveChange();
        return true;
    case ui::kKeyEscape:
        if (up)
            return true;
        if (rules.hideOnCancel)
            Hide(editor);
        editor.CancelInteractiveChange();
        return true;
    case ui::kKeyLeft:
    case ui::kKeyUp:
    case ui::kKeyRight:
    case ui::kKeyDown: {
        if (rules.arrows == ArrowRule::kPassOn)
            return false;
        // Steps on release, so one stroke moves one item however long the key is held. The press
        // falls through to the return below and is swallowed, which keeps the popup's own arrow
        // handling out of it.
        if (rules.arrows == ArrowRule::kStepPopup && up && step) {
            const bool back = key.GetKeyCode() == ui::kKeyLeft || key.GetKeyCode() == ui::kKeyUp;
            step(back ? -1 : 1);
        }
        return true;
    }
    default:
        return false;
    }
}

// The search starts at the target's parent, so the caller must rule out the editor itself as
// target. A press on a part inside the editor finds the editor and is not outside; one inside
// another editor of the same kind finds that one first and is. A target that is null or no subview
// counts as outside.
bool PressIsOutside(const UI_View& editor, ui::UI_Node* target, const std::function<bool(ui::UI_Node*)>& sameKind)
{
    auto* sub = dynamic_cast<ui::UI_SubView*>(target);
    ui::UI_SubView* ancestor = sub ? sub->UI_GetParent() : nullptr;
    while (ancestor && !sameKind(ancestor))
        ancestor = ancestor->UI_GetParent();
    return ancestor != static_cast<const ui::UI_SubView*>(&editor);
}

} // namespace treecell

namespace {

const treecell::KeyRules kTextRules{false, false, false, treecell::ArrowRule::kPassOn};
const treecell::KeyRules kNumberRules{true, false, false, treecell::ArrowRule::kPassOn};
const treecell::KeyRules kDialogRules{true, false, true, treecell::ArrowRule::kSwallow};
// The one row that steps on arrows, matching the one editor that passes a step function to
// PreKeyboard.
const treecell::KeyRules kPopupRules{true, true, true, treecell::ArrowRule::kStepPopup};
const treecell::KeyRules kFontRules{true, true, true, treecell::ArrowRule::kSwallow};

// Ends the edit when a press lands elsewhere, and only for the editor that has the focus. It
// answers false even then, so the same click still reaches what was pressed.
template <class Editor> bool EndOnOutsidePress(Editor& editor, ui::UI_Node* target, const ui::MouseEvent& mouse)
{
    if (mouse.GetAction() == ui::MouseEvent::kPress && target != &editor && editor.UI_HasKeyboardFocus() &&
        treecell::PressIsOutside(editor, target, [](ui::UI_Node* n) { return dynamic_cast<Editor*>(n) != nullptr; })) {
        treecell::Hide(editor);
        editor.FinishInteractiveChange();
    }
    return false;
}

} // namespace

// ----- Text field.
UI_TreeCellTextEdit::UI_TreeCellTextEdit(uint32_t flags, int alignment) : UI_TextEdit(flags), m_alignment(alignment)
{
    // Each registration here is undone in the destructor, so the filter list keeps no pointer to a
    // destroyed editor. The text and number fields register no mouse filter, so a press elsewhere
    // is not handled by them here.
    UI_RegisterKeyboardFilter(true);
}

UI_TreeCellTextEdit::~UI_TreeCellTextEdit()
{
    UI_RegisterKeyboardFilter(false);
    ClearTabListeners();
}

bool UI_TreeCellTextEdit::UI_DoPreKeyboardEvent(ui::UI_Node* node, const ui::KeyboardEvent& key)
{
    // The editor is passed twice, once as the control and once as the holder of its Tab listeners.
    return treecell::PreKeyboard(*this, *this, kTextRules, node, key, nullptr);
}

// ----- Number field.
UI_TreeCellNumberEdit::UI_TreeCellNumberEdit()
{
    UI_RegisterKeyboardFilter(true);
}

UI_TreeCellNumberEdit::~UI_TreeCellNumberEdit()
{
    UI_RegisterKeyboardFilter(false);
    ClearTabListeners();
}

bool UI_TreeCellNumberEdit::UI_DoPreKeyboardEvent(ui::UI_Node* node, const ui::KeyboardEvent& key)
{
    return treecell::PreKeyboard(*this, *this, kNumberRules, node, key, nullptr);
}

// ----- Dialog button.
UI_TreeCellPopDlg::UI_TreeCellPopDlg() : KestoTextPictureButton("editClass")
{
    UI_RegisterKeyboardFilter(true);
    UI_RegisterMouseFilter(true);
}

UI_TreeCellPopDlg::~UI_TreeCellPopDlg()
{
    UI_RegisterKeyboardFilter(false);
    UI_RegisterMouseFilter(false);
    ClearTabListeners();
}

bool UI_TreeCellPopDlg::UI_DoPreKeyboardEvent(ui::UI_Node* node, const ui::KeyboardEvent& key)
{
    return treecell::PreKeyboard(*this, *this, kDialogRules, node, key, nullptr);
}

bool UI_TreeCellPopDlg::UI_DoPreMouseEvent(ui::UI_Node* node, const ui::MouseEvent& mouse)
{
    return EndOnOutsidePress(*this, node, mouse);
}

// ----- Popup.
UI_TreeCellPopup::UI_TreeCellPopup(int type, bool flag) : UI_Popup(type, flag)
{
    UI_RegisterKeyboardFilter(true);
    UI_RegisterMouseFilter(true);
}

UI_TreeCellPopup::~UI_TreeCellPopup()
{
    UI_RegisterKeyboardFilter(false);
    UI_RegisterMouseFilter(false);
    ClearTabListeners();
}

// The flags are stored inverted and only as far as the highest index ever set, so an index beyond
// them counts as incrementable.
bool UI_TreeCellPopup::IsItemIncrementable(size_t index) const
{
    return !(index < m_notIncrementable.size() && m_notIncrementable[index]);
}

void UI_TreeCellPopup::SetItemIncrementable(size_t index, bool incrementable)
{
    // Marking item 3 in an empty list makes four flags, of which the first three stay false and so
    // remain incrementable.
    if (index >= m_notIncrementable.size())
        m_notIncrementable.resize(index + 1, false);
    m_notIncrementable[index] = !incrementable;
}

// Moves by the given number of usable items and stops at the last one reached, so 5 steps from
// item 0 of 3 usable items end on item 2. Disabled and non-incrementable items are passed without
// using up a step: with item 1 disabled and item 2 not incrementable, one step from 0 lands on 3.
void UI_TreeCellPopup::IncrementValue(int steps)
{
    if (steps == 0)
        return;
    const int direction = steps > 0 ? 1 : -1;
    int remaining = steps > 0 ? steps : -steps;
    const long count = static_cast<long>(GetItems().size());
    const long current = static_cast<long>(GetValue());
    const bool fromNothing = current < 0 || IsValueUnknown();
    const long start = fromNothing ? -1 : current;
    // With nothing chosen, both directions reach item 0 first: upwards from -1, downwards from 1.
    long index = fromNothing ? (direction > 0 ? -1 : 1) : current;
    // An unknown value still holding an index keeps that index as the
    // value to set when no step reaches an item.
    long value = current;
    while (remaining > 0) {
        index += direction;
        while (index >= 0 && index < count && IsItemDisabled(static_cast<size_t>(index)))
            index += direction;
        if (index < 0 || index >= count)
            break;
        if (IsItemIncrementable(static_cast<size_t>(index))) {
            value = index;
            --remaining;
        }
    }
    if (value != start) {
        SetValue(static_cast<double>(value));
        SetValueKnown();
        // A popup being edited in place shows text of its own, which has to be set to the new
        // item's text as well. The range check guards the lookup, since the value may be an index
        // kept from before.
        if (IsEditingInPlace() && value >= 0 && value < count)
            SetValueString(GetItems()[static_cast<size_t>(value)]);
    }
}

bool UI_TreeCellPopup::UI_DoPreKeyboardEvent(ui::UI_Node* node, const ui::KeyboardEvent& key)
{
    return treecell::PreKeyboard(*this, *this, kPopupRules, node, key, [this](int step) { IncrementValue(step); });
}

bool UI_TreeCellPopup::UI_DoPreMouseEvent(ui::UI_Node* node, const ui::MouseEvent& mouse)
{
    return EndOnOutsidePress(*this, node, mouse);
}

bool UI_TreeCellPopup::UI_DoMouseEvent(ui::UI_Node* node, const ui::MouseEvent& mouse)
{
    // Only a wheel event aimed at the popup itself is taken, and it is swallowed even when the
    // popup is disabled or the delta is 0. Each event moves one item whatever its size: a delta of
    // 3 goes back by one, a negative one goes forward by one.
    if (mouse.GetAction() == ui::MouseEvent::kWheel && node == this) {
        if (IsEnabled() && mouse.GetWheelDelta() != 0) {
            ui::UI_NodeManager::Get(true)->GetResourceManager().SetStandardCursor(kWheelCursor);
            IncrementValue(mouse.GetWheelDelta() > 0 ? -1 : 1);
        }
        return true;
    }
    return UI_Popup::UI_DoMouseEvent(node, mouse);
}

// ----- Font popup.
UI_TreeCellFont::UI_TreeCellFont(int listWidth, int listMaxHeight) : KestoFontNamePreviewPopup(listWidth, listMaxHeight)
{
    UI_RegisterKeyboardFilter(true);
    UI_RegisterMouseFilter(true);
}

UI_TreeCellFont::~UI_TreeCellFont()
{
    UI_RegisterKeyboardFilter(false);
    UI_RegisterMouseFilter(false);
    ClearTabListeners();
}

bool UI_TreeCellFont::UI_DoPreKeyboardEvent(ui::UI_Node* node, const ui::KeyboardEvent& key)
{
    // Arrows are swallowed by this row without any step, so they do not change the font while the
    // cell is edited.
    return treecell::PreKeyboard(*this, *this, kFontRules, node, key, nullptr);
}

bool UI_TreeCellFont::UI_DoPreMouseEvent(ui::UI_Node* node, const ui::MouseEvent& mouse)
{
    return EndOnOutsidePress(*this, node, mouse);
}

} // namespace nubraui::controls
