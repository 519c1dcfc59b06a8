// The dialogs of Window > Workspaces: New Workspace, Delete Workspace and
// Reset, over the panel set operations (PanelSets.cpp).
#include "ui/pellow/PanelManager.h"

#include "Utility/Localizer.h"
#include "nubraui/dialogs/SimpleDialogs.h"
#include "orrin/Commands.h"
#include "Application/Application.h"
#include "ui/pellow/PellowPlatformMenuHelper.h"
#include "ui/pellow/WorkspacePaths.h"

#include <algorithm>

namespace pellowhost {

namespace {

using nubraui::dialogs::UI_MessageBox;

// Called when a dialog flow ends, so that the keyboard focus returns to the document. Does nothing
// when the running application is of another type.
void GiveFocusBackToTheDocumentTab()
{
    if (auto* app = dynamic_cast<kestopro::Application*>(orrin::app::AppBase::GetAppBase()))
        app->RequestDocumentTabTakeFocus(true);
}

std::u16string Replaced(const char* key, const std::u16string& first, const std::u16string* second = nullptr)
{
    // With a single value, "@0" and "@1" both show it. The replace prompt relies on this, as it
    // names the same workspace twice.
    const std::u16string* values[10] = {&first, second ? second : &first};
    return ReplacePlaceholders(LoadLocalizedText(key), values);
}

} // namespace

bool PanelManager::HasForbiddenWorkspaceCharacter(const std::u16string& name)
{
    // Path separators, wildcards and other characters that file names cannot hold on some systems,
    // and "&", which menu texts treat as a mnemonic mark.
    return name.find_first_of(u"\\/:*?\"<>|&") != std::u16string::npos;
}

bool PanelManager::NewPanelSet(void* parentWindow)
{
    std::u16string name = LoadLocalizedText("$$$/nubraworkspace/workspaceutils/NewWSDefName=Untitled Workspace");
    // Asks until the name is acceptable or the user cancels. The same variable goes into the input
    // box each round, so it starts from the default name only the first time.
    for (;;) {
        if (!nubraui::dialogs::SimpleInputBox(
                LoadLocalizedText("$$$/nubraworkspace/workspaceutils/NewWSTitle=New Workspace"),
                LoadLocalizedText("$$$/nubraworkspace/workspaceutils/NewWSLabel=Name:"), name, parentWindow)) {
            GiveFocusBackToTheDocumentTab();
            return false;
        }
        // A name that is not a single file name ("." or "..", or one with a
        // line end) would reach outside the workspace folder: asked again
        // like one with a forbidden character.
        const bool plain = !name.empty() && name != u"." && name != u".." &&
                           name.find_first_of(u"\r\n\t") == std::u16string::npos;
        // Both tests must pass: "a/b" fails the first, while an empty name, ".." or one with a tab
        // fails the second.
        if (!HasForbiddenWorkspaceCharacter(name) && plain)
            break;
        UI_MessageBox box(u"Corvane Kesto Professional Ostwyn",
                          LoadLocalizedText("$$$/IDS_INVALID_WORKSPACE_CHARS_WIN=A workspace name cannot contain any "
                                            "of the following characters: \\/:*?<>|^Q&"),
                          UI_MessageBox::kButtonOK, UI_MessageBox::kButtonOK, UI_MessageBox::kIconCaution, parentWindow);
        box.RunModal();
        GiveFocusBackToTheDocumentTab();
        if (!UI_MessageBox::CanRunModal())
            return false;  // nobody can answer: no endless asking
    }
    GiveFocusBackToTheDocumentTab();
    // The callback puts the replace question and returns the answer to SaveNewPanelSet, whose
    // result becomes the result of this method. It captures name and parentWindow by reference, so
    // it must not be kept beyond this call.
    return SaveNewPanelSet(name, [&] {
        const bool replace = nubraui::dialogs::SimpleConfirmationBox(
            LoadLocalizedText("$$$/nubraworkspace/workspaceutils/ReplaceWSTitle=New Workspace"),
            Replaced("$$$/nubraworkspace/workspaceutils/ReplaceWSPrompt=A workspace called \"@0\" already exists.  "
                     "Would you like to replace \"@1\"?",
                     name),
            parentWindow);
        if (!replace)
            GiveFocusBackToTheDocumentTab();
        return replace;
    });
}

bool PanelManager::GetWorkspaceNameForDelete(void* parentWindow, std::u16string& name)
{
    UI_MessageBox box(LoadLocalizedText("$$$/nubraworkspace/workspaceutils/DeleteWSTitle=Delete Workspace"),
                      LoadLocalizedText("$$$/nubraworkspace/workspaceutils/DeleteWSLabel=Name:"),
                      UI_MessageBox::kButtonOK | UI_MessageBox::kButtonCancel, UI_MessageBox::kButtonCancel,
                      UI_MessageBox::kIconNone, parentWindow);
    auto popup = std::make_shared<nubraui::controls::UI_Popup>();
    popup->SetNodeID("Workspaces Popup");
    popup->SetFrame({0, 0, 200, 19});
    // The items follow the order of m_userWorkspaces, and the popup's value is used below as an
    // index into them.
    for (const std::u16string& workspace : m_userWorkspaces)
        popup->AddItem(workspace);
    popup->SetValue(0);
    box.AddToContent(popup);
    box.GetIconLayoutDecorator().AddSpacerOnTheBottom(8);
    box.GetIconLayoutDecorator().AddBelow(popup, {0, 0});
    box.RegisterForKeyboardFocus(popup, 0, true);
    // An empty list is treated like a cancel and leaves name untouched. It also keeps size() - 1
    // below from wrapping round.
    if (box.RunModal() != UI_MessageBox::kButtonOK || popup->GetItems().empty()) {
        GiveFocusBackToTheDocumentTab();
        return false;
    }
    const double value = popup->GetValue();
    // The popup's value is a double: a negative one becomes 0 and a fraction is cut off. The index
    // is then limited to the last item, so with three items a value of 7 picks index 2.
    const std::size_t chosen = value > 0 ? static_cast<std::size_t>(value) : 0;
    name = popup->GetItems()[std::min(chosen, popup->GetItems().size() - 1)];
    return true;
}

bool PanelManager::ChooseDeleteWorkspace(void* parentWindow)
{
    // Tells the user that there is nothing to delete instead of opening a dialog with an empty
    // popup.
    if (m_userWorkspaces.empty()) {
        nubraui::dialogs::messagebox::ShowNote(
            LoadLocalizedText("$$$/nubraworkspace/workspaceutils/NewWSError=Error"),
            LoadLocalizedText("$$$/nubraworkspace/workspaceutils/NewWSNoWS=No User workspaces Defined"), parentWindow);
        GiveFocusBackToTheDocumentTab();
        return false;
    }
    std::u16string name;
    const bool chosen = GetWorkspaceNameForDelete(parentWindow, name);
    // The confirmation is asked only after a name was picked. Answering No skips the deletion but
    // not the steps after it.
    if (chosen &&
        nubraui::dialogs::SimpleConfirmationBox(
            LoadLocalizedText("$$$/nubraworkspace/workspaceutils/DeleteWSTitle=Delete Workspace"),
            LoadLocalizedText("$$$/nubraworkspace/workspaceutils/ConfirmDeleteWS=Delete workspace cannot be undone. Are "
                              "you sure you want to continue?"),
            parentWindow, LoadLocalizedText("$$$/nubraworkspace/workspaceutils/ResetWSConfirmBtn=Yes"),
            LoadLocalizedText("$$$/nubraworkspace/workspaceutils/ResetWSCancelBtn=No")))
        DeleteUserWorkspace(name);
    // Runs on every path that reached the name dialog, cancelled or not, so the lists start afresh
    // from what is stored. The old entries are cleared before the new ones are read; name is a
    // copy and does not depend on them.
    ClearWorkspaceLists();
    PopulateUserWorkspaces();
    GiveFocusBackToTheDocumentTab();
    // Says whether a name was picked, not whether a workspace was deleted: answering No to the
    // confirmation still gives true.
    return chosen;
}

bool PanelManager::ConfirmRevertCurrWorkspace(void* parentWindow)
{
    if (!HasCurrentPanelSet())
        return false;
    std::u16string shown = GetCurrentPanelSet();
    // Only the copy for the prompt is localised; RevertCurrentPanelSet takes no name and works
    // from the manager's own state.
    PellowPlatformMenuHelperBase::LocalizeName(shown);
    if (!nubraui::dialogs::SimpleConfirmationBox(
            u"",
            Replaced("$$$/nubraworkspace/workspaceutils/RestoreWSText=Are you sure you want to reset '@0' to its original "
                     "layout?",
                     shown),
            parentWindow, LoadLocalizedText("$$$/nubraworkspace/workspaceutils/ResetWSConfirmBtn=Yes"),
            LoadLocalizedText("$$$/nubraworkspace/workspaceutils/ResetWSCancelBtn=No"))) {
        GiveFocusBackToTheDocumentTab();
        return false;
    }
    return RevertCurrentPanelSet();
}

void PanelManager::InstallMenuHelper(std::shared_ptr<orrin::uisupport::Menu> menu)
{
    m_menuHelper = PellowPlatformMenuHelperBase::NewPlatformMenuHelper(
        std::move(menu),
        [](unsigned count) {
            return static_cast<unsigned>(
                orrin::uisupport::SyntheticCmdMgr::Get().ReserveCmdRange(static_cast<std::int32_t>(count)));
        },
        false);
}

} // namespace pellowhost
