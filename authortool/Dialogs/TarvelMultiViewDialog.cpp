#include "Dialogs/TarvelMultiViewDialog.h"

#include "Dialogs/CustomControlAdapters.h"
#include "revozodod/UTF.h"

#include <algorithm>
#include <functional>

namespace tarvel::model {

using tarvel::controls::ItemTreeNode;

std::u16string SubViewPageItem::GetLabel(unsigned) const
{
    return m_model && m_model->GetInfo() ? m_model->GetInfo()->m_label.Str() : std::u16string();
}

CString SubViewPageItem::GetLayout() const
{
    return m_model && m_model->GetInfo() ? m_model->GetInfo()->m_layoutName : CString();
}

TarvelMultiViewModel::~TarvelMultiViewModel()
{
    EmptyPageList();
}

void TarvelMultiViewModel::AddPages(const std::vector<SubViewModel*>& models, SubViewPageItem* parent)
{
    for (SubViewModel* model : models)
        AddOnePage(model, parent);
}

void TarvelMultiViewModel::AddPages(const std::vector<SubViewModel*>& models, bool)
{
    for (SubViewModel* model : models) {
        if (!model)
            continue;
        auto* item = new SubViewPageItem(model);
        m_pages.push_back(item);
        if (model->GetInfo() && model->GetInfo()->m_pageID == m_initialActivePage)
            m_selected = item;
    }
}

void TarvelMultiViewModel::AddOnePage(SubViewModel* model, SubViewPageItem* parent)
{
    if (!model)
        return;
    // A page that is neither a header nor under one has no place: no item.
    if (!model->IsHeader() && !parent)
        return;
    auto* item = new SubViewPageItem(model);
    if (model->IsHeader()) {
        m_pages.push_back(item);
        for (SubViewModel* child : model->m_children)
            AddOnePage(child, item);
        return;
    }
    parent->AddChild(item);
    if (model->GetInfo() && model->GetInfo()->m_pageID == m_initialActivePage)
        m_selected = item;
}

void TarvelMultiViewModel::EmptyPageList()
{
    std::function<void(ItemTreeNode*)> remove = [&](ItemTreeNode* node) {
        for (ItemTreeNode* child : node->GetChildren())
            remove(child);
        delete node;
    };
    for (ItemTreeNode* node : m_pages)
        remove(node);
    m_pages.clear();
    m_selected = nullptr;
}

void TarvelMultiViewModel::GetSelectedLayout(CString& layout) const
{
    layout = m_selected ? m_selected->GetLayout() : CString();
}

SubViewPageItem* TarvelMultiViewModel::GetPageItem(ItemTreeNode* item) const
{
    return dynamic_cast<SubViewPageItem*>(item);
}

} // namespace tarvel::model

namespace tarvel::dialogs {

using namespace nubraui::controls;
using tarvel::controls::ItemTree;
using tarvel::controls::ItemTreeNode;

TarvelMultiViewDialog::~TarvelMultiViewDialog()
{
    m_controller.reset();
    m_container.reset();
    m_tree.reset();
    m_pages.clear();
}

void TarvelMultiViewDialog::InitCustomControlMap(CustomControlMap& map)
{
    map["placeholder"] = custom_controls::TreeAdapterFactory;
    map["subview"] = custom_controls::SubviewContainerAdapterFactory;
}

void TarvelMultiViewDialog::InitControls()
{
    m_container = GetNode<nubraardwynilsk::UI_IlskMultiSubViewContainer>("UI_MULTI_SUBVIEW_CONTAINER");
    m_tree = GetNode<ItemTree>("UI_ITEM_TREE");
    InitializeCustomCallback();
    PopulatePageList();
}

void TarvelMultiViewDialog::InitializeCustomCallback()
{
    if (!m_container)
        return;
    m_container->GetEngine().SetClientWidgetAdpaterFactory(
        [this](const corvane::name_t& widget, const corvane::dictionary_t& parameters,
               const nubraardwynilsk::WidgetNode& node, const nubraardwynilsk::FactoryToken& token) {
            return InstantiateCustomControl(widget, parameters, node, token);
        });
}

void TarvelMultiViewDialog::PopulatePageList()
{
    if (m_tree) {
        m_controller = std::make_unique<tarvel::controls::ItemTreeController>(this);
        m_tree->InitTree(m_controller.get(), true, false, false, false, false, 0);
        m_tree->SetDrawGridLines(false, false);
        InitializeTree();
    }
    InitializeSubViews();
    if (m_model)
        ActivateSelection(m_model->GetSelectedItem(), true);
}

void TarvelMultiViewDialog::InitializeTree()
{
    if (!m_model || !m_tree)
        return;
    m_tree->EmptyTree();
    for (ItemTreeNode* item : m_model->GetPageList())
        m_tree->AddOneItem(item, nullptr);
    float widest = 0;
    for (ItemTreeNode* item : m_model->GetPageList()) {
        for (ItemTreeNode* child : item->GetChildren())
            widest = std::max(widest, m_tree->MeasureCellString(nullptr, child->GetLabel(0)));
    }
    // The pages keep the model's order (headers first, then their pages):
    // an alphabetical order would put the headers' pages out of place.
    m_tree->SetColumnWidth(0, widest + 40);
}

void TarvelMultiViewDialog::InsertSubView(SubViewPage* page)
{
    if (!page || !page->GetInfo() || page->GetInfo()->m_layoutName.IsEmpty() || !m_container)
        return;
    const CString& layout = page->GetInfo()->m_layoutName;
    const bool expanded = page->GetShowExpandedView();
    m_container->InsertSubView(&TarvelIlskDialog::ReadLayoutResource, layout.ToUtf8(),
                               expanded ? corvane::name_t("is_expanded") : corvane::name_t(),
                               expanded ? corvane::any_regular_t(true) : corvane::any_regular_t());
    m_pages.emplace(layout, page);
}

void TarvelMultiViewDialog::UpdateSelection(ItemTreeNode* item)
{
    if (m_model && m_model->ValidateSelection(item))
        ActivateSelection(item, false);
    else
        ResetPreviousSelection();
}

void TarvelMultiViewDialog::ResetPreviousSelection()
{
    if (m_tree && m_model)
        SelectRowQuietly(m_model->GetSelectedItem());
}

void TarvelMultiViewDialog::SelectRowQuietly(ItemTreeNode* item)
{
    if (!m_tree)
        return;
    const bool before = m_selectingRow;
    m_selectingRow = true;
    if (item)
        m_tree->SelectAndRevealRow(item);
    else
        m_tree->DeselectAllRows(true);
    m_selectingRow = before;
}

void TarvelMultiViewDialog::ActivateSelection(ItemTreeNode* item, bool force)
{
    if (!item || !m_model)
        return;
    bool change = false;
    CString layout;
    if (model::SubViewPageItem* page = m_model->GetPageItem(item)) {
        change = page != m_model->GetSelectedItem();
        m_model->SetSelectedItem(page->IsHeader() ? nullptr : page);
        m_model->GetSelectedLayout(layout);
    }
    if ((change || force) && !layout.IsEmpty() && m_container) {
        const std::string name = layout.ToUtf8();
        m_container->ActivateSubView(name);
        if (RelayoutWhenViewChange()) {
            if (nubraardwynilsk::UI_NUBRAIlskRoot* subView = m_container->GetSubView(name))
                subView->ILSKAdjust(0, static_cast<int>(m_container->GetNeededWidth()),
                                    static_cast<int>(m_container->GetNeededHeight()), false);
            auto it = m_pages.find(layout);
            if (it != m_pages.end())
                it->second->ChangeInitialSize();
        }
        SetInitialFocusinSubView(layout);
    }
    if (force && m_tree)
        SelectRowQuietly(item);
}

void TarvelMultiViewDialog::SetInitialFocusinSubView(const CString& layout)
{
    auto it = m_pages.find(layout);
    if (it == m_pages.end())
        return;
    if (UI_ViewP node = it->second->GetInitialFocusNode())
        node->UI_GainKeyboardFocus(3);
}

bool TarvelMultiViewDialog::GetMinimumSize(nubraui::drawbot::RectT<int>& size)
{
    auto window = GetParentDialog();
    if (!window || !m_container)
        return false;
    const float neededWidth = m_container->GetNeededWidth();
    const float neededHeight = m_container->GetNeededHeight();
    const auto local = m_container->GetFrame();
    const auto windowFrame = window->GetFrame();
    size = {0, 0, static_cast<int>(windowFrame.width), static_cast<int>(windowFrame.height)};
    if (neededWidth > local.width)
        size.right += static_cast<int>(neededWidth - local.width);
    if (neededHeight > local.height)
        size.bottom += static_cast<int>(neededHeight - local.height);
    return true;
}

void TarvelMultiViewDialog::ChangeInitialSize()
{
    for (auto& [layout, page] : m_pages)
        page->ChangeInitialSize();
}

} // namespace tarvel::dialogs
