#include "TarvelDialogs/ListManagerDialog.h"

#include <string>

#include "TarvelDialogs/NumberedName.h"
#include "Utility/Localizer.h"
#include "nubraui/controls/Controls.h"

namespace tarvel::model {

using controls::ItemTreeNode;

namespace {

CString Localized(const char* key)
{
    return CString(LoadLocalizedText(key));
}

ValueItem* AsItem(ItemTreeNode* node)
{
    return dynamic_cast<ValueItem*>(node);
}

} // namespace

bool ListManagerDialogModel::IsEditable() const
{
    return IsType(ValueInfo::kValueTypeArray) || IsType(ValueInfo::kValueTypeObject) ||
           IsType(ValueInfo::kValueTypeList);
}

void ListManagerDialogModel::Initialize()
{
    columnNames.clear();
    if (IsType(ValueInfo::kValueTypeArray))
        columnNames = {CString(), Localized("$$$/IDS_VALUE=Value")};
    else if (IsType(ValueInfo::kValueTypeObject))
        columnNames = {Localized("$$$/IDS_NAME=Name"), Localized("$$$/IDS_VALUE=Value")};
    else if (IsType(ValueInfo::kValueTypeList))
        columnNames = {Localized("$$$/IDS_VALUE=Value")};
    else
        return;  // nothing of another type is shown or changed
    for (int i = 0; i < workingCopy.GetCount(); ++i) {
        const CString value = workingCopy.GetValue(i);
        const CString first = IsType(ValueInfo::kValueTypeObject) ? workingCopy.GetName(i) : value;
        items.push_back(new ValueItem({first, value}));
    }
    UpdateLineNumbers(0, static_cast<int>(items.size()) - 1);
    if (IsType(ValueInfo::kValueTypeList) && !items.empty()) {
        const int index = workingCopy.m_listIndex;
        if (index >= 0 && index < static_cast<int>(items.size()))
            defaultElement = items[index];
        else
            m_keepStoredIndex = true;
    }
}

void ListManagerDialogModel::UpdateLineNumbers(int first, int last)
{
    if (!IsType(ValueInfo::kValueTypeArray) || last < 0)
        return;
    for (int i = std::max(first, 0); i <= last && i < static_cast<int>(items.size()); ++i)
        if (ValueItem* item = AsItem(items[i]))
            item->SetText(0, CString(std::to_string(i).c_str()));
}

void ListManagerDialogModel::SetDefaultElement(ItemTreeNode* item)
{
    defaultElement = item;
    m_keepStoredIndex = false;
}

bool ListManagerDialogModel::ValidateAndApply()
{
    ValueInfo& target = *targetValue;
    if (!IsEditable()) {
        target = workingCopy;
        return true;
    }
    const int32_t storedIndex = workingCopy.m_listIndex;
    target.SetType(workingCopy.m_valueType);
    for (ItemTreeNode* node : items) {
        const ValueItem* item = AsItem(node);
        if (!item || item->GetCount() < 2)
            continue;
        if (IsType(ValueInfo::kValueTypeArray))
            target.AddValue(item->GetText(1), ValueInfo::kValueTypeDefault);
        else if (IsType(ValueInfo::kValueTypeObject))
            target.AddValue(item->GetText(0), item->GetText(1), ValueInfo::kValueTypeDefault);
        else
            target.AddValue(item->GetText(0), ValueInfo::kValueTypeDefault);
    }
    if (IsType(ValueInfo::kValueTypeList)) {
        const int index = IndexOf(defaultElement);
        target.m_listIndex = m_keepStoredIndex ? storedIndex : index < 0 ? 0 : index;
    }
    return true;
}

ItemTreeNode* ListManagerDialogModel::DoAdd(ItemTreeNode* selected)
{
    if (!IsEditable())
        return nullptr;
    CString name = Localized("$$$/private/IDS_NAME1=varName");
    const CString value = Localized("$$$/private/IDS_VALUE1=defaultValue");
    const int selectedIndex = IndexOf(selected);
    const int place = selectedIndex < 0 ? 0 : selectedIndex + 1;
    if (IsType(ValueInfo::kValueTypeObject) && selectedIndex >= 0) {
        const ValueItem* item = AsItem(selected);
        if (item && item->GetCount() > 0 && !item->GetText(0).IsEmpty()) {
            const std::u16string next = TryAddOne(item->GetText(0).Str());
            if (!next.empty())
                name = CString(next.c_str());
        }
    }
    auto* item = new ValueItem(IsType(ValueInfo::kValueTypeObject) ? std::vector<CString>{name, value}
                                                                    : std::vector<CString>{value, value});
    items.insert(items.begin() + place, item);
    UpdateLineNumbers(place, static_cast<int>(items.size()) - 1);
    return item;
}

void ListManagerDialogModel::DoDelete(ItemTreeNode* item)
{
    const int index = IndexOf(item);
    if (index < 0)
        return;
    if (defaultElement == item)
        defaultElement = nullptr;
    CollectionManagerDialogModel::DoDelete(item);
    UpdateLineNumbers(index, static_cast<int>(items.size()) - 1);
}

bool ListManagerDialogModel::DoMoveDown(ItemTreeNode* item)
{
    const int index = IndexOf(item);
    if (!CollectionManagerDialogModel::DoMoveDown(item))
        return false;
    UpdateLineNumbers(index, index + 1);
    return true;
}

bool ListManagerDialogModel::DoMoveUp(ItemTreeNode* item)
{
    const int index = IndexOf(item);
    if (!CollectionManagerDialogModel::DoMoveUp(item))
        return false;
    UpdateLineNumbers(index - 1, index);
    return true;
}

} // namespace tarvel::model

namespace tarvel::dialogs {

using namespace nubraui::controls;
using controls::ItemTreeNode;

namespace {

// The width of the check box icon at a List row's left.
constexpr float kCheckBoxZone = 22;

} // namespace

ListManagerDialog::ListManagerDialog(model::ListManagerDialogModel* model)
    : CollectionManagerDialog(model), m_listModel(model)
{
    m_reloadOnChange = model->IsType(ValueInfo::kValueTypeArray);
}

ListManagerDialog::~ListManagerDialog() = default;

void ListManagerDialog::InitControls()
{
    CollectionManagerDialog::InitControls();
    if (!m_tree || !m_listModel->IsType(ValueInfo::kValueTypeArray) || m_tree->GetNumberOfColumns() < 2)
        return;
    m_tree->SetDrawGridLines(true, true);
    const float width = m_tree->GetFrame().width;
    m_tree->SetColumnWidth(0, width / 3 - 10);
    m_tree->SetColumnWidth(1, width - width / 3 - 15);
}

void ListManagerDialog::OnRowSingleClickDown(Row* row, PointF point, uint8_t modifiers, unsigned column)
{
    if (row && m_tree && m_listModel->IsType(ValueInfo::kValueTypeList) &&
        point.x - row->GetCellRect(0).x < kCheckBoxZone) {
        m_listModel->SetDefaultElement(m_tree->GetItemTreeNode(row));
        m_tree->Redraw();
        return;
    }
    CollectionManagerDialog::OnRowSingleClickDown(row, point, modifiers, column);
}

controls::ItemTreeController* ListManagerDialog::CreateItemTreeController()
{
    if (m_listModel->IsType(ValueInfo::kValueTypeList))
        return new ListItemTreeController(this, m_tree.get(), m_listModel);
    return new controls::ItemTreeController(this);
}

void ListManagerDialog::ReloadTree(ItemTreeNode* node)
{
    if (!m_tree)
        return;
    ShowItems();
    if (node && m_model->IndexOf(node) >= 0)
        SelectAndReveal(node);
    else if (!m_model->items.empty())
        SelectAndReveal(m_model->items.front());
}

int ListManagerDialog::GetNextEditableCell(bool)
{
    const uint32_t columns = m_tree ? m_tree->GetNumberOfColumns() : 0;
    if (columns < 2)
        return 0;
    return m_listModel->IsType(ValueInfo::kValueTypeArray) || m_model->fixedElements || m_currentEditColumn == 0 ? 1
                                                                                                                : 0;
}

bool ListManagerDialog::CheckAndEditCell(Row* row, unsigned column)
{
    if (!row || (m_listModel->IsType(ValueInfo::kValueTypeArray) && column == 0))
        return false;
    if (m_model->fixedElements && m_tree && m_tree->GetNumberOfColumns() == 2)
        column = 1;
    return CollectionManagerDialog::CheckAndEditCell(row, column);
}

ListItemTreeController::ListItemTreeController(controls::ItemTreeContainer* container, controls::ItemTree*,
                                               model::ListManagerDialogModel* model)
    : ItemTreeController(container), m_model(model)
{
    InitializePngIcon();
}

void ListItemTreeController::InitializePngIcon()
{
    m_unchecked = GetIcon("ListDefaultOff");
    m_checked = GetIcon("ListDefaultOn");
}

nubraui::drawbot::BufferImageP ListItemTreeController::GetIcon(const char* name)
{
    return controls::GetTreeIcon(name);
}

nubraui::drawbot::BufferImageP ListItemTreeController::GetPngForTreeItem(ItemTreeNode* item, unsigned)
{
    return item && m_model && item == m_model->defaultElement ? m_checked : m_unchecked;
}

int DoListManagerDialog(const ValueInfo& value, ValueInfo& result, bool fixedElements)
{
    auto model = std::make_unique<model::ListManagerDialogModel>(value, result);
    model->fixedElements = fixedElements;
    model->defaultElement = nullptr;
    model->Initialize();
    auto dialog = std::make_unique<ListManagerDialog>(model.get());
    dialog->Launch(u"ListManager", u"", nullptr);
    const int response = dialog->GetResponse();
    dialog.reset();
    model.reset();
    return response == 1 ? 1 : 2;
}

} // namespace tarvel::dialogs
