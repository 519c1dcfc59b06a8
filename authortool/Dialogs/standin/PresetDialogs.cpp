#include "Dialogs/standin/PresetDialogs.h"

#include "Dialogs/GenericPromptIlskDialog.h"
#include "Utility/CStringZ.h"
#include "Utility/MasterHandlers.h"
#include "XML/FilterPresets.h"

namespace tarvel::presetdialogs {

PresetDialogRunners& GetPresetDialogRunners()
{
    static PresetDialogRunners runners;
    return runners;
}

CString DoPresetNameIlskDialog(const CString& lastName)
{
    PresetDialogRunners& runners = GetPresetDialogRunners();
    CStringZ prompt;
    prompt.LoadString("$$$/PresetName/Name=Preset name:");
    CString name = lastName;
    // A refused name is asked again, a few times at most.
    for (int attempt = 0; attempt < 10; ++attempt) {
        name = runners.prompt ? runners.prompt(prompt, name) : dialogs::DoGenericPromptIlskDialog(prompt, name);
        if (name.IsEmpty() || CPresetManager::IsValidPresetTitle(name))
            return name;
        CStringZ refusal;
        refusal.LoadString("$$$/IDS_INVALID_PRESET_NAME=A preset name cannot contain \"/\" or \"\\\".");
        if (runners.refused)
            runners.refused(refusal);
        else
            SketchUtilities::DisplayMessageBox(refusal.GetString(), 0, false);
    }
    return CString();
}

bool HasPresetEditDialog()
{
    return static_cast<bool>(GetPresetDialogRunners().edit);
}

int DoPresetEditIlskDialog(const std::vector<CString>& names, std::vector<CString>& deleted,
                           std::vector<CString>& oldNames, std::vector<CString>& newNames)
{
    PresetDialogRunners& runners = GetPresetDialogRunners();
    return runners.edit ? runners.edit(names, deleted, oldNames, newNames) : 2;
}

} // namespace tarvel::presetdialogs
