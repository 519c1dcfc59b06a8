// The workspace a user leaves, in the whole window, offscreen, over three
// starts in one home folder: Motion Presets and Align floating over each
// other come back stacked as they were left (Align in front, then Motion
// Presets once the user clicked it), on screen as in the framework, and the
// tab group below the stage shows the tab that was in front when the
// program quit (Timeline, then Output once the user chose it), its palettes
// as high as they were. Screen modes switched and Timeline and Tools hidden
// and shown from the Window menu, with restarts between: each start shows a
// working layout as the last session left it. A stored workspace that is
// odd or damaged (floating panes without a place, at 0, 0, off the screen or
// of no size, groups naming panels that are gone or hidden, a file cut
// short) comes back as a sound layout, twice.
#include "shell/tests/window/AppWindowHarness.h"

#include <QDockWidget>
#include <QGuiApplication>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "Alerts/OptionalDialog.h"
#include "ui/pellow/PellowWorkspaceUtil.h"
#include "ui/pellow/WorkspaceCommandAttachments.h"

#include "pellow/Pellow.h"
#include "ui/pellow/PanelFactory.h"
#include "ui/pellow/PanelManager.h"
#include "ui/pellow/PanelXMLSerializer.h"
#include "ui/pellow/PellowPanel.h"
#include "ui/pellow/WorkspacePaths.h"
#include "nubraui/controls/Dialog.h"
#include "revozodod/UTF.h"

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

namespace workspacerestarttest {

// The panels the Window menu lists under these names.
const std::pair<const char*, ITabType> kWindowPanels[] = {
    {"Tools", pellowhost::kToolsPanel},       {"Timeline", pellowhost::kTimelinePanel},
    {"Properties", pellowhost::kPropertiesPanel}, {"Library", pellowhost::kLibraryPanel},
    {"Output", pellowhost::kOutputPanel},     {"Actions", pellowhost::kActionsPanel},
    {"Motion Presets", pellowhost::kMotionPresetsPanel},
};

// Whether the panel's page is the one its tab group shows, on screen.
bool PanelInFront(AppWindowHarness& h, ITabType id)
{
    pellowhost::PanelRef panel = Panel(id);
    QWidget* view = panel && panel->GetHostWidget() ? Presenter(h).ViewOf(panel->GetHostWidget()) : nullptr;
    if (!view || !view->isVisible())
        return false;
    for (QWidget* up = view->parentWidget(); up; up = up->parentWidget())
        if (auto* tabs = qobject_cast<QTabWidget*>(up))
            return tabs->currentWidget() == view;
    return true;
}

// A working layout (above) whose floating panes lie wholly on the screen,
// every group shown with its page, and the named panels in front of their
// groups on screen and checked in the Window menu.
void ExpectASoundLayout(AppWindowHarness& h, const std::vector<std::string>& shown)
{
    ExpectAWorkingLayout(h);
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    for (QDockWidget* pane : h.Window()->findChildren<QDockWidget*>()) {
        if (!pane->isVisible())
            continue;
        SCOPED_TRACE(pane->windowTitle().toStdString());
        if (pane->isFloating())
            EXPECT_TRUE(screen.contains(pane->frameGeometry())) << "wholly on the screen";
        for (QTabWidget* tabs : pane->findChildren<QTabWidget*>())
            if (tabs->isVisible())
                EXPECT_TRUE(tabs->count() > 0 && tabs->currentWidget() && tabs->currentWidget()->isVisible())
                    << "a group with its page";
    }
    for (const std::string& name : shown)
        for (const auto& [item, id] : kWindowPanels)
            if (name == item) {
                EXPECT_TRUE(PanelInFront(h, id)) << name << " on screen";
                EXPECT_TRUE(PanelChecked(h, item)) << name << " checked";
            }
}

// Counts the dialogs a start shows (none answers them).
class DialogsShown : public nubraui::controls::UI_Dialog::Presenter {
public:
    DialogsShown() : m_previous(nubraui::controls::UI_Dialog::SetPresenter(this)) {}
    ~DialogsShown() override { nubraui::controls::UI_Dialog::SetPresenter(m_previous); }
    DialogsShown(const DialogsShown&) = delete;
    DialogsShown& operator=(const DialogsShown&) = delete;
    void RunModal(nubraui::controls::UI_Dialog&) override { ++count; }
    void Closed(nubraui::controls::UI_Dialog&) override {}
    int count = 0;

private:
    nubraui::controls::UI_Dialog::Presenter* m_previous;
};

// A workspace as the offscreen screen (800 by 800) holds it, the user's
// copy of Essentials: Tools on the left, Timeline, Output and Actions below,
// Properties over Library on the right; FLOATING stands where a case puts a
// floating frame.
const std::string kStoredLayout = R"(<?xml version="1.0" encoding="UTF-8"?>
<panelset>
  <application rect="0 0 800 800" maximize="true"/>
  FLOATING
  <panelframe dock="left" x="0" y="0" width="150" height="726">
    <panelcontainer visible="true" expanded="true" height="726">
      <panel id="tools" width="150" height="726"/>
    </panelcontainer>
  </panelframe>
  <panelframe dock="bottom" x="0" y="580" width="600" height="220">
    <panelcontainer visible="true" expanded="true" height="220">
      <panel id="tarveltimeline" width="600" height="220"/>
      <panel id="tarveloutput" width="600" height="220"/>
      <panel id="actions" width="600" height="220"/>
    </panelcontainer>
  </panelframe>
  <panelframe dock="right" x="500" y="0" width="300" height="800">
    <panelcontainer visible="true" expanded="true" height="400">
      <panel id="tarvelproperties" width="300" height="400"/>
    </panelcontainer>
    <panelcontainer visible="true" expanded="true" height="400">
      <panel id="tarvellibrary" width="300" height="400"/>
    </panelcontainer>
  </panelframe>
</panelset>
)";

// A floating frame of the Motion Presets panel with these frame and panel
// attributes.
std::string FloatingPresets(const std::string& frame, const std::string& panel)
{
    return "<panelframe dock=\"floating\" " + frame +
           "><panelcontainer visible=\"true\" expanded=\"true\"><panel id=\"tarvelmotionpresets\" " + panel +
           "/></panelcontainer></panelframe>";
}

struct StoredWorkspace {
    const char* name;
    // Each first text of the layout above replaced by the second, or the
    // whole file when `whole` is set.
    std::vector<std::pair<std::string, std::string>> edits;
    std::vector<std::string> shown;  // in front on screen at both starts
    const char* chosen = nullptr;    // then shown from the Window menu
    std::optional<std::string> whole;
};

// The saved workspace a start finds is odd or damaged: written by hand, cut
// short by a crash, or saved on a larger screen. Each start with it, and
// the next one with what that start saved, shows a sound layout: no pane
// over the menu bar or off the screen, every shown group with its tabs and
// page, a hidden group back with its tabs from the Window menu, and a file
// that does not load gives the shipped layout without a word.
TEST(WorkspaceRestartWindow, OddAndDamagedStoredWorkspacesComeBackSound)
{
    const std::vector<std::string> essentials = {"Tools", "Timeline", "Properties", "Library"};
    std::vector<std::string> withPresets = essentials;
    withPresets.push_back("Motion Presets");
    const auto floating = [&](const char* name, const std::string& frame, const std::string& panel) {
        return StoredWorkspace{name, {{"FLOATING", FloatingPresets(frame, panel)}}, withPresets};
    };
    const std::string sized = "width=\"250\" height=\"400\"";
    const std::vector<StoredWorkspace> cases = {
        floating("a floating pane without a place", "", ""),
        floating("a floating pane at 0, 0", "x=\"0\" y=\"0\" " + sized, sized),
        floating("a floating pane at the screen's top left", "x=\"left\" y=\"top\" " + sized, sized),
        floating("a floating pane at the screen's bottom right", "x=\"right\" y=\"bottom\" " + sized, sized),
        floating("a floating pane far left and above", "x=\"-5000\" y=\"-3000\" " + sized, sized),
        floating("a floating pane far right and below", "x=\"50000\" y=\"40000\" " + sized, sized),
        floating("a floating pane placed on a larger screen", "x=\"3000\" y=\"1800\" " + sized, sized),
        floating("a floating pane of no size", "x=\"200\" y=\"200\" width=\"0\" height=\"0\"",
                 "width=\"0\" height=\"0\" unconstrainedwidth=\"0\" unconstrainedheight=\"0\""),
        floating("a floating pane of a negative size", "x=\"200\" y=\"200\" width=\"-300\" height=\"-300\"",
                 "width=\"-300\" height=\"-300\""),
        // As large as the screen it covers the docked panes.
        {"a floating pane larger than the screen",
         {{"FLOATING", FloatingPresets("x=\"200\" y=\"200\" width=\"9000\" height=\"9000\"",
                                       "width=\"9000\" height=\"9000\" unconstrainedwidth=\"9000\" "
                                       "unconstrainedheight=\"9000\"")}},
         {"Motion Presets"}},
        {"a window saved on a larger screen",
         {{"rect=\"0 0 800 800\" maximize=\"true\"", "rect=\"0 0 3840 2160\" maximize=\"false\""},
          {"x=\"500\" y=\"0\" width=\"300\" height=\"800\"", "x=\"3540\" y=\"0\" width=\"300\" height=\"2160\""}},
         essentials},
        {"a window saved off the screen",
         {{"rect=\"0 0 800 800\" maximize=\"true\"", "rect=\"5000 4000 700 500\" maximize=\"false\""}},
         essentials},
        {"a group with tabs of panels that no longer exist",
         {{"<panel id=\"tarveltimeline\"", "<panel id=\"nosuchpanel\"/><panel id=\"99999\"/><panel id=\"tarveltimeline\""}},
         essentials},
        {"a group whose front tab no longer exists",
         {{"height=\"220\">", "height=\"220\" activepanel=\"99999\">"}},
         essentials},
        {"a group whose front tab is hidden",
         {{"height=\"220\">", "height=\"220\" activepanel=\"383\">"},
          {"<panel id=\"tarveloutput\"", "<panel visibleTab=\"false\" id=\"tarveloutput\""}},
         {"Tools", "Properties", "Library"}, "Output"},
        {"a group whose front tab stands in another group",
         {{"height=\"220\">", "height=\"220\" activepanel=\"273\">"}},
         essentials},
        {"a group whose tabs are all hidden",
         {{"<panel id=\"tarveltimeline\"", "<panel visibleTab=\"false\" id=\"tarveltimeline\""},
          {"<panel id=\"tarveloutput\"", "<panel visibleTab=\"false\" id=\"tarveloutput\""},
          {"<panel id=\"actions\"", "<panel visibleTab=\"false\" id=\"actions\""}},
         {"Tools", "Properties", "Library"}, "Output"},
        {"a hidden docked group",
         {{"visible=\"true\" expanded=\"true\" height=\"220\"", "visible=\"false\" expanded=\"true\" height=\"220\""}},
         {"Tools", "Properties", "Library"}, "Timeline"},
        {"a minimised docked group",
         {{"visible=\"true\" expanded=\"true\" height=\"220\"", "visible=\"true\" expanded=\"false\" height=\"220\""}},
         {"Tools", "Properties", "Library"}},
        {"a docked group of no height",
         {{"y=\"580\" width=\"600\" height=\"220\"", "y=\"580\" width=\"600\" height=\"0\""},
          {"expanded=\"true\" height=\"220\"", "expanded=\"true\" height=\"0\""}},
         essentials},
        {"docked groups larger than the window",
         {{"x=\"500\" y=\"0\" width=\"300\" height=\"800\"", "x=\"500\" y=\"0\" width=\"3000\" height=\"9000\""},
          {"<panel id=\"tarveltimeline\" width=\"600\" height=\"220\"",
           "<panel id=\"tarveltimeline\" width=\"6000\" height=\"5000\""}},
         essentials},
        {"no frame", {}, essentials, nullptr, "<?xml version=\"1.0\"?>\n<panelset>\n</panelset>\n"},
        {"cut short", {}, essentials, nullptr, kStoredLayout.substr(0, kStoredLayout.size() / 2)},
        {"empty", {}, essentials, nullptr, ""},
        {"not XML", {}, essentials, nullptr, std::string("\x89PNG\r\n\x1a\n\0\0garbage", 17)},
        {"another root", {}, essentials, nullptr, "<layout><panelframe dock=\"left\"/></layout>"},
    };
    std::filesystem::path folder;
    {
        AppWindowHarness h("kesto_shell_window_tests");
        folder = std::filesystem::path(revozodod::utility::UTF16to8(pellowhost::GetWorkspacePath(pellowhost::kConfigUser)));
        h.Close();
    }
    for (const StoredWorkspace& stored : cases) {
        SCOPED_TRACE(stored.name);
        std::string layout = stored.whole.value_or(kStoredLayout);
        if (!stored.whole) {
            for (const auto& [text, replacement] : stored.edits) {
                const std::size_t at = layout.find(text);
                ASSERT_NE(at, std::string::npos) << text;
                layout.replace(at, text.size(), replacement);
            }
            const std::size_t slot = layout.find("FLOATING");
            if (slot != std::string::npos)
                layout.erase(slot, 8);
        }
        std::ofstream(folder / "Essentials.xml", std::ios::binary | std::ios::trunc) << layout;
        std::ofstream(folder / "current.txt", std::ios::binary | std::ios::trunc) << "Essentials.xml";
        std::vector<std::string> shown = stored.shown;
        for (const char* start : {"first start", "second start"}) {
            SCOPED_TRACE(start);
            DialogsShown dialogs;
            AppWindowHarness h("kesto_shell_window_tests");
            ExpectASoundLayout(h, shown);
            EXPECT_EQ(dialogs.count, 0) << "a start says nothing";
            if (stored.chosen && shown == stored.shown) {
                QAction* item = PanelItem(h, stored.chosen);
                ASSERT_TRUE(item && item->isEnabled() && !item->isChecked()) << stored.chosen;
                item->trigger();
                h.Settle();
                shown.push_back(stored.chosen);
                SCOPED_TRACE(std::string("shown from the Window menu: ") + stored.chosen);
                ExpectASoundLayout(h, shown);
            }
            h.Close();
        }
    }
}

// A floating pane the user drags over the menu bar stays where he put it
// while the program runs, also when the window moves; the next start
// brings it below the bar, and the framework saves that place.
TEST(WorkspaceRestartWindow, APaneTheUserPutsOverTheMenuBarStaysThereUntilTheNextStart)
{
    QPoint put;
    {
        AppWindowHarness h("kesto_shell_window_tests");
        ASSERT_TRUE(h.Choose({"Window", "Motion Presets"}));
        QDockWidget* pane = FloatingPaneOf(h, pellowhost::kMotionPresetsPanel);
        ASSERT_TRUE(pane);
        QWidget* bar = h.Window()->menuBar();
        put = bar->mapToGlobal(QPoint(40, 0));
        pane->move(put);
        h.Settle();
        h.Window()->resize(1500, 950);
        h.Settle();
        EXPECT_EQ(pane->pos(), put) << "where the user put it";
        h.Close();
    }
    int shownAt = 0;
    {
        AppWindowHarness h("kesto_shell_window_tests");
        ExpectASoundLayout(h, {"Motion Presets"});
        QDockWidget* pane = FloatingPaneOf(h, pellowhost::kMotionPresetsPanel);
        ASSERT_TRUE(pane);
        EXPECT_EQ(pane->x(), put.x());
        shownAt = pane->y();
        h.Close();
    }
    const std::u16string layout = pellowhost::GetWorkspacePath(pellowhost::kConfigUser) + u"Essentials.xml";
    std::unique_ptr<pellowhost::ContainerState> saved = pellowhost::PanelXMLSerializer().LoadFromXMLfile(layout, 1);
    ASSERT_TRUE(saved && saved->GetInfo(pellowhost::kMotionPresetsPanel));
    EXPECT_EQ(saved->GetInfo(pellowhost::kMotionPresetsPanel)->rect.y, shownAt) << "the place shown, saved";
}

} // namespace workspacerestarttest
