/*
 * Handles two groups of commands. The workspace attachment passes New, Reset, Delete and the
 * switcher items on to PanelManager or the menu helper, and refreshes the switcher menu after
 * those that can change the list or the current workspace. The screen mode attachment turns four
 * named commands into modes 0 to 2 or a toggle and applies them through PellowWorkspaceUtil. In
 * both, a false result means that the id belongs to someone else, not that the action failed.
 */
#include "ui/pellow/WorkspaceCommandAttachments.h"

#include "Alerts/OptionalDialog.h"
#include "Utility/Localizer.h"
#include "orrin/Menus.h"
#include "Application/Application.h"
#include "ui/pellow/PanelManager.h"
#include "ui/pellow/PellowPlatformMenuHelper.h"
#include "ui/pellow/PellowWorkspace.h"
#include "ui/pellow/PellowWorkspaceUtil.h"
#include "ui/pellow/DebugSessionQuery.h"

namespace pellowhost {

namespace {

// A menu text without its mnemonic marks ("&&" stays one "&").
std::u16string StripMenuString(const std::u16string& text)
{
    std::u16string out;
    // A single mark is dropped, also at the end of the text, and a pair gives one "&" because the
    // inner step skips the second. "&Save && Quit" becomes "Save & Quit".
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == u'&') {
            if (i + 1 < text.size() && text[i + 1] == u'&')
                out += text[++i];
            continue;
        }
        out += text[i];
    }
    return out;
}

} // namespace

PellowWorkspaceSaveCmdAttachment::PellowWorkspaceSaveCmdAttachment(PellowWorkspace* workspace,
                                                                   PellowPlatformMenuHelperBase* menuHelper,
                                                                   std::int32_t newID, std::int32_t revertID,
                                                                   std::int32_t deleteID)
    : m_workspace(workspace), m_menuHelper(menuHelper), m_newID(newID), m_revertID(revertID), m_deleteID(deleteID)
{
    // Needs the helper and the three ids, so it runs after the initialiser list has set them.
    UpdateSwitcherMenu();
}

bool PellowWorkspaceSaveCmdAttachment::DoHandleCommand(std::int32_t id)
{
    PanelManager* manager = PanelManager::PeekInstance();
    // Id 0 is turned away before the comparisons, as it would match any of the three ids that was
    // given as 0.
    if (!manager || id == 0)
        return false;
    if (id == m_newID) {
        // A cancelled or failed New leaves the list as it was, so the menu is refreshed only on
        // success.
        if (manager->NewPanelSet(nullptr))
            UpdateSwitcherMenu();
        return true;
    }
    if (id == m_revertID) {
        manager->ConfirmRevertCurrWorkspace(nullptr);
        return true;
    }
    if (id == m_deleteID) {
        manager->ChooseDeleteWorkspace(nullptr);
        // Refreshed whatever the answer was, because ChooseDeleteWorkspace reads the user
        // workspaces again even when nothing is deleted.
        UpdateSwitcherMenu();
        return true;
    }
    // The sign is tested before the cast: an id of -1 would otherwise reach the helper as a huge
    // unsigned number.
    if (m_menuHelper && id > 0 && m_menuHelper->IsWorkspaceCommand(static_cast<unsigned>(id))) {
        m_menuHelper->HandleCommand(static_cast<unsigned>(id));
        UpdateSwitcherMenu();
        return true;
    }
    return false;
}

bool PellowWorkspaceSaveCmdAttachment::DoCommandEnabled(std::int32_t id, bool& enabled, bool& checked,
                                                        std::u16string&)
{
    PanelManager* manager = PanelManager::PeekInstance();
    if (id == 0)
        return false;
    const bool debugging = IsDebugSessionRunning();
    // True only with a manager, which is why the name comparison further down can use the manager
    // without testing it again.
    const bool current = manager && manager->HasCurrentPanelSet();
    if (id == m_newID) {
        enabled = !debugging;
        return true;
    }
    if (id == m_revertID) {
        enabled = current && !debugging;
        return true;
    }
    if (id == m_deleteID) {
        enabled = manager && manager->GetNumberUserWorkspaces() > 0 && current && !debugging;
        return true;
    }
    if (m_menuHelper && id > 0 && m_menuHelper->IsWorkspaceCommand(static_cast<unsigned>(id))) {
        enabled = !debugging;
        // Without a current panel set, checked keeps the value the caller passed in.
        if (current) {
            std::u16string name;
            m_menuHelper->WorkspaceNameForCmd(static_cast<unsigned>(id), name);
            // Compares with the panel set's own name, not the localised form that
            // UpdateSwitcherMenu puts in the Reset item.
            checked = name == manager->GetCurrentPanelSet();
        }
        return true;
    }
    return false;
}

void PellowWorkspaceSaveCmdAttachment::UpdateSwitcherMenu()
{
    // The rebuild comes before the menu is fetched and searched, so the item positions found below
    // are those after the rebuild.
    if (m_menuHelper)
        m_menuHelper->RebuildMenu();
    PanelManager* manager = PanelManager::PeekInstance();
    std::shared_ptr<orrin::uisupport::Menu> menu = m_menuHelper ? m_menuHelper->GetMenu() : nullptr;
    // The application's workspace menu stands in when there is no helper or the helper has no
    // menu.
    if (!menu && m_workspace && m_workspace->GetApp())
        menu = m_workspace->GetApp()->GetWSMenu();
    if (!menu)
        return;
    std::u16string current = manager ? manager->GetCurrentPanelSet() : std::u16string();
    std::u16string text;
    if (!current.empty()) {
        // Changes the string in place; current is a local copy, so the manager's name stays as it
        // is.
        PellowPlatformMenuHelperBase::LocalizeName(current);
        // Only the first slot is filled, for "@0"; the other nine are null, so a text using "@1"
        // would have no value here. A workspace shown as Debug gives &Reset "Debug"... from the
        // default text, and the item then loses its "&".
        const std::u16string* values[10] = {&current};
        text = ReplacePlaceholders(LoadLocalizedText("$$$/orrin/workspaceutils/ResetWorkspace=&Reset \"@0\"..."), values);
    } else {
        text = LoadLocalizedText("$$$/orrin/workspaceutils/ResetWorkspaceDefault=&Reset Workspace...");
    }
    const bool debugging = IsDebugSessionRunning();
    // A negative position means the menu has no such item, and it is skipped; the same goes for
    // the two below.
    if (const int revert = menu->FindItemByCommand(m_revertID); revert >= 0) {
        menu->SetItemText(revert, StripMenuString(text));
        menu->EnableItem(revert, !debugging);
    }
    if (const int create = menu->FindItemByCommand(m_newID); create >= 0)
        menu->EnableItem(create, !debugging);
    // Keeps to the same conditions as DoCommandEnabled, so that the menu item and the command
    // agree.
    if (const int remove = menu->FindItemByCommand(m_deleteID); remove >= 0)
        menu->EnableItem(remove, manager && manager->GetNumberUserWorkspaces() > 0 && manager->HasCurrentPanelSet() &&
                                     !debugging);
}

ScreenModeCommandAttachment& ScreenModeCommandAttachment::GetInstance()
{
    // Made on the first call and kept until the process ends. The constructor is private, so
    // std::make_unique could not call it.
    static std::unique_ptr<ScreenModeCommandAttachment> instance(new ScreenModeCommandAttachment);
    return *instance;
}

int ScreenModeCommandAttachment::ModeOf(std::int32_t id) const
{
    using orrin::uisupport::NamedCommandID;
    static const NamedCommandID normal(u"ScreenMode.ScreenModeNormal");
    static const NamedCommandID withUI(u"ScreenMode.ScreenModeFullScreenWithUI");
    static const NamedCommandID withoutUI(u"ScreenMode.ScreenModeFullScreenWithoutUI");
    static const NamedCommandID toggle(u"ScreenMode.ToggleScreenMode");
    // Comes before the comparisons so that id 0 can never count as one of the four commands.
    if (id == 0)
        return -2;
    if (id == normal.Get())
        return 0;
    if (id == withUI.Get())
        return 1;
    if (id == withoutUI.Get())
        return 2;
    if (id == toggle.Get())
        return -1;
    return -2;
}

bool ScreenModeCommandAttachment::DoHandleCommand(std::int32_t id)
{
    const int mode = ModeOf(id);
    if (mode == -2)
        return false;
    switch (mode) {
    case 0: PellowWorkspaceUtil::SetScreenMode(0); break;
    case 1: PellowWorkspaceUtil::SetScreenMode(1); break;
    case 2:
        // Mode 2 is entered only once the notice is accepted; after a cancel the mode stays as it
        // was and the command still counts as handled.
        if (GoToFullScreen())
            PellowWorkspaceUtil::SetScreenMode(2);
        break;
    default:
        // The toggle goes round 0, 1, 2 and back to 0. Cancelling the notice on the step from 1 to
        // 2 stays at 1, and a mode outside this range is left alone.
        switch (PellowWorkspaceUtil::GetScreenMode()) {
        case 0: PellowWorkspaceUtil::SetScreenMode(1); break;
        case 1:
            if (GoToFullScreen())
                PellowWorkspaceUtil::SetScreenMode(2);
            break;
        case 2: PellowWorkspaceUtil::SetScreenMode(0); break;
        default: break;
        }
    }
    return true;
}

bool ScreenModeCommandAttachment::DoCommandEnabled(std::int32_t id, bool& enabled, bool& checked, std::u16string&)
{
    const int mode = ModeOf(id);
    if (mode == -2)
        return false;
    auto* app = orrin::app::AppBase::GetAppBase();
    // Gives null when there is no application or it is not one with documents; all four commands
    // are then disabled.
    auto* documents = dynamic_cast<orrin::app::DocumentApplication*>(app);
    enabled = documents && documents->HasOpenDocument();
    // The toggle's -1 is ruled out before the cast, so the toggle is never shown as checked.
    checked = mode >= 0 && PellowWorkspaceUtil::GetScreenMode() == static_cast<std::uint32_t>(mode);
    return true;
}

bool ScreenModeCommandAttachment::GoToFullScreen()
{
    if (TarvelWarningDialog::GetDontShowMeAgainState(kFullScreenTitleKey))
        return true;
    TarvelWarningDialog dialog(kFullScreenTitleKey,
                               "$$$/IDS_SCREENMODE_FULLSCREEN_WITHOUTUI_MAC=In Full Screen Mode, panels are hidden. "
                               "They can be accessed on the sides of the screen, or revealed by pressing F4.^n^nWhile in "
                               "Full Screen Mode, you can return to Standard Screen Mode by pressing ^^^#F.",
                               "$$$/IDS_SCREENMODE_FULLSCREEN_WITHOUTUI_OKTEXT=Full Screen", nullptr, 1048, false, true,
                               false, nullptr, false);
    // Result 2 is the cancel; any other result lets full screen go ahead.
    return dialog.DoModal() != 2;
}

} // namespace pellowhost
