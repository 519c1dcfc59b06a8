/*
 * Edits a shape through its bezier curves: it counts, selects, moves, rounds, straightens and
 * refits them while the edge geometry and the curve list are kept in step. Smoothing and
 * straightening read the unchanged curve definitions, gather the new points as records, and only
 * then swap old edges for new ones. Optimize and refit work from the edges instead: chains are
 * collected, flattened, and fitted as a figure, an arc or a smooth path. Their old edges are freed
 * and the new ones merged only after the last chain is collected, because junctions are recognised
 * by counting the edges still present. List points are in twips and edge points in shape units, so
 * coordinates are shifted by shapeUnitShift whenever they cross over.
 */
#include "Geometry/ShapeCurveCommands.h"

#include "Geometry/RectSnapAspect.h"
#include "Geometry/BezierCurveList.h"
#include "Geometry/Curve.h"
#include "Geometry/CurveFitShape.h"
#include "Geometry/PathFit.h"
#include "Geometry/PathRecognize.h"
#include "Geometry/Shape.h"
#include "Geometry/ShapeHitTest.h"
#include "Geometry/ShapeMerge.h"
#include "Geometry/ShapeSelect.h"
#include "Geometry/ShapeLoops.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

namespace shape_curve_commands {

constexpr uint32_t recognitionWord = 0x01004000;    // figures and arcs of Optimize
constexpr SCOORD junctionRadius = 256;              // shape units around a junction
// Capacity of the index and end arrays that SmoothShape hands to FindConnections.
constexpr int junctionRoom = 128;
// Used twice in SmoothShape: as a cap on the caller's maximum angle and as the upper bound of the
// second angle window. Joins of 175 degrees or more count as smooth already and are left alone.
constexpr double smoothAngleLimit = 175;
constexpr int smoothPieces = 16;

// Counts the half-edges leaving a vertex. A null vertex gives 0, a loose end 1, a plain
// pass-through 2, and a real junction 3 or more; chain collection depends on these cases.
int RingCount(const SHAPE_VERTEX* v)
{
    int n = 0;
    for (SHAPE_EDGE_HALF* h = v ? v->halves : nullptr; h; h = h->next)
        ++n;
    return n;
}

// The list of the shape, created and rebuilt from the edges when it has none.
CBezierCurveList* ListOnDemand(SHAPE* shape)
{
    if (!shape->bezierList) {
        shape->bezierList = new CBezierCurveList;
        shape->bezierList->shape = shape;
        shape->bezierList->InvalidateCurveList(0);
        shape->bezierList->RevalidateCurveList(1, shape, 1);
    }
    return shape->bezierList;
}

// Only the exact form with both handles on their own anchors counts, which is also what
// StraightenShape writes. A cubic whose handles lie along the chord but off the anchors is not
// recognised here.
bool StraightCubic(const SPOINT p[4])
{
    return p[1] == p[0] && p[2] == p[3];
}

SPOINT ToUnits(SPOINT p)
{
    PointShift(&p, shapeUnitShift);
    return p;
}

// Direction of `to` seen from `from`, in degrees.
double Direction(const SPOINT& from, const SPOINT& to)
{
    // The coordinates are widened to double before subtracting, so distant points cannot overflow
    // the integer type.
    return std::atan2(static_cast<double>(to.y) - from.y, static_cast<double>(to.x) - from.x) * 180.0 / M_PI;
}

// The point at distance `length` from p towards q (p itself when q is p).
SPOINT Toward(const SPOINT& p, const SPOINT& q, int64_t length)
{
    const double dx = static_cast<double>(q.x) - p.x;
    const double dy = static_cast<double>(q.y) - p.y;
    const double d = std::hypot(dx, dy);
    // Coinciding points have no direction, and this also keeps the division below from dividing by
    // zero.
    if (d == 0)
        return p;
    // With p (0,0), q (30,40) and length 10, the distance is 50 and the result is (6,8). The
    // result may lie beyond q when the length exceeds the distance.
    return {static_cast<SCOORD>(std::lround(p.x + dx * static_cast<double>(length) / d)),
            static_cast<SCOORD>(std::lround(p.y + dy * static_cast<double>(length) / d))};
}

// The tangent point of a curve at one of its ends: the handle beside that
// end, or the far anchor when the handle lies on the end.
SPOINT TangentPoint(CBezierCurveList* list, long index, int end)
{
    CBezierCurveDef* def = list->GetCurveSegment(index);
    const SPOINT& at = def->bcps[end].pt;
    const SPOINT* handle = list->GetTangentBCP(index, end);
    // A missing handle or one lying on the anchor gives no direction, so the chord is used. The
    // expression 3 - end turns 0 into 3 and 3 into 0.
    if (!handle || *handle == at)
        return def->bcps[3 - end].pt;
    return *handle;
}

void CopyPoints(const CBezierCurveDef* def, SPOINT out[4])
{
    for (int i = 0; i < 4; ++i)
        out[i] = def->bcps[i].pt;
}

// Splits a curve for a junction at its end (3) or start (0), cutting off the
// fraction s (16.16) of its parameter next to the junction. `kept` is the
// part away from the junction, `cut` the part next to it. False when a part
// is degenerate.
bool SplitForJunction(const SPOINT whole[4], int end, SFIXED s, SPOINT kept[4], SPOINT cut[4])
{
    SPOINT first[4];
    SPOINT second[4];
    CubicDivide(whole, end == 3 ? s : 0x10000 - s, first, second);
    if (first[0] == first[3] || second[0] == second[3])
        return false;
    // Dividing a straight cubic leaves handles part of the way along the line. They are put back
    // on their anchors so that the two parts still have the straight form.
    if (StraightCubic(whole)) {
        first[1] = first[0];
        first[2] = first[3];
        second[1] = second[0];
        second[2] = second[3];
    }
    // Both parts leave here with the same gridded division point, so the kept part and whatever is
    // built from the cut part meet exactly.
    AlignPointsToGrid(first, second);
    for (int i = 0; i < 4; ++i) {
        kept[i] = end == 3 ? first[i] : second[i];
        cut[i] = end == 3 ? second[i] : first[i];
    }
    return true;
}

// The handle of a connecting curve at a cut point: h from the cut point
// towards the handle of the cut-off part beside it (its far point when the
// handle lies on the cut point).
SPOINT ConnectingHandle(const SPOINT cut[4], int end, int64_t h)
{
    // For a junction at the end the cut-off part starts at the cut point,
    // for one at the start it ends there.
    const SPOINT& at = end == 3 ? cut[0] : cut[3];
    SPOINT toward = end == 3 ? cut[1] : cut[2];
    if (toward == at)
        toward = end == 3 ? cut[3] : cut[0];
    return Toward(at, toward, h);
}

// A new definition of four points with its quadratic path.
CBezierCurveDef* NewDefinition(const SPOINT pts[4])
{
    // The caller owns the result until it passes it to a curve list with InsertBezierCurveAt.
    // Styles and selection are left for the caller to set.
    auto* def = new CBezierCurveDef;
    def->SetNewCurveBCPS(pts);
    def->BuildPathFromBCP(nullptr, nullptr, 1, smoothPieces);
    return def;
}

} // namespace shape_curve_commands

// ---------------------------------------------------------------------------
// Grid.

void GridBezierPoint(SPOINT* pt)
{
    // The grid works in shape units while bezier points are in twips, so the point is shifted up,
    // gridded and shifted back in place.
    PointShift(pt, shapeUnitShift);
    GridPoint(pt);
    PointShift(pt, -shapeUnitShift);
}

// Grids the two halves of a divided curve without opening a gap. The outer anchors, first[0] and
// second[3], are left untouched because neighbouring curves may meet there, and the shared point
// is gridded once and copied.
void AlignPointsToGrid(SPOINT* first, SPOINT* second)
{
    for (int i = 1; i < 4; ++i)
        GridBezierPoint(&first[i]);
    GridBezierPoint(&second[1]);
    GridBezierPoint(&second[2]);
    second[0] = first[3];
}

// ---------------------------------------------------------------------------
// Recording and applying curve changes.

void InsertReplaceCurve(CBezierCurveList* list, std::vector<CurveIdxRec>& records, long index, const SPOINT* points)
{
    // There is at most one record per curve, so a curve cut at both ends has its two cuts
    // combined. The search is linear in the number of records.
    for (CurveIdxRec& rec : records) {
        if (rec.index != index)
            continue;
        const CBezierCurveDef* def = list ? list->GetCurveSegment(index) : nullptr;
        // If the recorded start still equals the curve's own start, the earlier cut was at the
        // end, so this one supplies the start anchor and its handle. Otherwise the start was cut
        // first and the end pair is taken. This works only while the list still holds the original
        // points, so records must not be applied between calls.
        if (def && def->bcps[0].pt == rec.points[0]) {
            rec.points[0] = points[0];
            rec.points[1] = points[1];
        } else {
            rec.points[2] = points[2];
            rec.points[3] = points[3];
        }
        return;
    }
    CurveIdxRec rec;
    rec.index = index;
    std::copy(points, points + 4, rec.points);
    records.push_back(rec);
}

// Applies the records in two passes. The old edges of all recorded curves go first, so that no
// removal can touch edges that an earlier record has just added, and so that removal happens while
// the definitions still hold their old points.
void ReplaceOldCurvelist(SHAPE* shape, CBezierCurveList* list, const std::vector<CurveIdxRec>& records)
{
    using namespace shape_curve_commands;
    if (!shape || !list)
        return;
    for (const CurveIdxRec& rec : records)
        list->RemoveEdgesForCurve(static_cast<long>(rec.index), shape);
    for (const CurveIdxRec& rec : records) {
        CBezierCurveDef* def = list->GetCurveSegment(static_cast<long>(rec.index));
        if (!def || def->bcpCount < 4)
            continue;
        // The anchors' selection and the curve's flags stay; the shape's
        // points of anchors that move are no longer known.
        if (def->bcps[0].pt != rec.points[0])
            def->shapeStart = {CBezierCurveDef::shapePointUnknown, CBezierCurveDef::shapePointUnknown};
        // The comparison has to come before the loop below, which overwrites the old anchors.
        if (def->bcps[3].pt != rec.points[3])
            def->shapeEnd = {CBezierCurveDef::shapePointUnknown, CBezierCurveDef::shapePointUnknown};
        for (int i = 0; i < 4; ++i)
            def->bcps[i].pt = rec.points[i];
        // The path is rebuilt from the new points before the definition is handed over to make
        // edges. The index ties those edges to the same curve as before.
        def->BuildPathFromBCP(nullptr, nullptr, 1, smoothPieces);
        BezierShapeAddPath(shape, def, static_cast<long>(rec.index));
    }
}

// ---------------------------------------------------------------------------
// Counting, selecting and moving curves.

int64_t GetNumBezierCurve(SHAPE* shape)
{
    using namespace shape_curve_commands;
    if (!shape)
        return 0;
    // Not a pure read: a shape without a curve list gets one built here, and it stays attached to
    // the shape. A null shape counts as 0.
    return ListOnDemand(shape)->GetNumCurves();
}

// Carries the curve selection over to the edges. Each piece of a selected curve's path is looked
// up in the shape's tree and the edges matching it get the select bit on their line, fills and
// contours. Bits are only added; nothing here clears an earlier selection.
void SelectShapeFromBezier(SHAPE* shape)
{
    using namespace shape_curve_commands;
    if (!shape || !shape->bezierList)
        return;
    ShapeChange(shape);
    CBezierCurveList* list = shape->bezierList;
    for (long i = 0; i < list->GetNumCurves(); ++i) {
        CBezierCurveDef* def = list->GetCurveSegment(i);
        if (!def || !def->IsCurveSelected())
            continue;
        PATH_STEPPER stepper;
        PathInitStepper(&def->path, &stepper);
        CURVE piece;
        while (PathStep(&stepper, &piece)) {
            CurveSimplify(&piece);
            CURVE units;
            CurveShift(&piece, shapeUnitShift, &units);
            SRECT r;
            CurveBounds(&units, &r);
            // A negative inset grows the box by two twips on each side, expressed in shape units.
            // Edges slightly off the curve because of rounding are still found, and the match test
            // below then makes the real choice.
            RectInset(-(2 << shapeUnitShift), &r);
            QTREE_ITER iter;
            QTreeIterInit(&iter, &shape->qtree, 0, &r);
            while (SHAPE_EDGE* e = ShapeEdgeIterNext(&iter)) {
                if (!BezierPieceMatchesEdge(piece, e))
                    continue;
                ShapeEdgeChange(shape, e);
                // Style index 0 means there is no line, and such an edge must not get a select
                // bit. The same holds for the fills below.
                if (e->line & styleIndexMask)
                    e->line |= styleSelectBit;
                for (SHAPE_EDGE_HALF& h : e->half) {
                    if (h.fill & styleIndexMask)
                        h.fill |= styleSelectBit;
                }
                for (SHAPE_EDGE_HALF& h : e->half) {
                    if (h.contour)
                        ShapeContourSelect(h.contour, 1);
                }
            }
        }
    }
    ShapeDropSelectionAnswer(shape);
    ShapeBuildContours(shape);
}

// Moves the edges of selected curves to another shape and gives that shape copies of the curves.
// One selected anchor is enough for a curve to be taken. The source definitions stay in their
// list, so the loop index remains valid, and the returned number is the size of that list, not the
// number of curves moved.
int64_t ShapeSelectFromBezier(SHAPE* from, SHAPE* to)
{
    using namespace shape_curve_commands;
    if (!from || !to || !from->bezierList)
        return 0;
    ShapeChange(from);
    ShapeChange(to);
    // Every style of the source is looked up or appended in the
    // destination, in index order: a fresh destination gets the same
    // indices, any other the indices of equal styles.
    std::vector<uint16_t> lineMap(static_cast<size_t>(from->nLines) + 1, 0);
    // Style indices start at 1, so the table has one extra entry; entry 0 stays 0 and maps "no
    // style" to itself.
    std::vector<uint16_t> fillMap(static_cast<size_t>(from->nFills) + 1, 0);
    for (uint16_t i = 1; i <= from->nLines; ++i) {
        SHAPE_LINE line;
        ShapeGetLine(from, i, &line);
        lineMap[i] = ShapeFindLine(to, &line);
    }
    for (uint16_t i = 1; i <= from->nFills; ++i) {
        SHAPE_FILL fill;
        ShapeGetFill(from, i, &fill);
        fillMap[i] = ShapeFindFill(to, &fill);
    }
    auto mapStyle = [](const std::vector<uint16_t>& map, uint16_t index) {
        // The lookup uses the plain index, so flag bits such as the selection are dropped from a
        // mapped style. An index beyond the table is returned unchanged.
        const uint16_t plain = static_cast<uint16_t>(index & styleIndexMask);
        return plain < map.size() ? map[plain] : index;
    };
    CBezierCurveList* list = from->bezierList;
    for (long i = 0; i < list->GetNumCurves(); ++i) {
        CBezierCurveDef* def = list->GetCurveSegment(i);
        if (!def || def->bcpCount < 4 || !(def->IsCurveBCPSelected(0) || def->IsCurveBCPSelected(3)))
            continue;
        auto* copy = new CBezierCurveDef;
        copy->Copy(def);
        copy->lineStyle = mapStyle(lineMap, def->lineStyle);
        copy->fillStyle0 = mapStyle(fillMap, def->fillStyle0);
        copy->fillStyle1 = mapStyle(fillMap, def->fillStyle1);
        // The remembered points belong to the source shape and mean nothing in the destination.
        copy->shapeStart = copy->shapeEnd = {CBezierCurveDef::shapePointUnknown, CBezierCurveDef::shapePointUnknown};
        list->RemoveEdgesForCurve(i, from);
        BezierShapeAddPath(to, copy, -1);
        if (!to->bezierList) {
            to->bezierList = new CBezierCurveList;
            to->bezierList->shape = to;
        }
        // The destination list takes the copy, which is why it is not freed here. The list is
        // created only when a first curve arrives, so with nothing selected the destination is not
        // given one.
        to->bezierList->InsertBezierCurveAt(copy, -1);
    }
    return list->GetNumCurves();
}

// ---------------------------------------------------------------------------
// Smoothing.

void SmoothShape(SHAPE* shape, int strength, double maxAngle, double minAngle, bool selectedOnly)
{
    using namespace shape_curve_commands;
    // With a maximum of 0 or less and a minimum of 180 or more, no angle can pass the test further
    // down, so the shape is left unchanged.
    if (!shape || (maxAngle <= 0 && minAngle >= 180))
        return;
    ShapeChange(shape);
    CBezierCurveList* list = ListOnDemand(shape);
    // Strength becomes a 16.16 fraction. At 100 it is 6553600 / 205 = 31968, just below one half
    // (32768), and at 50 it is 15984. Values outside 0 to 100 are clamped.
    const SFIXED s = static_cast<SFIXED>((static_cast<int64_t>(std::clamp(strength, 0, 100)) << 16) / 205);
    const double limit = std::min(maxAngle, smoothAngleLimit);
    // The count is fixed here, and new curves wait in `added` until the loop is over, so the
    // indices held in the records stay valid.
    const long n = list->GetNumCurves();

    std::unordered_set<uint64_t> met;
    met.reserve(static_cast<size_t>(2 * n + 1));
    std::vector<CurveIdxRec> records;
    std::vector<CBezierCurveDef*> added;
    int indices[junctionRoom];
    int ends[junctionRoom];

    for (long i = 0; i < n; ++i) {
        CBezierCurveDef* def = list->GetCurveSegment(i);
        if (!def || def->bcpCount < 4 || (selectedOnly && !def->IsCurveSelected()))
            continue;
        for (int end : {0, 3}) {
            const SPOINT junction = def->bcps[end].pt;
            // Two curves share a junction, but it must be rounded once only. The key packs x and y
            // into 64 bits; going through uint32_t keeps a negative y from spilling into the x
            // half, so (1,-1) becomes 0x00000001FFFFFFFF.
            if (!met.insert((uint64_t{static_cast<uint32_t>(junction.x)} << 32) | static_cast<uint32_t>(junction.y)).second)
                continue;

            const SPOINT units = ToUnits(junction);
            // Only a join of exactly two curve ends can be bridged by one connecting curve. Open
            // ends and crossings of three or more stay as they are. The query takes shape units,
            // hence the converted point.
            if (list->FindConnections(&units, indices, ends, junctionRoom, junctionRadius) != 2)
                continue;
            const long other = indices[0] == i ? indices[1] : indices[0];
            CBezierCurveDef* otherDef = list->GetCurveSegment(other);
            // If both connections belong to this curve, it closes on itself at the junction, and
            // there is no second curve to connect to.
            if (other == i || !otherDef || otherDef->bcpCount < 4)
                continue;
            const int otherEnd = otherDef->bcps[0].pt == junction ? 0 : 3;

            const SPOINT mine = TangentPoint(list, i, end);
            const SPOINT theirs = TangentPoint(list, other, otherEnd);
            double c = Direction(junction, theirs) - Direction(junction, mine);
            // Brings the difference into 0 to 360 and then folds it to 0 to 180, where 180 means
            // the curves run straight on. A difference of -90 becomes 270 and then 90.
            while (c < 0)
                c += 360;
            while (c >= 360)
                c -= 360;
            int angle = static_cast<int>(c + 0.5);
            if (angle > 180)
                angle = 360 - angle;
            // Two separate windows are joined here. With minAngle 120 and maxAngle 60, angles from
            // 0 to 59 and from 121 to 174 are rounded, while 60 to 120 stay as corners.
            if (!((angle < smoothAngleLimit && angle > minAngle) || angle < limit))
                continue;

            SPOINT whole[4];
            SPOINT otherWhole[4];
            CopyPoints(def, whole);
            CopyPoints(otherDef, otherWhole);
            SPOINT kept[4], cut[4], otherKept[4], otherCut[4];
            // Both splits must succeed before anything is recorded; shortening just one curve
            // would leave a gap at the junction.
            if (!SplitForJunction(whole, end, s, kept, cut)
                || !SplitForJunction(otherWhole, otherEnd, s, otherKept, otherCut))
                continue;

            // The joint starts and ends on the gridded anchors of the kept parts, so it meets both
            // of them exactly.
            const SPOINT& myCut = end == 3 ? kept[3] : kept[0];
            const SPOINT& theirCut = otherEnd == 3 ? otherKept[3] : otherKept[0];
            // Each handle is as long as half the gap being bridged: a gap of 200 gives handles of
            // 100.
            const int64_t h = static_cast<int64_t>(PointDistance(&myCut, &theirCut)) / 2;
            SPOINT connect[4] = {myCut, ConnectingHandle(cut, end, h), ConnectingHandle(otherCut, otherEnd, h),
                                 theirCut};
            // The joint takes over this curve's two fill styles, so it must run in the same
            // direction or the sides would be exchanged. At end 3 it already continues the curve;
            // at end 0 it has to lead into the start.
            if (end == 0)
                std::swap(connect[0], connect[3]), std::swap(connect[1], connect[2]);
            GridBezierPoint(&connect[1]);
            GridBezierPoint(&connect[2]);

            CBezierCurveDef* joint = NewDefinition(connect);
            joint->lineStyle = def->lineStyle;
            joint->fillStyle0 = def->fillStyle0;
            joint->fillStyle1 = def->fillStyle1;
            joint->SelectCurve(def->IsCurveSelected() ? 1 : 0);
            InsertReplaceCurve(list, records, i, kept);
            InsertReplaceCurve(list, records, other, otherKept);
            added.push_back(joint);
        }
    }

    ReplaceOldCurvelist(shape, list, records);
    for (CBezierCurveDef* joint : added) {
        list->InsertBezierCurveAt(joint, -1);
        // The joint was just appended, so the last index is its own. It must be read after the
        // insertion.
        BezierShapeAddPath(shape, joint, list->GetNumCurves() - 1);
    }
}

// ---------------------------------------------------------------------------
// Straightening.

void StraightenShape(SHAPE* shape, int strength, bool selectedOnly)
{
    using namespace shape_curve_commands;
    if (!shape)
        return;
    ShapeChange(shape);
    CBezierCurveList* list = ListOnDemand(shape);
    const bool all = strength >= 100;
    // The two slopes meet at strength 50, where both give 550. Strength 0 gives 50 and 99 gives
    // 1530, so the upper half rises twice as fast.
    const int64_t tolerance = strength <= 50 ? 10 * int64_t{strength} + 50 : 20 * int64_t{strength} - 450;
    std::vector<CurveIdxRec> records;
    for (long i = 0; i < list->GetNumCurves(); ++i) {
        CBezierCurveDef* def = list->GetCurveSegment(i);
        if (!def || def->bcpCount < 4 || (selectedOnly && !def->IsCurveSelected()))
            continue;
        SPOINT p[4];
        CopyPoints(def, p);
        if (!all) {
            const int64_t chord = PointDistance(&p[0], &p[3]);
            const int64_t stray = int64_t{PointNearestLine(&p[0], &p[3], &p[1])} + PointNearestLine(&p[0], &p[3], &p[2]);
            // A curve is left alone only if it is both long and clearly bent. At strength 50, a
            // chord of 1000 with handles 400 and 300 off the line stays (700 > 550), while 200 and
            // 100 off the line is straightened.
            if (chord > tolerance && stray > tolerance)
                continue;
        }
        const SPOINT straight[4] = {p[0], p[0], p[3], p[3]};
        InsertReplaceCurve(list, records, i, straight);
    }
    ReplaceOldCurvelist(shape, list, records);
}

// ---------------------------------------------------------------------------
// Optimising.

namespace shape_curve_commands {

// One chain of edges taken out of the shape.
struct OptimizeChain {
    PATH path;                 // twips, in the direction of collection
    uint16_t line = 0;
    // Together with fill1, follows the direction of collection, so the values are already swapped
    // relative to the edge the chain was found from.
    uint16_t fill0 = 0;        // of the new edges' first side
    uint16_t fill1 = 0;
    // True for a closed loop or a chain loose at both ends. Only then may the new path move its
    // ends, or the chain be replaced by a whole figure.
    bool freeStanding = false;
    bool keepCurves = false;
    // The exact vertex positions at both ends, kept because the path itself loses precision when
    // it is converted to twips.
    SPOINT startUnits = {0, 0};
    SPOINT endUnits = {0, 0};
};

// Compares the style index alone, so that a selected edge and an unselected one of the same line
// style belong to one chain.
bool SameLine(uint16_t a, uint16_t b)
{
    return (a & styleIndexMask) == (b & styleIndexMask);
}

// The other half-edge of a vertex joining exactly two, continuing a chain of
// the line style; null at a chain end.
SHAPE_EDGE_HALF* ChainNext(SHAPE_EDGE_HALF* arriving, uint16_t line)
{
    SHAPE_VERTEX* v = arriving->vertex;
    // Any count other than 2 ends the chain, whether it is a loose end or a junction. With exactly
    // two in the ring, the successor is the other one.
    if (!v || RingCount(v) != 2)
        return nullptr;
    SHAPE_EDGE_HALF* next = ShapeRingSuccessor(arriving);
    if (next == arriving || !SameLine(HalfEdge(next)->line, line))
        return nullptr;
    return next;
}

// Collects the chain of the edge into `chain` (twips, against the edge's
// direction); its edges leave `alive` and join `taken`.
void CollectChain(SHAPE* shape, SHAPE_EDGE* edge, bool selectedCurvesOnly, OptimizeChain& chain,
                  std::unordered_set<SHAPE_EDGE*>& alive, std::vector<SHAPE_EDGE*>& taken)
{
    const uint16_t line = edge->line;
    chain.line = line;
    // The chain is walked to its end along the edge and collected on the way back, so the edge's
    // second side becomes the first side of the new edges.
    chain.fill0 = edge->half[1].fill;
    chain.fill1 = edge->half[0].fill;
    // Both walks stop after this many steps, so they end even if the links never lead back to the
    // first edge.
    const int64_t bound = int64_t{shape->nEdges} + 1;

    // Forward, along the edge, to one end of the chain.
    SHAPE_EDGE_HALF* last = &edge->half[0];
    for (int64_t steps = 0; steps < bound; ++steps) {
        SHAPE_EDGE_HALF* next = ChainNext(HalfPartner(last), line);
        // Arriving at the starting edge again means a closed loop; the walk stops one edge short
        // of it and collection starts there.
        if (!next || HalfEdge(next) == edge)
            break;
        last = next;
    }

    // Back from that end to the other, collecting.
    SHAPE_EDGE_HALF* const firstHalf = HalfPartner(last);
    SHAPE_EDGE* const first = HalfEdge(firstHalf);
    const SHAPE_VERTEX* const startVertex = firstHalf->vertex;
    const SHAPE_VERTEX* endVertex = nullptr;
    HalfStartPoint(firstHalf, &chain.startUnits);
    bool closed = false;
    SHAPE_EDGE_HALF* h = firstHalf;
    for (int64_t steps = 0; steps < bound; ++steps) {
        CURVE c;
        HalfDirectedCurve(h, &c);
        CurveShift(&c, -shapeUnitShift);
        PathAddCurve(&chain.path, &c, 0);
        taken.push_back(HalfEdge(h));
        alive.erase(HalfEdge(h));
        SHAPE_EDGE_HALF* arriving = HalfPartner(h);
        endVertex = arriving->vertex;
        HalfStartPoint(arriving, &chain.endUnits);
        SHAPE_EDGE_HALF* next = ChainNext(arriving, line);
        if (!next)
            break;
        if (HalfEdge(next) == first) {
            closed = true;
            break;
        }
        h = next;
    }
    chain.freeStanding = closed || (RingCount(startVertex) == 1 && RingCount(endVertex) == 1);

    if (selectedCurvesOnly) {
        // Whether the chain's curve is selected is read once, for the curve
        // of the edge after the first one around its far vertex.
        bool selected = false;
        SHAPE_EDGE_HALF* arriving = HalfPartner(firstHalf);
        if (arriving->vertex && shape->bezierList) {
            const SHAPE_EDGE* following = HalfEdge(ShapeRingSuccessor(arriving));
            // Without a curve list the answer stays false, and the chain is then kept rather than
            // refitted.
            selected = shape->bezierList->IsCurveSelected(following->curveId);
        }
        chain.keepCurves = !selected;
    }

}

// An attached chain's new path (shape units) stays on the vertices the
// chain hung from.
void PinChainEnds(const OptimizeChain& chain, PATH& path)
{
    // A path too short to have two ends is replaced by a straight one between the chain's
    // vertices, so an attached chain does not vanish and disconnect its neighbours.
    if (path.nPoints < 2) {
        PathFree(&path);
        PathAddPoint(&path, &chain.startUnits, 0, 0, 2);
        PathAddPoint(&path, &chain.endUnits, 0, 0, 2);
    } else {
        path.points[0].pt = chain.startUnits;
        path.points[path.nPoints - 1].pt = chain.endUnits;
    }
}

// The curves of the path (shape units) as new edges with the chain's
// styles, held back in `held`; returns how many were made.
int HoldChainEdges(const OptimizeChain& chain, PATH& path, std::vector<SHAPE_EDGE*>& held)
{
    int made = 0;
    PATH_STEPPER stepper;
    PathInitStepper(&path, &stepper);
    CURVE c;
    while (PathStep(&stepper, &c)) {
        SHAPE_EDGE* e = nullptr;
        // Stops at the first edge that cannot be created; those made before it stay in `held` and
        // are counted.
        if (ShapeEdgeCreate(&c, &e) != 0)
            break;
        // The whole line value is copied, including any bits outside the style index, so a
        // selected chain yields selected edges.
        e->line = chain.line;
        e->half[0].fill = chain.fill0;
        e->half[1].fill = chain.fill1;
        held.push_back(e);
        ++made;
    }
    return made;
}

// The edges of the shape in the order of its tree.
std::vector<SHAPE_EDGE*> EdgesInTreeOrder(SHAPE* shape)
{
    // A snapshot, so the visiting order does not depend on later changes to the tree. The pointers
    // are good only until edges are freed or merged.
    std::vector<SHAPE_EDGE*> order;
    QTREE_ITER iter;
    QTreeIterInit(&iter, &shape->qtree, 0, nullptr);
    while (SHAPE_EDGE* e = ShapeEdgeIterNext(&iter))
        order.push_back(e);
    return order;
}

} // namespace shape_curve_commands

void OptimizeShape(SHAPE* shape, int smoothing, bool selectedCurvesOnly, bool allEdges, int* count)
{
    using namespace shape_curve_commands;
    if (!shape || smoothing <= 0)
        return;
    ShapeChange(shape);
    // For smoothing 50 the factor is 39, which gives a trim word of 0x0027FF00, a chord limit of
    // 975, a recognition scale of 32 and a fit level of 16. The scale reaches 40 at smoothing 64
    // and stays there.
    const int factor = (smoothing + 28) / 2;
    const uint32_t trimWord = (static_cast<uint32_t>(factor) << 16) | 0xFF00u;
    // Trimming and simplifying may change the set of edges, so they must come before the snapshot
    // is taken.
    ShapeTrimLoose(shape, ErrorCalcFunc(trimWord, 20, 0));
    ShapeSimplify(shape);

    const int chordLimit = (factor * 100) / 4;
    const int recognitionScale = smoothing <= 64 ? 35 * smoothing / 64 + 5 : 40;
    const int level = smoothing / 3;

    // The edges to visit, in the order of the tree. The edges of collected
    // chains stay in the shape until every chain is collected, so that a
    // junction whose other chains were taken already still ends a chain.
    const std::vector<SHAPE_EDGE*> order = EdgesInTreeOrder(shape);
    std::unordered_set<SHAPE_EDGE*> alive(order.begin(), order.end());
    std::vector<SHAPE_EDGE*> held;
    std::vector<SHAPE_EDGE*> taken;

    for (SHAPE_EDGE* edge : order) {
        // Skips edges already collected with an earlier chain. One selected edge is enough to
        // bring in its whole chain, since collection does not look at the selection.
        if (!alive.count(edge) || (!allEdges && !ShapeEdgeSelected(edge)))
            continue;
        OptimizeChain chain;
        CollectChain(shape, edge, selectedCurvesOnly, chain, alive, taken);

        PATH replacement;
        bool recognised = false;
        if (chain.keepCurves) {
            // Kept as collected: through twips, rounded down to whole twips.
            PathCopy(&chain.path, &replacement);
            PathShift(&replacement, shapeUnitShift);
        } else {
            POLYGON poly;
            PathFlatten(&chain.path, 2, chordLimit, nullptr, &poly);
            SRECT figure;
            int kind = templateNone;
            ARC_SPEC arc;
            // Whole figures are tried only on free-standing chains, because an attached chain has
            // to end on its vertices.
            if (chain.freeStanding && (kind = PolyFitTemplate(&poly, &figure, recognitionWord, recognitionScale))) {
                SRECT bounds;
                PolyBounds(&poly, &bounds);
                const int64_t w = int64_t{bounds.xmax} - bounds.xmin;
                const int64_t hgt = int64_t{bounds.ymax} - bounds.ymin;
                // The shorter side of the bounds sets the tolerance for evening out the figure.
                // The sides are computed in 64 bits and then clamped to the int range.
                const int side = static_cast<int>(std::clamp<int64_t>(std::min(w, hgt), 0, INT32_MAX));
                RectSnapAspect(&figure, ErrorCalcFunc(recognitionWord, recognitionScale, side));
                PathMakeTemplate(&replacement, kind, &figure);
                recognised = true;
            } else if (PolyFitArc(&poly, &arc, recognitionWord, recognitionScale)) {
                PathMakeArc(&replacement, &arc);
                recognised = true;
            } else {
                std::vector<SPOINT> cubics;
                CubicCurveFit(&poly, 8, level, cubics, true, false);
                // When the fit gives nothing, a straight cubic from first to last point stands in,
                // with its handles on the anchors.
                if (cubics.empty() && poly.nPoints >= 2) {
                    const SPOINT& a = poly.points[0];
                    const SPOINT& b = poly.points[poly.nPoints - 1];
                    cubics = {a, a, b, b};
                }
                // Neighbouring cubics share an anchor, hence the step of 3: seven points make two
                // curves, starting at 0 and 3. The shared point is gridded the same way both
                // times, so the curves stay joined.
                for (size_t k = 0; k + 3 < cubics.size(); k += 3) {
                    SPOINT pts[4] = {cubics[k], cubics[k + 1], cubics[k + 2], cubics[k + 3]};
                    for (SPOINT& p : pts)
                        GridBezierPoint(&p);
                    CBezierCurveDef* def = NewDefinition(pts);
                    def->lineStyle = static_cast<uint16_t>(chain.line & styleIndexMask);
                    def->fillStyle0 = static_cast<uint16_t>(chain.fill0 & styleIndexMask);
                    def->fillStyle1 = static_cast<uint16_t>(chain.fill1 & styleIndexMask);
                    def->SelectCurve(selectedCurvesOnly ? 1 : 0);
                    if (!shape->bezierList) {
                        shape->bezierList = new CBezierCurveList;
                        shape->bezierList->shape = shape;
                    }
                    shape->bezierList->InsertBezierCurveAt(def, -1);
                    // The edges are made from the very path of the definition, so that the list
                    // can find its curve again on the merged edges.
                    PathAppend(&replacement, &def->path);
                    // The count is added to, not reset. Fitted curves are counted here one by one,
                    // recognised figures by their edges after the loop, and chains kept as
                    // collected not at all.
                    if (count)
                        ++*count;
                }
            }
            PathShift(&replacement, shapeUnitShift);
            // The stored ends are in shape units, so pinning must follow the shift.
            if (!chain.freeStanding)
                PinChainEnds(chain, replacement);
        }

        const int made = HoldChainEdges(chain, replacement, held);
        if (recognised && count)
            *count += made;
    }

    // Old edges go before new ones are merged in, so a new edge is never merged against the one it
    // replaces.
    for (SHAPE_EDGE* e : taken)
        ShapeEdgeFree(shape, e);
    for (SHAPE_EDGE* e : held)
        ShapeMergeEdge(shape, e, 0, 3);
    ShapeSimplify(shape);
    // The list follows the edges: curves of chains that were redrawn go,
    // the fitted ones stay where their edges are whole.
    ShapeBezierInvalidate(shape, 0);
    ShapeBezierRevalidate(shape, 2);
}

// ---------------------------------------------------------------------------
// Quick refit.

RefitSettings RefitSettingsFor(int mode, int repeat, int pixelSize)
{
    struct Row {
        uint32_t word0, word1, word4, fit, trim;
    };
    static constexpr Row smooth[3] = {
        {0x01004000, 0x0080FF00, 0x2800FF00, 0x01004000, 0},
        {0x01004000, 0x0300FF00, 0x6400FF00, 0x01004000, 0x0C00FF00},
        {0x01004000, 0x0600FF00, 0x7800FF00, 0x01004000, 0x1000FF00},
    };
    static constexpr Row straighten[3] = {
        {0x0A004010, 0x0100FF00, 0x5000FF00, 0x0A004010, 0x0A00FF00},
        {0x0E004015, 0x0200FF00, 0x6400FF00, 0x10004010, 0x0D00FF00},
        {0x14004020, 0x0300FF00, 0x7800FF00, 0x1E004010, 0x1000FF00},
    };
    const bool straightening = mode == kRefitStraighten;
    // Repeats of 0 or less use the first row, 1 the second, and 2 or more the last, so further
    // repeats do not get stronger.
    const int index = repeat <= 0 ? 0 : repeat >= 2 ? 2 : 1;
    // Any mode other than kRefitStraighten takes the smoothing rows.
    const Row& row = (straightening ? straighten : smooth)[index];
    RefitSettings settings{};
    settings.info.lineError = row.word0;
    settings.info.curveError = row.word1;
    settings.info.cornerScale = 0x0100FF00;
    settings.info.cornerAngle = 0x001E0000;
    settings.info.curveSpan = row.word4;
    // A pixel size of 20 gives a gap of 300 when straightening and 2000 when smoothing. Negative
    // sizes count as 0, and the 64-bit product is capped to fit the 32-bit field.
    const int64_t gap = int64_t{pixelSize > 0 ? pixelSize : 0} * (straightening ? 15 : 100);
    settings.info.maxGap = static_cast<int32_t>(std::min<int64_t>(gap, INT32_MAX));
    settings.fitError = row.fit;
    settings.trimError = row.trim;
    return settings;
}

// Redraws chains of edges with the given settings. Returns true once at least one chain was
// collected, even if its new edges equal the old ones. The two optional counters are added to, so
// the caller has to set them to a starting value.
bool RefitShape(SHAPE* shape, const RefitSettings& settings, int tolerance, int pixelSize, bool allEdges,
                int* edgesBefore, int* edgesAfter)
{
    using namespace shape_curve_commands;
    if (!shape)
        return false;
    ShapeChange(shape);
    ShapeTrimLoose(shape, ErrorCalcFunc(settings.trimError, tolerance, 0));
    ShapeSimplify(shape);

    // As in Optimize, collected edges stay in the shape until every chain is
    // collected, so that a junction keeps ending the chains that meet there.
    const std::vector<SHAPE_EDGE*> order = EdgesInTreeOrder(shape);
    std::unordered_set<SHAPE_EDGE*> alive(order.begin(), order.end());
    std::vector<SHAPE_EDGE*> held;
    std::vector<SHAPE_EDGE*> taken;
    bool changed = false;
    for (SHAPE_EDGE* edge : order) {
        if (!alive.count(edge) || (!allEdges && !ShapeEdgeSelected(edge)))
            continue;
        OptimizeChain chain;
        const size_t takenBefore = taken.size();
        // Passing false for selectedCurvesOnly leaves keepCurves unset, so a chain is refitted
        // whatever its curve selection.
        CollectChain(shape, edge, false, chain, alive, taken);
        // The growth of `taken` is the number of edges in this chain.
        if (edgesBefore)
            *edgesBefore += static_cast<int>(taken.size() - takenBefore);

        POLYGON poly;
        PathFlatten(&chain.path, 2, settings.info.maxGap / 4, nullptr, &poly);
        PATH replacement;
        SRECT figure;
        ARC_SPEC arc;
        int kind = templateNone;
        if (chain.freeStanding && (kind = PolyFitTemplate(&poly, &figure, settings.fitError, tolerance)) != 0) {
            SRECT bounds;
            PolyBounds(&poly, &bounds);
            const int64_t w = int64_t{bounds.xmax} - bounds.xmin;
            const int64_t h = int64_t{bounds.ymax} - bounds.ymin;
            const int side = static_cast<int>(std::clamp<int64_t>(std::min(w, h), 0, INT32_MAX));
            RectSnapAspect(&figure, ErrorCalcFunc(settings.fitError, tolerance, side));
            PathMakeTemplate(&replacement, kind, &figure);
        } else if (PolyFitArc(&poly, &arc, settings.fitError, tolerance)) {
            PathMakeArc(&replacement, &arc);
        } else {
            PathSmooth(&replacement, &settings.info, tolerance, pixelSize, &poly);
        }
        // Attached chains need no such fallback, since PinChainEnds gives them at least a straight
        // line.
        if (chain.freeStanding && replacement.nPoints < 2) {
            // A stroke the smoother makes nothing of stays as it was.
            PathFree(&replacement);
            // The copy is still in twips like the other replacements, so the shift below applies
            // to it as well.
            PathCopy(&chain.path, &replacement);
        }
        PathShift(&replacement, shapeUnitShift);
        if (!chain.freeStanding)
            PinChainEnds(chain, replacement);
        const int made = HoldChainEdges(chain, replacement, held);
        if (edgesAfter)
            *edgesAfter += made;
        changed = true;
    }

    for (SHAPE_EDGE* e : taken)
        ShapeEdgeFree(shape, e);
    for (SHAPE_EDGE* e : held)
        ShapeMergeEdge(shape, e, 0, 3);
    ShapeSimplify(shape);
    // Fitting here works on edges alone and adds no definitions. An existing curve list must
    // therefore be brought in line with the new edges, while a shape without one is not given one
    // here.
    if (changed && shape->bezierList) {
        ShapeBezierInvalidate(shape, 0);
        ShapeBezierRevalidate(shape, 2);
    }
    return changed;
}
