/*
 * Works out the source, library and shared library paths of a compile from a document's publish
 * settings followed by the application's preferences, and answers where a class or package lies on
 * them. The class and package lookups begin with Init, which loads once; each source folder is
 * then either walked into classCache or listed in uncachedDirs, to be probed on disk when a class
 * is asked for. Class hits and misses are remembered, so a file added or removed after its lookup
 * does not change the answer. Path texts are lists joined by ";", and source folders are kept with
 * a trailing "/", which the lookups rely on when they append names.
 */
#include "ASCompiler/paths/AuthASCPackageManager.h"

#include "AppFramework/SketchDoc.h"
#include "ASCompiler/AuthASC.h"
#include "ASCompiler/AuthASCDozade.h"
#include "ASCompiler/paths/ClassPathLists.h"
#include "ASCompiler/paths/GlobalRSLPathInfo.h"
#include "ASCompiler/paths/LibraryPathInfo.h"
#include "Preferences/KSPreferences.h"
#include "Publish/PubSwfProperties.h"
#include "Utility/CStringZ.h"
#include "Utility/FCollections.h"
#include "Utility/FileOperations.h"
#include "revozodod/FileSupport.h"

namespace {

// The walk of one source folder stops after this many files of unknown
// kinds.
constexpr int kSourceFolderBudget = 250;

// A warning of the running compile about a path that leads nowhere.
void WarnAboutPath(const char* key, const CString& path) {
  // Paths are also resolved when no compile is running. There is then nobody to report to, and the
  // warning is dropped.
  AuthASC* driver = AuthASCDozade::RunningDriver();
  if (!driver)
    return;
  CStringZ text;
  text.ReplaceInString(key, path);
  driver->HandleError(std::string(), std::string(), false, 0, 0, text.ToUtf8(), std::string(), 0, true);
}

// The separator goes in only between entries: adding "b" to "a" gives "a;b", adding it to an empty
// text gives "b".
void AppendEntry(CString& text, const CString& entry) {
  if (!text.IsEmpty())
    text += u";";
  text += entry;
}

bool FolderExists(const CString& path) { return AsPackageManager::CheckDirectory(path); }

}  // namespace

AuthASCPackageManager::AuthASCPackageManager(CSketchDoc* document, bool cache) : doc(document), cacheClasses(cache) {}

AuthASCPackageManager::~AuthASCPackageManager() { classCache.clear(); }

void AuthASCPackageManager::Init() {
  if (loaded)
    return;
  // Set before the work, not after it: HandleCacheClassIterAbsolute calls Init itself, and a call
  // arriving during the folder walk must return at once instead of loading again.
  loaded = true;
  // Fills sourceDirs, which CacheClasses goes through, so the order of the two is fixed.
  LoadClasspaths();
  CacheClasses();
}

void AuthASCPackageManager::LoadClasspaths() {
  if (!doc)
    return;
  // A folder document's root is its folder; its relative entries name
  // places inside it, beside its document file (as those of a document
  // file name places beside the file), so they resolve against that file.
  docRoot = doc->GetRootPathName();
  if (!docRoot.IsEmpty() && FolderExists(docRoot) && !doc->GetPathName().IsEmpty())
    docRoot = doc->GetPathName();
  LibraryPathInfo* list = nullptr;
  bool owned = false;
  CPubSwfProperties::GetClasspathsForDocument(doc, &sourcePath, &list, &owned, nullptr);
  // A profile that never had its class paths set (no external library
  // paths yet) reads with the document's folder "." on its source path, as
  // the publish settings show it: the compile looks there too.
  signed char external = 0;
  doc->GetPublishProfileString(u"Vector", u"AS3 External Library Paths", u"", &external);
  // Must come before the application's source path is appended, so that the document's entries
  // stay ahead of the application's in the search order.
  if (!external)
    as3paths::AddDefaultAS3Classpath(&sourcePath, nullptr);
  sourcePath.Trim();
  CString appSource = kestoprocore::KSPreferences::GetProfileString(u"ActionsInspector", u"AS3 Package Paths", u"");
  CString appLibrary = kestoprocore::KSPreferences::GetProfileString(u"ActionsInspector", u"AS3 Library Paths", u"");
  CString appExternal =
      kestoprocore::KSPreferences::GetProfileString(u"ActionsInspector", u"AS3 External Library Paths", u"");
  appSource.Trim();
  if (!appSource.IsEmpty())
    AppendEntry(sourcePath, appSource);
  // AddClasspaths rewrites sourcePath with the resolved entries and collects the folders in
  // sourceDirs in the same pass.
  if (!sourcePath.IsEmpty())
    AddClasspaths(sourcePath, &sourceDirs);
  GetLibraryAndRSLPaths(doc, docRoot, list, nullptr, &libPath, &extLibPath, &rslPaths, compilingSwc);
  // The list is freed only when it was handed over as owned, and only after GetLibraryAndRSLPaths
  // has read it.
  if (owned)
    LibraryPathInfo::DeleteLinkedList(list);
  // The application's library paths follow the document's. They are plain text without link types,
  // so each goes whole into its own text and adds nothing to rslPaths.
  for (auto [text, into] : {std::pair{&appLibrary, &libPath}, std::pair{&appExternal, &extLibPath}}) {
    text->Trim();
    if (text->IsEmpty())
      continue;
    AddClasspaths(*text, nullptr);
    // Tested again because AddClasspaths drops entries that do not resolve and may leave the text
    // empty.
    if (!text->IsEmpty())
      AppendEntry(*into, *text);
  }
}

void AuthASCPackageManager::CacheClasses() {
  for (const CString& folder : sourceDirs) {
    // Each folder gets a fresh budget, so one large tree does not use up the allowance of the
    // next.
    int budget = kSourceFolderBudget;
    bool cached = false;
    if (cacheClasses) {
      AsPackageManager::IterateDirectory(folder, CString(), 2, &budget, this);
      // An exhausted budget means the walk may have stopped early. The folder then counts as
      // uncached and is probed per class, while the classes already found in it stay in
      // classCache.
      cached = budget > 0;
    }
    if (!cached)
      uncachedDirs.push_back(folder.ToUtf8());
  }
}

void AuthASCPackageManager::HandleCacheClassIterAbsolute(const CString& className, const CString& fullPath) {
  Init();
  // emplace keeps an existing entry, so a class found in two folders stays with the one walked
  // earlier, which is the earlier one on the source path.
  classCache.emplace(className.ToUtf8(), fullPath.ToUtf8());
}

bool AuthASCPackageManager::PackageDirectoryExists(const std::string& packageName) {
  if (packageName.find('/') != std::string::npos)
    return false;
  Init();
  // The unnamed package exists without any folder. Only hits are remembered in packageDirs; a
  // missing package is looked for on disk again at the next call.
  if (packageName.empty() || packageDirs.count(packageName))
    return true;
  const std::string relative = ConvertClassnameToRelativePath(packageName, 0);
  for (const CString& folder : sourceDirs) {
    // With the folder "/src/" and the package "a.b" the candidate is "/src/a/b/".
    const std::string candidate = folder.ToUtf8() + relative + "/";
    if (AsPackageManager::CheckDirectory(CString::FromUtf8(candidate))) {
      packageDirs.emplace(packageName, candidate);
      return true;
    }
  }
  return false;
}

std::string AuthASCPackageManager::GetClassDefinitionLocation(const std::string& className, PathType type) {
  if (className.find('/') != std::string::npos)
    return std::string();
  Init();
  // A class that was not found once is reported as missing from then on, without touching the
  // disk.
  if (className.empty() || missingClasses.count(className))
    return std::string();
  if (auto it = classCache.find(className); it != classCache.end())
    return it->second;
  const std::string relative = ConvertClassnameToRelativePath(className, type) + ".as";
  // Folders walked in full have already answered through classCache, so only the others are
  // probed, in source path order.
  for (const std::string& folder : uncachedDirs) {
    const std::string candidate = folder + relative;
    if (FileExists(candidate, type)) {
      classCache.emplace(className, candidate);
      return candidate;
    }
  }
  missingClasses.emplace(className, 0);
  return std::string();
}

bool AuthASCPackageManager::ClassDefinitionExists(const std::string& className) {
  Init();
  if (className.find('/') == std::string::npos && classCache.count(className))
    return true;
  return !GetClassDefinitionLocation(className, 0).empty();
}

std::string AuthASCPackageManager::ConvertClassnameToRelativePath(const std::string& name, PathType) {
  std::string path = name;
  for (char& c : path)
    if (c == '.')
      c = '/';
  return path;
}

bool AuthASCPackageManager::FileExists(const std::string& path, PathType type) {
  CString text = CString::FromUtf8(path);
  // Type 1 marks a path in HFS form, which is converted to POSIX form before the disk is asked.
  if (type == 1) {
    CString posix;
    ConvertHFSToPOSIX(text, posix);
    text = posix;
  }
  return AsPackageManager::FileExistsNoCache(text, true);
}

std::string AuthASCPackageManager::GetFilePath(const std::string& path) {
  // "/src/a/B.as" gives "/src/a", without the slash; a path with no slash comes back unchanged.
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(0, slash);
}

void AuthASCPackageManager::ConvertHFSToPOSIX(const CString& in, CString& out) {
  out = CString(revozodod::filesupport::Dir(in.Str()).FullPath());
}

// Rewrites the list in place with its entries resolved, leaving out those that are empty or do not
// resolve. With dirs null it only cleans the text; otherwise the folders are collected there too.
void AuthASCPackageManager::AddClasspaths(CString& list, std::vector<CString>* dirs) {
  const std::u16string all = list.Str();
  list.Empty();
  for (size_t start = 0; start <= all.size();) {
    size_t end = all.find(u';', start);
    if (end == std::u16string::npos)
      end = all.size();
    CString entry(all.substr(start, end - start));
    const bool first = start == 0;
    start = end + 1;
    if (!AddSingleClasspath(entry, dirs))
      continue;
    if (!first)
      list += u";";
    list += entry;
  }
}

// Resolves path in place and returns whether the entry stays in the text. A repeated folder or one
// that does not exist still returns true: the repeat is merely not collected twice, and the
// nonexistent one is collected after a warning.
bool AuthASCPackageManager::AddSingleClasspath(CString& path, std::vector<CString>* dirs) {
  // ResolvePath overwrites path, so the spelling from the settings is kept for the warning.
  const CString written = path;
  if (path.IsEmpty() || !ResolvePath(path, docRoot))
    return false;
  if (!dirs)
    return true;
  CString folder = path;
  if (folder.IsEmpty() || folder.GetAt(folder.GetLength() - 1) != u'/')
    folder += u"/";
  // Compared without regard to case and with the trailing slash in place, so "/Src" and "/src/"
  // count as one folder.
  for (const CString& known : *dirs)
    if (known.GetLength() == folder.GetLength() && known.CompareNoCase(folder.GetString()) == 0)
      return true;
  if (!FolderExists(folder))
    WarnAboutPath("$$$/AuthASCPackagemanager/BadSourcePath/Warning=Source path \"@0\" does not resolve to a valid "
                  "directory.",
                  written);
  dirs->push_back(folder);
  return true;
}

void AuthASCPackageManager::AddToClassPath(CString& dest, const char16_t* paths) {
  CString cleaned(paths ? paths : u"");
  AddClasspaths(cleaned, nullptr);
  if (!dest.IsEmpty())
    dest += u";";
  dest += cleaned;
}

// Sorts the entries of both lists by link type into the library, external and shared library
// texts. Any of the three output texts may be null, and that part is then left out.
void AuthASCPackageManager::GetLibraryAndRSLPaths(CSketchDoc* doc, const CString& base, LibraryPathInfo* libraryPath,
                                                  LibraryPathInfo* externalPath, CString* libPathText,
                                                  CString* extLibPathText, CString* rslText, bool compilingSwc) {
  if (!doc)
    return;
  const int target = doc->GetPublishProfileInt(u"Vector", u"Version", doc->GetKsaVersionOpened());
  const GlobalRSLPathInfoList* global = GlobalRSLPathInfoList::GetSingleton();
  // Used as a set: only the presence of a definition's path matters, not the value stored with it.
  FMap<CString, const CString&, int, int> covered(10);
  auto append = [](CString* text, const CString& entry) {
    if (text)
      AppendEntry(*text, entry);
  };
  for (LibraryPathInfo* list : {libraryPath, externalPath}) {
    for (LibraryPathInfo* entry = list; entry; entry = entry->next) {
      CString resolved = entry->swcPath;
      if (!ResolvePath(resolved, base))
        continue;
      const GlobalRSLPathInfo* definition =
          !entry->isFolder && global ? global->GetRSLPathInfoForSWCPath(resolved.GetString(), false, nullptr)
                                     : nullptr;
      // A library whose definition needs a later player than the published version stays off the
      // library and external paths.
      if (definition && definition->minimumPlayerVersion > target)
        continue;
      // The checks only warn. An entry that leads nowhere is still appended below.
      if (AuthASCDozade::RunningDriver()) {
        if (entry->isFolder && !FolderExists(resolved))
          WarnAboutPath("$$$/AuthASCPackagemanager/BadLibraryPath/Warning=Library path \"@0\" does not resolve to a "
                        "valid directory.",
                        entry->swcPath);
        else if (!entry->isFolder && !SketchUtilities::FileExists(resolved))
          WarnAboutPath("$$$/AuthASCPackagemanager/BadLibraryFile/Warning=Library path \"@0\" does not resolve to a "
                        "valid file.",
                        entry->swcPath);
      }
      // Type 1 is external. Type 2 is a runtime shared library: its code stays outside the movie,
      // so it counts as external too, except when compiling a SWC, where it joins the library
      // path. Other types are merged in.
      if (entry->linkType == 1) {
        append(extLibPathText, resolved);
      } else if (entry->linkType == 2) {
        if (rslText && !entry->isFolder && entry->GetURLsCount() > 0)
          AppendRSLPathInfo(*rslText, resolved, entry, definition);
        append(compilingSwc ? libPathText : extLibPathText, resolved);
      } else {
        append(libPathText, resolved);
      }
      // Marked whatever the link type, so a library the document lists itself, even one it merges
      // in, does not come back from the global list below.
      if (rslText && definition)
        covered[definition->swcPath] = 0;
    }
  }
  if (!rslText || !global)
    return;
  // Known libraries that no entry covered are added with their own URLs, so the definition serves
  // as both the URL source and the definition.
  for (const GlobalRSLPathInfo* definition = global->head; definition; definition = definition->next) {
    unsigned bucket = 0;
    if (!covered.GetAssocAt(definition->swcPath, bucket))
      AppendRSLPathInfo(*rslText, definition->resolvedSwcPath, definition, definition);
  }
}

// Writes one record: path, digest, classes, then URL and policy file pairs, with "|" between
// fields and "||||" between records. Without a definition the digest and classes stay empty but
// keep their places.
void AuthASCPackageManager::AppendRSLPathInfo(CString& rslText, const CString& swcPath, const RSLPathInfo* urls,
                                              const GlobalRSLPathInfo* definition) {
  if (!rslText.IsEmpty())
    rslText += u"||||";
  rslText += swcPath;
  rslText += u"|";
  if (definition) {
    rslText += definition->digest;
    rslText += u"|";
    rslText += definition->classes;
  } else {
    rslText += u"|";
  }
  if (!urls)
    return;
  const size_t count = urls->rslURLs.size();
  for (size_t i = 0; i < count; ++i) {
    const CString& policy = i < urls->policyFileURLs.size() ? urls->policyFileURLs[i] : CString();
    rslText += u"|";
    rslText += urls->rslURLs[i];
    // An empty policy is written only when another URL follows, to keep the pairs aligned. Two
    // URLs without policies give "x.swc|digest|classes|a.swf||b.swf".
    if (i + 1 < count || !policy.IsEmpty()) {
      rslText += u"|";
      rslText += policy;
    }
  }
}
