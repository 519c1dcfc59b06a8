#include "TarvelDialogs/LibraryPathItemIlskDialog.h"

#include <algorithm>
#include <utility>

#include "ASCompiler/paths/GlobalRSLPathInfo.h"
#include "ASCompiler/paths/LibraryPathInfo.h"
#include "Dialogs/CustomControlAdapters.h"
#include "Dialogs/OwnControlAdapter.h"
#include "Utility/CStringZ.h"
#include "Utility/MasterHandlers.h"
#include "nubraui/controls/Controls.h"
#include "nubraui/controls/PictureControls.h"
#include "ui/UI_TarvelControls_Kesto/Buttons.h"
#include "ui/UI_TarvelControls_Kesto/ControlUtils.h"

namespace tarvel::model {

namespace {

constexpr int kLinkTypeRSL = 2;

CString Trimmed(CString text)
{
    text.Trim();
    return text;
}

} // namespace

LibraryPathItemIlskDialogModel::~LibraryPathItemIlskDialogModel()
{
    for (RSLItem* item : m_items)
        delete item;
}

void LibraryPathItemIlskDialogModel::Initialize()
{
    if (!m_entry)
        return;
    if (GlobalRSLPathInfoList* list = GlobalRSLPathInfoList::GetSingleton())
        m_global = list->GetRSLPathInfoForSWCPath(m_entry->swcPath.GetString(), true, nullptr);
    for (int i = 0; i < m_entry->GetURLsCount(); ++i)
        AddRSLItem(m_entry->rslURLs[i], m_entry->policyFileURLs[i]);
    m_useDefault = m_entry->usesDefaultLinkage;
    m_linkType = m_entry->linkType;
    m_selected = nullptr;
}

bool LibraryPathItemIlskDialogModel::AddRSLItem(const CString& url, const CString& policyFileURL)
{
    m_items.push_back(new RSLItem(url, policyFileURL));
    return true;
}

bool LibraryPathItemIlskDialogModel::PathsAreDefaults() const
{
    if (!m_global || static_cast<int>(m_items.size()) != m_global->GetURLsCount())
        return false;
    for (size_t i = 0; i < m_items.size(); ++i)
        if (m_items[i]->mURL.Str() != m_global->rslURLs[i].Str() ||
            m_items[i]->mPolicyFileURL.Str() != m_global->policyFileURLs[i].Str())
            return false;
    return true;
}

bool LibraryPathItemIlskDialogModel::ResetPathsToDefaults()
{
    if (!m_global)
        return false;
    for (RSLItem* item : m_items)
        delete item;
    m_items.clear();
    for (int i = 0; i < m_global->GetURLsCount(); ++i)
        AddRSLItem(m_global->rslURLs[i], m_global->policyFileURLs[i]);
    m_selected = nullptr;
    return true;
}

int LibraryPathItemIlskDialogModel::IndexOfSelected() const
{
    auto it = std::find(m_items.begin(), m_items.end(), m_selected);
    return m_selected && it != m_items.end() ? static_cast<int>(it - m_items.begin()) : -1;
}

bool LibraryPathItemIlskDialogModel::DeleteRSLItem()
{
    const int index = IndexOfSelected();
    if (index < 0)
        return false;
    delete m_items[index];
    m_items.erase(m_items.begin() + index);
    m_selected = m_items.empty() ? nullptr : m_items[std::min<size_t>(index, m_items.size() - 1)];
    return true;
}

bool LibraryPathItemIlskDialogModel::ValidateAndApply()
{
    if (!m_entry)
        return false;
    if (m_linkType == kLinkTypeRSL) {
        bool any = false;
        for (RSLItem* item : m_items) {
            item->mURL.Trim();
            any |= !item->mURL.IsEmpty();
        }
        if (!any) {
            SketchUtilities::DisplayMessageBox("$$$/LibraryPathItem/Validation/NoRSLPaths=You must specify at least "
                                               "one RSL deployment path when link type is RSL.",
                                               0, false);
            return false;
        }
    }
    m_entry->rslURLs.clear();
    m_entry->policyFileURLs.clear();
    for (RSLItem* item : m_items) {
        const CString url = Trimmed(item->mURL);
        if (url.IsEmpty())
            continue;
        m_entry->AddURLs(url.GetString(), Trimmed(item->mPolicyFileURL).GetString());
    }
    m_entry->usesDefaultLinkage = m_useDefault;
    m_entry->linkType = m_linkType;
    return true;
}

} // namespace tarvel::model

namespace tarvel::dialogs {

using namespace nubraui::controls;

namespace {

constexpr int kLinkTypeRSL = 2;

void Enable(const std::shared_ptr<UI_View>& control, bool on)
{
    if (control)
        utils::EnableCtrl(*control, on);
}

} // namespace

LibraryPathItemIlskDialog::LibraryPathItemIlskDialog(model::LibraryPathItemIlskDialogModel* model)
    : TarvelIlskDialog(model), m_model(model)
{
}

LibraryPathItemIlskDialog::~LibraryPathItemIlskDialog()
{
    // The tree may outlive the dialog in the layout's views: it forgets the
    // controller and the items first.
    if (m_tree) {
        m_tree->EmptyTree();
        m_tree->InitTree(nullptr, true, true, false, false, false, 0);
    }
}

void LibraryPathItemIlskDialog::InitCustomControlMap(CustomControlMap& map)
{
    map["picture_button"] = custom_controls::SmallPictureButtonFactory;
    map["placeholder"] = custom_controls::TreeAdapterFactory;
}

void LibraryPathItemIlskDialog::InitControls()
{
    m_useDefault = GetNode<UI_Checkbox>("UI_DEFAULT_LINKAGE");
    m_linkTypeLabel = GetNode<UI_StaticText>("UI_LINK_TYPE_LABEL");
    m_linkType = GetNode<UI_Popup>("UI_LINK_TYPE");
    m_reset = GetNode<UI_TextButton>("UI_RESET_DEFAULTS");
    m_plus = GetNode<UI_PictureButton>("UI_PLUS");
    m_minus = GetNode<UI_PictureButton>("UI_MINUS");
    m_up = GetNode<UI_PictureButton>("UI_MOVEUP");
    m_down = GetNode<UI_PictureButton>("UI_MOVEDOWN");
    m_treeLabel = GetNode<UI_StaticText>("UI_ITEM_TREE_LABEL");
    m_tree = GetNode<controls::ItemTree>("UI_ITEM_TREE");
    m_deploymentText = GetNode<UI_StaticText>("UI_RSL_DEPLOYMENT_TEXT");
    for (UI_View* control : std::initializer_list<UI_View*>{m_reset.get(), m_plus.get(), m_minus.get(), m_up.get(),
                                                            m_down.get()})
        if (control)
            control->SetWantsKeyboardFocus(true);

    // A folder is never a runtime shared library.
    if (m_linkType && m_model->m_entry && m_model->m_entry->isFolder && m_linkType->GetItems().size() > 2)
        m_linkType->RemoveItemAt(2);

    if (m_tree) {
        m_controller = std::make_unique<controls::ItemTreeController>(this);
        m_tree->InitTree(m_controller.get(), true, false, false, false, false, 0);
        m_tree->SetSupportInlineEdit(true);
        m_tree->SetNumberOfColumns(2);
        m_tree->SetColumnWidth(0, 140);
        m_tree->SetColumnWidth(1, 140);
        if (UI_MultiColumnTreeHeaderRow* header = m_tree->CreateHeaderRow()) {
            m_urlColumnId = header->GetColumnAt(0);
            m_policyColumnId = header->GetColumnAt(1);
            CStringZ title;
            title.LoadString("$$$/LibraryPathItem/HeaderColumn/RSLURL/title=Path/URL");
            header->SetColumnTitle(m_urlColumnId, title.Str());
            title.LoadString("$$$/LibraryPathItem/HeaderColumn/PolicyFileURL/title=Policy File");
            header->SetColumnTitle(m_policyColumnId, title.Str());
            header->SetSortColumn(0);
        }
        InitializeTree();
    }
    if (m_deploymentText) {
        m_deploymentText->SetMultiLine(true);
        CStringZ note;
        note.LoadString("$$$/Dialog/LibraryPathItem/RSLDeploymentText=RSLs must be deployed with your SWF to a "
                        "valid URL or relative path.");
        utils::SetStringValue(*m_deploymentText, note);
    }
    UpdateButtons();
}

void LibraryPathItemIlskDialog::ConnectControls()
{
    auto connect = [](const std::shared_ptr<UI_InteractiveControlView>& control, std::function<void()> handler) {
        if (control)
            control->NotifyWhenChanged([handler = std::move(handler)](UI_ControlChangedMessage*) { handler(); });
    };
    connect(m_useDefault, [this] { OnUseDefaultChanged(); });
    connect(m_linkType, [this] { OnLinkTypeChanged(); });
    connect(m_reset, [this] { OnResetDefaultsButton(); });
    connect(m_plus, [this] { OnPlusButton(); });
    connect(m_minus, [this] { OnMinusButton(); });
    connect(m_up, [this] { OnUpButton(); });
    connect(m_down, [this] { OnDownButton(); });
}

void LibraryPathItemIlskDialog::InitializeTree()
{
    if (!m_tree)
        return;
    m_tree->EmptyTree();
    for (model::RSLItem* item : m_model->m_items)
        m_tree->AddOneItem(item, nullptr);
    m_tree->SortTree();
    m_tree->UI_GainKeyboardFocus(0);
    if (m_model->m_selected)
        m_tree->SelectAndRevealRow(m_model->m_selected);
}

void LibraryPathItemIlskDialog::UpdateButtons()
{
    const bool rsl = m_model->m_linkType == kLinkTypeRSL;
    const int selected = m_model->IndexOfSelected();
    const int count = static_cast<int>(m_model->m_items.size());
    if (m_useDefault) {
        Enable(m_useDefault, m_model->m_global != nullptr);
        utils::CheckCtrl(*m_useDefault, m_model->m_useDefault);
    }
    Enable(m_linkTypeLabel, !m_model->m_useDefault);
    if (m_linkType) {
        Enable(m_linkType, !m_model->m_useDefault);
        utils::SetPopupIndex(*m_linkType, m_model->m_linkType);
    }
    Enable(m_treeLabel, rsl);
    Enable(m_tree, rsl);
    Enable(m_reset, rsl && m_model->m_global && !m_model->PathsAreDefaults());
    Enable(m_plus, rsl);
    Enable(m_minus, rsl && selected >= 0 && m_tree && m_tree->CountRows(false) > 0);
    Enable(m_up, rsl && selected > 0);
    Enable(m_down, rsl && selected >= 0 && selected + 1 < count);
}

void LibraryPathItemIlskDialog::OnUseDefaultChanged()
{
    m_model->m_useDefault = m_useDefault && m_useDefault->GetValue() != 0;
    if (m_model->m_useDefault)
        m_model->m_linkType = m_model->m_defaultLinkType;
    UpdateButtons();
}

void LibraryPathItemIlskDialog::OnLinkTypeChanged()
{
    if (m_linkType)
        m_model->m_linkType = utils::GetPopupIndex(*m_linkType);
    UpdateButtons();
}

void LibraryPathItemIlskDialog::OnResetDefaultsButton()
{
    if (!m_model->ResetPathsToDefaults())
        return;
    InitializeTree();
    UpdateButtons();
}

void LibraryPathItemIlskDialog::OnPlusButton()
{
    m_model->AddRSLItem(CString(), CString());
    InitializeTree();
    model::RSLItem* added = m_model->m_items.back();
    if (!m_tree) {
        UpdateSelection(added);
        return;
    }
    m_tree->SelectAndRevealRow(added);
    m_tree->EditItem(m_tree->GetRow(added), 0, true);
}

void LibraryPathItemIlskDialog::OnMinusButton()
{
    if (!m_model->DeleteRSLItem())
        return;
    InitializeTree();
    UpdateButtons();
}

void LibraryPathItemIlskDialog::Exchange(int offset)
{
    const int index = m_model->IndexOfSelected();
    const int other = index + offset;
    if (index < 0 || other < 0 || other >= static_cast<int>(m_model->m_items.size()))
        return;
    std::swap(m_model->m_items[index], m_model->m_items[other]);
    InitializeTree();
    UpdateButtons();
}

void LibraryPathItemIlskDialog::OnUpButton()
{
    Exchange(-1);
}

void LibraryPathItemIlskDialog::OnDownButton()
{
    Exchange(1);
}

void LibraryPathItemIlskDialog::UpdateSelection(controls::ItemTreeNode* node)
{
    m_model->m_selected = dynamic_cast<model::RSLItem*>(node);
    UpdateButtons();
}

void LibraryPathItemIlskDialog::HandleEditItem(controls::ItemTreeNode*, const CString& text, unsigned column)
{
    model::RSLItem* item = m_model->m_selected;
    if (!item)
        return;
    if (column == 1)
        item->mPolicyFileURL = text;
    else
        item->mURL = text;
    InitializeTree();
    // The pairs may now equal the definition's, or no longer.
    UpdateButtons();
}

bool DoLibraryPathItemIlskDialog(LibraryPathInfo* entry, int defaultLinkType)
{
    auto model = std::make_unique<model::LibraryPathItemIlskDialogModel>(entry, defaultLinkType);
    model->Initialize();
    auto dialog = std::make_unique<LibraryPathItemIlskDialog>(model.get());
    dialog->Launch(u"LibraryPathItem", u"", nullptr);
    const bool ok = dialog->GetResponse() == 1;
    dialog.reset();
    model.reset();
    return ok;
}

} // namespace tarvel::dialogs
