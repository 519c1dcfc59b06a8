// The faces and input of the text button, the text field and the popup
// where a panel draws its control tree itself (the Properties panel): the
// dialogs give these controls widgets and never call these.
#include <memory>

#include "nubraui/clipboard/Clipboard.h"
#include "nubraui/controls/Controls.h"
#include "nubraui/drawbot/Drawbot.h"
#include "nubraui/ui/ContextMenuPresenter.h"
#include "nubraui/ui/Theme.h"
#include "orrin/Menus.h"
#include "ui/UI_TarvelControls_Kesto/Buttons.h"
#include "ui/UI_TarvelControls_Kesto/ControlUtils.h"
#include "ui/UI_TarvelControls_Kesto/Fields.h"
#include "ui/UI_TarvelControls_Kesto/Popups.h"

namespace tarvel {

using namespace nubraui;

namespace {

// Text and field faces in the theme's list colours, which contrast at
// either interface brightness.
drawbot::ColorRGBA PanelInk(bool enabled)
{
    drawbot::ColorRGBA ink = ui::GetColor(ui::kListText);
    ink.alpha = enabled ? 1.0f : 0.5f;
    return ink;
}

void DrawFace(const controls::UI_View& control, drawbot::Drawbot& drawbot, bool field)
{
    const controls::RectF frame = control.GetFrame();
    const drawbot::RectT<float> r{0.5f, 0.5f, frame.width - 0.5f, frame.height - 0.5f};
    const float alpha = control.IsEnabled() ? 1.0f : 0.5f;
    drawbot::ColorRGBA face = field ? ui::GetColor(ui::kListBackground) : drawbot::ColorRGBA{0.42f, 0.42f, 0.42f, 1};
    face.alpha = alpha;
    drawbot.FillRoundRect(r, 2, face);
    const bool focused = (control.GetStateFlags() & controls::kStateFocused) != 0;
    drawbot.StrokeRoundRect(r, 2,
                            focused ? ui::GetColor(ui::kFocusRingColor) : drawbot::ColorRGBA{0.1f, 0.1f, 0.1f, alpha},
                            1);
}

// The text is cut `margin` before the right edge.
void DrawLabel(const controls::UI_ControlView& control, drawbot::Drawbot& drawbot, const std::u16string& text,
               float x, float margin = 2)
{
    if (text.empty())
        return;
    const float size = control.GetFontSize();
    drawbot.SaveState();
    const controls::RectF frame = control.GetFrame();
    drawbot.ClipToRect({2, 0, frame.width - margin, frame.height});
    drawbot.DrawText(text.c_str(), x, frame.height / 2 + size * 0.35f, controls::TextPointsOfPixels(size),
                     PanelInk(control.IsEnabled()));
    drawbot.RestoreState();
}

bool IsPrimaryPress(const ui::MouseEvent& mouse)
{
    return mouse.GetAction() == ui::MouseEvent::kPress && mouse.GetButton() == 1;
}

} // namespace

// ----- text button

void UI_TextButton_Kesto::UI_Draw(drawbot::Drawbot& drawbot)
{
    DrawFace(*this, drawbot, false);
    const float width = drawbot.TextWidth(GetText().c_str(), controls::TextPointsOfPixels(GetFontSize()));
    DrawLabel(*this, drawbot, GetText(), std::max(4.0f, (GetFrame().width - width) / 2));
}

bool UI_TextButton_Kesto::UI_DoMouseEvent(ui::UI_Node*, const ui::MouseEvent& mouse)
{
    if (!IsEnabled() || !IsPrimaryPress(mouse))
        return false;
    SendValueChanged();
    return true;
}

// ----- text fields

namespace {

bool PressField(controls::UI_TextEdit& field, const ui::MouseEvent& mouse, bool& typing, std::u16string& before)
{
    if (field.GetViewPeer() || !field.IsEnabled() || !IsPrimaryPress(mouse))
        return false;
    field.UI_GainKeyboardFocus();
    if (!typing) {
        typing = true;
        before = field.GetText();
        field.Changed();
    }
    return true;
}

bool WholeTextSelected(const controls::UI_TextEdit& field)
{
    return !field.GetText().empty() && field.GetSelectionStart() == 0 &&
           field.GetSelectionEnd() >= static_cast<int>(field.GetText().size());
}

// The field's text with what is typed, pasted or cut: in place of the whole
// text when it is selected, else at its end.
void ReplaceSelected(controls::UI_TextEdit& field, const std::u16string& typed)
{
    const std::u16string text = WholeTextSelected(field) ? typed : field.GetText() + typed;
    field.UI_UserEditedText(text);
    field.SetSelection(static_cast<int>(text.size()), static_cast<int>(text.size()));
}

// Control (or Command) with A selects the whole text, C and X copy (and cut)
// the selected text, V pastes, Z gives up what was typed: on the field, not
// on the window's menus.
bool EditField(controls::UI_TextEdit& field, char letter, bool& typing, std::u16string& before)
{
    if (!typing && letter != 'c') {
        typing = true;
        before = field.GetText();
    }
    const std::u16string text = field.GetText();
    switch (letter) {
    case 'a': field.UI_UserSelected(0, static_cast<int>(text.size())); break;
    case 'c':
    case 'x':
        if (WholeTextSelected(field)) {
            clipboard::PutText(text);
            if (letter == 'x')
                ReplaceSelected(field, {});
        }
        break;
    case 'v':
        if (std::u16string pasted; clipboard::GetText(pasted))
            // One line: what follows a line break stays out.
            ReplaceSelected(field, pasted.substr(0, pasted.find_first_of(u"\r\n")));
        break;
    case 'z':
        typing = false;
        field.SetText(before);
        break;
    default: break;
    }
    field.Changed();
    return true;
}

// Typed characters edit the text, Backspace removes the last, Return
// commits, Escape gives the edit up; the editing keys act on the field.
bool TypeInField(controls::UI_TextEdit& field, const ui::KeyboardEvent& key, bool& typing, std::u16string& before)
{
    if (field.GetViewPeer())
        return false;
    if (const char letter = nubraui::ui::TextEditingLetter(key); letter && field.IsEnabled())
        return EditField(field, letter, typing, before);
    if (!field.IsEnabled() || key.GetAction() != ui::KeyboardEvent::kPress)
        return typing && key.GetAction() == ui::KeyboardEvent::kChar;
    if (!typing) {
        typing = true;
        before = field.GetText();
    }
    switch (key.GetKeyCode()) {
    case ui::kKeyReturn:
    case ui::kKeyPadEnter:
    case ui::kKeyTab:
        typing = false;
        field.Changed();
        field.UI_UserCommitted();
        return true;
    case ui::kKeyEscape:
        typing = false;
        field.SetText(before);
        return true;
    case ui::kKeyBackspace: {
        std::u16string text = WholeTextSelected(field) ? std::u16string() : field.GetText();
        if (!text.empty())
            text.pop_back();
        field.UI_UserEditedText(text);
        field.SetSelection(static_cast<int>(text.size()), static_cast<int>(text.size()));
        return true;
    }
    default:
        break;
    }
    const char16_t c = key.GetCharacter();
    // Keys with Control or Command are shortcuts for the menus.
    if (key.GetModifiers() & (ui::kModControl | ui::kModCommand))
        return false;
    if (c < 0x20 || c == 0x7F)
        return true;
    ReplaceSelected(field, std::u16string(1, c));
    return true;
}

// A field being typed in takes the keys it types and ends the edit with
// before the window's shortcuts: Return, Enter, Tab, Escape, Backspace,
// characters without Control or Command, and the editing keys.
bool FieldWantsKey(const controls::UI_TextEdit& field, const ui::KeyboardEvent& key)
{
    if (field.GetViewPeer() || !field.IsEnabled())
        return false;
    if (nubraui::ui::TextEditingLetter(key))
        return true;
    return utils::FieldTakesKeyFirst(key, true, [](const ui::KeyboardEvent& typed) { return typed.IsPrintable(); });
}

// The focus leaving a field being typed in commits the text, as Return does.
void LeaveField(controls::UI_TextEdit& field, bool& typing)
{
    if (field.UI_HasKeyboardFocus() || !typing)
        return;
    typing = false;
    field.Changed();
    field.UI_UserCommitted();
}

} // namespace

bool UI_TextEdit_Kesto::UI_WantsKeyBeforeShortcuts(const ui::KeyboardEvent& key)
{
    return FieldWantsKey(*this, key);
}

void UI_TextEdit_Kesto::UI_FocusChanged(bool focused)
{
    UI_TextEdit::UI_FocusChanged(focused);
    LeaveField(*this, m_typing);
}

bool UI_AutoGhostTextEdit_Kesto::UI_WantsKeyBeforeShortcuts(const ui::KeyboardEvent& key)
{
    return FieldWantsKey(*this, key);
}

void UI_TextEdit_Kesto::UI_Draw(drawbot::Drawbot& drawbot)
{
    if (GetViewPeer())
        return;
    DrawFace(*this, drawbot, true);
    std::u16string text = IsUnknown() ? GetUnknownStateText() : GetText();
    if (m_typing)
        text += u"|";
    DrawLabel(*this, drawbot, text, 4);
}

bool UI_TextEdit_Kesto::UI_DoMouseEvent(ui::UI_Node*, const ui::MouseEvent& mouse)
{
    return PressField(*this, mouse, m_typing, m_textBefore);
}

bool UI_TextEdit_Kesto::UI_DoKeyboardEvent(ui::UI_Node*, const ui::KeyboardEvent& key)
{
    return TypeInField(*this, key, m_typing, m_textBefore);
}

void UI_AutoGhostTextEdit_Kesto::UI_Draw(drawbot::Drawbot& drawbot)
{
    DrawFace(*this, drawbot, true);
    // The prompt shows while the field is empty and not being typed in.
    std::u16string text = GetText();
    if (m_typing)
        text += u"|";
    else if (text.empty() || IsUnknown())
        text = GetUnknownStateText();
    DrawLabel(*this, drawbot, text, 4);
}

bool UI_AutoGhostTextEdit_Kesto::UI_DoMouseEvent(ui::UI_Node*, const ui::MouseEvent& mouse)
{
    const bool taken = PressField(*this, mouse, m_typing, m_textBefore);
    if (taken && GetValue().empty() && IsUnknown()) {
        SetValueKnown();
        SetText({});
    }
    return taken;
}

bool UI_AutoGhostTextEdit_Kesto::UI_DoKeyboardEvent(ui::UI_Node*, const ui::KeyboardEvent& key)
{
    return TypeInField(*this, key, m_typing, m_textBefore);
}

// ----- popup

void UI_Popup_Kesto::UI_Draw(drawbot::Drawbot& drawbot)
{
    DrawFace(*this, drawbot, false);
    const auto& items = GetItems();
    const double value = GetValue();
    std::u16string text;
    // A popup with a text field shows its own text.
    if (GetPopupType() != 0)
        text = m_typing ? GetValueString() + u"|" : GetValueString();
    else if (!IsValueUnknown() && value >= 0 && value < static_cast<double>(items.size()))
        text = items[static_cast<size_t>(value)];
    // The text ends before the arrow.
    DrawLabel(*this, drawbot, text, 6, 16);
    const controls::RectF frame = GetFrame();
    const float x = frame.width - 10, y = frame.height / 2 - 2;
    drawbot::Path arrow;
    arrow.MoveTo(x - 4, y);
    arrow.LineTo(x + 4, y);
    arrow.LineTo(x, y + 4);
    arrow.LineTo(x - 4, y);
    drawbot.FillPath(arrow, PanelInk(IsEnabled()));
}

namespace {

// Where the arrow of a drawn popup begins.
constexpr float kPopupArrowZone = 16;

} // namespace

bool UI_Popup_Kesto::UI_DoMouseEvent(ui::UI_Node*, const ui::MouseEvent& mouse)
{
    if (!IsEnabled() || !IsPrimaryPress(mouse))
        return false;
    // Left of the arrow a popup with a text field is typed in.
    if (GetPopupType() != 0 && mouse.GetPosition().x < GetFrame().width - kPopupArrowZone) {
        UI_GainKeyboardFocus();
        if (!m_typing) {
            m_typing = true;
            m_textBefore = GetValueString();
            BeginInteractiveChange();
            Changed();
        }
        return true;
    }
    if (m_typing)
        EndTyping(true);
    // The owner may fill the items now.
    ReportOpening();
    if (GetItems().empty())
        return false;
    orrin::uisupport::Menu menu(u"popup", GetText());
    const auto& items = GetItems();
    for (size_t i = 0; i < items.size(); ++i) {
        menu.AppendItem(items[i], static_cast<int32_t>(i + 1));
        menu.EnableItem(static_cast<int>(i), !IsItemDisabled(i));
        menu.CheckItem(static_cast<int>(i), !IsValueUnknown() && static_cast<double>(i) == GetValue());
    }
    const int32_t chosen = ui::UI_DoContextMenu(menu, this, {0, GetFrame().height});
    if (chosen > 0 && static_cast<size_t>(chosen) <= items.size()) {
        SetValueKnown();
        // The entry chosen in a popup with a text field becomes its text.
        if (GetPopupType() != 0)
            SetValueString(items[static_cast<size_t>(chosen - 1)]);
        UI_UserChose(static_cast<size_t>(chosen - 1));
    }
    return true;
}

void UI_Popup_Kesto::EndTyping(bool commit)
{
    if (!m_typing)
        return;
    m_typing = false;
    Changed();
    if (commit) {
        FinishInteractiveChange();
    } else {
        SetValueString(m_textBefore);
        CancelInteractiveChange();
    }
}

bool UI_Popup_Kesto::UI_DoKeyboardEvent(ui::UI_Node*, const ui::KeyboardEvent& key)
{
    if (!m_typing || GetViewPeer())
        return false;
    if (!IsEnabled() || key.GetAction() != ui::KeyboardEvent::kPress)
        return key.GetAction() == ui::KeyboardEvent::kChar;
    switch (key.GetKeyCode()) {
    case ui::kKeyReturn:
    case ui::kKeyPadEnter:
    case ui::kKeyTab:
        EndTyping(true);
        return true;
    case ui::kKeyEscape:
        EndTyping(false);
        return true;
    case ui::kKeyBackspace: {
        std::u16string text = GetValueString();
        if (!text.empty())
            text.pop_back();
        SetValueString(std::move(text));
        ContinueInteractiveChange(0);
        return true;
    }
    default:
        break;
    }
    // Keys with Control or Command are shortcuts for the menus.
    if (key.GetModifiers() & (ui::kModControl | ui::kModCommand))
        return false;
    const char16_t c = key.GetCharacter();
    if (c < 0x20 || c == 0x7F)
        return true;
    SetValueString(GetValueString() + c);
    ContinueInteractiveChange(0);
    return true;
}

bool UI_Popup_Kesto::UI_WantsKeyBeforeShortcuts(const ui::KeyboardEvent& key)
{
    if (!m_typing || GetViewPeer() || !IsEnabled())
        return false;
    return utils::FieldTakesKeyFirst(key, true, [](const ui::KeyboardEvent& typed) { return typed.IsPrintable(); });
}

void UI_Popup_Kesto::UI_FocusChanged(bool focused)
{
    UI_Popup::UI_FocusChanged(focused);
    // The focus leaving commits what was typed, as Return does.
    if (!focused)
        EndTyping(true);
}

} // namespace tarvel
