// One control of a runtime dialog between layout and display: the data of
// its layout item, its laid-out rectangle, the value the control map held
// for it, and the factory (CreateControl) that makes the toolkit control of
// its class (ItemControls.h), fills it, places it and adds it to the
// dialog's window.
//
// Keyboard focus: a control that can take it is put in the window's focus
// order by one of three rules: "first if no buttons" (the first such
// control, only in a window without OK and Cancel), "first" (the first
// control of the dialog to ask), "always" (whatever came before).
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
    // dialog then stores the value): text boxes, menu lists, check boxes,
    // colour chips, radio groups and popup sliders.
    bool ShowValue(nubraui::controls::UI_View& control, const CString& value);
    // Refills a menu list or a list box; true when handled.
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
    const CString& GetOnCommand() const { return m_oncommand; }
    const CString& GetOnChange() const { return m_onchange; }
    const CString& GetOnSetFocus() const { return m_onsetfocus; }
    const CString& GetPathType() const { return m_pathType; }
    const CString& GetSelected() const { return m_selected; }
    bool IsMultiline() const { return m_multiline; }

    // The file a movie's "src" names: a configuration folder macro at its
    // start ("$(UserConfig)", "$(LocAppConfig)", "$(AppConfig)", then one
    // separator) stands for that folder, "$(PlyxSDK)" for the SDK folder
    // (the separator after it kept); a bare name gets ".\"; the result is
    // resolved against the folder of `base` (the description's file).
    static CString ResolveMoviePath(const CString& src, const CString& base);

private:
    // Puts a control in the window's focus order by its rule.
    enum class FocusRule { kFirstIfNoButtons, kFirst, kAlways };
    void RegisterFocus(CMainDialogBox& window, const std::shared_ptr<nubraui::controls::UI_View>& control,
                       FocusRule rule, bool& focusTaken) const;
    void MakeRadio(CRuntimeDialog* dialog, CMainDialogBox& window, bool& focusTaken);
    void Place(nubraui::controls::UI_View& control) const;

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
};
