/*
 * Converts numbers and colours to and from ASCII text held in UTF-16 strings. It relies on
 * std::to_chars and std::from_chars, so the locale has no influence on digits or decimal point.
 * The readers pass through Narrow, parse into a local and assign the output as their last step.
 */
#include "AnimationCore/src/xml/XmlValueText.h"

#include "AnimationCore/src/datatypes/ColorTypes.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace AnimationCore::XML {

namespace {

UTF16String Widen(const char* begin, const char* end)
{
    return UTF16String(begin, end); // the formatted text is ASCII
}

// Narrows ASCII text for the number parsers; anything else (or text too long to
// be a number) is refused.
bool Narrow(const UTF16String& text, std::string& out)
{
    // The length limit also refuses a number padded with zeros to 65 characters.
    if (text.empty() || text.size() > 64)
        return false;
    out.resize(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Only printable ASCII without the space passes, so the cast below loses nothing; a
        // full-width digit is refused instead of being cut down to some other character.
        if (text[i] > 0x7E || text[i] < 0x21)
            return false;
        out[i] = static_cast<char>(text[i]);
    }
    return true;
}

template <class T>
bool ParseWhole(const UTF16String& text, T& value, int base = 10)
{
    std::string narrow;
    if (!Narrow(text, narrow))
        return false;
    T parsed{};
    const char* first = narrow.data();
    const char* last = narrow.data() + narrow.size();
    const auto [ptr, ec] = std::from_chars(first, last, parsed, base);
    // from_chars stops quietly at the first character it cannot use, so "12x" is caught by the
    // pointer check, while 4294967296 for a 32-bit value is caught by the error code.
    if (ec != std::errc() || ptr != last)
        return false;
    value = parsed;
    return true;
}

} // namespace

UTF16String FormatInt64(std::int64_t value)
{
    // The longest 64-bit value takes 20 characters, so the conversion cannot run out of room and
    // its error code is not checked.
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, value);
    return Widen(buf, r.ptr);
}

UTF16String FormatUInt64(std::uint64_t value)
{
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, value);
    return Widen(buf, r.ptr);
}

UTF16String FormatDouble(double value)
{
    // The shortest form of a double needs at most 24 characters.
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, value);
    return Widen(buf, r.ptr);
}

UTF16String FormatColor(const DataTypes::BasicRGBAColor& color)
{
    static const char digits[] = "0123456789abcdef";
    // This order fixes the text: red 255, green 128, blue 0 and alpha 255 give 0xff8000ff.
    const std::uint8_t bytes[4] = {color.red, color.green, color.blue, color.alpha};
    UTF16String out = u"0x";
    for (std::uint8_t b : bytes) {
        out.push_back(static_cast<char16_t>(digits[b >> 4]));
        out.push_back(static_cast<char16_t>(digits[b & 0xF]));
    }
    return out;
}

bool ParseInt64(const UTF16String& text, std::int64_t& value)
{
    return ParseWhole(text, value);
}

bool ParseUInt64(const UTF16String& text, std::uint64_t& value)
{
    return ParseWhole(text, value);
}

bool ParseInt32(const UTF16String& text, std::int32_t& value)
{
    return ParseWhole(text, value);
}

bool ParseUInt32(const UTF16String& text, std::uint32_t& value)
{
    return ParseWhole(text, value);
}

bool ParseDouble(const UTF16String& text, double& value)
{
    std::string narrow;
    if (!Narrow(text, narrow))
        return false;
    double parsed = 0.0;
    const char* last = narrow.data() + narrow.size();
    const auto [ptr, ec] = std::from_chars(narrow.data(), last, parsed);
    // from_chars accepts "inf" and "nan" without an error, hence the separate finite check.
    if (ec != std::errc() || ptr != last || !std::isfinite(parsed))
        return false;
    value = parsed;
    return true;
}

bool ParseHexUInt32(const UTF16String& text, std::uint32_t& value)
{
    UTF16String digits = text;
    // from_chars does not understand the prefix in base 16, so it is removed first. A bare "0x"
    // leaves nothing and is refused below.
    if (digits.size() >= 2 && digits[0] == u'0' && (digits[1] == u'x' || digits[1] == u'X'))
        digits.erase(0, 2);
    if (digits.empty() || digits.size() > 8)
        return false;
    return ParseWhole(digits, value, 16);
}

bool ParseColor(const UTF16String& text, DataTypes::BasicRGBAColor& color)
{
    std::uint32_t v = 0;
    if (!ParseHexUInt32(text, v))
        return false;
    // Short text fills the low bytes: "ff" passes 0, 0, 0, 255, while "0xff8000ff" passes 255,
    // 128, 0, 255.
    color.SetColor(static_cast<std::uint8_t>(v >> 24), static_cast<std::uint8_t>(v >> 16),
                   static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v));
    return true;
}

} // namespace AnimationCore::XML
