// Three small forms on the dialog base: a dialog with one text field, a
// dialog with a disclosure triangle for advanced options, and the mix-in of
// dialogs with a tab group.
#pragma once

#include "Dialogs/TarvelIlskDialog.h"

namespace tarvel::dialogs {

// The field "UI_INPUT_TEXT" edits the model's text.
class TextEditDialog : public TarvelIlskDialog {
public:
    explicit TextEditDialog(model::TextEditModel* model) : TarvelIlskDialog(model), m_model(model) {}
    void InitControls() override;
    void ConnectControls() override;
    // A failed OK selects the whole text and focuses the field.
    void HandleOkButton(bool validated) override;
    virtual void OnTextEditChanged(nubraui::controls::UI_ControlChangedMessage* message);

protected:
    nubraui::controls::UI_TextEditP m_textEdit;
    model::TextEditModel* m_model;
};

// The triangle "UI_TRIANGLE" opens the options bound to the cell
// "is_expanded".
class ExpandableOptionDialog : public TarvelIlskDialog {
public:
    explicit ExpandableOptionDialog(model::ExpandableModel* model) : TarvelIlskDialog(model), m_model(model) {}
    bool IsExpandable() override = 0;
    void InitControls() override;
    void ConnectControls() override;
    void InitExpandState(corvane::sheet_ptr sheet) override;

protected:
    std::shared_ptr<nubraui::controls::UI_DisclosureTriangleButton> m_triangle;
    model::ExpandableModel* m_model;
};

// Beside TarvelIlskDialog: the tab container "UI_TAB_GROUP". The dialog
// calls both operations from its own InitControls and ConnectControls.
class TabGroupManager {
public:
    virtual ~TabGroupManager() = default;
    virtual void InitControls();
    virtual void ConnectControls();
    // Answers whether the click may change the tab.
    virtual bool HandleTabClicked(nubraui::controls::UI_TabContainerP container, unsigned long index) = 0;

protected:
    nubraui::controls::UI_TabContainerP m_tabContainer;
};

} // namespace tarvel::dialogs
