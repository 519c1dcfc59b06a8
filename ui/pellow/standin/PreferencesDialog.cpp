/*
 * Forwards each request to one replaceable runner and drops it while none is set.
 */
#include "ui/pellow/standin/PreferencesDialog.h"

#include <utility>

namespace tarvel::dialogs {

namespace {

PreferencesDialogRunner& PreferencesRunner()
{
    // Constructed on first use, so even a static initializer elsewhere can install a runner.
    static PreferencesDialogRunner runner;
    return runner;
}

} // namespace

void DoPreferencesDialog(CSketchView* view, int page)
{
    if (const PreferencesDialogRunner& runner = PreferencesRunner())
        runner(view, page);
}

void SetPreferencesDialogRunner(PreferencesDialogRunner runner)
{
    PreferencesRunner() = std::move(runner);
}

} // namespace tarvel::dialogs
