// The least of the video import wizard: one form for the source (a local
// file, typed or chosen with Browse, or the URL of a video already on a web
// or streaming server) with the deployment (embedding, the file bundled for
// mobile devices, or a playback component that loads the file or the URL),
// for embedding the symbol type, the audio track, placing on stage and
// letting the timeline grow to the video, and for the playback component its
// skin, skin colour and skin alpha. It fills the video import's answers,
// with one clip named after the file. Its layout is the resource
// "VideoImportWizard".
#pragma once

#include <functional>

#include "Dialogs/TarvelIlskDialog.h"

class CWizardDataCollection;

namespace tarvel::model {

class VideoImportWizardModel : public DialogModel {
public:
    VideoImportWizardModel(CSketchDoc* document, const CString& path, bool toStage);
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
    model::VideoImportWizardModel* m_model;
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
                              CString& outputPath);

// Tests answer the form in its place: the answerer sees the model as the
// form would start it and returns the response (1: finished). Returns the
// answerer it replaces.
using VideoImportWizardAnswerer = std::function<int(model::VideoImportWizardModel&)>;
VideoImportWizardAnswerer SetVideoImportWizardAnswerer(VideoImportWizardAnswerer answerer);

// Makes the video import use this wizard.
void InstallVideoImportWizard();

} // namespace tarvel::dialogs
