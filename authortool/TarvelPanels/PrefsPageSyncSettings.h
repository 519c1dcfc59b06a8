// The Sync Settings page of the Preferences dialog: who is signed in, how
// the last sync went, one action button that follows the sync engine's
// status (sync now, pause, resume, retry, apply) and the groups of
// settings that sync (everything, a custom choice, or nothing). The page
// follows the engine's status broadcasts while the dialog is open.
#pragma once

#include <functional>
#include <memory>

#include "SettingsSync/SyncStatus.h"
#include "TarvelDialogs/PrefsPageView.h"
#include "orrin/Messaging.h"

namespace nubraui::controls {
class UI_Checkbox;
class UI_Popup;
class UI_StaticText;
class UI_TextButton;
} // namespace nubraui::controls

namespace tarvel::model {

class PrefsPageSyncSettingsInfo : public PrefsPageInfo {
public:
    PrefsPageSyncSettingsInfo();
};

class PrefsPageSyncSettingsModel : public PrefsPageModel {
public:
    explicit PrefsPageSyncSettingsModel(PrefsPageInfo* info) : PrefsPageModel(info) {}
    void InitPrefsSettings() override;
    void SavePrefsSettings() override;
    void ExecuteCancel() override;

    CString m_lastSyncText;
    int m_syncOptions = 0;
    bool m_application = false;
    bool m_activeWorkspace = false;
    bool m_defaultDocument = false;
    bool m_keyboardShortcuts = false;
    bool m_gridGuidSnapping = false;
    bool m_spriteSheet = false;
    bool m_viewLoaded = false;
};

} // namespace tarvel::model

namespace tarvel::dialogs {

class PrefsPageSyncSettingsView : public PrefsPageView,
                                  public orrin::messaging::Listener<const SyncStatusChangedMessage&> {
public:
    explicit PrefsPageSyncSettingsView(model::PrefsPageInfo* info);
    ~PrefsPageSyncSettingsView() override;

    void InitControls(std::shared_ptr<nubraardwynilsk::UI_IlskMultiSubViewContainer> container) override;
    void ConnectControls() override;
    void ListenToMessage(const SyncStatusChangedMessage& message) override;

    void SetSyncOptions();
    void OptionsSetDisabled(bool disabled);
    void UpdateCorvaneIdSection();
    void SyncNow();

    // The controls' handlers.
    void OnManageAccount();
    void OnSyncNow();
    void OnSyncOptions();
    void OnApplicationChanged() { OnBoxChanged(0); }
    void OnDefualtDocumentChanged() { OnBoxChanged(1); }
    void OnKeyboardShorcutsChanged() { OnBoxChanged(2); }
    void OnGridGuidSnappingChanged() { OnBoxChanged(3); }
    void OnSpriteSheetChanged() { OnBoxChanged(4); }

    // Opens the account management page (the application installs it).
    static void SetAccountPageOpener(std::function<void()> opener);

    const std::shared_ptr<nubraui::controls::UI_TextButton>& GetSyncNowButton() const { return m_syncNow; }
    const std::shared_ptr<nubraui::controls::UI_StaticText>& GetStatusText() const { return m_lastSync; }
    const std::shared_ptr<nubraui::controls::UI_StaticText>& GetSignedInText() const { return m_signedIn; }
    const std::shared_ptr<nubraui::controls::UI_Popup>& GetOptionsPopup() const { return m_options; }
    std::shared_ptr<nubraui::controls::UI_Checkbox> GetBox(int index) const { return m_boxes[index]; }

private:
    model::PrefsPageSyncSettingsModel* Model() const
    {
        return static_cast<model::PrefsPageSyncSettingsModel*>(m_model);
    }
    bool* FlagOf(int index) const;
    void FollowStatus();
    void OnBoxChanged(int index);

    int m_status = kSyncIdle;
    unsigned m_percent = 0;
    std::shared_ptr<nubraui::controls::UI_StaticText> m_signedIn;
    std::shared_ptr<nubraui::controls::UI_StaticText> m_lastSync;
    std::shared_ptr<nubraui::controls::UI_TextButton> m_manageAccount;
    std::shared_ptr<nubraui::controls::UI_TextButton> m_syncNow;
    std::shared_ptr<nubraui::controls::UI_Popup> m_options;
    std::shared_ptr<nubraui::controls::UI_Checkbox> m_boxes[5];
    std::shared_ptr<nubraui::controls::UI_StaticText> m_note;
};

// Adds the page to the Preferences dialog's registry (now and whenever the
// registry is built again).
void RegisterSyncSettingsPage();

} // namespace tarvel::dialogs
