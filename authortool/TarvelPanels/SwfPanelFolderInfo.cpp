/*
 * Lists the .swf files of one folder and offers them in a menu, each under its own command id.
 * InitInstance must come first: it reads and sorts the file names once and maps each base name to
 * a display name. PopulateWindowSWFMenu then gives out ids by position in that list and records
 * them in m_commands, which the lookups use to get from an id back to a file. All of this sits in
 * one shared instance, made on first use and deleted by Destroy.
 */
#include "TarvelPanels/SwfPanelFolderInfo.h"

#include <filesystem>

#include "Utility/ConfigurationFolders.h"
#include "Utility/FileOperations.h"
#include "Utility/StringUtilities.h"
#include "orrin/Menus.h"
#include "revozodod/Locale.h"
#include "revozodod/FileSupport.h"

CSwfPanelFolderInfo* CSwfPanelFolderInfo::s_instance = nullptr;

namespace {

// Kept outside the instance, so the registrar outlives Destroy. It is empty until
// SetCommandRegistrar is called, hence the test before each use.
std::function<void(const CString&, std::uint32_t)>& Registrar()
{
    static std::function<void(const CString&, std::uint32_t)> registrar;
    return registrar;
}

CString Localized(const char* key) { return CString(revozodod::config::Localizer::Get().GetLocalizedString(key)); }

CString WithoutExtension(const CString& name)
{
    const std::u16string& text = name.Str();
    // Cuts at the last dot only: My.Tool.swf becomes My.Tool.
    const std::size_t dot = text.rfind(u'.');
    return dot == std::u16string::npos ? name : CString(text.substr(0, dot));
}

} // namespace

CSwfPanelFolderInfo* CSwfPanelFolderInfo::GetInstance()
{
    if (!s_instance)
        s_instance = new CSwfPanelFolderInfo();
    return s_instance;
}

void CSwfPanelFolderInfo::Destroy()
{
    delete s_instance;
    s_instance = nullptr;
}

void CSwfPanelFolderInfo::SetCommandRegistrar(std::function<void(const CString&, std::uint32_t)> registrar)
{
    Registrar() = std::move(registrar);
}

void CSwfPanelFolderInfo::InitInstance(const CString& folder)
{
    // Later calls do nothing, even with another folder. The order below matters, as the name map
    // is built from both m_folder and m_files.
    if (m_initialized)
        return;
    m_folder = folder;
    ReadDocumentListFromDisk(m_folder);
    PopulateFileNameLocNameMap();
    m_initialized = true;
}

bool CSwfPanelFolderInfo::ReadDocumentListFromDisk(const CString& folder)
{
    m_files.clear();
    const revozodod::filesupport::Dir dir(folder.Str());
    if (dir.Exists()) {
        for (auto it = dir.BeginFiles(false); it != dir.EndFiles(); ++it) {
            // ".swf" exactly, and no alias (a link resolves elsewhere).
            if (it->GetExtension(true) != u".swf")
                continue;
            const CString path(it->FullPath());
            if (SketchUtilities::ResolveShortcut(path) != path)
                continue;
            std::error_code error;
            // This overload does not throw; if the link status cannot be read it returns false and
            // the file stays in the list.
            if (std::filesystem::is_symlink(std::filesystem::path(it->FullPath()), error))
                continue;
            m_files.push_back(CString(it->GetName()));
        }
    }
    SortStringArray(m_files);
    return true;
}

void CSwfPanelFolderInfo::PopulateFileNameLocNameMap()
{
    const CLocFileNameReader names(m_folder);
    for (const CString& file : m_files) {
        const CString base = WithoutExtension(file);
        m_displayNames.emplace(base, names.Translate(base));
    }
}

CString CSwfPanelFolderInfo::GetPanelLocalizedName(const CString& baseName) const
{
    const auto found = m_displayNames.find(baseName);
    return found == m_displayNames.end() ? baseName : found->second;
}

void CSwfPanelFolderInfo::PopulateWindowSWFMenu(orrin::uisupport::Menu* menu)
{
    if (!menu)
        return;
    // Goes backwards because a removal shifts the items behind it. With a first id of 500 and a
    // maximum of 10, ids 500 to 509 are removed, the placeholder added below among them.
    for (int i = menu->GetItemCount() - 1; i >= 0; --i) {
        const std::int32_t id = menu->GetItemCommand(i);
        if (id >= static_cast<std::int32_t>(m_firstCommandID) &&
            id < static_cast<std::int32_t>(m_firstCommandID) + m_maxItems)
            menu->RemoveItem(i);
    }
    m_commands.clear();
    const std::size_t count = std::min<std::size_t>(static_cast<std::size_t>(m_maxItems), m_files.size());
    for (std::size_t i = 0; i < count; ++i) {
        const CString& file = m_files[i];
        if (!SketchUtilities::FileExists(m_folder + file) || file == CString(u"Code Snippets.swf") ||
            file == CString(u"Quendry.swf"))
            continue;
        const CString label = GetPanelLocalizedName(WithoutExtension(file));
        // The id follows the place in m_files, not in the menu: if the second of three files is
        // skipped, the others get the first id plus 0 and plus 2. Skipped files still count
        // towards m_maxItems.
        const std::uint32_t id = m_firstCommandID + static_cast<std::uint32_t>(i);
        menu->AppendItem(label.Str(), static_cast<std::int32_t>(id));
        if (Registrar())
            Registrar()(Localized("$$$/SHORTCUT_DIALOG/EXTENSIONS=Extensions.") + label, id);
        m_commands[id] = file;
    }
    if (menu->GetItemCount() == 0)
        menu->AppendItem(Localized("$$$/SHORTCUT_DIALOG/NO_EXTENSIONS_INSTALLED=No extensions are installed").Str(),
                         static_cast<std::int32_t>(m_firstCommandID));
}

void CSwfPanelFolderInfo::AddCmdIDPanelNameToMap(std::uint32_t id, const CString& fileName)
{
    // An id already in the map keeps its file name, and the next PopulateWindowSWFMenu drops pairs
    // added here.
    m_commands.emplace(id, fileName);
}

CString CSwfPanelFolderInfo::GetLaunchingPanelFullName() const
{
    // No launching name gives an empty path, not the bare folder. The two are joined without a
    // separator, so m_folder must end with one.
    return m_launchingName.IsEmpty() ? CString() : m_folder + m_launchingName;
}

CString CSwfPanelFolderInfo::GetSWFNameForCommandID(std::uint32_t id) const
{
    const auto found = m_commands.find(id);
    return found == m_commands.end() ? CString() : found->second;
}

bool CSwfPanelFolderInfo::SWFFileExists(std::uint32_t id) const
{
    const CString name = GetSWFNameForCommandID(id);
    // The disk is asked again because the list was read only once and the file may have gone
    // since.
    return !name.IsEmpty() && SketchUtilities::FileExists(m_folder + name);
}

bool CSwfPanelFolderInfo::FileNameExistInFileNameList(const CString& name) const
{
    for (const CString& file : m_files)
        if (file.CompareNoCase(name) == 0)
            return true;
    return false;
}
