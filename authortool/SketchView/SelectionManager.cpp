/*
 * Keeps a record of what is selected in the active stage view and tells listeners when it changes.
 * Messages about views, pages, documents, tools and panel focus reach SelectionManager, which
 * stores the new view, page or focus kind and mostly goes on to Update. Update fills a fresh
 * ManagedSelection, compares it with the stored one and broadcasts the result. ManagedSelection
 * measures by walking the view's frames and remembers which of them held selected things, so that
 * a drag can measure just those again. Views and documents are held as plain pointers, so the
 * unlink messages must clear them.
 */
#include "SketchView/SelectionManager.h"

#include "SketchView/MeasureRestorer.h"
#include "SketchView/SketchView.h"
#include "Geometry/Shape.h"
#include "Geometry/ShapeMerge.h"
#include "Geometry/ShapeSelect.h"
#include "History/Undo.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/MotionPathShape.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicShape.h"
#include "ksadocmodel/messaging/src/Messages.h"
#include "orrin/Commands.h"
#include "AppMessages/AppDocuments.h"
#include "AppMessages/ApplicationViews.h"
#include "AppMessages/Messages.h"

namespace tarvel {

namespace {

constexpr int kAllFramesBounds = 16000;

SRECT EmptyRect()
{
    SRECT r;
    RectSetEmpty(&r);
    return r;
}

} // namespace

// ---------------------------------------------------------------------------
// ManagedSelection

ManagedSelection::ManagedSelection() : bounds(EmptyRect())
{
    MatrixIdentity(&matrix);
}

// The results of the frame walk (selectedFrames and the walked fields) are left out, so two equal
// selections can come from different walks; Update copies those fields itself. The matrix does
// count: after a drag the stored one differs from the identity of a fresh selection, and the next
// Update then reports a change.
bool ManagedSelection::operator==(const ManagedSelection& other) const
{
    return selected == other.selected && view == other.view && document == other.document &&
           transformCount == other.transformCount && RectEqual(&bounds, &other.bounds) &&
           shapeSelection == other.shapeSelection && transformObject == other.transformObject &&
           focusKind == other.focusKind && frame == other.frame && frameSelection == other.frameSelection &&
           MatrixEqual(&matrix, &other.matrix);
}

namespace {

// One switch for the whole process, shared by every ManagedSelection. Off, UpdateMovedSelection
// refuses and each move walks all frames.
bool remeasuresOnlySelectedFrames = true;

} // namespace

void ManagedSelection::SetRemeasuresOnlySelectedFrames(bool on)
{
    remeasuresOnlySelectedFrames = on;
}

bool ManagedSelection::RemeasuresOnlySelectedFrames()
{
    return remeasuresOnlySelectedFrames;
}

// Clears everything but the view, the focus kind and the matrix before measuring. That includes
// the frame selection, so UpdateFrameSelection has to run after this and not before. Without a
// view the selection stays empty with a transformCount of 0.
void ManagedSelection::UpdateStageSelection(bool useMatrix)
{
    selected.clear();
    transformCount = 0;
    shapeSelection = false;
    transformObject = nullptr;
    bounds = EmptyRect();
    frame = nullptr;
    document = nullptr;
    frameSelection.Clear();
    selectedFrames.clear();
    walkedFrames = false;
    walkedKeyed = false;
    if (!view)
        return;
    document = view->GetDocument();
    selected = view->GetSelectedStageObjects();
    int count = 0;
    // The walk can set shapeSelection to true but does not set it to false, hence the reset above.
    transformObject = GetXFormObj(&bounds, &count, &shapeSelection, useMatrix ? &matrix : nullptr);
    FinishStageSelection(count);
}

// Measures the frames of the last walk again with the current matrix. False means that nothing was
// touched and the caller has to do the full walk: the walk was made for another view, frame or
// document, there was none, or text is being edited.
bool ManagedSelection::UpdateMovedSelection()
{
    if (!remeasuresOnlySelectedFrames || !view || !walkedFrames || walkedView != view ||
        walkedFrame != view->ActiveFrame() || document != view->GetDocument() || view->ActiveText())
        return false;
    // The measuring moves the objects there and back, which the change
    // clock counts: the frames found go on holding the selection after it
    // when nothing else moved the clock since the walk.
    const bool keyStands = walkedKeyed && walkedKey == view->CurrentSelectionWalkKey();
    // The selected objects, the document and the list of frames are kept, since a move changes
    // where things are and not which are selected.
    transformCount = 0;
    shapeSelection = false;
    transformObject = nullptr;
    bounds = EmptyRect();
    frame = nullptr;
    frameSelection.Clear();
    SRECT unionRect = EmptyRect();
    int count = 0;
    CPicObj* result = nullptr;
    for (CPicShape* frameShape : selectedFrames)
        MeasureFrame(frameShape, &matrix, &unionRect, &count, &shapeSelection, &result);
    bounds = unionRect;
    transformObject = result;
    FinishStageSelection(count);
    // If the key was already out of date it stays unusable, and ViewSelectionBounds then lets the
    // view find the frames itself. If it was good, it is read again, because the measuring above
    // has moved the clock.
    walkedKeyed = keyStands;
    if (keyStands)
        walkedKey = view->CurrentSelectionWalkKey();
    return true;
}

void ManagedSelection::ViewSelectionBounds(CSketchView* onView, SRECT* out) const
{
    if (!onView) {
        *out = EmptyRect();
        return;
    }
    // The frames are handed over just when they were found in this same view and their key is
    // usable; the view gets that key along with them.
    if (walkedFrames && walkedKeyed && walkedView == onView)
        onView->SelectionBounds(out, selectedFrames, walkedKey);
    else
        onView->SelectionBounds(out, false);
}

// Settles what a walk left open. With a view, transformCount ends as at least 1, even when nothing
// is selected, so a count of 0 tells that there was no view.
void ManagedSelection::FinishStageSelection(int count)
{
    transformCount = count;
    if (transformCount == 0) {
        // Text being edited is not walked, so it arrives here with a count of 0 and becomes the
        // transform object itself.
        if (!transformObject && view->ActiveText())
            transformObject = view->ActiveText();
        if (transformObject) {
            transformObject->GetFrame(&bounds, kAllFramesBounds);
            if (RectIsEmpty(&bounds))
                bounds = SRECT{0, 0, 0, 0};
        }
        transformCount = 1;
    }
    // When only parts of shapes were measured the walk names no object, and the first selected
    // stage object stands in.
    if (!transformObject && !selected.empty())
        transformObject = selected.front();
}

// Returns the last selected object or motion path met, not the first, and null when only shape
// parts are selected. During text editing it returns before the walk, with a count of 0.
CPicObj* ManagedSelection::GetXFormObj(SRECT* outBounds, int* count, bool* outShapeSelection, const MATRIX* m)
{
    *outBounds = EmptyRect();
    if (!view)
        return nullptr;
    if (view->ActiveText()) {
        *count = 0;
        return nullptr;
    }
    SRECT unionRect = EmptyRect();
    int counted = 0;
    CPicObj* result = nullptr;
    selectedFrames.clear();
    walkedFrames = false;
    walkedKeyed = false;
    CViewParentIter frames(view, 0);
    while (CPicShape* frameShape = frames.NextFrame()) {
        // A frame is kept for later moves as soon as it holds something selected, even if that
        // added nothing to the bounds.
        if (MeasureFrame(frameShape, m, &unionRect, &counted, outShapeSelection, &result))
            selectedFrames.push_back(frameShape);
    }
    walkedFrames = true;
    walkedView = view;
    // Kept so that UpdateMovedSelection can tell when the view has gone to another frame, where
    // these frame shapes no longer apply.
    walkedFrame = view->ActiveFrame();
    // Read after the walk: measuring moved objects (with `m`) moves the
    // clock but selects nothing.
    walkedKey = view->CurrentSelectionWalkKey();
    walkedKeyed = true;
    *outBounds = unionRect;
    *count = counted;
    return result;
}

// Adds one frame's share to the running union, count and result, so the caller must have
// initialised them. The selected parts of the frame's shape count as one however many they are:
// such parts and two selected children add 3. The matrix is applied to the children alone.
bool ManagedSelection::MeasureFrame(CPicShape* frameShape, const MATRIX* m, SRECT* unionRect, int* counted,
                                    bool* outShapeSelection, CPicObj** result)
{
    bool any = false;
    SHAPE* shape = &frameShape->shape;
    if (ShapeHasSelection(shape)) {
        any = true;
        SRECT tight = EmptyRect();
        SRECT withStrokes = EmptyRect();
        ShapeBounds(shape, 1, &tight, &withStrokes);
        // Selected parts without any extent add no bounds and no count, yet the frame still
        // reports that it holds a selection.
        if (!RectIsEmpty(&withStrokes)) {
            // Shape units to twips, then 8 twips of room round the parts.
            RectShift(&withStrokes, -shapeUnitShift);
            RectInset(-8, &withStrokes);
            RectUnion(unionRect, &withStrokes, unionRect);
            *outShapeSelection = true;
            ++*counted;
        }
    }
    // A selected motion path of the frame, over all its frames.
    if (CPicFrame* key = frameShape->GetCPicFramePtr())
        if (CMotionPathShape* path = key->GetMotionPathShape(); path && path->IsSelected()) {
            any = true;
            SRECT r = EmptyRect();
            path->GetFrame(&r, kAllFramesBounds);
            RectUnion(unionRect, &r, unionRect);
            ++*counted;
            *result = path;
        }
    // The children come last, so a selected child replaces the motion path as the result, and a
    // later child replaces an earlier one.
    for (CPicObj* child = frameShape->GetFirstChild(); child; child = child->GetNext()) {
        if (!child->IsSelected())
            continue;
        any = true;
        SRECT r = EmptyRect();
        GetMoviedObjFrame(child, m, &r);
        RectUnion(unionRect, &r, unionRect);
        ++*counted;
        *result = child;
    }
    return any;
}

// Gives the object's bounds as they would be after applying `m`. Without a matrix the object is
// measured where it stands.
void ManagedSelection::GetMoviedObjFrame(CPicObj* object, const MATRIX* m, SRECT* out)
{
    *out = EmptyRect();
    if (!object || !view)
        return;
    const int active = view->ActiveFrame();
    MeasureRestorer restore(object);
    if (!m) {
        object->GetFrame(out, active);
        return;
    }
    MATRIX inverse;
    MatrixInvert(m, &inverse);
    // An object with 3D inside is not moved; its present rectangle is transformed instead.
    if (object->Has3DInside(true, false)) {
        SRECT r = EmptyRect();
        object->GetFrame(&r, active);
        MatrixTransformRect(m, &r, out);
        return;
    }
    restore.Detach();
    MATRIX forward = *m;
    // The object is really moved, measured and moved back, since its own bounds can be tighter
    // than a transformed rectangle: a circle 100 wide turned by 45 degrees is still 100 wide,
    // while its turned rectangle spans about 141. Both calls must pass the same flags, so that the
    // inverse undoes what the first one did.
    object->Transform(&forward, view->EditMultiple(), view->GetStagePlayer(false) != nullptr);
    object->GetFrame(out, active);
    object->Transform(&inverse, view->EditMultiple(), view->GetStagePlayer(false) != nullptr);
}

// Sets `frame` only when the selected range lies in one layer and within one key frame's span.
// Without a selected range, `frame` becomes null and frameSelection keeps its value.
void ManagedSelection::UpdateFrameSelection()
{
    if (!view) {
        frame = nullptr;
        return;
    }
    frame = nullptr;
    CFrameSelection rect;
    if (!view->GetRectSelection(&rect))
        return;
    frameSelection = rect;
    if (!rect.layer || rect.layerCount != 1)
        return;
    CPicFrame* first = rect.layer->FindFrame(rect.firstFrame);
    // The range includes its first frame, hence the minus 1: from frame 5 with a count of 3,
    // frames 5 and 7 are looked up, and both must lead to the same CPicFrame.
    CPicFrame* last = rect.layer->FindFrame(rect.firstFrame + rect.frameCount - 1);
    if (first && first == last)
        frame = first;
}

// ---------------------------------------------------------------------------
// SelectionManager

namespace {

SelectionManager::Sources& InstalledSources()
{
    // First used while the SelectionManager constructor runs, or earlier, this static is complete
    // before the instance is and so is destroyed after it. The destructor can therefore still read
    // the sources.
    static SelectionManager::Sources sources;
    return sources;
}

} // namespace

void SelectionManager::SetSources(const Sources& sources)
{
    InstalledSources() = sources;
}

SelectionManager* SelectionManager::GetInstance()
{
    static std::unique_ptr<SelectionManager> instance(new SelectionManager);
    // Done on every call, so that whoever asks for the manager also brings its registrations up to
    // date. On the first call this follows the constructor's own attaching, so attaching twice has
    // to be harmless.
    instance->AttachToSources();
    return instance.get();
}

SelectionManager::SelectionManager()
{
    using namespace kestopro::messaging;
    AttachToSources();
    GetToolModifyingObjectBroadcaster().AddListener(*this);
    GetUnlinkKsDocumentMessageBroadcaster().AddListener(*this);
    GetUnlinkSketchViewBroadcaster().AddListener(*this);
    GetNewActivePageBroadcaster().AddListener(*this);
    ksadocmodel::messaging::GetSelectionChangedMessageBroadcaster().AddListener(*this);
    GetSetTimelineHasFocusBroadcaster().AddListener(*this);
}

// The application, its panel workspace and the tool manager are made anew
// by a second start in one process (each test of a window program), the
// tool manager also by a reload: the manager listens to the ones there are
// now, those that went took its registration with them.
void SelectionManager::AttachToSources()
{
    const Sources& sources = InstalledSources();
    if (applicationviews::Attach(*this)) {
        m_registeredWithApp = true;
        CSketchView* view = applicationviews::ViewInFront();
        // Attached after a drawing was shown (its panel opened later), the
        // selection starts from the stage view already active: that view's
        // announcement came before this listener. The first update (the
        // panel's request for the recent selection) reads its selection.
        m_selection.view = view;
        m_currentPage = view ? view->GetPage() : nullptr;
    }
    if (sources.attachToWorkspace && sources.attachToWorkspace(*this))
        m_registeredWithWorkspace = true;
    if (auto* tools = GetViewTools() ? GetViewTools()->ActiveToolBroadcaster(false) : nullptr) {
        // The manager is a listener for many kinds of message; the reference picks the base for
        // tool changes, whose registration is the one asked about.
        orrin::messaging::Listener<const ActiveToolChangedMessage&>& toolListener = *this;
        if (!toolListener.IsListeningTo(*tools)) {
            tools->AddListener(*this);
            m_registeredWithTools = true;
        }
    }
}

SelectionManager::~SelectionManager()
{
    using namespace kestopro::messaging;
    const Sources& sources = InstalledSources();
    // These three registrations depend on what existed at the time, so each has its flag. The six
    // below are made unconditionally by the constructor and need none.
    if (m_registeredWithApp)
        applicationviews::Detach(*this);
    if (m_registeredWithWorkspace && sources.detachFromWorkspace)
        sources.detachFromWorkspace(*this);
    if (m_registeredWithTools) {
        if (auto* tools = GetViewTools() ? GetViewTools()->ActiveToolBroadcaster(false) : nullptr)
            tools->RemoveListener(*this);
    }
    GetToolModifyingObjectBroadcaster().RemoveListener(*this);
    GetUnlinkKsDocumentMessageBroadcaster().RemoveListener(*this);
    GetUnlinkSketchViewBroadcaster().RemoveListener(*this);
    GetNewActivePageBroadcaster().RemoveListener(*this);
    ksadocmodel::messaging::GetSelectionChangedMessageBroadcaster().RemoveListener(*this);
    GetSetTimelineHasFocusBroadcaster().RemoveListener(*this);
}

// Reads the selection anew and broadcasts it when it differs from the stored one. With `force` it
// broadcasts in any case, and the message then says whether anything changed.
void SelectionManager::Update(bool force)
{
    // The panels that follow the selection ask it many questions: as one
    // pass they share one walk of the view's frames while nothing changes
    // (on a page of thousands of layers each walk is felt).
    orrin::uisupport::EnablementPass pass;
    ManagedSelection fresh;
    // The view and the focus kind are inputs and are carried over; all the rest is read from the
    // view. The matrix stays the identity, so a finished drag leaves nothing behind.
    fresh.view = m_selection.view;
    fresh.focusKind = m_selection.focusKind;
    fresh.UpdateStageSelection(false);
    fresh.UpdateFrameSelection();
    // The focus kind is stored before the update that tells it, so it is
    // compared with the one last broadcast.
    const bool same = fresh == m_selection && fresh.focusKind == m_broadcastFocusKind;
    if (!same) {
        m_selection = fresh;
    } else {
        // The frames of this walk, which a move measures again.
        m_selection.selectedFrames.swap(fresh.selectedFrames);
        m_selection.walkedView = fresh.walkedView;
        m_selection.walkedFrame = fresh.walkedFrame;
        m_selection.walkedFrames = fresh.walkedFrames;
        m_selection.walkedKey = fresh.walkedKey;
        m_selection.walkedKeyed = fresh.walkedKeyed;
        if (!force)
            return;
    }
    Broadcast(same);
}

void SelectionManager::Broadcast(bool unchanged)
{
    SelectionOrFocusChangedMessage message;
    message.view = m_selection.view;
    message.selected = m_selection.selected;
    message.transformObject = m_selection.transformObject;
    message.frame = m_selection.frame;
    message.frameSelection = m_selection.frameSelection;
    message.focusKind = m_selection.focusKind;
    message.bounds = m_selection.bounds;
    message.unchanged = unchanged;
    // Noted before the broadcast, so a listener that causes another Update from within it does not
    // set off a second broadcast for the same focus kind.
    m_broadcastFocusKind = m_selection.focusKind;
    m_selectionOrFocus.BroadcastMessage(message);
}

void SelectionManager::SetActiveView(CSketchView* view)
{
    // The tool manager may come after this manager (or be made anew): a
    // stage view's activation is where the active tool's changes are
    // followed from on.
    if (auto* tools = GetViewTools() ? GetViewTools()->ActiveToolBroadcaster(false) : nullptr) {
        orrin::messaging::Listener<const ActiveToolChangedMessage&>& toolListener = *this;
        if (!toolListener.IsListeningTo(*tools)) {
            tools->AddListener(*this);
            m_registeredWithTools = true;
        }
    }
    // The view and its page must be stored before Update, which reads its selection through the
    // stored view. A null view is allowed and gives an empty selection.
    m_selection.view = view;
    m_currentPage = view ? view->GetPage() : nullptr;
    Update(false);
}

void SelectionManager::ListenToMessage(const kestopro::DocumentViewActivationChangedMessage& message)
{
    // A Test Movie window in front leaves the selection of the drawing as
    // it was: the panels showing it keep it.
    if (applicationviews::ShowsMovie(message))
        return;
    SetActiveView(applicationviews::ActivatedView(message));
}

void SelectionManager::ListenToMessage(const kestopro::messaging::NewActivePageMessage& message)
{
    // Page changes in other views are ignored; their page is picked up when SetActiveView makes
    // them the active one.
    if (message.view != m_selection.view)
        return;
    m_currentPage = message.page;
    Update(false);
}

void SelectionManager::ListenToMessage(const ksadocmodel::messaging::SelectionChangedMessage& message)
{
    if (message.page != m_currentPage)
        return;
    Update(false);
    // Sent even when Update found nothing different and stayed silent.
    m_actionscriptContainer.BroadcastMessage(ActionscriptContainerSelectionChangedMessage{});
}

void SelectionManager::ListenToMessage(const pellowhost::PellowTabPanelFocusChangedMessage& message)
{
    const Sources& sources = InstalledSources();
    // With no callback installed, or for a panel it does not know, the focus kind remains as it
    // was.
    const FocusedPanel panel = sources.focusedPanel ? sources.focusedPanel(message) : FocusedPanel::kNone;
    if (panel == FocusedPanel::kNone)
        return;
    const int32_t old = m_selection.focusKind;
    int32_t kind = kFocusOther;
    switch (panel) {
    case FocusedPanel::kTimeline:
        kind = kFocusTimeline;
        break;
    case FocusedPanel::kProperties:
        // Entering the properties keeps the kind of the place the user came from: timeline, then
        // properties is still the timeline.
        kind = old;
        break;
    case FocusedPanel::kTools:
        kind = kFocusTools;
        break;
    case FocusedPanel::kActions:
        // The actions panel keeps a timeline focus but no other: coming from the stage, the kind
        // becomes kFocusOther.
        kind = old == kFocusTimeline ? kFocusTimeline : kFocusOther;
        break;
    case FocusedPanel::kStage:
        kind = kFocusStage;
        break;
    default:
        kind = kFocusOther;
        break;
    }
    m_selection.focusKind = kind;
    // A change to kFocusOther is stored without an update. Going from the stage to another panel
    // and back therefore broadcasts nothing if the selection is the same, because the kind last
    // broadcast is still the stage.
    if (kind != kFocusOther && kind != old)
        Update(false);
}

void SelectionManager::ListenToMessage(const TimelineFocusChangedMessage& message)
{
    if (!message.gained)
        return;
    const bool was = m_selection.focusKind == kFocusTimeline;
    m_selection.focusKind = kFocusTimeline;
    if (!was)
        Update(true);
    // Read again even if the timeline already had the focus, as the selected frames may have
    // changed without a focus change. In that case only the container message below goes out.
    m_selection.UpdateFrameSelection();
    m_actionscriptContainer.BroadcastMessage(ActionscriptContainerSelectionChangedMessage{});
}

void SelectionManager::ListenToMessage(const SetTimelineHasFocusMessage& message)
{
    // Only a focus still held by the timeline is given up; a panel that has taken it meanwhile
    // keeps it. Listeners learn of this with the next Update.
    if (!message.focus && m_selection.focusKind == kFocusTimeline)
        m_selection.focusKind = kFocusOther;
}

void SelectionManager::ListenToMessage(const RequestRecentSelectionChangeMessage&)
{
    // Forced, because whoever asks needs an answer even when the selection is the same as before.
    Update(true);
}

void SelectionManager::ListenToMessage(const ActiveToolChangedMessage&)
{
    Update(true);
}

void SelectionManager::ListenToMessage(const kestopro::messaging::ToolModifyingObjectMessage& message)
{
    if (message.ignore)
        return;
    // Stored first, since both ways of measuring below read the matrix from the selection.
    m_selection.matrix = message.matrix;
    // A move in a document untouched since the last one measures again
    // only the frames found holding the selection.
    if (!message.documentUntouched || !m_selection.UpdateMovedSelection())
        m_selection.UpdateStageSelection(true);
    // During a drag just the bounds are sent, not the whole selection. The matrix goes with them,
    // so that a listener knows which move they belong to.
    m_bounds.BroadcastMessage(SelectionBoundsChangedMessage{m_selection.bounds, message.matrix});
}

void SelectionManager::ListenToMessage(const kestopro::messaging::UnlinkKsDocumentMessage& message)
{
    if (!m_selection.document || kestopro::appdocuments::DrawingOf(message.document) != m_selection.document)
        return;
    m_currentPage = nullptr;
    // With the view cleared, Update builds an empty selection without touching the document that
    // is going, and tells the listeners to let go of it.
    m_selection.view = nullptr;
    Update(false);
}

void SelectionManager::ListenToMessage(const UnlinkSketchViewMessage& message)
{
    // Another view of the same document may be closed without disturbing the selection shown.
    if (message.view != m_selection.view)
        return;
    m_currentPage = nullptr;
    m_selection.view = nullptr;
    Update(false);
}

} // namespace tarvel
