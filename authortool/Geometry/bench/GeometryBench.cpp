// Scaling of the quad tree and of curve crossings: N doubles from run to run.
#include "Geometry/Curve.h"
#include "Geometry/QTree.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace {

// Times the quad tree and the curve crossing routine on repeatable pseudo-random input. Lcg feeds
// MakeEdges, whose items carry their own tree links, so the vector must keep its size and outlive
// the tree's use. The insert run builds a tree inside the timed loop, while the find and query
// runs build one beforehand and time only the lookups. The crossing run uses no tree and tests one
// arch against n random curves. Results go to DoNotOptimize so that the measured work is not
// dropped.
struct Item {
    // Must stay the first member: the tree is handed &it.link, yet ItemBounds casts the pointer it
    // receives straight to Item.
    QTREE_LINK link;
    SRECT r;
};

void ItemBounds(void* item, unsigned char, SRECT* out)
{
    *out = static_cast<Item*>(item)->r;
}

// A fixed pseudo-random sequence, so that every run measures the same work.
struct Lcg {
    uint32_t state = 12345;
    SCOORD Next(SCOORD range)
    {
        // Unsigned arithmetic wraps at 32 bits by definition. The low bits of such a generator
        // repeat quickly, hence the shift by 8; range must be above zero, and results run from 0
        // to range - 1.
        state = state * 1664525u + 1013904223u;
        return static_cast<SCOORD>((state >> 8) % static_cast<uint32_t>(range));
    }
};

// Edges of a stage in shape units: short segments scattered over 12960 by 15840 twips.
std::vector<Item> MakeEdges(int n)
{
    Lcg rng;
    std::vector<Item> items(static_cast<size_t>(n));
    for (Item& it : items) {
        // Keeping 0x8000 clear of the far sides holds each box inside the stage: the largest x is
        // 0x321fff, the largest w 0x8000, so x + w reaches 0x329fff at most. The added 1 rules out
        // empty widths and heights.
        SCOORD x = rng.Next(0x32a000 - 0x8000), y = rng.Next(0x3de000 - 0x8000);
        SCOORD w = 1 + rng.Next(0x8000), h = 1 + rng.Next(0x8000);
        it.r = {x, x + w, y, y + h};
    }
    return items;
}

const SRECT stage{0, 0x32a000, 0, 0x3de000};

void BM_QTreeInsert(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    std::vector<Item> items = MakeEdges(n);
    for (auto _ : state) {
        QTREE tree;
        QTreeInit(&tree, &stage, 5);
        QTreeSetBoundsProc(&tree, 0, ItemBounds);
        QTreeSetBoundsProc(&tree, 1, ItemBounds);
        for (Item& it : items)
            QTreeAddLink(&tree, 0, &it.link, &it.r);
        benchmark::DoNotOptimize(tree.root);
    }
    state.SetItemsProcessed(state.iterations() * n);
}

void BM_QTreeFind(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    std::vector<Item> items = MakeEdges(n);
    QTREE tree;
    QTreeInit(&tree, &stage, 5);
    QTreeSetBoundsProc(&tree, 0, ItemBounds);
    QTreeSetBoundsProc(&tree, 1, ItemBounds);
    for (Item& it : items)
        QTreeAddLink(&tree, 0, &it.link, &it.r);
    for (auto _ : state) {
        for (const Item& it : items)
            benchmark::DoNotOptimize(QTreeFind(&tree, &it.r, 0));
    }
    state.SetItemsProcessed(state.iterations() * n);
}

// Rectangle queries: the items met by a probe of one edge's size, the way
// an edge insertion scans its neighbourhood.
void BM_QTreeQuery(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    std::vector<Item> items = MakeEdges(n);
    QTREE tree;
    QTreeInit(&tree, &stage, 5);
    QTreeSetBoundsProc(&tree, 0, ItemBounds);
    QTreeSetBoundsProc(&tree, 1, ItemBounds);
    for (Item& it : items)
        QTreeAddLink(&tree, 0, &it.link, &it.r);
    for (auto _ : state) {
        long met = 0;
        for (int k = 0; k < 256; ++k) {
            QTREE_ITER iter;
            // 7919 is odd and n a power of two of at least 256, so the 256 probes hit distinct
            // items spread over the vector; with n = 256, k = 1 picks item 239 and k = 2 item 222.
            QTreeIterInit(&iter, &tree, 0, &items[static_cast<size_t>(k * 7919 % n)].r);
            void* item = iter.link;
            // Each turn walks one chain of links, then asks the iterator for the next. A null
            // first chain is no end: only a null from QTreeIterNext stops the loop.
            for (;;) {
                for (; item; item = static_cast<QTREE_LINK*>(item)->next)
                    ++met;
                item = QTreeIterNext(&iter);
                if (!item)
                    break;
            }
        }
        benchmark::DoNotOptimize(met);
    }
    state.SetItemsProcessed(state.iterations() * 256);
}

void BM_CurveIntersectionPoints(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    Lcg rng;
    std::vector<CURVE> curves(static_cast<size_t>(n));
    for (CURVE& c : curves) {
        SPOINT a{rng.Next(0x100000), rng.Next(0x100000)};
        SPOINT b{rng.Next(0x100000), rng.Next(0x100000)};
        SPOINT e{rng.Next(0x100000), rng.Next(0x100000)};
        CurveSet(&a, &b, &e, &c);
    }
    CURVE probe;
    SPOINT a{0, 0}, b{0x80000, 0x100000}, e{0x100000, 0};
    CurveSet(&a, &b, &e, &probe);
    for (auto _ : state) {
        long found = 0;
        for (const CURVE& c : curves) {
            CURVE_SECT_LIST list;
            found += CurveIntersectionPoints(&probe, &c, &list, 32);
        }
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(state.iterations() * n);
}

} // namespace

BENCHMARK(BM_QTreeInsert)->RangeMultiplier(2)->Range(256, 65536);
BENCHMARK(BM_QTreeFind)->RangeMultiplier(2)->Range(256, 65536);
BENCHMARK(BM_QTreeQuery)->RangeMultiplier(2)->Range(256, 65536);
BENCHMARK(BM_CurveIntersectionPoints)->RangeMultiplier(2)->Range(64, 8192);
