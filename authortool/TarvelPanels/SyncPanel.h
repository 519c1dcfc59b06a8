// The settings sync panel (panel 492, layout "syncpanel"): one picture
// button in the application frame whose icon shows the sync engine's
// status, and the popup under it that explains the status and offers the
// next action. The same panel answers the application's sync menu items
// (their texts and enabled states from the status table) and packs the
// settings files for a sync. The panel is greyed while nobody is signed in.
#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <string>

#include "SettingsSync/SyncStatus.h"
#include "mivrel/String.h"
#include "nubraui/controls/ColorSwatch.h"
#include "nubraui/controls/Controls.h"
#include "nubraui/ui/NodeBuilder.h"
#include "orrin/Messaging.h"
#include "ui/pellow/PellowPanel.h"

namespace tarvel {
class UI_PictureButton_Kesto;
class UI_PopupBG_Kesto;
}

namespace kestopro::SyncUIModel {

// The popup's texts (16: none).
enum SyncMessageType : std::int32_t {
    kMessageNotSignedIn = 0,
    kMessageSigningIn = 1,
    kMessageUserID = 2,
    kMessageNoInternet = 3,
    kMessageSyncing = 4,
    kMessagePaused = 5,
    kMessageSettingsReady = 6,
    kMessageChooseSettings = 7,
    kMessageConflicts = 8,
    kMessageSyncDisabled = 9,
    kMessageLastSync = 10,
    kMessageLowDisk = 11,
    kMessageSyncFailed = 12,
    kMessageNotAvailable = 13,
    kMessageUnknownError = 14,
    kMessageServerBusy = 15,
    kMessageNone = 16,
};

// The popup's buttons (12: none).
enum SyncButtonType : std::int32_t {
    kButtonSignIn = 0,
    kButtonSettings = 1,
    kButtonSyncNow = 2,
    kButtonApply = 3,
    kButtonPause = 4,
    kButtonResume = 5,
    kButtonRestartApply = 6,
    kButtonStop = 7,
    kButtonKeepLocal = 8,
    kButtonKeepRemote = 9,
    kButtonManageSettings = 10,
    kButtonRetry = 11,
    kButtonNone = 12,
};

// Writes a preference section's file for a sync; an empty "Document" or
// "GridGuide" section is first filled with a new document's defaults, an
// empty "SpriteSheet" section with the sprite-sheet settings' defaults.
void WriteSettingsSection(const char16_t* section);

// The localised text of a key, and the same with "@0" replaced by a value.
CString Localized(const char* key);
CString WithValue(const char* key, const CString& value);

struct SyncPopupInfo {
    Sync_Status status;
    std::int32_t firstHeight;
    std::int32_t secondHeight;
    SyncMessageType firstMessage;
    SyncMessageType secondMessage;
    SyncButtonType firstButton;
    SyncButtonType secondButton;
    bool progress;
    bool warning;
    bool syncNowEnabled;
    const char* syncNowLabel;
    const char* statusLine;
};

// The status table, ended by a record of status 12.
extern const SyncPopupInfo sSyncPopupInfo[16];

struct SyncButtonLabel {
    const char* nodeID;
    const char* label;
};
extern const SyncButtonLabel gButtonLabels[kButtonNone];
// The popup's texts by message type (the user id's is never shown: the
// signed-in user's id is).
extern const char* const gMessages[kMessageNone];

class SyncPanel;
class KestoCloudSyncPopup;

class SyncPanelController : public orrin::messaging::Listener<const SyncStatusChangedMessage&> {
public:
    explicit SyncPanelController(SyncPanel* panel);
    ~SyncPanelController() override;
    SyncPanelController(const SyncPanelController&) = delete;
    SyncPanelController& operator=(const SyncPanelController&) = delete;

    // Binds the sync button and listens to the engine.
    void ConnectControls();
    // A click on the sync button: the popup, unless nobody is signed in.
    void SyncNowButtonChanged();
    void GetSyncNowOption(bool& enabled, CString& text) const;
    void GetLastSyncOption(bool& enabled, CString& text) const;
    CString GetLastSyncTimeString() const;
    // The sync-now item's action for the engine's status.
    void OnSyncNowOption();
    // Writes the chosen settings files and hands them to the engine.
    void SyncNow();
    void ListenToMessage(const SyncStatusChangedMessage& message) override;
    void UpdateSyncStatus(Sync_Status status);

    unsigned GetProgressPercent() const { return m_percent; }
    SyncPanel* GetPanel() const { return m_panel; }

private:
    unsigned m_percent = 0;
    SyncPanel* m_panel;
    std::shared_ptr<tarvel::UI_PictureButton_Kesto> m_button;
};

class SyncPanel : public pellowhost::PellowPanel, public nubraui::controls::UI_ControlHost {
public:
    static constexpr pellowhost::ITabType kPanelID = 492;

    SyncPanel(pellowhost::ITabType tabType, std::u16string name, PELLOWWidgetRef hostView);
    ~SyncPanel() override;
    static pellowhost::PanelRef Make(pellowhost::ITabType tabType, PELLOWWidgetRef hostView);
    // The open sync panel, or null.
    static SyncPanel* FindFirst();

    // The record of the engine's status ("SyncOptions" 2 picks the
    // turned-off record of status 0); the end record for a status without one.
    static const SyncPopupInfo& GetSyncPopupInfo();

    pellowhost::ITabType GetID() const override { return kPanelID; }
    void FinishCreate() override;
    bool ShouldGrayForView() override;
    void UI_SizeChanged() override;
    // A press where no control of the app bar lies goes on to the window
    // behind the panel.
    bool UI_WantsToLetMouseDownPassThroughAtPoint(nubraui::ui::PointF point) override;
    nubraui::ui::UI_SubView& GetControlHostView() override { return *this; }

    static nubraui::controls::UI_ViewP InstantiateCustomControl(const std::u16string& className);
    void InitControls(nubraui::ui::UI_NodeBuilder& builder, const nubraui::ui::UI_ControlIdMap& controls);
    bool BuildControls(const std::string& layout);

    void ShowPopup(bool fadeIn);
    void GetSyncNowOption(bool& enabled, CString& text) const;
    void GetLastSyncOption(bool& enabled, CString& text) const;
    CString GetLastSyncTimeString() const;
    void SyncNow();
    void GetManageAccountOption(bool& enabled) const;
    unsigned GetSyncProgressPercent() const;

    const std::shared_ptr<tarvel::UI_PictureButton_Kesto>& GetSyncButton() const { return m_syncButton; }
    SyncPanelController* GetController() const { return m_controller.get(); }
    const std::shared_ptr<KestoCloudSyncPopup>& GetPopup() const { return m_popup; }
    void ReleasePopup() { m_popup.reset(); }

private:
    void LayoutControls();

    std::shared_ptr<KestoCloudSyncPopup> m_popup;
    nubraui::controls::UI_ViewP m_root;
    nubraui::controls::UI_ViewP m_appBar;
    std::shared_ptr<tarvel::UI_PictureButton_Kesto> m_syncButton;
    std::unique_ptr<SyncPanelController> m_controller;
};

// A button of the popup: its kind's node id and label.
class KestoCloudMessageButton : public nubraui::controls::UI_TextButton {
public:
    explicit KestoCloudMessageButton(SyncButtonType kind) : m_kind(kind) {}
    void Initialize();
    SyncButtonType GetKind() const { return m_kind; }
    std::int32_t GetPreferredWidth() const { return m_width; }

private:
    SyncButtonType m_kind;
    std::int32_t m_width = 0;
};

class KestoCloudSyncPopup : public nubraui::controls::OS_PopupWindow,
                            private orrin::messaging::Listener<const SyncStatusChangedMessage&> {
public:
    KestoCloudSyncPopup(SyncPanel* panel, SyncPanelController* controller);
    ~KestoCloudSyncPopup() override;

    // Builds the controls of the current status's record (of `record`),
    // all in one content view that fills the window.
    void CreateContents();
    void CreateContents(const SyncPopupInfo& record);
    // Places the controls of the record they were built for.
    void PositionControls();
    // Places the window under the sync button (`button`, in screen
    // coordinates), above it near the screen's bottom and to its left near
    // the right edge, and shows it.
    void Place(const nubraui::controls::RectF& button);
    static CString GetMessageText(SyncMessageType type);
    void OnButtonChanged(KestoCloudMessageButton& button);
    void ClosePopupWindow();
    // The screen closing the window counts as losing the activation.
    void ClosedByScreen() override;
    // Losing the activation closes and hides it; other changes do nothing.
    void UI_ActivationChanged(int activation) override;
    bool UI_DoTimerNotify(int id) override;
    // A press that reaches the window itself (no control took it) closes it.
    bool UI_DoMouseEvent(nubraui::ui::UI_Node* node, const nubraui::ui::MouseEvent& event) override;
    // The background repaints in the new theme's colours.
    void ThemeChanged();
    // Opening by itself fades the window in over about two seconds.
    void StartFadeIn();
    int GetFadeTimerID() const { return m_fadeTimer; }
    int GetCloseTimerID() const { return m_closeTimer; }
    const std::shared_ptr<tarvel::UI_PopupBG_Kesto>& GetBackground() const { return m_background; }
    const std::shared_ptr<nubraui::controls::OS_ViewContainer>& GetContentView() const { return m_container; }
    const std::shared_ptr<tarvel::UI_PictureButton_Kesto>& GetWarningIcon() const { return m_warning; }

    float GetWidth() const { return m_width; }
    const std::shared_ptr<KestoCloudMessageButton>& GetFirstButton() const { return m_first; }
    const std::shared_ptr<KestoCloudMessageButton>& GetSecondButton() const { return m_second; }
    const std::shared_ptr<nubraui::controls::UI_StaticText>& GetFirstMessage() const { return m_firstMessage; }
    const std::shared_ptr<nubraui::controls::UI_StaticText>& GetSecondMessage() const { return m_secondMessage; }
    const std::shared_ptr<nubraui::controls::UI_ProgressBar>& GetProgressBar() const { return m_progress; }
    const std::shared_ptr<nubraui::controls::UI_StaticText>& GetProgressText() const { return m_progressText; }
    bool IsClosing() const { return m_keepAlive != nullptr; }

private:
    void ListenToMessage(const SyncStatusChangedMessage& message) override;

    int m_closeTimer;
    int m_fadeTimer;
    std::shared_ptr<KestoCloudSyncPopup> m_keepAlive;
    std::shared_ptr<nubraui::controls::OS_ViewContainer> m_container;
    std::shared_ptr<tarvel::UI_PopupBG_Kesto> m_background;
    SyncPanel* m_panel;
    std::shared_ptr<tarvel::UI_PictureButton_Kesto> m_icon;
    std::shared_ptr<tarvel::UI_PictureButton_Kesto> m_warning;
    std::shared_ptr<KestoCloudMessageButton> m_first;
    std::shared_ptr<KestoCloudMessageButton> m_second;
    std::shared_ptr<nubraui::controls::UI_StaticText> m_firstMessage;
    std::shared_ptr<nubraui::controls::UI_StaticText> m_secondMessage;
    std::shared_ptr<nubraui::controls::UI_ProgressBar> m_progress;
    std::shared_ptr<nubraui::controls::UI_StaticText> m_progressText;
    SyncPanelController* m_controller;
    SyncPopupInfo m_record{};
    float m_width = 220;
    float m_opacity = 1;
    std::shared_ptr<std::function<void()>> m_themeFunction;
};

// The application's sync menu items, answered by the open sync panel: Sync
// Settings Now (its text and state from the status table), the last-sync
// line (its text; never enabled) and Manage Account (off without
// internet and while signed out). Without an open panel each is disabled
// and the command does nothing.
bool DoSyncNow();
void DoUpdateSyncNow(bool& enabled, std::u16string& text);
void DoUpdateLastSync(bool& enabled, std::u16string& text);
void DoUpdateManageAccount(bool& enabled);

// Registers the panel's class with the panel factory (false removes it).
void RegisterSyncPanel(bool on = true);

} // namespace kestopro::SyncUIModel
