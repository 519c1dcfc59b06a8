// The Edit Envelope dialog of a frame's sound: the effect (a preset
// envelope or "custom"), the volume envelope of each channel, the in and
// out points and the zoom of the envelope editor, with Play and Stop of
// the sound as edited and the editor's ruler in seconds or frames. OK
// writes the settings to every frame with a sound in the timeline's
// selected range as one "Frame Property" step and keeps the ruler choice;
// Cancel leaves the document alone. Both stop every playing sound. Its
// layout is the resource "EditEnvelope".
#pragma once

#include <memory>

#include "Dialogs/TarvelIlskDialog.h"

class CPicFrame;
class CSketchDoc;
class CSketchView;
class SndEnvelopeModel;

namespace nubraui::controls {
class UI_Popup;
}

namespace tarvel {
class EnvelopeEditor;
class PIFrameModel;
class UI_PictureButton_Kesto;
} // namespace tarvel

namespace tarvel::model {

// Stops every sound the mixer plays.
void StopAllSoundsForDialog();

class EditEnvelopeIlskDialogModel : public DialogModel {
public:
    // `view` is the stage view whose timeline selection OK writes to (null:
    // OK writes the preference and the frame model's effect alone).
    EditEnvelopeIlskDialogModel(PIFrameModel* frameModel, CSketchView* view);
    ~EditEnvelopeIlskDialogModel() override;
    void Initialize() override;
    // Stops the sounds and applies; false (the dialog stays) when writing
    // the frames failed and the step was rolled back.
    bool ValidateAndApply() override;
    bool ApplyChanges();
    void CalcDirty();
    void PutSettingsToSelection();
    void PutSettingsToFrame(CPicFrame* frame);
    void PlaySound();
    // Builds the envelope model on the editor's rectangle from the frame.
    void MakeEnvelopeModel(float width, float height);

    bool frameDisplay = false;
    int effectIndex = 0;
    CPicFrame* picFrame = nullptr;
    std::unique_ptr<SndEnvelopeModel> envelopeModel;
    bool isDirty = false;
    int loopCount = 1;
    CSketchDoc* sketchDoc = nullptr;
    PIFrameModel* frameModel = nullptr;
};

} // namespace tarvel::model

namespace tarvel::dialogs {

class EditEnvelopeIlskDialog : public TarvelIlskDialog {
public:
    explicit EditEnvelopeIlskDialog(model::EditEnvelopeIlskDialogModel* model);
    ~EditEnvelopeIlskDialog() override;

    void InitControls() override;
    void ConnectControls() override;
    void InitCustomControlMap(CustomControlMap& map) override;
    int GetButtonLayout() override { return 1; }
    void HandleCancelButton() override;

    void SetupControls();
    void OnEffectChanged();
    void OnPlayButton();
    void OnStopButton();
    void OnZoomInButton();
    void OnZoomOutButton();
    void OnSecondsButton();
    void OnFramesButton();
    void OnEnvelopeChange();

    EnvelopeEditor* GetEditor() const { return m_envelopeEditor.get(); }

private:
    void UpdateZoomButtons();
    // The ruler in frames or seconds, with the two buttons to match.
    void ShowRulerIn(bool frames);

    std::shared_ptr<nubraui::controls::UI_Popup> m_effectPopup;
    std::shared_ptr<UI_PictureButton_Kesto> m_playButton;
    std::shared_ptr<UI_PictureButton_Kesto> m_stopButton;
    std::shared_ptr<UI_PictureButton_Kesto> m_zoomInButton;
    std::shared_ptr<UI_PictureButton_Kesto> m_zoomOutButton;
    std::shared_ptr<UI_PictureButton_Kesto> m_secondsButton;
    std::shared_ptr<UI_PictureButton_Kesto> m_framesButton;
    std::shared_ptr<EnvelopeEditor> m_envelopeEditor;
    model::EditEnvelopeIlskDialogModel* m_model;
};

// 1 when the user pressed OK, else 2 (at once without a frame model). The
// first form writes to the application's active stage view.
int DoEditEnvelopeIlskDialog(PIFrameModel* frameModel);
int DoEditEnvelopeIlskDialog(PIFrameModel* frameModel, CSketchView* view);

} // namespace tarvel::dialogs
