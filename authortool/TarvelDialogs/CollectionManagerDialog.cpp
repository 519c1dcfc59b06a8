/*
 * Edits a collection value through a private list of rows, so the caller's value changes only when
 * the model applies. The model copies the value, turns its items into heap-allocated row objects
 * and writes their texts back in ValidateAndApply. The dialog shows those same objects in a tree
 * by raw pointer: a button changes the model's list first, then the tree is emptied, refilled and
 * given a selection. Cell edits go straight into the row objects, through two editors shared by
 * the whole table. Because the model owns the rows and the tree merely points at them, the dialog
 * has to be destroyed before the model.
 */
#include "TarvelDialogs/CollectionManagerDialog.h"

#include <algorithm>
#include <utility>

#include "Dialogs/CustomControlAdapters.h"
#include "Utility/CStringZ.h"
#include "nubraui/controls/Controls.h"
#include "ui/UI_TarvelControls_Kesto/Buttons.h"
#include "ui/UI_TarvelControls_Kesto/ControlUtils.h"
#include "ui/UI_TarvelControls_Kesto/TreeCellEditors.h"

namespace tarvel::model {

using controls::ItemTreeNode;

// Keeps the address of `result`, so the caller's object must outlive the model.
CollectionManagerDialogModel::CollectionManagerDialogModel(const ValueInfo& value, ValueInfo& result,
                                                           bool fixedElements)
    : targetValue(&result), workingCopy(value), fixedElements(fixedElements)
{
    // The qualified call runs this class's Initialize; a virtual call made during construction
    // could not reach a derived override either.
    CollectionManagerDialogModel::Initialize();
}

// The row list and column names stay empty until Initialize runs, and `fixedElements` keeps its
// default of false.
CollectionManagerDialogModel::CollectionManagerDialogModel(const ValueInfo& value, ValueInfo& result)
    : targetValue(&result), workingCopy(value)
{
}

CollectionManagerDialogModel::~CollectionManagerDialogModel()
{
    // The list holds owning raw pointers, so a tree still showing these items must have been
    // emptied before this point.
    for (ItemTreeNode* item : items)
        delete item;
}

// Splits the working copy into column names and row objects. The names are rebuilt on a call, but
// rows are appended, so the method expects an empty item list.
void CollectionManagerDialogModel::Initialize()
{
    // The attributes come from the item class when the value has none.
    if (workingCopy.GetCollectionItemAttributeCount() == 0 && ValueInfo::s_fetchCollectionDefinition)
        ValueInfo::s_fetchCollectionDefinition(workingCopy);
    // Read after the fetch above, which may just have supplied the attributes.
    const int columns = workingCopy.GetCollectionItemAttributeCount();
    columnNames.clear();
    for (int c = 0; c < columns; ++c)
        columnNames.push_back(workingCopy.GetCollectionItemAttributeName(c));
    for (int i = 0; i < workingCopy.GetCollectionItemCount(); ++i) {
        // The row takes its own texts; later edits change these and leave the working copy's item
        // values as they were.
        auto* item = new ValueItem;
        for (int c = 0; c < columns; ++c)
            item->AddText(workingCopy.GetCollectionItemAttributeValue(i, c));
        items.push_back(item);
    }
}

bool CollectionManagerDialogModel::ValidateAndApply()
{
    // Writes through the pointer kept since construction. The definition comes from the working
    // copy, the cell texts from the rows as edited.
    ValueInfo& target = *targetValue;
    target = workingCopy;
    target.SetType(workingCopy.m_valueType);
    const int columns = target.GetCollectionItemAttributeCount();
    for (size_t i = 0; i < items.size(); ++i) {
        target.AddCollectionItem();
        const auto* row = dynamic_cast<const ValueItem*>(items[i]);
        // Stops at the shorter of the column count and the row's own texts, since GetText does no
        // bounds check. An item that is not a ValueItem sets no cells.
        for (int c = 0; c < columns && row && static_cast<size_t>(c) < row->GetCount(); ++c)
            target.SetCollectionItemValue(static_cast<int>(i), c, row->GetText(c));
    }
    return true;
}

// The argument is ignored here: the new item goes to the end whatever is selected. The model owns
// the returned item, and a null return means nothing was added.
ItemTreeNode* CollectionManagerDialogModel::DoAdd(ItemTreeNode*)
{
    const int columns = workingCopy.GetCollectionItemAttributeCount();
    if (columns == 0)
        return nullptr;
    // A default that is not empty is used as it is, even when another row already has the same
    // text.
    CString first = workingCopy.GetCollectionItemAttributeDefaultValue(0);
    if (first.IsEmpty()) {
        // The first "<name><n>" no item carries yet, letter case counting.
        const CString name = workingCopy.GetCollectionItemAttributeName(0);
        // With an attribute called "id" and rows "id0" and "id2", the counter stops at 1 and gives
        // "id1", so gaps are filled first. The search ends because a finite list can take only so
        // many names.
        for (int counter = 0;; ++counter) {
            CStringZ candidate;
            candidate.ReplaceInString("$$$/IDS_FIRST_ATTR_VALUE=@0@1", name, CString(std::to_string(counter).c_str()));
            const bool taken = std::any_of(items.begin(), items.end(), [&](const ItemTreeNode* item) {
                const auto* row = dynamic_cast<const ValueItem*>(item);
                return row && row->GetCount() > 0 && row->GetText(0) == candidate;
            });
            if (!taken) {
                first = candidate;
                break;
            }
        }
    }
    auto* item = new ValueItem;
    item->AddText(first);
    for (int c = 1; c < columns; ++c)
        item->AddText(workingCopy.GetCollectionItemAttributeDefaultValue(c));
    items.push_back(item);
    return item;
}

// Gives -1 for null and for an item not in the list. The other methods rely on this to reject a
// missing selection without a test of their own.
int CollectionManagerDialogModel::IndexOf(const ItemTreeNode* item) const
{
    auto it = std::find(items.begin(), items.end(), item);
    return item && it != items.end() ? static_cast<int>(it - items.begin()) : -1;
}

void CollectionManagerDialogModel::DoDelete(ItemTreeNode* item)
{
    // A pointer not found in the list is neither removed nor deleted.
    const int index = IndexOf(item);
    if (index < 0)
        return;
    // Erased before it is deleted, so the list holds no dangling pointer at any moment.
    items.erase(items.begin() + index);
    delete item;
}

// Exchanges two pointers in the list; the items stay where they are in memory, so a caller's
// pointer remains valid after the move.
bool CollectionManagerDialogModel::Swap(ItemTreeNode* item, int offset)
{
    const int index = IndexOf(item);
    const int other = index + offset;
    // The test on `index` is needed by itself: a missing item gives -1, and with offset 1 `other`
    // would be 0, which looks valid.
    if (index < 0 || other < 0 || other >= static_cast<int>(items.size()))
        return false;
    std::swap(items[index], items[other]);
    return true;
}

bool CollectionManagerDialogModel::DoMoveDown(ItemTreeNode* item)
{
    return Swap(item, 1);
}

bool CollectionManagerDialogModel::DoMoveUp(ItemTreeNode* item)
{
    return Swap(item, -1);
}

// The answer depends on the column alone, so a null item is accepted.
bool CollectionManagerDialogModel::GetCellEditType(ItemTreeNode*, unsigned column)
{
    const int c = static_cast<int>(column);
    if (workingCopy.GetCollectionItemAttributeType(c) == ValueInfo::kValueTypeBoolean) {
        editChoices = {CString(u"false"), CString(u"true")};
        return true;
    }
    // When this returns false, `editChoices` still holds the choices of an earlier call; read the
    // list only after true.
    const ValueInfo::StringArray choices = workingCopy.GetCollectionItemAttributeEnumeration(c);
    if (choices.m_count == 0)
        return false;
    editChoices.clear();
    for (const CString& choice : choices)
        editChoices.push_back(choice);
    return true;
}

} // namespace tarvel::model

namespace tarvel::dialogs {

using namespace nubraui::controls;
using controls::ItemTreeNode;

namespace {

constexpr float kMinimumColumnWidth = 100;

void Enable(const std::shared_ptr<UI_PictureButton_Kesto>& button, bool on)
{
    if (button)
        utils::EnableCtrl(*button, on);
}

// The width held back from the columns, smaller the more columns there are: 2 columns give 10 /
// 0.8 + 1 = 13.5, 5 columns give 10 / 2 + 1 = 6. Zero would divide by zero, so both callers check
// the count first.
float ColumnMargin(size_t columns)
{
    return 10.0f / (0.4f * static_cast<float>(columns)) + 1.0f;
}

} // namespace

// The model is borrowed, not owned, and must outlive the dialog.
CollectionManagerDialog::CollectionManagerDialog(model::CollectionManagerDialogModel* model)
    : TarvelIlskDialog(model), m_model(model)
{
}

CollectionManagerDialog::~CollectionManagerDialog()
{
    // The tree may outlive the dialog in the layout's views: it lets go of
    // the editors, the controller and the items first.
    if (m_tree) {
        // Editing ends while the provider and the items are still in place; only then are they
        // taken away.
        m_tree->EndEditCellOfRow();
        m_tree->m_cellEditControlProvider = nullptr;
        m_tree->SetRowPressCallback(nullptr);
        m_tree->SetSizeChangedCallback(nullptr);
        m_tree->EmptyTree();
        m_tree->InitTree(nullptr, true, false, false, false, false, 0);
    }
    // The Tab handler captures this dialog. The editors are shared objects that may live on, so
    // they must drop it here.
    if (m_textEditor)
        m_textEditor->ClearTabListeners();
    if (m_popupEditor)
        m_popupEditor->ClearTabListeners();
}

void CollectionManagerDialog::InitCustomControlMap(CustomControlMap& map)
{
    map["placeholder"] = custom_controls::TreeAdapterFactory;
    map["picture_button"] = custom_controls::PictureButtonAdapterFactory;
}

void CollectionManagerDialog::InitControls()
{
    m_plus = GetNode<UI_PictureButton_Kesto>("UI_PLUS");
    m_minus = GetNode<UI_PictureButton_Kesto>("UI_MINUS");
    m_moveDown = GetNode<UI_PictureButton_Kesto>("UI_MOVEDOWN");
    m_moveUp = GetNode<UI_PictureButton_Kesto>("UI_MOVEUP");
    m_tree = GetNode<controls::ItemTree>("UI_ITEM_TREE");
    for (const auto& button : {m_plus, m_minus, m_moveDown, m_moveUp})
        if (button)
            button->SetWantsKeyboardFocus(true);
    // The tree is stretched before the size callback is set, so this first change of frame does
    // not run TreeResizeListener before the columns exist.
    if (m_tree) {
        if (m_model->fixedElements) {
            for (const auto& button : {m_plus, m_minus, m_moveDown, m_moveUp})
                if (button)
                    button->SetVisible(false);
            StretchOverButtons();
        }
        m_tree->SetSizeChangedCallback([this] { TreeResizeListener(); });
    }
    InitializeTree();
    m_textEditor = std::make_shared<UI_TreeCellTextEdit>(0u, 0);
    m_popupEditor = std::make_shared<UI_TreeCellPopup>(0, false);
    // One handler serves both editors, as Tab moves on in the same way whichever of them is open.
    auto tab = std::make_shared<std::function<void(bool)>>(
        [this](bool backward) { HandleTabKeyForCellEditControl(backward); });
    m_textEditor->NotifyWhenTabKeyPressed(tab);
    m_popupEditor->NotifyWhenTabKeyPressed(tab);
}

// Moves the tree's top edge up to the plus button's and keeps its bottom edge. With the button at
// y 10 and a tree at y 40, 200 high, the band is 30 and the tree becomes 230 high. Once the tops
// are level the band is 0, so repeated calls do nothing.
void CollectionManagerDialog::StretchOverButtons()
{
    if (!m_tree || !m_plus)
        return;
    const float band = m_tree->GetRootFrame().y - m_plus->GetRootFrame().y;
    if (band <= 0)
        return;
    RectF frame = m_tree->GetFrame();
    frame.y -= band;
    frame.height += band;
    m_tree->SetFrame(frame);
}

// Connects controller, columns, callbacks and rows, in that order. The columns need the model's
// names, so the model has to be initialised by now.
void CollectionManagerDialog::InitializeTree()
{
    if (!m_model || !m_tree)
        return;
    m_controller.reset(CreateItemTreeController());
    m_tree->InitTree(m_controller.get(), true, false, false, false, false, 0);
    m_tree->SetSupportNoneSelected(false);
    m_tree->m_cellEditControlProvider = this;
    const size_t n = m_model->columnNames.size();
    m_tree->SetNumberOfColumns(static_cast<uint32_t>(n));
    if (n > 0) {
        UI_MultiColumnTreeHeaderRow* header = m_tree->GetHeaderRow() ? m_tree->GetHeaderRow() : m_tree->CreateHeaderRow();
        const float width = m_tree->GetFrame().width;
        // An equal share less the margin. Two columns in a width of 500 get 250 - 13.5 = 236.5
        // each; five would get 100 - 6 = 94 and are raised to 100, wider together than the tree.
        const float each = std::max(kMinimumColumnWidth, width / static_cast<float>(n) - ColumnMargin(n));
        for (size_t i = 0; i < n; ++i) {
            if (header)
                header->SetColumnTitle(header->GetColumnAt(static_cast<uint32_t>(i)), m_model->columnNames[i].Str());
            m_tree->SetColumnWidth(static_cast<uint32_t>(i), each);
        }
    }
    m_tree->SetRowOpenChangedCallback([this](Row* row, bool open) { OnRowDisclosureChange(row, open); });
    m_tree->SetRowPressCallback([this](Row* row, PointF point, uint8_t modifiers, unsigned column) {
        OnRowSingleClickDown(row, point, modifiers, column);
    });
    ReloadTree(nullptr);
    if (m_model->items.size() >= 10)
        m_tree->CloseAllRows();
    // With no row to select, the button states are set directly.
    if (m_model->items.empty())
        UpdateControls();
}

// The caller takes ownership; InitializeTree puts the result in `m_controller`. It is called from
// InitControls rather than the constructor, so a derived class's override takes effect.
controls::ItemTreeController* CollectionManagerDialog::CreateItemTreeController()
{
    return new controls::ItemTreeController(this);
}

void CollectionManagerDialog::ConnectControls()
{
    auto connect = [](const std::shared_ptr<UI_PictureButton_Kesto>& button, std::function<void()> handler) {
        if (button)
            button->NotifyWhenChanged([handler = std::move(handler)](UI_ControlChangedMessage*) { handler(); });
    };
    connect(m_plus, [this] { OnButtonPlus(); });
    connect(m_minus, [this] { OnButtonMinus(); });
    connect(m_moveDown, [this] { OnButtonMoveDown(); });
    connect(m_moveUp, [this] { OnButtonMoveUp(); });
}

void CollectionManagerDialog::ChangeInitialSize()
{
    // The layout has placed the controls by now.
    if (m_model->fixedElements)
        StretchOverButtons();
}

void CollectionManagerDialog::ChangeInitialFocus()
{
    // With fixed elements the plus button is hidden, so the focus goes to the tree instead.
    if (m_model->fixedElements) {
        if (m_tree)
            m_tree->UI_GainKeyboardFocus(3);
    } else if (m_plus) {
        m_plus->UI_GainKeyboardFocus(3);
    }
}

ItemTreeNode* CollectionManagerDialog::SelectedItem() const
{
    return m_tree ? m_tree->GetSingleSelectedItem() : nullptr;
}

void CollectionManagerDialog::SelectAndReveal(ItemTreeNode* node)
{
    if (!m_tree || !node)
        return;
    m_tree->SelectAndRevealRow(node);
    m_tree->RevealRow(m_tree->GetRow(node));
}

void CollectionManagerDialog::UpdateControls()
{
    ItemTreeNode* selected = SelectedItem();
    const int index = m_model->IndexOf(selected);
    // `index >= 0` also proves that `selected` is not null, so it must stay ahead of the GetParent
    // call. Only rows at the top level count as usable.
    const bool usable = !m_model->items.empty() && index >= 0 && selected->GetParent() == nullptr;
    Enable(m_minus, usable);
    Enable(m_moveDown, usable && index + 1 < static_cast<int>(m_model->items.size()));
    Enable(m_moveUp, usable && index > 0);
}

void CollectionManagerDialog::OnRowSingleClickDown(Row* row, PointF, uint8_t, unsigned column)
{
    CheckAndEditCell(row, column);
}

void CollectionManagerDialog::OnRowDisclosureChange(Row* row, bool)
{
    if (m_tree && row)
        m_tree->SelectRow(row, true, true);
}

void CollectionManagerDialog::HandleSingleClick(ItemTreeNode*)
{
    UpdateControls();
}

void CollectionManagerDialog::HandleDoubleClick(ItemTreeNode*, unsigned)
{
    // Items have no child rows to open or close.
}

void CollectionManagerDialog::HandleEditItem(ItemTreeNode* node, const CString& text, unsigned column)
{
    auto* item = dynamic_cast<model::ValueItem*>(node);
    // Guards SetText, which indexes without a check; a column beyond the row's texts is ignored.
    if (item && column < item->GetCount())
        item->SetText(column, text);
}

// Emptying the tree drops its rows but not the items, which belong to the model and are added
// again at once. Callers select a row afterwards.
void CollectionManagerDialog::ShowItems()
{
    if (!m_tree)
        return;
    m_tree->EmptyTree();
    for (ItemTreeNode* item : m_model->items)
        m_tree->AddOneItem(item, nullptr);
}

// This version ignores its argument and goes back to the first row, even after an add or a move;
// an override may use the node.
void CollectionManagerDialog::ReloadTree(ItemTreeNode*)
{
    if (!m_tree)
        return;
    ShowItems();
    if (!m_model->items.empty())
        SelectAndReveal(m_model->items.front());
}

// The same two editors serve all cells, so their contents are replaced on each call. The popup is
// chosen when the model offers choices for the column, otherwise the text field.
std::shared_ptr<UI_InteractiveControlView> CollectionManagerDialog::GetEditControl(Row* row, uint32_t column)
{
    ItemTreeNode* item = m_tree ? m_tree->GetItemTreeNode(row) : nullptr;
    const CString text = item ? CString(item->GetLabel(column).c_str()) : CString();
    if (m_popupEditor && m_model->GetCellEditType(item, column)) {
        m_popupEditor->RemoveAllItems();
        for (const CString& choice : m_model->editChoices)
            m_popupEditor->AddItem(choice.Str());
        // An empty cell selects no choice in the popup.
        if (!text.IsEmpty())
            utils::SetStringValue(*m_popupEditor, text);
        return m_popupEditor;
    }
    if (!m_textEditor)
        return nullptr;
    m_textEditor->SetText(text.Str());
    m_textEditor->SetSelection(0, -1);
    return m_textEditor;
}

// Tells the editors apart by address; a control that is neither of them, or null, gives an empty
// text.
std::u16string CollectionManagerDialog::GetEditControlValue(UI_InteractiveControlView* control)
{
    if (control && control == m_textEditor.get())
        return m_textEditor->GetText();
    if (control && control == m_popupEditor.get()) {
        CString value;
        utils::GetStringValue(*m_popupEditor, value);
        return value.Str();
    }
    return {};
}

// Wraps within the column range: of three columns, forward from 2 gives 0 and backward from 0
// gives 2. Without columns the backward result is -1, which the Tab handler rejects.
int CollectionManagerDialog::GetNextEditableCell(bool backward)
{
    const int columns = m_tree ? static_cast<int>(m_tree->GetNumberOfColumns()) : 0;
    if (backward)
        return m_currentEditColumn - 1 >= 0 ? m_currentEditColumn - 1 : columns - 1;
    return m_currentEditColumn + 1 < columns ? m_currentEditColumn + 1 : 0;
}

bool CollectionManagerDialog::CheckAndEditCell(Row* row, unsigned column)
{
    // Rows with children are not edited, and a null row is refused, so callers may pass the result
    // of a failed lookup.
    if (!row || !m_tree || !row->GetChildRows().empty())
        return false;
    // Recorded before editing starts, because the next Tab is counted from this column.
    m_currentEditColumn = static_cast<int>(column);
    m_tree->EditCellOfRow(row, column);
    return true;
}

void CollectionManagerDialog::HandleTabKeyForCellEditControl(bool backward)
{
    if (!m_tree)
        return;
    const int c = GetNextEditableCell(backward);
    if (c < 0)
        return;
    ItemTreeNode* selected = SelectedItem();
    // A column further on in the direction of travel means the same row. Otherwise the column
    // wrapped and the row must change: from column 2 of 3, forward gives 0, which is not greater
    // than 2. With a single column the result equals the current one, so each Tab changes the row.
    if ((backward && c < m_currentEditColumn) || (!backward && c > m_currentEditColumn)) {
        CheckAndEditCell(selected ? m_tree->GetRow(selected) : nullptr, static_cast<unsigned>(c));
        return;
    }
    const std::vector<ItemTreeNode*>& items = m_model->items;
    if (items.empty())
        return;
    const int count = static_cast<int>(items.size());
    const int index = m_model->IndexOf(selected);
    // Without a selected item the walk starts at the near end. Otherwise `count` is added before
    // the modulo to keep the backward step from going negative: from row 0 of 4, (0 + 3) % 4 is 3.
    int next;
    if (index < 0)
        next = backward ? count - 1 : 0;
    else
        next = backward ? (index + count - 1) % count : (index + 1) % count;
    SelectAndReveal(items[next]);
    CheckAndEditCell(m_tree->GetRow(items[next]), static_cast<unsigned>(c));
}

// Spreads the change in width equally over the columns, so differences between them survive until
// one reaches the minimum.
void CollectionManagerDialog::TreeResizeListener()
{
    if (!m_tree)
        return;
    if (m_model->fixedElements)
        StretchOverButtons();
    const uint32_t n = m_tree->GetNumberOfColumns();
    if (n == 0)
        return;
    const float margin = ColumnMargin(n);
    float total = 0;
    for (uint32_t i = 0; i < n; ++i)
        total += m_tree->GetColumnWidth(i);
    // Negative when the tree shrank. Columns of 120 and 300 in a tree 313.5 wide give (313.5 -
    // 13.5 - 420) / 2 = -60.
    float share = (m_tree->GetFrame().width - margin - total) / static_cast<float>(n);
    float deficit = 0;
    uint32_t pinned = 0;
    for (uint32_t i = 0; i < n; ++i) {
        float width = m_tree->GetColumnWidth(i) + share;
        // In that example the first column would be 60: it is set to 100 and leaves a deficit of
        // 40, while the second becomes 240.
        if (width <= kMinimumColumnWidth) {
            deficit += kMinimumColumnWidth - width;
            width = kMinimumColumnWidth;
            ++pinned;
        }
        m_tree->SetColumnWidth(i, width);
    }
    // The columns above the minimum give up what the pinned ones lacked.
    while (deficit > 0 && pinned < n) {
        // Here the second column gives up 40 / 1 and ends at 200, so the two fill 300 again. A new
        // deficit arises only when another column is pinned, so the pinned count grows with each
        // further pass and the loop ends, at the latest with all columns at the minimum.
        share = deficit / static_cast<float>(n - pinned);
        deficit = 0;
        pinned = 0;
        for (uint32_t i = 0; i < n; ++i) {
            float width = m_tree->GetColumnWidth(i);
            if (width <= kMinimumColumnWidth) {
                ++pinned;
                continue;
            }
            width -= share;
            if (width <= kMinimumColumnWidth) {
                deficit += kMinimumColumnWidth - width;
                width = kMinimumColumnWidth;
                ++pinned;
            }
            m_tree->SetColumnWidth(i, width);
        }
    }
}

void CollectionManagerDialog::OnButtonPlus()
{
    // Null when the collection has no columns; the tree is then left alone.
    ItemTreeNode* node = m_model->DoAdd(SelectedItem());
    if (!node)
        return;
    if (m_reloadOnChange) {
        ReloadTree(node);
        return;
    }
    // The rows follow the items' order; the new row is selected and shown.
    ShowItems();
    SelectAndReveal(node);
}

void CollectionManagerDialog::OnButtonMinus()
{
    ItemTreeNode* selected = SelectedItem();
    const int index = m_model->IndexOf(selected);
    if (index < 0)
        return;
    const int count = static_cast<int>(m_model->items.size());
    // Chosen before the deletion, while the index still holds: the following row, else the one
    // before, else null when the last remaining item goes.
    ItemTreeNode* neighbour = index + 1 < count ? m_model->items[index + 1] : index > 0 ? m_model->items[index - 1]
                                                                                       : nullptr;
    // The row goes before its item.
    if (m_tree) {
        m_tree->EndEditCellOfRow();
        m_tree->EmptyTree();
    }
    m_model->DoDelete(selected);
    if (m_reloadOnChange) {
        ReloadTree(neighbour);
    } else {
        ShowItems();
        SelectAndReveal(neighbour);
    }
    // No row is left to select, so the buttons are brought up to date here.
    if (!neighbour)
        UpdateControls();
}

void CollectionManagerDialog::OnButtonMoveDown()
{
    MoveSelected(true);
}

void CollectionManagerDialog::OnButtonMoveUp()
{
    MoveSelected(false);
}

// The model changes first and refuses at either end of the list, in which case the tree is not
// rebuilt.
void CollectionManagerDialog::MoveSelected(bool down)
{
    ItemTreeNode* selected = SelectedItem();
    if (!selected || !(down ? m_model->DoMoveDown(selected) : m_model->DoMoveUp(selected)))
        return;
    if (m_reloadOnChange) {
        ReloadTree(selected);
        return;
    }
    ShowItems();
    // Rebuilding lost the selection. The item's pointer is still valid after the swap, so the same
    // item is selected at its new place.
    SelectAndReveal(selected);
    // Moved down, the row now above it comes into view too.
    const int index = m_model->IndexOf(selected);
    if (down && index > 0 && m_tree)
        m_tree->RevealRow(m_tree->GetRow(m_model->items[index - 1]));
}

// Builds the model first, as the dialog borrows it. `result` is written by the model's
// ValidateAndApply, not here.
int DoCollectionManagerDialog(const ValueInfo& value, ValueInfo& result, bool fixedElements)
{
    auto model = std::make_unique<model::CollectionManagerDialogModel>(value, result, fixedElements);
    auto dialog = std::make_unique<CollectionManagerDialog>(model.get());
    dialog->Launch(u"CollectionManager", u"", nullptr);
    const int response = dialog->GetResponse();
    // The dialog goes first: its destructor empties the tree, which still points at items the
    // model is about to delete.
    dialog.reset();
    model.reset();
    // Any response other than 1 is reported as 2.
    return response == 1 ? 1 : 2;
}

} // namespace tarvel::dialogs
