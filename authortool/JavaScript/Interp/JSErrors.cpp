// Script errors and runaway scripts: every report of a run becomes one
// formatted entry of the process-wide error text; a failed run's entries
// go under a header naming what ran. A watchdog thread interrupts the
// running script periodically so that the host can ask the user whether
// a script that has been running for long should go on.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <js/ErrorReport.h>
#include <js/Exception.h>
#include <js/Interrupt.h>
#include <js/Warnings.h>

#include "JavaScript/Interp/JSDebugger.h"
#include "JavaScript/Interp/JSEngine_p.h"
#include "JavaScript/Utility/JSUtilities.h"
#include "JavaScript/Interp/JSInterp.h"
#include "Utility/Localizer.h"
#include "Utility/MasterHandlers.h"
#include "Utility/PathUtilities.h"

namespace jsinterp {

// Entries from errors and warnings gather here until GetErrorString hands them out and clears
// them.
ErrorState& Errors()
{
    static ErrorState state;
    return state;
}

std::u16string FormatKey(const char* key, std::initializer_list<std::u16string> values)
{
    // There is room for ten values, @0 to @9, so callers must pass no more. The table points at
    // the caller's strings, which live until the call returns.
    const std::u16string* table[10] = {};
    int i = 0;
    for (const std::u16string& v : values)
        table[i++] = &v;
    return ReplacePlaceholders(LoadLocalizedText(key), table);
}

namespace {

CString Utf8Text(const char* text)
{
    return text ? CString::FromUtf8(text) : CString();
}

void AddReport(JSContext* cx, const CString& message, const JSErrorReport* report)
{
    ErrorState& errors = Errors();
    // An empty text marks the first entry. The message is kept here because the branch without a
    // report never reaches AddErrorEntry.
    if (errors.text.IsEmpty() && !message.IsEmpty())
        errors.firstMessage = message;
    if (!report) {
        errors.text += CString(FormatKey("$$$/IDS_BHVR_EMPTY_MESSAGE_S55=^n@0^n", {message.Str()}));
        return;
    }
    CString sourceLine;
    if (report->linebuf() && report->linebufLength() > 0) {
        sourceLine = CString(report->linebuf(), static_cast<int>(report->linebufLength()));
        // The engine keeps the line's own line break; the entry adds one.
        while (!sourceLine.IsEmpty() &&
               (sourceLine.Str().back() == u'\n' || sourceLine.Str().back() == u'\r'))
            sourceLine = sourceLine.Left(sourceLine.GetLength() - 1);
    }
    AddErrorEntry(Utf8Text(report->filename), static_cast<int>(report->lineno), sourceLine, message,
                  report->filename != nullptr);
}

}  // namespace

void AddErrorEntry(const CString& fileIn, int line, const CString& sourceLineIn, const CString& message, bool haveFile)
{
    ErrorState& errors = Errors();
    // The first error's details have to be taken before the entry is appended, while the text is
    // still empty. The file is kept as given, with its folders; a message already set by AddReport
    // stays.
    if (errors.text.IsEmpty()) {
        if (haveFile)
            errors.firstFile = fileIn;
        errors.firstLine = line;
        if (errors.firstMessage.IsEmpty())
            errors.firstMessage = message;
    }
    CString file = fileIn;
    const int slash = file.ReverseFind(u'/');
    if (slash >= 0)
        file = file.Mid(slash + 1);
    CString sourceLine = sourceLineIn;
    // The source line and the message stand side by side in the formats, so the break goes with
    // the line; without a source line the message follows directly.
    if (!sourceLine.IsEmpty())
        sourceLine += u"\n";
    // A name without ".jsks" is replaced by the file the run started from, while the line number
    // stays as reported. "lib/a.jsks" becomes "a.jsks" and is kept; "lib/a.js" gives way to the
    // run's file. The folders are cut first, so ".jsks" in a folder name does not count.
    if (file.Find(u".jsks") < 0)
        file = Run().origFilename;
    std::u16string entry;
    // With no file to name, the entry is the message alone, and the line number and source line
    // are left out.
    if (file.IsEmpty()) {
        entry = FormatKey("$$$/IDS_BHVR_NO_FILENAME_S55=^n@0^n", {message.Str()});
    } else if (line != 0) {
        const std::u16string number = FormatKey("$$$/IDS_BHVR_LINE_NUMBER_S55=@0", {CString::FromUtf8(std::to_string(line)).Str()});
        entry = FormatKey("$$$/IDS_BHVR_SCRIPT_CONTROL=^nAt line @0 of file ^Q@1^Q:^n@2@3^n",
                       {number, file.Str(), sourceLine.Str(), message.Str()});
    } else {
        entry = FormatKey("$$$/IDS_BHVR_NOLINE_SCRIPT_CONTROL=^nIn file ^Q@0^Q:^n@1@2^n",
                       {file.Str(), sourceLine.Str(), message.Str()});
    }
    errors.text += CString(entry);
}

void TakePendingException(JSContext* cx)
{
    if (!JS_IsExceptionPending(cx))
        return;
    // Stealing takes the exception off the context together with its stack, so the report is built
    // with nothing pending.
    JS::ExceptionStack stack(cx);
    if (!JS::StealPendingExceptionStack(cx, &stack)) {
        JS_ClearPendingException(cx);
        return;
    }
    JS::ErrorReportBuilder builder(cx);
    // NoSideEffects keeps the builder from running script code, such as an object's own toString,
    // while an error is being handled.
    if (!builder.init(cx, stack, JS::ErrorReportBuilder::NoSideEffects)) {
        JS_ClearPendingException(cx);
        AddReport(cx, CString(u"uncaught exception"), nullptr);
        return;
    }
    // A native's own message shows as it was reported.
    const JSErrorReport* report = builder.report();
    // The report and this pointer belong to the builder, which must live until AddReport has
    // copied what it needs.
    const char* message = report && report->message() ? report->message().c_str() : nullptr;
    const CString text = Utf8Text(JSUtility::IsNativeReport(message) ? message : builder.toStringResult().c_str());
    AddReport(cx, text, report);
    // An error that did not stop the debugger when it was thrown (such as a
    // syntax error) stops it now.
    jsdebugger::ErrorReported(cx, text.Str(), stack.exception());
    // Clears whatever the debugger call may have left pending, so the caller gets the context back
    // without an exception.
    JS_ClearPendingException(cx);
}

// Warnings join the same text as errors, so a warning can be the first entry and supply the first
// message.
void WarningReporter(JSContext* cx, JSErrorReport* report)
{
    if (!report)
        return;
    AddReport(cx, Utf8Text(report->message().c_str()), report);
}

// The runaway check. The engine of this host has no branch callback: a
// watchdog thread requests an interrupt periodically while a run is under
// way, and the check runs here, on the main thread, with the run's clock.
namespace {

// The mutex guards stop, active and periodMs, which the main thread sets and the watchdog thread
// reads.
struct Watchdog {
    std::mutex mutex;
    std::condition_variable wake;
    std::thread thread;
    JSContext* cx = nullptr;
    bool stop = false;
    bool active = false;
    int periodMs = 250;
};

// Never destroyed: the engine's own exit handler stops the thread, after
// the destructors of function-local statics have run.
Watchdog& TheWatchdog()
{
    // Destroying a std::thread that is still joinable terminates the process, which is why the
    // object is left allocated.
    static Watchdog* watchdog = new Watchdog;
    return *watchdog;
}

// Set while a refresh or the question is under way; an interrupt arriving then lets the script go
// on, so questions do not stack up. Only the main thread uses it.
bool s_inQuestion = false;

// Names the innermost running script. When there is none, the run's file is returned and the line
// is left as the caller set it.
CString CurrentScriptFile(JSContext* cx, int* line)
{
    JS::AutoFilename name;
    unsigned lineno = 0;
    if (JS::DescribeScriptedCaller(cx, &name, &lineno) && name.get()) {
        if (line)
            *line = static_cast<int>(lineno);
        return CString::FromUtf8(name.get());
    }
    return Run().origFilename;
}

// Returning false with no exception pending ends the script past its catch blocks. No exception
// carries the reason, so the entry is written directly.
bool StopWith(JSContext* cx, const char* key, std::initializer_list<std::u16string> values)
{
    int line = 0;
    const CString file = CurrentScriptFile(cx, &line);
    AddErrorEntry(file, line, CString(), CString(FormatKey(key, values)), true);
    // The stop is not catchable: nothing is left pending.
    JS_ClearPendingException(cx);
    return false;
}

}  // namespace

// True lets the script go on, false ends it. The search limit is tested first, then the quiet
// limit, and the user is asked only if neither applies.
bool InterruptCallback(JSContext* cx)
{
    JSInterp* host = JSInterp::GetInstance();
    if (!host || (Run().depth == 0 && !ListenerRunning()) || s_inQuestion)
        return true;
    if (const JSInterp::RunRefresh& refresh = JSInterp::GetRunRefresh()) {
        // The refresh may show the window's own alerts: no question meanwhile.
        s_inQuestion = true;
        refresh(false);
        s_inQuestion = false;
    }
    // The unsigned difference survives a wrap of the tick count: a start of 0xFFFFFF00 and a
    // present count of 0x100 give 512 ms.
    const uint32_t elapsed = JSInterp::GetTickCount() - Run().tickStart;
    // A pattern search of its own asks nothing: it is stopped at its limit
    // (or a quiet run's, when that comes first), with no error of its own.
    if (Run().searchLimit != 0) {
        // With a search limit of 5000 and a quiet limit of 2000 the search stops after 2000 ms; a
        // quiet limit of 0 means none and leaves 5000.
        uint32_t limit = Run().searchLimit;
        if (host->GetQuietMode() && host->GetQuietHardLimit() != 0)
            limit = std::min(limit, host->GetQuietHardLimit());
        if (elapsed <= limit)
            return true;
        JS_ClearPendingException(cx);
        return false;
    }
    if (host->GetQuietMode()) {
        // A limit of 0 lets a quiet run go on without end. The message gives whole seconds, so
        // 2500 ms reads as 2.
        const uint32_t hard = host->GetQuietHardLimit();
        if (hard == 0 || elapsed <= hard)
            return true;
        return StopWith(cx, "$$$/IDS_JS_QUIET_TIME_LIMIT=A script in file @0 ran longer than @1 seconds while no one could be asked and was stopped.",
                        {CurrentScriptFile(cx, nullptr).Str(), CString::FromUtf8(std::to_string(hard / 1000)).Str()});
    }
    // Suppression silences the question alone; the search and quiet limits have been applied
    // above.
    if (elapsed <= host->GetRunawayTimeLimit() || JSInterp::IsRunawayPromptSuppressed())
        return true;
    s_inQuestion = true;
    const std::u16string question = FormatKey(
        "$$$/IDS_JS_INFINITE_LOOP=A script in file @0 has been running for a long time.  Do you want to continue?",
        {CurrentScriptFile(cx, nullptr).Str()});
    const int answer = SketchUtilities::DisplayMessageBox(question.c_str(), alertstyle::kYesNo | alertstyle::kIconQuestion, true);
    if (answer == alertstyle::kAnswerYes) {
        if (const JSInterp::RunRefresh& refresh = JSInterp::GetRunRefresh())
            refresh(true);
        s_inQuestion = false;
        // The elapsed time is past the limit by now, so without a restarted clock the next
        // interrupt would ask again.
        JSInterp::RestartRunawayClock();
        return true;
    }
    s_inQuestion = false;
    return StopWith(cx, "$$$/IDS_JS_USER_STOPPED=The user chose to stop the script.", {});
}

// While a thread exists a further call changes nothing, not even the context. The new thread needs
// the mutex and so begins its loop after this function has let it go.
void StartWatchdog(JSContext* cx)
{
    Watchdog& dog = TheWatchdog();
    std::lock_guard<std::mutex> lock(dog.mutex);
    if (dog.thread.joinable())
        return;
    dog.cx = cx;
    dog.stop = false;
    dog.active = false;
    dog.thread = std::thread([&dog] {
        std::unique_lock<std::mutex> guard(dog.mutex);
        while (!dog.stop) {
            // Between runs the thread sleeps without a timeout and requests nothing until
            // SetRunActive or StopWatchdog wakes it.
            if (!dog.active) {
                dog.wake.wait(guard, [&dog] { return dog.stop || dog.active; });
                continue;
            }
            // The wait ends early when the run ends or the thread must stop. During a run it times
            // out each period, so 250 ms gives about four requests a second.
            dog.wake.wait_for(guard, std::chrono::milliseconds(dog.periodMs),
                              [&dog] { return dog.stop || !dog.active; });
            // Both flags are tested again because the wait also returns when one of them changed.
            // The request may come from this thread; the engine calls InterruptCallback on the
            // script's own thread.
            if (!dog.stop && dog.active)
                JS_RequestInterruptCallback(dog.cx);
        }
    });
}

void StopWatchdog()
{
    Watchdog& dog = TheWatchdog();
    {
        // The lock ends with this block, before the join: the thread must take the mutex to see
        // the stop flag, and joining with it held would deadlock.
        std::lock_guard<std::mutex> lock(dog.mutex);
        dog.stop = true;
        dog.active = false;
    }
    dog.wake.notify_all();
    if (dog.thread.joinable())
        dog.thread.join();
    // The thread has ended, so nothing else reads the context and no lock is needed.
    dog.cx = nullptr;
}

void SetRunActive(bool active)
{
    Watchdog& dog = TheWatchdog();
    {
        // Changing the flag under the mutex keeps the wake-up from falling between the thread's
        // test of the flag and its sleep.
        std::lock_guard<std::mutex> lock(dog.mutex);
        dog.active = active;
    }
    dog.wake.notify_all();
}

void SetWatchdogPeriodMs(int ms)
{
    Watchdog& dog = TheWatchdog();
    std::lock_guard<std::mutex> lock(dog.mutex);
    // Zero or a negative value restores 250 ms. A wait already under way keeps its old length; the
    // next one uses the new period.
    dog.periodMs = ms > 0 ? ms : 250;
}

}  // namespace jsinterp

void JSInterp::SetWatchdogPeriod(int milliseconds)
{
    jsinterp::SetWatchdogPeriodMs(milliseconds);
}

namespace {
bool s_runawayPromptSuppressed = false;
}  // namespace

bool JSInterp::IsRunawayPromptSuppressed()
{
    return s_runawayPromptSuppressed;
}

void JSInterp::SetRunawayPromptSuppressed(bool suppressed)
{
    s_runawayPromptSuppressed = suppressed;
}

void JSInterp::ReportError(JSContext* cx, const CString& text)
{
    JSUtility::ReportText(cx, text);
}

bool JSInterp::ReportWarning(JSContext* cx, const CString& text)
{
    // The text goes in as an argument, so a percent sign in it is not read as a format.
    return JS::WarnUTF8(cx, "%s", text.ToUtf8().c_str());
}

CString JSInterp::GetCollectedErrors()
{
    return jsinterp::Errors().text;
}

void JSInterp::GetErrorString(JsksDoc*, const CString& fileNameIn, const CString& runName, CString* message)
{
    using jsinterp::Errors;
    // An exception still pending has to become an entry first, or the header would be chosen as if
    // nothing had been reported.
    if (JSContext* cx = jsinterp::Context())
        jsinterp::TakePendingException(cx);
    const CString& text = Errors().text;
    bool fileNamed = false;
    CString baseName;
    if (!fileNameIn.IsEmpty()) {
        baseName = fileNameIn;
        GetBaseFileName(baseName);
        // True when the entries do not mention the file, so the header has to. If an entry already
        // reads 'file "a.jsks"', a header for a.jsks names only the run.
        fileNamed = text.Find(baseName.GetString()) < 0;
    }
    std::u16string header;
    if (!fileNamed) {
        if (runName.IsEmpty())
            header = LoadLocalizedText("$$$/IDS_BHVR_SCRIPT_UNKNOWN_ERROR_NO_INFO=A JavaScript error occurred.");
        else if (text.IsEmpty())
            header = jsinterp::FormatKey("$$$/IDS_BHVR_SCRIPT_UNKNOWN_ERROR=While executing @0, a JavaScript error occurred.", {runName.Str()});
        else
            header = jsinterp::FormatKey("$$$/IDS_BHVR_SCRIPT_KNOWN_ERROR=While executing @0, the following JavaScript error(s) occurred:^n", {runName.Str()});
    } else if (text.IsEmpty()) {
        // Without a run name the file takes its place as @0 in the plain form; with both, the run
        // is @0 and the file @1.
        header = runName.IsEmpty()
                     ? jsinterp::FormatKey("$$$/IDS_BHVR_SCRIPT_UNKNOWN_ERROR=While executing @0, a JavaScript error occurred.", {baseName.Str()})
                     : jsinterp::FormatKey("$$$/IDS_BHVR_SCRIPT_UNKNOWN_ERROR_WITH_FILE=While executing @0 in @1, a JavaScript error occurred.",
                                        {runName.Str(), baseName.Str()});
    } else {
        header = runName.IsEmpty()
                     ? jsinterp::FormatKey("$$$/IDS_BHVR_SCRIPT_KNOWN_ERROR=While executing @0, the following JavaScript error(s) occurred:^n", {baseName.Str()})
                     : jsinterp::FormatKey("$$$/IDS_BHVR_SCRIPT_KNOWN_ERROR_WITH_FILE=While executing @0 in @1, the following JavaScript error(s) occurred:^n",
                                        {runName.Str(), baseName.Str()});
    }
    CString built(header);
    const JSInterp* host = JSInterp::GetInstance();
    // The advice to open a document appears only when there are no entries and no document is
    // active.
    if (text.IsEmpty() && !(host && host->GetActiveDocument()))
        built += CString(LoadLocalizedText("$$$/IDS_BHVR_SCRIPT_ERROR_OPEN_A_KSA=^nOpen a Kesto document (KSA) before running this script."));
    else
        built += text;
    if (message)
        *message = built;
    // The text was a reference into this state, so clearing waits until it has been copied. It
    // happens even when the caller passes no message, and the next run starts with no entries.
    Errors().Clear();
    if (JSContext* cx = jsinterp::Context())
        JS_ClearPendingException(cx);
}
