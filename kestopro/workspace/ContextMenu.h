// A pop-up menu of the stage, built from an XML menu resource of the
// application ("cmSketchviewDefault" and the others). Its items are named
// commands: their states come from the command chain's enablers, and the
// chosen one runs through the chain as a main-menu choice would.
#pragma once

#include <string>

#include "nubraui/ui/Input.h"

namespace orrin::uisupport {
class Menu;
}

namespace kestopro {

class ContextMenu {
public:
    ContextMenu(nubraui::ui::UI_Node* node, nubraui::ui::PointF point, std::u16string menuName);
    // Builds the menu, shows it at the point and runs the chosen command;
    // a dismissed menu, or one whose resource is missing or unreadable,
    // runs nothing.
    void DoContextMenu();

private:
    nubraui::ui::UI_Node* m_node;
    nubraui::ui::PointF m_point;
    std::u16string m_menuName;
};

// Brings the enabled state, check mark and text of every item of the menu
// and of its submenus up to date through the command chain.
void RecursivelyRebuildMenuState(orrin::uisupport::Menu& menu);

} // namespace kestopro
