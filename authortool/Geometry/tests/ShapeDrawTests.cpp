/*
 * Builds shapes by merging curves, draws them with ShapeDrawLines or ShapeDrawFill, and compares
 * what arrives at a recording CDraw and, in some cases, a recording CRender. With a renderer
 * attached, plain strokes arrive as BeginStroke, one add call for each piece, then EndStroke.
 * Without a renderer, or for a dashed style, they arrive as whole paths through DrawPath. Filled
 * faces arrive through DrawContourFill, and the last test measures a contour's bounds with no
 * drawing at all. Shapes are built first, then simplified or sorted where the test needs it, then
 * selected, then drawn.
 */
#include "Renderer/ShapeDraw.h"

#include "Geometry/Curve.h"
#include "Geometry/Path.h"
#include "Geometry/ShapeMerge.h"
#include "Geometry/ShapeSelect.h"
#include "MergeTestSupport.h"
#include "ObjectStore/DrawContext.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace shape_draw_tests {

using mergetest::CurveTw;
using mergetest::LineTw;
using mergetest::MergeCurve;
using mergetest::PointTw;

// Ties ShapeInit and ShapeFree to a scope, so the shape is freed even when a failed ASSERT leaves
// the test early.
struct TestShape {
    SHAPE s;
    TestShape() { ShapeInit(&s, nullptr); }
    ~TestShape() { ShapeFree(&s); }
    SHAPE* get() { return &s; }
};

// Returns the style index that the merge calls take as their line argument. Thickness is in twips,
// 20 to the pixel.
uint16_t AddLine(SHAPE* s, int16_t thickness, uint32_t argb, uint8_t lineFlags = 0, uint8_t style = 0)
{
    SHAPE_LINE l;
    // Fills in the whole record first, so the fields not set below hold defined values when
    // ShapeFindLine gets the style.
    ShapeEmptyLine(&l);
    l.thickness = thickness;
    l.fill.color.all = argb;
    l.lineFlags = lineFlags;
    l.style = style;
    return ShapeFindLine(s, &l);
}

// The renderer, without a buffer, recording one entry per stroke with its
// pieces.
struct Stroke {
    SHAPE_LINE style;
    // The renderer's paintDepth at the moment the stroke began, kept so that tests can compare the
    // stacking of strokes after drawing is over.
    int32_t depth;
    SPOINT start;
    bool startJoint;
    // The end anchor of each piece, in drawing order. Control points are dropped, so the size is
    // the number of pieces, whether curves or lines.
    std::vector<SPOINT> ends;
    std::vector<bool> joints;
    bool endJoint = false;
};

class RecordingRender : public CRender
{
public:
    RecordingRender() : CRender(nullptr, nullptr, nullptr, 0, 1) {}
    bool BeginStroke(SHAPE_LINE* line, SPOINT* start, bool joinedStart) override
    {
        // Copies the style and the start point, because the caller's pointers need not outlive the
        // call. The two empty lists are filled by the add calls that follow.
        strokes.push_back(Stroke{*line, paintDepth, *start, joinedStart, {}, {}});
        return true;
    }
    void AddStrokeCurve(SPOINT* control, SPOINT* anchor, bool joint) override
    {
        // Relies on BeginStroke having run: back() on an empty vector is undefined.
        strokes.back().ends.push_back(*anchor);
        strokes.back().joints.push_back(joint);
    }
    void AddStrokeLine(SPOINT* anchor, bool joint) override
    {
        strokes.back().ends.push_back(*anchor);
        strokes.back().joints.push_back(joint);
    }
    void EndStroke(bool joint) override { strokes.back().endJoint = joint; }
    std::vector<Stroke> strokes;
};

struct DrawnPath {
    int curves;
    // Every point of the path in order, control points included, so front() and back() are the two
    // ends of the drawn chain.
    std::vector<SPOINT> points;
    SHAPE_LINE style;
};

struct DrawnFill {
    // Points into the shape, so it can be used only while that shape is alive and unchanged. The
    // fill beside it is a copy.
    SHAPE_CONTOUR* contour;
    SHAPE_FILL fill;
};

class RecordingDraw : public CDraw
{
public:
    void DrawPath(PATH* path, SHAPE_LINE* line, SHAPE_FILL* fill) override
    {
        // A path drawn without a line style is recorded with a zeroed one, so tests can read style
        // without a null check.
        DrawnPath d{PathNCurves(path), {}, line ? *line : SHAPE_LINE{}};
        for (int i = 0; i < path->nPoints; ++i)
            d.points.push_back(path->points[i].pt);
        paths.push_back(d);
        // Checked on each path of every test: strokes must never bring a fill with them. EXPECT
        // rather than ASSERT lets the drawing run on after a failure.
        EXPECT_EQ(fill, nullptr);
    }
    void DrawContourFill(SHAPE_CONTOUR* contour, SHAPE_FILL* fill) override { fills.push_back({contour, *fill}); }
    std::vector<DrawnPath> paths;
    std::vector<DrawnFill> fills;
};

// Collects the edges in the order the quad tree yields them, which need not be the order they were
// merged in. Tests therefore pick edges by their properties, not by position.
std::vector<SHAPE_EDGE*> Edges(SHAPE* s)
{
    std::vector<SHAPE_EDGE*> out;
    QTREE_ITER iter;
    QTreeIterInit(&iter, &s->qtree, 0, nullptr);
    while (SHAPE_EDGE* e = ShapeEdgeIterNext(&iter))
        out.push_back(e);
    return out;
}

void Square(SHAPE* s, SCOORD x0, SCOORD y0, SCOORD x1, SCOORD y1, uint16_t fill, uint16_t line = 0)
{
    ASSERT_EQ(0, MergeCurve(s, LineTw(x0, y0, x1, y0), line, 0, fill));
    ASSERT_EQ(0, MergeCurve(s, LineTw(x1, y0, x1, y1), line, 0, fill));
    ASSERT_EQ(0, MergeCurve(s, LineTw(x1, y1, x0, y1), line, 0, fill));
    ASSERT_EQ(0, MergeCurve(s, LineTw(x0, y1, x0, y0), line, 0, fill));
}

TEST(ShapeDrawLines, WiderStrokesAreDrawnLastWhateverTheEdgeOrder)
{
    struct Case {
        const char* name;
        int16_t widthA;
        uint32_t colourA;
        int16_t widthB;
        uint32_t colourB;
        // The colour of the stroke that must come last. In the equal-width case 0xffff0000 is the
        // larger number, so A is expected on top of 0xff0000ff although its style was added first.
        uint32_t lastColour;
    } cases[] = {
        {"1 and 10 pixels", 20, 0xff00ff00u, 200, 0xffff00ffu, 0xffff00ffu},
        {"10 and 1 pixels", 200, 0xff00ff00u, 20, 0xffff00ffu, 0xff00ff00u},
        {"equal widths: larger colour code last", 20, 0xffff0000u, 20, 0xff0000ffu, 0xffff0000u},
    };
    for (const Case& c : cases) {
        // Twelve runs in all: three cases, two merge orders, two kinds of output. The expected
        // colour is the same in all four runs of a case.
        for (bool aFirst : {true, false}) {
            for (bool withRenderer : {true, false}) {
                SCOPED_TRACE(std::string(c.name) + (aFirst ? ", A first" : ", B first") +
                             (withRenderer ? ", renderer" : ", paths"));
                TestShape shape;
                // The styles are added in the same order in each run; only the order of the merges
                // below changes.
                const uint16_t a = AddLine(shape.get(), c.widthA, c.colourA);
                const uint16_t b = AddLine(shape.get(), c.widthB, c.colourB);
                // The two lines cross at (1000, 1000), so merging cuts each in two and leaves four
                // edges.
                const CURVE ca = LineTw(0, 1000, 2000, 1000), cb = LineTw(1000, 0, 1000, 2000);
                ASSERT_EQ(0, MergeCurve(shape.get(), aFirst ? ca : cb, aFirst ? a : b));
                ASSERT_EQ(0, MergeCurve(shape.get(), aFirst ? cb : ca, aFirst ? b : a));
                ShapeSimplify(shape.get());
                RecordingDraw draw;
                RecordingRender render;
                if (withRenderer)
                    draw.renderer = &render;
                ShapeDrawLines(shape.get(), &draw);
                if (withRenderer) {
                    // Each stroke passes straight through the crossing: one
                    // chain of two edges each.
                    ASSERT_EQ(render.strokes.size(), 2u);
                    EXPECT_EQ(render.strokes.back().style.fill.color.all, c.lastColour);
                    EXPECT_EQ(render.strokes[0].ends.size(), 1u + 1u);
                    // Depth must rise with the drawing order, so the wider stroke is in front by
                    // depth as well as by being drawn later.
                    EXPECT_LT(render.strokes[0].depth, render.strokes[1].depth);
                } else {
                    ASSERT_EQ(draw.paths.size(), 2u);
                    EXPECT_EQ(draw.paths.back().style.fill.color.all, c.lastColour);
                }
            }
        }
    }
}

TEST(ShapeDrawLines, ChainsFollowUniqueContinuations)
{
    struct Case {
        const char* name;
        uint8_t lineFlags;
        bool spur;
        // The path is an S of three edges with corners at (1000, 0) and (1000, 1000). Breaking at
        // corners gives each edge its own chain. With the spur, the first two edges still join at
        // the first corner, and the third edge and the spur stand alone: three chains from four
        // edges.
        size_t chains;
    } cases[] = {
        {"through corners", 0, false, 1},
        {"break at corners", SHAPE_LINE::breakAtCorners, false, 3},
        // A third stroke of the style at the second corner: the chains end
        // there.
        {"three strokes at a vertex", 0, true, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestShape shape;
        const uint16_t line = AddLine(shape.get(), 20, 0xff000000u, c.lineFlags);
        ASSERT_EQ(0, MergeCurve(shape.get(), LineTw(0, 0, 1000, 0), line));
        ASSERT_EQ(0, MergeCurve(shape.get(), LineTw(1000, 0, 1000, 1000), line));
        ASSERT_EQ(0, MergeCurve(shape.get(), LineTw(1000, 1000, 2000, 1000), line));
        if (c.spur) {
            ASSERT_EQ(0, MergeCurve(shape.get(), LineTw(1000, 1000, 1000, 2000), line));
        }
        ShapeSimplify(shape.get());
        RecordingDraw draw;
        RecordingRender render;
        draw.renderer = &render;
        ShapeDrawLines(shape.get(), &draw);
        EXPECT_EQ(render.strokes.size(), c.chains);
        // The sum over all chains must equal the number of edges, which catches an edge that is
        // skipped or drawn twice even when the number of chains is right.
        size_t pieces = 0;
        for (const Stroke& s : render.strokes)
            pieces += s.ends.size();
        EXPECT_EQ(pieces, c.spur ? 4u : 3u);
        // One style throughout: the counter rises once.
        EXPECT_EQ(render.paintDepth, 1);
    }
}

TEST(ShapeDrawLines, AClosedLoopIsOneChain)
{
    TestShape shape;
    const uint16_t line = AddLine(shape.get(), 20, 0xff000000u);
    Square(shape.get(), 0, 0, 1000, 1000, 0, line);
    ShapeSimplify(shape.get());
    RecordingDraw draw;
    RecordingRender render;
    draw.renderer = &render;
    ShapeDrawLines(shape.get(), &draw);
    ASSERT_EQ(render.strokes.size(), 1u);
    EXPECT_EQ(render.strokes[0].ends.size(), 4u);
    // The loop must close on its own start point. Which corner it starts from is left open.
    EXPECT_EQ(render.strokes[0].ends.back(), render.strokes[0].start);
}

TEST(ShapeDrawLines, HighlightingOfSelectedStrokes)
{
    struct Case {
        const char* name;
        uint16_t flags;
        uint16_t selectedHighlight;
        uint16_t otherHighlight;
        // The flags expected on the selected stroke when it is drawn. It is always stored with
        // 0x24, so the 0 in the first case means that drawing cleared them, while both
        // highlighting modes pass them on.
        uint8_t lineFlags;
    } cases[] = {
        {"no highlighting: stored highlight, flags cleared", CDraw::kDrawFills, 0, 0, 0},
        {"selected strokes", CDraw::kDrawFills | CDraw::kHighlightSelectedStrokes, 3, 0, 0x24},
        {"every stroke", CDraw::kDrawFills | CDraw::kHighlightAllStrokes, 3, 3, 0x24},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestShape shape;
        // The first style carries the marker the shape object sets.
        const uint16_t first = AddLine(shape.get(), 20, 0xff000000u, 0x24);
        // Twice as wide as the first style, so it is drawn second. That fixes which entry of
        // render.strokes belongs to which style.
        const uint16_t other = AddLine(shape.get(), 40, 0xff000000u);
        ASSERT_EQ(0, MergeCurve(shape.get(), LineTw(0, 0, 1000, 0), first));
        ASSERT_EQ(0, MergeCurve(shape.get(), LineTw(0, 500, 1000, 500), other));
        ShapeSimplify(shape.get());
        // An edge's line field can carry other bits beside the style index, so it is masked before
        // the comparison.
        for (SHAPE_EDGE* e : Edges(shape.get()))
            if ((e->line & styleIndexMask) == first)
                ShapeEdgeSelectLine(shape.get(), e, 1);
        RecordingDraw draw;
        RecordingRender render;
        draw.renderer = &render;
        draw.drawFlags = c.flags;
        ShapeDrawLines(shape.get(), &draw);
        ASSERT_EQ(render.strokes.size(), 2u);
        // The thinner (selected) stroke first.
        EXPECT_EQ(render.strokes[0].style.highlight, c.selectedHighlight);
        EXPECT_EQ(render.strokes[1].style.highlight, c.otherHighlight);
        EXPECT_EQ(render.strokes[0].style.lineFlags, c.lineFlags);
        // Two styles raise the counter twice, where a single style raises it once however many
        // chains it has.
        EXPECT_EQ(render.paintDepth, 2);
    }
}

TEST(ShapeDrawLines, BlackStrokesAndStyledStrokesAsPaths)
{
    TestShape shape;
    const uint16_t dashed = AddLine(shape.get(), 20, 0xff336699u, 0, SHAPE_LINE::lineDashed);
    ASSERT_EQ(0, MergeCurve(shape.get(), LineTw(0, 0, 1000, 0), dashed));
    RecordingDraw draw;
    RecordingRender render;
    // A renderer is attached, yet the dashed stroke must bypass it and come through DrawPath.
    draw.renderer = &render;
    draw.drawFlags = CDraw::kDrawFills | CDraw::kDrawStrokesBlack;
    ShapeDrawLines(shape.get(), &draw);
    EXPECT_TRUE(render.strokes.empty());
    ASSERT_EQ(draw.paths.size(), 1u);
    // The colour 0xff336699 is replaced by opaque black, while the dash style survives.
    EXPECT_EQ(draw.paths[0].style.fill.color.all, 0xff000000u);
    EXPECT_EQ(draw.paths[0].style.style, SHAPE_LINE::lineDashed);
    // From one end of the chain to the other.
    const SPOINT ends[] = {draw.paths[0].points.front(), draw.paths[0].points.back()};
    // Either direction is accepted, since a chain may be walked from either end. The points reach
    // the context in twips, the same numbers that LineTw was given.
    EXPECT_TRUE((ends[0] == SPOINT{0, 0} && ends[1] == SPOINT{1000, 0}) ||
                (ends[1] == SPOINT{0, 0} && ends[0] == SPOINT{1000, 0}));
}

// At 8 units a curve, 100 curves make 800 units and stay below the limit; the 101st brings 808 and
// ends the part.
TEST(ShapeDrawLines, LongChainsReachTheContextInPartsOf801Units)
{
    // A dashed chain of 102 curves: 101 curves count 808 units, then one.
    TestShape shape;
    const uint16_t dashed = AddLine(shape.get(), 20, 0xff000000u, 0, SHAPE_LINE::lineDashed);
    // Set only while the curves are added and cleared again before ShapeSortVerticies, which this
    // test calls where most others call ShapeSimplify.
    shape.s.flags |= SHAPE::shapePlainAdd;
    for (int i = 0; i < 102; ++i) {
        const SCOORD x = i * 100;
        // Each curve starts at the anchor where the one before ended: 0 to 100, then 100 to 200.
        // The control point alternates between 40 above and 40 below, giving a wave with no
        // branches that can be followed as one chain.
        ASSERT_EQ(0, MergeCurve(shape.get(), CurveTw(x, 0, x + 50, (i % 2) ? 40 : -40, x + 100, 0), dashed));
    }
    shape.s.flags &= static_cast<uint16_t>(~SHAPE::shapePlainAdd);
    ShapeSortVerticies(shape.get());
    RecordingDraw draw;
    ShapeDrawLines(shape.get(), &draw);
    ASSERT_EQ(draw.paths.size(), 2u);
    EXPECT_EQ(draw.paths[0].curves + draw.paths[1].curves, 102);
    // Taking the larger count leaves open which of the two parts is the full one.
    EXPECT_EQ(std::max(draw.paths[0].curves, draw.paths[1].curves), 101);
    // The second part starts where the first ended.
    EXPECT_EQ(draw.paths[1].points.front(), draw.paths[0].points.back());
}

TEST(ShapeDrawLines, OutlineViewDrawsEveryEdgeInTheOutlineStyle)
{
    TestShape shape;
    SHAPE_FILL red{};
    red.color.all = 0xffff0000u;
    const uint16_t fill = ShapeFindFill(shape.get(), &red);
    const uint16_t line = AddLine(shape.get(), 20, 0xff00ff00u);
    Square(shape.get(), 0, 0, 1000, 1000, fill);
    ASSERT_EQ(0, MergeCurve(shape.get(), LineTw(2000, 0, 3000, 0), line));
    ShapeSimplify(shape.get());
    RecordingDraw draw;
    // With no flag set, the stroke's own green and its width of 20 must give way to outlineStyle,
    // and the square, which has no line style, becomes visible.
    draw.drawFlags = 0;
    draw.outlineStyle.fill.color.all = 0xff123456u;
    ShapeDrawLines(shape.get(), &draw);
    // The unstroked square as one loop, the stroke by itself.
    ASSERT_EQ(draw.paths.size(), 2u);
    int curves = 0;
    for (const DrawnPath& p : draw.paths) {
        EXPECT_EQ(p.style.fill.color.all, 0xff123456u);
        EXPECT_EQ(p.style.thickness, 1);
        curves += p.curves;
    }
    // Four sides of the square and the single stroke: no edge is lost or drawn twice.
    EXPECT_EQ(curves, 5);

    // Selected and unselected edges in separate chains with 0x800.
    ShapeEdgeSelectLine(shape.get(), Edges(shape.get()).front(), 1);
    // Selects the stroke whichever edge the tree yielded first. The counts below ask for one plain
    // and one highlighted path, so the square must still come out as a single unhighlighted loop
    // if the front edge selected above was one of its sides.
    for (SHAPE_EDGE* e : Edges(shape.get()))
        if (e->line)
            ShapeEdgeSelectLine(shape.get(), e, 1);
    RecordingDraw selected;
    selected.drawFlags = CDraw::kHighlightSelectedStrokes;
    ShapeDrawLines(shape.get(), &selected);
    ASSERT_EQ(selected.paths.size(), 2u);
    int highlighted = 0;
    for (const DrawnPath& p : selected.paths)
        highlighted += p.style.highlight == 3 ? 1 : 0;
    EXPECT_EQ(highlighted, 1);
}

TEST(ShapeDrawFill, FacesWithFillsSelectionAndTheClip)
{
    TestShape shape;
    SHAPE_FILL red{}, blue{};
    red.color.all = 0xffff0000u;
    blue.color.all = 0xff0000ffu;
    const uint16_t outer = ShapeFindFill(shape.get(), &red);
    const uint16_t inner = ShapeFindFill(shape.get(), &blue);
    Square(shape.get(), 0, 0, 3000, 3000, outer);
    Square(shape.get(), 1000, 1000, 2000, 2000, inner);
    ShapeSimplify(shape.get());

    RecordingDraw all;
    ShapeDrawFill(shape.get(), &all);
    // One fill for the ring between the squares and one for the inner square.
    ASSERT_EQ(all.fills.size(), 2u);

    const SPOINT innerPoint = PointTw(1500, 1500);
    // Selects the face around (1500, 1500), which is the inner one, so the drawing below must
    // yield blue alone.
    ShapeContourSelect(ShapeFindContour(shape.get(), &innerPoint), 1);
    RecordingDraw selectedOnly;
    selectedOnly.drawFlags = CDraw::kDrawFills | CDraw::kDrawSelectedFillsOnly;
    ShapeDrawFill(shape.get(), &selectedOnly);
    ASSERT_EQ(selectedOnly.fills.size(), 1u);
    EXPECT_EQ(selectedOnly.fills[0].fill.color.all, 0xff0000ffu);
    // The selected face's fill arrives with auxValue 2.
    EXPECT_EQ(selectedOnly.fills[0].fill.auxValue, 2);

    // A clip inside the inner square meets both; one outside the outer
    // square meets neither, and a clip that misses the outer square hides
    // the inner one too.
    RecordingDraw inside;
    // The order is xmin, xmax, ymin, ymax, in twips. This clip covers 1400 to 1600 both ways and
    // touches no edge of either square.
    inside.clipRect = SRECT{1400, 1600, 1400, 1600};
    ShapeDrawFill(shape.get(), &inside);
    EXPECT_EQ(inside.fills.size(), 2u);
    RecordingDraw outside;
    outside.clipRect = SRECT{5000, 6000, 5000, 6000};
    ShapeDrawFill(shape.get(), &outside);
    EXPECT_TRUE(outside.fills.empty());
}

TEST(ShapeDrawFill, ContourBoundsThroughAMatrix)
{
    TestShape shape;
    SHAPE_FILL red{};
    red.color.all = 0xffff0000u;
    const uint16_t fill = ShapeFindFill(shape.get(), &red);
    ASSERT_EQ(0, MergeCurve(shape.get(), CurveTw(0, 0, 500, -1000, 1000, 0), 0, 0, fill));
    ASSERT_EQ(0, MergeCurve(shape.get(), LineTw(1000, 0, 0, 0), 0, 0, fill));
    ShapeSimplify(shape.get());
    // Lies between the chord at y = 0 and the curve, which is at y = -500 for x = 500, so it is
    // inside the face.
    const SPOINT inside = PointTw(500, -200);
    SHAPE_CONTOUR* c = ShapeFindContour(shape.get(), &inside);
    ASSERT_NE(c, nullptr);
    ASSERT_EQ(c->fill & styleIndexMask, fill);
    MATRIX m;
    MatrixIdentity(&m);
    // Scales by 2 and shifts x by 10, so x from 0 to 1000 becomes 10 to 2010 and the peak at -500
    // becomes -1000. Bounds taken from the control point would give -2000.
    m.a = m.d = 2 * fixed1;
    m.tx = 10;
    SRECT r;
    ShapeContourXBounds(c, &m, &r);
    // The curve peaks at y = -500; the bounds are tight, not the hull's.
    EXPECT_NEAR(r.xmin, 10, 1);
    EXPECT_NEAR(r.xmax, 2010, 1);
    EXPECT_NEAR(r.ymin, -1000, 1);
    EXPECT_NEAR(r.ymax, 0, 1);
}

} // namespace shape_draw_tests
