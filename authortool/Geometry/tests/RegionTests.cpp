#include "Geometry/Region.h"

#include "Geometry/Memory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <utility>
#include <vector>

namespace region_tests {

using Spans = std::vector<std::pair<int, int>>;

Spans RowSpans(REGION& r, int row)
{
    Spans out;
    for (REGION_SPAN* s = r.rows[row - r.top]; s; s = s->next)
        out.emplace_back(s->xmin, s->xmax);
    return out;
}

std::vector<Spans> AllRows(REGION& r)
{
    std::vector<Spans> out;
    for (int row = r.top; row <= r.bottom; ++row)
        out.push_back(RowSpans(r, row));
    return out;
}

std::vector<std::vector<SPOINT>> TraceAll(REGION& r, bool exact)
{
    std::vector<std::vector<SPOINT>> outlines;
    REGION_TRACE trace;
    RegionTraceInit(&trace, &r);
    for (;;) {
        POLYGON poly;
        if ((exact ? RegionTraceNext2(&trace, &poly) : RegionTraceNext(&trace, &poly)) != 0)
            break;
        outlines.emplace_back(poly.points, poly.points + poly.nPoints);
        if (outlines.size() > 100)
            break;
    }
    return outlines;
}

TEST(Region, AddingSpans)
{
    REGION r;
    ASSERT_EQ(RegionInit(&r, 0, 9), 0);
    RegionAddSpan(&r, 3, 10, 20);
    RegionAddSpan(&r, 3, 12, 18);   // inside: nothing
    EXPECT_EQ(RowSpans(r, 3), (Spans{{10, 20}}));
    RegionAddSpan(&r, 3, 30, 40);
    RegionAddSpan(&r, 3, 0, 5);
    RegionAddSpan(&r, 3, 6, 9);     // adjacent cells: stay apart
    EXPECT_EQ(RowSpans(r, 3), (Spans{{0, 5}, {6, 9}, {10, 20}, {30, 40}}));
    RegionAddSpan(&r, 3, 20, 30);   // shares a cell with both neighbours
    EXPECT_EQ(RowSpans(r, 3), (Spans{{0, 5}, {6, 9}, {10, 40}}));
    RegionAddSpan(&r, 3, 5, 10);    // overlaps three
    EXPECT_EQ(RowSpans(r, 3), (Spans{{0, 40}}));
    // Rows outside the region and reversed spans are ignored.
    RegionAddSpan(&r, -1, 0, 5);
    RegionAddSpan(&r, 10, 0, 5);
    RegionAddSpan(&r, 4, 9, 2);
    EXPECT_TRUE(RowSpans(r, 4).empty());
    SRECT b;
    RegionBounds(&r, &b);
    EXPECT_EQ(b.xmin, 0);
    EXPECT_EQ(b.xmax, 40);
    EXPECT_EQ(b.ymin, 3);
    EXPECT_EQ(b.ymax, 3);
    // Many spans: records come from several blocks and return to the free list.
    for (int x = 0; x < 1000; x += 3)
        RegionAddSpan(&r, 5, x, x + 1);
    EXPECT_EQ(RowSpans(r, 5).size(), 334u);
    RegionAddSpan(&r, 5, -5, 2000);
    EXPECT_EQ(RowSpans(r, 5), (Spans{{-5, 2000}}));
}

TEST(Region, InitFailureAndBounds)
{
    REGION r;
    {
        ScopedMemoryFailure fail(0);
        EXPECT_EQ(RegionInit(&r, 0, 100), memFullErr);
    }
    RegionAddSpan(&r, 3, 0, 5);   // nothing to add to
    ASSERT_EQ(RegionInit(&r, 0, 10), 0);
    {
        ScopedMemoryFailure fail(0);
        RegionAddSpan(&r, 3, 0, 5);   // no block for the record
    }
    EXPECT_TRUE(RowSpans(r, 3).empty());
    SRECT b;
    RegionBounds(&r, &b);
    EXPECT_TRUE(RectIsEmpty(&b));
    // Drawn and undrawn spans both count; rows stay within the region.
    RegionAddSpan(&r, 4, 7, 9);
    r.drawnBounds = SRECT{-3, 2, -20, 30};
    RegionBounds(&r, &b);
    EXPECT_EQ(b.xmin, -3);
    EXPECT_EQ(b.xmax, 9);
    EXPECT_EQ(b.ymin, 0);
    EXPECT_EQ(b.ymax, 10);
}

TEST(Region, TracingOutlines)
{
    // A single span: one closed outline through its two ends.
    REGION one;
    RegionInit(&one, 0, 10);
    RegionAddSpan(&one, 5, 2, 9);
    auto outlines = TraceAll(one, false);
    ASSERT_EQ(outlines.size(), 1u);
    EXPECT_EQ(outlines[0], (std::vector<SPOINT>{{2, 5}, {9, 5}, {2, 5}}));
    auto exact = TraceAll(one, true);
    ASSERT_EQ(exact.size(), 0u);   // every end is traced already
    RegionTraceReset(&one);
    exact = TraceAll(one, true);
    ASSERT_EQ(exact.size(), 1u);
    EXPECT_EQ(exact[0], (std::vector<SPOINT>{{2, 6}, {2, 5}, {9, 5}, {9, 6}, {2, 6}}));

    // A ring: two outlines, each closed.
    REGION ring;
    RegionInit(&ring, 0, 20);
    for (int row = 2; row <= 12; ++row) {
        if (row <= 4 || row >= 10) {
            RegionAddSpan(&ring, row, 2, 30);
        } else {
            RegionAddSpan(&ring, row, 2, 8);
            RegionAddSpan(&ring, row, 24, 30);
        }
    }
    for (bool ex : {false, true}) {
        RegionTraceReset(&ring);
        outlines = TraceAll(ring, ex);
        ASSERT_EQ(outlines.size(), 2u) << ex;
        for (const auto& o : outlines) {
            ASSERT_GE(o.size(), 4u);
            EXPECT_EQ(o.front(), o.back());
        }
        // The outer outline reaches the ring's corners, the inner stays inside.
        int outerMin = 1000, innerMin = 1000;
        for (const SPOINT& p : outlines[0])
            outerMin = std::min(outerMin, p.x);
        for (const SPOINT& p : outlines[1])
            innerMin = std::min(innerMin, p.x);
        EXPECT_EQ(outerMin, 2);
        EXPECT_GE(innerMin, 8);
    }
    // Every span end of the ring was passed.
    for (int row = 2; row <= 12; ++row)
        for (REGION_SPAN* s = ring.rows[row]; s; s = s->next)
            EXPECT_TRUE(s->traced[0] && s->traced[1]) << row;

    REGION empty;
    RegionInit(&empty, 0, 5);
    EXPECT_TRUE(TraceAll(empty, false).empty());
}

TEST(Region, TraceSmoothsTightTurns)
{
    // A staircase of one-cell steps: runs of three points within 3 units
    // merge into their average, so the outline has fewer points than ends.
    REGION r;
    RegionInit(&r, 0, 40);
    for (int row = 5; row < 30; ++row)
        RegionAddSpan(&r, row, row, row + 20);
    auto smooth = TraceAll(r, false);
    RegionTraceReset(&r);
    auto exact = TraceAll(r, true);
    ASSERT_EQ(smooth.size(), 1u);
    ASSERT_EQ(exact.size(), 1u);
    EXPECT_LT(smooth[0].size(), 50u);
    EXPECT_GE(exact[0].size(), 100u);
    EXPECT_EQ(smooth[0].front(), smooth[0].back());
}

TEST(Nib, OvalRows)
{
    NIB nib;
    ASSERT_EQ(NibCreateOval(&nib, 10, 1), 0);
    EXPECT_EQ(nib.first, -2);
    EXPECT_EQ(nib.last, 2);
    EXPECT_EQ(nib.left[2], -5);
    EXPECT_EQ(nib.right[2], 5);
    // Symmetric, narrowing toward the ends.
    EXPECT_EQ(nib.left[0], nib.left[4]);
    EXPECT_GE(nib.left[0], nib.left[1]);
    ASSERT_EQ(NibCreateOval(&nib, 40, 40), 0);
    EXPECT_EQ(nib.last - nib.first + 1, 41);
    EXPECT_EQ(nib.right[20], 20);
    EXPECT_EQ(nib.right[0], 0);
    for (int i = 0; i <= 20; ++i) {
        // Close to a circle of radius 20.
        double expect = 20 * std::sqrt(1 - (i / 20.0) * (i / 20.0));
        EXPECT_NEAR(nib.right[20 + i], expect, 1.5) << i;
    }
    EXPECT_EQ(ovalTable[0], 32768);
    EXPECT_EQ(ovalTable[8], 28377);
    EXPECT_EQ(ovalTable[16], 0);
}

TEST(Nib, SlantedRows)
{
    NIB nib;
    ASSERT_EQ(NibCreateSlanted(&nib, 1, 2, 0), 0);
    ASSERT_EQ(nib.last - nib.first + 1, 5);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(nib.left[i], -2);
        EXPECT_EQ(nib.right[i], 2);
    }
    // A slant of 10 over height 10 shifts each row by one cell.
    ASSERT_EQ(NibCreateSlanted(&nib, 6, 10, 10), 0);
    ASSERT_EQ(nib.last - nib.first + 1, 11);
    for (int i = 0; i + 1 < 11; ++i)
        EXPECT_EQ(nib.left[i + 1] - nib.left[i], 1) << i;
    EXPECT_EQ(nib.right[5] - nib.left[5], 6);
}

TEST(Nib, AngledTips)
{
    NIB a, b, c;
    ASSERT_EQ(NibCreateAngledRect(&a, 0, 20, 10), 0);
    ASSERT_EQ(NibCreateAngledRect(&b, M_PI / 2, 10, 20), 0);
    ASSERT_EQ(a.last - a.first, b.last - b.first);
    for (int i = 0; i <= a.last - a.first; ++i) {
        EXPECT_EQ(a.left[i], b.left[i]);
        EXPECT_EQ(a.right[i], b.right[i]);
        EXPECT_EQ(a.left[i], -10);
        EXPECT_EQ(a.right[i], 10);
    }
    // Turned by 45 degrees: a diamond-like tip, widest in the middle.
    ASSERT_EQ(NibCreateAngledRect(&c, M_PI / 4, 20, 20), 0);
    int mid = (c.last - c.first) / 2;
    EXPECT_GT(c.right[mid] - c.left[mid], c.right[0] - c.left[0]);
    // Thin tips fall back to the plain builders.
    ASSERT_EQ(NibCreateAngledRect(&c, 0, 20, 1), 0);
    EXPECT_GE(c.last - c.first + 1, 5);
    NIB o;
    ASSERT_EQ(NibCreateAngledOval(&o, 0, 30, 16), 0);
    mid = (o.last - o.first) / 2;
    // The samples start 0.01 below the top, so the middle one sits just off
    // the long axis.
    EXPECT_NEAR(o.right[mid], 15, 1);
    EXPECT_EQ(o.left[mid], -o.right[mid]);
    ASSERT_EQ(NibCreateAngledOval(&o, 1.0, 2, 2), 0);   // clamped to 6: falls back
    EXPECT_GE(o.last - o.first + 1, 5);
}

TEST(Nib, Strokes)
{
    NIB nib;
    NibCreateOval(&nib, 6, 6);
    struct Case {
        SPOINT a, b;
    } cases[] = {{{0, 10}, {0, 0}}, {{30, 10}, {50, 20}}, {{-20, 5}, {40, 5}}, {{100, 0}, {0, 30}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a.x << "," << c.a.y << " " << c.b.x << "," << c.b.y);
        REGION forward, backward;
        RegionInit(&forward, -20, 60);
        RegionInit(&backward, -20, 60);
        RegionStrokeNib(&forward, &nib, &c.a, &c.b);
        RegionStrokeNib(&backward, &nib, &c.b, &c.a);
        EXPECT_EQ(AllRows(forward), AllRows(backward));
        // Both ends are covered by the tip.
        for (const SPOINT& p : {c.a, c.b}) {
            bool covered = false;
            for (const auto& s : RowSpans(forward, p.y))
                covered |= s.first <= p.x - 2 && s.second >= p.x + 2;
            EXPECT_TRUE(covered);
        }
        // The stroke traces to one outline.
        EXPECT_EQ(TraceAll(forward, false).size(), 1u);
    }
    // Strokes to the ends of the 32-bit range: the spans stop at the
    // region's limit, and every one of them is traced.
    const struct {
        SPOINT from, to;
        int xmin, xmax;
    } far[] = {
        {{0, 5}, {INT32_MIN, 5}, -kRegionCoordinateLimit, 3},
        {{0, 5}, {INT32_MAX, 5}, -3, kRegionCoordinateLimit},
        {{0, 5}, {INT32_MIN, 0}, -kRegionCoordinateLimit, 3},
    };
    for (const auto& c : far) {
        SCOPED_TRACE(c.to.x);
        REGION wide;
        RegionInit(&wide, 0, 10);
        RegionStrokeNib(&wide, &nib, &c.from, &c.to);
        int xmin = 0, xmax = 0;
        for (const Spans& row : AllRows(wide))
            for (const auto& s : row) {
                xmin = std::min(xmin, s.first);
                xmax = std::max(xmax, s.second);
            }
        EXPECT_EQ(xmin, c.xmin);
        EXPECT_EQ(xmax, c.xmax);
        for (bool exact : {false, true}) {
            RegionTraceReset(&wide);
            EXPECT_FALSE(TraceAll(wide, exact).empty()) << exact;
            for (int row = wide.top; row <= wide.bottom; ++row)
                for (REGION_SPAN* s = wide.rows[row - wide.top]; s; s = s->next)
                    EXPECT_TRUE(s->traced[0] && s->traced[1]) << row << " " << exact;
        }
    }
    // A span added at the ends of the range is clamped the same way.
    REGION edge;
    RegionInit(&edge, 0, 2);
    RegionAddSpan(&edge, 1, INT32_MIN, INT32_MIN + 10);
    RegionAddSpan(&edge, 1, INT32_MAX - 10, INT32_MAX);
    EXPECT_EQ(RowSpans(edge, 1), (Spans{{-kRegionCoordinateLimit, -kRegionCoordinateLimit},
                                         {kRegionCoordinateLimit, kRegionCoordinateLimit}}));

    // A stroke far outside the region adds nothing and ends at once.
    REGION r;
    RegionInit(&r, 0, 10);
    SPOINT far0{0, -2000000000}, far1{5, 2000000000};
    RegionStrokeNib(&r, &nib, &far0, &far1);
    EXPECT_EQ(RowSpans(r, 5).size(), 1u);
}

} // namespace region_tests
