/*
 * Keeps the list of Vaylo SDKs, built-in ones first, in step with an XML file, and turns each
 * usable added SDK into player target files. LoadSdkList fills m_records, AddOneSdk and
 * RemoveOneSdk change them in memory, and SaveVayloSdks writes them back. ApplyNewSdks asks an
 * SDK's own Java tool for its version, reads its description file, writes one target file per
 * platform, then repairs the document's target. Folders it finds gone are noted by position in
 * m_missing, which ShowVayloSdkMissingWarning later uses up. Built-in versions must be added
 * before the first load, because that load lines the records up with them.
 */
#include "Publish/VayloSdkManager.h"

#include "Java/JavaVMSupport.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <utility>

#include "Utility/CStringZ.h"
#include "Utility/ConfigurationFolders.h"
#include "Utility/MasterHandlers.h"
#include "Utility/ReplaceFile.h"
#include "Utility/StringUtilities.h"
#include "Utility/TraceHost.h"
#include "ksadocmodel/messaging/src/Messages.h"

// POSIX leaves the declaration of this variable to the program; RunForOutput reads it to build the
// child's environment.
extern char** environ;

namespace tarvel {

namespace {

namespace fs = std::filesystem;

constexpr char kBom[] = "\xEF\xBB\xBF";
constexpr const char16_t* kDeclaration = u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
// The trace text in QuerySdkVersion spells out this limit as 30 seconds, so the two have to change
// together.
constexpr auto kVersionQueryLimit = std::chrono::seconds(30);

// The installed calls sit in function-local statics, created on first use, so a setter works
// however early in the run it is called. All managers share them.
VayloSdkManager::PlayerTargets& ThePlayerTargets()
{
    static VayloSdkManager::PlayerTargets targets;
    return targets;
}

VayloSdkManager::DocumentAccess& TheDocumentAccess()
{
    static VayloSdkManager::DocumentAccess access;
    return access;
}

VayloSdkManager::VersionLauncher& TheVersionLauncher()
{
    static VayloSdkManager::VersionLauncher launcher;
    return launcher;
}

// Paths go to the file system as UTF-8 bytes, the same form that is handed to ReplaceFileContents
// and to the child process.
fs::path PathOf(const CString& text)
{
    return fs::path(text.ToUtf8());
}

// The error_code overload makes an unreadable or missing path answer false instead of throwing. An
// empty path is false too.
bool IsFolder(const CString& path)
{
    std::error_code ec;
    return !path.IsEmpty() && fs::is_directory(PathOf(path), ec);
}

// Escapes the value but not the name, so names have to be plain XML names; values may hold quotes
// or ampersands, as folder paths can.
CString Attribute(const CString& name, const CString& value)
{
    return name + u"=\"" + SketchUtilities::EncodeXMLEntities(value) + u"\"";
}

// Drops a namespace prefix: "v:swfVersion" gives "swfVersion", and a name without a colon comes
// back whole.
std::u16string LocalName(const std::u16string& name)
{
    const std::size_t colon = name.find(u':');
    return colon == std::u16string::npos ? name : name.substr(colon + 1);
}

// Cuts a namespace down to its version: text ending in "/application/3.6" gives "3.6". Text
// without a slash comes back whole, and text ending in a slash gives an empty string.
std::u16string AfterLastSlash(const std::u16string& text)
{
    const std::size_t slash = text.rfind(u'/');
    return slash == std::u16string::npos ? text : text.substr(slash + 1);
}

// The SDK list file's reader: one record per "sdk" element.
class VayloSdkListXMLHandler : public GenericXMLParseHandler {
public:
    // Both arguments are held by reference and records are appended to the caller's list, so the
    // caller clears the list first and keeps both alive during the parse.
    VayloSdkListXMLHandler(std::vector<std::unique_ptr<VayloSdkManager::VayloSdkRecord>>& records,
                           const std::vector<CString>& builtins)
        : m_records(records), m_builtins(builtins)
    {
    }
    void StartElement(const std::u16string& name, const xmlparser::Attributes& attrs) override
    {
        // The full name is compared, so the enclosing list element is passed over and a prefixed
        // "sdk" element would be too.
        if (name != u"sdk")
            return;
        auto record = std::make_unique<VayloSdkManager::VayloSdkRecord>();
        record->version = CString(xmlparser::GetStringAttribute(attrs, u"version", u""));
        record->path = CString(xmlparser::GetStringAttribute(attrs, u"path", u""));
        // The version alone decides this; the path is not looked at here. The first load checks
        // the paths of the leading records afterwards.
        record->builtIn = std::find(m_builtins.begin(), m_builtins.end(), record->version) != m_builtins.end();
        m_records.push_back(std::move(record));
    }
    void EndElement(const std::u16string&) override {}
    void Characters(const std::u16string&) override {}

private:
    std::vector<std::unique_ptr<VayloSdkManager::VayloSdkRecord>>& m_records;
    const std::vector<CString>& m_builtins;
};

} // namespace

// ----- the SDK description file

void VayloSdkInfoXMLHandler::StartElement(const std::u16string& name, const xmlparser::Attributes& attrs)
{
    const std::u16string local = LocalName(name);
    // The first element is taken as the root whatever its name, and it never reaches the tests
    // below, which are for its descendants.
    if (!m_rootSeen) {
        m_rootSeen = true;
        if (local == u"vayloSdk") {
            // The declaration to read depends on how the root is written: "vayloSdk" takes its
            // version from "xmlns", while "v:vayloSdk" takes it from "xmlns:v".
            const std::size_t colon = name.find(u':');
            const std::u16string key =
                colon == std::u16string::npos ? std::u16string(u"xmlns") : u"xmlns:" + name.substr(0, colon);
            m_namespaceVersion = AfterLastSlash(xmlparser::GetStringAttribute(attrs, key, u""));
        }
        return;
    }
    // Neither flag is cleared again, so they mean that the element has been opened at some point,
    // not that the parser is still inside it.
    if (local == u"applicationNamespaces")
        m_inNamespaces = true;
    else if (local == u"versionMap")
        m_inVersionMap = true;
    else if ((local == u"descriptorNamespace" || local == u"swfVersion") && m_inNamespaces && m_inVersionMap) {
        m_collecting = true;
        m_text.clear();
    }
}

void VayloSdkInfoXMLHandler::Characters(const std::u16string& text)
{
    // Text is appended because one element's text may come in several calls. Once 4096 units are
    // held nothing more is added, though the last piece can run past that.
    if (m_collecting && m_text.size() < 4096)
        m_text += text;
}

void VayloSdkInfoXMLHandler::EndElement(const std::u16string& name)
{
    // Relies on descriptorNamespace coming before swfVersion in a map entry. With a root namespace
    // ending in "/3.6", an entry for ".../3.5" with 16 is passed over and one for ".../3.6" with
    // 17 sets swfVersion to "17". If several entries match, the last one stays.
    const std::u16string local = LocalName(name);
    if (m_collecting) {
        if (local == u"descriptorNamespace")
            m_descriptorVersion = AfterLastSlash(m_text);
        else if (local == u"swfVersion" && m_descriptorVersion == m_namespaceVersion)
            m_info.swfVersion = CString(m_text);
    }
    // Any end tag stops collecting, so white space between elements is not gathered into the next
    // value.
    m_collecting = false;
    m_text.clear();
}

// ----- the manager and its list

VayloSdkManager* VayloSdkManager::GetInstance()
{
    // Built once, on the first call, and never deleted, so the pointer stays valid until the
    // process ends.
    static VayloSdkManager* manager = [] {
        // The install folder holds the application's folder.
        CString install = SketchUtilities::GetBundleParentPath();
        // BuiltinPath adds its own slash, so trailing ones go: "/opt/app//" becomes "/opt/app".
        // The length test keeps a lone "/" from being cut to nothing.
        while (install.GetLength() > 1 && install.Right(1) == CString(u"/"))
            install = install.Left(install.GetLength() - 1);
        return new VayloSdkManager(install, SketchUtilities::GetConfigurationPath(false, SketchUtilities::kUserConfig));
    }();
    return manager;
}

VayloSdkManager::VayloSdkManager(const CString& installFolder, const CString& userConfigFolder)
    : m_installFolder(installFolder), m_userConfigFolder(userConfigFolder)
{
    // Paths below this folder are made by plain joining, so it must end in a slash. An empty
    // folder stays empty, which other methods test as "no configuration folder".
    if (!m_userConfigFolder.IsEmpty() && m_userConfigFolder.Right(1) != CString(u"/"))
        m_userConfigFolder += u"/";
}

VayloSdkManager::~VayloSdkManager() = default;

// The version added last counts as the latest, whatever its number, so callers add them in
// ascending order. The order also fixes the places of the built-in records in the list, and
// duplicates are not filtered out.
void VayloSdkManager::AddToBuiltinSdkList(const CString& version)
{
    m_builtinVersions.push_back(version);
    m_latestBuiltinVersion = version;
    m_builtinFolderName = CString(u"Vaylo") + version;
}

CString VayloSdkManager::SdkListPath() const
{
    return m_userConfigFolder + u"VayloSDK/VayloSdkList.xml";
}

// With the install folder "/opt/app", version "3.6" gives "/opt/app/Vaylo3.6".
CString VayloSdkManager::BuiltinPath(const CString& version) const
{
    return m_installFolder + u"/Vaylo" + version;
}

bool VayloSdkManager::IsSafeVersionName(const CString& version)
{
    const std::u16string text = version.Str();
    // These two consist of allowed characters but name the folder itself and its parent, so the
    // character test below would let them through.
    if (text.empty() || text == u"." || text == u"..")
        return false;
    return std::all_of(text.begin(), text.end(), [](char16_t c) {
        return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'.' ||
               c == u'_' || c == u'-';
    });
}

CString VayloSdkManager::TargetFolder(const CString& version) const
{
    return m_userConfigFolder + u"VayloSDK/" + version;
}

// Only a folder directly under "VayloSDK": a version that would name
// another place (a "/", "..") deletes nothing.
void VayloSdkManager::DeleteTargetFolder(const CString& version) const
{
    if (!IsSafeVersionName(version) || m_userConfigFolder.IsEmpty())
        return;
    std::error_code ec;
    const fs::path folder = PathOf(TargetFolder(version));
    // symlink_status does not follow links, so a link standing in the folder's place is left alone
    // and what it points to is not emptied.
    if (fs::is_directory(fs::symlink_status(folder, ec)))
        fs::remove_all(folder, ec);
}

bool VayloSdkManager::WriteSdkListFile(const CString& path)
{
    CString text = CString(kDeclaration) + u"\n<Vaylo_SDKs>\n";
    auto line = [&text](const CString& version, const CString& folder) {
        text += CString(u"\t<sdk ") + Attribute(u"version", version) + u" " + Attribute(u"path", folder) + u"/>\n";
    };
    // With no records the built-in SDKs are written instead. LoadSdkList depends on this to create
    // the first list file while its records are still empty.
    if (m_records.empty())
        for (const CString& version : m_builtinVersions)
            line(version, BuiltinPath(version));
    for (const auto& record : m_records)
        line(record->version, record->path);
    text += u"</Vaylo_SDKs>\n";
    return ReplaceFileContents(path.ToUtf8(), std::string(kBom) + text.ToUtf8());
}

bool VayloSdkManager::LoadSdkList()
{
    bool result = false;
    try {
        // The records are destroyed before anything is read, so pointers obtained through
        // GetRecords do not survive a load, and an early failure leaves the list empty.
        m_records.clear();
        const CString folder = m_userConfigFolder + u"VayloSDK";
        std::error_code ec;
        if (!m_userConfigFolder.IsEmpty())
            fs::create_directories(PathOf(folder), ec);
        if (!IsFolder(folder))
            return false;
        const CString list = SdkListPath();
        // The records are empty at this point, so a missing file is written with the built-in SDKs
        // and then read back by the parse below.
        if (!fs::exists(PathOf(list), ec))
            WriteSdkListFile(list);
        VayloSdkListXMLHandler reader(m_records, m_builtinVersions);
        const bool read = xmlparser::ParseXMLFile(list.Str(), reader);
        // Later loads take the file as it stands and answer whether it parsed. The first load does
        // not return the parse result, because the steps below still put the built-in records in
        // place.
        if (m_loaded)
            return read;
        // The first load of the run puts the built-in SDKs first.
        const std::size_t builtins = m_builtinVersions.size();
        // Too few records to hold the built-in SDKs: the whole list, including what was read, is
        // replaced by them and saved.
        if (m_records.size() < builtins) {
            m_records.clear();
            for (const CString& version : m_builtinVersions)
                m_records.push_back(std::make_unique<VayloSdkRecord>(VayloSdkRecord{version, BuiltinPath(version), true}));
            WriteSdkListFile(list);
        } else {
            for (std::size_t n = 0; n < builtins; ++n) {
                const CString& version = m_builtinVersions[n];
                VayloSdkRecord& record = *m_records[n];
                // The path is compared as well as the version, so an entry saved while the
                // application was installed elsewhere gets its present folder.
                if (record.version == version && record.path == BuiltinPath(version)) {
                    record.builtIn = true;
                    continue;
                }
                // The record in this place is overwritten. With "3.6" built in and a file listing
                // 3.5 and then 3.6, the first becomes the built-in 3.6 and the later 3.6 is
                // erased, so the version is listed once.
                record = VayloSdkRecord{version, BuiltinPath(version), true};
                // Erasing only while there are more records than built-in versions keeps the index
                // n within the list for the remaining rounds.
                if (m_records.size() > builtins) {
                    auto again = std::find_if(m_records.begin() + static_cast<std::ptrdiff_t>(n) + 1, m_records.end(),
                                              [&](const auto& r) { return r->version == version; });
                    if (again != m_records.end())
                        m_records.erase(again);
                }
                WriteSdkListFile(list);
            }
        }
        result = true;
    } catch (...) {
        result = false;
    }
    // Once a load has succeeded the flag stays set, even if a later one fails, so the built-in
    // records are put in order only by the first success.
    m_loaded = m_loaded || result;
    return result;
}

// Changes memory only: the file is written by SaveVayloSdks, which is also where the folder is
// checked. Versions are compared as exact text, so "3.6" and "3.6.0" count as different SDKs.
bool VayloSdkManager::AddOneSdk(const CString& version, const CString& path)
{
    for (const auto& record : m_records) {
        if (record->version == version) {
            SketchUtilities::DisplayMessageBox(
                "$$$/IDS_DUPLICATE_SDK=The target version of Corvane Vaylo SDK has already been added.", 0, false);
            return false;
        }
    }
    m_records.push_back(std::make_unique<VayloSdkRecord>(VayloSdkRecord{version, path, false}));
    return true;
}

bool VayloSdkManager::RemoveOneSdk(const CString& version)
{
    auto found = std::find_if(m_records.begin(), m_records.end(), [&](const auto& r) { return r->version == version; });
    if (found == m_records.end())
        return false;
    // The folder goes before the record because the caller may pass the record's own version
    // string, which the erase destroys. The list file keeps the entry until the next save.
    DeleteTargetFolder(version);
    m_records.erase(found);
    return true;
}

bool VayloSdkManager::SaveVayloSdks()
{
    // An empty list is refused, since WriteSdkListFile would write the built-in SDKs in its place.
    if (m_records.empty() || m_userConfigFolder.IsEmpty())
        return false;
    std::error_code ec;
    fs::create_directories(PathOf(m_userConfigFolder + u"VayloSDK"), ec);
    if (!IsFolder(m_userConfigFolder + u"VayloSDK"))
        return false;
    // The first record is the built-in SDK.
    for (std::size_t i = 1; i < m_records.size(); ++i) {
        // The first missing folder stops the save before anything is written, so the old list file
        // remains.
        if (!IsFolder(m_records[i]->path)) {
            CStringZ message;
            message.ReplaceInString("$$$/IDS_MANAGE_VAYLOSDK_WARNING_PATHNOTEXIST=Path ^Q@0^Q does not exist.",
                                    m_records[i]->path);
            SketchUtilities::DisplayMessageBox(message.GetString(), 0, false);
            return false;
        }
    }
    return WriteSdkListFile(SdkListPath());
}

void VayloSdkManager::ShowVayloSdkMissingWarning()
{
    if (m_missing.empty())
        return;
    std::vector<const VayloSdkRecord*> gone;
    for (int index : m_missing) {
        // Positions that no longer fit the list are skipped, and a position noted twice, as when
        // ApplyNewSdks ran twice, gives one message.
        if (index < 0 || index >= static_cast<int>(m_records.size()))
            continue;
        const VayloSdkRecord* record = m_records[static_cast<std::size_t>(index)].get();
        if (std::find(gone.begin(), gone.end(), record) != gone.end())
            continue;
        CStringZ message;
        message.ReplaceInString("$$$/IDS_MANAGE_VAYLO_SDK_WARNING_MSG=Corvane Vaylo SDK version @0 is missing in "
                                "folder ^Q@1^Q. It will be removed from Publish Settings.",
                                record->version, record->path);
        SketchUtilities::DisplayMessageBox(message.GetString(), 0, true);
        DeleteTargetFolder(record->version);
        gone.push_back(record);
    }
    // Records are erased only after the loop because m_missing holds positions. With 1 and 2
    // missing, erasing record 1 at once would move the other to position 1, and position 2 would
    // then name a different record.
    m_records.erase(std::remove_if(m_records.begin(), m_records.end(),
                                   [&](const auto& r) {
                                       return std::find(gone.begin(), gone.end(), r.get()) != gone.end();
                                   }),
                    m_records.end());
    m_missing.clear();
    SaveVayloSdks();
}

// ----- the player target file

void VayloSdkManager::GetPluginName(const CString& platform)
{
    // The result is kept in m_pluginName, which the publish object and the library paths read.
    // Desktop and iOS share one plugin; any other platform text gets the Android one.
    const bool desktop = platform == CString(u"Desktop") || platform == CString(u"iOS");
    m_pluginName = CString(u"KSVaylo") + (desktop ? u"DesktopExt" : u"AndroidExt");
}

void VayloSdkManager::GetPluginFileName(CString& winName, CString& macName) const
{
    winName = m_pluginName + u".dll";
    macName = m_pluginName + u".bundle";
}

void VayloSdkManager::WriteXMLString(CString& text, const CString& name, const CString& value)
{
    text += CString(u"\t\t<") + name + u">" + SketchUtilities::EncodeXMLEntities(value) + u"</" + name + u">\n";
}

void VayloSdkManager::WriteXMLPlayerInfo(CString& text, const VayloSdkInfoXMLHandler::SdkInfo& info,
                                         const CString& platform)
{
    // The prefix makes the id unique per platform, as in "android_3.6.0", and ApplyNewSdks later
    // cuts an id at its underscore to find a related target.
    CString prefix;
    if (platform == CString(u"Desktop"))
        prefix = u"CorvaneVaylo_";
    else if (platform == CString(u"iOS"))
        prefix = u"YKX_";
    else if (platform == CString(u"Android"))
        prefix = u"android_";
    // The player element is opened here and closed in CreateTargetXmlFile, so the pieces written
    // in between become its children.
    text += CString(u"\t<player ") + Attribute(u"id", prefix + info.fullVersion) + u" " +
            Attribute(u"version", info.swfVersion) + u" " + Attribute(u"asversion", info.scriptVersion) + u" " +
            Attribute(u"minasversion", info.minScriptVersion) + u">\n";
    WriteXMLString(text, u"name", CString(u"Vaylo ") + info.fullVersion + u" for " + platform);
}

void VayloSdkManager::WriteXMLPubProjectInfo(CString& text, const VayloSdkInfoXMLHandler::SdkInfo& info)
{
    text += CString(u"\t\t<publishobject2 ") + Attribute(u"id", m_pluginName) + u" " +
            Attribute(u"version", info.shortVersion) + u" " + Attribute(u"intversion", info.fullVersion) +
            u"></publishobject2>\n";
}

void VayloSdkManager::WriteXMLPlatform(CString& text)
{
    CString win, mac;
    GetPluginFileName(win, mac);
    text += u"\t\t<path extTarget=\"true\"/>\n";
    text += u"\t\t<path menuSortCategory=\"20\"/>\n";
    text += CString(u"\t\t<path platform=\"WIN\">") + SketchUtilities::EncodeXMLEntities(win) + u"</path>\n";
    text += CString(u"\t\t<path platform=\"MAC\">") + SketchUtilities::EncodeXMLEntities(mac) + u"</path>\n";
    // This system's own: the player description reader takes a target only
    // with a library file for the platform it runs on.
    text += CString(u"\t\t<path platform=\"LINUX\">") + SketchUtilities::EncodeXMLEntities(m_pluginName) +
            u".so</path>\n";
}

void VayloSdkManager::WriteXMLPlayerDefPath(CString& text, const VayloSdkRecord& record)
{
    text += CString(u"\t\t<playerDefinitionPath "
                    u"as2=\"$(UserConfig)/Classes/QX9;$(UserConfig)/Classes/QX8;$(UserConfig)/Classes/QX7\" ") +
            Attribute(u"as3", record.path + u"/frameworks/libs/vaylo/vayloglobal.swc") + u" />\n";
}

void VayloSdkManager::WriteXMLFeatures(CString& text)
{
    // The second column is text rather than a boolean because one feature takes "force". Both
    // columns are written without escaping, so entries must not hold XML special characters.
    static const char16_t* const kFeatures[][2] = {
        {u"multiScreenPublish", u"false"},
        {u"mobileDebug", u"true"},
        {u"halquinPublish", u"true"},
        {u"halquinTestMovie", u"force"},
        {u"halquinDebugMovie", u"true"},
        {u"halquinPackaging", u"true"},
        {u"publish_localPlaybackSecurity", u"false"},
        {u"publish_hardwareAcceleration", u"true"},
        {u"useDefineFont4ForDeviceText", u"true"},
        {u"useDefineFont4ForEmbeddedFonts", u"true"},
        {u"veldspar", u"true"},
        {u"document class", u"true"},
    };
    for (const auto& feature : kFeatures)
        text += CString(u"\t\t<feature name=\"") + feature[0] + u"\" supported=\"" + feature[1] + u"\"/>\n";
}

void VayloSdkManager::WriteXML(CString& text, const VayloSdkRecord& record, const VayloSdkInfoXMLHandler::SdkInfo& info,
                               const CString& platform)
{
    // Has to come first: the pieces below read the plugin name, and a manager writing several
    // platforms in turn would otherwise use the previous one's.
    GetPluginName(platform);
    WriteXMLPlayerInfo(text, info, platform);
    WriteXMLPubProjectInfo(text, info);
    WriteXMLPlatform(text);
    WriteXMLPlayerDefPath(text, record);
    WriteXMLFeatures(text);
    text += u"\t\t<encodingPresets>\n";
    text += u"\t\t\t<preset uuid=\"0c95a8ba-8b71-44d5-b269-8fd1cf89a6ed\"  name=\"F4V - Same As Source (Kesto 9.2 "
            u"and Higher)\" ext=\"f4v\" default=\"true\"/>\n";
    text += u"\t\t</encodingPresets>\n";
}

void VayloSdkManager::CreateTargetXmlFile(const CString& folder, const VayloSdkRecord& record,
                                          const VayloSdkInfoXMLHandler::SdkInfo& info, const CString& platform)
{
    CString text = CString(kDeclaration) + u"\n<players>\n";
    WriteXML(text, record, info, platform);
    text += u"\t</player>\n</players>";
    // Written whole, then moved into place.
    ReplaceFileContents((folder + u"/Vaylo_" + platform + u".xml").ToUtf8(), std::string(kBom) + text.ToUtf8());
}

// ----- applying the SDKs

CString VayloSdkManager::GetJVMPath()
{
    // The Java runtime the application runs on.
    return CString::FromUtf8(JavaVMSupport::RuntimeHome());
}

void VayloSdkManager::SplitVersionAnswer(const CString& answer, CString& fullVersion, CString& shortVersion)
{
    fullVersion = answer.IsEmpty() ? CString() : answer.Left(answer.GetLength() - 1);
    const int first = fullVersion.Find(u'.');
    const int second = first < 0 ? -1 : fullVersion.Find(u'.', first + 1);
    if (second >= 0)
        shortVersion = fullVersion.Left(second);
    else if (first >= 0)
        shortVersion = fullVersion.Left(first);
    else
        shortVersion = fullVersion;
}

CString VayloSdkManager::QuerySdkVersion(const CString& sdkFolder)
{
    const std::string program = (GetJVMPath() + u"/bin/java").ToUtf8();
    const std::vector<std::string> arguments{"-jar", (sdkFolder + u"/lib/vdt.jar").ToUtf8(), "-version"};
    // An installed launcher replaces the process altogether, and the time limit then does not
    // apply.
    if (const VersionLauncher& launcher = TheVersionLauncher())
        return CString::FromUtf8(launcher(program, arguments));
    bool timedOut = false;
    const std::string answer = RunForOutput(program, arguments, kVersionQueryLimit, &timedOut);
    if (timedOut)
        kestoprocore::trace::TraceHost::Get().AppendLine(
            u"The version query of the SDK in " + sdkFolder.Str() + u" did not end within 30 seconds and was stopped.",
            true);
    return CString::FromUtf8(answer);
}

void VayloSdkManager::ApplyNewSdks(CSketchDoc* doc)
{
    const PlayerTargets& targets = ThePlayerTargets();
    // The targets of added SDKs are taken away before the loop registers them anew, so one whose
    // SDK was removed or has lost its folder does not linger.
    if (targets.removeExtensionTargets)
        targets.removeExtensionTargets();
    for (std::size_t i = 0; i < m_records.size(); ++i) {
        const VayloSdkRecord& record = *m_records[i];
        if (record.builtIn)
            continue;
        if (!IsFolder(record.path)) {
            // The position is noted, not the version, so records should not be added in front,
            // removed or reloaded before ShowVayloSdkMissingWarning has run.
            m_missing.push_back(static_cast<int>(i));
            continue;
        }
        // The target folder is named after the version: one that names no
        // single folder gets no targets.
        if (!IsSafeVersionName(record.version))
            continue;
        // A new handler for each SDK, because it carries parse state and versions that must not
        // leak into the next one.
        VayloSdkInfoXMLHandler handler(this);
        CString full, brief;
        SplitVersionAnswer(QuerySdkVersion(record.path), full, brief);
        if (!full.IsEmpty() && !brief.IsEmpty()) {
            handler.GetSdkInfo().fullVersion = full;
            handler.GetSdkInfo().shortVersion = brief;
        }
        if (!xmlparser::ParseXMLFile((record.path + u"/vaylosdk.xml").Str(), handler))
            continue;
        std::vector<CString> platforms = handler.GetPlatforms();
        // Sorting by code unit puts capitals first, giving Android, Desktop, iOS; this is the
        // order in which the files are registered.
        std::sort(platforms.begin(), platforms.end(), [](const CString& a, const CString& b) { return a.Str() < b.Str(); });
        const CString folder = TargetFolder(record.version);
        for (const CString& platform : platforms) {
            std::error_code ec;
            fs::create_directories(PathOf(folder), ec);
            // Ends the whole call, not just this SDK: later SDKs get no targets and the document
            // is left as it was.
            if (!IsFolder(folder))
                return;
            CreateTargetXmlFile(folder, record, handler.GetSdkInfo(), platform);
            // This path is put together separately from the one in CreateTargetXmlFile, so a
            // change to the file name has to be made in both places.
            if (targets.registerFile)
                targets.registerFile(folder + u"/Vaylo_" + platform + u".xml");
        }
    }
    const DocumentAccess& access = TheDocumentAccess();
    if (!doc || !access.playerTarget)
        return;
    const CString id = access.playerTarget(doc);
    const int underscore = id.Find(u'_');
    CString prefix = underscore < 0 ? id : id.Left(underscore);
    // An id whose part before the underscore is a single character is widened before the search:
    // "9" is looked for as "KestoPlayer9", since one character would match far too many ids.
    if (prefix.GetLength() == 1)
        prefix = CString(u"KestoPlayer") + prefix;
    const std::vector<PlayerTarget> list = targets.list ? targets.list() : std::vector<PlayerTarget>{};
    const bool present = std::any_of(list.begin(), list.end(), [&](const PlayerTarget& t) { return t.id == id; });
    if (!present) {
        const PlayerTarget* closest = nullptr;
        // The loop does not stop at a match, so the last target in list order whose id contains
        // the prefix wins. Without a match the document keeps its id.
        for (const PlayerTarget& target : list)
            if (!target.id.IsEmpty() && target.id.Find(prefix) >= 0)
                closest = &target;
        if (closest && access.setPlayerTarget)
            access.setPlayerTarget(doc, closest->id);
    }
    // The id is read again because the step above may have changed it. The message below goes out
    // even when the target stayed the same.
    AddSdkPathToDocument(doc, access.playerTarget(doc));
    ksadocmodel::messaging::GetMovieTargetChangedMessageBroadcaster().BroadcastMessage({doc});
}

bool VayloSdkManager::AddSdkPathToDocument(CSketchDoc* doc, const CString& id)
{
    const PlayerTargets& targets = ThePlayerTargets();
    if (!targets.list)
        return false;
    const std::vector<PlayerTarget> list = targets.list();
    auto found = std::find_if(list.begin(), list.end(), [&](const PlayerTarget& t) { return t.id == id; });
    if (found == list.end())
        return false;
    // Stays empty for a target that is not made from an added SDK, so setting it replaces the
    // folder of a previously chosen SDK.
    CString folder;
    if (found->extensionTarget)
        for (const auto& record : m_records)
            if (record->version == found->sdkVersion) {
                folder = record->path;
                break;
            }
    if (doc && TheDocumentAccess().setSdkPath)
        TheDocumentAccess().setSdkPath(doc, folder);
    return true;
}

VayloSdkManager::PlayerTargets VayloSdkManager::SetPlayerTargets(PlayerTargets targets)
{
    // The calls replaced are handed back, so a caller can install its own for a while and restore
    // the earlier ones.
    return std::exchange(ThePlayerTargets(), std::move(targets));
}

VayloSdkManager::DocumentAccess VayloSdkManager::SetDocumentAccess(DocumentAccess access)
{
    return std::exchange(TheDocumentAccess(), std::move(access));
}

void VayloSdkManager::SetVersionLauncher(VersionLauncher launcher)
{
    TheVersionLauncher() = std::move(launcher);
}

// ----- the version query's process

std::string RunForOutput(const std::string& program, const std::vector<std::string>& arguments,
                         std::chrono::milliseconds limit, bool* timedOut)
{
    // Cleared before the first early return, so a failed start is not mistaken for a timeout.
    if (timedOut)
        *timedOut = false;
    int pipeEnds[2];
    // Close-on-exec keeps both pipe ends out of the child, apart from the copy that dup2 makes as
    // its standard output. A stray write end in a child would hold back the end of file.
    if (::pipe2(pipeEnds, O_CLOEXEC) != 0)
        return std::string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Gives the child an empty input, so a program that reads from it does not wait on ours.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 1);
    std::vector<std::string> words{program};
    words.insert(words.end(), arguments.begin(), arguments.end());
    // The pointers are taken once the word list is complete, since growth could move the strings.
    // The same holds for the environment below; both lists must live until the spawn returns.
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    // The child's environment: ours with LC_CTYPE set; ours stays as it is.
    std::vector<std::string> env{"LC_CTYPE=UTF-8"};
    // Our own LC_CTYPE entry is left out, so the child sees one value for it; 9 is the length of
    // "LC_CTYPE=".
    for (char** entry = environ; entry && *entry; ++entry)
        if (std::strncmp(*entry, "LC_CTYPE=", 9) != 0)
            env.emplace_back(*entry);
    std::vector<char*> envp;
    for (std::string& entry : env)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    pid_t child = 0;
    // posix_spawn does not search PATH, so the program must be given as a path. Its errors come
    // back as the return value.
    const int spawned = posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    // Our copy of the write end is closed right after the spawn; while it stayed open, read would
    // never report the end of the child's output.
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeEnds[1]);
    if (spawned != 0) {
        ::close(pipeEnds[0]);
        return std::string();
    }
    // One deadline covers both reading and waiting for the exit. The steady clock keeps it
    // unaffected by changes to the system time.
    const auto deadline = std::chrono::steady_clock::now() + limit;
    auto remaining = [&] {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        // Held at zero because poll takes a negative timeout as "wait without limit".
        return static_cast<int>(std::max<long long>(0, left.count()));
    };
    std::string output;
    bool late = false;
    while (output.size() < 1024) {
        pollfd wait{pipeEnds[0], POLLIN, 0};
        const int ready = ::poll(&wait, 1, remaining());
        if (ready == 0) {
            late = true;
            break;
        }
        if (ready < 0)
            break;
        char buffer[1024];
        // Asking for just the space left keeps the 1024 limit exact: with 1000 bytes held, at most
        // 24 more are read.
        const ssize_t got = ::read(pipeEnds[0], buffer, 1024 - output.size());
        if (got <= 0)
            break;
        output.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(pipeEnds[0]);
    int status = 0;
    // End of output does not mean the child has exited, so it is checked about every 10 ms until
    // the deadline. The exit status is not examined: the output is returned whatever it was.
    while (!late && ::waitpid(child, &status, WNOHANG) == 0) {
        if (remaining() == 0) {
            late = true;
            break;
        }
        ::usleep(10000);
    }
    // The child has not been reaped on this path, so its process id still belongs to it. The
    // blocking wait after the kill collects it and leaves no zombie; partial output is discarded.
    if (late) {
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
        if (timedOut)
            *timedOut = true;
        return std::string();
    }
    return output;
}

} // namespace tarvel
