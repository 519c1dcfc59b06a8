// Workspace files: which one is current, the lists, new, replace, delete,
// reset, and the shipped workspaces.
#include "ui/pellow/PanelManager.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "revozodod/UTF.h"
#include "ui/pellow/PanelXMLSerializer.h"
#include "ui/pellow/WorkspacePaths.h"
#include "ui/pellow/tests/PanelHostTestSupport.h"

namespace pellowhost::testing {
namespace {

namespace fs = std::filesystem;

// Goes through UTF-8 because the manager's paths are UTF-16 and the tests work with
// std::filesystem.
fs::path PanelSetsFs(const std::u16string& path)
{
    return fs::path(revozodod::utility::UTF16to8(path));
}

// Binary mode keeps the bytes as they are, so a stray newline shows up in a comparison. A file
// that does not open reads as an empty string, so a test that must tell missing from empty asks
// fs::exists.
std::string PanelSetsRead(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void PanelSetsWrite(const fs::path& path, const std::string& text)
{
    // The temporary stream closes at the end of this statement, so the text is written out before
    // the manager reads the file. An existing file is replaced.
    std::ofstream(path, std::ios::binary) << text;
}

const fs::path kPanelSetsShipped = KESTO_SHIPPED_WORKSPACES_DIR;

// A layout of one floating Align panel, marked by its x so tests can tell
// files apart.
std::string PanelSetsLayout(int x)
{
    return "<panelset><panelframe dock=\"floating\" x=\"" + std::to_string(x) +
           "\" y=\"10\" width=\"200\" height=\"100\"><panelcontainer><panel id=\"tarvelalign\"/>"
           "</panelcontainer></panelframe></panelset>";
}

// Gives each test its own application folder holding one workspace, Essentials.xml, next to the
// user and localised folders. Tests write whatever other files they need.
class PanelSetsTest : public PanelHostTest {
protected:
    void SetUp() override
    {
        const char* root = std::getenv("KESTO_TEST_ROOT");
        ASSERT_NE(root, nullptr);
        // Set before the base fixture runs and before the paths below are asked for, so that both
        // see the test's application folder.
        setenv("KESTO_APP_DIR", (fs::path(root) / "app").c_str(), 1);
        PanelHostTest::SetUp();
        app = PanelSetsFs(GetWorkspacePath(kConfigCommon));
        user = PanelSetsFs(GetWorkspacePath(kConfigUser));
        localised = PanelSetsFs(GetWorkspacePath(kConfigInstalledLanguage));
        fs::copy_file(kPanelSetsShipped / "Essentials.xml", app / "Essentials.xml");
    }
    void TearDown() override
    {
        // The base fixture is taken down first, while the application folder is still set.
        PanelHostTest::TearDown();
        unsetenv("KESTO_APP_DIR");
    }

    // These paths end in a separator, as GetWorkspacePath is joined directly with file names
    // elsewhere. One parent_path() therefore only drops the separator, and it takes two to reach
    // the folder above.
    fs::path app, user, localised;
};

TEST_F(PanelSetsTest, TheCurrentWorkspaceIsAPlainFileNameInCurrentTxt)
{
    // The name written and the name cached are derived separately. "Old.Layout" gets .xml added
    // for current.txt, while the cache drops its last extension and holds "Old". The check for
    // .xml minds case, so "Mine.XML" is written as "Mine.XML.xml".
    const struct {
        std::u16string name;
        std::string written;
        std::u16string cached;
    } accepted[] = {
        {u"Old.Layout", "Old.Layout.xml", u"Old"},
        {u"Mine.xml", "Mine.xml", u"Mine"},
        {u"Mine.XML", "Mine.XML.xml", u"Mine"},
    };
    for (const auto& c : accepted) {
        SCOPED_TRACE(revozodod::utility::UTF16to8(c.name));
        EXPECT_TRUE(manager->SetCurrentPanelSet(c.name));
        EXPECT_EQ(PanelSetsRead(user / "current.txt"), c.written);
        EXPECT_EQ(manager->GetCurrentPanelSet(), c.cached);
    }
    // A refused name must change neither current.txt nor the cached name, so both still hold the
    // values from the last accepted row.
    for (const std::u16string name : {u"", u"../x", u"a/b", u"a\\b", u".."}) {
        SCOPED_TRACE(revozodod::utility::UTF16to8(name));
        EXPECT_FALSE(manager->SetCurrentPanelSet(name));
        EXPECT_EQ(PanelSetsRead(user / "current.txt"), "Mine.XML.xml");
        EXPECT_EQ(manager->GetCurrentPanelSet(), u"Mine");
    }
}

// Runs the fixture above once for each text put into current.txt.
class PanelSetsCurrentTxtTest : public PanelSetsTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(PanelSetsCurrentTxtTest, ACurrentTxtNamingAnythingButAFileNameLoadsTheDefault)
{
    // A file the path would reach if it were followed.
    PanelSetsWrite(user.parent_path().parent_path() / "x.xml", PanelSetsLayout(77));
    PanelSetsWrite(user / "current.txt", GetParam());
    // The text is rejected on reading, before any load, and gives an empty name.
    EXPECT_EQ(manager->GetCurrentPanelSet(), u"");
    ASSERT_TRUE(manager->LoadInitialPanelSet(u"Essentials.xml", true));
    EXPECT_EQ(manager->GetCurrentPanelSet(), u"Essentials");
    // The load also repairs current.txt, so the next start reads a usable name.
    EXPECT_EQ(PanelSetsRead(user / "current.txt"), "Essentials.xml");
    // The two panels tell the files apart: Essentials holds the tools panel, while the planted
    // x.xml holds only the Align panel.
    EXPECT_TRUE(manager->GetPanel(kToolsPanel));
    EXPECT_FALSE(manager->GetPanel(kAlignPanel));
}

// "x.xml\n" differs from a good name only by its newline, which shows that the text is not trimmed
// into a valid one. The empty string stands for an empty current.txt.
INSTANTIATE_TEST_SUITE_P(Texts, PanelSetsCurrentTxtTest,
                         ::testing::Values("../x.xml", "Workspace/../../x.xml", "/etc/x.xml", "x.xml\n", "", ".."));

TEST_F(PanelSetsTest, TheStartUpLoadTakesTheUsersCopyFirst)
{
    PanelSetsWrite(app / "Mine.xml", PanelSetsLayout(5));
    PanelSetsWrite(user / "Mine.xml", PanelSetsLayout(33));
    PanelSetsWrite(user / "current.txt", "Mine.xml");
    // Before a load the name is the text of current.txt, with its extension. After the load it is
    // the cached form "Mine".
    EXPECT_EQ(manager->GetCurrentPanelSet(), u"Mine.xml");
    ASSERT_TRUE(manager->LoadInitialPanelSet(u"Essentials.xml", true));
    EXPECT_TRUE(manager->HasCurrentPanelSet());
    EXPECT_EQ(manager->GetCurrentPanelSet(), u"Mine");
    ASSERT_TRUE(manager->GetPanel(kAlignPanel));
    ASSERT_NE(manager->GetSavedContainerState(), nullptr);
    // A layout that does not read leaves the panels and answers false.
    PanelSetsWrite(user / "Broken.xml", "<panelset><panelframe>");
    EXPECT_FALSE(manager->LoadPanelSet(GetWorkspacePath(kConfigUser) + u"Broken.xml", true, false, true));
    EXPECT_FALSE(manager->LoadPanelSet(GetWorkspacePath(kConfigUser) + u"Missing.xml", true, false, true));
    // Both failed loads must leave the panels, the current name and the loading flag as they were.
    // A flag left on would make the manager look busy from then on.
    EXPECT_TRUE(manager->GetPanel(kAlignPanel));
    EXPECT_EQ(manager->GetCurrentPanelSet(), u"Mine");
    EXPECT_FALSE(manager->IsLoading());
}

// The user's copy of the current workspace as a crash, a full disk or an
// editor may leave it: the start does not end up without panels, it takes
// the shipped layout, says nothing, and the copy is written anew at the end.
TEST_F(PanelSetsTest, AStartWhoseCurrentWorkspaceDoesNotLoadTakesTheShippedLayout)
{
    const std::string shipped = PanelSetsRead(app / "Essentials.xml");
    // The "not XML" row gives its length, 17, because the text holds two NUL bytes. Built from the
    // pointer alone, the string would end after 8 bytes.
    const struct {
        const char* name;
        std::string text;
    } copies[] = {
        {"cut short", shipped.substr(0, shipped.size() / 2)},
        {"empty", ""},
        {"not XML", std::string("\x89PNG\r\n\x1a\n\0\0garbage", 17)},
        {"another root", "<layout><panelframe dock=\"left\"/></layout>"},
        {"no frame", "<panelset><application rect=\"0 0 800 600\"/></panelset>"},
        {"only panels nobody knows",
         "<panelset><panelframe dock=\"left\"><panelcontainer><panel id=\"nosuchpanel\"/></panelcontainer>"
         "</panelframe></panelset>"},
    };
    // Two names times six damaged copies make twelve starts. Mine.xml has no shipped counterpart,
    // so its rows show that the fallback is Essentials and not a shipped file of the same name.
    for (const char* current : {"Essentials.xml", "Mine.xml"})
        for (const auto& copy : copies) {
            SCOPED_TRACE(std::string(current) + ", " + copy.name);
            // A new manager makes each pass a real start. It is replaced before the files are
            // written, because destroying a manager with a loaded workspace writes the user's
            // copy.
            PanelManager::DestroyInstance();
            manager = &PanelManager::Instance();
            PanelSetsWrite(user / current, copy.text);
            PanelSetsWrite(user / "current.txt", current);
            ASSERT_TRUE(workspace->LoadInitialPanelSet());
            EXPECT_TRUE(manager->HasCurrentPanelSet());
            // The fallback also changes the current workspace, so a damaged Mine.xml is not what
            // the quit writes to.
            EXPECT_EQ(manager->GetCurrentPanelSet(), u"Essentials");
            EXPECT_TRUE(manager->GetPanel(kToolsPanel));
            EXPECT_TRUE(manager->GetPanel(kPropertiesPanel));
            EXPECT_EQ(PanelSetsRead(user / "current.txt"), "Essentials.xml");
            // The quit writes the layout shown into the user's copy.
            PanelManager::DestroyInstance();
            manager = &PanelManager::Instance();
            // Reading the file back shows that it parses again and names the tools panel, which
            // holds for none of the damaged texts that replaced the whole layout.
            auto saved = PanelXMLSerializer().LoadFromXMLfile(GetWorkspacePath(kConfigUser) + u"Essentials.xml", 1);
            EXPECT_TRUE(saved && saved->GetInfo(kToolsPanel)) << "the user's copy written anew";
            // Without this, the good Essentials.xml written by the quit would be found by the
            // later Mine.xml passes, which are meant to fall back to the shipped file. Removing a
            // file that is not there is no error.
            fs::remove(user / "Essentials.xml");
            fs::remove(user / "Mine.xml");
        }
    // Switching to a workspace that names no panel leaves the panels shown.
    ASSERT_TRUE(manager->LoadPanelSetFromName(u"Essentials", true));
    PanelSetsWrite(user / "Empty.xml", "<panelset/>");
    EXPECT_FALSE(manager->LoadPanelSet(GetWorkspacePath(kConfigUser) + u"Empty.xml", true, false, true));
    EXPECT_TRUE(manager->GetPanel(kToolsPanel));
    EXPECT_EQ(manager->GetCurrentPanelSet(), u"Essentials");
    EXPECT_FALSE(manager->IsLoading());
}

TEST_F(PanelSetsTest, ListsKeepInBuiltNamesFirstAndUserNamesWithoutCaseDuplicates)
{
    // Removes the shipped file so that the counts below come only from the names written here.
    fs::remove(app / "Essentials.xml");
    for (const char* name : {"B.xml", "a.xml", "Notes.XML", "readme.txt"})
        PanelSetsWrite(app / name, PanelSetsLayout(1));
    for (const char* name : {"c.xml", "b.xml", "C", "Other.Xml"})
        PanelSetsWrite(user / name, PanelSetsLayout(1));
    for (const char* name : {"C.xml", "d.xml"})
        PanelSetsWrite(localised / name, PanelSetsLayout(1));
    // From the application folder a and B are taken; Notes.XML and readme.txt fail the exact .xml
    // ending. From the user folder c is taken, while b repeats B, and C and Other.Xml lack the
    // ending. From the localised folder d is taken and C repeats c. That gives two in-built and
    // two user names.
    manager->PopulateUserWorkspaces();
    EXPECT_EQ(manager->GetNumberInBuiltWorkspaces(), 2u);
    EXPECT_EQ(manager->GetNumberUserWorkspaces(), 2u);
    std::vector<std::u16string> names;
    manager->GetWorkspaceNames(names);
    // The order matters: in-built names come first and sort without regard to case, a before B.
    // The user names follow as d, c, so they are not in the same ascending order.
    EXPECT_EQ(names, (std::vector<std::u16string>{u"a", u"B", u"d", u"c"}));
    // Removal ignores case as well, so "D" takes out d, and the second call finds nothing.
    EXPECT_TRUE(manager->RemoveFromWorkspaceList(u"D"));
    EXPECT_FALSE(manager->RemoveFromWorkspaceList(u"D"));
    EXPECT_EQ(manager->GetNumberUserWorkspaces(), 1u);
    // A listed name resolves to the folder that holds it, be it the user, localised or application
    // folder. An empty name, or one with a folder part, gives an empty path.
    EXPECT_EQ(manager->FindWorkspace(u"c.xml"), GetWorkspacePath(kConfigUser) + u"c.xml");
    EXPECT_EQ(manager->FindWorkspace(u"d.xml"), GetWorkspacePath(kConfigInstalledLanguage) + u"d.xml");
    EXPECT_EQ(manager->FindWorkspace(u"a.xml"), GetWorkspacePath(kConfigCommon) + u"a.xml");
    EXPECT_EQ(manager->FindWorkspace(u"../Workspace/a.xml"), u"");
    EXPECT_EQ(manager->FindWorkspace(u""), u"");
}

TEST_F(PanelSetsTest, ANewWorkspaceGoesToTheUserFolderAndAnExistingNameAsksFirst)
{
    ASSERT_TRUE(manager->LoadPanelSetFromName(u"Essentials", true));
    const std::string shipped = PanelSetsRead(app / "Essentials.xml");
    int asked = 0;
    // Declined: handled, nothing written.
    EXPECT_TRUE(manager->SaveNewPanelSet(u"Essentials", [&] { return ++asked, false; }));
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(fs::exists(user / "Essentials.xml"));
    // Confirmed: the user's copy and its original; the shipped file stays.
    EXPECT_TRUE(manager->SaveNewPanelSet(u"Essentials", [&] { return ++asked, true; }));
    EXPECT_EQ(asked, 2);
    EXPECT_TRUE(fs::exists(user / "Essentials.xml"));
    // The file without an extension is the original that RevertCurrentPanelSet later copies back,
    // so a new workspace needs both files.
    EXPECT_TRUE(fs::exists(user / "Essentials"));
    EXPECT_EQ(PanelSetsRead(app / "Essentials.xml"), shipped);
    // A fresh name asks nothing and becomes current and listed.
    EXPECT_TRUE(manager->SaveNewPanelSet(u"Old.Layout", [&] { return ++asked, true; }));
    EXPECT_EQ(asked, 2);
    EXPECT_TRUE(fs::exists(user / "Old.Layout.xml"));
    EXPECT_TRUE(fs::exists(user / "Old.Layout"));
    EXPECT_EQ(PanelSetsRead(user / "current.txt"), "Old.Layout.xml");
    // The cached name keeps its dot here, whereas SetCurrentPanelSet(u"Old.Layout") caches "Old".
    EXPECT_EQ(manager->GetCurrentPanelSet(), u"Old.Layout");
    std::vector<std::u16string> names;
    manager->GetWorkspaceNames(names);
    // Essentials is listed once although the user now has a copy of it too.
    EXPECT_EQ(names, (std::vector<std::u16string>{u"Essentials", u"Old.Layout"}));
    // A name that is not a file name writes nothing.
    EXPECT_FALSE(manager->SaveNewPanelSet(u"../Escape", [] { return true; }));
    // Two steps up from the user path, with its closing separator, is the folder that "../Escape"
    // would reach.
    EXPECT_FALSE(fs::exists(user.parent_path().parent_path() / "Escape.xml"));
}

TEST_F(PanelSetsTest, DeletingRemovesOnlyUserFilesAndTheCurrentOneLoadsEssentials)
{
    ASSERT_TRUE(manager->LoadPanelSetFromName(u"Essentials", true));
    // A null callback is accepted here because the name is new and there is nothing to ask.
    ASSERT_TRUE(manager->SaveNewPanelSet(u"Mine", nullptr));
    PanelSetsWrite(localised / "Shared.xml", PanelSetsLayout(1));
    // Shared.xml was written behind the manager's back, so the lists are cleared and read again.
    // The count of two is Mine and Shared.
    manager->ClearWorkspaceLists();
    manager->PopulateUserWorkspaces();
    ASSERT_EQ(manager->GetNumberUserWorkspaces(), 2u);
    // Listed from the localised application folder: not the user's to delete.
    manager->DeleteUserWorkspace(u"Shared");
    EXPECT_TRUE(fs::exists(localised / "Shared.xml"));
    // The entry leaves the list even though its file stays on disk.
    EXPECT_EQ(manager->GetNumberUserWorkspaces(), 1u);
    ASSERT_EQ(manager->GetCurrentPanelSet(), u"Mine");
    // Deleting the current workspace removes both of its files and then loads Essentials, so the
    // manager is not left pointing at a deleted file.
    manager->DeleteUserWorkspace(u"Mine");
    EXPECT_FALSE(fs::exists(user / "Mine.xml"));
    EXPECT_FALSE(fs::exists(user / "Mine"));
    EXPECT_EQ(manager->GetNumberUserWorkspaces(), 0u);
    EXPECT_EQ(manager->GetCurrentPanelSet(), u"Essentials");
    EXPECT_EQ(PanelSetsRead(user / "current.txt"), "Essentials.xml");
    EXPECT_TRUE(manager->GetPanel(kToolsPanel));
}

TEST_F(PanelSetsTest, ResetPutsTheOriginalBack)
{
    // With no workspace loaded there is nothing to reset.
    EXPECT_FALSE(manager->RevertCurrentPanelSet());
    // The x values mark the three versions: 400 is loaded, 900 stands for a later save, and 20 is
    // the original. After the reset Mine.xml must read 20.
    PanelSetsWrite(user / "Mine.xml", PanelSetsLayout(400));
    PanelSetsWrite(user / "Mine", PanelSetsLayout(20));
    ASSERT_TRUE(manager->LoadPanelSetFromName(u"Mine", true));
    PanelSetsWrite(user / "Mine.xml", PanelSetsLayout(900));
    ASSERT_TRUE(manager->RevertCurrentPanelSet());
    EXPECT_EQ(PanelSetsRead(user / "Mine.xml"), PanelSetsLayout(20));
    // No temporary file may stay behind in the user folder.
    EXPECT_FALSE(fs::exists(user / "Mine.xml.tmp"));
    // An in-built workspace resets to the shipped file; the user's copy stays.
    ASSERT_TRUE(manager->LoadPanelSetFromName(u"Essentials", true));
    PanelSetsWrite(user / "Essentials.xml", PanelSetsLayout(900));
    ASSERT_TRUE(manager->RevertCurrentPanelSet());
    // The copy still holds x 900, so the reset neither overwrote nor deleted it. That copy names
    // only the Align panel, so the tools panel comes from the shipped layout.
    EXPECT_EQ(PanelSetsRead(user / "Essentials.xml"), PanelSetsLayout(900));
    EXPECT_TRUE(manager->GetPanel(kToolsPanel));
}

TEST_F(PanelSetsTest, SavingOverAWorkspaceKeepsTheOldFileWhenTheFolderIsGone)
{
    ASSERT_TRUE(manager->LoadPanelSetFromName(u"Essentials", true));
    // Saving does not create a missing folder; it answers false. The next save, into the existing
    // folder, must still work.
    EXPECT_FALSE(manager->SavePanelSet(GetWorkspacePath(kConfigUser) + u"missing/Mine.xml"));
    ASSERT_TRUE(manager->SavePanelSet(GetWorkspacePath(kConfigUser) + u"Mine.xml"));
    auto state = PanelXMLSerializer().LoadFromXMLfile(GetWorkspacePath(kConfigUser) + u"Mine.xml", 0xFFFFFFFFu);
    ASSERT_TRUE(state);
    EXPECT_TRUE(state->GetInfo(kToolsPanel));
}

// The shipped workspaces read, and put the panels where they belong.
TEST_F(PanelSetsTest, ShippedWorkspacesReadBack)
{
    // Lists some panels of each file with the dock bar each must be in. The files are read
    // straight from the shipped folder, without the manager.
    const struct {
        const char* file;
        std::vector<std::pair<ITabType, std::int32_t>> places;
    } cases[] = {
        {"Essentials.xml",
         {{kToolsPanel, kDockBarLeft},
          {kTimelinePanel, kDockBarBottom},
          {kOutputPanel, kDockBarBottom},
          {kPropertiesPanel, kDockBarRight},
          {kLibraryPanel, kDockBarRight}}},
        {"Classic.xml",
         {{kToolsPanel, kDockBarLeft},
          {kTimelinePanel, kDockBarTop},
          {kPropertiesPanel, kDockBarBottom},
          {kLibraryPanel, kDockBarRight}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        auto state = PanelXMLSerializer().LoadFromXMLfile(
            revozodod::utility::UTF8to16((kPanelSetsShipped / c.file).string()), 0xFFFFFFFFu);
        ASSERT_TRUE(state);
        EXPECT_TRUE(state->appMaximized);
        // Each listed panel must have a record that is docked, not floating, on the expected side.
        // The pointer is checked first because the checks after it read through it.
        for (const auto& [id, dock] : c.places) {
            SCOPED_TRACE(id);
            const ContainerStateInfo* info = state->GetInfo(id);
            ASSERT_NE(info, nullptr);
            EXPECT_EQ(info->dockBarId, dock);
            EXPECT_FALSE(info->floating);
        }
    }
}

} // namespace
} // namespace pellowhost::testing

namespace pellowhost::testing {
namespace {

TEST_F(PanelSetsTest, TheWorkspaceStartsInEssentialsAndWithoutAnyFileWithTheRequiredPanels)
{
    // The test names no workspace itself, and the start settles on Essentials.
    ASSERT_TRUE(workspace->LoadInitialPanelSet());
    EXPECT_EQ(manager->GetCurrentPanelSet(), u"Essentials");
    EXPECT_TRUE(manager->HasCurrentPanelSet());
    EXPECT_TRUE(manager->GetPanel(kToolsPanel));
    EXPECT_TRUE(manager->GetPanel(kOutputPanel));
}

TEST_F(PanelSetsTest, WithoutAnyWorkspaceFileTheRequiredPanelsStillCome)
{
    // Takes away the one workspace the fixture provides, so there is no file left to fall back to.
    fs::remove(app / "Essentials.xml");
    ASSERT_TRUE(workspace->LoadInitialPanelSet());
    // The start still succeeds, but no workspace counts as current. The tools panel is absent
    // because it comes from a workspace file and is not a required panel.
    EXPECT_FALSE(manager->HasCurrentPanelSet());
    EXPECT_FALSE(manager->GetPanel(kToolsPanel));
    for (ITabType id : kRequiredPanels)
        EXPECT_TRUE(manager->GetPanel(id)) << id;
}

} // namespace
} // namespace pellowhost::testing

namespace pellowhost::testing {
namespace {

TEST_F(PanelSetsTest, TheArrangementAtTheEndGoesIntoTheUsersCopyOfTheCurrentWorkspace)
{
    // Kept for comparison, since the save at the end must leave the shipped file byte for byte the
    // same.
    const std::string shipped = PanelSetsRead(app / "Essentials.xml");
    ASSERT_TRUE(manager->LoadPanelSetFromName(u"Essentials", true));
    // Essentials gives the Align panel no place in a dock, so it comes up floating. It is the
    // change the saved copy must contain.
    ASSERT_TRUE(manager->ShowPanel(kAlignPanel, PanelManager::kShow));
    PanelManager::DestroyInstance();
    // The instance is gone, so the fixture's pointer is cleared until a new one is made.
    manager = nullptr;
    EXPECT_EQ(PanelSetsRead(app / "Essentials.xml"), shipped);
    auto state = PanelXMLSerializer().LoadFromXMLfile(GetWorkspacePath(kConfigUser) + u"Essentials.xml", 0xFFFFFFFFu);
    ASSERT_TRUE(state);
    ASSERT_NE(state->GetInfo(kAlignPanel), nullptr);
    EXPECT_TRUE(state->GetInfo(kAlignPanel)->floating);
    ASSERT_NE(state->GetInfo(kToolsPanel), nullptr);
    // The saved copy is the whole arrangement, not just the change, so the tools panel is still on
    // the left.
    EXPECT_EQ(state->GetInfo(kToolsPanel)->dockBarId, kDockBarLeft);
    // The next start takes the user's copy.
    manager = &PanelManager::Instance();
    ASSERT_TRUE(manager->LoadInitialPanelSet(u"Essentials.xml", true));
    EXPECT_TRUE(manager->GetPanel(kAlignPanel));
}

TEST_F(PanelSetsTest, NothingIsSavedAtTheEndWithoutALoadedPanelSet)
{
    PanelSetsWrite(user / "current.txt", "Mine.xml");
    // Reading the name from current.txt is not the same as loading it. Only a loaded workspace is
    // written at the end, so no Mine.xml may appear.
    EXPECT_EQ(manager->GetCurrentPanelSet(), u"Mine.xml");
    PanelManager::DestroyInstance();
    manager = nullptr;
    for (const auto& entry : fs::directory_iterator(user))
        EXPECT_EQ(entry.path().filename(), "current.txt");
}

} // namespace
} // namespace pellowhost::testing
