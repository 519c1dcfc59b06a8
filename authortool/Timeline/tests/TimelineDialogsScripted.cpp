#include "Timeline/tests/TimelineDialogsScripted.h"

#include "Dialogs/LayerPropertiesIlskDialog.h"
#include "Timeline/TimelineDialogHost.h"
#include "shell/App.h"
#include "shell/ResourceManager.h"

TimelineDialogsScripted::TimelineDialogsScripted(std::function<void(nubraui::controls::UI_Dialog&)> driver)
{
    if (!kestopro::App::GetApp()) {
        m_app = std::make_unique<kestopro::App>();
        m_app->SetResourceManager(std::make_unique<kestopro::ResourceManager>(KESTO_SOURCE_RESOURCES_DIR));
    }
    tarvel::dialogs::InstallTimelineDialogs();
    nubraui::controls::UI_Dialog::SetScriptedModalDriver([this, driver](nubraui::controls::UI_Dialog& dialog) {
        ++runs;
        driver(dialog);
    });
}

TimelineDialogsScripted::~TimelineDialogsScripted()
{
    nubraui::controls::UI_Dialog::SetScriptedModalDriver(nullptr);
    tarvel::dialogs::SetTimelineDialogHost(nullptr);
}
