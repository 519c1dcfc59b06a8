/*
 * Runs a script-literal regular expression over text, decodes letter-encoded text, turns script
 * arrays into string and point lists, and reads and writes the fields of an accessibility record.
 * No state is kept between calls; results go back through return values and reference parameters.
 * Values cross between script and model through JSValToCString, NewString, IsScriptInteger and
 * JSObjToSPOINT. The search and the array readers clear an exception raised while they compile,
 * match or read elements, so a caller that wants a script error has to report one itself.
 */
#include "JavaScript/Utility/JSScriptUtilities.h"

#include <algorithm>
#include <cstdio>

#include <js/Array.h>
#include <js/Conversions.h>
#include <js/PropertyAndElement.h>
#include <js/RegExp.h>
#include <js/RegExpFlags.h>

#include "ActionTextContainer/ActionTextContainer.h"
#include "JavaScript/Utility/JSUtilities.h"
#include "Panels/AccessibleInfo.h"
#include "mivrel/Time.h"

namespace JSUtility {

namespace {

// Both array converters cut longer arrays here without telling the caller. The length comes from
// script, so this also bounds the block JSObjectToPointArray allocates up front: a length of 6000
// gives 5120 points.
constexpr uint32_t kMaxArrayElements = 5120;

// Gathers the letters as bits and refuses an unknown or repeated one, so "gi" passes and "gig"
// fails at its second g. Empty text is valid and means no flags; `flags` is written only on
// success.
bool ParseFlags(const std::u16string& text, JS::RegExpFlags& flags)
{
    uint8_t bits = 0;
    for (char16_t c : text) {
        uint8_t bit = 0;
        switch (c) {
        case u'd': bit = JS::RegExpFlag::HasIndices; break;
        case u'g': bit = JS::RegExpFlag::Global; break;
        case u'i': bit = JS::RegExpFlag::IgnoreCase; break;
        case u'm': bit = JS::RegExpFlag::Multiline; break;
        case u's': bit = JS::RegExpFlag::DotAll; break;
        case u'u': bit = JS::RegExpFlag::Unicode; break;
        case u'y': bit = JS::RegExpFlag::Sticky; break;
        default: return false;
        }
        if (bits & bit)
            return false;
        bits |= bit;
    }
    flags = JS::RegExpFlags(bits);
    return true;
}

// The array's length when it is an integer above 0, else 0.
uint32_t PositiveLength(JSContext* cx, JS::HandleObject array)
{
    JS::RootedValue length(cx);
    // The length is an ordinary property read, so an object that is no array but has a fitting
    // "length" is accepted too.
    if (!array || !JS_GetProperty(cx, array, "length", &length))
        return 0;
    int count = 0;
    return IsScriptInteger(length, count) && count > 0 ? static_cast<uint32_t>(count) : 0;
}

}  // namespace

// `matchLength` is written only when a match is returned. The two optional results are reset
// first, so they hold their defaults on every early return.
int DoRegExp(JSContext* cx, const CString& text, const CString& pattern, int start, unsigned long& matchLength,
             bool* stopped, int* emptyAt)
{
    if (stopped)
        *stopped = false;
    if (emptyAt)
        *emptyAt = -1;
    const std::u16string literal = pattern.Str();
    // The last slash ends the source, so earlier ones belong to the pattern: "/a/b/g" has its last
    // slash at 4, which gives the source "a/b" and the flags "g".
    const size_t slash = literal.rfind(u'/');
    if (literal.size() < 2 || slash == 0 || slash == std::u16string::npos)
        return -2;
    const std::u16string source = literal.substr(1, slash - 1);
    JS::RegExpFlags flags;
    if (!ParseFlags(literal.substr(slash + 1), flags))
        return -2;
    JS::RootedObject expression(cx, JS::NewUCRegExpObject(cx, source.data(), source.size(), flags));
    if (!expression) {
        // A syntax error leaves an exception pending; it is cleared so that the caller sees only
        // the -2.
        JS_ClearPendingException(cx);
        return -2;
    }
    const std::u16string searched = text.Str();
    size_t index = start == -1 ? 0 : static_cast<size_t>(std::max(start, 0));
    // A start equal to the text's length is still searched, because an empty match can lie at the
    // very end.
    if (index > searched.size())
        return -1;
    // The false argument below asks the engine for the match array rather than a bare true, since
    // the matched text and its index are both needed.
    JS::RootedValue match(cx);
    // A search stopped by the runaway check (or any other failure) finds
    // nothing.
    if (!JS::ExecuteRegExpNoStatics(cx, expression, searched.data(), searched.size(), &index, false, &match)) {
        JS_ClearPendingException(cx);
        if (stopped)
            *stopped = true;
        return -1;
    }
    if (!match.isObject())
        return -1;
    JS::RootedObject result(cx, &match.toObject());
    JS::RootedValue whole(cx), at(cx);
    if (!JS_GetElement(cx, result, 0, &whole) || !whole.isString() || !JS_GetProperty(cx, result, "index", &at) ||
        !at.isNumber())
        return -1;
    const size_t length = JS_GetStringLength(whole.toString());
    if (length == 0) {
        if (emptyAt)
            *emptyAt = static_cast<int>(at.toNumber());
        return -1;
    }
    matchLength = static_cast<unsigned long>(length);
    return static_cast<int>(at.toNumber());
}

void DecodeBuffer(const CString& encoded, CString& decoded)
{
    const std::u16string in = encoded.Str();
    if (in.empty())
        return;
    size_t i = in[0] == u'\'' ? 1 : 0;
    std::u16string out;
    for (; i + 4 <= in.size(); i += 4) {
        char16_t unit = 0;
        // Each letter carries four bits, 'A' as 0 up to 'P' as 15, shifted in from the top: "AAEB"
        // gives 0, 0, 4, 1, which is 0x0041, the letter A.
        for (size_t k = 0; k < 4; ++k)
            unit = static_cast<char16_t>((unit << 4) | ((in[i + k] - u'A') & 0xF));
        if (unit == 0)
            break;
        out += unit;
    }
    decoded = CString(out);
}

void CTimeToHexString(const CTime& time, CString& text)
{
    char digits[16];
    // The cast keeps the low 32 bits, so the text has exactly eight digits: 255 seconds give
    // "000000ff".
    std::snprintf(digits, sizeof digits, "%08x", static_cast<uint32_t>(time.GetTime()));
    text = CString(digits);
}

bool JSObjectToStringArray(JSContext* cx, JS::HandleObject array, std::vector<CString>& strings)
{
    const uint32_t length = std::min(PositiveLength(cx, array), kMaxArrayElements);
    if (length == 0)
        return false;
    for (uint32_t i = 0; i < length; ++i) {
        JS::RootedValue element(cx);
        CString entry;
        // A hole in the array reads as undefined and yields the text "undefined"; a symbol has no
        // text and fails the whole array.
        if (!JS_GetElement(cx, array, i, &element) || !JSValToCString(cx, element, entry)) {
            JS_ClearPendingException(cx);
            strings.clear();
            return false;
        }
        strings.push_back(entry);
    }
    return true;
}

std::vector<SPOINT> JSObjectToPointArray(JSContext* cx, JS::HandleObject array)
{
    const uint32_t length = std::min(PositiveLength(cx, array), kMaxArrayElements);
    // Filled in advance so that a bad element can simply be skipped while the others keep the
    // positions they have in the script array.
    std::vector<SPOINT> points(length, SPOINT{0, 0});
    for (uint32_t i = 0; i < length; ++i) {
        JS::RootedValue element(cx);
        if (!JS_GetElement(cx, array, i, &element)) {
            JS_ClearPendingException(cx);
            continue;
        }
        if (!element.isObject())
            continue;
        JS::RootedObject point(cx, &element.toObject());
        // JSObjToSPOINT may store x before it fails on y, so it works on a local point and a
        // half-read one never reaches the result.
        SPOINT p{};
        if (JSObjToSPOINT(cx, point, p))
            points[i] = p;
    }
    return points;
}

bool ActionScriptToJSVal(JSContext* cx, CActionTextContainer& container, JS::MutableHandleValue out)
{
    JSString* text = NewString(cx, container.GetActionText());
    if (!text)
        return false;
    out.setString(text);
    return true;
}

bool JSValToActionScript(JSContext* cx, JS::HandleValue value, CActionTextContainer& container)
{
    CString text;
    // The conversion comes before the replacement, so a value without text leaves the container
    // untouched.
    if (!JSValToCString(cx, value, text))
        return false;
    container.ReplaceActionText(text, false);
    return true;
}

// The getter and setter below do not consult this table; a caller that wants these limits must ask
// here first.
bool AccessibilityIdOffered(int kind, int id)
{
    switch (kind) {
    case kAccessibleMovieClip:
    case kAccessibleCompiledClip:
        return id >= 0 && id <= 5;
    case kAccessibleButton:
    case kAccessibleInputText:
        return id >= 0 && id <= 4;
    case kAccessibleDynamicText:
        return id == 1 || id == 3 || id == 4;
    case kAccessibleDocument:
        return id == 0 || id == 1 || id == 4 || id == 5 || id == 6;
    default:
        return false;
    }
}

bool GetAccessibilityProperty(JSContext* cx, const CAccessibleInfo& record, int id, JS::MutableHandleValue out)
{
    auto text = [&](const CString& value) {
        JSString* str = NewString(cx, value);
        if (str)
            out.setString(str);
        return str != nullptr;
    };
    switch (id) {
    case 0: return text(record.GetAccName());
    case 1: return text(record.GetAccDescription());
    case 2: return text(record.GetAccShortcut());
    case 3: {
        const std::u16string index = record.GetAccRelativeTabIndex().Str();
        unsigned long value = 0;
        // The tab index is kept as text and only its leading digits count: "12a" gives 12, and
        // empty text gives 0. The result is then cut to 16 bits, so "65537" reads as 1.
        for (char16_t c : index) {
            if (c < u'0' || c > u'9')
                break;
            value = (value * 10 + (c - u'0')) & 0xFFFFFFFFul;
        }
        out.setInt32(static_cast<uint16_t>(value));
        return true;
    }
    case 4: out.setBoolean(record.GetAccIsSilent()); return true;
    case 5: out.setBoolean(record.GetAccForceSimple()); return true;
    // The record stores the negative form; SetAccessibilityProperty inverts it the same way.
    case 6: out.setBoolean(!record.GetAccNoAutoLabeling()); return true;
    default: return false;
    }
}

bool SetAccessibilityProperty(JSContext* cx, CAccessibleInfo& record, CDocumentPage* page, int id,
                              JS::HandleValue value)
{
    if (!page || id < 0 || id > 6)
        return false;
    // The record is written as a whole, so all seven values are read first, one is replaced, and
    // the full set goes back.
    bool silent = record.GetAccIsSilent();
    CString name = record.GetAccName();
    CString description = record.GetAccDescription();
    CString shortcut = record.GetAccShortcut();
    CString tabIndex = record.GetAccRelativeTabIndex();
    bool forceSimple = record.GetAccForceSimple();
    bool noAutoLabel = record.GetAccNoAutoLabeling();
    const bool truth = JS::ToBoolean(value);
    if (id <= 3) {
        // True here means the request was dealt with, not that something changed.
        if (silent)
            return true;
        CString text;
        if (!JSValToCString(cx, value, text)) {
            JS_ClearPendingException(cx);
            return true;
        }
        // The order must follow ids 0 to 3; the range check at the top keeps the index inside the
        // table.
        CString* fields[] = {&name, &description, &shortcut, &tabIndex};
        *fields[id] = text;
    } else if (id == 4) {
        // Handled before the silent test that follows, otherwise a silent record could never be
        // made audible again.
        silent = truth;
    } else if (silent) {
        return true;
    } else if (id == 5) {
        forceSimple = truth;
    } else {
        noAutoLabel = !truth;
    }
    record.SetAccessibiltyInfo(silent, name, description, shortcut, tabIndex, forceSimple, noAutoLabel, page);
    return true;
}

}  // namespace JSUtility
