// The drawing context: state and transforms, path routing, shapes by edge
// runs, contour fills, text colours and the bitmap delete list.
#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <string>
#include <vector>

#include "DrawTestSupport.h"
#include "Renderer/DrawEdgeCache.h"
#include "Renderer/Render.h"
#include "Renderer/RenderTape.h"
#include "playerengine/Bitmap.h"

namespace {

using namespace drawtest;

bool SameMatrix(const MATRIX& a, const MATRIX& b)
{
    return MatrixEqual(&a, &b);
}

// State is set up, saved, changed and restored, then compared with copies taken before Save. The
// renderer holds matrices and a colour transform of its own, so these are compared too: a Restore
// that put back only the context's fields would leave the next path drawn with the zoomed ones.
TEST(DrawContext, RestoreGivesBackMatricesColourFlagsAndEditMatrixAlsoInTheRenderer)
{
    Page page(40, 30);
    CDraw& d = *page.draw;
    MATRIX shift{fixed1, 0, 0, fixed1, 200, 100};
    // Given before Save so that geomFlag is already 1 there; the check after Restore expects 1,
    // not the 0 of a page without a geometry transform.
    d.ConcatGeom(&shift);
    ColorTransform half{0, 128, 0, 256, 0, 256, 0, 256, 0};
    half.CalcFlags();
    d.Concat(&half);
    d.drawFlags |= CDraw::kDrawChangedOnly | CDraw::kHighlightAllStrokes;
    d.editMatrix = MATRIX{fixed1 * 2, 0, 0, fixed1, 5, 6};
    const CDraw before(nullptr);
    const MATRIX view = d.viewMatrix, view4 = d.viewMatrix4, line = d.lineMatrix, geom = d.geomMatrix;
    const MATRIX device = d.renderer->deviceMatrix, lineDevice = d.renderer->lineMatrix;
    const ColorTransform cx = d.colorTransform;
    const uint16_t flags = d.drawFlags;

    CDrawState state;
    d.Save(&state);
    MATRIX zoom{fixed1 * 3, fixed1 / 7, 0, fixed1 * 3, 77, -9};
    d.Concat(&zoom);
    MATRIX skew{fixed1, fixed1 / 3, 0, fixed1, 1, 2};
    d.ConcatGeom(&skew);
    ColorTransform red{0, 256, 0, 256, 50, 256, 0, 256, 0};
    red.CalcFlags();
    d.Concat(&red);
    // Two flags go on and the two set before Save go off, so a Restore that only added bits, or
    // only removed them, would fail. The cast is needed because the operators widen the 16-bit
    // flags to int.
    d.drawFlags = static_cast<uint16_t>((d.drawFlags | CDraw::kHighlightSelectedStrokes | CDraw::kDrawObjectBit) &
                                        ~(CDraw::kDrawChangedOnly | CDraw::kHighlightAllStrokes));
    d.editMatrix = zoom;
    d.Restore(&state);

    EXPECT_TRUE(SameMatrix(d.viewMatrix, view));
    EXPECT_TRUE(SameMatrix(d.viewMatrix4, view4));
    EXPECT_TRUE(SameMatrix(d.lineMatrix, line));
    EXPECT_TRUE(SameMatrix(d.geomMatrix, geom));
    EXPECT_TRUE(d.colorTransform.Equal(cx));
    EXPECT_EQ(d.drawFlags, flags);
    EXPECT_EQ(d.geomFlag, 1);
    EXPECT_TRUE(SameMatrix(d.editMatrix, MATRIX{fixed1 * 2, 0, 0, fixed1, 5, 6}));
    EXPECT_TRUE(SameMatrix(d.renderer->deviceMatrix, device));
    EXPECT_TRUE(SameMatrix(d.renderer->lineMatrix, lineDevice));
    EXPECT_TRUE(d.renderer->cxform.Equal(cx));
    (void)before;
}

// An identity must leave geomFlag at 0. A real move of 40 twips, two pixels, turns it on, and
// RemoveGeom must then bring back the very view matrix from before the move.
TEST(DrawContext, IdentityGeometryTransformChangesNothing)
{
    Page page(10, 10);
    CDraw& d = *page.draw;
    const MATRIX view = d.viewMatrix;
    MATRIX identity;
    MatrixIdentity(&identity);
    d.ConcatGeom(&identity);
    EXPECT_EQ(d.geomFlag, 0);
    EXPECT_TRUE(SameMatrix(d.viewMatrix, view));
    MATRIX move{fixed1, 0, 0, fixed1, 40, 0};
    d.ConcatGeom(&move);
    EXPECT_EQ(d.geomFlag, 1);
    d.RemoveGeom();
    EXPECT_EQ(d.geomFlag, 0);
    EXPECT_TRUE(SameMatrix(d.viewMatrix, view));
}

// Records where DrawPath sends a path.
class RoutingDraw : public CDraw
{
public:
    // The overrides stand in for the drawing, so a path leaves only words in the log, in the order
    // DrawPath makes its calls. A dash marks a null line or fill.
    void DrawPathPlain(PATH*, SHAPE_LINE* line, SHAPE_FILL* fill, bool) override
    {
        log += std::string("plain(") + (line ? "line" : "-") + "," + (fill ? "fill" : "-") + ") ";
    }
    void DrawFancyStroke(PATH*, SHAPE_LINE*) override { log += "fancyStroke "; }
    // A null path logs a question mark, which none of the expected strings contains, so such a
    // call fails the test.
    void DrawFancyFill(PATH* path, SHAPE_CONTOUR*, SHAPE_FILL*) override { log += path ? "fancyFill " : "?"; }
    std::string log;
};

// Each case pairs a fill and a line with the calls DrawPath should make. Order counts: the fill
// comes first so that the stroke lies on top of it. A plain line shares one call with the fill,
// unless the fill takes the fancy route; then the line follows in a call of its own, as for the
// gradient without a renderer.
TEST(DrawContext, DrawPathRoutesFillsAndStrokes)
{
    Page page(10, 10);
    SHAPE_FILL solid = Solid(kRed);
    SHAPE_FILL gradient = Linear(kRed, kBlue, MATRIX{fixed1, 0, 0, fixed1, 0, 0});
    SHAPE_FILL special = Solid(kRed);
    // This style goes to DrawFancyFill even when there is a renderer, where a gradient would take
    // the plain route.
    special.style = 0x21;
    SHAPE_LINE plain = Line(20, kBlack);
    SHAPE_LINE dashed = Line(20, kBlack);
    dashed.style = SHAPE_LINE::lineDashed;
    struct Case {
        const char* name;
        SHAPE_FILL* fill;
        SHAPE_LINE* line;
        bool renderer;
        const char* expected;
    } cases[] = {
        {"solid fill, artistic line", &solid, &dashed, true, "plain(-,fill) fancyStroke "},
        {"solid fill, plain line", &solid, &plain, false, "plain(line,fill) "},
        {"gradient with a renderer", &gradient, &plain, true, "plain(line,fill) "},
        {"gradient without a renderer", &gradient, &plain, false, "fancyFill plain(line,-) "},
        {"special fill with a renderer", &special, &dashed, true, "fancyFill fancyStroke "},
        {"line only", nullptr, &plain, true, "plain(line,-) "},
        {"artistic line only", nullptr, &dashed, true, "fancyStroke "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RoutingDraw d;
        // Borrowed from the page; the pointer is cleared at the end of the loop body, before d is
        // destroyed.
        d.renderer = c.renderer ? page.draw->renderer : nullptr;
        PATH path;
        Rect(&path, 0, 0, 100, 100);
        d.DrawPath(&path, c.line, c.fill);
        EXPECT_EQ(d.log, c.expected);
        PATH dot;
        SPOINT p{1, 1};
        // One point makes no segment, so neither a fill nor a stroke may be asked for, whatever
        // the case.
        PathAddPoint(&dot, &p, 0, 0, 1);
        d.log.clear();
        d.DrawPath(&dot, c.line, c.fill);
        EXPECT_EQ(d.log, "");
        d.renderer = nullptr;
    }
}

// Follows the renderer's colour list and counts the entries with a pattern. That shows whether a
// selection was marked without having to look at pixels.
int PatternedColours(const CRender& r)
{
    int n = 0;
    for (RColor* c = r.Colors(); c; c = c->nextColor)
        n += c->pattern != 0;
    return n;
}

// Both the outline and the face are selected in the shape itself, and the context asks for
// highlights. DrawShape must still leave patterns out when told not to show the selection, and
// must do so without losing the caller's flag.
TEST(DrawContext, ShapeWithoutSelectionDrawsNoPatternsAndKeepsTheFlag)
{
    TestShape shape;
    SHAPE_LINE line = Line(40, kBlack);
    const uint16_t lineIndex = shape.Line(line);
    // The selection travels as a bit in the style index, so it is joined to the index when the
    // edges are added, and likewise for the fill below.
    shape.AddRect(100, 100, 900, 700, static_cast<uint16_t>(lineIndex | styleSelectBit));
    shape.Paint(500, 400, static_cast<uint16_t>(shape.Fill(Solid(kRed)) | styleSelectBit));
    for (bool show : {false, true}) {
        SCOPED_TRACE(show ? "showing selection" : "not showing selection");
        Page page(60, 50);
        page.draw->drawFlags |= CDraw::kHighlightSelectedStrokes;
        page.draw->DrawShape(&shape.s, show);
        EXPECT_NE(page.draw->drawFlags & CDraw::kHighlightSelectedStrokes, 0);
        // Patterns exist exactly when the selection is shown. They are counted before the flush,
        // while the colours wait in the renderer.
        EXPECT_EQ(PatternedColours(*page.draw->renderer) > 0, show);
        page.Flush();
        WriteBuffer(page.bits, show ? "shape-selection" : "shape-plain");
        if (!show) {
            // Pixel 25, 20 is twip 500, 400, the point that was painted: 20 twips make a pixel. It
            // is checked only without the selection, where the plain fill colour must come
            // through.
            EXPECT_EQ(page.bits.Pixel(25, 20), kRed);
        }
    }
}

TEST(DrawContext, ContourThroughTheRendererIsPaintedOnceAndJoinsTheDirtyBounds)
{
    TestShape shape;
    shape.AddRect(200, 200, 600, 400);
    shape.Paint(400, 300, 1);
    SHAPE_CONTOUR* c = shape.ContourAt(400, 300);
    ASSERT_NE(c, nullptr);
    Page page(40, 30);
    // Alpha 0x80 over white gives a red of about 127. A second coat would bring it down to about
    // 63, far outside the tolerance of 1 below.
    SHAPE_FILL half = Solid(0x800000ffu);
    page.draw->DrawContourFill(c, &half);
    EXPECT_EQ(ColorCount(*page.draw->renderer), 1);
    // The bounds are in the shape's units, not pixels: the rectangle runs from 200 to 600 here,
    // where pixels would say 10 to 30.
    const SRECT dirty = page.draw->dirtyBounds;
    EXPECT_EQ(dirty.xmin, 200);
    EXPECT_EQ(dirty.xmax, 600);
    EXPECT_EQ(dirty.ymin, 200);
    EXPECT_EQ(dirty.ymax, 400);
    page.Flush();
    // Half transparent blue over white, once.
    EXPECT_LE(Distance(page.bits.Pixel(20, 15), OverCovered(Argb(0x80, 0, 0, 0x80), kWhite, 1.0)), 1);
    EXPECT_EQ(page.bits.Pixel(5, 5), kWhite);
}

// Glyph outlines that note the colour they were asked for.
uint32_t g_lastColour = 0;
class NotingOutline : public OutlineContext
{
public:
    void SetStyle(const DrawTextStyle* style) override { g_lastColour = style->color.all; }
    void SetSmallText(bool, int32_t) override {}
    // Claims success without providing an outline, so DrawTextChunk runs to its end and only the
    // colour passed to SetStyle matters.
    bool GetOutline(unsigned short, bool) override { return true; }
};
OutlineContext* MakeNoting()
{
    return new NotingOutline;
}

// The colour that reaches the outline context depends on the draw flags: the text's own when fills
// are shown, the outline style's when they are off, and black when strokes are forced to black.
// The three expected values differ, so one can't pass for another.
TEST(DrawContext, TextColourFollowsOutlineViewAndBlackAndWhite)
{
    // The factory is global, so it is set back to null at the end; otherwise later tests would get
    // the noting outlines.
    SetOutlineContextFactory(&MakeNoting);
    struct Case {
        const char* name;
        uint16_t setFlags;
        uint16_t clearFlags;
        uint32_t expected;
    } cases[] = {
        {"fills shown", 0, 0, 0xff336699u},
        {"outline view", 0, CDraw::kDrawFills, 0xff00ff00u},
        {"black and white", CDraw::kDrawStrokesBlack, 0, 0xff000000u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Page page(10, 10);
        page.draw->outlineStyle.fill.color.all = 0xff00ff00u;
        page.draw->drawFlags = static_cast<uint16_t>((page.draw->drawFlags | c.setFlags) & ~c.clearFlags);
        DrawTextStyle style{};
        style.color.all = 0xff336699u;
        style.size = 240;
        style.flags = DrawTextStyle::kOutlines;
        unsigned short glyphs[2] = {'a', 'b'};
        SPOINT advances[2] = {{100, 0}, {100, 0}};
        SPOINT origin{0, 0};
        // Cleared for each case, or a missing SetStyle call could pass on the colour left by the
        // case before.
        g_lastColour = 0;
        EXPECT_TRUE(page.draw->DrawTextChunk(2, &origin, glyphs, advances, &style));
        EXPECT_EQ(g_lastColour, c.expected);
    }
    SetOutlineContextFactory(nullptr);
}

int g_bitmapsDeleted = 0;
// SBitmap's destructor is virtual, so a delete through the base pointer still reaches this count.
struct CountingBitmap : SBitmap {
    ~CountingBitmap() override { ++g_bitmapsDeleted; }
};

// DrawBitmapThenDelete takes over the bitmap even when it draws nothing. The frame starts at
// 100000 twips, pixel 5000, far beyond a page 20 pixels wide, so no colour may be queued. The
// bitmap must survive as long as the page does and be deleted once when the page goes.
TEST(DrawContext, BitmapOutsideTheBoundsIsNotDrawnButStillDeleted)
{
    g_bitmapsDeleted = 0;
    {
        // The inner block ends the page's life before the last check, which needs the deletion to
        // have happened.
        Page page(20, 20);
        auto* bitmap = new CountingBitmap;
        ASSERT_TRUE(bitmap->Create(SBitmapCore::format32, 4, 4, nullptr));
        RectSet(100000, 100000, 100080, 100080, &bitmap->frame);
        page.draw->DrawBitmapThenDelete(bitmap);
        EXPECT_EQ(ColorCount(*page.draw->renderer), 0);
        EXPECT_EQ(g_bitmapsDeleted, 0);
    }
    EXPECT_EQ(g_bitmapsDeleted, 1);
}

TEST(DrawContext, EveryFaceOfAShapeShowsItsOwnFillHoweverManyItHas)
{
    // A grid of cells sharing their sides, each cell a face of its own
    // colour (a side between two cells runs between two fills): shapes of
    // a few faces and of more than a drawing keeps in place.
    struct GridCase {
        int columns;
        int rows;
    };
    // These make 1, 8, 9 and 40 faces.
    for (const GridCase& gc : {GridCase{1, 1}, GridCase{4, 2}, GridCase{3, 3}, GridCase{8, 5}}) {
        SCOPED_TRACE(std::to_string(gc.columns) + " x " + std::to_string(gc.rows));
        constexpr SCOORD kCell = 200;   // twips: 10 pixels
        TestShape shape;
        for (int r = 0; r < gc.rows; ++r)
            for (int c = 0; c < gc.columns; ++c)
                shape.AddRect(c * kCell, r * kCell, (c + 1) * kCell, (r + 1) * kCell);
        // One more cell adds 0x3517 * 0x1f3, an odd number, modulo 2 to the 24th, so no two of the
        // 40 cells can share a colour and a face with its neighbour's fill is noticed. Cell 0
        // gives 0xff007cc0.
        auto colourOf = [](int cell) {
            return 0xff000000u | static_cast<uint32_t>((cell * 0x3517 + 0x40) * 0x1f3 & 0xffffff);
        };
        for (int r = 0; r < gc.rows; ++r)
            for (int c = 0; c < gc.columns; ++c)
                shape.Paint(c * kCell + kCell / 2, r * kCell + kCell / 2,
                            shape.Fill(Solid(colourOf(r * gc.columns + c))));
        // The four spare pixels leave a white margin at the right and bottom. The last check looks
        // two pixels into it for a fill that ran out of the grid.
        Page page(gc.columns * 10 + 4, gc.rows * 10 + 4);
        page.draw->DrawShape(&shape.s, false);
        page.Flush();
        for (int r = 0; r < gc.rows; ++r)
            for (int c = 0; c < gc.columns; ++c) {
                EXPECT_EQ(page.bits.Pixel(c * 10 + 5, r * 10 + 5), colourOf(r * gc.columns + c))
                    << "cell " << c << ", " << r;
            }
        EXPECT_EQ(page.bits.Pixel(gc.columns * 10 + 2, gc.rows * 10 + 2), kWhite);
    }
}

// The second shape is drawn alone in pass 0 and after the first shape in pass 1, on a new page
// both times. Equal pixels mean that nothing of the first drawing was carried over.
TEST(DrawContext, StrokesOfOneShapeNeverShowWhenTheNextIsDrawn)
{
    // Shapes drawn one after another (each its own paint): the strokes of
    // the first (many chains, or one) leave nothing in the drawing of the
    // second, which strokes elsewhere.
    for (int chains : {1, 3, 40}) {
        SCOPED_TRACE(chains);
        TestShape first;
        const uint16_t red = first.Line(Line(60, kRed));
        for (int k = 0; k < chains; ++k)
            first.AddRect(100 + 20 * (k % 8), 100 + 20 * (k / 8), 300 + 20 * (k % 8), 300 + 20 * (k / 8), red);
        TestShape second;
        second.AddRect(900, 900, 1100, 1100, second.Line(Line(60, kBlack)));
        std::vector<uint32_t> drawn[2];
        for (int pass = 0; pass < 2; ++pass) {
            if (pass == 1) {
                Page before(60, 60);
                before.draw->DrawShape(&first.s, false);
                before.Flush();
                // The first rectangle's left side is at twip 100 and its stroke is 60 wide, so it
                // covers 70 to 130, pixels 3.5 to 6.5. Pixel 5 is therefore solid red, and must be
                // white on the page of the second shape.
                EXPECT_EQ(before.bits.Pixel(5, 10), kRed);
            }
            Page page(60, 60);
            page.draw->DrawShape(&second.s, false);
            page.Flush();
            // Copied row by row through Row, so the comparison doesn't depend on how the buffer
            // spaces its rows.
            for (int32_t y = 0; y < 60; ++y)
                drawn[pass].insert(drawn[pass].end(), page.bits.Row(y), page.bits.Row(y) + 60);
            EXPECT_EQ(page.bits.Pixel(45, 50), kBlack);
            EXPECT_EQ(page.bits.Pixel(5, 10), kWhite);
        }
        EXPECT_EQ(drawn[0], drawn[1]);
    }
}

// The renderer's edges as the raster will read them, with what each edge's
// colours are (their order and colour), newest first.
std::vector<std::string> KeptDrawingEdges(const CRender& r)
{
    std::vector<std::string> out;
    // Colours are written out by value because their addresses differ from one renderer to the
    // next. The order is included, so two drawings match only if their colours are also stacked
    // alike.
    auto colour = [](const RColor* c) {
        return c ? std::to_string(c->order) + "/" + std::to_string(c->rgb.all) + "/" + std::to_string(c->kind) : "-";
    };
    for (const REdge* e = r.Edges(); e; e = e->next)
        out.push_back(std::to_string(e->x0) + "," + std::to_string(e->y0) + " " + std::to_string(e->cx) + "," +
                      std::to_string(e->cy) + " " + std::to_string(e->x1) + "," + std::to_string(e->y1) + " l" +
                      std::to_string(e->isLine) + " r" + std::to_string(e->fillRule) + " d" +
                      std::to_string(e->dir) + " w" + std::to_string(e->strokeWidth) + " " + colour(e->color1) +
                      " " + colour(e->color2));
    // The depth goes in as a last entry, so a replay that makes the right edges but leaves the
    // renderer at another depth is told apart too.
    out.push_back("depth " + std::to_string(r.paintDepth));
    return out;
}

// The kept drawing tests' shape: faces of solid, half-transparent and
// gradient fills sharing sides and an oval, outlined with the given strokes
// (a hairline rectangle when hair is not 0), its contours built.
void BuildKeptDrawingShape(TestShape& shape, uint16_t thick, uint16_t thin, uint16_t hair)
{
    shape.AddRect(100, 100, 500, 400, thick);
    // Shares the side at x 500 with the rectangle before it, so that side has a fill on either
    // hand as well as a thick stroke.
    shape.AddRect(500, 100, 900, 400);
    shape.AddRect(200, 500, 700, 800, thin);
    if (hair)
        shape.AddRect(760, 520, 880, 760, hair);
    PATH oval;
    const SRECT ovalBounds{950, 1400, 150, 700};
    PathMakeCircle(&oval, &ovalBounds);
    EXPECT_EQ(0, ShapeAddPath(&shape.s, &oval, thick, 0, 0));
    shape.Paint(300, 250, shape.Fill(Solid(kRed)));
    // The gradient is centred on the middle of the face, 700, 250. At a scale of 1/80 a half-width
    // of 16384 becomes about 205, close to the 200 from the middle to either side.
    shape.Paint(700, 250, shape.Fill(Linear(kGreen, 0x80ff00ffu, MATRIX{fixed1 / 80, 0, 0, fixed1 / 80, 700, 250})));
    shape.Paint(400, 600, shape.Fill(Solid(0x8000ff00u)));
    shape.Paint(1175, 425, shape.Fill(Solid(kBlack)));
    SRECT changed;
    ShapeCalcUpdate(&shape.s, &changed);
    ShapeBuildContours(&shape.s);
}

// The cache needs the same state twice: the first drawing only notes it, the second walks the
// shape and tapes it, the third plays the tape. All three must leave the edges that a walk without
// a cache makes, and the replayed pixels must match the walked ones.
TEST(KeptDrawing, AShapeGivenAgainMakesTheEdgesAndPixelsItsWalkMakes)
{
    struct Case {
        const char* name;
        double zoom;
        bool clipped;        // drawn inside a clip
        bool transformed;    // under a colour transform
    };
    const Case cases[] = {
        {"100 %", 1.0, false, false},
        {"350 %", 3.5, false, false},
        {"inside a clip", 1.0, true, false},
        {"under a colour transform", 2.0, false, true},
    };
    // Faces of solid and gradient fills sharing sides, an oval, and thick
    // and thin strokes.
    TestShape shape;
    const uint16_t thick = shape.Line(Line(80, kBlue));
    const uint16_t thin = shape.Line(Line(1, 0x80402010u));
    BuildKeptDrawingShape(shape, thick, thin, 0);
    SRECT changed;
    // Drawn ahead of the tested shape and not flushed, so the tape is made and played in a
    // renderer that already holds edges and colours. A replay that counted on an empty renderer
    // would differ.
    TestShape before;
    before.AddRect(0, 0, 300, 300);
    before.Paint(150, 150, before.Fill(Solid(kGreen)));
    ShapeCalcUpdate(&before.s, &changed);

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DrawEdgeCache kept;
        auto draw = [&](bool useKept, std::vector<std::string>* edges) {
            // At 350 % the page shows 90 / 3.5 * 20, about 514 twips across, so much of the shape
            // lies beyond it and the tape is of a walk cut by the bounds.
            auto page = std::make_unique<Page>(90, 60, c.zoom);
            CDraw& d = *page->draw;
            d.DrawShape(&before.s, false);
            // Applied after the first shape, so only the tested shape is drawn under the
            // transform.
            if (c.transformed) {
                ColorTransform cx{0, 200, 10, 128, 40, 256, 0, 256, -30};
                cx.CalcFlags();
                d.Concat(&cx);
            }
            if (c.clipped) {
                // What is drawn between DefineClip and BeginClip becomes the mask. EndClip waits
                // until the edges have been noted, and comes before the flush.
                d.DefineClip();
                PATH mask;
                rendertest::Rect(&mask, 0, 0, 800, 700);
                SHAPE_FILL solid = Solid(kBlack);
                d.DrawPath(&mask, nullptr, &solid);
                d.BeginClip();
            }
            // A null cache makes DrawShape walk the shape, which gives the result to compare with.
            d.shapeEdges = useKept ? &kept : nullptr;
            d.DrawShape(&shape.s, false);
            *edges = KeptDrawingEdges(*d.renderer);
            if (c.clipped)
                d.EndClip();
            page->Flush();
            return page;
        };
        // Drawn once in a state, then again (taped), then given again.
        std::vector<std::string> walked, seen, taped, given;
        auto plain = draw(false, &walked);
        auto once = draw(true, &seen);
        EXPECT_FALSE(kept.Holds());
        auto twice = draw(true, &taped);
        EXPECT_TRUE(kept.Holds());
        auto second = draw(true, &given);
        // Only the third drawing played the tape; the one that made it doesn't count as a replay.
        EXPECT_EQ(kept.Replays(), 1u);
        EXPECT_EQ(seen, walked);
        EXPECT_EQ(taped, walked);
        EXPECT_EQ(given, walked);
        EXPECT_TRUE(SameBuffers(plain->bits, second->bits));
        // Two blank buffers would also be equal, so there must be something painted.
        EXPECT_GT(Painted(second->bits), 500);
        // Another state (a shifted view) walks the shape again.
        auto shifted = std::make_unique<Page>(90, 60, c.zoom);
        MATRIX shift{fixed1, 0, 0, fixed1, 40, 0};
        shifted->draw->Concat(&shift);
        shifted->draw->shapeEdges = &kept;
        shifted->draw->DrawShape(&shape.s, false);
        EXPECT_EQ(kept.Replays(), 1u);
    }
}

// A tape of the whole area must serve for a part of it too, with the same pixels as a walk bounded
// to that part. With replays in part switched off, the parts are walked but must look no
// different, and the whole area still plays the tape.
TEST(KeptDrawing, APartOfTheAreaTapedGivesTheTapeAndThePixelsAWalkThereMakes)
{
    // Faces of solid and gradient fills, an oval, thick, thin and hairline
    // strokes: taped in the whole buffer, then parts of it drawn again as a
    // view redraws an invalid area, into a buffer holding something else.
    TestShape shape;
    const uint16_t thick = shape.Line(Line(80, kBlue));
    const uint16_t thin = shape.Line(Line(1, 0x80402010u));
    const uint16_t hair = shape.Line(Line(0, kBlack));
    BuildKeptDrawingShape(shape, thick, thin, hair);
    // At 150 % the buffer shows about 1467 by 933 twips. The shape ends near 1440 and 840, strokes
    // included, so the tape has the whole of it.
    constexpr int32_t kW = 110, kH = 70;
    constexpr double kZoom = 1.5;
    auto draw = [&](SRECT area, DrawEdgeCache* kept, CBitBuffer& bits) {
        CDrawBits d(&bits, true, true);
        // A renderer limited to the area takes the place of the context's own, and keeps the
        // pixels already there, as a partial redraw must.
        CRender render(&bits, &area, nullptr, 1, 1);
        render.keepExistingPixels = 1;
        d.renderer = &render;
        // The context's bounds are narrowed along with the renderer's, so a walk too is made for
        // this area alone.
        d.SetBounds(&area);
        MATRIX view{Fx(kZoom / 20.0), 0, 0, Fx(kZoom / 20.0), 0, 0};
        d.Concat(&view);
        d.shapeEdges = kept;
        d.DrawShape(&shape.s, false);
        d.DrawFlush();
        // The local renderer is destroyed before d, so d must be given its own back first. The
        // flush has to come earlier still, as it paints through the local one.
        d.renderer = d.OwnRenderer();
    };
    auto buffer = [&](uint32_t background) {
        auto bits = std::make_unique<CBitBuffer>();
        EXPECT_TRUE(bits->CreateBits(kW, kH));
        FillBuffer(*bits, background);
        return bits;
    };
    const SRECT whole{0, kW, 0, kH};
    DrawEdgeCache kept;
    // Two drawings in the same state: the first notes it, the second makes the tape.
    for (int i = 0; i < 2; ++i) {
        auto bits = buffer(kWhite);
        draw(whole, &kept, *bits);
    }
    ASSERT_TRUE(kept.Holds());
    struct Part {
        const char* name;
        SRECT area;
    };
    const Part parts[] = {
        {"a strip across", {0, kW, 30, 38}},
        {"a column down the middle", {40, 52, 0, kH}},
        {"a box on the right", {70, 100, 10, 50}},
        {"a corner", {0, 12, 0, 9}},
        {"one pixel", {60, 61, 20, 21}},
        {"the far corner", {90, kW, 50, kH}},
    };
    for (const bool inPart : {true, false}) {
        // The switch is shared by all caches, so it is turned on again after the loop for the
        // tests that follow.
        DrawEdgeCache::SetReplaysInPart(inPart);
        for (const Part& p : parts) {
            SCOPED_TRACE(std::string(p.name) + (inPart ? "" : ", tapes only in the whole area"));
            const uint32_t replays = kept.Replays();
            auto walked = buffer(kGreen);
            draw(p.area, nullptr, *walked);
            auto given = buffer(kGreen);
            draw(p.area, &kept, *given);
            // The count tells which route was taken, since the pixels are meant to be alike on
            // both.
            EXPECT_EQ(kept.Replays(), replays + (inPart ? 1u : 0u));
            EXPECT_TRUE(SameBuffers(*walked, *given));
            // The buffers start green, so this counts what the drawing changed; a part in which
            // nothing was painted would prove nothing.
            EXPECT_GT(Painted(*given, kGreen), 0);
        }
        // The whole area still gives the tape.
        const uint32_t replays = kept.Replays();
        auto bits = buffer(kWhite);
        draw(whole, &kept, *bits);
        EXPECT_EQ(kept.Replays(), replays + 1);
    }
    DrawEdgeCache::SetReplaysInPart(true);
    // A larger area than the one taped walks the shape again.
    auto larger = std::make_unique<CBitBuffer>();
    ASSERT_TRUE(larger->CreateBits(kW + 30, kH + 20));
    FillBuffer(*larger, kWhite);
    const uint32_t replays = kept.Replays();
    draw(SRECT{0, kW + 30, 0, kH + 20}, &kept, *larger);
    EXPECT_EQ(kept.Replays(), replays);
}

// A tape given in a part of a buffer, whole and with the colours left out
// that show nowhere there: random tapes of closed outlines (a single
// colour by crossings or by winding, two colours on either side), open
// chains that leak to the right, curves bulging past their anchors and
// level edges, given in parts of every kind (each side of the buffer, a
// strip, a pixel), paint the same pixels; some colours are left out, never
// one that leaks into the part.
TEST(KeptDrawing, ATapeGivenInAPartWithoutTheColoursMissingItPaintsWhatTheWholeTapePaints)
{
    // Tape coordinates are in sub-pixels, kS to a pixel, so the buffer is 256 by 192 of them.
    constexpr int32_t kW = 64, kH = 48, kS = 4;
    uint32_t seed = 184;
    // Gives 0 to n - 1, for n above 0. The seed is fixed, so a failing tape comes back on each
    // run. The low 8 bits are dropped because they repeat soonest in a generator of this kind, and
    // the unsigned arithmetic may wrap.
    auto next = [&seed](int32_t n) {
        seed = seed * 1103515245u + 12345u;
        return static_cast<int32_t>((seed >> 8) % static_cast<uint32_t>(n));
    };
    // An edge from a to b (sub-pixels) bulging to c, top first.
    auto edge = [](RenderTape& tape, SPOINT a, SPOINT c, SPOINT b, RenderTape::ColorIndex c1, RenderTape::ColorIndex c2, uint8_t rule) {
        int8_t dir = 1;
        // Edges are stored top first; a direction of -1 remembers that this one was drawn upwards.
        if (a.y > b.y) {
            std::swap(a, b);
            dir = -1;
        }
        // Compared doubled, to avoid a division. middle() does round, so a side from x 0 to x 5
        // gets 2 as its middle, 4 isn't 5, and the edge goes in as a very flat curve.
        const bool straight = c.x * 2 == a.x + b.x && c.y * 2 == a.y + b.y;
        tape.edges.push_back(RenderTape::Edge{a.x, a.y, c.x, c.y, b.x, b.y, 0, c1, c2,
                                              static_cast<uint8_t>(straight ? 1 : 0), rule, dir});
    };
    auto middle = [](SPOINT a, SPOINT b) { return SPOINT{(a.x + b.x) / 2, (a.y + b.y) / 2}; };
    // A part of the buffer: each side, a strip, a column, a pixel, random.
    auto part = [&](int k) {
        switch (k) {
        case 0: return SRECT{40, kW, 0, kH};
        case 1: return SRECT{0, 20, 0, kH};
        case 2: return SRECT{0, kW, 30, 36};
        case 3: return SRECT{22, 30, 0, kH};
        case 4: return SRECT{33, 34, 17, 18};
        default: {
            // The start is at most two short of the far side and at least 1 is added, so a random
            // part is never empty and never leaves the buffer.
            const int32_t x0 = next(kW - 1), y0 = next(kH - 1);
            return SRECT{x0, x0 + 1 + next(kW - x0), y0, y0 + 1 + next(kH - y0)};
        }
        }
    };
    // Counted over the 360 pairs of tape and part. The checks after the loop make sure that
    // leaving colours out, and keeping leaking ones, really came up.
    int leftOut = 0, leaksGiven = 0;
    for (int trial = 0; trial < 40; ++trial) {
        SCOPED_TRACE("tape " + std::to_string(trial));
        RenderTape tape;
        const int colours = 3 + next(6);
        for (int i = 0; i < colours; ++i) {
            RenderTape::Color c{};
            c.color.all = 0xff000000u | static_cast<uint32_t>(next(1 << 24));
            if (next(3) == 0)
                c.color.rgb.alpha = static_cast<uint8_t>(60 + next(150));
            c.fill = -1;
            // Only four depths for up to eight colours, so some share a depth.
            c.depth = next(4);
            tape.colors.push_back(c);
        }
        std::vector<RenderTape::ColorIndex> leaking;
        const int outlines = 2 + next(8);
        for (int o = 0; o < outlines; ++o) {
            const auto c1 = static_cast<RenderTape::ColorIndex>(next(colours));
            // Kind 2 has a colour on either side, kind 5 is left open, and kind 1 uses the other
            // fill rule; the rest are closed outlines of a single colour.
            const int kind = next(6);
            // One value past the last colour is allowed and is turned into kNoColor when the edge
            // is made, so a two-colour outline may also have an empty side.
            const RenderTape::ColorIndex c2 = kind == 2 ? static_cast<RenderTape::ColorIndex>(next(colours + 1)) : RenderTape::kNoColor;
            const uint8_t rule = kind == 2 ? 0 : kind == 1 ? 2 : 1;
            // Small ones mostly, so that many lie wholly beside a part.
            const int32_t size = next(3) == 0 ? kW * kS : 12 * kS;
            // Starts from 20 sub-pixels before the buffer to about 20 past it, so outlines hang
            // over its sides or miss it altogether.
            const int32_t ox = next(kW * kS + 40) - 20, oy = next(kH * kS + 40) - 20;
            std::vector<SPOINT> points;
            const int n = 3 + next(4);
            // About a quarter of the points after the first take the height of the one before,
            // which makes level edges.
            for (int i = 0; i < n; ++i)
                points.push_back(SPOINT{ox + next(size), oy + (next(4) == 0 && i ? points.back().y - oy : next(size))});
            if (next(4) == 0) {
                // A box in strips of colours side by side, each inner side
                // one edge with a colour on either side (either way round).
                const int strips = 2 + next(3);
                const int32_t h = 4 + next(size), y = oy;
                int32_t x = ox;
                auto left = static_cast<RenderTape::ColorIndex>(next(colours));
                edge(tape, SPOINT{x, y}, SPOINT{x, y + h / 2}, SPOINT{x, y + h}, left, RenderTape::kNoColor, 0);
                for (int i = 0; i < strips; ++i) {
                    x += 2 + next(size / 2);
                    const RenderTape::ColorIndex right = i + 1 < strips ? static_cast<RenderTape::ColorIndex>(next(colours)) : RenderTape::kNoColor;
                    const SPOINT a{x, y}, b{x, y + h};
                    // Half of the inner sides are given from bottom to top with the two colours
                    // exchanged. The picture is the same, but the edge is stored with the opposite
                    // direction.
                    if (right != RenderTape::kNoColor && next(2))
                        edge(tape, b, middle(a, b), a, right, left, 0);
                    else
                        edge(tape, a, middle(a, b), b, left, right, 0);
                    left = right;
                }
                continue;
            }
            const bool open = kind == 5;
            // A closed outline has n edges, the last going back to point 0 by way of the
            // remainder. An open one stops an edge short, so its colour is not turned off again on
            // some rows.
            for (int i = 0; i + (open ? 1 : 0) < n; ++i) {
                const SPOINT a = points[static_cast<size_t>(i)], b = points[static_cast<size_t>((i + 1) % n)];
                // The control point may lie up to half the size away from the start, so a curve
                // can reach outside the box of its end points. A reach taken from the end points
                // alone would drop colours that show.
                const SPOINT c = next(3) == 0 ? SPOINT{a.x + next(size) - size / 2, a.y + next(size) - size / 2}
                                              : middle(a, b);
                edge(tape, a, c, b, c1, c2 == static_cast<RenderTape::ColorIndex>(colours) ? RenderTape::kNoColor : c2, rule);
            }
            if (open)
                leaking.push_back(c1);
        }
        // Worked out once for each tape and used for all nine parts, since it describes the tape
        // and not the area.
        const RenderTapeReach reach = RenderTapeReach::Of(tape);
        ASSERT_EQ(reach.colors.size(), tape.colors.size());
        for (int k = 0; k < 9; ++k) {
            SRECT area = part(k);
            SCOPED_TRACE("part " + std::to_string(area.xmin) + "," + std::to_string(area.ymin) + " to " +
                         std::to_string(area.xmax) + "," + std::to_string(area.ymax));
            // Paints the tape in the area over green, whole or trimmed, and returns how many edges
            // the renderer was given. They are counted before Paint, straight after the tape has
            // been played.
            auto paint = [&](CBitBuffer& bits, bool trimmed) {
                EXPECT_TRUE(bits.CreateBits(kW, kH));
                FillBuffer(bits, kGreen);
                CRender render(&bits, &area, nullptr, 1, 1);
                render.keepExistingPixels = 1;
                if (trimmed)
                    render.PlayTapeIn(tape, reach);
                else
                    render.PlayTape(tape);
                size_t edges = 0;
                for (const REdge* e = render.Edges(); e; e = e->next)
                    ++edges;
                render.Paint();
                return edges;
            };
            CBitBuffer whole, trimmed;
            const size_t all = paint(whole, false);
            const size_t given = paint(trimmed, true);
            EXPECT_LE(given, all);
            // A smaller count means that at least one colour was left out for this part.
            leftOut += given < all ? 1 : 0;
            EXPECT_TRUE(SameBuffers(whole, trimmed));
            for (const RenderTape::ColorIndex c : leaking)
                if (reach.Reaches(c, area, kS))
                    ++leaksGiven;
        }
    }
    EXPECT_GT(leftOut, 100);
    EXPECT_GT(leaksGiven, 10);

    // A box a few sub-pixels either side of each side of a part.
    const SRECT area{20, 44, 12, 36};
    // Slides a box across each side of the part in steps of one sub-pixel, to find a reach that is
    // wrong by a fraction of a pixel. At side 0 the box ends at 80 + d: with d at -9 it stops more
    // than two pixels short, with d at 9 it is more than two pixels inside.
    for (int side = 0; side < 4; ++side) {
        for (int32_t d = -9; d <= 9; ++d) {
            SCOPED_TRACE("side " + std::to_string(side) + ", " + std::to_string(d) + " sub-pixels");
            // In sub-pixels the part covers x 80 to 176 and y 48 to 144, so the direction that
            // isn't moved stays well inside it.
            int32_t x0 = 100, x1 = 140, y0 = 70, y1 = 110;
            if (side == 0)
                x1 = area.xmin * kS + d, x0 = x1 - 30;
            else if (side == 1)
                x0 = area.xmax * kS + d, x1 = x0 + 30;
            else if (side == 2)
                y1 = area.ymin * kS + d, y0 = y1 - 30;
            else
                y0 = area.ymax * kS + d, y1 = y0 + 30;
            RenderTape tape;
            RenderTape::Color red{};
            red.color.all = kRed;
            red.fill = -1;
            tape.colors.push_back(red);
            edge(tape, SPOINT{x0, y0}, SPOINT{x0, (y0 + y1) / 2}, SPOINT{x0, y1}, 0, RenderTape::kNoColor, 1);
            // The upward side turns off what the downward side turned on. The level top and bottom
            // need no edges.
            edge(tape, SPOINT{x1, y1}, SPOINT{x1, (y0 + y1) / 2}, SPOINT{x1, y0}, 0, RenderTape::kNoColor, 1);
            const RenderTapeReach reach = RenderTapeReach::Of(tape);
            CBitBuffer whole, trimmed;
            for (CBitBuffer* bits : {&whole, &trimmed}) {
                ASSERT_TRUE(bits->CreateBits(kW, kH));
                FillBuffer(*bits, kGreen);
                // A copy, as the renderer takes a pointer it may write through and the area is
                // const.
                SRECT clip = area;
                CRender render(bits, &clip, nullptr, 1, 1);
                render.keepExistingPixels = 1;
                if (bits == &whole)
                    render.PlayTape(tape);
                else
                    render.PlayTapeIn(tape, reach);
                render.Paint();
            }
            EXPECT_TRUE(SameBuffers(whole, trimmed));
        }
    }

    // An open chain wholly left of the part turns its colour on across it:
    // it is given; closed, it is left out.
    for (const bool open : {true, false}) {
        SCOPED_TRACE(open ? "open" : "closed");
        RenderTape tape;
        RenderTape::Color red{};
        red.color.all = kRed;
        red.fill = -1;
        tape.colors.push_back(red);
        // The chain is at pixel column 2, rows 10 to 30, and the part starts at column 30. Nothing
        // of the edge lies in the part, yet its colour runs on across it.
        edge(tape, SPOINT{8, 40}, SPOINT{8, 80}, SPOINT{8, 120}, 0, RenderTape::kNoColor, 1);
        if (!open)
            edge(tape, SPOINT{20, 40}, SPOINT{20, 80}, SPOINT{20, 120}, 0, RenderTape::kNoColor, 1);
        const RenderTapeReach reach = RenderTapeReach::Of(tape);
        SRECT right{30, kW, 0, kH};
        CBitBuffer bits;
        ASSERT_TRUE(bits.CreateBits(kW, kH));
        FillBuffer(bits, kGreen);
        CRender render(&bits, &right, nullptr, 1, 1);
        render.keepExistingPixels = 1;
        render.PlayTapeIn(tape, reach);
        // The reach must keep the open chain and drop the closed one.
        EXPECT_EQ(render.Edges() != nullptr, open);
        render.Paint();
        EXPECT_EQ(bits.Pixel(40, 20), open ? kRed : kGreen);
        // Row 5 is sub-pixels 20 to 24, above the chain's start at 40, so it stays green either
        // way.
        EXPECT_EQ(bits.Pixel(40, 5), kGreen);
    }
}

// Besides edge tapes for one state, the cache can keep the calls a walk makes and ask them again
// under another view. The two views are drawn in turn, four times, and each drawing must give the
// edges and pixels of a plain walk in that view.
TEST(KeptDrawing, CallsAskedAgainUnderAnotherZoomOrScrollMakeTheEdgesAndPixelsOfAWalk)
{
    // A view: its zoom, where it is scrolled to (twips) and whether a
    // colour transform applies.
    struct View {
        double zoom;
        SCOORD dx, dy;
        bool transformed;
    };
    struct Case {
        const char* name;
        View recorded, asked;
        bool recordedInside;   // the whole shape lies inside the area drawn there
        bool askedInside;
    };
    const Case cases[] = {
        {"100 % to 25 %", {1.0, 0, 0, false}, {0.25, 0, 0, false}, true, true},
        {"100 % to 50 %", {1.0, 0, 0, false}, {0.5, 0, 0, false}, true, true},
        {"25 % to 100 %", {0.25, 0, 0, false}, {1.0, 0, 0, false}, true, true},
        {"100 % to 137 %", {1.0, 0, 0, false}, {1.37, 0, 0, false}, true, true},
        {"50 % to 200 %", {0.5, 0, 0, false}, {2.0, 0, 0, false}, true, true},
        {"100 % to 350 %", {1.0, 0, 0, false}, {3.5, 0, 0, false}, true, true},
        {"100 % to 400 %", {1.0, 0, 0, false}, {4.0, 0, 0, false}, true, true},
        {"scrolled by whole pixels", {1.0, 0, 0, false}, {1.0, -40, 60, false}, true, true},
        {"scrolled by parts of a pixel", {1.0, 0, 0, false}, {1.0, 7, -13, false}, true, true},
        {"zoomed and scrolled", {0.5, 33, -21, false}, {1.5, -17, 9, false}, true, true},
        {"under a colour transform", {1.0, 0, 0, false}, {2.0, 0, 0, true}, true, true},
        {"out of a colour transform", {1.0, 0, 0, true}, {0.75, 0, 0, false}, true, true},
        // Faces beyond the area drawn are left out of a walk: a record of
        // such a walk is not kept, nor asked again where they are left out.
        {"800 % (faces left out) to 100 %", {8.0, 0, 0, false}, {1.0, 0, 0, false}, false, true},
        {"100 % to 800 % (faces left out)", {1.0, 0, 0, false}, {8.0, 0, 0, false}, true, false},
        {"scrolled until faces are left out", {1.0, 0, 0, false}, {4.0, 1200, 0, false}, true, false},
    };
    // Faces of solid, half-transparent and gradient fills sharing sides, an
    // oval, and thick, thin and hairline strokes.
    TestShape shape;
    const uint16_t thick = shape.Line(Line(80, kBlue));
    const uint16_t thin = shape.Line(Line(20, 0x80402010u));
    const uint16_t hair = shape.Line(Line(1, kBlack));
    BuildKeptDrawingShape(shape, thick, thin, hair);

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DrawEdgeCache kept;
        auto draw = [&](const View& v, bool useKept, std::vector<std::string>* edges) {
            // The page shows 8000 by 5200 twips at 100 % and 2000 by 1300 at 400 %, which still
            // holds the shape. At 800 % it shows 1000 by 650 and the oval, reaching to 1400, is
            // cut.
            auto page = std::make_unique<Page>(400, 260, v.zoom);
            CDraw& d = *page->draw;
            // Negated, because scrolling the view to the right moves the shape to the left.
            MATRIX scroll{fixed1, 0, 0, fixed1, -v.dx, -v.dy};
            d.Concat(&scroll);
            if (v.transformed) {
                ColorTransform cx{0, 200, 10, 128, 40, 256, 0, 256, -30};
                cx.CalcFlags();
                d.Concat(&cx);
            }
            d.shapeEdges = useKept ? &kept : nullptr;
            d.DrawShape(&shape.s, false);
            *edges = KeptDrawingEdges(*d.renderer);
            page->Flush();
            return page;
        };
        // A first drawing records nothing; one in another state records
        // its calls, asked again from then on wherever the shape lies
        // inside the area drawn.
        std::vector<std::string> walkedThere, walkedHere, drawn[4];
        auto there = draw(c.recorded, false, &walkedThere);
        auto here = draw(c.asked, false, &walkedHere);
        const View* views[4] = {&c.recorded, &c.asked, &c.recorded, &c.asked};
        for (int k = 0; k < 4; ++k) {
            SCOPED_TRACE(k);
            auto page = draw(*views[k], true, &drawn[k]);
            EXPECT_EQ(drawn[k], k % 2 ? walkedHere : walkedThere);
            EXPECT_TRUE(SameBuffers((k % 2 ? here : there)->bits, page->bits));
            // The first drawing has no earlier state to differ from, so no calls may be recorded
            // yet.
            if (k == 0) {
                EXPECT_FALSE(kept.HoldsCalls());
            }
        }
        EXPECT_EQ(kept.HoldsCalls(), c.recordedInside || c.askedInside);
        // With the shape inside both views, drawing 1 records and 2 and 3 replay, which makes 2.
        // If only the asked view holds it, 1 records, 2 has to walk and 3 replays: 1. If only the
        // recorded view holds it, the calls aren't kept until drawing 2, and 3 can't use them: 0.
        EXPECT_EQ(kept.CallReplays(), c.recordedInside && c.askedInside ? 2u : c.askedInside ? 1u : 0u);
        // The views alternate, so no state comes twice running and no edge tape is played; the
        // replays counted above are of calls alone.
        EXPECT_EQ(kept.Replays(), 0u);
        EXPECT_GT(Painted(here->bits), 100);
        // An edit drops the record with the tapes.
        kept.Drop();
        EXPECT_FALSE(kept.HoldsCalls());
    }
}

} // namespace
