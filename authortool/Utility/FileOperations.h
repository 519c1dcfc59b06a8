// File operations on UTF-16 paths. None of them throws: failures answer
// false (or nothing), as each line says.
#pragma once

#include <vector>

#include "mivrel/String.h"

struct CFileStatus;
namespace revozodod::filesupport {
class Dir;
}
namespace revozodod::utility {
class UTF16OutputStream;
}

namespace SketchUtilities {

using LogStream = revozodod::utility::UTF16OutputStream;

// A file or a folder exists at the path ("." and ".." resolved first); "" is
// never there.
bool FileExists(const CString& path);
bool IsFolder(const CString& path);

// Copies the file to `dst` (dst's folder, dst's name), replacing what is
// there (a folder is copied with its whole content); a log first gets
// "[copy]" and the destination.
bool CopyFile(const CString& src, const CString& dst, LogStream* log = nullptr);
// Deletes the file: "" or a missing file does nothing; a read-only file only
// with `unlock` (made writable first). True when the file was deleted.
bool FileDelete(const CString& path, bool unlock);
// Deletes a file, or a folder with everything below it.
bool DeleteDeep(const CString& path);
// False when anything is at `dst`; else renames.
bool MoveFile(const CString& src, const CString& dst);
bool GetFileStatus(const CString& path, CFileStatus& status);

// Four-character type and creator codes, kept in extended attributes.
// Get: false when the file is missing; codes it lacks read as 0.
// Set: a zero code leaves that code; false when the file is missing or a
// code cannot be stored on a file system that keeps them.
bool GetFileTypeAndCreator(const CString& path, unsigned& type, unsigned& creator);
bool SetFileTypeAndCreator(const CString& path, unsigned type, unsigned creator);

// The read-only state: no write permission for anyone.
bool IsFileLocked(const CString& path);
bool UnlockFile(const CString& path);
// Files can be created in the folder.
bool IsPathWriteable(const CString& folder);
// False when `first` is missing, true when `second` is, else whether first
// was modified later.
bool IsFileNewer(const char16_t* first, const char16_t* second);
// The target of a symbolic link, else the path.
CString ResolveShortcut(const CString& path);

// Appends full paths of the folder's sub-folders (folders) and then files
// (files), not recursive, in listing order, keeping names whose extension
// (from the last ".") equals `extension` ignoring case ("" keeps all), at
// most `max` (-1 no limit). Returns the count taken; 0 for a missing folder.
int ReadDocumentListFromDisk(const revozodod::filesupport::Dir& folder, bool files, bool folders,
                             std::vector<CString>& out, const CString& extension, int max);

// 3 for EF BB BF, 2 for FF FE, else 0.
int GetBOMSize(const unsigned char* bytes, int length);

// ".ksa" in any letter case, or a file whose type and creator codes are
// those of binary documents.
bool IsKsaFile(const CString& path);

// Copies a folder tree into `dst` (created), replacing files; nothing when
// `src` is missing. A destination inside the source is refused with a
// message. The five flags and the cache are accepted and not used.
bool CopyDeep(const CString& src, const CString& dst, bool, bool, bool, bool, bool, LogStream* log = nullptr,
              void* firstRunCache = nullptr);

}  // namespace SketchUtilities

void RecursiveCreateDirectory(const revozodod::filesupport::Dir& folder);

// The binary document's type and creator codes.
constexpr unsigned kKsaFileType = 0x52545120;     // "RTQ "
constexpr unsigned kKsaFileCreator = 0x56524E42;  // "VRNB"
