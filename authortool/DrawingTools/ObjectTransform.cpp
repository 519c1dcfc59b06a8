/*
 * Turns pointer positions into a rotation, scale, skew or new transformation point and applies it
 * to the selection. The gesture at the end of the file classifies the grabbed handle, builds a
 * matching transformer and forwards the drag to it. The transformers keep the selection's start
 * matrix and derive one stage matrix per update that covers the whole drag, not the step since the
 * last update. That matrix must therefore meet a selection in its starting state: the previous
 * live step is undone before the next is made, and again before the release commits the final one
 * as a named step.
 */
#include "DrawingTools/ObjectTransform.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "Cursor/KsCursor.h"
#include "AppFramework/SketchDocHistory.h"
#include "SketchView/SketchView.h"
#include "SketchView/BezierCurveEdit.h"
#include "DrawingTools/FreeXformTool.h"
#include "DrawingTools/ObjectDistort.h"
#include "SketchView/SNAP.h"
#include "DrawingTools/ToolManager.h"
#include "AppMessages/ToolMessages.h"
#include "History/TransactionDescriptor.h"
#include "History/Undo.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/MotionPathShape.h"
#include "ObjectStore/PicASObj.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicObj.h"
#include "ObjectStore/ThreeDInstance.h"
#include "ObjectStore/StagePlayer.h"
#include "Renderer/Draw.h"

namespace {

constexpr int kXfKindEdit = 256;
constexpr int kXfEditUndefined = 1;
// Updates whose grab offset lies beyond this (8192 pixels) are ignored.
constexpr int32_t kMaxGrabOffset = 163840;
// 2.0 in 16.16 fixed point, so a skew term stops at about 63.4 degrees either way.
constexpr SFIXED kSkewLimit = 0x20000;
constexpr double kDegreesPerRadian = 57.29577791868205;

SPOINT XfAdd(SPOINT a, SPOINT b) { return SPOINT{a.x + b.x, a.y + b.y}; }

SPOINT XfMapped(const MATRIX& m, SPOINT p)
{
    SPOINT out;
    MatrixTransformPoint(&m, &p, &out);
    return out;
}

// translate(-pivot), then `m`, then translate(+pivot).
MATRIX AboutPivot(const MATRIX& m, SPOINT pivot)
{
    MATRIX out;
    MatrixIdentity(&out);
    out.tx = -pivot.x;
    out.ty = -pivot.y;
    MatrixConcat(&out, &m, &out);
    MatrixTranslate(&out, pivot.x, pivot.y);
    return out;
}

void UndoLiveStep(CSketchView* view) { UndoTransformLiveStep(view); }

// True when the points differ by at most one unit on both axes. The subtraction is widened to 64
// bits so that far apart coordinates cannot overflow.
bool Within1(SPOINT a, SPOINT b)
{
    return std::llabs(int64_t{a.x} - b.x) <= 1 && std::llabs(int64_t{a.y} - b.y) <= 1;
}

// The angle of a skew term in degrees: -atan of it.
double SkewAngle(SFIXED term)
{
    // The acos form yields the size of the angle without its sign, so the sign is put back from
    // the term, reversed. A term of 65536 is t = 1, acos(0.7071) is 45 degrees, and the result is
    // -45.
    const double t = term / 65536.0;
    const double angle = std::acos(1.0 / std::sqrt(t * t + 1.0)) * kDegreesPerRadian;
    return t > 0 ? -angle : angle;
}

bool IsFreeTransformMode(int mode) { return mode == 7 || mode == 10 || mode == 12; }

} // namespace

// The live step of the previous update goes, without the tool switch of
// the Edit menu's Undo: the drag is still running under this tool.
void UndoTransformLiveStep(CSketchView* view)
{
    // The proxy is cleared before the undo, so no proxy built from the live step outlasts the
    // state it was built from.
    view->ClearSelProxy();
    if (CSketchDoc* doc = view->GetDocument())
        HistoryOf(*doc).Undo();
    else if (CDocumentPage* page = view->GetPage())
        page->Undo();
}

// Runs the snaps in order of precedence: DoSnap first, the alignment guides if that found nothing,
// and pixel snapping last, on whatever point the others produced. Without a view the point comes
// back unchanged. A former, when given, receives the marker of a DoSnap hit.
SPOINT SnapTransformPoint(CSketchView* view, SPOINT current, unsigned short code, SPOINT handlePoint,
                          SPOINT* anchor, SPOINT pressPoint, SPOINT grabOffset, SNAP_CONTEXT* context, int width,
                          int height, bool halfPixel, ObjectXFormer* former)
{
    SPOINT p = current;
    if (!view)
        return p;
    SPOINT reference = handlePoint;
    // The context may be kept by the caller from one update to the next, so the rank is reset
    // here. Otherwise an old hit would pass for a new one and keep the guides from being tried.
    context->bestRank = kSnapRankNone;
    p = DoSnap(code, p, &reference, anchor, context, view, width, height, nullptr, true);
    if (former && context->bestRank < kSnapRankNone && SnapOn())
        former->SetSnapPoint(&context->bestPoint, true);
    // Nothing else held it: the alignment guides may.
    if (context->bestRank >= kSnapRankNone) {
        // With the guides merely shown and alignment snapping off, the delta is still requested
        // but not added to the point.
        const bool align = DoSnapAlign(view);
        if (align || ShowSnapAlignGuides(view)) {
            // Since grabOffset is handlePoint minus pressPoint, this is how far the handle has
            // moved. With the handle at 1000, the press at 990 and p at 1100, it is 1100 - 990 -
            // 10 = 100.
            const SPOINT offset{p.x - pressPoint.x - grabOffset.x, p.y - pressPoint.y - grabOffset.y};
            // A rectangle of no size at the handle's starting place; its fields run xmin, xmax,
            // ymin, ymax.
            const SRECT at{handlePoint.x, handlePoint.x, handlePoint.y, handlePoint.y};
            SPOINT adjust{0, 0};
            if (view->GetSnapAlignDelta(at, offset, &adjust) && align) {
                p.x += adjust.x;
                p.y += adjust.y;
            }
        }
    }
    // Applied after the other snaps, so the returned point is on the pixel grid even when an
    // object or a guide moved it. The grid step is 20 units.
    if (DoPixelSnapping(view)) {
        SPOINT snapped;
        SnapToPixel(halfPixel, 20, &p, &snapped);
        p = snapped;
    }
    return p;
}

// Takes the raw pointer position and adds the grab offset itself, unlike SnapTransformPoint, which
// expects the handle's position. The press point is worked back from the handle and the offset.
SPOINT SnapDraggedPoint(CSketchView* view, SPOINT point, SPOINT grabOffset, SPOINT handlePoint,
                        SNAP_CONTEXT* context, int width, int height, bool halfPixel, ObjectXFormer* former)
{
    const SPOINT pressPoint{handlePoint.x - grabOffset.x, handlePoint.y - grabOffset.y};
    return SnapTransformPoint(view, XfAdd(point, grabOffset), 4, handlePoint, nullptr, pressPoint, grabOffset,
                              context, width, height, halfPixel, former);
}

// True when the object snapped to at the point has a stroke an odd number of whole pixels wide.
// Widths of 20 and 30 units both divide to 1 and give true; 40 gives 2 and 10 gives 0, both false.
// Nothing found, or no stroke, is false as well.
bool HalfPixelSnappingAt(CSketchView* view, SPOINT point)
{
    if (!view)
        return false;
    SnapRecord record;
    record.referencePoint = point;
    record.maxDistance = 200;
    SnapToObjects(view, &record, false);
    return record.found && record.strokeWidth > 0 && ((record.strokeWidth / 20) % 2) == 1;
}

// Corners run clockwise from the top left as 0 to 3, sides clockwise from the top as 4 to 7. Other
// handles yield an empty string rather than null, so a caller may test the first character.
const char* TransformHandleName(int handle)
{
    static const char* const kNames[8] = {"top left",   "top right",    "bottom right",  "bottom left",
                                          "top center", "right center", "bottom center", "left center"};
    return handle >= 0 && handle < 8 ? kNames[handle] : "";
}

// Fills in the box, its matrix and the transformation point, where box and point are in the space
// before the matrix: callers map both through m. The outputs are reset first, so they are defined
// even when there is no view. The result is false for an empty box.
bool TransformHandleFrame(CSketchView* view, SRECT& r, MATRIX& m, SPOINT& centre, CPicObj*& single)
{
    single = nullptr;
    RectSetEmpty(&r);
    MatrixIdentity(&m);
    centre = SPOINT{0, 0};
    if (!view)
        return false;
    // Selected Bezier points stand in the selection proxy.
    CPicObj* object = view->GetMode() == 12 ? nullptr : view->GetTheSingleSelectedObject(false);
    // An object with 3D content or a frame is not reported as single; it is measured through the
    // selection proxy like a multiple selection.
    if (object && !object->Has3DInside(true, false) && !object->IsPicFrame()) {
        single = object;
        // Placed by the object's matrix below.
        r = RawBoundsUnderMatrix(object);
        // A motion tween's target stands where the tween puts it now.
        if (!object->BelongsToNewAnimationSpan() || !object->GetAnimationXFormMatrix(&m, 0, true, true))
            object->GetMatrix(&m);
        object->GetXformCenter(&centre);
    } else {
        // The proxy's bounds, matrix and centre are read just below, so an invalid proxy has to be
        // rebuilt first.
        if (!view->ValidateSelProxy())
            view->RebuildSelProxy();
        view->GetSelProxyBounds(&r);
        view->GetSelProxyMat(&m);
        view->GetProxyCenter(&centre);
    }
    return !RectIsEmpty(&r);
}

// ---------------------------------------------------------------------------
// ObjectXFormer

ObjectXFormer::~ObjectXFormer() { CPicFrame::FreeUndoItem(motionTweenUndo); }

void ObjectXFormer::DragAborted(bool) {}

// Finds the first motion frame whose key object or motion path is selected, or null if there is
// none. Either one counts, because dragging the path edits the same tween as dragging its target.
CPicFrame* ObjectXFormer::SelectedMotionTweenFrame(CSketchView* view)
{
    if (!view)
        return nullptr;
    CViewParentIter frames(view, 0);
    while (CPicShape* shape = frames.NextFrame()) {
        CPicFrame* frame = shape->GetCPicFramePtr();
        if (!frame || !frame->IsMotionObject(true))
            continue;
        CMotionPathShape* path = frame->GetMotionPathShape();
        CPicObj* key = frame->GetKeyObject();
        if ((key && key->IsSelected()) || (path && path->IsSelected()))
            return frame;
    }
    return nullptr;
}

// Takes the frame's undo state before the drag changes anything. An item left from an earlier
// capture is freed first; with no selected tween frame none is held.
void ObjectXFormer::CaptureMotionTweenUndoItem(CSketchView* view)
{
    CPicFrame::FreeUndoItem(motionTweenUndo);
    if (CPicFrame* frame = SelectedMotionTweenFrame(view))
        motionTweenUndo = frame->GetUndoItem();
}

// Puts the state captured at the start of the drag into the open step, so it has to run inside a
// transaction. If the tween frame is no longer selected, the item is freed instead.
void ObjectXFormer::SaveMotionTweenUndoItem(CSketchView* view)
{
    if (!motionTweenUndo)
        return;
    CPicFrame* frame = SelectedMotionTweenFrame(view);
    if (!frame) {
        CPicFrame::FreeUndoItem(motionTweenUndo);
        return;
    }
    // Ownership may pass to the history here. Dropping our pointer in that case keeps the
    // destructor from freeing an item that the step still needs.
    frame->SaveUndo(motionTweenUndo);
    // Taken when it heads the open step's items; else it stays ours.
    if (CUndoTransaction::theUndo && CUndoTransaction::theUndo->m_items == motionTweenUndo)
        motionTweenUndo = nullptr;
}

// A null point hides the marker but leaves the old coordinates in place, so hasSnapPoint has to be
// checked before snapPoint is used. The hot flag selects how Draw shows it.
void ObjectXFormer::SetSnapPoint(const SPOINT* point, bool hot)
{
    if (point)
        snapPoint = *point;
    hasSnapPoint = point != nullptr;
    snapPointHot = hot;
}

void ObjectXFormer::Draw(CDraw* draw)
{
    if (draw && hasSnapPoint)
        draw->DrawHandle(&snapPoint, snapPointHot ? 0x602 : 0x202, nullptr);
}

// ---------------------------------------------------------------------------
// SelectionXFormer

SelectionXFormer::SelectionXFormer(CSketchView* v, SPOINT transform, SPOINT opposite, SPOINT press, SPOINT handleAt,
                                   int t, int h)
    : view(v), transformPoint(transform), oppositePoint(opposite), pressPoint(press), handlePoint(handleAt), type(t),
      handle(h), lastPoint(handleAt), grabOffset{handleAt.x - press.x, handleAt.y - press.y}
{
    // The matrices stay identity without a view, or where no placement is read below. lastPoint
    // began at the handle, so updates that compare against it ignore a pointer that has not yet
    // moved the handle more than a unit.
    MatrixIdentity(&startMatrix);
    MatrixIdentity(&inverseStart);
    MatrixIdentity(&stageMatrix);
    RectSetEmpty(&selectionBounds);
    if (!view)
        return;
    // Selected Bezier points are not edited during the drag: with liveApply off, the proxy's
    // matrix and the drawn curves show the result, and the document changes at the release.
    bezierPoints = view->GetMode() == 12;
    if (bezierPoints)
        liveApply = false;
    view->SelectionBounds(&selectionBounds, false);
    singleObject = bezierPoints ? nullptr : view->GetTheSingleSelectedObject(false);
    if (singleObject && singleObject->Has3DInside(true, false)) {
        // 3D content goes through the selection proxy; a 3D motion tween's
        // target turns about its centre where the stage shows it.
        is3D = true;
        SPOINT3D centre{0, 0, 0};
        if (singleObject->BelongsTo3DMotionObject() &&
            singleObject->Get3DCenterPointForMotionTarget(centre, 0, true)) {
            // Without a player, or at or behind the eye (where it has no
            // place on the stage), the centre is taken straight on.
            motionCentre3D = SPOINT{centre.x, centre.y};
            ThreeDInstance::LocateInFront(view->GetStagePlayer(false), centre, &motionCentre3D);
            has3DMotionCentre = true;
        }
        // From here on the 3D object is handled as a group, so the start matrix below comes from
        // the proxy.
        singleObject = nullptr;
    }
    if (!bezierPoints) {
        SRGB highlight{};
        // The 3D matrices are saved now, while the selection is still where the drag found it.
        view->GetSelectedObjectList(objects2D, objects3D, highlight, false);
        if (!objects3D.empty())
            SaveOriginalMatrix3D(objects3D, saved3D, savedTween3D);
    }
    // Picks the placement the drag starts from: the tween's matrix at the playhead, else the
    // object's own, else the proxy's for a group or 3D content. A single frame matches none of
    // these and keeps identity.
    if (singleObject && singleObject->BelongsToNewAnimationSpan() &&
        singleObject->GetAnimationXFormMatrix(&startMatrix, 0, true, true))
        animated = true;
    else if (singleObject && !singleObject->IsPicFrame())
        singleObject->GetMatrix(&startMatrix);
    else if (!singleObject)
        view->GetSelProxyMat(&startMatrix);
    // Must follow the choice above, since pointer positions are brought into the selection's own
    // space through this inverse.
    MatrixInvert(&startMatrix, &inverseStart);
    CaptureMotionTweenUndoItem(view);
}

// Serves two callers. With false it merely takes back the live step, before the next update or the
// release; with true the drag is cancelled and an uncommitted Bezier preview goes too. Without a
// live step nothing is undone, so repeated calls do not eat into earlier history.
void SelectionXFormer::DragAborted(bool undoLiveStep)
{
    if (liveStep && view) {
        UndoLiveStep(view);
        liveStep = false;
    }
    // A cancelled drag on Bezier points leaves no preview behind.
    if (bezierPoints && undoLiveStep && view && uncommitted) {
        view->ClearSelProxy();
        view->InvalidateDocRect(nullptr, false, false);
    }
}

void SelectionXFormer::Draw(CDraw* draw)
{
    ObjectXFormer::Draw(draw);
    if (bezierPoints && started && draw && view)
        CBezierCurveDragDraw::DrawCurveInTransform(view, draw, stageMatrix);
}

// The drag matrix is in the selection's own space. For an object placed at x = 1000 and scaled by
// 2 about its local 0, stage x 1100 maps to local 100, then 200, then back to 1200, while 1000
// stays put.
void SelectionXFormer::ApplyLocalDrag(const MATRIX& drag, SPOINT current, int editType, bool alt, bool shift,
                                      bool ctrl)
{
    // Stage matrix: out of the selection's space, the drag, back in.
    MatrixConcat(&inverseStart, &drag, &stageMatrix);
    MatrixConcat(&stageMatrix, &startMatrix, &stageMatrix);
    lastPoint = current;
    if (!RectIsEmpty(&selectionBounds)) {
        SRECT tracked;
        // The bounds were taken at the start of the drag, so the whole stage matrix is applied to
        // them, not the change since the last update.
        MatrixTransformRect(&stageMatrix, &selectionBounds, &tracked);
        view->Track(&tracked);
    }
    view->InvalidateDocRect(nullptr, false, false);
    ApplyLive(editType, alt, shift, ctrl);
}

// Shows one update. Bezier points get a preview through the proxy; with liveApply, the previous
// live step is undone and a new one made by calling DragFinished inside a transaction. The caller
// must have set stageMatrix and whatever FillDescriptor reads.
void SelectionXFormer::ApplyLive(int editType, bool alt, bool shift, bool ctrl)
{
    ++acceptedUpdates;
    if (view && bezierPoints) {
        // The proxy shows the drag: its start, then the drag.
        MATRIX shown;
        MatrixConcat(&startMatrix, &stageMatrix, &shown);
        view->SetSelProxyMat(&shown);
        // The curves are drawn on the root: so is the marker.
        if (hasSnapPoint) {
            MATRIX toRoot;
            view->SymbolToRoot(&toRoot);
            // Converted in place, so it may happen once per marker; the DragUpdate methods here
            // clear or replace the marker before they come to this call.
            snapPoint = XfMapped(toRoot, snapPoint);
        }
        view->InvalidateDocRect(nullptr, false, false);
    }
    if (!view)
        return;
    // The previous live step goes before the panels measure: they add the
    // whole drag's matrix to the selection as it started.
    if (liveApply)
        DragAborted(false);
    TellPanels();
    if (!liveApply)
        return;
    CDocumentPage* page = view->GetPage();
    if (!page)
        return;
    TransactionDescriptor descriptor(editType);
    // Filled before the transaction opens, because the descriptor naming the step is handed over
    // with BeginTransaction.
    FillDescriptor(descriptor);
    TransactionBlock block(page);
    block.BeginTransaction(kXfKindEdit, descriptor);
    try {
        DragFinished(alt, shift, ctrl);
        block.EndTransaction();
        // Set after the transaction has ended. A step that threw was aborted, so the flag stays
        // false and the next DragAborted does not undo some earlier edit in its place.
        liveStep = true;
    } catch (...) {
        block.AbortTransaction(nullptr);
    }
}

void SelectionXFormer::TellPanels()
{
    // The Info panel and the inspector's sections follow a flat drag; a
    // selection with 3D placement is the 3D tools' to report.
    const kestopro::messaging::ToolModifyingObjectMessage step{stageMatrix, pointer, is3D || !objects3D.empty(),
                                                               true};
    if (liveApply) {
        kestopro::messaging::GetToolModifyingObjectBroadcaster().BroadcastMessage(step);
        return;
    }
    // The document stays as it was until the release: what the panels
    // move there and back to measure leaves the view's selection walks.
    const CSketchView::OwnMove ownMove = view->OwnMoveBegins();
    kestopro::messaging::GetToolModifyingObjectBroadcaster().BroadcastMessage(step);
    view->KeepSelectionWalksThroughOwnMove(ownMove);
}

// Applies the whole drag to the selection as it stands, which is right only if no live step is
// still applied; callers run DragAborted(false) first. It opens its own transaction, also when a
// caller already has one open.
void SelectionXFormer::CommitStageMatrix()
{
    uncommitted = false;
    CDocumentPage* page = view ? view->GetPage() : nullptr;
    if (!page)
        return;
    MATRIX oldProxy;
    // The proxy's matrix is read before the transform and combined with the drag afterwards, so
    // the value written back does not depend on what TransformSelection leaves in the proxy.
    const bool proxy = view->SelProxyCount() > 0;
    if (proxy)
        view->GetSelProxyMat(&oldProxy);
    TransactionBlock block(page);
    block.BeginTransaction(kXfKindEdit, TransactionDescriptor(kXfEditUndefined));
    try {
        // Recorded ahead of the transform, so the step holds the tween as it was when the drag
        // began.
        SaveMotionTweenUndoItem(view);
        // TransformSelection takes a pointer it may write through, and stageMatrix is needed again
        // below for the proxy, so a copy is passed.
        MATRIX m = stageMatrix;
        if (type == kXformRotate) {
            // A 3D selection turns through the pure rotation about the pivot
            // (in the proxy's space); a 3D motion tween's target takes the
            // angle itself.
            double degrees = rotationDegrees;
            MATRIX pure = pureMatrix;
            // pivotPoint is in stage coordinates; the inverse of the start matrix takes it into
            // the proxy's space.
            SPOINT localPivot = XfMapped(inverseStart, pivotPoint);
            view->TransformSelection(&m, false, false, false, false, false, false, is3D ? &pure : nullptr,
                                     is3D ? &localPivot : nullptr, nullptr, nullptr, &degrees);
        } else {
            view->TransformSelection(&m, false, false, false, false, false, false);
        }
        block.EndTransaction();
    } catch (...) {
        block.AbortTransaction(nullptr);
    }
    // The preview already put the drag into the proxy's matrix, so for Bezier points the proxy is
    // dropped rather than multiplied by the drag again.
    if (bezierPoints) {
        view->ClearSelProxy();
    } else if (proxy) {
        MatrixConcat(&oldProxy, &stageMatrix, &oldProxy);
        view->SetSelProxyMat(&oldProxy);
    }
    // The live stage redraws the 3D children of what moved.
    if (!bezierPoints)
        view->Invalidate3DChildren(objects2D, objects3D, true, true);
    view->InvalidateDocRect(nullptr, false, false);
}

// ---------------------------------------------------------------------------
// ObjectTransformer: rotation and the transformation point

void ObjectTransformer::DragUpdate(SPOINT point, bool alt, bool shift, bool ctrl)
{
    if (!view)
        return;
    // Checked before anything changes, so an ignored update leaves the marker, the last point and
    // the live step alone.
    if (std::abs(grabOffset.x) > kMaxGrabOffset || std::abs(grabOffset.y) > kMaxGrabOffset)
        return;
    SetSnapPoint(nullptr, false);
    // Rotation turns about the transformation point and alt switches to the opposite handle, the
    // reverse of what ObjectScaler does. A 3D motion tween's centre, set below, overrides both.
    SPOINT pivot = alt ? oppositePoint : transformPoint;
    const SPOINT current = XfAdd(point, grabOffset);
    if (Within1(current, lastPoint))
        return;
    started = true;
    pointer = point;
    altAtLastUpdate = alt;
    currentPoint = current;
    view->InvalidateDocRect(nullptr, false, false);
    if (type == kXformRotate && has3DMotionCentre)
        pivot = motionCentre3D;

    // Moving the transformation point leaves the drawing where it is, so the stage matrix is
    // identity. DragFinished works from currentPoint instead.
    if (type == kXformCenter) {
        MatrixIdentity(&stageMatrix);
        lastPoint = current;
        ApplyLive(kEditSetTransformPoint, alt, shift, ctrl);
        return;
    }

    const SFIXED startAngle = PointAngle(&handlePoint, &pivot);
    // The angle is measured from the handle's starting direction, not from the last update. A
    // handle that began at 30 degrees with the pointer now at 80 gives 50, which shift rounds to
    // 45.
    angle = PointAngle(&current, &pivot) - startAngle;
    const SCOORD radius = PointDistance(&current, &pivot);
    if (shift) {
        angle = FixedNearestMultiple(angle, 45 * fixed1);
        SPOINT marker;
        // The marker lies in the snapped direction at the pointer's own distance from the pivot.
        PointPolar(radius, startAngle + angle, &pivot, &marker);
        SetSnapPoint(&marker, false);
    } else if (SnapOnObjects()) {
        const SFIXED candidate = FixedNearestMultiple(angle, 15 * fixed1);
        // The length along the circle between the pointer's angle and the nearest multiple of 15
        // degrees; 1144/65536 is about pi/180. At radius 2000, one degree off is about 35 units.
        // With a pixel size of 20 the limit is 200 units, so that snaps, while six degrees off,
        // about 209 units, does not.
        const double arc = double(radius) * (std::abs(double(angle) - candidate) / 65536.0) * (1144.0 / 65536.0);
        const bool hot = arc < 10.0 * view->GetPixelSize();
        // The marker is shown even when the angle is left alone; hot tells whether the snap took
        // hold.
        if (hot)
            angle = candidate;
        SPOINT marker;
        PointPolar(radius, startAngle + angle, &pivot, &marker);
        SetSnapPoint(&marker, hot);
    }
    MATRIX rotation;
    MatrixIdentity(&rotation);
    MatrixRotate(&rotation, angle);
    // Exactly orthonormal: b = -c and |b| = sqrt(1 - a^2).
    const double a = rotation.a / 65536.0;
    // Rounding can leave a slightly above 1 in size, so the value under the root is held at zero
    // or more.
    const SFIXED s = static_cast<SFIXED>(std::sqrt(std::max(0.0, 1.0 - a * a)) * 65536.0);
    // The root has lost its sign, so b's own sign decides which of the two terms is negative and
    // keeps the direction of the turn.
    if (rotation.b > 0) {
        rotation.b = s;
        rotation.c = -s;
    } else {
        rotation.b = -s;
        rotation.c = s;
    }
    // The rotation is about a stage pivot and is already a stage matrix, so it does not pass
    // through ApplyLocalDrag. Turned in the selection's own space, a skewed or unevenly scaled
    // selection would be deformed.
    stageMatrix = AboutPivot(rotation, pivot);
    // The rotation without its pivot, the pivot and the angle are kept for CommitStageMatrix,
    // which hands them on separately for 3D selections.
    pureMatrix = rotation;
    pivotPoint = pivot;
    rotationDegrees = angle / 65536.0;
    lastPoint = current;
    if (!RectIsEmpty(&selectionBounds)) {
        SRECT tracked;
        MatrixTransformRect(&stageMatrix, &selectionBounds, &tracked);
        view->Track(&tracked);
    }
    ApplyLive(kEditRotate, alt, shift, ctrl);
}

// Rotation commits the stage matrix. For the transformation point, the dropped position is
// converted into the space of the single object or the proxy and stored there. Without an accepted
// update the point is not touched.
void ObjectTransformer::DragFinished(bool, bool, bool)
{
    if (!view)
        return;
    if (type != kXformCenter) {
        CommitStageMatrix();
        return;
    }
    uncommitted = false;
    if (!started)
        return;
    if (singleObject) {
        CPicFrame* span = singleObject->BelongsToNewAnimationSpan() ? singleObject->GetFrameFromPicObj() : nullptr;
        // Recorded on both sides of the object's own undo item, so in whichever direction the
        // step's items are applied, one of the two comes after the object's state is back.
        if (span)
            span->SaveRecalcMotionObjectFramesUndo();
        singleObject->SaveUndo(0);
        if (span)
            span->SaveRecalcMotionObjectFramesUndo();
        // Through the placement the drag started from (a motion tween's
        // target: where the tween puts it now).
        MATRIX inverse = inverseStart;
        if (!animated) {
            MATRIX m;
            singleObject->GetMatrix(&m);
            MatrixInvert(&m, &inverse);
        }
        // The transformation point is stored in the object's own space, so the stage position goes
        // through the inverse chosen above.
        const SPOINT local = XfMapped(inverse, currentPoint);
        singleObject->SetXformCenter(&local);
        if (span) {
            span->UpdateMotionPathFromMotionObject(true, true, view->GetPixelSize());
            span->RecalculateMotionObjectFrames(true);
            // Later in the span the new point would move the target: the
            // path follows so that the point stays where it was dropped.
            MATRIX placed;
            if (singleObject->IsPlayheadAtAnimationBetweenFrame() &&
                singleObject->GetAnimationXFormMatrix(&placed, 0, true, true)) {
                const SPOINT now = XfMapped(placed, local);
                // The shift is in pixels, 20 units each: a point dropped at x 1200 that the
                // recalculated tween shows at 1000 moves the path by +10.
                span->MoveMotionPath((double(currentPoint.x) - now.x) / 20.0, (double(currentPoint.y) - now.y) / 20.0,
                                     0.0);
            }
            if (IStagePlayer* player = view->GetStagePlayer(false))
                player->ForceRefresh(false);
        }
    } else {
        // A group's transformation point is kept by the proxy, in the proxy's own space.
        MATRIX proxy;
        view->GetSelProxyMat(&proxy);
        MATRIX inverse;
        MatrixInvert(&proxy, &inverse);
        const SPOINT local = XfMapped(inverse, currentPoint);
        view->SetProxyCenter(&local);
    }
    view->InvalidateDocRect(nullptr, false, false);
}

void ObjectTransformer::FillDescriptor(TransactionDescriptor& descriptor) const
{
    if (type == kXformCenter) {
        descriptor.SetArguments(1, currentPoint);
        return;
    }
    // The angle is recorded after snapping. With alt the handle opposite the dragged one is named
    // too, since it was the pivot; a handle without a name falls back to the angle alone.
    const double degrees = angle / 65536.0;
    const char* corner = TransformHandleName(RectOppositePoint(handle));
    if (altAtLastUpdate && *corner)
        descriptor.SetArguments(2, degrees, corner);
    else
        descriptor.SetArguments(1, degrees);
}

// ---------------------------------------------------------------------------
// ObjectScaler

ObjectScaler::ObjectScaler(CSketchView* v, SPOINT transform, SPOINT opposite, SPOINT press, SPOINT handleAt, int t,
                           int h)
    : SelectionXFormer(v, transform, opposite, press, handleAt, t, h)
{
    if (!view)
        return;
    // The smallest extent a scale may shrink to, first in stage units.
    minimumSize = 4 * view->GetPixelSize();
    // The minimum in the selection's own units.
    MATRIX linear = inverseStart;
    // A size is converted here, not a position, so the translation must not count.
    linear.tx = linear.ty = 0;
    // Both vectors are built before the loop runs, so shrinking minimumSize in the first pass does
    // not affect the second. With a pixel size of 20 the start is 80; for an object scaled by 2
    // the inverse halves that, and 40 is kept.
    for (SPOINT v2 : {SPOINT{minimumSize, 0}, SPOINT{0, minimumSize}}) {
        const SPOINT mapped = XfMapped(linear, v2);
        minimumSize = std::min(minimumSize, PointLength(&mapped));
    }
    if (minimumSize <= 3)
        minimumSize = 4;
    canDistort = view->CanDistortSelection(nullptr);
    halfPixel = HalfPixelSnappingAt(view, press);
}

std::unique_ptr<ObjectXFormer> ObjectScaler::CreateDistorter()
{
    // The box's handle numbering in the distort numbering.
    static constexpr int kDistortHandle[8] = {3, 2, 1, 0, 6, 5, 4, 7};
    // The distort numbering swaps top and bottom: box handle 0 becomes 3 and 4 becomes 6, while
    // the sides 5 and 7 stay. A handle outside 0 to 7 passes unchanged.
    const int h = handle >= 0 && handle < 8 ? kDistortHandle[handle] : handle;
    return std::make_unique<ObjectDistorter>(view, pressPoint, handlePoint, type, h);
}

void ObjectScaler::DragAborted(bool undoLiveStep)
{
    // While a distorter exists it owns the live state: the scaler's own step was taken back before
    // it was created.
    if (distorter) {
        distorter->DragAborted(undoLiveStep);
        return;
    }
    SelectionXFormer::DragAborted(undoLiveStep);
}

// The 16.16 factor that brings the handle to the pointer along one axis, with the pivot fixed.
// With the handle at 100, pivot 0 and minimum 40, a pointer at 150 gives 1.5, one at -150 gives
// -1.5, and one at 5 is held at 40 and gives about 0.4. A side under 4 units is not scaled.
SFIXED ObjectScaler::AxisFactor(int32_t handleAt, int32_t pivot, int32_t pointer, int32_t minimum)
{
    const int64_t side = int64_t{handleAt} - pivot;
    const int64_t extent = std::llabs(side);
    if (extent < 4)
        return fixed1;
    const int64_t d = int64_t{pointer} - pivot;
    // The floor is the smaller of the minimum and the present extent, so a side already below the
    // minimum is not forced to grow.
    const int64_t distance = std::max<int64_t>(std::llabs(d), std::min<int64_t>(extent, minimum));
    // One extra bit is computed, 1 added and the result halved below, which rounds to nearest. 64
    // bits are needed for the shift.
    const int64_t q = (distance << 17) / extent + 1;
    // Past the pivot the factor turns negative and the selection flips; exactly on the pivot it
    // stays positive.
    const bool negative = (d < 0) != (side < 0) && d != 0;
    // At 2^32 the halved factor would no longer fit 32 bits, so it is held at the limit of its
    // sign.
    if (q >= (int64_t{1} << 32))
        return negative ? INT32_MIN : INT32_MAX;
    const int64_t factor = q / 2;
    return static_cast<SFIXED>(negative ? -factor : factor);
}

void ObjectScaler::DragUpdate(SPOINT point, bool alt, bool shift, bool ctrl)
{
    if (!view)
        return;
    SetSnapPoint(nullptr, false);
    // Ctrl hands the drag to a distortion of the unscaled selection;
    // released, the distortion goes and scaling resumes.
    CKestoToolManager* tools = CKestoToolManager::GetInstance();
    const bool freeTransform = tools && tools->GetActiveTool() &&
                               tools->GetActiveTool() == static_cast<TOOL*>(tools->FreeXform());
    const int viewMode = view->GetMode();
    if (ctrl && freeTransform && viewMode != 2 && viewMode != 12 && canDistort) {
        if (!distorter) {
            // Names the base class to take back the scaler's own live step. The distortion has to
            // start from the unscaled selection.
            SelectionXFormer::DragAborted(false);
            view->SetProxyDistortPoints(nullptr);
            distorter = CreateDistorter();
        }
        distorter->DragUpdate(point, alt, shift, ctrl);
        return;
    }
    if (distorter) {
        distorter->DragAborted(true);
        distorter.reset();
        // The selection is unscaled again, so the movement test below has to compare with the
        // handle's start, not with a point from before the distortion.
        lastPoint = handlePoint;
    }
    altAtLastUpdate = alt;
    // A handle scales from the opposite corner or side, which stays where
    // it is (as the Scale record names it); alt scales about the
    // transformation point.
    const SPOINT pivot = alt ? transformPoint : oppositePoint;
    // Pivot, handle and pointer are compared in the selection's own space, so a rotated box scales
    // along its own sides.
    const SPOINT localPivot = XfMapped(inverseStart, pivot);
    const SPOINT localHandle = XfMapped(inverseStart, handlePoint);
    SPOINT current = XfAdd(point, grabOffset);
    if (Within1(current, lastPoint))
        return;
    started = true;
    pointer = point;
    SPOINT anchor = pivot;
    // Snapped before the factors are worked out, so they bring the handle to the snapped point
    // rather than to the pointer.
    current = SnapTransformPoint(view, current, 1, handlePoint, &anchor, pressPoint, grabOffset, &snapContext,
                                 selectionBounds.xmax - selectionBounds.xmin,
                                 selectionBounds.ymax - selectionBounds.ymin, halfPixel, this);
    const SPOINT m = XfMapped(inverseStart, current);
    xFactor = AxisFactor(localHandle.x, localPivot.x, m.x, minimumSize);
    yFactor = AxisFactor(localHandle.y, localPivot.y, m.y, minimumSize);
    // A side handle scales one axis; whatever the pointer does along the other is dropped.
    if (type == kXformScaleY) {
        xFactor = fixed1;
    } else if (type == kXformScaleX) {
        yFactor = fixed1;
    } else if (type == kXformScale) {
        const int mode = view->GetMode();
        const bool proportional = (mode == 7 || mode == 12) ? shift : !shift;
        if (proportional) {
            // The factor smaller in size is used for both axes and each keeps its own sign, so a
            // flip survives: 1.5 and -1.2 become 1.2 and -1.2. The sizes are taken in 64 bits
            // because the lowest 32-bit value has no positive counterpart.
            const int64_t ax = std::llabs(int64_t{xFactor}), ay = std::llabs(int64_t{yFactor});
            if (ax >= ay)
                xFactor = static_cast<SFIXED>(xFactor < 0 ? -ay : ay);
            else
                yFactor = static_cast<SFIXED>(yFactor < 0 ? -ax : ax);
        }
    }
    MATRIX scale;
    MatrixIdentity(&scale);
    MatrixScale(&scale, xFactor, yFactor);
    pureMatrix = scale;
    pivotPoint = pivot;
    // localPivot, not pivot: the scale is built in the selection's space and ApplyLocalDrag brings
    // it to the stage.
    ApplyLocalDrag(AboutPivot(scale, localPivot), current, kEditScale, alt, shift, ctrl);
}

void ObjectScaler::DragFinished(bool alt, bool shift, bool ctrl)
{
    if (distorter) {
        distorter->DragFinished(alt, shift, ctrl);
        return;
    }
    CommitStageMatrix();
}

void ObjectScaler::FillDescriptor(TransactionDescriptor& descriptor) const
{
    // The record names the corner that stayed: the scale replays as drawn.
    const bool cornerForm = !altAtLastUpdate;
    // Taken after the minimum, the axis lock and the proportional choice, so these are the factors
    // really applied.
    const double x = xFactor / 65536.0, y = yFactor / 65536.0;
    if (cornerForm)
        descriptor.SetArguments(3, x, y, TransformHandleName(RectOppositePoint(handle)));
    else
        descriptor.SetArguments(2, x, y);
}

// ---------------------------------------------------------------------------
// ObjectSkewer

SFIXED ObjectSkewer::Term(int32_t offset, int32_t distance)
{
    // The skew is the handle's shift divided by its distance from the pivot. A shift of 300 over a
    // distance of 100 would be 3.0 and is held at 2.0.
    return std::clamp(FixedDiv(offset, distance), -kSkewLimit, kSkewLimit);
}

void ObjectSkewer::DragUpdate(SPOINT point, bool alt, bool shift, bool ctrl)
{
    if (!view)
        return;
    SetSnapPoint(nullptr, false);
    altAtLastUpdate = alt;
    const SPOINT pivot = alt ? oppositePoint : transformPoint;
    const SPOINT localPivot = XfMapped(inverseStart, pivot);
    const SPOINT localHandle = XfMapped(inverseStart, handlePoint);
    const SPOINT current = XfAdd(point, grabOffset);
    started = true;
    pointer = point;
    const SPOINT m = XfMapped(inverseStart, current);
    if (type == kXformSkewY) {
        // A vertical skew moves points in y in proportion to their x distance from the pivot. A
        // handle 200 units from it and moved 50 gets b = 0.25, which puts that handle level with
        // the pointer until the limit is reached.
        b = Term(m.y - localHandle.y, localHandle.x - localPivot.x);
        c = 0;
    } else {
        c = Term(m.x - localHandle.x, localHandle.y - localPivot.y);
        b = 0;
    }
    MATRIX skew;
    MatrixIdentity(&skew);
    skew.b = b;
    skew.c = c;
    pureMatrix = skew;
    pivotPoint = pivot;
    // The terms are measured from the start of the drag, so the matrix replaces the last update's
    // skew instead of adding to it.
    ApplyLocalDrag(AboutPivot(skew, localPivot), current, kEditSkew, alt, shift, ctrl);
}

void ObjectSkewer::DragFinished(bool, bool, bool) { CommitStageMatrix(); }

void ObjectSkewer::FillDescriptor(TransactionDescriptor& descriptor) const
{
    const bool proxyGroup = !singleObject && view && view->HasProxyGroup();
    const bool cornerForm = proxyGroup ? altAtLastUpdate : !altAtLastUpdate;
    // The x angle comes from c, which shifts x along y, and the y angle from b.
    const double angleX = SkewAngle(c), angleY = SkewAngle(b);
    if (cornerForm)
        descriptor.SetArguments(3, angleX, angleY, TransformHandleName(RectOppositePoint(handle)));
    else
        descriptor.SetArguments(2, angleX, angleY);
}

// ---------------------------------------------------------------------------
// TransformObjectsDragGesture

int TransformObjectsDragGesture::CalcTransformType(int mode, int& h)
{
    const bool corner = h >= 0 && h <= 3;
    const bool ySide = h == 4 || h == 6;
    const bool xSide = h == 5 || h == 7;
    if (mode == 2) {
        if (corner)
            return kXformScale;
        if (ySide)
            return kXformScaleY;
        if (xSide)
            return kXformScaleX;
        return kXformCenter;
    }
    if (IsFreeTransformMode(mode)) {
        if (corner)
            return kXformScale;
        if (ySide)
            return kXformScaleY;
        if (xSide)
            return kXformScaleX;
        // Rotate zones 9 to 17 become 0 to 8: zone 11 turns from handle 2, the bottom right
        // corner.
        if (h >= 9 && h <= 17) {
            h -= 9;
            return kXformRotate;
        }
        // The top and bottom skew zones, 18 and 20, become side handles 4 and 6.
        if (h == 18 || h == 20) {
            h = h == 18 ? 4 : 6;
            return kXformSkewX;
        }
        if (h == 19 || h == 21) {
            h = h == 19 ? 5 : 7;
            return kXformSkewY;
        }
        return kXformCenter;
    }
    // In the remaining modes the sides skew and whatever is neither a side nor the centre rotates.
    if (h == kHandleCenter)
        return kXformCenter;
    if (ySide)
        return kXformSkewX;
    if (xSide)
        return kXformSkewY;
    return kXformRotate;
}

// The result is 0 when no cursor fits, and DragSetCursor then leaves the cursor as it is.
unsigned TransformObjectsDragGesture::CalcCursorID(CSketchView* view, int type, int mode, int h, const SRECT& rect,
                                                   const MATRIX& matrix, bool shift, bool ctrl)
{
    static constexpr unsigned kArrow[4] = {16079, 16081, 16080, 16078};
    static constexpr unsigned kFreeCorner[4] = {16073, 16075, 16074, 16072};
    static constexpr unsigned kSkew[4] = {16085, 16083, 16082, 16084};
    if (type == kXformRotate)
        return 16077;
    if (type == kXformCenter)
        return 15285;
    if (!view)
        return 0;
    // Yields which of four directions the handle points in under the matrix. Anything outside 0 to
    // 3 is turned away because it indexes the tables above.
    const int d = view->BestDirection(&rect, &matrix, h);
    if (d < 0 || d > 3)
        return 0;
    if (type == kXformSkewX || type == kXformSkewY)
        return kSkew[d];
    if (type == kXformScale || type == kXformScaleX || type == kXformScaleY) {
        if (ctrl && (mode == 7 || mode == 10) && view->CanDistortSelection(nullptr))
            return shift && h < 4 ? 15812 : 14671;
        const bool corner = type == kXformScale;
        const bool proportional = mode == 2 ? !shift : (IsFreeTransformMode(mode) ? shift : true);
        return corner && !proportional ? kFreeCorner[d] : kArrow[d];
    }
    return 0;
}

TransformObjectsDragGesture::TransformObjectsDragGesture(TOOL* tool, CSketchView* view, int viewMode, int h,
                                                         CPicObj* object, const SRECT& rect, const MATRIX& matrix,
                                                         SPOINT pointer, bool, bool shift, bool ctrl)
    : DragGesture(view, tool), handle(h), mode(viewMode)
{
    // Comes first because it may renumber the handle that the opposite handle, the cursor and the
    // points below are taken from.
    type = CalcTransformType(mode, handle);
    oppositeHandle = RectOppositePoint(handle);
    cursor = CalcCursorID(view, type, mode, handle, rect, matrix, shift, ctrl);
    if (!view)
        return;
    // Done before the frame is measured, so box and matrix describe the selection the drag will
    // work on.
    if (mode != 12)
        view->ExtractSelection(true, nullptr, false);
    // The reference points, in the view's coordinates.
    SRECT r;
    MATRIX m;
    SPOINT centre;
    // object is overwritten here with the single object of the frame, whatever the caller passed
    // in.
    TransformHandleFrame(view, r, m, centre, object);
    const SPOINT transformPoint = XfMapped(m, centre);
    const SPOINT opposite = XfMapped(m, CSketchView::HandlePoint(r, oppositeHandle));
    // The centre handle is not a point of the box, so it takes the transformation point.
    const SPOINT handleAt =
        handle == kHandleCenter ? transformPoint : XfMapped(m, CSketchView::HandlePoint(r, handle));
    // A corner of a selection thinner than a hit unit scales the other axis.
    if (type == kXformScale) {
        SRECT bounds;
        view->SelectionBounds(&bounds, false);
        const int32_t unit = view->GetPixelSize();
        // Without width there is nothing to measure an x factor from, so the drag is narrowed to
        // y; likewise to x for a selection without height.
        if (int64_t{bounds.xmax} - bounds.xmin < unit)
            type = kXformScaleY;
        else if (int64_t{bounds.ymax} - bounds.ymin < unit)
            type = kXformScaleX;
    }
    // The live stage shows the drag itself (the transformation point is
    // the view's to draw, so its drag stays as it is).
    const bool live = mode != 12 && type != kXformCenter && view->GetStagePlayer(false);
    // The low four bits of the type give its family, so the variants for one axis share a class
    // with the general one. Rotation and the transformation point both take the default.
    switch (type & 0x0F) {
    case 1:
        if (live)
            transformer =
                std::make_unique<StagePlayerObjectScaler>(view, transformPoint, opposite, pointer, handleAt, type, handle);
        else
            transformer = std::make_unique<ObjectScaler>(view, transformPoint, opposite, pointer, handleAt, type, handle);
        break;
    case 3:
        if (live)
            transformer =
                std::make_unique<StagePlayerObjectSkewer>(view, transformPoint, opposite, pointer, handleAt, type, handle);
        else
            transformer = std::make_unique<ObjectSkewer>(view, transformPoint, opposite, pointer, handleAt, type, handle);
        break;
    default:
        if (live)
            transformer = std::make_unique<StagePlayerObjectTransformer>(view, transformPoint, opposite, pointer,
                                                                         handleAt, type, handle);
        else
            transformer =
                std::make_unique<ObjectTransformer>(view, transformPoint, opposite, pointer, handleAt, type, handle);
        break;
    }
}

TransformObjectsDragGesture::~TransformObjectsDragGesture() = default;

void TransformObjectsDragGesture::DragUpdate(SPOINT current, SPOINT, SPOINT, signed char alt, signed char shift,
                                             signed char ctrl)
{
    if (transformer)
        transformer->DragUpdate(current, alt != 0, shift != 0, ctrl != 0);
}

void TransformObjectsDragGesture::DragFinished(SPOINT, SPOINT, signed char alt, signed char shift, signed char ctrl)
{
    if (!m_view || !transformer)
        return;
    m_view->ClearSnapAlignGuide();
    // Takes the last live step back, so the release applies the whole drag to the untouched
    // selection and leaves a single step.
    transformer->DragAborted(false);
    // Checked before the scaler's own state is consulted, because a drag distorted from its first
    // update never set the scaler's started flag.
    if (auto* scaler = dynamic_cast<ObjectScaler*>(transformer.get()); scaler && scaler->Distorting()) {
        TransactionBlock block(m_view->GetPage());
        block.BeginTransaction(kXfKindEdit, TransactionDescriptor(kEditDistort));
        try {
            transformer->DragFinished(alt != 0, shift != 0, ctrl != 0);
            block.EndTransaction();
        } catch (...) {
            block.AbortTransaction(nullptr);
        }
        return;
    }
    // Relies on the constructor building nothing but kinds of SelectionXFormer; a transformer of
    // another base would break this cast.
    const auto* selectionTransformer = static_cast<const SelectionXFormer*>(transformer.get());
    if (!selectionTransformer->Started())
        return;
    if (type == kXformCenter) {
        TransactionDescriptor descriptor(kEditSetTransformPoint);
        transformer->FillDescriptor(descriptor);
        TransactionBlock block(m_view->GetPage());
        block.BeginTransaction(kXfKindEdit, descriptor);
        try {
            transformer->DragFinished(alt != 0, shift != 0, ctrl != 0);
            block.EndTransaction();
        } catch (...) {
            block.AbortTransaction(nullptr);
        }
        if (mode == 7)
            m_view->UpdateHandles();
        return;
    }
    // Nothing moved: no step.
    if (MatrixIsIdentity(&selectionTransformer->StageMatrix()))
        return;
    int editType = kEditScale;
    if (type == kXformRotate)
        editType = kEditRotate;
    else if (type == kXformSkewX || type == kXformSkewY)
        editType = kEditSkew;
    TransactionDescriptor descriptor(editType);
    // The arguments come from the last accepted update, the same one whose stage matrix is about
    // to be committed.
    transformer->FillDescriptor(descriptor);
    TransactionBlock block(m_view->GetPage());
    block.BeginTransaction(kXfKindEdit, descriptor);
    try {
        transformer->DragFinished(alt != 0, shift != 0, ctrl != 0);
        block.EndTransaction();
    } catch (...) {
        block.AbortTransaction(nullptr);
    }
}

void TransformObjectsDragGesture::DragAborted(SPOINT, SPOINT, signed char, signed char, signed char)
{
    if (m_view)
        m_view->ClearSnapAlignGuide();
    if (!transformer)
        return;
    transformer->DragAborted(true);
    // The panels that followed the steps show the selection untransformed
    // again (a message without a pointer).
    MATRIX untransformed;
    // Identity stands for no drag at all, which returns the panels to the selection's own values.
    MatrixIdentity(&untransformed);
    const kestopro::messaging::ToolModifyingObjectMessage back{untransformed, SPOINT{0, 0}};
    kestopro::messaging::GetToolModifyingObjectBroadcaster().BroadcastMessage(back);
}

void TransformObjectsDragGesture::Draw(CDraw* draw)
{
    if (transformer)
        transformer->Draw(draw);
}

bool TransformObjectsDragGesture::DragSetCursor(SPOINT, signed char, signed char, signed char)
{
    if (cursor)
        ks::Cursor::SetCursor(cursor);
    return true;
}
