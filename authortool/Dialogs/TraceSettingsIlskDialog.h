// The Trace Bitmap dialog: the colour threshold (0 to 500), minimum area
// (1 to 1000 pixels), curve fit and corner threshold of tracing the
// selected bitmap instance into vector shapes. A number out of range is
// reported while typing and held to the nearer bound. Preview performs the
// real trace in the document (then deselects); a new preview replaces the
// standing one; OK keeps it or traces once; Cancel takes it back. The
// settings are kept in the preference section "Trace". Layout
// "TraceSettings".
#pragma once

#include <cstdint>
#include <memory>

#include "Dialogs/TarvelIlskDialog.h"

class CPicObj;
class CSketchView;

namespace tarvel::model {

class TraceSettingsIlskDialogModel : public DialogModel {
public:
    TraceSettingsIlskDialogModel(CSketchView* view, CPicObj* bitmap);
    // Writes the settings; traces the bitmap when no preview stands. True.
    bool ValidateAndApply() override;
    // Replaces a standing preview by a trace of the view's single selected
    // bitmap with the current settings.
    void ExecutePreview();
    // Takes the standing preview back (its trace and deselection).
    void UndoPreview();
    // Takes back the preview's deselection only, so its trace stays (OK).
    void KeepPreview();
    // The settings differ from those of the last preview (always before the
    // first one).
    bool DiffersFromPreview() const;

    int32_t thresholdMinimum = 0;
    int32_t thresholdMaximum = 500;
    int32_t areaMinimum = 1;
    int32_t areaMaximum = 1000;
    bool previewActive = false;
    int32_t curveFit = 3;             // 0 "pixels" to 5 "very smooth"
    int32_t colorThreshold = 100;
    int32_t minimumArea = 8;          // pixels
    int32_t cornerThreshold = 1;      // 0 "many corners" to 2 "few corners"
    signed char optimise = 0;
    bool busy = false;
    CPicObj* bitmap = nullptr;

private:
    struct Settings {
        int32_t curveFit, colorThreshold, minimumArea, cornerThreshold;
        signed char optimise;
        bool operator==(const Settings&) const = default;
    };
    Settings Current() const { return {curveFit, colorThreshold, minimumArea, cornerThreshold, optimise}; }
    bool m_previewed = false;
    Settings m_previewedSettings{};
    // The steps the standing preview made (its trace, then its deselection).
    int m_previewSteps = 0;
};

} // namespace tarvel::model

namespace tarvel::dialogs {

class TraceSettingsIlskDialog : public TarvelIlskDialog {
public:
    explicit TraceSettingsIlskDialog(model::TraceSettingsIlskDialogModel* model) : TarvelIlskDialog(model), m_model(model)
    {
    }
    ~TraceSettingsIlskDialog() override;
    // The threshold and the area are number fields ("number_edit").
    void InitCustomControlMap(CustomControlMap& map) override;
    void InitControls() override;
    void ConnectControls() override;
    void HandleOkButton(bool validated) override;
    void UpdatePreviewButton();

    // The controls' handlers. A number out of its range shows the range
    // message and is put back at the nearer bound, its text selected.
    void OnColorThresholdChanged();
    void OnMinAreaChanged();
    void OnCurveFitChanged();
    void OnCornerThresholdChanged();
    // Replaces a standing preview by a trace with the settings shown.
    void OnPreviewButton();

private:
    void OnNumberChanged(const nubraui::controls::UI_TextEditP& field, int32_t& value, int32_t minimum,
                         int32_t maximum);

    model::TraceSettingsIlskDialogModel* m_model;
    nubraui::controls::UI_TextEditP m_threshold, m_minimumArea;
    std::shared_ptr<nubraui::controls::UI_Popup> m_curveFit, m_corners;
    std::shared_ptr<nubraui::controls::UI_TextButton> m_preview;
    std::shared_ptr<nubraui::controls::UI_StaticText> m_pixels;
};

// Runs the dialog for the view's bitmap instance.
void DoTraceSettingsIlskDialog(CSketchView* view, CPicObj* bitmap);

} // namespace tarvel::dialogs
