// Scale and Rotate: one percentage for both directions and an angle in
// degrees, applied to the selection of a stage view as one undoable edit.
// The last values accepted are offered again for the rest of the program's
// run. Layout "ScalePercent".
#pragma once

#include <memory>

#include "Dialogs/TarvelIlskDialog.h"

class CSketchView;

namespace nubraui::controls {
class UI_NumberEdit;
}

namespace tarvel::model {

// |percent / 100| and |angle| stay below 32768: the matrix is 16.16.
constexpr double kMaxScalePercent = 3276700.0;
constexpr double kMaxRotation = 32767.0;

class ScalePercentDialogModel : public DialogModel {
public:
    explicit ScalePercentDialogModel(CSketchView* view);
    // The remembered values.
    void Initialize() override;
    // Values a 16.16 matrix can hold are remembered and applied (a
    // percentage nearer 0 than 0.2 becomes 0.2 or -0.2); larger ones are
    // refused with a range message and the dialog stays open.
    bool ValidateAndApply() override;

    double m_percent = 100;
    double m_angle = 0;

    static double s_percent;  // 100 at program start
    static double s_angle;    // 0 at program start
};

} // namespace tarvel::model

namespace tarvel::dialogs {

class ScalePercentDialog : public TarvelIlskDialog {
public:
    explicit ScalePercentDialog(model::ScalePercentDialogModel* model) : TarvelIlskDialog(model), m_model(model) {}
    ~ScalePercentDialog() override;
    void InitControls() override;
    void ConnectControls() override;
    void InitCustomControlMap(CustomControlMap& map) override;

private:
    void OnPercentEditChanged();
    void OnRotateEditChanged();

    model::ScalePercentDialogModel* m_model;
    std::shared_ptr<nubraui::controls::UI_NumberEdit> m_scale, m_rotate;
};

// Runs the dialog on the view's selection; the edit happens inside OK.
void DoScalePercentDialog(CSketchView* view);

} // namespace tarvel::dialogs
