// The least format pages of the Publish Settings dialog, until the format
// pages land: the six descriptors with their page ids, models that edit
// their publish settings section as a whole (an edited and a backup copy)
// and views with the output file name field. The movie page chooses the
// target among the numbered built-in players ("Version") and the installed
// player libraries, and the script version ("ActionScriptVersion"), and
// switches compression; the component package
// page is enabled for script 3 on a player above 5. The profile name
// dialog runs on the generic prompt.
#pragma once

#include <memory>

#include "Dialogs/GenericPromptIlskDialog.h"
#include "Publish/PubImageProperties.h"
#include "Publish/PubSwfProperties.h"
#include "Publish/PubHtmlProperties.h"
#include "TarvelDialogs/PublishPageView.h"
#include "TarvelDialogs/standin/PlayerTargetSwitch.h"
#include "TestMovie/PlayerManager.h"
#include "ui/UI_TarvelControls_Kesto/ControlUtils.h"

namespace tarvel::model {

class PublishSettingsModel;

// type, layout, help topic, page id; all optional and enabled.
class PublishPageSWFInfo : public PublishPageInfo {
public:
    PublishPageSWFInfo();
};
class PublishPageSWCInfo : public PublishPageInfo {
public:
    PublishPageSWCInfo();
};
class PublishPageHTMLInfo : public PublishPageInfo {
public:
    PublishPageHTMLInfo();
};
class PublishPageGIFInfo : public PublishPageInfo {
public:
    PublishPageGIFInfo();
};
class PublishPageJPGInfo : public PublishPageInfo {
public:
    PublishPageJPGInfo();
};
class PublishPagePNGInfo : public PublishPageInfo {
public:
    PublishPagePNGInfo();
};

// A page that edits one section of type T as a whole.
template <class T>
class PublishSectionPageModel : public PublishPageModel {
public:
    using PublishPageModel::PublishPageModel;
    void InitProperties(CSketchDoc* document) override
    {
        CreateProperties(new T, new T);
        PublishPageModel::InitProperties(document);
    }
    T* GetProperties() const { return static_cast<T*>(m_edited); }
};

class PublishPageSWCModel;

class PublishPageSWFModel : public PublishSectionPageModel<CPubSwfProperties> {
public:
    // The numbered built-in players offered first: Kesto Player 5 to 9.
    static constexpr int kFirstPlayer = PlayerManager::kFirstNumberedPlayer;
    static constexpr int kLastBuiltInPlayer = PlayerManager::kLastNumberedPlayer;
    // Value-change bits.
    static constexpr unsigned kScriptIndex = 0x1, kScriptList = 0x2, kCompression = 0x8, kPlayerIndex = 0x4000;
    // Enable-change bits.
    static constexpr unsigned kScriptPopup = 0x2, kScriptSettings = 0x4, kPlayerSettings = 0x400;

    explicit PublishPageSWFModel(PublishPageInfo* info);
    void InitProperties(CSketchDoc* document) override;
    void LoadProperties() override;

    void CurrentProfileChanged();
    void CurrentPlayerChanged(int index);
    void CurrentScriptChanged(int index);
    // The numbered players have no settings of their own.
    bool DoPlayerSettings() { return false; }
    // The script settings dialog is not there yet (its button stays off).
    void DoScriptSettings() {}
    void SetCompressMovie(bool on);
    void SetSWCModel(PublishPageSWCModel* model) { m_swcModel = model; }

    tarvel::utils::PopupItems m_playerItems;
    int m_currentPlayer = 0;
    CString m_currentPlayerName;
    tarvel::utils::PopupItems m_scriptItems;
    int m_currentScript = 0;
    bool m_scriptChoiceEnabled = true;
    bool m_scriptSettingsEnabled = false;
    bool m_playerSettingsAvailable = false;

private:
    // Reads the choices back from the properties.
    void FollowProperties();
    void UpdateSWC();
    PublishPageSWCModel* m_swcModel = nullptr;
};

class PublishPageSWCModel : public PublishPageModel {
public:
    using PublishPageModel::PublishPageModel;
    void SetPublishModels(PublishPageFormatsModel* formats, PublishPageSWFModel* movie)
    {
        m_formats = formats;
        m_movie = movie;
    }
    void UpdateEnableSWC(bool enable);
    void UpdateIncludeSWC(bool include);

private:
    PublishPageFormatsModel* m_formats = nullptr;
    PublishPageSWFModel* m_movie = nullptr;
};

class PublishPageHTMLModel : public PublishSectionPageModel<CPubHtmlProperties> {
public:
    using PublishSectionPageModel::PublishSectionPageModel;
    // The wrapper follows the movie's target by itself.
    void CurrentPlayerChanged() {}
};
using PublishPageGIFModel = PublishSectionPageModel<CPubGifProperties>;
using PublishPageJPGModel = PublishSectionPageModel<CPubJpegProperties>;
using PublishPagePNGModel = PublishSectionPageModel<CPubPNGProperties>;

// The profile name dialog's model: the entered name, the kind
// ("DuplicateProfile", "NewProfile" or "ProfileProperty") and the settings
// model it belongs to (may be null).
class DuplicateProfileDialogModel : public GenericPromptIlskDialogModel {
public:
    DuplicateProfileDialogModel(PublishSettingsModel* settings, const CString& name, const CString& kind);
    bool ValidateAndApply() override;
    CString m_kind;
    PublishSettingsModel* m_settings;
};

} // namespace tarvel::model

namespace tarvel::dialogs {

using PublishPageSWCView = FileBrowsePageView;
using PublishPageHTMLView = FileBrowsePageView;
using PublishPageGIFView = FileBrowsePageView;
using PublishPageJPGView = FileBrowsePageView;
using PublishPagePNGView = FileBrowsePageView;

// The movie page: the file name, and "UI_COMPRESS_MOVIE" for compression.
class PublishPageSWFView : public FileBrowsePageView {
public:
    using FileBrowsePageView::FileBrowsePageView;
    bool IsExpandableView() override { return true; }
    void InitControls(std::shared_ptr<nubraardwynilsk::UI_IlskMultiSubViewContainer> container) override;
    void ConnectControls() override;
    void DetachControls() override;
    void UpdateControls(bool all) override;

private:
    std::shared_ptr<nubraui::controls::UI_Checkbox> m_compress;
};

// Runs the profile name dialog; 1 when it was closed with OK.
int DoDuplicateProfileDialog(model::PublishSettingsModel* model, const CString& proposed, const CString& kind);

} // namespace tarvel::dialogs
