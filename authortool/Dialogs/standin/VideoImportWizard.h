// The least of the video import wizard: one form for a local file (chosen
// in the open dialog first when none is given) with the deployment
// (embedding, or the file bundled for mobile devices), the symbol type, the
// audio track, placing on stage and letting the timeline grow to the
// video. It fills the video import's answers, with one clip named after the
// file. Its layout is the resource "VideoImportWizard".
#pragma once

#include <functional>

#include "Dialogs/TarvelIlskDialog.h"

class CWizardDataCollection;

namespace tarvel::model {

class VideoImportWizardModel : public DialogModel {
public:
    VideoImportWizardModel(CSketchDoc* document, const CString& path, bool toStage);
    // Accepts an existing file; writes the answers.
    bool ValidateAndApply() override;
    // The answers of the form as it stands.
    void WriteAnswers(CWizardDataCollection& answers) const;

    enum { kEmbed = 0, kMobileDevice = 1 };

    CString m_path;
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

private:
    void EnableEmbeddingControls();
    model::VideoImportWizardModel* m_model;
    nubraui::controls::UI_TextEditP m_source;
    std::shared_ptr<nubraui::controls::UI_Popup> m_importInto;
    std::shared_ptr<nubraui::controls::UI_Popup> m_audio;
    std::shared_ptr<nubraui::controls::UI_Checkbox> m_place;
    std::shared_ptr<nubraui::controls::UI_Popup> m_deploy;
    std::shared_ptr<nubraui::controls::UI_Checkbox> m_expand;
};

// Runs the wizard: 1 when finished, with the answers and the chosen file.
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
