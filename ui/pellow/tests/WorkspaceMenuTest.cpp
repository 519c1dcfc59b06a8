// Window > Workspaces on the model: the workspace items and their ids, the
// New, Delete and Reset dialogs driven by a script, the enabled states, the
// screen mode commands and the panel hider.
#include "ui/pellow/PellowPlatformMenuHelper.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <algorithm>
#include <fstream>
#include <set>

#include "Alerts/OptionalDialog.h"
#include "nubraui/controls/Dialog.h"
#include "nubraui/dialogs/MessageBox.h"
#include "orrin/Menus.h"
#include "revozodod/UTF.h"
#include "ui/pellow/PanelHider.h"
#include "ui/pellow/PellowWorkspaceUtil.h"
#include "ui/pellow/WorkspaceCommandAttachments.h"
#include "ui/pellow/WorkspacePaths.h"
#include "Debugger/vrex/VrexDebugManager.h"
#include "ui/pellow/tests/PanelHostTestSupport.h"

namespace pellowhost::testing {
namespace {

namespace fs = std::filesystem;
using nubraui::controls::UI_Dialog;
using nubraui::dialogs::UI_MessageBox;
using orrin::uisupport::Menu;
using orrin::uisupport::MenuItem;

// This folder is only read. SetUp copies two files out of it, so a test that renames
// Essentials.xml works on the copy in the app folder.
const fs::path kWsMenuShipped = KESTO_SHIPPED_WORKSPACES_DIR;

// The workspace functions hand out paths as UTF-16; passing them on as UTF-8 gives std::filesystem
// the narrow form it uses on POSIX systems.
fs::path WsMenuFs(const std::u16string& path)
{
    return fs::path(revozodod::utility::UTF16to8(path));
}

// Writes a minimal layout whose one variable is x, so the file's length follows the number of
// digits: x = 20 makes a file one byte shorter than x = 400. The reset test tells its files apart
// by that. The stream is a temporary and closes at the end of the statement, so the file is
// complete when the function returns.
void WsMenuWrite(const fs::path& path, int x)
{
    std::ofstream(path, std::ios::binary)
        << "<panelset><panelframe dock=\"floating\" x=\"" << x
        << "\" y=\"10\" width=\"200\" height=\"100\"><panelcontainer><panel id=\"tarvelalign\"/>"
           "</panelcontainer></panelframe></panelset>";
}

// The menu as text from the top: names, "-" for separators.
std::u16string WsMenuText(const Menu& menu)
{
    std::u16string text;
    for (int i = 0; i < menu.GetItemCount(); ++i) {
        const MenuItem& item = menu.GetItem(i);
        // The bar goes before each item but the first, and the star follows a checked item, so an
        // unchecked Classic and a checked Essentials read "Classic|Essentials*". Tests that look
        // at the top of the menu compare a prefix of this text, with a length counted from the
        // expected string.
        text += (i ? u"|" : u"") + (item.kind == MenuItem::Kind::kSeparator ? u"-" : item.text) +
                (item.checked ? u"*" : u"");
    }
    return text;
}

// Installs a script that answers modal dialogs for the length of a scope. The scripts capture
// locals of the test by reference, so those must be declared before the driver, which then goes
// first. The destructor sets no driver at all instead of the previous one, so two of these must
// not be nested.
struct WsMenuDriver {
    explicit WsMenuDriver(UI_Dialog::ScriptedDriver driver) { UI_Dialog::SetScriptedModalDriver(std::move(driver)); }
    ~WsMenuDriver() { UI_Dialog::SetScriptedModalDriver(nullptr); }
};

// Gives each test a menu wired to a manager, with the shipped Essentials workspace loaded and
// Classic beside it. The app folder stands for the in-built workspaces and the user folder begins
// without any, which several tests count on.
class WorkspaceMenuTest : public PanelHostTest {
protected:
    void SetUp() override
    {
        const char* root = std::getenv("KESTO_TEST_ROOT");
        ASSERT_NE(root, nullptr);
        // The variable is set before the base SetUp and before the first GetWorkspacePath, so
        // whatever reads it from here on finds the folder under the test root.
        setenv("KESTO_APP_DIR", (fs::path(root) / "app").c_str(), 1);
        PanelHostTest::SetUp();
        app = WsMenuFs(GetWorkspacePath(kConfigCommon));
        user = WsMenuFs(GetWorkspacePath(kConfigUser));
        // copy_file without options fails when its target exists, so the app folder has to start
        // without these two files.
        fs::copy_file(kWsMenuShipped / "Essentials.xml", app / "Essentials.xml");
        fs::copy_file(kWsMenuShipped / "Classic.xml", app / "Classic.xml");
        menu = std::make_shared<Menu>(u"WSMenu", u"Workspaces");
        // The three fixed items are in the menu before the helper is installed; workspace items
        // are later put above them. The text "Reset Workspace" is a start value, replaced by one
        // that names the current workspace.
        menu->AppendItem(u"Delete Workspace...", kDeleteID);
        menu->AppendItem(u"New Workspace...", kNewID);
        menu->AppendItem(u"Reset Workspace", kRevertID);
        manager->InstallMenuHelper(menu);
        ASSERT_TRUE(manager->LoadInitialPanelSet(u"Essentials.xml", true));
        // Built last because it takes the menu helper, which exists once InstallMenuHelper has
        // run. Its ids must be those of the three items above, or choosing an item would not reach
        // its action.
        commands = std::make_unique<PellowWorkspaceSaveCmdAttachment>(workspace.get(), manager->GetMenuHelper(),
                                                                      kNewID, kRevertID, kDeleteID);
    }
    void TearDown() override
    {
        // Ends the debug session that one test starts; the debug manager is a singleton, and a
        // session left in use would disable the items in the next test.
        CVrexDebugManager::Terminate();
        // The attachment was given the workspace and the menu helper as raw pointers, so it goes
        // before the base class takes those down.
        commands.reset();
        PanelHider::DeleteInstance();
        PanelHostTest::TearDown();
        unsetenv("KESTO_APP_DIR");
    }
    PellowPlatformMenuHelperBase& Helper() { return *manager->GetMenuHelper(); }
    // The id starts at 0, so 0 is what a test sees for a name without an item. The match is by
    // exact case: with a file called essentials.xml, "Essentials" gives 0.
    unsigned IdOf(const std::u16string& name)
    {
        unsigned id = 0;
        Helper().WorkspaceCmdForName(name, id);
        return id;
    }
    // Also expects the attachment to recognise the id, which is a separate answer from whether the
    // command is enabled. The check mark is passed on when the caller asks for it.
    bool Enabled(std::int32_t id, bool* checked = nullptr)
    {
        bool enabled = false, mark = false;
        std::u16string text;
        EXPECT_TRUE(commands->DoCommandEnabled(id, enabled, mark, text));
        if (checked)
            *checked = mark;
        return enabled;
    }

    // The same three ids go to the menu items and to the attachment; kRevertID belongs to the
    // Reset item.
    static constexpr std::int32_t kNewID = 30001, kRevertID = 30002, kDeleteID = 30003;
    fs::path app, user;
    std::shared_ptr<Menu> menu;
    std::unique_ptr<PellowWorkspaceSaveCmdAttachment> commands;
};

TEST_F(WorkspaceMenuTest, ItemsStandAboveTheFixedOnesAndReuseTheirIds)
{
    EXPECT_EQ(WsMenuText(*menu), u"Classic|Essentials*|-|Delete Workspace...|New Workspace...|Reset \"Essentials\"...");
    for (int x : {1, 2, 3})
        WsMenuWrite(user / ("User" + std::to_string(x) + ".xml"), x);
    // New files in the folder show up in three steps: drop the old lists, read the folders again,
    // then rebuild the items from the lists. The later tests that change files follow the same
    // order.
    manager->ClearWorkspaceLists();
    manager->PopulateUserWorkspaces();
    commands->UpdateSwitcherMenu();
    EXPECT_EQ(WsMenuText(*menu), u"User1|User2|User3|-|Classic|Essentials*|-|Delete Workspace...|New Workspace...|"
                                 u"Reset \"Essentials\"...");
    // Separators and the three fixed items fail IsWorkspaceCommand, which leaves three user
    // workspaces and two shipped ones. A set of five also shows that no two items share an id.
    std::set<unsigned> ids;
    for (int i = 0; i < menu->GetItemCount(); ++i)
        if (Helper().IsWorkspaceCommand(static_cast<unsigned>(menu->GetItem(i).commandID)))
            ids.insert(static_cast<unsigned>(menu->GetItem(i).commandID));
    ASSERT_EQ(ids.size(), 5u);
    // Three names after five take ids of the five; none is reserved anew.
    const std::int32_t next = orrin::uisupport::SyntheticCmdMgr::Get().GetNextCmdID();
    for (int x : {1, 2})
        fs::remove(user / ("User" + std::to_string(x) + ".xml"));
    manager->ClearWorkspaceLists();
    manager->PopulateUserWorkspaces();
    commands->UpdateSwitcherMenu();
    EXPECT_EQ(WsMenuText(*menu), u"User3|-|Classic|Essentials*|-|Delete Workspace...|New Workspace...|"
                                 u"Reset \"Essentials\"...");
    // The comparison relies on GetNextCmdID telling the next number without using it up. An equal
    // answer after the rebuild then means that no id was reserved in between.
    EXPECT_EQ(orrin::uisupport::SyntheticCmdMgr::Get().GetNextCmdID(), next);
    for (const char16_t* name : {u"Classic", u"Essentials", u"User3"})
        EXPECT_EQ(ids.count(IdOf(name)), 1u);
}

TEST_F(WorkspaceMenuTest, ALowerCaseInBuiltNameShowsLocalisedButIsFoundOnlyIgnoringCase)
{
    // The list takes its names from the files, so the rename gives the workspace the name
    // "essentials" while the menu still shows the localised "Essentials".
    fs::rename(app / "Essentials.xml", app / "essentials.xml");
    manager->ClearWorkspaceLists();
    manager->PopulateUserWorkspaces();
    commands->UpdateSwitcherMenu();
    EXPECT_EQ(WsMenuText(*menu).substr(0, 19), u"Classic|Essentials*");
    EXPECT_EQ(IdOf(u"Essentials"), 0u);
    ASSERT_NE(IdOf(u"essentials"), 0u);
    // Marking a workspace as active ignores case, unlike the lookup by name above: "ESSENTIALS"
    // checks the item stored as "essentials".
    Helper().NewActiveWorkspace(u"ESSENTIALS");
    EXPECT_EQ(Helper().GetCheckedCommand(), IdOf(u"essentials"));
}

TEST_F(WorkspaceMenuTest, AWorkspaceItemSavesTheCurrentOneFirstAndAForeignCommandNothing)
{
    EXPECT_FALSE(Helper().HandleCommand(12345));
    EXPECT_FALSE(commands->DoHandleCommand(12345));
    EXPECT_FALSE(fs::exists(user / "Essentials.xml"));
    // Leaving Essentials writes its layout to the user folder before Classic is loaded. The
    // refused id 12345 above must not have caused that save, hence the check for the file
    // beforehand.
    ASSERT_TRUE(commands->DoHandleCommand(static_cast<std::int32_t>(IdOf(u"Classic"))));
    EXPECT_TRUE(fs::exists(user / "Essentials.xml"));
    EXPECT_EQ(manager->GetCurrentPanelSet(), u"Classic");
    bool checked = false;
    EXPECT_TRUE(Enabled(static_cast<std::int32_t>(IdOf(u"Classic")), &checked));
    EXPECT_TRUE(checked);
    EXPECT_TRUE(Enabled(static_cast<std::int32_t>(IdOf(u"Essentials")), &checked));
    EXPECT_FALSE(checked);
    // The user folder now holds an Essentials.xml, yet the menu does not begin with a user
    // section: a saved copy of an in-built workspace is still listed under its in-built name.
    EXPECT_EQ(WsMenuText(*menu).substr(0, 19), u"Classic*|Essentials");
}

TEST_F(WorkspaceMenuTest, ADebugSessionDisablesEveryItem)
{
    // New and Reset are enabled beforehand, so their later state comes from the debug session.
    // Delete is off from the start, since there is no user workspace to remove.
    EXPECT_TRUE(Enabled(kNewID));
    EXPECT_TRUE(Enabled(kRevertID));
    EXPECT_FALSE(Enabled(kDeleteID)) << "no user workspace";
    CVrexDebugManager::Instance()->SetVREXInUse(true, nullptr);
    commands->UpdateSwitcherMenu();
    for (std::int32_t id : {kNewID, kRevertID, kDeleteID, static_cast<std::int32_t>(IdOf(u"Classic")),
                            static_cast<std::int32_t>(IdOf(u"Essentials"))})
        EXPECT_FALSE(Enabled(id)) << id;
    // The enabled flags stored in the menu items are a second copy of the state, written by
    // UpdateSwitcherMenu; the loop above asked the attachment instead. Separators are left out of
    // the check.
    for (int i = 0; i < menu->GetItemCount(); ++i)
        if (menu->GetItem(i).kind == MenuItem::Kind::kCommand) {
            EXPECT_FALSE(menu->GetItem(i).enabled) << i;
        }
}

TEST_F(WorkspaceMenuTest, NewWorkspaceAsksAgainAfterAForbiddenCharacterAndComesUpChecked)
{
    std::vector<std::u16string> seen;
    // The script runs once for each dialog and tells them apart by the input field; a dialog
    // without one is the note. The field's text is recorded before the size is tested, so size 1
    // means the first name dialog. That one gets "a/b", the note makes the size 2, and the
    // returning name dialog makes it 3 and gets "Mine".
    WsMenuDriver driver([&](UI_Dialog& dialog) {
        auto* field = dynamic_cast<nubraui::controls::UI_TextEdit*>(FindViewByID(dialog, "InputField"));
        if (!field) {
            seen.push_back(u"note: " + static_cast<UI_MessageBox&>(dialog).GetText().substr(0, 23));
            dialog.RequestDefault();
            return;
        }
        seen.push_back(field->GetText());
        field->UI_UserEditedText(seen.size() == 1 ? u"a/b" : u"Mine");
        dialog.RequestDefault();
    });
    ASSERT_TRUE(commands->DoHandleCommand(kNewID));
    // The third entry shows that the rejected name is offered again for correction instead of the
    // default name.
    EXPECT_EQ(seen, (std::vector<std::u16string>{u"Untitled Workspace", u"note: A workspace name cannot", u"a/b"}));
    EXPECT_TRUE(fs::exists(user / "Mine.xml"));
    // Two files are written: Mine.xml is the layout in use, and Mine without an extension is the
    // original that a reset goes back to.
    EXPECT_TRUE(fs::exists(user / "Mine"));
    // Had the slash been accepted, "a/b" would have been taken as a file b in a folder a.
    EXPECT_FALSE(fs::exists(user / "a"));
    EXPECT_EQ(manager->GetCurrentPanelSet(), u"Mine");
    EXPECT_EQ(WsMenuText(*menu).substr(0, 7), u"Mine*|-");
    EXPECT_TRUE(Enabled(kDeleteID));
}

TEST_F(WorkspaceMenuTest, ReplacingAnInBuiltNameAsksAndCancellingWritesNothing)
{
    // Refusal has to come first: accepting leaves Classic.xml in the user folder, and the check
    // that nothing was written could not hold after that.
    for (const bool yes : {false, true}) {
        SCOPED_TRACE(yes);
        std::u16string question;
        WsMenuDriver driver([&](UI_Dialog& dialog) {
            // The script types "Classic" into whichever name dialog comes up, so the test ends
            // only if refusing the replacement does not bring the name dialog back.
            if (auto* field = dynamic_cast<nubraui::controls::UI_TextEdit*>(FindViewByID(dialog, "InputField"))) {
                field->UI_UserEditedText(u"Classic");
                dialog.RequestDefault();
                return;
            }
            question = static_cast<UI_MessageBox&>(dialog).GetText();
            yes ? dialog.RequestDefault() : dialog.RequestCancel();
        });
        // The answer is true in both rounds, so it does not tell whether a workspace was made; the
        // file in the user folder does.
        EXPECT_TRUE(manager->NewPanelSet(nullptr));
        EXPECT_EQ(question, u"A workspace called \"Classic\" already exists.  Would you like to replace \"Classic\"?");
        EXPECT_EQ(fs::exists(user / "Classic.xml"), yes);
        // Replacing an in-built workspace means putting a user file of the same name beside it;
        // the shipped layout stays where it is.
        EXPECT_TRUE(fs::exists(app / "Classic.xml"));
    }
    EXPECT_EQ(manager->GetCurrentPanelSet(), u"Classic");
}

TEST_F(WorkspaceMenuTest, DeleteOffersTheUsersWorkspacesAndDeletesOnlyOnceConfirmed)
{
    // None yet: a note.
    std::u16string note;
    {
        WsMenuDriver driver([&](UI_Dialog& dialog) { note = static_cast<UI_MessageBox&>(dialog).GetText(); });
        EXPECT_FALSE(manager->ChooseDeleteWorkspace(nullptr));
    }
    EXPECT_EQ(note, u"No User workspaces Defined");

    WsMenuWrite(user / "Alpha.xml", 1);
    WsMenuWrite(user / "Beta.xml", 2);
    // A user workspace made through the dialog has this second file too, so Beta gets one in order
    // to show that deleting removes both.
    WsMenuWrite(user / "Beta", 3);
    manager->ClearWorkspaceLists();
    manager->PopulateUserWorkspaces();
    // Declining runs first because the confirmed round removes Beta, which both rounds have to
    // find in the popup.
    for (const bool confirm : {false, true}) {
        SCOPED_TRACE(confirm);
        std::vector<std::u16string> items;
        WsMenuDriver driver([&](UI_Dialog& dialog) {
            // Two dialogs follow each other: the one with the popup, then the confirmation. Both
            // are message boxes, so the popup is what tells them apart.
            if (auto* popup = dynamic_cast<nubraui::controls::UI_Popup*>(FindViewByID(dialog, "Workspaces Popup"))) {
                items = popup->GetItems();
                EXPECT_EQ(popup->GetValue(), 0);
                // The position of Beta is looked up because the order of the popup's items is not
                // part of the test; they are sorted before the comparison below for the same
                // reason.
                const auto beta = std::find(items.begin(), items.end(), u"Beta") - items.begin();
                popup->UI_UserChose(static_cast<std::size_t>(beta));
                static_cast<UI_MessageBox&>(dialog).GetSpecificButton(UI_MessageBox::kButtonOK)->Click();
                return;
            }
            auto& box = static_cast<UI_MessageBox&>(dialog);
            EXPECT_EQ(box.GetSpecificButton(UI_MessageBox::kButtonOK)->GetText(), u"Yes");
            confirm ? box.RequestDefault() : box.RequestCancel();
        });
        // True means that the command was handled, and a declined confirmation counts as handled
        // too.
        EXPECT_TRUE(commands->DoHandleCommand(kDeleteID));
        std::sort(items.begin(), items.end());
        EXPECT_EQ(items, (std::vector<std::u16string>{u"Alpha", u"Beta"}));
        EXPECT_EQ(fs::exists(user / "Beta.xml"), !confirm);
        EXPECT_EQ(fs::exists(user / "Beta"), !confirm);
    }
    EXPECT_TRUE(fs::exists(user / "Alpha.xml"));
    EXPECT_EQ(manager->GetUserWorkspaces(), (std::vector<std::u16string>{u"Alpha"}));
    EXPECT_EQ(WsMenuText(*menu).substr(0, 8), u"Alpha|-|");
}

TEST_F(WorkspaceMenuTest, ResetAsksWithTheDisplayNameAndDeclinedChangesNothing)
{
    // Mine.xml is the layout in use and Mine the original. With x = 400 against x = 20 they differ
    // by one byte, which is what the size checks below can see.
    WsMenuWrite(user / "Mine.xml", 400);
    WsMenuWrite(user / "Mine", 20);
    ASSERT_TRUE(manager->LoadPanelSetFromName(u"Mine", true));
    // Rewritten after the load, so the file on disk is no longer the one that was loaded. The
    // number still has three digits, so the file stays one byte longer than the original.
    WsMenuWrite(user / "Mine.xml", 900);
    const auto before = fs::file_size(user / "Mine.xml");
    for (const bool yes : {false, true}) {
        std::u16string question;
        WsMenuDriver driver([&](UI_Dialog& dialog) {
            question = static_cast<UI_MessageBox&>(dialog).GetText();
            yes ? dialog.RequestDefault() : dialog.RequestCancel();
        });
        EXPECT_EQ(commands->DoHandleCommand(kRevertID), true);
        EXPECT_EQ(question, u"Are you sure you want to reset 'Mine' to its original layout?");
        // Declined, the size must be the one from before; accepted, the file must have come down
        // to the length of Mine.
        if (!yes) {
            EXPECT_EQ(fs::file_size(user / "Mine.xml"), before);
        }
    }
    EXPECT_EQ(fs::file_size(user / "Mine.xml"), fs::file_size(user / "Mine"));
}

TEST_F(WorkspaceMenuTest, TheResetItemNamesTheCurrentWorkspace)
{
    // Found by its command id, since the text given in SetUp has been replaced by the time the
    // test runs.
    const int revert = menu->FindItemByCommand(kRevertID);
    EXPECT_EQ(menu->GetItemText(revert), u"Reset \"Essentials\"...");
}

// Counts what the framework tells the screen about the workspace target.
struct WsMenuPresenterSpy : PellowPresenter {
    void WidgetChanged(PELLOWWidgetRef widget) override
    {
        PELLOWWidgetRef target = nullptr;
        PELLOWGetWorkspaceTarget(&target);
        // The comparison counts as 0 or 1, so changes of other widgets leave the number alone. The
        // target is asked for at each call.
        targetChanges += widget == target;
    }
    void WidgetDestroyed(PELLOWWidgetRef) override {}
    void LayoutPerformed() override {}
    int targetChanges = 0;
};

TEST_F(WorkspaceMenuTest, ScreenModesChangeOnlyWhenTheyDifferAndTheNoticeCanStopFullScreen)
{
    auto& registry = orrin::uisupport::CommandRegistry::Get();
    struct Named {
        const char16_t* name;
        std::int32_t id;
    };
    Named names[] = {{u"ScreenMode.ScreenModeNormal", 0}, {u"ScreenMode.ScreenModeFullScreenWithUI", 0},
                     {u"ScreenMode.ScreenModeFullScreenWithoutUI", 0}, {u"ScreenMode.ToggleScreenMode", 0}};
    std::int32_t next = 36001;
    // The registry is shared by the whole process, so a name may already have an id, which is then
    // kept. Names without one are registered from 36001 upwards.
    for (Named& named : names) {
        named.id = registry.CommandIDForName(named.name);
        if (!named.id) {
            ASSERT_TRUE(registry.RegisterCommand(named.name, next));
            named.id = next++;
        }
    }
    ScreenModeCommandAttachment& modes = ScreenModeCommandAttachment::GetInstance();
    WsMenuPresenterSpy spy;
    // The spy is a local, so it has to be taken out again before the test returns.
    PELLOWSetPresenter(&spy);
    EXPECT_TRUE(modes.DoHandleCommand(names[0].id));
    EXPECT_EQ(spy.targetChanges, 0) << "the current mode asks nothing of the framework";
    // The toggle command steps through the modes 0, 1, 2 and back to 0. The notice guards the step
    // from 1 to 2, so this first step needs no dialog script.
    EXPECT_TRUE(modes.DoHandleCommand(names[3].id));
    EXPECT_EQ(PellowWorkspaceUtil::GetScreenMode(), 1u);
    EXPECT_EQ(spy.targetChanges, 1);
    {
        int notices = 0;
        WsMenuDriver driver([&](UI_Dialog& dialog) {
            ++notices;
            dialog.RequestCancel();
        });
        EXPECT_TRUE(modes.DoHandleCommand(names[3].id));
        EXPECT_EQ(notices, 1);
        EXPECT_EQ(PellowWorkspaceUtil::GetScreenMode(), 1u) << "cancelled: the toggle stays";
    }
    // Once the user chose not to see it again, the notice stays away.
    TarvelWarningDialog::SetDontShowMeAgainState(ScreenModeCommandAttachment::kFullScreenTitleKey, true);
    EXPECT_TRUE(modes.DoHandleCommand(names[3].id));
    EXPECT_EQ(PellowWorkspaceUtil::GetScreenMode(), 2u);
    // The step from 2 wraps round to 0, which also puts the shared mode back to normal for later
    // tests.
    EXPECT_TRUE(modes.DoHandleCommand(names[3].id));
    EXPECT_EQ(PellowWorkspaceUtil::GetScreenMode(), 0u);
    PELLOWSetPresenter(nullptr);
    // Each flag starts as the opposite of the expected answer, so the call has to write both.
    bool enabled = true, checked = false;
    std::u16string text;
    EXPECT_TRUE(modes.DoCommandEnabled(names[0].id, enabled, checked, text));
    EXPECT_FALSE(enabled) << "no open document";
    EXPECT_TRUE(checked);
    EXPECT_FALSE(modes.DoCommandEnabled(12345, enabled, checked, text));
}

struct WsMenuDocument : orrin::document::DocumentInterface {
    std::u16string GetTitle() const override { return u"doc"; }
};

// Stands in for the hider's own way of recognising a movie: the title decides, and no document at
// all counts as no movie.
bool WsMenuIsMovie(orrin::document::DocumentInterface* document)
{
    return document && document->GetTitle() == u"movie";
}

struct WsMenuMovie : orrin::document::DocumentInterface {
    std::u16string GetTitle() const override { return u"movie"; }
};

TEST_F(WorkspaceMenuTest, FloatingPanelsOverAMovieCloseExceptOutputAndReopenForADrawing)
{
    // Align and Output float over the movie's window, Info beside it.
    const fs::path layout = user / "Floating.xml";
    std::ofstream(layout, std::ios::binary)
        << "<panelset>"
           "<panelframe dock=\"floating\" x=\"100\" y=\"100\" width=\"200\" height=\"100\"><panelcontainer>"
           "<panel id=\"tarvelalign\"/></panelcontainer></panelframe>"
           "<panelframe dock=\"floating\" x=\"350\" y=\"100\" width=\"200\" height=\"100\"><panelcontainer>"
           "<panel id=\"tarveloutput\"/></panelcontainer></panelframe>"
           "<panelframe dock=\"floating\" x=\"900\" y=\"600\" width=\"200\" height=\"100\"><panelcontainer>"
           "<panel id=\"tarvelinfo\"/></panelcontainer></panelframe></panelset>";
    ASSERT_TRUE(manager->LoadPanelSet(revozodod::utility::UTF8to16(layout.string()), true, false, true));
    PanelRef align = manager->GetPanel(kAlignPanel), output = manager->GetPanel(kOutputPanel),
             info = manager->GetPanel(kInfoPanel);
    ASSERT_TRUE(align && output && info);
    ASSERT_TRUE(align->IsFloating() && output->IsFloating() && info->IsFloating());
    // The movie covers 50 to 650 across and 50 to 350 down. Align spans 100 to 300 and Output 350
    // to 550, both inside it; Info starts at 900 across and 600 down, clear of it.
    const PELLOWRect movie{50, 50, 600, 300};
    // Closing works on whole tab groups, so Info has to sit in another group than Align to be able
    // to stay open.
    ASSERT_FALSE(info->GetPellowTabGroup() == align->GetPellowTabGroup());
    // Installed before any document message is sent, because the hider decides by this function
    // whether to reopen its panels.
    PanelHider::SetMovieDocumentTest(&WsMenuIsMovie);
    PanelHider& hider = PanelHider::GetInstance();
    hider.HideObscurringPanels(movie);
    // The closed groups are remembered as the list to reopen later. Output lies over the movie as
    // well, but is missing from the list because it is exempt.
    EXPECT_EQ(hider.GetClosedGroups(), (std::vector<PELLOWWidgetRef>{align->GetPellowTabGroup()}));
    EXPECT_FALSE(manager->IsPanelShown(align));
    EXPECT_TRUE(manager->IsPanelShown(output));
    EXPECT_TRUE(manager->IsPanelShown(info));

    auto& notifier = orrin::app::DocumentApplication::GetDocStatusNotifier();
    WsMenuMovie anotherMovie;
    notifier.BroadcastMessage(orrin::app::DocStatusMessage(orrin::app::DocStatusMessage::kBecameActive, &anotherMovie));
    EXPECT_FALSE(manager->IsPanelShown(align)) << "another movie keeps them closed";
    WsMenuDocument drawing;
    // A document that is not a movie brings the remembered groups back and empties the list, so a
    // further message has nothing left to reopen.
    notifier.BroadcastMessage(orrin::app::DocStatusMessage(orrin::app::DocStatusMessage::kBecameActive, &drawing));
    EXPECT_TRUE(manager->IsPanelShown(align));
    EXPECT_TRUE(hider.GetClosedGroups().empty());
    PanelHider::SetMovieDocumentTest(nullptr);
}

} // namespace
} // namespace pellowhost::testing

namespace pellowhost::testing {
namespace {

TEST_F(WorkspaceMenuTest, SetCurrentWorkspaceGoesThroughTheCommandChain)
{
    orrin::uisupport::CommandHandler handler;
    // The name is turned into a command and sent through the router, so the attachment has to hang
    // on the application handler. Without that link the switch to Classic would find nobody to
    // carry it out.
    handler.AddAttachment(commands.get());
    orrin::uisupport::CommandRouter::Get().SetApplicationHandler(&handler);
    PellowWorkspaceUtil::SetCurrentWorkspace(u"Nowhere");
    EXPECT_EQ(manager->GetCurrentPanelSet(), u"Essentials");
    PellowWorkspaceUtil::SetCurrentWorkspace(u"Classic");
    EXPECT_EQ(manager->GetCurrentPanelSet(), u"Classic");
    // The handler is a local and the attachment belongs to the fixture, so both links are undone
    // before either of them goes away.
    orrin::uisupport::CommandRouter::Get().SetApplicationHandler(nullptr);
    handler.RemoveAttachment(commands.get());
    // Without an active document the tab selection does nothing and answers true.
    EXPECT_TRUE(PellowWorkspaceUtil::SelectNextTab());
    EXPECT_TRUE(PellowWorkspaceUtil::SelectPrevTab());
}

} // namespace
} // namespace pellowhost::testing
