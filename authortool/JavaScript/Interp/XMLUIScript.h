// The script entry of runtime dialogs: the application object's
// xmlPanelFromString(xml) and xmlPanel(fileURI), which run a dialog and
// answer its result object (one string property per control-map entry, in
// the order of the ids, then "dismiss": "accept" or "cancel"); and the
// open dialogs (XMLtoUI) as the host of the "xmlui" objects.
#pragma once

namespace xmltoui {

// Adds the methods to the script classes (for every window made
// afterwards) and makes the open dialogs the "xmlui" objects' host; once
// is enough, more calls change nothing.
void RegisterScriptMethods();

}  // namespace xmltoui
