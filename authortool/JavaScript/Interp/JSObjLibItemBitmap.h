// The script class "BitmapItem": a bitmap of a document's library: its publishing settings (smoothing,
// photo or lossless compression, JPEG quality, deblocking), facts about it
// and its source file, and its export to a JPEG or PNG file.
// The LibraryItem prototype is its parent.
#pragma once

#include <jsapi.h>

#include "JavaScript/Utility/JSClassBinding.h"

class CLibraryItem;

namespace JSObjLibItemBitmap {

// The rows, the closing rows included.
constexpr int propsNum = 15;
constexpr int methodsNum = 2;
extern const JSPropertyExtraSpec s_props_extra[propsNum];
extern const JSFunctionExtraSpec s_methods_extra[methodsNum];
const ScriptClassSpec& Spec();
const JSClass* Class();

// Registers the class on the window (entered) with the LibraryItem
// prototype as parent; the prototype, or null.
JSObject* InitClass(JSContext* cx, JS::HandleObject window, JS::HandleObject parentProto);
JSObject* CreateInstance(JSContext* cx, JS::HandleObject window, CLibraryItem* item);

}  // namespace JSObjLibItemBitmap
