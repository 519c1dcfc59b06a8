/*
 * Opens an application over a chosen resource folder, and counts and drives scripted modal runs
 * until the run object is destroyed.
 */
#include "DialogTestSupport.h"

#include "AppResources/ResourceManager.h"

namespace dialogtest {

TestApp::TestApp(const std::filesystem::path& folder)
{
    m_app.SetResourceManager(std::make_unique<kestopro::ResourceManager>(folder));
}

ScriptedRun::ScriptedRun(std::function<void(nubraui::controls::UI_Dialog&)> driver)
{
    // The driver shares the counter, so it needs no pointer to this object.
    auto runs = m_runs;
    nubraui::controls::UI_Dialog::SetScriptedModalDriver([runs, driver](nubraui::controls::UI_Dialog& dialog) {
        ++*runs;
        if (driver)
            driver(dialog);
    });
}

ScriptedRun::~ScriptedRun()
{
    nubraui::controls::UI_Dialog::SetScriptedModalDriver(nullptr);
}

} // namespace dialogtest
