/*
 * Keeps two process-wide hooks, a menu presenter and a beep function, both null until set, and
 * forwards calls to them. The presenter is held as a plain pointer and not deleted here.
 */
#include "nubraui/ui/ContextMenuPresenter.h"

namespace nubraui::ui {

namespace {
ContextMenuPresenter* gPresenter = nullptr;
void (*gBeep)() = nullptr;
}

void SetContextMenuPresenter(ContextMenuPresenter* presenter)
{
    gPresenter = presenter;
}

ContextMenuPresenter* GetContextMenuPresenter()
{
    return gPresenter;
}

std::int32_t UI_DoContextMenu(const orrin::uisupport::Menu& menu, UI_Node* node, PointF point)
{
    return gPresenter ? gPresenter->Present(menu, node, point) : 0;
}

void SetBeepFunction(void (*beep)())
{
    gBeep = beep;
}

void UI_Beep()
{
    if (gBeep)
        gBeep();
}

} // namespace nubraui::ui
