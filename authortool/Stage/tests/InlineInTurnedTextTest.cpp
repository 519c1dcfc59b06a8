// An inline object in a rich text that is itself placed in 3D: hit where
// the live stage and the renderer show it, on the text's turned plane.
#include <gtest/gtest.h>

#include "FontManagement/tests/FontTestSupport.h"
#include "ObjectStore/ThreeDInstance.h"
#include "Stage/tests/InlineFlowTestSupport.h"

namespace inlineinturnedtext {

using inlineflowtest::Red;

// A rich text's box at 50, 50 px moved by `moved` and placed in 3D by
// `turned`, holding after "ab" an inline clip of a red rectangle 40 px wide
// and `tall` twips tall, on a document with a live stage.
struct TurnedFlow : inlineflowtest::InlineFlow {
    TurnedFlow(const MATRIX& moved, const Matrix3D& turned, SCOORD tall = 800)
        : InlineFlow(moved, turned, inlineflowtest::Placed::Text, tall)
    {
    }
};

// `depth` (px) back, after a turn of `turn` radians about `axis`, turned
// about the point (`cx`, `cy`) px of the text's own space.
Matrix3D Turned(int axis, float turn, float depth, float cx, float cy)
{
    Matrix3D m;
    m.m[12] = -cx * 20, m.m[13] = -cy * 20;
    Matrix3D rotation;
    rotation.preRotateAboutAxis(axis, turn);
    Matrix3D::mulInPlace(m, m, rotation);
    Matrix3D back;
    back.m[12] = cx * 20, back.m[13] = cy * 20, back.m[14] = depth * 20;
    Matrix3D::mulInPlace(m, m, back);
    return m;
}

// A rich text placed in 3D (turned about y or x and moved back, or facing
// the eye nearer) holds a flat inline clip: the stage and the renderer
// show its red within a pixel of each other, and a click in the middle of
// the red each shows finds the clip (`InlineObjectAt`) and hits the text;
// a click 6 px beside the red, still on the text's turned box, finds no
// inline object. (An inline object of a text placed in 3D was never
// found.)
TEST(InlineInTurnedText, AClickOnAnInlineClipOfARichTextPlacedIn3DFindsItWhereItIsShown)
{
    fonttest::ManagedFonts fonts;
    if (!fonts.Complete())
        GTEST_SKIP() << "font file not installed: " << fonts.Missing().front();
    const struct {
        const char* what;
        MATRIX moved;
        Matrix3D turned;
    } rows[] = {{"turned about y, 150 px back", MATRIX{fixed1, 0, 0, fixed1, 1000, 400}, Turned(1, 0.6f, 150, 100, 50)},
                {"turned about x, 80 px back", MATRIX{fixed1, 0, 0, fixed1, -400, 600}, Turned(0, 0.5f, 80, 100, 50)},
                {"facing the eye, 60 px nearer", MATRIX{fixed1, 0, 0, fixed1, 200, 300}, Turned(2, 0, -60, 0, 0)}};
    int asked = 0;
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        TurnedFlow flow(r.moved, r.turned);
        ASSERT_TRUE(flow.player);
        ASSERT_TRUE(flow.text->HasMatrix3D());
        const Red staged = flow.Staged();
        ASSERT_GT(staged.count, 100);
        ASSERT_EQ(flow.text->StageInlines().size(), 1u);
        const Red rendered = flow.Rendered();
        EXPECT_NEAR(rendered.left, staged.left, 1);
        EXPECT_NEAR(rendered.right, staged.right, 1);
        EXPECT_NEAR(rendered.top, staged.top, 1);
        EXPECT_NEAR(rendered.bottom, staged.bottom, 1);
        for (const Red* shown : {&staged, &rendered}) {
            SCOPED_TRACE(shown == &staged ? "where the stage shows it" : "where the renderer shows it");
            // At 20 twips a pixel.
            CPicHitTest probe;
            probe.tolerance = probe.tolerance2 = 20;
            probe.point = SPOINT{(shown->left + shown->right) * 10 + 10, (shown->top + shown->bottom) * 10 + 10};
            EXPECT_EQ(flow.text->InlineObjectAt(probe), flow.instance) << "in the middle of the red";
            EXPECT_TRUE(flow.text->HitTest(&probe));
            probe.point.x = (shown->right + 6) * 20;
            EXPECT_EQ(flow.text->InlineObjectAt(probe), nullptr) << "6 px right of the red";
            EXPECT_TRUE(flow.text->HitTest(&probe)) << "6 px right of the red, on the text";
            asked += 4;
        }
    }
    EXPECT_EQ(asked, 3 * 2 * 4);
}

// An inline clip 160 px tall reaches out under the 100 px box of a rich
// text placed in 3D: a click on its red below the text's turned box hits
// the text and finds the clip there, where the stage and the renderer show
// it. (Only the turned box was hit.)
TEST(InlineInTurnedText, AnInlineClipReachingOutOfARichTextPlacedIn3DHitsTheTextThere)
{
    fonttest::ManagedFonts fonts;
    if (!fonts.Complete())
        GTEST_SKIP() << "font file not installed: " << fonts.Missing().front();
    const struct {
        const char* what;
        Matrix3D turned;
    } rows[] = {{"turned about y, 150 px back", Turned(1, 0.6f, 150, 100, 50)},
                {"turned about x, 80 px back", Turned(0, 0.5f, 80, 100, 50)}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        TurnedFlow flow(MATRIX{fixed1, 0, 0, fixed1, 0, 0}, r.turned, 3200);
        ASSERT_TRUE(flow.player);
        const Red staged = flow.Staged();
        ASSERT_GT(staged.count, 100);
        const Red rendered = flow.Rendered();
        EXPECT_NEAR(rendered.bottom, staged.bottom, 1);
        // On the plane the box ends 100 px below its top, the clip 160 px
        // below the first line's top: the red's last rows lie out of it.
        CPicHitTest probe;
        probe.tolerance = probe.tolerance2 = 20;
        for (const Red* shown : {&staged, &rendered}) {
            SCOPED_TRACE(shown == &staged ? "where the stage shows it" : "where the renderer shows it");
            probe.point = SPOINT{(shown->left + shown->right) * 10 + 10, (shown->bottom - 8) * 20};
            EXPECT_EQ(flow.text->InlineObjectAt(probe), flow.instance) << "on the red below the box";
            EXPECT_TRUE(flow.text->HitTest(&probe)) << "on the red below the box";
            probe.point.x = (shown->right + 8) * 20;
            EXPECT_FALSE(flow.text->HitTest(&probe)) << "beside the red below the box";
        }
    }
}

} // namespace inlineinturnedtext
