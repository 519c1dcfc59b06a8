// The Optimize Curves dialog: the smoothing strength (0 to 100) and whether
// the totals are shown afterwards, kept in the preference section
// "Optimize Curves" ("Smoothing", "ShowTotals"). A small form without a
// preview; its layout is the resource "OptimizeCurves".
#pragma once

#include <string>

#include "Dialogs/TarvelIlskDialog.h"

namespace tarvel::model {

class OptimizeCurvesModel : public DialogModel {
public:
    explicit OptimizeCurvesModel(CSketchDoc* document = nullptr);
    // Accepts a whole number of 0 to 100, then writes the preferences.
    bool ValidateAndApply() override;

    CString m_smoothingText;
    bool m_showTotals = true;
};

} // namespace tarvel::model

namespace tarvel::dialogs {

class OptimizeCurvesIlskDialog : public TarvelIlskDialog {
public:
    explicit OptimizeCurvesIlskDialog(model::OptimizeCurvesModel* model) : TarvelIlskDialog(model), m_model(model) {}
    void InitControls() override;
    void ConnectControls() override;

private:
    model::OptimizeCurvesModel* m_model;
    nubraui::controls::UI_TextEditP m_smoothing;
    std::shared_ptr<nubraui::controls::UI_Popup> m_totals;
};

// Runs the dialog; 1 when it closed with OK (the preferences then hold the
// new settings).
int DoOptimizeCurvesIlskDialog(CSketchDoc* document);

// The totals message for the curve counts before and after.
std::u16string OptimizeTotalsMessage(int before, int after);

} // namespace tarvel::dialogs
