/*
 * Lists, renames and deletes the saved command files behind the commands menu. The menu supplies a
 * map from id to file path, taken either from an installed set of callbacks or from the
 * application. A list row keeps only its id and title, so rename and delete take a fresh map and
 * look the id up again before touching a file. Neither rebuilds the list; FillVectorOfCommandItems
 * does that.
 */
#include "Dialogs/SavedCommands.h"

#include <filesystem>
#include <system_error>
#include <utility>

#include "Alerts/Alerts.h"
#include "Dialogs/SketchControllerValidators.h"
#include "Utility/CStringZ.h"
#include "Utility/ConfigurationFolders.h"
#include "Utility/MasterHandlers.h"
#include "Utility/PathUtilities.h"
#include "Dialogs/EditCommandsDialog.h"
#include "Application/Application.h"

namespace tarvel::model {

void EditCommandsModel::Initialize()
{
    sketch_controller::FillVectorOfCommandItems(this);
}

bool HistorySaveAsCmdDlgModel::ValidateAndApply()
{
    return sketch_controller::ValidateHistorySaveAsCommandChanges(this);
}

} // namespace tarvel::model

namespace tarvel::sketch_controller {

namespace {

constexpr const char* kCommandsFolderKey = "$$$/private/IDS_COMMANDS_DIR=Commands";
constexpr unsigned kCautionIcon = 0x30;

// The one shared set of callbacks, created empty at first use and replaced by
// SetSavedCommandsMenu.
SavedCommandsMenu& Menu()
{
    static SavedCommandsMenu menu;
    return menu;
}

// An installed callback takes the place of the application's menu; with neither present nothing
// happens.
void RefreshMenu()
{
    if (Menu().refresh)
        Menu().refresh();
    else if (kestopro::Application* app = kestopro::Application::Get())
        app->RefreshCommandsMenu();
}

// Returns a copy, so later menu changes don't affect a map in use. It is empty when there is
// neither a callback nor an application.
std::map<unsigned, CString> CurrentCommands()
{
    if (Menu().commands)
        return Menu().commands();
    std::map<unsigned, CString> commands;
    if (kestopro::Application* app = kestopro::Application::Get())
        for (const auto& [id, path] : app->GetCurCommands())
            commands[id] = CString(path);
    return commands;
}

CString Text(const char* key)
{
    CStringZ text;
    text.LoadString(key);
    return text;
}

std::filesystem::path FileOf(const CString& path)
{
    return std::filesystem::path(path.ToUtf8());
}

} // namespace

// Hands back the previous callbacks, so a caller can install its own for a while and then restore
// the old ones.
SavedCommandsMenu SetSavedCommandsMenu(SavedCommandsMenu menu)
{
    return std::exchange(Menu(), std::move(menu));
}

bool ValidateHistorySaveAsCommandChanges(model::HistorySaveAsCmdDlgModel* model)
{
    if (!model)
        return false;
    // Trimmed in the model itself, so the comparison, the path and the caller all see the same
    // name.
    model->m_name.Trim();
    // In a rename, the unchanged name belongs to the command's own file, so it is accepted without
    // VerifyCommandName and only the path is filled in.
    if (!model->m_renamed.IsEmpty() && model->m_name == model->m_renamed) {
        model->m_path = SketchUtilities::GetConfigurationPath(kCommandsFolderKey, true, SketchUtilities::kUserConfig) +
                        model->m_name + u".jsks";
        return true;
    }
    return VerifyCommandName(model->m_name, model->m_path);
}

void FillVectorOfCommandItems(model::EditCommandsModel* model)
{
    if (!model)
        return;
    // The selection refers to a row, so it is dropped together with the rows.
    model->m_selected = nullptr;
    model->m_commands.clear();
    // The menu is refreshed before its map is read, so files added, renamed or removed since the
    // last fill are taken into account.
    RefreshMenu();
    const std::map<unsigned, CString> commands = CurrentCommands();
    if (commands.empty())
        return;
    // The display names of the folder the menu's commands come from.
    std::map<CString, CString> names;
    // Only the first command's folder is searched for display names, and they serve for the whole
    // list. GetPathFromFileName cuts the path down to its folder in place.
    CString folder = commands.begin()->second;
    GetPathFromFileName(folder);
    SketchUtilities::ParseLocalizedNameXML(names, folder, u"source", u"target");
    for (const auto& [id, path] : commands) {
        const std::filesystem::path file = FileOf(path);
        // A file Crop.jsks has the title Crop unless the folder's names give a translation for
        // Crop. Rows follow ascending ids, the order of the map.
        CString title = CString::FromUtf8(file.stem().string());
        if (const auto found = names.find(title); found != names.end())
            title = found->second;
        model->m_commands.push_back(std::make_unique<model::CommandItem>(title, id));
    }
}

bool RenameCommandItem(model::EditCommandsModel* model)
{
    if (!model || !model->m_selected)
        return false;
    const std::map<unsigned, CString> commands = CurrentCommands();
    // An id the menu no longer has ends the rename before any dialog opens.
    const auto found = commands.find(model->m_selected->id);
    if (found == commands.end())
        return false;
    // Save as Command checks the name (and asks before an existing command
    // is replaced); a cancel or the same name changes nothing.
    const CString current = model->m_selected->name;
    CString name = current;
    CString path;
    // Passing the current name as the last argument marks this as a rename, so the dialog can
    // accept that name unchanged.
    tarvel::dialogs::DoHistorySaveAsCmdDlg("$$$/HistoryRenameCmd/Title=Rename Command", name, path, current);
    if (name.IsEmpty() || name == current)
        return false;
    // One rename, which replaces a file of the new name: a failure leaves
    // both files as they were.
    const std::filesystem::path from = FileOf(found->second);
    // Built from the old file's folder, not from the path the dialog returns, so the command stays
    // where it was: Trim.jsks renamed to Crop becomes Crop.jsks beside it.
    const std::filesystem::path to = from.parent_path() / (name.ToUtf8() + ".jsks");
    std::error_code error;
    // The error_code form reports failure through the variable instead of throwing, so the user
    // gets a message.
    std::filesystem::rename(from, to, error);
    if (error) {
        alerts::ShowCaution(Text("$$$/IDS_MSG_COMMAND_NORENAME=Error occurred renaming command file.^nFile may not "
                                 "exist or you may not have access rights."),
                            kCautionIcon);
        return false;
    }
    // The row shows the new name until the list is filled again.
    model->m_selected->name = name;
    return true;
}

bool DeleteCommandItem(model::EditCommandsModel* model)
{
    if (!model || !model->m_selected)
        return false;
    const int answer = alerts::ShowCaution(
        Text("$$$/IDS_MSG_COMMAND_DELETECMDS=Delete commands cannot be undone.^nAre you sure you want to continue?"),
        alertstyle::kYesNo);
    // Any answer but 6 stops here, before a file is touched.
    if (answer != 6)
        return false;
    // Read after the question is answered, so the id is matched with the menu as it is now, not as
    // it was when the question appeared.
    const std::map<unsigned, CString> commands = CurrentCommands();
    const auto found = commands.find(model->m_selected->id);
    if (found == commands.end())
        return false;
    const std::filesystem::path file = FileOf(found->second);
    std::error_code error;
    // A file that is already gone, or can't be examined, gives false without a message.
    if (!std::filesystem::exists(file, error))
        return false;
    // remove also returns false, with no error set, when the file vanished after the check above;
    // that case shows the caution too.
    if (!std::filesystem::remove(file, error) || error) {
        alerts::ShowCaution(Text("$$$/IDS_MSG_COMMAND_NODELETE=Error occurred deleting command file.^nFile may be "
                                 "open or you may not have access rights."),
                            kCautionIcon);
        return false;
    }
    // The row is still in m_commands at this point; filling the list again is what drops it.
    return true;
}

} // namespace tarvel::sketch_controller
