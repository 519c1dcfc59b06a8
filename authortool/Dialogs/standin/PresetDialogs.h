// The filter preset dialogs of the filter section, until the preset dialogs
// of the timeline and preset group exist: the preset name is asked through
// the generic prompt (a name that cannot name a preset file is refused and
// asked again), and the preset editor lists the presets with Rename and
// Delete (its layout is the resource "PresetEdit"). Tests and fronts may
// install runners in place of either.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "Dialogs/DialogModel.h"
#include "mivrel/String.h"

namespace tarvel::presetdialogs {

// The entered name; empty for Cancel. `ask` replaces the prompt (tests).
CString DoPresetNameIlskDialog(const CString& lastName);

// 1 for OK: `deleted` lists the presets to delete, `oldNames` and
// `newNames` the renames, pairwise and in the order they are to be made
// (after the deletions); anything else for Cancel.
int DoPresetEditIlskDialog(const std::vector<CString>& names, std::vector<CString>& deleted,
                           std::vector<CString>& oldNames, std::vector<CString>& newNames);

struct PresetDialogRunners {
    std::function<CString(const CString& prompt, const CString& text)> prompt;
    std::function<void(const CString& message)> refused;
    std::function<int(const std::vector<CString>&, std::vector<CString>&, std::vector<CString>&,
                      std::vector<CString>&)>
        edit;
};
PresetDialogRunners& GetPresetDialogRunners();

// What the preset editor edits: the presets as rows, each with the name it
// had and the name it shows, and the renames in the order they were made.
class PresetEditModel : public model::DialogModel {
public:
    struct Row {
        explicit Row(CString original) : original(original), name(std::move(original)) {}
        CString original;
        CString name;
    };

    explicit PresetEditModel(const std::vector<CString>& names);
    const std::vector<std::unique_ptr<Row>>& Rows() const { return m_rows; }
    // False (nothing changes) for a name that cannot name a preset or that
    // another listed preset shows; the same name changes nothing.
    bool Rename(Row* row, const CString& name);
    // Takes the row out of the list; the row that follows it is answered
    // (the one before when it was the last), null when none is left.
    Row* Delete(Row* row);
    bool ValidateAndApply() override { return true; }
    void GetResult(std::vector<CString>& deleted, std::vector<CString>& oldNames,
                   std::vector<CString>& newNames) const;

private:
    struct Rename_ {
        const Row* row;
        CString from;
        CString to;
    };
    std::vector<std::unique_ptr<Row>> m_rows;
    std::vector<CString> m_deleted;
    std::vector<Rename_> m_renames;
};

} // namespace tarvel::presetdialogs
