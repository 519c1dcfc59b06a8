// Strokes on the stage against the renderer: strokes whose stacking keys
// tie, the stroke-only build of a selection, and the lines of shape
// tweens, radial gradients and lines that keep their width under scale.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "Geometry/ShapeHitTest.h"
#include "Geometry/tests/MergeTestSupport.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicShape.h"
#include "Renderer/Draw.h"
#include "Stage/tests/LiveStageTestSupport.h"
#include "Stage/tests/ProbePageFixture.h"
#include "playerengine/BitBuffer.h"

namespace strokes_on_stage {

using livestagetest::Outliers;

// How many pixels of two paintings (of one size) differ at all, within
// the pixel rectangle `within` (all of them without one).
int PixelsApart(const CBitBuffer& a, const CBitBuffer& b, const SRECT* within = nullptr)
{
    const SRECT all{0, a.width(), 0, a.height()};
    const SRECT& r = within ? *within : all;
    int apart = 0;
    for (int y = r.ymin; y < r.ymax; ++y)
        for (int x = r.xmin; x < r.xmax; ++x)
            apart += a.Pixel(x, y) != b.Pixel(x, y);
    return apart;
}

class StrokesOnStage : public livestagetest::ProbePageOnLiveStage {
public:
    // The view of (0, 0) to (4000, 4000) twips over white, w × w pixels:
    // `object` painted by the stage into `staged`, and by the renderer into
    // `rendered` (through `paint` when given, else drawing the object).
    void PaintBoth(CPicObj* object, std::int32_t w, CBitBuffer& staged, CBitBuffer& rendered,
                   const std::function<void(CDrawBits&)>& paint = nullptr)
    {
        SRGB white;
        white.all = 0xFFFFFFFFu;
        const SRECT twips{0, 4000, 0, 4000};
        ASSERT_TRUE(staged.CreateBits(w, w));
        const SRECT bitmapTwips{0, w * 20, 0, w * 20};
        MATRIX onStage;
        MatrixMap(&twips, &bitmapTwips, &onStage);
        player->DrawObject(object, &onStage, &staged, white);
        Render(object, w, rendered, paint);
    }

    // The renderer's painting alone; `clip`, when given, the twips it is
    // asked to draw (what a repaint of part of the view asks for).
    static void Render(CPicObj* object, std::int32_t w, CBitBuffer& rendered,
                       const std::function<void(CDrawBits&)>& paint = nullptr, const SRECT* clip = nullptr)
    {
        SRGB white;
        white.all = 0xFFFFFFFFu;
        const SRECT twips{0, 4000, 0, 4000};
        ASSERT_TRUE(rendered.CreateBits(w, w));
        const SRECT pixels{0, w, 0, w};
        MATRIX toPixels;
        MatrixMap(&twips, &pixels, &toPixels);
        CDrawBits draw(&rendered, true, true);
        draw.viewOptions.fullQuality = true;
        draw.Concat(&toPixels);
        draw.FillBackground(white);
        if (clip)
            draw.clipRect = *clip;
        if (paint)
            paint(draw);
        else
            object->Draw(&draw);
        draw.DrawFlush();
    }

    // A shape of `placed` holding a line style for each colour, all
    // `thickness` wide, in that order.
    CPicShape* Lines(const std::vector<std::uint32_t>& colours, std::int16_t thickness, std::vector<std::uint16_t>& ids,
                     const MATRIX& placed = MATRIX{fixed1, 0, 0, fixed1, 0, 0})
    {
        auto* shape = new CPicShape(false);
        layer->AddChild(shape);
        shape->matrix = placed;
        ids.clear();
        for (const std::uint32_t colour : colours) {
            SHAPE_LINE l;
            ShapeEmptyLine(&l);
            l.thickness = thickness;
            l.fill.color.all = colour;
            ids.push_back(ShapeFindLine(&shape->shape, &l));
        }
        return shape;
    }
};

// Two solid colours a few levels apart, one key: the stacking key keeps
// only the top five bits of each channel, and not the alpha.
constexpr std::uint32_t kRust = 0xFFC03020u, kRustLighter = 0xFFC73727u;

// A grid of n level strokes of one style crossing n upright strokes of the
// other, spread over `from` to `to` twips each way.
void Grid(CPicShape* shape, int n, SCOORD from, SCOORD to, std::uint16_t level, std::uint16_t upright)
{
    const SCOORD step = n > 1 ? (to - from) / (n - 1) : 0;
    const SCOORD first = n > 1 ? from : (from + to) / 2;
    for (int i = 0; i < n; ++i) {
        const SCOORD at = first + i * step;
        ASSERT_EQ(mergetest::MergeCurve(&shape->shape, mergetest::LineTw(from - 300, at, to + 300, at), level), 0);
    }
    for (int i = 0; i < n; ++i) {
        const SCOORD at = first + i * step;
        ASSERT_EQ(mergetest::MergeCurve(&shape->shape, mergetest::LineTw(at, from - 300, at, to + 300), upright), 0);
    }
    SRECT changed;
    ShapeCalcUpdate(&shape->shape, &changed);
}

// Strokes of different styles whose keys tie (one width, colours a few
// levels apart) stack as the renderer stacks them: a grid of n + n strokes,
// the level ones of one style and the upright ones of the other, at 100
// and 200 %; the style added later lies on top where they cross.
TEST_F(StrokesOnStage, TiedStrokesOfTwoStylesStackAsTheRendererStacksThemInGridsOfAnySize)
{
    for (const int n : {1, 3, 5, 8, 9, 12}) {
        for (const bool levelFirst : {true, false}) {
            const std::string what = std::to_string(n) + " + " + std::to_string(n) +
                                     (levelFirst ? ", the level style added first" : ", the upright style added first");
            SCOPED_TRACE(what);
            std::vector<std::uint16_t> ids;
            CPicShape* shape = Lines({kRust, kRustLighter}, 160, ids);
            SHAPE_LINE a, b;
            ShapeGetLine(&shape->shape, ids[0], &a);
            ShapeGetLine(&shape->shape, ids[1], &b);
            ASSERT_EQ(ShapeLineStackKey(&a), ShapeLineStackKey(&b)) << "the keys tie";
            const std::uint16_t level = levelFirst ? ids[0] : ids[1], upright = levelFirst ? ids[1] : ids[0];
            ASSERT_NO_FATAL_FAILURE(Grid(shape, n, 600, 3400, level, upright));
            for (const int scale : {1, 2}) {
                SCOPED_TRACE(scale);
                const std::int32_t w = 200 * scale;
                CBitBuffer staged, rendered;
                ASSERT_NO_FATAL_FAILURE(PaintBoth(shape, w, staged, rendered));
                const int apart = PixelsApart(staged, rendered);
                std::printf("tied strokes, %s, at %d00 %%: %d px apart, %.0f of them more than 2 in a channel\n",
                            what.c_str(), scale, apart, Outliers(staged, rendered) * w * w);
                EXPECT_EQ(apart, 0);
                // Where the middle strokes cross (n odd) or the first do.
                const SCOORD at = n > 1 && n % 2 == 0 ? 600 : 2000;
                EXPECT_EQ(rendered.Pixel(at * scale / 20, at * scale / 20), kRustLighter) << std::hex
                    << rendered.Pixel(at * scale / 20, at * scale / 20) << ": the later style on top";
            }
        }
    }
}

// The renderer stacks tied strokes alike whatever part of the view it is
// asked to draw: a grid of 17 + 17 strokes reaching far past the view
// (a part gathers 14 of them, the whole all 34), drawn whole and only
// round one crossing, gives that crossing the same pixels; so does the
// stage. (Taken in the order gathered, the part's crossing was 64 / 256
// pixels from the whole's.)
TEST_F(StrokesOnStage, TiedStrokesStackAlikeWhateverPartOfTheViewIsDrawn)
{
    std::vector<std::uint16_t> ids;
    CPicShape* shape = Lines({kRust, kRustLighter}, 160, ids);
    ASSERT_NO_FATAL_FAILURE(Grid(shape, 17, -8000, 12000, ids[0], ids[1]));
    // Round the crossing at (2000, 2000): the strokes gathered for it reach
    // 4,000 twips further, seven of each way.
    const SRECT part{1900, 2100, 1900, 2100};
    for (const int scale : {1, 2}) {
        SCOPED_TRACE(scale);
        const std::int32_t w = 200 * scale;
        CBitBuffer staged, whole, round;
        ASSERT_NO_FATAL_FAILURE(PaintBoth(shape, w, staged, whole));
        ASSERT_NO_FATAL_FAILURE(Render(shape, w, round, nullptr, &part));
        const SRECT pixels{part.xmin * scale / 20, part.xmax * scale / 20, part.ymin * scale / 20,
                           part.ymax * scale / 20};
        const int apart = PixelsApart(whole, round, &pixels), staging = PixelsApart(staged, whole);
        std::printf("a grid of 17 + 17 at %d00 %%: the part %d px from the whole, the stage %d px from it\n", scale,
                    apart, staging);
        EXPECT_EQ(apart, 0) << "the part drawn is stacked otherwise";
        EXPECT_EQ(staging, 0);
        EXPECT_EQ(whole.Pixel(100 * scale, 100 * scale), kRustLighter) << std::hex << whole.Pixel(100 * scale, 100 * scale);
    }
}



} // namespace strokes_on_stage
