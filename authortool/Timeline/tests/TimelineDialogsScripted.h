// The timeline's dialogs as the application registers them, for the
// timeline's tests.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "nubraui/controls/Controls.h"
#include "nubraui/controls/Dialog.h"

namespace kestopro {
class App;
}

// The application's timeline dialogs registered on the source tree's
// resources, while it lives; each modal run of a dialog is answered by
// the driver (which presses OK or Cancel).
class TimelineDialogsScripted
{
public:
    explicit TimelineDialogsScripted(std::function<void(nubraui::controls::UI_Dialog&)> driver);
    ~TimelineDialogsScripted();
    int runs = 0;

private:
    std::unique_ptr<kestopro::App> m_app;
};

// A driver of the Layer Properties dialog: for one layer its name goes to
// `opened` and the dialog is cancelled; for several layers (no name shown)
// "several" goes there and OK locks them all.
std::function<void(nubraui::controls::UI_Dialog&)> LayerPropertiesLockingSeveral(std::vector<std::string>& opened);
