// The two small dialogs of presets: the name of a new preset (a name that
// can be a file name, of at most 64 characters), and the list of presets in
// which the user renames presets in place and deletes them. Their layouts
// are the resources "PresetName" and "EditPreset"; their models and
// classes are in PresetIlskDialogModels.h.
#pragma once

#include <vector>

#include "mivrel/String.h"

namespace tarvel::dialogs {

// The entered name on OK, else the empty text.
CString DoPresetNameIlskDialog(CString defaultName);
// 1 for OK, 2 otherwise. `deleted` holds the given names of the presets
// deleted (also after Cancel: act on the lists only after 1); `newNames`
// every given name with the renamed ones changed, empty when none was.
int DoPresetEditIlskDialog(const std::vector<CString>& names, std::vector<CString>& newNames,
                           std::vector<CString>& deleted);

} // namespace tarvel::dialogs
