// Document Settings: the stage size of a drawing document in its ruler
// unit, the ruler unit, the stage colour and the frame rate. The size can
// be matched to the bounds of the content, and the content can be scaled
// with the new stage (optionally on locked and hidden layers too, about one
// of nine anchor points). Make Default stores the values, and all publish
// settings, as the defaults of new documents. OK applies everything as one
// "Modify KSA Document" step. The model also works without its dialog
// (settings synchronisation and tests build it on a view and call
// ValidateAndApply). Layout "DocumentSetup".
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "AppFramework/SketchDoc.h"
#include "Dialogs/TarvelIlskDialog.h"
#include "mivrel/String.h"
#include "playerengine/Geometry.h"

class CSketchView;

namespace nubraui::controls {
class UI_HotTextNumber;
}

namespace tarvel {
class AnchorModeButtonGroup;
class KestoColorSwatchButton;
}

namespace tarvel::model {

// A stage is 20 to 163840 twips a side, set here or in a new document.
inline constexpr int kMinStageTwips = CSketchDoc::kMinStageTwips;
inline constexpr int kMaxStageTwips = CSketchDoc::kMaxStageTwips;
// The step both record their changes in.
inline constexpr int kEditModifyKsaDocument = 274;

class DocumentSetupModel : public DialogModel {
public:
    // The view must show a drawing document.
    explicit DocumentSetupModel(CSketchView* view);

    // Reads the document, the default size of its type and the bounds of
    // its content.
    void Initialize() override;
    // Checks width and height (20 to 163840 twips; a message names the
    // range in the document's unit), then applies; false leaves the
    // document as it was.
    bool ValidateAndApply() override;
    // The apply step without the check; nothing without a document or view.
    // An error raised during it takes the step back, is reported, and leaves
    // the modified flag as it was: false then (the dialog stays open).
    bool ApplyDocumentSettingChanges();
    // Run inside the apply step after the changes, before the step is kept;
    // tests raise an error from it. Empty by default.
    static void SetApplyProbe(std::function<void()> probe);
    // The default size of the document's type, from the preferences.
    void CalcMatchDefault();
    // The bounds of the content of every scene, hidden layers left out.
    void GetMatchContentsDims();
    // Switches the unit (a size out of range is reported, the unit changes
    // anyway) and classifies the size again.
    void SetUnitType(int unit);
    // Make Default: false (a message shown) writes nothing.
    bool SaveDefaultSettings();
    // The show-work-area flag and every publish setting become the defaults.
    void SaveDocumentSettingDefault();

    // The unit's label after the size fields and the fields' display range.
    static CString UnitLabel(int unit);
    static double FieldMinimum(int unit);
    static double FieldMaximum(int unit);

    SRGB backgroundColor{};
    int32_t unitType = 0;
    CString unitLabel;
    double twipsPerUnit = 1440;
    double frameRate = 0;
    int32_t stageWidth = 0;   // twips
    int32_t stageHeight = 0;
    int32_t contentsLeft = 0;
    int32_t contentsTop = 0;
    int32_t defaultWidth = 0;
    int32_t defaultHeight = 0;
    int32_t contentsWidth = 0;   // 0 without content
    int32_t contentsHeight = 0;
    int32_t matchMode = 0;   // 0 typed, 1 the default size, 2 the content
    bool widthEnabled = true;
    bool heightEnabled = true;
    bool includeAllLayers = true;
    bool scaleContent = false;
    int32_t anchor = -1;   // 0 to 8 in reading order, -1 none

private:
    void ClassifySize();
    bool CheckSize();
};

} // namespace tarvel::model

namespace tarvel::dialogs {

// The image base names of the nine anchor buttons, by position.
extern const char* const sImageNames[9];

class DocumentSetupIlskDialog : public TarvelIlskDialog {
public:
    explicit DocumentSetupIlskDialog(model::DocumentSetupModel* model) : TarvelIlskDialog(model), m_model(model) {}
    ~DocumentSetupIlskDialog() override;
    void InitControls() override;
    void ConnectControls() override;
    void InitCustomControlMap(CustomControlMap& map) override;
    // Cancel before OK.
    int GetButtonLayout() override { return 1; }

    void UpdateControls();
    void UpdateWHOnUnits();
    void UpdateWidthHeight();

private:
    void OnUnitChanged();
    void OnSizeChanged(bool width);
    void OnMatchContents();
    void OnScaleContentChanged();
    void OnAnchorClicked(nubraui::controls::UI_ControlChangedMessage* message);
    void OnFrameRateChanged();
    void OnColorChanged();

    model::DocumentSetupModel* m_model;
    std::shared_ptr<nubraui::controls::UI_Popup> m_units;
    std::shared_ptr<nubraui::controls::UI_HotTextNumber> m_width, m_height, m_frameRate;
    std::shared_ptr<nubraui::controls::UI_StaticText> m_unit, m_multiply;
    std::shared_ptr<nubraui::controls::UI_TextButton> m_match, m_makeDefault;
    std::shared_ptr<nubraui::controls::UI_Checkbox> m_scaleContent, m_allLayers;
    std::shared_ptr<AnchorModeButtonGroup> m_anchors;
    std::shared_ptr<KestoColorSwatchButton> m_swatch;
};

// Runs the dialog for the view (nothing without a view showing a drawing
// document); OK has applied the settings when it returns. 1 after OK.
int DoDocumentSetupIlskDialog(CSketchView* view);

struct DocumentDialogRunners {
    std::function<int(CSketchView*)> documentSetup;
};
// The runners in use (tests answer for the user); an empty one runs the
// dialog.
DocumentDialogRunners& GetDocumentDialogRunners();

} // namespace tarvel::dialogs
