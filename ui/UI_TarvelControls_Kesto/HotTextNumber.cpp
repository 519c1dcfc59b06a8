/*
 * Turns the toolkit field's typed, stepped and scrubbed changes into phase messages for one
 * interactive handler. Typing and arrow steps send the begin phase here and leave the later phases
 * to the change listener set in the constructor. A scrub also remembers its starting value, so
 * that giving it up can put that value back.
 */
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
    m_scrubStart = GetNumber();
    m_scrubStartUnknown = IsValueUnknown();
    // Sent before the toolkit's scrub starts, while the field holds its old value and
    // IsBeingScrubbed still answers false.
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
    // Both flags change before the value is put back, so whoever hears of that change finds the
    // scrub already over.
    m_beingScrubbed = false;
    m_scrubFinished = true;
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

void UI_HotTextNumber_Kesto::ArrowStepBegins()
{
    Send(kPhaseBegin);
}

void UI_HotTextNumber_Kesto::UI_FocusChanged(bool focused)
{
    UI_HotTextNumber::UI_FocusChanged(focused);
    if (!UI_HasKeyboardFocus() && m_cancelsOnFocusLoss)
        CancelScrubbing();
}

} // namespace tarvel
