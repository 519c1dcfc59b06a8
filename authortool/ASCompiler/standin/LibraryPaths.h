// Stand-in for the ActionScript 3 library path entries and the runtime
// shared library descriptions that the publish profiles keep: the entry
// types with their list operations, the XML fragments written into a
// profile, the application's list of descriptions (none here, so profiles
// are never reconciled with it and no upgrade is ever reported) and the
// resolution of package paths. The ActionScript 3 paths subsystem replaces
// this header's content; callers keep including it.
#pragma once

#include "ASCompiler/standin/ClassPaths.h"

#include <vector>

#include "mivrel/String.h"

// A library's SWC path and the URLs the player loads it from, each with the
// URL of its policy file (empty when there is none); the two lists always
// have the same length.
class RSLPathInfo {
public:
    RSLPathInfo() = default;
    explicit RSLPathInfo(const CString& path) : swcPath(path) {}

    // Appends one pair (a null policy file URL counts as empty).
    void AddURLs(const char16_t* url, const char16_t* policyFileURL);
    int GetURLsCount() const { return static_cast<int>(rslURLs.size()); }
    const CString& GetSWCPath() const { return swcPath; }

    // For each pair with a URL, an "rsl-url" line and, with a policy file
    // URL, a "policy-file-url" line, eight blanks before each tag.
    static void FormatRSLsXML(const RSLPathInfo* rsl, CString& out);

    std::vector<CString> rslURLs;
    std::vector<CString> policyFileURLs;
    CString swcPath;
};

// An entry of a document's library path, a doubly linked list owned by
// whoever made it. Link types: 0 merged into code, 1 external, 2 runtime
// shared library; a folder is never a runtime shared library.
class LibraryPathInfo : public RSLPathInfo {
public:
    using RSLPathInfo::RSLPathInfo;

    // A list from a ';'-separated text: pieces trimmed, empty ones skipped;
    // a piece not ending in ".swc" (letter case ignored) is a folder. Null
    // for a text without entries; `tail` (optional) gets the last entry.
    static LibraryPathInfo* CreateListFromPathString(const CString& text, int linkType, bool usesDefaultLinkage,
                                                     LibraryPathInfo** tail);
    // Empties both texts, then joins the paths of merged entries into
    // `libPaths` and of external and runtime shared ones into `extLibPaths`.
    static void GetPathStringsFromList(const LibraryPathInfo* list, CString& libPaths, CString& extLibPaths);
    // A deep copy (null for null).
    static LibraryPathInfo* CopyLinkedList(const LibraryPathInfo* list);
    // Deletes the entry and every entry after it; null is allowed.
    static void DeleteLinkedList(LibraryPathInfo* list);
    // The "LibraryPath" value of the profile XML: a line break, one
    // "library-path-entry" element per entry, four blanks.
    static void FormatLibraryPathXML(const LibraryPathInfo* list, CString& out);
    // The link type of entries that follow the default linkage of the
    // profile value "DefaultLibraryLinkage": 1 merged, anything else runtime
    // shared library.
    static int GetDefaultLinkTypeForPublishProfileValue(int value) { return value == 1 ? 0 : 2; }

    LibraryPathInfo* prev = nullptr;
    LibraryPathInfo* next = nullptr;
    bool isFolder = false;
    bool usesDefaultLinkage = false;
    int linkType = 0;
};

// A runtime shared library description, an entry of a doubly linked list:
// here the library versions a profile was last brought up to date against.
class GlobalRSLPathInfo : public RSLPathInfo {
public:
    using RSLPathInfo::RSLPathInfo;

    // A copy in the same order (the digest is not copied); null for null.
    static GlobalRSLPathInfo* CopyLinkedList(const GlobalRSLPathInfo* list);
    static void DeleteLinkedList(GlobalRSLPathInfo* list);
    // The "LibraryVersions" value of the profile XML: a line break, one
    // "library-version" element per description, four blanks.
    static void FormatLibraryVersionsXML(const GlobalRSLPathInfo* list, CString& out);

    GlobalRSLPathInfo* prev = nullptr;
    GlobalRSLPathInfo* next = nullptr;
    CString resolvedSwcPath;
    CString rslFileFolder;
    CString featureName;
    CString descriptiveName;
    CString digest;
    CString classes;
    int majorVersion = 0;
    int minorVersion = 0;
    int build = 0;
    int minimumPlayerVersion = 9;
};

// One runtime shared library whose customised URLs an upgrade replaced: its
// name, the old URLs and the new ones; a singly linked list.
class RSLPathInfoUpgradeWarning {
public:
    CString libraryName;
    std::vector<CString> oldURLs;
    std::vector<CString> newURLs;
    RSLPathInfoUpgradeWarning* next = nullptr;

    // Deletes the record and every record after it; null is allowed.
    static void DeleteList(RSLPathInfoUpgradeWarning* records);
};

// The application's runtime shared library descriptions.
class GlobalRSLPathInfoList {
public:
    // The application's list; null while there is none (always, here).
    static GlobalRSLPathInfoList* GetSingleton();

    // Brings a library path up to date with the descriptions: upgrades the
    // URLs of entries of an older version of a known library (a warning
    // record for each library whose customised URLs were replaced goes to
    // the front of `warnings`), adds to `imported` what it lacks or holds in
    // an older version, and appends with `linkType` the libraries the path
    // lacks. With no descriptions nothing changes.
    void AddMissingRSLsToLibraryPath(LibraryPathInfo*& path, GlobalRSLPathInfo*& imported,
                                     RSLPathInfoUpgradeWarning*& warnings, int linkType);
    // One message box per record (the library's name, its old URLs and its
    // new ones, one per line), then deletes the records; null shows nothing.
    static void WarnAboutUpgradedRSLs(RSLPathInfoUpgradeWarning* records);

    GlobalRSLPathInfo* descriptions = nullptr;
};
