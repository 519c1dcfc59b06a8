// The script class "XMLUI": the XML-described dialog open at the moment, as
// the scripts its controls run see it. The objects hold nothing: every
// method goes to the dialog host (the open runtime dialogs, innermost
// first), which answers for the current dialog or, without one, as its
// operations say. accept(), cancel(), get(name), set(name, value),
// setControlItemElements(name, items), getControlItemElement(name),
// setControlItemElement(name, item), getEnabled, setEnabled, getVisible,
// setVisible.
#pragma once

#include <vector>

#include <jsapi.h>

#include "JavaScript/Interp/ControlItemElement.h"
#include "mivrel/String.h"

namespace JSObjXMLUI {

constexpr int propsNum = 1;
constexpr int methodsNum = 12;
const JSClass* Class();

// What the objects ask of the open dialogs.
class DialogHost {
public:
    virtual ~DialogHost() = default;
    virtual bool GetParameter(const CString& name, CString& value) const = 0;
    virtual bool SetParameter(const CString& name, const CString& value) = 0;
    virtual bool Accept() = 0;
    virtual bool Cancel() = 0;
    virtual bool SetControlItemElements(const CString& name, const std::vector<CControlItemElement*>& elements) = 0;
    virtual bool GetControlItemElement(const CString& name, CControlItemElement& element) const = 0;
    virtual bool SetControlItemElement(const CString& name, const CControlItemElement& element) = 0;
    virtual bool GetControlItemEnabled(const CString& name) const = 0;
    virtual bool GetControlItemVisible(const CString& name) const = 0;
    virtual bool SetControlItemEnabled(const CString& name, bool enabled) = 0;
    virtual bool SetControlItemVisible(const CString& name, bool visible) = 0;
};
// Not owned; null: no dialog can be open (every method answers as without
// one).
void SetDialogHost(DialogHost* host);

// Registers the class on the window (entered); the prototype, or null.
JSObject* InitClass(JSContext* cx, JS::HandleObject window, JS::HandleObject parentProto);
// A new object for the window of `parent`; null when the engine fails.
JSObject* CreateInstance(JSContext* cx, JS::HandleObject parent);

}  // namespace JSObjXMLUI
