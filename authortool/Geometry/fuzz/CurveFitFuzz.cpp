// Two kinds of input, chosen by the first byte's top bit.
//
// Random point runs through the curve fitter: walks of small steps (hand-like
// strokes with corners, plateaus, returns and long axis-parallel runs) and
// raw 32-bit points anywhere on the plane, at every level, scale and switch.
// The chain is empty or 3k + 1 points long.
//
// Random spans and nib strokes into a region, traced both ways: every
// outline is closed, every span end is passed, and the rows stay sorted and
// disjoint.
#include "Geometry/CurveFitShape.h"
#include "Geometry/Region.h"
#include "testing/FuzzTarget.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr size_t curveFitMaxInput = 16384;

struct CurveFitReader {
    const uint8_t* data;
    size_t size;
    size_t pos = 0;
    bool More() const { return pos < size; }
    uint8_t Byte() { return pos < size ? data[pos++] : 0; }
    int32_t Word()
    {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i)
            v = (v << 8) | Byte();
        int32_t r;
        std::memcpy(&r, &v, sizeof r);
        return r;
    }
};

void Check(bool ok)
{
    if (!ok)
        std::abort();
}

void FuzzCurves(CurveFitReader& in)
{
    const uint8_t head = in.Byte();
    const uint8_t flags = in.Byte();
    const int level = head % 10;
    static const int scales[] = {8, 16, 4, 0, 3, 64, -5, 8};
    const int scale = scales[(flags >> 2) & 7];
    const bool strict = flags & 1;
    const bool brush = flags & 2;
    const bool raw = flags & 0x20;
    const int stepShift = (flags >> 6) & 3;

    POLYGON poly;
    SPOINT p{in.Word() >> 8, in.Word() >> 8};
    if (!raw)
        PolyAddPoint(&poly, &p);
    while (in.More()) {
        if (raw) {
            p = SPOINT{in.Word(), in.Word()};
        } else {
            // A step of -128..127 in each axis, scaled; a zero byte pair
            // repeats the previous step (long straight runs).
            int dx = static_cast<int8_t>(in.Byte());
            int dy = static_cast<int8_t>(in.Byte());
            p.x += dx * (1 << (stepShift * 3));
            p.y += dy * (1 << (stepShift * 3));
        }
        PolyAddPoint(&poly, &p);
    }
    std::vector<SPOINT> out;
    CubicCurveFit(&poly, scale, level, out, strict, brush);
    Check(out.empty() || out.size() % 3 == 1);
}

void CheckRows(REGION& region)
{
    for (int64_t row = region.top; row <= region.bottom; ++row) {
        const REGION_SPAN* prev = nullptr;
        for (const REGION_SPAN* s = region.rows[row - region.top]; s; s = s->next) {
            Check(s->xmin <= s->xmax);
            Check(!prev || prev->xmax < s->xmin);
            prev = s;
        }
    }
}

void TraceAndCheck(REGION& region, bool exact)
{
    RegionTraceReset(&region);
    REGION_TRACE trace;
    RegionTraceInit(&trace, &region);
    int outlines = 0;
    for (;;) {
        POLYGON poly;
        if ((exact ? RegionTraceNext2(&trace, &poly) : RegionTraceNext(&trace, &poly)) != 0)
            break;
        Check(poly.nPoints >= 1);
        Check(poly.points[0] == poly.points[poly.nPoints - 1]);
        Check(++outlines <= 100000);
    }
    for (int64_t row = region.top; row <= region.bottom; ++row)
        for (const REGION_SPAN* s = region.rows[row - region.top]; s; s = s->next)
            Check(s->traced[0] && s->traced[1]);
}

void FuzzRegions(CurveFitReader& in)
{
    const uint8_t head = in.Byte();
    REGION region;
    const int top = static_cast<int8_t>(in.Byte());
    const int bottom = top + in.Byte() % 96;
    if (RegionInit(&region, top, bottom) != 0)
        return;
    NIB nib;
    int steps = 0;
    SPOINT pen{in.Byte(), static_cast<int32_t>(top + in.Byte() % 96)};
    while (in.More() && ++steps < 400) {
        const uint8_t op = in.Byte();
        switch (op % 8) {
        case 0:
        case 1: {
            const int row = top - 2 + in.Byte() % 100;
            const int x = static_cast<int8_t>(in.Byte()) * 2;
            RegionAddSpan(&region, row, x, x + in.Byte() % 40);
            break;
        }
        case 2: NibCreateOval(&nib, in.Byte() % 24, in.Byte() % 24); break;
        case 3: NibCreateSlanted(&nib, in.Byte() % 24, in.Byte() % 24, static_cast<int8_t>(in.Byte())); break;
        case 4: NibCreateAngledRect(&nib, in.Byte() * 0.05, in.Byte() % 24, in.Byte() % 24); break;
        case 5: NibCreateAngledOval(&nib, in.Byte() * 0.05, in.Byte() % 24, in.Byte() % 24); break;
        default: {
            auto near = [](int32_t v, int d) { return static_cast<int32_t>(std::clamp<int64_t>(int64_t{v} + d, INT32_MIN, INT32_MAX)); };
            SPOINT to{near(pen.x, static_cast<int8_t>(in.Byte())), near(pen.y, static_cast<int8_t>(in.Byte()) / 2)};
            if (op & 0x80)
                to = SPOINT{in.Word(), in.Word()};   // anywhere, for the sweep's bounds
            RegionStrokeNib(&region, &nib, &pen, &to);
            pen = to;
            break;
        }
        }
        if (head & 1) {
            // As the brush's drawing does after each incremental draw.
            RectUnion(&region.drawnBounds, &region.bounds, &region.drawnBounds);
            RectSetEmpty(&region.bounds);
        }
    }
    CheckRows(region);
    TraceAndCheck(region, false);
    TraceAndCheck(region, true);
}

} // namespace

KESTO_FUZZ_TARGET(kesto_Geometry_curves_fuzz)(const uint8_t* data, size_t size)
{
    if (size > curveFitMaxInput)
        return 0;
    CurveFitReader in{data, size};
    if (size > 0 && (data[0] & 0x80)) {
        in.Byte();
        FuzzRegions(in);
    } else {
        FuzzCurves(in);
    }
    return 0;
}
