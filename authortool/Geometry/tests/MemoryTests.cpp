#include "Geometry/Memory.h"
#include "Geometry/Spin.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>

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
