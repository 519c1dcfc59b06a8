// The script class "ElementFindAndSelect": one finding of the application
// object's document searches. It holds the found element's script object
// (the element keeps the link back to it) and tells, each time it is read,
// the element, its keyframe, layer and timeline, and the first instance of
// the symbol whose timeline holds it. While the element is gone, or once a
// later search found it again, every read reports the invalid object;
// writes are ignored.
#pragma once

#include <jsapi.h>

class CPicObj;
class CSketchDoc;

namespace JSObjElementFindAndSelect {

constexpr int propsNum = 6;
constexpr int methodsNum = 1;
const JSClass* Class();

// Registers the class on the window (entered); the prototype, or null.
JSObject* InitClass(JSContext* cx, JS::HandleObject window, JS::HandleObject parentProto);

// A new finding for the element (a keyframe stands for its own artwork) in
// the scope of its document; null without the document's scope or when the
// engine fails.
JSObject* PicObjToJSObjElementFindAndSelectObject(CPicObj* element, CSketchDoc* doc);
// A new search begins: the findings made from now on replace every earlier
// finding of the same elements, which are dead from then on. (Findings of
// one element through several placements in one search all stay live.)
void BeginSearch();
// The element a finding holds; null for another object or a dead finding.
CPicObj* JSObjElementFindAndSelectToPicObj(JSObject* obj);

}  // namespace JSObjElementFindAndSelect
