/*
 * Lets a test answer the timeline's modal dialogs: the constructor registers them and installs a
 * driver that counts each run before passing the dialog on, and the destructor takes both away.
 */
#include "Timeline/tests/TimelineDialogsScripted.h"

#include "Dialogs/LayerPropertiesIlskDialog.h"
#include "Timeline/TimelineDialogHost.h"
#include "shell/App.h"
#include "AppResources/ResourceManager.h"
#include "mivrel/String.h"

TimelineDialogsScripted::TimelineDialogsScripted(std::function<void(nubraui::controls::UI_Dialog&)> driver)
{
    // An application that already exists is used as it is; one made here is owned by this object
    // and ends with it.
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
    // The installed driver holds a pointer to this object, so it must go before the object does.
    nubraui::controls::UI_Dialog::SetScriptedModalDriver(nullptr);
    tarvel::dialogs::SetTimelineDialogHost(nullptr);
}

std::function<void(nubraui::controls::UI_Dialog&)> LayerPropertiesLockingSeveral(std::vector<std::string>& opened)
{
    return [&opened](nubraui::controls::UI_Dialog& window) {
        auto* name = dynamic_cast<nubraui::controls::UI_TextEdit*>(FindViewByID(window, "ID_LayerProperties_Name"));
        auto* locked = dynamic_cast<nubraui::controls::UI_Checkbox*>(FindViewByID(window, "ID_LayerProperties_Locked"));
        if (!name || !locked) {
            opened.push_back("not the layer properties dialog");
            return window.RequestCancel();
        }
        // An enabled name field means that a single layer is being edited; with several layers the
        // field is disabled.
        if (name->IsEnabled()) {
            opened.push_back(CString(name->GetText()).ToUtf8());
            return window.RequestCancel();
        }
        opened.push_back("several");
        locked->Toggle();
        window.RequestDefault();
    };
}
