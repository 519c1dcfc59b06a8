/*
 * Holds property lists as sorted maps of typed values and converts them to and from XML text and
 * files. A dictionary value owns a nested list, so lists form trees that are copied deeply.
 * Writing walks the tree into a string, carrying a path for error messages; reading lets libxml2
 * build a document and walks that into a new list. The caller's list is replaced once the whole
 * text has been read, and a save goes through a temporary file renamed over the old one. Failures
 * in either direction are raised as PropListError, which a quiet load turns into false.
 */
#include "revozodod/PropList.h"

#include "revozodod/Base64.h"
#include "revozodod/Errors.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

namespace revozodod::proplist {

// =================================================================== Value

Value::Value() = default;
Value::Value(bool value) : m_kind(Kind::Bool), m_bool(value) {}
Value::Value(std::int32_t value) : m_kind(Kind::Integer), m_integer(value) {}
Value::Value(std::int64_t value) : m_kind(Kind::Integer), m_integer(value) {}
Value::Value(double value) : m_kind(Kind::Real), m_real(value) {}
// A null pointer becomes the empty string.
Value::Value(const char* utf8) : m_kind(Kind::String), m_string(utf8 ? utf8 : "") {}
Value::Value(UTF8String utf8) : m_kind(Kind::String), m_string(std::move(utf8)) {}
// A date shares the integer field; the kind alone tells a date from a number.
Value::Value(Date value) : m_kind(Kind::Date), m_integer(value.seconds) {}
Value::Value(Data value) : m_kind(Kind::Data), m_data(std::move(value)) {}
Value::Value(Array value) : m_kind(Kind::Array), m_array(std::move(value)) {}
Value::Value(PropList value) : m_kind(Kind::Dict), m_dict(std::make_unique<PropList>(std::move(value))) {}

// The nested list is held by pointer, so it is cloned here; values of other kinds have none and
// keep the null.
Value::Value(const Value& other)
    : m_kind(other.m_kind), m_bool(other.m_bool), m_integer(other.m_integer), m_real(other.m_real),
      m_string(other.m_string), m_data(other.m_data), m_array(other.m_array),
      m_dict(other.m_dict ? std::make_unique<PropList>(*other.m_dict) : nullptr)
{
}

Value::Value(Value&& other) noexcept = default;

Value& Value::operator=(const Value& other)
{
    if (this != &other) {
        // The copy is finished before the old content goes. An exception while copying thus leaves
        // this value unchanged, and a value can be assigned from a part of itself, such as an
        // element of its own array.
        Value copy(other);
        *this = std::move(copy);
    }
    return *this;
}

Value& Value::operator=(Value&& other) noexcept = default;
Value::~Value() = default;

namespace {

const char* KindName(Value::Kind kind)
{
    switch (kind) {
    case Value::Kind::Dict: return "dict";
    case Value::Kind::Array: return "array";
    case Value::Kind::String: return "string";
    case Value::Kind::Integer: return "integer";
    case Value::Kind::Real: return "real";
    case Value::Kind::Bool: return "bool";
    case Value::Kind::Date: return "date";
    case Value::Kind::Data: return "data";
    }
    return "?";
}

void Expect(Value::Kind actual, Value::Kind wanted)
{
    // The kinds must match exactly; the one conversion between kinds is made by AsReal before it
    // comes here.
    if (actual != wanted)
        ThrowPropListError(std::string("A property-list value of kind ") + KindName(actual) +
                           " was read as " + KindName(wanted));
}

} // namespace

bool Value::AsBool() const { Expect(m_kind, Kind::Bool); return m_bool; }
std::int64_t Value::AsInteger() const { Expect(m_kind, Kind::Integer); return m_integer; }
double Value::AsReal() const
{
    // An integer is accepted as a real, since a whole number may have been stored as either.
    // Beyond 2^53 the result can be rounded: 9007199254740993 reads as 9007199254740992.
    if (m_kind == Kind::Integer)
        return static_cast<double>(m_integer);
    Expect(m_kind, Kind::Real);
    return m_real;
}
const UTF8String& Value::AsString() const { Expect(m_kind, Kind::String); return m_string; }
Date Value::AsDate() const { Expect(m_kind, Kind::Date); return Date{m_integer}; }
const Data& Value::AsData() const { Expect(m_kind, Kind::Data); return m_data; }
const Array& Value::AsArray() const { Expect(m_kind, Kind::Array); return m_array; }
Array& Value::AsArray() { Expect(m_kind, Kind::Array); return m_array; }
const PropList& Value::AsDict() const { Expect(m_kind, Kind::Dict); return *m_dict; }
PropList& Value::AsDict() { Expect(m_kind, Kind::Dict); return *m_dict; }

bool Value::operator==(const Value& other) const
{
    // Kinds are compared first, so the integer 1 and the real 1.0 are unequal although AsReal
    // gives the same number for both.
    if (m_kind != other.m_kind)
        return false;
    switch (m_kind) {
    case Kind::Dict: return *m_dict == *other.m_dict;
    case Kind::Array: return m_array == other.m_array;
    case Kind::String: return m_string == other.m_string;
    case Kind::Integer:
    case Kind::Date: return m_integer == other.m_integer;
    // NaN is unequal to itself, so a list that holds one does not even equal its own copy.
    case Kind::Real: return m_real == other.m_real;
    case Kind::Bool: return m_bool == other.m_bool;
    case Kind::Data: return m_data == other.m_data;
    }
    return false;
}

// ================================================================ PropList

struct PropList::Impl {
    // The map sorts keys by their bytes, so Keys and the written text have the same order whatever
    // the order of insertion. Its nodes stay put: a pointer from Find outlives the insertion of
    // other keys and ends when its own entry is removed.
    std::map<UTF8String, Value> values;
};

PropList::PropList() : m_impl(std::make_unique<Impl>()) {}
PropList::PropList(const PropList& other) : m_impl(std::make_unique<Impl>(*other.m_impl)) {}
// The new list starts with an empty state of its own and swaps it with the source. The source is
// left as a valid empty list, and the other methods can use m_impl without a null test.
PropList::PropList(PropList&& other) noexcept : m_impl(std::make_unique<Impl>())
{
    m_impl.swap(other.m_impl);
}
PropList& PropList::operator=(const PropList& other)
{
    if (this != &other)
        m_impl = std::make_unique<Impl>(*other.m_impl);
    return *this;
}
PropList& PropList::operator=(PropList&& other) noexcept
{
    m_impl.swap(other.m_impl); // other keeps a valid (our old) state
    return *this;
}
PropList::~PropList() = default;

bool PropList::IsEmpty() const { return m_impl->values.empty(); }
std::size_t PropList::Size() const { return m_impl->values.size(); }
bool PropList::HasKey(const UTF8String& key) const { return m_impl->values.count(key) != 0; }
void PropList::Remove(const UTF8String& key) { m_impl->values.erase(key); }
void PropList::Clear() { m_impl->values.clear(); }

std::vector<UTF8String> PropList::Keys() const
{
    std::vector<UTF8String> keys;
    keys.reserve(m_impl->values.size());
    for (const auto& [key, value] : m_impl->values)
        keys.push_back(key);
    return keys;
}

// Null means the key is absent. The pointer goes into the list itself, so it must not be used
// after the entry is removed or the list cleared.
const Value* PropList::Find(const UTF8String& key) const
{
    const auto it = m_impl->values.find(key);
    return it == m_impl->values.end() ? nullptr : &it->second;
}

Value* PropList::Find(const UTF8String& key)
{
    const auto it = m_impl->values.find(key);
    return it == m_impl->values.end() ? nullptr : &it->second;
}

bool PropList::operator==(const PropList& other) const
{
    return m_impl->values == other.m_impl->values;
}

// Declares v as the entry of the key and leaves the calling method with false when the entry is
// missing or of another kind. It runs before out is written, so out keeps its value on failure. It
// expects a parameter named key and can stand once in a scope, because it declares a variable.
#define REVOZODOD_FIND_KIND(kind)                                                                  \
    const Value* v = Find(key);                                                                    \
    if (!v || v->GetKind() != Value::Kind::kind)                                                   \
        return false

bool PropList::GetValue(const UTF8String& key, bool& out) const
{
    REVOZODOD_FIND_KIND(Bool);
    out = v->AsBool();
    return true;
}

bool PropList::GetValue(const UTF8String& key, std::int32_t& out) const
{
    REVOZODOD_FIND_KIND(Integer);
    const std::int64_t n = v->AsInteger();
    // A number that does not fit is refused and not cut: a stored 3000000000 gives false here but
    // can be read as a 64-bit integer.
    if (n < INT32_MIN || n > INT32_MAX)
        return false;
    out = static_cast<std::int32_t>(n);
    return true;
}

bool PropList::GetValue(const UTF8String& key, std::int64_t& out) const
{
    REVOZODOD_FIND_KIND(Integer);
    out = v->AsInteger();
    return true;
}

bool PropList::GetValue(const UTF8String& key, double& out) const
{
    // The macro is not used here because two kinds are accepted.
    const Value* v = Find(key);
    if (!v || (v->GetKind() != Value::Kind::Real && v->GetKind() != Value::Kind::Integer))
        return false;
    out = v->AsReal();
    return true;
}

// Goes through the double overload, so integers are accepted as well; a value stored by the float
// overload of SetValue comes back as the same float.
bool PropList::GetValue(const UTF8String& key, float& out) const
{
    double d;
    if (!GetValue(key, d))
        return false;
    out = static_cast<float>(d);
    return true;
}

bool PropList::GetValue(const UTF8String& key, UTF8String& out) const
{
    REVOZODOD_FIND_KIND(String);
    out = v->AsString();
    return true;
}

bool PropList::GetValue(const UTF8String& key, UTF16String& out) const
{
    REVOZODOD_FIND_KIND(String);
    out = utility::UTF8to16(v->AsString());
    return true;
}

bool PropList::GetValue(const UTF8String& key, std::vector<std::int32_t>& out) const
{
    REVOZODOD_FIND_KIND(Array);
    // The numbers are gathered aside, so an item of another kind or out of range late in the array
    // leaves out as it was.
    std::vector<std::int32_t> numbers;
    for (const Value& item : v->AsArray()) {
        if (item.GetKind() != Value::Kind::Integer)
            return false;
        const std::int64_t n = item.AsInteger();
        if (n < INT32_MIN || n > INT32_MAX)
            return false;
        numbers.push_back(static_cast<std::int32_t>(n));
    }
    out = std::move(numbers);
    return true;
}

bool PropList::GetValue(const UTF8String& key, Date& out) const
{
    REVOZODOD_FIND_KIND(Date);
    out = v->AsDate();
    return true;
}

bool PropList::GetValue(const UTF8String& key, Data& out) const
{
    REVOZODOD_FIND_KIND(Data);
    out = v->AsData();
    return true;
}

bool PropList::GetValue(const UTF8String& key, Array& out) const
{
    REVOZODOD_FIND_KIND(Array);
    out = v->AsArray();
    return true;
}

bool PropList::GetValue(const UTF8String& key, PropList& out) const
{
    REVOZODOD_FIND_KIND(Dict);
    // The caller may pass the stored dictionary itself, which needs no copy. Passing this list
    // works too, because the assignment copies the nested list before releasing the old content.
    if (&v->AsDict() != &out)
        out = v->AsDict();
    return true;
}

#undef REVOZODOD_FIND_KIND

// The other overloads end here. An existing entry is replaced whatever its kind, so a key can
// change from a string to a number.
void PropList::SetValue(const UTF8String& key, const Value& value)
{
    m_impl->values.insert_or_assign(key, value);
}

void PropList::SetValue(const UTF8String& key, bool value) { SetValue(key, Value(value)); }
void PropList::SetValue(const UTF8String& key, std::int32_t value) { SetValue(key, Value(value)); }
void PropList::SetValue(const UTF8String& key, std::int64_t value) { SetValue(key, Value(value)); }
void PropList::SetValue(const UTF8String& key, double value) { SetValue(key, Value(value)); }

void PropList::SetValue(const UTF8String& key, float value)
{
    // Keep the float's own shortest decimal form, so that "0.1f" is written as
    // 0.1 and reads back as the same float.
    char buffer[32];
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, value);
    // Widening 0.1f directly would give 0.10000000149011612; its shortest text "0.1" parses to the
    // double 0.1. Starting from the widened value leaves something usable in d should the parse
    // store nothing.
    double d = value;
    std::from_chars(buffer, written.ptr, d);
    SetValue(key, Value(d));
}

void PropList::SetValue(const UTF8String& key, const char* utf8) { SetValue(key, Value(utf8)); }
void PropList::SetValue(const UTF8String& key, const UTF8String& value) { SetValue(key, Value(value)); }
void PropList::SetValue(const UTF8String& key, const char16_t* utf16)
{
    // Null is stored as an empty string, as in the UTF-8 overload.
    SetValue(key, Value(utility::UTF16to8(utf16 ? utf16 : u"")));
}
void PropList::SetValue(const UTF8String& key, const UTF16String& value)
{
    SetValue(key, Value(utility::UTF16to8(value)));
}

void PropList::SetValue(const UTF8String& key, const std::vector<std::int32_t>& value)
{
    Array items;
    items.reserve(value.size());
    for (std::int32_t n : value)
        items.emplace_back(n);
    SetValue(key, Value(std::move(items)));
}

void PropList::SetValue(const UTF8String& key, Date value) { SetValue(key, Value(value)); }
void PropList::SetValue(const UTF8String& key, const Data& value) { SetValue(key, Value(value)); }
void PropList::SetValue(const UTF8String& key, const Array& value) { SetValue(key, Value(value)); }
void PropList::SetValue(const UTF8String& key, const PropList& value) { SetValue(key, Value(value)); }

// ========================================================= dates and base64

namespace {

// Days since 1970-01-01 of a civil date (proleptic Gregorian).
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d)
{
    // Years are counted from March, so the leap day falls at the end of a year; January and
    // February belong to the year before. For 1970-01-01, y becomes 1969, era 4, yoe 369, doy 306
    // and doe 135080, and 4 * 146097 + 135080 - 719468 is 0.
    y -= m <= 2;
    // Integer division truncates toward zero, so negative years are shifted first to round down;
    // yoe then stays within 0 to 399.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

// The inverse of DaysFromCivil, through the same years from March and 400-year eras of 146097
// days. Day 0 gives era 4, doe 135080, yoe 369, doy 306 and mp 10, hence day 1 of month 1; the
// last step then raises 1969 to 1970.
void CivilFromDays(std::int64_t z, std::int64_t& y, unsigned& m, unsigned& d)
{
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    y = static_cast<std::int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    y += m <= 2;
}

bool IsLeap(std::int64_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

unsigned DaysInMonth(std::int64_t y, unsigned m)
{
    static const unsigned kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month indexes the table unchecked and must be 1 to 12.
    return m == 2 && IsLeap(y) ? 29 : kDays[m - 1];
}

constexpr std::int64_t kFirstDateSeconds = -62167219200;  // 0000-01-01T00:00:00Z
constexpr std::int64_t kLastDateSeconds = 253402300799;   // 9999-12-31T23:59:59Z

bool FormatDate(std::int64_t seconds, std::string& out)
{
    // The limits keep the year at four digits, the one form ParseDate reads back.
    if (seconds < kFirstDateSeconds || seconds > kLastDateSeconds)
        return false;
    std::int64_t days = seconds / 86400;
    std::int64_t rest = seconds % 86400;
    // Division truncates toward zero, so times before 1970 need a borrowed day: -1 gives day 0 and
    // rest -1, corrected to day -1 and 86399, which is 1969-12-31T23:59:59Z.
    if (rest < 0) {
        rest += 86400;
        --days;
    }
    std::int64_t y;
    unsigned m, d;
    CivilFromDays(days, y, m, d);
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%04d-%02u-%02uT%02d:%02d:%02dZ", static_cast<int>(y), m, d,
                  static_cast<int>(rest / 3600), static_cast<int>(rest / 60 % 60), static_cast<int>(rest % 60));
    out = buffer;
    return true;
}

// Accepts one fixed form of 20 characters in UTC; fractions of a second and other time zones are
// refused. The result is stored after the last check, so a refused text leaves seconds untouched.
bool ParseDate(std::string_view text, std::int64_t& seconds)
{
    // YYYY-MM-DDTHH:MM:SSZ
    if (text.size() != 20 || text[4] != '-' || text[7] != '-' || text[10] != 'T' || text[13] != ':' ||
        text[16] != ':' || text[19] != 'Z')
        return false;
    const auto number = [&](std::size_t at, std::size_t len, int& out) {
        // The digits are checked first because from_chars would take a minus sign or stop early at
        // a letter and still report success.
        for (std::size_t k = at; k < at + len; ++k)
            if (text[k] < '0' || text[k] > '9')
                return false;
        return std::from_chars(text.data() + at, text.data() + at + len, out).ec == std::errc();
    };
    int y, mo, d, h, mi, s;
    if (!number(0, 4, y) || !number(5, 2, mo) || !number(8, 2, d) || !number(11, 2, h) ||
        !number(14, 2, mi) || !number(17, 2, s))
        return false;
    // The order matters: the month is checked before DaysInMonth uses it as an index. A leap
    // second, written as 60, is refused.
    if (mo < 1 || mo > 12 || d < 1 || static_cast<unsigned>(d) > DaysInMonth(y, static_cast<unsigned>(mo)) ||
        h > 23 || mi > 59 || s > 59)
        return false;
    seconds = DaysFromCivil(y, static_cast<unsigned>(mo), static_cast<unsigned>(d)) * 86400 +
              h * 3600 + mi * 60 + s;
    return true;
}

// ================================================================= writing

// Appends text as XML character data; refuses what XML cannot hold.
void AppendEscaped(std::string& out, std::string_view text, const std::string& where)
{
    // Checked for the whole text before the loop, which can then work on single bytes and copy
    // longer sequences through unchanged.
    if (!utility::IsValidUTF8(text))
        ThrowPropListError("Cannot write ill-formed UTF-8 text in a property list at " + where);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '\r': out += "&#13;"; break; // a reader would turn a bare CR into LF
        default:
            if (c < 0x20 && c != '\t' && c != '\n')
                ThrowPropListError("Cannot write the control character " + std::to_string(c) +
                                   " in a property list at " + where);
            // U+FFFE and U+FFFF (EF BF BE, EF BF BF) are not XML characters.
            if (c == 0xEF && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0xBF &&
                (static_cast<unsigned char>(text[i + 2]) & 0xFE) == 0xBE)
                ThrowPropListError("Cannot write a non-character in a property list at " + where);
            out += static_cast<char>(c);
        }
    }
}

// Declared ahead because dictionaries and values write each other. The where argument grows with
// the descent, as in "/fonts[2]/size", and is used in error messages.
void WriteValue(std::string& out, const Value& value, int depth, const std::string& where);

void Indent(std::string& out, int depth)
{
    out.append(static_cast<std::size_t>(depth), '\t');
}

void WriteDict(std::string& out, const PropList& list, int depth, const std::string& where)
{
    // The limit also bounds the recursion between WriteDict and WriteValue.
    if (depth > kMaxNestingDepth)
        ThrowPropListError("A property list nests deeper than " + std::to_string(kMaxNestingDepth) +
                           " levels at " + where);
    if (list.IsEmpty()) {
        Indent(out, depth);
        out += "<dict/>\n";
        return;
    }
    Indent(out, depth);
    out += "<dict>\n";
    for (const UTF8String& key : list.Keys()) {
        const std::string inner = where + "/" + key;
        Indent(out, depth + 1);
        out += "<key>";
        AppendEscaped(out, key, inner);
        out += "</key>\n";
        // Find cannot return null here: the key has just come from the same list.
        WriteValue(out, *list.Find(key), depth + 1, inner);
    }
    Indent(out, depth);
    out += "</dict>\n";
}

void WriteValue(std::string& out, const Value& value, int depth, const std::string& where)
{
    // Containers are handled first because they span several lines and indent themselves; the leaf
    // kinds below share one indentation and fit on one line.
    switch (value.GetKind()) {
    case Value::Kind::Dict:
        WriteDict(out, value.AsDict(), depth, where);
        return;
    case Value::Kind::Array: {
        if (depth > kMaxNestingDepth)
            ThrowPropListError("A property list nests deeper than " + std::to_string(kMaxNestingDepth) +
                               " levels at " + where);
        const Array& items = value.AsArray();
        Indent(out, depth);
        if (items.empty()) {
            out += "<array/>\n";
            return;
        }
        out += "<array>\n";
        for (std::size_t i = 0; i < items.size(); ++i)
            WriteValue(out, items[i], depth + 1, where + "[" + std::to_string(i) + "]");
        Indent(out, depth);
        out += "</array>\n";
        return;
    }
    default:
        break;
    }
    Indent(out, depth);
    switch (value.GetKind()) {
    case Value::Kind::String:
        out += "<string>";
        AppendEscaped(out, value.AsString(), where);
        out += "</string>\n";
        break;
    case Value::Kind::Integer:
        out += "<integer>" + std::to_string(value.AsInteger()) + "</integer>\n";
        break;
    case Value::Kind::Real: {
        const double d = value.AsReal();
        std::string text;
        // These spellings are the ones ReadValue accepts for values without digits.
        if (std::isnan(d)) {
            text = "nan";
        } else if (std::isinf(d)) {
            text = d > 0 ? "inf" : "-inf";
        } else {
            char buffer[64];
            // Without a precision, to_chars gives the shortest text that reads back as the same
            // double, whatever the C locale. 2.0 is written as "2" and stays a real through its
            // element name.
            const auto written = std::to_chars(buffer, buffer + sizeof buffer, d);
            text.assign(buffer, written.ptr);
        }
        out += "<real>" + text + "</real>\n";
        break;
    }
    case Value::Kind::Bool:
        out += value.AsBool() ? "<true/>\n" : "<false/>\n";
        break;
    case Value::Kind::Date: {
        std::string text;
        if (!FormatDate(value.AsDate().seconds, text))
            ThrowPropListError("Cannot write a date outside the years 0 to 9999 at " + where);
        out += "<date>" + text + "</date>\n";
        break;
    }
    case Value::Kind::Data:
        out += "<data>" + EncodeBase64(value.AsData()) + "</data>\n";
        break;
    default:
        break;
    }
}

// ================================================================= reading

struct ParseGuard {
    // Set by the callback and read after the parse, so that the error can name the entity as the
    // cause.
    bool entityDeclared = false;
};

// An entity declaration of any kind ends the parse: nothing in a property
// list needs one, and refusing them rules out external entities and
// expansion bombs alike.
void RefuseEntityDecl(void* ctx, const xmlChar*, int, const xmlChar*, const xmlChar*, xmlChar*)
{
    // The library hands its callbacks the parser context, so the guard travels in the context's
    // private field.
    auto* parser = static_cast<xmlParserCtxtPtr>(ctx);
    if (auto* guard = static_cast<ParseGuard*>(parser->_private))
        guard->entityDeclared = true;
    xmlStopParser(parser);
}

xmlParserInputPtr RefuseExternalEntity(void*, const xmlChar*, const xmlChar*)
{
    // Null gives the parser no input, so nothing outside the text is opened.
    return nullptr;
}

// A document type line that names a DTD can therefore stand in the text without the DTD being
// loaded.
void IgnoreExternalSubset(void*, const xmlChar*, const xmlChar*, const xmlChar*) {}

void DropGenericMessage(void*, const char*, ...) {}

// Keeps the XML library's context-free messages (encoding failures) off the
// standard error stream while a list is read; the error comes back through
// the parser context instead. The handler is per thread in the library.
class QuietGenericErrors {
public:
    // The handler and context in force are remembered and put back by the destructor, also when an
    // exception leaves the reading. Copying is ruled out because a second destructor would restore
    // them again.
    QuietGenericErrors() : m_handler(xmlGenericError), m_context(xmlGenericErrorContext)
    {
        xmlSetGenericErrorFunc(nullptr, DropGenericMessage);
    }
    ~QuietGenericErrors() { xmlSetGenericErrorFunc(m_context, m_handler); }
    QuietGenericErrors(const QuietGenericErrors&) = delete;
    QuietGenericErrors& operator=(const QuietGenericErrors&) = delete;

private:
    xmlGenericErrorFunc m_handler;
    void* m_context;
};

bool IsBlankText(const xmlChar* text)
{
    // Missing content counts as blank; otherwise the four characters that XML treats as white
    // space do.
    if (!text)
        return true;
    for (; *text; ++text)
        if (*text != ' ' && *text != '\t' && *text != '\n' && *text != '\r')
            return false;
    return true;
}

std::string NodeWhere(const xmlNode* node)
{
    return "<" + std::string(reinterpret_cast<const char*>(node->name)) + "> on line " +
           std::to_string(xmlGetLineNo(node));
}

// Being marked noreturn lets functions with a result end in a call to it without a return
// statement.
[[noreturn]] void Fail(const xmlNode* node, const std::string& what)
{
    ThrowPropListError("Property list: " + what + " at " + NodeWhere(node));
}

bool NameIs(const xmlNode* node, const char* name)
{
    return std::strcmp(reinterpret_cast<const char*>(node->name), name) == 0;
}

// The element children of a container; blank text and comments are passed
// over, anything else is a fault.
std::vector<const xmlNode*> ElementChildren(const xmlNode* node)
{
    std::vector<const xmlNode*> children;
    for (const xmlNode* c = node->children; c; c = c->next) {
        switch (c->type) {
        case XML_ELEMENT_NODE:
            children.push_back(c);
            break;
        case XML_TEXT_NODE:
            // The indentation between elements arrives as text nodes too, so blank text must pass.
            if (!IsBlankText(c->content))
                Fail(node, "text between elements");
            break;
        case XML_COMMENT_NODE:
        case XML_PI_NODE:
            break;
        // An entity reference ends up here, for example.
        default:
            Fail(node, "unexpected content");
        }
    }
    return children;
}

// The text of a leaf element: text and CDATA only.
std::string LeafText(const xmlNode* node)
{
    std::string text;
    for (const xmlNode* c = node->children; c; c = c->next) {
        switch (c->type) {
        case XML_TEXT_NODE:
        case XML_CDATA_SECTION_NODE:
            // The pieces are joined, so a comment in the middle does not split a value: "ab", a
            // comment and "cd" read as "abcd".
            if (c->content)
                text += reinterpret_cast<const char*>(c->content);
            break;
        case XML_COMMENT_NODE:
        case XML_PI_NODE:
            break;
        default:
            Fail(node, "an element or entity inside a text value");
        }
    }
    if (!utility::IsValidUTF8(text))
        Fail(node, "ill-formed UTF-8 text");
    return text;
}

// The result is a view into the given text and must not outlive it.
std::string_view Trim(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\n' || s.front() == '\r'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\n' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

Value ReadValue(const xmlNode* node, int depth);

PropList ReadDict(const xmlNode* node, int depth)
{
    // Checked before descending, so a deeply nested text cannot exhaust the stack through these
    // recursive readers.
    if (depth > kMaxNestingDepth)
        Fail(node, "nesting deeper than " + std::to_string(kMaxNestingDepth) + " levels");
    PropList list;
    const std::vector<const xmlNode*> children = ElementChildren(node);
    // Children come in pairs, the key at i and its value at i + 1. The last-index test must
    // precede the access to the value, or an odd count would read past the end.
    for (std::size_t i = 0; i < children.size(); i += 2) {
        if (!NameIs(children[i], "key"))
            Fail(children[i], "a value without its key");
        if (i + 1 == children.size())
            Fail(children[i], "a key without its value");
        // Key text is taken as it stands, blanks included. When a key occurs twice, the later
        // value replaces the earlier one.
        list.SetValue(LeafText(children[i]), ReadValue(children[i + 1], depth + 1));
    }
    return list;
}

Value ReadValue(const xmlNode* node, int depth)
{
    if (depth > kMaxNestingDepth)
        Fail(node, "nesting deeper than " + std::to_string(kMaxNestingDepth) + " levels");
    if (NameIs(node, "dict"))
        return Value(ReadDict(node, depth));
    if (NameIs(node, "array")) {
        Array items;
        for (const xmlNode* child : ElementChildren(node))
            items.push_back(ReadValue(child, depth + 1));
        return Value(std::move(items));
    }
    if (NameIs(node, "string"))
        return Value(LeafText(node));
    if (NameIs(node, "true") || NameIs(node, "false")) {
        if (!Trim(LeafText(node)).empty())
            Fail(node, "text inside a boolean");
        return Value(NameIs(node, "true"));
    }
    const std::string text = LeafText(node);
    // The view points into text, which therefore has to be a named variable.
    const std::string_view t = Trim(text);
    if (NameIs(node, "integer")) {
        std::string_view digits = t;
        // from_chars does not take a plus sign, so it is removed first.
        if (!digits.empty() && digits.front() == '+')
            digits.remove_prefix(1);
        std::int64_t n = 0;
        const auto result = std::from_chars(digits.data(), digits.data() + digits.size(), n);
        // Tested before the general check so that 9223372036854775808, one above the limit, is
        // reported as too large and not as malformed.
        if (result.ec == std::errc::result_out_of_range)
            Fail(node, "an integer outside 64 bits");
        // The end pointer must reach the end of the text, or "12abc" would be read as 12.
        if (digits.empty() || result.ec != std::errc() || result.ptr != digits.data() + digits.size())
            Fail(node, "a malformed integer");
        return Value(n);
    }
    if (NameIs(node, "real")) {
        if (t == "nan")
            return Value(std::numeric_limits<double>::quiet_NaN());
        if (t == "inf" || t == "+inf")
            return Value(std::numeric_limits<double>::infinity());
        if (t == "-inf")
            return Value(-std::numeric_limits<double>::infinity());
        std::string_view digits = t;
        if (!digits.empty() && digits.front() == '+')
            digits.remove_prefix(1);
        double d = 0;
        const auto result = std::from_chars(digits.data(), digits.data() + digits.size(), d);
        if (result.ec == std::errc::result_out_of_range)
            Fail(node, "a real number out of range");
        // from_chars also knows other spellings of infinity and NaN, such as "infinity"; the
        // finite test refuses them, leaving the exact forms above.
        if (digits.empty() || result.ec != std::errc() || result.ptr != digits.data() + digits.size() ||
            !std::isfinite(d))
            Fail(node, "a malformed real number");
        return Value(d);
    }
    if (NameIs(node, "date")) {
        std::int64_t seconds = 0;
        if (!ParseDate(t, seconds))
            Fail(node, "a malformed date");
        return Value(Date{seconds});
    }
    if (NameIs(node, "data")) {
        Data bytes;
        if (!DecodeBase64(text, bytes))
            Fail(node, "malformed base64 data");
        return Value(std::move(bytes));
    }
    Fail(node, "an unknown element");
}

PropList ReadDocument(std::string_view xmlText)
{
    // The library takes the length as an int, so a longer text would be cut by the cast below.
    if (xmlText.size() > static_cast<std::size_t>(INT_MAX))
        ThrowPropListError("Property list: the text is too long");

    // A static local is initialised once, even when several threads arrive together, so the
    // library is set up before its first use here.
    static const bool initialised = (xmlInitParser(), true);
    (void)initialised;
    QuietGenericErrors quiet;
    xmlParserCtxtPtr parser = xmlNewParserCtxt();
    if (!parser)
        ThrowPropListError("Property list: out of memory");
    ParseGuard guard;
    // The guard must outlive the parse that writes to it; the context is freed below while the
    // guard is still in scope.
    parser->_private = &guard;
    parser->sax->entityDecl = RefuseEntityDecl;
    parser->sax->resolveEntity = RefuseExternalEntity;
    parser->sax->externalSubset = IgnoreExternalSubset;

    // No network, no DTD loading, no entity substitution; the default limits
    // on depth and text size stay on (no XML_PARSE_HUGE).
    const int options = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_NOCDATA;
    xmlDocPtr doc = xmlCtxtReadMemory(parser, xmlText.data(), static_cast<int>(xmlText.size()),
                                      "proplist.xml", nullptr, options);
    std::string error;
    // Asked first, because stopping the parser makes the document count as malformed too and would
    // hide the real cause.
    if (guard.entityDeclared) {
        error = "Property list: entity declarations are not allowed";
    } else if (!doc || !parser->wellFormed) {
        // The error record belongs to the parser context, so its text is copied into a string
        // before the context is freed.
        const xmlError* e = xmlCtxtGetLastError(parser);
        error = "Property list: malformed XML";
        if (e && e->message) {
            std::string message = e->message;
            while (!message.empty() && message.back() == '\n')
                message.pop_back();
            error += " on line " + std::to_string(e->line) + ": " + message;
        }
    }
    xmlFreeParserCtxt(parser);
    if (!error.empty()) {
        // A document can exist beside an error and nothing owns it yet, so it is freed by hand
        // before the throw.
        if (doc)
            xmlFreeDoc(doc);
        ThrowPropListError(error);
    }

    struct DocFree {
        void operator()(xmlDoc* d) const { xmlFreeDoc(d); }
    };
    // The walk below can throw at many points; the owner frees the document on each of those ways
    // out and on success.
    std::unique_ptr<xmlDoc, DocFree> owned(doc);

    const xmlNode* root = xmlDocGetRootElement(doc);
    if (!root)
        ThrowPropListError("Property list: no root element");
    // Both a dictionary wrapped in a plist element and a bare one are read; an empty plist is a
    // fault and not an empty list.
    if (NameIs(root, "plist")) {
        const std::vector<const xmlNode*> children = ElementChildren(root);
        if (children.size() != 1 || !NameIs(children[0], "dict"))
            Fail(root, "a property list whose root is not one dictionary");
        return ReadDict(children[0], 1);
    }
    if (NameIs(root, "dict"))
        return ReadDict(root, 1);
    Fail(root, "an unknown root element");
}

// Reads a whole file, refusing files larger than a property list can
// sensibly be.
constexpr std::size_t kMaxFileSize = 64u << 20;

std::string ReadWholeFile(const UTF16String& fullPath)
{
    const std::string path = utility::UTF16to8(fullPath);
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        ThrowPropListError("Cannot open the property list \"" + path + "\": " + std::strerror(errno));
    std::string text;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            // Saved first because close may change errno.
            const int err = errno;
            ::close(fd);
            ThrowPropListError("Cannot read the property list \"" + path + "\": " + std::strerror(err));
        }
        if (n == 0)
            break;
        // The limit, 67108864 bytes, is tested on what was actually read and before appending, so
        // it holds even if the file grows meanwhile.
        if (text.size() + static_cast<std::size_t>(n) > kMaxFileSize) {
            ::close(fd);
            ThrowPropListError("The property list \"" + path + "\" is too large");
        }
        text.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return text;
}

bool WriteAll(int fd, const std::string& text)
{
    // A write may take just part of the bytes, so the loop goes on from where the last one
    // stopped; an interrupted call is repeated.
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

} // namespace

// =================================================================== utils

namespace utils {

UTF8String WritePropList(const PropList& list)
{
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n";
    // The root dictionary is written at depth 0, without indentation, and with an empty path, so
    // messages start at "/" and the first key.
    WriteDict(out, list, 0, "");
    out += "</plist>\n";
    return out;
}

void ReadPropList(std::string_view xmlText, PropList& list)
{
    PropList read = ReadDocument(xmlText);
    list = std::move(read);
}

// When not quiet, a failure is thrown, so the result is then true or nothing. Quiet covers
// property-list errors; other exceptions, such as running out of memory, still pass through.
bool LoadPropList(const UTF16String& fullPath, PropList& list, bool quiet)
{
    try {
        const std::string text = ReadWholeFile(fullPath);
        PropList read = ReadDocument(text);
        list = std::move(read);
        return true;
    } catch (const PropListError& e) {
        if (quiet)
            return false;
        const std::string path = utility::UTF16to8(fullPath);
        // Messages from ReadWholeFile already name the file and go on unchanged; those from the
        // parser do not, so the path is added.
        if (std::string(e.what()).find(path) != std::string::npos)
            throw;
        ThrowPropListError(std::string(e.what()) + " (in \"" + path + "\")");
    }
}

void SavePropList(const UTF16String& fullPath, const PropList& list)
{
    const std::string text = WritePropList(list); // refuses unwritable values before touching the disk
    const std::string path = utility::UTF16to8(fullPath);
    if (path.empty())
        ThrowPropListError("Cannot save a property list without a file name");

    // mkstemp fills in the six X in place and creates the file. It lies beside the target because
    // a rename works within one file system.
    std::string temp = path + ".XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0)
        ThrowPropListError("Cannot save the property list \"" + path + "\": " + std::strerror(errno));

    // The new file keeps the old one's permissions, or gets the usual ones.
    struct stat old {};
    ::fchmod(fd, ::stat(path.c_str(), &old) == 0 ? (old.st_mode & 07777) : 0644);

    // The data is forced to disk before the rename, or a crash could leave the name on a file
    // whose content had not arrived. errno is read at once, before close can change it.
    bool ok = WriteAll(fd, text) && ::fsync(fd) == 0;
    int err = ok ? 0 : errno;
    // The descriptor is closed in either case, but an error from closing counts only when no
    // earlier one is to be reported.
    if (::close(fd) != 0 && ok) {
        ok = false;
        err = errno;
    }
    // The rename swaps the file in one step, so a reader finds the old list or the new one and not
    // a half-written file.
    if (ok && ::rename(temp.c_str(), path.c_str()) != 0) {
        ok = false;
        err = errno;
    }
    // On failure the temporary file is removed, and the file at the target path remains as it was.
    if (!ok) {
        ::unlink(temp.c_str());
        ThrowPropListError("Cannot save the property list \"" + path + "\": " +
                           (err ? std::strerror(err) : "write failed"));
    }
}

} // namespace utils

} // namespace revozodod::proplist
