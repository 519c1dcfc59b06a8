// The arrow's reshape of a motion tween's path. The path's shape holds one
// run of quadratic edges per cubic curve of its curve list, and the tween
// is fitted to the curves, so a reshape that moved the path's own edges
// would lose the curves they came from. The reshaper therefore works on a
// temporary shape (a stand-in) built from copies of the curves concerned:
// for a corner, every curve of the path; for an edge of a path of several
// curves, the grabbed curve alone. The result goes into the path's curve
// list (moved anchors, or the grabbed curve replaced by the curves the bent
// stand-in gives), the path's edges are rebuilt from the curves, and the
// tween is refitted the way the curve tools carry their edits into it: a
// moved start anchor takes the tweened object along.
//
// Units: twips throughout (the curve list's); the stand-in's edges are in
// shape units as every shape's.
#include "DrawingTools/GESTURE.h"

#include <algorithm>
#include <cstdlib>

#include "SketchView/SketchView.h"
#include "Geometry/BezierCurveList.h"
#include "Geometry/Path.h"
#include "Geometry/Shape.h"
#include "Geometry/ShapeHitTest.h"
#include "ObjectStore/MotionObjectFrameData.h"
#include "ObjectStore/MotionPathShape.h"
#include "ObjectStore/PicFrame.h"

namespace {

// Anchors this close (twips, in x and in y) are one point of the path.
constexpr int32_t kMotionSameAnchor = 2;
// A curve of the path order stands for the grabbed one when each of its
// points lies this close to the grabbed curve's.
constexpr int32_t kMotionSameCurve = 20;
// The tolerance of a curve's quadratic pieces, as the path's edges have it.
constexpr int kMotionPieceTolerance = 16;
// Shape flags of a path shape: merges keep new edges as they are.
constexpr uint16_t kMotionPathShapeFlags = 0x24;

bool MotionNear(const SPOINT& a, const SPOINT& b, int32_t reach)
{
    return std::llabs(int64_t{a.x} - b.x) <= reach && std::llabs(int64_t{a.y} - b.y) <= reach;
}

bool MotionCurveComplete(const CBezierCurveDef* def) { return def && def->bcpCount == 4; }

// A curve whose anchors meet.
bool MotionCurveIsPoint(const CBezierCurveDef* def)
{
    return MotionNear(def->bcps[0].pt, def->bcps[3].pt, kMotionSameAnchor);
}

CBezierCurveDef* MotionOrderCurve(CBezierCurveList* list, int32_t entry)
{
    return entry == 0 ? nullptr : list->GetCurveSegment(std::abs(entry) - 1);
}

// Where the path enters the curve of an order entry.
SPOINT MotionEntryStart(CBezierCurveDef* def, int32_t entry) { return def->bcps[entry > 0 ? 0 : 3].pt; }

// An empty stand-in for the path: the path's stroke styles (`lineMap` maps
// the path's style indices to the stand-in's), edges kept as added, a
// curve list that keeps curves without edges.
std::unique_ptr<SHAPE> NewMotionStandIn(SHAPE* path, std::vector<uint16_t>& lineMap)
{
    auto standIn = std::make_unique<SHAPE>();
    if (ShapeInit(standIn.get(), nullptr) != 0)
        return nullptr;
    standIn->flags |= kMotionPathShapeFlags;
    lineMap.assign(static_cast<size_t>(path->nLines) + 1, 0);
    for (uint16_t i = 1; i <= path->nLines; ++i)
        lineMap[i] = ShapeFindLine(standIn.get(), &path->lines[i - 1]);
    auto* list = new CBezierCurveList;
    list->shape = standIn.get();
    list->listFlags |= CBezierCurveList::listKeepUnmatched;
    standIn->bezierList = list;
    return standIn;
}

// A copy of the curve, with its edges, in the stand-in.
void AddMotionCurveCopy(SHAPE* standIn, const std::vector<uint16_t>& lineMap, CBezierCurveDef* def)
{
    auto* copy = new CBezierCurveDef;
    copy->Copy(def);
    copy->lineStyle = copy->lineStyle < lineMap.size() ? lineMap[copy->lineStyle] : 0;
    if (!copy->GetPath())
        copy->BuildPathFromBCP(nullptr, nullptr, 1, kMotionPieceTolerance);
    standIn->bezierList->InsertBezierCurveAt(copy, -1);
    BezierShapeAddPath(standIn, copy, -1);
}

// What lies under the press on the stand-in (the path's matrix applies).
SHAPE_HIT HitMotionStandIn(CSketchView* view, SHAPE* standIn, const MATRIX& pathMatrix, SPOINT point)
{
    SHAPE_HIT hit{};
    MatrixInvert(&pathMatrix, &hit.mat);
    hit.point = point;
    hit.tolerance = view ? view->HitMaxErr() : 0;
    hit.minTolerance = view ? view->HitMinErr() : 0;
    hit.outlinesOnly = view && view->GetDrawMode() != 0 ? 1 : 0;
    ShapeHitTest(standIn, &hit);
    return hit;
}

// The curve of the list one of whose pieces the edge is: the one the edge
// names when it holds it, else the first that does; -1 for none.
long MotionCurveOfEdge(CBezierCurveList* list, const SHAPE_EDGE* edge)
{
    auto holds = [&](long i) {
        CBezierCurveDef* def = list->GetCurveSegment(i);
        PATH* path = def ? def->GetPath() : nullptr;
        if (!path)
            return false;
        PATH_STEPPER stepper;
        PathInitStepper(path, &stepper);
        CURVE piece;
        while (PathStep(&stepper, &piece))
            if (BezierPieceMatchesEdge(piece, edge))
                return true;
        return false;
    };
    if (edge->curveId >= 0 && holds(edge->curveId))
        return edge->curveId;
    for (long i = 0; i < list->GetNumCurves(); ++i)
        if (holds(i))
            return i;
    return -1;
}

// Marks the path's start: the first curve of `order` at the anchor where
// the path enters it, or (without an order) a curve with an anchor at
// `start`. Every other mark goes.
void MarkMotionPathStart(CBezierCurveList* list, const std::vector<int32_t>& order, SPOINT start)
{
    for (CBezierCurveDef* def : list->curves)
        if (def) {
            def->startsAtAnchor0 = 0;
            def->startsAtAnchor3 = 0;
        }
    if (!order.empty())
        if (CBezierCurveDef* def = MotionOrderCurve(list, order[0]); MotionCurveComplete(def)) {
            (order[0] > 0 ? def->startsAtAnchor0 : def->startsAtAnchor3) = 1;
            return;
        }
    for (int end : {0, 3})
        for (CBezierCurveDef* def : list->curves)
            if (MotionCurveComplete(def) && MotionNear(def->bcps[end].pt, start, kMotionSameAnchor)) {
                (end == 0 ? def->startsAtAnchor0 : def->startsAtAnchor3) = 1;
                return;
            }
}

void RevalidateMotionList(CBezierCurveList* list, SHAPE* shape)
{
    list->InvalidateCurveList(0);
    list->RevalidateCurveList(0, shape, 0);
}

} // namespace

bool GESTURE::OwnerIsMotionTween() const { return ownerFrame && ownerFrame->IsMotionObject(true); }

bool GESTURE::DropMotionPathSubstitute()
{
    motionPathShape = nullptr;
    motionPathSubstitute.reset();
    return false;
}

bool GESTURE::ReshapeVertex_SubstituteShapeForMotionPath(CSketchView* view, CSketchViewTarget& target,
                                                         SHAPE** tempShape, std::vector<int32_t>& order,
                                                         bool& substituted)
{
    substituted = false;
    if (tempShape)
        *tempShape = nullptr;
    DropMotionPathSubstitute();
    if (!OwnerIsMotionTween())
        return true;
    ownerFrame->SaveUndo(nullptr);
    CMotionPathShape* path = ownerFrame->GetMotionPathShape();
    if (!path || target.shape != &path->shape)
        return false;
    CBezierCurveList* list = path->shape.bezierList;
    if (!list || !ownerFrame->GetMotionPathCurvesInOrder(list, order, true))
        return false;
    // The stand-in holds every curve but those of no length, in path order.
    std::vector<uint16_t> lineMap;
    std::unique_ptr<SHAPE> standIn = NewMotionStandIn(&path->shape, lineMap);
    if (!standIn)
        return false;
    for (int32_t entry : order)
        if (CBezierCurveDef* def = MotionOrderCurve(list, entry); MotionCurveComplete(def) && !MotionCurveIsPoint(def))
            AddMotionCurveCopy(standIn.get(), lineMap, def);
    const SHAPE_HIT hit = HitMotionStandIn(view, standIn.get(), path->matrix, target.point);
    target.vertex = hit.hitVertex;
    motionPathSubstitute = std::move(standIn);
    motionPathShape = motionPathSubstitute.get();
    if (tempShape)
        *tempShape = motionPathShape;
    substituted = true;
    return true;
}

bool GESTURE::ReshapeVertex_ApplyChangesToMotionPath(bool substituted, SHAPE*, std::vector<int32_t>&, SPOINT grab,
                                                     SPOINT delta)
{
    // The stand-in has served; it goes at the end of the apply.
    motionPathShape = nullptr;
    const std::unique_ptr<SHAPE> standIn = std::move(motionPathSubstitute);
    if (!OwnerIsMotionTween())
        return true;
    CMotionPathShape* path = ownerFrame->GetMotionPathShape();
    CBezierCurveList* list = path ? path->shape.bezierList : nullptr;
    if (!substituted || !list || (delta.x == 0 && delta.y == 0))
        return false;
    // Every curve end at the grabbed point moves with its handle there.
    bool moved = false;
    for (CBezierCurveDef* def : list->curves) {
        if (!MotionCurveComplete(def))
            continue;
        for (const auto& [anchor, handle] : {std::pair{0, 1}, std::pair{3, 2}}) {
            if (!MotionNear(def->bcps[anchor].pt, grab, kMotionSameAnchor))
                continue;
            for (int k : {anchor, handle}) {
                def->bcps[k].pt.x += delta.x;
                def->bcps[k].pt.y += delta.y;
                def->bcps[k].flags |= BCP_ENTRY::bcpMoved;
            }
            moved = true;
        }
    }
    if (!moved)
        return false;
    list->UpdateShapeForInvalidCurves();
    RevalidateMotionList(list, &path->shape);
    path->boundsValid = false;
    // A moved start anchor takes the tweened object along; the path is then
    // drawn afresh from the refitted tween.
    path->CarryEditIntoMotion(&path->shape, nullptr);
    ownerFrame->UpdateMotionPathFromMotionObject(true, true);
    return true;
}

bool GESTURE::ReshapeEdge_SubstituteShapeForMotionPath(CSketchView* view, CSketchViewTarget& target,
                                                       SHAPE** tempShape, std::vector<int32_t>& order,
                                                       int& curvePosition, bool& substituted)
{
    substituted = false;
    curvePosition = -1;
    if (tempShape)
        *tempShape = nullptr;
    DropMotionPathSubstitute();
    if (!OwnerIsMotionTween())
        return true;
    ownerFrame->SaveUndo(nullptr);
    CMotionPathShape* path = ownerFrame->GetMotionPathShape();
    if (!path || target.shape != &path->shape || !target.edge)
        return false;
    CBezierCurveList* list = path->shape.bezierList;
    if (!list || !ownerFrame->GetMotionPathCurvesInOrder(list, order, true))
        return false;
    // A path of one curve is reshaped in place.
    if (list->GetNumCurves() < 2)
        return true;
    const long grabbed = MotionCurveOfEdge(list, target.edge);
    CBezierCurveDef* def = list->GetCurveSegment(grabbed);
    if (!MotionCurveComplete(def))
        return false;
    auto standsFor = [&](size_t position) {
        CBezierCurveDef* other = MotionOrderCurve(list, order[position]);
        if (!other || other->bcpCount != def->bcpCount)
            return false;
        for (int k = 0; k < 4; ++k)
            if (!MotionNear(other->bcps[k].pt, def->bcps[k].pt, kMotionSameCurve))
                return false;
        return true;
    };
    if (static_cast<size_t>(grabbed) < order.size() && standsFor(static_cast<size_t>(grabbed)))
        curvePosition = static_cast<int>(grabbed);
    for (size_t k = order.size(); curvePosition < 0 && k-- > 0;)
        if (standsFor(k))
            curvePosition = static_cast<int>(k);
    if (curvePosition < 0)
        return false;
    std::vector<uint16_t> lineMap;
    std::unique_ptr<SHAPE> standIn = NewMotionStandIn(&path->shape, lineMap);
    if (!standIn)
        return false;
    AddMotionCurveCopy(standIn.get(), lineMap, def);
    SHAPE_EDGE* edge = HitMotionStandIn(view, standIn.get(), path->matrix, target.point).hitEdge;
    if (!edge) {
        QTREE_ITER iter;
        QTreeIterInit(&iter, &standIn->qtree, 0, nullptr);
        edge = ShapeEdgeIterNext(&iter);
    }
    if (!edge)
        return false;
    target.edge = edge;
    target.vertex = nullptr;
    motionPathSubstitute = std::move(standIn);
    motionPathShape = motionPathSubstitute.get();
    if (tempShape)
        *tempShape = motionPathShape;
    substituted = true;
    return true;
}

bool GESTURE::ReshapeEdge_ApplyChangesToMotionPath(bool substituted, SHAPE* tempShape, std::vector<int32_t>& order,
                                                   int& curvePosition)
{
    motionPathShape = nullptr;
    const std::unique_ptr<SHAPE> standIn = std::move(motionPathSubstitute);
    if (!OwnerIsMotionTween())
        return true;
    CMotionPathShape* path = ownerFrame->GetMotionPathShape();
    CBezierCurveList* list = path ? path->shape.bezierList : nullptr;
    if (!list || order.empty())
        return false;
    // Where the path starts: the reshape bends an edge and leaves the
    // path's ends where they are.
    CBezierCurveDef* first = MotionOrderCurve(list, order[0]);
    if (!MotionCurveComplete(first))
        return false;
    const SPOINT start = MotionEntryStart(first, order[0]);

    if (!substituted) {
        // The path's own edge was bent: its curves follow the edges.
        RevalidateMotionList(list, &path->shape);
        order.clear();
        MarkMotionPathStart(list, order, start);
    } else {
        if (!tempShape || !tempShape->bezierList || curvePosition < 0 ||
            static_cast<size_t>(curvePosition) >= order.size())
            return false;
        CBezierCurveList* bent = tempShape->bezierList;
        RevalidateMotionList(bent, tempShape);
        // The grabbed curve leaves the path and the order.
        const int32_t entry = order[static_cast<size_t>(curvePosition)];
        const long index = std::abs(entry) - 1;
        CBezierCurveDef* grabbed = list->GetCurveSegment(index);
        if (!MotionCurveComplete(grabbed))
            return false;
        const SPOINT entered = MotionEntryStart(grabbed, entry);
        const uint16_t line = grabbed->lineStyle;
        const bool selected = grabbed->IsCurveSelected();
        list->RemoveEdgesForCurve(index, &path->shape);
        list->DeleteBezierCurveAt(index);
        order.erase(order.begin() + curvePosition);
        for (int32_t& e : order)
            if (std::abs(e) - 1 > index)
                e += e > 0 ? -1 : 1;
        // The bent curves in path order from where the path entered.
        long from = -1;
        for (long i = 0; i < bent->GetNumCurves() && from < 0; ++i)
            if (CBezierCurveDef* d = bent->GetCurveSegment(i);
                MotionCurveComplete(d) && (MotionNear(d->bcps[0].pt, entered, kMotionSameAnchor) ||
                                           MotionNear(d->bcps[3].pt, entered, kMotionSameAnchor)))
                from = i;
        CDWordArray chain;
        if (from >= 0)
            bent->GetBestListOfConnectedCurves(entered, static_cast<int>(from), chain);
        long at = index;
        for (long k = 0; k < chain.GetSize(); ++k) {
            const auto piece = static_cast<int32_t>(chain[k]);
            CBezierCurveDef* source = MotionOrderCurve(bent, piece);
            if (!MotionCurveComplete(source))
                continue;
            auto* copy = new CBezierCurveDef;
            copy->Copy(source);
            copy->startsAtAnchor0 = 0;
            copy->startsAtAnchor3 = 0;
            copy->lineStyle = line;
            copy->fillStyle0 = 0;
            copy->fillStyle1 = 0;
            copy->SelectCurve(selected ? 1 : 0);
            copy->BuildPathFromBCP(nullptr, nullptr, 1, kMotionPieceTolerance);
            for (int32_t& e : order)
                if (std::abs(e) - 1 >= at)
                    e += e > 0 ? 1 : -1;
            list->InsertBezierCurveAt(copy, at);
            BezierShapeAddPath(&path->shape, copy, at);
            order.insert(order.begin() + curvePosition, piece > 0 ? static_cast<int32_t>(at + 1)
                                                                  : -static_cast<int32_t>(at + 1));
            ++curvePosition;
            ++at;
        }
        MarkMotionPathStart(list, order, start);
        RevalidateMotionList(list, &path->shape);
    }
    // The order the edit knows is offered to the tween (it is checked
    // against the curves before use); a rebuilt list finds its own.
    if (CMotionObjectFrameData* data = ownerFrame->GetMotionData()) {
        if (order.empty())
            data->curveOrder.reset();
        else
            data->curveOrder = std::make_unique<std::vector<int32_t>>(order);
    }
    path->boundsValid = false;
    path->CarryEditIntoMotion(&path->shape, nullptr);
    return true;
}
