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
#include "Geometry/ShapeSelect.h"
#include "Geometry/tests/MergeTestSupport.h"
#include "ObjectStore/MediaBits.h"
#include "ObjectStore/MorphShape.h"
#include "AppFramework/SketchDoc.h"
#include "SketchView/SketchView.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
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

// A closed or open record of straight sides (twips) of a shape tween: its
// points at the start and at the end, its fill and line pairs.
struct Record {
    std::vector<SPOINT> start, end;
    int fillStart = -1, fillEnd = -1, lineStart = -1, lineEnd = -1;
};

void AddRecord(CPicMorphShape& morph, const Record& r)
{
    auto* segment = new CMorphSegment;
    segment->fillIndexStart = r.fillStart;
    segment->fillIndexEnd = r.fillEnd;
    segment->lineIndexStart = r.lineStart;
    segment->lineIndexEnd = r.lineEnd;
    segment->originStart = r.start[0];
    segment->originEnd = r.end[0];
    for (std::size_t i = 1; i < r.start.size(); ++i) {
        auto* c = new CMorphCurve;
        c->isLine = 1;
        c->anchorStart = r.start[i];
        c->anchorEnd = r.end[i];
        c->controlStart = SPOINT{(r.start[i - 1].x + r.start[i].x) / 2, (r.start[i - 1].y + r.start[i].y) / 2};
        c->controlEnd = SPOINT{(r.end[i - 1].x + r.end[i].x) / 2, (r.end[i - 1].y + r.end[i].y) / 2};
        segment->curves.AddTail(c);
    }
    morph.segments.AddTail(segment);
}

SHAPE_FILL Solid(std::uint32_t colour)
{
    SHAPE_FILL fill{};
    fill.style = SHAPE_FILL::fillSolid;
    fill.color.all = colour;
    return fill;
}

SHAPE_LINE Line(const SHAPE_FILL& paint, std::int16_t thickness, std::uint8_t scaleType = 0)
{
    SHAPE_LINE line;
    ShapeEmptyLine(&line);
    line.thickness = thickness;
    line.scaleType = scaleType;
    line.fill = paint;
    return line;
}

// Shape tweens on the stage and in the renderer, at their start, half way
// and at their end, at 100 and 200 %: overlapping fills of two pairs,
// crossing strokes of two styles and of one see-through style, gradient
// fills and lines under a turning tween, a line that keeps its width while
// the tween grows. The renderer draws a tween's fills at one depth and its
// strokes at one; so does the stage, its sections joined. (Each pair's
// fills and each record's stroke painted over the ones before, overlapping
// fills were up to 15,301 px apart, crossing strokes up to 312, and
// see-through ones, mixed twice, up to 446.)
TEST_F(StrokesOnStage, ShapeTweensPaintAsTheRendererPaintsThem)
{
    const SHAPE_FILL red = Solid(0xFFE02010u), blue = Solid(0xFF1030E0u);
    const SHAPE_FILL radial = Gradient(SHAPE_FILL::fillRadialGradient, MATRIX{6554, 0, 0, 6554, 2000, 2000});
    const SHAPE_FILL linear = Gradient(SHAPE_FILL::fillLinearGradient, MATRIX{4915, 2621, -2621, 4915, 1990, 2010});
    const std::vector<SPOINT> square{{800, 800}, {2600, 800}, {2600, 2600}, {800, 2600}, {800, 800}};
    const std::vector<SPOINT> grown{{600, 600}, {3000, 700}, {2900, 3100}, {700, 2900}, {600, 600}};
    const std::vector<SPOINT> triangle{{1600, 1400}, {3400, 1800}, {2000, 3400}, {1600, 1400}};
    const std::vector<SPOINT> down{{600, 600}, {3400, 3400}}, up{{3400, 600}, {600, 3400}};
    const std::vector<SPOINT> downLater{{900, 500}, {3100, 3500}}, upLater{{3500, 900}, {500, 3100}};
    const MATRIX identity{fixed1, 0, 0, fixed1, 0, 0};
    struct Case {
        const char* what;
        std::vector<SHAPE_FILL> fills;
        std::vector<SHAPE_LINE> lines;
        std::vector<Record> records;
        MATRIX end;   // the tween's matrix at its end (identity at its start)
    };
    const std::vector<Case> cases = {
        {"fills of two pairs overlapping", {red, blue}, {},
         {{square, grown, 0, 0}, {triangle, triangle, 1, 1}}, identity},
        {"fills of two pairs overlapping, the other first", {red, blue}, {},
         {{triangle, triangle, 1, 1}, {square, grown, 0, 0}}, identity},
        {"strokes of two styles crossing", {}, {Line(red, 160), Line(blue, 160)},
         {{down, downLater, -1, -1, 0, 0}, {up, upLater, -1, -1, 1, 1}}, identity},
        {"strokes of two styles crossing, the other first", {}, {Line(red, 160), Line(blue, 160)},
         {{up, upLater, -1, -1, 1, 1}, {down, downLater, -1, -1, 0, 0}}, identity},
        {"strokes of two widths crossing", {}, {Line(red, 240), Line(blue, 80)},
         {{down, downLater, -1, -1, 0, 0}, {up, upLater, -1, -1, 1, 1}}, identity},
        {"see-through strokes of one style crossing", {}, {Line(Solid(0x80C03020u), 200)},
         {{down, downLater, -1, -1, 0, 0}, {up, upLater, -1, -1, 0, 0}}, identity},
        {"a radial gradient fill and a linear gradient line, the tween turning", {radial}, {Line(linear, 200)},
         {{square, grown, 0, 0, 0, 0}}, MATRIX{60547, 25080, -25080, 60547, 500, -300}},
        {"a line keeping its width while the tween grows", {red}, {Line(blue, 120, 3), Line(Solid(0xFF20A040u), 120)},
         {{square, square, 0, 0, 0, 0}, {down, down, -1, -1, 1, 1}}, MATRIX{98304, 0, 0, 78643, -900, -500}},
    };
    CPicShape* stand = Outlined(layer, identity, Solid(0xFF000000u), 20);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CPicMorphShape morph;
        for (const SHAPE_FILL& f : c.fills)
            morph.AddFillStyle(&f);
        for (const SHAPE_LINE& l : c.lines)
            morph.AddLineStyle(&l);
        MatrixIdentity(&morph.startMatrix);
        morph.endMatrix = c.end;
        for (const Record& r : c.records)
            AddRecord(morph, r);
        int ratio = 0;
        player->buildEdgesHook = [&](std::int64_t, std::uint32_t, void*) { player->BuildMorphShape(&morph, ratio); };
        for (const int at : {0, 0x8000, 0x10000}) {
            ratio = at;
            for (const int scale : {1, 2}) {
                SCOPED_TRACE(testing::Message() << "ratio " << at << ", " << scale << "00 %");
                const std::int32_t w = 200 * scale;
                CBitBuffer staged, rendered;
                ASSERT_NO_FATAL_FAILURE(
                    PaintBoth(stand, w, staged, rendered, [&](CDrawBits& draw) { morph.Draw(&draw, at); }));
                const int apart = PixelsApart(staged, rendered);
                const double outliers = Outliers(staged, rendered);
                std::printf("a shape tween, %s, at %x, %d00 %%: %d px apart, %.0f more than 2\n", c.what, at, scale,
                            apart, outliers * w * w);
                EXPECT_EQ(outliers, 0.0);
            }
        }
        player->buildEdgesHook = nullptr;
    }
}

// Lines under turned, scaled, skewed and moved objects, at 100 and 200 %:
// radial gradient lines (plain and with a focal point), and lines that
// keep their width under the view's scale across, up and down or both,
// beside one that scales; each lands on the renderer's pixels.
TEST_F(StrokesOnStage, RadialGradientLinesAndLinesKeepingTheirWidthLandOnTheRenderersPixels)
{
    SHAPE_FILL focal = Gradient(SHAPE_FILL::fillRadialGradient, MATRIX{5243, 1966, -1966, 5243, 2011, 1989});
    focal.focalPoint = -120;
    const struct {
        const char* what;
        SHAPE_FILL paint;
        std::int16_t thickness;
        std::uint8_t scaleType;
    } lines[] = {
        {"a radial gradient line", Gradient(SHAPE_FILL::fillRadialGradient, MATRIX{6554, 0, 0, 6554, 2003, 1997}),
         400, 0},
        {"a radial gradient line with a focal point", focal, 400, 0},
        {"a line that scales", Solid(0xFF2040A0u), 120, 0},
        {"a line keeping its width across", Solid(0xFF2040A0u), 120, 1},
        {"a line keeping its width up and down", Solid(0xFF2040A0u), 120, 2},
        {"a line keeping its width", Solid(0xFF2040A0u), 120, 3},
        {"a radial gradient line keeping its width", Gradient(SHAPE_FILL::fillRadialGradient, MATRIX{6554, 0, 0, 6554, 2003, 1997}),
         300, 3},
    };
    std::vector<Placement> placements = Placements();
    placements.push_back({"stretched across, squeezed up and down", MATRIX{117965, 0, 0, 36045, -1700, 1100}});
    // The solid lines' painted pixels under the stretch at 200 %, by scale
    // type: a width goes by the view's scale alone (the object's matrix
    // leaves it be), so the line kept from scaling paints the fewest.
    std::vector<int> stretchedPainted;
    for (const auto& line : lines) {
        SCOPED_TRACE(line.what);
        for (const Placement& c : placements) {
            SCOPED_TRACE(c.what);
            CPicShape* shape = Outlined(layer, c.placed, line.paint, line.thickness, line.scaleType);
            for (const int scale : {1, 2}) {
                SCOPED_TRACE(scale);
                const std::int32_t w = 200 * scale;
                CBitBuffer staged, rendered;
                ASSERT_NO_FATAL_FAILURE(PaintBoth(shape, w, staged, rendered));
                const int apart = PixelsApart(staged, rendered);
                std::printf("%s, %s, at %d00 %%: %d px apart, %.0f more than 2\n", line.what, c.what, scale, apart,
                            Outliers(staged, rendered) * w * w);
                EXPECT_EQ(apart, 0);
                if (scale == 2 && &c == &placements.back() && line.paint.style == SHAPE_FILL::fillSolid) {
                    int painted = 0;
                    for (int y = 0; y < w; ++y)
                        for (int x = 0; x < w; ++x)
                            painted += rendered.Pixel(x, y) != 0xFFFFFFFFu;
                    stretchedPainted.push_back(painted);
                }
            }
        }
    }
    ASSERT_EQ(stretchedPainted.size(), 4u);
    std::printf("painted at 200 %%, scale types 0 to 3: %d, %d, %d, %d px\n", stretchedPainted[0],
                stretchedPainted[1], stretchedPainted[2], stretchedPainted[3]);
    EXPECT_LT(stretchedPainted[3] * 3, stretchedPainted[0] * 2) << "the width kept at 200 %";
}

// A section is joined to the one before it only before its own edges: not
// the first, not once it has an edge; joined, the tween's records above
// paint as one.
TEST_F(StrokesOnStage, ASectionJoinsTheOneBeforeItOnlyBeforeItsOwnEdges)
{
    std::vector<std::int32_t> answers;
    player->buildEdgesHook = [&](std::int64_t, std::uint32_t, void* handle) {
        const QXEdgePoint a{100, 100}, b{900, 100}, mid{500, 100};
        answers.push_back(player->QXP_JoinSection(handle));   // no section yet
        player->QXP_BeginShape(handle, 0, 1);
        player->QXP_AddSolidLine(handle, QXLineRecord{0, 40, 0}, QXColorRecord{255, 0, 0, 255});
        answers.push_back(player->QXP_JoinSection(handle));   // the first section
        player->QXP_AddEdge(handle, true, a, &mid, b, true, 0, 0, 1);
        player->QXP_BeginShape(handle, 0, 1);
        player->QXP_AddSolidLine(handle, QXLineRecord{0, 40, 0}, QXColorRecord{0, 0, 255, 255});
        answers.push_back(player->QXP_JoinSection(handle));   // the second, before its edges
        answers.push_back(player->QXP_JoinSection(handle));   // again
        player->QXP_AddEdge(handle, true, a, &mid, b, true, 0, 0, 1);
        answers.push_back(player->QXP_JoinSection(handle));   // after its edge
    };
    CPicShape* stand = Outlined(layer, MATRIX{fixed1, 0, 0, fixed1, 0, 0}, Solid(0xFF000000u), 20);
    CBitBuffer staged, rendered;
    ASSERT_NO_FATAL_FAILURE(PaintBoth(stand, 200, staged, rendered));
    player->buildEdgesHook = nullptr;
    EXPECT_EQ(answers, (std::vector<std::int32_t>{1, 1, 0, 0, 1}));
}

// A shape tween made in a document (the example's two boxes, a keyframe
// each, the first made a shape tween) is drawn in the view through the
// live stage as the renderer draws it, at every frame of the tween, at
// 100 and 200 %: each in-between its own. (The stage ignored the frame a
// display's shape is to show, so every in-between was built as the
// keyframe's drawing: 28,855 to 36,805 px from the renderer's at 100 %.)
TEST(ShapeTweenInAView, EveryFrameOfATweenMadeInTheDocumentDrawsAsTheRendererDrawsIt)
{
    livestagetest::ViewsOnStage on;
    livestagetest::OpenExample example("Shapes");
    ASSERT_TRUE(example.opened);
    CDocumentPage* page = example.doc.GetFirstPage();
    ASSERT_TRUE(page && page->GetContent());
    CPicFrame* first = nullptr;
    for (CPicObj* o = page->GetContent()->GetFirstChild(); o; o = o->GetNext())
        if (auto* layer = dynamic_cast<CPicLayer*>(o))
            if (CPicFrame* f = layer->FindFrame(0); f && layer->FindFrame(12) && layer->FindFrame(12) != f)
                first = f;
    ASSERT_TRUE(first) << "the layer of two keyframes";
    first->SetKeyMode((CPicFrame::kDefaultKeyMode & ~0xFF) | CPicFrame::kShapeTween);
    first->SetMorphDirty();
    for (const SFIXED zoom : {SFIXED{3277}, SFIXED{2 * 3277}}) {
        SCOPED_TRACE(zoom);
        livestagetest::SizedView<> view;
        view.SetPage(page);
        view.Zoom(zoom, nullptr);
        CBitBuffer atStart;
        for (const int frame : {0, 3, 6, 9, 12}) {
            SCOPED_TRACE(frame);
            view.SetActiveFrame(frame);
            view.DeselectAll();
            CBitBuffer staged;
            const double outliers = livestagetest::DrawBothWays(view, staged);
            if (frame == 0)
                livestagetest::Copy(staged, atStart);
            const int moved = PixelsApart(staged, atStart);
            std::printf("a shape tween made in the document at %d %%, frame %d: %.0f px apart, %d px from frame 1\n",
                        zoom * 100 / 3277, frame + 1, outliers * view.kWidth * view.kHeight, moved);
            EXPECT_EQ(outliers, 0.0);
            if (frame > 0) {
                EXPECT_GT(moved, 1000) << "each in-between its own";
            }
        }
    }
}



// Selected parts of strokes drawn without the selection shown (a view
// that does not show it, a bitmap of the object) lie as the renderer lays
// them: chains of their own, each style's over its unselected parts, at
// 100 and 200 %. (Given as one line with the unselected parts, they were
// 88 to 112 / 336 to 420 px apart: see-through ones mixed once where the
// renderer mixes twice, or joined where it caps them, and a selected style
// lay under another of its key.)
TEST_F(StrokesOnStage, SelectedStrokesNotShownAsSelectedLieAsTheRendererLaysThem)
{
    const CURVE down = mergetest::LineTw(600, 600, 3400, 3400), up = mergetest::LineTw(3400, 600, 600, 3400);
    const CURVE left = mergetest::LineTw(600, 2000, 2000, 2000), right = mergetest::LineTw(2000, 2000, 3400, 2000);
    struct Piece {
        CURVE curve;
        int style;       // 0 or 1 of the case's colours
        bool selected;
    };
    const struct {
        const char* what;
        std::vector<std::uint32_t> colours;
        std::vector<Piece> pieces;
    } cases[] = {
        {"see-through strokes of one style crossing, one selected", {0x80C03020u}, {{down, 0, true}, {up, 0, false}}},
        {"a see-through stroke selected along half of it", {0x80C03020u}, {{left, 0, true}, {right, 0, false}}},
        {"strokes of two styles of one key crossing, the first selected", {kRust, kRustLighter},
         {{down, 0, true}, {up, 1, false}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::uint16_t> ids;
        CPicShape* shape = Lines(c.colours, 200, ids);
        for (const Piece& piece : c.pieces) {
            ASSERT_EQ(mergetest::MergeCurve(&shape->shape, piece.curve, ids[static_cast<std::size_t>(piece.style)]), 0);
        }
        // The selected pieces' edges: those along a selected piece's curve.
        QTREE_ITER iter;
        QTreeIterInit(&iter, &shape->shape.qtree, 0, nullptr);
        while (SHAPE_EDGE* e = ShapeEdgeIterNext(&iter))
            for (const Piece& piece : c.pieces) {
                auto units = [](const SPOINT& p) { return SPOINT{p.x >> shapeUnitShift, p.y >> shapeUnitShift}; };
                const SPOINT a = units(e->curve.anchor1), b = units(e->curve.anchor2);
                const SPOINT p0 = units(piece.curve.anchor1), p1 = units(piece.curve.anchor2);
                auto on = [&](const SPOINT& q) {
                    const std::int64_t cross = std::int64_t{p1.x - p0.x} * (q.y - p0.y) - std::int64_t{p1.y - p0.y} * (q.x - p0.x);
                    return std::llabs(cross) < 4000 && q.x >= std::min(p0.x, p1.x) - 1 && q.x <= std::max(p0.x, p1.x) + 1 &&
                           q.y >= std::min(p0.y, p1.y) - 1 && q.y <= std::max(p0.y, p1.y) + 1;
                };
                if (piece.selected && on(a) && on(b))
                    e->line |= styleSelectBit;
            }
        ShapeDropSelectionAnswer(&shape->shape);
        ASSERT_TRUE(ShapeHasSelection(&shape->shape));
        SRECT changed;
        ShapeCalcUpdate(&shape->shape, &changed);
        for (const int scale : {1, 2}) {
            SCOPED_TRACE(scale);
            const std::int32_t w = 200 * scale;
            CBitBuffer staged, rendered;
            ASSERT_NO_FATAL_FAILURE(PaintBoth(shape, w, staged, rendered));
            const int apart = PixelsApart(staged, rendered);
            std::printf("%s at %d00 %%: %d px apart, %.0f more than 2\n", c.what, scale, apart,
                        Outliers(staged, rendered) * w * w);
            EXPECT_EQ(apart, 0);
        }
    }
}

} // namespace strokes_on_stage
