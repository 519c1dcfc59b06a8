// Stroke and fill records carried to and from plain script objects. A
// stroke object carries its paint as a nested fill object; what a writer
// makes, changed in a few properties and handed back, reads back to the same
// record apart from the changes. The readers report nothing and stop at the
// first property they cannot use, leaving what they stored; the writers
// stop at a stored value outside their tables, leaving an object without
// "style".
#pragma once

#include <jsapi.h>

#include "Geometry/ShapeStyle.h"

namespace JSUtility {

// A new stroke object; with `noStroke` set only {style: "noStroke"}. False
// (and a null object) when the engine cannot make one.
bool LineStyleToJSObj(JSContext* cx, const SHAPE_LINE& line, signed char noStroke, JS::MutableHandleObject out);
// A new fill object; with `noFill` set only {style: "noFill"}.
bool FillToJSObj(JSContext* cx, const SHAPE_FILL& fill, signed char noFill, JS::MutableHandleObject out);
// Updates the record from the object. `noStroke` becomes 1 for the style
// "noStroke" (nothing else changes then), 0 for any other readable style.
void JSObjToLineStyle(JSContext* cx, JS::HandleObject obj, SHAPE_LINE& line, signed char* noStroke);
// Updates the fill from the object; `noFill` 1 for the style "noFill". A
// bitmap fill finds its item in the library of the document the object
// belongs to.
void JSObjToFill(JSContext* cx, JS::HandleObject obj, SHAPE_FILL& fill, signed char* noFill);

// The value-name tables of the stroke object (null-ended).
extern const char16_t* const kStrokeStyleNames[];
extern const char16_t* const kScaleTypeNames[];
extern const char16_t* const kJoinTypeNames[];
extern const char16_t* const kCapTypeNames[];

}  // namespace JSUtility
