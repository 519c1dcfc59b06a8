// Text helpers: natural order, escaping for script literals, identifiers.
#pragma once

#include <string>
#include <vector>

#include "mivrel/String.h"

// Bit tables of the UTF-16 units that may start (resp. continue) a script
// identifier: bit c % 8 of byte c / 8. Start: "$", "_" and the letters
// (Lu, Ll, Lt, Lm, Lo) and letter numbers (Nl) of Unicode 3.1; part adds
// Mn, Mc, Nd and Pc. Every start unit is also a part unit.
extern const unsigned char g_isIdStart_lookup[8192];
extern const unsigned char g_isIdPart_lookup[8192];

inline bool IsIdentifierStart(char16_t c) { return (g_isIdStart_lookup[c >> 3] >> (c & 7)) & 1; }
inline bool IsIdentifierPart(char16_t c) { return (g_isIdPart_lookup[c >> 3] >> (c & 7)) & 1; }

// -1, 0 or 1 as `a` sorts before, with or after `b` in natural order: runs of
// decimal digits compare by value (leading zeros skipped, a longer run of
// significant digits is larger), "_" sorts before every other character,
// letter case is ignored (simple case folding, unit by unit), and a text
// that is a prefix of the other sorts first.
int NaturalOrderStringCompare(const CString& a, const CString& b);

// NaturalOrderStringCompare(a, b) < 0, for sorting.
bool NaturalOrderStringCompareForStdSort(const CString& a, const CString& b);

// Sorts in natural order.
void SortStringArray(std::vector<CString>& list);

// Compares ignoring letter case (CString::CompareNoCase): <0, 0 or >0.
int CompareIntlStrings(const char16_t* a, const char16_t* b);

// -1, 0 or 1 as `a` orders before, equal to or after `b` by UTF-16 code
// unit, letter case counting; a text that begins the other orders first.
// A null text is the empty text.
int UTF16StrCmp(const char16_t* a, const char16_t* b);

// A copyable "sorts before" test, ignoring letter case, bound to a locale
// name (kept; the comparison is the same for every locale).
class CStringComparer {
public:
    explicit CStringComparer(const CString& locale = CString()) : m_locale(locale) {}
    bool Compare(const CString& a, const CString& b) const;
    bool operator()(const CString& a, const CString& b) const { return Compare(a, b); }

private:
    CString m_locale;
};

namespace SketchUtilities {

// Escapes for a double-quoted script string literal: backspace, tab, line
// feed, form feed and carriage return as \b \t \n \f \r, "\" doubled, '"' as
// \" when `escapeDoubleQuote`, every other unit below 32 as "\x", two
// upper-case hexadecimal digits and "X".
CString EscapeString(const CString& text, bool escapeDoubleQuote);

// The text as a double-quoted script string literal that evaluates to the
// same text, unit for unit: '"' and "\" escaped, \b \t \n \v \f \r for
// those controls, every other unit below 32, U+2028, U+2029 and every
// surrogate that is not half of a pair as "\u" and four hexadecimal digits.
CString QuoteScriptLiteral(const CString& text);

// The text with "&", "<", ">", '"' and "'" written as their predefined XML
// entities, as the XML writers of the settings files put values.
CString EncodeXMLEntities(const CString& text);
// The inverse: those five entities back to their characters, once (any
// other "&" is kept as it stands).
CString DecodeXMLEntities(const CString& text);

// Every unit below 128 (null and "" give true).
bool IsPlainASCII(const char16_t* text);

// The text with decomposed characters composed (Unicode NFC); the text as
// it is when it cannot be normalised.
CString ToComposedChars(const CString& text);

// A script identifier made from `text`: leading blanks dropped (all blank
// gives ""); the first character kept when it may start an identifier, given
// a "_" before it when it may only continue one, else replaced by "_"; later
// characters kept when they may continue an identifier, dropped when blank,
// else replaced by "_".
CString ConvertToIdentifier(const CString& text);

// Cuts a 3- or 4-letter extension ("x.abc", "x.abcd" at lengths of at least
// 5 and 6), then ConvertToIdentifier.
CString ConvertToClassName(const CString& text);

// Splits a dotted class path at its last "."; without a dot the package is "".
void GetPackageAndClassNames(const CString& fullName, CString& package, CString& name);

// Replaces every occurrence of `from` by `to`.
void ReplaceCharsInCString(CString& text, CString from, CString to);

}  // namespace SketchUtilities
