// The panel host in the real main window, offscreen: Window > Timeline shows
// the Timeline as a floating dock widget and hides it again, the flyout's
// Close hides it and it comes back where it stood, and docking it on the
// left is what a capture records, as are sizes the user gives a pane; a
// panel wholly under another no longer counts as shown; tabs show icons.
#include <algorithm>

#include <QAction>
#include <QApplication>
#include <QDockWidget>
#include <QImage>
#include <QKeySequence>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QSet>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>

#include <QScreen>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "nubraui/QtFront.h"
#include "nubraui/pellow/QtPellowPresenter.h"
#include "shell/App.h"
#include "ui/pellow/PanelManager.h"
#include "ui/pellow/PellowPanel.h"
#include "ui/pellow/front/PanelHostFront.h"
#include "nubraui/controls/Dialog.h"
#include "revozodod/FileSupport.h"
#include "revozodod/UTF.h"
#include "ui/pellow/PanelXMLSerializer.h"
#include "ui/pellow/WorkspacePaths.h"
#include "nubraui/ui/Theme.h"

namespace {

using pellowhost::PanelManager;

// Titles must match exactly. An entry of the menu bar may be a plain action with no menu, so that
// is tested before its title is read. Null means that no entry matched.
QMenu* FindMenu(QMainWindow* window, const QString& title)
{
    for (QAction* action : window->menuBar()->actions())
        if (action->menu() && action->menu()->title() == title)
            return action->menu();
    return nullptr;
}

// Announces the menu as about to open before searching it, so handlers that fill or refresh it
// have run and the text, enabled state and check mark are those a user would see. Tests therefore
// call this again after a change instead of reading an action found earlier.
QAction* FindAction(QMenu* menu, const QString& text)
{
    Q_EMIT menu->aboutToShow();
    for (QAction* action : menu->actions())
        if (action->text() == text)
            return action;
    return nullptr;
}

// Gives each test its own toolkit, front, application and panel host, built in that order and
// released in reverse, because each rests on the ones before it: the application holds the front
// by pointer, and the panel host is made from the application and its window.
class PanelHostUiTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Qt needs argc and argv to stay valid as long as its application object lives, so they
        // are statics, which outlast the toolkit of each test. The count of 1 covers the name and
        // leaves out the closing null.
        static int argc = 1;
        static char name[] = "kesto_pellowhost_ui_tests";
        static char* argv[] = {name, nullptr};
        toolkit = std::make_unique<nubraui::Toolkit>(argc, argv);
        front = std::make_unique<nubraui::QtFront>();
        app = std::make_unique<kestopro::App>();
        // The front has to be set before Initialize, and the main window is asked of the front
        // only afterwards.
        app->SetUIFront(front.get());
        app->Initialize();
        window = front->GetMainWindow();
        // A fatal failure here skips the test body, but gtest still calls TearDown. The panel host
        // is null then, and resetting a null pointer does nothing.
        ASSERT_TRUE(window);
        panels = std::make_unique<pellowhost::PanelHostFront>(*app, window);
        windowMenu = FindMenu(window, QStringLiteral("Window"));
        ASSERT_TRUE(windowMenu);
    }
    void TearDown() override
    {
        // The runner is static and outlives the test. The one set by the flyout test refers to a
        // local variable of that test, so it must not stay behind for the next one.
        nubraui::pellow::QtPellowPresenter::SetMenuRunner(nullptr);
        // The application quits while the panel host and the window still exist. Tests of the
        // saved workspace call TearDown as their way of quitting and then read the file it leaves.
        app->TerminateApplication();
        panels.reset();
        app.reset();
        front.reset();
        toolkit.reset();
    }
    // Picks an item of the Window menu as a user would and lets its effects finish. A failed
    // ASSERT returns from this helper alone, so the calling test runs on and has to check the
    // outcome itself.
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
        // The exit is posted from inside a posted task so that it queues behind what the waiting
        // tasks post in turn. With A waiting, which posts B, the queue goes A, outer; then outer,
        // B; then B, exit. A single post would give A, exit, B and leave B undone. Work posted by
        // B itself would come after the exit.
        app->PostToEventLoop([&] { app->PostToEventLoop([&] { front->ExitEventLoop(); }); });
        app->RunEventLoop();
        // Takes the Qt events still pending once the loop has ended, such as layout and paint
        // requests.
        QApplication::processEvents();
    }
    // Looks the dock widget up afresh on each call and gives null while the panel does not exist
    // or its pane has no dock widget. Callers ask again after closing or docking rather than trust
    // a pointer from before.
    QDockWidget* TimelineDock()
    {
        pellowhost::PanelRef timeline = PanelManager::Instance().GetPanel(266);
        return timeline ? panels->GetPresenter().DockWidgetOf(timeline->GetPellowTabPane()) : nullptr;
    }

    std::unique_ptr<nubraui::Toolkit> toolkit;
    std::unique_ptr<nubraui::QtFront> front;
    std::unique_ptr<kestopro::App> app;
    std::unique_ptr<pellowhost::PanelHostFront> panels;
    // Neither pointer is owned here. Both dangle after TearDown until the next SetUp fills them in
    // again, which matters to tests that restart the application halfway.
    QMainWindow* window = nullptr;
    QMenu* windowMenu = nullptr;
};

TEST_F(PanelHostUiTest, WindowTimelineTogglesAFloatingTimelinePanel)
{
    EXPECT_EQ(app->GetPanelWorkspace(), &panels->GetWorkspace()) << "the application keeps its workspace";
    EXPECT_EQ(app->GetActiveDocumentPanel(), nullptr) << "no document tab is open";
    QAction* item = FindAction(windowMenu, QStringLiteral("Timeline"));
    ASSERT_TRUE(item);
    EXPECT_FALSE(item->isChecked());
    QDockWidget* dock = TimelineDock();
    // Starting hidden may mean that there is no dock widget yet or that one exists unseen; both
    // are accepted.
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
    // This is the size of the panel's content. The dock widget around it is larger by its title
    // and tab bar.
    EXPECT_EQ(view->size(), QSize(600, 180));
    EXPECT_TRUE(FindAction(windowMenu, QStringLiteral("Timeline"))->isChecked());

    // The grab shows the palette background in the palette.
    const QImage grab = dock->grab().toImage();
    // The grab covers the whole dock widget, so the centre of the view is first mapped into the
    // dock's coordinates. It is then scaled to image pixels: at a device pixel ratio of 2, the
    // point (300, 100) is read at (600, 200).
    const QPoint middle = view->mapTo(dock, view->rect().center());
    PELLOWColor brush;
    ASSERT_EQ(PELLOWThemeGetBrush("brush:palette.background", &brush), kPellowOK);
    const QColor seen = grab.pixelColor(middle * grab.devicePixelRatio());
    // The theme gives its colour as fractions while the grab holds 8-bit channels. A tolerance of
    // 0.02 is about 5 steps of 255, enough for rounding but not for a different colour.
    EXPECT_NEAR(seen.redF(), brush.red, 0.02);
    EXPECT_NEAR(seen.blueF(), brush.blue, 0.02);
    // ... and the title on the palette's tab.
    QTabWidget* tabs = panels->GetPresenter().TabsOf(timeline->GetPellowTabGroup());
    ASSERT_TRUE(tabs);
    EXPECT_EQ(tabs->tabText(0), QStringLiteral("Timeline"));
    const QRect tab(tabs->tabBar()->mapTo(dock, tabs->tabBar()->tabRect(0).topLeft()),
                    tabs->tabBar()->tabRect(0).size());
    // Guards the loop below, which must not read pixels outside the grab.
    ASSERT_TRUE(dock->rect().contains(tab));
    QSet<QRgb> colours;
    // The bounds are inclusive because QRect counts its last row and column: a tab 20 high from
    // row 5 has its bottom at 24.
    for (int y = tab.top(); y <= tab.bottom(); ++y)
        for (int x = tab.left(); x <= tab.right(); ++x)
            colours.insert(grab.pixel(QPoint(x, y) * grab.devicePixelRatio()));
    // A flat tab would show a colour or two, whereas smoothed lettering adds many shades between
    // text and background. More than three therefore means that text was really painted.
    EXPECT_GT(colours.size(), 3) << "the tab is drawn with its text";

    Choose(QStringLiteral("Timeline"));
    // After hiding, the dock widget may be gone or merely invisible.
    EXPECT_FALSE(TimelineDock() && TimelineDock()->isVisible());
    EXPECT_FALSE(FindAction(windowMenu, QStringLiteral("Timeline"))->isChecked());
}

TEST_F(PanelHostUiTest, FlyoutCloseHidesThePanelAndItComesBackInItsPlace)
{
    Choose(QStringLiteral("Timeline"));
    QDockWidget* dock = TimelineDock();
    ASSERT_TRUE(dock && dock->isVisible());
    // Taken before the panel closes, as the position that reopening has to bring back.
    const QPoint place = dock->pos();
    unsigned offered = 0;
    nubraui::pellow::QtPellowPresenter::SetMenuRunner(
        [&](QWidget*, QPoint, const std::vector<nubraui::pellow::QtPellowPresenter::MenuItem>& items) {
            // Stands in for the popup menu: it notes how many items it was offered and returns the
            // command of the chosen one, so no menu waits for a click.
            offered = static_cast<unsigned>(items.size());
            return pellowhost::kFlyoutClose;
        });
    auto* button = dock->findChild<QToolButton*>(QStringLiteral("pellowFlyoutButton"));
    ASSERT_TRUE(button);
    button->click();
    Settle();
    // Counts entries of the item list, where a separator takes an entry of its own.
    EXPECT_EQ(offered, 4u);
    EXPECT_FALSE(TimelineDock() && TimelineDock()->isVisible());
    EXPECT_FALSE(FindAction(windowMenu, QStringLiteral("Timeline"))->isChecked());

    Choose(QStringLiteral("Timeline"));
    ASSERT_TRUE(TimelineDock());
    EXPECT_TRUE(TimelineDock()->isVisible());
    // Compares with the position noted before the close, on a dock widget looked up anew.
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
    // Closes the pane through the window system's route rather than the Window menu, so the
    // manager has to learn of it from the widget.
    dock->close();
    Settle();
    EXPECT_FALSE(PanelManager::Instance().IsPanelShown(properties));
    EXPECT_FALSE(FindAction(windowMenu, QStringLiteral("Properties"))->isChecked());
    // The closed panel must have left an entry in the saved state. The pointer is asserted first
    // because the next line reads through it.
    ASSERT_TRUE(PanelManager::Instance().GetSavedContainerState());
    EXPECT_TRUE(PanelManager::Instance().GetSavedContainerState()->GetInfo(268));
    Choose(QStringLiteral("Properties"));
    EXPECT_TRUE(PanelManager::Instance().IsPanelShown(properties));
}

TEST_F(PanelHostUiTest, APaneCollapsedToIconsIsAToolBarWhoseButtonsOpenDrawers)
{
    PanelManager& manager = PanelManager::Instance();
    auto record = std::make_unique<pellowhost::ContainerStateInfo>();
    // Assigns from right to left: visibleIds takes the list and panelIds a copy of it, so both
    // panels of the group count as visible.
    record->panelIds = record->visibleIds = {274, 275};
    record->selectedId = 274;
    record->containerIndex = 1;
    record->floating = false;
    record->dockBarId = pellowhost::kDockBarRight;
    record->collapsedToIcons = 1;
    record->width = 208;
    record->height = 182;
    // The record has to be in the saved state before CreatePanelsFromState reads it. The move
    // leaves the local pointer null, so the record cannot be changed through it after this.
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
    // The buttons follow the order of the recorded ids: Align is 274 and Color is 275. That is why
    // action 1 below opens panel 275.
    EXPECT_EQ(texts, (QStringList{"Align", "Color"}));
    // The collapsed pane keeps its dock widget, hidden, while the tool bar stands in for it.
    EXPECT_FALSE(panels->GetPresenter().DockWidgetOf(align->GetPellowTabPane())->isVisible());
    bar->actions().at(1)->trigger();
    Settle();
    QWidget* drawer = panels->GetPresenter().GetOpenDrawer();
    ASSERT_TRUE(drawer);
    EXPECT_TRUE(drawer->isVisible());
    // Only 274 was selected in the record, so 275 stood as a placeholder until its icon was
    // chosen.
    ASSERT_TRUE(manager.GetPanel(275)) << "choosing the placeholder's icon builds its panel";
    EXPECT_EQ(panels->GetPresenter().ViewOf(manager.GetPanel(275)->GetHostWidget())->parentWidget(), drawer);
    drawer->close();
    Settle();
    EXPECT_EQ(panels->GetPresenter().GetOpenDrawer(), nullptr);
    // The content must survive the closing of its drawer. Qt deletes child widgets along with
    // their parent, so a drawer that goes away has to hand the view back first.
    EXPECT_TRUE(panels->GetPresenter().ViewOf(manager.GetPanel(275)->GetHostWidget()));
}

TEST_F(PanelHostUiTest, TheThemeColoursTheWindowAndKeepsDrawersOpenWhenAsked)
{
    Settle();
    EXPECT_GT(nubraui::ui::CountKeyframeThemeColors(), 0) << "the shipped colour theme is read at start";
    EXPECT_FALSE(window->windowIcon().isNull()) << "the application icon";
    PELLOWColor frame;
    ASSERT_EQ(PELLOWThemeGetBrush("brush:palette.frame", &frame), kPellowOK);
    // The frame brush of the panel theme and the window colour of Qt's palette must be the same
    // colour, so that panels and window match.
    EXPECT_EQ(QApplication::palette().color(QPalette::Window),
              QColor::fromRgbF(frame.red, frame.green, frame.blue, frame.alpha));
    // A disabled menu row is drawn dimmer than an enabled one, never with a
    // light copy that makes it stand out.
    {
        QMenu menu(window);
        QAction* enabled = menu.addAction(QStringLiteral("Undo Change Selection"));
        QAction* disabled = menu.addAction(QStringLiteral("Redo Change Selection"));
        disabled->setEnabled(false);
        // The menu is never shown, so its style and size have to be settled by hand before the
        // grab and before its rows have a geometry.
        menu.ensurePolished();
        menu.adjustSize();
        const QImage rows = menu.grab().toImage();
        // Gives the lightest grey value, 0 to 255, found in a row. Clipping the row to the image
        // keeps the pixel reads in range, and a row that falls outside gives 0. Text is the
        // lightest thing in a row on a dark menu, so a light copy behind the disabled text would
        // raise its value and fail the comparison.
        auto brightest = [&](QAction* row) {
            const QRect r = menu.actionGeometry(row).intersected(rows.rect());
            int most = 0;
            for (int y = r.top(); y <= r.bottom(); ++y)
                for (int x = r.left(); x <= r.right(); ++x)
                    most = std::max(most, qGray(rows.pixel(x, y)));
            return most;
        };
        EXPECT_LT(brightest(disabled), brightest(enabled));
    }
    // Drawers that stay open are windows of their own; their button closes them.
    PELLOWThemeChangeBoolean("bool:use.persistent.drawer", true);
    PanelManager& manager = PanelManager::Instance();
    auto record = std::make_unique<pellowhost::ContainerStateInfo>();
    record->panelIds = record->visibleIds = {274};
    record->selectedId = 274;
    record->containerIndex = 1;
    record->floating = false;
    record->dockBarId = pellowhost::kDockBarRight;
    record->collapsedToIcons = 1;
    manager.GetOrMakeSavedContainerState().records.push_back(std::move(record));
    // Building from the saved state comes after the theme's drawer setting was changed, so the
    // drawer opened below is already of the persistent kind.
    manager.CreatePanelsFromState(true);
    Settle();
    pellowhost::PanelRef align = manager.GetPanel(274);
    ASSERT_TRUE(align);
    QToolBar* bar = panels->GetPresenter().IconicBarOf(align->GetPellowTabPane());
    ASSERT_TRUE(bar);
    bar->actions().at(0)->trigger();
    Settle();
    QWidget* drawer = panels->GetPresenter().GetOpenDrawer();
    ASSERT_TRUE(drawer);
    // Qt closes a popup at a click elsewhere but leaves a tool window open, so the window type
    // tells the two kinds of drawer apart.
    EXPECT_EQ(drawer->windowType(), Qt::Tool);
    // The button that opened the drawer is pressed a second time and must now close it instead of
    // opening another.
    bar->actions().at(0)->trigger();
    Settle();
    EXPECT_EQ(panels->GetPresenter().GetOpenDrawer(), nullptr);
    // The setting belongs to the theme, not to an object of the fixture, so the test puts it back
    // itself.
    PELLOWThemeChangeBoolean("bool:use.persistent.drawer", false);
}

TEST_F(PanelHostUiTest, AReopenRequestBringsTheMinimisedWindowBack)
{
    window->show();
    Settle();
    // Adds the minimised bit to the state the window already has, so that a maximised window would
    // remain maximised underneath.
    window->setWindowState(window->windowState() | Qt::WindowMinimized);
    Settle();
    PELLOWWidgetRef container = nullptr;
    ASSERT_EQ(PELLOWGetApplicationContainer(&container), kPellowOK);
    bool miniaturized = false;
    // Asks the framework's container rather than the Qt window, which shows that the state has
    // passed from the window through the presenter.
    PELLOWWidgetGetIsMiniaturized(container, &miniaturized);
    EXPECT_TRUE(miniaturized) << "the presenter reports the window's state";
    app->DoHandleReopenEvent();
    Settle();
    EXPECT_FALSE(window->isMinimized());
}

TEST_F(PanelHostUiTest, ATabsCloseButtonClosesItsPalette)
{
    Choose(QStringLiteral("Align"));
    pellowhost::PanelRef align = PanelManager::Instance().GetPanel(274);
    ASSERT_TRUE(align);
    QTabWidget* tabs = panels->GetPresenter().TabsOf(align->GetPellowTabGroup());
    ASSERT_TRUE(tabs);
    ASSERT_EQ(tabs->count(), 1);
    // Sends the signal that a click on the tab's close button sends, with the index of the tab.
    // The count of 1 checked above makes index 0 the Align tab.
    Q_EMIT tabs->tabCloseRequested(0);
    Settle();
    // Three views of the same close must agree: the panel's own flag, the manager's answer and the
    // menu's check mark.
    EXPECT_TRUE(align->IsClosedByHost());
    EXPECT_FALSE(PanelManager::Instance().IsPanelShown(align));
    EXPECT_FALSE(FindAction(windowMenu, QStringLiteral("Align"))->isChecked());
    Choose(QStringLiteral("Align"));
    EXPECT_TRUE(PanelManager::Instance().IsPanelShown(align));
    // Reads the tab widget fetched before the close. The pane has to keep that widget while
    // closed, and reopening must not add a second tab beside the first.
    EXPECT_EQ(tabs->count(), 1);
}

TEST_F(PanelHostUiTest, APaneDockedLeftIsCapturedOnTheLeft)
{
    Choose(QStringLiteral("Output"));
    pellowhost::PanelRef output = PanelManager::Instance().GetPanel(383);
    ASSERT_TRUE(output);
    QDockWidget* dock = panels->GetPresenter().DockWidgetOf(output->GetPellowTabPane());
    ASSERT_TRUE(dock && dock->isVisible());
    // Ends the floating state first and then gives the pane its side, as a user's drag to the left
    // edge would.
    dock->setFloating(false);
    window->addDockWidget(Qt::LeftDockWidgetArea, dock);
    Settle();
    EXPECT_FALSE(output->IsFloating());
    std::unique_ptr<pellowhost::ContainerState> state = PanelManager::Instance().CreateStateFromPanels();
    // The record belongs to the captured state. It becomes invalid when the state is replaced by
    // the second capture below, so that part asks the new state again.
    const pellowhost::ContainerStateInfo* record = state->GetInfo(383);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->dockBarId, pellowhost::kDockBarLeft);
    EXPECT_FALSE(record->floating);
    // Looked up again because docking may have given the panel another pane.
    ASSERT_TRUE(panels->GetPresenter().DockWidgetOf(output->GetPellowTabPane()));
    EXPECT_EQ(window->dockWidgetArea(panels->GetPresenter().DockWidgetOf(output->GetPellowTabPane())),
              Qt::LeftDockWidgetArea);

    // Floated out again, it is captured floating at its new place.
    dock = panels->GetPresenter().DockWidgetOf(output->GetPellowTabPane());
    // Floating has to come before the move, since a docked pane's position is set by the window's
    // layout.
    dock->setFloating(true);
    dock->move(120, 140);
    Settle();
    EXPECT_TRUE(output->IsFloating());
    state = PanelManager::Instance().CreateStateFromPanels();
    ASSERT_TRUE(state->GetInfo(383));
    EXPECT_TRUE(state->GetInfo(383)->floating);
    // The captured place is the one passed to move, (120, 140), with no offset for frame or title.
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
    // The space taken by title and tab bar does not change, so the whole growth goes to the
    // content: 600 + 100 by 180 + 50 gives 700 by 230.
    EXPECT_EQ(view->size(), QSize(700, 230)) << "the presenter keeps what the user made";
    std::unique_ptr<pellowhost::ContainerState> state = PanelManager::Instance().CreateStateFromPanels();
    ASSERT_TRUE(state->GetInfo(266));
    EXPECT_EQ(state->GetInfo(266)->width, 700);
    EXPECT_EQ(state->GetInfo(266)->height, 230);
    int width = 0, height = 0;
    // The panel's own answer must agree with both the widget and the captured record.
    ASSERT_TRUE(timeline->GetCurrentSize(width, height));
    EXPECT_EQ(QSize(width, height), QSize(700, 230));

    // Closed and reopened, it comes back at that size.
    Choose(QStringLiteral("Timeline"));
    // The choice before this one hid the panel, and this one shows it again.
    Choose(QStringLiteral("Timeline"));
    ASSERT_TRUE(TimelineDock() && TimelineDock()->isVisible());
    EXPECT_EQ(panels->GetPresenter().ViewOf(timeline->GetHostWidget())->size(), QSize(700, 230));

    // Docked, the width the dock area gives it is what is captured.
    dock = TimelineDock();
    dock->setFloating(false);
    window->addDockWidget(Qt::LeftDockWidgetArea, dock);
    Settle();
    // Once docked, the main window's layout decides the size, so there is no fixed number to
    // expect. The view is fetched again and measured, and the record must equal it.
    view = panels->GetPresenter().ViewOf(timeline->GetHostWidget());
    state = PanelManager::Instance().CreateStateFromPanels();
    ASSERT_TRUE(state->GetInfo(266));
    EXPECT_EQ(state->GetInfo(266)->dockBarId, pellowhost::kDockBarLeft);
    EXPECT_EQ(state->GetInfo(266)->width, view->width());
    EXPECT_EQ(state->GetInfo(266)->height, view->height());
}

// A floating palette at its least size is shown at exactly that size: the
// tab bar over it adds its height and nothing else, and the user cannot
// drag the pane below it.
TEST_F(PanelHostUiTest, AFloatingPaletteCanStandAtItsLeastSize)
{
    Choose(QStringLiteral("Timeline"));
    QDockWidget* dock = TimelineDock();
    ASSERT_TRUE(dock && dock->isVisible() && dock->isFloating());
    pellowhost::PanelRef timeline = PanelManager::Instance().GetPanel(266);
    PELLOWWidgetRef palette = timeline->GetHostWidget();
    QWidget* view = panels->GetPresenter().ViewOf(palette);
    ASSERT_TRUE(view);
    ASSERT_EQ(view->size(), QSize(600, 180));
    // The least, current and preferred sizes are all 600 by 180. The maximum is read from the
    // palette and passed back unchanged, so the call tightens the lower limit alone.
    PELLOWSize least{600, 180}, size{600, 180}, preferred{600, 180}, most;
    ASSERT_EQ(PELLOWPaletteGetMaximumSize(palette, &most), kPellowOK);
    ASSERT_EQ(PELLOWPaletteChangeSizes(palette, least, size, preferred, most), kPellowOK);
    Settle();
    EXPECT_EQ(view->size(), QSize(600, 180));
    // The panel's own drawing area must have the full least size too, with nothing taken off for
    // the tab bar.
    EXPECT_EQ(timeline->UI_GetLocalRectF().width, 600);
    EXPECT_EQ(timeline->UI_GetLocalRectF().height, 180);
    // Asks for content of 560 by 150, which lies below the least size in both directions.
    dock->resize(dock->size() - QSize(40, 30));
    Settle();
    EXPECT_EQ(view->size(), QSize(600, 180)) << "not below the least size";
    PELLOWSize now;
    // The framework's record of the size must not have taken the smaller request either, or it
    // would disagree with the view.
    ASSERT_EQ(PELLOWPaletteGetSize(palette, &now), kPellowOK);
    EXPECT_EQ(now.width, 600);
    EXPECT_EQ(now.height, 180);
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
    // The premise of the test: the frames must coincide exactly, for a strip left uncovered would
    // make the Timeline count as shown.
    ASSERT_EQ(TimelineDock()->frameGeometry(), outputDock->frameGeometry());
    EXPECT_TRUE(TimelineDock()->isVisible()) << "still open";
    // Qt calls a widget visible even when another window covers it. The manager takes the covering
    // into account, and the menu's check mark follows the manager.
    EXPECT_FALSE(manager.IsPanelShown(timeline));
    EXPECT_TRUE(manager.IsPanelShown(output));
    EXPECT_FALSE(FindAction(windowMenu, QStringLiteral("Timeline"))->isChecked());

    // Choosing it brings it to the front instead of hiding it.
    Choose(QStringLiteral("Timeline"));
    EXPECT_TRUE(TimelineDock()->isVisible());
    EXPECT_TRUE(manager.IsPanelShown(timeline));
    // The roles are now swapped: the Timeline is in front and covers Output.
    EXPECT_FALSE(manager.IsPanelShown(output));
    EXPECT_TRUE(FindAction(windowMenu, QStringLiteral("Timeline"))->isChecked());

    // Partly uncovered counts as shown.
    outputDock->move(outputDock->pos() + QPoint(0, 100));
    Settle();
    // The Timeline is in front. Both frames have the same height, so moving Output down by 100
    // leaves its lowest 100 rows sticking out, which is enough for it to count.
    EXPECT_TRUE(manager.IsPanelShown(timeline));
    EXPECT_TRUE(manager.IsPanelShown(output));
}

// Window > Hide Panels (F4) hides every panel that shows and brings back
// exactly those; a panel asked for while they are hidden brings them back.
TEST_F(PanelHostUiTest, HidePanelsHidesTheShownPanelsAndBringsBackExactlyThose)
{
    Choose(QStringLiteral("Timeline"));
    Choose(QStringLiteral("Output"));
    auto& manager = PanelManager::Instance();
    // Lists the titles of the visible dock widgets. Sorting makes two lists comparable whatever
    // order the window returns its children in.
    auto shownDocks = [&] {
        std::vector<std::string> shown;
        for (QDockWidget* dock : window->findChildren<QDockWidget*>())
            if (dock->isVisible())
                shown.push_back(dock->windowTitle().toStdString());
        std::sort(shown.begin(), shown.end());
        return shown;
    };
    const std::vector<std::string> before = shownDocks();
    ASSERT_FALSE(before.empty());
    // Properties serves as the control: if hiding and restoring opened closed panels as well, it
    // would turn up in the later lists.
    EXPECT_EQ(std::count(before.begin(), before.end(), "Properties"), 0) << "a closed panel to stay closed";
    QAction* hide = FindAction(windowMenu, QStringLiteral("Hide Panels"));
    ASSERT_TRUE(hide);
    EXPECT_EQ(hide->shortcut(), QKeySequence(Qt::Key_F4));
    EXPECT_FALSE(hide->isChecked());

    Choose(QStringLiteral("Hide Panels"));
    EXPECT_TRUE(manager.IsAllPanelsHidden());
    EXPECT_TRUE(shownDocks().empty());
    EXPECT_TRUE(FindAction(windowMenu, QStringLiteral("Hide Panels"))->isChecked());
    // The manager answers from the panel's kept state here, not from the screen, where no dock
    // widget is visible at this moment.
    EXPECT_TRUE(manager.IsPanelShown(manager.GetPanel(pellowhost::kTimelinePanel))) << "the panels keep their state";

    Choose(QStringLiteral("Hide Panels"));
    EXPECT_FALSE(manager.IsAllPanelsHidden());
    // Equal lists mean that no panel was lost and none was added.
    EXPECT_EQ(shownDocks(), before);

    // Hidden, then Window > Timeline: everything that showed is back, the
    // Timeline still open.
    Choose(QStringLiteral("Hide Panels"));
    Choose(QStringLiteral("Timeline"));
    EXPECT_FALSE(manager.IsAllPanelsHidden());
    // Although the Timeline counted as shown, choosing it while the panels are hidden must not
    // toggle it off; it brings the panels back instead.
    EXPECT_EQ(shownDocks(), before);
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
    // Asking for value(0) gives an invalid size if the icon offers none, so the check fails
    // instead of reading past an empty list.
    EXPECT_EQ(icon.availableSizes().value(0), QSize(16, 16));
}

} // namespace

// The real application with the shipped workspaces and an empty user folder.
class WorkspaceStartUiTest : public PanelHostUiTest {
protected:
    // Puts the shipped workspaces and the application folder's variable in place before the base
    // class starts the application. Tests also call this to start the application a second time,
    // so each step has to work when repeated.
    void SetUp() override
    {
        const char* root = std::getenv("KESTO_TEST_ROOT");
        ASSERT_NE(root, nullptr);
        const std::filesystem::path appDir = std::filesystem::path(root) / "app";
        const std::filesystem::path shipped = appDir / "Common" / "Configuration" / "Workspace";
        std::filesystem::create_directories(shipped);
        // Overwriting is needed for repeated starts, because copy_file reports an error when the
        // target exists.
        for (const char* name : {"Essentials.xml", "Classic.xml"})
            std::filesystem::copy_file(std::filesystem::path(KESTO_SHIPPED_WORKSPACES_DIR) / name, shipped / name,
                                       std::filesystem::copy_options::overwrite_existing);
        setenv("KESTO_APP_DIR", appDir.c_str(), 1);
        // A fatal failure in there returns from the base's SetUp alone and this function carries
        // on, so the window is tested before it is used below.
        PanelHostUiTest::SetUp();
        // The documents' place, as in the application.
        if (window && !window->centralWidget())
            window->setCentralWidget(new QTabWidget);
        // A plain path, which stays usable after TearDown, when the tests read the files saved
        // there.
        userFolder = std::filesystem::path(revozodod::utility::UTF16to8(
            pellowhost::GetWorkspacePath(pellowhost::kConfigUser)));
    }
    // The dialog driver is static and would go on answering dialogs in later tests, so it is
    // removed first. The folder variable stays set until the application has quit.
    void TearDown() override
    {
        nubraui::controls::UI_Dialog::SetScriptedModalDriver(nullptr);
        PanelHostUiTest::TearDown();
        unsetenv("KESTO_APP_DIR");
    }
    QDockWidget* DockOf(pellowhost::ITabType id)
    {
        pellowhost::PanelRef panel = PanelManager::Instance().GetPanel(id);
        return panel ? panels->GetPresenter().DockWidgetOf(panel->GetPellowTabPane()) : nullptr;
    }
    // Finding the item also refreshes the Window menu. The result is null when there is no such
    // item or it has no submenu.
    QMenu* WorkspacesMenu()
    {
        QAction* item = FindAction(windowMenu, QStringLiteral("Workspaces"));
        return item ? item->menu() : nullptr;
    }
    // Searches the submenu through FindAction, so the submenu is refreshed as well before its
    // enabled state is read.
    void ChooseWorkspaceItem(const QString& text)
    {
        QMenu* menu = WorkspacesMenu();
        ASSERT_TRUE(menu);
        QAction* action = FindAction(menu, text);
        ASSERT_TRUE(action) << text.toStdString();
        ASSERT_TRUE(action->isEnabled()) << text.toStdString();
        action->trigger();
        Settle();
    }
    std::filesystem::path userFolder;
};

TEST_F(WorkspaceStartUiTest, EssentialsComesUpAndAFloatedTimelineStaysFloatingAfterQuit)
{
    ASSERT_EQ(PanelManager::Instance().GetCurrentPanelSet(), u"Essentials");
    Settle();
    struct Where {
        pellowhost::ITabType id;
        Qt::DockWidgetArea area;
    };
    // Pairs each panel with the side that Essentials gives it. The trace adds the panel's id to a
    // failure message, as the checks are the same on each round.
    for (const Where& where : {Where{pellowhost::kToolsPanel, Qt::LeftDockWidgetArea},
                               Where{pellowhost::kTimelinePanel, Qt::BottomDockWidgetArea},
                               Where{pellowhost::kPropertiesPanel, Qt::RightDockWidgetArea},
                               Where{pellowhost::kLibraryPanel, Qt::RightDockWidgetArea}}) {
        SCOPED_TRACE(where.id);
        QDockWidget* dock = DockOf(where.id);
        ASSERT_TRUE(dock && dock->isVisible());
        EXPECT_FALSE(dock->isFloating());
        EXPECT_EQ(window->dockWidgetArea(dock), where.area);
    }
    // The window took the screen (the layout is maximised), the panes the
    // layout's sizes, so that the stage keeps the room between them.
    const QRect screen = window->screen()->availableGeometry();
    EXPECT_GE(window->width(), screen.width() - 10);
    EXPECT_GE(window->height(), screen.height() - 10);
    // Lets the layout take up the window's final size before the panes are measured.
    QApplication::processEvents();
    // The ranges allow for frames and splitters: 270 to 330 for the width here and 200 to 300 for
    // the Timeline's height.
    EXPECT_NEAR(DockOf(pellowhost::kPropertiesPanel)->width(), 300, 30);
    EXPECT_NEAR(DockOf(pellowhost::kTimelinePanel)->height(), 250, 50);
    EXPECT_LT(DockOf(pellowhost::kToolsPanel)->width(), screen.width() / 4);
    const QImage grab = window->grab().toImage();
    EXPECT_FALSE(grab.isNull());

    // Floated and quit: the user's Essentials has it floating, and so does
    // the next start.
    QDockWidget* timeline = DockOf(pellowhost::kTimelinePanel);
    // Floating and moving make the layout differ from the shipped one, so the file read below
    // cannot pass by being a plain copy.
    timeline->setFloating(true);
    timeline->move(200, 150);
    Settle();
    ASSERT_TRUE(PanelManager::Instance().GetPanel(pellowhost::kTimelinePanel)->IsFloating());
    // Quits the application in the middle of the test. Widget pointers fetched before this, the
    // local one included, must not be used after it.
    TearDown();
    const std::filesystem::path saved = userFolder / "Essentials.xml";
    ASSERT_TRUE(std::filesystem::exists(saved));
    auto state = pellowhost::PanelXMLSerializer().LoadFromXMLfile(
        revozodod::utility::UTF8to16(saved.string()), 0xFFFFFFFFu);
    // The file is checked by itself before the restart, which separates a failure to save from a
    // failure to restore.
    ASSERT_TRUE(state && state->GetInfo(pellowhost::kTimelinePanel));
    EXPECT_TRUE(state->GetInfo(pellowhost::kTimelinePanel)->floating);
    // Starts the application anew with the same user folder, and leaves the fixture in order for
    // gtest's own TearDown.
    SetUp();
    Settle();
    ASSERT_TRUE(DockOf(pellowhost::kTimelinePanel));
    EXPECT_TRUE(DockOf(pellowhost::kTimelinePanel)->isFloating());
    // The dock widget and the panel are asked separately, since the restored state has to reach
    // both.
    EXPECT_TRUE(PanelManager::Instance().GetPanel(pellowhost::kTimelinePanel)->IsFloating());
}

// The main window's maximised state is what the saved workspace says and
// what the next start restores.
TEST_F(WorkspaceStartUiTest, AMaximisedWindowIsSavedAsSuchAndRestored)
{
    Settle();
    ASSERT_TRUE(window->isMaximized()) << "the shipped layout is maximised";
    const std::filesystem::path saved = userFolder / "Essentials.xml";
    // Reads the saved file afresh on each call. Only the application tag itself is searched, from
    // its start up to the closing bracket, so the same attribute on another element does not
    // count. It gives "none" without such a tag, which includes a missing file, as that reads as
    // empty text.
    auto maximizeSaved = [&] {
        std::ifstream in(saved);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const auto at = text.find("<application ");
        return at == std::string::npos ? std::string("none")
                                       : text.substr(at, text.find('>', at) - at).find("maximize=\"true\"") !=
                                                 std::string::npos
                                             ? std::string("true")
                                             : std::string("false");
    };
    TearDown();
    EXPECT_EQ(maximizeSaved(), "true");
    SetUp();
    Settle();
    EXPECT_TRUE(window->isMaximized());
    // The opposite case: the shipped layout is maximised, so a window that starts normal next time
    // shows that the user's file was followed.
    window->showNormal();
    Settle();
    ASSERT_FALSE(window->isMaximized());
    TearDown();
    EXPECT_EQ(maximizeSaved(), "false");
    SetUp();
    Settle();
    EXPECT_FALSE(window->isMaximized());
    window->showMaximized();
    Settle();
    TearDown();
    EXPECT_EQ(maximizeSaved(), "true");
    // The test body must end with a running application, because gtest calls TearDown once more
    // and that uses the application pointer.
    SetUp();
}

TEST_F(WorkspaceStartUiTest, WorkspacesSwitchCreateAndReset)
{
    Settle();
    ChooseWorkspaceItem(QStringLiteral("Classic"));
    // Switching saves the workspace being left, so its file exists before the application quits.
    EXPECT_TRUE(std::filesystem::exists(userFolder / "Essentials.xml")) << "Essentials is saved first";
    EXPECT_EQ(PanelManager::Instance().GetCurrentPanelSet(), u"Classic");
    EXPECT_TRUE(FindAction(WorkspacesMenu(), QStringLiteral("Classic"))->isChecked());
    EXPECT_FALSE(FindAction(WorkspacesMenu(), QStringLiteral("Essentials"))->isChecked());

    // New Workspace "Mine" appears checked.
    nubraui::controls::UI_Dialog::SetScriptedModalDriver([](nubraui::controls::UI_Dialog& dialog) {
        // Plays the user in the modal dialogs opened from here on. A dialog with the input field
        // gets the name typed in; without that field the cast gives null and the default button is
        // simply pressed. The reset further down is driven by the same function.
        if (auto* field = dynamic_cast<nubraui::controls::UI_TextEdit*>(FindViewByID(dialog, "InputField")))
            field->UI_UserEditedText(u"Mine");
        dialog.RequestDefault();
    });
    ChooseWorkspaceItem(QStringLiteral("New Workspace..."));
    // The submenu is searched again, as the new workspace has to appear in it without a restart.
    QAction* mine = FindAction(WorkspacesMenu(), QStringLiteral("Mine"));
    ASSERT_TRUE(mine);
    EXPECT_TRUE(mine->isChecked());
    EXPECT_TRUE(FindAction(WorkspacesMenu(), QStringLiteral("Delete Workspace..."))->isEnabled());

    // Changed, then reset: the original layout comes back.
    const bool floatingBefore = PanelManager::Instance().GetPanel(pellowhost::kTimelinePanel)->IsFloating();
    // The floating state was noted once "Mine" had been made, so it belongs to the layout that a
    // reset must bring back.
    QDockWidget* timeline = DockOf(pellowhost::kTimelinePanel);
    ASSERT_TRUE(timeline);
    timeline->setFloating(!floatingBefore);
    Settle();
    // Makes sure that the change took hold; otherwise the check after the reset would pass without
    // the reset doing anything.
    ASSERT_NE(PanelManager::Instance().GetPanel(pellowhost::kTimelinePanel)->IsFloating(), floatingBefore);
    // The item's text carries the name of the current workspace, so finding it also shows that
    // "Mine" is the current one.
    ChooseWorkspaceItem(QStringLiteral("Reset \"Mine\"..."));
    Settle();
    EXPECT_EQ(PanelManager::Instance().GetPanel(pellowhost::kTimelinePanel)->IsFloating(), floatingBefore);
}

TEST_F(WorkspaceStartUiTest, AWorkspaceSwitchKeepsADirtyDrawingOpenAndDirty)
{
    Settle();
    revozodod::filesupport::File file(revozodod::utility::UTF8to16(KESTO_EXAMPLES_DIR "/Welcome/Welcome.xks"));
    kestopro::BaseDocument* drawing = app->OpenDocument(&file);
    ASSERT_TRUE(drawing);
    // Marks the drawing as changed without editing it, so that a switch which closed or reloaded
    // documents would lose something.
    drawing->SetDirty(true);
    ChooseWorkspaceItem(QStringLiteral("Classic"));
    ChooseWorkspaceItem(QStringLiteral("Essentials"));
    const auto& documents = app->GetDocuments();
    // One document rules out both a closed drawing and a second copy. The pointer comparison below
    // rules out one that was closed and opened again.
    ASSERT_EQ(documents.size(), 1u);
    EXPECT_EQ(documents.front().get(), drawing);
    EXPECT_TRUE(drawing->DoIsDirty());
    // Cleared so that teardown quits with nothing unsaved.
    drawing->SetDirty(false);
}

TEST_F(PanelHostUiTest, PanelMenusGreyDisabledItemsAndMarkCheckedOnes)
{
    using Item = nubraui::pellow::QtPellowPresenter::MenuItem;
    QMenu menu;
    nubraui::pellow::QtPellowPresenter::FillMenu(
        menu, {Item{u"Plain", 1}, Item{}, Item{u"Off", 2, false}, Item{u"On", 3, true, true}});
    // The actions keep the order of the items, and the empty item becomes a separator at index 1.
    // The cases below therefore use indices 0, 2 and 3.
    const QList<QAction*> actions = menu.actions();
    ASSERT_EQ(actions.size(), 4);
    EXPECT_TRUE(actions[1]->isSeparator());
    struct Case {
        int index;
        const char* text;
        unsigned command;
        bool enabled;
        bool checked;
    };
    for (const Case& c : {Case{0, "Plain", 1, true, false}, Case{2, "Off", 2, false, false}, Case{3, "On", 3, true, true}}) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(actions[c.index]->text(), QString::fromUtf8(c.text));
        // The command number travels in the action's data, which is how a chosen action is turned
        // back into a command.
        EXPECT_EQ(actions[c.index]->data().toUInt(), c.command);
        EXPECT_EQ(actions[c.index]->isEnabled(), c.enabled);
        EXPECT_EQ(actions[c.index]->isChecked(), c.checked);
    }
}

TEST_F(PanelHostUiTest, PanelMenusNestSubmenusWithTheirItems)
{
    using Item = nubraui::pellow::QtPellowPresenter::MenuItem;
    // The last field holds the items of the submenu. Position is disabled and checked at once,
    // which shows that the two marks are set independently.
    Item parent{u"View Keyframes", 0, true, false, {Item{u"Position", 178, false, true, {}}, Item{}, Item{u"All", 184}}};
    // Disabled but not empty, to show that its submenu is still built.
    Item off{u"Off", 0, false, false, {Item{u"Inside", 9}}};
    QMenu menu;
    nubraui::pellow::QtPellowPresenter::FillMenu(menu, {Item{u"Plain", 1}, parent, off});
    const QList<QAction*> actions = menu.actions();
    ASSERT_EQ(actions.size(), 3);
    QMenu* submenu = actions[1]->menu();
    ASSERT_TRUE(submenu);
    EXPECT_EQ(actions[1]->text(), QStringLiteral("View Keyframes"));
    const QList<QAction*> inside = submenu->actions();
    ASSERT_EQ(inside.size(), 3);
    // Nested items carry their own command numbers, as those on the top level do.
    EXPECT_EQ(inside[0]->data().toUInt(), 178u);
    EXPECT_FALSE(inside[0]->isEnabled());
    EXPECT_TRUE(inside[0]->isChecked());
    EXPECT_TRUE(inside[1]->isSeparator());
    EXPECT_EQ(inside[2]->data().toUInt(), 184u);
    // A disabled parent cannot be opened.
    ASSERT_TRUE(actions[2]->menu());
    EXPECT_FALSE(actions[2]->isEnabled());
}
