// The application's runtime shared library definitions: one per library
// SWC, read once from the "rsls" folders of the configuration (newest
// version of each kept), looked up by SWC path and by feature; the same
// record type keeps, per publish profile, the library versions the profile
// was last brought up to date against. A profile's library path is brought
// up to date against the definitions when the profile is read.
//
// The "rsls" format: XML files ending in ".xml"; inside an "rsls" element,
// each "rsl" element is one definition with the children "swc-path",
// "rsl-url" (each optionally followed by one "policy-file-url"), "digest",
// "feature" (attributes name, descriptiveName, majorVersion, minorVersion,
// build, minimumPlayerVersion), "dependent-class" (attribute
// safelyDependsOnRSL) and "library-class".
#pragma once

#include <vector>

#include "ASCompiler/paths/LibraryPathInfo.h"
#include "Utility/FCollections.h"
#include "mivrel/String.h"

class GlobalRSLPathInfo : public RSLPathInfo {
public:
    using RSLPathInfo::RSLPathInfo;

    // Appends the kind's digit (its two low bits), the name and ';' to
    // `classes`: 0 a class that does not depend safely on the library, 1 a
    // dependent class, 2 a class the library defines.
    void AddClass(const char16_t* className, int kind);
    // (major, minor, build) compared: <0, 0 or >0.
    int CompareVersion(const GlobalRSLPathInfo& other) const;

    // A copy in the same order (the digest is not copied); null for null.
    static GlobalRSLPathInfo* CopyLinkedList(const GlobalRSLPathInfo* list);
    static void DeleteLinkedList(GlobalRSLPathInfo* list);
    // The "LibraryVersions" value of the profile XML: a line break, one
    // "library-version" element per definition, four blanks.
    static void FormatLibraryVersionsXML(const GlobalRSLPathInfo* list, CString& out);

    GlobalRSLPathInfo* prev = nullptr;
    GlobalRSLPathInfo* next = nullptr;
    CString resolvedSwcPath;  // configuration tokens resolved: the identity
    CString rslFileFolder;    // where copies next to a movie come from, ending in "/"
    CString featureName;
    CString descriptiveName;
    CString digest;
    CString classes;
    int majorVersion = 0;
    int minorVersion = 0;
    int build = 0;
    int minimumPlayerVersion = 9;
};

// A library whose customised URLs an upgrade replaced: the SWC path of the
// version record, its old pairs and the new ones (flattened: URL, policy
// file URL, ...); a singly linked list owned by the caller.
class RSLPathInfoUpgradeWarning {
public:
    RSLPathInfoUpgradeWarning(int oldCount, int newCount) : oldCount(oldCount), newCount(newCount) {}

    CString swcPath;
    std::vector<CString> oldURLs;
    std::vector<CString> newURLs;
    RSLPathInfoUpgradeWarning* next = nullptr;
    int oldCount = 0;
    int newCount = 0;

    // Deletes the record and every record after it; null is allowed.
    static void DeleteList(RSLPathInfoUpgradeWarning* records);
};

class GlobalRSLPathInfoList {
public:
    GlobalRSLPathInfoList() = default;
    ~GlobalRSLPathInfoList();
    GlobalRSLPathInfoList(const GlobalRSLPathInfoList&) = delete;
    GlobalRSLPathInfoList& operator=(const GlobalRSLPathInfoList&) = delete;

    // The process's list, read from the configuration's "rsls" folders on
    // the first call.
    static GlobalRSLPathInfoList* GetSingleton();

    // Reads the "rsls" folders of $(AppConfig), $(LocAppConfig) and
    // $(UserConfig) (each under "ActionScript 3.0"), then registers the text
    // layout feature.
    void InitGlobalList();
    // Every file of the folder whose extension is exactly ".xml".
    void InitGlobalListFromDirectory(const CString& folder);
    // One file's or one text's definitions (false when it is no XML).
    bool ReadDefinitionsFromFile(const CString& path);
    bool ReadDefinitionsFromText(const char* bytes, size_t length, const CString& rslFileFolder);
    // Makes the feature's definitions contiguous in ascending version
    // order, gives them the localised descriptive name and maps the feature
    // to the lowest version.
    void InitFeatureMapForFeature(const char16_t* featureName, const char* descriptiveNameKey);

    // The definition of a SWC path: only paths beginning with "$", "/", "\"
    // or a drive letter form are looked up; `resolve` resolves configuration
    // tokens first; with `only` the answer is `only` or none.
    GlobalRSLPathInfo* GetRSLPathInfoForSWCPath(const char16_t* path, bool resolve,
                                                const GlobalRSLPathInfo* only) const;
    // The descriptive name of the definition whose first URL is `rslName`;
    // `rslName` becomes the bare file name of its local copy, if any.
    void GetDescriptiveNameForRSL(CString& rslName, CString& descriptiveName) const;

    // Brings one profile's library path and library versions up to date
    // with the definitions; warnings for replaced customised URLs go to the
    // front of `warnings`.
    void AddMissingRSLsToLibraryPath(LibraryPathInfo*& libraryPath, GlobalRSLPathInfo*& versions,
                                     RSLPathInfoUpgradeWarning*& warnings, int defaultLinkType) const;
    void UpgradeURLsIfNecessary(LibraryPathInfo* entry, const GlobalRSLPathInfo* definition,
                                GlobalRSLPathInfo* versions, RSLPathInfoUpgradeWarning*& warnings,
                                int defaultLinkType) const;
    // One message box per warning, in list order, then deletes them all.
    static void WarnAboutUpgradedRSLs(RSLPathInfoUpgradeWarning* warnings);

    // Takes `definition` into the list: dropped when a listed one of the
    // same resolved path is newer, else replacing it, at the front.
    void Accept(GlobalRSLPathInfo* definition);
    void Clear();

    GlobalRSLPathInfo* head = nullptr;
    FMap<CString, const CString&, const GlobalRSLPathInfo*, const GlobalRSLPathInfo*> featureMap{10};
};
