// What the areas above the shell add to the application: each registers,
// as the program starts (kestopro/startup), a procedure the application's
// constructor runs with it, in the order they were registered; it hangs its
// work on the application's start-up and shut-down steps.
#pragma once

#include <functional>

namespace kestopro {

class App;

namespace appparts {

void Register(std::function<void(App&)> part);
void Run(App& app);

} // namespace appparts
} // namespace kestopro
