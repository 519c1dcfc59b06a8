// The panel host in the real main window, offscreen: Window > Timeline shows
// the Timeline as a floating dock widget and hides it again, the flyout's
// Close hides it and it comes back where it stood, and docking it on the
// left is what a capture records, as are sizes the user gives a pane; a
// panel wholly under another no longer counts as shown; tabs show icons.
#include <QAction>
#include <QApplication>
#include <QDockWidget>
#include <QImage>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QSet>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include "nubraui/QtFront.h"
#include "nubraui/pellow/QtPellowPresenter.h"
#include "shell/App.h"
#include "ui/pellow/PanelManager.h"
#include "ui/pellow/PellowPanel.h"
#include "ui/pellow/front/PanelHostFront.h"

namespace {

using pellowhost::PanelManager;

QMenu* FindMenu(QMainWindow* window, const QString& title)
{
    for (QAction* action : window->menuBar()->actions())
        if (action->menu() && action->menu()->title() == title)
            return action->menu();
    return nullptr;
}

QAction* FindAction(QMenu* menu, const QString& text)
{
    Q_EMIT menu->aboutToShow();
    for (QAction* action : menu->actions())
        if (action->text() == text)
            return action;
    return nullptr;
}

class PanelHostUiTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        static int argc = 1;
        static char name[] = "kesto_pellowhost_ui_tests";
        static char* argv[] = {name, nullptr};
        toolkit = std::make_unique<nubraui::Toolkit>(argc, argv);
        front = std::make_unique<nubraui::QtFront>();
        app = std::make_unique<kestopro::App>();
        app->SetUIFront(front.get());
        app->Initialize();
        window = front->GetMainWindow();
        ASSERT_TRUE(window);
        panels = std::make_unique<pellowhost::PanelHostFront>(*app, window);
        windowMenu = FindMenu(window, QStringLiteral("Window"));
        ASSERT_TRUE(windowMenu);
    }
    void TearDown() override
    {
        nubraui::pellow::QtPellowPresenter::SetMenuRunner(nullptr);
        app->TerminateApplication();
        panels.reset();
        app.reset();
        front.reset();
        toolkit.reset();
    }
    void Choose(const QString& item)
    {
        QAction* action = FindAction(windowMenu, item);
        ASSERT_TRUE(action) << item.toStdString();
        ASSERT_TRUE(action->isEnabled());
        action->trigger();
        Settle();
    }
    void Settle()
    {
        app->PostToEventLoop([&] { app->PostToEventLoop([&] { front->ExitEventLoop(); }); });
        app->RunEventLoop();
        QApplication::processEvents();
    }
    QDockWidget* TimelineDock()
    {
        pellowhost::PanelRef timeline = PanelManager::Instance().GetPanel(266);
        return timeline ? panels->GetPresenter().DockWidgetOf(timeline->GetPellowTabPane()) : nullptr;
    }

    std::unique_ptr<nubraui::Toolkit> toolkit;
    std::unique_ptr<nubraui::QtFront> front;
    std::unique_ptr<kestopro::App> app;
    std::unique_ptr<pellowhost::PanelHostFront> panels;
    QMainWindow* window = nullptr;
    QMenu* windowMenu = nullptr;
};

TEST_F(PanelHostUiTest, WindowTimelineTogglesAFloatingTimelinePanel)
{
    EXPECT_EQ(app->GetPanelWorkspace(), &panels->GetWorkspace()) << "the application keeps its workspace";
    EXPECT_EQ(app->GetActiveDocumentPanel(), nullptr) << "document tabs are not panels yet";
    QAction* item = FindAction(windowMenu, QStringLiteral("Timeline"));
    ASSERT_TRUE(item);
    EXPECT_FALSE(item->isChecked());
    QDockWidget* dock = TimelineDock();
    EXPECT_TRUE(!dock || !dock->isVisible()) << "the required Timeline starts hidden";

    Choose(QStringLiteral("Timeline"));
    dock = TimelineDock();
    ASSERT_TRUE(dock);
    EXPECT_TRUE(dock->isVisible());
    EXPECT_TRUE(dock->isFloating());
    EXPECT_EQ(dock->windowTitle(), QStringLiteral("Timeline"));
    pellowhost::PanelRef timeline = PanelManager::Instance().GetPanel(266);
    QWidget* view = panels->GetPresenter().ViewOf(timeline->GetHostWidget());
    ASSERT_TRUE(view);
    EXPECT_EQ(view->size(), QSize(600, 180));
    EXPECT_TRUE(FindAction(windowMenu, QStringLiteral("Timeline"))->isChecked());

    // The grab shows the palette background in the palette.
    const QImage grab = dock->grab().toImage();
    const QPoint middle = view->mapTo(dock, view->rect().center());
    PELLOWColor brush;
    ASSERT_EQ(PELLOWThemeGetBrush("brush:palette.background", &brush), kPellowOK);
    const QColor seen = grab.pixelColor(middle * grab.devicePixelRatio());
    EXPECT_NEAR(seen.redF(), brush.red, 0.02);
    EXPECT_NEAR(seen.blueF(), brush.blue, 0.02);
    // ... and the title on the palette's tab.
    QTabWidget* tabs = panels->GetPresenter().TabsOf(timeline->GetPellowTabGroup());
    ASSERT_TRUE(tabs);
    EXPECT_EQ(tabs->tabText(0), QStringLiteral("Timeline"));
    const QRect tab(tabs->tabBar()->mapTo(dock, tabs->tabBar()->tabRect(0).topLeft()),
                    tabs->tabBar()->tabRect(0).size());
    ASSERT_TRUE(dock->rect().contains(tab));
    QSet<QRgb> colours;
    for (int y = tab.top(); y <= tab.bottom(); ++y)
        for (int x = tab.left(); x <= tab.right(); ++x)
            colours.insert(grab.pixel(QPoint(x, y) * grab.devicePixelRatio()));
    EXPECT_GT(colours.size(), 3) << "the tab is drawn with its text";

    Choose(QStringLiteral("Timeline"));
    EXPECT_FALSE(TimelineDock() && TimelineDock()->isVisible());
    EXPECT_FALSE(FindAction(windowMenu, QStringLiteral("Timeline"))->isChecked());
}

TEST_F(PanelHostUiTest, FlyoutCloseHidesThePanelAndItComesBackInItsPlace)
{
    Choose(QStringLiteral("Timeline"));
    QDockWidget* dock = TimelineDock();
    ASSERT_TRUE(dock && dock->isVisible());
    const QPoint place = dock->pos();
    unsigned offered = 0;
    nubraui::pellow::QtPellowPresenter::SetMenuRunner(
        [&](QWidget*, QPoint, const std::vector<std::pair<std::u16string, unsigned>>& items) {
            offered = static_cast<unsigned>(items.size());
            return pellowhost::kFlyoutClose;
        });
    auto* button = dock->findChild<QToolButton*>(QStringLiteral("pellowFlyoutButton"));
    ASSERT_TRUE(button);
    button->click();
    Settle();
    EXPECT_EQ(offered, 4u);
    EXPECT_FALSE(TimelineDock() && TimelineDock()->isVisible());
    EXPECT_FALSE(FindAction(windowMenu, QStringLiteral("Timeline"))->isChecked());

    Choose(QStringLiteral("Timeline"));
    ASSERT_TRUE(TimelineDock());
    EXPECT_TRUE(TimelineDock()->isVisible());
    EXPECT_EQ(TimelineDock()->pos(), place);
}

TEST_F(PanelHostUiTest, ThePanesCloseButtonClosesItsGroupsAndRecordsTheirPlace)
{
    Choose(QStringLiteral("Properties"));
    pellowhost::PanelRef properties = PanelManager::Instance().GetPanel(268);
    ASSERT_TRUE(properties);
    QDockWidget* dock = panels->GetPresenter().DockWidgetOf(properties->GetPellowTabPane());
    ASSERT_TRUE(dock && dock->isVisible());
    EXPECT_EQ(dock->windowTitle(), QStringLiteral("Properties"));
    dock->close();
    Settle();
    EXPECT_FALSE(PanelManager::Instance().IsPanelShown(properties));
    EXPECT_FALSE(FindAction(windowMenu, QStringLiteral("Properties"))->isChecked());
    ASSERT_TRUE(PanelManager::Instance().GetSavedContainerState());
    EXPECT_TRUE(PanelManager::Instance().GetSavedContainerState()->GetInfo(268));
    Choose(QStringLiteral("Properties"));
    EXPECT_TRUE(PanelManager::Instance().IsPanelShown(properties));
}

TEST_F(PanelHostUiTest, APaneCollapsedToIconsIsAToolBarWhoseButtonsOpenDrawers)
{
    PanelManager& manager = PanelManager::Instance();
    auto record = std::make_unique<pellowhost::ContainerStateInfo>();
    record->panelIds = record->visibleIds = {274, 275};
    record->selectedId = 274;
    record->containerIndex = 1;
    record->floating = false;
    record->dockBarId = pellowhost::kDockBarRight;
    record->collapsedToIcons = 1;
    record->width = 208;
    record->height = 182;
    manager.GetOrMakeSavedContainerState().records.push_back(std::move(record));
    manager.CreatePanelsFromState(true);
    Settle();
    pellowhost::PanelRef align = manager.GetPanel(274);
    ASSERT_TRUE(align);
    QToolBar* bar = panels->GetPresenter().IconicBarOf(align->GetPellowTabPane());
    ASSERT_TRUE(bar);
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(window->toolBarArea(bar), Qt::RightToolBarArea);
    QStringList texts;
    for (QAction* action : bar->actions())
        texts << action->text();
    EXPECT_EQ(texts, (QStringList{"Align", "Color"}));
    EXPECT_FALSE(panels->GetPresenter().DockWidgetOf(align->GetPellowTabPane())->isVisible());
    bar->actions().at(1)->trigger();
    Settle();
    QWidget* drawer = panels->GetPresenter().GetOpenDrawer();
    ASSERT_TRUE(drawer);
    EXPECT_TRUE(drawer->isVisible());
    ASSERT_TRUE(manager.GetPanel(275)) << "choosing the placeholder's icon builds its panel";
    EXPECT_EQ(panels->GetPresenter().ViewOf(manager.GetPanel(275)->GetHostWidget())->parentWidget(), drawer);
    drawer->close();
    Settle();
    EXPECT_EQ(panels->GetPresenter().GetOpenDrawer(), nullptr);
    EXPECT_TRUE(panels->GetPresenter().ViewOf(manager.GetPanel(275)->GetHostWidget()));
}

TEST_F(PanelHostUiTest, ATabsCloseButtonClosesItsPalette)
{
    Choose(QStringLiteral("Align"));
    pellowhost::PanelRef align = PanelManager::Instance().GetPanel(274);
    ASSERT_TRUE(align);
    QTabWidget* tabs = panels->GetPresenter().TabsOf(align->GetPellowTabGroup());
    ASSERT_TRUE(tabs);
    ASSERT_EQ(tabs->count(), 1);
    Q_EMIT tabs->tabCloseRequested(0);
    Settle();
    EXPECT_TRUE(align->IsClosedByHost());
    EXPECT_FALSE(PanelManager::Instance().IsPanelShown(align));
    EXPECT_FALSE(FindAction(windowMenu, QStringLiteral("Align"))->isChecked());
    Choose(QStringLiteral("Align"));
    EXPECT_TRUE(PanelManager::Instance().IsPanelShown(align));
    EXPECT_EQ(tabs->count(), 1);
}

TEST_F(PanelHostUiTest, APaneDockedLeftIsCapturedOnTheLeft)
{
    Choose(QStringLiteral("Output"));
    pellowhost::PanelRef output = PanelManager::Instance().GetPanel(383);
    ASSERT_TRUE(output);
    QDockWidget* dock = panels->GetPresenter().DockWidgetOf(output->GetPellowTabPane());
    ASSERT_TRUE(dock && dock->isVisible());
    dock->setFloating(false);
    window->addDockWidget(Qt::LeftDockWidgetArea, dock);
    Settle();
    EXPECT_FALSE(output->IsFloating());
    std::unique_ptr<pellowhost::ContainerState> state = PanelManager::Instance().CreateStateFromPanels();
    const pellowhost::ContainerStateInfo* record = state->GetInfo(383);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->dockBarId, pellowhost::kDockBarLeft);
    EXPECT_FALSE(record->floating);
    ASSERT_TRUE(panels->GetPresenter().DockWidgetOf(output->GetPellowTabPane()));
    EXPECT_EQ(window->dockWidgetArea(panels->GetPresenter().DockWidgetOf(output->GetPellowTabPane())),
              Qt::LeftDockWidgetArea);

    // Floated out again, it is captured floating at its new place.
    dock = panels->GetPresenter().DockWidgetOf(output->GetPellowTabPane());
    dock->setFloating(true);
    dock->move(120, 140);
    Settle();
    EXPECT_TRUE(output->IsFloating());
    state = PanelManager::Instance().CreateStateFromPanels();
    ASSERT_TRUE(state->GetInfo(383));
    EXPECT_TRUE(state->GetInfo(383)->floating);
    EXPECT_EQ(state->GetInfo(383)->rect.x, 120);
    EXPECT_EQ(state->GetInfo(383)->rect.y, 140);
}

TEST_F(PanelHostUiTest, ASizeTheUserGivesAPaneIsCapturedAndKept)
{
    Choose(QStringLiteral("Timeline"));
    QDockWidget* dock = TimelineDock();
    ASSERT_TRUE(dock && dock->isVisible());
    pellowhost::PanelRef timeline = PanelManager::Instance().GetPanel(266);
    QWidget* view = panels->GetPresenter().ViewOf(timeline->GetHostWidget());
    ASSERT_TRUE(view);
    ASSERT_EQ(view->size(), QSize(600, 180));

    // The user drags the floating pane's corner.
    dock->resize(dock->size() + QSize(100, 50));
    Settle();
    EXPECT_EQ(view->size(), QSize(700, 230)) << "the presenter keeps what the user made";
    std::unique_ptr<pellowhost::ContainerState> state = PanelManager::Instance().CreateStateFromPanels();
    ASSERT_TRUE(state->GetInfo(266));
    EXPECT_EQ(state->GetInfo(266)->width, 700);
    EXPECT_EQ(state->GetInfo(266)->height, 230);
    int width = 0, height = 0;
    ASSERT_TRUE(timeline->GetCurrentSize(width, height));
    EXPECT_EQ(QSize(width, height), QSize(700, 230));

    // Closed and reopened, it comes back at that size.
    Choose(QStringLiteral("Timeline"));
    Choose(QStringLiteral("Timeline"));
    ASSERT_TRUE(TimelineDock() && TimelineDock()->isVisible());
    EXPECT_EQ(panels->GetPresenter().ViewOf(timeline->GetHostWidget())->size(), QSize(700, 230));

    // Docked, the width the dock area gives it is what is captured.
    dock = TimelineDock();
    dock->setFloating(false);
    window->addDockWidget(Qt::LeftDockWidgetArea, dock);
    Settle();
    view = panels->GetPresenter().ViewOf(timeline->GetHostWidget());
    state = PanelManager::Instance().CreateStateFromPanels();
    ASSERT_TRUE(state->GetInfo(266));
    EXPECT_EQ(state->GetInfo(266)->dockBarId, pellowhost::kDockBarLeft);
    EXPECT_EQ(state->GetInfo(266)->width, view->width());
    EXPECT_EQ(state->GetInfo(266)->height, view->height());
}

TEST_F(PanelHostUiTest, APanelWhollyUnderAnotherIsNotShownUntilBroughtToTheFront)
{
    // Both open at the centre of the screen at 600 x 180: Output covers Timeline.
    Choose(QStringLiteral("Timeline"));
    Choose(QStringLiteral("Output"));
    PanelManager& manager = PanelManager::Instance();
    pellowhost::PanelRef timeline = manager.GetPanel(266);
    pellowhost::PanelRef output = manager.GetPanel(383);
    ASSERT_TRUE(timeline && output);
    QDockWidget* outputDock = panels->GetPresenter().DockWidgetOf(output->GetPellowTabPane());
    ASSERT_TRUE(TimelineDock() && outputDock);
    ASSERT_EQ(TimelineDock()->frameGeometry(), outputDock->frameGeometry());
    EXPECT_TRUE(TimelineDock()->isVisible()) << "still open";
    EXPECT_FALSE(manager.IsPanelShown(timeline));
    EXPECT_TRUE(manager.IsPanelShown(output));
    EXPECT_FALSE(FindAction(windowMenu, QStringLiteral("Timeline"))->isChecked());

    // Choosing it brings it to the front instead of hiding it.
    Choose(QStringLiteral("Timeline"));
    EXPECT_TRUE(TimelineDock()->isVisible());
    EXPECT_TRUE(manager.IsPanelShown(timeline));
    EXPECT_FALSE(manager.IsPanelShown(output));
    EXPECT_TRUE(FindAction(windowMenu, QStringLiteral("Timeline"))->isChecked());

    // Partly uncovered counts as shown.
    outputDock->move(outputDock->pos() + QPoint(0, 100));
    Settle();
    EXPECT_TRUE(manager.IsPanelShown(timeline));
    EXPECT_TRUE(manager.IsPanelShown(output));
}

TEST_F(PanelHostUiTest, TabsShowThePanelsIcons)
{
    Choose(QStringLiteral("Timeline"));
    pellowhost::PanelRef timeline = PanelManager::Instance().GetPanel(266);
    ASSERT_TRUE(timeline);
    QTabWidget* tabs = panels->GetPresenter().TabsOf(timeline->GetPellowTabGroup());
    ASSERT_TRUE(tabs);
    ASSERT_EQ(tabs->count(), 1);
    const QIcon icon = tabs->tabIcon(0);
    ASSERT_FALSE(icon.isNull()) << "the Timeline icon ships with the resources";
    EXPECT_EQ(icon.availableSizes().value(0), QSize(16, 16));
}

} // namespace
