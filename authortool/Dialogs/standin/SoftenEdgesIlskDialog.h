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
    // Accepts whole numbers, a distance of 0 to 10000 pixels and 1 to
    // 10000 steps (the form's texts), then writes the preferences.
    bool ValidateAndApply() override;

    CString m_distanceText;   // pixels
    CString m_stepsText;
    bool m_expand = false;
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
