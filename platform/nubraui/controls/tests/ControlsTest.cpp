#include "nubraui/controls/Controls.h"
#include "nubraui/controls/ListControls.h"
#include "nubraui/controls/ScrollBar.h"
#include "nubraui/controls/MultiColumnTree.h"
#include "nubraui/controls/PictureControls.h"
#include "nubraui/drawbot/RasterDrawbot.h"
#include "nubraui/ui/Theme.h"
#include "nubraui/controls/Dialog.h"
#include "nubraui/drawbot/Drawbot.h"
#include "nubraui/ui/Input.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

using namespace nubraui::controls;

namespace {

struct Recorded {
    int kind;
    double value;
};

TEST(ControlsTest, UserChangesNotifyWithTheirKindCodeChangesDoNot)
{
    UI_Checkbox box(u"Loop");
    UI_TextEdit edit;
    UI_Popup popup;
    std::vector<Recorded> log;
    auto record = [&](UI_ControlChangedMessage* m) { log.push_back({m->kind, m->value}); };
    box.NotifyWhenChanged(record);
    edit.NotifyWhenChanged(record);
    popup.NotifyWhenChanged(record);
    box.SetValue(1);
    edit.SetText(u"abc");
    EXPECT_TRUE(log.empty());
    box.Toggle();
    edit.UI_UserEditedText(u"abcd");
    edit.UI_UserCommitted();
    popup.AddItem(u"a");
    popup.AddItem(u"b");
    popup.UI_UserChose(1);
    ASSERT_EQ(log.size(), 4u);
    EXPECT_EQ(log[0].kind, kChangeValue);
    EXPECT_EQ(log[0].value, 0);
    EXPECT_EQ(log[1].kind, kChangeEditing);
    EXPECT_EQ(log[2].kind, kChangeCommitted);
    EXPECT_EQ(log[3].kind, kChangeSelection);
    EXPECT_EQ(log[3].value, 1);
    EXPECT_EQ(edit.GetText(), u"abcd");

    box.SetEnabled(false);
    box.Toggle();
    EXPECT_EQ(log.size(), 4u) << "a disabled control ignores the user";
    EXPECT_EQ(box.GetStateFlags() & kStateDisabled, kStateDisabled);
    edit.UI_GainKeyboardFocus(2);
    EXPECT_EQ(edit.GetStateFlags(), unsigned(kStateFocused));
}

// A popup reports that its menu is about to show only when asked to, before
// the menu shows (its owner may fill it then), and not while disabled.
TEST(ControlsTest, APopupReportsItsOpeningOnlyWhenAskedTo)
{
    UI_Popup popup;
    popup.AddItem(u"");
    std::vector<int> kinds;
    bool showingWhenReported = true;
    popup.NotifyWhenChanged([&](UI_ControlChangedMessage* m) {
        kinds.push_back(m->kind);
        showingWhenReported = popup.IsPopupShowing();
        popup.RemoveAllItems();
        popup.AddItem(u"a");
        popup.AddItem(u"b");
    });
    popup.DoPopupMenu(0);
    popup.PopupWindowClosing(false);
    EXPECT_TRUE(kinds.empty());
    popup.SetReportsOpening(true);
    popup.DoPopupMenu(0);
    EXPECT_EQ(kinds, std::vector<int>{kChangeOpening});
    EXPECT_FALSE(showingWhenReported);
    EXPECT_EQ(popup.GetItems(), (std::vector<std::u16string>{u"a", u"b"}));
    popup.PopupWindowClosing(false);
    popup.SetEnabled(false);
    popup.DoPopupMenu(0);
    EXPECT_EQ(kinds.size(), 1u);
}

// Refreshing a closed popup's face puts the selected entry's label into the
// text field of a popup with a list (type 1), selected; a field without a
// selection, and the face of a plain menu popup, keep their text.
TEST(ControlsTest, RefreshingAPopupsFaceShowsTheSelectedEntryInItsTextField)
{
    struct Case {
        const char* what;
        int type;
        long selected;
        std::u16string shown;
    };
    const Case cases[] = {
        {"a field with a list", 1, 1, u"b"},
        {"no entry selected", 1, -1, u"typed"},
        {"a field that is its own value", 2, 1, u"typed"},
        {"a menu popup", 0, 1, u"typed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UI_PopupListBox popup(100, 200);
        popup.SetPopupType(c.type);
        for (const char16_t* label : {u"a", u"b"}) {
            auto item = std::make_shared<UI_ListBoxItem>();
            item->InitLabel(label);
            popup.GetPopupList()->AppendItem(item);
        }
        popup.UI_Popup::SetValueString(u"typed");
        if (c.selected >= 0)
            popup.GetPopupList()->SelectItem(static_cast<size_t>(c.selected), true, true);
        popup.RefreshCollapsedItem(false);
        EXPECT_EQ(popup.GetValueString(), c.shown);
        if (c.shown != u"typed") {
            // Shown whole and selected: what is typed next replaces it.
            EXPECT_EQ(popup.GetValueSelectionStart(), 0);
            EXPECT_EQ(popup.GetValueSelectionEnd(), static_cast<int>(c.shown.size()));
        }
    }
}

// A number field's decimal places: kept as written, or at most that many
// with trailing zeros dropped.
TEST(ControlsTest, ANumberFieldDropsTrailingZerosOfItsDecimalPlacesWhenAsked)
{
    struct Case {
        double value;
        const char16_t* fixed;
        const char16_t* dropped;
    };
    const Case cases[] = {
        {80, u"80.00000", u"80"},          {100, u"100.00000", u"100"},
        {1.5, u"1.50000", u"1.5"},         {1234567, u"1234567.00000", u"1234567"},
        {0.123456789, u"0.12346", u"0.12346"}, {-0.000001, u"-0.00000", u"0"},
    };
    UI_NumberEdit field;
    field.SetDecimalPlaces(5);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        field.SetNumberFormatFlags(0);
        field.SetNumber(c.value);
        EXPECT_EQ(field.GetText(), c.fixed);
        field.SetNumberFormatFlags(UI_NumberEdit::kNumberDropZeros);
        field.SetNumber(c.value);
        EXPECT_EQ(field.GetText(), c.dropped);
    }
}

TEST(ControlsTest, TextEditSelectionIsClampedAndUnknownShowsNothingUntilTyped)
{
    UI_TextEdit edit;
    edit.SetText(u"Layer 1");
    const struct {
        int start, end, wantStart, wantEnd;
    } cases[] = {{0, -1, 0, 7}, {0, 0, 0, 0}, {3, 100, 3, 7}, {5, 2, 2, 2}, {-4, 3, 0, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << ", " << c.end);
        edit.SetSelection(c.start, c.end);
        EXPECT_EQ(edit.GetSelectionStart(), c.wantStart);
        EXPECT_EQ(edit.GetSelectionEnd(), c.wantEnd);
    }
    edit.SetUnknown(true);
    EXPECT_TRUE(edit.IsUnknown());
    edit.UI_UserEditedText(u"B", 1);
    EXPECT_FALSE(edit.IsUnknown());
    EXPECT_EQ(edit.GetSelectionStart(), 1);
}

TEST(ControlsTest, TabClickAsksTheHandlerAndKeepsTheTabWhenRefused)
{
    auto tabs = std::make_shared<UI_TabContainer>();
    tabs->AddTab(u"One", nullptr);
    tabs->AddTab(u"Two", nullptr);
    bool allow = false;
    unsigned long asked = 99;
    tabs->SetTabClickHandler([&](std::shared_ptr<UI_TabContainer> container, unsigned long index) {
        EXPECT_EQ(container, tabs);
        asked = index;
        return allow;
    });
    EXPECT_FALSE(tabs->UI_UserClickedTab(1));
    EXPECT_EQ(asked, 1u);
    EXPECT_EQ(tabs->GetCurrentTab(), 0u);
    EXPECT_TRUE(tabs->GetTabView(0)->IsVisible());
    allow = true;
    EXPECT_TRUE(tabs->UI_UserClickedTab(1));
    EXPECT_EQ(tabs->GetCurrentTab(), 1u);
    EXPECT_FALSE(tabs->GetTabView(0)->IsVisible());
    EXPECT_TRUE(tabs->GetTabView(1)->IsVisible());
}

class DialogTest : public testing::Test {
protected:
    void TearDown() override { UI_Dialog::SetScriptedModalDriver(nullptr); }
};

TEST_F(DialogTest, ModalRunFollowsTheDriverAndNeverBlocks)
{
    UI_Dialog dialog;
    auto content = std::make_shared<UI_View>();
    auto ok = std::make_shared<UI_TextButton>(u"OK");
    auto cancel = std::make_shared<UI_TextButton>(u"Cancel");
    ok->SetDefaultButton(true);
    cancel->SetCancelButton(true);
    content->AppendChild(ok);
    content->AppendChild(cancel);
    dialog.SetContent(content);
    int okClicks = 0;
    ok->NotifyWhenChanged([&](UI_ControlChangedMessage*) {
        ++okClicks;
        dialog.DefaultCloseOk();
    });
    cancel->NotifyWhenChanged([&](UI_ControlChangedMessage*) { dialog.DefaultCloseCancel(); });

    EXPECT_EQ(dialog.RunModal(), 0) << "without a driver the run ends cancelled at once";

    const struct {
        const char* name;
        std::function<void(UI_Dialog&)> driver;
        int result;
    } cases[] = {
        {"Return", [](UI_Dialog& d) { d.RequestDefault(); }, 1},
        {"Escape", [](UI_Dialog& d) { d.RequestCancel(); }, 0},
        {"left open", [](UI_Dialog&) {}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        bool ran = false;
        UI_Dialog::SetScriptedModalDriver([&](UI_Dialog& d) {
            EXPECT_TRUE(d.IsRunning());
            EXPECT_TRUE(d.IsVisible());
            ran = true;
            c.driver(d);
        });
        EXPECT_EQ(dialog.RunModal(), c.result);
        EXPECT_TRUE(ran);
        EXPECT_TRUE(dialog.IsClosed());
        EXPECT_FALSE(dialog.IsRunning());
    }
    EXPECT_EQ(okClicks, 1);
}

// Counts the presses that reach it.
class PressCountingView : public UI_View {
public:
    bool UI_DoMouseEvent(nubraui::ui::UI_Node*, const nubraui::ui::MouseEvent& mouse) override
    {
        if (mouse.GetAction() == nubraui::ui::MouseEvent::kPress)
            ++presses;
        return true;
    }
    int presses = 0;
};

TEST(ControlsTest, APressGoesToTheChildUnderItEvenWhenTheLastReleaseNeverCame)
{
    using nubraui::ui::MouseEvent;
    UI_View parent;
    auto menuButton = std::make_shared<PressCountingView>();
    auto field = std::make_shared<PressCountingView>();
    menuButton->SetFrame({0, 0, 100, 20});
    field->SetFrame({0, 30, 100, 20});
    parent.AppendChild(menuButton);
    parent.AppendChild(field);
    // The first press opened a menu that swallowed its release.
    parent.DispatchMouseToChild(MouseEvent(MouseEvent::kPress, 1, 1, {10, 10}, 0));
    parent.DispatchMouseToChild(MouseEvent(MouseEvent::kPress, 1, 1, {10, 40}, 0));
    EXPECT_EQ(menuButton->presses, 1);
    EXPECT_EQ(field->presses, 1);
    // A drag still follows the pressed child.
    parent.DispatchMouseToChild(MouseEvent(MouseEvent::kMove, 1, 0, {10, 10}, 0));
    parent.DispatchMouseToChild(MouseEvent(MouseEvent::kRelease, 1, 1, {10, 10}, 0));
    EXPECT_EQ(menuButton->presses, 1);
}

TEST(ControlsTest, FixedMeasurerWrapsAtSpaces)
{
    // 10 units a character at size 10 / 0.6 ... use size 10: 6 units each.
    EXPECT_EQ(MeasureTextFixed(u"abcd", 10).width, 24);
    EXPECT_EQ(MeasureTextFixed(u"abcd", 10).height, 13);
    const SizeF wrapped = MeasureTextFixed(u"aaa bbb ccc", 10, 45);  // 7 characters a line
    EXPECT_EQ(wrapped.height, 26);
    EXPECT_EQ(wrapped.width, 42);
    EXPECT_EQ(MeasureTextFixed(u"a\nb\nc", 10).height, 39);
}

} // namespace

namespace {

TEST(ScrollBar, StepsStayInTheRangeLessThePageAndReachTheHandler)
{
    nubraui::controls::UI_ScrollBar bar;
    EXPECT_EQ(nubraui::controls::UI_ScrollBar::GetDefaultSize(), 15.0f);
    bar.SetRange(0, 20);
    bar.SetScrollValues(0, 5);
    std::vector<double> heard;
    bar.NotifyWhenChanged([&](nubraui::controls::UI_ControlChangedMessage* m) {
        EXPECT_EQ(m->kind, 1);
        heard.push_back(m->value);
    });
    struct Step {
        int part;
        bool moved;
        double value;
    };
    using B = nubraui::controls::UI_ScrollBar;
    const Step steps[] = {
        {B::kLineUp, false, 0}, {B::kLineDown, true, 1}, {B::kPageDown, true, 6},
        {B::kPageDown, true, 11}, {B::kPageDown, true, 15}, {B::kLineDown, false, 15}, {B::kPageUp, true, 10},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.part);
        EXPECT_EQ(bar.DoScroll(s.part), s.moved);
        EXPECT_EQ(bar.GetValue(), s.value);
    }
    EXPECT_EQ(heard.size(), 5u);
    bar.SetEnabled(false);
    EXPECT_FALSE(bar.DoScroll(B::kLineDown));
}

// Rows are reported once when they come into view (new rows among them)
// and once when they leave it (their parent closed); taken-out rows and
// layouts that change nothing report nothing. The inline view reaches the
// front that shows trees.
// The tree's own sort: the row sorting function first, else the cells'
// sort data of the header's sort column in its direction, else nothing.
TEST(ControlsTest, TreeSortsByItsRowFunctionElseByTheSortDataOfTheSortColumn)
{
    UI_MultiColumnTree tree(UI_MultiColumnTree::kAllowChildren, 18);
    tree.AddColumn(100);
    tree.AddColumn(100);
    auto rowOf = [](const char16_t* first, const char16_t* second) {
        auto row = std::make_shared<UI_MultiColumnTreeRow>();
        row->SetCellText(0, first);
        row->SetCellText(1, second);
        return row;
    };
    auto folder = rowOf(u"b", u"2");
    folder->AppendChildRow(rowOf(u"y", u"1"));
    folder->AppendChildRow(rowOf(u"x", u"3"));
    tree.AppendRow(folder);
    tree.AppendRow(rowOf(u"c", u"1"));
    tree.AppendRow(rowOf(u"a", u"3"));
    auto order = [&tree] {
        std::u16string names;
        for (size_t i = 0; i < tree.CountRows(false); ++i)
            names += tree.GetRow(i)->GetCellText(0);
        return names;
    };
    tree.SortTree();
    EXPECT_EQ(order(), u"byxca") << "neither function: nothing moves";
    // Sort data other than the text: the second column's, reversed for the
    // first.
    tree.SetCellSortDataFunction([](UI_MultiColumnTreeRow* row, uint32_t column) {
        return column == 0 ? std::u16string(1, static_cast<char16_t>(u'z' - row->GetCellText(0)[0]))
                           : row->GetCellText(1);
    });
    tree.SortTree();
    EXPECT_EQ(order(), u"cbyxa") << "column 0 without a header";
    UI_MultiColumnTreeHeaderRow* header = tree.CreateHeaderRow();
    header->SetSortColumn(header->GetColumnAt(1));
    tree.SortTree();
    EXPECT_EQ(order(), u"cbyxa") << "the second column: 1, 2 (y 1, x 3), 3";
    header->SetSortDirectionAscending(false);
    tree.SortTree();
    EXPECT_EQ(order(), u"abxyc") << "descending";
    tree.SetRowSortingFunction(
        [](UI_MultiColumnTreeRow* a, UI_MultiColumnTreeRow* b) { return a->GetCellText(0) > b->GetCellText(0); });
    tree.SortTree();
    EXPECT_EQ(order(), u"cbyxa") << "the row function wins";
    EXPECT_EQ(tree.GetCellSortData(nullptr, 0), u"");
}

TEST(ControlsTest, TreeRowsReportComingIntoViewAndLeavingItOnce)
{
    UI_MultiColumnTree tree(UI_MultiColumnTree::kAllowChildren, 18);
    tree.AddColumn(100);
    std::vector<std::pair<std::u16string, bool>> reports;
    tree.SetRowVisibilityChangedCallback(
        [&](UI_MultiColumnTreeRow* row, bool shown) { reports.push_back({row->GetCellText(0), shown}); });
    auto rowOf = [](const char16_t* name) {
        auto row = std::make_shared<UI_MultiColumnTreeRow>();
        row->SetCellText(0, name);
        return row;
    };
    auto folder = rowOf(u"folder");
    auto child = rowOf(u"child");
    auto loose = rowOf(u"loose");
    folder->AppendChildRow(child);
    tree.AppendRow(folder);
    tree.AppendRow(loose);
    tree.LayoutRows();
    using Reports = std::vector<std::pair<std::u16string, bool>>;
    EXPECT_EQ(reports, (Reports{{u"folder", true}, {u"loose", true}}));

    struct Step {
        const char* what;
        std::function<void()> change;
        Reports expected;
    };
    const Step steps[] = {
        {"open", [&] { tree.OpenRow(folder.get()); }, {{u"child", true}}},
        {"nothing", [] {}, {}},
        {"close", [&] { tree.CloseRow(folder.get()); }, {{u"child", false}}},
        {"take out", [&] { tree.RemoveRow(loose.get()); }, {}},
        {"back in", [&] { tree.AppendRow(loose); }, {{u"loose", true}}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        reports.clear();
        step.change();
        tree.LayoutRows();
        EXPECT_EQ(reports, step.expected);
    }

    int presented = 0;
    UI_MultiColumnTree::SetInlineViewPresenter([&](UI_MultiColumnTree& shown) {
        EXPECT_EQ(&shown, &tree);
        ++presented;
    });
    auto placard = std::make_shared<UI_View>();
    tree.SetHorizInlineView(placard);
    tree.SetHorizInlineView(placard);  // the same view: nothing to show anew
    EXPECT_EQ(tree.GetHorizInlineView(), placard);
    tree.SetHorizInlineView(nullptr);
    EXPECT_EQ(presented, 2);
    UI_MultiColumnTree::SetInlineViewPresenter({});

    // An auto-resizing column takes what the others leave of the scroll
    // view's width; without a scroll view it keeps its width.
    tree.AddColumn(40);
    tree.SetAutoResizableColumns({1});
    tree.LayoutRows();
    EXPECT_EQ(tree.GetColumnWidth(1), 40);
    nubraui::ui::UI_ScrollView scroll;
    scroll.SetContent(&tree);
    for (const auto& [width, expected] : {std::pair{300.0f, 200.0f}, std::pair{120.0f, 20.0f}, std::pair{80.0f, 0.0f}}) {
        SCOPED_TRACE(width);
        scroll.UI_SetSize(width, 200);
        tree.LayoutRows();
        EXPECT_EQ(tree.GetColumnWidth(0), 100);
        EXPECT_EQ(tree.GetColumnWidth(1), expected);
    }
    scroll.SetContent(nullptr);
}

// A context press where no row is empties the selection and asks for the
// menu of no row; one on a row asks for that row's.
TEST(ControlsTest, TreeContextPressesAskForTheMenuOfTheRowOrOfNone)
{
    struct MenuTree : UI_MultiColumnTree {
        MenuTree() : UI_MultiColumnTree(0, 18) { AddColumn(100); }
        bool NotifyOfRowContextMenu(UI_MultiColumnTreeRow* row, PointF) override
        {
            asked.push_back(row);
            return true;
        }
        std::vector<UI_MultiColumnTreeRow*> asked;
    } tree;
    auto row = std::make_shared<UI_MultiColumnTreeRow>();
    tree.AppendRow(row);
    tree.SetFrame({0, 0, 100, 200});
    tree.LayoutRows();
    tree.SelectRow(row.get(), true, true);
    auto press = [&](float y) {
        tree.UI_DoMouseEvent(&tree, nubraui::ui::MouseEvent(nubraui::ui::MouseEvent::kPress, 2, 1, {20, y}, 0));
    };
    press(5);
    press(150);
    EXPECT_EQ(tree.asked, (std::vector<UI_MultiColumnTreeRow*>{row.get(), nullptr}));
    EXPECT_TRUE(tree.GetSelectedRows().empty());
}

// A picture button's picture scale draws the picture at that share of its
// size: the drawing surface is told of more pixels per point.
TEST(ControlsTest, APictureScaleShrinksTheButtonsPicture)
{
    struct ScaleRecorder : nubraui::drawbot::RasterDrawbot {
        ScaleRecorder() : RasterDrawbot(4, 4) {}
        void DrawEncodedImage(const uint8_t*, size_t, double scale, const nubraui::drawbot::RectT<float>&,
                              float) override
        {
            scales.push_back(scale);
        }
        std::vector<double> scales;
    } drawbot;
    UI_PictureButton button;
    auto picture = std::make_shared<UI_Picture>();
    picture->bytes = std::make_shared<const std::vector<uint8_t>>(std::vector<uint8_t>{1, 2, 3});
    button.SetImageSupplyFunction([picture](UI_PictureSupplyMessage* message) { message->SetImage(picture); });
    button.UI_Draw(drawbot);
    button.SetPictureScale(0.5f);
    button.UI_Draw(drawbot);
    button.SetPictureScale(0);  // no picture scale: its own size
    button.UI_Draw(drawbot);
    const double view = button.GetViewScaleFactor();
    EXPECT_EQ(drawbot.scales, (std::vector<double>{view, view * 2, view}));
}

// A picture popup's face: a frame when its border is always drawn, a
// divider between the picture and the arrow when asked for (and there is an
// arrow), the arrow unless switched off (the picture then takes the whole
// width).
TEST(ControlsTest, APicturePopupsFaceDrawsItsBorderDividerAndArrowAsSet)
{
    struct Strokes : nubraui::drawbot::RasterDrawbot {
        Strokes() : RasterDrawbot(4, 4) {}
        void StrokeLine(float x1, float y1, float x2, float y2, const nubraui::drawbot::ColorRGBA&, float) override
        {
            (y1 == y2 ? across : down).push_back({x1, y1, x2, y2});
        }
        void StrokeRect(const nubraui::drawbot::RectT<float>& r, const nubraui::drawbot::ColorRGBA&, float) override
        {
            frames.push_back(r);
        }
        void DrawEncodedImage(const uint8_t*, size_t, double, const nubraui::drawbot::RectT<float>& r, float) override
        {
            pictures.push_back(r);
        }
        std::vector<nubraui::drawbot::RectT<float>> across, down, frames, pictures;
    };
    struct Case {
        const char* what;
        bool border, divider, arrow;
        size_t frames, dividers, arrowLines;
        float pictureRight;  // the right edge of the picture's space
    };
    const Case cases[] = {
        {"as made", false, false, true, 0, 0, 3, 32},
        {"border and divider", true, true, true, 1, 1, 3, 32},
        {"no arrow, so no divider", true, true, false, 1, 0, 0, 40},
    };
    auto picture = std::make_shared<UI_Picture>();
    picture->bytes = std::make_shared<const std::vector<uint8_t>>(std::vector<uint8_t>{1, 2, 3});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UI_PicturePopup popup;
        popup.SetFrame({0, 0, 40, 24});
        popup.SetImageSupplyFunction([picture](UI_PictureSupplyMessage* message) { message->SetImage(picture); });
        if (c.what != std::string("as made")) {
            popup.SetAlwaysDrawBorder(c.border);
            popup.SetDrawDivider(c.divider);
            popup.SetDrawPopupArrow(c.arrow);
        }
        Strokes drawbot;
        popup.UI_Draw(drawbot);
        EXPECT_EQ(drawbot.frames.size(), c.frames);
        EXPECT_EQ(drawbot.down.size(), c.dividers);
        if (!drawbot.down.empty())
            EXPECT_EQ(drawbot.down[0].left, 31.5f) << "between the picture and the arrow";
        EXPECT_EQ(drawbot.across.size(), c.arrowLines);
        ASSERT_EQ(drawbot.pictures.size(), 1u);
        EXPECT_LE(drawbot.pictures[0].right, c.pictureRight);
        EXPECT_GT(drawbot.pictures[0].right, c.pictureRight - 24) << "centred in its space";
    }
}

// A picture popup's menu items: one added with a custom icon shows what the
// item image function supplies for it, asked with the bound resource
// manager and drawing supplier; plain items show none. The icon menu's two
// layout parameters are kept (others ignored), and choosing the item shown
// is reported unless the popup is told not to.
TEST(ControlsTest, APicturePopupsItemsTakeTheirPicturesAndChoicesAsSet)
{
    UI_PicturePopup popup;
    popup.AddItem(u"plain");
    popup.AddItemWithCustomIcon(u"with a picture");
    nubraui::ui::ResourceManager resources;
    struct NoImages : nubraui::drawbot::DrawSupplier {
        nubraui::drawbot::BufferImageP NewBufferImage(int32_t, int32_t, int32_t, int, uint8_t*,
                                                      nubraui::drawbot::DataDeleter) override
        {
            return nullptr;
        }
    } images;
    nubraui::drawbot::DrawSupplier* supplier = &images;
    popup.BindResourceManager(&resources, supplier);
    struct Asked {
        int item;
        double scale;
        nubraui::ui::ResourceManager* resources;
        nubraui::drawbot::DrawSupplier* supplier;
    };
    std::vector<Asked> asked;
    auto picture = std::make_shared<UI_Picture>();
    popup.SetItemImageFunction([&](UI_PictureSupplyMessage* message, int item) {
        EXPECT_EQ(message->GetControl(), &popup);
        asked.push_back({item, message->GetScaleFactor(), message->GetResourceManager(), message->GetDrawSupplier()});
        message->SetImage(picture);
    });
    EXPECT_EQ(popup.GetItemPicture(0, 2), nullptr);
    EXPECT_EQ(popup.GetItemPicture(1, 2), picture);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].item, 1);
    EXPECT_EQ(asked[0].scale, 2);
    EXPECT_EQ(asked[0].resources, &resources);
    EXPECT_EQ(asked[0].supplier, supplier);
    popup.RemoveAllItems();
    popup.AddItem(u"plain again");
    EXPECT_EQ(popup.GetItemPicture(0, 1), nullptr) << "the custom icons went with the items";

    popup.SetIconMenuParameter(0, 26);
    popup.SetIconMenuParameter(1, 24);
    popup.SetIconMenuParameter(2, 99);
    EXPECT_EQ(popup.GetIconMenuParameter(UI_PicturePopup::kIconColumnWidth), 26);
    EXPECT_EQ(popup.GetIconMenuParameter(UI_PicturePopup::kIconItemHeight), 24);
    EXPECT_EQ(popup.GetIconMenuParameter(2), 0);

    popup.AddItem(u"second");
    std::vector<double> chosen;
    popup.NotifyWhenChanged([&](UI_ControlChangedMessage* m) { chosen.push_back(m->value); });
    popup.UI_UserChose(0);
    EXPECT_TRUE(popup.AlwaysNotifies()) << "on as made";
    EXPECT_EQ(chosen, (std::vector<double>{0}));
    popup.SetAlwaysNotify(false);
    popup.UI_UserChose(0);
    EXPECT_EQ(chosen.size(), 1u) << "the item shown, chosen again: nothing";
    popup.UI_UserChose(1);
    EXPECT_EQ(chosen, (std::vector<double>{0, 1}));
}

// A static text drawn by the control that holds it (a tree row's read-only
// value, a text button's label) is in the interface's text colour, which
// stands out at either brightness; a colour of its own wins.
TEST(ControlsTest, AStaticTextDrawsInTheInterfacesTextColourUnlessGivenOne)
{
    struct InkRecorder : nubraui::drawbot::RasterDrawbot {
        InkRecorder() : RasterDrawbot(4, 4) {}
        void DrawText(const char16_t*, float, float, float, const nubraui::drawbot::ColorRGBA& color) override
        {
            inks.push_back(color);
        }
        std::vector<nubraui::drawbot::ColorRGBA> inks;
    };
    // Each test runs in a process of its own: the installed colour stays here.
    nubraui::ui::InstallThemeColor(nubraui::ui::kListText, {0.85f, 0.85f, 0.85f, 1}, {0.15f, 0.15f, 0.15f, 1});
    const double brightness = nubraui::ui::GetThemeBrightness();
    for (double level : {0.0, 1.0}) {
        SCOPED_TRACE(level);
        nubraui::ui::SetThemeBrightness(level);
        const nubraui::drawbot::ColorRGBA theme = nubraui::ui::GetColor(nubraui::ui::kListText);
        UI_StaticText text(u"None");
        text.SetFrame({0, 0, 90, 18});
        InkRecorder plain;
        text.UI_Draw(plain);
        ASSERT_EQ(plain.inks.size(), 1u);
        EXPECT_FLOAT_EQ(plain.inks[0].red, theme.red);
        EXPECT_FLOAT_EQ(plain.inks[0].green, theme.green);
        EXPECT_FLOAT_EQ(plain.inks[0].blue, theme.blue);
        EXPECT_FLOAT_EQ(plain.inks[0].alpha, 1);
        if (level == 0.0)
            EXPECT_GT(plain.inks[0].red + plain.inks[0].green + plain.inks[0].blue, 1.5f)
                << "light text on the dark interface";
        text.SetEnabled(false);
        InkRecorder disabled;
        text.UI_Draw(disabled);
        ASSERT_EQ(disabled.inks.size(), 1u);
        EXPECT_FLOAT_EQ(disabled.inks[0].alpha, 0.5f);
        text.SetEnabled(true);
        text.SetTextColor({1, 0, 0, 1});
        InkRecorder own;
        text.UI_Draw(own);
        ASSERT_EQ(own.inks.size(), 1u);
        EXPECT_FLOAT_EQ(own.inks[0].red, 1);
        EXPECT_FLOAT_EQ(own.inks[0].green, 0);
    }
    nubraui::ui::SetThemeBrightness(brightness);
}

} // namespace

namespace {

// A screen side that counts what it is asked to repaint.
class CountingPeer : public nubraui::ui::SubViewPeer {
public:
    void PeerInvalidate(const nubraui::ui::RectF*) override { ++invalidated; }
    void PeerUpdateNow() override {}
    void PeerInstallTimer(int, double, bool) override {}
    void PeerRemoveTimer(int) override {}
    void PeerGainKeyboardFocus() override {}
    bool PeerIsShown() const override { return true; }
    nubraui::ui::PointF PeerGlobalToLocal(nubraui::ui::PointF global) const override { return global; }
    nubraui::ui::PointF PeerGlobalMousePosition() const override { return {}; }
    int invalidated = 0;
};

// A text drawn by a panel's control tree (no screen side of its own) that
// changes its words repaints the panel holding the tree: the control tree
// sits in a scroll view inside the panel, which alone has a screen side.
TEST(ControlsTest, AChangedControlWithoutAScreenSideRepaintsThePanelThatDrawsIt)
{
    nubraui::ui::UI_SubView panel;
    nubraui::ui::UI_ScrollView scroll;
    scroll.UI_SetParent(&panel);
    auto tree = std::make_shared<UI_View>();
    scroll.SetContent(tree.get());
    auto group = std::make_shared<UI_View>();
    tree->AppendChild(group);
    auto title = std::make_shared<UI_StaticText>(u"Untitled-1");
    group->AppendChild(title);
    CountingPeer peer;
    panel.UI_SetPeer(&peer);

    title->SetText(u"movie1.xks");
    EXPECT_EQ(peer.invalidated, 1);
    title->SetText(u"movie1.xks");
    EXPECT_EQ(peer.invalidated, 1) << "no change, no repaint";
    // A control with a screen side of its own tells that side instead.
    struct Syncing : ViewPeer {
        void PeerSync() override { ++synced; }
        int synced = 0;
    } own;
    title->SetViewPeer(&own);
    title->SetText(u"other.xks");
    EXPECT_EQ(own.synced, 1);
    EXPECT_EQ(peer.invalidated, 1);
    title->SetViewPeer(nullptr);
    panel.UI_SetPeer(nullptr);
    scroll.SetContent(nullptr);
}

} // namespace
