/*
 * Keeps the application's errors panel controller as a plain pointer, null until set and never
 * deleted here.
 */
#include "ActionscriptEditor/standin/ErrorsPanel.h"

namespace kestoauth {

namespace {

ErrorsPanelController* g_controller = nullptr;

} // namespace

ErrorsPanelController* ErrorsPanelController::GetAppController()
{
    return g_controller;
}

void ErrorsPanelController::SetAppController(ErrorsPanelController* controller)
{
    g_controller = controller;
}

} // namespace kestoauth
