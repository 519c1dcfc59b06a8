// What kind of file a path names, which format version a document has, and
// the guarded file operations of the document layer (the advisory document
// lock and the checks before a recursive delete).
#pragma once

#include <cstdint>

#include "mivrel/String.h"

// ".ksa" in any letter case, or a file with the binary document's type and
// creator codes.
bool IsKsaFile(const CString& path);
// The extension is "xks" in any letter case ("doc.xks.bak" is not).
bool IsXksFile(const CString& path);
// An ".xks" path whose document reads as a version below 2.
bool IsXksVersion1File(const CString& path);
// The version of the document folder or package at `path` (a package file,
// a document folder, or the ".xks" file inside one), rounded to hundredths:
// -1 when the version text does not parse, 1.0 for a zip package without
// one. False when the path is no such document. The creator text is
// returned when asked for.
bool GetFileXksVersion(const CString& path, double& version, CString* creator);
// The file begins with the two bytes "PK".
bool IsAZipContainer(const CString& path);
// Why a file that opened as no document did not: it is not there, it is a
// package or binary document whose contents cannot be read (cut short or
// damaged), or it is of no known kind.
CString UnreadableDocumentReason(const char16_t* path);

// The format version of a stored schema character (-1: a new document, 130).
int KsaVersionOfChar(int schemaChar);
// The last schema character of a format version ('K' for 130 and for
// versions below 5).
int SchemaCharOfVersion(int version);

// A folder that a recursive delete may remove: an absolute path that is no
// symbolic link, not the root, not the home folder or the user's
// configuration folder, and not one of their ancestors.
bool IsSafeFolderToDelete(const CString& folder);
// Removes the folder with everything below it when IsSafeFolderToDelete
// allows it; links inside are removed, never followed.
bool DeleteFolderSafely(const CString& folder);

// An advisory lock on the document file: a descriptor (>= 0) holding a
// shared lock, or -1 when the file cannot be opened or locked.
int LockDocumentFile(const CString& path);
void UnlockDocumentFile(int lock);
