#include "Renderer/DrawLinesToFills.h"

#include "Geometry/Shape.h"
#include "Geometry/ShapeMerge.h"
#include "Geometry/ShapeStyle.h"
#include "MergeTestSupport.h"
#include "PlanarMapCheck.h"

#include <gtest/gtest.h>

namespace lines_to_fills_tests {

using mergetest::LineTw;
using mergetest::MergeCurve;
using mergetest::PointTw;

struct LinesToFillsShape {
    SHAPE s;
    LinesToFillsShape() { ShapeInit(&s, nullptr); }
    ~LinesToFillsShape() { ShapeFree(&s); }
    SHAPE* get() { return &s; }
};

// The colour of the fill at a point (twips), 0 where nothing is filled.
uint32_t LinesToFillsColourAt(SHAPE* s, SCOORD x, SCOORD y)
{
    const SPOINT p = PointTw(x, y);
    SHAPE_CONTOUR* c = ShapeFindContour(s, &p);
    if (!c || (c->fill & styleIndexMask) == 0)
        return 0;
    SHAPE_FILL fill{};
    ShapeGetFill(s, c->fill, &fill);
    return fill.color.all;
}

int LinesToFillsStrokeCount(SHAPE* s)
{
    int n = 0;
    QTREE_ITER iter;
    QTreeIterInit(&iter, &s->qtree, 0, nullptr);
    while (SHAPE_EDGE* e = ShapeEdgeIterNext(&iter))
        n += (e->line & styleIndexMask) != 0;
    return n;
}

// Two black strokes 40 twips wide, horizontal at y 0 and y 1000, the
// first selected; a third edge names a line style the table lacks.
void LinesToFillsTwoStrokes(SHAPE* s, bool withBadStyle)
{
    SHAPE_LINE black;
    ShapeEmptyLine(&black);
    black.thickness = 40;
    black.fill.color.all = 0xff000000u;
    const uint16_t line = ShapeFindLine(s, &black);
    ASSERT_EQ(0, MergeCurve(s, LineTw(0, 0, 2000, 0), line | styleSelectBit));
    ASSERT_EQ(0, MergeCurve(s, LineTw(0, 1000, 2000, 1000), line));
    if (withBadStyle) {
        ASSERT_EQ(0, MergeCurve(s, LineTw(0, 3000, 2000, 3000), 77));
    }
    ShapeSimplify(s);
}

TEST(BuildFillShapeFromStroke, SelectedOrAllStrokesBecomeTheirOutlines)
{
    struct Case {
        bool allStrokes;
        int wantConverted;
        bool secondFilled;
    };
    const Case cases[] = {{false, 1, false}, {true, 2, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.allStrokes);
        LinesToFillsShape shape;
        LinesToFillsTwoStrokes(shape.get(), false);
        EXPECT_EQ(BuildFillShapeFromStroke(shape.get(), c.allStrokes, false), c.wantConverted);
        EXPECT_EQ(PlanarMapCheck(shape.get()), "");
        EXPECT_EQ(LinesToFillsStrokeCount(shape.get()), c.allStrokes ? 0 : 1);
        // The outline covers the stroke's half width on both sides.
        EXPECT_EQ(LinesToFillsColourAt(shape.get(), 1000, 0), 0xff000000u);
        EXPECT_EQ(LinesToFillsColourAt(shape.get(), 1000, 15), 0xff000000u);
        EXPECT_EQ(LinesToFillsColourAt(shape.get(), 1000, -15), 0xff000000u);
        EXPECT_EQ(LinesToFillsColourAt(shape.get(), 1000, 30), 0u);
        EXPECT_EQ(LinesToFillsColourAt(shape.get(), 1000, 1010) != 0, c.secondFilled);
        SRECT tight;
        ShapeBounds(shape.get(), 0, &tight, nullptr);
        EXPECT_NEAR(tight.ymin, -20 * mergetest::kTwip, mergetest::kTwip);
    }
}

TEST(BuildFillShapeFromStroke, EmptyStylesStayWhenSkipped)
{
    for (bool skip : {false, true}) {
        SCOPED_TRACE(skip);
        LinesToFillsShape shape;
        LinesToFillsTwoStrokes(shape.get(), true);
        const int converted = BuildFillShapeFromStroke(shape.get(), true, skip);
        EXPECT_EQ(PlanarMapCheck(shape.get()), "");
        // The missing style draws nothing either way; skipped, it keeps its
        // index, else it is converted to nothing and goes.
        EXPECT_EQ(converted, skip ? 2 : 3);
        EXPECT_EQ(LinesToFillsStrokeCount(shape.get()), skip ? 1 : 0);
        EXPECT_EQ(LinesToFillsColourAt(shape.get(), 1000, 1010), 0xff000000u);
    }
}

// A stroke across a filled square: its outline wins where the two meet,
// the rest of the square keeps its fill.
TEST(BuildFillShapeFromStroke, OutlineOverAFill)
{
    LinesToFillsShape shape;
    SHAPE_FILL red{};
    red.color.all = 0xffff0000u;
    const uint16_t fill = ShapeFindFill(shape.get(), &red);
    ASSERT_EQ(0, MergeCurve(shape.get(), LineTw(0, 0, 1000, 0), 0, 0, fill));
    ASSERT_EQ(0, MergeCurve(shape.get(), LineTw(1000, 0, 1000, 1000), 0, 0, fill));
    ASSERT_EQ(0, MergeCurve(shape.get(), LineTw(1000, 1000, 0, 1000), 0, 0, fill));
    ASSERT_EQ(0, MergeCurve(shape.get(), LineTw(0, 1000, 0, 0), 0, 0, fill));
    SHAPE_LINE black;
    ShapeEmptyLine(&black);
    black.thickness = 40;
    black.fill.color.all = 0xff000000u;
    ASSERT_EQ(0, MergeCurve(shape.get(), LineTw(-500, 500, 1500, 500), ShapeFindLine(shape.get(), &black) | styleSelectBit));
    ShapeSimplify(shape.get());
    // The square cuts the stroke into three edges.
    EXPECT_EQ(BuildFillShapeFromStroke(shape.get(), false, false), 3);
    EXPECT_EQ(PlanarMapCheck(shape.get()), "");
    EXPECT_EQ(LinesToFillsColourAt(shape.get(), 500, 505), 0xff000000u);
    EXPECT_EQ(LinesToFillsColourAt(shape.get(), -400, 505), 0xff000000u);
    EXPECT_EQ(LinesToFillsColourAt(shape.get(), 500, 200), 0xffff0000u);
    EXPECT_EQ(LinesToFillsColourAt(shape.get(), 500, 800), 0xffff0000u);
    EXPECT_EQ(LinesToFillsStrokeCount(shape.get()), 0);
}

} // namespace lines_to_fills_tests
