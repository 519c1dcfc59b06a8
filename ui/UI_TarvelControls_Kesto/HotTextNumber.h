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

    // Typing: a focused field takes digits, a point and a minus sign into
    // an edit buffer shown in place of the number; Return (or Tab, or the
    // focus leaving) commits it (phase 0, then 1 and 2 when the value
    // differs), Escape gives it up. A click that does not drag opens the
    // shown value for typing; the first key typed then replaces it.
    bool IsEditingInPlace() const { return m_inPlace; }
    const std::u16string& GetEditBuffer() const { return m_buffer; }
    void StartTyping(const std::u16string& text);
    bool CommitTyping();
    void CancelTyping();

    // Whether the shown value is selected: the next key typed replaces it.
    bool IsValueSelected() const { return m_inPlace && m_replace; }

    std::u16string GetDisplayText() const override;
    bool UI_DoKeyboardEvent(nubraui::ui::UI_Node* node, const nubraui::ui::KeyboardEvent& key) override;
    bool UI_DoMouseEvent(nubraui::ui::UI_Node* node, const nubraui::ui::MouseEvent& mouse) override;
    // The focused field takes Return, Escape, Tab and what it types before
    // the window's shortcuts (the stage's Return plays, '-' picks a tool).
    bool UI_WantsKeyBeforeShortcuts(const nubraui::ui::KeyboardEvent& key) override;
    void UI_FocusChanged(bool focused) override;

protected:
    bool UpdateValueFromEdit(double typed) override;

private:
    void Send(int phase);

    InteractiveHandler m_interactive;
    std::u16string m_buffer;
    bool m_beingScrubbed = false;
    bool m_scrubFinished = true;
    bool m_cancelsOnFocusLoss = false;
    double m_scrubStart = 0;
    bool m_scrubStartUnknown = false;
    bool m_inPlace = false;
    bool m_replace = false;
    // The character the last key-down typed, which its character event
    // repeats (0: none).
    char16_t m_typedByPress = 0;
    // A press that has not moved far enough to scrub yet.
    bool m_pressed = false;
    float m_pressX = 0;
    nubraui::ui::PointF m_pressAt{0, 0};
};

} // namespace tarvel
