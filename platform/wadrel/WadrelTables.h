// The function forms behind the words of the library's tables.
//
// Tables asked for by number (Wadrel_GetAPI) count their own length in word 0.
// The stream tables that the library hands out with each stream, and the
// tables that the program hands to the library with its own objects, count
// only the entries that follow word 0. Every stream, file and container
// entry takes its object (the library's stream handle, or the program's
// object) as the first parameter and answers an int32 status.
#pragma once

#include "wadrel/Wadrel.h"
#include "wadrel/WadrelStorage.h"

#include <cstddef>
#include <cstdint>

namespace xqelt {
class QELTError;
}
namespace wadr {
class IXKSRefCheck;
}

namespace wadrel {

using Error = xqelt::QELTError;

// Casts a table word to the function form it holds.
template <class F>
inline F WordAs(WadrelWord word)
{
    return reinterpret_cast<F>(const_cast<void*>(word));
}
template <class F>
inline WadrelWord AsWord(F function)
{
    return reinterpret_cast<WadrelWord>(function);
}

// Interface 1: containers.
namespace containers {
constexpr int kOpen = 7;         // (path, mode, handle out, file system, doc name, file system table)
constexpr int kSaveAs = 8;       // (handle, save path, new doc name, old doc name)
constexpr int kClose = 9;        // (handle)
constexpr int kOpenCustom = 17;  // (container, container table, mode, handle out, doc name)
using OpenFn = Error* (*)(const char* path, int32_t mode, void** handle, void* fileSystem, const char* docName,
                          const WadrelWord* fileSystemTable);
using SaveAsFn = Error* (*)(void* handle, const char* savePath, const char* newDocName, const char* oldDocName);
using CloseFn = Error* (*)(void* handle);
using OpenCustomFn = Error* (*)(void* container, const WadrelWord* containerTable, int32_t mode, void** handle,
                                const char* docName);
}  // namespace containers

// Interface 4: one open container. The handle is always the first argument.
namespace file {
constexpr int kParseXMLFile = 3;
constexpr int kCreateWriter = 4;
constexpr int kDeleteWriter = 5;
constexpr int kAddFolder = 7;
constexpr int kDeleteFolder = 8;
constexpr int kMoveFolder = 9;
constexpr int kCopyFolder = 10;
constexpr int kNextFolderItem = 11;
constexpr int kFindFolderItem = 12;
constexpr int kOpenReadAsset = 13;
constexpr int kOpenReadAssetItem = 14;
constexpr int kOpenWriteAsset = 15;
constexpr int kOpenWriteAssetItem = 16;
constexpr int kOpenReadReserved = 18;
constexpr int kOpenWriteReserved = 19;
constexpr int kCheckReferences = 20;
constexpr int kCheckAssets = 21;
constexpr int kPreParseVersion = 23;
constexpr int kParseXKSWithVeldspar = 26;
constexpr int kCreateXKSWriterWithVeldspar = 27;
constexpr int kDeleteVeldsparWriter = 28;
constexpr int kParseVeldsparStream = 29;
constexpr int kCreateVeldsparStreamWriter = 30;
constexpr int kParseReservedFile = 31;
constexpr int kCreateJSXWriter = 32;
constexpr int kDeleteJSXWriter = 33;

using Item = wadr::IKSItem;
using AddFolderFn = Error* (*)(void* h, const char* path, Item** out, int32_t root);
using DeleteFolderFn = Error* (*)(void* h, Item* item);
using MoveFolderFn = Error* (*)(void* h, Item* item, const char* newPath, int32_t root);
using CopyFolderFn = Error* (*)(void* h, Item* item, const char* path, Item** out, int32_t flag, int32_t root);
using NextFolderItemFn = Error* (*)(void* h, Item* item, Item** next, int32_t root);
using FindFolderItemFn = Error* (*)(void* h, const char* path, Item** out, int32_t root);
// The stream table argument points at the caller's table; the library may
// make it point at a table of its own instead.
using OpenReadAssetFn = Error* (*)(void* h, const char* path, void** stream, const WadrelWord** table, int32_t root);
using OpenReadAssetItemFn = Error* (*)(void* h, Item* item, void** stream, const WadrelWord** table);
using OpenWriteAssetFn = Error* (*)(void* h, const char* path, void** stream, const WadrelWord** table,
                                    const char* mimeType, int32_t flag, int32_t method, int32_t root,
                                    const uint32_t* modStamp, int32_t flag2);
using OpenWriteAssetItemFn = Error* (*)(void* h, Item* item, void** stream, const WadrelWord** table, int32_t method,
                                        const uint32_t* modStamp, int32_t flag);
using OpenReadReservedFn = Error* (*)(void* h, int32_t kind, void** stream, const WadrelWord** table);
using OpenWriteReservedFn = Error* (*)(void* h, int32_t kind, void** stream, const WadrelWord** table,
                                       int32_t method, const uint32_t* modStamp);
using CheckFn = Error* (*)(void* h, void* check, const char* path, const WadrelWord* checkTable);
// Seven outputs: version text, application name, platform, creator
// description, major, minor and build numbers. Texts stay valid until the
// next pre-parse or the container's close.
using PreParseVersionFn = Error* (*)(void* h, const char* path, const char** version, const char** application,
                                     const char** platform, const char** creator, int32_t* major, int32_t* minor,
                                     int32_t* build);
using ParseReservedFileFn = Error* (*)(void* h, int32_t kind, void** tree);
}  // namespace file

// Interface 13: a reserved XML file read as tags and values.
namespace xmltree {
constexpr int kRelease = 1;
constexpr int kTagCount = 3;
constexpr int kTagByIndex = 4;
constexpr int kValueAsBoolean = 5;
constexpr int kValueAsInteger = 6;
constexpr int kValueAsDouble = 7;
using AddAttributeFn = int32_t (*)(void* clientData, const char* name, const char* value);
using ReleaseFn = Error* (*)(void* tree);
using TagCountFn = Error* (*)(void* tree, int32_t* count);
using TagByIndexFn = Error* (*)(void* tree, int32_t index, const char** name, const char** value,
                                int32_t* attributeCount, void* clientData, AddAttributeFn addAttribute);
using ValueAsBooleanFn = Error* (*)(void* tree, const char* key, int32_t* value);
using ValueAsIntegerFn = Error* (*)(void* tree, const char* key, int32_t* value);
using ValueAsDoubleFn = Error* (*)(void* tree, const char* key, double* value);
}  // namespace xmltree

// Stream tables: word 0 is the number of entries that follow.
namespace instream {
constexpr int kEntries = 9;
using DeleteFn = int32_t (*)(void* s);
using ReadFn = int32_t (*)(void* s, uint8_t* buffer, size_t length, size_t* count);
using CurPosFn = int32_t (*)(void* s, uint64_t* position);
using IdFn = int32_t (*)(void* s, const char** id);
using PositionableFn = int32_t (*)(void* s, int32_t* positionable);
using SetPosFn = int32_t (*)(void* s, uint64_t position);
using ProgressFn = int32_t (*)(void* s, size_t n, size_t* value);
using AbortFn = int32_t (*)(void* s);
}  // namespace instream

namespace outstream {
constexpr int kEntries = 6;
using DeleteFn = int32_t (*)(void* s);
using WriteFn = int32_t (*)(void* s, const uint8_t* buffer, size_t length, size_t* count);
using FlushFn = int32_t (*)(void* s);
using IdFn = int32_t (*)(void* s, const char** id);
using AbortFn = int32_t (*)(void* s);
}  // namespace outstream

// Program file tables (word 0: 12 entries) and file system tables (5).
namespace qfile {
using DeleteFn = int32_t (*)(void* f);
using GetModeFn = int32_t (*)(void* f, int32_t* mode);
using CloseFn = int32_t (*)(void* f, bool* ok);
using ReadFn = int32_t (*)(void* f, void* buffer, int32_t length, int32_t* count, bool* ok);
using WriteFn = int32_t (*)(void* f, const void* buffer, int32_t length, bool* ok);
using SeekFn = int32_t (*)(void* f, int64_t offset, int32_t origin, bool* ok);
using TellFn = int32_t (*)(void* f, int64_t* position, bool* ok);
using FlushFn = int32_t (*)(void* f, bool* ok);
using TruncateFn = int32_t (*)(void* f, int64_t length, bool* ok);
using GetFileSystemFn = int32_t (*)(void* f, void** fileSystem, const WadrelWord** table);
using GetNameFn = int32_t (*)(void* f, const char** name);
using GetCapabilitiesFn = int32_t (*)(void* f, int32_t* capabilities);
}  // namespace qfile

namespace qfs {
using DeleteFn = int32_t (*)(void* fs);
using OpenFileFn = int32_t (*)(void* fs, const char* name, int32_t mode, void** file, const WadrelWord** table);
using CreateTempFileFn = int32_t (*)(void* fs, void** file, const WadrelWord** table);
using ReopenTempFileFn = int32_t (*)(void* fs, const char* name, int32_t mode, void** file,
                                     const WadrelWord** table);
using DeleteTempFileFn = int32_t (*)(void* fs, const char* name, bool* ok);
}  // namespace qfs

// Program custom container tables (word 0: 14 entries) and entry tables (12).
namespace ccontainer {
using DeleteFn = int32_t (*)(void* c);
using GetIDFn = int32_t (*)(void* c, const void** id);
using SaveAsFn = int32_t (*)(void* c, const void* id);
using CloseFn = int32_t (*)(void* c);
using GetMIMEFn = int32_t (*)(void* c, const char** type);
using SetMIMEFn = int32_t (*)(void* c, const char* type);
using ExistsFn = int32_t (*)(void* c, const char* path, int32_t* type);
using GetEntryFn = int32_t (*)(void* c, const char* path, void** entry, const WadrelWord** table, bool mustExist);
using WalkFn = int32_t (*)(void* c, void** entry, const WadrelWord** table);
using DeleteDirFn = int32_t (*)(void* c, const char* path);
using MoveDirFn = int32_t (*)(void* c, const char* from, const char* to);
using CopyDirFn = int32_t (*)(void* c, const char* from, const char* to, bool flag);
}  // namespace ccontainer

namespace centry {
using DeleteFn = int32_t (*)(void* e);
using GetTypeFn = int32_t (*)(void* e, int32_t* type);
using GetNameFn = int32_t (*)(void* e, const char** name);
using RemoveFn = int32_t (*)(void* e);
using CreateFn = int32_t (*)(void* e);
using GetSizeFn = int32_t (*)(void* e, uint64_t* size);
using SetCompressionFn = int32_t (*)(void* e, int32_t compression);
using OpenInFn = int32_t (*)(void* e, void** stream, const WadrelWord** table);
using OpenOutFn = int32_t (*)(void* e, void** stream, const WadrelWord** table, const uint32_t* modStamp, bool flag);
using GetModDateFn = int32_t (*)(void* e, uint32_t* stamp);
using GetCRCFn = int32_t (*)(void* e, uint32_t* crc);
// Word numbers of the entry table (the stream openers come before the date
// and the CRC, unlike the interface's slot order).
constexpr int kDelete = 1, kGetType = 2, kGetName = 3, kRemove = 4, kCreate = 5, kGetSize = 6,
              kGetCompressedSize = 7, kSetCompression = 8, kOpenInput = 9, kOpenOutput = 10, kGetModDate = 11,
              kGetCRC = 12;
}  // namespace centry

namespace ccontainer {
constexpr int kDelete = 1, kGetID = 2, kSaveAs = 3, kClose = 4, kGetMIME = 5, kSetMIME = 6, kExists = 7,
              kGetDirectory = 8, kGetFile = 9, kFirst = 10, kNext = 11, kDeleteDir = 12, kMoveDir = 13,
              kCopyDir = 14;
}

namespace refcheck {
using CheckFn = int32_t (*)(void* check, int32_t kind, uint64_t a, uint64_t b, const char* path);
}

}  // namespace wadrel
