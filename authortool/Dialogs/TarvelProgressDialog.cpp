/*
 * Reports the progress of work that runs in the caller's own loop. A position report may open the
 * window, then updates it and, at intervals, lets it handle events. Cancel presses and keys just
 * set a flag in the window, which the next CheckCancelButton takes and, if so asked, turns into a
 * question. A process-wide count keeps the windows to one at a time: Create raises it and the
 * destructor lowers it again. The closers at the end form a chain in which the innermost holds an
 * indicator for code that cannot.
 */
#include "Dialogs/TarvelProgressDialog.h"

#include <chrono>
#include <cmath>
#include <limits>

#include "Cursor/KsCursor.h"
#include "Alerts/Alerts.h"
#include "Utility/CStringZ.h"
#include "AppResources/ResourceManager.h"

namespace tarvel::dialogs {

using nubraui::controls::UI_ProgressBar;
using nubraui::controls::UI_StaticText;
using nubraui::controls::UI_TextButton;

namespace {

class SteadyClock : public ProgressClock {
public:
    std::int64_t NowMicroseconds() override
    {
        return std::chrono::duration_cast<std::chrono::microseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }
};

// Answers a reference so that SetProgressClock can write the pointer; null stands for the steady
// clock.
ProgressClock*& InstalledClock()
{
    static ProgressClock* clock = nullptr;
    return clock;
}

std::int64_t Now()
{
    return GetProgressClock().NowMicroseconds();
}

// Progress windows open anywhere.
int s_sdlg_usage = 0;

std::u16string Load(const char* key)
{
    CStringZ text;
    text.LoadString(key);
    return text.Str();
}

std::u16string Number(std::uint64_t value)
{
    // Decimal digits are ASCII, so each char widens to one UTF-16 unit unchanged.
    const std::string digits = std::to_string(value);
    return std::u16string(digits.begin(), digits.end());
}

// The progress layouts from the application's resources.
std::optional<std::string> ReadLayout(const std::string& name)
{
    kestopro::ResourceManager* resources = kestopro::GetAppResourceManager();
    std::vector<std::uint8_t> bytes;
    // A missing resource manager and a missing layout both answer nullopt, not an empty layout.
    if (!resources || !resources->GetBinary(name, "ilsk", bytes))
        return std::nullopt;
    return std::string(bytes.begin(), bytes.end());
}

constexpr const char* kConfirmCancel = "$$$/IDS_CONFIRM_CANCEL=Are you sure you want to Cancel?";

} // namespace

// The clock must live as long as it is installed. Indicators and windows store readings and
// compare them with later ones, so a swap while one exists mixes two time bases. The answer can be
// passed back in to restore the earlier state, also when it is null.
ProgressClock* SetProgressClock(ProgressClock* clock)
{
    ProgressClock* previous = InstalledClock();
    InstalledClock() = clock;
    return previous;
}

ProgressClock& GetProgressClock()
{
    static SteadyClock steady;
    return InstalledClock() ? *InstalledClock() : steady;
}

RemainingTimeTexts::RemainingTimeTexts()
    : eta(Load("$$$/nubraui/dialogs/ETA=Estimated Time Remaining: ")), hour(Load("$$$/nubraui/dialogs/Hour= Hour")),
      hours(Load("$$$/nubraui/dialogs/Hours= Hours")), minute(Load("$$$/nubraui/dialogs/Minute= Minute")),
      minutes(Load("$$$/nubraui/dialogs/Minutes= Minutes")), second(Load("$$$/nubraui/dialogs/Second= Second")),
      seconds(Load("$$$/nubraui/dialogs/Seconds= Seconds")),
      separator(Load("$$$/nubraui/dialogs/TimeCommaSpaceSep=, "))
{
}

std::u16string FormatRemainingTime(std::uint32_t seconds, unsigned percentage)
{
    return FormatRemainingTime(seconds, percentage, RemainingTimeTexts());
}

// Splits the seconds from the largest unit down and leaves out units that are zero. 7325 at 3
// percent: 2 hours leave 125, 2 minutes leave 5, and the 5 are dropped, giving "2 Hours, 2
// Minutes". 0 gives an empty text.
std::u16string FormatRemainingTime(std::uint32_t seconds, unsigned percentage, const RemainingTimeTexts& texts)
{
    std::u16string text;
    auto add = [&text, &texts](std::uint32_t count, const std::u16string& unit) {
        if (!text.empty())
            text += texts.separator;
        // No space is added here: the default unit texts start with one of their own.
        text += Number(count) + unit;
    };
    std::uint32_t s = seconds;
    bool dropSeconds = false;
    if (s >= 3600) {
        // From 3600 to 7199 the quotient is 1, so this test picks the singular; the minutes below
        // do the same with 60 to 119.
        add(s / 3600, s < 7200 ? texts.hour : texts.hours);
        s %= 3600;
        dropSeconds = percentage < 5;
    }
    if (s >= 60) {
        add(s / 60, s < 120 ? texts.minute : texts.minutes);
        s %= 60;
    }
    if (s != 0 && !dropSeconds)
        add(s, s == 1 ? texts.second : texts.seconds);
    return text;
}

// ----- The window.

PrivateProgressDialog::PrivateProgressDialog(const std::string& layoutName, const std::u16string& title,
                                             void* parentWindow, bool flag, bool confirmCancel, bool estimate,
                                             bool hasCancel, bool secondFlag)
    : UI_ArchivedDialog(&ReadLayout, layoutName, title, parentWindow, flag),
      m_confirmCancel(confirmCancel), m_estimate(estimate), m_hasCancel(hasCancel), m_secondFlag(secondFlag)
{
    Initialize();
}

PrivateProgressDialog::~PrivateProgressDialog()
{
    // The callback holds this window's address, and the button is shared and may outlive the
    // window, so it is unhooked first.
    if (m_cancel)
        m_cancel->NotifyWhenChanged(nullptr);
    if (m_cancel && m_cancel->UI_HasKeyboardFocus())
        m_cancel->UI_LoseKeyboardFocus();
}

void PrivateProgressDialog::Initialize()
{
    m_cancel = GetNodeAs<UI_TextButton>("CancelButton");
    if (m_cancel) {
        if (m_hasCancel)
            m_cancel->NotifyWhenChanged([this](nubraui::controls::UI_ControlChangedMessage*) { m_cancelPressed = true; });
        else
            m_cancel->SetVisible(false);  // no Cancel asked for: none shown
    }
    // Dropped after hiding, so that FocusCancelButton and GetCancelButton find no button.
    if (!m_hasCancel)
        m_cancel.reset();
    m_bar = GetNodeAs<UI_ProgressBar>("ProgressBar");
    m_percentage = GetNodeAs<UI_StaticText>("PercentageField");
    if (m_percentage)
        m_percentage->SetText(u"0%");
    // Without the estimate m_time stays null and GetTimeText answers an empty text.
    if (m_estimate)
        m_time = GetNodeAs<UI_StaticText>("EstimatedTimeField");
}

int PrivateProgressDialog::RunModal()
{
    if (m_estimate)
        m_start = Now();
    return UI_ArchivedDialog::RunModal();
}

void PrivateProgressDialog::BeginModal()
{
    UI_ArchivedDialog::BeginModal();
    // Taken after the base call, so the time spent opening the window stays out of the elapsed
    // time.
    if (m_estimate)
        m_start = Now();
}

// Sets the same flag as the Cancel button; CheckCancelButton disregards it without option 0x1.
void PrivateProgressDialog::OnReturnKey()
{
    m_cancelPressed = true;
}

void PrivateProgressDialog::OnEscapeKey()
{
    if (m_confirmCancel && m_hasCancel)
        m_cancelPressed = true;
}

void PrivateProgressDialog::OnCloseButton()
{
    // Unless the window has a Cancel that asks first, the close button does nothing and the window
    // stays.
    if (!(m_confirmCancel && m_hasCancel))
        return;
    if (SketchUtilities::DisplayMessageBox(kConfirmCancel, alertstyle::kYesNo, false) != alertstyle::kAnswerYes)
        return;
    // Confirmed: the work is asked to stop as well, without asking again.
    m_cancelPressed = true;
    m_cancelConfirmed = true;
    DefaultCloseCancel();
}

// Reading clears the flag, so one press is answered once and a "No" to the question does not bring
// it up again.
bool PrivateProgressDialog::TakeCancelPressed()
{
    const bool pressed = m_cancelPressed;
    m_cancelPressed = false;
    return pressed;
}

void PrivateProgressDialog::FocusCancelButton()
{
    if (m_cancel)
        m_cancel->UI_GainKeyboardFocus(3);
}

std::u16string PrivateProgressDialog::GetPercentageText() const
{
    return m_percentage ? m_percentage->GetText() : std::u16string();
}

std::u16string PrivateProgressDialog::GetTimeText() const
{
    return m_time ? m_time->GetText() : std::u16string();
}

void PrivateProgressDialog::SetProgress(unsigned current, unsigned maximum, const std::u16string& timeText)
{
    // The bar gets the raw values; the limit of 100 below applies to the text. A maximum of 0
    // counts as done and reads 100%.
    if (m_bar)
        m_bar->SetProgress(current, maximum);
    // In 64 bits: current * 100 overflows 32 bits above 42,949,672.
    const std::uint64_t percentage =
        maximum == 0 ? 100 : std::min<std::uint64_t>(100, std::uint64_t(current) * 100 / maximum);
    if (m_percentage)
        m_percentage->SetText(Number(percentage) + u"%");
    // At 0 there is no rate to project from, and the division below would be by zero.
    if (!m_estimate || current == 0)
        return;
    const double elapsed = static_cast<double>(Now() - m_start) / 1.0e6;
    // Projects the total time from the share done, takes off the time used and adds 0.5 to round.
    // 25 of 100 after 10 seconds: 4 * 10 - 10 + 0.5 = 30.5, cut to 30.
    const double estimate = static_cast<double>(maximum) / current * elapsed - elapsed + 0.5;
    // A clock that went back, or a huge estimate, must not reach the
    // conversion: it is undefined outside the range.
    std::uint32_t remaining = 0;
    if (std::isfinite(estimate) && estimate > 0)
        remaining = estimate >= 4294967295.0 ? std::numeric_limits<std::uint32_t>::max()
                                             : static_cast<std::uint32_t>(estimate);
    std::u16string built;
    if (timeText.empty() && remaining != 0)
        built = m_timeTexts.eta + FormatRemainingTime(remaining, static_cast<unsigned>(percentage), m_timeTexts);
    // With no text from the caller and nothing remaining, built is empty and clears the field.
    if (m_time)
        m_time->SetText(timeText.empty() ? built : timeText);
}

// ----- The indicator.

TarvelProgressDialog::TarvelProgressDialog(const std::u16string& title, unsigned options)
    : ProgressIndicator(title, options), m_created(Now())
{
    // Create can decline, leaving m_window null. SetPosImpl does not retry with this option;
    // ShowWindowNow does.
    if ((options & 0x10) != 0)
        Create();
    m_lastPump = Now();
}

TarvelProgressDialog::~TarvelProgressDialog()
{
    // Without a window nothing was counted or suppressed, so there is nothing to undo.
    if (!m_window)
        return;
    --s_sdlg_usage;
    if (m_busySuppressed)
        ks::Cursor::RestoreBusy();
    m_window->EndModal();
    m_pos = 0;
    m_window.reset();
}

int TarvelProgressDialog::GetOpenWindowCount()
{
    return s_sdlg_usage;
}

void TarvelProgressDialog::Create()
{
    if (s_sdlg_usage != 0 || m_window)
        return;
    // Without a parent window nothing opens and nothing is counted, so a later call can try again.
    void* parent = tarvel::sketch_controller::GetPlatformWindow();
    if (!parent)
        return;
    // 0x8 is tested first: with 0x8 and 0x1 together the estimate's layout is used, and its Cancel
    // button is shown.
    const std::string layout = (m_options & 0x8) ? "progressWithTimeEst"
                               : (m_options & 0x1) ? "progressWithCancel"
                                                   : "progressBar";
    m_window = std::make_shared<PrivateProgressDialog>(layout, m_title, parent, false, (m_options & 0x4) != 0,
                                                       (m_options & 0x8) != 0, (m_options & 0x1) != 0,
                                                       (m_options & 0x2) != 0);
    if (m_options & 0x1)
        m_window->FocusCancelButton();
    // m_window is already set here, so a nested Create from this indicator during the call returns
    // at its first test.
    m_window->BeginModal();
    if (m_options & 0x20) {
        ks::Cursor::SuppressBusy();
        m_busySuppressed = true;
    }
    ++s_sdlg_usage;
}

void TarvelProgressDialog::ShowWindowNow()
{
    Create();
}

// Needs an open window; both callers test for one first.
void TarvelProgressDialog::Pump()
{
    const std::int64_t now = Now();
    if (now - m_lastPump < kPumpMicroseconds)
        return;
    m_window->ModalDuring();
    // Read again after the events, so the time spent handling them does not count towards the next
    // interval.
    m_lastPump = Now();
}

void TarvelProgressDialog::SetPosImpl(int position)
{
    if (!m_window && (m_options & 0x10) == 0) {
        // Work that has run over 2 seconds and is less than half done.
        if (Now() - m_created > kOpenAfterMicroseconds && position < (m_rangeLow + m_rangeHigh) / 2)
            Create();
    }
    if (!m_window)
        return;
    // Negative values become 0 first, as the conversion to unsigned would turn them into huge
    // ones.
    m_window->SetProgress(static_cast<unsigned>(std::max(position, 0)), static_cast<unsigned>(std::max(m_rangeHigh, 0)),
                          std::u16string());
    Pump();
}

bool TarvelProgressDialog::CheckCancelButton()
{
    if (!m_window)
        return false;
    // Events are handled before the flag is read, so a click still waiting can count in this very
    // check.
    Pump();
    if ((m_options & 0x1) == 0)
        return false;
    if (!m_window->TakeCancelPressed())
        return false;
    // Without 0x4 a press is enough; after a confirmed close the question has been answered
    // already.
    if ((m_options & 0x4) == 0 || m_window->CancelConfirmed())
        return true;
    const int answer = SketchUtilities::DisplayMessageBox(kConfirmCancel, alertstyle::kYesNo, false);
    m_window->FocusCancelButton();
    return answer == alertstyle::kAnswerYes;
}

std::shared_ptr<kestoprocore::ui::ProgressIndicator>
TarvelProgressDialogFactory::CreateProgressIndicator(const std::u16string& title, unsigned options)
{
    return std::make_shared<TarvelProgressDialog>(title, options);
}

// ----- The closer.

AutoProgressDialogCloser* AutoProgressDialogCloser::s_pCurrent = nullptr;

// Links itself in front of the closer current until now. Closers must therefore end in the reverse
// order of their creation, as local objects do.
AutoProgressDialogCloser::AutoProgressDialogCloser() : m_previous(s_pCurrent)
{
    s_pCurrent = this;
}

AutoProgressDialogCloser::~AutoProgressDialogCloser()
{
    // The outer closer is current again before the indicator is released, so an Open during that
    // release reaches a closer that is still alive.
    s_pCurrent = m_previous;
    m_indicator.reset();
}

// The closer stays current and can be given another indicator.
void AutoProgressDialogCloser::Close()
{
    m_indicator.reset();
}

bool AutoProgressDialogCloser::Open(std::shared_ptr<kestoprocore::ui::ProgressIndicator> indicator)
{
    if (!s_pCurrent)
        return false;
    // An indicator held before is released here, which closes its window if this was the last
    // reference.
    s_pCurrent->m_indicator = std::move(indicator);
    return true;
}

} // namespace tarvel::dialogs
