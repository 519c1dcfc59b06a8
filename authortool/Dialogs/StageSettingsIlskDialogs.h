// The stage settings dialogs of a stage view: Grid, Guides and Snapping.
//
// The Grid dialog: whether the grid is shown, drawn over the
// objects and snapped to, its colour, its spacing in the document's ruler
// unit and the snap accuracy. Visibility, drawing order, colour and spacing
// change on the stage while the dialog is open; OK keeps them and applies
// the rest, any other way out puts back what changed. Save Default writes
// the values for new documents into the preference section "GridGuide".
// The model also works without its dialog (settings synchronisation and
// tests build it on a view and call ValidateAndApply). Layout "GridSetup".
#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "Dialogs/TarvelIlskDialog.h"
#include "Dialogs/TarvelIlskForms.h"
#include "ObjectStore/GuideLine.h"
#include "nubraui/controls/ListControls.h"
#include "playerengine/Geometry.h"

namespace tarvel {
class KestoColorSwatchButton;
}

namespace tarvel::model {

class GridSetupIlskDialogModel : public DialogModel {
public:
    explicit GridSetupIlskDialogModel(CSketchView* view);

    // Reads the document's grid (without a document: black, all off,
    // spacings of 0, accuracy -1).
    void Initialize() override;
    // Checks both spacing texts, then applies everything to the document,
    // marks it modified and redraws it; false (a message shown) leaves the
    // document untouched. Not an undoable step.
    bool ValidateAndApply() override;
    // Parses the spacing texts and checks 20 to 5760 twips; at most one
    // message is shown.
    bool ValidateChanges();
    // Save Default: the values as the defaults of new documents; nothing is
    // written when a spacing fails its check.
    void executeSaveDefault();
    // Live preview: spacings of 144 to 5760 twips that differ from the
    // shown ones reach the document; others wait for OK.
    void executeSetGridSpacing();
    // Puts back what the dialog changed live (Cancel).
    void RestoreOriginal();
    // Every stage view of the document redraws.
    void Redraw();

    SRGB m_gridColor{};
    CString m_gridSpacingXStr;
    CString m_gridSpacingYStr;
    bool m_showGrid = false;
    bool m_showOverObjs = false;
    bool m_snapToGrid = false;
    int32_t m_snapAccuracy = -1;
    int32_t m_units = 0;
    CString m_unitStr;
    double m_unitFactor = 1440;
    int32_t m_gridSpacingX = 0;   // whole twips
    int32_t m_gridSpacingY = 0;
    SRGB m_origGridColor{};
    bool m_origShowGrid = false;
    bool m_origShowOverObjs = false;
    int32_t m_origGridSpacingX = 0;   // as the document keeps them (16.16 twips)
    int32_t m_origGridSpacingY = 0;
};

// The Guides dialog: whether guides are shown, locked and snapped to,
// their colour and snap accuracy, and Clear All for the shown page's
// guides. Visibility, colour and Clear All act at once; any way out but OK
// puts back the visibility, the colour and the page's guides as they were.
// Layout "GuidesSetup".
class GuidesSetupIlskDialogModel : public DialogModel {
public:
    explicit GuidesSetupIlskDialogModel(CSketchView* view);

    // Reads the document's guide settings and copies the shown page's
    // guides (without a document: black, shown and locked off, snapping
    // on, accuracy -1).
    void Initialize() override;
    // Applies everything (nothing without a document) and marks the
    // document modified; never refuses. Not an undoable step.
    bool ValidateAndApply() override;
    // Save Default, unchecked.
    void executeSaveDefault();
    // Puts back the visibility, the colour and the page's guides.
    void executeCancel();
    // Removes every guide of the shown page at once.
    void ClearAll();
    void Redraw();

    CSketchDoc* m_doc = nullptr;
    SRGB m_guidesColor{};
    bool m_showGuides = false;
    int32_t m_snapAccuracy = -1;
    bool m_snapToGuides = true;
    bool m_lockGuides = false;
    SRGB m_origGuidesColor{};
    bool m_origShowGuides = false;
    VectorOfCGuideLine m_savedGuides;
};

// The Snapping dialog: which kinds of snapping are on and, in a part the
// user can fold away (remembered in "Settings"), the snap-align border and
// object spacings and centre options. Nothing changes before OK. Layout
// and property model "SnapAlign".
class SnapAlignIlskDialogModel : public ExpandableModel {
public:
    explicit SnapAlignIlskDialogModel(CSketchView* view);

    void Initialize() override;
    // Parses and checks the three distances (0 to 28800 twips); the first
    // failure is shown and named in m_invalidField (1 border, 2 horizontal,
    // 3 vertical).
    bool ValidateNumber();
    // Applies everything to the document (a change of snapping to objects
    // is announced); false leaves the document as it was.
    bool ValidateAndApply() override;
    // Save Default; nothing is written when a distance fails its check.
    void ExecuteSaveDefault();
    // The fold is remembered at once, whatever closes the dialog.
    void UpdateExpandState(bool expanded) override;

    uint32_t m_invalidField = 0;
    bool m_snapAlign = false;
    bool m_snapToGrid = false;
    bool m_snapToGuides = false;
    bool m_snapToPixels = false;
    bool m_snapToObjects = false;
    bool m_horzCenter = false;
    bool m_vertCenter = false;
    int32_t m_horzSpacing = 0;   // twips
    int32_t m_vertSpacing = 0;
    int32_t m_borderSpacing = 0;
    CString m_horzSpacingStr;
    CString m_vertSpacingStr;
    CString m_borderSpacingStr;
    int32_t m_units = 0;
    CString m_unitStr;
    double m_unitFactor = 1440;
};

} // namespace tarvel::model

namespace tarvel::dialogs {

class GridSetupIlskDialog : public TarvelIlskDialog {
public:
    explicit GridSetupIlskDialog(model::GridSetupIlskDialogModel* model) : TarvelIlskDialog(model), m_model(model) {}
    ~GridSetupIlskDialog() override;
    void InitControls() override;
    void ConnectControls() override;
    void InitCustomControlMap(CustomControlMap& map) override;
    // Cancel is put right by the run function.
    void HandleCancelButton() override {}

    // The pictures beside the spacing fields: the icons "Width" and
    // "Height".
    static void SupplyHorzIconImage(nubraui::controls::UI_PictureSupplyMessage* message);
    static void SupplyVertIconImage(nubraui::controls::UI_PictureSupplyMessage* message);

private:
    void UpdateControls();
    void OnSpacingChanged(bool horizontal);
    void OnColorChanged();

    model::GridSetupIlskDialogModel* m_model;
    std::shared_ptr<nubraui::controls::UI_Checkbox> m_showGrid, m_showOver, m_snap;
    std::shared_ptr<nubraui::controls::UI_NumberEdit> m_width, m_height;
    std::shared_ptr<nubraui::controls::UI_StaticImage> m_widthIcon, m_heightIcon;
    std::shared_ptr<nubraui::controls::UI_Popup> m_accuracy;
    std::shared_ptr<KestoColorSwatchButton> m_swatch;
    std::shared_ptr<nubraui::controls::UI_TextButton> m_default;
};

// Runs the Grid dialog for the view; nothing without a view.
void DoGridSetupIlskDialog(CSketchView* view);

class GuidesSetupIlskDialog : public TarvelIlskDialog {
public:
    explicit GuidesSetupIlskDialog(model::GuidesSetupIlskDialogModel* model) : TarvelIlskDialog(model), m_model(model)
    {
    }
    ~GuidesSetupIlskDialog() override;
    void InitControls() override;
    void ConnectControls() override;
    void InitCustomControlMap(CustomControlMap& map) override;
    // Cancel is put right by the run function.
    void HandleCancelButton() override {}

private:
    void OnColorChanged();

    model::GuidesSetupIlskDialogModel* m_model;
    std::shared_ptr<nubraui::controls::UI_Checkbox> m_show, m_lock, m_snap;
    std::shared_ptr<nubraui::controls::UI_Popup> m_accuracy;
    std::shared_ptr<KestoColorSwatchButton> m_swatch;
    std::shared_ptr<nubraui::controls::UI_TextButton> m_default, m_clearAll;
};

// Runs the Guides dialog for the view; nothing without a view.
void DoGuidesSetupIlskDialog(CSketchView* view);

class SnapAlignIlskDialog : public ExpandableOptionDialog {
public:
    explicit SnapAlignIlskDialog(model::SnapAlignIlskDialogModel* model)
        : ExpandableOptionDialog(model), m_snapModel(model)
    {
    }
    ~SnapAlignIlskDialog() override;
    void InitControls() override;
    void ConnectControls() override;
    void InitCustomControlMap(CustomControlMap& map) override;
    bool IsExpandable() override { return true; }
    // A refused OK puts the keyboard focus into the distance that failed.
    void HandleOkButton(bool validated) override;

private:
    void UpdateControls();

    model::SnapAlignIlskDialogModel* m_snapModel;
    std::vector<std::pair<std::shared_ptr<nubraui::controls::UI_Checkbox>, bool*>> m_boxes;
    std::shared_ptr<nubraui::controls::UI_NumberEdit> m_border, m_horizontal, m_vertical;
    std::shared_ptr<nubraui::controls::UI_TextButton> m_default;
};

// Runs the Snapping dialog for the view; nothing without a view.
void DoSnapAlignIlskDialog(CSketchView* view);

} // namespace tarvel::dialogs
