// "SymbolInstance": a graphic, button or movie clip instance. Writes change
// the instance through its own operations (which record undo in the open
// step) and mark the document modified; a change of kind puts a new
// instance in the old one's place and moves the script object to it.
#include "JavaScript/Interp/JSObjSymbolInstance.h"

#include <cmath>
#include <cstring>

#include <js/Array.h>
#include <js/Conversions.h>
#include <js/Object.h>

#include "AppFramework/SketchDoc.h"
#include "Geometry/GraphicEffectList.h"
#include "JavaScript/Interp/JSInterp.h"
#include "JavaScript/Interp/JSObjFilter.h"
#include "JavaScript/Interp/JSObjTimeline.h"
#include "JavaScript/Utility/JSUtilities.h"
#include "Library/LibraryItem.h"
#include "ObjectStore/ColorEffect.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/GraphicEffectInstance.h"
#include "ObjectStore/PicEffect.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicSymbol.h"
#include "Panels/AccessibleInfo.h"

namespace JSObjSymbol {

// In these five tables the position is the value the model works with, so entries must not be
// reordered: the kind from GetBehavior indexes this one directly, making 2 a movie clip. The
// closing nullptr is needed, since LookupInstanceName walks a table until it meets it.
const char16_t* const symbol_typeStringArray[] = {u"graphic", u"button", u"movie clip", nullptr};
// Position 1, "menu", is what SetProperty turns into SetTrackAsMenu(true).
const char16_t* const symbol_buttonTrackingStringArray[] = {u"button", u"menu", nullptr};
const char16_t* const symbol_graphicLoopStringArray[] = {u"loop", u"play once", u"single frame", nullptr};
// Positions come from InstanceColorModeIndex and go into ApplyInstanceColorMode;
// CompiledClipInstance uses the same table.
const char16_t* const symbol_colorModeStringArray[] = {u"none", u"brightness", u"tint", u"alpha", u"advanced", nullptr};
const char16_t* const symbol_bitmapModeStringArray[] = {u"none", u"cache", u"export", nullptr};

namespace {

// CompiledClipInstance uses the same numbers for the members both classes have, and its own 26 to
// 29 are left free here. The colour ids 4 to 11 and the accessibility ids 20 to 25 must keep their
// order, because shared helpers test them as ranges or subtract kAccName from them.
enum PropertyId {
    kInstanceType = 0, kActionScript = 1, kSymbolType = 2, kButtonTracking = 3,
    kColorAlphaPercent = 4, kColorRedPercent = 5, kColorGreenPercent = 6, kColorBluePercent = 7,
    kColorAlphaAmount = 8, kColorRedAmount = 9, kColorGreenAmount = 10, kColorBlueAmount = 11,
    kColorMode = 12, kBrightness = 13, kTintColor = 14, kTintPercent = 15, kEffectSymbol = 16,
    kFirstFrame = 17, kLoop = 18, kLibraryItem = 19,
    kAccName = 20, kDescription = 21, kShortcut = 22, kTabIndex = 23, kSilent = 24, kForceSimple = 25,
    kFilters = 30, kBlendMode = 31, kCacheAsBitmap = 32, kVisible = 33, kBitmapRenderMode = 34,
    kUseBackgroundColor = 35, kBackgroundColor = 36, kIs3D = 37,
};

// These must agree with the positions in symbol_typeStringArray, as a looked up position is
// compared with GetBehavior and passed to SetBehavior.
constexpr int kGraphic = 0, kButton = 1, kMovieClip = 2;

// Null for anything but a symbol instance. The answer for one script object can change: after
// ChangeKind it yields the new instance, so an earlier pointer must not be kept across that call.
CPicSymbol* SymbolOf(JSObject* obj)
{
    CPicObj* model = JSInterp::JSObjectToPicObj(obj);
    return model && model->IsPicSymbol() ? static_cast<CPicSymbol*>(model) : nullptr;
}

bool SetString(JSContext* cx, const CString& text, JS::MutableHandleValue value)
{
    JSString* str = JSUtility::NewString(cx, text);
    if (!str)
        return false;
    value.setString(str);
    return true;
}

bool BadValue(ScriptCall& call)
{
    return jstimelineclasses::ReportBadValue(call.cx, call.name);
}

// Returns a reference so that SetTerm can write through it; readers therefore pass a copy of the
// transform. As the blue amount is the default branch, callers must make sure that the id is
// between 4 and 11.
int16_t& Term(ColorTransform& t, int id)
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

// The script value as a whole number (fractions cut); false for values that
// are no finite number.
bool ToInteger(JSContext* cx, JS::HandleValue value, int& out)
{
    // The conversion can run script code, such as an object's valueOf, and that code can throw.
    // The exception is cleared here, so the caller reports a plain bad value instead.
    double d = 0;
    if (!JS::ToNumber(cx, value, &d)) {
        JS_ClearPendingException(cx);
        return false;
    }
    // Tested before the cast, because casting NaN or a number outside the int range is undefined.
    // After it, 12.9 becomes 12 and -3.7 becomes -3, while undefined, which converts to NaN, is
    // refused.
    if (!std::isfinite(d) || std::fabs(d) > 2147483647.0)
        return false;
    out = static_cast<int>(std::trunc(d));
    return true;
}

// Changes one of the eight terms and keeps the other seven, by editing a copy of the present
// transform and setting it as a whole. False means that nothing was changed: no record, no number,
// or a number beyond the limit.
bool SetTerm(JSContext* cx, GraphicEffectInstance* effects, int id, JS::HandleValue value, int limit, bool percent)
{
    int v = 0;
    // The limit is applied after the fraction is cut, so 100.9 passes as 100 while 101 is refused.
    // It also keeps the stored value well inside int16_t: at most 256 either way for percents and
    // 255 for amounts.
    if (!effects || !ToInteger(cx, value, v) || v < -limit || v > limit)
        return false;
    ColorTransform t = effects->GetColorEffect();
    // Percents go from a scale of 100 to one of 256, so 50 is stored as 128, and GetProperty
    // scales it back to 50.
    Term(t, id) = static_cast<int16_t>(percent ? CPicSymbol::CalcXFormVal(v, 256, 100) : v);
    // The flags depend on the terms, so they are worked out again after the edit and before the
    // transform is handed over.
    t.CalcFlags();
    effects->SetColorTransform(&t, true, 0);
    return true;
}

// Only buttons and movie clips cache their drawing as a bitmap (the model
// lets every instance kind keep the flag).
bool CanCache(CPicSymbol* s)
{
    return s->GetBehavior() != kGraphic;
}

// The accessibility settings by id − 20: a movie clip has all six, a button
// all but force simple, a graphic none.
bool HasAccessibility(CPicSymbol* s, int index)
{
    const int kind = s->GetBehavior();
    return kind == kMovieClip || (kind == kButton && index != 5);
}

bool GetAccessibility(ScriptCall& call, CPicSymbol* s, int index, JS::MutableHandleValue value)
{
    // A setting that the kind does not have is no error: the value stays undefined, as GetProperty
    // set it.
    if (!HasAccessibility(s, index))
        return true;
    return GetInstanceAccessibility(call.cx, s->GetCAccessibleInfo(), index, value);
}

void SetAccessibility(ScriptCall& call, CPicSymbol* s, int index, JS::HandleValue value)
{
    // A write to a setting the kind does not have is dropped without a report, so a script can set
    // all six on a mixed selection.
    if (HasAccessibility(s, index))
        SetInstanceAccessibility(call.cx, s->GetCAccessibleInfo(), index, value, s->OwnerPage());
}

// Puts a new instance of the kind in the instance's place; the script
// object follows it.
bool ChangeKind(ScriptCall& call, CPicSymbol* s, int kind)
{
    // The name is read while the old instance is still in place. A graphic's name is not asked
    // for, so a graphic that becomes a button or movie clip starts with an empty one.
    const int old = s->GetBehavior();
    CString name;
    if (old == kButton || old == kMovieClip)
        name = s->GetInstanceName();
    auto* made = new CPicSymbol(true);
    made->SetBehavior(kind);
    if (kind != kGraphic)
        made->SetInstanceName(name);
    // The old instance's matrix and transformation point (set or not) go
    // over with the rest.
    if (!s->ReplaceWith(made)) {
        // Until ReplaceWith succeeds the new instance belongs to this function, so it has to be
        // deleted here; the old one stays and the script object still stands for it.
        delete made;
        return BadValue(call);
    }
    // The timeline effect of an older document goes with the instance.
    s->ShareEffectWith(made);
    // The new instance has no filters and the normal blend mode.
    if (made->GetFilters())
        made->ChangeGraphicEffectsList(nullptr, false, false, -1, -1);
    made->SetBlendMode(1);
    // From here on the script object leads to the new instance, so callers must fetch the pointer
    // again instead of using the one they passed in.
    jsinterp::ReassignPicObjLink(s, made);
    return true;
}

// True when the instance shows the page at the end, including when it did so already; false when
// the swap is refused, in which case nothing has been touched.
bool SwapSymbol(CPicSymbol* s, CDocumentPage* page)
{
    if (page == s->GetLibraryPage())
        return true;
    // A symbol holding the timeline the instance is on cannot be shown by it.
    CDocumentPage* holder = s->RefPage();
    // If the instance lies on the timeline of symbol A, both A itself and a symbol whose content
    // holds A are refused, since drawing them would never end. An instance without a holder skips
    // the test.
    if (holder && (page == holder || (page->GetContent() && page->GetContent()->CheckCycle(holder))))
        return false;
    // The checks are all done by now, so the instance does not lose its old symbol to a swap that
    // is then refused.
    s->Detach();
    s->Attach(page);
    return true;
}

bool GetProperty(ScriptCall& call, int tinyid, JS::MutableHandleValue value)
{
    CSketchDoc* doc = JSUtility::JSObjectToSketchDoc(call.cx, call.obj);
    CPicSymbol* s = SymbolOf(call.obj);
    if (!doc || !s) {
        JSUtility::ReportInvalidObject(call.cx);
        return false;
    }
    // Undefined is also the answer for members the kind lacks: firstFrame and loop on anything but
    // a graphic, or buttonTracking on anything but a button. Writing those three on the wrong kind
    // is a bad value instead.
    value.setUndefined();
    JSContext* cx = call.cx;
    const ColorTransformExtended& effect = s->GetColorEffect();
    const int kind = s->GetBehavior();
    switch (tinyid) {
    case kInstanceType: return SetString(cx, CString(u"symbol"), value);
    case kSymbolType: return JSUtility::GetStringFromStringArray(cx, symbol_typeStringArray, kind, value);
    case kEffectSymbol: value.setBoolean(s->IsSymbolAutoGenerated()); return true;
    case kLibraryItem: {
        // Both a missing library page and an item object that cannot be made read as null.
        CDocumentPage* page = s->GetLibraryPage();
        JSObject* item = page ? JSInterp::LibItemToJSObject(page, doc) : nullptr;
        if (item)
            value.setObject(*item);
        else
            value.setNull();
        return true;
    }
    case kColorAlphaPercent:
    case kColorRedPercent:
    case kColorGreenPercent:
    case kColorBluePercent: {
        // The copy is needed because Term wants a transform it may write to, and the effect is a
        // const reference.
        ColorTransform t = effect;
        value.setInt32(CPicSymbol::CalcXFormVal(Term(t, tinyid), 100, 256));
        return true;
    }
    case kColorAlphaAmount:
    case kColorRedAmount:
    case kColorGreenAmount:
    case kColorBlueAmount: {
        ColorTransform t = effect;
        value.setInt32(Term(t, tinyid));
        return true;
    }
    case kColorMode:
        return JSUtility::GetStringFromStringArray(cx, symbol_colorModeStringArray, InstanceColorModeIndex(effect.m_kind), value);
    case kFilters: {
        // Without a filter list the property reads undefined.
        JS::RootedObject array(cx);
        if (JSUtility::GraphicEffectListToJSObj(cx, s->GetFilters(), &array) && array)
            value.setObject(*array);
        return true;
    }
    case kBlendMode: return SetString(cx, NameOfBlendMode(s->GetBlendMode()), value);
    case kCacheAsBitmap: value.setBoolean(s->GetCacheAsBitmap()); return true;
    case kVisible: value.setBoolean(s->GetVisible()); return true;
    case kFirstFrame:
        // The offset is given for graphics alone; other kinds fall through to the return with the
        // value undefined.
        if (kind == kGraphic)
            value.setInt32(s->GetFrameOffset());
        return true;
    case kLoop:
        if (kind != kGraphic)
            return true;
        return JSUtility::GetStringFromStringArray(cx, symbol_graphicLoopStringArray, s->GetSymMode(), value);
    case kActionScript:
        JSUtility::NotifyDeprecated(cx, CString(u"SymbolInstance.actionScript"));
        return SetString(cx, CString(), value);
    case kAccName:
    case kDescription:
    case kShortcut:
    case kTabIndex:
    case kSilent:
    case kForceSimple: return GetAccessibility(call, s, tinyid - kAccName, value);
    case kButtonTracking:
        if (kind != kButton)
            return true;
        return SetString(cx, CString(s->GetTrackAsMenu() ? u"menu" : u"button"), value);
    case kBrightness:
        // Brightness and tint amounts share m_percent, so the mode decides which of the two
        // properties may be read; the other one is a bad value.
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
    case kBitmapRenderMode:
        return JSUtility::GetStringFromStringArray(cx, symbol_bitmapModeStringArray, s->GetBitmapMode(), value);
    case kUseBackgroundColor: value.setBoolean(!s->Get32BitsFlag()); return true;
    case kBackgroundColor: {
        SRGB matte = s->GetMatteColor();
        matte.rgb.alpha = 255;
        return JSUtility::SRGBToJSVal(cx, matte, value);
    }
    case kIs3D: value.setBoolean(s->HasMatrix3D()); return true;
    default: return true;
    }
}

// An instance that belongs to no document is passed over.
void MarkModified(CPicSymbol* s)
{
    if (CSketchDoc* owner = s->OwnerDoc())
        owner->SetModifiedFlag(true, true);
}

// Cases that change the instance break to MarkModified at the end; refused values, and writes that
// find the wanted state already there, return before it. The kind is read once at the top and
// holds for every case, because the case that changes it returns by itself.
bool SetProperty(ScriptCall& call, int tinyid, JS::HandleValue value)
{
    CPicSymbol* s = SymbolOf(call.obj);
    if (!s) {
        JSUtility::ReportInvalidObject(call.cx);
        return false;
    }
    JSContext* cx = call.cx;
    const int kind = s->GetBehavior();
    switch (tinyid) {
    case kSymbolType: {
        const int wanted = LookupInstanceName(cx, value, symbol_typeStringArray);
        if (wanted < 0)
            return BadValue(call);
        // Assigning the present kind must stop here: ChangeKind would build a new instance and
        // drop the filters and the blend mode.
        if (wanted == kind)
            return true;
        if (!ChangeKind(call, s, wanted))
            return false;
        // The script object stands for the new instance now.
        if (CPicSymbol* made = SymbolOf(call.obj))
            MarkModified(made);
        return true;
    }
    // No conversion takes place: true alone turns the state on, and values such as 1 or "true"
    // turn it off.
    case kEffectSymbol: s->SetSymbolAutoGeneratedState(value.isBoolean() && value.toBoolean()); return true;
    case kActionScript: JSUtility::NotifyDeprecated(cx, CString(u"SymbolInstance.actionScript")); return true;
    case kLibraryItem: {
        // The item is checked to be a document page before it is cast to one; a value that is no
        // object, or an item of another type, ends in an error naming the expected class.
        CLibraryItem* item = value.isObject() ? JSInterp::JSObjectToLibItem(&value.toObject()) : nullptr;
        if (!item || !item->IsLibraryDocumentPage()) {
            JSUtility::ReportText(cx, JSUtility::FormatText("$$$/IDS_JS_WRONG_OBJECT=Value should be a @0 object.",
                                                            CString(u"LibraryItem")));
            return false;
        }
        SwapSymbol(s, static_cast<CDocumentPage*>(item));
        break;
    }
    case kColorAlphaPercent:
    case kColorRedPercent:
    case kColorGreenPercent:
    case kColorBluePercent:
        if (!setInstanceColorPercent(cx, s, tinyid, value))
            return BadValue(call);
        break;
    case kColorAlphaAmount:
    case kColorRedAmount:
    case kColorGreenAmount:
    case kColorBlueAmount:
        if (!setInstanceColorAmount(cx, s, tinyid, value))
            return BadValue(call);
        break;
    case kColorMode: {
        const int index = LookupInstanceName(cx, value, symbol_colorModeStringArray);
        if (index < 0)
            return BadValue(call);
        ApplyInstanceColorMode(s, index);
        break;
    }
    case kFilters: {
        // Null or any other value that is no object gives a null list and so clears the filters.
        // The wrapper holds the list until the block ends.
        OwnedGraphicEffectList list(FilterListOfValue(cx, value));
        s->ChangeGraphicEffectsList(list.get(), true, true, -1, -1);
        break;
    }
    case kBlendMode: {
        CString name;
        // Strings alone are looked up here; a number or an object is a bad value without being
        // converted first.
        const int mode = value.isString() && JSUtility::JSValToCString(cx, value, name) ? BlendModeOfName(name) : -1;
        if (mode < 0)
            return BadValue(call);
        s->SetBlendMode(static_cast<unsigned char>(mode));
        break;
    }
    case kCacheAsBitmap:
        // The undo record must be taken before the mode changes, as in the visibility, bitmap mode
        // and background cases.
        s->Invalidate(CPicObj::kInvalidateSelf);
        s->SaveUndo();
        // Switching off works for every kind, switching on for buttons and movie clips; a graphic
        // that is asked to cache keeps the mode it has.
        if (!JS::ToBoolean(value))
            s->SetBitmapMode(0);
        else if (CanCache(s))
            s->SetBitmapMode(1);
        break;
    case kVisible:
        s->Invalidate(CPicObj::kInvalidateSelf);
        s->SaveUndo();
        s->SetVisible(JS::ToBoolean(value));
        break;
    case kFirstFrame: {
        int frame = 0;
        // The kind is tested first, so for a button or movie clip the value is not converted and
        // none of its script code runs. For a graphic, 4.9 sets an offset of 4.
        if (kind != kGraphic || !ToInteger(cx, value, frame))
            return BadValue(call);
        s->SetFrameOffset(frame);
        break;
    }
    case kLoop: {
        if (kind != kGraphic)
            return BadValue(call);
        const int mode = LookupInstanceName(cx, value, symbol_graphicLoopStringArray);
        if (mode < 0)
            return BadValue(call);
        s->SetSymMode(mode);
        break;
    }
    case kAccName:
    case kDescription:
    case kShortcut:
    case kTabIndex:
    case kSilent:
    case kForceSimple: SetAccessibility(call, s, tinyid - kAccName, value); break;
    case kButtonTracking: {
        if (kind != kButton)
            return BadValue(call);
        const int mode = LookupInstanceName(cx, value, symbol_buttonTrackingStringArray);
        if (mode < 0)
            return BadValue(call);
        s->SetTrackAsMenu(mode == 1);
        break;
    }
    case kBitmapRenderMode: {
        const int mode = LookupInstanceName(cx, value, symbol_bitmapModeStringArray);
        if (mode < 0)
            return BadValue(call);
        // Leaving here keeps a write of the present mode from adding an undo record or marking the
        // document.
        if (mode == s->GetBitmapMode())
            return true;
        s->Invalidate(CPicObj::kInvalidateSelf);
        s->SaveUndo();
        // Mode 1 is "cache" and needs a kind that can cache; "none" and "export" are set on every
        // kind.
        if (mode != 1 || CanCache(s))
            s->SetBitmapMode(mode);
        break;
    }
    case kUseBackgroundColor:
        s->Invalidate(CPicObj::kInvalidateSelf);
        s->SaveUndo();
        // Inverted, as in the getter: using a background colour means clearing the 32 bits flag.
        s->Set32BitsFlag(!JS::ToBoolean(value));
        break;
    case kBackgroundColor: {
        SRGB colour{};
        if (!JSUtility::JSValToSRGB(cx, value, colour))
            return BadValue(call);
        s->Invalidate(CPicObj::kInvalidateSelf);
        s->SaveUndo();
        s->SetMatteColor(colour);
        break;
    }
    default: return true;
    }
    MarkModified(s);
    return true;
}

}  // namespace

constexpr uint8_t kRW = jsreflection::kEnumerate;
constexpr uint8_t kRO = jsreflection::kEnumerate | jsreflection::kReadOnly;

// There are 34 members and a closing null row, and propsNum has to match that total. Each id must
// have its cases in GetProperty and SetProperty, whose defaults accept unknown ids silently.
const JSPropertyExtraSpec s_props_extra[propsNum] = {
    {"instanceType", kInstanceType, kRO, "String"},
    {"symbolType", kSymbolType, kRW, "String"},
    {"effectSymbol", kEffectSymbol, kRW, "Boolean"},
    {"libraryItem", kLibraryItem, kRW, "LibraryItem"},
    {"colorAlphaPercent", kColorAlphaPercent, kRW, "int"},
    {"colorRedPercent", kColorRedPercent, kRW, "int"},
    {"colorGreenPercent", kColorGreenPercent, kRW, "int"},
    {"colorBluePercent", kColorBluePercent, kRW, "int"},
    {"colorAlphaAmount", kColorAlphaAmount, kRW, "int"},
    {"colorRedAmount", kColorRedAmount, kRW, "int"},
    {"colorGreenAmount", kColorGreenAmount, kRW, "int"},
    {"colorBlueAmount", kColorBlueAmount, kRW, "int"},
    {"colorMode", kColorMode, kRW, "String"},
    {"filters", kFilters, kRW, "Array"},
    {"blendMode", kBlendMode, kRW, "String"},
    {"cacheAsBitmap", kCacheAsBitmap, kRW, "Boolean"},
    {"visible", kVisible, kRW, "Boolean"},
    {"firstFrame", kFirstFrame, kRW, "int"},
    {"loop", kLoop, kRW, "String"},
    {"actionScript", kActionScript, kRW, "String"},
    {"accName", kAccName, kRW, "String"},
    {"description", kDescription, kRW, "String"},
    {"shortcut", kShortcut, kRW, "String"},
    {"tabIndex", kTabIndex, kRW, "int"},
    {"silent", kSilent, kRW, "Boolean"},
    {"forceSimple", kForceSimple, kRW, "Boolean"},
    {"buttonTracking", kButtonTracking, kRW, "String"},
    {"brightness", kBrightness, kRO, "int"},
    {"tintColor", kTintColor, kRO, "String"},
    {"tintPercent", kTintPercent, kRO, "int"},
    {"bitmapRenderMode", kBitmapRenderMode, kRW, "String"},
    {"useBackgroundColor", kUseBackgroundColor, kRW, "Boolean"},
    {"backgroundColor", kBackgroundColor, kRW, "String"},
    {"is3D", kIs3D, kRO, ""},
    {nullptr, 0, 0, ""},
};

const ScriptClassSpec& Members()
{
    // Static because the spec points to it and outlives the call.
    static const JSFunctionExtraSpec noMethods[] = {{nullptr, nullptr, 0, "", ""}};
    static const ScriptClassSpec spec{nullptr, s_props_extra, noMethods, GetProperty, SetProperty};
    return spec;
}

int BlendModeOfName(const CString& name)
{
    // Ids 7 to 21: the bevel filter's name stands for mode 0, then the
    // fourteen blend modes.
    return ConvertStringToID(name, 7, 21);
}

// The reverse of BlendModeOfName: mode 1, the normal mode that ChangeKind sets, becomes id 8. The
// mode should lie between 0 and 14, since no check is made before 7 is added.
CString NameOfBlendMode(int mode)
{
    return ConvertIDToString(mode + 7);
}

}  // namespace JSObjSymbol

// Gives the position of the name in the table, or -1. A value that cannot be turned into a string
// fails without a message from here; a string that is not in the table is reported together with
// the names that are.
int LookupInstanceName(JSContext* cx, JS::HandleValue value, const char16_t* const* table)
{
    CString text;
    if (!JSUtility::JSValToCString(cx, value, text))
        return -1;
    const int index = JSUtility::StringArray_StringToIndex(table, text);
    if (index >= 0)
        return index;
    CString expected;
    // For the tracking table this builds "button, menu". The loop has no count to go by and
    // depends on the table's closing nullptr.
    for (int i = 0; table[i]; ++i) {
        if (i > 0)
            expected += u", ";
        expected += table[i];
    }
    jsbinding::ReportAndGoOn(cx, JSUtility::FormatText("$$$/IDS_JS_BAD_STRING=Invalid value @0, expected: @1", text, expected));
    return -1;
}

// Maps the stored mode to a position in symbol_colorModeStringArray. The first three are returned
// unchanged, so their enum values must equal positions 0 to 2. Every kind not listed reads as 4,
// "advanced".
int InstanceColorModeIndex(int kind)
{
    switch (kind) {
    case ColorTransformExtended::kNone:
    case ColorTransformExtended::kBrightness:
    case ColorTransformExtended::kTint: return kind;
    case ColorTransformExtended::kAlpha: return 3;
    default: return 4;
    }
}

void ApplyInstanceColorMode(GraphicEffectInstance* effects, int index)
{
    const ColorTransformExtended& effect = effects->GetColorEffect();
    // The brightness, tint or alpha mode the instance has already stays as
    // it is: in a motion tween the stored amount is the span's first
    // frame's, and applying it would key that amount at the playhead.
    if (index >= 1 && index <= 3 && InstanceColorModeIndex(effect.m_kind) == index)
        return;
    // The amount and the tint are copied before the first write, because effect refers to the
    // instance's own record and the setters below may change it. The amount carries over between
    // modes: going from a tint of 40 percent to brightness applies a brightness of 40.
    const int amount = effect.m_percent;
    const SRGB tint = effect.m_color;
    switch (index) {
    // Naming the mode would not undo its colouring, so the terms are reset to the identity first
    // and the mode is set after that.
    case 0: {
        ColorTransform identity;
        identity.Clear();
        identity.CalcFlags();
        effects->SetColorTransform(&identity, true, 0);
        effects->SetColorTransformMode(ColorTransformExtended::kNone, amount, tint, 0);
        break;
    }
    case 1: effects->SetColorEffectBrightness(amount, 0); break;
    case 2: effects->SetColorEffectTint(amount, tint, 0); break;
    case 3: effects->SetColorEffectAlpha(amount, 0); break;
    // "advanced" keeps the present look: the eight terms are set again as they are, and just the
    // mode changes, so a script can go on from there with single terms.
    default: {
        const ColorTransform current = effect;
        effects->SetColorTransform(&current, true, 0);
        effects->SetColorTransformMode(ColorTransformExtended::kAdvanced, amount, tint, 0);
        break;
    }
    }
}

// The index is the property id less 20. Without a record the call succeeds and leaves the value
// alone, so callers must have set it to undefined beforehand.
bool GetInstanceAccessibility(JSContext* cx, CAccessibleInfo* info, int index, JS::MutableHandleValue value)
{
    if (!info)
        return true;
    auto setString = [cx, &value](const CString& text) {
        JSString* str = JSUtility::NewString(cx, text);
        if (!str)
            return false;
        value.setString(str);
        return true;
    };
    switch (index) {
    case 0: return setString(info->GetAccName());
    case 1: return setString(info->GetAccDescription());
    case 2: return setString(info->GetAccShortcut());
    case 3: value.setInt32(info->GetAccRelativeTabIndexWORD()); return true;
    case 4: value.setBoolean(info->GetAccIsSilent()); return true;
    default: value.setBoolean(info->GetAccForceSimple()); return true;
    }
}

void SetInstanceAccessibility(JSContext* cx, CAccessibleInfo* info, int index, JS::HandleValue value,
                              CDocumentPage* page)
{
    if (!info)
        return;
    // The record takes its settings all at once, so the present ones are gathered first, one is
    // replaced, and the whole set is written back. A setting left out here would be lost on any
    // write to another.
    bool silent = info->GetAccIsSilent();
    bool forceSimple = info->GetAccForceSimple();
    CString name = info->GetAccName(), description = info->GetAccDescription(), shortcut = info->GetAccShortcut(),
            tabIndex = info->GetAccRelativeTabIndex();
    // While the instance is silent, a write to one of the other five changes nothing; a script has
    // to set silent to false first and then, for example, accName.
    if (index == 4) {
        silent = JS::ToBoolean(value);
    } else if (!silent) {
        CString text;
        // Force simple is a Boolean and needs no text. For the four text settings a failed
        // conversion returns before anything is written.
        if (index < 4 && !JSUtility::JSValToCString(cx, value, text))
            return;
        switch (index) {
        case 0: name = text; break;
        case 1: description = text; break;
        case 2: shortcut = text; break;
        // The tab index is kept as text on this path, so a script's 5 is stored as "5", while the
        // getter reads it back as a number.
        case 3: tabIndex = text; break;
        default: forceSimple = JS::ToBoolean(value); break;
        }
    }
    info->SetAccessibiltyInfo(silent, name, description, shortcut, tabIndex, forceSimple, info->GetAccNoAutoLabeling(),
                              page);
}

// An id outside 4 to 7 changes nothing, and the result then just tells whether there is a record.
// Inside the range, whole numbers from -100 to 100 are taken; -100 is stored as -256.
bool setInstanceColorPercent(JSContext* cx, GraphicEffectInstance* effects, int id, JS::HandleValue value)
{
    if (id < 4 || id > 7)
        return effects != nullptr;
    return JSObjSymbol::SetTerm(cx, effects, id, value, 100, true);
}

// The counterpart for ids 8 to 11: amounts from -255 to 255, stored without scaling.
bool setInstanceColorAmount(JSContext* cx, GraphicEffectInstance* effects, int id, JS::HandleValue value)
{
    if (id < 8 || id > 11)
        return effects != nullptr;
    return JSObjSymbol::SetTerm(cx, effects, id, value, 255, false);
}

// The caller owns the list and has to free it, which both filter setters do by putting it straight
// into an OwnedGraphicEffectList. A value that is no object yields null, meaning no filters.
CObList* FilterListOfValue(JSContext* cx, JS::HandleValue value)
{
    CObList* list = nullptr;
    if (value.isObject()) {
        JS::RootedObject array(cx, &value.toObject());
        JSUtility::JSObjToGraphicEffectList(cx, array, list);
    }
    return list;
}
