/*
 * Runs one press-and-drag of the pen. DragUpdate first offers the press to FirstUpdateEdits, which
 * can convert, delete, add or continue from a point on the existing curves; otherwise it shapes
 * the handles of the new anchor. The segment being drawn lives in the static
 * CBezierPenTool::cubicPoints, with numPointsForCubic saying how many are live, so it carries over
 * from one press to the next. DragFinished turns four live points into a curve through
 * CommitSegment, which leaves the end anchor and its outgoing handle as the start of the next
 * segment. DragAborted runs the same finish, undoes a recorded step and puts back the state saved
 * by the constructor.
 */
#include "DrawingTools/PenStrokeGesture.h"
#include "Geometry/ChangeClock.h"

#include <cstdlib>
#include <memory>
#include <vector>

#include "Cursor/KsCursor.h"
#include "SketchView/SketchView.h"
#include "ColorManagement/manager/ColorManager.h"
#include "SketchView/BezierCurveEdit.h"
#include "DrawingTools/BuiltinTools.h"
#include "DrawingTools/PenTool.h"
#include "SketchView/SNAP.h"
#include "DrawingTools/ToolManager.h"
#include "Geometry/Curve.h"
#include "Geometry/Shape.h"
#include "Geometry/ShapeJoin.h"
#include "Geometry/ShapeLeak.h"
#include "Geometry/ShapeMerge.h"
#include "History/TransactionDescriptor.h"
#include "History/Undo.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/PicObj.h"
#include "ObjectStore/PicShape.h"
#include "SketchView/ShapePaint.h"
#include "nubraui/ui/Input.h"

namespace {

// Passed to BeginTransaction by the convert, delete, add and commit edits alike.
constexpr int kPenStrokeEditFlags = 256;
// Shift within this many twips of the press constrains the anchor, beyond
// it the handle.
constexpr int kPenShiftAnchorReach = 60;
// The fill style bit of gradients.
constexpr uint8_t kPenStrokeGradientBit = 0x10;

using Pen = CBezierPenTool;

bool PenStrokeSame(SPOINT a, SPOINT b)
{
    return a.x == b.x && a.y == b.y;
}

// Mirrors a handle through its anchor, at equal distance on the other side: anchor (100,100) with
// handle (130,90) gives (70,110).
SPOINT PenStrokeReflect(SPOINT anchor, SPOINT handle)
{
    return SPOINT{2 * anchor.x - handle.x, 2 * anchor.y - handle.y};
}

SPOINT PenStrokeMap(const MATRIX& m, SPOINT p)
{
    SPOINT out;
    MatrixTransformPoint(&m, &p, &out);
    return out;
}

// Takes a point out of the in-place matrix of the view by applying its inverse; with an identity
// matrix the point passes through unchanged.
SPOINT PenStrokeToDestination(CSketchView* view, SPOINT point)
{
    const MATRIX inPlace = view->GetInPlaceMatrix();
    if (MatrixIsIdentity(&inPlace))
        return point;
    MATRIX inverse;
    MatrixInvert(&inPlace, &inverse);
    return PenStrokeMap(inverse, point);
}

// The curve ends meeting at an anchor (twips).
int PenStrokeConnections(CBezierCurveList* list, SPOINT anchor, int* indices, int* ends)
{
    // FindConnections is given the anchor scaled by 256, so x = 20 twips goes in as 5120.
    const SPOINT units{anchor.x * 256, anchor.y * 256};
    // The limit of 128 has to match the indices and ends arrays, which the callers declare with
    // 128 entries.
    return list->FindConnections(&units, indices, ends, 128, 256);
}

// Brings the curve list back in step with the shape after an edit. The convert, delete, add and
// commit paths call it after success and after an abort alike, since the list was changed outside
// the transaction calls in both cases.
void PenStrokeRebuild(CBezierCurveList* list, SHAPE* shape)
{
    list->shape = shape;
    list->InvalidateCurveList(0);
    list->RevalidateCurveList(1, shape, 1);
}

} // namespace

// Saves the last anchor and its handle before the body writes cubicPoints[2], so that an edit or
// an abort can restore them. savedCount is 2 when a segment was under way (four live points) or
// when retracting, and otherwise 0, meaning no path to go back to.
DragGestureBezierPenStroke::DragGestureBezierPenStroke(CBezierPenTool* tool, CSketchView* view, SPOINT point,
                                                       bool, bool shift, bool, int mode_, SHAPE* shape_,
                                                       CBezierCurveList* list_, CPicShape* penShape_,
                                                       bool insidePenShape_, bool pathWasSelected_,
                                                       bool atLastAnchor_, bool retract_,
                                                       const tagBezierFindInfo& pressHit_, const MATRIX* inverse)
    : DragGesture(view, tool), cursorId(Pen::kCurEditAnchor), mode(mode_), shiftAtPress(shift),
      insidePenShape(insidePenShape_), anchor(point), pointer(point), reflectedHandle(point), lastAnchor(point),
      lastPointer(point), shape(shape_), list(list_), penShape(penShape_), savedLastAnchor(Pen::cubicPoints[0]),
      savedLastHandle(Pen::cubicPoints[1]), savedCount(Pen::numPointsForCubic == 4 || retract_ ? 2 : 0),
      pathWasSelected(pathWasSelected_), atLastAnchor(atLastAnchor_), retract(retract_), pressHit(pressHit_)
{
    // Left empty for an identity matrix, so FirstUpdateEdits maps the pointer only when there is
    // something to map.
    if (inverse && !MatrixIsIdentity(inverse))
        objectInverse = *inverse;
    Pen::cubicPoints[2] = point;
    if (list && shape)
        list->RevalidateCurveList(1, shape, 1);
}

// The member function Pen() and the alias Pen coexist here: a name before :: is looked up as a
// type or namespace, so Pen:: reaches the static members while Pen() gives this drag's tool.
CBezierPenTool* DragGestureBezierPenStroke::Pen() const
{
    return static_cast<CBezierPenTool*>(m_tool);
}

// Gives 0 without a view, which also turns snapping off in DragUpdate.
int DragGestureBezierPenStroke::Tolerance() const
{
    return m_view ? m_view->HitMaxErr() : 0;
}

void DragGestureBezierPenStroke::InvalidateInProgress()
{
    // A count of zero means that no segment is in progress, so there is nothing on screen to
    // refresh.
    if (!m_view || !Pen::numPointsForCubic)
        return;
    SPOINT pts[4] = {Pen::cubicPoints[0], Pen::cubicPoints[1], Pen::cubicPoints[2], Pen::cubicPoints[3]};
    CBezierCurveDragDraw::InvalidateCurveInProgress(m_view, pts, Pen::numPointsForCubic,
                                                    showExtraHandle ? &extraHandle : nullptr, false);
}

void DragGestureBezierPenStroke::DragUpdate(SPOINT current, SPOINT, SPOINT, signed char option, signed char shift,
                                            signed char)
{
    if (!m_view || finished)
        return;
    // The area of the old segment has to be invalidated before the live points change; the call at
    // the end of the update covers the new area.
    InvalidateInProgress();
    pointer = PenStrokeToDestination(m_view, current);
    // Taken before any snapping, so the Shift distance below is measured from where the pointer
    // really was at the first update.
    if (!seenFirstUpdate) {
        seenFirstUpdate = true;
        firstUpdatePoint = pointer;
    }
    const int tolerance = Tolerance();
    // Shift rules out snapping, since a snapped pointer would no longer lie on the 45 degree
    // directions.
    if (!shift && tolerance > 0 && SnapOn()) {
        SNAP_CONTEXT c{};
        SnapInit(&c, &pointer, tolerance);
        SnapTestView(&c, m_view);
        if (c.bestRank < kSnapRankNone)
            pointer = c.bestPoint;
        if (DoPixelSnapping(m_view)) {
            SPOINT snapped = pointer;
            SnapToPixel(0, 20, &pointer, &snapped);
            pointer = snapped;
        }
    }
    if (shift) {
        // Either axis can pass the limit. From a first update at (100,100), a pointer at (170,110)
        // is 70 away in x, so the handle is constrained about the anchor; at (150,110) both
        // distances are within 60 and the anchor branch below is tried.
        if (std::abs(pointer.x - firstUpdatePoint.x) > kPenShiftAnchorReach ||
            std::abs(pointer.y - firstUpdatePoint.y) > kPenShiftAnchorReach) {
            ConstrainPoint45(&anchor, &pointer, &pointer);
        } else if (shiftAtPress && pressHit.hitKind == tagBezierFindInfo::hitNothing) {
            // With a segment under way the new anchor is aligned with the previous one,
            // cubicPoints[0]. With two live points or fewer there is no previous anchor, so the
            // anchor is its own reference. The pointer is constrained the same way to stay in
            // step.
            const SPOINT reference = Pen::numPointsForCubic <= 2 ? anchor : Pen::cubicPoints[0];
            ConstrainPoint45(&reference, &anchor, &anchor);
            ConstrainPoint45(&reference, &pointer, &pointer);
        }
    }

    // Point edits are tried only while no segment waits for its end. When one applies, this update
    // stops here, so handleShaped is not yet set and a release without further movement can be
    // told apart from a real drag.
    if (Pen::numPointsForCubic <= 2 && list && firstUpdatePending && FirstUpdateEdits(option != 0)) {
        InvalidateInProgress();
        return;
    }

    // Handle shaping.
    const bool space = spaceHeld || nubraui::ui::IsKeyDown(nubraui::ui::kKeySpace);
    // The space bar wins over Option: while it is held the anchor moves and the handles stay
    // mirrored.
    const bool cusp = option && !space;
    // Without space this records the anchor and pointer as a pair. With space it keeps the offset
    // of that pair: from anchor (100,100) and pointer (140,100), a pointer at (150,120) moves the
    // anchor to (110,120) and the mirrored handle to (70,120).
    auto followAnchor = [&] {
        if (space) {
            anchor = SPOINT{pointer.x + (lastAnchor.x - lastPointer.x), pointer.y + (lastAnchor.y - lastPointer.y)};
        } else {
            lastAnchor = anchor;
            lastPointer = pointer;
        }
        reflectedHandle = PenStrokeReflect(anchor, pointer);
        showExtraHandle = false;
    };
    SPOINT* cp = Pen::cubicPoints;
    const int n = Pen::numPointsForCubic;
    // First anchor of a path: cp[1] is its handle on the pointer side, used by the next segment.
    if (n == 2) {
        if (!cusp) {
            followAnchor();
        } else {
            // A cusp leaves reflectedHandle as it last was, so only the handle under the pointer
            // turns while the opposite one stays put and is drawn as the extra handle.
            extraHandle = reflectedHandle;
            showExtraHandle = true;
        }
        cp[0] = anchor;
        cp[1] = pointer;
        cp[2] = cp[0];
        // The handle opposite the pointer belongs to no segment yet. The tool keeps it until
        // CommitSegment stores it with the first point.
        Pen()->pendingOutHandle = reflectedHandle;
        Pen()->hasPendingOutHandle = true;
    } else if (n == 1 || n == 3 || n == 4) {
        Pen()->drawPathOnce = false;
        // Points at the member rather than a copy, so CommitSegment reads the pointer as the last
        // update left it.
        anchorOutHandle = &pointer;
        if (cusp) {
            // In a cusp the incoming handle is left alone and only the outgoing one, at the
            // pointer, changes.
            cp[n - 1] = anchor;
            extraHandle = pointer;
            showExtraHandle = true;
        } else {
            followAnchor();
            // With four live points, cp[2] becomes the incoming handle, mirrored from the pointer,
            // and cp[3] the new anchor.
            cp[n - 2] = reflectedHandle;
            cp[n - 1] = anchor;
        }
    }
    handleShaped = true;
    // A cusp skips followAnchor, so the pair is refreshed here; otherwise pressing space
    // afterwards would make the anchor jump by an outdated offset.
    if (option) {
        lastAnchor = anchor;
        lastPointer = pointer;
    }
    cursorId = Pen::GetCursorID(Pen::kCurMove);
    Pen()->pressEditsPoint = true;
    InvalidateInProgress();
}

// Looks for a point of the existing curves under the pointer and acts on it. A false result sends
// DragUpdate on to handle shaping; true means the update is used up, even where the rules below
// leave the shape unchanged.
bool DragGestureBezierPenStroke::FirstUpdateEdits(bool option)
{
    tagBezierFindInfo hit;
    hit.flags = 3;
    hit.point = objectInverse ? PenStrokeMap(*objectInverse, pointer) : pointer;
    hit.tolerance = Tolerance();
    list->FindBezierPoints(&hit);
    if (hit.hitKind != tagBezierFindInfo::hitAnchor && hit.hitKind != tagBezierFindInfo::hitBody)
        return false;
    firstUpdatePending = false;
    Pen()->drawPathOnce = false;
    pressHit = hit;
    int indices[128], ends[128];
    const int connections =
        hit.hitKind == tagBezierFindInfo::hitAnchor ? PenStrokeConnections(list, hit.hitPoint, indices, ends) : 0;
    const bool motion = PenOnMotionFrame(m_view);
    // The first point of the first curve on a motion path gets special treatment, as it must not
    // be deleted.
    const bool motionStart = motion && hit.curveIndex == 0 && hit.bcpIndex == 0;
    // Decides between editing an anchor and continuing from it. A plain press on an end anchor
    // with one connection, in no special mode, gives false and the path goes on from there; the
    // same press with Option, or on an anchor joining two curves, edits it if the path was
    // selected.
    const bool edits = ((option || connections > 1 || mode == Pen::kPenModeConvertAnchor ||
                         (motionStart && connections <= 1)) &&
                        pathWasSelected) ||
                       mode == Pen::kPenModeDeleteAnchor || retract;
    if (hit.hitKind == tagBezierFindInfo::hitAnchor && edits) {
        // The anchor counts as a corner only if the handle of each curve meeting there lies on it,
        // and so does the stored outer handle (prevBCP at a start, nextBCP at an end) where it is
        // valid.
        bool corner = true;
        for (int i = 0; i < connections && corner; ++i) {
            CBezierCurveDef* def = list->GetCurveSegment(indices[i]);
            if (!def || def->bcpCount < 4)
                continue;
            // End 0 is the start of the curve, whose handle is bcps[1]; at the other end it is
            // bcps[2].
            const bool start = ends[i] == 0;
            if (!PenStrokeSame(def->bcps[start ? 1 : 2].pt, hit.hitPoint))
                corner = false;
            if (start && (def->validBCPs & CBezierCurveDef::validPrev) && !PenStrokeSame(def->prevBCP, hit.hitPoint))
                corner = false;
            if (!start && (def->validBCPs & CBezierCurveDef::validNext) &&
                !PenStrokeSame(def->nextBCP, hit.hitPoint))
                corner = false;
        }
        // A smooth anchor first becomes a corner, and a press on one that is already a corner
        // deletes it. Convert mode never gets as far as deleting, and delete mode skips the
        // conversion.
        if (mode != Pen::kPenModeDeleteAnchor && (!corner || mode == Pen::kPenModeConvertAnchor))
            ConvertToCorner(option);
        else if (!retract && !motionStart)
            DeleteAnchor();
        if (m_view)
            m_view->UpdateCursor(false, false);
        return true;
    }
    if (hit.hitKind == tagBezierFindInfo::hitAnchor || hit.hitKind == tagBezierFindInfo::hitBody) {
        // Continue from the point.
        Pen::numPointsForCubic = 2;
        // Both points on the anchor give the next segment no starting handle, unless a stored one
        // is found below.
        Pen::cubicPoints[0] = Pen::cubicPoints[1] = hit.hitPoint;
        // A drag goes on shaping the handle of exactly this anchor.
        anchor = lastAnchor = hit.hitPoint;
        lastPointer = pointer;
        CBezierCurveDef* def = list->GetCurveSegment(static_cast<long>(hit.curveIndex));
        if (def && hit.hitKind == tagBezierFindInfo::hitAnchor) {
            bool alone = false;
            // An open end may hold a handle reaching past the curve: nextBCP at point 3, prevBCP
            // at point 0. It becomes the starting handle of the next segment, so the path leaves
            // the anchor smoothly, and the anchor becomes the only selected point.
            if (hit.bcpIndex == 3 && (def->validBCPs & CBezierCurveDef::validNext)) {
                Pen::cubicPoints[1] = def->nextBCP;
                alone = true;
            } else if (hit.bcpIndex == 0 && (def->validBCPs & CBezierCurveDef::validPrev)) {
                Pen::cubicPoints[1] = def->prevBCP;
                alone = true;
            }
            if (alone) {
                list->SelectAllCurveBCPS(0);
                def->SelectCurveBCP(static_cast<long>(hit.bcpIndex), 1);
            }
        }
        if (hit.hitKind == tagBezierFindInfo::hitBody && mode != Pen::kPenModeDeleteAnchor)
            AddAnchor();
        return true;
    }
    return false;
}

// Pulls the handles meeting at the pressed anchor onto it and rebuilds the affected curves as one
// step. The live points are then reset, so the press does not start a new segment by itself.
void DragGestureBezierPenStroke::ConvertToCorner(bool option)
{
    const SPOINT at = pressHit.hitPoint;
    int indices[128], ends[128];
    const int connections = PenStrokeConnections(list, at, indices, ends);
    std::vector<std::pair<int, int>> moves;
    // A retract gathers no curves, so it records no step and changes only the live points.
    if (!retract)
        for (int i = 0; i < connections; ++i)
            moves.emplace_back(indices[i], ends[i]);
    // The pen's own outgoing handle sits at this anchor too and has to collapse with the others.
    if (atLastAnchor)
        Pen::cubicPoints[1] = Pen::cubicPoints[0];
    CDocumentPage* page = m_view ? m_view->GetPage() : nullptr;
    if (!moves.empty() && page) {
        TransactionBlock block(page);
        block.BeginTransaction(kPenStrokeEditFlags, TransactionDescriptor(Pen::kEditPen));
        try {
            ShapeChange(shape);
            for (const auto& [index, end] : moves) {
                CBezierCurveDef* def = list->GetCurveSegment(index);
                if (!def || def->bcpCount < 4)
                    continue;
                const bool start = end == 0;
                BCP_ENTRY& handle = def->bcps[start ? 1 : 2];
                handle.pt = at;
                handle.flags |= BCP_ENTRY::bcpMoved;
                // This mark selects the curves for the two loops below; curves that are not marked
                // keep their edges.
                def->curveFlags |= CBezierCurveDef::curveInvalid;
                (start ? def->prevBCP : def->nextBCP) = at;
            }
            // The old edges of all changed curves leave the shape before any new path is added.
            // Doing both curve by curve would mix new edges with old ones still to be removed.
            for (long i = list->GetNumCurves() - 1; i >= 0; --i)
                if (list->GetCurveSegment(i)->IsCurveInvalid())
                    list->RemoveEdgesForCurve(i, shape);
            // Set only while the new paths go in, and cleared in the catch block as well so that a
            // failure cannot leave it on.
            list->ignoreSplits = true;
            for (long i = 0; i < list->GetNumCurves(); ++i) {
                CBezierCurveDef* def = list->GetCurveSegment(i);
                if (!def->IsCurveInvalid())
                    continue;
                PATH path;
                def->BuildPathFromBCP(&path, nullptr, true, 16);
                def->AddPath(&path);
                PathFree(&path);
                BezierShapeAddPath(shape, def, -1);
            }
            list->ignoreSplits = false;
            CBezierCurveEdit::CarryMotionPathEdit(m_view, shape, nullptr);
            block.EndTransaction();
            recordedStep = true;
        } catch (...) {
            list->ignoreSplits = false;
            block.AbortTransaction(nullptr);
        }
        PenStrokeRebuild(list, shape);
    }
    if (Pen::numPointsForCubic <= 3)
        Pen::numPointsForCubic = 0;
    // The path continues from the anchor it had before the press. If the pressed anchor is that
    // one, its handle was just pulled in, so the saved handle must not come back and the anchor
    // stands in for it.
    if ((option && !handleShaped) || retract) {
        Pen::cubicPoints[0] = savedLastAnchor;
        Pen::cubicPoints[1] = atLastAnchor ? savedLastAnchor : savedLastHandle;
        Pen::numPointsForCubic = 2;
    }
}

// Removes the pressed anchor as one step, or aborts the step when DeleteAnchors reports no change.
// The pen path ends in either case, as the live count is cleared last.
void DragGestureBezierPenStroke::DeleteAnchor()
{
    CDocumentPage* page = m_view ? m_view->GetPage() : nullptr;
    // A motion path keeps its first point.
    if (pressHit.curveIndex == 0 && pressHit.bcpIndex == 0 && CBezierCurveEdit::IsMotionPathShape(m_view, shape))
        page = nullptr;
    if (page) {
        TransactionBlock block(page);
        block.BeginTransaction(kPenStrokeEditFlags, TransactionDescriptor(Pen::kEditPen));
        try {
            // The original curves have to be copied and saved before DeleteAnchors changes the
            // list.
            auto copy = std::make_unique<CBezierCurveList>();
            copy->Copy(list);
            SaveOriginalCurveList(shape, copy.get());
            copy.reset();
            // Filled by DeleteAnchors and handed on, so the motion path edit knows which points
            // went.
            std::vector<SPOINT> deleted;
            if (list->DeleteAnchors(&pressHit.hitPoint, &deleted)) {
                CBezierCurveEdit::CarryMotionPathEdit(m_view, shape, &deleted);
                block.EndTransaction();
                recordedStep = true;
            } else {
                block.AbortTransaction(nullptr);
            }
        } catch (...) {
            block.AbortTransaction(nullptr);
        }
        PenStrokeRebuild(list, shape);
    }
    Pen::numPointsForCubic = 0;
}

// Splits the pressed curve at the point nearest the pointer: the existing curve keeps the first
// part and a new one takes the second. Does nothing when the curve is not selected, has fewer than
// four points or there is no page.
void DragGestureBezierPenStroke::AddAnchor()
{
    if (m_view && m_view->DoesFloaterExist())
        m_view->MergeSelection(true, false);
    const long index = static_cast<long>(pressHit.curveIndex);
    CBezierCurveDef* def = list->GetCurveSegment(index);
    CDocumentPage* page = m_view ? m_view->GetPage() : nullptr;
    if (!def || def->bcpCount < 4 || !def->IsCurveSelected() || !page)
        return;
    TransactionBlock block(page);
    block.BeginTransaction(kPenStrokeEditFlags, TransactionDescriptor(Pen::kEditPen));
    try {
        ShapeChange(shape);
        list->penPathOpen = true;
        SPOINT cubic[4];
        def->GetNewCurveBCPS(cubic);
        // A segment is straight when both handles lie on their anchors; this is noted before the
        // split, which would lose it.
        const bool straight = PenStrokeSame(cubic[1], cubic[0]) && PenStrokeSame(cubic[2], cubic[3]);
        SPOINT nearest;
        const SFIXED t = CubicNearestPoint(cubic, &pointer, &nearest);
        SPOINT first[4], second[4];
        // The parameter is 16.16 fixed point, where 0x10000 is 1.0, and CubicDivide takes the
        // complement: t = 0x4000 passes 0xC000.
        CubicDivide(cubic, 0x10000 - t, first, second);
        // Halving a straight segment from (0,0) to (100,0) puts the first part's second handle at
        // (25,0), not on its end (50,0). Moving the handles back onto the anchors keeps both parts
        // straight, with corner points.
        if (straight) {
            first[1] = first[0];
            first[2] = first[3];
            second[1] = second[0];
            second[2] = second[3];
        }
        // The new anchor also becomes the pen's starting point, without a handle.
        Pen::cubicPoints[0] = Pen::cubicPoints[1] = Pen::cubicPoints[2] = first[3];
        // The edges must go while def still describes the whole curve, and its styles must be read
        // before its points are replaced.
        list->RemoveEdgesForCurve(index, shape);
        const uint16_t line = def->lineStyle, fill0 = def->fillStyle0, fill1 = def->fillStyle1;
        def->SetNewCurveBCPS(first);
        def->BuildPathFromBCP(nullptr, nullptr, true, 16);
        def->SelectCurve(1);
        def->creationAge = ++Pen::creationAge;
        auto* half = new CBezierCurveDef;
        half->SetNewCurveBCPS(second);
        half->BuildPathFromBCP(nullptr, nullptr, true, 16);
        half->lineStyle = line;
        half->fillStyle0 = fill0;
        half->fillStyle1 = fill1;
        half->SelectCurve(1);
        half->creationAge = -1;
        // Placed right after the first part, so the list keeps the order along the path. The curve
        // is not deleted here once the list has it.
        list->InsertBezierCurveAt(half, index + 1);
        list->ignoreSplits = true;
        BezierShapeAddPath(shape, def, -1);
        BezierShapeAddPath(shape, half, -1);
        list->ignoreSplits = false;
        if (mode == Pen::kPenModeAddAnchor) {
            list->SelectAllCurveBCPS(0);
            half->SelectCurveBCP(0, 1);
        }
        CBezierCurveEdit::CarryMotionPathEdit(m_view, shape, nullptr);
        block.EndTransaction();
        recordedStep = true;
    } catch (...) {
        list->ignoreSplits = false;
        block.AbortTransaction(nullptr);
    }
    PenStrokeRebuild(list, shape);
    if (mode == Pen::kPenModeAddAnchor) {
        // The rebuild keeps the curves; the new anchor stays the one selected.
        tagBezierFindInfo at;
        at.point = Pen::cubicPoints[0];
        // An exact match is enough, because the stored point is the one the split produced.
        at.tolerance = 0;
        if (list->FindBezierPoints(&at) && at.hitKind == tagBezierFindInfo::hitAnchor) {
            list->SelectAllCurveBCPS(0);
            if (CBezierCurveDef* d = list->GetCurveSegment(static_cast<long>(at.curveIndex)))
                d->SelectCurveBCP(static_cast<long>(at.bcpIndex), 1);
        }
    }
}

// Selects the whole chain of curves connected to the one at this point. The point must match
// exactly, and without a match the selection stays as it is.
void DragGestureBezierPenStroke::SelectConnected(SPOINT at)
{
    tagBezierFindInfo hit;
    hit.point = at;
    hit.tolerance = 0;
    if (!list->FindBezierPoints(&hit) || hit.curveIndex < 0)
        return;
    CDWordArray connected;
    CBezierCurveEdit::GetSlowListOfConnectedCurves(*list, m_view, static_cast<long>(hit.curveIndex), 0, connected,
                                                   nullptr);
    list->SelectCurveSegmentsInList(connected, 1);
}

// Works in three stages: it fits the end point to an open end, writes the segment and any fill or
// join inside one transaction, then readies the pen for the next segment. It also returns true
// when there is no page, in which case nothing is written.
bool DragGestureBezierPenStroke::CommitSegment(bool& joined)
{
    joined = false;
    CBezierPenTool* tool = Pen();
    SPOINT* cp = Pen::cubicPoints;
    const int tolerance = Tolerance();
    CKestoToolManager* tools = CKestoToolManager::GetInstance();
    const bool objectMode = tools && tools->useObjectDrawingModel && penShape;
    // Into the working shape's coordinates.
    SPOINT pts[4] = {cp[0], cp[1], cp[2], cp[3]};
    // Without a shaped handle the end anchor itself is used, which amounts to no outgoing handle.
    SPOINT outHandle = anchorOutHandle ? *anchorOutHandle : cp[3];
    if (insidePenShape && penShape) {
        MATRIX m, inverse;
        penShape->GetMatrix(&m);
        if (!MatrixIsIdentity(&m)) {
            MatrixInvert(&m, &inverse);
            // Only the end of the segment needs mapping: cp[0] and cp[1] were stored in the
            // shape's coordinates when the previous segment was committed. Draw relies on the same
            // split and maps those two the other way.
            pts[2] = PenStrokeMap(inverse, pts[2]);
            pts[3] = PenStrokeMap(inverse, pts[3]);
            outHandle = PenStrokeMap(inverse, outHandle);
        }
    }
    SHAPE* target = objectMode ? &penShape->shape : shape;
    CBezierCurveList* targetList = EnsurePenCurveList(target);
    bool closed = false;
    SPOINT closing;
    if (targetList->IsCurveRangeClosed(&pts[3], tolerance, &pts[0], nullptr, &closing)) {
        // The end moves onto the matched anchor exactly, so the curves share one point instead of
        // merely lying within the tolerance.
        pts[3] = closing;
        cp[3] = closing;
        closed = true;
    }
    // Ending on another drawing object's open end joins the two objects.
    CPicShape* joinWith = nullptr;
    if (objectMode && !closed) {
        // Inside this block target is the hit-test result and hides the SHAPE pointer of the same
        // name.
        CSketchViewTarget target;
        target.point = cp[3];
        m_view->FindTarget(&target);
        // The pen's own object is left out, since closing on itself was tested above.
        if (target.obj && target.obj != penShape && target.obj->GetMultiPicObj() && target.obj->IsPicShape()) {
            auto* other = static_cast<CPicShape*>(target.obj);
            CBezierCurveList* otherList = EnsurePenCurveList(&other->shape);
            MATRIX m, inverse;
            other->GetMatrix(&m);
            MatrixInvert(&m, &inverse);
            const SPOINT at = PenStrokeMap(inverse, cp[3]);
            const SPOINT from = PenStrokeMap(inverse, cp[0]);
            SPOINT end;
            if (otherList->IsCurveRangeClosed(&at, tolerance, &from, nullptr, &end)) {
                joinWith = other;
                // Exactly onto the other object's anchor.
                pts[3] = PenStrokeMap(m, end);
                cp[3] = pts[3];
            }
        }
    }
    // A temporary curve that supplies only the path and its bounds; the list builds its own curve
    // from the AddPoint calls below.
    CBezierCurveDef def;
    def.SetNewCurveBCPS(pts);
    PATH path;
    SRECT bounds;
    def.BuildPathFromBCP(&path, &bounds, true, 16);
    // Ends the live segment before the document changes. It is set to 2 again at the end if the
    // path stays open.
    Pen::numPointsForCubic = 0;
    if (m_view->DoesFloaterExist())
        m_view->MergeSelection(true, false);
    CDocumentPage* page = m_view->GetPage();
    if (!page) {
        // The path owns memory, so this early return has to free it just as the normal end does.
        PathFree(&path);
        return true;
    }
    PENCIL* paint = tools ? tools->Pencil() : nullptr;
    if (paint)
        paint->LoadColours();
    // Without a PENCIL the segment is stroked but not filled.
    const bool stroke = !paint || paint->StrokeUsable();
    const bool fill = paint && paint->FillUsable();

    TransactionBlock block(page);
    block.BeginTransaction(kPenStrokeEditFlags, TransactionDescriptor(Pen::kEditPen));
    try {
        // The drawing object's own stroke when it has one, else the
        // current stroke; a gradient is fitted to the segment.
        SHAPE_LINE line = theColorManager.m_strokeLine;
        if (!objectMode || !theColorManager.GetShapeSelectedStroke(&penShape->shape, line, true)) {
            line = theColorManager.m_strokeLine;
            // Any style other than a gradient is drawn as a solid line.
            if (!(line.fill.style & kPenStrokeGradientBit))
                line.fill.style = SHAPE_FILL::fillSolid;
        }
        if (line.fill.style & kPenStrokeGradientBit) {
            MATRIX inPlace = m_view->GetInPlaceMatrix();
            CalcPathGradient(target, &path, &line.fill, &bounds, &inPlace);
        }
        const uint16_t lineIndex = stroke ? ShapeFindLine(target, &line) : 0;
        uint16_t fillIndex = 0;
        if (fill) {
            SHAPE_FILL area = paint->fillStyle;
            fillIndex = ShapeFindFill(target, &area);
        }
        ShapeChange(target);
        // Read before the points are added, so it is the index of the new segment: with 3 curves
        // in the list the new one is number 3.
        tool->lastCurveIndex = targetList->GetNumCurves();
        targetList->penPathOpen = true;
        // The handle saved at the first anchor is used by one segment only; the flag is cleared so
        // that a later segment does not pick it up.
        const SPOINT firstHandle = tool->pendingOutHandle;
        targetList->AddPoint(pts[0], false, tool->hasPendingOutHandle ? &firstHandle : nullptr);
        tool->hasPendingOutHandle = false;
        targetList->AddPoint(pts[1], true, nullptr);
        targetList->AddPoint(pts[2], true, nullptr);
        // The outgoing handle is stored with the end anchor, which lets a later press on that end
        // continue with it.
        targetList->AddPoint(pts[3], false, &outHandle);
        targetList->AddPath(&path);
        CBezierCurveDef* added = targetList->GetCurrentBezierCurve();
        added->lineStyle = lineIndex;
        added->SelectCurve(1);
        targetList->SelectAllCurveBCPS(0);
        // Leaves the end anchor as the only selected control point.
        added->SelectCurveBCP(3, 1);
        added->creationAge = ++Pen::creationAge;
        if (closed && fillIndex) {
            // The closed path gets the fill: its curves are added again
            // together, filled inside.
            CDWordArray chain;
            CBezierCurveEdit::GetSlowListOfConnectedCurves(*targetList, m_view, targetList->GetNumCurves() - 1, 0,
                                                           chain, nullptr);
            // A scratch shape with style tables of its own, so the line and fill are looked up in
            // it again instead of reusing the target's indices.
            SHAPE t;
            ShapeInit(&t, nullptr);
            const uint16_t tLine = stroke ? ShapeFindLine(&t, &line) : 0;
            ShapeAddPath(&t, &path, tLine, 0, 0);
            for (int i = 0; i < chain.GetSize(); ++i) {
                const long c = static_cast<long>(chain[i]);
                // The newest curve was already added to the scratch shape through path.
                if (c == targetList->GetNumCurves() - 1)
                    continue;
                CBezierCurveDef* d = targetList->GetCurveSegment(c);
                if (PATH* p = d ? d->GetPath() : nullptr) {
                    // Each curve leaves the target as it enters the scratch shape, so the merge
                    // does not find the same edges twice.
                    targetList->RemoveEdgesForCurve(c, target);
                    ShapeAddPath(&t, p, tLine, 0, 0);
                }
            }
            SHAPE_FILL area = paint->fillStyle;
            ShapePathFill(&t, ShapeFindFill(&t, &area), 1);
            ShapeMerge(&t, target, 3);
            ShapeFree(&t);
        } else {
            ShapeAddPath(target, &path, lineIndex, 0, 0);
        }
        // The drawing object enters the document with its first segment. The flag keeps later
        // segments from adding it again.
        if (objectMode && !tool->penShapeBorrowed) {
            if (CPicObj* parent = m_view->DestParent(false, true)) {
                parent->AddChild(penShape, CPicObj::kLast, nullptr);
                tool->penShapeBorrowed = true;
                penShape->Select(true, false);
            }
        }
        if (joinWith && tool->penShapeBorrowed) {
            // Read before Orphan detaches the pieces, as the joined object goes to this same
            // parent.
            CPicObj* parent = penShape->GetParent();
            auto* joinedShape = new CPicShape(true);
            // The curves of both, in the new object's coordinates.
            auto* curves = new CBezierCurveList;
            for (CPicShape* piece : {joinWith, penShape}) {
                CBezierCurveList part;
                part.Copy(EnsurePenCurveList(&piece->shape));
                MATRIX m;
                piece->GetMatrix(&m);
                // Each piece has its own matrix, so its curves are brought into common coordinates
                // before they are appended to one list.
                if (!MatrixIsIdentity(&m))
                    part.Transform(&m);
                curves->AppendBezierCurveList(&part);
                piece->Orphan();
                piece->Select(false, false);
                joinedShape->AddChild(piece, CPicObj::kLast);
            }
            joinedShape->MergeChildren(false);
            joinedShape->SetObjectBits(CPicShape::kDrawingObject);
            // The combined list replaces the one made for the new shape, which is freed first. Its
            // back pointer must then name the new shape.
            delete joinedShape->shape.bezierList;
            joinedShape->shape.bezierList = curves;
            curves->shape = &joinedShape->shape;
            changeclock::Tick();
            if (parent)
                parent->AddChild(joinedShape, CPicObj::kLast);
            joinedShape->Select(true, false);
            tool->penShape = joinedShape;
            tool->penShapeBorrowed = true;
            // The rebuild and selection after the transaction have to work on the joined object,
            // no longer on the old pieces.
            target = &joinedShape->shape;
            targetList = curves;
            joined = true;
        }
        block.EndTransaction();
        recordedStep = true;
    } catch (...) {
        block.AbortTransaction(nullptr);
    }
    PathFree(&path);
    PenStrokeRebuild(targetList, target);
    if (joined)
        targetList->SelectAllCurveSegments(1);
    // The members follow what was really written to, as SelectConnected searches through list.
    list = targetList;
    shape = target;
    SelectConnected(pts[3]);
    if (closed || joined)
        return true;
    // The end of this segment is the start of the next, kept in the shape's coordinates along with
    // its outgoing handle.
    cp[0] = pts[3];
    cp[1] = outHandle;
    Pen::numPointsForCubic = 2;
    return false;
}

// Runs once per drag, guarded by finished, which also stops later updates. Fewer than four live
// points commit nothing and stay for the next press.
void DragGestureBezierPenStroke::DragFinished(SPOINT, SPOINT, signed char option, signed char, signed char)
{
    if (finished || !m_view)
        return;
    finished = true;
    InvalidateInProgress();
    Pen()->drawPathOnce = false;
    if (Pen::numPointsForCubic == 4 && shape) {
        bool joined = false;
        CommitSegment(joined);
    }
    // An Option press that never shaped a handle only edited a point, so the path resumes from its
    // earlier end.
    if (option && !handleShaped) {
        Pen::cubicPoints[0] = savedLastAnchor;
        Pen::cubicPoints[1] = savedLastHandle;
        Pen::numPointsForCubic = 2;
    }
    m_view->InvalidateDocRect(nullptr, false, false);
}

// Finishes normally first, so a segment may be committed and then undone. The live points are
// restored last because DragFinished overwrites them.
void DragGestureBezierPenStroke::DragAborted(SPOINT last, SPOINT start, signed char option, signed char shift,
                                             signed char command)
{
    DragFinished(last, start, option, shift, command);
    // Undo runs only if this drag recorded a step; otherwise it would take back an earlier edit of
    // the user.
    if (recordedStep && m_view) {
        m_view->HandleEditUndo();
        DropRedoSteps(m_view);
    }
    // The path goes on as it was before the press.
    Pen::cubicPoints[0] = savedLastAnchor;
    Pen::cubicPoints[1] = savedLastHandle;
    Pen::numPointsForCubic = savedCount;
    if (list)
        list->SetNewestCreatedCurveWasDeleted(false);
}

void DragGestureBezierPenStroke::Draw(CDraw* draw)
{
    if (!m_view || !draw || !Pen::numPointsForCubic)
        return;
    // Works on a copy, so mapping the start point and its handle for display leaves the live
    // points in the shape's coordinates.
    SPOINT pts[4] = {Pen::cubicPoints[0], Pen::cubicPoints[1], Pen::cubicPoints[2], Pen::cubicPoints[3]};
    if (insidePenShape && penShape) {
        MATRIX m;
        penShape->GetMatrix(&m);
        pts[0] = PenStrokeMap(m, pts[0]);
        pts[1] = PenStrokeMap(m, pts[1]);
    }
    CBezierCurveDragDraw::DrawCurveInProgress(m_view, draw, pts, Pen::numPointsForCubic,
                                              showExtraHandle ? &extraHandle : nullptr, false, true);
}

// Shows the edit-anchor cursor until the first update that shapes a handle switches cursorId to
// the move cursor.
bool DragGestureBezierPenStroke::DragSetCursor(SPOINT, signed char, signed char, signed char)
{
    ks::Cursor::SetCursor(cursorId);
    return true;
}

// Only notes that space is down, for the next DragUpdate to use, and reports the key as not
// handled.
bool DragGestureBezierPenStroke::DragKeyDown(unsigned short character, short keyCode, SPOINT, SPOINT, signed char,
                                             signed char, signed char)
{
    if (character == 32 || keyCode == nubraui::ui::kKeySpace)
        spaceHeld = true;
    return false;
}

bool DragGestureBezierPenStroke::DragKeyUp(unsigned short character, short keyCode, SPOINT, SPOINT, signed char,
                                           signed char, signed char)
{
    if (character == 32 || keyCode == nubraui::ui::kKeySpace)
        spaceHeld = false;
    return false;
}
