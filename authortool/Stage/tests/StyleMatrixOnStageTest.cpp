// A gradient or bitmap style is placed through its own matrix, the
// object's and the view's: on the stage as the renderer places it, each
// product rounded where the renderer rounds it, so that a turned, scaled
// or moved object's gradient lands on the renderer's pixels.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "Geometry/tests/MergeTestSupport.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicShape.h"
#include "Renderer/Draw.h"
#include "Stage/tests/LiveStageTestSupport.h"
#include "Stage/tests/ProbePageFixture.h"
#include "playerengine/BitBuffer.h"

namespace {

using livestagetest::Outliers;

class StyleMatrixOnStage : public livestagetest::ProbePageOnLiveStage {
protected:
    // The view of (0, 0) to (4000, 4000) twips over white, w × w pixels,
    // painted by the stage into `staged` and by the renderer into
    // `rendered`.
    void PaintBoth(CPicObj* object, std::int32_t w, CBitBuffer& staged, CBitBuffer& rendered)
    {
        SRGB white;
        white.all = 0xFFFFFFFFu;
        const SRECT twips{0, 4000, 0, 4000};
        ASSERT_TRUE(staged.CreateBits(w, w));
        ASSERT_TRUE(rendered.CreateBits(w, w));
        const SRECT bitmapTwips{0, w * 20, 0, w * 20};
        MATRIX onStage;
        MatrixMap(&twips, &bitmapTwips, &onStage);
        player->DrawObject(object, &onStage, &staged, white);
        const SRECT pixels{0, w, 0, w};
        MATRIX toPixels;
        MatrixMap(&twips, &pixels, &toPixels);
        CDrawBits draw(&rendered, true, true);
        draw.viewOptions.fullQuality = true;
        draw.Concat(&toPixels);
        draw.FillBackground(white);
        object->Draw(&draw);
        draw.DrawFlush();
    }
};

// How many pixels of two paintings differ at all.
int PixelsApart(const CBitBuffer& a, const CBitBuffer& b)
{
    int apart = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            apart += a.Pixel(x, y) != b.Pixel(x, y);
    return apart;
}

// A square filled with a black-to-white gradient, under object matrices
// that turn, scale, skew and move it by odd fractions, at 100 and 200 %:
// the stage's pixels are the renderer's, every one. (The gradient's matrix
// taken through the object's before the view's left up to 5,098 pixels a
// level apart.)
TEST_F(StyleMatrixOnStage, AGradientUnderATurnedScaledOrMovedObjectLandsOnTheRenderersPixels)
{
    const auto turned = [](double degrees, double scale, SCOORD tx, SCOORD ty) {
        const double r = degrees * M_PI / 180.0;
        auto fixed = [](double v) { return static_cast<SFIXED>(std::lround(v * 65536.0)); };
        return MATRIX{fixed(scale * std::cos(r)), fixed(scale * std::sin(r)), fixed(-scale * std::sin(r)),
                      fixed(scale * std::cos(r)), tx, ty};
    };
    const struct {
        const char* what;
        MATRIX gradient;   // the style's own
        MATRIX placed;     // the object's
    } cases[] = {
        {"upright, unmoved", MATRIX{65536 / 8, 0, 0, 65536 / 8, 2000, 2000}, turned(0, 1, 0, 0)},
        {"moved by odd twips", MATRIX{65536 / 8, 0, 0, 65536 / 8, 2000, 2000}, turned(0, 1, 7, 13)},
        {"turned 37 degrees, scaled 0.73", MATRIX{65536 / 8, 0, 0, 65536 / 8, 2000, 2000}, turned(37, 0.73, 811, 457)},
        {"a turned gradient, the object scaled 1.37",
         MATRIX{5313, 4177, -4177, 5313, 1999, 2003}, turned(-11, 1.37, -703, -509)},
        {"skewed", MATRIX{6007, 0, 0, 6007, 2001, 1997}, MATRIX{51117, 19433, 7001, 60013, 301, 217}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto* shape = new CPicShape(false);
        layer->AddChild(shape);
        shape->matrix = c.placed;
        SHAPE_FILL fill{};
        fill.style = SHAPE_FILL::fillLinearGradient;
        fill.matrix = c.gradient;
        fill.gradCount = 2;
        fill.posArray[0] = 0;
        fill.posArray[1] = 255;
        fill.colorArray[0].all = 0xFF000000u;
        fill.colorArray[1].all = 0xFFFFFFFFu;
        ShapeFindFill(&shape->shape, &fill);
        for (const CURVE& side : {mergetest::LineTw(700, 700, 3300, 700), mergetest::LineTw(3300, 700, 3300, 3300),
                                  mergetest::LineTw(3300, 3300, 700, 3300), mergetest::LineTw(700, 3300, 700, 700)}) {
            ASSERT_EQ(mergetest::MergeCurve(&shape->shape, side, 0, 0, 1), 0);
        }
        SRECT changed;
        ShapeCalcUpdate(&shape->shape, &changed);
        for (const int scale : {1, 2}) {
            SCOPED_TRACE(scale);
            const std::int32_t w = 200 * scale;
            CBitBuffer staged, rendered;
            ASSERT_NO_FATAL_FAILURE(PaintBoth(shape, w, staged, rendered));
            const int apart = PixelsApart(staged, rendered);
            std::printf("%s at %d00 %%: %d px apart, %.0f of them more than 2 in a channel\n", c.what, scale, apart,
                        Outliers(staged, rendered) * w * w);
            EXPECT_EQ(apart, 0) << "not even a level apart";
        }
    }
}

} // namespace
