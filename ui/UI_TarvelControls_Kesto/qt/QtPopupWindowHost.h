// The popup windows of the custom controls on Qt: a frameless top-level
// popup that draws its node and hands it the mouse and the keys; Qt's own
// closing of a popup (a press outside it) reaches the node as its
// deactivation.
#pragma once

namespace nubraui_kesto::controls {

// Installs the host for UI_PopupWindow; once per application.
void InstallQtPopupWindowHost();

} // namespace nubraui_kesto::controls
