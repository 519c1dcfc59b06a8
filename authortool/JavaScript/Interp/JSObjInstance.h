// The members of the instance classes: "Instance", the parent of every
// placed library item's class (it answers only `elementType`, "instance"),
// and "Bitmap", a bitmap instance with its item's size and the exchange of
// the item's pixels with scripts (`getBits`, `setBits`). The engine class
// records, the prototype chain and the making of objects are the element
// kinds' (JSObjTimeline.h); each class here gives its rows and hooks, which
// the element kinds put on the class's prototype.
#pragma once

#include <jsapi.h>

#include "JavaScript/Utility/JSClassBinding.h"

struct SColorTable;

namespace JSObjInstance {
constexpr int propsNum = 4;
extern const JSPropertyExtraSpec s_props_extra[propsNum];
// The rows and hooks (no engine class record).
const ScriptClassSpec& Members();
}  // namespace JSObjInstance

namespace JSObjBitmap {
constexpr int propsNum = 5;
constexpr int methodsNum = 3;
extern const JSPropertyExtraSpec s_props_extra[propsNum];
extern const JSFunctionExtraSpec s_methods_extra[methodsNum];
const ScriptClassSpec& Members();

// A colour table as an array of colour strings, one an entry in order.
JSObject* MakeCTabObj(JSContext* cx, const SColorTable* table);
// An array of colours (at most 256 read) as a colour table; an element that
// is no colour leaves its entry 0. False when the array has no positive
// integer length.
bool MakeCTabObj(JSContext* cx, JS::HandleObject array, SColorTable& table);

// The largest bitmap `setBits` makes: a side of at most this many pixels
// and at most this many bytes of pixels (the bitmap core's limits).
int32_t MaxSide();
int64_t MaxPixelBytes();
}  // namespace JSObjBitmap
