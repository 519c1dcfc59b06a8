/*
 * Puts workspace entries above the items a menu already has and ties each entry's command id to a
 * stored workspace name. RebuildMenu drops the old entries, asks the panel manager for names and
 * fills m_commands, which the command lookups and the check mark then read. The map keeps stored
 * names while the menu shows localized titles, so switching does not depend on the language.
 * Helpers should come from NewPlatformMenuHelper, because it counts the fixed items that
 * RebuildMenu must leave alone.
 */
#include "ui/pellow/PellowPlatformMenuHelper.h"

#include "Utility/Localizer.h"
#include "orrin/Menus.h"
#include "pellow/Pellow.h"
#include "ui/pellow/PanelManager.h"
#include "ui/pellow/WorkspacePaths.h"
#include "ui/pellow/DebugSessionQuery.h"

#include <cwctype>

namespace pellowhost {

namespace {

// Compares one UTF-16 unit at a time through towlower, so the result follows the C locale.
// "Essentials" equals "ESSENTIALS", but spellings of different length never match.
bool SameIgnoringCase(const std::u16string& a, const std::u16string& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::towlower(static_cast<std::wint_t>(a[i])) != std::towlower(static_cast<std::wint_t>(b[i])))
            return false;
    return true;
}

struct InBuiltName {
    const char16_t* stored;
    const char* key;
};

// No stored name occurs twice, even ignoring case, so the order of the entries does not affect the
// lookup.
const InBuiltName kInBuiltNames[] = {
    {u"default", "$$$/IDS_WORKSPACE_DEFAULT=Default"},
    {u"Icons and Text", "$$$/IDS_WORKSPACE_ICONSANDTEXT=Icons and Text Default"},
    {u"Icons Only", "$$$/IDS_WORKSPACE_ICONSONLY=Icons Only Default"},
    {u"Animator", "$$$/Workspace/Animator=Animator"},
    {u"Classic", "$$$/Workspace/Classic=Classic"},
    {u"Debug", "$$$/Workspace/Debug=Debug"},
    {u"Designer", "$$$/Workspace/Designer=Designer"},
    {u"Developer", "$$$/Workspace/Developer=Developer"},
    {u"Essentials", "$$$/Workspace/Essentials=Essentials"},
    {u"Mobile", "$$$/Workspace/Mobile=Mobile"},
    {u"Small Screen", "$$$/Workspace/SmallScreen=Small Screen"},
};

} // namespace

std::unique_ptr<PellowPlatformMenuHelperBase> PellowPlatformMenuHelperBase::NewPlatformMenuHelper(
    std::shared_ptr<orrin::uisupport::Menu> menu, IdAllocator allocator, bool flag)
{
    auto helper = std::make_unique<PellowPlatformMenuHelperBase>(std::move(menu), std::move(allocator), flag);
    // The count is taken before any workspace item exists. Taken later, it would include workspace
    // items, and RebuildMenu would never remove those.
    helper->m_fixedItems = static_cast<std::size_t>(helper->GetNumberMenuItems());
    return helper;
}

PellowPlatformMenuHelperBase::PellowPlatformMenuHelperBase(std::shared_ptr<orrin::uisupport::Menu> menu,
                                                           IdAllocator allocator, bool)
    : m_menu(std::move(menu)), m_allocator(std::move(allocator))
{
}

PellowPlatformMenuHelperBase::~PellowPlatformMenuHelperBase() = default;

void PellowPlatformMenuHelperBase::LocalizeName(std::u16string& name)
{
    for (const InBuiltName& entry : kInBuiltNames)
        if (SameIgnoringCase(name, entry.stored)) {
            // An empty result leaves the stored name in place, so a missing translation does not
            // blank the title.
            std::u16string text = LoadLocalizedText(entry.key);
            if (!text.empty())
                name = std::move(text);
            return;
        }
}

void PellowPlatformMenuHelperBase::RebuildMenu()
{
    // New items go in at index 0, so the fixed ones stay at the bottom. With 3 fixed items and 8
    // in all, five removals from the top leave just the fixed ones.
    while (GetNumberMenuItems() > static_cast<int>(m_fixedItems))
        DeleteFirstItem();
    m_commands.clear();
    // The checked item was deleted above, so its id is dropped without clearing a check mark.
    m_checked = 0;
    PanelManager* manager = PanelManager::PeekInstance();
    if (!manager)
        return;
    std::vector<std::u16string> names;
    manager->GetWorkspaceNames(names);
    if (!names.empty()) {
        // Ids are kept between rebuilds and just the shortfall is requested: with 5 ids held and 7
        // names, the allocator is asked for 2. When the names get fewer, the spare ids wait for a
        // later rebuild.
        if (m_ids.size() < names.size() && m_allocator) {
            const unsigned missing = static_cast<unsigned>(names.size() - m_ids.size());
            const unsigned first = m_allocator(missing);
            for (unsigned i = 0; i < missing; ++i)
                m_ids.push_back(first + i);
        }
        // Inserted before the names, this separator ends up between them and the fixed items.
        InsertSeparator();
        // Names before this index count as in-built. Without user workspaces it equals the number
        // of names, so the loop never reaches it and adds no second separator.
        const std::size_t builtIn = manager->GetNumberUserWorkspaces() > 0 ? manager->GetNumberInBuiltWorkspaces()
                                                                             : names.size();
        // Each name goes on top, so the last of the list ends up first; the
        // first name takes the last id.
        const std::size_t count = std::min(names.size(), m_ids.size());
        // Read once per rebuild; the items keep this state until something enables them or
        // rebuilds the menu.
        const bool enabled = !IsDebugSessionRunning();
        for (std::size_t i = 0; i < count; ++i) {
            if (i == builtIn && manager->GetNumberUserWorkspaces() > 0)
                InsertSeparator();
            // With ids 100, 101, 102 and names A, B, C, A gets 102, B 101 and C 100. The menu then
            // reads C, B, A, with ids rising from top to bottom.
            const unsigned id = m_ids[count - 1 - i];
            std::u16string title = names[i];
            LocalizeName(title);
            InsertMenu(title, id);
            if (m_menu && m_menu->GetItemCount() > 0)
                m_menu->EnableItem(0, enabled);
            // The stored name is kept here, not the localized title, because HandleCommand loads
            // the workspace by it.
            m_commands[id] = names[i];
        }
    }
    // This comes after the loop because NewActiveWorkspace looks the name up in m_commands.
    if (manager->HasCurrentPanelSet())
        NewActiveWorkspace(manager->GetCurrentPanelSet());
}

void PellowPlatformMenuHelperBase::NewActiveWorkspace(const std::u16string& name)
{
    // Zero means that no item is checked, so a workspace item must not have the id 0.
    if (m_checked)
        SetMenuCheck(m_checked, false);
    m_checked = 0;
    for (const auto& [id, workspace] : m_commands)
        if (SameIgnoringCase(workspace, name)) {
            m_checked = id;
            // The stored spelling is used, not the caller's: "essentials" matches "Essentials" and
            // sets "Essentials.xml".
            if (PanelManager* manager = PanelManager::PeekInstance())
                manager->SetCurrentPanelSet(workspace + u".xml");
            break;
        }
    if (m_checked)
        SetMenuCheck(m_checked, true);
    PELLOWWidgetRef container = nullptr;
    // The container is told even when nothing matched; it then gets 0.
    if (PELLOWGetApplicationContainer(&container) == kPellowOK && container)
        PELLOWApplicationContainerSelectWorkspaceMenuItem(container, static_cast<std::int32_t>(m_checked));
}

bool PellowPlatformMenuHelperBase::HandleCommand(unsigned command)
{
    // This is a copy, so it stays valid if saving or loading leads to a rebuild that clears
    // m_commands.
    std::u16string name;
    PanelManager* manager = PanelManager::PeekInstance();
    if (!manager || !WorkspaceNameForCmd(command, name))
        return false;
    // The arrangement the user leaves is kept in the user's copy of the
    // workspace (SaveCurrentPanelSet refuses names that are no file name).
    manager->SaveCurrentPanelSet();
    return manager->LoadPanelSetFromName(name, true);
}

bool PellowPlatformMenuHelperBase::WorkspaceNameForCmd(unsigned command, std::u16string& name) const
{
    auto it = m_commands.find(command);
    if (it == m_commands.end())
        return false;
    name = it->second;
    return true;
}

bool PellowPlatformMenuHelperBase::WorkspaceCmdForName(const std::u16string& name, unsigned& command) const
{
    for (const auto& [id, workspace] : m_commands)
        if (workspace == name) {
            command = id;
            return true;
        }
    command = 0;
    return false;
}

int PellowPlatformMenuHelperBase::GetNumberMenuItems()
{
    return m_menu ? m_menu->GetItemCount() : 0;
}

void PellowPlatformMenuHelperBase::InsertMenu(const std::u16string& title, unsigned id)
{
    if (m_menu)
        m_menu->InsertItem(0, title, static_cast<std::int32_t>(id));
}

void PellowPlatformMenuHelperBase::InsertSeparator()
{
    if (!m_menu)
        return;
    // A separator counts as a menu item, so RebuildMenu's removal loop covers it as well.
    m_menu->InsertItem(0, u"", 0);
    m_menu->GetItem(0).kind = orrin::uisupport::MenuItem::Kind::kSeparator;
}

void PellowPlatformMenuHelperBase::DeleteFirstItem()
{
    if (m_menu && m_menu->GetItemCount() > 0)
        m_menu->RemoveItem(0);
}

void PellowPlatformMenuHelperBase::SetMenuCheck(unsigned id, bool on)
{
    if (!m_menu)
        return;
    const int index = m_menu->FindItemByCommand(static_cast<std::int32_t>(id));
    if (index >= 0)
        m_menu->CheckItem(index, on);
}

} // namespace pellowhost
