// Where a plane with a 3D matrix shows when it is drawn by the renderer:
// a plane that stays at depth 0 is placed by the flat part of its matrix,
// to the last bit of 16.16, as the stage places it; a plane off depth 0
// still goes through the stage's projection.
#include "ObjectStore/ThreeDInstance.h"

#include <gtest/gtest.h>

#include <cmath>

#include "ObjectStore/tests/RecordingStagePlayer.h"

namespace {

Matrix3D Plane(float a, float b, float c, float d, float tx, float ty, float z = 0)
{
    Matrix3D m;
    m.init(1);
    m.m[0] = a, m.m[1] = b, m.m[4] = c, m.m[5] = d, m.m[12] = tx, m.m[13] = ty, m.m[14] = z;
    return m;
}

void ExpectMatrix(const MATRIX& got, const MATRIX& want)
{
    EXPECT_EQ(got.a, want.a);
    EXPECT_EQ(got.b, want.b);
    EXPECT_EQ(got.c, want.c);
    EXPECT_EQ(got.d, want.d);
    EXPECT_EQ(got.tx, want.tx);
    EXPECT_EQ(got.ty, want.ty);
}

TEST(FlatPlanePlacement, APlaneAtDepthZeroIsPlacedByItsWholeFlatMatrix)
{
    const float skew = 20 * 3.14159265f / 180, turn = 33 * 3.14159265f / 180;
    struct Row {
        const char* name;
        Matrix3D m;
        MATRIX want;
    } rows[] = {
        // Corners of a 16000-twip square rounded to twips give c -22413
        // and d 61583 here, an edge a quarter pixel from the stage's at 200 %.
        {"skewed 20 degrees", Plane(1, 0, -std::sin(skew), std::cos(skew), 6000, 2000),
         MATRIX{65536, 0, -22415, 61584, 6000, 2000}},
        {"the tween's skew", Plane(1, 0, -0.342026f, 0.939697f, 6000, 2000),
         MATRIX{65536, 0, -22415, 61584, 6000, 2000}},
        {"scaled 1.5 and turned 33 degrees", Plane(1.5f * std::cos(turn), 1.5f * std::sin(turn),
                                                   -1.5f * std::sin(turn), 1.5f * std::cos(turn), -310, 75),
         MATRIX{82445, 53540, -53540, 82445, -310, 75}},
        {"a fraction of a twip", Plane(0.3333333f, 0, 0, 2.6666667f, 12.6f, -7.4f),
         MATRIX{21845, 0, 0, 174763, 13, -7}},
    };
    RecordingStagePlayer player;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        MATRIX out{};
        ASSERT_TRUE(ProjectedPlaneMatrix(&player, row.m, out));
        ExpectMatrix(out, row.want);
        ExpectMatrix(out, Flat3DMatrix(row.m));
        // Within an enclosing instance placed in the root's space, alike.
        const MATRIX toRoot{2 * 65536, 0, 0, 2 * 65536, 400, -80};
        ASSERT_TRUE(ProjectedPlaneMatrix(&player, row.m, out, &toRoot));
        ExpectMatrix(out, row.want);
        // Without a stage there is nothing to place it by.
        EXPECT_FALSE(ProjectedPlaneMatrix(nullptr, row.m, out));
    }
}

TEST(FlatPlanePlacement, APlaneOffDepthZeroIsStillPlacedThroughTheProjection)
{
    // A stage whose projection halves everything it is handed: a plane
    // moved in depth shows at half its size, not by its flat matrix.
    RecordingStagePlayer player;
    player.m_projection = [](float x, float y, float) {
        return SPOINT{static_cast<SCOORD>(std::lround(x * 10)), static_cast<SCOORD>(std::lround(y * 10))};
    };
    MATRIX out{};
    ASSERT_TRUE(ProjectedPlaneMatrix(&player, Plane(1, 0, 0, 1, 2000, 4000, 300), out));
    ExpectMatrix(out, MATRIX{32768, 0, 0, 32768, 1000, 2000});
    // At depth 0 but with a perspective of its own (x' = x / (1 + x / 32000)):
    // no one 2D matrix shows it.
    Matrix3D seen = Plane(1, 0, 0, 1, 0, 0);
    seen.m[3] = 1.0f / 32000;
    EXPECT_FALSE(ProjectedPlaneMatrix(&player, seen, out));
}

} // namespace
