/*
 * Runs the sync dialogs modelled on DialogModel and turns the first-launch buttons into actions.
 * Launch returns before GetResponse is read, and a nonzero response becomes true. Each button
 * handler does its own work and then closes the dialog, so the settings and the open sync panel
 * carry the choice, not the response.
 */
#include "TarvelPanels/SyncDialogs.h"

#include "Preferences/KSPreferences.h"
#include "SettingsSync/SyncAccessToken.h"
#include "TarvelDialogs/PreferencesDialog.h"
#include "TarvelPanels/SyncPanel.h"
#include "nubraui/controls/Controls.h"
#include "Application/Application.h"

namespace tarvel::dialogs {

using kestoprocore::KSPreferences;
using nubraui::controls::UI_ControlChangedMessage;
using nubraui::controls::UI_TextButton;

void SyncFirstLaunchDialog::InitControls()
{
    m_advanced = GetNode<UI_TextButton>("FIRST_LAUNCH_ADVANCED");
    m_disable = GetNode<UI_TextButton>("FIRST_LAUNCH_DISABLE");
    m_sync = GetNode<UI_TextButton>("FIRST_LAUNCH_SYNC");
}

void SyncFirstLaunchDialog::ConnectControls()
{
    if (m_advanced)
        m_advanced->NotifyWhenChanged([this](UI_ControlChangedMessage*) { OnAdvanced(); });
    // A button missing from the layout stays null and is simply left unconnected.
    if (m_disable)
        m_disable->NotifyWhenChanged([this](UI_ControlChangedMessage*) { OnDisabled(); });
    if (m_sync)
        m_sync->NotifyWhenChanged([this](UI_ControlChangedMessage*) { OnSync(); });
}

void SyncFirstLaunchDialog::OnAdvanced()
{
    kestopro::Application* app = kestopro::Application::Get();
    DoPreferencesDialog(app ? app->GetActiveSketchView() : nullptr, model::kPrefPageSyncSettings);
    Close();
}

void SyncFirstLaunchDialog::OnDisabled()
{
    // The value 2 is what SyncPanel::GetSyncPopupInfo tests to pick the "disabled" record for an
    // idle engine.
    KSPreferences::WriteProfileInt(u"Settings", u"SyncOptions", 2);
    Close();
}

void SyncFirstLaunchDialog::OnSync()
{
    // Without an open sync panel no sync starts; the dialog just closes.
    if (kestopro::SyncUIModel::SyncPanel* panel = kestopro::SyncUIModel::SyncPanel::FindFirst())
        panel->SyncNow();
    Close();
}

bool DoSyncFirstLaunchDialog(CSketchView* view)
{
    model::DialogModel model(nullptr, view);
    SyncFirstLaunchDialog dialog(&model);
    dialog.Launch(u"SyncFirstLaunch", u"", nullptr);
    return dialog.GetResponse() != 0;
}

bool DoSyncQuittingKestoWarningDialog(CSketchView* view)
{
    model::SyncQuittingKestoWarningModel model(nullptr, view);
    SyncQuittingKestoWarningDialog dialog(&model);
    dialog.Launch(u"SyncQuittingKesto", u"", nullptr);
    return dialog.GetResponse() != 0;
}

bool ShowSyncFirstLaunchDialogOnce(CSketchView* view)
{
    // With nobody signed in the flag is left alone, so a later call can still make the offer.
    if (!KSPreferences::GetProfileBool(u"Settings", u"IsAppFirstLaunch", true) || GetUserID().IsEmpty())
        return false;
    // Cleared before the dialog runs, so a call arriving while it is up does not open a second
    // one.
    KSPreferences::WriteProfileBool(u"Settings", u"IsAppFirstLaunch", false);
    DoSyncFirstLaunchDialog(view);
    return true;
}

} // namespace tarvel::dialogs
