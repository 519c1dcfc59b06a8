// Outline distance queries: sections and corners, the winding sign, the
// distances, the root solvers, and the pen commands of glyph curves.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <set>

#include "Dodidov/VArovezuGlyph.h"
#include "Dodidov/source/ADFInternPath.h"
#include "Dodidov/tests/ADFTestPaths.h"

namespace {

using adftest::TestPath;

struct InternDeleter {
    void operator()(InternPath* p) const { DestroyInternPath(p); }
};
using InternPtr = std::unique_ptr<InternPath, InternDeleter>;

InternPtr Prepare(TestPath& p, uint32_t grid = 33) { return InternPtr(PrepareInternPath(p.Finish(), grid)); }

// The ADF point of a path point.
void ToAdf(const InternPath& ip, float x, float y, float* out)
{
    out[0] = x * ip.scale + ip.offsetX;
    out[1] = y * ip.scale + ip.offsetY;
}

float DistanceAt(InternPath& ip, float x, float y, unsigned short* id = nullptr)
{
    float p[2];
    ToAdf(ip, x, y, p);
    return DistFrom2DPath(&ip, p, id);
}

TEST(ADFRootSolvers, TableOfPolynomials)
{
    struct Case {
        double coeffs[4];  // ascending
        bool cubic;
        std::vector<double> roots;
    };
    const Case cases[] = {
        {{-6, 11, -6, 1}, true, {1, 2, 3}},  // t^3 - 6t^2 + 11t - 6
        {{-1, 0, 0, 1}, true, {1}},          // t^3 - 1: one real root
        {{0, 2, -3, 1}, true, {0, 1, 2}},     // t (t - 1)(t - 2): the root 0 comes last
        {{0, 0, 0, 1}, true, {0, 0}},         // t^3: the reduced quadratic's double root, then 0
        {{2, -3, 1, 0}, true, {1, 2}},        // no cubic term: the quadratic
        {{1, 0, 0, 0}, false, {}},            // c2 = c1 = 0: no root
        {{-6, 3, 0, 0}, false, {2}},          // linear
        {{1, 2, 1, 0}, false, {-1}},          // double root
        {{1, 0, 1, 0}, false, {}},            // no real root
    };
    for (const Case& c : cases) {
        double roots[3] = {0, 0, 0};
        const int n = c.cubic ? ADFGetRealCubicRoots(c.coeffs, roots) : ADFGetRealQuadraticRoots(c.coeffs, roots);
        ASSERT_EQ(size_t(n), c.roots.size()) << c.coeffs[0] << " " << c.coeffs[1] << " " << c.coeffs[2];
        std::vector<double> got(roots, roots + n);
        std::vector<double> want = c.roots;
        std::sort(got.begin(), got.end());
        std::sort(want.begin(), want.end());
        for (int k = 0; k < n; ++k)
            EXPECT_NEAR(got[size_t(k)], want[size_t(k)], 1e-9);
    }
}

TEST(ADFInternPath, SquareHasFourSectionsEndingInCornersOfOneKind)
{
    TestPath p;
    p.Rect(0, 0, 10000, 10000);
    InternPtr ip = Prepare(p);
    ASSERT_TRUE(ip);
    ASSERT_EQ(ip->segmentCount, 4u);
    ASSERT_EQ(ip->corners.size(), 4u);
    std::set<uint32_t> sections;
    for (const InternPathElm& s : ip->segments) {
        sections.insert(s.sectionId);
        EXPECT_EQ(s.sectionId % 2, 0u);
        EXPECT_EQ(s.endId, s.sectionId + 1) << "each side ends in its corner";
        EXPECT_EQ(s.reversed, 0u);
    }
    EXPECT_EQ(sections.size(), 4u);
    for (const InternCorner& c : ip->corners) {
        EXPECT_EQ(c.kind, ip->corners[0].kind);
        EXPECT_NE(c.kind, 0);
        EXPECT_NEAR(std::hypot(c.dirA[0], c.dirA[1]), 1.0, 1e-6);
    }
    // The same square drawn the other way is reversed and keeps its corners.
    TestPath q;
    q.Rect(0, 0, 10000, 10000, true);
    InternPtr iq = Prepare(q);
    ASSERT_TRUE(iq);
    EXPECT_EQ(iq->segments[0].reversed, 1u);
    EXPECT_EQ(iq->corners[0].kind, ip->corners[0].kind);
}

TEST(ADFInternPath, CircleOfCurvesHasNoCornersAndShortSections)
{
    TestPath p;
    p.Circle(5000, 5000, 5000);
    InternPtr ip = Prepare(p);
    ASSERT_TRUE(ip);
    ASSERT_EQ(ip->segmentCount, 8u);
    for (const InternCorner& c : ip->corners)
        EXPECT_EQ(c.kind, 0);
    std::set<uint32_t> sections;
    for (const InternPathElm& s : ip->segments)
        sections.insert(s.sectionId);
    // Each section turns by at most 135 degrees: three or more sections.
    EXPECT_GE(sections.size(), 3u);
    EXPECT_LE(sections.size(), 8u);
    // Inside the circle the distance is the radius less the distance from the centre.
    const float d = DistanceAt(*ip, 5000, 5000);
    EXPECT_NEAR(d, 5000 * ip->scale, 0.01);
    EXPECT_LT(DistanceAt(*ip, -100, 5000), 0);
}

TEST(ADFInternPath, WindingDecidesInsideRingHoleAndOverlap)
{
    TestPath o;
    adftest::SquareO(o);
    InternPtr ring = Prepare(o);
    ASSERT_TRUE(ring);
    EXPECT_GT(DistanceAt(*ring, 1500, 5000), 0) << "in the ring";
    EXPECT_LT(DistanceAt(*ring, 5000, 5000), 0) << "in the hole";
    EXPECT_LT(DistanceAt(*ring, -500, 5000), 0) << "outside";
    EXPECT_EQ(ring->segments[4].reversed, 0u) << "a hole drawn the other way keeps its direction";

    // Two overlapping squares drawn the same way: winding 2 in the overlap.
    TestPath twice;
    twice.Rect(0, 0, 6000, 6000).Rect(3000, 3000, 9000, 9000);
    InternPtr both = Prepare(twice);
    ASSERT_TRUE(both);
    EXPECT_GT(DistanceAt(*both, 4500, 4500), 0);
    EXPECT_GT(DistanceAt(*both, 1000, 1000), 0);
    EXPECT_LT(DistanceAt(*both, 8000, 1000), 0);

    // A point exactly on a crossing's x counts the crossing.
    float p[2];
    ToAdf(*ring, 0, 5000, p);
    EXPECT_TRUE(InternPathInside(ring.get(), ring->segments[0].x0, p[1]));
    EXPECT_FALSE(InternPathInside(ring.get(), std::nextafter(ring->segments[0].x0, -1.0f), p[1]));
}

TEST(ADFInternPath, NearestFeaturesAndSignedDistances)
{
    TestPath p;
    p.Rect(0, 0, 10000, 10000);
    InternPtr ip = Prepare(p);
    ASSERT_TRUE(ip);
    unsigned short id = 0;
    // Beyond a corner the corner is nearest (an odd id).
    const float beyond = DistanceAt(*ip, -1000, -1000, &id);
    EXPECT_EQ(id % 2, 1);
    EXPECT_NEAR(beyond, -std::sqrt(2.0f) * 1000 * ip->scale, 1e-4);
    // Left of the left side, its section.
    const float left = DistanceAt(*ip, -1000, 5000, &id);
    EXPECT_EQ(id % 2, 0);
    EXPECT_NEAR(left, -1000 * ip->scale, 1e-4);
    // The section distance has the same sign convention (positive inside).
    float q[2];
    ToAdf(*ip, 1000, 5000, q);
    EXPECT_NEAR(DistFrom2DPathSection(ip.get(), q, id), 1000 * ip->scale, 1e-4);
    ToAdf(*ip, -1000, 5000, q);
    EXPECT_NEAR(DistFrom2DPathSection(ip.get(), q, id), -1000 * ip->scale, 1e-4);
    EXPECT_EQ(DistFrom2DPathSection(ip.get(), q, 0xFFF0), -1.0f) << "an unknown section";
}

TEST(ADFInternPath, CurveDistanceAndSign)
{
    // One arc bulging up: (0, 0) to (2, 0) through the control (1, 2).
    InternPathElm s;
    s.type = 1;
    s.x0 = 0;
    s.y0 = 0;
    s.x1 = 2;
    s.y1 = 0;
    s.a[0] = 1;
    s.a[1] = 2;
    s.b[0] = -1;
    s.b[1] = 2;
    s.c[0] = -s.a[0] - s.b[0];
    s.c[1] = -s.a[1] - s.b[1];
    s.k1 = 2 * (1 + 4);
    s.k2 = 3 * (s.c[0] * s.a[0] + s.c[1] * s.a[1]);
    s.k3 = s.c[0] * s.c[0] + s.c[1] * s.c[1];
    // The apex is (1, 1); the direction runs to the right, so above is left (negative).
    const float above[2] = {1, 3}, below[2] = {1, 0.8f}, past[2] = {3, 0};
    EXPECT_NEAR(DistFromCurv(above, &s), -2.0f, 1e-5);
    EXPECT_NEAR(DistFromCurv(below, &s), 0.2f, 1e-5);
    EXPECT_NEAR(std::fabs(DistFromCurv(past, &s)), 1.0f, 1e-5);
}

TEST(ADFInternPath, UnusablePathsGiveNone)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* what;
        float x, y;
    };
    const Case cases[] = {{"infinite", inf, 0}, {"not a number", 0, nan}, {"huge", 1e12f, 0}};
    for (const Case& c : cases) {
        TestPath p;
        p.Move(0, 0).Line(1000, 0).Line(c.x, c.y).Line(0, 0);
        p.Commit();
        p.path.xMax = 1000;
        p.path.yMax = 1000;
        EXPECT_EQ(PrepareInternPath(&p.path, 33), nullptr) << c.what;
    }
    TestPath moves;
    moves.Move(0, 0).Move(100, 100);
    EXPECT_EQ(PrepareInternPath(moves.Finish(), 33), nullptr);
    TestPath still;
    still.Move(5, 5).Line(5, 5).Curve(9, 9, 5, 5);
    EXPECT_EQ(PrepareInternPath(still.Finish(), 33), nullptr) << "segments of zero length only";
    EXPECT_EQ(PrepareInternPath(nullptr, 33), nullptr);
}

TEST(ADFPenCommands, ContoursFromCurves)
{
    auto curve = [](int x0, int y0, int x1, int y1, bool line = true) {
        CURVE c{};
        c.anchor1 = {x0, y0};
        c.anchor2 = {x1, y1};
        c.control = {(x0 + x1) / 2 + (line ? 0 : 50), (y0 + y1) / 2};
        c.isLine = line ? 1 : 0;
        return c;
    };
    std::vector<CURVE> curves = {
        curve(0, 0, 100, 0, false), curve(100, 0, 100, 100),  // meet exactly: one contour
        curve(100, 100, 100, 100, false),                     // zero length: dropped
        curve(100, 100, 0, 0),
        curve(1, 0, 50, 50),                                  // a gap of one twip: a new contour
    };
    std::vector<ADFPenCmd> cmds;
    SRECT unused{0, 0, 0, 0};
    EXPECT_EQ(VArovezuGlyph::GeneratePenCommands(curves, cmds, unused), 2u);
    ASSERT_EQ(cmds.size(), 6u);
    const uint32_t ops[] = {ADFPenCmd::kMoveTo, ADFPenCmd::kCurveTo, ADFPenCmd::kLineTo,
                            ADFPenCmd::kLineTo, ADFPenCmd::kMoveTo, ADFPenCmd::kLineTo};
    for (size_t i = 0; i < cmds.size(); ++i)
        EXPECT_EQ(cmds[i].op, ops[i]) << i;
    EXPECT_EQ(cmds[2].y, -100.0f) << "y grows upwards";
    EXPECT_EQ(cmds[1].cx, 100.0f);
    EXPECT_EQ(cmds[4].x, 1.0f);
}

}  // namespace
