/*
 * Checks how a point finds the stroke, vertex or fill under it, and how vertices and strokes are
 * then reshaped, trimmed or selected. The tests that need a shape build a small one: styles go
 * into its tables first, because the edges merged in afterwards refer to them by index.
 * Coordinates given to LineTw, CurveTw and PointTw are in twips, and so are the point and
 * tolerance given to Probe. Where a test calls ShapeSimplify, it looks up edges and vertices only
 * after that call, so that no pointer from before the rebuilding is used.
 */
#include "Geometry/ShapeHitTest.h"

#include "Geometry/Curve.h"
#include "Geometry/ShapeMerge.h"
#include "Geometry/ShapeSelect.h"
#include "MergeTestSupport.h"
#include "PlanarMapCheck.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace shape_hit_test_tests {

using mergetest::CurveTw;
using mergetest::LineTw;
using mergetest::MergeCurve;
using mergetest::PointTw;

constexpr SCOORD T = mergetest::kTwip;

// Ties ShapeInit and ShapeFree to the scope, so the edges and tables are released even when an
// ASSERT leaves a test halfway.
struct TestShape {
    SHAPE s;
    TestShape() { ShapeInit(&s, nullptr); }
    ~TestShape() { ShapeFree(&s); }
    SHAPE* get() { return &s; }
};

// ShapeEmptyLine gives a value to the fields not named here, so two calls with the same width and
// colour describe equal styles. The result is an index into the shape's line table, not a pointer;
// 0 is kept for edges without a stroke.
uint16_t AddLine(SHAPE* s, int16_t thickness, uint32_t argb)
{
    SHAPE_LINE l;
    ShapeEmptyLine(&l);
    l.thickness = thickness;
    l.fill.color.all = argb;
    return ShapeFindLine(s, &l);
}

// The braces zero the whole record before the colour is set, so no field is undefined when
// ShapeFindFill takes it. As with lines, the result is a table index and 0 stands for no fill.
uint16_t AddFill(SHAPE* s, uint32_t argb)
{
    SHAPE_FILL f{};
    f.color.all = argb;
    return ShapeFindFill(s, &f);
}

// Walks the sides from (x0, y0) along x first, which puts the inside on the side of the last
// MergeCurve argument; the 0 before it is the outside. A walk the other way round would put the
// fill outside. The return type has to be void because the ASSERT macros return without a value.
void Square(SHAPE* s, SCOORD x0, SCOORD y0, SCOORD x1, SCOORD y1, uint16_t fill, uint16_t line = 0)
{
    ASSERT_EQ(0, MergeCurve(s, LineTw(x0, y0, x1, y0), line, 0, fill));
    ASSERT_EQ(0, MergeCurve(s, LineTw(x1, y0, x1, y1), line, 0, fill));
    ASSERT_EQ(0, MergeCurve(s, LineTw(x1, y1, x0, y1), line, 0, fill));
    ASSERT_EQ(0, MergeCurve(s, LineTw(x0, y1, x0, y0), line, 0, fill));
}

// The identity matrix makes the caller's space the same size as the shape's, so a test that wants
// scaling changes hit.mat afterwards. The braces leave hitEdge, hitVertex and hitContour null
// until ShapeHitTest sets them.
SHAPE_HIT Probe(SCOORD x, SCOORD y, int32_t tolerance, bool outlines = false, bool allVertices = false)
{
    SHAPE_HIT hit{};
    MatrixIdentity(&hit.mat);
    hit.point = SPOINT{x, y};
    hit.tolerance = tolerance;
    hit.outlinesOnly = outlines ? 1 : 0;
    hit.allVertices = allVertices ? 1 : 0;
    return hit;
}

// Collects the edges first, so a caller can change the selection or read styles without holding an
// open iterator. The 0 given to QTreeIterInit picks edges; VertexAt passes 1 for vertices.
std::vector<SHAPE_EDGE*> Edges(SHAPE* s)
{
    std::vector<SHAPE_EDGE*> out;
    QTREE_ITER iter;
    QTreeIterInit(&iter, &s->qtree, 0, nullptr);
    while (SHAPE_EDGE* e = ShapeEdgeIterNext(&iter))
        out.push_back(e);
    return out;
}

// Compares exactly, with no tolerance, so p has to be the stored position. A vertex without
// half-edges is passed over, since no edge hangs on it. Null comes back when nothing matches,
// which callers have to check before use.
SHAPE_VERTEX* VertexAt(SHAPE* s, SPOINT p)
{
    QTREE_ITER iter;
    QTreeIterInit(&iter, &s->qtree, 1, nullptr);
    while (SHAPE_VERTEX* v = ShapeVertexIterNext(&iter))
        if (v->pt == p && v->halves)
            return v;
    return nullptr;
}

// The selection bit shares the line field with the style index. Only that field is read, so a
// selected fill adds nothing to the count.
int SelectedStrokes(SHAPE* s)
{
    int n = 0;
    for (SHAPE_EDGE* e : Edges(s))
        n += (e->line & styleSelectBit) ? 1 : 0;
    return n;
}

TEST(ShapeHitTest, StackKeysOrderByWidthThenColour)
{
    SHAPE_LINE red;
    ShapeEmptyLine(&red);
    red.thickness = 20;
    red.fill.color.all = 0xffff0000u;
    SHAPE_LINE blue = red;
    blue.fill.color.all = 0xff0000ffu;
    // 687104 is 20 * 32768 + 31 * 1024: the width sits above a 15-bit colour with red in its top
    // five bits and blue in the lowest five. Blue gives 20 * 32768 + 31 = 655391, so at equal
    // width red lies above blue, while one more twip of width outweighs any solid colour.
    EXPECT_EQ(ShapeLineStackKey(&red), 687104u);
    EXPECT_EQ(ShapeLineStackKey(&blue), 655391u);
    EXPECT_EQ(ShapeLineGradientKey(&red), 0);

    SHAPE_LINE gradient = red;
    gradient.fill.style = SHAPE_FILL::fillLinearGradient;
    gradient.fill.gradCount = 2;
    gradient.fill.colorArray[0].all = 0xff102030u;
    gradient.fill.colorArray[1].all = 0xff010203u;
    // The two 99s are the translation and must not count: the gradient key is 0x10000 + 2 + 3 +
    // 0x20000 = 0x30005, the sum of the other four entries.
    gradient.fill.matrix = MATRIX{0x10000, 2, 3, 0x20000, 99, 99};
    // For a gradient the colour part is the sum of the channels of its two colours without their
    // alpha: 655360 + 96 + 6 = 655462.
    EXPECT_EQ(ShapeLineStackKey(&gradient), (20u << 15) + 0x10 + 0x20 + 0x30 + 1 + 2 + 3);
    EXPECT_EQ(ShapeLineGradientKey(&gradient), 0x30005);
}

// Points inside wide strokes, away from their centre lines: the topmost
// stroke answers, whatever order the edges went in.
TEST(ShapeHitTest, InsideWideStrokesTheTopmostAnswers)
{
    struct Case {
        const char* name;
        int16_t widthA;
        uint32_t colourA;
        int16_t widthB;
        uint32_t colourB;
        bool expectA;
    } cases[] = {
        {"wider wins", 40, 0xffff0000u, 100, 0xff0000ffu, false},
        {"wider wins, other colours", 100, 0xff0000ffu, 40, 0xffff0000u, true},
        {"equal width: red over blue", 20, 0xffff0000u, 20, 0xff0000ffu, true},
        {"equal width: blue under red", 20, 0xff0000ffu, 20, 0xffff0000u, false},
    };
    for (const Case& c : cases) {
        for (bool aFirst : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (aFirst ? ", A first" : ", B first"));
            TestShape shape;
            // Both styles are entered A first in either round, so a and b keep their indices and
            // only the order of the edges changes.
            const uint16_t a = AddLine(shape.get(), c.widthA, c.colourA);
            const uint16_t b = AddLine(shape.get(), c.widthB, c.colourB);
            // A horizontal, B vertical, crossing at (1000, 1000).
            const CURVE ca = LineTw(0, 1000, 2000, 1000);
            const CURVE cb = LineTw(1000, 0, 1000, 2000);
            if (aFirst) {
                ASSERT_EQ(0, MergeCurve(shape.get(), ca, a));
                ASSERT_EQ(0, MergeCurve(shape.get(), cb, b));
            } else {
                ASSERT_EQ(0, MergeCurve(shape.get(), cb, b));
                ASSERT_EQ(0, MergeCurve(shape.get(), ca, a));
            }
            ShapeSimplify(shape.get());
            // Six twips off both centre lines, inside both strokes.
            SHAPE_HIT hit = Probe(1006, 1006, 2);
            // The tolerance of 2 is less than the 6 twips to either centre line, so only the
            // stroke widths can make this a hit. The narrowest stroke, 20 wide, still reaches 10.
            ShapeHitTest(shape.get(), &hit);
            ASSERT_NE(hit.hitEdge, nullptr);
            // The crossing cuts each stroke in two, so the answer is compared by style index and
            // not by edge pointer. The mask takes off the flag bits that share the field.
            EXPECT_EQ(hit.hitEdge->line & styleIndexMask, c.expectA ? a : b);
        }
    }
}

// Half of 100 is 50, so 49 is hit and 51 is missed with a tolerance of just 2. The probes at x =
// 1000 are 1000 twips from both ends, which is why no vertex may be reported.
TEST(ShapeHitTest, StrokeCoversItsHalfWidth)
{
    TestShape shape;
    const uint16_t wide = AddLine(shape.get(), 100, 0xff000000u);
    ASSERT_EQ(0, MergeCurve(shape.get(), LineTw(0, 0, 2000, 0), wide));
    struct Case {
        SCOORD y;
        bool hit;
    // The search reaches the half width (or the tolerance, when larger).
    } cases[] = {{0, true}, {40, true}, {-49, true}, {49, true}, {51, false}, {-60, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.y);
        SHAPE_HIT hit = Probe(1000, c.y, 2);
        ShapeHitTest(shape.get(), &hit);
        EXPECT_EQ(hit.hitEdge != nullptr, c.hit);
        EXPECT_EQ(hit.hitVertex, nullptr);
    }
    // Drawn as outlines, the width no longer counts.
    SHAPE_HIT outline = Probe(1000, 40, 2, true);
    ShapeHitTest(shape.get(), &outline);
    EXPECT_EQ(outline.hitEdge, nullptr);
}

// Deep inside, normal drawing reports the fill alone, and outline drawing reports nothing because
// no fill is painted there. Near an edge the contour comes along with the edge in both modes: the
// probes at y = 2 and y = -2 lie 2 twips from the side, within the tolerance of 4.
TEST(ShapeHitTest, OutlinesOnlyReportsFillsOnlyWithAnEdge)
{
    TestShape shape;
    const uint16_t fill = AddFill(shape.get(), 0xff00ff00u);
    Square(shape.get(), 0, 0, 1000, 1000, fill);
    ShapeSimplify(shape.get());

    SHAPE_HIT inside = Probe(500, 500, 4);
    ShapeHitTest(shape.get(), &inside);
    ASSERT_NE(inside.hitContour, nullptr);
    EXPECT_EQ(inside.hitContour->fill & styleIndexMask, fill);
    EXPECT_EQ(inside.hitEdge, nullptr);

    SHAPE_HIT outlineInside = Probe(500, 500, 4, true);
    ShapeHitTest(shape.get(), &outlineInside);
    EXPECT_EQ(outlineInside.hitContour, nullptr);
    EXPECT_EQ(outlineInside.hitEdge, nullptr);
    EXPECT_EQ(outlineInside.hitVertex, nullptr);

    SHAPE_HIT outlineOnEdge = Probe(500, 2, 4, true);
    ShapeHitTest(shape.get(), &outlineOnEdge);
    ASSERT_NE(outlineOnEdge.hitEdge, nullptr);
    ASSERT_NE(outlineOnEdge.hitContour, nullptr);
    EXPECT_EQ(outlineOnEdge.hitContour->fill & styleIndexMask, fill);

    // Just outside the square: the edge still brings its fill.
    SHAPE_HIT outside = Probe(500, -2, 4);
    ShapeHitTest(shape.get(), &outside);
    ASSERT_NE(outside.hitEdge, nullptr);
    ASSERT_NE(outside.hitContour, nullptr);
    EXPECT_EQ(outside.hitContour->fill & styleIndexMask, fill);
}

TEST(ShapeHitTest, SmoothVerticesOnlyWithAllVerticesCornersAlways)
{
    TestShape shape;
    const uint16_t line = AddLine(shape.get(), 1, 0xff000000u);
    // Two curves meeting smoothly at (1000, 0), then a corner at (2000, 0).
    ASSERT_EQ(0, MergeCurve(shape.get(), CurveTw(0, 0, 500, -500, 1000, 0), line));
    ASSERT_EQ(0, MergeCurve(shape.get(), CurveTw(1000, 0, 1500, 500, 2000, 0), line));
    ASSERT_EQ(0, MergeCurve(shape.get(), LineTw(2000, 0, 2000, 1000), line));
    ShapeSimplify(shape.get());
    SHAPE_VERTEX* smooth = VertexAt(shape.get(), PointTw(1000, 0));
    SHAPE_VERTEX* corner = VertexAt(shape.get(), PointTw(2000, 0));
    ASSERT_NE(smooth, nullptr);
    ASSERT_NE(corner, nullptr);
    // The control points (500, -500) and (1500, 500) lie in one line with (1000, 0), so the
    // direction does not turn there; at (2000, 0) the straight stroke leaves another way. Without
    // these two checks the probes below could pass for the wrong reason.
    ASSERT_TRUE(ShapeVertexIsSmooth(smooth));
    ASSERT_FALSE(ShapeVertexIsSmooth(corner));

    // About 1.4 twips from the smooth vertex and well within the tolerance of 4, so the missing
    // hitVertex comes from the smoothness and not from the distance.
    SHAPE_HIT plain = Probe(1001, 1, 4);
    ShapeHitTest(shape.get(), &plain);
    EXPECT_EQ(plain.hitVertex, nullptr);
    EXPECT_NE(plain.hitEdge, nullptr);

    SHAPE_HIT all = Probe(1001, 1, 4, false, true);
    ShapeHitTest(shape.get(), &all);
    EXPECT_EQ(all.hitVertex, smooth);

    SHAPE_HIT atCorner = Probe(2001, 2, 4);
    ShapeHitTest(shape.get(), &atCorner);
    EXPECT_EQ(atCorner.hitVertex, corner);
    EXPECT_NE(atCorner.hitEdge, nullptr);
}

TEST(ShapeHitTest, EdgeHitGivesItsEndsTwiceTheTolerance)
{
    // An edge without stroke: the vertex pass reaches the tolerance only.
    TestShape shape;
    const uint16_t fill = AddFill(shape.get(), 0xff00ff00u);
    ASSERT_EQ(0, MergeCurve(shape.get(), LineTw(0, 0, 1000, 0), 0, fill, 0));
    struct Case {
        SCOORD x;
        SCOORD y;
        bool vertex;
    } cases[] = {{14, 5, true}, {19, 3, true}, {25, 5, false}};
    // The distances to the vertex are about 14.9, 19.2 and 25.5 twips. The first two are beyond
    // the tolerance of 10 but within twice that, so the vertex is found through the edge, which
    // passes 3 to 5 twips away. The third is too far even for that.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        SHAPE_HIT hit = Probe(c.x, c.y, 10);
        ShapeHitTest(shape.get(), &hit);
        ASSERT_NE(hit.hitEdge, nullptr);
        if (c.vertex) {
            ASSERT_NE(hit.hitVertex, nullptr);
            EXPECT_EQ(hit.hitVertex->pt, PointTw(0, 0));
        } else {
            EXPECT_EQ(hit.hitVertex, nullptr);
        }
    }
}

TEST(ShapeHitTest, ScaledCallerSpace)
{
    // The caller sees the shape at twice its size (its point and tolerance
    // are carried through the matrix): a stroke is hit where it is drawn. A
    // 100-twip stroke that scales with the object is drawn 200 twips wide, so
    // 60 twips from its centre line lie on it; one that keeps its width
    // ("none") is drawn 100 wide; one scaled in one direction only takes
    // that direction's scale, here the same.
    struct Case {
        const char* name;
        uint8_t scaleType;
        SCOORD y;  // caller twips from the centre line
        bool hit;
    } cases[] = {
        {"scales, on the drawn part", 0, 60, true},
        {"scales, at the drawn edge", 0, 98, true},
        {"scales, beyond the drawn edge", 0, 110, false},
        {"keeps its width, inside", 3, 45, true},
        {"keeps its width, beyond", 3, 60, false},
        {"horizontal only, on the drawn part", 1, 60, true},
        {"vertical only, beyond the drawn edge", 2, 110, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestShape shape;
        // Filled in by hand because scaleType has to be set before ShapeFindLine enters the style
        // in the table.
        SHAPE_LINE l;
        ShapeEmptyLine(&l);
        l.thickness = 100;
        l.fill.color.all = 0xff000000u;
        l.scaleType = c.scaleType;
        const uint16_t line = ShapeFindLine(shape.get(), &l);
        ASSERT_EQ(0, MergeCurve(shape.get(), LineTw(0, 0, 1000, 0), line));
        SHAPE_HIT hit = Probe(1000, c.y, 4);
        // 0x8000 is one half in 16.16 fixed point, and the matrix leads from the caller to the
        // shape. The probe at (1000, 60) becomes (500, 30), inside the half width of 50, while y =
        // 110 becomes 55 and misses. A stroke that keeps its width is measured in caller twips: 45
        // lies within 50, 60 does not.
        hit.mat.a = hit.mat.d = 0x8000;
        ShapeHitTest(shape.get(), &hit);
        EXPECT_EQ(hit.hitEdge != nullptr, c.hit);
    }
}

TEST(ShapeReshapeVertex, StraightEdgesStayStraight)
{
    struct Case {
        const char* name;
        SPOINT fixed;
        SPOINT from;
        SPOINT to;
    } cases[] = {
        {"small", PointTw(0, 0), PointTw(100, 0), PointTw(200, 50)},
        {"beyond 2^30", SPOINT{0x60000000, 0x60000000}, SPOINT{0x70000000, 0x60000000},
         SPOINT{0x7fff0000, 0x7ffe0000}},
        {"negative beyond 2^30", SPOINT{-0x60000000, 5}, SPOINT{-0x40000000, 5}, SPOINT{-0x7fff0000, 7}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestShape shape;
        CURVE curve;
        CurveSetLine(&c.fixed, &c.from, &curve);
        SHAPE_EDGE* e = nullptr;
        // The edge is made by hand and merged into an empty shape, where nothing can cut it, so e
        // is still the attached edge afterwards and its curve can be read directly.
        ASSERT_EQ(0, ShapeEdgeCreate(&curve, &e));
        e->line = AddLine(shape.get(), 1, 0xff000000u);
        ASSERT_EQ(0, ShapeMergeSplitEdge(shape.get(), e));
        SHAPE_VERTEX* v = VertexAt(shape.get(), c.from);
        ASSERT_NE(v, nullptr);
        ShapeReshapeVertex(shape.get(), v, &c.to);
        EXPECT_EQ(e->curve.anchor2, c.to);
        // The sum is taken in 64 bits: 0x60000000 + 0x7fff0000 is past the signed 32-bit range.
        // The control point of a straight edge is its midpoint, in that case 0x6fff8000, with one
        // unit allowed for rounding.
        const int64_t mx = (int64_t{c.fixed.x} + c.to.x) / 2;
        const int64_t my = (int64_t{c.fixed.y} + c.to.y) / 2;
        EXPECT_LE(std::llabs(e->curve.control.x - mx), 1);
        EXPECT_LE(std::llabs(e->curve.control.y - my), 1);
        // Reshaping does not cut the moved edge against the rest of the shape. It marks the edge
        // and the shape, so that a later merge knows there is work to do.
        EXPECT_TRUE(e->flags & SHAPE_EDGE::edgeMoved);
        EXPECT_TRUE(shape.s.flags & SHAPE::shapeNeedsMerge);
    }
}

TEST(ShapeReshapeVertex, MergedBackAfterTheDrag)
{
    TestShape shape;
    const uint16_t line = AddLine(shape.get(), 1, 0xff000000u);
    ASSERT_EQ(0, MergeCurve(shape.get(), LineTw(0, 0, 1000, 0), line));
    ASSERT_EQ(0, MergeCurve(shape.get(), LineTw(1000, 0, 1000, 1000), line));
    ASSERT_EQ(0, MergeCurve(shape.get(), LineTw(500, -500, 500, 500), line));
    ShapeSimplify(shape.get());
    SHAPE_VERTEX* corner = VertexAt(shape.get(), PointTw(1000, 0));
    ASSERT_NE(corner, nullptr);
    // Moving the corner down past the vertical line: the moved edges are
    // cut against it when merged again.
    const SPOINT to = PointTw(1000, 400);
    ShapeReshapeVertex(shape.get(), corner, &to);
    // The merge has to come before the planar check and the lookup, because until then moved edges
    // may cross others without a vertex. The corner is found again by position instead of through
    // the old pointer.
    ASSERT_EQ(0, ShapeMergeSelf(shape.get()));
    ShapeSimplify(shape.get());
    EXPECT_EQ(PlanarMapCheck(shape.get()), "");
    EXPECT_NE(VertexAt(shape.get(), to), nullptr);
}

TEST(ShapeSmoothVertex, MovesBetweenTheNeighbouringControlPoints)
{
    TestShape shape;
    const uint16_t line = AddLine(shape.get(), 1, 0xff000000u);
    ASSERT_EQ(0, MergeCurve(shape.get(), CurveTw(0, 0, 500, -500, 1000, 0), line));
    ASSERT_EQ(0, MergeCurve(shape.get(), CurveTw(1000, 0, 1500, 500, 2000, 0), line));
    ShapeSimplify(shape.get());
    SHAPE_VERTEX* v = VertexAt(shape.get(), PointTw(1000, 0));
    ASSERT_NE(v, nullptr);
    ASSERT_TRUE(ShapeVertexIsSmooth(v));
    // With control points at (500, -500) and (1500, 500), 0x4000 lands on (750, -250) or (1250,
    // 250) twips. Both lie on the line through the control points, so the vertex stays smooth
    // after the move.
    ShapeSmoothVertex(shape.get(), v, 0x4000);
    // A quarter of the way from one control point to the other, whichever
    // comes first in the ring.
    const SPOINT a = PointTw(500, -500), b = PointTw(1500, 500);
    SPOINT ab, ba;
    PointAverage(&a, &b, 0x4000, &ab);
    PointAverage(&b, &a, 0x4000, &ba);
    EXPECT_TRUE(v->pt == ab || v->pt == ba);

    // A corner is left alone.
    ASSERT_EQ(0, MergeCurve(shape.get(), LineTw(2000, 0, 2000, 1000), line));
    ShapeSimplify(shape.get());
    SHAPE_VERTEX* corner = VertexAt(shape.get(), PointTw(2000, 0));
    ASSERT_NE(corner, nullptr);
    // Halfway between the neighbouring control points (1500, 500) and (2000, 500) would be (1750,
    // 500), so a corner that was moved after all would show in the next line.
    ShapeSmoothVertex(shape.get(), corner, 0x8000);
    EXPECT_EQ(corner->pt, PointTw(2000, 0));
}

TEST(ShapeTrimLoose, DeletesShortSelectedDanglingChainsOnly)
{
    // A junction at (1000, 0): three spurs of 100, 300 and 100 twips (the
    // last in two edges through a bend), and a long stroke to the right.
    struct Case {
        const char* name;
        int maxLength;
        bool selectAll;
        int edgesLeft;
    } cases[] = {
        {"zero deletes nothing", 0, true, 5},
        {"short spurs go", 150, true, 2},
        {"only spurs within the limit go", 110, true, 4},
        {"unselected stays", 400, false, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestShape shape;
        const uint16_t line = AddLine(shape.get(), 1, 0xff000000u);
        ASSERT_EQ(0, MergeCurve(shape.get(), LineTw(1000, 0, 5000, 0), line));
        ASSERT_EQ(0, MergeCurve(shape.get(), LineTw(1000, 0, 900, 0), line));
        ASSERT_EQ(0, MergeCurve(shape.get(), LineTw(1000, 0, 1000, 300), line));
        // This piece is about 71 twips long and the next one 50, together 121. That is why the
        // limit 150 removes the chain along with the 100-twip spur, leaving 5 - 3 = 2 edges, while
        // 110 removes the 100-twip spur alone and leaves 4.
        ASSERT_EQ(0, MergeCurve(shape.get(), LineTw(1000, 0, 1050, -50), line));
        ASSERT_EQ(0, MergeCurve(shape.get(), LineTw(1050, -50, 1050, -100), line));
        ShapeSimplify(shape.get());
        ASSERT_EQ(shape.s.nEdges, 5);
        // Only selected edges may be deleted, so without this call the limit of 400, longer than
        // each spur, must still leave five edges.
        if (c.selectAll)
            ShapeSelectAll(shape.get(), 1);
        EXPECT_EQ(ShapeTrimLoose(shape.get(), c.maxLength), 0);
        // The long stroke (4000 twips) is over every limit.
        EXPECT_EQ(shape.s.nEdges, c.edgesLeft);
    }
}

TEST(ShapeTrimLoose, ChainReachingAnUnselectedEdgeStays)
{
    TestShape shape;
    const uint16_t line = AddLine(shape.get(), 1, 0xff000000u);
    ASSERT_EQ(0, MergeCurve(shape.get(), LineTw(0, 0, 100, 0), line));
    ASSERT_EQ(0, MergeCurve(shape.get(), LineTw(100, 0, 200, 50), line));
    ASSERT_EQ(0, MergeCurve(shape.get(), LineTw(200, 50, 200, 150), line));
    ShapeSimplify(shape.get());
    std::vector<SHAPE_EDGE*> edges = Edges(shape.get());
    ASSERT_EQ(edges.size(), 3u);
    for (SHAPE_EDGE* e : edges) {
        // The middle and the last edge both end at (200, 50), so only the first, from (0, 0) to
        // (100, 0), is selected. Its chain runs on into unselected edges.
        if (e->curve.anchor1 != PointTw(200, 50) && e->curve.anchor2 != PointTw(200, 50))
            ShapeEdgeSelectLine(shape.get(), e, 1);
    }
    // The limit is far above the chain's whole length of about 312 twips, so length cannot be what
    // keeps it.
    ShapeTrimLoose(shape.get(), 10000);
    EXPECT_EQ(shape.s.nEdges, 3);
}

TEST(ShapeEdgeSelectSegment, StopsAtCorners)
{
    TestShape shape;
    const uint16_t line = AddLine(shape.get(), 1, 0xff000000u);
    ASSERT_EQ(0, MergeCurve(shape.get(), CurveTw(0, 0, 500, -500, 1000, 0), line));
    ASSERT_EQ(0, MergeCurve(shape.get(), CurveTw(1000, 0, 1500, 500, 2000, 0), line));
    ASSERT_EQ(0, MergeCurve(shape.get(), LineTw(2000, 0, 2000, 1000), line));
    ShapeSimplify(shape.get());
    SHAPE_EDGE* first = nullptr;
    for (SHAPE_EDGE* e : Edges(shape.get()))
        if (e->curve.anchor1 == PointTw(0, 0) || e->curve.anchor2 == PointTw(0, 0))
            first = e;
    ASSERT_NE(first, nullptr);
    // The walk passes the smooth vertex at (1000, 0), but the corner at (2000, 0) stops it, so two
    // strokes are selected and the vertical one is left out. Clearing from the same edge has to
    // undo exactly that.
    ShapeEdgeSelectSegment(shape.get(), first, 1);
    EXPECT_EQ(SelectedStrokes(shape.get()), 2);
    ShapeEdgeSelectSegment(shape.get(), first, 0);
    EXPECT_EQ(SelectedStrokes(shape.get()), 0);
}

TEST(ShapeEdgeSelectConnected, SameStrokesOnlyPastFourHundredPendingVertices)
{
    // 500 spokes of two edges each around one hub: the hub alone leaves 500
    // vertices to walk. A cross stroke of another style is not selected.
    TestShape shape;
    const uint16_t line = AddLine(shape.get(), 1, 0xff000000u);
    const uint16_t other = AddLine(shape.get(), 3, 0xffff0000u);
    shape.s.flags |= SHAPE::shapePlainAdd;
    const int spokes = 500;
    for (int i = 0; i < spokes; ++i) {
        const double a = 2 * M_PI * i / spokes;
        // Both pieces of a spoke use the same rounded (x1, y1), so they share a vertex exactly. A
        // difference of one twip would break the spoke and stop the walk halfway.
        const SCOORD x1 = static_cast<SCOORD>(std::lround(20000 * std::cos(a)));
        const SCOORD y1 = static_cast<SCOORD>(std::lround(20000 * std::sin(a)));
        const SCOORD x2 = static_cast<SCOORD>(std::lround(30000 * std::cos(a)));
        const SCOORD y2 = static_cast<SCOORD>(std::lround(30000 * std::sin(a)));
        ASSERT_EQ(0, MergeCurve(shape.get(), LineTw(0, 0, x1, y1), line));
        ASSERT_EQ(0, MergeCurve(shape.get(), LineTw(x1, y1, x2, y2), line));
    }
    ASSERT_EQ(0, MergeCurve(shape.get(), LineTw(30000, 0, 40000, 0), other));
    // The flag is held for the building alone and taken off before the selection is tested. The
    // count that follows, 2 * 500 + 1 = 1001, shows that no edge was cut or lost on the way in.
    shape.s.flags &= static_cast<uint16_t>(~SHAPE::shapePlainAdd);
    ASSERT_EQ(shape.s.nEdges, 2 * spokes + 1);
    SHAPE_EDGE* start = nullptr;
    // Any inner piece of a spoke will do as the start, since they all meet at the hub; the last
    // match is kept.
    for (SHAPE_EDGE* e : Edges(shape.get()))
        if ((e->line & styleIndexMask) == line && (e->curve.anchor1 == PointTw(0, 0)))
            start = e;
    ASSERT_NE(start, nullptr);
    ShapeEdgeSelectConnected(shape.get(), start, 1);
    // 1000 of the 1001 edges: the stroke from (30000, 0) touches the end of the first spoke but
    // has another style.
    EXPECT_EQ(SelectedStrokes(shape.get()), 2 * spokes);
}

TEST(ShapeEdgeSelectConnected, EqualStylesUnderOtherIndicesMatch)
{
    TestShape shape;
    const uint16_t a = AddLine(shape.get(), 2, 0xff000000u);
    // A second index of the same style, as a merge from another shape leaves.
    shape.s.flags |= SHAPE::shapePlainAdd;
    ASSERT_EQ(0, MergeCurve(shape.get(), LineTw(0, 0, 1000, 0), a));
    ASSERT_EQ(0, MergeCurve(shape.get(), LineTw(1000, 0, 2000, 0), 0));
    // The same index as the first stroke, so style alone would not keep this edge out of the
    // selection; the gap before it does.
    ASSERT_EQ(0, MergeCurve(shape.get(), LineTw(2000, 0, 3000, 0), a));
    shape.s.flags &= static_cast<uint16_t>(~SHAPE::shapePlainAdd);
    std::vector<SHAPE_EDGE*> edges = Edges(shape.get());
    SHAPE_EDGE* first = nullptr;
    for (SHAPE_EDGE* e : edges)
        if (e->curve.anchor1 == PointTw(0, 0))
            first = e;
    ASSERT_NE(first, nullptr);
    ShapeEdgeSelectConnected(shape.get(), first, 1);
    // The unstroked middle edge breaks the connection.
    EXPECT_EQ(SelectedStrokes(shape.get()), 1);
}

TEST(ShapeContourSelectContained, SelectsNestedFillsAndStrokes)
{
    TestShape shape;
    const uint16_t outer = AddFill(shape.get(), 0xffff0000u);
    const uint16_t inner = AddFill(shape.get(), 0xff0000ffu);
    const uint16_t line = AddLine(shape.get(), 1, 0xff000000u);
    Square(shape.get(), 0, 0, 3000, 3000, outer, line);
    Square(shape.get(), 1000, 1000, 2000, 2000, inner, line);
    ShapeSimplify(shape.get());
    ShapeBuildContours(shape.get());
    // (500, 500) lies in the band between the two squares, so the contour found is the outer fill
    // and not the nested one.
    const SPOINT outerPoint = PointTw(500, 500);
    SHAPE_CONTOUR* top = ShapeFindContour(shape.get(), &outerPoint);
    ASSERT_NE(top, nullptr);
    ShapeContourSelectContained(top, 1);
    // Four sides for each of the two squares: selecting the outer contour reaches the strokes
    // nested in it as well.
    EXPECT_EQ(SelectedStrokes(shape.get()), 8);
    const SPOINT innerPoint = PointTw(1500, 1500);
    SHAPE_CONTOUR* in = ShapeFindContour(shape.get(), &innerPoint);
    ASSERT_NE(in, nullptr);
    EXPECT_TRUE(ShapeContourSelected(in));
    // The contours are looked up again from their points, so nothing here depends on top and in
    // outliving the change of selection.
    ShapeContourSelectContained(ShapeFindContour(shape.get(), &outerPoint), 0);
    EXPECT_EQ(SelectedStrokes(shape.get()), 0);
    EXPECT_FALSE(ShapeContourSelected(ShapeFindContour(shape.get(), &innerPoint)));
}

} // namespace shape_hit_test_tests
