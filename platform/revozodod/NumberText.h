// Numbers as text, the way every field and file of the application writes
// and reads them: a fixed number of fraction digits with trailing zeros
// dropped down to a minimum, "." as the decimal separator, and the
// localisation that shows the user's own separator.
#pragma once

#include "revozodod/UTF.h"

namespace revozodod::utility {

// The value with at most `maxFraction` fraction digits (rounded half away
// from zero), trailing zeros dropped down to `minFraction` (at most
// `maxFraction`); a text that would exceed `maxLength` characters is
// written in exponent form. Infinities are "Infinity" and "-Infinity",
// NaN is "NaN"; negative zero is written "0". `flags` are the caller's
// format flags; none changes the digits.
UTF16String NumberToString(double value, int minFraction, int maxFraction, unsigned flags, int maxLength);

enum StringToNumberFlags : unsigned {
    kAllowBlanks = 1,          // blanks before and after the number are skipped
    kAllowLocaleSeparator = 2, // the user's decimal separator counts as "."
};

// Reads a decimal number (sign, digits, fraction, exponent; "Infinity",
// "-Infinity" and "NaN" too); false with `value` untouched when the text
// holds anything else.
bool StringToNumber(const UTF16String& text, double& value, unsigned flags = 0);

// The decimal separator of the current locale: "," for the languages that
// write one, else ".".
char16_t LocaleDecimalSeparator();
// A number text as the user writes it: its "." becomes the locale's
// decimal separator.
UTF16String InternationalizeNum(const UTF16String& text);

} // namespace revozodod::utility
