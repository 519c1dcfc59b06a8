/*
 * Shows the library of one drawing document in a dockable panel: a selector strip, a preview pane,
 * a count, a search field, the item tree and a row of buttons. ShowDocument changes the document
 * and ends in Sync, which reads the item list, keeps or rebuilds the tree's rows, restores the
 * selection and lays out; library changes reach Sync later through a timer. Parts of the panel can
 * be controls with widgets of their own or be drawn and hit-tested here, and IsShownAsWidget and
 * TreeIsWidget decide which code runs. Document pointers are plain, so DetachSketchDoc has to run
 * before a shown document is destroyed.
 */
#include "Library/panel/LibraryPanel.h"
#include "ActionscriptEditor/ScriptSelector.h"
#include "Dialogs/CustomControlAdapters.h"

#include "AppFramework/SketchDoc.h"
#include "SketchView/SketchView.h"
#include "Library/panel/ExternalLibraryPanel.h"
#include "Library/panel/LibraryItemDrop.h"
#include "Library/panel/LibraryItemDragImage.h"
#include "Utility/MasterHandlers.h"
#include "Library/panel/LibraryItemPreview.h"
#include "Library/LibraryItemRef.h"
#include "Dialogs/ItemTree.h"
#include "Library/panel/LibraryItemTree.h"
#include "Library/LibraryController.h"
#include "Library/panel/LibraryPanelController.h"
#include "ObjectStore/DocumentPage.h"
#include "Library/panel/LibraryPanelModel.h"
#include "Library/panel/LibraryPanelTreeController.h"
#include "Library/panel/LibrarySelector.h"
#include "Library/panel/LibraryPanelParts.h"
#include "ui/UI_TarvelControls_Kesto/ButtonPlacard.h"
#include "Utility/TraceHost.h"
#include "nubraui/controls/Controls.h"
#include "nubraui/controls/ListControls.h"
#include "nubraui/controls/ScrollBar.h"
#include "AppResources/ResourceManager.h"
#include "ui/UI_TarvelControls_Kesto/Buttons.h"
#include "ui/UI_TarvelControls_Kesto/ControlUtils.h"
#include "ui/UI_TarvelControls_Kesto/Fields.h"
#include "nubraui/ui/ContextMenuPresenter.h"
#include "nubraui/ui/Theme.h"
#include "Application/Application.h"
#include "AppDocuments/Documents.h"
#include "AppDocuments/KsDocument.h"
#include "SketchView/StageClipboard.h"
#include "nubraui/clipboard/Clipboard.h"
#include "XKSBinding/XKSClipboardUtilities.h"
#include "AppMessages/Messages.h"
#include "revozodod/Locale.h"
#include "revozodod/UTF.h"
#include "pellow/Pellow.h"
#include "ui/pellow/PanelManager.h"
#include "ui/pellow/PanelFactory.h"

#include <algorithm>
#include <iterator>
#include <filesystem>
#include <cmath>

namespace tarvel {

namespace {

using nubraui::ui::KeyboardEvent;
using nubraui::ui::MouseEvent;
using nubraui::ui::PointF;
using nubraui::ui::RectF;

// The result is null both without an application object and without an active stage view, so
// callers test one pointer for both cases.
CSketchView* ActiveStageView()
{
    kestopro::Application* app = kestopro::Application::Get();
    return app ? app->GetActiveSketchView() : nullptr;
}

} // namespace

// The tree's screen side is the panel's: its invalidations redraw the
// panel, its focus is the panel's.
class LibraryPanel::TreePeer : public nubraui::ui::SubViewPeer {
public:
    explicit TreePeer(LibraryPanel& panel) : m_panel(panel) {}
    // The changed rectangle is dropped and the whole panel is redrawn, which spares a conversion
    // from the tree's coordinates to the panel's.
    void PeerInvalidate(const RectF*) override { m_panel.UI_Invalidate(); }
    void PeerUpdateNow() override
    {
        // The panel may have no peer at this moment; requests from the tree are then dropped
        // instead of being kept for later.
        if (nubraui::ui::SubViewPeer* peer = m_panel.UI_GetPeer())
            peer->PeerUpdateNow();
    }
    // Timer requests from the tree are ignored here, so code in the tree cannot count on ticks
    // while the panel is its screen. The panel's own timers go through UI_InstallTimer instead.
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
        nubraui::ui::SubViewPeer* peer = m_panel.UI_GetPeer();
        const PointF local = peer ? peer->PeerGlobalToLocal(global) : global;
        // Turns a panel point into the tree's content point. With the tree's top at 200 and a
        // scroll of 50, panel y 230 becomes content y 80. The x stays as it is, because the panel
        // scrolls its tree only vertically.
        return {local.x, local.y - m_panel.GetTreeTop() + m_panel.m_scroll};
    }
    PointF PeerGlobalMousePosition() const override
    {
        nubraui::ui::SubViewPeer* peer = m_panel.UI_GetPeer();
        return peer ? peer->PeerGlobalMousePosition() : PointF{};
    }

private:
    LibraryPanel& m_panel;
};

LibraryPanel::LibraryPanel(pellowhost::ITabType tabType, std::u16string title)
    : pellowhost::PellowPanel(tabType, std::move(title), true), m_splitter(std::make_shared<UI_SplitterView_Kesto>())
{
    m_commands = std::make_unique<LibraryPanelController>(this);
    m_preview = std::make_unique<LibraryItemPreview>();
    // Both are invalidated because the preview may be drawn by the panel itself or by the layout's
    // pane, which can have a widget of its own. The pane is null until InitControls finds one.
    m_preview->SetRedraw([this] {
        UI_Invalidate();
        if (m_previewView)
            m_previewView->UI_Invalidate();
    });
    // The old timer is removed first, so a new interval replaces the running one. Zero or a
    // negative interval just stops the ticks.
    m_preview->SetTimerControl([this](double seconds) {
        UI_RemoveTimer(kPreviewTimer);
        if (seconds > 0)
            UI_InstallTimer(seconds, kPreviewTimer, true);
    });
    AddAttachment(m_commands.get());
    // AdoptTree below hands out the peer and builds the drop support on the drop host, so both
    // must exist before it is called.
    m_peer = std::make_unique<TreePeer>(*this);
    m_dropHost = std::make_unique<DropHost>(*this);
    // A tree of the panel's own until the layout gives one.
    AdoptTree(std::make_shared<LibraryItemTree>());
    GetUnlinkSketchViewBroadcaster().AddListener(*this);
}

// Replaces the tree together with everything bound to it: controller, drop support, peer and
// callbacks. Null or the tree already in use changes nothing. It runs once in the constructor and
// again when the layout brings its own tree, so anything a tree needs from the panel has to be set
// here.
void LibraryPanel::AdoptTree(std::shared_ptr<LibraryItemTree> tree)
{
    if (!tree || tree == m_tree)
        return;
    if (m_tree) {
        // The old tree is held by a shared pointer and may live on elsewhere, so its rows, its
        // drag callback and its peer pointer are cleared before the panel lets go of it.
        m_tree->EmptyTree();
        m_tree->SetRowsDraggedCallback({});
        m_tree->UI_SetPeer(nullptr);
    }
    // The drop support was built on a reference to the old tree, so it goes before the assignment
    // below can destroy that tree.
    m_drop.reset();
    m_tree = std::move(tree);
    // The controller gets the raw pointer of the new tree and InitTree then gets the controller,
    // hence this order. Only after InitTree are the drop support, the peer and the callbacks
    // attached.
    m_controller = std::make_unique<LibraryPanelTreeController>(m_tree.get(), *this);
    m_tree->InitTree(m_controller.get());
    m_drop = std::make_unique<LibraryTreeDropSupport>(*m_tree, *m_dropHost);
    m_tree->UI_SetPeer(m_peer.get());
    m_tree->SetRowsDraggedCallback([this](const MouseEvent& event) { DragSelectedItems(event); });
    // The column titles above a tree in its own scroll view follow it.
    m_tree->SetScrolledCallback([this] { UI_Invalidate(); });
    // The sixth, untitled column takes the width the titled ones leave.
    m_tree->SetAutoResizableColumns({LibraryItemTree::kColumnCount - 1});
    // On screen in its own scroll view the tree draws a drag's target:
    // the panel's places moved into the tree's content.
    m_tree->SetDrawOverlay([this](nubraui::drawbot::Drawbot& drawbot) {
        // Without its own widget the tree is drawn inside the panel's UI_Draw, which draws the
        // drop frame itself; drawing here too would show it twice.
        if (!TreeIsWidget())
            return;
        const RectF viewed = m_tree->GetViewedContentRectF();
        drawbot.SaveState();
        // DrawDropFeedback works in panel coordinates. With the tree's top at 200 and the view
        // scrolled to 250, a row at content y 300 is given as panel y 250; adding 250 - 200 brings
        // it back to 300.
        drawbot.Translate(viewed.x, viewed.y - GetTreeTop());
        DrawDropFeedback(drawbot);
        drawbot.RestoreState();
    });
    // The placard sits inline with the horizontal scroll bar of a scroll
    // view that shows the tree.
    if (m_placard)
        m_tree->SetHorizInlineView(m_placard);
}

LibraryPanel::~LibraryPanel()
{
    // The controls' widgets go while the panel is whole.
    SetHostedControls({});
    UI_RemoveTimer(kSyncTimer);
    UI_RemoveTimer(kDropScrollTimer);
    UI_RemoveTimer(kPreviewTimer);
    // The preview lets go of its item while the panel's redraw and timer callbacks can still be
    // called.
    m_preview->PreviewThis(nullptr);
    RemoveAttachment(m_commands.get());
    // Messages from the document and about closing views are both cut off here, so none reaches
    // the panel while its members are being destroyed.
    m_commands->ListenToDocument(nullptr);
    GetUnlinkSketchViewBroadcaster().RemoveListener(*this);
    m_tree->EmptyTree();
    // The tree is shared and may outlive the panel, but the peer belongs to the panel; the pointer
    // must not stay behind in the tree.
    m_tree->UI_SetPeer(nullptr);
}

pellowhost::PanelRef LibraryPanel::Make(pellowhost::ITabType tabType, std::u16string title)
{
    return std::make_shared<LibraryPanel>(tabType, std::move(title));
}

// Runs once the base class has set up the panel: first the layout's controls, then a toolbar if
// none came with them, then the commands' connection to the controls, and last the document.
// ShowDocument has to come last because it fills the toolbar and the other controls.
void LibraryPanel::FinishCreate()
{
    pellowhost::PellowPanel::FinishCreate();
    // The layout is built only when there is a container to hold the controls and no layout root
    // exists yet, so a second call does not build a second set. If the resource is absent, the
    // panel goes on with the parts it draws itself.
    if (const kestopro::ResourceManager* resources = kestopro::GetAppResourceManager();
        resources && GetControlsContainer() && !m_layoutRoot)
        if (const std::optional<std::string> layout = resources->GetText("librarypanel", "xml"))
            BuildControls(*layout);
    // A toolbar is made here when the layout brought none, since the selector's list, the pin and
    // the tooltip are kept in it even when the panel draws them.
    if (!m_external && !m_toolbar) {
        m_toolbar = std::make_shared<LibrarySelectorToolbar>();
        m_toolbar->InitControls(this);
    }
    m_commands->ConnectControls();
    // An external panel never follows the active document.
    if (m_external)
        return;
    // A new panel starts with the active stage view's document. Without an active view it shows no
    // document and Sync greys it.
    m_view = ActiveStageView();
    ShowDocument(m_view ? m_view->GetDocument() : nullptr);
}

// Maps class names used in the layout to the control types made for them, by exact match. The
// names need not equal the types: UI_SearchBox gives a UI_SearchBox_Kesto. A name not listed here
// gives null.
std::shared_ptr<nubraui::controls::UI_View> LibraryPanel::InstantiateCustomControl(const std::u16string& className)
{
    if (className == u"LibraryToolbar")
        return std::make_shared<LibrarySelectorToolbar>();
    if (className == u"LibrarySelector")
        return std::make_shared<LibrarySelector>();
    if (className == u"LibraryItemTree")
        return std::make_shared<LibraryItemTree>();
    if (className == u"LibraryItemPreview")
        return std::make_shared<LibraryPreviewView>();
    if (className == u"UI_SplitterView_Kesto")
        return std::make_shared<UI_SplitterView_Kesto>();
    if (className == u"UI_SearchBox")
        return std::make_shared<UI_SearchBox_Kesto>(false, false);
    if (className == u"UI_PictureButton_Kesto")
        return std::make_shared<UI_PictureButton_Kesto>();
    return nullptr;
}

// Builds the controls from the layout text and returns false when the builder reports an error.
// The error is written to the trace instead of being passed on, so FinishCreate continues without
// the layout's tree of controls.
bool LibraryPanel::BuildControls(const std::string& layout)
{
    nubraui::ui::UI_ControlIdMap ids;
    try {
        nubraui::ui::UI_NodeBuilder builder(layout, "librarypanel");
        m_layoutRoot = builder.Build(nullptr, ids, &LibraryPanel::InstantiateCustomControl);
        InitControls(builder, ids);
    } catch (const nubraui::ui::UI_NodeBuilderError& error) {
        // The half-built root is released, which also lets FinishCreate's test of m_layoutRoot see
        // that no layout is in place.
        m_layoutRoot.reset();
        kestoprocore::trace::TraceHost::Get().AppendLine(
            revozodod::utility::UTF8to16(std::string("librarypanel: ") + error.what()));
        return false;
    }
    // States and frames are set before the controls are handed over below, so they do not first
    // appear with default texts and places.
    UpdateControlStates();
    PlaceHostedControls();
    // The casts bring different control types into one list. A control that the layout does not
    // have is null and is left out, and the panel goes on drawing that part.
    std::vector<std::shared_ptr<nubraui::controls::UI_View>> hosted;
    for (const std::shared_ptr<nubraui::controls::UI_View>& control :
         {std::static_pointer_cast<nubraui::controls::UI_View>(m_toolbar),
          std::static_pointer_cast<nubraui::controls::UI_View>(m_infoTextControl),
          std::static_pointer_cast<nubraui::controls::UI_View>(m_filterEdit),
          std::static_pointer_cast<nubraui::controls::UI_View>(m_previewView),
          // The layout's tree scrolls in a view of its own, which shows the
          // placard inline with its horizontal scroll bar.
          m_tree->GetParentView() ? std::static_pointer_cast<nubraui::controls::UI_View>(m_tree)
                                  : std::static_pointer_cast<nubraui::controls::UI_View>(m_placard)})
        if (control)
            hosted.push_back(control);
    SetHostedControls(std::move(hosted));
    return true;
}

// Finds the layout's controls by id and wires them to the panel. A lookup can fail; most members
// then stay null, and the drawing and mouse code take null as a sign to do that part themselves.
// The tree is adopted before the placard is made, because the placard is attached to whichever
// tree m_tree holds.
void LibraryPanel::InitControls(nubraui::ui::UI_NodeBuilder& builder, nubraui::ui::UI_ControlIdMap& ids)
{
    // m_toolbar stays null in an external panel. Other methods read that as having no selector,
    // pin or duplicate button.
    if (!m_external)
        if (auto toolbar = nubraui::ui::GetTypedControlForID<LibrarySelectorToolbar>(ids, "LibraryToolbar")) {
            m_toolbar = toolbar;
            m_toolbar->InitControls(this, builder, ids);
        }
    // The layout's tree takes the place of the panel's own, with its
    // controller.
    if (auto tree = nubraui::ui::GetTypedControlForID<LibraryItemTree>(ids, "LibraryItemTree"))
        AdoptTree(tree);
    // The layout's preview pane: the item preview draws there and takes
    // its presses.
    if ((m_previewView = nubraui::ui::GetTypedControlForID<LibraryPreviewView>(ids, "LibraryItemPreview")))
        m_previewView->SetHandlers(
            [this](nubraui::drawbot::Drawbot& drawbot) {
                // The pane draws from its own origin, so only the size of its frame is used and
                // the rectangle starts at 0, 0.
                const RectF local = m_previewView->UI_GetLocalRectF();
                m_preview->Draw(drawbot, {0, 0, local.width, local.height}, IsDisabled());
            },
            [this](const MouseEvent& event) {
                // PreviewMouse compares points with GetPreviewRect, which is in panel coordinates.
                // A press at (10, 5) in a pane whose root frame starts at (0, 24) is therefore
                // passed on as (10, 29).
                const RectF root = m_previewView->GetRootFrame();
                const PointF at{event.GetPosition().x + root.x, event.GetPosition().y + root.y};
                // Recorded here as well, since a press handled by the pane's widget need not pass
                // through the panel's UI_DoMouseEvent, which otherwise does this.
                m_eventModifiers = event.GetModifiers();
                const bool used = !IsDisabled() &&
                                  PreviewMouse(MouseEvent(event.GetAction(), event.GetButton(), event.GetClickCount(), at,
                                                          event.GetModifiers(), event.GetPlatformEvent()));
                m_previewView->UI_Invalidate();
                return used;
            });
    // The preview's Play and Stop buttons and its not-available text.
    m_preview->InitControls(builder, ids);
    if (auto splitter = nubraui::ui::GetTypedControlForID<UI_SplitterView_Kesto>(ids, "LibrarySplitter")) {
        m_splitter = splitter;
        // It starts from the panel's size, the pane taking half.
        m_previewHeight = -1;
        LayoutSplitter();
    }
    // Ties a button's index to its control id, its icon and the command method it runs, so that a
    // new button needs one row here plus its cases in IsButtonEnabled, PressButton and
    // DrawButtons.
    struct ButtonOfLayout {
        Button button;
        const char* id;
        const char* icon;
        void (LibraryPanelController::*pressed)();
    };
    static constexpr ButtonOfLayout kButtonsOfLayout[] = {
        {kNewSymbolButton, "libraryAddSymbol", "New", &LibraryPanelController::AddSymbolButtonChanged},
        {kNewFolderButton, "libraryAddFolder", "Folder", &LibraryPanelController::AddFolderButtonChanged},
        {kPropertiesButton, "libraryItemProperties", "Info", &LibraryPanelController::PropertiesButtonChanged},
        {kDeleteButton, "libraryItemDelete", "Delete", &LibraryPanelController::DeleteButtonChanged},
    };
    for (const ButtonOfLayout& b : kButtonsOfLayout) {
        m_buttons[b.button] = utils::InitPictureButtonKesto(builder, ids, b.id, b.icon, kestopro::kIconXs);
        // The method pointer is copied into the callback, which looks up m_commands only when the
        // button is pressed. In an external panel a press runs nothing.
        if (m_buttons[b.button])
            m_buttons[b.button]->NotifyWhenChanged([this, pressed = b.pressed](auto*) {
                if (!m_external)
                    (m_commands.get()->*pressed)();
            });
    }
    // The buttons move onto the placard under the tree, in their order;
    // each then reaches one pixel further left and up.
    if (std::any_of(std::begin(m_buttons), std::end(m_buttons), [](const auto& b) { return b != nullptr; })) {
        m_placard = std::make_shared<ButtonPlacard>(kButtonsHeight);
        m_placard->AddGap(3);
        for (const auto& button : m_buttons)
            m_placard->RelocateToPlacard(button);
        // Their pictures at the share of a scroll bar's thickness in the
        // placard's.
        const float bar = nubraui::controls::UI_ScrollBar::GetDefaultSize();
        for (const auto& button : m_buttons)
            if (button) {
                const RectF r = button->GetFrame();
                // The right and bottom edges stay where they are: a button at (10, 4) of 20 by 20
                // becomes one at (11, 3) of 19 by 21.
                button->SetFrame({r.x + 1, r.y - 1, r.width - 1, r.height + 1});
                // With a scroll bar 15 pixels thick the pictures are drawn at 15/16 of their size,
                // 0.9375.
                button->SetPictureScale(bar / (bar + 1));
            }
        m_tree->SetHorizInlineView(m_placard);
        // The placard did not exist at the earlier layout, so it gets its frame from this one.
        LayoutSplitter();
    }
    m_infoTextControl = nubraui::ui::GetTypedControlForID<nubraui::controls::UI_StaticText>(ids, "LibraryInfoText");
    m_filterEdit = nubraui::ui::GetTypedControlForID<nubraui::controls::UI_TextEdit>(ids, "libraryFilterEdit");
    if (m_filterEdit)
        m_filterEdit->SetUnknownStateText(u"Search");
    // The comparison in the callback breaks a circle: UpdateControlStates writes the tree's filter
    // into the field, that change comes back here, and equal texts end it. Without the test every
    // refresh of the field would run the filter command again.
    if (m_filterEdit)
        m_filterEdit->NotifyWhenChanged([this](auto*) {
            // Typing in the field filters at each change.
            if (m_filterEdit->GetText() != GetSearchText())
                m_commands->FilterEditChangedInteractive(m_filterEdit->GetText());
        });
    // An external library's panel has no buttons that change it.
    if (m_external)
        for (const auto& button : m_buttons)
            if (button)
                button->SetEnabled(false);
}

// Copies the count text, the search text and the buttons' states from the panel into the layout's
// controls. A control may be null, in which case the panel draws that part from the same values.
void LibraryPanel::UpdateControlStates()
{
    if (m_infoTextControl)
        m_infoTextControl->SetText(m_infoText);
    // Writing only on a difference leaves an equal field alone. The tree stores its filter
    // lower-cased, so a typed "Ball" is shown as "ball" once the filter is set.
    if (m_filterEdit && m_filterEdit->GetText() != GetSearchText())
        m_filterEdit->SetText(GetSearchText());
    for (int b = 0; b < kButtonCount; ++b)
        if (m_buttons[b])
            m_buttons[b]->SetEnabled(IsButtonEnabled(static_cast<Button>(b)));
}

// Switches the panel to a document, or to none with null. For the document already shown it skips
// the reset and only refreshes the toolbar and the rows.
void LibraryPanel::ShowDocument(CSketchDoc* doc)
{
    if (doc != m_doc) {
        // An edit still open belongs to a row of the old document, so it ends before that
        // document's rows are removed.
        if (m_tree->GetEditRow())
            m_tree->EndEditCellOfRow();
        // The search stays with the document the panel leaves.
        if (m_doc)
            m_doc->SetLibraryFilter(m_tree->GetFilter());
        // The commands listen to the new document before its items are read, while the rows, the
        // preview and the remembered lists of the old one are dropped because they point to its
        // items.
        m_commands->ListenToDocument(doc);
        m_tree->EmptyTree();
        m_preview->PreviewThis(nullptr);
        // With these lists cleared, Sync cannot mistake the rows of the old document for those of
        // the new one.
        m_lastItems.clear();
        m_lastParents.clear();
        m_doc = doc;
        m_scroll = 0;
        // The filter is set before Sync, since it takes effect only when rows are built. A null
        // document gets an empty filter.
        m_tree->SetFilter(doc ? doc->GetLibraryFilter().GetString() : u"");
    }
    if (m_toolbar) {
        // A pin stands for a document being held, so it is released when none is shown.
        if (!doc)
            m_toolbar->SetDocPinned(false);
        m_toolbar->AddSketchDoc(doc);
        m_toolbar->SelectSketchDoc(doc);
        m_toolbar->UpdateSelectorTooltip(doc);
    }
    m_tree->SetSketchDoc(doc);
    Sync();
}

// Brings the rows, the selection, the count text and the greyed state up to the document's present
// library. It can be called at any time: it ends a running edit, keeps the rows when nothing in
// the structure changed, and rebuilds them otherwise.
void LibraryPanel::Sync()
{
    // This call does the work of a scheduled one, so the waiting timer is cancelled rather than
    // left to run a second sync.
    UI_RemoveTimer(kSyncTimer);
    m_syncPending = false;
    if (m_tree->GetEditRow())
        m_tree->EndEditCellOfRow();
    TVectorOfLibraryItems items;
    // The parents are remembered beside the items because moving an item into another folder can
    // leave the item list itself unchanged.
    std::vector<TLibraryItemID> parents;
    if (m_doc) {
        LibraryPanelModel::GetLibraryItemList(m_doc, items);
        parents.reserve(items.size());
        for (CLibraryItem* item : items)
            parents.push_back(item->GetParentID());
    }
    // A preview of an item that left the library ends.
    if (m_preview->GetItem() && !items.Contains(m_preview->GetItem()))
        m_preview->PreviewThis(nullptr);
    // The selection is read before the rows may be emptied below, since it lives in the rows.
    TVectorOfLibraryItems selected;
    m_tree->GetSelectedItems(selected);
    // Only items still listed are selected again.
    TVectorOfLibraryItems still;
    // The old pointers are only compared with the current list here, not read through, as a
    // selected item may have left the library since.
    for (CLibraryItem* item : selected)
        if (items.Contains(item))
            still.push_back(item);
    // The same items under the same folders, every one of them a row (no
    // search hides any): the rows stand, only their texts may have changed.
    const bool same = m_doc && m_tree->NumItemsInTree() == static_cast<int32_t>(items.size()) &&
                      static_cast<const std::vector<CLibraryItem*>&>(items) ==
                          static_cast<const std::vector<CLibraryItem*>&>(m_lastItems) &&
                      parents == m_lastParents;
    // With a search that leaves 2 of 5 items the row count differs from the item count, so the
    // rows are rebuilt at every sync. Without a document the test is false too, and the tree ends
    // up empty.
    if (same) {
        m_tree->DeselectAllRows(false);
        // The last two arguments ask for no scrolling and a quiet selection, so a refresh neither
        // moves the view nor counts as a choice by the user.
        m_tree->SelectItems(still, false, true);
    } else {
        // The scroll position is the panel's (or the tree's own scroll
        // view's): the rebuilt rows keep it.
        m_tree->EmptyTree();
        if (m_doc) {
            m_tree->AddLibraryItems(items);
            // Sorting comes before the selection is restored, so the rows are already in their
            // final order.
            m_tree->SortTree();
            m_tree->SelectItems(still, false, true);
        }
        ++m_rebuilds;
        // The lists are swapped instead of copied; nothing after this point reads items or
        // parents.
        m_lastItems.swap(items);
        m_lastParents.swap(parents);
    }
    // The count is taken from the rows, not from the item list, so a search changes the number
    // shown. It must therefore come after the rows are built.
    CString info;
    LibraryPanelModel::FormatInfoText(m_doc ? m_tree->NumItemsInTree() : 0, m_tree->FilterIsActive(), info);
    m_infoText = info.Str();
    SetDisabled(m_doc == nullptr || m_grayForView);
    // Layout follows the rebuild because the number of rows sets the content height and with it
    // the scroll limit.
    LayoutTree();
    UpdateControlStates();
    UI_Invalidate();
}

// Callers may pass a value out of range: LayoutTree clamps it while the panel is the tree's
// screen.
void LibraryPanel::SetScroll(float scroll)
{
    m_scroll = scroll;
    LayoutTree();
    UI_Invalidate();
}

void LibraryPanel::SetSearchText(const std::u16string& text)
{
    m_commands->FilterEditChangedInteractive(text);
}

// The tree's filter is the only store of the search text in the panel, so the field, the drawn
// search box and the key handling all read it from here.
std::u16string LibraryPanel::GetSearchText() const
{
    return m_tree->GetFilter().Str();
}

// Offers a document to the panel. The selector lists it in any case, but a pinned panel goes on
// showing its own document unless force is set.
void LibraryPanel::AttachSketchDoc(CSketchDoc* doc, bool force)
{
    if (doc == m_doc)
        return;
    if (m_toolbar) {
        m_toolbar->AddSketchDoc(doc);
        if (!force && m_toolbar->IsDocPinned())
            return;
    }
    ShowDocument(doc);
}

void LibraryPanel::SetPinned(bool pinned)
{
    if (!m_toolbar)
        return;
    // A pin needs a document to hold, so asking for one on an empty panel leaves it unpinned.
    m_toolbar->SetDocPinned(pinned && m_doc);
    m_toolbar->PinButtonChanged();
    UI_Invalidate();
}

bool LibraryPanel::IsPinned() const
{
    return m_toolbar && m_toolbar->IsDocPinned();
}

// The title drawn in the selector strip. An external library is named by the last part of its
// path, with either kind of slash: "C:/art/ball.ext" gives "ball.ext". Another document gets the
// title of the open document that owns it, or an empty text when none does.
std::u16string LibraryPanel::GetSelectorText() const
{
    if (!m_doc)
        return {};
    if (m_external) {
        const std::u16string path = m_doc->GetPathName().GetString();
        const size_t slash = path.find_last_of(u"/\\");
        return slash == std::u16string::npos ? path : path.substr(slash + 1);
    }
    if (kestopro::Application* app = kestopro::Application::Get()) {
        std::vector<kestopro::BaseDocument*> docs;
        app->GetAllOpenDocuments(docs);
        for (kestopro::BaseDocument* base : docs)
            if (auto* ks = dynamic_cast<kestopro::KsDocument*>(base); ks && ks->GetSketchDoc() == m_doc)
                return ks->GetTitle();
    }
    return {};
}

// Shows the selector's entries as a popup menu for a panel that draws its own selector. Command
// numbers are the entry's index plus one, so that 0 stays free for no choice: the entry at index 2
// gets number 3, and a result of 3 is passed on as index 2. A separator uses up an index but gets
// no number.
void LibraryPanel::ChooseDocument()
{
    LibrarySelector* selector = m_toolbar ? m_toolbar->GetSelector() : nullptr;
    if (!selector || !selector->IsEnabled())
        return;
    pellowhost::FlyoutMenu menu;
    for (int i = 0; i < selector->GetCount(); ++i) {
        if (selector->IsSeparator(i))
            menu.AddSeparator();
        else
            menu.Add(selector->GetItems()[static_cast<size_t>(i)], static_cast<unsigned>(i + 1), true,
                     i == selector->GetSelectedIndex());
    }
    const unsigned chosen = RunPanelMenu(menu, {0, 0, UI_GetLocalRectF().width, kSelectorHeight});
    if (chosen >= 1 && static_cast<int>(chosen) <= selector->GetCount())
        selector->UI_UserChose(chosen - 1);
}

void LibraryPanel::ScheduleSync()
{
    // Library messages come in the middle of edits (an in-place rename
    // among them): the rows are rebuilt once the edit is over.
    UI_InstallTimer(0.1, kSyncTimer, false);
    m_syncPending = true;
}

// The panel's three timers are told apart by id, and any other id goes to the base class. The sync
// timer removes itself at its first tick.
bool LibraryPanel::UI_DoTimerNotify(int id)
{
    if (id == kPreviewTimer) {
        m_preview->TimerTick();
        return true;
    }
    if (id == kDropScrollTimer) {
        m_drop->AutoScrollTimerFired();
        return true;
    }
    if (id != kSyncTimer)
        return pellowhost::PellowPanel::UI_DoTimerNotify(id);
    UI_RemoveTimer(kSyncTimer);
    m_syncPending = false;
    // Sync would end an edit in place, so a tick that finds one running leaves the rows as they
    // are.
    if (!m_tree->GetEditRow())
        Sync();
    return true;
}

void LibraryPanel::SetGrayForView(bool gray)
{
    if (gray == m_grayForView)
        return;
    m_grayForView = gray;
    // Two reasons can grey the panel, having no document or the caller's wish. Both are combined
    // again here, so that lifting one does not lift the other.
    SetDisabled(m_doc == nullptr || m_grayForView);
    UI_Invalidate();
}

void LibraryPanel::ListenToMessage(const UnlinkSketchViewMessage& message)
{
    // The panel holds plain document pointers: a closing view of the shown
    // document lets go of it (a second message is harmless).
    CSketchDoc* closing = message.view ? message.view->GetDocument() : nullptr;
    // The view is forgotten whichever document the panel shows, so m_view does not go on naming a
    // view that is closing.
    if (message.view == m_view)
        m_view = nullptr;
    DetachSketchDoc(closing);
}

void LibraryPanel::DetachSketchDoc(CSketchDoc* doc)
{
    // The panel holds plain document pointers: letting go twice, or of a
    // document it does not show, is harmless.
    if (!doc)
        return;
    // The selector lists documents that are not shown too, so the entry is removed before the test
    // for the shown one.
    if (m_toolbar)
        m_toolbar->RemoveSketchDoc(doc);
    if (doc != m_doc)
        return;
    if (m_toolbar)
        m_toolbar->SetDocPinned(false);
    // ShowDocument writes the search text back into the document it leaves, so the document must
    // still be alive when it is detached.
    ShowDocument(nullptr);
    // The active drawing, when it is another one, is shown instead.
    CSketchView* active = ActiveStageView();
    // While its last view closes, the active view can still belong to the leaving document, and
    // that one must not be attached again.
    if (active && active->GetDocument() != doc)
        m_commands->SwitchLibraryToDocument(active->GetDocument());
}

void LibraryPanel::HandleDocumentTitleChanged()
{
    if (m_toolbar && m_doc)
        m_toolbar->GetSelector()->UpdateSketchDocName(m_doc);
    UI_Invalidate();
}

// Sets the tree's filter back to the one stored in the document, or to an empty one without a
// document. Nothing happens when they already agree. With rebuild false the rows keep showing the
// old filter until the next rebuild.
void LibraryPanel::ClearFilter(bool rebuild)
{
    const std::u16string filter = m_doc ? m_doc->GetLibraryFilter().GetString() : std::u16string();
    if (m_tree->GetFilter().Str() == filter)
        return;
    if (m_tree->GetEditRow())
        m_tree->EndEditCellOfRow();
    m_tree->SetFilter(filter.c_str());
    if (rebuild) {
        // Emptying the tree first keeps Sync from taking its short way, which would leave standing
        // rows in place. The selection goes with the rows, so none is restored.
        m_tree->EmptyTree();
        Sync();
    }
}

bool LibraryPanel::TreeIsWidget() const
{
    return IsShownAsWidget(m_tree.get());
}

// The vertical scroll in effect, whichever side owns it: the tree's scroll view on screen, the
// panel's m_scroll otherwise. Code that converts between panel and content positions in both cases
// has to use this and not m_scroll.
float LibraryPanel::TreeScroll() const
{
    return TreeIsWidget() ? m_tree->GetViewedContentRectF().y : m_scroll;
}

void LibraryPanel::LayoutTree()
{
    const RectF local = UI_GetLocalRectF();
    // The rows are laid out before the early return, because a tree in its own scroll view needs
    // their places as well.
    m_tree->LayoutRows();
    // A tree on screen in its own scroll view has its size from it; once
    // that view is gone, the panel is the tree's screen again.
    if (TreeIsWidget())
        return;
    if (!m_tree->UI_GetPeer())
        m_tree->UI_SetPeer(m_peer.get());
    const float visible = std::max(0.0f, local.height - GetTreeTop() - kButtonsHeight);
    const float content = m_tree->GetContentHeight();
    // With 500 pixels of rows and 200 visible the scroll is kept between 0 and 300; rows that all
    // fit give 0. Rows can disappear in a rebuild, so the old scroll is checked at every layout.
    m_scroll = std::clamp(m_scroll, 0.0f, std::max(0.0f, content - visible));
    // The tree is as tall as its rows: the panel shows the part scrolled to.
    float width = 0;
    for (uint32_t i = 0; i < m_tree->GetNumberOfColumns(); ++i)
        width += m_tree->GetColumnWidth(i);
    // The tree covers at least the visible area, even with few rows or narrow columns, so the
    // empty part below the rows still belongs to it.
    m_tree->UI_SetSize(std::max(width, local.width), std::max(content, visible));
}

void LibraryPanel::UI_SizeChanged()
{
    pellowhost::PellowPanel::UI_SizeChanged();
    LayoutSplitter();
}

// The largest height the preview pane may take: what remains after the selector, divider, count,
// search, column titles and buttons. At that height no room is left for rows, but the strips still
// fit. A very small panel gives 0 and not a negative number, which SetPreviewHeight needs for its
// clamp.
float LibraryPanel::MostPreviewHeight() const
{
    return std::max(0.0f, UI_GetLocalRectF().height - kSelectorHeight - kDividerHeight - kInfoHeight - kSearchHeight -
                              kHeaderHeight - kButtonsHeight);
}

// Fits the splitter, the placard and the preview height to the panel's size, then lays out the
// tree and the controls, which both depend on that height.
void LibraryPanel::LayoutSplitter()
{
    // The preview pane keeps its height when the panel is resized (the
    // splitter's rule); the tree takes up the change.
    const RectF local = UI_GetLocalRectF();
    m_splitter->SetFrame({0, kSelectorHeight, local.width, std::max(0.0f, local.height - kSelectorHeight - kButtonsHeight)});
    // The placard under the tree, unless it rides in the tree's scroll bar.
    if (m_placard && !TreeIsWidget())
        m_placard->SetFrame({0, std::max(0.0f, local.height - kButtonsHeight), local.width, kButtonsHeight});
    const float most = MostPreviewHeight();
    // Until the panel has a size nothing is settled, so the starting value of -1 lasts until the
    // first real layout. There a limit of 301 gives a pane of floor(150.5) = 150 pixels.
    if (m_splitter->GetLength() > 0 && most > 0) {
        // At first the pane and the tree's rows share the room equally.
        if (m_previewHeight < 0)
            m_splitter->SetFirstPaneLength(std::floor(most * 0.5f));
        // The tree's pane keeps room for the count, the search and the
        // column titles.
        if (m_splitter->GetFirstPaneLength() > most)
            m_splitter->SetFirstPaneLength(most);
        // The height is read back from the splitter, which may have changed it during the resize,
        // so that drawing and hit-testing use the length in force.
        m_previewHeight = m_splitter->GetFirstPaneLength();
    }
    LayoutTree();
    PlaceHostedControls();
    UI_Invalidate();
}

void LibraryPanel::SetPreviewHeight(float height)
{
    // A divider drag passes whatever the mouse position gives, including negative heights, so the
    // range is enforced here.
    m_splitter->SetFirstPaneLength(std::clamp(height, 0.0f, MostPreviewHeight()));
    m_previewHeight = m_splitter->GetFirstPaneLength();
    LayoutTree();
    PlaceHostedControls();
    UI_Invalidate();
}

// Gives the controls the places where the panel would draw the same parts, so a part looks alike
// in either form. It depends on m_previewHeight and therefore runs after the splitter is settled.
void LibraryPanel::PlaceHostedControls()
{
    const float width = UI_GetLocalRectF().width;
    // The selector at the top, the duplicate button and the pin at its
    // right end.
    if (m_toolbar) {
        m_toolbar->SetFrame({0, 0, width, kSelectorHeight});
        // The buttons and the selector are placed only when the toolbar is their direct parent,
        // since these frames are relative to it. With a width of 300 and a strip height of 24, the
        // selector gets 252 pixels, the duplicate button starts at 252 and the pin at 276.
        if (LibrarySelector* selector = m_toolbar->GetSelector(); selector && selector->GetParentView() == m_toolbar.get())
            selector->SetFrame({0, 0, std::max(0.0f, width - 2 * kSelectorHeight), kSelectorHeight});
        if (UI_PictureButton_Kesto* duplicate = m_toolbar->GetDuplicateButton();
            duplicate && duplicate->GetParentView() == m_toolbar.get())
            duplicate->SetFrame(GetDuplicateButtonRect());
        if (UI_PictureButton_Kesto* pin = m_toolbar->GetPinButton(); pin && pin->GetParentView() == m_toolbar.get())
            pin->SetFrame({std::max(0.0f, width - kSelectorHeight), 0, kSelectorHeight, kSelectorHeight});
    }
    // The count and the search field where the panel draws them: at the
    // top of the tree's pane when they are in it.
    const float infoTop = GetSearchTop() - kInfoHeight;
    // Takes a rectangle in panel coordinates and moves it into the parent's: a field meant for
    // panel y 200 in a parent that starts at 180 gets y 20. Without a parent the rectangle is used
    // unchanged.
    auto place = [](nubraui::controls::UI_View* control, RectF rect) {
        if (!control)
            return;
        if (nubraui::controls::UI_View* parent = control->GetParentView()) {
            const RectF origin = parent->GetRootFrame();
            rect.x -= origin.x;
            rect.y -= origin.y;
        }
        control->SetFrame(rect);
    };
    place(m_infoTextControl.get(), {8, infoTop, std::max(0.0f, width - 16), kInfoHeight});
    place(m_filterEdit.get(), {4, GetSearchTop() + 2, std::max(0.0f, width - 8), kSearchHeight - 4});
    place(m_previewView.get(), {0, kSelectorHeight, width, std::max(0.0f, m_previewHeight)});
    m_preview->PlaceControls(GetPreviewRect());
    // The tree below its column titles, down to the panel's bottom (its
    // scroll bar carries the placard).
    if (m_tree->GetParentView())
        place(m_tree.get(), {0, GetTreeTop(), width, std::max(0.0f, UI_GetLocalRectF().height - GetTreeTop())});
    // Reported once, after the last frame has been set, so the widgets do not follow a
    // half-finished arrangement.
    HostedControlsMoved();
}

void LibraryPanel::FocusSearch()
{
    if (m_tree->GetEditRow())
        m_tree->EndEditCellOfRow();
    // On screen the field's own widget takes the keys.
    if (IsShownAsWidget(m_filterEdit.get())) {
        // The flag marks the search box that the panel draws itself. It is cleared here so that
        // SearchKey does not also act on keys meant for the field's widget.
        m_searchFocused = false;
        m_filterEdit->UI_GainKeyboardFocus(3);
        UI_Invalidate();
        return;
    }
    // The drawn search box has no widget to focus, so the panel takes the keyboard focus and
    // SearchKey handles the typing.
    m_searchFocused = true;
    if (nubraui::ui::SubViewPeer* peer = UI_GetPeer())
        peer->PeerGainKeyboardFocus();
    UI_Invalidate();
}

void LibraryPanel::DrawHeader(nubraui::drawbot::Drawbot& drawbot)
{
    const RectF local = UI_GetLocalRectF();
    drawbot.SaveState();
    drawbot.Translate(0, GetTreeTop() - kHeaderHeight);
    drawbot.FillRect({0, 0, local.width, kHeaderHeight}, nubraui::ui::GetColor(nubraui::ui::kRulerBackground));
    // The titles follow the tree's own horizontal scroll.
    tarvel::controls::TreeHeaderLook look;
    // A tree scrolled 40 pixels to the right starts its titles at -40. HeaderClicked starts from
    // the same offset, and the two must agree for a click to hit the title it is on.
    look.left = TreeIsWidget() ? -m_tree->GetViewedContentRectF().x : 0.0f;
    look.titleMargin = 18;
    look.lines = {0.55f, 0.55f, 0.55f, 1.0f};
    tarvel::controls::DrawTreeHeader(*m_tree, drawbot, local.width, look);
    drawbot.RestoreState();
}

// Draws the field of an edit in place when the tree has no widget of its own. It uses the tree's
// content coordinates, so it has to be called while the panel's translation for the tree is in
// effect.
void LibraryPanel::DrawEditor(nubraui::drawbot::Drawbot& drawbot)
{
    auto* edit = dynamic_cast<nubraui::controls::UI_TextEdit*>(m_tree->GetCellEditor());
    if (!edit || !edit->IsVisible() || !m_tree->GetEditRow())
        return;
    const RectF frame = edit->GetFrame();
    // The drawing calls take left, top, right and bottom while RectF holds a width and a height,
    // hence the sums here and in the other drawing methods.
    drawbot.FillRect({frame.x, frame.y, frame.x + frame.width, frame.y + frame.height}, {1, 1, 1, 1});
    const nubraui::drawbot::ColorRGBA ring = nubraui::ui::GetColor(nubraui::ui::kFocusRingColor);
    // The half pixel puts the middle of a one-pixel line on the middle of a pixel row, so the line
    // fills that row instead of spreading over two.
    drawbot.StrokeLine(frame.x, frame.y + 0.5f, frame.x + frame.width, frame.y + 0.5f, ring, 1);
    drawbot.StrokeLine(frame.x, frame.y + frame.height - 0.5f, frame.x + frame.width, frame.y + frame.height - 0.5f,
                       ring, 1);
    drawbot.StrokeLine(frame.x + 0.5f, frame.y, frame.x + 0.5f, frame.y + frame.height, ring, 1);
    drawbot.StrokeLine(frame.x + frame.width - 0.5f, frame.y, frame.x + frame.width - 0.5f, frame.y + frame.height,
                       ring, 1);
    const std::u16string text = edit->GetText();
    const float baseline = frame.y + frame.height * 0.5f + 4;
    drawbot.DrawTextInWidth(text.c_str(), frame.x + 3, baseline, 11, {0, 0, 0, 1}, frame.width - 6);
    // The caret stands behind the whole text, because EditorKey adds and removes characters only
    // at the end.
    const float caret = frame.x + 3 + m_tree->MeasureCellString(&drawbot, text);
    drawbot.StrokeLine(caret + 0.5f, frame.y + 3, caret + 0.5f, frame.y + frame.height - 3, {0, 0, 0, 1}, 1);
}

// The tree is drawn first, clipped to its own area; the titles, the selector and the search are
// painted after it. Parts shown by their own widgets are skipped.
void LibraryPanel::UI_Draw(nubraui::drawbot::Drawbot& drawbot)
{
    pellowhost::PellowPanel::UI_Draw(drawbot);
    const RectF local = UI_GetLocalRectF();
    // The icons are chosen for the screen the panel is drawn on.
    if (!TreeIsWidget()) {
        m_tree->UI_SetScaleFactor(drawbot.GetScaleFactor());
        drawbot.SaveState();
        drawbot.ClipToRect({0, GetTreeTop(), local.width, local.height - kButtonsHeight});
        // Content at y equal to m_scroll lands on the tree's top edge, the reverse of the
        // conversion used for mouse events.
        drawbot.Translate(0, GetTreeTop() - m_scroll);
        m_tree->UI_Draw(drawbot);
        DrawEditor(drawbot);
        drawbot.RestoreState();
        // Comes after the state is restored because the drop frame is given in panel coordinates,
        // not in the tree's.
        DrawDropFeedback(drawbot);
    }
    DrawHeader(drawbot);
    DrawSelector(drawbot);
    DrawSearch(drawbot);
    if (!IsShownAsWidget(m_previewView.get())) {
        const auto pane = GetPreviewRect();
        m_preview->Draw(drawbot, pane, IsDisabled());
        // The layout's controls in the pane.
        if (m_previewView) {
            drawbot.SaveState();
            drawbot.ClipToRect(pane);
            drawbot.Translate(pane.left, pane.top);
            m_previewView->DrawChildren(drawbot);
            if (IsDisabled())
                for (const auto& control : m_previewView->GetChildren())
                    if (control->IsVisible()) {
                        const RectF r = control->GetFrame();
                        // A half-transparent white veil greys the controls, which draw themselves
                        // in their normal colours.
                        drawbot.FillRect({r.x, r.y, r.x + r.width, r.y + r.height}, {1, 1, 1, 0.5f});
                    }
            drawbot.RestoreState();
        }
    }
    DrawButtons(drawbot);
}

void LibraryPanel::DrawDropFeedback(nubraui::drawbot::Drawbot& drawbot)
{
    // The folder a drag would go into, or the whole tree for the top level.
    const nubraui::drawbot::ColorRGBA ring = nubraui::ui::GetColor(nubraui::ui::kFocusRingColor);
    const RectF local = UI_GetLocalRectF();
    const float top = GetTreeTop();
    const float bottom = local.height - kButtonsHeight;
    if (m_drop->ShowsWholeTreeFeedback()) {
        drawbot.StrokeRect({1, top + 1, local.width - 1, bottom - 1}, ring, 2);
        return;
    }
    // A drop target may have no row, for instance when a search hides its folder; then there is
    // nothing to frame.
    const auto* row = m_drop->GetDropTarget() ? m_tree->GetTreeRow(m_drop->GetDropTarget()) : nullptr;
    if (!row)
        return;
    const RectF cell = row->GetCellRect(0);
    const float y = top + cell.y - TreeScroll();
    if (y + m_tree->GetRowHeight() <= top || y >= bottom)
        return;
    // The frame is cut to the tree's visible part. With the tree's top at 200, a row from 190 to
    // 208 is framed from 201 to 207, so the line does not run over the column titles or the
    // buttons.
    drawbot.StrokeRect({1, std::max(top, y) + 1, local.width - 1, std::min(bottom, y + m_tree->GetRowHeight()) - 1},
                       ring, 2);
}

// Sorts by the column title under x. It walks the columns in display order and adds up their
// widths: with columns of 230 and 100 pixels and no horizontal scroll, x = 250 falls in the
// second.
void LibraryPanel::HeaderClicked(float x)
{
    auto* header = m_tree->GetHeaderRow();
    if (!header)
        return;
    float left = TreeIsWidget() ? -m_tree->GetViewedContentRectF().x : 0.0f;
    for (uint32_t i = 0; i < m_tree->GetNumberOfColumns(); ++i) {
        const float width = m_tree->GetColumnWidth(i);
        if (x >= left && x < left + width) {
            // The id is looked up from the display position, because columns can stand in another
            // order than their ids.
            const uint32_t id = header->GetColumnAt(i);
            if (header->GetColumnTitle(id).empty())
                return;
            // A click on the column already sorted by turns the direction round; any other column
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

bool LibraryPanel::UI_DoMouseEvent(nubraui::ui::UI_Node* node, const MouseEvent& event)
{
    // The base class sees the event first, but its answer counts only while the panel is greyed.
    // Otherwise every path below returns true. The tests go from the preview and the buttons over
    // wheel and divider to the strips above the tree, and what remains goes to the tree.
    const bool handled = pellowhost::PellowPanel::UI_DoMouseEvent(node, event);
    if (IsDisabled())
        return handled;
    m_eventModifiers = event.GetModifiers();
    const PointF p = event.GetPosition();
    // A press on the preview pane or the buttons leaves the search field.
    const bool below = p.y >= UI_GetLocalRectF().height - kButtonsHeight;
    if (event.GetAction() == MouseEvent::kPress && (below || (p.y >= GetPreviewRect().top &&
                                                             p.y < GetPreviewRect().bottom)))
        m_searchFocused = false;
    if (PreviewMouse(event)) {
        UI_Invalidate();
        return true;
    }
    // The buttons under the tree.
    if (below) {
        // Only a left press does something here; other events over the button row are taken and
        // dropped, so they do not reach the tree.
        if (event.GetAction() == MouseEvent::kPress && event.IsButton(1))
            for (int i = 0; i < kButtonCount; ++i) {
                const RectF r = GetButtonRect(static_cast<Button>(i));
                if (p.x >= r.x && p.x < r.x + r.width && IsButtonEnabled(static_cast<Button>(i)))
                    PressButton(static_cast<Button>(i));
            }
        return true;
    }
    if (event.GetAction() == MouseEvent::kWheel) {
        // One wheel step of 120 moves three rows, with one pixel of gap counted to each: 57 pixels
        // for rows of 18. The result may lie out of range until LayoutTree clamps it.
        m_scroll -= static_cast<float>(event.GetWheelDelta()) / 120.0f * 3 * (m_tree->GetRowHeight() + 1);
        LayoutTree();
        UI_Invalidate();
        return true;
    }
    // The divider under the preview pane moves with the mouse.
    const float dividerTop = kSelectorHeight + m_previewHeight;
    // A grab of zero or more means that the divider is being dragged; it holds how far below the
    // divider's top edge the press was. With the selector 24 high and the pane 200, a press at 226
    // gives a grab of 2, and moving to 256 gives a height of 256 - 2 - 24 = 230, so the divider
    // does not jump to the mouse.
    if (m_dividerGrab >= 0) {
        if (event.GetAction() == MouseEvent::kMove || event.GetAction() == MouseEvent::kRelease)
            SetPreviewHeight(p.y - m_dividerGrab - kSelectorHeight);
        if (event.GetAction() == MouseEvent::kRelease)
            m_dividerGrab = -1;
        return true;
    }
    if (event.GetAction() == MouseEvent::kPress && event.IsButton(1) && p.y >= dividerTop &&
        p.y < dividerTop + kDividerHeight) {
        m_dividerGrab = p.y - dividerTop;
        return true;
    }
    if (event.GetAction() == MouseEvent::kPress && p.y < GetTreeTop()) {
        const float searchTop = GetSearchTop();
        // Only the height of the press counts, so a press anywhere across the search strip focuses
        // it and a press on any other strip above the tree takes the focus away.
        m_searchFocused = p.y >= searchTop && p.y < searchTop + kSearchHeight;
        if (m_searchFocused && p.x > UI_GetLocalRectF().width - 22)
            SetSearchText({}); // the field's clear button
        // The order of the tests matters: the duplicate button is tested without a right edge and
        // relies on the pin, which lies right of it, having been handled before. What is left of
        // the selector strip opens the document list.
        if (event.IsButton(1)) {
            if (p.y >= GetTreeTop() - kHeaderHeight)
                HeaderClicked(p.x);
            else if (m_external && p.y < kSelectorHeight) {
                // An external library's panel has no selector.
            } else if (p.y < kSelectorHeight && p.x > UI_GetLocalRectF().width - kSelectorHeight)
                SetPinned(!IsPinned());
            else if (p.y < kSelectorHeight && p.x >= GetDuplicateButtonRect().x && m_toolbar)
                m_toolbar->CloneButtonChanged();
            else if (p.y < kSelectorHeight)
                ChooseDocument();
        }
        if (m_searchFocused)
            if (nubraui::ui::SubViewPeer* peer = UI_GetPeer())
                peer->PeerGainKeyboardFocus();
        UI_Invalidate();
        return true;
    }
    if (event.GetAction() == MouseEvent::kPress)
        m_searchFocused = false;
    // A press outside the field being typed in ends the edit with the text.
    if (event.GetAction() == MouseEvent::kPress && m_tree->GetEditRow())
        if (auto* edit = dynamic_cast<nubraui::controls::UI_TextEdit*>(m_tree->GetCellEditor()))
            edit->UI_UserCommitted();
    // The tree expects points in its content coordinates. Position is the only thing changed;
    // button, click count, modifiers and platform event are passed on.
    MouseEvent moved(event.GetAction(), event.GetButton(), event.GetClickCount(),
                     {p.x, p.y - GetTreeTop() + m_scroll}, event.GetModifiers(), event.GetPlatformEvent());
    // A context click where no row is: nothing stays selected and the
    // library's own menu shows.
    bool onRow = false;
    // The one pixel of gap under a row is counted to that row, as in ItemAt, so a click between
    // two rows is not taken for empty space.
    for (auto* row : m_tree->GetOpenedRows()) {
        const RectF r = row->GetCellRect(0);
        if (moved.GetPosition().y >= r.y && moved.GetPosition().y < r.y + m_tree->GetRowHeight() + 1)
            onRow = true;
    }
    if (event.GetAction() == MouseEvent::kPress && event.IsContextMenuClick() && !onRow) {
        m_tree->DeselectAllRows(true);
        UI_Invalidate();
        m_controller->ContextMenuHandler(moved.GetPosition(), *m_tree);
        UI_Invalidate();
        return true;
    }
    m_tree->UI_DoMouseEvent(m_tree.get(), moved);
    UI_Invalidate();
    return true;
}

// Feeds keys into the edit field of a cell when the field has no widget of its own. While an edit
// is open it returns true for every key, even one it does nothing with, so that no key reaches the
// tree underneath.
bool LibraryPanel::EditorKey(const KeyboardEvent& key)
{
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
            edit->SetSelection(static_cast<int>(text.size()), static_cast<int>(text.size()));
            break;
        }
        default:
            break;
        }
    } else if (key.GetAction() == KeyboardEvent::kChar && key.IsPrintable() && key.GetCharacter() >= 0x20 &&
               (key.GetModifiers() & nubraui::ui::kModCommand) == 0) {
        // An edit starts with the name selected, so typing B over "Symbol 1" gives "B". The
        // selection is then collapsed to the end, and a following a gives "Ba" instead of
        // replacing the text again.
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

// Handles keys for the search box that the panel draws, and returns true when the key is used up.
// Each change goes through SetSearchText and filters at once. Characters are added and removed
// only at the end.
bool LibraryPanel::SearchKey(const KeyboardEvent& key)
{
    if (!m_searchFocused)
        return false;
    const bool command = (key.GetModifiers() & nubraui::ui::kModCommand) != 0;
    if (key.GetAction() == KeyboardEvent::kPress) {
        switch (key.GetKeyCode()) {
        case nubraui::ui::kKeyBackspace: {
            std::u16string text = GetSearchText();
            if (!text.empty()) {
                text.pop_back();
                SetSearchText(text);
            }
            return true;
        }
        case nubraui::ui::kKeyEscape:
            SetSearchText({});
            return true;
        case nubraui::ui::kKeyReturn:
        case nubraui::ui::kKeyPadEnter:
        case nubraui::ui::kKeyTab:
            // Return and Tab leave the box but keep the search in effect; Escape clears the text
            // and stays in the box.
            m_searchFocused = false;
            UI_Invalidate();
            return true;
        default:
            // Shortcuts reach the application.
            return !command;
        }
    }
    // Characters below 0x20 are control characters and are not added to the search.
    if (key.GetAction() == KeyboardEvent::kChar && key.IsPrintable() && key.GetCharacter() >= 0x20 && !command) {
        SetSearchText(GetSearchText() + key.GetCharacter());
        return true;
    }
    return !command;
}

// Says whether a key should come here before menu shortcuts are tried. Without it, a plain letter
// typed into the search box or a cell could run a one-key shortcut instead of being entered.
bool LibraryPanel::UI_WantsKeyBeforeShortcuts(const KeyboardEvent& key)
{
    if (!m_searchFocused && !m_tree->GetEditRow())
        return false;
    // Shortcuts held with Command or Control still reach the menus.
    if (key.GetModifiers() & (nubraui::ui::kModCommand | nubraui::ui::kModControl))
        return false;
    return key.GetKeyCode() != nubraui::ui::kKeyTab;
}

bool LibraryPanel::UI_DoKeyboardEvent(nubraui::ui::UI_Node* node, const KeyboardEvent& key)
{
    if (IsDisabled())
        return false;
    m_eventModifiers = key.GetModifiers();
    // The search box comes first and declines unless it has the focus. FocusSearch ends an open
    // edit, so a search started there does not compete with the cell editor.
    if (SearchKey(key))
        return true;
    if (EditorKey(key))
        return true;
    // A tree on screen had the key first.
    if (!TreeIsWidget() && m_tree->UI_DoKeyboardEvent(m_tree.get(), key)) {
        UI_Invalidate();
        return true;
    }
    UI_Invalidate();
    // With the tree focused, plain keys stay in the panel; Tab and keys
    // held with Control or Command reach the application.
    const bool shortcut = (key.GetModifiers() & (nubraui::ui::kModCommand | nubraui::ui::kModControl)) != 0;
    if (!shortcut && key.GetKeyCode() != nubraui::ui::kKeyTab &&
        (key.GetAction() == KeyboardEvent::kChar || key.GetAction() == KeyboardEvent::kPress))
        return true;
    return pellowhost::PellowPanel::UI_DoKeyboardEvent(node, key);
}

void LibraryPanel::DoGetSnapSizes(std::vector<nubraui::ui::PointF>& sizes) const
{
    sizes.push_back({256, 500});
}

// Decides whether closing the tab destroys the panel or only hides it. The first panel, with id
// kID, is only hidden; one of the others is destroyed unless an open panel shares its group.
bool LibraryPanel::ObliterateWhenClosed()
{
    if (GetTabType() == kID)
        return false;
    if (m_obliterating) {
        // The flag is used up by one question: it is cleared and this single call answers false.
        m_obliterating = false;
        return false;
    }
    // A tab beside another panel of its group is only hidden.
    PELLOWWidgetRef group = nullptr;
    if (GetHostWidget())
        PELLOWWidgetGetParent(GetHostWidget(), &group);
    if (group)
        for (const pellowhost::PanelRef& other : pellowhost::PanelManager::Instance().GetPanels()) {
            // Closed panels and panels without a host widget do not count as neighbours, and the
            // panel must not find itself.
            if (!other || other.get() == this || !other->GetHostWidget() || other->IsPanelClosed())
                continue;
            PELLOWWidgetRef otherGroup = nullptr;
            PELLOWWidgetGetParent(other->GetHostWidget(), &otherGroup);
            if (otherGroup == group)
                return false;
        }
    return true;
}

void LibraryPanel::DragSelectedItems(const MouseEvent& event)
{
    // No drag starts while a drop is carried out.
    if (m_tree->GetEditRow() || m_drop->IsDropping())
        return;
    TVectorOfLibraryItems items;
    m_tree->GetSelectedItems(items);
    DragItems(items, event);
}

// Runs a whole drag of library items, from packing them to the drop. It gives up silently without
// a document, items, a library controller, packed data or a drag object.
void LibraryPanel::DragItems(const TVectorOfLibraryItems& items, const MouseEvent& event)
{
    if (!m_doc || items.empty())
        return;
    CLibraryController* library = m_doc->GetLibraryController();
    if (!library)
        return;
    // The dragged folders' contents go with them.
    TVectorOfLibraryItems extended = items;
    library->BuildInclusiveList(extended);
    // Two lists are kept apart: extended holds the dragged folders' contents as well, while chosen
    // stays with the items that were picked.
    TVectorOfLibraryItems chosen = items;
    CLibraryDragContainer container(m_doc, extended, chosen, false, CString(), CString());
    // Drop targets of this process read the items from the container while
    // the drag runs; afterwards (also when the loop throws) it is gone.
    const LibraryDragContainerScope scope(&container);
    const char* bytes = nullptr;
    uint64_t count = 0;
    const bool written = XKSClipboardUtilities::CopyLibraryItemsToClipboard(m_doc, extended, false, bytes, count);
    // The bytes come back as a raw array that this method has to free. It takes them over before
    // the test, so the early return frees them too; a null pointer is fine.
    const std::unique_ptr<const char[]> owned(bytes);
    if (!written || !bytes || count == 0)
        return;
    std::vector<uint8_t> data(reinterpret_cast<const uint8_t*>(bytes), reinterpret_cast<const uint8_t*>(bytes) + count);
    std::unique_ptr<nubraui::controls::OutgoingDrag> drag = nubraui::controls::OS_SendData(event);
    if (!drag)
        return;
    drag->PutAsBytes(nubraui::clipboard::MimeTypeOf(stageclipboard::kKestoDragContainerDataType), data);
    // The picture is of the first item only, however many are dragged, and the drag goes on
    // without one. A picture of 64 by 32 is held at its middle, (32, 16).
    if (nubraui::drawbot::BufferImageP image = LibraryDragImageOf(*m_tree, items.front()))
        drag->SetDragImage(image, {static_cast<float>(image->Width()) * 0.5f, static_cast<float>(image->Height()) * 0.5f});
    drag->DoDragAndDrop(nubraui::controls::kDropOperationCopy | nubraui::controls::kDropOperationMove);
}

// Finds the item whose row is under a panel point. Points on the strips above the tree, on the
// button row or below the last row give null. It uses TreeScroll, so it works whichever side
// scrolls the tree.
CLibraryItem* LibraryPanel::ItemAt(PointF point) const
{
    if (point.y < GetTreeTop() || point.y >= UI_GetLocalRectF().height - kButtonsHeight)
        return nullptr;
    const float y = point.y - GetTreeTop() + TreeScroll();
    for (auto* row : m_tree->GetOpenedRows()) {
        const RectF r = row->GetCellRect(0);
        if (y >= r.y && y < r.y + m_tree->GetRowHeight() + 1)
            return m_tree->GetLibraryItem(row);
    }
    return nullptr;
}

namespace {

// A drag's data as the tree's drop side reads it; the point is the panel's.
class PanelDropData : public LibraryDropData {
public:
    // Only a reference to the drag's data is kept, so this object must not outlive the call that
    // received the data.
    PanelDropData(const nubraui::ui::UI_SubView::DropData& data, PointF point) : m_data(data), m_point(point) {}
    bool HasType(const std::string& type) const override
    {
        // Dropped files arrive in a list of their own and not among the typed data, so this type
        // is answered from that list.
        if (type == kLibraryDropFilesType)
            return !m_data.files.empty();
        return m_data.data.count(nubraui::clipboard::MimeTypeOf(type)) != 0;
    }
    bool GetBytes(const std::string& type, std::vector<unsigned char>& bytes) const override
    {
        const auto found = m_data.data.find(nubraui::clipboard::MimeTypeOf(type));
        if (found == m_data.data.end())
            return false;
        bytes.assign(found->second.begin(), found->second.end());
        return true;
    }
    bool GetFiles(std::vector<std::u16string>& files, std::vector<std::u16string>& folders) const override
    {
        for (const std::u16string& path : m_data.files) {
            // The error code form does not throw when a path cannot be examined; such a path
            // counts as a file and not as a folder.
            std::error_code error;
            (std::filesystem::is_directory(std::filesystem::u8path(revozodod::utility::UTF16to8(path)), error)
                 ? folders
                 : files)
                .push_back(path);
        }
        return !m_data.files.empty();
    }
    PointF GetDragPoint() const override { return m_point; }

private:
    const nubraui::ui::UI_SubView::DropData& m_data;
    PointF m_point;
};

} // namespace

class LibraryPanel::DropHost : public LibraryTreeDropSupport::Host {
public:
    explicit DropHost(LibraryPanel& panel) : m_panel(panel) {}
    CLibraryItem* DropRowItemAt(PointF point) override { return m_panel.ItemAt(point); }
    RectF DropTreeRect() const override
    {
        const RectF all = m_panel.UI_GetLocalRectF();
        const float top = m_panel.GetTreeTop();
        return {0, top, all.width, std::max(0.0f, all.height - kButtonsHeight - top)};
    }
    void SetAutoScrollTimer(bool on) override
    {
        // Removing the timer first means that switching it on twice leaves one timer running.
        m_panel.UI_RemoveTimer(kDropScrollTimer);
        if (on)
            m_panel.UI_InstallTimer(LibraryTreeDropSupport::kAutoScrollInterval, kDropScrollTimer, true);
    }
    void OffsetDropScroll(float, float dy) override
    {
        // A positive dy moves the view towards the first row. In the tree's own view, with the top
        // at 10 and dy 30, the target is clamped to 0 and an offset of 10 is passed on. With 500
        // pixels of rows and 200 visible the target cannot exceed 300.
        if (m_panel.TreeIsWidget()) {
            // Within the rows: never above the first nor below the last.
            LibraryItemTree& tree = *m_panel.m_tree;
            const RectF viewed = tree.GetViewedContentRectF();
            const float most = std::max(0.0f, tree.GetContentHeight() - viewed.height);
            const float target = std::clamp(viewed.y - dy, 0.0f, most);
            tree.OffsetScroll(0, viewed.y - target);
        } else
            m_panel.SetScroll(std::max(0.0f, m_panel.GetScroll() - dy));
    }
    void DropFeedbackChanged() override
    {
        // The drop frame is drawn by the panel or, for a tree with its own widget, by the tree's
        // overlay, so the widget has to be redrawn as well.
        m_panel.UI_Invalidate();
        if (m_panel.TreeIsWidget())
            m_panel.m_tree->UI_Invalidate();
    }

private:
    LibraryPanel& m_panel;
};

bool LibraryPanel::UI_AcceptsDrop(const DropData& data)
{
    // Whether the drag can be taken anywhere in the tree; the point of a
    // move or the drop decides where.
    if (IsDisabled() || !m_commands->EditableLibrary() || !m_tree->IsEnabled())
        return false;
    // The point is a filler: the question here is only about the kind of data, and the drag type
    // is read without a place.
    const PanelDropData drop(data, {0, 0});
    bool stage = false, library = false, files = false;
    // One drag can carry several kinds. Library items are considered before stage objects and
    // stage objects before files. For library items the data is not enough, as there must also be
    // a drag container to read the items from.
    LibraryTreeDropSupport::GetDragType(&drop, stage, library, files);
    if (library)
        return GetDragContainer() != nullptr;
    if (stage)
        return m_controller->AllowDropStageItems();
    std::vector<std::u16string> paths, folders;
    return files && drop.GetFiles(paths, folders) && m_controller->AllowDropFiles(paths, folders);
}

bool LibraryPanel::UI_DoDragMove(PointF point, const DropData& data)
{
    // A greyed panel takes nothing.
    if (IsDisabled()) {
        // The panel may become greyed in the middle of a drag; the leave call clears a target that
        // an earlier move had marked.
        m_drop->OnDropSupport(LibraryTreeDropSupport::kLeave, nullptr);
        return false;
    }
    PanelDropData drop(data, point);
    // The answer comes back in the valid field of the drop object, which the drop support fills
    // in.
    m_drop->OnDropSupport(LibraryTreeDropSupport::kMove, &drop);
    return drop.valid;
}

void LibraryPanel::UI_DoDragLeave()
{
    m_drop->OnDropSupport(LibraryTreeDropSupport::kLeave, nullptr);
}

bool LibraryPanel::UI_DoDrop(PointF point, const DropData& data)
{
    if (IsDisabled()) {
        m_drop->OnDropSupport(LibraryTreeDropSupport::kLeave, nullptr);
        return false;
    }
    PanelDropData drop(data, point);
    m_drop->OnDropSupport(LibraryTreeDropSupport::kDrop, &drop);
    // The rows are brought up to date at once, so the dropped items show without waiting for the
    // sync timer; Sync cancels a timer already set.
    if (drop.valid)
        Sync();
    return drop.valid;
}

void LibraryPanel::TreeChanged()
{
    LayoutTree();
    UI_Invalidate();
}

void LibraryPanel::FocusTree()
{
    m_searchFocused = false;
    // The tree's focus is the panel's (its peer hands the request on).
    m_tree->SetFocus(0);
    UI_Invalidate();
}

void LibraryPanel::Beep()
{
    ++m_beeps;
    nubraui::ui::UI_Beep();
}

// The result holds left, top, right and bottom, unlike the RectF values used for frames. A preview
// height that is still -1 counts as 0, which gives an empty pane.
nubraui::drawbot::RectT<float> LibraryPanel::GetPreviewRect() const
{
    return {0, kSelectorHeight, UI_GetLocalRectF().width, kSelectorHeight + std::max(0.0f, m_previewHeight)};
}

// The place of a button in panel coordinates, used both for drawing and for clicks. Without a
// placard, buttons stand side by side: with a row height of 20, the button numbered 2 starts at x
// = 4 + 2 * 22 = 48 and is 16 pixels square.
RectF LibraryPanel::GetButtonRect(Button button) const
{
    // On the placard: where it put the button.
    if (m_placard && button >= 0 && button < kButtonCount && m_buttons[button] &&
        m_buttons[button]->GetParentView() == m_placard.get()) {
        const RectF row = m_placard->GetFrame();
        const RectF r = m_buttons[button]->GetFrame();
        return {row.x + r.x, row.y + r.y, r.width, r.height};
    }
    const RectF local = UI_GetLocalRectF();
    return {4 + static_cast<float>(button) * (kButtonsHeight + 2), local.height - kButtonsHeight + 2,
            kButtonsHeight - 4, kButtonsHeight - 4};
}

bool LibraryPanel::IsButtonEnabled(Button button) const
{
    // The dialog flag is one for all Library panels, so a dialog opened from one of them also
    // disables the buttons of the others.
    if (m_external || LibraryPanelController::m_dialogIsOpen || IsDisabled())
        return false;
    switch (button) {
    case kNewSymbolButton: return m_commands->IsCommandEnabled(LibraryPanelController::kNewSymbol);
    case kNewFolderButton: return m_commands->IsCommandEnabled(LibraryPanelController::kNewFolder);
    case kPropertiesButton: return m_commands->IsCommandEnabled(LibraryPanelController::kProperties);
    case kDeleteButton: return m_commands->IsCommandEnabled(LibraryPanelController::kDelete);
    default: return false;
    }
}

void LibraryPanel::PressButton(Button button)
{
    // Nothing while a library dialog or rename of any panel runs.
    if (LibraryPanelController::m_dialogIsOpen || m_external)
        return;
    // The layout's button is pressed when it can be (its change runs the
    // command).
    if (button >= 0 && button < kButtonCount && m_buttons[button]) {
        // The button's state may date from the last sync, so it is set again just before the
        // click. After the command the states are refreshed, as the command may have changed the
        // selection.
        m_buttons[button]->SetEnabled(IsButtonEnabled(button));
        m_buttons[button]->Click();
        UpdateControlStates();
        UI_Invalidate();
        return;
    }
    // This way does not ask whether the command is enabled; UI_DoMouseEvent checks IsButtonEnabled
    // before it calls, and other callers should do the same.
    switch (button) {
    case kNewSymbolButton: m_commands->AddSymbolButtonChanged(); break;
    case kNewFolderButton: m_commands->AddFolderButtonChanged(); break;
    case kPropertiesButton: m_commands->PropertiesButtonChanged(); break;
    case kDeleteButton: m_commands->DeleteButtonChanged(); break;
    default: break;
    }
    UI_Invalidate();
}

void LibraryPanel::DrawButtons(nubraui::drawbot::Drawbot& drawbot)
{
    if (IsShownAsWidget(m_placard.get()))
        return;
    const RectF local = UI_GetLocalRectF();
    const float top = local.height - kButtonsHeight;
    drawbot.FillRect({0, top, local.width, local.height}, nubraui::ui::GetColor(nubraui::ui::kRulerBackground));
    const nubraui::drawbot::ColorRGBA line{0.55f, 0.55f, 0.55f, 1.0f};
    drawbot.StrokeLine(0, top + 0.5f, local.width, top + 0.5f, line, 1);
    for (int i = 0; i < kButtonCount; ++i) {
        const auto button = static_cast<Button>(i);
        // The same rectangles serve the click test, so a picture stays over the area that reacts.
        const RectF r = GetButtonRect(button);
        const nubraui::drawbot::ColorRGBA ink = IsButtonEnabled(button)
                                                    ? nubraui::ui::GetColor(nubraui::ui::kListText)
                                                    : nubraui::drawbot::ColorRGBA{0.65f, 0.65f, 0.65f, 1.0f};
        const float l = r.x, t = r.y, rr = r.x + r.width, b = r.y + r.height;
        const float cx = (l + rr) * 0.5f, cy = (t + b) * 0.5f;
        switch (button) {
        case kNewSymbolButton:
            // A page with a folded corner and a plus.
            drawbot.StrokeRect({l + 4, t + 3, rr - 4, b - 3}, ink, 1);
            drawbot.StrokeLine(cx - 3, cy, cx + 3, cy, ink, 1.5f);
            drawbot.StrokeLine(cx, cy - 3, cx, cy + 3, ink, 1.5f);
            break;
        case kNewFolderButton:
            // A folder.
            drawbot.StrokeRect({l + 3, t + 6, rr - 3, b - 4}, ink, 1);
            drawbot.StrokeLine(l + 3, t + 6, l + 6, t + 4, ink, 1);
            drawbot.StrokeLine(l + 6, t + 4, l + 9, t + 4, ink, 1);
            drawbot.StrokeLine(l + 9, t + 4, l + 10, t + 6, ink, 1);
            break;
        case kPropertiesButton:
            // An "i".
            drawbot.StrokeEllipse({cx - 7, cy - 7, cx + 7, cy + 7}, ink, 1);
            drawbot.FillRect({cx - 1, cy - 1, cx + 1, cy + 5}, ink);
            drawbot.FillRect({cx - 1, cy - 5, cx + 1, cy - 3}, ink);
            break;
        default:
            // A bin.
            drawbot.StrokeRect({l + 6, t + 6, rr - 6, b - 3}, ink, 1);
            drawbot.StrokeLine(l + 4, t + 5.5f, rr - 4, t + 5.5f, ink, 1);
            drawbot.StrokeLine(cx, t + 8, cx, b - 5, ink, 1);
            break;
        }
    }
}

// Handles the mouse over the preview pane in panel coordinates and returns true when the event is
// used up. The layout's Play and Stop come first, then the drawn ones, then the item itself: a
// double click edits it and a single press drags it.
bool LibraryPanel::PreviewMouse(const MouseEvent& event)
{
    const auto pane = GetPreviewRect();
    const PointF p = event.GetPosition();
    // The layout's Play and Stop take the presses on them (on screen their
    // own widgets do), from the press to its release; a press on one that
    // cannot be pressed does nothing else either.
    if (m_previewView && m_preview->HasLayoutControls()) {
        const PointF inView{p.x - pane.left, p.y - pane.top};
        // Looked up before the event is dispatched, because handling it may change the controls.
        const bool onControl = m_previewView->ChildAt(inView) != nullptr;
        MouseEvent moved(event.GetAction(), event.GetButton(), event.GetClickCount(), inView, event.GetModifiers(),
                         event.GetPlatformEvent());
        // The constructor takes no wheel values, so they are copied over separately; otherwise a
        // wheel event would arrive without movement.
        moved.SetWheelDelta(event.GetWheelDelta());
        moved.SetHorizontalWheel(event.IsHorizontalWheel());
        const bool used = m_previewView->DispatchMouseToChild(moved);
        if (event.GetAction() == MouseEvent::kPress ? onControl : used)
            return true;
    }
    // Everything but a press is left to the caller, so turning the wheel over the pane scrolls the
    // tree.
    if (p.y < pane.top || p.y >= pane.bottom || event.GetAction() != MouseEvent::kPress)
        return false;
    const PointF local{p.x - pane.left, p.y - pane.top};
    const auto inside = [&](const nubraui::drawbot::RectT<float>& r) {
        return local.x >= r.left && local.x < r.right && local.y >= r.top && local.y < r.bottom;
    };
    // The button rectangles are worked out for a pane that starts at 0, 0, which is why the point
    // was made local first.
    const nubraui::drawbot::RectT<float> size{0, 0, pane.right - pane.left, pane.bottom - pane.top};
    // The pane's own buttons, drawn where the layout has none.
    if (!m_preview->GetPlayButtonControl() && !m_preview->GetStopButtonControl() && m_preview->ButtonsShown() &&
        event.IsButton(1)) {
        if (inside(LibraryItemPreview::PlayButtonRect(size))) {
            if (m_preview->PlayEnabled())
                m_preview->StartPreviewPlay(nullptr);
            return true;
        }
        if (inside(LibraryItemPreview::StopButtonRect(size))) {
            if (m_preview->StopEnabled())
                m_preview->StopPreviewPlay();
            return true;
        }
    }
    CLibraryItem* item = m_preview->GetItem();
    // A press on an empty or non-interactive pane is still taken, so it does not fall through to
    // the parts tested later.
    if (!m_preview->interactive || !item || event.IsContextMenuClick())
        return true;
    if (event.IsButton(1) && event.GetClickCount() >= 2) {
        // A double click edits the item like its row.
        CSketchDoc* doc = item->GetDocument();
        // Editing needs a stage to show the item on, so a document opened only as a library, or
        // one without a stage view, leaves the double click without effect.
        if (doc && !doc->IsOpenedAsLibrary() && LibraryPanelController::StageViewFor(doc))
            LibraryPanelModel::EditLibraryItem(item);
        return true;
    }
    if (event.IsButton(1)) {
        TVectorOfLibraryItems items;
        items.push_back(item);
        DragItems(items, event);
    }
    return true;
}

void LibraryPanel::UI_FocusChanged(bool focused)
{
    // The panel's commands come first while it has the focus; then the
    // handler that was current takes them back.
    using orrin::uisupport::CommandHandlerBase;
    // The parent is set before the base class learns of the focus, so the chain is complete when
    // the panel's commands come into use. If this panel is already the current handler, its parent
    // is kept.
    if (focused) {
        CommandHandlerBase* current = CommandHandlerBase::GetCurrentCommandHandler();
        if (current != this) {
            // Another Library panel hands on what it stands before, and a
            // chain that leads back here is not taken (no loop).
            while (dynamic_cast<LibraryPanel*>(current))
                current = current->GetParentHandler();
            // Walks up from the candidate to look for this panel. If A has this panel above it,
            // taking A as parent would make the chain endless; the candidate is dropped and the
            // application's handler is used instead.
            for (CommandHandlerBase* up = current; up; up = up->GetParentHandler())
                if (up == this) {
                    current = nullptr;
                    break;
                }
            kestopro::Application* app = kestopro::Application::Get();
            SetParentHandler(current ? current : app ? &app->GetCommandHandler() : nullptr);
        }
    }
    pellowhost::PellowPanel::UI_FocusChanged(focused);
    m_focused = focused;
    // The handler is given back only while the panel is still the current one. If another part has
    // already taken over, its place is left alone.
    if (!focused && IsCurrentCommandHandler())
        CommandHandlerBase::SetCurrentCommandHandler(GetParentHandler());
}

void LibraryPanel::PopulateFlyoutMenu(pellowhost::FlyoutMenu& menu)
{
    struct Entry {
        unsigned command;
        const char* key;
    };
    // Entries whose commands are not built yet stay disabled (command 0).
    static constexpr Entry kEntries[] = {
        {kNewSymbolCommand, "$$$/IDR_LIBRARYOPTIONS/ID_LIBRARYOPTIONS_NEWSYMBOL=New Symbol..."},
        {kNewFolderCommand, "$$$/IDR_LIBRARYOPTIONS/ID_LIBRARYOPTIONS_NEWFOLDER=New Folder"},
        {kNewFontCommand, "$$$/IDR_LIBRARYOPTIONS/ID_LIBRARYOPTIONS_NEWFONT=New Font..."},
        {kNewVideoCommand, "$$$/IDR_LIBRARYOPTIONS/ID_LIBRARYOPTIONS_NEWVIDEO=New Video..."},
        {0, nullptr},
        {kRenameCommand, "$$$/IDR_LIBRARYOPTIONS/ID_LIBRARYOPTIONS_RENAME=Rename..."},
        {kDeleteCommand, "$$$/IDR_LIBRARYOPTIONS/ID_LIBRARYOPTIONS_DELETE=Delete"},
        {kDuplicateCommand, "$$$/IDR_LIBRARYOPTIONS/ID_LIBRARYOPTIONS_DUPLICATE=Duplicate..."},
        {kMoveToFolderCommand, "$$$/IDR_LIBRARYOPTIONS/ID_LIBRARYOPTIONS_MOVETOFOLDER=Move to..."},
        {0, nullptr},
        {kPrimaryEditorCommand, "$$$/IDR_LIBRARYOPTIONS/ID_LIBRARYOPTIONS_EDIT=Edit"},
        {kEditWithCommand, "$$$/IDR_LIBRARYOPTIONS/ID_LIBRARYOPTIONS_EDIT_WITH=Edit with..."},
        {kEditWithKallowayCommand, "$$$/IDR_LIBRARYOPTIONS/ID_LIBRARYOPTIONS_EDIT_WITH_KALLOWAY=Edit with Kalloway"},
        {kEditClassCommand, "$$$/IDR_LIBRARYOPTIONS/ID_LIBRARYOPTIONS_EDIT_CLASS=Edit Class"},
        {kPlayCommand, "$$$/IDR_LIBRARYOPTIONS/ID_LIBRARYOPTIONS_PLAY=Play"},
        {kUpdateCommand, "$$$/IDR_LIBRARYOPTIONS/ID_LIBRARYOPTIONS_UPDATE=Update..."},
        {0, nullptr},
        {kPropertiesCommand, "$$$/IDR_LIBRARYOPTIONS/ID_LIBRARYOPTIONS_PROPERTIES=Properties..."},
        {kLinkageCommand, "$$$/IDR_LIBRARYOPTIONS/ID_LIBRARYOPTIONS_LINKAGE=Linkage..."},
        {kSoundSettingsCommand, "$$$/IDR_LIBRARYOPTIONS/ID_LIBRARYOPTIONS_SOUND_EXPORT=Sound Settings..."},
        {kUserPropertiesCommand, "$$$/IDR_LIBRARYOPTIONS/ID_LIBRARYOPTIONS_USER_PROPERTIES=Component Definition..."},
        {kLibraryPropsCommand, "$$$/IDR_LIBRARYOPTIONS/ID_LIBRARYOPTIONS_LIBRARY_PROPS=Runtime Shared Library URL..."},
        {0, nullptr},
        {kSelectUnusedCommand, "$$$/IDR_LIBRARYOPTIONS/ID_LIBRARYOPTIONS_SELECTUNUSEDITEMS=Select Unused Items"},
        {0, nullptr},
        {kExpandFolderCommand, "$$$/IDR_LIBRARYOPTIONS/ID_LIBRARYOPTIONS_EXPANDFOLDER=Expand Folder"},
        {kCollapseFolderCommand, "$$$/IDR_LIBRARYOPTIONS/ID_LIBRARYOPTIONS_COLLAPSEFOLDER=Collapse Folder"},
        {kExpandAllCommand, "$$$/IDR_LIBRARYOPTIONS/ID_LIBRARYOPTIONS_EXPANDALLFOLDERS=Expand All Folders"},
        {kCollapseAllCommand, "$$$/IDR_LIBRARYOPTIONS/ID_LIBRARYOPTIONS_COLLAPSEALLFOLDERS=Collapse All Folders"},
        {0, nullptr},
    };
    for (const Entry& entry : kEntries) {
        // An entry without a text key stands for a separator.
        if (!entry.key) {
            menu.AddSeparator();
            continue;
        }
        // The command can supply a label of its own that depends on its state. Only Play and Edit
        // use it; the other entries keep their fixed text.
        CString label;
        const bool enabled = m_commands->IsCommandEnabled(entry.command, &label);
        std::u16string text = revozodod::config::Localizer::Get().GetLocalizedString(entry.key);
        if ((entry.command == kPlayCommand || entry.command == kPrimaryEditorCommand) && !label.IsEmpty())
            text = label.GetString();
        // A disabled entry shows greyed and has no command.
        menu.Add(text, enabled ? entry.command : 0, enabled);
    }
}

bool LibraryPanel::DoFlyoutMenuCommand(unsigned id)
{
    // Linkage and the sound settings are not among the menus' own commands:
    // the options menu offers them through the application's dispatch.
    if (id == kLinkageCommand || id == kSoundSettingsCommand)
        m_commands->MFCSHim_UnifiedOrrinCmdDispatch(id, nullptr);
    else
        m_commands->HandleMenuCommands(id);
    return false;
}

void LibraryPanel::DrawSelector(nubraui::drawbot::Drawbot& drawbot)
{
    const RectF local = UI_GetLocalRectF();
    const nubraui::drawbot::ColorRGBA text = nubraui::ui::GetColor(nubraui::ui::kListText);
    const nubraui::drawbot::ColorRGBA line{0.55f, 0.55f, 0.55f, 1.0f};
    const nubraui::drawbot::ColorRGBA chrome = nubraui::ui::GetColor(nubraui::ui::kRulerBackground);
    drawbot.FillRect({0, 0, local.width, kSelectorHeight}, chrome);
    const float infoTop = GetSearchTop() - kInfoHeight;
    drawbot.FillRect({0, infoTop - kDividerHeight, local.width, GetSearchTop() + kSearchHeight}, chrome);
    // The preview pane (empty until an item preview is shown there) and the
    // divider's grip.
    drawbot.StrokeLine(0, infoTop - kDividerHeight + 0.5f, local.width, infoTop - kDividerHeight + 0.5f, line, 1);
    const float grip = infoTop - kDividerHeight * 0.5f;
    // Five dots, four pixels apart and centred: in a panel 300 wide their middles lie at 142, 146,
    // 150, 154 and 158.
    for (int k = -2; k <= 2; ++k)
        drawbot.FillRect({local.width * 0.5f + k * 4 - 1, grip - 1, local.width * 0.5f + k * 4 + 1, grip + 1}, line);
    // The selector's own widgets show the title, the duplicate button and
    // the pin.
    if (!m_external && IsShownAsWidget(m_toolbar.get())) {
        if (!IsShownAsWidget(m_infoTextControl.get()))
            drawbot.DrawTextInWidth(m_infoText.c_str(), 8, infoTop + kInfoHeight * 0.5f + 4, 11, text, local.width - 16);
        return;
    }
    // The document's title and the popup's arrow, then the pin.
    const std::u16string title = GetSelectorText();
    const float pinLeft = local.width - kSelectorHeight;
    // An external panel has no duplicate button, so its title may run on up to where the pin would
    // be.
    const float popupRight = m_external ? pinLeft : GetDuplicateButtonRect().x;
    drawbot.DrawTextInWidth(title.c_str(), 8, kSelectorHeight * 0.5f + 4, 11, text, popupRight - 28);
    // An external library's panel names its file; it has no selector.
    if (m_external) {
        drawbot.StrokeLine(0, kSelectorHeight - 0.5f, local.width, kSelectorHeight - 0.5f, line, 1);
        drawbot.DrawTextInWidth(m_infoText.c_str(), 8, infoTop + kInfoHeight * 0.5f + 4, 11, text, local.width - 16);
        return;
    }
    const float ax = popupRight - 14;
    // Duplicate: two overlapping panes.
    const float dx = GetDuplicateButtonRect().x + kSelectorHeight * 0.5f;
    drawbot.StrokeRect({dx - 6.5f, 5.5f, dx + 2.5f, 13.5f}, text, 1);
    // The front pane is filled with the background first, which hides the corner of the pane
    // behind it.
    drawbot.FillRect({dx - 2, 9, dx + 7, 19}, chrome);
    drawbot.StrokeRect({dx - 2.5f, 9.5f, dx + 6.5f, 17.5f}, text, 1);
    // Four lines of 7, 5, 3 and 1 pixels, each one lower than the last, form the downward arrow.
    for (int k = 0; k < 4; ++k)
        drawbot.StrokeLine(ax - 3.5f + k, 10.5f + k, ax + 3.5f - k, 10.5f + k, text, 1);
    // The pin: upright while pinned, leaning while not.
    const float cx = pinLeft + kSelectorHeight * 0.5f;
    if (IsPinned()) {
        drawbot.FillRect({cx - 3, 5, cx + 3, 12}, text);
        drawbot.StrokeLine(cx - 5, 12.5f, cx + 5, 12.5f, text, 1);
        drawbot.StrokeLine(cx, 12, cx, 19, text, 1);
    } else {
        drawbot.StrokeLine(cx - 5, 17, cx + 2, 10, text, 1);
        drawbot.StrokeLine(cx - 1, 6, cx + 6, 13, text, 1);
        drawbot.StrokeLine(cx + 2, 6, cx + 6, 10, text, 2);
    }
    drawbot.StrokeLine(0, kSelectorHeight - 0.5f, local.width, kSelectorHeight - 0.5f, line, 1);
    // The item count.
    if (!IsShownAsWidget(m_infoTextControl.get()))
        drawbot.DrawTextInWidth(m_infoText.c_str(), 8, infoTop + kInfoHeight * 0.5f + 4, 11, text, local.width - 16);
}

// Draws the search box when the field has no widget of its own. The places have to match
// UI_DoMouseEvent, which takes a press in the last 22 pixels of the panel's width as the clear
// button.
void LibraryPanel::DrawSearch(nubraui::drawbot::Drawbot& drawbot)
{
    if (IsShownAsWidget(m_filterEdit.get()))
        return;
    const RectF local = UI_GetLocalRectF();
    const float top = GetSearchTop() + 2;
    const RectF field{4, top, local.width - 8, kSearchHeight - 4};
    const nubraui::drawbot::ColorRGBA text = nubraui::ui::GetColor(nubraui::ui::kListText);
    drawbot.FillRect({field.x, field.y, field.x + field.width, field.y + field.height},
                     nubraui::ui::GetColor(nubraui::ui::kListBackground));
    const nubraui::drawbot::ColorRGBA ring = m_searchFocused ? nubraui::ui::GetColor(nubraui::ui::kFocusRingColor)
                                                              : nubraui::drawbot::ColorRGBA{0.6f, 0.6f, 0.6f, 1};
    const float r = field.x + field.width, b = field.y + field.height;
    drawbot.StrokeLine(field.x, field.y + 0.5f, r, field.y + 0.5f, ring, 1);
    drawbot.StrokeLine(field.x, b - 0.5f, r, b - 0.5f, ring, 1);
    drawbot.StrokeLine(field.x + 0.5f, field.y, field.x + 0.5f, b, ring, 1);
    drawbot.StrokeLine(r - 0.5f, field.y, r - 0.5f, b, ring, 1);
    // A magnifier, the text (or its hint), the caret and the clear button.
    const nubraui::drawbot::ColorRGBA grey{0.6f, 0.6f, 0.6f, 1};
    const float my = field.y + field.height * 0.5f;
    drawbot.StrokeLine(field.x + 6, my - 4, field.x + 12, my - 4, grey, 1);
    drawbot.StrokeLine(field.x + 6, my + 2, field.x + 12, my + 2, grey, 1);
    drawbot.StrokeLine(field.x + 6, my - 4, field.x + 6, my + 2, grey, 1);
    drawbot.StrokeLine(field.x + 12, my - 4, field.x + 12, my + 2, grey, 1);
    drawbot.StrokeLine(field.x + 12, my + 2, field.x + 16, my + 6, grey, 2);
    const std::u16string search = GetSearchText();
    const float textLeft = field.x + 22;
    const float baseline = my + 4;
    // The hint shows only while the box is empty and not focused; once focused, the caret stands
    // there alone.
    if (search.empty() && !m_searchFocused)
        drawbot.DrawTextInWidth(u"Search", textLeft, baseline, 11, grey, field.width - 44);
    else
        drawbot.DrawTextInWidth(search.c_str(), textLeft, baseline, 11, text, field.width - 44);
    if (m_searchFocused) {
        // The caret is measured behind the whole text, matching SearchKey, which edits only at the
        // end.
        const float caret = textLeft + m_tree->MeasureCellString(&drawbot, search);
        drawbot.StrokeLine(caret + 0.5f, field.y + 4, caret + 0.5f, b - 4, text, 1);
    }
    if (!search.empty()) {
        const float cx = r - 11;
        drawbot.StrokeLine(cx - 3, my - 3, cx + 3, my + 3, grey, 1.5f);
        drawbot.StrokeLine(cx - 3, my + 3, cx + 3, my - 3, grey, 1.5f);
    }
}

std::u16string LibraryPanel::UI_GetToolTipAt(PointF point) const
{
    if (point.y < kSelectorHeight)
        return m_toolbar ? m_toolbar->GetSelectorTooltip()
                         : revozodod::config::Localizer::Get().GetLocalizedString(
                               "$$$/IDS_LIBRARY_NOOPENDOCS=Selects library from open documents");
    if (point.y < GetTreeTop())
        return {};
    // The tree looks up its tip in content coordinates, so the tree's top is taken off and the
    // scroll added. Between the selector and the tree there is no tip.
    return m_tree->UI_GetToolTipAt({point.x, point.y - GetTreeTop() + m_scroll});
}

// Drawing, placing the control and testing clicks all take the rectangle from here, so they stay
// in step.
nubraui::ui::RectF LibraryPanel::GetDuplicateButtonRect() const
{
    return {UI_GetLocalRectF().width - 2 * kSelectorHeight, 0, kSelectorHeight, kSelectorHeight};
}

// True only for an item whose document is open for editing and has a stage view. A null item, or
// one without a document, gives false.
bool LibraryItemCanBeEdited(CLibraryItem* item)
{
    CSketchDoc* doc = item ? item->GetDocument() : nullptr;
    kestopro::Application* app = kestopro::Application::Get();
    return doc && app && !doc->IsOpenedAsLibrary() && app->GetSketchViewForSketchDoc(doc);
}

bool EditLibraryItem(CLibraryItem* item)
{
    if (CSketchDoc* doc = item ? item->GetDocument() : nullptr)
        CScriptSelector::ShowDoc(doc);
    return LibraryPanelModel::EditLibraryItem(item);
}

void RegisterLibraryPanel()
{
    // One panel class serves the whole range of ids; FinishCreate and ObliterateWhenClosed then
    // treat the panels according to their kind and id.
    for (pellowhost::ITabType id = LibraryPanel::kID; id <= LibraryPanel::kLastID; ++id)
        pellowhost::PanelFactory::RegisterPanelClass(id, &LibraryPanel::Make);
    RegisterExternalLibraryPanels();
    // Scripts edit items as a double click in the panel does: symbols on
    // the stage, the first scene when no single item was named, media and
    // fonts in their properties dialog.
    CLibraryController::SetItemEditor([](CLibraryItem* item) {
        CSketchDoc* doc = item->GetDocument();
        if (!doc)
            return;
        CScriptSelector::ShowDoc(doc);
        // The item's own answer is asked before the cast, and page stays null for media, fonts and
        // folders.
        auto* page = item->IsLibraryDocumentPage() ? dynamic_cast<CDocumentPage*>(item) : nullptr;
        // A page that is not a symbol is a scene. It is shown by changing the stage view's page,
        // and when the document has no stage view nothing happens.
        if (page && !page->IsSymbol()) {
            if (CSketchView* view = LibraryPanelController::StageViewFor(doc))
                view->ChangePage(page, 0);
            return;
        }
        if (page) {
            LibraryPanelModel::EditLibraryItem(page);
            return;
        }
        // Folders are left out here, so asking to edit one does nothing.
        if (!item->IsLibraryFolder())
            OpenItemPropertiesDialog(doc, item);
    });
    // The swap dialogs preview their items as this panel does, still.
    custom_controls::SetItemPreviewDrawer(
        [](CLibraryItem* item, nubraui::drawbot::Drawbot& drawbot, const nubraui::drawbot::RectT<float>& rect) {
            // A new preview is made for each call, so nothing of an earlier item remains. The
            // result is read after drawing and is false when the preview showed its not-available
            // text instead of a picture.
            LibraryItemPreview preview;
            preview.playbackDisabled = true;
            preview.interactive = false;
            preview.PreviewThis(item);
            preview.Draw(drawbot, rect, false);
            return !preview.IsNotAvailableShown();
        });
}

// Sync and SetGrayForView both end up here, so the pane's widget follows every change of the
// greyed state. The pane is null when the layout has none, and the panel then checks IsDisabled
// itself while drawing and handling the mouse.
void LibraryPanel::SetDisabled(bool disabled)
{
    pellowhost::PellowPanel::SetDisabled(disabled);
    // On screen the pane's widget, and the buttons in it, take no presses
    // while the panel is greyed.
    if (m_previewView)
        m_previewView->SetEnabled(!disabled);
}

} // namespace tarvel
