/*
 * Checks how fill and line styles are measured, compared, stored in a shape's tables and carried
 * from one shape to another. Solid and Stroke build records with defined contents, so that a test
 * can vary one field at a time. The fixture supplies two empty shapes: a_ usually receives styles
 * first, and b_ is the target when styles cross over. Table indices count from 1, 0 means no
 * style, and bit 0x8000 is a selection mark that travels with an index without being part of it.
 */
#include "Geometry/ShapeStyle.h"

#include "Geometry/Curve.h"
#include "Geometry/Memory.h"
#include "Geometry/Shape.h"

#include <gtest/gtest.h>

#include <cstring>

namespace shape_style_tests {

SHAPE_FILL Solid(uint32_t argb)
{
    SHAPE_FILL f;
    // Clears the fields beyond the colour too: ShapeFillEqual compares auxValue even for solid
    // fills, so leftover stack contents could make equal colours differ.
    std::memset(&f, 0, sizeof(f));
    f.color.all = argb;
    return f;
}

SHAPE_LINE Stroke(int16_t thickness, uint32_t argb, uint8_t style = SHAPE_LINE::lineSolid)
{
    SHAPE_LINE l;
    // Starts from the library's empty line because ShapeLineEqual reads more than is set here, the
    // miter limit for instance, even when the line is solid.
    ShapeEmptyLine(&l);
    l.thickness = thickness;
    l.fill.color.all = argb;
    l.style = style;
    return l;
}

class StyleTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(ShapeInit(&a_, nullptr), 0);
        ASSERT_EQ(ShapeInit(&b_, nullptr), 0);
    }
    void TearDown() override
    {
        ShapeFree(&a_);
        ShapeFree(&b_);
    }

    SHAPE a_;
    SHAPE b_;
};

TEST(StyleExtent, ByStyle)
{
    // Extents are whole twips on one side of the curve: half the thickness, rounded down (41 gives
    // 20), plus what the style adds. For ragged lines a larger param2 shrinks the result: 5 + 40
    // at height 3, but 5 + 20 at height 6.
    const struct {
        const char* what;
        uint8_t style;
        int16_t thickness;
        int16_t param1, param2, param4, param6;
        SCOORD extent;
    } cases[] = {
        {"solid 40", SHAPE_LINE::lineSolid, 40, 0, 0, 0, 0, 20},
        {"dashed 41", SHAPE_LINE::lineDashed, 41, 5, 5, 0, 0, 20},
        {"hatched 30, jiggle 2, length 1", SHAPE_LINE::lineHatched, 30, 0, 0, 2, 1, 15 + 7 + 7},
        {"hatched thin", SHAPE_LINE::lineHatched, 10, 0, 0, 0, 0, 10},
        {"ragged 10, wave height 3", SHAPE_LINE::lineRagged, 10, 0, 3, 0, 0, 45},
        {"ragged 10, wave height 6", SHAPE_LINE::lineRagged, 10, 0, 6, 0, 0, 25},
        // e = 10; f = 27 * 2 / 2 + 13 = 40; 10 + 40 + 3 * 40 / 4.
        {"stipple 12", SHAPE_LINE::lineStipple, 12, 2, 3, 0, 0, 10 + 40 + 30},
        // e = 50; f = (50 - 13) * 1 / 2 + 13 = 31; 50 + 31 + 0.
        {"stipple 100", SHAPE_LINE::lineStipple, 100, 1, 0, 0, 0, 50 + 31},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SHAPE_LINE l = Stroke(c.thickness, 0xff000000, c.style);
        l.param1 = c.param1;
        l.param2 = c.param2;
        l.param4 = c.param4;
        l.param6 = c.param6;
        EXPECT_EQ(ShapeLineExtent(&l), c.extent);
    }
}

TEST(StyleEquality, FillsLinesAndColours)
{
    SHAPE_FILL g1 = Solid(0xff102030);
    g1.style = SHAPE_FILL::fillLinearGradient;
    g1.gradCount = 2;
    g1.posArray[1] = 255;
    g1.colorArray[1].all = 0xffffffff;
    SHAPE_FILL g2 = g1;
    // The matrix belongs to the fill but not to its colour, so ShapeColorEqual still holds while
    // ShapeFillEqual fails.
    g2.matrix.a = 0x10000;
    EXPECT_TRUE(ShapeColorEqual(&g1, &g2));
    EXPECT_FALSE(ShapeFillEqual(&g1, &g2));
    g2 = g1;
    g2.posArray[5] = 9;   // beyond the entry count: ignored
    EXPECT_TRUE(ShapeFillEqual(&g1, &g2));
    // Entry 1 is the last within gradCount 2, so a difference of one in its blue byte already
    // counts.
    g2.colorArray[1].all = 0xfffffffe;
    EXPECT_FALSE(ShapeFillEqual(&g1, &g2));

    SHAPE_FILL s1 = Solid(0xff00ff00);
    SHAPE_FILL s2 = s1;
    s2.matrix.tx = 99;   // solid fills ignore their matrix
    EXPECT_TRUE(ShapeFillEqual(&s1, &s2));
    s2.auxValue = 2;
    EXPECT_FALSE(ShapeFillEqual(&s1, &s2));

    SHAPE_FILL b1 = Solid(0);
    b1.style = SHAPE_FILL::fillBitmap;
    // Bitmap fills are told apart by their pointer, so any two distinct addresses serve. b2 first
    // copies the address of b1 and later takes its own.
    b1.bits = reinterpret_cast<SBitmap*>(&b1);
    SHAPE_FILL b2 = b1;
    EXPECT_TRUE(ShapeColorEqual(&b1, &b2));
    b2.bits = reinterpret_cast<SBitmap*>(&b2);
    EXPECT_FALSE(ShapeColorEqual(&b1, &b2));

    SHAPE_LINE d1 = Stroke(20, 0xff000000, SHAPE_LINE::lineDashed);
    d1.param1 = d1.param2 = 6;
    SHAPE_LINE d2 = d1;
    d2.param5 = 1;   // a position the dashed style does not use still counts
    EXPECT_FALSE(ShapeLineEqual(&d1, &d2));
    SHAPE_LINE p1 = Stroke(20, 0xff000000);
    SHAPE_LINE p2 = p1;
    p2.param1 = 7;   // solid lines never compare their parameters
    EXPECT_TRUE(ShapeLineEqual(&p1, &p2));
    p2.miterLimit = 0x4300;
    EXPECT_FALSE(ShapeLineEqual(&p1, &p2));
}

TEST_F(StyleTest, FindAppendsOnceAndSkipsEmptyStyles)
{
    // An all-zero colour is no fill: the lookup answers 0 and adds no record. Lines are refused
    // likewise for zero thickness or an all-zero colour.
    SHAPE_FILL none = Solid(0);
    EXPECT_EQ(ShapeFindFill(&a_, &none), 0);
    EXPECT_EQ(a_.nFills, 0);
    SHAPE_LINE thin = Stroke(0, 0xff000000);
    EXPECT_EQ(ShapeFindLine(&a_, &thin), 0);
    SHAPE_LINE clear = Stroke(20, 0);
    EXPECT_EQ(ShapeFindLine(&a_, &clear), 0);
    EXPECT_EQ(a_.nLines, 0);

    SHAPE_FILL red = Solid(0xffff0000);
    SHAPE_FILL blue = Solid(0xff0000ff);
    EXPECT_EQ(ShapeFindFill(&a_, &red), 1);
    EXPECT_EQ(ShapeFindFill(&a_, &blue), 2);
    EXPECT_EQ(a_.lastFill, 2);
    // Finding an existing style also moves lastFill back to it, so lastFill names the latest
    // result rather than the newest record.
    EXPECT_EQ(ShapeFindFill(&a_, &red), 1);
    EXPECT_EQ(a_.lastFill, 1);
    EXPECT_EQ(a_.nFills, 2);

    SHAPE_LINE black = Stroke(20, 0xff000000);
    EXPECT_EQ(ShapeFindLine(&a_, &black), 1);
    EXPECT_EQ(ShapeFindLine(&a_, &black), 1);
    EXPECT_EQ(a_.nLines, 1);
}

TEST_F(StyleTest, GetBeyondTheTableReadsTheEmptyRecord)
{
    SHAPE_FILL red = Solid(0xffff0000);
    ShapeFindFill(&a_, &red);
    SHAPE_FILL out;
    // 0x8001 without its top bit is index 1, the red fill.
    ShapeGetFill(&a_, 0x8001, &out);   // the selection bit is ignored
    EXPECT_EQ(out.color.all, 0xffff0000u);
    ShapeGetFill(&a_, 2, &out);
    EXPECT_EQ(out.color.all, 0u);
    EXPECT_EQ(out.style, 0);

    SHAPE_LINE line;
    // Index 0 yields the empty line, whose cap, join and miter limit are not zero; comparing it
    // with a zeroed record would fail.
    ShapeGetLine(&a_, 0, &line);
    EXPECT_EQ(line.thickness, 0);
    EXPECT_EQ(line.capType, 1);
    EXPECT_EQ(line.joinType, 1);
    EXPECT_EQ(line.miterLimit, 0x300);
    // 0x7ff1 is 32753, above the highest index a table can reach, and reads the same empty record.
    ShapeGetLine(&a_, 0x7ff1, &line);
    EXPECT_EQ(line.miterLimit, 0x300);
}

TEST_F(StyleTest, MapFillKeepsSelectionAndMarkers)
{
    SHAPE_FILL red = Solid(0xffff0000);
    SHAPE_FILL blue = Solid(0xff0000ff);
    ShapeFindFill(&a_, &red);
    ShapeFindFill(&a_, &blue);
    ShapeFindFill(&b_, &blue);
    // Blue is 2 in a_ and 1 in b_, hence 2 to 1 and 0x8002 to 0x8001. Red is new to b_ and is
    // appended as 2. Marker values pass through unchanged, with or without the selection bit.
    const struct {
        uint16_t from, to;
    } cases[] = {
        {0, 0},           {0x8000, 0x8000}, {styleClipMarker, styleClipMarker}, {0x7fff, 0x7fff},
        {0xfff1, 0xfff1}, {2, 1},           {0x8002, 0x8001},                   {1, 2},
        {9, 0},           // beyond the table: the empty record, which is no fill
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.from);
        EXPECT_EQ(ShapeMapFill(&a_, c.from, &b_), c.to);
    }
    // Of the whole list just red had to be added; repeated and special values left the table
    // alone.
    EXPECT_EQ(b_.nFills, 2);
}

TEST_F(StyleTest, EdgeStylesCopyWithinAndBetweenShapes)
{
    SHAPE_FILL red = Solid(0xffff0000);
    SHAPE_FILL blue = Solid(0xff0000ff);
    SHAPE_LINE black = Stroke(20, 0xff000000);
    SHAPE_LINE grey = Stroke(40, 0xff808080);
    ShapeFindFill(&a_, &red);
    ShapeFindFill(&a_, &blue);
    ShapeFindLine(&a_, &black);
    ShapeFindLine(&a_, &grey);
    // Gives grey a different index in b_ than in a_, so an index copied without mapping would
    // show.
    ShapeFindLine(&b_, &grey);

    SPOINT p = {0, 0}, q = {1280, 0};
    CURVE c;
    CurveSetLine(&p, &q, &c);
    SHAPE_EDGE* from = nullptr;
    SHAPE_EDGE* to = nullptr;
    ASSERT_EQ(ShapeEdgeCreate(&c, &from), 0);
    ASSERT_EQ(ShapeEdgeCreate(&c, &to), 0);
    from->line = 0x8002;
    from->half[0].fill = 2;
    from->half[1].fill = 0x8001;
    from->flags = SHAPE_EDGE::edgeStyleBit;
    // The area pointer is compared but stands for no real area.
    from->half[0].area = reinterpret_cast<SHAPE_AREA*>(&c);

    ShapeEdgeCopyStyle(from, to);
    EXPECT_EQ(to->line, 0x8002);
    EXPECT_EQ(to->half[1].fill, 0x8001);
    EXPECT_EQ(to->half[0].area, from->half[0].area);
    EXPECT_TRUE(to->flags & SHAPE_EDGE::edgeStyleBit);

    // Cleared so that the next copy can show it leaves the area alone: an area of one shape means
    // nothing in another.
    to->half[0].area = nullptr;
    ShapeEdgeCopyStyleDiffShape(&a_, from, &b_, to);
    EXPECT_EQ(to->line, 0x8001);           // grey is line 1 of b
    EXPECT_EQ(to->half[0].fill, 1);        // blue becomes fill 1 of b
    EXPECT_EQ(to->half[1].fill, 0x8002);   // red is appended as fill 2
    EXPECT_EQ(to->half[0].area, nullptr);
    EXPECT_TRUE(to->flags & SHAPE_EDGE::edgeStyleBit);

    // These edges were never added to a shape, so freeing a_ and b_ would not return them to the
    // pool.
    ShapeEdgePool().Free(from);
    ShapeEdgePool().Free(to);
}

TEST_F(StyleTest, ExhaustedMemoryLeavesTheTableAlone)
{
    SHAPE_FILL red = Solid(0xffff0000);
    SHAPE_FILL blue = Solid(0xff0000ff);
    ShapeFindFill(&a_, &red);
    int err = 0;
    {
        // With 0 the very next allocation fails, and the fault lasts to the end of the block, as
        // the line lookup further down shows.
        ScopedMemoryFailure fault(0);
        EXPECT_EQ(ShapeFindFill(&a_, &blue, &err), 0);
        EXPECT_EQ(err, memFullErr);
        EXPECT_EQ(ShapeFindFill(&a_, &red, &err), 1);   // finding needs no memory
        EXPECT_EQ(err, 0);
        SHAPE_LINE black = Stroke(20, 0xff000000);
        EXPECT_EQ(ShapeFindLine(&a_, &black, &err), 0);
        EXPECT_EQ(err, memFullErr);
    }
    EXPECT_EQ(a_.nFills, 1);
    EXPECT_EQ(a_.nLines, 0);
    EXPECT_EQ(a_.fills[0].color.all, 0xffff0000u);
}

// A table stops below the marker values: the style that would take index
// 32752 is refused and reported, and no index ever reaches the selection bit.
TEST_F(StyleTest, FullTableIsReportedBeforeTheMarkers)
{
    // Fill both tables up to one below the last index, as a long edit would.
    const uint16_t almost = styleMaxIndex - 1;
    // Writes 32750 records straight into the arrays instead of making as many lookups. The counts
    // are set afterwards, once the records are filled.
    ASSERT_EQ(SResize(static_cast<long>(almost) * static_cast<long>(sizeof(SHAPE_FILL)), &a_.fills), 0);
    ASSERT_EQ(SResize(static_cast<long>(almost) * static_cast<long>(sizeof(SHAPE_LINE)), &a_.lines), 0);
    for (uint32_t i = 0; i < almost; ++i) {
        // Record i gets colour number i + 1, so a colour's low bits equal its index; colour 77
        // must therefore be found at 77.
        a_.fills[i] = Solid(0xff000000u | (i + 1));
        a_.lines[i] = Stroke(1, 0xff000000u | (i + 1));
    }
    a_.nFills = a_.nLines = almost;

    int err = 0;
    // Alpha 0xfe keeps the new colours distinct from the stored ones, which have 0xff. The first
    // takes the last free index, 32751, and the second finds the table full.
    SHAPE_FILL fill = Solid(0xfe000001u);
    EXPECT_EQ(ShapeFindFill(&a_, &fill, &err), styleMaxIndex);
    EXPECT_EQ(err, 0);
    fill.color.all = 0xfe000002u;
    EXPECT_EQ(ShapeFindFill(&a_, &fill, &err), 0);
    EXPECT_EQ(err, shapeStyleTableFull);
    EXPECT_EQ(a_.nFills, styleMaxIndex);
    fill.color.all = 0xff000000u | 77;
    EXPECT_EQ(ShapeFindFill(&a_, &fill, &err), 77);   // existing styles are still found
    EXPECT_EQ(err, 0);

    SHAPE_LINE line = Stroke(1, 0xfe000001u);
    EXPECT_EQ(ShapeFindLine(&a_, &line, &err), styleMaxIndex);
    line.fill.color.all = 0xfe000002u;
    EXPECT_EQ(ShapeFindLine(&a_, &line, &err), 0);
    EXPECT_EQ(err, shapeStyleTableFull);
    EXPECT_EQ(a_.nLines, styleMaxIndex);
}

} // namespace shape_style_tests
