// Movable memory blocks of the class library: a handle names a block of a
// size fixed at allocation; its bytes are reached between GlobalLock and
// GlobalUnlock. Blocks are freed with GlobalFree.
#pragma once

#include <cstddef>

using MemoryHandle = void*;

// Allocation flags: kMemoryMovable (2) asks for a movable block,
// kMemoryZeroed for zeroed bytes (blocks are always zeroed here).
constexpr unsigned kMemoryFixed = 0x0000;
constexpr unsigned kMemoryMovable = 0x0002;
constexpr unsigned kMemoryZeroed = 0x0040;

// A new block of `size` bytes; null when it cannot be had.
MemoryHandle GlobalAlloc(unsigned flags, std::size_t size);
// The block's size; 0 for null.
std::size_t GlobalSize(MemoryHandle handle);
// The block's bytes (null for null or an empty block); each lock is matched
// by an unlock.
void* GlobalLock(MemoryHandle handle);
// True while other locks remain.
bool GlobalUnlock(MemoryHandle handle);
// Frees the block; answers null.
MemoryHandle GlobalFree(MemoryHandle handle);
