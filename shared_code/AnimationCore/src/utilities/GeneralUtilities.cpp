/*
 * Compares numbers within a tolerance, measures distances and splits strings. The comparison
 * functions all reduce to FloatingPointSign2, which fixes what counts as equal.
 */
#include "AnimationCore/src/utilities/GeneralUtilities.h"

#include <cmath>

namespace AnimationCore::Utilities {

int FloatingPointSign(double x)
{
    return FloatingPointSign2(x, kFloatingPointTolerance);
}

int FloatingPointCompare(double a, double b)
{
    return FloatingPointSign(a - b);
}

// A value exactly at the tolerance counts as 0, and so does NaN, because both comparisons fail for
// it. Callers that must reject NaN need their own test.
int FloatingPointSign2(double x, double tolerance)
{
    if (x < -tolerance)
        return -1;
    if (x > tolerance)
        return 1;
    return 0;
}

int FloatingPointCompare2(double a, double b, double tolerance)
{
    return FloatingPointSign2(a - b, tolerance);
}

bool IsNormalizedValue(double x)
{
    return x >= -kFloatingPointTolerance && x <= 1.0 + kFloatingPointTolerance;
}

double CalcDistance(double x1, double y1, double x2, double y2)
{
    // hypot avoids overflow and underflow in the intermediate squares.
    return std::hypot(x2 - x1, y2 - y1);
}

double CalcDistance(double x1, double y1, double z1, double x2, double y2, double z2)
{
    const double dx = x2 - x1, dy = y2 - y1, dz = z2 - z1;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

bool ParseTokenizedString(const UTF16String& text, const UTF16String& separator,
                          std::vector<UTF16String>& tokens)
{
    // Cleared first, so a false result also leaves an empty list.
    tokens.clear();
    if (text.empty())
        return false;
    std::size_t pos = 0;
    // With an empty separator the whole text becomes one token.
    if (!separator.empty()) {
        for (std::size_t match = text.find(separator, pos); match != UTF16String::npos;
             match = text.find(separator, pos)) {
            tokens.push_back(text.substr(pos, match - pos));
            pos = match + 1;
        }
    }
    // Empty tokens between separators are kept: a,,b split at a comma gives a, an empty token and
    // b.
    if (pos < text.size())
        tokens.push_back(text.substr(pos));
    return true;
}

} // namespace AnimationCore::Utilities
