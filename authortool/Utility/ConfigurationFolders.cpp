/*
 * Works out where configuration, shipped defaults and user data live, and finds files in those
 * places. Environment variables and the application folder give the roots; GetConfigurationPath
 * adds localised folder names to them, and the macro, temporary file, first-run and file list code
 * builds on its result. Folder paths from it end in "/" and are empty when no root is known, which
 * callers test before use. ConfigurationFileList searches several such folders in a fixed order,
 * and CLocFileNameReader maps file names to shown names read from a folder's names.xml.
 */
#include "Utility/ConfigurationFolders.h"

#include "Utility/FileOperations.h"
#include "Utility/Language.h"
#include "Utility/Localizer.h"
#include "Utility/PathUtilities.h"
#include "Utility/XmlParsing.h"

#include "revozodod/FileSupport.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// Null until SetPlyxSDKPathProvider installs a function; the SDK path is empty until then.
SketchUtilities::PlyxSDKPathProvider g_sdkProvider = nullptr;

// An unset variable and an empty one look the same to callers.
std::string Env(const char* name)
{
    const char* v = std::getenv(name);
    return v ? v : "";
}

// The home folder that user roots hang from, or "" when none is known.
std::string HomeRoot()
{
    std::string root = Env("KESTO_HOME_ROOT");
    if (!root.empty())
        return root;
    std::string test = Env("KESTO_TEST_ROOT");
    if (!test.empty())
        return test + "/home";
    return "";
}

// Tries the override root, then XDG_CONFIG_HOME, then HOME. A relative XDG value is ignored, since
// it would depend on the current folder. The result is empty when none of them is set.
std::string ConfigHome()
{
    std::string home = HomeRoot();
    if (!home.empty())
        return home + "/.config";
    std::string xdg = Env("XDG_CONFIG_HOME");
    if (!xdg.empty() && xdg[0] == '/')
        return xdg;
    std::string h = Env("HOME");
    return h.empty() ? "" : h + "/.config";
}

// Same order of sources as ConfigHome, but for data, so an override root moves both together.
std::string DataHome()
{
    std::string home = HomeRoot();
    if (!home.empty())
        return home + "/.local/share";
    std::string xdg = Env("XDG_DATA_HOME");
    if (!xdg.empty() && xdg[0] == '/')
        return xdg;
    std::string h = Env("HOME");
    return h.empty() ? "" : h + "/.local/share";
}

// KESTO_APP_DIR names the folder itself, while KESTO_HOME_ROOT gets "/app" added. KESTO_TEST_ROOT,
// which HomeRoot accepts, has no effect here.
CString AppFolder()
{
    std::string app = Env("KESTO_APP_DIR");
    if (!app.empty())
        return CString::FromUtf8(app);
    std::string root = Env("KESTO_HOME_ROOT");
    if (!root.empty())
        return CString::FromUtf8(root + "/app");
    return CString(revozodod::filesupport::Dir::AppDir().FullPath());
}

// An empty folder stays empty. Otherwise an unknown root joined with "Common" would turn into
// "/Common", a folder at the top of the file system.
CString Join(CString folder, const std::u16string& part)
{
    if (folder.IsEmpty())
        return folder;
    if (folder.GetAt(folder.GetLength() - 1) != u'/')
        folder += u'/';
    return folder + CString(part);
}

// A localised folder name reduced to plain components joined by "/".
std::u16string SafeSubPath(const std::u16string& name)
{
    std::vector<std::u16string> parts;
    PathToStack(parts, name);
    std::u16string out;
    // Dots are dropped, not resolved: the parts "..", "a" and "b" give "a/b". A translated name
    // therefore cannot lead out of the folder it is joined to.
    for (const auto& p : parts) {
        if (p.empty() || p == u"." || p == u"..")
            continue;
        if (!out.empty())
            out += u'/';
        out += p;
    }
    return out;
}

// A locale with no usable component falls back to en_US, so the folder level is never missing from
// the path.
std::u16string LocaleFolder()
{
    std::u16string locale = SafeSubPath(LangPicker::GetInstance().GetUILocaleOrDefault().Str());
    return locale.empty() ? u"en_US" : locale;
}

fs::path ConfigFsPath(const CString& p)
{
    return fs::path(p.ToUtf8());
}

CString ConfigFromFsPath(const fs::path& p)
{
    return CString::FromUtf8(p.string());
}

}  // namespace

namespace SketchUtilities {

// Builds the folder for one kind. The shipped kinds hang from the application folder, the user
// kinds from ConfigHome or DataHome. With the locale en_US and the folder name "Configuration",
// kUserConfig under /home/u/.config gives /home/u/.config/KestoPro/en_US/Configuration/. The last
// parameter has no influence.
CString GetConfigurationPath(bool create, ConfigPathType kind, bool)
{
    const std::u16string configuration = SafeSubPath(LoadLocalizedText("$$$/private/IDS_CONFIGURATION_FOLDER=Configuration"));
    const std::u16string common = SafeSubPath(LoadLocalizedText("$$$/private/IDS_CFGDIR_COMMONDIR=Common"));
    CString folder;
    switch (kind) {
    case kAppConfig:
        folder = Join(Join(AppFolder(), common), configuration);
        break;
    case kFirstRunConfig:
        folder = Join(Join(AppFolder(), common), SafeSubPath(LoadLocalizedText("$$$/private/IDS_CFGDIR_FIRSTRUN=First Run")));
        break;
    case kLocAppConfig:
        folder = Join(Join(AppFolder(), LocaleFolder()), configuration);
        break;
    case kUserConfig: {
        std::string home = ConfigHome();
        // With no home the folder stays empty, and the check after the switch returns it before
        // anything is created.
        if (!home.empty())
            folder = Join(Join(Join(CString::FromUtf8(home), u"KestoPro"), LocaleFolder()), configuration);
        break;
    }
    case kLocalData: {
        std::string home = DataHome();
        if (!home.empty())
            folder = Join(Join(Join(CString::FromUtf8(home), u"KestoPro"), LocaleFolder()), configuration);
        break;
    }
    }
    if (folder.IsEmpty())
        return folder;
    // Callers append file names directly and compare prefixes, so the closing slash is part of the
    // contract.
    folder += u'/';
    if (create) {
        // Creation errors are swallowed: the path is returned whether or not the folder could be
        // made.
        std::error_code ec;
        fs::create_directories(ConfigFsPath(folder), ec);
    }
    return folder;
}

CString GetConfigurationPath(const char* subFolderKey, bool create, ConfigPathType kind, bool unused)
{
    // Asked for without creation first, because create_directories below makes the parents
    // together with the subfolder.
    CString folder = GetConfigurationPath(false, kind, unused);
    if (folder.IsEmpty() || !subFolderKey) {
        // Without a subfolder key, the base folder itself is what has to be created.
        if (create && !folder.IsEmpty())
            GetConfigurationPath(true, kind, unused);
        return folder;
    }
    std::u16string sub = SafeSubPath(LoadLocalizedText(subFolderKey));
    CString path = sub.empty() ? folder : folder + CString(sub) + u"/";
    if (create) {
        std::error_code ec;
        fs::create_directories(ConfigFsPath(path), ec);
    }
    return path;
}

void SetPlyxSDKPathProvider(PlyxSDKPathProvider provider)
{
    g_sdkProvider = provider;
}

CString GetDefaultPlyxSDKPath()
{
    return g_sdkProvider ? g_sdkProvider() : CString();
}

// Expands at most one of the four folder macros, then tries the SDK macro, and otherwise completes
// the path against base. An absolute path returns at once, so a macro inside it is left alone.
CString ResolveConfigPath(const CString& path, const CString& base)
{
    if (IsAbsolutePath(path))
        return path;
    struct Macro {
        const char16_t* name;
        ConfigPathType kind;
    } macros[] = {
        {u"$(UserConfig)", kUserConfig},
        {u"$(LocalData)", kLocalData},
        {u"$(AppConfig)", kAppConfig},
        {u"$(LocAppConfig)", kLocAppConfig},
    };
    const std::u16string& text = path.Str();
    // The order of the table decides, not the position in the text: the first listed macro that
    // occurs is expanded and the function returns.
    for (const auto& m : macros) {
        size_t at = text.find(m.name);
        if (at == std::u16string::npos)
            continue;
        CString folder = GetConfigurationPath(false, m.kind, true);
        // What follows the macro stays inside the folder.
        std::u16string rest = text.substr(at + std::char_traits<char16_t>::length(m.name));
        // Unlike SafeSubPath, ".." takes back the component before it, and is ignored when none is
        // left. "$(UserConfig)/a/../b/" becomes the user folder followed by "b/", while
        // "$(UserConfig)/../x" stays inside as "x".
        std::vector<std::u16string> parts, kept;
        PathToStack(parts, rest);
        for (const auto& p : parts) {
            if (p.empty() || p == u".")
                continue;
            if (p == u"..") {
                if (!kept.empty())
                    kept.pop_back();
                continue;
            }
            kept.push_back(p);
        }
        // The folder already ends in "/", so a separator is needed only between the kept parts.
        std::u16string out = folder.Str();
        for (size_t i = 0; i < kept.size(); ++i) {
            if (i)
                out += u'/';
            out += kept[i];
        }
        // PathToStack yields components, so a closing separator is noted from the text and put
        // back, but only when a component precedes it.
        if (!rest.empty() && (rest.back() == u'/' || rest.back() == u'\\') && !kept.empty())
            out += u'/';
        return CString(text.substr(0, at) + out);
    }
    size_t sdk = text.find(u"$(PlyxSDK)");
    if (sdk != std::u16string::npos) {
        CString folder = g_sdkProvider ? g_sdkProvider() : CString();
        std::u16string f = folder.Str();
        // The text after the macro brings its own separator: "/sdk/" and "$(PlyxSDK)/lib" give
        // "/sdk/lib".
        while (!f.empty() && (f.back() == u'/' || f.back() == u'\\'))
            f.pop_back();
        // 10 is the length of "$(PlyxSDK)".
        std::u16string replaced = text.substr(0, sdk) + f + text.substr(sdk + 10);
        // Resolved again only once the macro is gone. A provider path that itself contains the
        // macro would otherwise recurse without end.
        if (replaced.find(u"$(PlyxSDK)") == std::u16string::npos)
            return ResolveConfigPath(CString(replaced), base);
        return CString(replaced);
    }
    CString out = path;
    CreateFullPath(&out, base, path);
    return out;
}

bool IsPlyxComponentBaseClass(const CString&)
{
    return false;
}

void GetPlyxFrameworksPath(CString& paths, CString& kind)
{
    paths.Empty();
    kind.Empty();
}

CString GetBundleParentPath()
{
    CString app = AppFolder();
    std::u16string a = app.Str();
    // A closing slash would hide the application folder's own name, the component that
    // GetPathFromFileName is to cut off.
    while (a.size() > 1 && a.back() == u'/')
        a.pop_back();
    CString folder(a);
    GetPathFromFileName(folder);
    return folder;
}

// Returns a name in the user configuration folder, which is created if needed; the file itself is
// not created. IsTemporaryFilename recognises such names by the "TMP" and the folder, so the two
// must change together.
CString GetTemporaryFilename(CString extension)
{
    CString folder = GetConfigurationPath(true, kUserConfig, true);
    std::u16string ext = extension.Str();
    // The extension names no folder.
    std::u16string safe;
    for (char16_t c : ext)
        if (c != u'/' && c != u'\\' && c >= 0x20)
            safe.push_back(c);
    // Leading dots go because one is added below, so "png" and ".png" give the same name.
    while (!safe.empty() && safe[0] == u'.')
        safe.erase(0, 1);
    CString name;
    for (int attempt = 0; attempt < 11; ++attempt) {
        // Adding the attempt number changes the name even when two rounds fall within the same
        // millisecond.
        auto ticks = std::chrono::duration_cast<std::chrono::milliseconds>(
                         std::chrono::steady_clock::now().time_since_epoch())
                         .count() +
                     attempt;
        char buf[32];
        // Three letters and two numbers of eight hex digits make 19 characters, well within the
        // buffer.
        std::snprintf(buf, sizeof buf, "TMP%08X%08X", unsigned(ticks), unsigned(std::time(nullptr)));
        name = folder + CString::FromUtf8(buf);
        if (!safe.empty())
            name += CString(u"." + safe);
        if (!FileExists(name))
            break;
    }
    return name;
}

bool IsTemporaryFilename(const CString& path)
{
    CString base = path;
    GetBaseFileName(base);
    if (base.Find(u"TMP") < 0)
        return false;
    CString folder = GetConfigurationPath(false, kUserConfig, true);
    // The rest after the folder must hold no "/", so a file in a subfolder does not count as
    // temporary.
    return !folder.IsEmpty() && path.Left(folder.GetLength()) == folder && path.Mid(folder.GetLength()).Find(u'/') < 0;
}

namespace {

// What a folder's list of shown names may hold: it names the files and
// folders beside it, so anything larger is not such a list.
constexpr std::uintmax_t kMaxNamesFileBytes = 1u << 20;
constexpr size_t kMaxLocalizedNames = 4096;
constexpr size_t kMaxLocalizedNameLength = 255;

// Collects one name pair from each element that has both attributes, whatever the element is
// called. It writes straight into the caller's map, which must outlive the handler.
class NamesHandler : public GenericXMLParseHandler {
public:
    NamesHandler(std::map<CString, CString>& out, std::u16string source, std::u16string target)
        : m_out(out), m_source(std::move(source)), m_target(std::move(target))
    {
    }
    void StartElement(const std::u16string&, const xmlparser::Attributes& attrs) override
    {
        auto s = attrs.find(m_source);
        auto t = attrs.find(m_target);
        if (s == attrs.end() || t == attrs.end())
            return;
        // A name longer than a file name can be is no file's name.
        if (s->second.size() > kMaxLocalizedNameLength || t->second.size() > kMaxLocalizedNameLength)
            return;
        // A full map takes no new names but still lets an existing one be replaced.
        if (m_out.size() >= kMaxLocalizedNames && m_out.find(CString(s->second)) == m_out.end())
            return;
        // When a source name occurs twice, the later element wins.
        m_out[CString(s->second)] = CString(t->second);
    }

private:
    std::map<CString, CString>& m_out;
    std::u16string m_source, m_target;
};

}  // namespace

// Adds the pairs to names. A missing file leaves the map as it was, but an oversized or unreadable
// one empties it, including entries the caller had put there.
void ParseLocalizedNameXML(std::map<CString, CString>& names, const CString& folder, const CString& sourceAttr,
                           const CString& targetAttr)
{
    CString file = Join(folder, u"names.xml");
    std::error_code ec;
    if (file.IsEmpty() || !fs::is_regular_file(ConfigFsPath(file), ec))
        return;
    // The size is checked before parsing, so an oversized file is never handed to the parser.
    const std::uintmax_t bytes = fs::file_size(ConfigFsPath(file), ec);
    if (ec || bytes > kMaxNamesFileBytes) {
        names.clear();
        return;
    }
    NamesHandler handler(names, sourceAttr.Str(), targetAttr.Str());
    // Pairs arrive while the file is being parsed, so a failure halfway would otherwise leave a
    // partial list.
    if (!xmlparser::ParseXMLFile(file.Str(), handler))
        names.clear();
}

// Copies the shipped first-run folder into the user's when their marker files differ. False covers
// both a failed copy and nothing to do.
bool CopyFirstRunConfiguration()
{
    CString shipped = GetConfigurationPath(false, kFirstRunConfig, true);
    CString user = GetConfigurationPath(false, kUserConfig, true);
    if (shipped.IsEmpty() || user.IsEmpty() || !IsFolder(shipped))
        return false;
    auto read = [](const CString& p) {
        std::ifstream in(ConfigFsPath(p), std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    const char16_t* marker = u"firstrun.marker";
    std::string want = read(shipped + marker);
    // A file that cannot be opened reads as an empty string, so existence is tested separately; a
    // missing user marker is not taken for an empty one that matches.
    if (FileExists(user + marker) && read(user + marker) == want)
        return false;
    return CopyDeep(shipped, user, false, false, false, false, false);
}

}  // namespace SketchUtilities

// Fixes the list of folders that all later searches use. An explicit path replaces the whole list,
// and the subfolder is then not added to it.
ConfigurationFileList::ConfigurationFileList(const CString& subFolder, bool create, bool singleFolder,
                                             const CString& explicitPath)
{
    using namespace SketchUtilities;
    std::u16string sub = SafeSubPath(subFolder.Str());
    if (!explicitPath.IsEmpty()) {
        CString p = explicitPath;
        if (p.GetAt(p.GetLength() - 1) != u'/')
            p += u'/';
        m_folders.push_back(p);
    } else {
        // The order matters: ReadFiles lets later folders override earlier ones, and DoesFileExist
        // stops at the first match.
        const ConfigPathType kinds[] = {kLocAppConfig, kAppConfig, kLocalData};
        for (ConfigPathType kind : kinds) {
            if (singleFolder && kind != kLocalData)
                continue;
            CString root = GetConfigurationPath(false, kind, true);
            if (root.IsEmpty())
                continue;
            m_folders.push_back(sub.empty() ? root : root + CString(sub) + u"/");
        }
    }
    if (create) {
        for (const auto& f : m_folders) {
            std::error_code ec;
            fs::create_directories(ConfigFsPath(f), ec);
        }
    }
}

ConfigurationFileList::~ConfigurationFileList() = default;

// Gathers files by title into m_titles and appends every title held there to titles. The map is
// kept between calls, so a second call also returns the earlier titles unless RemoveAll comes
// first.
void ConfigurationFileList::ReadFiles(const CString& extension, std::vector<CString>& titles)
{
    std::u16string want = u"." + extension.Str();
    for (const auto& folder : m_folders) {
        std::error_code ec;
        // increment resets ec when it succeeds, so a failed test on one entry does not end the
        // scan. A folder that cannot be opened is passed over.
        for (fs::directory_iterator it(ConfigFsPath(folder), ec), end; !ec && it != end; it.increment(ec)) {
            if (!it->is_regular_file(ec))
                continue;
            CString name = ConfigFromFsPath(it->path().filename());
            // The length test drops a file that consists of the extension alone, whose title would
            // be empty.
            if (name.GetLength() <= int(want.size()) || !SketchUtilities::DoesFileHaveExt(name, CString(want)))
                continue;
            CString title = name.Left(name.GetLength() - int(want.size()));
            // The path is stored without its extension: "Web.xml" gives the title "Web" and the
            // folder followed by "Web". A title found again in a later folder replaces the earlier
            // path.
            m_titles[title] = folder + title;
        }
    }
    for (const auto& [title, path] : m_titles)
        titles.push_back(title);
}

bool ConfigurationFileList::DoesFileExist(const CString& nameWithExtension, CString& path) const
{
    path.Empty();
    const std::u16string& n = nameWithExtension.Str();
    // Only a bare file name is accepted, so the search cannot leave the listed folders.
    if (n.empty() || n == u"." || n == u".." || n.find_first_of(u"/\\") != std::u16string::npos)
        return false;
    for (const auto& folder : m_folders) {
        CString candidate = folder + nameWithExtension;
        std::error_code ec;
        if (fs::is_regular_file(ConfigFsPath(candidate), ec)) {
            path = candidate;
            return true;
        }
    }
    return false;
}

// Knows only titles gathered by ReadFiles; any other gives an empty string. The path comes back
// without the extension.
CString ConfigurationFileList::GetFullPathOfConfigFile(const CString& title) const
{
    auto it = m_titles.find(title);
    return it == m_titles.end() ? CString() : it->second;
}

void ConfigurationFileList::RemoveAll()
{
    m_titles.clear();
}

// all receives every folder found, so a name present in two places appears twice. byName receives
// one path per name, sorted by name, with the later folder winning.
void ConfigurationFileList::ReadFolders(std::vector<CString>& all, std::vector<CString>& byName) const
{
    std::map<CString, CString> names;
    for (const auto& folder : m_folders) {
        std::error_code ec;
        for (fs::directory_iterator it(ConfigFsPath(folder), ec), end; !ec && it != end; it.increment(ec)) {
            if (!it->is_directory(ec))
                continue;  // follows links: a link to a folder counts
            fs::path p = it->path();
            // For a link the path becomes its target, while the map key below remains the link's
            // own name.
            if (it->is_symlink(ec))
                p = ConfigFsPath(SketchUtilities::ResolveShortcut(ConfigFromFsPath(p)));
            CString full = ConfigFromFsPath(p);
            all.push_back(full);
            names[ConfigFromFsPath(it->path().filename())] = full;
        }
    }
    for (const auto& [name, path] : names)
        byName.push_back(path);
}

// Walks the folder tree and appends loose files first, then packages. The count returned is the
// size of out, including whatever it held before the call.
int ConfigurationFileList::ReadXksFilesFromPath(const CString& folder, std::vector<CString>& out) const
{
    std::error_code ec;
    fs::path root = ConfigFsPath(folder);
    std::vector<CString> packages;
    for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->is_regular_file(ec)) {
            CString p = ConfigFromFsPath(it->path());
            if (SketchUtilities::IsKsaFile(p))
                out.push_back(p);
        } else if (it->is_directory(ec)) {
            fs::path d = it->path();
            // A folder "Foo" counts as a package when it holds both DOMDocument.xml and Foo.xks;
            // the path of the latter is what gets listed.
            fs::path xks = d / (d.filename().string() + ".xks");
            if (fs::is_regular_file(d / "DOMDocument.xml", ec) && fs::is_regular_file(xks, ec))
                packages.push_back(ConfigFromFsPath(xks));
        }
    }
    out.insert(out.end(), packages.begin(), packages.end());
    return int(out.size());
}

CLocFileNameReader::CLocFileNameReader(const CString& folder)
{
    SketchUtilities::ParseLocalizedNameXML(m_names, folder, CString(u"source"), CString(u"target"));
}

// A name without an entry is returned unchanged, so a folder with no names.xml simply shows its
// file names.
CString CLocFileNameReader::Translate(const CString& name) const
{
    auto it = m_names.find(name);
    return it == m_names.end() ? name : it->second;
}
