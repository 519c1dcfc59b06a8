/*
 * Converts between twips and the text of number fields. The unit code indexes both the name lists
 * and the factors; the first name in a list is the one written, and all of them are accepted when
 * reading. DDX_UnitString moves a value either way, through FormatUnitString or
 * GetDistanceWithUnits, while DDV_MinMaxUnit checks a range separately, on twips already read.
 */
#include "Utility/Units.h"

#include "Utility/CStringZ.h"
#include "Utility/Localizer.h"
#include "Utility/MasterHandlers.h"
#include "Utility/UtfText_p.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Indexed by unit code. A new unit also needs an entry in kFactors and wider 0 to 5 bounds in
// ListFor, UnitFactor and GetDistanceWithUnits.
const char* const kUnitLists[] = {
    "$$$/IDS_UNIT_INCHES=^Q;inch;in;inches",      "$$$/IDS_UNIT_INCHES=^Q;inch;in;inches",
    "$$$/IDS_UNIT_POINTS=pt;point;points;pts",    "$$$/IDS_UNIT_CENTIMETERS=cm;centimeter",
    "$$$/IDS_UNIT_MILLIMETERS=mm;millimeter",     "$$$/IDS_UNIT_PIXELS=px;pixel;px;pixels",
};

const char* ListFor(int unit)
{
    return (unit >= 0 && unit <= 5) ? kUnitLists[unit] : kUnitLists[0];
}

// Splits at each ";" and keeps empty pieces, so the result has at least one element and front() in
// GetUnitString is valid even for an empty list text.
std::vector<std::u16string> Names(int unit)
{
    std::u16string list = LoadLocalizedText(ListFor(unit));
    std::vector<std::u16string> out;
    size_t start = 0;
    while (true) {
        size_t semi = list.find(u';', start);
        out.push_back(list.substr(start, semi == std::u16string::npos ? std::u16string::npos : semi - start));
        if (semi == std::u16string::npos)
            break;
        start = semi + 1;
    }
    return out;
}

// Two decimals (or `decimals`), then trailing zeros and a trailing separator removed.
std::u16string Number(double v, int decimals)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    std::string s = buf;
    // Zeros are cut only behind a separator; otherwise "100" printed with no decimals would shrink
    // to "1". Examples: "2.50" gives "2.5" and "3.00" gives "3".
    if (s.find_first_of(".,") != std::string::npos) {
        while (!s.empty() && s.back() == '0')
            s.pop_back();
        if (!s.empty() && (s.back() == '.' || s.back() == ','))
            s.pop_back();
    }
    // A small negative value such as -0.001 prints as "-0.00" and is cut down to "-0".
    if (s == "-0")
        s = "0";
    return std::u16string(s.begin(), s.end());
}

bool SameNameIgnoringCase(const std::u16string& a, const std::u16string& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (kesto::utility_internal::AsciiLower(a[i]) != kesto::utility_internal::AsciiLower(b[i]))
            return false;
    return true;
}

}  // namespace

int UnitFactor(int unit)
{
    static const int kFactors[] = {1440, 1440, 20, 570, 57, 20};
    return (unit >= 0 && unit <= 5) ? kFactors[unit] : 1440;
}

void GetUnitString(int unit, CString& text)
{
    text = CString(Names(unit).front());
}

// Example: 1000 twips in points are 1000 / 20 = 50, written "50 pt"; 100 twips in millimetres are
// 100 / 57, written "1.75 mm".
void FormatUnitString(int units, int twips, CString& out)
{
    CString abbreviation;
    GetUnitString(units, abbreviation);
    out = CString(Number(double(twips) / UnitFactor(units), 2) + u" " + abbreviation.Str());
}

// Example: "2,5 cm" splits into "2,5 " and "cm"; the number becomes 2.5 and the result 2.5 * 570 =
// 1425 twips, whatever `units` is. On failure `twips` is left alone.
bool GetDistanceWithUnits(int units, const CString& textIn, double& twips)
{
    const std::u16string& text = textIn.Str();
    if (text.empty())
        return false;
    size_t end = text.find_first_not_of(u"+-0123456789., ");
    std::u16string number = text.substr(0, end);
    std::string digits;
    for (char16_t c : number) {
        if (c == u' ')
            continue;
        // The cast loses nothing, as the run holds ASCII characters only. Blanks are dropped, so
        // "1 000" reads as 1000.
        digits.push_back(c == u',' ? '.' : char(c));
    }
    if (digits.find_first_of("0123456789") == std::string::npos)
        return false;
    char* stop = nullptr;
    double value = std::strtod(digits.c_str(), &stop);
    // strtod must use up the whole run: "5-3" and "1,000.5" (here "1.000.5") stop early and are
    // refused. A number too large for a double comes back infinite and is refused too.
    if (!stop || *stop != '\0' || !std::isfinite(value))
        return false;
    int unit = units;
    if (end != std::u16string::npos) {
        std::u16string rest = text.substr(end);
        // The rest starts with a character that is not a blank, so a last one is always found.
        size_t last = rest.find_last_not_of(u' ');
        rest = rest.substr(0, last + 1);
        int found = -1;
        // The first list that has the name wins. The inch names give code 0 even when `units` is
        // 1, which changes nothing because both factors are 1440.
        for (int u = 0; u <= 5 && found < 0; ++u)
            for (const auto& name : Names(u))
                if (!name.empty() && SameNameIgnoringCase(name, rest)) {
                    found = u;
                    break;
                }
        if (found < 0)
            return false;
        unit = found;
    }
    twips = value * UnitFactor(unit);
    return true;
}

bool DDV_MinMaxUnit(int value, int minimum, int maximum, int unit, bool showMessage, bool)
{
    if (value >= minimum && value <= maximum)
        return true;
    if (showMessage) {
        int decimals = unit == 4 ? 1 : 2;
        CString abbreviation;
        GetUnitString(unit, abbreviation);
        // Only the upper bound carries the abbreviation. Example: 0 to 2880 twips in points shows
        // "0" and "144 pt".
        CString low(Number(double(minimum) / UnitFactor(unit), decimals));
        CString high(Number(double(maximum) / UnitFactor(unit), decimals) + u" " + abbreviation.Str());
        CStringZ message;
        message.ReplaceInString("$$$/IDS_INVALID_RANGE_MSG=Please enter a number between @0 and @1.", low, high);
        SketchUtilities::DisplayMessageBox(message.GetString(), alertstyle::kOk, false);
    }
    return false;
}

bool DDX_UnitString(CString& text, int units, int& value, bool save, bool validate)
{
    if (!save) {
        FormatUnitString(units, value, text);
        return true;
    }
    double twips = 0;
    if (!GetDistanceWithUnits(units, text, twips)) {
        if (validate)
            SketchUtilities::DisplayMessageBox("$$$/ID_INVALID_UNITS=This is not a valid measurement.",
                                               alertstyle::kOk, false);
        return false;
    }
    // Limited before the cast, because converting a double outside the range of int is undefined.
    twips = std::clamp(twips, -2000000000.0, 2000000000.0);
    value = int(std::trunc(twips));
    return true;
}
