// What the web player needs of the application: before its QApplication is
// made, the "kesto" URL scheme its pages come from and shared graphics
// contexts for the pages' views; and windows that can take a page's view
// without being made again.
#pragma once

class QWidget;

namespace nubraui::webplayer {

void PrepareWebPlayerBeforeApplication();

// A page's view draws into a texture. When the first such view comes into
// a window already on screen that was not made for one, the toolkit
// destroys the window's native window and makes a new one: dialogs and tool
// windows shown before stay transient for the dead one, and the new window
// covers them. Called before a window's first show, this makes it composed
// through OpenGL from the start (a hidden OpenGL widget in it), so that a
// page's view joins it as it stands. Where OpenGL cannot be used (offscreen,
// no driver) it does nothing: pages are drawn in software there and the
// window is never made again. Does nothing to a window already made.
void PrepareWindowForWebPlayer(QWidget* window);

} // namespace nubraui::webplayer
