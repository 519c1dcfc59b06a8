// The script class "FontItem": a font item of a document's library: the font it embeds, its
// style and size, and the glyph ranges and characters it embeds. Its
// assignments are not undoable.
// The LibraryItem prototype is its parent.
#pragma once

#include <jsapi.h>

#include "JavaScript/Utility/JSClassBinding.h"

class CLibraryItem;

namespace JSObjLibItemFont {

// The rows, the closing rows included.
constexpr int propsNum = 10;
constexpr int methodsNum = 1;
extern const JSPropertyExtraSpec s_props_extra[propsNum];
extern const JSFunctionExtraSpec s_methods_extra[methodsNum];
const ScriptClassSpec& Spec();
const JSClass* Class();

// Registers the class on the window (entered) with the LibraryItem
// prototype as parent; the prototype, or null.
JSObject* InitClass(JSContext* cx, JS::HandleObject window, JS::HandleObject parentProto);
JSObject* CreateInstance(JSContext* cx, JS::HandleObject window, CLibraryItem* item);

}  // namespace JSObjLibItemFont
