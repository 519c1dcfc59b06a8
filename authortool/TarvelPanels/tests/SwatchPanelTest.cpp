// The Swatches panel over a stage view: the grid of the document's solid
// colours and gradients, the swatch of the current fill marked, and the
// menu's commands on the document's lists.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "AppFramework/SketchDoc.h"
#include "AppFramework/SketchDocSwatches.h"
#include "ColorManagement/ColorList.h"
#include "ColorManagement/manager/ColorManager.h"
#include "ColorManagement/manager/SwatchGridControl.h"
#include "DrawingTools/Tool.h"
#include "SketchView/tests/SketchViewFixture.h"
#include "TarvelPanels/PanelActiveView.h"
#include "TarvelPanels/ColorPanel.h"
#include "TarvelPanels/SwatchPanel.h"
#include "TarvelPanels/TransformPanel.h"
#include "Utility/MasterHandlers.h"
#include "nubraui/dialogs/FileDialogs.h"
#include "shell/App.h"
#include "AppResources/ResourceManager.h"

namespace {

using namespace sketchviewtest;
using kestoauth::SwatchPanel;

SRGB SwatchArgb(uint32_t argb)
{
    SRGB c;
    c.all = argb;
    return c;
}

class SwatchPanelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        view.SetPage(&d.scene);
        SetActiveSketchView(&view);
        // A current fill among none of the swatches, whatever came before.
        SHAPE_FILL other{};
        other.color = SwatchArgb(0xFF654321);
        theColorManager.SetFillColor(false, CColorDef(other), true);
        kestoauth::SetPanelActiveViewSource([this] { return active; });
        CSketchDocSwatches& swatches = SwatchesOf(d.doc);
        delete swatches.GetColorList();
        swatches.SetColorList(new CColorList);
        delete swatches.GetSpecialFillList();
        swatches.SetSpecialFillList(new CColorList);
        for (uint32_t c : {0xFF0000FFu, 0xFFFF0000u, 0xFF00FF00u}) {
            CHSL hsl{};
            CColorDef::CalcHSL(SwatchArgb(c), &hsl);
            Solids().AddColor(SwatchArgb(c), hsl);
        }
        SHAPE_FILL ramp{};
        ramp.style = SHAPE_FILL::fillLinearGradient;
        MatrixIdentity(&ramp.matrix);
        ramp.gradCount = 2;
        ramp.posArray[1] = 255;
        ramp.colorArray[0] = SwatchArgb(0xFFFF0000);
        ramp.colorArray[1] = SwatchArgb(0xFF0000FF);
        swatches.GetSpecialFillList()->AddColor(&ramp);
        panel.UI_SetSize(256, 252);
        app.SetResourceManager(std::make_unique<kestopro::ResourceManager>(KESTO_SOURCE_RESOURCES_DIR));
        panel.Initialize();
        panel.FinishCreate();
        grid = panel.GetGrid().get();
        ASSERT_NE(grid, nullptr);
    }
    void TearDown() override
    {
        kestoauth::SetPanelActiveViewSource({});
        SetActiveSketchView(nullptr);
    }
    CColorList& Solids() { return *SwatchesOf(d.doc).GetColorList(); }
    CColorList& Gradients() { return *SwatchesOf(d.doc).GetSpecialFillList(); }

    kestopro::App app;
    StageDocument d;
    TestSketchView view;
    CSketchView* active = &view;
    SwatchPanel panel{SwatchPanel::kPanelID, u"Swatches"};
    SwatchGridControl* grid = nullptr;
};

TEST_F(SwatchPanelTest, TheGridListsSolidsThenGradientsAndMarksTheCurrentFill)
{
    EXPECT_EQ(grid->GetNumItems(), 4);
    EXPECT_TRUE(grid->m_panelMode);
    SHAPE_FILL fill{};
    fill.color = SwatchArgb(0xFFFF0000);
    theColorManager.SetFillColor(false, CColorDef(fill), false);
    EXPECT_EQ(grid->GetActiveSwatch(), 2);
    fill.color = SwatchArgb(0xFF123456);
    theColorManager.SetFillColor(false, CColorDef(fill), false);
    EXPECT_EQ(grid->GetActiveSwatch(), -1) << "a colour not among them";

    // The gradient matches whatever its matrix.
    CColorDef ramp(*Gradients().OwnAt(0));
    MATRIX m;
    MatrixIdentity(&m);
    m.a = 0x30000;
    ramp.SetMatrix(m);
    EXPECT_EQ(panel.FindColorIndex(&ramp, false), 4);

    // Duplicating the gradient appends it and selects the copy.
    grid->SetActiveSwatch(4, false);
    panel.DoFlyoutMenuCommand(SwatchPanel::kDuplicateSwatch);
    EXPECT_EQ(Gradients().GetCount(), 2);
    EXPECT_EQ(grid->GetNumItems(), 5);
    EXPECT_EQ(grid->GetActiveSwatch(), 5);
}

TEST_F(SwatchPanelTest, WithoutAStageViewEveryItemIsOffAndTheGridIsEmpty)
{
    pellowhost::FlyoutMenu menu;
    panel.PopulateFlyoutMenu(menu);
    int items = 0;
    for (const auto& item : menu.items)
        if (item.command) {
            ++items;
            EXPECT_TRUE(item.enabled);
        }
    EXPECT_EQ(items, 10);

    active = nullptr;
    panel.GetController()->DocumentViewActivationChanged(nullptr);
    EXPECT_TRUE(panel.IsDisabled());
    EXPECT_EQ(grid->GetNumItems(), 0);
    menu = {};
    panel.PopulateFlyoutMenu(menu);
    for (const auto& item : menu.items)
        EXPECT_FALSE(item.enabled && item.command);
    panel.DoFlyoutMenuCommand(SwatchPanel::kClearColors);
    EXPECT_EQ(Solids().GetCount(), 3) << "no view: nothing changes";
}

TEST_F(SwatchPanelTest, ClearColorsAndSortByHueAndDelete)
{
    // Sorting moves the solids only.
    panel.DoFlyoutMenuCommand(SwatchPanel::kSortByColor);
    ASSERT_EQ(Solids().GetCount(), 3);
    EXPECT_EQ(Solids().OwnAt(0)->GetRGB().all, 0xFFFF0000u);
    EXPECT_EQ(Solids().OwnAt(1)->GetRGB().all, 0xFF00FF00u);
    EXPECT_EQ(Solids().OwnAt(2)->GetRGB().all, 0xFF0000FFu);
    ASSERT_EQ(Gradients().GetCount(), 1);
    EXPECT_EQ(Gradients().OwnAt(0)->GetShapeFill()->colorArray[0].all, 0xFFFF0000u);

    // Delete removes the selected swatch, nothing without one.
    grid->SetActiveSwatch(-1, false);
    panel.DoFlyoutMenuCommand(SwatchPanel::kDeleteSwatch);
    EXPECT_EQ(grid->GetNumItems(), 4);
    grid->SetActiveSwatch(1, false);
    panel.DoFlyoutMenuCommand(SwatchPanel::kDeleteSwatch);
    EXPECT_EQ(Solids().GetCount(), 2);
    EXPECT_EQ(grid->GetNumItems(), 3);

    panel.DoFlyoutMenuCommand(SwatchPanel::kClearColors);
    ASSERT_EQ(Solids().GetCount(), 2);
    EXPECT_EQ(Solids().OwnAt(0)->GetRGB().all, 0xFF000000u);
    EXPECT_EQ(Solids().OwnAt(1)->GetRGB().all, 0xFFFFFFFFu);
    ASSERT_EQ(Gradients().GetCount(), 1);
    EXPECT_EQ(Gradients().OwnAt(0)->GetShapeFill()->style, SHAPE_FILL::fillLinearGradient);
    EXPECT_EQ(grid->GetNumItems(), 3);
}

// The swatch marked follows the colour the focus names (1 the stroke, 0
// and 2 the fill); duplicating without a swatch selected does nothing;
// the last swatch left is never deleted.
TEST_F(SwatchPanelTest, TheFocusNamesTheColourMarkedAndTheLastSwatchStays)
{
    SHAPE_FILL green{};
    green.color = SwatchArgb(0xFF00FF00);
    theColorManager.SetStrokeColor(false, CColorDef(green), false);
    SHAPE_FILL blue{};
    blue.color = SwatchArgb(0xFF0000FF);
    theColorManager.SetFillColor(false, CColorDef(blue), false);
    struct Case {
        int focus;
        int marked;
    };
    for (const Case& k : {Case{1, 3}, Case{0, 1}, Case{2, 1}}) {
        grid->SetActiveSwatch(-1, false);
        theColorManager.m_focusChangedBroadcaster.BroadcastMessage(ColorSetFocusChangedMessage{k.focus});
        EXPECT_EQ(grid->GetActiveSwatch(), k.marked) << k.focus;
    }

    grid->SetActiveSwatch(-1, false);
    panel.DoFlyoutMenuCommand(SwatchPanel::kDuplicateSwatch);
    EXPECT_EQ(grid->GetNumItems(), 4);
    EXPECT_EQ(Solids().GetCount(), 3);
    EXPECT_EQ(Gradients().GetCount(), 1);

    for (int left = 4; left > 1; --left) {
        grid->SetActiveSwatch(1, false);
        panel.DoFlyoutMenuCommand(SwatchPanel::kDeleteSwatch);
        EXPECT_EQ(grid->GetNumItems(), left - 1);
    }
    grid->SetActiveSwatch(1, false);
    panel.DoFlyoutMenuCommand(SwatchPanel::kDeleteSwatch);
    EXPECT_EQ(grid->GetNumItems(), 1) << "the last swatch stays";
    EXPECT_EQ(Gradients().GetCount(), 1);
}

// Only with its controls container and the application's resource manager
// does the panel build its grid and controller; otherwise its menu's items
// are off and do nothing.
TEST(SwatchPanelCreation, WithoutTheContainerOrTheResourceManagerNothingIsBuilt)
{
    struct Case {
        bool container, app, resources;
    } const cases[] = {{true, false, false}, {true, true, false}, {false, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.container << c.app << c.resources);
        std::unique_ptr<kestopro::App> app = c.app ? std::make_unique<kestopro::App>() : nullptr;
        if (c.resources)
            app->SetResourceManager(std::make_unique<kestopro::ResourceManager>(KESTO_SOURCE_RESOURCES_DIR));
        SwatchPanel panel{SwatchPanel::kPanelID, u"Swatches"};
        panel.UI_SetSize(256, 252);
        if (c.container)
            panel.Initialize();
        panel.FinishCreate();
        EXPECT_EQ(panel.GetGrid(), nullptr);
        EXPECT_EQ(panel.GetController(), nullptr);
        pellowhost::FlyoutMenu menu;
        panel.PopulateFlyoutMenu(menu);
        for (const auto& item : menu.items)
            EXPECT_FALSE(item.enabled && item.command);
        panel.DoFlyoutMenuCommand(SwatchPanel::kDeleteSwatch);
    }
}

// The Color, Swatches and Transform panels, floating, snap to one size:
// 256 by 252.
TEST(SelectionPanelsSnap, ColourSwatchesAndTransformSnapTo256By252)
{
    kestoauth::ColorPanel colour{kestoauth::ColorPanel::kPanelID, u"Color"};
    SwatchPanel swatches{SwatchPanel::kPanelID, u"Swatches"};
    kestoauth::TransformPanel transform{kestoauth::TransformPanel::kPanelID, u"Transform"};
    for (const pellowhost::PellowPanel* panel : std::initializer_list<const pellowhost::PellowPanel*>{
             &colour, &swatches, &transform}) {
        SCOPED_TRACE(panel->GetID());
        std::vector<nubraui::ui::PointF> sizes;
        panel->DoGetSnapSizes(sizes);
        ASSERT_EQ(sizes.size(), 1u);
        EXPECT_EQ(sizes[0].x, 256);
        EXPECT_EQ(sizes[0].y, 252);
    }
}

// The menu's Save Colors writes a file readable back, Web 216 shows the
// built-in palette and gradients, Add Colors merges a colour table and
// Replace Colors takes a colour-set file back as it was saved; the grid
// shows the document's lists after each, and nothing fails.
TEST_F(SwatchPanelTest, SaveWeb216AddAndReplaceThroughTheMenuShowTheListsInTheGrid)
{
    CHSL hsl{};
    CColorDef::CalcHSL(SwatchArgb(0xFF123456), &hsl);
    Solids().AddColor(SwatchArgb(0xFF123456), hsl);   // not web safe
    grid->PopulateSwatches();
    ASSERT_EQ(grid->GetNumItems(), 5);
    const auto cells = [&] { return Solids().GetCount() + Gradients().GetCount(); };

    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("kesto-swatchpanel-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    std::filesystem::path chosen;
    int filter = 0;
    int asked = 0;
    auto previous = nubraui::dialogs::SetFileDialogBackend(
        [&](nubraui::dialogs::FileDialogKind, const nubraui::dialogs::FileDialogRequest&) {
            ++asked;
            nubraui::dialogs::FileDialogResult result;
            result.chosen = true;
            result.paths.push_back(chosen.u16string());
            result.filterIndex = filter;
            return result;
        });
    struct Messages : kestoprocore::alerts::AlertHandler {
        Messages() : before(kestoprocore::alerts::InstallMasterAlertHandler(this)) {}
        ~Messages() override { kestoprocore::alerts::InstallMasterAlertHandler(before); }
        int ShowAlert(const std::u16string&, const std::u16string&, unsigned) override { return ++shown, 1; }
        int shown = 0;
        kestoprocore::alerts::AlertHandler* before;
    } messages;

    // Saved both ways; the colour table read here byte by byte: 256 RGB
    // triples, the document's colours first, black after them.
    chosen = folder / "set.clr";
    filter = 0;
    panel.DoFlyoutMenuCommand(SwatchPanel::kSaveColors);
    chosen = folder / "table";
    filter = 1;
    panel.DoFlyoutMenuCommand(SwatchPanel::kSaveColors);
    EXPECT_EQ(asked, 2);
    ASSERT_TRUE(std::filesystem::exists(folder / "set.clr"));
    ASSERT_TRUE(std::filesystem::exists(folder / "table.act")) << "the table's extension added";
    std::ifstream in(folder / "table.act", std::ios::binary);
    const std::vector<unsigned char> table{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    ASSERT_EQ(table.size(), 768u);
    const uint32_t expected[] = {0x0000FF, 0xFF0000, 0x00FF00, 0x123456, 0};
    for (size_t i = 0; i < std::size(expected); ++i)
        EXPECT_EQ((uint32_t{table[3 * i]} << 16) | (uint32_t{table[3 * i + 1]} << 8) | table[3 * i + 2],
                  expected[i])
            << i;
    EXPECT_EQ(grid->GetNumItems(), 5) << "saving changes no list";

    panel.DoFlyoutMenuCommand(SwatchPanel::kWeb216);
    EXPECT_EQ(Solids().GetCount(), CColorList::DefaultColorList()->GetCount());
    EXPECT_EQ(Gradients().GetCount(), CColorList::DefaultSpecialFillList()->GetCount());
    EXPECT_EQ(grid->GetNumItems(), cells());
    const int web = Solids().GetCount();

    // Added: the one colour the palette lacks joins it.
    chosen = folder / "table.act";
    filter = 0;
    panel.DoFlyoutMenuCommand(SwatchPanel::kAddColors);
    EXPECT_EQ(Solids().GetCount(), web + 1);
    EXPECT_EQ(grid->GetNumItems(), cells());
    const auto* last = static_cast<const CColorDef*>(grid->GetCellData(Solids().GetOwnCount()));
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->GetRGB().all, 0xFF123456u);

    // Replaced by the colour-set file: the lists as they were saved.
    chosen = folder / "set.clr";
    panel.DoFlyoutMenuCommand(SwatchPanel::kReplaceColors);
    ASSERT_EQ(Solids().GetCount(), 4);
    EXPECT_EQ(Solids().OwnAt(3)->GetRGB().all, 0xFF123456u);
    ASSERT_EQ(Gradients().GetCount(), 1);
    EXPECT_EQ(Gradients().OwnAt(0)->GetShapeFill()->colorArray[1].all, 0xFF0000FFu);
    EXPECT_EQ(grid->GetNumItems(), 5);
    const auto* first = static_cast<const CColorDef*>(grid->GetCellData(1));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetRGB().all, 0xFF0000FFu);
    EXPECT_EQ(messages.shown, 0);

    // A file that cannot be written: one message, the lists as they were.
    chosen = folder / "no such folder" / "set.clr";
    filter = 0;
    panel.DoFlyoutMenuCommand(SwatchPanel::kSaveColors);
    EXPECT_EQ(messages.shown, 1);
    EXPECT_FALSE(std::filesystem::exists(chosen));
    EXPECT_EQ(grid->GetNumItems(), 5);

    nubraui::dialogs::SetFileDialogBackend(previous);
    std::filesystem::remove_all(folder);
}

// After the menu replaces the lists, the swatch marked is the one of the
// current colour again, or none when the lists no longer hold it.
TEST_F(SwatchPanelTest, AfterTheListsAreReplacedTheCurrentColoursSwatchIsMarked)
{
    SHAPE_FILL red{};
    red.color = SwatchArgb(0xFFFF0000);
    theColorManager.SetFillColor(false, CColorDef(red), false);
    ASSERT_EQ(grid->GetActiveSwatch(), 2);

    panel.DoFlyoutMenuCommand(SwatchPanel::kWeb216);
    const int marked = grid->GetActiveSwatch();
    ASSERT_GT(marked, 0) << "the palette holds red";
    const auto* cell = static_cast<const CColorDef*>(grid->GetCellData(marked));
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->GetRGB().all, 0xFFFF0000u);

    panel.DoFlyoutMenuCommand(SwatchPanel::kClearColors);
    EXPECT_EQ(grid->GetActiveSwatch(), -1) << "black, white and a ramp: no red";

    // The stroke when the focus is on it.
    SHAPE_FILL white{};
    white.color = SwatchArgb(0xFFFFFFFF);
    theColorManager.SetStrokeColor(false, CColorDef(white), false);
    theColorManager.SetStrokeFocus();
    panel.DoFlyoutMenuCommand(SwatchPanel::kClearColors);
    EXPECT_EQ(grid->GetActiveSwatch(), 2);
    theColorManager.SetFillFocus();
}

// A test movie becoming the active document leaves the panel and its grid
// as they were; another view going away empties and disables them.
TEST_F(SwatchPanelTest, ATestMovieBecomingActiveLeavesThePanelAsItWas)
{
    pellowhost::PellowPanel movie{pellowhost::kTestMovieTab, u"Test"};
    pellowhost::PellowPanel* activePanel = &movie;
    app.SetActiveDocumentPanelQuery([&] { return activePanel; });
    app.NotifyDocumentViewActivationChanged(nullptr);
    EXPECT_FALSE(panel.IsDisabled());
    EXPECT_EQ(grid->GetNumItems(), 4);
    activePanel = nullptr;
    app.NotifyDocumentViewActivationChanged(nullptr);
    EXPECT_TRUE(panel.IsDisabled());
    EXPECT_EQ(grid->GetNumItems(), 0);
    app.SetActiveDocumentPanelQuery({});
}

// Resized, the grid takes the panel's rectangle and its cells their size:
// 21 columns below 462 pixels, 21 more for every 231 pixels from there.
TEST_F(SwatchPanelTest, AResizedPanelsGridTakesItsWidthAndSizesItsCells)
{
    struct Case {
        float width;
        int columns;
    } const cases[] = {{256, 21}, {500, 42}, {700, 63}, {256, 21}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.width);
        panel.UI_SetSize(k.width, 252);
        EXPECT_EQ(grid->GetFrame().width, k.width);
        EXPECT_EQ(grid->GetCellRect(1).width, static_cast<float>(grid->GetViewWidth() / k.columns));
    }
}

}  // namespace
