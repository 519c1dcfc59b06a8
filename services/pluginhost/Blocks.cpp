// The block allocator with its debug chain, the pool heap and the sorted
// string pool.
#include "services/pluginhost/HostPrivate.h"

#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

namespace {

constexpr std::size_t kHeaderSize = 28;
constexpr std::int32_t kHeapBlockBytes = 30000;
constexpr std::int32_t kSortBlockEntries = 250;

// The debug header in front of every block while debugging is on.
struct DebugHeader {
    const char* label;
    DebugHeader* older;
    DebugHeader* newer;
};
static_assert(sizeof(DebugHeader) <= kHeaderSize);

std::int32_t s_blockDebug = 0;
std::int32_t s_numBlocks = 0;
DebugHeader* s_firstBlock = nullptr;

using AllocateProc = void* (*)(std::size_t, void*);
using FreeProc = void (*)(void*, void*);
using ReallocateProc = void* (*)(void*, std::size_t, void*);

void* HostData()
{
    BRHostProcedures* procs = brGlobals().procs;
    return procs ? procs->hostData : nullptr;
}

DebugHeader* HeaderOf(void* block)
{
    return reinterpret_cast<DebugHeader*>(static_cast<unsigned char*>(block) - kHeaderSize);
}

void* CallerPointer(DebugHeader* header)
{
    return reinterpret_cast<unsigned char*>(header) + kHeaderSize;
}

void Link(DebugHeader* header, const char* label)
{
    header->label = label;
    header->older = s_firstBlock;
    header->newer = nullptr;
    if (s_firstBlock)
        s_firstBlock->newer = header;
    s_firstBlock = header;
}

void Unlink(DebugHeader* header)
{
    if (header == s_firstBlock)
        s_firstBlock = header->older;
    else if (header->newer)
        header->newer->older = header->older;
    if (header->older)
        header->older->newer = header->newer;
}

BRErr brAllocateBlock(AllocateProc allocate, std::size_t size, const char* label, void** out)
{
    *out = nullptr;
    const std::size_t extra = s_blockDebug ? kHeaderSize : 0;
    if (size > std::numeric_limits<std::size_t>::max() - extra)
        return brThrow(brerr::kOutOfMemory);
    void* raw = allocate(size + extra, HostData());
    if (!raw)
        return brThrow(brerr::kOutOfMemory);
    if (s_blockDebug) {
        auto* header = static_cast<DebugHeader*>(raw);
        Link(header, label);
        raw = CallerPointer(header);
    }
    ++s_numBlocks;
    *out = raw;
    return 0;
}

BRErr brFreeBlock(FreeProc free, void* block)
{
    if (!block)
        return 0;
    if (s_blockDebug) {
        DebugHeader* header = HeaderOf(block);
        Unlink(header);
        free(header, HostData());
    } else {
        free(block, HostData());
    }
    --s_numBlocks;
    return 0;
}

BRErr brReallocateBlock(ReallocateProc reallocate, void* block, std::size_t newSize, const char* label, void** out)
{
    *out = nullptr;
    if (!block && newSize == 0)
        return 0;
    if (!s_blockDebug) {
        void* result = reallocate(block, newSize, HostData());
        if (!result && newSize != 0)
            return brThrow(brerr::kOutOfMemory);
        if (!block && result)
            ++s_numBlocks;
        if (block && newSize == 0 && !result)
            --s_numBlocks;  // the block was given back
        *out = result;
        return 0;
    }
    if (newSize > std::numeric_limits<std::size_t>::max() - kHeaderSize)
        return brThrow(brerr::kOutOfMemory);
    if (!block) {
        void* raw = reallocate(nullptr, newSize + kHeaderSize, HostData());
        if (!raw)
            return brThrow(brerr::kOutOfMemory);
        auto* header = static_cast<DebugHeader*>(raw);
        Link(header, label);
        ++s_numBlocks;
        *out = CallerPointer(header);
        return 0;
    }
    DebugHeader* header = HeaderOf(block);
    Unlink(header);
    void* raw = reallocate(header, newSize + kHeaderSize, HostData());
    if (!raw) {
        Link(header, header->label);  // the old block stays valid and listed
        return brThrow(brerr::kOutOfMemory);
    }
    auto* moved = static_cast<DebugHeader*>(raw);
    Link(moved, label);
    *out = CallerPointer(moved);
    return 0;
}

BRHostProcedures& Procs()
{
    return *brGlobals().procs;
}

// ---- the pool heap
struct PoolHeapBlock {
    PoolHeapBlock* next;
    char* free;
    std::int32_t freeBytes;
    char storage[kHeapBlockBytes];
};

struct BRPoolHeap {
    PoolHeapBlock* head;
    std::int32_t count;
};

struct SortBlock {
    SortBlock* next;
    const char** entries;
    std::int32_t used;
    const char* storage[kSortBlockEntries];
};

} // namespace

struct BRStringPool {
    BRPoolHeap* heap;
    std::int32_t count;
    SortBlock* sortBlocks;
    std::int32_t sortBlockCount;
};

namespace {

BRErr brAllocatePoolHeap(BRPoolHeap** out)
{
    return brNew("an BRPoolHeap", out);
}

void brFreePoolHeap(BRPoolHeap* heap)
{
    if (!heap)
        return;
    for (PoolHeapBlock* block = heap->head; block;) {
        PoolHeapBlock* next = block->next;
        brIntFreeBlock(block);
        block = next;
    }
    brIntFreeBlock(heap);
}

BRErr brAddPoolData(BRPoolHeap* heap, const char* bytes, std::int32_t length, const char** out)
{
    *out = nullptr;
    PoolHeapBlock* block = heap->head;
    while (block && block->freeBytes < length)
        block = block->next;
    if (!block) {
        if (const BRErr error = brNew("a PoolHeapBlock", &block))
            return error;
        block->free = block->storage;
        block->freeBytes = kHeapBlockBytes;
        block->next = heap->head;
        heap->head = block;
        ++heap->count;
    }
    std::memcpy(block->free, bytes, static_cast<std::size_t>(length));
    *out = block->free;
    block->free += length;
    block->freeBytes -= length;
    return 0;
}

bool brIsAddressInPoolHeap(const BRPoolHeap* heap, const char* address)
{
    const auto at = reinterpret_cast<std::uintptr_t>(address);
    for (const PoolHeapBlock* block = heap->head; block; block = block->next)
        if (at >= reinterpret_cast<std::uintptr_t>(block->storage) && at < reinterpret_cast<std::uintptr_t>(block->free))
            return true;
    return false;
}

const char* EntryAt(const BRStringPool* pool, std::int32_t index)
{
    for (const SortBlock* block = pool->sortBlocks; block; block = block->next) {
        if (index < block->used)
            return block->entries[index];
        index -= block->used;
    }
    return nullptr;
}

BRErr makeGap(BRStringPool* pool, SortBlock* block, std::int32_t position, std::int32_t n, SortBlock** out)
{
    *out = nullptr;
    if (!block) {
        if (const BRErr error = brNew("a SortBlock", &block))
            return error;
        block->entries = block->storage;
        SortBlock** tail = &pool->sortBlocks;
        while (*tail)
            tail = &(*tail)->next;
        *tail = block;
        ++pool->sortBlockCount;
    }
    std::int32_t excess = block->used + n - kSortBlockEntries;
    if (excess < 0)
        excess = 0;
    if (excess > 0) {
        SortBlock* next = nullptr;
        if (const BRErr error = makeGap(pool, block->next, 0, excess, &next))
            return error;
        std::memcpy(next->entries, block->entries + (block->used - excess), sizeof(const char*) * excess);
    }
    const std::int32_t staying = block->used - excess;
    if (staying > position)
        std::memmove(block->entries + position + n, block->entries + position,
                     sizeof(const char*) * static_cast<std::size_t>(staying - position));
    block->used = block->used + n - excess;
    *out = block;
    return 0;
}

} // namespace

// ---------------------------------------------------------------------------

BRErr brIntAllocateBlock(std::size_t size, const char* label, void** out)
{
    const BRErr error = brAllocateBlock(Procs().intAllocate, size, label, out);
    if (!error)
        std::memset(*out, 0, size);
    return error;
}

BRErr brIntFreeBlock(void* block)
{
    return brFreeBlock(Procs().intFree, block);
}

BRErr brExtAllocateBlock(std::size_t size, const char* label, void** out)
{
    if (!out)
        return brerr::kParam;
    return brAllocateBlock(Procs().extAllocate, size, label, out);
}

BRErr brExtFreeBlock(void* block)
{
    return brFreeBlock(Procs().extFree, block);
}

BRErr brExtReallocateBlock(void* block, std::size_t size, const char* label, void** out)
{
    if (!out)
        return brerr::kParam;
    return brReallocateBlock(Procs().extReallocate, block, size, label, out);
}

BRErr brSetBlockDebug(std::int32_t enabled)
{
    if (s_numBlocks > 0)
        return brThrow(brerr::kCannotSwitchNow);
    s_blockDebug = enabled ? 1 : 0;
    return 0;
}

std::int32_t BRLiveBlockCount()
{
    return s_numBlocks;
}

BRErr defaultAllocateStringPool(BRStringPool** out)
{
    *out = nullptr;
    BRStringPool* pool = nullptr;
    if (const BRErr error = brNew("an BRStringPool", &pool))
        return error;
    if (const BRErr error = brAllocatePoolHeap(&pool->heap)) {
        brIntFreeBlock(pool);
        return error;
    }
    *out = pool;
    return 0;
}

BRErr defaultFreeStringPool(BRStringPool* pool)
{
    if (!pool)
        return 0;
    for (SortBlock* block = pool->sortBlocks; block;) {
        SortBlock* next = block->next;
        brIntFreeBlock(block);
        --pool->sortBlockCount;
        block = next;
    }
    brFreePoolHeap(pool->heap);
    brIntFreeBlock(pool);
    return 0;
}

BRErr defaultMakeWString(BRStringPool* pool, const char* string, const char** out)
{
    *out = nullptr;
    if (!string)
        return 0;
    if (!pool)
        pool = brGlobals().pool;
    if (!pool)
        return brThrow(brerr::kParam);
    if (brIsAddressInPoolHeap(pool->heap, string)) {
        *out = string;
        return 0;
    }
    std::int32_t insertAt = 0;
    std::int32_t low = 0;
    std::int32_t high = pool->count;
    while (pool->count > 0) {
        const std::int32_t middle = (low + high) / 2;
        const int order = std::strcmp(string, EntryAt(pool, middle));
        if (order == 0) {
            *out = EntryAt(pool, middle);
            return 0;
        }
        if (order > 0) {
            if (low == middle) {
                insertAt = high;
                break;
            }
            low = middle;
        } else {
            if (low == middle) {
                insertAt = low;
                break;
            }
            high = middle;
        }
    }
    // A pooled string lives in one heap block: longer ones are refused.
    const std::size_t length = std::strlen(string) + 1;
    if (length > static_cast<std::size_t>(kHeapBlockBytes))
        return brThrow(brerr::kParam);
    const char* copy = nullptr;
    if (const BRErr error = brAddPoolData(pool->heap, string, static_cast<std::int32_t>(length), &copy))
        return error;
    SortBlock* block = pool->sortBlocks;
    std::int32_t position = insertAt;
    while (block && position > block->used) {
        position -= kSortBlockEntries;
        block = block->next;
    }
    if (block && position == kSortBlockEntries) {
        block = block->next;
        position = 0;
    }
    SortBlock* gap = nullptr;
    if (const BRErr error = makeGap(pool, block, position, 1, &gap))
        return error;
    gap->entries[position] = copy;
    ++pool->count;
    *out = copy;
    return 0;
}

BRErr BRAllocateStringPool(BRStringPool** out)
{
    return Procs().allocateStringPool(out);
}

BRErr BRFreeStringPool(BRStringPool* pool)
{
    return Procs().freeStringPool(pool);
}

BRErr BRMakeWString(BRStringPool* pool, const char* string, const char** out)
{
    if (!brGlobals().procs) {
        *out = nullptr;
        return brerr::kParam;
    }
    if (!pool)
        pool = brGlobals().pool;
    const BRErr error = Procs().makeWString(pool, string, out);
    if (error)
        *out = nullptr;
    return error;
}

const char* brPooled(const char* string)
{
    const char* out = nullptr;
    BRMakeWString(nullptr, string, &out);
    return out;
}

// ---- the suites of this layer

namespace {

BRErr GetBlockDebugEnabled(std::int32_t* out)
{
    *out = s_blockDebug;
    return 0;
}

BRErr GetFirstBlock(void** out)
{
    *out = nullptr;
    if (!s_blockDebug)
        return brThrow(brerr::kDebugNotEnabled);
    *out = s_firstBlock ? CallerPointer(s_firstBlock) : nullptr;
    return 0;
}

BRErr GetNextBlock(void* block, void** out)
{
    *out = nullptr;
    if (!s_blockDebug)
        return brThrow(brerr::kDebugNotEnabled);
    DebugHeader* older = block ? HeaderOf(block)->older : nullptr;
    *out = older ? CallerPointer(older) : nullptr;
    return 0;
}

BRErr GetBlockDebug(void* block, const char** out)
{
    *out = nullptr;
    if (!s_blockDebug)
        return brThrow(brerr::kDebugNotEnabled);
    *out = block ? HeaderOf(block)->label : nullptr;
    return 0;
}

} // namespace

const BRBlocksSuite& BRBlocksSuiteProcs()
{
    static const BRBlocksSuite suite{&brExtAllocateBlock, &brExtFreeBlock, &brExtReallocateBlock};
    return suite;
}

const BRBlockDebugSuite& BRBlockDebugSuiteProcs()
{
    static const BRBlockDebugSuite suite{&GetBlockDebugEnabled, &brSetBlockDebug, &GetFirstBlock, &GetNextBlock,
                                         &GetBlockDebug};
    return suite;
}

const BRStringsSuite& BRStringsSuiteProcs()
{
    static const BRStringsSuite suite{&BRAllocateStringPool, &BRFreeStringPool, &BRMakeWString};
    return suite;
}

std::vector<std::vector<const char*>> brPoolLayout(const BRStringPool* pool)
{
    std::vector<std::vector<const char*>> layout;
    for (const SortBlock* block = pool ? pool->sortBlocks : nullptr; block; block = block->next)
        layout.emplace_back(block->entries, block->entries + block->used);
    return layout;
}
