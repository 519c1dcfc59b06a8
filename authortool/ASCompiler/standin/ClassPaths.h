// Stand-in for the class paths of an ActionScript 3 compile until the class
// path subsystem replaces this header's content (callers keep including
// it): the document's source, library, external library and runtime shared
// library paths as texts, and the least of the class look-ups. No class
// path is searched: a class file is never found, no folder is a package.
#pragma once

#include "mivrel/String.h"

class CSketchDoc;

class AuthASCPackageManager {
 public:
  AuthASCPackageManager(CSketchDoc* doc, bool cacheClasses) : m_document(doc), m_cacheClasses(cacheClasses) {}

  // Loads the document's paths once.
  void Init();
  const CString& SourcePath() const { return m_sourcePath; }
  const CString& LibraryPath() const { return m_libraryPath; }
  const CString& ExternalLibraryPath() const { return m_externalLibraryPath; }
  const CString& RSLPaths() const { return m_rslPaths; }
  // Adds an entry to the library path (once).
  void AddToClassPath(const CString& entry);

  // Where a class would be defined on the class path (its file), and
  // whether it is; nothing is found here.
  bool ClassDefinitionExists(const CString& className) const;
  CString GetClassDefinitionLocation(const CString& className, int pathType) const;
  bool FileExists(const CString& path, int pathType) const;
  // The path specification of a class file: its folder on the class path.
  CString GetFilePath(const CString& location) const;
  bool PackageDirectoryExists(const CString& package) const;

  // An empty path, or a relative one not beginning with "$" while `base`
  // is empty, stays as it is (false); otherwise the path becomes its
  // configuration folder form resolved against the folder of `base`
  // (configuration path macros expanded, a relative path made absolute).
  static bool ResolvePath(CString& path, const CString& base);

  // The export suppresses runtime shared library linkage (always for a SWC).
  bool compilingSwc = false;

 private:
  CSketchDoc* m_document;
  bool m_cacheClasses;
  bool m_loaded = false;
  CString m_sourcePath;
  CString m_libraryPath;
  CString m_externalLibraryPath;
  CString m_rslPaths;
};
