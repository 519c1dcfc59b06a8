/*
 * Walks a format and a call's arguments side by side, writing each converted value through an
 * untyped pointer. Convert handles one argument and answers with an Outcome, which the loop in
 * ReadArgsWithTargets turns into a message or a silent failure. The casts rely on each target
 * having the type that TargetKind names; ReadArgs checks this at compile time, a direct caller
 * must see to it. Targets are written as the walk goes, so a failure leaves earlier ones changed.
 */
#include "JavaScript/Utility/JSArgs.h"

#include <cmath>

#include <js/Array.h>
#include <js/Conversions.h>
#include <js/PropertyAndElement.h>

#include "JavaScript/Utility/JSUtilities.h"

namespace JSUtility {

namespace {

// Converts nothing: the text "5" is refused. Infinity passes.
bool IsScriptNumber(const JS::Value& value, double& out)
{
    if (!value.isNumber())
        return false;
    out = value.toNumber();
    return !std::isnan(out);
}

bool ToText(JSContext* cx, JS::HandleValue value, CString& out)
{
    return JSValToCString(cx, value, out);
}

// The elements of an array argument: false with `reported` for an argument
// that is no array, false without for an unreadable length or element of
// the wrong kind.
bool ReadArray(JSContext* cx, JS::HandleValue value, const argsdetail::Conversion& c, void* target, bool& reported)
{
    reported = false;
    if (!value.isObject()) {
        reported = true;
        return false;
    }
    JS::RootedObject array(cx, &value.toObject());
    bool isArray = false;
    // The test itself can fail, for a revoked proxy for instance; that exception is cleared and
    // the argument refused like any non-array.
    if (!JS::IsArrayObject(cx, array, &isArray) || !isArray) {
        JS_ClearPendingException(cx);
        reported = true;
        return false;
    }
    uint32_t length = 0;
    if (!JS::GetArrayLength(cx, array, &length)) {
        JS_ClearPendingException(cx);
        return false;
    }
    if (c.code == u'S' && c.second == u'W')
        return true;
    JS::RootedValue element(cx);
    for (uint32_t i = 0; i < length; ++i) {
        if (!JS_GetElement(cx, array, i, &element)) {
            // An element that cannot be read is left out.
            JS_ClearPendingException(cx);
            // The list then comes out shorter than the array, so positions in the two need not
            // match.
            continue;
        }
        switch (c.code) {
        case u'S': {
            CString text;
            if (ToText(cx, element, text))
                static_cast<std::vector<CString>*>(target)->push_back(std::move(text));
            break;
        }
        case u'd': {
            int n = 0;
            // Elements before the refused one stay in the target: [1, 2, 'x'] leaves 1 and 2
            // appended.
            if (!IsScriptInteger(element, n))
                return false;
            static_cast<std::vector<int>*>(target)->push_back(n);
            break;
        }
        case u'g': {
            double d = 0;
            if (!IsScriptNumber(element, d))
                return false;
            static_cast<std::vector<double>*>(target)->push_back(d);
            break;
        }
        default: break;
        }
    }
    return true;
}

// Invalid makes the caller report the argument's position; Silent fails the call without a
// message.
enum class Outcome { Ok, Invalid, Silent };

Outcome Convert(JSContext* cx, JS::HandleValue value, const argsdetail::Conversion& c, void* target)
{
    // With any other code the array flag has no effect: "%@B" reads the truthiness of the array
    // itself.
    if (c.array && (c.code == u'S' || c.code == u'd' || c.code == u'g')) {
        bool reported = false;
        if (ReadArray(cx, value, c, target, reported))
            return Outcome::Ok;
        return reported ? Outcome::Invalid : Outcome::Silent;
    }
    switch (c.code) {
    case u'B':
        *static_cast<bool*>(target) = JS::ToBoolean(value);
        return Outcome::Ok;
    case u'd': {
        // Read into a local first, so a refused value leaves the target as it was.
        int n = 0;
        if (!IsScriptInteger(value, n))
            return Outcome::Invalid;
        *static_cast<int*>(target) = n;
        return Outcome::Ok;
    }
    case u'g': {
        if (!value.isNumber())
            return Outcome::Invalid;
        // A NaN is written before it is refused.
        *static_cast<double*>(target) = value.toNumber();
        return std::isnan(value.toNumber()) ? Outcome::Invalid : Outcome::Ok;
    }
    case u'S': {
        CString text;
        if (!ToText(cx, value, text))
            return Outcome::Invalid;
        if (c.second != u'W')
            *static_cast<CString*>(target) = std::move(text);
        return Outcome::Ok;
    }
    case u'T':
        if (c.second == u'F') {
            SRGB color{};
            if (!JSValToSRGB(cx, value, color))
                return Outcome::Invalid;
            *static_cast<SRGB*>(target) = color;
            return Outcome::Ok;
        }
        if (c.second == u'C') {
            SCOORD twips = 0;
            if (!value.isNumber() || !PixelsToTwips(value.toNumber(), twips))
                return Outcome::Invalid;
            *static_cast<int*>(target) = twips;
            return Outcome::Ok;
        }
        // Any other letter after T is read as a plain object, matching the kind TargetKind gives
        // for it.
        [[fallthrough]];
    case u'O': {
        if (value.isNullOrUndefined())
            return Outcome::Invalid;
        // A primitive is wrapped: 5 arrives as a Number object.
        JSObject* obj = JS::ToObject(cx, value);
        if (!obj) {
            JS_ClearPendingException(cx);
            return Outcome::Invalid;
        }
        // The target is rooted, so the object survives a collection while later arguments are
        // converted.
        static_cast<JS::Rooted<JSObject*>*>(target)->set(obj);
        return Outcome::Ok;
    }
    default:
        return Outcome::Ok;
    }
}

}  // namespace

// k counts arguments and next counts targets; they part at a conversion that takes no target. With
// u"%S%?%*B" the third argument goes to the second target.
bool ReadArgsWithTargets(JSContext* cx, unsigned argc, const JS::Value* argv, const char16_t* methodName,
                         const char16_t* format, void* const* targets)
{
    unsigned k = 0;
    std::size_t next = 0;
    std::size_t i = 0;
    while (format[i] != 0) {
        if (format[i++] != u'%')
            continue;
        const argsdetail::Conversion c = argsdetail::ParseConversion(format, i);
        if (c.code == 0)
            break;
        const bool takesTarget = argsdetail::TargetKind(c) != ArgKind::None;
        // Only the count makes an argument absent: undefined passed explicitly is still converted,
        // and "%*O" refuses it.
        if (k >= argc) {
            if (c.optional) {
                // The skipped target still uses up its place, or a later conversion would be
                // paired with the wrong one.
                if (takesTarget)
                    ++next;
                continue;
            }
            ReportWrongArgumentCount(cx, methodName);
            return false;
        }
        void* target = takesTarget ? targets[next++] : nullptr;
        JS::RootedValue value(cx, argv[k]);
        // Advanced before the conversion so that the message counts from one: argv[0] is argument
        // 1.
        ++k;
        if (!target)
            continue;
        switch (Convert(cx, value, c, target)) {
        case Outcome::Ok: break;
        case Outcome::Invalid: ReportInvalidArgument(cx, methodName, static_cast<int>(k)); return false;
        case Outcome::Silent: return false;
        }
    }
    return true;
}

}  // namespace JSUtility
