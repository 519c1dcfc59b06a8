// ';'-separated path lists of ActionScript 3 settings: finding and adding
// whole entries, and the defaults a document's settings get (the source
// path entry ".", the application's library folder and the configuration
// constants). The compile driver offers these under its own name
// (AuthASC::FindSubPathInClassPath and the like); document reading and the
// movie builder's profile loading, which stand below it, call them here.
#pragma once

#include "mivrel/String.h"

class CSketchDoc;
class LibraryPathInfo;

namespace as3paths {

// The index at which `entry` stands in `list` as a whole entry (at the
// start or after ';', and at the end or before ';'), else -1.
int FindSubPathInClassPath(const CString& list, const CString& entry);
// Appends every ';'-separated part of `paths` the list lacks (the list is
// trimmed before the first addition); true when any was added.
bool AddPathsToClassPath(CString& list, const CString& paths);
// Adds "." to each given list; true when either changed.
bool AddDefaultAS3Classpath(CString* a, CString* b);
// Adds the application's default library folder; false for null.
bool AddDefaultAS3LibraryPath(CString* list);
// The configuration constants of a document that predates them.
constexpr const char16_t* kDefaultConfigConst = u"CONFIG::KESTO_AUTHORING=\"true\";";
// The defaults of a profile read from a document that predates some of the
// settings; the library list made (merged entries, then the external ones),
// or null. The caller owns it.
LibraryPathInfo* SetClasspathsForDocument(CSketchDoc* doc, CString& sourcePath, CString& libPath, CString& extLibPath,
                                          bool extLibPathFound, CString& configConst, bool configConstFound);

}  // namespace as3paths
