// The typed library item classes beneath "LibraryItem" ("BitmapItem",
// "SymbolItem", "SoundItem", "VideoItem", "FolderItem", "FontItem") as one
// group for the script host's registration and object making.
#pragma once

#include <jsapi.h>

class CLibraryItem;

namespace jslibitemclasses {

// Registers the six classes on the window (entered) in that order, with
// the LibraryItem prototype as their parent.
bool InitClasses(JSContext* cx, JS::HandleObject window, JS::HandleObject itemProto);

bool HandlesClass(const char* className);
// A new object of the named class standing for the item, or null.
JSObject* CreateInstance(JSContext* cx, const char* className, JS::HandleObject window, CLibraryItem* item);

// Whether the engine class is one of the six.
bool IsClass(const JSClass* cls);

}  // namespace jslibitemclasses
