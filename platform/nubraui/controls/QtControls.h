// The controls and the dialog window on Qt 6 Widgets: each node gets a
// widget peer while its dialog is on screen (buttons, check boxes, radio
// buttons, labels, line edits, the disclosure triangle as a tool button
// with an arrow, a tab bar over its tab views, combo boxes; other views
// draw themselves through the drawing surface and take the mouse; the
// open list of a popup list box is a popup window, a picture popup's menu
// a menu). The
// peers follow the nodes' frames, texts and values; the user's input goes
// back to the nodes.
#pragma once

class QWidget;

namespace nubraui::controls {

class UI_View;

// The widget peer of a node and its children, made inside `parent` (the
// node keeps its state; the widget follows it).
QWidget* MakeControlWidget(UI_View& node, QWidget* parent);

// Dialogs run modally in a QDialog over the active (or main) window, and
// text is measured in the application's font.
void InstallQtDialogPresenter();

// The controls of a host sub-view (UI_ControlHost) get widget peers over
// its scroll view, placed at their frames in the host's coordinates; once
// per application.
void InstallQtControlHosts();

} // namespace nubraui::controls
