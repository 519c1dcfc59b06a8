// The filter preset dialogs of the filter section, until the preset dialogs
// of the timeline and preset group exist: the preset name is asked through
// the generic prompt (a name that cannot name a preset file is refused and
// asked again), and the preset editor (a list of the presets with Rename and
// Delete) is a runner that a front or a test installs; without one, the
// section's "Edit presets..." stays disabled.
#pragma once

#include <functional>
#include <vector>

#include "mivrel/String.h"

namespace tarvel::presetdialogs {

// The entered name; empty for Cancel. `ask` replaces the prompt (tests).
CString DoPresetNameIlskDialog(const CString& lastName);

// 1 for OK: `deleted` lists the presets to delete, `oldNames` and
// `newNames` the renames, pairwise; anything else for Cancel.
int DoPresetEditIlskDialog(const std::vector<CString>& names, std::vector<CString>& deleted,
                           std::vector<CString>& oldNames, std::vector<CString>& newNames);
bool HasPresetEditDialog();

struct PresetDialogRunners {
    std::function<CString(const CString& prompt, const CString& text)> prompt;
    std::function<void(const CString& message)> refused;
    std::function<int(const std::vector<CString>&, std::vector<CString>&, std::vector<CString>&,
                      std::vector<CString>&)>
        edit;
};
PresetDialogRunners& GetPresetDialogRunners();

} // namespace tarvel::presetdialogs
