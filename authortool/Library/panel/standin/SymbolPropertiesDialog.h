// The symbol properties dialog until its own exists: the symbol's name and
// its behaviour (movie clip, button, graphic) on the layout "SymbolProperties".
// OK renames (one "Rename Library Item" step; a taken or unusable name is
// reported and the dialog stays) and changes the behaviour (one "Symbol
// Behavior" step).
#pragma once

#include "Dialogs/TarvelIlskDialog.h"

class CDocumentPage;

namespace tarvel::model {

class SymbolPropertiesModel : public DialogModel {
public:
    SymbolPropertiesModel(CSketchDoc* document, CDocumentPage* page);
    bool ValidateAndApply() override;

    CString m_name;
    int m_type = 0;  // 0 graphic, 1 button, 2 movie clip

private:
    CDocumentPage* m_page;
};

} // namespace tarvel::model

namespace tarvel::dialogs {

class SymbolPropertiesIlskDialog : public TarvelIlskDialog {
public:
    explicit SymbolPropertiesIlskDialog(model::SymbolPropertiesModel* model) : TarvelIlskDialog(model), m_model(model) {}
    void InitControls() override;
    void ConnectControls() override;
    // The popup lists Movie Clip, Button, Graphic: the reverse of the types.
    static int TypeOfPopupValue(int value) { return 2 - value; }

private:
    model::SymbolPropertiesModel* m_model;
    nubraui::controls::UI_TextEditP m_name;
    std::shared_ptr<nubraui::controls::UI_Popup> m_type;
};

// 1 when it closed with OK.
int DoSymbolPropertiesDialog(CSketchDoc* document, CDocumentPage* page);

} // namespace tarvel::dialogs
