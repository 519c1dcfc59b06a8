/*
 * Turns filters into plain script objects and script objects back into filters, singly or as whole
 * lists. Going out, a filter gives its name and enabled flag, then the values its effect ID calls
 * for. Coming in, the name picks the filter to create, and the object's properties overwrite the
 * values it was created with. Reading is lenient: engine errors are cleared, and an unusable
 * number or colour leaves the filter's own value in place. Results travel through the out
 * parameters, which can be filled even when the answer is false.
 */
#include "JavaScript/Interp/JSObjFilter.h"

#include <algorithm>
#include <cmath>

#include <js/Array.h>
#include <js/PropertyAndElement.h>

#include "Geometry/AdjustColorEffect.h"
#include "Geometry/GradientEffect.h"
#include "Geometry/GraphicEffect.h"
#include "Geometry/GraphicEffectList.h"
#include "JavaScript/Utility/JSUtilities.h"
#include "mivrel/Collections.h"

namespace JSUtility {

namespace {

// The single-precision pi the filters' angles are converted with.
constexpr float kPi = 3.1415927f;
// Entries a gradient filter holds at most.
constexpr uint32_t kMaxGradientEntries = 15;

// Makes an own, enumerable property; with neither the read-only nor the permanent flag, a script
// can still change or delete it. Defining instead of setting also keeps setters on the prototype
// chain from running.
bool Define(JSContext* cx, JS::HandleObject obj, const char* name, JS::HandleValue value)
{
    return JS_DefineProperty(cx, obj, name, value, JSPROP_ENUMERATE);
}

bool DefineNumber(JSContext* cx, JS::HandleObject obj, const char* name, double number)
{
    JS::RootedValue v(cx, JS::NumberValue(number));
    return Define(cx, obj, name, v);
}

bool DefineBool(JSContext* cx, JS::HandleObject obj, const char* name, bool flag)
{
    JS::RootedValue v(cx, JS::BooleanValue(flag));
    return Define(cx, obj, name, v);
}

bool DefineText(JSContext* cx, JS::HandleObject obj, const char* name, const CString& text)
{
    // The bare string pointer is rooted two steps later, so nothing that can trigger a garbage
    // collection may come in between.
    JSString* str = NewString(cx, text);
    if (!str)
        return false;
    JS::RootedValue v(cx, JS::StringValue(str));
    return Define(cx, obj, name, v);
}

bool DefineColor(JSContext* cx, JS::HandleObject obj, const char* name, SRGB color)
{
    JS::RootedValue v(cx);
    return SRGBToJSVal(cx, color, &v) && Define(cx, obj, name, v);
}

// "full" wins over "inner": a filter with both flags draws all round.
const char16_t* TypeText(bool inner, bool full)
{
    return full ? u"full" : inner ? u"inner" : u"outer";
}

// A getter that throws is treated like a missing property: its exception is cleared, so that the
// following engine calls do not run with one pending, and out becomes undefined. A property that
// is merely absent also gives undefined, but with the answer true.
bool Get(JSContext* cx, JS::HandleObject obj, const char* name, JS::MutableHandleValue out)
{
    if (JS_GetProperty(cx, obj, name, out))
        return true;
    JS_ClearPendingException(cx);
    out.setUndefined();
    return false;
}

// A finite number a float holds; anything else is no number to a filter.
bool FloatOf(const JS::Value& v, float& out)
{
    if (!v.isNumber())
        return false;
    const double d = v.toNumber();
    // NaN and the infinities fail here, and the 1e30 limit keeps the cast well inside a float's
    // range of about 3.4e38. The text "4" has already failed isNumber, while 4 and 4.5 both pass.
    if (!std::isfinite(d) || std::fabs(d) > 1e30)
        return false;
    out = static_cast<float>(d);
    return true;
}

// A colour property when it is there and reads as a colour.
bool ReadColor(JSContext* cx, JS::HandleObject obj, const char* name, SRGB& out)
{
    JS::RootedValue v(cx);
    Get(cx, obj, name, &v);
    if (v.isUndefined())
        return false;
    SRGB color;
    // The trial colour starts as the caller's current one and is copied back only after success,
    // so a value that is no colour leaves out as it was.
    color.all = out.all;
    if (!JSValToSRGB(cx, v, color)) {
        JS_ClearPendingException(cx);
        return false;
    }
    out = color;
    return true;
}

// "inner", "outer" or "full" into the two flags; anything else leaves them.
void ReadType(JSContext* cx, JS::HandleObject obj, bool& inner, bool& full)
{
    JS::RootedValue v(cx);
    Get(cx, obj, "type", &v);
    CString text;
    if (v.isString() && JSValToCString(cx, v, text))
        graphiceffect::SetTypeFromText(text, inner, full);
}

bool ShadowToObject(JSContext* cx, CDropShadowEffect* f, JS::HandleObject obj)
{
    // The filter keeps radians and scripts see degrees: 0.7853982 goes out as about 45, and
    // ReadShadow applies the inverse factor.
    const float degrees = f->GetAngle() * 180.0f / kPi;
    const int quality = f->GetQuality();
    // The chain stops at the first property that fails, leaving those before it on obj. Quality 2
    // and 3 have their own words; 1 and every other number go out as "low".
    return DefineNumber(cx, obj, "angle", degrees) && DefineNumber(cx, obj, "blurX", f->GetBlurX()) &&
           DefineNumber(cx, obj, "blurY", f->GetBlurY()) && DefineNumber(cx, obj, "distance", f->GetDistance()) &&
           DefineColor(cx, obj, "color", f->GetColor()) &&
           DefineText(cx, obj, "quality", CString(quality == 2 ? u"medium" : quality == 3 ? u"high" : u"low")) &&
           DefineNumber(cx, obj, "strength", f->GetStrength()) && DefineBool(cx, obj, "inner", f->GetInner()) &&
           DefineBool(cx, obj, "knockout", f->GetKnockout()) && DefineBool(cx, obj, "hideObject", f->GetHideObject());
}

bool GradientToObject(JSContext* cx, CGradientGlowEffect* f, JS::HandleObject obj)
{
    if (!DefineText(cx, obj, "type", CString(TypeText(f->GetInner(), f->GetFull()))))
        return false;
    // Without stops neither array is defined, only the type and gradientIndex. ReadGradient
    // answers false for such an object, because it needs both arrays with at least one entry.
    const int count = f->GetStopCount();
    if (count > 0) {
        // Rooted vectors keep the colour values alive while later ones are made. Entry i of both
        // vectors belongs to stop i.
        JS::RootedValueVector positions(cx);
        JS::RootedValueVector colors(cx);
        if (!positions.reserve(count) || !colors.reserve(count))
            return false;
        for (int i = 0; i < count; ++i) {
            JS::RootedValue color(cx);
            if (!SRGBToJSVal(cx, f->GetGradientColor(i), &color) || !positions.append(JS::Int32Value(f->GetPosition(i))) ||
                !colors.append(color))
                return false;
        }
        JS::RootedObject posArray(cx, JS::NewArrayObject(cx, positions));
        // The second array is attempted only when the first was made, so the one null test below
        // covers both.
        JS::RootedObject colorArray(cx, posArray ? JS::NewArrayObject(cx, colors) : nullptr);
        if (!colorArray)
            return false;
        JS::RootedValue pv(cx, JS::ObjectValue(*posArray));
        JS::RootedValue cv(cx, JS::ObjectValue(*colorArray));
        if (!Define(cx, obj, "posArray", pv) || !Define(cx, obj, "colorArray", cv))
            return false;
    }
    return DefineNumber(cx, obj, "gradientIndex", f->GetGradientIndex());
}

// Numbers and the colour change only when the object has a usable value. Quality and the three
// flags are written every time, so an object that omits them resets them to low and false.
void ReadShadow(JSContext* cx, JS::HandleObject obj, CDropShadowEffect* f)
{
    JS::RootedValue v(cx);
    float number = 0;
    Get(cx, obj, "angle", &v);
    // Degrees become radians: 90 is stored as about 1.5708.
    if (FloatOf(v, number))
        f->SetAngle(number * kPi / 180.0f);
    Get(cx, obj, "blurX", &v);
    if (FloatOf(v, number))
        f->SetBlurX(number);
    Get(cx, obj, "blurY", &v);
    if (FloatOf(v, number))
        f->SetBlurY(number);
    Get(cx, obj, "distance", &v);
    if (FloatOf(v, number))
        f->SetDistance(number);
    SRGB color = f->GetColor();
    if (ReadColor(cx, obj, "color", color))
        f->SetColor(color);
    Get(cx, obj, "quality", &v);
    CString quality;
    // Low stands for a missing quality, for one that is no string and for an unknown word alike.
    int q = 1;
    if (v.isString() && JSValToCString(cx, v, quality))
        q = quality == u"medium" ? 2 : quality == u"high" ? 3 : 1;
    f->SetQuality(q);
    Get(cx, obj, "strength", &v);
    int strength = 0;
    if (IsScriptInteger(v, strength))
        f->SetStrength(strength);
    Get(cx, obj, "inner", &v);
    // Script truthiness decides: a missing property gives false, but the text "false" gives true,
    // because it is not empty.
    f->SetInner(JS::ToBoolean(v));
    Get(cx, obj, "knockout", &v);
    f->SetKnockout(JS::ToBoolean(v));
    Get(cx, obj, "hideObject", &v);
    f->SetHideObject(JS::ToBoolean(v));
}

// An array object's length when it is one and the length is an integer.
bool ArrayLength(JSContext* cx, JS::HandleValue v, JS::MutableHandleObject array, uint32_t& length)
{
    if (!v.isObject())
        return false;
    array.set(&v.toObject());
    bool isArray = false;
    // The check can fail as well as answer no; both cases end as "no array", with no exception
    // left pending.
    if (!JS::IsArrayObject(cx, array, &isArray) || !isArray) {
        JS_ClearPendingException(cx);
        return false;
    }
    JS::RootedValue lv(cx);
    int n = 0;
    if (!Get(cx, array, "length", &lv) || !IsScriptInteger(lv, n) || n < 0)
        return false;
    length = static_cast<uint32_t>(n);
    return true;
}

// The type is applied first and so stays even when the arrays are turned down. A bad entry inside
// the loop leaves the filter with the new stop count and the entries before it, and gradientIndex
// is then not read.
bool ReadGradient(JSContext* cx, JS::HandleObject obj, CGradientGlowEffect* f)
{
    bool inner = f->GetInner(), full = f->GetFull();
    ReadType(cx, obj, inner, full);
    f->SetInner(inner);
    f->SetFull(full);

    JS::RootedValue pv(cx), cv(cx);
    Get(cx, obj, "posArray", &pv);
    Get(cx, obj, "colorArray", &cv);
    JS::RootedObject positions(cx), colors(cx);
    uint32_t posCount = 0, colorCount = 0;
    if (!ArrayLength(cx, pv, &positions, posCount) || !ArrayLength(cx, cv, &colors, colorCount))
        return false;
    // Each length is capped before the two are compared: 20 positions with 17 colours become 15
    // and 15 and pass, while 3 with 4 does not.
    posCount = std::min(posCount, kMaxGradientEntries);
    colorCount = std::min(colorCount, kMaxGradientEntries);
    if (posCount != colorCount || posCount == 0)
        return false;
    f->SetStopCount(static_cast<int>(posCount));
    // The kind decides which position loses its alpha below, and the test goes by position, not by
    // index: with positions 0, 128 and 255, a glow clears entry 0 and a bevel clears entry 1.
    const bool bevel = f->GetEffectID() == kGradientBevelEffectID;
    for (uint32_t i = 0; i < posCount; ++i) {
        JS::RootedValue p(cx), c(cx);
        if (!JS_GetElement(cx, positions, i, &p) || !JS_GetElement(cx, colors, i, &c)) {
            JS_ClearPendingException(cx);
            return false;
        }
        int position = 0;
        SRGB color;
        color.all = 0;
        if (!IsScriptInteger(p, position) || !JSValToSRGB(cx, c, color)) {
            JS_ClearPendingException(cx);
            return false;
        }
        // The gradient's ends stay see-through: a glow's first entry and a
        // bevel's middle one.
        if ((!bevel && position == 0) || (bevel && position == 128))
            color.rgb.alpha = 0;
        f->SetPositionColor(static_cast<int>(i), position, color);
    }
    JS::RootedValue iv(cx);
    Get(cx, obj, "gradientIndex", &iv);
    int index = 0;
    if (IsScriptInteger(iv, index))
        f->SetGradientIndex(index);
    return true;
}

// The four values are independent of each other; one that is missing or no number keeps what the
// new filter came with.
void ReadAdjustColor(JSContext* cx, JS::HandleObject obj, CAdjustColorEffect* f)
{
    JS::RootedValue v(cx);
    float number = 0;
    Get(cx, obj, "brightness", &v);
    if (FloatOf(v, number))
        f->SetBrightness(number);
    Get(cx, obj, "contrast", &v);
    if (FloatOf(v, number))
        f->SetContrast(number);
    Get(cx, obj, "saturation", &v);
    if (FloatOf(v, number))
        f->SetSaturation(number);
    Get(cx, obj, "hue", &v);
    if (FloatOf(v, number))
        f->SetHue(number);
}

}  // namespace

bool GraphicEffectToJSObj(JSContext* cx, CGraphicEffect* filter, JS::MutableHandleObject out)
{
    if (!filter)
        return false;
    JS::RootedObject obj(cx, JS_NewPlainObject(cx));
    if (!obj)
        return false;
    // Because out is set before the properties are defined, it can hold a half-filled object after
    // a false answer. GraphicEffectListToJSObj therefore checks the answer before it uses the
    // object.
    out.set(obj);
    if (!DefineText(cx, obj, "name", filter->GetJSName()) || !DefineBool(cx, obj, "enabled", filter->IsEnabled()))
        return false;
    const GraphicEffectID id = filter->GetEffectID();
    if (id == kAdjustColorEffectID) {
        auto* f = static_cast<CAdjustColorEffect*>(filter);
        return DefineNumber(cx, obj, "brightness", f->GetBrightness()) &&
               DefineNumber(cx, obj, "contrast", f->GetContrast()) &&
               DefineNumber(cx, obj, "saturation", f->GetSaturation()) && DefineNumber(cx, obj, "hue", f->GetHue());
    }
    // This range test guards the cast to CDropShadowEffect below. A filter outside it, adjust
    // colour aside, goes out with its name and enabled flag only.
    if (id == kNoEffectID || id < kDropShadowEffectID || id > kGradientBevelEffectID)
        return true;
    auto* shadow = static_cast<CDropShadowEffect*>(filter);
    if (!ShadowToObject(cx, shadow, obj))
        return false;
    if (id == kBevelEffectID) {
        auto* f = static_cast<CBevelEffect*>(filter);
        // The same colour has already gone out as "color". When a bevel is read back, shadowColor
        // comes after color and therefore wins if the two differ.
        return DefineColor(cx, obj, "shadowColor", f->GetColor()) &&
               DefineColor(cx, obj, "highlightColor", f->GetHighlightColor()) &&
               DefineText(cx, obj, "type", CString(TypeText(f->GetInner(), f->GetFull())));
    }
    if (id == kGradientGlowEffectID || id == kGradientBevelEffectID)
        return GradientToObject(cx, static_cast<CGradientGlowEffect*>(filter), obj);
    return true;
}

bool GraphicEffectListToJSArray(JSContext* cx, const CObList* list, JS::MutableHandleValue out)
{
    JS::RootedObject array(cx);
    // An empty list answers true but leaves array null, so the last test sends it to the same new
    // empty array as a null list or a failed conversion.
    if (!list || !GraphicEffectListToJSObj(cx, list, &array) || !array) {
        JS_ClearPendingException(cx);
        array = JS::NewArrayObject(cx, 0);
        if (!array)
            return false;
    }
    out.setObject(*array);
    return true;
}

bool GraphicEffectListToJSObj(JSContext* cx, const CObList* list, JS::MutableHandleObject out)
{
    if (!list)
        return false;
    if (list->IsEmpty())
        return true;
    // The rooted vector keeps every element alive while the next is made.
    JS::RootedValueVector values(cx);
    if (!values.reserve(list->GetCount()))
        return false;
    for (POSITION pos = list->GetHeadPosition(); pos;) {
        auto* filter = static_cast<CGraphicEffect*>(list->GetNext(pos));
        JS::RootedObject element(cx);
        const bool made = GraphicEffectToJSObj(cx, filter, &element);
        if (!made)
            JS_ClearPendingException(cx);
        // Null holds the place of a filter that failed, so element i still stands for filter i. It
        // is no object, so JSObjToGraphicEffectList stops there if a script hands the array back.
        if (!values.append(made && element ? JS::ObjectValue(*element) : JS::NullValue()))
            return false;
    }
    JSObject* array = JS::NewArrayObject(cx, values);
    if (!array)
        return false;
    out.set(array);
    return true;
}

bool JSObjToGraphicEffect(JSContext* cx, JS::HandleObject obj, CGraphicEffect*& out)
{
    out = nullptr;
    if (!obj)
        return false;
    JS::RootedValue v(cx);
    Get(cx, obj, "name", &v);
    CString name;
    if (!JSValToCString(cx, v, name)) {
        JS_ClearPendingException(cx);
        return false;
    }
    const int id = ConvertStringToID(name, 0, 38);
    if (id < 0 || id > kGradientBevelEffectID)
        return false;
    out = NewGraphicEffect(id);
    if (!out)
        return false;

    // An object without "enabled" reads as false and so switches off a filter that was created
    // enabled.
    Get(cx, obj, "enabled", &v);
    if (JS::ToBoolean(v) != out->IsEnabled())
        out->SetEnabled(JS::ToBoolean(v));
    if (id == kAdjustColorEffectID) {
        ReadAdjustColor(cx, obj, static_cast<CAdjustColorEffect*>(out));
        return true;
    }
    ReadShadow(cx, obj, static_cast<CDropShadowEffect*>(out));
    if (id == kBevelEffectID) {
        auto* f = static_cast<CBevelEffect*>(out);
        SRGB color = f->GetColor();
        if (ReadColor(cx, obj, "shadowColor", color))
            f->SetColor(color);
        SRGB highlight = f->GetHighlightColor();
        if (ReadColor(cx, obj, "highlightColor", highlight))
            f->SetHighlightColor(highlight);
        bool inner = f->GetInner(), full = f->GetFull();
        ReadType(cx, obj, inner, full);
        f->SetInner(inner);
        f->SetFull(full);
        return true;
    }
    if (id == kGradientGlowEffectID || id == kGradientBevelEffectID)
        return ReadGradient(cx, obj, static_cast<CGradientGlowEffect*>(out));
    return true;
}

bool JSObjToGraphicEffectList(JSContext* cx, JS::HandleObject array, CObList*& out)
{
    out = nullptr;
    if (!array)
        return false;
    JS::RootedValue lv(cx);
    int length = 0;
    // The length is checked before the list is allocated, so an empty array leaves out null and
    // there is nothing to free.
    if (!Get(cx, array, "length", &lv) || !IsScriptInteger(lv, length) || length <= 0)
        return false;
    out = new CObList(10);
    for (int i = 0; i < length; ++i) {
        JS::RootedValue element(cx);
        if (!JS_GetElement(cx, array, static_cast<uint32_t>(i), &element)) {
            JS_ClearPendingException(cx);
            return false;
        }
        if (!element.isObject())
            return false;
        JS::RootedObject obj(cx, &element.toObject());
        CGraphicEffect* filter = nullptr;
        // The pointer decides here, not the answer: a gradient whose arrays differ in length
        // answers false yet joins the list, while an object whose name yields no filter is skipped
        // and the list comes out shorter than the array.
        JSObjToGraphicEffect(cx, obj, filter);
        if (filter)
            out->AddTail(filter);
    }
    return true;
}

bool JSValToGraphicEffectList(JSContext* cx, JS::HandleValue value, CObList*& out)
{
    out = nullptr;
    if (value.isNullOrUndefined())
        return true;
    if (!value.isObject())
        return false;
    JS::RootedObject array(cx, &value.toObject());
    // The list conversion's answer is dropped, so any object is accepted. An array of one good
    // filter object and the number 5 gives true with a list of one; an empty array gives true with
    // null.
    JSObjToGraphicEffectList(cx, array, out);
    return true;
}

}  // namespace JSUtility
