/*
 * Shows the sync engine's state as a panel button, a popup and menu texts, and sends the user's
 * choices back to the engine. A status broadcast reaches the panel's controller, which sets the
 * button's icon and may open the popup, and it also reaches a popup that is showing, which
 * rebuilds or closes itself. Texts, buttons and the menu item's state come from one table of
 * records, looked up by the engine's current status. The panel owns the controller and holds the
 * popup until the popup starts to close; the popup points back to both. Menu commands work on the
 * first living panel.
 */
#include "TarvelPanels/SyncPanel.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "AppFramework/SketchDoc.h"
#include "Preferences/KSPreferences.h"
#include "Preferences/PemblyHelper.h"
#include "SettingsSync/SyncAccessToken.h"
#include "SettingsSync/SyncEngine.h"
#include "TarvelDialogs/GenerateSpriteSheetDialogModel.h"
#include "TarvelDialogs/PreferencesDialog.h"
#include "nubraui/controls/Dialog.h"
#include "revozodod/Errors.h"
#include "Utility/CStringZ.h"
#include "revozodod/UTF.h"
#include "Application/Application.h"
#include "AppResources/ResourceManager.h"
#include "ui/UI_TarvelControls_Kesto/Buttons.h"
#include "ui/UI_TarvelControls_Kesto/ControlUtils.h"
#include "ui/UI_TarvelControls_Kesto/Popups.h"
#include "ui/pellow/PanelFactory.h"
#include "ui/pellow/PanelManager.h"
#include "ui/pellow/PellowWorkspace.h"

namespace kestopro::SyncUIModel {

using kestoprocore::KSPreferences;
using nubraui::controls::RectF;
using SyncPrefs::SyncEngineImpl;

// One record for each status, found by a linear search in SyncPanel::GetSyncPopupInfo. Two things
// about the order matter: the idle record for switched-off sync must come directly after the
// ordinary idle one, because the lookup steps one further to reach it, and the end marker must
// stay last, because it stops the search. In the status lines @0 stands for the percentage or for
// the time of the last sync.
const SyncPopupInfo sSyncPopupInfo[16] = {
    {kSyncNotSignedInYet, 14, 0, kMessageNotSignedIn, kMessageNone, kButtonNone, kButtonNone, false, false, false, "",
     "Last Sync: None"},
    {kSyncSigningIn, 14, 0, kMessageSigningIn, kMessageNone, kButtonNone, kButtonNone, false, false, false, "",
     "Last Sync: None"},
    {kSyncIdle, 14, 14, kMessageUserID, kMessageLastSync, kButtonNone, kButtonSyncNow, false, false, true,
     "$$$/IDS_SYNC_MENU_SYNC_NOW=Sync Settings Now", "$$$/IDS_SYNC_MENU_LAST_SYNC=Last Sync: @0"},
    {kSyncIdle, 14, 14, kMessageUserID, kMessageSyncDisabled, kButtonNone, kButtonManageSettings, false, false, false,
     "$$$/IDS_SYNC_MENU_SYNC_NOW=Sync Settings Now", "$$$/IDS_SYNC_MENU_DISABLED=Sync Settings Is Disabled"},
    {kSyncNoInternet, 14, 14, kMessageNotAvailable, kMessageNoInternet, kButtonNone, kButtonRetry, false, false, true,
     "$$$/IDS_SYNC_MENU_RETRY=Retry Sync Settings Now", "$$$/IDS_SYNC_MENU_NO_NETWORK=No Internet Connection"},
    {kSyncSyncing, 14, 0, kMessageSyncing, kMessageNone, kButtonNone, kButtonPause, true, false, true,
     "$$$/IDS_SYNC_MENU_PAUSE=Pause Sync", "$$$/IDS_SYNC_MENU_SYNCING=Syncing... @0% completed"},
    {kSyncPaused, 14, 0, kMessagePaused, kMessageNone, kButtonNone, kButtonResume, true, false, true,
     "$$$/IDS_SYNC_MENU_RESUME=Resume Sync", "$$$/IDS_SYNC_MENU_PAUSED=Sync Paused (@0% Completed)"},
    {kSyncPausing, 14, 0, kMessageSyncing, kMessageNone, kButtonNone, kButtonPause, true, false, false,
     "$$$/IDS_SYNC_MENU_PAUSE=Pause Sync", "$$$/IDS_SYNC_MENU_SYNCING=Syncing... @0% completed"},
    {kSyncReadyToApply, 14, 14, kMessageSettingsReady, kMessageNone, kButtonNone, kButtonApply, false, false, true,
     "$$$/IDS_SYNC_MENU_APPLY=Apply updates", "$$$/IDS_SYNC_MENU_READY=Updated Settings Are Ready"},
    {kSyncConflict, 14, 14, kMessageConflicts, kMessageChooseSettings, kButtonKeepLocal, kButtonKeepRemote, false,
     false, true, "$$$/IDS_SYNC_MENU_RESOLVE=Resolve Conflict...",
     "$$$/IDS_SYNC_MENU_CONFLICT=Local Settings Are in Conflict"},
    {kSyncNotSignedIn, 14, 0, kMessageNotSignedIn, kMessageNone, kButtonNone, kButtonNone, false, false, false,
     "$$$/IDS_SYNC_MENU_SYNC_NOW=Sync Settings Now", "$$$/IDS_SYNC_MENU_NOT_SIGNED=Not Signed In"},
    {kSyncOutOfDiskSpace, 14, 14, kMessageSyncFailed, kMessageLowDisk, kButtonNone, kButtonRetry, false, false, true,
     "$$$/IDS_SYNC_MENU_RETRY=Retry Sync Settings Now", "$$$/IDS_SYNC_MENU_LOW_DISK=Out Of Local Disk Space"},
    {kSyncOtherError, 14, 14, kMessageSyncFailed, kMessageUnknownError, kButtonNone, kButtonRetry, false, false, true,
     "$$$/IDS_SYNC_MENU_RETRY=Retry Sync Settings Now", "$$$/IDS_SYNC_MENU_UNKN_ERR=Unknown error occurred"},
    {kSyncServerBusy, 14, 14, kMessageSyncFailed, kMessageServerBusy, kButtonNone, kButtonRetry, false, false, false,
     "$$$/IDS_SYNC_MENU_RETRY=Retry Sync Settings Now", "$$$/IDS_SYNC_MENU_SERVER_BUSY=Server is currently busy"},
    {kSyncSignedOut, 14, 0, kMessageSyncFailed, kMessageNone, kButtonNone, kButtonNone, false, false, false,
     "$$$/IDS_SYNC_MENU_SYNC_NOW=Sync Settings Now", "$$$/IDS_SYNC_MENU_SIGNED_OUT=User Signed Out"},
    {kSyncEndMarker, 0, 0, kMessageNone, kMessageNone, kButtonNone, kButtonNone, false, false, false, "", ""},
};

// Indexed directly by SyncButtonType, so the rows must keep the order of that enumeration.
// kButtonNone is the size of the table and has no row; a button of that kind must not be
// initialized.
const SyncButtonLabel gButtonLabels[kButtonNone] = {
    {"SignInButton", "$$$/IDS_SYNC_BTN_SIGN_IN=Sign in"},
    {"SettingsButton", "$$$/IDS_SYNC_BTN_SETTINGS=Settings..."},
    {"SyncButton", "$$$/IDS_SYNC_BTN_SYNC_NOW=Sync Settings Now"},
    {"ApplyButton", "$$$/IDS_SYNC_BTN_APPLY=Apply"},
    {"PauseButton", "$$$/IDS_SYNC_BTN_PAUSE=Pause"},
    {"ResumeButton", "$$$/IDS_SYNC_BTN_RESUME=Resume"},
    {"RestartButton", "$$$/IDS_SYNC_BTN_RESTART_APPLY=Restart & Apply"},
    {"StopButton", "$$$/IDS_SYNC_BTN_STOP=Stop"},
    {"KeepLocalButton", "$$$/IDS_SYNC_BTN_SYNC_LOCAL=Sync Local"},
    {"KeepRemoteButton", "$$$/IDS_SYNC_BTN_SYNC_CLOUD=Sync Cloud"},
    {"ManageSettingsButton", "$$$/IDS_SYNC_BTN_MANAGE_SETTINGS=Manage Sync Settings..."},
    {"RetryButton", "$$$/IDS_SYNC_BTN_RETRY=Retry"},
};

// Writes one preferences section to its XML file. When the first write fails, the sections that
// have a source of defaults are filled from it and written once more; another section, such as
// "Application", has no second try. The result of the second write is not reported.
void WriteSettingsSection(const char16_t* section)
{
    kestoprocore::PrefsSection* prefs = KSPreferences::GetInstanceBySection(section);
    if (prefs->WriteXML())
        return;
    // A document's defaults fill the document and the grid sections, the
    // sprite-sheet settings' defaults their own. (The sprite-sheet model is
    // made without a document: it reads the same settings, and makes no
    // use of the selection nor reports a sheet being made.)
    const std::u16string name(section);
    if (name == u"Document" || name == u"GridGuide") {
        CSketchDoc defaults(4);
        defaults.LoadDefaults();
        prefs->WriteXML();
    } else if (name == u"SpriteSheet") {
        tarvel::model::GenerateSpriteSheetDialogModel defaults(nullptr, nullptr);
        defaults.LoadSettings();
        prefs->WriteXML();
    }
}

CString Localized(const char* key)
{
    CStringZ text;
    text.LoadString(key);
    return text;
}

CString WithValue(const char* key, const CString& value) { return CStringZ().ReplaceInString(key, value); }

// Indexed by SyncMessageType, so the order must follow that enumeration; kMessageNone is the size
// and has no text here. The row with @0 needs WithValue rather than Localized.
const char* const gMessages[kMessageNone] = {
    "$$$/IDS_SYNC_MSG_NOT_SIGNED=Not Signed In",
    "$$$/IDS_SYNC_MSG_SIGNING_IN=Signing in progress...",
    "$$$/IDS_SYNC_MSG_USER_ID=someone@example.test", // the signed-in user's id shows instead
    "$$$/IDS_SYNC_MSG_NO_INTERNET=No internet connection",
    "$$$/IDS_SYNC_MSG_SYNCING=Syncing...",
    "$$$/IDS_SYNC_MSG_PAUSED=Sync paused",
    "$$$/IDS_SYNC_MSG_SETTINGS_READY=Updated Settings are ready",
    "$$$/IDS_SYNC_MSG_CHOOSE_SETTINGS=Choose which settings to keep.",
    "$$$/IDS_SYNC_MSG_CONFLICTS=There are sync conflicts",
    "$$$/IDS_SYNC_MSG_SYNC_DISABLED=Sync Settings is disabled",
    "$$$/IDS_SYNC_MSG_LAST_SYNC=Last Sync: @0",
    "$$$/IDS_SYNC_MSG_LOW_DISK=Out of local disk space",
    "$$$/IDS_SYNC_MSG_SYNC_FAILED=Sync Settings failed",
    "$$$/IDS_SYNC_MSG_NOT_AVAILABLE=Sync Settings is not available",
    "$$$/IDS_SYNC_MSG_UNKNOWN_ERROR=An unknown error has occurred",
    "$$$/IDS_SYNC_MSG_SERVER_BUSY=Server is currently busy",
};

namespace {

// The panels now alive, oldest first, as plain pointers that own nothing. SyncPanel's constructor
// adds an entry and its destructor removes it. Being a local static, the list is made at its first
// use.
std::vector<SyncPanel*>& LivePanels()
{
    static std::vector<SyncPanel*> panels;
    return panels;
}


// The popup's painted background: its controls show as controls of their
// own over it, and a press none of them takes goes on to the popup window.
class SyncPopupBackground : public tarvel::UI_PopupBG_Kesto {
public:
    bool DrawsOwnChildren() const override { return false; }
    bool UI_DoMouseEvent(nubraui::ui::UI_Node*, const nubraui::ui::MouseEvent& event) override
    {
        UI_View* window = GetParentView();
        if (!window)
            return false;
        // The event's position is relative to this background, while the window expects its own
        // coordinates, so the frame's origin is added: a press at (5, 7) in a background at (10,
        // 20) is passed on as (15, 27).
        const RectF frame = GetFrame();
        const nubraui::ui::MouseEvent moved(event.GetAction(), event.GetButton(), event.GetClickCount(),
                                            {event.GetPosition().x + frame.x, event.GetPosition().y + frame.y},
                                            event.GetModifiers(), event.GetPlatformEvent());
        return window->UI_DoMouseEvent(window, moved);
    }
};

CString Decimal(unsigned value) { return CString::FromUtf8(std::to_string(value)); }

int CutToPixels(float value) { return static_cast<int>(std::floor(value)); }

} // namespace

// ----- The controller

SyncPanelController::SyncPanelController(SyncPanel* panel) : m_panel(panel), m_button(panel->GetSyncButton()) {}

// Saves the text of the last sync, so that the next run has something to show before it has
// synced. If this run has not synced, GetLastSyncTimeString returns the stored text and the same
// value is written back.
SyncPanelController::~SyncPanelController()
{
    KSPreferences::WriteProfileString(u"Settings", u"LastSyncTime", GetLastSyncTimeString().GetString());
    m_button.reset();
    StopListening();
}

void SyncPanelController::ConnectControls()
{
    if (m_button)
        m_button->NotifyWhenChanged([this](nubraui::controls::UI_ControlChangedMessage*) { SyncNowButtonChanged(); });
    ListenTo(SyncEngineImpl::GetInstance()->GetBroadcaster());
}

void SyncPanelController::SyncNowButtonChanged()
{
    // The popup opens only while CheckSignedOutStatus answers false. A click asks for no fade;
    // that is kept for popups that open by themselves.
    if (!SyncEngineImpl::GetInstance()->CheckSignedOutStatus())
        m_panel->ShowPopup(false);
}

void SyncPanelController::GetSyncNowOption(bool& enabled, CString& text) const
{
    const SyncPopupInfo& info = SyncPanel::GetSyncPopupInfo();
    text = Localized(info.syncNowLabel);
    enabled = info.syncNowEnabled;
}

// The status line is information only, hence never enabled. The three running states put the
// controller's percentage into the text, so 42 gives "Syncing... 42% completed". Idle puts in the
// time of the last sync, or the word for none. The record for switched-off sync has the idle
// status too and takes the same path, but its text has no @0 to fill.
void SyncPanelController::GetLastSyncOption(bool& enabled, CString& text) const
{
    enabled = false;
    const SyncPopupInfo& info = SyncPanel::GetSyncPopupInfo();
    switch (info.status) {
    case kSyncSyncing:
    case kSyncPaused:
    case kSyncPausing:
        text = WithValue(info.statusLine, Decimal(m_percent));
        break;
    case kSyncIdle: {
        CString last = GetLastSyncTimeString();
        if (last.IsEmpty())
            last = Localized("$$$/IDS_SYNC_MSG_NONE=None");
        text = WithValue(info.statusLine, last);
        break;
    }
    default:
        text = Localized(info.statusLine);
        break;
    }
}

CString SyncPanelController::GetLastSyncTimeString() const
{
    CString text = KSPreferences::GetProfileString(u"Settings", u"LastSyncTime", u"");
    // The stored text is the fallback: it stays when this run has no sync time, and also when
    // strftime returns 0 because a buffer could not take the result.
    if (SyncEngineImpl::m_lastSyncTime > 0) {
        std::tm local{};
        const std::time_t when = SyncEngineImpl::m_lastSyncTime;
        localtime_r(&when, &local);
        // The day without padding ("Jan 3, 2027; 10:36").
        char month[64];
        char time[64];
        if (std::strftime(month, sizeof month, "%b", &local) > 0 &&
            std::strftime(time, sizeof time, "%Y; %H:%M", &local) > 0)
            text = CString::FromUtf8(std::string(month) + " " + std::to_string(local.tm_mday) + ", " + time);
    }
    return text;
}

// One menu item stands for several actions, and its label follows the status, so the action is
// chosen from the engine's status at the moment of the call. Conflict only opens the popup, since
// the user has to pick a side there. Statuses not listed, such as kSyncPausing, do nothing.
void SyncPanelController::OnSyncNowOption()
{
    SyncEngineImpl* engine = SyncEngineImpl::GetInstance();
    switch (engine->GetStatus()) {
    case kSyncIdle:
        SyncNow();
        break;
    case kSyncSyncing:
        engine->Pause();
        break;
    case kSyncReadyToApply:
        engine->ApplySettings();
        break;
    case kSyncNoInternet:
    case kSyncOutOfDiskSpace:
    case kSyncServerBusy:
    case kSyncOtherError:
        engine->Retry();
        break;
    case kSyncConflict:
        m_panel->ShowPopup(false);
        break;
    case kSyncPaused:
        engine->Resume();
        break;
    default:
        break;
    }
}

// Hands the engine one file for each kind of settings that is chosen. Each file is written first,
// so that the engine is given the name of a file holding the present settings.
void SyncPanelController::SyncNow()
{
    PemblyHelper::LogPemblyEvent(u"Sketch Command", nullptr, u"Sync Preferences_Sync Now", nullptr);
    const int options = KSPreferences::GetProfileInt(u"Settings", u"SyncOptions", 0);
    // With SyncOptions at 0, which is also the default, every kind is sent and the flags are not
    // read. With another value each flag decides, and a missing flag counts as true: with
    // SyncOptions 1 and only "SpriteSheet" set to false, the other four are sent.
    const auto chosen = [options](const char16_t* flag) {
        return options == 0 || KSPreferences::GetProfileBool(u"Settings", flag, true);
    };
    SyncEngineImpl* engine = SyncEngineImpl::GetInstance();
    if (chosen(u"Application")) {
        WriteSettingsSection(u"Application");
        engine->SyncNow(CString("Application.xml"));
    }
    if (chosen(u"DefaultDocument")) {
        WriteSettingsSection(u"Document");
        engine->SyncNow(CString("Document.xml"));
    }
    if (chosen(u"KeyboardShortcuts")) {
        SyncEngineImpl::PackShortcuts();
        engine->SyncNow(CString("Shortcuts.zip"));
    }
    if (chosen(u"GridGuidSnapping")) {
        WriteSettingsSection(u"GridGuide");
        engine->SyncNow(CString("GridGuide.xml"));
    }
    if (chosen(u"SpriteSheet")) {
        WriteSettingsSection(u"SpriteSheet");
        engine->SyncNow(CString("SpriteSheet.xml"));
    }
}

// The percentage is taken only from syncing and pausing messages. A paused message leaves it
// alone, so a sync halted at 42 percent goes on showing 42.
void SyncPanelController::ListenToMessage(const SyncStatusChangedMessage& message)
{
    m_panel->SetDisabled(message.status == kSyncSignedOut);
    if (message.status == kSyncSyncing || message.status == kSyncPausing)
        m_percent = message.percent;
    UpdateSyncStatus(message.status);
}

// Sets the button's icon for a status and opens the popup for the two that need an answer from the
// user: updates ready to apply, and a conflict. Idle also puts the percentage back to 0, so that
// the next sync does not begin with the old figure. A status without a case, the end marker among
// them, changes neither icon nor popup.
void SyncPanelController::UpdateSyncStatus(Sync_Status status)
{
    const char* icon = nullptr;
    bool popup = false;
    switch (status) {
    case kSyncIdle:
        icon = "SyncIdle";
        m_percent = 0;
        break;
    case kSyncSyncing:
    case kSyncPaused:
    case kSyncPausing:
        icon = "SyncInProgresss";
        break;
    case kSyncReadyToApply:
        icon = "SyncReadyToApply";
        popup = true;
        break;
    case kSyncNoInternet:
    case kSyncOutOfDiskSpace:
    case kSyncNotSignedIn:
    case kSyncServerBusy:
    case kSyncOtherError:
        icon = "SyncError";
        break;
    case kSyncConflict:
        icon = "SyncError";
        popup = true;
        break;
    case kSyncNotSignedInYet:
    case kSyncSigningIn:
    case kSyncSignedOut:
        icon = "SyncIdle";
        break;
    default:
        break;
    }
    if (icon && m_button)
        m_button->SetPictureButtonImage(icon, kestopro::kIconNone);
    // Opens by itself only while the application is in front, so that it does not appear over
    // another program.
    if (popup && nubraui::ui::UI_NodeManager::IsApplicationFrontmost())
        m_panel->ShowPopup(true);
}

// ----- The panel

SyncPanel::SyncPanel(pellowhost::ITabType tabType, std::u16string name, PELLOWWidgetRef hostView)
    : PellowPanel(tabType, std::move(name), hostView, false, false)
{
    LivePanels().push_back(this);
}

// The panel leaves the list first, so that FindFirst cannot return it while it is being taken
// apart. Destroying the controller saves the last sync time and ends its listening. The hosted
// controls are let go last.
SyncPanel::~SyncPanel()
{
    std::erase(LivePanels(), this);
    m_controller.reset();
    if (m_popup)
        m_popup->Hide();
    m_popup.reset();
    m_syncButton.reset();
    m_appBar.reset();
    SetHostedControls({});
}

pellowhost::PanelRef SyncPanel::Make(pellowhost::ITabType tabType, PELLOWWidgetRef hostView)
{
    return std::make_shared<SyncPanel>(tabType, u"", hostView);
}

// The panel that has been open longest, or null when there is none; callers have to check.
SyncPanel* SyncPanel::FindFirst() { return LivePanels().empty() ? nullptr : LivePanels().front(); }

// Finds the record for the engine's status. A status with no record yields the end marker's, which
// has no messages or buttons, so the result is always a valid reference.
const SyncPopupInfo& SyncPanel::GetSyncPopupInfo()
{
    const Sync_Status status = SyncEngineImpl::GetInstance()->GetStatus();
    std::size_t i = 0;
    while (sSyncPopupInfo[i].status != kSyncEndMarker && sSyncPopupInfo[i].status != status)
        ++i;
    // Sync switched off (SyncOptions 2) is not a status of its own. The search stops at the first
    // idle record, index 2, and this step moves on to index 3, the one with the "disabled" message
    // and the button for managing the settings.
    if (status == kSyncIdle && KSPreferences::GetProfileInt(u"Settings", u"SyncOptions", 0) == 2)
        ++i;
    return sSyncPopupInfo[i];
}

// Called by the node builder for class names in the layout. Only the picture button is made here;
// null is the answer for other names.
nubraui::controls::UI_ViewP SyncPanel::InstantiateCustomControl(const std::u16string& className)
{
    if (className == u"UI_PictureButton_Kesto")
        return std::make_shared<tarvel::UI_PictureButton_Kesto>();
    return nullptr;
}

void SyncPanel::InitControls(nubraui::ui::UI_NodeBuilder& builder, const nubraui::ui::UI_ControlIdMap& controls)
{
    m_syncButton =
        tarvel::utils::InitPictureButtonKesto(builder, controls, "SyncNowButton", "SyncIdle", kestopro::kIconNone);
    m_appBar = nubraui::ui::GetTypedControlForID<nubraui::controls::UI_View>(controls, "AppBarPanel");
}

// Builds the controls once. If the layout resource is missing the panel stays empty and has no
// controller, and its option queries then report their items as disabled.
void SyncPanel::FinishCreate()
{
    PellowPanel::FinishCreate();
    if (m_root)
        return;
    const kestopro::ResourceManager* resources = kestopro::GetAppResourceManager();
    if (const std::optional<std::string> layout = resources ? resources->GetText("syncpanel", "xml") : std::nullopt)
        BuildControls(*layout);
}

// Builds the controls from the layout's XML, then makes the controller. Returns true at once when
// the controls exist already. A layout that raises an exception leaves the panel as it was before,
// without controls, so a later call may try again.
bool SyncPanel::BuildControls(const std::string& layout)
{
    if (m_root)
        return true;
    nubraui::ui::UI_ControlIdMap controls;
    try {
        nubraui::ui::UI_NodeBuilder builder(layout, "syncpanel");
        m_root = builder.Build(nullptr, controls, &SyncPanel::InstantiateCustomControl);
        SetHostedControls({m_root});
        InitControls(builder, controls);
    } catch (const revozodod::Exception&) {
        // Undoes whatever the failed attempt had set. m_root above all must be empty, because it
        // is what marks the panel as built.
        m_root.reset();
        m_syncButton.reset();
        m_appBar.reset();
        SetHostedControls({});
        return false;
    }
    LayoutControls();
    // Must come after InitControls: the controller's constructor takes the sync button from the
    // panel once and does not ask for it again.
    m_controller = std::make_unique<SyncPanelController>(this);
    m_controller->ConnectControls();
    // The panel starts as the engine stands.
    const Sync_Status status = SyncEngineImpl::GetInstance()->GetStatus();
    SetDisabled(status == kSyncSignedOut);
    // A popup must not open while the panel is still being created, so the two statuses that would
    // open one are replaced by the end marker, which UpdateSyncStatus ignores. The button then
    // keeps the idle picture it got in InitControls.
    m_controller->UpdateSyncStatus(status == kSyncReadyToApply || status == kSyncConflict ? kSyncEndMarker : status);
    return true;
}

void SyncPanel::LayoutControls()
{
    // The bar fills the panel, the button sits in its middle.
    const RectF bounds = UI_GetLocalRectF();
    if (m_root && bounds.width > 0 && bounds.height > 0)
        m_root->SetFrame({0, 0, bounds.width, bounds.height});
    // Centers the button on whole pixels: a button 20 wide in a panel 31 wide goes to x = 5, not
    // 5.5. In a panel smaller than the button the offset is held at 0, so that its top left corner
    // stays visible. An empty panel leaves the frame as it is.
    if (m_syncButton && bounds.width > 0 && bounds.height > 0) {
        const RectF button = m_syncButton->GetFrame();
        m_syncButton->SetFrame({std::floor(std::max(0.0f, (bounds.width - button.width) / 2)),
                                std::floor(std::max(0.0f, (bounds.height - button.height) / 2)), button.width,
                                button.height});
    }
    HostedControlsMoved();
}

void SyncPanel::UI_SizeChanged()
{
    PellowPanel::UI_SizeChanged();
    LayoutControls();
}

bool SyncPanel::ShouldGrayForView() { return GetUserID().IsEmpty(); }

// Lets a press through where the app bar has no child under the point, so that only the button
// takes clicks. Before the controls are built no press is let through.
bool SyncPanel::UI_WantsToLetMouseDownPassThroughAtPoint(nubraui::ui::PointF point)
{
    if (!m_appBar)
        return false;
    // The panel's point in the app bar's coordinates.
    const RectF bar = m_appBar->GetRootFrame();
    const nubraui::ui::PointF local{point.x - bar.x, point.y - bar.y};
    return m_appBar->ChildAt(local) == nullptr;
}

void SyncPanel::GetSyncNowOption(bool& enabled, CString& text) const
{
    enabled = false;
    if (m_controller)
        m_controller->GetSyncNowOption(enabled, text);
}

void SyncPanel::GetLastSyncOption(bool& enabled, CString& text) const
{
    enabled = false;
    if (m_controller)
        m_controller->GetLastSyncOption(enabled, text);
}

CString SyncPanel::GetLastSyncTimeString() const
{
    return m_controller ? m_controller->GetLastSyncTimeString() : CString();
}

// Goes to OnSyncNowOption and not to the controller's SyncNow, so the effect depends on the
// status: it starts a sync when idle but pauses one that is running. The popup's own "Sync
// Settings Now" button calls the controller's SyncNow directly.
void SyncPanel::SyncNow()
{
    if (m_controller)
        m_controller->OnSyncNowOption();
}

// Asks the engine directly, so the answer does not depend on a controller having been made.
void SyncPanel::GetManageAccountOption(bool& enabled) const
{
    const Sync_Status status = SyncEngineImpl::GetInstance()->GetStatus();
    enabled = status != kSyncNoInternet && status != kSyncSignedOut;
}

unsigned SyncPanel::GetSyncProgressPercent() const { return m_controller ? m_controller->GetProgressPercent() : 0; }

// Opens the popup at the sync button. A new popup is filled from the current record; one that is
// already there is only placed again and keeps its contents, so whoever wants new contents must
// call CreateContents first, as the popup's ListenToMessage does.
void SyncPanel::ShowPopup(bool fadeIn)
{
    if (!m_controller)
        return;
    if (!m_popup) {
        m_popup = std::make_shared<KestoCloudSyncPopup>(this, m_controller.get());
        m_popup->CreateContents();
        m_popup->PositionControls();
        // Shown unseen, then faded in.
        if (fadeIn)
            m_popup->SetWindowOpacity(0);
    } else {
        // A popup that is already up must not drop back to transparent and fade in again.
        fadeIn = false;
    }
    RectF button = m_syncButton ? nubraui::controls::GetGlobalRect(*m_syncButton) : RectF{};
    // Rounds outward to whole pixels: x 10.6 and width 24.2 become 10 and 25. With no button the
    // rectangle is empty and lies at the origin.
    button = {std::floor(button.x), std::floor(button.y), std::ceil(button.width), std::ceil(button.height)};
    m_popup->Place(button);
    if (fadeIn)
        m_popup->StartFadeIn();
}

// ----- The popup's buttons

void KestoCloudMessageButton::Initialize()
{
    // m_kind must be a real button kind, since the table has no row for kButtonNone.
    const SyncButtonLabel& label = gButtonLabels[m_kind];
    SetNodeID(label.nodeID);
    SetText(Localized(label.label).Str());
    SetVisible(true);
    SetValue(0);
    const nubraui::controls::SizeF size = MeasureInOwnFont(GetText());
    // Room for the label plus 20 pixels: a text measuring 61.7 gives 61 + 20 = 81.
    // PositionControls reads this width, so the label must be set before it runs.
    m_width = CutToPixels(size.width) + 20;
}

// ----- The popup

KestoCloudSyncPopup::KestoCloudSyncPopup(SyncPanel* panel, SyncPanelController* controller)
    : m_closeTimer(nubraui::ui::UI_NodeManager::Get(true)->GetUniqueTimerID()),
      m_fadeTimer(nubraui::ui::UI_NodeManager::Get(true)->GetUniqueTimerID()),
      m_panel(panel),
      m_controller(controller)
{
    SetNodeID("KestoCloudSyncPopup");
    // Kept as a member because the destructor has to hand the workspace the same pointer to remove
    // the function. The function captures this, so it must not stay registered once the popup is
    // gone.
    m_themeFunction = std::make_shared<std::function<void()>>([this] { ThemeChanged(); });
    if (kestopro::Application* app = kestopro::Application::Get())
        if (pellowhost::PellowWorkspace* workspace = app->GetPanelWorkspace())
            workspace->AddThemeChangedFunction(m_themeFunction);
    ListenTo(SyncEngineImpl::GetInstance()->GetBroadcaster());
}

KestoCloudSyncPopup::~KestoCloudSyncPopup()
{
    // Going while a modal window is up must not bring the window the popup
    // opened over back above it.
    if (nubraui::controls::IsModalWindowOpen())
        ClearOwner();
    if (kestopro::Application* app = kestopro::Application::Get())
        if (pellowhost::PellowWorkspace* workspace = app->GetPanelWorkspace())
            workspace->RemoveThemeChangedFunction(m_themeFunction);
    m_themeFunction.reset();
    StopListening();
}

void KestoCloudSyncPopup::ThemeChanged()
{
    if (IsShown() && m_background)
        m_background->Redraw();
}

// Starts from fully transparent; the timer's ticks in UI_DoTimerNotify do the rest, about 50 steps
// of 0.02 each.
void KestoCloudSyncPopup::StartFadeIn()
{
    SetWindowOpacity(0);
    m_opacity = 0;
    UI_InstallTimer(0.04, m_fadeTimer);
}

// A press that reaches the window closes the popup, including one on its empty background, which
// SyncPopupBackground passes on. Releases and moves are left unhandled, as is everything while the
// popup is hidden.
bool KestoCloudSyncPopup::UI_DoMouseEvent(nubraui::ui::UI_Node*, const nubraui::ui::MouseEvent& event)
{
    if (!IsShown() || event.GetAction() != nubraui::ui::MouseEvent::kPress)
        return false;
    ClosePopupWindow();
    UI_Show(false);
    return true;
}

CString KestoCloudSyncPopup::GetMessageText(SyncMessageType type)
{
    if (type == kMessageUserID)
        return GetUserID();
    if (type == kMessageLastSync) {
        SyncPanel* panel = SyncPanel::FindFirst();
        const CString last = panel ? panel->GetLastSyncTimeString() : CString();
        // With no sync known the line stays blank, unlike the menu, which shows the word for none.
        return last.IsEmpty() ? CString() : WithValue(gMessages[type], last);
    }
    // Keeps the index inside the table; kMessageNone ends here and gives an empty text.
    if (type < 0 || type >= kMessageNone)
        return {};
    return Localized(gMessages[type]);
}

void KestoCloudSyncPopup::CreateContents() { CreateContents(SyncPanel::GetSyncPopupInfo()); }

// Throws away the old controls and builds new ones for the given record. It creates the controls
// and works out the window's width but sets no frames inside the window, so PositionControls must
// follow.
void KestoCloudSyncPopup::CreateContents(const SyncPopupInfo& info)
{
    ContentsWillChange();
    // Walks a copy of the list, because RemoveChild changes the list it would otherwise be
    // walking.
    for (const nubraui::controls::UI_ViewP& child : std::vector<nubraui::controls::UI_ViewP>(GetChildren()))
        RemoveChild(child.get());
    // Kept as a copy, so that PositionControls uses the heights belonging to these controls even
    // if the engine's status has changed since.
    m_record = info;
    // One content view holds everything.
    m_container = std::make_shared<nubraui::controls::OS_ViewContainer>(true);
    m_container->SetFrame(UI_GetLocalRectF());
    AppendChild(m_container);
    m_background.reset();
    m_icon.reset();
    m_warning.reset();
    m_first.reset();
    m_second.reset();
    m_firstMessage.reset();
    m_secondMessage.reset();
    m_progress.reset();
    m_progressText.reset();

    m_background = std::make_shared<SyncPopupBackground>();
    m_background->SetVisible(true);
    m_container->AppendChild(m_background);
    m_icon = std::make_shared<tarvel::UI_PictureButton_Kesto>();
    m_icon->SetNodeID("SyncIcon");
    m_icon->SetVisible(true);
    m_icon->SetPictureButtonImage("SyncIcon", kestopro::kIconNone);
    m_background->AppendChild(m_icon);
    if (info.warning) {
        m_warning = std::make_shared<tarvel::UI_PictureButton_Kesto>();
        m_warning->SetNodeID("SyncWarning");
        m_warning->SetVisible(true);
        m_warning->SetPictureButtonImage("SyncWarning", kestopro::kIconNone);
        m_background->AppendChild(m_warning);
    }
    if (info.progress) {
        const unsigned percent = m_controller->GetProgressPercent();
        m_progress = std::make_shared<nubraui::controls::UI_ProgressBar>();
        m_progress->SetNodeID("ProgressBar");
        m_progress->SetVisible(true);
        m_progress->SetProgress(percent, 100);
        m_background->AppendChild(m_progress);
        m_progressText = std::make_shared<nubraui::controls::UI_StaticText>(
            WithValue("$$$/IDS_SYNC_MSG_PROGRESS=@0% completed", Decimal(percent)).Str());
        m_progressText->SetNodeID("ProgressText");
        m_progressText->SetVisible(true);
        m_background->AppendChild(m_progressText);
    }
    const auto makeButton = [this](SyncButtonType kind) {
        auto button = std::make_shared<KestoCloudMessageButton>(kind);
        m_background->AppendChild(button);
        button->Initialize();
        // The callback is stored with the button, so it captures a plain pointer. A shared one
        // would make the button own itself and never be freed.
        KestoCloudMessageButton* raw = button.get();
        button->NotifyWhenChanged([this, raw](nubraui::controls::UI_ControlChangedMessage*) { OnButtonChanged(*raw); });
        return button;
    };
    if (info.firstButton != kButtonNone)
        m_first = makeButton(info.firstButton);
    if (info.secondButton != kButtonNone) {
        m_second = makeButton(info.secondButton);
        // While a pause is under way the button stays in its place but cannot be pressed again.
        if (info.secondButton == kButtonPause && info.status == kSyncPausing)
            m_second->SetEnabled(false);
    }
    m_firstMessage = std::make_shared<nubraui::controls::UI_StaticText>(GetMessageText(info.firstMessage).Str());
    m_firstMessage->SetNodeID("MessageText1");
    m_firstMessage->SetVisible(true);
    m_background->AppendChild(m_firstMessage);
    m_secondMessage = std::make_shared<nubraui::controls::UI_StaticText>(GetMessageText(info.secondMessage).Str());
    m_secondMessage->SetNodeID("MessageText2");
    m_secondMessage->SetVisible(true);
    m_background->AppendChild(m_secondMessage);

    // The width: the messages' (and the progress text's) with their margins.
    const auto textWidth = [](const std::shared_ptr<nubraui::controls::UI_StaticText>& text) {
        return text->MeasureInOwnFont(text->GetText()).width;
    };
    // At least 220 wide. A message needs 35 on its left for the icon and 10 on its right, so a
    // text of 200.6 gives 245. Progress text shares the first line after a gap of 5: if it
    // measures 80.3, the width becomes 330. Empty messages ask for no room.
    float width = 220;
    if (!m_firstMessage->GetText().empty()) {
        float w = static_cast<float>(CutToPixels(textWidth(m_firstMessage) + 35 + 10));
        if (m_progressText)
            w = static_cast<float>(CutToPixels(w + 5 + textWidth(m_progressText)));
        width = std::max(width, w);
    }
    if (!m_secondMessage->GetText().empty())
        width = std::max(width, static_cast<float>(CutToPixels(textWidth(m_secondMessage) + 35 + 10)));
    m_width = width;
    ContentsChanged();
}

// Sets the frames from the stored record and the width found by CreateContents, in a window with a
// fixed height of 85. The first line lies at y 10, the second message or the progress bar at 31,
// and the buttons at 52. Controls the record did not ask for are null and are skipped.
void KestoCloudSyncPopup::PositionControls()
{
    const SyncPopupInfo& info = m_record;
    const float w = m_width;
    const auto h1 = static_cast<float>(info.firstHeight);
    const auto h2 = static_cast<float>(info.secondHeight);
    SetFrame({0, 0, w, 85});
    if (m_container)
        m_container->SetFrame({0, 0, w, 85});
    if (m_background)
        m_background->SetFrame({0, 0, w, 85});
    if (m_icon)
        m_icon->SetFrame({10, 10, 20, 14});
    if (m_firstMessage)
        m_firstMessage->SetFrame({35, 10, w - 40, h1});
    if (m_progressText) {
        const auto pw = static_cast<float>(
            CutToPixels(m_progressText->MeasureInOwnFont(m_progressText->GetText()).width));
        m_progressText->SetFrame({w - 10 - pw, 10, pw, h1});
    }
    if (m_progress)
        m_progress->SetFrame({35, 31, w - 45, 11});
    if (m_warning)
        m_warning->SetFrame({35, 29, 16, 16});
    // With a warning icon, which covers x 35 to 51, the text starts at 55 instead of 35.
    if (m_secondMessage)
        m_secondMessage->SetFrame(m_warning ? RectF{55, 31, w - 56, h2} : RectF{35, 31, w - 40, h2});
    // The buttons are laid out from the right edge. With a width of 220, a second button of 80
    // starts at 130 and a first one of 70 at 55, leaving 5 between them. Without a second button
    // b2 stays 0.
    float b2 = 0;
    if (m_second) {
        b2 = static_cast<float>(m_second->GetPreferredWidth());
        m_second->SetFrame({w - 10 - b2, 52, b2, 21});
    }
    if (m_first) {
        const auto b1 = static_cast<float>(m_first->GetPreferredWidth());
        m_first->SetFrame({w - 10 - b2 - 5 - b1, 52, b1, 21});
    }
}

// Places the window against the button, given in screen coordinates, and shows it. It goes below
// the button with left edges in line unless the screen has no room there. When no screen rectangle
// is known, that place is used unchecked.
void KestoCloudSyncPopup::Place(const RectF& button)
{
    const float w = m_width;
    RectF window{button.x, button.y + button.height, w, 85};
    const RectF screen = nubraui::controls::GetMonitorRect({button.x, button.y, 1, 1});
    if (screen.width > 0 && screen.height > 0) {
        // Moves above the button when the bottom would be cut off: on a screen 1080 high, a button
        // at y 1000 and 20 high would put the lower edge at 1105, so the window goes to y 915.
        if (screen.y + screen.height < window.y + 85)
            window.y = button.y - 85;
        // Moves to the left of the button when button and popup side by side would pass the right
        // edge: with x 1700, a button 24 wide, a popup 220 wide and a screen 1920 wide, 1944 is
        // too far and the window goes to x 1480.
        if (screen.x + screen.width < button.x + button.width + w)
            window.x = button.x - w;
    }
    PositionControls();
    UI_SetGlobalStructureRect(window);
    // The content view fills the window.
    if (!GetChildren().empty()) {
        GetChildren().front()->SetFrame({0, 0, w, 85});
        GetChildren().front()->SetVisible(true);
    }
    UI_SetGlobalStructureRect(window);
    UI_Show(true);
}

// Carries out the pressed button. Actions that only change the engine's state leave the popup
// open; the status message that follows makes it rebuild or close. Signing in and managing the
// settings take it down here, because the user goes on elsewhere.
void KestoCloudSyncPopup::OnButtonChanged(KestoCloudMessageButton& button)
{
    SyncEngineImpl* engine = SyncEngineImpl::GetInstance();
    switch (button.GetKind()) {
    case kButtonSignIn:
        engine->SignIn();
        ClosePopupWindow();
        UI_Show(false);
        break;
    case kButtonSettings:
        // Opens the preferences through the application's own command; an id of 0 means there is
        // no such command, and nothing is sent.
        if (kestopro::Application* app = kestopro::Application::Get())
            if (const std::int32_t id = app->CommandID("Edit.Preferences"))
                orrin::uisupport::CommandRouter::Get().HandleCommand(id);
        break;
    case kButtonSyncNow:
        m_controller->SyncNow();
        break;
    case kButtonApply:
    // Keeping the remote side of a conflict is the same act as applying updates that are ready.
    // Keeping the local side has its own call further down.
    case kButtonKeepRemote:
        engine->ApplySettings();
        break;
    case kButtonPause:
        engine->Pause();
        break;
    case kButtonResume:
        engine->Resume();
        break;
    case kButtonKeepLocal:
        engine->ApplyLocalSettings();
        break;
    case kButtonManageSettings: {
        kestopro::Application* app = kestopro::Application::Get();
        // The popup is taken down before the dialog starts, so that it does not stand open beside
        // it.
        ClosePopupWindow();
        UI_Show(false);
        tarvel::dialogs::DoPreferencesDialog(app ? app->GetActiveSketchView() : nullptr,
                                             tarvel::model::kPrefPageSyncSettings);
        break;
    }
    case kButtonRetry:
        engine->Retry();
        break;
    default:
        break;
    }
}

// Starts closing without destroying the popup at once, since the call may come from one of its own
// event handlers. The popup takes a reference to itself, the panel gives up its own, and the timer
// drops the last one later. From here on the panel has no popup, so its next ShowPopup makes a new
// one. Hiding the window is left to the caller.
void KestoCloudSyncPopup::ClosePopupWindow()
{
    // A reference already held means closing is under way; a deactivation that arrives meanwhile
    // must not start it again.
    if (m_keepAlive)
        return;
    // Must be taken before ReleasePopup, which could otherwise drop the last reference and destroy
    // the popup in the middle of this method.
    m_keepAlive = std::static_pointer_cast<KestoCloudSyncPopup>(shared_from_this());
    // Only if the panel still holds this popup; it may have a newer one by now.
    if (m_panel && m_panel->GetPopup().get() == this)
        m_panel->ReleasePopup();
    UI_InstallTimer(0.1, m_closeTimer);
}

void KestoCloudSyncPopup::ClosedByScreen()
{
    UI_ActivationChanged(kDeactivated);
}

void KestoCloudSyncPopup::UI_ActivationChanged(int activation)
{
    if (activation != kDeactivated)
        return;
    ClosePopupWindow();
    UI_Show(false);
}

bool KestoCloudSyncPopup::UI_DoTimerNotify(int id)
{
    if (id == m_closeTimer) {
        UI_RemoveTimer(m_closeTimer);
        // Moving the reference into a local lets the popup live until the method returns, where it
        // may be destroyed. Nothing after this line may use a member.
        std::shared_ptr<KestoCloudSyncPopup> self = std::move(m_keepAlive);
        return true;
    }
    if (id == m_fadeTimer) {
        // One tick after the opacity has passed 1 the timer stops. The window is never given more
        // than 1.
        if (m_opacity > 1) {
            UI_RemoveTimer(m_fadeTimer);
        } else {
            m_opacity += 0.02f;
            SetWindowOpacity(std::min(m_opacity, 1.0f));
        }
        return true;
    }
    return false;
}

// A hidden popup ignores the message. A visible one follows the engine: with any status but idle
// it is rebuilt, since texts, buttons and width may all differ, and then placed again without a
// fade. Idle means there is nothing left to show, so a popup on view when a sync ends closes
// itself.
void KestoCloudSyncPopup::ListenToMessage(const SyncStatusChangedMessage& message)
{
    if (!IsShown())
        return;
    if (SyncEngineImpl::GetInstance()->GetStatus() != kSyncIdle) {
        CreateContents();
        PositionControls();
        if (m_panel)
            m_panel->ShowPopup(false);
        return;
    }
    ClosePopupWindow();
    UI_Show(false);
}

// ----- The menu items

bool DoSyncNow()
{
    // Does nothing without an open panel, yet the command still counts as handled.
    if (SyncPanel* panel = SyncPanel::FindFirst())
        panel->SyncNow();
    return true;
}

namespace {

// An item's state and text from one of the open panel's option queries.
void UpdateFromPanel(bool& enabled, std::u16string& text,
                     void (SyncPanel::*option)(bool& enabled, CString& text) const)
{
    enabled = false;
    if (SyncPanel* panel = SyncPanel::FindFirst()) {
        CString answer;
        (panel->*option)(enabled, answer);
        // An empty answer, as from a panel without a controller, leaves the item the text it had.
        if (!answer.IsEmpty())
            text = answer.Str();
    }
}

} // namespace

void DoUpdateSyncNow(bool& enabled, std::u16string& text)
{
    UpdateFromPanel(enabled, text, &SyncPanel::GetSyncNowOption);
}

void DoUpdateLastSync(bool& enabled, std::u16string& text)
{
    UpdateFromPanel(enabled, text, &SyncPanel::GetLastSyncOption);
}

void DoUpdateManageAccount(bool& enabled)
{
    // Stays off when no panel is open.
    enabled = false;
    if (SyncPanel* panel = SyncPanel::FindFirst())
        panel->GetManageAccountOption(enabled);
}

// ----- Registration

void RegisterSyncPanel(bool on)
{
    // Switching off passes a null maker for the same panel id, in place of the function that makes
    // the panel.
    pellowhost::PanelFactory::RegisterHostViewPanelClass(
        SyncPanel::kPanelID, on ? pellowhost::PanelFactory::TabMaker(&SyncPanel::Make) : nullptr);
}

} // namespace kestopro::SyncUIModel
