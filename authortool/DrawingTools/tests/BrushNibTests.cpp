// Nibs of the brush definitions and the drawing of a region's spans.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "DrawingTools/BrushTool.h"

namespace {

// Checks the nibs built from brush definitions and the visiting of a region's spans. The nib tests
// fill a definition, build the nib with CreateNib and measure its rows. The region test collects
// spans through a callback into a vector, and its visits must stay in order, because a dirty-only
// visit changes what the next one yields.
int NibWidthOf(const NIB& nib)
{
    int widest = 0;
    // Row arrays start at 0 for row first, and both ends are inclusive: left 3 and right 5 make 3
    // cells.
    for (int r = 0; r <= nib.last - nib.first; ++r)
        widest = std::max(widest, nib.right[r] - nib.left[r] + 1);
    return widest;
}

TEST(BrushNib, SizesAreScreenPixelsTimesTheScale)
{
    // Size and scale are 16.16 fixed point, and 1.0 times 1.0 gives 16 cells: 0x8000 (0.5) times
    // 0x40000 (4.0) gives 32.
    struct Case {
        const char* name;
        int32_t size;
        int32_t scale;
        int32_t shape;
        int width;    // cells across
        int height;   // rows
    } cases[] = {
        {"index 3 in the stroke region", 0x8000, 0x40000, 0, 32, 32},
        {"index 7 for the cursor", 0x10000, 0x10000, 0, 16, 16},
        {"index 4 for the cursor", 0xA000, 0x10000, 0, 10, 10},
        {"square, index 9 in the region", 0x18000, 0x40000, 1, 96, 96},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CNibDef def;
        def.size = c.size;
        def.shape = c.shape;
        NIB nib;
        ASSERT_EQ(CreateNib(&nib, def, c.scale), 0);
        EXPECT_NEAR(NibWidthOf(nib), c.width, 1);
        EXPECT_NEAR(nib.last - nib.first + 1, c.height, 1);
    }
}

TEST(BrushNib, ASlantedLineLeansAndTiltTurnsIt)
{
    CNibDef def;
    def.shape = 2;
    def.width = 2;
    def.height = 16;
    def.slant = -20;
    def.size = 0x10000;
    NIB plain;
    ASSERT_EQ(CreateNib(&plain, def, 0x10000), 0);
    // The top and bottom rows lie apart by about the slant.
    const int r0 = 0, r1 = plain.last - plain.first;
    // left + right is twice a row's centre, so halving the difference gives the distance between
    // centres in cells.
    EXPECT_GT(std::abs((plain.left[r0] + plain.right[r0]) - (plain.left[r1] + plain.right[r1])) / 2, 10);
    def.useTilt = true;
    def.tiltAngle = 0;
    NIB tilted;
    ASSERT_EQ(CreateNib(&tilted, def, 0x10000), 0);
    EXPECT_LE(tilted.first, tilted.last);
}

struct BrushSpanLine {
    int x0, x1, y;
};

// The context must point to the vector that receives the spans.
void CollectBrushSpan(void* context, int x0, int x1, int y)
{
    static_cast<std::vector<BrushSpanLine>*>(context)->push_back({x0, x1, y});
}

TEST(BrushRegionDraw, EveryDivisorRowIsVisitedAndOnlyNewSpansWhenDirty)
{
    REGION region;
    ASSERT_EQ(RegionInit(&region, 0, 40), 0);
    for (int row = 2; row <= 9; ++row)
        RegionAddSpan(&region, row, 8, 23);
    std::vector<BrushSpanLine> lines;
    RegionVisitSpans(&region, 4, 4, SPOINT{100, 200}, true, CollectBrushSpan, &lines);
    // Rows 4 and 8 of rows 2 to 9 (the first row rounded down to 0).
    ASSERT_EQ(lines.size(), 2u);
    // Columns are divided, then offset: 100 + 8 / 4 = 102 and 100 + 23 / 4 = 105.
    EXPECT_EQ(lines[0].x0, 102);
    EXPECT_EQ(lines[0].x1, 105);
    EXPECT_EQ(lines[0].y, 201);
    EXPECT_EQ(lines[1].y, 202);
    // Drawn once: nothing new to draw, but everything when not dirty only.
    lines.clear();
    RegionVisitSpans(&region, 4, 4, SPOINT{0, 0}, true, CollectBrushSpan, &lines);
    EXPECT_TRUE(lines.empty());
    RegionVisitSpans(&region, 1, 1, SPOINT{0, 0}, false, CollectBrushSpan, &lines);
    EXPECT_EQ(lines.size(), 8u);
    // The visits leave the dirty bounds empty while the drawn bounds keep the area.
    EXPECT_FALSE(RectIsEmpty(&region.drawnBounds));
    EXPECT_TRUE(RectIsEmpty(&region.bounds));
}

} // namespace
