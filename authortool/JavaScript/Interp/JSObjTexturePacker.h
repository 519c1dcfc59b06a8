// The script class "SpriteSheetExporter": a sprite sheet packer as a script
// object. `new SpriteSheetExporter()` makes one that owns its packer; a
// data-format plug-in is lent one for the packer being exported, which
// reads the sheet and refuses every change. No parent prototype.
#pragma once

#include <jsapi.h>

class TexturePacker;

namespace JSObjTexturePacker {

const JSClass* Class();
// Registers the class on the window (entered); the prototype, or null.
// Also installs the loader of the data-format plug-ins.
JSObject* InitClass(JSContext* cx, JS::HandleObject window, JS::HandleObject parentProto);
// A new object for the packer; `owned`: the object deletes the packer when
// it is collected. Null when the engine fails.
JSObject* CreateInstance(JSContext* cx, JS::HandleObject window, TexturePacker* packer, bool owned);

// Ends the lent objects of the current export: they read as invalid from
// now on.
void EndLending();

}  // namespace JSObjTexturePacker

namespace jsspritesheets {

// Makes the script plug-ins of the application's folders the sprite sheet
// data formats (once; the formats load on first use).
void InstallPluginLoader();

}  // namespace jsspritesheets
