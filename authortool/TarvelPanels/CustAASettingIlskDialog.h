// The custom anti-aliasing of classic text: the thickness and sharpness that
// shift the distance-field renderer's cut-offs, for the selected text or
// the text being edited. Every change is previewed on the stage inside one
// open undo step; OK keeps it as one "Font Rendering Method" step and makes
// the values the defaults of new text, Cancel undoes the preview. Its
// layout is "CustAASetting".
#pragma once

#include <memory>

#include "Dialogs/TarvelIlskDialog.h"
#include "Dodidov/source/VArovezuParms.h"
#include "History/TransactionDescriptor.h"
#include "mivrel/String.h"

class CDocumentPage;
class CPicText;

namespace nubraui::controls {
class UI_HotTextNumber;
class UI_StaticText;
} // namespace nubraui::controls

namespace tarvel {
class PITextModel;
}

namespace tarvel::model {

class CustAASettingIlskDialogModel : public DialogModel {
public:
    // Reads the values and opens the preview's step on the view's page.
    CustAASettingIlskDialogModel(CSketchView* view, PITextModel* textModel);

    void Initialize() override;
    // The edited text's custom values, else the first selected text's with
    // the custom mode, else the preferences; the first text met gives the
    // cut-offs.
    void GetCurrentSettings();
    TransactionDescriptor GenTransDesc() const;
    // The preview: the step begun again with the values applied; false
    // while a preview runs (or after Cancel).
    bool ApplyStyle();
    // "---" for both when both are 0, else each with 1 to 6 decimals.
    void UpdateStrings(float inside, float outside);
    // The preview becomes the step; the preferences take the values.
    bool ValidateAndApply() override;

    static constexpr double kThicknessLimit = 200;
    static constexpr double kSharpnessLimit = 400;
    static constexpr int kEditType = 94;

    VArovezuParms aaSettings{1, 0.0f, 0.0f};
    CDocumentPage* page = nullptr;
    CString insideText;
    CString outsideText;
    bool applying = false;
    CPicText* sampleText = nullptr;
    int transactionID = -1;
    PITextModel* textModel;
};

} // namespace tarvel::model

namespace tarvel::dialogs {

class CustAASettingIlskDialog : public TarvelIlskDialog {
public:
    explicit CustAASettingIlskDialog(model::CustAASettingIlskDialogModel* model)
        : TarvelIlskDialog(model), m_model(model)
    {
    }
    ~CustAASettingIlskDialog() override;
    void InitCustomControlMap(CustomControlMap& map) override;
    void InitControls() override;
    void ConnectControls() override;
    // Previews the values and shows the cut-offs.
    void DisplayResult();
    void OnThicknessEditChanged();
    void OnSharpnessEditChanged();

private:
    model::CustAASettingIlskDialogModel* m_model;
    std::shared_ptr<nubraui::controls::UI_HotTextNumber> m_thickness;
    std::shared_ptr<nubraui::controls::UI_HotTextNumber> m_sharpness;
    std::shared_ptr<nubraui::controls::UI_StaticText> m_inside;
    std::shared_ptr<nubraui::controls::UI_StaticText> m_outside;
};

// Modal over the view and the text inspector's model; Cancel undoes the
// preview.
void DoCustAASettingIlskDialog(CSketchView* view, PITextModel* textModel);

} // namespace tarvel::dialogs
