// The corner points of an object's perspective bounds as the stage view
// that shows its active display object sees them.
#include <gtest/gtest.h>

#include "ObjectStore/PicObj.h"
#include "ObjectStore/StageViewMatrix.h"

namespace bounds_pts_tests {

// An object whose perspective bounds are one rectangle in view space: its
// own rectangle put through the view matrix it is given. It remembers what
// the bounds record and the matrix looked like.
class PerspectiveProbe : public CPicObj
{
public:
    PerspectiveProbe() : CPicObj(false) {}

    bool Has3DInside(bool, bool) override { return m_has3D; }
    void GetPerspectiveBounds(CPicBounds* bounds, Matrix3D* matrix, SPOINT*) override
    {
        m_seen = *bounds;
        m_matrix = matrix ? *matrix : Matrix3D();
        SRECT r = m_rect;
        MATRIX m;
        MatrixIdentity(&m);
        m.a = static_cast<SFIXED>(matrix->m[0] * fixed1);
        m.d = static_cast<SFIXED>(matrix->m[5] * fixed1);
        m.tx = static_cast<SCOORD>(matrix->m[12]);
        m.ty = static_cast<SCOORD>(matrix->m[13]);
        MatrixTransformRect(&m, &m_rect, &r);
        bounds->Add(&r);
    }
    void ShowIn(StageDisplayObject* display) { m_activeDisplay = display; }

    bool m_has3D = true;
    SRECT m_rect{100, 300, 50, 250};
    CPicBounds m_seen;
    Matrix3D m_matrix;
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

    EXPECT_EQ(object.GetBoundsPts(pts, true, false, nullptr), 4);
    const SPOINT expected[4] = {{100, 50}, {300, 50}, {300, 250}, {100, 250}};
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

TEST_F(BoundsPtsTest, TheViewMatrixShapesTheBoundsAndTheCornersComeBackThroughItsInverse)
{
    PerspectiveProbe object;
    object.ShowIn(kShown);
    MatrixIdentity(&g_view);
    g_view.a = 2 * fixed1;  // the view doubles x and moves by (1000, -40)
    g_view.tx = 1000;
    g_view.ty = -40;
    SPOINT pts[4];
    ASSERT_EQ(object.GetBoundsPts(pts, false, false, nullptr), 4);
    EXPECT_FLOAT_EQ(object.m_matrix.m[0], 2.0f);
    EXPECT_FLOAT_EQ(object.m_matrix.m[12], 1000.0f);
    EXPECT_FLOAT_EQ(object.m_matrix.m[13], -40.0f);
    const SPOINT expected[4] = {{100, 50}, {300, 50}, {300, 250}, {100, 250}};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(pts[i], expected[i]) << "corner " << i;

    // Without a view showing the display object the matrix is the identity.
    object.ShowIn(nullptr);
    ASSERT_EQ(object.GetBoundsPts(pts, false, false, nullptr), 4);
    EXPECT_FLOAT_EQ(object.m_matrix.m[0], 1.0f);
    EXPECT_FLOAT_EQ(object.m_matrix.m[12], 0.0f);
}

} // namespace bounds_pts_tests
