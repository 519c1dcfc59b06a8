// The right dock of a shipped workspace in the whole window, offscreen,
// as Find and Replace docked below the others opens and its RESULT section
// opens. The panel that opens comes whole, its fields and buttons in view:
// it takes the room of the one next to it above that one's least, then of
// the ones further off, and when that is not enough the others give it
// room below their least (their contents scroll). The panel that grows
// takes the room of the one next to it above its least, and otherwise from
// itself (its content scrolls) down to a tenth of the column. When the
// panels' least heights add up to more than the window's, the window keeps
// its height and every panel stays in it.
#include "shell/tests/window/AppWindowHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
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
    pellowhost::ITabType id = 0;
    QWidget* view = nullptr;
    int least = 0;
};

PaletteOnScreen Palette(AppWindowHarness& h, pellowhost::ITabType id)
{
    PaletteOnScreen palette{id};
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

struct Case {
    const char* workspace;
    int height;
    std::vector<pellowhost::ITabType> above;  // the palettes shown above Find and Replace
    bool othersWhole;                         // the palettes above keep their least heights
    bool resultFromItself = false;            // RESULT opening takes nothing from them
};

void ExpectTheGrownPanelStaysInTheWindow(const Case& c)
{
    SCOPED_TRACE(c.workspace);
    AppWindowHarness h("kesto_shell_window_tests");
    ASSERT_TRUE(pellowhost::PanelManager::Instance().LoadPanelSet(
        revozodod::utility::UTF8to16((fs::path(KESTO_SHIPPED_WORKSPACES_DIR) / c.workspace).string()), true,
        false, true));
    h.Settle();
    QMainWindow* window = h.Window();
    window->showNormal();
    window->resize(1400, c.height);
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
    std::vector<pellowhost::ITabType> ids = c.above;
    ids.push_back(kestoauth::FindReplacePanel::kPanelID);
    // The others as Find and Replace opened (its RESULT section, opening,
    // may take from Find and Replace alone).
    std::vector<int> opened;
    for (pellowhost::ITabType id : c.above) {
        const PaletteOnScreen palette = Palette(h, id);
        ASSERT_TRUE(palette.view);
        opened.push_back(palette.view->height());
    }
    find->OpenSection(Sections::kResults, true);
    h.Settle();
    h.Settle();

    std::vector<PaletteOnScreen> palettes;
    int leastSum = 0, shownSum = 0;
    for (pellowhost::ITabType id : ids) {
        palettes.push_back(Palette(h, id));
        ASSERT_TRUE(palettes.back().view && palettes.back().view->isVisible()) << id;
        leastSum += palettes.back().least;
        shownSum += palettes.back().view->height();
    }
    QDockWidget* pane = nullptr;
    for (QWidget* up = palettes.back().view; up && !pane; up = up->parentWidget())
        pane = qobject_cast<QDockWidget*>(up);
    ASSERT_TRUE(pane);
    const int bars = pane->height() - shownSum;  // the title, tab bars and handles
    ASSERT_GT(leastSum + bars, c.height) << "the palettes cannot all have their least heights";
    EXPECT_EQ(window->height(), c.height) << "the window keeps its height";

    const PaletteOnScreen& grown = palettes.back();
    const int column = pane->height() - bars;
    EXPECT_GE(grown.view->height(), std::min(grown.least, column / 10) - 2) << "the panel that grew has its floor";
    EXPECT_EQ(find->UI_GetLocalRectF().height, grown.view->height());
    EXPECT_LE(BottomInWindow(window, grown.view), c.height) << "its button bar is in the window";
    std::vector<int> heights;
    for (const PaletteOnScreen& palette : palettes) {
        SCOPED_TRACE(palette.id);
        heights.push_back(palette.view->height());
        EXPECT_LE(BottomInWindow(window, palette.view), c.height);
        EXPECT_GT(palette.view->height(), 0) << "still shown";
        if (&palette != &grown && c.othersWhole)
            EXPECT_GE(palette.view->height(), palette.least) << "not shrunk below its least";
        if (&palette != &grown && c.resultFromItself)
            EXPECT_EQ(palette.view->height(), opened[static_cast<size_t>(&palette - palettes.data())])
                << "RESULT took nothing from it";
    }

    // RESULT closed: nothing jumps, and all stay in the window.
    find->OpenSection(Sections::kResults, false);
    h.Settle();
    h.Settle();
    EXPECT_EQ(window->height(), c.height);
    for (std::size_t i = 0; i < ids.size(); ++i) {
        const PaletteOnScreen palette = Palette(h, ids[i]);
        SCOPED_TRACE(palette.id);
        EXPECT_EQ(palette.view->height(), heights[i]);
        EXPECT_LE(BottomInWindow(window, palette.view), c.height);
    }
}

// The default workspace on a 1000-pixel screen: Find and Replace opens at
// its least height, whole, the Library giving up what it has above its
// least and Properties the rest above its own; opening its RESULT section
// then leaves Properties and the Library as they were, and the window keeps
// its height.
TEST(DockRoomWindow, OpeningAndGrowingFindAndReplaceKeepsThePanelsAboveAtTheirHeights)
{
    AppWindowHarness h("kesto_shell_window_tests");
    ASSERT_TRUE(pellowhost::PanelManager::Instance().LoadPanelSet(
        revozodod::utility::UTF8to16((fs::path(KESTO_SHIPPED_WORKSPACES_DIR) / "Essentials.xml").string()), true,
        false, true));
    h.Settle();
    QMainWindow* window = h.Window();
    window->showNormal();
    window->resize(1400, 1000);
    h.Settle();
    ASSERT_TRUE(h.NewDrawing());
    h.Settle();
    const PaletteOnScreen properties = Palette(h, pellowhost::kPropertiesPanel);
    const PaletteOnScreen library = Palette(h, pellowhost::kLibraryPanel);
    ASSERT_TRUE(properties.view && properties.view->isVisible() && library.view && library.view->isVisible());
    const int propertiesHeight = properties.view->height();
    const int libraryHeight = library.view->height();
    ASSERT_GT(libraryHeight, library.least) << "the Library has room to give";

    // Ctrl+F from the stage.
    h.ActiveStage()->GetScrollView()->viewport()->setFocus();
    h.Key(Qt::Key_F, Qt::ControlModifier);
    h.Settle();
    kestoauth::FindReplacePanel* find = kestoauth::FindReplacePanel::FindFirst();
    ASSERT_TRUE(find && find->IsPanelVisible());
    ASSERT_FALSE(find->IsFloating());
    const PaletteOnScreen opened = Palette(h, kestoauth::FindReplacePanel::kPanelID);
    ASSERT_TRUE(opened.view && opened.view->isVisible());
    EXPECT_GE(opened.view->height(), opened.least) << "Find and Replace opens whole";
    EXPECT_GE(library.view->height(), library.least) << "the Library gives up only its room";
    EXPECT_LT(library.view->height(), libraryHeight);
    EXPECT_GE(properties.view->height(), properties.least) << "Properties gives up only its room";
    EXPECT_LE(properties.view->height(), propertiesHeight);
    const int libraryOpen = library.view->height();
    const int propertiesOpen = properties.view->height();

    find->OpenSection(Sections::kResults, true);
    h.Settle();
    h.Settle();
    EXPECT_EQ(properties.view->height(), propertiesOpen) << "Properties keeps its height";
    EXPECT_EQ(library.view->height(), libraryOpen);
    EXPECT_GE(opened.view->height() + 50, libraryHeight - libraryOpen) << "and scrolls its results in it";
    EXPECT_EQ(window->height(), 1000);
    EXPECT_LE(BottomInWindow(window, opened.view), 1000);
}

// In a column too short for every least height, Find and Replace opens
// whole, the panels above giving it room below their least; its RESULT
// section then takes from Find and Replace alone.
TEST(DockRoomWindow, AGrownDockedPanelInAFullColumnTakesFromItselfSoThePanelsAboveStayWhole)
{
    ExpectTheGrownPanelStaysInTheWindow(
        {"Essentials.xml", 800, {pellowhost::kPropertiesPanel, pellowhost::kLibraryPanel}, false, true});
}

// Find and Replace comes as a fourth group into a pane of three whose least
// heights fill the window: they give up height so that it has its floor.
TEST(DockRoomWindow, AGroupShownInAFullPaneTakesItsHeightFromTheOthersSoTheWindowKeepsItsSize)
{
    ExpectTheGrownPanelStaysInTheWindow(
        {"Classic.xml", 1000, {pellowhost::kColorPanel, pellowhost::kAlignPanel, pellowhost::kLibraryPanel}, false});
}

// A resize of the window fits the side docks to its height again at once
// when the height changed, not when only the width did: a palette's least
// height put out of step by hand stays so through a change of width and is
// fitted at a change of height. (Checked before the presenter's queued
// update, which fits them again in any case.)
TEST(DockRoomWindow, OnlyAChangeOfTheWindowsHeightFitsTheSideDocksAtOnce)
{
    AppWindowHarness h("kesto_shell_window_tests");
    ASSERT_TRUE(pellowhost::PanelManager::Instance().LoadPanelSet(
        revozodod::utility::UTF8to16((fs::path(KESTO_SHIPPED_WORKSPACES_DIR) / "Essentials.xml").string()), true,
        false, true));
    h.Settle();
    QMainWindow* window = h.Window();
    window->showNormal();
    window->resize(1400, 900);
    h.Settle();
    const PaletteOnScreen library = Palette(h, pellowhost::kLibraryPanel);
    ASSERT_TRUE(library.view && library.view->isVisible());
    const int fitted = library.view->minimumHeight();
    ASSERT_GT(fitted, 1);

    library.view->setMinimumHeight(1);
    window->resize(1200, 900);
    ASSERT_EQ(window->size(), QSize(1200, 900));
    EXPECT_EQ(library.view->minimumHeight(), 1) << "a change of width alone fits nothing";
    window->resize(1200, 880);
    ASSERT_EQ(window->height(), 880);
    EXPECT_EQ(library.view->minimumHeight(), fitted) << "a change of height fits the docks";
    h.Settle();
}

} // namespace dockroomtest
