/*
 * Hands out zero-filled heap blocks whose handle points at a hidden header with the size and lock
 * count, while GlobalLock returns the address of the bytes behind it.
 */
#include "mivrel/GlobalMemory.h"

#include <new>

namespace {

// The block's header; the bytes follow it.
struct Block
{
    std::size_t size;
    unsigned locks;
};

// Rounds the header up to the strictest alignment so the bytes after it suit any ordinary type:
// with 16-byte alignment, a 12-byte header would take 16.
constexpr std::size_t kHeader = (sizeof(Block) + alignof(std::max_align_t) - 1) / alignof(std::max_align_t) *
                                alignof(std::max_align_t);

Block* BlockOf(MemoryHandle handle)
{
    return static_cast<Block*>(handle);
}

} // namespace

MemoryHandle GlobalAlloc(unsigned, std::size_t size)
{
    if (size > static_cast<std::size_t>(-1) - kHeader)
        return nullptr;
    auto* raw = new (std::nothrow) unsigned char[kHeader + size]();
    if (!raw)
        return nullptr;
    auto* block = new (raw) Block{size, 0};
    return block;
}

std::size_t GlobalSize(MemoryHandle handle)
{
    return handle ? BlockOf(handle)->size : 0;
}

void* GlobalLock(MemoryHandle handle)
{
    if (!handle || BlockOf(handle)->size == 0)
        return nullptr;
    ++BlockOf(handle)->locks;
    return static_cast<unsigned char*>(handle) + kHeader;
}

// True means the block is still locked: after two locks, the first unlock returns true and the
// second false.
bool GlobalUnlock(MemoryHandle handle)
{
    if (!handle || BlockOf(handle)->locks == 0)
        return false;
    return --BlockOf(handle)->locks != 0;
}

MemoryHandle GlobalFree(MemoryHandle handle)
{
    if (handle) {
        BlockOf(handle)->~Block();
        delete[] static_cast<unsigned char*>(handle);
    }
    return nullptr;
}
