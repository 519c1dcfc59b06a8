#include "Geometry/CurveFit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

std::vector<PtRec> RunOf(std::initializer_list<SPOINT> pts)
{
    std::vector<PtRec> run;
    for (const SPOINT& p : pts)
        run.push_back(PtRec{p, kUnknown, 0});
    return run;
}

FitParmRec Parms(int level = 0, bool brush = false)
{
    FitParmRec p;
    GetFitParms(p, level);
    if (brush) {
        p.strictCorners = 1;
        p.cornerDist = 200;
        p.chordPercent = 2;
        p.chordExtra = 2;
    }
    return p;
}

// A context over the run with the first stages done: duplicates gone, the
// run closed or not.
struct Fit {
    std::vector<PtRec> run;
    std::vector<SPOINT> out;
    FibRec fib;

    explicit Fit(std::vector<PtRec> r, const FitParmRec& parms = Parms())
        : run(std::move(r))
    {
        FitSetUp(fib, parms, run, out);
        FitRemoveDuplicates(fib);
        FitClose(fib);
    }
};

std::vector<SPOINT> CurveFitOf(std::vector<PtRec> run, int level = 0)
{
    std::vector<SPOINT> out;
    CurveFit(Parms(level), run, out);
    return out;
}

} // namespace

TEST(CurveFit, ArctangentTables)
{
    EXPECT_EQ(gOffsets[0], 8388608u);
    EXPECT_EQ(gOffsets[1], 68389542u);
    EXPECT_EQ(gOffsets[15], 732365571u);
    EXPECT_EQ(gSlopes[0], 14649u);
    EXPECT_EQ(gSlopes[1], 14535u);
    EXPECT_EQ(gSlopes[15], 7568u);
    auto a = [](double r) { return std::atan(r) * 180.0 / M_PI; };
    for (int i = 0; i < 16; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(gOffsets[i], static_cast<uint32_t>(std::llround((a(i / 16.0) + 0.5) * 16777216.0)));
        EXPECT_EQ(gSlopes[i], static_cast<uint32_t>(std::llround((a((i + 1) / 16.0) - a(i / 16.0)) * 16777216.0 / 4096)));
    }
}

TEST(CurveFit, SlopeAngles)
{
    struct Case {
        int dx, dy, angle;
    } cases[] = {
        {1, 0, 0}, {0, 1, 90}, {-1, 0, 180}, {0, -1, 270}, {0, 0, 0}, {5, 5, 45},
        {-5, 5, 135}, {-5, -5, 225}, {5, -5, 315}, {100, 173, 60}, {173, 100, 30},
        {1000000, 1000, 0}, {2000000000, 1999999999, 45}, {-2000000000, 1, 180},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dx << "," << c.dy);
        EXPECT_EQ(SlopeAngleS32(c.dx, c.dy), c.angle);
    }
    // Every angle lies within a degree of the real one (rounded to nearest).
    for (int deg = 0; deg < 360; deg += 7) {
        double r = deg * M_PI / 180;
        int got = SlopeAngleS32(static_cast<int>(std::lround(10000 * std::cos(r))), static_cast<int>(std::lround(10000 * std::sin(r))));
        EXPECT_LE(std::abs(got - deg), 1) << deg;
    }
    EXPECT_EQ(FitTurnAngle(10, 350), 20);
    EXPECT_EQ(FitTurnAngle(0, 180), 180);
}

TEST(CurveFit, ClosingDistance)
{
    // Octagonal: max(dx, dy) + min(dx, dy) / 2.
    struct Case {
        SPOINT last;
        int closed;
    } cases[] = {{{23, 0}, 1}, {{24, 0}, 0}, {{16, 14}, 1}, {{16, 16}, 0}, {{0, -23}, 1}};
    for (const Case& c : cases) {
        Fit f(RunOf({{0, 0}, {300, 0}, {300, 300}, c.last}));
        EXPECT_EQ(f.fib.closed, c.closed) << c.last.x << "," << c.last.y;
    }
    EXPECT_EQ(FitOctDistance({0, 0}, {2000000000, -2000000000}), 29000);
}

TEST(CurveFit, TwoPointRuns)
{
    std::vector<SPOINT> out = CurveFitOf(RunOf({{0, 0}, {1000, 500}}));
    EXPECT_EQ(out, (std::vector<SPOINT>{{0, 0}, {0, 0}, {1000, 500}, {1000, 500}}));
    EXPECT_TRUE(CurveFitOf(RunOf({{0, 0}, {23, 0}})).empty());
    EXPECT_TRUE(CurveFitOf(RunOf({{7, 7}})).empty());
    EXPECT_TRUE(CurveFitOf(RunOf({})).empty());
    // Duplicates go first: a run of one point repeated is empty.
    EXPECT_TRUE(CurveFitOf(RunOf({{5, 5}, {5, 5}, {5, 5}})).empty());
}

TEST(CurveFit, TurningAngleThreshold)
{
    // Points 100 apart: each slope walk stops at the first point it meets, so
    // the turn at the middle vertex is the polyline's own turn.
    auto vectorAt = [](int degrees) {
        for (int y = 1; y < 400; ++y)
            for (int x = 1; x < 400; ++x)
                if (SlopeAngleS32(x, y) == degrees && x * x + y * y > 100 * 100 && x + y < 600)
                    return SPOINT{x, y};
        return SPOINT{0, 0};
    };
    for (int degrees : {75, 76}) {
        SPOINT v = vectorAt(degrees);
        ASSERT_NE(v.x, 0);
        Fit f(RunOf({{0, 0}, {200, 0}, {400, 0}, {400 + v.x, v.y}, {400 + 2 * v.x, 2 * v.y}}));
        FitCornerPass(f.fib);
        EXPECT_EQ(f.run[2].angle, degrees);
        EXPECT_EQ(f.run[2].kind, degrees > 75 ? kCorner : kUnknown) << degrees;
        EXPECT_EQ(f.run[0].kind, kEnd);
        EXPECT_EQ(f.run[4].kind, kEnd);
    }
}

TEST(CurveFit, CloseCornersMerge)
{
    for (int step : {16, 17}) {
        SCOPED_TRACE(step);
        Fit f(RunOf({{0, 0}, {200, 0}, {200, step}, {400, step}}));
        FitCornerPass(f.fib);
        EXPECT_EQ(f.run[2].kind, kCorner);
        EXPECT_EQ(f.run[1].kind, step <= 16 ? kUnknown : kCorner);
        if (step <= 16) {
            EXPECT_LT(f.run[1].angle, 75);
        }
        EXPECT_EQ(f.run[1].pt, (SPOINT{200, 0}));
    }
}

TEST(CurveFit, RoundedSquareCornerSnaps)
{
    // Down a column, then along a row, the bend rounded over (10, 380) and
    // (100, 400): the first becomes a square corner on the second's row.
    Fit f(RunOf({{0, 0}, {0, 100}, {0, 200}, {0, 300}, {10, 380}, {100, 400}, {200, 400}, {300, 400}, {400, 400}}));
    FitCornerPass(f.fib);
    EXPECT_EQ(f.run[4].pt, (SPOINT{10, 400}));
    EXPECT_EQ(f.run[4].kind, kCorner);
    EXPECT_EQ(f.run[4].angle, 90);
    EXPECT_EQ(f.run[5].kind, kUnknown);
    for (int i : {1, 2, 3, 6, 7})
        EXPECT_EQ(f.run[static_cast<size_t>(i)].kind, kUnknown) << i;
}

TEST(CurveFit, SlopeWalkOfClosedRunWraps)
{
    // A closed square of points 10 apart: the backward walk from point 0
    // continues at the last point.
    std::vector<PtRec> run;
    for (int x = 0; x <= 100; x += 10)
        run.push_back({{x, 0}, kUnknown, 0});
    for (int y = 10; y <= 100; y += 10)
        run.push_back({{100, y}, kUnknown, 0});
    for (int x = 90; x >= 0; x -= 10)
        run.push_back({{x, 100}, kUnknown, 0});
    for (int y = 90; y >= 10; y -= 10)
        run.push_back({{0, y}, kUnknown, 0});
    Fit f(std::move(run));
    ASSERT_EQ(f.fib.closed, 1);
    SPOINT L;
    SlopeLeft(f.fib, 0, L);
    EXPECT_EQ(L.x, 0);
    EXPECT_LT(L.y, 0);   // arriving upward from (0, 10), (0, 20), ...
    // The forward walk from the last point continues at point 0 and along
    // the top edge until a point 48 away.
    SPOINT R;
    SlopeRight(f.fib, f.fib.N() - 1, R);
    EXPECT_EQ(R, (SPOINT{150, -60}));
}

TEST(CurveFit, AxisRunCollapse)
{
    struct Case {
        int length;
        bool brush;
        bool collapses;
    } cases[] = {{1500, false, false}, {1501, false, true}, {300, true, false}, {301, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.length << (c.brush ? " brush" : ""));
        for (int axis = 0; axis < 2; ++axis) {
            std::vector<PtRec> run;
            auto at = [axis](int a, int b) { return axis == 0 ? SPOINT{a, b} : SPOINT{b, a}; };
            // A wobbly lead-in, then the run, then two points off it.
            run.push_back({at(-100, 37), kUnknown, 0});
            for (int k = 0; k <= 10; ++k)
                run.push_back({at(k * c.length / 10, 0), kUnknown, 0});
            run.push_back({at(c.length, 100), kUnknown, 0});
            run.push_back({at(c.length, 200), kUnknown, 0});
            Fit f(std::move(run), Parms(0, c.brush));
            size_t before = f.run.size();
            FitCollapseRuns(f.fib);
            EXPECT_EQ(f.run.size(), c.collapses ? before - 9 : before);
            if (c.collapses) {
                EXPECT_EQ(f.run[1].kind, kCorner);
                EXPECT_EQ(f.run[2].kind, kCorner);
                EXPECT_EQ(f.run[2].pt, at(c.length, 0));
            }
        }
    }
}

TEST(CurveFit, ExtremumPlateauMarked)
{
    // A y-minimum plateau of unknown points whose x values rise: its middle
    // point is marked horizontal and centred between its ends.
    Fit f(RunOf({{0, 300}, {100, 100}, {200, 0}, {210, 0}, {240, 0}, {300, 100}, {400, 300}}));
    FitCornerPass(f.fib);
    for (PtRec& p : f.run)
        if (p.kind != kEnd)
            p.kind = kUnknown;
    FitExtremumScans(f.fib);
    EXPECT_EQ(f.run[3].kind, kHorzTangent);
    EXPECT_EQ(f.run[3].pt, (SPOINT{220, 0}));

    // A plateau that reaches the last point is never marked.
    Fit g(RunOf({{0, 300}, {100, 100}, {200, 0}, {210, 0}, {240, 0}}));
    FitExtremumScans(g.fib);
    for (const PtRec& p : g.run)
        EXPECT_NE(p.kind, kHorzTangent);
}

TEST(CurveFit, LongStretchIsCutIntoKnots)
{
    // 2500 steps along a row: straight pieces, so every piece fits at once.
    std::vector<PtRec> run;
    for (int x = 0; x <= 2500; ++x)
        run.push_back({{x * 2, 0}, kUnknown, 0});
    Fit f(std::move(run));
    f.run.front().kind = kCorner;
    f.run.back().kind = kCorner;
    FitSegment(f.fib, 0, 2500);
    std::vector<int> knots;
    for (int i = 0; i < f.fib.N(); ++i)
        if (f.run[static_cast<size_t>(i)].kind == kKnot)
            knots.push_back(i);
    EXPECT_EQ(knots, (std::vector<int>{625, 1250, 1875}));
    // Knots on a straight run are collinear: the four pieces come out as held
    // and released pairs, 3 points each.
    EXPECT_EQ(f.out.size(), 12u);
    for (size_t k = 0; k < f.out.size(); k += 3)
        EXPECT_EQ(f.out[k].x, 2 * 625 * static_cast<int>(k / 3));
}

TEST(CurveFit, TidyKeepsOnlyCollinearPoints)
{
    // With the corner switch, exactly collinear unknown points between two
    // known points go; one unit off keeps the stretch.
    for (int off : {0, 1}) {
        FitParmRec p = Parms();
        p.strictCorners = 1;
        Fit f(RunOf({{0, 0}, {500, 0}, {1000, off}, {1500, 0}, {2000, 0}}), p);
        f.run[0].kind = kCorner;
        f.run[4].kind = kCorner;
        FitTidyPasses(f.fib);
        EXPECT_EQ(f.run.size(), off == 0 ? 2u : 5u) << off;
    }
    // Without it nothing goes.
    Fit g(RunOf({{0, 0}, {500, 0}, {1000, 0}, {1500, 0}, {2000, 0}}));
    g.run[0].kind = kCorner;
    g.run[4].kind = kCorner;
    FitTidyPasses(g.fib);
    EXPECT_EQ(g.run.size(), 5u);
}

TEST(CurveFit, CurveErrOfPointsOnTheCurve)
{
    // A straight cubic with points on it: no error, no end penalty.
    std::vector<PtRec> run;
    for (int x = 0; x <= 400; x += 40)
        run.push_back({{x, 0}, kUnknown, 0});
    Fit f(std::move(run));
    CalcFibPathLen(f.fib, 0, 10);
    EXPECT_EQ(f.fib.pathLen, 400);
    f.fib.c1 = {133, 0};
    f.fib.c2 = {267, 0};
    CurveErr(f.fib);
    EXPECT_LE(f.fib.maxErr, 1);
    EXPECT_EQ(f.fib.splitIndex, 5);
    // The same far out on the plane: the integer evaluation stays exact.
    for (PtRec& p : f.run)
        p.pt.x += 2000000000;
    f.fib.c1.x += 2000000000;
    f.fib.c2.x += 2000000000;
    CurveErr(f.fib);
    EXPECT_LE(f.fib.maxErr, 1);
    // A curve whose end the points do not reach is penalised.
    f.fib.c1 = {2000000133, 0};
    f.fib.c2 = {2000000267, 300};
    CurveErr(f.fib);
    EXPECT_GT(f.fib.maxErr, f.fib.errLimit / 4);
}

TEST(CurveFit, OutputIsAChain)
{
    // A hand-like wobbly loop and an open S: 3k + 1 points, the closed one
    // ends on its first known point.
    std::vector<PtRec> loop, s;
    for (int i = 0; i < 400; ++i) {
        double t = i * 2 * M_PI / 400;
        loop.push_back({{static_cast<int>(3000 * std::cos(t) + 17 * std::sin(9 * t)),
                         static_cast<int>(2000 * std::sin(t) + 11 * std::cos(7 * t))},
                        kUnknown, 0});
        s.push_back({{i * 10, static_cast<int>(800 * std::sin(t))}, kUnknown, 0});
    }
    loop.push_back(loop.front());
    for (int level : {0, 9}) {
        for (auto* r : {&loop, &s}) {
            std::vector<SPOINT> out = CurveFitOf(*r, level);
            ASSERT_GE(out.size(), 4u);
            EXPECT_EQ(out.size() % 3, 1u);
            if (r == &loop)
                EXPECT_EQ(out.front(), out.back());
            else
                EXPECT_EQ(out.back(), (SPOINT{3990, static_cast<int>(800 * std::sin(399 * 2 * M_PI / 400))}));
        }
    }
}
