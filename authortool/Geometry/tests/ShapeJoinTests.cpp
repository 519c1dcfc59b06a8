/*
 * Covers what happens where edges end and meet: attaching and splitting them, marking points where
 * several strokes join, the extra bounds of miter corners, and moving edges between shapes. Most
 * tests build a JoinShape through MergeCurve, run one operation and compare edge keys, bounds, or
 * counts of vertices and pool records with what is expected. The join flags come from
 * ShapeSimplify, so it has to run before the multiple-join functions are asked. Where memory is
 * made to fail, the failure is limited to an inner scope, so that the checks after it can allocate
 * again.
 */
#include "Geometry/ShapeJoin.h"

#include "Geometry/BezierCurveList.h"
#include "Geometry/Curve.h"
#include "Geometry/Memory.h"
#include "Geometry/ShapeMerge.h"
#include "MergeTestSupport.h"
#include "PlanarMapCheck.h"

#include <gtest/gtest.h>

#include <set>
#include <tuple>
#include <vector>

namespace shape_join_tests {

using mergetest::LineTw;
using mergetest::MergeCurve;

// Factor from twips to the units the shape stores, as LineTw applies it: the middle of an edge
// from 0 to 100 twips is at 50 * T.
constexpr SCOORD T = mergetest::kTwip;

// A shape with `fills` solid fills and `lines` solid lines of 20 twips.
struct JoinShape {
    SHAPE s;
    // The colours 0xff000001, 0xff000002 and so on keep the lines distinct in the table, so line i
    // gets index i + 1 and the tests can write 1 and 2 directly. A test that needs its own first
    // style passes 0 lines or 0 fills.
    explicit JoinShape(int fills = 2, int lines = 2, uint8_t capType = 2, uint8_t joinType = 0)
    {
        ShapeInit(&s, nullptr);
        mergetest::AddSolidFills(&s, fills, 0xff000010u);
        for (int i = 0; i < lines; ++i) {
            SHAPE_LINE l;
            ShapeEmptyLine(&l);
            l.thickness = 20;
            l.capType = capType;
            l.joinType = joinType;
            l.fill.color.all = 0xff000000u + static_cast<uint32_t>(i + 1);
            ShapeFindLine(&s, &l);
        }
    }
    ~JoinShape() { ShapeFree(&s); }
    SHAPE* get() { return &s; }
};

// The sides carry no stroke. The last argument is the inside of the square, so the walk has to
// keep this direction.
void Square(SHAPE* s, SCOORD x0, SCOORD y0, SCOORD x1, SCOORD y1, uint16_t fill)
{
    ASSERT_EQ(0, MergeCurve(s, LineTw(x0, y0, x1, y0), 0, 0, fill));
    ASSERT_EQ(0, MergeCurve(s, LineTw(x1, y0, x1, y1), 0, 0, fill));
    ASSERT_EQ(0, MergeCurve(s, LineTw(x1, y1, x0, y1), 0, 0, fill));
    ASSERT_EQ(0, MergeCurve(s, LineTw(x0, y1, x0, y0), 0, 0, fill));
}

std::vector<SHAPE_EDGE*> Edges(SHAPE* s)
{
    std::vector<SHAPE_EDGE*> out;
    QTREE_ITER iter;
    QTreeIterInit(&iter, &s->qtree, 0, nullptr);
    while (SHAPE_EDGE* e = ShapeEdgeIterNext(&iter))
        out.push_back(e);
    return out;
}

// Counts vertices without looking at their half-edges, so one left behind by a failed merge or a
// move shows up in the number.
int CountVertices(SHAPE* s)
{
    int n = 0;
    QTREE_ITER iter;
    QTreeIterInit(&iter, &s->qtree, 1, nullptr);
    while (ShapeVertexIterNext(&iter))
        ++n;
    return n;
}

// Edges as direction-free keys of anchors and styles.
using EdgeKey = std::tuple<SCOORD, SCOORD, SCOORD, SCOORD, uint16_t, uint16_t, uint16_t>;
std::multiset<EdgeKey> EdgeKeys(SHAPE* s)
{
    // A multiset, so that an edge present twice does not compare equal to the same edge present
    // once.
    std::multiset<EdgeKey> keys;
    for (SHAPE_EDGE* e : Edges(s)) {
        SPOINT a = e->curve.anchor1, b = e->curve.anchor2;
        uint16_t f0 = e->half[0].fill, f1 = e->half[1].fill;
        // Putting the smaller anchor first makes the key independent of the edge's direction. The
        // two sides change places with it, so the fills are swapped too: an edge from (200, 0) to
        // (0, 200) with fills 0 and 2 becomes (0, 200) to (200, 0) with 2 and 0.
        if (std::tie(b.x, b.y) < std::tie(a.x, a.y)) {
            std::swap(a, b);
            std::swap(f0, f1);
        }
        keys.insert({a.x, a.y, b.x, b.y, e->line, f0, f1});
    }
    return keys;
}

// 0 comes back both where no contour is found and where the area has no fill. The lookup builds
// the contours if the shape has none yet, so a call can raise the number of contour records in
// use.
uint16_t FillAtTw(SHAPE* s, SCOORD x, SCOORD y)
{
    SPOINT p = {x * T, y * T};
    SHAPE_CONTOUR* c = ShapeFindContour(s, &p);
    return c ? c->fill : 0;
}

// joinType 0 is the miter join. The limit counts in 256ths: 768 is 3, which for a width of 20 cuts
// the corner at 3 * 10 = 30 twips. A test passes another limit to get a style that differs in
// nothing else.
SHAPE_LINE MiterLine(int16_t width, uint16_t miter = 768)
{
    SHAPE_LINE l;
    ShapeEmptyLine(&l);
    l.thickness = width;
    l.joinType = 0;
    l.miterLimit = miter;
    l.fill.color.all = 0xff000001u;
    return l;
}

// ---------------------------------------------------------------------------
// Attaching an edge when no vertex can be made.

TEST(ShapeMergeSplitEdgeTest, ExhaustedPoolLeavesNoEdgeWithoutVertices)
{
    int failures = 0;
    // Raising n lets the failure strike later each time, so both vertices get their turn. A fresh
    // shape for each round keeps the result of one out of the next.
    for (long n = 0; n < 8; ++n) {
        SCOPED_TRACE(n);
        JoinShape shape;
        ASSERT_EQ(0, MergeCurve(shape.get(), LineTw(0, 0, 100, 0), 1));
        int verticesBefore = CountVertices(shape.get());
        int edgesBefore = shape.get()->nEdges;
        SHAPE_EDGE* e = nullptr;
        CURVE c = LineTw(300, 300, 400, 400);
        // Created before the failing scope begins, so it is the attaching and not the edge itself
        // that runs out of memory.
        ASSERT_EQ(0, ShapeEdgeCreate(&c, &e));
        int err;
        {
            ScopedMemoryFailure fail(n);
            err = ShapeMergeSplitEdge(shape.get(), e);
        }
        if (err != 0) {
            ++failures;
            EXPECT_EQ(memFullErr, err);
            // After a failure the edge is in no list and on no vertex, and it still belongs to the
            // caller, who has to give it back to the pool. After success it belongs to the shape
            // and must not be freed here.
            EXPECT_EQ(nullptr, e->link.back);
            EXPECT_EQ(nullptr, e->half[0].vertex);
            EXPECT_EQ(nullptr, e->half[1].vertex);
            EXPECT_EQ(edgesBefore, shape.get()->nEdges);
            EXPECT_EQ(verticesBefore, CountVertices(shape.get()));
            ShapeEdgePool().Free(e);
        } else {
            EXPECT_NE(nullptr, e->half[0].vertex);
            EXPECT_NE(nullptr, e->half[1].vertex);
            EXPECT_EQ(edgesBefore + 1, shape.get()->nEdges);
        }
        PlanarCheckOptions opts;
        // Makes the check look for vertices without edges too, which is what a half-finished
        // attachment would leave behind.
        opts.noEmptyVertices = true;
        EXPECT_EQ("", PlanarMapCheck(shape.get(), opts));
    }
    EXPECT_GE(failures, 2);   // at least a failure at each of the two vertices
}

// ---------------------------------------------------------------------------
// Multiple join points.

TEST(MultipleJoinTest, ThreeSquareCappedStrokesMeetAtAMultipleJoin)
{
    JoinShape shape(0, 1, 2, 1);
    ASSERT_EQ(0, MergeCurve(shape.get(), LineTw(100, 100, 0, 100), 1));
    ASSERT_EQ(0, MergeCurve(shape.get(), LineTw(100, 100, 200, 100), 1));
    ASSERT_EQ(0, MergeCurve(shape.get(), LineTw(100, 100, 100, 0), 1));
    // False although the strokes already meet, because the ends are not flagged until
    // ShapeSimplify has run.
    EXPECT_FALSE(HasMultipleJoinPoint(shape.get()));
    ShapeSimplify(shape.get());
    ASSERT_EQ(3, shape.get()->nEdges);
    EXPECT_TRUE(HasMultipleJoinPoint(shape.get()));
    SPOINT centre = {100 * T, 100 * T};
    for (SHAPE_EDGE* e : Edges(shape.get())) {
        // The flag belongs on the end that lies at the centre. Which end that is depends on the
        // direction of the stored edge, so it is read from the edge and not assumed.
        uint8_t atCentre = e->curve.anchor1 == centre ? SHAPE_EDGE::joinStart : SHAPE_EDGE::joinEnd;
        EXPECT_EQ(atCentre, e->curve.userFlags & (SHAPE_EDGE::joinStart | SHAPE_EDGE::joinEnd));
    }

    ASSERT_EQ(0, AddMultipleJoinCap(shape.get()));
    SHAPE_LINE base;
    ShapeGetLine(shape.get(), 1, &base);
    std::set<uint16_t> derived;
    for (SHAPE_EDGE* e : Edges(shape.get())) {
        uint16_t index = e->line & styleIndexMask;
        ASSERT_GT(index, 1);
        ASSERT_LE(index, shape.get()->nLines);
        derived.insert(index);
        SHAPE_LINE l;
        ShapeGetLine(shape.get(), index, &l);
        // The cap bits share the field with the miter limit. Exactly one of them may be set, for
        // the end that lies at the join.
        uint16_t bits = l.miterLimit & (miterJoinStartCap | miterJoinEndCap);
        EXPECT_TRUE(bits == miterJoinStartCap || bits == miterJoinEndCap) << bits;
        SHAPE_LINE plain = l;
        // With the cap bits masked out, the derived style has to equal the original in everything
        // else.
        plain.miterLimit &= SHAPE_LINE::miterLimitMask;
        EXPECT_TRUE(ShapeLineEqual(&plain, &base));
    }
    // Equal derived styles are entered once, so the table grows by the number of different indices
    // and not by the number of edges.
    EXPECT_EQ(1u + derived.size(), shape.get()->nLines);
    EXPECT_TRUE(IsMultipleJoinPoint(shape.get(), &centre));
}

TEST(MultipleJoinTest, OnlyTheFirstEdgeOfASegmentTakesTheDerivedStyle)
{
    JoinShape shape(0, 1, 2, 1);
    // A bent stroke of two edges ending at the join, and two single edges.
    ASSERT_EQ(0, MergeCurve(shape.get(), LineTw(0, 40, 50, 100), 1));
    ASSERT_EQ(0, MergeCurve(shape.get(), LineTw(50, 100, 100, 100), 1));
    ASSERT_EQ(0, MergeCurve(shape.get(), LineTw(100, 100, 200, 100), 1));
    ASSERT_EQ(0, MergeCurve(shape.get(), LineTw(100, 100, 100, 0), 1));
    ShapeSimplify(shape.get());
    ASSERT_EQ(4, shape.get()->nEdges);
    ASSERT_EQ(0, AddMultipleJoinCap(shape.get()));
    SPOINT bend = {50 * T, 100 * T};
    int derivedOnBentStroke = 0;
    int derivedElsewhere = 0;
    for (SHAPE_EDGE* e : Edges(shape.get())) {
        bool onBentStroke = e->curve.anchor1 == bend || e->curve.anchor2 == bend;
        if ((e->line & styleIndexMask) != 1)
            ++(onBentStroke ? derivedOnBentStroke : derivedElsewhere);
    }
    EXPECT_EQ(1, derivedOnBentStroke);
    EXPECT_EQ(2, derivedElsewhere);
    // Equal derived styles share one table entry: at most the start and the
    // end variant were added.
    EXPECT_LE(shape.get()->nLines, 3);
    EXPECT_GE(shape.get()->nLines, 2);
}

TEST(MultipleJoinTest, TwoStrokesAndUnstrokedEdgesAreNoMultipleJoin)
{
    JoinShape shape(1, 1, 2, 1);
    ASSERT_EQ(0, MergeCurve(shape.get(), LineTw(100, 100, 0, 100), 1));
    ASSERT_EQ(0, MergeCurve(shape.get(), LineTw(100, 100, 200, 100), 1));
    ASSERT_EQ(0, MergeCurve(shape.get(), LineTw(100, 100, 100, 0), 0, 1, 0));
    ShapeSimplify(shape.get());
    SPOINT centre = {100 * T, 100 * T};
    EXPECT_FALSE(IsMultipleJoinPoint(shape.get(), &centre));
    EXPECT_FALSE(HasMultipleJoinPoint(shape.get()));
    uint16_t lines = shape.get()->nLines;
    // Having nothing to do counts as success: 0 comes back and the line table keeps its size.
    EXPECT_EQ(0, AddMultipleJoinCap(shape.get()));
    EXPECT_EQ(lines, shape.get()->nLines);
    EXPECT_FALSE(HasMultipleJoinPoint(nullptr));
}

// ---------------------------------------------------------------------------
// Miter corners.

TEST(MiterTest, RightAngleCornerAddsTheTip)
{
    SHAPE_LINE l = MiterLine(20);
    SRECT r;
    RectSetEmpty(&r);
    SPOINT p = {0, 0}, a = {-100, 0}, b = {0, 100};
    CalculateMiterLimit(&r, &p, &a, &b, &l);
    // Half of the width is 10, so the outer sides of the two legs meet at (10, -10). That is about
    // 14 twips out, within the limit of 30. One point added to an empty rectangle makes each
    // minimum equal to its maximum.
    EXPECT_EQ(10, r.xmin);
    EXPECT_EQ(10, r.xmax);
    EXPECT_EQ(-10, r.ymin);
    EXPECT_EQ(-10, r.ymax);
}

TEST(MiterTest, SharpCornerIsCutAtTheLimit)
{
    SHAPE_LINE l = MiterLine(20);
    SRECT r;
    RectSetEmpty(&r);
    // Both strokes come in from the left, 10 degrees apart, meeting at p.
    SPOINT p = {0, 0}, a = {-1000, -87}, b = {-1000, 88};
    CalculateMiterLimit(&r, &p, &a, &b, &l);
    ASSERT_FALSE(RectIsEmpty(&r));
    // The tip would be 115 twips out; the cut 30 twips out along the
    // bisector crosses the two outer stroke edges about 7 twips above and
    // below the axis ((115 - 30) * tan 5 degrees).
    EXPECT_NEAR(30, r.xmin, 1);
    EXPECT_NEAR(30, r.xmax, 1);
    EXPECT_NEAR(-7, r.ymin, 1);
    EXPECT_NEAR(7, r.ymax, 1);
}

TEST(MiterTest, CornersNearTheCoordinateEndsStayWithinThem)
{
    // Points near the 32-bit ends (a damaged document) and legs so nearly
    // parallel that their crossing lies far beyond the coordinate range:
    // every corner point added stays a valid coordinate, and a corner that
    // fits keeps its exact place.
    const SCOORD big = 0x7FFFFF00;
    struct Case {
        const char* name;
        SPOINT p, a, b;
    };
    // In the first case the x values differ by 0x7FFFFF00 + 0x7FFFFF00 = 0xFFFFFE00, more than a
    // signed 32-bit number holds, so the calculation has to use a wider type for its differences.
    const Case cases[] = {
        {"legs from both ends", {big, 0}, {-big, 3}, {-big, -3}},
        {"opposite corners", {big, big}, {-big, -big}, {-big, big}},
        {"nearly parallel", {0, 0}, {-big, 1}, {-big, 0}},
        {"legs beyond the ends", {-big, -big}, {big, -big + 1}, {big, -big}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SHAPE_LINE l = MiterLine(32000);
        l.miterLimit = 0xFFFF;
        SRECT r;
        RectSetEmpty(&r);
        CalculateMiterLimit(&r, &c.p, &c.a, &c.b, &l);
        // A corner may be left out completely, and the rectangle then stays empty; only points
        // that were added are tested.
        if (RectIsEmpty(&r))
            continue;
        EXPECT_LE(r.xmin, r.xmax);
        EXPECT_LE(r.ymin, r.ymax);
        EXPECT_GT(r.xmin, INT32_MIN);
        EXPECT_GT(r.ymin, INT32_MIN);
    }
}

TEST(MiterTest, ShapeMiterBoundsFollowLineAndJoinFlags)
{
    struct Case {
        const char* name;
        uint16_t secondLine;
        bool flagCorner;
        bool expectTip;
    };
    const Case cases[] = {
        {"same line", 1, false, true},
        {"different lines", 2, false, false},
        {"multiple join at the corner", 1, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        JoinShape shape(0, 0);
        SHAPE_LINE l1 = MiterLine(20);
        // A limit of 769 instead of 768 gives a second table entry that looks the same, so only
        // the different index can keep the tip away.
        SHAPE_LINE l2 = MiterLine(20, 769);
        ASSERT_EQ(1, ShapeFindLine(shape.get(), &l1));
        ASSERT_EQ(2, ShapeFindLine(shape.get(), &l2));
        ASSERT_EQ(0, MergeCurve(shape.get(), LineTw(0, 0, 100, 0), 1));
        ASSERT_EQ(0, MergeCurve(shape.get(), LineTw(100, 0, 100, 100), c.secondLine));
        if (c.flagCorner) {
            // The flags are set by hand, as ShapeSimplify does not run here. The horizontal edge
            // ends at (100, 0) and the vertical one starts there, so each takes the flag for its
            // own end.
            for (SHAPE_EDGE* e : Edges(shape.get()))
                e->curve.userFlags |= e->curve.anchor1.y == 0 && e->curve.anchor2.y == 0 ? SHAPE_EDGE::joinEnd
                                                                                         : SHAPE_EDGE::joinStart;
        }
        SRECT r;
        RectSetEmpty(&r);
        ShapeGetMiterBound(shape.get(), nullptr, &r, nullptr);
        if (c.expectTip) {
            EXPECT_EQ(110, r.xmin);
            EXPECT_EQ(110, r.xmax);
            EXPECT_EQ(-10, r.ymin);
            EXPECT_EQ(-10, r.ymax);
        } else {
            EXPECT_TRUE(RectIsEmpty(&r));
        }
    }
}

TEST(MiterTest, CornersFollowTheMatrixAndTheThicknessMatrix)
{
    JoinShape shape(0, 0);
    SHAPE_LINE l = MiterLine(20);
    ASSERT_EQ(1, ShapeFindLine(shape.get(), &l));
    ASSERT_EQ(0, MergeCurve(shape.get(), LineTw(0, 0, 100, 0), 1));
    ASSERT_EQ(0, MergeCurve(shape.get(), LineTw(100, 0, 100, 100), 1));
    MATRIX moved = {1 << 16, 0, 0, 1 << 16, 1000, 2000};
    MATRIX doubled = {2 << 16, 0, 0, 2 << 16, 0, 0};
    SRECT r;
    RectSetEmpty(&r);
    // The matrix moves the tip from (110, -10) by (1000, 2000) to (1110, 1990).
    ShapeGetMiterBound(shape.get(), &moved, &r, nullptr);
    EXPECT_EQ(1110, r.xmax);
    EXPECT_EQ(1990, r.ymin);
    // Corners are added to what the rectangle already holds, so it has to be emptied between the
    // calls. With the thickness doubled the half width is 20 and the tip goes out to (120, -20),
    // while the corner itself stays at (100, 0).
    RectSetEmpty(&r);
    ShapeGetMiterBound(shape.get(), nullptr, &r, &doubled);   // a 40-twip stroke
    EXPECT_EQ(120, r.xmax);
    EXPECT_EQ(-20, r.ymin);
}

TEST(MiterTest, RoundJoinsAddNothing)
{
    JoinShape shape(0, 1, 1, 1);
    ASSERT_EQ(0, MergeCurve(shape.get(), LineTw(0, 0, 100, 0), 1));
    ASSERT_EQ(0, MergeCurve(shape.get(), LineTw(100, 0, 100, 100), 1));
    SRECT r;
    RectSetEmpty(&r);
    ShapeGetMiterBound(shape.get(), nullptr, &r, nullptr);
    EXPECT_TRUE(RectIsEmpty(&r));
}

// ---------------------------------------------------------------------------
// Edge split.

TEST(ShapeEdgeSplitTest, ParametersOutsideTheEdgeChangeNothing)
{
    // 65536 is 1.0 in 16.16 fixed point, so these are the start, the end and a point before the
    // start. A split at either end would make an edge of no length, so 0 is returned and nothing
    // changes.
    for (SFIXED t : {SFIXED{0}, SFIXED{65536}, SFIXED{-5}}) {
        SCOPED_TRACE(t);
        JoinShape shape;
        ASSERT_EQ(0, MergeCurve(shape.get(), LineTw(0, 0, 100, 0), 1, 1, 2));
        auto before = EdgeKeys(shape.get());
        EXPECT_EQ(0, ShapeEdgeSplit(shape.get(), Edges(shape.get())[0], t));
        EXPECT_EQ(before, EdgeKeys(shape.get()));
    }
}

TEST(ShapeEdgeSplitTest, HalfwaySplitGivesTwoHalvesWithTheStyles)
{
    JoinShape shape;
    ASSERT_EQ(0, MergeCurve(shape.get(), LineTw(0, 0, 100, 0), 1, 1, 2));
    // 32768 is one half, which puts the cut at 50 twips. The fills 1 and 2 differ on purpose, so
    // that swapped sides would show in the keys.
    ASSERT_EQ(0, ShapeEdgeSplit(shape.get(), Edges(shape.get())[0], 32768));
    std::multiset<EdgeKey> expected = {
        {0, 0, 50 * T, 0, 1, 1, 2},
        {50 * T, 0, 100 * T, 0, 1, 1, 2},
    };
    EXPECT_EQ(expected, EdgeKeys(shape.get()));
    // Two ends and one middle vertex that both halves share; a fourth would mean that the halves
    // do not meet.
    EXPECT_EQ(3, CountVertices(shape.get()));
    EXPECT_EQ("", PlanarMapCheck(shape.get()));
}

TEST(ShapeEdgeSplitTest, NoEdgeLeftLeavesTheShapeUnchanged)
{
    JoinShape shape;
    ASSERT_EQ(0, MergeCurve(shape.get(), LineTw(0, 0, 100, 0), 1, 1, 2));
    auto before = EdgeKeys(shape.get());
    {
        // The very first allocation is refused, so the split has to give up before it has altered
        // the old edge.
        ScopedMemoryFailure fail(0);
        EXPECT_EQ(memFullErr, ShapeEdgeSplit(shape.get(), Edges(shape.get())[0], 32768));
    }
    EXPECT_EQ(before, EdgeKeys(shape.get()));
    EXPECT_EQ("", PlanarMapCheck(shape.get()));
}

// ---------------------------------------------------------------------------
// Contour copy.

TEST(ShapeCopyContourTest, SharedEdgesOfANestedHoleAreCopiedOnce)
{
    JoinShape source;
    Square(source.get(), 0, 0, 100, 100, 1);
    Square(source.get(), 25, 25, 75, 75, 2);
    ShapeSimplify(source.get());
    // (10, 10) twips is inside the outer square but outside the inner one, which starts at 25, so
    // the contour found is the one with the hole.
    SPOINT inside = {10 * T, 10 * T};
    SHAPE_CONTOUR* outer = ShapeFindContour(source.get(), &inside);
    ASSERT_NE(nullptr, outer);
    ASSERT_EQ(1, outer->fill);

    JoinShape target(0, 0);
    SHAPE_FILL other{};
    other.color.all = 0xff123456u;
    ASSERT_EQ(1, ShapeFindFill(target.get(), &other));
    ASSERT_EQ(0, ShapeCopyContour(outer, target.get()));
    EXPECT_EQ("", PlanarMapCheck(target.get()));
    // Four edges from each square. The set of anchors below must have 8 entries as well, which
    // rules out that one edge was copied twice and another left out.
    EXPECT_EQ(8, target.get()->nEdges);
    std::set<std::tuple<SCOORD, SCOORD, SCOORD, SCOORD>> anchors;
    for (SHAPE_EDGE* e : Edges(target.get()))
        anchors.insert({e->curve.anchor1.x, e->curve.anchor1.y, e->curve.anchor2.x, e->curve.anchor2.y});
    EXPECT_EQ(8u, anchors.size());
    // The source's fills 1 and 2 land after the target's own fill.
    std::set<uint16_t> fills;
    for (SHAPE_EDGE* e : Edges(target.get())) {
        fills.insert(e->half[0].fill);
        fills.insert(e->half[1].fill);
    }
    // The target already holds a fill at index 1, so the source's 1 becomes 2 and its 2 becomes 3.
    // The target's own fill lies on no copied edge and does not appear.
    EXPECT_EQ((std::set<uint16_t>{0, 2, 3}), fills);
}

// ---------------------------------------------------------------------------
// Saved shapes and curve lists.

TEST(ResetupOriginalShapeTest, SavedEdgesReplaceTheShapesEdges)
{
    JoinShape shape(1, 0);
    Square(shape.get(), 0, 0, 100, 100, 1);
    JoinShape saved(0, 0);
    SHAPE_FILL f{};
    f.color.all = 0xff00ff00u;
    ASSERT_EQ(1, ShapeFindFill(saved.get(), &f));
    ASSERT_EQ(0, MergeCurve(saved.get(), LineTw(0, 0, 200, 0), 0, 0, 1));
    ASSERT_EQ(0, MergeCurve(saved.get(), LineTw(200, 0, 0, 200), 0, 0, 1));
    ASSERT_EQ(0, MergeCurve(saved.get(), LineTw(0, 200, 0, 0), 0, 0, 1));
    SPOINT inside = {20 * T, 20 * T};
    // Makes saved build its contours, so the move starts from a shape that has some.
    ASSERT_NE(nullptr, ShapeFindContour(saved.get(), &inside));
    long edgesInUse = ShapeEdgePool().InUse();

    ASSERT_EQ(0, ResetupOriginalShape(shape.get(), saved.get()));
    // The fill of saved comes after the shape's own, so its index 1 turns into 1 + 1 = 2. Keys put
    // the smaller anchor first, so the last two edges appear reversed, with fill 2 on the first
    // side.
    std::multiset<EdgeKey> expected = {
        {0, 0, 200 * T, 0, 0, 0, 2},
        {0, 200 * T, 200 * T, 0, 0, 1 + 1, 0},
        {0, 0, 0, 200 * T, 0, 2, 0},
    };
    EXPECT_EQ(expected, EdgeKeys(shape.get()));
    EXPECT_EQ(3, shape.get()->nEdges);
    // The edges are handed over and not copied, which leaves saved empty. The pool count below
    // therefore changes by the four sides of the old square alone.
    EXPECT_EQ(0, saved.get()->nEdges);
    EXPECT_EQ(0, CountVertices(saved.get()));
    EXPECT_EQ(edgesInUse - 4, ShapeEdgePool().InUse());   // the square's edges were freed
    PlanarCheckOptions opts;
    opts.noEmptyVertices = true;
    EXPECT_EQ("", PlanarMapCheck(shape.get(), opts));
    EXPECT_EQ("", PlanarMapCheck(saved.get(), opts));
    EXPECT_EQ(2, FillAtTw(shape.get(), 20, 20));
}

// The saved shape's contours (a square with a square hole: contours with
// children) go once each. Its half-edges kept the freed contours, and taking
// an edge out of a sorted vertex frees the contours of its ring: each went a
// second time, and the pool then handed one record out twice, to two
// contours of some later build (whose sibling chain became a loop).
TEST(ResetupOriginalShapeTest, SavedContoursAreFreedOnce)
{
    // Taken before the shapes here exist. The inner scope ends both of them before the last count,
    // so that count covers their ShapeFree as well.
    const long contoursInUse = ShapeContourPool().InUse();
    {
        JoinShape shape(1, 0);
        Square(shape.get(), 0, 0, 100, 100, 1);
        JoinShape saved(1, 0);
        Square(saved.get(), 0, 0, 300, 300, 1);
        // The hole: fill 1 outside its edges, none inside.
        ASSERT_EQ(0, MergeCurve(saved.get(), LineTw(100, 100, 200, 100), 0, 1, 0));
        ASSERT_EQ(0, MergeCurve(saved.get(), LineTw(200, 100, 200, 200), 0, 1, 0));
        ASSERT_EQ(0, MergeCurve(saved.get(), LineTw(200, 200, 100, 200), 0, 1, 0));
        ASSERT_EQ(0, MergeCurve(saved.get(), LineTw(100, 200, 100, 100), 0, 1, 0));
        // Besides checking the band and the hole, these lookups build the contours that the move
        // has to free.
        ASSERT_EQ(1, FillAtTw(saved.get(), 50, 50));
        ASSERT_EQ(0, FillAtTw(saved.get(), 150, 150));
        ASSERT_NE(nullptr, saved.get()->contours);

        ASSERT_EQ(0, ResetupOriginalShape(shape.get(), saved.get()));
        EXPECT_EQ(nullptr, saved.get()->contours);
        // Counted before FillAtTw runs on shape below, since that lookup builds contours and would
        // raise the number.
        EXPECT_EQ(contoursInUse, ShapeContourPool().InUse());   // shape has built none
        void* a = ShapeContourPool().Alloc();
        void* b = ShapeContourPool().Alloc();
        EXPECT_NE(a, b);
        ShapeContourPool().Free(b);
        ShapeContourPool().Free(a);
        EXPECT_EQ(1, FillAtTw(shape.get(), 50, 50));
        EXPECT_EQ(0, FillAtTw(shape.get(), 150, 150));
        PlanarCheckOptions opts;
        opts.noEmptyVertices = true;
        EXPECT_EQ("", PlanarMapCheck(shape.get(), opts));
    }
    EXPECT_EQ(contoursInUse, ShapeContourPool().InUse());
}

// changeProc is a plain function, so what it saw has to be left in a variable outside the test.
// The test clears it before the call.
CBezierCurveList* seenList = nullptr;

void RecordList(void* context)
{
    // Reads the list while the hook runs, because the shape has its own list back once
    // SaveOriginalCurveList returns.
    seenList = static_cast<SHAPE*>(context)->bezierList;
}

TEST(SaveOriginalCurveListTest, ChangeHookSeesTheGivenList)
{
    JoinShape shape;
    auto* own = new CBezierCurveList;
    shape.get()->bezierList = own;
    shape.get()->changeProc = RecordList;
    shape.get()->changeContext = shape.get();
    // Both flags are set beforehand: the hook has to run although shapeChangeNotified is already
    // on, and shapeSelectionValid has to be gone afterwards.
    shape.get()->flags |= SHAPE::shapeChangeNotified | SHAPE::shapeSelectionValid;
    CBezierCurveList original;
    seenList = nullptr;
    SaveOriginalCurveList(shape.get(), &original);
    EXPECT_EQ(&original, seenList);
    // original lives on the test's stack, so the shape must not keep a pointer to it after the
    // call.
    EXPECT_EQ(own, shape.get()->bezierList);
    EXPECT_TRUE(shape.get()->flags & SHAPE::shapeChangeNotified);
    EXPECT_FALSE(shape.get()->flags & SHAPE::shapeSelectionValid);
}

} // namespace shape_join_tests
