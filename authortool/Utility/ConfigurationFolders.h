// Configuration folders, their path macros, the configuration file lists,
// localised file names ("names.xml") and temporary file names.
//
// On this system the folders are:
//   0 $(AppConfig)     <app>/Common/Configuration/
//   1 $(UserConfig)    <config home>/KestoPro/<interface locale>/Configuration/
//   2 first run        <app>/Common/First Run/
//   4 $(LocalData)     <data home>/KestoPro/<interface locale>/Configuration/
//   8 $(LocAppConfig)  <app>/<interface locale>/Configuration/
// <config home> and <data home> follow the XDG conventions ($XDG_CONFIG_HOME
// or ~/.config, $XDG_DATA_HOME or ~/.local/share). <app> is the
// application's folder ($KESTO_APP_DIR overrides it). For tests one variable
// moves every root: with $KESTO_HOME_ROOT set the homes are
// $KESTO_HOME_ROOT/.config and $KESTO_HOME_ROOT/.local/share and <app> is
// $KESTO_HOME_ROOT/app (unless $KESTO_APP_DIR is set); else, under a test,
// $KESTO_TEST_ROOT/home takes the place of the home folder.
#pragma once

#include <map>
#include <vector>

#include "mivrel/String.h"

namespace SketchUtilities {

enum ConfigPathType {
    kAppConfig = 0,
    kUserConfig = 1,
    kFirstRunConfig = 2,
    kLocalData = 4,
    kLocAppConfig = 8,
};

// The folder of the kind, ending in "/"; "" when its base is unknown.
// With `create` the missing folders are made (failures ignored). The third
// argument has no effect.
CString GetConfigurationPath(bool create, ConfigPathType kind, bool unused = true);
// The same folder followed by the localised name of `subFolderKey` and "/"
// (the folder itself for a null key). Components of the name that would climb
// ("..", ".") are dropped.
CString GetConfigurationPath(const char* subFolderKey, bool create, ConfigPathType kind, bool unused = true);

// A path that begins with "/" is returned unchanged. Otherwise the first of
// "$(UserConfig)", "$(LocalData)", "$(AppConfig)", "$(LocAppConfig)" found is
// replaced by its folder (what follows it stays inside that folder: ".."
// steps never climb above it); else "$(PlyxSDK)" by the component SDK folder
// (trailing separator dropped) and the result resolved again; else the path
// is made absolute against the folder of `base`.
CString ResolveConfigPath(const CString& path, const CString& base);

// The component SDK folder for "$(PlyxSDK)"; "" until the code-model
// subsystem provides one.
using PlyxSDKPathProvider = CString (*)();
void SetPlyxSDKPathProvider(PlyxSDKPathProvider provider);
// The provider's folder ("" without one).
CString GetDefaultPlyxSDKPath();

// One of the component SDK's base classes: none while no SDK is known.
bool IsPlyxComponentBaseClass(const CString& className);
// The component SDK's framework paths (';'-separated) and the kind of path
// they belong on ("source-path", "external-library-path", anything else the
// library path): none while no SDK is known.
void GetPlyxFrameworksPath(CString& paths, CString& kind);

// The folder that holds the application.
CString GetBundleParentPath();

// A path in the temporary configuration folder (the user configuration
// folder), not yet taken and not created: "TMP", a tick count and the time
// in seconds as 8 hexadecimal digits each, "." and the extension (none for an
// empty one). Retried while taken, 11 names at most.
CString GetTemporaryFilename(CString extension);
// The base name contains "TMP" and the path lies in that folder.
bool IsTemporaryFilename(const CString& path);

// Reads "names.xml" of the folder: each element with both attributes maps
// source to target (a later one wins). A missing file leaves the map; a
// file that fails to parse empties it.
void ParseLocalizedNameXML(std::map<CString, CString>& names, const CString& folder, const CString& sourceAttr,
                           const CString& targetAttr);

// Copies the shipped first-run configuration into the user configuration
// folder when the shipped marker file differs from the one copied last time.
// True when it copied.
bool CopyFirstRunConfiguration();

}  // namespace SketchUtilities

// The configuration folders that may hold a sub-folder: $(LocAppConfig),
// $(AppConfig) and $(LocalData), each followed by the sub-folder, in that
// order. An explicit path replaces the list; the single-folder flag keeps
// only the $(LocalData) one.
class ConfigurationFileList {
public:
    ConfigurationFileList(const CString& subFolder, bool create, bool singleFolder, const CString& explicitPath);
    ~ConfigurationFileList();

    const std::vector<CString>& GetFolders() const { return m_folders; }

    // Adds every file with the extension (no dot) as title -> full path
    // without extension (a later folder wins), then appends every title of
    // the map, in title order.
    void ReadFiles(const CString& extension, std::vector<CString>& titles);
    // The first folder holding `nameWithExtension`; `path` is emptied first.
    bool DoesFileExist(const CString& nameWithExtension, CString& path) const;
    // The full path without extension of a title (exact), "" when unknown.
    CString GetFullPathOfConfigFile(const CString& title) const;
    void RemoveAll();
    // `all`: root by root, every sub-folder (and link to a folder, as its
    // target); `byName`: one path per folder name, by name, from the last root
    // holding it.
    void ReadFolders(std::vector<CString>& all, std::vector<CString>& byName) const;
    // Appends every binary document below `folder` (sub-folders included),
    // then the ".xks" file of every sub-folder holding "DOMDocument.xml" and
    // a file named after the folder with ".xks". Returns the new size.
    int ReadXksFilesFromPath(const CString& folder, std::vector<CString>& out) const;

private:
    std::vector<CString> m_folders;
    std::map<CString, CString> m_titles;
};

// A folder's table of localised file names ("names.xml", "source" and
// "target" attributes).
class CLocFileNameReader {
public:
    explicit CLocFileNameReader(const CString& folder);
    // The target of an exactly matching source, else the name.
    CString Translate(const CString& name) const;

private:
    std::map<CString, CString> m_names;
};
