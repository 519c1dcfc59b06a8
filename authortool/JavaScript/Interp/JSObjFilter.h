// Filter objects: an instance's filter list as a script array of plain
// objects ({name: "blurFilter", enabled: true, blurX: 4, ...}) and such an
// array as a new filter list. The Document's filter methods, the Element's
// filter methods and the `filters` property of symbol instances, compiled
// clips and text fields all go through these four conversions.
//
// The conversions report nothing: they answer false and the caller decides
// on the message.
#pragma once

#include <jsapi.h>

#include "JavaScript/Utility/JSClassBinding.h"

class CGraphicEffect;
class CObList;

namespace JSUtility {

// False for a null list; true without touching `out` for an empty one;
// otherwise `out` becomes an array of one object a filter (null where an
// object could not be made), and the answer tells whether it was made.
bool GraphicEffectListToJSObj(JSContext* cx, const CObList* list, JS::MutableHandleObject out);
// The list as a new array of filter objects, an empty array for none or
// for a list that could not be made; false only when no array could be made.
bool GraphicEffectListToJSArray(JSContext* cx, const CObList* list, JS::MutableHandleValue out);
// One filter as a new plain object; false for a null filter or an object
// (or a gradient's array) that could not be made.
bool GraphicEffectToJSObj(JSContext* cx, CGraphicEffect* filter, JS::MutableHandleObject out);
// A new list (owned by the caller, with its filters) from an array whose
// length is a positive integer; `out` stays null otherwise. An element that
// is no object ends the conversion with false, keeping the filters before
// it; a filter made from an element that did not convert whole is kept.
bool JSObjToGraphicEffectList(JSContext* cx, JS::HandleObject array, CObList*& out);
// A new filter from an object; `out` holds it whenever one was made, also
// when the answer is false.
bool JSObjToGraphicEffect(JSContext* cx, JS::HandleObject obj, CGraphicEffect*& out);

// The filter list a script value names: an array of filter objects gives
// its list (possibly null: an empty array), null and undefined give none.
// False for any other value (a number, a text, a boolean), which names no
// list; `out` is then null.
bool JSValToGraphicEffectList(JSContext* cx, JS::HandleValue value, CObList*& out);

}  // namespace JSUtility

// The Element's filter methods (JSObjElementFilters.cpp).
namespace JSObjElement {
bool AddFilter(ScriptCall& call);
bool RemoveAllFilters(ScriptCall& call);
bool RemoveFilter(ScriptCall& call);
bool GetFilters(ScriptCall& call);
bool SetFilters(ScriptCall& call);
}  // namespace JSObjElement
