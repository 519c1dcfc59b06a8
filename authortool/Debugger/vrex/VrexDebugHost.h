// What the debug session manager needs of the areas around it. The stage
// view gives the view services (documents, publish settings, Test Movie;
// SketchView/SketchViewDebugging.h); the application installs the host
// (the main thread's event loop, the workspace, the debugger's panels,
// other applications). Every operation has a harmless default for a
// process without them.
#pragma once

#include <functional>
#include <string>

#include "SketchView/SketchViewDebugging.h"

class CDocumentPage;
class CSketchDoc;
class CSketchView;
namespace orrin::document {
class DocumentInterface;
}

class VrexDebugHost {
public:
    virtual ~VrexDebugHost() = default;
    // Runs the task later on the main thread; false (the task dropped)
    // without an event loop. Any thread.
    virtual bool PostToMainThread(std::function<void()>) { return false; }
    // The application's active stage view.
    virtual CSketchView* ActiveView() { return nullptr; }
    // Opens the script file in a document tab (or brings its tab forward);
    // false when it cannot.
    virtual bool OpenScriptFile(const std::u16string&) { return false; }
    // Shows the frame whose script the movie stopped in (a CFrameDebugData):
    // its document's window, its page, the keyframe selected in the
    // timeline and the Actions panel shown and focused; false when it
    // cannot.
    virtual bool ShowFrameOfScript(void* /*frameDebugData*/) { return false; }
    // The drawing of an application document (null for other documents).
    virtual CSketchDoc* SketchDocOf(orrin::document::DocumentInterface*) { return nullptr; }
    // Stores the current workspace and switches to "Debug".
    virtual void EnterDebugWorkspace() {}
    // Shuts the call stack and variables panels down, refreshes the Actions
    // panel and switches back to the stored workspace.
    virtual void LeaveDebugWorkspace() {}
    // This application to the front for an empty name, else the named one.
    virtual void BringToFront(const std::u16string& /*application*/) {}
    // Opens the file with the application (the debug player).
    virtual void OpenWith(const std::u16string& /*file*/, const std::u16string& /*application*/) {}
    // The debugger's panels, when they are open.
    virtual bool IsCallStackPanelOpen() { return false; }
    virtual void EnableCallStackTree(bool) {}
    virtual void UpdateTopFrame(const std::u16string& /*stackXML*/) {}
    // The call stack panel's active frame (-1 when the panel is closed).
    virtual int ActiveStackIndex() { return -1; }
    // kind 6 variables, 7 members, 8 expanded members.
    virtual void UpdateVariables(int /*kind*/, const std::u16string& /*xml*/) {}
};

// The installed ones (CVrexDebugManager::SetHost, SetViewServices), else
// the stage views' services and the default host.
VrexDebugHost& CurrentVrexHost();
VrexViewServices& CurrentVrexViews();
