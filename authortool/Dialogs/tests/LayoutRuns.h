// Test support of the layout dialogs: scripted modal runs of the dialogs
// that leave message boxes to the box recorder installed before.
#pragma once

#include <functional>

#include "Alerts/Alerts.h"
#include "nubraui/controls/Dialog.h"

namespace dialogtest {

// While it lives every modal run of a layout dialog goes through `driver`;
// message boxes go on to the driver installed before (a box recorder).
struct LayoutRuns {
    int runs = 0;
    nubraui::controls::UI_Dialog::ScriptedDriver previous;
    explicit LayoutRuns(std::function<void(nubraui::controls::UI_Dialog&)> driver)
    {
        previous = nubraui::controls::UI_Dialog::SetScriptedModalDriver(
            [this, driver](nubraui::controls::UI_Dialog& dialog) {
                if (dynamic_cast<tarvel::alerts::UI_MessageBox*>(&dialog)) {
                    if (previous)
                        previous(dialog);
                    return;
                }
                ++runs;
                driver(dialog);
            });
    }
    ~LayoutRuns() { nubraui::controls::UI_Dialog::SetScriptedModalDriver(previous); }
    LayoutRuns(const LayoutRuns&) = delete;
    LayoutRuns& operator=(const LayoutRuns&) = delete;
};

} // namespace dialogtest
