/*
 * Runs the authoring view of a page: it walks editable frames, measures the selection, zooms and
 * scrolls, redraws after document changes, and draws the page with its onion skins and levels
 * edited in place. Broadcast messages and observer links report changes; these become invalid
 * areas of the view's buffer, which the drawing code fills again. The zoom matrix, the extents and
 * the scroll position belong together: Zoom sets the scale, UpdateExtents then derives the offsets
 * and scroll sizes, and only after that is a position scrolled to. CViewParentIter decides which
 * layers and frames count as editable for measuring and deselecting. Drawing passes its state
 * through CDraw fields that each routine saves and puts back, so the order of steps there matters.
 */
#include "SketchView/SketchView.h"

#include <algorithm>
#include <cstdlib>
#include <initializer_list>

#include "SketchView/PersistentDisplay.h"
#include "AppFramework/SketchDoc.h"
#include "SketchView/SNAP.h"
#include "Geometry/Envelope.h"
#include "Geometry/Path.h"
#include "Geometry/ShapeSelect.h"
#include "ObjectStore/DocumentPage.h"
#include "History/TransactionDescriptor.h"
#include "History/Undo.h"
#include "ObjectStore/PicText.h"
#include "mivrel/Exceptions.h"
#include "ObjectStore/MotionPathShape.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicUpdate.h"
#include "Preferences/KSPreferences.h"
#include "Renderer/Draw.h"
#include "Renderer/Render.h"
#include "ObjectStore/StageViewMatrix.h"
#include "StageView/InPlaceObj.h"
#include "Utility/ConfigurationFolders.h"
#include "Utility/FileOperations.h"
#include "ksadocmodel/messaging/src/Messages.h"
#include "ObjectStore/StagePlayer.h"
#include "ObjectStore/ThreeDInstance.h"
#include "Utility/Colors.h"
#include "orrin/AppBase.h"
#include "playerengine/AuthorSound.h"
#include "orrin/Commands.h"
#include "JsksDoc/JsksDoc.h"

namespace {

// The lower end is INT32_MIN + 1 rather than INT32_MIN, so a clamped value can be negated without
// overflow.
int32_t Clamp32(int64_t v)
{
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN + 1, INT32_MAX));
}

// An empty rectangle comes back as it is. Moving its edges apart could turn it into a real area,
// and callers that unite the result with the stage would then count objects that are not there.
SRECT Grown(const SRECT& r, int32_t d)
{
    if (RectIsEmpty(&r))
        return r;
    return SRECT{Clamp32(int64_t{r.xmin} - d), Clamp32(int64_t{r.xmax} + d), Clamp32(int64_t{r.ymin} - d),
                 Clamp32(int64_t{r.ymax} + d)};
}

// The sum is made in 64 bits so that two large coordinates of one sign cannot overflow. The
// division drops the fraction towards zero: -3 and 0 give -1.
SPOINT Centre(const SRECT& r)
{
    return SPOINT{static_cast<SCOORD>((int64_t{r.xmin} + r.xmax) / 2),
                  static_cast<SCOORD>((int64_t{r.ymin} + r.ymax) / 2)};
}

// a / b as a 16.16 quotient rounded to nearest; the largest value for a
// zero divisor.
SFIXED Quotient(int64_t a, int64_t b)
{
    if (b == 0)
        return INT32_MAX;
    // Twice the quotient is taken, moved one away from zero and halved, which rounds to nearest
    // for either sign. For 2 / 3, 262144 / 3 gives 87381, plus 1 is 87382, and half of that is
    // 43691, where plain division would give 43690.
    const int64_t q = (a * 65536 * 2 / b + (a * b >= 0 ? 1 : -1)) / 2;
    return Clamp32(q);
}

SRECT PaperOf(CSketchDoc* doc)
{
    SRECT r{0, 0, 0, 0};
    if (doc)
        doc->GetPaperBounds(&r);
    return r;
}

// The second test catches a rectangle that is a single point, such as the all-zero one PaperOf
// gives when there is no document.
bool EmptyStage(const SRECT& r)
{
    return RectIsEmpty(&r) || (r.xmin == r.xmax && r.ymin == r.ymax);
}

// Stands in for the stage in fit-content mode when the paper is empty, so that the mapping onto
// the client area has a width and height to divide by.
constexpr SRECT kSquare1440{-1440, 1440, -1440, 1440};

CPicLayer* AsLayer(CPicObj* row)
{
    return row ? row->GetCPicLayerPtr() : nullptr;
}

} // namespace

orrin::messaging::Broadcaster<const SetTimelineHasFocusMessage&>& GetSetTimelineHasFocusBroadcaster()
{
    // Built on the first call and shared by all callers from then on, so listeners may register
    // before any view exists.
    static orrin::messaging::Broadcaster<const SetTimelineHasFocusMessage&> broadcaster;
    return broadcaster;
}

orrin::messaging::Broadcaster<const UnlinkSketchViewMessage&>& GetUnlinkSketchViewBroadcaster()
{
    static orrin::messaging::Broadcaster<const UnlinkSketchViewMessage&> broadcaster;
    return broadcaster;
}

// ---------------------------------------------------------------------------
// Observer links

CViewObserverLink::CViewObserverLink(CSketchView* view, bool listenToInvalidations)
    : m_view(view), m_invalidations(listenToInvalidations)
{
}

// Both subscriptions are ended while the object can still be reached through the link, so that it
// does not go on reporting to a link that is gone.
CViewObserverLink::~CViewObserverLink()
{
    if (CPicObj* object = Get()) {
        orrin::messaging::Listener<const CPicObj::ObjectClearedMessage&>::StopListeningTo(
            object->GetClearedBroadcaster());
        orrin::messaging::Listener<const CPicObj::ObjectInvalidateMessage&>::StopListeningTo(
            object->GetInvalidateBroadcaster());
    }
}

void CViewObserverLink::Set(CPicObj* object)
{
    CObserverLink::Set(object);
    // A link made without a view still holds its object but subscribes to nothing, as there would
    // be nobody to pass the reports to.
    if (!object || !m_view)
        return;
    if (m_invalidations)
        orrin::messaging::Listener<const CPicObj::ObjectInvalidateMessage&>::ListenTo(
            object->GetInvalidateBroadcaster());
    orrin::messaging::Listener<const CPicObj::ObjectClearedMessage&>::ListenTo(object->GetClearedBroadcaster());
}

void CViewObserverLink::Unlink()
{
    // The broadcasters are reached through the linked object, so listening has to end before the
    // base class lets go of it; afterwards Get would no longer lead to them.
    if (CPicObj* object = Get()) {
        orrin::messaging::Listener<const CPicObj::ObjectClearedMessage&>::StopListeningTo(
            object->GetClearedBroadcaster());
        orrin::messaging::Listener<const CPicObj::ObjectInvalidateMessage&>::StopListeningTo(
            object->GetInvalidateBroadcaster());
    }
    CObserverLink::Unlink();
}

void CViewObserverLink::ListenToMessage(const CPicObj::ObjectClearedMessage& message)
{
    // The object is compared with the one held now, so a report about any other object is dropped.
    if (m_view && message.object && message.object == Get())
        m_view->ObjectCleared(message.object);
}

void CViewObserverLink::ListenToMessage(const CPicObj::ObjectInvalidateMessage& message)
{
    if (m_view && message.object && message.object == Get())
        m_view->Invalidate(message.update, message.object);
}

// ---------------------------------------------------------------------------
// Frame iteration

CViewParentIter::CViewParentIter(CSketchView* view, int options, CPicPage* page)
    : m_flags(options), m_view(view), m_page(page)
{
    Reset();
}

// Chooses the page, the first layer and the inclusive frame range for NextFrame. The state starts
// as done, so each early return leaves a walk that yields nothing. The range is read here once: a
// change of active frame or onion range during a walk counts only after another Reset.
void CViewParentIter::Reset()
{
    m_state = kDone;
    m_layer = nullptr;
    CPicPage* page = m_page ? m_page : (m_view ? m_view->PageObj() : nullptr);
    if (!page)
        return;
    // A view locked for playback offers no editable frames; only a walk that asks for visible
    // layers goes on.
    if (m_view && m_view->PlaybackLocked() && !(m_flags & kVisibleLayers))
        return;
    // A group edited in place is the one frame of the walk.
    if (m_view && m_view->InGroup()) {
        m_group = m_view->DestParent(false, false);
        m_state = m_group ? kGroup : kDone;
        return;
    }
    // The page's last child is its top layer: bottom-up walks start at the
    // first child.
    m_layer = AsLayer((m_flags & kReverse) ? page->GetLastChild() : page->GetFirstChild());
    if (!m_layer)
        return;
    if (m_flags & kAllFrames) {
        m_first = 0;
        m_last = page->GetNumFrames();
    } else if (m_view && m_view->EditMultiple()) {
        m_first = m_view->FirstOnion();
        m_last = m_view->LastOnion();
    } else {
        m_first = m_last = m_view ? m_view->ActiveFrame() : 0;
    }
    m_state = kAtLayer;
}

CPicObj* CViewParentIter::Next()
{
    return NextFrame();
}

// A state machine over layers and, inside each layer, over positions in the frame range. It
// returns a keyframe once per layer although the range may cover many frames of its span, because
// the position jumps past the span after each hit. m_visited tells the frame at which the returned
// key is being looked at.
CPicShape* CViewParentIter::NextFrame()
{
    const bool reverse = (m_flags & kReverse) != 0;
    for (;;) {
        switch (m_state) {
        case kDone:
            return nullptr;
        case kGroup:
            m_state = kDone;
            m_visited = m_view ? m_view->ActiveFrame() : 0;
            return m_group->GetCPicShapePtr();
        case kAtLayer: {
            // By default a layer must be neither hidden nor locked. kVisibleLayers also lets
            // locked layers in as long as they are shown, and kAllFrames takes every layer, hidden
            // and locked ones included.
            const bool visit = (m_flags & kAllFrames) || (!m_layer->IsHidden() && !m_layer->IsLayerLocked()) ||
                               ((m_flags & kVisibleLayers) && !m_layer->IsHidden());
            if (!visit) {
                m_state = kNextLayer;
                break;
            }
            m_index = reverse ? m_last : m_first;
            m_state = kScanning;
            break;
        }
        case kNextLayer:
            m_layer = AsLayer(reverse ? m_layer->GetPrev() : m_layer->GetNext());
            m_state = m_layer ? kAtLayer : kDone;
            break;
        case kScanning: {
            if (m_index < m_first || m_index > m_last) {
                m_state = kNextLayer;
                break;
            }
            CPicFrame* key = m_layer->FindFrame(m_index);
            // A position without a keyframe is stepped over one at a time, since there is no span
            // whose length could be skipped.
            if (!key) {
                m_index += reverse ? -1 : 1;
                break;
            }
            int start = key->FrameNum();
            // Inside a non-static span the position is an in-between, whose look is computed and
            // not stored. Such a position is passed over unless the walk asks for all span frames
            // or the key allows selection between its keyframes.
            if (key->GetSpanType() != CPicFrame::kStatic && start != m_index && !(m_flags & kAllSpanFrames) &&
                !key->AllowBetweenFrameSelection()) {
                m_index += reverse ? -1 : 1;
                break;
            }
            int current = m_index;
            // While several frames are edited, the key counts as visited at its own start, or at
            // the first onion frame if it starts earlier. In a backward walk this moves the
            // visited frame from the end of the range to the front of the span.
            if (m_view && m_view->EditMultiple())
                current = std::max(start, m_first);
            m_visited = current;
            // The next position lies outside this span and at least one step on, so the walk
            // cannot stall. With a key at 5 lasting 10 frames and a range of 8 to 20, a forward
            // walk goes from 8 to 15; a backward walk goes to 4, below the range, and so to the
            // next layer.
            if (reverse)
                m_index = std::min(start - 1, current - 1);
            else
                m_index = std::max(start + key->GetDuration(), current + 1);
            return key;
        }
        }
    }
}

void CPicViewSelectedChildrenIter::Reset()
{
    // The base walk restarts together with the child position; a child kept from the earlier walk
    // would make Next continue in the middle of an old frame.
    CViewParentIter::Reset();
    m_child = nullptr;
    m_started = false;
}

// Steps on from the child returned last, then into further frames until a selected child turns up.
// The step reads that child's GetNext at the start of the following call, so a caller must not
// delete or unlink the returned child before calling Next again.
CPicObj* CPicViewSelectedChildrenIter::Next()
{
    for (;;) {
        if (m_child)
            m_child = m_child->GetNext();
        while (!m_child) {
            CPicShape* frame = NextFrame();
            if (!frame)
                return nullptr;
            m_child = frame->GetFirstChild();
        }
        if (m_child->IsSelected())
            return m_child;
    }
}

// ---------------------------------------------------------------------------
// Construction

namespace msg = ksadocmodel::messaging;

// Turns document-wide and application-wide messages into calls on one view. It holds the view as a
// bare pointer, so the view owns it and destroys it early in its own destructor, before the state
// these handlers use is taken apart.
struct CSketchView::ModelListeners : msg::ConstListener<msg::FramePerSecondChangedMessage>,
                                     msg::ConstListener<msg::ExportInvisibleLayersUpdatedMessage>,
                                     msg::ConstListener<msg::ViewDraw3DBoundMessage>,
                                     msg::ConstListener<msg::DocumentPlayerChanged>,
                                     orrin::messaging::Listener<const orrin::app::AppActivationMessage&>
{
    explicit ModelListeners(CSketchView* view) : m_view(view)
    {
        msg::ConstListener<msg::FramePerSecondChangedMessage>::ListenTo(
            msg::GetFramePerSecondChangedMessageBroadcaster());
        msg::ConstListener<msg::ExportInvisibleLayersUpdatedMessage>::ListenTo(
            msg::GetExportInvisibleLayersUpdatedMessageBroadcaster());
        msg::ConstListener<msg::ViewDraw3DBoundMessage>::ListenTo(msg::GetViewDraw3DBoundMessageBroadcaster());
        msg::ConstListener<msg::DocumentPlayerChanged>::ListenTo(msg::GetDocumentPlayerChangedMessageBroadcaster());
        // The application object may not exist; the view then simply gets no activation messages.
        if (orrin::app::AppBase* app = orrin::app::AppBase::GetAppBase())
            orrin::messaging::Listener<const orrin::app::AppActivationMessage&>::ListenTo(
                app->GetAppActivationNotifier());
    }
    void ListenToMessage(const msg::FramePerSecondChangedMessage& m) override
    {
        m_view->FrameRateChanged(m.oldRate, m.newRate);
    }
    void ListenToMessage(const orrin::app::AppActivationMessage& m) override
    {
        m_view->AppActivated(m.GetActivateStatus() == 0);
    }
    // Hidden-layer bitmaps of the shown objects are stale; all is redrawn.
    void ListenToMessage(const msg::ExportInvisibleLayersUpdatedMessage&) override
    {
        CViewParentIter iter(m_view, CViewParentIter::kReverse);
        while (CPicShape* frame = iter.NextFrame())
            for (CPicObj* child = frame->GetFirstChild(); child; child = child->GetNext())
                child->ClearHiddenLayerBitMap();
        m_view->InvalidateDocRect(nullptr, false, false);
    }
    void ListenToMessage(const msg::ViewDraw3DBoundMessage& m) override { m_view->m_refresh = m.drawBounds; }
    // No live stage refreshes 3D content yet: nothing asks for a refresh.
    void ListenToMessage(const msg::DocumentPlayerChanged&) override { m_view->m_refresh = false; }

    CSketchView* m_view;
};

// The view follows the tool manager's choice of tool: its handle mode from
// the tool (except while in mode 4), and a cleared selection when asked.
struct CSketchView::ToolListener : orrin::messaging::Listener<const ActiveToolChangedMessage&>
{
    explicit ToolListener(CSketchView* view) : m_view(view)
    {
        // Without a tool manager or its broadcaster the listener stays unsubscribed and the view
        // keeps its own handle mode.
        if (ViewTools* tools = GetViewTools())
            if (auto* broadcaster = tools->ActiveToolBroadcaster(true))
                ListenTo(*broadcaster);
    }
    void ListenToMessage(const ActiveToolChangedMessage& message) override { m_view->ListenToMessage(message); }
    CSketchView* m_view;
};

namespace {

// Display objects of the live stage belong to the player of the active
// view, the only view whose player runs.
bool ActiveViewMatrix(const StageDisplayObject* display, MATRIX* matrix)
{
    CSketchView* view = GetActiveSketchView();
    // The player is asked for without creating one, so a mere matrix lookup cannot start a player.
    // On false the caller's matrix is left untouched.
    if (!display || !matrix || !view || !view->GetStagePlayer(false))
        return false;
    view->DocToDevice(matrix, false, false);
    return true;
}

} // namespace

void InstallPlugInStageViewAccess();  // SketchViewImport.cpp

CSketchView::CSketchView()
{
    SetStageViewMatrixLookup(&ActiveViewMatrix);
    InstallPlugInStageViewAccess();
    // The page link made by the base class is replaced by one that reports back to this view and
    // also listens to invalidations, which is how changes of the shown page reach Invalidate.
    delete m_pageLink;
    m_pageLink = new CViewObserverLink(this, true);
    m_persistentDisplay = std::make_unique<CPersistentDisplay>();
    m_fit = kestoprocore::KSPreferences::GetProfileInt(u"Frame Settings", u"View Fit", 0) != 0;
    m_listeners = std::make_unique<ModelListeners>(this);
    m_toolListener = std::make_unique<ToolListener>(this);
    // Has to run before a player is first wanted: GetStagePlayer refuses to create one as long as
    // the StagePlayer.swf file has not been found.
    CheckStageSWF();
}

void CSketchView::CheckStageSWF()
{
    // The disk is looked at once for all views of the process. A file that appears or goes away
    // later is not noticed, as both flags are static.
    if (s_stageSWFLooked)
        return;
    s_stageSWFLooked = true;
    const CString folder = SketchUtilities::GetConfigurationPath(false, SketchUtilities::kAppConfig);
    s_stageSWFExists = !folder.IsEmpty() && SketchUtilities::FileExists(folder + CString(u"StagePlayer.swf"));
}

// The conditions only stop a new player from being made. A player that already exists is returned
// even when the view is suppressed or shows a floating symbol.
IStagePlayer* CSketchView::GetStagePlayer(bool create)
{
    if (create && !m_stagePlayer && (m_stagePlayerSuppressed || IsFloatingSymbolView() || !s_stageSWFExists))
        return nullptr;
    return CStageView::GetStagePlayer(create);
}

void CSketchView::FreeBuffer()
{
    // A player that draws into this view's buffer is detached first; otherwise it would keep
    // pointing at pixels the base class is about to free.
    if (IStagePlayer* player = GetStagePlayer(false); player && player->GetBitmap() == &bits_)
        player->SetViewAndBitmap(nullptr, nullptr);
    CStageView::FreeBuffer();
}

// Builds the map from the symbol being edited to the root page. The stack runs from the innermost
// level to the outermost, so each instance matrix is applied after those inside it: with an inner
// shift of 100 and an outer scale of 2, x = 10 becomes 110 and then 220. Levels without a symbol
// instance, such as groups, add nothing.
void CSketchView::SymbolToRoot(MATRIX* out)
{
    MatrixIdentity(out);
    for (CInPlaceObj* level : m_inPlaceStack)
        if (level && level->GetSymbolInstance()) {
            const MATRIX m = level->GetInstanceMatrix();
            MatrixConcat(out, &m, out);
        }
}

bool CSketchView::InSymbolInPlaceOnPage()
{
    return !m_inPlaceStack.empty() && m_rootPage && !m_rootPage->IsSymbol();
}

CSketchView::~CSketchView()
{
    // A drag on the view ends (cancelled) while the view is whole.
    nubraui::ui::UI_NodeManager::Get(false)->NodeDestroyed(this);
    // Teardown runs from what can call into the view to what it merely holds. Tools and listeners
    // stop first, then others are told while the members are still there, then the player goes,
    // then the in-place levels and pages, and the links last.
    m_toolMachine->RepairState(true);
    m_toolListener.reset();
    m_listeners.reset();
    GetUnlinkSketchViewBroadcaster().BroadcastMessage(UnlinkSketchViewMessage{this});
    Stop();
    ForgetSoundToken();
    if (m_stagePlayer) {
        // The document gives up the player it keeps for this view before the view's own reference
        // goes.
        if (CSketchDoc* doc = GetDocument())
            doc->ReleasePlayerForView(this);
        SetStagePlayer(nullptr);
    }
    // The levels edited in place let go of their pages.
    if (!m_inPlaceStack.empty())
        ClearInPlaceStack();
    HoldRootPage(nullptr);
    // The links go before the base deletes the page link.
    m_groupLink.Unlink();
    m_rootPageLink.Unlink();
    m_liveButtonLink.Unlink();
    m_editedTextLink.Unlink();
    m_editFillShapeLink.Unlink();
    ClearEnvelopeEdges(m_envelopeEdges);
    delete m_envelopeEdges;
}

// The array is made on first use and stays owned by the view, which clears and deletes it in its
// destructor. Callers may fill it but must not delete it.
CObArray* CSketchView::GetEnvelopeEdges()
{
    if (!m_envelopeEdges)
        m_envelopeEdges = new CObArray;
    return m_envelopeEdges;
}

bool CSketchView::InATransformMode()
{
    return m_handleMode == 1 || m_handleMode == 2 || m_handleMode == 7 || m_handleMode == 8 || m_handleMode == 9;
}

// ---------------------------------------------------------------------------
// Observer reports

void CSketchView::ObjectCleared(CPicObj* object)
{
    if (!object)
        return;
    // The group being edited (the destination while it is edited) went.
    if (object == m_groupLink.Get()) {
        // The branches are tried in order and the first match ends the handling, so an object that
        // is both the edited group and linked elsewhere is treated as the group.
        ExitGroup(true, true);
        return;
    }
    if (ActiveText() && object == ActiveText()) {
        // Only the link is dropped. Going through ActivateText would look at the object as a live
        // text and, if it were empty, clear it a second time.
        m_editedTextLink.Unlink();
        return;
    }
    if (object == m_editFillShapeLink.Get()) {
        EditFill(nullptr, 0, nullptr, nullptr);
        return;
    }
    if (object == m_liveButtonLink.Get())
        m_liveButtonLink.Unlink();
}

// Translates a change report into a redraw, a corrected active frame and a timeline update. While
// a symbol is edited in place the report may come from the root page instead of the shown one; its
// rectangle is then in root coordinates and its frames are compared with the outermost level's
// frame.
void CSketchView::Invalidate(CPicUpdate* update, CPicObj* object)
{
    if (!update)
        return;
    const SRECT bounds = update->GetBounds();
    const bool haveBounds = !RectIsEmpty(&bounds);
    const int first = update->GetFirstFrame(), last = update->GetLastFrame();
    if (object != m_rootPageLink.Get() || object == PageObj()) {
        // Two inclusive ranges overlap when each starts no later than the other ends, so a change
        // anywhere in the onion range redraws, not only one at the active frame.
        if (LastOnion() >= first && last >= FirstOnion() && haveBounds)
            InvalidateDocRect(&bounds, false, false);
    } else {
        // The frame of the outermost level, the one on the root page.
        const int frame = m_inPlaceStack.empty() || !m_inPlaceStack.back() ? m_activeFrame : m_inPlaceStack.back()->frame;
        if (frame >= first && frame <= last && haveBounds)
            InvalidateDocRect(&bounds, true, false);
    }
    if (CPicPage* page = PageObj()) {
        const int lastFrame = std::max(0, page->GetNumFrames() - 1);
        // The page became shorter than the view's position: with 20 frames left and the view at
        // 30, it moves to 19. Text editing and the group are left first, while the old frame is
        // still the active one.
        if (lastFrame < m_activeFrame) {
            if (ActiveText())
                ActivateText(nullptr);
            ExitGroup(true, true);
            m_activeFrame = lastFrame;
            // The frame moved to is added to the report itself, so that the track update further
            // down covers it.
            update->AddRange(lastFrame, lastFrame);
            InvalidateDocRect(nullptr, false, false);
            if (m_stagePlayer)
                DrawStage(true);
        }
    }
    // The timeline follows: its layers when they changed, unless a drag is
    // under way; the tracks of the frames, unless a drag changes layers or
    // tracks.
    bool capture = false;
    CheckActiveInputCapture(false, capture);
    if ((update->GetFlags() & 1) && !capture)
        UpdateLayers();
    // The range is read from the update again, not from the values taken at the top, because the
    // correction above may have widened it. Either of the two low flag bits holds the track update
    // back during a drag.
    if (!(capture && (update->GetFlags() & 3)))
        UpdateTracks(update->GetFirstFrame(), update->GetLastFrame());
}

// Null, an empty rectangle and an all-zero one each mean the whole buffer. Callers with nothing
// precise to report therefore redraw too much and not too little.
void CSketchView::InvalidateDocRect(const SRECT* rect, bool rootCoordinates, bool updateNow)
{
    const bool allZero = rect && rect->xmin == 0 && rect->xmax == 0 && rect->ymin == 0 && rect->ymax == 0;
    if (rect && !RectIsEmpty(rect) && !allZero) {
        MATRIX m;
        DocToDevice(&m, !rootCoordinates, true);
        SRECT device;
        MatrixTransformRect(&m, rect, &device);
        // The margin allows for rounding and for lines and handles drawn just outside the bounds.
        // Device x from 100 to 200 becomes 95 to 206.
        SRECT widened{Clamp32(int64_t{device.xmin} - 5), Clamp32(int64_t{device.xmax} + 6),
                      Clamp32(int64_t{device.ymin} - 5), Clamp32(int64_t{device.ymax} + 6)};
        InvalidateBufferRect(&widened);
    } else {
        InvalidateBufferRect(nullptr);
    }
    if (updateNow)
        SPV_UpdateWindow();
}

bool CSketchView::GetStageObjectBounds(SRECT& out)
{
    SRECT objects;
    RectSetEmpty(&objects);
    CViewParentIter iter(this, 0);
    while (CPicShape* frame = iter.NextFrame()) {
        for (CPicObj* child = frame->GetFirstChild(); child; child = child->GetNext()) {
            CPicBounds b;
            child->GetBounds(&b);
            RectUnion(&objects, &b.m_rect, &objects);
        }
        CPicBounds own;
        frame->GetShapeBounds(&own);
        RectUnion(&objects, &own.m_rect, &objects);
    }
    // With no objects this stays empty and the stage with its margin alone makes up the result.
    SRECT result = Grown(objects, kObjectMargin);
    const SRECT stage = Grown(PaperOf(GetDocument()), kStageMargin);
    RectUnion(&result, &stage, &result);
    // Once seeded, the old extents are united in, so the scrollable area only grows while objects
    // move about and the view does not jump when one is moved inwards. Zoom clears the flag, and
    // the next measurement can shrink again.
    if (m_extentsSeeded)
        RectUnion(&result, &m_extents, &result);
    m_extentsSeeded = true;
    out = result;
    return !RectIsEmpty(&out);
}

void CSketchView::SetTimelineHasFocus(bool focus, bool)
{
    GetSetTimelineHasFocusBroadcaster().BroadcastMessage(SetTimelineHasFocusMessage{this, focus});
}

void CSketchView::Track(const SRECT* rect)
{
    m_rulerTracking.BroadcastMessage(UpdateRulerTrackingMessage{this, rect});
}

void CSketchView::Track(const SPOINT* point)
{
    SRECT r;
    RectSetPoint(point, &r);
    Track(&r);
}

// Snaps each axis by itself, so a point near a crossing can take x from one guide and y from
// another. The second search already uses the snapped x. The answer tells whether the point moved:
// one lying exactly on a guide gives false.
bool CSketchView::SnapToGuide(SPOINT* point, int distance)
{
    CPicPage* page = PageObj();
    if (!page || !point)
        return false;
    bool moved = false;
    if (CGuideLine* guide = page->FindGuide(*point, true, distance)) {
        moved = moved || point->x != guide->Location();
        point->x = guide->Location();
    }
    if (CGuideLine* guide = page->FindGuide(*point, false, distance)) {
        moved = moved || point->y != guide->Location();
        point->y = guide->Location();
    }
    return moved;
}

// ---------------------------------------------------------------------------
// Scroll adapter

SPOINT CSketchView::GetScrolledOffset()
{
    if (!m_scrollHost)
        return SPOINT{0, 0};
    const SRECT r = m_scrollHost->GetViewedContentRect();
    return SPOINT{r.xmin, r.ymin};
}

// Without a scroll host the output keeps the caller's value, so callers set it to zero beforehand.
void CSketchView::SEV_GetScrollPosition(SPOINT* out)
{
    if (out && m_scrollHost)
        *out = GetScrolledOffset();
}

void CSketchView::SEV_GetScrollSizes(SPOINT& total, SPOINT& page, SPOINT& line)
{
    if (!m_scrollHost)
        return;
    const SRECT r = m_scrollHost->GetContentRect();
    // All three outputs receive the whole content size. The caller that compares sizes uses the
    // total alone.
    total = page = line = SPOINT{r.xmax - r.xmin, r.ymax - r.ymin};
}

void CSketchView::SEV_SetScrollSizes(SPOINT total, SPOINT, SPOINT)
{
    if (!m_scrollHost)
        return;
    SRECT r = m_scrollHost->GetContentRect();
    // An unchanged size returns before the buffer resize and the broadcast. UpdateExtents calls
    // this each time it runs, so without the test every extents update would cause both.
    if (r.xmax - r.xmin == total.x && r.ymax - r.ymin == total.y)
        return;
    r.xmax = Clamp32(int64_t{r.xmin} + total.x);
    r.ymax = Clamp32(int64_t{r.ymin} + total.y);
    m_scrollHost->SetContentRect(r);
    BufferNeedsResize();
    m_sizeOrPos.BroadcastMessage(StageviewSizeOrPosChangedMessage{this});
}

void CSketchView::SEV_ScrollToPosition(const SPOINT& position)
{
    if (!m_scrollHost)
        return;
    SRECT r = m_scrollHost->GetViewedContentRect();
    // The viewed rectangle keeps its size and is shifted so that its corner lands on the position;
    // the host then brings that rectangle into view.
    RectOffset(position.x - r.xmin, position.y - r.ymin, &r);
    m_scrollHost->ScrollIntoView(r);
}

void CSketchView::SEV_GetClientRect(SRECT* out)
{
    StageDeviceRect c;
    SPV_GetClientRect(c);
    *out = SRECT{c.x, Clamp32(int64_t{c.x} + c.width), c.y, Clamp32(int64_t{c.y} + c.height)};
}

// ---------------------------------------------------------------------------
// Zoom

void CSketchView::Zoom(SFIXED scale, const SPOINT* centre, int)
{
    // The extents may shrink after a zoom, so the next measurement starts without the old ones.
    m_extentsSeeded = false;
    if (scale < kMinScale && !IsThumbnailView())
        scale = kMinScale;
    if (scale > kMaxScale)
        scale = kMaxScale;
    // The vertical scale follows from the horizontal one and the screen's pixel densities, rounded
    // to nearest. With equal densities both are the same: 65536 gives (131072 + 1) / 2 = 65536.
    const SFIXED vertical = Clamp32((int64_t{scale} * GetLOGPIXELSY() * 2 / GetLOGPIXELSX() + 1) / 2);
    if (m_pasteboardMode == kWithPasteboard) {
        m_zoom = MATRIX{scale, 0, 0, vertical, 0, 0};
        // The offset puts the left edge of the extents at device 0. With xmin -2000 and scale
        // 0x8000, 2000 * 32768 shifted down by 16 bits gives 1000. In fit-content mode neither
        // branch runs and the matrix comes from UpdateExtents alone.
        m_zoom.tx = Clamp32((-int64_t{m_extents.xmin} * scale + 0x8000) >> 16);
        m_zoom.ty = Clamp32((-int64_t{m_extents.ymin} * vertical + 0x8000) >> 16);
    } else if (m_pasteboardMode == kStageOnly) {
        m_zoom = MATRIX{scale, 0, 0, vertical, 0, 0};
    }
    InvalidateBufferRect(nullptr);
    // Must come before the client area is read and the centre is mapped: it recomputes the offsets
    // of the zoom matrix and can change the scroll sizes, and with them the room left for the
    // client.
    UpdateExtents();
    SPOINT position{0, 0};
    SRECT client;
    SEV_GetClientRect(&client);
    if (centre) {
        SPOINT c;
        MatrixTransformPoint(&m_zoom, centre, &c);
        // Half the client size is taken off so that the point lands in the middle. A centre mapped
        // to 1000 in a client 600 wide scrolls to 700.
        position = SPOINT{c.x - (client.xmax - client.xmin) / 2, c.y - (client.ymax - client.ymin) / 2};
    } else if (m_pasteboardMode == kWithPasteboard) {
        const SRECT paper = PaperOf(GetDocument());
        const SPOINT corner{paper.xmin, paper.ymin};
        MatrixTransformPoint(&m_zoom, &corner, &position);
    }
    SEV_ScrollToPosition(position);
    m_refresh = true;
    m_statusBar.BroadcastMessage(UpdateDocStatusBarMessage{this});
    m_sizeOrPos.BroadcastMessage(StageviewSizeOrPosChangedMessage{this});
}

void CSketchView::ZoomIn()
{
    // Zooming by hand leaves fit mode, and the preference is written too, because new views read
    // it when they are constructed.
    m_fit = false;
    kestoprocore::KSPreferences::WriteProfileInt(u"Frame Settings", u"View Fit", 0);
    SRECT selection;
    ZoomSelectionBounds(&selection);
    SPOINT centre;
    if (!RectIsEmpty(&selection)) {
        // The selection is measured in the coordinates of the symbol being edited, while Zoom
        // expects a point of the root page. The other branch needs no conversion, as the view
        // rectangle is already asked for in root coordinates.
        MATRIX toRoot;
        SymbolToRoot(&toRoot);
        const SPOINT c = Centre(selection);
        MatrixTransformPoint(&toRoot, &c, &centre);
    } else {
        SRECT view;
        GetZoomViewRect(&view);
        centre = Centre(view);
    }
    Zoom(Clamp32(int64_t{GetScale()} * 2), &centre);
}

void CSketchView::ZoomOut()
{
    m_fit = false;
    kestoprocore::KSPreferences::WriteProfileInt(u"Frame Settings", u"View Fit", 0);
    // Zooming out keeps the middle of the view and does not look at the selection, unlike ZoomIn.
    SRECT view;
    GetZoomViewRect(&view);
    const SPOINT centre = Centre(view);
    Zoom(GetScale() / 2, &centre);
}

// The factor is 16.16 and relative to the 100 per cent scale, not to the present one: 0x8000 gives
// half size whatever the zoom was. The selection is centred only when zooming in or when forced;
// otherwise the middle of the view stays.
void CSketchView::ZoomView(SFIXED factor, bool force)
{
    const SFIXED scale = Clamp32((int64_t{Scale100()} * factor + 0x8000) >> 16);
    if (scale == GetScale() && !force)
        return;
    SPOINT centre;
    SRECT selection;
    ZoomSelectionBounds(&selection);
    if ((scale > GetScale() || force) && !RectIsEmpty(&selection)) {
        MATRIX toRoot;
        SymbolToRoot(&toRoot);
        const SPOINT c = Centre(selection);
        MatrixTransformPoint(&toRoot, &c, &centre);
    } else {
        SRECT view;
        GetZoomViewRect(&view);
        centre = Centre(view);
    }
    Zoom(scale, &centre);
}

void CSketchView::ZoomArea(const SRECT* rect, bool keepAspect)
{
    if (!rect || RectIsEmpty(rect))
        return;
    // Twice: the first zoom can change the client area (scroll bars).
    for (int pass = 0; pass < 2; ++pass) {
        SRECT client;
        SEV_GetClientRect(&client);
        // Each quotient is the scale at which that side just fills the client, and the smaller one
        // is used so both sides fit. A client of 800 pixels for 16000 twips gives 3277, about
        // 0.05.
        SFIXED sx = Quotient(client.xmax - client.xmin, int64_t{rect->xmax} - rect->xmin);
        SFIXED sy = Quotient(client.ymax - client.ymin, int64_t{rect->ymax} - rect->ymin);
        // Zoom takes a horizontal scale and derives the vertical one from it, so the vertical
        // quotient is turned into horizontal terms before the two are compared.
        if (keepAspect)
            sy = Clamp32(int64_t{sy} * GetLOGPIXELSX() / GetLOGPIXELSY());
        const SPOINT centre = Centre(*rect);
        Zoom(std::min(sx, sy), &centre);
    }
}

void CSketchView::ZoomShowAll()
{
    const SRECT stage = PaperOf(GetDocument());
    SRECT bounds;
    RectSetEmpty(&bounds);
    if (CPicPage* page = m_rootPageLink.Get() ? static_cast<CPicPage*>(m_rootPageLink.Get()) : PageObj()) {
        CPicBounds b;
        // The measuring window is narrowed to the active frame, so objects found only in other
        // frames do not widen the area shown.
        b.m_windowFirst = b.m_windowLast = m_activeFrame;
        page->GetBounds(&b);
        bounds = b.m_rect;
    }
    SRECT rect;
    if (RectIsEmpty(&bounds)) {
        rect = stage;
    } else {
        // The margin is a fiftieth of the stage's shorter side: a stage of 11000 by 8000 twips
        // adds 160 on each side. In stage-only mode the area is cut to the stage, and content
        // lying wholly outside falls back to the stage.
        rect = Grown(bounds, std::min(stage.ymax - stage.ymin, stage.xmax - stage.xmin) / 50);
        if (m_pasteboardMode == kStageOnly && !RectIntersect(&rect, &stage, &rect))
            rect = stage;
    }
    ZoomArea(&rect, true);
}

void CSketchView::ZoomShowPage()
{
    // A symbol opened on its own has no stage to fit, so it is shown at 100 per cent around its
    // origin.
    if (m_symbolMode && !InSymbolInPlace()) {
        const SPOINT origin{0, 0};
        Zoom(Scale100(), &origin);
        return;
    }
    SRECT rect = PaperOf(GetDocument());
    if (m_pasteboardMode == kWithPasteboard)
        rect = Grown(rect, std::min(rect.ymax - rect.ymin, rect.xmax - rect.xmin) / 100);
    ZoomArea(&rect, true);
}

void CSketchView::BringToCenter()
{
    CSketchDoc* doc = GetDocument();
    if (!doc)
        return;
    // The origin remains the centre when a symbol opened by itself has no content to measure.
    SPOINT centre{0, 0};
    if (!m_symbolMode || InSymbolInPlace()) {
        centre = Centre(PaperOf(doc));
    } else if (CPicPage* page = PageObj()) {
        CPicBounds b;
        page->GetBounds(&b);
        if (!RectIsEmpty(&b.m_rect))
            centre = Centre(b.m_rect);
    }
    Zoom(GetScale(), &centre);
}

void CSketchView::SetZoomToFit(bool fit, bool zoomNow)
{
    m_fit = fit;
    kestoprocore::KSPreferences::WriteProfileInt(u"Frame Settings", u"View Fit", fit ? 1 : 0);
    if (zoomNow)
        ZoomShowPage();
}

// Maps the client area back to the document. In stage-only mode it is cut to the stage, but a view
// that misses the stage altogether keeps the uncut rectangle, so the result does not collapse to
// nothing.
void CSketchView::ViewRect(SRECT* out, bool symbolCoordinates)
{
    SRECT client;
    SEV_GetClientRect(&client);
    MATRIX m;
    DeviceToDoc(&m, symbolCoordinates, false);
    MatrixTransformRect(&m, &client, out);
    if (m_pasteboardMode == kStageOnly) {
        const SRECT stage = PaperOf(GetDocument());
        SRECT clipped;
        if (RectIntersect(out, &stage, &clipped))
            *out = clipped;
    }
}

// On an axis where the view covers the whole stage, the stage's own range is used, so a zoom
// around the middle centres the stage and not the empty space. With a stage from 0 to 11000 and a
// view from -3000 to 20000, the centre is 5500 and not 8500. The axes are decided separately.
void CSketchView::GetZoomViewRect(SRECT* out)
{
    ViewRect(out, false);
    const SRECT stage = PaperOf(GetDocument());
    if (out->xmin <= stage.xmin && out->xmax >= stage.xmax) {
        out->xmin = stage.xmin;
        out->xmax = stage.xmax;
    }
    if (out->ymin <= stage.ymin && out->ymax >= stage.ymax) {
        out->ymin = stage.ymin;
        out->ymax = stage.ymax;
    }
}

namespace {

// One switch for all views. While it is off, SelectionBounds walks the frames on each call and
// neither reads nor fills its kept list.
bool selectionBoundsFromWalkedFrames = true;
// Counts the full walks made by SelectionBounds, so the effect of the kept frames can be measured.
std::uint64_t selectionBoundsWalks = 0;

} // namespace

void CSketchView::SetSelectionBoundsFromWalkedFrames(bool on)
{
    selectionBoundsFromWalkedFrames = on;
}

bool CSketchView::SelectionBoundsFromWalkedFrames()
{
    return selectionBoundsFromWalkedFrames;
}

std::uint64_t CSketchView::SelectionBoundsWalks()
{
    return selectionBoundsWalks;
}

// What SelectionBounds counts of one frame: its selected children (and the
// edited text), its drawing's selected parts and its selected motion path.
bool CSketchView::AddFrameSelectionBounds(CPicShape* frame, SRECT* out)
{
    // Tells that something selected was found even if its bounds are empty. SelectionBounds keeps
    // the frame on this answer, so a selected object that has no area yet is still measured next
    // time.
    bool any = false;
    for (CPicObj* child = frame->GetFirstChild(); child; child = child->GetNext()) {
        if (!child->IsSelected() && child != ActiveText())
            continue;
        any = true;
        CPicBounds b;
        child->GetBounds(&b);
        RectUnion(out, &b.m_rect, out);
    }
    if (ShapeHasSelection(&frame->shape)) {
        any = true;
        const SRECT parts = SelectedShapeBounds(&frame->shape);
        RectUnion(out, &parts, out);
    }
    // A selected motion path.
    if (CPicFrame* key = frame->GetCPicFramePtr())
        if (CMotionPathShape* path = key->GetMotionPathShape(); path && path->IsSelected()) {
            any = true;
            CPicBounds b;
            path->GetBounds(&b);
            RectUnion(out, &b.m_rect, out);
        }
    return any;
}

// Measures the selection by walking the editable frames, then keeps the frames that held
// something, not the rectangle. While the selection key stands, only those frames are measured
// again, so objects moved in the meantime are found at their present place.
void CSketchView::SelectionBounds(SRECT* out, bool allFrames)
{
    // The subselection's point mode: the selected Bezier points.
    if (m_handleMode == 12) {
        BezierSelectionBounds(out);
        return;
    }
    KeptBoundsFrames& kept = m_keptBoundsFrames;
    // Edited text counts towards the bounds without being selected, so the key cannot vouch for it
    // and nothing is kept while a text is active. A walk over all frames differs from the ordinary
    // one and must not fill the same list.
    const bool keeps = !allFrames && selectionBoundsFromWalkedFrames && !ActiveText();
    if (keeps && kept.valid && kept.key == CurrentSelectionWalkKey()) {
        RectSetEmpty(out);
        for (CPicShape* frame : kept.frames)
            AddFrameSelectionBounds(frame, out);
        return;
    }
    ++selectionBoundsWalks;
    RectSetEmpty(out);
    if (keeps) {
        // The list stays invalid until the walk has finished and its key is stored, so a
        // half-filled list is not taken for a complete one.
        kept.valid = false;
        kept.frames.clear();
    }
    CViewParentIter iter(this, allFrames ? CViewParentIter::kAllFrames : 0);
    while (CPicShape* frame = iter.NextFrame())
        if (AddFrameSelectionBounds(frame, out) && keeps)
            kept.frames.push_back(frame);
    // Measuring selects nothing and moves no clock.
    if (keeps) {
        kept.key = CurrentSelectionWalkKey();
        kept.valid = true;
    }
}

void CSketchView::SelectionBounds(SRECT* out, const std::vector<CPicShape*>& frames, const SelectionWalkKey& key)
{
    // The frames the walk passed over held nothing selected, and the key
    // standing says nothing has been selected or deselected since, nor
    // anything added or taken: they add nothing. The edited text is no
    // selected child, and the walk that found the frames refuses it.
    if (!selectionBoundsFromWalkedFrames || m_handleMode == 12 || ActiveText() ||
        !(CurrentSelectionWalkKey() == key)) {
        SelectionBounds(out, false);
        return;
    }
    RectSetEmpty(out);
    for (CPicShape* frame : frames)
        AddFrameSelectionBounds(frame, out);
    KeptBoundsFrames& kept = m_keptBoundsFrames;
    // The caller's frames are also stored for the plain SelectionBounds, sparing its walk as long
    // as the key stands. A list already kept under the same key is left alone.
    if (!kept.valid || !(kept.key == key)) {
        kept.frames = frames;
        kept.key = key;
        kept.valid = true;
    }
}

void CSketchView::ZoomSelectionBounds(SRECT* out)
{
    // The selected Bezier points are measured afresh each time, so point mode neither uses nor
    // disturbs the kept rectangle.
    if (m_handleMode == 12) {
        SelectionBounds(out, false);
        return;
    }
    KeptZoomBounds& kept = m_keptZoomBounds;
    const SelectionWalkKey key = CurrentSelectionWalkKey();
    CPicObj* text = ActiveText();
    // Here the rectangle itself is kept, where SelectionBounds keeps only frames. The edited text
    // and the handle mode are compared besides the key because both change what SelectionBounds
    // measures.
    if (!kept.valid || !(kept.key == key) || kept.text != text || kept.handleMode != m_handleMode) {
        SelectionBounds(&kept.bounds, false);
        kept.key = key;
        kept.text = text;
        kept.handleMode = m_handleMode;
        kept.valid = true;
    }
    *out = kept.bounds;
}

// Gives a rectangle as large as the client area in document units, with the stage in its middle. A
// client 15000 wide around a stage from 0 to 11000 starts at 0 - 4000 / 2 = -2000 and ends at
// 13000. Fit mode uses it as the extents.
SRECT CSketchView::ClientSizedStageRect()
{
    SRECT client;
    SEV_GetClientRect(&client);
    MATRIX m;
    DeviceToDoc(&m, true, false);
    SRECT doc;
    MatrixTransformRect(&m, &client, &doc);
    const SRECT stage = PaperOf(GetDocument());
    const int64_t cw = int64_t{doc.xmax} - doc.xmin, ch = int64_t{doc.ymax} - doc.ymin;
    SRECT r;
    r.xmin = Clamp32(stage.xmin - (cw - (int64_t{stage.xmax} - stage.xmin)) / 2);
    r.xmax = Clamp32(r.xmin + cw);
    r.ymin = Clamp32(stage.ymin - (ch - (int64_t{stage.ymax} - stage.ymin)) / 2);
    r.ymax = Clamp32(r.ymin + ch);
    return r;
}

// Recomputes the extents from the pasteboard mode, then the offsets of the zoom matrix, the scroll
// sizes and the pixel sizes, in that order because each uses the one before. The updating flag is
// cleared at both exits; a further return would have to clear it too.
void CSketchView::UpdateExtents()
{
    m_updatingExtents = true;
    SRECT client;
    SEV_GetClientRect(&client);
    const SRECT stage = PaperOf(GetDocument());
    if (m_pasteboardMode == kFitContent) {
        m_extents = EmptyStage(stage) ? kSquare1440 : stage;
        // An empty client would give a zero scale: keep the matrix.
        if (client.xmax > client.xmin && client.ymax > client.ymin)
            MatrixMapAspect(&m_extents, &client, &m_zoom);
        m_zoomLimitState = 0;
        // The content is declared exactly as large as the client, so nothing is left to scroll in
        // this mode.
        const SPOINT size{client.xmax - client.xmin, client.ymax - client.ymin};
        SEV_SetScrollSizes(size, size, size);
        ComputePixelSizes();
        m_updatingExtents = false;
        return;
    }
    SRECT extents = m_pasteboardMode == kStageOnly ? stage : m_extents;
    SRECT objects;
    if (m_symbolMode && !InSymbolInPlace()) {
        // A symbol opened by itself has no paper to start from; if nothing can be measured, a
        // square of one stage margin around the origin is used.
        extents = GetStageObjectBounds(objects) ? objects : SRECT{-kStageMargin, kStageMargin, -kStageMargin, kStageMargin};
    } else if (m_pasteboardMode == kWithPasteboard) {
        if (m_fit)
            extents = ClientSizedStageRect();
        else
            extents = GetStageObjectBounds(objects) ? objects : Grown(extents, kStageMargin);
    }
    const SRECT oldExtents = m_extents;
    const MATRIX oldZoom = m_zoom;
    m_extents = extents;

    SPOINT total{0, 0}, pageSize{0, 0}, line{0, 0};
    // Sizes and position are read before the new sizes are set, since the comparison further down
    // needs the values from before. Without a host they stay zero.
    SEV_GetScrollSizes(total, pageSize, line);
    SPOINT position{0, 0};
    SEV_GetScrollPosition(&position);
    // Content starts at device 0, so new extents need new offsets although the scale has not
    // changed.
    m_zoom.tx = Clamp32((-int64_t{m_extents.xmin} * GetScale() + 0x8000) >> 16);
    m_zoom.ty = Clamp32((-int64_t{m_extents.ymin} * m_zoom.d + 0x8000) >> 16);
    SRECT mapped;
    MatrixTransformRect(&m_zoom, &m_extents, &mapped);
    // -1 marks a zoom at its lower limit, 1 one at its upper limit, 0 anything between. One axis
    // at the limit is enough.
    m_zoomLimitState = (m_zoom.a <= kMinScale || m_zoom.d <= kMinScale) ? -1
                       : (m_zoom.a > kMaxScale - 1 || m_zoom.d >= kMaxScale) ? 1
                                                                             : 0;
    const int32_t cw = client.xmax - client.xmin, ch = client.ymax - client.ymin;
    const SPOINT newTotal{mapped.xmax - mapped.xmin, mapped.ymax - mapped.ymin};
    // A page step leaves one line of the old view visible, but is at least a quarter of the
    // client, so a very small window still scrolls forwards.
    const SPOINT newPage{std::max(cw / 4, cw - kScrollLine), std::max(ch / 4, ch - kScrollLine)};
    SEV_SetScrollSizes(newTotal, newPage, SPOINT{kScrollLine, kScrollLine});
    if (newTotal != total && m_scrollHost) {
        // Keep the drawing where it was when the extents grew left or up.
        SRECT oldMapped;
        MatrixTransformRect(&oldZoom, &oldExtents, &oldMapped);
        const SRECT keep{m_extents.xmin, oldExtents.xmax, m_extents.ymin, oldExtents.ymax};
        SRECT keepMapped;
        MatrixTransformRect(&m_zoom, &keep, &keepMapped);
        // Growth to the left pushes old content right in device space, so the scroll position
        // moves by the same amount. At a scale of 0.05, extents from -2000 to 13000 put the old
        // right edge at 750; starting from -4000 it lands at 850, and the position gains 100.
        // Growth to the right or downwards needs no correction.
        if (m_extents.xmin < oldExtents.xmin)
            position.x += keepMapped.xmax - oldMapped.xmax;
        if (m_extents.ymin < oldExtents.ymin)
            position.y += keepMapped.ymax - oldMapped.ymax;
        SEV_InvalidateRect(nullptr);
        SEV_ScrollToPosition(position);
    }
    ComputePixelSizes();
    m_updatingExtents = false;
}

void CSketchView::ComputePixelSizes()
{
    MATRIX m;
    DeviceToDoc(&m, true, false);
    // At least one document unit, so that at high zoom the size does not round down to zero.
    m_devicePixelSize = std::max<int32_t>(1, MatrixTransformThickness(&m, 1));
    // A hundredth of a screen inch in document units, but no less than one device pixel. With 20
    // units to a pixel, 96 pixels per inch give 19 and so 20 is used; 192 pixels per inch give 38.
    m_pixelSize = std::max(m_devicePixelSize, MatrixTransformThickness(&m, GetLOGPIXELSX()) / 100);
}

// ---------------------------------------------------------------------------
// Drawing

void CSketchView::DrawContent(CDraw* draw)
{
    // The stage shows which parts of the editable frames are selected;
    // thumbnails and previews do not.
    draw->shapeDrawFlag = !IsThumbnailView() && !IsPreview();
    CStageView::DrawContent(draw);
    DrawRulerCapture(draw);
    // Each flush finishes what was drawn so far, which keeps the ruler feedback above the page and
    // the tool feedback above both.
    draw->DrawFlush();
    DrawToolFeedback(draw);
    draw->DrawFlush();
}

void CSketchView::DrawPageObj(CDraw* draw)
{
    CSketchDoc* doc = GetDocument();
    if (!doc)
        return;
    // The pages around a symbol edited in place, outermost first, faded
    // halfway to white unless the document draws at full quality.
    if (!m_inPlaceStack.empty()) {
        for (auto it = m_inPlaceStack.rbegin(); it != m_inPlaceStack.rend(); ++it) {
            CInPlaceObj* level = *it;
            if (!level)
                continue;
            if (!level->GetSymbolInstance())
                continue;
            // The instance being edited is left out of its surrounding page, because its contents
            // are drawn afterwards at full colour as the next level.
            draw->excludedObject = level->GetObject();
            if (doc->GetDrawMode() != kDrawFull)
                SetDisable(draw, 128, false);
            if (!IsThumbnailView())
                DrawPageContents(draw, level->GetParentPage(), level->frame, true);
            // Applied only after the surrounding page is drawn: from here on the coordinates are
            // those inside the instance. The next level, and finally the edited page, rely on the
            // product of these matrices.
            const MATRIX m = level->GetInstanceMatrix();
            draw->Concat(&m);
            MatrixConcat(&m, &draw->editMatrix, &draw->editMatrix);
        }
        ClearDisable(draw);
    }
    // A group edited in place: the page around it is dimmed and the group
    // drawn again on top at full colour.
    CPicObj* group = InGroup() ? DestParent(false, false) : nullptr;
    if (group) {
        draw->excludedObject = group;
        SetDisable(draw, 128, false);
    } else {
        draw->excludedObject = ActiveText();
    }
    DrawPageContents(draw, PageObj(), m_activeFrame, false);
    if (group) {
        // The second drawing of the group must no longer exclude it, but a text edited inside it
        // is still left out, since it gets a pass of its own below.
        draw->excludedObject = ActiveText();
        ClearDisable(draw);
        draw->editableFrame = m_hideEdges ? nullptr : group;
        draw->SetFrame(m_activeFrame);
        group->Draw(draw);
        draw->editableFrame = nullptr;
    }
    if (CPicObj* text = ActiveText()) {
        // The exclusion that kept the text out of the page passes is lifted, or its own pass would
        // draw nothing. The pass flags and the editing option are put back right after.
        draw->excludedObject = nullptr;
        draw->viewOptions.textEditing = true;
        // The edited text shows its box and handles.
        const uint8_t pass = draw->textPassFlags;
        draw->textPassFlags = static_cast<uint8_t>(pass | CDraw::kActiveTextPass);
        text->Draw(draw);
        draw->textPassFlags = pass;
        draw->viewOptions.textEditing = false;
    }
    DrawHandles(draw);
    if (m_curveHandles)
        DrawBezierHandles(draw);
}

// Draws an object through the mask of its layer. The mask takes effect only when it is shown,
// fills are drawn and both layers are locked; otherwise the object is drawn whole, which keeps
// unlocked masked content fully visible for editing. The mask must be drawn between DefineClip and
// BeginClip, and EndClip must follow the object.
void DrawClipped(CDraw* draw, CPicObj* object, CPicLayer* layer)
{
    if (!object)
        return;
    CPicLayer* mask = layer ? layer->ClippedBy() : nullptr;
    if (mask && !mask->IsHidden() && draw->FillsShown() && layer->IsLayerLocked() && mask->IsLayerLocked()) {
        draw->DefineClip();
        {
            // The stage projects nothing inside a mask: what is placed in
            // 3D there lies by the flat part of its 3D matrix.
            const OnAPlaneSeenInPerspective flat;
            mask->Draw(draw);
        }
        draw->BeginClip();
        object->Draw(draw);
        draw->EndClip();
        return;
    }
    object->Draw(draw);
}

namespace {

// A mask layer that clips all of its masked layers, which are locked.
bool MaskClipsAll(CPicPage* page, CPicLayer* mask)
{
    // A mask with no masked layers answers false, so DrawPageContents still draws it like an
    // ordinary layer.
    bool any = false;
    for (CPicObj* row = page->GetFirstChild(); row; row = row->GetNext()) {
        CPicLayer* layer = AsLayer(row);
        if (!layer || layer->ClippedBy() != mask)
            continue;
        any = true;
        if (!layer->IsLayerLocked())
            return false;
    }
    return any;
}

} // namespace

void CSketchView::DrawPageContents(CDraw* draw, CPicPage* page, int frame, bool noOnion)
{
    if (!page)
        return;
    // The colour transform, the flags and the outline style are restored after each layer, the
    // playback lock at the end. A new exit in between would let one layer's look leak into what is
    // drawn next.
    const ColorTransform savedCx = draw->colorTransform;
    const bool savedLock = m_playbackLock;
    if (m_hideEdges)
        m_playbackLock = true;
    // Bottom to top: the page's first child is its bottom layer.
    for (CPicObj* row = page->GetFirstChild(); row; row = row->GetNext()) {
        CPicLayer* layer = AsLayer(row);
        if (!layer || layer->IsHidden() || layer->IsFolder())
            continue;
        // Such a mask serves only as the clip of its layers in DrawClipped; drawing it here as
        // well would paint its shape over the page.
        if (layer->IsClipper() && layer->IsLayerLocked() && MaskClipsAll(page, layer))
            continue;
        const uint16_t savedFlags = draw->drawFlags;
        const SHAPE_LINE savedOutline = draw->outlineStyle;
        const bool colour = draw->FillsShown() && !layer->OutlineViewMode();
        if (!colour)
            draw->drawFlags &= static_cast<uint16_t>(~CDraw::kDrawFills);
        // A layer in outline view outlines its objects in its own colour.
        if (layer->OutlineViewMode())
            draw->outlineStyle.fill.color.all = layer->GetLayerColor() | 0xFF000000u;
        draw->layerColor = layer->GetLayerColor();
        CDrawSelectionBits::s_currentLayerColor.all = layer->GetLayerColor();
        // Locked layers are drawn whole and without an editable frame, so nothing in them is
        // framed as selected. This comes before the onion case, so they show no onion skins.
        if (layer->IsLayerLocked()) {
            draw->editableFrame = nullptr;
            draw->SetFrame(frame);
            DrawClipped(draw, layer, layer);
        } else if ((m_onionMode & (kEditMultiple | kShowBetween)) && !noOnion) {
            DrawOnionRange(draw, layer, frame, colour);
        } else if (CPicFrame* key = layer->FindFrame(frame)) {
            // A classic tween's key object, selected by a click or a marquee
            // at an in-between, is framed where the in-between shows it.
            const bool inBetween = key->GetSpanType() != CPicFrame::kStatic && key->FrameNum() != frame &&
                                   !key->AllowBetweenFrameSelection() &&
                                   key->GetSpanType() != CPicFrame::kClassicTween;
            const bool selectable = draw->colorTransform.flags == 0 && !m_playbackLock && !inBetween;
            draw->editableFrame = selectable ? key : nullptr;
            draw->SetFrame(frame);
            DrawClipped(draw, key, layer);
        }
        draw->drawFlags = savedFlags;
        draw->outlineStyle = savedOutline;
        draw->colorTransform = savedCx;
    }
    draw->editableFrame = nullptr;
    draw->SetFrame(frame);
    draw->UpdateMat();
    m_playbackLock = savedLock;
}

// Draws one frame as a faded skin and restores what it changed, except the editable frame, which
// it clears. The caller sets that frame before each call, so it has to be set anew for the next
// one.
void CSketchView::DrawOnionSkin(CDraw* draw, CPicObj* key, CPicLayer* layer, int index, bool colour)
{
    if (!ShowBetween())
        return;
    const ColorTransform savedCx = draw->colorTransform;
    const bool savedEffects = draw->viewOptions.effectBitmaps;
    const uint16_t savedFlags = draw->drawFlags;
    // The caller names the keyframe the skin frames the selection of, if
    // any (the frame the view stands at); other skins frame nothing.
    draw->viewOptions.effectBitmaps = false;
    const bool skinColour = colour && !BetweenAsOutlines();
    const SHAPE_LINE savedOutline = draw->outlineStyle;
    if (!skinColour) {
        draw->drawFlags &= static_cast<uint16_t>(~CDraw::kDrawFills);
        // Outlined skins are outlined in the layer's colour.
        draw->outlineStyle.fill.color.all = layer->GetLayerColor() | 0xFF000000u;
    }
    const int first = FirstOnion();
    const int count = LastOnion() - first + 1;
    // The fade grows with the position in the range, from just above 64 up to 194. In a range of 3
    // to 7, frame 3 is 1/5 of the way: 130 * 0.2 rounds to 26, giving 90; frame 7 gives 130 + 64 =
    // 194.
    const int64_t f = Quotient(index - first + 1, count);
    const int amount = static_cast<int>(((f * 130 + 0x8000) >> 16) + 64);
    SetDisable(draw, amount, skinColour);
    draw->SetFrame(index);
    DrawClipped(draw, key, layer);
    draw->colorTransform = savedCx;
    draw->viewOptions.effectBitmaps = savedEffects;
    draw->drawFlags = savedFlags;
    draw->outlineStyle = savedOutline;
    draw->editableFrame = nullptr;
    draw->UpdateMat();
}

// Goes through the onion range of one layer. A static span looks the same throughout and is drawn
// once; any other span is drawn frame by frame, as each of its frames can look different.
void CSketchView::DrawOnionRange(CDraw* draw, CPicLayer* layer, int frame, bool colour)
{
    const int last = LastOnion();
    int index = FirstOnion();
    auto drawNormal = [&](CPicFrame* key, int at) {
        const bool selectable = draw->colorTransform.flags == 0 && !m_playbackLock;
        draw->editableFrame = selectable ? key : nullptr;
        draw->SetFrame(at);
        DrawClipped(draw, key, layer);
    };
    while (index <= last) {
        CPicFrame* key = layer->FindFrame(index);
        if (!key) {
            ++index;
            continue;
        }
        const int start = key->FrameNum();
        const int end = start + key->GetDuration() - 1;
        if (key->GetSpanType() != CPicFrame::kStatic) {
            // A tween's keyframe is drawn normally, and not as a skin, when the view stands on it
            // or several frames are edited.
            if (index == start && (index == frame || EditMultiple())) {
                drawNormal(key, index);
            } else {
                // The frame the view stands at, an in-between of a classic
                // tween, frames its selected key object, as it does
                // without onion skins.
                const bool framed = index == frame && key->GetSpanType() == CPicFrame::kClassicTween &&
                                    draw->colorTransform.flags == 0 && !m_playbackLock;
                draw->editableFrame = framed ? key : nullptr;
                DrawOnionSkin(draw, key, layer, index, colour);
            }
            ++index;
            continue;
        }
        const bool contains = frame >= start && frame <= end;
        if (contains || EditMultiple()) {
            int at = frame;
            // A span away from the active frame is drawn at its nearer end: for a span of 10 to 19
            // and active frame 30, the distances are 20 and 11, so 19 is taken. On a tie the start
            // wins.
            if (!contains)
                at = std::abs(frame - start) <= std::abs(frame - end) ? start : end;
            drawNormal(key, at);
        } else {
            draw->editableFrame = nullptr;
            DrawOnionSkin(draw, key, layer, index, colour);
        }
        // Jumps past the span but at least one frame on, so the loop ends even for a key with no
        // duration.
        index = std::max(index + 1, end + 1);
    }
}

bool CSketchView::DrawsOnStage()
{
    // A view with a selection draws through the stage where the player
    // shows that selection (onion skins and several frames edited too), and
    // groups and symbols edited in place where the stage dims the levels
    // around them as the renderer does, and a text being edited (its box,
    // handles and characters drawn over the stage; a rich text on a level
    // of its own over the page).
    return CStageView::PageDrawsOnStage() && InPlaceDrawsOnStage() && SelectionDrawsOnStage(m_stagePlayer);
}

// Draws the view's own underlay or overlay into a given buffer. The drawing objects live in an
// inner block, so they are destroyed before the buffer's bits are unlocked.
void CSketchView::DrawUnderOverLay(CBitBuffer* buffer, const StageDeviceRect& rect, bool under)
{
    if (!buffer)
        return;
    if (!buffer->LockBits()) {
        buffer->UnlockBits();
        return;
    }
    {
        // An overlay with edited text is antialiased even in outline mode, so that its characters
        // stay smooth.
        const bool antialias = m_drawMode > kDrawOutlines || (!under && ActiveText());
        CDrawBits draw(buffer, antialias, true);
        SRECT area{rect.x, Clamp32(int64_t{rect.x} + rect.width), rect.y, Clamp32(int64_t{rect.y} + rect.height)};
        CRender render(buffer, &area, nullptr, antialias ? 1 : 0, 1);
        render.keepExistingPixels = under ? 0 : 1;
        render.SetScale(GetScreenScalefactor());
        // The renderer is a local that dies before the CDraw declared above it. That is why the
        // CDraw's own renderer is put back at the end of the block; otherwise it would be left
        // pointing at a destroyed one.
        draw.renderer = &render;
        draw.SetScale(GetScreenScalefactor());
        draw.SetBounds(&area);
        if (m_drawMode > kDrawOutlines)
            draw.drawFlags |= CDraw::kDrawFills;
        else
            draw.drawFlags &= static_cast<uint16_t>(~CDraw::kDrawFills);
        if (m_drawMode > kDrawAntiAlias)
            draw.drawFlags |= CDraw::kDrawModeAbove2;
        draw.UpdateMat();
        MATRIX m;
        DocToDevice(&m, false, true);
        draw.Concat(&m);
        if (under) {
            DrawUnderLay(&draw);
        } else {
            // Drawn over the player's own pixels, as into a fresh layer.
            render.keepExistingPixels = 1;
            DrawOverLay(&draw);
        }
        draw.DrawFlush();
        draw.renderer = draw.OwnRenderer();
    }
    buffer->UnlockBits();
}

void CSketchView::SetDisplayBezierCurveHandles(bool on)
{
    if (on == m_curveHandles)
        return;
    m_curveHandles = on;
    InvalidateDocRect(nullptr, false, false);
}

void CSketchView::OnCancelEdit()
{
    Stop();
    CAuthorSoundMix::theSoundMix()->RemoveAll();
    // Cancelling while a text is edited ends only the editing and returns, so the selection
    // survives until the next cancel.
    if (ActiveText()) {
        // The edit ends as every other way ends it: the caret stops and an
        // emptied static text goes.
        ActivateText(nullptr);
        InvalidateDocRect(nullptr, false, false);
        return;
    }
    bool changed = false;
    CViewParentIter iter(this, 0);
    while (CPicShape* frame = iter.NextFrame()) {
        for (CPicObj* child = frame->GetFirstChild(); child; child = child->GetNext()) {
            if (child->IsSelected()) {
                child->SetSelected(false);
                changed = true;
            }
        }
    }
    if (changed)
        InvalidateDocRect(nullptr, false, false);
    using orrin::uisupport::CommandHandlerBase;
    const int32_t id = orrin::uisupport::CommandRegistry::Get().CommandIDForName(u"Edit.DeselectAll");
    // The children were deselected directly above; the command chain then lets other handlers drop
    // what they have selected. It is skipped when there is no handler or the command name has no
    // id.
    if (CommandHandlerBase* handler = CommandHandlerBase::GetCurrentCommandHandler(); handler && id != 0)
        handler->CallCommandChain(id);
}

void DrawGradientGuides(CDraw* draw, SHAPE_FILL* fill, const SRECT* rect, int width, const MATRIX* matrix)
{
    if (!draw || !fill || !rect)
        return;
    SHAPE_LINE line;
    ShapeEmptyLine(&line);
    line.thickness = static_cast<int16_t>(std::clamp(width, 0, 0x7fff));
    line.fill.style = SHAPE_FILL::fillSolid;
    line.fill.color.all = 0xFF000000u;
    MATRIX m = fill->matrix;
    // The guide points are in the fill's own space, so the fill's matrix comes first and the given
    // one after it.
    if (matrix)
        MatrixConcat(&m, matrix, &m);
    auto polyline = [&](std::initializer_list<SPOINT> points) {
        PATH path;
        for (const SPOINT& p : points) {
            SPOINT q;
            MatrixTransformPoint(&m, &p, &q);
            PathAddPoint(&path, &q, 0, 0, 8);
        }
        draw->DrawPath(&path, &line, nullptr);
    };
    const SRECT& r = *rect;
    // Three kinds of guide: with bit 0x40 the closed outline of the rectangle, for 0x10 a line
    // along each of its two x edges, for 0x12 a circle with a line across it. Other styles draw
    // nothing.
    if (fill->style & 0x40) {
        polyline({{r.xmin, r.ymin}, {r.xmax, r.ymin}, {r.xmax, r.ymax}, {r.xmin, r.ymax}, {r.xmin, r.ymin}});
    } else if (fill->style == 0x10) {
        polyline({{r.xmin, r.ymin}, {r.xmin, r.ymax}});
        polyline({{r.xmax, r.ymin}, {r.xmax, r.ymax}});
    } else if (fill->style == 0x12) {
        // The circle is built in the fill's space and its points are then mapped one by one, so a
        // stretched or skewed gradient shows an ellipse. The line across joins the points at 0 and
        // 0xB40000, which is 180 degrees in 16.16.
        PATH circle;
        PathMakeCircle(&circle, &r);
        for (int i = 0; i < circle.nPoints; ++i) {
            SPOINT q;
            MatrixTransformPoint(&m, &circle.points[i].pt, &q);
            circle.points[i].pt = q;
        }
        draw->DrawPath(&circle, &line, nullptr);
        const SPOINT centre{0, 0};
        SPOINT a, b;
        PointPolar(16384, 0, &centre, &a);
        PointPolar(16384, 0xB40000, &centre, &b);
        polyline({a, b});
    }
}

// ---------------------------------------------------------------------------
// Tools

void CSketchView::ActivateText(CPicObj* text)
{
    CPicObj* current = ActiveText();
    if (current != text && current) {
        StopBlinkingTextCursor();
        // A static text left empty goes; an empty field stays for its
        // variable.
        auto* old = current->IsPicText() ? static_cast<CPicText*>(current) : nullptr;
        // A length of 1 still counts as empty here.
        if (old && !old->IsEditable() && old->GetLength() <= 1 && GetPage()) {
            // The text is let go as the edited one before it is cleared, so that the resulting
            // report to ObjectCleared no longer finds it as the active text.
            SetEditedText(nullptr);
            TransactionBlock block(GetPage());
            CSketchDoc* doc = GetDocument();
            // While an undo is running, removing the text must not be recorded as a fresh edit, so
            // the transaction is opened as one of kind nothing.
            const bool replaying = doc && doc->IsUndoRunning();
            block.BeginTransaction(replaying ? CDocumentPage::kTransNothing : CDocumentPage::kTransEdit,
                                   TransactionDescriptor(11));
            try {
                old->Clear();
                block.EndTransaction();
            } catch (CException* e) {
                // Exceptions may arrive as a pointer, as a reference or as some other type; each
                // path aborts the transaction, so the block is not left open after a failed Clear.
                block.AbortTransaction(e);
            } catch (CException& e) {
                block.AbortTransaction(&e);
            } catch (...) {
                block.AbortTransaction(nullptr);
            }
        }
    }
    SetEditedText(text);
    if (text && current != text)
        StartBlinkingTextCursor();
    // The edited text's box and handles are drawn into the buffer: the
    // text that ends editing loses them, the one that starts gains them.
    if (current != text)
        InvalidateDocRect(nullptr, false, false);
    // A rich text being edited is shown on a level of its own on the
    // stage, over the page, and goes back into it when editing ends.
    if (current != text && ((current && current->IsPicVeldsparText()) || (text && text->IsPicVeldsparText())))
        TellStageInPlaceLevels();
    // Told on each call, even when the text stays the same, so the tool machine's state follows
    // the last request.
    m_toolMachine->SetTextEditing(text != nullptr);
}

bool CSketchView::IsInActiveArea(SPOINT* point)
{
    if (!point)
        return false;
    SPOINT scroll{0, 0};
    SEV_GetScrollPosition(&scroll);
    MATRIX m = ZoomMatrix();
    // The zoom matrix maps to the whole scrollable content; taking off the scroll position gives
    // client pixels, the space of the point. The point must lie in the visible part of the
    // extents, not merely in the client area.
    m.tx = Clamp32(int64_t{m.tx} - scroll.x);
    m.ty = Clamp32(int64_t{m.ty} - scroll.y);
    SRECT area;
    MatrixTransformRect(&m, &GetExtents(), &area);
    SRECT client;
    SEV_GetClientRect(&client);
    SRECT visible;
    if (!RectIntersect(&area, &client, &visible))
        return false;
    return RectPointIn(&visible, point);
}

bool CSketchView::UpdateCursor(bool, bool)
{
    // Keys released while the view was away are noticed here.
    m_toolMachine->RepairState(false);
    SPOINT pen;
    PenPosition(&pen, true);
    MATRIX toDevice;
    DocToDevice(&toDevice, false, false);
    SPOINT pixel;
    MatrixTransformPoint(&toDevice, &pen, &pixel);
    // Outside the active area no tool sets the cursor, and false leaves the choice to the caller.
    if (!IsInActiveArea(&pixel))
        return false;
    ViewTools* tools = GetViewTools();
    return tools && tools->SetToolCursor(this, &pen);
}

bool CSketchView::ShowPixelGrid()
{
    return ::ShowPixelGrid(this);
}

void CSketchView::DrawToolFeedback(CDraw* draw)
{
    // The tool manager serves whichever view is active, so other views must not draw its feedback
    // over their own page.
    if (!draw || GetActiveSketchView() != this)
        return;
    if (ViewTools* tools = GetViewTools())
        tools->DrawActiveTool(draw);
}
