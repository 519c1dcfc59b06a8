// The script class "OutputPanel": the Output panel as scripts see it. The
// objects hold nothing; every method goes to the application's trace host,
// whose master handler is the Output panel's. trace(str) appends a line,
// clear() empties the panel, save(fileURI, appendToFile, useSystemEncoding)
// writes the panel's text to a file (UTF-8; the byte-order mark unless
// useSystemEncoding or the text is appended to a file that is not empty).
#pragma once

#include <jsapi.h>

namespace JSObjOutputPanel {

constexpr int propsNum = 1;
constexpr int methodsNum = 4;
const JSClass* Class();

// Registers the class on the window (entered); the prototype, or null.
JSObject* InitClass(JSContext* cx, JS::HandleObject window, JS::HandleObject parentProto);
// A new object for the window of `parent`; null when the engine fails.
JSObject* CreateInstance(JSContext* cx, JS::HandleObject parent);

}  // namespace JSObjOutputPanel
