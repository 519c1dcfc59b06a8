// The inspector's scrubbing number field: the toolkit's hot-text number
// with the player-version enabler, the scrub state its owners test and the
// three phases of an interactive change.
#pragma once

#include <functional>
#include <string>

#include "nubraui/controls/ColorControls.h"
#include "ui/UI_TarvelControls_Kesto/PlayerVersionUIEnable.h"

namespace tarvel {

class UI_HotTextNumber_Kesto;

// One step of an interactive change of a number field: phase 0 when the
// change begins (the field still holds the value before it), 1 while it
// goes on, 2 when it ends, 3 when it is given up (see SetCancelsOnFocusLoss).
struct UI_InteractiveControlChangedMessage {
    UI_HotTextNumber_Kesto* control = nullptr;
    int phase = 0;
    int GetChangeMessage() const { return phase; }
};

class UI_HotTextNumber_Kesto : public nubraui::controls::UI_HotTextNumber, public CPlayerVersionUIEnable {
public:
    enum Phase : int { kPhaseBegin = 0, kPhaseContinue = 1, kPhaseEnd = 2, kPhaseCancel = 3 };

    UI_HotTextNumber_Kesto();

    // Decimal places and a plain number (no range clamp, no unit label).
    void SetNumericInput(int decimalPlaces);

    using InteractiveHandler = std::function<void(const UI_InteractiveControlChangedMessage&)>;
    void NotifyWhenChangedInteractively(InteractiveHandler handler) { m_interactive = std::move(handler); }

    // A scrub: phase 0 before the first step, 1 for each step, 2 at the end.
    void StartScrubbing();
    void FinishScrubbing();
    bool IsBeingScrubbed() const { return m_beingScrubbed; }
    // For an owner that takes phase 3: the focus leaving mid-scrub gives
    // the scrub up (CancelScrubbing) instead of leaving it open. Off, the
    // scrub goes on to the mouse's release.
    void SetCancelsOnFocusLoss(bool on) { m_cancelsOnFocusLoss = on; }
    // The value goes back to (the state) it had when the scrub began, and
    // phase 3 is reported in place of the end.
    void CancelScrubbing();
    // Clear from the start of a scrub to its end (or its cancelling), set
    // otherwise: a change heard while it is clear comes from a scrub, one
    // heard while it is set was typed or stepped with the keys.
    bool ScrubFinished() const { return m_scrubFinished; }

    // Typing is the toolkit field's (StartTyping, CommitTyping,
    // CancelTyping): a typed value is phase 0, then 1 and 2 when it differs.
    // The focus leaving mid-scrub gives the scrub up where
    // SetCancelsOnFocusLoss asks it.
    void UI_FocusChanged(bool focused) override;

protected:
    bool UpdateValueFromEdit(double typed) override;
    void MouseScrubBegins() override { StartScrubbing(); }
    void MouseScrubEnds() override { FinishScrubbing(); }
    void ArrowStepBegins() override;

private:
    void Send(int phase);

    InteractiveHandler m_interactive;
    bool m_beingScrubbed = false;
    bool m_scrubFinished = true;
    bool m_cancelsOnFocusLoss = false;
    double m_scrubStart = 0;
    bool m_scrubStartUnknown = false;
};

} // namespace tarvel
