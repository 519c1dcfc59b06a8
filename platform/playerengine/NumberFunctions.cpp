/*
 * Wraps the standard math functions and steps in where their plain answers for NaN, signed zeros
 * or infinities would differ from the results wanted here. Nothing keeps state, and many
 * one-operand functions take an unused second operand, which gives them the signature of the
 * two-operand ones. The integer reader at the end works in unsigned arithmetic, where overflow
 * wraps.
 */
#include "playerengine/NumberFunctions.h"

#include <cmath>
#include <cstdint>
#include <limits>

double KestoNaN()
{
    return std::numeric_limits<double>::quiet_NaN();
}

double KestoInf()
{
    return std::numeric_limits<double>::infinity();
}

bool KestoIsNaN(double x)
{
    return std::isnan(x);
}

int KestoIsInf(double x)
{
    if (!std::isinf(x))
        return 0;
    return x > 0 ? 1 : -1;
}

double KestoDiv(double a, double b)
{
    return a / b;
}

double KestoMod(double a, double b)
{
    return std::fmod(a, b);
}

bool KestoNumEquals(double a, double b)
{
    return a == b;
}

double KestoRound(double x, double)
{
    if (std::isnan(x) || std::isinf(x))
        return x;
    // Without this case -0.3 would floor to -1 and then step up to +0, losing its sign.
    if (x < 0 && x >= -0.5)
        return -0.0;
    double whole = std::floor(x);
    // Testing the fraction avoids adding 0.5 to x, a sum that can itself round up:
    // 0.49999999999999994 would become 1. Here 2.5 gives 3 and -2.5 gives -2.
    if (x - whole >= 0.5)
        whole += 1;
    return whole;
}

double KestoSin(double x, double) { return std::sin(x); }
double KestoCos(double x, double) { return std::cos(x); }
double KestoTan(double x, double) { return std::tan(x); }
double KestoAtan(double x, double) { return std::atan(x); }
double KestoAsin(double x, double) { return std::asin(x); }
double KestoAcos(double x, double) { return std::acos(x); }
double KestoAtan2(double y, double x) { return std::atan2(y, x); }
double KestoSqrt(double x, double) { return std::sqrt(x); }
double KestoExp(double x, double) { return std::exp(x); }
double KestoLog(double x, double) { return std::log(x); }
double KestoAbs(double x, double) { return std::fabs(x); }
double KestoFloor(double x, double) { return std::floor(x); }
double KestoCeil(double x, double) { return std::ceil(x); }

double KestoMin(double a, double b)
{
    // Comparisons with NaN are false, so the last line alone would answer b when a is NaN.
    if (std::isnan(a) || std::isnan(b))
        return KestoNaN();
    // 0 and -0 compare equal; only the sign bit tells them apart.
    if (a == 0 && b == 0)
        return std::signbit(a) ? a : b;
    return a < b ? a : b;
}

double KestoMax(double a, double b)
{
    if (std::isnan(a) || std::isnan(b))
        return KestoNaN();
    if (a == 0 && b == 0)
        return std::signbit(a) ? b : a;
    return a > b ? a : b;
}

double KestoPow(double x, double y)
{
    // Tested before the call because std::pow(1, NaN) is 1.
    if (std::isnan(y))
        return KestoNaN();
    if (y == 0)
        return 1;
    // std::pow would give 1 here as well.
    if (std::isinf(y) && std::fabs(x) == 1)
        return KestoNaN();
    return std::pow(x, y);
}

bool ConvertStringToIntegerW(const char16_t* text, int* result, int base, bool whole)
{
    if (!text || base < 2 || base > 36)
        return false;
    const char16_t* p = text;
    bool negative = false;
    if (*p == u'-' || *p == u'+') {
        negative = *p == u'-';
        ++p;
    }
    std::uint32_t value = 0;
    int digits = 0;
    for (;; ++p) {
        int digit = -1;
        if (*p >= u'0' && *p <= u'9')
            digit = *p - u'0';
        else if (*p >= u'a' && *p <= u'z')
            digit = *p - u'a' + 10;
        else if (*p >= u'A' && *p <= u'Z')
            digit = *p - u'A' + 10;
        // Also ends the number at a digit too large for the base: "129" in base 8 reads "12",
        // which is 10.
        if (digit < 0 || digit >= base)
            break;
        // Wraps modulo 2^32: "4294967295" in base 10 becomes 0xFFFFFFFF, which is stored as -1.
        value = value * static_cast<std::uint32_t>(base) + static_cast<std::uint32_t>(digit);
        ++digits;
    }
    if (digits == 0 || (whole && *p != 0))
        return false;
    if (negative)
        value = 0u - value;
    if (result)
        *result = static_cast<int>(value);
    return true;
}
