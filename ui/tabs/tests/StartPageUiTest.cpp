// The start page over the document area offscreen: without a movie it is the
// plain background; a movie plays centred at its own size; the first document
// closes the page at the next idle pass and closing it brings the page back.
#include <QApplication>
#include <QImage>
#include <QWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "TestMovie/standin/FramePlayer.h"
#include "nubraui/QtFront.h"
#include "orrin/IdleTasks.h"
#include "revozodod/UTF.h"
#include "nubraui/ui/Theme.h"
#include "shell/App.h"
#include "ui/pellow/PanelManager.h"
#include "ui/pellow/PellowWorkspace.h"
#include "ui/pellow/PellowWorkspaceUtil.h"
#include "ui/tabs/front/StartPageFront.h"

namespace {

// 200 by 200 pixels on white: a 100-pixel square of #CC2222 at (50, 50).
const std::vector<std::uint8_t> kStartPageMovieBytes = {
    0x46, 0x57, 0x53, 0x06, 0x4e, 0x00, 0x00, 0x00, 0x78, 0x00, 0x01, 0xf4, 0x00, 0x00, 0x07, 0xd0, 0x00, 0x00, 0x0c,
    0x01, 0x00, 0x43, 0x02, 0xff, 0xff, 0xff, 0xa2, 0x00, 0x01, 0x00, 0x78, 0x00, 0x00, 0xfa, 0x00, 0x00, 0x03, 0xe8,
    0x00, 0x01, 0x00, 0xcc, 0x22, 0x22, 0x00, 0x10, 0x15, 0xa0, 0x00, 0x00, 0x07, 0xb0, 0xfa, 0x1d, 0xa7, 0xd0, 0xec,
    0xc1, 0x87, 0x6e, 0x0c, 0x00, 0x8a, 0x06, 0x06, 0x01, 0x00, 0x01, 0x00, 0x1a, 0x3e, 0x81, 0xf4, 0x00, 0x40, 0x00,
    0x00, 0x00};

// QColor compares its 16-bit components, so a colour made from floats can differ from the same
// colour read out of an 8-bit image. Passing through rgba() rounds it first: 0.25 becomes 64 of
// 255. The QRgb constructor also drops alpha, which makes the result opaque.
QColor StartPageTestColor(const nubraui::drawbot::ColorRGBA& color)
{
    // As an 8-bit colour, the way a grab reads it.
    return QColor(QColor::fromRgbF(color.red, color.green, color.blue, color.alpha).rgba());
}

// Brings up the toolkit, front and application for each test, with an empty area and no movie
// file. The page is left to the test, because whether the file exists when MakePage runs decides
// if the page starts with a movie.
class StartPageUiTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Qt needs the argc and argv of its application object to stay valid as long as that
        // object lives; statics outlast every fixture.
        static int argc = 1;
        static char name[] = "kesto_tabs_ui_tests";
        static char* argv[] = {name, nullptr};
        toolkit = std::make_unique<nubraui::Toolkit>(argc, argv);
        front = std::make_unique<nubraui::QtFront>();
        app = std::make_unique<kestopro::App>();
        app->SetUIFront(front.get());
        app->Initialize();
        moviePath = std::filesystem::path(revozodod::utility::UTF16to8(kestopro::StartPageTab::GetStartPagePath()));
        // A failure here skips the test body but TearDown still runs, with page and area still
        // null.
        ASSERT_FALSE(moviePath.empty());
        // A file left by an earlier run would give the tests without a movie one to load. Removing
        // a file that isn't there is no error.
        std::filesystem::remove(moviePath);
        area = std::make_unique<QWidget>();
        // The pixel positions and centring numbers in the tests count on this size.
        area->resize(600, 400);
        area->show();
    }
    // Takes things down in the reverse order of their making: the page before the widget it was
    // built on, and the toolkit last, since widgets must not outlive the Qt application.
    void TearDown() override
    {
        page.reset();
        area.reset();
        std::filesystem::remove(moviePath);
        app->TerminateApplication();
        app.reset();
        front.reset();
        toolkit.reset();
    }
    void WriteMovie()
    {
        std::filesystem::create_directories(moviePath.parent_path());
        // The temporary stream closes at the end of this statement, so the file is complete when
        // the method returns. Binary mode keeps the bytes free of newline translation.
        std::ofstream(moviePath, std::ios::binary)
            .write(reinterpret_cast<const char*>(kStartPageMovieBytes.data()),
                   static_cast<std::streamsize>(kStartPageMovieBytes.size()));
    }
    void MakePage() { page = std::make_unique<kestopro::swfviewer::StartPageFront>(area.get()); }
    QColor PixelAt(QPoint point) const
    {
        // Lets pending resizes and repaints happen before the grab. The grab is in device pixels,
        // hence the scaling: at a ratio of 2, point (300, 200) reads pixel (600, 400).
        QApplication::processEvents();
        const QImage grab = area->grab().toImage();
        return grab.pixelColor(point * grab.devicePixelRatio());
    }

    std::unique_ptr<nubraui::Toolkit> toolkit;
    std::unique_ptr<nubraui::QtFront> front;
    std::unique_ptr<kestopro::App> app;
    std::unique_ptr<QWidget> area;
    // Null until MakePage; a test that has its own workspace resets it before that workspace goes.
    std::unique_ptr<kestopro::swfviewer::StartPageFront> page;
    std::filesystem::path moviePath;
};

TEST_F(StartPageUiTest, WithoutAFileThePageIsItsBackgroundAndReloadDoesNothing)
{
    MakePage();
    kestopro::StartPageTab& tab = *page->GetTab();
    EXPECT_TRUE(page->IsShown());
    EXPECT_EQ(tab.GetName(), u"Start Page");
    EXPECT_FALSE(tab.AllowClose());
    EXPECT_FALSE(tab.HasMovie());
    EXPECT_TRUE(page->GetMovieWidget()->isHidden());
    const QColor background = StartPageTestColor(kestopro::StartPageTab::BackgroundColor());
    // The centre of the area, where a movie would be drawn if one were loaded.
    EXPECT_EQ(PixelAt({300, 200}), background);
    app->ReloadStartPage();
    EXPECT_FALSE(tab.HasMovie());
    EXPECT_TRUE(page->GetMovieWidget()->isHidden());

    // A start page put in place later loads with the next reload.
    WriteMovie();
    app->ReloadStartPage();
    EXPECT_TRUE(tab.HasMovie());
    EXPECT_FALSE(page->GetMovieWidget()->isHidden());
}

TEST_F(StartPageUiTest, TheMovieIsCentredAtItsOwnSizeAndOverhangsASmallerPage)
{
    WriteMovie();
    MakePage();
    ASSERT_TRUE(page->GetTab()->HasMovie());
    const QColor background = StartPageTestColor(kestopro::StartPageTab::BackgroundColor());
    struct Case {
        QSize area;
        QRect movie;
    };
    // The offset is half of the area minus the movie's 200 pixels: (600-200)/2 = 200 and
    // (400-200)/2 = 100. It goes negative when the page is smaller: (100-200)/2 = -50 and
    // (80-200)/2 = -60, so the movie is cut off evenly and not scaled.
    for (const Case& c : {Case{{600, 400}, {200, 100, 200, 200}}, Case{{200, 200}, {0, 0, 200, 200}},
                          Case{{100, 80}, {-50, -60, 200, 200}}}) {
        SCOPED_TRACE(testing::Message() << c.area.width() << " x " << c.area.height());
        area->resize(c.area);
        QApplication::processEvents();
        EXPECT_EQ(page->GetPage()->geometry(), QRect(QPoint(0, 0), c.area));
        EXPECT_EQ(page->GetMovieWidget()->geometry(), c.movie);
        // The area's centre falls on the movie's point (100, 100) in each case, which is inside
        // the square.
        EXPECT_EQ(PixelAt({c.area.width() / 2, c.area.height() / 2}), QColor(0xCC, 0x22, 0x22)) << "the square";
    }
    area->resize(600, 400);
    // With the movie at (200, 100) again, (210, 110) is its point (10, 10), outside the square
    // that starts at 50. The next point, (100, 50), lies left of and above the movie.
    EXPECT_EQ(PixelAt({210, 110}), QColor(Qt::white)) << "the movie's stage";
    EXPECT_EQ(PixelAt({100, 50}), background);
}

TEST_F(StartPageUiTest, AThemeChangeRepaintsTheBackground)
{
    pellowhost::PellowWorkspace workspace(app.get());
    // Kept so the theme can be put back at the end of the test.
    const double brightness = nubraui::ui::GetThemeBrightness();
    nubraui::ui::InstallThemeColor(nubraui::ui::kRulerBackground, {0.25f, 0.25f, 0.25f, 1.0f}, {0.75f, 0.75f, 0.75f, 1.0f});
    MakePage();
    const QColor before = PixelAt({20, 20});
    // Jumps to the other side of 0.5, so the change is large whatever the starting value: 0.2 goes
    // to 0.9, 0.5 goes to 0.1.
    nubraui::ui::SetThemeBrightness(brightness < 0.5 ? 0.9 : 0.1);
    nubraui::ui::AnnounceThemeChange();
    const QColor after = PixelAt({20, 20});
    EXPECT_NE(after, before);
    EXPECT_EQ(after, StartPageTestColor(kestopro::StartPageTab::BackgroundColor()));
    // Removed before the second announcement, and while the local workspace still exists; TearDown
    // would come after the workspace's destructor.
    page.reset();
    nubraui::ui::SetThemeBrightness(brightness);
    nubraui::ui::AnnounceThemeChange();
}

TEST_F(StartPageUiTest, KeyboardFocusForReasonsFourAndFiveIsRefused)
{
    WriteMovie();
    MakePage();
    for (int reason : {4, 5}) {
        SCOPED_TRACE(reason);
        EXPECT_FALSE(page->GetTab()->GainKeyboardFocus(reason));
        EXPECT_FALSE(page->GetTab()->GetView()->UI_HasKeyboardFocus());
        // Asked of the tab through the toolkit, the focus stays where it was.
        nubraui::ui::UI_SubView elsewhere;
        // Gives the focus a holder first, so that a refused request can be seen to leave it there.
        elsewhere.UI_GainKeyboardFocus(2);
        page->GetTab()->UI_GainKeyboardFocus(reason);
        EXPECT_TRUE(elsewhere.UI_HasKeyboardFocus());
        EXPECT_FALSE(page->GetTab()->GetView()->UI_HasKeyboardFocus());
        // The view is local to the loop body, so it gives up the focus before it is destroyed.
        elsewhere.UI_LoseKeyboardFocus();
    }
    // Any other request reaches the movie.
    page->GetTab()->UI_GainKeyboardFocus(3);
    EXPECT_TRUE(page->GetTab()->GetView()->UI_HasKeyboardFocus());
    EXPECT_EQ(pellowhost::PellowWorkspaceUtil::GetFocusedTabPanel(), page->GetTab());
}

// Opening and closing a document don't switch the page at once in this test's view; the idle queue
// is run by hand after each to make the change visible.
TEST_F(StartPageUiTest, TheFirstDocumentClosesThePageAtTheNextIdleAndTheLastOneBringsItBack)
{
    MakePage();
    ASSERT_TRUE(page->IsShown());
    kestopro::BaseDocument* document = app->OpenDocument(nullptr);
    ASSERT_TRUE(document);
    EXPECT_TRUE(page->IsShown()) << "not before the idle pass";
    orrin::uisupport::IdleTaskQueue::Get().RunAll();
    EXPECT_FALSE(page->IsShown());
    // A reload must not bring the page back by a side door while the document is open.
    app->ReloadStartPage();
    EXPECT_FALSE(page->IsShown()) << "no start page while a document is open";

    app->CloseSpecificDocument(document, false);
    orrin::uisupport::IdleTaskQueue::Get().RunAll();
    EXPECT_TRUE(page->IsShown());
}

} // namespace

namespace {

TEST_F(StartPageUiTest, WithAWorkspaceThePageIsTheStartPageTabOnTheWelcomeScreen)
{
    // Made before the page, so that the page finds a workspace to put its tab in; the other tests
    // show the page without an initialized one.
    pellowhost::PellowWorkspace workspace(app.get());
    ASSERT_TRUE(workspace.Initialize({0, 0, 1400, 900}));
    WriteMovie();
    MakePage();
    PELLOWWidgetRef welcome = nullptr;
    ASSERT_EQ(PELLOWWorkspaceGetWelcomeScreen(&welcome), kPellowOK);
    EXPECT_EQ(page->GetTab()->GetHostWidget(), welcome);
    EXPECT_EQ(pellowhost::PanelManager::Instance().FindFirstTabOfType(pellowhost::kStartPageTab).get(),
              page->GetTab());
    EXPECT_TRUE(page->GetTab()->HasMovie());
    // The framework's close request takes it out of the workspace only.
    EXPECT_EQ(page->GetTab()->HandleHostEvent(PellowFourCC("ddcl"), nullptr, nullptr), kPellowNotHandled);
    EXPECT_FALSE(pellowhost::PanelManager::Instance().FindFirstTabOfType(pellowhost::kStartPageTab));
    EXPECT_TRUE(page->GetTab()->HasMovie());
    // The page must go while the workspace, a local of this test, is still there.
    page.reset();
}

} // namespace
