// The swatch grid: its cell size from the view width, the cells of the
// active document's lists, a panel-mode click beside the swatches that
// adds the current colour, a modifier click that deletes one (never the
// last), and deletions that reach into colour sets.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "AppFramework/SketchDoc.h"
#include "AppFramework/SketchDocSwatches.h"
#include "SketchView/tests/SketchViewFixture.h"
#include "ColorManagement/ColorList.h"
#include "ColorManagement/manager/ColorManager.h"
#include "ColorManagement/manager/KestoColorSwatchPopupGrid.h"
#include "ColorManagement/manager/SwatchGridControl.h"
#include "ColorManagement/manager/SwatchProvider.h"
#include "DrawingTools/Tool.h"
#include "nubraui/drawbot/tests/DoubleDensityDrawbot.h"
#include "nubraui/ui/Input.h"
#include "ui/UI_TarvelControls_Kesto/KestoSwatch.h"

namespace {

// The document member comes first, so it is destroyed last, after the view that shows its scene
// and the grid.
struct GridScene {
    stagetest::StageDocument d;
    sketchviewtest::TestSketchView view;
    SwatchGridControl grid;
    GridScene()
    {
        view.SetPage(&d.scene);
        SetActiveSketchView(&view);
        // Both lists are replaced with empty ones, so the cell numbers in a test count only the
        // colours that the test itself adds.
        CSketchDocSwatches& swatches = SwatchesOf(d.doc);
        delete swatches.GetColorList();
        swatches.SetColorList(new CColorList);
        delete swatches.GetSpecialFillList();
        swatches.SetSpecialFillList(new CColorList);
    }
    ~GridScene()
    {
        // This body runs before the members are destroyed, so the active view is never left
        // pointing at a dead one. The key state belongs to the process, and resetting it here also
        // covers a test that stops early at a failed ASSERT with a modifier still held.
        SetActiveSketchView(nullptr);
        nubraui::ui::ScriptedKeyState::Get().Reset();
    }
    CColorList& Solid() { return *SwatchesOf(d.doc).GetColorList(); }
    // The HSL value is left blank because the tests compare only the RGB value.
    void Add(uint32_t value)
    {
        SRGB c;
        c.all = value;
        Solid().AddColor(c, CHSL{});
    }
};

} // namespace

TEST(SwatchGrid, TheCellSizeFollowsTheViewWidth)
{
    struct Case {
        // The widths sit on both sides of the points where the cell size drops. The numbers fit a
        // division rounded down, by 21 at first, by 42 from 462 and by 63 from 693: 461 / 21 gives
        // 21, 462 / 42 gives 11, 692 / 42 gives 16 and 693 / 63 gives 11.
        int width, cell;
    } const cases[] = {{300, 14}, {461, 21}, {462, 11}, {692, 16}, {693, 11}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        auto owned = std::make_shared<SwatchGridControl>();
        SwatchGridControl& grid = *owned;
        grid.SetFrame({0, 0, static_cast<float>(c.width), 200});
        ASSERT_EQ(grid.GetViewWidth(), c.width);
        grid.RecalSwatchSize();
        EXPECT_EQ(grid.GetCellRect(1).width, 0) << "no cells yet";
        // The test reads only the cell's rectangle, so any non-null pointer will do as the item's
        // data, here the grid's own address.
        grid.AddItem(&grid);
        EXPECT_EQ(grid.GetCellRect(1).width, c.cell);
        EXPECT_EQ(grid.GetCellRect(1).height, c.cell);
    }
}

TEST(SwatchGrid, APanelClickBesideTheSwatchesAddsTheCurrentColour)
{
    GridScene s;
    s.Add(0xFF112233);
    s.Add(0xFF445566);
    s.grid.m_panelMode = true;
    s.grid.PopulateSwatches();
    ASSERT_EQ(s.grid.GetNumItems(), 2);
    // The click adds the colour that has the focus. The fill is therefore given the focus and a
    // value that neither swatch has, so that the third cell can be told apart.
    theColorManager.SetFillFocus();
    theColorManager.SetFillColor(false, [] {
        CColorDef def;
        SRGB c;
        c.all = 0xFF778899;
        def.SetRGB(c);
        return def;
    }(), true);
    // Cells are numbered from 1, and 0 stands for a click on no cell. The new colour goes to the
    // end and is read back as cell 3.
    s.grid.OnLButtonDown(0, nubraui::controls::PointF{400, 400});
    ASSERT_EQ(s.grid.GetNumItems(), 3);
    EXPECT_EQ(static_cast<CColorDef*>(s.grid.GetCellData(3))->GetRGB().all, 0xFF778899u);

    // Outside panel mode the click only moves the active swatch.
    s.grid.m_panelMode = false;
    s.grid.OnLButtonDown(2, nubraui::controls::PointF{});
    EXPECT_EQ(s.grid.GetActiveSwatch(), 2);
    CColorDef fill;
    theColorManager.GetFillColor(&fill);
    EXPECT_EQ(fill.GetRGB().all, 0xFF445566u) << "the cell's colour goes to the focus";
    // The same click beside the swatches that added a cell above now leaves the count at 3, since
    // only panel mode adds.
    s.grid.OnLButtonDown(0, nubraui::controls::PointF{400, 400});
    EXPECT_EQ(s.grid.GetNumItems(), 3);
    // The colour manager outlives the test, so the fill goes back to white for the tests that
    // follow.
    theColorManager.SetFillColor(false, [] {
        CColorDef def;
        SRGB c;
        c.all = 0xFFFFFFFF;
        def.SetRGB(c);
        return def;
    }(), true);
}

TEST(SwatchGrid, AModifierClickDeletesAndNeverTheLastSwatch)
{
    GridScene s;
    s.Add(0xFF010101);
    s.grid.m_panelMode = true;
    s.grid.PopulateSwatches();
    // The modifier stays down until it is cleared near the end, so both clicks below ask for a
    // deletion.
    nubraui::ui::ScriptedKeyState::Get().SetModifiers(SwatchGridControl::kDeleteModifier);
    s.grid.OnLButtonDown(1, nubraui::controls::PointF{});
    EXPECT_EQ(s.Solid().GetCount(), 1) << "the only swatch stays";
    CColorDef fill;
    theColorManager.GetFillColor(&fill);
    // A refused deletion still acts as an ordinary pick: the fill takes the colour of the clicked
    // swatch.
    EXPECT_EQ(fill.GetRGB().all, 0xFF010101u) << "and gives its colour";

    s.Add(0xFF020202);
    // The document's own colours take cells 1 and 2 and the set's entry takes cell 3. Deleting
    // cell 3 must therefore reach into the nested list and leave both own colours in place.
    CColorList set;
    SRGB c;
    c.all = 0xFF030303;
    set.AddColor(c, CHSL{});
    s.Solid().AddColorList(&set);
    s.grid.PopulateSwatches();
    ASSERT_EQ(s.grid.GetNumItems(), 3);
    s.grid.OnLButtonDown(3, nubraui::controls::PointF{});
    EXPECT_EQ(s.Solid().GetCount(), 2) << "the colour set's entry went";
    EXPECT_EQ(s.grid.GetNumItems(), 2);
    // The deleted cell was the last one, so the active swatch becomes the new last cell and not a
    // number past the end.
    EXPECT_EQ(s.grid.GetActiveSwatch(), 2);
    // DeleteSwatches takes a pointer to a cell number counted from 1. Only two cells are left, so
    // 5 matches no list.
    int none = 5;
    s.grid.DeleteSwatches(&none);
    EXPECT_EQ(s.Solid().GetCount(), 2) << "a cell past every list deletes nothing";
    nubraui::ui::ScriptedKeyState::Get().SetModifiers(0);
    theColorManager.SetFillColor(false, [] {
        CColorDef def;
        SRGB white;
        white.all = 0xFFFFFFFF;
        def.SetRGB(white);
        return def;
    }(), true);
}

// The bitmap fills have no cells in the panel: with one solid colour and
// some bitmap fills, that colour is the last swatch shown and stays, and no
// deletion reaches a bitmap fill; outside panel mode they are cells too.
TEST(SwatchGrid, HiddenBitmapFillsNeitherCountNorGo)
{
    GridScene s;
    s.Add(0xFF010101);
    // The fixture prepares only the solid and special fill lists. The bitmap list is built here
    // before a reference to it is taken.
    s.d.doc.BuildBitmapFillList();
    CColorList& bitmaps = *SwatchesOf(s.d.doc).GetBitmapFillList();
    SHAPE_FILL bitmap{};
    bitmap.style = 0x40;
    bitmap.color.all = 0xFFFF0000;
    bitmaps.AddBitmap(&bitmap);
    // The same record added twice makes two entries. The end of the test needs both: one that can
    // be deleted and one that must stay.
    bitmaps.AddBitmap(&bitmap);
    ASSERT_EQ(bitmaps.GetCount(), 2);

    s.grid.m_panelMode = true;
    s.grid.PopulateSwatches();
    ASSERT_EQ(s.grid.GetNumItems(), 1);
    nubraui::ui::ScriptedKeyState::Get().SetModifiers(SwatchGridControl::kDeleteModifier);
    s.grid.OnLButtonDown(1, nubraui::controls::PointF{});
    // The key is released first, so the direct calls below show that the last-swatch rule holds in
    // the deletion itself and not only in the click.
    nubraui::ui::ScriptedKeyState::Get().SetModifiers(0);
    EXPECT_EQ(s.Solid().GetCount(), 1) << "the only swatch shown stays";
    EXPECT_EQ(s.grid.GetNumItems(), 1);
    int last = 1;
    s.grid.DeleteSwatches(&last);
    EXPECT_EQ(s.Solid().GetCount(), 1) << "and stays when deleted by number (Delete Swatch)";
    // If the hidden entries were counted after the solid colour, cell 2 would be the first bitmap
    // fill. It has to be treated as past the end.
    int past = 2;
    s.grid.DeleteSwatches(&past);
    EXPECT_EQ(bitmaps.GetCount(), 2) << "a cell past the shown swatches is no bitmap fill";

    s.grid.m_panelMode = false;
    // The cells are filled again after the mode changes, now with one solid colour and two bitmap
    // fills. Deleting the solid colour leaves two swatches, so it is no longer protected as the
    // last.
    s.grid.PopulateSwatches();
    ASSERT_EQ(s.grid.GetNumItems(), 3);
    int first = 1;
    s.grid.DeleteSwatches(&first);
    EXPECT_EQ(s.Solid().GetCount(), 0) << "outside panel mode the bitmap fills are swatches too";
    // With the solid list empty the bitmap fills move up, so both deletions below name cell 1. The
    // first takes the count from 2 to 1 and the second is refused.
    int bitmapCell = 1;
    s.grid.DeleteSwatches(&bitmapCell);
    EXPECT_EQ(bitmaps.GetCount(), 1);
    bitmapCell = 1;
    s.grid.DeleteSwatches(&bitmapCell);
    EXPECT_EQ(bitmaps.GetCount(), 1) << "never the last";
}

// A colour swatch popup's grid is the colour manager's grid of swatches:
// it fills and draws as that grid does, and a press or a drag over a cell
// only makes it the active swatch, the application's colour left for the
// popup to decide (a drag is a live change, a press the final one; off the
// cells nothing is active).
TEST(SwatchGrid, ThePopupsGridIsTheSwatchGridAndLeavesTheColourToThePopup)
{
    GridScene s;
    s.Add(0xFF112233);
    s.Add(0xFF445566);
    tarvel::KestoColorSwatchPopup popup(nullptr);
    // The cast fails if the popup made another kind of grid, and the ASSERT then stops the test
    // before the pointer is used.
    auto* grid = dynamic_cast<tarvel::KestoColorSwatchPopupGrid*>(popup.GetGrid());
    ASSERT_NE(grid, nullptr) << "the colour manager's grid";
    SwatchGridControl& swatches = *grid;
    popup.PopulateSwatches(&s.Solid(), true);
    ASSERT_EQ(swatches.GetNumItems(), 2);
    CColorDef before;
    theColorManager.GetFillColor(&before);
    std::vector<int> kinds;
    grid->NotifyWhenChanged([&](nubraui::controls::UI_ControlChangedMessage* m) { kinds.push_back(m->kind); });
    // The steps run in order on one grid, and each depends on the cell left active before it.
    // Dragging onto 2 is heard, staying on 2 is silent, leaving for 0 clears the active swatch and
    // is heard, and so is entering 1. The press on 2 ends the run.
    struct Step {
        bool press;
        int cell;
        int active;
        bool heard;
    } const steps[] = {{false, 2, 2, true}, {false, 2, 2, false}, {false, 0, 0, true}, {false, 1, 1, true},
                       {true, 2, 2, true}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.cell);
        // The count taken before the step lets the check below demand exactly one message or none,
        // and not merely that some message came.
        const size_t heard = kinds.size();
        if (step.press)
            grid->OnLButtonDown(step.cell, nubraui::controls::PointF{});
        else
            grid->OnLButtonMove(step.cell, nubraui::controls::PointF{});
        EXPECT_EQ(swatches.GetActiveSwatch(), step.active);
        CColorDef fill;
        theColorManager.GetFillColor(&fill);
        EXPECT_EQ(fill.GetRGB().all, before.GetRGB().all) << "the application's colour is the popup's to set";
        EXPECT_EQ(kinds.size() - heard, step.heard ? 1u : 0u) << "each new cell under a drag and each press, once";
        if (kinds.size() > heard)
            EXPECT_EQ(kinds.back(), step.press ? nubraui::controls::kChangeCommitted : nubraui::controls::kChangeEditing);
    }
}

TEST(SwatchProvider, TheDocumentsOwnSolidColoursAndNoGradientPastTheLast)
{
    GridScene s;
    s.Add(0xFF336699);
    // This gradient goes into the solid list on purpose: the provider must leave it out by its
    // kind of fill, not by the list it is in.
    SHAPE_FILL ramp{};
    ramp.style = SHAPE_FILL::fillLinearGradient;
    ramp.gradCount = 2;
    ramp.posArray[1] = 255;
    CColorDef* gradient = new CColorDef(ramp);
    s.Solid().AddColor(gradient);
    CColorList set;
    SRGB c;
    c.all = 0xFF000001;
    set.AddColor(c, CHSL{});
    s.Solid().AddColorList(&set);
    // The vector starts with a marker entry. The one solid colour of the document is appended
    // after it, so it is found at index 1.
    std::vector<nubraui::drawbot::ColorRGBA> swatches{{9, 9, 9, 9}};
    KestoColorSwatchProvider::Instance().GetCurrentDocSwatchList(swatches);
    ASSERT_EQ(swatches.size(), 2u) << "the vector is not cleared; the gradient and the set's entry are left out";
    // The green byte of 0xFF336699 is 0x66, which is 102, so the expected value is 102 / 255 =
    // 0.4.
    EXPECT_FLOAT_EQ(swatches[1].green, 0x66 / 255.0f);
    // The gradient in the solid list is not counted here. The one added to the special fill list
    // further down is what makes index 0 drawable.
    EXPECT_EQ(KestoColorSwatchProvider::Instance().GetGradientCount(), 0);
    // Pixels, images and filled rectangles share one counter, so the test does not depend on which
    // of these calls the provider draws with.
    struct Counting : nubraui::drawbot::Drawbot {
        int drawn = 0;
        void DrawPixels(const uint8_t*, int32_t, int32_t, int32_t, const nubraui::drawbot::PixelRect&, int32_t,
                        int32_t) override
        {
            ++drawn;
        }
        void DrawImage(const nubraui::drawbot::BufferImage&, int32_t, int32_t) override { ++drawn; }
        void FillRect(const nubraui::drawbot::RectT<float>&, const nubraui::drawbot::ColorRGBA&) override { ++drawn; }
    } drawbot;
    KestoColorSwatchProvider::Instance().DrawGradientList(&drawbot, 0, {0, 0, 10, 10});
    EXPECT_EQ(drawbot.drawn, 0) << "an index equal to the count draws nothing";
    SwatchesOf(s.d.doc).GetSpecialFillList()->AddColor(&ramp);
    KestoColorSwatchProvider::Instance().DrawGradientList(&drawbot, 0, {0, 0, 10, 10});
    EXPECT_GT(drawbot.drawn, 0);
}

// On a surface of two pixels a point a gradient of the list is rendered in
// its pixels: twice the cell's size in points, where the cell stands.
TEST(SwatchProvider, OnADenserSurfaceAGradientIsRenderedInItsPixels)
{
    GridScene s;
    SHAPE_FILL ramp{};
    ramp.style = SHAPE_FILL::fillLinearGradient;
    ramp.gradCount = 2;
    ramp.colorArray[0].all = 0xFF00FF00;
    ramp.colorArray[1].all = 0xFF0000FF;
    ramp.posArray[1] = 255;
    SwatchesOf(s.d.doc).GetSpecialFillList()->AddColor(&ramp);
    nubraui::drawbot::testing::DoubleDensityDrawbot drawn(80, 60);
    // The cell is given as left, top, right and bottom in points. Its origin 5, 4 becomes 10, 8 in
    // pixels, and its side of 20 - 5 = 15 points becomes 30.
    KestoColorSwatchProvider::Instance().DrawGradientList(&drawn, 0, {5, 4, 20, 19});
    // The gradient must arrive as a single block of pixels, whose position and size are then
    // checked.
    ASSERT_EQ(drawn.copied.size(), 1u);
    EXPECT_EQ(drawn.copied[0].x, 10);
    EXPECT_EQ(drawn.copied[0].y, 8);
    EXPECT_EQ(drawn.copied[0].width, 30) << "the cell's 15 points, two pixels each";
    EXPECT_EQ(drawn.copied[0].height, 30);
}
