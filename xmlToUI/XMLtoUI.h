// The script-facing entry to the open runtime dialogs (XMLtoUI: the stack
// of open dialogs, innermost last, and the operations the script object
// "xmlui" calls one to one), and the window of a runtime dialog
// (CMainDialogBox: a message box with OK and Cancel whose content the
// dialog fills, which asks the dialog to validate before closing on OK).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "mivrel/String.h"
#include "nubraui/dialogs/MessageBox.h"
#include "xmlToUI/DialogHost.h"
#include "xmlToUI/RuntimeDialog.h"

class XMLtoUI : public XmlDialogHost {
public:
    static XMLtoUI* GetInstance();

    CRuntimeDialog* GetCurrentDialog() const { return m_dialogs.empty() ? nullptr : m_dialogs.back(); }
    void Push(CRuntimeDialog* dialog);
    // Removes the dialog (the innermost one, unless dialogs end out of order).
    void Pop(CRuntimeDialog* dialog);
    size_t GetOpenDialogCount() const { return m_dialogs.size(); }

    // All work on the current dialog; without one the queries answer false
    // and the setters do nothing (the element and state setters still
    // answer true).
    bool GetParameter(const CString& name, CString& value) const override;
    // A literal control stores the value as a quoted script string.
    bool SetParameter(const CString& name, const CString& value) override;
    bool Accept() override;
    bool Cancel() override;
    bool SetControlItemElements(const CString& name, const std::vector<CControlItemElement*>& elements) override;
    bool GetControlItemElement(const CString& name, CControlItemElement& element) const override;
    bool SetControlItemElement(const CString& name, const CControlItemElement& element) override;
    bool GetControlItemEnabled(const CString& name) const override;
    bool GetControlItemVisible(const CString& name) const override;
    bool SetControlItemEnabled(const CString& name, bool enabled) override;
    bool SetControlItemVisible(const CString& name, bool visible) override;

private:
    XMLtoUI() = default;
    std::vector<CRuntimeDialog*> m_dialogs;
};

class CMainDialogBox : public nubraui::dialogs::UI_MessageBox {
public:
    // `buttons`: 1 OK, 2048 Cancel, as the message box's button bits.
    CMainDialogBox(CRuntimeDialog* owner, const std::u16string& title, const std::u16string& message, unsigned buttons,
                   Button defaultButton, Icon icon, void* parentWindow, float width, float height);
    ~CMainDialogBox() override;

    // True keeps the window open: OK while a required control has no value.
    bool HandlePostCloseCallback(unsigned response);
    // 1 OK, 2 cancelled (a Cancel button, Escape, the close box), 0 other.
    int GetResponse() const;

    // The content holds the dialog's controls at their laid-out places; the
    // window's own OK and Cancel stand where the description's standard
    // buttons were laid out.
    void Layout() override;
    float GetContentWidth() const { return m_width; }
    float GetContentHeight() const { return m_height; }

private:
    CRuntimeDialog* m_owner;
    float m_width;
    float m_height;
};
