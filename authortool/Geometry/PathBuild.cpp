// Builders of the outlines of the drawing primitives: rectangles, rounded
// rectangles, ellipses, arcs, pies and ring segments. Curved outlines are
// quadratic curves joined at implied midpoints: only control points lie
// between the end anchors of an arc.
#include "Geometry/Path.h"

#include "Geometry/Memory.h"

#include <algorithm>
#include <cstdlib>

namespace {

constexpr SFIXED buildDegree = 0x10000;
constexpr SFIXED buildDeg44 = 44 * buildDegree;
constexpr SFIXED buildDeg45 = 45 * buildDegree;
constexpr SFIXED buildDeg90 = 90 * buildDegree;
constexpr SFIXED buildDeg180 = 180 * buildDegree;
constexpr SFIXED buildDeg360 = 360 * buildDegree;
// Corners of at most this radius (twips) that take at most a third of each
// side are drawn as one quadratic curve.
constexpr SCOORD buildSmallCorner = 400;
constexpr int buildMaxArcPieces = 4;   // a circular arc about a centre spans at most 180 degrees

SFIXED BuildAngle(int64_t a)
{
    return static_cast<SFIXED>(static_cast<uint32_t>(a));
}

// The radius of the control points of arc pieces spanning twice `halfStep`:
// radius / cos(halfStep), rounded, in the unit of `radius` (a 16.16 value
// when radius is 1.0).
SCOORD BuildControlRadius(int64_t radius, SFIXED halfStep)
{
    SFIXED c = _QXCos(halfStep);
    bool negative = (radius < 0) != (c < 0);
    if (c == 0)
        return negative ? static_cast<SCOORD>(0x80000000u) : 0x7FFFFFFF;
    uint64_t q = (static_cast<uint64_t>(std::llabs(radius)) << 17) / static_cast<uint64_t>(std::llabs(c)) + 1;
    if (q >= (uint64_t{1} << 32))
        return negative ? static_cast<SCOORD>(0x80000000u) : 0x7FFFFFFF;
    auto r = static_cast<int64_t>(q >> 1);
    return static_cast<SCOORD>(negative ? -r : r);
}

int BuildAnchor(PATH* path, SCOORD x, SCOORD y)
{
    SPOINT p = {x, y};
    return PathAddPoint(path, &p, 0, 0, 0);
}

// Appends a straight or quadratic piece as PathAddCurve does; the start
// usually repeats the last anchor and is dropped.
int BuildPiece(PATH* path, const SPOINT* start, const SPOINT* control, const SPOINT* end)
{
    int err = PathAddPoint(path, start, 0, 0, 0);
    if (err == 0)
        err = PathAddPoint(path, control, 1, 0, 0);
    if (err == 0)
        err = PathAddPoint(path, end, 0, 0, 0);
    return err;
}

// The control points of the circular arc from `from` to `to` about
// `centre` by falling angle; 0 when the sweep is out of range.
int BuildArcControls(const SPOINT* from, const SPOINT* to, const SPOINT* centre, SPOINT controls[buildMaxArcPieces])
{
    SCOORD radius = PointDistance(from, centre);
    int64_t a1 = PointAngle(from, centre);
    int64_t a2 = PointAngle(to, centre);
    while (a1 < a2)
        a1 += buildDeg360;
    int64_t d = a1 - a2;
    if (d < 65537 || d > buildDeg180)
        return 0;
    int64_t n = std::max<int64_t>(1, (d + buildDeg44) / buildDeg45);
    int64_t step = -d / n;
    SFIXED halfStep = static_cast<SFIXED>(step) >> 1;
    SCOORD controlRadius = BuildControlRadius(radius, halfStep);
    for (int64_t k = 0; k < n; ++k)
        PointPolar(controlRadius, BuildAngle(a1 + halfStep + k * step), centre, &controls[k]);
    return static_cast<int>(n);
}

// Emits a rounded corner from `start` to `end`: `radius` is the corner's
// signed radius, `size` how far the corner points lie from the rectangle's
// corner along its sides (|radius| with four radii, the signed radius with
// one), `corner` the rectangle's corner and `inner` the point `size` inside
// both sides. With one radius a small corner always takes the rectangle's
// corner as control point.
int BuildCorner(PATH* path, const SRECT* r, SCOORD radius, SCOORD magnitude, const SPOINT& start, const SPOINT& end,
                const SPOINT& corner, const SPOINT& inner, bool fourRadii)
{
    SCOORD w = r->xmax - r->xmin;
    SCOORD h = r->ymax - r->ymin;
    int64_t three = int64_t{3} * magnitude;
    if (magnitude > buildSmallCorner || w < three || h < three) {
        if (radius > 0)
            return PathAppendCurve(path, &start, &end, &inner);
        // The notch runs about the rectangle's corner, into the rectangle.
        return PathAppendInvCurve(path, &end, &start, &corner);
    }
    const SPOINT& control = (radius > 0 || !fourRadii) ? corner : inner;
    int err = PathAddPoint(path, &control, 1, 0, 0);
    if (err == 0)
        err = PathAddPoint(path, &end, 0, 0, 0);
    return err;
}

// The rounded outline shared by both round-rectangle builders; `radii` in
// the order bottom-right, top-right, top-left, bottom-left. With four radii
// the corner points lie |radius| from the corners; with one, the signed
// radius (a negative one puts them outside the rectangle).
int BuildRoundOutline(PATH* path, const SRECT* r, const SCOORD radii[4], bool fourRadii)
{
    SCOORD m[4];
    for (int i = 0; i < 4; ++i)
        m[i] = (fourRadii && radii[i] < 0) ? -radii[i] : radii[i];
    const SCOORD l = r->xmin, t = r->ymin, rt = r->xmax, b = r->ymax;
    struct Corner {
        SPOINT start, end, corner, inner;
    };
    const Corner corners[4] = {
        {{rt - m[0], b}, {rt, b - m[0]}, {rt, b}, {rt - m[0], b - m[0]}},   // bottom-right
        {{rt, t + m[1]}, {rt - m[1], t}, {rt, t}, {rt - m[1], t + m[1]}},   // top-right
        {{l + m[2], t}, {l, t + m[2]}, {l, t}, {l + m[2], t + m[2]}},       // top-left
        {{l, b - m[3]}, {l + m[3], b}, {l, b}, {l + m[3], b - m[3]}},       // bottom-left
    };
    int err = BuildAnchor(path, l + m[3], b);
    for (int i = 0; i < 4 && err == 0; ++i) {
        err = PathAddPoint(path, &corners[i].start, 0, 0, 0);
        if (err == 0)
            err = BuildCorner(path, r, radii[i], m[i], corners[i].start, corners[i].end, corners[i].corner,
                              corners[i].inner, fourRadii);
    }
    return err;
}

} // namespace

int PathMakeRect(PATH* path, const SRECT* r)
{
    PathFree(path);
    if (RectIsEmpty(r))
        return 0;
    const SPOINT corners[5] = {
        {r->xmin, r->ymin}, {r->xmax, r->ymin}, {r->xmax, r->ymax}, {r->xmin, r->ymax}, {r->xmin, r->ymin},
    };
    for (const SPOINT& p : corners) {
        int err = PathAddPoint(path, &p, 0, 0, 0);
        if (err != 0)
            return err;
    }
    return 0;
}

int PathAppendArc(PATH* path, const SRECT* r, SFIXED startAngle, SFIXED sweep)
{
    int64_t s = std::llabs(static_cast<int64_t>(sweep)) + buildDeg44;
    int64_t n = s / buildDeg45;
    int64_t step = s >= buildDeg90 ? sweep / n : sweep;
    SFIXED halfStep = static_cast<SFIXED>(step) >> 1;
    SCOORD controlRadius = BuildControlRadius(fixed1, halfStep);

    const SRECT square = {-fixed1, fixed1, -fixed1, fixed1};
    MATRIX m;
    MatrixMap(&square, r, &m);
    const SPOINT origin = {0, 0};
    SPOINT p;
    PointPolar(fixed1, startAngle, &origin, &p);
    MatrixTransformPoint(&m, &p, &p);
    PathAddPoint(path, &p, 0, 0, 0);
    if (s >= buildDeg45) {
        for (int64_t i = 0; i < n; ++i) {
            PointPolar(controlRadius, BuildAngle(startAngle + halfStep + i * step), &origin, &p);
            MatrixTransformPoint(&m, &p, &p);
            PathAddPoint(path, &p, 1, 0, 0);
        }
    }
    PointPolar(fixed1, BuildAngle(int64_t{startAngle} + sweep), &origin, &p);
    MatrixTransformPoint(&m, &p, &p);
    PathAddPoint(path, &p, 0, 0, 0);
    return 0;
}

int PathMakeCircle(PATH* path, const SRECT* r)
{
    PathFree(path);
    return PathAppendArc(path, r, 0, buildDeg360);
}

int PathMakePieShape(PATH* path, const SRECT* r, int8_t closePath, SFIXED startAngle, SFIXED sweep, double innerRatio)
{
    PathFree(path);
    PathAppendArc(path, r, startAngle, sweep);
    SPOINT centre;
    RectCenter(r, &centre);
    if (!closePath || sweep >= buildDeg360)
        return 0;
    if (path->nPoints == 0)
        return memFullErr;   // the arc itself could not be stored
    const SPOINT first = path->points[0].pt;
    if (innerRatio > 0) {
        auto hw = static_cast<SCOORD>((static_cast<double>(r->xmax) - r->xmin) * innerRatio * 0.5);
        auto hh = static_cast<SCOORD>((static_cast<double>(r->ymax) - r->ymin) * innerRatio * 0.5);
        SRECT inner = {centre.x - hw, centre.x + hw, centre.y - hh, centre.y + hh};
        PATH arc;
        PathAppendArc(&arc, &inner, startAngle, sweep);
        for (int32_t i = arc.nPoints - 1; i >= 0; --i) {
            int err = PathAddPoint(path, &arc.points[i].pt, arc.points[i].isControl, 0, 0);
            if (err != 0)
                return err;
        }
        return PathAddPoint(path, &first, 0, 0, 0);
    }
    int err = PathAddPoint(path, &centre, 0, 0, 0);
    if (err == 0)
        err = PathAddPoint(path, &first, 0, 0, 0);
    return err;
}

int PathAppendCurve(PATH* path, const SPOINT* from, const SPOINT* to, const SPOINT* centre)
{
    SPOINT controls[buildMaxArcPieces];
    int n = BuildArcControls(from, to, centre, controls);
    SPOINT start = *from;
    for (int k = 0; k < n; ++k) {
        SPOINT end = *to;
        if (k + 1 < n)
            PathMidpoint(&controls[k], &controls[k + 1], &end);
        BuildPiece(path, &start, &controls[k], &end);   // a failure skips the rest of its piece
        start = end;
    }
    return 0;
}

int PathAppendInvCurve(PATH* path, const SPOINT* from, const SPOINT* to, const SPOINT* centre)
{
    SPOINT controls[buildMaxArcPieces];
    int n = BuildArcControls(from, to, centre, controls);
    SPOINT start = *to;
    for (int k = n - 1; k >= 0; --k) {
        SPOINT end = *from;
        if (k > 0)
            PathMidpoint(&controls[k - 1], &controls[k], &end);
        BuildPiece(path, &start, &controls[k], &end);
        start = end;
    }
    return 0;
}

int PathMakeRoundRect(PATH* path, const SRECT* r, SCOORD radius)
{
    PathFree(path);
    if (RectIsEmpty(r))
        return 0;
    int64_t w = int64_t{r->xmax} - r->xmin;
    int64_t h = int64_t{r->ymax} - r->ymin;
    if (radius == 0 || w < int64_t{2} * radius || h < int64_t{2} * radius)
        return PathMakeRect(path, r);
    const SCOORD radii[4] = {radius, radius, radius, radius};
    return BuildRoundOutline(path, r, radii, false);
}

int PathMake4RoundRect(PATH* path, const SRECT* r, SCOORD topLeft, SCOORD bottomLeft, SCOORD topRight,
                       SCOORD bottomRight)
{
    PathFree(path);
    if (RectIsEmpty(r))
        return 0;
    SCOORD limit = std::min((r->xmax - r->xmin) / 2, (r->ymax - r->ymin) / 2);
    auto clamp = [limit](SCOORD v) {
        if (v > limit)
            return limit;
        if (v < -limit)
            return static_cast<SCOORD>(-limit);
        return v;
    };
    const SCOORD radii[4] = {clamp(bottomRight), clamp(topRight), clamp(topLeft), clamp(bottomLeft)};
    if (radii[0] == 0 && radii[1] == 0 && radii[2] == 0 && radii[3] == 0)
        return PathMakeRect(path, r);
    return BuildRoundOutline(path, r, radii, true);
}
