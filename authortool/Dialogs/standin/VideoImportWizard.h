// The least of the video import wizard: one form for the source (a local
// file, typed or chosen with Browse, or the URL of a video already on a web
// or streaming server) with the deployment (embedding, the file bundled for
// mobile devices, or a playback component that loads the file or the URL),
// for embedding the symbol type, the audio track, placing on stage and
// letting the timeline grow to the video, and for the playback component its
// skin, skin colour and skin alpha. It fills the video import's answers,
// with one clip named after the file. Its layout is the resource
// "VideoImportWizard".
//
// A file the player cannot play can be encoded first: Launch Encoder starts
// the stand-alone encoder and asks for its presets, which reach the
// document; once they are there the form lists them with the one for the
// document's player chosen, Encode encodes the file with the chosen preset
// into the document's folder (the file's own for an unsaved document), and
// the encoded file becomes the form's file, which Import then imports.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "Dialogs/TarvelIlskDialog.h"

class CEncoderPreset;
class CSedrinVideoImportEncoder;
class CWizardDataCollection;

namespace orrin::uisupport {
class Timer;
}

namespace tarvel::model {

class VideoImportWizardModel : public DialogModel {
public:
    // Opens this form's use of the encoder link; `encoder` (may be null)
    // takes the document's whole frames per second.
    VideoImportWizardModel(CSketchDoc* document, const CString& path, bool toStage,
                           CSedrinVideoImportEncoder* encoder = nullptr);
    ~VideoImportWizardModel() override;
    // Accepts an existing file, or for a URL source a URL the playback
    // component can load (rtmp, rtmpt, rtmps, rtmpe, rtmpte, http, https or
    // a relative one), a skin colour "#" and six hexadecimal digits and a
    // skin alpha from 0 to 1 (the skin fields only for a playback
    // component).
    bool ValidateAndApply() override;
    // Why ValidateAndApply refuses the form as it stands; empty when it
    // does not.
    CString Problem() const;
    // The answers of the form as it stands.
    void WriteAnswers(CWizardDataCollection& answers) const;
    // Asks for the local file in the open dialog; true when one was chosen
    // (it becomes the path).
    bool BrowseForFile();

    // The deployments in the order the form lists them.
    enum { kEmbed = 0, kMobileDevice = 1, kComponent = 2, kComponentFromURL = 3 };
    bool UsesComponent() const { return m_deployment == kComponent || m_deployment == kComponentFromURL; }

    // ----- The encoder.
    // Launches the encoder (after a caution for players up to 7, which may
    // end it) and starts polling it once a second.
    void OnLaunchSedrin();
    // One polling step: the encoder seen running, the document's preset
    // list copied (the default chosen the first time), the encoding
    // followed; the encoded file becomes the form's file.
    void TimerFunc();
    bool IsPolling() const;
    // The presets listed, in the document's order.
    std::vector<CString> PresetNames() const;
    // Encodes the form's file with the chosen preset; false (nothing asked)
    // without presets, a choice, an existing file, or while encoding.
    bool StartEncode();
    bool IsEncoding() const { return m_encodeJob > 0; }
    void StopEncode();
    // What the encoder is doing, for the form (empty before a launch).
    CString EncodeStatus() const { return m_encodeStatus; }
    // The preset name for the document's player: the listed preset whose
    // identifier the player's default preset file names, "FLV" while none
    // is listed, empty when none matches.
    CString GetDefaultEncodingPreset() const;
    CString GetSedrinEncoderPresetFromDefaultEncoderStringUUID(const CString& uuid) const;
    // The default preset's identifier from "KestoPlayer<N>.xml" in the
    // configuration's Encoders folder; the null identifier when the file
    // is missing or not of the expected shape.
    static CString GetDefaultEncoderPresetForOldPlayer(int playerVersion);
    CSedrinVideoImportEncoder* Encoder() const { return m_encoder; }
    // Runs after each polling step (the form refreshes itself).
    std::function<void()> m_encoderChanged;
    int m_presetChoice = -1;

    CString m_path;
    CString m_url;
    // The playback component's skin (a file name, a URL or empty for none),
    // its background colour and alpha, as the component takes them.
    CString m_skinURL;
    CString m_skinColor = CString(u"#666666");
    CString m_skinAlpha = CString(u"0.85");
    int m_deployment = kEmbed;
    int m_importInto = 0;  // 0 embedded video, 1 movie clip, 2 graphic
    int m_audioTrack = 1;  // 0 separate, 1 integrated, 2 none
    bool m_placeOnStage = true;
    bool m_expandTimeline = true;

private:
    CSedrinVideoImportEncoder* m_encoder = nullptr;
    CString m_appSpecifier;
    std::unique_ptr<orrin::uisupport::Timer> m_timer;
    uint32_t m_elapsedMs = 0;
    std::vector<std::unique_ptr<CEncoderPreset>> m_presets;
    bool m_presetsAvailable = false;
    bool m_sedrinSeenRunning = false;
    bool m_wasSedrinRunning = false;
    CString m_fileToEncode;
    CString m_outputFolder;
    int m_encodeJob = 0;
    CString m_encodeStatus;
};

} // namespace tarvel::model

namespace tarvel::dialogs {

class VideoImportWizardIlskDialog : public TarvelIlskDialog {
public:
    explicit VideoImportWizardIlskDialog(model::VideoImportWizardModel* model)
        : TarvelIlskDialog(model), m_model(model)
    {
    }
    void InitControls() override;
    void ConnectControls() override;
    // A refused form says why.
    void HandleOkButton(bool validated) override;

private:
    void EnableEmbeddingControls();
    // The encoder's row as the model stands: the presets, the buttons'
    // states and the status text.
    void UpdateEncoderControls();
    model::VideoImportWizardModel* m_model;
    std::shared_ptr<nubraui::controls::UI_TextButton> m_launch;
    std::shared_ptr<nubraui::controls::UI_Popup> m_preset;
    std::shared_ptr<nubraui::controls::UI_TextButton> m_encode;
    std::shared_ptr<nubraui::controls::UI_TextButton> m_stopEncode;
    std::shared_ptr<nubraui::controls::UI_StaticText> m_encodeStatus;
    size_t m_presetCount = 0;
    nubraui::controls::UI_TextEditP m_source;
    nubraui::controls::UI_TextEditP m_url;
    nubraui::controls::UI_TextEditP m_skin;
    nubraui::controls::UI_TextEditP m_skinColor;
    nubraui::controls::UI_TextEditP m_skinAlpha;
    std::shared_ptr<nubraui::controls::UI_TextButton> m_browse;
    std::shared_ptr<nubraui::controls::UI_Popup> m_importInto;
    std::shared_ptr<nubraui::controls::UI_Popup> m_audio;
    std::shared_ptr<nubraui::controls::UI_Checkbox> m_place;
    std::shared_ptr<nubraui::controls::UI_Popup> m_deploy;
    std::shared_ptr<nubraui::controls::UI_Checkbox> m_expand;
};

// Runs the wizard (the form opens with `path`, which may be empty): 1 when
// finished, with the answers and the chosen file (empty for a URL source).
// A refused form says why and stays open.
int DoVideoImportWizardDialog(CSketchDoc* document, const CString& path, bool toStage, CWizardDataCollection& answers,
                              CSedrinVideoImportEncoder& encoder, CString& outputPath);

// Tests answer the form in its place: the answerer sees the model as the
// form would start it and returns the response (1: finished). Returns the
// answerer it replaces.
using VideoImportWizardAnswerer = std::function<int(model::VideoImportWizardModel&)>;
VideoImportWizardAnswerer SetVideoImportWizardAnswerer(VideoImportWizardAnswerer answerer);

// Makes the video import use this wizard.
void InstallVideoImportWizard();
// Installs the stand-alone encoder with the presets of `presetFile`: false,
// and no encoder, when the file cannot be read (StandAloneEncoderFault
// then says why).
// The form's first launch installs it with DefaultEncoderPresetFile, the
// preset file of the configuration's Encoders folder.
bool InstallStandAloneEncoder(const CString& presetFile);
CString StandAloneEncoderFault();
CString DefaultEncoderPresetFile();

} // namespace tarvel::dialogs
