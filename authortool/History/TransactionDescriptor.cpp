/*
 * Turns an edit type and its arguments into a replay script and a History text, and reads the
 * arguments back out of that script. SetType picks the table row and resets names and script;
 * SetArgumentList then fills the row's template, and GetArgumentList later walks the same template
 * along m_javascript. A type must therefore be set before its arguments. Values live on only as
 * printed text, so they have the precision of that text, and the writers and readers of single
 * values have to agree on its form.
 */
#include "History/TransactionDescriptor.h"

#include "Utility/CStringZ.h"
#include "Utility/HexDigit.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

// ---------------------------------------------------------------------------
// The table lookup.

const EditTypeInfo* FindEditTypeInfo(EDIT_TYPE type)
{
    // Rejecting negative types keeps the index below in bounds and keeps -1 from ever finding the
    // end row.
    if (type < 0)
        return nullptr;
    // Fast path for a row that sits at the index equal to its type. The comparison guards against
    // a row that is out of place, which the scan below would still find.
    if (type < kEditTypeCount && gEditTypeInfo[type].editType == type)
        return &gEditTypeInfo[type];
    for (const EditTypeInfo* row = gEditTypeInfo; row->editType != -1; ++row) {
        if (row->editType == type)
            return row;
    }
    return nullptr;
}

// ---------------------------------------------------------------------------
// Arguments.

long long DescriptorArg::AsInteger() const
{
    // Text, points and rectangles have no whole number and give 0.
    switch (m_kind) {
    case kInteger:
        return m_int;
    case kDouble:
        if (!std::isfinite(m_double))
            return 0;
        // The limit lies a little below 2 to the power of 63, about 9.22e18, so each value that
        // reaches the cast fits. Larger ones saturate by sign.
        if (m_double >= 9.0e18 || m_double <= -9.0e18)
            return m_double > 0 ? std::numeric_limits<long long>::max() : std::numeric_limits<long long>::min();
        // The cast cuts toward zero: -2.7 becomes -2.
        return static_cast<long long>(m_double);
    default:
        return 0;
    }
}

double DescriptorArg::AsDouble() const
{
    switch (m_kind) {
    case kInteger:
        return static_cast<double>(m_int);
    case kDouble:
        return m_double;
    default:
        return 0;
    }
}

CString DescriptorArg::AsText() const
{
    // Whole numbers are printed in decimal, but a double gives empty text, because its form
    // depends on the row's digits and is left to NumberText.
    switch (m_kind) {
    case kText:
        return m_text;
    case kInteger:
        return CString(std::to_string(m_int).c_str());
    default:
        return CString();
    }
}

SPOINT DescriptorArg::AsPoint() const
{
    // An argument of another kind gives the zero point; nothing is converted.
    return m_kind == kPoint ? m_point : SPOINT{0, 0};
}

DescriptorPoint3 DescriptorArg::AsPoint3() const
{
    return m_kind == kPoint3 ? m_point3 : DescriptorPoint3{0, 0, 0};
}

SRECT DescriptorArg::AsRect() const
{
    return m_kind == kRect ? m_rect : SRECT{0, 0, 0, 0};
}

namespace {

// Saturates instead of wrapping, so a sum that is too large keeps its sign.
int32_t ClampToInt32(long long v)
{
    if (v > std::numeric_limits<int32_t>::max())
        return std::numeric_limits<int32_t>::max();
    if (v < std::numeric_limits<int32_t>::min())
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(v);
}

CString Ascii(const char* text)
{
    return CString(text);
}

// One placeholder of a template: "%", optional "*", the kind (one letter, or
// "T" and a second letter), and for an optional one a default after "=".
struct Placeholder {
    enum Kind { kBool, kString, kInt, kDouble, kCoord, kPoint, kPoint3, kRect, kColor };
    // Has no value until ParsePlaceholder returns true, so it must not be read after a failure.
    Kind kind;
    bool optional = false;
    bool hasDefault = false;
    CString defaultText;
    int end = 0;   // index after the whole placeholder
};

// Reads the placeholder whose "%" is at `at`. For "%*B=false)" the result is optional, kBool,
// default "false", and an end index at the bracket. On false the output may be half filled, and
// the callers then treat the "%" as plain text.
bool ParsePlaceholder(const std::u16string_view tpl, int at, Placeholder* out)
{
    int i = at + 1;
    const int n = static_cast<int>(tpl.size());
    if (i < n && tpl[i] == u'*') {
        out->optional = true;
        ++i;
    }
    if (i >= n)
        return false;
    const char16_t k = tpl[i++];
    switch (k) {
    case u'B': out->kind = Placeholder::kBool; break;
    case u'S': out->kind = Placeholder::kString; break;
    case u'd': out->kind = Placeholder::kInt; break;
    case u'g': out->kind = Placeholder::kDouble; break;
    case u'T': {
        if (i >= n)
            return false;
        const char16_t k2 = tpl[i++];
        switch (k2) {
        case u'C': out->kind = Placeholder::kCoord; break;
        case u'P': out->kind = Placeholder::kPoint; break;
        case u'D': out->kind = Placeholder::kPoint3; break;
        case u'R': out->kind = Placeholder::kRect; break;
        case u'F': out->kind = Placeholder::kColor; break;
        default: return false;
        }
        break;
    }
    default:
        return false;
    }
    // A default is recognised only after "*". In "%d=5" the "=5" stays literal text.
    if (out->optional && i < n && tpl[i] == u'=') {
        ++i;
        const int start = i;
        // A default ends at the next comma or closing bracket, so it can't contain either of them.
        while (i < n && tpl[i] != u',' && tpl[i] != u')')
            ++i;
        out->hasDefault = true;
        out->defaultText = CString(std::u16string(tpl.substr(start, i - start)));
    }
    out->end = i;
    return true;
}

// `digits` is a minimum width filled with zeros: 0x80 with 6 digits gives "000080".
void AppendHex(CString& out, unsigned value, int digits, bool upper)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, upper ? "%0*X" : "%0*x", digits, value);
    out += buf;
}

// The index of the quote that closes the quoted text starting at `open`, or
// -1. A backslash skips the unit after it; a quote of the other kind opens a
// nested part that is skipped to its own closing quote.
int FindMatchingQuote(std::u16string_view text, int open)
{
    const int n = static_cast<int>(text.size());
    if (open >= n)
        return -1;
    const char16_t quote = text[open];
    int i = open + 1;
    while (i < n) {
        const char16_t c = text[i];
        if (c == u'\\') {
            // Skips the backslash and the unit after it, so an escaped quote doesn't end the text.
            // The index may pass the end, which the loop condition catches.
            i += 2;
            continue;
        }
        if (c == quote)
            return i;
        if (c == u'\'' || c == u'"') {
            const int nested = FindMatchingQuote(text, i);
            i = nested < 0 ? i + 2 : nested + 1;
            continue;
        }
        ++i;
    }
    return -1;
}

// The text of a script string literal's content with its escapes resolved.
CString UnescapeScriptString(std::u16string_view text)
{
    std::u16string out;
    out.reserve(text.size());
    const size_t n = text.size();
    for (size_t i = 0; i < n; ++i) {
        char16_t c = text[i];
        // Ordinary units are copied. A backslash that is the very last unit has nothing to escape
        // and is dropped.
        if (c != u'\\' || i + 1 >= n) {
            if (c != u'\\')
                out.push_back(c);
            continue;
        }
        c = text[++i];
        switch (c) {
        case u'n': out.push_back(u'\n'); break;
        case u'r': out.push_back(u'\r'); break;
        case u't': out.push_back(u'\t'); break;
        case u'b': out.push_back(u'\b'); break;
        case u'f': out.push_back(u'\f'); break;
        case u'v': out.push_back(u'\v'); break;
        case u'0': out.push_back(u'\0'); break;
        case u'x':
        case u'u': {
            const size_t digits = c == u'x' ? 2 : 4;
            unsigned value = 0;
            size_t j = 0;
            // Needs exactly 2 or 4 hex digits. "\x41" gives "A", while "\x4g" fails at the "g" and
            // comes out as "x4g", because only the letter is added and the rest is read as normal
            // text.
            for (; j < digits && i + 1 + j < n; ++j) {
                const int h = HexDigitValue(text[i + 1 + j]);
                if (h < 0)
                    break;
                value = value * 16 + static_cast<unsigned>(h);
            }
            if (j == digits) {
                out.push_back(static_cast<char16_t>(value));
                // Skips the digits only; the loop's own step moves past the last one.
                i += digits;
            } else {
                out.push_back(c);
            }
            break;
        }
        default:
            // Quotes, backslashes and unknown escapes stand for themselves.
            out.push_back(c);
            break;
        }
    }
    return CString(std::move(out));
}

bool IsHighSurrogate(char16_t c)
{
    return c >= 0xD800 && c <= 0xDBFF;
}

bool IsLowSurrogate(char16_t c)
{
    return c >= 0xDC00 && c <= 0xDFFF;
}

} // namespace

// ---------------------------------------------------------------------------
// Construction and the row.

TransactionDescriptor::TransactionDescriptor() : m_undoString(u"???")
{
}

TransactionDescriptor::TransactionDescriptor(EDIT_TYPE type) : TransactionDescriptor()
{
    SetType(type);
}

const EditTypeInfo* TransactionDescriptor::Row() const
{
    // The cached row is used only while it matches m_editType, so code that writes m_editType
    // directly can't leave a stale row in use. A null row is looked up again on each call.
    if (m_row && m_row->editType == m_editType)
        return m_row;
    m_row = FindEditTypeInfo(m_editType);
    return m_row;
}

void TransactionDescriptor::SetType(EDIT_TYPE type)
{
    const EditTypeInfo* row = FindEditTypeInfo(type);
    // An unknown type changes nothing but the cached row: type, names and script stay as they
    // were, and Row() will find the old type's row again.
    if (!row) {
        m_row = nullptr;
        return;
    }
    m_row = row;
    m_editType = type;
    const CString key(row->undoKey);
    // The key has the form "$$$/IDS_NAME=Default name". The part after "=" is kept as the name
    // that doesn't depend on the language, and a key without "=" is used whole.
    const int eq = key.Find(u'=');
    m_nonLocUndoString = eq < 0 ? key : key.Mid(eq + 1);
    CStringZ name;
    name.LoadString(row->undoKey);
    m_undoString = name;
    // The script is now the raw template, placeholders included, until SetArguments fills it. The
    // argument texts are not touched here, so a caller that sets no arguments afterwards has to
    // empty them, as Merge does.
    m_javascript = CString(row->scriptFormat);
}

// m_scriptFromOutside and the cached row are not part of the comparison, so two equal descriptors
// may still differ in whether their script may run.
bool operator==(const TransactionDescriptor& a, const TransactionDescriptor& b)
{
    return a.m_undoString == b.m_undoString && a.m_nonLocUndoString == b.m_nonLocUndoString &&
           a.m_userArgs == b.m_userArgs && a.m_scriptArgs == b.m_scriptArgs &&
           a.m_javascript == b.m_javascript && a.m_sealed == b.m_sealed &&
           a.m_hasBeenUndone == b.m_hasBeenUndone && a.m_editType == b.m_editType;
}

// ---------------------------------------------------------------------------
// Table values.

uint32_t TransactionDescriptor::GetFlags() const
{
    const EditTypeInfo* row = Row();
    // Without a row no flag is set, so a step of an unknown type counts as repeatable and not as
    // phantom.
    return row ? row->typeFlags : 0;
}

bool TransactionDescriptor::IsPhantomEdit() const
{
    return (GetFlags() & kEditFlagPhantom) != 0;
}

bool TransactionDescriptor::IsRepeatable() const
{
    return (GetFlags() & kEditFlagNotRepeatable) == 0;
}

bool TransactionDescriptor::IsPngIcon() const
{
    return (GetFlags() & kEditFlagPngIcon) != 0;
}

const char* TransactionDescriptor::GetIconName() const
{
    const EditTypeInfo* row = Row();
    return row ? row->iconName : "";
}

uint32_t TransactionDescriptor::GetIconSize() const
{
    const EditTypeInfo* row = Row();
    return row ? row->iconSize : 6;
}

bool TransactionDescriptor::GetNeedsPemblyLogging() const
{
    const EditTypeInfo* row = Row();
    return row && (row->needsUsageLog & 1) != 0;
}

bool TransactionDescriptor::CanExecute(CDocumentPage*) const
{
    // The page argument plays no part. A script marked as coming from outside is refused here even
    // if it would replay correctly.
    return !m_javascript.IsEmpty() && !m_scriptFromOutside;
}

// ---------------------------------------------------------------------------
// Texts.

CString TransactionDescriptor::NumberText(double value) const
{
    if (std::isnan(value))
        return Ascii("NaN");
    if (std::isinf(value))
        return Ascii(value > 0 ? "Infinity" : "-Infinity");
    // Also catches negative zero, which would otherwise be printed with a sign.
    if (value == 0)
        return Ascii("0");
    char buf[400];
    // Whole numbers are printed here and skip the trimming below, which would turn "100" into "1".
    // The buffer has room for the largest double, which needs 309 digits.
    if (value == std::trunc(value)) {
        const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 0);
        return CString(std::string(buf, r.ptr).c_str());
    }
    const uint32_t flags = GetFlags();
    // Rows with neither flag get one digit: 12.34 is written as "12.3".
    const int digits = (flags & kEditFlagTwoDecimals) ? 2 : (flags & kEditFlagSixDecimals) ? 6 : 1;
    const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, digits);
    // Trailing zeros of the fraction go, and the point with them.
    char* end = r.ptr;
    while (end > buf && end[-1] == '0')
        --end;
    if (end > buf && end[-1] == '.')
        --end;
    const std::string_view text(buf, static_cast<size_t>(end - buf));
    // A small negative value can be rounded away: -0.04 with one digit is "-0.0", trimmed to "-0",
    // and is written as "0".
    if (text.empty() || text == "-0")
        return Ascii("0");
    return CString::FromUtf8(text);
}

CString TransactionDescriptor::GetStringForSCOORD(int32_t twips) const
{
    // Coordinates are stored in twentieths and written in whole units: 250 gives "12.5". 255 gives
    // 12.75, which only a row with 2 or 6 digits writes in full.
    return NumberText(static_cast<double>(twips) / 20.0);
}

// Makes a text fit for a script literal. UnescapeScriptString undoes each escape written here, so
// a new escape has to be added to both.
CString TransactionDescriptor::EscapeQuotes(const CString& text)
{
    std::u16string out;
    const std::u16string_view in = text.View();
    out.reserve(in.size());
    for (size_t i = 0; i < in.size(); ++i) {
        const char16_t c = in[i];
        switch (c) {
        case u'\\': out += u"\\\\"; continue;
        case u'\'': out += u"\\'"; continue;
        // The double quote is escaped although the literal uses single quotes, because
        // FindMatchingQuote would take a bare one for the start of a nested part.
        case u'"': out += u"\\\""; continue;
        case u'\n': out += u"\\n"; continue;
        case u'\r': out += u"\\r"; continue;
        case u'\t': out += u"\\t"; continue;
        case u'\b': out += u"\\b"; continue;
        case u'\f': out += u"\\f"; continue;
        case u'\v': out += u"\\v"; continue;
        default: break;
        }
        // Control units, and the two Unicode line separators, which older JavaScript doesn't allow
        // inside a string literal.
        bool escape = c < 0x20 || c == 0x7F || c == 0x2028 || c == 0x2029;
        if (IsHighSurrogate(c)) {
            // A complete surrogate pair is copied as it is. A lone half is not valid UTF-16 and is
            // written as an escape, so the script text stays valid and the unit can still be read
            // back.
            if (i + 1 < in.size() && IsLowSurrogate(in[i + 1])) {
                out.push_back(c);
                out.push_back(in[++i]);
                continue;
            }
            escape = true;
        } else if (IsLowSurrogate(c)) {
            escape = true;
        }
        if (escape) {
            // The escape takes 6 characters and the closing null, 7 in all.
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04X", static_cast<unsigned>(c));
            for (const char* p = buf; *p; ++p)
                out.push_back(static_cast<char16_t>(*p));
        } else {
            out.push_back(c);
        }
    }
    return CString(std::move(out));
}

CString TransactionDescriptor::QuoteScriptString(const CString& text)
{
    CString out(u"'");
    out += EscapeQuotes(text);
    out += u'\'';
    return out;
}

// Fills the row's template and replaces the script, the user text and the script arguments
// together. The placeholder, not the argument, decides how a value is written. With the template
// "f(%S%d);" and the values a and 3, the script becomes "f('a', 3);", the user text "a, 3" and the
// script arguments "'a', 3". Without a row nothing changes.
TransactionDescriptor& TransactionDescriptor::SetArgumentList(int count, const DescriptorArg* args,
                                                              size_t supplied)
{
    const EditTypeInfo* row = Row();
    if (!row)
        return *this;
    // Never more than what was really passed, so a count that is too high can't read past the
    // array; a negative count means none.
    const int available = count < 0 ? 0 : (static_cast<size_t>(count) < supplied ? count : static_cast<int>(supplied));
    const std::u16string_view tpl(row->scriptFormat);
    CString script, user, scriptArgs;
    int index = 0;
    bool afterPlaceholder = false;
    bool previousUserEmpty = false;
    const int n = static_cast<int>(tpl.size());
    for (int i = 0; i < n;) {
        Placeholder ph;
        if (tpl[i] != u'%' || !ParsePlaceholder(tpl, i, &ph)) {
            script += tpl[i];
            afterPlaceholder = false;
            ++i;
            continue;
        }
        i = ph.end;
        // A placeholder with neither a value nor a default leaves no trace: "f(%d%d)" with the
        // single value 3 gives "f(3)".
        if (index >= available && !ph.hasDefault) {
            afterPlaceholder = false;
            continue;
        }
        CString scriptText, userText;
        if (index >= available) {
            // A default goes into the script only; the user text stays empty, so History doesn't
            // show it.
            scriptText = ph.defaultText;
        } else {
            const DescriptorArg& arg = args[index];
            switch (ph.kind) {
            case Placeholder::kBool:
                scriptText = Ascii(arg.AsDouble() != 0 ? "true" : "false");
                userText = scriptText;
                break;
            case Placeholder::kString:
                scriptText = QuoteScriptString(arg.AsText());
                // The user sees the plain text, while the script gets it quoted and escaped.
                userText = arg.AsText();
                break;
            case Placeholder::kInt:
                scriptText = Ascii(std::to_string(ClampToInt32(arg.AsInteger())).c_str());
                userText = scriptText;
                break;
            case Placeholder::kDouble:
                scriptText = NumberText(arg.AsDouble());
                userText = scriptText;
                break;
            case Placeholder::kCoord:
                scriptText = GetStringForSCOORD(ClampToInt32(arg.AsInteger()));
                userText = scriptText;
                break;
            case Placeholder::kPoint: {
                const SPOINT p = arg.AsPoint();
                scriptText = u"{x:" + GetStringForSCOORD(p.x) + u", y:" + GetStringForSCOORD(p.y) + u"}";
                userText = scriptText;
                break;
            }
            case Placeholder::kPoint3: {
                const DescriptorPoint3 p = arg.AsPoint3();
                scriptText = u"{x:" + GetStringForSCOORD(p.x) + u", y:" + GetStringForSCOORD(p.y) + u", z:" +
                             GetStringForSCOORD(p.z) + u"}";
                userText = scriptText;
                break;
            }
            case Placeholder::kRect: {
                const SRECT r = arg.AsRect();
                scriptText = u"{left:" + GetStringForSCOORD(r.xmin) + u", top:" + GetStringForSCOORD(r.ymin) +
                             u", right:" + GetStringForSCOORD(r.xmax) + u", bottom:" +
                             GetStringForSCOORD(r.ymax) + u"}";
                userText = scriptText;
                break;
            }
            case Placeholder::kColor: {
                // The top byte is alpha and moves to the end of the text, and only if the colour
                // isn't opaque: 0xFF3366CC gives '#3366cc' and 0x803366CC gives '#3366cc80'.
                const uint32_t color = static_cast<uint32_t>(arg.AsInteger());
                scriptText = u"'#";
                AppendHex(scriptText, color & 0xFFFFFF, 6, false);
                if ((color >> 24) < 0xFF)
                    AppendHex(scriptText, color >> 24, 2, true);
                scriptText += u'\'';
                userText = scriptText;
                break;
            }
            }
        }
        // Placeholders that stand side by side get their separator here. If the template has text
        // of its own between them, that text separates them and nothing is added.
        if (afterPlaceholder)
            script += u", ";
        script += scriptText;
        if (index > 0) {
            // An empty user text brings no second comma: a, an empty text and b are shown as "a,
            // b". The script arguments keep every separator, so their positions can still be
            // counted.
            if (!previousUserEmpty)
                user += u", ";
            scriptArgs += u", ";
        }
        previousUserEmpty = userText.IsEmpty();
        user += userText;
        scriptArgs += scriptText;
        ++index;
        afterPlaceholder = true;
    }
    m_javascript = script;
    m_userArgs = user;
    m_scriptArgs = scriptArgs;
    return *this;
}

// Walks the template and the script side by side: literal text must match unit by unit, and each
// placeholder reads one value. The result counts the placeholders reached before the first
// mismatch, including one whose value couldn't be parsed, so it is no proof that each target was
// written.
int TransactionDescriptor::GetArgumentList(int count, const DescriptorOut* outs, size_t supplied) const
{
    const EditTypeInfo* row = Row();
    if (!row)
        return 0;
    const std::u16string_view tpl(row->scriptFormat);
    const std::u16string_view js = m_javascript.View();
    const int jsLength = static_cast<int>(js.size());
    int pos = 0;
    int index = 0;
    bool previousWasPlaceholder = false;
    const int n = static_cast<int>(tpl.size());
    for (int i = 0; i < n;) {
        Placeholder ph;
        if (tpl[i] != u'%' || !ParsePlaceholder(tpl, i, &ph)) {
            if (pos >= jsLength || js[pos] != tpl[i])
                return index;
            ++pos;
            ++i;
            previousWasPlaceholder = false;
            continue;
        }
        i = ph.end;
        // Placeholders beyond the requested count read nothing and don't move the position in the
        // script.
        if (index >= count) {
            previousWasPlaceholder = true;
            continue;
        }
        // Mirrors SetArgumentList, which puts ", " between neighbouring placeholders; the space
        // may be missing.
        if (previousWasPlaceholder && pos < jsLength && js[pos] == u',') {
            ++pos;
            if (pos < jsLength && js[pos] == u' ')
                ++pos;
        }
        previousWasPlaceholder = true;
        // A missing target gets a dummy, so the value is still read past and the ones after it are
        // found.
        const DescriptorOut out = static_cast<size_t>(index) < supplied ? outs[index] : DescriptorOut(nullptr);
        switch (ph.kind) {
        case Placeholder::kBool: {
            signed char v = 0;
            // The target is written only if the value was parsed and the target has the right
            // kind. Merge relies on this to keep its defaults.
            if (GetBoolFromJS(m_javascript, pos, &v) && out.m_kind == DescriptorOut::kBool)
                *out.m_bool = v;
            break;
        }
        case Placeholder::kString:
        case Placeholder::kColor: {
            if (pos >= jsLength)
                break;
            CString text;
            bool read = false;
            if (js[pos] == u'\'' || js[pos] == u'"') {
                const int close = FindMatchingQuote(js, pos);
                if (close < 0)
                    break;
                text = UnescapeScriptString(js.substr(pos + 1, close - pos - 1));
                pos = close + 1;
                read = true;
            } else if (ph.kind == Placeholder::kColor && js[pos] == u'#') {
                // A colour may also stand without quotes, and then ends at the first unit that is
                // no hex digit.
                int end = pos + 1;
                while (end < jsLength && HexDigitValue(js[end]) >= 0)
                    ++end;
                text = CString(std::u16string(js.substr(pos, end - pos)));
                pos = end;
                read = true;
            }
            if (!read)
                break;
            if (out.m_kind == DescriptorOut::kText) {
                *out.m_text = text;
            } else if (ph.kind == Placeholder::kColor && out.m_kind == DescriptorOut::kInteger &&
                       text.GetLength() > 1 && text[0] == u'#') {
                uint32_t value = 0;
                int digits = 0;
                for (int k = 1; k < text.GetLength() && HexDigitValue(text[k]) >= 0 && digits < 8; ++k, ++digits)
                    value = value * 16 + static_cast<uint32_t>(HexDigitValue(text[k]));
                // "#rrggbb" is opaque; "#rrggbbAA" carries its alpha last.
                if (digits == 8)
                    value = (value >> 8) | ((value & 0xFF) << 24);
                else
                    value |= 0xFF000000u;
                *out.m_int = static_cast<int32_t>(value);
            }
            break;
        }
        case Placeholder::kInt: {
            int32_t v = 0;
            if (GetIntFromJS(m_javascript, pos, &v) && out.m_kind == DescriptorOut::kInteger)
                *out.m_int = v;
            break;
        }
        case Placeholder::kDouble: {
            double v = 0;
            if (GetDoubleFromJS(m_javascript, pos, &v) && out.m_kind == DescriptorOut::kDouble)
                *out.m_double = v;
            break;
        }
        case Placeholder::kCoord: {
            double v = 0;
            if (GetDoubleFromJS(m_javascript, pos, &v) && out.m_kind == DescriptorOut::kInteger)
                *out.m_int = ClampToInt32(static_cast<long long>(std::clamp(v * 20, -4.0e18, 4.0e18)));
            break;
        }
        case Placeholder::kPoint: {
            SPOINT p = {0, 0};
            if (out.m_kind == DescriptorOut::kPoint)
                p = *out.m_point;
            if (GetSPOINTFromJS(m_javascript, pos, &p) && out.m_kind == DescriptorOut::kPoint)
                *out.m_point = p;
            break;
        }
        case Placeholder::kPoint3:
        case Placeholder::kRect:
            break;
        }
        ++index;
    }
    return index;
}

void TransactionDescriptor::GetUserString(CString& out) const
{
    out = m_undoString;
    if (m_userArgs.IsEmpty())
        return;
    CString args = m_userArgs;
    if (GetFlags() & (kEditFlagPercentFirst | kEditFlagPercentNext)) {
        // The sign goes before the first comma or, with a single argument, at the end: "50, 3" is
        // shown as "50%, 3" and "50" as "50%".
        const int comma = args.Find(u',');
        if (comma < 0)
            args += u'%';
        else
            args.Insert(comma, u'%');
    }
    out += u": ";
    out += args;
}

// ---------------------------------------------------------------------------
// Parsing.

bool TransactionDescriptor::GetIntFromJS(const CString& text, int& pos, int32_t* value)
{
    const std::u16string_view s = text.View();
    const int n = static_cast<int>(s.size());
    int i = pos;
    bool negative = false;
    if (i < n && s[i] == u'-') {
        negative = true;
        ++i;
    }
    long long v = 0;
    const int digitsStart = i;
    while (i < n && s[i] >= u'0' && s[i] <= u'9') {
        // Further digits are read past but no longer added once the value is this large, so it
        // can't overflow. It is then already outside 32 bits and gets clamped: "-99999999999999"
        // gives -2147483648.
        if (v < 10000000000LL)
            v = v * 10 + (s[i] - u'0');
        ++i;
    }
    // A lone minus sign is no number, and the position stays where it was, as in the other readers
    // when they fail.
    if (i == digitsStart)
        return false;
    pos = i;
    if (value)
        *value = ClampToInt32(negative ? -v : v);
    return true;
}

bool TransactionDescriptor::GetDoubleFromJS(const CString& text, int& pos, double* value)
{
    const std::u16string_view s = text.View();
    const int n = static_cast<int>(s.size());
    int i = pos;
    std::string ascii;
    if (i < n && s[i] == u'-') {
        ascii.push_back('-');
        ++i;
    }
    bool digit = false;
    // Only digits and points are taken, no exponent: "1e5" reads as 1 and the position stops at
    // the "e". "NaN" and "Infinity" give false.
    while (i < n && ((s[i] >= u'0' && s[i] <= u'9') || s[i] == u'.')) {
        digit = digit || s[i] != u'.';
        ascii.push_back(static_cast<char>(s[i]));
        ++i;
    }
    if (!digit)
        return false;
    double v = 0;
    // Used because it doesn't depend on the locale, so the point is the decimal sign on each
    // system.
    const auto r = std::from_chars(ascii.data(), ascii.data() + ascii.size(), v);
    if (r.ec != std::errc())
        return false;
    pos = i;
    if (value)
        *value = v;
    return true;
}

bool TransactionDescriptor::GetBoolFromJS(const CString& text, int& pos, signed char* value)
{
    // The start is limited to the text's length, because substr throws when it begins past the
    // end.
    const std::u16string_view s = text.View().substr(std::min<size_t>(pos, text.View().size()));
    if (s.starts_with(u"true")) {
        if (value)
            *value = 1;
        pos += 4;
        return true;
    }
    if (s.starts_with(u"false")) {
        if (value)
            *value = 0;
        pos += 5;
        return true;
    }
    return false;
}

// Reads the form that SetArgumentList writes: "{x:12.5, y:-3}" gives x 250 and y -60, with the
// position after the closing brace. The position moves only when both numbers were read.
bool TransactionDescriptor::GetSPOINTFromJS(const CString& text, int& pos, SPOINT* value)
{
    const std::u16string_view s = text.View();
    const int n = static_cast<int>(s.size());
    if (pos < 0 || pos > n || !s.substr(pos).starts_with(u"{x:"))
        return false;
    // Reads one number from a slice of the text, skipping leading spaces, and turns it into
    // twentieths. The slice keeps the reader from running on into the other coordinate.
    auto number = [&](int from, int to, SCOORD* target) {
        CString part(std::u16string(s.substr(from, to - from)));
        int p = 0;
        while (p < part.GetLength() && part[p] == u' ')
            ++p;
        double v = 0;
        if (!GetDoubleFromJS(part, p, &v))
            return false;
        *target = ClampToInt32(static_cast<long long>(std::clamp(v * 20, -4.0e18, 4.0e18)));
        return true;
    };
    int i = pos + 3;
    int comma = i;
    while (comma < n && s[comma] != u',')
        ++comma;
    if (comma >= n)
        return false;
    SPOINT p = value ? *value : SPOINT{0, 0};
    if (!number(i, comma, &p.x))
        return false;
    // x is stored before y is checked, so a failure later on leaves a changed x behind.
    // GetArgumentList passes a copy for this reason and stores it only on success.
    if (value)
        value->x = p.x;
    int y = comma;
    while (y < n && s[y] != u'y')
        ++y;
    if (y + 1 >= n || s[y + 1] != u':')
        return false;
    int close = y + 2;
    while (close < n && s[close] != u'}')
        ++close;
    if (close >= n || !number(y + 2, close, &p.y))
        return false;
    if (value)
        value->y = p.y;
    pos = close + 1;
    return true;
}

// ---------------------------------------------------------------------------
// Makers.

TransactionDescriptor TransactionDescriptor::GetRunCommandDescriptor(const CString& path)
{
    // The path is both the script's argument and the step's name. The user text is emptied after
    // SetArguments has filled it, because GetUserString would otherwise show the path twice.
    TransactionDescriptor d(edittype::kRunCommandScript);
    d.SetArguments(1, path);
    d.m_undoString = path;
    d.m_nonLocUndoString = path;
    d.m_userArgs.Empty();
    return d;
}

namespace {

// The position is the stroke type plus 1, as the types start at -1: -1 is "hairline", 0 is "solid"
// and 5 is "hatched".
const char* const kStrokeTypeNames[] = {"hairline", "solid", "dashed", "dotted", "ragged", "stipple", "hatched"};

} // namespace

CString TransactionDescriptor::ConvertStrokeTypeToString(int strokeType)
{
    // Keeps the index within the seven names; other types give an empty text.
    if (strokeType < -1 || strokeType > 5)
        return CString();
    return Ascii(kStrokeTypeNames[strokeType + 1]);
}

int TransactionDescriptor::ConvertStringToStrokeType(const CString& name)
{
    for (int i = 0; i < 7; ++i) {
        if (name == Ascii(kStrokeTypeNames[i]))
            return i - 1;
    }
    // An unknown name gives 0, the same result as "solid", so the caller can't tell the two apart.
    return 0;
}
