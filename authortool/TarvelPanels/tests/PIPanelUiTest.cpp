// The Properties panel in the real main window, offscreen: Window >
// Properties shows it; with a test section for shapes, a click on the
// example's red rectangle shows the section with its 20-pixel title line and
// label, and a click on the title line closes it to 22 pixels.
#include <QAction>
#include <QApplication>
#include <QDockWidget>
#include <QImage>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QScrollArea>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "DrawingTools/BuiltinTools.h"
#include "DrawingTools/ToolManager.h"
#include "nubraui/ui/QtSubView.h"
#include "TarvelPanels/TarvelPIPanel.h"
#include "TarvelPanels/tests/PiTestSections.h"
#include "kestopro/workspace/TarvelSketchView.h"
#include "nubraui/QtFront.h"
#include "nubraui/pellow/QtPellowPresenter.h"
#include "nubraui/ui/Theme.h"
#include "revozodod/UTF.h"
#include "shell/App.h"
#include "shell/WelcomeExample.h"
#include "ui/documenttabs/DocumentTabs.h"
#include "ui/documenttabs/SketchViewPanel.h"
#include "ui/documenttabs/tests/MainWindowHarness.h"
#include "ui/pellow/PanelManager.h"
#include "ui/pellow/front/PanelHostFront.h"
#include "TarvelPanels/tests/PIPanelTestWindow.h"

namespace {

namespace fs = std::filesystem;

// The application's resources with one more layout: links to every
// resource of the real folder, and the test layout beside them.
fs::path PiResourcesWithLayout(const std::string& name, const std::string& layout)
{
    const fs::path real = kestopro::ResourceManager::FindResourceFolder();
    const fs::path folder = kestotest::ScratchFolder("pi-ui-resources");
    for (const auto& entry : fs::directory_iterator(real)) {
        if (entry.path().filename() == "xml")
            continue;
        fs::create_directory_symlink(fs::absolute(entry.path()), folder / entry.path().filename());
    }
    fs::create_directories(folder / "xml");
    for (const auto& entry : fs::directory_iterator(real / "xml"))
        fs::create_symlink(fs::absolute(entry.path()), folder / "xml" / entry.path().filename());
    std::ofstream(folder / "xml" / (name + ".xml"), std::ios::binary) << layout;
    return folder;
}

} // namespace

TEST(PIPanelUi, WindowPropertiesShowsThePanelAndAShapeSectionForTheRectangle)
{
    const fs::path resources =
        PiResourcesWithLayout("piTestShapeUi", pitest::PiTestLayout(240, 60, "Shape Section", {"UI_LOCK"}));
    ::setenv("KESTO_RESOURCES_DIR", resources.c_str(), 1);
    tarvel::PropertyInspector::ClearAddedClasses();
    tarvel::PropertyInspector::AddSectionClass([] {
        return tarvel::PISection::Make<pitest::PiTestSection>(
            pitest::PiTestSectionSpec{u"piTestShapeUi", 24, 0, false, {tarvel::kSelectionTypeShape}, {"UI_LOCK"}});
    });
    kestoprocore::KSPreferences::WriteProfileInt(u"PropertyInspector", u"InspectorSectionpiTestShapeUi", 1);
    // The shape's header line and the position section stand above the test
    // section; closed, the position section leaves it inside the panel.
    kestoprocore::KSPreferences::WriteProfileInt(u"PropertyInspector", u"InspectorSectionpiSymbolPosition", 0);

    kestotest::MainWindowHarness h("kesto_TarvelPanels_ui_tests");
    tarvel::RegisterPropertiesPanel();
    {
        h.Show();
        auto settle = [&] { h.Settle(); };
        std::shared_ptr<tarvel::PIPanel> panel = pitest::ShowPropertiesPanel(h);
        ASSERT_TRUE(panel);
        EXPECT_EQ(panel->GetName(), u"Properties");
        QDockWidget* dock = h.panels->GetPresenter().DockWidgetOf(panel->GetPellowTabPane());
        ASSERT_TRUE(dock);
        EXPECT_TRUE(dock->isVisible());
        QWidget* view = h.panels->GetPresenter().ViewOf(panel->GetHostWidget());
        ASSERT_TRUE(view);
        ASSERT_NE(panel->GetInspector(), nullptr);

        // Open the example and click its red rectangle with the Selection tool.
        kestopro::BaseDocument* document = h.Open(fs::path(KESTO_EXAMPLES_DIR) / "Welcome" / "Welcome.xks");
        ASSERT_TRUE(document);
        // The selection follows the new document's stage view.
        EXPECT_EQ(tarvel::SelectionManager::GetInstance()->GetSelection().view, h.app.GetActiveSketchView());
        CKestoToolManager::GetInstance()->DoSetTool(CKestoToolManager::GetInstance()->Gesture());
        SketchViewPanel* stage = h.ActiveStage();
        ASSERT_TRUE(stage);
        const int* r = kestopro::kWelcomeRect;
        h.ClickStage(*stage, SPOINT{(r[0] + r[2]) * 10, (r[1] + r[3]) * 10});

        tarvel::PropertyInspector* inspector = panel->GetInspector();
        ASSERT_NE(inspector, nullptr);
        EXPECT_EQ(inspector->GetSelectionType(), tarvel::kSelectionTypeShape);
        tarvel::PISectionP section = inspector->AcquireInspectorSection(24);
        ASSERT_TRUE(section);
        ASSERT_TRUE(section->IsInserted());
        EXPECT_TRUE(section->GetOpened());
        EXPECT_EQ(section->GetLabel()->GetText(), u"Shape Section");

        // The grab shows the title line: the theme's title colour across the
        // section's top, and the label's ink in it.
        view->repaint();
        settle();
        const QImage grab = view->grab().toImage().convertToFormat(QImage::Format_ARGB32);
        grab.save(QString::fromStdString((fs::path(KESTO_TEST_OUTPUT_DIR) / "properties_panel.png").string()));
        const nubraui::ui::RectF frame = section->GetRootFrame();
        const double pr = grab.devicePixelRatio();
        // Near its bottom the title line has about the bottom colour of the
        // title gradient.
        const auto title = nubraui::ui::GetColor(250);
        const QColor expected = QColor::fromRgbF(title.red, title.green, title.blue);
        const QColor seen = grab.pixelColor(QPoint(static_cast<int>((frame.x + frame.width - 10) * pr),
                                                   static_cast<int>((frame.y + 16) * pr)));
        EXPECT_LT(std::abs(seen.red() - expected.red()) + std::abs(seen.green() - expected.green()) +
                      std::abs(seen.blue() - expected.blue()),
                  40)
            << "title line at " << frame.x << "," << frame.y << " " << frame.width << " of " << grab.width() << "x"
            << grab.height() << " seen " << seen.name().toStdString() << " expected " << expected.name().toStdString();
        int ink = 0;
        const QColor background = grab.pixelColor(QPoint(static_cast<int>((frame.x + frame.width - 10) * pr),
                                                         static_cast<int>((frame.y + 10) * pr)));
        for (int y = static_cast<int>((frame.y + 3) * pr); y < static_cast<int>((frame.y + 17) * pr); ++y)
            for (int x = static_cast<int>((frame.x + 20) * pr); x < static_cast<int>((frame.x + 110) * pr); ++x)
                ink += grab.pixelColor(x, y) != background;
        EXPECT_GT(ink, 20) << "the label's text";

        // While the stage's timeline plays the controls are left as they
        // are; once it stops a refresh reaches them again.
        auto* tested = static_cast<pitest::PiTestSection*>(section.get());
        const int updates = tested->GetTestController()->updates;
        CSketchView* playing = h.app.GetActiveSketchView();
        tarvel::PIManager::SetTimelinePlayingTest([playing](CSketchView* view) { return view == playing; });
        inspector->UpdateInspector();
        EXPECT_EQ(tested->GetTestController()->updates, updates);
        tarvel::PIManager::SetTimelinePlayingTest(nullptr);
        inspector->UpdateInspector();
        EXPECT_EQ(tested->GetTestController()->updates, updates + 1);

        // A click on the title line closes the section to 22 pixels.
        const nubraui::ui::PointF click{frame.x + frame.width - 20, frame.y + 8};
        panel->UI_DispatchMouseEvent(nubraui::ui::MouseEvent(nubraui::ui::MouseEvent::kPress, 1, 1, click, 0));
        panel->UI_DispatchMouseEvent(nubraui::ui::MouseEvent(nubraui::ui::MouseEvent::kRelease, 1, 1, click, 0));
        settle();
        EXPECT_FALSE(section->GetOpened());
        EXPECT_EQ(section->GetFrame().height, 22);

        h.Close();
    }
    pellowhost::PanelFactory::RegisterPanelClass(tarvel::PIPanel::kID, nullptr);
    tarvel::PropertyInspector::ClearAddedClasses();
    ::unsetenv("KESTO_RESOURCES_DIR");
}

// Window > Properties chosen only once a drawing is open: the panel (and the
// selection it follows) starts from the stage view already shown, so a click
// on the red rectangle makes it a shape selection.
TEST(PIPanelUi, PropertiesOpenedAfterTheDrawingFollowsItsStageView)
{
    kestotest::MainWindowHarness h("kesto_TarvelPanels_ui_tests");
    tarvel::RegisterPropertiesPanel();
    {
        h.Show();
        kestopro::BaseDocument* document = h.Open(fs::path(KESTO_EXAMPLES_DIR) / "Welcome" / "Welcome.xks");
        ASSERT_TRUE(document);
        ASSERT_NE(h.app.GetActiveSketchView(), nullptr);
        std::shared_ptr<tarvel::PIPanel> panel = pitest::ShowPropertiesPanel(h);
        ASSERT_TRUE(panel);
        ASSERT_NE(panel->GetInspector(), nullptr);
        EXPECT_EQ(tarvel::SelectionManager::GetInstance()->GetSelection().view, h.app.GetActiveSketchView());
        CKestoToolManager::GetInstance()->DoSetTool(CKestoToolManager::GetInstance()->Gesture());
        SketchViewPanel* stage = h.ActiveStage();
        ASSERT_TRUE(stage);
        const int* r = kestopro::kWelcomeRect;
        h.ClickStage(*stage, SPOINT{(r[0] + r[2]) * 10, (r[1] + r[3]) * 10});
        EXPECT_EQ(panel->GetInspector()->GetSelectionType(), tarvel::kSelectionTypeShape);
        h.Close();
    }
    pellowhost::PanelFactory::RegisterPanelClass(tarvel::PIPanel::kID, nullptr);
}
