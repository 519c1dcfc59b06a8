// Selection queries and setters, deleting and copying the selection, and
// clipping.
#include "Geometry/ShapeSelect.h"

#include "Geometry/ChangeClock.h"
#include "Geometry/BezierCurveList.h"
#include "Geometry/Curve.h"
#include "Geometry/Memory.h"
#include "Geometry/Path.h"
#include "Geometry/ShapeLeak.h"
#include "Geometry/ShapeMerge.h"
#include "Geometry/ShapeLoops.h"

#include <vector>

namespace {

// The edges are gathered into a list before the caller touches them, so a loop may free or restyle
// the edge it stands on without upsetting a running quad-tree iterator. A null rect puts no limit
// on the search.
std::vector<SHAPE_EDGE*> SelectEdges(SHAPE* shape, const SRECT* rect = nullptr)
{
    std::vector<SHAPE_EDGE*> out;
    QTREE_ITER iter;
    QTreeIterInit(&iter, &shape->qtree, 0, rect);
    while (SHAPE_EDGE* e = ShapeEdgeIterNext(&iter))
        out.push_back(e);
    return out;
}

std::vector<SHAPE_CONTOUR*> SelectContours(SHAPE* shape)
{
    std::vector<SHAPE_CONTOUR*> out;
    SHAPE_CONTOUR_ITER iter;
    ShapeContourIterInit(&iter, shape);
    while (SHAPE_CONTOUR* c = ShapeContourIterNext(&iter))
        out.push_back(c);
    return out;
}

// Forgets the cached answer when a setter makes the selection state `select`
// and the cache says otherwise.
void SelectTouchCache(SHAPE* shape, signed char select)
{
    // The old answer survives two cases: selecting more when something is already selected, and
    // deselecting when nothing was. Deselecting one item of several leaves the answer open, so it
    // is dropped and the next ShapeHasSelection scans again.
    bool cached = (shape->flags & SHAPE::shapeHasSelection) != 0;
    if ((select != 0) != cached)
        ShapeDropSelectionAnswer(shape);
}

// A new unattached edge with the curve, no line and the two side fills.
int SelectNewEdge(const CURVE* curve, uint16_t fill0, uint16_t fill1, SHAPE_EDGE** out)
{
    int err = ShapeEdgeCreate(curve, out);
    if (err != 0)
        return err;
    (*out)->line = 0;
    (*out)->half[0].fill = fill0;
    (*out)->half[1].fill = fill1;
    return 0;
}

// Adds an edge to the clip shape without cutting. The clip shape is
// temporary, so a failure just ends its building.
int SelectAddPlain(SHAPE* clip, const CURVE* curve, uint16_t fill0, uint16_t fill1)
{
    SHAPE_EDGE* e = nullptr;
    int err = SelectNewEdge(curve, fill0, fill1, &e);
    if (err != 0)
        return memFullErr;
    // A failed split leaves the edge with this function, so it is freed here before returning.
    if (ShapeMergeSplitEdge(clip, e) != 0) {
        ShapeEdgeFree(clip, e);
        return memFullErr;
    }
    return 0;
}

// Merges the marked clip shape into the shape and removes what got the marker.
void SelectApplyClip(SHAPE* clip, SHAPE* shape)
{
    // The order matters: the merge first lays the marker fill over the regions of the shape that
    // the clip covers, and only then can changing that fill to 0 empty them.
    ShapeMerge(clip, shape, 3);
    ShapeChangeFill(shape, shapeClipFill, 0);
}

} // namespace

// ---------------------------------------------------------------------------
// Queries.

int ShapeEdgeLineSelected(const SHAPE_EDGE* edge)
{
    return (edge->line & styleSelectBit) ? 1 : 0;
}

int ShapeEdgeSelected(const SHAPE_EDGE* edge)
{
    // The selection bit sits in the same word as the style index, so OR-ing the three words tests
    // the line and both side fills at once.
    return ((edge->line | edge->half[0].fill | edge->half[1].fill) & styleSelectBit) ? 1 : 0;
}

int ShapeVertexSelected(const SHAPE_VERTEX* vertex)
{
    for (SHAPE_EDGE_HALF* h = vertex->halves; h; h = h->next) {
        if (ShapeEdgeSelected(HalfEdge(h)))
            return 1;
    }
    return 0;
}

int ShapeContourSelected(const SHAPE_CONTOUR* contour)
{
    return (contour->fill & styleSelectBit) ? 1 : 0;
}

int ShapeHasSelection(SHAPE* shape)
{
    // Two flags hold the answer: shapeSelectionValid says whether shapeHasSelection may be
    // believed. The scan stops at the first selected edge, while a "no" is stored only after every
    // edge has been seen.
    if (shape->flags & SHAPE::shapeSelectionValid)
        return (shape->flags & SHAPE::shapeHasSelection) ? 1 : 0;
    shape->flags &= static_cast<uint16_t>(~SHAPE::shapeHasSelection);
    QTREE_ITER iter;
    QTreeIterInit(&iter, &shape->qtree, 0, nullptr);
    while (SHAPE_EDGE* e = ShapeEdgeIterNext(&iter)) {
        if (ShapeEdgeSelected(e)) {
            shape->flags |= SHAPE::shapeHasSelection | SHAPE::shapeSelectionValid;
            return 1;
        }
    }
    shape->flags |= SHAPE::shapeSelectionValid;
    return 0;
}

void ShapeDropSelectionAnswer(SHAPE* shape)
{
    // Only the valid bit is cleared. The old shapeHasSelection bit stays readable, and
    // SelectTouchCache still compares against it. Scratch shapes do not advance the change clock.
    shape->flags &= static_cast<uint16_t>(~SHAPE::shapeSelectionValid);
    if (!(shape->flags & SHAPE::shapeScratch))
        changeclock::Tick();
}

int ShapeBezierHasSelection(SHAPE* shape)
{
    if (!shape || !shape->bezierList)
        return 0;
    CBezierCurveList* list = shape->bezierList;
    if (list->AreAnyCurvesSelected())
        return 1;
    // With no whole curve selected, single control points can still count. Empty segments are
    // skipped, and no more than four points are asked for per curve, whatever bcpCount says.
    for (long i = 0; i < list->GetNumCurves(); ++i) {
        CBezierCurveDef* def = list->GetCurveSegment(i);
        if (!def)
            continue;
        for (long k = 0; k < def->bcpCount && k < 4; ++k) {
            if (def->IsCurveBCPSelected(k))
                return 1;
        }
    }
    return 0;
}

// ---------------------------------------------------------------------------
// Setters.

int ShapeEdgeSelectLine(SHAPE* shape, SHAPE_EDGE* edge, signed char select)
{
    if (edge->line == 0 || (ShapeEdgeLineSelected(edge) != 0) == (select != 0))
        return 0;
    SelectTouchCache(shape, select);
    ShapeEdgeChange(shape, edge);
    if (select)
        edge->line |= styleSelectBit;
    else
        edge->line &= styleIndexMask;
    return 0;
}

int ShapeContourSelect(SHAPE_CONTOUR* contour, signed char select)
{
    uint16_t fill = contour->fill;
    // A contour with style index 0 ends up with fill 0 whichever way select goes, so empty regions
    // never carry the selection bit. Fill 3 becomes 3 plus the bit when selected and plain 3 again
    // when deselected.
    uint16_t newFill = 0;
    if (fill & styleIndexMask)
        newFill = select ? static_cast<uint16_t>(fill | styleSelectBit) : static_cast<uint16_t>(fill & styleIndexMask);
    if (newFill == fill)
        return 0;
    SHAPE* shape = contour->shape;
    SelectTouchCache(shape, select);
    ShapeContourSetFill(shape, contour, newFill);
    return 0;
}

int ShapeSelectAll(SHAPE* shape, signed char select)
{
    // Lines belong to edges and fills to contours, so it takes two passes to cover both.
    for (SHAPE_EDGE* e : SelectEdges(shape))
        ShapeEdgeSelectLine(shape, e, select);
    for (SHAPE_CONTOUR* c : SelectContours(shape))
        ShapeContourSelect(c, select);
    return 0;
}

int ShapeBezierSelectAll(SHAPE* shape, signed char select)
{
    if (shape->bezierList) {
        shape->bezierList->SelectAllCurveSegments(select);
        // Control points are deselected even when the curves are being selected.
        shape->bezierList->SelectAllCurveBCPS(0);
    }
    return 0;
}

// ---------------------------------------------------------------------------
// Lasso selection.

int ShapeSelectArea(SHAPE* shape, PATH* path)
{
    SRECT b;
    PathBounds(path, &b);
    // The path uses coarser units than the shape. Its bounds and curves are shifted up here, and
    // sample points are shifted back down before they are tested against the path.
    RectShift(&b, shapeUnitShift);
    SHAPE lasso;
    if (ShapeInit(&lasso, &b) != 0)
        return 0;

    // The lasso as a shape of its own whose enclosed regions are selected.
    PATH_STEPPER stepper;
    PathInitStepper(path, &stepper);
    CURVE c;
    while (PathStep(&stepper, &c)) {
        CurveShift(&c, shapeUnitShift);
        SHAPE_EDGE* e = nullptr;
        if (SelectNewEdge(&c, 0, 0, &e) != 0 || ShapeMergeEdge(&lasso, e, 0, 3) != 0)
            break;
    }
    ShapePathFill(&lasso, styleSelectBit, 0);

    // The edges of the shape remember, through their areas, that they were
    // there before the lasso; the lasso's edges have none.
    ShapeBuildAreas(shape);
    for (SHAPE_EDGE* le : SelectEdges(&lasso)) {
        SHAPE_EDGE* e = nullptr;
        if (ShapeEdgeCreate(&le->curve, &e) != 0)
            break;
        ShapeEdgeCopyStyleDiffShape(&lasso, le, shape, e);
        // The null areas mark this as a lasso edge; the loop after the merge tells old edges from
        // new ones by them. They are cleared after the style copy and before the merge.
        e->half[0].area = nullptr;
        e->half[1].area = nullptr;
        if (ShapeMergeEdge(shape, e, 0, 0) != 0)
            break;
    }

    ShapeBuildContours(shape);
    for (SHAPE_EDGE* e : SelectEdges(shape, &b)) {
        SPOINT m;
        // One point on the curve decides for the whole edge: old edges test it against the path,
        // lasso edges use it to find the area they lie in.
        CurveCalcPoint(&e->curve, 0x8000, &m);
        if (e->half[0].area) {
            SPOINT tw = m;
            PointShift(&tw, -shapeUnitShift);
            if (!PathPointIn(path, &tw))
                continue;
            ShapeEdgeChange(shape, e);
            // Read as signed, the word is above zero only when it is non-zero and its top bit is
            // clear, so edges without a line are passed over.
            if (static_cast<int16_t>(e->line) > 0) {
                if (!(shape->flags & SHAPE::shapeHasSelection))
                    ShapeDropSelectionAnswer(shape);
                e->line |= styleSelectBit;
            }
            for (SHAPE_EDGE_HALF& h : e->half) {
                if (h.fill == 0)
                    continue;
                // A contour keeps a fill word of its own, which would disagree with the half-edge
                // once the bit is set. It is therefore freed before the fill changes.
                if (!(h.fill & styleSelectBit) && h.contour)
                    ShapeContourFree(h.contour);
                h.fill |= styleSelectBit;
            }
            continue;
        }
        // A lasso edge inside a filled area stays as the border between the selected and
        // unselected parts of that fill. With area fill 2 and lasso sides 0 and the bare selection
        // bit, the sides become 2 and 2 plus the bit. Where there is no fill, the edge separates
        // nothing and is freed.
        SHAPE_AREA* area = ShapeFindArea(shape, &m);
        if (area && (area->fill & styleIndexMask)) {
            ShapeEdgeChange(shape, e);
            for (SHAPE_EDGE_HALF& h : e->half) {
                uint16_t value = static_cast<uint16_t>((area->fill & styleIndexMask) | (h.fill & styleSelectBit));
                if (value != h.fill && h.contour)
                    ShapeContourFree(h.contour);
                h.fill = value;
            }
        } else {
            ShapeEdgeFree(shape, e);
        }
    }

    // Fills were written straight to the half-edges, past the setters, so the answer is dropped
    // here. The areas go last because the loop above still reads them.
    ShapeDropSelectionAnswer(shape);
    ShapeFree(&lasso);
    ShapeFreeAreas(shape);
    return 0;
}

// ---------------------------------------------------------------------------
// Deleting and copying.

int ShapeClearSelected(SHAPE* shape)
{
    if (!ShapeHasSelection(shape))
        return 0;
    ShapeBuildContours(shape);
    for (SHAPE_EDGE* e : SelectEdges(shape)) {
        if (ShapeEdgeLineSelected(e)) {
            ShapeEdgeChange(shape, e);
            // Only the line style goes; the edge stays, since it may still separate two fills.
            e->line = 0;
        }
    }
    for (SHAPE_CONTOUR* c : SelectContours(shape)) {
        if ((c->flags & SHAPE_CONTOUR::contourEnclosesFill) && ShapeContourSelected(c))
            ShapeContourSetFill(shape, c, 0);
    }
    if (shape->bezierList) {
        shape->bezierList->SelectAllCurveSegments(0);
        shape->bezierList->SelectAllCurveBCPS(0);
    }
    // Clears whatever selection is left once the selected lines and fills have been emptied.
    ShapeSelectAll(shape, 0);
    ShapeDropSelectionAnswer(shape);
    if (shape->bezierList)
        shape->bezierList->InvalidateCurveList(0);
    return 0;
}

int ShapeExtractSelected(SHAPE* from, SHAPE* to)
{
    if (!ShapeHasSelection(from))
        return 0;
    if (from->bezierList) {
        if (!to->bezierList) {
            to->bezierList = new CBezierCurveList;
            // The whole curve list is copied, not just its selected curves, and its back pointer
            // is then set to the new owner.
            to->bezierList->Copy(from->bezierList);
            to->bezierList->shape = to;
        } else {
            to->bezierList->AppendBezierCurveList(from->bezierList);
        }
    }
    ShapeBuildContours(from);
    // Taken once before the loop, because the first copy already makes the target non-empty. Edges
    // going into an empty target come from a single shape and are added without cutting; otherwise
    // each one is merged with what is there, under one shared merge id.
    const bool toHadEdges = to->nEdges > 0;
    const uint32_t mergeId = static_cast<uint32_t>(++shapeTime);
    int result = 0;
    for (SHAPE_EDGE* e : SelectEdges(from)) {
        if (!ShapeEdgeSelected(e))
            continue;
        SHAPE_EDGE* copy = nullptr;
        if (ShapeEdgeCreate(&e->curve, &copy) != 0) {
            result = memFullErr;
            break;
        }
        copy->line = 0;
        if (ShapeEdgeLineSelected(e)) {
            SHAPE_LINE line;
            // Style indices belong to one shape's table, so the line is fetched by value and
            // looked up in the target. The index found there gets the selection bit.
            ShapeGetLine(from, e->line, &line);
            copy->line = static_cast<uint16_t>(ShapeFindLine(to, &line) | styleSelectBit);
        }
        for (int k = 0; k < 2; ++k) {
            uint16_t fill = e->half[k].fill;
            // A side that is not selected becomes empty in the copy: with side 0 selected and side
            // 1 not, side 0 gets its mapped fill and side 1 gets 0.
            copy->half[k].fill = (fill & styleSelectBit) ? ShapeMapFill(from, fill, to) : 0;
        }
        copy->flags = static_cast<uint16_t>(e->flags & SHAPE_EDGE::edgeStyleBit);
        int err = 0;
        if (toHadEdges) {
            err = ShapeMergeEdge(to, copy, mergeId, 3);
        } else if ((err = ShapeMergeSplitEdge(to, copy)) != 0) {
            ShapeEdgeFree(to, copy);
        }
        // Edges copied before a failure stay in the target, and its curve list is still
        // revalidated below.
        if (err != 0) {
            result = err;
            break;
        }
    }
    if (to->bezierList)
        to->bezierList->RevalidateCurveList(2, to, 1);
    return result;
}

// ---------------------------------------------------------------------------
// Clipping.

int ShapeClipAddContour(SHAPE* clip, SHAPE_EDGE_HALF* half)
{
    // A fresh stamp ends the walk when it returns to a half-edge it has already visited; a null
    // next half-edge ends it too.
    int32_t stamp = ++shapeTime;
    for (SHAPE_EDGE_HALF* h = half; h && h->visit != stamp; h = ShapeLoopNext(h)) {
        h->visit = stamp;
        CURVE c;
        // An edge may be stored against the direction of the walk. Taking the directed curve keeps
        // the marker on the same side of the loop for every edge.
        HalfDirectedCurve(h, &c);
        if (SelectAddPlain(clip, &c, 0, shapeClipFill) != 0)
            return memFullErr;
    }
    return 0;
}

int ShapeAddHuge(SHAPE* clip, const SRECT* bounds)
{
    SRECT r;
    ShapeBounds(clip, 0, &r, nullptr);
    // The frame must enclose both the clip outlines and the given bounds. It is then grown by a
    // quarter of its size, so a size of 4000 gives an inset of -1000 and the frame stays clear of
    // the content.
    RectUnion(&r, bounds, &r);
    if (RectIsEmpty(&r))
        return 0;
    RectInset(-(RectSize(&r) / 4), &r);
    // Each side starts at the corner where the one before it ended, 3-0-1-2-3, so the frame
    // closes.
    static const int corners[4][2] = {{3, 0}, {0, 1}, {1, 2}, {2, 3}};
    for (const auto& side : corners) {
        SPOINT a;
        SPOINT b;
        RectGetPoint(&r, side[0], &a);
        RectGetPoint(&r, side[1], &b);
        CURVE c;
        CurveSetLine(&a, &b, &c);
        if (SelectAddPlain(clip, &c, shapeClipFill, 0) != 0)
            return memFullErr;
    }
    return 0;
}

int ShapeClip(SHAPE* shape, SHAPE_CONTOUR* contour)
{
    SRECT b;
    ShapeBounds(shape, 0, &b, nullptr);
    if (RectIsEmpty(&b))
        return 0;
    SHAPE clip;
    if (ShapeInit(&clip, nullptr) != 0)
        return memFullErr;
    int err = 0;
    // For a filled contour the marker covers what lies between its outline and the frame, so the
    // inside is kept. Its children are added as well, because they bound regions of their own. If
    // the contour misses the shape's bounds, only the frame goes in and the whole shape is
    // emptied.
    if (contour->flags & SHAPE_CONTOUR::contourEnclosesFill) {
        if (RectTestIntersect(&contour->bounds, &b)) {
            err = ShapeClipAddContour(&clip, contour->firstHalf);
            for (SHAPE_CONTOUR* k = contour->children; k && err == 0; k = k->next) {
                if (RectTestIntersect(&k->bounds, &b))
                    err = ShapeClipAddContour(&clip, k->firstHalf);
            }
        }
        if (err == 0)
            err = ShapeAddHuge(&clip, &b);
    } else {
        // Here the contour and the siblings after it are walked, and no frame is added, so these
        // outlines alone bound the marked region.
        for (SHAPE_CONTOUR* c = contour; c && err == 0; c = c->next) {
            if (RectTestIntersect(&c->bounds, &b))
                err = ShapeClipAddContour(&clip, c->firstHalf);
        }
    }
    // The clip is applied only when complete, since a partial outline would mark the wrong
    // regions. The temporary shape is freed either way.
    if (err == 0)
        SelectApplyClip(&clip, shape);
    ShapeFree(&clip);
    return err;
}

int ShapeClipSelected(SHAPE* shape, SHAPE* selection)
{
    SRECT b;
    ShapeBounds(shape, 0, &b, nullptr);
    SHAPE clip;
    if (ShapeInit(&clip, nullptr) != 0)
        return memFullErr;
    // The selection shape is itself changed here: it is simplified and its contours are built,
    // which the loop below needs to read the state of each side.
    ShapeSimplify(selection);
    ShapeBuildContours(selection);
    int err = 0;
    for (SHAPE_EDGE* e : SelectEdges(selection)) {
        SHAPE_CONTOUR* c0 = e->half[0].contour;
        SHAPE_CONTOUR* c1 = e->half[1].contour;
        int s0 = c0 ? ShapeContourSelected(c0) : 0;
        int s1 = c1 ? ShapeContourSelected(c1) : 0;
        // Only edges between a selected and an unselected region outline the selection. A side
        // without a contour counts as unselected.
        if (s0 == s1)
            continue;
        // The marker goes on the unselected side: s0 = 1 and s1 = 0 give fills 0 and
        // shapeClipFill. Together with the frame this marks everything outside the selection, so
        // with nothing selected the whole shape is emptied.
        err = SelectAddPlain(&clip, &e->curve, s0 ? 0 : shapeClipFill, s1 ? 0 : shapeClipFill);
        if (err != 0)
            break;
    }
    if (err == 0)
        err = ShapeAddHuge(&clip, &b);
    if (err == 0) {
        SelectApplyClip(&clip, shape);
        ShapeSimplify(shape);
    }
    ShapeFree(&clip);
    return err;
}
