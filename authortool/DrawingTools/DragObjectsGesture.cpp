#include "DrawingTools/SelectionGestures.h"

#include <algorithm>

#include "Cursor/KsCursor.h"
#include "AppFramework/SketchDoc.h"
#include "AppFramework/SketchDocHistory.h"
#include "SketchView/SketchView.h"
#include "DrawingTools/GESTURE.h"
#include "AppMessages/ToolMessages.h"
#include "Geometry/DrawingAssistant.h"
#include "Geometry/ShapeSelect.h"
#include "History/TransactionDescriptor.h"
#include "History/Undo.h"
#include "ObjectStore/FrameSelection.h"
#include "ObjectStore/MorphHint.h"
#include "ObjectStore/MotionTransform.h"
#include "ObjectStore/PicUpdate.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/StagePlayer.h"
#include "Renderer/Draw.h"
#include "FrameMotion/FrameMotion.h"

namespace {

constexpr int kEditMove = 175;
constexpr int kEditDuplicate = 29;
constexpr int kEditTrialMove = 184;
constexpr int kMoveKindEdit = 256;

SPOINT Add(SPOINT a, SPOINT b) { return SPOINT{a.x + b.x, a.y + b.y}; }
SPOINT Sub(SPOINT a, SPOINT b) { return SPOINT{a.x - b.x, a.y - b.y}; }

int32_t RoundToPixel(int32_t v)
{
    SPOINT p{v, 0}, out{0, 0};
    SnapToPixel(false, 20, &p, &out);
    return out.x;
}

bool dragRedrawsWholeView = false;

// The newest step taken back alone. Edit > Undo takes the phantom steps
// recorded before it too, among them the drag's lift of the selected parts,
// which a trial step's undo must leave.
void UndoNewestStep(CSketchView* view)
{
    view->ClearSelProxy();
    CSketchDoc* doc = view->GetDocument();
    CUndoTransaction* step = doc ? HistoryOf(*doc).GetCurrentUndo() : nullptr;
    CDocumentPage* page = step ? step->GetPage() : nullptr;
    if (!page)
        return;
    IStagePlayer* player = view->GetStagePlayer(false);
    if (player)
        player->AllowRefresh(false, false, false);
    page->Undo();
    if (IStagePlayer* now = view->GetStagePlayer(false)) {
        if (now == player)
            now->AllowRefresh(true, false, false);
        now->RefreshChangedObjects(true, nullptr, false);
    }
}

// Room around a moved selection for its handles, the transformation
// point's circle and the snap marker, in screen pixels.
constexpr int32_t kShownMarginPixels = 8;

SRECT MovedBy(SRECT r, SPOINT d)
{
    if (!RectIsEmpty(&r))
        RectOffset(d.x, d.y, &r);
    return r;
}

SRECT PointArea(SPOINT p)
{
    return SRECT{p.x, p.x, p.y, p.y};
}

// Where a moved selection shows with the move `d` (document coordinates):
// its bounds, a single object's transformation point (it may lie outside
// them and moves with the object) and the snap marker at the dragged point,
// grown by the room for handles.
SRECT ShownSelectionArea(CSketchView* view, const SRECT& selectionBounds, SPOINT d, CPicObj* single,
                         const MATRIX& singleMatrix, SPOINT current)
{
    SRECT area;
    RectSetEmpty(&area);
    if (!view || RectIsEmpty(&selectionBounds))
        return area;
    area = MovedBy(selectionBounds, d);
    if (single) {
        SPOINT centre{0, 0};
        single->GetXformCenter(&centre);
        SPOINT placed{0, 0};
        MatrixTransformPoint(&singleMatrix, &centre, &placed);
        const SRECT point = MovedBy(PointArea(placed), d);
        RectUnion(&area, &point, &area);
    }
    const SRECT marker = PointArea(current);
    RectUnion(&area, &marker, &area);
    const int64_t margin = int64_t{kShownMarginPixels} * std::max<int32_t>(1, view->GetPixelSize());
    auto grow = [](int32_t v, int64_t by) {
        constexpr int64_t limit = int64_t{ObjectDragger::kCoordinateLimit} * 4;
        return static_cast<int32_t>(std::clamp<int64_t>(v + by, -limit, limit));
    };
    return SRECT{grow(area.xmin, -margin), grow(area.xmax, margin), grow(area.ymin, -margin),
                 grow(area.ymax, margin)};
}

} // namespace

void SetDragRedrawsWholeView(bool whole)
{
    dragRedrawsWholeView = whole;
}

bool DragRedrawsWholeView()
{
    return dragRedrawsWholeView;
}

// ---------------------------------------------------------------------------
// ObjectDragger

ObjectDragger::ObjectDragger(CSketchView* v, SPOINT point) : view(v), startPoint(point), current(point), grip(point),
                                                              lastPoint(point)
{
    MatrixIdentity(&moveMatrix);
    MatrixIdentity(&inPlaceMatrix);
    MatrixIdentity(&inPlaceInverse);
    selectionBounds = SRECT{rectEmptyValue, rectEmptyValue, rectEmptyValue, rectEmptyValue};
    if (!view)
        return;
    // The hints go with the selected edges they sit on, found while the
    // edges are still in the drawing.
    if (CPicLayer* layer = view->ActiveLayer()) {
        hintFrame = layer->FindFrame(view->ActiveFrame());
        movingHints = LocateMovingHints(hintFrame, true);
    }
    LiftSelectedParts();
    inPlaceMatrix = view->GetInPlaceMatrix();
    MatrixInvert(&inPlaceMatrix, &inPlaceInverse);
    view->SelectionBounds(&selectionBounds, false);
    snapDistance = view->GetPixelSize() * gAssistant.drag;
    // The grip: a corner, side middle or centre of the selection near the
    // press point follows the pointer instead of the press point.
    if (snapDistance > 0) {
        SNAP_CONTEXT c{};
        SnapInit(&c, &grip, snapDistance * 4);
        c.onlySelected = true;
        c.skipRectCentre = DoPixelSnapping(view);
        if (!RectIsEmpty(&selectionBounds))
            SnapTestRect(&c, kSnapRankVertex, &selectionBounds);
        if (c.bestRank <= kSnapRankEdge) {
            grip = c.bestPoint;
            gripOffset = Sub(grip, startPoint);
            gripSnapped = true;
        } else if (c.bestRank < kSnapRankNone) {
            gripSnapped = true;
        }
    }
    objectSnap.referencePoint = grip;
    objectSnap.maxDistance = 10 * view->GetPixelSize();
    SnapToObjects(view, &objectSnap, 0);
    if (objectSnap.found && !gripSnapped)
        gripSnapped = true;
    selectedObjects = view->GetSelectedStageObjects();
    cachedSymbols.Collect(selectedObjects);
    for (CPicObj* object : selectedObjects)
        has3D = has3D || object->HasMatrix3D();
    // A motion tween's key object moves: the span's state from now is what
    // the move's step restores.
    CViewParentIterBU frames(view, 0);
    while (CPicShape* frame = frames.NextFrame()) {
        CPicFrame* key = frame->GetCPicFramePtr();
        if (!key || !key->IsMotionObject())
            continue;
        for (CPicObj* child = key->GetFirstChild(); child && !motionFrame; child = child->GetNext())
            if (child->IsSelected())
                motionFrame = key;
        if (motionFrame) {
            motionUndo = motionFrame->GetUndoItem();
            break;
        }
    }
}

void ObjectDragger::LiftSelectedParts()
{
    // The selected parts of the frames' drawings are lifted into objects of
    // their own, so that they move as objects and the rest of each drawing
    // stays (on the live stage a frame's drawing is one display object). The
    // release merges them down again, or takes the lift back when nothing
    // moved.
    if (!view->HasSelectedDrawingParts())
        return;
    CSketchDoc* doc = view->GetDocument();
    CUndoTransaction* before = doc ? HistoryOf(*doc).GetCurrentUndo() : nullptr;
    const bool modified = doc && doc->IsModified();
    view->ExtractSelection(true, nullptr, false);
    CUndoTransaction* after = doc ? HistoryOf(*doc).GetCurrentUndo() : nullptr;
    if (after != before) {
        liftStep = after;
        modifiedBeforeLift = modified;
    }
}

void ObjectDragger::TakeBackLift()
{
    CSketchDoc* doc = view && liftStep ? view->GetDocument() : nullptr;
    // Only while it is the newest step: a move recorded after it keeps it.
    if (doc && HistoryOf(*doc).GetCurrentUndo() == liftStep) {
        UndoNewestStep(view);
        DropRedoSteps(view);
        view->InvalidateDocRect(nullptr, false, false);
        // The drawing is as it was, and so is its unsaved state: a drag that
        // moved nothing does not mark a saved document changed.
        if (!modifiedBeforeLift && doc->IsModified())
            doc->SetModifiedFlag(false, true);
    }
    liftStep = nullptr;
}

ObjectDragger::~ObjectDragger()
{
    CPicFrame::FreeUndoItem(motionUndo);
    DeleteMovingHints(&movingHints);
}

void ObjectDragger::SaveMotionUndo()
{
    if (!motionFrame)
        return;
    if (inTrial || !motionUndo) {
        motionFrame->SaveUndo();
        return;
    }
    motionFrame->SaveUndo(motionUndo);
    // Taken when it heads the open step's items.
    if (CUndoTransaction::theUndo && CUndoTransaction::theUndo->m_items == motionUndo)
        motionUndo = nullptr;
}

SPOINT ObjectDragger::ClampDelta(const SRECT& bounds, SPOINT d)
{
    constexpr int64_t limit = kCoordinateLimit;
    auto clampAxis = [](int64_t lo, int64_t hi, int64_t v) {
        // The moved side stays within the limit on either end.
        if (hi + v > limit)
            v = limit - hi;
        if (lo + v < -limit)
            v = -limit - lo;
        return static_cast<int32_t>(std::clamp<int64_t>(v, -2 * limit, 2 * limit));
    };
    if (RectIsEmpty(&bounds))
        return SPOINT{static_cast<int32_t>(std::clamp<int64_t>(d.x, -limit, limit)),
                      static_cast<int32_t>(std::clamp<int64_t>(d.y, -limit, limit))};
    return SPOINT{clampAxis(bounds.xmin, bounds.xmax, d.x), clampAxis(bounds.ymin, bounds.ymax, d.y)};
}

bool ObjectDragger::OnlyMotionSpansSelected() const
{
    CFrameSelectionList* frames = view ? view->GetFrameSelectionList() : nullptr;
    return frames && frames->HasAllMotionObjectSelection();
}

void ObjectDragger::DragUpdate(SPOINT point, bool option, bool shift)
{
    if (!view)
        return;
    // Motion tweens alone are never copied.
    if (copyAllowed && OnlyMotionSpansSelected())
        copyAllowed = false;
    // Moves of a twip or less are jitter.
    if (updated && std::llabs(int64_t{point.x} - lastPoint.x) <= 1 && std::llabs(int64_t{point.y} - lastPoint.y) <= 1)
        return;
    updated = true;
    lastPoint = point;
    cachedSymbols.Drop();

    SPOINT p = point;
    if (shift) {
        SPOINT constrained{0, 0};
        ConstrainPoint45(&startPoint, &point, &constrained);
        p = constrained;
    }
    current = Add(p, gripOffset);

    // A drag that leaves the document alone until the release gathers what
    // it snaps and lines up to once (again only if the document changed).
    const bool align = DoSnapAlign(view);
    const bool alignAsked = (align || ShowSnapAlignGuides(view)) && !RectIsEmpty(&selectionBounds);
    const bool gather = !livePreview && SnapGatheredTargetsOn();
    if (gather && (SnapOn() || alignAsked)) {
        if (!gatheredAlign)
            gatheredAlign = std::make_unique<SnapAlignTargets>();
        // The snap gathering now holds for the view: its frames are those
        // the snap-align targets are gathered over.
        if (gatheredSnap.Refresh(view) || !gatheredAlignHeld) {
            view->GatherSnapAlignTargets(gatheredAlign.get(), gatheredSnap.FramesMet());
            gatheredAlignHeld = true;
        }
    }

    if (SnapOn()) {
        SnapInit(&snapContext, &current, snapDistance);
        if (snapDistance > 0) {
            snapContext.skipSelected = !option;
            if (gather)
                SnapTestViewGathered(&snapContext, view, &gatheredSnap);
            else
                SnapTestView(&snapContext, view);
            if (SnapOnObjects())
                SnapTestAxis(&snapContext, kSnapRankAlign, &grip);
        }
        if (snapContext.bestRank < kSnapRankNone)
            current = snapContext.bestPoint;
    }

    view->ClearSnapAlignGuide();
    if (alignAsked) {
        SPOINT adjust{0, 0};
        view->GetSnapAlignDelta(selectionBounds, Sub(current, grip), &adjust, gather ? gatheredAlign.get() : nullptr);
        if (align)
            current = Add(current, adjust);
    }

    const bool pixels = DoPixelSnapping(view);
    if (pixels) {
        SPOINT mapped{0, 0}, snapped{0, 0};
        MatrixTransformPoint(&inPlaceMatrix, &current, &mapped);
        SnapToPixel(false, 20, &mapped, &snapped);
        MatrixTransformPoint(&inPlaceInverse, &snapped, &current);
    }

    SPOINT d = Sub(current, grip);
    if (pixels) {
        if (!gripSnapped) {
            d = SPOINT{RoundToPixel(d.x), RoundToPixel(d.y)};
        } else if (objectSnap.found) {
            const SPOINT exact = d;
            if (objectSnap.horizontal || objectSnap.vertical || objectSnap.oblique)
                d = SPOINT{RoundToPixel(d.x), RoundToPixel(d.y)};
            if (objectSnap.horizontal)
                d.y = exact.y;
            if (objectSnap.vertical)
                d.x = exact.x;
        }
    }
    delta = ClampDelta(selectionBounds, d);
    MatrixIdentity(&moveMatrix);
    moveMatrix.tx = delta.x;
    moveMatrix.ty = delta.y;

    if (!RectIsEmpty(&selectionBounds)) {
        SRECT moved = selectionBounds;
        RectOffset(delta.x, delta.y, &moved);
        view->Track(&moved);
    }

    // The panels that follow the selection hear of the move while the
    // document shows the selection where it started (the last trial step
    // taken back), so they add the move once.
    kestopro::messaging::ToolModifyingObjectMessage moving{moveMatrix, point, has3D, true};
    if (!livePreview) {
        moving.documentUntouched = movedUntouched;
        movedUntouched = true;
        const CSketchView::OwnMove ownMove = view->OwnMoveBegins();
        kestopro::messaging::GetToolModifyingObjectBroadcaster().BroadcastMessage(moving);
        // The panels took their measuring of the move back: what the drag
        // gathered and the view's selection walks stand for the next move.
        gatheredSnap.KeepThroughOwnMove(view);
        view->KeepSelectionWalksThroughOwnMove(ownMove);
        return;
    }
    // A plain move after a plain move redraws where the selection was and
    // is now. The first move (symbols drawn from cached bitmaps till now),
    // a copy or the move after one, a tween's key object, shape hints, 3D
    // placement, a move after one put on a target, and a large area redraw
    // the whole view.
    const bool copy = option && copyAllowed;
    const SRECT shownNow = TrialShownArea(delta);
    trialRedrawsPart = false;
    if (!DragRedrawsWholeView() && !copy && !motionFrame && !movingHints && !has3D && !RectIsEmpty(&trialShown) &&
        !RectIsEmpty(&shownNow)) {
        RectUnion(&trialShown, &shownNow, &trialRedraw);
        trialRedrawsPart = !CoversMuchOfTheView(trialRedraw);
    }
    trialShown = shownNow;
    if (copy)
        RectSetEmpty(&trialShown);
    DragAborted();
    kestopro::messaging::GetToolModifyingObjectBroadcaster().BroadcastMessage(moving);
    CDocumentPage* page = view->GetPage();
    CSketchDoc* doc = view->GetDocument();
    CUndoTransaction* newest = doc ? HistoryOf(*doc).GetCurrentUndo() : nullptr;
    TransactionBlock block(page);
    block.BeginTransaction(kMoveKindEdit, TransactionDescriptor(kEditTrialMove));
    inTrial = true;
    try {
        DragFinished(option);
        block.EndTransaction();
        // A trial that recorded a step (a copy that failed after lifting the
        // selection, too) is taken back by the next update.
        if (doc && HistoryOf(*doc).GetCurrentUndo() != newest)
            nothingToUndo = false;
    } catch (...) {
        block.AbortTransaction(nullptr);
        nothingToUndo = true;
    }
    inTrial = false;
    trialRedrawsPart = false;
}

void ObjectDragger::DragFinished(bool option)
{
    if (!view)
        return;
    view->ClearSnapAlignGuide();
    if (moveMatrix.tx != 0 || moveMatrix.ty != 0) {
        const bool copy = option && copyAllowed;
        TransactionDescriptor descriptor(copy ? kEditDuplicate : kEditMove);
        descriptor.SetArguments(1, delta);
        CDocumentPage* page = view->GetPage();
        TransactionBlock block(page);
        block.BeginTransaction(kMoveKindEdit, descriptor);
        try {
            SaveMotionUndo();
            bool copied = true;
            if (copy) {
                if (stagePlayer) {
                    MATRIX identity;
                    MatrixIdentity(&identity);
                    view->TransformSelection(&identity, false, false, false, true, false, false);
                }
                copied = view->DuplicateSelection();
            }
            if (copied) {
                view->TransformSelection(&moveMatrix, false, false, false, true, false, false);
                SPOINT at = current;
                if (CPicObj* target = view->GetValidTarget(&at)) {
                    view->SnapSelectionToTarget(target, &at);
                    // Put where the target says: this move and the next
                    // redraw the whole view.
                    trialRedrawsPart = false;
                    RectSetEmpty(&trialShown);
                }
                TransformMorphHints(hintFrame, movingHints, &moveMatrix);
                view->MergeSelection(true, false);
                if (motionFrame)
                    kestopro::GetFrameMotion().RecalculateMotionObjectFrames(motionFrame);
                // Only a step that really moved something can be taken back
                // by the next update.
                nothingToUndo = false;
            }
            view->ClearSelProxy();
            block.EndTransaction();
        } catch (...) {
            block.AbortTransaction(nullptr);
        }
    }
    // A release that moved nothing leaves the drawing as it was.
    if (!inTrial)
        TakeBackLift();
    // A trial step leaves them off: the move goes on.
    if (!inTrial)
        cachedSymbols.Rebuild();
    view->InvalidateDocRect(inTrial && trialRedrawsPart ? &trialRedraw : nullptr, false, false);
    if (view->SelProxyCount() > 0) {
        MATRIX proxy;
        view->GetSelProxyMat(&proxy);
        MatrixConcat(&proxy, &moveMatrix, &proxy);
        view->SetSelProxyMat(&proxy);
    }
}

void ObjectDragger::DragAborted()
{
    if (!view)
        return;
    if (!nothingToUndo) {
        // The trial step goes for good: it is nothing Edit > Redo offers.
        UndoNewestStep(view);
        DropRedoSteps(view);
        nothingToUndo = true;
    }
    view->InvalidateDocRect(trialRedrawsPart ? &trialRedraw : nullptr, false, false);
}

SRECT ObjectDragger::TrialShownArea(SPOINT d) const
{
    CPicObj* single = selectedObjects.size() == 1 ? selectedObjects.front() : nullptr;
    MATRIX placed;
    MatrixIdentity(&placed);
    if (single)
        single->GetMatrix(&placed);
    return ShownSelectionArea(view, selectionBounds, d, single, placed, current);
}

void ObjectDragger::DrawSnapIndicator(CDraw* draw)
{
    if (!draw || !SnapOn() || snapDistance <= 0 || !updated)
        return;
    const uint16_t style = snapContext.bestRank < kSnapRankNone ? 1538 : 514;
    SPOINT p = snapContext.bestRank < kSnapRankNone ? snapContext.bestPoint : current;
    draw->DrawHandle(&p, style, nullptr);
}

// ---------------------------------------------------------------------------
// StagePlayerObjectDragger

StagePlayerObjectDragger::StagePlayerObjectDragger(CSketchView* v, SPOINT point, bool copy) : ObjectDragger(v, point)
{
    livePreview = false;
    MatrixIdentity(&objectMatrix);
    stagePlayer = view ? view->GetStagePlayer(false) : nullptr;
    IStagePlayer::CollectSelectedObjects(view, objects, 0);
    if (objects.size() == 1 && !objects.front()->HasMatrix3D()) {
        singleObject = objects.front();
        // A tweened object is shown where the tween puts it at the playhead.
        if (!GetMotionTransform().GetAnimationXFormMatrix(singleObject, &objectMatrix, 0, true))
            singleObject->GetMatrix(&objectMatrix);
    }
    copyShown = !copy;
    if (OnlyMotionSpansSelected())
        copyAllowed = false;
    if (!stagePlayer)
        return;
    if (objects.size() >= 2 && objects.front()->IsMotionObjectPath()) {
        SRECT raw;
        view->SelectionBounds(&raw, false);
        stagePlayer->SetProxyBounds(raw);
    }
    stagePlayer->SetInDrag(true, objects);
    inDrag = true;
    if (singleObject) {
        CPicBounds raw;
        singleObject->GetRawBounds(&raw);
        stagePlayer->SetProxyBounds(raw.m_rect);
    }
    shownArea = ShownArea(SPOINT{0, 0});
}

void StagePlayerObjectDragger::DragUpdate(SPOINT point, bool option, bool shift)
{
    const bool copy = option && copyAllowed;
    ObjectDragger::DragUpdate(point, copy, shift);
    if (!view || !stagePlayer)
        return;
    if (copy != copyShown) {
        for (CPicObj* object : objects)
            object->SetInCopyDrag(copy);
        copyShown = copy;
    }
    MATRIX shown = moveMatrix;
    if (singleObject)
        MatrixConcat(&objectMatrix, &moveMatrix, &shown);
    stagePlayer->SetMatrix(shown);
    const bool motion = !view->EditMultiple();
    for (CPicObj* object : objects)
        object->DragSelf(stagePlayer, &moveMatrix, motion);
    stagePlayer->EnableDrawBounds(singleObject && !singleObject->HasTransformableChildObjects());
    const SRECT area = ShownArea(delta);
    SRECT both;
    RectUnion(&shownArea, &area, &both);
    if (DragRedrawsWholeView() || RectIsEmpty(&area) || RectIsEmpty(&shownArea) || CoversMuchOfTheView(both)) {
        view->InvalidateDocRect(nullptr, false, false);
    } else {
        // Only where the selection was and is now: the rest of the view
        // shows what it showed.
        view->InvalidateDocRect(&both, false, false);
    }
    shownArea = area;
}

bool ObjectDragger::CoversMuchOfTheView(const SRECT& area) const
{
    // The whole view drawn again replays what its shapes drew last time; a
    // large part of it walks them afresh and costs more.
    MATRIX m;
    view->DocToDevice(&m, true, true);
    SRECT device;
    MatrixTransformRect(&m, &area, &device);
    const SRECT screen = view->GetScreenRect();
    SRECT shown;
    if (!RectIntersect(&device, &screen, &shown))
        return false;
    const int64_t part = (int64_t{shown.xmax} - shown.xmin) * (int64_t{shown.ymax} - shown.ymin);
    const int64_t whole = (int64_t{screen.xmax} - screen.xmin) * (int64_t{screen.ymax} - screen.ymin);
    return part * 3 > whole;
}

SRECT StagePlayerObjectDragger::ShownArea(SPOINT d) const
{
    return ShownSelectionArea(view, selectionBounds, d, singleObject, objectMatrix, current);
}

void StagePlayerObjectDragger::DragAborted()
{
    if (stagePlayer && inDrag) {
        stagePlayer->SetInDrag(false, objects);
        inDrag = false;
    }
    ObjectDragger::DragAborted();
}

void StagePlayerObjectDragger::DrawSnapIndicator(CDraw* draw)
{
    if (!stagePlayer) {
        ObjectDragger::DrawSnapIndicator(draw);
        return;
    }
    if (!SnapOn() || snapDistance <= 0 || !updated)
        return;
    const bool found = snapContext.bestRank < kSnapRankNone;
    SPOINT p = found ? snapContext.bestPoint : current;
    stagePlayer->DrawSnapPoint(&p, found);
}

// ---------------------------------------------------------------------------
// DragObjectsGesture

DragObjectsGesture::DragObjectsGesture(TOOL* tool, CSketchView* view, SPOINT point, bool copy)
    : DragGesture(view, tool)
{
    if (view && view->GetStagePlayer(false))
        dragger = std::make_unique<StagePlayerObjectDragger>(view, point, copy);
    else
        dragger = std::make_unique<ObjectDragger>(view, point);
}

void DragObjectsGesture::DragUpdate(SPOINT current, SPOINT, SPOINT, signed char option, signed char shift,
                                    signed char)
{
    dragger->DragUpdate(current, option != 0, shift != 0);
}

void DragObjectsGesture::DragFinished(SPOINT, SPOINT, signed char option, signed char, signed char)
{
    dragger->DragAborted();
    dragger->DragFinished(option != 0);
}

void DragObjectsGesture::DragAborted(SPOINT, SPOINT, signed char, signed char, signed char)
{
    // A cancelled drag takes its snap-align guide lines with it, as a
    // release does; on the live stage no trial step's end cleared them.
    if (m_view)
        m_view->ClearSnapAlignGuide();
    dragger->DragAborted();
    // The panels that followed the moves show the selection unmoved again,
    // measured while what they hold is still there (taking the lift back
    // deletes a lifted part's object).
    MATRIX unmoved;
    MatrixIdentity(&unmoved);
    kestopro::messaging::ToolModifyingObjectMessage back{unmoved, SPOINT{0, 0}};
    kestopro::messaging::GetToolModifyingObjectBroadcaster().BroadcastMessage(back);
    dragger->TakeBackLift();
}

void DragObjectsGesture::Draw(CDraw* draw) { dragger->DrawSnapIndicator(draw); }

bool DragObjectsGesture::DragSetCursor(SPOINT, signed char option, signed char, signed char)
{
    ks::Cursor::SetCursor(option && dragger->CopyAllowed() ? GESTURE::kCursorSelectAdd : GESTURE::kCursorSelectMove);
    return true;
}
