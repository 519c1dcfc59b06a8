// The player tabs without a screen: the SWF player tab loads one movie for
// its life and keeps its path with the panel state; the Test Movie tab opens
// with the stage's size, centred on the main window or where the movie's
// window was last, and is kept on its monitor.
#include "ui/tabs/KestoPlayerTab.h"
#include "ui/tabs/SWFPanel.h"
#include "ui/tabs/DocumentTabKinds.h"
#include "ui/tabs/StartPageTab.h"
#include "ui/tabs/TestMovieTab.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include "AppFramework/SketchDocStage.h"
#include "TestMovie/standin/FramePlayer.h"
#include "revozodod/UTF.h"
#include "AppDocuments/KsDocument.h"
#include "shell/tests/ShellTestSupport.h"
#include "ui/pellow/PanelManager.h"
#include "ui/pellow/PellowWorkspace.h"
#include "ui/pellow/PellowWorkspaceUtil.h"
#include "ui/pellow/SwfExtensionPanels.h"
#include "ui/pellow/PanelFactory.h"
#include "ui/swfviewer/KestoPlayerInstance.h"

namespace {

// 200 by 200 pixels on white: a 100-pixel square of #CC2222 at (50, 50).
const std::vector<std::uint8_t> kPlayerTabsMovie = {
    0x46, 0x57, 0x53, 0x06, 0x4e, 0x00, 0x00, 0x00, 0x78, 0x00, 0x01, 0xf4, 0x00, 0x00, 0x07, 0xd0, 0x00, 0x00, 0x0c,
    0x01, 0x00, 0x43, 0x02, 0xff, 0xff, 0xff, 0xa2, 0x00, 0x01, 0x00, 0x78, 0x00, 0x00, 0xfa, 0x00, 0x00, 0x03, 0xe8,
    0x00, 0x01, 0x00, 0xcc, 0x22, 0x22, 0x00, 0x10, 0x15, 0xa0, 0x00, 0x00, 0x07, 0xb0, 0xfa, 0x1d, 0xa7, 0xd0, 0xec,
    0xc1, 0x87, 0x6e, 0x0c, 0x00, 0x8a, 0x06, 0x06, 0x01, 0x00, 0x01, 0x00, 0x1a, 0x3e, 0x81, 0xf4, 0x00, 0x40, 0x00,
    0x00, 0x00};

// Gives the tests fixed screens and a folder for their movies. The main window is 1000 by 800 at
// (100, 100), so its centre is (600, 500), and every rectangle is said to lie on a monitor of 1400
// by 900 at the origin; the expected positions in the tests follow from these numbers. Remembered
// window positions are static in TestMovieTab and are cleared before each test, or a window moved
// in one test would decide where the next one opens.
class PlayerTabsTest : public kestotest::AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        const char* root = std::getenv("KESTO_TEST_ROOT");
        // Without KESTO_TEST_ROOT the movies go to the system's folder for temporary files.
        folder = root ? std::filesystem::path(root) : std::filesystem::temp_directory_path();
        kestopro::TestMovieTab::ClearLastPositions();
        kestopro::TestMovieTab::SetScreens({[] { return PELLOWRect{100, 100, 1000, 800}; },
                                            [](const PELLOWRect&) { return PELLOWRect{0, 0, 1400, 900}; }});
    }
    void TearDown() override
    {
        // The screens and the registered tab kinds outlast a single test, so both are taken back
        // here, also after tests that did not register the kinds.
        kestopro::TestMovieTab::SetScreens({});
        kestopro::RegisterPlayerTabKinds(false);
        AppFixture::TearDown();
    }
    std::u16string WriteMovie(const char* name)
    {
        const std::filesystem::path path = folder / name;
        // The stream is a temporary, so the file is written and closed by the end of this
        // statement, before a tab opens the path. A file of the same name is overwritten.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(kPlayerTabsMovie.data()),
                   static_cast<std::streamsize>(kPlayerTabsMovie.size()));
        return revozodod::utility::UTF8to16(path.string());
    }
    // A drawing of the stage size (in twips) as the active document.
    void ActivateDrawing(int widthTwips, int heightTwips)
    {
        auto* drawing = dynamic_cast<kestopro::KsDocument*>(app->OpenDocument(nullptr));
        // A fatal check in a helper ends the helper and not the test that called it, so after a
        // failure here the test runs on without its drawing.
        ASSERT_TRUE(drawing && drawing->GetSketchDoc());
        SRECT paper = StageOf(*drawing->GetSketchDoc()).PaperBounds();
        // With the origin at 0, the right and bottom edges are the width and height. At 20 twips
        // to the pixel, 11000 twips are 550 pixels.
        paper.xmin = paper.ymin = 0;
        paper.xmax = widthTwips;
        paper.ymax = heightTwips;
        StageOf(*drawing->GetSketchDoc()).SetPaperBounds(paper);
        app->SetActiveDocument(drawing);
    }
    std::shared_ptr<kestopro::TestMovieTab> OpenTestMovie(const std::u16string& path)
    {
        // The tab is made directly and not through a workspace, so the bounds it reports come from
        // the fixture's screens. It is initialized and finished before it gets a movie.
        auto tab = std::make_shared<kestopro::TestMovieTab>(pellowhost::kTestMovieTab, u"", nullptr);
        tab->Initialize();
        tab->FinishCreate();
        tab->OpenMovie(revozodod::filesupport::File(path));
        return tab;
    }

    std::filesystem::path folder;
};

// A failed load still names the tab after the file and leaves it a view, but does not use up its
// one load: the next path is taken. After a successful load further paths are ignored, which the
// unchanged view and path show.
TEST_F(PlayerTabsTest, TheSwfTabLoadsOneMovieAndRetriesAfterAMissingFileWithANewView)
{
    kestopro::swfviewer::KestoPlayerTab tab(1029, u"", nullptr, false);
    tab.LoadSWF(revozodod::utility::UTF8to16((folder / "Missing.swf").string()));
    EXPECT_FALSE(tab.IsLoaded());
    EXPECT_EQ(tab.GetName(), u"Missing.swf");
    const auto* missingView = tab.GetView();
    ASSERT_TRUE(missingView);

    const std::u16string movie = WriteMovie("Tab.swf");
    tab.LoadSWF(movie);
    EXPECT_TRUE(tab.IsLoaded());
    EXPECT_EQ(tab.GetName(), u"Tab.swf");
    const auto* loadedView = tab.GetView();
    ASSERT_NE(loadedView, nullptr);
    ASSERT_TRUE(loadedView->GetPlayerInstance());
    EXPECT_FALSE(loadedView->GetPlayerInstance()->GetAllowHVExecute()) << "a movie from outside the configuration";

    // Other.swf is really written, so the load is refused because the tab has its movie and not
    // because a file is missing.
    tab.LoadSWF(WriteMovie("Other.swf"));
    EXPECT_EQ(tab.GetView(), loadedView) << "a second load is ignored";
    EXPECT_EQ(tab.GetSWFFile(), movie);
    EXPECT_EQ(tab.GetDocument(), nullptr) << "an opened movie file is no document";

    revozodod::proplist::PropList state;
    tab.DoSaveStateData(state);
    std::u16string saved;
    ASSERT_TRUE(state.GetValue(kestopro::swfviewer::KestoPlayerTab::kDocumentPathKey, saved));
    EXPECT_EQ(saved, movie);
    // The saved state alone must be enough for a fresh tab to load the movie. The file has to be
    // in the folder still, since the state holds its path and not its content.
    kestopro::swfviewer::KestoPlayerTab restored(1029, u"", nullptr, false);
    restored.DoLoadStateData(state);
    EXPECT_TRUE(restored.IsLoaded());
}

TEST_F(PlayerTabsTest, TheSwfTabWithoutStateOrNameStaysEmptyOrIsTheSwfPanel)
{
    kestopro::swfviewer::KestoPlayerTab empty(1029, u"", nullptr, false);
    // A state without a path makes no view at all, while the missing file in the test above did
    // leave one.
    empty.DoLoadStateData(revozodod::proplist::PropList());
    EXPECT_FALSE(empty.IsLoaded());
    EXPECT_EQ(empty.GetView(), nullptr);
    // An empty path gives the tab its fallback name and loads nothing.
    empty.LoadSWF(u"");
    EXPECT_EQ(empty.GetName(), u"SWF Panel");
    EXPECT_FALSE(empty.IsLoaded());
}

// An extension panel made by the factory plays the movie its state names,
// keeps the path with its state, loads it again on request and runs its
// close script once when it closes.
TEST_F(PlayerTabsTest, AnExtensionPanelPlaysItsMovieAndRunsItsCloseScriptOnce)
{
    // Registering lets the factory build SWFPanel objects, which the cast after ToggleSWFPanel
    // depends on. It is undone at the end of the test.
    kestoauth::RegisterSWFPanels();
    std::vector<CString> ran;
    // The runner records scripts in place of running them. It refers to a local vector, so it has
    // to be taken out before the test returns.
    kestoauth::SWFPanel::SetCloseScriptRunner([&ran](const CString& script) { ran.push_back(script); });
    pellowhost::PellowWorkspace workspace(app.get());
    ASSERT_TRUE(workspace.Initialize({0, 0, 1400, 900}));
    const std::u16string movie = WriteMovie("Mixer.swf");
    // As the application object's openSwfPanel makes it: the movie of that
    // name in the folder, on the first free id.
    pellowhost::PanelRef made =
        pellowhost::swfextension::ToggleSWFPanel(u"Mixer", revozodod::utility::UTF8to16(folder.string()));
    auto* panel = dynamic_cast<kestoauth::SWFPanel*>(made.get());
    ASSERT_TRUE(panel) << "the factory builds the extension panel class";
    // No other extension panel is open, so this one gets 64, the first id.
    EXPECT_EQ(panel->GetID(), 64);
    EXPECT_EQ(panel->GetName(), u"Mixer");
    EXPECT_TRUE(panel->IsLoaded());
    EXPECT_EQ(panel->GetPanelName(), movie);
    ASSERT_TRUE(panel->GetPlayerInstance());
    std::int32_t width = 0, height = 0;
    EXPECT_TRUE(panel->GetPlayerInstance()->QXP_GetMovieBounds(width, height));
    EXPECT_EQ(width, 200);
    revozodod::proplist::PropList saved;
    panel->DoSaveStateData(saved);
    // This key holds the path as a UTF-8 string, while the SWF player tab's path above is read
    // back as UTF-16.
    std::string path;
    ASSERT_TRUE(saved.GetValue(kestoauth::kPanelSWFNamePropertyKey, path));
    EXPECT_EQ(path, CString(movie).ToUtf8());
    EXPECT_EQ(pellowhost::swfextension::GetActiveSWFPanels().size(), 1u);

    std::vector<double> factors;
    // The notifier is static but refers to locals of this test, so it is cleared again right after
    // the check.
    kestoauth::SWFPanel::SetScaleFactorNotifier(
        [&factors, panel](kestoauth::SWFPanel& changed, double factor) {
            EXPECT_EQ(&changed, panel);
            factors.push_back(factor);
        });
    panel->GetPlayerInstance()->SetScaleFactor(2.0);
    EXPECT_EQ(factors, std::vector<double>{2.0}) << "the movie's new scale factor is announced";
    kestoauth::SWFPanel::SetScaleFactorNotifier({});

    panel->ReloadSWFContent();
    EXPECT_TRUE(panel->IsLoaded());
    EXPECT_FALSE(panel->DoFlyoutMenuCommand(kestoauth::SWFPanel::kReloadCommand)) << "reloads, and answers false";
    EXPECT_TRUE(panel->IsLoaded());
    // Its controller attached the movie once: a later saved path is not taken.
    ASSERT_TRUE(panel->GetController());
    EXPECT_TRUE(panel->GetController()->IsConnected());
    EXPECT_EQ(panel->GetView(), panel->GetController()->GetPlayerView());
    revozodod::proplist::PropList later;
    // Later.swf exists, so its path is turned down because the controller is connected already and
    // not because the file cannot be found.
    later.SetValue(kestoauth::kPanelSWFNamePropertyKey, CString(WriteMovie("Later.swf")).ToUtf8());
    panel->DoLoadStateData(later);
    EXPECT_EQ(panel->GetPanelName(), movie);
    EXPECT_FALSE(panel->GetController()->LoadFileFromDisk((folder / "none.swf").u16string())) << "a missing file";
    // Set twice: only the second runs, once.
    panel->SetJsksOnCloseCallbackScript(CString(u"ks.trace('first')"));
    panel->SetJsksOnCloseCallbackScript(CString(u"ks.trace('bye')"));
    // The first call runs the stored script and leaves it empty, so the second finds nothing to
    // run.
    panel->NotifyClosed();
    panel->NotifyClosed();
    EXPECT_EQ(ran, std::vector<CString>{CString(u"ks.trace('bye')")});
    EXPECT_TRUE(panel->GetJsksOnCloseCallbackScript().IsEmpty());

    // This panel is built directly and has neither a movie nor a close script, so closing it must
    // leave the recorded list at one entry.
    kestoauth::SWFPanel missing(71, u"SWF Panel");
    revozodod::proplist::PropList none;
    none.SetValue(kestoauth::kPanelSWFNamePropertyKey, (folder / "none.swf").string());
    missing.DoLoadStateData(none);
    EXPECT_FALSE(missing.IsLoaded());
    missing.NotifyClosed();
    EXPECT_EQ(ran.size(), 1u) << "no close script, nothing runs";
    // The test lets go of its panel while the runner and the registration are still in place, and
    // takes those back afterwards.
    made.reset();
    kestoauth::SWFPanel::SetCloseScriptRunner({});
    kestoauth::RegisterSWFPanels(false);
}

// Extension panels take the first free id, the movie's stage size unless a
// saved workspace gave one, load again when shown after closing, and the
// Code Snippets movie has its help page.
TEST_F(PlayerTabsTest, ExtensionPanelsTakeTheFirstFreeIdAndTheirMoviesSize)
{
    kestoauth::RegisterSWFPanels();
    pellowhost::PellowWorkspace workspace(app.get());
    ASSERT_TRUE(workspace.Initialize({0, 0, 1400, 900}));
    WriteMovie("One.swf");
    WriteMovie("Two.swf");
    // This file name is what gives the restored panels below their help id; the panel of One.swf
    // has an empty one.
    const std::u16string snippets = WriteMovie("code snippets.swf");
    const std::u16string where = revozodod::utility::UTF8to16(folder.string());
    pellowhost::PanelRef one = pellowhost::swfextension::ToggleSWFPanel(u"One", where);
    pellowhost::PanelRef two = pellowhost::swfextension::ToggleSWFPanel(u"Two", where);
    ASSERT_TRUE(one && two);
    EXPECT_EQ(one->GetID(), 64);
    EXPECT_EQ(two->GetID(), 65);
    // With 64 and 65 in use, the next free id is 66.
    EXPECT_EQ(kestoauth::SWFPanel::GetUnusedSWFPanelID(), 66);
    auto* panel = dynamic_cast<kestoauth::SWFPanel*>(one.get());
    ASSERT_TRUE(panel);
    std::int32_t width = 0, height = 0;
    ASSERT_TRUE(panel->GetPlayerInstance()->QXP_GetMovieBounds(width, height));
    // No saved size was given, so the content takes the movie's own bounds, and the one state size
    // offered below is the same.
    EXPECT_EQ(panel->GetContentWidth(), width);
    EXPECT_EQ(panel->GetContentHeight(), height);
    std::vector<PELLOWSize> snaps;
    panel->GetStateSizes(snaps);
    ASSERT_EQ(snaps.size(), 1u);
    EXPECT_EQ(snaps[0].width, width);
    EXPECT_EQ(snaps[0].height, height);
    EXPECT_EQ(panel->GetHelpID(), u"");

    // Closed, then shown: the movie loads again; shown again unchanged: not.
    panel->NotifyClosed();
    // Closing suspends the player but keeps the panel object, so the same panel can load its movie
    // again when it is shown.
    EXPECT_TRUE(panel->IsPlayerSuspended());
    panel->NotifyVisibility(true);
    EXPECT_FALSE(panel->IsPlayerSuspended());
    EXPECT_TRUE(panel->IsLoaded());

    // A saved size is kept when both sides are above 1.
    struct Case {
        // The size a saved workspace holds, and whether the panel is expected to keep it.
        std::int32_t width, height;
        bool kept;
    };
    // 400 by 250 is kept. In 1 by 500 the width alone fails, yet both sides fall back to the
    // movie's 200 by 200, so the saved height of 500 is dropped as well.
    for (const Case& c : {Case{400, 250, true}, Case{1, 500, false}}) {
        SCOPED_TRACE(c.width);
        // The panel is built directly on id 70, apart from the 64 and 65 that are in use.
        kestoauth::SWFPanel restored(70, u"SWF Panel");
        revozodod::proplist::PropList state;
        state.SetValue(kestoauth::kPanelSWFNamePropertyKey, CString(snippets).ToUtf8());
        state.SetValue(kestoauth::kPanelSWFPanelContentWidth, c.width);
        state.SetValue(kestoauth::kPanelSWFPanelContentHeight, c.height);
        restored.DoLoadStateData(state);
        // Restored, it plays its movie only once it is first shown.
        ASSERT_TRUE(restored.GetController());
        EXPECT_FALSE(restored.GetController()->IsConnected());
        EXPECT_FALSE(restored.IsLoaded());
        // Being shown for the first time connects the controller and loads the movie. The sizes
        // are checked after this, when the movie's own size is known.
        restored.NotifyVisibility(true);
        EXPECT_TRUE(restored.GetController()->IsConnected());
        EXPECT_TRUE(restored.IsLoaded());
        EXPECT_EQ(restored.GetContentWidth(), c.kept ? c.width : width);
        EXPECT_EQ(restored.GetContentHeight(), c.kept ? c.height : height);
        EXPECT_EQ(restored.GetHelpID(), u"HELPID_SWFPANEL_CODESNIPPETS");
        revozodod::proplist::PropList saved;
        restored.DoSaveStateData(saved);
        std::int32_t savedWidth = 0;
        // What gets saved is the size in use: 400 in the first case and 200 in the second, not the
        // 1 that was read.
        EXPECT_TRUE(saved.GetValue(kestoauth::kPanelSWFPanelContentWidth, savedWidth));
        EXPECT_EQ(savedWidth, restored.GetContentWidth());
    }

    // Taking the first panel off the manager's list frees 64 while the second still holds 65, so
    // the next id fills the gap and is not 66.
    pellowhost::PanelManager::Instance().RemovePanelFromList(one.get());
    one.reset();
    EXPECT_EQ(kestoauth::SWFPanel::GetUnusedSWFPanelID(), 64);
    two.reset();
    kestoauth::RegisterSWFPanels(false);
}

// An extension panel is named by its movie's display name (the folder's
// translation), gets its icon after that name, is found again by its movie
// whatever it is called, and a saved one is built again only while its
// movie is there.
TEST_F(PlayerTabsTest, AnExtensionPanelIsNamedByItsMoviesDisplayNameAndFoundByItsMovie)
{
    // Records the name the panel has each time its icon is made.
    struct IconRecorder : kestoauth::SWFPanel {
        using SWFPanel::SWFPanel;
        void CreateIcon(pellowhost::ITabType id, PELLOWWidgetRef widget) override
        {
            // The name is recorded before the base class makes the icon, so the entry is the name
            // the icon was made under.
            namedWhenIconMade.push_back(GetName());
            SWFPanel::CreateIcon(id, widget);
        }
        std::vector<std::u16string> namedWhenIconMade;
    };
    kestoauth::RegisterSWFPanels();
    // This comes after RegisterSWFPanels so that id 64, the one the next panel gets, builds the
    // recording class in place of the ordinary one. The cast below fails if the order is turned
    // round.
    pellowhost::PanelFactory::RegisterPanelClass(64, [](pellowhost::ITabType id, std::u16string title) {
        return std::make_shared<IconRecorder>(id, std::move(title));
    });
    // Mixer alone gets another display name; other base names come back unchanged.
    kestoauth::SWFPanel::SetDisplayNameSource(
        [](const std::u16string& base) { return base == u"Mixer" ? std::u16string(u"Mischer") : base; });
    pellowhost::PellowWorkspace workspace(app.get());
    ASSERT_TRUE(workspace.Initialize({0, 0, 1400, 900}));
    const std::u16string movie = WriteMovie("Mixer.swf");
    const std::u16string where = revozodod::utility::UTF8to16(folder.string());

    pellowhost::PanelRef made = pellowhost::swfextension::ToggleSWFPanel(u"Mixer", where);
    auto* panel = dynamic_cast<IconRecorder*>(made.get());
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->GetName(), u"Mischer");
    EXPECT_FALSE(panel->IsDisabled()) << "no drawing is open, and the panel stays enabled";
    // The last entry is what counts: an icon may be made earlier under another name, as long as it
    // is made again once the name is set.
    ASSERT_FALSE(panel->namedWhenIconMade.empty());
    EXPECT_EQ(panel->namedWhenIconMade.back(), u"Mischer") << "the icon follows the name";
    // The same movie again toggles that panel, which bears another name
    // (here, without a screen, the panel never shows: it is shown again).
    EXPECT_EQ(pellowhost::swfextension::ToggleSWFPanel(u"Mixer", where), made);
    EXPECT_EQ(pellowhost::swfextension::GetActiveSWFPanels().size(), 1u);

    // A saved state is judged by its movie.
    revozodod::proplist::PropList saved;
    panel->DoSaveStateData(saved);
    revozodod::proplist::PropList gone;
    // Gone.swf is not written, and the state called empty has no path at all. Both are refused,
    // and so is a null state.
    gone.SetValue(kestoauth::kPanelSWFNamePropertyKey, (folder / "Gone.swf").string());
    revozodod::proplist::PropList empty;
    EXPECT_TRUE(kestoauth::SWFPanel::IsSWFPathValid(&saved));
    EXPECT_FALSE(kestoauth::SWFPanel::IsSWFPathValid(&gone));
    EXPECT_FALSE(kestoauth::SWFPanel::IsSWFPathValid(&empty));
    EXPECT_FALSE(kestoauth::SWFPanel::IsSWFPathValid(nullptr));

    // The panel leaves the manager's list before the test drops its reference, so that its id is
    // not held on to for a later test.
    kestoauth::SWFPanel::SetDisplayNameSource({});
    pellowhost::PanelManager::Instance().RemovePanelFromList(made.get());
    made.reset();
    kestoauth::RegisterSWFPanels(false);
}

TEST_F(PlayerTabsTest, TheStartPageIsPanelFortyOneAndSavesNothing)
{
    // No workspace exists here, so the page belongs to no tab group and its name has to come from
    // the tab itself, as the title passed in is empty.
    kestopro::StartPageTab page(pellowhost::kStartPageTab, u"", nullptr, false);
    page.FinishCreate();
    EXPECT_EQ(page.GetID(), 41);
    EXPECT_FALSE(page.AllowClose());
    EXPECT_EQ(page.GetName(), u"Start Page");
    EXPECT_EQ(page.GetPellowTabGroup(), nullptr);
    revozodod::proplist::PropList state;
    page.DoSaveStateData(state);
    // The page adds no keys to the state, unlike the SWF player tab, which saves its movie's path.
    EXPECT_TRUE(state.IsEmpty());
    EXPECT_EQ(page.HandleHostEvent(PellowFourCC("ddcl"), nullptr, nullptr), kPellowNotHandled);
}

// Scripts reach the start page's movie through the first open start page
// tab; there is none without a panel host, before the tab opens and after
// the framework closed it.
TEST_F(PlayerTabsTest, TheOpenStartPageIsFoundForScriptsOnlyWhileItIsOpen)
{
    // Asked before any workspace exists, the lookup has to answer null.
    EXPECT_EQ(kestopro::StartPageTab::FindFirstOpen(), nullptr) << "no panel host";
    // The kinds are registered before AddTab so that the workspace can build a StartPageTab for
    // this id, which the cast below checks.
    kestopro::RegisterPlayerTabKinds();
    pellowhost::PellowWorkspace workspace(app.get());
    ASSERT_TRUE(workspace.Initialize({0, 0, 1400, 900}));
    EXPECT_EQ(kestopro::StartPageTab::FindFirstOpen(), nullptr) << "no start page tab";
    auto page = std::dynamic_pointer_cast<kestopro::StartPageTab>(
        pellowhost::PellowWorkspaceUtil::AddTab(&workspace, pellowhost::kStartPageTab, nullptr, false));
    ASSERT_TRUE(page);
    page->FinishCreate();
    EXPECT_EQ(kestopro::StartPageTab::FindFirstOpen(), page.get());
    EXPECT_TRUE(page->GetPlayerInstance()) << "the page has its player also without its movie file";
    // The local page still holds the tab after this, so the lookup goes by whether the tab is open
    // and not by whether the object is alive.
    page->HandleHostEvent(PellowFourCC("ddcl"), nullptr, nullptr);
    EXPECT_EQ(kestopro::StartPageTab::FindFirstOpen(), nullptr);
}

TEST_F(PlayerTabsTest, ATestMovieOpensAtTheStageSizeCentredOnTheMainWindow)
{
    const std::u16string movie = WriteMovie("Stage.swf");
    struct Case {
        int widthTwips, heightTwips;
        PELLOWRect bounds;
    };
    // 11000 by 8000 twips are 550 by 400 pixels, so around (600, 500) the window starts at 600 -
    // 275 = 325 and 500 - 200 = 300. 2000 twips are 100 pixels; the width is raised to 150, which
    // puts x at 525, and the height stays 100. 10 twips are half a pixel, and the height becomes
    // 1.
    for (const Case& c : {Case{11000, 8000, {325, 300, 550, 400}}, Case{2000, 2000, {525, 450, 150, 100}},
                          Case{10, 10, {525, 500, 150, 1}}}) {
        SCOPED_TRACE(c.widthTwips);
        // The active drawing's stage decides the size here, not the movie's own 200 by 200.
        ActivateDrawing(c.widthTwips, c.heightTwips);
        // No round reports a window frame or calls DoClose, so none leaves a remembered place that
        // would override the centring in the next.
        auto tab = OpenTestMovie(movie);
        const PELLOWRect bounds = tab->GetPreferredWindowBounds();
        EXPECT_EQ(bounds.x, c.bounds.x);
        EXPECT_EQ(bounds.y, c.bounds.y);
        EXPECT_EQ(bounds.width, c.bounds.width);
        EXPECT_EQ(bounds.height, c.bounds.height);
        ASSERT_TRUE(tab->GetKestoPlayerView());
        EXPECT_EQ(tab->GetKestoPlayerView()->GetViewWidth(), c.bounds.width);
        EXPECT_EQ(tab->GetKestoPlayerView()->GetViewHeight(), c.bounds.height);
        EXPECT_EQ(tab->GetName(), u"Stage.swf");
    }
}

TEST_F(PlayerTabsTest, AMovedWindowReopensThereAnotherMovieCentredAndOffScreenIsEmpty)
{
    const std::u16string movie = WriteMovie("Stage.swf");
    auto first = OpenTestMovie(movie);
    // No drawing is active in this test, so the movie's size counts: 600 - 100 = 500.
    EXPECT_EQ(first->GetPreferredWindowBounds().x, 500.0f) << "the movie's own 200 by 200, centred";
    // The reported frame is what the next tab for the same file starts from after this one has
    // closed.
    first->SetWindowFrame({40, 30, 200, 200});
    first->DoClose();
    auto again = OpenTestMovie(movie);
    EXPECT_EQ(again->GetPreferredWindowBounds().x, 40.0f);
    EXPECT_EQ(again->GetPreferredWindowBounds().y, 30.0f);
    // Places are remembered for each movie file, so another file is centred although the first one
    // was moved.
    auto other = OpenTestMovie(WriteMovie("Other.swf"));
    EXPECT_EQ(other->GetPreferredWindowBounds().x, 500.0f);

    // This frame lies wholly outside the 1400 by 900 monitor. The tab then answers with an empty
    // rectangle, for which TestMovieWindow::ApplyBounds puts in a centred one.
    other->SetWindowFrame({5000, 5000, 200, 200});
    other->DoClose();
    auto offScreen = OpenTestMovie(revozodod::utility::UTF8to16((folder / "Other.swf").string()));
    const PELLOWRect bounds = offScreen->GetPreferredWindowBounds();
    EXPECT_EQ(bounds.width, 0.0f);
    EXPECT_EQ(bounds.height, 0.0f);
}

TEST_F(PlayerTabsTest, ATestMovieTabOfAMovieDocumentClosesItAndWithoutOneDoesNothing)
{
    const std::u16string path = WriteMovie("Stage.swf");
    auto tab = OpenTestMovie(path);
    EXPECT_EQ(tab->HandleHostEvent(PellowFourCC("ddcl"), nullptr, nullptr), kPellowNotHandled);
    auto owned = std::make_unique<kestopro::SwfDocument>(revozodod::filesupport::File(path));
    // The bare pointer is taken before ownership moves to the application, and is good for as long
    // as the application keeps the document.
    kestopro::SwfDocument* movie = owned.get();
    app->AddDocument(std::move(owned));
    tab->SetDocument(movie);
    EXPECT_EQ(tab->GetDocument(), movie);
    ASSERT_TRUE(tab->GetDocumentView());
    EXPECT_TRUE(tab->GetDocumentView()->IsSwfDocumentView());
    EXPECT_FALSE(tab->GetDocumentView()->CanFileSave());
    // Testing the movie again reloads it in the same tab and view.
    kestopro::DocumentView* view = tab->GetDocumentView();
    tab->OpenMovie(revozodod::filesupport::File(path));
    tab->SetDocument(movie);
    // The document view keeps its address over the second OpenMovie and SetDocument, so code
    // holding it need not fetch it again.
    EXPECT_EQ(tab->GetDocumentView(), view);
    // The answer is the same as without a document, so it does not tell whether anything closed;
    // the two checks below do.
    EXPECT_EQ(tab->HandleHostEvent(PellowFourCC("ddcl"), nullptr, nullptr), kPellowNotHandled);
    EXPECT_TRUE(tab->IsClosed());
    EXPECT_EQ(tab->GetDocument(), nullptr);
}

TEST_F(PlayerTabsTest, WithAWorkspaceATestMovieIsAFloatingDocumentWhoseDockKeepsItsPlace)
{
    kestopro::RegisterPlayerTabKinds();
    pellowhost::PellowWorkspace workspace(app.get());
    ASSERT_TRUE(workspace.Initialize({0, 0, 1400, 900}));
    // The number of records before the movie opens is the baseline for the check that its window
    // adds none.
    const std::size_t panelRecords = pellowhost::PanelManager::Instance().CreateStateFromPanels()->records.size();
    const std::u16string movie = WriteMovie("Floating.swf");
    auto tab = kestopro::OpenSWFDocument(revozodod::filesupport::File(movie));
    ASSERT_TRUE(tab);
    PELLOWWidgetRef host = tab->GetHostWidget();
    ASSERT_TRUE(host);
    EXPECT_TRUE(PELLOWDocumentIsFloating(host));
    EXPECT_EQ(pellowhost::PanelManager::Instance().FindFirstTabOfType(pellowhost::kTestMovieTab), tab);
    // The framework document has the bounds the tab chose: the movie's own
    // 200 by 200, centred on the main window.
    PELLOWRect bounds;
    // The movie is 200 by 200 and the main window's centre is (600, 500), which gives 500 and 400.
    ASSERT_EQ(PELLOWDocumentGetPreferredWindowBounds(host, &bounds), kPellowOK);
    EXPECT_EQ(bounds.x, 500.0f);
    EXPECT_EQ(bounds.y, 400.0f);
    EXPECT_EQ(bounds.width, 200.0f);
    EXPECT_EQ(bounds.height, 200.0f);
    float low = 0, high = 0;
    // The range runs from the least movie width, 150, to the width of the monitor, 1400.
    PELLOWDocumentGetWidthRange(host, &low, &high);
    EXPECT_EQ(low, 150.0f);
    EXPECT_EQ(high, 1400.0f);

    // The window moved; the dock follows, and closing keeps its place.
    tab->SetWindowFrame({60, 70, 200, 200});
    PELLOWWidgetRef dock = host;
    // The frame is kept by the dock and not by the document, so the walk goes up the parents until
    // it meets one.
    while (dock && !PELLOWIsDock(dock))
        PELLOWWidgetGetParent(dock, &dock);
    PELLOWPoint origin;
    ASSERT_EQ(PELLOWDockGetPreferredOrigin(dock, &origin), kPellowOK);
    EXPECT_EQ(origin.x, 60.0f);
    EXPECT_EQ(origin.y, 70.0f);
    // A captured layout holds no Test Movie window.
    EXPECT_EQ(pellowhost::PanelManager::Instance().CreateStateFromPanels()->records.size(), panelRecords)
        << "the movie's window is no panel";
    // Rebuilding the panels (as a workspace switch does) leaves the window
    // where it is.
    pellowhost::PanelManager& manager = pellowhost::PanelManager::Instance();
    // The state saved here comes from the present panels and has no record of the movie's window,
    // so the rebuild must leave alone a tab it knows nothing about.
    manager.SetSavedContainerState(manager.CreateStateFromPanels());
    ASSERT_TRUE(manager.CreatePanelsFromState(true));
    EXPECT_FALSE(tab->IsClosed());
    EXPECT_EQ(tab->GetHostWidget(), host);
    EXPECT_TRUE(PELLOWDocumentIsFloating(host));
    ASSERT_EQ(PELLOWDockGetPreferredOrigin(dock, &origin), kPellowOK);
    EXPECT_EQ(origin.x, 60.0f);
    tab->DoClose();
    EXPECT_FALSE(PELLOWIsDock(dock)) << "the window goes with its tab";
    // The test drops the closed tab before it opens the movie again, so the place found below was
    // remembered apart from the tab object.
    tab.reset();

    auto again = kestopro::OpenSWFDocument(revozodod::filesupport::File(movie));
    ASSERT_TRUE(again);
    // 60 and 70 come from the frame reported before the close, and the centred 500 and 400 are not
    // used.
    EXPECT_EQ(again->GetPreferredWindowBounds().x, 60.0f);
    EXPECT_EQ(again->GetPreferredWindowBounds().y, 70.0f);
    again->DoClose();
}

} // namespace
