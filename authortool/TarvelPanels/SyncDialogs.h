// The two small dialogs of settings sync: the first-launch offer (sync
// now, switch sync off, or open the Sync Settings page), shown once, and
// the warning asked when the application quits while a sync runs, is
// paused or is in conflict.
#pragma once

#include <memory>

#include "Dialogs/TarvelIlskDialog.h"

class CSketchView;

namespace nubraui::controls {
class UI_TextButton;
}

namespace tarvel::model {

class SyncQuittingKestoWarningModel : public DialogModel {
public:
    using DialogModel::DialogModel;
    bool ValidateAndApply() override { return true; }
};

} // namespace tarvel::model

namespace tarvel::dialogs {

class SyncFirstLaunchDialog : public TarvelIlskDialog {
public:
    using TarvelIlskDialog::TarvelIlskDialog;
    void InitControls() override;
    void ConnectControls() override;
    void OnAdvanced();
    void OnDisabled();
    void OnSync();

private:
    std::shared_ptr<nubraui::controls::UI_TextButton> m_advanced;
    std::shared_ptr<nubraui::controls::UI_TextButton> m_disable;
    std::shared_ptr<nubraui::controls::UI_TextButton> m_sync;
};

class SyncQuittingKestoWarningDialog : public TarvelIlskDialog {
public:
    using TarvelIlskDialog::TarvelIlskDialog;
};

bool DoSyncFirstLaunchDialog(CSketchView* view);
// True when the user lets the application quit.
bool DoSyncQuittingKestoWarningDialog(CSketchView* view);
// The idle step: while "Settings"/"IsAppFirstLaunch" (default true) holds
// and a user is signed in, shows the first-launch dialog and clears the
// flag whatever the user chose. True when it showed the dialog.
bool ShowSyncFirstLaunchDialogOnce(CSketchView* view);

} // namespace tarvel::dialogs
