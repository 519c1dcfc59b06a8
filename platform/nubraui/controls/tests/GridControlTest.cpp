// The grid control: column wrapping and portions, hit testing, the cells it
// asks to draw, clicks and the reorder drag.
#include "nubraui/controls/GridControl.h"

#include "nubraui/drawbot/RasterDrawbot.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace nubraui::controls;
using nubraui::ui::MouseEvent;

// Stands in for a real grid by logging each overridden hook, so tests can drive painting and the
// mouse and then compare the logs. Nothing clears the logs, so counts add up over the life of one
// grid.
class RecordingGrid : public UI_GridControl {
public:
    using UI_GridControl::UI_GridControl;
    void DrawCell(nubraui::drawbot::Drawbot&, const RectF& cell, int index) override
    {
        drawn.push_back({index, cell});
    }
    void OnLButtonDown(int index, PointF p) override { clicks.push_back({1, index, p}); }
    void OnRButtonDown(int index, PointF p) override { clicks.push_back({2, index, p}); }
    void OnLButtonMove(int index, PointF) override { lastMove = index; }
    void GridOrderChanged() override { ++orderChanges; }

    struct Drawn {
        int index;
        RectF cell;
    };
    // The button is 1 for left and 2 for right, matching the numbers given to MouseEvent. The
    // index counts from 1, and 0 stands for a press that hit no item.
    struct Click {
        int button, index;
        PointF at;
    };
    std::vector<Drawn> drawn;
    std::vector<Click> clicks;
    // Starts at -1 because 0 is already a real report, a move over no cell.
    int lastMove = -1;
    int orderChanges = 0;
};

class GridControlTest : public ::testing::Test {
protected:
    // Builds a grid of 15 by 15 cells over the first count elements of gridItems. The count must
    // not exceed the size of gridItems, as the loop indexes it unchecked.
    std::shared_ptr<RecordingGrid> MakeGrid(int count, float width, float height = 60, int portion = 1,
                                            bool reorder = false)
    {
        auto grid = std::make_shared<RecordingGrid>(15, 15, reorder);
        grid->SetColumnInPortion(portion);
        grid->SetFrame({0, 0, width, height});
        // The grid gets addresses into gridItems, and GetCellData hands the same addresses back,
        // so the vector must not be resized while a grid uses it.
        for (int i = 0; i < count; ++i)
            grid->AddItem(&gridItems[static_cast<size_t>(i)]);
        return grid;
    }
    // Reads the items back in grid order through the 1-based GetCellData. As SetUp numbers them
    // from 1, an untouched grid of five gives 1, 2, 3, 4, 5 and a moved item shows up by its
    // number.
    std::vector<int> Order(const UI_GridControl& grid) const
    {
        std::vector<int> order;
        for (int i = 1; i <= grid.GetNumItems(); ++i)
            order.push_back(*static_cast<int*>(grid.GetCellData(i)));
        return order;
    }
    void SetUp() override
    {
        for (size_t i = 0; i < gridItems.size(); ++i)
            gridItems[i] = static_cast<int>(i) + 1;
    }
    // The node manager is shared between tests, so a capture left by an unfinished drag would
    // otherwise carry over into the next one.
    void TearDown() override { nubraui::ui::UI_NodeManager::Get()->EndInputCapture(true); }

    std::vector<int> gridItems = std::vector<int>(300);
};

TEST_F(GridControlTest, ColumnsWrapToTheWidthInWholePortions)
{
    struct LayoutCase {
        int items;
        float width;
        int portion;
        int cols, rows;
    };
    // Columns are the whole cells that fit, rounded down to a multiple of the portion if at least
    // one portion fits, and never fewer than one. For 200 wide, 200 / 15 gives 13, and portion 4
    // makes that 12; 21 items then need 2 rows.
    const LayoutCase cases[] = {
        {21, 200, 1, 13, 2},
        {21, 200, 4, 12, 2}, // room for 13: whole portions of 4
        {21, 50, 4, 3, 7},   // room for 3 only
        {21, 10, 1, 1, 21},  // narrower than a cell
        {252, 320, 1, 21, 12},
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.items << " in " << c.width << " portion " << c.portion);
        auto grid = MakeGrid(c.items, c.width, 60, c.portion);
        EXPECT_EQ(grid->GetNumCols(), c.cols);
        EXPECT_EQ(grid->GetNumRows(), c.rows);
        const RectF inner = grid->GetInnerView()->GetFrame();
        // The inner view covers just the columns and rows, 13 * 15 = 195 of a width of 200, while
        // GetViewWidth still reports the full 200.
        EXPECT_EQ(inner.width, 15.0f * c.cols);
        EXPECT_EQ(inner.height, 15.0f * c.rows);
        EXPECT_EQ(grid->GetViewWidth(), static_cast<int>(c.width));
    }
}

TEST_F(GridControlTest, ItemsAreBorrowedAndRemovingThemKeepsTheLayout)
{
    auto grid = MakeGrid(21, 200);
    EXPECT_EQ(grid->GetCellData(0), nullptr);
    EXPECT_EQ(grid->GetCellData(21), &gridItems[20]);
    EXPECT_EQ(grid->GetCellData(22), nullptr);
    EXPECT_TRUE(grid->RemoveAllItems());
    EXPECT_EQ(grid->GetNumItems(), 0);
    EXPECT_EQ(grid->GetNumCols(), 13);
    EXPECT_EQ(grid->GetNumRows(), 2);
    EXPECT_EQ(grid->GetInnerView()->GetFrame().width, 195);
    // Sizes of zero or below are refused. The later width of 40 is accepted and lays the grid out
    // again at once: 200 / 40 = 5 columns, and one row for the single item.
    EXPECT_FALSE(grid->SetCellWidth(0));
    EXPECT_FALSE(grid->SetCellHeight(-3));
    grid->AddItem(&gridItems[0]);
    EXPECT_TRUE(grid->SetCellWidth(40));
    EXPECT_EQ(grid->GetNumCols(), 5);
    EXPECT_EQ(grid->GetNumRows(), 1);
}

TEST_F(GridControlTest, PointsInGapsBelowOrPastTheLastItemHitNothing)
{
    auto grid = MakeGrid(21, 200);
    // With 13 columns the index is row * 13 + column + 1, counting both from 0: {16, 16} is row 1,
    // column 1, so 15. {194, 29} would be 26, past the 21 items, so 0.
    const struct {
        PointF p;
        int index;
    } cases[] = {
        {{5, 5}, 1},     {{14.9f, 0}, 1},  {{16, 16}, 15},   {{194, 29}, 0},
        {{197, 5}, 0},   // the gap right of the last column
        {{5, 31}, 0},    // below the last row
        {{8 * 15 + 1, 16}, 0}, // past the last item of the second row
        {{7 * 15 + 1, 16}, 21},
        {{-5, 5}, 1},    // less than a cell to the left truncates to column 1
        {{5, -5}, 1},
        {{-16, 5}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.p.x << "," << c.p.y);
        EXPECT_EQ(grid->GetCellIndexFromPoint(c.p, false), c.index);
    }
    // In the visible part's coordinates the scroll position is added.
    auto tall = MakeGrid(252, 320, 60);
    // Scrolling by 45 hides three rows of 21, so y 5 in the visible part is content y 50, in the
    // fourth row, whose first item is 64.
    tall->GetScrollView()->ScrollTo({0, 45});
    EXPECT_EQ(tall->GetCellIndexFromPoint({5, 5}, true), 3 * 21 + 1);
    EXPECT_EQ(tall->GetCellIndexFromPoint({5, 5}, false), 1);
}

TEST_F(GridControlTest, EveryItemIsDrawnInItsCellAndClicksReportTheItem)
{
    auto grid = MakeGrid(21, 200);
    nubraui::drawbot::RasterDrawbot bot(200, 60);
    grid->UI_Draw(bot);
    ASSERT_EQ(grid->drawn.size(), 21u);
    // The log counts from 0 and items from 1, so drawn[13] is item 14, the first cell of the
    // second row.
    EXPECT_EQ(grid->drawn[13].index, 14);
    EXPECT_EQ(grid->drawn[13].cell.x, 0);
    EXPECT_EQ(grid->drawn[13].cell.y, 15);
    EXPECT_EQ(grid->drawn[20].cell.x, 7 * 15);

    grid->UI_DispatchMouseEvent(MouseEvent(MouseEvent::kPress, 1, 1, {20, 20}, 0));
    grid->UI_DispatchMouseEvent(MouseEvent(MouseEvent::kRelease, 1, 0, {20, 20}, 0));
    grid->UI_DispatchMouseEvent(MouseEvent(MouseEvent::kPress, 2, 1, {190, 25}, 0));
    grid->UI_DispatchMouseEvent(MouseEvent(MouseEvent::kRelease, 2, 0, {190, 25}, 0));
    ASSERT_EQ(grid->clicks.size(), 2u);
    EXPECT_EQ(grid->clicks[0].button, 1);
    EXPECT_EQ(grid->clicks[0].index, 15);
    EXPECT_EQ(grid->clicks[1].button, 2);
    // A press on an empty cell still reaches the handler, with index 0: {190, 25} falls in column
    // 13 of row 2, where there is no item.
    EXPECT_EQ(grid->clicks[1].index, 0);
    grid->UI_DispatchMouseEvent(MouseEvent(MouseEvent::kMove, 0, 0, {50, 5}, 0));
    EXPECT_EQ(grid->lastMove, 4);
    EXPECT_EQ(nubraui::ui::UI_NodeManager::Get()->GetInputCapture(), nullptr) << "no reordering asked";
}

TEST_F(GridControlTest, DraggingACellOntoAnotherReordersAndReportsOnlyANewPlace)
{
    auto grid = MakeGrid(5, 75, 45, 1, true);
    // Presses at the first x, moves through the others and releases at the last, all at one y. The
    // list must not be empty, since its first and last elements are read.
    auto drag = [&](std::initializer_list<float> xs, float y = 5) {
        auto it = xs.begin();
        grid->UI_DispatchMouseEvent(MouseEvent(MouseEvent::kPress, 1, 1, {*it, y}, 0));
        for (++it; it != xs.end(); ++it)
            grid->UI_DispatchMouseEvent(MouseEvent(MouseEvent::kMove, 0, 0, {*it, y}, 0));
        grid->UI_DispatchMouseEvent(MouseEvent(MouseEvent::kRelease, 1, 0, {*(xs.end() - 1), y}, 0));
    };
    // Five cells of 15 fill the width of 75, so x 20 is place 2 and x 65 is place 5. Item 2 goes
    // to the end and items 3 to 5 each move up one place.
    drag({20, 65});
    EXPECT_EQ(Order(*grid), (std::vector<int>{1, 3, 4, 5, 2}));
    EXPECT_EQ(grid->orderChanges, 1);
    drag({65, 20});
    EXPECT_EQ(Order(*grid), (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(grid->orderChanges, 2);
    // Passing over place 5 on the way does not count; only a release in a different place from the
    // press reports a change.
    drag({20, 65, 20}); // back where it started
    EXPECT_EQ(Order(*grid), (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(grid->orderChanges, 2);
    drag({20, 65}, 30); // starts below the items
    EXPECT_EQ(Order(*grid), (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(grid->orderChanges, 2);
    // Places run from 1 to the item count, so both 0 and 6 are refused for five items.
    EXPECT_FALSE(grid->GetInnerView()->MoveItem(0, 2));
    EXPECT_FALSE(grid->GetInnerView()->MoveItem(2, 6));
}

TEST_F(GridControlTest, TheWheelScrollsATallGridWithinItsContent)
{
    auto grid = MakeGrid(252, 320, 60);
    MouseEvent wheel(MouseEvent::kWheel, 0, 0, {5, 5}, 0);
    wheel.SetWheelDelta(-120);
    grid->UI_DispatchMouseEvent(wheel);
    // A wheel delta of -120 scrolls down by 45, three rows of 15.
    EXPECT_EQ(grid->GetScrollView()->GetScrollPosition().y, 45);
    for (int i = 0; i < 20; ++i)
        grid->UI_DispatchMouseEvent(wheel);
    // Further turns stop at the content height less the visible height, 180 - 60 = 120. The press
    // at y 5 then lands at content y 125, in the ninth row, whose first item is 8 * 21 + 1 = 169.
    EXPECT_EQ(grid->GetScrollView()->GetScrollPosition().y, 12 * 15 - 60);
    grid->UI_DispatchMouseEvent(MouseEvent(MouseEvent::kPress, 1, 1, {5, 5}, 0));
    EXPECT_EQ(grid->clicks.back().index, 8 * 21 + 1) << "clicks land in the scrolled content";
    EXPECT_EQ(grid->clicks.back().at.y, 5);
}

} // namespace
