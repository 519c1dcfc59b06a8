#include "ui/UI_TarvelControls_Kesto/HotTextNumber.h"

namespace tarvel {

using namespace nubraui;

UI_HotTextNumber_Kesto::UI_HotTextNumber_Kesto() : UI_HotTextNumber(0)
{
    NotifyWhenChanged([this](controls::UI_ControlChangedMessage* message) {
        if (!message)
            return;
        if (message->kind == controls::kChangeEditing)
            Send(kPhaseContinue);
        else if (message->kind == controls::kChangeCommitted)
            Send(kPhaseEnd);
    });
}

void UI_HotTextNumber_Kesto::SetNumericInput(int decimalPlaces)
{
    SetFormatFlags(0);
    SetDecimalPlaces(decimalPlaces);
}

void UI_HotTextNumber_Kesto::Send(int phase)
{
    if (m_interactive)
        m_interactive(UI_InteractiveControlChangedMessage{this, phase});
}

void UI_HotTextNumber_Kesto::StartScrubbing()
{
    if (!IsEnabled() || m_beingScrubbed)
        return;
    CancelTyping();
    m_scrubFinished = false;
    Send(kPhaseBegin);
    m_beingScrubbed = true;
    BeginScrub();
}

void UI_HotTextNumber_Kesto::FinishScrubbing()
{
    if (!m_beingScrubbed)
        return;
    m_scrubFinished = true;
    // The end of the scrub is reported while the field still counts as
    // being scrubbed, so its owner sees a scrub that ends.
    EndScrub();
    m_beingScrubbed = false;
}

bool UI_HotTextNumber_Kesto::UpdateValueFromEdit(double typed)
{
    m_scrubFinished = false;
    Send(kPhaseBegin);
    return UserSet(typed, 0);
}

void UI_HotTextNumber_Kesto::StartTyping(const std::u16string& text)
{
    m_inPlace = true;
    BeginInPlaceEdit();
    m_buffer = text;
    Changed();
}

bool UI_HotTextNumber_Kesto::CommitTyping()
{
    if (!m_inPlace)
        return false;
    // The field counts as edited in place until its owner has heard the
    // end of the change, so a refresh on the way keeps the typed value.
    const std::u16string text = m_buffer;
    const bool read = UI_UserCommittedText(text);
    m_inPlace = false;
    m_buffer.clear();
    Changed();
    return read;
}

void UI_HotTextNumber_Kesto::CancelTyping()
{
    if (!m_inPlace)
        return;
    m_inPlace = false;
    m_buffer.clear();
    CancelInPlaceEdit();
    Changed();
}

std::u16string UI_HotTextNumber_Kesto::GetDisplayText() const
{
    if (m_inPlace)
        return m_buffer + u"|";
    return UI_HotTextNumber::GetDisplayText();
}

bool UI_HotTextNumber_Kesto::UI_DoKeyboardEvent(ui::UI_Node* node, const ui::KeyboardEvent& key)
{
    if (!IsEnabled())
        return false;
    const char16_t c = key.GetCharacter();
    const bool numberCharacter = (c >= u'0' && c <= u'9') || c == u'.' || c == u'-' || c == u',';
    if (key.GetAction() == ui::KeyboardEvent::kChar || (key.GetAction() == ui::KeyboardEvent::kPress && numberCharacter)) {
        if (!numberCharacter)
            return m_inPlace;
        if (key.GetAction() == ui::KeyboardEvent::kChar && !m_inPlace)
            return false; // the key press began the edit already or was no number
        if (!m_inPlace)
            StartTyping({});
        if (key.GetAction() == ui::KeyboardEvent::kPress)
            m_buffer.push_back(c == u',' ? u'.' : c);
        Changed();
        return true;
    }
    if (key.GetAction() != ui::KeyboardEvent::kPress)
        return m_inPlace;
    if (m_inPlace) {
        switch (key.GetKeyCode()) {
        case ui::kKeyReturn:
            CommitTyping();
            return true;
        case ui::kKeyEscape:
            CancelTyping();
            return true;
        case ui::kKeyBackspace:
            if (!m_buffer.empty())
                m_buffer.pop_back();
            Changed();
            return true;
        default:
            return true;
        }
    }
    switch (key.GetKeyCode()) {
    case ui::kKeyUp:
    case ui::kKeyRight:
    case ui::kKeyDown:
    case ui::kKeyLeft:
        m_scrubFinished = false;
        Send(kPhaseBegin);
        return UI_HotTextNumber::UI_DoKeyboardEvent(node, key);
    default:
        return false;
    }
}

bool UI_HotTextNumber_Kesto::UI_DoMouseEvent(ui::UI_Node* node, const ui::MouseEvent& mouse)
{
    if (!IsEnabled())
        return false;
    switch (mouse.GetAction()) {
    case ui::MouseEvent::kPress:
        if (mouse.GetButton() != 1)
            return false;
        UI_GainKeyboardFocus();
        if (m_inPlace)
            return true;
        StartScrubbing();
        return UI_HotTextNumber::UI_DoMouseEvent(node, mouse);
    case ui::MouseEvent::kMove:
        return UI_HotTextNumber::UI_DoMouseEvent(node, mouse);
    case ui::MouseEvent::kRelease:
        if (!m_beingScrubbed)
            return m_inPlace;
        FinishScrubbing();
        return true;
    default:
        return false;
    }
}

} // namespace tarvel
