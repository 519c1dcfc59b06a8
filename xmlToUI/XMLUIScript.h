// The script entry of runtime dialogs: the application object's
// xmlPanelFromString(xml) and xmlPanel(fileURI), which run a dialog and
// answer its result object (one string property per control-map entry, in
// the order of the ids, then "dismiss": "accept" or "cancel"), and the
// methods of the "xmlui" object, which reach the open dialog through
// XMLtoUI: accept, cancel, get, set, setControlItemElements,
// getControlItemElement, setControlItemElement, getEnabled, setEnabled,
// getVisible, setVisible.
#pragma once

namespace xmltoui {

// Adds the methods to the script classes (for every window made
// afterwards); once is enough, more calls change nothing.
void RegisterScriptMethods();

}  // namespace xmltoui
