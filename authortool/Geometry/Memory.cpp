#include "Geometry/Memory.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#if KESTO_POOL_POISON
#include <cstdio>
#include <sanitizer/asan_interface.h>
#include <sanitizer/common_interface_defs.h>
#endif

long memory_detail::allocationsBeforeFailure = -1;

namespace {

bool reorderEmptiedPools = true;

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
    return static_cast<SBlockHeader*>(block) - 1;
}

} // namespace

void MemoryFailAfter(long n)
{
    memory_detail::allocationsBeforeFailure = n;
}

bool MemoryTakeAllocation()
{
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
    if (size > old->size && MemoryTakeAllocation())
        return memFullErr;
    long oldSize = old->size;
    auto* h = static_cast<SBlockHeader*>(std::realloc(old, sizeof(SBlockHeader) + static_cast<size_t>(size)));
    if (!h)
        return memFullErr;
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

struct ChunkAlloc::Chunk {
    Chunk* next;
    uint32_t tag;
    // items follow, aligned to max_align_t
};

ChunkAlloc::ChunkAlloc(size_t itemSize, int perChunk, int flags, uint32_t tag)
    : itemSize_(std::max(itemSize, sizeof(FreeItem))), perChunk_(std::max(perChunk, 1)), flags_(flags), tag_(tag)
{
    // Items keep the alignment of the widest scalar.
    const size_t align = alignof(std::max_align_t);
    itemSize_ = (itemSize_ + align - 1) / align * align;
}

ChunkAlloc::~ChunkAlloc()
{
    while (chunks_) {
        Chunk* next = chunks_->next;
        std::free(chunks_);
        chunks_ = next;
    }
}

bool ChunkAlloc::AddChunk()
{
    const size_t headerSize = (sizeof(Chunk) + alignof(std::max_align_t) - 1) / alignof(std::max_align_t) * alignof(std::max_align_t);
    auto* chunk = static_cast<Chunk*>(std::malloc(headerSize + itemSize_ * static_cast<size_t>(perChunk_)));
    if (!chunk)
        return false;
    chunk->next = chunks_;
    chunk->tag = tag_;
    chunks_ = chunk;
    ++chunkCount_;
    char* items = reinterpret_cast<char*>(chunk) + headerSize;
    // Thread the items onto the free list so that the first item is handed out first.
    for (int i = perChunk_ - 1; i >= 0; --i) {
        auto* f = reinterpret_cast<FreeItem*>(items + itemSize_ * static_cast<size_t>(i));
        f->next = freeList_;
        freeList_ = f;
        PoolPoison(f, itemSize_);
    }
    return true;
}

void* ChunkAlloc::AllocSlow()
{
    if (limit_ >= 0 && inUse_ >= limit_)
        return nullptr;
    if (MemoryTakeAllocation())
        return nullptr;
    if (!freeList_ && !AddChunk())
        return nullptr;
    FreeItem* item = freeList_;
    PoolUnpoison(item, itemSize_);
    freeList_ = item->next;
    ++inUse_;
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
    f->next = freeList_;
    freeList_ = f;
    --inUse_;
    PoolPoison(f, itemSize_);
    ++freedSinceOrder_;
    // Amortised: the walk over every item follows at least half as many frees.
    if (inUse_ == 0 && (flags_ & chunkReorderWhenEmpty) && reorderEmptiedPools && 2 * freedSinceOrder_ >= chunkCount_ * perChunk_)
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
    const size_t headerSize = (sizeof(Chunk) + alignof(std::max_align_t) - 1) / alignof(std::max_align_t) * alignof(std::max_align_t);
    freeList_ = nullptr;
    for (Chunk* chunk = chunks_; chunk; chunk = chunk->next) {
        char* items = reinterpret_cast<char*>(chunk) + headerSize;
        for (int i = perChunk_ - 1; i >= 0; --i) {
            auto* f = reinterpret_cast<FreeItem*>(items + itemSize_ * static_cast<size_t>(i));
            PoolUnpoison(f, itemSize_);
            f->next = freeList_;
            freeList_ = f;
            PoolPoison(f, itemSize_);
        }
    }
}
