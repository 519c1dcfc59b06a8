/*
 * Draws the feedback for Bezier curves and edits the curve lists that shapes hold. Drawing builds
 * outlines and tangent lines into a path, strokes it, then puts the anchor and control dots on
 * top. One flag, curveDrawInProgress, is shared by both drawing routines so that neither can start
 * inside the other. Editing starts from the lists the view can reach: a key press goes through
 * KeyDown to NudgePoints or DeleteSelected, which merge the selection first and then work inside
 * page transactions, saving a copy of the list as it was. Selection also flows the other way, from
 * the curves to the shape's edges and contours.
 */
#include "SketchView/BezierCurveEdit.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "SketchView/SketchView.h"
#include "SketchView/SNAP.h"
#include "Geometry/Curve.h"
#include "Geometry/Shape.h"
#include "Geometry/ShapeJoin.h"
#include "Geometry/ShapeMerge.h"
#include "Geometry/ShapeSelect.h"
#include "Geometry/ShapeStyle.h"
#include "History/TransactionDescriptor.h"
#include "History/Undo.h"
#include "ObjectStore/MotionPathShape.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicShape.h"
#include "Preferences/KSPreferences.h"
#include "Renderer/Draw.h"
#include "nubraui/ui/Input.h"

namespace {

constexpr int kCurveTolerance = 16;
// Limit on the vertices waiting in WalkConnectedCurves; once 3000 are pending, further ones are
// not pushed.
constexpr size_t kWalkStack = 3000;

bool AnchorsAsSolid()
{
    return kestoprocore::KSPreferences::GetProfileInt(u"Settings", u"ShowAnchorsAsSolid", 0) != 0;
}

// Compares each axis on its own, so the near zone is a square: with d = 2, (2,2) is still near
// (0,0) but (3,0) is far. The subtraction is done in 64 bits so that distant coordinates cannot
// overflow it.
bool FarFrom(const SPOINT& p, const SPOINT& q, SCOORD d)
{
    return std::llabs(int64_t{p.x} - q.x) > d || std::llabs(int64_t{p.y} - q.y) > d;
}

// Reflects the handle through the anchor as 2 * anchor - handle: handle (10,0) with anchor (30,5)
// gives (50,10). Doubling happens in 64 bits before the result is narrowed.
SPOINT Mirror(const SPOINT& handle, const SPOINT& anchor)
{
    return SPOINT{static_cast<SCOORD>(2 * int64_t{anchor.x} - handle.x),
                  static_cast<SCOORD>(2 * int64_t{anchor.y} - handle.y)};
}

SHAPE_LINE FeedbackLine(SRGB colour)
{
    SHAPE_LINE line{};
    line.style = SHAPE_LINE::lineSolid;
    line.thickness = 1;
    line.capType = 1;
    line.joinType = 1;
    line.miterLimit = 0x300;
    line.fill.style = SHAPE_FILL::fillSolid;
    line.fill.color = colour;
    return line;
}

// Null counts as identity, so callers pass null for "no transform".
bool IsIdentity(const MATRIX* m) { return !m || MatrixIsIdentity(m); }

// Works in place; a caller that still needs the untransformed points must keep its own copy.
void MapPoints(const MATRIX& m, SPOINT* pts, int count)
{
    for (int i = 0; i < count; ++i)
        MatrixTransformPoint(&m, &pts[i], &pts[i]);
}

} // namespace

// ---------------------------------------------------------------------------
// Feedback

SRGB CBezierCurveDragDraw::FeedbackColour(CSketchView* view)
{
    // Black stands in when there is no view or no active layer. The top byte is forced to 0xFF in
    // both cases, whatever the layer colour carries there.
    SRGB colour;
    colour.all = 0xFF000000u;
    if (CPicLayer* layer = view ? view->ActiveLayer() : nullptr)
        colour.all = layer->GetLayerColor() | 0xFF000000u;
    return colour;
}

int CBezierCurveDragDraw::AnchorKind(bool circle, bool selected)
{
    const int base = circle ? kCircle : kSquare;
    // The preference swaps the two looks. When it is off, selected anchors are solid and the
    // others hollow; when it is on, selected anchors are the hollow ones.
    return selected == AnchorsAsSolid() ? base + kHollow : base;
}

int CBezierCurveDragDraw::AddCurveOutline(PATH* path, const SPOINT pts[4], long count)
{
    if (!path || count < 3)
        return 1;
    CBezierCurveDef def;
    // With three points the third is used twice, as second control and as end, so an unfinished
    // curve still has the four points the definition takes. With fewer than three, nothing is
    // added.
    const SPOINT four[4] = {pts[0], pts[1], pts[2], count > 3 ? pts[3] : pts[2]};
    def.SetNewCurveBCPS(four);
    def.BuildPathFromBCP(path, nullptr, 0, kCurveTolerance);
    return 1;
}

// Adds the line from the control at one end through its anchor: end 0 needs two points, end 1
// needs four, otherwise the path is left as it was. With mirror, a single segment runs from the
// control to its reflection and passes through the anchor; extra is then ignored. Without it, the
// line stops at the anchor or goes on to extra.
int CBezierCurveDragDraw::AddCurveTangentHandle(PATH* path, int which, bool mirror, const SPOINT pts[4], long count,
                                                const SPOINT* extra)
{
    if (!path)
        return 0;
    auto add = [path](const SPOINT& p) { PathAddPoint(path, &p, 0, 0, 4); };
    if (which == 0 && count >= 2) {
        add(pts[1]);
        if (mirror) {
            add(Mirror(pts[1], pts[0]));
        } else {
            add(pts[0]);
            if (extra)
                add(*extra);
        }
    } else if (which == 1 && count >= 4) {
        add(pts[2]);
        if (mirror) {
            add(Mirror(pts[2], pts[3]));
        } else {
            add(pts[3]);
            if (extra)
                add(*extra);
        }
    }
    return 0;
}

int CBezierCurveDragDraw::AddCurveControlPoints(CDraw* draw, const SPOINT pts[4], long count, bool firstSquare,
                                                bool lastSquare, bool firstHandles, bool lastHandles,
                                                bool firstSelected, bool lastSelected, bool mirrorDot,
                                                const SPOINT* prevHandle, const SPOINT* nextHandle, SRGB* colour,
                                                bool skipFirst)
{
    if (!draw)
        return 0;
    auto handle = [&](const SPOINT& p, int kind) {
        SPOINT at = p;
        draw->DrawHandle(&at, kind, colour);
    };
    // Draws one end: the anchor first, then its own control, then the control on the far side of
    // the anchor if there is one.
    auto end = [&](int anchor, int tangent, bool square, bool handles, bool selected, const SPOINT* loose,
                   bool mirrorLoose) {
        // An anchor is round only while its handles show and it is not asked to be square.
        handle(pts[anchor], AnchorKind(handles && !square, selected));
        if (!handles)
            return;
        // A control within 2 units of its anchor on both axes gets no dot, as it would only cover
        // the anchor.
        if (FarFrom(pts[tangent], pts[anchor], 2))
            handle(pts[tangent], kCircle);
        if (mirrorLoose || loose) {
            // A given loose point wins over the mirrored one. Its threshold is wider: within 20
            // units of the anchor on both axes it is not drawn.
            const SPOINT other = loose ? *loose : Mirror(pts[tangent], pts[anchor]);
            if (FarFrom(other, pts[anchor], 20))
                handle(other, kCircle);
        }
    };
    // The ends are drawn independently, so a curve of two or three points shows just its first
    // end.
    if (count >= 2 && !skipFirst)
        end(0, 1, firstSquare, firstHandles, firstSelected, prevHandle, mirrorDot);
    if (count >= 4)
        end(3, 2, lastSquare, lastHandles, lastSelected, nextHandle, mirrorDot);
    return 1;
}

void CBezierCurveDragDraw::DrawCurveInProgress(CSketchView* view, CDraw* draw, SPOINT pts[4], int count,
                                               const SPOINT* extra, bool skipFirst, bool mirror)
{
    // A call made while curve feedback is already being drawn returns at once. Each exit after the
    // flag is set must clear it again, or later feedback would stay blank.
    if (!view || !pts || curveDrawInProgress)
        return;
    curveDrawInProgress = true;
    SRGB colour = FeedbackColour(view);
    const MATRIX s = view->GetInPlaceMatrix();
    MATRIX inverse;
    MatrixInvert(&s, &inverse);
    const bool mapped = !MatrixIsIdentity(&s);
    SPOINT saved[4];
    // The points are mapped in place below, so the caller's values are kept here and put back
    // before returning. All four entries are copied whatever count says, so pts must have room for
    // four.
    std::copy(pts, pts + 4, saved);
    SPOINT extraRoot{0, 0};
    const SPOINT* ex = extra;
    if (mapped) {
        MapPoints(s, pts, 4);
        if (extra) {
            // The extra point is mapped into a local, which leaves the caller's point unchanged.
            MatrixTransformPoint(&s, extra, &extraRoot);
            ex = &extraRoot;
        }
    }
    // With up to two points the mirror belongs to the first anchor, with four to the last; at
    // exactly three neither end is mirrored. An explicit extra point switches mirroring off.
    const bool mirrorFirst = count < 3 && mirror && !ex;
    const bool mirrorLast = count > 3 && mirror && !ex;
    PATH path;
    if (!skipFirst)
        AddCurveTangentHandle(&path, 0, mirrorFirst, pts, count, count < 3 ? ex : nullptr);
    AddCurveOutline(&path, pts, count);
    AddCurveTangentHandle(&path, 1, mirrorLast, pts, count, ex);
    // A lone point makes no line, so there is nothing to stroke.
    if (draw && path.nPoints > 1) {
        SHAPE_LINE line = FeedbackLine(colour);
        draw->DrawPath(&path, &line, nullptr);
    }
    PathFree(&path);
    // Passing the preference itself as the selected state makes AnchorKind's comparison true
    // either way, so both anchors come out as hollow circles while the curve is being drawn.
    const bool preference = AnchorsAsSolid();
    AddCurveControlPoints(draw, pts, count, false, false, true, true, preference, preference, mirrorFirst,
                          count < 3 ? ex : nullptr, count < 3 ? nullptr : ex, nullptr, skipFirst);
    if (mapped)
        std::copy(saved, saved + 4, pts);
    curveDrawInProgress = false;
}

void CBezierCurveDragDraw::InvalidateCurveInProgress(CSketchView* view, SPOINT pts[4], int count, const SPOINT* extra,
                                                     bool skipFirst)
{
    if (!view || !pts)
        return;
    const MATRIX s = view->GetInPlaceMatrix();
    MATRIX inverse;
    MatrixInvert(&s, &inverse);
    const bool mapped = !MatrixIsIdentity(&s);
    SPOINT local[4];
    // Unlike DrawCurveInProgress, this maps a copy, so nothing has to be restored.
    std::copy(pts, pts + 4, local);
    SPOINT extraRoot{0, 0};
    const SPOINT* ex = extra;
    if (mapped) {
        MapPoints(s, local, 4);
        if (extra) {
            MatrixTransformPoint(&s, extra, &extraRoot);
            ex = &extraRoot;
        }
    }
    // The paths are built in mapped coordinates, so their bounds go back through the inverse
    // before the view is told. Empty bounds are passed on as null; always forces the call even for
    // a path without points.
    auto invalidate = [&](PATH& path, bool always) {
        if (!always && path.nPoints == 0)
            return;
        SRECT b;
        PathBounds(&path, &b);
        if (mapped && !RectIsEmpty(&b)) {
            SPOINT a{b.xmin, b.ymin}, c{b.xmax, b.ymax};
            MatrixTransformPoint(&inverse, &a, &a);
            MatrixTransformPoint(&inverse, &c, &c);
            RectSetPoint2(&a, &c, &b);
        }
        view->InvalidateDocRect(RectIsEmpty(&b) ? nullptr : &b, false, false);
    };
    PATH first, outline, last;
    // There is no mirror argument here: a mirrored handle is assumed whenever no extra point is
    // given, so the area covers the reflection whether or not it was drawn.
    if (!skipFirst)
        AddCurveTangentHandle(&first, 0, count < 3 && !ex, local, count, count < 3 ? ex : nullptr);
    invalidate(first, true);
    AddCurveOutline(&outline, local, count);
    invalidate(outline, false);
    AddCurveTangentHandle(&last, 1, count > 3 && !ex, local, count, ex);
    invalidate(last, false);
    PathFree(&first);
    PathFree(&outline);
    PathFree(&last);
}

int CBezierCurveDragDraw::DrawCurvesInListUsingDC(CSketchView* view, CDraw* draw, CBezierCurveList* list,
                                                  bool outlineFromPoints, SRGB* colour, bool toRoot,
                                                  const MATRIX* matrix)
{
    if (!list || curveDrawInProgress)
        return 0;
    curveDrawInProgress = true;
    // Without a view the list is drawn with the identity matrix.
    const MATRIX s = view ? view->GetInPlaceMatrix() : MATRIX{fixed1, 0, 0, fixed1, 0, 0};
    // Lines go in the first pass and dots in the second, so that no curve's outline is stroked
    // over another curve's handles.
    for (int pass = 0; pass < 2; ++pass) {
        for (long i = 0; i < list->GetNumCurves(); ++i) {
            CBezierCurveDef* def = list->GetCurveSegment(i);
            if (!def || def->bcpCount < 4)
                continue;
            // Old marks are cleared on unselected curves too, which is why this comes before the
            // selection test; the first pass then sets them again for the ends whose handles it
            // draws.
            if (pass == 0)
                for (BCP_ENTRY& e : def->bcps)
                    e.flags &= static_cast<uint16_t>(~BCP_ENTRY::bcpShowHandles);
            SPOINT pts[4] = {def->bcps[0].pt, def->bcps[1].pt, def->bcps[2].pt, def->bcps[3].pt};
            if (toRoot)
                MapPoints(s, pts, 4);
            if (!def->IsCurveSelected())
                continue;
            const bool sel0 = def->IsCurveBCPSelected(0), sel3 = def->IsCurveBCPSelected(3);
            long prevEnd = 0, nextEnd = 0;
            const long prev = list->GetPrevSharedCurveIndex(i, &prevEnd);
            const long next = list->GetNextSharedCurveIndex(i, &nextEnd);
            SPOINT before = def->prevBCP, after = def->nextBCP;
            // The stored control beyond anchor 0 is used only at a free, selected end where it is
            // valid and does not lie on the anchor itself. The test for anchor 3 is the same with
            // nextBCP.
            const bool showBefore = prev < 0 && sel0 && (def->validBCPs & CBezierCurveDef::validPrev) &&
                                    !(def->prevBCP == def->bcps[0].pt);
            const bool showAfter = next < 0 && sel3 && (def->validBCPs & CBezierCurveDef::validNext) &&
                                   !(def->nextBCP == def->bcps[3].pt);
            // Where another curve shares the anchor, that curve supplies the control on the far
            // side, so the stored one is marked invalid.
            if (prev >= 0)
                def->SetValidPrevBCP(false);
            if (next >= 0)
                def->SetValidNextBCP(false);
            const bool prevSel = prev >= 0 ? list->GetCurveSegment(prev)->IsCurveBCPSelected(prevEnd) : sel0;
            const bool nextSel = next >= 0 ? list->GetCurveSegment(next)->IsCurveBCPSelected(nextEnd) : sel3;
            // The tests cross over: the handle at anchor 0 also depends on the next curve, and the
            // one at anchor 3 on the previous. For a curve with no neighbours and only anchor 3
            // selected, nextSel falls back to sel3, so handles0 and handles3 are both true and
            // both handles show.
            const bool handles0 = nextSel || sel0;
            const bool handles3 = prevSel || sel3;
            if (toRoot) {
                MatrixTransformPoint(&s, &before, &before);
                MatrixTransformPoint(&s, &after, &after);
            }
            if (pass == 0) {
                // Without a draw or a colour the first pass only resets the marks and valid bits.
                if (!draw || !colour)
                    continue;
                PATH path;
                if (handles0) {
                    AddCurveTangentHandle(&path, 0, false, pts, 4, showBefore ? &before : nullptr);
                    def->bcps[0].flags |= BCP_ENTRY::bcpShowHandles;
                }
                if (outlineFromPoints) {
                    AddCurveOutline(&path, pts, 4);
                } else if (def->GetPath()) {
                    PATH own;
                    // The transforms change a path in place, so the definition's own path is
                    // copied rather than touched.
                    PathCopy(def->GetPath(), &own);
                    if (toRoot)
                        PathTransform(&own, &s);
                    PathAppend(&path, &own);
                    PathFree(&own);
                }
                if (handles3) {
                    AddCurveTangentHandle(&path, 1, false, pts, 4, showAfter ? &after : nullptr);
                    def->bcps[3].flags |= BCP_ENTRY::bcpShowHandles;
                }
                // The matrix is applied after the in-place mapping done for toRoot, here to the
                // lines and in the second pass to the points, so that dots and lines stay
                // together.
                if (!IsIdentity(matrix))
                    PathTransform(&path, matrix);
                SHAPE_LINE line = FeedbackLine(*colour);
                draw->DrawPath(&path, &line, nullptr);
                PathFree(&path);
            } else {
                if (!IsIdentity(matrix)) {
                    MapPoints(*matrix, pts, 4);
                    MatrixTransformPoint(matrix, &before, &before);
                    MatrixTransformPoint(matrix, &after, &after);
                }
                AddCurveControlPoints(draw, pts, 4, false, false, handles0, handles3, sel0, sel3, false,
                                      showBefore ? &before : nullptr, showAfter ? &after : nullptr, colour, false);
            }
        }
    }
    curveDrawInProgress = false;
    // Tells whether the list has curves, not whether one was drawn: a list with nothing selected
    // still gives 1.
    return list->GetNumCurves() > 0 ? 1 : 0;
}

int CBezierCurveDragDraw::DrawCurvesInList(CSketchView* view, CDraw* draw, CBezierCurveList* list, bool toRoot,
                                           const MATRIX* matrix)
{
    SRGB colour = FeedbackColour(view);
    DrawCurvesInListUsingDC(view, draw, list, true, &colour, toRoot, matrix);
    return 1;
}

void CBezierCurveDragDraw::DrawCurveInTransform(CSketchView* view, CDraw* draw, const MATRIX& m)
{
    if (!view)
        return;
    const MATRIX s = view->GetInPlaceMatrix();
    SRGB colour = FeedbackColour(view);
    auto drawWith = [&](CBezierCurveList* list, const MATRIX& first) {
        MATRIX both;
        // The view's in-place matrix is already part of the product, so toRoot is passed as false;
        // otherwise it would be applied twice.
        MatrixConcat(&first, &s, &both);
        DrawCurvesInListUsingDC(view, draw, list, true, &colour, false, MatrixIsIdentity(&both) ? nullptr : &both);
    };
    if (SHAPE* dest = view->DestShape(false, true); dest && dest->bezierList && dest->bezierList->AreAnyCurvesSelected())
        drawWith(dest->bezierList, m);
    if (CPicObj* parent = view->DestParent(false, true))
        for (CPicObj* child = parent->GetFirstChild(); child; child = child->GetNext()) {
            CPicShape* shape = child->GetMultiPicObj() ? child->GetCPicShapePtr() : nullptr;
            if (!shape || !shape->shape.bezierList || !shape->shape.bezierList->AreAnyCurvesSelected())
                continue;
            MATRIX own;
            child->GetMatrix(&own);
            MATRIX first;
            // A child's points are in its own coordinates, so its matrix goes in ahead of the
            // drag's transform.
            MatrixConcat(&own, &m, &first);
            drawWith(shape->shape.bezierList, first);
        }
}

// ---------------------------------------------------------------------------
// Editing

std::vector<CBezierCurveEdit::Reached> CBezierCurveEdit::ReachableLists(CSketchView* view)
{
    // Gathers the lists in a fixed order: the frames' shapes, with the destination shape put in
    // front if no frame supplied it, then the drawing objects inside the frames. The entries are
    // plain pointers into those shapes and own nothing.
    std::vector<Reached> lists;
    if (!view || !view->GetPage())
        return lists;
    SHAPE* dest = view->DestShape(false, false);
    CPicObj* destParent = view->DestParent(false, false);
    std::vector<CPicShape*> frames;
    CViewParentIter frameIter(view, 0);
    while (CPicShape* frame = frameIter.NextFrame())
        frames.push_back(frame);
    for (CPicShape* frame : frames) {
        // For the frame being edited, the view's destination shape takes the place of the frame's
        // own.
        SHAPE* shape = frame == destParent && dest ? dest : &frame->shape;
        if (shape->bezierList)
            lists.push_back({shape->bezierList, shape, frame, false});
    }
    if (dest && dest->bezierList &&
        std::none_of(lists.begin(), lists.end(), [dest](const Reached& r) { return r.shape == dest; }))
        lists.insert(lists.begin(), Reached{dest->bezierList, dest, destParent, false});
    for (CPicShape* frame : frames)
        for (CPicObj* child = frame->GetFirstChild(); child; child = child->GetNext()) {
            CPicShape* shape = child->GetMultiPicObj() ? child->GetCPicShapePtr() : nullptr;
            // These entries carry drawingObject = true; nudging and deleting skip them unless one
            // of their curves is selected.
            if (shape && shape->shape.bezierList)
                lists.push_back({shape->shape.bezierList, &shape->shape, child, true});
        }
    // A list without a back pointer gets its shape here, because the connected-curve search looks
    // for its starting vertex through list.shape.
    for (Reached& r : lists)
        if (!r.list->shape)
            r.list->shape = r.shape;
    return lists;
}

namespace {

// The curves met by walking the shape's graph from a vertex.
long WalkConnectedCurves(SHAPE* shape, SHAPE_VERTEX* from, CDWordArray& out)
{
    if (!shape || !from)
        return out.GetSize();
    // A fresh stamp makes the marks of earlier walks stale, so no edge has to be reset before
    // starting.
    const int32_t stamp = ++shapeTime;
    // A stack of its own instead of recursion keeps a long chain of edges from using up the call
    // stack.
    std::vector<SHAPE_VERTEX*> stack{from};
    auto listed = [&out](uint32_t c) {
        for (int k = 0; k < out.GetSize(); ++k)
            if (out[k] == c)
                return true;
        return false;
    };
    while (!stack.empty()) {
        SHAPE_VERTEX* v = stack.back();
        stack.pop_back();
        for (SHAPE_EDGE_HALF* h = v->halves; h; h = h->next) {
            if (h->visit == stamp)
                continue;
            SHAPE_EDGE* e = HalfEdge(h);
            // Both halves are stamped, so the edge is not taken again when the walk reaches it
            // from its other end.
            e->half[0].visit = e->half[1].visit = stamp;
            // One curve can be made of several edges, so its id is checked against those already
            // listed. Negative ids are passed over. New ids go in front, leaving the last curve
            // found first.
            if (e->curveId >= 0 && !listed(static_cast<uint32_t>(e->curveId)))
                out.InsertAt(0, static_cast<uint32_t>(e->curveId));
            SHAPE_VERTEX* far = e->half[0].vertex == v ? e->half[1].vertex : e->half[0].vertex;
            if (far && stack.size() < kWalkStack)
                stack.push_back(far);
        }
    }
    return out.GetSize();
}

} // namespace

long CBezierCurveEdit::GetSlowListOfConnectedCurvesFromPt(CSketchView* view, const SPOINT* p, long, CDWordArray& out,
                                                          SHAPE*)
{
    // The output is emptied before the checks, so a return of 0 also leaves an empty array.
    out.RemoveAll();
    if (!view || !p)
        return 0;
    CSketchViewTarget target;
    target.point = *p;
    view->FindTarget(&target);
    if (!target.edge || !target.shape)
        return 0;
    return WalkConnectedCurves(target.shape, target.edge->half[0].vertex, out);
}

long CBezierCurveEdit::GetSlowListOfConnectedCurves(CBezierCurveList& list, CSketchView* view, long curve, long,
                                                    CDWordArray& out, SHAPE*)
{
    out.RemoveAll();
    CBezierCurveDef* def = list.GetCurveSegment(curve);
    if (!def || def->bcpCount < 1)
        return 0;
    // From the vertex at anchor 0 in the list's own shape.
    SHAPE_VERTEX* from = nullptr;
    if (list.shape) {
        // Shape coordinates are 256 times the curve's point coordinates. The recorded start is
        // preferred; without it the anchor is scaled, so x = 100 becomes 25600.
        SPOINT units = def->shapeStart.x != CBezierCurveDef::shapePointUnknown
                           ? def->shapeStart
                           : SPOINT{def->bcps[0].pt.x * 256, def->bcps[0].pt.y * 256};
        SRECT r;
        RectSetPoint(&units, &r);
        // Grows the box by 256 on each side, one point unit: a vertex x from 25344 to 25856 is
        // accepted around 25600.
        RectInset(-256, &r);
        QTREE_ITER iter;
        QTreeIterInit(&iter, &list.shape->qtree, 1, &r);
        // The tree can offer vertices outside the box, so each one is tested before the first that
        // fits is taken.
        while (SHAPE_VERTEX* v = ShapeVertexIterNext(&iter))
            if (RectPointIn(&r, &v->pt)) {
                from = v;
                break;
            }
    }
    if (from)
        WalkConnectedCurves(list.shape, from, out);
    else if (view)
        GetSlowListOfConnectedCurvesFromPt(view, &def->bcps[0].pt, 0, out, nullptr);
    // The curve asked for belongs in its own answer even if the walk did not meet it, so from here
    // the count is at least 1.
    bool listed = false;
    for (int k = 0; k < out.GetSize(); ++k)
        listed = listed || static_cast<long>(out[k]) == curve;
    if (!listed)
        out.InsertAt(0, static_cast<uint32_t>(curve));
    return out.GetSize();
}

long CBezierCurveEdit::GetListOfConnectedCurves(SHAPE* shape, CSketchView* view)
{
    // -1 means the search did not apply; 0 means it ran and found no selected curve.
    if (!view || !view->CurveHandlesShown() || !shape || !shape->bezierList)
        return -1;
    CBezierCurveList* list = shape->bezierList;
    // The steady tick clock, not the wall clock: a clock change or a test's
    // scripted clock must not stop or stretch the walk.
    const uint32_t start = nubraui::ui::GetTickCount();
    long total = 0;
    const long n = list->GetNumCurves();
    for (long i = 0; i < n; ++i) {
        if (!list->IsCurveSelected(i))
            continue;
        CDWordArray connected;
        // Curves selected by one step are walked in turn when the loop reaches them, so the total
        // can count a curve more than once: two joined curves with the first selected give 2 + 2 =
        // 4.
        total += GetSlowListOfConnectedCurves(*list, view, i, 0, connected, nullptr);
        list->SelectCurveSegmentsInList(connected, 1);
        // Past the time budget the search gives up and selects the whole list. The unsigned
        // subtraction stays right when the tick counter wraps.
        if (nubraui::ui::GetTickCount() - start > kConnectedBudgetMs) {
            list->SelectAllCurveSegments(1);
            break;
        }
    }
    return total;
}

bool CBezierCurveEdit::NudgePoints(CSketchView* view, int dx, int dy, bool)
{
    if (!view)
        return false;
    view->MergeSelection(true, false);
    // Pairs a list with its state before the move. The points are shifted first and the copy
    // handed over for undo later, once the transaction is open.
    struct Moved {
        Reached where;
        std::unique_ptr<CBezierCurveList> copy;
    };
    std::vector<Moved> moved;
    for (const Reached& r : ReachableLists(view)) {
        if (!r.shape || (r.drawingObject && !r.list->AreAnyCurvesSelected()))
            continue;
        CBezierCurveList* list = r.list;
        // Curves that meet at an anchor must agree on its selection before points are picked, or
        // one would move away from the other.
        list->SyncSharedAnchorSelection();
        tagBezierFindInfo probe;
        probe.flags = tagBezierFindInfo::findReset | tagBezierFindInfo::findSelectedAnchor | 0x2;
        // Decides the mode for the list: with a selected anchor only selected anchors and their
        // controls move; with none, the selected curves move whole.
        const bool anchorSelected = list->FindBezierPoints(&probe);
        auto copy = std::make_unique<CBezierCurveList>();
        copy->Copy(list);
        bool any = false;
        for (long i = 0; i < list->GetNumCurves(); ++i) {
            CBezierCurveDef* def = list->GetCurveSegment(i);
            if (!def || !def->IsCurveSelected())
                continue;
            for (long k = 0; k < def->bcpCount && k < 4; ++k) {
                // A control follows its own anchor, 1 with 0 and 2 with 3. If only anchor 3 is
                // selected, points 2 and 3 move while 0 and 1 stay.
                const long anchor = k == 1 ? 0 : k == 2 ? 3 : k;
                if (anchorSelected && !def->IsCurveBCPSelected(anchor))
                    continue;
                def->bcps[k].pt.x += dx;
                def->bcps[k].pt.y += dy;
                def->bcps[k].flags |= BCP_ENTRY::bcpMoved;
                // The stored control on the other side of an end anchor moves by the same offset,
                // which keeps the tangent there unchanged.
                if (k == 0) {
                    def->prevBCP.x += dx;
                    def->prevBCP.y += dy;
                } else if (k == 3) {
                    def->nextBCP.x += dx;
                    def->nextBCP.y += dy;
                }
                any = true;
            }
        }
        if (any)
            moved.push_back({r, std::move(copy)});
    }
    // With nothing moved, no transaction is opened and no empty undo step is left behind.
    if (moved.empty())
        return false;
    CDocumentPage* page = view->GetPage();
    TransactionDescriptor descriptor(kEditMovePoint);
    descriptor.SetArguments(1, SPOINT{dx, dy});
    TransactionBlock block(page);
    block.BeginTransaction(260, descriptor);
    try {
        for (Moved& m : moved) {
            CBezierCurveList* list = m.where.list;
            SHAPE* shape = m.where.shape;
            SaveOriginalCurveList(shape, m.copy.get());
            // The copy is freed straight after saving, so SaveOriginalCurveList must not hold on
            // to the pointer.
            m.copy.reset();
            // The moved curves' edges go and come back from their points.
            list->UpdateShapeForInvalidCurves();
        }
        block.EndTransaction();
    } catch (...) {
        block.AbortTransaction(nullptr);
        return false;
    }
    for (Moved& m : moved) {
        m.where.list->InvalidateCurveList(0);
        // The connected curves are looked up again only after the list has been revalidated, since
        // the search relies on the shape's vertices and edges.
        if (m.where.list->RevalidateCurveList(1, m.where.shape, 1))
            GetListOfConnectedCurves(m.where.shape, view);
        m.where.list->SyncSharedAnchorSelection();
    }
    view->InvalidateAllDocViewRects(nullptr, false, false);
    return true;
}

bool CBezierCurveEdit::KeyDown(CSketchView* view, short key, bool shift)
{
    int dx = 0, dy = 0;
    switch (key) {
    case 51:
    case 117:
    case -1:
        return DeleteSelected(view);
    case 115:
    case 116:
    case 119:
    case 121:
        // These keys commit the merged selection but still return false, as keys not handled here.
        if (view)
            view->MergeSelection(true, false);
        return false;
    case 123:
    case 124:
    case 125:
    case 126:
        break;
    default:
        return false;
    }
    if (!view)
        return false;
    view->MergeSelection(true, false);
    const bool pixels = DoPixelSnapping(view);
    // The step is 20 units when snapping to pixels, otherwise the view's pixel size but at least 1
    // so that a press still moves something. Shift makes it ten times larger, so 20 becomes 200.
    int step = pixels ? 20 : std::max(1, view->GetPixelSize());
    if (shift)
        step *= 10;
    dx = key == 123 ? -step : key == 124 ? step : 0;
    dy = key == 126 ? -step : key == 125 ? step : 0;
    if (pixels) {
        // One offset for the whole press, snapped at the first selected
        // anchor found.
        for (const Reached& r : ReachableLists(view)) {
            if (!r.shape || (r.drawingObject && !r.list->AreAnyCurvesSelected()))
                continue;
            r.list->SyncSharedAnchorSelection();
            tagBezierFindInfo probe;
            probe.flags = tagBezierFindInfo::findReset | tagBezierFindInfo::findSelectedAnchor | 0x2;
            if (!r.list->FindBezierPoints(&probe))
                continue;
            const CBezierCurveDef* def = r.list->GetCurveSegment(static_cast<long>(probe.curveIndex));
            int width = 0;
            if (r.shape->nLines > 0) {
                // Line styles count from 1, hence the index - 1 below. A style out of range falls
                // back to the shape's last line, and a shape without lines leaves the width at 0.
                const int index = def->lineStyle >= 1 && def->lineStyle <= r.shape->nLines ? def->lineStyle
                                                                                             : r.shape->nLines;
                width = r.shape->lines[index - 1].thickness;
            }
            // Strokes an odd number of pixels wide ask for the other snap mode: thickness 20 is
            // one pixel and passes 1, thickness 40 is two and passes 0.
            const bool halfPixel = (width / 20) % 2 != 0;
            SPOINT target{probe.hitPoint.x + dx, probe.hitPoint.y + dy}, snapped = target;
            SnapToPixel(halfPixel ? 1 : 0, 20, &target, &snapped);
            // The offset is measured again from the anchor's present place: an anchor at 107 moved
            // by 20 aims at 127, and if that snaps to 120 the offset becomes 13.
            dx = snapped.x - probe.hitPoint.x;
            dy = snapped.y - probe.hitPoint.y;
            break;
        }
    }
    // Reached too when snapping brings the anchor back to where it was, which cancels the move.
    if (dx == 0 && dy == 0)
        return false;
    return NudgePoints(view, dx, dy, false);
}

bool CBezierCurveEdit::DeleteSelected(CSketchView* view)
{
    if (!view || !view->GetPage())
        return false;
    view->MergeSelection(true, false);
    bool answer = false;
    for (const Reached& r : ReachableLists(view)) {
        if (!r.shape || (r.drawingObject && !r.list->AreAnyCurvesSelected()))
            continue;
        CBezierCurveList* list = r.list;
        // Each list gets its own transaction, so a failure rolls back that list alone and the loop
        // goes on with the next.
        TransactionBlock block(view->GetPage());
        block.BeginTransaction(256, TransactionDescriptor(kEditPen));
        try {
            std::vector<SPOINT> deleted;
            auto copy = std::make_unique<CBezierCurveList>();
            copy->Copy(list);
            // The copy has to be saved before anything is deleted, because it is what undo returns
            // to.
            SaveOriginalCurveList(r.shape, copy.get());
            copy.reset();
            // Selected anchors are tried first; if DeleteAnchors reports nothing done, the
            // selected curves are removed whole. The positions it collects go on to the motion
            // path, while the other branch passes null.
            if (list->DeleteAnchors(nullptr, &deleted)) {
                answer = true;
                CarryMotionPathEdit(view, r.shape, &deleted);
            } else {
                bool removed = true;
                // Deleting shifts the indexes behind the curve, so the scan starts again from the
                // end after each removal.
                while (removed) {
                    removed = false;
                    for (long i = list->GetNumCurves() - 1; i >= 0; --i)
                        if (list->IsCurveSelected(i)) {
                            // The edges go while the curve is still in the list, since they are
                            // found through its index.
                            list->RemoveEdgesForCurve(i, r.shape);
                            list->DeleteBezierCurveAt(i);
                            removed = true;
                            break;
                        }
                }
                // The shape is tidied before revalidation, so that the curves are matched against
                // the edges that remain.
                ShapeSimplify(r.shape);
                list->InvalidateCurveList(0);
                list->RevalidateCurveList(1, r.shape, 1);
                list->SyncSharedAnchorSelection();
                CarryMotionPathEdit(view, r.shape, nullptr);
            }
            block.EndTransaction();
        } catch (...) {
            block.AbortTransaction(nullptr);
        }
    }
    view->InvalidateAllDocViewRects(nullptr, false, false);
    return answer;
}

namespace {

CMotionPathShape* ViewMotionPathShape(CSketchView* view)
{
    CPicObj* dest = view ? view->DestParent(true, true) : nullptr;
    CPicShape* owner = dest ? dest->GetCPicShapePtr() : nullptr;
    return owner ? owner->GetMotionPathShape() : nullptr;
}

} // namespace

// False when the view's destination has no motion path, so ordinary shapes can be passed here
// freely.
bool CBezierCurveEdit::CarryMotionPathEdit(CSketchView* view, SHAPE* shape, const std::vector<SPOINT>* deleted)
{
    CMotionPathShape* path = shape ? ViewMotionPathShape(view) : nullptr;
    return path && path->CarryEditIntoMotion(shape, deleted);
}

bool CBezierCurveEdit::IsMotionPathShape(CSketchView* view, SHAPE* shape)
{
    CMotionPathShape* path = shape ? ViewMotionPathShape(view) : nullptr;
    // Compares addresses: a copy of the motion path's shape does not count.
    return path && &path->shape == shape;
}

bool CBezierCurveEdit::SyncSelectionOfBezierCurves(CSketchView* view, SHAPE* shape, bool asSelectionChange)
{
    // The flag stops a second sync from starting inside this one; it is cleared below after both
    // the normal and the failing way out.
    if (!view || !shape || !shape->bezierList || shapeSyncInProgress)
        return false;
    shapeSyncInProgress = true;
    CBezierCurveList* list = shape->bezierList;
    bool processed = false;
    if (list->GetNumCurves() > 0 && view->GetPage()) {
        TransactionBlock block(view->GetPage());
        block.BeginTransaction(asSelectionChange ? 3 : 256, TransactionDescriptor(asSelectionChange ? 13 : 1));
        try {
            // Everything is deselected first, so edges that match no curve do not keep an old
            // selection.
            ShapeSelectAll(shape, 0);
            for (long i = 0; i < list->GetNumCurves(); ++i) {
                CBezierCurveDef* def = list->GetCurveSegment(i);
                if (!def || def->path.nPoints < 2)
                    continue;
                const int8_t selected = def->IsCurveSelected() ? 1 : 0;
                PATH_STEPPER stepper;
                PathInitStepper(&def->path, &stepper);
                CURVE piece;
                while (PathStep(&stepper, &piece)) {
                    CURVE units;
                    // A shift by 8 multiplies by 256 and brings the piece into the shape's units
                    // for the tree search; the match test below takes the unshifted piece.
                    CurveShift(&piece, 8, &units);
                    SRECT r;
                    CurveBounds(&units, &r);
                    // Widens the search by 512 shape units, two point units, so that an edge
                    // slightly off the curve's own path is still offered.
                    RectInset(-(2 << 8), &r);
                    QTREE_ITER iter;
                    QTreeIterInit(&iter, &shape->qtree, 0, &r);
                    while (SHAPE_EDGE* e = ShapeEdgeIterNext(&iter)) {
                        if (!BezierPieceMatchesEdge(piece, e))
                            continue;
                        ShapeEdgeSelectLine(shape, e, selected);
                        // The contours on both sides of the edge take the curve's state too; a
                        // side without a contour is skipped.
                        for (SHAPE_EDGE_HALF& half : e->half)
                            if (half.contour)
                                ShapeContourSelect(half.contour, selected);
                        // Each piece settles for the first edge that matches.
                        break;
                    }
                }
                processed = true;
            }
            block.EndTransaction();
        } catch (...) {
            block.AbortTransaction(nullptr);
        }
    }
    shapeSyncInProgress = false;
    return processed;
}
