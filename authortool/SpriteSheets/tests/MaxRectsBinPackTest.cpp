/*
 * Drives the rectangle packer directly, first with fixed steps whose resulting places are known,
 * then with random sizes checked against general rules. A bin carries state from one Insert to the
 * next: the free rectangles still open, and the placed rectangles kept with their padding. The
 * loops over the heuristics therefore make a fresh bin each time and read those lists after
 * inserting. A refused rectangle is recognised by a returned height of 0.
 */
#include "SpriteSheets/src/MaxRectsBinPack.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

using SpriteSheets::MaxRectsBinPack;
using SpriteSheets::Rect;

constexpr MaxRectsBinPack::FreeRectChoiceHeuristic kAll[] = {
    MaxRectsBinPack::kBestShortSideFit, MaxRectsBinPack::kBestLongSideFit, MaxRectsBinPack::kBestAreaFit,
    MaxRectsBinPack::kBottomLeft, MaxRectsBinPack::kContactPoint};

// The comparisons are strict, so rectangles that merely share an edge do not overlap: one at x 0
// with width 10 and one at x 10 give false.
bool Overlap(const Rect& a, const Rect& b)
{
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

// Each step inserts into the bin made by the case; the result and the
// padded rectangle kept for it are checked.
struct Step {
    int width, height;
    Rect expected;
    Rect kept;  // the last placed rectangle afterwards (padding included)
};

struct BinCase {
    const char* name;
    int binWidth, binHeight;
    bool rotation;
    int padding;
    std::vector<Step> steps;
};

TEST(MaxRectsBinPack, PlacesWithPaddingRotationAndRefusal)
{
    // In the 20 x 10 bin with padding 3, the first 10 x 10 is kept as 13 x 10, because its bottom
    // already lies on the bin's edge. The second starts at x 13 and ends at 20, so it is kept
    // without padding.
    const BinCase cases[] = {
        {"padding on the right and bottom", 100, 100, false, 2, {{50, 50, {0, 0, 50, 50}, {0, 0, 52, 52}}}},
        {"no padding where the rectangle touches the bin's edge", 100, 100, false, 2,
         {{100, 30, {0, 0, 100, 30}, {0, 0, 100, 32}}, {100, 30, {0, 32, 100, 30}, {0, 32, 100, 32}}}},
        {"turned to fit", 40, 100, true, 0, {{100, 40, {0, 0, 40, 100}, {0, 0, 40, 100}}}},
        {"filling the bin exactly", 20, 10, false, 3,
         {{10, 10, {0, 0, 10, 10}, {0, 0, 13, 10}}, {7, 10, {13, 0, 7, 10}, {13, 0, 7, 10}}}},
    };
    for (const BinCase& c : cases) {
        SCOPED_TRACE(c.name);
        for (MaxRectsBinPack::FreeRectChoiceHeuristic heuristic : kAll) {
            SCOPED_TRACE(heuristic);
            // The steps of a case build on each other, so the bin is made anew for each heuristic
            // but not for each step.
            MaxRectsBinPack bin(c.binWidth, c.binHeight, c.rotation, c.padding);
            for (const Step& step : c.steps) {
                EXPECT_EQ(bin.Insert(step.width, step.height, heuristic), step.expected);
                ASSERT_FALSE(bin.PlacedRects().empty());
                EXPECT_EQ(bin.PlacedRects().back(), step.kept);
            }
        }
    }
}

TEST(MaxRectsBinPack, ARectangleThatFitsNowhereLeavesTheBinAsItWas)
{
    for (MaxRectsBinPack::FreeRectChoiceHeuristic heuristic : kAll) {
        MaxRectsBinPack bin(10, 10, false, 0);
        // Placing something first cuts the free list, so the comparison below covers more than an
        // untouched bin.
        ASSERT_EQ(bin.Insert(4, 4, heuristic).height, 4);
        const std::vector<Rect> freeBefore = bin.FreeRects();
        const Rect refused = bin.Insert(11, 1, heuristic);
        EXPECT_EQ(refused.height, 0);
        EXPECT_EQ(bin.FreeRects(), freeBefore);
        EXPECT_EQ(bin.PlacedRects().size(), 1u);
    }
    MaxRectsBinPack bin(10, 10, false, 0);
    // A 1 x 1 rectangle would fit the empty bin, so this refusal comes from the heuristic value
    // alone.
    EXPECT_EQ(bin.Insert(1, 1, static_cast<MaxRectsBinPack::FreeRectChoiceHeuristic>(5)).height, 0);
    EXPECT_TRUE(bin.PlacedRects().empty());
}

TEST(MaxRectsBinPack, PruningKeepsTheLaterOfTwoEqualFreeRectangles)
{
    MaxRectsBinPack bin(10, 10, false, 0);
    ASSERT_EQ(bin.Insert(10, 4, MaxRectsBinPack::kBottomLeft), (Rect{0, 0, 10, 4}));
    const Rect below{0, 4, 10, 6}, left{0, 0, 1, 4}, right{2, 0, 1, 4};
    ASSERT_EQ(bin.FreeRects(), std::vector<Rect>{below});
    // Pieces of a free rectangle (0, 0, 3, 4) cut by three columns: left
    // and right, then right alone, then left alone.
    ASSERT_TRUE(bin.SplitFreeNode(Rect{0, 0, 3, 4}, Rect{1, 0, 1, 4}));
    // The free rectangle handed in need not be in the bin's list. The leftover piece, here the
    // column at x 2, is appended without a check for duplicates, which is how the equal pairs
    // arise.
    ASSERT_TRUE(bin.SplitFreeNode(Rect{0, 0, 3, 4}, Rect{0, 0, 2, 4}));
    ASSERT_TRUE(bin.SplitFreeNode(Rect{0, 0, 3, 4}, Rect{1, 0, 2, 4}));
    ASSERT_EQ(bin.FreeRects(), (std::vector<Rect>{below, left, right, right, left}));
    bin.PruneFreeList();
    // The earlier of each equal pair goes, so the later right comes first.
    EXPECT_EQ(bin.FreeRects(), (std::vector<Rect>{below, right, left}));
    // The used column starts at x 3, where the free rectangle ends. Touching is not overlapping,
    // so nothing is split.
    EXPECT_FALSE(bin.SplitFreeNode(Rect{0, 0, 3, 4}, Rect{3, 0, 1, 4}));
}

TEST(MaxRectsBinPack, BottomLeftScoresATurnedCandidateByItsTurnedHeight)
{
    // Upright 30 x 10 lands with bottom 10; turned it would reach 30.
    MaxRectsBinPack bin(40, 40, true, 0);
    EXPECT_EQ(bin.Insert(30, 10, MaxRectsBinPack::kBottomLeft), (Rect{0, 0, 30, 10}));
    // Only turned fits in the remaining column 10 wide: 10 x 30 at x 30.
    MaxRectsBinPack narrow(10, 40, true, 0);
    EXPECT_EQ(narrow.Insert(30, 10, MaxRectsBinPack::kBottomLeft), (Rect{0, 0, 10, 30}));
}

TEST(MaxRectsBinPack, RandomInsertsStayInsideTheBinAndNeverOverlap)
{
    std::mt19937 random(1234);
    for (int round = 0; round < 40; ++round) {
        // The sides run through 64, 128, 256 and 512. Rotation follows the parity of the round, so
        // sides 64 and 256 are packed with it and 128 and 512 without.
        const int side = 64 << (round % 4);
        const int padding = round % 3;
        const bool rotation = round % 2 == 0;
        for (MaxRectsBinPack::FreeRectChoiceHeuristic heuristic : kAll) {
            SCOPED_TRACE(testing::Message() << "round " << round << " heuristic " << heuristic);
            MaxRectsBinPack bin(side, side, rotation, padding);
            std::vector<Rect> placed;
            std::uniform_int_distribution<int> size(1, side / 4);
            for (int i = 0; i < 60; ++i) {
                const int w = size(random), h = size(random);
                const Rect r = bin.Insert(w, h, heuristic);
                // A refusal is allowed once the bin fills up; such a rectangle has no place to
                // check.
                if (r.height == 0)
                    continue;
                EXPECT_TRUE((r.width == w && r.height == h) || (rotation && r.width == h && r.height == w));
                EXPECT_GE(r.x, 0);
                EXPECT_GE(r.y, 0);
                EXPECT_LE(r.x + r.width, side);
                EXPECT_LE(r.y + r.height, side);
                for (const Rect& other : placed) {
                    // The gap of `padding` on the right and below is kept.
                    Rect grown = other;
                    // Mirrors the packer's own rule: a rectangle that ends on the bin's edge is
                    // kept without padding there.
                    if (grown.x + grown.width < side)
                        grown.width += padding;
                    if (grown.y + grown.height < side)
                        grown.height += padding;
                    EXPECT_FALSE(Overlap(r, grown)) << r.x << "," << r.y;
                }
                placed.push_back(r);
            }
            // If all inserts were refused, the checks above would pass without having tested
            // anything.
            EXPECT_FALSE(placed.empty());
        }
    }
}

}  // namespace
