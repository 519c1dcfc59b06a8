// A placement in 3D followed by an in-between's flat matrix in the parent's
// space: every point lands where the flat matrix takes the point the
// placement puts it at, also for a placement whose last column carries
// perspective (a document's 3D matrix is read as its sixteen values stand).
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>

#include "ObjectStore/PicFrame.h"
#include "playerengine/Geometry.h"

namespace theninbetween {
namespace {

Matrix3D Of(std::initializer_list<float> values)
{
    Matrix3D m;
    int i = 0;
    for (const float v : values)
        m.m[i++] = v;
    return m;
}

TEST(ThenInBetween, EachPointLandsWhereTheFlatMatrixTakesItsPlacedPoint)
{
    Matrix3D turned;
    turned.preRotateAboutAxis(1, 0.6f);
    turned.preRotateAboutAxis(0, -0.3f);
    turned.move(2400, -800, 1500);
    // Row-vector convention: elements 3, 7, 11 and 15 give the point's w.
    const Matrix3D perspective = Of({1, 0, 0, 0.0004f, 0, 1, 0, -0.0002f, 0, 0, 1, 0.0003f, 300, 500, 200, 1.25f});
    Matrix3D turnedWithPerspective = turned;
    turnedWithPerspective.m[3] = 0.0002f;
    turnedWithPerspective.m[11] = -0.0001f;
    turnedWithPerspective.m[15] = 0.8f;
    const struct {
        const char* what;
        Matrix3D placed;
    } placements[] = {{"none", Matrix3D{}},
                      {"turned and moved", turned},
                      {"with perspective", perspective},
                      {"turned, moved, with perspective", turnedWithPerspective}};
    const struct {
        const char* what;
        MATRIX after;
    } afters[] = {{"moved", MATRIX{fixed1, 0, 0, fixed1, 1350, -675}},
                  {"scaled and moved", MATRIX{3 * fixed1 / 2, 0, 0, fixed1 / 2, -400, 900}},
                  {"turned and moved", MATRIX{55000, 35600, -35600, 55000, 2000, 100}}};
    const float points[][3] = {{0, 0, 0}, {2000, 0, 0}, {0, 1000, 0}, {2000, 1000, 0}, {700, -300, 400}};
    for (const auto& p : placements)
        for (const auto& a : afters) {
            SCOPED_TRACE(p.what);
            SCOPED_TRACE(a.what);
            Matrix3D then = p.placed;
            CPicFrame::ThenInBetween(then, a.after);
            const double ma = a.after.a / 65536.0, mb = a.after.b / 65536.0, mc = a.after.c / 65536.0,
                         md = a.after.d / 65536.0;
            for (const auto& q : points) {
                float x, y, z, tx, ty, tz;
                p.placed.apply(q[0], q[1], q[2], &x, &y, &z);
                then.apply(q[0], q[1], q[2], &tx, &ty, &tz);
                const double ex = ma * x + mc * y + a.after.tx, ey = mb * x + md * y + a.after.ty;
                // Within a twip, and a thousandth of the distance for float rounding.
                EXPECT_NEAR(tx, ex, 1 + 1e-3 * std::abs(ex)) << "at (" << q[0] << ", " << q[1] << ", " << q[2] << ")";
                EXPECT_NEAR(ty, ey, 1 + 1e-3 * std::abs(ey));
                EXPECT_NEAR(tz, z, 1 + 1e-3 * std::abs(z)) << "its depth stays";
            }
        }
}

} // namespace
} // namespace theninbetween
