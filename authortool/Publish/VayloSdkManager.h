// The Vaylo runtime SDKs that player targets can use: the SDKs shipped in
// the install folder (built-in) and the ones the user added, kept in the
// SDK list file of the user configuration folder; the player target files
// written for every added SDK and registered with the player manager; and
// the SDK folder a document's target uses, kept in the document.
//
// The manager stands below the player manager and the document: it reaches
// the player targets and the document through the two sets of calls their
// owners install (without them, nothing is registered and no document is
// changed).
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Utility/XmlParsing.h"
#include "mivrel/String.h"

class CSketchDoc;

namespace tarvel {

class VayloSdkManager;

// Reads an SDK's description file ("vaylosdk.xml"): the SWF version that
// goes with the SDK's own application namespace.
class VayloSdkInfoXMLHandler : public GenericXMLParseHandler {
public:
    struct SdkInfo {
        CString shortVersion;
        CString fullVersion;
        CString swfVersion;
        CString scriptVersion = u"3";
        CString minScriptVersion = u"3";
    };

    explicit VayloSdkInfoXMLHandler(VayloSdkManager* manager = nullptr) : m_manager(manager) {}
    void StartElement(const std::u16string& name, const xmlparser::Attributes& attrs) override;
    void EndElement(const std::u16string& name) override;
    void Characters(const std::u16string& text) override;

    SdkInfo& GetSdkInfo() { return m_info; }
    const std::vector<CString>& GetPlatforms() const { return m_platforms; }

private:
    VayloSdkManager* m_manager;
    SdkInfo m_info;
    std::vector<CString> m_platforms{CString(u"Desktop"), CString(u"iOS"), CString(u"Android")};
    std::u16string m_namespaceVersion;
    std::u16string m_descriptorVersion;
    std::u16string m_text;
    bool m_inNamespaces = false;
    bool m_inVersionMap = false;
    bool m_collecting = false;
    bool m_rootSeen = false;
};

class VayloSdkManager {
public:
    struct VayloSdkRecord {
        CString version;
        CString path;
        bool builtIn = false;
    };

    // What the manager needs of the player manager: its targets in list
    // order (id, made from an added SDK, that SDK's full version), removing
    // the ones made from added SDKs, and reading a target file.
    struct PlayerTarget {
        CString id;
        bool extensionTarget = false;
        CString sdkVersion;
    };
    struct PlayerTargets {
        std::function<std::vector<PlayerTarget>()> list;
        std::function<void()> removeExtensionTargets;
        std::function<void(const CString& path)> registerFile;
    };
    // What it needs of a document: its target player id (read and set) and
    // its SDK folder item.
    struct DocumentAccess {
        std::function<CString(CSketchDoc*)> playerTarget;
        std::function<void(CSketchDoc*, const CString& id)> setPlayerTarget;
        std::function<void(CSketchDoc*, const CString& folder)> setSdkPath;
    };
    // Runs the program with the arguments and answers its output (the SDK
    // version query).
    using VersionLauncher = std::function<std::string(const std::string& program, const std::vector<std::string>& arguments)>;

    static VayloSdkManager* GetInstance();
    // A manager of its own folders (the one instance computes them).
    VayloSdkManager(const CString& installFolder, const CString& userConfigFolder);
    virtual ~VayloSdkManager();
    VayloSdkManager(const VayloSdkManager&) = delete;
    VayloSdkManager& operator=(const VayloSdkManager&) = delete;

    void AddToBuiltinSdkList(const CString& version);
    bool LoadSdkList();
    bool WriteSdkListFile(const CString& path);
    bool AddOneSdk(const CString& version, const CString& path);
    bool RemoveOneSdk(const CString& version);
    bool SaveVayloSdks();
    void ShowVayloSdkMissingWarning();

    const std::vector<std::unique_ptr<VayloSdkRecord>>& GetRecords() const { return m_records; }
    const CString& GetInstallFolder() const { return m_installFolder; }
    const CString& GetUserConfigFolder() const { return m_userConfigFolder; }
    const CString& GetBuiltinFolderName() const { return m_builtinFolderName; }
    const CString& GetLatestBuiltinVersion() const { return m_latestBuiltinVersion; }
    const std::vector<CString>& GetBuiltinSdkVersions() const { return m_builtinVersions; }
    const std::vector<int>& GetMissingSdks() const { return m_missing; }
    bool IsSdkListLoaded() const { return m_loaded; }
    int GetSdkCount() const { return static_cast<int>(m_records.size()); }
    int GetBuiltinSdkVersionCount() const { return static_cast<int>(m_builtinVersions.size()); }
    bool HasMissingSdks() const { return !m_missing.empty(); }
    CString SdkListPath() const;

    // The player target file of one platform ("Desktop", "iOS", "Android")
    // of an added SDK, and its pieces.
    void CreateTargetXmlFile(const CString& folder, const VayloSdkRecord& record,
                             const VayloSdkInfoXMLHandler::SdkInfo& info, const CString& platform);
    void WriteXML(CString& text, const VayloSdkRecord& record, const VayloSdkInfoXMLHandler::SdkInfo& info,
                  const CString& platform);
    void WriteXMLPlayerInfo(CString& text, const VayloSdkInfoXMLHandler::SdkInfo& info, const CString& platform);
    static void WriteXMLString(CString& text, const CString& name, const CString& value);
    void WriteXMLPubProjectInfo(CString& text, const VayloSdkInfoXMLHandler::SdkInfo& info);
    void WriteXMLPlatform(CString& text);
    static void WriteXMLPlayerDefPath(CString& text, const VayloSdkRecord& record);
    static void WriteXMLFeatures(CString& text);
    void GetPluginName(const CString& platform);
    void GetPluginFileName(CString& winName, CString& macName) const;

    // Every added SDK as player targets; the document (none: only the
    // targets) moves off a target that went and records its SDK folder.
    void ApplyNewSdks(CSketchDoc* doc);
    bool AddSdkPathToDocument(CSketchDoc* doc, const CString& id);
    // The home folder of the Java runtime that runs an SDK's packaging tool.
    static CString GetJVMPath();
    // The version an SDK folder's packaging tool reports ("" when it cannot
    // be run).
    CString QuerySdkVersion(const CString& sdkFolder);
    // Full and short version of a version query's answer.
    static void SplitVersionAnswer(const CString& answer, CString& fullVersion, CString& shortVersion);

    // Each answers the calls it replaces.
    static PlayerTargets SetPlayerTargets(PlayerTargets targets);
    static DocumentAccess SetDocumentAccess(DocumentAccess access);
    // The version query's process (empty: the real one).
    static void SetVersionLauncher(VersionLauncher launcher);

    // A version that names one folder under "VayloSDK": letters, digits,
    // ".", "_" and "-", and not "." or "..".
    static bool IsSafeVersionName(const CString& version);

private:
    CString TargetFolder(const CString& version) const;
    void DeleteTargetFolder(const CString& version) const;
    CString BuiltinPath(const CString& version) const;

    std::vector<std::unique_ptr<VayloSdkRecord>> m_records;
    CString m_installFolder;
    CString m_userConfigFolder;
    CString m_pluginName;
    std::vector<int> m_missing;
    CString m_builtinFolderName = u"Vaylo3.6";
    CString m_latestBuiltinVersion = u"3.6";
    std::vector<CString> m_builtinVersions;
    bool m_loaded = false;
};

// Runs `program` with `arguments` (no command interpreter), LC_CTYPE set to
// UTF-8 for the child, and answers up to 1024 bytes of its standard output.
// A child still running after `limit` is killed: the answer is then empty
// and `timedOut` set.
std::string RunForOutput(const std::string& program, const std::vector<std::string>& arguments,
                         std::chrono::milliseconds limit, bool* timedOut = nullptr);

} // namespace tarvel
