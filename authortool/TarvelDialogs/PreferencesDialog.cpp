/*
 * Runs a multi-page preferences dialog from the page models and page views that PreferencesManager
 * supplies. The page models set up their settings while the dialog model is built; OK validates
 * the pages and saves them only if none refuses, and any other response cancels them. On screen,
 * the tree lists the model's page items, and the selected page decides whether the reset button
 * shows. The dialog works on pointers into its model, so the model is created first and destroyed
 * last.
 */
#include "TarvelDialogs/PreferencesDialog.h"

#include <algorithm>

#include "Dialogs/CustomControlAdapters.h"
#include "Dialogs/OwnControlAdapter.h"
#include "Dialogs/PrefsItemTree.h"
#include "TarvelDialogs/PreferencesManager.h"
#include "nubraui/controls/ColorControls.h"
#include "nubraui/controls/Dialog.h"
#include "Application/Application.h"
#include "Application/CommandBinding.h"

namespace tarvel::model {

using tarvel::controls::ItemTreeNode;

PreferencesDialogModel::PreferencesDialogModel(CSketchView* view, PrefPageType page) : TarvelMultiViewModel(view)
{
    SetInitialActivePage(page);
    PopulatePageList();
    // Has to follow PopulatePageList, which fills the list that Initialize walks; the other way
    // round no page would set up its settings.
    Initialize();
}

void PreferencesDialogModel::Initialize()
{
    for (PrefsPageModel* page : m_pageModels)
        page->InitPrefsSettings();
}

void PreferencesDialogModel::PopulatePageList()
{
    PreferencesManager* registry = PreferencesManager::Instance();
    if (!registry)
        return;
    registry->FillVectorOfPrefsPageModels(m_pageModels);
    // The same models are kept under two types: m_pageModels for the preferences calls and
    // m_subViewModels as the base class pointers that AddPages takes. Only pointers are copied.
    m_subViewModels.assign(m_pageModels.begin(), m_pageModels.end());
    AddPages(std::vector<SubViewModel*>(m_subViewModels), true);
}

// Matches by the model's address, not by its label; null when no item in the list carries the
// page.
SubViewPageItem* PreferencesDialogModel::FindPageItem(const PrefsPageModel* page) const
{
    for (ItemTreeNode* node : GetPageList())
        if (SubViewPageItem* item = GetPageItem(node); item && item->GetModel() == page)
            return item;
    return nullptr;
}

// Null when nothing is selected or the selected item's model is not a preferences page; callers
// treat both as having no page to act on.
PrefsPageModel* PreferencesDialogModel::GetActivePageModel() const
{
    SubViewPageItem* item = GetSelectedItem();
    return item ? dynamic_cast<PrefsPageModel*>(item->GetModel()) : nullptr;
}

// Two passes make saving all or nothing: if the third page refuses, the first two have not been
// saved either. Checking stops at the first refusal, whose item is kept for HandleOkButton to
// show.
bool PreferencesDialogModel::ValidateAndApply()
{
    // Cleared on each attempt, so that a page refused earlier is not reported after it has been
    // put right.
    m_failed = nullptr;
    for (PrefsPageModel* page : m_pageModels)
        if (!page->ValidatePrefsSettings()) {
            m_failed = FindPageItem(page);
            return false;
        }
    for (PrefsPageModel* page : m_pageModels)
        page->SavePrefsSettings();
    return true;
}

// Judges the page selected at the time of the call and ignores the node passed in. With no active
// page the answer is true.
bool PreferencesDialogModel::ValidateSelection(ItemTreeNode*)
{
    PrefsPageModel* page = GetActivePageModel();
    return !page || page->ValidatePrefsSettings();
}

// Reaches each page in the list, not just the one on show.
void PreferencesDialogModel::ExecuteCancel()
{
    for (PrefsPageModel* page : m_pageModels)
        page->ExecuteCancel();
}

} // namespace tarvel::model

namespace tarvel::dialogs {

using namespace nubraui::controls;
using tarvel::controls::ItemTreeNode;

PreferencesDialog::PreferencesDialog(model::PreferencesDialogModel* model)
    : TarvelMultiViewDialog(model), m_prefs(model)
{
}

// The tree's nodes are page items of the model, so the tree is emptied here, while the model still
// exists.
PreferencesDialog::~PreferencesDialog()
{
    m_reset.reset();
    m_views.clear();
    if (m_tree)
        m_tree->EmptyTree();
}

PrefsItemTree* PreferencesDialog::GetTree() const
{
    return dynamic_cast<PrefsItemTree*>(m_tree.get());
}

void PreferencesDialog::InitCustomControlMap(CustomControlMap& map)
{
    // The base class entries go in first, so the ones below win where a name is the same.
    TarvelMultiViewDialog::InitCustomControlMap(map);
    map["swatch"] = custom_controls::SwatchAdapterFactory;
    map["combobox"] = custom_controls::FontMenuAdapterFactory;
    // The pages' number fields.
    map["hot_number"] = [](const corvane::dictionary_t& parameters, const nubraardwynilsk::WidgetNode& node,
                           const nubraardwynilsk::FactoryToken&) -> nubraardwynilsk::ClientWidgetAdapterP {
        auto field = std::make_shared<UI_HotTextNumber>();
        // The field takes over the layout node's name as its ID, which ties it to its place in the
        // layout.
        field->SetNodeID(node.name);
        return std::make_shared<custom_controls::ViewAdapter>(field, parameters);
    };
}

void PreferencesDialog::InitControls()
{
    // The nodes are fetched before the pages are filled in, because InitializeTree works on m_tree
    // and InitAllPageViews hands m_container to each view.
    m_reset = GetNode<UI_TextButton>("UI_RESET");
    m_container = GetNode<nubraardwynilsk::UI_IlskMultiSubViewContainer>("UI_MULTI_SUBVIEW_CONTAINER");
    m_tree = GetNode<tarvel::controls::ItemTree>("UI_PREFS_TREE");
    // Return in a page's field commits it; it does not close the dialog.
    if (auto pane = GetNode<UI_View>("UI_PREF_DIALOG"))
        if (UI_Dialog* window = EnclosingDialog(pane.get()))
            window->SetTextEditReturnClosesDialog(false);
    if (m_reset)
        m_reset->SetWantsKeyboardFocus(true);
    InitializeCustomCallback();
    PopulatePageList();
    if (m_tree)
        m_tree->SetRowHeight(kRowHeight);
}

void PreferencesDialog::ConnectControls()
{
    TarvelMultiViewDialog::ConnectControls();
    if (m_reset)
        m_reset->NotifyWhenChanged([this](UI_ControlChangedMessage*) { OnResetButton(); });
}

// Emptying the tree first lets this run again without doubling rows. The column starts at the
// minimum width and grows to the widest label: with a minimum of 200, labels of 180 and 210 give
// 210.
void PreferencesDialog::InitializeTree()
{
    if (!m_prefs || !m_tree)
        return;
    m_tree->EmptyTree();
    float widest = kMinimumColumnWidth;
    for (ItemTreeNode* item : m_prefs->GetPageList()) {
        m_tree->AddOneItem(item, nullptr);
        widest = std::max(widest, m_tree->MeasureCellString(nullptr, item->GetLabel(0)));
    }
    m_tree->SetColumnWidth(0, widest);
    m_tree->SortTree();
}

void PreferencesDialog::InitializeSubViews()
{
    PreferencesManager* registry = PreferencesManager::Instance();
    if (!registry)
        return;
    // Emptied first, so that InitAllPageViews goes over only the views of this fill. Without a
    // registry the function has already returned and the old list stays.
    m_views.clear();
    registry->FillVectorOfPrefsPageViews(m_views);
    InitAllPageViews();
}

void PreferencesDialog::InitAllPageViews()
{
    for (PrefsPageView* view : m_views) {
        InsertSubView(view);
        view->Initialize(m_container);
    }
}

void PreferencesDialog::ActivateSelection(ItemTreeNode* node, bool force)
{
    // The base class acts first, since the button below is judged by the page that is active
    // afterwards. It is hidden when there is no page or the page cannot revert.
    TarvelMultiViewDialog::ActivateSelection(node, force);
    model::PrefsPageModel* page = m_prefs ? m_prefs->GetActivePageModel() : nullptr;
    if (m_reset)
        m_reset->SetVisible(page && page->CanRevertPrefsSettings());
}

void PreferencesDialog::OnResetButton()
{
    model::PrefsPageModel* page = m_prefs ? m_prefs->GetActivePageModel() : nullptr;
    if (!page)
        return;
    // Only the active page reverts, but the controls of all views are refreshed afterwards.
    page->RevertPrefsSettings();
    for (PrefsPageView* view : m_views)
        view->RefreshControls(false);
}

void PreferencesDialog::HandleOkButton(bool applied)
{
    // A page that refused its values is shown, its row selected.
    if (!applied && m_prefs && m_prefs->GetFailedPage())
        ActivateSelection(m_prefs->GetFailedPage(), true);
}

void PreferencesDialog::ChangeInitialSize()
{
    auto column = GetNode<UI_View>("UI_PREFS_TREE_VIEW");
    if (column && m_tree) {
        // The list takes the width of its column.
        const RectF node = column->GetFrame();
        RectF tree = m_tree->GetFrame();
        if (node.width != tree.width) {
            tree.width = node.width;
            m_tree->SetFrame(tree);
        }
    }
    // Comes last, so that the base class sizes the dialog with the tree already at its column's
    // width.
    TarvelMultiViewDialog::ChangeInitialSize();
}

void PreferencesDialog::ChangeInitialFocus()
{
    if (m_tree)
        m_tree->UI_GainKeyboardFocus(3);
}

// The result is true for OK and cancel alike, so it does not tell a caller whether settings were
// saved. Saving belongs to ValidateAndApply; here any response but 1 cancels the pages.
bool DoPreferencesDialog(CSketchView* view, model::PrefPageType page)
{
    auto dialogModel = std::make_unique<model::PreferencesDialogModel>(view, page);
    auto dialog = std::make_unique<PreferencesDialog>(dialogModel.get());
    dialog->Launch(u"Preferences", u"", nullptr);
    if (dialog->GetResponse() != 1)
        dialogModel->ExecuteCancel();
    // The dialog's page list shows the model's page items: it goes first.
    dialog.reset();
    dialogModel.reset();
    return true;
}

void InstallPreferencesDialog(kestopro::Application& app)
{
    // The command holds the application by reference, so the application must outlive the binding.
    // The view is looked up each time the command runs; the command is enabled even without one,
    // so the dialog may get a null view.
    kestopro::BindCommandWhenKnown(
        app, "Edit.Preferences",
        [&app](std::int32_t) {
            DoPreferencesDialog(app.GetActiveSketchView(), model::kPrefPageGeneral);
            return true;
        },
        [](orrin::uisupport::EnablementParms& parms) {
            parms.enabled = true;
            return true;
        });
    // The manager serves every opening of the dialog, so it is ended with the application and not
    // when a dialog closes.
    app.GetTerminationHooks().Register("PreferencesManager", [] { PreferencesManager::Terminate(); });
}

} // namespace tarvel::dialogs
