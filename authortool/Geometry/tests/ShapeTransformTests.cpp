/*
 * Checks matrices with perspective terms, then the transforms that move a whole shape's edges. The
 * matrix tests build a map from a rectangle or quad to a quad and compare its entries or the
 * points it produces. The shape tests start from a TShape with its two fills, outline a square
 * with Square and transform it. Where a test then asks FillAt which fill covers a point, it runs
 * ShapeSimplify first, so that the lookup sees the moved edges merged.
 */
#include "Geometry/FMatrix.h"
#include "Geometry/ShapeMerge.h"

#include "Geometry/Curve.h"
#include "MergeTestSupport.h"
#include "PlanarMapCheck.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace transform_tests {

constexpr SCOORD T = mergetest::kTwip;

// The translation terms get a tolerance 1000 times looser than the others, as they are on the
// scale of coordinates. A tol of 0 demands an exact match throughout.
void ExpectNear(const FMATRIX& m, const FMATRIX& want, double tol = 1e-6)
{
    EXPECT_NEAR(want.a, m.a, tol);
    EXPECT_NEAR(want.b, m.b, tol);
    EXPECT_NEAR(want.c, m.c, tol);
    EXPECT_NEAR(want.d, m.d, tol);
    EXPECT_NEAR(want.tx, m.tx, tol * 1000);
    EXPECT_NEAR(want.ty, m.ty, tol * 1000);
    EXPECT_NEAR(want.px, m.px, tol);
    EXPECT_NEAR(want.py, m.py, tol);
}

TEST(FMatrixTest, RectangleToItselfAndEqualQuadsGiveTheIdentity)
{
    FMATRIX id, m;
    FMatrixIdentity(&id);
    // An SRECT lists xmin, xmax, ymin, ymax, while the quad walks the corners from (xmin, ymin)
    // through (xmax, ymin).
    SRECT r = {100, 300, -50, 150};
    SPOINT quad[4] = {{100, -50}, {300, -50}, {300, 150}, {100, 150}};
    MapRectToQuad(&r, quad, &m);
    ExpectNear(m, id, 1e-5);
    SPOINT q2[4] = {{0, 0}, {400, 30}, {350, 500}, {-20, 380}};
    MapQuadToQuad(q2, q2, &m);
    ExpectNear(m, id, 1e-6);
}

TEST(FMatrixTest, ParallelogramIsAffineAndTrapezoidIsNot)
{
    SRECT r = {0, 100, 0, 100};
    // Opposite corners have equal sums, (150, 100) both ways, so no perspective is needed and px
    // and py must be exactly 0. In the trapezoid below the x sums are 120 and 80.
    SPOINT para[4] = {{0, 0}, {100, 0}, {150, 100}, {50, 100}};
    FMATRIX m;
    MapRectToQuad(&r, para, &m);
    EXPECT_EQ(0.0, m.px);
    EXPECT_EQ(0.0, m.py);
    SPOINT trap[4] = {{20, 0}, {80, 0}, {100, 100}, {0, 100}};
    MapRectToQuad(&r, trap, &m);
    EXPECT_NE(0.0, m.px + m.py);
    for (int i = 0; i < 4; ++i) {
        SPOINT corner = {i == 1 || i == 2 ? 100 : 0, i >= 2 ? 100 : 0};
        SPOINT out;
        FMatrixTransformPoint(&m, &corner, &out);
        EXPECT_EQ(trap[i].x, out.x);
        EXPECT_EQ(trap[i].y, out.y);
    }
}

TEST(FMatrixTest, PointRoundingAndShapeUnits)
{
    FMATRIX m;
    FMatrixIdentity(&m);
    SPOINT zero = {0, 0}, out;
    FMatrixTransformPoint(&m, &zero, &out);
    EXPECT_EQ(0, out.x);
    m.tx = -1.1;   // -1.1 + 0.5 = -0.6, truncated toward zero
    FMatrixTransformPoint(&m, &zero, &out);
    EXPECT_EQ(0, out.x);
    FMatrixIdentity(&m);
    // Shape points snap to whole multiples of T by dropping the remainder: offsets of 3 and 200
    // both give 1000 * T.
    SPOINT a = {1000 * T + 3, 7 * T + 255}, b = {1000 * T + 200, 7 * T};
    SPOINT oa, ob;
    FMatrixTransformShapePoint(&m, &a, &oa);
    FMatrixTransformShapePoint(&m, &b, &ob);
    EXPECT_EQ(oa.x, ob.x);
    EXPECT_EQ(oa.y, ob.y);
    EXPECT_EQ(1000 * T, oa.x);
}

TEST(FMatrixTest, PointsOnTheVanishingLineAreClampedNotDivided)
{
    FMATRIX m;
    FMatrixIdentity(&m);
    m.px = 0.01;   // w = 0 at x = -100
    // With w at 0, the sign of each numerator picks the end of the range: x is -100 and goes to
    // the lowest value, y is 40 and goes to the highest.
    SPOINT p = {-100, 40}, out;
    FMatrixTransformPoint(&m, &p, &out);
    EXPECT_LT(out.x, -0x7ffffff0);
    EXPECT_GT(out.y, 0x7ffffff0);
    CURVE c;
    SPOINT s = {-100 * T, 0}, e = {100 * T, 0};
    CurveSetLine(&s, &e, &c);
    CurveFTransform(&c, &m, &c);   // no trap, no undefined conversion
    EXPECT_LT(c.anchor1.x, -0x7ffffff0);
}

TEST(FMatrixTest, InvertConcatRoundTripAndSingular)
{
    SRECT r = {0, 100, 0, 100};
    SPOINT trap[4] = {{20, 0}, {80, 10}, {100, 100}, {0, 90}};
    FMATRIX m, inv, both, id;
    MapRectToQuad(&r, trap, &m);
    ASSERT_EQ(1, FMatrixInvert(&m, &inv));
    FMatrixConcat(&m, &inv, &both);
    FMatrixIdentity(&id);
    ExpectNear(both, id, 1e-9);

    // A singular matrix makes the inversion return 0 and leave its output alone, hence the
    // comparison with tolerance 0.
    FMATRIX zeroRow = {0, 0, 1, 1, 5, 5, 0, 0};
    FMATRIX untouched = id;
    EXPECT_EQ(0, FMatrixInvert(&zeroRow, &untouched));
    ExpectNear(untouched, id, 0);
}

// ---------------------------------------------------------------------------

struct TShape {
    SHAPE s;
    // The order of the ShapeFindFill calls fixes the numbers the tests use: the solid fill is 1
    // and the gradient is 2, with 0 meaning no fill.
    TShape()
    {
        ShapeInit(&s, nullptr);
        SHAPE_FILL solid{};
        solid.color.all = 0xff112233u;
        ShapeFindFill(&s, &solid);
        SHAPE_FILL grad{};
        grad.style = SHAPE_FILL::fillLinearGradient;
        grad.gradCount = 2;
        grad.colorArray[0].all = 0xff000000u;
        grad.colorArray[1].all = 0xffffffffu;
        grad.posArray[1] = 255;
        MatrixIdentity(&grad.matrix);
        ShapeFindFill(&s, &grad);
    }
    ~TShape() { ShapeFree(&s); }
};

// Going round the corners in one direction keeps the fill on the same side of each edge, the
// inside. A failed ASSERT_EQ leaves only this helper, and the calling test carries on.
void Square(SHAPE* s, SCOORD x0, SCOORD y0, SCOORD x1, SCOORD y1, uint16_t fill)
{
    const SCOORD pts[4][2] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    for (int i = 0; i < 4; ++i) {
        const int j = (i + 1) % 4;
        ASSERT_EQ(0, mergetest::MergeLineTw(s, pts[i][0], pts[i][1], pts[j][0], pts[j][1], 0, 0, fill));
    }
}

// Takes the point in units of T and masks off the selection bit, so a selected fill still compares
// equal to its plain index.
uint16_t FillAt(SHAPE* s, SCOORD x, SCOORD y)
{
    SPOINT p = {x * T, y * T};
    SHAPE_CONTOUR* c = ShapeFindContour(s, &p);
    return c ? static_cast<uint16_t>(c->fill & styleIndexMask) : 0;
}

std::vector<SHAPE_EDGE*> AllEdges(SHAPE* s)
{
    std::vector<SHAPE_EDGE*> out;
    QTREE_ITER iter;
    QTreeIterInit(&iter, &s->qtree, 0, nullptr);
    while (SHAPE_EDGE* e = ShapeEdgeIterNext(&iter))
        out.push_back(e);
    return out;
}

TEST(ShapeTransformTest, MirrorExchangesFillsOnceAndKeepsTheFace)
{
    TShape t;
    Square(&t.s, 0, 0, 100, 100, 1);
    // Negating x moves the square to -100..0 and reverses its winding, so the fill sides must be
    // exchanged once to keep the fill inside.
    MATRIX m = {-fixed1, 0, 0, fixed1, 0, 0};
    ASSERT_EQ(0, ShapeTransform(&t.s, &m, true));
    for (SHAPE_EDGE* e : AllEdges(&t.s))
        EXPECT_TRUE(e->flags & SHAPE_EDGE::edgeSwapFills);
    ShapeSimplify(&t.s);
    EXPECT_EQ(4, t.s.nEdges);
    EXPECT_EQ(1, FillAt(&t.s, -50, 50));
    EXPECT_EQ(0, FillAt(&t.s, 50, 50));
    EXPECT_EQ("", PlanarMapCheck(&t.s, {true, true}));
}

TEST(ShapeTransformTest, IdentityChangesNothingAndTranslationMoves)
{
    TShape t;
    Square(&t.s, 0, 0, 100, 100, 1);
    MATRIX id;
    MatrixIdentity(&id);
    ASSERT_EQ(0, ShapeTransform(&t.s, &id, true));
    EXPECT_FALSE(t.s.flags & SHAPE::shapeNeedsMerge);
    // The square moves from 0..100 to 200..300 in x, which puts 250 inside it and 50 outside.
    MATRIX move = {fixed1, 0, 0, fixed1, 200, 0};
    ASSERT_EQ(0, ShapeTransform(&t.s, &move, true));
    ShapeSimplify(&t.s);
    EXPECT_EQ(1, FillAt(&t.s, 250, 50));
    EXPECT_EQ(0, FillAt(&t.s, 50, 50));
    SRECT b;
    ShapeBounds(&t.s, 0, &b, nullptr);
    EXPECT_EQ(200 * T, b.xmin);
}

TEST(ShapeTransformTest, GradientMovesOnlyWhenAsked)
{
    for (bool transformFills : {false, true}) {
        SCOPED_TRACE(transformFills);
        TShape t;
        Square(&t.s, 0, 0, 100, 100, 2 | styleSelectBit);
        MATRIX scale = {2 * fixed1, 0, 0, 2 * fixed1, 0, 0};
        ASSERT_EQ(0, ShapeTransform(&t.s, &scale, transformFills));
        for (SHAPE_EDGE* e : AllEdges(&t.s)) {
            // Scaling the fill doubles matrix.a, which matches neither existing record, so the
            // edges refer to a new fill 3. Otherwise they stay on fill 2 with its identity matrix.
            // The selection bit survives either way.
            uint16_t f = e->half[1].fill;
            EXPECT_TRUE(f & styleSelectBit);
            SHAPE_FILL rec;
            ShapeGetFill(&t.s, f, &rec);
            EXPECT_EQ(transformFills ? 2 * fixed1 : fixed1, rec.matrix.a);
            EXPECT_EQ(transformFills ? 3 : 2, f & styleIndexMask);
        }
    }
}

TEST(ShapeTransformTest, ProjectiveMapDistortsAndKeepsTheFill)
{
    TShape t;
    Square(&t.s, 0, 0, 100, 100, 1);
    SRECT r = {0, 100, 0, 100};
    // The left side runs from (20, 0) to (0, 100), so at y = 10 it lies at x = 18. The point (5,
    // 10), inside the original square, is now outside, while (50, 10) stays filled.
    SPOINT trap[4] = {{20, 0}, {80, 0}, {100, 100}, {0, 100}};
    FMATRIX f;
    MapRectToQuad(&r, trap, &f);
    ASSERT_EQ(0, ShapeProjectiveTransform(&t.s, &f));
    ShapeSimplify(&t.s);
    EXPECT_EQ(4, t.s.nEdges);
    EXPECT_EQ(1, FillAt(&t.s, 50, 10));
    EXPECT_EQ(0, FillAt(&t.s, 5, 10));
    EXPECT_EQ("", PlanarMapCheck(&t.s, {true, true}));
}

} // namespace transform_tests
