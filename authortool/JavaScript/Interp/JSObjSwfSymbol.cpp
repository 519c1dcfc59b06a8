// "CompiledClipInstance": most members mirror SymbolInstance's and act on
// the instance's graphic effect record; `libraryItem` is read-only (null
// once the compiled clip item is no longer in the document), the six
// accessibility properties act on the instance's own record and the
// parameters come from its parameter list, brought in line with the item
// first. Every change saves undo in the open step and marks the document
// modified.
#include "JavaScript/Interp/JSObjSwfSymbol.h"

#include <cmath>

#include <js/Array.h>
#include <js/Conversions.h>
#include <js/PropertyAndElement.h>

#include "AppFramework/SketchDoc.h"
#include "Components/UserProps.h"
#include "Geometry/GraphicEffectList.h"
#include "JavaScript/Interp/JSInterp.h"
#include "JavaScript/Interp/JSObjFilter.h"
#include "JavaScript/Interp/JSObjSymbolInstance.h"
#include "JavaScript/Interp/JSObjTimeline.h"
#include "JavaScript/Utility/JSUtilities.h"
#include "Library/LibraryItem.h"
#include "ObjectStore/ColorEffect.h"
#include "ObjectStore/MediaDocument.h"
#include "ObjectStore/PicSymbol.h"
#include "ObjectStore/PicSwf.h"
#include "ObjectStore/SwfPage.h"

namespace JSObjSwfSymbol {

namespace {

// The numbers agree with SymbolInstance's ids because both classes share the helpers that work on
// them: setInstanceColorPercent acts on 4 to 7, setInstanceColorAmount on 8 to 11, and the term is
// then picked by id. The accessibility ids must stay in a row from 20, since tinyid - kAccName is
// the index the accessibility helpers switch on; kSilent gives 24 - 20 = 4.
enum PropertyId {
    kInstanceType = 0, kActionScript = 1,
    kColorAlphaPercent = 4, kColorRedPercent = 5, kColorGreenPercent = 6, kColorBluePercent = 7,
    kColorAlphaAmount = 8, kColorRedAmount = 9, kColorGreenAmount = 10, kColorBlueAmount = 11,
    kColorMode = 12, kBrightness = 13, kTintColor = 14, kTintPercent = 15, kLibraryItem = 19,
    kAccName = 20, kDescription = 21, kShortcut = 22, kTabIndex = 23, kSilent = 24, kForceSimple = 25,
    kParameters = 26, kSchema = 27, kBindings = 28, kDataBindingInfo = 29,
    kFilters = 30, kBlendMode = 31, kCacheAsBitmap = 32, kVisible = 33,
    kUseBackgroundColor = 35, kBackgroundColor = 36,
};

constexpr char16_t kDeprecatedName[] = u"CompiledClipInstance.actionScript";

// Null when the script object has no model object or one of another kind; the type test must come
// before the cast. GetProperty and SetProperty turn null into an invalid object report.
CPicSwf* ClipOf(JSObject* obj)
{
    CPicObj* model = JSInterp::JSObjectToPicObj(obj);
    return model && model->IsPicSwf() ? static_cast<CPicSwf*>(model) : nullptr;
}

bool SetString(JSContext* cx, const CString& text, JS::MutableHandleValue value)
{
    JSString* str = JSUtility::NewString(cx, text);
    if (!str)
        return false;
    value.setString(str);
    return true;
}

// The result of ReportBadValue becomes the result of the property call, so that helper decides
// whether the script sees a failure.
bool BadValue(ScriptCall& call)
{
    return jstimelineclasses::ReportBadValue(call.cx, call.name);
}

// Meant for ids 4 to 11 alone: the blue amount is the default branch, so a wrong id would read as
// t.bb and not be noticed.
int16_t Term(const ColorTransform& t, int id)
{
    switch (id) {
    case kColorAlphaPercent: return t.aa;
    case kColorRedPercent: return t.ra;
    case kColorGreenPercent: return t.ga;
    case kColorBluePercent: return t.ba;
    case kColorAlphaAmount: return t.ab;
    case kColorRedAmount: return t.rb;
    case kColorGreenAmount: return t.gb;
    default: return t.bb;
    }
}

// The compiled clip item while it is one of the document's media items.
CSwfPage* ItemInDocument(CPicSwf* clip, CSketchDoc* doc)
{
    CSwfPage* item = clip->GetSwfPage();
    if (!item)
        return nullptr;
    // The item is looked for by address in the document's media list, so an instance that still
    // points to an item outside the list reads as having none.
    for (CMediaElem* media = doc->MediaState().firstMedia; media; media = media->nextMedia)
        if (media == item)
            return item;
    return nullptr;
}

bool GetProperty(ScriptCall& call, int tinyid, JS::MutableHandleValue value)
{
    CSketchDoc* doc = JSUtility::JSObjectToSketchDoc(call.cx, call.obj);
    CPicSwf* clip = ClipOf(call.obj);
    if (!doc || !clip) {
        JSUtility::ReportInvalidObject(call.cx);
        return false;
    }
    // Cases that return true without setting a value rely on this: schema, bindings and a missing
    // filter list then read undefined.
    value.setUndefined();
    JSContext* cx = call.cx;
    const ColorTransformExtended effect = clip->GetColorEffect();
    switch (tinyid) {
    case kInstanceType: return SetString(cx, CString(u"compiled clip"), value);
    case kLibraryItem: {
        // Null is put in first, so an item that is gone is a successful read of null, while an
        // item whose script object cannot be made fails the call.
        value.setNull();
        CSwfPage* item = ItemInDocument(clip, doc);
        if (!item)
            return true;
        JSObject* itemObj = JSInterp::LibItemToJSObject(item, doc);
        if (!itemObj)
            return false;
        value.setObject(*itemObj);
        return true;
    }
    case kActionScript:
        JSUtility::NotifyDeprecated(cx, CString(kDeprecatedName));
        return SetString(cx, CString(), value);
    case kAccName:
    case kDescription:
    case kShortcut:
    case kTabIndex:
    case kSilent:
    case kForceSimple: return GetInstanceAccessibility(cx, clip->GetCAccessibleInfo(), tinyid - kAccName, value);
    case kParameters:
        // This read acts on the instance: the list is synchronized and the instance invalidated
        // before the array is built, so the objects show the parameters as they are after the
        // synchronization.
        clip->GetPropertyInstance().SynchronizeParameters();
        clip->Invalidate(CPicObj::kInvalidateSelf);
        return jsinterp::ParametersArray(cx, call.obj, clip->GetUserProps(), value);
    case kColorAlphaPercent:
    case kColorRedPercent:
    case kColorGreenPercent:
    // Percent terms are held on a scale where 256 is 100 percent, so a stored 128 reads as 50. The
    // amounts below are plain offsets and are returned unscaled.
    case kColorBluePercent: value.setInt32(CPicSymbol::CalcXFormVal(Term(effect, tinyid), 100, 256)); return true;
    case kColorAlphaAmount:
    case kColorRedAmount:
    case kColorGreenAmount:
    case kColorBlueAmount: value.setInt32(Term(effect, tinyid)); return true;
    case kColorMode:
        return JSUtility::GetStringFromStringArray(cx, JSObjSymbol::symbol_colorModeStringArray,
                                                   InstanceColorModeIndex(effect.m_kind), value);
    // m_percent holds the amount of whichever mode is set, so the mode is tested first; without
    // the test a tint of 40 percent would read as a brightness of 40.
    case kBrightness:
        if (effect.m_kind != ColorTransformExtended::kBrightness)
            return BadValue(call);
        value.setInt32(effect.m_percent);
        return true;
    case kTintColor:
        if (effect.m_kind != ColorTransformExtended::kTint)
            return BadValue(call);
        return JSUtility::SRGBToJSVal(cx, effect.m_color, value);
    case kTintPercent:
        if (effect.m_kind != ColorTransformExtended::kTint)
            return BadValue(call);
        value.setInt32(effect.m_percent);
        return true;
    case kFilters: {
        JS::RootedObject array(cx);
        if (JSUtility::GraphicEffectListToJSObj(cx, clip->GetFilters(), &array) && array)
            value.setObject(*array);
        return true;
    }
    case kBlendMode: return SetString(cx, JSObjSymbol::NameOfBlendMode(clip->GetBlendMode()), value);
    case kCacheAsBitmap: value.setBoolean(clip->GetCacheAsBitmap()); return true;
    case kVisible: value.setBoolean(clip->GetVisible()); return true;
    // The flag has the opposite sense of the script property: a set 32 bits flag means that no
    // background colour is used. The setter inverts it in the same way.
    case kUseBackgroundColor: value.setBoolean(!clip->Get32BitsFlag()); return true;
    case kBackgroundColor: {
        SRGB matte = clip->GetMatteColor();
        // The alpha is overwritten in a local copy, so the conversion gets an opaque colour and
        // the instance's matte colour stays as it is.
        matte.rgb.alpha = 255;
        return JSUtility::SRGBToJSVal(cx, matte, value);
    }
    default: return true;  // schema, bindings, dataBindingInfo: undefined
    }
}

// How a case ends matters: break leads to the modified flag at the bottom, while a return skips
// it. Refused values and the ignored actionScript write therefore leave the document unmarked.
bool SetProperty(ScriptCall& call, int tinyid, JS::HandleValue value)
{
    CPicSwf* clip = ClipOf(call.obj);
    if (!clip) {
        JSUtility::ReportInvalidObject(call.cx);
        return false;
    }
    JSContext* cx = call.cx;
    switch (tinyid) {
    case kActionScript: JSUtility::NotifyDeprecated(cx, CString(kDeprecatedName)); return true;
    case kColorAlphaPercent:
    case kColorRedPercent:
    case kColorGreenPercent:
    case kColorBluePercent:
        if (!setInstanceColorPercent(cx, clip, tinyid, value))
            return BadValue(call);
        break;
    case kColorAlphaAmount:
    case kColorRedAmount:
    case kColorGreenAmount:
    case kColorBlueAmount:
        if (!setInstanceColorAmount(cx, clip, tinyid, value))
            return BadValue(call);
        break;
    case kColorMode: {
        // A string that is not in the table has already been reported with the list of expected
        // names when the lookup returns -1; BadValue then settles the result of the call.
        const int index = LookupInstanceName(cx, value, JSObjSymbol::symbol_colorModeStringArray);
        if (index < 0)
            return BadValue(call);
        ApplyInstanceColorMode(clip, index);
        break;
    }
    case kAccName:
    case kDescription:
    case kShortcut:
    case kTabIndex:
    case kSilent:
    case kForceSimple: SetInstanceAccessibility(cx, clip->GetCAccessibleInfo(), tinyid - kAccName, value, clip->OwnerPage()); break;
    case kFilters: {
        // A value that is no object gives a null list, which takes the filters off, so a script
        // can assign null to clear them. The wrapper still owns the list during the call and ends
        // with the block.
        OwnedGraphicEffectList list(FilterListOfValue(cx, value));
        clip->ChangeGraphicEffectsList(list.get(), true, true, -1, -1);
        break;
    }
    case kBlendMode: {
        // A name of no blend mode changes nothing.
        CString name;
        const int mode = JSUtility::JSValToCString(cx, value, name) ? JSObjSymbol::BlendModeOfName(name) : -1;
        if (mode < 0)
            return BadValue(call);
        clip->SetBlendMode(static_cast<unsigned char>(mode));
        break;
    }
    case kCacheAsBitmap:
        // The order counts: SaveUndo has to run before the setter, or the undo record would hold
        // the new value. The visibility and background cases below follow the same pattern.
        clip->Invalidate(CPicObj::kInvalidateSelf);
        clip->SaveUndo();
        // Bitmap modes are positions in symbol_bitmapModeStringArray, so 1 is "cache" and 0 is
        // "none".
        clip->SetBitmapMode(JS::ToBoolean(value) ? 1 : 0);
        break;
    case kVisible:
        clip->Invalidate(CPicObj::kInvalidateSelf);
        clip->SaveUndo();
        clip->SetVisible(JS::ToBoolean(value));
        break;
    case kUseBackgroundColor:
        clip->Invalidate(CPicObj::kInvalidateSelf);
        clip->SaveUndo();
        clip->Set32BitsFlag(!JS::ToBoolean(value));
        break;
    case kBackgroundColor: {
        // An unreadable colour changes nothing.
        SRGB colour{};
        if (!JSUtility::JSValToSRGB(cx, value, colour))
            return BadValue(call);
        // Reached once the colour has been read, so a refused value leaves no undo record behind.
        clip->Invalidate(CPicObj::kInvalidateSelf);
        clip->SaveUndo();
        clip->SetMatteColor(colour);
        break;
    }
    default: return true;  // read-only and unused ids
    }
    if (CSketchDoc* owner = clip->OwnerDoc())
        owner->SetModifiedFlag(true, true);
    return true;
}

}  // namespace

constexpr uint8_t kRW = jsreflection::kEnumerate;
constexpr uint8_t kRO = jsreflection::kEnumerate | jsreflection::kReadOnly;

// The 31 members and the null row that ends the table make up the 32 of propsNum in the header; a
// new member needs that number raised too. The third column is what makes brightness, tintColor
// and tintPercent read-only, although colorMode can be written.
const JSPropertyExtraSpec s_props_extra[propsNum] = {
    {"instanceType", kInstanceType, kRO, "String"},
    {"libraryItem", kLibraryItem, kRO, "LibraryItem"},
    {"actionScript", kActionScript, kRW, "String"},
    {"accName", kAccName, kRW, "String"},
    {"description", kDescription, kRW, "String"},
    {"shortcut", kShortcut, kRW, "String"},
    {"tabIndex", kTabIndex, kRW, "int"},
    {"silent", kSilent, kRW, "Boolean"},
    {"forceSimple", kForceSimple, kRW, "Boolean"},
    {"parameters", kParameters, kRO, "Array"},
    {"schema", kSchema, kRO, "Schema"},
    {"bindings", kBindings, kRO, "DataBinding"},
    {"dataBindingInfo", kDataBindingInfo, kRO, "Settings"},
    {"colorAlphaPercent", kColorAlphaPercent, kRW, "int"},
    {"colorRedPercent", kColorRedPercent, kRW, "int"},
    {"colorGreenPercent", kColorGreenPercent, kRW, "int"},
    {"colorBluePercent", kColorBluePercent, kRW, "int"},
    {"colorAlphaAmount", kColorAlphaAmount, kRW, "int"},
    {"colorRedAmount", kColorRedAmount, kRW, "int"},
    {"colorGreenAmount", kColorGreenAmount, kRW, "int"},
    {"colorBlueAmount", kColorBlueAmount, kRW, "int"},
    {"colorMode", kColorMode, kRW, "String"},
    {"brightness", kBrightness, kRO, "int"},
    {"tintColor", kTintColor, kRO, "String"},
    {"tintPercent", kTintPercent, kRO, "int"},
    {"filters", kFilters, kRW, "Array"},
    {"blendMode", kBlendMode, kRW, "String"},
    {"cacheAsBitmap", kCacheAsBitmap, kRW, "Boolean"},
    {"useBackgroundColor", kUseBackgroundColor, kRW, "Boolean"},
    {"backgroundColor", kBackgroundColor, kRW, "String"},
    {"visible", kVisible, kRW, "Boolean"},
    {nullptr, 0, 0, ""},
};

const ScriptClassSpec& Members()
{
    // Both tables are static because the spec keeps a pointer to them and is itself returned by
    // reference. The single null row stands for an empty method list.
    static const JSFunctionExtraSpec noMethods[] = {{nullptr, nullptr, 0, "", ""}};
    static const ScriptClassSpec spec{nullptr, s_props_extra, noMethods, GetProperty, SetProperty};
    return spec;
}

}  // namespace JSObjSwfSymbol

namespace jsinterp {

bool ParametersArray(JSContext* cx, JS::HandleObject owner, CUserProps& props, JS::MutableHandleValue value)
{
    // The two lists run in parallel: names[i] belongs to objects[i]. The objects become the array
    // elements first, and the loop then adds the names to the same objects.
    CStringArray names;
    JS::RootedValueVector objects(cx);
    if (!JSInterp::BuildCUserPropsItemsList(props, cx, owner, names, &objects))
        return false;
    JS::RootedObject array(cx, JS::NewArrayObject(cx, objects));
    if (!array)
        return false;
    for (size_t i = 0; i < objects.length() && static_cast<int>(i) < names.GetSize(); ++i) {
        const std::u16string& name = names[static_cast<int>(i)].Str();
        // A parameter without a name can be reached by its index alone.
        if (name.empty())
            continue;
        // With parameters "label" and "icon", array[0] and array.label are one object. When two
        // parameters share a name, the later one takes the named property and the earlier one is
        // left with its index.
        if (!JS_DefineUCProperty(cx, array, name.data(), name.size(), objects[i], JSPROP_ENUMERATE))
            return false;
    }
    value.setObject(*array);
    return true;
}

}  // namespace jsinterp
