#include "ObjectStore/CustomEase.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

EasePoint Point(RPoint2 in, RPoint2 anchor, RPoint2 out)
{
    EasePoint p;
    p.inTangent = in;
    p.anchor = anchor;
    p.outTangent = out;
    return p;
}

// A two-segment curve through (0.5, 0.8), handles a third of the way along.
CustomEase TwoSegments()
{
    CustomEase c;
    c.AppendPoint(Point({0, 0}, {0, 0}, {0.2, 0.4}));
    c.AppendPoint(Point({0.3, 0.7}, {0.5, 0.8}, {0.7, 0.9}));
    c.AppendPoint(Point({0.8, 1}, {1, 1}, {1, 1}));
    return c;
}

double Fixed(int v)
{
    return v / 65536.0;
}

} // namespace

TEST(CustomEase, DefaultAndAccelerationCurves)
{
    CustomEase empty;
    EXPECT_TRUE(empty.IsDefaultEase());
    EXPECT_EQ(empty.EvalEase(0.5), 32768);
    EXPECT_EQ(empty.EvalEase(0.25), 16384);

    CustomEase zero;
    zero.ResetFromAcceleration(0);
    EXPECT_EQ(zero.GetNumPoints(), 0);

    CustomEase in;
    in.ResetFromAcceleration(100);
    ASSERT_EQ(in.GetNumPoints(), 2);
    EXPECT_EQ(in.GetPoint(0).outTangent, RPoint2(1.0 / 3, 0));
    EXPECT_EQ(in.GetPoint(1).inTangent, RPoint2(2.0 / 3, 1.0 / 3));
    EXPECT_TRUE(in.GetPoint(0).lockX && in.GetPoint(1).lockY);
    EXPECT_EQ(in.GetPoint(0).tangentMode, 1);
    // The quadratic y = x^2 raised to a cubic.
    EXPECT_NEAR(Fixed(in.EvalEase(0.5)), 0.25, 1e-4);

    CustomEase out;
    out.ResetFromAcceleration(-100);
    EXPECT_EQ(out.GetPoint(0).outTangent, RPoint2(1.0 / 3, 2.0 / 3));
    EXPECT_EQ(out.GetPoint(1).inTangent, RPoint2(2.0 / 3, 1));
    EXPECT_NEAR(Fixed(out.EvalEase(0.5)), 0.75, 1e-4);

    // The default points evaluate as y = x and copy as the empty curve.
    CustomEase points;
    points.AllocateDefaultPoints();
    EXPECT_TRUE(points.PointsAreActuallyDefaultEase());
    EXPECT_EQ(points.EvalEase(0.3), empty.EvalEase(0.3));
    CustomEase copy(points);
    EXPECT_EQ(copy.GetNumPoints(), 0);
    CustomEase assigned = TwoSegments();
    assigned = points;
    EXPECT_EQ(assigned.GetNumPoints(), 0);
    EXPECT_EQ(CEaseUndo(points).ease.GetNumPoints(), 0);
    EXPECT_TRUE(points == empty);
    EXPECT_TRUE(in != empty);
}

TEST(CustomEase, Evaluation)
{
    const CustomEase c = TwoSegments();
    struct Case {
        double x, y;
    };
    const Case cases[] = {{0, 0}, {1e-9, 1e-9}, {0.5, 0.8}, {1, 1}, {1 - 1e-9, 1}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.x);
        EXPECT_NEAR(Fixed(c.EvalEase(k.x)), k.y, 1e-4);
    }
    // Monotone between the anchors.
    int previous = 0;
    for (int i = 1; i < 100; ++i) {
        const int y = c.EvalEase(i / 100.0);
        EXPECT_GE(y, previous);
        previous = y;
    }
    // Times outside [0, 1] are held to the ends instead of searching past
    // the last anchor; a NaN is taken as 0.
    EXPECT_EQ(c.EvalEase(1.5), 65536);
    EXPECT_EQ(c.EvalEase(-3), 0);
    EXPECT_EQ(c.EvalEase(std::numeric_limits<double>::quiet_NaN()), 0);

    // A handle overshooting above 1 is clamped on evaluation.
    CustomEase over;
    over.AppendPoint(Point({0, 0}, {0, 0}, {0.3, 1.8}));
    over.AppendPoint(Point({0.7, 1.8}, {1, 1}, {1, 1}));
    for (int i = 0; i <= 20; ++i)
        EXPECT_LE(over.EvalEase(i / 20.0), 65536);
    EXPECT_EQ(over.EvalEase(0.5), 65536);
}

TEST(CustomEase, OutOfRangeSegments)
{
    CustomEase c = TwoSegments();
    RPoint2 p[4] = {{9, 9}, {9, 9}, {9, 9}, {9, 9}};
    EXPECT_TRUE(c.GetCubicBezierPoints(2, p));  // the last point starts no segment
    EXPECT_EQ(p[0], RPoint2(9, 9));
    EXPECT_TRUE(c.GetCubicBezierPoints(-1, p));
    EXPECT_EQ(p[3], RPoint2(9, 9));
    EXPECT_EQ(c.EvalPoint(2, 0.5), RPoint2(1, 1));  // the curve's end
    EXPECT_EQ(c.EvalPoint(7, 0.5), RPoint2());
    c.InsertPoint(2, 0.5);
    c.InsertPoint(-1, 0.5);
    EXPECT_EQ(c.GetNumPoints(), 3);
    EXPECT_EQ(c.GetPoint(5).anchor, RPoint2());
    c.SetPoint(3, Point({}, {5, 5}, {}));
    c.RemovePoint(3);
    EXPECT_EQ(c.GetNumPoints(), 3);

    // A curve read as stored may end before x = 1: the search stops at its
    // last segment, on which no root lies, so it evaluates at that
    // segment's first anchor.
    CustomEase shortCurve;
    shortCurve.AppendPoint(Point({0, 0}, {0.1, 0.2}, {0.1, 0.2}));
    shortCurve.AppendPoint(Point({0.3, 0.3}, {0.4, 0.9}, {0.4, 0.9}));
    EXPECT_EQ(shortCurve.EvalEase(0.7), static_cast<int>(0.2f * 65536.0f));
    CustomEase single;
    single.AppendPoint(Point({0, 0}, {0, 0}, {0, 0}));
    EXPECT_EQ(single.EvalEase(0.5), 0);
}

TEST(CustomEase, InsertSplitAndNormalize)
{
    CustomEase c = TwoSegments();
    const int before = c.EvalEase(0.3);
    c.InsertPoint(0, 0.5);
    ASSERT_EQ(c.GetNumPoints(), 4);
    EXPECT_EQ(c.GetPoint(1).tangentMode, 1);
    EXPECT_FALSE(c.GetPoint(1).lockX);
    EXPECT_NEAR(c.EvalEase(0.3), before, 2);  // the shape is unchanged

    // Splitting at an anchor inserts no point.
    CustomEase at = TwoSegments();
    CustomEase second = at.Split(0.5);
    EXPECT_EQ(at.GetNumPoints(), 2);
    EXPECT_EQ(second.GetNumPoints(), 2);
    EXPECT_EQ(at.GetPoint(1).anchor, RPoint2(1, 1));
    EXPECT_EQ(second.GetPoint(0).anchor, RPoint2(0, 0));
    // The first part maps (0.5, 0.8) onto (1, 1): its old handle (0.2, 0.4)
    // becomes (0.4, 0.5).
    EXPECT_EQ(at.GetPoint(0).outTangent, RPoint2(0.4, 0.5));

    CustomEase mid = TwoSegments();
    CustomEase rest = mid.Split(0.25);
    EXPECT_EQ(mid.GetNumPoints(), 2);
    EXPECT_EQ(rest.GetNumPoints(), 3);

    CustomEase ends = TwoSegments();
    CustomEase all = ends.Split(0);
    EXPECT_TRUE(ends.IsDefaultEase());
    EXPECT_EQ(all.GetNumPoints(), 3);
    CustomEase tail = TwoSegments();
    EXPECT_TRUE(tail.Split(1).IsDefaultEase());
    EXPECT_EQ(tail.GetNumPoints(), 3);
    CustomEase none;
    EXPECT_TRUE(none.Split(0.5).IsDefaultEase());

    // Normalising onto the unit square clamps y, keeps handle x.
    CustomEase n;
    n.AppendPoint(Point({1, 1}, {1, 2}, {0.5, 1}));
    n.AppendPoint(Point({4, 7}, {3, 6}, {3, 3}));
    n.Normalize();
    EXPECT_EQ(n.GetPoint(0).anchor, RPoint2(0, 0));
    EXPECT_EQ(n.GetPoint(0).inTangent, RPoint2(0, 0));
    EXPECT_EQ(n.GetPoint(0).outTangent, RPoint2(-0.25, 0));
    EXPECT_EQ(n.GetPoint(1).inTangent, RPoint2(1.5, 1));
    EXPECT_EQ(n.GetPoint(1).outTangent, RPoint2(1, 1));
    CustomEase flat;
    flat.AppendPoint(Point({}, {0.2, 0.5}, {}));
    flat.AppendPoint(Point({}, {0.9, 0.5}, {}));
    flat.Normalize();
    EXPECT_TRUE(flat.IsDefaultEase());
    EXPECT_EQ(flat.GetNumPoints(), 0);
}

TEST(CustomEase, SingleValuedSegmentsAndHandleAdjustment)
{
    CustomEase c = TwoSegments();
    EXPECT_TRUE(c.CurveIsSingleValued(0));
    EXPECT_TRUE(c.CurveIsSingleValued(5));  // no such segment: nothing to fix
    // A long outTangent makes x run ahead and turn back.
    EasePoint first = c.GetPoint(0);
    first.outTangent = RPoint2(0.9, 0.4);
    c.SetPoint(0, first);
    c.SetPoint(1, Point({0.3, 0.7}, {0.5, 0.8}, {0.7, 0.9}));
    EXPECT_FALSE(c.CurveIsSingleValued(0));
    HitRecord hit;
    hit.index = 0;
    hit.side = 0;  // the inTangent of point 0 was dragged: its outTangent gives way
    c.AdjustOppositeTangent(hit);
    const RPoint2 shortened = c.GetPoint(0).outTangent;
    EXPECT_LT(shortened.x, 0.9);
    EXPECT_GT(shortened.x, 0.45);
    EXPECT_NEAR(shortened.y, shortened.x * 0.4 / 0.9, 1e-12);  // along the same line
    EXPECT_EQ(c.GetPoint(1).inTangent, RPoint2(0.3, 0.7));

    // A handle past its own anchor can never be fixed by shortening: the
    // bisection stops once the handle is within 0.001 of the anchor.
    CustomEase back = TwoSegments();
    EasePoint middle = back.GetPoint(1);
    middle.inTangent = RPoint2(0.9, 0.7);
    back.SetPoint(1, middle);
    EXPECT_FALSE(back.CurveIsSingleValued(0));
    hit.index = 1;
    hit.side = 1;
    back.AdjustOppositeTangent(hit);
    EXPECT_LE(back.GetPoint(1).inTangent.x - 0.5, 0.001);
    EXPECT_GT(back.GetPoint(1).inTangent.x, 0.5);
    hit.index = 9;
    back.AdjustOppositeTangent(hit);  // out of range: nothing

    double roots[] = {0.5, -0.1, 1.2, 0.25, 1 + 1e-9};
    EXPECT_EQ(CustomEase::CullRoots(5, roots), 3);
    EXPECT_EQ(roots[0], 0.25);
    EXPECT_EQ(roots[1], 0.5);
    EXPECT_EQ(roots[2], 1 + 1e-9);
}

TEST(CustomEase, PairFormRoundTrip)
{
    const CustomEase c = TwoSegments();
    const std::vector<RPoint2> pairs = c.ToPairs();
    ASSERT_EQ(pairs.size(), 7u);
    EXPECT_EQ(pairs[1], RPoint2(0.2, 0.4));
    EXPECT_EQ(pairs[6], RPoint2(1, 1));
    const CustomEase back = CustomEase::FromPairs(pairs);
    EXPECT_EQ(back, c);
    EXPECT_EQ(back.ToPairs(), pairs);

    // Read points carry no locks: the default coordinates read back are not
    // the default ease, but still evaluate as y = x.
    CustomEase defaults;
    defaults.AllocateDefaultPoints();
    const CustomEase read = CustomEase::FromPairs(defaults.ToPairs());
    EXPECT_EQ(read.GetNumPoints(), 2);
    EXPECT_FALSE(read.IsDefaultEase());
    EXPECT_NEAR(Fixed(read.EvalEase(0.3)), 0.3, 1e-4);

    // Incomplete lists: a dangling inTangent is dropped, a single point
    // normalises to the default ease.
    EXPECT_EQ(CustomEase::FromPairs({{0, 0}, {0.3, 0.3}, {0.7, 0.7}}).GetNumPoints(), 0);
    EXPECT_EQ(CustomEase::FromPairs({}).GetNumPoints(), 0);
}
