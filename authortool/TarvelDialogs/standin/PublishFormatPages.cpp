#include "TarvelDialogs/standin/PublishFormatPages.h"

#include <algorithm>
#include <string>

#include "TarvelDialogs/PublishSettingsController.h"
#include "TestMovie/PlayerManager.h"
#include "Utility/CStringZ.h"

namespace tarvel::model {

namespace {

void Describe(PublishPageInfo& info, const char* labelKey, int type, const char16_t* layout, const char16_t* help,
              unsigned id)
{
    CStringZ label;
    label.LoadString(labelKey);
    info.m_label = label;
    info.m_type = type;
    info.m_layoutName = CString(layout);
    info.m_helpURL = CString(help);
    info.m_pageID = id;
    info.m_optional = true;
    info.m_enabled = true;
}

} // namespace

PublishPageSWFInfo::PublishPageSWFInfo()
{
    Describe(*this, "$$$/Dialogs/PubSettings/Format/Kesto=Kesto (.swf)", 0, u"PublishSWFSettings",
             u"HELPID_PUBLISH_SWF", 982);
}

PublishPageSWCInfo::PublishPageSWCInfo()
{
    Describe(*this, "$$$/Dialogs/PubSettings/Format/SWC=SWC", 5, u"PublishSWCSettings", u"HELPID_PUBLISH_SWC", 979);
}

PublishPageHTMLInfo::PublishPageHTMLInfo()
{
    Describe(*this, "$$$/IDS_HTMLWrapper=HTML Wrapper", 1, u"PublishHTMLSettings_hc", u"HELPID_PUBLISH_HTML", 976);
}

PublishPageGIFInfo::PublishPageGIFInfo()
{
    Describe(*this, "$$$/Dialogs/PubSettings/Format/GIFImage=GIF Image", 2, u"PublishGIFSettings",
             u"HELPID_PUBLISH_GIF", 975);
}

PublishPageJPGInfo::PublishPageJPGInfo()
{
    Describe(*this, "$$$/Dialogs/PubSettings/Format/JPEGImage=JPEG Image", 3, u"PublishJPGSettings",
             u"HELPID_PUBLISH_JPG", 977);
}

PublishPagePNGInfo::PublishPagePNGInfo()
{
    Describe(*this, "$$$/Dialogs/PubSettings/Format/PNGImage=PNG Image", 4, u"PublishPNGSettings",
             u"HELPID_PUBLISH_PNG", 978);
}

PublishPageSWFModel::PublishPageSWFModel(PublishPageInfo* info) : PublishSectionPageModel(info)
{
    for (int version = kFirstPlayer; version <= kLastBuiltInPlayer; ++version) {
        CString name;
        name.Format(u"Kesto Player %d", version);
        tarvel::utils::AddPopupItem(m_playerItems, name);
    }
    for (PlayerLibrary* library : PlayerManager::Instance()->GetPlayerLibraries())
        if (library && !library->m_name.IsEmpty())
            tarvel::utils::AddPopupItem(m_playerItems, library->m_name);
    for (const char* key : {"$$$/PublishSWF/Script1=ActionScript 1.0", "$$$/PublishSWF/Script2=ActionScript 2.0",
                            "$$$/PublishSWF/Script3=ActionScript 3.0"}) {
        CStringZ name;
        name.LoadString(key);
        tarvel::utils::AddPopupItem(m_scriptItems, name);
    }
}

void PublishPageSWFModel::InitProperties(CSketchDoc* document)
{
    PublishSectionPageModel::InitProperties(document);
    // A change of the script version is announced when the dialog applies.
    if (GetProperties())
        GetProperties()->DeferBroadcastPlayerChangedForAS();
}

void PublishPageSWFModel::LoadProperties()
{
    PublishSectionPageModel::LoadProperties();
    FollowProperties();
}

void PublishPageSWFModel::FollowProperties()
{
    const CPubSwfProperties* properties = GetProperties();
    if (!properties)
        return;
    // A library target by its name, else the built-in player of the version.
    CString name;
    if (!properties->externalPlayer.IsEmpty()) {
        if (PlayerLibrary* library = PlayerManager::Instance()->GetPlayerLibraryByID(properties->externalPlayer))
            name = library->m_name;
    }
    if (name.IsEmpty() && properties->version > kLastBuiltInPlayer)
        if (PlayerLibrary* library = PlayerManager::Instance()->GetBuiltInPlayerLibraryByVersion(properties->version))
            name = library->m_name;
    if (name.IsEmpty())
        name.Format(u"Kesto Player %d", std::clamp(properties->version, kFirstPlayer, kLastBuiltInPlayer));
    m_currentPlayer = std::max(0, tarvel::utils::FindPopupItem(m_playerItems, name));
    m_currentScript = std::clamp(properties->actionScriptVersion, 1, 3) - 1;
    tarvel::utils::GetPopupItem(m_playerItems, static_cast<size_t>(m_currentPlayer), m_currentPlayerName);
    UpdateSWC();
}

void PublishPageSWFModel::CurrentProfileChanged()
{
    FollowProperties();
    m_valueChanges |= kScriptIndex | kScriptList | kPlayerIndex | kCompression;
    m_enableChanges |= kScriptPopup | kScriptSettings | kPlayerSettings;
}

void PublishPageSWFModel::CurrentPlayerChanged(int index)
{
    CPubSwfProperties* properties = GetProperties();
    if (!properties || index < 0 || static_cast<size_t>(index) >= m_playerItems.size())
        return;
    CString name;
    tarvel::utils::GetPopupItem(m_playerItems, static_cast<size_t>(index), name);
    const int script = properties->actionScriptVersion;
    dialogs::SwitchToPlayerTarget(properties, name);
    // Script 3 runs from player 9 on.
    if (properties->version < 9 && properties->actionScriptVersion == 3)
        properties->actionScriptVersion = 2;
    if (properties->actionScriptVersion != script)
        m_valueChanges |= kScriptIndex;
    FollowProperties();
    m_valueChanges |= kPlayerIndex;
    m_enableChanges |= kPlayerSettings;
}

void PublishPageSWFModel::CurrentScriptChanged(int index)
{
    CPubSwfProperties* properties = GetProperties();
    if (!properties || index < 0 || index > 2)
        return;
    properties->actionScriptVersion = index + 1;
    // Script 3 needs player 9 or later; player 5 and older take script 1 only.
    if (properties->actionScriptVersion == 3 && properties->version < 9) {
        properties->externalPlayer.Empty();
        properties->version = 9;
        m_valueChanges |= kPlayerIndex;
    } else if (properties->actionScriptVersion > 1 && properties->version <= 5) {
        properties->version = 6;
        m_valueChanges |= kPlayerIndex;
    }
    FollowProperties();
    m_valueChanges |= kScriptIndex;
    m_enableChanges |= kScriptSettings;
}

void PublishPageSWFModel::SetCompressMovie(bool on)
{
    if (GetProperties())
        GetProperties()->compressMovie = on;
}

void PublishPageSWFModel::UpdateSWC()
{
    const CPubSwfProperties* properties = GetProperties();
    if (m_swcModel && properties)
        m_swcModel->UpdateEnableSWC(properties->actionScriptVersion == 3 && properties->version > 5);
}

void PublishPageSWCModel::UpdateEnableSWC(bool enable)
{
    if (GetPageInfo())
        GetPageInfo()->SetEnabled(enable);
    if (!enable)
        UpdateIncludeSWC(false);
}

void PublishPageSWCModel::UpdateIncludeSWC(bool include)
{
    if (m_formats)
        m_formats->SetIncluded(5, include);
}

DuplicateProfileDialogModel::DuplicateProfileDialogModel(PublishSettingsModel* settings, const CString& name,
                                                         const CString& kind)
    : GenericPromptIlskDialogModel(CString(), name), m_kind(kind), m_settings(settings)
{
    CStringZ prompt;
    prompt.LoadString("$$$/PublishProfile/NamePrompt=Profile name:");
    m_prompt = prompt;
}

bool DuplicateProfileDialogModel::ValidateAndApply()
{
    if (!sketch_controller::ValidateDuplicateProfileChanges(this))
        return false;
    sketch_controller::ApplyDuplicateProfileChanges(this);
    return true;
}

} // namespace tarvel::model

namespace tarvel::dialogs {

using namespace nubraui::controls;

namespace {

// The lowest script version a player library takes when its description
// names none.
constexpr int kLibraryMinimumScriptVersion = 3;

} // namespace

void PublishPageSWFView::InitControls(std::shared_ptr<nubraardwynilsk::UI_IlskMultiSubViewContainer> container)
{
    FileBrowsePageView::InitControls(container);
    if (container)
        m_compress = nubraardwynilsk::GetUINodeAs<UI_Checkbox>(container->GetEngine(), "UI_COMPRESS_MOVIE");
    UpdateControls(true);
}

void PublishPageSWFView::ConnectControls()
{
    FileBrowsePageView::ConnectControls();
    if (m_compress)
        m_compress->NotifyWhenChanged([this](UI_ControlChangedMessage*) {
            if (auto* movie = dynamic_cast<model::PublishPageSWFModel*>(m_model))
                movie->SetCompressMovie(m_compress->GetValue() != 0);
        });
}

void PublishPageSWFView::DetachControls()
{
    FileBrowsePageView::DetachControls();
    m_compress.reset();
}

void PublishPageSWFView::UpdateControls(bool all)
{
    auto* movie = dynamic_cast<model::PublishPageSWFModel*>(m_model);
    if (!m_compress || !movie || !movie->GetProperties())
        return;
    if (all || (movie->m_valueChanges & model::PublishPageSWFModel::kCompression))
        m_compress->SetValue(movie->GetProperties()->compressMovie ? 1 : 0);
}

void SwitchToPlayerTarget(CPubSwfProperties* settings, const CString& name)
{
    if (!settings)
        return;
    PlayerLibrary* named = nullptr;
    for (PlayerLibrary* library : PlayerManager::Instance()->GetPlayerLibraries())
        if (library && library->m_name == name) {
            named = library;
            break;
        }
    if (named) {
        settings->externalPlayer = named->m_id;
        settings->version = named->m_version;
    } else {
        settings->externalPlayer = name;
        for (int builtIn = PlayerManager::kFirstNumberedPlayer; builtIn <= PlayerManager::kLastNumberedPlayer; ++builtIn) {
            CString text;
            text.Format(u"Kesto Player %d", builtIn);
            if (name == text) {
                settings->externalPlayer.Empty();
                settings->version = builtIn;
            }
        }
    }
    if (!name.IsEmpty() && !settings->externalPlayer.IsEmpty() &&
        PlayerManager::Instance()->GetPlayerLibraryByID(settings->externalPlayer) &&
        settings->actionScriptVersion < kLibraryMinimumScriptVersion)
        settings->actionScriptVersion = kLibraryMinimumScriptVersion;
    if (settings->version <= 5)
        settings->actionScriptVersion = 1;
}

int DoDuplicateProfileDialog(model::PublishSettingsModel* settings, const CString& proposed, const CString& kind)
{
    auto model = std::make_unique<model::DuplicateProfileDialogModel>(settings, proposed, kind);
    auto dialog = std::make_unique<GenericPromptIlskDialog>(model.get());
    dialog->Launch(u"GenericPrompt", u"", nullptr);
    const int response = dialog->GetResponse();
    dialog.reset();
    return response;
}

} // namespace tarvel::dialogs
