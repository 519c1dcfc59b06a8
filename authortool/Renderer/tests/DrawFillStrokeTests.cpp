// Gradient, bitmap and special fills; artistic strokes and their path
// helpers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "DrawTestSupport.h"
#include "Geometry/ContourNesting.h"
#include "Geometry/Curve.h"
#include "Geometry/QTree.h"
#include "Geometry/ShapeLeak.h"
#include "Geometry/Shape.h"
#include "Geometry/ShapeMerge.h"
#include "Renderer/DrawShapeLines.h"
#include "Renderer/DrawStrokes.h"
#include "Renderer/FancyStrokeTables.h"
#include "Renderer/Render.h"
#include "playerengine/Bitmap.h"
#include "playerengine/PathPreciseMover.h"
#include "playerengine/Randomizer.h"

namespace {

using namespace drawtest;

SRGB Rgb(uint32_t v)
{
    SRGB c;
    c.all = v;
    return c;
}

TEST(DrawFills, RampColourClampsInterpolatesAndIsOpaque)
{
    GradColorRamp ramp{};
    ramp.count = 3;
    ramp.ratio[0] = 0;
    ramp.ratio[1] = 128;
    ramp.ratio[2] = 255;
    ramp.color[0] = Rgb(0x80ff0000u);
    ramp.color[1] = Rgb(0xff00ff00u);
    ramp.color[2] = Rgb(0x400000ffu);
    struct Case {
        int ratio;
        uint32_t expected;
    } cases[] = {
        {-5, 0xffff0000u}, {0, 0xffff0000u},  {64, 0xff7f7f00u},
        {128, 0xff00ff00u}, {300, 0xff0000ffu}, {256, 0xff0000ffu},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CalcRampColor(&ramp, c.ratio).all, c.expected) << c.ratio;
    GradColorRamp late{};
    late.count = 2;
    late.ratio[0] = 100;
    late.ratio[1] = 200;
    late.color[0] = Rgb(0xff112233u);
    late.color[1] = Rgb(0xff445566u);
    EXPECT_EQ(CalcRampColor(&late, 20).all, 0xff112233u);
    EXPECT_EQ(CalcRampColor(&late, 250).all, 0xff445566u);
}

TEST(DrawFills, GradientStepsAndBandCounts)
{
    CDraw d;
    MATRIX big{fixed1, 0, 0, fixed1, 0, 0};
    SHAPE_FILL one = Linear(kRed, kRed, big);
    one.gradCount = 1;
    EXPECT_EQ(d.CalcGradSteps(&one), 1);
    // Red to blue: 255 / 8 * 256 / 255 = 31 colour steps over a long ramp.
    SHAPE_FILL two = Linear(kRed, kBlue, big);
    EXPECT_EQ(d.CalcGradSteps(&two), 31);
    d.gradStepDivisor = 0;   // counts as 1
    d.gradBandDivisor = 0;
    EXPECT_EQ(d.CalcGradSteps(&two), 64);
}

// Records what the fills hand on.
class FillRecorder : public CDraw
{
public:
    void DrawPathPlain(PATH*, SHAPE_LINE* line, SHAPE_FILL* fill, bool) override
    {
        log += fill ? "plain fill " : "plain line ";
        if (line)
            lines.push_back(*line);
    }
    void DrawContourFill(SHAPE_CONTOUR*, SHAPE_FILL* fill) override
    {
        log += "contour ";
        fills.push_back(*fill);
    }
    void DrawFancyFill(PATH* path, SHAPE_CONTOUR* contour, SHAPE_FILL* fill) override
    {
        CDraw::DrawFancyFill(path, contour, fill);
    }
    std::string log;
    std::vector<SHAPE_FILL> fills;
    std::vector<SHAPE_LINE> lines;
};

TEST(DrawFills, FlatGradientBitmapContourAndBitmapPath)
{
    TestShape shape;
    shape.AddRect(0, 0, 400, 400);
    shape.Paint(200, 200, 1);
    SHAPE_CONTOUR* contour = shape.ContourAt(200, 200);
    ASSERT_NE(contour, nullptr);
    PATH path;
    Rect(&path, 0, 0, 400, 400);

    FillRecorder flat;
    flat.gradMaxBands = 1;
    SHAPE_FILL gradient = Linear(0x80ff8000u, kBlue, MATRIX{fixed1, 0, 0, fixed1, 0, 0});
    flat.DrawFancyFill(nullptr, contour, &gradient);
    ASSERT_EQ(flat.fills.size(), 1u);
    EXPECT_EQ(flat.fills[0].style, SHAPE_FILL::fillSolid);
    EXPECT_EQ(flat.fills[0].color.all, 0xffff8000u);

    SBitmap bitmap;
    ASSERT_TRUE(bitmap.Create(SBitmapCore::format32, 2, 2, nullptr));
    SHAPE_FILL tiles{};
    tiles.style = SHAPE_FILL::fillBitmap;
    tiles.bits = &bitmap;
    tiles.matrix = MATRIX{fixed1 * 20, 0, 0, fixed1 * 20, 0, 0};
    FillRecorder bitmaps;
    bitmaps.DrawFancyFill(nullptr, contour, &tiles);
    EXPECT_EQ(bitmaps.log, "");
    bitmaps.DrawFancyFill(&path, nullptr, &tiles);
    EXPECT_EQ(bitmaps.log, "plain fill ");
}

// Collects the solid paths a context without renderer is given.
class BandRecorder : public CDraw
{
public:
    void DrawPath(PATH* path, SHAPE_LINE*, SHAPE_FILL* fill) override
    {
        if (!fill)
            return;
        SRECT b;
        PathBounds(path, &b);
        bands.push_back({b, fill->color.all, fill->style});
    }
    struct Band {
        SRECT bounds;
        uint32_t colour;
        uint8_t style;
    };
    std::vector<Band> bands;
};

TEST(DrawFills, GradientContourWithoutRendererBecomesFlatBandsInsideIt)
{
    TestShape shape;
    shape.AddRect(0, 0, 2000, 400);
    shape.Paint(1000, 200, 1);
    SHAPE_CONTOUR* contour = shape.ContourAt(1000, 200);
    ASSERT_NE(contour, nullptr);
    SHAPE_FILL gradient = Linear(kRed, kBlue, MATRIX{4000, 0, 0, 4000, 1000, 200});
    BandRecorder d;
    d.gradMaxBands = 8;
    d.DrawFancyFill(nullptr, contour, &gradient);
    ASSERT_GE(d.bands.size(), 4u);
    SRECT all;
    RectSetEmpty(&all);
    const BandRecorder::Band* left = &d.bands[0];
    const BandRecorder::Band* right = &d.bands[0];
    for (const auto& band : d.bands) {
        EXPECT_EQ(band.style, SHAPE_FILL::fillSolid);
        EXPECT_EQ(band.colour >> 24, 0xffu);
        RectUnion(&all, &band.bounds, &all);
        if (band.bounds.xmin < left->bounds.xmin)
            left = &band;
        if (band.bounds.xmax > right->bounds.xmax)
            right = &band;
    }
    EXPECT_EQ(all.xmin, 0);
    EXPECT_EQ(all.xmax, 2000);
    EXPECT_EQ(all.ymin, 0);
    EXPECT_EQ(all.ymax, 400);
    EXPECT_GT(R(left->colour), 200);
    EXPECT_GT(B(right->colour), 200);
}

TEST(DrawFills, HatchingStaysInsideItsContourAndIsTheSameEveryTime)
{
    TestShape shape;
    shape.AddRect(400, 400, 1600, 1200);
    SHAPE_FILL hatch = Solid(kBlack);
    hatch.style = 0x20;
    hatch.color2.all = 0xffffff80u;
    shape.Paint(1000, 800, shape.Fill(hatch));
    std::vector<std::unique_ptr<Page>> pages;
    for (int i = 0; i < 2; ++i) {
        pages.push_back(std::make_unique<Page>(100, 80));
        pages.back()->draw->DrawShape(&shape.s, false);
        pages.back()->Flush();
    }
    WriteBuffer(pages[0]->bits, "hatching");
    EXPECT_TRUE(SameBuffers(pages[0]->bits, pages[1]->bits));
    const CBitBuffer& b = pages[0]->bits;
    int dark = 0;
    for (int32_t y = 0; y < b.height(); ++y)
        for (int32_t x = 0; x < b.width(); ++x) {
            // A hairline's half pixel may reach past the contour's edge.
            const bool near = x >= 19 && x < 81 && y >= 19 && y < 61;
            if (!near)
                ASSERT_EQ(b.Pixel(x, y), kWhite) << x << "," << y;
            else
                dark += R(b.Pixel(x, y)) < 0xc0;
        }
    EXPECT_GT(dark, 100);
}

// Wavy and crossed wavy lines are drawn only where the fill's space keeps
// them a device pixel apart in every direction: a tiny scale, a matrix that
// is nearly flat (one axis squashed, or both columns long but almost
// parallel) and its turned copy of the crossing pass draw the background
// alone, and quickly; a plain scale draws the lines.
TEST(DrawFills, WavyLinesCloserThanAPixelDrawOnlyTheirBackground)
{
    struct Case {
        const char* name;
        MATRIX matrix;
        bool lines;
    };
    const Case cases[] = {
        {"tiny scale", MATRIX{1, 0, 0, 1, 0, 0}, false},
        {"one axis squashed", MATRIX{fixed1 * 64, 0, 0, 1, 0, 0}, false},
        {"the other axis squashed", MATRIX{1, 0, 0, fixed1 * 64, 0, 0}, false},
        {"nearly parallel columns", MATRIX{fixed1 * 8, fixed1 * 8, fixed1 * 8, fixed1 * 8 + 1, 0, 0}, false},
        {"plain scale", MATRIX{fixed1, 0, 0, fixed1, 0, 0}, true},
        {"turned", MATRIX{fixed1 / 2, fixed1 / 2, -fixed1 / 2, fixed1 / 2, 0, 0}, true},
    };
    for (const Case& c : cases) {
        for (uint8_t style : {uint8_t{0x21}, uint8_t{0x22}}) {
            SCOPED_TRACE(std::string(c.name) + (style == 0x22 ? ", crossed" : ""));
            SHAPE_FILL wavy = Solid(kBlack);
            wavy.style = style;
            wavy.color2.all = kRed;
            wavy.matrix = c.matrix;
            PATH path;
            Rect(&path, 0, 0, 2000, 2000);
            Page page(100, 100);
            page.draw->DrawPath(&path, nullptr, &wavy);
            if (c.lines) {
                EXPECT_GT(ColorCount(*page.draw->renderer), 1);
            } else {
                EXPECT_LE(ColorCount(*page.draw->renderer), 1);
                page.Flush();
                EXPECT_EQ(page.bits.Pixel(50, 50), kRed);
            }
        }
    }
}

// ---------------------------------------------------------------------------
// Strokes.

TEST(DrawStrokes, CheckRangeClampsWithLowWinning)
{
    EXPECT_EQ(CheckRange(5, 2, 2000), 5);
    EXPECT_EQ(CheckRange(10, 5000, 2000), 2000);
    EXPECT_EQ(CheckRange(10, 50, 2000), 50);
    EXPECT_EQ(CheckRange(10, 50, 5), 10);
}

SHAPE_LINE Artistic(uint8_t kind, int16_t thickness, int16_t p1 = 0, int16_t p2 = 0, int16_t p3 = 0)
{
    SHAPE_LINE l = Line(thickness, kBlack);
    l.style = kind;
    l.param1 = p1;
    l.param2 = p2;
    l.param3 = p3;
    return l;
}

TEST(DrawStrokes, DashWithoutLengthOrGapDrawsNothing)
{
    PATH path;
    Polygon(&path, {{100, 500}, {3900, 500}});
    for (auto [dash, gap] : {std::pair<int16_t, int16_t>{0, 200}, {200, 0}, {0, 0}}) {
        Page page(200, 50);
        SHAPE_LINE line = Artistic(SHAPE_LINE::lineDashed, 40, dash, gap);
        page.draw->DrawPath(&path, &line, nullptr);
        page.Flush();
        EXPECT_EQ(Painted(page.bits), 0) << dash << "," << gap;
    }
}

TEST(DrawStrokes, HighlightedDottedStippleAndHatchedStrokesArePlainLines)
{
    PATH path;
    Polygon(&path, {{100, 500}, {3900, 500}});
    for (uint8_t kind : {SHAPE_LINE::lineDotted, SHAPE_LINE::lineStipple, SHAPE_LINE::lineHatched}) {
        FillRecorder d;
        SHAPE_LINE line = Artistic(kind, 40, 2, 2, 2);
        line.highlight = 3;
        d.DrawFancyStroke(&path, &line);
        ASSERT_EQ(d.lines.size(), 1u) << int(kind);
        EXPECT_EQ(d.lines[0].style, SHAPE_LINE::lineSolid);
        EXPECT_EQ(d.lines[0].highlight, 3);
        EXPECT_EQ(d.lines[0].thickness, 40);
    }
}

// Columns along a horizontal line that are painted: the runs.
int Runs(const CBitBuffer& b, int y)
{
    int runs = 0;
    bool in = false;
    for (int32_t x = 0; x < b.width(); ++x) {
        const bool painted = b.Pixel(x, y) != kWhite;
        runs += painted && !in;
        in = painted;
    }
    return runs;
}

TEST(DrawStrokes, DashedLineShowsTheDashCountOfItsLengths)
{
    PATH path;
    Polygon(&path, {{100, 500}, {4100, 500}});
    path.nPoints = 2;   // open
    Page page(220, 50);
    SHAPE_LINE line = Artistic(SHAPE_LINE::lineDashed, 40, 200, 200);
    page.draw->DrawPath(&path, &line, nullptr);
    page.Flush();
    WriteBuffer(page.bits, "dashed");
    EXPECT_EQ(Runs(page.bits, 25), 10);
}

// A dashed line of 2^27 twips crossing the page, its dashes of 200 twips
// 400 apart from its start, put where the page begins on a dash: the page
// shows the dashes of a line of 65536 twips starting there. The former walk
// cut its dashes at 16.16 parameters, 2048 twips apart along it, and went no
// further than the start.
TEST(DrawStrokes, ALongDashedLineDrawsTheDashesOfAShortOneWhereItCrossesThePage)
{
    constexpr SCOORD start = 100 - 65536 * 1000;   // a multiple of 400 before the page
    struct Case {
        const char* name;
        SPOINT from, to;
    };
    const Case cases[] = {
        {"the line of 65536 twips", {100, 500}, {100 + 65536, 500}},
        {"a line of 2^27 twips", {start, 500}, {start + (SCOORD{1} << 27), 500}},
        {"a line of 2^30 twips", {100 - 65536 * 8000, 500}, {100 - 65536 * 8000 + (SCOORD{1} << 30), 500}},
    };
    std::unique_ptr<Page> reference;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        PATH path;
        Polygon(&path, {k.from, k.to});
        path.nPoints = 2;   // open
        auto page = std::make_unique<Page>(220, 50);
        SHAPE_LINE line = Artistic(SHAPE_LINE::lineDashed, 40, 200, 200);
        page->draw->DrawPath(&path, &line, nullptr);
        page->Flush();
        PathFree(&path);
        // Eleven dashes from x = 100 twips, the last ending at 4300.
        EXPECT_EQ(Runs(page->bits, 25), 11);
        if (!reference) {
            reference = std::move(page);
            continue;
        }
        EXPECT_TRUE(SameBuffers(page->bits, reference->bits));
    }
}

// `path` drawn with `line` on the whole of `full`, and on `part` bounded
// to a window at its right (pixels 150 to 200 at 1 %, its first ten rows).
void DrawWholeAndInWindow(PATH* path, SHAPE_LINE line, Page& full, Page& part)
{
    full.draw->DrawPath(path, &line, nullptr);
    full.Flush();
    SRECT window{150 * 2000, 200 * 2000, 0, 10 * 2000};
    part.draw->SetBounds(&window);
    part.draw->DrawPath(path, &line, nullptr);
    part.Flush();
}

// A partial redraw of a long dashed line puts its dashes where the full
// drawing has them: at 1 % a page of 220 pixels spans seven of the pieces
// the line is walked in (none of them a whole number of twips long), and a
// drawing bounded to a window at its right walks only the last of them.
TEST(DrawStrokes, APartialRedrawOfALongDashedLinePutsItsDashesWhereTheFullOneDoes)
{
    PATH path;
    Polygon(&path, {{-1234567, 500}, {3456789, 500}});
    path.nPoints = 2;
    Page full(220, 10, 0.01), part(220, 10, 0.01);
    DrawWholeAndInWindow(&path, Artistic(SHAPE_LINE::lineDashed, 2000, 1500, 2500), full, part);
    PathFree(&path);
    int dashes = 0, differ = 0;
    for (int32_t x = 152; x < 198; ++x) {
        dashes += full.bits.Pixel(x, 0) != kWhite && full.bits.Pixel(x - 1, 0) == kWhite;
        differ += full.bits.Pixel(x, 0) != part.bits.Pixel(x, 0);
    }
    EXPECT_GE(dashes, 10);
    EXPECT_EQ(differ, 0);
}

// A zigzag of 20 rows `rowHeight` twips apart, each 100 times that wide,
// from the left to the right and back, through the middle of its rows.
void AddZigzag(PATH* path, SCOORD rowHeight)
{
    const SCOORD width = 100 * rowHeight;
    for (SCOORD row = 0; row < 20; ++row) {
        const SCOORD y = row * rowHeight + rowHeight / 2;
        SPOINT a{row % 2 ? width : 0, y}, b{row % 2 ? 0 : width, y};
        PathAddPoint(path, &a, 0, 0, 64);
        PathAddPoint(path, &b, 0, 0, 64);
    }
}

// Each of the page's rows nearly all painted.
void ExpectEveryRowPainted(const CBitBuffer& bits)
{
    for (int32_t y = 0; y < bits.height(); ++y) {
        int painted = 0;
        for (int32_t x = 0; x < bits.width(); ++x)
            painted += bits.Pixel(x, y) != kWhite;
        EXPECT_GT(painted, bits.width() * 9 / 10) << "row " << y;
    }
}

// A zigzag across a page of 100 by 20 pixels, one row to a pixel, dashed a
// twip on and a twip off: a thousand dashes a row, more than the 2000 marks
// the page takes. The dashes stop there and the rest of the path is drawn
// solid, so every row is painted; formerly the stroke stopped after two rows.
TEST(DrawStrokes, ADashedStrokeWithMoreDashesThanTheDrawingTakesGoesOnSolid)
{
    PATH path;
    AddZigzag(&path, 20);
    Page page(100, 20);
    SHAPE_LINE line = Artistic(SHAPE_LINE::lineDashed, 4, 1, 1);
    page.draw->DrawPath(&path, &line, nullptr);
    page.Flush();
    PathFree(&path);
    ExpectEveryRowPainted(page.bits);
}

// What the dashed strokes hand on without a renderer (so the lines become
// shapes): each stroke as the run of its points, from the first to the last.
class StrokeRecorder : public CDraw
{
public:
    using CDraw::CDraw;
    void DrawPathPlain(PATH* path, SHAPE_LINE* line, SHAPE_FILL*, bool) override
    {
        if (!line || path->nPoints < 2)
            return;
        strokes.push_back({path->points[0].pt, path->points[path->nPoints - 1].pt});
    }
    std::vector<std::pair<SPOINT, SPOINT>> strokes;
};

// Half the length of the long lines drawn without a renderer: they run
// from -kLongReach to kLongReach, 2^23 twips, at y = 500.
constexpr SCOORD kLongReach = SCOORD{1} << 22;

// The strokes a long line drawn with `line` hands on without a renderer.
std::vector<std::pair<SPOINT, SPOINT>> StrokesOfALongLine(SHAPE_LINE line)
{
    StrokeRecorder d;
    PATH path;
    Polygon(&path, {{-kLongReach, 500}, {kLongReach, 500}});
    path.nPoints = 2;
    d.DrawFancyStroke(&path, &line);
    PathFree(&path);
    return d.strokes;
}

// Without a renderer every dash is a stroke handed on. A line of 2^23 twips
// gives all its 104,858 dashes of 40 twips at 80 apart, to its end (the
// former walk handed on none). With
// drawing bounds too small for a zigzag's thousands of dashes, the dashes
// stop at the limit and the rest of the path follows as one solid stroke to
// its end.
TEST(DrawStrokes, WithoutARendererALongDashedLineHandsOnEveryDashOrItsRestSolid)
{
    {
        // Across the whole of a context without bounds.
        const auto strokes = StrokesOfALongLine(Artistic(SHAPE_LINE::lineDashed, 40, 40, 40));
        ASSERT_EQ(strokes.size(), size_t{2 * kLongReach / 80 + 1});
        int off = 0;
        for (size_t i = 0; i < strokes.size(); ++i) {
            const SCOORD x = -kLongReach + static_cast<SCOORD>(i) * 80;
            off += strokes[i].first.x != x || strokes[i].second.x != std::min(x + 40, kLongReach);
        }
        EXPECT_EQ(off, 0);
    }
    {
        const SRECT device{0, 100, 0, 20};
        StrokeRecorder d(&device);
        MATRIX view{Fx(1 / 20.0), 0, 0, Fx(1 / 20.0), 0, 0};
        d.Concat(&view);
        PATH path;
        AddZigzag(&path, 20);
        SHAPE_LINE line = Artistic(SHAPE_LINE::lineDashed, 4, 1, 1);
        d.DrawFancyStroke(&path, &line);
        PathFree(&path);
        ASSERT_EQ(d.strokes.size(), size_t{kMinMarks + 1});
        EXPECT_EQ(d.strokes.back().second.x, 0);
        EXPECT_EQ(d.strokes.back().second.y, 19 * 20 + 10);
        // It starts where the last dash ended.
        EXPECT_EQ(d.strokes.back().first, d.strokes[kMinMarks - 1].second);
    }
}

// The strokes laid mark by mark, each with its widths and spacing.
struct MarkedKind {
    const char* name;
    SHAPE_LINE line;
};

std::vector<MarkedKind> MarkedKinds(int16_t thickness)
{
    SHAPE_LINE hatched = Artistic(SHAPE_LINE::lineHatched, thickness, 4, 3, 1);
    return {
        {"dotted", Artistic(SHAPE_LINE::lineDotted, thickness, 3 * thickness)},
        {"stipple", Artistic(SHAPE_LINE::lineStipple, thickness, 3, 1, 3)},
        {"hatched", hatched},
        {"ragged", Artistic(SHAPE_LINE::lineRagged, thickness, 2, 3, 1)},
    };
}

// Painted pixels in the columns from x0 up to x1.
int PaintedColumns(const CBitBuffer& b, int32_t x0, int32_t x1)
{
    int n = 0;
    for (int32_t x = x0; x < x1; ++x) {
        bool any = false;
        for (int32_t y = 0; y < b.height(); ++y)
            any = any || b.Pixel(x, y) != kWhite;
        n += any;
    }
    return n;
}

// A long line of marks crossing a page of 220 by 50 pixels shows its marks
// there as a line of 65536 twips starting on the page does: the former
// movers cut their steps at 16.16 parameters, which on a line of 2^27 twips
// do not move on from its start, so they spun through their steps and drew
// nothing on the page.
TEST(DrawStrokes, ALongLineOfMarksDrawsItsMarksWhereItCrossesThePage)
{
    constexpr SCOORD start = 100 - 65536 * 1000;
    for (const MarkedKind& kind : MarkedKinds(80)) {
        SCOPED_TRACE(kind.name);
        int reference = -1, referenceRuns = 0;
        for (SCOORD length : {SCOORD{65536}, SCOORD{1} << 27}) {
            SCOPED_TRACE(length);
            const SCOORD from = length == 65536 ? 100 : start;
            PATH path;
            Polygon(&path, {{from, 500}, {from + length, 500}});
            path.nPoints = 2;
            Page page(220, 50);
            SHAPE_LINE line = kind.line;
            page.draw->DrawPath(&path, &line, nullptr);
            page.Flush();
            PathFree(&path);
            const int columns = PaintedColumns(page.bits, 10, 210);
            if (reference < 0) {
                reference = columns;
                referenceRuns = Runs(page.bits, 25);
                EXPECT_GT(columns, 40);
                continue;
            }
            EXPECT_NEAR(columns, reference, reference / 10);
            if (std::string(kind.name) == "dotted") {
                // Fourteen dots 16 pixels apart from x = 5, as on the short line.
                EXPECT_EQ(referenceRuns, 14);
                EXPECT_EQ(Runs(page.bits, 25), referenceRuns);
            }
        }
    }
}

// A partial redraw of a long line of marks puts them where the full drawing
// has them: at 1 % the page spans twelve of the halves the line is walked
// in, and a drawing bounded to a window at its right passes over the rest.
// The seeded strokes seed their generator afresh at each half, so that what
// a half shows does not hang on the halves before it. (A ragged line's runs
// carry on from half to half, so it is left out.)
TEST(DrawStrokes, APartialRedrawOfALongLineOfMarksPutsThemWhereTheFullOneDoes)
{
    PATH path;
    Polygon(&path, {{-1234567, 500}, {3456789, 500}});
    path.nPoints = 2;
    for (const MarkedKind& kind : MarkedKinds(2000)) {
        if (std::string(kind.name) == "ragged")
            continue;
        SCOPED_TRACE(kind.name);
        Page full(220, 100, 0.01), part(220, 100, 0.01);
        DrawWholeAndInWindow(&path, kind.line, full, part);
        int painted = 0, differ = 0;
        for (int32_t y = 0; y < 10; ++y) {
            for (int32_t x = 153; x < 197; ++x) {
                painted += full.bits.Pixel(x, y) != kWhite;
                differ += full.bits.Pixel(x, y) != part.bits.Pixel(x, y);
            }
        }
        EXPECT_GE(painted, 20);
        EXPECT_EQ(differ, 0);
    }
    PathFree(&path);
}

// A zigzag of 20 rows across a page of 100 by 20 pixels at 1/8 zoom, with
// more marks (or steps) than the page takes: where the marks stop, the rest
// of the path is drawn solid, so every row is painted. Formerly the stroke
// stopped there.
TEST(DrawStrokes, AStrokeOfMoreMarksThanTheDrawingTakesGoesOnSolid)
{
    PATH path;
    AddZigzag(&path, 160);
    const MarkedKind kinds[] = {
        {"dotted", Artistic(SHAPE_LINE::lineDotted, 80)},
        {"stipple", Artistic(SHAPE_LINE::lineStipple, 80)},
        {"hatched", Artistic(SHAPE_LINE::lineHatched, 80, 4)},
        {"ragged", Artistic(SHAPE_LINE::lineRagged, 20, 1)},
    };
    for (const MarkedKind& kind : kinds) {
        SCOPED_TRACE(kind.name);
        Page page(100, 20, 0.125);
        SHAPE_LINE line = kind.line;
        page.draw->DrawPath(&path, &line, nullptr);
        page.Flush();
        ExpectEveryRowPainted(page.bits);
    }
    PathFree(&path);
}

// Without a renderer every hatch is a stroke handed on: a line of 2^23
// twips hatched 80 twips apart gives all its 104,858 hatches, the last at
// its end, each 80 twips on from the one before. The former mover stepped
// 128 twips at a time there (a step of one 16.16 unit).
TEST(DrawStrokes, WithoutARendererALongHatchedLineHandsOnEveryHatch)
{
    const auto strokes = StrokesOfALongLine(Artistic(SHAPE_LINE::lineHatched, 40, 4, 3));
    ASSERT_EQ(strokes.size(), size_t{2 * kLongReach / 80 + 1});
    int off = 0;
    for (size_t i = 0; i < strokes.size(); ++i) {
        const int64_t centre = (int64_t{strokes[i].first.x} + strokes[i].second.x) / 2;
        off += std::llabs(centre - (-kLongReach + static_cast<int64_t>(i) * 80)) > 1;
    }
    EXPECT_EQ(off, 0);
}

// The edges of a shape and the span of their anchors along x, in twips.
struct EdgeSpan {
    int edges = 0;
    int64_t xmin = INT64_MAX, xmax = INT64_MIN;
};

EdgeSpan SpanOf(SHAPE* shape)
{
    EdgeSpan span;
    QTREE_ITER iter;
    QTreeIterInit(&iter, &shape->qtree, 0, nullptr);
    while (SHAPE_EDGE* e = ShapeEdgeIterNext(&iter)) {
        ++span.edges;
        for (const SPOINT& p : {e->curve.anchor1, e->curve.anchor2}) {
            span.xmin = std::min<int64_t>(span.xmin, p.x >> shapeUnitShift);
            span.xmax = std::max<int64_t>(span.xmax, p.x >> shapeUnitShift);
        }
    }
    return span;
}

// A shape's stroke drawn without a renderer (the movie writer's and the
// stage's outlines) is handed on along its whole length, plain or styled:
// near the origin, and far out, from 8,370,000 twips to 1000 short of
// 2^23, where shape units end. The drawing used to end at 2^22 twips, leaving out the
// strokes beyond, and it put every dot of a dotted or stippled stroke at the
// origin, dropping the matrix that places each.
TEST(DrawStrokes, WithoutARendererAStrokeIsHandedOnAlongItsWholeLength)
{
    const struct {
        const char* name;
        SHAPE_LINE line;
    } kinds[] = {
        {"solid", Line(40, kBlack)},
        {"dashed", Artistic(SHAPE_LINE::lineDashed, 40, 400, 400)},
        {"dotted", Artistic(SHAPE_LINE::lineDotted, 40, 400)},
        {"stipple", Artistic(SHAPE_LINE::lineStipple, 40, 3, 1, 3)},
        {"hatched", Artistic(SHAPE_LINE::lineHatched, 40, 4, 3)},
    };
    const struct {
        const char* name;
        SCOORD from, to;
    } spans[] = {
        {"near", 1000, 11000},
        {"far out", 8370000, (SCOORD{1} << 23) - 1000},
    };
    for (const auto& span : spans) {
        for (const auto& k : kinds) {
            SCOPED_TRACE(std::string(span.name) + " " + k.name);
            SHAPE source, outline;
            ASSERT_EQ(ShapeInit(&source, nullptr), 0);
            ASSERT_EQ(ShapeInit(&outline, nullptr), 0);
            SHAPE_LINE line = k.line;
            const uint16_t index = ShapeFindLine(&source, &line);
            // A line of 2000 twips upwards, then along x.
            const SPOINT points[] = {{span.from, 2000}, {span.from, 0}, {span.to, 0}};
            for (int i = 0; i < 2; ++i) {
                CURVE c;
                SPOINT a = points[i], b = points[i + 1];
                PointShift(&a, shapeUnitShift);
                PointShift(&b, shapeUnitShift);
                CurveSetLine(&a, &b, &c);
                SHAPE_EDGE* edge = nullptr;
                ASSERT_EQ(ShapeEdgeCreate(&c, &edge), 0);
                edge->line = index;
                ASSERT_EQ(ShapeMergeEdge(&source, edge, 0, 3), 0);
            }
            {
                CDrawShapeLines draw(&outline);
                draw.DrawShape(&source, false);
            }
            const EdgeSpan got = SpanOf(&outline);
            EXPECT_GT(got.edges, 0);
            EXPECT_GE(got.xmin, int64_t{span.from} - 200);
            EXPECT_LE(got.xmin, int64_t{span.from} + 40);
            EXPECT_GE(got.xmax, int64_t{span.to} - 400);
            EXPECT_LE(got.xmax, int64_t{span.to} + 200);
            ShapeFree(&source);
            ShapeFree(&outline);
        }
    }
}

// The edges of an outline shape in the walk's order: curves, line and fills.
std::string OutlineEdges(SHAPE* shape)
{
    std::string out = std::to_string(shape->nEdges) + ":";
    QTREE_ITER iter;
    QTreeIterInit(&iter, &shape->qtree, 0, nullptr);
    while (SHAPE_EDGE* e = ShapeEdgeIterNext(&iter)) {
        const CURVE& c = e->curve;
        for (const SPOINT& q : {c.anchor1, c.control, c.anchor2})
            out += std::to_string(q.x) + "," + std::to_string(q.y) + " ";
        out += "l" + std::to_string(e->line) + " f" + std::to_string(e->half[0].fill) + "/" +
               std::to_string(e->half[1].fill) + ";";
    }
    return out;
}

// Dotted, stipple, hatched and ragged strokes round a filled square and
// across it, drawn without a renderer into an outline shape: the outline has
// the same edges, lines and fills whether the merge finds the areas round a
// mark apart from the rest by the loops round each point, with the other
// lookups of the merge and the contour nesting, with the areas left unbuilt
// for such a mark and the vertex passes walking only where vertices changed,
// or with the areas built for every mark, those passes over every node and
// the loops near a mark taken from the whole contour tree, or with each of
// the later shortcuts turned off alone (the index of the top-level loops,
// the fill pass over the contours placed since the last, the areas built
// near a mark alone), or by the plain walks; and it is drawn to the same pixels.
TEST(DrawStrokes, WithoutARendererMarksMergeIntoTheOutlineThePlainLookupsMake)
{
    const struct {
        const char* name;
        SHAPE_LINE line;
    } kinds[] = {
        {"dotted", Artistic(SHAPE_LINE::lineDotted, 40, 60)},
        {"dotted close", Artistic(SHAPE_LINE::lineDotted, 40, 10)},
        {"dotted within the margin", Artistic(SHAPE_LINE::lineDotted, 40, 4)},
        {"stipple", Artistic(SHAPE_LINE::lineStipple, 60, 3, 1, 3)},
        {"hatched", Artistic(SHAPE_LINE::lineHatched, 60, 4, 3)},
        {"ragged", Artistic(SHAPE_LINE::lineRagged, 40, 2, 3, 1)},
    };
    struct Drawn {
        std::string edges;
        long count = 0;
        int painted = 0;
        std::vector<uint32_t> pixels;
    };
    struct Switches {
        bool fast = true;             // the lookups of the merge and the contour nesting
        bool areasOnDemand = true;    // areas, vertex passes and loops near a mark
        bool topLoopIndex = true;
        bool fillPassOverPlaced = true;
        bool areasNearMark = true;
    };
    auto set = [](const Switches& on) {
        ShapeMergeSetApartAmongLoops(on.fast);
        ShapeFindAreaSetHullCheck(on.fast);
        ShapeContourSetNestingIndex(on.fast);
        ShapeMergeSetAreasOnDemand(on.areasOnDemand);
        ShapeSetVertexWalksWithinChanges(on.areasOnDemand);
        ShapeLoopsMeetingSetSkipsSubtrees(on.areasOnDemand);
        ShapeLoopsMeetingSetTopIndex(on.topLoopIndex);
        ShapeSimplifySetFillPassOverPlaced(on.fillPassOverPlaced);
        ShapeMergeSetAreasNearMark(on.areasNearMark);
    };
    auto draw = [&set](const SHAPE_LINE& style, const Switches& on) {
        set(on);
        SHAPE source, outline;
        ShapeInit(&source, nullptr);
        ShapeInit(&outline, nullptr);
        SHAPE_LINE line = style;
        const uint16_t lineIndex = ShapeFindLine(&source, &line);
        SHAPE_FILL fill{};
        fill.style = SHAPE_FILL::fillSolid;
        fill.color.all = 0xff3080c0u;
        PATH square, across;
        Polygon(&square, {{0, 0}, {4000, 0}, {4000, 3000}, {0, 3000}, {0, 0}});
        Polygon(&across, {{-500, 3500}, {4500, -500}});
        ShapeAddPath(&source, &square, lineIndex, 0, 0);
        ShapePathFill(&source, ShapeFindFill(&source, &fill), 0);
        ShapeAddPath(&source, &across, lineIndex, 0, 0);
        ShapeSimplify(&source);
        {
            CDrawShapeLines into(&outline);
            into.DrawShape(&source, false);
        }
        Drawn drawn;
        drawn.edges = OutlineEdges(&outline);
        drawn.count = outline.nEdges;
        // The outline drawn as the renderer draws it, the page over the
        // square and the ends of the diagonal.
        Page page(240, 200);
        page.draw->DrawShape(&outline, false);
        page.Flush();
        drawn.painted = Painted(page.bits);
        for (int32_t y = 0; y < page.bits.height(); ++y) {
            for (int32_t x = 0; x < page.bits.width(); ++x)
                drawn.pixels.push_back(page.bits.Pixel(x, y));
        }
        ShapeFree(&source);
        ShapeFree(&outline);
        return drawn;
    };
    const struct {
        const char* name;
        Switches on;
    } rows[] = {
        {"areas built for every mark", {true, false, false, false, false}},
        {"every fast path", {}},
        {"top-level loops without their index", {true, true, false, true, true}},
        {"fill pass over the whole tree", {true, true, true, false, true}},
        {"areas of every loop for marks near others", {true, true, true, true, false}},
    };
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.name);
        const auto plain = draw(k.line, {false, false, false, false, false});
        EXPECT_GT(plain.count, 200);
        EXPECT_GT(plain.painted, 500);
        for (const auto& row : rows) {
            SCOPED_TRACE(row.name);
            const auto drawn = draw(k.line, row.on);
            EXPECT_EQ(plain.edges, drawn.edges);
            EXPECT_TRUE(plain.pixels == drawn.pixels);
        }
    }
    set({});
}

// The edges of an outline shape one by one, sorted, so that shapes whose
// trees differ in shape compare by what they hold.
std::vector<std::string> SortedOutlineEdges(SHAPE* shape)
{
    std::vector<std::string> out;
    QTREE_ITER iter;
    QTreeIterInit(&iter, &shape->qtree, 0, nullptr);
    while (SHAPE_EDGE* e = ShapeEdgeIterNext(&iter)) {
        const CURVE& c = e->curve;
        std::string one;
        for (const SPOINT& q : {c.anchor1, c.control, c.anchor2})
            one += std::to_string(q.x) + "," + std::to_string(q.y) + " ";
        one += "l" + std::to_string(e->line) + " f" + std::to_string(e->half[0].fill) + "/" +
               std::to_string(e->half[1].fill);
        out.push_back(one);
    }
    std::sort(out.begin(), out.end());
    return out;
}

// Edges kept in the root node of a shape's tree.
long RootEdges(SHAPE* shape)
{
    long n = 0;
    for (auto* link = static_cast<QTREE_LINK*>(shape->qtree.root->list[0]); link; link = static_cast<QTREE_LINK*>(link->next))
        ++n;
    return n;
}

// Styled strokes reaching far beyond the box a new shape's tree starts with,
// drawn without a renderer into an outline shape: with the tree the outline
// gets over the whole drawing, the outline holds the same edges, lines and
// fills as with the tree it was made with, and far fewer of them sit in the
// tree's root.
TEST(DrawStrokes, AnOutlineTreeOverTheWholeDrawingHoldsTheEdgesTheStartingTreeHolds)
{
    const struct {
        const char* name;
        SHAPE_LINE line;
        std::vector<SPOINT> points;
        bool filled;
    } cases[] = {
        {"dotted row", Artistic(SHAPE_LINE::lineDotted, 40, 60), {{-3000, 0}, {40000, 0}}, false},
        {"dotted square", Artistic(SHAPE_LINE::lineDotted, 40, 60),
         {{-2000, -2000}, {30000, -2000}, {30000, 24000}, {-2000, 24000}, {-2000, -2000}}, true},
        {"stipple bend", Artistic(SHAPE_LINE::lineStipple, 60, 3, 1, 3), {{0, 20000}, {20000, 0}, {40000, 20000}}, false},
        {"hatched column", Artistic(SHAPE_LINE::lineHatched, 60, 4, 3), {{500, -5000}, {800, 40000}}, false},
        {"ragged square", Artistic(SHAPE_LINE::lineRagged, 40, 2, 3, 1),
         {{0, 0}, {25000, 0}, {25000, 25000}, {0, 25000}, {0, 0}}, true},
    };
    struct Drawn {
        std::vector<std::string> edges;
        long count, root;
        SRECT bounds;
    };
    auto draw = [](const SHAPE_LINE& style, const std::vector<SPOINT>& points, bool filled, bool over) {
        CDrawShapeLines::SetTreeOverDrawing(over);
        SHAPE source, outline;
        ShapeInit(&source, nullptr);
        ShapeInit(&outline, nullptr);
        SHAPE_LINE line = style;
        const uint16_t lineIndex = ShapeFindLine(&source, &line);
        PATH path;
        Polygon(&path, points);
        ShapeAddPath(&source, &path, lineIndex, 0, 0);
        if (filled) {
            SHAPE_FILL fill{};
            fill.style = SHAPE_FILL::fillSolid;
            fill.color.all = 0xff3080c0u;
            ShapePathFill(&source, ShapeFindFill(&source, &fill), 0);
        }
        ShapeSimplify(&source);
        {
            CDrawShapeLines into(&outline);
            into.DrawShape(&source, false);
        }
        Drawn d{SortedOutlineEdges(&outline), outline.nEdges, RootEdges(&outline), outline.qtree.bounds};
        ShapeFree(&source);
        ShapeFree(&outline);
        CDrawShapeLines::SetTreeOverDrawing(true);
        return d;
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        const Drawn plain = draw(k.line, k.points, k.filled, false);
        const Drawn over = draw(k.line, k.points, k.filled, true);
        EXPECT_GT(plain.count, 200);
        EXPECT_EQ(plain.count, over.count);
        EXPECT_EQ(plain.edges, over.edges);
        // The drawing's corners lie within the tree it got.
        for (const SPOINT& p : k.points) {
            EXPECT_LE(over.bounds.xmin, p.x << shapeUnitShift);
            EXPECT_GE(over.bounds.xmax, p.x << shapeUnitShift);
            EXPECT_LE(over.bounds.ymin, p.y << shapeUnitShift);
            EXPECT_GE(over.bounds.ymax, p.y << shapeUnitShift);
        }
        EXPECT_LT(over.root * 4, plain.root);
    }
}

// The farthest painted pixel from the row y, in pixels.
double Spread(const CBitBuffer& b, double y)
{
    double far = 0;
    for (int32_t py = 0; py < b.height(); ++py)
        for (int32_t x = 0; x < b.width(); ++x)
            if (b.Pixel(x, py) != kWhite)
                far = std::max(far, std::fabs(py + 0.5 - y));
    return far;
}

TEST(DrawStrokes, SeededStrokesAreTheSameEveryRunAndStayWithinTheirWidthAndJiggle)
{
    struct Case {
        const char* name;
        SHAPE_LINE line;
        double reach;   // twips beyond the centre line a mark may reach
    } cases[] = {
        // Ragged: half the width plus the amplitude (f 80 x 4 / 2).
        {"ragged", Artistic(SHAPE_LINE::lineRagged, 80, 2, 3, 1), 40 + 160},
        // Stipple: the scatter (40) plus the largest blob (40 + spread 10).
        {"stipple", Artistic(SHAPE_LINE::lineStipple, 80, 3, 1, 1), 40 + 50 * 1.4},
        // Hatched: the half length (40) with its jiggle, half the mark width.
        {"hatched", Artistic(SHAPE_LINE::lineHatched, 80, 4, 1, 1), 40 + 40 + 20},
        {"dotted", Artistic(SHAPE_LINE::lineDotted, 80, 40), 40},
    };
    PATH path;
    Polygon(&path, {{200, 1000}, {3800, 1000}});
    path.nPoints = 2;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::unique_ptr<Page>> pages;
        for (int i = 0; i < 2; ++i) {
            pages.push_back(std::make_unique<Page>(200, 100));
            SHAPE_LINE line = c.line;
            pages.back()->draw->DrawPath(&path, &line, nullptr);
            pages.back()->Flush();
        }
        WriteBuffer(pages[0]->bits, std::string("stroke-") + c.name);
        EXPECT_TRUE(SameBuffers(pages[0]->bits, pages[1]->bits));
        EXPECT_GT(Painted(pages[0]->bits), 50);
        EXPECT_LE(Spread(pages[0]->bits, 50.0), c.reach / 20.0 + 1.0);
    }
}

TEST(DrawStrokes, RandomizerIsDeterministicWithinItsRanges)
{
    Randomizer a(42), b(42);
    SPOINT seed{7, -9};
    Randomizer c(&seed);
    for (int i = 0; i < 1000; ++i) {
        const int32_t n = a.Noise(20);
        EXPECT_EQ(n, b.Noise(20));
        EXPECT_GE(n, -20);
        EXPECT_LE(n, 20);
        const int32_t g = c.Normal(128);
        EXPECT_GE(g, -128);
        EXPECT_LE(g, 128);
    }
    EXPECT_EQ(a.Noise(0), 0);
    EXPECT_EQ(a.Normal(-3), 0);
}

// Points and curves near the limits of the coordinate range: a jiggled
// point stays within the range, and a curve whose control point lies
// across the whole range from its anchors is cut at its extreme, not
// taken for a flat one.
TEST(DrawStrokes, CoordinatesNearTheLimitsStayInRange)
{
    Randomizer r(99);
    for (int i = 0; i < 200; ++i) {
        SPOINT high{INT32_MAX - 3, INT32_MAX};
        r.JigglePoint(&high, 1000);
        EXPECT_GE(high.x, INT32_MAX - 1003);
        EXPECT_GE(high.y, INT32_MAX - 1000);
        SPOINT low{INT32_MIN, INT32_MIN + 5};
        r.JigglePoint(&low, 1000);
        EXPECT_LE(low.x, INT32_MIN + 1000);
        EXPECT_LE(low.y, INT32_MIN + 1005);
    }

    PATH path;
    const SCOORD top = 2000000000;
    SPOINT start{0, top};
    PathAddPoint(&path, &start, 0, 0, 16);
    SPOINT control{500, INT32_MIN};
    PathAddPoint(&path, &control, 1, 0, 16);
    SPOINT end{1000, top};
    PathAddPoint(&path, &end, 0, 0, 16);
    PathAddPoint(&path, &start, 0, 0, 16);
    CCurveTree tree(nullptr, &path, 0, nullptr, nullptr);
    // The curve reaches down to about -73,741,824 at its middle.
    for (SCOORD y : {1000000000, 0, -50000000}) {
        SPOINT in{500, y};
        EXPECT_TRUE(tree.PointIn(&in)) << y;
    }
    SPOINT below{500, -100000000};
    EXPECT_FALSE(tree.PointIn(&below));
    PathFree(&path);
}

TEST(CurveTree, PointsOnBandBoundariesBelongToTheBandBelow)
{
    PATH path;
    Rect(&path, 0, 0, 1000, 3200);
    CCurveTree tree(nullptr, &path, 0, nullptr, nullptr);
    ASSERT_GT(tree.shift, 0);
    const SCOORD band = 1 << tree.shift;
    for (SCOORD y = band; y < 3200; y += band) {
        SPOINT on{500, y};
        EXPECT_TRUE(tree.PointIn(&on)) << y;
        SPOINT right{1500, y};
        EXPECT_FALSE(tree.PointIn(&right)) << y;
    }
    SPOINT top{500, 0}, bottom{500, 3200};
    EXPECT_TRUE(tree.PointIn(&top));
    EXPECT_FALSE(tree.PointIn(&bottom));
}

TEST(CurveTree, TallSourcesKeepEveryBandInTheTable)
{
    PATH path;
    Rect(&path, 0, -3000000, 1000, 3000000);
    CCurveTree tree(nullptr, &path, 0, nullptr, nullptr);
    EXPECT_LT(tree.lastBand - tree.firstBand, CCurveTree::kBands);
    for (SCOORD y : {-2999999, -1, 0, 2999999}) {
        SPOINT p{500, y};
        EXPECT_TRUE(tree.PointIn(&p)) << y;
    }
}

// Collects the curves a stroke helper draws without a renderer.
class PathCollector : public CDraw
{
public:
    void DrawPath(PATH* path, SHAPE_LINE*, SHAPE_FILL*) override { curves += PathNCurves(path); }
    int curves = 0;
};

TEST(CurveTree, CurvesAreSplitOnlyWhereTheyCrossTheContour)
{
    PATH square;
    Rect(&square, 0, 0, 1000, 1000);
    CCurveTree tree(nullptr, &square, 0, nullptr, nullptr);
    SHAPE_LINE line = Line(20, kBlack);
    struct Case {
        const char* name;
        CURVE curve;
        int curves;
    } cases[] = {
        {"touching only at its ends", {{0, 500}, {500, 300}, {1000, 500}, 0, 0, 0}, 1},
        {"crossing out and back", {{200, 500}, {2000, 500}, {200, 900}, 0, 0, 0}, 2},
        {"outside", {{1200, 500}, {1500, 300}, {1800, 500}, 0, 0, 0}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PathCollector d;
        {
            CStrokeHelper helper(&d, &line);
            tree.StrokeClipped(&c.curve, &helper);
        }
        EXPECT_EQ(d.curves, c.curves);
    }
}

TEST(PathMovers, PreciseMoverPastTheEndIsDoneWithTheEndTangent)
{
    CURVE curves[2];
    SPOINT a{0, 0}, b{100, 0}, c{100, 100};
    CurveSetLine(&a, &b, &curves[0]);
    CurveSetLine(&b, &c, &curves[1]);
    CPathPreciseMover mover(curves, 2);
    mover.MoveTo(50, false);
    EXPECT_FALSE(mover.Done());
    mover.MoveTo(1000, false);
    EXPECT_TRUE(mover.Done());
    EXPECT_EQ(mover.CurPoint(), c);
    EXPECT_EQ(mover.CurAngle(), 90 << 16);
}

TEST(PathMovers, MoverWalksSegmentsByLength)
{
    PATH path;
    Polygon(&path, {{0, 0}, {100, 0}, {100, 100}});
    path.nPoints = 3;
    CPathMover mover(&path);
    mover.Move(50);
    EXPECT_EQ(mover.Position(), (SPOINT{50, 0}));
    mover.Move(100);
    EXPECT_EQ(mover.Position(), (SPOINT{100, 50}));
    EXPECT_FALSE(mover.done);
    mover.Move(100);
    EXPECT_TRUE(mover.done);
    int length = 0;
    EXPECT_EQ(CurveFindLengthX(&mover.passed, 1000, &length), 0x10000);
}

TEST(PathMovers, DotsAreClosedBlobsAroundTheirCentre)
{
    Randomizer r(123456);
    PATH dot;
    PathMakeDot(&dot, &r, 1000, 4, 100);
    ASSERT_EQ(dot.nPoints, 9);
    EXPECT_EQ(dot.points[0].pt, dot.points[8].pt);
    SRECT b;
    PathBounds(&dot, &b);
    EXPECT_LE(b.xmax, 1100);
    EXPECT_GE(b.xmin, -1100);
    PATH single;
    PathMakeDot(&single, &r, 1000, 0, 100);
    EXPECT_EQ(single.nPoints, 1);
}

} // namespace

// The artistic strokes' tables, entry by entry.
TEST(FancyStrokeTables, HoldTheirValuesEntryByEntry)
{
    const std::vector<int32_t> dist(fancystroke::kDistTable, fancystroke::kDistTable + 8);
    EXPECT_EQ(dist, (std::vector<int32_t>{0, 1, 4, 6, 16, 32, 64, 8000}));
    const std::vector<std::vector<uint32_t>> patterns = {
        {0x70000000},
        {0x63440000},
        {0x66440000},
        {0x63310000, 0x10310000, 0x00447200},
        {0x66310000, 0x10310000, 0x00447200},
        {0x63320000, 0x10227100, 0x10227100, 0x10327100},
        {0x66320000, 0x10227100, 0x27227200, 0x10327100},
    };
    for (size_t p = 0; p < patterns.size(); ++p) {
        SCOPED_TRACE(p);
        std::vector<uint32_t> got;
        for (const uint32_t* e = fancystroke::kPatterns[p]; *e != 0 && got.size() < 16; ++e)
            got.push_back(*e);
        EXPECT_EQ(got, patterns[p]);
    }
    auto four = [](const int32_t* t) { return std::vector<int32_t>(t, t + 4); };
    EXPECT_EQ(four(fancystroke::kAmplitudeTable), (std::vector<int32_t>{0, 1, 2, 4}));
    EXPECT_EQ(four(fancystroke::kPeriodTable), (std::vector<int32_t>{1, 2, 4, 6}));
    EXPECT_EQ(four(fancystroke::kAngleTable), (std::vector<int32_t>{0, 20, 60, 180}));
    EXPECT_EQ(four(fancystroke::kPeriodTable1), (std::vector<int32_t>{20, 30, 40, 80}));
}
