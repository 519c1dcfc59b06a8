/*
 * Drags one corner or one side of a quadrilateral around the selection and applies the resulting
 * projective map to the selected shapes. The gesture picks a transformer at the press. Each update
 * recomputes the corners from their starting places and builds a new map, and the release commits
 * that map inside one transaction. Corners live in two spaces: the view stores them in the
 * selection's own space, while the drag works on them after the selection's matrix has been
 * applied. A live step from an earlier update has to be undone before the next map is applied, or
 * the distortions would pile up.
 */
#include "DrawingTools/ObjectDistort.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "Cursor/KsCursor.h"
#include "SketchView/SketchView.h"
#include "Geometry/Curve.h"
#include "Geometry/ShapeJoin.h"
#include "History/TransactionDescriptor.h"
#include "History/Undo.h"
#include "ObjectStore/PicEnvelope.h"
#include "ObjectStore/PicObj.h"
#include "ObjectStore/PicShape.h"
#include "ObjectStore/StagePlayer.h"

namespace {

constexpr int kDsKindEdit = 256;
constexpr unsigned kDsCursorTaper = 15812;
constexpr unsigned kDsCursorDirectMove = 14671;

SPOINT DsMapped(const MATRIX& m, SPOINT p)
{
    SPOINT out;
    MatrixTransformPoint(&m, &p, &out);
    return out;
}

// The selected shape objects of the frames the view edits.
std::vector<CPicShape*> DsSelectedShapes(CSketchView* view)
{
    // Only direct children of each frame are tested, and those without a CPicShape are passed
    // over. The list is complete before a caller starts changing the objects in it.
    std::vector<CPicShape*> out;
    CViewParentIter iter(view, 0);
    while (CPicShape* frame = iter.NextFrame())
        for (CPicObj* child = frame->GetFirstChild(); child; child = child->GetNext())
            if (child->IsSelected())
                if (CPicShape* shape = child->GetCPicShapePtr())
                    out.push_back(shape);
    return out;
}

// Four stored distort corners of the one object, when it holds them.
bool DsStoredCorners(CPicObj* single, SPOINT out[4])
{
    // An envelope with twenty-five points holds another kind of data, so it counts as having no
    // corners and leaves the output untouched.
    const PicEnvelope* envelope = single ? single->GetEnvelope() : nullptr;
    if (!envelope || envelope->HasTwentyFivePoints())
        return false;
    std::copy(envelope->proxyPoints, envelope->proxyPoints + 4, out);
    return true;
}

} // namespace

// The corners come back in the selection's own space, so a caller has to apply the matrix to place
// them in the view. On false the corners are not written.
bool DistortHandleFrame(CSketchView* view, SPOINT corners[4], MATRIX& matrix)
{
    SRECT r;
    SPOINT centre;
    CPicObj* single = nullptr;
    if (!TransformHandleFrame(view, r, matrix, centre, single))
        return false;
    // The sources are tried in order: the points the view holds, then those stored with the single
    // object, then the corners of the plain box.
    if (!view->GetProxyDistortPoints(corners) && !DsStoredCorners(single, corners))
        for (int i = 0; i < 4; ++i)
            corners[i] = CSketchView::HandlePoint(r, i);
    return true;
}

SPOINT DistortHandlePoint(const SPOINT corners[4], int handle)
{
    // A corner handle gives its own corner and a side handle the middle of its two corners. A
    // handle outside 0 to 7 falls back to corner 0.
    int dragged = -1, first = -1, second = -1, side1 = -1, side2 = -1;
    ObjectDistorter::HandleCorners(handle, dragged, first, second, side1, side2);
    if (dragged >= 0)
        return corners[dragged];
    if (side1 < 0)
        return corners[0];
    // The sum is made in 64 bits so that two large coordinates can't overflow before they are
    // halved. The shift rounds down: -3 and 0 give -2.
    return SPOINT{static_cast<SCOORD>((int64_t{corners[side1].x} + corners[side2].x) >> 1),
                  static_cast<SCOORD>((int64_t{corners[side1].y} + corners[side2].y) >> 1)};
}

// ---------------------------------------------------------------------------
// ObjectDistorter

void ObjectDistorter::HandleCorners(int h, int& dragged, int& first, int& second, int& side1, int& side2)
{
    // Whatever doesn't apply stays at -1, and callers test for that to tell a corner from a side.
    dragged = first = second = side1 = side2 = -1;
    if (h >= 0 && h <= 3) {
        // Handles run against the corner order, so handle 0 (bottom left) is corner 3, with
        // neighbours 2 and 0. Adding 3 modulo 4 steps back one corner without going negative.
        dragged = 3 - h;
        first = (dragged + 3) % 4;
        second = (dragged + 1) % 4;
        return;
    }
    // Pairs of corners for the bottom, right, top and left sides, indexed by handle minus 4.
    static constexpr int kSides[4][2] = {{3, 2}, {2, 1}, {1, 0}, {0, 3}};
    if (h >= 4 && h <= 7) {
        side1 = kSides[h - 4][0];
        side2 = kSides[h - 4][1];
    }
}

// At each corner the cross product of the unit vectors to the next and previous corners is the
// sine of the angle between them. It has to exceed 0.01 at all four, which rules out dents,
// near-straight angles and corners wound the other way. With y pointing down, the box order top
// left, top right, bottom right, bottom left gives 1 at each corner.
bool ObjectDistorter::ConvexQuad(const SPOINT c[4])
{
    for (int i = 0; i < 4; ++i) {
        const SPOINT& p = c[i];
        const SPOINT& next = c[(i + 1) % 4];
        const SPOINT& prev = c[(i + 3) % 4];
        const double x1 = double(next.x) - p.x, y1 = double(next.y) - p.y;
        const double x2 = double(prev.x) - p.x, y2 = double(prev.y) - p.y;
        const double l1 = std::hypot(x1, y1), l2 = std::hypot(x2, y2);
        // Sides under one unit are refused before the divisions by their lengths.
        if (l1 < 1.0 || l2 < 1.0)
            return false;
        if ((x1 / l1) * (y2 / l2) - (y1 / l1) * (x2 / l2) <= 0.01)
            return false;
    }
    return true;
}

ObjectDistorter::ObjectDistorter(CSketchView* v, SPOINT press, SPOINT handleAt, int t, int h)
    : view(v), pressPoint(press), handlePoint(handleAt), type(t), handle(h),
      grabOffset{handleAt.x - press.x, handleAt.y - press.y}, sideStart(handleAt)
{
    FMatrixIdentity(&distortion);
    MatrixIdentity(&matrix);
    MatrixIdentity(&inverse);
    RectSetEmpty(&bounds);
    // This runs before the view test so that the corner indices are set even for a null view, for
    // which the drag methods do nothing.
    HandleCorners(handle, draggedCorner, firstNeighbour, secondNeighbour, firstSide, secondSide);
    sideDrag = firstSide >= 0;
    if (!view)
        return;
    view->SelectionBounds(&bounds, false);
    singleObject = view->GetTheSingleSelectedObject(false);
    // A 3D object or a picture frame isn't handled as a single object; the drag then uses the
    // matrix and bounds of the selection proxy, as for several objects.
    if (singleObject && (singleObject->Has3DInside(true, false) || singleObject->IsPicFrame()))
        singleObject = nullptr;
    if (singleObject) {
        singleObject->GetMatrix(&matrix);
        CPicBounds b;
        const PicEnvelope* envelope = singleObject->GetEnvelope();
        CPicShape* shape = singleObject->GetCPicShapePtr();
        // An object already distorted by four corners is measured by its envelope's bounds,
        // otherwise by its raw bounds.
        if (envelope && !envelope->HasTwentyFivePoints() && shape)
            shape->GetEnvelopeBounds(&b);
        else
            singleObject->GetRawBounds(&b);
        bounds = b.m_rect;
    } else {
        // The proxy has to be valid before its matrix and bounds are read below.
        if (!view->ValidateSelProxy())
            view->RebuildSelProxy();
        view->GetSelProxyMat(&matrix);
        view->GetSelProxyBounds(&bounds);
    }
    MatrixInvert(&matrix, &inverse);
    hadPoints = view->GetProxyDistortPoints(start);
    // Kept before the matrix is applied, because a cancelled drag hands these corners back to the
    // view in the selection's own space.
    std::copy(start, start + 4, startLocal);
    if (!hadPoints) {
        // A new distortion of the box.
        for (int i = 0; i < 4; ++i)
            start[i] = CSketchView::HandlePoint(bounds, i);
        // For one object, corners still stored after ClearEnvelope replace the box corners.
        // Without them the current shape is set as the source of the envelope, provided the object
        // has a multi object or BreakApart returns 0.
        if (singleObject) {
            singleObject->ClearEnvelope(0);
            if (!DsStoredCorners(singleObject, start) &&
                (singleObject->GetMultiPicObj() || singleObject->BreakApart(-32000, nullptr) == 0))
                if (CPicShape* shape = singleObject->GetCPicShapePtr())
                    singleObject->SetEnvelopeShape(&shape->shape, false);
        } else {
            for (CPicShape* shape : DsSelectedShapes(view))
                shape->ClearEnvelope(2);
        }
        preSplit = true;
    }
    halfPixel = HalfPixelSnappingAt(view, handleAt);
    // From here on the corners are in the view's space, where they can be compared with the
    // pointer.
    for (SPOINT& p : start)
        p = DsMapped(matrix, p);
    std::copy(start, start + 4, current);
}

// For each axis this finds the parameter at which a quadratic curve turns back and cuts the curve
// there. Only curves whose control point lies outside the raw selection box are considered.
void ObjectDistorter::PreSplitCurves()
{
    SRECT raw;
    view->SelectionRawBounds(&raw);
    for (CPicShape* object : DsSelectedShapes(view)) {
        SHAPE* shape = &object->shape;
        bool split = false;
        // Pass 0 looks at x and pass 1 at y. The edges are gathered anew for each pass, so pieces
        // cut in the first are examined in the second.
        for (int pass = 0; pass < 2; ++pass) {
            std::vector<SHAPE_EDGE*> edges;
            QTREE_ITER iter;
            QTreeIterInit(&iter, &shape->qtree, 0, nullptr);
            // The edges are listed first because a split changes the shape's edges, which would
            // disturb a running iterator.
            while (SHAPE_EDGE* e = ShapeEdgeIterNext(&iter))
                edges.push_back(e);
            for (SHAPE_EDGE* e : edges) {
                const CURVE& c = e->curve;
                if (c.isLine)
                    continue;
                SPOINT control = c.control;
                // Edge coordinates are finer than the box by shapeUnitShift bits, so a copy of the
                // control point is scaled down for the test.
                PointShift(&control, -shapeUnitShift);
                if (RectPointIn(&raw, &control))
                    continue;
                const int64_t a0 = pass == 0 ? c.anchor1.x : c.anchor1.y;
                const int64_t cc = pass == 0 ? c.control.x : c.control.y;
                const int64_t a2 = pass == 0 ? c.anchor2.x : c.anchor2.y;
                // The derivative along the axis is zero at t = d / g. The turn lies within the
                // curve only if d and g have the same sign and |d| is at most |g|. A g of zero
                // means no turn and is skipped, which also keeps the division below valid.
                const int64_t g = a0 - 2 * cc + a2;
                const int64_t d = a0 - cc;
                if (!((g > 0 && d >= 0) || (g < 0 && d <= 0)) || std::llabs(d) > std::llabs(g))
                    continue;
                // This is t in 16.16 fixed point, rounded by computing one extra bit. Anchors 0
                // and 0 with control 100 give g = -200 and d = -100, hence 65536 + 1 shifted to
                // 32768, the middle.
                const int64_t t = ((std::llabs(d) * 131072 / std::llabs(g)) + 1) >> 1;
                // Turns in roughly the first or last tenth of the curve are left alone, which
                // avoids tiny pieces.
                if (t < 6554 || t >= 58982)
                    continue;
                // The undo copy has to be taken before the shape is first cut; an object with no
                // curve to cut records nothing.
                if (!split)
                    object->SaveUndo();
                if (ShapeEdgeSplit(shape, e, static_cast<SFIXED>(t)) == 0)
                    split = true;
            }
        }
        if (split) {
            ShapeBezierInvalidate(shape, 0);
            object->Invalidate(CPicObj::kInvalidateSelf);
        }
    }
}

// Turns a pointer position into new corners and a new map. With liveApply set it also replaces the
// previous live step in the document.
void ObjectDistorter::DragUpdate(SPOINT point, bool alt, bool shift, bool ctrl)
{
    if (!view)
        return;
    SetSnapPoint(nullptr, false);
    const SPOINT p = SnapDraggedPoint(view, point, grabOffset, handlePoint, &snapContext, bounds.xmax - bounds.xmin,
                                      bounds.ymax - bounds.ymin, halfPixel, this);
    SPOINT previous[4];
    std::copy(current, current + 4, previous);
    // Corners are rebuilt from the start at each update, not moved on from the last one, so
    // rounding doesn't build up and returning the pointer restores the shape.
    std::copy(start, start + 4, current);
    if (sideDrag) {
        const int32_t dx = p.x - sideStart.x, dy = p.y - sideStart.y;
        for (int k : {firstSide, secondSide}) {
            current[k].x += dx;
            current[k].y += dy;
        }
    } else if (draggedCorner >= 0 && !shift) {
        current[draggedCorner] = p;
    } else if (draggedCorner >= 0) {
        // The taper: the pointer's foot on one of the corner's two edges.
        const SPOINT k = start[draggedCorner];
        SPOINT feet[2];
        int32_t distances[2];
        const int neighbours[2] = {firstNeighbour, secondNeighbour};
        for (int i = 0; i < 2; ++i) {
            const SPOINT n = start[neighbours[i]];
            // The pointer is projected on the line from the neighbour to the corner. With corner
            // (100,0), neighbour (0,0) and pointer (80,5), along is 80 and the foot is (80,0).
            const double ux = double(k.x) - n.x, uy = double(k.y) - n.y;
            const double length = std::hypot(ux, uy);
            // Corner and neighbour coincide, so there is no direction to project on and the corner
            // stands in as the foot.
            if (length < 1e-8) {
                feet[i] = k;
            } else {
                const double along = ((double(p.x) - n.x) * ux + (double(p.y) - n.y) * uy) / length;
                feet[i] = SPOINT{static_cast<SCOORD>(n.x + ux * along / length),
                                 static_cast<SCOORD>(n.y + uy * along / length)};
            }
            distances[i] = PointDistance(&feet[i], &p);
        }
        // The edge nearer to the pointer wins, and a tie goes to the second neighbour.
        const int chosen = distances[0] < distances[1] ? 0 : 1;
        const SPOINT foot = feet[chosen];
        current[draggedCorner] = foot;
        SPOINT& moved = current[neighbours[chosen]];
        // The neighbour moves by the opposite amount: in the example above it goes from (0,0) to
        // (20,0), so the edge shrinks evenly from both ends.
        moved.x += k.x - foot.x;
        moved.y += k.y - foot.y;
    }
    // A shape that can't be used keeps the corners of the last update, so the drag appears to stop
    // at the limit.
    if (!ConvexQuad(current))
        std::copy(previous, previous + 4, current);
    MapQuadToQuad(start, current, &distortion);
    ++updateCount;
    view->InvalidateDocRect(nullptr, false, false);
    if (!liveApply)
        return;
    // The previous live step is taken back first, since the map always starts from the undistorted
    // shapes. Passing false skips the proxy rebuild, as a new step follows at once.
    DragAborted(false);
    CDocumentPage* page = view->GetPage();
    if (!page)
        return;
    TransactionDescriptor descriptor(kEditDistort);
    TransactionBlock block(page);
    block.BeginTransaction(kDsKindEdit, descriptor);
    try {
        DragFinished(alt, shift, ctrl);
        block.EndTransaction();
        // DragFinished may return early without touching the document; then uncommitted is still
        // true and there is no step to undo next time.
        liveStep = !uncommitted;
    } catch (...) {
        block.AbortTransaction(nullptr);
    }
}

void ObjectDistorter::DragFinished(bool, bool, bool ctrl)
{
    // A drag handed over from a scale handle commits only while ctrl is down. Without an update
    // there is no map to apply.
    if (!view || updateCount == 0 || !view->HasSelection(CSketchView::kSelShapeOrDrawing, false) ||
        (type != kXformDistort && !ctrl))
        return;
    uncommitted = false;
    if (preSplit) {
        // The selected parts of drawings are split as the floaters they become.
        view->ExtractSelection(true, nullptr, false);
        PreSplitCurves();
    }
    // The map is in the view's space, which is the frames'.
    FMATRIX map = distortion;
    // A copy is passed, so distortion itself stays available for mapping the corners below.
    view->DistortSelection(&map);
    // Undoing a live step may have replaced the objects.
    const bool single = singleObject != nullptr;
    singleObject = single ? view->GetTheSingleSelectedObject(false) : nullptr;
    if (singleObject && singleObject->IsPicFrame())
        singleObject = nullptr;
    // The matrix is read again because the distortion may have changed it. The starting corners go
    // through the map in the view's space and then back into the selection's present space.
    MATRIX now = matrix;
    if (singleObject)
        singleObject->GetMatrix(&now);
    else
        view->GetSelProxyMat(&now);
    MATRIX back;
    MatrixInvert(&now, &back);
    SPOINT points[4];
    for (int i = 0; i < 4; ++i) {
        SPOINT mapped;
        FMatrixTransformPoint(&distortion, &start[i], &mapped);
        points[i] = DsMapped(back, mapped);
    }
    // The next drag reads these corners in the constructor and goes on from them instead of
    // starting from a new box.
    view->SetProxyDistortPoints(points);
    if (singleObject && singleObject->GetMultiPicObj())
        singleObject->SetProxyEnvelopePoints(points, false);
    view->SetProxyEnvelopePoints(nullptr);
    view->InvalidateDocRect(nullptr, false, false);
}

void ObjectDistorter::DragAborted(bool rebuild)
{
    // With uncommitted still true nothing has been applied, so there is nothing to take back.
    if (uncommitted || !view)
        return;
    if (liveStep) {
        UndoTransformLiveStep(view);
        liveStep = false;
    }
    uncommitted = true;
    if (rebuild) {
        view->RebuildSelProxy();
        // A cancelled drag leaves the corners where they were.
        if (hadPoints)
            view->SetProxyDistortPoints(startLocal);
    }
}

void ObjectDistorter::FillDescriptor(TransactionDescriptor&) const {}

// ---------------------------------------------------------------------------
// DistortObjectsDragGesture

DistortObjectsDragGesture::DistortObjectsDragGesture(TOOL* tool, CSketchView* view, int h, SPOINT source,
                                                     const MATRIX& matrix, SPOINT press, bool, bool shift, bool)
    : DragGesture(view, tool), handle(h)
{
    // The cursor is chosen once at the press: shift on a corner handle shows the taper, and
    // DragSetCursor repeats that choice for the whole drag.
    cursor = shift && handle >= 0 && handle <= 3 ? kDsCursorTaper : kDsCursorDirectMove;
    ks::Cursor::SetCursor(cursor);
    if (!view)
        return;
    // The selection is extracted before the transformer is created, because its constructor reads
    // the selected objects and their bounds.
    view->ExtractSelection(true, nullptr, false);
    const SPOINT handleAt = DsMapped(matrix, source);
    if (IStagePlayer* player = view->GetStagePlayer(false)) {
        player->ForceRefresh(false);
        transformer = std::make_unique<StagePlayerObjectDistorter>(view, press, handleAt, kXformDistort, handle);
    } else {
        transformer = std::make_unique<ObjectDistorter>(view, press, handleAt, kXformDistort, handle);
    }
}

DistortObjectsDragGesture::~DistortObjectsDragGesture() = default;

void DistortObjectsDragGesture::DragUpdate(SPOINT current, SPOINT, SPOINT, signed char alt, signed char shift,
                                           signed char ctrl)
{
    if (transformer)
        transformer->DragUpdate(current, alt != 0, shift != 0, ctrl != 0);
}

void DistortObjectsDragGesture::DragFinished(SPOINT, SPOINT, signed char alt, signed char shift, signed char ctrl)
{
    if (!m_view || !transformer)
        return;
    m_view->ClearSnapAlignGuide();
    // A live step is undone first so that the final distortion is applied once, to the original
    // shapes, in its own transaction.
    transformer->DragAborted(false);
    if (transformer->GetUpdateCount() == 0)
        return;
    TransactionBlock block(m_view->GetPage());
    block.BeginTransaction(kDsKindEdit, TransactionDescriptor(kEditDistort));
    try {
        transformer->DragFinished(alt != 0, shift != 0, ctrl != 0);
        block.EndTransaction();
    } catch (...) {
        block.AbortTransaction(nullptr);
    }
}

void DistortObjectsDragGesture::DragAborted(SPOINT, SPOINT, signed char, signed char, signed char)
{
    if (m_view)
        m_view->ClearSnapAlignGuide();
    if (transformer)
        transformer->DragAborted(true);
}

void DistortObjectsDragGesture::Draw(CDraw* draw)
{
    if (transformer)
        transformer->Draw(draw);
}

bool DistortObjectsDragGesture::DragSetCursor(SPOINT, signed char, signed char, signed char)
{
    ks::Cursor::SetCursor(cursor);
    return true;
}
