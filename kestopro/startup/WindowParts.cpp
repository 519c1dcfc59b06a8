// The parts of the main window above the shell, registered as the program
// starts (this object is linked into every program that builds the main
// window).
#include "FindReplace/panel/FindReplacePanel.h"
#include "TestMovieRun/TestMovieRun.h"
#include "shell/window/WindowParts.h"

namespace {

[[maybe_unused]] const bool s_registered = [] {
    using kestopro::windowparts::Register;
    using kestopro::windowparts::Step;
    // Control > Test Movie exports the drawing and plays it in one of the
    // Test Movie windows.
    Register(Step::kTestMovie, [] { testmovie::InstallTestMovieCommands(); });
    // Edit > Find and Replace and Window > Find and Replace build the Find
    // and Replace panel.
    Register(Step::kPanels, [] { kestoauth::RegisterFindReplacePanel(); });
    return true;
}();

} // namespace
