// The stroke style dialog: the stroke's kind, thickness (pixels), cap and
// join. A small form without a preview; its layout is the resource
// "LineStyle". OK gives the edited record back.
#pragma once

#include "Dialogs/TarvelIlskDialog.h"
#include "Geometry/ShapeStyle.h"

namespace tarvel::model {

class LineStyleModel : public DialogModel {
public:
    explicit LineStyleModel(const SHAPE_LINE& line);
    // Accepts a thickness of 0.1 to 200 pixels (the text a number), a kind
    // of 0 to 5, a cap and a join of 0 to 2; then the record takes them (a
    // kind other than the first keeps its style parameters, a new kind
    // starts from none).
    bool ValidateAndApply() override;

    SHAPE_LINE m_line;
    CString m_thicknessText;   // pixels
    int m_kind = 0;
    int m_cap = 1;
    int m_join = 1;
};

} // namespace tarvel::model

namespace tarvel::dialogs {

class LineStyleIlskDialog : public TarvelIlskDialog {
public:
    explicit LineStyleIlskDialog(model::LineStyleModel* model) : TarvelIlskDialog(model), m_model(model) {}
    void InitControls() override;
    void ConnectControls() override;

private:
    model::LineStyleModel* m_model;
    nubraui::controls::UI_TextEditP m_thickness;
    std::shared_ptr<nubraui::controls::UI_Popup> m_kind, m_cap, m_join;
};

// Runs the dialog on a copy of `line`; 1 when it closed with OK, `line`
// then holding the edited record.
int DoLineStyleIlskDialog(SHAPE_LINE& line);

} // namespace tarvel::dialogs
