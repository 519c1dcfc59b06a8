// Text helpers: natural order, escaping for script literals, identifiers.
#pragma once

#include <string>
#include <vector>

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
int NaturalOrderStringCompare(const std::u16string& a, const std::u16string& b);

// Sorts in natural order.
void SortStringArray(std::vector<std::u16string>& list);

namespace SketchUtilities {

// Escapes for a double-quoted script string literal: backspace, tab, line
// feed, form feed and carriage return as \b \t \n \f \r, "\" doubled, '"' as
// \" when `escapeDoubleQuote`, every other unit below 32 as "\x", two
// upper-case hexadecimal digits and "X".
std::u16string EscapeString(const std::u16string& text, bool escapeDoubleQuote);

// Every unit below 128 (null and "" give true).
bool IsPlainASCII(const char16_t* text);

// A script identifier made from `text`: leading blanks dropped (all blank
// gives ""); the first character kept when it may start an identifier, given
// a "_" before it when it may only continue one, else replaced by "_"; later
// characters kept when they may continue an identifier, dropped when blank,
// else replaced by "_".
std::u16string ConvertToIdentifier(const std::u16string& text);

// Cuts a 3- or 4-letter extension ("x.abc", "x.abcd" at lengths of at least
// 5 and 6), then ConvertToIdentifier.
std::u16string ConvertToClassName(const std::u16string& text);

// Splits a dotted class path at its last "."; without a dot the package is "".
void GetPackageAndClassNames(const std::u16string& fullName, std::u16string& package, std::u16string& name);

}  // namespace SketchUtilities
