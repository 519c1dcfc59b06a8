// Saved commands: the script files of the Commands configuration folder
// that the Commands menu lists. Their list for Edit Commands, and
// renaming or deleting one of them.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "Dialogs/DialogModel.h"
#include "Dialogs/ItemTreeNode.h"
#include "mivrel/String.h"

namespace tarvel::model {

// A row of the saved commands list: the name shown and the id under which
// the Commands menu knows the command's file.
struct CommandItem : controls::ItemTreeNode {
    CommandItem(CString name, unsigned id) : name(std::move(name)), id(id) {}
    std::u16string GetLabel(unsigned) const override { return name.Str(); }
    CString name;
    unsigned id;
};

// Edit Commands: the list and the row chosen.
class EditCommandsModel : public DialogModel {
public:
    // The list from the Commands menu (FillVectorOfCommandItems).
    void Initialize() override;
    // Nothing to apply: every change was made on disk.
    bool ValidateAndApply() override { return true; }
    std::vector<std::unique_ptr<CommandItem>> m_commands;
    CommandItem* m_selected = nullptr;
};

// The name of a command to save or rename, and the path it gives.
class HistorySaveAsCmdDlgModel : public DialogModel {
public:
    bool ValidateAndApply() override;
    CString m_name;
    CString m_path;
    // The localisation key of the dialog's title (not owned).
    const char* m_titleKey = nullptr;
    // In a rename, the command's own name: keeping it is no clash.
    CString m_renamed;
};

} // namespace tarvel::model

namespace tarvel::sketch_controller {

// The Commands menu as the saved-command functions see it: listing the
// folder again, then each command's id and script file. The application's
// menu by default.
struct SavedCommandsMenu {
    std::function<void()> refresh;
    std::function<std::map<unsigned, CString>()> commands;
};
SavedCommandsMenu SetSavedCommandsMenu(SavedCommandsMenu menu);

// Trims the name and checks it (VerifyCommandName, which asks before an
// existing command is replaced; a rename's own name is not asked about),
// filling the path.
bool ValidateHistorySaveAsCommandChanges(model::HistorySaveAsCmdDlgModel* model);

// The menu's commands in id order, each shown by its file's title (or the
// name "names.xml" of their folder gives it).
void FillVectorOfCommandItems(model::EditCommandsModel* model);
// Renames the chosen command's file to the name asked in Save as Command
// titled "Rename Command" (replacing a file of that name, which the user
// agreed to there): true when it was renamed (the
// chosen row then carries the new name). A file
// system failure keeps both files, says so and answers false; so do a
// cancel and an unchanged name (without a message).
bool RenameCommandItem(model::EditCommandsModel* model);
// After the user agreed, deletes the chosen command's file: true when it
// is gone. A failure keeps it, says so and answers false.
bool DeleteCommandItem(model::EditCommandsModel* model);

} // namespace tarvel::sketch_controller
