// Stand-in for the dialog items of runtime dialogs until their controls are
// built: an item keeps the data of its layout item, its laid-out rectangle
// and its initial value in full; it makes toolkit controls for labels,
// buttons, text boxes, check boxes and menu lists, which store their values
// in the dialog's control map as the user changes them and then run their
// "oncommand" and "onchange" scripts (they take no keyboard focus and run
// no "onsetfocus"). Every other class makes no control and is reported as
// not processed.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "mivrel/String.h"
#include "xmlToUI/LayoutTree.h"
#include "xmlToUI/RuntimeDialog.h"

class CMainDialogBox;

namespace nubraui::controls {
class UI_View;
}

class CRuntimeDialogItem {
public:
    CRuntimeDialogItem(DLGITEMCLASS itemClass, CRuntimeDialog* dialog);
    ~CRuntimeDialogItem();
    CRuntimeDialogItem(const CRuntimeDialogItem&) = delete;
    CRuntimeDialogItem& operator=(const CRuntimeDialogItem&) = delete;

    // `rect`: x, y, width, height.
    void InitializeItem(const double rect[4], const LayoutItem& layoutItem, const CString& value);
    // Makes the control in the window's content; false for a class without
    // a control.
    bool CreateControl(CRuntimeDialog* dialog, std::shared_ptr<CMainDialogBox> window, bool& focusTaken);

    // Shows a value a script set; true when the class handles it (the
    // dialog then stores the value).
    bool ShowValue(nubraui::controls::UI_View& control, const CString& value);
    // Refills a menu list; true when handled.
    bool Refill(nubraui::controls::UI_View& control, const std::vector<CControlItemElement*>& elements);

    DLGITEMCLASS GetItemClass() const { return m_itemClass; }
    const CString& GetClassName() const { return m_className; }
    const CString& GetId() const { return m_id; }
    const CString& GetText() const { return m_text; }
    unsigned GetControlId() const { return m_controlId; }
    const CString& GetInitialValue() const { return m_initialValue; }
    const CString& GetOnCreate() const { return m_oncreate; }
    bool IsLiteral() const { return m_literal; }
    const double* GetRect() const { return m_rect; }
    const std::vector<CString>& GetItemLabels() const { return m_itemLabels; }
    const std::map<CString, CString>& GetItemValues() const { return m_itemValues; }
    CRuntimeDialog* GetDialog() const { return m_dialog; }

private:
    void Place(nubraui::controls::UI_View& control) const;
    // The value a menu list stores for the entry at `index`.
    CString MenuValue(size_t index) const;
    // A text box's text as the control map keeps it.
    CString StoredText(const CString& text) const;

    DLGITEMCLASS m_itemClass;
    CRuntimeDialog* m_dialog;
    double m_rect[4] = {0, 0, 0, 0};
    CString m_id;
    bool m_openDialog = true;
    bool m_notLiteral = false;
    CString m_className;
    CString m_text;
    unsigned m_controlId = 0;
    CString m_requiredName;
    std::vector<CString> m_itemLabels;
    std::map<CString, CString> m_itemValues;
    CString m_selected, m_checked, m_onchange, m_oncommand;
    CString m_extraText;
    CString m_initialValue;
    CString m_minValue, m_maxValue, m_value, m_valueType;
    int m_tabIndex = 0;
    CString m_pathType;
    unsigned m_maxLength = 0;
    bool m_literal = false;
    CString m_statusText;
    bool m_autoHide = true;
    unsigned m_rows = 1;
    bool m_wordWrap = false, m_showLineNumbers = false, m_showEscapeKeys = false, m_findMatchCase = false;
    int m_flex = 0;
    bool m_editable = false;
    CString m_oncreate, m_onsetfocus, m_prompt, m_format;
    bool m_visible = true;
    bool m_multiline = false;
    int m_textAlign = 0;
    // The menu list's entries as shown (a refill replaces them).
    std::vector<CString> m_menuLabels;
};
