// Entry points of the document-folder format library.
//
// The library exports two C functions; everything else is reached through
// tables of pointer-sized words asked for by number. Word 0 of such a table
// holds the table's length in words, itself included; entry n is word n.
// Tables belong to the library and live until the process ends.
#pragma once

#include <cstddef>
#include <cstdint>

// One word of a function table: a function's address or a count.
using WadrelWord = const void*;

extern "C" {

// Hands out the table of interface `id`; 0 for success. An unknown id
// answers kWadrelStatusUnknownAPI and leaves `table` untouched.
int32_t Wadrel_GetAPI(int32_t id, const WadrelWord** table);

// Reports the library's version. Only the fourth parameter matters to the
// clients: it receives a pointer to the version record.
int32_t Wadrel_GetVersion(const void** reserved1, const void** reserved2, const void** reserved3,
                          const void** versionRecord);
}

namespace wadrel {

// Statuses of Wadrel_GetAPI.
constexpr int32_t kStatusOK = 0;
constexpr int32_t kStatusUnknownAPI = 2;
// Answered by clients that find a table shorter than they need.
constexpr int32_t kStatusTableTooShort = 6;

// Interface ids and the lengths of their tables (word 0 included).
enum APIId : int32_t {
    kAPIContainers = 1,    // opening, saving and closing containers
    kAPIPrivAttrs = 2,     // private attribute sets of prototype elements
    kAPIFile = 4,          // one open container: folders, assets, reserved files
    kAPIXKSWriter = 6,     // the document writer's element functions
    kAPIVeldsparWriter = 10,
    kAPIXmlTree = 13,      // reserved XML files read as tags and values
    kAPIJSXWriter = 14,
};
constexpr int kContainersTableLength = 24;
constexpr int kPrivAttrsTableLength = 9;
constexpr int kFileTableLength = 34;
constexpr int kXKSWriterTableLength = 222;
constexpr int kVeldsparWriterTableLength = 29;
constexpr int kXmlTreeTableLength = 8;
constexpr int kJSXWriterTableLength = 208;

// The version record: unsigned 32-bit words at byte offsets 20 and 24.
struct VersionRecord {
    uint32_t words[5];        // offsets 0 to 16, reserved
    uint32_t libraryVersion;  // offset 20
    uint32_t formatVersion;   // offset 24
    uint32_t reserved;
};
static_assert(offsetof(VersionRecord, libraryVersion) == 20);
static_assert(offsetof(VersionRecord, formatVersion) == 24);

// What the clients require of the version record.
constexpr uint32_t kMinimumLibraryVersion = 0x2040068;   // word 20 not below
constexpr uint32_t kFormatVersionFloor = 0x2000021;      // word 24 above

}  // namespace wadrel
