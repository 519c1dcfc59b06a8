/*
 * Keeps sets of name and value texts behind opaque handles and offers them as a table of function
 * words. A caller creates a set, fills it, reads it by name or by index, and must release it
 * through the table. The functions return 0 on success and 1 for a null argument, an absent name
 * or an index out of range.
 */
#include "wadrel/WadrelPrivAttrs.h"

#include <string>
#include <utility>
#include <vector>

namespace wadrel::privattrs {

namespace {

struct AttrSet {
    std::vector<std::pair<std::string, std::string>> values;
};

int32_t SetRelease(void* handle)
{
    delete static_cast<AttrSet*>(handle);
    return 0;
}

int32_t SetCreate(void** handle)
{
    if (handle == nullptr) {
        return 1;
    }
    *handle = new AttrSet();
    return 0;
}

// Setting a name again replaces its value in place, so names stay unique and keep the position of
// their first setting. A null value is stored as an empty text.
int32_t SetValue(void* handle, const char* name, const char* value)
{
    if (handle == nullptr || name == nullptr) {
        return 1;
    }
    auto& values = static_cast<AttrSet*>(handle)->values;
    for (auto& [n, v] : values) {
        if (n == name) {
            v = value != nullptr ? value : "";
            return 0;
        }
    }
    values.emplace_back(name, value != nullptr ? value : "");
    return 0;
}

// The returned pointer belongs to the set and should not be used after the next change or the
// release.
int32_t GetValue(void* handle, const char* name, const char** value)
{
    if (handle == nullptr || name == nullptr || value == nullptr) {
        return 1;
    }
    for (const auto& [n, v] : static_cast<AttrSet*>(handle)->values) {
        if (n == name) {
            *value = v.c_str();
            return 0;
        }
    }
    return 1;
}

int32_t CountValues(void* handle, int32_t* count)
{
    if (handle == nullptr || count == nullptr) {
        return 1;
    }
    *count = int32_t(static_cast<AttrSet*>(handle)->values.size());
    return 0;
}

int32_t ValueAt(void* handle, int32_t index, const char** name, const char** value)
{
    if (handle == nullptr || name == nullptr || value == nullptr) {
        return 1;
    }
    const auto& values = static_cast<AttrSet*>(handle)->values;
    if (index < 0 || size_t(index) >= values.size()) {
        return 1;
    }
    *name = values[size_t(index)].first.c_str();
    *value = values[size_t(index)].second.c_str();
    return 0;
}

int32_t NotUsed()
{
    return 2;
}

}  // namespace

const WadrelWord* Table()
{
    // Word 0 holds the length of the table, and the two unused words still have a callable
    // function.
    static const WadrelWord table[9] = {
        reinterpret_cast<WadrelWord>(uintptr_t(9)),
        reinterpret_cast<WadrelWord>(&SetRelease),
        reinterpret_cast<WadrelWord>(&SetCreate),
        reinterpret_cast<WadrelWord>(&SetValue),
        reinterpret_cast<WadrelWord>(&GetValue),
        reinterpret_cast<WadrelWord>(&CountValues),
        reinterpret_cast<WadrelWord>(&ValueAt),
        reinterpret_cast<WadrelWord>(&NotUsed),
        reinterpret_cast<WadrelWord>(&NotUsed),
    };
    return table;
}

}  // namespace wadrel::privattrs
