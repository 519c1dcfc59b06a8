/*
 * Reduces a text style to a SHA-1 digest of its font name and flags, and sorts fonts into thin,
 * medium and thick by measuring a letter's stem. GetThickness looks the digest up in a
 * process-wide list and calls Measure only on a miss, then appends the result. Measure takes the
 * curves of an "l" from VArovezuGlyph, cuts them halfway up and compares the narrowest gap between
 * cuts with the letter's height. The list has no lock, so calls must not overlap across threads.
 */
#include "Dodidov/FontThickness.h"

#include "Dodidov/VArovezuGlyph.h"
#include "Geometry/Curve.h"
#include "ObjectStore/TextStyle.h"

#include <sha1.h>

#include <cmath>
#include <limits>
#include <vector>

void CSha1Utils::GenStyleSha(const CTextStyle* style, unsigned char* digest)
{
    if (!style || !digest)
        return;
    const CString name = style->HaveChainFont() ? style->GetChainName() : style->GetFontName();
    // Names that agree in their first 254 units and in the flags share a digest. "Arial" feeds 6 +
    // 10 = 16 bytes.
    const int units = name.GetLength() < 254 ? name.GetLength() : 254;
    std::vector<uint8_t> buffer;
    buffer.reserve(6 + 2 * size_t(units));
    for (unsigned flag : {unsigned(style->bold), unsigned(style->italic), unsigned(style->NeedsVerticalLayout())}) {
        buffer.push_back(uint8_t(flag & 0xFF));
        buffer.push_back(0);
    }
    for (int i = 0; i < units; ++i) {
        const char16_t c = name.GetAt(i);
        buffer.push_back(uint8_t(c & 0xFF));
        buffer.push_back(uint8_t(c >> 8));
    }
    SHA1_CTX context;
    SHA1Init(&context);
    SHA1Update(&context, buffer.data(), buffer.size());
    SHA1Final(digest, &context);
}

std::vector<std::pair<CSha1BufContainer, CFontThickness::TFontThickness>>& CFontThickness::FontList()
{
    // Allocated once and never deleted, so it stays usable while other statics are destroyed at
    // exit.
    static auto* list = new std::vector<std::pair<CSha1BufContainer, TFontThickness>>;
    return *list;
}

size_t CFontThickness::KnownCount()
{
    return FontList().size();
}

namespace {

// The first crossing (smallest parameter) of a quadratic curve with the
// horizontal line y, when it has one within the curve.
bool FirstCrossing(const CURVE& c, double y, double& x)
{
    // A line gets its midpoint as control point, which makes a zero and leads to the linear
    // branch: from y 0 to 100, cut at 25, b is 100, k is -25 and t is 0.25.
    const double y0 = c.anchor1.y, y1 = c.isLine ? (c.anchor1.y + c.anchor2.y) / 2.0 : c.control.y, y2 = c.anchor2.y;
    const double x0 = c.anchor1.x, x1 = c.isLine ? (c.anchor1.x + c.anchor2.x) / 2.0 : c.control.x, x2 = c.anchor2.x;
    // y(t) = (y0 - 2 y1 + y2) t^2 + 2 (y1 - y0) t + y0
    const double a = y0 - 2 * y1 + y2, b = 2 * (y1 - y0), k = y0 - y;
    double roots[2];
    int n = 0;
    if (std::fabs(a) < 1e-9) {
        if (std::fabs(b) < 1e-9)
            return false;
        roots[n++] = -k / b;
    } else {
        const double d = b * b - 4 * a * k;
        if (d < 0)
            return false;
        const double s = std::sqrt(d);
        roots[n++] = (-b - s) / (2 * a);
        roots[n++] = (-b + s) / (2 * a);
    }
    // 2 stands for no root on the curve, since valid parameters run from 0 to 1, both ends
    // included.
    double best = 2;
    for (int i = 0; i < n; ++i)
        if (roots[i] >= 0 && roots[i] <= 1 && roots[i] < best)
            best = roots[i];
    if (best > 1)
        return false;
    const double t = best;
    x = (1 - t) * (1 - t) * x0 + 2 * t * (1 - t) * x1 + t * t * x2;
    return true;
}

} // namespace

CFontThickness::TFontThickness CFontThickness::Measure(const CTextStyle* style)
{
    VArovezuGlyph glyph;
    glyph.FillInCurves(style, 108);  // "l"
    SRECT bounds{0, 0, 0, 0};
    bool any = false;
    for (const CURVE& c : glyph.curves) {
        SRECT b;
        CurveTightBounds(&c, &b);
        if (!any) {
            bounds = b;
            any = true;
        } else {
            RectUnion(&bounds, &b, &bounds);
        }
    }
    const double middle = (double(bounds.ymin) + bounds.ymax) / 2;
    std::vector<double> xs;
    for (const CURVE& c : glyph.curves) {
        double x;
        if (c.anchor1.y == c.anchor2.y && (!c.isLine ? c.control.y == c.anchor1.y : true))
            continue;  // a horizontal curve meets the line along a stretch, not at a crossing
        if (FirstCrossing(c, middle, x) && x >= bounds.xmin && x <= bounds.xmax)
            xs.push_back(x);
    }
    if (xs.size() < 2)
        return kMedium;
    double distance = std::numeric_limits<double>::max();
    for (size_t i = 0; i < xs.size(); ++i)
        for (size_t j = i + 1; j < xs.size(); ++j) {
            const double d = std::fabs(xs[i] - xs[j]);
            // Two curves that join exactly on the middle line both report that point, so a gap of
            // 0 is not taken for a stem.
            if (d > 0 && d < distance)
                distance = d;
        }
    if (distance == std::numeric_limits<double>::max())
        distance = -1;
    const double height = double(bounds.ymax) - bounds.ymin;
    if (!(height > 0))
        return kMedium;
    // A gap of 210 in a height of 1400 gives 0.15, medium; the limits 0.11 and 0.2 themselves are
    // medium too.
    const double r = distance / height;
    if (r < 0.11)
        return kThin;
    if (r > 0.2)
        return kThick;
    return kMedium;
}

int32_t CFontThickness::GetThickness(const CTextStyle* style)
{
    if (!style)
        return kMedium;
    CSha1BufContainer key;
    CSha1Utils::GenStyleSha(style, key.digest.data());
    for (const auto& [digest, thickness] : FontList())
        if (digest == key)
            return thickness;
    const TFontThickness thickness = Measure(style);
    // Measure's medium fallback is stored like a measured result, so such a font is not tried
    // again.
    FontList().emplace_back(key, thickness);
    return thickness;
}
