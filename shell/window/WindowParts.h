// The parts of the main window that areas above the shell add to it: each
// registers, as the program starts (kestopro/startup), what the window runs
// at a step of its construction; a step runs its parts in the order they
// were registered.
#pragma once

#include <functional>

namespace kestopro::windowparts {

enum class Step {
    // The Test Movie windows are made: Test Movie's commands.
    kTestMovie,
    // The window's own panels are registered: the panels of the areas above.
    kPanels,
};

void Register(Step step, std::function<void()> install);
void Run(Step step);

} // namespace kestopro::windowparts
