// The options asked before a GIF (still or animated) or a JPEG image is
// exported: the image size block with, for GIF, interlacing, smoothing,
// transparency, dithering, the colours and an animation's repetitions, and
// for JPEG the quality and progressive display. Each dialog edits its
// exporter in place, and only on an OK that passes every check; the
// exporter then stores the options and exports.
#pragma once

#include "TarvelDialogs/BitmapSizeIlskDialog.h"
#include "nubraui/controls/ColorControls.h"

class GIFExport;
class JPEGExport;

namespace tarvel::model {

class ExportGifIlskDialogModel : public BitmapSizeIlskDialogModel {
public:
    explicit ExportGifIlskDialogModel(CSketchDoc* document) : BitmapSizeIlskDialogModel(document) {}
    // The base's defaults, then the exporter's values.
    void Initialize() override;
    // Width and height 4..3999, the size checks, repetitions 0..3000; then
    // the exporter takes the values.
    bool ValidateAndApply() override;

    int32_t m_colours = -1;
    int32_t m_repetitions = 0;
    bool m_animated = false;
    bool m_interlace = false;
    bool m_smooth = false;
    bool m_transparent = false;
    bool m_ditherSolids = false;
    bool m_repetitionsFailed = false;
    GIFExport* m_exporter = nullptr;
};

class ExportJpegIlskDialogModel : public BitmapSizeIlskDialogModel {
public:
    explicit ExportJpegIlskDialogModel(CSketchDoc* document) : BitmapSizeIlskDialogModel(document) {}
    void Initialize() override;
    // The size checks, then quality 0..100; then the exporter takes the
    // values.
    bool ValidateAndApply() override;

    bool m_progressive = false;
    int32_t m_quality = 0;
    JPEGExport* m_exporter = nullptr;
};

} // namespace tarvel::model

namespace tarvel::dialogs {

class ExportGifIlskDialog : public BitmapSizeIlskDialog {
public:
    explicit ExportGifIlskDialog(model::ExportGifIlskDialogModel* model) : BitmapSizeIlskDialog(model), m_gif(model) {}
    void InitControls() override;
    void ConnectControls() override;
    void HandleOkButton(bool validated) override;
    // A still image has no repetitions to show.
    void UpdateControls() override;

    void OnInterlacedChanged();
    void OnSmoothChanged();
    void OnTransparentChanged();
    void OnDitherChanged();
    void OnColorsOptionChanged();
    void OnAnimationLoopChanged();

private:
    model::ExportGifIlskDialogModel* m_gif;
    std::shared_ptr<nubraui::controls::UI_Checkbox> m_interlace;
    std::shared_ptr<nubraui::controls::UI_Checkbox> m_smooth;
    std::shared_ptr<nubraui::controls::UI_Checkbox> m_transparent;
    std::shared_ptr<nubraui::controls::UI_Checkbox> m_dither;
    std::shared_ptr<nubraui::controls::UI_Popup> m_colours;
    std::shared_ptr<nubraui::controls::UI_NumberEdit> m_loop;
    std::shared_ptr<nubraui::controls::UI_StaticText> m_loopLabel;
    std::shared_ptr<nubraui::controls::UI_StaticText> m_repetitionsText;
    std::shared_ptr<nubraui::controls::UI_StaticText> m_zeroTo;
};

class ExportJpegIlskDialog : public BitmapSizeIlskDialog {
public:
    explicit ExportJpegIlskDialog(model::ExportJpegIlskDialogModel* model) : BitmapSizeIlskDialog(model), m_jpeg(model)
    {
    }
    void InitControls() override;
    void ConnectControls() override;
    void HandleOkButton(bool validated) override;
    void UpdateControls() override;

    void OnProgressiveDisplayChanged();
    void OnQualityChanged();

private:
    model::ExportJpegIlskDialogModel* m_jpeg;
    std::shared_ptr<nubraui::controls::UI_Checkbox> m_progressive;
    std::shared_ptr<nubraui::controls::UI_HotTextNumber> m_quality;
};

// The options of a GIF export (the layout "ExportGif"): 1 for OK, else 2.
int DoExportGifIlskDialog(CSketchDoc* document, GIFExport* exporter);
// The options of a JPEG export (the layout "ExportJPEG"): 1 for OK, else
// 2; 2 at once without a document or an exporter.
int DoExportJpegIlskDialog(CSketchDoc* document, JPEGExport* exporter);

} // namespace tarvel::dialogs
