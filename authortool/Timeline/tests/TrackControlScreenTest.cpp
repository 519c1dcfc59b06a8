// The timeline view on screen: bound to the stage view of the Welcome
// example and shown in the toolkit's Qt sub-view, offscreen; a grab shows
// the example's row and the playhead. (The Timeline panel that docks the
// view in the main window comes with the panel.)
#include <QApplication>
#include <QImage>
#include <QMainWindow>
#include <QPainter>
#include <QWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "SketchView/SketchView.h"
#include "DrawingTools/BuiltinTools.h"
#include "DrawingTools/Tool.h"
#include "DrawingTools/ToolManager.h"
#include "Timeline/TrackControl.h"
#include "kestopro/workspace/TarvelSketchView.h"
#include "nubraui/QtFront.h"
#include "nubraui/drawbot/QtDrawbot.h"
#include "nubraui/ui/QtSubView.h"
#include "nubraui/ui/Theme.h"
#include "revozodod/UTF.h"
#include "shell/App.h"
#include "ui/documenttabs/DocumentTabs.h"
#include "ui/documenttabs/SketchViewPanel.h"
#include "ui/pellow/front/PanelHostFront.h"

namespace {

namespace fs = std::filesystem;

TEST(TrackControlScreen, AGrabOfTheWelcomeExampleShowsItsRowAndThePlayhead)
{
    static int argc = 1;
    static char name[] = "kesto_TimelineView_screen_tests";
    static char* argv[] = {name, nullptr};
    auto toolkit = std::make_unique<nubraui::Toolkit>(argc, argv);
    auto front = std::make_unique<nubraui::QtFront>();
    auto app = std::make_unique<kestopro::App>();
    app->SetUIFront(front.get());
    app->Initialize();
    tarvel::InstallTrackControlServices();
    // The stage tab stands on the workspace, whose start sets the panels'
    // darker theme: the grab is read in the toolkit's own.
    const double brightness = nubraui::ui::GetThemeBrightness();
    auto tabs = std::make_unique<DocumentTabServices>(*app);
    auto panels = std::make_unique<pellowhost::PanelHostFront>(*app, front->GetMainWindow());
    nubraui::ui::SetThemeBrightness(brightness);
    front->GetMainWindow()->show();
    const fs::path path = fs::path(KESTO_EXAMPLES_DIR) / "Welcome" / "Welcome.xks";
    revozodod::filesupport::File file(revozodod::utility::UTF8to16(path.string()));
    app->OpenDocument(&file);
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    SketchViewPanel* panel = app->GetActiveSketchViewPanel();
    ASSERT_TRUE(panel);
    {
        tarvel::TarvelTrackControl control;
        nubraui::ui::QtScrollView widget(&control);
        widget.setFrameShape(QFrame::NoFrame);
        widget.resize(600, 160);
        widget.show();
        control.UI_SetSize(600, 160);
        control.FollowApplicationViews();
        ASSERT_EQ(control.GetView(), panel->GetSketchView());
        control.CalcGridDims();
        control.SizeControl(0);
        control.SetFrameNum(0);
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
        const QImage image = widget.viewport()->grab().toImage().convertToFormat(QImage::Format_ARGB32);
        // Kept with the test output for a look: the view painted through the
        // toolkit's Qt drawbot over the panel's grey, which the header shows
        // through.
        QImage shown(600, 160, QImage::Format_ARGB32_Premultiplied);
        shown.fill(QColor(0xE8, 0xE8, 0xE8));
        {
            QPainter painter(&shown);
            nubraui::drawbot::QtDrawbot bot(&painter);
            control.UI_Paint(bot, nubraui::ui::RectF{0, 0, 600, 160});
        }
        shown.save(QString::fromStdString((fs::path(KESTO_TEST_OUTPUT_DIR) / "timeline-welcome.png").string()));
        EXPECT_EQ(shown.pixel(177, 28), 0xFFAFAFAFu);
        ASSERT_EQ(control.mVisibleLayerCount, 4);
        EXPECT_EQ(control.mTopLayerIndex, 0);
        // The example's one keyframe with content, then empty cells; the
        // playhead line of frame 0 runs through it.
        EXPECT_EQ(image.pixel(177, 28), 0xFFAFAFAFu);
        EXPECT_EQ(image.pixel(190, 28), 0xFFD6D6D6u);
        EXPECT_EQ(image.pixel(179, 28), 0xFFCD0000u);
        EXPECT_EQ(image.pixel(179, 120), 0xFFCD0000u);
        EXPECT_EQ(image.pixel(190, 120), 0xFFC6C6C6u);
        control.DocumentViewActivationChanged(nullptr);
    }
    CKestoToolManager::GetInstance()->DoSetTool(CKestoToolManager::GetInstance()->Gesture());
    app->CloseAllOpenDocuments(false);
    app->TerminateApplication();
    panels.reset();
    tabs.reset();
    app.reset();
    front.reset();
    toolkit.reset();
}

} // namespace
