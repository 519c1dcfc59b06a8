// The Tools panel in the real main window, offscreen: Window > Tools shows
// it docked with an icon in every tool button and the black stroke and
// white fill swatches; a click on the Rectangle button makes it the active
// tool, pressed, with its option buttons below.
#include <QAction>
#include <QApplication>
#include <QDockWidget>
#include <QImage>
#include <QKeySequence>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QRect>
#include <QWidget>

#include <gtest/gtest.h>

#include "DrawingTools/ToolManager.h"
#include "Tools/src/panel/ToolsPanel.h"
#include "nubraui/QtFront.h"
#include "nubraui/controls/Dialog.h"
#include "nubraui/controls/QtControls.h"
#include "nubraui/pellow/QtPellowPresenter.h"
#include "shell/App.h"
#include "ui/UI_TarvelControls_Kesto/KestoSwatch.h"
#include "ui/pellow/PanelManager.h"
#include "ui/pellow/front/PanelHostFront.h"

namespace {

// An item of the Window menu: a command, or (with `submenu`) a submenu.
QAction* FindToolsPanelWindowItem(QMainWindow* window, const QString& text, bool submenu = false)
{
    for (QAction* action : window->menuBar()->actions()) {
        if (!action->menu() || action->menu()->title() != QStringLiteral("Window"))
            continue;
        Q_EMIT action->menu()->aboutToShow();
        for (QAction* item : action->menu()->actions())
            if (item->text() == text && (item->menu() != nullptr) == submenu)
                return item;
    }
    return nullptr;
}

} // namespace

TEST(ToolsPanelUi, WindowToolsShowsTheDockedPanelAndAClickChoosesRectangle)
{
    static int argc = 1;
    static char name[] = "kesto_ToolsPanel_ui_tests";
    static char* argv[] = {name, nullptr};
    nubraui::Toolkit toolkit(argc, argv);
    nubraui::QtFront front;
    kestopro::App app;
    app.SetUIFront(&front);
    app.Initialize();
    pellowhost::PanelFactory::RegisterPanelClass(pellowhost::kToolsPanel,
                                                 [](pellowhost::ITabType, std::u16string) { return kestoauth::ToolsPanel::Make(); });
    {
        pellowhost::PanelHostFront panels(app, front.GetMainWindow());
        auto settle = [&] {
            app.PostToEventLoop([&] { app.PostToEventLoop([&] { front.ExitEventLoop(); }); });
            app.RunEventLoop();
            QApplication::processEvents();
        };
        auto tools = [] {
            return std::dynamic_pointer_cast<kestoauth::ToolsPanel>(pellowhost::PanelManager::Instance().GetPanel(273));
        };
        if (!tools() || !tools()->IsPanelVisible()) {
            QAction* item = FindToolsPanelWindowItem(front.GetMainWindow(), QStringLiteral("Tools"));
            ASSERT_TRUE(item);
            item->trigger();
            settle();
        }
        std::shared_ptr<kestoauth::ToolsPanel> panel = tools();
        ASSERT_TRUE(panel);
        QDockWidget* dock = panels.GetPresenter().DockWidgetOf(panel->GetPellowTabPane());
        ASSERT_TRUE(dock);
        EXPECT_TRUE(dock->isVisible());
        QWidget* view = panels.GetPresenter().ViewOf(panel->GetHostWidget());
        ASSERT_TRUE(view);
        settle();

        const QImage grab = view->grab().toImage();
        const nubraui::ui::RectF root = panel->GetRootFrameInPanel();
        auto pixelAt = [&](const nubraui::controls::UI_View& control) {
            const nubraui::ui::RectF f = control.GetRootFrame();
            const QPoint at(static_cast<int>(root.x + f.x + f.width / 2), static_cast<int>(root.y + f.y + f.height / 2));
            return grab.pixelColor(at * grab.devicePixelRatio());
        };
        // A first start: the blue fill (0, 102, 204) and no stroke.
        const QColor fillShown = pixelAt(*panel->GetFillColorButton());
        EXPECT_EQ(fillShown.red(), 0) << "the first start's fill";
        EXPECT_EQ(fillShown.green(), 102);
        EXPECT_EQ(fillShown.blue(), 204);
        EXPECT_TRUE(panel->GetStrokeColorButton()->mNoColor) << "a first start has no stroke";
        int buttons = 0;
        for (const auto& child : panel->GetToolsContainer()->GetChildren()) {
            auto* button = dynamic_cast<kestoauth::ToolPictureButton*>(child.get());
            if (!button)
                continue;
            ++buttons;
            SCOPED_TRACE(button->GetSelectedTool()->GetBasePNGName());
            EXPECT_NE(button->GetCurrentPicture(), nullptr) << "an icon in every tool button";
        }
        EXPECT_GT(buttons, 10);

        // As with a stage view open: a click on either colour well opens
        // the swatch popup on screen; a click on Rectangle chooses it.
        panel->SetDisabled(false);
        // A press on either colour well (as the panel's view hands it on)
        // opens the swatch popup on screen. The dialogs of the tests after
        // this one run without a window again.
        struct DialogPresenterBack {
            nubraui::controls::UI_Dialog::Presenter* before = nubraui::controls::UI_Dialog::SetPresenter(nullptr);
            ~DialogPresenterBack() { nubraui::controls::UI_Dialog::SetPresenter(before); }
        } presenterBack;
        nubraui::controls::InstallQtDialogPresenter();
        for (tarvel::KestoColorSwatchButton* well : {panel->GetStrokeColorButton(), panel->GetFillColorButton()}) {
            SCOPED_TRACE(well->GetNodeID());
            const nubraui::ui::RectF w = well->GetRootFrame();
            const nubraui::ui::PointF centre{root.x + w.x + w.width / 2, root.y + w.y + w.height / 2};
            panel->UI_DispatchMouseEvent(nubraui::ui::MouseEvent(nubraui::ui::MouseEvent::kPress, 1, 1, centre, 0));
            panel->UI_DispatchMouseEvent(nubraui::ui::MouseEvent(nubraui::ui::MouseEvent::kRelease, 1, 1, centre, 0));
            QApplication::processEvents();
            auto* popup = dynamic_cast<tarvel::KestoColorSwatchPopup*>(well->GetPopup());
            ASSERT_NE(popup, nullptr);
            EXPECT_TRUE(popup->IsShown());
            EXPECT_NE(QApplication::activePopupWidget(), nullptr);
            EXPECT_GT(popup->GetGrid()->GetNumItems(), 0);
            // On the screen the popup lies beside the well, never over it.
            if (QWidget* shown = QApplication::activePopupWidget()) {
                const nubraui::ui::PointF top = panel->LocalToGlobal({root.x + w.x, root.y + w.y});
                const QRect at = shown->geometry();
                EXPECT_TRUE(at.top() >= top.y + w.height - 1 || at.bottom() <= top.y + 1)
                    << "popup " << at.top() << ".." << at.bottom() << ", well " << top.y << ".." << top.y + w.height;
            }
            popup->CloseSavingChanges(false);
            QApplication::processEvents();
            EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
        }

        const int rectangle = 33325;
        ASSERT_TRUE(panel->GetToolMap()->ToolIDExists(rectangle));
        kestoauth::ToolPictureButtonP button = panel->GetToolMap()->GetToolButtonFromToolID(rectangle);
        button->SetSelectedToolIndex(panel->GetToolMap()->GetToolIndexFromToolID(rectangle));
        const nubraui::ui::RectF f = button->GetRootFrame();
        const nubraui::ui::PointF at{root.x + f.x + 4, root.y + f.y + 4};
        panel->UI_DispatchMouseEvent(nubraui::ui::MouseEvent(nubraui::ui::MouseEvent::kPress, 1, 1, at, 0));
        panel->UI_DispatchMouseEvent(nubraui::ui::MouseEvent(nubraui::ui::MouseEvent::kRelease, 1, 1, at, 0));
        int id = 0, index = 0;
        CKestoToolManager::GetInstance()->GetActiveToolIDandIndex(id, index);
        EXPECT_EQ(id, rectangle);
        EXPECT_TRUE(button->IsDown());
        EXPECT_EQ(panel->GetToolOptionsContainer()->GetChildren().size(), 2u) << "Object Drawing and Snap to Objects";

        // The application's keys for its tools: in the tools' names (their
        // tooltips and group menu rows) and in Window > Tools, where a key
        // of its own runs only when no control uses it.
        EXPECT_EQ(button->GetSelectedTool()->GetToolTipString(), u"Rectangle Tool (R)");
        const int selection = 33508;
        ASSERT_TRUE(panel->GetToolMap()->ToolIDExists(selection));
        kestoauth::ToolPictureButtonP arrow = panel->GetToolMap()->GetToolButtonFromToolID(selection);
        EXPECT_EQ(arrow->GetSelectedTool()->GetName(), u"Selection Tool (V)");
        QAction* rectangleItem = nullptr;
        if (QAction* submenu = FindToolsPanelWindowItem(front.GetMainWindow(), QStringLiteral("Tools"), true))
            for (QAction* tool : submenu->menu()->actions())
                if (tool->text() == QStringLiteral("Rectangle"))
                    rectangleItem = tool;
        ASSERT_NE(rectangleItem, nullptr);
        EXPECT_EQ(rectangleItem->shortcut(), QKeySequence(QStringLiteral("R")));
        EXPECT_EQ(rectangleItem->shortcutContext(), Qt::WidgetShortcut);

        app.TerminateApplication();
    }
    pellowhost::PanelFactory::RegisterPanelClass(pellowhost::kToolsPanel, nullptr);
}
