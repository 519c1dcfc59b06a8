#include "Geometry/QTree.h"

#include "Geometry/Memory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

struct Item {
    QTREE_LINK link;   // first, so that the item's address is its link's
    SRECT r;
    int id;
};

void ItemBounds(void* item, unsigned char, SRECT* out)
{
    *out = static_cast<Item*>(item)->r;
}

Item Edge(int id, SCOORD xmin, SCOORD xmax, SCOORD ymin, SCOORD ymax)
{
    return Item{{nullptr, nullptr}, {xmin, xmax, ymin, ymax}, id};
}

Item Vertex(int id, SCOORD x, SCOORD y)
{
    return Item{{nullptr, nullptr}, {x, x, y, y}, id};
}

std::vector<int> Walk(QTREE* tree, unsigned char list, const SRECT* r = nullptr)
{
    std::vector<int> ids;
    QTREE_ITER iter;
    QTreeIterInit(&iter, tree, list, r);
    void* item = iter.link;
    for (;;) {
        while (item) {
            ids.push_back(static_cast<Item*>(item)->id);
            item = static_cast<QTREE_LINK*>(item)->next;
        }
        item = QTreeIterNext(&iter);
        if (!item)
            break;
    }
    return ids;
}

int ListLength(const QTREE_NODE* node, unsigned char list)
{
    int n = 0;
    for (void* p = node->list[list]; p; p = static_cast<QTREE_LINK*>(p)->next)
        ++n;
    return n;
}

class QTreeTest : public testing::Test {
protected:
    void SetUp() override
    {
        const SRECT bounds{0, 1024, 0, 1024};
        ASSERT_EQ(QTreeInit(&tree, &bounds, 5), 0);
        QTreeSetBoundsProc(&tree, 0, ItemBounds);
        QTreeSetBoundsProc(&tree, 1, ItemBounds);
        // Quarter 0 (small x, small y), 1 (large x), 2 (large y), 3 (both large);
        // e6 and e7 straddle the middle lines.
        edges = {
            Edge(0, 10, 20, 10, 20),     Edge(1, 100, 120, 30, 40),   Edge(2, 200, 210, 300, 310),
            Edge(3, 600, 610, 600, 610), Edge(4, 900, 950, 700, 720), Edge(5, 700, 710, 10, 20),
            Edge(6, 500, 520, 10, 20),   Edge(7, 10, 20, 500, 520),   Edge(8, 10, 20, 900, 910),
        };
        vertices = {Vertex(100, 15, 15), Vertex(101, 605, 605), Vertex(102, 512, 512)};
    }

    void AddEdge(Item& e) { ASSERT_EQ(QTreeAddLink(&tree, 0, &e.link, &e.r), 0); }
    void AddVertex(Item& v) { ASSERT_EQ(QTreeAddLink(&tree, 1, &v.link, &v.r), 0); }

    // Everything but the last edge: the root is still one unsplit node.
    void FillEight()
    {
        for (Item& v : vertices)
            AddVertex(v);
        for (int i = 0; i < 8; ++i)
            AddEdge(edges[i]);
    }

    QTREE tree;
    std::vector<Item> edges;
    std::vector<Item> vertices;
};

} // namespace

TEST_F(QTreeTest, EightEdgesStayInTheRoot)
{
    FillEight();
    EXPECT_EQ(tree.nodeCount, 1);
    EXPECT_EQ(tree.root->edgeCount, 8);
    EXPECT_FALSE(tree.root->flags & QTREE_NODE::nodeSplit);
    EXPECT_EQ(QTreeFind(&tree, &edges[0].r, 1), tree.root);
    EXPECT_EQ(ListLength(tree.root, 0), 8);
    EXPECT_EQ(ListLength(tree.root, 1), 3);
    // Newest first within a list.
    EXPECT_EQ(Walk(&tree, 0), (std::vector<int>{7, 6, 5, 4, 3, 2, 1, 0}));
}

TEST_F(QTreeTest, NinthEdgePushesEverythingDown)
{
    FillEight();
    AddEdge(edges[8]);
    QTREE_NODE* root = tree.root;
    EXPECT_TRUE(root->flags & QTREE_NODE::nodeSplit);
    EXPECT_EQ(tree.nodeCount, 5);
    // Only the straddling edges stay; the vertices all leave the root.
    EXPECT_EQ(ListLength(root, 0), 2);
    EXPECT_EQ(root->edgeCount, 2);
    EXPECT_EQ(ListLength(root, 1), 0);
    struct Where { int item; int child; };
    const Where where[] = {{0, 0}, {1, 0}, {2, 0}, {5, 1}, {8, 2}, {3, 3}, {4, 3}};
    for (const Where& w : where) {
        SCOPED_TRACE(w.item);
        EXPECT_EQ(QTreeFind(&tree, &edges[w.item].r, 0), root->child[w.child]);
    }
    EXPECT_EQ(ListLength(root->child[0], 1), 2);   // vertices 100 and 102 (on the middle lines)
    EXPECT_EQ(ListLength(root->child[3], 1), 1);
    EXPECT_EQ(QTreeFind(&tree, &vertices[2].r, 0), root->child[0]);

    // The order is fixed: the root, then the children in index order, each list newest first
    // (the split re-adds the old list from its head).
    EXPECT_EQ(Walk(&tree, 0), (std::vector<int>{6, 7, 0, 1, 2, 5, 8, 3, 4}));
    EXPECT_EQ(Walk(&tree, 1), (std::vector<int>{100, 102, 101}));
    // A rectangle limits the walk to the nodes it meets (and the root).
    const SRECT probe{600, 700, 600, 700};
    EXPECT_EQ(Walk(&tree, 0, &probe), (std::vector<int>{6, 7, 3, 4}));

    // A split node never splits again.
    std::vector<Item> more;
    for (int i = 0; i < 12; ++i)
        more.push_back(Edge(20 + i, 500, 530, 400 + i, 600));
    for (Item& e : more)
        AddEdge(e);
    EXPECT_EQ(ListLength(root, 0), 14);
    EXPECT_EQ(tree.nodeCount, 5);
}

TEST_F(QTreeTest, CrowdedQuarterSplitsDownToTheLastLevel)
{
    std::vector<Item> tiny;
    for (int i = 0; i < 9; ++i)
        tiny.push_back(Edge(i, 1 + i, 2 + i, 1, 2));
    for (Item& e : tiny)
        AddEdge(e);
    QTREE_NODE* node = QTreeFind(&tree, &tiny[0].r, 0);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->level, 4);   // depth 5: levels 0 to 4, the last never splits
    EXPECT_EQ(ListLength(node, 0), 9);
    EXPECT_FALSE(node->flags & QTREE_NODE::nodeSplit);
}

TEST_F(QTreeTest, UnsplittableNodesKeepAnyNumber)
{
    const SRECT bounds{0, 1024, 0, 1024};
    ASSERT_EQ(QTreeInit(&tree, &bounds, 1), 0);
    for (Item& e : edges)
        AddEdge(e);
    std::vector<Item> more;
    for (int i = 0; i < 20; ++i)
        more.push_back(Edge(50 + i, 10, 20, 10, 20));
    for (Item& e : more)
        AddEdge(e);
    EXPECT_EQ(tree.nodeCount, 1);
    EXPECT_EQ(ListLength(tree.root, 0), 29);

    // A node marked unsplittable behaves the same at any depth.
    ASSERT_EQ(QTreeInit(&tree, &bounds, 5), 0);
    tree.root->flags |= QTREE_NODE::nodeNoSplit;
    for (Item& e : edges)
        AddEdge(e);
    EXPECT_EQ(tree.nodeCount, 1);
}

TEST_F(QTreeTest, ItemsOutsideTheBoundsStayInTheRoot)
{
    FillEight();
    AddEdge(edges[8]);
    Item outside = Edge(99, -100, -50, 10, 20);
    AddEdge(outside);
    EXPECT_EQ(QTreeFind(&tree, &outside.r, 0), tree.root);
    const SRECT probe{-90, -80, 0, 30};
    std::vector<int> ids = Walk(&tree, 0, &probe);
    EXPECT_EQ(ids.front(), 99);
}

TEST_F(QTreeTest, RemoveAndSimplify)
{
    FillEight();
    AddEdge(edges[8]);
    QTreeRemoveLink(&edges[1].link);
    QTreeRemoveLink(&edges[1].link);   // already out: nothing happens
    EXPECT_EQ(edges[1].link.back, nullptr);
    QTreeRemoveLink(&edges[0].link);   // the head of its list
    QTreeRemoveLink(&edges[4].link);   // the tail of its list
    EXPECT_EQ(Walk(&tree, 0), (std::vector<int>{6, 7, 2, 5, 8, 3}));

    QTreeRemoveLink(&edges[8].link);
    QTreeSimplify(&tree);
    EXPECT_EQ(tree.nodeCount, 4);   // the emptied quarter is gone
    EXPECT_EQ(tree.root->child[2], nullptr);
    EXPECT_EQ(QTreeFind(&tree, &edges[8].r, 0), nullptr);
    EXPECT_EQ(Walk(&tree, 0), (std::vector<int>{6, 7, 2, 5, 3}));
    AddEdge(edges[8]);   // the quarter comes back on demand
    EXPECT_EQ(tree.nodeCount, 5);
    EXPECT_EQ(Walk(&tree, 0), (std::vector<int>{6, 7, 2, 5, 8, 3}));
}

TEST_F(QTreeTest, ExhaustedNodePool)
{
    {
        ScopedMemoryFailure fail(0);
        QTREE other;
        const SRECT bounds{0, 10, 0, 10};
        EXPECT_EQ(QTreeInit(&other, &bounds, 3), memFullErr);
        EXPECT_EQ(other.root, nullptr);
        EXPECT_EQ(QTreeFind(&other, &bounds, 1), nullptr);
    }
    FillEight();
    {
        // Two of the four children can be made: the node does not split at all.
        ScopedMemoryFailure fail(2);
        AddEdge(edges[8]);
        EXPECT_FALSE(tree.root->flags & QTREE_NODE::nodeSplit);
        EXPECT_EQ(tree.nodeCount, 1);
        EXPECT_EQ(ListLength(tree.root, 0), 9);
    }
    // The next edge splits it.
    Item tenth = Edge(10, 30, 40, 30, 40);
    AddEdge(tenth);
    EXPECT_TRUE(tree.root->flags & QTREE_NODE::nodeSplit);
    EXPECT_EQ(Walk(&tree, 0).size(), 10u);

    // A child that cannot be made: the item is refused, nothing is lost.
    QTreeRemoveLink(&edges[8].link);
    QTreeSimplify(&tree);
    {
        ScopedMemoryFailure fail(0);
        EXPECT_EQ(QTreeAddLink(&tree, 0, &edges[8].link, &edges[8].r), memFullErr);
        EXPECT_EQ(edges[8].link.back, nullptr);
    }
    EXPECT_EQ(Walk(&tree, 0).size(), 9u);
}

namespace {

struct QTreeRng {
    uint32_t state;
    SCOORD Next(SCOORD range)
    {
        state = state * 1664525u + 1013904223u;
        return static_cast<SCOORD>((state >> 8) % static_cast<uint32_t>(range));
    }
};

// Checks where every item lives: in the node QTreeFind gives for its
// rectangle, in a box that contains the rectangle (the root takes the rest).
void CheckPlacement(QTREE* tree, QTREE_NODE* node, unsigned char list, int* count)
{
    for (void* p = node->list[list]; p; p = static_cast<QTREE_LINK*>(p)->next) {
        const SRECT& r = static_cast<Item*>(p)->r;
        if (node->parent) {
            EXPECT_TRUE(r.xmin >= node->box.xmin && r.xmax <= node->box.xmax && r.ymin >= node->box.ymin
                        && r.ymax <= node->box.ymax);
        }
        if (list == 1) {
            EXPECT_EQ(QTreeFind(tree, &r, 0), node);
        }
        ++*count;
    }
    for (QTREE_NODE* c : node->child) {
        if (c) {
            EXPECT_EQ(c->parent, node);
            CheckPlacement(tree, c, list, count);
        }
    }
}

} // namespace

// Random insertions and removals against a plain list: a rectangle walk
// meets every item whose rectangle meets the probe, and each item once.
TEST(QTreeRandom, WalksAgreeWithAPlainList)
{
    QTREE tree;
    const SRECT bounds{0, 100000, 0, 80000};
    ASSERT_EQ(QTreeInit(&tree, &bounds, 5), 0);
    QTreeSetBoundsProc(&tree, 0, ItemBounds);
    QTreeSetBoundsProc(&tree, 1, ItemBounds);
    QTreeRng rng{7};
    std::vector<Item> items(3000);
    std::vector<bool> in(items.size(), false);
    for (size_t i = 0; i < items.size(); ++i) {
        SCOORD x = rng.Next(110000) - 5000, y = rng.Next(90000) - 5000;   // some outside the bounds
        bool vertex = i % 3 == 0;
        SCOORD w = vertex ? 0 : rng.Next(i % 7 == 0 ? 40000 : 2000);
        SCOORD h = vertex ? 0 : rng.Next(2000);
        items[i] = Item{{nullptr, nullptr}, {x, x + w, y, y + h}, static_cast<int>(i)};
    }
    for (int round = 0; round < 3; ++round) {
        for (size_t i = 0; i < items.size(); ++i) {
            if (!in[i] && rng.Next(3) != 0) {
                ASSERT_EQ(QTreeAddLink(&tree, i % 3 == 0 ? 1 : 0, &items[i].link, &items[i].r), 0);
                in[i] = true;
            } else if (in[i] && rng.Next(4) == 0) {
                QTreeRemoveLink(&items[i].link);
                in[i] = false;
            }
        }
        if (round == 1)
            QTreeSimplify(&tree);
        for (unsigned char list = 0; list < 2; ++list) {
            int placed = 0;
            CheckPlacement(&tree, tree.root, list, &placed);
            int expected = 0;
            for (size_t i = 0; i < items.size(); ++i)
                expected += in[i] && ((i % 3 == 0) == (list == 1));
            EXPECT_EQ(placed, expected);
            for (int probe = 0; probe < 40; ++probe) {
                SCOORD x = rng.Next(100000), y = rng.Next(80000);
                SRECT r{x, x + rng.Next(9000), y, y + rng.Next(9000)};
                std::vector<int> walked = Walk(&tree, list, &r);
                std::vector<int> seen(items.size(), 0);
                for (int id : walked)
                    ++seen[static_cast<size_t>(id)];
                for (size_t i = 0; i < items.size(); ++i) {
                    EXPECT_LE(seen[i], 1);
                    if (in[i] && ((i % 3 == 0) == (list == 1)) && RectTestIntersect(&items[i].r, &r)) {
                        EXPECT_EQ(seen[i], 1) << "item " << i;
                    }
                }
            }
        }
    }
}

// Each linked item knows its node and list, each node the length of its
// list 0, and the push numbers fall along every list, through additions,
// removals, items put back above their place, splits and simplification.
TEST(QTreeRandom, LinksKnowTheirNodeAndTheirPlaceInTheList)
{
    QTREE tree;
    const SRECT bounds{0, 100000, 0, 80000};
    ASSERT_EQ(QTreeInit(&tree, &bounds, 5), 0);
    QTreeSetBoundsProc(&tree, 0, ItemBounds);
    QTreeSetBoundsProc(&tree, 1, ItemBounds);
    QTreeRng rng{31};
    std::vector<Item> items(2500);
    std::vector<bool> in(items.size(), false);
    for (size_t i = 0; i < items.size(); ++i) {
        SCOORD x = rng.Next(110000) - 5000, y = rng.Next(90000) - 5000;
        bool vertex = i % 4 == 0;
        SCOORD w = vertex ? 0 : rng.Next(i % 5 == 0 ? 30000 : 1500);
        SCOORD h = vertex ? 0 : rng.Next(1500);
        items[i] = Item{{nullptr, nullptr}, {x, x + w, y, y + h}, static_cast<int>(i)};
    }
    auto check = [&](const char* when) {
        SCOPED_TRACE(when);
        std::vector<QTREE_NODE*> nodes{tree.root};
        size_t linked = 0;
        for (size_t k = 0; k < nodes.size(); ++k) {
            QTREE_NODE* node = nodes[k];
            for (QTREE_NODE* c : node->child) {
                if (c)
                    nodes.push_back(c);
            }
            for (unsigned char list = 0; list < 2; ++list) {
                uint64_t before = UINT64_MAX;
                for (void* p = node->list[list]; p; p = static_cast<QTREE_LINK*>(p)->next) {
                    auto* link = static_cast<QTREE_LINK*>(p);
                    EXPECT_EQ(link->node, node);
                    EXPECT_EQ(link->order & 1, list);
                    EXPECT_LT(link->order, before);
                    before = link->order;
                    ++linked;
                }
            }
            EXPECT_EQ(node->listLength, static_cast<uint32_t>(ListLength(node, 0)));
        }
        EXPECT_EQ(linked, static_cast<size_t>(std::count(in.begin(), in.end(), true)));
    };
    for (int round = 0; round < 4; ++round) {
        for (size_t i = 0; i < items.size(); ++i) {
            const unsigned char list = i % 4 == 0 ? 1 : 0;
            if (!in[i] && rng.Next(3) != 0) {
                if (round >= 2 && rng.Next(3) == 0)
                    QTreeRelink(&tree, list, &items[i].link, &items[i].r);
                else
                    ASSERT_EQ(QTreeAddLink(&tree, list, &items[i].link, &items[i].r), 0);
                in[i] = true;
            } else if (in[i] && rng.Next(4) == 0) {
                QTreeRemoveLink(&items[i].link);
                EXPECT_EQ(items[i].link.node, nullptr);
                in[i] = false;
            }
        }
        check("after a round");
        if (round % 2 == 1) {
            QTreeSimplify(&tree);
            check("after simplification");
        }
    }
    EXPECT_GT(tree.nodeCount, 50);
}
