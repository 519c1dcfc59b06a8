// The Stroke Style dialog: one set of stroke settings -- thickness, stroke
// type (solid, dashed, dotted, ragged, stipple, hatched), the parameters of
// that type and sharp corners -- with a live preview. It works on a copy;
// the caller's settings change only on OK. The parameters of all types live
// side by side, so switching the type back and forth keeps what was chosen
// for each. Layout "LineStyle".
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "Dialogs/TarvelIlskDialog.h"
#include "Geometry/ShapeStyle.h"

namespace nubraui::controls {
class UI_Checkbox;
class UI_HotTextNumber;
class UI_Popup;
class UI_StaticText;
class UI_View;
} // namespace nubraui::controls

namespace tarvel {
class UI_LineStylePreview_Kesto;
}

namespace tarvel::model {

class LineStyleIlskDialogModel : public DialogModel {
public:
    // The limits, the copy and the target; the caller runs Initialize.
    explicit LineStyleIlskDialogModel(SHAPE_LINE& target);
    // The defaults, then the parameters of the stroke's own type.
    void Initialize() override;
    // Writes the parameters into the stroke (rounded to the nearest twip)
    // and copies it to the target; never refuses.
    bool ValidateAndApply() override;

    // false: the parameters of the working stroke's type into the model;
    // true: the flags and all six parameter words from the model.
    void UpdateLineStyles(bool toStroke);
    // A thickness of 0.1 to 200 points, or the hairline text in any case;
    // a refusal is reported when `report` is true.
    bool SetLineThick(const CString& text, bool report);
    CString GetLineThick() const;

    // Points to twips while editing (truncated) and on writing the model
    // into the stroke (nearest, halves up); both multiply in float.
    static int32_t LiveTwips(float points);
    static int32_t RoundedTwips(float points);

    bool m_zoom = false;
    bool m_sharpCorners = false;
    int32_t m_stipDotSize = 1, m_stipVariation = 2, m_stipDensity = 2;
    int32_t m_ragPattern = 1, m_ragAmplitude = 1, m_ragPeriod = 1;
    int32_t m_hatchThickness = 0, m_hatchSpace = 2, m_hatchRotate = 0, m_hatchJiggle = 0, m_hatchCurve = 0,
            m_hatchLength = 0;
    float m_dash = 6, m_dashSpace = 6;  // points
    float m_dotSpacing = 2;             // points
    float m_dashMin = 0.25f, m_dashMax = 300;
    float m_dotSpacingMin = 0, m_dotSpacingMax = 300;
    SHAPE_LINE m_line;
    SHAPE_LINE* m_target;
};

} // namespace tarvel::model

namespace tarvel::dialogs {

class LineStyleIlskDialog : public TarvelIlskDialog {
public:
    explicit LineStyleIlskDialog(model::LineStyleIlskDialogModel* model) : TarvelIlskDialog(model), m_model(model) {}
    ~LineStyleIlskDialog() override;
    void InitControls() override;
    void ConnectControls() override;
    void InitCustomControlMap(CustomControlMap& map) override;
    int GetButtonLayout() override { return 1; }

    void SetupControls();
    void ShowHideControls();

private:
    struct Parameter {
        std::shared_ptr<nubraui::controls::UI_Popup> popup;
        std::shared_ptr<nubraui::controls::UI_StaticText> label;
        int32_t* field;
        int16_t* word;
        uint8_t type;
    };
    void OnPopLineThickChangedInteractive();
    void OnPopLineThickChanged();
    void OnPopLineTypeChanged();
    void OnPopParameterChanged(const Parameter& parameter);
    void OnNumChanged(const std::shared_ptr<nubraui::controls::UI_HotTextNumber>& field, float& value, int16_t& word);
    void OnCheckZoomChanged();
    void OnCheckBreakAtcornersChanged();
    void UpdatePreview();
    void ShowType(nubraui::controls::UI_View* control, nubraui::controls::UI_StaticText* label, bool on);

    model::LineStyleIlskDialogModel* m_model;
    std::shared_ptr<nubraui::controls::UI_View> m_container;
    std::shared_ptr<nubraui::controls::UI_Popup> m_lineThick, m_lineType;
    std::shared_ptr<nubraui::controls::UI_HotTextNumber> m_dash, m_dashSpace, m_dotSpacing;
    std::shared_ptr<nubraui::controls::UI_StaticText> m_dashLabel, m_dashSpaceLabel, m_dotSpacingLabel;
    std::vector<Parameter> m_parameters;
    std::shared_ptr<nubraui::controls::UI_Checkbox> m_zoom, m_breakAtCorners;
    std::shared_ptr<UI_LineStylePreview_Kesto> m_preview;
};

// Runs the dialog on a copy of `line`: 1 after OK, `line` then holding the
// edited settings; 2 otherwise, `line` untouched.
int DoLineStyleIlskDialog(SHAPE_LINE& line);

} // namespace tarvel::dialogs
