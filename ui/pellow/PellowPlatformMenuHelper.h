// The workspace items of Window > Workspaces: a command id per workspace
// name above the menu's fixed items, the current workspace checked, a chosen
// item switching workspaces, and the in-built names shown in the user's
// language.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace orrin::uisupport {
class Menu;
}

namespace pellowhost {

class PellowPlatformMenuHelperBase {
public:
    // Reserves `count` consecutive command ids and answers the first.
    using IdAllocator = std::function<unsigned(unsigned count)>;

    // The menu's present items are its fixed items.
    static std::unique_ptr<PellowPlatformMenuHelperBase> NewPlatformMenuHelper(
        std::shared_ptr<orrin::uisupport::Menu> menu, IdAllocator allocator, bool flag);
    PellowPlatformMenuHelperBase(std::shared_ptr<orrin::uisupport::Menu> menu, IdAllocator allocator, bool flag);
    PellowPlatformMenuHelperBase(const PellowPlatformMenuHelperBase&) = delete;
    PellowPlatformMenuHelperBase& operator=(const PellowPlatformMenuHelperBase&) = delete;
    virtual ~PellowPlatformMenuHelperBase();

    // Lists the panel manager's workspaces on top of the fixed items
    // (in-built names, a separator, the user's names) and checks the
    // current one.
    virtual void RebuildMenu();
    // Checks the item of the name (ignoring case); it becomes the current
    // panel set.
    virtual void NewActiveWorkspace(const std::u16string& name);
    // A workspace item: saves the arrangement over the current workspace in
    // the user folder and loads the chosen one; false for other commands.
    bool HandleCommand(unsigned command);
    bool IsWorkspaceCommand(unsigned command) const { return m_commands.count(command) != 0; }
    bool WorkspaceNameForCmd(unsigned command, std::u16string& name) const;
    // Exact comparison; false and 0 when no item has the name.
    bool WorkspaceCmdForName(const std::u16string& name, unsigned& command) const;
    unsigned GetCheckedCommand() const { return m_checked; }
    std::size_t GetFixedItemCount() const { return m_fixedItems; }
    const std::shared_ptr<orrin::uisupport::Menu>& GetMenu() const { return m_menu; }

    // The displayed text of an in-built workspace name; other names stay.
    static void LocalizeName(std::u16string& name);

protected:
    virtual int GetNumberMenuItems();
    virtual void InsertMenu(const std::u16string& title, unsigned id);
    virtual void InsertSeparator();
    virtual void DeleteFirstItem();
    virtual void SetMenuCheck(unsigned id, bool on);

private:
    std::shared_ptr<orrin::uisupport::Menu> m_menu;
    IdAllocator m_allocator;
    std::size_t m_fixedItems = 0;
    std::map<unsigned, std::u16string> m_commands;
    std::vector<unsigned> m_ids;
    unsigned m_checked = 0;
};

} // namespace pellowhost
