/*
 * Fills the script tree from the current document and keeps its selection and the stage's keyframe
 * in step, in both directions. Messages that may change the rows ask for a rebuild, mostly through
 * a timer that gathers them; messages about the active frame only move the selection. A row chosen
 * in the tree moves the stage once the selection has rested. Flags tell the controller's own work
 * from the author's, so that a selection made to follow the stage does not navigate and a
 * navigation does not rebuild the tree. A second object remembers, for each document, which rows
 * were closed and what part of the tree was in view, and hands this back after each rebuild.
 */
#include "ActionscriptEditor/ActionscriptNavigatorController.h"

#include <algorithm>

#include "ActionscriptEditor/ActionscriptFrameTab.h"
#include "ActionscriptEditor/ActionscriptNavigator.h"
#include "ActionscriptEditor/FrameSelectionUtil.h"
#include "AppFramework/SketchDoc.h"
#include "SketchView/SketchView.h"
#include "History/TransactionDescriptor.h"
#include "ObjectStore/ActionContainer.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "Application/Application.h"
#include "AppDocuments/KsDocument.h"

namespace kestoauth {

namespace msg = ksadocmodel::messaging;
using nubraui::controls::UI_MultiColumnTreeRow;
using nubraui::controls::UI_MultiColumnTreeRowP;

namespace {

// The active document may be of another kind than a drawing; the cast then fails and the result is
// none.
CSketchDoc* ActiveSketchDoc()
{
    kestopro::Application* app = kestopro::Application::Get();
    auto* document = app ? dynamic_cast<kestopro::KsDocument*>(app->GetActiveKsDocument()) : nullptr;
    return document ? document->GetSketchDoc() : nullptr;
}

CSketchView* ActiveStageView()
{
    kestopro::Application* app = kestopro::Application::Get();
    return app ? app->GetActiveSketchView() : nullptr;
}

// The drawing a closing document's status names, or none.
CSketchDoc* ClosingSketchDoc(const orrin::app::DocStatusMessage& message)
{
    if (!message.IsClosing())
        return nullptr;
    auto* document = dynamic_cast<kestopro::KsDocument*>(message.GetDocument());
    return document ? document->GetSketchDoc() : nullptr;
}

ActionscriptNavigatorNode* AsNode(UI_MultiColumnTreeRow* row)
{
    return dynamic_cast<ActionscriptNavigatorNode*>(row);
}

} // namespace

// ----- Remembered state.

ActionscriptNavigatorState::ActionscriptNavigatorState()
{
    orrin::app::DocumentApplication::GetDocStatusNotifier().AddListener(*this);
    if (kestopro::Application* app = kestopro::Application::Get())
        app->RegisterForDocumentViewActivationChangedMessage(*this);
    // The message tells only of later changes, so the document active now has to be asked for.
    m_currentDoc = ActiveSketchDoc();
}

ActionscriptNavigatorState::~ActionscriptNavigatorState()
{
    using namespace orrin::messaging;
    // Each listener base has its own StopListening, so the cast is needed to name the one that is
    // meant.
    static_cast<Listener<const orrin::app::DocStatusMessage&>&>(*this).StopListening();
    static_cast<Listener<const kestopro::DocumentViewActivationChangedMessage&>&>(*this).StopListening();
}

void ActionscriptNavigatorState::BeginTracking(const std::shared_ptr<ActionscriptNavigator>& tree)
{
    m_tree = tree;
    // The callback holds a plain pointer to this object, so it must be taken off the tree before
    // this object goes; the controller's destructor does so.
    if (m_tree)
        m_tree->SetRowOpenStateCallback([this](UI_MultiColumnTreeRow* row, bool open) { OnRowOpenStateChanged(row, open); });
    m_tracking = true;
}

void ActionscriptNavigatorState::StopTracking()
{
    // From here on, rows that open or close are the rebuild's doing and are not recorded as the
    // author's choice.
    m_tracking = false;
    if (!m_tree)
        return;
    // The rectangle is read from the tree as it stands, so this must run before the rows are
    // removed.
    const nubraui::ui::RectF viewed = m_tree->GetViewedRect();
    OpenStatePerDoc& state = GetOpenStateForCurrentDoc();
    state.viewed[0] = viewed.x;
    state.viewed[1] = viewed.y;
    state.viewed[2] = viewed.width;
    state.viewed[3] = viewed.height;
}

void ActionscriptNavigatorState::OnRowOpenStateChanged(UI_MultiColumnTreeRow* row, bool open)
{
    if (!m_tracking)
        return;
    // The symbols heading stands for no document object, so its open state has no key and is not
    // kept.
    if (ActionscriptNavigatorNode* node = AsNode(row); node && node->GetKestoObject())
        SaveNodeOpenState(node, open);
}

void ActionscriptNavigatorState::SaveNodeOpenState(ActionscriptNavigatorNode* row, bool open)
{
    if (row && row->GetKestoObject())
        GetOpenStateForCurrentDoc().openStates[row->GetKestoObject()] = open;
}

// The found flag tells a row that was never recorded from one recorded as closed, as both return
// false.
bool ActionscriptNavigatorState::GetNodeOpenState(ActionscriptNavigatorNode* row, bool& found)
{
    found = false;
    if (!row || !row->GetKestoObject())
        return false;
    const OpenStatePerDoc& state = GetOpenStateForCurrentDoc();
    const auto at = state.openStates.find(row->GetKestoObject());
    if (at == state.openStates.end())
        return false;
    found = true;
    return at->second;
}

void ActionscriptNavigatorState::RestoreNodeOpenState(ActionscriptNavigatorNode* row)
{
    if (!row || !m_tree)
        return;
    bool found = false;
    const bool open = GetNodeOpenState(row, found);
    // Page rows are opened when they are built, so a remembered open state needs no action and
    // only a remembered closed one is applied.
    if (found && !open && row->IsOpen())
        m_tree->CloseRow(row);
    // Children are visited even under a closed row, so their states are right when the author
    // opens it again.
    for (const UI_MultiColumnTreeRowP& child : row->GetChildRows())
        RestoreNodeOpenState(AsNode(child.get()));
}

void ActionscriptNavigatorState::RestoreNavigatorState()
{
    if (!m_tree)
        return;
    // The loop goes over a copy of the list, so closing rows in the tree cannot disturb it.
    for (const UI_MultiColumnTreeRowP& row : std::vector<UI_MultiColumnTreeRowP>(m_tree->GetTopLevelRows()))
        RestoreNodeOpenState(AsNode(row.get()));
    // Closing rows shortens the content, so positions must be settled before the old part is
    // scrolled back into view.
    m_tree->LayoutRows();
    const OpenStatePerDoc& state = GetOpenStateForCurrentDoc();
    m_tree->ScrollRectIntoView({state.viewed[0], state.viewed[1], state.viewed[2], state.viewed[3]});
}

// Makes an empty state on first use, even for a mere lookup; having no document is a key like the
// others. The state has its own allocation, so the reference stays good until the entry is
// discarded or replaced.
OpenStatePerDoc& ActionscriptNavigatorState::GetOpenStateForCurrentDoc()
{
    std::unique_ptr<OpenStatePerDoc>& state = m_states[m_currentDoc];
    if (!state)
        state = std::make_unique<OpenStatePerDoc>();
    return *state;
}

void ActionscriptNavigatorState::DiscardStateForDoc(CSketchDoc* document)
{
    // The key is the document's address, which a later document may get again; an entry left
    // behind would then give it foreign row states.
    m_states.erase(document);
}

void ActionscriptNavigatorState::ListenToMessage(const orrin::app::DocStatusMessage& message)
{
    if (CSketchDoc* closing = ClosingSketchDoc(message)) {
        DiscardStateForDoc(closing);
        // Without this, the next lookup would make a new entry for the document that has just been
        // dropped.
        if (closing == m_currentDoc)
            m_currentDoc = nullptr;
    }
}

void ActionscriptNavigatorState::ListenToMessage(const kestopro::DocumentViewActivationChangedMessage& message)
{
    CSketchView* view = message.GetSketchView();
    m_currentDoc = view ? view->GetDocument() : nullptr;
}

// ----- Controller.

ActionscriptNavigatorController::ActionscriptNavigatorController(ActionscriptFrameTab& panel,
                                                                 std::shared_ptr<ActionscriptNavigator> tree)
    : m_panel(panel), m_tree(std::move(tree)), m_rebuildTimer([this] {
          // The flag goes up near the end of the constructor and down first in the destructor, so
          // a timer that fires outside that time touches nothing.
          if (!sValidControllerInstance)
              return;
          // Cleared before the rebuild, so a change reported while it runs can start the timer
          // again. The document is the one current when the timer fires, not the one at the time
          // of the request.
          m_updatePending = false;
          RebuildTreeWithSketchDoc(m_document);
      }),
      m_navigateTimer([this] { DelayNavigate(); })
{
    if (m_tree)
        m_tree->SetAutoResizableColumns({0});
    msg::GetNonEmptyActionContainerAddedMessageBroadcaster().AddListener(*this);
    msg::GetNonEmptyActionContainerRemovedMessageBroadcaster().AddListener(*this);
    msg::GetLayerChangedMessageBroadcaster().AddListener(*this);
    msg::GetLayerNameChangedMessageBroadcaster().AddListener(*this);
    msg::GetDocumentMediaListChangeMessageBroadcaster().AddListener(*this);
    kestopro::messaging::GetActiveFrameChangedMessageBroadcaster().AddListener(*this);
    tarvel::SelectionManager::GetInstance()->GetActionscriptContainerBroadcaster().AddListener(*this);
    orrin::app::DocumentApplication::GetDocStatusNotifier().AddListener(*this);
    if (kestopro::Application* app = kestopro::Application::Get())
        app->RegisterForDocumentViewActivationChangedMessage(*this);
    CSketchView* view = ActiveStageView();
    InitializeWithDocument(view ? view->GetDocument() : nullptr);
    // Noted before the size callback is set, so the first resize is compared with the tree's real
    // state.
    m_treeShown = IsTreeShown();
    if (m_tree)
        m_tree->SetSizeChangedCallback([this] { NavigatorResizeListener(); });
    // The function object is shared with the panel. The destructor empties it through this
    // pointer, which drops the captured controller wherever the object is still held.
    m_visibility = std::make_shared<std::function<void(bool)>>([this](bool visible) { VisibilityChangeListener(visible); });
    m_panel.InstallVisibilityChangedNotifyFunction(m_visibility);
    sValidControllerInstance = true;
    m_state.BeginTracking(m_tree);
    // The active document can have a drawing while no stage view is active, which the first call
    // above would have missed. For the same document the call only rebuilds and does not add the
    // page listener twice.
    if (CSketchDoc* active = ActiveSketchDoc())
        InitializeWithDocument(active);
}

ActionscriptNavigatorController::~ActionscriptNavigatorController()
{
    // Goes first, so that no timer callback works on a controller that is half taken down.
    sValidControllerInstance = false;
    m_rebuildTimer.Stop();
    m_navigateTimer.Stop();
    if (m_visibility)
        *m_visibility = nullptr;
    if (m_tree) {
        // The tree is shared and can outlive the controller, so each way back from it to this
        // object or its state is cut before the pointer is let go.
        m_tree->SetController(nullptr);
        m_tree->SetSizeChangedCallback(nullptr);
        m_tree->SetRowOpenStateCallback(nullptr);
    }
    m_tree.reset();
    m_document = nullptr;
    m_symbolsRow.reset();
    using namespace orrin::messaging;
    static_cast<Listener<const msg::NonEmptyActionContainerAddedMessage&>&>(*this).StopListening();
    static_cast<Listener<const msg::NonEmptyActionContainerRemovedMessage&>&>(*this).StopListening();
    static_cast<Listener<const msg::LayerChangedMessage&>&>(*this).StopListening();
    static_cast<Listener<const msg::LayerNameChangedMessage&>&>(*this).StopListening();
    static_cast<Listener<const msg::DocumentMediaListChangedMessage&>&>(*this).StopListening();
    static_cast<Listener<const kestopro::messaging::ActiveFrameChangedMessage&>&>(*this).StopListening();
    static_cast<Listener<const tarvel::ActionscriptContainerSelectionChangedMessage&>&>(*this).StopListening();
    // The document pointer is already null here, so the page listener leaves through its own base
    // and not through the document's broadcaster.
    static_cast<Listener<const DocumentPageChangedMessage&>&>(*this).StopListening();
    static_cast<Listener<const kestopro::DocumentViewActivationChangedMessage&>&>(*this).StopListening();
    static_cast<Listener<const orrin::app::DocStatusMessage&>&>(*this).StopListening();
}

bool ActionscriptNavigatorController::IsTreeShown() const
{
    // The "No Scripts" notice stands in the tree's place while it has no
    // rows: the tree counts as shown then.
    return m_tree && m_tree->IsEnabled() && (m_tree->IsVisibleInTree() || m_panel.IsEmptyNoticeShown());
}

void ActionscriptNavigatorController::InitializeWithDocument(CSketchDoc* document)
{
    using PageListener = orrin::messaging::Listener<const DocumentPageChangedMessage&>;
    // The page listener moves only when the document really changes; adding it again for the same
    // one would register it twice. The old document must still exist at this point.
    if (document != m_document) {
        if (m_document)
            BroadcastersOf(*m_document).GetPageChangedBroadcaster().RemoveListener(static_cast<PageListener&>(*this));
        if (document)
            BroadcastersOf(*document).GetPageChangedBroadcaster().AddListener(static_cast<PageListener&>(*this));
    }
    m_document = document;
    // Must come before the rebuild, which looks up the remembered row states under the current
    // document.
    m_state.SetCurrentDoc(document);
    RebuildTreeWithSketchDoc(document);
    // Comes last, so it overrides whatever scroll position the rebuild restored.
    if (m_tree)
        m_tree->ScrollToTop();
}

void ActionscriptNavigatorController::TriggerUpdate()
{
    // Requests that arrive while one is waiting are dropped: ten layer names changed within the
    // delay give one rebuild. Nothing is lost, since the rebuild reads the whole document afresh.
    if (m_updatePending)
        return;
    m_updatePending = true;
    m_rebuildTimer.Start(kDelayMilliseconds, false);
}

void ActionscriptNavigatorController::RebuildTreeWithCurrentDoc()
{
    RebuildTreeWithSketchDoc(m_document);
}

void ActionscriptNavigatorController::ClearRows()
{
    if (m_tree)
        m_tree->RemoveAllRows();
    m_symbolsRow.reset();
    // The map holds plain pointers to the rows, so it must be emptied together with them.
    m_pageRows.clear();
}

void ActionscriptNavigatorController::RebuildTreeWithSketchDoc(CSketchDoc* document)
{
    // A hidden panel or tree builds nothing. The visibility and resize listeners ask for the
    // rebuild when it is shown again.
    if (!m_tree || !m_panel.IsPanelVisible() || !IsTreeShown())
        return;
    ++m_rebuilds;
    // Has to precede ClearRows, since it reads the visible part and stops the recording of row
    // states.
    m_state.StopTracking();
    ClearRows();
    if (document) {
        ActionscriptNavigatorParser parser;
        parser.SetParseFrameCallback(
            std::make_shared<std::function<void(CPicFrame*)>>([this](CPicFrame* frame) { OnFrameAdded(frame); }));
        // While this is set, selection changes that the new rows cause do not start a navigation.
        m_building = true;
        parser.Parse(document);
        // The symbol rows were gathered during the walk under a heading not yet in the tree;
        // adding it only now puts it below all scenes.
        if (m_symbolsRow && m_symbolsRow->HasChild())
            m_tree->AppendRow(m_symbolsRow, true);
        m_building = false;
    }
    m_tree->LayoutAfterAppendRow();
    // Restoring runs before tracking resumes, so rows closed here are not recorded as closed by
    // the author. The active frame is selected after that, once all its possible rows exist.
    m_state.RestoreNavigatorState();
    m_state.BeginTracking(m_tree);
    SelectActiveFrame();
    m_panel.ShowEmptyFrameScriptNavigatorNotice(m_tree->GetTopLevelRows().empty());
}

void ActionscriptNavigatorController::OnFrameAdded(CPicFrame* frame)
{
    // The parser reports every keyframe; those without a script are dropped here, so a page with
    // no script never gets a row.
    if (!frame || !frame->Actions().HasActions() || !m_tree)
        return;
    CDocumentPage* page = frame->OwnerPage();
    if (!page)
        return;
    DocPageNode* row = FindDocumentPageNode(page);
    // The first scripted keyframe of a page makes the page's row, and later ones find it in the
    // map. A scene with scripts on frames 1 and 10 comes here twice and gets one scene row with
    // two children.
    if (!row) {
        if (page->IsSymbol()) {
            if (!m_symbolsRow) {
                m_symbolsRow = std::make_shared<TopLevelSymbolsNavNode>();
                m_tree->OpenRow(m_symbolsRow.get());
            }
            auto symbol = std::make_shared<SymbolNavNode>(page);
            row = symbol.get();
            m_symbolsRow->AppendSymbolNode(symbol);
        } else {
            auto scene = std::make_shared<SceneNavNode>(page);
            row = scene.get();
            m_tree->AppendRow(scene, true);
        }
        // Keeps a plain pointer, since the tree or the symbols heading now owns the row.
        m_pageRows[page] = row;
        m_tree->OpenRow(row);
    }
    row->AppendFrameNode(std::make_shared<FrameNavNode>(frame));
}

DocPageNode* ActionscriptNavigatorController::FindDocumentPageNode(CDocumentPage* page) const
{
    // Scene rows are top-level rows, symbol rows the symbols row's children:
    // the map holds exactly these.
    const auto found = page && m_tree ? m_pageRows.find(page) : m_pageRows.end();
    return found == m_pageRows.end() ? nullptr : found->second;
}

// Goes through the page's row, so only that page's children are searched. A keyframe without a
// script has no row and gives null, which SelectNode turns into an empty selection.
UI_MultiColumnTreeRow* ActionscriptNavigatorController::FindFrameNode(CPicFrame* frame) const
{
    if (!frame)
        return nullptr;
    DocPageNode* page = FindDocumentPageNode(frame->OwnerPage());
    if (!page)
        return nullptr;
    for (const UI_MultiColumnTreeRowP& child : page->GetChildRows())
        if (auto* row = dynamic_cast<FrameNavNode*>(child.get()); row && row->GetFrame() == frame)
            return row;
    return nullptr;
}

void ActionscriptNavigatorController::UpdateTreeSelectionFromFrame(CPicFrame* frame)
{
    if (!m_tree)
        return;
    // When the frame's row is already the one selected, nothing is done, so the tree does not
    // scroll under the author's hands.
    if (frame && m_tree->IsSingleRowSelected()) {
        auto* selected = dynamic_cast<FrameNavNode*>(m_tree->GetSelectedRows().front());
        if (selected && selected->GetFrame() == frame)
            return;
    }
    SelectNode(FindFrameNode(frame), true);
}

void ActionscriptNavigatorController::SelectNode(UI_MultiColumnTreeRow* row, bool scrollIntoView)
{
    if (!m_tree)
        return;
    // The stage's selection is shown, not navigated to.
    const bool following = m_followingStage;
    // Selecting a row here also reports a selection change, and OnSelectionChanged ignores it
    // while this is set; without it, following the stage would navigate the stage again. The
    // earlier value is put back at the end, so a nested call does not end the outer one's
    // protection.
    m_followingStage = true;
    if (row) {
        m_tree->SelectRow(row, true, true);
        if (scrollIntoView)
            m_tree->ScrollRowIntoView(row);
        else
            m_tree->RevealRow(row);
    } else {
        m_tree->DeselectAllRows(true);
    }
    m_followingStage = following;
}

void ActionscriptNavigatorController::SelectActiveFrame()
{
    UpdateTreeSelectionFromFrame(frameSelectionUtil::GetActiveFrame(ActiveStageView()));
}

void ActionscriptNavigatorController::OnSelectionChanged(UI_MultiColumnTreeRow*)
{
    if (m_followingStage || m_building)
        return;
    // Stores the time of the latest selection, against which DelayNavigate measures, so moving
    // quickly through rows with the arrow keys does not drag the stage along.
    m_lastSelectionTime = nubraui::ui::GetTickCount();
    m_navigateTimer.Start(kDelayMilliseconds, false);
}

void ActionscriptNavigatorController::DelayNavigate()
{
    if (!sValidControllerInstance)
        return;
    // The unsigned difference stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 is 32
    // ticks. If the selection has not rested long enough, this firing does nothing.
    const std::uint32_t rested = nubraui::ui::GetTickCount() - m_lastSelectionTime;
    if (rested >= kRestMilliseconds)
        DoNavigate();
}

void ActionscriptNavigatorController::DoNavigate()
{
    // The selection may have changed since the timer was started, so the row is taken from the
    // tree now.
    if (!m_tree || !m_tree->IsSingleRowSelected())
        return;
    auto* row = AsNode(m_tree->GetSelectedRows().front());
    if (!row)
        return;
    ++m_navigations;
    // While this is set, page messages set off by the move are ignored. Afterwards the tree is
    // matched to the stage's keyframe, so choosing a scene row ends on its first keyframe row when
    // the move succeeds.
    m_navigating = true;
    row->NavigateTo();
    m_navigating = false;
    // The stage's keyframe, where there is a stage to ask.
    if (ActiveStageView())
        SelectActiveFrame();
}

bool ActionscriptNavigatorController::OnKeyEvent(const nubraui::ui::KeyboardEvent& event)
{
    using nubraui::ui::KeyboardEvent;
    // Only a plain Return or Enter is taken, to move on to the editor; with a modifier held, or
    // for another key, false lets the tree handle it.
    if (event.GetAction() != KeyboardEvent::kPress || event.GetModifiers() != 0)
        return false;
    if (event.GetKeyCode() != nubraui::ui::kKeyReturn && event.GetKeyCode() != nubraui::ui::kKeyPadEnter)
        return false;
    m_panel.ActivateEditor();
    return true;
}

void ActionscriptNavigatorController::NavigatorResizeListener()
{
    const bool shown = IsTreeShown();
    // Acts only when the tree changes between shown and hidden; a plain resize does neither. Rows
    // are dropped on hiding and built anew on showing.
    if (shown && !m_treeShown)
        TriggerUpdate();
    else if (!shown && m_treeShown)
        ClearRows();
    m_treeShown = shown;
}

void ActionscriptNavigatorController::VisibilityChangeListener(bool visible)
{
    if (visible)
        TriggerUpdate();
    else
        ClearRows();
}

// ----- Messages.

void ActionscriptNavigatorController::ListenToMessage(const msg::NonEmptyActionContainerAddedMessage&)
{
    TriggerUpdate();
}

void ActionscriptNavigatorController::ListenToMessage(const msg::NonEmptyActionContainerRemovedMessage&)
{
    TriggerUpdate();
}

void ActionscriptNavigatorController::ListenToMessage(const msg::LayerNameChangedMessage&)
{
    // Frame rows keep the label made when they were built, so a new layer name needs new rows.
    TriggerUpdate();
}

void ActionscriptNavigatorController::ListenToMessage(const msg::DocumentMediaListChangedMessage&)
{
    TriggerUpdate();
}

void ActionscriptNavigatorController::ListenToMessage(const DocumentPageChangedMessage& message)
{
    if (m_navigating || !message.page)
        return;
    // Page messages also come from steps that do not modify the document, such as selection
    // changes, and those leave the rows as they are.
    if (TransactionDescriptor(message.page->GetCurrentEditType()).ModifiesDocument())
        TriggerUpdate();
}

void ActionscriptNavigatorController::ListenToMessage(const msg::LayerChangedMessage&)
{
    // Only the selection follows here; the rows are left standing.
    SelectActiveFrame();
}

void ActionscriptNavigatorController::ListenToMessage(const tarvel::ActionscriptContainerSelectionChangedMessage&)
{
    SelectActiveFrame();
}

void ActionscriptNavigatorController::ListenToMessage(const kestopro::messaging::ActiveFrameChangedMessage& message)
{
    CSketchView* view = ActiveStageView();
    CPicFrame* frame = nullptr;
    // A message from a view other than the active one, or without a layer, leaves the frame null,
    // and the tree's selection is then cleared.
    if (view && message.view == view && message.layer)
        frame = message.layer->FindFrame(message.frame);
    UpdateTreeSelectionFromFrame(frame);
}

void ActionscriptNavigatorController::ListenToMessage(const kestopro::DocumentViewActivationChangedMessage& message)
{
    CSketchView* view = message.GetSketchView();
    // When no view is active, the null document empties the tree.
    InitializeWithDocument(view ? view->GetDocument() : nullptr);
}

void ActionscriptNavigatorController::ListenToMessage(const orrin::app::DocStatusMessage& message)
{
    CSketchDoc* closing = ClosingSketchDoc(message);
    // Other documents may close without touching the tree. For the shown one, the page listener is
    // taken off its broadcaster here, so the message has to arrive while the document still
    // exists.
    if (closing && closing == m_document)
        InitializeWithDocument(nullptr);
}

} // namespace kestoauth
