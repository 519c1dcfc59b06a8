// The video import wizard: where the video comes from and how the movie
// reaches it (source page), then the playback component's skin (skin page)
// or the embedding options (embedding page), and a summary. Each page
// writes its answers into the caller's CWizardDataCollection when the
// author leaves it forward; the video import acts on them after Finish.
// One layout, "VideoImportWizard", holds every page's panel, shown by the
// truth cell named as the page.
#pragma once

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "Dialogs/SelectSkinIlskDialogModel.h"
#include "Dialogs/SelectSkinView.h"
#include "Dialogs/TarvelWizardDialog.h"

class CEncoderPreset;
class CSedrinVideoImportEncoder;
namespace sedrin {
struct Preset;
}
class CWizardDataCollection;
namespace tarvel {
class UI_RadioButton_Kesto;
}

namespace orrin::uisupport {
class Timer;
}

namespace tarvel::model {

// Where the video comes from ("sourcetype").
enum VideoSourceType {
    kVideoSourceLocalExternal = 1,
    kVideoSourceEmbedded = 2,
    kVideoSourceMobile = 3,
    kVideoSourceURL = 10,
};

// How the movie reaches it ("deploymethod").
enum VideoDeployMethod {
    kDeployInvalid = -1,
    kDeployAsProgressiveDownload = 0,
    kDeployAsNuvel = 1,
    kDeployAsKestoCom = 2,
    kDeployAsMobile = 3,
    kDeployAsEmbedded = 4,
};

class VideoImportWizardDialogModel : public TarvelWizardDialogModel {
public:
    // `clipPath` may be null. The encoder is told the document's whole
    // frames per second.
    VideoImportWizardDialogModel(CSketchDoc* document, const char16_t* clipPath, bool flag, CWizardDataCollection& data,
                                 CSedrinVideoImportEncoder& encoder, CString& resultPath);
    // The clip path and its file name; "sourcefilepath" is written when the
    // path changes.
    void SetClipFilePath(CString path);
    // The document's script version (0 without a document).
    void Initialize() override;
    // The result path receives the clip path.
    void OnFinish() override;

    const CString& GetClipFilePath() const { return m_clipFilePath; }
    const CString& GetClipName() const { return m_clipName; }
    int GetScriptVersion() const { return m_scriptVersion; }
    bool GetFlag() const { return m_flag; }
    CWizardDataCollection& GetWizardData() const { return m_data; }
    CSedrinVideoImportEncoder& GetEncoder() const { return m_encoder; }

private:
    bool m_flag = false;
    CString m_clipFilePath;
    CString m_clipName;
    int m_scriptVersion = 0;
    CWizardDataCollection& m_data;
    CSedrinVideoImportEncoder& m_encoder;
    CString& m_resultPath;
};

// The source page: the source and deployment, the format checks, the Next
// rule, and the launch of the stand-alone encoder with its polling.
class VideoImportSelectPageModel : public TarvelWizardPageModel {
public:
    explicit VideoImportSelectPageModel(TarvelWizardDialogModel* wizardModel);
    ~VideoImportSelectPageModel() override;
    void Initialize();
    int ConvertSelectionTypeToDeployMethod(int sourceType) const;
    // False when the type is already selected.
    bool SetSourceType(int sourceType);
    void CheckFileTypeAndDisplayWarnings();
    // True when the author chose a file.
    bool OnBrowseButtonClicked();
    bool DisplayNextOK();
    bool IsNextButtonEnabled() const;
    bool ValidateAndApply() override;
    // A URL the playback component loads: one of its schemes, or relative.
    static bool IsAcceptableURL(const CString& url);

    // ----- The encoder.
    void OnLaunchSedrin();
    // One polling step, once a second after a launch.
    void TimerFunc();
    bool IsPolling() const;
    CString GetDefaultEncodingPreset() const;
    CString GetSedrinEncoderPresetFromDefaultEncoderStringUUID(const CString& uuid) const;
    // The default preset's identifier from "KestoPlayer<N>.xml" in the
    // configuration's Encoders folder; the null identifier when the file is
    // missing or not of the expected shape.
    static CString GetDefaultEncoderPresetForOldPlayer(int playerVersion);
    // The identifier of the preset the document's target player encodes
    // with: its external player library's default, else the one of its
    // player version's preset file. False when the external player library
    // is not installed (the target group's name then stands for a preset).
    static bool DefaultEncoderPresetUUID(CSketchDoc& document, CString& uuid);
    // The one model the polling timer serves.
    static VideoImportSelectPageModel* pTimerHandler;
    // Runs after each polling step (the page refreshes itself).
    std::function<void()> m_encoderChanged;

    int m_sourceType = kVideoSourceLocalExternal;
    CString m_sourceFilePath;
    CString m_sourceURL;
    bool m_isMPEG4 = false;
    bool m_isPlayerFormat = false;
    bool m_showNonFLVEmbedInfo = false;
    bool m_unsupportedFileWarned = false;
    bool m_showEmbedInfo = true;
    int m_deployMethod = kDeployAsProgressiveDownload;

    VideoImportWizardDialogModel* Wizard() const;

    // The encoder's state (read by tests and the page).
    uint32_t ElapsedMs() const { return m_elapsedMs; }
    bool EncodePending() const { return m_encodePending; }
    const CString& FileToEncode() const { return m_fileToEncode; }
    const CString& OutputFolder() const { return m_outputFolder; }

private:
    CString m_appSpecifier;
    std::unique_ptr<orrin::uisupport::Timer> m_timer;
    uint32_t m_elapsedMs = 0;
    std::vector<std::unique_ptr<CEncoderPreset>> m_presets;
    bool m_presetsAvailable = false;
    bool m_encodeArmed = false;
    bool m_encodePending = false;
    bool m_sedrinSeenRunning = false;
    bool m_wasSedrinRunning = false;
    CString m_fileToEncode;
    CString m_outputFolder;
};

class VideoImportEmbedPageModel : public TarvelWizardPageModel {
public:
    explicit VideoImportEmbedPageModel(TarvelWizardDialogModel* wizardModel);
    void Initialize();
    bool ValidateAndApply() override;
    // The rules that tie the boxes to placing on stage.
    void SetPlaceOnStage(bool on, bool expandShown, bool audioShown);
    void SetExpandTimeline(bool on, bool placeShown);
    void SetIncludeAudio(bool on, bool placeShown);

    int m_audioTrack = 1;
    int m_importInto = 0;
    bool m_placeOnStage = true;
    bool m_expandTimeline = true;
    bool m_stageOptionsAllowed = true;
};

class VideoImportCompletePageModel : public TarvelWizardPageModel {
public:
    using TarvelWizardPageModel::TarvelWizardPageModel;
    void OnShowWindow();
    static CString GetContentURL(CSketchDoc* document, CWizardDataCollection* data);
    bool ValidateAndApply() override;

    bool m_showEncode = false;
    bool m_showPath = false;
    bool m_showOnStage = false;
    bool m_showExpand = false;
    bool m_showInLibrary = false;
    bool m_showDeploy = false;
    bool m_showDest = false;
    bool m_showComponent = false;
    bool m_showSkin = false;
    bool m_showFixURL = false;
    CString m_pathText;
    CString m_deployText;
    CString m_destText;
    bool m_showHelpWhenDone = false;
};

// The skin page's answers: the playback component's skin choice, started
// from the remembered skin of the document's script family.
class VideoImportSkinPageModel : public TarvelWizardPageModel, public SelectSkinIlskDialogModel {
public:
    explicit VideoImportSkinPageModel(TarvelWizardDialogModel* wizardModel);
    void Initialize() override;
    // Remembers the skin and writes the three skin answers.
    bool ValidateAndApply() override;
};

} // namespace tarvel::model

namespace tarvel::dialogs {

class VideoImportWizardDialog : public TarvelWizardDialog {
public:
    explicit VideoImportWizardDialog(model::VideoImportWizardDialogModel* model)
        : TarvelWizardDialog(model), m_videoModel(model)
    {
    }
    void InitCustomControlMap(CustomControlMap& map) override;
    void RegisterWizardPages() override;
    TarvelWizardPage* FindPage(const char* name) const;
    model::VideoImportWizardDialogModel* GetVideoModel() const { return m_videoModel; }

private:
    model::VideoImportWizardDialogModel* m_videoModel;
};

class VideoImportSelectPage : public TarvelWizardPage {
public:
    VideoImportSelectPage(TarvelWizardDialog* wizard, model::VideoImportSelectPageModel* model);
    ~VideoImportSelectPage() override;
    TarvelWizardPage* GetNextPage() override;
    bool IsLastPage() override;
    bool IsFirstPage() override { return true; }
    bool IsNextButtonEnabled() override;
    void InitControls() override;
    void ConnectControls() override;
    void UpdateControls();
    void HideAllInfoBox();
    bool CanDeployLocal() const;
    bool CanDeployURL() const;
    model::VideoImportSelectPageModel* Model() const { return m_model; }

private:
    static bool Supported(const UI_RadioButton_Kesto& radio);
    void SetPublishSettingsLimits(UI_RadioButton_Kesto& radio, int minPlayerVersion, int maxPlayerVersion,
                                  const char16_t* triStateFeature);
    void Choose(int sourceType, bool onlyFromURL = false);
    model::VideoImportSelectPageModel* m_model;
    std::shared_ptr<UI_RadioButton_Kesto> m_fileRadio, m_externalRadio, m_mobileRadio, m_embedRadio, m_urlRadio;
    nubraui::controls::UI_ViewP m_fileLabel, m_current, m_urlLabel, m_urlExample, m_urlExample1, m_urlExample2;
    nubraui::controls::UI_ViewP m_deviceInfo, m_rebrowseInfo, m_urlInfo1, m_notCompatibleInfo, m_embedInfo,
        m_nonFlvEmbedInfo, m_urlInfo2;
    std::shared_ptr<nubraui::controls::UI_TextButton> m_browse, m_launch, m_linkVask, m_linkNuvel, m_linkMobile,
        m_linkEmbed;
    std::shared_ptr<nubraui::controls::UI_TextEdit> m_url;
};

class VideoImportSkinPage : public TarvelWizardPage, private SelectSkinView {
public:
    VideoImportSkinPage(TarvelWizardDialog* wizard, model::VideoImportSkinPageModel* model);
    ~VideoImportSkinPage() override;
    void OnShow() override;
    TarvelWizardPage* GetNextPage() override;
    void InitControls() override;
    void ConnectControls() override;
    // The chooser (tests drive its preview).
    SelectSkinView& GetSkinView() { return *this; }

private:
    model::VideoImportSkinPageModel* m_model;
    nubraui::controls::UI_ViewP m_message;
};

class VideoImportEmbedPage : public TarvelWizardPage {
public:
    VideoImportEmbedPage(TarvelWizardDialog* wizard, model::VideoImportEmbedPageModel* model);
    TarvelWizardPage* GetNextPage() override;
    void InitControls() override;
    void ConnectControls() override;
    void UpdateControl();

private:
    model::VideoImportEmbedPageModel* m_model;
    std::shared_ptr<nubraui::controls::UI_Popup> m_importInto;
    std::shared_ptr<nubraui::controls::UI_Checkbox> m_onStage, m_expand, m_audio;
};

class VideoImportCompletePage : public TarvelWizardPage {
public:
    VideoImportCompletePage(TarvelWizardDialog* wizard, model::VideoImportCompletePageModel* model);
    void OnShow() override;
    bool IsLastPage() override { return true; }
    void InitControls() override;
    void ConnectControls() override;
    void UpdateControls();
    void RearrangeControls();

private:
    model::VideoImportCompletePageModel* m_model;
    std::vector<nubraui::controls::UI_ViewP> m_notes;  // the ten texts, top to bottom
    std::shared_ptr<nubraui::controls::UI_Checkbox> m_tellMeMore;
};

// Runs the wizard: 1 when finished (the answers in `data`, the clip path in
// `resultPath`), 2 otherwise.
int DoVideoImportWizardDialog(CSketchDoc* document, const CString& clipPath, bool flag, CWizardDataCollection& data,
                              CSedrinVideoImportEncoder& encoder, CString& resultPath);

// Encodes `source` for embedding into `document` with the carried encoder
// and the preset, into `folder`, and waits for it with a progress bar that
// can stop it: the encoded file's path, or empty when the encoding failed
// (said in a message) or was stopped.
CString EncodeForEmbedding(CSketchDoc& document, const CString& source, const sedrin::Preset& preset,
                           const CString& folder);

// Makes the video import use this wizard.
void InstallVideoImportWizard();
// Installs the stand-alone encoder with the presets of `presetFile`: false,
// and no encoder, when the file cannot be read (StandAloneEncoderFault
// then says why). A launch installs it with DefaultEncoderPresetFile, the
// preset file of the configuration's Encoders folder, when none is.
bool InstallStandAloneEncoder(const CString& presetFile);
CString StandAloneEncoderFault();
CString DefaultEncoderPresetFile();

} // namespace tarvel::dialogs
