// The bitmap tracer and the wand's seed fill on small bitmaps: regions by
// colour threshold, merging of small regions, fills and their sides, the
// pixel-exact outlines, the fill limit, cancelling, an oversized map, and
// the seed fill's colour distance.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "Geometry/BitmapTracer.h"
#include "Geometry/Region.h"
#include "Geometry/Shape.h"
#include "Geometry/ShapeMerge.h"
#include "Geometry/ShapeStyle.h"
#include "playerengine/Bitmap.h"

namespace {

// A 32-bit bitmap from rows of ARGB words (premultiplied).
struct TracerBitmap {
    SBitmap bitmap;
    explicit TracerBitmap(const std::vector<std::vector<uint32_t>>& rows)
    {
        // The width is taken from the first row, so all rows must be at least that long. No rows
        // at all gives a width and height of 0.
        const int h = int(rows.size()), w = h ? int(rows[0].size()) : 0;
        EXPECT_TRUE(bitmap.Create(SBitmapCore::format32, w, h, nullptr));
        // Each row is addressed through rowBytes rather than w * 4, so padding at the end of a row
        // does no harm.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                reinterpret_cast<uint32_t*>(bitmap.bits + size_t(y) * bitmap.rowBytes)[x] = rows[y][x];
    }
};

struct TracedShape {
    // Set up and freed along with this object, so a test left early by an ASSERT still releases
    // its shape.
    SHAPE shape;
    TracedShape() { ShapeInit(&shape, nullptr); }
    ~TracedShape() { ShapeFree(&shape); }
    // The fill colour of the area round a twip point (0 for none).
    uint32_t FillAt(SPOINT twips)
    {
        // The lookup works in shape units, hence the shift. A missing contour and a contour with
        // fill index 0 both give 0, so the result cannot tell outside from unfilled.
        SPOINT units{twips.x << shapeUnitShift, twips.y << shapeUnitShift};
        SHAPE_CONTOUR* c = ShapeFindContour(&shape, &units);
        if (!c || !(c->fill & styleIndexMask))
            return 0;
        SHAPE_FILL fill{};
        ShapeGetFill(&shape, c->fill & styleIndexMask, &fill);
        return fill.color.all;
    }
    int Edges()
    {
        // Counts by walking the quadtree, so only edges that really reached the index are seen.
        int n = 0;
        QTREE_ITER iter;
        QTreeIterInit(&iter, &shape.qtree, 0, nullptr);
        while (ShapeEdgeIterNext(&iter))
            ++n;
        return n;
    }
};

// Twenty twips a pixel.
const MATRIX kTracerPixels{20 << 16, 0, 0, 20 << 16, 0, 0};

struct TraceResult {
    size_t regions;
    bool failed;
};

TraceResult TraceInto(TracerBitmap& b, TracedShape& out, int threshold, int minimumArea)
{
    // The limits are set before Build, which forms and merges the regions; Trace then turns them
    // into edges and fills in the shape. The region count is read between the two, so it already
    // reflects the merging.
    BRegionTracer tracer(&b.bitmap, &kTracerPixels, &out.shape);
    tracer.colorThreshold = threshold;
    tracer.minimumArea = minimumArea;
    tracer.Build();
    const size_t regions = tracer.Regions().size();
    tracer.Trace();
    return TraceResult{regions, tracer.failed};
}

constexpr uint32_t kRed = 0xffff0000u, kBlue = 0xff0000ffu, kClear = 0x00000000u;

TEST(BitmapTracer, RegionsFollowTheThresholdAndSmallOnesMerge)
{
    // Distances add up the channel differences: r1 is 1 from kRed and r2 is 2 + 1 + 1 = 4.
    // Threshold 4 therefore joins everything, while 3 leaves r2 out.
    const uint32_t r1 = 0xfffe0000u, r2 = 0xfffd0101u;
    struct Case {
        const char* name;
        std::vector<std::vector<uint32_t>> rows;
        int threshold, minimumArea;
        size_t regions;
    };
    // In the 2 by 2 cases the two reds touch only at a corner. At threshold 0 they count as
    // separate regions, giving 4, so diagonal contact does not connect. A region merges only when
    // its area is below minimumArea: the speck has 1 against 2, while the large ones have exactly
    // 4 against 4 and stay.
    const Case cases[] = {
        {"one colour is one region", {{kRed, kRed, kRed}, {kRed, kRed, kRed}}, 10, 10, 1},
        {"a region below the area without neighbour stays", {{kRed}}, 10, 10, 1},
        {"threshold 0 makes each colour a region", {{kRed, r1}, {r2, kRed}}, 0, 1, 4},
        {"within the threshold they join", {{kRed, r1}, {r2, kRed}}, 4, 1, 1},
        {"the threshold is against the seed", {{kRed, r1}, {r2, kRed}}, 3, 1, 2},
        {"a speck merges into its neighbour", {{kRed, kRed, kRed}, {kRed, kBlue, kRed}, {kRed, kRed, kRed}}, 10, 2, 1},
        {"two large regions stay", {{kRed, kRed, kBlue, kBlue}, {kRed, kRed, kBlue, kBlue}}, 10, 4, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TracerBitmap b(c.rows);
        TracedShape out;
        const TraceResult r = TraceInto(b, out, c.threshold, c.minimumArea);
        EXPECT_FALSE(r.failed);
        EXPECT_EQ(r.regions, c.regions);
    }
}

TEST(BitmapTracer, OneColourIsOneFillBorderedByNoFillAndTransparencyGetsNone)
{
    {
        TracerBitmap b({{kRed, kRed, kRed}, {kRed, kRed, kRed}});
        TracedShape out;
        TraceInto(b, out, 10, 10);
        EXPECT_EQ(out.shape.nFills, 1);
        // At 20 twips a pixel the bitmap covers 0 to 60 by 0 to 40, so x = -10 and x = 70 lie half
        // a pixel outside it.
        EXPECT_EQ(out.FillAt(SPOINT{30, 20}), kRed);
        EXPECT_EQ(out.FillAt(SPOINT{-10, 20}), 0u);
        EXPECT_EQ(out.FillAt(SPOINT{70, 20}), 0u);
        // Only the outer border: four straight edges at most (runs may split).
        EXPECT_GE(out.Edges(), 4);
        QTREE_ITER iter;
        QTreeIterInit(&iter, &out.shape.qtree, 0, nullptr);
        while (SHAPE_EDGE* e = ShapeEdgeIterNext(&iter)) {
            const uint16_t f0 = e->half[0].fill & styleIndexMask, f1 = e->half[1].fill & styleIndexMask;
            // Exactly one side of each edge may be unfilled. An edge with red on both sides would
            // be a leftover inside the region.
            EXPECT_TRUE((f0 == 0) != (f1 == 0));
        }
    }
    {
        // The left column is transparent: no fill there, red on the right.
        TracerBitmap b({{kClear, kRed, kRed}, {0x05000000u, kRed, kRed}});
        TracedShape out;
        const TraceResult r = TraceInto(b, out, 10, 1);
        // The transparent column still counts as a region although it adds no fill. Its two
        // pixels, with alpha 0 and 5, differ by 5 and so join under the threshold of 10.
        EXPECT_EQ(r.regions, 2u);
        EXPECT_EQ(out.shape.nFills, 1);
        EXPECT_EQ(out.FillAt(SPOINT{10, 20}), 0u);
        EXPECT_EQ(out.FillAt(SPOINT{40, 20}), kRed);
    }
}

TEST(BitmapTracer, UnfittedEdgesFollowThePixelBoundaries)
{
    TracerBitmap b({{kRed, kBlue, kBlue}, {kRed, kRed, kBlue}, {kBlue, kRed, kRed}});
    TracedShape out;
    TraceInto(b, out, 10, 1);
    // The samples are pixel centres: pixel (x, y) has its centre at (20x + 10, 20y + 10) twips, so
    // (10, 50) is the lower left pixel.
    EXPECT_EQ(out.FillAt(SPOINT{10, 10}), kRed);
    EXPECT_EQ(out.FillAt(SPOINT{30, 10}), kBlue);
    EXPECT_EQ(out.FillAt(SPOINT{10, 50}), kBlue);
    EXPECT_EQ(out.FillAt(SPOINT{50, 50}), kRed);
    // One pixel's side in shape units. Unfitted corners lie on this grid, so each coordinate must
    // divide by it without remainder.
    const int pixel = 20 << shapeUnitShift;
    QTREE_ITER iter;
    QTreeIterInit(&iter, &out.shape.qtree, 0, nullptr);
    int edges = 0;
    while (SHAPE_EDGE* e = ShapeEdgeIterNext(&iter)) {
        ++edges;
        const SPOINT a = e->curve.anchor1, z = e->curve.anchor2;
        EXPECT_TRUE(a.x == z.x || a.y == z.y);
        for (SCOORD v : {a.x, a.y, z.x, z.y})
            EXPECT_EQ(v % pixel, 0) << v;
    }
    // A plain outline of the square could do with four edges; the steps between the colours need
    // more.
    EXPECT_GT(edges, 4);
}

TEST(BitmapTracer, TooManyFillsWarnsAndFails)
{
    TracerBitmap b({{kRed, kBlue}});
    TracedShape out;
    // The loop includes the limit itself, so it asks for kMaxFills + 1 fills. Each gets its own
    // colour, because ShapeFindFill could otherwise hand back an entry that is already there.
    for (uint32_t i = 0; i <= uint32_t(BRegionTracer::kMaxFills); ++i) {
        SHAPE_FILL fill{};
        fill.style = SHAPE_FILL::fillSolid;
        fill.color.all = 0xff000000u | (i + 1);
        ASSERT_NE(ShapeFindFill(&out.shape, &fill), 0);
    }
    std::vector<std::string> warnings;
    BRegionTracer::warn = [&](const char* key) { warnings.push_back(key); };
    const TraceResult r = TraceInto(b, out, 10, 1);
    // The callback is shared by all tracers and refers to the local warnings vector, so it must be
    // cleared before this test ends.
    BRegionTracer::warn = nullptr;
    EXPECT_TRUE(r.failed);
    // The bitmap has two regions, but the warning comes once, and no edge has entered the shape by
    // then.
    EXPECT_EQ(warnings, std::vector<std::string>{BRegionTracer::kTooManyColorsKey});
    EXPECT_EQ(out.Edges(), 0);
}

struct TracerCancel : TraceProgress {
    int cancelAt;
    std::vector<int> positions;
    explicit TracerCancel(int at) : cancelAt(at) {}
    void SetPosition(int p) override { positions.push_back(p); }
    // Cancelling depends on how many positions were reported, not on their values. With cancelAt
    // 5, three reports pass while building and the second one during tracing triggers it; the
    // seven reports of a full run never reach 1000.
    bool Cancelled() override { return int(positions.size()) >= cancelAt; }
};

TEST(BitmapTracer, ACancelSetsFailedAndAnOversizedMapFails)
{
    struct Case {
        const char* name;
        int cancelAt;
        bool failed;
    };
    // A 3 by 2 bitmap asks three times while building and four while tracing.
    const Case cases[] = {{"building", 1, true}, {"tracing", 5, true}, {"never", 1000, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TracerBitmap b({{kRed, kBlue, kRed}, {kRed, kBlue, kRed}});
        TracedShape out;
        // The test keeps its own reference so that it can read the positions after the run.
        auto progress = std::make_shared<TracerCancel>(c.cancelAt);
        BRegionTracer tracer(&b.bitmap, &kTracerPixels, &out.shape);
        tracer.minimumArea = 1;
        tracer.progress = progress;
        tracer.Build();
        // Trace is called even when Build was cancelled, and must leave failed set.
        tracer.Trace();
        EXPECT_EQ(tracer.failed, c.failed);
        for (int p : progress->positions) {
            EXPECT_GE(p, 0);
            EXPECT_LE(p, 99);
        }
    }
    SBitmap huge;
    // One bit a pixel keeps the bitmap near 32 MB, yet it has 32767 * 8192 = 268427264 pixels, too
    // many for the tracer's map. Create is asserted so that the failure is known to come from
    // Build.
    ASSERT_TRUE(huge.Create(SBitmapCore::format1, 32767, 8192, nullptr));
    TracedShape out;
    BRegionTracer tracer(&huge, &kTracerPixels, &out.shape);
    tracer.Build();
    EXPECT_TRUE(tracer.failed);
    tracer.Trace();
    EXPECT_EQ(out.Edges(), 0);
}

TEST(SeedTraceBits, TakesTheConnectedPixelsWithinTheDistanceOfTheSeed)
{
    // Distances from the seed (red): 30, 31, 0 (not connected), 0.
    const uint32_t d30 = 0xffff0a0au + 0x00000a00u, d31 = 0xffff0a0bu + 0x00000a00u;
    TracerBitmap b({{kRed, d30, d31, kRed}, {kBlue, kBlue, kBlue, kBlue}, {kRed, kRed, kBlue, kRed}});
    ASSERT_EQ(TraceColorDistance(kRed, d30), 30);
    ASSERT_EQ(TraceColorDistance(kRed, d31), 31);
    struct Case {
        int threshold;
        std::vector<int> row0;   // the cells of row 0
    };
    // The seed pixel is taken even at threshold 0. At 30 the last red pixel stays out despite its
    // distance of 0, because d31 blocks the way; at 31 that pixel joins and brings the red one
    // with it.
    const Case cases[] = {{10, {0}}, {0, {0}}, {30, {0, 1}}, {31, {0, 1, 2, 3}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.threshold);
        REGION region;
        const SPOINT seed{0, 0};
        SeedTraceBits(&b.bitmap, &seed, c.threshold, &region);
        ASSERT_NE(region.rows, nullptr);
        std::vector<int> row0;
        // The rows start one above the bitmap, so bitmap row y is rows[y + 1]. Index 3 below is
        // therefore row 2, whose red pixels are cut off by the blue row.
        ASSERT_EQ(region.top, -1);
        // A row is a linked list of spans with both ends included, flattened here into single
        // cells.
        for (REGION_SPAN* s = region.rows[1]; s; s = s->next)
            for (int x = s->xmin; x <= s->xmax; ++x)
                row0.push_back(x);
        EXPECT_EQ(row0, c.row0);
        EXPECT_EQ(region.rows[3], nullptr);
    }
    // No pixels, or a seed outside: nothing.
    SBitmap empty;
    REGION region;
    const SPOINT seed{0, 0}, outside{9, 0};
    SeedTraceBits(&empty, &seed, 10, &region);
    EXPECT_EQ(region.rows, nullptr);
    SeedTraceBits(&b.bitmap, &outside, 10, &region);
    EXPECT_EQ(region.rows, nullptr);
}

} // namespace
