// The code editor's component on Qt: every editor node made after
// InstallQtTextEditor gets an engine on the open Scintilla editing
// component's Qt widget, driven by its messages. The widget lives as long as
// its node; while the node is placed in a host on screen it shows inside the
// node's peer (QtControls.cpp), and it keeps its text when taken out again.
//
// The widget takes from the window's shortcuts only the keys that edit or
// move in the text (characters, Return, Tab, Backspace, Delete, arrows and
// paging, with Control for the word and document moves); Control and
// Command with letters reach the menus. A right click opens the node's
// context menu. Fonts the system lacks are shown in its fixed-pitch font.
#pragma once

class QWidget;

namespace nubratexteditor {

class UI_TextEditor;

// A QApplication must exist. Installs the engine factory once.
void InstallQtTextEditor();
// The component's widget of an editor (null without the Qt engine).
QWidget* EditorWidgetOf(const UI_TextEditor& editor);

} // namespace nubratexteditor
