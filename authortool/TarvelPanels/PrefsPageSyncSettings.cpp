#include "TarvelPanels/PrefsPageSyncSettings.h"

#include <algorithm>
#include <cmath>

#include "Preferences/KSPreferences.h"
#include "Preferences/PemblyHelper.h"
#include "SettingsSync/SyncAccessToken.h"
#include "SettingsSync/SyncEngine.h"
#include "TarvelDialogs/PreferencesManager.h"
#include "TarvelPanels/SyncPanel.h"
#include "nubraardwynilsk/Ilsk.h"
#include "nubraui/controls/Controls.h"
#include "ui/UI_TarvelControls_Kesto/ControlUtils.h"

namespace {

using kestoprocore::KSPreferences;
using kestopro::SyncUIModel::SyncPanel;
using SyncPrefs::SyncEngineImpl;

constexpr const char16_t* kSettings = u"Settings";
constexpr const char* kBoxNames[5] = {"UI_SYNC_CB_APPLICATION", "UI_SYNC_CB_DEFAULT_DOCUMENT",
                                      "UI_SYNC_CB_KEYBOARD_SHORTCUTS", "UI_SYNC_CB_GRID_GUIDS_SNAPPING",
                                      "UI_SYNC_CB_SPRITE_SHEET"};
constexpr int kMarker = 10;

struct SectionState {
    int status;
    bool syncNowDisabled;
    bool manageDisabled;
    const char* buttonText;
    const char* statusText;
};

// The account section by status, ended by status 12.
constexpr SectionState gCorvaneIdSectionState[] = {
    {4, false, false, "$$$/IDS_SYNC_SETTINGS_RETRY=Retry", "$$$/IDS_SYNC_SETTINGS_LOW_DISK=Out of local disk space"},
    {3, false, true, "$$$/IDS_SYNC_SETTINGS_RETRY=Retry", "$$$/IDS_SYNC_SETTINGS_NO_NETWORK=No internet connection"},
    {9, true, false, "$$$/IDS_SYNC_SETTINGS_APPLY=Apply Updates", "$$$/IDS_SYNC_SETTINGS_CONFLICT=There are sync conflicts"},
    {10, false, false, "$$$/IDS_SYNC_SETTINGS_RESUME=Resume Sync",
     "$$$/IDS_SYNC_SETTINGS_PAUSED=Sync paused... (@0% completed)"},
    {0, false, false, "$$$/IDS_SYNC_SETTINGS_SYNC=Sync Settings Now", "$$$/IDS_SYNC_SETTINGS_LAST_SYNC=Last sync: @0"},
    {2, false, false, "$$$/IDS_SYNC_SETTINGS_APPLY=Apply Updates", "$$$/IDS_SYNC_SETTINGS_READY=Updated settings are ready"},
    {1, false, false, "$$$/IDS_SYNC_SETTINGS_PAUSE=Pause Sync", "$$$/IDS_SYNC_SETTINGS_SYNCING=Syncing... (@0% completed)"},
    {11, true, false, "$$$/IDS_SYNC_SETTINGS_PAUSE=Pause Sync",
     "$$$/IDS_SYNC_SETTINGS_SYNCING=Syncing... (@0% completed)"},
    {13, false, true, "$$$/IDS_SYNC_SETTINGS_RETRY=Retry", "$$$/IDS_SYNC_SETTINGS_SERVERBUSY=Server is currently busy"},
    {15, true, true, "$$$/IDS_SYNC_SETTINGS_SYNC=Sync Settings Now", "$$$/IDS_SYNC_SETTINGS_LAST_SYNC=Last sync: @0"},
    {5, true, false, "$$$/IDS_SYNC_SETTINGS_SYNC=Sync Settings Now", "$$$/IDS_SYNC_SETTINGS_LAST_SYNC=Last sync: @0"},
    {12, false, false, "", ""},
};

std::function<void()>& AccountOpener()
{
    static std::function<void()> opener;
    return opener;
}

using kestopro::SyncUIModel::Localized;
using kestopro::SyncUIModel::WithValue;

bool IsBusy(int status)
{
    switch (status) {
    case 1: case 2: case 3: case 9: case 10: case 11: case 13: case 15: return true;
    default: return false;
    }
}

CString PanelLastSync()
{
    SyncPanel* panel = SyncPanel::FindFirst();
    const CString text = panel ? panel->GetLastSyncTimeString() : CString();
    return text.IsEmpty() ? Localized("$$$/IDS_SYNC_SETTINGS_NONE=None") : text;
}

} // namespace

namespace tarvel::model {

PrefsPageSyncSettingsInfo::PrefsPageSyncSettingsInfo()
    : PrefsPageInfo("$$$/Dialogs/Preferences/Page/SyncSettings=Sync Settings", u"PrefsSyncSettings",
                    kPrefPageSyncSettings)
{
}

void PrefsPageSyncSettingsModel::InitPrefsSettings()
{
    m_lastSyncText = PanelLastSync();
    m_syncOptions = KSPreferences::GetProfileInt(kSettings, u"SyncOptions", 0);
    m_application = KSPreferences::GetProfileBool(kSettings, u"Application", true);
    m_activeWorkspace = KSPreferences::GetProfileBool(kSettings, u"ActiveWorkspace", true);
    m_defaultDocument = KSPreferences::GetProfileBool(kSettings, u"DefaultDocument", true);
    m_keyboardShortcuts = KSPreferences::GetProfileBool(kSettings, u"KeyboardShortcuts", true);
    m_gridGuidSnapping = KSPreferences::GetProfileBool(kSettings, u"GridGuidSnapping", true);
    m_spriteSheet = KSPreferences::GetProfileBool(kSettings, u"SpriteSheet", true);
    m_viewLoaded = true;
    KSPreferences::WriteProfileBool(kSettings, u"SyncViewLoaded", true);
}

void PrefsPageSyncSettingsModel::SavePrefsSettings()
{
    KSPreferences::WriteProfileInt(kSettings, u"SyncOptions", m_syncOptions);
    KSPreferences::WriteProfileBool(kSettings, u"Application", m_application);
    KSPreferences::WriteProfileBool(kSettings, u"ActiveWorkspace", m_activeWorkspace);
    KSPreferences::WriteProfileBool(kSettings, u"DefaultDocument", m_defaultDocument);
    KSPreferences::WriteProfileBool(kSettings, u"KeyboardShortcuts", m_keyboardShortcuts);
    KSPreferences::WriteProfileBool(kSettings, u"GridGuidSnapping", m_gridGuidSnapping);
    KSPreferences::WriteProfileBool(kSettings, u"SpriteSheet", m_spriteSheet);
    m_viewLoaded = false;
    KSPreferences::WriteProfileBool(kSettings, u"SyncViewLoaded", false);
}

void PrefsPageSyncSettingsModel::ExecuteCancel()
{
    m_viewLoaded = false;
    KSPreferences::WriteProfileBool(kSettings, u"SyncViewLoaded", false);
}

} // namespace tarvel::model

namespace tarvel::dialogs {

using namespace nubraui::controls;
using nubraardwynilsk::GetUINodeAs;

PrefsPageSyncSettingsView::PrefsPageSyncSettingsView(model::PrefsPageInfo* info) : PrefsPageView(info)
{
    ListenTo(SyncEngineImpl::GetInstance()->GetBroadcaster());
}

PrefsPageSyncSettingsView::~PrefsPageSyncSettingsView() { StopListening(); }

void PrefsPageSyncSettingsView::SetAccountPageOpener(std::function<void()> opener)
{
    AccountOpener() = std::move(opener);
}

bool* PrefsPageSyncSettingsView::FlagOf(int index) const
{
    model::PrefsPageSyncSettingsModel& m = *Model();
    bool* flags[5] = {&m.m_application, &m.m_defaultDocument, &m.m_keyboardShortcuts, &m.m_gridGuidSnapping,
                      &m.m_spriteSheet};
    return flags[index];
}

void PrefsPageSyncSettingsView::InitControls(std::shared_ptr<nubraardwynilsk::UI_IlskMultiSubViewContainer> container)
{
    if (!container || !Model())
        return;
    // The engine may have been made again since this page was.
    if (!IsListeningTo(SyncEngineImpl::GetInstance()->GetBroadcaster())) {
        StopListening();
        ListenTo(SyncEngineImpl::GetInstance()->GetBroadcaster());
    }
    const auto& engine = container->GetEngine();
    m_signedIn = GetUINodeAs<UI_StaticText>(engine, "UI_SYNC_STATIC_SIGNED_ID");
    m_lastSync = GetUINodeAs<UI_StaticText>(engine, "UI_SYNC_STATIC_LASTSYNC_TIME");
    m_manageAccount = GetUINodeAs<UI_TextButton>(engine, "UI_SYNC_MANAGE_ACCOUNT");
    m_syncNow = GetUINodeAs<UI_TextButton>(engine, "UI_SYNC_BTN_SYNCNOW");
    m_options = GetUINodeAs<UI_Popup>(engine, "UI_SYNC_OPTIONS");
    for (int i = 0; i < 5; ++i)
        m_boxes[i] = GetUINodeAs<UI_Checkbox>(engine, kBoxNames[i]);
    m_note = GetUINodeAs<UI_StaticText>(engine, "UI_SYNC_STATIC_APP_NOTE");
    if (m_note)
        m_note->SetFontStyleName(u"Italic");

    SyncEngineImpl* sync = SyncEngineImpl::GetInstance();
    const bool signedOut = sync->CheckSignedOutStatus();
    const CString user = GetUserID();
    if (m_syncNow)
        m_syncNow->SetEnabled(!(signedOut || user.IsEmpty() || sync->m_pending != 0 || Model()->m_syncOptions == 2));
    if (m_signedIn)
        m_signedIn->SetText(WithValue("$$$/IDS_SYNC_SETTINGS_SIGNEDIN_AS=Signed in as: @0", user).Str());
    if (m_lastSync)
        m_lastSync->SetText(WithValue("$$$/IDS_SYNC_SETTINGS_LAST_SYNC=Last sync: @0", Model()->m_lastSyncText).Str());
    // Both lines as wide as their texts in their own fonts and 10 more, and
    // never narrower than room for the status texts that follow.
    constexpr float kLineWidth = 360;
    for (const std::shared_ptr<UI_StaticText>& line : {m_signedIn, m_lastSync})
        if (line)
            line->SetMinimumWidth(
                std::max(kLineWidth, std::floor(line->MeasureInOwnFont(line->GetText()).width) + 10));
    if (m_options)
        tarvel::utils::SetPopupIndex(*m_options, Model()->m_syncOptions);
    m_status = sync->GetStatus();
    FollowStatus();
}

void PrefsPageSyncSettingsView::FollowStatus()
{
    // The groups wait while a sync is under way or its result waits.
    if (IsBusy(m_status)) {
        SetSyncOptions();
        OptionsSetDisabled(true);
    } else {
        if (m_options)
            m_options->SetEnabled(true);
        SetSyncOptions();
    }
}

void PrefsPageSyncSettingsView::ConnectControls()
{
    const auto bind = [this](const auto& control, void (PrefsPageSyncSettingsView::*handler)()) {
        if (control)
            control->NotifyWhenChanged([this, handler](UI_ControlChangedMessage*) { (this->*handler)(); });
    };
    bind(m_manageAccount, &PrefsPageSyncSettingsView::OnManageAccount);
    bind(m_syncNow, &PrefsPageSyncSettingsView::OnSyncNow);
    bind(m_options, &PrefsPageSyncSettingsView::OnSyncOptions);
    bind(m_boxes[0], &PrefsPageSyncSettingsView::OnApplicationChanged);
    bind(m_boxes[1], &PrefsPageSyncSettingsView::OnDefualtDocumentChanged);
    bind(m_boxes[2], &PrefsPageSyncSettingsView::OnKeyboardShorcutsChanged);
    bind(m_boxes[3], &PrefsPageSyncSettingsView::OnGridGuidSnappingChanged);
    bind(m_boxes[4], &PrefsPageSyncSettingsView::OnSpriteSheetChanged);
}

void PrefsPageSyncSettingsView::OnManageAccount()
{
    if (AccountOpener())
        AccountOpener()();
}

void PrefsPageSyncSettingsView::OnSyncOptions()
{
    if (!m_options || Model()->m_syncOptions == kMarker)
        return;
    Model()->m_syncOptions = tarvel::utils::GetPopupIndex(*m_options);
    SetSyncOptions();
}

void PrefsPageSyncSettingsView::OnBoxChanged(int index)
{
    model::PrefsPageSyncSettingsModel& m = *Model();
    if (m.m_syncOptions == kMarker)
        return;
    *FlagOf(index) = m_boxes[index]->GetValue() == 1;
    if (m.m_syncOptions != 1) {
        m.m_syncOptions = 1;
        if (m_options)
            tarvel::utils::SetPopupIndex(*m_options, 1);
        SetSyncOptions();
    }
}

void PrefsPageSyncSettingsView::OptionsSetDisabled(bool disabled)
{
    for (const auto& box : m_boxes)
        if (box)
            box->SetEnabled(!disabled);
    if (m_options && Model()->m_syncOptions != kMarker)
        m_options->SetEnabled(!disabled);
}

void PrefsPageSyncSettingsView::SetSyncOptions()
{
    model::PrefsPageSyncSettingsModel& m = *Model();
    const int options = m.m_syncOptions;
    m.m_syncOptions = kMarker;
    if (options == 0) {
        for (const auto& box : m_boxes)
            if (box)
                tarvel::utils::CheckCtrl(*box, true);
        OptionsSetDisabled(false);
    } else if (options == 1) {
        OptionsSetDisabled(false);
        for (int i = 0; i < 5; ++i)
            if (m_boxes[i])
                tarvel::utils::CheckCtrl(*m_boxes[i], *FlagOf(i));
    } else if (options == 2) {
        for (const auto& box : m_boxes)
            if (box)
                tarvel::utils::CheckCtrl(*box, false);
        OptionsSetDisabled(true);
    }
    m.m_syncOptions = options;
    UpdateCorvaneIdSection();
}

void PrefsPageSyncSettingsView::UpdateCorvaneIdSection()
{
    if (SyncPanel* panel = SyncPanel::FindFirst())
        m_percent = panel->GetSyncProgressPercent();
    const SectionState* row = gCorvaneIdSectionState;
    while (row->status != 12 && row->status != m_status)
        ++row;
    const CString user = GetUserID();
    if (row->status != 12) {
        if (m_syncNow)
            m_syncNow->SetEnabled(!row->syncNowDisabled);
        if (m_manageAccount)
            m_manageAccount->SetEnabled(!row->manageDisabled);
        CString argument;
        if (m_status == 0) {
            if (m_signedIn)
                m_signedIn->SetText(WithValue("$$$/IDS_SYNC_SETTINGS_SIGNEDIN_AS=Signed in as: @0", user).Str());
            if (Model()->m_syncOptions == 2 && m_syncNow)
                m_syncNow->SetEnabled(false);
            argument = PanelLastSync();
        } else if (m_status == 1 || m_status == 10 || m_status == 11) {
            argument = CString::FromUtf8(std::to_string(m_percent));
        } else if (m_status == 5 || m_status == 15) {
            if (m_signedIn)
                m_signedIn->SetText(WithValue("$$$/IDS_SYNC_SETTINGS_SIGNEDIN_AS=Signed in as: @0",
                                              Localized("$$$/IDS_SYNC_MSG_NOT_SIGNED=Not Signed In"))
                                        .Str());
            argument = Localized("$$$/IDS_SYNC_SETTINGS_NONE=None");
            if (m_manageAccount)
                m_manageAccount->SetEnabled(false);
        }
        if (m_lastSync)
            m_lastSync->SetText(WithValue(row->statusText, argument).Str());
        if (m_syncNow)
            m_syncNow->SetText(Localized(row->buttonText).Str());
    }
    if ((Model()->m_syncOptions == 2 || user.IsEmpty()) && m_syncNow)
        m_syncNow->SetEnabled(false);
}

void PrefsPageSyncSettingsView::ListenToMessage(const SyncStatusChangedMessage& message)
{
    m_status = message.status;
    if (!Model() || !m_syncNow)
        return;
    if (!Model()->m_viewLoaded && !KSPreferences::GetProfileBool(kSettings, u"SyncViewLoaded", false))
        return;
    FollowStatus();
}

void PrefsPageSyncSettingsView::OnSyncNow()
{
    SyncEngineImpl* engine = SyncEngineImpl::Existing();
    if (!engine)
        return;
    switch (m_status) {
    case 0: SyncNow(); break;
    case 1: engine->Pause(); break;
    case 2: engine->ApplySettings(); break;
    case 4:
    case 13: engine->Retry(); break;
    case 10: engine->Resume(); break;
    default: break;
    }
}

void PrefsPageSyncSettingsView::SyncNow()
{
    PemblyHelper::LogPemblyEvent(u"Sketch Command", nullptr, u"Sync Preferences_Sync Now", nullptr);
    SyncEngineImpl* engine = SyncEngineImpl::Existing();
    if (!engine)
        return;
    const auto on = [this](int index) { return m_boxes[index] && m_boxes[index]->GetValue() == 1; };
    const auto write = [](const char16_t* section) { kestopro::SyncUIModel::WriteSettingsSection(section); };
    if (on(2)) {
        SyncEngineImpl::PackShortcuts();
        engine->SyncNow(CString("Shortcuts.zip"));
    }
    if (on(3)) {
        write(u"GridGuide");
        engine->SyncNow(CString("GridGuide.xml"));
    }
    if (on(4)) {
        write(u"SpriteSheet");
        engine->SyncNow(CString("SpriteSheet.xml"));
    }
    if (on(1)) {
        write(u"Document");
        engine->SyncNow(CString("Document.xml"));
    }
    if (on(0)) {
        write(u"Application");
        engine->SyncNow(CString("Application.xml"));
    }
}

void RegisterSyncSettingsPage()
{
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    PreferencesManager::AddPageRegistrar([](PreferencesManager& registry) {
        registry.RegisterPage<model::PrefsPageSyncSettingsInfo, model::PrefsPageSyncSettingsModel,
                              PrefsPageSyncSettingsView>();
    });
}

} // namespace tarvel::dialogs
