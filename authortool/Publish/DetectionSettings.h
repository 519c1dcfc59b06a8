// The player version check of published HTML pages: the table of known
// player versions ("PlayerVersions.xml" in the "Detection" folder of the
// local-data configuration), the one store that reads it, a list of
// versions with the one-line text a publish profile keeps it in, and the
// detection settings of a document's HTML publish settings (the version to
// check for, the versions, and the names of the three pages a checking
// publish writes).
//
// The versions file:
//   <kesto_player_info>
//     <version>10
//       <player_revision>10</player_revision>
//       <major_revision>2</major_revision>
//       <minor_revision>152</minor_revision>
//       <internal_revision>0</internal_revision>
//     </version>
//     ...
//   </kesto_player_info>
// A "version" element's own text is its key; without "player_revision" the
// key is the player revision too; "update_version" is read and not kept.
// Numbers are unsigned decimal, blanks around them ignored; anything else
// in a number's place reads as 0.
//
// Main thread only.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Utility/XmlParsing.h"
#include "mivrel/String.h"

// One player version: the key it is filed under (the major player version)
// and its four revision numbers.
class CVersionInfo {
public:
    CVersionInfo() = default;
    explicit CVersionInfo(int key) : versionKey(key) {}

    bool operator==(const CVersionInfo& other) const = default;

    int versionKey = 0;
    int playerRevision = 0;
    int majorRevision = 0;
    int minorRevision = 0;
    int internalRevision = 0;
};

// Player versions in order: look-ups take the first entry of a key.
class CVersionInfoList {
public:
    // "player,major,minor,internal;" per entry, in order ("" for none).
    CString GenerateProfileString() const;
    // An empty text leaves the list. Otherwise the list becomes the store's
    // table (empty without one), then each ";"-piece "a,b,c,d" sets minor c
    // and internal d of every entry of player a and major b; a piece that
    // matches none goes in front as (a: a, b, c, d), except one of player 12,
    // which is dropped.
    void InitializeFromProfileString(const CString& text);
    // The store's table; empty when the versions file cannot be read.
    void InitializeFromDisk();
    // The first entry of the key, else all zeros.
    CVersionInfo GetVersionInfo(int key) const;

    std::vector<CVersionInfo> entries;
};

// Reads the versions file: one entry per "version" element, in file order.
class PlayerVersionParserHandler : public GenericXMLParseHandler {
public:
    explicit PlayerVersionParserHandler(CVersionInfoList& list) : m_list(list) {}

    void StartElement(const std::u16string& name, const xmlparser::Attributes& attrs) override;
    void EndElement(const std::u16string& name) override;
    void Characters(const std::u16string& text) override;

private:
    CVersionInfoList& m_list;
    std::unique_ptr<CVersionInfo> m_entry;  // the entry being built
    std::u16string m_revisionText;
    std::u16string m_versionText;
    bool m_inVersion = false;
    bool m_collecting = false;
    bool m_sawPlayerRevision = false;
};

// The one store of the versions table, read once: a failed read is tried
// again on the next request, a table once read stays for the run.
class CDetectionAssets {
public:
    // Created on first use, with the detection folder of that moment.
    static CDetectionAssets& GetSingleton();
    virtual ~CDetectionAssets();

    // Caches the table when needed, then gives `list` a copy of it. False
    // (and `list` untouched) when the versions file cannot be read.
    bool LoadVersionInfoListFromDisk(CVersionInfoList* list);
    // The versions file of `folder` (the detection folder when empty), or
    // none; the cache is not touched.
    std::unique_ptr<CVersionInfoList> CreateVersionInfoListFromDisk(const CString& folder) const;
    std::unique_ptr<CVersionInfoList> CreatePlayerVersionFromDisk(const CString& folder) const
    {
        return CreateVersionInfoListFromDisk(folder);
    }

    // The local-data configuration's detection folder, ending in "/".
    const CString& DetectionFolder() const { return m_folder; }
    // The versions file's name.
    static CString VersionsFileName();
    // The detection folder of the local-data configuration as it is now.
    static CString LocalDetectionFolder();
    // Puts the application's shipped versions file (in the first-run
    // configuration's detection folder) into the local-data detection
    // folder when that has none, or when `replace` (after a new first-run
    // copy). True when it copied.
    static bool InstallShippedVersionsFile(bool replace);

private:
    CDetectionAssets();

    CString m_folder;
    std::unique_ptr<CVersionInfoList> m_table;
};

// The detection settings of a document's HTML publish settings.
class CDetectionSettings {
public:
    CDetectionSettings();

    int GetVersion() const { return version; }
    void SetVersion(int value) { version = value; }
    // The first entry whose key is the version, else all zeros.
    CVersionInfo GetVersionInfo() const;
    // With a version above 0 the first entry of that key takes the four
    // numbers; otherwise the first whose key is the version or whose player
    // revision is `player`, and whose major revision is `major`. Without
    // one a new entry is appended (keyed by the version when above 0, else
    // by `player`).
    void SetVersions(int player, int major, int minor, int internal);
    // The versions become the store's table (empty without one).
    void InitializeToLatestVersions();
    // The base becomes the name without a "ksa" or "xks" extension (letter
    // case counts), then the default names follow it.
    void SetDefaultFilenameBase(const CString& documentName);
    // Each name whose default flag is set becomes the base, its suffix
    // ("", "_content", "_alternate") and the page extension.
    void ResetDefaultFilenames();
    // A different name clears the page name's default flag and is kept.
    void SetDetectionFilename(const CString& name);

    int version = 10;
    CVersionInfoList versions;
    CString documentFolder;
    CString defaultFilenameBase;
    CString pageExtension;
    bool detectionFilenameIsDefault = true;
    bool contentFilenameIsDefault = true;
    bool alternateFilenameIsDefault = true;
    CString detectionFilename;
    CString contentFilename;
    CString alternateFilename;
    bool ownAlternateFile = false;
    CString ownAlternateFilename;
};
