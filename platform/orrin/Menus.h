// The menu model: menus built from XML menu resources, shared by reference
// between the application (which edits dynamic items) and the user
// interface front (which shows them).
//
// A menu resource holds one or more named menus:
//
//   <MenuResource>
//     <Menu id="MainMenu">
//       <Menu id="FileMenu" title="File">
//         <Item command="File.New" title="New" shortcut="Ctrl+N"/>
//         <Separator/>
//         <Menu id="RecentFilesMenu" title="Open Recent"/>
//       </Menu>
//     </Menu>
//   </MenuResource>
//
// An item names its command; its id comes from the command registry. An
// item without a title shows its command's name with blanks put before the
// capitals of the command part ("Modify.BreakApart" shows "Break Apart").
// Items whose command is unknown to the registry keep id 0 and show
// disabled.

#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace orrin::uisupport {

class CommandRegistry;
class Menu;

struct MenuItem {
    enum class Kind { kCommand, kSeparator, kSubmenu };
    Kind kind = Kind::kCommand;
    std::u16string text;
    std::int32_t commandID = 0;
    std::u16string commandName;
    std::u16string shortcut;
    // A second key that chooses the item too (not shown).
    std::u16string alternateShortcut;
    bool enabled = true;
    bool checked = false;
    std::shared_ptr<Menu> submenu;
};

class Menu {
public:
    Menu(std::u16string id, std::u16string title) : m_id(std::move(id)), m_title(std::move(title)) {}

    const std::u16string& GetID() const { return m_id; }
    const std::u16string& GetTitle() const { return m_title; }
    void SetTitle(std::u16string title) { m_title = std::move(title); }

    int GetItemCount() const { return static_cast<int>(m_items.size()); }
    // Index checks: an index outside the menu raises std::out_of_range.
    const MenuItem& GetItem(int index) const;
    MenuItem& GetItem(int index);
    std::int32_t GetItemCommand(int index) const { return GetItem(index).commandID; }
    const std::u16string& GetItemText(int index) const { return GetItem(index).text; }

    // index may equal the item count (append).
    void InsertItem(int index, const std::u16string& text, std::int32_t commandID);
    void AppendItem(const std::u16string& text, std::int32_t commandID);
    void AppendSeparator();
    void InsertSeparator(int index);
    void AppendSubmenu(std::shared_ptr<Menu> submenu);
    void RemoveItem(int index);
    // Removes the items from `first` to the end.
    void RemoveItemsFrom(int first);
    void SetItemText(int index, const std::u16string& text) { GetItem(index).text = text; }
    void EnableItem(int index, bool enabled) { GetItem(index).enabled = enabled; }
    void CheckItem(int index, bool checked) { GetItem(index).checked = checked; }

    // The index of the first item of the command, or -1.
    int FindItemByCommand(std::int32_t commandID) const;

    // Runs before the menu is shown (or its items are read for showing):
    // an owner brings the items up to date there.
    void SetWillShow(std::function<void()> willShow) { m_willShow = std::move(willShow); }
    void WillShow() const
    {
        if (m_willShow)
            m_willShow();
    }
    // This menu or a menu below it with the id, or null.
    std::shared_ptr<Menu> FindSubmenu(const std::u16string& id) const;

private:
    std::u16string m_id;
    std::u16string m_title;
    std::vector<MenuItem> m_items;
    std::function<void()> m_willShow;
};

// Reads menu resources and keeps the menus by id.
class UI_XMLMenuParser {
public:
    static UI_XMLMenuParser& Get();

    // Adds the named menus of a menu resource (all or nothing; a malformed
    // resource or an id given twice raises ResourceError). Command names
    // are looked up in `registry`.
    void LoadMenus(std::string_view xml, const std::string& resourceName, const CommandRegistry& registry);
    // A menu with the id, at top level or nested, or null. The same object
    // is handed out every time.
    std::shared_ptr<Menu> GetMenuForID(const std::u16string& id) const;
    // The top-level menus in the order they were loaded.
    const std::vector<std::shared_ptr<Menu>>& GetTopLevelMenus() const { return m_topLevel; }
    void Clear();

private:
    std::vector<std::shared_ptr<Menu>> m_topLevel;
};

// "BreakApart" -> "Break Apart": the text of an item without a title.
std::u16string DefaultItemTextForCommand(const std::u16string& commandName);

} // namespace orrin::uisupport
