/*
 * Keeps the process-wide handlers through which this layer reaches the application: alerts,
 * dialogs, tools and scripts each have a slot that falls back to a base-class handler until one is
 * installed. Message boxes load their texts and go through the alert handler, which can divert
 * them to the trace output. Progress indicators are shared objects tracked by weak pointers; a
 * request made while one is alive gets a nested indicator that reports to it. Relative scopes map
 * the progress of a part of the work onto the span of the whole.
 */
#include "Utility/MasterHandlers.h"

#include "Utility/DialogHandler.h"

#include "Utility/Localizer.h"
#include "Utility/TraceHost.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <system_error>

namespace {

// The handler of one kind that the application installed, or else a default
// one of the base class.
template <class Handler>
class MasterHandlerSlot
{
public:
    // Installs `handler` (null: the default again); returns the one before.
    Handler* Install(Handler* handler)
    {
        // The slot never deletes a handler, so whoever installs one has to keep it alive until it
        // is replaced.
        Handler* previous = m_installed;
        m_installed = handler;
        return previous;
    }
    // Never null, because the default is a member of the slot itself.
    Handler* Get() { return m_installed ? m_installed : &m_default; }

private:
    Handler m_default;
    Handler* m_installed = nullptr;
};

}  // namespace

namespace kestoprocore::alerts {

namespace {
bool g_alertsToOutput = false;
MasterHandlerSlot<AlertHandler> g_alertHandler;
}  // namespace

void SetAlertsToOutput(bool toOutput)
{
    g_alertsToOutput = toOutput;
}

bool AlertsGoToOutput()
{
    return g_alertsToOutput;
}

int AlertHandler::DisplayAlert(const std::u16string& text, unsigned flags, bool force)
{
    return DisplayAlertWithTitle(text, std::u16string(), flags, force);
}

int AlertHandler::DisplayAlertWithTitle(const std::u16string& text, const std::u16string& title, unsigned flags,
                                        bool force)
{
    // Diverted alerts lose their title and flags, and the caller gets kNotShown instead of an
    // answer. With force set the alert is shown even while output is diverted.
    if (!force && g_alertsToOutput) {
        trace::TraceHost::Get().AppendLine(text, true);
        return alertstyle::kNotShown;
    }
    return ShowAlert(text, title, flags);
}

// The base handler has no window to show, so the caller gets kNotShown here too.
int AlertHandler::ShowAlert(const std::u16string&, const std::u16string&, unsigned)
{
    return alertstyle::kNotShown;
}

AlertHandler* InstallMasterAlertHandler(AlertHandler* handler)
{
    return g_alertHandler.Install(handler);
}

AlertHandler& GetMasterAlertHandler()
{
    return *g_alertHandler.Get();
}

}  // namespace kestoprocore::alerts

namespace SketchUtilities {

int DisplayMessageBox(const char* key, unsigned flags, bool force)
{
    return kestoprocore::alerts::GetMasterAlertHandler().DisplayAlert(LoadLocalizedText(key), flags, force);
}

int DisplayMessageBox(const char16_t* text, unsigned flags, bool force)
{
    // A null text is replaced by an empty one, since a string must not be built from a null
    // pointer.
    return kestoprocore::alerts::GetMasterAlertHandler().DisplayAlert(text ? text : u"", flags, force);
}

int DisplayMessageBoxWithTitle(const char* key, const char* titleKey, unsigned flags, bool force)
{
    return kestoprocore::alerts::GetMasterAlertHandler().DisplayAlertWithTitle(
        LoadLocalizedText(key), LoadLocalizedText(titleKey), flags, force);
}

int DisplayMessageBoxWithTitle(const char16_t* text, const char16_t* title, unsigned flags, bool force)
{
    return kestoprocore::alerts::GetMasterAlertHandler().DisplayAlertWithTitle(text ? text : u"", title ? title : u"",
                                                                              flags, force);
}

bool MayReplaceChosenFile(const std::u16string& path, bool extensionAdded, const std::u16string& title)
{
    std::error_code error;
    // Asks only if an extension was added to the chosen name and the resulting file exists. The
    // error code overload does not throw, and a failed check counts as no file.
    if (!extensionAdded || path.empty() || !std::filesystem::exists(std::filesystem::path(path), error))
        return true;
    // Only "@0" has a value; the other nine pointers are null. The path goes in after the caret
    // codes were expanded, so a "^n" inside a path stays as it is.
    const std::u16string* const values[10] = {&path};
    const std::u16string text = ReplacePlaceholders(
        LoadLocalizedText("$$$/IDS_SAVEAS_OVERWRITEPROMPT='@0' already exists.^nDo you want to replace it?"), values);
    // Anything but a clear Yes, including an alert that was not shown as a question, is compared
    // with kAnswerYes and counts as a refusal unless equal.
    return DisplayMessageBoxWithTitle(text.c_str(), title.c_str(), alertstyle::kYesNo | alertstyle::kIconWarning,
                                      false) == alertstyle::kAnswerYes;
}

}  // namespace SketchUtilities

namespace kestoprocore::ui {

namespace {

// The number of steps that a relative fraction from 0 to 1 is spread over.
constexpr int kRelativeSpan = 250;

std::unique_ptr<ProgressIndicatorFactory> g_progressFactory;
// Ordered from oldest to newest. Weak pointers, so that the list does not keep an indicator alive
// after its users dropped it.
std::vector<std::weak_ptr<ProgressIndicator>> g_liveIndicators;

// Removes dead entries from the end only; one that lies below a live entry stays until that one
// goes too.
void PruneIndicators()
{
    while (!g_liveIndicators.empty() && g_liveIndicators.back().expired())
        g_liveIndicators.pop_back();
}

// A nested request: forwards positions to the outer indicator as fractions
// of the outer one's current scope.
class NestedProgressIndicator : public ProgressIndicator {
public:
    NestedProgressIndicator(std::shared_ptr<ProgressIndicator> outer, const std::u16string& title, unsigned options)
        : ProgressIndicator(title, options), m_outer(std::move(outer))
    {
    }
    bool CheckCancelButton() override { return m_outer->CheckCancelButton(); }
    void SetPosImpl(int position) override
    {
        int low, high;
        GetRange(low, high);
        // With a range of 0 to 40, position 10 is passed on as 0.25. An empty range passes nothing
        // on, which also avoids a division by zero.
        if (high > low)
            m_outer->SetRelativePos(double(position - low) / double(high - low));
    }

private:
    // Shared ownership keeps the outer indicator alive as long as the nested one exists.
    std::shared_ptr<ProgressIndicator> m_outer;
};

}  // namespace

ProgressIndicator::ProgressIndicator(const std::u16string& title, unsigned options)
    : m_title(title), m_options(options)
{
    if (options & kProgressRelative) {
        m_rangeHigh = kRelativeSpan;
        // The root scope, with scale 1 and offset 0, maps a fraction to the whole span unchanged.
        m_scopes.push_back({1.0, 0.0});
    }
}

ProgressIndicator::~ProgressIndicator() = default;

std::shared_ptr<ProgressIndicator> ProgressIndicator::GetCurrentInstance()
{
    PruneIndicators();
    // Searches from the newest entry and skips dead ones that pruning could not reach.
    for (auto it = g_liveIndicators.rbegin(); it != g_liveIndicators.rend(); ++it)
        if (auto p = it->lock())
            return p;
    return nullptr;
}

bool ProgressIndicator::CheckCancelButton()
{
    return false;
}

void ProgressIndicator::ShowWindowNow() {}

void ProgressIndicator::SetRange(int low, int high)
{
    m_rangeLow = low;
    m_rangeHigh = high;
}

void ProgressIndicator::GetRange(int& low, int& high) const
{
    low = m_rangeLow;
    high = m_rangeHigh;
}

void ProgressIndicator::SetPos(int position)
{
    // Stored first, so that GetPos already gives the new value when SetPosImpl runs. The position
    // is not limited to the range.
    m_pos = position;
    SetPosImpl(position);
}

int ProgressIndicator::GetPos() const
{
    return m_pos;
}

void ProgressIndicator::SetTitle(const std::u16string& title)
{
    m_title = title;
}

void ProgressIndicator::SetStep(int step)
{
    m_step = step;
}

void ProgressIndicator::StepIt()
{
    SetPos(m_pos + m_step);
}

void ProgressIndicator::SetRelativePos(double fraction)
{
    // Without a scope there is nothing to map to, and a NaN or infinite fraction has no usable
    // position.
    if (m_scopes.empty() || !std::isfinite(fraction))
        return;
    const Scope& s = m_scopes.back();
    // With scale 0.5 and offset 0.25, a fraction of 0.5 becomes 0.5 of the span, which is position
    // 125.
    double v = std::trunc((s.scale * fraction + s.offset) * kRelativeSpan);
    // Clamped as a double first, because converting a value that int cannot hold is undefined.
    int pos = int(std::clamp(v, 0.0, double(kRelativeSpan)));
    // Relative progress moves forward only; a smaller or equal position is dropped.
    if (pos > m_pos)
        SetPos(pos);
}

void ProgressIndicator::_PushRelativeScope(double start, double length)
{
    Scope parent = m_scopes.empty() ? Scope{1.0, 0.0} : m_scopes.back();
    // Start and length are fractions of the parent scope. Inside a parent with scale 0.5 and
    // offset 0.5, a start of 0.5 and a length of 0.5 give scale 0.25 and offset 0.75.
    m_scopes.push_back({parent.scale * length, parent.offset + parent.scale * start});
}

void ProgressIndicator::_PopRelativeScope()
{
    // The root scope of a relative indicator stays.
    size_t keep = (m_options & kProgressRelative) ? 1 : 0;
    if (m_scopes.size() > keep)
        m_scopes.pop_back();
}

void ProgressIndicator::SetPosImpl(int) {}

void SetProgressIndicatorFactory(std::unique_ptr<ProgressIndicatorFactory> factory)
{
    g_progressFactory = std::move(factory);
}

// Gives up the factory without running its destructor, whereas setting a null factory destroys the
// old one.
void ForgetProgressIndicatorFactory()
{
    (void)g_progressFactory.release();
}

std::shared_ptr<ProgressIndicator> GetProgressIndicator(const char* titleKey, unsigned options)
{
    return GetProgressIndicator(LoadLocalizedText(titleKey), options);
}

std::shared_ptr<ProgressIndicator> GetProgressIndicator(const std::u16string& title, unsigned options)
{
    std::shared_ptr<ProgressIndicator> result;
    // A live indicator takes precedence over the factory, so the factory is asked for outermost
    // indicators only. If it is not set or returns null, a plain indicator steps in.
    if (auto outer = ProgressIndicator::GetCurrentInstance())
        result = std::make_shared<NestedProgressIndicator>(outer, title, options);
    else if (g_progressFactory)
        result = g_progressFactory->CreateProgressIndicator(title, options);
    if (!result)
        result = std::make_shared<ProgressIndicator>(title, options);
    // From here on new requests nest inside this one, until its last owner lets go.
    g_liveIndicators.push_back(result);
    return result;
}

StRelativeProgressScope::StRelativeProgressScope(std::shared_ptr<ProgressIndicator> indicator, double start,
                                                 double length)
    : m_indicator(std::move(indicator))
{
    // On an indicator with only its root scope, start 0.5 and length 0.25 map fractions 0 to 1
    // onto positions 125 to 187.
    if (m_indicator)
        m_indicator->_PushRelativeScope(start, length);
}

StRelativeProgressScope::~StRelativeProgressScope()
{
    // Removes the newest scope, whichever object pushed it, so scope objects on one indicator have
    // to end in reverse order of creation.
    if (m_indicator)
        m_indicator->_PopRelativeScope();
}

}  // namespace kestoprocore::ui

namespace kestoprocore::ui {

namespace {
MasterHandlerSlot<KestoDialogHandler> g_dialogs;
}  // namespace

KestoDialogHandler* InstallMasterKestoDialogHandler(KestoDialogHandler* handler)
{
    return g_dialogs.Install(handler);
}

KestoDialogHandler* GetMasterKestoDialogHandler()
{
    return g_dialogs.Get();
}

}  // namespace kestoprocore::ui

namespace kestoprocore::toolmanager {

namespace {
MasterHandlerSlot<ToolManagerHandler> g_toolManager;
}  // namespace

ToolManagerHandler* InstallMasterToolManagerHandler(ToolManagerHandler* handler)
{
    return g_toolManager.Install(handler);
}

ToolManagerHandler* GetMasterToolManagerHandler()
{
    return g_toolManager.Get();
}

}  // namespace kestoprocore::toolmanager

namespace kestoprocore::hvexecute {

namespace {
MasterHandlerSlot<HVExecuteHandler> g_hvExecute;
}  // namespace

void InstallMasterHVExecuteHandler(HVExecuteHandler* handler)
{
    // The previous handler is not returned here; a caller that wants to put it back has to fetch
    // it before installing.
    g_hvExecute.Install(handler);
}

HVExecuteHandler* GetMasterHVExecuteHandler()
{
    return g_hvExecute.Get();
}

}  // namespace kestoprocore::hvexecute

namespace kestoprocore::scriptcommands {

namespace {
MasterHandlerSlot<ScriptCommandHandler> g_scriptCommands;
}  // namespace

ScriptCommandHandler* InstallMasterScriptCommandHandler(ScriptCommandHandler* handler)
{
    return g_scriptCommands.Install(handler);
}

ScriptCommandHandler& GetMasterScriptCommandHandler()
{
    // The reference names the handler of this moment; after another install it still refers to the
    // old one.
    return *g_scriptCommands.Get();
}

}  // namespace kestoprocore::scriptcommands

namespace kestoprocore::scriptevents {

namespace {
MasterHandlerSlot<ScriptEventHandler> g_scriptEvents;
}  // namespace

ScriptEventHandler* InstallMasterScriptEventHandler(ScriptEventHandler* handler)
{
    return g_scriptEvents.Install(handler);
}

ScriptEventHandler& GetMasterScriptEventHandler()
{
    return *g_scriptEvents.Get();
}

}  // namespace kestoprocore::scriptevents
