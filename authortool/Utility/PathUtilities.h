// Path and file-name text.
//
// Paths are UTF-16 texts whose components are separated by "/"; splitting also
// accepts "\" so that paths written on other systems (documents, settings
// files) resolve the same way. A path that begins with two "\" is a UNC path:
// its first component names a server. Nothing here touches the file system.
#pragma once

#include <string>
#include <vector>

#include "mivrel/String.h"

// The path separator of this system: "/".
CString GetPathDivider();

// Keeps the text up to and including its last "/"; a text whose last "/" is
// its first character becomes "/"; a text without "/" is left unchanged.
void GetPathFromFileName(CString& path);

// Replaces a path by its last component (extension kept); "/" and "\" separate.
void GetBaseFileName(CString& path);

// The text after the last "." when that "." follows the last "/" and "\"; else "".
CString GetFileExtension(const CString& name);

// The text without its extension and the "." before it, when it has an
// extension and that "." is not the first character; else unchanged.
CString RemoveFileExtension(const CString& name);

// Splits a path into its folder (with trailing "/", as GetPathFromFileName),
// its file name without extension and its extension (without the dot).
void GetFileNameComponents(const char16_t* path, CString& folder, CString& name, CString& extension);

// Exactly "..", or beginning with "../" or "..\"; false for null or "".
bool IsRelativePath(const char16_t* path);
// Exactly ".", or beginning with "./" or ".\"; false for null or "".
bool IsCurrentDirPath(const char16_t* path);
// Not empty and beginning with "/" (drive and UNC paths are not absolute).
bool IsAbsolutePath(const CString& path);

// Empties `components` and fills it with the components of `path`: a leading
// separator gives an empty first component, a trailing one adds nothing, "."
// and ".." are kept. Returns true for a UNC path (its two leading "\" skipped).
bool PathToStack(std::vector<std::u16string>& components, const std::u16string& path);

// Resolves `path` against the folder of the file `base` ("." skipped, ".."
// removes one component; a ".." with nothing left to remove gives "").
// An empty path leaves *result untouched; an empty base or an absolute path
// gives the path itself.
void CreateFullPath(CString* result, const CString& base, const CString& path);

// Expresses `target` relative to the folder of the file `base` ("./" or
// "../" steps, components compared with ASCII letters folded). An empty
// target leaves *result untouched; an empty base gives the target.
void CreateRelativePath(CString* result, const CString& base, const CString& target);

// *result = the first (components of base - count) components of base, each
// followed by "/", then name ("//" first for a UNC base). False, *result
// untouched, when count exceeds the number of components.
bool AppendToPath(CString* result, const CString& base, const CString& name, int count);

// Trims blanks at both ends, then replaces every `ch` by `with`.
void MakeURLString(CString* text, char16_t ch, const char16_t* with);

// Classic colon-separated paths. On this system the first component of an
// absolute colon path names a top-level folder: "Disk:Users:me" is
// "/Disk/Users/me". A leading ":" makes the path relative, each further
// empty component climbs one folder ("::" is ".."), a trailing ":" keeps a
// trailing "/", and a "/" inside a name is written ":" (and back).
CString MacToUnix(const char16_t* path);
CString UnixToMac(const char16_t* path);

namespace SketchUtilities {

// The path with its "." and ".." components resolved. A ".." never climbs
// above the root of an absolute path; leading ".." of a relative path stay.
CString ResolveRelativeComponentsOfPath(const CString& path);

// Makes `name` usable as a file name (or, with "/" kept, as a library path
// of such names). Only names of 1 to 249 units are changed; for others the
// result is false and the name is left as it is.
//  encode false: removes '"' [ ] : ; = , * ? < > | & "\" and control
//   characters, a "/" directly after a "." that follows a name character, and
//   a final "."; a blank at either end of a "/"-separated part becomes "&#32;".
//  encode true: every such character becomes a "&#N;" reference instead.
//  Either way a part "." or ".." has its dots written as "&#46;", so the
//  result never climbs out of the folder it is placed in, unless
//  `keepFolderSteps`: publish output names are paths that may step up from
//  the document's folder, and keep those parts.
bool MakeValidFilename(CString& name, bool encode, bool keepFolderSteps = false);

// True when `name` has 1 to 249 units, none of the characters of the
// localised list "$$$/private/IDS_TEMPLATE_BAD_FILE_CHARS" and no separator
// or control character whatever that list says.
bool IsValidFilename(const CString& name);

// Whether `name` ends with `ext`, letter case ignored.
bool DoesFileHaveExt(const CString& name, const CString& ext);
// The text from the last "." is ".jsks", letter case ignored.
bool IsJsksFile(const CString& path);
// The text from the last "." is ".jsks", ".as", ".txt", ".asc" or ".xml", any case.
bool IsScriptFile(const CString& path);

}  // namespace SketchUtilities
