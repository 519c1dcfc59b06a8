// Where the ActionScript 3 sources and libraries of one document are: the
// four path texts a compile hands the compiler (source path, library path,
// external library path, runtime shared library list), the document's
// source folders, the class files found in them, and the answers to the
// compiler's questions whether a package folder or a class definition
// exists. The compile driver holds one for its whole life; the first query
// or Init loads everything, once.
//
// Path texts are ';'-separated entries (no blanks, no escaping), each
// relative to the document's folder or beginning with a configuration
// token such as "$(AppConfig)". The runtime shared library list is a text
// of entries separated by "||||", each of fields separated by "|": the
// resolved SWC path, the definition's digest and classes, then the URL
// pairs (the last pair's policy file URL only when not empty).
//
// The class walk of a source folder stops after 250 files of unknown
// kinds: such a folder is searched on disk per query. Every answer is
// cached for the life of the manager.
#pragma once

#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "ASCompilerShared/AsPackageManager.h"
#include "mivrel/String.h"

class CSketchDoc;
class GlobalRSLPathInfo;
class LibraryPathInfo;
class RSLPathInfo;

class AuthASCPackageManager : public IterateDirectoryHandler {
 public:
  // 1: an HFS-style path, converted to the POSIX form before a file test;
  // any other value: a path used as it is.
  using PathType = int;

  AuthASCPackageManager(CSketchDoc* doc, bool cacheClasses);
  ~AuthASCPackageManager() override;
  AuthASCPackageManager(const AuthASCPackageManager&) = delete;
  AuthASCPackageManager& operator=(const AuthASCPackageManager&) = delete;

  // Loads the paths and caches the classes, once.
  void Init();
  void LoadClasspaths();
  void CacheClasses();

  // UTF-8 dotted names; a name holding "/" is never found.
  bool PackageDirectoryExists(const std::string& packageName);
  bool ClassDefinitionExists(const std::string& className);
  // The class's ".as" file, or empty.
  std::string GetClassDefinitionLocation(const std::string& className, PathType type);

  static std::string ConvertClassnameToRelativePath(const std::string& name, PathType type);
  static bool FileExists(const std::string& path, PathType type);
  // The text before the last "/", the whole text without one.
  static std::string GetFilePath(const std::string& path);
  static void ConvertHFSToPOSIX(const CString& in, CString& out);
  // False for an empty path, or a relative one not beginning with "$"
  // while `base` is empty; otherwise the path becomes its resolved form
  // (configuration tokens replaced, relative paths made absolute against
  // `base`).
  static bool ResolvePath(CString& path, const CString& base);

  // Cleans a ';'-separated list in place: each entry resolved, refused
  // entries dropped (a list whose first entry is refused starts with ';');
  // with `dirs` the resolved folders are gathered there, once each.
  void AddClasspaths(CString& list, std::vector<CString>* dirs);
  bool AddSingleClasspath(CString& path, std::vector<CString>* dirs);
  // Appends the cleaned `paths` to `dest` (';' first when `dest` is not
  // empty, even when nothing is left of them).
  void AddToClassPath(CString& dest, const char16_t* paths);

  // The library texts of a library path and an external path (either may
  // be null), appended to the texts given; a null `rslText` turns the
  // runtime shared library list off.
  static void GetLibraryAndRSLPaths(CSketchDoc* doc, const CString& base, LibraryPathInfo* libraryPath,
                                    LibraryPathInfo* externalPath, CString* libPathText, CString* extLibPathText,
                                    CString* rslText, bool compilingSwc);
  // One entry of the runtime shared library list; `urls` holds at least
  // one pair.
  static void AppendRSLPathInfo(CString& rslText, const CString& swcPath, const RSLPathInfo* urls,
                                const GlobalRSLPathInfo* definition);

  void HandleCacheClassIterAbsolute(const CString& className, const CString& fullPath) override;

  std::vector<CString> sourceDirs;
  CString sourcePath;
  CString libPath;
  CString extLibPath;
  CString rslPaths;
  std::unordered_map<std::string, std::string> classCache;
  std::vector<std::string> uncachedDirs;
  std::unordered_map<std::string, int> missingClasses;
  std::map<std::string, std::string> packageDirs;
  CString docRoot;
  CSketchDoc* doc;
  bool cacheClasses;
  // The export suppresses runtime shared library linkage (always for a
  // SWC): runtime shared libraries go to the library path.
  bool compilingSwc = false;
  bool loaded = false;
};
