// The Smooth Curves and Straighten Curves dialogs, small forms without a
// preview. Smooth Curves keeps the strength (0 to 100) and the two junction
// angle limits, each with its on/off choice, in the preference section
// "Smooth Curves" ("Strength", "Lower", "UseLower", "Upper", "UseUpper");
// Straighten Curves keeps its strength in "Straighten Curves" ("Strength").
// Their layouts are the resources "SmoothCurves" and "StraightenCurves".
#pragma once

#include "Dialogs/TarvelIlskDialog.h"

namespace tarvel::model {

class SmoothCurvesModel : public DialogModel {
public:
    explicit SmoothCurvesModel(CSketchDoc* document = nullptr);
    // Accepts a strength of 0 to 100 and angles of 0 to 180 degrees (whole
    // numbers), then writes the preferences.
    bool ValidateAndApply() override;

    CString m_strengthText;
    CString m_lowerText;
    CString m_upperText;
    bool m_useLower = true;
    bool m_useUpper = true;
};

class StraightenCurvesModel : public DialogModel {
public:
    explicit StraightenCurvesModel(CSketchDoc* document = nullptr);
    bool ValidateAndApply() override;

    CString m_strengthText;
};

} // namespace tarvel::model

namespace tarvel::dialogs {

class SmoothCurvesIlskDialog : public TarvelIlskDialog {
public:
    explicit SmoothCurvesIlskDialog(model::SmoothCurvesModel* model) : TarvelIlskDialog(model), m_model(model) {}
    void InitControls() override;
    void ConnectControls() override;

private:
    model::SmoothCurvesModel* m_model;
    nubraui::controls::UI_TextEditP m_strength;
    nubraui::controls::UI_TextEditP m_lower;
    nubraui::controls::UI_TextEditP m_upper;
    std::shared_ptr<nubraui::controls::UI_Popup> m_useLower;
    std::shared_ptr<nubraui::controls::UI_Popup> m_useUpper;
};

class StraightenCurvesIlskDialog : public TarvelIlskDialog {
public:
    explicit StraightenCurvesIlskDialog(model::StraightenCurvesModel* model) : TarvelIlskDialog(model), m_model(model) {}
    void InitControls() override;
    void ConnectControls() override;

private:
    model::StraightenCurvesModel* m_model;
    nubraui::controls::UI_TextEditP m_strength;
};

// Run the dialogs; 1 when they closed with OK (the preferences then hold
// the new settings).
int DoSmoothCurvesIlskDialog(CSketchDoc* document);
int DoStraightenCurvesIlskDialog(CSketchDoc* document);

// The settings the Smooth Curves dialog keeps: the strength and the angle
// limits as SmoothCurves takes them (0 and 360 for a limit that is off).
struct SmoothCurvesSettings {
    int strength;
    double lowAngle;
    double highAngle;
};
SmoothCurvesSettings SmoothCurvesFromPreferences();
int StraightenStrengthFromPreferences();

} // namespace tarvel::dialogs
