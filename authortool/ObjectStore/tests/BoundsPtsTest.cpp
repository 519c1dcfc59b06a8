// The corner points of an object's perspective bounds as the stage view
// that shows its active display object sees them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "ObjectStore/PicObj.h"
#include "ObjectStore/StageViewMatrix.h"

namespace bounds_pts_tests {

// An object whose perspective bounds are its rectangle tilted away about its
// top edge and seen through a perspective towards a fixed point, in the
// parent's space; a matrix given is applied before the projection, as
// GetPerspectiveBounds applies it. It remembers what the bounds record and
// the matrix looked like.
class PerspectiveProbe : public CPicObj
{
public:
    PerspectiveProbe() : CPicObj(false) {}

    bool Has3DInside(bool, bool) override { return m_has3D; }
    void GetPerspectiveBounds(CPicBounds* bounds, Matrix3D* matrix, SPOINT*) override
    {
        m_seen = *bounds;
        m_matrix = matrix ? *matrix : Matrix3D();
        m_matrixGiven = matrix != nullptr;
        SRECT r;
        RectSetEmpty(&r);
        for (const SPOINT corner : {SPOINT{m_rect.xmin, m_rect.ymin}, SPOINT{m_rect.xmax, m_rect.ymin},
                                    SPOINT{m_rect.xmin, m_rect.ymax}, SPOINT{m_rect.xmax, m_rect.ymax}}) {
            float x = float(corner.x), y = float(corner.y), z = float(corner.y - m_rect.ymin);
            if (matrix)
                matrix->apply(x, y, z, &x, &y, &z);
            const SPOINT p = Projected(x, y, z);
            RectUnionPoint(&p, &r);
        }
        bounds->Add(&r);
    }
    // Focal length 8000 towards (5000, 2000), all in twips.
    static SPOINT Projected(float x, float y, float z)
    {
        const float k = 8000.0f / (8000.0f + z);
        return SPOINT{static_cast<SCOORD>(std::lround(5000 + (x - 5000) * k)),
                      static_cast<SCOORD>(std::lround(2000 + (y - 2000) * k))};
    }
    void ShowIn(StageDisplayObject* display) { m_activeDisplay = display; }

    bool m_has3D = true;
    SRECT m_rect{1000, 3000, 500, 2500};
    CPicBounds m_seen;
    Matrix3D m_matrix;
    bool m_matrixGiven = false;
};

MATRIX g_view;
StageDisplayObject* const kShown = reinterpret_cast<StageDisplayObject*>(0x10);

bool ViewOf(const StageDisplayObject* display, MATRIX* matrix)
{
    if (display != kShown)
        return false;
    *matrix = g_view;
    return true;
}

class BoundsPtsTest : public ::testing::Test
{
protected:
    void SetUp() override { SetStageViewMatrixLookup(&ViewOf); }
    void TearDown() override { SetStageViewMatrixLookup(nullptr); }
};

TEST_F(BoundsPtsTest, AnObjectWithout3DGivesNoPointsUnlessForced)
{
    PerspectiveProbe object;
    object.m_has3D = false;
    SPOINT pts[4] = {{7, 7}, {7, 7}, {7, 7}, {7, 7}};
    EXPECT_EQ(object.GetBoundsPts(pts, false, false, nullptr), 0);
    EXPECT_EQ(pts[0], (SPOINT{7, 7}));

    // The top edge stays at depth 0; the bottom one, 2000 deep, is seen at
    // 4/5 of its distance from the vanishing point.
    EXPECT_EQ(object.GetBoundsPts(pts, true, false, nullptr), 4);
    const SPOINT expected[4] = {{1000, 500}, {3400, 500}, {3400, 2400}, {1000, 2400}};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(pts[i], expected[i]) << "corner " << i;
}

TEST_F(BoundsPtsTest, TheRecordCopiesInitWithoutCentresAndWithTheExtraFlag)
{
    PerspectiveProbe object;
    CPicBounds init;
    init.m_windowFirst = 3;
    init.m_windowLast = 9;
    init.m_skipEmpty = true;
    SPOINT pts[4];
    ASSERT_EQ(object.GetBoundsPts(pts, false, true, &init), 4);
    EXPECT_FALSE(object.m_seen.m_includeCenters);
    EXPECT_TRUE(object.m_seen.m_extra);
    EXPECT_TRUE(object.m_seen.m_skipEmpty);
    EXPECT_EQ(object.m_seen.m_windowFirst, 3);
    EXPECT_EQ(object.m_seen.m_windowLast, 9);
    EXPECT_TRUE(init.m_includeCenters);  // the caller's record is left alone

    ASSERT_EQ(object.GetBoundsPts(pts, false, false, nullptr), 4);
    EXPECT_FALSE(object.m_seen.m_extra);
    EXPECT_EQ(object.m_seen.m_windowFirst, -kLastFrame);
}

// The stage projects in the parent's space whatever view shows the object;
// the view only decides which way up the rectangle round the projection
// stands.
TEST_F(BoundsPtsTest, TheCornersAreTheProjectionsRectangleUprightInTheViewThatShowsIt)
{
    PerspectiveProbe object;
    object.ShowIn(kShown);
    const SPOINT projected[4] = {{1000, 500}, {3400, 500}, {3400, 2400}, {1000, 2400}};
    const double turn = 30 * 3.14159265358979 / 180;
    const SFIXED cosine = static_cast<SFIXED>(std::lround(std::cos(turn) * fixed1));
    const SFIXED sine = static_cast<SFIXED>(std::lround(std::sin(turn) * fixed1));
    const struct
    {
        const char* name;
        bool shown;   // a view shows the display object
        MATRIX view;  // twips to device pixels
    } cases[] = {
        {"no view", false, MATRIX{fixed1, 0, 0, fixed1, 0, 0}},
        {"identity", true, MATRIX{fixed1, 0, 0, fixed1, 0, 0}},
        {"100 %, scrolled", true, MATRIX{fixed1 / 20, 0, 0, fixed1 / 20, 273, 129}},
        {"200 %, scrolled back", true, MATRIX{fixed1 / 10, 0, 0, fixed1 / 10, -40, 65}},
        {"800 %, far off", true, MATRIX{fixed1 * 2 / 5, 0, 0, fixed1 * 2 / 5, -4000, -900}},
        {"turned 30 degrees", true, MATRIX{cosine / 20, sine / 20, -sine / 20, cosine / 20, 300, 100}},
        {"skewed", true, MATRIX{fixed1 / 20, 0, fixed1 / 40, fixed1 / 20, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        g_view = c.view;
        object.ShowIn(c.shown ? kShown : nullptr);
        SPOINT pts[4];
        ASSERT_EQ(object.GetBoundsPts(pts, false, false, nullptr), 4);
        EXPECT_FALSE(object.m_matrixGiven);  // the projection is the parent's

        // By hand: the four corners through the view's linear part, the
        // upright rectangle round them there, its corners brought back.
        const double a = c.view.a / 65536.0, b = c.view.b / 65536.0, cc = c.view.c / 65536.0,
                     d = c.view.d / 65536.0;
        double l = 1e18, r = -1e18, t = 1e18, bt = -1e18;
        for (const SPOINT& p : projected) {
            const double x = a * p.x + cc * p.y, y = b * p.x + d * p.y;
            l = std::min(l, x);
            r = std::max(r, x);
            t = std::min(t, y);
            bt = std::max(bt, y);
        }
        const double det = a * d - b * cc;
        const double view[4][2] = {{l, t}, {r, t}, {r, bt}, {l, bt}};
        for (int i = 0; i < 4; ++i) {
            const double x = (d * view[i][0] - cc * view[i][1]) / det;
            const double y = (a * view[i][1] - b * view[i][0]) / det;
            EXPECT_NEAR(pts[i].x, x, 1) << "corner " << i;
            EXPECT_NEAR(pts[i].y, y, 1) << "corner " << i;
            if (c.view.b == 0 && c.view.c == 0) {
                EXPECT_EQ(pts[i], projected[i]) << "corner " << i;  // upright: exactly the projection's
            }
        }
        // A turned or skewed view frames a parallelogram of the parent's
        // space, not the projection's own rectangle.
        if (c.view.b != 0 || c.view.c != 0) {
            EXPECT_FALSE(std::equal(pts, pts + 4, projected));
        }
    }
}

} // namespace bounds_pts_tests
