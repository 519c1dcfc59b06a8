/*
 * Builds small planar maps from axis-aligned rectangles, runs one selection, extraction, clipping
 * or lasso call on them, and probes the result. The probes ask which fill lies at a point, walk
 * the edge tree, or compare bounds. Selection is held in the 0x8000 bit of the line and fill
 * words, so 0x8001 means style 1, selected. Several results are passed through ShapeSimplify
 * before they are probed, so that edges which no longer matter are not counted. Shapes store
 * scaled units while lasso paths are given in plain twips, so the two kinds of coordinates must
 * not be mixed.
 */
#include "Geometry/ShapeSelect.h"

#include "Geometry/BezierCurveList.h"
#include "Geometry/Curve.h"
#include "Geometry/Path.h"
#include "Geometry/ShapeMerge.h"
#include "MergeTestSupport.h"
#include "PlanarMapCheck.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace shape_select_tests {

using mergetest::LineTw;

// Shape units per twip. Raw SPOINT, SRECT and anchor values of a shape need this factor, while
// LineTw takes plain twips.
constexpr SCOORD T = mergetest::kTwip;

// Holds the SHAPE by value and frees it at scope exit, so edge and contour pointers taken from it
// must not outlive it. Hand on the pointer from get() rather than a copy, since each object runs
// ShapeFree.
struct TestShape {
    SHAPE s;
    // Fill n gets colour colorBase + n - 1: with the default base, fill 1 is 0xff000010. Passing
    // 0, 0 leaves both style tables empty, which lets a test see which styles an operation brings
    // in.
    explicit TestShape(int fills = 3, int lines = 2, uint32_t colorBase = 0xff000010u)
    {
        ShapeInit(&s, nullptr);
        mergetest::AddSolidFills(&s, fills, colorBase);
        for (int i = 0; i < lines; ++i) {
            SHAPE_LINE l;
            ShapeEmptyLine(&l);
            // Thickness and colour both change with i (20 and 0xff000001, then 40 and 0xff000002),
            // so no two line styles are equal.
            l.thickness = static_cast<int16_t>(20 * (i + 1));
            l.fill.color.all = 0xff000000u + static_cast<uint32_t>(i + 1);
            ShapeFindLine(&s, &l);
        }
    }
    ~TestShape() { ShapeFree(&s); }
    SHAPE* get() { return &s; }
    SHAPE* operator->() { return &s; }
};

// Merges the edge and fails the test on an error.
void Insert(SHAPE* s, const CURVE& c, uint16_t line, uint16_t fill0, uint16_t fill1)
{
    // ASSERT needs a void function and returns only from this helper. After a failed merge the
    // calling test is marked as failed but runs on.
    ASSERT_EQ(0, mergetest::MergeCurve(s, c, line, fill0, fill1));
}

// A square in twips with its inside filled (the inside is on half 1's side).
void Square(SHAPE* s, SCOORD x0, SCOORD y0, SCOORD x1, SCOORD y1, uint16_t fill, uint16_t line = 0)
{
    // The four edges run head to tail, so the inside lies on the same side of each one and the
    // fill goes into the fill1 slot every time. Turning one edge round would put its fill outside.
    Insert(s, LineTw(x0, y0, x1, y0), line, 0, fill);
    Insert(s, LineTw(x1, y0, x1, y1), line, 0, fill);
    Insert(s, LineTw(x1, y1, x0, y1), line, 0, fill);
    Insert(s, LineTw(x0, y1, x0, y0), line, 0, fill);
}

// Squares A (0..100, fill 1) and B (50..150, fill 2) overlapping.
void Overlapping(SHAPE* s, uint16_t lineA = 0)
{
    // The order matters: B is merged second and takes the overlap, so (75, 75) has fill 2 and A is
    // left as an L-shaped region.
    Square(s, 0, 0, 100, 100, 1, lineA);
    Square(s, 50, 50, 150, 150, 2);
    ShapeSimplify(s);
}

// Copies the edge pointers out first, so callers can change edge words without an open iterator.
// Take a new list after any call that adds, cuts or removes edges.
std::vector<SHAPE_EDGE*> Edges(SHAPE* s)
{
    std::vector<SHAPE_EDGE*> out;
    QTREE_ITER iter;
    QTreeIterInit(&iter, &s->qtree, 0, nullptr);
    while (SHAPE_EDGE* e = ShapeEdgeIterNext(&iter))
        out.push_back(e);
    return out;
}

// Can return null, which FillAt allows for. Tests that pass the result straight on choose a point
// inside a filled square.
SHAPE_CONTOUR* ContourAt(SHAPE* s, SCOORD xTw, SCOORD yTw)
{
    SPOINT p = {xTw * T, yTw * T};
    return ShapeFindContour(s, &p);
}

// Returns the whole fill word, select bit included, so a selected fill 1 reads 0x8001. No contour
// and an empty contour both read 0.
uint16_t FillAt(SHAPE* s, SCOORD xTw, SCOORD yTw)
{
    SHAPE_CONTOUR* c = ContourAt(s, xTw, yTw);
    return c ? c->fill : 0;
}

// Compares by colour because the same fill can have another index after it moves to a second
// shape. The fill word goes in with its select bit still on, and the extract tests expect the
// plain colour back.
uint32_t ColorAt(SHAPE* s, SCOORD xTw, SCOORD yTw)
{
    SHAPE_FILL f{};
    ShapeGetFill(s, FillAt(s, xTw, yTw), &f);
    return f.color.all;
}

// Edge words (line, fill0, fill1) of every edge, for unchanged checks.
std::vector<uint16_t> Words(SHAPE* s)
{
    // Select bits are part of the words, so a changed selection shows up as well as a changed
    // style. Two lists match only if the edges also come in the same number and order.
    std::vector<uint16_t> out;
    for (SHAPE_EDGE* e : Edges(s)) {
        out.push_back(e->line);
        out.push_back(e->half[0].fill);
        out.push_back(e->half[1].fill);
    }
    return out;
}

void ExpectConsistent(SHAPE* s)
{
    // Comparing the returned text, rather than a flag, puts the checker's own message into the
    // test output.
    PlanarCheckOptions o;
    o.planar = true;
    EXPECT_EQ("", PlanarMapCheck(s, o));
}

// ---------------------------------------------------------------------------

TEST(ShapeSelect, EmptyShapeHasNoSelection)
{
    // The style tables are filled but there are no edges, so the entries in them must not count as
    // a selection.
    TestShape s;
    EXPECT_EQ(0, ShapeHasSelection(s.get()));
    EXPECT_EQ(0, ShapeClearSelected(s.get()));
    EXPECT_EQ(0, ShapeBezierHasSelection(s.get()));
    // The Bezier query also has to take a null shape and answer 0.
    EXPECT_EQ(0, ShapeBezierHasSelection(nullptr));
}

TEST(ShapeSelect, HasSelectionAnswersFromCacheUntilASetterClearsIt)
{
    TestShape s;
    Insert(s.get(), LineTw(0, 0, 100, 0), 1, 0, 0);
    SHAPE_EDGE* e = Edges(s.get()).at(0);
    // This first call stores the answer "no selection". Without it the query after the direct
    // write would have to look at the edges and would find the bit.
    EXPECT_EQ(0, ShapeHasSelection(s.get()));
    // A bit set behind the setters' back is not seen while the cache is valid.
    e->line |= styleSelectBit;
    EXPECT_EQ(0, ShapeHasSelection(s.get()));
    // Puts the plain index back, so that the setter below starts from an unselected edge.
    e->line &= styleIndexMask;
    ShapeEdgeSelectLine(s.get(), e, 1);
    EXPECT_EQ(1, ShapeHasSelection(s.get()));
    EXPECT_EQ(1, ShapeEdgeLineSelected(e));
    ShapeEdgeSelectLine(s.get(), e, 0);
    EXPECT_EQ(0, ShapeHasSelection(s.get()));
    // The style index survives selecting and deselecting; only the bit came and went.
    EXPECT_EQ(1, e->line);
}

// Selected parts merged into a shape that was changed before (its owner
// already told) make it answer that it has a selection: deselecting it
// then clears them instead of leaving them marked.
TEST(ShapeSelect, MergedSelectedPartsAreSeenAfterEarlierChanges)
{
    TestShape frame;
    Square(frame.get(), 0, 0, 100, 100, 1);
    // The case depends on this flag being set already by the merges in Square, so the later merge
    // is not the shape's first change.
    ASSERT_NE(0, frame->flags & SHAPE::shapeChangeNotified);
    // Stores a "no" in the cache, which the merge below has to invalidate.
    EXPECT_EQ(0, ShapeHasSelection(frame.get()));
    TestShape lifted;
    Square(lifted.get(), 200, 0, 300, 100, 2);
    ShapeSelectAll(lifted.get(), 1);
    ASSERT_EQ(0, ShapeMerge(lifted.get(), frame.get(), 3));
    EXPECT_EQ(1, ShapeHasSelection(frame.get()));
    ShapeSelectAll(frame.get(), 0);
    for (SHAPE_EDGE* e : Edges(frame.get()))
        EXPECT_EQ(0, ShapeEdgeSelected(e));
}

TEST(ShapeSelect, SelectLineRules)
{
    struct Case {
        uint16_t line;
        signed char select;
        // The complete line word after the call, index and select bit together.
        uint16_t expect;
    };
    const Case cases[] = {
        {0, 1, 0},                 // no stroke: cannot be selected
        {1, 1, 0x8001},
        {0x8001, 1, 0x8001},
        {0x8001, 0, 1},
        {0x8000, 0, 0},            // selected without a style can be deselected
        {2, 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        TestShape s;
        Insert(s.get(), LineTw(0, 0, 100, 0), 1, 0, 0);
        SHAPE_EDGE* e = Edges(s.get()).at(0);
        // Written directly so that words such as 0x8000, which the setter would not produce, can
        // be tried as starting values.
        e->line = c.line;
        // The direct write bypasses the setter, so the cached answer is dropped by hand. Otherwise
        // a row that leaves the word unchanged, such as 0x8001 selected again, could be answered
        // from an old cache.
        s->flags &= static_cast<uint16_t>(~SHAPE::shapeSelectionValid);
        EXPECT_EQ(0, ShapeEdgeSelectLine(s.get(), e, c.select));
        EXPECT_EQ(c.expect, e->line);
        // The & binds tighter than the ?:, so this tests the bit and then yields 1 or 0.
        EXPECT_EQ(c.expect & styleSelectBit ? 1 : 0, ShapeHasSelection(s.get()));
    }
}

TEST(ShapeSelect, SelectAllMarksFilledSidesAndStrokesOnly)
{
    TestShape s;
    Overlapping(s.get(), 1);
    // One unstroked, unfilled edge far away.
    Insert(s.get(), LineTw(300, 300, 400, 300), 0, 0, 0);
    ASSERT_EQ(0, ShapeSelectAll(s.get(), 1));
    EXPECT_EQ(1, ShapeHasSelection(s.get()));
    for (SHAPE_EDGE* e : Edges(s.get())) {
        EXPECT_EQ(e->line != 0, ShapeEdgeLineSelected(e) == 1);
        for (const SHAPE_EDGE_HALF& h : e->half)
            EXPECT_EQ((h.fill & styleIndexMask) != 0, (h.fill & styleSelectBit) != 0) << h.fill;
        // The vertex must agree with its edge. The far edge covers the negative case, since
        // neither its line nor its fills can be marked.
        EXPECT_EQ(ShapeEdgeSelected(e), ShapeVertexSelected(e->half[0].vertex));
    }
    EXPECT_EQ(0x8001, FillAt(s.get(), 25, 25));
    EXPECT_EQ(0x8002, FillAt(s.get(), 75, 75));
    // Outside both squares the word stays plain 0; an empty fill must not become 0x8000.
    EXPECT_EQ(0, FillAt(s.get(), 200, 200));
    ExpectConsistent(s.get());

    ASSERT_EQ(0, ShapeSelectAll(s.get(), 0));
    EXPECT_EQ(0, ShapeHasSelection(s.get()));
    EXPECT_EQ(1, FillAt(s.get(), 25, 25));
}

TEST(ShapeSelect, ContourSelectClearsSelectedEmptyFill)
{
    TestShape s;
    Square(s.get(), 0, 0, 100, 100, 1);
    SHAPE_CONTOUR* c = ContourAt(s.get(), 50, 50);
    ASSERT_NE(nullptr, c);
    // A select bit with no style behind it. Selecting such a contour must reset the word to 0
    // instead of keeping the bit.
    ShapeContourSetFill(s.get(), c, 0x8000);
    ASSERT_EQ(0, ShapeContourSelect(c, 1));
    EXPECT_EQ(0, c->fill);
    // The same contour pointer is still good here, because only its fill word has changed and no
    // edge has.
    ShapeContourSetFill(s.get(), c, 1);
    ASSERT_EQ(0, ShapeContourSelect(c, 1));
    EXPECT_EQ(1, ShapeContourSelected(c));
    EXPECT_EQ(1, ShapeHasSelection(s.get()));
}

TEST(ShapeSelect, ClearSelectedRemovesSelectedFillAndStroke)
{
    TestShape s;
    Overlapping(s.get(), 1);
    // Selects the L-shaped rest of A. The overlap belongs to B and stays unselected.
    ShapeContourSelect(ContourAt(s.get(), 25, 25), 1);
    // Picks the left side of A, the edges with both anchors at x = 0. Zero needs no scaling by T.
    for (SHAPE_EDGE* e : Edges(s.get()))
        if (e->curve.anchor1.x == 0 && e->curve.anchor2.x == 0)
            ShapeEdgeSelectLine(s.get(), e, 1);
    ASSERT_EQ(0, ShapeClearSelected(s.get()));
    // Has to come before the edge check: with fill and stroke both cleared, the left side
    // separates nothing and is expected to be gone only after simplifying.
    ShapeSimplify(s.get());
    EXPECT_EQ(0, ShapeHasSelection(s.get()));
    EXPECT_EQ(0, FillAt(s.get(), 25, 25));
    EXPECT_EQ(2, FillAt(s.get(), 75, 75));
    EXPECT_EQ(2, FillAt(s.get(), 125, 125));
    for (SHAPE_EDGE* e : Edges(s.get()))
        if (e->curve.anchor1.x == 0 && e->curve.anchor2.x == 0)
            ADD_FAILURE() << "the deselected left side is still there";
    ExpectConsistent(s.get());
}

TEST(ShapeSelect, ClearSelectedWithoutSelectionChangesNothing)
{
    TestShape s;
    Overlapping(s.get(), 1);
    // Having nothing selected is not an error: the call must return 0 and leave every edge word as
    // it was.
    std::vector<uint16_t> before = Words(s.get());
    ASSERT_EQ(0, ShapeClearSelected(s.get()));
    EXPECT_EQ(before, Words(s.get()));
}

TEST(ShapeSelect, ExtractIntoEmptyShapeCopiesSelectedPartsWithMappedFills)
{
    TestShape from;
    Overlapping(from.get(), 1);
    // The selected region has corners (0,0), (100,0), (100,50), (50,50), (50,100) and (0,100),
    // which gives the six edges counted below.
    ShapeContourSelect(ContourAt(from.get(), 25, 25), 1);
    // Taken after selecting, so the later comparison also shows that extraction leaves the
    // source's select bits on.
    std::vector<uint16_t> before = Words(from.get());

    // With empty tables, index 1 in the target can only come from the extraction.
    TestShape to(0, 0);
    ASSERT_EQ(0, ShapeExtractSelected(from.get(), to.get()));
    EXPECT_EQ(before, Words(from.get()));
    ExpectConsistent(to.get());
    // Only the fill of A outside B was selected: its six boundary edges come
    // over, not cut, with the one fill mapped into the new table.
    EXPECT_EQ(6, to->nEdges);
    EXPECT_EQ(1, to->nFills);
    EXPECT_EQ(0x8001, FillAt(to.get(), 25, 25));
    EXPECT_EQ(0xff000010u, ColorAt(to.get(), 25, 25));
    EXPECT_EQ(0, FillAt(to.get(), 75, 75));
    EXPECT_EQ(0, FillAt(to.get(), 125, 125));
}

TEST(ShapeSelect, ExtractIntoShapeWithEdgesCutsAgainstThem)
{
    TestShape from;
    Square(from.get(), 0, 0, 100, 100, 1, 1);
    ShapeSelectAll(from.get(), 1);
    // The base 0xa0 keeps the colours of the two shapes apart: fill 3 here is 0xff0000a2, while
    // the source's fill 1 is 0xff000010.
    TestShape to(3, 0, 0xff0000a0u);
    Square(to.get(), 50, 50, 150, 150, 3);
    ASSERT_EQ(0, ShapeExtractSelected(from.get(), to.get()));
    ShapeSimplify(to.get());
    ExpectConsistent(to.get());
    EXPECT_EQ(0xff000010u, ColorAt(to.get(), 25, 25));
    // In the overlap the extracted fill replaces the one that was there.
    EXPECT_EQ(0xff000010u, ColorAt(to.get(), 75, 75));
    EXPECT_EQ(0xff0000a2u, ColorAt(to.get(), 125, 125));
    // Extracted parts arrive selected, and the target's own fill must not pick up the bit.
    EXPECT_NE(0, FillAt(to.get(), 25, 25) & styleSelectBit);
    EXPECT_EQ(0, FillAt(to.get(), 125, 125) & styleSelectBit);
}

TEST(ShapeSelect, ExtractWithoutSelectionAddsNothing)
{
    TestShape from;
    Square(from.get(), 0, 0, 100, 100, 1, 1);
    TestShape to;
    ASSERT_EQ(0, ShapeExtractSelected(from.get(), to.get()));
    EXPECT_EQ(0, to->nEdges);
}

TEST(ShapeSelect, ClipToOutlineKeepsOnlyWhatIsInside)
{
    TestShape s;
    Square(s.get(), 0, 0, 100, 100, 1, 1);
    TestShape clipper;
    Square(clipper.get(), 50, 50, 150, 150, 2);
    // The outline is a contour inside clipper, so clipper has to stay alive and unchanged until
    // ShapeClip returns.
    SHAPE_CONTOUR* outline = ContourAt(clipper.get(), 75, 75);
    ASSERT_NE(nullptr, outline);
    // Makes sure the probe found the contour that encloses the fill before it is used as the clip
    // outline.
    ASSERT_TRUE(outline->flags & SHAPE_CONTOUR::contourEnclosesFill);
    ASSERT_EQ(0, ShapeClip(s.get(), outline));
    ShapeSimplify(s.get());
    ExpectConsistent(s.get());
    EXPECT_EQ(0, FillAt(s.get(), 25, 25));
    EXPECT_EQ(1, FillAt(s.get(), 75, 75));
    EXPECT_EQ(0, FillAt(s.get(), 125, 125));
    SRECT b;
    ShapeBounds(s.get(), 0, &b, nullptr);
    EXPECT_EQ(50 * T, b.xmin);
    EXPECT_EQ(50 * T, b.ymin);
    EXPECT_EQ(100 * T, b.xmax);
    EXPECT_EQ(100 * T, b.ymax);
    // Strokes outside are gone; the part of the stroke inside stays.
    int stroked = 0;
    for (SHAPE_EDGE* e : Edges(s.get()))
        stroked += (e->line & styleIndexMask) ? 1 : 0;
    // The two are the halves of A's sides at x = 100 and y = 100 that run from 50 to 100. The new
    // borders at x = 50 and y = 50 carry no stroke.
    EXPECT_EQ(2, stroked);
}

TEST(ShapeSelect, ClipToOutlineAwayFromShapeRemovesEverything)
{
    TestShape s;
    Square(s.get(), 0, 0, 100, 100, 1, 1);
    TestShape clipper;
    Square(clipper.get(), 500, 500, 600, 600, 2);
    ASSERT_EQ(0, ShapeClip(s.get(), ContourAt(clipper.get(), 550, 550)));
    ShapeSimplify(s.get());
    EXPECT_EQ(0, FillAt(s.get(), 50, 50));
    // Edges may remain as long as they carry no style; with no edges left the loop checks nothing
    // and the test still passes.
    for (SHAPE_EDGE* e : Edges(s.get())) {
        EXPECT_EQ(0, e->line & styleIndexMask);
        EXPECT_EQ(0, e->half[0].fill & styleIndexMask);
        EXPECT_EQ(0, e->half[1].fill & styleIndexMask);
    }
}

TEST(ShapeSelect, ClipOfEmptyShapeDoesNothing)
{
    TestShape s;
    TestShape clipper;
    Square(clipper.get(), 0, 0, 100, 100, 1);
    EXPECT_EQ(0, ShapeClip(s.get(), ContourAt(clipper.get(), 50, 50)));
    EXPECT_EQ(0, s->nEdges);
}

TEST(ShapeSelect, ClipSelectedKeepsWhatLiesInSelectedFills)
{
    TestShape s;
    Square(s.get(), 0, 0, 100, 100, 1);
    TestShape sel;
    Square(sel.get(), 50, 50, 150, 150, 2);
    Square(sel.get(), 0, 60, 20, 80, 1);   // not selected: clips nothing in
    ShapeContourSelect(ContourAt(sel.get(), 75, 75), 1);
    ASSERT_EQ(0, ShapeClipSelected(s.get(), sel.get()));
    ExpectConsistent(s.get());
    EXPECT_EQ(0, FillAt(s.get(), 25, 25));
    // This point lies in s and in the unselected square of sel, so it would keep its fill if the
    // select bit were ignored.
    EXPECT_EQ(0, FillAt(s.get(), 10, 70));
    EXPECT_EQ(1, FillAt(s.get(), 75, 75));
    EXPECT_EQ(0, FillAt(s.get(), 125, 125));
}

TEST(ShapeSelect, AddHugeSurroundsBoundsWithMarker)
{
    TestShape clip(0, 0);
    // SRECT lists xmin, xmax, ymin, ymax. For this 400 by 200 box the result must reach 100 twips
    // further on every side.
    SRECT b = {0, 400 * T, 0, 200 * T};
    ASSERT_EQ(0, ShapeAddHuge(clip.get(), &b));
    EXPECT_EQ(4, clip->nEdges);
    SRECT got;
    ShapeBounds(clip.get(), 0, &got, nullptr);
    EXPECT_EQ(-100 * T, got.xmin);
    EXPECT_EQ(500 * T, got.xmax);
    EXPECT_EQ(-100 * T, got.ymin);
    EXPECT_EQ(300 * T, got.ymax);
    // The clip shape has no fills in its table, so shapeClipFill is a marker and not an index to
    // look up.
    EXPECT_EQ(shapeClipFill, FillAt(clip.get(), 200, 100));
}

// A closed rectangle path in twips.
struct RectPath {
    PATH p;
    RectPath(SCOORD x0, SCOORD y0, SCOORD x1, SCOORD y1)
    {
        PathInit(&p);
        // The fifth point repeats the first, so the fourth edge closes the rectangle. The values
        // stay in plain twips, without T.
        const SCOORD pts[5][2] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}};
        for (int i = 0; i < 4; ++i) {
            SPOINT a = {pts[i][0], pts[i][1]};
            SPOINT b = {pts[i + 1][0], pts[i + 1][1]};
            CURVE c;
            CurveSetLine(&a, &b, &c);
            PathAddCurve(&p, &c, 8);
        }
    }
    ~RectPath() { PathFree(&p); }
};

TEST(ShapeSelect, LassoCutsTheFillItCrosses)
{
    TestShape s;
    Square(s.get(), 0, 0, 100, 100, 1, 1);
    ShapeSimplify(s.get());
    // Overlaps the square only in x 50..100, y 0..50, and sticks out beyond it at the right and at
    // negative y.
    RectPath lasso(50, -50, 150, 50);
    ASSERT_EQ(0, ShapeSelectArea(s.get(), &lasso.p));
    ShapeSimplify(s.get());
    ExpectConsistent(s.get());
    EXPECT_EQ(1, ShapeHasSelection(s.get()));
    EXPECT_EQ(0x8001, FillAt(s.get(), 75, 25));
    EXPECT_EQ(1, FillAt(s.get(), 25, 25));
    EXPECT_EQ(1, FillAt(s.get(), 25, 75));
    EXPECT_EQ(1, FillAt(s.get(), 75, 75));
    EXPECT_EQ(0, FillAt(s.get(), 125, 25));
    // Lasso edges outside the fill are dropped; the strokes inside it are selected.
    int selectedStroke = 0;
    for (SHAPE_EDGE* e : Edges(s.get())) {
        EXPECT_LE(e->curve.anchor1.x, 100 * T);
        EXPECT_LE(e->curve.anchor2.x, 100 * T);
        EXPECT_GE(e->curve.anchor1.y, 0);
        if (ShapeEdgeLineSelected(e)) {
            ++selectedStroke;
            SPOINT m;
            // Tests a point along the edge, because an anchor on the lasso line is shared with the
            // unselected rest of the stroke.
            CurveCalcPoint(&e->curve, 0x8000, &m);
            EXPECT_GE(m.x, 50 * T);
            EXPECT_LE(m.y, 50 * T);
        }
    }
    // One is the part of the side y = 0 from x = 50 to 100, the other the part of the side x = 100
    // from y = 0 to 50.
    EXPECT_EQ(2, selectedStroke);
}

TEST(ShapeSelect, LassoAroundEverythingSelectsAll)
{
    TestShape s;
    Overlapping(s.get(), 1);
    RectPath lasso(-10, -10, 160, 160);
    ASSERT_EQ(0, ShapeSelectArea(s.get(), &lasso.p));
    ShapeSimplify(s.get());
    EXPECT_EQ(0x8001, FillAt(s.get(), 25, 25));
    EXPECT_EQ(0x8002, FillAt(s.get(), 75, 75));
    EXPECT_EQ(0x8002, FillAt(s.get(), 125, 125));
    // Inside the lasso but outside both squares, so there is no fill to select.
    EXPECT_EQ(0, FillAt(s.get(), 155, 155));
    for (SHAPE_EDGE* e : Edges(s.get()))
        EXPECT_EQ(e->line != 0, ShapeEdgeLineSelected(e) == 1);
    ExpectConsistent(s.get());
}

TEST(ShapeSelect, LassoOverNothingSelectsNothing)
{
    TestShape s;
    Square(s.get(), 0, 0, 100, 100, 1, 1);
    int before = s->nEdges;
    RectPath lasso(200, 200, 300, 300);
    ASSERT_EQ(0, ShapeSelectArea(s.get(), &lasso.p));
    ShapeSimplify(s.get());
    EXPECT_EQ(0, ShapeHasSelection(s.get()));
    // The square's four edges are all that may remain; the lasso's own edges must be gone.
    EXPECT_EQ(before, s->nEdges);
}

TEST(ShapeSelect, BezierSelectionQueries)
{
    TestShape s;
    s->bezierList = new CBezierCurveList;
    auto* def = new CBezierCurveDef;
    SPOINT pts[4] = {{0, 0}, {10, 0}, {20, 0}, {30, 0}};
    def->SetNewCurveBCPS(pts);
    s->bezierList->InsertBezierCurveAt(def, -1);
    EXPECT_EQ(0, ShapeBezierHasSelection(s.get()));
    // Selecting through def after the insertion must change the shape's answer, so the list has to
    // refer to this object. One selected point is enough.
    def->SelectCurveBCP(0, 1);
    EXPECT_EQ(1, ShapeBezierHasSelection(s.get()));
    ShapeBezierSelectAll(s.get(), 0);
    EXPECT_EQ(0, ShapeBezierHasSelection(s.get()));
    ShapeBezierSelectAll(s.get(), 1);
    EXPECT_EQ(1, ShapeBezierHasSelection(s.get()));
}

} // namespace shape_select_tests
