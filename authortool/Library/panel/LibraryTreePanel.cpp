/*
 * Hosts a library item tree inside a dockable panel and keeps its rows in step with the document
 * of the active stage view. View activation and unlink messages choose the document through
 * ShowDocument, while library messages only start a timer whose tick calls Sync to rebuild the
 * rows. The tree reaches the screen through TreePeer, and the panel draws it, scrolls it and hands
 * it input. Tree coordinates start below the header and move with m_scroll, so drawing, mouse
 * events and tooltips must all apply the same shift.
 */
#include "Library/panel/LibraryTreePanel.h"

#include "AppFramework/SketchDoc.h"
#include "AppFramework/SketchView.h"
#include "Library/panel/LibraryItemTree.h"
#include "Library/panel/LibraryPanelModel.h"
#include "nubraui/ui/Theme.h"
#include "shell/App.h"
#include "shell/Documents.h"
#include "ui/pellow/PanelFactory.h"

#include <algorithm>
#include <cmath>

namespace tarvel {

namespace {

using nubraui::ui::KeyboardEvent;
using nubraui::ui::MouseEvent;
using nubraui::ui::PointF;
using nubraui::ui::RectF;

// A double click opens or closes a folder and edits a symbol; a folder
// keeps its open state as a step of its document.
class PanelTreeController : public LibraryItemTreeController {
public:
    using LibraryItemTreeController::LibraryItemTreeController;
    void DoubleClickHandler(CLibraryItem* item) override
    {
        if (item && item->CanBeParent()) {
            GetTree()->ToggleItemExpand(item);
            // The row's state is read after the toggle, so it is the new one. For a closed folder
            // the row is now open while the item still says 0, and ItemExpandedHandler sees the
            // difference and stores it. An item without a row is reported as closed.
            ItemExpandedHandler(item, GetTree()->GetTreeRow(item) && GetTree()->GetTreeRow(item)->IsOpen());
        } else if (item) {
            LibraryPanelModel::EditLibraryItem(item);
        }
    }
    void ItemExpandedHandler(CLibraryItem* item, bool expanded) override
    {
        // Only a state that differs from the item's own reaches the model, so reporting the state
        // it already has makes no extra step in the document.
        if (item && item->CanBeParent() && (item->IsExpanded() != 0) != expanded)
            LibraryPanelModel::SetLibraryItemExpand(item->GetDocument(), item, expanded);
    }
};

// Null both without an application and without an active view; FinishCreate then shows no
// document.
CSketchView* ActiveStageView()
{
    kestopro::App* app = kestopro::App::GetApp();
    return app ? app->GetActiveSketchView() : nullptr;
}

} // namespace

// The tree's screen side is the panel's: its invalidations redraw the
// panel, its focus is the panel's.
class LibraryTreePanel::TreePeer : public nubraui::ui::SubViewPeer {
public:
    explicit TreePeer(LibraryTreePanel& panel) : m_panel(panel) {}
    void PeerInvalidate(const RectF*) override { m_panel.UI_Invalidate(); }
    void PeerUpdateNow() override
    {
        if (nubraui::ui::SubViewPeer* peer = m_panel.UI_GetPeer())
            peer->PeerUpdateNow();
    }
    // Timers asked for through this peer never start, so the tree must not rely on timer ticks.
    // The panel's own sync timer goes through the panel instead.
    void PeerInstallTimer(int, double, bool) override {}
    void PeerRemoveTimer(int) override {}
    void PeerGainKeyboardFocus() override
    {
        if (nubraui::ui::SubViewPeer* peer = m_panel.UI_GetPeer())
            peer->PeerGainKeyboardFocus();
    }
    bool PeerIsShown() const override
    {
        nubraui::ui::SubViewPeer* peer = m_panel.UI_GetPeer();
        return peer && peer->PeerIsShown();
    }
    PointF PeerGlobalToLocal(PointF global) const override
    {
        // The panel's peer gives a point in the panel, which is then moved into tree coordinates.
        // With a scroll of 50, a point 10 below the header becomes 60. UI_DoMouseEvent and
        // UI_GetToolTipAt use the same sum.
        nubraui::ui::SubViewPeer* peer = m_panel.UI_GetPeer();
        const PointF local = peer ? peer->PeerGlobalToLocal(global) : global;
        return {local.x, local.y - kHeaderHeight + m_panel.m_scroll};
    }
    PointF PeerGlobalMousePosition() const override
    {
        nubraui::ui::SubViewPeer* peer = m_panel.UI_GetPeer();
        return peer ? peer->PeerGlobalMousePosition() : PointF{};
    }

private:
    LibraryTreePanel& m_panel;
};

LibraryTreePanel::LibraryTreePanel(pellowhost::ITabType tabType, std::u16string title)
    : pellowhost::PellowPanel(tabType, std::move(title), true), m_tree(std::make_shared<LibraryItemTree>())
{
    // The tree gets plain pointers to the controller and the peer, which the panel owns, so both
    // must live as long as the tree uses them.
    m_controller = std::make_unique<PanelTreeController>(m_tree.get());
    m_tree->InitTree(m_controller.get());
    m_peer = std::make_unique<TreePeer>(*this);
    m_tree->UI_SetPeer(m_peer.get());
    // Listened to for the panel's whole life, unlike the two library messages, which ShowDocument
    // moves from document to document.
    GetUnlinkSketchViewBroadcaster().AddListener(*this);
}

LibraryTreePanel::~LibraryTreePanel()
{
    // The timer and the listeners go first, so that nothing can ask for a rebuild while the tree
    // is being taken down.
    UI_RemoveTimer(kSyncTimer);
    Listener<const InvalidateItemListMessage&>::StopListening();
    Listener<const LibraryItemChangedMessage&>::StopListening();
    GetUnlinkSketchViewBroadcaster().RemoveListener(*this);
    // The flag is set only when FinishCreate found an application. The application is fetched
    // again because it may be gone by now.
    if (m_followsActivations)
        if (kestopro::App* app = kestopro::App::GetApp())
            if (app->IsRegisteredForDocumentViewActivationChangedMessage(*this))
                app->UnregisterForDocumentViewActivationChangedMessage(*this);
    m_tree->EmptyTree();
    // The tree is shared and may outlive the panel, so it must not keep a pointer to the peer that
    // dies with it.
    m_tree->UI_SetPeer(nullptr);
}

pellowhost::PanelRef LibraryTreePanel::Make(pellowhost::ITabType tabType, std::u16string title)
{
    return std::make_shared<LibraryTreePanel>(tabType, std::move(title));
}

void LibraryTreePanel::FinishCreate()
{
    pellowhost::PellowPanel::FinishCreate();
    if (kestopro::App* app = kestopro::App::GetApp()) {
        if (!app->IsRegisteredForDocumentViewActivationChangedMessage(*this))
            app->RegisterForDocumentViewActivationChangedMessage(*this);
        m_followsActivations = true;
    }
    // The view that is already active is picked up here, so the panel need not wait for the next
    // activation message to show something.
    m_view = ActiveStageView();
    ShowDocument(m_view ? m_view->GetDocument() : nullptr);
}

void LibraryTreePanel::ShowDocument(CSketchDoc* doc)
{
    // A change of document stops the old library's messages and drops its rows before m_doc moves
    // on, and scrolling starts again at the top. The same document keeps its listeners and scroll
    // position and only has its rows rebuilt. Null is valid and leaves an empty, disabled panel.
    if (doc != m_doc) {
        Listener<const InvalidateItemListMessage&>::StopListening();
        Listener<const LibraryItemChangedMessage&>::StopListening();
        m_tree->EmptyTree();
        m_doc = doc;
        m_scroll = 0;
        if (CLibraryController* controller = doc ? doc->GetLibraryController() : nullptr) {
            Listener<const InvalidateItemListMessage&>::ListenTo(controller->m_itemListBroadcaster);
            Listener<const LibraryItemChangedMessage&>::ListenTo(controller->m_itemChangedBroadcaster);
        }
    }
    m_tree->SetSketchDoc(doc);
    Sync();
}

void LibraryTreePanel::Sync()
{
    // This rebuild covers whatever a pending tick was waiting for, so the tick is dropped.
    UI_RemoveTimer(kSyncTimer);
    TVectorOfLibraryItems selected;
    // The selection is read before EmptyTree takes the rows away, and an open cell edit is ended
    // while its row still exists.
    m_tree->GetSelectedItems(selected);
    if (m_tree->GetEditRow())
        m_tree->EndEditCellOfRow();
    m_tree->EmptyTree();
    if (m_doc) {
        TVectorOfLibraryItems items;
        LibraryPanelModel::GetLibraryItemList(m_doc, items);
        m_tree->AddLibraryItems(items);
        m_tree->SortTree();
        // Only items still listed are selected again.
        TVectorOfLibraryItems still;
        // With A and B selected and B since deleted, the new list holds only A, so A alone is
        // selected again.
        for (CLibraryItem* item : selected)
            if (items.Contains(item))
                still.push_back(item);
        m_tree->SelectItems(still, false, true);
    }
    // The mouse and keyboard handlers test this state, so without a document the tree gets no
    // input.
    SetDisabled(m_doc == nullptr);
    LayoutTree();
    UI_Invalidate();
}

void LibraryTreePanel::ScheduleSync()
{
    // Library messages come in the middle of edits (an in-place rename
    // among them): the rows are rebuilt once the edit is over.
    UI_InstallTimer(0.1, kSyncTimer, false);
}

bool LibraryTreePanel::UI_DoTimerNotify(int id)
{
    if (id != kSyncTimer)
        return pellowhost::PellowPanel::UI_DoTimerNotify(id);
    // The timer is removed at its first tick, so one wait gives at most one rebuild. A tick during
    // an in-place edit leaves the rows alone, because Sync would end the edit under the user's
    // hands.
    UI_RemoveTimer(kSyncTimer);
    if (!m_tree->GetEditRow())
        Sync();
    return true;
}

void LibraryTreePanel::ListenToMessage(const kestopro::DocumentViewActivationChangedMessage& message)
{
    CSketchView* view = message.GetSketchView();
    // A message without a view changes nothing, so the panel keeps showing the last document.
    if (!view)
        return;
    m_view = view;
    ShowDocument(view->GetDocument());
}

void LibraryTreePanel::ListenToMessage(const UnlinkSketchViewMessage& message)
{
    // Only the view being followed matters. Dropping it here also clears m_doc, so neither pointer
    // is used after the view has gone.
    if (message.view != m_view)
        return;
    m_view = nullptr;
    ShowDocument(nullptr);
}

void LibraryTreePanel::ListenToMessage(const InvalidateItemListMessage&)
{
    ScheduleSync();
}

void LibraryTreePanel::ListenToMessage(const LibraryItemChangedMessage&)
{
    ScheduleSync();
}

void LibraryTreePanel::LayoutTree()
{
    const RectF local = UI_GetLocalRectF();
    // The rows are laid out first because the content height read below depends on them.
    m_tree->LayoutRows();
    const float visible = std::max(0.0f, local.height - kHeaderHeight);
    const float content = m_tree->GetContentHeight();
    // Keeps the scroll position within the rows after a resize, a rebuild or a wheel turn. With
    // 500 of content and 200 visible the limit is 300; content shorter than the panel forces it to
    // 0. Callers may therefore change m_scroll freely, as long as they call this afterwards.
    m_scroll = std::clamp(m_scroll, 0.0f, std::max(0.0f, content - visible));
    // The tree is as tall as its rows: the panel shows the part scrolled to.
    float width = 0;
    for (uint32_t i = 0; i < m_tree->GetNumberOfColumns(); ++i)
        width += m_tree->GetColumnWidth(i);
    // At least as large as the visible area, so the space beside and below the rows still belongs
    // to the tree.
    m_tree->UI_SetSize(std::max(width, local.width), std::max(content, visible));
}

void LibraryTreePanel::UI_SizeChanged()
{
    pellowhost::PellowPanel::UI_SizeChanged();
    LayoutTree();
}

void LibraryTreePanel::DrawHeader(nubraui::drawbot::Drawbot& drawbot)
{
    const RectF local = UI_GetLocalRectF();
    drawbot.FillRect({0, 0, local.width, kHeaderHeight}, nubraui::ui::GetColor(nubraui::ui::kRulerBackground));
    const nubraui::drawbot::ColorRGBA text = nubraui::ui::GetColor(nubraui::ui::kListText);
    const nubraui::drawbot::ColorRGBA line{0.55f, 0.55f, 0.55f, 1.0f};
    auto* header = m_tree->GetHeaderRow();
    if (!header)
        return;
    float x = 0;
    for (uint32_t i = 0; i < m_tree->GetNumberOfColumns(); ++i) {
        const float width = m_tree->GetColumnWidth(i);
        // The loop index is a column's position, while titles and sorting go by the column's id,
        // so the id is looked up for each position.
        const uint32_t id = header->GetColumnAt(i);
        const std::u16string title = header->GetColumnTitle(id);
        // The text starts 6 in and is 18 narrower than the column, which keeps it clear of the
        // sort triangle at the right.
        if (!title.empty())
            drawbot.DrawTextInWidth(title.c_str(), x + 6, kHeaderHeight * 0.5f + 4, 11, text, width - 18);
        if (id == header->GetSortColumn() && width > 16) {
            // The sort direction: a small triangle at the column's right.
            const float cx = x + width - 10;
            const float top = header->IsSortDirectionAscending() ? 12.0f : 8.0f;
            const float step = header->IsSortDirectionAscending() ? -1.0f : 1.0f;
            // Four lines, 7, 5, 3 and 1 wide, form the triangle. Ascending starts at 12 and goes
            // up to 9, so it points up; descending goes from 8 down to 11 and points down.
            for (int k = 0; k < 4; ++k)
                drawbot.StrokeLine(cx - 3.5f + k, top + step * k, cx + 3.5f - k, top + step * k, text, 1);
        }
        x += width;
        drawbot.StrokeLine(x - 0.5f, 3, x - 0.5f, kHeaderHeight - 3, line, 1);
    }
    drawbot.StrokeLine(0, kHeaderHeight - 0.5f, local.width, kHeaderHeight - 0.5f, line, 1);
}

void LibraryTreePanel::DrawEditor(nubraui::drawbot::Drawbot& drawbot)
{
    // Must be called while the drawing is shifted into tree coordinates, since the field's frame
    // is in them. Nothing is drawn unless a row is being edited in a visible text field.
    auto* edit = dynamic_cast<nubraui::controls::UI_TextEdit*>(m_tree->GetCellEditor());
    if (!edit || !edit->IsVisible() || !m_tree->GetEditRow())
        return;
    const RectF frame = edit->GetFrame();
    // The rectangle is given by its edges, not its size, hence the added width and height. The
    // half-unit offsets below keep the one-wide ring inside the frame.
    drawbot.FillRect({frame.x, frame.y, frame.x + frame.width, frame.y + frame.height}, {1, 1, 1, 1});
    const nubraui::drawbot::ColorRGBA ring = nubraui::ui::GetColor(nubraui::ui::kFocusRingColor);
    drawbot.StrokeLine(frame.x, frame.y + 0.5f, frame.x + frame.width, frame.y + 0.5f, ring, 1);
    drawbot.StrokeLine(frame.x, frame.y + frame.height - 0.5f, frame.x + frame.width, frame.y + frame.height - 0.5f,
                       ring, 1);
    drawbot.StrokeLine(frame.x + 0.5f, frame.y, frame.x + 0.5f, frame.y + frame.height, ring, 1);
    drawbot.StrokeLine(frame.x + frame.width - 0.5f, frame.y, frame.x + frame.width - 0.5f, frame.y + frame.height,
                       ring, 1);
    const std::u16string text = edit->GetText();
    const float baseline = frame.y + frame.height * 0.5f + 4;
    drawbot.DrawTextInWidth(text.c_str(), frame.x + 3, baseline, 11, {0, 0, 0, 1}, frame.width - 6);
    // The caret stands after the last character, which fits EditorKey: it moves the selection to
    // the end after each change.
    const float caret = frame.x + 3 + m_tree->MeasureCellString(&drawbot, text);
    drawbot.StrokeLine(caret + 0.5f, frame.y + 3, caret + 0.5f, frame.y + frame.height - 3, {0, 0, 0, 1}, 1);
}

void LibraryTreePanel::UI_Draw(nubraui::drawbot::Drawbot& drawbot)
{
    pellowhost::PellowPanel::UI_Draw(drawbot);
    const RectF local = UI_GetLocalRectF();
    // The icons are chosen for the screen the panel is drawn on.
    m_tree->UI_SetScaleFactor(drawbot.GetScaleFactor());
    drawbot.SaveState();
    // The clip keeps scrolled rows out of the header strip. The shift puts tree position m_scroll
    // right under the header: with a scroll of 50, a row at 50 is the first one seen.
    drawbot.ClipToRect({0, kHeaderHeight, local.width, local.height});
    drawbot.Translate(0, kHeaderHeight - m_scroll);
    m_tree->UI_Draw(drawbot);
    DrawEditor(drawbot);
    drawbot.RestoreState();
    // Drawn after RestoreState, so the header is neither clipped nor scrolled.
    DrawHeader(drawbot);
}

void LibraryTreePanel::HeaderClicked(float x)
{
    auto* header = m_tree->GetHeaderRow();
    if (!header)
        return;
    float left = 0;
    for (uint32_t i = 0; i < m_tree->GetNumberOfColumns(); ++i) {
        const float width = m_tree->GetColumnWidth(i);
        // A click on a border belongs to the column at its right, and one past the last column
        // does nothing. Columns without a title cannot be sorted by.
        if (x >= left && x < left + width) {
            const uint32_t id = header->GetColumnAt(i);
            if (header->GetColumnTitle(id).empty())
                return;
            // A second click on the sorted column turns the direction round; another column always
            // starts ascending.
            if (header->GetSortColumn() == id)
                header->SetSortDirectionAscending(!header->IsSortDirectionAscending());
            else {
                header->SetSortColumn(id);
                header->SetSortDirectionAscending(true);
            }
            m_tree->SortTree();
            UI_Invalidate();
            return;
        }
        left += width;
    }
}

bool LibraryTreePanel::UI_DoMouseEvent(nubraui::ui::UI_Node* node, const MouseEvent& event)
{
    // The base class sees each event first, and its answer is what a disabled panel returns.
    const bool handled = pellowhost::PellowPanel::UI_DoMouseEvent(node, event);
    if (IsDisabled())
        return handled;
    const PointF p = event.GetPosition();
    if (event.GetAction() == MouseEvent::kWheel) {
        // A delta of 120 moves three rows, each one unit taller than the row height: with rows of
        // 20 that is 3 * 21 = 63, towards the top for a positive delta. LayoutTree then limits the
        // result.
        m_scroll -= static_cast<float>(event.GetWheelDelta()) / 120.0f * 3 * (m_tree->GetRowHeight() + 1);
        LayoutTree();
        UI_Invalidate();
        return true;
    }
    // A press on the header never reaches the tree, where the shifted point could hit a row
    // scrolled under it.
    if (event.GetAction() == MouseEvent::kPress && p.y < kHeaderHeight) {
        if (event.IsButton(1))
            HeaderClicked(p.x);
        return true;
    }
    // A press outside the field being typed in ends the edit with the text.
    if (event.GetAction() == MouseEvent::kPress && m_tree->GetEditRow())
        if (auto* edit = dynamic_cast<nubraui::controls::UI_TextEdit*>(m_tree->GetCellEditor()))
            edit->UI_UserCommitted();
    // Only the position changes; button, click count and modifiers pass through, so the tree still
    // recognises double clicks.
    MouseEvent moved(event.GetAction(), event.GetButton(), event.GetClickCount(),
                     {p.x, p.y - kHeaderHeight + m_scroll}, event.GetModifiers(), event.GetPlatformEvent());
    m_tree->UI_DoMouseEvent(m_tree.get(), moved);
    UI_Invalidate();
    return true;
}

bool LibraryTreePanel::EditorKey(const KeyboardEvent& key)
{
    // Returns true for every key while a cell is being edited, even one it does nothing with, so
    // that the tree's own key handling cannot act on the rows during typing. False means no edit
    // is open and the key is free for the tree.
    auto* edit = dynamic_cast<nubraui::controls::UI_TextEdit*>(m_tree->GetCellEditor());
    if (!edit || !m_tree->GetEditRow())
        return false;
    if (key.GetAction() == KeyboardEvent::kPress) {
        switch (key.GetKeyCode()) {
        case nubraui::ui::kKeyReturn:
        case nubraui::ui::kKeyPadEnter:
            edit->UI_UserCommitted();
            break;
        case nubraui::ui::kKeyEscape:
            edit->BeginInteractiveChange();
            edit->CancelInteractiveChange();
            break;
        case nubraui::ui::kKeyBackspace: {
            std::u16string text = edit->GetText();
            // A selection (the whole name when the edit starts) goes at once.
            if (edit->GetSelectionEnd() > edit->GetSelectionStart())
                text.clear();
            else if (!text.empty())
                text.pop_back();
            edit->UI_UserEditedText(text);
            // The selection collapses to the end, so the next key adds to the text instead of
            // clearing it again.
            edit->SetSelection(static_cast<int>(text.size()), static_cast<int>(text.size()));
            break;
        }
        default:
            break;
        }
    } else if (key.GetAction() == KeyboardEvent::kChar && key.IsPrintable() && key.GetCharacter() >= 0x20 &&
               (key.GetModifiers() & nubraui::ui::kModCommand) == 0) {
        std::u16string text = edit->GetText();
        if (edit->GetSelectionEnd() > edit->GetSelectionStart())
            text.clear();
        text.push_back(key.GetCharacter());
        edit->UI_UserEditedText(text);
        edit->SetSelection(static_cast<int>(text.size()), static_cast<int>(text.size()));
    }
    UI_Invalidate();
    return true;
}

bool LibraryTreePanel::UI_DoKeyboardEvent(nubraui::ui::UI_Node* node, const KeyboardEvent& key)
{
    if (IsDisabled())
        return false;
    // The cell editor comes before the tree, so Return or Escape ends an edit before the tree can
    // react to it.
    if (EditorKey(key))
        return true;
    const bool handled = m_tree->UI_DoKeyboardEvent(m_tree.get(), key);
    UI_Invalidate();
    return handled;
}

std::u16string LibraryTreePanel::UI_GetToolTipAt(PointF point) const
{
    // The header has no tooltip; without this test a scrolled tree could answer for a row hidden
    // behind it.
    if (point.y < kHeaderHeight)
        return {};
    return m_tree->UI_GetToolTipAt({point.x, point.y - kHeaderHeight + m_scroll});
}

void RegisterLibraryTreePanel()
{
    // Must run before a panel of this id is asked for, as the factory learns here to create it
    // through Make.
    pellowhost::PanelFactory::RegisterPanelClass(LibraryTreePanel::kID, &LibraryTreePanel::Make);
}

} // namespace tarvel
