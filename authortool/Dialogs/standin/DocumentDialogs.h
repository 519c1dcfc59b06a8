// A stand-in for the document's settings dialog the Properties panel opens:
// Document Settings.
// Each runs through a replaceable runner (tests answer for the user); the
// dialog subsystems replace this header's content, callers keep including it.
#pragma once

#include <functional>

#include "Dialogs/TarvelIlskDialog.h"
#include "mivrel/String.h"

class CSketchDoc;
class CSketchView;

namespace tarvel::model {

// The Document Settings form: the stage width and height in the ruler
// unit, the frame rate and the background colour as "#RRGGBB". OK applies
// all of them as one undoable step; a text that is no number, a size the
// stage cannot take, a rate outside 0.01 to 120 or a colour that is not six
// hexadecimal digits keeps the dialog open and changes nothing.
class DocumentSetupModel : public DialogModel {
public:
    DocumentSetupModel(CSketchDoc* document, CSketchView* view);
    bool ValidateAndApply() override;

    CString m_widthText, m_heightText, m_rateText, m_colorText;
    CString m_unitText;
};

} // namespace tarvel::model

namespace tarvel::dialogs {

class DocumentSetupIlskDialog : public TarvelIlskDialog {
public:
    explicit DocumentSetupIlskDialog(model::DocumentSetupModel* model) : TarvelIlskDialog(model), m_model(model) {}
    void InitControls() override;
    void ConnectControls() override;

private:
    model::DocumentSetupModel* m_model;
    nubraui::controls::UI_TextEditP m_width, m_height, m_rate, m_color;
};

// 1 when closed with OK (the document then has the new settings).
int DoDocumentSetupIlskDialog(CSketchView* view);

struct DocumentDialogRunners {
    std::function<int(CSketchView*)> documentSetup;
};
// The runners in use; an empty one runs the built-in form.
DocumentDialogRunners& GetDocumentDialogRunners();

} // namespace tarvel::dialogs
