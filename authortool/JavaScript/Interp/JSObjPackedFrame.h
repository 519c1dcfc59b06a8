// The script class "SpriteSheetPackedFrame": the read-only view of one frame
// placed on a sprite sheet, handed to a data-format plug-in's
// "frameExport". The frame is valid only during that call: an object kept
// afterwards reports itself invalid. No parent prototype.
#pragma once

#include <jsapi.h>

class SpriteSheetFrame;

namespace JSObjPackedFrame {

const JSClass* Class();
JSObject* InitClass(JSContext* cx, JS::HandleObject window, JS::HandleObject parentProto);
// A new object for the frame and the export's trimming setting, or null.
JSObject* CreateInstance(JSContext* cx, JS::HandleObject window, const SpriteSheetFrame* frame, bool trimming);
// Ends the frame objects of the current export: they read as invalid from
// now on.
void EndFrameExport();

}  // namespace JSObjPackedFrame
