// The controls and the dialog window on Qt 6 Widgets: each node gets a
// widget peer while its dialog is on screen (buttons, check boxes, radio
// buttons, labels, line edits, the disclosure triangle as a tool button
// with an arrow, a tab bar over its tab views, combo boxes; other views
// draw themselves through the drawing surface and take the mouse). The
// peers follow the nodes' frames, texts and values; the user's input goes
// back to the nodes.
#pragma once

namespace nubraui::controls {

// Dialogs run modally in a QDialog over the active (or main) window, and
// text is measured in the application's font.
void InstallQtDialogPresenter();

} // namespace nubraui::controls
