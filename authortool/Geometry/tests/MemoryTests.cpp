#include "Geometry/Memory.h"
#include "Geometry/Spin.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <set>
#include <vector>

TEST(Blocks, AllocResizeKeepContentsAndZeroGrowth)
{
    char* p = nullptr;
    ASSERT_EQ(SAlloc(16, &p), 0);
    ASSERT_NE(p, nullptr);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(p[i], 0);
    std::memcpy(p, "0123456789abcdef", 16);
    ASSERT_EQ(SResize(64, &p), 0);
    EXPECT_EQ(std::memcmp(p, "0123456789abcdef", 16), 0);
    for (int i = 16; i < 64; ++i)
        EXPECT_EQ(p[i], 0);
    ASSERT_EQ(SResize(4, &p), 0);
    EXPECT_EQ(std::memcmp(p, "0123", 4), 0);
    ASSERT_EQ(SResize(0, &p), 0);
    EXPECT_EQ(p, nullptr);
    SFree(p);
    EXPECT_EQ(SAlloc(-1, &p), memFullErr);
}

TEST(Blocks, InjectedFailureLeavesTheBlock)
{
    char* p = nullptr;
    ASSERT_EQ(SAlloc(8, &p), 0);
    p[0] = 'x';
    {
        ScopedMemoryFailure fail(0);
        char* q = nullptr;
        EXPECT_EQ(SAlloc(8, &q), memFullErr);
        EXPECT_EQ(q, nullptr);
        EXPECT_EQ(SResize(100, &p), memFullErr);
        EXPECT_EQ(p[0], 'x');
        EXPECT_EQ(SResize(4, &p), 0);   // shrinking needs no memory
    }
    EXPECT_EQ(SResize(100, &p), 0);
    EXPECT_EQ(p[0], 'x');
    SFree(p);
}

TEST(Blocks, FailAfterCountsAllocations)
{
    void* blocks[3] = {};
    MemoryFailAfter(2);
    EXPECT_EQ(SAlloc(8, &blocks[0]), 0);
    EXPECT_EQ(SAlloc(8, &blocks[1]), 0);
    EXPECT_EQ(SAlloc(8, &blocks[2]), memFullErr);
    EXPECT_EQ(SAlloc(8, &blocks[2]), memFullErr);   // stays exhausted
    MemoryFailAfter(-1);
    EXPECT_EQ(SAlloc(8, &blocks[2]), 0);
    for (void* b : blocks)
        SFree(b);
}

TEST(Pools, ZeroFillReuseAndChunks)
{
    struct Item {
        long a, b, c;
    };
    ChunkAlloc pool(sizeof(Item), 3, ChunkAlloc::chunkZeroFill, 0x41424344);
    EXPECT_EQ(pool.Tag(), 0x41424344u);
    std::set<void*> seen;
    Item* items[7];
    for (Item*& it : items) {
        it = static_cast<Item*>(pool.Alloc());
        ASSERT_NE(it, nullptr);
        EXPECT_EQ(it->a, 0);
        EXPECT_EQ(it->c, 0);
        it->a = it->b = it->c = -1;
        EXPECT_TRUE(seen.insert(it).second);   // distinct items across chunks
    }
    EXPECT_EQ(pool.InUse(), 7);
    pool.Free(items[2]);
    pool.Free(items[5]);
    pool.Free(nullptr);
    EXPECT_EQ(pool.InUse(), 5);
    // Last freed, first reused, and zero-filled again.
    Item* again = static_cast<Item*>(pool.Alloc());
    EXPECT_EQ(again, items[5]);
    EXPECT_EQ(again->b, 0);
    EXPECT_EQ(pool.Alloc(), items[2]);
}

TEST(Pools, ExhaustionByLimitAndInjection)
{
    ChunkAlloc pool(24, 4, 0, 1);
    pool.SetLimit(2);
    void* a = pool.Alloc();
    void* b = pool.Alloc();
    EXPECT_NE(a, nullptr);
    EXPECT_NE(b, nullptr);
    EXPECT_EQ(pool.Alloc(), nullptr);
    pool.Free(a);
    EXPECT_EQ(pool.Alloc(), a);
    pool.SetLimit(-1);
    {
        ScopedMemoryFailure fail(1);
        EXPECT_NE(pool.Alloc(), nullptr);   // one more succeeds
        EXPECT_EQ(pool.Alloc(), nullptr);   // then the pool is exhausted
        EXPECT_EQ(pool.InUse(), 3);
    }
    EXPECT_NE(pool.Alloc(), nullptr);
}

// An emptied pool hands its items out in memory order again, as a fresh one
// does, once at least half of what it holds has come back since it last did;
// otherwise, switched off, or in a pool without the flag, freed items come
// back last-in first-out.
TEST(Pools, AnEmptiedPoolHandsOutItsItemsInMemoryOrderAgain)
{
    for (bool reorder : {true, false}) {
        SCOPED_TRACE(reorder);
        ChunkAlloc::SetReorderWhenEmpty(reorder);
        ChunkAlloc pool(24, 4, ChunkAlloc::chunkReorderWhenEmpty, 0x4f524452);
        void* fresh[8];
        for (void*& p : fresh)
            p = pool.Alloc();
        // Freed out of order; the last one empties the pool.
        for (int i : {5, 1, 7, 0, 6, 2, 4, 3})
            pool.Free(fresh[i]);
        const int lastInFirstOut[8] = {3, 4, 2, 6, 0, 7, 1, 5};
        void* again[8];
        for (void*& p : again)
            p = pool.Alloc();
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(again[i], fresh[reorder ? i : lastInFirstOut[i]]);
        // One short of empty: last-in first-out either way.
        for (int i = 0; i < 7; ++i)
            pool.Free(again[i]);
        EXPECT_EQ(pool.Alloc(), again[6]);
        pool.Free(again[6]);
        pool.Free(again[7]);
        // Emptied again after too few frees since the last reorder: the walk
        // over every item waits.
        for (void*& p : again)
            p = pool.Alloc();
        for (int i = 0; i < 8; ++i)
            pool.Free(again[i]);
        void* first = pool.Alloc();
        void* second = pool.Alloc();
        pool.Free(first);
        pool.Free(second);
        EXPECT_EQ(pool.Alloc(), second);
        EXPECT_EQ(pool.InUse(), 1);
    }
    ChunkAlloc::SetReorderWhenEmpty(true);
    ChunkAlloc plain(24, 2, 0, 0x504c4e);
    void* a = plain.Alloc();
    void* b = plain.Alloc();
    plain.Free(a);
    plain.Free(b);
    EXPECT_EQ(plain.Alloc(), b);
}

// A large table's block is zero-filled and writable throughout, aligned to
// the large block size where it is mapped on its own; a small one comes from
// the C library. Either way, with large pages marked or not.
TEST(Blocks, LargeBlocksAreZeroFilledAndAlignedWhenMappedAlone)
{
    for (bool marked : {true, false}) {
        SCOPED_TRACE(marked);
        MemorySetLargePages(marked);
        for (size_t bytes : {size_t{1}, size_t{4000}, memoryLargeBlock - 8, memoryLargeBlock,
                             3 * memoryLargeBlock + 40}) {
            SCOPED_TRACE(bytes);
            auto* p = static_cast<unsigned char*>(MemoryLargeAlloc(bytes));
            ASSERT_NE(p, nullptr);
            EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(p) % alignof(std::max_align_t));
#if defined(__linux__)
            if (bytes >= memoryLargeBlock)
                EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(p) % memoryLargeBlock);
#endif
            size_t nonZero = 0;
            for (size_t i = 0; i < bytes; i += 997)
                nonZero += p[i] != 0;
            EXPECT_EQ(0u, nonZero + p[bytes - 1]);
            std::memset(p, 0xab, bytes);
            EXPECT_EQ(0xab, p[bytes - 1]);
            MemoryLargeFree(p, bytes);
        }
    }
    MemorySetLargePages(true);
    MemoryLargeFree(nullptr, memoryLargeBlock);

    std::vector<int, LargeBlockAllocator<int>> table(memoryLargeBlock / sizeof(int) + 5, 7);
    table.push_back(8);
    EXPECT_EQ(7, table[memoryLargeBlock / sizeof(int)]);
    EXPECT_EQ(8, table.back());
}

// Once a pool holds a large block's worth of items it takes further chunks
// from large regions; the items come out distinct and in memory order all
// the same, freed ones first, and an emptied pool hands them out in memory
// order again, oldest chunk first. Switched off, the pool keeps to chunks of
// its own size.
TEST(Pools, ALargePoolTakesItsChunksFromLargeRegions)
{
    constexpr size_t itemSize = 48;
    const long count = static_cast<long>(3 * memoryLargeBlock / itemSize);
    for (bool large : {true, false}) {
        SCOPED_TRACE(large);
        MemorySetLargePages(large);
        ChunkAlloc pool(itemSize, 100, ChunkAlloc::chunkZeroFill | ChunkAlloc::chunkReorderWhenEmpty, 0x4c524745);
        std::vector<char*> items;
        long inOrder = 0;
        for (long i = 0; i < count; ++i) {
            auto* p = static_cast<char*>(pool.Alloc());
            ASSERT_NE(p, nullptr);
            ASSERT_EQ(0, p[0] | p[itemSize - 1]);
            std::memset(p, 0x5a, itemSize);
            if (!items.empty() && p == items.back() + itemSize)
                ++inOrder;
            items.push_back(p);
            // A freed item comes back first, then the order goes on.
            if (i == count / 2) {
                pool.Free(items[10]);
                ASSERT_EQ(items[10], pool.Alloc());
            }
        }
        EXPECT_EQ(large, pool.LargeChunks() > 0);
        // Only the step into each new chunk leaves memory order.
        EXPECT_GE(inOrder, count - count / 100 - 2);
        std::vector<char*> sorted = items;
        std::sort(sorted.begin(), sorted.end());
        for (size_t i = 1; i < sorted.size(); ++i)
            ASSERT_GE(sorted[i] - sorted[i - 1], static_cast<std::ptrdiff_t>(itemSize));
        // Freed in reverse, the pool empties and hands the items out in the
        // order it first did.
        for (auto it = items.rbegin(); it != items.rend(); ++it)
            pool.Free(*it);
        EXPECT_EQ(0, pool.InUse());
        for (long i = 0; i < count; ++i) {
            auto* p = static_cast<char*>(pool.Alloc());
            ASSERT_EQ(items[static_cast<size_t>(i)], p);
            ASSERT_EQ(0, p[0] | p[itemSize - 1]);
        }
        for (char* p : items)
            pool.Free(p);
    }
    MemorySetLargePages(true);
}

// Under the address sanitizer a freed item may be neither read nor freed
// again: the pool's memory stays allocated, so without its poisoning a record
// used after its free, or handed out twice after a second free, goes unseen.
TEST(Pools, FreedItemsArePoisonedUnderTheAddressSanitizer)
{
    if (!KESTO_POOL_POISON)
        GTEST_SKIP() << "not built with the address sanitizer";
    ChunkAlloc pool(24, 4, 0, 0x504f4f4c);
    auto* a = static_cast<long*>(pool.Alloc());
    auto* b = static_cast<long*>(pool.Alloc());
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    a[2] = 7;
    pool.Free(a);
    EXPECT_DEATH(
        {
            volatile long v = a[2];
            (void)v;
        },
        "use-after-poison");
    EXPECT_DEATH(pool.Free(a), "freed twice");
    EXPECT_EQ(pool.Alloc(), a);   // handed out again, usable
    a[2] = 8;
    EXPECT_EQ(8, a[2]);
    b[0] = 1;
    pool.Free(a);
    pool.Free(b);
}

namespace memory_tests {
void CountSpin(void* context)
{
    ++*static_cast<int*>(context);
}

TEST(Busy, SpinCallsTheInstalledProcedure)
{
    int calls = 0;
    unsigned long before = SpinCount();
    SetSpinProc(CountSpin, &calls);
    Spin();
    Spin();
    SetSpinProc(nullptr, nullptr);
    Spin();
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(SpinCount() - before, 3u);
}

} // namespace memory_tests
