// The script class "FolderItem": a library folder. It has no member of its
// own; the LibraryItem prototype is its parent.
#pragma once

#include <jsapi.h>

class CLibraryItem;

namespace JSObjLibItemFolder {

constexpr int propsNum = 1;
constexpr int methodsNum = 1;
const JSClass* Class();

// Registers the class on the window (entered) with the LibraryItem
// prototype as parent; the prototype, or null.
JSObject* InitClass(JSContext* cx, JS::HandleObject window, JS::HandleObject parentProto);
JSObject* CreateInstance(JSContext* cx, JS::HandleObject window, CLibraryItem* folder);

}  // namespace JSObjLibItemFolder
