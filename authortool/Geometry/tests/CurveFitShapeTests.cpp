/*
 * Checks the path from a fitted polygon to shape edges: a point run becomes a chain of cubics,
 * each cubic becomes quadratic pieces, and the pieces are inserted as edges in a shape's quadtree.
 * Chains hold 3k + 1 points, because neighbouring cubics share their end point. Two shapes can
 * take part, one that receives the edges and an owner whose bezierList keeps the cubic
 * definitions. The tests therefore compare the edges read back from the tree with the paths stored
 * in those definitions.
 */
#include "Geometry/CurveFitShape.h"

#include "Geometry/BezierCurveList.h"
#include "Geometry/Curve.h"
#include "Geometry/Shape.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace curve_fit_shape_tests {

struct Poly {
    POLYGON p;
    Poly(std::initializer_list<SPOINT> pts)
    {
        for (const SPOINT& q : pts)
            PolyAddPoint(&p, &q);
    }
};

// Ties ShapeInit and ShapeFree to scope, so the shape is also released when a failed ASSERT
// returns from a test early.
struct TestShape {
    SHAPE s;
    TestShape() { ShapeInit(&s, nullptr); }
    ~TestShape() { ShapeFree(&s); }

    // Copies the curves out in the order of the tree walk, which need not be path order. Callers
    // therefore rely on the count, on a single edge, or on a check that holds for each edge.
    std::vector<CURVE> Edges()
    {
        std::vector<CURVE> out;
        QTREE_ITER iter;
        QTreeIterInit(&iter, &s.qtree, 0, nullptr);
        while (SHAPE_EDGE* e = ShapeEdgeIterNext(&iter))
            out.push_back(e->curve);
        return out;
    }
};

TEST(CubicCurveFit, ScaleDivisor)
{
    // Odd coordinates make the lost unit visible: at scale 16, 1001 becomes 500 and returns as
    // 1000, and -1003 becomes -501 and returns as -1002. At scale 4 the doubling is undone
    // exactly.
    Poly poly({{1001, -1003}, {3001, 1003}});
    struct Case {
        int scale;
        std::vector<SPOINT> chain;
    } cases[] = {
        {8, {{1001, -1003}, {1001, -1003}, {3001, 1003}, {3001, 1003}}},
        {0, {{1001, -1003}, {1001, -1003}, {3001, 1003}, {3001, 1003}}},
        // Halved (toward zero) before the fit, doubled after.
        {16, {{1000, -1002}, {1000, -1002}, {3000, 1002}, {3000, 1002}}},
        // Doubled before, halved after.
        {4, {{1001, -1003}, {1001, -1003}, {3001, 1003}, {3001, 1003}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scale);
        std::vector<SPOINT> out;
        EXPECT_EQ(CubicCurveFit(&poly.p, c.scale, 0, out, false, false), 0);
        EXPECT_EQ(out, c.chain);
    }
    // At half size two points 40 apart are within the closing distance.
    Poly near({{0, 0}, {40, 0}});
    std::vector<SPOINT> out;
    CubicCurveFit(&near.p, 8, 0, out, false, false);
    EXPECT_EQ(out.size(), 4u);
    // Emptied so that the check below sees only the second call, where the points are 20 apart and
    // the run collapses to nothing.
    out.clear();
    CubicCurveFit(&near.p, 16, 0, out, false, false);
    EXPECT_TRUE(out.empty());
}

TEST(CubicCurveFit, ChainsIntoShapes)
{
    // 7 and 9 points: two segments each, the last two of 9 ignored.
    const std::vector<SPOINT> seven = {{0, 0}, {100, 300}, {300, 300}, {400, 0}, {500, -300}, {700, -300}, {800, 0}};
    std::vector<SPOINT> nine = seven;
    nine.push_back({900, 900});
    nine.push_back({1000, 1000});
    // The cast gives both list elements the same pointer-to-const type, without which the loop's
    // initializer list could not be deduced.
    for (const std::vector<SPOINT>* chain : {&seven, static_cast<const std::vector<SPOINT>*>(&nine)}) {
        // Separate shapes show where things go: the edges into the first, the cubic definitions
        // into the owner.
        TestShape shape, owner;
        AddCubicCurveToShape(*chain, &shape.s, &owner.s, 1, 0, 0);
        ASSERT_NE(owner.s.bezierList, nullptr);
        CBezierCurveList* list = owner.s.bezierList;
        EXPECT_EQ(list->shape, &owner.s);
        ASSERT_EQ(list->GetNumCurves(), 2);
        size_t pieces = 0;
        for (long k = 0; k < 2; ++k) {
            CBezierCurveDef* def = list->GetCurveSegment(k);
            ASSERT_EQ(def->bcpCount, 4);
            for (int j = 0; j < 4; ++j)
                EXPECT_EQ(def->bcps[j].pt, (*chain)[static_cast<size_t>(3 * k + j)]);
            EXPECT_EQ(def->lineStyle, 1);
            pieces += static_cast<size_t>(PathNCurves(&def->path));
        }
        // The same quadratic pieces went into the shape.
        EXPECT_EQ(shape.Edges().size(), pieces);
        EXPECT_EQ(shape.s.bezierList, nullptr);
    }
    // Too short a chain adds nothing.
    TestShape shape;
    // One cubic needs four points, so three give neither an edge nor a definition.
    AddCubicCurveToShape({{0, 0}, {1, 1}, {2, 2}}, &shape.s, &shape.s, 1, 0, 0);
    EXPECT_TRUE(shape.Edges().empty());
    EXPECT_EQ(shape.s.bezierList, nullptr);
}

TEST(CubicCurveFit, StraightSegmentIsOneEdge)
{
    // A polygon fitted to a single straight segment, and a cubic whose
    // control points lie on its chord: one straight edge each.
    Poly poly({{0, 0}, {2000, 1000}});
    TestShape shape;
    // With a null owner the edge is still added, but no definition is recorded.
    GenerateCurveFit(&shape.s, nullptr, &poly.p, 8, 0, 1, 0, 0, false);
    std::vector<CURVE> edges = shape.Edges();
    ASSERT_EQ(edges.size(), 1u);
    EXPECT_TRUE(edges[0].isLine);
    EXPECT_EQ(shape.s.bezierList, nullptr);

    TestShape other;
    // Both control points satisfy y = x / 2, the line of the chord, so the path needs just one
    // piece, yet the definition is kept.
    const SPOINT cubic[4] = {{0, 0}, {600, 300}, {1400, 700}, {2000, 1000}};
    AddCubicPathToShape(&other.s, &other.s, 1, 0, 0, cubic, 0);
    edges = other.Edges();
    ASSERT_EQ(edges.size(), 1u);
    EXPECT_TRUE(edges[0].isLine);
    ASSERT_NE(other.s.bezierList, nullptr);
    EXPECT_EQ(PathNCurves(&other.s.bezierList->GetCurveSegment(0)->path), 1);
}

TEST(CubicCurveFit, HandDrawnArcEntersAsEdges)
{
    POLYGON poly;
    // 91 points, two degrees apart, form a half circle whose ends lie 4000 apart, so the run stays
    // open.
    for (int d = 0; d <= 180; d += 2) {
        double r = d * M_PI / 180;
        SPOINT p{static_cast<SCOORD>(std::lround(2000 * std::cos(r))), static_cast<SCOORD>(std::lround(2000 * std::sin(r)))};
        PolyAddPoint(&poly, &p);
    }
    TestShape shape;
    GenerateCurveFit(&shape.s, &shape.s, &poly, 8, 5, 1, 0, 0, false);
    std::vector<CURVE> edges = shape.Edges();
    EXPECT_FALSE(edges.empty());
    ASSERT_NE(shape.s.bezierList, nullptr);
    EXPECT_GE(shape.s.bezierList->GetNumCurves(), 1);
    // Every edge stays near the circle (shape units are twips << 8).
    for (const CURVE& c : edges) {
        // Only the anchors are measured, since the control point of a curved edge lies off the
        // curve itself.
        for (const SPOINT& p : {c.anchor1, c.anchor2}) {
            double r = std::hypot(p.x / 256.0, p.y / 256.0);
            EXPECT_NEAR(r, 2000, 30);
        }
    }
}

} // namespace curve_fit_shape_tests

namespace curve_fit_shape_tests {

TEST(BezierShapeAddPath, EdgesOfADefinition)
{
    TestShape shape;
    CBezierCurveDef def;
    const SPOINT line[4] = {{0, 0}, {0, 0}, {1000, 500}, {1000, 500}};
    def.SetNewCurveBCPS(line);
    def.BuildPathFromBCP(nullptr, nullptr, 1, 16);
    def.lineStyle = 2;
    def.fillStyle0 = 0;
    def.fillStyle1 = 0;
    // The shape knows the start half a twip off the twip grid: it stays there.
    def.shapeStart = {128, 128};
    ASSERT_EQ(BezierShapeAddPath(&shape.s, &def, 7), 0);
    std::vector<CURVE> edges = shape.Edges();
    ASSERT_EQ(edges.size(), 1u);
    QTREE_ITER iter;
    // Walks the tree directly because Edges() returns bare curves, while the id, line style and
    // flags sit on the SHAPE_EDGE.
    QTreeIterInit(&iter, &shape.s.qtree, 0, nullptr);
    SHAPE_EDGE* e = ShapeEdgeIterNext(&iter);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->curveId, 7);
    EXPECT_EQ(e->line, 2);
    EXPECT_TRUE(e->flags & SHAPE_EDGE::edgeStyleBit);
    // Either anchor may match, so the check does not depend on the direction in which the edge is
    // stored.
    const bool startKept = e->curve.anchor1 == SPOINT{128, 128} || e->curve.anchor2 == SPOINT{128, 128};
    EXPECT_TRUE(startKept);

    // A curved definition: several pieces, no style bit, ends on its anchors.
    TestShape other;
    CBezierCurveDef curved;
    const SPOINT arch[4] = {{0, 0}, {0, 1000}, {1000, 1000}, {1000, 0}};
    curved.SetNewCurveBCPS(arch);
    curved.BuildPathFromBCP(nullptr, nullptr, 1, 16);
    ASSERT_EQ(BezierShapeAddPath(&other.s, &curved, 0), 0);
    edges = other.Edges();
    EXPECT_EQ(edges.size(), static_cast<size_t>(PathNCurves(&curved.path)));
    // The iterator is spent and bound to the first shape, so it must be initialised again for this
    // tree.
    QTreeIterInit(&iter, &other.s.qtree, 0, nullptr);
    while (SHAPE_EDGE* edge = ShapeEdgeIterNext(&iter))
        EXPECT_FALSE(edge->flags & SHAPE_EDGE::edgeStyleBit);
}

} // namespace curve_fit_shape_tests
