// The builders: a document shape drawn on the live stage gives the stage
// movie its geometry when asked (QXA_BuildEdges), so the stage paints it
// and hit tests it; the flag words choose fills, strokes, outlines, masks
// and selection looks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>

#include "AppFramework/SketchDoc.h"
#include "Geometry/Envelope.h"
#include "Geometry/ShapeHitTest.h"
#include "Geometry/ShapeJoin.h"
#include "Geometry/ShapeMerge.h"
#include "Geometry/ShapeRecords.h"
#include "Geometry/ShapeSelect.h"
#include "Geometry/tests/MergeTestSupport.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/DrawContext.h"
#include "ObjectStore/MediaBits.h"
#include "ObjectStore/MediaDocument.h"
#include "ObjectStore/MorphShape.h"
#include "ObjectStore/PicBitmap.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicShape.h"
#include "ObjectStore/PicSwf.h"
#include "ObjectStore/SharedQXBitmap.h"
#include "ObjectStore/SwfPage.h"
#include "ObjectStore/StageDisplayObject.h"
#include "ObjectStore/tests/TestDocument.h"
#include "Preferences/KSPreferences.h"
#include "Renderer/Draw.h"
#include "LiveStage/LiveStageDocument.h"
#include "LiveStage/ViewStage.h"
#include "Stage/core/StageCore.h"
#include "Stage/core/StageCoreLibrary.h"
#include "Stage/tests/LiveStageTestSupport.h"
#include "Stage/tests/ProbePageFixture.h"
#include "Utility/ConfigurationFolders.h"
#include "playerengine/BitBuffer.h"

namespace {

using livestagetest::Outliers;

// A shape tween of straight-sided records (twips): each record's start
// point and anchors at the start and at the end, its fill and line pair.
struct TweenRecord {
    std::vector<SPOINT> start, end;
    int fillStart = -1, fillEnd = -1, lineStart = -1, lineEnd = -1;
    bool curved = false;   // every other side a curve through a control point off the middle
};

void AddTweenRecord(CPicMorphShape& morph, const TweenRecord& r)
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
        c->anchorStart = r.start[i];
        c->anchorEnd = r.end[i];
        const bool curve = r.curved && i % 2 == 1;
        c->isLine = curve ? 0 : 1;
        auto control = [&](const SPOINT& a, const SPOINT& b) {
            return curve ? SPOINT{(a.x + b.x) / 2 + 400, (a.y + b.y) / 2 - 300} : SPOINT{(a.x + b.x) / 2, (a.y + b.y) / 2};
        };
        c->controlStart = control(r.start[i - 1], r.start[i]);
        c->controlEnd = control(r.end[i - 1], r.end[i]);
        segment->curves.AddTail(c);
    }
    morph.segments.AddTail(segment);
}

// The untouched envelope ring of a rectangle: from (xmin, ymax) along ymax,
// up the xmax side, back along ymin and down the xmin side.
void UntouchedRing(const SRECT& r, SPOINT ring[25])
{
    const SCOORD cx = (r.xmin + r.xmax) / 2, cy = (r.ymin + r.ymax) / 2;
    const SPOINT anchors[8] = {{r.xmin, r.ymax}, {cx, r.ymax}, {r.xmax, r.ymax}, {r.xmax, cy},
                               {r.xmax, r.ymin}, {cx, r.ymin}, {r.xmin, r.ymin}, {r.xmin, cy}};
    for (int i = 0; i < 8; ++i)
        ring[3 * i] = anchors[i];
    ring[24] = ring[0];
    for (int i = 0; i < 8; ++i)
        for (int k = 1; k <= 2; ++k)
            ring[3 * i + k] = SPOINT{ring[3 * i].x + (ring[3 * i + 3].x - ring[3 * i].x) * k / 3,
                                     ring[3 * i].y + (ring[3 * i + 3].y - ring[3 * i].y) * k / 3};
}

class BuildersPageView : public livestagetest::TestView {
public:
    explicit BuildersPageView(CPicPage* page) : m_page(page) {}
    CPicPage* PageObj() override { return m_page; }

private:
    CPicPage* m_page;
};

struct SplitLoop;

class LiveStageBuilders : public livestagetest::ProbePageOnLiveStage {
protected:

    // A square from (1000, 1000) to (3000, 3000) twips (moved right by dx):
    // fill 1 inside, and a line of the given width (none for 0) around it.
    // Each case painted by the stage and the renderer (figures printed).
    void ExpectSplitLoopsPaintAsTheRenderer(const std::vector<SplitLoop>& cases);
    CPicShape* Square(std::uint32_t colour, std::int16_t lineWidth, SCOORD dx = 0)
    {
        auto* square = new CPicShape(false);
        layer->AddChild(square);
        mergetest::AddSolidFills(&square->shape, 1, colour);
        std::uint16_t line = 0;
        if (lineWidth > 0) {
            SHAPE_LINE l;
            ShapeEmptyLine(&l);
            l.thickness = lineWidth;
            l.fill.color.all = 0xFF0000FFu;
            line = ShapeFindLine(&square->shape, &l);
        }
        for (const CURVE& c :
             {mergetest::LineTw(1000 + dx, 1000, 3000 + dx, 1000), mergetest::LineTw(3000 + dx, 1000, 3000 + dx, 3000),
              mergetest::LineTw(3000 + dx, 3000, 1000 + dx, 3000), mergetest::LineTw(1000 + dx, 3000, 1000 + dx, 1000)}) {
            EXPECT_EQ(mergetest::MergeCurve(&square->shape, c, line, 0, 1), 0);
        }
        SRECT changed;
        ShapeCalcUpdate(&square->shape, &changed);
        return square;
    }
    // Draws the object on the stage under `parent` (a new sprite when 0).
    StageDisplayObject* Draw(CPicShape* object, QXAtom parent = 0)
    {
        std::int64_t none[1] = {0};
        DrawContext ctx;
        ctx.player = player;
        ctx.parentKey = parent ? parent : player->CreateASObject("kesto.display.Sprite", 0, none);
        object->stageDraw(&ctx);
        return object->ActiveObjectForView(nullptr);
    }
    // The geometry of the display object's content, built when not yet.
    const stagecore::ExternalShape& Built(StageDisplayObject* display)
    {
        stagecore::Player* core = stagecore::Player::Of(player->GetPlayer());
        const QXAtom content = display->content();
        stagecore::DisplayNode* node = core->NodeOf(content);
        static const stagecore::ExternalShape none;
        if (!node || !node->shape)
            return none;
        core->BuildShape(core->heap().ObjectOf(content), static_cast<std::uint32_t>(node->flag1));
        return *node->shape;
    }
    // The display object's flag words set, its geometry built again.
    const stagecore::ExternalShape& BuiltWith(StageDisplayObject* display, CPicShape* shape, std::uint32_t flags)
    {
        SRECT bounds = shape->strokeBounds;
        display->Shape().SetFlagsAndBounds(static_cast<long>(flags), 0, bounds, false, 0);
        return Built(display);
    }

    // The stage builds `shape` through the drag under way: its flag words
    // with `drag` added.
    void BuildThroughDrag(CPicShape* shape, std::uint32_t drag)
    {
        player->buildEdgesHook = [this, shape, drag](std::int64_t, std::uint32_t flags, void*) {
            SRECT none;
            RectSetEmpty(&none);
            player->BuildShape(shape, &shape->shape, shape->matrix, flags | drag, none);
        };
    }
    // An envelope drag on `square` (a Square()): its ymax side pulled out by
    // 700 twips, its xmax side pushed in by 500, the stage building it through
    // the envelope; `bent` is given the renderer's copy, the envelope applied
    // to a copy of the geometry.
    void EnvelopeDrag(CPicShape* square, SHAPE& bent)
    {
        const SRECT r{1000, 3000, 1000, 3000};
        SPOINT ring[25];
        UntouchedRing(r, ring);
        for (const int i : {2, 3, 4})
            ring[i].y += 700;
        for (const int i : {8, 9, 10})
            ring[i].x -= 500;
        player->SetEnvelopePointsAndDomain(ring, &r, &r, nullptr);
        BuildThroughDrag(square, 0x2000000u);
        ShapeInit(&bent, nullptr);
        ShapeFindFill(&bent, &square->shape.fills[0]);
        ASSERT_EQ(ShapeMerge(&square->shape, &bent, 3), 0);
        CObArray edges;
        SetupEnvelopeEdges(&bent, &edges);
        DoEnvelope(&edges, ring, &r);
        ClearEnvelopeEdges(&edges);
    }
    // The view of (0, 0) to (4000, 4000) twips over white, w × w pixels:
    // `object` painted into `staged` by the stage, and into `rendered` by
    // the renderer, where `paint` draws on a full-quality drawing of it.
    void PaintBoth(CPicObj* object, std::int32_t w, CBitBuffer& staged, CBitBuffer& rendered,
                   const std::function<void(CDrawBits&)>& paint)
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
        paint(draw);
        draw.DrawFlush();
    }

    // The same, the renderer drawing `object` itself.
    void PaintBoth(CPicObj* object, std::int32_t w, CBitBuffer& staged, CBitBuffer& rendered)
    {
        PaintBoth(object, w, staged, rendered, [&](CDrawBits& draw) { object->Draw(&draw); });
    }

    // `object` painted at 100 and 200 % by the stage and by the renderer
    // (where `paint` draws `marked`) lands within 0.01 % of the pixels;
    // then, `marked`'s join marks cleared, the renderer caps those ends with
    // the style's caps: more than 4 pixels change where `capsMatter`, none
    // otherwise. `what` names the case in the figures printed.
    void ExpectJoinMarksPaintAsTheRenderer(CPicObj* object, SHAPE* marked, const char* what, bool capsMatter,
                                           const std::function<void(CDrawBits&)>& paint)
    {
        for (const int scale : {1, 2}) {
            SCOPED_TRACE(scale);
            const std::int32_t w = 200 * scale;
            CBitBuffer staged, rendered;
            ASSERT_NO_FATAL_FAILURE(PaintBoth(object, w, staged, rendered, paint));
            const double apart = Outliers(staged, rendered);
            std::printf("%s at %d00 %%: %.0f px apart\n", what, scale, apart * w * w);
            EXPECT_LE(apart, 0.0001);
            QTREE_ITER iter;
            QTreeIterInit(&iter, &marked->qtree, 0, nullptr);
            while (SHAPE_EDGE* e = ShapeEdgeIterNext(&iter))
                e->curve.userFlags &= static_cast<std::uint8_t>(~(SHAPE_EDGE::joinStart | SHAPE_EDGE::joinEnd));
            CBitBuffer unmarked, ignored;
            ASSERT_NO_FATAL_FAILURE(PaintBoth(object, w, ignored, unmarked, paint));
            CheckShapeMultipleJoin(marked);
            const double marksDo = Outliers(unmarked, rendered);
            std::printf("%s at %d00 %%: the marks change %.0f px\n", what, scale, marksDo * w * w);
            if (capsMatter) {
                EXPECT_GT(marksDo * w * w, 4.0);
            } else {
                EXPECT_EQ(marksDo, 0.0);
            }
        }
    }

    // `square` moved by its own matrix by whole twips that are no whole
    // quarter pixel (1, 3, 7; 0 for the measure) paints on the stage at 100
    // and 200 % as the renderer paints `bent` under that matrix (`what`
    // names it in the figures printed); its matrix is put back after.
    void ExpectMovedByTwipsPaintsAs(CPicShape* square, SHAPE& bent, const char* what)
    {
        for (const SCOORD by : {0, 1, 3, 7}) {
            SCOPED_TRACE(by);
            MatrixIdentity(&square->matrix);
            square->matrix.tx = by;
            square->matrix.ty = by;
            for (const int scale : {1, 2}) {
                SCOPED_TRACE(scale);
                const std::int32_t w = 200 * scale;
                CBitBuffer staged, rendered;
                ASSERT_NO_FATAL_FAILURE(PaintBoth(square, w, staged, rendered, [&](CDrawBits& draw) {
                    draw.ConcatGeom(&square->matrix);
                    draw.DrawShape(&bent, false);
                    draw.RemoveGeom();
                }));
                const double apart = Outliers(staged, rendered);
                std::printf("%s, moved %d twips at %d00 %%: %.4f %% outliers\n", what, by, scale, apart * 100);
                EXPECT_LE(apart, 0.0001);
            }
        }
        MatrixIdentity(&square->matrix);
    }
};

// The road end to end: the document's square is hit on the stage where it
// is filled and stroked, and missed around it; its geometry is asked for
// once, and again after the shape tells the stage of a change.
TEST_F(LiveStageBuilders, ADocumentShapeOnTheStageIsHitWhereItIsDrawn)
{
    CPicShape* square = Square(0xFFFF0000u, 40);
    StageDisplayObject* display = Draw(square);
    ASSERT_TRUE(display);
    SketchDocLiveStage& tree = manager->Document();
    struct Case {
        SPOINT at;
        bool hit;
    };
    for (const Case& c : {Case{{2000, 2000}, true}, Case{{1010, 2000}, true}, Case{{990, 2000}, true},
                          Case{{900, 2000}, false}, Case{{3200, 3200}, false}, Case{{2000, 4000}, false}}) {
        EXPECT_EQ(tree.StageHitTest(square, c.at), c.hit) << c.at.x << ", " << c.at.y;
    }
    const stagecore::ExternalShape& shape = Built(display);
    ASSERT_EQ(shape.fills.size(), 1u);
    ASSERT_EQ(shape.lines.size(), 1u);
    EXPECT_EQ(shape.fills[0].color.all, 0xFFFF0000u);
    EXPECT_EQ(shape.lines[0].thickness, 40);
    ASSERT_EQ(shape.edges.size(), 4u);
    int paths = 0;
    for (const stagecore::ShapeEdge& e : shape.edges) {
        paths += e.newPath ? 1 : 0;
        EXPECT_TRUE(e.straight);
        EXPECT_EQ(e.line, 1);
        EXPECT_EQ((e.fill0 == 1) + (e.fill1 == 1), 1) << "filled on one side";
        EXPECT_EQ(e.control.x, (e.start.x + e.end.x) / 2) << "a straight edge's midpoint";
    }
    EXPECT_EQ(paths, 1) << "one path around the loop";

    // A change of the geometry reaches the stage through the display shape.
    mergetest::AddSolidFills(&square->shape, 1, 0xFF00FF00u);
    ASSERT_EQ(mergetest::MergeCurve(&square->shape, mergetest::LineTw(1000, 1000, 3000, 3000), 0, 2, 1), 0);
    SRECT changed;
    ShapeCalcUpdate(&square->shape, &changed);
    square->UpdateSelf(player);
    EXPECT_EQ(Built(display).edges.size(), 5u) << "built again after the change";
}

// The stage paints the square into a view's buffer: its red inside, the
// blue stroke on its edge, nothing around it.
TEST_F(LiveStageBuilders, TheStagePaintsADocumentShapeIntoTheViewsBuffer)
{
    BuildersPageView view(page);
    ASSERT_EQ(doc.GetPlayerForView(&view), player);
    CPicShape* square = Square(0xFFFF0000u, 40);
    ASSERT_TRUE(Draw(square, player->ViewRoot(&view)));
    CBitBuffer buffer;
    ASSERT_TRUE(buffer.CreateBits(200, 200));
    player->SetViewAndBitmap(&view, &buffer);
    player->QXP_DoPlay();
    EXPECT_EQ(buffer.Pixel(100, 100), 0xFFFF0000u);
    EXPECT_EQ(buffer.Pixel(49, 100), 0xFF0000FFu) << "the stroke on the left side";
    EXPECT_EQ(buffer.Pixel(47, 100), 0u);
    EXPECT_EQ(buffer.Pixel(20, 20), 0u);
    player->SetViewAndBitmap(&view, nullptr);
    doc.ReleasePlayerForView(&view);
}

// The flag words: outline, mask, fills with selection, strokes with and
// without highlight.
TEST_F(LiveStageBuilders, TheFlagWordsChooseWhatIsBuilt)
{
    CPicShape* square = Square(0x80FF0000u, 20);
    StageDisplayObject* display = Draw(square);
    ASSERT_TRUE(display);

    const stagecore::ExternalShape& outline = BuiltWith(display, square, 0x80000000u);
    ASSERT_EQ(outline.lines.size(), 1u);
    EXPECT_TRUE(outline.fills.empty());
    EXPECT_EQ(outline.lines[0].thickness, 1) << "a hairline";
    EXPECT_EQ(outline.lines[0].fill.color.all, 0xFFFFFFFFu);
    EXPECT_EQ(outline.edges.size(), 4u);

    const stagecore::ExternalShape& mask = BuiltWith(display, square, 0x1000000u);
    ASSERT_EQ(mask.fills.size(), 1u);
    EXPECT_EQ(mask.fills[0].color.rgb.alpha, 255) << "an opaque silhouette";
    EXPECT_EQ(mask.edges.size(), 4u);

    // Fills with selection: n styles as they are, then n opaque; the whole
    // shape selected puts every filled side on the opaque copy.
    const stagecore::ExternalShape& fills = BuiltWith(display, square, 0x20000000u);
    ASSERT_EQ(fills.fills.size(), 2u);
    EXPECT_EQ(fills.fills[0].color.rgb.alpha, 0x80);
    EXPECT_EQ(fills.fills[1].color.rgb.alpha, 255);
    for (const stagecore::ShapeEdge& e : fills.edges) {
        EXPECT_EQ(std::max(e.fill0, e.fill1), 1);
        EXPECT_EQ(e.line, 0);
    }
    square->SetSelected(true);
    for (const stagecore::ShapeEdge& e : BuiltWith(display, square, 0x20000000u).edges) {
        EXPECT_EQ(std::max(e.fill0, e.fill1), 2) << "the opaque copy";
    }
    square->SetSelected(false);

    // Strokes: a plain section and a highlight section; without an active
    // view nothing; with one the unselected edges go to the plain one, the
    // selected to the highlight one, whose one-pixel line is 80 twips wide.
    EXPECT_TRUE(BuiltWith(display, square, 0x10000000u).lines.empty()) << "no active view";
    livestagetest::TestView view;
    player->SetActiveView(&view);
    struct Case {
        bool selected;
        std::int32_t line;   // of every edge: 1 the plain section's, 2 the highlight's
    };
    for (const Case& c : {Case{false, 1}, Case{true, 2}}) {
        square->SetSelected(c.selected);
        const stagecore::ExternalShape& strokes = BuiltWith(display, square, 0x10000000u);
        ASSERT_EQ(strokes.lines.size(), 2u);
        EXPECT_EQ(strokes.lines[0].thickness, 20);
        EXPECT_EQ(strokes.lines[1].thickness, 80) << "the highlight copy of a 1-pixel line";
        ASSERT_EQ(strokes.edges.size(), 4u) << c.selected;
        for (const stagecore::ShapeEdge& e : strokes.edges) {
            EXPECT_EQ(e.line, c.line);
            EXPECT_EQ(e.fill0 + e.fill1, 0);
        }
    }
    EXPECT_TRUE(BuiltWith(display, square, 0x10000000u | 0x80000000u).lines.empty()) << "the sign bit: none";
    square->SetSelected(false);
    player->SetActiveView(nullptr);
}

// Outline-mode fills: unselected edges take the thin line, selected ones
// the wide line, and a run ends where the selected state changes (the
// first edge of each run starts a path). The square's sides selected in
// turn: none, all, two facing ones (four runs), two meeting ones.
TEST_F(LiveStageBuilders, OutlineModeFillRunsEndWhereTheSelectionChanges)
{
    CPicShape* square = Square(0xFFFF0000u, 20);
    StageDisplayObject* display = Draw(square);
    ASSERT_TRUE(display);
    auto side = [](const SHAPE_EDGE* e) -> char {
        const SPOINT a = e->curve.anchor1, b = e->curve.anchor2;
        const SCOORD low = 1000 << shapeUnitShift;
        if (a.y == b.y)
            return a.y == low ? 't' : 'b';
        return a.x == low ? 'l' : 'r';
    };
    const struct {
        const char* selected;   // the sides selected: t(op), b(ottom), l(eft), r(ight)
        int minRuns, maxRuns;   // a run split by the loop's start counts twice
    } cases[] = {{"", 1, 1}, {"tblr", 1, 1}, {"tb", 4, 4}, {"tr", 2, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.selected);
        QTREE_ITER iter;
        QTreeIterInit(&iter, &square->shape.qtree, 0, nullptr);
        while (SHAPE_EDGE* e = ShapeEdgeIterNext(&iter))
            ShapeEdgeSelectLine(&square->shape, e, std::string(c.selected).find(side(e)) != std::string::npos);
        square->CalcUpdateSelf();
        const stagecore::ExternalShape& built = BuiltWith(display, square, 0xA0000000u);
        ASSERT_EQ(built.lines.size(), 2u);
        EXPECT_EQ(built.lines[0].thickness, 20);
        EXPECT_EQ(built.lines[1].thickness, 60);
        ASSERT_EQ(built.edges.size(), 4u);
        int runs = 0, wide = 0;
        for (std::size_t i = 0; i < built.edges.size(); ++i) {
            const stagecore::ShapeEdge& e = built.edges[i];
            EXPECT_EQ(e.fill0 + e.fill1, 0);
            wide += e.line == 2;
            runs += e.newPath;
            if (i == 0 || e.line != built.edges[i - 1].line) {
                EXPECT_TRUE(e.newPath) << "edge " << i << " of line " << e.line << " after line "
                                       << (i ? built.edges[i - 1].line : 0);
            }
        }
        EXPECT_EQ(wide, static_cast<int>(std::string(c.selected).size()));
        EXPECT_GE(runs, c.minRuns);
        EXPECT_LE(runs, c.maxRuns);
    }
}

// Painted on the stage: an outline-mode fill with two facing sides
// selected draws those sides wide and the others thin, all four whole.
TEST_F(LiveStageBuilders, AnOutlineModeFillPaintsItsSelectedSidesWide)
{
    BuildersPageView view(page);
    ASSERT_EQ(doc.GetPlayerForView(&view), player);
    CPicShape* square = Square(0xFFFF0000u, 20);
    StageDisplayObject* display = Draw(square, player->ViewRoot(&view));
    ASSERT_TRUE(display);
    QTREE_ITER iter;
    QTreeIterInit(&iter, &square->shape.qtree, 0, nullptr);
    while (SHAPE_EDGE* e = ShapeEdgeIterNext(&iter))
        ShapeEdgeSelectLine(&square->shape, e, e->curve.anchor1.y == e->curve.anchor2.y);
    square->CalcUpdateSelf();
    ASSERT_EQ(BuiltWith(display, square, 0xA0000000u).edges.size(), 4u);
    CBitBuffer buffer;
    ASSERT_TRUE(buffer.CreateBits(200, 200));
    player->SetViewAndBitmap(&view, &buffer);
    player->QXP_DoPlay();
    // The ink (alpha) across a side, 10 pixels either way of it, at its
    // middle and near each end.
    auto across = [&](bool horizontal, int at, int along) {
        int ink = 0;
        for (int d = -10; d <= 10; ++d)
            ink += horizontal ? buffer.Pixel(along, at + d) >> 24 : buffer.Pixel(at + d, along) >> 24;
        return ink;
    };
    std::uint64_t sum = 0;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 200; ++x)
            sum = sum * 31 + buffer.Pixel(x, y);
    std::printf("outline fill, top and bottom selected: top %d, bottom %d, left %d, right %d; pixels %016llx\n",
                across(true, 50, 100), across(true, 150, 100), across(false, 50, 100), across(false, 150, 100),
                static_cast<unsigned long long>(sum));
    for (const int along : {60, 100, 140}) {
        SCOPED_TRACE(along);
        const int thin = across(false, 50, along);
        EXPECT_GT(thin, 0) << "the left side drawn";
        EXPECT_GT(across(false, 150, along), 0) << "the right side drawn";
        EXPECT_GE(across(true, 50, along), 2 * thin) << "the top side wide";
        EXPECT_GE(across(true, 150, along), 2 * thin) << "the bottom side wide";
    }
    player->SetViewAndBitmap(&view, nullptr);
    doc.ReleasePlayerForView(&view);
}

// Gradients keep their kind: a radial one with a focal point is sent as
// focal (its focal point kept), without one as plain radial.
TEST_F(LiveStageBuilders, RadialGradientsAreSentAsFocalOnlyWithAFocalPoint)
{
    for (const std::int16_t focal : {std::int16_t(0), std::int16_t(-64)}) {
        CPicShape* square = Square(0xFFFF0000u, 0);
        SHAPE_FILL& fill = square->shape.fills[0];
        fill.style = SHAPE_FILL::fillRadialGradient;
        fill.gradCount = 2;
        fill.posArray[0] = 0;
        fill.posArray[1] = 255;
        fill.colorArray[0].all = 0xFF000000u;
        fill.colorArray[1].all = 0xFFFFFFFFu;
        fill.focalPoint = focal;
        MatrixIdentity(&fill.matrix);
        const stagecore::ExternalShape& built = Built(Draw(square));
        ASSERT_EQ(built.fills.size(), 1u);
        EXPECT_EQ(built.fills[0].style, SHAPE_FILL::fillRadialGradient);
        EXPECT_EQ(built.fills[0].focalPoint, focal);
        EXPECT_EQ(built.fills[0].gradCount, 2);
        EXPECT_EQ(built.fills[0].colorArray[1].all, 0xFFFFFFFFu);
    }
}

// An object drawn alone into a bitmap goes through an export of its own:
// painted over the background through the matrix, and afterwards the
// object has no display objects left of it and the export is closed.
TEST_F(LiveStageBuilders, AnObjectDrawnIntoABitmapIsPaintedThroughAnExportOfItsOwn)
{
    CPicShape* square = Square(0xFFFF0000u, 0);
    CBitBuffer bitmap;
    ASSERT_TRUE(bitmap.CreateBits(200, 200));
    MATRIX toPixels{fixed1, 0, 0, fixed1, 0, 0};   // twenty twips a pixel
    SRGB white;
    white.all = 0xFFFFFFFFu;
    player->DrawObject(square, &toPixels, &bitmap, white);
    EXPECT_EQ(bitmap.Pixel(100, 100), 0xFFFF0000u);
    EXPECT_EQ(bitmap.Pixel(20, 20), 0xFFFFFFFFu) << "the background around it";
    EXPECT_EQ(bitmap.Pixel(170, 100), 0xFFFFFFFFu);
    EXPECT_TRUE(square->StageDisplayList().empty());
    EXPECT_EQ(square->ActiveObjectForView(nullptr), nullptr);
    EXPECT_EQ(player->ExportDepth(), 0u);
    EXPECT_EQ(bitmap.LockCount(), 0);

    // Moved by the matrix; a shape already on a view keeps its display object.
    StageDisplayObject* shown = Draw(square);
    ASSERT_TRUE(shown);
    MATRIX moved{fixed1, 0, 0, fixed1, -800, 0};
    player->DrawObject(square, &moved, &bitmap, white);
    EXPECT_EQ(bitmap.Pixel(15, 100), 0xFFFF0000u);
    EXPECT_EQ(bitmap.Pixel(130, 100), 0xFFFFFFFFu);
    EXPECT_EQ(square->StageDisplayList(), std::vector<StageDisplayObject*>{shown});
    EXPECT_EQ(square->ActiveObjectForView(nullptr), shown);
}

// A selection (two squares apart) is painted together through an export of
// its own; afterwards the squares are as they were: one not on the stage,
// one still showing its view's display object.
TEST_F(LiveStageBuilders, ASelectionIsPaintedTogetherAndLeavesItsObjectsAsTheyWere)
{
    CPicShape* red = Square(0xFFFF0000u, 0);
    CPicShape* green = Square(0xFF00FF00u, 0, 3000);
    StageDisplayObject* shown = Draw(green);
    ASSERT_TRUE(shown);
    CBitBuffer bitmap;
    ASSERT_TRUE(bitmap.CreateBits(300, 200));
    MATRIX toPixels{fixed1, 0, 0, fixed1, 0, 0};
    SRGB white;
    white.all = 0xFFFFFFFFu;
    livestagetest::ListWalk walk({red, green});
    player->DrawSelection(&walk, &toPixels, &bitmap, white);
    EXPECT_EQ(bitmap.Pixel(100, 100), 0xFFFF0000u);
    EXPECT_EQ(bitmap.Pixel(250, 100), 0xFF00FF00u);
    EXPECT_EQ(bitmap.Pixel(20, 20), 0xFFFFFFFFu) << "the background around them";
    EXPECT_EQ(bitmap.Pixel(175, 100), 0xFFFFFFFFu) << "and between them";
    EXPECT_TRUE(red->StageDisplayList().empty());
    EXPECT_EQ(red->ActiveObjectForView(nullptr), nullptr);
    EXPECT_EQ(green->StageDisplayList(), std::vector<StageDisplayObject*>{shown});
    EXPECT_EQ(player->ExportDepth(), 0u);
    EXPECT_EQ(bitmap.LockCount(), 0);

    // Nothing to walk: the background only.
    livestagetest::ListWalk none({});
    player->DrawSelection(&none, &toPixels, &bitmap, white);
    EXPECT_EQ(bitmap.Pixel(100, 100), 0xFFFFFFFFu);
}

// The document showing tab order reaches the stage movie: the compiled
// clip on the view's page gets its label with its relative tab index, and
// loses it when the labels are turned off.
TEST_F(LiveStageBuilders, TheDocumentsTabOrderModeLabelsTheClipsOnTheViewsPage)
{
    auto* item = new CSwfPage;
    item->Create(&doc, true);
    item->SetLabel(u"Clip");
    item->mediaNumber = 1;
    item->SetMovieRect(SRECT{0, 2000, 0, 1000});
    CPicSwf* clip = item->MakeInstance();
    ASSERT_TRUE(clip);
    layer->AddChild(clip);
    clip->SetAccessibiltyInfoDirect(false, CString(), CString(), CString(), CString(u"4"), false, false);
    BuildersPageView view(page);
    player->AddView(&view);
    ViewStage* stage = player->ViewStageOf(&view);
    ASSERT_TRUE(stage);
    stage->SetPage(page);
    DrawContext context;
    context.player = player;
    context.parentKey = stage->Levels()[0].sprite;
    StageDisplayObject* display = clip->CreateDisplayObject(&context);
    ASSERT_TRUE(display);
    stagecore::Player* core = stagecore::Player::Of(player->GetPlayer());

    doc.SetTabOrderMode(2);
    ASSERT_TRUE(core->NodeOf(display->Atom()));
    EXPECT_EQ(core->NodeOf(display->Atom())->tabLabel, 4);
    doc.SetTabOrderMode(1);
    EXPECT_EQ(core->NodeOf(display->Atom())->tabLabel, 0);
    player->RemoveView(&view);
    delete clip;
    ForgetMediaDocument(&doc);
}

// An 8-bit bitmap is painted through a 32-bit copy and mapped to its own
// colours.
TEST_F(LiveStageBuilders, AnEightBitBitmapTakesThePaintingInItsOwnColours)
{
    CPicShape* square = Square(0xFFFF0000u, 0);
    SColorTable table{};
    table.n = 3;
    table.colors[0].all = 0xFF000000u;
    table.colors[1].all = 0xFFFFFFFFu;
    table.colors[2].all = 0xFFF00000u;
    CBitBuffer bitmap;
    ASSERT_TRUE(bitmap.CreateBits(200, 200, 8, &table));
    MATRIX toPixels{fixed1, 0, 0, fixed1, 0, 0};
    SRGB white;
    white.all = 0xFFFFFFFFu;
    player->DrawObject(square, &toPixels, &bitmap, white);
    ASSERT_EQ(bitmap.depth(), 8);
    EXPECT_EQ(bitmap.Row8(100)[100], 2) << "red: the nearest entry";
    EXPECT_EQ(bitmap.Row8(20)[20], 1) << "the white background";
    EXPECT_EQ(bitmap.LockCount(), 0);
    EXPECT_EQ(player->ExportDepth(), 0u);
}

// A sprite sheet lays frames out in one bitmap, each at its matrix; the
// objects are left as they were.
TEST_F(LiveStageBuilders, ASpriteSheetPaintsEachFrameAtItsPlace)
{
    CPicShape* square = Square(0xFFFF0000u, 0);
    CBitBuffer sheet;
    ASSERT_TRUE(sheet.CreateBits(400, 200));
    SRGB white;
    white.all = 0xFFFFFFFFu;
    player->BeginSpriteSheetExport(&sheet, white, true);
    ASSERT_TRUE(player->ExportStage());
    player->AddFrameToSpriteSheet(square, 0, MATRIX{fixed1, 0, 0, fixed1, 0, 0});
    player->AddFrameToSpriteSheet(square, 0, MATRIX{fixed1, 0, 0, fixed1, 4000, 0});
    EXPECT_EQ(player->ExportStage()->SpriteSheetFrames().size(), 2u);
    player->FinishSpriteSheetExport();
    EXPECT_EQ(sheet.Pixel(100, 100), 0xFFFF0000u) << "the first frame";
    EXPECT_EQ(sheet.Pixel(300, 100), 0xFFFF0000u) << "the second, 200 pixels on";
    EXPECT_EQ(sheet.Pixel(200, 100), 0xFFFFFFFFu);
    EXPECT_TRUE(square->StageDisplayList().empty());
    EXPECT_EQ(square->ActiveObjectForView(nullptr), nullptr);
    EXPECT_EQ(player->ExportDepth(), 0u);

    player->BeginSpriteSheetExport(nullptr, white, false);
    EXPECT_EQ(player->ExportDepth(), 1u) << "opened without a bitmap";
    player->FinishSpriteSheetExport();
    EXPECT_EQ(player->ExportDepth(), 0u);
}

// A movie's frames are painted one by one through the movie's matrix, from
// what the export's view stage shows.
TEST_F(LiveStageBuilders, AMovieExportPaintsEachFrameThroughItsMatrix)
{
    CPicShape* square = Square(0xFFFF0000u, 0);
    CBitBuffer frame;
    ASSERT_TRUE(frame.CreateBits(200, 200));
    SRGB white;
    white.all = 0xFFFFFFFFu;
    MATRIX half{fixed1 / 2, 0, 0, fixed1 / 2, 0, 0};
    player->BeginMovieExport(&half, &frame, white);
    ASSERT_TRUE(player->ExportStage());
    player->ExportStage()->SetPage(square);
    player->DrawFrame(0);
    EXPECT_EQ(frame.Pixel(50, 50), 0xFFFF0000u) << "half size: from 25 to 75 pixels";
    EXPECT_EQ(frame.Pixel(100, 100), 0xFFFFFFFFu);
    player->EndExport();
    EXPECT_TRUE(square->StageDisplayList().empty());
    EXPECT_EQ(player->ExportDepth(), 0u);
}

// Exports nest: the inner one's end gives the outer one its view stage back.
TEST_F(LiveStageBuilders, NestedExportsRestoreTheOuterOne)
{
    EXPECT_EQ(player->ExportStage(), nullptr);
    player->BeginExport();
    ViewStage* outer = player->ExportStage();
    ASSERT_TRUE(outer);
    EXPECT_NE(outer->Atom(), 0) << "an extra view root of the stage movie";
    player->BeginExport();
    EXPECT_NE(player->ExportStage(), outer);
    EXPECT_EQ(player->ExportDepth(), 2u);
    player->EndExport();
    EXPECT_EQ(player->ExportStage(), outer);
    player->EndExport();
    EXPECT_EQ(player->ExportStage(), nullptr);
    EXPECT_EQ(player->ExportDepth(), 0u);
}

// A special stroke is built as the areas it covers: its edges carry no
// line, and the expanded strokes (kept in the shape for the next build)
// follow as a section of fills.
TEST_F(LiveStageBuilders, ASpecialStrokeIsBuiltAsTheAreasItCovers)
{
    CPicShape* square = Square(0xFFFF0000u, 60);
    square->shape.lines[0].style = SHAPE_LINE::lineDashed;
    square->shape.lines[0].param1 = 120;   // dash
    square->shape.lines[0].param2 = 120;   // gap
    ASSERT_EQ(square->strokeOutlineShape.nEdges, 0);
    const stagecore::ExternalShape& built = Built(Draw(square));
    ASSERT_GT(built.edges.size(), 8u) << "the square, then the dashes";
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(built.edges[i].line, 0) << "the dashed edges carry no line";
    }
    for (std::size_t i = 4; i < built.edges.size(); ++i) {
        const stagecore::ShapeEdge& e = built.edges[i];
        EXPECT_TRUE(e.line > 0 || std::max(e.fill0, e.fill1) > 1) << "a dash is drawn";
        if (e.line > 0) {
            EXPECT_EQ(built.lines[static_cast<std::size_t>(e.line - 1)].thickness, 60);
        }
    }
    EXPECT_GT(square->strokeOutlineShape.nEdges, 0) << "kept for the next build";

    // The strokes alone: the dashes in place of the dashed edges.
    livestagetest::TestView view;
    player->SetActiveView(&view);
    const stagecore::ExternalShape& strokes = BuiltWith(Draw(square), square, 0x10000000u);
    player->SetActiveView(nullptr);
    ASSERT_GT(strokes.edges.size(), 4u);
    for (const stagecore::ShapeEdge& e : strokes.edges) {
        EXPECT_TRUE(e.line > 0 || std::max(e.fill0, e.fill1) > 0) << "only dashes";
        if (e.line > 0) {
            EXPECT_EQ(strokes.lines[static_cast<std::size_t>(e.line - 1)].thickness, 60);
        }
    }
}

// A video without a picture shows a crossed box over the instance's
// bounds: three sides, then the two diagonals joined by the left side.
TEST_F(LiveStageBuilders, AVideoWithoutAPictureShowsACrossedBox)
{
    CPicShape* square = Square(0xFFFF0000u, 0);
    StageDisplayObject* display = Draw(square);
    ASSERT_TRUE(display);
    player->buildEdgesHook = [&](std::int64_t, std::uint32_t, void*) { player->BuildVideo(square, nullptr); };
    const stagecore::ExternalShape& box = BuiltWith(display, square, 0);
    player->buildEdgesHook = nullptr;
    ASSERT_EQ(box.lines.size(), 1u);
    EXPECT_TRUE(box.fills.empty());
    EXPECT_EQ(box.lines[0].fill.color.all, 0xFF000000u) << "black";
    ASSERT_EQ(box.edges.size(), 6u);
    const SPOINT corner[6][2] = {{{1000, 1000}, {3000, 1000}}, {{3000, 1000}, {3000, 3000}}, {{3000, 3000}, {1000, 3000}},
                                 {{3000, 3000}, {1000, 1000}}, {{1000, 1000}, {1000, 3000}}, {{1000, 3000}, {3000, 1000}}};
    for (int i = 0; i < 6; ++i) {
        const stagecore::ShapeEdge& e = box.edges[static_cast<std::size_t>(i)];
        EXPECT_EQ(e.newPath, i == 0 || i == 3) << i;
        EXPECT_EQ(e.start.x, corner[i][0].x) << i;
        EXPECT_EQ(e.start.y, corner[i][0].y) << i;
        EXPECT_EQ(e.end.x, corner[i][1].x) << i;
        EXPECT_EQ(e.end.y, corner[i][1].y) << i;
        EXPECT_EQ(e.line, 1);
    }
    EXPECT_EQ(box.edges[3].control.x, 2000) << "a diagonal's midpoint";
}

// A bitmap fill of a document shape paints the item's shared pixels: the
// stage's shape holds the shared bitmap locked while it keeps the style and
// gives the lock back when it lets it go; the bitmap then waits on the
// released list of its item.
TEST_F(LiveStageBuilders, ABitmapFillPaintsTheItemsSharedPixelsWhileTheStageHoldsThem)
{
    auto* item = new CMediaBits;
    ASSERT_TRUE(item->bitmap.Create(SBitmapCore::format32, 10, 10, nullptr));
    for (int y = 0; y < 10; ++y)
        std::fill_n(reinterpret_cast<std::uint32_t*>(item->bitmap.bits + y * item->bitmap.rowBytes), 10, 0xFF00FF00u);
    item->compressionKind = CMediaBits::kLossless;
    CPicShape* square = Square(0xFFFF0000u, 0);
    SHAPE_FILL& fill = square->shape.fills[0];
    fill.style = SHAPE_FILL::fillBitmap | SHAPE_FILL::bitmapIsClipped;
    fill.media = item;
    fill.matrix = MATRIX{200 << 16, 0, 0, 200 << 16, 1000, 1000};   // each pixel 200 twips, over the square
    BuildersPageView view(page);
    ASSERT_EQ(doc.GetPlayerForView(&view), player);
    StageDisplayObject* display = Draw(square, player->ViewRoot(&view));
    ASSERT_TRUE(display);
    CBitBuffer buffer;
    ASSERT_TRUE(buffer.CreateBits(200, 200));
    player->SetViewAndBitmap(&view, &buffer);
    player->QXP_DoPlay();
    EXPECT_EQ(buffer.Pixel(100, 100), 0xFF00FF00u) << std::hex << buffer.Pixel(100, 100);
    EXPECT_EQ(buffer.Pixel(20, 20), 0u);
    SharedQXBitmap* shared = item->sharedBitmap;
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(shared->LockCount(), 2) << "the item's lock and the stage's";

    // The stage lets the style go: its lock comes back through the host.
    stagecore::Player* core = stagecore::Player::Of(player->GetPlayer());
    stagecore::DisplayNode* node = core->NodeOf(display->content());
    ASSERT_TRUE(node && node->shape);
    node->shape->Clear();
    EXPECT_EQ(shared->LockCount(), 1);
    const auto& released = SharedQXBitmap::Released();
    EXPECT_NE(std::find(released.begin(), released.end(), shared), released.end());
    player->SetViewAndBitmap(&view, nullptr);
    doc.ReleasePlayerForView(&view);
    fill.style = SHAPE_FILL::fillSolid;
    fill.media = nullptr;
    delete item;
    EXPECT_TRUE(std::find(released.begin(), released.end(), shared) == released.end());
}

// A bitmap style that has lost its pixels is sent as a solid fill of
// blue at alpha 0, so the stage paints nothing there.
TEST_F(LiveStageBuilders, ABitmapFillWithoutPixelsIsSentAsATransparentSolidFill)
{
    CPicShape* square = Square(0xFFFF0000u, 0);
    SHAPE_FILL& fill = square->shape.fills[0];
    fill.style = SHAPE_FILL::fillBitmap;
    fill.media = nullptr;
    StageDisplayObject* display = Draw(square);
    ASSERT_TRUE(display);
    const stagecore::ExternalShape& built = BuiltWith(display, square, 0);
    ASSERT_EQ(built.fills.size(), 1u);
    EXPECT_EQ(built.fills[0].style, SHAPE_FILL::fillSolid);
    EXPECT_EQ(built.fills[0].color.rgb.red, 0);
    EXPECT_EQ(built.fills[0].color.rgb.green, 0);
    EXPECT_EQ(built.fills[0].color.rgb.blue, 255);
    EXPECT_EQ(built.fills[0].color.rgb.alpha, 0);
    fill.style = SHAPE_FILL::fillSolid;
}

// Edges naming a fill or line past the shape's style tables are sent with
// none there; those within keep theirs, and an edge left with none is not
// sent at all.
TEST_F(LiveStageBuilders, StyleIndicesPastTheTablesAreSentAsNone)
{
    auto* shape = new CPicShape(false);
    layer->AddChild(shape);
    mergetest::AddSolidFills(&shape->shape, 2, 0xFF00FF00u);
    SHAPE_LINE l;
    ShapeEmptyLine(&l);
    l.thickness = 40;
    l.fill.color.all = 0xFF0000FFu;
    ASSERT_EQ(ShapeFindLine(&shape->shape, &l), 1);
    // Fill 1 on the right of the top and bottom sides, fill 3 (past the
    // two) on the right of the others; line 2 (past the one) on the left side.
    const CURVE sides[] = {mergetest::LineTw(1000, 1000, 3000, 1000), mergetest::LineTw(3000, 1000, 3000, 3000),
                           mergetest::LineTw(3000, 3000, 1000, 3000), mergetest::LineTw(1000, 3000, 1000, 1000)};
    const std::uint16_t lines[] = {1, 1, 1, 2};
    const std::uint16_t fills[] = {1, 3, 1, 3};
    for (int i = 0; i < 4; ++i)
        ASSERT_EQ(mergetest::MergeCurve(&shape->shape, sides[i], lines[i], 0, fills[i]), 0);
    SRECT changed;
    ShapeCalcUpdate(&shape->shape, &changed);
    StageDisplayObject* display = Draw(shape);
    ASSERT_TRUE(display);
    const stagecore::ExternalShape& built = BuiltWith(display, shape, 0);
    int kept = 0, right = 0, left = 0;
    for (const stagecore::ShapeEdge& e : built.edges) {
        EXPECT_LE(e.fill0, static_cast<std::int32_t>(built.fills.size()));
        EXPECT_LE(e.fill1, static_cast<std::int32_t>(built.fills.size()));
        EXPECT_LE(e.line, static_cast<std::int32_t>(built.lines.size()));
        if (e.start.x != e.end.x) {
            kept += e.fill0 + e.fill1 == 1 && e.line == 1;
        } else if (e.start.x == 3000) {
            right += e.fill0 == 0 && e.fill1 == 0 && e.line == 1;
        } else {
            ++left;
        }
    }
    EXPECT_EQ(kept, 2) << "the top and bottom sides keep fill 1 and the line";
    EXPECT_EQ(right, 1) << "the right side keeps its line and carries no fill";
    EXPECT_EQ(left, 0) << "the left side, left with no style, is not sent";
}

// Straight edges far out, just inside the coordinates a shape can reach,
// get the point halfway along as their control point, not one wrapped
// round to the other side, and keep their length.
TEST_F(LiveStageBuilders, AStraightEdgeNearTheCoordinateLimitsGetsItsTrueMidpoint)
{
    CPicShape* square = Square(0xFFFF0000u, 0);
    constexpr std::int32_t far = shapeRecordCoordLimit - 4000;
    player->buildEdgesHook = [this, square](std::int64_t, std::uint32_t flags, void*) {
        MATRIX m;
        MatrixIdentity(&m);
        m.tx = far;
        m.ty = -far;
        SRECT none;
        RectSetEmpty(&none);
        player->BuildShape(square, &square->shape, m, flags, none);
    };
    StageDisplayObject* display = Draw(square);
    ASSERT_TRUE(display);
    const stagecore::ExternalShape& built = BuiltWith(display, square, 0);
    player->buildEdgesHook = nullptr;
    ASSERT_EQ(built.edges.size(), 4u);
    for (const stagecore::ShapeEdge& e : built.edges) {
        EXPECT_EQ(std::abs(e.end.x - e.start.x) + std::abs(e.end.y - e.start.y), 2000);
        EXPECT_GT(e.start.x, 0);
        EXPECT_LT(e.start.y, 0);
        EXPECT_EQ(e.control.x, static_cast<std::int32_t>((std::int64_t{e.start.x} + e.end.x) >> 1));
        EXPECT_EQ(e.control.y, static_cast<std::int32_t>((std::int64_t{e.start.y} + e.end.y) >> 1));
    }
}

// A bitmap instance on the stage paints the item's pixels over the item's
// bounds through the instance's matrix (clipped; smoothed as the item
// allows), and in outline mode a hairline box in the colour given.
TEST_F(LiveStageBuilders, ABitmapInstancePaintsItsPixelsOverItsBoundsOrItsOutline)
{
    SBitmap pixels;
    ASSERT_TRUE(pixels.Create(SBitmapCore::format32, 40, 20, nullptr));
    for (int y = 0; y < 20; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(pixels.bits + y * pixels.rowBytes);
        std::fill_n(row, 20, 0xFFFF0000u);
        std::fill_n(row + 20, 20, 0xFF0000FFu);
    }
    auto* item = new CMediaBits;
    item->CreateBits(&doc, &pixels, true);
    auto* instance = static_cast<CPicBitmap*>(item->MakePicObj());
    ASSERT_TRUE(instance);
    layer->AddChild(instance);
    instance->matrix.tx = 1000;
    instance->matrix.ty = 1000;
    BuildersPageView view(page);
    ASSERT_EQ(doc.GetPlayerForView(&view), player);
    DrawContext ctx;
    ctx.player = player;
    ctx.parentKey = player->ViewRoot(&view);
    instance->stageDraw(&ctx);
    ASSERT_FALSE(instance->displayObjects.empty());
    StageDisplayObject* display = instance->displayObjects.front();
    CBitBuffer buffer;
    ASSERT_TRUE(buffer.CreateBits(200, 200));
    player->SetViewAndBitmap(&view, &buffer);
    player->QXP_DoPlay();
    EXPECT_EQ(buffer.Pixel(55, 60), 0xFFFF0000u) << std::hex << buffer.Pixel(55, 60);
    EXPECT_EQ(buffer.Pixel(85, 60), 0xFF0000FFu) << std::hex << buffer.Pixel(85, 60);
    EXPECT_EQ(buffer.Pixel(95, 60), 0u) << "clipped to the bounds";
    EXPECT_EQ(buffer.Pixel(60, 75), 0u);
    // As the renderer draws the instance, pixel for pixel within 2.
    {
        CBitBuffer rendered;
        ASSERT_TRUE(rendered.CreateBits(200, 200));
        const SRECT twips{0, 4000, 0, 4000}, device{0, 200, 0, 200};
        MATRIX toPixels;
        MatrixMap(&twips, &device, &toPixels);
        CDrawBits draw(&rendered, true, true);
        draw.viewOptions.fullQuality = true;
        draw.Concat(&toPixels);
        draw.SetFrame(0);
        instance->Draw(&draw);
        draw.DrawFlush();
        int worst = 0;
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 200; ++x)
                for (int shift = 0; shift < 32; shift += 8)
                    worst = std::max(worst, std::abs(int((buffer.Pixel(x, y) >> shift) & 0xFF) -
                                                     int((rendered.Pixel(x, y) >> shift) & 0xFF)));
        EXPECT_LE(worst, 2);
    }

    stagecore::Player* core = stagecore::Player::Of(player->GetPlayer());
    auto rebuilt = [&](std::uint32_t flags) -> const stagecore::ExternalShape& {
        stagecore::DisplayNode* node = core->NodeOf(display->content());
        static const stagecore::ExternalShape none;
        if (!node || !node->shape)
            return none;
        node->shape->Clear();
        core->BuildShape(core->heap().ObjectOf(display->content()), flags);
        return *node->shape;
    };
    for (bool smoothing : {true, false}) {
        item->allowSmoothing = smoothing;
        const stagecore::ExternalShape& built = rebuilt(0);
        ASSERT_EQ(built.fills.size(), 1u);
        EXPECT_EQ(built.fills[0].style, smoothing ? 0x41 : 0x43);
        EXPECT_EQ(built.fills[0].matrix.a, 20 << 16) << "one pixel, 20 twips";
        ASSERT_EQ(built.edges.size(), 4u);
        EXPECT_TRUE(built.edges[0].newPath);
        EXPECT_EQ(built.edges[1].start.x, 800);
        EXPECT_EQ(built.edges[2].start.y, 400);
    }
    // Outline mode: the flags carry the colour.
    const stagecore::ExternalShape& outline = rebuilt(0xFF00FF00u);
    EXPECT_TRUE(outline.fills.empty());
    ASSERT_EQ(outline.lines.size(), 1u);
    EXPECT_EQ(outline.lines[0].thickness, 1);
    SRGB green;
    green.all = 0xFF00FF00u;
    EXPECT_EQ(outline.lines[0].fill.color.all, green.all);
    ASSERT_EQ(outline.edges.size(), 4u);
    EXPECT_EQ(outline.edges[3].line, 1);
    player->SetViewAndBitmap(&view, nullptr);
    doc.ReleasePlayerForView(&view);
}

// A video frame picture fills the video's pixel rectangle, clipped and
// smoothed (type 0x41) as the drawing context draws it, locked for the
// stage while its shape holds it.
TEST_F(LiveStageBuilders, AVideoFramePictureIsLockedForTheStageWhileItsShapeHoldsIt)
{
    SBitmap pixels;
    ASSERT_TRUE(pixels.Create(SBitmapCore::format32, 3, 2, nullptr));
    auto* picture = new SharedQXBitmap(&pixels);
    picture->LockBitmap();   // the instance's
    CPicShape* square = Square(0xFFFF0000u, 0);
    StageDisplayObject* display = Draw(square);
    ASSERT_TRUE(display);
    player->buildEdgesHook = [&](std::int64_t, std::uint32_t, void*) { player->BuildVideo(square, picture); };
    const stagecore::ExternalShape& video = BuiltWith(display, square, 0);
    player->buildEdgesHook = nullptr;
    ASSERT_EQ(video.fills.size(), 1u);
    EXPECT_EQ(video.fills[0].style, 0x41);
    EXPECT_EQ(video.fills[0].matrix.a, 20 << 16);
    ASSERT_EQ(video.edges.size(), 4u);
    // The picture's box from the top left round by the top right, each side
    // with the picture as its fill 0.
    const SPOINT corner[4] = {{0, 0}, {60, 0}, {60, 40}, {0, 40}};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(video.edges[i].start.x, corner[i].x) << i;
        EXPECT_EQ(video.edges[i].start.y, corner[i].y) << i;
        EXPECT_EQ(video.edges[i].end.x, corner[(i + 1) % 4].x) << i;
        EXPECT_EQ(video.edges[i].end.y, corner[(i + 1) % 4].y) << i;
        EXPECT_EQ(video.edges[i].fill0, 1) << i;
        EXPECT_EQ(video.edges[i].fill1, 0) << i;
        EXPECT_EQ(video.edges[i].line, 0) << i;
    }
    EXPECT_EQ(picture->LockCount(), 2);
    stagecore::Player* core = stagecore::Player::Of(player->GetPlayer());
    core->NodeOf(display->content())->shape->Clear();
    EXPECT_EQ(picture->LockCount(), 1);
    picture->UnlockBitmap();
}

// Running until clean stops at the first quiet play step, or at the
// time-out read once from the preferences (1000 ms for 0).
TEST_F(LiveStageBuilders, RunningUntilCleanTakesItsTimeOutFromThePreferences)
{
    struct Case {
        int preference;
        int timeout;
    };
    for (const Case& c : {Case{250, 250}, Case{0, 1000}, Case{-5, 1000}}) {
        kestoprocore::KSPreferences::WriteProfileInt(u"ZuzorArod", u"Run Until Clean Timeout", c.preference);
        SketchDocStagePlayerManager& fresh = GiveLiveStage(doc);
        fresh.GetPlayer(true);
        CStagePlayer* live = fresh.Player();
        ASSERT_TRUE(live);
        EXPECT_EQ(live->RunUntilCleanTimeout(), 0) << "not read before the first use";
        live->RunUntilClean();
        EXPECT_EQ(live->RunUntilCleanTimeout(), c.timeout) << c.preference;
        kestoprocore::KSPreferences::WriteProfileInt(u"ZuzorArod", u"Run Until Clean Timeout", 7);
        live->RunUntilClean();
        EXPECT_EQ(live->RunUntilCleanTimeout(), c.timeout) << "read once";
    }
    kestoprocore::KSPreferences::WriteProfileInt(u"ZuzorArod", u"Run Until Clean Timeout", 0);
}

// A shape tween on the stage: its fills (a section for each new pair of
// styles, closed paths) and strokes (a section a record, open) at the
// start are the start shape exactly, at the end the end shape, between
// them each value moved by the ratio; the outline look is one hairline.
TEST_F(LiveStageBuilders, AShapeTweenIsBuiltAtItsRatioFromTheStartShapeToTheEndShape)
{
    CPicMorphShape morph;
    SHAPE_FILL red{}, blue{};
    red.style = blue.style = SHAPE_FILL::fillSolid;
    red.color.all = 0xFFFF0000u;
    blue.color.all = 0x800000FFu;
    SHAPE_LINE thin, thick;
    ShapeEmptyLine(&thin);
    ShapeEmptyLine(&thick);
    thin.thickness = 20;
    thick.thickness = 100;
    thin.fill.color.all = thick.fill.color.all = 0xFF000000u;
    const int r = morph.AddFillStyle(&red), b = morph.AddFillStyle(&blue);
    const int l0 = morph.AddLineStyle(&thin), l1 = morph.AddLineStyle(&thick);
    morph.endMatrix.tx = 1000;   // the end keyframe's shape lies 1000 twips further right
    // A square growing, open at its start (the build closes it), then a
    // second path of the same fills, a triangle of other fills, and a line.
    AddTweenRecord(morph, {{{1000, 1000}, {3000, 1000}, {3000, 3000}, {1000, 3000}},
                      {{1000, 1000}, {4001, 1000}, {4001, 4001}, {1000, 4001}}, r, b});
    AddTweenRecord(morph, {{{5000, 1000}, {6000, 1000}, {6000, 2000}, {5000, 1000}},
                      {{5000, 1000}, {6000, 1000}, {6000, 2000}, {5000, 1000}}, r, b});
    AddTweenRecord(morph, {{{1000, 5000}, {2000, 5000}, {1000, 6000}, {1000, 5000}},
                      {{1000, 5000}, {3000, 5000}, {1000, 6000}, {1000, 5000}}, b, b});
    AddTweenRecord(morph, {{{0, 7000}, {3000, 7000}}, {{0, 7500}, {3000, 7500}}, -1, -1, l0, l1});

    CPicShape* square = Square(0xFFFF0000u, 0);
    StageDisplayObject* display = Draw(square);
    ASSERT_TRUE(display);
    int ratio = 0;
    bool outline = false;
    player->buildEdgesHook = [&](std::int64_t, std::uint32_t, void*) {
        if (outline)
            player->BuildOutlineMorphShape(&morph, ratio);
        else
            player->BuildMorphShape(&morph, ratio);
    };
    struct Case {
        int ratio;
        SCOORD right;            // of the square, after the matrix
        SCOORD dx;               // of the matrix
        std::uint8_t alpha;      // of the square's fill
        std::int16_t thickness;  // of the line
        SCOORD lineY;
    };
    for (const Case& c : {Case{0, 3000, 0, 255, 20, 7000}, Case{0x10000, 5001, 1000, 0x80, 100, 7500},
                          Case{0x8000, 4001, 500, 0xC0, 60, 7250}, Case{0x4000, 3500, 250, 0xDF, 40, 7125}}) {
        SCOPED_TRACE(c.ratio);
        ratio = c.ratio;
        const stagecore::ExternalShape& built = BuiltWith(display, square, 0);
        ASSERT_EQ(built.fills.size(), 2u) << "one section for the two records of one pair";
        ASSERT_EQ(built.lines.size(), 1u);
        EXPECT_EQ(built.fills[0].color.rgb.alpha, c.alpha);
        EXPECT_EQ(built.fills[1].color.all, 0x800000FFu);
        EXPECT_EQ(built.lines[0].thickness, c.thickness);
        ASSERT_EQ(built.edges.size(), 4u + 3u + 3u + 1u) << "the open square closed";
        const stagecore::ShapeEdge& top = built.edges[0];
        EXPECT_TRUE(top.newPath);
        EXPECT_EQ(top.start.x, 1000 + c.dx);
        EXPECT_EQ(top.end.x, c.right);
        EXPECT_EQ(built.edges[3].end.x, 1000 + c.dx) << "closed back to its start";
        EXPECT_EQ(built.edges[3].end.y, 1000);
        EXPECT_TRUE(built.edges[4].newPath) << "the second path of the same section";
        for (std::size_t i = 0; i < 7; ++i) {
            EXPECT_EQ(built.edges[i].fill0, 1) << i;
            EXPECT_EQ(built.edges[i].fill1, 0) << i;
            EXPECT_EQ(built.edges[i].line, 0) << i;
        }
        EXPECT_EQ(built.edges[7].fill0, 2) << "the triangle's own section";
        const stagecore::ShapeEdge& stroke = built.edges[10];
        EXPECT_EQ(stroke.line, 1);
        EXPECT_EQ(stroke.fill0 + stroke.fill1, 0);
        EXPECT_EQ(stroke.start.y, c.lineY);
        EXPECT_EQ(stroke.control.x, (stroke.start.x + stroke.end.x) / 2) << "a straight edge's midpoint";
    }
    outline = true;
    ratio = 0x10000;
    const stagecore::ExternalShape& lines = BuiltWith(display, square, 0);
    EXPECT_TRUE(lines.fills.empty());
    ASSERT_EQ(lines.lines.size(), 1u);
    EXPECT_EQ(lines.lines[0].thickness, 1);
    EXPECT_EQ(lines.lines[0].fill.color.all, 0xFFFFFFFFu);
    EXPECT_EQ(lines.edges.size(), 3u + 3u + 3u + 1u) << "every record's curves, none closed";
    for (const stagecore::ShapeEdge& e : lines.edges) {
        EXPECT_EQ(e.line, 1);
        EXPECT_EQ(e.fill0 + e.fill1, 0);
    }
    player->buildEdgesHook = nullptr;
}

// A shape tween painted through the stage and through the renderer agrees
// within 2 a channel at its start, between and at its end, at 100 % and
// 200 %.
TEST_F(LiveStageBuilders, AShapeTweenOnTheStagePaintsAsTheRendererPaintsIt)
{
    CPicMorphShape morph;
    SHAPE_FILL green{}, grey{};
    green.style = grey.style = SHAPE_FILL::fillSolid;
    green.color.all = 0xFF20C040u;
    grey.color.all = 0xFF808080u;
    SHAPE_LINE line;
    ShapeEmptyLine(&line);
    line.thickness = 60;
    line.fill.color.all = 0xFF0000FFu;
    const int g = morph.AddFillStyle(&green), k = morph.AddFillStyle(&grey), l = morph.AddLineStyle(&line);
    MatrixIdentity(&morph.endMatrix);
    morph.endMatrix.tx = -400;
    AddTweenRecord(morph, {{{600, 600}, {3000, 600}, {3000, 2400}, {600, 2400}, {600, 600}},
                      {{1400, 1400}, {3600, 800}, {3400, 3400}, {800, 3000}, {1400, 1400}}, g, k, l, l, true});

    CPicShape* square = Square(0xFFFF0000u, 0);
    int ratio = 0;
    player->buildEdgesHook = [&](std::int64_t, std::uint32_t, void*) { player->BuildMorphShape(&morph, ratio); };
    struct Case {
        int scale, at;
    };
    for (const Case& c : {Case{1, 0}, Case{1, 0x5000}, Case{1, 0x8000}, Case{1, 0x10000}, Case{2, 0}, Case{2, 0x5000},
                          Case{2, 0x10000}}) {
        const int scale = c.scale, at = c.at;
        SCOPED_TRACE(testing::Message() << scale << " at " << at);
        ratio = at;
        const std::int32_t w = 200 * scale;
        CBitBuffer staged, rendered;
        ASSERT_NO_FATAL_FAILURE(PaintBoth(square, w, staged, rendered, [&](CDrawBits& draw) {
            morph.Draw(&draw, at);
        }));
        EXPECT_NE(staged.Pixel(w / 2, w / 2), 0xFFFFFFFFu) << "the tween is drawn";
        EXPECT_LE(Outliers(staged, rendered), 0.001);
    }
    player->buildEdgesHook = nullptr;
}

// A fill transform drag is shown by the player alone: the dragged shape is
// built again with the new fill in place of the edited one (both copies of
// a selection build), or as the edited stroke's paint keeping its width;
// another shape and the document keep theirs, and the drag's end gives the
// shape its own styles back.
TEST_F(LiveStageBuilders, AFillTransformDragShowsTheNewFillInPlaceOfTheEditedOne)
{
    CPicShape* square = Square(0xFFFF0000u, 40);
    CPicShape* other = Square(0xFFFF0000u, 40, 3000);
    StageDisplayObject* display = Draw(square);
    StageDisplayObject* otherDisplay = Draw(other);
    ASSERT_TRUE(display && otherDisplay);
    SHAPE_FILL moved{};
    moved.style = SHAPE_FILL::fillSolid;
    moved.color.all = 0xFF00FF00u;
    struct Case {
        int fill, line;
    };
    for (const Case& c : {Case{1, 0}, Case{0, 1}}) {
        SCOPED_TRACE(c.fill);
        player->StartFillTransformDrag(square, c.fill, c.line);
        EXPECT_EQ(Built(display).fills[0].color.all, 0xFFFF0000u) << "nothing moved yet";
        player->UpdateFillTransformDrag(moved);
        const stagecore::ExternalShape& built = Built(display);
        ASSERT_EQ(built.fills.size(), 1u);
        ASSERT_EQ(built.lines.size(), 1u);
        EXPECT_EQ(built.fills[0].color.all, c.fill ? 0xFF00FF00u : 0xFFFF0000u);
        EXPECT_EQ(built.lines[0].fill.color.all, c.line ? 0xFF00FF00u : 0xFF0000FFu);
        EXPECT_EQ(built.lines[0].thickness, 40);
        if (c.fill) {
            const stagecore::ExternalShape& fills = BuiltWith(display, square, 0x20000000u);
            ASSERT_EQ(fills.fills.size(), 2u);
            EXPECT_EQ(fills.fills[0].color.all, 0xFF00FF00u);
            EXPECT_EQ(fills.fills[1].color.all, 0xFF00FF00u);
        }
        EXPECT_EQ(BuiltWith(otherDisplay, other, 0).fills[0].color.all, 0xFFFF0000u);
        EXPECT_EQ(square->shape.fills[0].color.all, 0xFFFF0000u) << "the document unchanged";
        player->EndFillTransformDrag();
        const stagecore::ExternalShape& after = BuiltWith(display, square, 0);
        EXPECT_EQ(after.fills[0].color.all, 0xFFFF0000u);
        EXPECT_EQ(after.lines[0].fill.color.all, 0xFF0000FFu);
    }
    // A dragged shape that goes during the drag is forgotten by it.
    player->StartFillTransformDrag(other, 1, 0);
    player->UpdateFillTransformDrag(moved);
    delete other;
    EXPECT_EQ(player->FillTransformDrag().object, nullptr);
    player->UpdateFillTransformDrag(moved);
    player->EndFillTransformDrag();
}

// A mask's silhouette: one opaque fill over everything filled (an edge
// between two fills is inside it), grown by the areas of dotted and
// stippled strokes, not of other strokes; kept in the shape until its
// geometry changes.
TEST_F(LiveStageBuilders, AMaskSilhouetteCoversTheFillsAndTheDottedAndStippledStrokes)
{
    struct Case {
        std::uint8_t kind;
        bool grows;
    };
    for (const Case& c : {Case{SHAPE_LINE::lineSolid, false}, Case{SHAPE_LINE::lineDashed, false},
                          Case{SHAPE_LINE::lineDotted, true}, Case{SHAPE_LINE::lineStipple, true}}) {
        SCOPED_TRACE(int(c.kind));
        CPicShape* square = Square(0x80FF0000u, 200);
        square->shape.lines[0].style = c.kind;
        square->shape.lines[0].param1 = 100;
        square->shape.lines[0].param2 = 100;
        // A second fill on the lower left half: the diagonal lies inside.
        mergetest::AddSolidFills(&square->shape, 1, 0xFF00FF00u);
        ASSERT_EQ(mergetest::MergeCurve(&square->shape, mergetest::LineTw(1000, 1000, 3000, 3000), 0, 2, 1), 0);
        SRECT changed;
        ShapeCalcUpdate(&square->shape, &changed);
        StageDisplayObject* display = Draw(square);
        ASSERT_TRUE(display);
        const stagecore::ExternalShape& mask = BuiltWith(display, square, 0x1000000u);
        ASSERT_EQ(mask.fills.size(), 1u);
        EXPECT_EQ(mask.fills[0].color.all, 0xFF000000u);
        EXPECT_TRUE(mask.lines.empty());
        SRECT reach;
        RectSetEmpty(&reach);
        for (const stagecore::ShapeEdge& e : mask.edges) {
            EXPECT_NE(e.fill0 == 1, e.fill1 == 1) << "filled on one side only";
            EXPECT_EQ(e.line, 0);
            RectUnionPoint(&e.start, &reach);
            RectUnionPoint(&e.end, &reach);
        }
        if (c.grows) {
            for (const SCOORD side : {reach.xmin, reach.ymin})
                EXPECT_LT(side, 1000 - 50) << "the marks reach out on every side";
            for (const SCOORD side : {reach.xmax, reach.ymax})
                EXPECT_GT(side, 3000 + 50);
            for (const SCOORD side : {reach.xmin, reach.ymin})
                EXPECT_GT(side, 1000 - 400) << "and not far";
        } else {
            EXPECT_EQ(mask.edges.size(), 4u) << "the square's outline alone";
            EXPECT_EQ(reach.xmin, 1000);
            EXPECT_EQ(reach.xmax, 3000);
        }
        EXPECT_GT(square->spareShape.nEdges, 0) << "kept for the next build";
        // The next build takes what is kept instead of making it again.
        square->spareShape.fills[0].color.all = 0xFF000001u;
        EXPECT_EQ(BuiltWith(display, square, 0x1000000u).fills[0].color.all, 0xFF000001u);
        square->CalcUpdateSelf();
        EXPECT_EQ(square->spareShape.nEdges, 0) << "let go with a change";
    }
}

// Inside a scale-9 symbol the fills and the outline are cut where they
// cross the four guides (a twip outside the grid): the square's sides in
// three pieces each, none across a guide; without a grid left whole.
TEST_F(LiveStageBuilders, AShapeInAScaleNineSymbolIsCutAtTheGuides)
{
    CPicShape* square = Square(0xFFFF0000u, 20);
    StageDisplayObject* display = Draw(square);
    ASSERT_TRUE(display);
    SRECT grid{1500, 2500, 1500, 2500};
    bool outline = false;
    player->buildEdgesHook = [&](std::int64_t, std::uint32_t flags, void*) {
        if (outline)
            player->BuildOutlineShape(square, &square->shape, square->matrix, flags, grid);
        else
            player->BuildShape(square, &square->shape, square->matrix, flags, grid);
    };
    auto crosses = [](SCOORD a, SCOORD b, SCOORD at) { return std::min(a, b) < at && at < std::max(a, b); };
    for (const bool o : {false, true}) {
        SCOPED_TRACE(o);
        outline = o;
        grid = SRECT{1500, 2500, 1500, 2500};
        const stagecore::ExternalShape& cut = BuiltWith(display, square, o ? 0x80000000u : 0);
        ASSERT_EQ(cut.edges.size(), 12u);
        for (const stagecore::ShapeEdge& e : cut.edges) {
            for (const SCOORD at : {1499, 2501}) {
                EXPECT_FALSE(crosses(e.start.x, e.end.x, at)) << e.start.x << " to " << e.end.x;
                EXPECT_FALSE(crosses(e.start.y, e.end.y, at)) << e.start.y << " to " << e.end.y;
            }
            EXPECT_EQ(e.line, 1);
        }
        RectSetEmpty(&grid);
        EXPECT_EQ(BuiltWith(display, square, o ? 0x80000000u : 0).edges.size(), 4u);
    }
    // A fill transform drag shows on the cut copy too.
    outline = false;
    grid = SRECT{1500, 2500, 1500, 2500};
    SHAPE_FILL moved{};
    moved.style = SHAPE_FILL::fillSolid;
    moved.color.all = 0xFF00FF00u;
    player->StartFillTransformDrag(square, 1, 0);
    player->UpdateFillTransformDrag(moved);
    const stagecore::ExternalShape& dragged = BuiltWith(display, square, 0);
    EXPECT_EQ(dragged.edges.size(), 12u);
    ASSERT_EQ(dragged.fills.size(), 1u);
    EXPECT_EQ(dragged.fills[0].color.all, 0xFF00FF00u);
    player->EndFillTransformDrag();
    player->buildEdgesHook = nullptr;
}

// During an envelope drag the shape is bent through the envelope: with the
// untouched envelope every piece lies on the square; with the middle of
// one side pulled out that side bulges and the opposite one stays; the
// pieces are curves.
TEST_F(LiveStageBuilders, AnEnvelopeDragBendsTheShapeThroughTheEnvelope)
{
    CPicShape* square = Square(0xFFFF0000u, 0);
    StageDisplayObject* display = Draw(square);
    ASSERT_TRUE(display);
    BuildThroughDrag(square, 0);
    const SRECT r{1000, 3000, 1000, 3000};
    SPOINT ring[25];
    UntouchedRing(r, ring);
    EXPECT_EQ(BuiltWith(display, square, 0x2000000u).edges.size(), 4u) << "no envelope yet: as it is";

    player->SetEnvelopePointsAndDomain(ring, &r, &r, nullptr);
    const stagecore::ExternalShape& flat = BuiltWith(display, square, 0x2000000u);
    ASSERT_GE(flat.edges.size(), 4u);
    for (const stagecore::ShapeEdge& e : flat.edges) {
        EXPECT_FALSE(e.straight);
        for (const SPOINT& p : {e.start, e.end}) {
            const bool onSide = std::abs(p.x - 1000) <= 2 || std::abs(p.x - 3000) <= 2 || std::abs(p.y - 1000) <= 2 ||
                                std::abs(p.y - 3000) <= 2;
            EXPECT_TRUE(onSide) << p.x << ", " << p.y;
        }
    }

    for (const int i : {2, 3, 4})
        ring[i].y += 600;   // the ymax side's middle pulled out
    player->SetEnvelopePointsAndDomain(ring, &r, &r, nullptr);
    const stagecore::ExternalShape& bent = BuiltWith(display, square, 0x2000000u);
    SCOORD lowest = 0, highest = 1000000;
    for (const stagecore::ShapeEdge& e : bent.edges)
        for (const SPOINT& p : {e.start, e.end}) {
            lowest = std::max(lowest, p.y);
            highest = std::min(highest, p.y);
        }
    EXPECT_GT(lowest, 3300) << "the pulled side bulges";
    EXPECT_GE(highest, 998) << "the opposite side stays";
    EXPECT_LE(highest, 1002);
    player->buildEdgesHook = nullptr;
}

// A shape bent by an envelope drag paints on the stage as the renderer
// paints the shape the envelope makes of it, within 2 a channel.
TEST_F(LiveStageBuilders, AnEnvelopedShapeOnTheStagePaintsAsTheRendererPaintsTheBentShape)
{
    CPicShape* square = Square(0xFF3060C0u, 0);
    SHAPE bent;
    ASSERT_NO_FATAL_FAILURE(EnvelopeDrag(square, bent));
    for (const int scale : {1, 2}) {
        SCOPED_TRACE(scale);
        const std::int32_t w = 200 * scale;
        CBitBuffer staged, rendered;
        ASSERT_NO_FATAL_FAILURE(PaintBoth(square, w, staged, rendered, [&](CDrawBits& draw) {
            draw.DrawShape(&bent, false);
        }));
        EXPECT_EQ(staged.Pixel(2000 * scale / 20, 3300 * scale / 20), 0xFF3060C0u) << "inside the bulge";
        EXPECT_EQ(staged.Pixel(2900 * scale / 20, 2000 * scale / 20), 0xFFFFFFFFu) << "where the side was pushed in";
        EXPECT_LE(Outliers(staged, rendered), 0.001);
    }
    ShapeFree(&bent);
    player->buildEdgesHook = nullptr;
}

// During a distort drag every edge goes through the drag's distortion
// before the object's matrix: a perspective one keeps straight edges
// straight (their midpoint the control point) and moves the corners where
// the distortion takes them.
TEST_F(LiveStageBuilders, ADistortDragMapsEveryEdgeThroughTheDistortion)
{
    CPicShape* square = Square(0xFF3060C0u, 20);
    StageDisplayObject* display = Draw(square);
    ASSERT_TRUE(display);
    BuildThroughDrag(square, 0);
    square->matrix.tx = 100;   // the object's matrix after the distortion
    FMATRIX distort{1.0, 0.1, 0.2, 1.0, 300.0, -200.0, 0.0001, 0.0};
    player->SetDistortMatrixAndBounds(&distort, nullptr, nullptr);
    auto mapped = [&](SCOORD x, SCOORD y) {
        const double w = distort.px * x + distort.py * y + 1.0;
        return SPOINT{static_cast<SCOORD>(std::lround((distort.a * x + distort.c * y + distort.tx) / w)) + 100,
                      static_cast<SCOORD>(std::lround((distort.b * x + distort.d * y + distort.ty) / w))};
    };
    const stagecore::ExternalShape& built = BuiltWith(display, square, 0x4000000u);
    ASSERT_EQ(built.edges.size(), 4u);
    int corners = 0;
    for (const stagecore::ShapeEdge& e : built.edges) {
        EXPECT_TRUE(e.straight);
        for (const SPOINT& c : {mapped(1000, 1000), mapped(3000, 1000), mapped(3000, 3000), mapped(1000, 3000)})
            corners += std::abs(e.start.x - c.x) <= 1 && std::abs(e.start.y - c.y) <= 1;
    }
    EXPECT_EQ(corners, 4) << "each edge starts at a distorted corner";
    const stagecore::ExternalShape& plain = BuiltWith(display, square, 0);
    ASSERT_EQ(plain.edges.size(), 4u);
    for (const stagecore::ShapeEdge& e : plain.edges) {
        EXPECT_TRUE(e.start.x == 1100 || e.start.x == 3100) << "without the flag: the matrix alone";
    }
    square->matrix.tx = 0;
    player->buildEdgesHook = nullptr;
}

// The selection hatch's pattern follows the screen's scale factor: 4 × 4
// cells of that many pixels, two of them opaque black, made again only
// when the size changes.
TEST_F(LiveStageBuilders, TheSelectionHatchPatternFollowsTheScreensScale)
{
    CPicShape* square = Square(0xFFFF0000u, 20);
    StageDisplayObject* display = Draw(square);
    ASSERT_TRUE(display);
    livestagetest::TestView view;
    player->SetActiveView(&view);
    struct Case {
        double scale;
        int size, cell;
    };
    for (const Case& c : {Case{1.0, 4, 1}, Case{2.0, 8, 2}, Case{1.5, 6, 1}, Case{0.0, 4, 1}}) {
        SCOPED_TRACE(c.scale);
        view.SetScreenScalefactor(c.scale);
        const stagecore::ExternalShape& hatch = BuiltWith(display, square, 0x20000000u | 0x8000000u);
        EXPECT_EQ(hatch.fills.size(), 1u);
        const CBitBuffer* pattern = player->ShadingBitmap();
        ASSERT_TRUE(pattern);
        ASSERT_EQ(pattern->width(), c.size);
        ASSERT_EQ(pattern->height(), c.size);
        int opaque = 0;
        for (int y = 0; y < c.size; ++y)
            for (int x = 0; x < c.size; ++x) {
                const bool inCell = (x < c.cell && y >= c.cell && y < 2 * c.cell) ||
                                    (x >= 2 * c.cell && x < 3 * c.cell && y >= 3 * c.cell && y < 4 * c.cell);
                EXPECT_EQ(pattern->Pixel(x, y), inCell ? 0xFF000000u : 0u) << x << ", " << y;
                opaque += inCell;
            }
        EXPECT_EQ(opaque, 2 * c.cell * c.cell);
    }
    const CBitBuffer* kept = player->ShadingBitmap();
    BuiltWith(display, square, 0x20000000u | 0x8000000u);
    EXPECT_EQ(player->ShadingBitmap(), kept) << "the same size: kept";
    player->SetActiveView(nullptr);
}

// A stroke's caps, joins and scaling reach the stage: a thick stroke of
// each kind (on an open path, so that its caps show) paints as the
// renderer paints it, within 2 a channel, at 100 % and 200 %.
TEST_F(LiveStageBuilders, AStrokesCapsJoinsAndScalingPaintAsTheRendererPaintsThem)
{
    struct Case {
        std::uint8_t cap, join, scale;
    };
    for (const Case& c : {Case{1, 1, 0}, Case{0, 0, 0}, Case{2, 2, 0}, Case{2, 0, 3}, Case{0, 1, 1}}) {
        SCOPED_TRACE(testing::Message() << int(c.cap) << int(c.join) << int(c.scale));
        auto* shape = new CPicShape(false);
        layer->AddChild(shape);
        SHAPE_LINE l;
        ShapeEmptyLine(&l);
        l.thickness = 240;
        l.capType = c.cap;
        l.joinType = c.join;
        l.scaleType = c.scale;
        l.miterLimit = 3 * 256;
        l.fill.color.all = 0xFF2040A0u;
        const std::uint16_t line = ShapeFindLine(&shape->shape, &l);
        for (const CURVE& k : {mergetest::LineTw(800, 3000, 1600, 800), mergetest::LineTw(1600, 800, 2600, 2600),
                               mergetest::LineTw(2600, 2600, 3200, 1200)})
            ASSERT_EQ(mergetest::MergeCurve(&shape->shape, k, line, 0, 0), 0);
        SRECT changed;
        ShapeCalcUpdate(&shape->shape, &changed);
        for (const int scale : {1, 2}) {
            SCOPED_TRACE(scale);
            const std::int32_t w = 200 * scale;
            CBitBuffer staged, rendered;
            ASSERT_NO_FATAL_FAILURE(PaintBoth(shape, w, staged, rendered));
            EXPECT_NE(staged.Pixel(1600 * scale / 20, 900 * scale / 20), 0xFFFFFFFFu) << "the stroke is drawn";
            EXPECT_LE(Outliers(staged, rendered), 0.001);
        }
    }
}

// Where more than two stroke ends meet, the renderer caps and joins each of
// them round whatever the style's caps: the stage paints such a point as
// the renderer does, for flat and square caps (whose ends there the
// renderer would draw otherwise, as the cleared join marks show) and for
// round ones; three and four arms of one style, and a stroke through the
// point with an arm of another style ending at it.
TEST_F(LiveStageBuilders, StrokeEndsMeetingAtOnePointPaintAsTheRendererCapsThem)
{
    struct Case {
        const char* what;
        std::uint8_t cap, join;
        int arms;             // fanned upwards from (2000, 2400); 0: a stroke through (2000, 2000),
                              // another style's arm ending there
        bool capsMatter;      // the renderer's own drawing changes with the join marks cleared
    };
    const Case cases[] = {
        {"three flat", 0, 0, 3, true},         {"three square", 2, 0, 3, true},
        {"four square, bevel", 2, 2, 4, true}, {"four flat, round", 0, 1, 4, true},
        {"three round", 1, 0, 3, false},       {"through, square", 2, 0, 0, true},
        {"through, flat", 0, 2, 0, true},      {"through, round", 1, 1, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto* shape = new CPicShape(false);
        layer->AddChild(shape);
        auto lineOf = [&](std::uint32_t colour) {
            SHAPE_LINE l;
            ShapeEmptyLine(&l);
            l.thickness = 240;
            l.capType = c.cap;
            l.joinType = c.join;
            l.miterLimit = 3 * 256;
            l.fill.color.all = colour;
            return ShapeFindLine(&shape->shape, &l);
        };
        const std::uint16_t line = lineOf(0xFF2040A0u);
        std::vector<std::pair<CURVE, std::uint16_t>> edges;
        if (c.arms == 3) {
            edges = {{mergetest::LineTw(2000, 2400, 800, 1000), line},
                     {mergetest::LineTw(2000, 2400, 2000, 600), line},
                     {mergetest::LineTw(3200, 1000, 2000, 2400), line}};
        } else if (c.arms == 4) {
            edges = {{mergetest::LineTw(2000, 2400, 700, 1600), line},
                     {mergetest::LineTw(2000, 2400, 1400, 700), line},
                     {mergetest::LineTw(2600, 700, 2000, 2400), line},
                     {mergetest::LineTw(2000, 2400, 3300, 1600), line}};
        } else {
            const std::uint16_t other = lineOf(0xFFC03020u);
            edges = {{mergetest::LineTw(600, 1400, 2000, 2000), line},
                     {mergetest::LineTw(2000, 2000, 3400, 1400), line},
                     {mergetest::LineTw(2000, 2000, 2000, 3400), other}};
        }
        for (const auto& [k, l] : edges)
            ASSERT_EQ(mergetest::MergeCurve(&shape->shape, k, l, 0, 0), 0);
        CheckShapeMultipleJoin(&shape->shape);
        EXPECT_EQ(HasMultipleJoinPoint(&shape->shape), c.cap != 1) << "only ends with caps are marked";
        SRECT changed;
        ShapeCalcUpdate(&shape->shape, &changed);
        // The renderer's drawing with the marks cleared: the point's ends
        // take the style's caps, so the case weighs what the marks do.
        ASSERT_NO_FATAL_FAILURE(ExpectJoinMarksPaintAsTheRenderer(
            shape, &shape->shape, c.what, c.capsMatter, [&](CDrawBits& draw) { shape->Draw(&draw); }));
    }
}

// A style that breaks at corners: the renderer ends its stroke at every
// corner (capping both ends there) and strokes on through a smooth point;
// the stage paints such a path as the renderer does, open (two smooth
// curves between straight arms) and closed (a square), for each cap, and
// each case weighs the break (the renderer's own drawing changes without
// it, round caps included: a round cap over a round join is not the join).
TEST_F(LiveStageBuilders, AStyleThatBreaksAtCornersPaintsItsCornersAsTheRendererCapsThem)
{
    struct Case {
        const char* what;
        std::uint8_t cap, join;
        bool closed;
    };
    const Case cases[] = {
        {"open, flat, miter", 0, 0, false},   {"open, square, bevel", 2, 2, false},
        {"open, round, round", 1, 1, false},  {"closed, flat, miter", 0, 0, true},
        {"closed, square, bevel", 2, 2, true}, {"closed, round, bevel", 1, 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto* shape = new CPicShape(false);
        layer->AddChild(shape);
        SHAPE_LINE l;
        ShapeEmptyLine(&l);
        l.thickness = 240;
        l.capType = c.cap;
        l.joinType = c.join;
        l.miterLimit = 3 * 256;
        l.lineFlags = SHAPE_LINE::breakAtCorners;
        l.fill.color.all = 0xFF2040A0u;
        const std::uint16_t line = ShapeFindLine(&shape->shape, &l);
        std::vector<CURVE> edges;
        if (c.closed) {
            edges = {mergetest::LineTw(1000, 1000, 3000, 1000), mergetest::LineTw(3000, 1000, 3000, 3000),
                     mergetest::LineTw(3000, 3000, 1000, 3000), mergetest::LineTw(1000, 3000, 1000, 1000)};
        } else {
            edges = {mergetest::LineTw(800, 3400, 800, 2000), mergetest::CurveTw(800, 2000, 1400, 1000, 2000, 2000),
                     mergetest::CurveTw(2000, 2000, 2600, 3000, 3200, 2000),
                     mergetest::LineTw(3200, 2000, 3200, 600)};
        }
        for (const CURVE& k : edges)
            ASSERT_EQ(mergetest::MergeCurve(&shape->shape, k, line, 0, 0), 0);
        SRECT changed;
        ShapeCalcUpdate(&shape->shape, &changed);
        ShapeBuildContours(&shape->shape);
        int smoothEnds = 0;
        QTREE_ITER iter;
        QTreeIterInit(&iter, &shape->shape.qtree, 0, nullptr);
        while (SHAPE_EDGE* e = ShapeEdgeIterNext(&iter)) {
            for (const SHAPE_EDGE_HALF& h : e->half)
                smoothEnds += h.vertex && ShapeVertexIsSmooth(h.vertex);
        }
        EXPECT_EQ(smoothEnds, c.closed ? 0 : 2) << "the two curves meet smoothly, the arms at corners";
        for (const int scale : {1, 2}) {
            SCOPED_TRACE(scale);
            const std::int32_t w = 200 * scale;
            CBitBuffer staged, rendered;
            ASSERT_NO_FATAL_FAILURE(PaintBoth(shape, w, staged, rendered));
            const double apart = Outliers(staged, rendered);
            std::printf("%s at %d00 %%: %.0f px apart\n", c.what, scale, apart * w * w);
            EXPECT_LE(apart, 0.0001);
            shape->shape.lines[0].lineFlags = 0;
            CBitBuffer unbroken, ignored;
            ASSERT_NO_FATAL_FAILURE(PaintBoth(shape, w, ignored, unbroken));
            shape->shape.lines[0].lineFlags = SHAPE_LINE::breakAtCorners;
            const double breakDoes = Outliers(unbroken, rendered);
            std::printf("%s at %d00 %%: the break changes %.0f px\n", c.what, scale, breakDoes * w * w);
            EXPECT_GT(breakDoes * w * w, 4.0);
        }
    }
}

// A stroked loop whose fills change along it: the renderer strokes the
// loop by its line alone, through the points where dividers split the fill,
// whatever the host's fill runs do there. A diagonal divider meeting two
// corners, an upright one meeting two sides, an upright and a level one
// crossing, and both diagonals crossing, without a line and with a line of
// another style; each cap and join, opaque and see-through.
struct SplitLoop {
    const char* what;
    std::uint8_t cap, join;
    int dividers;   // 0: a diagonal, 1: an upright, 2: an upright and a level one crossing,
                    // 3: both diagonals crossing
    bool dividerStroked;
    bool alpha = false;
};

void LiveStageBuilders::ExpectSplitLoopsPaintAsTheRenderer(const std::vector<SplitLoop>& cases)
{
    for (const SplitLoop& c : cases) {
        SCOPED_TRACE(c.what);
        auto* shape = new CPicShape(false);
        layer->AddChild(shape);
        mergetest::AddSolidFills(&shape->shape, 1, 0xFFFFE080u);
        mergetest::AddSolidFills(&shape->shape, 1, 0xFF80E0FFu);
        auto lineOf = [&](std::uint32_t colour) {
            SHAPE_LINE l;
            ShapeEmptyLine(&l);
            l.thickness = 240;
            l.capType = c.cap;
            l.joinType = c.join;
            l.miterLimit = 3 * 256;
            l.fill.color.all = colour;
            return ShapeFindLine(&shape->shape, &l);
        };
        const std::uint16_t line = lineOf(c.alpha ? 0x802040A0u : 0xFF2040A0u);
        const std::uint16_t divider = c.dividerStroked ? lineOf(0xFFC03020u) : 0;
        struct Edge {
            CURVE curve;
            std::uint16_t line, fill0, fill1;
        };
        std::vector<Edge> edges;
        if (c.dividers == 0) {
            // Fill 1 above the diagonal (the top and right sides), 2 below.
            edges = {{mergetest::LineTw(1000, 1000, 3000, 1000), line, 0, 1},
                     {mergetest::LineTw(3000, 1000, 3000, 3000), line, 0, 1},
                     {mergetest::LineTw(3000, 3000, 1000, 3000), line, 0, 2},
                     {mergetest::LineTw(1000, 3000, 1000, 1000), line, 0, 2},
                     {mergetest::LineTw(1000, 1000, 3000, 3000), divider, 1, 2}};
        } else if (c.dividers == 1) {
            // Fill 1 left of x = 2000, 2 right of it.
            edges = {{mergetest::LineTw(1000, 1000, 2000, 1000), line, 0, 1},
                     {mergetest::LineTw(2000, 1000, 3000, 1000), line, 0, 2},
                     {mergetest::LineTw(3000, 1000, 3000, 3000), line, 0, 2},
                     {mergetest::LineTw(3000, 3000, 2000, 3000), line, 0, 2},
                     {mergetest::LineTw(2000, 3000, 1000, 3000), line, 0, 1},
                     {mergetest::LineTw(1000, 3000, 1000, 1000), line, 0, 1},
                     {mergetest::LineTw(2000, 1000, 2000, 3000), divider, 2, 1}};
        } else if (c.dividers == 3) {
            // Fill 1 in the top and bottom quarters, 2 in the left and right.
            edges = {{mergetest::LineTw(1000, 1000, 3000, 1000), line, 0, 1},
                     {mergetest::LineTw(3000, 1000, 3000, 3000), line, 0, 2},
                     {mergetest::LineTw(3000, 3000, 1000, 3000), line, 0, 1},
                     {mergetest::LineTw(1000, 3000, 1000, 1000), line, 0, 2},
                     {mergetest::LineTw(1000, 1000, 2000, 2000), divider, 1, 2},
                     {mergetest::LineTw(2000, 2000, 3000, 3000), divider, 2, 1},
                     {mergetest::LineTw(3000, 1000, 2000, 2000), divider, 2, 1},
                     {mergetest::LineTw(2000, 2000, 1000, 3000), divider, 1, 2}};
        } else {
            // Chequered: fill 1 at the top left and bottom right, 2 at the others.
            edges = {{mergetest::LineTw(1000, 1000, 2000, 1000), line, 0, 1},
                     {mergetest::LineTw(2000, 1000, 3000, 1000), line, 0, 2},
                     {mergetest::LineTw(3000, 1000, 3000, 2000), line, 0, 2},
                     {mergetest::LineTw(3000, 2000, 3000, 3000), line, 0, 1},
                     {mergetest::LineTw(3000, 3000, 2000, 3000), line, 0, 1},
                     {mergetest::LineTw(2000, 3000, 1000, 3000), line, 0, 2},
                     {mergetest::LineTw(1000, 3000, 1000, 2000), line, 0, 2},
                     {mergetest::LineTw(1000, 2000, 1000, 1000), line, 0, 1},
                     {mergetest::LineTw(2000, 1000, 2000, 2000), divider, 2, 1},
                     {mergetest::LineTw(2000, 2000, 2000, 3000), divider, 1, 2},
                     {mergetest::LineTw(1000, 2000, 2000, 2000), divider, 1, 2},
                     {mergetest::LineTw(2000, 2000, 3000, 2000), divider, 2, 1}};
        }
        for (const Edge& e : edges)
            ASSERT_EQ(mergetest::MergeCurve(&shape->shape, e.curve, e.line, e.fill0, e.fill1), 0);
        CheckShapeMultipleJoin(&shape->shape);
        SRECT changed;
        ShapeCalcUpdate(&shape->shape, &changed);
        for (const int scale : {1, 2}) {
            SCOPED_TRACE(scale);
            const std::int32_t w = 200 * scale;
            CBitBuffer staged, rendered;
            ASSERT_NO_FATAL_FAILURE(PaintBoth(shape, w, staged, rendered));
            const std::uint32_t one = 0xFFFFE080u, two = 0xFF80E0FFu;
            if (c.dividers == 3) {
                EXPECT_EQ(staged.Pixel(2000 * scale / 20, 1300 * scale / 20), one);
                EXPECT_EQ(staged.Pixel(1300 * scale / 20, 2000 * scale / 20), two);
            } else {
                EXPECT_EQ(staged.Pixel(2600 * scale / 20, 1400 * scale / 20), c.dividers == 0 ? one : two);
                EXPECT_EQ(staged.Pixel(1400 * scale / 20, 2600 * scale / 20), c.dividers == 1 ? one : two);
            }
            const double apart = Outliers(staged, rendered);
            std::printf("%s at %d00 %%: %.0f px apart\n", c.what, scale, apart * w * w);
            EXPECT_LE(apart, 0.0001);
        }
    }
}

TEST_F(LiveStageBuilders, AStrokedLoopSplitByItsFillsPaintsAsTheRendererStrokesTheLoop)
{
    ExpectSplitLoopsPaintAsTheRenderer({
        {"diagonal, flat, miter", 0, 0, 0, false},     {"diagonal, square, bevel", 2, 2, 0, false},
        {"diagonal, round, round", 1, 1, 0, false},    {"diagonal stroked, flat, miter", 0, 0, 0, true},
        {"upright, flat, miter", 0, 0, 1, false},      {"upright, square, bevel", 2, 2, 1, false},
        {"upright stroked, square, miter", 2, 0, 1, true}, {"crossed, flat, miter", 0, 0, 2, false},
        {"crossed, square, bevel", 2, 2, 2, false},    {"crossed stroked, flat, bevel", 0, 2, 2, true},
        {"crossed, see-through, flat, miter", 0, 0, 2, false, true},
        {"crossed, see-through, square, miter", 2, 0, 2, false, true},
        {"crossed, see-through, round, round", 1, 1, 2, false, true},
        {"diagonal, see-through, flat, miter", 0, 0, 0, false, true},
        {"upright, see-through, square, bevel", 2, 2, 1, false, true},
        {"both diagonals, see-through, round, round", 1, 1, 3, false, true},
        {"both diagonals stroked, flat, miter", 0, 0, 3, true},
    });
}

// Both diagonals crossing without a line: the host's fill runs end the
// loop's stroke at three of its corners, where the renderer's stroke goes
// on; the strokes are given apart from the fills, in the renderer's chains.
// Given with the fill runs (the setter off) the stage caps those corners:
// 108 / 432 px apart with flat caps and miter joins, 63 / 234 px with
// square caps and bevel joins, see-through.
TEST_F(LiveStageBuilders, AStrokedLoopWhoseFillRunsEndAtItsCornersPaintsAsTheRendererStrokesTheLoop)
{
    const std::vector<SplitLoop> cases = {
        {"both diagonals, flat, miter", 0, 0, 3, false},
        {"both diagonals, see-through, square, bevel", 2, 2, 3, false, true},
    };
    ExpectSplitLoopsPaintAsTheRenderer(cases);
    CStagePlayer::SetStrokesInTheRenderersChains(false);
    for (const SplitLoop& c : cases) {
        SCOPED_TRACE(c.what);
        auto* shape = new CPicShape(false);
        layer->AddChild(shape);
        mergetest::AddSolidFills(&shape->shape, 2, 0xFFFFE080u);
        SHAPE_LINE l;
        ShapeEmptyLine(&l);
        l.thickness = 240;
        l.capType = c.cap;
        l.joinType = c.join;
        l.fill.color.all = c.alpha ? 0x802040A0u : 0xFF2040A0u;
        const std::uint16_t line = ShapeFindLine(&shape->shape, &l);
        const CURVE sides[] = {mergetest::LineTw(1000, 1000, 3000, 1000), mergetest::LineTw(3000, 1000, 3000, 3000),
                               mergetest::LineTw(3000, 3000, 1000, 3000), mergetest::LineTw(1000, 3000, 1000, 1000)};
        for (int i = 0; i < 4; ++i)
            ASSERT_EQ(mergetest::MergeCurve(&shape->shape, sides[i], line, 0, std::uint16_t(1 + i % 2)), 0);
        ASSERT_EQ(mergetest::MergeCurve(&shape->shape, mergetest::LineTw(1000, 1000, 2000, 2000), 0, 1, 2), 0);
        ASSERT_EQ(mergetest::MergeCurve(&shape->shape, mergetest::LineTw(2000, 2000, 3000, 3000), 0, 2, 1), 0);
        ASSERT_EQ(mergetest::MergeCurve(&shape->shape, mergetest::LineTw(3000, 1000, 2000, 2000), 0, 2, 1), 0);
        ASSERT_EQ(mergetest::MergeCurve(&shape->shape, mergetest::LineTw(2000, 2000, 1000, 3000), 0, 1, 2), 0);
        SRECT changed;
        ShapeCalcUpdate(&shape->shape, &changed);
        CBitBuffer staged, rendered;
        ASSERT_NO_FATAL_FAILURE(PaintBoth(shape, 200, staged, rendered));
        const double apart = Outliers(staged, rendered) * 200 * 200;
        std::printf("%s, with the fill runs: %.0f px apart\n", c.what, apart);
        EXPECT_GT(apart, 20.0) << "the reference caps the corners the fill runs end at";
    }
    CStagePlayer::SetStrokesInTheRenderersChains(true);
}

// Strokes of different styles crossing and overlapping in one drawing: the
// renderer stacks them by their stacking keys (thinner first, then by
// colour, then a gradient's by its own matrix, however the drawing is
// turned or skewed), each style over the one before; the stage paints
// every case as the renderer does, at 100 and 200 %. Strokes that cross at
// a vertex are given apart from the fill runs; those that only overlap by
// their width are given with them. Each case weighs the order: at `top`
// the renderer's drawing shows the stroke that lies on top, or the two
// see-through strokes mixed twice (darker than on one alone).
TEST_F(LiveStageBuilders, OverlappingStrokesOfDifferentStylesStackAsTheRendererStacksThem)
{
    struct Stroke {
        CURVE curve;
        std::uint32_t colour;
        SCOORD thickness;
        MATRIX gradient{};   // with a non-zero a or b: black to white along it, `colour` not used
    };
    struct Case {
        const char* what;
        std::vector<Stroke> strokes;
        bool filled;           // a filled square under the strokes, its sides stroked by the first style
        SPOINT top;            // twips
        std::uint32_t onTop;   // the renderer's pixel there; 0: darker than on the first stroke alone;
                               // 1: a gradient's light end (every channel at least 0xF0)
        MATRIX placed{65536, 0, 0, 65536, 0, 0};   // the drawing's own matrix
    };
    const std::uint32_t blue = 0xFF2040A0u, red = 0xFFC03020u, green = 0xFF20A040u;
    const CURVE down = mergetest::LineTw(800, 800, 3200, 3200), up = mergetest::LineTw(3200, 800, 800, 3200);
    const CURVE level = mergetest::LineTw(600, 2000, 3400, 2000), upright = mergetest::LineTw(2000, 600, 2000, 3400);
    // Gradients of one width and colours, stacked by their own matrices'
    // terms (small over smaller, smaller over turnedLarge), which taken
    // through the drawing's matrix below would tie or stack the other way.
    // Where the strokes cross, small is mid-grey and smaller near white.
    const MATRIX small{6554, 0, 0, 6554, 2000, 2000}, smaller{3277, 0, 0, 3277, 1200, 2000};
    const MATRIX turnedLarge{0, -13108, 13108, 0, 2000, 1200};
    // The drawing turned about its middle, (2000, 2000) twips: a quarter
    // turn, 30 degrees, and skewed (x less half of y).
    const MATRIX quarter{0, 65536, -65536, 0, 4000, 0}, thirty{56756, 32768, -32768, 56756, 1268, -732},
        skewed{65536, 0, -32768, 65536, 1000, 0};
    const std::vector<Case> cases = {
        {"crossing, the thick one added first", {{down, blue, 240}, {up, red, 80}}, false, {2000, 2000}, blue},
        {"crossing, the thin one added first", {{down, red, 80}, {up, blue, 240}}, false, {2000, 2000}, blue},
        {"crossing, one width, colours stack", {{down, red, 160}, {up, blue, 160}}, false, {2000, 2000}, red},
        {"crossing, one width, the other colours", {{down, blue, 160}, {up, red, 160}}, false, {2000, 2000}, red},
        {"crossing, one width, a dark red over a bright green",
         {{down, 0xFF00F000u, 160}, {up, 0xFF100000u, 160}},
         false,
         {2000, 2000},
         0xFF100000u},
        {"crossing, see-through, one colour, two widths",
         {{down, 0x80C03020u, 240}, {up, 0x80C03020u, 120}},
         false,
         {2000, 2000},
         0},
        {"three styles through one point",
         {{level, green, 200}, {upright, red, 120}, {down, blue, 60}},
         false,
         {2000, 2000},
         green},
        {"crossing over a fill split by them",
         {{down, red, 60}, {up, blue, 200}},
         true,
         {2000, 2000},
         blue},
        {"crossing gradients of one width and colours, their matrices stack",
         {{down, 0, 160, small}, {up, 0, 160, smaller}},
         false,
         {2000, 2000},
         0xFF808080u},
        {"crossing gradients, the drawing turned a quarter", {{down, 0, 160, small}, {up, 0, 160, smaller}}, false,
         {2000, 2000}, 0xFF808080u, quarter},
        {"crossing gradients, one turned itself, the drawing turned a quarter",
         {{down, 0, 160, smaller}, {up, 0, 160, turnedLarge}}, false, {2000, 2000}, 1, quarter},
        {"crossing gradients, one turned itself, the drawing turned 30 degrees",
         {{down, 0, 160, smaller}, {up, 0, 160, turnedLarge}}, false, {2000, 2000}, 1, thirty},
        {"crossing gradients, one turned itself, the drawing skewed",
         {{down, 0, 160, smaller}, {up, 0, 160, turnedLarge}}, false, {2000, 2000}, 1, skewed},
        {"crossing gradients, one turned itself, added the other way, the drawing turned 30 degrees",
         {{up, 0, 160, turnedLarge}, {down, 0, 160, smaller}}, false, {2000, 2000}, 1, thirty},
        {"side by side, overlapping by their widths",
         {{mergetest::LineTw(600, 1960, 3400, 1960), blue, 240}, {mergetest::LineTw(600, 2040, 3400, 2040), red, 80}},
         false,
         {2000, 2000},
         blue},
        {"side by side, the thin one added first",
         {{mergetest::LineTw(600, 1960, 3400, 1960), red, 80}, {mergetest::LineTw(600, 2040, 3400, 2040), blue, 240}},
         false,
         {2000, 2000},
         blue},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto* shape = new CPicShape(false);
        layer->AddChild(shape);
        shape->matrix = c.placed;
        std::vector<std::uint16_t> lines;
        for (const Stroke& s : c.strokes) {
            SHAPE_LINE l;
            ShapeEmptyLine(&l);
            l.thickness = static_cast<decltype(l.thickness)>(s.thickness);
            l.fill.color.all = s.colour;
            if (s.gradient.a || s.gradient.b) {
                l.fill.style = SHAPE_FILL::fillLinearGradient;
                l.fill.matrix = s.gradient;
                l.fill.gradCount = 2;
                l.fill.posArray[0] = 0;
                l.fill.posArray[1] = 255;
                l.fill.colorArray[0].all = 0xFF000000u;
                l.fill.colorArray[1].all = 0xFFFFFFFFu;
            }
            lines.push_back(ShapeFindLine(&shape->shape, &l));
        }
        if (c.filled) {
            mergetest::AddSolidFills(&shape->shape, 1, 0xFFFFE080u);
            const CURVE sides[] = {mergetest::LineTw(800, 800, 3200, 800), mergetest::LineTw(3200, 800, 3200, 3200),
                                   mergetest::LineTw(3200, 3200, 800, 3200), mergetest::LineTw(800, 3200, 800, 800)};
            for (const CURVE& side : sides)
                ASSERT_EQ(mergetest::MergeCurve(&shape->shape, side, lines[0], 0, 1), 0);
        }
        const std::uint16_t inside = c.filled ? 1 : 0;
        for (std::size_t i = 0; i < c.strokes.size(); ++i)
            ASSERT_EQ(mergetest::MergeCurve(&shape->shape, c.strokes[i].curve, lines[i], inside, inside), 0);
        SRECT changed;
        ShapeCalcUpdate(&shape->shape, &changed);
        for (const int scale : {1, 2}) {
            SCOPED_TRACE(scale);
            const std::int32_t w = 200 * scale;
            CBitBuffer staged, rendered;
            ASSERT_NO_FATAL_FAILURE(PaintBoth(shape, w, staged, rendered));
            const double apart = Outliers(staged, rendered) * w * w;
            std::printf("%s at %d00 %%: %.0f px apart\n", c.what, scale, apart);
            EXPECT_EQ(apart, 0.0);
            const std::uint32_t atTop = rendered.Pixel(c.top.x * scale / 20, c.top.y * scale / 20);
            if (c.onTop == 1) {
                for (const int shift : {0, 8, 16}) {
                    EXPECT_GE((atTop >> shift) & 0xFFu, 0xF0u) << std::hex << atTop;
                }
            } else if (c.onTop) {
                EXPECT_EQ(atTop, c.onTop) << std::hex << atTop;
            } else {
                // Mixed twice where they cross: darker than on one alone.
                const std::uint32_t alone = rendered.Pixel(1200 * scale / 20, 1200 * scale / 20);
                EXPECT_LT(atTop & 0xFFu, alone & 0xFFu) << std::hex << atTop << " " << alone;
            }
        }
    }
}

// The edge walk's shortcuts (a turned loop's styles swapped, corners not
// looked at without a line that breaks at them, a vertex ring of two read
// from its count, an edge's points read from its curve in place) give the
// reference's edges: a filled, stroked square
// (turned), an open path of a style that breaks at corners, a square split
// by both diagonals (strokes given apart), and strokes of two styles
// meeting at vertices of two and of four edges.
TEST_F(LiveStageBuilders, TheEdgeWalksShortcutsGiveTheReferencesEdges)
{
    auto edgesOf = [&](CPicShape* shape, bool shortcuts) {
        CStagePlayer::SetEdgeWalkShortcuts(shortcuts);
        StageDisplayObject* display = Draw(shape);
        std::vector<stagecore::ShapeEdge> edges = BuiltWith(display, shape, 0).edges;
        CStagePlayer::SetEdgeWalkShortcuts(true);
        return edges;
    };
    std::vector<CPicShape*> shapes = {Square(0xFF3060C0u, 60)};
    for (const std::uint8_t flags : {std::uint8_t{SHAPE_LINE::breakAtCorners}, std::uint8_t{0}}) {
        auto* shape = new CPicShape(false);
        layer->AddChild(shape);
        mergetest::AddSolidFills(&shape->shape, 2, 0xFFFFE080u);
        SHAPE_LINE l;
        ShapeEmptyLine(&l);
        l.thickness = 100;
        l.lineFlags = flags;
        const std::uint16_t line = ShapeFindLine(&shape->shape, &l);
        const CURVE sides[] = {mergetest::LineTw(1000, 1000, 3000, 1000), mergetest::LineTw(3000, 1000, 3000, 3000),
                               mergetest::LineTw(3000, 3000, 1000, 3000), mergetest::LineTw(1000, 3000, 1000, 1000)};
        for (int i = 0; i < 4; ++i)
            ASSERT_EQ(mergetest::MergeCurve(&shape->shape, sides[i], line, 0, std::uint16_t(1 + i % 2)), 0);
        ASSERT_EQ(mergetest::MergeCurve(&shape->shape, mergetest::LineTw(1000, 1000, 3000, 3000), 0, 1, 2), 0);
        ASSERT_EQ(mergetest::MergeCurve(&shape->shape, mergetest::LineTw(3000, 1000, 1000, 3000), 0, 2, 1), 0);
        ASSERT_EQ(mergetest::MergeCurve(&shape->shape, mergetest::CurveTw(500, 500, 1500, 200, 2500, 500), line, 0, 0),
                  0);
        SRECT changed;
        ShapeCalcUpdate(&shape->shape, &changed);
        shapes.push_back(shape);
    }
    {
        // Strokes alone: two styles meeting at a vertex of two edges, one
        // style on through such a vertex, and three arms and a fourth of
        // the other style at one point (the vertex rings the shortcut reads
        // by their count, and one it walks).
        auto* shape = new CPicShape(false);
        layer->AddChild(shape);
        SHAPE_LINE l;
        ShapeEmptyLine(&l);
        l.thickness = 100;
        l.fill.color.all = 0xFF2040A0u;
        const std::uint16_t one = ShapeFindLine(&shape->shape, &l);
        l.thickness = 60;
        l.capType = 2;
        const std::uint16_t two = ShapeFindLine(&shape->shape, &l);
        const std::pair<CURVE, std::uint16_t> strokes[] = {
            {mergetest::LineTw(500, 4000, 1500, 4000), one},  {mergetest::LineTw(1500, 4000, 2500, 4500), two},
            {mergetest::LineTw(2500, 4500, 3500, 4000), two}, {mergetest::LineTw(3500, 4000, 4500, 4000), one},
            {mergetest::LineTw(3500, 4000, 4500, 5000), one}, {mergetest::LineTw(3500, 4000, 3500, 5000), one},
        };
        for (const auto& [c, line] : strokes)
            ASSERT_EQ(mergetest::MergeCurve(&shape->shape, c, line, 0, 0), 0);
        SRECT changed;
        ShapeCalcUpdate(&shape->shape, &changed);
        shapes.push_back(shape);
    }
    for (std::size_t k = 0; k < shapes.size(); ++k) {
        SCOPED_TRACE(k);
        const std::vector<stagecore::ShapeEdge> fast = edgesOf(shapes[k], true), reference = edgesOf(shapes[k], false);
        ASSERT_EQ(fast.size(), reference.size());
        EXPECT_GE(fast.size(), 4u);
        for (std::size_t i = 0; i < fast.size(); ++i) {
            SCOPED_TRACE(i);
            const stagecore::ShapeEdge &a = fast[i], &b = reference[i];
            EXPECT_TRUE(a.newPath == b.newPath && a.straight == b.straight && a.start.x == b.start.x &&
                        a.start.y == b.start.y && a.control.x == b.control.x && a.control.y == b.control.y &&
                        a.end.x == b.end.x && a.end.y == b.end.y && a.fill0 == b.fill0 && a.fill1 == b.fill1 &&
                        a.line == b.line && a.joins == b.joins);
        }
    }
}

// Stroke ends where more than two meet, bent by an envelope drag: the
// stage paints the bent arms as the renderer paints the shape the envelope
// makes of them (its join marks found again), with flat and square caps
// (whose ends there the renderer draws otherwise without the marks).
TEST_F(LiveStageBuilders, StrokeEndsMeetingAtOnePointBentByAnEnvelopePaintAsTheRendererCapsThem)
{
    for (const std::uint8_t cap : {std::uint8_t{0}, std::uint8_t{2}}) {
        SCOPED_TRACE(int(cap));
        auto* shape = new CPicShape(false);
        layer->AddChild(shape);
        mergetest::AddSolidFills(&shape->shape, 1, 0xFFFFE080u);   // EnvelopeDrag copies the first fill
        SHAPE_LINE l;
        ShapeEmptyLine(&l);
        l.thickness = 240;
        l.capType = cap;
        l.fill.color.all = 0xFF2040A0u;
        const std::uint16_t line = ShapeFindLine(&shape->shape, &l);
        for (const CURVE& k : {mergetest::LineTw(2000, 2400, 1100, 1100), mergetest::LineTw(2000, 2400, 2000, 1100),
                               mergetest::LineTw(2900, 1100, 2000, 2400)})
            ASSERT_EQ(mergetest::MergeCurve(&shape->shape, k, line, 0, 0), 0);
        CheckShapeMultipleJoin(&shape->shape);
        SRECT changed;
        ShapeCalcUpdate(&shape->shape, &changed);
        SHAPE bent;
        ASSERT_NO_FATAL_FAILURE(EnvelopeDrag(shape, bent));
        CheckShapeMultipleJoin(&bent);
        EXPECT_TRUE(HasMultipleJoinPoint(&bent));
        // Without the marks the renderer caps the bent arms with the
        // style's caps: the case weighs them.
        const std::string what = "bent arms, cap " + std::to_string(int(cap));
        ASSERT_NO_FATAL_FAILURE(ExpectJoinMarksPaintAsTheRenderer(
            shape, &bent, what.c_str(), true, [&](CDrawBits& draw) { draw.DrawShape(&bent, false); }));
        ShapeFree(&bent);
        player->buildEdgesHook = nullptr;
    }
}

// A shape tween of three flat-capped arms meeting at one point (each arm a
// record of its own, or the upright one running on through the point)
// paints on the stage as the renderer paints it, at its start, between and
// at its end.
TEST_F(LiveStageBuilders, ATweenOfStrokeEndsMeetingAtOnePointPaintsAsTheRendererPaintsIt)
{
    // The arms each a record of their own, and the upright one a record
    // that runs on through the point the other two end at.
    for (const bool through : {false, true}) {
        SCOPED_TRACE(through ? "one record through the point" : "arms apart");
        CPicMorphShape morph;
        SHAPE_LINE line;
        ShapeEmptyLine(&line);
        line.thickness = 240;
        line.capType = 0;
        line.fill.color.all = 0xFF2040A0u;
        const int l = morph.AddLineStyle(&line);
        MatrixIdentity(&morph.endMatrix);
        AddTweenRecord(morph, {{{2000, 2400}, {1100, 1100}}, {{2000, 2600}, {900, 1300}}, -1, -1, l, l, false});
        if (through) {
            AddTweenRecord(morph, {{{2000, 3800}, {2000, 1000}}, {{2000, 3800}, {2000, 1000}}, -1, -1, l, l, false});
        } else {
            AddTweenRecord(morph, {{{2000, 2400}, {2000, 1000}}, {{2000, 2600}, {2200, 1000}}, -1, -1, l, l, false});
        }
        AddTweenRecord(morph, {{{2900, 1100}, {2000, 2400}}, {{3100, 1300}, {2000, 2600}}, -1, -1, l, l, false});
        CPicShape* square = Square(0xFFFF0000u, 0);
        int ratio = 0;
        player->buildEdgesHook = [&](std::int64_t, std::uint32_t, void*) { player->BuildMorphShape(&morph, ratio); };
        for (const int at : {0, 0x8000, 0x10000}) {
            SCOPED_TRACE(at);
            ratio = at;
            for (const int scale : {1, 2}) {
                SCOPED_TRACE(scale);
                const std::int32_t w = 200 * scale;
                CBitBuffer staged, rendered;
                ASSERT_NO_FATAL_FAILURE(PaintBoth(square, w, staged, rendered, [&](CDrawBits& draw) {
                    morph.Draw(&draw, at);
                }));
                EXPECT_NE(staged.Pixel(2000 * scale / 20, 2000 * scale / 20), 0xFFFFFFFFu) << "the upright arm is drawn";
                const double apart = Outliers(staged, rendered);
                std::printf("tween arms%s at %x, %d00 %%: %.0f px apart\n", through ? " through" : "", at, scale,
                            apart * w * w);
                EXPECT_LE(apart, 0.0001);
            }
        }
        player->buildEdgesHook = nullptr;
    }
}

// Two closed outlines three pixels wide, one filled and one not, whose
// sides along the axes are moved onto the stroke's sub-pixel rows, moved by
// their own matrix by twips between quarter pixels: the stage closes each
// at its first corner as the renderer does (given under its matrix, each
// stroke knows where it began, not where the one before ended), with every
// cap and join.
TEST_F(LiveStageBuilders, AClosedOutlineMovedByTwipsIsJoinedAtItsFirstCornerAsTheRendererJoinsIt)
{
    for (const std::uint8_t cap : {0, 1, 2}) {
        for (const std::uint8_t join : {0, 1, 2}) {
            SCOPED_TRACE(testing::Message() << "cap " << int(cap) << ", join " << int(join));
            CPicShape* square = Square(0xFFFFE080u, 60, -400);
            const CURVE open[] = {mergetest::LineTw(3000, 3200, 3600, 3200), mergetest::LineTw(3600, 3200, 3600, 3700),
                                  mergetest::LineTw(3600, 3700, 3000, 3700), mergetest::LineTw(3000, 3700, 3000, 3200)};
            for (const CURVE& k : open)
                ASSERT_EQ(mergetest::MergeCurve(&square->shape, k, 1, 0, 0), 0);
            SRECT changed;
            ShapeCalcUpdate(&square->shape, &changed);
            square->shape.lines[0].capType = cap;
            square->shape.lines[0].joinType = join;
            for (const SCOORD by : {0, 1, 3, 7, 13}) {
                SCOPED_TRACE(by);
                MatrixIdentity(&square->matrix);
                square->matrix.tx = by;
                square->matrix.ty = 2 * by;
                const std::int32_t w = 200;
                CBitBuffer staged, rendered;
                ASSERT_NO_FATAL_FAILURE(PaintBoth(square, w, staged, rendered, [&](CDrawBits& draw) {
                    draw.ConcatGeom(&square->matrix);
                    draw.DrawShape(&square->shape, false);
                    draw.RemoveGeom();
                }));
                EXPECT_EQ(Outliers(staged, rendered, 0), 0.0);
            }
            square->CalcUpdateSelf();
        }
    }
}

// Special strokes are drawn on the stage as the areas of their marks, over
// the fills, each mark where the renderer lays it: dashed, dotted and
// ragged within 0.1 % of the pixels; the marks of hatched and stippled
// strokes overlap, are one area on the stage and painted one by one by the
// renderer, so their edges differ (0.28 % and 0.94 %).
TEST_F(LiveStageBuilders, SpecialStrokesPaintTheirMarksWhereTheRendererDoes)
{
    struct Case {
        std::uint8_t kind;
        double outliers;
    };
    for (const Case& c : {Case{SHAPE_LINE::lineDashed, 0.001}, Case{SHAPE_LINE::lineDotted, 0.001},
                          Case{SHAPE_LINE::lineRagged, 0.001}, Case{SHAPE_LINE::lineHatched, 0.005},
                          Case{SHAPE_LINE::lineStipple, 0.02}}) {
        const std::uint8_t kind = c.kind;
        SCOPED_TRACE(int(kind));
        CPicShape* square = Square(0xFFFFE080u, 160);
        square->shape.lines[0].style = kind;
        square->shape.lines[0].param1 = 120;
        square->shape.lines[0].param2 = 1;
        square->shape.lines[0].param3 = 1;
        const std::int32_t w = 400;
        CBitBuffer staged, rendered;
        ASSERT_NO_FATAL_FAILURE(PaintBoth(square, w, staged, rendered));
        int marked = 0;
        for (int x = 80; x < 320; ++x)
            marked += staged.Pixel(x, 100) != 0xFFFFE080u && staged.Pixel(x, 100) != 0xFFFFFFFFu;
        EXPECT_GT(marked, 20) << "marks along the top side";
        EXPECT_EQ(staged.Pixel(10, 10), 0xFFFFFFFFu) << "none at the origin";
        EXPECT_LE(Outliers(staged, rendered), c.outliers);
        square->CalcUpdateSelf();
    }
}

// The selection hatch paints its pattern over the selected fills on the
// device's pixels: two opaque black pixels in each 4 × 4 tile, repeating,
// the rest of the square clear; its shared bitmap goes when the shape is
// built again.
TEST_F(LiveStageBuilders, TheSelectionHatchPaintsItsPatternOnTheDevicesPixels)
{
    BuildersPageView view(page);
    ASSERT_EQ(doc.GetPlayerForView(&view), player);
    CPicShape* square = Square(0xFFFF0000u, 0);
    square->SetSelected(true);
    StageDisplayObject* display = Draw(square, player->ViewRoot(&view));
    ASSERT_TRUE(display);
    CBitBuffer buffer;
    ASSERT_TRUE(buffer.CreateBits(400, 200));
    player->SetViewAndBitmap(&view, &buffer);
    const int sharedBefore = SharedQXBitmap::LiveCount();
    SRECT bounds = square->strokeBounds;
    display->Shape().SetFlagsAndBounds(static_cast<long>(0x20000000u | 0x8000000u), 0, bounds, false, 0);
    player->QXP_DoPlay();
    EXPECT_EQ(SharedQXBitmap::LiveCount(), sharedBefore + 1) << "held by the shape";
    int black = 0, clear = 0;
    for (int y = 60; y < 140; ++y)
        for (int x = 60; x < 140; ++x) {
            const std::uint32_t p = buffer.Pixel(x, y);
            EXPECT_EQ(p, buffer.Pixel(x + 4, y)) << x << ", " << y;
            EXPECT_EQ(p, buffer.Pixel(x, y + 4)) << x << ", " << y;
            black += p == 0xFF000000u;
            clear += p == 0u;
        }
    EXPECT_EQ(black, 80 * 80 / 8);
    EXPECT_EQ(clear, 80 * 80 - 80 * 80 / 8);
    EXPECT_EQ(buffer.Pixel(20, 20), 0u) << "nothing outside the square";
    display->Shape().SetFlagsAndBounds(0, 0, bounds, false, 0);
    player->QXP_DoPlay();
    EXPECT_EQ(buffer.Pixel(100, 100), 0xFFFF0000u) << "the fill again";
    EXPECT_EQ(SharedQXBitmap::LiveCount(), sharedBefore) << "the hatch's bitmap let go";

    // A selected stroke's hatch: the highlight width (80 twips, 4 pixels)
    // painted with the pattern.
    CPicShape* framed = Square(0xFFFF0000u, 20, 4000);
    framed->SetSelected(true);
    StageDisplayObject* frame = Draw(framed, player->ViewRoot(&view));
    ASSERT_TRUE(frame);
    player->SetActiveView(&view);
    SRECT wide = framed->strokeBounds;
    RectInset(-60, &wide);
    display->Shape().SetFlagsAndBounds(0x80000000L, 0, bounds, false, 0);   // the square out of the way: a hairline
    frame->Shape().SetFlagsAndBounds(static_cast<long>(0x10000000u | 0x8000000u), 0, wide, false, 0);
    player->QXP_DoPlay();
    int strokeBlack = 0, strokeClear = 0;
    for (int y = 80; y < 120; ++y)
        for (int x = 248; x < 252; ++x) {   // across the left side at x = 250
            strokeBlack += buffer.Pixel(x, y) == 0xFF000000u;
            strokeClear += buffer.Pixel(x, y) == 0u;
        }
    EXPECT_EQ(strokeBlack, 40 * 4 / 8) << "the pattern across the 4-pixel stroke";
    EXPECT_EQ(strokeClear, 40 * 4 - 40 * 4 / 8);
    EXPECT_EQ(buffer.Pixel(270, 100), 0u) << "no fill in a stroke build";
    player->SetActiveView(nullptr);
    framed->SetSelected(false);
    square->SetSelected(false);
    player->SetViewAndBitmap(&view, nullptr);
    doc.ReleasePlayerForView(&view);
}

// A shape bent by an envelope drag while its own matrix moves it by whole
// twips that are no whole quarter pixel (1, 3, 7; 0 for the measure): the
// stage paints it at 100 and 200 % as the renderer paints the bent shape
// under that matrix, not a sub-pixel apart.
TEST_F(LiveStageBuilders, AnEnvelopedShapeMovedByTwipsBetweenQuarterPixelsPaintsAsTheRendererPaintsIt)
{
    CPicShape* square = Square(0xFF3060C0u, 0);
    SHAPE bent;
    ASSERT_NO_FATAL_FAILURE(EnvelopeDrag(square, bent));
    ASSERT_NO_FATAL_FAILURE(ExpectMovedByTwipsPaintsAs(square, bent, "enveloped"));
    ShapeFree(&bent);
    player->buildEdgesHook = nullptr;
}

// The same for a distort drag: a shape distorted (skewed and moved) while
// its own matrix moves it by whole twips between quarter pixels paints on
// the stage as the renderer paints the distorted shape under that matrix.
TEST_F(LiveStageBuilders, ADistortedShapeMovedByTwipsBetweenQuarterPixelsPaintsAsTheRendererPaintsIt)
{
    CPicShape* square = Square(0xFF3060C0u, 0);
    const struct {
        const char* what;
        FMATRIX distort;
    } distortions[] = {
        {"scaled and moved", {1.1, 0.0, 0.0, 0.9, 37.0, -13.0, 0.0, 0.0}},
        {"skewed and moved", {1.0, 0.1, 0.2, 1.0, 130.0, -70.0, 0.0, 0.0}},
    };
    for (const auto& d : distortions) {
        SCOPED_TRACE(d.what);
        const FMATRIX& distort = d.distort;
        player->SetDistortMatrixAndBounds(&distort, nullptr, nullptr);
        BuildThroughDrag(square, 0x4000000u);
        // The renderer's: the square's sides taken through the distortion.
        SHAPE bent;
        ShapeInit(&bent, nullptr);
        mergetest::AddSolidFills(&bent, 1, 0xFF3060C0u);
        for (const CURVE& side :
             {mergetest::LineTw(1000, 1000, 3000, 1000), mergetest::LineTw(3000, 1000, 3000, 3000),
              mergetest::LineTw(3000, 3000, 1000, 3000), mergetest::LineTw(1000, 3000, 1000, 1000)}) {
            CURVE c = side;
            CurveFTransform(&side, &distort, &c);
            ASSERT_EQ(mergetest::MergeCurve(&bent, c, 0, 0, 1), 0);
        }
        SRECT changed;
        ShapeCalcUpdate(&bent, &changed);
        ASSERT_NO_FATAL_FAILURE(ExpectMovedByTwipsPaintsAs(square, bent, d.what));
        ShapeFree(&bent);
    }
    player->buildEdgesHook = nullptr;
}

// Stroke ends where more than two meet, through a distort drag: the stage
// paints the distorted arms as the renderer paints them taken through the
// distortion (its join marks found again), with flat and square caps.
TEST_F(LiveStageBuilders, StrokeEndsMeetingAtOnePointDistortedPaintAsTheRendererCapsThem)
{
    const FMATRIX distort{1.0, 0.1, 0.2, 1.0, 130.0, -70.0, 0.0, 0.0};
    const CURVE arms[] = {mergetest::LineTw(2000, 2400, 1100, 1100), mergetest::LineTw(2000, 2400, 2000, 1100),
                          mergetest::LineTw(2900, 1100, 2000, 2400)};
    for (const std::uint8_t cap : {std::uint8_t{0}, std::uint8_t{2}}) {
        SCOPED_TRACE(int(cap));
        auto* shape = new CPicShape(false);
        layer->AddChild(shape);
        SHAPE_LINE l;
        ShapeEmptyLine(&l);
        l.thickness = 240;
        l.capType = cap;
        l.fill.color.all = 0xFF2040A0u;
        const std::uint16_t line = ShapeFindLine(&shape->shape, &l);
        SHAPE bent;
        ShapeInit(&bent, nullptr);
        const std::uint16_t bentLine = ShapeFindLine(&bent, &l);
        for (const CURVE& k : arms) {
            ASSERT_EQ(mergetest::MergeCurve(&shape->shape, k, line, 0, 0), 0);
            CURVE c = k;
            CurveFTransform(&k, &distort, &c);
            ASSERT_EQ(mergetest::MergeCurve(&bent, c, bentLine, 0, 0), 0);
        }
        CheckShapeMultipleJoin(&shape->shape);
        CheckShapeMultipleJoin(&bent);
        ASSERT_TRUE(HasMultipleJoinPoint(&bent));
        SRECT changed;
        ShapeCalcUpdate(&shape->shape, &changed);
        ShapeCalcUpdate(&bent, &changed);
        player->SetDistortMatrixAndBounds(&distort, nullptr, nullptr);
        BuildThroughDrag(shape, 0x4000000u);
        // Without the marks the renderer caps the arms with the style's
        // caps: the case weighs them.
        const std::string what = "distorted arms, cap " + std::to_string(int(cap));
        ASSERT_NO_FATAL_FAILURE(ExpectJoinMarksPaintAsTheRenderer(
            shape, &bent, what.c_str(), true, [&](CDrawBits& draw) { draw.DrawShape(&bent, false); }));
        ShapeFree(&bent);
        player->buildEdgesHook = nullptr;
    }
}

} // namespace
