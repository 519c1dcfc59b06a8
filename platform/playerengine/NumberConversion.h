// Reading numbers from text the way the player reads a number literal.
#pragma once

// Reads a decimal number from the NUL-terminated text: blanks (space, tab,
// line feed, carriage return) before it are skipped, then an optional sign,
// digits with an optional "." and fraction (at least one digit in all), and
// an optional exponent ("e" or "E", an optional sign, digits). With `whole`
// non-zero only blanks may follow the number; with `whole` 0 the number is
// the longest such start of the text. True, with the value in `value`
// (when given), when a number was read; false, with `value` untouched,
// otherwise (a null or empty text, or no digits). A value too large for a
// double reads as an infinity of its sign.
bool ConvertStringToDoubleW(const char16_t* text, double* value, int whole);
