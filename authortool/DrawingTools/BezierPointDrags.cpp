/*
 * Drags anchors, handles and whole Bezier paths, and selects them with a marquee. A move gesture
 * edits a private copy of the shape's curve list: DragUpdate maps and snaps the pointer and
 * offsets points in the copy, and Draw shows it. On release DragFinished hands the copy to the
 * shape through Commit, which records an undo step if something moved. The pen tool uses the same
 * gestures, and its path in progress, held in the pen's static members, has to follow what was
 * moved. The marquee changes selections directly in the list it was given.
 */
#include "DrawingTools/BezierPointDrags.h"
#include "Geometry/ChangeClock.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <unordered_set>

#include "Cursor/KsCursor.h"
#include "SketchView/SketchView.h"
#include "SketchView/BezierCurveEdit.h"
#include "DrawingTools/BezierSelectTool.h"
#include "DrawingTools/PenTool.h"
#include "DrawingTools/ToolManager.h"
#include "SketchView/SNAP.h"
#include "Geometry/Shape.h"
#include "Geometry/ShapeJoin.h"
#include "History/TransactionDescriptor.h"
#include "History/Undo.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicObj.h"
#include "ObjectStore/PicShape.h"
#include "nubraui/ui/Input.h"

namespace {

constexpr int kMoveStepKind = 256;
// Sizes the two fixed arrays that FindConnections fills in the anchor gesture.
constexpr int kMaxConnections = 128;

// Callers add or subtract in 64 bits and narrow here, so a point pushed past the edge of the
// coordinate range stops there instead of wrapping to the other side.
SCOORD ClampedCoord(int64_t v)
{
    return static_cast<SCOORD>(std::clamp<int64_t>(v, -coordHuge, coordHuge));
}

// Reflects the pointer through the anchor: with the anchor at (100, 100), a pointer at (130, 90)
// gives (70, 110). Doubling is done in 64 bits because it can overflow a coordinate.
SPOINT MirrorThrough(SPOINT pointer, SPOINT anchor)
{
    return SPOINT{ClampedCoord(2 * int64_t{anchor.x} - pointer.x), ClampedCoord(2 * int64_t{anchor.y} - pointer.y)};
}

double LengthOf(SPOINT a, SPOINT b)
{
    return std::hypot(double(b.x) - a.x, double(b.y) - a.y);
}

// The distance of p from the line through a and b (from a when they meet).
double DistanceFromLine(SPOINT p, SPOINT a, SPOINT b)
{
    const double dx = double(b.x) - a.x, dy = double(b.y) - a.y;
    const double len = std::hypot(dx, dy);
    if (len == 0)
        return LengthOf(a, p);
    // The cross product is twice the area of the triangle of the three points, and dividing by the
    // base leaves its height. For a = (0, 0), b = (10, 0) and p = (4, 3) it is 30 / 10 = 3.
    return std::fabs(dx * (double(p.y) - a.y) - dy * (double(p.x) - a.x)) / len;
}

// The point at `length` from the anchor, on the side away from the pointer.
SPOINT OppositeAt(SPOINT anchor, SPOINT pointer, double length)
{
    const double dx = double(pointer.x) - anchor.x, dy = double(pointer.y) - anchor.y;
    const double len = std::hypot(dx, dy);
    // A pointer on the anchor gives no direction, and dividing by the length would fail. Otherwise
    // an anchor at (0, 0), a pointer at (30, 40) and a length of 10 give (-6, -8).
    if (len == 0)
        return anchor;
    return SPOINT{ClampedCoord(std::llround(anchor.x - dx / len * length)),
                  ClampedCoord(std::llround(anchor.y - dy / len * length))};
}

bool HasStyle(const CBezierCurveDef* def)
{
    // A style number of 0 stands for no line or no fill, so a curve with all three at 0 paints
    // nothing.
    return def && (def->lineStyle || def->fillStyle0 || def->fillStyle1);
}

bool FrameHasMotionPath(CPicFrame* frame)
{
    return frame && frame->GetMotionPathShape() != nullptr;
}

CBezierPenTool* PointDragPen()
{
    CKestoToolManager* tools = CKestoToolManager::GetInstance();
    return tools ? tools->Pen() : nullptr;
}

bool PointDragNear(SPOINT a, SPOINT b, int tolerance)
{
    // The tolerance is a square, not a circle: each axis is tested by itself, and a difference
    // equal to the tolerance still counts as near.
    return std::llabs(int64_t{a.x} - b.x) <= tolerance && std::llabs(int64_t{a.y} - b.y) <= tolerance;
}

} // namespace

// ---------------------------------------------------------------------------
// The shared move drag

BezierMoveDragGesture::BezierMoveDragGesture(CBezierSelectTool* tool, CSketchView* view, SHAPE* shape,
                                             CPicObj* object, SPOINT pressPoint, bool fromPen)
    : DragGesture(view, tool), cursorId(CBezierSelectTool::kCursorDirectSelect), shape(shape),
      workingList(std::make_unique<CBezierCurveList>()), pressPoint(pressPoint), last(pressPoint),
      fromPen(fromPen), object(object)
{
    // The shape keeps its own list untouched until Commit. A shape without a list starts the
    // gesture with an empty one.
    if (shape && shape->bezierList)
        workingList->Copy(shape->bezierList);
    workingList->shape = shape;
    frame = GetTargetPicFrame(view, pressPoint);
    if (object) {
        object->GetMatrix(&objectMatrix);
        // An identity matrix leaves inObject false, so such an object is drawn and mapped as if it
        // had none.
        inObject = !MatrixIsIdentity(&objectMatrix);
        MatrixInvert(&objectMatrix, &objectInverse);
        // Later steps are measured from last, so the press point is brought into the object's
        // coordinates, where the curve points lie.
        MatrixTransformPoint(&objectInverse, &last, &last);
    }
}

BezierMoveDragGesture::~BezierMoveDragGesture() = default;

void BezierMoveDragGesture::Offset(SPOINT& p, SPOINT d)
{
    p.x = ClampedCoord(int64_t{p.x} + d.x);
    p.y = ClampedCoord(int64_t{p.y} + d.y);
}

// Turns a pointer position into the coordinates of the curves. The order matters: first into the
// object, then to a snap target nearby, and last to the pixel grid, so pixel snapping has the
// final say.
SPOINT BezierMoveDragGesture::MapPointer(SPOINT pointer, bool snap)
{
    SPOINT p = pointer;
    if (inObject) {
        // Compared before mapping, as both points are still in the view's coordinates here. A drag
        // that comes back to the press point counts as not moved.
        moved = !(pointer == pressPoint);
        MatrixTransformPoint(&objectInverse, &pointer, &p);
    }
    // Handle drags ask for no snapping and leave here, so they skip the pixel grid as well.
    if (!snap || !m_view || !SnapOn())
        return p;
    // A distance of 0 turns off the search for snap targets, but pixel snapping below still
    // applies.
    if (const int distance = m_view->DragErr(); distance > 0) {
        SNAP_CONTEXT c{};
        SnapInit(&c, &p, distance);
        SnapTestView(&c, m_view);
        // The rank stays at kSnapRankNone when no candidate was within reach; the point is then
        // left as it was.
        if (c.bestRank < kSnapRankNone)
            p = c.bestPoint;
    }
    if (DoPixelSnapping(m_view)) {
        // Pixels are a matter of the view, so the point goes through the in-place matrix, is
        // rounded there and comes back through the inverse.
        const MATRIX inPlace = m_view->GetInPlaceMatrix();
        MATRIX back;
        MatrixInvert(&inPlace, &back);
        SPOINT inView;
        MatrixTransformPoint(&inPlace, &p, &inView);
        SPOINT snapped;
        SnapToPixel(snapToCentres ? 1 : 0, 20, &inView, &snapped);
        MatrixTransformPoint(&back, &snapped, &p);
    }
    return p;
}

void BezierMoveDragGesture::Draw(CDraw* draw)
{
    // The working copy is drawn, not the shape's own list. Its points are in object coordinates,
    // so the object's matrix goes along when there is one.
    if (draw && workingList)
        CBezierCurveDragDraw::DrawCurvesInList(m_view, draw, workingList.get(), true,
                                               inObject ? &objectMatrix : nullptr);
}

bool BezierMoveDragGesture::DragSetCursor(SPOINT, signed char, signed char, signed char)
{
    ks::Cursor::SetCursor(cursorId);
    return true;
}

// Ends the drag as a normal release and then takes back the undo step this made. Going through
// DragFinished gives the shape its curve list and refreshes the view in the usual way. The redo
// steps are dropped so that the abandoned move can't be brought back by a redo.
void BezierMoveDragGesture::DragAborted(SPOINT last, SPOINT start, signed char option, signed char shift,
                                        signed char command)
{
    DragFinished(last, start, option, shift, command);
    // Without a step of its own the gesture must not undo, or it would take back the user's
    // previous edit.
    if (madeStep && m_view) {
        m_view->HandleEditUndo();
        DropRedoSteps(m_view);
    }
}

void BezierMoveDragGesture::OffsetPenPath(bool shift)
{
    // A point count of 0 means the pen has no path in progress, so there is nothing to carry
    // along.
    if (!changed || !moved || !CBezierPenTool::numPointsForCubic)
        return;
    const int tolerance = m_view ? m_view->HitMaxErr() : 0;
    // Without shift the pen's points follow only if the drag was pressed at their first point;
    // with shift they follow wherever it was pressed.
    if (shift || PointDragNear(pressPoint, CBezierPenTool::cubicPoints[0], tolerance))
        CBezierPenTool::OffsetCurrentCubicPoints(totalOffset.x, totalOffset.y);
}

// Puts the working copy in place of the shape's list and, for a real move, rebuilds the shape
// inside an undo step. The pointers the gestures keep into the working copy go on pointing into
// the shape's list afterwards, so nothing may move points through them once this has run.
void BezierMoveDragGesture::Commit(bool copyOnDrop)
{
    if (committed || !shape || !workingList)
        return;
    // Set before any work, so that a second call does nothing.
    committed = true;
    // The old list is owned here until the end of the method: the undo step and the copies below
    // still read from it, and it is freed on leaving, also when the rebuild throws.
    std::unique_ptr<CBezierCurveList> previous(shape->bezierList);
    CBezierCurveList* list = workingList.release();
    shape->bezierList = list;
    list->shape = shape;
    changeclock::Tick();
    CDocumentPage* page = m_view ? m_view->GetPage() : nullptr;
    // A press without movement still swaps the list in, which carries over selection changes, but
    // it makes no undo step.
    if (changed && moved && page) {
        TransactionDescriptor descriptor(kEditMovePoint);
        descriptor.SetArguments(1, totalOffset);
        TransactionBlock block(page);
        block.BeginTransaction(kMoveStepKind, descriptor);
        try {
            // The list as it was goes to the step's undo, whatever its size.
            SaveOriginalCurveList(shape, previous.get());
            if (copyOnDrop && previous) {
                // The count is taken before the loop, so copies appended at the end are not
                // visited themselves.
                const long n = list->GetNumCurves();
                for (long i = 0; i < n; ++i) {
                    CBezierCurveDef* def = list->GetCurveSegment(i);
                    // The same index names the same curve in both lists, because the working list
                    // began as a copy. Taking out and putting in one curve at i keeps the later
                    // indexes in step.
                    CBezierCurveDef* before = previous->GetCurveSegment(i);
                    // Curves that did not change, and those without a line or fill style, are not
                    // doubled.
                    if (!def || !before || !def->IsCurveInvalid() || !HasStyle(def))
                        continue;
                    // The path as it was stays at its place; the moved curve
                    // comes at the end as a new one, without edges yet.
                    auto* kept = new CBezierCurveDef;
                    kept->Copy(before);
                    kept->SelectCurveBCP(3, 1);
                    auto* copy = new CBezierCurveDef;
                    // Both copies have to be taken before def is removed from the list below.
                    copy->Copy(def);
                    copy->DeletePath();
                    // The moved copy must not claim the edges or the end points of the path it
                    // came from, so both are reset to unknown.
                    copy->shapeStart = copy->shapeEnd =
                        SPOINT{CBezierCurveDef::shapePointUnknown, CBezierCurveDef::shapePointUnknown};
                    list->DeleteBezierCurveAt(i);
                    list->InsertBezierCurveAt(kept, i);
                    list->InsertBezierCurveAt(copy, -1);
                }
            }
            list->UpdateShapeForInvalidCurves();
            if (object)
                object->ClearEnvelope(2);
            CBezierCurveEdit::CarryMotionPathEdit(m_view, shape, nullptr);
            block.EndTransaction();
            // Set only after the transaction has ended, so DragAborted never undoes a step that
            // failed halfway.
            madeStep = true;
        } catch (...) {
            // The exception stops here: the step is rolled back and the refresh below still runs
            // on whatever list the shape then holds.
            block.AbortTransaction(nullptr);
        }
    }
    // Asked of the shape again instead of trusting the pointer from before the transaction, and
    // tested for null.
    list = shape->bezierList;
    if (list) {
        list->InvalidateCurveList(0);
        list->RevalidateCurveList(1, shape, 1);
        list->SyncSharedAnchorSelection();
        list->SyncSelectionWithScene(0);
        list->SyncSelectionWithScene(1);
        CBezierCurveEdit::GetListOfConnectedCurves(shape, m_view);
    }
    if (m_view) {
        m_view->InvalidateAllDocViewRects(nullptr, false, false);
        // The view's point handles frame the points where they are now.
        m_view->UpdateHandles();
    }
}

// ---------------------------------------------------------------------------
// Anchors and handles

SPOINT* DragGestureBezierMoveAnchor::HandleAt(CBezierCurveDef* def, long end)
{
    if (!def || def->bcpCount < 4)
        return nullptr;
    return &def->bcps[end == 0 ? 1 : 2].pt;
}

DragGestureBezierMoveAnchor::DragGestureBezierMoveAnchor(CBezierSelectTool* tool, CSketchView* view, SPOINT point,
                                                         bool copy, bool, bool, SHAPE* shape,
                                                         const tagBezierFindInfo& hit, CPicObj* object,
                                                         SPOINT pressPoint, bool fromPen)
    : BezierMoveDragGesture(tool, view, shape, object, pressPoint, fromPen), pressHit(hit), startPoint(point),
      current(point)
{
    cursorId = hit.hitKind == tagBezierFindInfo::hitHandle ? CBezierSelectTool::kCursorMove
                                                           : CBezierSelectTool::kCursorDirectSelect;
    CBezierCurveList* list = workingList.get();
    // This and the anchor and tangent pointers set below point into the working list. They hold as
    // long as no curve is added to it or removed from it during the drag.
    curve = list->GetCurveSegment(static_cast<long>(hit.curveIndex));
    // A hit that doesn't fit the list leaves curve null. DragUpdate then does nothing, while the
    // release still commits the unchanged copy.
    if (!curve || curve->bcpCount < 4 || hit.bcpIndex < 0 || hit.bcpIndex > 3) {
        curve = nullptr;
        return;
    }
    snapToCentres = SnapCurveToHalfPixel(shape, curve);
    const long ci = static_cast<long>(hit.curveIndex);
    {
        // A hit on handle 1 belongs to anchor 0 and one on handle 2 to anchor 3; an anchor hit
        // stands for itself.
        const long end = hit.bcpIndex == 1 ? 0 : hit.bcpIndex == 2 ? 3 : static_cast<long>(hit.bcpIndex);
        const SPOINT at = curve->bcps[end].pt;
        // The search takes the position in 256ths of a coordinate, so an x of 100 is passed as
        // 25600.
        const SPOINT units{ClampedCoord(int64_t{at.x} * 256), ClampedCoord(int64_t{at.y} * 256)};
        int indices[kMaxConnections];
        int ends[kMaxConnections];
        const int n = list->FindConnections(&units, indices, ends, kMaxConnections, 256);
        // Two ends meeting are an ordinary joint, handled through otherCurve below. From three on,
        // the ends are remembered here and move as a group, except in a frame with a motion path.
        if (n >= 3 && !FrameHasMotionPath(frame))
            for (int k = 0; k < n; ++k)
                connected.emplace_back(indices[k], ends[k] == 0 ? 0 : 3);
    }
    long bcp = static_cast<long>(hit.bcpIndex);
    if (pressHit.hitKind == tagBezierFindInfo::hitAnchor && !copy) {
        anchorIndex = bcp;
        anchorPoint = &curve->bcps[bcp].pt;
        hitPoint = anchorPoint;
        long end = 0;
        // On a motion object the neighbour is looked up through the frame; elsewhere the list
        // finds it, with 1 asking at the far end and 0 at the start.
        otherCurve = frame && frame->IsMotionObject(true)
                         ? GetMotionConnectedCurveIndex(list, ci, bcp, &end, frame, curve)
                         : list->GetOtherConnectedCurveIndex(ci, bcp == 3 ? 1 : 0, &end);
        // A neighbour counts only if it is a full cubic; otherwise otherCurve becomes -1 and the
        // tangent pointers are not set for this drag.
        if (CBezierCurveDef* other = list->GetCurveSegment(otherCurve); other && other->bcpCount == 4) {
            thisTangent = HandleAt(curve, bcp);
            otherAnchor = &other->bcps[end].pt;
            otherTangent = HandleAt(other, end);
        } else {
            otherCurve = -1;
        }
        return;
    }
    if (pressHit.hitKind == tagBezierFindInfo::hitAnchor) {
        // Option on an anchor pulls a handle out of it.
        bcp = bcp == 0 ? 1 : 2;
        // The hit is rewritten as a handle hit, so DragUpdate and DragFinished treat the rest of
        // the gesture as a handle drag. An anchor 0 becomes handle 1, an anchor 3 becomes handle
        // 2.
        pressHit.hitKind = tagBezierFindInfo::hitHandle;
        pressHit.bcpIndex = bcp;
        pulledFromAnchor = true;
        curve->bcps[bcp].flags |= BCP_ENTRY::bcpShowHandles;
        curve->bcps[bcp == 1 ? 0 : 3].flags |= BCP_ENTRY::bcpShowHandles;
        cursorId = CBezierSelectTool::kCursorMove;
    }
    // Here 0 and 3 stay as they are: they name the outer handles of an open end, which belong to
    // the anchors with the same number.
    anchorIndex = bcp == 1 ? 0 : bcp == 2 ? 3 : bcp;
    anchorPoint = &curve->bcps[anchorIndex].pt;
    // Entries 0 and 3 of a handle hit are the open end's own handles.
    hitPoint = bcp == 0 ? &curve->prevBCP : bcp == 3 ? &curve->nextBCP : &curve->bcps[bcp].pt;
    long end = 0;
    otherCurve = anchorIndex == 0 ? list->GetPrevSharedCurveIndex(ci, &end) : list->GetNextSharedCurveIndex(ci, &end);
    CBezierCurveDef* other = list->GetCurveSegment(otherCurve);
    if (other && other->bcpCount == 4) {
        otherAnchor = &other->bcps[end].pt;
        otherTangent = HandleAt(other, end);
        // The neighbour's anchor is selected in the working copy, so the selection reaches the
        // shape with Commit.
        other->SelectCurveBCP(end, 1);
    } else {
        otherCurve = -1;
    }
    thisTangent = HandleAt(curve, anchorIndex);
}

// The flag set here holds until the next DragUpdate, which reads the state of the key itself.
bool DragGestureBezierMoveAnchor::DragKeyDown(unsigned short character, short keyCode, SPOINT, SPOINT, signed char,
                                              signed char, signed char)
{
    if (character == 32 || keyCode == nubraui::ui::kKeySpace)
        spaceHeld = true;
    return false;
}

bool DragGestureBezierMoveAnchor::DragKeyUp(unsigned short character, short keyCode, SPOINT, SPOINT, signed char,
                                            signed char, signed char)
{
    if (character == 32 || keyCode == nubraui::ui::kKeySpace)
        spaceHeld = false;
    return false;
}

// Moves the dragged anchor to an absolute position. The step is taken from where the anchor is
// now, so rounding in one update does not add up over the drag.
void DragGestureBezierMoveAnchor::MoveAnchor(SPOINT to)
{
    if (!anchorPoint)
        return;
    const SPOINT d{ClampedCoord(int64_t{to.x} - anchorPoint->x), ClampedCoord(int64_t{to.y} - anchorPoint->y)};
    // A pointer that snaps to the same place again does not mark the gesture as changed.
    if (d.x == 0 && d.y == 0)
        return;
    CBezierCurveList* list = workingList.get();
    // One point can be reached in several ways, as the dragged anchor, as a member of a junction
    // and as a selected anchor. The set lets it move once per update; without it such a point
    // would run ahead of the pointer.
    std::unordered_set<SPOINT*> done;
    auto move = [&](SPOINT* p, BCP_ENTRY* entry) {
        if (!p || !done.insert(p).second)
            return;
        Offset(*p, d);
        if (entry)
            entry->flags |= BCP_ENTRY::bcpMoved;
    };
    // One anchor with its handle and, at an open end, its own outer handle.
    auto moveAnchorOf = [&](CBezierCurveDef* def, long end) {
        move(&def->bcps[end].pt, &def->bcps[end]);
        move(HandleAt(def, end), &def->bcps[end == 0 ? 1 : 2]);
        // The outer handle lies outside the four entries, so it has no flags of its own and is
        // passed with a null entry. The anchor's entry already carries the moved flag.
        if (end == 0 && (def->validBCPs & CBezierCurveDef::validPrev))
            move(&def->prevBCP, nullptr);
        if (end == 3 && (def->validBCPs & CBezierCurveDef::validNext))
            move(&def->nextBCP, nullptr);
    };

    // An anchor where three or more curves meet moves every curve end there.
    if (!connected.empty()) {
        // The dragged curve goes first; if the junction list names it too, the set turns the
        // second move into nothing.
        moveAnchorOf(curve, anchorIndex);
        for (const auto& [index, end] : connected)
            if (CBezierCurveDef* def = list->GetCurveSegment(index); def && def->bcpCount == 4)
                moveAnchorOf(def, end);
    } else {
        moveAnchorOf(curve, anchorIndex);
        // Which end of the neighbour is shared is told by comparing addresses, as otherAnchor
        // points either to entry 0 or to entry 3.
        if (CBezierCurveDef* other = list->GetCurveSegment(otherCurve))
            moveAnchorOf(other, otherAnchor == &other->bcps[0].pt ? 0 : 3);
    }
    // Every other selected anchor moves along, with its handles.
    for (long i = 0; i < list->GetNumCurves(); ++i) {
        CBezierCurveDef* def = list->GetCurveSegment(i);
        if (!def || def->bcpCount < 4 || !def->IsCurveSelected())
            continue;
        for (long end : {0L, 3L})
            if (def->IsCurveBCPSelected(end) && !done.count(&def->bcps[end].pt)) {
                moveAnchorOf(def, end);
                // Records that an end no other curve continues has moved, whether it was dragged
                // or moved along as part of the selection.
                if ((end == 0 && def->startsAtAnchor0) || (end == 3 && def->startsAtAnchor3))
                    openEndMoved = true;
            }
    }
    if ((anchorIndex == 0 && curve->startsAtAnchor0) || (anchorIndex == 3 && curve->startsAtAnchor3))
        openEndMoved = true;
    // Added once per update and not once per point: this sum goes into the undo step's description
    // and shifts the pen's points.
    Offset(totalOffset, d);
    changed = true;
}

// Moves the dragged handle and decides what the handle across the anchor does: mirror it, turn
// with it at a fixed length, or stay. With copy set an opposite handle is left alone, unless the
// handle was just pulled out of the anchor.
void DragGestureBezierMoveAnchor::MoveHandle(SPOINT to, bool copy)
{
    if (!hitPoint || !anchorPoint)
        return;
    CBezierCurveList* list = workingList.get();
    // Where three or more curves meet, a handle keeps still.
    if (!connected.empty())
        return;
    // Taken by value because the points around it are written below, while the mirror calculations
    // need the anchor itself.
    const SPOINT anchor = *anchorPoint;
    const long bcp = static_cast<long>(pressHit.bcpIndex);
    const int tolerance = m_view ? m_view->HitMaxErr() : 0;
    // The handle opposite the dragged one: the curve's own outer handle at
    // an open end, else the neighbour's handle at the shared anchor.
    SPOINT* opposite = nullptr;
    BCP_ENTRY* oppositeEntry = nullptr;
    const bool outer = bcp == 0 || bcp == 3;
    const bool validOuter = anchorIndex == 0 ? (curve->validBCPs & CBezierCurveDef::validPrev) != 0
                                             : (curve->validBCPs & CBezierCurveDef::validNext) != 0;
    if (outer) {
        // When the outer handle is dragged the roles are swapped, and the curve's own handle at
        // that end is the opposite one.
        opposite = HandleAt(curve, anchorIndex);
        oppositeEntry = &curve->bcps[anchorIndex == 0 ? 1 : 2];
    } else if (otherTangent) {
        opposite = otherTangent;
        CBezierCurveDef* other = list->GetCurveSegment(otherCurve);
        oppositeEntry = other ? &other->bcps[otherTangent == &other->bcps[1].pt ? 1 : 2] : nullptr;
    } else if (validOuter || pulledFromAnchor) {
        opposite = anchorIndex == 0 ? &curve->prevBCP : &curve->nextBCP;
        // An open end that has no outer handle yet gets one, starting on the anchor, so that the
        // pulled handle has a partner to mirror.
        if (pulledFromAnchor && !validOuter) {
            anchorIndex == 0 ? curve->SetValidPrevBCP(true) : curve->SetValidNextBCP(true);
            *opposite = anchor;
        }
    }
    // Decided once, at the first movement, and kept for the rest of the drag. Measured anew each
    // time, a corner would turn smooth as soon as the pointer crossed the line of the other
    // handle.
    if (opposite && !lengthFixed) {
        const bool smooth = DistanceFromLine(*hitPoint, *opposite, anchor) <= tolerance ||
                            DistanceFromLine(to, *opposite, anchor) <= tolerance;
        // The joint is smooth if the handle, before or after this first movement, lies within the
        // tolerance of the line through the anchor and the opposite handle. A length of -1 marks a
        // corner, where the opposite handle stays.
        handleLength = smooth || pulledFromAnchor ? std::llround(LengthOf(anchor, *opposite)) : -1;
        // With a length of 0 the opposite handle would stay on the anchor; 2 lets it take a
        // direction away from the pointer.
        if (handleLength == 0 && !pulledFromAnchor)
            handleLength = 2;
        lengthFixed = true;
    }
    if (fromPen && pulledFromAnchor && opposite && !otherTangent && !outer) {
        // The pen pulls the handle toward its new segment out of the open
        // end: the end's outer handle follows the pointer, the curve's own
        // handle there mirrors it (or, continuing the path, keeps its
        // length opposite the pointer).
        CBezierPenTool* pen = PointDragPen();
        *opposite = to;
        // Continuing a path keeps the shape of the curve already drawn: its handle turns away from
        // the pointer but keeps its length. Otherwise it gets the pointer's own distance,
        // mirrored.
        if (pen && pen->pressContinuesPath)
            *hitPoint = OppositeAt(anchor, to, LengthOf(anchor, *hitPoint));
        else
            *hitPoint = MirrorThrough(to, anchor);
        curve->bcps[bcp].flags |= BCP_ENTRY::bcpMoved;
        // The pen's next segment starts at this anchor with the pointer as its first handle, so
        // both points are handed over at each update.
        CBezierPenTool::cubicPoints[0] = anchor;
        CBezierPenTool::cubicPoints[1] = to;
        // Drawing goes on inside the drawing object pressed.
        if (pen && object && object->IsPicShape() && pen->penShape != object) {
            // A shape the pen owns is deleted before the pointer is replaced. The pressed one
            // belongs to the document, so it is marked as borrowed and the next change does not
            // delete it.
            if (pen->penShape && !pen->penShapeBorrowed)
                delete pen->penShape;
            pen->penShape = object->GetCPicShapePtr();
            pen->penShapeBorrowed = true;
        }
        changed = true;
        return;
    }
    *hitPoint = to;
    // An outer handle has no entry in the curve, so the move is marked on its anchor instead.
    if (!outer)
        curve->bcps[bcp].flags |= BCP_ENTRY::bcpMoved;
    else
        curve->bcps[anchorIndex].flags |= BCP_ENTRY::bcpMoved;
    if (opposite) {
        if (pulledFromAnchor) {
            *opposite = MirrorThrough(to, anchor);
        } else if (!copy && handleLength >= 0) {
            *opposite = OppositeAt(anchor, to, static_cast<double>(handleLength));
        }
        // The entry is null for an outer handle, which has no flags to set.
        if (oppositeEntry)
            oppositeEntry->flags |= BCP_ENTRY::bcpMoved;
    }
    changed = true;
}

void DragGestureBezierMoveAnchor::DragUpdate(SPOINT pointer, SPOINT, SPOINT, signed char option, signed char shift,
                                             signed char)
{
    if (!curve)
        return;
    const bool handleDrag = pressHit.hitKind == tagBezierFindInfo::hitHandle;
    // A free handle follows the pointer without snapping, but while the space bar moves the anchor
    // the position is snapped like an anchor's. The flag is the one the previous update left.
    current = MapPointer(pointer, !handleDrag || spaceMovesAnchor);
    // The space bar as our own input model holds it now.
    spaceHeld = nubraui::ui::IsKeyDown(nubraui::ui::kKeySpace);
    const bool copy = fromPen || option;
    if (handleDrag) {
        if (spaceHeld && anchorPoint) {
            // The distance between pointer and anchor is taken once, when the space bar goes down,
            // so the anchor does not jump to the pointer. With the pointer at (50, 50) and the
            // anchor at (40, 45) it is (10, 5), and a pointer at (60, 50) then puts the anchor at
            // (50, 45).
            if (!spaceMovesAnchor) {
                spaceMovesAnchor = true;
                spaceOffset = SPOINT{ClampedCoord(int64_t{current.x} - anchorPoint->x),
                                     ClampedCoord(int64_t{current.y} - anchorPoint->y)};
            }
            // The anchor keeps its offset from the pointer; its handles go
            // along.
            const SPOINT to{ClampedCoord(int64_t{current.x} - spaceOffset.x),
                            ClampedCoord(int64_t{current.y} - spaceOffset.y)};
            const SPOINT d{ClampedCoord(int64_t{to.x} - anchorPoint->x), ClampedCoord(int64_t{to.y} - anchorPoint->y)};
            // hitPoint is often the same address as thisTangent, and null pointers occur where
            // there is no neighbour; the set and the test keep each point to one step.
            std::unordered_set<SPOINT*> done;
            for (SPOINT* p : {anchorPoint, thisTangent, otherAnchor, otherTangent, hitPoint})
                if (p && done.insert(p).second)
                    Offset(*p, d);
            curve->bcps[anchorIndex].flags |= BCP_ENTRY::bcpMoved;
            if (CBezierCurveDef* other = workingList->GetCurveSegment(otherCurve))
                for (BCP_ENTRY& e : other->bcps)
                    e.flags |= BCP_ENTRY::bcpMoved;
            Offset(totalOffset, d);
            changed = true;
        } else {
            // Releasing the space bar returns to moving the handle, and the next press measures a
            // new offset.
            spaceMovesAnchor = false;
            SPOINT to = current;
            // The angle is constrained about the start point of the drag, to steps of 45 degrees.
            if (shift)
                ConstrainPoint45(&startPoint, &current, &to);
            MoveHandle(to, copy);
        }
    } else {
        MoveAnchor(current);
    }
    // The anchor cursor shows the copy sign only where the release would really copy: option held,
    // not from the pen and not on a motion path.
    if (handleDrag && !spaceMovesAnchor)
        cursorId = CBezierSelectTool::kCursorMove;
    else if (!handleDrag && option && !fromPen && !FrameHasMotionPath(frame))
        cursorId = CBezierSelectTool::kCursorMoveCopy;
    else
        cursorId = CBezierSelectTool::kCursorDirectSelect;
    last = current;
    if (m_view)
        m_view->InvalidateAllDocViewRects(nullptr, false, false);
}

void DragGestureBezierMoveAnchor::DragFinished(SPOINT, SPOINT, signed char option, signed char shift,
                                               signed char command)
{
    if (fromPen && workingList) {
        // The selection is changed in the working copy before Commit, so it reaches the shape
        // together with the moved points. Shift keeps what was selected.
        if (!shift)
            workingList->SelectAllCurveBCPS(0);
        if (curve && pressHit.hitKind == tagBezierFindInfo::hitHandle)
            curve->SelectCurveBCP(pressHit.bcpIndex >= 2 ? 3 : 0, 1);
    }
    // The pen's path in progress follows what moved.
    if (changed && moved && CBezierPenTool::numPointsForCubic) {
        if (pressHit.hitKind == tagBezierFindInfo::hitHandle) {
            // The pen's first handle follows only if it is the one that was dragged: the anchor
            // must be the pen's first point, and the drag must have begun at the pen's second.
            if (anchorPoint && *anchorPoint == CBezierPenTool::cubicPoints[0] &&
                startPoint == CBezierPenTool::cubicPoints[1])
                CBezierPenTool::cubicPoints[1] = current;
        } else {
            OffsetPenPath(shift != 0);
        }
    }
    CBezierPenTool* pen = fromPen ? PointDragPen() : nullptr;
    // The modifiers count as they are at the release. A handle pulled out of an anchor has been
    // rewritten as a handle hit, so option held until the end does not make a copy of the path.
    const bool copyOnDrop = pen ? pen->GetCurrentMode(option != 0, command != 0) == CBezierPenTool::kPenModeConvertAlt
                                : option && pressHit.hitKind == tagBezierFindInfo::hitAnchor &&
                                      !FrameHasMotionPath(frame);
    Commit(copyOnDrop);
}

// ---------------------------------------------------------------------------
// Paths

DragGestureBezierMoveCurve::DragGestureBezierMoveCurve(CBezierSelectTool* tool, CSketchView* view, SPOINT point,
                                                       bool copy, bool, bool, SHAPE* shape,
                                                       const tagBezierFindInfo& hit, const CDWordArray& selected,
                                                       CPicObj* object, SPOINT pressPoint, bool fromPen)
    : BezierMoveDragGesture(tool, view, shape, object, pressPoint, fromPen), pressHit(hit)
{
    // Replaces the mapped press point from the base class, so the first step is measured from the
    // point passed in.
    last = point;
    // The gesture keeps its own copy of the indexes, which name curves in the working list.
    curves.Copy(selected);
    onMotionPath = FrameHasMotionPath(frame);
    copyOnDrop = copy && !fromPen && !onMotionPath;
    if (CBezierCurveDef* def = workingList->GetCurveSegment(static_cast<long>(hit.curveIndex))) {
        snapToCentres = SnapCurveToHalfPixel(shape, def);
        if (def->bcpCount > 1) {
            // Finds out whether the path pressed is exactly vertical or horizontal by comparing
            // its points with the first one. A curve with a single point leaves all three flags
            // false and is moved without rounding.
            allSameX = allSameY = true;
            for (int64_t k = 1; k < def->bcpCount && k < 4; ++k) {
                allSameX = allSameX && def->bcps[k].pt.x == def->bcps[0].pt.x;
                allSameY = allSameY && def->bcps[k].pt.y == def->bcps[0].pt.y;
            }
            neitherStraight = !allSameX && !allSameY;
        }
    }
}

void DragGestureBezierMoveCurve::DragUpdate(SPOINT pointer, SPOINT, SPOINT, signed char option, signed char,
                                            signed char)
{
    const SPOINT current = MapPointer(pointer, true);
    copyOnDrop = option && !fromPen && !onMotionPath;
    // Measured from last, which grows by the step applied and not by the pointer's movement.
    SPOINT d{ClampedCoord(int64_t{current.x} - last.x), ClampedCoord(int64_t{current.y} - last.y)};
    if (m_view && DoPixelSnapping(m_view)) {
        SPOINT rounded;
        SnapToPixel(0, 20, &d, &rounded);
        // A vertical path has just its step along y rounded and a horizontal one its step along x;
        // the other part keeps the value from MapPointer. Other paths are rounded both ways.
        if (allSameX)
            d.y = rounded.y;
        else if (allSameY)
            d.x = rounded.x;
        else if (neitherStraight)
            d = rounded;
    }
    if (d.x != 0 || d.y != 0) {
        for (int k = 0; k < curves.GetSize(); ++k) {
            CBezierCurveDef* def = workingList->GetCurveSegment(static_cast<long>(curves[k]));
            if (!def)
                continue;
            // The whole curve shifts by one step, handles included, so its form stays the same.
            for (int64_t i = 0; i < def->bcpCount && i < 4; ++i) {
                Offset(def->bcps[i].pt, d);
                def->bcps[i].flags |= BCP_ENTRY::bcpMoved;
            }
            if (def->validBCPs & CBezierCurveDef::validPrev)
                Offset(def->prevBCP, d);
            if (def->validBCPs & CBezierCurveDef::validNext)
                Offset(def->nextBCP, d);
        }
        Offset(totalOffset, d);
        // Once true it stays true, even if the path is dragged back to where it began; moved
        // decides whether that counts.
        changed = curves.GetSize() > 0 || changed;
    }
    cursorId = copyOnDrop ? CBezierSelectTool::kCursorMoveCopy : CBezierSelectTool::kCursorDirectSelect;
    // The remainder lost in rounding is kept for the next update. If a step of 7 rounds to 0, last
    // stays, and after 7 more the step is 14.
    last = SPOINT{ClampedCoord(int64_t{last.x} + d.x), ClampedCoord(int64_t{last.y} + d.y)};
    if (m_view)
        m_view->InvalidateAllDocViewRects(nullptr, false, false);
}

void DragGestureBezierMoveCurve::DragFinished(SPOINT end, SPOINT, signed char, signed char shift, signed char)
{
    if (fromPen && !shift && workingList)
        workingList->SelectAllCurveBCPS(0);
    // The pen's points use the same total offset and are shifted while the gesture's state is
    // still complete.
    OffsetPenPath(shift != 0);
    Commit(copyOnDrop);
    // The path at the release point is selected.
    if (CBezierCurveList* list = shape ? shape->bezierList : nullptr) {
        // The release point comes in root coordinates.
        SPOINT p = end;
        if (m_view) {
            MATRIX toRoot;
            m_view->SymbolToRoot(&toRoot);
            MATRIX fromRoot;
            MatrixInvert(&toRoot, &fromRoot);
            // The release point passes through two inverses, from root to symbol and then into the
            // object, to reach the coordinates of the curve list.
            MatrixTransformPoint(&fromRoot, &end, &p);
        }
        if (object)
            MatrixTransformPoint(&objectInverse, &p, &p);
        tagBezierFindInfo info;
        info.flags = 3;
        info.point = p;
        info.tolerance = m_view ? m_view->HitMaxErr() : 0;
        // The search runs on the list Commit has just installed. A release with no curve within
        // the tolerance leaves the selection as it is.
        if (list->FindBezierPoints(&info) && info.curveIndex >= 0) {
            CDWordArray connected;
            CBezierCurveEdit::GetSlowListOfConnectedCurves(*list, m_view, static_cast<long>(info.curveIndex), 0,
                                                           connected, nullptr);
            // The whole run of curves joined to the one found is selected, not just that curve.
            list->SelectCurveSegmentsInList(connected, 1);
        }
    }
}

// ---------------------------------------------------------------------------
// The marquee

DragGestureBezierSelectRect::DragGestureBezierSelectRect(CBezierSelectTool* tool, CSketchView* view, bool extend,
                                                         CPicFrame* frame, CBezierCurveList* list,
                                                         const CDWordArray& selected, const MATRIX* inverse)
    : SelectionRectDragGesture(tool, view), selectTool(tool), frame(frame), list(list), extend(extend),
      hasMatrix(inverse != nullptr)
{
    curves.Copy(selected);
    // Left out when the curves lie directly in the view; hasMatrix remembers this, and
    // objectInverse is then not used.
    if (inverse)
        objectInverse = *inverse;
}

void DragGestureBezierSelectRect::DragFinished(SPOINT end, SPOINT start, signed char, signed char shift, signed char)
{
    if (!m_view)
        return;
    // Without shift the marquee starts a new selection: the list's curves and points and the
    // view's other objects are all deselected first.
    if (!shift) {
        if (list) {
            list->SelectAllCurveSegments(0);
            list->SelectAllCurveBCPS(0);
        }
        m_view->SelectAll(false, false, true, nullptr, false);
    }
    SRECT rect;
    // The drag can go in any direction, so the two corners are put in order first.
    RectSetPoint2(&start, &end, &rect);
    MATRIX toRoot;
    m_view->SymbolToRoot(&toRoot);
    MATRIX fromRoot;
    MatrixInvert(&toRoot, &fromRoot);
    SRECT mapped;
    // Under a rotation the mapped rectangle is the box around the turned one, so it can take in
    // somewhat more than the marquee showed.
    MatrixTransformRect(&fromRoot, &rect, &mapped);
    rect = mapped;
    SPOINT at = end;
    MatrixTransformPoint(&fromRoot, &end, &at);
    // A rectangle smaller than a pixel counts as a click. The lower limit of 1 keeps an empty
    // rectangle a click even if the pixel size is 0.
    if (RectSize(&rect) >= std::max(1, m_view->GetPixelSize())) {
        extend = true;
        if (list) {
            SRECT inList = rect;
            // The list's points are in the object's coordinates, so a second mapping is needed
            // before the comparison. The unmapped rectangle stays as it was.
            if (hasMatrix)
                MatrixTransformRect(&objectInverse, &rect, &inList);
            list->SelectCurvesAndBCPSinRect(&inList, 1, nullptr, 1);
        }
        shape = m_view->DestShape(true, true);
    } else if (!extend) {
        // A click: the curves of the other layers lose their selection.
        SHAPE* dest = m_view->DestShape(true, true);
        // The list clicked in and the target shape's list are left out, so only selections
        // elsewhere are cleared. An extending click skips all this.
        for (const CBezierCurveEdit::Reached& r : CBezierCurveEdit::ReachableLists(m_view))
            if (r.shape != dest && r.list != list) {
                r.list->SelectAllCurveSegments(0);
                r.list->SelectAllCurveBCPS(0);
            }
        shape = dest;
    }
    // Called for a click and a real marquee alike, with the release point in symbol coordinates
    // and the inverse for the object's own. Extend is true by now if a rectangle was drawn, even
    // without shift.
    if (selectTool && list)
        selectTool->BezierSelectCurve(m_view, at, extend, frame, shape, list, curves,
                                      hasMatrix ? &objectInverse : nullptr);
    // The rectangle's own area is marked for redrawing so that the marquee disappears from the
    // view.
    InvalidateDragRect(GetRect(), 2);
    m_view->InvalidateAllDocViewRects(nullptr, false, false);
}
