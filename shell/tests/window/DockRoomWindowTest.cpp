// The right dock of the shipped workspace in the whole window, offscreen,
// when its panels' least heights add up to more than the window's: Find
// and Replace docked below Properties and Library, RESULT opened. The panel
// that grew stays whole and its buttons in the window; the panels above it
// give up height; closing RESULT gives them back their height.
#include "shell/tests/window/AppWindowHarness.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "FindReplace/panel/FindReplacePanel.h"
#include "FindReplace/panel/FindReplaceSections.h"
#include "ui/pellow/PanelFactory.h"
#include "ui/pellow/PanelManager.h"
#include "ui/pellow/PellowPanel.h"

namespace dockroomtest {

namespace fs = std::filesystem;
using kestotest::AppWindowHarness;
using Sections = kestoauth::FindReplaceSectionContainer;

struct PaletteOnScreen {
    std::string name;
    QWidget* view = nullptr;
    int least = 0;
};

PaletteOnScreen Palette(AppWindowHarness& h, pellowhost::ITabType id, const char* name)
{
    PaletteOnScreen palette{name};
    pellowhost::PanelRef panel = pellowhost::PanelManager::Instance().GetPanel(id);
    if (!panel || !panel->GetHostWidget())
        return palette;
    palette.view = h.window->GetPanels()->GetPresenter().ViewOf(panel->GetHostWidget());
    PELLOWSize least;
    PELLOWPaletteGetMinimumSize(panel->GetHostWidget(), &least);
    palette.least = static_cast<int>(least.height);
    return palette;
}

// A widget's bottom edge in the window's coordinates.
int BottomInWindow(QMainWindow* window, QWidget* widget)
{
    return widget->mapTo(window, QPoint(0, widget->height())).y();
}

TEST(DockRoomWindow, PanelsAboveAGrownDockedPanelGiveUpHeightSoItStaysInTheWindow)
{
    AppWindowHarness h("kesto_shell_window_tests");
    ASSERT_TRUE(pellowhost::PanelManager::Instance().LoadPanelSet(
        revozodod::utility::UTF8to16((fs::path(KESTO_SHIPPED_WORKSPACES_DIR) / "Essentials.xml").string()), true,
        false, true));
    h.Settle();
    QMainWindow* window = h.Window();
    window->showNormal();
    const int height = 800;
    window->resize(1400, height);
    h.Settle();
    ASSERT_TRUE(h.Open(fs::path(KESTO_EXAMPLES_DIR) / "TextFields" / "TextFields.xks"));
    QAction* item = nullptr;
    Q_EMIT h.Menu(QStringLiteral("Edit"))->aboutToShow();
    for (QAction* action : h.Menu(QStringLiteral("Edit"))->actions())
        if (action->text().startsWith(QStringLiteral("Find and Replace")))
            item = action;
    ASSERT_TRUE(item && item->isEnabled());
    item->trigger();
    h.Settle();
    kestoauth::FindReplacePanel* find = kestoauth::FindReplacePanel::FindFirst();
    ASSERT_TRUE(find);
    ASSERT_FALSE(find->IsFloating());
    find->OpenSection(Sections::kResults, true);
    h.Settle();
    h.Settle();

    const std::vector<PaletteOnScreen> palettes = {Palette(h, pellowhost::kPropertiesPanel, "Properties"),
                                                   Palette(h, pellowhost::kLibraryPanel, "Library"),
                                                   Palette(h, kestoauth::FindReplacePanel::kPanelID, "Find")};
    int leastSum = 0, shownSum = 0;
    for (const PaletteOnScreen& palette : palettes) {
        ASSERT_TRUE(palette.view && palette.view->isVisible()) << palette.name;
        leastSum += palette.least;
        shownSum += palette.view->height();
    }
    QDockWidget* pane = nullptr;
    for (QWidget* up = palettes.back().view; up && !pane; up = up->parentWidget())
        pane = qobject_cast<QDockWidget*>(up);
    ASSERT_TRUE(pane);
    const int bars = pane->height() - shownSum;  // the title, tab bars and handles
    ASSERT_GT(leastSum + bars, height) << "the palettes cannot all have their least heights";
    EXPECT_EQ(window->height(), height) << "the window keeps its height";

    const PaletteOnScreen& grown = palettes.back();
    EXPECT_GE(grown.view->height(), grown.least) << "the panel that grew is whole";
    EXPECT_EQ(find->UI_GetLocalRectF().height, grown.view->height());
    EXPECT_LE(BottomInWindow(window, grown.view), height) << "its button bar is in the window";
    for (const PaletteOnScreen& palette : palettes) {
        SCOPED_TRACE(palette.name);
        EXPECT_LE(BottomInWindow(window, palette.view), height);
        EXPECT_GT(palette.view->height(), 0) << "still shown";
    }
    EXPECT_LT(palettes[0].view->height(), palettes[0].least) << "Properties gave up height";
    EXPECT_LT(palettes[1].view->height(), palettes[1].least) << "Library gave up height";

    // RESULT closed: the least heights fit again; each palette has its
    // own again.
    find->OpenSection(Sections::kResults, false);
    h.Settle();
    h.Settle();
    EXPECT_EQ(window->height(), height);
    for (const auto& [id, name] : std::vector<std::pair<pellowhost::ITabType, const char*>>{
             {pellowhost::kPropertiesPanel, "Properties"},
             {pellowhost::kLibraryPanel, "Library"},
             {kestoauth::FindReplacePanel::kPanelID, "Find"}}) {
        const PaletteOnScreen palette = Palette(h, id, name);
        SCOPED_TRACE(palette.name);
        EXPECT_GE(palette.view->height(), palette.least);
        EXPECT_LE(BottomInWindow(window, palette.view), height);
    }
}

} // namespace dockroomtest
