// The script class "LibraryItem": one item of a document's library as a
// script object. Its prototype is the parent of the typed item classes
// ("SymbolItem", "BitmapItem", "SoundItem", "VideoItem", "FontItem",
// "FolderItem"), whose objects it serves too. The object's private slot is
// the item (cleared when the item goes, JSObjectLinks.cpp); every member
// finds the document again through the object's window. 10 properties and 8
// methods, in the order of the two tables.
#pragma once

#include <jsapi.h>

#include "JavaScript/Utility/JSClassBinding.h"

class CLibraryItem;

namespace JSObjLibItem {

// 11 and 9 rows, the closing rows included.
constexpr int propsNum = 11;
constexpr int methodsNum = 9;
extern const JSPropertyExtraSpec s_props_extra[propsNum];
extern const JSFunctionExtraSpec s_methods_extra[methodsNum];
const ScriptClassSpec& Spec();
const JSClass* Class();

// Registers the class on the window (entered); the prototype, or null.
JSObject* InitClass(JSContext* cx, JS::HandleObject window, JS::HandleObject parentProto);
// A new object of the class for the window standing for the item, or null.
// Unlinked: JSInterp::LibItemToJSObject keeps it with the item.
JSObject* CreateInstance(JSContext* cx, JS::HandleObject window, CLibraryItem* item);

// Whether the engine class is one of the seven library item classes.
bool IsItemClass(const JSClass* cls);

}  // namespace JSObjLibItem
