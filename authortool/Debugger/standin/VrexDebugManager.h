// Stand-in for the ActionScript debugger until it exists: what the script
// editors need of it. It keeps the breakpoints the editors announce (frame
// scripts on their action containers, script files in the breakpoint store,
// which is read at start and written at shut-down), hears the editors and
// tells them on its own two broadcasters (breakpoint changes and the debug
// session's state). It never runs a debug session: nothing here sends a
// session message, and there is no debugger service to hand breakpoints to.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "ActionscriptEditor/DebuggerMessages.h"
#include "Debugger/ScriptBreakpointMap.h"
#include "mivrel/String.h"
#include "orrin/Messaging.h"

namespace revozodod::filesupport {
class File;
}
class CSketchDoc;
class CSketchView;
struct VayloLaunchInfo;

class CVrexDebugManager : private orrin::messaging::Listener<const kestoauth::BreakpointChangedMessage&> {
public:
    // The manager, made on first use; it lives until the process ends.
    static CVrexDebugManager* Instance();

    // The manager hears the editor's breakpoint broadcaster, and the editor
    // hears the manager's execution and breakpoint broadcasters. Nothing
    // for none.
    void RegisterDebuggerAsBreakpointListener(kestoauth::DebuggerBreakpointClient* client);

    // The 1-based breakpoint lines kept for a script file (empty when none).
    void GetBreakPointsForFile(const revozodod::filesupport::File& file, std::set<int>& lines) const;
    void SetBreakPointsForFile(const revozodod::filesupport::File& file, const std::set<int>& lines);

    // Remove All Breakpoints: every script file's, then every frame and
    // instance script's of the document (none for null). Each half tells
    // the editors with a message of kind "all".
    void RemoveAllBreakpoints(CSketchDoc* document);
    void RemoveAllExternalBreakpoints();
    void RemoveAllFrameScriptBreakpoints(CSketchDoc* document);
    // A running session would be told; there is none, so nothing changes.
    void RemoveAllBreakpointsForFile(const CString& key);
    // Any script file has a breakpoint, or else the document (when given).
    bool HasBreakpoints(CSketchDoc* document) const;
    // What a session start hands the debugger service: "<bps>" with an
    // "fl" element per script with lines.
    CString GetAllBreakpointsXML() const;
    // The store is written and emptied (the application's shut-down).
    void Shutdown() { m_store.Shutdown(); }
    CScriptBreakpointMap& Store() { return m_store; }

    orrin::messaging::Broadcaster<const kestoauth::BreakpointChangedMessage&>& GetBreakpointBroadcaster()
    {
        return m_breakpoints;
    }
    orrin::messaging::Broadcaster<const kestoauth::DebugExecutionChangedMessage&>& GetDebugExecutionBroadcaster()
    {
        return m_execution;
    }

    // Whether a debug session wants the movie under test: it is then
    // exported with debug information and the session starts the player.
    // No session exists yet, so never, unless a test says so.
    bool IsInUse() const { return m_inUse; }
    void SetInUse(bool inUse) { m_inUse = inUse; }

    // What the Test and Debug commands ask of a session. With no session
    // there is none to end (false), the own debug player is not used
    // (false), and the rest is only noted in `Calls()` as the call and its
    // arguments ("SetVayloTarget(view)", "SetVayloTarget(null)", ...).
    bool InterruptWithCommand(const CString& command);
    // Tests may have a session end for every command (the answer above).
    void SetSessionEndsCommands(bool ends) { m_endsCommands = ends; }
    bool UseVREX(CSketchView* view);
    void SetVREXInUse(bool inUse, CSketchView* view);
    void SetVayloTarget(CSketchView* view);
    void SetSourceLindqvarApp(const CString& name);
    void ConfigurePlayerPath(const CString* path);
    void BeginDebugSession(CSketchView* view);
    void RemoteDebugAS3Movie();
    // A debug run in a launcher: marks the manager in use and notes the
    // movie and the launcher's path, settings and mode.
    void DebugVayloMovie(CSketchView* view, const CString& swfPath, const VayloLaunchInfo& launch);
    // A launcher run without debugging: noted in `Calls()` as the call, the
    // descriptor and the launch record's texts; 0 (the launch started).
    int RunVayloMovie(CSketchView* view, const CString& descriptorPath, const VayloLaunchInfo& launch);
    // The view set for runtime launches (SetVayloTarget), else null: the
    // caller then takes the active stage view.
    CSketchView* GetVayloTarget() const { return m_vayloTarget; }
    // The frames' debug data a session received; no session runs, so none.
    int GetDebugDataCount() const { return 0; }
    std::vector<std::string>& Calls() { return m_calls; }

    // The session states scripts ask about. No debugger service runs here:
    // a session begun is its state, the address it listens on and its note
    // in `Calls()`.
    bool IsDebugSessionInProgress() const { return m_session; }
    bool IsRemoteDebugSessionInProgress() const { return m_remote; }
    // Neither a session nor a remote session is in progress.
    bool EnableBeginRemoteDebugSession() const { return !m_session && !m_remote; }
    // A session with a player on a device through the port: the debugger in
    // use, the session listening on `address`.
    void DebugOnDevice(int port, const CString& address);
    // The remote session waiting for a player: RemoteDebugAS3Movie with the
    // remote state, listening on `address`.
    void BeginRemoteDebugSession(const CString& address);
    void InterruptRemoteDebugSession();
    // Ends the session; `noInit` ends it without reinitialising the debugger.
    void InterruptDebugSession(bool noInit);
    // Where the last session begun listens ("" before one).
    const CString& GetListenAddress() const { return m_listenAddress; }

private:
    // Reads the breakpoint store.
    CVrexDebugManager();
    // A breakpoint an editor toggled: on the frame script's container (with
    // its document's count) or in the file's set.
    void ListenToMessage(const kestoauth::BreakpointChangedMessage& message) override;

    orrin::messaging::Broadcaster<const kestoauth::BreakpointChangedMessage&> m_breakpoints;
    orrin::messaging::Broadcaster<const kestoauth::DebugExecutionChangedMessage&> m_execution;
    CScriptBreakpointMap m_store;
    CSketchView* m_vayloTarget = nullptr;
    bool m_inUse = false;
    bool m_endsCommands = false;
    bool m_session = false;
    bool m_remote = false;
    CString m_listenAddress;
    std::vector<std::string> m_calls;
};
