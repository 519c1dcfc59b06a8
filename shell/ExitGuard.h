// Ends the process at once when exit() is called while main()'s objects live.
#pragma once

namespace kestopro {

// While a guard lives, an exit() on the thread that made it ends the process
// with exit()'s status without running the static destructors (standard
// streams are flushed first). The toolkit calls exit(1) from inside the event
// loop when the display connection breaks; the static destructors would then
// destroy the panel registry's panels and windows while the application, its
// windows and documents still exist, after statics those panels use are
// already gone, and corrupt the heap. main() makes the guard before the
// toolkit and lets it go when it returns, so a normal end runs every
// destructor as before.
class ExitGuard {
public:
    ExitGuard();
    ~ExitGuard();
    ExitGuard(const ExitGuard&) = delete;
    ExitGuard& operator=(const ExitGuard&) = delete;
};

} // namespace kestopro
