// The Trace Bitmap dialog: colour threshold, minimum area (pixels), curve
// fit and corner threshold, kept in the preference section "Trace"
// ("Threshold", "MinPixels", "Smoothing", "Corners"; "Optimize" is kept as
// it stands). A small form without a preview; its layout is the resource
// "TraceBitmap".
#pragma once

#include "Dialogs/TarvelIlskDialog.h"

namespace tarvel::model {

class TraceBitmapModel : public DialogModel {
public:
    explicit TraceBitmapModel(CSketchDoc* document = nullptr);
    // Accepts a whole-number threshold of 1 to 500 and minimum area of 1 to
    // 1000 pixels, a curve fit 0 to 5 and a corner threshold 0 to 2, then
    // writes the preferences; anything else writes nothing.
    bool ValidateAndApply() override;

    CString m_thresholdText;
    CString m_minimumAreaText;
    int m_curveFit = 3;
    int m_corners = 1;
};

} // namespace tarvel::model

namespace tarvel::dialogs {

class TraceBitmapIlskDialog : public TarvelIlskDialog {
public:
    explicit TraceBitmapIlskDialog(model::TraceBitmapModel* model) : TarvelIlskDialog(model), m_model(model) {}
    void InitControls() override;
    void ConnectControls() override;

private:
    model::TraceBitmapModel* m_model;
    nubraui::controls::UI_TextEditP m_threshold;
    nubraui::controls::UI_TextEditP m_minimumArea;
    std::shared_ptr<nubraui::controls::UI_Popup> m_curveFit;
    std::shared_ptr<nubraui::controls::UI_Popup> m_corners;
};

// Runs the dialog; 1 when it closed with OK (the preferences then hold the
// new settings, which the caller traces with).
int DoTraceSettingsIlskDialog(CSketchDoc* document);

} // namespace tarvel::dialogs
