// Shows a pop-up menu over a node and answers the command chosen. The
// toolkit front installs the presenter that shows menus on screen; tests
// install one that answers for the user. Without a presenter no menu shows
// and nothing is chosen.
#pragma once

#include <cstdint>

#include "nubraui/ui/Input.h"

namespace orrin::uisupport {
class Menu;
}

namespace nubraui::ui {

class ContextMenuPresenter {
public:
    virtual ~ContextMenuPresenter() = default;
    // Shows `menu` (its items' states already up to date) at `point` of
    // `node`, runs until it closes and answers the chosen item's command
    // id; 0 when it was dismissed.
    virtual std::int32_t Present(const orrin::uisupport::Menu& menu, UI_Node* node, PointF point) = 0;
};

// Null removes the presenter.
void SetContextMenuPresenter(ContextMenuPresenter* presenter);
ContextMenuPresenter* GetContextMenuPresenter();

// The chosen command id, 0 when dismissed or without a presenter.
std::int32_t UI_DoContextMenu(const orrin::uisupport::Menu& menu, UI_Node* node, PointF point);

// The system's alert sound, through what the front installs (nothing
// without a front).
void SetBeepFunction(void (*beep)());
void UI_Beep();

} // namespace nubraui::ui
