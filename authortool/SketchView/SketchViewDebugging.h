// The stage view and the ActionScript debugger above it: what the debugger
// asks of stage views (VrexViewServices, which the view gives as the program
// starts), and what the view's test, debug, export and publish commands ask
// of the debugger (SketchViewDebugger, which the debugger installs as the
// program starts). Without the debugger no session runs and no command is
// interrupted.
#pragma once

#include <string>

#include "mivrel/String.h"

class CDocumentPage;
class CSketchDoc;
class CSketchView;
struct VayloLaunchInfo;

class VrexViewServices {
public:
    virtual ~VrexViewServices() = default;
    virtual CSketchDoc* DocumentOf(CSketchView*) { return nullptr; }
    // The full SWF file name of the document's publish settings ("" when
    // they give none).
    virtual std::u16string PublishedSwfPath(CSketchView*) { return {}; }
    virtual std::u16string DocumentTitle(CSketchView*) { return {}; }
    // Test Movie of the view (the scene for a Test Scene), for a session
    // that runs it in a runtime launcher. False when it did not publish.
    virtual bool TestMovie(CSketchView*, CDocumentPage*) { return false; }
    // The page of the view's last Test Scene, null when the last test was
    // of the whole movie.
    virtual CDocumentPage* LastTestScenePage(CSketchView*) { return nullptr; }
};

// The debug session manager as the view's commands use it
// (Debugger/vrex/VrexDebugManager.h tells each call).
class SketchViewDebugger {
public:
    virtual ~SketchViewDebugger() = default;
    // A command that must not run during a session ends it and runs once
    // the session has ended: true, the caller stops.
    virtual bool InterruptWithCommand(const CString& /*commandName*/) { return false; }
    virtual bool IsInUse() { return false; }
    virtual void SetSourceLindqvarApp(const CString& /*name*/) {}
    virtual void SetVayloTarget(CSketchView* /*view*/) {}
    virtual void ConfigurePlayerPath(const CString* /*relative*/) {}
    virtual bool UseVREX(CSketchView* /*view*/) { return false; }
    // Whether a debug player is there to run a session on; without one the
    // movie plays as Test Movie plays it, and once it has started the
    // debugger says why nothing stops (once a run).
    virtual bool HasDebugPlayer() { return true; }
    virtual void TellNoDebugPlayer() {}
    virtual void SetVREXInUse(bool /*inUse*/, CSketchView* /*view*/) {}
    virtual void BeginDebugSession(CSketchView* /*view*/) {}
    virtual void DebugVayloMovie(CSketchView* /*view*/, const CString& /*target*/, const VayloLaunchInfo& /*info*/) {}
    virtual void RemoteDebugAS3Movie() {}
};

namespace sketchviewdebugging {

inline VrexViewServices*& ViewServicesSlot()
{
    static VrexViewServices* services = nullptr;
    return services;
}

inline SketchViewDebugger*& DebuggerSlot()
{
    static SketchViewDebugger* debugger = nullptr;
    return debugger;
}

// The stage views' services (null before the view gave them).
inline VrexViewServices* ViewServices()
{
    return ViewServicesSlot();
}

// Given by the view as the program starts (not owned).
inline void SetViewServices(VrexViewServices* services)
{
    ViewServicesSlot() = services;
}

// The installed debugger, else one that does nothing.
inline SketchViewDebugger& Debugger()
{
    static SketchViewDebugger none;
    SketchViewDebugger* debugger = DebuggerSlot();
    return debugger ? *debugger : none;
}

// Not owned; null removes it.
inline void SetDebugger(SketchViewDebugger* debugger)
{
    DebuggerSlot() = debugger;
}

}  // namespace sketchviewdebugging
