// The options asked before a PNG image or a PNG sequence is exported: the
// size in the aspect of the chosen area (single images only choose the
// area; a sequence shows how many frames it writes), smoothing, the colour
// type and the background: the document's colour or one of the author's,
// with alpha. OK writes the options to the exporter, which stores them and
// exports.
#pragma once

#include <memory>

#include "TarvelDialogs/BitmapSizeIlskDialog.h"
#include "nubraui/controls/ColorControls.h"
#include "playerengine/Geometry.h"

namespace tarvel {
class KestoColorSwatchButton;
}
class PNGExport;

namespace tarvel::model {

// The size logic is the image size block's; the PNG settings come with it.
class ExportPngIlskDialogModel : public BitmapSizeIlskDialogModel {
public:
    // Colour types: 8-bit (PNG type 3), 24-bit (type 2), 24-bit with alpha
    // (type 6).
    enum ColourType { kColour8 = 0, kColour24 = 1, kColour32 = 2 };
    // Background types: the document's colour, or the swatch's.
    enum BackgroundType { kDocumentBackground = 0, kChosenBackground = 1 };

    explicit ExportPngIlskDialogModel(CSketchDoc* document) : BitmapSizeIlskDialogModel(document) {}
    // The exporter's and the document's values.
    void Initialize() override;
    // The size checks; then the exporter takes the values.
    bool ValidateAndApply() override;

    bool m_smooth = false;
    bool m_dither = false;
    int32_t m_colourType = -1;
    int32_t m_backgroundType = 0;
    SRGB m_background{};
    SRGB m_documentBackground{};
    int32_t m_frameCount = 0;
    bool m_sequence = false;
    PNGExport* m_exporter = nullptr;
};

} // namespace tarvel::model

namespace tarvel::dialogs {

class ExportPngIlskDialog : public TarvelIlskDialog {
public:
    using VALID_TYPE = model::BitmapSizeIlskDialogModel::VALID_TYPE;

    explicit ExportPngIlskDialog(model::ExportPngIlskDialogModel* model) : TarvelIlskDialog(model), m_model(model) {}
    void InitControls() override;
    void ConnectControls() override;
    // The number fields and the background swatch.
    void InitCustomControlMap(CustomControlMap& map) override;
    // OK has the focus when the dialog opens.
    void ChangeInitialFocus() override;

    void UpdateNumberControls(VALID_TYPE edited);
    // The background controls follow the colour and background types.
    void UpdateColorControls();
    void UpdateControls();
    // While a number is typed Return does not close the dialog; once it is
    // committed (or another item chosen) it does again.
    void EnableDisableReturnKey(const nubraui::controls::UI_ControlChangedMessage& message);

    void OnWidthChanged(nubraui::controls::UI_ControlChangedMessage* message);
    void OnHeightChanged(nubraui::controls::UI_ControlChangedMessage* message);
    void OnResolutionChanged(nubraui::controls::UI_ControlChangedMessage* message);
    void OnSizeOptionChanged();
    void OnSmoothChanged();
    void OnColorsOptionChanged();
    void OnBackGroundOptionChanged();
    void OnBackGroundColorChanged();

private:
    model::ExportPngIlskDialogModel* m_model;
    std::shared_ptr<nubraui::controls::UI_Checkbox> m_smooth;
    std::shared_ptr<nubraui::controls::UI_Popup> m_colourType;
    std::shared_ptr<nubraui::controls::UI_StaticText> m_backgroundLabel;
    std::shared_ptr<nubraui::controls::UI_Popup> m_backgroundType;
    std::shared_ptr<tarvel::KestoColorSwatchButton> m_swatch;
    std::shared_ptr<nubraui::controls::UI_HotTextNumber> m_width;
    std::shared_ptr<nubraui::controls::UI_HotTextNumber> m_height;
    std::shared_ptr<nubraui::controls::UI_HotTextNumber> m_resolution;
    std::shared_ptr<nubraui::controls::UI_Popup> m_sizeOption;
    std::shared_ptr<nubraui::controls::UI_StaticText> m_total;
    std::shared_ptr<nubraui::controls::UI_StaticText> m_frameNumber;
    std::shared_ptr<nubraui::controls::UI_StaticText> m_frame;
};

// The options of a PNG export: the layout "ExportPngSequence" for a
// sequence, "ExportPng" for one image; 1 for OK, else 2 (at once without a
// document or an exporter).
int DoExportPngIlskDialog(CSketchDoc* document, PNGExport* exporter);

} // namespace tarvel::dialogs
