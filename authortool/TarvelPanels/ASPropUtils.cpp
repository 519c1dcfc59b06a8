/*
 * Converts property values between text and numbers, and splits, compares and looks up texts
 * joined by delimiters. A composite lookup splits the name and asks GetPropertyValue for each
 * part, which tries the map, then the defaults, then falls back to the wildcard. Nothing is shared
 * between calls except the constant delimiters.
 */
#include "TarvelPanels/ASPropUtils.h"

#include <cstdio>
#include <string_view>

#include "mivrel/String.h"
#include "revozodod/NumberText.h"
#include "revozodod/UTF.h"

namespace tarvel {

const std::string ASPROP_PROP_DELIM = "|";
const std::string ASPROP_PROP_WILDCARD = "*";
const std::string ASPROP_ALIAS_DELIM = "#";
const std::string ASPROP_DOMAIN_DELIM = "/";
const std::string ASPROP_VALUE_DELIM = "\t";

namespace {

// The sign, comma and point belong to the number, so "-1,5pt" splits before the "p"; an exponent
// does not, so "1e3" gives 1 and the unit "e3".
constexpr std::string_view kNumericChars = "0123456789-,.";
constexpr std::string_view kBlankChars = " \t";

// Changes ASCII letters only; the bytes of multi-byte UTF-8 characters lie outside A to Z and pass
// through intact.
std::string Lowered(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

} // namespace

CString ToCString(const std::string& text)
{
    return CString(revozodod::utility::UTF8to16(text));
}

std::string ToUTF8String(const CString& text)
{
    return revozodod::utility::UTF16to8(text.View());
}

double ValueStringToNumber(const std::string& text)
{
    double value = 0;
    using namespace revozodod::utility;
    if (!StringToNumber(UTF8to16(text), value, kAllowBlanks | kAllowLocaleSeparator))
        return 0;
    return value;
}

unsigned ValueStringToUINT(const std::string& text)
{
    std::string_view rest;
    bool hex = false;
    // The prefix is matched in lower case only: "0X1F" goes to the decimal branch, where reading
    // stops at the "X" and gives 0.
    if (text.starts_with("0x")) {
        rest = std::string_view(text).substr(2);
        hex = true;
    } else if (text.starts_with("#")) {
        rest = std::string_view(text).substr(1);
        hex = true;
    }
    if (hex) {
        const std::string digits = Lowered(std::string(rest));
        unsigned value = 0;
        if (std::sscanf(digits.c_str(), "%x", &value) != 1)
            return 0;
        return value;
    }
    int value = 0;
    // Text after the digits is ignored, so "12pt" gives 12. The sign test keeps "-3" from turning
    // into a huge unsigned number in the cast.
    if (std::sscanf(text.c_str(), "%d", &value) != 1 || value < 0)
        return 0;
    return static_cast<unsigned>(value);
}

std::string NumberToValueString(double value)
{
    return revozodod::utility::UTF16to8(revozodod::utility::NumberToString(value, 0, 2, 1, 31));
}

std::string NumberToHexString(unsigned value)
{
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "0x%x", value);
    return buffer;
}

void ParseNumberWithUnits(const std::string& text, double& number, std::string& unit)
{
    const auto p = text.find_first_not_of(kBlankChars);
    // For " 12 pt", p is 1 and q is 3: the number comes from " 12" and the unit from " pt". Empty
    // or blank text, or text ending in a numeric character, leaves q at npos and is read whole as
    // a number.
    const auto q = p == std::string::npos ? std::string::npos : text.find_first_not_of(kNumericChars, p);
    if (q == std::string::npos) {
        number = ValueStringToNumber(text);
        unit.clear();
        return;
    }
    number = ValueStringToNumber(text.substr(0, q));
    unit = text.substr(q);
    const auto firstNonBlank = unit.find_first_not_of(kBlankChars);
    // Without this test a blanks-only unit would be erased completely, because npos as a count
    // removes everything.
    if (firstNonBlank != std::string::npos)
        unit.erase(0, firstNonBlank);
}

void SplitString(const std::string& text, const std::string& delimiter, std::vector<std::string>& parts)
{
    parts.clear();
    std::size_t from = 0;
    for (;;) {
        // An empty delimiter would be found at every position without moving forward, and the loop
        // would not end; it counts as not found instead.
        const auto at = delimiter.empty() ? std::string::npos : text.find(delimiter, from);
        if (at == std::string::npos) {
            parts.push_back(text.substr(from));
            return;
        }
        parts.push_back(text.substr(from, at - from));
        from = at + delimiter.size();
    }
}

std::string ParseToDelimiter(std::string& text, const std::string& delimiter)
{
    const auto at = delimiter.empty() ? std::string::npos : text.find(delimiter);
    if (at == std::string::npos)
        return {};
    // The head is copied before the erase shortens the text: "a|b|c" returns "a" and leaves "b|c".
    // Text that starts with the delimiter also returns an empty head, but does get shortened.
    std::string head = text.substr(0, at);
    text.erase(0, at + delimiter.size());
    return head;
}

bool PropertyValuesMatch(const std::string& a, const std::string& b)
{
    // Without a "|" in the first value the wildcard has no special meaning: "*" and "x" do not
    // match.
    if (a.find(ASPROP_PROP_DELIM) == std::string::npos)
        return a == b;
    std::vector<std::string> as, bs;
    SplitString(a, ASPROP_PROP_DELIM, as);
    SplitString(b, ASPROP_PROP_DELIM, bs);
    if (as.size() != bs.size())
        return false;
    for (std::size_t i = 0; i < as.size(); ++i)
        if (as[i] != bs[i] && as[i] != ASPROP_PROP_WILDCARD && bs[i] != ASPROP_PROP_WILDCARD)
            return false;
    return true;
}

std::string GetPropertyValue(const PropertyMap& values, const PropertyDefaults& defaults, const std::string& name,
                             bool takeFirst)
{
    if (const auto it = values.find(name); it != values.end()) {
        if (!it->second.mixed)
            return it->second.value;
        if (!takeFirst)
            return ASPROP_PROP_WILDCARD;
        // Works on a copy, since ParseToDelimiter cuts the text it is given and the map must stay
        // as it is.
        std::string rest = it->second.value;
        return ParseToDelimiter(rest, ASPROP_VALUE_DELIM);
    }
    if (const auto it = defaults.find(name); it != defaults.end())
        return it->second;
    return ASPROP_PROP_WILDCARD;
}

std::string GetCompositePropertyValue(const PropertyMap& values, const PropertyDefaults& defaults,
                                      const std::string& name, bool takeFirst)
{
    if (name.find(ASPROP_PROP_DELIM) == std::string::npos)
        return GetPropertyValue(values, defaults, name, takeFirst);
    std::vector<std::string> parts;
    SplitString(name, ASPROP_PROP_DELIM, parts);
    std::string result;
    // Each part adds a value, if need be the wildcard, so positions in the result line up with
    // those in the name: "a|b" with b unknown gives "x|*". This holds while no single value
    // contains a "|".
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i)
            result += ASPROP_PROP_DELIM;
        result += GetPropertyValue(values, defaults, parts[i], takeFirst);
    }
    return result;
}

} // namespace tarvel
