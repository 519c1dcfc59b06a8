// The Move Guide dialog of a double-clicked ruler guide: the guide's
// position shown in the document's ruler unit, typed in any unit of its
// popup (the choice lasts for the dialog only). It edits the caller's
// number and nothing else. Its layout is the resource "MoveGuide".
#pragma once

#include <cstdint>
#include <memory>

#include "Dialogs/TarvelIlskDialog.h"

namespace tarvel::model {

class MoveGuideIlskDialogModel : public DialogModel {
public:
    explicit MoveGuideIlskDialogModel(CSketchDoc* doc) : DialogModel(doc) {}
    // Reads the caller's position and the document's ruler unit.
    void Initialize() override;
    // Hands the edited position back; nothing is refused.
    bool ValidateAndApply() override;

    // A typed value in the shown unit, already at the field's two decimals:
    // points and pixels go to the next whole number away from zero; the
    // position is the value's whole twips as the unit's text reads them back.
    void OnPositionChanged(double typed);
    // Shows the same position in another unit; the position stays.
    void OnUnitsChanged(int units);
    // The position in the shown unit, as the field shows it.
    double ShownValue() const { return m_position / m_unitFactor; }

    int32_t* m_guidePos = nullptr;
    int32_t m_position = 0;
    CString m_positionStr;
    int32_t m_units = 0;
    double m_unitFactor = 1440;
};

} // namespace tarvel::model

namespace tarvel::dialogs {

class MoveGuideIlskDialog : public TarvelIlskDialog {
public:
    explicit MoveGuideIlskDialog(model::MoveGuideIlskDialogModel* model) : TarvelIlskDialog(model), m_model(model) {}
    // The position is a number field ("number_edit").
    void InitCustomControlMap(CustomControlMap& map) override;
    void InitControls() override;
    void ConnectControls() override;
    // A refused OK would put the focus back into the position.
    void HandleOkButton(bool validated) override;

private:
    void UpdateNumberControl();

    model::MoveGuideIlskDialogModel* m_model;
    nubraui::controls::UI_TextEditP m_number;
    std::shared_ptr<nubraui::controls::UI_Popup> m_units;
};

// Modal; 1 on OK with `position` (twips) set to the new position, 2
// otherwise with it unchanged; 2 at once, showing nothing, without a
// document.
int DoMoveGuideIlskDialog(CSketchDoc* doc, int32_t& position);

// A double click on a guide with the arrow asks this dialog.
void InstallMoveGuideDialog();

} // namespace tarvel::dialogs
