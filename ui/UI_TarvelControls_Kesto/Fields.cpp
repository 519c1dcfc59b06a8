/*
 * Draws and drives text edits that have no view peer, and sets up text, search and image controls.
 * A panel passes such an edit to the three free functions: a press gives it the keyboard focus,
 * key presses then rewrite its text, and drawing reads text, focus and enabled state back from the
 * edit. The ghost text edit shows a prompt through the unknown state while it is empty and swaps
 * it in and out as the focus moves. The search box and the static image hand out their icons
 * through supply callbacks, so name and size are read when a picture is requested.
 */
#include "ui/UI_TarvelControls_Kesto/Fields.h"

#include "Utility/CStringZ.h"
#include "nubraui/drawbot/Drawbot.h"
#include "nubraui/ui/Theme.h"

#include <algorithm>

#include <cmath>

namespace tarvel {

// ----- Text fields drawn by a panel

void DrawPanelTextEdit(nubraui::controls::UI_TextEdit& edit, nubraui::drawbot::Drawbot& drawbot)
{
    if (edit.GetViewPeer())
        return;
    const nubraui::ui::RectF frame = edit.GetFrame();
    const float alpha = edit.IsEnabled() ? 1.0f : 0.45f;
    nubraui::drawbot::ColorRGBA ink = nubraui::ui::GetColor(nubraui::ui::kListText);
    ink.alpha *= alpha;
    nubraui::drawbot::ColorRGBA edge =
        nubraui::ui::GetColor(edit.UI_HasKeyboardFocus() ? nubraui::ui::kFocusRingColor : nubraui::ui::kGridLineColor);
    edge.alpha *= alpha;
    // Drawing is in the edit's own coordinates, since the frame gives only the size; the caller
    // must have put the origin at its corner.
    drawbot.StrokeRect({0.5f, 0.5f, frame.width - 0.5f, frame.height - 0.5f}, edge, 1);
    const std::u16string text = edit.IsUnknown() ? edit.GetUnknownStateText() : edit.GetText();
    const float size = edit.GetFontSize();
    // The baseline centres one line in a low field but stays near the top of a tall one: at size
    // 12, a height of 20 gives 10 + 4.2 = 14.2 and a height of 60 gives 12 + 4.2 = 16.2.
    drawbot.DrawTextInWidth(text.c_str(), 4, std::min(frame.height / 2, size) + size * 0.35f,
                            nubraui::controls::TextPointsOfPixels(size), ink, frame.width - 8);
}

bool PanelTextEditMouse(nubraui::controls::UI_TextEdit& edit, const nubraui::ui::MouseEvent& mouse)
{
    if (edit.GetViewPeer() || !edit.IsEnabled() || mouse.GetAction() != nubraui::ui::MouseEvent::kPress)
        return false;
    edit.UI_GainKeyboardFocus(2);
    edit.Redraw();
    return true;
}

bool PanelTextEditKey(nubraui::controls::UI_TextEdit& edit, const nubraui::ui::KeyboardEvent& key)
{
    using nubraui::ui::KeyboardEvent;
    // Read-only edits refuse keys here, though a press can still focus them.
    if (edit.GetViewPeer() || !edit.IsEnabled() || (edit.GetFlags() & nubraui::controls::UI_TextEdit::kReadOnly))
        return false;
    if (key.GetAction() == KeyboardEvent::kChar)
        return true;   // the press took the character
    if (key.GetAction() != KeyboardEvent::kPress)
        return false;
    // An unknown value counts as empty, so the first character typed replaces the placeholder
    // instead of being added to it.
    std::u16string text = edit.IsUnknown() ? std::u16string() : edit.GetText();
    switch (key.GetKeyCode()) {
    case nubraui::ui::kKeyReturn:
        edit.UI_UserCommitted();
        return true;
    case nubraui::ui::kKeyBackspace:
        if (!text.empty()) {
            text.pop_back();
            edit.UI_UserEditedText(text);
        }
        return true;
    default: break;
    }
    const char16_t c = key.GetCharacter();
    // Refused keys return false, which leaves Control and Command combinations to the caller.
    if (c < 0x20 || c == 0x7F || (key.GetModifiers() & (nubraui::ui::kModControl | nubraui::ui::kModCommand)))
        return false;
    edit.UI_UserEditedText(text + c);
    return true;
}

// ----- UI_TextEdit_Kesto

void UI_TextEdit_Kesto::UI_Show(bool show)
{
    SetVisible(show);
    m_covered = false;
}

bool UI_TextEdit_Kesto::DoesWorkWithNode(const std::shared_ptr<nubraui::ui::UI_SubView>& node) const
{
    const auto* edit = dynamic_cast<const nubraui::controls::UI_TextEdit*>(node.get());
    // A null node fails the first cast and is refused as well.
    if (!edit || dynamic_cast<const nubraui::controls::UI_NumberEdit*>(edit))
        return false;
    return (edit->GetFlags() & nubraui::controls::UI_TextEdit::kMultiLine) == 0;
}

void UI_TextEdit_Kesto::SetKnownValue(const std::u16string& text)
{
    SetValueKnown();
    SetText(text);
}

void UI_TextEdit_Kesto::SetupUIEnabler(const char* featureKey, int minPlayerVersion, int minScriptVersion)
{
    SetupPlayerVersionEnabler(*this, this, featureKey, minPlayerVersion, minScriptVersion);
}

// ----- UI_AutoGhostTextEdit_Kesto

UI_AutoGhostTextEdit_Kesto::UI_AutoGhostTextEdit_Kesto() : UI_TextEdit(0)
{
    CStringZ prompt;
    prompt.LoadString("$$$/Symbol/InstanceNamePrompt=#{lsaquo}Instance Name#{rsaquo}");
    SetUnknownStateText(prompt.Str());
}

std::u16string UI_AutoGhostTextEdit_Kesto::GetValue() const
{
    // Text equal to the prompt reads as empty, so the prompt never leaks out as a value.
    const std::u16string& prompt = GetUnknownStateText();
    if (!prompt.empty() && GetText() == prompt)
        return {};
    return GetText();
}

void UI_AutoGhostTextEdit_Kesto::SetValue(const std::u16string& text)
{
    SetText(text);
    SetValueKnown();
    if (!GetUnknownStateText().empty() && text.empty())
        SetValueUnknown();
}

void UI_AutoGhostTextEdit_Kesto::UI_FocusChanged(bool focused)
{
    const std::u16string& prompt = GetUnknownStateText();
    if (prompt.empty()) {
        UI_TextEdit::UI_FocusChanged(focused);
        return;
    }
    if (UI_HasKeyboardFocus() && GetText() == prompt) {
        SetText({});
        Redraw();
    }
    // Typing ends with the focus (a click elsewhere, Tab), as with Return.
    if (!UI_HasKeyboardFocus() && m_typing) {
        // Cleared before the handlers run: if one of them moves the focus and re-enters here, the
        // edit is not committed twice.
        m_typing = false;
        Changed();
        UI_UserCommitted();
    }
    UI_TextEdit::UI_FocusChanged(focused);
    if (!UI_HasKeyboardFocus() && GetValue().empty())
        SetValueUnknown();
}

// ----- UI_SearchBox_Kesto

UI_SearchBox_Kesto::UI_SearchBox_Kesto(bool incremental, bool alwaysShowClear)
    : UI_SearchBox(incremental, alwaysShowClear)
{
    Initialize();
}

void UI_SearchBox_Kesto::Initialize()
{
    if (GetOptionPopup())
        GetOptionPopup()->SetImageSupplyFunction(
            [this](UI_PictureSupplyMessage* message) { GetMagnifyingGlass(message); });
}

void UI_SearchBox_Kesto::GetMagnifyingGlass(UI_PictureSupplyMessage* message)
{
    if (!message)
        return;
    std::string name = "SearchMagnify";
    // Checked at each request, so items added to the popup later change the icon the next time it
    // is supplied.
    if (GetOptionPopup() && !GetOptionPopup()->GetItems().empty())
        name += "DropDown";
    kestopro::IconOptions options(kestopro::kIconWide, kestopro::kIconNormal);
    // The scale is rounded to a whole number: 1.25 gives 1 and 1.5 gives 2.
    options.SetScaleFactor(static_cast<unsigned>(std::lround(message->GetScaleFactor())));
    options.SetBrightness(0);
    message->SetImage(GetIconPicture(name, options));
}

void UI_SearchBox_Kesto::GetClearButtonImage(UI_PictureSupplyMessage* message)
{
    UI_ClearButtonTextEdit::GetClearButtonImage(message);
}

// ----- UI_StaticImage_Kesto

UI_StaticImage_Kesto::UI_StaticImage_Kesto()
{
    SetImageSupplyFunction([this](UI_PictureSupplyMessage* message) { GetStaticImage(message); });
}

void UI_StaticImage_Kesto::GetStaticImage(UI_PictureSupplyMessage* message)
{
    SupplyIcon(message, GetImageName(), m_iconSize);
}

void UI_StaticImage_Kesto::SetStaticImage(const std::string& name, kestopro::IconSize size)
{
    // Size and name are both stored before the redraw because GetStaticImage reads them together.
    m_iconSize = size;
    SetImageName(name);
    Redraw();
}

} // namespace tarvel
