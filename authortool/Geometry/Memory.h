// Memory of the geometry code: growable blocks (SAlloc, SResize, SFree) and
// fixed-size block pools (ChunkAlloc), one pool per record kind.
//
// Results: the block functions return 0 on success and memFullErr (a
// negative value) on failure, leaving the caller's block as it was; a pool's
// Alloc returns null when it is exhausted. Nothing throws.
//
// Tests inject exhaustion with MemoryFailAfter(n): after n more successful
// allocations (blocks and pool items alike) every allocation fails until
// MemoryFailAfter(-1) lifts the fault. A pool can also be capped with
// ChunkAlloc::SetLimit. The pools and the fault counter are process-wide
// state of the main thread and are not guarded.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>

// Under the address sanitizer a pool's free items are poisoned, so that a
// read of a freed record or a second free of one is reported where it
// happens (the pools hand out memory of their own, which the sanitizer
// would otherwise see as in use throughout).
#if defined(__SANITIZE_ADDRESS__)
#define KESTO_POOL_POISON 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KESTO_POOL_POISON 1
#endif
#endif
#ifndef KESTO_POOL_POISON
#define KESTO_POOL_POISON 0
#endif

inline constexpr int memFullErr = -1;

// A new block of `size` bytes (zero-filled) into *block; size 0 gives null.
int SAlloc(long size, void** block);
// Resizes *block to `size` bytes, keeping its contents (new bytes zero);
// *block may be null. Size 0 frees the block and sets null.
int SResize(long size, void** block);
void SFree(void* block);

template <class T>
int SAlloc(long size, T** block)
{
    void* p = *block;
    int err = SAlloc(size, &p);
    if (err == 0)
        *block = static_cast<T*>(p);
    return err;
}

template <class T>
int SResize(long size, T** block)
{
    void* p = *block;
    int err = SResize(size, &p);
    if (err == 0)
        *block = static_cast<T*>(p);
    return err;
}

// Fault injection: after `n` more successful allocations every allocation
// fails; a negative n lifts the fault.
void MemoryFailAfter(long n);
namespace memory_detail {
// The count MemoryFailAfter set (negative: no fault injected), read in
// place by the pools' Alloc.
extern long allocationsBeforeFailure;
} // namespace memory_detail
// True when the next allocation is to fail (and counts it as made otherwise).
bool MemoryTakeAllocation();

// Zero-filled memory for a large table, null when there is none to be had.
// A block of at least memoryLargeBlock bytes is mapped on its own, aligned
// to that size and marked for large pages where the system has them: a
// table of millions of records read in no particular order then costs far
// fewer address translation misses. Smaller blocks come from the C library.
// MemoryLargeFree takes the size the block was asked with. Neither counts
// as an allocation for MemoryFailAfter (the callers check that themselves).
inline constexpr size_t memoryLargeBlock = size_t{2} << 20;
void* MemoryLargeAlloc(size_t bytes);
void MemoryLargeFree(void* block, size_t bytes);
// Whether large blocks are marked for large pages and the pools take their
// chunks from large regions (ChunkAlloc); on by default. Off is the
// reference the tests compare with. For the whole process; blocks and
// chunks made before keep the way they were made.
void MemorySetLargePages(bool on);
bool MemoryLargePages();

// A std::vector allocator that takes its storage from MemoryLargeAlloc.
template <class T>
struct LargeBlockAllocator {
    using value_type = T;
    LargeBlockAllocator() = default;
    template <class U>
    LargeBlockAllocator(const LargeBlockAllocator<U>&) noexcept
    {
    }
    T* allocate(size_t n)
    {
        if (n > SIZE_MAX / sizeof(T))
            throw std::bad_alloc();
        void* p = MemoryLargeAlloc(n * sizeof(T));
        if (!p)
            throw std::bad_alloc();
        return static_cast<T*>(p);
    }
    void deallocate(T* p, size_t n) noexcept { MemoryLargeFree(p, n * sizeof(T)); }
    template <class U>
    bool operator==(const LargeBlockAllocator<U>&) const noexcept
    {
        return true;
    }
};

// Lifts any injected fault when it goes out of scope.
class ScopedMemoryFailure {
public:
    explicit ScopedMemoryFailure(long afterAllocations) { MemoryFailAfter(afterAllocations); }
    ~ScopedMemoryFailure() { MemoryFailAfter(-1); }
    ScopedMemoryFailure(const ScopedMemoryFailure&) = delete;
    ScopedMemoryFailure& operator=(const ScopedMemoryFailure&) = delete;
};

// A pool of items of one size, taken from chunks of `perChunk` items. Once a
// pool holds memoryLargeBlock bytes, its further chunks are large regions
// (MemoryLargeAlloc) of a quarter of what it holds, within 2 to 32 MiB:
// a drawing of a million edges then lies in a few hundred large pages.
// Freed items are reused last-in first-out. With flag chunkZeroFill every
// item comes zero-filled. The tag marks the pool's chunks for debugging.
//
// With flag chunkReorderWhenEmpty, a pool whose last item in use comes back,
// after at least half of what it holds has come back since it last did this,
// hands its items out again in the order of its memory, as a fresh pool
// does: freeing a large drawing leaves the items in the order they were
// freed, and the next drawing built from them reached its records all over
// memory (a contour build of 2,000 random lines took 40 % longer on reused
// items than on fresh ones).
class ChunkAlloc {
public:
    enum : int { chunkZeroFill = 0x1, chunkReorderWhenEmpty = 0x2 };

    ChunkAlloc(size_t itemSize, int perChunk, int flags, uint32_t tag);
    ~ChunkAlloc();
    ChunkAlloc(const ChunkAlloc&) = delete;
    ChunkAlloc& operator=(const ChunkAlloc&) = delete;

    void* Alloc();            // null when exhausted (below)
    void Free(void* item);    // null is ignored

    size_t ItemSize() const { return itemSize_; }
    uint32_t Tag() const { return tag_; }
    long InUse() const { return inUse_; }
    // Items in all chunks, and the chunks taken from large regions, for
    // tests and benchmarks.
    long Capacity() const { return capacity_; }
    long LargeChunks() const { return largeChunks_; }
    // Whether emptied pools with flag chunkReorderWhenEmpty hand their items
    // out in memory order again (on by default; off, freed items are always
    // reused last-in first-out, the reference the tests compare with). For
    // every pool of the process.
    static void SetReorderWhenEmpty(bool on);
    // At most `maxItems` items in use at once (negative: no limit).
    void SetLimit(long maxItems) { limit_ = maxItems; }

private:
    struct Chunk;
    struct FreeItem {
        FreeItem* next;
    };

    static size_t ChunkHeaderSize();
    bool AddChunk();
    void* AllocSlow();
    void Reorder();

    size_t itemSize_;
    int perChunk_;
    int flags_;
    uint32_t tag_;
    Chunk* chunks_ = nullptr;
    FreeItem* freeList_ = nullptr;
    long inUse_ = 0;
    long limit_ = -1;
    long chunkCount_ = 0;
    long capacity_ = 0;          // items in all chunks
    long largeChunks_ = 0;
    long freedSinceOrder_ = 0;   // frees since the items were last put in memory order
    // Items of the newest chunk not handed out yet, from fresh_ to
    // freshEnd_: they are taken in memory order once the free list is empty,
    // so that a chunk is written only as far as it is used.
    char* fresh_ = nullptr;
    char* freshEnd_ = nullptr;
};

// The common case in place (the pools hand out an item for every edge a
// paint makes): no cap, no fault injected, no zero fill and an item free.
// Everything else takes AllocSlow, which does the same in full.
inline void* ChunkAlloc::Alloc()
{
    if (!KESTO_POOL_POISON && limit_ < 0 && memory_detail::allocationsBeforeFailure < 0 && freeList_ && !(flags_ & chunkZeroFill)) {
        FreeItem* item = freeList_;
        freeList_ = item->next;
        ++inUse_;
        return item;
    }
    return AllocSlow();
}
