#include "Geometry/Quadrangle.h"

#include <gtest/gtest.h>

namespace {

MATRIX Identity()
{
    MATRIX m;
    MatrixIdentity(&m);
    return m;
}

void ExpectMatrix(const MATRIX& m, SFIXED a, SFIXED b, SFIXED c, SFIXED d, SCOORD tx, SCOORD ty)
{
    EXPECT_EQ(m.a, a);
    EXPECT_EQ(m.b, b);
    EXPECT_EQ(m.c, c);
    EXPECT_EQ(m.d, d);
    EXPECT_EQ(m.tx, tx);
    EXPECT_EQ(m.ty, ty);
}

TEST(Quadrangle, ARectangleUnderTheIdentityIsItselfAndGivesTheIdentityBack)
{
    const SRECT r{0, 100, 0, 50};
    const Quadrangle q(r, Identity());
    const RPoint2 expected[4] = {{0, 0}, {1, 0}, {1, 0.5}, {0, 0.5}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_DOUBLE_EQ(q.Corner(i).x, expected[i].x) << i;
        EXPECT_DOUBLE_EQ(q.Corner(i).y, expected[i].y) << i;
    }
    EXPECT_FALSE(q.IsRotation());
    EXPECT_FALSE(q.IsXSkew());
    EXPECT_FALSE(q.IsYSkew());
    ExpectMatrix(q.MakeMatrix(r), 0x10000, 0, 0, 0x10000, 0, 0);
    // Away from the origin too.
    const SRECT moved{400, 500, 200, 250};
    ExpectMatrix(Quadrangle(moved, Identity()).MakeMatrix(moved), 0x10000, 0, 0, 0x10000, 0, 0);
}

TEST(Quadrangle, ARectangleWithoutExtentIsTheUnitSquare)
{
    const Quadrangle q(SRECT{30, 30, 40, 40}, Identity());
    const RPoint2 expected[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_DOUBLE_EQ(q.Corner(i).x, expected[i].x);
        EXPECT_DOUBLE_EQ(q.Corner(i).y, expected[i].y);
    }
    ExpectMatrix(q.MakeScaleMatrix(SRECT{30, 30, 40, 40}), 0x10000, 0, 0, 0x10000, 0, 0);
}

TEST(Quadrangle, FiguresAreRecognisedInOrder)
{
    struct Case {
        double c[8];
        bool rotation, xSkew, ySkew;
    } cases[] = {
        {{0, 0, 1, 0, 1.5, 1, 0.5, 1}, false, true, false},
        {{0, 0, 1, 0.5, 1, 1.5, 0, 1}, false, false, true},
        {{0, 0, 1, 0.5, 2, 2, 0, 1}, false, false, false},
        {{0, 0, 1, 0, 1, 1, 0, 1}, false, false, false},
    };
    for (const Case& k : cases) {
        const Quadrangle q(k.c[0], k.c[1], k.c[2], k.c[3], k.c[4], k.c[5], k.c[6], k.c[7]);
        EXPECT_EQ(q.IsRotation(), k.rotation) << k.c[4];
        EXPECT_EQ(q.IsXSkew(), k.xSkew) << k.c[4];
        EXPECT_EQ(q.IsYSkew(), k.ySkew) << k.c[4];
    }
    // A turned rectangle is a rotation; an unturned one is not.
    MATRIX turned = Identity();
    MatrixRotate(&turned, 90 << 16);
    const SRECT r{0, 2000, 0, 1000};
    EXPECT_TRUE(Quadrangle(r, turned).IsRotation());
    MATRIX thirty = Identity();
    MatrixRotate(&thirty, 30 << 16);
    EXPECT_TRUE(Quadrangle(r, thirty).IsRotation());
}

TEST(Quadrangle, TheMakersPutTheRectangleOntoTheFigure)
{
    const SRECT r{0, 4000, 0, 2000};   // 200 x 100 px
    // The unit square in units of the larger side: twice as tall.
    ExpectMatrix(Quadrangle(0, 0, 1, 0, 1, 1, 0, 1).MakeMatrix(r), 0x10000, 0, 0, 0x20000, 0, 0);
    // A turn by 30 degrees comes back as a turn by (about) 30 degrees.
    MATRIX thirty = Identity();
    MatrixRotate(&thirty, 30 << 16);
    const MATRIX back = Quadrangle(r, thirty).MakeMatrix(r);
    EXPECT_NEAR(back.a, thirty.a, 40);
    EXPECT_NEAR(back.b, thirty.b, 40);
    EXPECT_NEAR(back.tx, 0, 2);
    // An x skew: the bottom edge moves right by the height (half the larger side).
    const MATRIX skew = Quadrangle(0, 0, 1, 0, 1.5, 0.5, 0.5, 0.5).MakeMatrix(r);
    EXPECT_EQ(skew.a, 0x10000);
    EXPECT_EQ(skew.d, 0x10000);
    EXPECT_EQ(skew.c, 0x10000);
    SPOINT bl{0, 2000}, out;
    MatrixTransformPoint(&skew, &bl, &out);
    EXPECT_EQ(out.x, 2000);
    EXPECT_EQ(out.y, 2000);
    // A y skew keeps its top-left corner.
    const MATRIX yskew = Quadrangle(0.1, 0.1, 1.1, 0.6, 1.1, 1.1, 0.1, 0.6).MakeMatrix(r);
    SPOINT tl{0, 0};
    MatrixTransformPoint(&yskew, &tl, &out);
    EXPECT_NEAR(out.x, 400, 1);
    EXPECT_NEAR(out.y, 400, 1);
    EXPECT_EQ(yskew.b, 0x8000);
}

TEST(Quadrangle, EdgesWithoutLengthGiveNoUndefinedFactor)
{
    // Every corner on one point: the rotation maker and the skew factors
    // have nothing to divide by.
    const SRECT r{0, 0, 0, 2000};
    const Quadrangle q(0, 0, 0, 0, 0, 0, 0, 0);
    const MATRIX m = q.MakeRotationMatrix(r);
    ExpectMatrix(m, 0x10000, 0, 0, 0x10000, 0, 0);
    // The figure has no size: the skew collapses to nothing, defined.
    const MATRIX s = q.MakeXSkewMatrix(SRECT{0, 1000, 0, 1000});
    EXPECT_EQ(s.a, 0);
    EXPECT_EQ(s.c, 0);
    const MATRIX huge = Quadrangle(0, 0, 1e12, 0, 1e12, 1, 0, 1).MakeScaleMatrix(SRECT{0, 1000, 0, 1000});
    EXPECT_EQ(huge.a, INT32_MAX);
}

}  // namespace
