// What the debugger needs of the running application: the main thread's
// event loop for the debugger service's reports, the "Debug" workspace and
// the way back, the stage view in front, other applications and the debug
// player.
#pragma once

#include <string>

#include "Debugger/vrex/VrexDebugHost.h"

namespace kestopro {

class App;

class DebuggerHost : public VrexDebugHost {
public:
    explicit DebuggerHost(App& app) : m_app(app) {}

    bool PostToMainThread(std::function<void()> task) override;
    CSketchView* ActiveView() override;
    CSketchDoc* SketchDocOf(orrin::document::DocumentInterface* document) override;
    void EnterDebugWorkspace() override;
    void LeaveDebugWorkspace() override;
    void BringToFront(const std::u16string& application) override;
    void OpenWith(const std::u16string& file, const std::u16string& application) override;
    bool OpenScriptFile(const std::u16string& path) override;
    bool ShowFrameOfScript(void* frameDebugData) override;
    bool IsCallStackPanelOpen() override;
    void EnableCallStackTree(bool enable) override;
    void UpdateTopFrame(const std::u16string& stackXML) override;
    int ActiveStackIndex() override;
    void UpdateVariables(int kind, const std::u16string& xml) override;

private:
    App& m_app;
    // The workspace that was current when the debug one was entered.
    std::u16string m_savedWorkspace;
};

} // namespace kestopro
