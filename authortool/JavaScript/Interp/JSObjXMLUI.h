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

#include "mivrel/String.h"
#include "xmlToUI/DialogHost.h"

namespace JSObjXMLUI {

constexpr int propsNum = 1;
constexpr int methodsNum = 12;
const JSClass* Class();

// What the objects ask of the open dialogs.
using DialogHost = XmlDialogHost;
// Not owned; null: no dialog can be open (every method answers as without
// one).
void SetDialogHost(DialogHost* host);

// Registers the class on the window (entered); the prototype, or null.
JSObject* InitClass(JSContext* cx, JS::HandleObject window, JS::HandleObject parentProto);
// A new object for the window of `parent`; null when the engine fails.
JSObject* CreateInstance(JSContext* cx, JS::HandleObject parent);

}  // namespace JSObjXMLUI
