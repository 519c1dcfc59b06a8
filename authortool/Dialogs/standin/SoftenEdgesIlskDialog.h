// The Soften Fill Edges dialog: distance (pixels), number of steps and
// direction, kept in the preference section "Soften Edges" ("Distance" in
// twips, "Steps", "Expand"). A small form without a preview; its layout is
// the resource "SoftenEdges".
#pragma once

#include "Dialogs/TarvelIlskDialog.h"

namespace tarvel::model {

class SoftenEdgesModel : public DialogModel {
public:
    explicit SoftenEdgesModel(CSketchDoc* document = nullptr);
    // Reads the form's texts as whole numbers, accepts 1 to 50 steps and a
    // distance of 1 to 144 pixels (20 to 2880 twips), each refusal with its
    // range message, then writes the preferences.
    bool ValidateAndApply() override;

    CString m_distanceText;   // pixels
    CString m_stepsText;
    bool m_expand = false;
    // The values the check reads: steps, the distance in twips and the unit
    // of the range message (pixels).
    int m_steps = 0;
    int m_distance = 0;
    int m_units = 5;
};

} // namespace tarvel::model

namespace tarvel::dialogs {

class SoftenEdgesIlskDialog : public TarvelIlskDialog {
public:
    explicit SoftenEdgesIlskDialog(model::SoftenEdgesModel* model) : TarvelIlskDialog(model), m_model(model) {}
    void InitControls() override;
    void ConnectControls() override;

private:
    model::SoftenEdgesModel* m_model;
    nubraui::controls::UI_TextEditP m_distance;
    nubraui::controls::UI_TextEditP m_steps;
    std::shared_ptr<nubraui::controls::UI_Popup> m_direction;
};

// Runs the dialog; 1 when it closed with OK (the preferences then hold the
// new settings).
int DoSoftenEdgesIlskDialog(CSketchDoc* document);

} // namespace tarvel::dialogs
