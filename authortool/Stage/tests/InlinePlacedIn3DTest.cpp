// An inline clip placed in 3D in a rich text: drawn by the renderer and hit
// where the live stage shows it, projected in the root's space.
#include <gtest/gtest.h>

#include "FontManagement/tests/FontTestSupport.h"
#include "ObjectStore/ThreeDInstance.h"
#include "Stage/tests/InlineFlowTestSupport.h"

namespace inlineplacedin3d {

using inlineflowtest::Red;

// A rich text's box at 50, 50 px moved by `moved`, holding after "ab" an
// inline clip of a red 40 px square placed in 3D by `deep`, on a document
// with a live stage.
struct Flow : inlineflowtest::InlineFlow {
    Flow(const MATRIX& moved, const Matrix3D& deep) : InlineFlow(moved, deep, inlineflowtest::Placed::Clip) {}
};

Matrix3D Deep(int axis, float turn, float depth)
{
    Matrix3D m;
    if (turn != 0)
        m.preRotateAboutAxis(axis, turn);
    m.m[14] = depth * 20;
    return m;
}

// Turned about x so that its lower part comes nearer, `depth` px away.
Matrix3D Turned(float depth)
{
    Matrix3D m = Deep(0, 0.5f, depth);
    if (m.m[6] > 0)
        m = Deep(0, -0.5f, depth);
    return m;
}

// The renderer draws an inline clip placed in 3D in a moved rich text where
// the stage shows it (projected in the root's space through the text's
// placement and the clip's place in the flow), within a pixel; a click in
// the middle of what the stage shows hits the clip (and the text), and one
// a few pixels above it, inside the text's box, does not hit the clip. (Both
// used to be projected as if the text's own space were the root: up to
// 17 px away.)
TEST(InlinePlacedIn3D, AnInlineClipPlacedIn3DIsDrawnAndHitWhereTheStageShowsIt)
{
    fonttest::ManagedFonts fonts;
    if (!fonts.Complete())
        GTEST_SKIP() << "font file not installed: " << fonts.Missing().front();
    const struct {
        const char* what;
        MATRIX moved;
        Matrix3D deep;
    } rows[] = {{"turned about y, 300 px back, the text moved", MATRIX{fixed1, 0, 0, fixed1, 1500, 400}, Deep(1, 0.6f, 300)},
                {"turned about x, 100 px back, the text moved", MATRIX{fixed1, 0, 0, fixed1, -600, 900}, Deep(0, 0.5f, 100)},
                {"facing the eye, 80 px nearer, the text scaled", MATRIX{fixed1 * 5 / 4, 0, 0, fixed1 * 5 / 4, 200, 300},
                 Deep(2, 0, -80)}};
    int compared = 0;
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        Flow flow(r.moved, r.deep);
        ASSERT_TRUE(flow.player);
        ASSERT_TRUE(flow.instance->HasMatrix3D());
        const Red staged = flow.Staged();
        ASSERT_GT(staged.count, 100);
        ASSERT_EQ(flow.text->StageInlines().size(), 1u);
        const Red rendered = flow.Rendered();
        EXPECT_NEAR(rendered.left, staged.left, 1);
        EXPECT_NEAR(rendered.right, staged.right, 1);
        EXPECT_NEAR(rendered.top, staged.top, 1);
        EXPECT_NEAR(rendered.bottom, staged.bottom, 1);
        EXPECT_NEAR(static_cast<double>(rendered.count), static_cast<double>(staged.count), staged.count * 0.1 + 8);
        // At 20 twips a pixel.
        CPicHitTest probe;
        probe.tolerance = probe.tolerance2 = 20;
        probe.point = SPOINT{(staged.left + staged.right) * 10 + 10, (staged.top + staged.bottom) * 10 + 10};
        EXPECT_EQ(flow.text->InlineObjectAt(probe), flow.instance) << "in the middle of what the stage shows";
        EXPECT_TRUE(flow.text->HitTest(&probe));
        probe.point.y = (staged.top - 6) * 20;
        EXPECT_EQ(flow.text->InlineObjectAt(probe), nullptr) << "6 px above what the stage shows";
        ++compared;
    }
    EXPECT_EQ(compared, 3);
}

// A rich text placed in 3D whose inline clip of 40 x 160 px reaches 60 px
// out under its 100 px box: moved behind the eye, the clip adds nothing to
// the text's bounds (the stage gives its corners no place), which are its
// box under its own matrix, as with a clip that stays inside the box; so
// too turned about x so that only the clip's lower end lies behind the eye
// (the box, in front, is measured as it projects); 100 px in front of the
// eye the clip adds its projected box below the text's.
TEST(InlinePlacedIn3D, AnInlineClipReachingBehindTheEyeAddsNothingToTheTextsBounds)
{
    fonttest::ManagedFonts fonts;
    if (!fonts.Complete())
        GTEST_SKIP() << "font file not installed: " << fonts.Missing().front();
    const struct {
        const char* what;
        Matrix3D deep;
        bool behind;
    } rows[] = {{"20 px behind the eye", Deep(2, 0, -548.4f), true},
                {"a pixel behind the eye", Deep(2, 0, -529.4f), true},
                {"turned, only the clip's lower end behind the eye", Turned(-462), true},
                {"100 px in front of the eye", Deep(2, 0, -428.4f), false}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        SRECT bounds[2];
        for (SCOORD tall : {800, 3200}) {
            inlineflowtest::InlineFlow flow(MATRIX{fixed1, 0, 0, fixed1, 0, 0}, r.deep, inlineflowtest::Placed::Text,
                                            tall);
            ASSERT_TRUE(flow.player);
            flow.Staged();
            ASSERT_EQ(flow.text->StageInlines().size(), 1u);
            if (!r.deep.isIdentity() && r.deep.m[6] != 0) {
                // The box (400 x 100 px at the text's origin) in front, the
                // band 150..160 px beneath its top, where the long clip
                // ends, behind.
                ASSERT_FALSE(ThreeDInstance::CornerBehindTheEye(flow.player, r.deep, SRECT{0, 8000, 0, 2000}));
                ASSERT_TRUE(ThreeDInstance::CornerBehindTheEye(flow.player, r.deep, SRECT{0, 8000, 3000, 3200}));
            }
            CPicBounds measured;
            flow.text->GetBounds(&measured, false, true);
            bounds[tall == 3200] = measured.m_rect;
        }
        const SRECT& inside = bounds[0];
        const SRECT& reaching = bounds[1];
        EXPECT_EQ(reaching.xmin, inside.xmin);
        EXPECT_EQ(reaching.xmax, inside.xmax);
        EXPECT_EQ(reaching.ymin, inside.ymin);
        if (r.behind) {
            EXPECT_EQ(reaching.ymax, inside.ymax);
            if (r.deep.m[6] == 0) {
                EXPECT_EQ(reaching.xmax - reaching.xmin, 8000) << "the box, 400 x 100 px";
                EXPECT_EQ(reaching.ymax - reaching.ymin, 2000);
            }
        } else {
            // Magnified 528.4 / 100 times: 60 px out becomes about 317.
            EXPECT_GT(reaching.ymax - inside.ymax, 300 * 20);
            EXPECT_LT(reaching.ymax - inside.ymax, 340 * 20);
        }
    }
}

} // namespace inlineplacedin3d
