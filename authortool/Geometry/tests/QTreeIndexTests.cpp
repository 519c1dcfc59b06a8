#include "Geometry/QTreeIndex.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <set>
#include <vector>

namespace q_tree_index_tests {

struct IndexItem {
    QTREE_LINK link;   // first, so that the item's address is its link's
    SRECT r;
    int id;
    bool linked;
};

void IndexItemBounds(void* item, unsigned char, SRECT* out)
{
    *out = static_cast<IndexItem*>(item)->r;
}

// Cuts the item's rectangle into columns about `side` wide, as a curve's
// pieces would be.
void IndexItemPieces(void* item, SCOORD side, std::vector<SRECT>* out)
{
    const SRECT& r = static_cast<IndexItem*>(item)->r;
    int64_t width = int64_t{r.xmax} - r.xmin;
    int64_t n = side > 0 ? std::min<int64_t>(64, width / side + 1) : 1;
    for (int64_t i = 0; i < n; ++i) {
        SRECT p = r;
        p.xmin = static_cast<SCOORD>(r.xmin + width * i / n);
        p.xmax = static_cast<SCOORD>(r.xmin + width * (i + 1) / n);
        out->push_back(p);
    }
}

struct Rng {
    uint32_t state;
    int32_t Next(int32_t range)
    {
        state = state * 1664525u + 1013904223u;
        return static_cast<int32_t>((state >> 8) % static_cast<uint32_t>(range));
    }
};

bool Meets(const SRECT& a, const SRECT& b)
{
    return a.xmin <= b.xmax && b.xmin <= a.xmax && a.ymin <= b.ymax && b.ymin <= a.ymax;
}

class QTreeIndexTest : public testing::Test {
protected:
    void SetUp() override
    {
        const SRECT bounds{0, 1 << 20, 0, 1 << 20};
        ASSERT_EQ(0, QTreeInit(&tree, &bounds, 5));
        QTreeSetBoundsProc(&tree, 0, IndexItemBounds);
        QTreeSetBoundsProc(&tree, 1, IndexItemBounds);
    }

    IndexItem* Make(int id, const SRECT& r)
    {
        items.push_back(std::make_unique<IndexItem>(IndexItem{{nullptr, nullptr}, r, id, false}));
        return items.back().get();
    }
    void Add(IndexItem* it)
    {
        ASSERT_EQ(0, QTreeAddLink(&tree, 0, &it->link, &it->r));
        it->linked = true;
    }
    void Remove(IndexItem* it)
    {
        QTreeRemoveLink(&it->link);
        it->linked = false;
    }

    // Every linked item whose rectangle meets a box must come back, and
    // only linked items may come back.
    void ExpectQueryCovers(const std::vector<SRECT>& boxes)
    {
        std::vector<void*> found;
        ASSERT_TRUE(QTreeIndexQuery(&tree, boxes, &found));
        std::set<void*> got(found.begin(), found.end());
        EXPECT_EQ(got.size(), found.size()) << "an item came back twice";
        for (const auto& it : items) {
            bool wanted = it->linked && std::any_of(boxes.begin(), boxes.end(),
                                                    [&](const SRECT& b) { return Meets(b, it->r); });
            if (wanted) {
                EXPECT_TRUE(got.count(it.get())) << "item " << it->id << " missing";
            }
            if (!it->linked) {
                EXPECT_FALSE(got.count(it.get())) << "item " << it->id << " is no longer in the tree";
            }
        }
    }

    IndexItem* RandomLinked(Rng& rng)
    {
        std::vector<IndexItem*> linked;
        for (const auto& it : items) {
            if (it->linked)
                linked.push_back(it.get());
        }
        return linked[static_cast<size_t>(rng.Next(static_cast<int32_t>(linked.size())))];
    }

    long LinkedCount() const
    {
        return std::count_if(items.begin(), items.end(), [](const auto& it) { return it->linked; });
    }

    SRECT RandomRect(Rng& rng)
    {
        int32_t x = rng.Next(1 << 20), y = rng.Next(1 << 20);
        // Mostly small, some long and thin, a few covering much of the tree.
        int kind = rng.Next(10);
        int32_t w = kind < 6 ? rng.Next(2000) : kind < 9 ? rng.Next(1 << 19) : rng.Next(1 << 20);
        int32_t h = kind < 6 ? rng.Next(2000) : kind < 8 ? rng.Next(64) : rng.Next(1 << 20);
        return SRECT{x - w / 2, x + w / 2, y - h / 2, y + h / 2};
    }

    // A small rectangle anywhere.
    static SRECT SmallRect(Rng& rng)
    {
        int32_t x = rng.Next(1 << 20), y = rng.Next(1 << 20);
        return SRECT{x, x + rng.Next(3000), y, y + rng.Next(3000)};
    }

    // A query box of moderate size, so that the index answers it.
    SRECT QueryRect(Rng& rng)
    {
        int32_t x = rng.Next(1 << 20), y = rng.Next(1 << 20);
        int32_t w = rng.Next(1 << 17), h = rng.Next(1 << 17);
        return SRECT{x - w / 2, x + w / 2, y - h / 2, y + h / 2};
    }

    QTREE tree;
    std::vector<std::unique_ptr<IndexItem>> items;
};

TEST_F(QTreeIndexTest, QueriesFindEveryLinkedItemThroughAddsRemovalsAndRebuilds)
{
    Rng rng{11};
    for (int i = 0; i < 40; ++i)
        Add(Make(i, RandomRect(rng)));
    ASSERT_EQ(0, QTreeIndexEnable(&tree, IndexItemPieces));
    SCOORD firstSide = QTreeIndexCellSide(&tree);
    for (int step = 0; step < 3000; ++step) {
        SCOPED_TRACE(step);
        int action = rng.Next(10);
        if (action < 6 || LinkedCount() < 10) {
            Add(Make(static_cast<int>(items.size()), RandomRect(rng)));
        } else if (action < 8) {
            IndexItem* it = items[static_cast<size_t>(rng.Next(static_cast<int32_t>(items.size())))].get();
            if (it->linked)
                Remove(it);
        } else {
            // Moved while linked, then taken out and put back: the index
            // forgets the old place without being told where it was.
            IndexItem* it = items[static_cast<size_t>(rng.Next(static_cast<int32_t>(items.size())))].get();
            if (it->linked) {
                it->r = RandomRect(rng);
                Remove(it);
                Add(it);
            }
        }
        if (step % 50 == 0) {
            std::vector<SRECT> boxes = {QueryRect(rng), QueryRect(rng)};
            boxes[1].xmax = boxes[1].xmin + rng.Next(5000);
            ExpectQueryCovers(boxes);
            QTREE_INDEX_STATS stats;
            QTreeIndexGetStats(&tree, &stats);
            EXPECT_EQ(LinkedCount(), stats.items);
        }
    }
    // Growing from 40 to well over a thousand items chose a finer grid.
    EXPECT_LT(QTreeIndexCellSide(&tree), firstSide);

    // Emptying the tree leaves nothing behind.
    for (const auto& it : items) {
        if (it->linked)
            Remove(it.get());
    }
    QTREE_INDEX_STATS stats;
    QTreeIndexGetStats(&tree, &stats);
    EXPECT_EQ(0, stats.items);
    EXPECT_EQ(0, stats.cells);
    EXPECT_EQ(0, stats.entries);
    EXPECT_EQ(0, stats.wideItems);
}

// Items taken out leave their registrations in the cells until the cells
// are next written or read; moving every item again and again, far from
// where it was, must neither bring back an item that left nor let the
// index grow with the number of moves.
TEST_F(QTreeIndexTest, MovingItemsAgainAndAgainKeepsTheIndexSmallAndExact)
{
    Rng rng{29};
    for (int i = 0; i < 3000; ++i)
        Add(Make(i, SmallRect(rng)));
    ASSERT_EQ(0, QTreeIndexEnable(&tree, IndexItemPieces));
    QTREE_INDEX_STATS first;
    QTreeIndexGetStats(&tree, &first);
    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE(round);
        for (const auto& it : items) {
            Remove(it.get());
            it->r = SmallRect(rng);
            Add(it.get());
        }
        // Some taken out for good.
        for (size_t i = static_cast<size_t>(round); i < items.size(); i += 40) {
            if (items[i]->linked)
                Remove(items[i].get());
        }
        QTREE_INDEX_STATS stats;
        QTreeIndexGetStats(&tree, &stats);
        EXPECT_EQ(LinkedCount(), stats.items);
        EXPECT_LT(stats.bytes, 3 * first.bytes);
        ExpectQueryCovers({QueryRect(rng), QueryRect(rng), SRECT{0, 1 << 20, 500000, 510000}});
    }
}

TEST_F(QTreeIndexTest, SplittingNodesKeepsItemsRegisteredOnce)
{
    ASSERT_EQ(0, QTreeIndexEnable(&tree, IndexItemPieces));
    // Many small items in one corner split nodes down to the last level.
    for (int i = 0; i < 200; ++i)
        Add(Make(i, SRECT{i * 20, i * 20 + 10, i * 7, i * 7 + 10}));
    ASSERT_NE(nullptr, tree.root->child[0]);
    QTREE_INDEX_STATS stats;
    QTreeIndexGetStats(&tree, &stats);
    EXPECT_EQ(200, stats.items);
    ExpectQueryCovers({SRECT{0, 4000, 0, 1400}});
    ExpectQueryCovers({SRECT{1005, 1005, 350, 352}});
}

TEST_F(QTreeIndexTest, FreeingTheTreeDropsTheIndexAndANewTreeStartsUnindexed)
{
    Rng rng{5};
    for (int i = 0; i < 100; ++i)
        Add(Make(i, RandomRect(rng)));
    ASSERT_EQ(0, QTreeIndexEnable(&tree, IndexItemPieces));
    EXPECT_TRUE(QTreeIndexed(&tree));
    // The items are dropped with the tree, not removed one by one.
    QTreeFree(&tree);
    for (auto& it : items)
        it->linked = false;
    EXPECT_FALSE(QTreeIndexed(&tree));
    std::vector<void*> found;
    EXPECT_FALSE(QTreeIndexQuery(&tree, {SRECT{0, 10, 0, 10}}, &found));

    // The same items go into a new indexed tree: nothing stale comes back.
    const SRECT bounds{0, 1 << 20, 0, 1 << 20};
    ASSERT_EQ(0, QTreeInit(&tree, &bounds, 5));
    ASSERT_EQ(0, QTreeIndexEnable(&tree, IndexItemPieces));
    for (size_t i = 0; i < items.size(); i += 2)
        Add(items[i].get());
    ExpectQueryCovers({SRECT{0, 1 << 20, 0, 1 << 20}});
    ExpectQueryCovers({QueryRect(rng), QueryRect(rng)});
    QTREE_INDEX_STATS stats;
    QTreeIndexGetStats(&tree, &stats);
    EXPECT_EQ(LinkedCount(), stats.items);
}

// A crowd of small items in one spot of a large, sparsely filled tree puts
// hundreds of registrations in a few cells (which a query searches by x)
// while the others hold a few (which it reads through). Queries of every
// size, inside the crowd, across its edge and out in the sparse part, find
// the same items either way, also once many of the crowd have left or moved
// away and their registrations wait in the cells.
TEST_F(QTreeIndexTest, CrowdedAndSparseCellsFindEveryItemThroughRemovals)
{
    Rng rng{47};
    constexpr int32_t spot = 1 << 19, spotSide = 3000;
    auto crowdRect = [&rng] {
        int32_t x = spot + rng.Next(spotSide), y = spot + rng.Next(spotSide);
        return SRECT{x, x + rng.Next(40), y, y + rng.Next(40)};
    };
    auto sparseRect = [&rng] {
        int32_t x = rng.Next(1 << 20), y = rng.Next(1 << 20);
        return SRECT{x, x + rng.Next(3000), y, y + rng.Next(3000)};
    };
    for (int i = 0; i < 1500; ++i)
        Add(Make(i, i % 3 == 0 ? sparseRect() : crowdRect()));
    ASSERT_EQ(0, QTreeIndexEnable(&tree, IndexItemPieces));
    // The crowd's cells hold far more than a few registrations each.
    QTREE_INDEX_STATS stats;
    QTreeIndexGetStats(&tree, &stats);
    ASSERT_GT(stats.entries, 2 * stats.cells);
    auto queries = [&](int round) {
        for (int k = 0; k < 40; ++k) {
            SCOPED_TRACE(testing::Message() << "round " << round << " query " << k);
            const int32_t x = spot - 100 + rng.Next(spotSide + 200), y = spot - 100 + rng.Next(spotSide + 200);
            const int32_t w = k % 4 == 0 ? 0 : rng.Next(k % 2 ? 60 : 2000);
            ExpectQueryCovers({SRECT{x, x + w, y, y + rng.Next(200)}});
        }
        ExpectQueryCovers({QueryRect(rng)});
        ExpectQueryCovers({SRECT{spot - 10, spot + spotSide + 50, spot + spotSide / 2, spot + spotSide / 2}});
    };
    queries(0);
    for (int round = 1; round <= 3; ++round) {
        // Half of what is left of the crowd leaves, a few move out to the
        // sparse part, and some come back.
        for (size_t i = 0; i < items.size(); ++i) {
            IndexItem* it = items[i].get();
            if (!it->linked || it->id % 3 == 0)
                continue;
            const int32_t pick = rng.Next(8);
            if (pick < 4) {
                Remove(it);
            } else if (pick == 4) {
                Remove(it);
                it->r = sparseRect();
                Add(it);
            }
        }
        for (int i = 0; i < 100; ++i)
            Add(Make(static_cast<int>(items.size()), crowdRect()));
        queries(round);
        QTreeIndexGetStats(&tree, &stats);
        EXPECT_EQ(LinkedCount(), stats.items);
    }
}

// The grid is chosen again when the item count grows or shrinks a lot;
// the items already registered keep their places then, while those taken
// out (whose registrations still wait in the cells) and the one being
// added when it happens must come out right. Each phase ends beyond the
// count at which the grid is chosen again.
TEST_F(QTreeIndexTest, ChoosingTheGridAgainKeepsEveryItemOnceAndNoneThatLeft)
{
    Rng rng{61};
    auto smallRect = [&rng] {
        int32_t x = rng.Next(1 << 20), y = rng.Next(1 << 20);
        return SRECT{x, x + rng.Next(6000), y, y + rng.Next(3000)};
    };
    for (int i = 0; i < 60; ++i)
        Add(Make(i, smallRect()));
    ASSERT_EQ(0, QTreeIndexEnable(&tree, IndexItemPieces));
    const long targets[] = {1200, 100, 1000, 20, 800};
    std::vector<SCOORD> sides;
    for (long target : targets) {
        SCOPED_TRACE(target);
        int step = 0;
        while (LinkedCount() != target) {
            const bool grow = LinkedCount() < target;
            if (grow) {
                Add(Make(static_cast<int>(items.size()), smallRect()));
            } else {
                // A linked item at random leaves.
                Remove(RandomLinked(rng));
            }
            if (++step % 7 == 0) {
                IndexItem* moved = RandomLinked(rng);
                Remove(moved);
                moved->r = smallRect();
                Add(moved);
            }
            if (step % 499 == 0)
                ExpectQueryCovers({QueryRect(rng), smallRect()});
        }
        ExpectQueryCovers({QueryRect(rng), QueryRect(rng), SRECT{0, 1 << 20, 1 << 19, (1 << 19) + 4000}});
        QTREE_INDEX_STATS stats;
        QTreeIndexGetStats(&tree, &stats);
        EXPECT_EQ(LinkedCount(), stats.items);
        sides.push_back(QTreeIndexCellSide(&tree));
    }
    // The grid followed the count down and up again.
    EXPECT_LT(sides[0], sides[3]);
    EXPECT_LT(sides[4], sides[3]);
}

// An item's link names its registration. A copy of an item carries that
// name along: added, it gets its own registration, and removing either one
// leaves the other found.
TEST_F(QTreeIndexTest, CopiedItemsGetTheirOwnRegistrations)
{
    Rng rng{73};
    for (int i = 0; i < 300; ++i)
        Add(Make(i, SRECT{i * 3000, i * 3000 + 2000, 1000, 3000}));
    ASSERT_EQ(0, QTreeIndexEnable(&tree, IndexItemPieces));
    struct Case {
        int original;
        bool originalLeavesFirst;
        bool copyMoves;
    };
    const Case cases[] = {{3, false, false}, {10, true, false}, {20, false, true}, {40, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.original);
        IndexItem* original = items[static_cast<size_t>(c.original)].get();
        IndexItem* copy = Make(static_cast<int>(items.size()), original->r);
        const int copyId = copy->id;
        *copy = *original;   // the link with its registration's name too
        copy->id = copyId;
        copy->linked = false;
        if (c.copyMoves)
            copy->r = SRECT{original->r.xmin, original->r.xmax, 500000, 502000};
        Add(copy);
        ExpectQueryCovers({original->r, copy->r});
        if (c.originalLeavesFirst) {
            Remove(original);
            ExpectQueryCovers({original->r, copy->r});
            Remove(copy);
        } else {
            Remove(copy);
            ExpectQueryCovers({original->r, copy->r});
            Remove(original);
        }
        ExpectQueryCovers({original->r, copy->r, QueryRect(rng)});
        QTREE_INDEX_STATS stats;
        QTreeIndexGetStats(&tree, &stats);
        EXPECT_EQ(LinkedCount(), stats.items);
    }
}

// Whether rectangle r grown by m each way meets the segment from a to b,
// exactly: their bounds meet and r's corners are not all strictly on one
// side of the segment's line.
bool NearSegment(const SRECT& r, int64_t m, SPOINT a, SPOINT b)
{
    const int64_t x0 = int64_t{r.xmin} - m, x1 = int64_t{r.xmax} + m;
    const int64_t y0 = int64_t{r.ymin} - m, y1 = int64_t{r.ymax} + m;
    if (x0 > std::max(a.x, b.x) || x1 < std::min(a.x, b.x) || y0 > std::max(a.y, b.y) || y1 < std::min(a.y, b.y))
        return false;
    const __int128 dx = int64_t{b.x} - a.x, dy = int64_t{b.y} - a.y;
    int below = 0, above = 0;
    for (int64_t x : {x0, x1}) {
        for (int64_t y : {y0, y1}) {
            const __int128 side = dx * (y - a.y) - dy * (x - a.x);
            below += side < 0;
            above += side > 0;
        }
    }
    return below < 4 && above < 4;
}

// The boxes a merge queries along a segment: pieces about a cell long, each
// grown by the margin and a unit.
std::vector<SRECT> BoxesAlong(SPOINT a, SPOINT b, SCOORD side, SCOORD margin)
{
    const int64_t dx = int64_t{b.x} - a.x, dy = int64_t{b.y} - a.y;
    const int64_t extent = std::max(dx < 0 ? -dx : dx, dy < 0 ? -dy : dy);
    const int64_t n = std::max<int64_t>(1, (extent + side - 1) / side);
    std::vector<SRECT> boxes;
    int64_t px = a.x, py = a.y;
    for (int64_t i = 1; i <= n; ++i) {
        const int64_t qx = a.x + dx * i / n, qy = a.y + dy * i / n;
        boxes.push_back(SRECT{static_cast<SCOORD>(std::min(px, qx) - margin - 1),
                              static_cast<SCOORD>(std::max(px, qx) + margin + 1),
                              static_cast<SCOORD>(std::min(py, qy) - margin - 1),
                              static_cast<SCOORD>(std::max(py, qy) + margin + 1)});
        px = qx;
        py = qy;
    }
    return boxes;
}

// A query along a segment reads each cell the segment grown by the margin
// meets once: it must find every item that comes within the margin, each
// once, only items still in the tree, and nothing the boxes along the
// segment would not find; where the margin exceeds the cell side it leaves
// out what meets only the boxes' corners.
TEST_F(QTreeIndexTest, AQueryAlongASegmentFindsWhatComesWithinItsMarginEachOnce)
{
    Rng rng{97};
    for (int i = 0; i < 3000; ++i)
        Add(Make(i, RandomRect(rng)));
    ASSERT_EQ(0, QTreeIndexEnable(&tree, IndexItemPieces));
    // Some leave, so that cells hold registrations of removed items.
    for (int i = 0; i < 400; ++i) {
        IndexItem* it = RandomLinked(rng);
        Remove(it);
    }
    const SCOORD side = QTreeIndexCellSide(&tree);
    ASSERT_GT(side, 0);
    struct Case {
        SPOINT a, b;
        SCOORD margin;
    };
    const int32_t full = 1 << 20;
    int answers = 0;
    const Case cases[] = {
        {{1000, 500000}, {full - 1000, 500000}, 2000},                 // across, level
        {{300000, 20000}, {300000, full - 20000}, 3 * side},           // down, the margin over the cell side
        {{0, 0}, {full, full}, 2 * side},                              // diagonal
        {{full - 5000, 3000}, {2000, full - 7000}, side / 2},          // diagonal the other way
        {{100000, 100000}, {900000, 160000}, 0},                       // shallow, no margin
        {{400000, 900000}, {460000, 80000}, side + side / 3},          // steep, leftward up
        {{123456, 654321}, {123456, 654321}, 5000},                    // a point
        {{500000, 500000}, {500000 + side / 3, 500000 + 7}, 40},       // within one cell
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a.x << "," << c.a.y << " - " << c.b.x << "," << c.b.y);
        const std::vector<SRECT> boxes = BoxesAlong(c.a, c.b, side, c.margin);
        std::vector<void*> near, along;
        // The boxes decide whether the index answers, as they do for the
        // query through them.
        const bool answered = QTreeIndexQuery(&tree, boxes, &along);
        ASSERT_EQ(answered, QTreeIndexQueryNear(&tree, boxes, c.a, c.b, c.margin, &near));
        if (!answered) {
            EXPECT_TRUE(near.empty());
            continue;
        }
        ++answers;
        const std::set<void*> got(near.begin(), near.end()), wider(along.begin(), along.end());
        EXPECT_EQ(got.size(), near.size()) << "an item came back twice";
        for (void* item : near) {
            EXPECT_TRUE(wider.count(item)) << "item " << static_cast<IndexItem*>(item)->id << " beyond the boxes";
        }
        long within = 0;
        for (const auto& it : items) {
            if (!it->linked) {
                EXPECT_FALSE(got.count(it.get())) << "item " << it->id << " is no longer in the tree";
                continue;
            }
            if (NearSegment(it->r, c.margin, c.a, c.b)) {
                ++within;
                EXPECT_TRUE(got.count(it.get())) << "item " << it->id << " missing";
            }
        }
        // What comes back beyond the margin is only the wide items and the
        // rounding's few units.
        QTREE_INDEX_STATS stats;
        QTreeIndexGetStats(&tree, &stats);
        long beyond = 0;
        for (void* item : near)
            beyond += !NearSegment(static_cast<IndexItem*>(item)->r, int64_t{c.margin} + 4, c.a, c.b);
        EXPECT_LE(beyond, stats.wideItems);
        if (c.margin > side && c.a.x != c.b.x) {
            EXPECT_LT(near.size(), along.size());
        }
        EXPECT_GT(within + (c.a == c.b ? 1 : 0), 0);
    }
    EXPECT_EQ(8, answers);
}

// A long query may read its cells a stretch of x at a time: each stretch
// must find every item that comes within the margin at an x in it (but the
// wide items, which come apart), and the least left edge the index tells
// for the stretch must lie at or left of each such item, through removals
// and a new choice of the grid.
TEST_F(QTreeIndexTest, AStretchOfASegmentFindsWhatComesNearInItAndTellsWhereThatStarts)
{
    Rng rng{131};
    for (int i = 0; i < 2500; ++i)
        Add(Make(i, RandomRect(rng)));
    ASSERT_EQ(0, QTreeIndexEnable(&tree, IndexItemPieces));
    const int32_t full = 1 << 20;
    struct Case {
        SPOINT a, b;
        SCOORD margin;
    };
    const Case cases[] = {
        {{1000, 500000}, {full - 1000, 520000}, 3000},   // across, nearly level
        {{300000, 20000}, {310000, full - 20000}, 800},   // steep
        {{full - 5000, 3000}, {2000, full - 7000}, 0},    // diagonal, leftward
        {{123456, 654321}, {123456, 654321}, 5000},       // a point
    };
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        const SCOORD side = QTreeIndexCellSide(&tree);
        ASSERT_GT(side, 0);
        std::vector<void*> wideItems;
        QTreeIndexWideItems(&tree, &wideItems);
        QTREE_INDEX_STATS stats;
        QTreeIndexGetStats(&tree, &stats);
        EXPECT_EQ(stats.wideItems, static_cast<long>(wideItems.size()));
        EXPECT_GT(stats.wideItems, 0);
        const std::set<void*> wide(wideItems.begin(), wideItems.end());
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.a.x << "," << c.a.y << " - " << c.b.x << "," << c.b.y);
            const int64_t lo = std::min(c.a.x, c.b.x) - int64_t{c.margin}, hi = std::max(c.a.x, c.b.x) + int64_t{c.margin};
            // Stretches of a few cells, one of a unit, and one reaching past both ends.
            std::vector<std::pair<int64_t, int64_t>> spans;
            for (int64_t x = lo; x <= hi; x += 3 * int64_t{side} + 17)
                spans.push_back({x, std::min(hi, x + 3 * int64_t{side} + 16)});
            spans.push_back({(lo + hi) / 2, (lo + hi) / 2});
            spans.push_back({lo - 5 * int64_t{side}, hi + 5 * int64_t{side}});
            long within = 0;
            for (const auto& [from, to] : spans) {
                std::vector<void*> found;
                ASSERT_TRUE(QTreeIndexQueryNearSpan(&tree, c.a, c.b, c.margin, from, to, &found));
                const std::set<void*> got(found.begin(), found.end());
                EXPECT_EQ(got.size(), found.size()) << "an item came back twice";
                const int64_t least = QTreeIndexLeftBoundNear(&tree, c.a, c.b, c.margin, from, to);
                for (const auto& it : items) {
                    if (!it->linked) {
                        EXPECT_FALSE(got.count(it.get())) << "item " << it->id << " is no longer in the tree";
                        continue;
                    }
                    if (wide.count(it.get())) {
                        EXPECT_FALSE(got.count(it.get())) << "wide item " << it->id << " came back";
                        continue;
                    }
                    // The item's part in the stretch.
                    SRECT part = it->r;
                    part.xmin = static_cast<SCOORD>(std::max<int64_t>(part.xmin, from));
                    part.xmax = static_cast<SCOORD>(std::min<int64_t>(part.xmax, to));
                    if (part.xmin > part.xmax || !NearSegment(part, c.margin, c.a, c.b))
                        continue;
                    ++within;
                    EXPECT_TRUE(got.count(it.get())) << "item " << it->id << " missing";
                    EXPECT_LE(least, it->r.xmin) << "item " << it->id << " starts left of the bound";
                }
            }
            EXPECT_GT(within, 0);
        }
        // Many leave and more come, so that the grid is chosen again.
        for (int i = 0; i < 1500; ++i)
            Remove(RandomLinked(rng));
        for (int i = 0; i < 12000; ++i)
            Add(Make(10000 + i, RandomRect(rng)));
    }
    EXPECT_EQ(INT64_MAX, QTreeIndexLeftBoundNear(&tree, SPOINT{-900000, -900000}, SPOINT{-800000, -900000}, 10,
                                                 -900000, -800000));
}

// Items put among the wide ones on request go into no cell and are met by
// every query; beyond a few the oldest goes to its cells, and so do all
// when the grid is chosen again. The request holds for the next item added
// alone, and can be taken back.
TEST_F(QTreeIndexTest, ItemsAddedAsWideAreMetByEveryQueryTillTooManyOrANewGrid)
{
    Rng rng{61};
    for (int i = 0; i < 300; ++i)
        Add(Make(i, SmallRect(rng)));
    ASSERT_EQ(0, QTreeIndexEnable(&tree, IndexItemPieces));
    QTREE_INDEX_STATS stats;
    QTreeIndexGetStats(&tree, &stats);
    ASSERT_EQ(0, stats.wideItems);
    // Long thin items, rows apart near the bottom of the tree.
    std::vector<IndexItem*> rows;
    for (int i = 0; i < 10; ++i) {
        SCOPED_TRACE(i);
        QTreeIndexGetStats(&tree, &stats);
        const uint64_t written = stats.cellsWritten;
        rows.push_back(Make(1000 + i, SRECT{1000, 1000000, 1000 + 9000 * i, 1010 + 9000 * i}));
        QTreeIndexSetNextWide(&tree, true);
        Add(rows.back());
        QTreeIndexGetStats(&tree, &stats);
        if (i < 8) {
            EXPECT_EQ(written, stats.cellsWritten) << "registered in cells";
        } else {
            EXPECT_GT(stats.cellsWritten, written) << "the oldest stayed wide";
        }
        EXPECT_EQ(std::min(i + 1, 8), stats.wideItems);
    }
    std::vector<void*> found;
    ASSERT_TRUE(QTreeIndexQuery(&tree, {SRECT{500000, 501000, 900000, 901000}}, &found));
    std::set<void*> got(found.begin(), found.end());
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(i >= 2, got.count(rows[static_cast<size_t>(i)]) == 1) << "row " << i;
    ExpectQueryCovers({SRECT{400000, 400100, 0, 20000}, QueryRect(rng)});
    // A request taken back, and one for the next item alone.
    QTreeIndexSetNextWide(&tree, true);
    QTreeIndexSetNextWide(&tree, false);
    Add(Make(2000, SRECT{1000, 1000000, 95000, 95010}));
    Add(Make(2001, SRECT{1000, 1000000, 96000, 96010}));
    QTreeIndexGetStats(&tree, &stats);
    EXPECT_EQ(8, stats.wideItems);
    Remove(rows[5]);
    QTreeIndexGetStats(&tree, &stats);
    EXPECT_EQ(7, stats.wideItems);
    ExpectQueryCovers({SRECT{0, 1 << 20, 40000, 60000}});
    // A new grid puts them in their cells.
    for (int i = 0; i < 1500; ++i)
        Add(Make(3000 + i, SmallRect(rng)));
    QTreeIndexGetStats(&tree, &stats);
    EXPECT_EQ(0, stats.wideItems);
    EXPECT_EQ(LinkedCount(), stats.items);
    ExpectQueryCovers({SRECT{400000, 400100, 0, 100000}, QueryRect(rng)});
}

// The index tells what was added since a count it gave, leaving out what
// left since, for the latest few thousand items added and until it chooses
// a new grid; an item's slot names it only while the index holds it.
TEST_F(QTreeIndexTest, TheIndexTellsWhatWasAddedSinceAndWhichItemASlotHolds)
{
    Rng rng{83};
    EXPECT_EQ(0u, QTreeIndexSerial(&tree));
    for (int i = 0; i < 200; ++i)
        Add(Make(i, SmallRect(rng)));
    ASSERT_EQ(0, QTreeIndexEnable(&tree, IndexItemPieces));
    EXPECT_NE(0u, QTreeIndexSerial(&tree));
    const uint64_t start = QTreeIndexLogAdds(&tree);
    IndexItem* a = Make(500, SmallRect(rng));
    IndexItem* b = Make(501, SmallRect(rng));
    IndexItem* c = Make(502, SmallRect(rng));
    Add(a);
    Add(b);
    Add(c);
    Remove(b);
    EXPECT_EQ(start + 3, QTreeIndexLogAdds(&tree));
    std::vector<void*> found;
    ASSERT_TRUE(QTreeIndexAddedSince(&tree, start, &found));
    EXPECT_EQ((std::set<void*>{a, c}), std::set<void*>(found.begin(), found.end()));
    found.clear();
    ASSERT_TRUE(QTreeIndexAddedSince(&tree, start + 3, &found));
    EXPECT_TRUE(found.empty());
    EXPECT_FALSE(QTreeIndexAddedSince(&tree, start + 4, &found));

    uint32_t slot = 0;
    ASSERT_TRUE(QTreeIndexSlotOf(&tree, &a->link, &slot));
    EXPECT_EQ(&a->link, QTreeIndexItemInSlot(&tree, slot));
    Remove(a);
    EXPECT_NE(&a->link, QTreeIndexItemInSlot(&tree, slot));
    EXPECT_FALSE(QTreeIndexSlotOf(&tree, &a->link, &slot));
    EXPECT_EQ(nullptr, QTreeIndexItemInSlot(&tree, 1u << 30));

    // Thousands of adds later the first are forgotten.
    for (int i = 0; i < 9000; ++i) {
        Add(a);
        Remove(a);
    }
    EXPECT_FALSE(QTreeIndexAddedSince(&tree, start, &found));
    const uint64_t later = QTreeIndexLogAdds(&tree);
    Add(b);
    found.clear();
    ASSERT_TRUE(QTreeIndexAddedSince(&tree, later, &found));
    EXPECT_EQ(std::vector<void*>{b}, found);
    // So is everything once a new grid is chosen.
    for (int i = 0; i < 1500; ++i)
        Add(Make(1000 + i, SmallRect(rng)));
    EXPECT_FALSE(QTreeIndexAddedSince(&tree, later, &found));
    ASSERT_TRUE(QTreeIndexAddedSince(&tree, QTreeIndexLogAdds(&tree), &found));
}

// A query over more cells than a walk of the tree would cost is refused,
// unless the caller allows it that many times over (to keep the answer):
// then it finds what any query finds, and the cells it looked up count.
TEST_F(QTreeIndexTest, AQueryWorthItsCellsOnlyWhenAllowedMoreFindsEveryItem)
{
    Rng rng{97};
    for (int i = 0; i < 2000; ++i)
        Add(Make(i, RandomRect(rng)));
    ASSERT_EQ(0, QTreeIndexEnable(&tree, IndexItemPieces));
    const std::vector<SRECT> boxes(4, SRECT{0, 1 << 20, 0, 1 << 20});
    std::vector<void*> found;
    EXPECT_FALSE(QTreeIndexQuery(&tree, boxes, &found));
    EXPECT_TRUE(found.empty());
    QTREE_INDEX_STATS before, after;
    QTreeIndexGetStats(&tree, &before);
    ASSERT_TRUE(QTreeIndexQuery(&tree, boxes, &found, 1000));
    QTreeIndexGetStats(&tree, &after);
    const uint64_t side = static_cast<uint64_t>(QTreeIndexCellSide(&tree));
    const uint64_t perBox = ((1u << 20) / side + 1) * ((1u << 20) / side + 1);
    EXPECT_EQ(4 * perBox, after.cellsRead - before.cellsRead);
    EXPECT_EQ(static_cast<size_t>(LinkedCount()), std::set<void*>(found.begin(), found.end()).size());
}

} // namespace q_tree_index_tests
