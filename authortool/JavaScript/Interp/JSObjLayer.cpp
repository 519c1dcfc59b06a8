// The script class "Layer": one layer of a timeline. Eleven properties
// (name, kind, visibility, lock, frames, colour, row height, outline mode,
// parent and animation kind); writes go through the layer's own setters,
// which save its undo state into the step that is open.
#include <cmath>

#include <js/Array.h>
#include <js/Conversions.h>
#include <js/Object.h>

#include "AppFramework/SketchDoc.h"
#include "SketchView/SketchViewMessages.h"
#include "JavaScript/Interp/JSInterp.h"
#include "JavaScript/Interp/JSObjTimeline.h"
#include "JavaScript/Utility/JSUtilities.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"

namespace JSObjLayer {

namespace {

// Binds script reads and writes of a layer object to the CPicLayer behind it. Spec hands the
// engine the property table and the two hooks, and InitClass registers the class with them. The
// table gives a property its number; GetProperty and SetProperty switch on that number, after
// LayerOf has turned the script object back into a layer. A write that gets through its case ends
// in a shared tail that marks the document modified and broadcasts the layer, while a refused
// value returns before it. No state is kept here between calls: the layer is looked up afresh each
// time.
const JSClass s_class = {"Layer", JSCLASS_HAS_RESERVED_SLOTS(2) | JSCLASS_FOREGROUND_FINALIZE, nullptr};

// These numbers tie the rows of s_props_extra to the switches in both hooks. A new property needs
// a number here, a row there, a case in GetProperty and, if it is writable, one in SetProperty.
enum PropertyId {
    kName = 0, kLayerType, kVisible, kLocked, kFrameCount, kFrames, kColor, kHeight, kOutline, kParentLayer,
    kAnimationType,
};

// Null means the error has been reported already, so callers just return false. An object whose
// document can't be found is refused like one with no layer; FramesArray and the parentLayer read
// look up that same document again.
CPicLayer* LayerOf(ScriptCall& call)
{
    CPicObj* obj = JSInterp::JSObjectToPicObj(call.obj);
    if (!obj || !obj->IsPicLayer() || !JSUtility::JSObjectToSketchDoc(call.cx, call.obj)) {
        JSUtility::ReportInvalidObject(call.cx);
        return nullptr;
    }
    return static_cast<CPicLayer*>(obj);
}

// Every position of the layer's frames, each keyframe's object once for
// every frame its span covers.
bool FramesArray(ScriptCall& call, CPicLayer* layer, JS::MutableHandleValue value)
{
    CSketchDoc* doc = JSUtility::JSObjectToSketchDoc(call.cx, call.obj);
    JS::RootedValueVector values(call.cx);
    // A folder skips the walk and yields an empty array, not an error.
    if (!layer->IsFolder()) {
        const int count = layer->GetNumFrames();
        // Room for the whole result is taken up front; a negative count is raised to 0 first,
        // since the cast to size_t would turn it into a huge request.
        if (!values.reserve(static_cast<size_t>(count > 0 ? count : 0)))
            return false;
        for (CPicObj* child = layer->GetFirstChild(); child; child = child->GetNext()) {
            if (!child->IsPicFrame())
                continue;
            auto* frame = static_cast<CPicFrame*>(child);
            JSObject* frameObj = JSInterp::PicObjToJSObject(frame, doc);
            if (!frameObj)
                return false;
            // The cap at count keeps the array no longer than frameCount even if the spans add up
            // to more. With a count of 5 and spans of 3 and 4, the first object is stored three
            // times and the second twice.
            for (int i = 0; i < frame->GetDuration() && static_cast<int>(values.length()) < count; ++i)
                if (!values.append(JS::ObjectValue(*frameObj)))
                    return false;
        }
    }
    JSObject* array = JS::NewArrayObject(call.cx, values);
    if (!array)
        return false;
    value.setObject(*array);
    return true;
}

// False goes back only after a failure; a number without a case leaves the value as it came in and
// succeeds.
bool GetProperty(ScriptCall& call, int tinyid, JS::MutableHandleValue value)
{
    CPicLayer* layer = LayerOf(call);
    if (!layer)
        return false;
    switch (tinyid) {
    case kName: {
        JSString* str = JSUtility::NewString(call.cx, layer->GetName());
        if (!str)
            return false;
        value.setString(str);
        return true;
    }
    case kLayerType: return JSUtility::GetStringFromStringArray(call.cx, layerTypeStrings, layer->GetLayerUIType(), value);
    case kVisible: value.setBoolean(!layer->IsHidden()); return true;
    case kLocked: value.setBoolean(layer->IsLayerLocked()); return true;
    case kFrameCount: value.setInt32(layer->GetNumFrames()); return true;
    case kFrames: return FramesArray(call, layer, value);
    case kColor: {
        SRGB colour;
        colour.all = layer->GetLayerColor();
        return JSUtility::SRGBToJSVal(call.cx, colour, value);
    }
    // Scripts see a percentage, the layer stores a whole multiplier: 2 reads as 200.
    case kHeight: value.setInt32(layer->GetHeightMultiplier() * 100); return true;
    case kOutline: value.setBoolean(layer->OutlineViewMode() != 0); return true;
    case kParentLayer: {
        CPicLayer* parent = layer->GetParentLayer();
        if (!parent) {
            value.setNull();
            return true;
        }
        JSObject* parentObj = JSInterp::PicObjToJSObject(parent, JSUtility::JSObjectToSketchDoc(call.cx, call.obj));
        if (!parentObj)
            return false;
        value.setObject(*parentObj);
        return true;
    }
    case kAnimationType:
        return JSUtility::GetStringFromStringArray(call.cx, animationTypeStrings, layer->GetAnimationType(), value);
    default: return true;
    }
}

// Folders hand visibility, lock and outline mode to every layer inside.
template <class F>
void ForLayerAndContents(CPicLayer* layer, F f)
{
    f(layer);
    if (!layer->IsFolder())
        return;
    // A folder's contents are found among the siblings on its page, not among its own children.
    // IsDescendent picks them out in this one pass, so the function doesn't call itself for inner
    // folders.
    CPicObj* page = layer->GetParent();
    for (CPicObj* child = page ? page->GetFirstChild() : nullptr; child; child = child->GetNext())
        if (child != layer && child->IsPicLayer() && static_cast<CPicLayer*>(child)->IsDescendent(layer))
            f(static_cast<CPicLayer*>(child));
}

// Each case checks its value before it calls a setter, so a value reported as bad leaves the layer
// as it was.
bool SetProperty(ScriptCall& call, int tinyid, JS::HandleValue value)
{
    CPicLayer* layer = LayerOf(call);
    if (!layer)
        return false;
    switch (tinyid) {
    case kName: {
        CString name;
        if (!JSUtility::JSValToCString(call.cx, value, name))
            return true;
        layer->SetName(name, false);
        break;
    }
    case kLayerType: {
        // A miss reports the kinds there are, then the property.
        const int index = JSUtility::GetIndexFromStringArray(call.cx, value, layerTypeStrings);
        // The index found is passed on as the layer's UI type, so "mask", at position 3, sets type
        // 3.
        if (index < 0)
            return jstimelineclasses::ReportBadValue(call.cx, call.name, jstimelineclasses::TakePendingMessage(call.cx));
        layer->SetLayerUIType(index, false);
        break;
    }
    case kVisible: {
        // The script property is the reverse of the stored flag, here as in the read.
        const bool hidden = !JS::ToBoolean(value);
        ForLayerAndContents(layer, [hidden](CPicLayer* l) { l->SetHidden(hidden, true); });
        break;
    }
    case kLocked: {
        const bool locked = JS::ToBoolean(value);
        ForLayerAndContents(layer, [locked](CPicLayer* l) { l->SetLocked(locked, true); });
        break;
    }
    case kColor: {
        // A value that is no colour keeps the colour the layer has.
        SRGB colour;
        if (!JSUtility::JSValToSRGB(call.cx, value, colour))
            return jstimelineclasses::ReportBadValue(call.cx, call.name);
        layer->SetLayerColor(colour.all);
        break;
    }
    case kHeight: {
        int percent = 0;
        if (!JSUtility::IsScriptInteger(value, percent)) {
            double number = 0;
            if (!value.isNumber() || !std::isfinite(number = value.toNumber()))
                return jstimelineclasses::ReportBadValue(call.cx, call.name);
            // The range is cut while the number is still a double, because converting one that
            // doesn't fit an int is undefined. NaN and the infinities were refused just above.
            percent = number < 0 ? 0 : number > 1000 ? 1000 : static_cast<int>(number);
        }
        // Whole hundreds from 1 to 3 remain: 50 gives 1, 250 gives 2 and 1000 gives 3. A script
        // that writes 250 therefore reads back 200.
        const int multiplier = percent < 100 ? 1 : percent > 300 ? 3 : percent / 100;
        if (multiplier != layer->GetHeightMultiplier())
            layer->SetHeightMultiplier(multiplier);
        break;
    }
    case kOutline: {
        const bool on = JS::ToBoolean(value);
        ForLayerAndContents(layer, [on](CPicLayer* l) { l->SetOutlineViewMode(on); });
        break;
    }
    case kParentLayer: {
        CPicLayer* parent = nullptr;
        // Null is a valid value and asks for no parent folder; anything else must be an object
        // that stands for a layer.
        if (!value.isNull()) {
            CPicObj* obj = value.isObject() ? JSInterp::JSObjectToPicObj(&value.toObject()) : nullptr;
            if (!obj || !obj->IsPicLayer())
                return jstimelineclasses::ReportBadValue(call.cx, call.name);
            parent = static_cast<CPicLayer*>(obj);
        }
        // A layer can't be its own parent, and CanHaveParent decides the rest, null included. A
        // parent turned down here raises no script error, and the layer stays where it is.
        if (parent != layer && layer->CanHaveParent(parent))
            layer->SetParentFolder(parent);
        break;
    }
    // Read-only numbers have no case above and end here, without touching the modified flag or
    // sending the message.
    default: return true;
    }
    if (CSketchDoc* doc = layer->OwnerDoc())
        doc->SetModifiedFlag(true, true);
    kestopro::messaging::GetInvalidateLayerSelectionMessageBroadcaster().BroadcastMessage(
        kestopro::messaging::InvalidateLayerSelectionMessage{layer});
    return true;
}

bool Constructor(JSContext* cx, unsigned argc, JS::Value* vp)
{
    return jsbinding::ConstructWithoutModel(cx, argc, vp, &s_class);
}

}  // namespace

constexpr uint8_t kRW = jsreflection::kEnumerate;
// There is no flag for writable: a property is writable when kReadOnly is absent.
constexpr uint8_t kRO = jsreflection::kEnumerate | jsreflection::kReadOnly;

// The row with the null name ends the table.
const JSPropertyExtraSpec s_props_extra[propsNum] = {
    {"name", kName, kRW, "String"},
    {"layerType", kLayerType, kRW, "String"},
    {"visible", kVisible, kRW, "Boolean"},
    {"locked", kLocked, kRW, "Boolean"},
    {"frameCount", kFrameCount, kRO, "int"},
    {"frames", kFrames, kRO, "Array"},
    {"color", kColor, kRW, "String"},
    {"height", kHeight, kRW, "int"},
    {"outline", kOutline, kRW, "Boolean"},
    {"parentLayer", kParentLayer, kRW, "Layer"},
    {"animationType", kAnimationType, kRO, ""},
    {nullptr, 0, 0, ""},
};

// Position is meaning in both lists: the layer's type number indexes them directly, so reordering
// entries would change what scripts read, and for layerType also what they set. The closing null
// marks the end, as no length is passed along with them.
const char16_t* const layerTypeStrings[] = {u"normal", u"guide", u"guided", u"mask", u"masked", u"folder", nullptr};
const char16_t* const animationTypeStrings[] = {u"none", u"motion object", u"IK pose", nullptr};

const ScriptClassSpec& Spec()
{
    // The class has no methods, so its table holds just the end row.
    static const JSFunctionExtraSpec noMethods[] = {{nullptr, nullptr, 0, "", ""}};
    // Being static, the spec and its tables outlive the call, and each caller gets a reference to
    // the same object.
    static const ScriptClassSpec spec{&s_class, s_props_extra, noMethods, GetProperty, SetProperty,
                                      jstimelineclasses::IsAlive, nullptr};
    return spec;
}

JSObject* InitClass(JSContext* cx, JS::HandleObject window, JS::HandleObject parentProto)
{
    return jsbinding::InitScriptClass(cx, window, parentProto, Spec(), Constructor);
}

}  // namespace JSObjLayer
