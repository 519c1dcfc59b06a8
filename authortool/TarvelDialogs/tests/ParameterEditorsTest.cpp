// The collection and list editors of component parameter values: their
// models (new names, edit types, write-back, the list's default element)
// and the dialogs through the layout engine's scripted modal runs (the
// buttons, cell editing, the Tab walk, the column widths, Cancel).
#include "TarvelDialogs/CollectionManagerDialog.h"
#include "TarvelDialogs/ListManagerDialog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Dialogs/tests/DialogTestSupport.h"
#include "nubraui/controls/Controls.h"
#include "nubraui/ui/Input.h"
#include "ui/UI_TarvelControls_Kesto/Buttons.h"
#include "ui/UI_TarvelControls_Kesto/TreeCellEditors.h"

namespace {

using namespace nubraui::controls;
using tarvel::controls::ItemTree;
using tarvel::controls::ItemTreeNode;
using tarvel::dialogs::CollectionManagerDialog;
using tarvel::dialogs::ListManagerDialog;
using tarvel::model::CollectionManagerDialogModel;
using tarvel::model::ListManagerDialogModel;
using tarvel::model::ValueItem;

// Reads up to the first null character, so a text with an embedded null would be cut there.
std::string U8(const std::u16string& text)
{
    return CString(text.c_str()).ToUtf8();
}

// Holds plain pointers, so the texts must outlive the struct; the tests pass string literals.
struct Attribute {
    const char16_t* name;
    const char16_t* defaultValue;
    ValueInfo::ValueType type;
    const char16_t* enumeration;
};

// Rows may be shorter than the attribute list, and cells they leave out are not set here. An empty
// row still adds an item, so Collection({}, {{}, {}}) has two items and no columns.
ValueInfo Collection(const std::vector<Attribute>& attributes, const std::vector<std::vector<const char16_t*>>& rows)
{
    ValueInfo value;
    value.SetType(ValueInfo::kValueTypeCollection);
    for (const Attribute& a : attributes)
        value.AddCollectionItemAttribute(a.name, a.defaultValue, a.type, a.enumeration, false);
    for (size_t i = 0; i < rows.size(); ++i) {
        value.AddCollectionItem();
        for (size_t c = 0; c < rows[i].size(); ++c)
            value.SetCollectionItemValue(static_cast<int>(i), static_cast<int>(c), rows[i][c]);
    }
    return value;
}

// The name of a pair is used for an Object alone. Arrays and lists drop it, which is why their
// callers pass u"". The index is stored for every type, though it has a meaning just for a List.
ValueInfo Elements(ValueInfo::ValueType type, const std::vector<std::pair<const char16_t*, const char16_t*>>& elements,
                   int index = 0)
{
    ValueInfo value;
    value.SetType(type);
    for (const auto& [name, text] : elements) {
        if (type == ValueInfo::kValueTypeObject)
            value.AddValue(name, text, ValueInfo::kValueTypeString);
        else
            value.AddValue(text, ValueInfo::kValueTypeString);
    }
    value.m_listIndex = index;
    return value;
}

// The rows of a model as "a|b" texts.
std::vector<std::string> Rows(const std::vector<ItemTreeNode*>& items)
{
    std::vector<std::string> rows;
    for (ItemTreeNode* node : items) {
        // A node that is not a ValueItem gives an empty text instead of being skipped, so the
        // number of texts still equals the number of nodes.
        const auto* item = dynamic_cast<const ValueItem*>(node);
        std::string row;
        for (size_t c = 0; item && c < item->GetCount(); ++c)
            row += (c ? "|" : "") + item->GetText(c).ToUtf8();
        rows.push_back(row);
    }
    return rows;
}

// The reverse of the builder above, for comparing results: a value with names reads as "n=2", one
// without as "c".
std::vector<std::string> Elements(const ValueInfo& value)
{
    std::vector<std::string> texts;
    for (int i = 0; i < value.GetCount(); ++i)
        texts.push_back((value.HasNames() ? value.GetName(i).ToUtf8() + "=" : std::string()) + value.GetValue(i).ToUtf8());
    return texts;
}

// The flag is set before Initialize, so whatever is built there can already depend on it. The
// model writes to result in ValidateAndApply, so result has to outlive the returned model.
std::unique_ptr<ListManagerDialogModel> ListModel(const ValueInfo& value, ValueInfo& result, bool fixed = false)
{
    auto model = std::make_unique<ListManagerDialogModel>(value, result);
    model->fixedElements = fixed;
    model->Initialize();
    return model;
}

// ----- Models

TEST(CollectionManagerModel, NewItemsTakeTheFirstFreeNumberedNameOrTheDefault)
{
    // The first column has the default under test. The second has the default 7, which is why
    // every expected row ends in "|7".
    struct Case {
        const char16_t* firstDefault;
        std::vector<std::vector<const char16_t*>> rows;
        const char* added;
    };
    // With no default, the name is the column's name plus the lowest number not in use: label0 and
    // label1 taken gives label2, while label1 alone leaves 0 free and gives label0.
    const Case cases[] = {
        {u"", {{u"label0", u"x"}, {u"label1", u"y"}}, "label2"},
        {u"", {{u"label1", u"y"}}, "label0"},
        {u"", {{u"Label0", u"y"}}, "label0"},  // letter case counts
        {u"", {}, "label0"},
        {u"Item", {{u"Item", u"y"}}, "Item"},  // a default repeats
    };
    for (const Case& c : cases) {
        ValueInfo result;
        CollectionManagerDialogModel model(
            Collection({{u"label", c.firstDefault, ValueInfo::kValueTypeString, u""},
                        {u"data", u"7", ValueInfo::kValueTypeNumber, u""}},
                       c.rows),
            result, false);
        ItemTreeNode* added = model.DoAdd(nullptr);
        ASSERT_NE(added, nullptr);
        EXPECT_EQ(model.items.back(), added) << "appended";
        EXPECT_EQ(Rows({added}), std::vector<std::string>{std::string(c.added) + "|7"}) << c.added;
    }
    // Two items exist but no attribute does, so a new row would have no cell to fill and DoAdd
    // returns null.
    ValueInfo result;
    CollectionManagerDialogModel empty(Collection({}, {{}, {}}), result, false);
    EXPECT_EQ(empty.DoAdd(nullptr), nullptr) << "no columns, nothing added";
}

TEST(CollectionManagerModel, BooleanAndEnumeratedAttributesArePopups)
{
    ValueInfo result;
    // The enumeration "x,y" on the Boolean column must be ignored in favour of false and true. In
    // the second column the blanks around the entries are trimmed and the empty entry between the
    // commas is dropped.
    CollectionManagerDialogModel model(Collection({{u"on", u"true", ValueInfo::kValueTypeBoolean, u"x,y"},
                                                   {u"kind", u"a", ValueInfo::kValueTypeString, u" a , , b "},
                                                   {u"text", u"", ValueInfo::kValueTypeString, u""}},
                                                  {}),
                                       result, false);
    // A true return means a popup, and editChoices is filled as a side effect. The node is null
    // here because the column alone decides.
    ASSERT_TRUE(model.GetCellEditType(nullptr, 0));
    EXPECT_EQ(model.editChoices, (std::vector<CString>{u"false", u"true"}));
    ASSERT_TRUE(model.GetCellEditType(nullptr, 1));
    EXPECT_EQ(model.editChoices, (std::vector<CString>{u"a", u"b"}));
    // False means a text field. The choices of the previous call stay in place, so editChoices may
    // be read just after a true return.
    EXPECT_FALSE(model.GetCellEditType(nullptr, 2));
    EXPECT_EQ(model.editChoices, (std::vector<CString>{u"a", u"b"})) << "a text field leaves the choices";
}

TEST(CollectionManagerModel, WriteBackTakesTheRowsInOrderAndOnlyOnApply)
{
    const ValueInfo value =
        Collection({{u"label", u"", ValueInfo::kValueTypeString, u""}, {u"data", u"0", ValueInfo::kValueTypeNumber, u""}},
                   {{u"a", u"1"}, {u"b", u"2"}});
    ValueInfo result;
    CollectionManagerDialogModel model(value, result, false);
    EXPECT_EQ(Rows(model.items), (std::vector<std::string>{"a|1", "b|2"}));
    // The rows go from a, b to b, a. The next two calls fail because b is now first and a last.
    // DoAdd then gives b, a, label0, and deleting items[1] removes a, which leaves b, label0.
    ASSERT_TRUE(model.DoMoveUp(model.items[1]));
    EXPECT_FALSE(model.DoMoveUp(model.items[0]));
    EXPECT_FALSE(model.DoMoveDown(model.items[1]));
    model.DoAdd(nullptr);
    model.DoDelete(model.items[1]);
    // A default constructed result still has the default type, so this shows that moving, adding
    // and deleting touch the model's rows and not the caller's value.
    EXPECT_EQ(result.m_valueType, ValueInfo::kValueTypeDefault) << "nothing before OK";
    ASSERT_TRUE(model.ValidateAndApply());
    ASSERT_EQ(result.m_valueType, ValueInfo::kValueTypeCollection);
    ASSERT_EQ(result.GetCollectionItemAttributeCount(), 2);
    ASSERT_EQ(result.GetCollectionItemCount(), 2);
    EXPECT_EQ(result.GetCollectionItemValue(0, 0).ToUtf8(), "b");
    EXPECT_EQ(result.GetCollectionItemValue(1, 0).ToUtf8(), "label0");
    // The added row brings the default of the data column with it, not an empty text.
    EXPECT_EQ(result.GetCollectionItemValue(1, 1).ToUtf8(), "0");
}

TEST(ListManagerModel, AddPlacesTheNewElementAfterTheSelectionAndRenumbers)
{
    // The position comes from the selected row, and without a selection the new element goes
    // first.
    struct Case {
        ValueInfo value;
        int selected;  // -1 none
        std::vector<std::string> rows;
    };
    // In the array, the new element takes index 2 and c moves from 2 to 3. In an object, the
    // number at the end of the selected name is raised by one, so item7 gives item8 and x[2] gives
    // x[3]. A name without a number, or no selection, gives varName. A List item holds its text
    // twice in the model.
    const Case cases[] = {
        {Elements(ValueInfo::kValueTypeArray, {{u"", u"a"}, {u"", u"b"}, {u"", u"c"}}), 1,
         {"0|a", "1|b", "2|defaultValue", "3|c"}},
        {Elements(ValueInfo::kValueTypeObject, {{u"item7", u"x"}, {u"z", u"y"}}), 0,
         {"item7|x", "item8|defaultValue", "z|y"}},
        {Elements(ValueInfo::kValueTypeObject, {{u"b", u"x"}}), 0, {"b|x", "varName|defaultValue"}},
        {Elements(ValueInfo::kValueTypeObject, {{u"x[2]", u"x"}}), 0, {"x[2]|x", "x[3]|defaultValue"}},
        {Elements(ValueInfo::kValueTypeObject, {{u"item7", u"x"}}), -1, {"varName|defaultValue", "item7|x"}},
        {Elements(ValueInfo::kValueTypeList, {}), -1, {"defaultValue|defaultValue"}},
    };
    for (const Case& c : cases) {
        ValueInfo result;
        auto model = ListModel(c.value, result);
        ItemTreeNode* selected = c.selected < 0 ? nullptr : model->items[c.selected];
        ASSERT_NE(model->DoAdd(selected), nullptr);
        EXPECT_EQ(Rows(model->items), c.rows);
    }
}

TEST(ListManagerModel, RemovingAndMovingRenumberAnArray)
{
    ValueInfo result;
    auto model = ListModel(Elements(ValueInfo::kValueTypeArray, {{u"", u"a"}, {u"", u"b"}, {u"", u"c"}}), result);
    // Taking out a moves b and c to indexes 0 and 1. Moving b down swaps the values while the
    // index texts stay in order, as they follow the position and not the element.
    model->DoDelete(model->items[0]);
    EXPECT_EQ(Rows(model->items), (std::vector<std::string>{"0|b", "1|c"}));
    ASSERT_TRUE(model->DoMoveDown(model->items[0]));
    EXPECT_EQ(Rows(model->items), (std::vector<std::string>{"0|c", "1|b"}));
    ASSERT_TRUE(model->ValidateAndApply());
    // An array writes its values without the index column, so the order of the rows is all that
    // carries the move.
    EXPECT_EQ(Elements(result), (std::vector<std::string>{"c", "b"}));
}

TEST(ListManagerModel, TheDefaultElementOfAList)
{
    const ValueInfo list = Elements(ValueInfo::kValueTypeList, {{u"", u"a"}, {u"", u"b"}, {u"", u"c"}}, 1);
    // storedIndex goes into the value before the model is built, tick is the row made default
    // afterwards, and written is the index expected in the result.
    struct Case {
        const char* what;
        int storedIndex;
        int tick;          // -1 none
        bool deleteTicked; // the default element goes
        int written;
    };
    // Removing b, the default at index 1, falls back to index 0. Index 7 lies outside the three
    // elements, so no element is the default, yet 7 survives the write unless a row is ticked.
    const Case cases[] = {
        {"kept", 1, -1, false, 1},
        {"ticked", 1, 2, false, 2},
        {"the default removed", 1, -1, true, 0},
        {"a stored index naming no element is written back", 7, -1, false, 7},
        {"unless one is ticked", 7, 0, false, 0},
    };
    for (const Case& c : cases) {
        // Works on a copy, so the stored index of one case does not leak into the next.
        ValueInfo value = list;
        value.m_listIndex = c.storedIndex;
        ValueInfo result;
        auto model = ListModel(value, result);
        // 3 is the number of elements in list. Outside that range the model must hold null and not
        // the nearest row.
        const bool inRange = c.storedIndex >= 0 && c.storedIndex < 3;
        EXPECT_EQ(model->defaultElement, inRange ? model->items[c.storedIndex] : nullptr) << c.what;
        if (c.tick >= 0)
            model->SetDefaultElement(model->items[c.tick]);
        // Needs a default element that is not null; the one case that deletes uses index 1, which
        // is in range.
        if (c.deleteTicked)
            model->DoDelete(model->defaultElement);
        ASSERT_TRUE(model->ValidateAndApply());
        EXPECT_EQ(result.m_valueType, ValueInfo::kValueTypeList);
        EXPECT_EQ(result.m_listIndex, c.written) << c.what;
    }
}

TEST(ListManagerModel, AValueOfAnotherTypeKeepsItsContent)
{
    // A String has no elements to show as rows, so the model has no columns and DoAdd returns
    // null. Applying must still carry the type and text over, or OK on such a value would erase
    // it.
    ValueInfo text;
    text.SetType(ValueInfo::kValueTypeString);
    text.SetValue(u"keep me");
    ValueInfo result;
    auto model = ListModel(text, result);
    EXPECT_TRUE(model->columnNames.empty());
    EXPECT_EQ(model->DoAdd(nullptr), nullptr);
    ASSERT_TRUE(model->ValidateAndApply());
    EXPECT_EQ(result.m_valueType, ValueInfo::kValueTypeString);
    EXPECT_EQ(result.GetValue().ToUtf8(), "keep me");
}

TEST(ListManagerModel, AnObjectWritesNamesAndValues)
{
    ValueInfo result;
    auto model = ListModel(Elements(ValueInfo::kValueTypeObject, {{u"n", u"1"}}), result, true);
    // Column 0 is the name and column 1 the value. Fixed elements do not stop the value from being
    // changed and written.
    dynamic_cast<ValueItem*>(model->items[0])->SetText(1, u"2");
    ASSERT_TRUE(model->ValidateAndApply());
    EXPECT_EQ(Elements(result), (std::vector<std::string>{"n=2"}));
}

// ----- Dialogs

template <class T>
T* Control(UI_Dialog& window, const char* name)
{
    // The cast gives null both for a missing control and for one of another type. EXPECT is used
    // because ASSERT can't return from a function with a result, so the null reaches the caller.
    auto* control = dynamic_cast<T*>(FindViewByID(window, name));
    EXPECT_NE(control, nullptr) << name;
    return control;
}

// Reads the texts the tree shows, while Rows reads those of the model. The loop ends at the first
// null row.
std::vector<std::string> Cells(ItemTree& tree)
{
    std::vector<std::string> rows;
    for (unsigned i = 0; tree.GetTopLevelRow(i); ++i) {
        std::string row;
        for (uint32_t c = 0; c < tree.GetNumberOfColumns(); ++c)
            row += (c ? "|" : "") + U8(tree.GetCellString(tree.GetTopLevelRow(i), c));
        rows.push_back(row);
    }
    return rows;
}

// Compares item nodes, not rows. The result is -1 if nothing is selected or the selected node is
// not at the top level.
int SelectedIndex(ItemTree& tree)
{
    ItemTreeNode* selected = tree.GetSingleSelectedItem();
    for (unsigned i = 0; tree.GetTopLevelRow(i); ++i)
        if (tree.GetItemTreeNode(tree.GetTopLevelRow(i)) == selected)
            return static_cast<int>(i);
    return -1;
}

// Sends a press and a release at the same point, dx from the cell's left edge and 4 below its top.
// A negative dx reaches the area left of the cell. The row must exist, as it is not checked.
void Press(ItemTree& tree, unsigned row, float dx, unsigned column = 0)
{
    const RectF cell = tree.GetTopLevelRow(row)->GetCellRect(column);
    tree.UI_DoMouseEvent(&tree, nubraui::ui::MouseEvent(nubraui::ui::MouseEvent::kPress, 1, 1,
                                                        {cell.x + dx, cell.y + 4}, 0));
    tree.UI_DoMouseEvent(&tree, nubraui::ui::MouseEvent(nubraui::ui::MouseEvent::kRelease, 1, 1,
                                                        {cell.x + dx, cell.y + 4}, 0));
}

// The cell being edited: its row and column, or -1, -1.
std::pair<int, int> EditedCell(ItemTree& tree)
{
    // An editor that exists but is hidden counts as no edit, so its visibility is tested as well
    // as the pointer.
    if (!tree.GetCellEditor() || !tree.GetCellEditor()->IsVisible() || !tree.GetEditRow())
        return {-1, -1};
    for (unsigned i = 0; tree.GetTopLevelRow(i); ++i)
        if (tree.GetTopLevelRow(i) == tree.GetEditRow())
            return {static_cast<int>(i), static_cast<int>(tree.GetEditColumn())};
    return {-1, -1};
}

// Commits the open editor and walks on as Tab or Shift+Tab does.
void Tab(CollectionManagerDialog& dialog, bool backward)
{
    // The commit comes first, so the typed text is stored before the walk moves the editor to
    // another cell. Without an editor just the walk happens.
    if (auto* editor = dialog.GetTree()->GetCellEditor())
        editor->FinishInteractiveChange();
    dialog.HandleTabKeyForCellEditControl(backward);
}

// Shared by several tests and const, as they write to their own result. With label0 and label1
// taken, the next added row is label2. It is built during static initialization, before a test
// creates its TestApp.
const ValueInfo kLabels = Collection(
    {{u"label", u"", ValueInfo::kValueTypeString, u""}, {u"on", u"false", ValueInfo::kValueTypeBoolean, u""}},
    {{u"label0", u"true"}, {u"label1", u"false"}});

TEST(CollectionManagerDialog, ButtonsAddRemoveAndReorderAndOKWritesTheRows)
{
    dialogtest::TestApp app;
    ValueInfo result;
    // The script has to be set up before the modal call, which runs it while the dialog is open
    // and returns after the script has closed it.
    dialogtest::ScriptedRun run([&](UI_Dialog& window) {
        auto* tree = Control<ItemTree>(window, "UI_ITEM_TREE");
        auto* plus = Control<tarvel::UI_PictureButton_Kesto>(window, "UI_PLUS");
        auto* minus = Control<tarvel::UI_PictureButton_Kesto>(window, "UI_MINUS");
        auto* up = Control<tarvel::UI_PictureButton_Kesto>(window, "UI_MOVEUP");
        auto* down = Control<tarvel::UI_PictureButton_Kesto>(window, "UI_MOVEDOWN");
        ASSERT_TRUE(tree && plus && minus && up && down);
        EXPECT_TRUE(plus->IsVisible());
        ASSERT_NE(tree->GetHeaderRow(), nullptr);
        EXPECT_EQ(U8(tree->GetHeaderRow()->GetColumnTitle(tree->GetHeaderRow()->GetColumnAt(1))), "on");
        EXPECT_EQ(Cells(*tree), (std::vector<std::string>{"label0|true", "label1|false"}));
        EXPECT_EQ(SelectedIndex(*tree), 0) << "a row is always selected";
        EXPECT_TRUE(minus->IsEnabled() && down->IsEnabled());
        EXPECT_FALSE(up->IsEnabled());

        // Row 0 is selected, yet the new row goes to the end, unlike in the list editor, which
        // inserts after the selection. The new row becomes the selection, and as the last row it
        // can't move down.
        plus->Click();
        EXPECT_EQ(Cells(*tree), (std::vector<std::string>{"label0|true", "label1|false", "label2|false"}));
        EXPECT_EQ(SelectedIndex(*tree), 2);
        EXPECT_FALSE(down->IsEnabled());
        up->Click();
        EXPECT_EQ(Cells(*tree), (std::vector<std::string>{"label0|true", "label2|false", "label1|false"}));
        EXPECT_EQ(SelectedIndex(*tree), 1);
        // Removes label2 at index 1. Then label1 slides up into index 1 and is selected.
        minus->Click();
        EXPECT_EQ(Cells(*tree), (std::vector<std::string>{"label0|true", "label1|false"}));
        EXPECT_EQ(SelectedIndex(*tree), 1) << "the row after the removed one, else the one before";
        window.RequestDefault();
    });
    EXPECT_EQ(tarvel::dialogs::DoCollectionManagerDialog(kLabels, result, false), 1);
    // Shows that the script ran; otherwise the expectations inside it would be skipped unnoticed.
    EXPECT_EQ(run.Runs(), 1);
    ASSERT_EQ(result.GetCollectionItemCount(), 2);
    EXPECT_EQ(result.GetCollectionItemValue(1, 0).ToUtf8(), "label1");
}

TEST(CollectionManagerDialog, RemovingTheOnlyItemDisablesTheButtonsAndCancelKeepsTheResult)
{
    dialogtest::TestApp app;
    // The result starts with content of another type, so any write on Cancel would show in the
    // last check.
    ValueInfo result = Elements(ValueInfo::kValueTypeArray, {{u"", u"untouched"}});
    dialogtest::ScriptedRun run([&](UI_Dialog& window) {
        auto* tree = Control<ItemTree>(window, "UI_ITEM_TREE");
        auto* minus = Control<tarvel::UI_PictureButton_Kesto>(window, "UI_MINUS");
        ASSERT_TRUE(tree && minus);
        minus->Click();
        EXPECT_TRUE(Cells(*tree).empty());
        // With no row left there is nothing to remove or move, so these three go off while plus
        // stays usable.
        for (const char* name : {"UI_MINUS", "UI_MOVEUP", "UI_MOVEDOWN"})
            EXPECT_FALSE(Control<tarvel::UI_PictureButton_Kesto>(window, name)->IsEnabled()) << name;
        EXPECT_TRUE(Control<tarvel::UI_PictureButton_Kesto>(window, "UI_PLUS")->IsEnabled());
        window.RequestCancel();
    });
    const ValueInfo one = Collection({{u"label", u"", ValueInfo::kValueTypeString, u""}}, {{u"a"}});
    EXPECT_EQ(tarvel::dialogs::DoCollectionManagerDialog(one, result, false), 2);
    EXPECT_EQ(run.Runs(), 1);
    EXPECT_EQ(Elements(result), std::vector<std::string>{"untouched"});
}

TEST(CollectionManagerDialog, CellsAreEditedInPlaceAndTabWrapsBothWays)
{
    dialogtest::TestApp app;
    ValueInfo result;
    // The test builds the model and dialog itself, because the script needs GetTree and the Tab
    // handler. The model is declared first so that it outlives the dialog that points to it.
    tarvel::model::CollectionManagerDialogModel model(kLabels, result, false);
    CollectionManagerDialog dialog(&model);
    dialogtest::ScriptedRun run([&](UI_Dialog&) {
        ItemTree* tree = dialog.GetTree();
        ASSERT_TRUE(tree);
        Press(*tree, 1, 4, 0);
        EXPECT_EQ(EditedCell(*tree), std::make_pair(1, 0));
        auto* text = dynamic_cast<UI_TreeCellTextEdit*>(tree->GetCellEditor());
        ASSERT_TRUE(text);
        EXPECT_EQ(U8(text->GetText()), "label1");
        text->SetText(u"renamed");

        Tab(dialog, false);  // to the Boolean cell: a popup of false, true
        EXPECT_EQ(EditedCell(*tree), std::make_pair(1, 1));
        auto* popup = dynamic_cast<UI_TreeCellPopup*>(tree->GetCellEditor());
        ASSERT_TRUE(popup);
        EXPECT_EQ(popup->GetItems(), (std::vector<std::u16string>{u"false", u"true"}));
        // The popup's value is an index into its items: 0 is false, and the 1 set below is true.
        EXPECT_EQ(popup->GetValue(), 0);
        popup->SetValue(1);
        Tab(dialog, false);  // past the last cell of the last row: the first cell of the first row
        EXPECT_EQ(EditedCell(*tree), std::make_pair(0, 0));
        EXPECT_EQ(SelectedIndex(*tree), 0);
        // Going back from the first cell of the first row wraps to the last cell of the last row.
        Tab(dialog, true);  // and back
        EXPECT_EQ(EditedCell(*tree), std::make_pair(1, 1));
        Tab(dialog, true);
        EXPECT_EQ(EditedCell(*tree), std::make_pair(1, 0));
        // Closes the last open editor before the cells are read. "renamed" and "true" were each
        // committed by the Tab that left their cell.
        tree->GetCellEditor()->FinishInteractiveChange();
        EXPECT_EQ(Cells(*tree), (std::vector<std::string>{"label0|true", "renamed|true"}));
        dialog.TriggerCloseCallback();
    });
    dialog.Launch(u"CollectionManager", u"", nullptr);
    // GetResponse gives 1 for OK and 0 for Cancel, while the Do... functions report Cancel as 2.
    EXPECT_EQ(dialog.GetResponse(), 1);
    ASSERT_EQ(result.GetCollectionItemCount(), 2);
    EXPECT_EQ(result.GetCollectionItemValue(1, 0).ToUtf8(), "renamed");
    EXPECT_EQ(result.GetCollectionItemValue(1, 1).ToUtf8(), "true");
}

TEST(CollectionManagerDialog, FixedElementsHideTheButtonsAndColumnsStayAtLeast100Wide)
{
    dialogtest::TestApp app;
    ValueInfo result;
    tarvel::model::CollectionManagerDialogModel model(
        Collection({{u"a", u"", ValueInfo::kValueTypeString, u""},
                    {u"b", u"", ValueInfo::kValueTypeString, u""},
                    {u"c", u"", ValueInfo::kValueTypeString, u""}},
                   {{u"1", u"2", u"3"}}),
        result, true);
    CollectionManagerDialog dialog(&model);
    dialogtest::ScriptedRun run([&](UI_Dialog& window) {
        ItemTree* tree = dialog.GetTree();
        auto* plus = Control<tarvel::UI_PictureButton_Kesto>(window, "UI_PLUS");
        ASSERT_TRUE(tree && plus);
        for (const char* name : {"UI_PLUS", "UI_MINUS", "UI_MOVEUP", "UI_MOVEDOWN"})
            EXPECT_FALSE(Control<tarvel::UI_PictureButton_Kesto>(window, name)->IsVisible()) << name;
        // Both frames are in root coordinates and so can be compared, with half a unit left for
        // rounding.
        EXPECT_LE(tree->GetRootFrame().y, plus->GetRootFrame().y + 0.5f) << "the tree takes the buttons' band";
        EXPECT_TRUE(tree->UI_HasKeyboardFocus());
        // 150 is too narrow for three columns of 100, so there the minimum wins and the columns
        // are wider than the tree. Going from 900 to 420 also covers shrinking columns that had
        // grown.
        for (float width : {150.0f, 900.0f, 420.0f}) {
            RectF frame = tree->GetFrame();
            frame.width = width;
            tree->SetFrame(frame);
            float total = 0;
            for (uint32_t c = 0; c < 3; ++c) {
                EXPECT_GE(tree->GetColumnWidth(c), 100.0f) << width;
                total += tree->GetColumnWidth(c);
            }
            if (width > 400)
                EXPECT_NEAR(total, width - (10 / 1.2f + 1), 0.5f) << "the columns fill the tree less the margin";
        }
        window.RequestCancel();
    });
    dialog.Launch(u"CollectionManager", u"", nullptr);
    EXPECT_EQ(dialog.GetResponse(), 0) << "cancelled";
}

TEST(CollectionManagerDialog, OpeningOrClosingARowSelectsIt)
{
    dialogtest::TestApp app;
    ValueInfo result;
    // Lives on the stack and is declared before the model, so it is destroyed after it.
    tarvel::model::ValueItem child({CString(u"child"), CString(u"false")});
    tarvel::model::CollectionManagerDialogModel model(kLabels, result, false);
    CollectionManagerDialog dialog(&model);
    dialogtest::ScriptedRun run([&](UI_Dialog& window) {
        ItemTree* tree = dialog.GetTree();
        auto* up = Control<tarvel::UI_PictureButton_Kesto>(window, "UI_MOVEUP");
        ASSERT_TRUE(tree && up);
        model.items[1]->AddChild(&child);
        // The child was added to the model directly, so the tree has to be reloaded before it
        // shows the row as one that can open.
        dialog.ReloadTree(nullptr);
        for (int turn = 0; turn < 2; ++turn) {  // closing, then opening again
            // Puts the selection back on row 0, where up is disabled, so each turn proves that the
            // press itself moved it to row 1.
            tree->SelectRow(tree->GetTopLevelRow(0), true, true);
            ASSERT_EQ(SelectedIndex(*tree), 0);
            const bool wasOpen = tree->GetTopLevelRow(1)->IsOpen();
            Press(*tree, 1, -10);  // the triangle left of the first cell's text
            EXPECT_NE(tree->GetTopLevelRow(1)->IsOpen(), wasOpen);
            EXPECT_EQ(SelectedIndex(*tree), 1) << turn;
            // Row 1 can move up. This shows that the buttons were updated too and not just the
            // highlighted row.
            EXPECT_TRUE(up->IsEnabled()) << turn;
        }
        // Unlinks the stack object before the dialog closes, so the model no longer points to it
        // when both are torn down.
        model.items[1]->ClearChildren();
        window.RequestCancel();
    });
    dialog.Launch(u"CollectionManager", u"", nullptr);
}

TEST(ListManagerDialog, AnArrayRenumbersAndItsIndexIsNeverEdited)
{
    dialogtest::TestApp app;
    ValueInfo result;
    dialogtest::ScriptedRun run([&](UI_Dialog& window) {
        auto* tree = Control<ItemTree>(window, "UI_ITEM_TREE");
        auto* plus = Control<tarvel::UI_PictureButton_Kesto>(window, "UI_PLUS");
        ASSERT_TRUE(tree && plus);
        EXPECT_TRUE(tree->HasGridLines());
        // Selects b, so that plus has a row to insert after; the dialog would otherwise insert
        // after another selection.
        tree->SelectAndRevealRow(tree->GetItemTreeNode(tree->GetTopLevelRow(1)));
        plus->Click();
        EXPECT_EQ(Cells(*tree), (std::vector<std::string>{"0|a", "1|b", "2|defaultValue", "3|c"}));
        EXPECT_EQ(SelectedIndex(*tree), 2);
        Press(*tree, 0, 4, 0);
        EXPECT_EQ(EditedCell(*tree), std::make_pair(-1, -1)) << "the index column";
        // The same row does open an editor in column 1, so the press before was refused for its
        // column and not because it missed.
        Press(*tree, 0, 4, 1);
        EXPECT_EQ(EditedCell(*tree), std::make_pair(0, 1));
        window.RequestDefault();
    });
    const ValueInfo array = Elements(ValueInfo::kValueTypeArray, {{u"", u"a"}, {u"", u"b"}, {u"", u"c"}});
    EXPECT_EQ(tarvel::dialogs::DoListManagerDialog(array, result, false), 1);
    EXPECT_EQ(Elements(result), (std::vector<std::string>{"a", "b", "defaultValue", "c"}));
}

TEST(ListManagerDialog, AFixedObjectEditsValuesOnlyAndAListTicksItsDefault)
{
    dialogtest::TestApp app;
    {
        // The inner block ends the first scripted run before the second is set up, so the two
        // scripts never exist at the same time.
        ValueInfo result;
        dialogtest::ScriptedRun run([&](UI_Dialog& window) {
            auto* tree = Control<ItemTree>(window, "UI_ITEM_TREE");
            ASSERT_TRUE(tree);
            EXPECT_FALSE(Control<tarvel::UI_PictureButton_Kesto>(window, "UI_PLUS")->IsVisible());
            // Names are locked when the elements are fixed, so a press in column 0 moves the edit
            // to column 1 of the same row.
            Press(*tree, 1, 4, 0);
            EXPECT_EQ(EditedCell(*tree), std::make_pair(1, 1)) << "a press on a name edits its value";
            window.RequestCancel();
        });
        const ValueInfo object = Elements(ValueInfo::kValueTypeObject, {{u"a", u"1"}, {u"b", u"2"}});
        EXPECT_EQ(tarvel::dialogs::DoListManagerDialog(object, result, true), 2);
        EXPECT_EQ(result.m_valueType, ValueInfo::kValueTypeDefault) << "Cancel leaves the result";
    }
    ValueInfo result;
    dialogtest::ScriptedRun run([&](UI_Dialog& window) {
        auto* tree = Control<ItemTree>(window, "UI_ITEM_TREE");
        ASSERT_TRUE(tree);
        ASSERT_EQ(tree->GetNumberOfColumns(), 1u);
        // An offset of 6 lands on the check box, while the 40 used below lands on the text right
        // of it. In this single column, the offset decides between ticking and editing.
        Press(*tree, 2, 6, 0);  // on the check box of the third row
        EXPECT_EQ(EditedCell(*tree), std::make_pair(-1, -1)) << "the box edits nothing";
        EXPECT_NE(dynamic_cast<tarvel::dialogs::ListItemTreeController*>(tree->GetController()), nullptr)
            << "a List's rows show the check boxes";
        Press(*tree, 1, 40, 0);
        EXPECT_EQ(EditedCell(*tree), std::make_pair(1, 0)) << "right of the box edits the value";
        window.RequestDefault();
    });
    const ValueInfo list = Elements(ValueInfo::kValueTypeList, {{u"", u"a"}, {u"", u"b"}, {u"", u"c"}}, 0);
    EXPECT_EQ(tarvel::dialogs::DoListManagerDialog(list, result, false), 1);
    // The list started with default 0, so the 2 comes from the press on the third row's box. The
    // texts stay as they were, because the editor opened on b was not changed.
    EXPECT_EQ(result.m_listIndex, 2);
    EXPECT_EQ(Elements(result), (std::vector<std::string>{"a", "b", "c"}));
}

} // namespace
