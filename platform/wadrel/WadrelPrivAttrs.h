// Interface 2 of the library: private attribute sets, the generic attributes
// of prototype elements. A set is a list of name and value texts; the
// library owns it, the program holds its handle.
//   word 1  release(handle) -> status
//   word 2  create(handle out) -> status
//   word 3  set(handle, name, value) -> status (replaces a value of the same name)
//   word 4  get(handle, name, value out) -> status (1 when the name is absent)
//   word 5  count(handle, count out) -> status
//   word 6  at(handle, index, name out, value out) -> status (1 outside the list)
//   words 7 and 8 answer 2.
// Texts handed out stay valid until the set changes or is released.
#pragma once

#include "wadrel/Wadrel.h"

#include <cstdint>

namespace wadrel::privattrs {

constexpr int kRelease = 1, kCreate = 2, kSet = 3, kGet = 4, kCount = 5, kAt = 6;
using ReleaseFn = int32_t (*)(void* handle);
using CreateFn = int32_t (*)(void** handle);
using SetFn = int32_t (*)(void* handle, const char* name, const char* value);
using GetFn = int32_t (*)(void* handle, const char* name, const char** value);
using CountFn = int32_t (*)(void* handle, int32_t* count);
using AtFn = int32_t (*)(void* handle, int32_t index, const char** name, const char** value);

// The table of interface 2.
const WadrelWord* Table();

}  // namespace wadrel::privattrs
