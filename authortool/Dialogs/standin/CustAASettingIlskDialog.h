// The custom anti-aliasing dialog of classic text until the text and font
// dialogs take it over: the thickness (-200 to 200) and sharpness (-400 to
// 400) of the distance-field renderer. OK applies the custom mode with both
// values to the selected text, and switches device fonts off, as one
// "Font Rendering Method" step. Its layout is the resource "CustAASetting".
#pragma once

#include "Dialogs/TarvelIlskDialog.h"

namespace tarvel {
class PITextModel;
}

namespace tarvel::model {

class CustAASettingModel : public DialogModel {
public:
    CustAASettingModel(CSketchView* view, PITextModel* text);
    // Values that are no numbers are refused (the dialog stays); others are
    // held to their ranges.
    bool ValidateAndApply() override;

    static constexpr double kThicknessLimit = 200;
    static constexpr double kSharpnessLimit = 400;

    double m_thickness = 0;
    double m_sharpness = 0;

private:
    PITextModel* m_text;
};

} // namespace tarvel::model

namespace tarvel::dialogs {

class CustAASettingIlskDialog : public TarvelIlskDialog {
public:
    explicit CustAASettingIlskDialog(model::CustAASettingModel* model) : TarvelIlskDialog(model), m_model(model) {}
    void InitControls() override;
    void ConnectControls() override;

private:
    model::CustAASettingModel* m_model;
    nubraui::controls::UI_TextEditP m_thickness;
    nubraui::controls::UI_TextEditP m_sharpness;
};

// Modal; 1 on OK, 2 otherwise (at once without a view or a model).
int DoCustAASettingIlskDialog(CSketchView* view, PITextModel* text);

} // namespace tarvel::dialogs
