#include "Geometry/CurveFit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// A run with given kinds, set up for calls of the segment fitter.
struct Seg {
    std::vector<PtRec> run;
    std::vector<SPOINT> out;
    FibRec fib;

    Seg(std::vector<PtRec> r, int level = 0, bool closed = false)
        : run(std::move(r))
    {
        FitParmRec p;
        GetFitParms(p, level);
        FitSetUp(fib, p, run, out);
        fib.closed = closed ? 1 : 0;
    }
};

std::vector<PtRec> Points(std::initializer_list<SPOINT> pts)
{
    std::vector<PtRec> run;
    for (const SPOINT& p : pts)
        run.push_back(PtRec{p, kUnknown, 0});
    return run;
}

int64_t Len(SPOINT a, SPOINT b)
{
    double dx = double(b.x) - a.x, dy = double(b.y) - a.y;
    return static_cast<int64_t>(std::sqrt(dx * dx + dy * dy));
}

// An arc of a circle as a run, one point per degree.
std::vector<PtRec> Arc(int radius, int fromDeg, int toDeg)
{
    std::vector<PtRec> run;
    for (int d = fromDeg; d <= toDeg; ++d) {
        double r = d * M_PI / 180;
        run.push_back({{static_cast<int>(std::lround(radius * std::cos(r))), static_cast<int>(std::lround(radius * std::sin(r)))},
                       kUnknown, 0});
    }
    return run;
}

} // namespace

TEST(SegmentFit, ShortStretchesAreStraight)
{
    // Three steps of a sharp zigzag: no error measure, the free control
    // points are the points at W / 3 and round(2W / 3).
    Seg s(Points({{0, 0}, {300, 500}, {600, -500}, {900, 0}}));
    s.run[0].kind = kCorner;
    s.run[3].kind = kCorner;
    int split = -1;
    EXPECT_TRUE(NewFitSpline(s.fib, 0, 3, split));
    EXPECT_EQ(s.out, (std::vector<SPOINT>{{0, 0}, {300, 500}, {600, -500}}));
}

TEST(SegmentFit, StraightnessThreshold)
{
    // The chord (0,0)-(400,20) differs by 20 in y, so its inner points are
    // measured: (101,-5) lies at squared distance 100, (102,-5) at 101.
    for (int x : {101, 102}) {
        SCOPED_TRACE(x);
        Seg s(Points({{0, 0}, {x, -5}, {200, 10}, {300, 15}, {400, 20}}));
        s.run[0].kind = kCorner;
        s.run[4].kind = kCorner;
        int split = -1;
        bool ok = NewFitSpline(s.fib, 0, 4, split);
        if (x == 101) {
            EXPECT_TRUE(ok);
            EXPECT_EQ(s.fib.maxErr, 10);
            EXPECT_EQ(s.out, (std::vector<SPOINT>{{0, 0}, {101, -5}, {300, 15}}));
        } else if (ok) {
            ASSERT_EQ(s.out.size(), 3u);
            EXPECT_NE(s.out[1], (SPOINT{102, -5}));
        }
    }
}

TEST(SegmentFit, StraightBranchTangentLegs)
{
    // A vertical-tangent start gets a leg 20 toward the end; a horizontal
    // end 20 back toward the start.
    Seg s(Points({{0, 0}, {1, 100}, {0, 200}, {0, 300}, {0, 400}}));
    s.run[0].kind = kVertTangent;
    s.run[4].kind = kHorzTangent;
    int split;
    EXPECT_TRUE(NewFitSpline(s.fib, 0, 4, split));
    EXPECT_EQ(s.out, (std::vector<SPOINT>{{0, 0}, {0, 20}, {20, 400}}));
    Seg u(Points({{0, 400}, {1, 300}, {0, 200}, {0, 100}, {0, 0}}));
    u.run[0].kind = kVertTangent;
    u.run[4].kind = kVertTangent;
    EXPECT_TRUE(NewFitSpline(u.fib, 0, 4, split));
    EXPECT_EQ(u.out, (std::vector<SPOINT>{{0, 400}, {0, 380}, {0, 20}}));
}

TEST(SegmentFit, CornerBesideAKnotTakesATangent)
{
    struct Case {
        int distance;
        int prevX;
        uint8_t kind;
    } cases[] = {{49, 3, kVertTangent}, {50, 3, kCorner}, {49, 5, kCorner}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.distance << " " << c.prevX);
        Seg s(Points({{c.prevX, -300}, {0, 0}, {0, c.distance}, {0, 400}}));
        s.run[0].kind = kEnd;
        s.run[1].kind = kCorner;
        s.run[2].kind = kKnot;
        s.run[3].kind = kEnd;
        int split;
        NewFitSpline(s.fib, 1, 2, split);
        EXPECT_EQ(s.run[1].kind, c.kind);
    }
    // The mirror: a corner at the end, the known point after it on its row.
    Seg m(Points({{-300, 0}, {0, 0}, {40, 0}, {400, 2}}));
    m.run[0].kind = kEnd;
    m.run[1].kind = kKnot;
    m.run[2].kind = kCorner;
    m.run[3].kind = kEnd;
    int split;
    NewFitSpline(m.fib, 1, 2, split);
    EXPECT_EQ(m.run[2].kind, kHorzTangent);
}

TEST(SegmentFit, SharpKnotBecomesACorner)
{
    for (int angle : {50, 51}) {
        Seg s(Points({{0, 0}, {100, 0}, {200, 0}, {300, 0}, {400, 0}, {500, 0}}));
        s.run[0].kind = kEnd;
        s.run[4].kind = kKnot;
        s.run[4].angle = static_cast<uint8_t>(angle);
        s.run[5].kind = kEnd;
        int split;
        NewFitSpline(s.fib, 0, 4, split);
        EXPECT_EQ(s.run[4].kind, angle > 50 ? kCorner : kKnot) << angle;
    }
}

TEST(SegmentFit, KnotLegsAreCollinear)
{
    // Two halves of a quarter circle split at a knot: the first half is
    // held, the second releases it with both legs along one line.
    Seg s(Arc(3000, 0, 90));
    s.run.front().kind = kEnd;
    s.run.back().kind = kEnd;
    s.run[45].kind = kKnot;
    int split;
    ASSERT_TRUE(NewFitSpline(s.fib, 0, 45, split));
    EXPECT_TRUE(s.out.empty());   // held
    const SPOINT heldC2 = s.fib.c2;
    const SPOINT knot = s.run[45].pt;
    ASSERT_NE(heldC2, knot);
    ASSERT_TRUE(NewFitSpline(s.fib, 45, 90, split));
    ASSERT_EQ(s.out.size(), 6u);
    EXPECT_EQ(s.out[0], s.run[0].pt);
    EXPECT_EQ(s.out[3], knot);
    const SPOINT in = s.out[2], out = s.out[4];
    // The held leg keeps its length (up to truncation).
    EXPECT_NEAR(static_cast<double>(Len(knot, in)), static_cast<double>(Len(knot, heldC2)), 1.0);
    // Collinear through the knot, on opposite sides.
    double ax = double(knot.x) - in.x, ay = double(knot.y) - in.y;
    double bx = double(out.x) - knot.x, by = double(out.y) - knot.y;
    double cross = ax * by - ay * bx;
    EXPECT_LT(std::abs(cross) / (std::hypot(ax, ay) * std::hypot(bx, by)), 0.02);
    EXPECT_GT(ax * bx + ay * by, 0);
}

TEST(SegmentFit, FailedFitKeepsThePreviousRecord)
{
    // A zigzag far beyond any tolerance: every free-free attempt fails.
    std::vector<PtRec> run;
    for (int i = 0; i <= 40; ++i)
        run.push_back({{i * 50, (i % 2) ? 400 : 0}, kUnknown, 0});
    Seg s(std::move(run));
    s.run.front().kind = kCorner;
    s.run.back().kind = kCorner;
    s.fib.segStart = 3;
    s.fib.segEnd = 7;
    s.fib.c1 = {11, 12};
    s.fib.c2 = {13, 14};
    int split = -1;
    EXPECT_FALSE(NewFitSpline(s.fib, 0, 40, split));
    EXPECT_EQ(split, 20);
    EXPECT_EQ(s.fib.segStart, 3);
    EXPECT_EQ(s.fib.segEnd, 7);
    EXPECT_EQ(s.fib.c1, (SPOINT{11, 12}));
    EXPECT_EQ(s.fib.c2, (SPOINT{13, 14}));
    EXPECT_TRUE(s.out.empty());
}

TEST(SegmentFit, AcceptedSegmentsStayWithinTheTolerance)
{
    // Curved stretches of every end kind: whenever the curve branch accepts,
    // its error is within the level's tolerance (19 at level 9).
    const uint8_t kinds[] = {kCorner, kVertTangent, kHorzTangent};
    int accepted = 0;
    for (int level : {0, 9}) {
        for (uint8_t ka : kinds) {
            for (uint8_t kb : kinds) {
                for (int radius : {500, 2000, 8000}) {
                    Seg s(Arc(radius, 0, 90), level);
                    s.run.front().kind = ka;
                    s.run.back().kind = kb;
                    int split;
                    if (NewFitSpline(s.fib, 0, 90, split)) {
                        ++accepted;
                        EXPECT_LE(s.fib.maxErr, level + 10);
                        EXPECT_EQ(s.out.size(), 3u);
                    }
                }
            }
        }
    }
    EXPECT_GT(accepted, 0);
}

TEST(SegmentFit, FitsCloseToTheRun)
{
    // Whole fits at level 9: every run point lies near the fitted chain.
    std::vector<PtRec> run = Arc(4000, -60, 200);
    std::vector<PtRec> copy = run;
    std::vector<SPOINT> out;
    FitParmRec p;
    GetFitParms(p, 9);
    CurveFit(p, run, out);
    ASSERT_GE(out.size(), 4u);
    ASSERT_EQ(out.size() % 3, 1u);
    std::vector<SPOINT> samples;
    for (size_t k = 0; k + 3 < out.size(); k += 3)
        for (int i = 0; i <= 2048; ++i) {
            double t = i / 2048.0, u = 1 - t;
            auto b = [&](int32_t p0, int32_t p1, int32_t p2, int32_t p3) {
                return u * u * u * p0 + 3 * t * u * u * p1 + 3 * t * t * u * p2 + t * t * t * p3;
            };
            samples.push_back({static_cast<int>(b(out[k].x, out[k + 1].x, out[k + 2].x, out[k + 3].x)),
                               static_cast<int>(b(out[k].y, out[k + 1].y, out[k + 2].y, out[k + 3].y))});
        }
    for (const PtRec& q : copy) {
        int64_t best = INT64_MAX;
        for (const SPOINT& sp : samples)
            best = std::min(best, Len(q.pt, sp));
        EXPECT_LE(best, 25) << q.pt.x << "," << q.pt.y;
    }
}

TEST(Solvers, VerticalLegsKeepTheirX)
{
    Seg s(Arc(1000, -90, 90));
    for (int i1 : {30, 60, 90}) {
        SPOINT c1{7, 7}, c2{7, 7};
        BCPvv(s.fib, 0, 180, 180, i1, 120, c1, c2);
        EXPECT_EQ(c1.x, s.run[0].pt.x);
        EXPECT_EQ(c2.x, s.run[180].pt.x);
        SPOINT d1{7, 7}, d2{7, 7};
        BCPhh(s.fib, 0, 180, 180, i1, 120, d1, d2);
        EXPECT_EQ(d1.y, s.run[0].pt.y);
        EXPECT_EQ(d2.y, s.run[180].pt.y);
    }
    // On a half circle from right to left through the top the vertical legs
    // reach up about 4/3 of the radius.
    Seg half(Arc(1000, 0, 180));
    SPOINT c1, c2;
    BCPvv(half.fib, 0, 180, 180, 60, 120, c1, c2);
    EXPECT_EQ(c1.x, 1000);
    EXPECT_EQ(c2.x, -1000);
    EXPECT_NEAR(c1.y, 1333, 60);
    EXPECT_NEAR(c2.y, 1333, 60);
}

TEST(Solvers, BCPsFromChordProjections)
{
    SPOINT c1{1, 2}, c2{3, 4};
    BCPs({50, 50}, {50, 50}, {0, 0}, {100, 100}, c1, c2);
    EXPECT_EQ(c1, (SPOINT{1, 2}));
    EXPECT_EQ(c2, (SPOINT{3, 4}));
    // Both samples on the chord at the same distance: the samples.
    BCPs({0, 0}, {300, 0}, {100, 0}, {100, 0}, c1, c2);
    EXPECT_EQ(c1, (SPOINT{100, 0}));
    EXPECT_EQ(c2, (SPOINT{100, 0}));
    // Samples of a symmetric arch at a third and two thirds of the chord:
    // the control points come out symmetric and above the arch.
    BCPs({0, 0}, {300, 0}, {100, 200}, {200, 200}, c1, c2);
    EXPECT_NEAR(c1.x + c2.x, 300, 2);
    EXPECT_EQ(c1.y, c2.y);
    EXPECT_GT(c1.y, 200);
    // Far beyond a stage the products no longer fit 32 bits: the solve runs
    // relative to P0, so the same shape, shifted, stays the same.
    SPOINT f1, f2;
    const int off = 1500000000;
    BCPs({off, off}, {off + 300, off}, {off + 100, off + 200}, {off + 200, off + 200}, f1, f2);
    EXPECT_NEAR(f1.x - off, c1.x, 2);
    EXPECT_NEAR(f1.y - off, c1.y, 2);
    EXPECT_NEAR(f2.x - off, c2.x, 2);
}

TEST(Solvers, BCPmod1TurnsStrayLegs)
{
    struct Case {
        int degrees;
        bool wide;
        bool turned;
    } cases[] = {{10, false, false}, {20, false, true}, {20, true, false}, {30, true, true}, {30, false, true},
                 {45, true, true}, {0, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.degrees << (c.wide ? " wide" : ""));
        double r = (c.degrees + 0.2) * M_PI / 180;
        SPOINT P{1000, 1000};
        SPOINT C{P.x + static_cast<int>(std::lround(1000 * std::cos(r))), P.y + static_cast<int>(std::lround(1000 * std::sin(r)))};
        SPOINT orig = C;
        BCPmod1(C, P, {50, 0}, true, c.wide);
        if (c.turned) {
            EXPECT_EQ(C.y, P.y);
            EXPECT_NEAR(C.x, P.x + 1000, 1);
        } else {
            EXPECT_EQ(C, orig);
        }
        SPOINT D = orig;
        BCPmod1(D, P, {50, 0}, false, c.wide);
        EXPECT_EQ(D, orig);
    }
    // Zero tangent: unchanged; far beyond a stage: still turned.
    SPOINT C{5, 900};
    BCPmod1(C, {0, 0}, {0, 0}, true, false);
    EXPECT_EQ(C, (SPOINT{5, 900}));
    SPOINT F{2000000000, 2000000000};
    BCPmod1(F, {-2000000000, -2000000000}, {1 << 30, 0}, true, false);
    EXPECT_EQ(F.y, -2000000000);
    EXPECT_EQ(F.x, 2147483647);   // clamped: the turned leg leaves the plane
}

TEST(Solvers, CornerModAimsAtTheSample)
{
    // The leg from (0,0) points up; the run leaves along the chord. The
    // sample lies on the chord, so the leg turns onto it keeping its length.
    Seg s(Points({{0, 0}, {100, 0}, {200, 0}, {300, 0}}));
    SPOINT C{0, 150};
    CornerMod(s.fib, 0, 3, 1, C);
    EXPECT_EQ(C, (SPOINT{150, 0}));
    // The sample on the end point: nothing.
    SPOINT D{0, 150};
    CornerMod(s.fib, 0, 3, 0, D);
    EXPECT_EQ(D, (SPOINT{0, 150}));
    // A leg that passes the sample closely: nothing.
    SPOINT E{150, 1};
    CornerMod(s.fib, 0, 3, 1, E);
    EXPECT_EQ(E, (SPOINT{150, 1}));
}

TEST(Solvers, NearPtWindow)
{
    // x values 0..19; looking for x = 3 from index 10 with window 6 sees
    // indices 5..15 only.
    std::vector<PtRec> run;
    for (int i = 0; i < 20; ++i)
        run.push_back({{i, 100 + i}, kUnknown, 0});
    Seg open(run);
    EXPECT_EQ(NearPtX(open.fib, 10, 6, 10 - 3, 3), (SPOINT{5, 105}));
    EXPECT_EQ(NearPtX(open.fib, 10, 6, 10 - 17, 17), (SPOINT{15, 115}));
    EXPECT_EQ(NearPtX(open.fib, 10, 1, 10 - 3, 3), (SPOINT{10, 110}));
    EXPECT_EQ(NearPtY(open.fib, 10, 6, 110 - 113, 113), (SPOINT{13, 113}));
    // On an open run the window sticks at the ends; on a closed run it wraps.
    EXPECT_EQ(NearPtX(open.fib, 1, 6, 1 - 19, 19), (SPOINT{6, 106}));
    Seg closed(run, 0, true);
    EXPECT_EQ(NearPtX(closed.fib, 1, 6, 1 - 19, 19), (SPOINT{19, 119}));
    // Ties keep the earlier candidate: i itself first.
    EXPECT_EQ(NearPtX(open.fib, 10, 6, 0, 10), (SPOINT{10, 110}));
}
