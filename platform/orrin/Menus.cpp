/*
 * Builds trees of shared menu objects from XML and offers indexed editing and lookups by id or
 * command on them. The parser holds the top-level menus, and a nested menu hangs on the item that
 * shows it, so searches start at the top-level list and descend through the items. Loading uses a
 * recursive reader that checks ids against the menus already held, and joins its result to the
 * list once the whole resource has been read. Lookups return shared pointers to the same objects,
 * so an edit made through one is seen by the other holders.
 */
#include "orrin/Menus.h"

#include "orrin/Commands.h"
#include "orrin/XmlResource_p.h"
#include "revozodod/UTF.h"

#include <set>
#include <stdexcept>

namespace orrin::uisupport {

namespace res = orrin::resource_internal;

const MenuItem& Menu::GetItem(int index) const
{
    if (index < 0 || index >= GetItemCount())
        throw std::out_of_range("menu item index out of range");
    return m_items[static_cast<std::size_t>(index)];
}

// The reference points into the item vector, so do not keep it across an insertion or removal,
// which can invalidate it.
MenuItem& Menu::GetItem(int index)
{
    if (index < 0 || index >= GetItemCount())
        throw std::out_of_range("menu item index out of range");
    return m_items[static_cast<std::size_t>(index)];
}

void Menu::InsertItem(int index, const std::u16string& text, std::int32_t commandID)
{
    if (index < 0 || index > GetItemCount())
        throw std::out_of_range("menu item index out of range");
    MenuItem item;
    item.text = text;
    item.commandID = commandID;
    m_items.insert(m_items.begin() + index, std::move(item));
}

void Menu::AppendItem(const std::u16string& text, std::int32_t commandID)
{
    InsertItem(GetItemCount(), text, commandID);
}

void Menu::AppendSeparator()
{
    InsertSeparator(GetItemCount());
}

void Menu::InsertSeparator(int index)
{
    if (index < 0 || index > GetItemCount())
        throw std::out_of_range("menu item index out of range");
    MenuItem item;
    item.kind = MenuItem::Kind::kSeparator;
    m_items.insert(m_items.begin() + index, std::move(item));
}

// The submenu must not be null, since its title is read here. The title is copied before the
// pointer is moved away, and a later SetTitle on the submenu does not change the item's text.
void Menu::AppendSubmenu(std::shared_ptr<Menu> submenu)
{
    MenuItem item;
    item.kind = MenuItem::Kind::kSubmenu;
    item.text = submenu->GetTitle();
    item.submenu = std::move(submenu);
    m_items.push_back(std::move(item));
}

void Menu::RemoveItem(int index)
{
    if (index < 0 || index >= GetItemCount())
        throw std::out_of_range("menu item index out of range");
    m_items.erase(m_items.begin() + index);
}

void Menu::RemoveItemsFrom(int first)
{
    // A negative start clears the whole menu, and one at or past the end removes nothing, so no
    // index raises an exception here.
    if (first < 0)
        first = 0;
    if (first < GetItemCount()) {
        m_items.erase(m_items.begin() + first, m_items.end());
        }
}

int Menu::FindItemByCommand(std::int32_t commandID) const
{
    for (std::size_t i = 0; i < m_items.size(); ++i) {
        // The kind test matters because separators and submenu items keep command id 0 and would
        // otherwise match a search for 0, the id of items with an unknown command.
        if (m_items[i].kind == MenuItem::Kind::kCommand && m_items[i].commandID == commandID)
            return static_cast<int>(i);
    }
    return -1;
}

std::shared_ptr<Menu> Menu::FindSubmenu(const std::u16string& id) const
{
    for (const MenuItem& item : m_items) {
        if (!item.submenu)
            continue;
        if (item.submenu->GetID() == id)
            return item.submenu;
        if (auto found = item.submenu->FindSubmenu(id))
            return found;
    }
    return nullptr;
}

// Drops everything through the first dot, then puts a blank before a capital that follows a
// lower-case letter. Capitals in a row stay together: "File.ExportPDF" gives "Export PDF".
std::u16string DefaultItemTextForCommand(const std::u16string& commandName)
{
    const std::size_t dot = commandName.find(u'.');
    const std::u16string command = dot == std::u16string::npos ? commandName : commandName.substr(dot + 1);
    std::u16string text;
    for (std::size_t i = 0; i < command.size(); ++i) {
        const char16_t c = command[i];
        const bool upper = c >= u'A' && c <= u'Z';
        const bool prevLower = i > 0 && command[i - 1] >= u'a' && command[i - 1] <= u'z';
        if (upper && prevLower)
            text += u' ';
        text += c;
    }
    return text;
}

UI_XMLMenuParser& UI_XMLMenuParser::Get()
{
    static UI_XMLMenuParser parser;
    return parser;
}

namespace {

// Holds references, so the resource name, registry and id set must outlive it. One reader serves a
// whole LoadMenus call, which lets it check ids across all menus of the resource.
struct MenuReader {
    const std::string& resourceName;
    const CommandRegistry& registry;
    std::set<std::u16string>& ids;
    int depth = 0;

    [[noreturn]] void Fail(_xmlNode* node, const std::string& what) const
    {
        ThrowResourceError("resource \"" + resourceName + "\", line " + std::to_string(res::ElementLine(node)) +
                           ": " + what);
    }

    std::u16string Text(_xmlNode* node, const char* attribute) const
    {
        return revozodod::utility::UTF8to16(res::Attribute(node, attribute).value_or(""));
    }

    std::shared_ptr<Menu> ReadMenu(_xmlNode* node)
    {
        // Counts the menus open at this moment: 16 levels pass and a 17th fails, which bounds the
        // recursion. An exception skips the decrement at the end, but the reader is dropped with
        // the failed load.
        if (++depth > 16)
            Fail(node, "menus are nested too deeply");
        const std::u16string id = Text(node, "id");
        if (id.empty())
            Fail(node, "a menu needs an id");
        // The id is entered before the children are read, so a submenu repeating its parent's id
        // is caught too.
        if (!ids.insert(id).second)
            Fail(node, "menu id \"" + revozodod::utility::UTF16to8(id) + "\" is used twice");
        auto menu = std::make_shared<Menu>(id, Text(node, "title"));
        for (_xmlNode* child = res::FirstElement(node); child; child = res::NextElement(child)) {
            const std::string name = res::ElementName(child);
            if (name == "Menu") {
                menu->AppendSubmenu(ReadMenu(child));
            } else if (name == "Separator") {
                menu->AppendSeparator();
            } else if (name == "Item") {
                const std::u16string command = Text(child, "command");
                if (command.empty())
                    Fail(child, "an item needs a command");
                std::u16string title = Text(child, "title");
                if (title.empty())
                    title = DefaultItemTextForCommand(command);
                const std::int32_t commandID = registry.CommandIDForName(command);
                menu->AppendItem(title, commandID);
                // AppendItem takes just the text and id, so the remaining fields are set through
                // this reference, before another append can move the items.
                MenuItem& item = menu->GetItem(menu->GetItemCount() - 1);
                item.commandName = command;
                item.shortcut = Text(child, "shortcut");
                item.enabled = commandID != 0;
            } else {
                Fail(child, "unexpected element <" + name + ">");
            }
        }
        --depth;
        return menu;
    }
};

} // namespace

void UI_XMLMenuParser::LoadMenus(std::string_view xml, const std::string& resourceName,
                                 const CommandRegistry& registry)
{
    res::XmlDocPtr doc = res::ParseResource(xml, resourceName);
    _xmlNode* root = res::RootElement(doc.get());
    std::set<std::u16string> ids;
    // Collects the ids of all menus already loaded, nested ones included, so a new resource cannot
    // reuse one. The walk keeps its own stack of menus still to visit.
    for (const auto& menu : m_topLevel) {
        ids.insert(menu->GetID());
        std::vector<std::shared_ptr<Menu>> stack{menu};
        while (!stack.empty()) {
            auto m = stack.back();
            stack.pop_back();
            ids.insert(m->GetID());
            for (int i = 0; i < m->GetItemCount(); ++i) {
                if (m->GetItem(i).submenu)
                    stack.push_back(m->GetItem(i).submenu);
            }
        }
    }
    MenuReader reader{resourceName, registry, ids};
    if (res::ElementName(root) != "MenuResource")
        reader.Fail(root, "the root element must be <MenuResource>");
    std::vector<std::shared_ptr<Menu>> loaded;
    for (_xmlNode* node = res::FirstElement(root); node; node = res::NextElement(node)) {
        if (res::ElementName(node) != "Menu")
            reader.Fail(node, "unexpected element <" + res::ElementName(node) + ">");
        loaded.push_back(reader.ReadMenu(node));
    }
    // Reached only when each menu was read without an error; on an exception the loaded menus are
    // dropped and the list stays as it was.
    m_topLevel.insert(m_topLevel.end(), loaded.begin(), loaded.end());
}

std::shared_ptr<Menu> UI_XMLMenuParser::GetMenuForID(const std::u16string& id) const
{
    for (const auto& menu : m_topLevel) {
        // FindSubmenu compares the ids of menus held by items, so the top-level menu's own id is
        // tested here first.
        if (menu->GetID() == id)
            return menu;
        if (auto found = menu->FindSubmenu(id))
            return found;
    }
    return nullptr;
}

// Releases the parser's references only: a menu still held elsewhere lives on, but can no longer
// be found here, and its id is free for the next load.
void UI_XMLMenuParser::Clear()
{
    m_topLevel.clear();
}

} // namespace orrin::uisupport
