#include "Geometry/Curve.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

CURVE Quad(SCOORD x0, SCOORD y0, SCOORD x1, SCOORD y1, SCOORD x2, SCOORD y2)
{
    CURVE c;
    SPOINT a{x0, y0}, b{x1, y1}, e{x2, y2};
    CurveSet(&a, &b, &e, &c);
    return c;
}

CURVE Line(SCOORD x0, SCOORD y0, SCOORD x1, SCOORD y1)
{
    CURVE c;
    SPOINT a{x0, y0}, e{x1, y1};
    CurveSetLine(&a, &e, &c);
    return c;
}

SFIXED T(double t) { return static_cast<SFIXED>(std::lround(t * 65536.0)); }
SFIXED Deg(double d) { return static_cast<SFIXED>(std::lround(d * 65536.0)); }

// The arch used by most cases: from (0,0) up through its control (50,100) to (100,0).
const CURVE arch = Quad(0, 0, 50, 100, 100, 0);

} // namespace

TEST(Curves, SetLineShiftReverse)
{
    CURVE l = Line(0, 0, 101, -3);
    EXPECT_TRUE(l.isLine);
    EXPECT_EQ(l.control, (SPOINT{50, -2}));

    CURVE c = Quad(-257, 256, 511, 0, 1, -1);
    c.userFlags = 0x3;
    CURVE s;
    CurveShift(&c, -8, &s);
    EXPECT_EQ(s.anchor1, (SPOINT{-2, 1}));
    EXPECT_EQ(s.control, (SPOINT{1, 0}));
    EXPECT_EQ(s.anchor2, (SPOINT{0, -1}));
    EXPECT_EQ(s.userFlags, 0x3);
    CurveShift(&s, 8);
    EXPECT_EQ(s.anchor1, (SPOINT{-512, 256}));

    CURVE r;
    CurveReverse(&arch, &r);
    EXPECT_EQ(r.anchor1, arch.anchor2);
    EXPECT_EQ(r.anchor2, arch.anchor1);
    EXPECT_EQ(r.control, arch.control);

    MATRIX m{0x20000, 0, 0, 0x20000, 10, 20};
    CURVE t = l;
    CurveTransform(&t, &m);
    EXPECT_EQ(t.anchor2, (SPOINT{212, 14}));
    EXPECT_EQ(t.control, (SPOINT{111, 17}));   // a straight curve keeps its midpoint
}

TEST(Curves, PointsAndDivision)
{
    struct Case { SFIXED t; SPOINT want; };
    const Case cases[] = {{0, {0, 0}}, {0x10000, {100, 0}}, {0x8000, {50, 50}}, {0x4000, {25, 38}}};   // 37.5 rounds half up
    for (const Case& c : cases) {
        SCOPED_TRACE(c.t);
        SPOINT p;
        CurveCalcPoint(&arch, c.t, &p);
        EXPECT_EQ(p, c.want);
    }

    CURVE first, second;
    CurveDivide(&arch, 0x8000, &first, &second);
    EXPECT_EQ(first.anchor1, (SPOINT{0, 0}));
    EXPECT_EQ(first.control, (SPOINT{25, 50}));
    EXPECT_EQ(first.anchor2, (SPOINT{50, 50}));
    EXPECT_EQ(second.anchor1, (SPOINT{50, 50}));
    EXPECT_EQ(second.control, (SPOINT{75, 50}));
    EXPECT_EQ(second.anchor2, (SPOINT{100, 0}));

    // The parts always meet at the point of the parameter, also in place.
    const SFIXED ts[] = {1, 0x1234, 0x5555, 0xfffe, 0x10000};
    const CURVE curves[] = {Quad(-1000003, 77, 5, 900001, 123457, -400000), Line(3, 3, -7, 1000)};
    for (const CURVE& c : curves) {
        for (SFIXED t : ts) {
            CURVE a = c, b;
            SPOINT at;
            CurveCalcPoint(&c, t, &at);
            CurveDivide(&a, t, &a, &b);
            EXPECT_EQ(a.anchor2, at);
            EXPECT_EQ(b.anchor1, at);
            EXPECT_EQ(a.anchor1, c.anchor1);
            EXPECT_EQ(b.anchor2, c.anchor2);
            EXPECT_EQ(a.isLine, c.isLine);
        }
    }
    CURVE la, lb;
    const CURVE line = Line(0, 0, 100, 0);
    CurveDivide(&line, 0x4000, &la, &lb);
    EXPECT_EQ(la.anchor2, (SPOINT{25, 0}));
    EXPECT_EQ(la.control, (SPOINT{12, 0}));   // midpoints by arithmetic shift
    EXPECT_EQ(lb.control, (SPOINT{62, 0}));
}

TEST(Curves, BoundsAndTightBounds)
{
    struct Case { CURVE c; SRECT loose, tight; };
    const Case cases[] = {
        {arch, {0, 100, 0, 100}, {0, 100, 0, 50}},
        // Turns in x at 133.33: rounded outwards to 134.
        {Quad(0, 0, 200, 100, 100, 200), {0, 200, 0, 200}, {0, 134, 0, 200}},
        // Turns downwards in y at -33.33: rounded outwards to -34.
        {Quad(0, 0, 100, -100, 300, 100), {0, 300, -100, 100}, {0, 300, -34, 100}},
        {Line(10, 50, -20, 40), {-20, 10, 40, 50}, {-20, 10, 40, 50}},
    };
    for (const Case& c : cases) {
        SRECT r;
        CurveBounds(&c.c, &r);
        EXPECT_EQ(r.xmin, c.loose.xmin);
        EXPECT_EQ(r.xmax, c.loose.xmax);
        EXPECT_EQ(r.ymin, c.loose.ymin);
        EXPECT_EQ(r.ymax, c.loose.ymax);
        CurveTightBounds(&c.c, &r);
        EXPECT_EQ(r.xmin, c.tight.xmin);
        EXPECT_EQ(r.xmax, c.tight.xmax);
        EXPECT_EQ(r.ymin, c.tight.ymin);
        EXPECT_EQ(r.ymax, c.tight.ymax);
        // Every point of the curve lies inside the tight bounds.
        for (SFIXED t = 0; t <= 0x10000; t += 0x400) {
            SPOINT p;
            CurveCalcPoint(&c.c, t, &p);
            EXPECT_TRUE(RectPointIn(&r, &p)) << t;
        }
    }
    SPOINT e;
    CurveExtrema(&arch, &e);
    EXPECT_EQ(e.y, 50);
    EXPECT_EQ(e.x, 0);   // no turn in x: the start anchor's value
}

TEST(Curves, NearestPoint)
{
    struct Case { CURVE c; SPOINT p; SCOORD max; SFIXED t; SPOINT at; };
    const Case cases[] = {
        {arch, {50, 100}, 0x7fffffff, 0x8000, {50, 50}},
        {arch, {50, 100}, 50, 0x8000, {50, 50}},
        {arch, {50, 100}, 49, -1, {50, 50}},          // beyond max: negative
        {arch, {-10, 0}, 100, 0, {0, 0}},             // before the start
        {arch, {130, -20}, 100, 0x10000, {100, 0}},   // past the end
        {Line(0, 0, 100, 0), {25, 30}, 100, 0x4000, {25, 0}},
        {Line(0, 0, 100, 0), {25, -30}, 29, -1, {25, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.p.x << "," << c.p.y << " max " << c.max);
        SPOINT at;
        EXPECT_EQ(CurveNearestPoint(&c.c, &c.p, c.max, &at), c.t);
        EXPECT_EQ(at, c.at);
    }
    // Near the side of the arch: compared with a dense scan.
    const SPOINT probes[] = {{20, 60}, {90, 30}, {50, 0}, {0, 40}};
    for (const SPOINT& p : probes) {
        SPOINT at;
        SFIXED t = CurveNearestPoint(&arch, &p, 0x7fffffff, &at);
        SCOORD best = 0x7fffffff;
        for (SFIXED s = 0; s <= 0x10000; s += 16) {
            SPOINT q;
            CurveCalcPoint(&arch, s, &q);
            best = std::min(best, PointDistance(&p, &q));
        }
        EXPECT_GE(t, 0);
        EXPECT_LE(PointDistance(&p, &at), best + 1);
    }
}

TEST(Curves, TangentAngles)
{
    const CURVE corner = Quad(0, 0, 100, 0, 100, 100);
    struct Case { CURVE c; SFIXED t; double deg; };
    const Case cases[] = {
        {corner, 0, 0},
        {corner, 0x10000, 90},
        {corner, 0x8000, 45},
        {Line(0, 0, 0, -100), 0x8000, -90},
        {Line(0, 0, -100, 0), 0, 180},
        {Quad(0, 0, 0, 0, 100, 100), 0, 45},   // no speed at the start: the chord
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.deg);
        EXPECT_NEAR(CurveTangentAngle(&c.c, c.t), Deg(c.deg), 1);
    }
}

TEST(Curves, IntersectionsOfLines)
{
    struct Case { CURVE a, b; std::vector<CURVE_SECT> want; };
    const Case cases[] = {
        {Line(0, 0, 100, 100), Line(0, 100, 100, 0), {{0x8000, 0x8000, 0}}},
        {Line(0, 0, 100, 0), Line(25, -10, 25, 30), {{0x4000, 0x4000, 0}}},
        {Line(0, 0, 100, 0), Line(100, 0, 100, 50), {{0x10000, 0, CURVE_SECT_LIST::sectAnchors}}},
        {Line(0, 0, 100, 0), Line(0, 10, 100, 10), {}},                       // parallel
        {Line(0, 0, 100, 0), Line(101, -10, 101, 10), {}},                   // misses the end
        {Line(0, 0, 100, 0), Line(50, 0, 150, 0), {{0x8000, 0, 0}, {0x10000, 0x8000, 0}}},   // overlap
        {Line(0, 0, 100, 0), Line(100, 0, 0, 0),
         {{0, 0x10000, CURVE_SECT_LIST::sectAnchors}, {0x10000, 0, CURVE_SECT_LIST::sectAnchors}}},
        // The other inside: both its ends, in order along the first.
        {Line(0, 0, 100, 0), Line(20, 0, 60, 0), {{0x3333, 0, 0}, {0x999a, 0x10000, 0}}},
        // The same line twice: each shared end once.
        {Line(0, 0, 100, 0), Line(0, 0, 100, 0),
         {{0, 0, CURVE_SECT_LIST::sectAnchors}, {0x10000, 0x10000, CURVE_SECT_LIST::sectAnchors}}},
        {Line(0, 0, 100, 0), Line(40, 0, 40, 50), {{0x6666, 0, 0}}},          // ends on the first
        {Quad(0, 0, 50, 50, 100, 100), Line(0, 100, 100, 0), {{0x8000, 0x8000, 0}}},   // straight though bent
        {Line(0, 0, 100, 0), Line(30, 0, 30, 0), {{0x4ccd, 0, 0}, {0x4ccd, 0x10000, 0}}},   // a point on it
        {Line(0, 0, 100, 0), Line(200, 0, 300, 0), {}},                       // collinear, apart
        {Line(0, 0, 100, 0), Line(0, 0, 0, 100), {{0, 0, CURVE_SECT_LIST::sectAnchors}}},   // one shared end
        // Far along a long line: rounding gives the end's value but not its
        // flag, and two ends of a short overlap keep apart by the other's.
        {Line(0, 0, 1 << 20, 0), Line((1 << 20) - 1, -5, (1 << 20) - 1, 5), {{0x10000, 0x8000, 0}}},
        {Line(0, 0, 1 << 24, 0), Line(100, 0, 101, 0), {{0, 0, 0}, {0, 0x10000, 0}}},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        const Case& c = cases[i];
        CURVE_SECT_LIST list;
        ASSERT_EQ(CurveIntersectionPoints(&c.a, &c.b, &list, 32), static_cast<int>(c.want.size()));
        for (size_t k = 0; k < c.want.size(); ++k) {
            EXPECT_EQ(list.sect[k].t1, c.want[k].t1);
            EXPECT_EQ(list.sect[k].t2, c.want[k].t2);
            EXPECT_EQ(list.sect[k].flags, c.want[k].flags);
        }
    }
}

// The meeting point a crossing reports is the point itself, to the nearest
// unit, however long the curves: the anchor where the crossing is at one,
// the exact crossing of two straight curves (rounded halves up), and the
// first curve's point at the unrounded parameter of a bent one. Its point at
// the 16.16 parameter lies hundreds of units away on the longest.
TEST(Curves, IntersectionsGiveTheirMeetingPointExactly)
{
    const SCOORD L = 1 << 30;
    struct Case {
        const char* name;
        CURVE a, b;
        SPOINT at;
        SCOORD tol;   // 0: exactly
    };
    const Case cases[] = {
        {"upright across a level line", Line(-L, 0, L, 0), Line(12345, -1000, 12345, 1000), {12345, 0}, 0},
        {"level across an upright line", Line(7, -L, 7, L), Line(-L, -99991, L, -99991), {7, -99991}, 0},
        {"across a diagonal", Line(-L, -L, L, L), Line(1234567, 0, 1234567, L), {1234567, 1234567}, 0},
        // A third of the way along, where y is 2/3 of a unit.
        {"between units, to the nearest", Line(-L, 0, L, 2), Line(L / 3 * 2 - L + 1, -L, L / 3 * 2 - L + 1, L),
         {L / 3 * 2 - L + 1, 1}, 0},
        {"half a unit, upwards", Line(0, 0, 2, 1), Line(1, -5, 1, 5), {1, 1}, 0},
        {"half a unit below zero, upwards", Line(0, 0, 2, -1), Line(1, -5, 1, 5), {1, 0}, 0},
        {"at an anchor of the second", Line(-L, 0, L, 0), Line(99, 0, 99, L), {99, 0}, 0},
        {"a long arch across an upright line", Quad(-L, 0, 0, L, L, 0), Line(L / 2, -L, L / 2, L), {L / 2, 3 * (L / 8)}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CURVE_SECT_LIST list;
        ASSERT_EQ(1, CurveIntersectionPoints(&c.a, &c.b, &list, 32));
        EXPECT_NEAR(list.sect[0].at.x, c.at.x, c.tol);
        EXPECT_NEAR(list.sect[0].at.y, c.at.y, c.tol);
    }
    // Swapped, the same point.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " (swapped)");
        CURVE_SECT_LIST list;
        ASSERT_EQ(1, CurveIntersectionPoints(&c.b, &c.a, &list, 32));
        EXPECT_NEAR(list.sect[0].at.x, c.at.x, c.tol + (c.a.isLine ? 0 : 2));
        EXPECT_NEAR(list.sect[0].at.y, c.at.y, c.tol + (c.a.isLine ? 0 : 2));
    }
}

TEST(Curves, IntersectionsOfCurves)
{
    // y = 25 meets the arch where 200 t (1 - t) = 25: t = (1 -+ sqrt(0.5)) / 2.
    const double lo = (1.0 - std::sqrt(0.5)) / 2.0, hi = (1.0 + std::sqrt(0.5)) / 2.0;
    struct Case { CURVE a, b; std::vector<std::pair<double, double>> want; };
    const Case cases[] = {
        {Line(0, 25, 100, 25), arch, {{lo, lo}, {hi, hi}}},
        {arch, Line(100, 25, 0, 25), {{lo, hi}, {hi, lo}}},
        // The arch and its mirror image about y = 25 cross at the same two places.
        {arch, Quad(0, 50, 50, -50, 100, 50), {{lo, lo}, {hi, hi}}},
        {arch, Quad(0, 200, 50, 300, 100, 200), {}},
        // One curve twice, and reversed: the ends of the overlap.
        {arch, arch, {{0, 0}, {1, 1}}},
        {arch, Quad(100, 0, 50, 100, 0, 0), {{0, 1}, {1, 0}}},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        const Case& c = cases[i];
        CURVE_SECT_LIST list;
        ASSERT_EQ(CurveIntersectionPoints(&c.a, &c.b, &list, 32), static_cast<int>(c.want.size()));
        for (size_t k = 0; k < c.want.size(); ++k) {
            EXPECT_NEAR(list.sect[k].t1, T(c.want[k].first), 2);
            EXPECT_NEAR(list.sect[k].t2, T(c.want[k].second), 2);
        }
    }

    // In shape units: large coordinates, a steep crossing, fine precision.
    const CURVE big = Quad(0, 0, 0x100000, 0x200000, 0x200000, 0);
    const CURVE cut = Line(0x40000, -0x10000, 0x40000, 0x300000);
    CURVE_SECT_LIST list;
    ASSERT_EQ(CurveIntersectionPoints(&big, &cut, &list, 32), 1);
    SPOINT pa, pb;
    CurveCalcPoint(&big, list.sect[0].t1, &pa);
    CurveCalcPoint(&cut, list.sect[0].t2, &pb);
    EXPECT_LE(PointDistance(&pa, &pb), 64);
    EXPECT_NEAR(pa.x, 0x40000, 64);

    // Curves that only share an anchor report that anchor, flagged.
    const CURVE next = Quad(100, 0, 150, -100, 200, 0);
    ASSERT_EQ(CurveIntersectionPoints(&arch, &next, &list, 32), 1);
    EXPECT_EQ(list.sect[0].t1, 0x10000);
    EXPECT_EQ(list.sect[0].t2, 0);
    EXPECT_EQ(list.sect[0].flags, CURVE_SECT_LIST::sectAnchors);
}

// Curves that leave a shared anchor at a small angle stay within the
// search's precision of each other for a stretch: they meet at the anchor
// itself, exactly, and where they really cross, not anywhere along that
// stretch (a cut there puts both on a grid point beside the anchor, and
// the pieces from it leave it again at the same angle).
TEST(Curves, CurvesLeavingASharedAnchorAtASmallAngleMeetThereAndWhereTheyCross)
{
    constexpr SCOORD U = 256;   // shape units in a twip
    struct Case {
        const char* name;
        CURVE a, b;
        std::vector<double> crossings;   // t on a, past the anchor
    };
    const Case cases[] = {
        // A spike out along a long line and back across it (a pen stroke of
        // four clicks): 1 degree apart at their anchor, within a few twips
        // over hundreds of twips.
        {"a spike back across a line",
         Quad(-4000 * U, -3968 * U, 975 * U, 975 * U, -4000 * U, -4000 * U),
         Line(975 * U, 800 * U, -4000 * U, -3968 * U), {0.9162}},
        {"a line under a spike", Line(-4000 * U, -3968 * U, 975 * U, 800 * U),
         Quad(-4000 * U, -3968 * U, 975 * U, 975 * U, -4000 * U, -4000 * U), {0.1535}},
        {"a curve bending away from a line", Line(0, 0, 4000 * U, 0), Quad(0, 0, 2000 * U, 35 * U, 4000 * U, 140 * U),
         {}},
        {"two curves bending away from each other", Quad(0, 0, 2000 * U, 0, 4000 * U, 100 * U),
         Quad(0, 0, 2000 * U, 35 * U, 4000 * U, 300 * U), {}},
        {"two curves meeting at their far anchors", Quad(4000 * U, 100 * U, 2000 * U, 0, 0, 0),
         Quad(4000 * U, 300 * U, 2000 * U, 35 * U, 0, 0), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CURVE_SECT_LIST list;
        ASSERT_EQ(static_cast<int>(1 + c.crossings.size()), CurveIntersectionPoints(&c.a, &c.b, &list, 32));
        // The anchor comes first along a when a starts there.
        const bool atStart = c.a.anchor1 == c.b.anchor1 || c.a.anchor1 == c.b.anchor2;
        const CURVE_SECT& anchor = list.sect[atStart ? 0 : list.count - 1];
        EXPECT_TRUE(anchor.t1 == 0 || anchor.t1 == 0x10000) << anchor.t1;
        EXPECT_TRUE(anchor.t2 == 0 || anchor.t2 == 0x10000) << anchor.t2;
        EXPECT_EQ(anchor.flags, CURVE_SECT_LIST::sectAnchors);
        for (size_t k = 0; k < c.crossings.size(); ++k)
            EXPECT_NEAR(list.sect[atStart ? k + 1 : k].t1, T(c.crossings[k]), 8);
    }
}

TEST(Curves, RayCrossings)
{
    struct Case { SPOINT p; int arch; };
    const Case cases[] = {
        {{-10, 25}, 2}, {{50, 25}, 1}, {{80, 25}, 1}, {{90, 25}, 0},
        {{-10, 50}, 0},    // grazes the top: no crossing
        {{-10, 0}, 2},     // through both anchors, both pieces leave upwards
        {{-10, 60}, 0}, {{-10, -1}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.p.x << "," << c.p.y);
        EXPECT_EQ(CurveXRaySect(&arch, &c.p, 0), c.arch);
    }

    // A closed outline: a triangle of lines and a curved side. Inside points
    // have an odd sum, outside points an even one, rays through vertices included.
    const CURVE outline[] = {Line(0, 0, 100, 50), Quad(100, 50, 60, 120, 0, 100), Line(0, 100, 0, 0)};
    struct In { SPOINT p; bool inside; };
    const In probes[] = {{{10, 50}, true}, {{50, 50}, true}, {{99, 50}, true}, {{-10, 50}, false},
                         {{-10, 0}, false}, {{-10, 100}, false}, {{110, 50}, false}, {{50, 90}, true},
                         {{-5, 25}, false}, {{5, 99}, true}};
    for (const In& in : probes) {
        SCOPED_TRACE(testing::Message() << in.p.x << "," << in.p.y);
        int sum = 0;
        for (const CURVE& c : outline)
            sum += CurveXRaySect(&c, &in.p, 0);
        EXPECT_EQ(sum % 2 == 1, in.inside);
    }
}

TEST(Curves, StraightnessSimplifyFlatness)
{
    CURVE c = Quad(0, 0, 50, 10, 100, 0);   // strays 5 from its chord
    EXPECT_TRUE(CurveTestLine(&c, 5));
    EXPECT_FALSE(CurveTestLine(&c, 4));
    EXPECT_EQ(CurveFlatness(&c), 5);
    EXPECT_EQ(CurveFlatness(&arch), 50);
    EXPECT_EQ(CurveFlatness(&(const CURVE&)Line(0, 0, 9, 9)), 0);

    struct Case { CURVE in; bool straight; SPOINT control; };
    const Case cases[] = {
        {Quad(0, 0, 30, 30, 100, 100), true, {50, 50}},   // on the chord
        {Quad(0, 0, 0, 0, 100, 100), true, {50, 50}},     // on an anchor
        {Quad(0, 0, 150, 150, 100, 100), false, {150, 150}},   // on the line but past the end
        {Quad(0, 0, 30, 31, 100, 100), false, {30, 31}},
    };
    for (const Case& k : cases) {
        CURVE s = k.in;
        CurveSimplify(&s);
        EXPECT_EQ(s.isLine != 0, k.straight);
        EXPECT_EQ(s.control, k.control);
    }
    // Two forms of one straight curve become equal.
    CURVE a = Quad(0, 0, 10, 10, 100, 100), b = Quad(0, 0, 90, 90, 100, 100);
    CurveSimplify(&a);
    CurveSimplify(&b);
    EXPECT_TRUE(CurveEqual(&a, &b));

    EXPECT_TRUE(CurveIsExtreme(&(const CURVE&)Quad(0, 0, 100, 0, 100, 100)));   // turns 90 degrees
    EXPECT_FALSE(CurveIsExtreme(&(const CURVE&)Quad(0, 0, 50, 10, 100, 0)));
    EXPECT_FALSE(CurveIsExtreme(&(const CURVE&)Line(0, 0, 100, 0)));
}

TEST(Curves, Length)
{
    EXPECT_EQ(CurveLength(&(const CURVE&)Line(0, 0, 30, 40)), 50);
    EXPECT_EQ(CurveLength(&(const CURVE&)Quad(0, 0, 10, 0, 100, 0)), 100);
    const CURVE curves[] = {arch, Quad(0, 0, 1000, 0, 1000, 1000), Quad(0, 0, 5000, 3, 10000, 0)};
    for (const CURVE& c : curves) {
        double sum = 0;
        double px = c.anchor1.x, py = c.anchor1.y;
        for (int i = 1; i <= 20000; ++i) {
            double t = i / 20000.0, s = 1 - t;
            double x = s * s * c.anchor1.x + 2 * s * t * c.control.x + t * t * c.anchor2.x;
            double y = s * s * c.anchor1.y + 2 * s * t * c.control.y + t * t * c.anchor2.y;
            sum += std::hypot(x - px, y - py);
            px = x;
            py = y;
        }
        EXPECT_NEAR(CurveLength(&c), sum, 1.0);
    }
}

TEST(Curves, FindLength)
{
    const CURVE line = Line(0, 0, 300, 400);
    struct Case { CURVE c; SCOORD length; SFIXED t; };
    const Case cases[] = {{line, 0, 0}, {line, -5, 0}, {line, 250, 0x8000}, {line, 100, 0x3333}, {line, 600, 0x10000}};
    for (const Case& c : cases)
        EXPECT_NEAR(CurveFindLength(&c.c, c.length), c.t, 1);
    // Along the arch: the parameter found splits off a first part of that length.
    const CURVE big = Quad(0, 0, 5000, 10000, 10000, 0);
    for (SCOORD len : {1000, 7000, 12000}) {
        SFIXED t = CurveFindLength(&big, len);
        CURVE first, second;
        CurveDivide(&big, t, &first, &second);
        EXPECT_NEAR(CurveLength(&first), len, 2);
    }
    // By symmetry, half the length is at the middle.
    EXPECT_NEAR(CurveFindLength(&big, CurveLength(&big) / 2), 0x8000, 8);   // a unit of length is 6.5 units of t there
}

TEST(Curves, JoinAdjustFit)
{
    const CURVE big = Quad(0, 0, 5000, 10000, 10000, 0);
    CURVE a, b, joined;
    CurveDivide(&big, 0x8000, &a, &b);
    ASSERT_TRUE(CurveMap2To1(&a, &b, 4, &joined));
    EXPECT_EQ(joined.anchor1, big.anchor1);
    EXPECT_EQ(joined.anchor2, big.anchor2);
    EXPECT_NEAR(joined.control.x, 5000, 2);
    EXPECT_NEAR(joined.control.y, 10000, 2);
    // A sharp corner cannot be one curve.
    const CURVE l1 = Line(0, 0, 100, 0), l2 = Line(100, 0, 100, 100);
    EXPECT_FALSE(CurveMap2To1(&l1, &l2, 4, &joined));
    // Two collinear lines become one.
    const CURVE l3 = Line(100, 0, 250, 0);
    ASSERT_TRUE(CurveMap2To1(&l1, &l3, 1, &joined));
    EXPECT_TRUE(joined.isLine);
    EXPECT_EQ(joined.anchor2, (SPOINT{250, 0}));
    // Curves that do not meet are not joined.
    EXPECT_FALSE(CurveMap2To1(&l2, &l1, 1000, &joined));

    // Moving both anchors by one offset moves the control point with them.
    CURVE adj = arch;
    SPOINT s{10, 20}, e{110, 20};
    CurveAdjust(&adj, &s, &e);
    EXPECT_EQ(adj.control, (SPOINT{60, 120}));
    // Offsetting keeps the end directions: the control lies where they meet.
    CURVE corner = Quad(0, 0, 100, 0, 100, 100);
    SPOINT s2{0, 10}, e2{90, 100};
    CurveAdjust(&corner, &s2, &e2);
    EXPECT_EQ(corner.control, (SPOINT{90, 10}));
    CURVE line = Line(0, 0, 100, 0);
    CurveAdjust(&line, &s2, &e2);
    EXPECT_TRUE(line.isLine);
    EXPECT_EQ(line.control, (SPOINT{45, 55}));

    // Points sampled from a curve are fitted closely; with a tangent point the
    // control point stays on the line through it and the first point.
    std::vector<SPOINT> pts;
    for (int i = 0; i <= 20; ++i) {
        SPOINT p;
        CurveCalcPoint(&big, i * 0x10000 / 20, &p);
        pts.push_back(p);
    }
    CURVE fit;
    SCOORD err = CurveFitPoints(pts.data(), static_cast<int>(pts.size()), nullptr, &fit);
    EXPECT_LE(err, 2);
    SPOINT tangent{-5000, -10000};
    err = CurveFitPoints(pts.data(), static_cast<int>(pts.size()), &tangent, &fit);
    EXPECT_LE(err, 2);
    int64_t cross = static_cast<int64_t>(fit.control.x) * 10000 - static_cast<int64_t>(fit.control.y) * 5000;
    EXPECT_LE(std::llabs(cross), 10000 * 2);   // on the line through (0,0) with slope 2
    const SPOINT two[2] = {{0, 0}, {10, 10}};
    EXPECT_EQ(CurveFitPoints(two, 2, nullptr, &fit), 0);
    EXPECT_TRUE(fit.isLine);
}

TEST(Curves, NearestApproach)
{
    SFIXED t1 = -5, t2 = -5;
    const CURVE a = Line(0, 0, 100, 0), b = Line(0, 30, 100, 30);
    EXPECT_EQ(CurveNearestApproach(&a, &b, 100, 0x800, &t1, &t2), 30);
    EXPECT_EQ(CurveNearestApproach(&a, &b, 20, 0x800, &t1, &t2), 20);

    const CURVE c = Line(50, -50, 50, 50);
    EXPECT_EQ(CurveNearestApproach(&a, &c, 100, 0x800, &t1, &t2), 0);
    EXPECT_NEAR(t1, 0x8000, 0x800);
    EXPECT_NEAR(t2, 0x8000, 0x800);

    // The top of the arch against a line above it.
    const CURVE top = Line(0, 70, 100, 70);
    EXPECT_NEAR(CurveNearestApproach(&arch, &top, 1000, 0x800, &t1, &t2), 20, 1);
    EXPECT_NEAR(t1, 0x8000, 0x800);

    // End against end.
    const CURVE far = Line(130, -40, 200, -100);
    EXPECT_EQ(CurveNearestApproach(&arch, &far, 1000, 0x800, &t1, &t2), 50);
    EXPECT_EQ(t1, 0x10000);
    EXPECT_EQ(t2, 0);
}

TEST(Cubics, DivideNearestToQuadratic)
{
    const SPOINT cubic[4] = {{0, 0}, {0, 100}, {100, 100}, {100, 0}};
    SPOINT first[4], second[4];
    CubicDivide(cubic, 0x8000, first, second);
    EXPECT_EQ(first[3], (SPOINT{50, 75}));
    EXPECT_EQ(second[0], (SPOINT{50, 75}));
    EXPECT_EQ(first[1], (SPOINT{0, 50}));
    EXPECT_EQ(second[2], (SPOINT{100, 50}));
    // The weight is that of the start: 0x4000 cuts three quarters along.
    CubicDivide(cubic, 0x4000, first, second);
    EXPECT_EQ(first[3], (SPOINT{84, 56}));   // (84.375, 56.25)
    EXPECT_EQ(second[0], (SPOINT{84, 56}));
    EXPECT_EQ(second[3], cubic[3]);
    SPOINT at;
    SFIXED t = CubicNearestPoint(cubic, &first[3], &at);
    EXPECT_NEAR(t, 0xc000, 0x100);
    EXPECT_EQ(CubicNearestPoint(cubic, &(const SPOINT&)SPOINT{50, 200}, &at), 0x8000);
    EXPECT_EQ(at, (SPOINT{50, 75}));

    // A quadratic written as a cubic comes back as one curve.
    const SPOINT elevated[4] = {{0, 0}, {3200, 6400}, {6400, 6400}, {9600, 0}};
    CURVE out[12];
    ASSERT_EQ(CubicToQuadratic(elevated, out, 12, 32), 1);
    EXPECT_EQ(out[0].control, (SPOINT{4800, 9600}));

    // An S curve, scaled by 16 as the path code does: pieces within the accuracy,
    // joined end to end, at most the limit.
    const SPOINT s[4] = {{0, 0}, {16000, 32000}, {0, 32000}, {16000, 0}};
    int n = CubicToQuadratic(s, out, 12, 32);
    ASSERT_GE(n, 2);
    ASSERT_LE(n, 12);
    EXPECT_EQ(out[0].anchor1, s[0]);
    EXPECT_EQ(out[n - 1].anchor2, s[3]);
    for (int i = 1; i < n; ++i)
        EXPECT_EQ(out[i].anchor1, out[i - 1].anchor2);
    for (int k = 0; k <= 64; ++k) {
        double t2 = k / 64.0, u = 1 - t2;
        SPOINT p{static_cast<SCOORD>(std::lround(3 * u * u * t2 * 16000 + t2 * t2 * t2 * 16000)),
                 static_cast<SCOORD>(std::lround(3 * u * u * t2 * 32000 + 3 * u * t2 * t2 * 32000))};
        SCOORD best = 0x7fffffff;
        for (int i = 0; i < n; ++i) {
            SPOINT q;
            CurveNearestPoint(&out[i], &p, 0x7fffffff, &q);
            best = std::min(best, PointDistance(&p, &q));
        }
        EXPECT_LE(best, 33) << k;
    }
    EXPECT_EQ(CubicToQuadratic(s, out, 2, 1), 2);   // the limit wins over the accuracy
}

namespace {

struct Rng {
    uint32_t state;
    SCOORD Next(SCOORD range)
    {
        state = state * 1664525u + 1013904223u;
        return static_cast<SCOORD>((state >> 8) % static_cast<uint32_t>(range));
    }
    CURVE Curve(SCOORD range)
    {
        SPOINT a{Next(range), Next(range)}, b{Next(range), Next(range)}, e{Next(range), Next(range)};
        CURVE c;
        if (Next(4) == 0)
            CurveSetLine(&a, &e, &c);
        else
            CurveSet(&a, &b, &e, &c);
        return c;
    }
};

struct LineSeg {
    double x0, y0, x1, y1, t0, t1;
};

std::vector<LineSeg> Polyline(const CURVE& c, int n)
{
    std::vector<LineSeg> segs;
    auto at = [&](double t, double* x, double* y) {
        double s = 1 - t;
        double cx = c.isLine ? 0.5 * (c.anchor1.x + c.anchor2.x) : c.control.x;
        double cy = c.isLine ? 0.5 * (c.anchor1.y + c.anchor2.y) : c.control.y;
        *x = s * s * c.anchor1.x + 2 * s * t * cx + t * t * c.anchor2.x;
        *y = s * s * c.anchor1.y + 2 * s * t * cy + t * t * c.anchor2.y;
    };
    double px, py;
    at(0, &px, &py);
    for (int i = 1; i <= n; ++i) {
        double x, y;
        at(static_cast<double>(i) / n, &x, &y);
        segs.push_back({px, py, x, y, static_cast<double>(i - 1) / n, static_cast<double>(i) / n});
        px = x;
        py = y;
    }
    return segs;
}

} // namespace

// The crossings found agree with a plain reference: the crossings of fine
// polylines along the two curves.
TEST(CurvesRandom, IntersectionsAgreeWithPolylines)
{
    Rng rng{99};
    int compared = 0;
    for (int k = 0; k < 300; ++k) {
        CURVE a = rng.Curve(100000), b = rng.Curve(100000);
        CURVE_SECT_LIST list;
        int n = CurveIntersectionPoints(&a, &b, &list, 32);
        // Every reported crossing is a meeting of the two curves.
        for (int i = 0; i < n; ++i) {
            SPOINT pa, pb;
            CurveCalcPoint(&a, list.sect[i].t1, &pa);
            CurveCalcPoint(&b, list.sect[i].t2, &pb);
            EXPECT_LE(PointDistance(&pa, &pb), 64) << k;
            if (i > 0) {
                EXPECT_GE(list.sect[i].t1, list.sect[i - 1].t1);
            }
        }
        // Every clean polyline crossing is reported near its place.
        std::vector<LineSeg> sa = Polyline(a, 400), sb = Polyline(b, 400);
        std::vector<double> ref;
        for (const LineSeg& p : sa) {
            for (const LineSeg& q : sb) {
                double rx = p.x1 - p.x0, ry = p.y1 - p.y0, sx = q.x1 - q.x0, sy = q.y1 - q.y0;
                double den = rx * sy - ry * sx;
                if (den == 0)
                    continue;
                double wx = q.x0 - p.x0, wy = q.y0 - p.y0;
                double u = (wx * sy - wy * sx) / den, v = (wx * ry - wy * rx) / den;
                if (u > 0.01 && u < 0.99 && v > 0.01 && v < 0.99)
                    ref.push_back(p.t0 + u * (p.t1 - p.t0));
            }
        }
        for (double t : ref) {
            bool found = false;
            for (int i = 0; i < n; ++i)
                found = found || std::fabs(list.sect[i].t1 / 65536.0 - t) < 0.01;
            EXPECT_TRUE(found) << "pair " << k << " t " << t;
            ++compared;
        }
        if (ref.size() <= 4) {
            EXPECT_GE(n, static_cast<int>(ref.size())) << k;
        }
    }
    EXPECT_GT(compared, 50);
}

// The shortcut for rays that miss a curve's triangle gives the count of the
// full search: random curves (straight ones too, and curves far out) and
// rays at, just inside and just outside the triangle's extremes.
TEST(CurvesRandom, RayCrossingsWithTheTriangleShortcutAreTheFullSearchs)
{
    Rng rng{11};
    int crossings = 0;
    for (int k = 0; k < 3000; ++k) {
        CURVE c = rng.Curve(k % 3 == 0 ? 100 : 10000);
        if (k % 5 == 0) {
            const SCOORD far = (1 << 28) + rng.Next(1000);
            for (SPOINT* q : {&c.anchor1, &c.control, &c.anchor2})
                q->x += far, q->y -= far;
        }
        if (k % 7 == 0)
            PointAverage(&c.anchor1, &c.anchor2, &c.control);
        const SCOORD ys[3] = {c.anchor1.y, c.control.y, c.anchor2.y};
        const SCOORD xs[3] = {c.anchor1.x, c.control.x, c.anchor2.x};
        const SCOORD lowY = *std::min_element(ys, ys + 3), highY = *std::max_element(ys, ys + 3);
        const SCOORD lowX = *std::min_element(xs, xs + 3), highX = *std::max_element(xs, xs + 3);
        std::vector<SPOINT> points;
        for (SCOORD dy : {-1, 0, 1}) {
            for (SCOORD y : {lowY + dy, highY + dy, ys[0] + dy, ys[2] + dy})
                for (SCOORD x : {highX - 1, highX, highX + 1, lowX - 1})
                    points.push_back({x, y});
        }
        for (int j = 0; j < 20; ++j)
            points.push_back({lowX - 50 + rng.Next(highX - lowX + 100), lowY - 50 + rng.Next(highY - lowY + 100)});
        for (const SPOINT& p : points) {
            const int full = CurveXRaySectFull(&c, &p);
            ASSERT_EQ(CurveXRaySect(&c, &p, 0), full) << k << " at " << p.x << "," << p.y;
            crossings += full;
        }
    }
    EXPECT_GT(crossings, 3000) << "rays that meet the curves are among them";
}

// Ray crossings agree with the crossings of a fine polyline for points that
// keep clear of the curve and of the horizontal through its turning point.
TEST(CurvesRandom, RayCrossingsAgreeWithPolylines)
{
    Rng rng{5};
    int checked = 0;
    for (int k = 0; k < 200; ++k) {
        CURVE c = rng.Curve(10000);
        std::vector<LineSeg> segs = Polyline(c, 2000);
        for (int j = 0; j < 20; ++j) {
            SPOINT p{rng.Next(12000) - 1000, rng.Next(12000) - 1000};
            if (CurveNearestPoint(&c, &p, 30, nullptr) >= 0)
                continue;
            SPOINT e;
            CurveExtrema(&c, &e);
            if (std::abs(e.y - p.y) < 30 || std::abs(c.anchor1.y - p.y) < 2 || std::abs(c.anchor2.y - p.y) < 2)
                continue;
            int ref = 0;
            for (const LineSeg& s : segs) {
                if ((s.y0 <= p.y) == (s.y1 <= p.y))
                    continue;
                double x = s.x0 + (p.y - s.y0) * (s.x1 - s.x0) / (s.y1 - s.y0);
                ref += x > p.x;
            }
            EXPECT_EQ(CurveXRaySect(&c, &p, 0), ref) << k << " " << p.x << "," << p.y;
            ++checked;
        }
    }
    EXPECT_GT(checked, 1000);
}
