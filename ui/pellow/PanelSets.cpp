// Panel sets: the named workspace layout files of the application, the
// localised application and the user configuration folders, which one is
// current, and the lists the Window menu shows.
#include "ui/pellow/PanelManager.h"

#include "Utility/ReplaceFile.h"
#include "revozodod/UTF.h"
#include "ui/pellow/PanelXMLSerializer.h"
#include "ui/pellow/WorkspacePaths.h"

#include <algorithm>
#include <cwctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace pellowhost {
namespace {

namespace fs = std::filesystem;

constexpr char16_t kCurrentFileName[] = u"current.txt";
constexpr char16_t kLayoutExtension[] = u".xml";
constexpr char16_t kDefaultPanelSet[] = u"Essentials.xml";

fs::path FsPath(const std::u16string& path)
{
    return fs::path(revozodod::utility::UTF16to8(path));
}

// Takes the error_code overload, so a missing folder or denied access reads as "no file" instead
// of throwing. An empty path and a folder also answer false, which DeleteUserWorkspace and
// LoadPanelSet rely on when no path was found.
bool FileExists(const std::u16string& path)
{
    std::error_code error;
    return !path.empty() && fs::is_regular_file(FsPath(path), error);
}

// A single file name: no folder part, not "." or "..", no control
// character. Anything else would reach outside the workspace folder.
bool IsPlainFileName(const std::u16string& name)
{
    if (name.empty() || name == u"." || name == u"..")
        return false;
    return std::none_of(name.begin(), name.end(),
                        [](char16_t c) { return c == u'/' || c == u'\\' || c < 0x20 || c == 0x7F; });
}

// Compares one UTF-16 unit at a time in the current C locale. Names of different length never
// match, so a letter whose other case takes two letters counts as different.
bool EqualsIgnoringCase(const std::u16string& a, const std::u16string& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::towlower(static_cast<std::wint_t>(a[i])) != std::towlower(static_cast<std::wint_t>(b[i])))
            return false;
    return true;
}

bool Contains(const std::vector<std::u16string>& list, const std::u16string& name, bool ignoreCase)
{
    return std::any_of(list.begin(), list.end(), [&](const std::u16string& entry) {
        return ignoreCase ? EqualsIgnoringCase(entry, name) : entry == name;
    });
}

// The titles of the files of the folder whose extension is exactly ".xml".
std::vector<std::u16string> LayoutTitles(const std::u16string& folder)
{
    std::vector<std::u16string> titles;
    std::error_code error;
    // A folder that is missing or cannot be opened sets the error and gives an empty list. An
    // error midway ends the walk and keeps the titles found so far.
    for (fs::directory_iterator it(FsPath(folder), error), end; !error && it != end; it.increment(error)) {
        std::error_code kind;
        // The comparison is case-sensitive: "Edit.xml" gives the title "Edit", while "Edit.XML" is
        // skipped. So is the extensionless original that SaveNewPanelSet writes beside a layout,
        // which keeps "Edit" from being listed twice.
        if (!it->is_regular_file(kind) || it->path().extension() != ".xml")
            continue;
        titles.push_back(revozodod::utility::UTF8to16(it->path().stem().string()));
    }
    return titles;
}

// The user's folder comes first, so a user file hides a shipped one of the same name in
// FindWorkspace and LoadInitialPanelSet.
const eConfigType kSearchOrder[] = {kConfigUser, kConfigInstalledLanguage, kConfigCommon};

} // namespace

bool PanelManager::NamesAnyPanel(const ContainerState& state) const
{
    // One known id in one record is enough. Null records are passed over, and a record of kind 1
    // does not count even if it lists known ids.
    return std::any_of(state.records.begin(), state.records.end(), [&](const auto& record) {
        return record && record->kind != 1 &&
               std::any_of(record->panelIds.begin(), record->panelIds.end(),
                           [&](std::int32_t id) { return m_factory->IsValidPanelID(id); });
    });
}

bool PanelManager::LoadPanelSet(const std::u16string& path, bool createPanels, bool forceOption, bool destroyUnplaced)
{
    if (!FileExists(path))
        return false;
    // Must be read before m_savedState is replaced below. A saved state made in any other way
    // beforehand also means this is not the first load.
    const bool firstLoad = !m_savedState;
    // forceOption reads the frames alone. Otherwise the first load reads everything, and later
    // loads leave out the application part, since the main window is not moved again.
    const std::uint32_t options = forceOption ? kLayoutReadFrames : firstLoad ? 0xFFFFFFFFu : ~kLayoutReadApplication;
    m_loading = true;
    std::unique_ptr<ContainerState> state = PanelXMLSerializer().LoadFromXMLfile(path, options);
    // A file cut short or damaged, or one that names no panel, is no layout:
    // the panels stay as they are.
    if (!state || !NamesAnyPanel(*state)) {
        m_loading = false;
        return false;
    }
    // The old state is given up only once the new one has passed the checks. It has to be in place
    // before CreatePanelsFromState, which rebuilds from the saved state.
    m_savedState = std::move(state);
    if (firstLoad) {
        PELLOWRect screen;
        PELLOWGetMainScreenVisibleFrame(&screen);
        // A reference into the saved state, so the adjustments below change the stored frame as
        // well as the one given to the container.
        FloatRect& app = m_savedState->appRect;
        if (m_savedState->appMaximized) {
            app = {screen.x, screen.y, screen.width, screen.height};
        } else {
            // Only the size is limited: a saved 2560 by 1440 on a visible area of 1920 by 1080
            // becomes 1920 by 1080, while x and y stay as saved.
            app.width = std::min(app.width, screen.width);
            app.height = std::min(app.height, screen.height);
        }
        // Only the first load moves the main window: its frame becomes the
        // application container's.
        if (PELLOWWidgetRef container = GetAppTarget(); container && app.width > 0 && app.height > 0)
            PELLOWApplicationContainerChangePreferredBounds(container, {app.x, app.y, app.width, app.height});
    }
    if (createPanels) {
        CreatePanelsFromState(destroyUnplaced);
        // RevertCurrentPanelSet refuses to work until this is set, so a load without createPanels
        // does not enable it.
        m_currentPanelSet = true;
    }
    m_loaded = true;
    // Takes what follows the last slash: "/a/b/Edit.xml" gives "Edit.xml". Without a slash, npos +
    // 1 wraps to 0 and the whole path is used. A fallback layout that loads becomes the current
    // one in the same way.
    SetCurrentPanelSet(path.substr(path.find_last_of(u'/') + 1));
    m_loading = false;
    return m_loaded;
}

bool PanelManager::LoadPanelSetFromName(const std::u16string& name, bool createPanels)
{
    std::u16string path = IsPlainFileName(name + kLayoutExtension) ? FindWorkspace(name + kLayoutExtension) : u"";
    if (path.empty()) {
        // Reached when the name is not a plain file name or no folder has it. The default is
        // looked for in the shipped folders only, the common one first, so a user's copy of it is
        // not considered here.
        const std::u16string fallback = m_defaultPanelSetFileName.empty() ? kDefaultPanelSet : m_defaultPanelSetFileName;
        path = GetWorkspacePath(kConfigCommon) + fallback;
        if (!FileExists(path))
            path = GetWorkspacePath(kConfigInstalledLanguage) + fallback;
    }
    // Just one file is tried: if it exists but does not load, the answer is false, unlike
    // LoadInitialPanelSet, which goes on to the next candidate.
    return LoadPanelSet(path, createPanels, false, true);
}

bool PanelManager::LoadInitialPanelSet(const std::u16string& defaultFileName, bool createPanels)
{
    if (m_defaultPanelSetFileName.empty())
        m_defaultPanelSetFileName = defaultFileName;
    // The current workspace, the user's copy first, then the default. A copy
    // that does not load (cut short by a crash, damaged by hand, naming no
    // panel) gives way to the next: the start takes the shipped layout
    // rather than one without panels, and the user's copy is written anew
    // at the end.
    std::vector<std::u16string> candidates;
    // When the name comes from "current.txt" it carries its extension, as SetCurrentPanelSet
    // writes it, so below it is joined to the folders without adding one.
    const std::u16string current = GetCurrentPanelSet();
    if (IsPlainFileName(current))
        for (eConfigType kind : kSearchOrder)
            candidates.push_back(GetWorkspacePath(kind) + current);
    for (eConfigType kind : {kConfigCommon, kConfigInstalledLanguage})
        candidates.push_back(GetWorkspacePath(kind) + m_defaultPanelSetFileName);
    bool loaded = false;
    for (const std::u16string& path : candidates)
        if (FileExists(path) && LoadPanelSet(path, createPanels, false, true)) {
            loaded = true;
            break;
        }
    // Fills the built-in list too, and runs even when no candidate loaded.
    PopulateUserWorkspaces();
    return loaded;
}

bool PanelManager::SavePanelSet(const std::u16string& path)
{
    std::unique_ptr<ContainerState> state = CreateStateFromPanels();
    if (!state)
        return false;
    return PanelXMLSerializer().SaveToXMLfile(*state, path);
}

void PanelManager::SaveCurrentPanelSetAtEnd()
{
    if (!m_loaded || m_currentPanelSetName.empty())
        return;
    // Cleared before saving, so a second call does nothing unless another layout has been loaded
    // in between.
    m_loaded = false;
    SaveCurrentPanelSet();
}

bool PanelManager::SaveCurrentPanelSet()
{
    // The target is the user folder even when the current workspace came from a shipped one. From
    // then on FindWorkspace finds this copy first.
    const std::u16string user = GetWorkspacePath(kConfigUser);
    const std::u16string fileName = GetCurrentPanelSet() + kLayoutExtension;
    // The name needs its own empty check: an empty name plus the extension gives ".xml", which
    // passes as a plain file name.
    if (user.empty() || GetCurrentPanelSet().empty() || !IsPlainFileName(fileName))
        return false;
    return SavePanelSet(user + fileName);
}

bool PanelManager::SaveNewPanelSet(const std::u16string& name, const std::function<bool()>& confirmReplace)
{
    const std::u16string fileName = name + kLayoutExtension;
    if (!IsPlainFileName(fileName))
        return false;
    const std::u16string user = GetWorkspacePath(kConfigUser);
    if (user.empty())
        return false;
    // All three folders are checked, because a new user file would also hide a shipped workspace
    // of the same name.
    const bool exists = std::any_of(std::begin(kSearchOrder), std::end(kSearchOrder),
                                    [&](eConfigType kind) { return FileExists(GetWorkspacePath(kind) + fileName); });
    // A missing callback counts as declined, so an existing workspace is never replaced without a
    // yes.
    if (exists && !(confirmReplace && confirmReplace()))
        return true;
    // The layout and its original always go to the user folder, never over
    // a shipped file.
    const bool saved = SavePanelSet(user + fileName);
    if (saved) {
        SetCurrentPanelSet(fileName);
        // The second copy, without extension, is the original that RevertCurrentPanelSet restores:
        // "Edit.xml" follows later changes, while "Edit" keeps the layout as first saved.
        SavePanelSet(user + name);
    }
    // The populate methods only add entries, so the lists are emptied first to match what the
    // folders hold now.
    ClearWorkspaceLists();
    PopulateUserWorkspaces();
    return saved;
}

bool PanelManager::SetCurrentPanelSet(const std::u16string& name)
{
    if (!IsPlainFileName(name))
        return false;
    std::u16string fileName = name;
    // The file gets the name with extension, the member the name without: both "Edit" and
    // "Edit.xml" store "Edit.xml" in "current.txt" and "Edit" in m_currentPanelSetName.
    const std::size_t dot = name.find_last_of(u'.');
    if (dot == std::u16string::npos || name.substr(dot) != kLayoutExtension)
        fileName += kLayoutExtension;
    const std::u16string user = GetWorkspacePath(kConfigUser);
    // Without a user folder nothing is written, and the choice lasts only as long as this object.
    if (!user.empty())
        ReplaceFileContents(revozodod::utility::UTF16to8(user + kCurrentFileName),
                            revozodod::utility::UTF16to8(fileName));
    m_currentPanelSetName = dot == std::u16string::npos ? name : name.substr(0, dot);
    return true;
}

std::u16string PanelManager::GetCurrentPanelSet()
{
    // The file is read only while no name is held in memory; after that the member decides, even
    // if the file changes.
    if (!m_currentPanelSetName.empty())
        return m_currentPanelSetName;
    const std::u16string user = GetWorkspacePath(kConfigUser);
    if (user.empty())
        return {};
    std::ifstream in(FsPath(user + kCurrentFileName), std::ios::binary);
    if (!in)
        return {};
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // More than 1024 bytes or invalid UTF-8 counts as no current workspace. A trailing line break
    // has the same effect, since the plain-name check below rejects control characters.
    if (bytes.size() > 1024 || !revozodod::utility::IsValidUTF8(bytes))
        return {};
    std::u16string name = revozodod::utility::UTF8to16(bytes);
    // The name is joined to folders and written to at quit: anything but a
    // single file name counts as no current workspace (the default).
    if (!IsPlainFileName(name))
        return {};
    m_currentPanelSetName = name;
    return name;
}

void PanelManager::PopulateInBuiltWorkspaces()
{
    for (std::u16string& title : LayoutTitles(GetWorkspacePath(kConfigCommon)))
        if (!Contains(m_inBuiltWorkspaces, title, false))
            m_inBuiltWorkspaces.push_back(std::move(title));
}

void PanelManager::PopulateUserWorkspaces()
{
    // The built-in list must be filled first, because titles found in it are kept out of the user
    // list. Among the user and localised folders the user's spelling wins: "edit" there suppresses
    // a localised "Edit".
    PopulateInBuiltWorkspaces();
    for (eConfigType kind : {kConfigUser, kConfigInstalledLanguage})
        for (std::u16string& title : LayoutTitles(GetWorkspacePath(kind)))
            if (!Contains(m_userWorkspaces, title, true) && !Contains(m_inBuiltWorkspaces, title, true))
                m_userWorkspaces.push_back(std::move(title));
}

void PanelManager::ClearWorkspaceLists()
{
    m_inBuiltWorkspaces.clear();
    m_userWorkspaces.clear();
}

void PanelManager::GetWorkspaceNames(std::vector<std::u16string>& out)
{
    // Sorts the members themselves, in descending order of UTF-16 units: "Zebra", "Beta", "Alpha",
    // with lower-case initials ahead of capitals. The names are appended to what `out` already
    // holds, built-in ones first, and the lists must have been populated before.
    std::sort(m_userWorkspaces.begin(), m_userWorkspaces.end(), std::greater<>());
    std::sort(m_inBuiltWorkspaces.begin(), m_inBuiltWorkspaces.end(), std::greater<>());
    out.insert(out.end(), m_inBuiltWorkspaces.begin(), m_inBuiltWorkspaces.end());
    out.insert(out.end(), m_userWorkspaces.begin(), m_userWorkspaces.end());
}

std::u16string PanelManager::FindWorkspace(const std::u16string& fileName) const
{
    if (!IsPlainFileName(fileName))
        return {};
    for (eConfigType kind : kSearchOrder) {
        const std::u16string folder = GetWorkspacePath(kind);
        if (!folder.empty() && FileExists(folder + fileName))
            return folder + fileName;
    }
    return {};
}

bool PanelManager::RemoveFromWorkspaceList(const std::u16string& name)
{
    // Ignores case, as the populate step does when it keeps duplicates out. Built-in entries are
    // not touched.
    const auto it = std::find_if(m_userWorkspaces.begin(), m_userWorkspaces.end(),
                                 [&](const std::u16string& entry) { return EqualsIgnoringCase(entry, name); });
    if (it == m_userWorkspaces.end())
        return false;
    m_userWorkspaces.erase(it);
    return true;
}

void PanelManager::DeleteUserWorkspace(const std::u16string& name)
{
    // Only the user's own files are deleted: a name listed from the
    // localised application folder has nothing here to delete.
    const std::u16string user = GetWorkspacePath(kConfigUser);
    const std::u16string path = user.empty() || !IsPlainFileName(name + kLayoutExtension)
                                    ? std::u16string()
                                    : user + name + kLayoutExtension;
    if (!FileExists(path)) {
        RemoveFromWorkspaceList(name);
        return;
    }
    std::error_code error;
    // If the layout cannot be removed, its original, its list entry and the current workspace all
    // stay as they were.
    if (!fs::remove(FsPath(path), error))
        return;
    // The original may not exist, so the outcome of this removal is not checked.
    fs::remove(FsPath(user + name), error);
    RemoveFromWorkspaceList(name);
    if (GetCurrentPanelSet() == name) {
        m_currentPanelSetName.clear();
        LoadPanelSetFromName(u"Essentials", true);
    }
}

bool PanelManager::RevertCurrentPanelSet()
{
    if (!HasCurrentPanelSet())
        return false;
    const std::u16string current = GetCurrentPanelSet();
    // Searched without extension, so this finds the original that SaveNewPanelSet wrote, not the
    // layout itself.
    const std::u16string original = FindWorkspace(current);
    std::u16string path;
    if (!original.empty() && FileExists(original + kLayoutExtension)) {
        std::error_code error;
        // Copies to a temporary file in the same folder and then renames it, so a copy that breaks
        // off does not leave a half-written layout. On an error the temporary file is removed.
        fs::copy_file(FsPath(original), FsPath(original + kLayoutExtension + u".tmp"),
                      fs::copy_options::overwrite_existing, error);
        if (!error)
            fs::rename(FsPath(original + kLayoutExtension + u".tmp"), FsPath(original + kLayoutExtension), error);
        if (error)
            fs::remove(FsPath(original + kLayoutExtension + u".tmp"), error);
        path = original + kLayoutExtension;
    } else {
        // Without an original, the shipped folders come before the user's, the reverse of
        // kSearchOrder, because the user's copy holds the very changes to be undone.
        for (eConfigType kind : {kConfigCommon, kConfigInstalledLanguage, kConfigUser}) {
            const std::u16string candidate = GetWorkspacePath(kind) + current + kLayoutExtension;
            if (IsPlainFileName(current + kLayoutExtension) && FileExists(candidate)) {
                path = candidate;
                break;
            }
        }
    }
    // If no file was found the path is empty: LoadPanelSet then refuses it, the panels stay as
    // they are, and the answer is still true.
    LoadPanelSet(path, true, false, true);
    return true;
}

} // namespace pellowhost
