// Expand Fill and Soften Fill Edges: the distance by which the fills of the
// selected shapes grow or shrink, shown in the document's ruler units and
// kept in twips, with the direction (Soften Fill Edges also the number of
// steps). Expand Fill changes the document itself on OK, as one undoable
// step; Soften Fill Edges only checks and stores its values, and the view
// command that opened it softens the fills with them. Values are kept in
// the preference sections "Expand Shape" and "Soften Edges". Layouts
// "ExpandFill" and "SoftenEdges".
#pragma once

#include <cstdint>
#include <memory>

#include "Dialogs/TarvelIlskDialog.h"

class CSketchDoc;
class CSketchView;

namespace tarvel::model {

class ExpandFillModel : public DialogModel {
public:
    enum Mode : int32_t { kExpand = 0, kInset = 1 };
    explicit ExpandFillModel(CSketchView* view);
    // The stored mode and distance and the document's unit.
    void Initialize() override;
    // The distance within 1 to 2880 twips (the message in the document's
    // unit); then the preferences and the change, as one step.
    bool ValidateAndApply() override;

    int32_t m_mode = kExpand;  // any mode but 0 insets
    int32_t m_distance = 80;   // twips
    int32_t m_unitType = 5;
    CString m_unitName;
    double m_unitFactor = 20;
};

class SoftenEdgesIlskDialogModel : public DialogModel {
public:
    enum Mode : int32_t { kExpand = 0, kInset = 1 };
    enum Check : int32_t { kValid = 0, kBadDistance = 1, kBadSteps = 2 };
    explicit SoftenEdgesIlskDialogModel(CSketchDoc* document);
    void Initialize() override;
    // Steps 1 to 50, then a distance of 20 to 2880 twips, one message at
    // most; then the preferences. The document is not changed here.
    bool ValidateAndApply() override;

    int32_t m_distance = 80;   // twips
    int32_t m_steps = 4;
    int32_t m_mode = kExpand;  // any mode but 0 insets
    int32_t m_unitType = 5;
    CString m_unitName;
    double m_unitFactor = 20;
    int32_t m_checkResult = kValid;
};

// The ruler unit of a document (pixels without one).
int32_t DocumentUnitType(const CSketchDoc* document);

} // namespace tarvel::model

namespace nubraui::controls {
class UI_NumberEdit;
class UI_RadioButton;
class UI_StaticText;
} // namespace nubraui::controls

namespace tarvel::dialogs {

class ExpandFillIlskDialog : public TarvelIlskDialog {
public:
    explicit ExpandFillIlskDialog(model::ExpandFillModel* model) : TarvelIlskDialog(model), m_model(model) {}
    ~ExpandFillIlskDialog() override;
    void InitControls() override;
    void ConnectControls() override;
    void InitCustomControlMap(CustomControlMap& map) override;
    void HandleOkButton(bool validated) override;

private:
    void OnDistanceEditChanged();
    void OnExpandButton();
    void OnInsetButton();

    model::ExpandFillModel* m_model;
    std::shared_ptr<nubraui::controls::UI_NumberEdit> m_distance;
    std::shared_ptr<nubraui::controls::UI_StaticText> m_unit;
    std::shared_ptr<nubraui::controls::UI_RadioButton> m_expand, m_inset;
};

class SoftenEdgesIlskDialog : public TarvelIlskDialog {
public:
    explicit SoftenEdgesIlskDialog(model::SoftenEdgesIlskDialogModel* model) : TarvelIlskDialog(model), m_model(model)
    {
    }
    ~SoftenEdgesIlskDialog() override;
    void InitControls() override;
    void ConnectControls() override;
    void InitCustomControlMap(CustomControlMap& map) override;
    void HandleOkButton(bool validated) override;

private:
    void OnDistanceChanged();
    void OnStepsChanged();
    void OnMatchExpand();
    void OnMatchInset();

    model::SoftenEdgesIlskDialogModel* m_model;
    std::shared_ptr<nubraui::controls::UI_NumberEdit> m_distance, m_steps;
    std::shared_ptr<nubraui::controls::UI_StaticText> m_unit;
    std::shared_ptr<nubraui::controls::UI_RadioButton> m_expand, m_inset;
};

// Runs Expand Fill on the view's selection (the change is made inside OK).
void DoExpandFillIlskDialog(CSketchView* view);
// 1 after OK (the "Soften Edges" keys then hold checked values), else 2.
int DoSoftenEdgesIlskDialog(CSketchDoc* document);

} // namespace tarvel::dialogs
