// The Timeline panel in the real main window, offscreen: Window > Timeline
// shows it bound to the open Welcome example; a grab shows its rows and the
// playhead, and a press on a cell selects it.
#include <QAction>
#include <QApplication>
#include <QDockWidget>
#include <QImage>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "DrawingTools/BuiltinTools.h"
#include "DrawingTools/Tool.h"
#include "DrawingTools/ToolManager.h"
#include "Timeline/TimelinePanel.h"
#include "Timeline/TrackControl.h"
#include "nubraui/QtFront.h"
#include "nubraui/pellow/QtPellowPresenter.h"
#include "nubraui/ui/Input.h"
#include "nubraui/ui/Theme.h"
#include "revozodod/UTF.h"
#include "shell/App.h"
#include "ui/documenttabs/DocumentTabs.h"
#include "ui/pellow/PanelManager.h"
#include "ui/pellow/front/PanelHostFront.h"

namespace {

namespace fs = std::filesystem;

// Starts the whole application on a Qt front, opens an example document, shows the Timeline panel
// through its menu item and checks the panel's bindings, some pixels and a mouse press. Services
// and the panel are registered before the application is initialised, and each larger action is
// followed by a run of the event loop so that its posted work is done before anything is checked.
// Everything is torn down in the reverse order of its creation.
QAction* FindTimelinePanelItem(QMainWindow* window)
{
    for (QAction* action : window->menuBar()->actions())
        if (action->menu() && action->menu()->title() == QStringLiteral("Window")) {
            Q_EMIT action->menu()->aboutToShow();
            for (QAction* item : action->menu()->actions())
                if (item->text() == QStringLiteral("Timeline"))
                    return item;
        }
    return nullptr;
}

TEST(TimelinePanelScreen, WindowTimelineShowsTheOpenDocumentsRowsAndPlayhead)
{
    // Qt keeps referring to argc and argv for as long as its application object lives, so they are
    // static.
    static int argc = 1;
    static char name[] = "kesto_TimelinePanel_screen_tests";
    static char* argv[] = {name, nullptr};
    auto toolkit = std::make_unique<nubraui::Toolkit>(argc, argv);
    auto front = std::make_unique<nubraui::QtFront>();
    auto app = std::make_unique<kestopro::App>();
    app->SetUIFront(front.get());
    tarvel::InstallTrackControlServices();
    tarvel::RegisterTimelinePanel();
    app->Initialize();
    auto tabs = std::make_unique<DocumentTabHost>(*app, front->GetMainWindow());
    auto panels = std::make_unique<pellowhost::PanelHostFront>(*app, front->GetMainWindow());
    // The colours below are those of the light theme.
    nubraui::ui::SetThemeBrightness(0.86);
    front->GetMainWindow()->show();
    auto settle = [&] {
        // The exit is posted from inside two nested tasks, so work already queued, and work that
        // this posts before the second task is queued, gets its turn before the loop ends.
        app->PostToEventLoop([&] { app->PostToEventLoop([&] { front->ExitEventLoop(); }); });
        app->RunEventLoop();
        QApplication::processEvents();
    };
    const fs::path path = fs::path(KESTO_EXAMPLES_DIR) / "Welcome" / "Welcome.xks";
    revozodod::filesupport::File file(revozodod::utility::UTF8to16(path.string()));
    app->OpenDocument(&file);
    settle();
    ASSERT_TRUE(app->GetActiveSketchView());

    QAction* item = FindTimelinePanelItem(front->GetMainWindow());
    ASSERT_TRUE(item);
    item->trigger();
    settle();
    auto* panel = dynamic_cast<tarvel::TarvelTimelinePanel*>(
        pellowhost::PanelManager::Instance().GetPanel(tarvel::TarvelTimelinePanel::kID).get());
    ASSERT_TRUE(panel);
    EXPECT_FALSE(panel->IsDisabled());
    tarvel::TarvelTrackControl* control = panel->GetTrackControl();
    ASSERT_TRUE(control);
    // Both the panel and its track control must have picked up the view of the document that was
    // open before the panel was shown.
    EXPECT_EQ(control->GetView(), app->GetActiveSketchView());
    EXPECT_EQ(panel->GetCurrentView(), app->GetActiveSketchView());
    EXPECT_EQ(control->mVisibleLayerCount, 4);

    QWidget* view = panels->GetPresenter().ViewOf(panel->GetHostWidget());
    ASSERT_TRUE(view);
    const QImage grab = view->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    grab.save(QString::fromStdString((fs::path(KESTO_TEST_OUTPUT_DIR) / "timeline-panel.png").string()));
    const tarvel::TRect grid = control->mFrameGridRect;
    // The grid's origin is cut to whole pixels, and the samples below are offsets from it into the
    // grabbed image.
    const int gx = static_cast<int>(grid.x), gy = static_cast<int>(grid.y);
    // The first row's keyframe dot cell, an empty cell, the playhead line of
    // frame 0 through the rows and below them.
    EXPECT_EQ(grab.pixel(gx + 1, gy + 3), 0xFFAFAFAFu);
    EXPECT_EQ(grab.pixel(gx + 14, gy + 3), 0xFFD6D6D6u);
    // The playhead's red follows the colour theme.
    auto isPlayheadRed = [](QRgb p) { return qRed(p) > 150 && qGreen(p) < 40 && qBlue(p) < 40; };
    // The line is drawn over the keyframe cell sampled above, two pixels to the right of that
    // sample. The test accepts a range of reds, and a failure prints the pixel in hex.
    EXPECT_TRUE(isPlayheadRed(grab.pixel(gx + 3, gy + 3))) << std::hex << grab.pixel(gx + 3, gy + 3);
    // Four rows of 18 pixels end at 72, so 82 pixels down lies below the last row, where the line
    // must still run.
    EXPECT_TRUE(isPlayheadRed(grab.pixel(gx + 3, gy + 4 * 18 + 10)));

    // A press on the second row's first cell selects that cell.
    panel->UI_DoMouseEvent(panel, nubraui::ui::MouseEvent(nubraui::ui::MouseEvent::kPress, 1, 1,
                                                           {grid.x + 2, grid.y + 18 + 5}, 0));
    // The press was 23 pixels below the grid's top, which with rows of 18 falls in the second row,
    // 5 pixels down.
    EXPECT_EQ(control->NumSelections(), 1);

    CKestoToolManager::GetInstance()->DoSetTool(CKestoToolManager::GetInstance()->Gesture());
    app->CloseAllOpenDocuments(false);
    app->TerminateApplication();
    // The panels and tabs were built on the application and the main window, so they go before the
    // application, then the front, and the toolkit last.
    panels.reset();
    tabs.reset();
    app.reset();
    front.reset();
    toolkit.reset();
}

} // namespace
