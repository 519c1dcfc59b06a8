// The debugger service's reports on their way to the main thread, and what
// the manager does with each.
#include <algorithm>
#include <cstdlib>
#include <string_view>

#include <filesystem>

#include "ASCompiler/AuthASC.h"
#include "ASCompiler/AuthCompilerHandler.h"
#include "Cursor/KsCursor.h"
#include "Debugger/panels/StackFrame.h"
#include "SWFExport/FrameDebugData.h"
#include "Debugger/vrex/VREXControlState.h"
#include "Debugger/vrex/VrexDebugManager.h"
#include "Debugger/vrex/VrexThreadManager.h"
#include "Debugger/vrex/VrexText.h"
#include "Utility/CStringZ.h"
#include "Utility/MasterHandlers.h"
#include "Utility/TraceHost.h"
#include "orrin/Commands.h"

using kestoprocore::trace::TraceHost;
using vrex::Localized;
using vrex::OutputLine;

namespace {


std::u16string FromUtf8(const std::string& text)
{
    return CString::FromUtf8(text).Str();
}

} // namespace

// The service's own error texts that have a localised form.
void getlocalisedStringforDbgMsg(const std::u16string& text, CString& out)
{
    // Both texts are compared whole and exactly; for any other text out stays untouched, so a
    // caller that passes an empty string can read "still empty" as "no localised form".
    if (text == u"Connection refused: connect")
        out = Localized("$$$/IDS_CONNECTION_REFUSED=Connection refused: connect");
    else if (text == u"Socket closed")
        out = Localized("$$$/IDS_SOCKET_CLOSED=Socket closed");
}

// ---- Posting (any thread) ----------------------------------------------------

void CVrexDebugManager::HandleNotify(const unsigned char* bytes, int length, int id)
{
    // The bytes come with a length rather than a terminator, so they are copied before the call
    // returns; a zero or negative length gives an empty payload.
    PostNotification(id, std::string(reinterpret_cast<const char*>(bytes), length > 0 ? length : 0));
}

void CVrexDebugManager::HandleError(const unsigned char* bytes, int length, int code)
{
    // The flag is taken and cleared in one atomic step, so it swallows a single error: when two
    // errors arrive at once on different threads, one is dropped and the other is posted.
    if (m_suppressNextError.exchange(false))
        return;
    // Errors share the id space of the notifications: code 3 travels as kNotifyErrorBase + 3, and
    // ProcessNotification subtracts the base again.
    PostNotification(code + kNotifyErrorBase,
                     std::string(reinterpret_cast<const char*>(bytes), length > 0 ? length : 0));
}

// Keeps at most one drain waiting on the main thread, however many lines are pushed meanwhile, so
// a movie that traces heavily does not flood the main thread with posts.
void CVrexDebugManager::QueueTraceDrain()
{
    bool expected = false;
    // Whoever turns the flag from false to true posts the drain; the others return, because the
    // drain already waiting will take their lines too.
    if (!m_drainPending.compare_exchange_strong(expected, true))
        return;
    // The task holds a raw this, so it also carries a weak token and does nothing once m_alive has
    // expired.
    std::weak_ptr<int> alive = m_alive;
    const bool posted = CurrentVrexHost().PostToMainThread([this, alive] {
        if (alive.expired())
            return;
        // Cleared before the queue is emptied. A line pushed after the swap in Drain then posts a
        // drain of its own; clearing the flag afterwards could leave that line waiting until some
        // later push.
        m_drainPending = false;
        ProcessNotification(kNotifyTrace, std::string());
    });
    // When the post is refused no task will clear the flag, so it is cleared here; the lines stay
    // queued and the next push tries again.
    if (!posted)
        m_drainPending = false;
}

// The two overloads hand over to each other: trace text goes to the UTF-16 form, which queues it,
// and everything else to this one, which posts it. Each finishes its own kind, so the calls cannot
// go round in circles.
void CVrexDebugManager::PostNotification(int id, const std::string& text)
{
    if (id == kNotifyTrace) {
        PostNotification(id, FromUtf8(text));
        return;
    }
    std::weak_ptr<int> alive = m_alive;
    // The text is captured by value because the task runs after this call has returned.
    CurrentVrexHost().PostToMainThread([this, alive, id, text] {
        if (!alive.expired())
            ProcessNotification(id, text);
    });
}

void CVrexDebugManager::PostNotification(int id, const std::u16string& text)
{
    if (id == kNotifyTrace) {
        // The line is pushed before the drain is asked for, so a drain that runs at once already
        // finds it. A full queue counts the line as dropped, and the drain is still wanted to
        // report that.
        m_traceQueue.Push(text);
        QueueTraceDrain();
        return;
    }
    PostNotification(id, CString(text).ToUtf8());
}

// ---- Processing (main thread) ------------------------------------------------------

void CVrexDebugManager::ProcessNotification(int id, const std::string& text)
{
    // A task may run after another manager has taken over or none is left; its report is then
    // ignored.
    if (Existing() != this)
        return;
    ++m_notificationCount;
    const CString payload = CString::FromUtf8(text);
    // The id alone picks the handler: up to kNotifyBreakpointNotSet a debugger message, from
    // kNotifyErrorBase an error, and anything between a Kesto request. A new id has to fall within
    // the range of the handler that knows it.
    if (id <= kNotifyBreakpointNotSet)
        HandleMessage(id, payload);
    else if (id >= kNotifyErrorBase)
        HandleErrorMessage(id - kNotifyErrorBase, payload);
    else
        HandleKestoMessage(id, payload);
}

// Runs the debugger's own notifications. The payload's meaning depends on the id, and an id
// without a case is ignored.
void CVrexDebugManager::HandleMessage(int id, const CString& text)
{
    switch (id) {
    case kNotifyTrace: {
        // The payload is empty for a trace; the text waits in the queue. A drain may find nothing,
        // since an earlier one can have taken the lines of a push that posted again.
        const std::u16string lines = m_traceQueue.Drain();
        if (!lines.empty())
            TraceHost::Get().AppendString(lines);
        break;
    }
    case kNotifyWaitingForPlayer:
        OutputLine(Localized("$$$/IDS_DEBUG_WAITING=Waiting for Player to connect..."));
        LaunchSWFInDebugStandalonePlayer(text, nullptr);
        break;
    case kNotifySwfLoaded: {
        CStringZ line;
        // The payload takes the place of @0: "2048" gives "2048 bytes after decompression".
        line.ReplaceInString("$$$/IDS_DEBUG_SWFLOADED_S55=@0 bytes after decompression", text);
        OutputLine(line);
        // From here CanTerminate tells a session with a loaded movie from one still waiting, which
        // the end-session case below relies on.
        s_toolbarState->SetCanTerminate(true);
        if (CurrentVrexHost().IsCallStackPanelOpen())
            CurrentVrexHost().EnableCallStackTree(true);
        break;
    }
    case kNotifyEndWithMessage:
        OutputLine(text);
        // The end is requested through PostEndDebugRequest, after the message is printed, while
        // kNotifyEndSession ends the session directly.
        PostEndDebugRequest();
        break;
    case kNotifyCallStack:
        CurrentVrexHost().BringToFront(u"");
        // The panel is only told of the new top frame while it is open.
        if (CurrentVrexHost().IsCallStackPanelOpen())
            CurrentVrexHost().UpdateTopFrame(text.Str());
        break;
    case kNotifyVariables:
    case kNotifyMembers:
    case kNotifyExpandedMembers:
        // The three kinds share one call; the id tells the receiver which of them the text holds.
        CurrentVrexHost().UpdateVariables(id, text.Str());
        break;
    case kNotifyEndSession: {
        // A remote session that cannot be terminated yet counts as waiting for its player. The
        // test below ends the session when it is in use or waiting in this way, and otherwise
        // ignores the report.
        const bool remoteWaiting = m_remote && !s_toolbarState->CanTerminate();
        if ((m_inUse && !remoteWaiting) || remoteWaiting)
            EndDebugSession(false);
        break;
    }
    case kNotifyControlState:
        s_toolbarState->UpdateFromXML(text.ToUtf8());
        break;
    case kNotifyLaunching:
        // A run without debugging prints no launch line.
        if (!m_runOnly) {
            CStringZ line;
            line.ReplaceInString("$$$/IDS_DEBUG_LAUNCHING_S55=Attempting to launch and connect to Player using URL @0",
                                 text);
            OutputLine(line);
        }
        break;
    case kNotifyBreakpointNotSet: {
        CString warning;
        // Nothing is printed when the payload cannot be turned into a warning, for instance when
        // it has no colon.
        if (GetBreakpointNotSetWarning(text, warning))
            OutputLine(warning);
        break;
    }
    default:
        break;
    }
}

// Decides by the command's registered name, not its number, whether a menu command sent by the
// service may run. An id without a name is refused.
bool CVrexDebugManager::IsAllowedMenuCommand(int id)
{
    const std::u16string name = orrin::uisupport::CommandRegistry::Get().CommandNameForID(id);
    if (name.empty())
        return false;
    // These are prefixes, and the dot is part of each: "Debug." does not cover "DebugMovie.",
    // which is why that group is listed too. A name shorter than the prefix does not match.
    for (std::u16string_view group : {u"Debug.", u"DebugMovie.", u"DebugPanels.", u"TestMovie."})
        if (name.compare(0, group.size(), group) == 0)
            return true;
    // These must match in full, so the other commands of the Control, Export and File groups stay
    // refused.
    for (std::u16string_view command : {u"Control.TestScene", u"Export.ExportMovie", u"File.Publish",
                                        u"File.VayloSettings"})
        if (name == command)
            return true;
    return false;
}

void CVrexDebugManager::StartVREXServerWithPlayer(const CString& swf, const CString& player)
{
    // Breakpoints and display flags are gathered at the moment of the start, so the service begins
    // with the current ones.
    s_threadManager->StartVREXServer(true, swf.Str(), player.Str(), GetAllBreakpointsXML().Str(),
                                     VariablesDisplayFlags(), true, nullptr);
}

void CVrexDebugManager::HandleKestoMessage(int id, const CString& text)
{
    if (id == kNotifyMenuCommand) {
        // Only the debugger's own commands and those it ended a session for.
        const int command = std::atoi(text.ToUtf8().c_str());
        // Text that is not a number gives 0 from atoi, which goes through the same check by name
        // as any other id.
        if (!IsAllowedMenuCommand(command))
            return;
        // With no current command handler the command is dropped.
        if (orrin::uisupport::CommandHandlerBase* handler = orrin::uisupport::CommandHandlerBase::GetCurrentCommandHandler())
            handler->CallCommandChain(command);
        return;
    }
    if (id != kNotifyDebugSwf)
        return;
    // Only a movie this process published for debugging.
    if (!m_publishedMovies.count(text.Str()))
        return;
    SetVREXInUse(true, nullptr);
    ks::Cursor::BeginBusy();
    if (StartRefused(true))
        return;
    InitializeWorkspace();
    StartVREXServerWithPlayer(text, m_playerPath);
    ks::Cursor::EndBusy();
}

void CVrexDebugManager::HandleErrorMessage(int code, const CString& text)
{
    // Sends the service's own wording to the Output panel as a trace, so it lines up behind trace
    // lines already queued. "Socket closed" is replaced by its localised form; a text without one
    // goes out as it came. The lambda refers to text by reference and must not outlive this call.
    const auto postErrorText = [&text] {
        CString out;
        getlocalisedStringforDbgMsg(text.Str(), out);
        Instance()->PostNotification(kNotifyTrace, out.IsEmpty() ? text.Str() : out.Str());
    };
    // Without debugging only a failed launch is reported, with its own wording; other codes are
    // ignored and leave the run as it is.
    if (m_runOnly) {
        if (code == kErrorLaunchFailed) {
            EndSessionWithError("$$$/IDS_DEBUG_ERROR_8=Test Movie launch failed.");
            postErrorText();
        }
        return;
    }
    // Each known code shows its message and asks for the session to end. An unknown code does
    // neither.
    switch (code) {
    case kErrorLaunchFailed:
        EndSessionWithError("$$$/IDS_DEBUG_ERROR_1=Debugger launch failed. Debug session will terminate.");
        postErrorText();
        break;
    case kErrorSocketInUse:
        EndSessionWithError("$$$/IDS_DEBUG_ERROR_2=Debug server socket already in use. Debug session will terminate.");
        break;
    case kErrorSessionInProgress:
        EndSessionWithError("$$$/IDS_DEBUG_ERROR_3=Debug session already in progress. Debug session will terminate.");
        break;
    case kErrorConnectFailed:
        EndSessionWithError(
            "$$$/IDS_DEBUG_ERROR_4=Kesto could not connect to the debug player. Debug session will terminate.");
        break;
    case kErrorSwfNotFound:
        EndSessionWithError("$$$/IDS_DEBUG_ERROR_5=SWF file could not be found. Debug session will terminate.");
        break;
    case kErrorNotDebugSwf:
        EndSessionWithError("$$$/IDS_DEBUG_ERROR_6=SWF was not compiled for debugging. Debug session will terminate.");
        break;
    case kErrorJavaException:
        EndSessionWithError(
            "$$$/IDS_DEBUG_ERROR_7=Unexpected Java exception encountered. Debug session will terminate.");
        break;
    case kErrorDamagedMessage:
        EndSessionWithError("$$$/IDS_DEBUG_ERROR_DAMAGED_MESSAGE=The debug player sent a damaged message. Debug "
                            "session will terminate.");
        break;
    default:
        break;
    }
}

bool CVrexDebugManager::EndSessionWithError(const char* key)
{
    // A null or empty key ends the session without a message box.
    if (key && *key)
        SketchUtilities::DisplayMessageBox(key, 48, false);
    return Instance()->PostEndDebugRequest();
}

// Shows the source of a stop and, only if that worked, broadcasts the line to listeners. An
// external location is a script file on disk; otherwise frameDebugData, which may be null, names
// the frame's script. False means that the "cannot display" line was printed and nothing was
// broadcast.
bool CVrexDebugManager::NavigateToStopLocation(bool external, const CString& location, int line, void* frameDebugData)
{
    bool shown = false;
    if (external) {
        std::error_code error;
        // The error_code form reports a missing or unreadable path as false instead of throwing,
        // and the editor is then not asked to open it.
        shown = std::filesystem::is_regular_file(std::filesystem::path(location.ToUtf8()), error) &&
                CurrentVrexHost().OpenScriptFile(location.Str());
    } else {
        // The pointer is cast back to CFrameDebugData below, so a caller must pass exactly that
        // type and not a pointer to one of its bases.
        shown = frameDebugData && CurrentVrexHost().ShowFrameOfScript(frameDebugData);
    }
    if (!shown) {
        OutputLine(Localized("$$$/IDS_DEBUG_SOURCENOTFOUND=Cannot display source code at this location."));
        return false;
    }
    // The player counts a frame script's lines in the frame function, where
    // the scripts of the frame's layers follow one another: the editor shows
    // the script alone.
    if (!external && frameDebugData)
        line -= std::max(0, static_cast<const CFrameDebugData*>(frameDebugData)->GetLineOffset());
    kestoauth::DebugExecutionChangedMessage message;
    message.frameScript = !external;
    message.hasLocation = true;
    message.line = line - 1;
    message.path = location.Str();
    GetDebugExecutionBroadcaster().BroadcastMessage(message);
    return true;
}

namespace {

// The text before the last "/" with every "::" as "."; "" without "/".
std::string HandlerKeyFromFrameLabel(const std::u16string& label)
{
    const std::size_t slash = label.rfind(u'/');
    if (slash == std::u16string::npos)
        return {};
    std::string key = CString(label.substr(0, slash)).ToUtf8();
    // Each pass removes one "::" and puts in no colon, so the loop ends. "pkg::Main/frame1" loses
    // "/frame1" and becomes "pkg.Main".
    for (std::size_t at; (at = key.find("::")) != std::string::npos;)
        key.replace(at, 2, ".");
    return key;
}

// The text after the last ":".
std::string ModuleKeyFromLabel(const std::u16string& label)
{
    const std::size_t colon = label.rfind(u':');
    // "Main:Layer1" gives "Layer1"; a text without a colon, or ending in one, gives "".
    return CString(colon == std::u16string::npos ? std::u16string() : label.substr(colon + 1)).ToUtf8();
}

} // namespace

// Finds the compiler's record for a frame in two steps, first the handler by its key and then the
// line within the module. The frame's own handler and module names come first, its label and path
// are the fallback. Null means that some step found nothing. The result still belongs to the
// record, so the caller must not delete it.
CFrameDebugData* CVrexDebugManager::LookupDebugDataForStackFrame(const kestoauth::StackFrame* frame,
                                                                 int& lineInScript) const
{
    if (!frame || !m_compiler)
        return nullptr;
    std::string handlerKey = frame->GetHandlerAsCStr().ToUtf8();
    if (handlerKey.empty())
        handlerKey = HandlerKeyFromFrameLabel(frame->GetLabel());
    if (handlerKey.empty())
        return nullptr;
    AuthCompilerHandler* handler = m_compiler->FindHandler(handlerKey);
    if (!handler)
        return nullptr;
    std::string moduleKey = frame->GetModuleAsCStr().ToUtf8();
    if (moduleKey.empty())
        moduleKey = ModuleKeyFromLabel(frame->GetPath());
    LineToNameInfo* info = handler->LookupLineToNameInfo(frame->line, moduleKey, lineInScript);
    // A record may carry debug data of another type, or none; the cast turns both into null.
    return info ? dynamic_cast<CFrameDebugData*>(info->debugData.get()) : nullptr;
}

bool CVrexDebugManager::NavigateToStackFrame(kestoauth::StackFrame* frame)
{
    if (!frame)
        return false;
    int lineInScript = 0;
    // External frames have a file path and need no lookup. lineInScript is filled only because the
    // lookup demands it; the frame's own line is passed on, since NavigateToStopLocation subtracts
    // the offset itself.
    CFrameDebugData* data = frame->external ? nullptr : LookupDebugDataForStackFrame(frame, lineInScript);
    return NavigateToStopLocation(frame->external, frame->external ? frame->GetPathAsCStr() : frame->GetModuleAsCStr(),
                                  frame->line, data);
}

bool CVrexDebugManager::GetBreakpointNotSetWarning(const CString& payload, CString& text) const
{
    const std::u16string& all = payload.Str();
    // The payload is location, colon, line. Splitting at the last colon leaves those inside the
    // location alone: "C:\src\Main.as:12" gives "C:\src\Main.as" and "12".
    const std::size_t colon = all.rfind(u':');
    if (colon == std::u16string::npos)
        return false;
    const CString location(all.substr(0, colon));
    const CString line(all.substr(colon + 1));
    if (location.Str().find(u".as") != std::u16string::npos) {
        text = BreakpointNotSetText(line, location);
        return true;
    }
    // A frame script's line inside its generated class: reported by the
    // script's own line and name when the compiler still knows it.
    if (!m_compiler)
        return false;
    const std::u16string& where = location.Str();
    // The handler key is the text before the first colon, or the whole location without one.
    // "Main:Layer1:7" is split above into "Main:Layer1" and "7"; the key is then "Main", and the
    // module looked up later is "Layer1".
    const std::string handlerKey = CString(where.substr(0, std::min(where.find(u':'), where.size()))).ToUtf8();
    return !handlerKey.empty() &&
           FrameScriptBreakpointNotSet(m_compiler->FindHandler(handlerKey), location, std::atoi(line.ToUtf8().c_str()), text);
}

CString CVrexDebugManager::BreakpointNotSetText(const CString& line, const CString& location)
{
    CStringZ warning;
    warning.ReplaceInString("$$$/IDS_DEBUG_BKPTNOTSET=Breakpoint not set; No executable code at line @0 of @1", line,
                            location);
    return warning;
}

// Translates a line of the generated class into the script's own line. A null handler or a line
// without a record returns false and leaves text unchanged.
bool CVrexDebugManager::FrameScriptBreakpointNotSet(const AuthCompilerHandler* handler, const CString& location,
                                                    int line, CString& text)
{
    if (!handler)
        return false;
    int lineInScript = 0;
    LineToNameInfo* record = handler->LookupLineToNameInfo(line, ModuleKeyFromLabel(location.Str()), lineInScript);
    if (!record)
        return false;
    // The raw location is the fallback name, kept when the record has no frame data to supply a
    // better one.
    CString shown = location;
    if (const auto* data = dynamic_cast<const CFrameDebugData*>(record->debugData.get()))
        data->GetViewIdentifier(shown, true);
    CString number;
    number.Format(u"%i", lineInScript);
    text = BreakpointNotSetText(number, shown);
    return true;
}
