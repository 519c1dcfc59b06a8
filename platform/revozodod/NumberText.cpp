/*
 * Converts between doubles and their text, with the decimal separator taken from the current
 * locale's language. Writing fixes the digits first, then trims zeros and falls back to a shorter
 * form if the text is too long. Reading normalises the text to plain ASCII before one strict
 * parse, so the result does not depend on the C library's locale.
 */
#include "revozodod/NumberText.h"

#include "revozodod/Locale.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>

namespace revozodod::utility {

namespace {

UTF16String Widen(const std::string& text)
{
    return UTF16String(text.begin(), text.end());
}

std::string FixedText(double value, int fraction)
{
    // The largest double has 309 digits before the point; with a sign, the point and the 20
    // fraction digits NumberToString allows, the text still fits.
    char buffer[400];
    // Half away from zero on the scaled value: 0.125 at two places gives
    // 0.13, where printf's own rounding of the binary value gives 0.12.
    const double scale = std::pow(10.0, fraction);
    double rounded = std::round(value * scale) / scale;
    // Scaling can overflow: 1e300 at 20 places becomes infinite, and the unrounded value is
    // printed instead.
    if (!std::isfinite(rounded))
        rounded = value;
    std::snprintf(buffer, sizeof buffer, "%.*f", fraction, rounded);
    std::string text = buffer;
    // A text of nothing but zeros is rebuilt without its sign, so -0.001 at two places gives
    // "0.00" and not "-0.00".
    if (text.find_first_not_of("-0.") == std::string::npos)
        text = fraction > 0 ? "0." + std::string(static_cast<size_t>(fraction), '0') : "0";
    return text;
}

} // namespace

UTF16String NumberToString(double value, int minFraction, int maxFraction, unsigned, int maxLength)
{
    if (std::isnan(value))
        return u"NaN";
    if (std::isinf(value))
        return value > 0 ? u"Infinity" : u"-Infinity";
    maxFraction = std::clamp(maxFraction, 0, 20);
    // The maximum is clamped first because it is the upper bound here.
    minFraction = std::clamp(minFraction, 0, maxFraction);
    std::string text = FixedText(value, maxFraction);
    const size_t point = text.find('.');
    if (point != std::string::npos) {
        // For 2 with a minimum of 2 and a maximum of 3, "2.000" has its point at 1, so 4
        // characters are kept: "2.00". With a minimum of 0 the zeros go and then the bare point,
        // leaving "2".
        const size_t keep = point + 1 + static_cast<size_t>(minFraction);
        while (text.size() > keep && text.back() == '0')
            text.pop_back();
        if (text.back() == '.')
            text.pop_back();
    }
    if (maxLength > 0 && static_cast<int>(text.size()) > maxLength) {
        char buffer[64];
        // Seven characters are set aside for a sign, a point and an exponent such as "e+100". With
        // a limit of 10, 1234567890123 gets 3 digits and becomes "1.23e+12". A limit of 0 or less
        // means none.
        const int digits = std::clamp(maxLength - 7, 1, 15);
        std::snprintf(buffer, sizeof buffer, "%.*g", digits, value);
        text = buffer;
    }
    return Widen(text);
}

bool StringToNumber(const UTF16String& text, double& value, unsigned flags)
{
    std::string narrow;
    const char16_t separator = LocaleDecimalSeparator();
    for (char16_t c : text) {
        if (c > 127 && !((flags & kAllowLocaleSeparator) && c == separator))
            return false;
        // A "." is accepted beside the locale's separator, so "1.234,5" ends up with two points
        // and fails the parse.
        if ((flags & kAllowLocaleSeparator) && c == separator)
            c = u'.';
        narrow.push_back(static_cast<char>(c));
    }
    if (flags & kAllowBlanks) {
        const size_t first = narrow.find_first_not_of(" \t");
        const size_t last = narrow.find_last_not_of(" \t");
        narrow = first == std::string::npos ? std::string() : narrow.substr(first, last - first + 1);
    }
    if (narrow == "Infinity" || narrow == "-Infinity" || narrow == "NaN") {
        value = narrow == "NaN" ? std::nan("") : (narrow[0] == '-' ? -HUGE_VAL : HUGE_VAL);
        return true;
    }
    const char* begin = narrow.data();
    const char* end = begin + narrow.size();
    // from_chars does not take a leading plus sign.
    if (begin != end && *begin == '+')
        ++begin;
    // Only plain decimal forms: no "inf", "nan" or hexadecimal spellings.
    const auto isLetter = [](char c) { return std::isalpha(static_cast<unsigned char>(c)) && c != 'e' && c != 'E'; };
    if (begin == end || std::any_of(begin, end, isLetter))
        return false;
    double parsed = 0;
    const auto [ptr, error] = std::from_chars(begin, end, parsed, std::chars_format::general);
    // Both tests are needed: "1e999" is out of range, and "1.5-" parses but stops before the end.
    if (error != std::errc() || ptr != end)
        return false;
    value = parsed;
    return true;
}

char16_t LocaleDecimalSeparator()
{
    static const char* const kCommaLanguages[] = {"bg", "cs", "da", "de", "el", "es", "et", "fi", "fr", "hr", "hu",
                                                  "id", "it", "lt", "lv", "nb", "nl", "nn", "no", "pl", "pt", "ro",
                                                  "ru", "sk", "sl", "sr", "sv", "tr", "uk", "vi"};
    const std::string locale = config::GetCurrentLocaleName();
    // The language alone decides: "de_AT" is cut to "de" and gives a comma.
    const std::string language = locale.substr(0, locale.find('_'));
    for (const char* comma : kCommaLanguages)
        if (language == comma)
            return u',';
    return u'.';
}

UTF16String InternationalizeNum(const UTF16String& text)
{
    const char16_t separator = LocaleDecimalSeparator();
    UTF16String localised = text;
    if (separator != u'.')
        std::replace(localised.begin(), localised.end(), u'.', separator);
    return localised;
}

} // namespace revozodod::utility
