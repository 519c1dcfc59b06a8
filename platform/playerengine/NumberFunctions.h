// The number operations of the script engine, with the results the player
// gives: IEEE division (a zero divisor gives an infinity of the right sign,
// or NaN for 0 / 0), remainders with the sign of the dividend, rounding
// half up, and the math functions with NaN for NaN operands.
#pragma once

double KestoNaN();
double KestoInf();
bool KestoIsNaN(double x);
// 1 for positive infinity, -1 for negative infinity, 0 otherwise.
int KestoIsInf(double x);

double KestoDiv(double a, double b);
// NaN for a zero divisor or an infinite dividend; the dividend for an
// infinite divisor.
double KestoMod(double a, double b);
// False when either is NaN; 0 equals -0.
bool KestoNumEquals(double a, double b);

// The nearest whole number, halves toward positive infinity; -0.5 to -0
// give -0.
double KestoRound(double x, double = 0);
double KestoSin(double x, double = 0);
double KestoCos(double x, double = 0);
double KestoTan(double x, double = 0);
double KestoAtan(double x, double = 0);
double KestoAsin(double x, double = 0);
double KestoAcos(double x, double = 0);
double KestoAtan2(double y, double x);
double KestoSqrt(double x, double = 0);
double KestoExp(double x, double = 0);
double KestoLog(double x, double = 0);
double KestoAbs(double x, double = 0);
// NaN when either is NaN; -0 is below 0.
double KestoMin(double a, double b);
double KestoMax(double a, double b);
// NaN for a NaN exponent, also with base 1, and for base 1 or -1 raised to
// an infinity; x to the power 0 is 1, NaN included.
double KestoPow(double x, double y);
double KestoFloor(double x, double = 0);
double KestoCeil(double x, double = 0);

// Reads the whole text as digits of `base` (2 to 36, either letter case),
// after an optional sign, into a 32-bit integer (wrapping as the player's
// integer conversion does). With `whole` only the digits may follow;
// without, the number ends at the first other character. False, with
// `result` untouched, for a null text, no digit, a bad base or (with
// `whole`) anything after the digits.
bool ConvertStringToIntegerW(const char16_t* text, int* result, int base, bool whole);
