// Opens the Preferences dialog for a stage view on a page. The dialog does
// not exist yet: opening it does nothing in the application; tests install
// a runner to see that it is asked for.
#pragma once

#include <functional>

class CSketchView;

namespace tarvel::dialogs {

void DoPreferencesDialog(CSketchView* view, int page);

using PreferencesDialogRunner = std::function<void(CSketchView* view, int page)>;
void SetPreferencesDialogRunner(PreferencesDialogRunner runner);

} // namespace tarvel::dialogs
