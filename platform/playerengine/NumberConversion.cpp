/*
 * Reads a decimal number in two passes: it copies the characters that fit the grammar into a
 * narrow string, then has std::from_chars convert the copy, whatever the locale. The scan has
 * already settled where the number ends, so the conversion must use up the whole copy.
 */
#include "playerengine/NumberConversion.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace {

bool IsNumberBlank(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r';
}

bool IsDecimalDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

} // namespace

bool ConvertStringToDoubleW(const char16_t* text, double* value, int whole)
{
    if (!text)
        return false;
    const char16_t* p = text;
    while (IsNumberBlank(*p))
        ++p;
    // The number's characters, narrowed for the conversion.
    std::string number;
    if (*p == u'+' || *p == u'-')
        number += static_cast<char>(*p++);
    int digits = 0;
    while (IsDecimalDigit(*p)) {
        number += static_cast<char>(*p++);
        ++digits;
    }
    if (*p == u'.') {
        number += '.';
        ++p;
        while (IsDecimalDigit(*p)) {
            number += static_cast<char>(*p++);
            ++digits;
        }
    }
    // Digits on both sides of the point count together, so "5." and ".5" pass while "." and "-"
    // fail. Past here the copy is never empty, which the reads of number[0] rely on.
    if (digits == 0)
        return false;
    // The exponent is tried on a second pointer and kept only if it has a digit: "2em" gives 2
    // with p left on the "e", which fails when `whole` is set.
    if (*p == u'e' || *p == u'E') {
        const char16_t* q = p + 1;
        std::string exponent = "e";
        if (*q == u'+' || *q == u'-')
            exponent += static_cast<char>(*q++);
        if (IsDecimalDigit(*q)) {
            while (IsDecimalDigit(*q))
                exponent += static_cast<char>(*q++);
            number += exponent;
            p = q;
        }
    }
    if (whole) {
        while (IsNumberBlank(*p))
            ++p;
        if (*p != 0)
            return false;
    }
    // A leading "+" is the sign from_chars does not take.
    const char* first = number.data() + (number[0] == '+' ? 1 : 0);
    double result = 0;
    const auto [end, error] = std::from_chars(first, number.data() + number.size(), result);
    // from_chars leaves result unchanged when out of range, so the value is made here: -1e400
    // gives negative infinity.
    if (error == std::errc::result_out_of_range) {
        // Too small gives zero of its sign, too large an infinity.
        const bool negative = number[0] == '-';
        bool nonZeroDigit = false;
        for (size_t i = 0; i < number.size() && number[i] != 'e'; ++i)
            nonZeroDigit = nonZeroDigit || (number[i] >= '1' && number[i] <= '9');
        const size_t e = number.find('e');
        const bool tiny = e != std::string::npos && number[e + 1] == '-';
        if (!nonZeroDigit || tiny)
            result = negative ? -0.0 : 0.0;
        else
            result = negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
    } else if (error != std::errc() || end != number.data() + number.size()) {
        return false;
    }
    if (value)
        *value = result;
    return true;
}
