/*
 * Checks the queries that classify a shape's strokes and fills: the packed flag byte of a line
 * style, whether enhanced strokes or fills occur, line thickness under a matrix, and whether a
 * shape has any stroke or enclosed fill. The enhanced queries take a bool that chooses between
 * scanning the style tables (false) and the styles that edges really use (true). The tests
 * therefore add styles first and edges later, and compare the two answers in between.
 */
#include "Geometry/ShapeFeatures.h"

#include "Geometry/Curve.h"
#include "Geometry/ShapeMerge.h"
#include "MergeTestSupport.h"

#include <gtest/gtest.h>

namespace shape_features_tests {

// Starts from the ShapeEmptyLine defaults, so a test sets only the fields it is about.
SHAPE_LINE PlainLine(int16_t width)
{
    SHAPE_LINE l;
    ShapeEmptyLine(&l);
    l.thickness = width;
    l.fill.color.all = 0xff000001u;
    return l;
}

// f0 and f1 are the fills on the two sides of the edge, and 0 means none. A failed ASSERT leaves
// only this helper.
void AddEdge(SHAPE* s, SCOORD x1, SCOORD y1, SCOORD x2, SCOORD y2, uint16_t line, uint16_t f0, uint16_t f1)
{
    ASSERT_EQ(0, mergetest::MergeLineTw(s, x1, y1, x2, y2, line, f0, f1));
}

TEST(ShapeFeaturesTest, LineFlagByte)
{
    struct Case {
        // The parts combine by OR. In the last row cap 0 gives 0x40, join 0 gives 0x20, scale 3
        // gives 0x06 and hinting gives 0x01, together 0x67. Out-of-range values fall in with the
        // highest kind: cap 7 acts like 2, join 5 like 2.
        uint8_t cap, join, scale, hinting, flags;
    };
    const Case cases[] = {
        {1, 1, 0, 0, 0x00}, {0, 1, 0, 0, 0x40}, {2, 1, 0, 0, 0x80}, {7, 1, 0, 0, 0x80},
        {1, 0, 0, 0, 0x20}, {1, 2, 0, 0, 0x10}, {1, 5, 0, 0, 0x10}, {1, 1, 1, 0, 0x02},
        {1, 1, 2, 0, 0x04}, {1, 1, 3, 0, 0x06}, {1, 1, 0, 2, 0x01}, {0, 0, 3, 1, 0x67},
    };
    for (const Case& c : cases) {
        SHAPE_LINE l = PlainLine(20);
        l.capType = c.cap;
        l.joinType = c.join;
        l.scaleType = c.scale;
        l.strokeHinting = c.hinting;
        // The casts make the message show numbers, since a uint8_t would be printed as a
        // character.
        EXPECT_EQ(c.flags, ConvertLineParameterToFlag(&l)) << int(c.cap) << " " << int(c.join) << " " << int(c.scale);
    }
}

TEST(ShapeFeaturesTest, EnhancedStrokeByTableAndByEdges)
{
    SHAPE s;
    ShapeInit(&s, nullptr);
    SHAPE_LINE plain = PlainLine(20);
    plain.strokeHinting = 2;   // counted only by the edge scan
    SHAPE_LINE square = PlainLine(20);
    square.capType = 2;
    uint16_t p = ShapeFindLine(&s, &plain);
    // The index is dropped because no edge uses this style. It is there for the table scan alone,
    // which must answer true on account of its cap.
    ShapeFindLine(&s, &square);
    // An edge without a line style: the edge scan finds no stroke at all, whatever the table
    // holds.
    AddEdge(&s, 0, 0, 100, 0, 0, 0, 0);
    EXPECT_TRUE(HasEnhancedStroke(&s, false));
    EXPECT_FALSE(HasEnhancedStroke(&s, true));
    AddEdge(&s, 0, 50, 100, 50, p, 0, 0);
    EXPECT_TRUE(HasEnhancedStroke(&s, true));
    // Both start as the opposite of the expected result, so the checks fail if the call leaves
    // them untouched.
    bool fill = true, stroke = true;
    GetEnhancedFillAndStroke(&s, &fill, &stroke, true);
    EXPECT_FALSE(fill);
    EXPECT_FALSE(stroke);   // the scan counts hinting only when it is exactly 1
    EXPECT_TRUE(ShapeHasStroke(&s));
    EXPECT_FALSE(HasEnhancedStroke(nullptr, false));
    ShapeFree(&s);
}

TEST(ShapeFeaturesTest, EnhancedFillNeedsGradientFlagsOrFocus)
{
    SHAPE s;
    ShapeInit(&s, nullptr);
    SHAPE_FILL grad{};
    grad.style = SHAPE_FILL::fillRadialGradient;
    grad.gradCount = 2;
    grad.colorArray[1].all = 0xffffffffu;
    uint16_t plainGrad = ShapeFindFill(&s, &grad);
    EXPECT_FALSE(HasEnhancedFill(&s, false));
    // The same record with a focus added becomes a second fill, so the table now holds a plain and
    // a focal gradient.
    grad.focalPoint = 40;
    uint16_t focal = ShapeFindFill(&s, &grad);
    EXPECT_TRUE(HasEnhancedFill(&s, false));
    // Uses only the plain gradient, so the edge scan must answer false although the table has the
    // focal one.
    AddEdge(&s, 0, 0, 100, 0, 0, plainGrad, 0);
    EXPECT_FALSE(HasEnhancedFill(&s, true));
    // The index carries the selection bit, which the scan must strip before looking up the fill.
    // The fill also sits on the second side, so both sides have to be examined.
    AddEdge(&s, 0, 50, 100, 50, 0, 0, focal | styleSelectBit);
    EXPECT_TRUE(HasEnhancedFill(&s, true));
    bool fill = false, stroke = true;
    GetEnhancedFillAndStroke(&s, &fill, &stroke, true);
    EXPECT_TRUE(fill);
    EXPECT_FALSE(stroke);
    ShapeFree(&s);
}

TEST(ShapeFeaturesTest, LineThicknessUnderAMatrix)
{
    // Scale type 1 follows x: 20 times 0 is 0, raised to the minimum of 1. Type 2 follows y: 20
    // times 3 is 60. Type 3 ignores the matrix and keeps 20.
    MATRIX m = {0, 0, 0, 3 * fixed1, 0, 0};   // x scaled by 0
    SHAPE_LINE l = PlainLine(20);
    l.scaleType = 1;
    EXPECT_EQ(1, GetLineThickness(&m, &l));
    l.scaleType = 2;
    EXPECT_EQ(60, GetLineThickness(&m, &l));
    l.scaleType = 3;
    EXPECT_EQ(20, GetLineThickness(&m, &l));
    MATRIX twice = {2 * fixed1, 0, 0, 2 * fixed1, 0, 0};
    l.scaleType = 0;
    EXPECT_EQ(40, GetLineThickness(&twice, &l));
}

TEST(ShapeFeaturesTest, HasFillOnlyForEnclosedFills)
{
    SHAPE s;
    ShapeInit(&s, nullptr);
    SHAPE_FILL f{};
    f.color.all = 0xff00ff00u;
    uint16_t fill = ShapeFindFill(&s, &f);
    AddEdge(&s, 0, 0, 100, 0, 0, fill, 0);   // open: encloses nothing
    AddEdge(&s, 100, 0, 100, 100, 0, fill, 0);
    EXPECT_FALSE(ShapeHasFill(&s));
    EXPECT_FALSE(ShapeHasStroke(&s));
    // Four edges running head to tail with the fill on the inner side close a face, which the two
    // open edges above do not.
    AddEdge(&s, 300, 0, 400, 0, 0, 0, fill);
    AddEdge(&s, 400, 0, 400, 100, 0, 0, fill);
    AddEdge(&s, 400, 100, 300, 100, 0, 0, fill);
    AddEdge(&s, 300, 100, 300, 0, 0, 0, fill);
    EXPECT_TRUE(ShapeHasFill(&s));
    ShapeFree(&s);
}

} // namespace shape_features_tests
