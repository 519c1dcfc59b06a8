// Progress windows of long operations. An indicator opens its window only
// when the work lasts (over 2 seconds and less than half done), at once
// with option 0x10, or on ShowWindowNow, and never while another progress
// window is open. The window shows a bar and a percentage, with 0x8 the
// estimated time remaining, with 0x1 a Cancel button (0x4: asking first);
// 0x20 keeps the busy cursor away while it is open. The work goes on in the
// caller's loop: progress reports and cancel checks let the window handle
// its events, at most every 101 ms; the application's own calls wait.
//
// Times come from a clock behind an interface (tests install a fake one).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "Utility/MasterHandlers.h"
#include "nubraardwynilsk/ArchivedDialog.h"

namespace tarvel::dialogs {

// Steady time in microseconds (never set back).
class ProgressClock {
public:
    virtual ~ProgressClock() = default;
    virtual std::int64_t NowMicroseconds() = 0;
};
// Installs a clock (not owned; null: the system's steady clock); answers
// the one it replaces.
ProgressClock* SetProgressClock(ProgressClock* clock);
ProgressClock& GetProgressClock();

// "1 Hour, 1 Minute, 1 Second" for 3661; seconds are dropped when there
// are hours and the percentage is below 5.
std::u16string FormatRemainingTime(std::uint32_t seconds, unsigned percentage);

// The localised parts of the time text, loaded once per window.
struct RemainingTimeTexts {
    RemainingTimeTexts();
    std::u16string eta, hour, hours, minute, minutes, second, seconds, separator;
};
std::u16string FormatRemainingTime(std::uint32_t seconds, unsigned percentage, const RemainingTimeTexts& texts);

class PrivateProgressDialog : public nubraardwynilsk::UI_ArchivedDialog {
public:
    PrivateProgressDialog(const std::string& layoutName, const std::u16string& title, void* parentWindow, bool,
                          bool confirmCancel, bool estimate, bool hasCancel, bool secondFlag);
    ~PrivateProgressDialog() override;

    // The bar at current / maximum, the percentage, and with the estimate
    // the time text (built from the elapsed time when timeText is empty).
    void SetProgress(unsigned current, unsigned maximum, const std::u16string& timeText);

    int RunModal();
    void BeginModal() override;
    void OnReturnKey() override;
    void OnEscapeKey() override;
    void OnCloseButton() override;

    // Read and cleared by the indicator.
    bool TakeCancelPressed();
    // The user already confirmed the cancel (closing the window).
    bool CancelConfirmed() const { return m_cancelConfirmed; }
    void FocusCancelButton();

    std::u16string GetPercentageText() const;
    std::u16string GetTimeText() const;
    nubraui::controls::UI_TextButton* GetCancelButton() const { return m_cancel.get(); }
    nubraui::controls::UI_ProgressBar* GetProgressBar() const { return m_bar.get(); }
    // Kept for callers; not consulted.
    bool GetSecondFlag() const { return m_secondFlag; }

private:
    void Initialize();

    bool m_cancelPressed = false;
    bool m_cancelConfirmed = false;
    std::shared_ptr<nubraui::controls::UI_TextButton> m_cancel;
    std::shared_ptr<nubraui::controls::UI_ProgressBar> m_bar;
    std::shared_ptr<nubraui::controls::UI_StaticText> m_percentage;
    std::shared_ptr<nubraui::controls::UI_StaticText> m_time;
    std::int64_t m_start = 0;
    RemainingTimeTexts m_timeTexts;
    bool m_confirmCancel;
    bool m_estimate;
    bool m_hasCancel;
    bool m_secondFlag;
};

class TarvelProgressDialog : public kestoprocore::ui::ProgressIndicator {
public:
    TarvelProgressDialog(const std::u16string& title, unsigned options);
    ~TarvelProgressDialog() override;

    bool CheckCancelButton() override;
    void ShowWindowNow() override;
    void SetPosImpl(int position) override;

    PrivateProgressDialog* GetWindow() const { return m_window.get(); }
    // Progress windows open in the process.
    static int GetOpenWindowCount();

    static constexpr std::int64_t kOpenAfterMicroseconds = 2000000;
    static constexpr std::int64_t kPumpMicroseconds = 101000;

private:
    void Create();
    void Pump();

    std::shared_ptr<PrivateProgressDialog> m_window;
    std::int64_t m_created;
    bool m_busySuppressed = false;
    std::int64_t m_lastPump;
};

class TarvelProgressDialogFactory : public kestoprocore::ui::ProgressIndicatorFactory {
public:
    std::shared_ptr<kestoprocore::ui::ProgressIndicator> CreateProgressIndicator(const std::u16string& title,
                                                                               unsigned options) override;
};

// Holds an indicator handed over by a component that cannot keep it (an
// importer's plug-in) until the closer ends or Close() is called.
class AutoProgressDialogCloser {
public:
    AutoProgressDialogCloser();
    ~AutoProgressDialogCloser();
    AutoProgressDialogCloser(const AutoProgressDialogCloser&) = delete;
    AutoProgressDialogCloser& operator=(const AutoProgressDialogCloser&) = delete;
    void Close();
    // Gives the innermost closer the indicator; false without one.
    static bool Open(std::shared_ptr<kestoprocore::ui::ProgressIndicator> indicator);

private:
    std::shared_ptr<kestoprocore::ui::ProgressIndicator> m_indicator;
    AutoProgressDialogCloser* m_previous;
    static AutoProgressDialogCloser* s_pCurrent;
};

} // namespace tarvel::dialogs
