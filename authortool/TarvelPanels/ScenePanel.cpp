/*
 * Keeps a one-column list in step with a document's scenes by rebuilding its rows whole instead of
 * patching them. An add, duplicate, delete or move goes through the controller to the model, and
 * UpdateInspector then reads the document's pages back into new rows. Selection runs both ways: a
 * user's choice reaches SyncSceneToSel and changes the view's page, while a selection made to
 * follow the view is muted by the list's rebuilding flag. The panel builds the controls before the
 * controller, which borrows the list and has to be destroyed first. Broadcasts arrive only between
 * Listen(true) and Listen(false).
 */
#include "TarvelPanels/ScenePanel.h"

#include <algorithm>
#include <vector>

#include "AppFramework/SketchDoc.h"
#include "SketchView/SketchView.h"
#include "SketchView/SketchViewMessages.h"
#include "History/TransactionDescriptor.h"
#include "History/Undo.h"
#include "ObjectStore/DocumentPage.h"
#include "Utility/TraceHost.h"
#include "ksadocmodel/messaging/src/Messages.h"
#include "mivrel/Exceptions.h"
#include "nubraui/controls/ScrollBar.h"
#include "nubraui/drawbot/Drawbot.h"
#include "nubraui/ui/Theme.h"
#include "revozodod/Errors.h"
#include "revozodod/UTF.h"
#include "Application/Application.h"
#include "AppDocuments/Documents.h"
#include "AppMessages/ApplicationViews.h"
#include "AppResources/Icons.h"
#include "AppResources/ResourceManager.h"
#include "ui/UI_TarvelControls_Kesto/ButtonPlacard.h"
#include "ui/UI_TarvelControls_Kesto/Buttons.h"
#include "ui/UI_TarvelControls_Kesto/ControlUtils.h"
#include "ui/UI_TarvelControls_Kesto/PathBar.h"
#include "ui/pellow/PanelFactory.h"

namespace kestoauth {

using nubraui::controls::UI_MultiColumnTreeRow;
using nubraui::ui::RectF;

namespace {

// Panels in order of construction: the constructor appends and the destructor erases, so the front
// is the oldest one still alive.
std::vector<ScenePanel*>& LivePanels()
{
    static std::vector<ScenePanel*> panels;
    return panels;
}

std::shared_ptr<const kestopro::Icon> SceneIcon(const SceneList& list)
{
    // A view scaled by 1.25 asks for the single-size picture, one scaled by 1.5 or 2 for the
    // double-size one.
    const unsigned scale = list.GetViewScaleFactor() >= 1.5 ? 2u : 1u;
    return kestopro::IconProvider::Get().GetIcon(
        "Scene", kestopro::IconOptions(kestopro::kIconSm, kestopro::kIconNormal).SetScaleFactor(scale));
}

// Holds the replacement for the application's active view; while the function is empty, ActiveView
// asks the application.
std::function<CSketchView*()>& ViewSource()
{
    static std::function<CSketchView*()> source;
    return source;
}

// Reads the scale from the name of the file found, not from the scale asked for, so a picture
// without "@2x" is measured at its full pixel size even in a list scaled by 2.
unsigned IconScaleOf(const kestopro::Icon& icon)
{
    return icon.fileName.find("@2x") != std::string::npos ? 2u : 1u;
}

} // namespace

// ----- The list

SceneList::SceneList() : UI_MultiColumnTree_Kesto(1, 18.0f) {}

SceneList::~SceneList() = default;

void SceneList::InitTree()
{
    // A second call must do nothing, or the list would get a second column.
    if (m_initialized)
        return;
    m_initialized = true;
    AddColumn(kColumnWidth);
    SetWantsKeyboardFocus(true);
    SetSelectionChangedCallback([this] { NotifyOfSelectionChanged(); });
    SetRowsDraggedCallback([this](const nubraui::ui::MouseEvent& mouse) { OnSelectedRowsBeingDragged(mouse); });
    SetDropSupportCallback(
        [this](int action, nubraui::controls::DropSupportData* data) { return OnDropSupport(action, data); });
}

UI_MultiColumnTreeRow* SceneList::AddRow(CDocumentPage* page)
{
    if (!page)
        return nullptr;
    auto row = std::make_shared<Row>();
    AppendRow(row);
    // Both maps hold plain pointers, so they are valid only while the tree keeps the row. They are
    // filled together here and cleared together in RemoveAllScenes.
    m_rowToPage[row.get()] = page;
    m_pageToRow[page] = row.get();
    return row.get();
}

void SceneList::RemoveAllScenes()
{
    // An open name editor is ended while its row and the row's page can still be looked up; the
    // maps are cleared last for the same reason.
    if (GetEditRow())
        EndEditCellOfRow();
    RemoveAllRows();
    m_rowToPage.clear();
    m_pageToRow.clear();
}

void SceneList::SortTree()
{
    SortRows([this](Row* a, Row* b) { return OnSortIsRowLess_SingleColumn(a, b); });
    LayoutRows();
}

CDocumentPage* SceneList::GetPageOfRow(const Row* row) const
{
    // A null row is simply not found and gives a null page. GetSingleSelectedPage and
    // DropReorderItem count on that when no single row is selected or a drop has no target.
    const auto found = m_rowToPage.find(row);
    return found == m_rowToPage.end() ? nullptr : found->second;
}

UI_MultiColumnTreeRow* SceneList::GetRowOfPage(CDocumentPage* page) const
{
    const auto found = m_pageToRow.find(page);
    return found == m_pageToRow.end() ? nullptr : found->second;
}

UI_MultiColumnTreeRow* SceneList::GetSingleSelectedRow() const
{
    const std::vector<Row*> selected = GetSelectedRows();
    return selected.size() == 1 ? selected.front() : nullptr;
}

void SceneList::SelectAndRevealRow(CDocumentPage* page)
{
    Row* row = page ? GetRowOfPage(page) : nullptr;
    if (!row)
        return;
    SelectRow(row, true, true);
    RevealRow(row);
    // Scrolled only as far as the row needs.
    const RectF cell = row->GetCellRect(0);
    const RectF viewed = GetViewedContentRectF();
    // A list that has no height yet has nothing to scroll.
    if (viewed.height <= 0)
        return;
    // A positive offset moves the view up, a negative one down. With 100 to 190 in view, a row at
    // 64 gives 36, and a row ending at 208 gives 190 - 208 = -18.
    if (cell.y < viewed.y)
        OffsetScroll(0, viewed.y - cell.y);
    else if (cell.y + cell.height > viewed.y + viewed.height)
        OffsetScroll(0, (viewed.y + viewed.height) - (cell.y + cell.height));
}

bool SceneList::OnSortIsRowLess_SingleColumn(Row* a, Row* b) const
{
    // Without a model no row is less than another, which still is a valid order for the sort.
    if (!m_model)
        return false;
    return m_model->GetSceneNumber(GetPageOfRow(a)) < m_model->GetSceneNumber(GetPageOfRow(b));
}

bool SceneList::OnSelectedRowsBeingDragged(const nubraui::ui::MouseEvent& mouse)
{
    // The drop moves one scene, so a drag with no row or several rows selected does not start.
    if (!GetSingleSelectedRow())
        return false;
    DoDragReorderDragAndDrop(kDragType, mouse);
    return true;
}

bool SceneList::OnDropSupport(int action, nubraui::controls::DropSupportData* data)
{
    return DragReorderSupport(action, data);
}

void SceneList::NotifyOfSelectionChanged()
{
    // Selections made by the controller itself are kept from coming back as user choices, which
    // would change the view's page in the middle of a rebuild.
    if (m_controller && !m_rebuilding)
        m_controller->SelectionChangedHandler();
}

void SceneList::NotifyOfRowDoubleClicked(Row* row, nubraui::ui::PointF, uint8_t, int)
{
    if (row && GetPageOfRow(row))
        EditCellOfRow(row, 0);
}

void SceneList::DropReorderItem(Row* dragged, Row* target)
{
    CDocumentPage* page = GetPageOfRow(dragged);
    // A null target row becomes a null page, which MoveScene takes as the end of the list.
    if (m_controller && page)
        m_controller->MoveScene(page, GetPageOfRow(target));
}

nubraui::drawbot::BufferImageP SceneList::DragReorderGetImageForRow(Row*)
{
    nubraui::drawbot::DrawSupplier* supplier = nubraui::drawbot::GetDrawSupplier();
    const std::shared_ptr<const kestopro::Icon> icon = supplier ? SceneIcon(*this) : nullptr;
    if (!icon || icon->bytes.empty())
        return nullptr;
    return supplier->DecodeImage(icon->bytes.data(), icon->bytes.size());
}

std::u16string SceneList::GetCellString(Row* row, uint32_t)
{
    CDocumentPage* page = GetPageOfRow(row);
    return page ? page->GetName().Str() : std::u16string();
}

bool SceneList::SetCellString(Row* row, uint32_t, const std::u16string& text)
{
    CDocumentPage* page = GetPageOfRow(row);
    // With no page or no model there is nothing to rename, and the edit is accepted so that the
    // editor is not opened again.
    if (!page || !m_model)
        return true;
    const bool renamed = m_model->RenameScene(page, CString(text));
    if (!renamed) {
        EndEditCellOfRow();
        EditCellOfRow(row, 0);
    }
    return renamed;
}

nubraui::controls::SizeF SceneList::SceneIconSize() const
{
    const std::shared_ptr<const kestopro::Icon> icon = SceneIcon(*this);
    if (!icon)
        return {0, 0};
    return nubraui_kesto::controls::EncodedImageSize(icon->bytes, IconScaleOf(*icon));
}

RectF SceneList::GetCellTextRect(Row* row, uint32_t column)
{
    const RectF cell = row ? row->GetCellRect(column) : RectF{};
    const nubraui::controls::SizeF icon = SceneIconSize();
    // For a cell at x 0 that is 180 wide, a 16 wide icon puts the text at 22 with a width of 161;
    // without an icon it starts at 3 and keeps 180.
    if (icon.width <= 0)
        return {cell.x + 3, cell.y, cell.width, cell.height};
    return {cell.x + icon.width + 6, cell.y, cell.width - icon.width - 3, cell.height};
}

void SceneList::DrawCell(nubraui::drawbot::Drawbot& drawbot, Row& row, uint32_t column, const RectF& rect)
{
    CDocumentPage* page = GetPageOfRow(&row);
    if (!page)
        return;
    // Drawn first, so that the icon and the name come on top of the drag feedback.
    DrawDragReorderFeedback(drawbot, &row, rect);
    RectF text = rect;
    if (const std::shared_ptr<const kestopro::Icon> icon = SceneIcon(*this)) {
        const unsigned scale = IconScaleOf(*icon);
        const nubraui::controls::SizeF size = nubraui_kesto::controls::EncodedImageSize(icon->bytes, scale);
        if (size.width > 0) {
            const float x = rect.x + 3;
            // The icon stands on the bottom edge of the cell: in a row 18 high, a 16 high icon
            // starts 2 below the top. If the icon cannot be measured, the name keeps the whole
            // cell.
            const float y = rect.y + rect.height - size.height;
            drawbot.DrawEncodedImage(icon->bytes.data(), icon->bytes.size(), scale,
                                     {x, y, x + size.width, y + size.height}, IsEnabled() ? 1.0f : 0.5f);
            text = {rect.x + size.width + 3, rect.y, rect.width - size.width - 3, rect.height};
        }
    }
    const std::u16string name = GetCellString(&row, column);
    if (IsEnabled())
        DrawCellString(drawbot, text, name);
    else
        DrawDisabledCellString(drawbot, text, name);
}

// ----- The controller

SceneController::SceneController(ScenePanel* panel) : m_panel(panel) {}

SceneController::~SceneController()
{
    Listen(false);
    // The list holds plain pointers to the list controller and to the model inside this object, so
    // both are taken back before they go.
    if (m_list) {
        m_list->SetController(nullptr);
        m_list->SetModel(nullptr);
    }
}

void SceneController::ConnectControls(SceneListController* listController)
{
    m_duplicate = m_panel->GetDuplicateButton();
    m_add = m_panel->GetAddButton();
    m_delete = m_panel->GetDeleteButton();
    m_list = m_panel->GetSceneList();
    // The model and the list controller are set before the view, because SetSketchView at the end
    // fills the list at once, sorts it through the model and selects a row.
    if (m_list) {
        m_list->SetModel(&m_model);
        m_list->SetController(listController);
    }
    if (m_duplicate)
        m_duplicate->NotifyWhenChanged([this](auto*) { DuplicateButtonChanged(); });
    if (m_add)
        m_add->NotifyWhenChanged([this](auto*) { AddButtonChanged(); });
    if (m_delete)
        m_delete->NotifyWhenChanged([this](auto*) { DeleteButtonChanged(); });
    SetSketchView(ActiveView());
}

void SceneController::SetActiveViewSource(std::function<CSketchView*()> source)
{
    ViewSource() = std::move(source);
}

CSketchView* SceneController::ActiveView()
{
    // An installed source has the last word: if it returns null there is no active view, and the
    // application is not asked.
    if (ViewSource())
        return ViewSource()();
    kestopro::Application* app = kestopro::Application::Get();
    return app ? app->GetActiveSketchView() : nullptr;
}

void SceneController::SetSketchView(CSketchView* view)
{
    // The model gets the view first, since UpdateInspector reads the document and the shown page
    // from it. A null view leaves the list without a view to select from and the panel disabled.
    m_model.SetSketchView(view);
    UpdateInspector();
    m_panel->SetDisabled(view == nullptr);
}

void SceneController::Listen(bool shown)
{
    kestopro::Application* app = kestopro::Application::Get();
    if (!shown) {
        orrin::messaging::Listener<const kestopro::messaging::NewActivePageMessage&>::StopListening();
        // The application may already be gone when the panel closes, so only this call depends on
        // it; the listeners are stopped either way.
        if (app)
            app->UnregisterForDocumentViewActivationChangedMessage(*this);
        orrin::messaging::Listener<const kestopro::DocumentViewActivationChangedMessage&>::StopListening();
        orrin::messaging::Listener<const ksadocmodel::messaging::PageChangedMessage&>::StopListening();
        orrin::messaging::Listener<const UnlinkSketchViewMessage&>::StopListening();
        return;
    }
    // Being shown twice in a row neither registers again nor rebuilds the list.
    if (IsListening())
        return;
    orrin::messaging::Listener<const kestopro::messaging::NewActivePageMessage&>::ListenTo(kestopro::messaging::GetNewActivePageBroadcaster());
    if (app)
        app->RegisterForDocumentViewActivationChangedMessage(*this);
    // What changed while the panel was hidden shows at once.
    SetSketchView(ActiveView());
    orrin::messaging::Listener<const ksadocmodel::messaging::PageChangedMessage&>::ListenTo(
        ksadocmodel::messaging::GetPageChangedMessageBroadcaster());
    orrin::messaging::Listener<const UnlinkSketchViewMessage&>::ListenTo(GetUnlinkSketchViewBroadcaster());
}

bool SceneController::IsListening() const
{
    // The cast picks one of the four Listener bases. That single registration stands for all of
    // them, so Listen has to start and stop the four together.
    return kestopro::messaging::GetNewActivePageBroadcaster().HasListener(
        static_cast<const orrin::messaging::Listener<const kestopro::messaging::NewActivePageMessage&>&>(*this));
}

bool SceneController::ViewShowsSymbol() const
{
    CSketchView* view = m_model.GetSketchView();
    // A page without a scene number counts as a symbol. No view gives false, so callers test for
    // the view or the document separately.
    return view && m_model.GetSceneNumber(view->GetPage()) < 0;
}

void SceneController::UpdateEnabledStates()
{
    CSketchView* view = m_model.GetSketchView();
    if (m_list) {
        m_list->SetEnabled(view != nullptr);
        m_list->Redraw();
    }
    // While a symbol is shown only the buttons are disabled; the list stays enabled so that a
    // scene can be chosen to leave the symbol.
    const bool buttons = view && !ViewShowsSymbol();
    for (const auto& button : {m_duplicate, m_add, m_delete})
        if (button)
            button->SetEnabled(buttons);
}

void SceneController::UpdateInspector()
{
    if (!m_list)
        return;
    // Taken before the rows go, because an emptied list may lose its scroll position.
    const RectF viewed = m_list->GetViewedContentRectF();
    // Removing the selected row can report a selection change, which must not reach the view.
    m_list->SetRebuilding(true);
    m_list->RemoveAllScenes();
    m_list->SetRebuilding(false);
    CSketchDoc* doc = m_model.GetSketchDoc();
    for (CDocumentPage* page = SceneModel::FirstDocPage(doc); page; page = SceneModel::NextDocPage(page))
        m_list->AddRow(page);
    m_list->SortTree();
    // The list keeps its scroll position across the rebuild.
    const RectF now = m_list->GetViewedContentRectF();
    // If the view was at 54 and the rebuild left it at 0, the offset is -54, which scrolls down
    // again. Selecting the shown scene below may scroll further to reveal it.
    if (now.y != viewed.y)
        m_list->OffsetScroll(0, now.y - viewed.y);
    if (CSketchView* view = m_model.GetSketchView()) {
        m_list->SetRebuilding(true);
        m_list->SelectAndRevealRow(view->GetPage());
        m_list->SetRebuilding(false);
    }
    UpdateEnabledStates();
}

void SceneController::SyncSceneToSel()
{
    CDocumentPage* page = m_list ? m_list->GetSingleSelectedPage() : nullptr;
    CSketchView* view = m_model.GetSketchView();
    // Comparing the pages first avoids changing to the page already shown, so a selection that
    // merely follows the view stops here.
    if (view && page && view->GetPage() != page)
        view->ChangePage(page, 0);
    UpdateEnabledStates();
}

void SceneController::DuplicateButtonChanged()
{
    CSketchDoc* doc = m_model.GetSketchDoc();
    CDocumentPage* page = m_list ? m_list->GetSingleSelectedPage() : nullptr;
    if (!doc || !page || ViewShowsSymbol())
        return;
    // The copy and the switch to it share one transaction, so a failure in either step aborts
    // both.
    TransactionBlock block(doc->GetUndoContext());
    block.BeginTransaction(CDocumentPage::kTransEdit, TransactionDescriptor(kDuplicateSceneEditType));
    try {
        CDocumentPage* copy = m_model.DuplicateScene(page);
        UpdateInspector();
        // Runs without the rebuilding flag, so the selection may already have switched the view;
        // SyncSceneToSel then finds the page in place and only updates the enabled states.
        m_list->SelectAndRevealRow(copy);
        SyncSceneToSel();
    } catch (CException* e) {
        // An exception thrown by pointer belongs to this handler and is deleted only after the
        // abort has used it. One caught by reference below needs no delete. Both paths still end
        // the transaction.
        block.AbortTransaction(e);
        block.EndTransaction();
        delete e;
        return;
    } catch (CException& e) {
        block.AbortTransaction(&e);
        block.EndTransaction();
        return;
    }
    block.EndTransaction();
}

void SceneController::AddButtonChanged()
{
    if (m_model.GetSketchView() && !ViewShowsSymbol())
        m_model.AddScene();
    UpdateInspector();
}

void SceneController::DeleteButtonChanged()
{
    // The last scene cannot be deleted: a document with one scene returns before the prompt.
    if (m_model.NumScenes() < 2 || ViewShowsSymbol())
        return;
    CDocumentPage* page = m_list ? m_list->GetSingleSelectedPage() : nullptr;
    if (!page || !m_model.DeleteScenePrompted(page))
        return;
    UpdateInspector();
    // The view may show another page after the deletion, so the page is read from it again and not
    // taken from the deleted scene.
    if (CSketchView* view = m_model.GetSketchView())
        m_list->SelectAndRevealRow(view->GetPage());
}

void SceneController::SelectionChangedHandler()
{
    SyncSceneToSel();
}

void SceneController::MoveScene(CDocumentPage* page, CDocumentPage* before)
{
    // The drag itself does not reorder rows. The rows are sorted by scene number, so the rebuild
    // is what shows the new order.
    m_model.MoveScene(page, before);
    UpdateInspector();
}

void SceneController::ListenToMessage(const kestopro::DocumentViewActivationChangedMessage& message)
{
    // A Test Movie window in front: the scenes of the drawing stay.
    if (applicationviews::ShowsMovie(message))
        return;
    SetSketchView(message.GetSketchView());
}

void SceneController::ListenToMessage(const kestopro::messaging::NewActivePageMessage& message)
{
    // Pages changed in other views are ignored. The test for null matters, since with no view on
    // either side the two pointers would compare equal.
    if (m_list && message.view && message.view == m_model.GetSketchView()) {
        m_list->SetRebuilding(true);
        m_list->SelectAndRevealRow(message.page);
        m_list->SetRebuilding(false);
        UpdateEnabledStates();
    }
}

void SceneController::ListenToMessage(const ksadocmodel::messaging::PageChangedMessage&)
{
    // The message is not examined: any page change rebuilds the list from the view's own document.
    UpdateInspector();
}

void SceneController::ListenToMessage(const UnlinkSketchViewMessage& message)
{
    // Lets go of the view before it is used again; other views going away leave the list as it is.
    if (message.view && message.view == m_model.GetSketchView())
        SetSketchView(nullptr);
}

// ----- The panel

ScenePanel::ScenePanel(pellowhost::ITabType tabType, std::u16string title)
    : PellowPanel(tabType, std::move(title), true)
{
    LivePanels().push_back(this);
}

ScenePanel::~ScenePanel()
{
    std::erase(LivePanels(), this);
    // The controller's destructor still uses the list through a plain pointer. Left to member
    // order, m_controller is declared first and would be destroyed after m_list, so it is reset
    // here by hand.
    m_controller.reset();
    SetHostedControls({});
}

pellowhost::PanelRef ScenePanel::Make(pellowhost::ITabType tabType, std::u16string title)
{
    return std::make_shared<ScenePanel>(tabType, std::move(title));
}

ScenePanel* ScenePanel::FindFirst()
{
    return LivePanels().empty() ? nullptr : LivePanels().front();
}

nubraui::controls::UI_ViewP ScenePanel::InstantiateCustomControl(const std::u16string& className)
{
    if (className == u"SceneList")
        return std::make_shared<SceneList>();
    if (className == u"UI_PictureButton_Kesto")
        return std::make_shared<tarvel::UI_PictureButton_Kesto>();
    return nullptr;
}

void ScenePanel::InitControls(nubraui::ui::UI_NodeBuilder& builder, const nubraui::ui::UI_ControlIdMap& controls)
{
    m_duplicate = tarvel::utils::InitPictureButtonKesto(builder, controls, "SceneDuplicate", "Duplicate",
                                                        kestopro::kIconXs);
    m_add = tarvel::utils::InitPictureButtonKesto(builder, controls, "SceneAdd", "New", kestopro::kIconXs);
    m_delete = tarvel::utils::InitPictureButtonKesto(builder, controls, "SceneDelete", "Delete", kestopro::kIconXs);
    m_list = nubraui::ui::GetTypedControlForID<SceneList>(controls, "SceneList");
    if (m_list) {
        m_list->InitTree();
        m_list->SetVisible(true);
    }
    // The buttons sit in a strip inline with the list's horizontal scroll
    // bar, their pictures at the share of the bar's thickness in the strip's.
    const float bar = nubraui::controls::UI_ScrollBar::GetDefaultSize();
    // With a bar 15 thick the strip is 16, and the pictures are scaled by 15/16, about 0.94.
    m_placard = std::make_shared<tarvel::ButtonPlacard>(bar + 1);
    for (const auto& button : {m_add, m_duplicate, m_delete})
        RelocateToPlacard(button);
    for (const auto& button : {m_add, m_duplicate, m_delete})
        if (button) {
            // Read after the move into the strip. The left and top edges shift by 1 while the
            // right and bottom edges stay: a 20 by 16 button at 0, 0 becomes 19 by 17 at 1, -1.
            const RectF r = button->GetFrame();
            button->SetFrame({r.x + 1, r.y - 1, r.width - 1, r.height + 1});
            button->SetPictureScale(bar / (bar + 1));
        }
    AttachPlacard();
}

void ScenePanel::RelocateToPlacard(const std::shared_ptr<tarvel::UI_PictureButton_Kesto>& button)
{
    if (m_placard)
        m_placard->RelocateToPlacard(button);
}

void ScenePanel::AttachPlacard()
{
    if (!m_placard || !m_list)
        return;
    m_placard->SetVisible(true);
    m_list->SetHorizInlineView(m_placard);
}

void ScenePanel::FinishCreate()
{
    PellowPanel::FinishCreate();
    // The controls exist already if BuildControls was called earlier with its own layout text.
    if (m_root)
        return;
    const kestopro::ResourceManager* resources = kestopro::GetAppResourceManager();
    // Without the layout resource the panel stays empty, with no root, list or controller; the
    // other methods test for these before using them.
    if (const std::optional<std::string> layout = resources ? resources->GetText("scenepanel", "xml") : std::nullopt)
        BuildControls(*layout);
}

bool ScenePanel::BuildControls(const std::string& layout)
{
    if (m_root)
        return true;
    nubraui::ui::UI_ControlIdMap controls;
    try {
        nubraui::ui::UI_NodeBuilder builder(layout, "scenepanel");
        m_root = builder.Build(nullptr, controls, &ScenePanel::InstantiateCustomControl);
        // The list's drop support and the buttons' strip are in place before
        // the controls are shown: the list's widget takes drops from then on.
        InitControls(builder, controls);
        SetHostedControls({m_root});
        LayoutControls();
    } catch (const revozodod::Exception& error) {
        kestoprocore::trace::TraceHost::Get().AppendLine(
            revozodod::utility::UTF8to16(std::string("scenepanel: ") + error.what()));
        // A cleared root lets a later call try again, and a cleared list keeps LayoutControls from
        // touching controls of the failed layout.
        m_list.reset();
        m_root.reset();
        SetHostedControls({});
        return false;
    }
    LayoutControls();
    // Comes last because ConnectControls takes the finished buttons and list from the panel. It
    // fills the list once; further changes are followed only after NotifyVisibility(true). The
    // controller serves as its own list controller.
    m_controller = std::make_unique<SceneController>(this);
    m_controller->ConnectControls(m_controller.get());
    return true;
}

void ScenePanel::NotifyVisibility(bool visible)
{
    if (m_controller)
        m_controller->Listen(visible);
}

void ScenePanel::LayoutControls()
{
    const RectF bounds = UI_GetLocalRectF();
    if (m_root)
        m_root->SetFrame({0, 0, bounds.width, bounds.height});
    // The list takes the whole panel, with no room kept for the buttons, because their strip lies
    // inside the list beside its scroll bar.
    if (m_list)
        m_list->SetFrame({0, 0, bounds.width, bounds.height});
    // Told last, so that the host sees the new frames.
    HostedControlsMoved();
}

void ScenePanel::UI_SizeChanged()
{
    PellowPanel::UI_SizeChanged();
    LayoutControls();
}

void ScenePanel::UI_Draw(nubraui::drawbot::Drawbot& drawbot)
{
    const RectF rect = UI_GetLocalRectF();
    drawbot.FillRect({rect.x, rect.y, rect.width, rect.height}, nubraui::ui::GetColor(nubraui::ui::kListBackground));
}

void RegisterScenePanel()
{
    pellowhost::PanelFactory::RegisterPanelClass(ScenePanel::kPanelID, &ScenePanel::Make);
}

void UnregisterScenePanel()
{
    // Registers a null maker under the same panel ID that RegisterScenePanel uses.
    pellowhost::PanelFactory::RegisterPanelClass(ScenePanel::kPanelID, nullptr);
}

} // namespace kestoauth
