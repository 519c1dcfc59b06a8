// Two small forms of the Modify menu until their own dialogs land: Expand
// Fill (Modify > Shape) with its distance in the ruler units and its
// direction, and Scale and Rotate (Modify > Transform) with a percentage and
// an angle. OK checks the values and applies them to the stage's selection
// as one undoable step; a refused value or a failed step keeps the dialog
// open. Layouts: the resources "ExpandFill" and "ScalePercent".
#pragma once

#include "Dialogs/TarvelIlskDialog.h"

namespace tarvel::model {

class ExpandFillModel : public DialogModel {
public:
    // Starts from the preferences "Expand Fill"/"Distance" (twips) and
    // "Direction"; the distance text is written in the view's ruler units.
    explicit ExpandFillModel(CSketchView* view);
    bool ValidateAndApply() override;

    enum Direction : int { kExpand = 0, kInset = 1 };
    CString m_distanceText;
    int m_distance = 80;  // twips
    int m_direction = kExpand;
    int m_units = 5;
};

// |percent / 100| and |angle| stay below 32768: the matrix is 16.16.
constexpr double kMaxScalePercent = 3276700.0;
constexpr double kMaxRotation = 32767.0;

class ScalePercentDialogModel : public DialogModel {
public:
    // Starts from the values of the last run.
    explicit ScalePercentDialogModel(CSketchView* view);
    bool ValidateAndApply() override;

    CString m_percentText;
    CString m_angleText;
    double m_percent = 100;
    double m_angle = 0;

    // The values of the last run (the apply function reads them).
    static double s_percent;
    static double s_angle;
};

} // namespace tarvel::model

namespace tarvel::dialogs {

class ExpandFillIlskDialog : public TarvelIlskDialog {
public:
    explicit ExpandFillIlskDialog(model::ExpandFillModel* model) : TarvelIlskDialog(model), m_model(model) {}
    void InitControls() override;
    void ConnectControls() override;

private:
    model::ExpandFillModel* m_model;
    nubraui::controls::UI_TextEditP m_distance;
    std::shared_ptr<nubraui::controls::UI_Popup> m_direction;
};

class ScalePercentIlskDialog : public TarvelIlskDialog {
public:
    explicit ScalePercentIlskDialog(model::ScalePercentDialogModel* model) : TarvelIlskDialog(model), m_model(model) {}
    void InitControls() override;
    void ConnectControls() override;

private:
    model::ScalePercentDialogModel* m_model;
    nubraui::controls::UI_TextEditP m_percent;
    nubraui::controls::UI_TextEditP m_angle;
};

// Run the forms on the view's selection; 1 when they closed with OK (the
// change is then made).
int DoExpandFillIlskDialog(CSketchView* view);
int DoScalePercentIlskDialog(CSketchView* view);

} // namespace tarvel::dialogs
