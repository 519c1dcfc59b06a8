// A movie opened as a file plays in its own window offscreen: the window has
// the stage's size and shows the stage colour and the shape's fill; closed
// after a move, the same movie opens there again.
#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <QImage>
#include <QMouseEvent>
#include <QMainWindow>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include "Preferences/KSPreferences.h"
#include "nubraui/QtFront.h"
#include "nubraui/controls/Dialog.h"
#include "nubraui/controls/QtControls.h"
#include "nubraui/dialogs/MessageBox.h"
#include "nubraui/pellow/QtPellowPresenter.h"
#include "revozodod/FileSupport.h"
#include "revozodod/UTF.h"
#include "nubraui/ui/QtSubView.h"
#include "shell/App.h"
#include "ui/pellow/PanelManager.h"
#include "ui/pellow/PellowPanel.h"
#include "ui/pellow/front/PanelHostFront.h"
#include "ui/swfviewer/PlayerView.h"
#include "ui/tabs/TestMovieTab.h"
#include "ui/tabs/front/TestMovieWindows.h"

namespace {

// 200 by 200 pixels on white: a 100-pixel square of #CC2222 at (50, 50).
const std::vector<std::uint8_t> kTestMovieBytes = {
    0x46, 0x57, 0x53, 0x06, 0x4e, 0x00, 0x00, 0x00, 0x78, 0x00, 0x01, 0xf4, 0x00, 0x00, 0x07, 0xd0, 0x00, 0x00, 0x0c,
    0x01, 0x00, 0x43, 0x02, 0xff, 0xff, 0xff, 0xa2, 0x00, 0x01, 0x00, 0x78, 0x00, 0x00, 0xfa, 0x00, 0x00, 0x03, 0xe8,
    0x00, 0x01, 0x00, 0xcc, 0x22, 0x22, 0x00, 0x10, 0x15, 0xa0, 0x00, 0x00, 0x07, 0xb0, 0xfa, 0x1d, 0xa7, 0xd0, 0xec,
    0xc1, 0x87, 0x6e, 0x0c, 0x00, 0x8a, 0x06, 0x06, 0x01, 0x00, 0x01, 0x00, 0x1a, 0x3e, 0x81, 0xf4, 0x00, 0x40, 0x00,
    0x00, 0x00};

// Builds a complete app with its front and movie windows for each test, and writes a movie to
// path. A test that needs another movie overwrites that file before it calls Open(), which is the
// way every test here gets a movie window.
class TestMovieWindowsUiTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Static, so that the count and the strings outlive SetUp: Qt needs the argc and argv
        // given to a QApplication to stay valid as long as it exists.
        static int argc = 1;
        static char name[] = "kesto_tabs_ui_tests";
        static char* argv[] = {name, nullptr};
        toolkit = std::make_unique<nubraui::Toolkit>(argc, argv);
        front = std::make_unique<nubraui::QtFront>();
        app = std::make_unique<kestopro::App>();
        // The front goes in before Initialize, and the main window is asked for only afterwards,
        // since the movie windows are built on it.
        app->SetUIFront(front.get());
        app->Initialize();
        // A fatal failure here skips the test body, but TearDown still runs, possibly with movies
        // still null; resetting a null pointer does no harm.
        ASSERT_TRUE(front->GetMainWindow());
        movies = std::make_unique<kestopro::swfviewer::TestMovieWindows>(front->GetMainWindow());
        const char* root = std::getenv("KESTO_TEST_ROOT");
        ASSERT_NE(root, nullptr);
        path = std::filesystem::path(root) / "Stage.swf";
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before a test can open it.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(kTestMovieBytes.data()), static_cast<std::streamsize>(kTestMovieBytes.size()));
    }
    void TearDown() override
    {
        // Taken down in the reverse of SetUp. The movie windows hold the front's main window and
        // the app holds a plain pointer to the front, so both go before it; the toolkit goes last.
        movies.reset();
        app->TerminateApplication();
        app.reset();
        front.reset();
        toolkit.reset();
    }
    // Opens the file at path through the app, as a user's file would be, and gives the window of
    // the last entry in the list. Null means that the document was refused or that no movie window
    // exists.
    QWidget* Open()
    {
        revozodod::filesupport::File file(revozodod::utility::UTF8to16(path.string()));
        if (!app->OpenDocument(&file) || movies->GetWindows().empty())
            return nullptr;
        // Lets the show and paint events queued by the opening run before the caller looks at the
        // window.
        QApplication::processEvents();
        return movies->GetWindows().back()->GetWindow();
    }

    // Declared in the order they are built, so plain destruction would also run from the last to
    // the first.
    std::unique_ptr<nubraui::Toolkit> toolkit;
    std::unique_ptr<nubraui::QtFront> front;
    std::unique_ptr<kestopro::App> app;
    std::unique_ptr<kestopro::swfviewer::TestMovieWindows> movies;
    std::filesystem::path path;
};

// One long walk through a movie window's life. The steps lean on each other: the commands need the
// window to be active, and the reopened window is checked against the position and the zoom set
// before it closed.
TEST_F(TestMovieWindowsUiTest, AMovieShowsItsStageInAWindowOfItsSize)
{
    QWidget* window = Open();
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->size(), QSize(200, 200));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Stage.swf"));
    QApplication::processEvents();
    const QImage grab = window->grab().toImage();
    ASSERT_FALSE(grab.isNull());
    // The grab is measured in device pixels, the window in logical units: at a ratio of 2, the
    // point (100, 100) is read at (200, 200).
    const double ratio = grab.devicePixelRatio();
    // The square runs from 50 to 150 both ways, so (100, 100) is its middle and (20, 20) below
    // lies outside it.
    EXPECT_EQ(grab.pixelColor(QPoint(100, 100) * ratio), QColor(0xCC, 0x22, 0x22)) << "the square's fill";
    EXPECT_EQ(grab.pixelColor(QPoint(20, 20) * ratio), QColor(Qt::white)) << "the stage colour";

    // At the front, the movie is the active document.
    window->activateWindow();
    QApplication::processEvents();
    // Fatal, because the active document and the commands below depend on this window being in
    // front.
    ASSERT_EQ(QApplication::activeWindow(), window);
    {
        ASSERT_TRUE(app->GetActiveDocument());
        EXPECT_TRUE(app->GetActiveDocument()->IsSwfDocument());
    }

    // Show All is remembered for the next movie; Zoom In shows the square's middle.
    auto& registry = orrin::uisupport::CommandRegistry::Get();
    auto& router = orrin::uisupport::CommandRouter::Get();
    EXPECT_TRUE(router.HandleCommand(registry.CommandIDForName(u"Magnification.ShowAll")));
    // The fallback of 0 differs from the -1 expected, so a preference that was never written fails
    // here too.
    EXPECT_EQ(kestoprocore::KSPreferences::GetProfileInt(u"Settings", u"testMovieZoom", 0), -1);
    orrin::uisupport::EnablementParms zoomOut;
    zoomOut.commandID = registry.CommandIDForName(u"View.ZoomOut");
    router.UpdateEnablement(zoomOut);
    EXPECT_FALSE(zoomOut.enabled) << "nothing to zoom out of";
    EXPECT_TRUE(router.HandleCommand(registry.CommandIDForName(u"View.ZoomIn")));
    QApplication::processEvents();
    const QImage zoomed = window->grab().toImage();
    // At first (10, 10) shows white stage. Enlarged about the middle by 1.8 or more it falls on
    // the square: 100 - 90 / 1.8 = 50, the square's edge.
    EXPECT_EQ(zoomed.pixelColor(QPoint(10, 10) * zoomed.devicePixelRatio()), QColor(0xCC, 0x22, 0x22));
    // Chosen again after Zoom In, because the end of the test expects Show All to be the last
    // choice made.
    EXPECT_TRUE(router.HandleCommand(registry.CommandIDForName(u"Magnification.ShowAll")));

    // Test Movie with the movie at the front reloads it in its own window.
    EXPECT_TRUE(router.HandleCommand(registry.CommandIDForName(u"TestMovie.Test")));
    QApplication::processEvents();
    // Both the count and the widget must be unchanged; a second window or a replaced one would
    // mean that the movie was opened anew and not reloaded in place.
    ASSERT_EQ(movies->GetWindows().size(), 1u);
    EXPECT_EQ(movies->GetWindows().back()->GetWindow(), window);
    EXPECT_TRUE(window->isVisible());

    // Moved and closed, the same movie opens where it was.
    window->move(40, 30);
    // Read back and not taken to be (40, 30): move() places the window's frame while geometry()
    // leaves the frame out. Comparing geometry with geometry measures the same corner on both
    // sides.
    const QPoint moved = window->geometry().topLeft();
    window->close();
    // Two passes give work queued during the first a turn before the movie is opened again. The
    // old window pointer is not used from here on.
    QApplication::processEvents();
    QApplication::processEvents();
    QWidget* again = Open();
    ASSERT_TRUE(again);
    EXPECT_EQ(again->geometry().topLeft(), moved);
    // It opens showing all, as chosen last.
    again->activateWindow();
    QApplication::processEvents();
    orrin::uisupport::EnablementParms showAll;
    showAll.commandID = registry.CommandIDForName(u"Magnification.ShowAll");
    // Fatal, since the checked flag says nothing unless a handler has answered for the command.
    ASSERT_TRUE(router.UpdateEnablement(showAll));
    EXPECT_TRUE(showAll.checked);
}

// Switches the active window back and forth between movie and main window, and asks the same panel
// each time whether it is shown.
TEST_F(TestMovieWindowsUiTest, FloatingPanelsOverTheMovieStepAsideUntilTheMainWindowIsBack)
{
    // A local of the test, so it is destroyed at the end of the body, before TearDown takes away
    // the app and the main window it was given.
    pellowhost::PanelHostFront panels(*app, front->GetMainWindow());
    revozodod::filesupport::File drawing(revozodod::utility::UTF8to16(KESTO_EXAMPLES_DIR "/Welcome/Welcome.xks"));
    kestopro::BaseDocument* welcome = app->OpenDocument(&drawing);
    ASSERT_TRUE(welcome);
    // The drawing has to be active before the movie opens, as the end of the test expects it to
    // become active again.
    ASSERT_EQ(app->GetActiveDocument(), welcome);
    pellowhost::PanelManager& manager = pellowhost::PanelManager::Instance();
    // Timeline floats at the screen's centre, where the movie window opens too.
    pellowhost::PanelRef timeline = manager.ShowPanel(pellowhost::kTimelinePanel, pellowhost::PanelManager::kShow, true);
    // A docked panel would not lie over the movie, and the test would prove nothing.
    ASSERT_TRUE(timeline && timeline->IsFloating());
    panels.GetPresenter().Sync();
    QWidget* window = Open();
    ASSERT_TRUE(window);
    window->activateWindow();
    QApplication::processEvents();
    // Each check of the panel follows a check that the activation really took place; otherwise a
    // window that never came to the front could pass for a panel that did not react.
    ASSERT_EQ(QApplication::activeWindow(), window);
    EXPECT_FALSE(manager.IsPanelShown(timeline)) << "under the movie";
    front->GetMainWindow()->activateWindow();
    QApplication::processEvents();
    ASSERT_EQ(QApplication::activeWindow(), front->GetMainWindow());
    // The movie is still open here; bringing the main window to the front is enough to make the
    // drawing active again.
    EXPECT_EQ(app->GetActiveDocument(), welcome);
    EXPECT_TRUE(manager.IsPanelShown(timeline)) << "back with the drawing";
    window->close();
    QApplication::processEvents();
}

TEST_F(TestMovieWindowsUiTest, StepForwardMovesTheMovieOnAFrame)
{
    // The point (60, 100) tells the frames apart: red in the first, white in the second, where the
    // square covers (120, 100).
    const std::vector<std::uint8_t> twoFrames = {
    0x46, 0x57, 0x53, 0x06, 0x5a, 0x00, 0x00, 0x00, 0x78, 0x00, 0x01, 0xf4, 0x00, 0x00, 0x07, 0xd0, 0x00, 0x00, 0x0c,
    0x02, 0x00, 0x43, 0x02, 0xff, 0xff, 0xff, 0xa2, 0x00, 0x01, 0x00, 0x78, 0x00, 0x00, 0x7d, 0x00, 0x00, 0x01, 0xf4,
    0x00, 0x01, 0x00, 0xcc, 0x22, 0x22, 0x00, 0x10, 0x15, 0x80, 0x00, 0x00, 0x1e, 0x83, 0xe8, 0xe9, 0x3e, 0x8e, 0x8c,
    0x18, 0xe9, 0xc1, 0x80, 0x00, 0x8a, 0x06, 0x06, 0x01, 0x00, 0x01, 0x00, 0x1a, 0x3e, 0x83, 0x84, 0x00, 0x40, 0x00,
    0x88, 0x06, 0x05, 0x01, 0x00, 0x1a, 0x7d, 0x03, 0x84, 0x00, 0x40, 0x00, 0x00, 0x00};
    // Replaces the movie written by SetUp; opening the stream empties the old file first. It must
    // come before Open(), which reads the file.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(twoFrames.data()), static_cast<std::streamsize>(twoFrames.size()));
    QWidget* window = Open();
    ASSERT_TRUE(window);
    window->activateWindow();
    QApplication::processEvents();
    ASSERT_TRUE(app->GetActiveDocument() && app->GetActiveDocument()->IsSwfDocument());
    // Runs the waiting events first, so that the repaint after a command is in the picture, and
    // takes a fresh grab each time. The coordinates are logical, scaled to the grab's pixels.
    auto pixel = [&](int x, int y) {
        QApplication::processEvents();
        const QImage grab = window->grab().toImage();
        return grab.pixelColor(QPoint(x, y) * grab.devicePixelRatio());
    };
    const QColor red(0xCC, 0x22, 0x22);
    auto& registry = orrin::uisupport::CommandRegistry::Get();
    auto& router = orrin::uisupport::CommandRouter::Get();
    // The movie plays from its opening; Play (shown as Stop) stops it.
    const std::int32_t play = registry.CommandIDForName(u"Control.Play");
    orrin::uisupport::EnablementParms parms;
    parms.commandID = play;
    // The item's text is filled in from the state of the active movie: Stop while it plays, Play
    // once it is stopped.
    ASSERT_TRUE(router.UpdateEnablement(parms));
    EXPECT_EQ(parms.itemText, u"Stop");
    EXPECT_TRUE(router.HandleCommand(play));
    // Cleared so that the text checked next must come from the second update and cannot be left
    // over from the first.
    parms.itemText.clear();
    router.UpdateEnablement(parms);
    EXPECT_EQ(parms.itemText, u"Play");
    // The movie has been running, so it may have stopped on either frame; rewinding gives the step
    // a known start.
    EXPECT_TRUE(router.HandleCommand(registry.CommandIDForName(u"Control.Rewind")));
    EXPECT_EQ(pixel(60, 100), red);
    const std::int32_t step = orrin::uisupport::CommandRegistry::Get().CommandIDForName(u"Control.StepForwardOneFrame");
    // Zero is taken as a name without a command, which ends the test before it is routed.
    ASSERT_NE(step, 0);
    EXPECT_TRUE(orrin::uisupport::CommandRouter::Get().HandleCommand(step));
    // White here shows that the square has left its old place, and was not merely drawn a second
    // time further on.
    EXPECT_EQ(pixel(60, 100), QColor(Qt::white));
    EXPECT_EQ(pixel(120, 100), red) << "the square moved on";
    const std::int32_t rewind = orrin::uisupport::CommandRegistry::Get().CommandIDForName(u"Control.Rewind");
    EXPECT_TRUE(orrin::uisupport::CommandRouter::Get().HandleCommand(rewind));
    EXPECT_EQ(pixel(60, 100), red);
    window->close();
    QApplication::processEvents();
}

// 100 by 100 pixels on white: a button over (20, 20) to (60, 60), red up,
// green over, blue down, its hit area the same square.
const std::vector<std::uint8_t> kTestMovieButton = {
    0x46, 0x57, 0x53, 0x08, 0xeb, 0x00, 0x00, 0x00, 0x80, 0x00, 0x00, 0x3e, 0x80, 0x00, 0x00, 0x3e, 0x80, 0x00, 0x0c,
    0x01, 0x00, 0x43, 0x02, 0xff, 0xff, 0xff, 0x2d, 0x08, 0x01, 0x00, 0x80, 0x0c, 0x80, 0x25, 0x80, 0x0c, 0x80, 0x25,
    0x80, 0x01, 0x00, 0xff, 0x00, 0x00, 0xff, 0x00, 0x10, 0x16, 0x00, 0x32, 0x00, 0x32, 0x1f, 0xa0, 0x64, 0x00, 0x00,
    0x1f, 0x40, 0x00, 0x00, 0xc8, 0x3e, 0xfe, 0x70, 0x00, 0x00, 0x7d, 0x00, 0x00, 0xfc, 0xe0, 0x00, 0x2d, 0x08, 0x02,
    0x00, 0x80, 0x0c, 0x80, 0x25, 0x80, 0x0c, 0x80, 0x25, 0x80, 0x01, 0x00, 0x00, 0xff, 0x00, 0xff, 0x00, 0x10, 0x16,
    0x00, 0x32, 0x00, 0x32, 0x1f, 0xa0, 0x64, 0x00, 0x00, 0x1f, 0x40, 0x00, 0x00, 0xc8, 0x3e, 0xfe, 0x70, 0x00, 0x00,
    0x7d, 0x00, 0x00, 0xfc, 0xe0, 0x00, 0x2d, 0x08, 0x03, 0x00, 0x80, 0x0c, 0x80, 0x25, 0x80, 0x0c, 0x80, 0x25, 0x80,
    0x01, 0x00, 0x00, 0x00, 0xff, 0xff, 0x00, 0x10, 0x16, 0x00, 0x32, 0x00, 0x32, 0x1f, 0xa0, 0x64, 0x00, 0x00, 0x1f,
    0x40, 0x00, 0x00, 0xc8, 0x3e, 0xfe, 0x70, 0x00, 0x00, 0x7d, 0x00, 0x00, 0xfc, 0xe0, 0x00, 0xb2, 0x08, 0x04, 0x00,
    0x00, 0x00, 0x00, 0x01, 0x01, 0x00, 0x01, 0x00, 0x20, 0x00, 0x00, 0x00, 0x00, 0x04, 0x02, 0x02, 0x00, 0x01, 0x00,
    0x20, 0x00, 0x00, 0x00, 0x00, 0x04, 0x04, 0x03, 0x00, 0x01, 0x00, 0x20, 0x00, 0x00, 0x00, 0x00, 0x04, 0x08, 0x01,
    0x00, 0x01, 0x00, 0x20, 0x00, 0x00, 0x00, 0x00, 0x04, 0x00, 0x8a, 0x06, 0x06, 0x01, 0x00, 0x04, 0x00, 0x20, 0x00,
    0x00, 0x00, 0x00, 0x40, 0x00, 0x00, 0x00,
};

// The button follows the mouse in the real window: hovering turns it over,
// a press down, the release over again, leaving it up.
TEST_F(TestMovieWindowsUiTest, AButtonInTheMovieTurnsOverAndDownUnderTheMouse)
{
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(kTestMovieButton.data()), static_cast<std::streamsize>(kTestMovieButton.size()));
    QWidget* window = Open();
    ASSERT_TRUE(window);
    // The movie's view is found by type and object name. Its viewport receives the mouse events,
    // and stage positions are worked out from the viewport's corner, not the window's.
    auto* scroll = window->findChild<nubraui::ui::QtScrollView*>(QStringLiteral("PlayerTabMovie"));
    ASSERT_TRUE(scroll);
    QWidget* viewport = scroll->viewport();
    QApplication::processEvents();
    // The stage fitted and centred in the view.
    const double scale = std::min(viewport->width() / 100.0, viewport->height() / 100.0);
    const QPointF origin((viewport->width() - 100 * scale) / 2, (viewport->height() - 100 * scale) / 2);
    auto stagePoint = [&](double x, double y) { return (origin + QPointF(x, y) * scale).toPoint(); };
    // Reads the middle of the button, (40, 40) on the stage, whatever the pointer's position. The
    // grab covers the whole window, so the point is mapped from the viewport to the window before
    // it is scaled.
    auto shown = [&] {
        QApplication::processEvents();
        const QImage grab = window->grab().toImage();
        return grab.pixelColor(viewport->mapTo(window, stagePoint(40, 40)) * grab.devicePixelRatio());
    };
    // sendEvent delivers at once and returns after the handler has run, so the event can live on
    // the stack.
    auto send = [&](QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons buttons) {
        const QPoint local = stagePoint(at.x(), at.y());
        QMouseEvent event(type, QPointF(local), viewport->mapToGlobal(QPointF(local)), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(viewport, &event);
    };
    // Read before any mouse event is sent, so this is the button's resting state.
    EXPECT_EQ(shown(), QColor(Qt::red)) << "up";
    send(QEvent::MouseMove, {30, 30}, Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(shown(), QColor(Qt::green)) << "over";
    send(QEvent::MouseButtonPress, {30, 30}, Qt::LeftButton, Qt::LeftButton);
    EXPECT_EQ(shown(), QColor(Qt::blue)) << "down";
    // Qt reports the buttons held after the event: a press includes the left button, while its
    // release names it as the cause but no longer as held.
    send(QEvent::MouseButtonRelease, {30, 30}, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(shown(), QColor(Qt::green)) << "released";
    // The button ends at 60, so (80, 80) is on the stage but off the button.
    send(QEvent::MouseMove, {80, 80}, Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(shown(), QColor(Qt::red)) << "left";
    window->close();
    QApplication::processEvents();
}

// With the panel host the movie's tab is a framework document floating in
// its window: the window opens at the document's preferred bounds, and its
// dock follows the window when it moves.
TEST_F(TestMovieWindowsUiTest, WithThePanelHostTheMoviesWindowIsAFloatingFrameworkDocument)
{
    // Has to exist before Open(), so that the movie's tab gets a host widget in the framework.
    pellowhost::PanelHostFront panels(*app, front->GetMainWindow());
    QWidget* window = Open();
    ASSERT_TRUE(window);
    kestopro::TestMovieTab& tab = movies->GetWindows().back()->GetTab();
    PELLOWWidgetRef host = tab.GetHostWidget();
    ASSERT_TRUE(host);
    EXPECT_TRUE(PELLOWDocumentIsFloating(host));
    PELLOWRect bounds;
    // bounds is declared without a value, so a failed call must end the test before it is read.
    ASSERT_EQ(PELLOWDocumentGetPreferredWindowBounds(host, &bounds), kPellowOK);
    EXPECT_EQ(window->geometry(), QRect(static_cast<int>(bounds.x), static_cast<int>(bounds.y),
                                        static_cast<int>(bounds.width), static_cast<int>(bounds.height)));
    window->move(70, 60);
    QApplication::processEvents();
    PELLOWWidgetRef dock = host;
    // Climbs from the document's widget through its parents to the dock that holds it, or stops
    // when there is no further parent.
    while (dock && !PELLOWIsDock(dock))
        PELLOWWidgetGetParent(dock, &dock);
    PELLOWPoint origin;
    ASSERT_EQ(PELLOWDockGetPreferredOrigin(dock, &origin), kPellowOK);
    // The move was made on the Qt window alone; the dock's origin agrees only if the move was
    // passed on to the framework.
    EXPECT_EQ(QPoint(static_cast<int>(origin.x), static_cast<int>(origin.y)), window->geometry().topLeft());
    window->close();
    QApplication::processEvents();
    QApplication::processEvents();
    QWidget* again = Open();
    ASSERT_TRUE(again);
    // origin was read before the window closed, so it still holds the place where the new window
    // has to appear.
    EXPECT_EQ(again->geometry().topLeft(), QPoint(static_cast<int>(origin.x), static_cast<int>(origin.y)));
    again->close();
    QApplication::processEvents();
}

} // namespace

namespace {

// Quitting from a movie's window with unsaved work: the movie closes first,
// then the question about the drawing comes. It stays until answered, over
// the main window, while the closed movie's window goes.
TEST_F(TestMovieWindowsUiTest, AQuestionAskedAsAClosedMoviesWindowGoesStaysUntilAnswered)
{
    QWidget* window = Open();
    ASSERT_TRUE(window);
    window->activateWindow();
    QApplication::processEvents();
    ASSERT_EQ(QApplication::activeWindow(), window);
    kestopro::BaseDocument* movie = app->GetActiveDocument();
    ASSERT_TRUE(movie && movie->IsSwfDocument());
    // RunModal below needs a presenter to put up a real QDialog, which the timer can then find.
    nubraui::controls::InstallQtDialogPresenter();
    // No events are run between this and the question: the window is hidden at once, but its
    // removal must still be pending when the dialog opens.
    ASSERT_TRUE(app->CloseSpecificDocument(movie, false));
    EXPECT_FALSE(window->isVisible()) << "off the screen at once";
    QWidget* parent = nullptr;
    bool answered = false;
    // RunModal does not return until the dialog is answered, so the answer is scheduled beforehand
    // and fires inside the dialog's own event loop. The delay gives the movie's window time to go
    // first; had the dialog gone with it, no modal widget would be found and answered would stay
    // false.
    QTimer::singleShot(300, [&] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            // Noted before the dialog is rejected, while it and its parent can still be asked.
            parent = dialog->parentWidget() ? dialog->parentWidget()->window() : nullptr;
            answered = true;
            dialog->reject();
        }
    });
    nubraui::dialogs::UI_MessageBox box(u"Kesto Pro", u"Save changes?",
                                        nubraui::dialogs::UI_MessageBox::kButtonYes |
                                            nubraui::dialogs::UI_MessageBox::kButtonNo,
                                        nubraui::dialogs::UI_MessageBox::kButtonYes,
                                        nubraui::dialogs::UI_MessageBox::kIconCaution);
    box.RunModal();
    // The presenter is shared by all dialogs, so it is removed again for the tests that follow.
    nubraui::controls::UI_Dialog::SetPresenter(nullptr);
    EXPECT_TRUE(answered) << "the question stayed until answered";
    // Qt destroys a dialog along with its parent, so a question parented to the movie's window
    // would vanish with it.
    EXPECT_EQ(parent, front->GetMainWindow());
    EXPECT_TRUE(movies->GetWindows().empty()) << "the movie's window went meanwhile";
}

} // namespace
