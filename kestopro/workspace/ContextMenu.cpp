/*
 * Refreshes a pop-up menu's items through the command router, shows the menu, and sends the chosen
 * command back through that router. DoContextMenu runs the whole sequence in one blocking call;
 * RecursivelyRebuildMenuState is its refresh step and can serve other menus too. The refresh has
 * to come before the menu is shown, because the presenter gets the items as they stand.
 */
#include "kestopro/workspace/ContextMenu.h"

#include <optional>
#include <set>
#include <stdexcept>

#include "nubraui/ui/ContextMenuPresenter.h"
#include "orrin/Commands.h"
#include "orrin/Menus.h"
#include "AppResources/ResourceManager.h"

namespace kestopro {

using orrin::uisupport::CommandRegistry;
using orrin::uisupport::CommandRouter;
using orrin::uisupport::EnablementParms;
using orrin::uisupport::Menu;
using orrin::uisupport::MenuItem;

namespace {

void RebuildMenuState(Menu& menu, std::set<const Menu*>& done)
{
    // A submenu reachable by two paths is refreshed once, and a menu that contains itself ends the
    // recursion here.
    if (!done.insert(&menu).second)
        return;
    for (int i = 0; i < menu.GetItemCount(); ++i) {
        MenuItem& item = menu.GetItem(i);
        if (item.kind == MenuItem::Kind::kSubmenu) {
            if (item.submenu)
                RebuildMenuState(*item.submenu, done);
            continue;
        }
        if (item.kind != MenuItem::Kind::kCommand)
            continue;
        // ID 0 names no command, so there is no enabler to ask and the item is greyed.
        if (item.commandID == 0) {
            item.enabled = false;
            continue;
        }
        EnablementParms parms;
        parms.commandID = item.commandID;
        // The question starts out enabled, so the item stays enabled unless the router's answer
        // clears it.
        parms.enabled = true;
        parms.itemText = item.text;
        CommandRouter::Get().UpdateEnablement(parms);
        item.enabled = parms.enabled;
        item.checked = parms.checked;
        if (!parms.itemText.empty())
            item.text = parms.itemText;
    }
}

} // namespace

void RecursivelyRebuildMenuState(Menu& menu)
{
    std::set<const Menu*> done;
    orrin::uisupport::EnablementPass pass;
    RebuildMenuState(menu, done);
}

ContextMenu::ContextMenu(nubraui::ui::UI_Node* node, nubraui::ui::PointF point, std::u16string menuName)
    : m_node(node), m_point(point), m_menuName(std::move(menuName))
{
}

void ContextMenu::DoContextMenu()
{
    // A parser of its own: the menus live as long as this call.
    orrin::uisupport::UI_XMLMenuParser parser;
    std::optional<std::string> text;
    if (ResourceManager* resources = GetAppResourceManager()) {
        std::string name;
        // Characters from 0x80 up become '?' in the resource name; the menu lookup below keeps the
        // full name.
        for (char16_t c : m_menuName)
            name += c < 0x80 ? static_cast<char>(c) : '?';
        text = resources->GetText(name, "xml");
    }
    std::shared_ptr<Menu> menu;
    try {
        parser.LoadMenus(text ? *text : std::string(), "contextmenu", CommandRegistry::Get());
        menu = parser.GetMenuForID(m_menuName);
    } catch (const std::exception&) {
        menu.reset();
    }
    if (!menu)
        return;
    RecursivelyRebuildMenuState(*menu);
    const std::int32_t id = nubraui::ui::UI_DoContextMenu(*menu, m_node, m_point);
    if (id == 0)
        return;
    // The item may have become disabled while the menu was open.
    EnablementParms parms;
    parms.commandID = id;
    parms.enabled = true;
    CommandRouter::Get().UpdateEnablement(parms);
    if (parms.enabled)
        CommandRouter::Get().HandleCommand(id);
}

} // namespace kestopro
