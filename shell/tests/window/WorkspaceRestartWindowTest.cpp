// The workspace a user leaves, in the whole window, offscreen, over three
// starts in one home folder: Motion Presets and Align floating over each
// other come back stacked as they were left (Align in front, then Motion
// Presets once the user clicked it), on screen as in the framework, and the
// tab group below the stage shows the tab that was in front when the
// program quit (Timeline, then Output once the user chose it), its palettes
// as high as they were. Screen modes switched and Timeline and Tools hidden
// and shown from the Window menu, with restarts between: each start shows a
// working layout as the last session left it.
#include "shell/tests/window/AppWindowHarness.h"

#include <QDockWidget>
#include <QTabBar>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "Alerts/OptionalDialog.h"
#include "ui/pellow/PellowWorkspaceUtil.h"
#include "ui/pellow/WorkspaceCommandAttachments.h"

#include "pellow/Pellow.h"
#include "ui/pellow/PanelFactory.h"
#include "ui/pellow/PanelManager.h"
#include "ui/pellow/PellowPanel.h"

namespace workspacerestarttest {

using kestotest::AppWindowHarness;
using pellowhost::ITabType;

nubraui::pellow::QtPellowPresenter& Presenter(AppWindowHarness& h)
{
    return h.window->GetPanels()->GetPresenter();
}

pellowhost::PanelRef Panel(ITabType id)
{
    return pellowhost::PanelManager::Instance().GetPanel(id);
}

// The floating pane that shows the panel, null when it shows in none.
QDockWidget* FloatingPaneOf(AppWindowHarness& h, ITabType id)
{
    pellowhost::PanelRef panel = Panel(id);
    QDockWidget* pane = panel ? Presenter(h).DockWidgetOf(panel->GetPellowTabPane()) : nullptr;
    return pane && pane->isVisible() && pane->isFloating() ? pane : nullptr;
}

// The framework's front order of the panel's dock, 0 without one.
std::uint32_t FrontOrderOf(ITabType id)
{
    pellowhost::PanelRef panel = Panel(id);
    PELLOWWidgetRef dock = nullptr;
    std::uint32_t order = 0;
    if (panel && panel->GetPellowTabPane() && PELLOWWidgetGetParent(panel->GetPellowTabPane(), &dock) == kPellowOK)
        PELLOWDockGetFrontOrder(dock, &order);
    return order;
}

// The tab group that holds the panel, and the tab widget showing it.
PELLOWWidgetRef GroupOf(ITabType id)
{
    pellowhost::PanelRef panel = Panel(id);
    PELLOWWidgetRef group = nullptr;
    if (panel && panel->GetHostWidget())
        PELLOWWidgetGetParent(panel->GetHostWidget(), &group);
    return group;
}

// The panel in front of its tab group, in the framework and on screen.
struct FrontTab {
    ITabType framework = 0;
    ITabType screen = 0;
};

FrontTab FrontTabOfGroupOf(AppWindowHarness& h, ITabType id)
{
    FrontTab front;
    PELLOWWidgetRef group = GroupOf(id);
    PELLOWWidgetRef selected = nullptr;
    QTabWidget* tabs = group ? Presenter(h).TabsOf(group) : nullptr;
    if (!group || !tabs || PELLOWTabGroupGetSelectedItem(group, &selected) != kPellowOK)
        return front;
    for (ITabType candidate : {pellowhost::kTimelinePanel, pellowhost::kOutputPanel, pellowhost::kActionsPanel}) {
        pellowhost::PanelRef panel = Panel(candidate);
        if (!panel || !panel->GetHostWidget())
            continue;
        if (panel->GetHostWidget() == selected)
            front.framework = candidate;
        if (tabs->currentWidget() && tabs->currentWidget() == Presenter(h).ViewOf(panel->GetHostWidget()))
            front.screen = candidate;
    }
    return front;
}

// The height of the palettes the tab group below the stage shows.
int BottomPaletteHeight(AppWindowHarness& h)
{
    QTabWidget* tabs = Presenter(h).TabsOf(GroupOf(pellowhost::kTimelinePanel));
    return tabs && tabs->currentWidget() ? tabs->currentWidget()->height() : -1;
}

// What a start shows of the two floating panes and the group below the
// stage, and that the panes still overlap.
void ExpectAsLeft(AppWindowHarness& h, ITabType back, ITabType front, ITabType frontTab)
{
    QDockWidget* backPane = FloatingPaneOf(h, back);
    QDockWidget* frontPane = FloatingPaneOf(h, front);
    ASSERT_TRUE(backPane && frontPane) << "both float";
    ASSERT_NE(backPane, frontPane);
    EXPECT_TRUE(backPane->frameGeometry().intersects(frontPane->frameGeometry()));
    EXPECT_LT(FrontOrderOf(back), FrontOrderOf(front)) << "the framework's front order";
    const std::vector<QDockWidget*> stack = Presenter(h).FloatingStack();
    const std::vector<QDockWidget*> expected{backPane, frontPane};
    EXPECT_EQ(stack, expected) << "the panes as stacked on screen, back to front";
    // Window checks the front one, and the one behind unless it lies
    // wholly under the other.
    const auto checked = [&](ITabType id) {
        QAction* action = h.MenuItem({"Window", id == pellowhost::kAlignPanel ? "Align" : "Motion Presets"});
        return action && action->isChecked();
    };
    EXPECT_TRUE(checked(front));
    EXPECT_EQ(checked(back), !frontPane->frameGeometry().contains(backPane->frameGeometry()));
    const FrontTab tab = FrontTabOfGroupOf(h, pellowhost::kTimelinePanel);
    EXPECT_EQ(tab.framework, frontTab);
    EXPECT_EQ(tab.screen, frontTab);
}

TEST(WorkspaceRestartWindow, FloatingPanesComeBackInTheirFrontOrderAndEachGroupWithItsFrontTab)
{
    // The palettes below the stage keep their height from start to start.
    int bottom = -1;
    // The first start: Motion Presets, then Align over it.
    {
        AppWindowHarness h("kesto_shell_window_tests");
        ASSERT_TRUE(h.Choose({"Window", "Motion Presets"}));
        ASSERT_TRUE(h.Choose({"Window", "Align"}));
        SCOPED_TRACE("first start");
        ASSERT_EQ(FrontTabOfGroupOf(h, pellowhost::kTimelinePanel).framework, pellowhost::kTimelinePanel)
            << "the shipped layout shows Timeline in front of Output and Actions";
        ExpectAsLeft(h, pellowhost::kMotionPresetsPanel, pellowhost::kAlignPanel, pellowhost::kTimelinePanel);
        bottom = BottomPaletteHeight(h);
        ASSERT_GT(bottom, 100);
        h.Close();
    }
    // The second start shows them so; the user clicks Motion Presets,
    // which comes to the front, and chooses the Output tab.
    {
        AppWindowHarness h("kesto_shell_window_tests");
        SCOPED_TRACE("second start");
        ExpectAsLeft(h, pellowhost::kMotionPresetsPanel, pellowhost::kAlignPanel, pellowhost::kTimelinePanel);
        EXPECT_EQ(BottomPaletteHeight(h), bottom);
        QDockWidget* presets = FloatingPaneOf(h, pellowhost::kMotionPresetsPanel);
        ASSERT_TRUE(presets);
        QApplication::setActiveWindow(presets);
        h.Settle();
        QTabWidget* tabs = Presenter(h).TabsOf(GroupOf(pellowhost::kTimelinePanel));
        ASSERT_TRUE(tabs && Panel(pellowhost::kOutputPanel));
        const int output = tabs->indexOf(Presenter(h).ViewOf(Panel(pellowhost::kOutputPanel)->GetHostWidget()));
        ASSERT_GE(output, 0);
        QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, Qt::NoModifier, tabs->tabBar()->tabRect(output).center());
        QApplication::setActiveWindow(h.Window());
        h.Settle();
        ExpectAsLeft(h, pellowhost::kAlignPanel, pellowhost::kMotionPresetsPanel, pellowhost::kOutputPanel);
        h.Close();
    }
    // The third start: as the second left them.
    {
        AppWindowHarness h("kesto_shell_window_tests");
        SCOPED_TRACE("third start");
        ExpectAsLeft(h, pellowhost::kAlignPanel, pellowhost::kMotionPresetsPanel, pellowhost::kOutputPanel);
        EXPECT_EQ(BottomPaletteHeight(h), bottom);
        h.Close();
    }
}

} // namespace workspacerestarttest

namespace workspacerestarttest {

// The panel item of the Window menu (its Tools submenu has the same text).
QAction* PanelItem(AppWindowHarness& h, const QString& text)
{
    QMenu* window = h.Menu("Window");
    if (!window)
        return nullptr;
    Q_EMIT window->aboutToShow();
    for (QAction* item : window->actions())
        if (item->text() == text && !item->menu())
            return item;
    return nullptr;
}

bool PanelChecked(AppWindowHarness& h, const QString& text)
{
    QAction* item = PanelItem(h, text);
    return item && item->isChecked();
}

// Whether the panel's page shows in the window.
bool PanelOnScreen(AppWindowHarness& h, ITabType id)
{
    pellowhost::PanelRef panel = Panel(id);
    QWidget* view = panel && panel->GetHostWidget() ? Presenter(h).ViewOf(panel->GetHostWidget()) : nullptr;
    return view && view->isVisible();
}

// What a start shows is a layout that works: no pane over the menu bar,
// every shown pane of a usable size with the tabs of its groups in view.
void ExpectAWorkingLayout(AppWindowHarness& h)
{
    QWidget* bar = h.Window()->menuBar();
    const QRect menu(bar->mapToGlobal(QPoint(0, 0)), bar->size());
    for (QDockWidget* pane : h.Window()->findChildren<QDockWidget*>()) {
        if (!pane->isVisible())
            continue;
        SCOPED_TRACE(pane->windowTitle().toStdString());
        const QRect frame = pane->isFloating() ? pane->frameGeometry() : QRect(pane->mapToGlobal(QPoint(0, 0)), pane->size());
        EXPECT_FALSE(frame.intersects(menu)) << "over the menu bar";
        EXPECT_GT(pane->width(), 30);
        EXPECT_GT(pane->height(), 30);
        for (QTabWidget* tabs : pane->findChildren<QTabWidget*>())
            if (tabs->isVisible())
                EXPECT_TRUE(tabs->tabBar()->isVisible() && tabs->tabBar()->height() > 5 && tabs->height() > 30)
                    << "a group with its tabs";
    }
}

// The road of a user who switches screen modes and hides and shows the
// Timeline and Tools from the Window menu, quitting and starting again in
// between: random sequences (a table of seeds) of those commands. Each
// start shows a working layout with Timeline and Tools as the last
// session left them; between commands the Window menu checks what shows
// (full screen without panels hides them all by design).
TEST(WorkspaceRestartWindow, ScreenModesAndPanelTogglesWithRestartsComeBackAsLeft)
{
    TarvelWarningDialog::SetDontShowMeAgainState(pellowhost::ScreenModeCommandAttachment::kFullScreenTitleKey, true);
    const std::vector<std::pair<std::string, QStringList>> commands = {
        {"Timeline", {"Window", "Timeline"}},
        {"Tools", {"Window", "Tools"}},
        {"full screen with panels", {"View", "Screen Mode", "Full Screen with Panels"}},
        {"full screen without panels", {"View", "Screen Mode", "Full Screen without Panels"}},
        {"normal", {"View", "Screen Mode", "Normal"}},
        {"toggle", {"View", "Screen Mode", "Toggle Screen Mode"}},
    };
    for (const unsigned seed : {1u, 2u, 3u, 4u}) {
        std::mt19937 random(seed);
        std::string road = "seed " + std::to_string(seed) + ":";
        std::string left;
        for (int start = 0; start < 6; ++start) {
            AppWindowHarness h("kesto_shell_window_tests");
            SCOPED_TRACE(road);
            ExpectAWorkingLayout(h);
            const std::string shown = std::string("Timeline ") + (PanelChecked(h, "Timeline") ? "on" : "off") +
                                      ", Tools " + (PanelChecked(h, "Tools") ? "on" : "off");
            if (!left.empty())
                EXPECT_EQ(shown, left) << "as the last session left them";
            if (::testing::Test::HasFailure())
                return;
            ASSERT_TRUE(h.NewDrawing());
            const int count = 1 + static_cast<int>(random() % 6);
            for (int i = 0; i < count; ++i) {
                const auto& [name, path] = commands[random() % commands.size()];
                road += " " + name + ",";
                if (path.front() == "Window") {
                    QAction* item = PanelItem(h, path.back());
                    ASSERT_TRUE(item && item->isEnabled()) << name;
                    item->trigger();
                } else {
                    ASSERT_TRUE(h.Choose(path)) << name;
                }
                h.Settle();
                if (pellowhost::PellowWorkspaceUtil::GetScreenMode() == 2)
                    continue;
                EXPECT_EQ(PanelChecked(h, "Timeline"), PanelOnScreen(h, pellowhost::kTimelinePanel)) << road;
                EXPECT_EQ(PanelChecked(h, "Tools"), PanelOnScreen(h, pellowhost::kToolsPanel)) << road;
            }
            left = std::string("Timeline ") + (PanelChecked(h, "Timeline") ? "on" : "off") + ", Tools " +
                   (PanelChecked(h, "Tools") ? "on" : "off");
            road += " quit;";
            h.Close();
        }
    }
}

}  // namespace workspacerestarttest
