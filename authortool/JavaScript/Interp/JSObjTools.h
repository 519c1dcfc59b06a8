// The tool scripting classes: "ToolObj" (a script tool's handle on its own
// tool entry: name, icon, texts, settings file, inspector section and
// controls, transform handles; its settings appear on it as properties),
// "Tools" (the tool machinery as scripts see it: the current tool object,
// mouse and key state, pen positions, constraining and snapping, the
// cursor), "drawingLayer" (the pen that draws a tool's feedback over the
// stage), "Path" (contours turned into shape artwork), "Point" and the
// application's "Math" object.
#pragma once

#include <jsapi.h>

class JSObjToolPeer;

namespace jstoolclasses {
// Registers the classes on the window (entered).
bool InitClasses(JSContext* cx, JS::HandleObject window);
// A new object of one of the classes for the window; null for another name.
JSObject* CreateInstance(JSContext* cx, const char* className, JS::HandleObject window, void* model);
bool IsClass(const JSClass* cls);
bool HandlesClass(const char* className);
} // namespace jstoolclasses

namespace JSObjToolObj {
// Defines one accessor per setting of the tool entry's settings on the
// tool object (the setting's variable name), set to the setting's value.
bool DefineSettingProperties(JSContext* cx, JS::HandleObject obj);
} // namespace JSObjToolObj

// A new Point peer holding (x, y) pixels, for JSInterp::PointToJSObject.
class JSScriptPeer;
JSScriptPeer* NewPointPeer(double x, double y);
