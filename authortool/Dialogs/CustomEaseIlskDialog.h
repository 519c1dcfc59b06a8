// The Custom Ease dialog of a classic tween's keyframe: one ease curve per
// tweened property (position, rotation, scale, color, filters) or one for
// all of them, shaped in the ease curve editor. Play previews the tween on
// the stage with the curves being edited (written into the frame outside
// any step), Stop ends it, Reset gives the shown curve the default
// diagonal. OK writes the six curves and the two flags to the keyframe, or
// to every frame selected in the timeline, as one "Custom Ease" step;
// Cancel leaves the frame as it was. Its layout is the resource
// "CustomEase".
#pragma once

#include <memory>

#include "ObjectStore/CustomEase.h"
#include "Dialogs/TarvelIlskDialog.h"

class CPicFrame;
class CSketchView;

namespace nubraui::controls {
class UI_Checkbox;
class UI_InteractiveControlView;
class UI_Popup;
class UI_PictureSupplyMessage;
class UI_StaticImage;
class UI_StaticText;
class UI_TextButton;
} // namespace nubraui::controls

namespace tarvel {
class BezierCurveEditor;
}

namespace tarvel::model {

class CustomEaseIlskDialogModel : public DialogModel {
public:
    // `view` is the stage view the preview plays in and whose timeline
    // selection OK writes to (null: no preview, OK applies nothing).
    CustomEaseIlskDialogModel(CSketchView* view, CPicFrame* frame, bool& changed);
    void Initialize() override;
    bool ValidateAndApply() override { return true; }
    // The frame's curves as both the saved and the working ones; a curve
    // the frame cannot give stays empty.
    void SetEases();
    // The working curves into the frame (outside any step), then play.
    void PlayAnimation();
    // The frame back to its curves and flags at opening.
    void RestoreEases();
    // OK: restores the frame, then, when there is something to apply, one
    // step writing the working curves to the selected frames (or the
    // frame). Answers false, with the step aborted, when writing failed.
    bool Apply();
    // More than one frame is selected in the view's timeline.
    bool MultipleFramesSelected() const;

    CustomEase savedEases[CustomEase::kTargetCount];
    CustomEase workingEases[CustomEase::kTargetCount];
    CPicFrame* frame;
    bool& changed;
    bool edited = false;
    bool savedHasCustomEase = false;
    bool savedUseSingleEaseCurve = false;
    bool oneSetting = false;
    int currentProperty = 0;

private:
    void RecalcTween();
    void WriteTo(CPicFrame* target);
};

} // namespace tarvel::model

namespace tarvel::dialogs {

class CustomEaseIlskDialog : public TarvelIlskDialog {
public:
    explicit CustomEaseIlskDialog(model::CustomEaseIlskDialogModel* model);
    ~CustomEaseIlskDialog() override;

    void InitControls() override;
    void ConnectControls() override;
    void InitCustomControlMap(CustomControlMap& map) override;
    // Cancel before OK.
    int GetButtonLayout() override { return 1; }
    void HandleOkButton(bool valid) override;
    void HandleCancelButton() override;

    void OnStopButton();
    void OnPlayButton();
    void OnResetButton();
    void OnPropertyChanged();
    void OnUseOneSettingChanged();
    void OnCurveChanged();
    void UpdateCurrentEaseFromEditor();
    void SetCurrentEaseToEditor();

    BezierCurveEditor* GetEditor() const { return m_editor.get(); }
    nubraui::controls::UI_StaticImage* GetTweenIcon() const { return m_tweenIcon.get(); }

    // The tween icon's picture: the resource "Tween" (png), or "Tween_" and
    // the interface language code in lower case for any language but
    // "en_US"; no picture without such a resource.
    static void SupplyTweenIconImage(nubraui::controls::UI_PictureSupplyMessage* message);

private:
    void ShowReadout();

    std::shared_ptr<nubraui::controls::UI_Checkbox> m_oneSetting;
    std::shared_ptr<nubraui::controls::UI_Popup> m_property;
    std::shared_ptr<nubraui::controls::UI_TextButton> m_reset;
    std::shared_ptr<nubraui::controls::UI_StaticText> m_frameDisplay;
    std::shared_ptr<nubraui::controls::UI_StaticImage> m_tweenIcon;
    std::shared_ptr<nubraui::controls::UI_InteractiveControlView> m_stop;
    std::shared_ptr<nubraui::controls::UI_InteractiveControlView> m_play;
    std::shared_ptr<BezierCurveEditor> m_editor;
    model::CustomEaseIlskDialogModel* m_model;
};

// Nothing (Cancel) without a frame. 1 when OK closed the dialog; `changed`
// tells whether curves were applied. The first form plays in and writes to
// the application's active stage view.
int DoCustomEaseIlskDialog(CPicFrame* frame, bool& changed);
int DoCustomEaseIlskDialog(CSketchView* view, CPicFrame* frame, bool& changed);

} // namespace tarvel::dialogs
