#include "ui/UI_TarvelControls_Kesto/HotTextNumber.h"

#include <cmath>

#include "ui/UI_TarvelControls_Kesto/ControlUtils.h"

namespace tarvel {

using namespace nubraui;

namespace {
// Pixels the mouse moves before a press becomes a scrub.
constexpr float kScrubDistance = 2;
} // namespace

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
    m_scrubStart = GetNumber();
    m_scrubStartUnknown = IsValueUnknown();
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

void UI_HotTextNumber_Kesto::CancelScrubbing()
{
    if (!m_beingScrubbed)
        return;
    m_beingScrubbed = false;
    m_scrubFinished = true;
    // The mouse still held starts no new scrub.
    m_pressed = false;
    AbandonScrub();
    SetNumber(m_scrubStart);
    if (m_scrubStartUnknown)
        SetValueUnknown();
    Send(kPhaseCancel);
}

bool UI_HotTextNumber_Kesto::UpdateValueFromEdit(double typed)
{
    Send(kPhaseBegin);
    return UserSet(typed, 0);
}

void UI_HotTextNumber_Kesto::StartTyping(const std::u16string& text)
{
    m_inPlace = true;
    m_replace = false;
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
    m_replace = false;
    m_buffer.clear();
    Changed();
    return read;
}

void UI_HotTextNumber_Kesto::CancelTyping()
{
    if (!m_inPlace)
        return;
    m_inPlace = false;
    m_replace = false;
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
    // A character comes as a key-down carrying it, followed by its character
    // event, or (as keys without a code of their own reach a dialog's
    // controls) as the character event alone: each is typed once.
    const bool typedByPress = key.GetAction() == ui::KeyboardEvent::kChar && m_typedByPress != 0 && c == m_typedByPress;
    if (key.GetAction() != ui::KeyboardEvent::kRelease)
        m_typedByPress = 0;
    if (key.GetAction() == ui::KeyboardEvent::kChar || (key.GetAction() == ui::KeyboardEvent::kPress && numberCharacter)) {
        if (!numberCharacter)
            return m_inPlace;
        if (typedByPress)
            return m_inPlace;
        if (!m_inPlace)
            StartTyping({});
        if (m_replace) {
            m_replace = false;
            m_buffer.clear();
        }
        m_buffer.push_back(c == u',' ? u'.' : c);
        if (key.GetAction() == ui::KeyboardEvent::kPress)
            m_typedByPress = c;
        Changed();
        return true;
    }
    if (key.GetAction() != ui::KeyboardEvent::kPress)
        return m_inPlace;
    if (m_inPlace) {
        switch (key.GetKeyCode()) {
        case ui::kKeyReturn:
        case ui::kKeyPadEnter:
        case ui::kKeyTab:
            CommitTyping();
            return true;
        case ui::kKeyEscape:
            CancelTyping();
            return true;
        case ui::kKeyBackspace:
            if (m_replace) {
                m_replace = false;
                m_buffer.clear();
            } else if (!m_buffer.empty()) {
                m_buffer.pop_back();
            }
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
        // A scrub begins once the mouse moves; a click opens the value.
        m_pressed = true;
        m_pressX = mouse.GetPosition().x;
        m_pressAt = mouse.GetPosition();
        return true;
    case ui::MouseEvent::kMove:
        if (m_pressed && !m_beingScrubbed) {
            if (std::abs(mouse.GetPosition().x - m_pressX) < kScrubDistance)
                return true;
            StartScrubbing();
            UI_HotTextNumber::UI_DoMouseEvent(
                node, ui::MouseEvent(ui::MouseEvent::kPress, 1, 1, m_pressAt, mouse.GetModifiers()));
        }
        return UI_HotTextNumber::UI_DoMouseEvent(node, mouse);
    case ui::MouseEvent::kRelease:
        if (!m_beingScrubbed) {
            if (m_pressed && !m_inPlace) {
                StartTyping(UI_HotTextNumber::GetDisplayText());
                m_replace = true;
            }
            m_pressed = false;
            return m_inPlace;
        }
        m_pressed = false;
        FinishScrubbing();
        return true;
    default:
        return false;
    }
}

bool UI_HotTextNumber_Kesto::UI_WantsKeyBeforeShortcuts(const ui::KeyboardEvent& key)
{
    // Digits, the decimal point, the separator and the minus sign type a
    // number.
    return IsEnabled() && utils::FieldTakesKeyFirst(key, m_inPlace, [](const ui::KeyboardEvent& typed) {
               const char16_t c = typed.GetCharacter();
               return (c >= u'0' && c <= u'9') || c == u'.' || c == u'-' || c == u',';
           });
}

void UI_HotTextNumber_Kesto::UI_FocusChanged(bool focused)
{
    UI_HotTextNumber::UI_FocusChanged(focused);
    // Typing ends with the focus, as with Return; a scrub is given up.
    if (!UI_HasKeyboardFocus() && m_inPlace)
        CommitTyping();
    else if (!UI_HasKeyboardFocus() && m_cancelsOnFocusLoss)
        CancelScrubbing();
}

} // namespace tarvel
