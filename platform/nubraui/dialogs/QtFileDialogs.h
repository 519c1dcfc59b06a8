// The file dialogs on the toolkit's own (non-native) file dialog, modal over
// the active window.
#pragma once

namespace nubraui::dialogs {

// Makes the toolkit's dialogs the file dialog and folder chooser backends.
void InstallQtFileDialogs();

} // namespace nubraui::dialogs
