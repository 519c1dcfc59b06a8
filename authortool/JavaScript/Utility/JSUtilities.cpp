/*
 * Converts script values to and from the model's colours, points, matrices and rectangles, finds
 * the document and view behind a script object, and reports errors to the running script. Numeric
 * reads run through GetNumber, and through GetTwips for distances; failed reads clear the engine's
 * exception and answer false, while failed writes leave it pending. A document is found by going
 * from the object to its window, then to the window's scope, with the drawing in front as
 * fallback. The shared state is the text of the last report and one report hook, both used by
 * ReportText.
 */
#include "JavaScript/Utility/JSUtilities.h"
#include "JavaScript/Utility/JSReportHook.h"

#include <cmath>
#include <cstring>
#include <limits>

#include <js/Array.h>
#include <js/CallAndConstruct.h>
#include <js/Conversions.h>
#include <js/GlobalObject.h>
#include <js/Object.h>
#include <js/PropertyAndElement.h>

#include "AppMessages/ApplicationViews.h"
#include "JsksDoc/JsksDoc.h"
#include "Utility/CStringZ.h"
#include "Utility/TraceHost.h"

namespace JSUtility {

namespace {

// Property access by a UTF-16 name.
bool GetProperty(JSContext* cx, JS::HandleObject obj, const CString& name, JS::MutableHandleValue value)
{
    return JS_GetUCProperty(cx, obj, name.GetString(), static_cast<size_t>(name.GetLength()), value);
}

bool SetProperty(JSContext* cx, JS::HandleObject obj, const CString& name, JS::HandleValue value)
{
    return JS_SetUCProperty(cx, obj, name.GetString(), static_cast<size_t>(name.GetLength()), value);
}

// A number property; the engine's failure is cleared (conversions report
// nothing).
bool GetNumber(JSContext* cx, JS::HandleObject obj, const char16_t* name, double& out)
{
    // Only real numbers count; the text "5" is refused, not converted. NaN and the infinities pass
    // here and are stopped by the range checks in PixelsToTwips, NumberToFixed and
    // JSGetIntProperty. `out` keeps its value on failure.
    JS::RootedValue value(cx);
    if (!GetProperty(cx, obj, CString(name), &value)) {
        JS_ClearPendingException(cx);
        return false;
    }
    if (!value.isNumber())
        return false;
    out = value.toNumber();
    return true;
}

bool GetTwips(JSContext* cx, JS::HandleObject obj, const char16_t* name, SCOORD& out)
{
    double pixels = 0;
    return GetNumber(cx, obj, name, pixels) && PixelsToTwips(pixels, out);
}

bool SetNumber(JSContext* cx, JS::HandleObject obj, const char16_t* name, double value)
{
    JS::RootedValue v(cx, JS::DoubleValue(value));
    return SetProperty(cx, obj, CString(name), v);
}

// Expects an object that IsWindow has accepted, because that check proves the slot exists. An
// undefined slot means no scope is stored, and it must be tested first since only a private value
// can be read as a pointer.
JsksDoc* ScopeOfWindow(JSObject* window)
{
    const JS::Value& slot = JS::GetReservedSlot(window, jsslots::kPrivateSlot);
    return slot.isUndefined() ? nullptr : static_cast<JsksDoc*>(slot.toPrivate());
}

bool IsWindow(JSObject* obj)
{
    const JSClass* cls = obj ? JS::GetClass(obj) : nullptr;
    // The class name alone is not enough: the slot count is checked too, so that ScopeOfWindow may
    // read the private slot.
    return cls && cls->name && std::strcmp(cls->name, "Window") == 0 && JSCLASS_RESERVED_SLOTS(cls) > jsslots::kPrivateSlot;
}

// The document of the object's scope (the document in front for the scope
// of no document); null when the object belongs to no window.
CSketchDoc* ObjectToSketchDocInternal(JSObject* obj)
{
    JSObject* window = WindowOfObject(obj);
    if (!window)
        return nullptr;
    // A window whose scope is absent or has no document falls through to the drawing in front.
    if (JsksDoc* scope = ScopeOfWindow(window); scope && scope->GetDocument())
        return scope->GetDocument();
    return applicationviews::DrawingInFront();
}

// Reads up to the first character that is no hexadecimal digit: "1G" gives 1, while "G1" and empty
// text give 0. The callers pass at most two digits, so the mask cuts nothing from them.
int HexGroup(std::u16string_view digits)
{
    unsigned value = 0;
    for (char16_t c : digits) {
        unsigned d;
        if (c >= u'0' && c <= u'9')
            d = c - u'0';
        else if (c >= u'a' && c <= u'f')
            d = c - u'a' + 10;
        else if (c >= u'A' && c <= u'F')
            d = c - u'A' + 10;
        else
            break;
        value = value * 16 + d;
    }
    return static_cast<int>(value & 0xFF);
}

}  // namespace

// ----- Messages.

namespace {
std::string& LastNativeReport()
{
    static std::string text;
    return text;
}
}  // namespace

namespace {
// There is one hook at a time; setting another replaces it, and null turns it off.
ReportHook s_reportHook = nullptr;
}  // namespace

void SetReportHook(ReportHook hook)
{
    s_reportHook = hook;
}

void ReportText(JSContext* cx, const CString& text)
{
    // Stored before the engine is told, because the report below reads its characters from this
    // copy and IsNativeReport compares against it later.
    LastNativeReport() = text.ToUtf8();
    // The text goes in as an argument, not as the format, so a percent sign in it stays as it is.
    JS_ReportErrorUTF8(cx, "%s", LastNativeReport().c_str());
    // The hook runs after the engine has been given the error.
    if (s_reportHook)
        s_reportHook(cx, text);
}

bool IsNativeReport(const char* message)
{
    // Compares contents, not pointers. Only the latest report is remembered, so an earlier message
    // stops matching once another text is reported, and an empty one never matches.
    return message && !LastNativeReport().empty() && LastNativeReport() == message;
}

CString FormatText(const char* key, const CString& p0, const CString& p1)
{
    CStringZ text;
    text.ReplaceInString(key, p0, p1);
    return CString(text.Str());
}

void ReportWrongArgumentCount(JSContext* cx, const char16_t* function)
{
    ReportText(cx, FormatText("$$$/IDS_JS_NUM_ARGS=Wrong number of arguments passed to function ^Q@0^Q.", CString(function)));
}

void ReportInvalidArgument(JSContext* cx, const char16_t* function, int number)
{
    ReportText(cx, FormatText("$$$/IDS_JS_ARG_INVALID=@0: Argument number @1 is invalid.", CString(function),
                              CString::FromUtf8(std::to_string(number))));
}

void ReportInvalidObject(JSContext* cx)
{
    ReportText(cx, FormatText("$$$/IDS_JS_INVALID_OBJECT=Invalid JavaScript object. The original object may have been "
                              "deleted or the document may have been closed."));
}

// ----- Lookups.

JSObject* WindowOfObject(JSObject* obj)
{
    // Tries the object itself, then its window slot, then its global. The object must not be a
    // cross-compartment wrapper, because the global lookup at the end does not accept one.
    if (!obj)
        return nullptr;
    if (IsWindow(obj))
        return obj;
    const JSClass* cls = JS::GetClass(obj);
    // An object of another class may have fewer slots or keep something else in this one, so both
    // the slot count and the slot's content are checked before it is used.
    if (JSCLASS_RESERVED_SLOTS(cls) > jsslots::kWindowSlot) {
        const JS::Value& slot = JS::GetReservedSlot(obj, jsslots::kWindowSlot);
        if (slot.isObject() && IsWindow(&slot.toObject()))
            return &slot.toObject();
    }
    JSObject* global = JS::GetNonCCWObjectGlobal(obj);
    return IsWindow(global) ? global : nullptr;
}

CSketchDoc* JSObjectToSketchDoc(JSContext* cx, JSObject* obj)
{
    // The fallback also runs when the object has a window but no document was found. With no
    // script running the caller's global is null, which WindowOfObject accepts.
    if (CSketchDoc* doc = ObjectToSketchDocInternal(obj))
        return doc;
    // An object of no window: the document of the running script's own
    // global.
    return cx ? ObjectToSketchDocInternal(JS::GetScriptedCallerGlobal(cx)) : nullptr;
}

CSketchView* GetSketchView(CSketchDoc* doc)
{
    return applicationviews::ViewOf(doc);
}

CSketchView* GetSketchView(JSContext* cx, JSObject* obj)
{
    return GetSketchView(JSObjectToSketchDoc(cx, obj));
}

CSketchView* GetActiveSketchView(JSContext* cx, JSObject* obj)
{
    // The front view wins even when it shows another document than the object's; `obj` matters
    // only when no view is in front.
    if (CSketchView* view = applicationviews::ViewInFront())
        return view;
    return GetSketchView(cx, obj);
}

void NotifyDeprecated(JSContext*, const CString& apiName)
{
    const CString text = FormatText("$$$/IDS_DEPRECATED_JSAPI=The '@0' JS API has been deprecated.\n", apiName);
    // The notice goes to the trace output and raises no script error, so the calling native
    // carries on.
    kestoprocore::trace::TraceHost::Get().AppendLine(text.Str(), true);
}

// ----- Colours.

bool JSValToSRGB(JSContext* cx, JS::HandleValue value, SRGB& out)
{
    if (value.isNumber()) {
        // ToInt32 wraps instead of failing, and the top byte is then replaced, so a number always
        // gives an opaque colour: 0x80FF0000 becomes 0xFFFF0000, -1 becomes white and NaN becomes
        // black.
        const uint32_t word = static_cast<uint32_t>(JS::ToInt32(value.toNumber()));
        out.all = 0xFF000000u | (word & 0xFFFFFFu);
        return true;
    }
    CString text;
    if (!JSValToCString(cx, value, text))
        return false;
    // The view refers to the characters of `text`, so `text` must stay alive and unchanged until
    // the digits have been read. Only spaces are trimmed, not tabs.
    std::u16string_view view = text.View();
    while (!view.empty() && view.front() == u' ')
        view.remove_prefix(1);
    while (!view.empty() && view.back() == u' ')
        view.remove_suffix(1);
    if (view.empty())
        return false;
    std::u16string_view digits;
    // The marker may stand anywhere and what precedes it is ignored. A "#" takes precedence over
    // "0x", and an upper-case "0X" is not recognised.
    if (const size_t hash = view.find(u'#'); hash != std::u16string_view::npos)
        digits = view.substr(hash + 1);
    else if (const size_t zx = view.find(u"0x"); zx != std::u16string_view::npos)
        digits = view.substr(zx + 2);
    else
        return false;
    int red, green, blue, alpha = 255;
    const size_t length = digits.size();
    // Digits after the eighth are ignored. With seven, the last one alone is the alpha value, not
    // doubled: "#1122338" has alpha 8.
    if (length >= 7) {
        red = HexGroup(digits.substr(0, 2));
        green = HexGroup(digits.substr(2, 2));
        blue = HexGroup(digits.substr(4, 2));
        alpha = HexGroup(digits.substr(6, length == 7 ? 1 : 2));
    } else if (length == 6) {
        red = HexGroup(digits.substr(0, 2));
        green = HexGroup(digits.substr(2, 2));
        blue = HexGroup(digits.substr(4, 2));
    } else if (length == 3) {
        // Multiplying by 17 repeats the digit, as the short form requires: F is 15 and gives 255,
        // 8 gives 136, which is 0x88.
        red = HexGroup(digits.substr(0, 1)) * 17;
        green = HexGroup(digits.substr(1, 1)) * 17;
        blue = HexGroup(digits.substr(2, 1)) * 17;
    } else {
        return false;
    }
    // Alpha comes last in the text but goes into the top byte: "#11223380" is stored as
    // 0x80112233.
    out.all = (static_cast<uint32_t>(alpha) << 24) | (static_cast<uint32_t>(red) << 16) |
              (static_cast<uint32_t>(green) << 8) | static_cast<uint32_t>(blue);
    return true;
}

CString SRGBToCString(SRGB color)
{
    char text[16];
    // Alpha 255 can be left out because JSValToSRGB takes six digits as opaque, so the text reads
    // back as the same colour.
    if (color.rgb.alpha == 255)
        std::snprintf(text, sizeof text, "#%02X%02X%02X", color.rgb.red, color.rgb.green, color.rgb.blue);
    else
        std::snprintf(text, sizeof text, "#%02X%02X%02X%02X", color.rgb.red, color.rgb.green, color.rgb.blue,
                      color.rgb.alpha);
    return CString(text);
}

bool SRGBToJSVal(JSContext* cx, const SRGB& color, JS::MutableHandleValue out)
{
    JSString* str = NewString(cx, SRGBToCString(color));
    if (!str)
        return false;
    out.setString(str);
    return true;
}

CString ColorRGBAToCString(float red, float green, float blue)
{
    auto channel = [](float v) {
        // Adding 0.5 before the floor rounds to the nearest step: 0.5 gives 127.5, then 128. The
        // clamp first brings a value such as 1.2 down to 1, so the result fits a byte.
        const double scaled = std::floor(static_cast<double>(std::clamp(v, 0.0f, 1.0f)) * 255.0 + 0.5);
        return static_cast<uint8_t>(scaled);
    };
    SRGB color;
    color.rgb.red = channel(red);
    color.rgb.green = channel(green);
    color.rgb.blue = channel(blue);
    color.rgb.alpha = 255;
    return SRGBToCString(color);
}

// ----- Corners.

namespace {
// The position in this list is the corner number in both directions, so the order is fixed. The
// two functions below use a count of eight that must match the list's length.
const char16_t* const kCornerNames[] = {u"bottom left",   u"bottom right", u"top right",  u"top left",
                                        u"bottom center", u"right center", u"top center", u"left center"};
}

int TransformCornerToRectCorner(const CString& name)
{
    for (int i = 0; i < 8; ++i)
        if (name == kCornerNames[i])
            return i;
    return -1;
}

CString RectCornerToTransformCorner(int corner)
{
    return corner >= 0 && corner < 8 ? CString(kCornerNames[corner]) : CString();
}

// ----- Units.

bool PixelsToTwips(double pixels, SCOORD& twips)
{
    // Cutting toward zero makes 1.99 pixels 39 twips and -1.99 pixels -39. The range test has to
    // come before the cast, since converting a double that does not fit is undefined; NaN and the
    // infinities fail it as well.
    const double value = std::trunc(pixels * 20.0);
    if (!std::isfinite(value) || value < std::numeric_limits<SCOORD>::min() || value > std::numeric_limits<SCOORD>::max())
        return false;
    twips = static_cast<SCOORD>(value);
    return true;
}

double TwipsToPixels(SCOORD twips)
{
    // Half a unit is added away from zero, then the rest is cut. A twip is 0.05 pixel, so rounding
    // to three decimals only removes floating-point noise: 7 twips give about 350.5, cut to 350,
    // so 0.35.
    const double thousandths = static_cast<double>(twips) / 20.0 * 1000.0 + (twips >= 0 ? 0.5 : -0.5);
    return std::trunc(thousandths) / 1000.0;
}

bool NumberToFixed(double value, SFIXED& fixed)
{
    // The low 16 bits hold the fraction: 1.5 becomes 98304. Anything finer than 1/65536 is cut
    // toward zero.
    const double scaled = std::trunc(value * 65536.0);
    if (!std::isfinite(scaled) || scaled < std::numeric_limits<SFIXED>::min() || scaled > std::numeric_limits<SFIXED>::max())
        return false;
    fixed = static_cast<SFIXED>(scaled);
    return true;
}

double FixedToNumber(SFIXED fixed)
{
    // Dividing by a power of two loses nothing here, so the result goes back through NumberToFixed
    // unchanged.
    return static_cast<double>(fixed) / 65536.0;
}

// ----- Geometry.

bool JSObjToSPOINT(JSContext* cx, JS::HandleObject obj, SPOINT& out)
{
    // x is stored before y is read, so a failure on y leaves `out` half changed. Use a scratch
    // point when the old value must survive, as JSObjectToPointArray does.
    return obj && GetTwips(cx, obj, u"x", out.x) && GetTwips(cx, obj, u"y", out.y);
}

bool JSObjToSPOINT3D(JSContext* cx, JS::HandleObject obj, SPOINT3D& out)
{
    if (!obj)
        return false;
    SCOORD x = 0, y = 0, z = 0;
    if (!GetTwips(cx, obj, u"x", x))
        return false;
    // Each term is stored as soon as it is read, so an object without z still sets x and y
    // although the answer is false.
    out.x = x;
    if (!GetTwips(cx, obj, u"y", y))
        return false;
    out.y = y;
    if (!GetTwips(cx, obj, u"z", z))
        return false;
    out.z = z;
    return true;
}

bool SPOINTToJSObj(JSContext* cx, const SPOINT& point, JS::MutableHandleObject out)
{
    // The object goes straight into the caller's rooted handle, which keeps it alive through the
    // allocations the property writes can cause. When a write fails, `out` still holds the partly
    // filled object.
    out.set(JS_NewPlainObject(cx));
    if (!out)
        return false;
    return SetNumber(cx, out, u"x", TwipsToPixels(point.x)) && SetNumber(cx, out, u"y", TwipsToPixels(point.y));
}

bool JSObjToMATRIX(JSContext* cx, JS::HandleObject obj, MATRIX& out)
{
    if (!obj)
        return false;
    // All four factors are read before one is stored, so an object lacking any of them leaves
    // `out` untouched. A factor too large for 16.16, or a bad tx or ty, can still leave it partly
    // written.
    double a, b, c, d;
    if (!GetNumber(cx, obj, u"a", a) || !GetNumber(cx, obj, u"b", b) || !GetNumber(cx, obj, u"c", c) ||
        !GetNumber(cx, obj, u"d", d))
        return false;
    if (!NumberToFixed(a, out.a) || !NumberToFixed(b, out.b) || !NumberToFixed(c, out.c) || !NumberToFixed(d, out.d))
        return false;
    // The offsets are distances, given in pixels and stored in twips, unlike the plain factors a
    // to d.
    return GetTwips(cx, obj, u"tx", out.tx) && GetTwips(cx, obj, u"ty", out.ty);
}

bool MATRIXToJSObj(JSContext* cx, const MATRIX& matrix, JS::MutableHandleObject out)
{
    out.set(JS_NewPlainObject(cx));
    if (!out)
        return false;
    return SetNumber(cx, out, u"a", FixedToNumber(matrix.a)) && SetNumber(cx, out, u"b", FixedToNumber(matrix.b)) &&
           SetNumber(cx, out, u"c", FixedToNumber(matrix.c)) && SetNumber(cx, out, u"d", FixedToNumber(matrix.d)) &&
           SetNumber(cx, out, u"tx", TwipsToPixels(matrix.tx)) && SetNumber(cx, out, u"ty", TwipsToPixels(matrix.ty));
}

bool JSObjToSRECT(JSContext* cx, JS::HandleObject obj, SRECT& out)
{
    if (!obj)
        return false;
    // Every field that is a number is stored, even when another is not.
    const bool left = GetTwips(cx, obj, u"left", out.xmin);
    const bool top = GetTwips(cx, obj, u"top", out.ymin);
    const bool right = GetTwips(cx, obj, u"right", out.xmax);
    const bool bottom = GetTwips(cx, obj, u"bottom", out.ymax);
    if (!left || !top || !right || !bottom)
        return false;
    // In twips: 2880 pixels times 20.
    constexpr int64_t kLimit = 57600;
    // Widened to 64 bits so that subtracting two extreme coordinates cannot overflow. Left at
    // -2880 and right at 10 pixels are -57600 and 200 twips, a width of 57800, which is refused
    // even though each edge is within the limit. `out` has been filled by then.
    const int64_t width = static_cast<int64_t>(out.xmax) - out.xmin;
    const int64_t height = static_cast<int64_t>(out.ymax) - out.ymin;
    return out.xmin >= -kLimit && out.xmin <= kLimit && out.ymin >= -kLimit && out.ymin <= kLimit && width >= 0 &&
           width <= kLimit && height >= 0 && height <= kLimit;
}

bool SRECTToJSObj(JSContext* cx, const SRECT& rect, JS::MutableHandleObject out)
{
    out.set(JS_NewPlainObject(cx));
    if (!out)
        return false;
    return SetNumber(cx, out, u"left", TwipsToPixels(rect.xmin)) && SetNumber(cx, out, u"top", TwipsToPixels(rect.ymin)) &&
           SetNumber(cx, out, u"right", TwipsToPixels(rect.xmax)) &&
           SetNumber(cx, out, u"bottom", TwipsToPixels(rect.ymax));
}

// ----- Single properties.

bool JSGetDoubleProperty(JSContext* cx, JS::HandleObject obj, const CString& name, double& out)
{
    return GetNumber(cx, obj, name.GetString(), out);
}

bool JSGetIntProperty(JSContext* cx, JS::HandleObject obj, const CString& name, int& out)
{
    double value = 0;
    if (!GetNumber(cx, obj, name.GetString(), value))
        return false;
    // Out of the integer's range (or NaN) is no integer.
    const double whole = std::trunc(value);
    // The test is negated because comparisons with NaN are false, so NaN is refused here too. The
    // fraction is simply cut: 3.9 gives 3 and -3.9 gives -3.
    if (!(whole >= std::numeric_limits<int>::min() && whole <= std::numeric_limits<int>::max()))
        return false;
    out = static_cast<int>(whole);
    return true;
}

bool JSGetObjectProperty(JSContext* cx, JS::HandleObject obj, const CString& name, JS::MutableHandleObject out)
{
    JS::RootedValue value(cx);
    if (!GetProperty(cx, obj, name, &value)) {
        JS_ClearPendingException(cx);
        return false;
    }
    // Null counts as an answer, while an absent property reads as undefined and fails below, so a
    // caller can tell the two apart.
    if (value.isNull()) {
        out.set(nullptr);
        return true;
    }
    if (!value.isObject())
        return false;
    out.set(&value.toObject());
    return true;
}

bool JSGetStringProperty(JSContext* cx, JS::HandleObject obj, const CString& name, CString& out)
{
    JS::RootedValue value(cx);
    if (!GetProperty(cx, obj, name, &value)) {
        JS_ClearPendingException(cx);
        return false;
    }
    // The result is deliberately not passed on: a value without text, such as a symbol, leaves
    // `out` as it was and the answer is still true.
    JSValToCString(cx, value, out);
    return true;
}

bool JSGetByteProperty(JSContext* cx, JS::HandleObject obj, const CString& name, std::vector<uint8_t>& out)
{
    // Emptied first, so that no failure path leaves old bytes behind.
    out.clear();
    JS::RootedValue value(cx);
    if (!GetProperty(cx, obj, name, &value)) {
        JS_ClearPendingException(cx);
        return false;
    }
    // Without this test a number would be turned into text and its digits returned as bytes.
    if (!value.isString())
        return false;
    CString text;
    if (!JSValToCString(cx, value, text) || text.IsEmpty())
        return false;
    out.reserve(static_cast<size_t>(text.GetLength()) * 2);
    for (char16_t unit : text.Str()) {
        out.push_back(static_cast<uint8_t>(unit & 0xFF));
        out.push_back(static_cast<uint8_t>(unit >> 8));
    }
    return true;
}

bool JSSetDoubleProperty(JSContext* cx, JS::HandleObject obj, const CString& name, double value)
{
    JS::RootedValue v(cx, JS::DoubleValue(value));
    return SetProperty(cx, obj, name, v);
}

bool JSSetIntProperty(JSContext* cx, JS::HandleObject obj, const CString& name, int value)
{
    JS::RootedValue v(cx, JS::Int32Value(value));
    return SetProperty(cx, obj, name, v);
}

bool JSSetObjectProperty(JSContext* cx, JS::HandleObject obj, const CString& name, JSObject* value)
{
    // A null pointer is stored as script null, which JSGetObjectProperty reads back as true with a
    // null object.
    JS::RootedValue v(cx, value ? JS::ObjectValue(*value) : JS::NullValue());
    return SetProperty(cx, obj, name, v);
}

bool JSSetStringProperty(JSContext* cx, JS::HandleObject obj, const CString& name, const CString& value)
{
    JSString* str = NewString(cx, value);
    if (!str)
        return false;
    // The string goes into a rooted value before the property is set, because setting it can run
    // the garbage collector.
    JS::RootedValue v(cx, JS::StringValue(str));
    return SetProperty(cx, obj, name, v);
}

bool JSSetByteProperty(JSContext* cx, JS::HandleObject obj, const CString& name, const uint8_t* bytes, int count)
{
    std::u16string units;
    // Null bytes or a count of 0 store an empty string. The bytes 01 02 03 become the units 0x0201
    // and 0x0003, and JSGetByteProperty returns them as four bytes, so an odd count has to be
    // remembered elsewhere.
    for (int i = 0; bytes && i < count; i += 2) {
        const unsigned low = bytes[i];
        const unsigned high = i + 1 < count ? bytes[i + 1] : 0;
        units.push_back(static_cast<char16_t>(low | (high << 8)));
    }
    return JSSetStringProperty(cx, obj, name, CString(std::move(units)));
}

bool JSValToCString(JSContext* cx, JS::HandleValue value, CString& out)
{
    // For an object this can run the script's own toString, which may throw or have side effects;
    // the exception is cleared, not passed on.
    JSString* str = JS::ToString(cx, value);
    if (!str) {
        JS_ClearPendingException(cx);
        return false;
    }
    const size_t length = JS_GetStringLength(str);
    // The buffer is sized beforehand because the engine copies exactly this many units into it,
    // whatever form it stores the string in.
    std::u16string text(length, u'\0');
    if (!JS_CopyStringChars(cx, mozilla::Range<char16_t>(text.data(), length), str)) {
        JS_ClearPendingException(cx);
        return false;
    }
    // The copy ends at the first zero code unit.
    if (const size_t zero = text.find(u'\0'); zero != std::u16string::npos)
        text.resize(zero);
    out = CString(std::move(text));
    return true;
}

// ----- Numbers.

bool IsScriptInteger(const JS::Value& value, int& out)
{
    constexpr double kIntegerLimit = 1073741823.0;
    if (!value.isNumber())
        return false;
    const double d = value.toNumber();
    // -0 compares equal to 0, so only the sign bit reveals it. 3.0 passes; 3.5 and 1073741824 do
    // not.
    if (!std::isfinite(d) || std::trunc(d) != d || std::fabs(d) > kIntegerLimit || (d == 0 && std::signbit(d)))
        return false;
    out = static_cast<int>(d);
    return true;
}

// ----- Strings and arrays.

JSString* NewString(JSContext* cx, const CString& text)
{
    // The returned string is not rooted; the caller must put it in a rooted value before the next
    // engine call that can allocate.
    return JS_NewUCStringCopyN(cx, text.GetString(), static_cast<size_t>(text.GetLength()));
}

JSObject* StringArrayToJSObject(JSContext* cx, const std::vector<CString>& texts)
{
    // The vector is rooted, so strings already made survive while later ones are allocated.
    JS::RootedValueVector values(cx);
    if (!values.reserve(texts.size()))
        return nullptr;
    for (const CString& text : texts) {
        JSString* str = NewString(cx, text);
        if (!str || !values.append(JS::StringValue(str)))
            return nullptr;
    }
    return JS::NewArrayObject(cx, values);
}

// ----- Value-name tables.

bool StringArray_IndexToString(const char16_t* const* table, int index, CString& out)
{
    if (!table || index < 0)
        return false;
    // The table's length is known only by its closing null, so it is walked rather than indexed
    // directly; an index past the end stops there and `out` keeps its value.
    for (int i = 0; table[i]; ++i) {
        if (i == index) {
            out = CString(table[i]);
            return true;
        }
    }
    return false;
}

int StringArray_StringToIndex(const char16_t* const* table, const CString& text)
{
    // A null table gives -1 like an unknown text, and the first of two equal names wins.
    for (int i = 0; table && table[i]; ++i)
        if (text == table[i])
            return i;
    return -1;
}

}  // namespace JSUtility
