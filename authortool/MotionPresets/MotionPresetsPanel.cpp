/*
 * Shows the motion presets of two folders, read-only defaults and the user's own, as a tree, and
 * turns buttons, menus and script calls into changes on disk and in the tree. IterateDirectory
 * matches rows to directory entries by name; commands change both sides and call RefreshTree where
 * the two may differ. During a search a second tree shows flat copies, each pointing to its source
 * row. One controller runs the commands, one per tree handles its rows, and the JS operations work
 * on the main tree. BuildControls comes first: it makes the trees, then their controllers, rows
 * and command controller.
 */
#include "MotionPresets/MotionPresetsPanel.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <system_error>

#include "AnimationCore/src/utilities/MotionXmlChecks.h"
#include "SketchView/SketchView.h"
#include "Alerts/Alerts.h"
#include "Alerts/OptionalDialog.h"
#include "Dialogs/PresetDialogs.h"
#include "JavaScript/Interp/JSInterp.h"
#include "ObjectStore/FrameSelection.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicObj.h"
#include "Utility/ConfigurationFolders.h"
#include "Utility/Localizer.h"
#include "Utility/MasterHandlers.h"
#include "Utility/PathUtilities.h"
#include "Utility/TraceHost.h"
#include "nubraui/controls/ListControls.h"
#include "nubraui/ui/ContextMenuPresenter.h"
#include "orrin/Menus.h"
#include "nubraui/dialogs/FileDialogs.h"
#include "nubraui/ui/Input.h"
#include "nubraui/ui/Theme.h"
#include "revozodod/PropList.h"
#include "revozodod/UTF.h"
#include "Application/Application.h"
#include "AppDocuments/Documents.h"
#include "AppResources/ResourceManager.h"
#include "ui/UI_TarvelControls_Kesto/Buttons.h"
#include "ui/UI_TarvelControls_Kesto/ControlUtils.h"
#include "ui/pellow/PanelFactory.h"

namespace tarvel {

namespace fs = std::filesystem;
using nubraui::controls::UI_ControlChangedMessage;
using nubraui::ui::RectF;

namespace {

constexpr float kSearchHeight = 22;
constexpr float kBarHeight = 26;
constexpr float kGap = 4;
constexpr float kButtonSize = 22;
constexpr float kApplyWidth = 64;

// One set of overrides shared by all panels. An empty folder falls back to the configuration
// folders, an unset activeView to the application's active view.
MotionPresetsPanel::Places& ThePlaces()
{
    static MotionPresetsPanel::Places places;
    return places;
}

// Hands over the path as UTF-8 bytes; IterateDirectory reads names back with FromUtf8, so the two
// must keep the same encoding.
fs::path PathOf(const CString& path)
{
    return fs::path(path.ToUtf8());
}

// Looks at the entry itself and not through a link, so a link whose target is gone still counts as
// taken. A path that cannot be examined reads as absent.
bool Exists(const CString& path)
{
    std::error_code error;
    return fs::exists(fs::symlink_status(PathOf(path), error));
}

CString Text(const char* key)
{
    return CString(LoadLocalizedText(key));
}

// Puts the number in place of @0: "@0 items" with 3 gives "3 items".
CString WithNumber(const char* key, size_t n)
{
    CString text = Text(key);
    text.Replace(u"@0", CString::FromUtf8(std::to_string(n)).Str().c_str());
    return text;
}

CString WithName(const char* key, const CString& name)
{
    CString text = Text(key);
    text.Replace(u"@0", name.Str().c_str());
    return text;
}

// Paths are joined with a slash of their own, so trailing ones go: "/a//" becomes "/a". A lone "/"
// stays, since without it the root would be an empty path.
CString TrimSlashes(CString path)
{
    while (path.GetLength() > 1 && path.Right(1) == CString(u"/"))
        path = path.Left(path.GetLength() - 1);
    return path;
}

// Moves a file or folder to a path where nothing is yet.
bool MoveEntry(const CString& from, const CString& to)
{
    // A rename can silently replace an existing file, so a taken name is refused here first.
    if (Exists(to))
        return false;
    std::error_code error;
    fs::rename(PathOf(from), PathOf(to), error);
    return !error;
}

// Without replace, an existing destination is an error and the copy returns false with that file
// untouched.
bool CopyEntry(const CString& from, const CString& to, bool replace)
{
    std::error_code error;
    const fs::copy_options options = replace ? fs::copy_options::overwrite_existing : fs::copy_options::none;
    return fs::copy_file(PathOf(from), PathOf(to), options, error) && !error;
}

const char* const kDefaultPresetsKey = "$$$/IDS_MP_DEFAULT_PRESETS=Default Presets";
const char* const kCustomPresetsKey = "$$$/IDS_MP_CUSTOM_PRESETS=Custom Presets";
const char* const kNewFolderKey = "$$$/IDS_LIB_NEWFOLDERNAME=untitled folder @0";
const char* const kNewPresetKey = "$$$/IDS_TWEENPRESET_DFLT_NAME=Custom preset @0";

// A command's id with its text in the flyout menu and in the context menu. A null contextKey marks
// a command that the context menu does not offer, so BuildContextMenu must not list such an id.
struct MenuEntry {
    unsigned id;
    const char* flyoutKey;
    const char* contextKey;
};
const MenuEntry kMenu[] = {
    {MotionPresetsPanelController::kImport, "$$$/IDR_TWEENPRESETS_OPTIONS/ID_TWEEN_IMPORT=Import...", nullptr},
    {MotionPresetsPanelController::kExport, "$$$/IDR_TWEENPRESETS_OPTIONS/ID_TWEEN_EXPORT=Export...",
     "$$$/IDM_TWEENPRESETS_CONTEXT/ID_TWEEN_EXPORT=Export..."},
    {MotionPresetsPanelController::kRename, "$$$/IDR_TWEENPRESETS_OPTIONS/ID_TWEEN_RENAME=Rename...",
     "$$$/IDM_TWEENPRESETS_CONTEXT/ID_TWEEN_RENAME=Rename..."},
    {MotionPresetsPanelController::kNewFolder, "$$$/IDR_TWEENPRESETS_OPTIONS/ID_TWEEN_NEW_FOLDER=New Folder...",
     nullptr},
    {MotionPresetsPanelController::kRemove, "$$$/IDR_TWEENPRESETS_OPTIONS/ID_TWEEN_REMOVE=Remove",
     "$$$/IDM_TWEENPRESETS_CONTEXT/ID_TWEEN_REMOVE=Remove"},
    {MotionPresetsPanelController::kSave, "$$$/IDR_TWEENPRESETS_OPTIONS/ID_TWEEN_SAVE=Save...", nullptr},
    {MotionPresetsPanelController::kApply, "$$$/IDR_TWEENPRESETS_OPTIONS/ID_TWEEN_APPLY=Apply at current location",
     "$$$/IDM_TWEENPRESETS_CONTEXT/ID_TWEEN_APPLY=Apply at current location"},
    {MotionPresetsPanelController::kApplyAtEnd,
     "$$$/IDR_TWEENPRESETS_OPTIONS/ID_TWEEN_APPLY_AT_END=End at current location",
     "$$$/IDM_TWEENPRESETS_CONTEXT/ID_TWEEN_APPLY_AT_END=End at current location"},
};

// The view below the divider: when the divider moves it, the panel lays
// its controls out again.
class MotionPresetsLowerView : public nubraui::controls::UI_LayoutSubView {
public:
    std::function<void()> sized;
    void UI_SizeChanged() override
    {
        UI_LayoutSubView::UI_SizeChanged();
        if (sized)
            sized();
    }
};

// Null for an id outside the table. Callers use that to pass over separators and foreign commands.
const MenuEntry* FindEntry(unsigned id)
{
    for (const MenuEntry& entry : kMenu)
        if (entry.id == id)
            return &entry;
    return nullptr;
}

std::vector<nubraui::dialogs::FileFilter> PresetFilter()
{
    return {{Text("$$$/IDS_MOTION_PRESET_FORMAT=Motion Preset Files (*.xml)").Str(), u"xml"}};
}

}  // namespace

// ===========================================================================
// The panel controller

MotionPresetsPanelController::MotionPresetsPanelController(MotionPresetsPanel* panel) : m_panel(panel)
{
    // The controller listens to two message types, so the base is named to pick the right
    // ListenTo; the destructor does the same for StopListening.
    orrin::messaging::Listener<const kestopro::messaging::RefreshMotionPresetsMessage&>::ListenTo(
        kestopro::messaging::GetRefreshMotionPresetsMessageBroadcaster());
    if (kestopro::Application* app = kestopro::Application::Get())
        app->RegisterForDocumentViewActivationChangedMessage(*this);
}

MotionPresetsPanelController::~MotionPresetsPanelController()
{
    orrin::messaging::Listener<const kestopro::messaging::RefreshMotionPresetsMessage&>::StopListening();
    orrin::messaging::Listener<const kestopro::DocumentViewActivationChangedMessage&>::StopListening();
}

void MotionPresetsPanelController::ConnectControls()
{
    // The callbacks capture this controller and are good only while it lives. The panel's
    // destructor therefore lets go of the hosted controls before it resets the controller.
    MotionPresetsPanel& panel = *m_panel;
    if (panel.m_search)
        panel.m_search->NotifyWhenChanged([this](UI_ControlChangedMessage* message) {
            // Typing gives editing notices; the clear button, after emptying
            // the field as typing would, a change of its own.
            const int kind = message ? message->kind : nubraui::controls::kChangeValue;
            if (kind == nubraui::controls::kChangeValue)
                SearchClearChanged();
            else
                SearchTextChanged(kind);
        });
    if (panel.m_newFolder)
        panel.m_newFolder->NotifyWhenChanged([this](UI_ControlChangedMessage*) { AddFolderButtonChanged(); });
    if (panel.m_remove)
        panel.m_remove->NotifyWhenChanged([this](UI_ControlChangedMessage*) { DeleteButtonChanged(); });
    if (panel.m_save)
        panel.m_save->NotifyWhenChanged([this](UI_ControlChangedMessage*) { SaveButtonChanged(); });
    if (panel.m_apply)
        panel.m_apply->NotifyWhenChanged([this](UI_ControlChangedMessage*) { ApplyButtonChanged(); });
    // Activation messages tell of changes only, so the state at the start is read here.
    panel.SetDisabled(MotionPresetsPanel::ActiveView() == nullptr);
}

// One fitting row among the selected is enough, unless single asks for exactly one row. With a
// default and a custom preset selected, the check for Remove passes and DeleteButtonChanged leaves
// the default one out. Presets are rows that are no folder and lie below the top level.
bool MotionPresetsPanelController::CheckSelection(bool single, bool deletableOnly, bool presetsOnly) const
{
    MotionPresetsTree* tree = m_panel->GetTreeInUse();
    const std::vector<MotionPresetsTreeNode*> rows = tree ? tree->GetSelectedItems() : std::vector<MotionPresetsTreeNode*>{};
    if (rows.empty() || (single && rows.size() != 1))
        return false;
    if (presetsOnly)
        return std::any_of(rows.begin(), rows.end(), [&](const MotionPresetsTreeNode* row) {
            return !row->folder && row->level > 0 && (!deletableOnly || !row->readOnly);
        });
    if (deletableOnly)
        return std::any_of(rows.begin(), rows.end(), [](const MotionPresetsTreeNode* row) { return row->IsDeletable(); });
    return std::any_of(rows.begin(), rows.end(), [](const MotionPresetsTreeNode* row) { return row->level > 0; });
}

bool MotionPresetsPanelController::IsCommandEnabled(unsigned id) const
{
    if (!m_panel->IsPanelActive())
        return false;
    switch (id) {
    case kImport:
    case kNewFolder:
    // These three add rows to the main tree, which is hidden while a search is on.
    case kSave: return m_searchText.IsEmpty();
    case kExport:
    case kApply:
    case kApplyAtEnd: return CheckSelection(true, false, true);
    case kRename: return CheckSelection(true, true, false);
    case kRemove: return CheckSelection(false, true, false);
    default: return false;
    }
}

void MotionPresetsPanelController::HandleMenuCommands(unsigned id)
{
    // Asked again when the command runs, since the selection may have changed after the menu was
    // built. An unknown id, such as a dismissed menu gives, is disabled as well and ends here.
    if (!IsCommandEnabled(id))
        return;
    switch (id) {
    case kImport: OnOptionsImport(); break;
    case kExport: OnOptionsExport(); break;
    case kRename: OnOptionsRename(); break;
    case kNewFolder: AddFolderButtonChanged(); break;
    case kRemove: DeleteButtonChanged(); break;
    case kSave: SaveButtonChanged(); break;
    case kApply: ApplyButtonOrMenu(false); break;
    case kApplyAtEnd: ApplyButtonOrMenu(true); break;
    default: break;
    }
}

void MotionPresetsPanelController::EnableContextMenuItems(orrin::uisupport::Menu& menu, bool withFlyoutItems) const
{
    for (int i = 0; i < menu.GetItemCount(); ++i) {
        const unsigned id = static_cast<unsigned>(menu.GetItemCommand(i));
        if (!FindEntry(id))
            continue;
        // Without the flyout's items, the commands that the context menu does not offer keep
        // whatever state they have.
        if (!withFlyoutItems && (id == kImport || id == kNewFolder || id == kSave))
            continue;
        menu.EnableItem(i, IsCommandEnabled(id));
    }
}

void MotionPresetsPanelController::SetFocusToTree()
{
    if (MotionPresetsTree* tree = m_panel->GetTreeInUse())
        tree->SetFocus();
}

// Takes the text over in lower case, because ShowFilteredTree looks for it in lower-cased display
// names. True while there is something to search for; a panel without a search field has an empty
// search.
bool MotionPresetsPanelController::UpdateFilter()
{
    m_searchText = m_panel->m_search ? CString(m_panel->m_search->GetText()) : CString();
    m_searchText.MakeLower();
    return !m_searchText.IsEmpty();
}

void MotionPresetsPanelController::SearchTextChanged(int kind)
{
    // Committing or cancelling an edit does not filter again, so the filtered rows are not rebuilt
    // when the field is left.
    if (kind == nubraui::controls::kChangeCommitted || kind == nubraui::controls::kChangeCancelled)
        return;
    // The old text tells a real change from a notice that leaves the filter as it was; in that
    // case the copies and their selection stay.
    const CString old = m_searchText;
    const bool searching = UpdateFilter();
    if (MotionPresetsTree* tree = m_panel->GetTreeInUse())
        tree->SetFilter(m_searchText);
    if (searching && m_searchText != old) {
        m_panel->ShowFilteredTree(true);
    } else if (!searching) {
        // Back to the main tree: it is brought up to date with the disk while still hidden, then
        // shown with the selection carried over from the filtered tree.
        m_panel->RefreshTree();
        m_panel->ShowFilteredTree(false);
    }
}

void MotionPresetsPanelController::SearchClearChanged()
{
    // Text is still there, so nothing was cleared and the current filter stands.
    if (UpdateFilter())
        return;
    if (MotionPresetsTree* tree = m_panel->GetTreeInUse())
        tree->SetFilter(m_searchText);
    m_panel->RefreshTree();
    m_panel->ShowFilteredTree(false);
}

void MotionPresetsPanelController::TypeSearchText(const std::u16string& text)
{
    if (m_panel->m_search)
        m_panel->m_search->UI_UserEditedText(text);
}

void MotionPresetsPanelController::ListenToMessage(const kestopro::messaging::RefreshMotionPresetsMessage&)
{
    // Set while a dialog is open over a command. A refresh then could remove rows to which the
    // command still holds pointers.
    if (refreshSuppressed)
        return;
    m_panel->RefreshTree();
    m_panel->ShowFilteredTree(!m_searchText.IsEmpty());
}

void MotionPresetsPanelController::ListenToMessage(const kestopro::DocumentViewActivationChangedMessage& message)
{
    // Without a document view there is nothing to apply a preset to or save one from, so the panel
    // is disabled until a view becomes active.
    m_panel->SetDisabled(message.GetSketchView() == nullptr);
    m_panel->UpdateButtonStatus();
}

void MotionPresetsPanelController::SaveButtonChanged()
{
    if (!m_searchText.IsEmpty())
        return;
    // No motion to save: say what to select.
    auto askForTween = [] {
        SketchUtilities::DisplayMessageBox(
            MotionPresetsPanel::IsSelectionOldTween()
                ? "$$$/IDS_MP_SELECT_TWEEN2_SAVE=A preset cannot be saved from the selected tween. To use presets, "
                  "create Motion Tweens rather than Classic Tweens."
                : "$$$/IDS_MP_SELECT_TWEEN_SAVE=In order to save your animation as a custom motion preset, first "
                  "you need to select a tween object on Stage.",
            0, false);
    };
    // Tested before the name is asked for, so that nobody types a name for a preset that cannot be
    // made. SavePresetInto looks the frame up again, after the dialog.
    if (!MotionPresetsPanel::GetPresetPicFrame()) {
        askForTween();
        return;
    }
    const CString name = dialogs::DoPresetNameIlskDialog(CString());
    if (name.IsEmpty())
        return;
    // The preset goes into the selected folder, or the folder of the selected preset: with
    // Walk/Slow selected it lands in Walk. Without a single selection, or inside the read-only
    // defaults, it goes to the custom folder.
    MotionPresetsTree* tree = m_panel->GetMainTree();
    MotionPresetsTreeNode* target = tree ? tree->GetSingleSelectedItem() : nullptr;
    if (target && !target->folder)
        target = GetMotionPresetsRowPtr(target->GetParentRow());
    if (!target || target->readOnly)
        target = m_panel->GetCustomPresetsRow();
    switch (m_panel->SavePresetInto(target, name, true)) {
    case MotionPresetsPanel::SaveOutcome::kNoMotion: askForTween(); break;
    case MotionPresetsPanel::SaveOutcome::kFailed:
        SketchUtilities::DisplayMessageBox("$$$/IDS_MP_SAVE_FAILED=The preset could not be saved.", 0, false);
        break;
    // A saved preset shows in the tree, and a declined replacement was the user's own choice;
    // neither needs a message.
    default: break;
    }
}

void MotionPresetsPanelController::AddFolderButtonChanged()
{
    if (!m_searchText.IsEmpty())
        return;
    MotionPresetsTree* tree = m_panel->GetTreeInUse();
    MotionPresetsTreeNode* parent = tree ? tree->GetFirstSelectedItem() : nullptr;
    if (parent && parent->sourceRow)
        parent = GetMotionPresetsRowPtr(parent->sourceRow.get());
    if (parent && !parent->folder)
        parent = GetMotionPresetsRowPtr(parent->GetParentRow());
    // The defaults cannot take new folders, so a selection there, or none, leads to the custom
    // folder.
    if (!parent || parent->readOnly)
        parent = m_panel->GetCustomPresetsRow();
    MotionPresetsTree* main = m_panel->GetMainTree();
    if (!parent || !main)
        return;
    CString name;
    parent->GetUniqueName(kNewFolderKey, name);
    MotionPresetsTreeNode* row = nullptr;
    if (main->AddFolder(parent, name, &row)) {
        main->SetWidth();
        // The row comes first, because the path of the new directory is read from it.
        std::error_code error;
        fs::create_directory(PathOf(row->GetFullPath()), error);
    }
    m_panel->UpdateInfoText();
    // The name was made up, so editing starts at once. RenameRow ignores the null row left when no
    // folder was added.
    RenameRow(row);
}

void MotionPresetsPanelController::DeleteButtonChanged()
{
    MotionPresetsTree* tree = m_panel->GetTreeInUse();
    if (!tree)
        return;
    std::vector<MotionPresetsTreeNode*> rows;
    // Default presets and other fixed rows in the selection are left out without a word.
    for (MotionPresetsTreeNode* row : tree->GetSelectedItems())
        if (row->IsDeletable())
            rows.push_back(row);
    if (rows.empty())
        return;
    const bool suppressed = refreshSuppressed;
    // The rows gathered above are plain pointers, so no refresh may remove them while the dialog
    // is open. The former value is put back afterwards, in case refreshing was already held.
    refreshSuppressed = true;
    // A warning with Delete and Cancel, which cannot be turned off.
    TarvelWarningDialog warning(
        "$$$/IDS_MP_DELETE_PRESET=Delete Preset",
        "$$$/IDS_MP_WARN_BEFORE_DELETE=Do you want to delete the selected items? The selected item will be removed "
        "not only from the panel but also from your computer. This action cannot be undone.",
        "$$$/IDS_DELETE_BUTTON=Delete", "$$$/IDS_CANCEL=Cancel", 1048, false, false, true, nullptr, false);
    const int answer = warning.DoModal();
    refreshSuppressed = suppressed;
    if (answer != 1)
        return;
    // During a search the rows being removed are copies; the main tree learns of the deletion only
    // by reading the folders again.
    bool rebuild = !m_searchText.IsEmpty();
    // Rows go as their files do; the rows are kept alive meanwhile.
    std::vector<std::shared_ptr<nubraui::controls::UI_MultiColumnTreeRow>> kept;
    for (MotionPresetsTreeNode* row : rows)
        kept.push_back(row->shared_from_this());
    for (MotionPresetsTreeNode* row : rows) {
        const CString path = row->GetFullPath();
        // A selected row inside a folder deleted earlier in this loop finds its file gone already
        // and only loses its row.
        if (Exists(path)) {
            m_panel->DeleteFileOrFolder(path, row->folder);
            // What is still on disk could not be deleted. Its row goes below all the same, and the
            // rebuild brings it back, so the tree shows what is there.
            rebuild = rebuild || Exists(path);
            if (!row->folder) {
                // The preview movie lies beside its preset and would be left behind without a row
                // to remove it by.
                const CString preview = MotionPresetsPanel::PreviewPathOf(path);
                if (Exists(preview))
                    m_panel->DeleteFileOrFolder(preview, false);
            }
        }
        tree->RemoveRow(row, true);
    }
    if (rebuild) {
        m_panel->RefreshTree();
        if (!m_searchText.IsEmpty())
            m_panel->ShowFilteredTree(true);
    } else {
        m_panel->UpdateInfoText();
    }
    if (MotionPresetsTree* shown = m_panel->GetTreeInUse())
        shown->SetWidth();
    m_panel->UpdateButtonStatus();
}

void MotionPresetsPanelController::OnOptionsRename()
{
    MotionPresetsTree* tree = m_panel->GetTreeInUse();
    if (MotionPresetsTreeNode* row = tree ? tree->GetSingleSelectedItem() : nullptr)
        RenameRow(row);
}

void MotionPresetsPanelController::RenameRow(MotionPresetsTreeNode* row)
{
    // The two top folders keep their names; a null row comes from a command that found or made
    // none.
    if (!row || row->level < 1)
        return;
    SetFocusToTree();
    if (MotionPresetsTree* tree = m_panel->GetTreeInUse())
        tree->EditNameInRow(row);
}

void MotionPresetsPanelController::OnOptionsImport()
{
    nubraui::dialogs::FileDialogRequest request;
    request.title = Text("$$$/IDS_IMPORT_MOTION_PRESET=Import Motion Presets").Str();
    request.filters = PresetFilter();
    const nubraui::dialogs::FileDialogResult result = nubraui::dialogs::OS_FileOpenDialog(request);
    if (!result.chosen)
        return;
    // Each file is judged alone: a file that is no motion preset gets its message and the
    // remaining ones are still imported.
    for (const std::u16string& path : result.paths) {
        if (MotionPresetsPanel::IsExistingPresetFile(CString(path)))
            m_panel->ImportPreset(CString(path), CString(), true);
        else
            SketchUtilities::DisplayMessageBox(
                "$$$/IDS_MP_NOT_TWEEN_FILE=The file was not imported because it was not a valid tween file.", 0, false);
    }
}

void MotionPresetsPanelController::OnOptionsExport()
{
    MotionPresetsTree* tree = m_panel->GetTreeInUse();
    MotionPresetsTreeNode* row = tree ? tree->GetSingleSelectedItem() : nullptr;
    // A folder is no single file to copy.
    if (!row || row->folder)
        return;
    nubraui::dialogs::FileDialogRequest request;
    request.title = Text("$$$/IDS_SAVEAS=Save As").Str();
    request.filters = PresetFilter();
    request.suggestedName = row->fileName.Str();
    const nubraui::dialogs::FileDialogResult result = nubraui::dialogs::OS_FileSaveAsDialog(request);
    // The copy overwrites an existing file, so it runs only after MayReplaceChosenFile has agreed
    // to this path.
    if (result.chosen && !result.paths.empty() &&
        SketchUtilities::MayReplaceChosenFile(result.paths.front(), result.extensionAdded, request.title))
        CopyEntry(row->GetFullPath(), CString(result.paths.front()), true);
}

void MotionPresetsPanelController::ApplyButtonChanged()
{
    // Holding Shift while clicking the button does what the menu's "End at current location" does.
    ApplyButtonOrMenu(nubraui::ui::IsKeyDown(nubraui::ui::kKeyShift));
}

void MotionPresetsPanelController::ApplyButtonOrMenu(bool atEnd)
{
    MotionPresetsTree* tree = m_panel->GetTreeInUse();
    const std::vector<MotionPresetsTreeNode*> rows =
        tree ? tree->GetSelectedItems() : std::vector<MotionPresetsTreeNode*>{};
    // The button can be pressed with an unfit selection, and the user is then told what to select.
    // A folder or a top row counts as unfit.
    if (rows.size() != 1 || rows[0]->folder || rows[0]->level < 1) {
        SketchUtilities::DisplayMessageBox(
            "$$$/IDS_MP_SELECT_TWEEN_APPLY=In order to apply a motion preset, you need to select a preset in the "
            "panel.",
            0, false);
        return;
    }
    const CString path = rows[0]->GetFullPath();
    CSketchView* view = MotionPresetsPanel::ActiveView();
    if (!view || !view->PageObj())
        return;
    // A preset makes a motion tween where Insert > Motion Tween would:
    // where that refuses, the preset says why, as it does, and nothing runs.
    if (view->MotionTweenRefusedForFrameScript(false))
        return;
    // A script preset branches off before the selection is looked at, because it decides for
    // itself what it works on.
    if (SketchUtilities::IsJsksFile(path)) {
        MotionPresetsPanel::RunScriptPreset(path);
        return;
    }
    // A motion preset needs selected objects that can carry a motion. The message differs when a
    // classic tween is in the way, as that has to be removed first.
    CFrameSelectionList* frames = view->GetFrameSelectionList();
    if (!frames || view->CountSelectedObjects() == 0 || !frames->CanApplyMotionObjectToSelection()) {
        SketchUtilities::DisplayMessageBox(
            MotionPresetsPanel::IsSelectionOldTween()
                ? "$$$/IDS_MP_SELECT_OBJECT_APPLY2=You cannot apply a preset to the selected tween. Please first "
                  "remove the old tween or apply a preset to a Symbol."
                : "$$$/IDS_MP_SELECT_OBJECT_APPLY=In order to apply a motion preset, you need to select an object on "
                  "the stage.",
            0, false);
        return;
    }
    // When the whole selection has motion already, applying would replace it; any answer but 6
    // leaves it as it is.
    if (frames->HasAllMotionObjectSelection() &&
        SketchUtilities::DisplayMessageBox(
            "$$$/IDS_MOTIONOBJECTS_REPLACE=Do you want to replace the current motion object with the new selection?",
            4, false) != 6)
        return;
    view->ApplyMotionTweenFromXML(path.Str().c_str(), false, atEnd);
}

// ===========================================================================
// The preview

MotionPresetsItemPreview::MotionPresetsItemPreview()
{
    // Starts hidden; SelectionChangedHandler shows it once a movie has been loaded.
    SetVisible(false);
}

void MotionPresetsItemPreview::SetShowingPreview(bool show)
{
    // The flag, this control and its adapter change together. UI_Draw tests the flag, so a hidden
    // preview does not paint its last frame.
    m_showing = show;
    SetVisible(show);
    if (GetAdapter())
        GetAdapter()->SetVisible(show);
}

void MotionPresetsItemPreview::UI_Draw(nubraui::drawbot::Drawbot& drawbot)
{
    if (m_showing)
        PlayerPreview::UI_Draw(drawbot);
}

bool MotionPresetsItemPreview::LoadPreview(const CString& path)
{
    // Counts attempts, so a load that fails is included.
    ++m_loads;
    return LoadFileFromDisk(path.Str(), true);
}

// ===========================================================================
// The trees' controller

MotionPresetsPanelTreeController::MotionPresetsPanelTreeController(MotionPresetsTree* tree, MotionPresetsPanel* panel)
    : MotionPresetsTreeController(tree), m_panel(panel)
{
}

void MotionPresetsPanelTreeController::AddContextItem(orrin::uisupport::Menu& menu, const char* key, int position,
                                                      unsigned id)
{
    // The id is given on appending and then written to the item at this position. The position
    // must therefore be the index of the item just appended, with separators counted; outside the
    // menu it is ignored.
    menu.AppendItem(Text(key).Str(), static_cast<std::int32_t>(id));
    if (position >= 0 && position < menu.GetItemCount())
        menu.GetItem(position).commandID = static_cast<std::int32_t>(id);
}

bool MotionPresetsPanelTreeController::ContextMenuHandler(nubraui::ui::PointF point, MotionPresetsTreeNode*)
{
    MotionPresetsPanelController* commands = m_panel->GetController();
    if (!commands)
        return false;
    const std::shared_ptr<orrin::uisupport::Menu> menu = m_panel->BuildContextMenu();
    // An id outside the menu's commands (a dismissed menu) runs nothing.
    commands->HandleMenuCommands(static_cast<unsigned>(nubraui::ui::UI_DoContextMenu(*menu, m_tree, point)));
    return true;
}

bool MotionPresetsPanelTreeController::DoubleClickHandler(MotionPresetsTreeNode* row, nubraui::ui::PointF, uint8_t)
{
    // A double click starts renaming; RenameRow itself turns away an empty spot and the top
    // folders.
    if (MotionPresetsPanelController* commands = m_panel->GetController())
        commands->RenameRow(row);
    return true;
}

// Renames the file on disk first and touches the row only when that worked, so a refused name
// leaves both as they were. True means the edit is over, also when nothing changed; false means
// the name was refused.
bool MotionPresetsPanelTreeController::FinishEditNameInRow(MotionPresetsTreeNode* row, const CString& newName)
{
    if (!row)
        return false;
    if (newName == row->displayName || newName.IsEmpty())
        return true;
    // A name is one entry of the folder, and only custom rows change.
    if (!row->IsDeletable() || !IsPlainPresetName(newName) || !SketchUtilities::IsValidFilename(newName))
        return false;
    // A row of the filtered tree is a copy; the change belongs to the row it was made from.
    MotionPresetsTreeNode* main = row->sourceRow ? GetMotionPresetsRowPtr(row->sourceRow.get()) : row;
    auto* parent = GetMotionPresetsRowPtr(main->GetParentRow());
    if (!parent)
        return false;
    // A script preset stays a script; the preview movie goes with its
    // preset.
    const bool script = !main->folder && SketchUtilities::IsJsksFile(main->fileName);
    // The user edits the name without its extension, so it is put back: "Slow.jsks" renamed to
    // "Fast" becomes "Fast.jsks".
    const CString fileName = main->folder ? newName : newName + CString(script ? u".jsks" : u".xml");
    const CString path = parent->GetFullPath() + CString(u"/") + fileName;
    // Read before fileName changes, since the row's path follows from it and the movie's old path
    // is derived from this one.
    const CString oldPath = main->GetFullPath();
    // Fails when the name is already taken in that folder, so no other preset is overwritten.
    if (!MoveEntry(oldPath, path))
        return false;
    if (!main->folder) {
        const CString preview = MotionPresetsPanel::PreviewPathOf(oldPath);
        if (Exists(preview))
            MoveEntry(preview, MotionPresetsPanel::PreviewPathOf(path));
    }
    main->fileName = fileName;
    main->displayName = newName;
    main->SetCellText(0, newName.Str());
    MotionPresetsPanelController* commands = m_panel->GetController();
    // In the main tree the row stays the same object and only needs its new place in the order.
    // During a search the copies are made anew, perhaps without this row if the new name no longer
    // matches, so it is looked up by path.
    if (!commands || commands->GetSearchText().IsEmpty()) {
        m_panel->GetMainTree()->SortTree();
        m_panel->GetMainTree()->SetWidth();
        m_panel->GetMainTree()->SelectAndRevealRow(main, false);
    } else {
        m_panel->RefreshTree();
        m_panel->ShowFilteredTree(true);
        m_panel->GetFilteredTree()->SelectRowByFullPath(path);
        m_panel->GetFilteredTree()->RevealSelectedRow(false);
    }
    m_panel->UpdateButtonStatus();
    return true;
}

std::optional<nubraui::controls::TextFont> MotionPresetsPanelTreeController::GetFont()
{
    // Pixels of the cells' 11 points.
    return nubraui::controls::TextFont{{}, {}, MotionPresetsTree::kCellFontPoints * 4 / 3};
}

MotionPresetsTreeNode* MotionPresetsPanelTreeController::GetUserPresetsNode()
{
    return m_panel->GetCustomPresetsRow();
}

bool MotionPresetsPanelTreeController::MoveItemsIntoFolder(MotionPresetsTreeNode* target,
                                                           const std::vector<MotionPresetsTreeNode*>& rows,
                                                           bool askOnConflict)
{
    // Dropping on a copy in the filtered tree means dropping into the folder it stands for.
    if (target && target->sourceRow)
        target = GetMotionPresetsRowPtr(target->sourceRow.get());
    if (!target || !target->folder || target->readOnly)
        return false;
    const CString folder = target->GetFullPath();
    std::vector<MotionPresetsTreeNode*> moving;
    for (MotionPresetsTreeNode* row : rows) {
        MotionPresetsTreeNode* main = row->sourceRow ? GetMotionPresetsRowPtr(row->sourceRow.get()) : row;
        // Rows already in the folder stay where they are, and the fixed ones are passed over. If
        // nothing is left to move, the call still succeeds.
        if (main->GetParentRow() != target && main->IsDeletable())
            moving.push_back(main);
    }
    // A folder never goes into itself or a folder inside it.
    for (MotionPresetsTreeNode* row : moving)
        for (nubraui::controls::UI_MultiColumnTreeRow* p = target; p; p = p->GetParentRow())
            if (p == row)
                return false;
    // Conflicts are looked for before anything moves, so a single question covers all rows and a
    // cancel leaves the disk unchanged.
    bool conflict = false;
    for (MotionPresetsTreeNode* row : moving)
        conflict = conflict || Exists(folder + CString(u"/") + row->fileName);
    bool replace = false;
    if (conflict) {
        // Scripts do not ask: one taken name refuses the whole move.
        if (!askOnConflict)
            return false;
        MotionPresetsPanelController* commands = m_panel->GetController();
        const bool suppressed = commands && commands->refreshSuppressed;
        // The target and the rows to move are plain pointers and must outlive the dialog, so
        // refreshing is held until it closes.
        if (commands)
            commands->refreshSuppressed = true;
        bool dontReplace = true;
        const int answer = alerts::DoResolvePresetConflictAlert(dontReplace, replace);
        if (commands)
            commands->refreshSuppressed = suppressed;
        if (answer != 1)
            return false;
        // Replacing needs both answers to agree; if either is against it, the rows in conflict are
        // left out and the others still move.
        replace = replace && !dontReplace;
    }
    MotionPresetsTree* tree = m_panel->GetMainTree();
    bool replaced = false;
    for (MotionPresetsTreeNode* row : moving) {
        // RemoveRow drops the tree's reference; this one keeps the row alive until it is appended
        // to its new folder.
        auto kept = row->shared_from_this();
        const CString from = row->GetFullPath();
        const CString to = folder + CString(u"/") + row->fileName;
        if (!Exists(to)) {
            if (!MoveEntry(from, to))
                continue;
        } else if (!replace) {
            continue;
        } else {
            // Under a free name first: the one it replaces goes only once
            // this one is in the folder.
            const CString fileName = row->fileName;
            const CString displayName = row->displayName;
            // MakeUniqueNameInPath changes the names in the row itself, which is why they are
            // saved above and put back when the move fails.
            const CString free = folder + CString(u"/") + row->MakeUniqueNameInPath(folder);
            if (!MoveEntry(from, free)) {
                row->fileName = fileName;
                row->displayName = displayName;
                row->SetCellText(0, displayName.Str());
                continue;
            }
            // The row is not appended to the target here. The file may end under its own name or,
            // if the last move fails, under the free one, and the refresh after the loop makes a
            // row for whichever is on disk.
            tree->RemoveRow(row, true);
            m_panel->DeleteFileOrFolder(to, row->folder);
            MoveEntry(free, to);
            replaced = true;
            continue;
        }
        tree->RemoveRow(row, true);
        // Levels are stored in each row, so the whole branch shifts. A folder at level 1 moved
        // into another at level 1 gets 1 + 1 - 1 = 1: it goes to level 2 and its presets from 2 to
        // 3.
        const int shift = target->level + 1 - row->level;
        std::vector<MotionPresetsTreeNode*> below{row};
        // The list grows while it is walked, which takes in deeper levels too; an index stays
        // valid where an iterator would not after push_back.
        for (size_t i = 0; i < below.size(); ++i) {
            below[i]->level += shift;
            for (const auto& child : below[i]->GetChildRows())
                below.push_back(GetMotionPresetsRowPtr(child.get()));
        }
        target->AppendChildRow(kept);
    }
    if (replaced)
        m_panel->RefreshTree();
    tree->SortTree();
    tree->SetWidth();
    MotionPresetsPanelController* commands = m_panel->GetController();
    // The copies still carry the old levels and parents, so a search in progress is shown afresh.
    if (commands && !commands->GetSearchText().IsEmpty())
        m_panel->ShowFilteredTree(true);
    m_panel->UpdateInfoText();
    return true;
}

void MotionPresetsPanelTreeController::SelectionChangedHandler()
{
    MotionPresetsItemPreview* preview = m_panel->GetPreview();
    nubraui::controls::UI_StaticText* text = m_panel->GetPreviewText();
    MotionPresetsTreeNode* row = m_tree->GetSingleSelectedItem();
    // Selecting the previewed row again does not reload its movie. m_previewed is weak, so a row
    // removed meanwhile reads as null and cannot be taken for the new one.
    if (preview && text && (!row || row != m_previewed.lock().get())) {
        preview->QXP_StopPlay();
        preview->SetShowingPreview(false);
        text->SetVisible(true);
        m_previewed.reset();
        if (row) {
            // Noted even if there is no movie to show, so that the same row does not send the
            // handler to the disk each time.
            m_previewed = row->shared_from_this();
            // Only a preset with a loadable movie beside it is shown; otherwise the text saying
            // that there is no preview stays in its place.
            const CString movie = MotionPresetsPanel::PreviewPathOf(row->GetFullPath());
            if (!row->folder && Exists(movie) && preview->LoadPreview(movie)) {
                preview->SetShowingPreview(true);
                text->SetVisible(false);
            }
        }
        preview->Redraw();
        m_panel->HostedControlsMoved();
    }
    m_panel->UpdateButtonStatus();
}

void MotionPresetsPanelTreeController::FocusChangedHandler(bool focused)
{
    MotionPresetsItemPreview* preview = m_panel->GetPreview();
    if (!preview || !preview->ShowingPreview())
        return;
    // The movie runs while the tree has the focus and stops when it leaves.
    if (focused)
        preview->QXP_Play(true);
    else
        preview->QXP_StopPlay();
}

// ===========================================================================
// The panel

MotionPresetsPanel::MotionPresetsPanel(pellowhost::ITabType tabType, std::u16string title)
    : PellowPanel(tabType, std::move(title), true)
{
    // The panel made last is the current one.
    s_instance = this;
}

MotionPresetsPanel::~MotionPresetsPanel()
{
    // The trees may outlive their controllers in the layout's views.
    for (const auto& tree : {m_tree, m_filtered})
        if (tree)
            tree->SetSelectionChangedCallback({});
    // The controls go before the controller, as their callbacks point to it.
    SetHostedControls({});
    m_controller.reset();
    // A newer panel may have taken the place already; it must not be cleared by the end of an
    // older one.
    if (s_instance == this)
        s_instance = nullptr;
}

pellowhost::PanelRef MotionPresetsPanel::Make(pellowhost::ITabType tabType, std::u16string title)
{
    return std::make_shared<MotionPresetsPanel>(tabType, std::move(title));
}

void MotionPresetsPanel::SetPlaces(Places places)
{
    ThePlaces() = std::move(places);
}

CString MotionPresetsPanel::DefaultPresetsFolder()
{
    if (!ThePlaces().defaults.IsEmpty())
        return TrimSlashes(ThePlaces().defaults);
    // The name is appended directly, which relies on the configuration path ending in a slash.
    return SketchUtilities::GetConfigurationPath(false, SketchUtilities::kAppConfig) + CString(u"Motion Presets");
}

CString MotionPresetsPanel::CustomPresetsFolder()
{
    if (!ThePlaces().custom.IsEmpty())
        return TrimSlashes(ThePlaces().custom);
    return SketchUtilities::GetConfigurationPath(false, SketchUtilities::kUserConfig) + CString(u"Motion Presets");
}

// The view commands work on, or null when no document view is active; callers test for that.
CSketchView* MotionPresetsPanel::ActiveView()
{
    if (ThePlaces().activeView)
        return ThePlaces().activeView();
    kestopro::Application* app = kestopro::Application::Get();
    return app ? app->GetActiveSketchView() : nullptr;
}

// Makes the controls that the layout text names by class. The strings must match that text, and a
// name not listed here gives null.
nubraui::controls::UI_ViewP MotionPresetsPanel::InstantiateCustomControl(const std::u16string& className)
{
    if (className == u"MotionPresetsTree")
        return std::make_shared<MotionPresetsTree>();
    if (className == u"UI_PictureButton_Kesto")
        return std::make_shared<UI_PictureButton_Kesto>();
    if (className == u"MotionPresetsItemPreview")
        return std::make_shared<MotionPresetsItemPreview>();
    if (className == u"SplitterView_Kesto")
        return std::make_shared<SplitterView_Kesto>(0, 0.5f, kDividerSize);
    if (className == u"MotionPresetsLowerView")
        return std::make_shared<MotionPresetsLowerView>();
    if (className == u"UI_SearchBox")
        return std::make_shared<nubraui::controls::UI_SearchBox>(true, false);
    return nullptr;
}

void MotionPresetsPanel::InitControls(nubraui::ui::UI_NodeBuilder& builder, const nubraui::ui::UI_ControlIdMap& ids)
{
    using nubraui::ui::GetTypedControlForID;
    m_splitter = GetTypedControlForID<SplitterView_Kesto>(ids, "splitterView");
    m_lower = GetTypedControlForID<nubraui::controls::UI_View>(ids, "lowerView");
    // Moving the divider resizes this view without resizing the panel, so the layout is run from
    // here. While LayoutControls itself sets the frames, the call is skipped.
    if (auto* lower = dynamic_cast<MotionPresetsLowerView*>(m_lower.get()))
        lower->sized = [this] {
            if (!m_laying)
                LayoutControls();
        };
    m_preview = GetTypedControlForID<MotionPresetsItemPreview>(ids, "upperView");
    m_previewText = GetTypedControlForID<nubraui::controls::UI_StaticText>(ids, "PreviewNotAvailable");
    m_search = GetTypedControlForID<nubraui::controls::UI_SearchBox>(ids, "IncrementalTextEdit");
    m_info = GetTypedControlForID<nubraui::controls::UI_StaticText>(ids, "presetInfoText");
    m_tree = GetTypedControlForID<MotionPresetsTree>(ids, "MotionPresetsTree");
    m_filtered = GetTypedControlForID<MotionPresetsTree>(ids, "presetFilteredTree");
    m_save = utils::InitPictureButtonKesto(builder, ids, "presetsSave", "New", kestopro::kIconXs);
    m_newFolder = utils::InitPictureButtonKesto(builder, ids, "presetsAddFolder", "Folder", kestopro::kIconXs);
    m_remove = utils::InitPictureButtonKesto(builder, ids, "presetsRemove", "Delete", kestopro::kIconXs);
    m_apply = GetTypedControlForID<nubraui::controls::UI_TextButton>(ids, "presetsApply");
    // BuildControls uses these buttons without testing them, so a layout that lacks one is given
    // up here.
    if (!m_save || !m_newFolder || !m_remove)
        nubraui::ui::ThrowInvalidTypeConversion("presetsSave");
}

bool MotionPresetsPanel::BuildControls(const std::string& layout)
{
    // A panel is built once; a second call keeps what is there and reports success.
    if (m_root)
        return true;
    try {
        nubraui::ui::UI_ControlIdMap ids;
        nubraui::ui::UI_NodeBuilder builder(layout, "motionPresetsPanel");
        nubraui::controls::UI_ViewP root = builder.Build(nullptr, ids, &MotionPresetsPanel::InstantiateCustomControl);
        InitControls(builder, ids);
        m_root = root;
    } catch (const revozodod::Exception& error) {
        kestoprocore::trace::TraceHost::Get().AppendLine(
            revozodod::utility::UTF8to16(std::string("motionPresetsPanel: ") + error.what()));
        // With the root and the trees cleared, the panel stays empty but usable: the script
        // operations test for a tree, and a later call may build again.
        m_root.reset();
        m_splitter.reset();
        m_lower.reset();
        m_tree.reset();
        m_filtered.reset();
        return false;
    }
    // Each tree gets its controller before rows are added, and the filtered tree starts hidden, so
    // GetTreeInUse gives the main one.
    m_filteredController = std::make_unique<MotionPresetsPanelTreeController>(m_filtered.get(), this);
    m_filtered->InitTree(m_filteredController.get());
    m_filtered->SetVisible(false);
    m_treeController = std::make_unique<MotionPresetsPanelTreeController>(m_tree.get(), this);
    m_tree->InitTree(m_treeController.get());
    // The defaults are read first, and with them the table of localized names that AddNodeToTree
    // looks into for read-only rows.
    m_defaultRow = BuildTreeFromFolder(true, 1);
    if (m_defaultRow)
        m_defaultRow->OpenRow(false, false);
    m_customRow = BuildTreeFromFolder(false, 2);
    m_tree->SortTree();
    m_tree->SetWidth();
    m_preview->SetShowingPreview(false);
    m_previewText->SetVisible(true);
    m_remove->SetEnabled(false);
    m_apply->SetEnabled(false);
    SetHostedControls({m_root});
    // The command controller comes last, when the trees and buttons it works on exist.
    m_controller = std::make_unique<MotionPresetsPanelController>(this);
    m_controller->ConnectControls();
    UpdateInfoText();
    LayoutControls();
    return true;
}

void MotionPresetsPanel::FinishCreate()
{
    PellowPanel::FinishCreate();
    // The controls may have been built from a layout handed to BuildControls directly. Without
    // that and without the resource the panel remains empty.
    if (m_root)
        return;
    const kestopro::ResourceManager* resources = kestopro::GetAppResourceManager();
    if (const std::optional<std::string> layout =
            resources ? resources->GetText("motionPresetsPanel", "xml") : std::nullopt)
        BuildControls(*layout);
}

// ----- Folders

MotionPresetsTreeNode* MotionPresetsPanel::BuildTreeFromFolder(bool defaults, int sortCode)
{
    if (!m_tree)
        return nullptr;
    const CString folder = defaults ? DefaultPresetsFolder() : CustomPresetsFolder();
    // The custom folder is made on first use. If that fails, the row still appears and the listing
    // below it is empty.
    if (!defaults && !Exists(folder)) {
        std::error_code error;
        fs::create_directories(PathOf(folder), error);
    }
    if (defaults) {
        // Translations of the default names may come from a folder of their own; without one the
        // file names are shown.
        const CString localized =
            !ThePlaces().localized.IsEmpty()
                ? ThePlaces().localized
                : SketchUtilities::GetConfigurationPath(false, SketchUtilities::kLocAppConfig) + CString(u"Motion Presets");
        std::error_code error;
        if (fs::is_directory(PathOf(localized), error))
            SketchUtilities::ParseLocalizedNameXML(m_names, localized, CString(u"source"), CString(u"target"));
    }
    auto row = std::make_shared<MotionPresetsTreeNode>(Text(defaults ? kDefaultPresetsKey : kCustomPresetsKey), true);
    // The top row's file name is the full folder path, the start from which the paths of the rows
    // below are put together.
    row->fileName = folder;
    row->readOnly = defaults;
    row->sortCode = sortCode;
    m_tree->AppendRow(row);
    IterateDirectory(row.get());
    return row.get();
}

// Brings the rows below a folder in line with the disk. Each child is marked, the entries found
// clear their marks, and rows still marked are removed. With rows A and B and files B and C, A
// goes, B stays and C is added. It descends into folders through SyncChildWithTree.
void MotionPresetsPanel::IterateDirectory(MotionPresetsTreeNode* folderRow)
{
    if (!folderRow)
        return;
    std::vector<MotionPresetsTreeNode*> children;
    for (const auto& child : folderRow->GetChildRows()) {
        children.push_back(GetMotionPresetsRowPtr(child.get()));
        children.back()->mark = true;
    }
    std::vector<CString> files;
    std::vector<CString> folders;
    std::error_code error;
    // A folder that is missing or cannot be read gives no entries, so the rows below it are
    // removed.
    for (const fs::directory_entry& entry : fs::directory_iterator(PathOf(folderRow->GetFullPath()), error)) {
        std::error_code kind;
        // Links are not followed: a preset folder holds its own entries.
        if (entry.is_symlink(kind))
            continue;
        const CString name = CString::FromUtf8(entry.path().filename().string());
        if (entry.is_directory(kind))
            folders.push_back(name);
        else if (entry.is_regular_file(kind) && name != CString(u"names.xml"))
            files.push_back(name);
    }
    for (const CString& name : files)
        SyncChildWithTree(children, name, false, folderRow);
    for (const CString& name : folders)
        SyncChildWithTree(children, name, true, folderRow);
    // Removal waits until both files and folders have been matched, as either may clear a mark.
    for (MotionPresetsTreeNode* child : children)
        if (child->mark && m_tree)
            m_tree->RemoveRow(child, true);
}

MotionPresetsTreeNode* MotionPresetsPanel::SyncChildWithTree(std::vector<MotionPresetsTreeNode*>& children,
                                                             const CString& name, bool isFolder,
                                                             MotionPresetsTreeNode* parentRow)
{
    MotionPresetsTreeNode* row = nullptr;
    // A row found by name is reused, so its open state, selection and serial survive a refresh.
    for (MotionPresetsTreeNode* child : children)
        if (child->fileName == name) {
            child->mark = false;
            row = child;
            break;
        }
    if (!row)
        row = AddNodeToTree(name, isFolder, parentRow);
    // Both must agree that it is a folder: an entry that was a file before keeps its old row for
    // now and is not descended into.
    if (row && isFolder && row->folder)
        IterateDirectory(row);
    return row;
}

MotionPresetsTreeNode* MotionPresetsPanel::AddNodeToTree(const CString& name, bool isFolder,
                                                         MotionPresetsTreeNode* parentRow)
{
    // Adds a row for a folder or a preset file and returns it. Other files, preview movies among
    // them, give null and no row.
    if (!parentRow)
        return nullptr;
    CString display = name;
    if (!isFolder) {
        CString lower = name.Right(4);
        lower.MakeLower();
        // The extension is compared first, so only files ending in .xml are opened and examined.
        // The length test asks for at least one character before it.
        const bool motion = name.GetLength() > 4 && lower == CString(u".xml") &&
                            AnimationCore::Utilities::FileIsValidMotionXML(
                                (parentRow->GetFullPath() + CString(u"/") + name).Str());
        const bool script = !motion && SketchUtilities::IsJsksFile(name);
        if (!motion && !script)
            return nullptr;
        // The shown name has no extension: five characters go from "Slow.jsks", four from
        // "Slow.xml".
        display = name.Left(name.GetLength() - (script ? 5 : 4));
    }
    // Translation is for the defaults only, so a custom preset that happens to share a default's
    // name is shown as the user named it. The file name stays as on disk either way.
    if (parentRow->readOnly) {
        const auto localized = m_names.find(display);
        if (localized != m_names.end())
            display = localized->second;
    }
    auto row = std::make_shared<MotionPresetsTreeNode>(display, isFolder);
    row->fileName = name;
    row->readOnly = parentRow->readOnly;
    row->level = parentRow->level + 1;
    parentRow->AppendChildRow(row);
    return row.get();
}

// Rereads both folders. Rows whose entries are gone are removed, so row pointers taken before this
// call may no longer hold, except those of the two top rows.
void MotionPresetsPanel::RefreshTree()
{
    if (!m_tree)
        return;
    IterateDirectory(m_defaultRow);
    IterateDirectory(m_customRow);
    m_tree->SortTree();
    m_tree->SetWidth();
    UpdateInfoText();
}

// ----- Views

MotionPresetsTree* MotionPresetsPanel::GetTreeInUse() const
{
    // The filtered tree counts only when it is visible and the main one is not; in doubt it is the
    // main tree, which is null until the controls are built.
    if (m_filtered && m_filtered->IsVisible() && (!m_tree || !m_tree->IsVisible()))
        return m_filtered.get();
    return m_tree.get();
}

void MotionPresetsPanel::ShowFilteredTree(bool filtering)
{
    if (!m_tree || !m_filtered)
        return;
    const bool held = m_filtered->selectionNoticesHeld;
    // Holds back the filtered tree's selection notices while its rows are dropped and selected
    // again, so the preview is not stopped and reloaded in between.
    m_filtered->selectionNoticesHeld = true;
    // The selection is carried over as name paths, because the two trees hold different row
    // objects.
    std::vector<CString> selected;
    for (MotionPresetsTreeNode* row : GetTreeInUse()->GetSelectedItems())
        selected.push_back(row->GetNamePath());
    const CString search = m_controller ? m_controller->GetSearchText() : CString();
    if (filtering) {
        m_tree->SetVisible(false);
        m_filtered->DeselectAllRows(false);
        m_filtered->RemoveAllRows();
        std::vector<MotionPresetsTreeNode*> rows;
        m_tree->GetAllRows(rows);
        for (MotionPresetsTreeNode* source : rows) {
            CString lower = source->displayName;
            // The search text is lower case already, so this matches anywhere in the name
            // regardless of case: "low" finds "Slow". Folders are matched like presets.
            if (lower.MakeLower().Find(search.Str().c_str()) < 0)
                continue;
            auto copy = std::make_shared<MotionPresetsTreeNode>(source->displayName, source->folder);
            copy->level = source->level;
            copy->readOnly = source->readOnly;
            copy->fileName = source->fileName;
            copy->sortCode = source->sortCode;
            // The link by which rename, move and new folder get from a copy back to the real row;
            // it also keeps that row alive.
            copy->sourceRow = source->shared_from_this();
            m_filtered->AppendRow(copy);
        }
        m_filtered->SetColumnWidth(0, m_tree->GetColumnWidth(0));
        m_filtered->SetVisible(true);
    } else {
        m_filtered->SetVisible(false);
        m_tree->SetVisible(true);
    }
    // Visibility has just changed, so this is the other tree when the mode was switched. Noted
    // rows without a counterpart in it lose their selection.
    MotionPresetsTree* shown = GetTreeInUse();
    shown->DeselectAllRows(false);
    std::vector<MotionPresetsTreeNode*> rows;
    shown->GetAllRows(rows);
    for (const CString& path : selected)
        for (MotionPresetsTreeNode* row : rows)
            if (row->GetNamePath() == path) {
                shown->SelectRow(row, true, false);
                shown->RevealRow(row, false);
            }
    shown->LayoutRows();
    m_filtered->selectionNoticesHeld = held;
    UpdateButtonStatus();
    UpdateInfoText();
    HostedControlsMoved();
}

void MotionPresetsPanel::UpdateInfoText()
{
    if (!m_info || !m_tree)
        return;
    // Counts the tree on show, so during a search these are the hits. The singular has a text of
    // its own: 1 gives "1 item", 3 hits give "3 items found".
    const size_t count = GetTreeInUse()->RowsInTree();
    const bool searching = m_controller && !m_controller->GetSearchText().IsEmpty();
    CString text;
    if (!searching)
        text = count == 1 ? Text("$$$/IDS_LIB_NUMITEM=1 item") : WithNumber("$$$/IDS_LIB_NUMITEMS=@0 items", count);
    else
        text = WithNumber(count == 1 ? "$$$/IDS_FINISHED_SEARCH_ITEM=@0 item found"
                                     : "$$$/IDS_FINISHED_SEARCH_ITEMS=@0 items found",
                          count);
    m_info->SetText(text.Str());
}

void MotionPresetsPanel::UpdateButtonStatus()
{
    MotionPresetsTree* tree = GetTreeInUse();
    if (!tree)
        return;
    const std::vector<MotionPresetsTreeNode*> rows = tree->GetSelectedItems();
    const bool active = IsPanelActive();
    const bool searching = m_controller && !m_controller->GetSearchText().IsEmpty();
    // Apply needs exactly one preset. The Remove button needs each selected row to be deletable,
    // which is stricter than the menu command, where one is enough.
    if (m_apply)
        m_apply->SetEnabled(active && rows.size() == 1 && !rows.front()->folder);
    if (m_remove)
        m_remove->SetEnabled(active && !rows.empty() &&
                             std::all_of(rows.begin(), rows.end(),
                                         [](const MotionPresetsTreeNode* row) { return row->IsDeletable(); }));
    if (m_newFolder)
        m_newFolder->SetEnabled(active && !searching);
    if (m_save)
        m_save->SetEnabled(active && !searching);
}

// ----- Preset files

bool MotionPresetsPanel::IsWritableFolder(const MotionPresetsTreeNode* row)
{
    // A null row is accepted and gives false, so callers can pass the result of a search straight
    // on.
    return row && row->folder && !row->readOnly;
}

bool MotionPresetsPanel::IsUnderCustomFolder(const CString& path) const
{
    std::error_code error;
    // Both paths are resolved first, so a ".." or a link that leads out of the custom folder is
    // seen for where it ends.
    const fs::path custom = fs::weakly_canonical(PathOf(CustomPresetsFolder()), error);
    if (error)
        return false;
    const fs::path real = fs::weakly_canonical(PathOf(path), error);
    if (error)
        return false;
    // Whole path components are compared, so a folder "Motion Presets 2" is not taken for one
    // inside "Motion Presets". Something must remain after the custom folder's own part, so the
    // folder itself does not count as under it.
    const auto [end, at] = std::mismatch(custom.begin(), custom.end(), real.begin(), real.end());
    return end == custom.end() && at != real.end();
}

bool MotionPresetsPanel::DeleteFileOrFolder(const CString& path, bool isFolder)
{
    std::error_code error;
    // Only under the custom presets folder, and never through a link.
    if (!IsUnderCustomFolder(path) || fs::is_symlink(fs::symlink_status(PathOf(path), error)))
        return false;
    // On an error remove_all returns the largest number and not 0, so the error has to be tested
    // as well as the count.
    if (isFolder)
        return fs::remove_all(PathOf(path), error) > 0 && !error;
    // A file that is already gone makes remove return false without an error; it is reported like
    // one that could not be deleted.
    if (!fs::remove(PathOf(path), error) || error) {
        SketchUtilities::DisplayMessageBox("$$$/IDS_FAIL_TO_DELETE_PRESET=Could not delete the selected preset", 0,
                                           false);
        return false;
    }
    return true;
}

bool MotionPresetsPanel::WriteXMLString(const CString& path, const CString& text)
{
    if (text.IsEmpty())
        return false;
    // The text is written to a file beside the target and then renamed over it, so a failure
    // halfway leaves an existing preset whole. The ".writing" ending keeps the temporary file out
    // of the tree, since it is neither .xml nor a script.
    const fs::path target = PathOf(path);
    fs::path temporary = target;
    temporary += ".writing";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        const std::string bytes = text.ToUtf8();
        // The flush brings out errors, such as a full disk, that a buffered write would not show
        // yet.
        if (!out || !out.write(bytes.data(), static_cast<std::streamsize>(bytes.size())) || !out.flush()) {
            std::error_code ignored;
            fs::remove(temporary, ignored);
            return false;
        }
    }
    std::error_code error;
    fs::rename(temporary, target, error);
    if (error) {
        std::error_code ignored;
        fs::remove(temporary, ignored);
        return false;
    }
    return true;
}

bool MotionPresetsPanel::IsExistingPresetFile(const CString& path)
{
    std::error_code error;
    return fs::is_regular_file(PathOf(path), error) && AnimationCore::Utilities::FileIsValidMotionXML(path.Str());
}

CPicFrame* MotionPresetsPanel::GetPresetPicFrame()
{
    // The frame is the parent of the one selected object, and it must carry a motion object. With
    // no view, no single selection or another kind of parent the result is null.
    CSketchView* view = ActiveView();
    CPicObj* object = view ? view->GetSingleSelectedObject(true) : nullptr;
    CPicObj* parent = object ? object->GetParent() : nullptr;
    CPicFrame* frame = parent ? parent->GetCPicFramePtr() : nullptr;
    return frame && frame->IsMotionObject(true) ? frame : nullptr;
}

bool MotionPresetsPanel::IsSelectionOldTween()
{
    CSketchView* view = ActiveView();
    CPicObj* object = view ? view->GetSingleSelectedObject(true) : nullptr;
    CPicObj* parent = object ? object->GetParent() : nullptr;
    CPicFrame* frame = parent ? parent->GetCPicFramePtr() : nullptr;
    auto classic = [](const CPicFrame* f) {
        // The tween kind is in the low byte of the key mode; 1 and 2 are the classic ones.
        const int kind = f ? (f->GetKeyMode() & 0xff) : 0;
        return kind == 1 || kind == 2;
    };
    if (!frame)
        return false;
    if (classic(frame))
        return true;
    // An object in the frame that follows a classic tween counts as well, as the tween before it
    // runs up to that frame.
    CPicObj* previous = frame->GetPrev();
    return previous && classic(previous->GetCPicFramePtr());
}

void MotionPresetsPanel::SplitPathAndName(const CString& path, CString& folderPath, CString& name)
{
    // Cuts at the last slash: "Custom Presets/Walk/Slow/" gives "Custom Presets/Walk" and "Slow".
    // Without a slash the name is left as the caller passed it, so callers pass an empty one and
    // test it afterwards.
    folderPath = path;
    folderPath.Trim(u'/');
    const int slash = folderPath.ReverseFind(u'/');
    if (slash > 0) {
        name = folderPath.Mid(slash + 1);
        folderPath = folderPath.Left(slash);
    }
}

CString MotionPresetsPanel::PreviewPathOf(const CString& presetPath)
{
    // Cuts the extension but keeps the dot: "Slow.xml" loses 3 characters, "Slow.jsks" 4, and both
    // become "Slow.swf". A path shorter than the cut gives just "swf".
    const int cut = SketchUtilities::IsJsksFile(presetPath) ? 4 : 3;
    return presetPath.Left(std::max(0, presetPath.GetLength() - cut)) + CString(u"swf");
}

MotionPresetsPanel::SaveOutcome MotionPresetsPanel::SavePresetInto(MotionPresetsTreeNode* folder, const CString& name, bool ask)
{
    // The name becomes part of a path, so it must be plain, and the folder must be one of the
    // custom ones.
    if (!IsWritableFolder(folder) || !IsPlainPresetName(name) || !m_tree)
        return SaveOutcome::kFailed;
    CPicFrame* frame = GetPresetPicFrame();
    CString xml;
    // The motion is read before the question about replacing, so nobody is asked about a preset
    // that has nothing in it.
    if (!frame || !frame->GetMotionObjectXML(xml, name.Str().c_str()) || xml.IsEmpty())
        return SaveOutcome::kNoMotion;
    const CString path = folder->GetFullPath() + CString(u"/") + name + CString(u".xml");
    // Noted before writing, because afterwards the file exists in either case, and it decides
    // below whether a row is needed.
    const bool existed = Exists(path);
    if (existed) {
        if (!ask)
            return SaveOutcome::kFailed;
        const bool suppressed = m_controller && m_controller->refreshSuppressed;
        // The folder row is a plain pointer that is used again after the question, so no refresh
        // may run meanwhile.
        if (m_controller)
            m_controller->refreshSuppressed = true;
        const int answer = SketchUtilities::DisplayMessageBox(
            WithName("$$$/IDS_MP_OVERWRITE_PRESET=A preset named '@0' already exists at this location. Do you want "
                     "to replace it with the one you are saving?",
                     name)
                .Str()
                .c_str(),
            36, false);
        if (m_controller)
            m_controller->refreshSuppressed = suppressed;
        if (answer != 6)
            return SaveOutcome::kDeclined;
    }
    if (!WriteXMLString(path, xml))
        return SaveOutcome::kFailed;
    // A replaced preset has its row already; a second one would show the same file twice.
    if (!existed && !m_tree->AddPreset(folder, name, name + CString(u".xml")))
        return SaveOutcome::kFailed;
    UpdateInfoText();
    return SaveOutcome::kSaved;
}

bool MotionPresetsPanel::ImportPreset(const CString& sourcePath, const CString& name, bool ask)
{
    if (!m_tree || !IsExistingPresetFile(sourcePath))
        return false;
    // The selected folder, or the folder of a selected preset, takes the import; without a
    // selection or inside the defaults it is the custom folder.
    MotionPresetsTreeNode* target = m_tree->GetFirstSelectedItem();
    if (target && !target->folder)
        target = GetMotionPresetsRowPtr(target->GetParentRow());
    if (!target || target->readOnly)
        target = m_customRow;
    if (!IsWritableFolder(target))
        return false;
    const int slash = sourcePath.ReverseFind(u'/');
    // Without a slash ReverseFind gives -1 and Mid(0) takes the whole path as the name. A name
    // given by the caller comes without an extension.
    const CString fileName = name.IsEmpty() ? sourcePath.Mid(slash + 1) : name + CString(u".xml");
    if (!IsPlainPresetName(fileName))
        return false;
    const CString destination = target->GetFullPath() + CString(u"/") + fileName;
    std::error_code error;
    if (Exists(destination)) {
        // A link at the destination is refused even when asking is allowed, because the copy would
        // write to whatever it points to.
        if (!ask || fs::is_symlink(fs::symlink_status(PathOf(destination), error)))
            return false;
        // The file is being imported onto itself; it is in place already, and a copy would have
        // the same file as source and target.
        if (fs::equivalent(PathOf(sourcePath), PathOf(destination), error))
            return true;
        const int answer = SketchUtilities::DisplayMessageBox(
            WithName("$$$/IDS_MP_OVERWRITE_IMPORTPRESET=A preset file named '@0' already exists at this location. "
                     "Do you want to replace it with the one you are importing?",
                     fileName)
                .Str()
                .c_str(),
            36, false);
        if (answer != 6)
            return false;
        if (!CopyEntry(sourcePath, destination, true))
            return false;
        // The old row goes because AddNodeToTree below makes a new one for the same file.
        if (MotionPresetsTreeNode* old = target->FindChildByName(fileName))
            m_tree->RemoveRow(old, true);
    } else if (!CopyEntry(sourcePath, destination, false)) {
        return false;
    }
    MotionPresetsTreeNode* row = AddNodeToTree(fileName, false, target);
    m_tree->SortTree();
    m_tree->SetWidth();
    m_tree->SelectAndRevealRow(row, false);
    UpdateInfoText();
    return true;
}

bool MotionPresetsPanel::RunScriptPreset(const CString& path)
{
    std::error_code error;
    JSInterp* host = JSInterp::GetInstance();
    // False when there is no script host or no such file; otherwise the script's own outcome
    // decides.
    if (!host || !fs::is_regular_file(PathOf(path), error))
        return false;
    return host->RunCommand(path, nullptr, true) == scriptoutcome::kSuccess;
}

// ----- The split

float MotionPresetsPanel::ValidateSplitPercentage(float split, float height, float dividerSize)
{
    // Too small for the lower pane's 40 in any case, so the split is left as proposed.
    if (height <= 40)
        return split;
    const float half = dividerSize / 2;
    // The lower pane keeps at least 40 below its half of the divider. With height 400, divider 8
    // and split 0.95 only 20 - 4 = 16 remain, so the split becomes 1 - 44 / 400 = 0.89, which
    // leaves 44 - 4 = 40.
    if ((1 - split) * height - half < 40)
        return 1 - (half + 40) / height;
    return split;
}

SplitterView_Kesto::SplitterView_Kesto(int direction, float split, float dividerSize)
    : UI_SplitterView(direction, split, dividerSize), m_dividerSize(dividerSize)
{
    // The validator sees each proposed split and judges it by the height the view has at that
    // moment.
    SetSplitValidator([this](const UI_SplitterView&, float proposed) {
        return MotionPresetsPanel::ValidateSplitPercentage(proposed, UI_GetLocalRectF().height, m_dividerSize);
    });
}

float MotionPresetsPanel::GetSplitPercentage() const
{
    return m_splitter ? m_splitter->GetSplitPercentage() : 0.5f;
}

void MotionPresetsPanel::SetSplitPercentage(float split)
{
    if (!m_splitter)
        return;
    m_splitter->SetSplitPercentage(split);
    LayoutControls();
}

void MotionPresetsPanel::DoLoadStateData(const revozodod::proplist::PropList& properties)
{
    if (!m_splitter)
        return;
    float split = 0.5f;
    // A value that is missing or cannot be read puts the divider in the middle.
    if (!properties.GetValue(kPanelMotionPresetsSplitterPercent, split))
        split = 0.5f;
    SetSplitPercentage(split);
}

void MotionPresetsPanel::DoSaveStateData(revozodod::proplist::PropList& properties)
{
    if (m_splitter)
        properties.SetValue(kPanelMotionPresetsSplitterPercent, m_splitter->GetSplitPercentage());
}

// ----- Menus

void MotionPresetsPanel::PopulateFlyoutMenu(pellowhost::FlyoutMenu& menu)
{
    // The order of the menu, with 0 standing for a separator. Each other id has an entry in kMenu,
    // so FindEntry does not give null here. Items are enabled by the state at the time the menu is
    // built.
    for (unsigned id : std::initializer_list<unsigned>{MotionPresetsPanelController::kImport, MotionPresetsPanelController::kExport,
                        MotionPresetsPanelController::kRename, MotionPresetsPanelController::kNewFolder,
                        MotionPresetsPanelController::kRemove, MotionPresetsPanelController::kSave, 0u,
                        MotionPresetsPanelController::kApply, MotionPresetsPanelController::kApplyAtEnd}) {
        if (!id) {
            menu.AddSeparator();
            continue;
        }
        menu.Add(Text(FindEntry(id)->flyoutKey).Str(), id, m_controller && m_controller->IsCommandEnabled(id));
    }
    menu.AddSeparator();
}

bool MotionPresetsPanel::DoFlyoutMenuCommand(unsigned command)
{
    // Commands outside the table are not this panel's and are dropped.
    if (m_controller && FindEntry(command))
        m_controller->HandleMenuCommands(command);
    return false;
}

// Builds a fresh menu for each use. The ids listed must have a contextKey, as it is passed on
// without a test.
std::shared_ptr<orrin::uisupport::Menu> MotionPresetsPanel::BuildContextMenu() const
{
    auto menu = std::make_shared<orrin::uisupport::Menu>(u"MotionPresetsContextMenu", u"");
    // Separators advance the position too: Export, Rename and Remove take 0 to 2, the separator 3,
    // so Apply is item 4.
    int position = 0;
    for (unsigned id : std::initializer_list<unsigned>{MotionPresetsPanelController::kExport, MotionPresetsPanelController::kRename,
                        MotionPresetsPanelController::kRemove, 0u, MotionPresetsPanelController::kApply,
                        MotionPresetsPanelController::kApplyAtEnd}) {
        if (!id)
            menu->AppendSeparator();
        else
            MotionPresetsPanelTreeController::AddContextItem(*menu, FindEntry(id)->contextKey, position, id);
        ++position;
    }
    // Without a controller nothing could run a command, so each item is switched off.
    if (m_controller)
        m_controller->EnableContextMenuItems(*menu, false);
    else
        for (int i = 0; i < menu->GetItemCount(); ++i)
            menu->EnableItem(i, false);
    return menu;
}

// ----- Layout and drawing

void MotionPresetsPanel::LayoutControls()
{
    const RectF bounds = UI_GetLocalRectF();
    if (!m_root || m_laying)
        return;
    // Setting the splitter's frame resizes the lower view, which asks for a layout in turn; the
    // flag stops that from starting over in the middle of this one.
    m_laying = true;
    const float width = bounds.width;
    m_root->SetFrame({0, 0, width, bounds.height});
    if (m_splitter)
        m_splitter->SetFrame({0, 0, width, bounds.height});
    // The preview pane and the lower view are the splitter's panes.
    const RectF upper = m_splitter ? m_splitter->GetPaneRect(0) : RectF{0, 0, width, 0};
    const RectF lowerPane = m_splitter ? m_splitter->GetPaneRect(1) : RectF{0, 0, width, bounds.height};
    if (m_previewText)
        m_previewText->SetFrame(
            {kGap, std::max(0.0f, upper.y + upper.height / 2 - 9), std::max(0.0f, width - 2 * kGap), 18});
    // The bar of buttons keeps to the bottom; the search field above the
    // tree gives way when the divider leaves too little room for both.
    const float barTop = std::max(0.0f, lowerPane.height - kBarHeight);
    // With a lower pane of 200 the bar starts at 174, the search field keeps its 22 and the tree
    // gets 174 - 26 = 148. With 40 the bar starts at 14, the field shrinks to 10 and the tree to
    // 0.
    const float searchHeight = std::clamp(barTop - kGap, 0.0f, kSearchHeight);
    if (m_search)
        m_search->SetFrame({kGap, 0, std::max(0.0f, width - 2 * kGap), searchHeight});
    const float y = searchHeight + kGap;
    const float treeHeight = std::max(0.0f, barTop - y);
    // Both trees share one place, as only one of them is visible at a time.
    for (const auto& tree : {m_tree, m_filtered})
        if (tree) {
            tree->SetFrame({0, y, width, treeHeight});
            tree->SetWidth();
        }
    const float bar = barTop + (kBarHeight - kButtonSize) / 2;
    // The buttons are placed from the right edge inwards. At width 300, Remove is at 274, New
    // Folder at 252, Save at 230 and Apply at 230 - 68 = 162; the info text gets what is left of
    // that, 162 - 8 = 154.
    float x = width - kGap;
    for (const auto& button : {m_remove, m_newFolder, m_save})
        if (button) {
            x -= kButtonSize;
            button->SetFrame({x, bar, kButtonSize, kButtonSize});
        }
    if (m_apply) {
        x -= kApplyWidth + kGap;
        m_apply->SetFrame({x, bar, kApplyWidth, kButtonSize});
    }
    if (m_info)
        m_info->SetFrame({kGap, bar + 2, std::max(0.0f, x - 2 * kGap), 18});
    m_laying = false;
    // Told at the end, when the frames are final.
    HostedControlsMoved();
}

void MotionPresetsPanel::UI_SizeChanged()
{
    PellowPanel::UI_SizeChanged();
    LayoutControls();
}

void MotionPresetsPanel::UI_Draw(nubraui::drawbot::Drawbot& drawbot)
{
    const RectF rect = UI_GetLocalRectF();
    drawbot.FillRect({rect.x, rect.y, rect.width, rect.height},
                     nubraui::ui::GetColor(nubraui::ui::kRulerBackground));
}

// ----- Script operations

MotionPresetsTreeNode* MotionPresetsPanel::FindRow(uint64_t id) const
{
    // Scripts know rows by serial number and not by pointer, so a row removed meanwhile is simply
    // not found. 0 stands for no row.
    if (!m_tree || !id)
        return nullptr;
    std::vector<MotionPresetsTreeNode*> rows;
    m_tree->GetAllRows(rows);
    for (MotionPresetsTreeNode* row : rows)
        if (row->GetSerial() == id)
            return row;
    return nullptr;
}

bool MotionPresetsPanel::JSGetAllRows(std::vector<uint64_t>& list, bool selectedOnly)
{
    // A panel without a tree has no rows, which is an empty list and no failure.
    if (!m_tree)
        return true;
    std::vector<MotionPresetsTreeNode*> rows;
    if (selectedOnly)
        rows = m_tree->GetSelectedItems();
    else
        m_tree->GetAllRows(rows);
    for (MotionPresetsTreeNode* row : rows)
        list.push_back(row->GetSerial());
    return true;
}

bool MotionPresetsPanel::Row(uint64_t id, JSObjPresetPanel::RowInfo& info)
{
    MotionPresetsTreeNode* row = FindRow(id);
    if (!row)
        return false;
    info = {row->readOnly, row->folder, row->level, row->displayName, row->IsOpen(), row->GetNamePath()};
    return true;
}

bool MotionPresetsPanel::JSAddNewPreset(const CString& namePath)
{
    if (!m_tree)
        return false;
    MotionPresetsTreeNode* folder = nullptr;
    CString name;
    // An empty path saves into the custom folder under a generated name that is not yet used
    // there. Otherwise the last part is the new name and the rest must lead to an existing folder.
    if (namePath.IsEmpty()) {
        folder = m_customRow;
        if (folder)
            folder->GetUniqueName(kNewPresetKey, name);
    } else {
        if (m_tree->FindRowByPath(namePath))
            return false;
        CString folderPath;
        SplitPathAndName(namePath, folderPath, name);
        if (name.IsEmpty())
            return false;
        folder = m_tree->FindRowByPath(folderPath);
    }
    if (!IsWritableFolder(folder))
        return false;
    // Scripts are not asked about replacing: a file that exists makes the save fail.
    return SavePresetInto(folder, name, false) == SaveOutcome::kSaved;
}

bool MotionPresetsPanel::JSDeleteItem(const CString& namePath, bool folders)
{
    if (!m_tree)
        return false;
    if (!namePath.IsEmpty()) {
        MotionPresetsTreeNode* row = m_tree->FindRowByPath(namePath);
        if (!row)
            return false;
        // The named row becomes the selection and the loop below works on that, so both forms of
        // the call take the same way.
        m_tree->SelectRow(row, true, true);
    }
    bool handled = false;
    bool rebuild = false;
    for (MotionPresetsTreeNode* row : m_tree->GetSelectedItems()) {
        // The caller asks for either folders or presets; selected rows of the other kind are left
        // alone.
        if (!row->IsDeletable() || row->folder != folders)
            continue;
        auto kept = row->shared_from_this();
        const CString path = row->GetFullPath();
        DeleteFileOrFolder(path, row->folder);
        // As with the Delete button, a row whose file could not be deleted comes back with the
        // refresh.
        rebuild = rebuild || Exists(path);
        m_tree->RemoveRow(row, true);
        handled = true;
    }
    if (rebuild)
        RefreshTree();
    else
        UpdateInfoText();
    m_tree->SetWidth();
    return handled;
}

bool MotionPresetsPanel::JSExportPreset(const CString& localPath, const CString& namePath)
{
    if (!m_tree)
        return false;
    MotionPresetsTreeNode* row = namePath.IsEmpty() ? m_tree->GetSingleSelectedItem() : m_tree->FindRowByPath(namePath);
    // A folder is no preset file to copy.
    if (!row || row->folder || row->level < 1)
        return false;
    CString destination = localPath;
    std::error_code error;
    // A destination that ends in a slash or names an existing directory gets the preset's file
    // name: "out/" with Slow.xml becomes "out/Slow.xml".
    if (destination.Right(1) == CString(u"/"))
        destination += row->fileName;
    else if (fs::is_directory(PathOf(destination), error))
        destination += CString(u"/") + row->fileName;
    // Tested on the completed path. Scripts do not replace files; they get false.
    if (Exists(destination))
        return false;
    return CopyEntry(row->GetFullPath(), destination, false);
}

bool MotionPresetsPanel::JSImportPreset(const CString& localPath, const CString& namePath)
{
    if (!m_tree || !IsExistingPresetFile(localPath))
        return false;
    CString name;
    if (!namePath.IsEmpty()) {
        CString folderPath;
        SplitPathAndName(namePath, folderPath, name);
        MotionPresetsTreeNode* folder = m_tree->FindRowByPath(folderPath);
        if (!folder)
            return false;
        // ImportPreset takes its target from the selection, so selecting the folder is what sends
        // the file there.
        m_tree->SelectRow(folder, true, true);
    }
    if (!ImportPreset(localPath, name, false))
        return false;
    UpdateInfoText();
    return true;
}

bool MotionPresetsPanel::JSSelectItem(const CString& namePath, bool replace, bool select)
{
    if (!m_tree)
        return false;
    // An empty path can only clear the selection; asking to select nothing is an error.
    if (namePath.IsEmpty()) {
        if (select)
            return false;
        m_tree->DeselectAllRows(true);
        return true;
    }
    MotionPresetsTreeNode* row = m_tree->FindRowByPath(namePath);
    if (!row)
        return false;
    if (select) {
        m_tree->SelectRow(row, true, replace);
        m_tree->RevealRow(row, false);
    } else {
        m_tree->SelectRow(row, false, false);
    }
    return true;
}

bool MotionPresetsPanel::JSRename(const CString& newName)
{
    if (!m_tree || newName.IsEmpty())
        return false;
    MotionPresetsTreeNode* row = m_tree->GetSingleSelectedItem();
    auto* parent = row ? GetMotionPresetsRowPtr(row->GetParentRow()) : nullptr;
    // Checked ahead of the rename, so a name already used in the folder fails here. A top row has
    // no parent and is turned away too.
    if (!parent || !parent->NameIsUniqueAmongChildren(newName) || !row->IsDeletable())
        return false;
    return m_treeController->FinishEditNameInRow(row, newName);
}

bool MotionPresetsPanel::JSNewFolder(const CString& folderPath)
{
    if (!m_tree)
        return false;
    MotionPresetsTreeNode* parent = nullptr;
    CString name;
    if (folderPath.IsEmpty()) {
        parent = m_customRow;
        if (parent)
            parent->GetUniqueName(kNewFolderKey, name);
    } else {
        CString parentPath;
        SplitPathAndName(folderPath, parentPath, name);
        parent = m_tree->FindRowByPath(parentPath);
        // The parent must exist, and the name must be free among its children; folders in between
        // are not created.
        if (!parent || name.IsEmpty() || parent->FindChildByName(name))
            return false;
    }
    // New folders go under the custom presets only, as plain names.
    if (!IsWritableFolder(parent) || !IsPlainPresetName(name) || !SketchUtilities::IsValidFilename(name))
        return false;
    MotionPresetsTreeNode* row = nullptr;
    if (!m_tree->AddFolder(parent, name, &row))
        return false;
    std::error_code error;
    // The row was added first to get the path. When the directory cannot be made, the refresh
    // finds no entry for it and takes the row away again.
    if (!fs::create_directory(PathOf(row->GetFullPath()), error) || error) {
        RefreshTree();
        return false;
    }
    UpdateInfoText();
    return true;
}

bool MotionPresetsPanel::JSMoveToFolder(const CString& folderPath, const CString& itemPath)
{
    if (!m_tree)
        return false;
    MotionPresetsTreeNode* target = folderPath.IsEmpty() ? m_customRow : m_tree->FindRowByPath(folderPath);
    if (!IsWritableFolder(target))
        return false;
    // Naming an item selects it alone, and the move then works on the selection.
    if (!itemPath.IsEmpty())
        if (MotionPresetsTreeNode* item = m_tree->FindRowByPath(itemPath))
            m_tree->SelectRow(item, true, true);
    const std::vector<MotionPresetsTreeNode*> rows = m_tree->GetSelectedItems();
    if (rows.empty())
        return false;
    // Pruning drops rows that lie under another selected row. If that changes the count, the
    // selection overlaps itself and the move is refused, as it is when the target is among the
    // rows.
    const std::vector<MotionPresetsTreeNode*> pruned = m_tree->PruneSelectedRows(rows);
    if (pruned.size() != rows.size() || std::find(rows.begin(), rows.end(), target) != rows.end())
        return false;
    // Each destination is tested before the first row moves, so a taken name stops the call with
    // nothing moved.
    for (MotionPresetsTreeNode* row : rows)
        if (row->GetParentRow() != target && Exists(target->GetFullPath() + CString(u"/") + row->fileName))
            return false;
    return m_treeController->MoveItemsIntoFolder(target, pruned, false);
}

bool MotionPresetsPanel::JSOpenFolder(const CString& folderPath, bool expand, bool recurse)
{
    if (!m_tree)
        return false;
    if (!folderPath.IsEmpty()) {
        MotionPresetsTreeNode* row = m_tree->FindRowByPath(folderPath);
        if (!row)
            return false;
        // The named row replaces the selection; the loop then opens or closes the selected folders
        // and passes over presets.
        m_tree->SelectRow(row, true, true);
    }
    for (MotionPresetsTreeNode* row : m_tree->GetSelectedItems())
        if (row->folder)
            row->OpenRow(expand, recurse);
    m_tree->SortTree();
    m_tree->SetWidth();
    return true;
}

int MotionPresetsPanel::JSFindPresetIndex(const CString& namePath)
{
    if (!m_tree)
        return -1;
    MotionPresetsTreeNode* row = namePath.IsEmpty() ? m_tree->GetSingleSelectedItem() : m_tree->FindRowByPath(namePath);
    if (!row)
        return -1;
    // The index counts in the order of GetAllRows, the same in which JSGetAllRows lists the rows,
    // and is -1 when there is no such row.
    std::vector<MotionPresetsTreeNode*> rows;
    m_tree->GetAllRows(rows);
    const auto at = std::find(rows.begin(), rows.end(), row);
    return at == rows.end() ? -1 : static_cast<int>(at - rows.begin());
}

bool MotionPresetsPanel::JSApply(const CString& namePath)
{
    if (!m_tree)
        return false;
    MotionPresetsTreeNode* row = namePath.IsEmpty() ? m_tree->GetSingleSelectedItem() : m_tree->FindRowByPath(namePath);
    CSketchView* view = ActiveView();
    // Where the button would show a message, a script just gets false. The row must be a preset
    // below the top level, and there must be a view with a page.
    if (!row || row->folder || row->level < 1 || !view || !view->PageObj())
        return false;
    const CString path = row->GetFullPath();
    // A script preset runs as it does from the panel.
    if (SketchUtilities::IsJsksFile(path))
        return RunScriptPreset(path);
    // Scripts apply from where the object stands, and never ask.
    CFrameSelectionList* frames = view->GetFrameSelectionList();
    if (!frames || !frames->CanApplyMotionObjectToSelection())
        return false;
    return view->ApplyMotionTweenFromXML(path.Str().c_str(), true, false);
}

// ----- Registration

void RegisterMotionPresetsPanel()
{
    pellowhost::PanelFactory::RegisterPanelClass(MotionPresetsPanel::kPanelID, &MotionPresetsPanel::Make);
}

void UnregisterMotionPresetsPanel()
{
    // Registering null under the same id takes the panel's maker out of the factory's use.
    pellowhost::PanelFactory::RegisterPanelClass(MotionPresetsPanel::kPanelID, nullptr);
}

}  // namespace tarvel
