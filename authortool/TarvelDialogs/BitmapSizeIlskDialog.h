// The image size block of the GIF and JPEG export options: width, height
// and resolution kept in the aspect of the chosen area (the exported area
// or the stage), the area popup and Match Screen. Editing one of the three
// numbers derives the other two; a value is clamped when shown, never in
// the field being edited. Lengths are twips; 1440 twips make an inch.
//
// Neither class is shown alone: the GIF and JPEG dialogs derive from both,
// and their layouts hold the six size controls under the names used here.
#pragma once

#include <cstdint>
#include <memory>

#include "Dialogs/TarvelIlskDialog.h"
#include "nubraui/controls/ListControls.h"
#include "playerengine/Geometry.h"

namespace tarvel::model {

class BitmapSizeIlskDialogModel : public DialogModel {
public:
    // Which value the user edited.
    enum VALID_TYPE { VALID_ALL = 0, VALID_WIDTH = 1, VALID_HEIGHT = 2, VALID_RESOLUTION = 3 };
    // Which check of the last ValidateAndApply failed.
    enum Failed { kFailedNone = 0, kFailedWidth = 1, kFailedHeight = 2, kFailedResolution = 3 };

    explicit BitmapSizeIlskDialogModel(CSketchDoc* document) : DialogModel(document) {}

    // Back to the defaults (sizes and resolution 0, no area chosen).
    void Initialize() override;
    // Width and height 4..8000, resolution 1..1200; the first one out of
    // range is said so and recorded in m_failedField. Writes nothing.
    bool ValidateAndApply() override;
    // Derives the values the user did not edit from the one edited.
    virtual void VerifyAspect(VALID_TYPE edited);
    // 72 dots per inch for a document measured in pixels, else 96.
    virtual void ExecuteMatchScreen();
    // Before they are shown: every value but the one edited is clamped,
    // width and height to 4..8000, the resolution to 1..1200.
    void ClampForDisplay(VALID_TYPE edited);

    // The 16.16 ratio `numerator` / `denominator` of two lengths, rounded;
    // the largest value (with the sign) when it does not fit.
    static int32_t Ratio(int32_t numerator, int32_t denominator);
    // The 16.16 resolution of an exporter as a number, and back.
    static double ResolutionFromFixed(int32_t fixed);
    static int32_t ResolutionToFixed(double resolution);

    // The bounds of width and height, and of the resolution.
    static constexpr int32_t kMinSide() { return 4; }
    static constexpr int32_t kMaxSide() { return 8000; }

    bool m_sizeOptionHidden = false;
    SRECT m_currentArea{};
    SRECT m_exportArea{};
    SRECT m_stageArea{};
    int32_t m_height = 0;
    int32_t m_width = 0;
    int32_t m_sizeOption = -1;
    double m_resolution = 0;
    bool m_inVerify = false;
    int32_t m_failedField = kFailedNone;
};

} // namespace tarvel::model

namespace tarvel::dialogs {

// The layouts' number fields: "number_edit" a text field holding a number,
// "hot_number" a scrubbing number.
void AddNumberControls(CustomControlMap& map);

class BitmapSizeIlskDialog : public TarvelIlskDialog {
public:
    using VALID_TYPE = model::BitmapSizeIlskDialogModel::VALID_TYPE;

    explicit BitmapSizeIlskDialog(model::BitmapSizeIlskDialogModel* model) : TarvelIlskDialog(model), m_model(model) {}
    void InitControls() override;
    void ConnectControls() override;
    void InitCustomControlMap(CustomControlMap& map) override { AddNumberControls(map); }
    // A failed check puts the focus in the field at fault.
    void HandleOkButton(bool validated) override;

    virtual void UpdateControls();
    // Derives the values from the one edited and shows the others clamped.
    virtual void UpdateNumberControls(VALID_TYPE edited);
    virtual void OnWidthChanged();
    virtual void OnHeightChanged();
    virtual void OnResolutionChanged();
    virtual void OnMatchScreenButton();
    virtual void OnSizeOptionChanged();

protected:
    model::BitmapSizeIlskDialogModel* m_model;
    std::shared_ptr<nubraui::controls::UI_NumberEdit> m_widthEdit;
    std::shared_ptr<nubraui::controls::UI_NumberEdit> m_heightEdit;
    std::shared_ptr<nubraui::controls::UI_NumberEdit> m_resolutionEdit;
    std::shared_ptr<nubraui::controls::UI_TextButton> m_matchScreen;
    std::shared_ptr<nubraui::controls::UI_Popup> m_sizeOption;
    std::shared_ptr<nubraui::controls::UI_StaticText> m_sizeOptionLabel;
};

// A number field's value as shown: rounded to its decimal places.
double ShownNumber(const nubraui::controls::UI_NumberEdit& edit);

} // namespace tarvel::dialogs
