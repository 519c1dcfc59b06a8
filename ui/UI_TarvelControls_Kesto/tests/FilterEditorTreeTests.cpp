// The filter tree headless: custom row heights, the value column fit, the
// scroll rectangle of a row not laid out yet, the forced layout's selection,
// and which rows a reorder drag starts from and drops onto.
#include "ui/UI_TarvelControls_Kesto/FilterEditorTree.h"
#include "ui/UI_TarvelControls_Kesto/ColorFields.h"

#include <gtest/gtest.h>

#include "AppResources/Icons.h"
#include "AppResources/ResourceManager.h"

#include <memory>
#include <string>
#include <vector>

namespace nubraui::controls {
namespace {

struct FeOwner : FilterEditorTreeOwner {
    void EnableFilterPlacardControls() override { ++placards; }
    void MoveFilter(UI_MultiColumnTreeRow* dragged, UI_MultiColumnTreeRow* target) override
    {
        moves.push_back({dragged, target});
    }
    void ReorderFilters(FilterEditor_MultiColumnTree& tree, const std::u16string& type,
                        const ui::MouseEvent& mouse) override
    {
        ++reorders;
        tree.DoDragReorderDragAndDrop(type, mouse);
    }
    void HandleRowDisclosureChange(UI_MultiColumnTreeRow* row, bool open) override { disclosures.push_back({row, open}); }
    int placards = 0;
    int reorders = 0;
    std::vector<std::pair<UI_MultiColumnTreeRow*, bool>> disclosures;
    std::vector<std::pair<UI_MultiColumnTreeRow*, UI_MultiColumnTreeRow*>> moves;
};

struct FeTreeFixture : ::testing::Test {
    FeTreeFixture()
    {
        tree.AddColumn(140);
        tree.AddColumn(100);
        for (int i = 0; i < 3; ++i) {
            auto filter = std::make_shared<FilterEditor_MultiColumnTreeRow>();
            filter->SetCellText(0, u"f" + std::u16string(1, char16_t(u'0' + i)));
            auto setting = std::make_shared<FilterEditor_MultiColumnTreeRow>();
            setting->SetCellText(0, u"s");
            filter->AppendChildRow(setting);
            tree.AppendRow(filter);
            filters.push_back(filter);
            settings.push_back(setting);
        }
        tree.LayoutRows();
    }
    FilterEditor_MultiColumnTree tree{1, 18};
    std::vector<std::shared_ptr<FilterEditor_MultiColumnTreeRow>> filters;
    std::vector<std::shared_ptr<FilterEditor_MultiColumnTreeRow>> settings;
};

TEST_F(FeTreeFixture, CustomRowHeightsAbove18Only)
{
    UI_MultiColumnTreeRow* row = filters[0].get();
    EXPECT_FALSE(tree.SetCustomRowHeight(row, 18, true));
    EXPECT_FALSE(tree.HasCustomRowHeight(row));
    EXPECT_EQ(tree.GetRowHeight(row), 18);

    const int layouts = tree.GetLayoutCount();
    EXPECT_TRUE(tree.SetCustomRowHeight(row, 24, false));
    EXPECT_EQ(tree.GetRowHeight(row), 24);
    EXPECT_EQ(tree.GetLayoutCount(), layouts);
    EXPECT_TRUE(tree.SetCustomRowHeight(row, 24, true));
    EXPECT_EQ(tree.GetLayoutCount(), layouts);
    EXPECT_TRUE(tree.SetCustomRowHeight(row, 30, true));
    EXPECT_EQ(tree.GetLayoutCount(), layouts + 1);

    tree.ClearCustomRowHeight(row);
    EXPECT_EQ(tree.GetRowHeight(row), 18);
    // The default height equal to the tree's lays nothing out again.
    tree.SetRowHeight(18, nullptr);
    EXPECT_EQ(tree.GetLayoutCount(), layouts + 1);

    // A row of another class takes no custom height.
    auto plain = std::make_shared<UI_MultiColumnTreeRow>();
    EXPECT_FALSE(tree.SetCustomRowHeight(plain.get(), 40, true));
    EXPECT_FALSE(tree.HasCustomRowHeight(nullptr));
}

TEST_F(FeTreeFixture, ValueColumnFitsTheWidth)
{
    const struct {
        float width;
        float column0;
        float expected;
    } cases[] = {{300, 140, 142}, {200, 140, 90}, {500, 200, 282}};
    for (const auto& c : cases) {
        tree.SetColumnWidth(0, c.column0);
        tree.ResizeValueColumnToFit(RectF{0, 0, c.width, 100});
        EXPECT_EQ(tree.GetColumnWidth(1), c.expected) << c.width;
    }
    // Resizing column 1 by hand does not refit it; resizing column 0 does.
    tree.SetFrame({0, 0, 300, 100});
    tree.SetColumnWidth(0, 140);
    tree.SetColumnWidth(1, 50);
    tree.NotifyOfColumnResized(1, 50);
    EXPECT_EQ(tree.GetColumnWidth(1), 50);
    tree.NotifyOfColumnResized(0, 140);
    EXPECT_EQ(tree.GetColumnWidth(1), 142);
}

TEST_F(FeTreeFixture, ScrollRectOfARowNotLaidOutCountsOnePixelPerRow)
{
    tree.OpenRow(filters[0].get());
    tree.LayoutRows();
    // Forced: computed from the rows above, 18 + 1 each.
    tree.ScrollRowIntoView(filters[2].get(), true);
    EXPECT_EQ(tree.GetLastRevealRect().y, 3 * 19);
    EXPECT_EQ(tree.GetLastRevealRect().x, 1);
    EXPECT_EQ(tree.GetLastRevealRect().height, 18);
}

TEST_F(FeTreeFixture, ForcedLayoutSelectsOnlyWhenNothingIs)
{
    tree.ForceLayoutTree(filters[1].get());
    ASSERT_EQ(tree.GetSelectedRows().size(), 1u);
    EXPECT_EQ(tree.GetSelectedRows()[0], filters[1].get());
    tree.ForceLayoutTree(filters[2].get());
    EXPECT_EQ(tree.GetSelectedRows()[0], filters[1].get());

    tree.DeselectAllRows(false);
    tree.SetSupportNoneSelected(true);
    tree.ForceLayoutTree(filters[2].get());
    EXPECT_TRUE(tree.GetSelectedRows().empty());
}

TEST_F(FeTreeFixture, DragsStartFromFilterRowsAndDropBetweenThem)
{
    FeOwner owner;
    tree.InitForDragDrop(&owner);
    tree.InitForSelectionChange();
    tree.OpenRow(filters[0].get());
    tree.LayoutRows();

    std::string mime;
    std::vector<uint8_t> bytes;
    DragFactory previous = SetDragFactory([&](const ui::MouseEvent&) {
        struct Drag : OutgoingDrag {
            std::string* mime;
            std::vector<uint8_t>* bytes;
            void PutAsBytes(const std::string& m, const std::vector<uint8_t>& b) override
            {
                *mime = m;
                *bytes = b;
            }
            void SetDragImage(const drawbot::BufferImageP&, PointF) override {}
            int DoDragAndDrop(int allowed) override { return allowed; }
        };
        auto drag = std::make_unique<Drag>();
        drag->mime = &mime;
        drag->bytes = &bytes;
        return drag;
    });

    // A setting row selected first starts nothing.
    tree.SelectRow(settings[0].get(), true, true);
    EXPECT_GT(owner.placards, 0);
    EXPECT_FALSE(tree.OnSelectedRowsBeingDragged(ui::MouseEvent(3, 1, 1, {30, 20}, 0)));
    EXPECT_EQ(owner.reorders, 0);

    tree.SelectRow(filters[0].get(), true, true);
    EXPECT_TRUE(tree.OnSelectedRowsBeingDragged(ui::MouseEvent(3, 1, 1, {30, 5}, 0)));
    EXPECT_EQ(owner.reorders, 1);
    ASSERT_FALSE(bytes.empty());

    MemoryDragData data;
    data.Put(mime, bytes);
    DropSupportData onSetting;
    onSetting.dragData = &data;
    EXPECT_FALSE(tree.AllowDrop(&onSetting, settings[0].get()));
    DropSupportData onFilter;
    onFilter.dragData = &data;
    EXPECT_TRUE(tree.AllowDrop(&onFilter, filters[2].get()));
    EXPECT_EQ(onFilter.dropOperation, kDropOperationMove);
    DropSupportData pastTheEnd;
    pastTheEnd.dragData = &data;
    EXPECT_TRUE(tree.AllowDrop(&pastTheEnd, nullptr));

    tree.DropReorderItem(filters[0].get(), filters[2].get());
    ASSERT_EQ(owner.moves.size(), 1u);
    EXPECT_EQ(owner.moves[0].second, filters[2].get());

    // Without its owner the tree moves nothing.
    tree.DetachOwner();
    tree.DropReorderItem(filters[0].get(), nullptr);
    EXPECT_EQ(owner.moves.size(), 1u);
    SetDragFactory(std::move(previous));
}

} // namespace
} // namespace nubraui::controls

namespace nubraui::controls {
namespace {

// The controls a cell holds take the mouse over them, from the press to the
// release, and their row is selected; beside them the tree's own handling
// goes on. Their cell view hangs in the content view while the row is in
// the tree, and leaves it with the row.
TEST_F(FeTreeFixture, ControlsInCellsTakeTheMouseAndSelectTheirRows)
{
    FeOwner owner;
    tree.InitForDragDrop(&owner);
    auto box = std::make_shared<tarvel::UI_Checkbox_Kesto>();
    box->SetFrame({5, 2, 14, 14});
    box->SetVisible(true);
    UI_ViewP cell = filters[1]->GetCellView(1);
    cell->AppendChild(box);
    tree.LayoutRows();
    const RectF rect = filters[1]->GetCellRect(1);
    const auto click = [&](PointF at) {
        tree.UI_DoMouseEvent(&tree, ui::MouseEvent(ui::MouseEvent::kPress, 1, 1, at, 0));
        tree.UI_DoMouseEvent(&tree, ui::MouseEvent(ui::MouseEvent::kRelease, 1, 1, at, 0));
    };
    EXPECT_EQ(tree.ControlCellAt({rect.x + 10, rect.y + 8}), cell.get());
    EXPECT_EQ(tree.ControlCellAt({rect.x + 40, rect.y + 8}), nullptr) << "beside the control";
    click({rect.x + 10, rect.y + 8});
    EXPECT_EQ(box->GetValue(), 1);
    EXPECT_TRUE(filters[1]->IsSelected());
    EXPECT_EQ(cell->GetParentView(), tree.GetContentView());
    click({rect.x + 10, rect.y + 8});
    EXPECT_EQ(box->GetValue(), 0);

    // Beside the control the press selects the row as ever.
    click({rect.x + 60, filters[0]->GetCellRect(1).y + 8});
    EXPECT_TRUE(filters[0]->IsSelected());
    EXPECT_FALSE(filters[1]->IsSelected());
    EXPECT_EQ(box->GetValue(), 0);

    // The row goes: so does its cell view from the content view.
    tree.RemoveRow(filters[1].get());
    tree.LayoutRows();
    EXPECT_EQ(cell->GetParentView(), nullptr);
}

// In focus mode Tab in the tree moves the focus on to the value controls
// in its rows, and Shift+Tab back; without it the tree keeps Tab.
TEST_F(FeTreeFixture, TabInFocusModeMovesOnToTheRowsControls)
{
    auto first = std::make_shared<tarvel::UI_Checkbox_Kesto>();
    auto second = std::make_shared<tarvel::UI_Checkbox_Kesto>();
    for (auto* box : {first.get(), second.get()}) {
        box->SetFrame({5, 2, 14, 14});
        box->SetVisible(true);
        box->SetWantsKeyboardFocus(true);
    }
    filters[0]->GetCellView(1)->AppendChild(first);
    filters[1]->GetCellView(1)->AppendChild(second);
    tree.LayoutRows();
    const ui::KeyboardEvent tab(ui::KeyboardEvent::kPress, u'\t', ui::kKeyTab, false);
    const ui::KeyboardEvent backTab(ui::KeyboardEvent::kPress, u'\t', ui::kKeyTab, false, false, ui::kModShift);

    EXPECT_FALSE(tree.UI_TakesTabKey());
    tree.focusMode = true;
    EXPECT_TRUE(tree.UI_TakesTabKey());
    tree.UI_GainKeyboardFocus(0);
    EXPECT_FALSE(tree.UI_HasKeyboardFocus()) << "focus mode refuses reason 0";
    tree.UI_GainKeyboardFocus(2);
    ASSERT_TRUE(tree.UI_HasKeyboardFocus());
    EXPECT_TRUE(tree.UI_DoKeyboardEvent(&tree, tab));
    EXPECT_TRUE(first->UI_HasKeyboardFocus());
    EXPECT_TRUE(ui::UI_DoAdvanceKeyboardFocus(first.get(), tab));
    EXPECT_TRUE(second->UI_HasKeyboardFocus());
    EXPECT_TRUE(ui::UI_DoAdvanceKeyboardFocus(second.get(), backTab));
    EXPECT_TRUE(first->UI_HasKeyboardFocus());
    first->UI_LoseKeyboardFocus();
}

// The closed hand a dragged filter shows: PNGs among the icons, 22 pixels
// square and 44 for high-density screens (the names carry the hot spot).
TEST(FeTreeDragImage, TheShippedFistsAreSquarePngsAtBothScales)
{
    const kestopro::ResourceManager resources(KESTO_SOURCE_RESOURCES_DIR);
    kestopro::IconProvider icons(&resources);
    for (const auto& [name, size] : {std::pair{"Cur_Fist_11_11", 22u}, std::pair{"Cur_x2_Fist_22_22", 44u}}) {
        SCOPED_TRACE(name);
        const auto icon = icons.GetIcon(name, kestopro::IconOptions(kestopro::kIconNone));
        ASSERT_TRUE(icon);
        EXPECT_EQ(icon->fileName, std::string(name) + ".png");
        ASSERT_GT(icon->bytes.size(), 24u);
        EXPECT_EQ(std::string(icon->bytes.begin() + 1, icon->bytes.begin() + 4), "PNG");
        const auto be32 = [&](size_t at) {
            return (uint32_t{icon->bytes[at]} << 24) | (uint32_t{icon->bytes[at + 1]} << 16) |
                   (uint32_t{icon->bytes[at + 2]} << 8) | icon->bytes[at + 3];
        };
        EXPECT_EQ(be32(16), size);
        EXPECT_EQ(be32(20), size);
    }
}

// A click on a row's disclosure triangle opens it and tells the owner.
TEST_F(FeTreeFixture, ADisclosureClickTellsTheOwner)
{
    FeOwner owner;
    tree.InitForDragDrop(&owner);
    const RectF cell = filters[2]->GetCellRect(0);
    tree.UI_DoMouseEvent(&tree, ui::MouseEvent(ui::MouseEvent::kPress, 1, 1, {cell.x - 10, cell.y + 8}, 0));
    EXPECT_TRUE(filters[2]->IsOpen());
    ASSERT_EQ(owner.disclosures.size(), 1u);
    EXPECT_EQ(owner.disclosures[0].first, filters[2].get());
    EXPECT_TRUE(owner.disclosures[0].second);
}

// The owner's disabled rows have their names drawn in italic, 6 in from the
// cell's left edge; the others upright.
TEST_F(FeTreeFixture, DisabledNamesAreDrawnInItalic)
{
    struct DisabledOwner : FeOwner {
        bool IsRowNameDisabled(UI_MultiColumnTreeRow* row) override { return row == disabled; }
        UI_MultiColumnTreeRow* disabled = nullptr;
    } owner;
    owner.disabled = filters[1].get();
    tree.InitForDragDrop(&owner);
    struct Recorder : drawbot::Drawbot {
        void DrawPixels(const uint8_t*, int32_t, int32_t, int32_t, const drawbot::PixelRect&, int32_t, int32_t) override {}
        void DrawImage(const drawbot::BufferImage&, int32_t, int32_t) override {}
        void DrawText(const char16_t* text, float x, float, float, const drawbot::ColorRGBA&) override
        {
            upright.push_back({text, x});
        }
        void DrawItalicText(const char16_t* text, float x, float, float, const drawbot::ColorRGBA&) override
        {
            italic.push_back({text, x});
        }
        std::vector<std::pair<std::u16string, float>> upright, italic;
    } drawing;
    for (const auto& row : filters)
        tree.DrawCell(drawing, *row, 0, row->GetCellRect(0));
    ASSERT_EQ(drawing.italic.size(), 1u);
    EXPECT_EQ(drawing.italic[0].first, u"f1");
    EXPECT_EQ(drawing.italic[0].second, filters[1]->GetCellRect(0).x + 6);
    ASSERT_EQ(drawing.upright.size(), 2u);
    EXPECT_EQ(drawing.upright[0].first, u"f0");
    EXPECT_EQ(drawing.upright[1].first, u"f2");
}

TEST(FeTreeFocus, TheFocusModeRefusesReasonZero)
{
    FilterEditor_MultiColumnTree tree(1, 18);
    EXPECT_TRUE(tree.UI_TakesKeyboardFocus(0));
    tree.focusMode = true;
    EXPECT_FALSE(tree.UI_TakesKeyboardFocus(0));
    EXPECT_TRUE(tree.UI_TakesKeyboardFocus(1));
}

} // namespace
} // namespace nubraui::controls
