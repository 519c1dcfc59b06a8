/*
 * Orders, escapes and reshapes UTF-16 text for display lists, XML and script source. The
 * comparison functions return a sign or a less-than answer, and the list sort is built on the
 * natural-order one. The conversion functions build a new text and leave their source alone, while
 * the package split and the character replacement write through reference parameters. Nothing is
 * kept between calls. Most loops work on single UTF-16 units, so surrogates need care where units
 * are folded or escaped.
 */
#include "Utility/StringUtilities.h"

#include "revozodod/XmlUtils.h"

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cstdio>

namespace {

bool IsDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

char16_t Fold(char16_t c)
{
    if (c < 0x80)
        return (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c;
    // Half of a surrogate pair is no character by itself, so it stays as it is and such characters
    // compare by their units.
    if (c >= 0xD800 && c <= 0xDFFF)
        return c;
    UChar32 f = u_foldCase(c, U_FOLD_CASE_DEFAULT);
    // A folded value that does not fit one unit is dropped in favour of the original character.
    return f <= 0xFFFF ? char16_t(f) : c;
}

}  // namespace

// Walks both texts together, taking a digit run as one number wherever both have a digit. "item2"
// sorts before "item10" because the runs have lengths 1 and 2.
int NaturalOrderStringCompare(const CString& textA, const CString& textB)
{
    const std::u16string& a = textA.Str();
    const std::u16string& b = textB.Str();
    size_t i = 0, j = 0;
    const size_t na = a.size(), nb = b.size();
    while (i < na && j < nb) {
        if (IsDigit(a[i]) && IsDigit(b[j])) {
            // Leading zeros carry no weight: "a007" and "a7" give 0, so a result of 0 does not
            // mean identical texts.
            while (i < na && a[i] == u'0')
                ++i;
            while (j < nb && b[j] == u'0')
                ++j;
            size_t ei = i, ej = j;
            while (ei < na && IsDigit(a[ei]))
                ++ei;
            while (ej < nb && IsDigit(b[ej]))
                ++ej;
            size_t la = ei - i, lb = ej - j;
            // With the zeros gone, the longer run is the larger number. Nothing is converted to an
            // integer, so runs of any length compare without overflow.
            if (la != lb)
                return la < lb ? -1 : 1;
            for (size_t k = 0; k < la; ++k)
                if (a[i + k] != b[j + k])
                    return a[i + k] < b[j + k] ? -1 : 1;
            i = ei;
            j = ej;
            continue;
        }
        char16_t ca = a[i], cb = b[j];
        // An underscore sorts before any other character, digits included, so "a_b" precedes "a1"
        // although its code is higher.
        if ((ca == u'_') != (cb == u'_'))
            return ca == u'_' ? -1 : 1;
        char16_t fa = Fold(ca), fb = Fold(cb);
        if (fa != fb)
            return fa < fb ? -1 : 1;
        ++i;
        ++j;
    }
    if (i < na)
        return 1;
    if (j < nb)
        return -1;
    return 0;
}

bool NaturalOrderStringCompareForStdSort(const CString& a, const CString& b)
{
    // Must be strictly less: std::stable_sort requires false for texts that compare equal.
    return NaturalOrderStringCompare(a, b) < 0;
}

void SortStringArray(std::vector<CString>& list)
{
    // Stable, so names that tie, such as "A1" and "a01", keep their incoming order.
    std::stable_sort(list.begin(), list.end(), NaturalOrderStringCompareForStdSort);
}

int CompareIntlStrings(const char16_t* a, const char16_t* b)
{
    return CString(a ? a : u"").CompareNoCase(b ? b : u"");
}

int UTF16StrCmp(const char16_t* a, const char16_t* b)
{
    // Null counts as empty. The comparison is by unit, not by code point, so a surrogate pair
    // sorts before U+E000 to U+FFFF.
    const int order = std::u16string_view(a ? a : u"").compare(b ? b : u"");
    return order < 0 ? -1 : order > 0 ? 1 : 0;
}

bool CStringComparer::Compare(const CString& a, const CString& b) const
{
    // Texts for which CompareNoCase gives 0 are equivalent here, so a set or map ordered by this
    // holds just one of them.
    return a.CompareNoCase(b) < 0;
}

namespace SketchUtilities {

namespace {

struct XMLEntity {
    char16_t character;
    std::u16string_view entity;
};
constexpr XMLEntity kXMLEntities[] = {
    {u'&', u"&amp;"}, {u'<', u"&lt;"}, {u'>', u"&gt;"}, {u'"', u"&quot;"}, {u'\'', u"&apos;"},
};

}  // namespace

CString EncodeXMLEntities(const CString& source)
{
    return CString(revozodod::xml::utils::EncodeReservedCharacters(source.Str()));
}

// Works in a single pass and never rescans its output: "&amp;lt;" becomes "&lt;", not "<". Numeric
// references and unknown entities pass through unchanged.
CString DecodeXMLEntities(const CString& source)
{
    const std::u16string& text = source.Str();
    std::u16string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const XMLEntity* found = nullptr;
        // substr stops at the end of the text, so a cut-off "&am" simply fails to match and is
        // copied.
        if (text[i] == u'&')
            for (const XMLEntity& e : kXMLEntities)
                if (std::u16string_view(text).substr(i, e.entity.size()) == e.entity)
                    found = &e;
        if (found) {
            out.push_back(found->character);
            i += found->entity.size();
        } else {
            out.push_back(text[i++]);
        }
    }
    return CString(std::move(out));
}

// Adds no surrounding quotes, unlike QuoteScriptLiteral, and leaves apostrophes alone.
CString EscapeString(const CString& source, bool escapeDoubleQuote)
{
    const std::u16string& text = source.Str();
    std::u16string out;
    out.reserve(text.size());
    for (char16_t c : text) {
        switch (c) {
        case u'\b': out += u"\\b"; break;
        case u'\t': out += u"\\t"; break;
        case u'\n': out += u"\\n"; break;
        case u'\f': out += u"\\f"; break;
        case u'\r': out += u"\\r"; break;
        case u'\\': out += u"\\\\"; break;
        case u'"':
            if (escapeDoubleQuote)
                out += u"\\\"";
            else
                out += c;
            break;
        default:
            if (c < 32) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\x%02XX", unsigned(c));
                for (char* p = buf; *p; ++p)
                    out.push_back(char16_t(*p));
            } else {
                out.push_back(c);
            }
        }
    }
    return CString(out);
}

CString QuoteScriptLiteral(const CString& source)
{
    const std::u16string& text = source.Str();
    std::u16string out;
    out.reserve(text.size() + 2);
    out.push_back(u'"');
    const auto unicodeEscape = [&out](char16_t c) {
        char buf[8];
        std::snprintf(buf, sizeof buf, "\\u%04X", unsigned(c));
        for (char* p = buf; *p; ++p)
            out.push_back(char16_t(*p));
    };
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        // Inside this switch, continue moves on to the next character, while break falls through
        // to the surrogate and control checks below.
        switch (c) {
        case u'"': out += u"\\\""; continue;
        case u'\\': out += u"\\\\"; continue;
        case u'\b': out += u"\\b"; continue;
        case u'\t': out += u"\\t"; continue;
        case u'\n': out += u"\\n"; continue;
        case u'\v': out += u"\\v"; continue;
        case u'\f': out += u"\\f"; continue;
        case u'\r': out += u"\\r"; continue;
        default: break;
        }
        const bool high = c >= 0xD800 && c <= 0xDBFF;
        // A complete pair is copied whole and its second half skipped. This test must precede the
        // next one, which would escape both halves separately.
        if (high && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            out.push_back(c);
            out.push_back(text[++i]);
        } else if (c < 32 || c == 0x2028 || c == 0x2029 || (c >= 0xD800 && c <= 0xDFFF)) {
            unicodeEscape(c);
        } else {
            out.push_back(c);
        }
    }
    out.push_back(u'"');
    return CString(out);
}

bool IsPlainASCII(const char16_t* text)
{
    // Null passes as plain ASCII, just like an empty text.
    if (!text)
        return true;
    for (; *text; ++text)
        if (*text >= 128)
            return false;
    return true;
}

// Normalises to NFC, so "e" followed by U+0301 becomes the single U+00E9. If ICU reports a
// failure, the text comes back unchanged.
CString ToComposedChars(const CString& text)
{
    const std::u16string& in = text.Str();
    UErrorCode status = U_ZERO_ERROR;
    // ICU owns this shared instance; it must not be deleted.
    const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
    if (U_FAILURE(status) || !nfc)
        return text;
    const icu::UnicodeString source(reinterpret_cast<const UChar*>(in.data()), static_cast<int32_t>(in.size()));
    const icu::UnicodeString composed = nfc->normalize(source, status);
    if (U_FAILURE(status))
        return text;
    // The length is passed explicitly because getBuffer does not promise a terminating null.
    return CString(std::u16string(reinterpret_cast<const char16_t*>(composed.getBuffer()),
                                  static_cast<size_t>(composed.length())));
}

CString ConvertToIdentifier(const CString& source)
{
    const std::u16string& text = source.Str();
    size_t i = 0;
    while (i < text.size() && text[i] == u' ')
        ++i;
    std::u16string out;
    // An empty or all-blank source gives an empty result, which is not an identifier, so callers
    // must allow for it.
    if (i == text.size())
        return CString();
    char16_t first = text[i++];
    if (IsIdentifierStart(first)) {
        out.push_back(first);
    } else if (IsIdentifierPart(first)) {
        // A character allowed only after the start is kept behind an underscore. If digits are
        // such characters and "-" is not allowed at all, " 2 big-cats" becomes "_2big_cats": later
        // spaces vanish, other misfits turn into "_".
        out.push_back(u'_');
        out.push_back(first);
    } else {
        out.push_back(u'_');
    }
    for (; i < text.size(); ++i) {
        char16_t c = text[i];
        if (IsIdentifierPart(c))
            out.push_back(c);
        else if (c != u' ')
            out.push_back(u'_');
    }
    return CString(out);
}

CString ConvertToClassName(const CString& text)
{
    std::u16string t = text.Str();
    const size_t n = t.size();
    // The extension is found by position alone, three or four characters after a dot, with at
    // least one character before it. "Ball.jsks" has 9 units and a dot at index 4, giving "Ball",
    // while ".txt" is not cut.
    if (n >= 5 && t[n - 4] == u'.')
        t.resize(n - 4);
    else if (n >= 6 && t[n - 5] == u'.')
        t.resize(n - 5);
    return ConvertToIdentifier(CString(t));
}

void GetPackageAndClassNames(const CString& fullName, CString& package, CString& name)
{
    // Splits at the last dot: "a.b.C" gives package "a.b" and name "C". `package` must not be the
    // same object as `fullName`, which is read again after `package` is written.
    int dot = fullName.ReverseFind(u'.');
    if (dot < 0) {
        package.Empty();
        name = fullName;
    } else {
        package = fullName.Left(dot);
        name = fullName.Mid(dot + 1);
    }
}

void ReplaceCharsInCString(CString& text, CString from, CString to)
{
    // An empty `from` leaves the text as it is, without reaching Replace.
    if (from.IsEmpty())
        return;
    text.Replace(from.GetString(), to.GetString());
}

}  // namespace SketchUtilities
