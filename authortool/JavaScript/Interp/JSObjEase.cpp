// The Frame's curves: the custom ease curves of a classic tween, as arrays
// of {x, y} pairs (the first point's anchor and outgoing handle, then each
// later point's incoming handle, anchor and outgoing handle, the last
// point's handle left out), and the volume envelope and play range of the
// frame's sound.
#include <algorithm>
#include <cmath>
#include <iterator>
#include <cstdint>
#include <vector>

#include <js/Array.h>
#include <js/PropertyAndElement.h>

#include "AppFramework/SketchDoc.h"
#include "SketchView/SketchView.h"
#include "History/TransactionDescriptor.h"
#include "History/Undo.h"
#include "JavaScript/Interp/JSInterp.h"
#include "JavaScript/Interp/JSObjEase.h"
#include "JavaScript/Utility/JSArgs.h"
#include "JavaScript/Utility/JSUtilities.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/MediaSound.h"
#include "ObjectStore/PicFrame.h"
#include "mivrel/Exceptions.h"

namespace JSObjFrame {

namespace {

constexpr EDIT_TYPE kEditCustomEase = 121;
// Marks a first argument that is not a string. GetCustomEase answers it with the default curve;
// SetCustomEase still checks the points but sets no curve.
constexpr int kNoCurve = -1;
// 2^30 - 1, the out point that SetSoundEnvelopeLimits stores, together with a zero start, when the
// given range is reversed or negative.
constexpr int kWholeSoundEnd = 1073741823;
// The largest level a uint16_t holds, kept as a double so that script numbers are compared before
// they are narrowed.
constexpr double kMaxLevel = 65535;

// Returns false in every case, so a caller can report and fail in one return statement. The number
// is text because it goes into the message as @1.
bool ReportArgument(ScriptCall& call, const char16_t* number)
{
    JSUtility::ReportText(call.cx, JSUtility::FormatText("$$$/IDS_JS_ARG_INVALID=@0: Argument number @1 is invalid.",
                                                         CString(call.name), CString(number)));
    return false;
}

bool ReportNoSound(ScriptCall& call)
{
    JSUtility::ReportText(call.cx,
                          JSUtility::FormatText("$$$/IDS_JS_FRAME_NO_SOUND=@0: The frame has no sound.", CString(call.name)));
    return false;
}

// The curve the first argument names: the whole tween's curve without an
// argument, none for one that is no string; false after reporting a name
// that is none of the six.
bool CurveOf(ScriptCall& call, int& curve)
{
    // Set before the early return below: no argument means kAll, while a number or null leaves
    // kNoCurve and is not an error.
    curve = call.args.length() == 0 ? static_cast<int>(CustomEase::kAll) : kNoCurve;
    if (call.args.length() == 0 || !call.args[0].isString())
        return true;
    CString name;
    // Reads just the first argument; SetCustomEase deals with the point array in the second one
    // itself.
    if (!JSUtility::ReadArgs(call.cx, 1, call.args.array(), call.name, u"%S", name))
        return false;
    // The two tables run in parallel: kNames[i] selects kCurves[i], so a new curve needs an entry
    // at the same place in both. Case is ignored in the comparison, so "Scale" finds u"scale".
    static const char16_t* const kNames[] = {u"all", u"position", u"rotation", u"scale", u"color", u"filters"};
    static const int kCurves[] = {CustomEase::kAll,   CustomEase::kPosition, CustomEase::kRotation,
                                  CustomEase::kScale, CustomEase::kColor,    CustomEase::kFilters};
    for (size_t i = 0; i < std::size(kNames); ++i)
        if (name.CompareNoCase(kNames[i]) == 0) {
            curve = kCurves[i];
            return true;
        }
    return ReportArgument(call, u"1");
}

// A sound position: truncated toward zero and held within 32 bits.
int32_t Position(double value)
{
    // NaN has to go first: std::clamp would pass it through, and converting it to an integer is
    // undefined. Other values convert after clamping: -3.7 gives -3 and 1e12 gives 2147483647.
    if (std::isnan(value))
        return 0;
    return static_cast<int32_t>(std::clamp(std::trunc(value), double(INT32_MIN), double(INT32_MAX)));
}

// The array the value holds with its length; false when it is none.
bool ArrayOf(JSContext* cx, JS::HandleValue value, JS::MutableHandleObject array, uint32_t& length)
{
    if (!value.isObject())
        return false;
    // Filled in even when the object turns out to be no array, so callers must go by the result
    // and not by the handle.
    array.set(&value.toObject());
    bool isArray = false;
    if (!JS::IsArrayObject(cx, array, &isArray) || !isArray || !JS::GetArrayLength(cx, array, &length)) {
        // An exception raised by the lookup is dropped, because the callers answer false with
        // their own message about the argument.
        JS_ClearPendingException(cx);
        return false;
    }
    return true;
}

// A number field of an object; false when it is missing or no number.
bool NumberField(JSContext* cx, JS::HandleObject obj, const char* name, double& out)
{
    JS::RootedValue value(cx);
    // A getter that throws counts as a missing field; its exception is cleared so that the
    // caller's report is the one the script sees.
    if (!JS_GetProperty(cx, obj, name, &value)) {
        JS_ClearPendingException(cx);
        return false;
    }
    // Nothing is coerced: the string "5" is refused. NaN and the infinities are numbers and do
    // pass, so callers that can't take them must test for them.
    if (!value.isNumber())
        return false;
    out = value.toNumber();
    return true;
}

// The object of entry i; false when the entry is no object.
bool EntryObject(JSContext* cx, JS::HandleObject array, uint32_t i, JS::MutableHandleObject entry)
{
    JS::RootedValue value(cx);
    if (!JS_GetElement(cx, array, i, &value)) {
        JS_ClearPendingException(cx);
        return false;
    }
    // A hole in the array reads as undefined and is refused here too.
    if (!value.isObject())
        return false;
    entry.set(&value.toObject());
    return true;
}

// Defines an own, enumerable property instead of assigning one, so no setter on the prototype
// chain runs and a for-in loop in the script lists the field.
bool SetNumber(JSContext* cx, JS::HandleObject obj, const char* name, double value)
{
    JS::RootedValue v(cx, JS::NumberValue(value));
    return JS_DefineProperty(cx, obj, name, v, JSPROP_ENUMERATE);
}

}  // namespace

CPicFrame* ScriptFrameOf(ScriptCall& call)
{
    // The static_cast below depends on the IsPicFrame test. Callers decide what null means: the
    // sound getters return null to the script, while the setters and GetCustomEase fail.
    CPicObj* obj = JSInterp::JSObjectToPicObj(call.obj);
    if (!obj || !obj->IsPicFrame() || !JSUtility::JSObjectToSketchDoc(call.cx, call.obj))
        return nullptr;
    return static_cast<CPicFrame*>(obj);
}

bool GetCustomEase(ScriptCall& call)
{
    int curve = kNoCurve;
    if (!CurveOf(call, curve))
        return false;
    CPicFrame* frame = ScriptFrameOf(call);
    if (!frame)
        return false;
    CustomEase ease;
    // The order of the tests matters: kNoCurve is -1 and must not reach the unsigned cast. A
    // failed read, an unknown curve and a default ease all end in Reset, so the script gets the
    // default curve's points and not an empty array.
    if (curve == kNoCurve || !frame->GetCustomEase(static_cast<unsigned>(curve), ease) || ease.IsDefaultEase())
        ease.Reset();
    // The vector roots the finished points, since creating the next one can start a garbage
    // collection.
    JS::RootedValueVector values(call.cx);
    for (const RPoint2& pair : ease.ToPairs()) {
        JS::RootedObject point(call.cx, JS_NewPlainObject(call.cx));
        if (!point || !SetNumber(call.cx, point, "x", pair.x) || !SetNumber(call.cx, point, "y", pair.y) ||
            !values.append(JS::ObjectValue(*point)))
            return false;
    }
    JSObject* array = JS::NewArrayObject(call.cx, values);
    if (!array)
        return false;
    call.args.rval().setObject(*array);
    return true;
}

bool SetCustomEase(ScriptCall& call)
{
    CSketchDoc* doc = JSUtility::JSObjectToSketchDoc(call.cx, call.obj);
    CSketchView* view = doc ? JSUtility::GetSketchView(doc) : nullptr;
    CPicFrame* frame = ScriptFrameOf(call);
    // The page is required up front because the transaction below is opened on it.
    if (!view || !view->GetPage() || !frame)
        return false;
    if (call.args.length() == 0)
        return ReportArgument(call, u"1");
    int curve = kNoCurve;
    if (!CurveOf(call, curve))
        return false;
    JS::RootedObject array(call.cx);
    uint32_t length = 0;
    if (call.args.length() < 2 || !ArrayOf(call.cx, call.args[1], &array, length))
        return ReportArgument(call, u"2");
    // Fewer than four pairs hold no complete segment: the call succeeds, changes nothing and opens
    // no undo step.
    if (length < 4)
        return true;
    // Keeps the first point's pair and anchor handles in groups of three. A length of 4 to 6 uses
    // 4 pairs; 9 gives 3 * (8 / 3) + 1 = 7. Surplus entries are not read, so they may hold
    // anything.
    const uint32_t used = 3 * ((length - 1) / 3) + 1;
    std::vector<RPoint2> pairs;
    pairs.reserve(used);
    for (uint32_t i = 0; i < used; ++i) {
        JS::RootedObject entry(call.cx);
        double x = 0;
        double y = 0;
        // All used entries are checked before the transaction begins, so a bad one leaves the
        // frame and the undo history untouched.
        if (!EntryObject(call.cx, array, i, &entry) || !NumberField(call.cx, entry, "x", x) ||
            !NumberField(call.cx, entry, "y", y))
            return ReportArgument(call, u"2");
        pairs.emplace_back(x, y);
    }
    const CustomEase ease = CustomEase::FromPairs(pairs);
    TransactionBlock block(view->GetPage());
    block.BeginTransaction(CDocumentPage::kTransEdit, TransactionDescriptor(kEditCustomEase));
    // A CException may arrive by pointer or by reference; both forms are caught and given to
    // AbortTransaction as a pointer.
    try {
        // Saved first, while the frame still has its old curve.
        frame->SaveUndo();
        frame->InvalidateBetween();
        if (curve != kNoCurve)
            frame->SetCustomEase(static_cast<unsigned>(curve), ease);
    } catch (CException* e) {
        block.AbortTransaction(e);
    } catch (CException& e) {
        block.AbortTransaction(&e);
    }
    block.EndTransaction();
    return true;
}

bool GetSoundEnvelope(ScriptCall& call)
{
    // Set first, so that each early success below reads as null in the script. A frame without a
    // sound is no error here, unlike in SetSoundEnvelope.
    call.args.rval().setNull();
    CPicFrame* frame = ScriptFrameOf(call);
    const SoundEnvelope* envelope = frame && frame->HasSound() ? frame->GetSoundEnvelope() : nullptr;
    if (!envelope)
        return true;
    JS::RootedValueVector values(call.cx);
    for (int i = 0; i < envelope->Count(); ++i) {
        const SoundEnvelopePoint& p = envelope->points[i];
        JS::RootedObject point(call.cx, JS_NewPlainObject(call.cx));
        // The mark is stored unsigned but handed out signed, which undoes the cast in
        // SetSoundEnvelope: a mark of -1 is stored as 4294967295 and reads back as -1.
        if (!point || !SetNumber(call.cx, point, "mark", static_cast<int32_t>(p.mark44)) ||
            !SetNumber(call.cx, point, "leftChannel", p.level0) || !SetNumber(call.cx, point, "rightChannel", p.level1) ||
            !values.append(JS::ObjectValue(*point)))
            return false;
    }
    JSObject* array = JS::NewArrayObject(call.cx, values);
    if (!array)
        return false;
    call.args.rval().setObject(*array);
    return true;
}

bool SetSoundEnvelope(ScriptCall& call)
{
    CPicFrame* frame = ScriptFrameOf(call);
    if (!frame)
        return false;
    if (!frame->HasSound())
        return ReportNoSound(call);
    JS::RootedObject array(call.cx);
    uint32_t length = 0;
    if (call.args.length() < 1 || !ArrayOf(call.cx, call.args[0], &array, length))
        return ReportArgument(call, u"1");
    // Tested before the loop, so Append is never called more than kMaxPoints times.
    if (length > static_cast<uint32_t>(SoundEnvelope::kMaxPoints)) {
        JSUtility::ReportText(call.cx, JSUtility::FormatText("$$$/IDS_JS_ARG_INVALID_ARRAY_TO_BIG=@0: Argument number @1 "
                                                             "is invalid, array is too big.",
                                                             CString(call.name), CString(u"1")));
        return false;
    }
    // Collected in a local envelope and given to the frame only after the last entry has passed.
    // An empty array sets an envelope without points.
    SoundEnvelope envelope;
    for (uint32_t i = 0; i < length; ++i) {
        JS::RootedObject entry(call.cx);
        double mark = 0;
        double left = 0;
        double right = 0;
        if (!EntryObject(call.cx, array, i, &entry) || !NumberField(call.cx, entry, "mark", mark) ||
            !NumberField(call.cx, entry, "leftChannel", left) || !NumberField(call.cx, entry, "rightChannel", right))
            return ReportArgument(call, u"1");
        // A level past 16 bits would wrap round to another volume.
        left = std::trunc(left);
        right = std::trunc(right);
        // Written as a negated range so that NaN, for which each comparison is false, is refused.
        // After truncation 65535.9 passes as 65535, while 65536 fails. An infinite mark is refused
        // instead of being clamped by Position.
        if (!(left >= 0 && left <= kMaxLevel && right >= 0 && right <= kMaxLevel) || !std::isfinite(mark))
            return ReportArgument(call, u"1");
        SoundEnvelopePoint point;
        // Goes through int32_t because converting a negative double straight to an unsigned type
        // is undefined.
        point.mark44 = static_cast<uint32_t>(Position(mark));
        point.level0 = static_cast<uint16_t>(left);
        point.level1 = static_cast<uint16_t>(right);
        envelope.Append(point);
    }
    frame->SetSoundEnvelope(envelope);
    return true;
}

bool GetSoundEnvelopeLimits(ScriptCall& call)
{
    call.args.rval().setNull();
    CPicFrame* frame = ScriptFrameOf(call);
    if (!frame || !frame->HasSound())
        return true;
    JS::RootedObject range(call.cx, JS_NewPlainObject(call.cx));
    if (!range || !SetNumber(call.cx, range, "start", frame->GetSoundInPoint44()) ||
        !SetNumber(call.cx, range, "end", frame->GetSoundOutPoint44()))
        return false;
    call.args.rval().setObject(*range);
    return true;
}

bool SetSoundEnvelopeLimits(ScriptCall& call)
{
    CPicFrame* frame = ScriptFrameOf(call);
    if (!frame)
        return false;
    if (!frame->HasSound())
        return ReportNoSound(call);
    double start = 0;
    double end = 0;
    if (call.args.length() < 1 || !call.args[0].isObject())
        return ReportArgument(call, u"1");
    JS::RootedObject range(call.cx, &call.args[0].toObject());
    if (!NumberField(call.cx, range, "start", start) || !NumberField(call.cx, range, "end", end))
        return ReportArgument(call, u"1");
    // A reversed or negative range selects the whole sound instead of failing: start 500 with end
    // 100 stores 0 and 1073741823. The test precedes truncation, so -0.5 counts as negative.
    if (start > end || start < 0 || end < 0) {
        start = 0;
        end = kWholeSoundEnd;
    }
    frame->SetSoundInPoint44(Position(start));
    frame->SetSoundOutPoint44(Position(end));
    return true;
}

}  // namespace JSObjFrame
