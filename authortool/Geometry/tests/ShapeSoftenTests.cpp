#include "Geometry/ShapeSoften.h"

#include "Geometry/Shape.h"
#include "Geometry/ShapeMerge.h"
#include "Geometry/ShapeStyle.h"
#include "MergeTestSupport.h"
#include "PlanarMapCheck.h"

#include <gtest/gtest.h>

#include <cmath>

namespace shape_soften_tests {

using mergetest::LineTw;
using mergetest::MergeCurve;
using mergetest::PointTw;

struct SoftenTestShape {
    SHAPE s;
    SoftenTestShape() { ShapeInit(&s, nullptr); }
    ~SoftenTestShape() { ShapeFree(&s); }
    SHAPE* get() { return &s; }
};

// A red square of the given side (twips) from the origin.
void SoftenTestSquare(SHAPE* s, SCOORD side)
{
    SHAPE_FILL red{};
    red.color.all = 0xffff0000u;
    const uint16_t fill = ShapeFindFill(s, &red);
    ASSERT_EQ(0, MergeCurve(s, LineTw(0, 0, side, 0), 0, 0, fill));
    ASSERT_EQ(0, MergeCurve(s, LineTw(side, 0, side, side), 0, 0, fill));
    ASSERT_EQ(0, MergeCurve(s, LineTw(side, side, 0, side), 0, 0, fill));
    ASSERT_EQ(0, MergeCurve(s, LineTw(0, side, 0, 0), 0, 0, fill));
    ShapeSimplify(s);
}

// The alpha of the fill at a point (twips), -1 where nothing is filled.
int SoftenTestAlphaAt(SHAPE* s, SCOORD x, SCOORD y)
{
    const SPOINT p = PointTw(x, y);
    SHAPE_CONTOUR* c = ShapeFindContour(s, &p);
    if (!c || (c->fill & styleIndexMask) == 0)
        return -1;
    SHAPE_FILL fill{};
    ShapeGetFill(s, c->fill, &fill);
    return static_cast<int>(fill.color.all >> 24);
}

TEST(SoftenPlan, StepsUnderTheEdgeCap)
{
    struct Case {
        int64_t edges;
        int steps, distance;
        int wantSteps, wantStepDistance;
        bool wantOverCap;
    };
    const Case cases[] = {
        {4, 4, 80, 4, 20, false},        // the defaults
        {1250, 4, 80, 4, 20, false},     // exactly at the cap
        {1251, 4, 80, 3, 26, false},     // 20 x 4 / 3
        {2000, 4, 80, 2, 40, false},
        {5000, 4, 80, 1, 80, false},
        {4, 0, 80, 1, 80, false},        // Steps 0: one step
        {4, -3, 80, 1, 80, false},
        {6000, 4, 80, 0, 0, true},       // no step left under the cap
        {6000, 1, 80, 0, 0, true},
        {0, 4, 80, 0, 0, false},         // nothing to soften
        {1, 1000000000, 80, 5000, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.edges << " edges, " << c.steps << " steps");
        const SoftenPlan plan = SoftenPlanForShape(c.edges, c.steps, c.distance);
        EXPECT_EQ(plan.steps, c.wantSteps);
        EXPECT_EQ(plan.stepDistance, c.wantStepDistance);
        EXPECT_EQ(plan.overCap, c.wantOverCap);
    }
}

TEST(SoftenPlan, BandsInwardAndOutward)
{
    const SoftenPlan plan = SoftenPlanForShape(4, 4, 80);
    const auto inward = SoftenBands(plan, false);
    const auto outward = SoftenBands(plan, true);
    ASSERT_EQ(inward.size(), 4u);
    ASSERT_EQ(outward.size(), 4u);
    const int inDistances[] = {0, 20, 40, 60};
    const int outDistances[] = {80, 60, 40, 20};
    const int alphas[] = {64, 128, 192, 256};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(inward[i].distance, inDistances[i]);
        EXPECT_EQ(inward[i].alpha, alphas[i]);
        EXPECT_EQ(outward[i].distance, outDistances[i]);
        EXPECT_EQ(outward[i].alpha, alphas[i]);
        EXPECT_NE(inward[i].reverse, outward[i].reverse);
    }
    EXPECT_TRUE(SoftenBands(SoftenPlanForShape(6000, 4, 80), false).empty());
}

// The alpha of the fill across the left edge of a 2000-twip square (at
// x = 0), each copy offset by half its distance: inward the fill fades
// just inside the edge, outward just outside it; the square may be drawn
// either way round.
TEST(ShapeSoftenFillEdges, FadesAcrossTheEdge)
{
    struct Case {
        bool expand;
        bool reversedOutline;
        int xs[6];
        int alphas[6];
    };
    const Case cases[] = {
        {false, false, {-5, 5, 15, 25, 35, 1000}, {-1, 63, 127, 191, 255, 255}},
        {false, true, {-5, 5, 15, 25, 35, 1000}, {-1, 63, 127, 191, 255, 255}},
        {true, false, {-45, -35, -25, -15, -5, 1000}, {-1, 63, 127, 191, 255, 255}},
        {true, true, {-45, -35, -25, -15, -5, 1000}, {-1, 63, 127, 191, 255, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "expand " << c.expand << ", reversed " << c.reversedOutline);
        SoftenTestShape shape;
        if (c.reversedOutline) {
            SHAPE_FILL red{};
            red.color.all = 0xffff0000u;
            const uint16_t fill = ShapeFindFill(shape.get(), &red);
            ASSERT_EQ(0, MergeCurve(shape.get(), LineTw(0, 0, 0, 2000), 0, fill, 0));
            ASSERT_EQ(0, MergeCurve(shape.get(), LineTw(0, 2000, 2000, 2000), 0, fill, 0));
            ASSERT_EQ(0, MergeCurve(shape.get(), LineTw(2000, 2000, 2000, 0), 0, fill, 0));
            ASSERT_EQ(0, MergeCurve(shape.get(), LineTw(2000, 0, 0, 0), 0, fill, 0));
            ShapeSimplify(shape.get());
        } else {
            SoftenTestSquare(shape.get(), 2000);
        }
        const SoftenPlan plan = ShapeSoftenFillEdges(shape.get(), c.expand, 4, 80);
        EXPECT_EQ(plan.steps, 4);
        EXPECT_EQ(PlanarMapCheck(shape.get()), "");
        for (int i = 0; i < 6; ++i) {
            SCOPED_TRACE(c.xs[i]);
            EXPECT_EQ(SoftenTestAlphaAt(shape.get(), c.xs[i], 1000), c.alphas[i]);
        }
    }
}

// Steps 0 softens in one step (the fill stays whole); a shape above the
// edge cap keeps its edges and fills as they were.
TEST(ShapeSoftenFillEdges, NoStepsAndTooManyEdgesKeepTheFill)
{
    SoftenTestShape square;
    SoftenTestSquare(square.get(), 2000);
    const SoftenPlan one = ShapeSoftenFillEdges(square.get(), false, 0, 80);
    EXPECT_EQ(one.steps, 1);
    EXPECT_EQ(SoftenTestAlphaAt(square.get(), 5, 1000), 255);
    EXPECT_EQ(SoftenTestAlphaAt(square.get(), 1000, 1000), 255);

    // A filled star of 6000 edges (corners alternately in and out, so that
    // no two edges run on in one line).
    SoftenTestShape many;
    SHAPE_FILL blue{};
    blue.color.all = 0xff0000ffu;
    const uint16_t fill = ShapeFindFill(many.get(), &blue);
    constexpr int kSides = 6000;
    auto corner = [](int i) {
        const double a = 2.0 * 3.14159265358979 * (i % kSides) / kSides;
        const double r = i % 2 ? 38000.0 : 40000.0;
        return SPOINT{static_cast<SCOORD>(std::lround(r * std::cos(a))) + 50000,
                      static_cast<SCOORD>(std::lround(r * std::sin(a))) + 50000};
    };
    for (int i = 0; i < kSides; ++i) {
        const SPOINT a = corner(i);
        const SPOINT b = corner(i + 1);
        ASSERT_EQ(0, MergeCurve(many.get(), LineTw(a.x, a.y, b.x, b.y), 0, 0, fill));
    }
    ShapeSimplify(many.get());
    ASSERT_GT(many.s.nEdges, softenEdgeCap);
    const uint32_t before = mergetest::EdgeDigest(many.get());
    const int32_t edges = many.s.nEdges;
    const SoftenPlan none = ShapeSoftenFillEdges(many.get(), false, 4, 80);
    EXPECT_TRUE(none.overCap);
    EXPECT_EQ(none.steps, 0);
    EXPECT_EQ(many.s.nEdges, edges);
    EXPECT_EQ(mergetest::EdgeDigest(many.get()), before);
    EXPECT_EQ(SoftenTestAlphaAt(many.get(), 50000, 50000), 255);
}

} // namespace shape_soften_tests
