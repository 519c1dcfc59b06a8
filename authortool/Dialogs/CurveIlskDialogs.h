// The curve dialogs of a stage view's selected shapes: Optimize Curves,
// Advanced Smooth and Advanced Straighten. Each runs its view command with
// a strength (Smooth also with two angle limits) and shows the result live:
// the preview is the real command performed as an ordinary undoable step,
// undone before every new one. OK keeps the standing preview or, without
// one, runs the command once; Cancel undoes a standing preview. The
// strength opens at 0 every time; the other settings are remembered in the
// preference sections "Optimize Curves", "Smooth Curves" and "Straighten
// Curves". Layouts "OptimizeCurves", "SmoothCurves", "StraightenCurves".
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "Dialogs/TarvelIlskDialog.h"

class CSketchView;

namespace nubraui::controls {
class UI_HotTextNumber;
}

namespace tarvel::model {

class OptimizeCurvesIlskDialogModel : public DialogModel {
public:
    explicit OptimizeCurvesIlskDialogModel(CSketchView* view);
    // The opening state: strength 0, no preview standing, the remembered
    // settings read again (the constructor's; a run needs no more).
    void Initialize() override;
    // Writes the settings; keeps a standing preview or runs the command
    // (also at strength 0); shows the totals when asked. Always true.
    bool ValidateAndApply() override;
    // Brings the document in line with the preview box and the strength.
    void ApplyPreview();

    bool previewActive = false;
    bool showTotals = true;
    bool preview = true;
    int32_t curvesBefore = 0;
    int32_t curvesAfter = 0;
    int64_t strength = 0;   // 0 to 100
};

class StraightenCurvesIlskDialogModel : public DialogModel {
public:
    explicit StraightenCurvesIlskDialogModel(CSketchView* view);
    void Initialize() override;
    bool ValidateAndApply() override;
    void ApplyPreview();

    bool previewActive = false;
    bool preview = true;
    int64_t strength = 0;
};

class SmoothCurvesIlskDialogModel : public DialogModel {
public:
    explicit SmoothCurvesIlskDialogModel(CSketchView* view);
    void Initialize() override;
    bool ValidateAndApply() override;
    void DoPreview();

    int64_t strength = 0;
    int64_t belowAngle = 90;    // degrees, 0 to 180 ("Maximum Angle")
    int64_t aboveAngle = 110;   // ("Minimum Angle")
    bool useBelowAngle = true;
    bool useAboveAngle = false;
    bool preview = true;
    bool previewActive = false;

private:
    // The command with the current values; a limit not in use is 0 below,
    // and 180 above for a preview, 360 for the run on OK.
    void Run(bool forPreview);
};

} // namespace tarvel::model

namespace tarvel::dialogs {

class OptimizeCurvesIlskDialog : public TarvelIlskDialog {
public:
    explicit OptimizeCurvesIlskDialog(model::OptimizeCurvesIlskDialogModel* model)
        : TarvelIlskDialog(model), m_model(model)
    {
    }
    ~OptimizeCurvesIlskDialog() override;
    // The strength is a hot-text number.
    void InitCustomControlMap(CustomControlMap& map) override;
    void InitControls() override;
    void ConnectControls() override;
    void ChangeInitialFocus() override;
    // The strength (truncated, within 0 to 100) and the preview rule.
    void OnInlineEditNumberChanged();
    // Whether OK reports the curve counts; no preview.
    void OnTotalsCheckBoxChanged();
    void OnPreviewCheckBoxChanged();

private:
    model::OptimizeCurvesIlskDialogModel* m_model;
    std::shared_ptr<nubraui::controls::UI_HotTextNumber> m_strength;
    std::shared_ptr<nubraui::controls::UI_Checkbox> m_totals, m_preview;
};

class StraightenCurvesIlskDialog : public TarvelIlskDialog {
public:
    explicit StraightenCurvesIlskDialog(model::StraightenCurvesIlskDialogModel* model)
        : TarvelIlskDialog(model), m_model(model)
    {
    }
    ~StraightenCurvesIlskDialog() override;
    void InitCustomControlMap(CustomControlMap& map) override;
    void InitControls() override;
    void ConnectControls() override;
    void ChangeInitialFocus() override;
    void OnInlineEditNumberChanged();
    void OnPreviewCheckBoxChanged();

private:
    model::StraightenCurvesIlskDialogModel* m_model;
    std::shared_ptr<nubraui::controls::UI_HotTextNumber> m_strength;
    std::shared_ptr<nubraui::controls::UI_Checkbox> m_preview;
};

class SmoothCurvesIlskDialog : public TarvelIlskDialog {
public:
    explicit SmoothCurvesIlskDialog(model::SmoothCurvesIlskDialogModel* model) : TarvelIlskDialog(model), m_model(model)
    {
    }
    ~SmoothCurvesIlskDialog() override;
    // The angles and the strength are hot-text numbers.
    void InitCustomControlMap(CustomControlMap& map) override;
    void InitControls() override;
    void ConnectControls() override;
    void ChangeInitialFocus() override;
    // A number (truncated, within its range) previews when Preview is on.
    void OnAngleBelowEditChanged();
    void OnAngleAboveEditChanged();
    void OnSmoothingStrengthEditChanged();
    // At least one angle limit stays in use.
    void OnAngleBelowCheckBoxChanged();
    void OnAngleAboveCheckBoxChanged();
    void OnPreviewChanged();

private:
    model::SmoothCurvesIlskDialogModel* m_model;
    std::shared_ptr<nubraui::controls::UI_HotTextNumber> m_below, m_above, m_strength;
    std::shared_ptr<nubraui::controls::UI_Checkbox> m_useBelow, m_useAbove, m_preview;
};

// 2 when closed without OK while a preview stands (the caller undoes it),
// else 1.
int DoOptimizeCurvesIlskDialog(CSketchView* view);
int DoStraightenCurvesIlskDialog(CSketchView* view);
// Undoes a standing preview itself when closed without OK.
void DoSmoothCurvesIlskDialog(CSketchView* view);

// The totals message for the curve counts before and after.
std::u16string OptimizeTotalsMessage(int before, int after);

} // namespace tarvel::dialogs
