// The parts of the main window that areas above the shell add to it: each
// registers, as the program starts (kestopro/startup), what the window runs
// at a step of its construction and, optionally, what it runs as it goes; a
// step installs its parts in the order they were registered and removes
// them in the reverse order.
#pragma once

#include <functional>
#include <memory>

class QMainWindow;
class QObject;

namespace kestopro {
class App;
}

namespace kestopro::windowparts {

enum class Step {
    // The Test Movie windows are made: Test Movie's commands.
    kTestMovie,
    // The window's own panels are registered: the panels of the areas above.
    kPanels,
    // The script host's panel objects get their services: those of the
    // panels above.
    kScriptPanelServices,
};

void Register(Step step, std::function<void()> install, std::function<void()> remove = {});
void Run(Step step);
void Remove(Step step);

// What opens documents in the document tabs of the window's centre and
// answers for them, which the program's start-up makes (the window holds it
// until it closes). Without a maker documents get no tabs.
struct DocumentTabs {
    std::unique_ptr<QObject> host;
};
using DocumentTabsMaker = std::function<DocumentTabs(App& app, QMainWindow* window)>;
void SetDocumentTabsMaker(DocumentTabsMaker make);
DocumentTabs MakeDocumentTabs(App& app, QMainWindow* window);

} // namespace kestopro::windowparts
