// The script events the host derives from the model's messages: a saved
// document (documentSaved), a view showing another page (timelineChanged),
// a movie being published (prePublish at once, postPublish when the
// application is next idle), the mouse moving over the active stage view
// (mouseMove), an extension panel's scale factor (dpiChanged, with the
// panel's name), and what an edit changed in the active stage view: its selected layers
// (layerChanged), its frame or frame selection (frameChanged) and its
// selected stage objects (selectionChanged), found by comparing the view
// before and after each transaction while scripts listen to one of those.
#include <vector>

#include "AppFramework/SketchDoc.h"
#include "SketchView/SketchView.h"
#include "SketchView/SketchViewMessages.h"
#include "History/TransactionDescriptor.h"
#include "History/Undo.h"
#include "JavaScript/Interp/JSInterp.h"
#include "JavaScript/Interp/JSObjShapeEdit.h"
#include "JavaScript/Interp/PanelMessages.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/FrameSelection.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "ksacompiler/messaging/CompilerMessages.h"
#include "ksadocmodel/messaging/src/Messages.h"
#include "orrin/IdleTasks.h"

namespace msg = ksadocmodel::messaging;

namespace kestopro::messaging {

// The broadcaster is made at the first call and is the same object afterwards, so a sender and a
// listener meet on it whichever of them asks first.
orrin::messaging::Broadcaster<const SWFPanelScaleFactorChangedMessage&>& GetSWFPanelScaleFactorChangedMessageBroadcaster()
{
    static orrin::messaging::Broadcaster<const SWFPanelScaleFactorChangedMessage&> broadcaster;
    return broadcaster;
}

}  // namespace kestopro::messaging

namespace {

bool IsPhantom(const CUndoTransaction* transaction)
{
    return transaction && transaction->GetDescriptor().IsPhantomEdit();
}

// The picture page a view shows; null when it shows none.
CPicPage* PicturePageOf(CSketchView* view)
{
    CDocumentPage* page = view ? view->GetPage() : nullptr;
    return page ? page->GetContent() : nullptr;
}

// The layer's index from the top of the page; -1 when it is not there.
int LayerIndex(const CPicPage* page, const CPicLayer* layer)
{
    if (!page || !layer)
        return -1;
    int index = 0;
    // The last child has index 0 and the walk goes back from there. With children A, B, a screen
    // layer and C in that order, C is 0, B is 1 and A is 2: screen layers and rows without a layer
    // use up no index.
    for (CPicObj* row = page->GetLastChild(); row; row = row->GetPrev()) {
        CPicLayer* each = row->GetCPicLayerPtr();
        if (!each || each->IsScreenLayer())
            continue;
        if (each == layer)
            return index;
        ++index;
    }
    return -1;
}

// The one selection of a whole keyframe span on the current layer that
// holds the current frame: selecting or deselecting it alone is no frame
// change of its own.
bool IsCurrentSpanOnly(const CFrameSelectionList& list, CPicLayer* layer, int frame)
{
    // For a keyframe at 10 lasting 5 frames and a current frame of 12, one selection on that layer
    // with firstFrame 10 and frameCount 5 gives true; with frameCount 4 it is a part of the span
    // and the result is false.
    CFrameSelection span;
    if (list.GetCount() != 1 || !list.GetItem(0, &span) || !layer)
        return false;
    if (span.layer != layer || span.layerCount != 1 || frame < span.firstFrame || frame >= span.End())
        return false;
    CPicFrame* key = layer->FindFrame(span.firstFrame);
    return key && key->FrameNum() == span.firstFrame && key->GetDuration() == span.frameCount;
}

}  // namespace

namespace JSUtility {

// Writes the indices of the wholly selected layers in the order of the selection list, and puts
// the current layer in front of the first one with a higher index. With the current layer at 2 and
// selected layers 0, 1 and 4 the result is 0, 1, 2, 4. Nothing is sorted here: 4 then 0 gives 2,
// 4, 0.
void GetSelectedLayersArray(std::vector<int>& indices, CPicPage* page, CPicLayer* currentLayer,
                            CFrameSelectionList* selection)
{
    indices.clear();
    if (!page || !selection)
        return;
    const int current = LayerIndex(page, currentLayer);
    // A current layer that is null or not on the page counts as already written, so no -1 is put
    // in for it.
    bool currentWritten = current < 0;
    for (int i = 0; i < selection->GetCount(); ++i) {
        CFrameSelection item;
        // The current layer is passed over because it is put in separately and would otherwise
        // appear twice.
        if (!selection->GetItem(i, &item) || !item.layer || item.layer == currentLayer || !item.wholeLayer)
            continue;
        const int index = LayerIndex(page, item.layer);
        if (!currentWritten && index > current) {
            indices.push_back(current);
            currentWritten = true;
        }
        indices.push_back(index);
    }
    if (!currentWritten)
        indices.push_back(current);
}

}  // namespace JSUtility

// What the host listens to for the derived events.
class JSInterp::EventWatch : private msg::ConstListener<msg::CreateTransactionMessage>,
                             private msg::ConstListener<msg::MergeTransactionMessage>,
                             private msg::ConstListener<msg::CompleteTransactionMessage>,
                             private msg::ConstListener<msg::DocumentSavedMessage>,
                             private orrin::messaging::Listener<const kestopro::messaging::NewActivePageMessage&>,
                             private orrin::messaging::Listener<const UnlinkSketchViewMessage&>,
                             private orrin::messaging::Listener<const ksacompiler::messaging::PreSWFPublishMessage&>,
                             private orrin::messaging::Listener<const kestopro::messaging::SketchViewMouseMoveMessage&>,
                             private orrin::messaging::Listener<const kestopro::messaging::SWFPanelScaleFactorChangedMessage&> {
public:
    // The calls name their base because each base has its own ListenTo, and a plain call would be
    // ambiguous. The host is held by reference and must outlive the watch.
    explicit EventWatch(JSInterp& host) : m_host(host)
    {
        msg::ConstListener<msg::CreateTransactionMessage>::ListenTo(msg::GetCreateTransactionMessageBroadcaster());
        msg::ConstListener<msg::MergeTransactionMessage>::ListenTo(msg::GetMergeTransactionMessageBroadcaster());
        msg::ConstListener<msg::CompleteTransactionMessage>::ListenTo(msg::GetCompleteTransactionMessageBroadcaster());
        msg::ConstListener<msg::DocumentSavedMessage>::ListenTo(msg::GetDocumentSavedMessageBroadcaster());
        orrin::messaging::Listener<const kestopro::messaging::NewActivePageMessage&>::ListenTo(
            kestopro::messaging::GetNewActivePageBroadcaster());
        orrin::messaging::Listener<const UnlinkSketchViewMessage&>::ListenTo(GetUnlinkSketchViewBroadcaster());
        orrin::messaging::Listener<const ksacompiler::messaging::PreSWFPublishMessage&>::ListenTo(
            ksacompiler::messaging::GetPreSWFPublishMessageBroadcaster());
        orrin::messaging::Listener<const kestopro::messaging::SketchViewMouseMoveMessage&>::ListenTo(
            kestopro::messaging::GetSketchViewMouseMoveMessageBroadcaster());
        orrin::messaging::Listener<const kestopro::messaging::SWFPanelScaleFactorChangedMessage&>::ListenTo(
            kestopro::messaging::GetSWFPanelScaleFactorChangedMessageBroadcaster());
    }

    // A frame of the view became active.
    void ActiveFrameChanged(CSketchView* view)
    {
        CDocumentPage* page = view ? view->GetPage() : nullptr;
        if (!Watching() || !page)
            return;
        // With a snapshot held, m_frame becomes -1, which differs from a frame number of 0 or
        // more, so Complete reports frameChanged once however often the frame changed. Going from
        // frame 4 to 7 and back to 4 is reported too. Without a snapshot Complete would report
        // nothing, so the event fires at once.
        if (page->GetTransactionDepth() > 0) {
            // The completion reports the change.
            if (m_view)
                m_frame = -1;
            else
                JSInterp::RunJSEventListener(kFrameChanged);
            return;
        }
        // The snapshot follows a change reported here, or the next Complete would find the old
        // frame in it and report the same change again.
        if (m_view)
            m_frame = view->ActiveFrame();
        JSInterp::RunJSEventListener(kFrameChanged);
    }
    void ViewGone(CSketchView* view)
    {
        if (m_view == view)
            Reset();
    }

private:
    // Scripts listen to what an edit changes.
    static bool Watching()
    {
        return JSInterp::CountJSEventListeners(kLayerChanged) > 0 || JSInterp::CountJSEventListeners(kFrameChanged) > 0 ||
               JSInterp::CountJSEventListeners(kSelectionChanged) > 0;
    }
    void Reset()
    {
        m_view = nullptr;
        m_layer = nullptr;
        m_selection.ResetList();
        m_frame = -1;
        m_objects.clear();
    }
    void Start()
    {
        // An earlier snapshot is discarded first. If the active view shows no page, m_view stays
        // null, which tells Complete that there is nothing to compare.
        Reset();
        CSketchView* view = m_host.GetActiveSketchView();
        CPicPage* content = PicturePageOf(view);
        if (!content)
            return;
        m_view = view;
        m_layer = content->GetCurrentLayer();
        if (CFrameSelectionList* list = view->GetFrameSelectionList())
            m_selection = *list;
        m_frame = view->ActiveFrame();
        m_objects = view->GetSelectedStageObjects();
    }
    void Complete(const CUndoTransaction* transaction)
    {
        // A phantom transaction leaves the snapshot in place, so that a transaction around it
        // still finds it.
        if (IsPhantom(transaction) || !m_view)
            return;
        CSketchView* view = m_host.GetActiveSketchView();
        // The same view must still be active; after a switch to another one the snapshot is
        // dropped with no event.
        CPicPage* content = view == m_view ? PicturePageOf(view) : nullptr;
        if (content) {
            CPicLayer* layer = content->GetCurrentLayer();
            CFrameSelectionList* list = view->GetFrameSelectionList();
            std::vector<int> before, after;
            // Both lists are made with the page as it is now, so moving a layer that stays
            // selected gives equal indices and no layerChanged. If the old current layer was
            // deleted, it is no longer found: before is empty, after is for example 0, and the
            // event fires. m_layer is just compared as a pointer here, not read through.
            JSUtility::GetSelectedLayersArray(before, content, m_layer, &m_selection);
            // An empty list stands in for a missing one, because GetSelectedLayersArray gives
            // nothing at all for null, not even the current layer.
            CFrameSelectionList none;
            JSUtility::GetSelectedLayersArray(after, content, layer, list ? list : &none);
            const bool layers = before != after;
            const int frameNow = view->ActiveFrame();
            bool frames = frameNow != m_frame || layer != m_layer;
            if (!frames && list && *list != m_selection) {
                // Layer and frame are known to be unchanged at this point, so the current ones can
                // judge the old selection as well as the new. At frame 12 in a span from 10 to 14,
                // going from no selection to that whole span, or back, is not reported; coming to
                // it from another selection is.
                const bool spanOnly = (!m_selection.HasSelection() && IsCurrentSpanOnly(*list, layer, frameNow)) ||
                                      (!list->HasSelection() && IsCurrentSpanOnly(m_selection, layer, frameNow));
                frames = !spanOnly;
            }
            const bool objects = view->GetSelectedStageObjects() != m_objects;
            // The results are worked out and the snapshot cleared before a listener runs. A
            // listener may edit the document itself, and its transaction then starts a new
            // snapshot, which a later Reset would wipe out.
            Reset();
            if (layers)
                JSInterp::RunJSEventListener(kLayerChanged);
            if (frames)
                JSInterp::RunJSEventListener(kFrameChanged);
            if (objects)
                JSInterp::RunJSEventListener(kSelectionChanged);
            return;
        }
        Reset();
    }

    void ListenToMessage(const msg::CreateTransactionMessage& message) override
    {
        // A phantom transaction does not replace a snapshot that is held, since its completion
        // will not use it up; with none held it takes one.
        if (!Watching() || (m_view && IsPhantom(message.transaction)))
            return;
        Start();
    }
    void ListenToMessage(const msg::MergeTransactionMessage& message) override
    {
        // The snapshot is taken again at a merge, so Complete compares with the view as it was
        // then.
        if (Watching() && message.transaction && !IsPhantom(message.transaction))
            Start();
    }
    void ListenToMessage(const msg::CompleteTransactionMessage& message) override
    {
        if (Watching())
            Complete(message.transaction);
    }
    void ListenToMessage(const msg::DocumentSavedMessage&) override { JSInterp::RunJSEventListener(kDocumentSaved); }
    void ListenToMessage(const kestopro::messaging::NewActivePageMessage& message) override
    {
        // A view of the active document changing its page, not a view's
        // first page.
        if (message.view && message.view == m_host.GetActiveSketchView())
            JSInterp::RunJSEventListener(kTimelineChanged);
    }
    // The host clears its own pointers to the view and then calls ViewGone on this watch, so the
    // snapshot goes too.
    void ListenToMessage(const UnlinkSketchViewMessage& message) override { m_host.SketchViewGone(message.view); }
    void ListenToMessage(const kestopro::messaging::SketchViewMouseMoveMessage& message) override
    {
        // Null is ruled out first, since it would equal an active view of null.
        if (message.view && message.view == m_host.GetActiveSketchView())
            JSInterp::RunJSEventListener(kMouseMove);
    }
    void ListenToMessage(const kestopro::messaging::SWFPanelScaleFactorChangedMessage& message) override
    {
        // Counting first keeps an engine from being made for an event no script listens to.
        if (JSInterp::CountJSEventListeners(kDpiChanged) == 0)
            return;
        // The listeners run in an engine, made anew when none lives.
        JSInterp::GetJSContext();
        if (!message.panel)
            return;
        const CString name(message.panelName);
        JSInterp::RunJSEventListener(kDpiChanged, &name);
    }
    void ListenToMessage(const ksacompiler::messaging::PreSWFPublishMessage&) override
    {
        // Shapes that scripts left in edit mode are published whole.
        jsshapeedit::CommitAll(nullptr);
        JSInterp::RunJSEventListener(kPrePublish);
        // The movie is built by then.
        orrin::uisupport::IdleTaskQueue::Get().Post(JSInterp::FirePostSWFPublish);
    }

    JSInterp& m_host;
    CSketchView* m_view = nullptr;
    CPicLayer* m_layer = nullptr;
    CFrameSelectionList m_selection;
    int m_frame = -1;
    std::vector<CPicObj*> m_objects;
};

void JSInterp::StartEventWatch()
{
    if (!m_eventWatch)
        m_eventWatch = new EventWatch(*this);
}

void JSInterp::StopEventWatch()
{
    // SketchViewGone and ActiveFrameChanged test this pointer, so it must not keep the address of
    // the deleted watch.
    delete m_eventWatch;
    m_eventWatch = nullptr;
}

void JSInterp::SketchViewActivated(CSketchView* view)
{
    m_forcedView = nullptr;
    if (!view) {
        m_activeView = nullptr;
        return;
    }
    // The document is taken over without an event of its own, and a later DocumentActivated for it
    // is silent. View and document are both set before documentChanged fires, so listeners see the
    // new ones.
    if (CSketchDoc* doc = view->GetDocument())
        m_activeDoc = doc;
    if (view != m_activeView) {
        m_activeView = view;
        RunJSEventListener(kDocumentChanged);
    }
}

void JSInterp::SketchViewGone(CSketchView* view)
{
    if (view && view == m_activeView) {
        m_activeView = nullptr;
        m_activeDoc = nullptr;
    }
    if (view && view == m_forcedView)
        m_forcedView = nullptr;
    if (m_eventWatch)
        m_eventWatch->ViewGone(view);
}

void JSInterp::ThemeChanged()
{
    RunJSEventListener(kThemeChanged);
}

// The idle queue is given just this static function, which needs neither the host nor the watch;
// either may be gone by the time it runs.
void JSInterp::FirePostSWFPublish()
{
    RunJSEventListener(kPostPublish);
}

void JSInterp::ActiveFrameChanged(CSketchView* view)
{
    if (m_eventWatch)
        m_eventWatch->ActiveFrameChanged(view);
}
