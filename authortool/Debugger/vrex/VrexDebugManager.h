// The debug session manager: runs ActionScript 3 debug sessions through the
// hosted debugger service. It decides when a session may start, hands the
// service the launch data and the breakpoints, switches to the debug
// workspace and back, keeps the in-use state other commands consult, tells
// the script editors when execution starts, stops and ends, and turns the
// service's notifications into updates of the Output panel, the debugger's
// panels and the control state. One per process, made on first use on the
// main thread.
#pragma once

#include <atomic>
#include <memory>
#include <set>
#include <shared_mutex>
#include <string>
#include <vector>

#include "Debugger/DebuggerMessages.h"
#include "Debugger/ScriptBreakpointMap.h"
#include "Debugger/vrex/VrexDebugHost.h"
#include "Debugger/vrex/VrexTraceQueue.h"
#include "mivrel/String.h"
#include "orrin/AppBase.h"
#include "orrin/Messaging.h"

namespace revozodod::filesupport {
class File;
}
class AuthASC;
class AuthCompilerHandler;
namespace kestoauth {
class StackFrame;
}
class CActionContainer;
class CFrameDebugData;
class CSketchDoc;
class CSketchView;
class CVrexThreadManager;
class TimelineManager;
class VREXControlState;
struct VayloLaunchInfo;

// The ids with which the debugger service reports (an error is 16 + its
// code).
enum VREXNotificationType : int {
    kNotifyTrace = 0,
    kNotifyWaitingForPlayer = 2,
    kNotifySwfLoaded = 3,
    kNotifyEndWithMessage = 4,
    kNotifyCallStack = 5,
    kNotifyVariables = 6,
    kNotifyMembers = 7,
    kNotifyExpandedMembers = 8,
    kNotifyEndSession = 9,
    kNotifyControlState = 10,
    kNotifyLaunching = 11,
    kNotifyBreakpointNotSet = 12,
    kNotifyDebugSwf = 14,
    kNotifyMenuCommand = 15,
    kNotifyErrorBase = 16,
};

// The service's error codes.
constexpr int kErrorLaunchFailed = 0;
constexpr int kErrorSocketInUse = 1;
constexpr int kErrorSessionInProgress = 2;
constexpr int kErrorConnectFailed = 3;
constexpr int kErrorSwfNotFound = 4;
constexpr int kErrorNotDebugSwf = 5;
constexpr int kErrorJavaException = 6;
// The player sent a message longer than any message can be.
constexpr int kErrorDamagedMessage = 7;

// The variables' display options of the preference section "Debugger" as
// the service's bits: hexadecimal 1, qualified names 2, constants 4,
// statics 8, inaccessible members 16.
int VariablesDisplayFlags();

// The breakpoints a session hands the service: "<bps>", the frame scripts'
// (each script's lines taken when it was collected, its line offset added,
// keyed by its identifier), then the script files' store.
CString BuildBreakpointsXML(const std::vector<CFrameDebugData*>& frames, const CScriptBreakpointMap& store);

// Where the service has a line of a frame script: the identifier of the
// first entry of the container and the line in that entry's frame function
// (the script's line plus the script's offset there, as the breakpoints a
// session starts with). False, with `line` as it is, when no entry holds the
// container.
bool FrameScriptBreakpointLocation(const std::vector<CFrameDebugData*>& frames, const CActionContainer* container,
                                   int line, CString& key, int& serviceLine);

class CVrexDebugManager : private orrin::messaging::Listener<const kestoauth::BreakpointChangedMessage&>,
                          private orrin::messaging::Listener<const orrin::app::DocStatusMessage&> {
public:
    // The manager, made on first use (main thread).
    static CVrexDebugManager* Instance();
    // The manager when it exists, else null; never makes one (any thread).
    static CVrexDebugManager* Existing();
    // Shut-down: a session in use is ended quietly, the breakpoints saved,
    // the manager destroyed.
    static void Terminate();
    // A session holds the debugger (false while no manager exists); the
    // workspace commands are off meanwhile.
    static bool IsDebuggerInUse()
    {
        CVrexDebugManager* manager = Existing();
        return manager && manager->IsInUse();
    }

    // The layers above install these (not owned; null restores the
    // defaults). Each returns the previous one.
    static VrexViewServices* SetViewServices(VrexViewServices* services);
    static VrexDebugHost* SetHost(VrexDebugHost* host);

    // ---- Sessions ----------------------------------------------------------
    // A local session of the view's published movie in the debug player.
    void BeginDebugSession(CSketchView* view);
    // A remote session that waits for any player (nothing while one runs).
    void RemoteDebugAS3Movie();
    void BeginRemoteDebugSession();
    // A session with a player listening on the port (a device).
    void DebugOnDevice(int port);
    void BeginDebugOnDevice(int port);
    // A session of a movie run by a runtime launcher: Test Movie, then the
    // service launches `target` with the launch record.
    void DebugVayloMovie(CSketchView* view, const CString& target, const VayloLaunchInfo& info);
    void BeginVayloDebugSession(CSketchView* view, const CString& target, const VayloLaunchInfo& info);
    // Test Movie in a runtime launcher without debugging: 0 started, 1 the
    // compile reported errors, 2 the movie has no ActionScript (neither
    // starts the service, and the manager is left not in use).
    int RunVayloMovie(CSketchView* view, const CString& target, const VayloLaunchInfo& info);
    bool EnableBeginRemoteDebugSession() const { return !m_inUse && !m_remote; }

    void EndDebugSession(bool quiet);
    // A refused start: the state reset, no workspace or message.
    void EndDebugSessionNoInit();
    void InterruptDebugSession(bool noInit);
    void InterruptRemoteDebugSession();
    // Posts the end of a session (in use, or a remote one still waiting);
    // false when there is none.
    bool PostEndDebugRequest();
    // A command that must not run during a session: ends it and notes the
    // command to run once the session has ended (true: the caller stops).
    bool InterruptWithCommand(const CString& commandName);
    void PostMenuCommand(int id);

    // ---- State -------------------------------------------------------------
    bool UseVREX(CSketchView* view) const { return view != nullptr; }
    // Without a debug player at the player path: the first time a line of
    // the Output panel says that the movie plays as in Test Movie and where
    // the player is looked for.
    void TellNoDebugPlayer();
    void SetVREXInUse(bool inUse, CSketchView* view);
    bool IsInUse() const { return m_inUse; }
    bool IsDebugSessionInProgress() const { return m_inUse; }
    bool IsRemoteDebugSessionInProgress() const { return m_remote; }
    bool IsRunOnly() const { return m_runOnly; }
    void SetVayloTarget(CSketchView* view) { m_vayloTarget = view; }
    // The view last set, else the active stage view.
    CSketchView* GetVayloTarget() const;
    void SetSourceLindqvarApp(const CString& name) { m_sourceApp = name; }
    int GetDebugDataCount() const { return static_cast<int>(m_frameDebugData.size()); }
    const std::vector<CFrameDebugData*>& FrameDebugData() const { return m_frameDebugData; }
    // The SWF the session debugs: the publish settings' SWF, else
    // "<title>.swf" in a private temporary folder of this process.
    CString GetLaunchURL(CSketchView* view) const;
    // "<package>/<relative>", by default the debug player of the Players
    // folder.
    void ConfigurePlayerPath(const CString* relative);
    const CString& PlayerPath() const { return m_playerPath; }
    bool CheckForStandalonePlayer() const;
    // True: do not start (compile errors, no ActionScript, no player).
    bool PreCheckBeginDebugSession(bool skipCompileChecks);
    bool LaunchSWFInDebugStandalonePlayer(const CString& swf, const CString* application);
    void InitializeWorkspace();
    void ShutdownWorkspace();
    void DisplaySessionTerminated();
    int NotificationCount() const { return m_notificationCount; }
    int PendingCommand() const { return m_pendingCommand; }

    // ---- Execution control -------------------------------------------------
    void Resume();
    void Step(int kind);
    void RequestVariables(int frameIndex);
    void RequestMembers(const std::vector<long long>& ids);
    void RequestExpandedMembers(const std::vector<int>& indices, const std::vector<long long>& ids);
    void SetVariableDisplayFlag(int flag, bool value);
    void SetVariableValue(const std::vector<long long>& ids, const CString& name, const CString& value);
    bool IsSuspended() const;
    // The call stack panel is open with its top frame chosen: only then
    // may the Variables panel's values be edited.
    bool TopStackFrameIsActive() const;
    bool CanContinue() const;
    bool CanPause() const;
    bool CanStop() const;
    bool CanStepIn() const;
    bool CanStepOver() const;
    bool CanStepOut() const;
    static VREXControlState* ControlState() { return s_toolbarState; }
    static CVrexThreadManager* ThreadManager() { return s_threadManager; }

    // ---- Breakpoints -------------------------------------------------------
    // The manager hears the editor's breakpoint broadcaster, and the editor
    // hears the manager's execution and breakpoint broadcasters. Nothing
    // for none.
    void RegisterDebuggerAsBreakpointListener(kestoauth::DebuggerBreakpointClient* client);
    // One change straight to the service (the console commands).
    void ToggleBreakpoint(bool remove, const CString& key, int line);
    void GetBreakPointsForFile(const revozodod::filesupport::File& file, std::set<int>& lines) const;
    void SetBreakPointsForFile(const revozodod::filesupport::File& file, const std::set<int>& lines);
    void RemoveAllBreakpointsForFile(const CString& key);
    void RemoveAllExternalBreakpoints();
    void RemoveAllFrameScriptBreakpoints(CSketchDoc* document);
    void RemoveAllBreakpoints(CSketchDoc* document);
    bool HasBreakpoints(CSketchDoc* document) const;
    // "<bps>": the frame scripts of the session (line offsets added), then
    // the script files.
    CString GetAllBreakpointsXML() const;
    CScriptBreakpointMap& Store() { return m_store; }
    // Writes the store now when a change is waiting to be written.
    void FlushBreakpoints();

    orrin::messaging::Broadcaster<const kestoauth::BreakpointChangedMessage&>& GetBreakpointBroadcaster()
    {
        return m_breakpoints;
    }
    static orrin::messaging::Broadcaster<const kestoauth::DebugExecutionChangedMessage&>& GetDebugExecutionBroadcaster();

    // ---- Notifications (the service's threads enter only these three) ----
    void HandleNotify(const unsigned char* bytes, int length, int id);
    void HandleError(const unsigned char* bytes, int length, int code);
    void PostNotification(int id, const std::string& text);
    void PostNotification(int id, const std::u16string& text);
    // The service's callbacks: handed to the manager when one exists (an
    // error as HandleError), dropped otherwise; never makes one. A manager
    // being destroyed waits for callbacks in progress.
    static void ReportFromService(const unsigned char* bytes, int length, int id, bool error);
    // Main thread.
    void ProcessNotification(int id, const std::string& text);
    void HandleMessage(int id, const CString& text);
    void HandleKestoMessage(int id, const CString& text);
    void HandleErrorMessage(int code, const CString& text);
    bool EndSessionWithError(const char* key);
    // The stop location of a "fm" frame of the call stack: moves the editors
    // there (a frame script's line, counted in its frame function, becomes
    // the line in the script); false (and "Cannot display source code at this location.")
    // when it cannot be shown.
    bool NavigateToStopLocation(bool external, const CString& location, int line, void* frameDebugData);
    // A frame of the call stack: its script file, or the frame script the
    // compiler's line table names.
    bool NavigateToStackFrame(kestoauth::StackFrame* frame);
    CFrameDebugData* LookupDebugDataForStackFrame(const kestoauth::StackFrame* frame, int& lineInScript) const;
    // The warning of a breakpoint the service could not set ("location:line").
    bool GetBreakpointNotSetWarning(const CString& payload, CString& text) const;
    // The warning of a frame script's breakpoint at a line of its generated
    // class ("handler:module" location): the line inside the script, and
    // the script's view name when the record carries the frame's debug
    // data; false when the handler has no record of the line.
    static bool FrameScriptBreakpointNotSet(const AuthCompilerHandler* handler, const CString& location, int line,
                                            CString& text);
    static CString BreakpointNotSetText(const CString& line, const CString& location);
    // The commands notification 15 may run.
    static bool IsAllowedMenuCommand(int id);
    const VrexTraceQueue& TraceQueue() const { return m_traceQueue; }

    ~CVrexDebugManager() override;

private:
    CVrexDebugManager();
    void ListenToMessage(const kestoauth::BreakpointChangedMessage& message) override;
    // The debugged document closing ends the session.
    void ListenToMessage(const orrin::app::DocStatusMessage& message) override;
    void BroadcastExecution(bool started, bool ended);
    void BreakpointsChanged();
    void CollectFrameDebugData();
    // A start the checks refuse: the state reset and the busy cursor ended.
    bool StartRefused(bool skipCompileChecks);
    // The movie's history placeholder, the compiler's service released and
    // the frames' debug data collected.
    void PrepareLaunch(CSketchView* view);
    void ReleaseCompilerDozade();
    void QueueTraceDrain();
    void StartVREXServerWithPlayer(const CString& swf, const CString& player);

    bool m_inUse = false;
    bool m_remote = false;
    std::atomic<bool> m_suppressNextError{false};
    bool m_runOnly = false;
    bool m_toldNoDebugPlayer = false;
    CString m_playerPath;
    int m_notificationCount = 0;
    int m_pendingCommand = 0;
    AuthASC* m_compiler = nullptr;
    // The document whose compiler interface is held.
    CSketchDoc* m_debuggedDocument = nullptr;
    TimelineManager* m_timelineManager = nullptr;
    std::vector<CFrameDebugData*> m_frameDebugData;
    CSketchView* m_vayloTarget = nullptr;
    CString m_sourceApp;
    // The SWF files this process published for debugging: the only ones a
    // "debug this SWF" notification may start a session on.
    std::set<std::u16string> m_publishedMovies;
    CScriptBreakpointMap m_store;
    bool m_storeDirty = false;
    bool m_saveQueued = false;
    orrin::messaging::Broadcaster<const kestoauth::BreakpointChangedMessage&> m_breakpoints;
    VrexTraceQueue m_traceQueue;
    std::atomic<bool> m_drainPending{false};
    // Tasks posted to the main thread hold this weakly: once the manager is
    // gone they do nothing.
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);

    static std::atomic<CVrexDebugManager*> s_debugManager;
    static VREXControlState* s_toolbarState;
    static CVrexThreadManager* s_threadManager;
};
