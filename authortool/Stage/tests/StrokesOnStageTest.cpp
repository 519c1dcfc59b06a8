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
#include "ObjectStore/MediaBits.h"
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


// Placements that turn, scale, skew and move a style by odd fractions.
struct Placement {
    const char* what;
    MATRIX placed;   // the object's
};

const std::vector<Placement>& Placements()
{
    static const std::vector<Placement> placements = {
        {"moved by odd twips", MATRIX{fixed1, 0, 0, fixed1, 7, 13}},
        {"turned 37 degrees, scaled 0.73", MATRIX{38206, 28790, -28790, 38206, 811, 457}},
        {"turned -11 degrees, scaled 1.37", MATRIX{88131, -17131, 17131, 88131, -703, -509}},
        {"skewed", MATRIX{51117, 19433, 7001, 60013, 301, 217}},
    };
    return placements;
}

// Line styles whose paint has a matrix: a linear and a radial gradient,
// black to white over ±1,600 twips of `at`, and the test's bitmap.
SHAPE_FILL Gradient(std::uint8_t kind, const MATRIX& m)
{
    SHAPE_FILL fill{};
    fill.style = kind;
    fill.matrix = m;
    fill.gradCount = 3;
    fill.posArray[0] = 0;
    fill.posArray[1] = 128;
    fill.posArray[2] = 255;
    fill.colorArray[0].all = 0xFF000000u;
    fill.colorArray[1].all = 0xFF3080F0u;
    fill.colorArray[2].all = 0xFFFFFFFFu;
    return fill;
}

// The ±1,300-twip square about (2000, 2000) outlined by a line of `paint`,
// `thickness` wide; no fill.
CPicShape* Outlined(CPicObj* layer, const MATRIX& placed, const SHAPE_FILL& paint, std::int16_t thickness,
                    std::uint8_t scaleType = 0)
{
    auto* shape = new CPicShape(false);
    layer->AddChild(shape);
    shape->matrix = placed;
    SHAPE_LINE l;
    ShapeEmptyLine(&l);
    l.thickness = thickness;
    l.scaleType = scaleType;
    l.fill = paint;
    const std::uint16_t line = ShapeFindLine(&shape->shape, &l);
    for (const CURVE& side : {mergetest::LineTw(700, 700, 3300, 700), mergetest::LineTw(3300, 700, 3300, 3300),
                              mergetest::LineTw(3300, 3300, 700, 3300), mergetest::LineTw(700, 3300, 700, 700)}) {
        EXPECT_EQ(mergetest::MergeCurve(&shape->shape, side, line, 0, 0), 0);
    }
    SRECT changed;
    ShapeCalcUpdate(&shape->shape, &changed);
    return shape;
}

// With an 8 × 8 bitmap item, each pixel its own colour, for bitmap lines.
class StrokesOfBitmapsOnStage : public StrokesOnStage {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(StrokesOnStage::SetUp());
        item = new CMediaBits;
        ASSERT_TRUE(item->bitmap.Create(SBitmapCore::format32, 8, 8, nullptr));
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                reinterpret_cast<std::uint32_t*>(item->bitmap.bits + y * item->bitmap.rowBytes)[x] =
                    0xFF000000u | static_cast<std::uint32_t>(x * 32) << 16 | static_cast<std::uint32_t>(y * 32) << 8 |
                    static_cast<std::uint32_t>(((x + y) & 1) * 255);
        item->compressionKind = CMediaBits::kLossless;
    }
    void TearDown() override
    {
        // The styles hold no reference of the item: they let it go first.
        for (CPicShape* s : shapes)
            for (std::uint16_t i = 0; i < s->shape.nLines; ++i)
                s->shape.lines[i].fill = SHAPE_FILL{};
        StrokesOnStage::TearDown();
        delete item;
    }
    // A repeating bitmap paint of the item, each of its pixels 50 twips,
    // its corner near the square's middle; the item and its pixels both, as
    // a document's style holds them.
    SHAPE_FILL Bitmap() const
    {
        SHAPE_FILL fill{};
        fill.style = SHAPE_FILL::fillBitmap;
        fill.matrix = MATRIX{50 << 16, 0, 0, 50 << 16, 1800, 1800};
        fill.media = item;
        fill.bits = &item->bitmap;
        return fill;
    }
    CMediaBits* item = nullptr;
    std::vector<CPicShape*> shapes;
};

// The stroke-only build (a selection's strokes apart from its fills): a
// gradient or bitmap line under a turned, scaled, skewed or moved object
// lands on the renderer's pixels, built plain (the object not selected)
// and as the highlight's section (selected; a line this wide keeps its
// paint, given opaque). Its paint goes under the object's matrix with its
// own, as the whole shape's build gives it. (Taken through the object's
// matrix first, a gradient line's pixels were up to 4,097 apart by a
// level, a bitmap line's up to 39,420, most by more than 2.)
TEST_F(StrokesOfBitmapsOnStage, TheStrokeBuildsLinesLandOnTheRenderersPixels)
{
    livestagetest::TestView view;
    player->SetActiveView(&view);
    const struct {
        const char* what;
        SHAPE_FILL paint;
    } paints[] = {
        {"a gradient line", Gradient(SHAPE_FILL::fillLinearGradient, MATRIX{6554, 1311, -1311, 6554, 2003, 1997})},
        {"a bitmap line", Bitmap()},
    };
    for (const auto& paint : paints) {
        SCOPED_TRACE(paint.what);
        for (const Placement& c : Placements()) {
            SCOPED_TRACE(c.what);
            CPicShape* shape = Outlined(layer, c.placed, paint.paint, 400);
            shapes.push_back(shape);
            for (const bool selected : {false, true}) {
                SCOPED_TRACE(selected ? "the highlight's section" : "plain");
                player->buildEdgesHook = [&](std::int64_t, std::uint32_t, void*) {
                    const SRECT none{0, 0, 0, 0};
                    player->BuildShapeStroke(shape, &shape->shape, shape->matrix,
                                             0x10000000u | (selected ? 0x20000000u : 0u), none);
                };
                shape->SetSelected(selected);
                for (const int scale : {1, 2}) {
                    SCOPED_TRACE(scale);
                    const std::int32_t w = 200 * scale;
                    CBitBuffer staged, rendered;
                    // The renderer's reference: the line as the object shows
                    // it unselected.
                    ASSERT_NO_FATAL_FAILURE(PaintBoth(shape, w, staged, rendered, [&](CDrawBits& draw) {
                        shape->SetSelected(false);
                        shape->Draw(&draw);
                    }));
                    const int apart = PixelsApart(staged, rendered);
                    std::printf("the stroke build, %s, %s, %s, at %d00 %%: %d px apart, %.0f more than 2\n", paint.what,
                                c.what, selected ? "highlight" : "plain", scale, apart,
                                Outliers(staged, rendered) * w * w);
                    EXPECT_EQ(apart, 0);
                    int painted = 0;
                    for (int y = 0; y < w; ++y)
                        for (int x = 0; x < w; ++x)
                            painted += staged.Pixel(x, y) != 0xFFFFFFFFu;
                    EXPECT_GE(painted, w * w / 20) << "the stage painted next to nothing";
                    shape->SetSelected(selected);
                }
                player->buildEdgesHook = nullptr;
                shape->SetSelected(false);
            }
        }
    }
    player->SetActiveView(nullptr);
}

} // namespace strokes_on_stage
