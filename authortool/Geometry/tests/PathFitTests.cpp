#include "Geometry/PathFit.h"

#include "Geometry/Curve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace path_fit_tests {

std::vector<PATH_POINT> Points(const PATH& p)
{
    return std::vector<PATH_POINT>(p.points, p.points + p.nPoints);
}

std::vector<SPOINT> Anchors(const PATH& p)
{
    std::vector<SPOINT> out;
    for (int i = 0; i < p.nPoints; ++i)
        if (!p.points[i].isControl)
            out.push_back(p.points[i].pt);
    return out;
}

PATH_SMOOTH_INFO Info(uint32_t lineError, SFIXED cornerDegrees, int32_t maxGap = 0)
{
    PATH_SMOOTH_INFO info;
    info.lineError = lineError;
    info.curveError = 0x0040FF00;   // 4 units at scale 16
    info.cornerScale = 0x03000000;  // 3.0: a neighbourhood of 48 units at scale 16
    info.cornerAngle = cornerDegrees << 16;
    info.curveSpan = 0x0400FF00;    // 64 units at scale 16
    info.maxGap = maxGap;
    return info;
}

void Add(POLYGON& poly, int x, int y)
{
    SPOINT p{x, y};
    PolyAddPoint(&poly, &p);
}

TEST(PathFit, ErrorCalcFunc)
{
    EXPECT_EQ(ErrorCalcFunc(0x01004000, 40, 1000), 40);
    EXPECT_EQ(ErrorCalcFunc(0x01004000, 40, 100), 25);
    EXPECT_EQ(ErrorCalcFunc(0x01004000, 40, 0), 40);          // the absolute allowance alone
    EXPECT_EQ(ErrorCalcFunc(0x0001FF40, 256, 1000), 250);     // at least the low fraction
    EXPECT_EQ(ErrorCalcFunc(0x00012040, 256, 1000), 125);     // low above high: the high bound wins
    EXPECT_EQ(ErrorCalcFunc(0x0200FF00, 128, 1000), 256);
    EXPECT_EQ(ErrorCalcFunc(0x00030000, 256, 1000), 0);       // no high factor: nothing allowed
}

TEST(PathFit, FitPointPacksCurveAndParameter)
{
    PATH path;
    const SPOINT pts[] = {{0, 0}, {100, 0}, {200, 0}};
    for (const SPOINT& p : pts)
        PathAddPoint(&path, &p, 0, 0, 0);
    SPOINT q{150, 3}, near{0, 0};
    uint32_t position = 0;
    EXPECT_EQ(PathFitPoint(&path, &q, 5, &near, &position), 1);
    EXPECT_EQ(position, (2u << 17) | 0x8000u);
    EXPECT_EQ(near, (SPOINT{150, 0}));
    // Neither out-parameter: stops at the first hit.
    EXPECT_EQ(PathFitPoint(&path, &q, 5, nullptr, nullptr), 1);
    SPOINT far{150, 30};
    EXPECT_EQ(PathFitPoint(&path, &far, 5, &near, &position), 0);
    // Two curves within the tolerance: the nearer wins.
    PATH back;
    const SPOINT zig[] = {{0, 10}, {200, 10}, {0, 2}};
    for (const SPOINT& p : zig)
        PathAddPoint(&back, &p, 0, 0, 0);
    SPOINT r{100, 5};
    EXPECT_EQ(PathFitPoint(&back, &r, 20, &near, &position), 1);
    EXPECT_EQ(position >> 17, 2u);
}

TEST(PathFit, TwoPointStrokes)
{
    POLYGON stroke;
    Add(stroke, 0, 0);
    Add(stroke, 1000, 200);
    PATH path;
    PATH_SMOOTH_INFO info = Info(0x0030FF00, 30);
    PathSmooth(&path, &info, 16, 16, &stroke);
    auto pts = Points(path);
    ASSERT_EQ(pts.size(), 2u);
    EXPECT_EQ(pts[1].pt, (SPOINT{1000, 200}));
    info.lineError = 0;
    PathSmooth(&path, &info, 16, 16, &stroke);
    pts = Points(path);
    ASSERT_EQ(pts.size(), 3u);
    EXPECT_EQ(pts[0].isControl, 0);
    EXPECT_EQ(pts[1].isControl, 1);
    EXPECT_EQ(pts[2].pt, (SPOINT{1000, 200}));
    // One point: empty.
    POLYGON one;
    Add(one, 5, 5);
    PathSmooth(&path, &info, 16, 16, &one);
    EXPECT_EQ(path.nPoints, 0);
}

TEST(PathFit, LStrokeGetsOneCorner)
{
    // Two straight legs sampled every 10 units with a little noise: one
    // corner at the bend, both legs straight segments.
    POLYGON stroke;
    for (int y = 0; y <= 1000; y += 10)
        Add(stroke, (y / 10) % 2, y);
    for (int x = 10; x <= 1000; x += 10)
        Add(stroke, x, 1000 + (x / 10) % 2);
    PATH path;
    PATH_SMOOTH_INFO info = Info(0x0030FF00, 30);
    PathSmooth(&path, &info, 16, 16, &stroke);
    EXPECT_EQ(Anchors(path), (std::vector<SPOINT>{{0, 0}, {0, 1000}, {1000, 1000}}));
    for (const PATH_POINT& p : Points(path))
        EXPECT_EQ(p.isControl, 0);
}

TEST(PathFit, SharpTurnsWithinTheNeighbourhoodMakeOneCorner)
{
    // A zigzag of short teeth at the end of a long leg: the candidates lie
    // close together and only their middle one survives.
    POLYGON stroke;
    for (int x = 0; x <= 1000; x += 10)
        Add(stroke, x, 0);
    Add(stroke, 1004, 6);
    Add(stroke, 1008, 0);
    Add(stroke, 1012, 6);
    for (int y = 16; y <= 1000; y += 10)
        Add(stroke, 1012, y);
    PATH path;
    PATH_SMOOTH_INFO info = Info(0x0080FF00, 30);
    PathSmooth(&path, &info, 16, 16, &stroke);
    std::vector<SPOINT> anchors = Anchors(path);
    ASSERT_EQ(anchors.size(), 3u);
    EXPECT_NEAR(anchors[1].x, 1004, 8);
}

TEST(PathFit, LongStepsMakeCorners)
{
    // A gap longer than maxGap: both points become corners.
    POLYGON stroke;
    for (int x = 0; x <= 500; x += 10)
        Add(stroke, x, static_cast<int>(40 * std::sin(x / 80.0)));
    for (int x = 900; x <= 1400; x += 10)
        Add(stroke, x, static_cast<int>(40 * std::sin(x / 80.0)));
    PATH path;
    PATH_SMOOTH_INFO info = Info(0, 170, 100);
    PathSmooth(&path, &info, 16, 16, &stroke);
    std::vector<SPOINT> anchors = Anchors(path);
    bool hasEnd = false, hasStart = false;
    for (const SPOINT& p : anchors) {
        hasEnd |= p.x == 500;
        hasStart |= p.x == 900;
    }
    EXPECT_TRUE(hasEnd && hasStart);
}

TEST(PathFit, StrokesBeyondSixteenBitIndices)
{
    // 70,000 points, the bend at index 66,000: the corner list holds it.
    POLYGON stroke;
    for (int i = 0; i <= 66000; ++i)
        Add(stroke, 0, i * 4);
    for (int i = 1; i < 4000; ++i)
        Add(stroke, i * 4, 66000 * 4);
    ASSERT_GT(stroke.nPoints, 65536);
    PATH path;
    PATH_SMOOTH_INFO info = Info(0x0030FF00, 30);
    PathSmooth(&path, &info, 16, 16, &stroke);
    EXPECT_EQ(Anchors(path), (std::vector<SPOINT>{{0, 0}, {0, 264000}, {15996, 264000}}));
}

TEST(PathFit, FittedChainsAreSmooth)
{
    // An arc with lineError 0: a chain of quadratic pieces whose joints lie
    // on the line between their control points, near the arc.
    POLYGON stroke;
    for (int d = 0; d <= 180; ++d) {
        double r = d * M_PI / 180;
        Add(stroke, static_cast<int>(std::lround(5000 * std::cos(r))), static_cast<int>(std::lround(5000 * std::sin(r))));
    }
    PATH path;
    PATH_SMOOTH_INFO info = Info(0, 60);
    info.curveError = 0x0080FF00;
    info.curveSpan = 0xFFFFFF00;
    PathSmooth(&path, &info, 16, 16, &stroke);
    auto pts = Points(path);
    ASSERT_GE(pts.size(), 5u);
    EXPECT_EQ(pts.front().pt, (SPOINT{5000, 0}));
    EXPECT_EQ(pts.back().pt, (SPOINT{-5000, 0}));
    for (size_t i = 1; i + 1 < pts.size(); ++i) {
        if (pts[i].isControl)
            continue;
        ASSERT_TRUE(pts[i - 1].isControl && pts[i + 1].isControl);
        EXPECT_LE(PointNearestLine(&pts[i - 1].pt, &pts[i + 1].pt, &pts[i].pt), 2);
        EXPECT_NEAR(std::hypot(pts[i].pt.x, pts[i].pt.y), 5000, 20);
    }
}

TEST(PathFit, Flattening)
{
    PATH line;
    const SPOINT ends[] = {{0, 0}, {1000, 0}};
    for (const SPOINT& p : ends)
        PathAddPoint(&line, &p, 0, 0, 0);
    POLYGON poly;
    EXPECT_EQ(PathFlatten(&line, 2, 0, nullptr, &poly), 0);
    EXPECT_EQ(poly.nPoints, 2);

    PATH circle;
    SRECT r{0, 10000, 0, 10000};
    PathMakeCircle(&circle, &r);
    EXPECT_EQ(PathFlatten(&circle, 2, 0, nullptr, &poly), 0);
    ASSERT_GT(poly.nPoints, 16);
    EXPECT_EQ(poly.points[0], poly.points[poly.nPoints - 1]);
    for (int i = 0; i < poly.nPoints; ++i)
        EXPECT_NEAR(std::hypot(poly.points[i].x - 5000, poly.points[i].y - 5000), 5000, 20);   // eight quadratic pieces
    // A clip that misses every curve: one point per curve end.
    SRECT away{50000, 60000, 50000, 60000};
    EXPECT_EQ(PathFlatten(&circle, 2, 0, &away, &poly), 0);
    EXPECT_EQ(poly.nPoints, PathNCurves(&circle) + 1);
    // The maximum length splits long curves even when flat.
    EXPECT_EQ(PathFlatten(&circle, 100000, 1000, nullptr, &poly), 0);
    for (int i = 1; i < poly.nPoints; ++i)
        EXPECT_LT(PointDistance(&poly.points[i - 1], &poly.points[i]), 1000);

    // Never deeper than 7 levels: at most 128 chords per curve.
    CURVE wild;
    SPOINT a{0, 0}, c{1000000, 2000000}, b{2000000, 0};
    CurveSet(&a, &c, &b, &wild);
    POLYGON chords;
    PolyAddPoint(&chords, &a);
    FLATTEN_INFO info{&chords, 0, 0, 0};
    EXPECT_EQ(FlattenCurve(&wild, &info), 0);
    EXPECT_EQ(chords.nPoints, 129);
    EXPECT_EQ(info.depth, 0);

    PATH empty;
    EXPECT_EQ(PathFlatten(&empty, 2, 0, nullptr, &poly), 0);
    EXPECT_EQ(poly.nPoints, 0);
}

} // namespace path_fit_tests
