// Named property values as text. The named-property controllers and the
// rich-text sections exchange every value as a UTF-8 text: composite names
// and values are joined by "|", an alias follows "#", "*" stands for a value
// that is not available (or a part to leave unchanged), and the values of
// several selected objects that differ are joined by tabs and marked mixed.
#pragma once

#include <map>
#include <string>
#include <vector>

class CString;

namespace tarvel {

extern const std::string ASPROP_PROP_DELIM;     // "|"
extern const std::string ASPROP_PROP_WILDCARD;  // "*"
extern const std::string ASPROP_ALIAS_DELIM;    // "#"
extern const std::string ASPROP_DOMAIN_DELIM;   // "/"
extern const std::string ASPROP_VALUE_DELIM;    // a tab

// One entry of a property map: the value, and whether the selected objects
// disagree (the value then holds their values, in object order, tab-joined).
struct PropInfo {
    std::string value;
    bool mixed = false;

    bool operator==(const PropInfo&) const = default;
};

using PropertyMap = std::map<std::string, PropInfo>;
using PropertyDefaults = std::map<std::string, std::string>;

CString ToCString(const std::string& text);
std::string ToUTF8String(const CString& text);

// A decimal number (blanks around it allowed, the user's separator too);
// 0 for a text that is no number.
double ValueStringToNumber(const std::string& text);
// "0x..." and "#..." are read as hexadecimal, anything else as a decimal
// integer; no number, and a negative one, give 0.
unsigned ValueStringToUINT(const std::string& text);
// At most two decimals, no trailing zeros ("6", "0.5"); reads back through
// ValueStringToNumber.
std::string NumberToValueString(double value);
// "0x" and the lower-case digits without leading zeros.
std::string NumberToHexString(unsigned value);
// "12pt" gives 12 and "pt"; a unit of blanks only is kept as it stands,
// otherwise its leading blanks go.
void ParseNumberWithUnits(const std::string& text, double& number, std::string& unit);
// Empty parts stay: "a||b" gives a, "" and b; "" gives one empty part.
void SplitString(const std::string& text, const std::string& delimiter, std::vector<std::string>& parts);
// The text before the first delimiter, with the text cut to what follows;
// an empty head and the text unchanged when the delimiter is missing.
std::string ParseToDelimiter(std::string& text, const std::string& delimiter);
// Plain values match when equal; composite ones (a holds "|") part by part,
// a "*" on either side matching anything.
bool PropertyValuesMatch(const std::string& a, const std::string& b);
// The value of one property: a mixed one gives the first object's value with
// takeFirst, else "*"; a missing one its default, else "*".
std::string GetPropertyValue(const PropertyMap& values, const PropertyDefaults& defaults, const std::string& name,
                             bool takeFirst);
// As GetPropertyValue, part by part for a composite name.
std::string GetCompositePropertyValue(const PropertyMap& values, const PropertyDefaults& defaults,
                                      const std::string& name, bool takeFirst);

} // namespace tarvel
