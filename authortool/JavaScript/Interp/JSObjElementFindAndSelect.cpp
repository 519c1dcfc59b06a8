/*
 * Wraps an element found by a search in a script object that leads on to its keyframe, layer,
 * timeline and parent symbol instance. BeginSearch raises a shared counter, and each object made
 * afterwards stores that number while a map records it as the element's latest. Property reads,
 * the alive test and the conversion back to an element all compare the two numbers first, so an
 * older object stops working once a later search finds the same element again. BeginSearch
 * therefore has to run before the objects of a new search are made.
 */
#include "JavaScript/Interp/JSObjElementFindAndSelect.h"

#include <unordered_map>

#include <js/Object.h>

#include "AppFramework/SketchDoc.h"
#include "JavaScript/Interp/JSEngine_p.h"
#include "JavaScript/Interp/JSInterp.h"
#include "JavaScript/Interp/JSObjTimeline.h"
#include "JsksDoc/JsksDoc.h"
#include "JavaScript/Utility/JSClassBinding.h"
#include "JavaScript/Utility/JSUtilities.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicShape.h"
#include "ObjectStore/PicSymbol.h"

namespace JSObjElementFindAndSelect {

namespace {

// The found element's script object (its Shape object for a keyframe), and
// the finding's number: only the newest finding of an element is live.
constexpr uint32_t kElementSlot = 2;
// The highest of the four slots reserved in s_class, so that count must grow if another slot is
// added after it.
constexpr uint32_t kSerialSlot = 3;

const JSClass s_class = {"ElementFindAndSelect", JSCLASS_HAS_RESERVED_SLOTS(4) | JSCLASS_FOREGROUND_FINALIZE, nullptr};

// The search of each element's newest findings. An element that goes takes
// its script object with it, so an entry left for it answers nothing.
std::unordered_map<const CPicObj*, double>& Newest()
{
    static std::unordered_map<const CPicObj*, double> newest;
    return newest;
}
// A double because the number is kept in a script value and compared through toNumber. Whole
// numbers stay exact up to 2 to the power 53.
double s_search = 0;

enum : int8_t { kObj = 0, kKeyframe = 1, kLayer = 2, kTimeline = 3, kParent = 4 };
constexpr uint8_t kRO = jsreflection::kEnumerate | jsreflection::kReadOnly;

const JSPropertyExtraSpec s_props_extra[propsNum] = {
    {"obj", kObj, kRO, "Element"},
    {"keyframe", kKeyframe, kRO, "Frame"},
    {"layer", kLayer, kRO, "Layer"},
    {"timeline", kTimeline, kRO, "Timeline"},
    {"parent", kParent, kRO, "SymbolInstance"},
    {nullptr, 0, 0, ""},
};
const JSFunctionExtraSpec s_methods_extra[methodsNum] = {
    {nullptr, nullptr, 0, "", ""},
};

// Null when the slot does not hold an object, which callers must test before using it.
JSObject* ElementObject(JSObject* obj)
{
    const JS::Value& slot = JS::GetReservedSlot(obj, kElementSlot);
    return slot.isObject() ? &slot.toObject() : nullptr;
}

// The found element while this is its newest finding; null otherwise.
CPicObj* LiveElement(JSObject* obj)
{
    JSObject* elementObj = ElementObject(obj);
    CPicObj* element = elementObj ? JSInterp::JSObjectToPicObj(elementObj) : nullptr;
    if (!element)
        return nullptr;
    const JS::Value& serial = JS::GetReservedSlot(obj, kSerialSlot);
    const auto newest = Newest().find(element);
    // If search 4 finds an element, its object holds 4. When search 5 finds it again the map says
    // 5, so the older object is dead. If search 5 misses the element, the map still says 4 and the
    // object stays live. Two findings from one search share a number and are both live.
    if (!serial.isNumber() || newest == Newest().end() || newest->second != serial.toNumber())
        return nullptr;
    return element;
}

bool IsAlive(JSObject* obj)
{
    return LiveElement(obj) != nullptr;
}

// The keyframe an element lies on (a keyframe is its own).
CPicFrame* KeyframeOf(CPicObj* element)
{
    for (CPicObj* node = element; node; node = node->GetParent())
        if (node->IsPicFrame())
            return static_cast<CPicFrame*>(node);
    return nullptr;
}

// Null when there is no keyframe or its direct parent is not a layer.
CPicLayer* LayerOf(CPicFrame* frame)
{
    CPicObj* parent = frame ? frame->GetParent() : nullptr;
    return parent && parent->IsPicLayer() ? static_cast<CPicLayer*>(parent) : nullptr;
}

// Turns a null object into a failed property read, so a missing keyframe, layer or timeline
// returns false instead of a value.
bool SetObject(JS::MutableHandleValue value, JSObject* obj)
{
    if (!obj)
        return false;
    value.setObject(*obj);
    return true;
}

bool GetProperty(ScriptCall& call, int tinyid, JS::MutableHandleValue value)
{
    // A live element implies that this object is not null, because LiveElement reads the same
    // slot. That is why the obj case can dereference it unchecked.
    JSObject* elementObj = ElementObject(call.obj);
    CPicObj* element = LiveElement(call.obj);
    if (!element) {
        JSUtility::ReportInvalidObject(call.cx);
        return false;
    }
    CSketchDoc* doc = element->OwnerDoc();
    CPicFrame* frame = KeyframeOf(element);
    switch (tinyid) {
    case kObj:
        value.setObject(*elementObj);
        return true;
    case kKeyframe:
        return SetObject(value, frame ? JSInterp::PicObjToJSObject(frame, doc) : nullptr);
    case kLayer: {
        CPicLayer* layer = LayerOf(frame);
        return SetObject(value, layer ? JSInterp::PicObjToJSObject(layer, doc) : nullptr);
    }
    case kTimeline: {
        CDocumentPage* page = element->OwnerPage();
        return SetObject(value, page ? JSInterp::DocumentPageToJSObject(page, doc) : nullptr);
    }
    case kParent: {
        // The symbol's first instance; nothing on a scene or for a symbol
        // placed nowhere.
        CDocumentPage* page = element->OwnerPage();
        // Unlike the other properties, a missing instance is no failure: the value is left as it
        // was and the read succeeds.
        CPicSymbol* first = page && page->IsSymbol() ? page->GetFirstInstance() : nullptr;
        if (!first)
            return true;
        return SetObject(value, JSInterp::PicObjToJSObject(first, first->OwnerDoc()));
    }
    default:
        return true;
    }
}

const ScriptClassSpec& Spec()
{
    static const ScriptClassSpec spec{&s_class, s_props_extra, s_methods_extra, GetProperty, nullptr, IsAlive, nullptr};
    return spec;
}

// Raises an error on each call, so scripts cannot build these objects with new; they come from
// PicObjToJSObjElementFindAndSelectObject.
bool Constructor(JSContext* cx, unsigned, JS::Value*)
{
    JS_ReportErrorUTF8(cx, "%s", "This object cannot be made with new.");
    return false;
}

}  // namespace

const JSClass* Class()
{
    return &s_class;
}

JSObject* InitClass(JSContext* cx, JS::HandleObject window, JS::HandleObject parentProto)
{
    return jsbinding::InitScriptClass(cx, window, parentProto, Spec(), Constructor);
}

JSObject* PicObjToJSObjElementFindAndSelectObject(CPicObj* element, CSketchDoc* doc)
{
    JSInterp* host = JSInterp::GetInstance();
    JSContext* cx = JSInterp::GetJSContext();
    if (!element || !doc || !host || !cx)
        return nullptr;
    JsksDoc* scope = host->GetDocumentScope(doc);
    if (!scope || !scope->GetJavaScriptRoot())
        return nullptr;
    // Rooted because creating the instance below can start a garbage collection. A keyframe is
    // wrapped as a shape here, while the keyframe property wraps it as a frame.
    JS::RootedObject elementObj(cx, element->IsPicFrame() ? JSInterp::PicShapeObjToJSObject(static_cast<CPicShape*>(element), doc)
                                                          : JSInterp::PicObjToJSObject(element, doc));
    if (!elementObj)
        return nullptr;
    JS::RootedObject window(cx, scope->GetJavaScriptRoot());
    // The document's realm is entered before the instance is made, so the object belongs to that
    // document's script global.
    JSAutoRealm realm(cx, window);
    JS::RootedObject obj(cx, jsbinding::NewInstance(cx, window, "ElementFindAndSelect", &s_class));
    if (!obj)
        return nullptr;
    // The slot keeps the element's script object reachable for as long as the finding itself is.
    JS::SetReservedSlot(obj, kElementSlot, JS::ObjectValue(*elementObj));
    // The element's findings of earlier searches are dead from now on.
    JS::SetReservedSlot(obj, kSerialSlot, JS::DoubleValue(s_search));
    // Must record the same number as the slot, or the new object would be dead at once.
    Newest()[element] = s_search;
    return obj;
}

// Raising the number alone kills nothing: an older finding stays live until its element is found
// again.
void BeginSearch()
{
    s_search += 1;
}

CPicObj* JSObjElementFindAndSelectToPicObj(JSObject* obj)
{
    // The class is checked before any slot is read, since other classes may use the same slot
    // numbers for other things or have fewer slots.
    if (!obj || JS::GetClass(obj) != &s_class)
        return nullptr;
    return LiveElement(obj);
}

}  // namespace JSObjElementFindAndSelect
