// ActionScript 3 library path entries: a library's SWC path with the URLs
// the player loads it from (RSLPathInfo), the entries of a document's
// library path with their link types (LibraryPathInfo), their lists, their
// path texts and the XML fragments a publish profile keeps.
#pragma once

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
    // Takes out the pair at `index`, the others keeping their order; an
    // index past the pairs changes nothing.
    void RemoveURLs(unsigned index);
    // Both hold the same pairs in the same order (letter case counts).
    bool AllURLsEqual(const RSLPathInfo* other) const;
    // The other's pairs in place of this one's.
    void CopyURLsFrom(const RSLPathInfo& other);
    int GetURLsCount() const { return static_cast<int>(rslURLs.size()); }
    const CString& GetSWCPath() const { return swcPath; }

    // For each pair with a URL, an "rsl-url" line and, with a policy file
    // URL, a "policy-file-url" line, eight blanks before each tag; texts
    // XML-escaped.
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

