/*
 * Supplies zero-filled growable blocks, large mapped blocks and pools of equal-sized items. A
 * block carries its size in a hidden header, whereas a large block relies on the caller to give
 * the same size back when freeing it. A pool serves an item from its free list first, then from
 * the unused rest of its newest chunk, and adds a chunk only when both are empty. Blocks and pool
 * items draw on one shared failure counter, and one shared switch governs large pages for both
 * mapped blocks and pool chunks.
 */
#include "Geometry/Memory.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#if defined(__linux__)
#include <sys/mman.h>
#endif

#if KESTO_POOL_POISON
#include <cstdio>
#include <sanitizer/asan_interface.h>
#include <sanitizer/common_interface_defs.h>
#endif

long memory_detail::allocationsBeforeFailure = -1;

namespace {

bool reorderEmptiedPools = true;
bool largePages = true;

size_t LargeBlockSpan(size_t bytes)
{
    // Rounds up to whole large blocks: 3 MiB becomes 4 MiB, and 4 MiB stays as it is.
    return (bytes + memoryLargeBlock - 1) / memoryLargeBlock * memoryLargeBlock;
}

void PoolPoison(void* item, size_t size)
{
#if KESTO_POOL_POISON
    ASAN_POISON_MEMORY_REGION(item, size);
#else
    (void)item;
    (void)size;
#endif
}

void PoolUnpoison(void* item, size_t size)
{
#if KESTO_POOL_POISON
    ASAN_UNPOISON_MEMORY_REGION(item, size);
#else
    (void)item;
    (void)size;
#endif
}

// A second free of a pool item would hand it out twice.
void PoolCheckNotFree(const void* item, uint32_t tag)
{
#if KESTO_POOL_POISON
    if (__asan_address_is_poisoned(item)) {
        std::fprintf(stderr, "pool item %p (pool %08x) freed twice\n", item, tag);
        __sanitizer_print_stack_trace();
        std::abort();
    }
#else
    (void)item;
    (void)tag;
#endif
}

// Every block carries its size in front, so that SResize can zero the part
// it adds.
struct SBlockHeader {
    long size;
    long pad;   // keeps the payload 16-byte aligned
};

SBlockHeader* SBlockHeaderOf(void* block)
{
    // Undoes the `h + 1` of SAlloc and SResize, so it holds only for a non-null pointer that came
    // from them.
    return static_cast<SBlockHeader*>(block) - 1;
}

} // namespace

void MemoryFailAfter(long n)
{
    memory_detail::allocationsBeforeFailure = n;
}

bool MemoryTakeAllocation()
{
    // With a count of 2, two calls return false and bring it to 0. It then stays at 0, so the
    // third call and those after it return true until the count is set again.
    if (memory_detail::allocationsBeforeFailure < 0)
        return false;
    if (memory_detail::allocationsBeforeFailure == 0)
        return true;
    --memory_detail::allocationsBeforeFailure;
    return false;
}

int SAlloc(long size, void** block)
{
    if (size < 0)
        return memFullErr;
    // An empty block has no header and takes nothing from the failure counter.
    if (size == 0) {
        *block = nullptr;
        return 0;
    }
    if (MemoryTakeAllocation())
        return memFullErr;
    auto* h = static_cast<SBlockHeader*>(std::calloc(1, sizeof(SBlockHeader) + static_cast<size_t>(size)));
    if (!h)
        return memFullErr;
    h->size = size;
    *block = h + 1;
    return 0;
}

int SResize(long size, void** block)
{
    if (size < 0)
        return memFullErr;
    if (!*block)
        return SAlloc(size, block);
    if (size == 0) {
        SFree(*block);
        *block = nullptr;
        return 0;
    }
    SBlockHeader* old = SBlockHeaderOf(*block);
    if (size == old->size)
        return 0;
    // Only growth counts as an allocation, so shrinking a block still works while a fault is
    // injected.
    if (size > old->size && MemoryTakeAllocation())
        return memFullErr;
    // Read now, because realloc may release the old header. If realloc fails, the old block and
    // *block both stay valid.
    long oldSize = old->size;
    auto* h = static_cast<SBlockHeader*>(std::realloc(old, sizeof(SBlockHeader) + static_cast<size_t>(size)));
    if (!h)
        return memFullErr;
    // realloc leaves added bytes undefined. Growing from 10 to 16 bytes clears the 6 bytes from
    // offset 10.
    if (size > oldSize)
        std::memset(reinterpret_cast<char*>(h + 1) + oldSize, 0, static_cast<size_t>(size - oldSize));
    h->size = size;
    *block = h + 1;
    return 0;
}

void SFree(void* block)
{
    if (block)
        std::free(SBlockHeaderOf(block));
}

void* MemoryLargeAlloc(size_t bytes)
{
#if defined(__linux__)
    // The upper bound keeps the rounding and the extra block added below from overflowing.
    // MemoryLargeFree repeats this test to choose between munmap and free, so the two conditions
    // must stay the same.
    if (bytes >= memoryLargeBlock && bytes <= SIZE_MAX / 2) {
        // Mapped with room to spare and trimmed to an aligned span, so that
        // the whole block can lie in large pages.
        const size_t size = LargeBlockSpan(bytes);
        // One extra block guarantees an aligned span inside. For 2 MiB mapped at 5 MiB, the
        // mapping runs to 9 MiB; 6 to 8 MiB is kept, and the 1 MiB on either side is unmapped.
        const size_t span = size + memoryLargeBlock;
        void* mapped = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (mapped == MAP_FAILED)
            return nullptr;
        const auto start = reinterpret_cast<uintptr_t>(mapped);
        const uintptr_t aligned = (start + memoryLargeBlock - 1) & ~(uintptr_t{memoryLargeBlock} - 1);
        if (aligned > start)
            munmap(mapped, aligned - start);
        if (start + span > aligned + size)
            munmap(reinterpret_cast<void*>(aligned + size), start + span - (aligned + size));
        // The result is ignored because the advice affects only speed; the memory is usable
        // without it.
        if (largePages)
            madvise(reinterpret_cast<void*>(aligned), size, MADV_HUGEPAGE);
        return reinterpret_cast<void*>(aligned);
    }
#endif
    // Asking for at least one byte keeps a request of 0 from looking like a failure, since calloc
    // may return null for it.
    return std::calloc(1, bytes > 0 ? bytes : 1);
}

void MemoryLargeFree(void* block, size_t bytes)
{
    if (!block)
        return;
#if defined(__linux__)
    if (bytes >= memoryLargeBlock && bytes <= SIZE_MAX / 2) {
        munmap(block, LargeBlockSpan(bytes));
        return;
    }
#endif
    std::free(block);
}

void MemorySetLargePages(bool on)
{
    largePages = on;
}

bool MemoryLargePages()
{
    return largePages;
}

// Sits at the start of the memory it describes. `large` and `bytes` tell the destructor which
// function frees the chunk and with what size.
struct ChunkAlloc::Chunk {
    Chunk* next;
    uint32_t tag;
    bool large;      // a large region (MemoryLargeAlloc) rather than a C library block
    size_t bytes;    // of the whole chunk, header included
    size_t count;    // items
    // items follow, aligned to max_align_t
};

size_t ChunkAlloc::ChunkHeaderSize()
{
    return (sizeof(Chunk) + alignof(std::max_align_t) - 1) / alignof(std::max_align_t) * alignof(std::max_align_t);
}

namespace {

// Large regions grow with the pool: a quarter of what it holds, at most this.
constexpr size_t chunkLargestRegion = size_t{32} << 20;

} // namespace

// A free item stores the list link in its own memory, so it must have room for a pointer. Sizes
// are then rounded up to the alignment: where that is 16, a 40-byte item takes 48.
ChunkAlloc::ChunkAlloc(size_t itemSize, int perChunk, int flags, uint32_t tag)
    : itemSize_(std::max(itemSize, sizeof(FreeItem))), perChunk_(std::max(perChunk, 1)), flags_(flags), tag_(tag)
{
    // Items keep the alignment of the widest scalar.
    const size_t align = alignof(std::max_align_t);
    itemSize_ = (itemSize_ + align - 1) / align * align;
}

// Frees the chunks whole, so items still in use become invalid with the pool.
ChunkAlloc::~ChunkAlloc()
{
    while (chunks_) {
        Chunk* next = chunks_->next;
        if (chunks_->large)
            MemoryLargeFree(chunks_, chunks_->bytes);
        else
            std::free(chunks_);
        chunks_ = next;
    }
}

// Called when no fresh items remain, since fresh_ and freshEnd_ are overwritten with the new
// chunk's range.
bool ChunkAlloc::AddChunk()
{
    const size_t headerSize = ChunkHeaderSize();
    const size_t held = itemSize_ * static_cast<size_t>(capacity_);
    Chunk* chunk = nullptr;
    size_t bytes = 0;
    bool large = false;
    if (largePages && held >= memoryLargeBlock) {
        // A pool holding 40 MiB gets a 10 MiB region, one holding 2 MiB gets the 2 MiB minimum and
        // one holding 200 MiB the 32 MiB maximum. If the region can't be had, an ordinary chunk is
        // tried next.
        bytes = LargeBlockSpan(std::clamp(held / 4, memoryLargeBlock, chunkLargestRegion));
        chunk = static_cast<Chunk*>(MemoryLargeAlloc(bytes));
        large = chunk != nullptr;
    }
    if (!chunk) {
        bytes = headerSize + itemSize_ * static_cast<size_t>(perChunk_);
        chunk = static_cast<Chunk*>(std::malloc(bytes));
    }
    if (!chunk)
        return false;
    chunk->next = chunks_;
    chunk->tag = tag_;
    chunk->large = large;
    chunk->bytes = bytes;
    chunk->count = (bytes - headerSize) / itemSize_;
    chunks_ = chunk;
    ++chunkCount_;
    capacity_ += static_cast<long>(chunk->count);
    largeChunks_ += large ? 1 : 0;
    fresh_ = reinterpret_cast<char*>(chunk) + headerSize;
    freshEnd_ = fresh_ + itemSize_ * chunk->count;
    PoolPoison(fresh_, itemSize_ * chunk->count);
    return true;
}

void* ChunkAlloc::AllocSlow()
{
    // The cap is tested before the failure counter, so a request refused by the cap isn't counted
    // as an allocation.
    if (limit_ >= 0 && inUse_ >= limit_)
        return nullptr;
    if (MemoryTakeAllocation())
        return nullptr;
    if (!freeList_ && fresh_ == freshEnd_ && !AddChunk())
        return nullptr;
    void* item;
    if (freeList_) {
        FreeItem* f = freeList_;
        // The link lies inside the poisoned item, so the item must be unpoisoned before `next` is
        // read.
        PoolUnpoison(f, itemSize_);
        freeList_ = f->next;
        item = f;
    } else {
        item = fresh_;
        fresh_ += itemSize_;
        PoolUnpoison(item, itemSize_);
    }
    ++inUse_;
    // Cleared at each handout, because a reused item still holds its old data and the free list
    // link.
    if (flags_ & chunkZeroFill)
        std::memset(item, 0, itemSize_);
    return item;
}

void ChunkAlloc::Free(void* item)
{
    if (!item)
        return;
    PoolCheckNotFree(item, tag_);
    auto* f = static_cast<FreeItem*>(item);
    // The link overwrites the start of the item, and must be written before the item is poisoned.
    // The item has to come from this pool.
    f->next = freeList_;
    freeList_ = f;
    --inUse_;
    PoolPoison(f, itemSize_);
    ++freedSinceOrder_;
    // Amortised: the walk over every item follows at least half as many frees.
    if (inUse_ == 0 && (flags_ & chunkReorderWhenEmpty) && reorderEmptiedPools && 2 * freedSinceOrder_ >= capacity_)
        Reorder();
}

void ChunkAlloc::SetReorderWhenEmpty(bool on)
{
    reorderEmptiedPools = on;
}

// Threads every item onto the free list in chunk order, oldest chunk first
// and each chunk's items in order, as AddChunk hands them out.
void ChunkAlloc::Reorder()
{
    freedSinceOrder_ = 0;
    const size_t headerSize = ChunkHeaderSize();
    freeList_ = nullptr;
    fresh_ = freshEnd_ = nullptr;
    // Each push goes to the front, so both walks run backwards: chunks from newest to oldest,
    // items from last to first. With two chunks of 3 items, the older chunk's item 0 is pushed
    // last and handed out first.
    for (Chunk* chunk = chunks_; chunk; chunk = chunk->next) {
        char* items = reinterpret_cast<char*>(chunk) + headerSize;
        for (size_t i = chunk->count; i-- > 0;) {
            auto* f = reinterpret_cast<FreeItem*>(items + itemSize_ * i);
            PoolUnpoison(f, itemSize_);
            f->next = freeList_;
            freeList_ = f;
            PoolPoison(f, itemSize_);
        }
    }
}
