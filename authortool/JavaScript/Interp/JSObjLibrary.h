// The script class "Library": a document's library, reached through the
// Document object's `library` (one object a document, kept by the Document
// object). It holds no native pointer: every member finds its document
// again through the object's window. 2 properties and 21 methods, in the
// order of the two tables; a method whose work is not built here reports
// "The function name() is currently unavailable." and fails.
#pragma once

#include <jsapi.h>

#include "JavaScript/Utility/JSClassBinding.h"

namespace JSObjLibrary {

// 3 and 22 rows, the closing rows included.
constexpr int propsNum = 3;
constexpr int methodsNum = 22;
extern const JSPropertyExtraSpec s_props_extra[propsNum];
extern const JSFunctionExtraSpec s_methods_extra[methodsNum];
const ScriptClassSpec& Spec();
const JSClass* Class();

// Registers the class on the window (entered); the prototype, or null.
JSObject* InitClass(JSContext* cx, JS::HandleObject window, JS::HandleObject parentProto);
// A new Library object for the window, or null.
JSObject* CreateInstance(JSContext* cx, JS::HandleObject window);

}  // namespace JSObjLibrary
