// Keeping a shape planar: edge insertion with cutting and fusing, vertex
// ring sorting, contours (the faces' boundary loops) and areas, and the
// clean-up that brings a shape back to canonical form after an edit.
//
// Merging: every edge that enters a shape goes through ShapeMergeEdge,
// which cuts the new edge and every edge it crosses at the crossings
// (snapped to the half-twip grid), fuses coincident edges, and lets the
// priority mode decide whose line and fills survive:
//   bit 0  the inserted edge's line replaces the existing one,
//   bit 1  its fills replace the existing ones,
//   bit 2  (ShapeAddPathWithMode) the style bit of the new edges.
// Mode 3 lets the new edge win, mode 0 the shape. Edges inserted with the
// same non-zero merge id are not cut against each other.
//
// Contours are a cache built where contourRect says they are missing; they
// form a tree by nesting. Areas exist only during an operation that must
// know which face held a point before the operation changed the shape.
//
// All functions return 0 on success and a negative value (memFullErr for
// an exhausted pool) on failure; none throws.
#pragma once

#include "Geometry/Shape.h"

#include <vector>

struct PATH;

// ---------------------------------------------------------------------------
// Edge insertion and merging.

// A half-edge with its tangent angle (16.16 degrees) for sorting a ring.
struct SHAPE_SORT_INDEX {
    SHAPE_EDGE_HALF* half;
    SFIXED angle;
};

// Inserts an allocated edge that is in no tree; the shape takes the edge
// (it may be cut, fused or freed). On a negative result the edge being
// inserted has been freed; edges inserted or cut before the failure stay and
// the shape remains a valid planar map.
int ShapeMergeEdge(SHAPE* shape, SHAPE_EDGE* edge, uint32_t mergeId, uint16_t mode);
// The path's quadratic curves (twips) as edges with the given styles,
// inserted with merge id 0 and mode 3 (the mode's bit 2 giving the style bit
// for ShapeAddPathWithMode). Stops at the first failure and returns it.
int ShapeAddPath(SHAPE* shape, PATH* path, uint16_t line, uint16_t fill0, uint16_t fill1);
int ShapeAddPathWithMode(SHAPE* shape, PATH* path, uint16_t line, uint16_t fill0, uint16_t fill1, uint16_t mode);
// Merges every edge of `from` into `to`, mapping styles, with fill transfer
// between the two (see ShapeCoverEdge). `from`'s edges are not changed.
int ShapeMerge(SHAPE* from, SHAPE* to, uint16_t mode);
// Re-inserts the moved edges (edge flag edgeMoved) when shapeNeedsMerge is set.
int ShapeMergeSelf(SHAPE* shape);
// Sorts the rings of all unsorted vertices by angle and separates tangent
// half-edges (at most five resolving passes).
int ShapeSortVerticies(SHAPE* shape);
// Whether ShapeSortVerticies and the freeing of empty vertices walk only the
// tree's nodes that meet the points of the vertices made, changed or emptied
// since they last ran (true, the default), or every node (false). Both find
// the same vertices in the same order. For tests and measurements.
void ShapeSetVertexWalksWithinChanges(bool on);
int ShapeResolveTangency(SHAPE* shape, SHAPE_EDGE_HALF* a, SHAPE_EDGE_HALF* b);
// With `on` (the default) the point where ShapeResolveTangency parts two
// tangent edges is taken by MergeCutPoint from the midpoint of the short
// edge's point and the point of the long edge nearest it; off, it is the
// grid point nearest the midpoint of the short edge's point and the long
// edge's point at the nearest 16.16 parameter (the former way). The two
// differ only on long edges, where that parameter falls a grid step or more
// off. For tests.
void ShapeMergeSetExactTangentSplit(bool on);
// The grid point a cut of an edge lands on: the grid point nearest `atT`
// (the edge's point at the cut's 16.16 parameter) while it lies within a
// grid step of `meet` (the meeting point itself) along each axis, else the
// grid point nearest `meet`. Cuts on edges shorter than about 2^23 units
// keep the grid point of their parameter.
SPOINT MergeCutPoint(SPOINT atT, const SPOINT& meet);
int ShapeAngleCompare(const SHAPE_SORT_INDEX* a, const SHAPE_SORT_INDEX* b);
// Gives an edge's empty (or, with replace, every) side the fill, and drops
// its line with dropLine. Nothing for a fill without index.
int ShapeCoverEdge(SHAPE* shape, SHAPE_EDGE* edge, signed char replace, signed char dropLine, uint16_t fill);

// The scan of ShapeMergeEdge remembers, for the edge being inserted, which
// existing edges it has already tested without a crossing, so that a cut of
// an existing edge does not make it test every edge again; in large shapes
// it finds its candidates along the edge through an index beside the quad
// tree. The plain scan (false) walks the tree and tests everything again
// after each cut; both give the same shape. For tests and measurements.
void ShapeMergeSetScanCache(bool on);
// With the fast scan, the pieces of a cut edge read on in the edge's
// candidate list where they can (true, the default) or always gather their
// own candidates (false); both give the same shape. For tests.
void ShapeMergeSetPieceLists(bool on);
// With the index, a straight edge gathers the edges near it from the cells
// along it, each read once, testing each edge's boxes against the edge
// grown by the margin, and its pieces read on in that list while they stay
// within the margin less what two curves reported as meeting need (true,
// the default); or through boxes along it grown by the margin, which read
// the cells again where the boxes overlap and keep what meets their
// corners, with a grid step left beside that distance (false, the former
// way). Both give the same shape. For tests and measurements.
void ShapeMergeSetStripGather(bool on);
// With the strip, the list of a long straight edge is gathered a section of
// x at a time as the scan comes to it, along the piece that the scan has
// come to and with a narrow margin (true, the default); or along the whole
// edge at once with a margin that holds what the pieces of its later cuts
// may meet (false). Both give the same shape. For tests and measurements.
void ShapeMergeSetSectionGather(bool on);
// With the index, the pieces of a bent edge cut many times read on in the
// list gathered along the edge while they stay close to it (true, the
// default), or gather anew along the rest of the edge at every cut (false,
// the former way). Both give the same shape. For tests and measurements.
void ShapeMergeSetBentPieceLists(bool on);
// With the index, when a cut leaves the first piece of an edge longer than
// the second, the first reads on in the edge's list and the second gathers
// anew (true, the default), or the first gathers anew as when it is the
// shorter (false, the former way). Both give the same shape. For tests and
// measurements.
void ShapeMergeSetLongerPieceReadsOn(bool on);
// With the fast scan, the long piece of an existing edge cut again and
// again keeps a list of the edges near it from one cut to the next and
// lies among the index's wide items (true, the default), or gathers anew
// from the index along its whole length and is registered there again at
// every cut (false, the former way). Both give the same shape. For tests
// and measurements.
void ShapeMergeSetKeptLists(bool on);
// Whether ShapeMerge, for a shape merged in whose bounds hold no edge of
// the target, finds the target's areas around its edges by the loops whose
// bounds hold each point, and passes over the target's edges that lie
// outside the loops merged in without looking them up (true, the default),
// or looks up every edge it gathered by the plain walks (false). Both give
// the same shape. For tests and measurements.
void ShapeMergeSetApartAmongLoops(bool on);
// Whether ShapeMerge, for a shape merged in whose grown bounds meet no edge
// of the target before it merges, leaves the target's areas unbuilt and
// takes the fill around each of its edges from the loops near it (true, the
// default), building the areas only where that lookup cannot be sure; or
// builds and frees the areas of the whole target for every merge (false).
// Both give the same shape. For tests and measurements.
void ShapeMergeSetAreasOnDemand(bool on);
// Whether ShapeMerge, for a shape merged in near edges of the target,
// builds the areas of the target's loops its lookups can meet alone (true,
// the default) or of every loop (false). Both give the same drawing. For
// tests and measurements.
void ShapeMergeSetAreasNearMark(bool on);
// Whether the fill lookups of a merge, once there are many, read each
// shape's edges by rows (true, the default) or walk the trees (false). Both
// give the same shapes. For tests and measurements.
void ShapeMergeSetRayRows(bool on);

// ---------------------------------------------------------------------------
// Contours and areas.

// A pre-order walk of the contour tree: parent before children, children
// before following siblings. The stack grows as deep as the tree is.
struct SHAPE_CONTOUR_ITER {
    SHAPE_CONTOUR* current = nullptr;
    SHAPE_CONTOUR* parent = nullptr;     // of the current contour; null at the top level
    SHAPE_CONTOUR* next = nullptr;
    std::vector<SHAPE_CONTOUR*> stack;   // contours whose children are being walked
    int64_t met = 0;                     // contours handed out so far
};

int ShapeBuildContours(SHAPE* shape);
int ShapeContourCreate(SHAPE* shape, SHAPE_EDGE_HALF* half, SHAPE_CONTOUR** out);
// Places a contour under `parent` (null: the top level of the contour's
// shape) or deeper.
void ShapeContourInsert(SHAPE_CONTOUR* parent, SHAPE_CONTOUR* contour);
int ShapeContoursTouch(SHAPE_CONTOUR* a, SHAPE_CONTOUR* b);
int ShapeContourPointIn(SHAPE_CONTOUR* contour, const SPOINT* p);
SHAPE_CONTOUR* ShapeDoFindContour(SHAPE_CONTOUR* list, const SPOINT* p);
// Builds the contours and returns the innermost one holding p (shape units).
SHAPE_CONTOUR* ShapeFindContour(SHAPE* shape, const SPOINT* p);
void ShapeContourIterInit(SHAPE_CONTOUR_ITER* iter, SHAPE* shape);
SHAPE_CONTOUR* ShapeContourIterNext(SHAPE_CONTOUR_ITER* iter);
int ShapeContourSetFill(SHAPE* shape, SHAPE_CONTOUR* contour, uint16_t fill);
int ShapeChangeFill(SHAPE* shape, uint16_t from, uint16_t to);
int ShapeBuildAreas(SHAPE* shape);
// ShapeBuildAreas over the contours the shape holds, building none.
int ShapeBuildAreasOfContours(SHAPE* shape);
// ShapeBuildAreas for the lookups of a merge within `b`: only the loops
// meeting `b` get their areas (the same as the whole build gives them); the
// others, which every ray from a point within `b` crosses an even number of
// times, and whose edges the merge neither cuts nor moves, none. An edge
// between a loop meeting `b` and one missing it holds an area on one side
// alone, which may be half 1 (read such areas with ShapeFindAreaNear). The
// tree's counts are left as they are. `touched` is given a rectangle
// holding every half-edge given an area.
int ShapeBuildAreasNear(SHAPE* shape, const SRECT* b, SRECT* touched);
// ShapeFindArea after ShapeBuildAreasNear (and a merge within its `b`
// since), for a point within `b`: an area of the fill and level the whole
// build gives there, and the tree's counts left as the walk of
// ShapeFindArea leaves them, the edges read only as far as `touched`
// reaches along the ray. An edge counts for each half holding an area (a
// loop missing `b` that shares a side with one meeting it holds none),
// where ShapeFindArea reads half 0 alone.
SHAPE_AREA* ShapeFindAreaNear(SHAPE* shape, const SPOINT* p, const SRECT* touched);
// The edges of a shape sorted into rows of y by the reach of their control
// hulls: the edges a horizontal ray from a point can cross, without the
// walk of every edge the tree's nodes along the ray hold. Taken from the
// edges as they stand; good while none is added, removed or moved (their
// styles, contours and areas are read as they are at each lookup).
class ShapeRayRows {
public:
    explicit ShapeRayRows(SHAPE* shape);
    SHAPE* Shape() const { return m_shape; }
    // The edges whose hulls reach row y (some whose hulls only come near
    // it), in no particular order.
    const std::vector<SHAPE_EDGE*>& At(SCOORD y) const;

private:
    SHAPE* m_shape;
    int64_t m_top = 0;
    int64_t m_rowHeight = 1;
    std::vector<std::vector<SHAPE_EDGE*>> m_rows;
};
// ShapeFindArea and ShapeFindAreaNear reading the rows of the shape's
// edges: the same area, the tree's counts and the areas' marks left the
// same (the walk answers where its order decides).
SHAPE_AREA* ShapeFindArea(SHAPE* shape, const SPOINT* p, const ShapeRayRows& rows);
SHAPE_AREA* ShapeFindAreaNear(SHAPE* shape, const SPOINT* p, const SRECT* touched, const ShapeRayRows& rows);
// ShapeContourPointIn and ShapeDoFindContour reading the rows of the
// contours' shape: the same answers, the tree's counts left the same.
int ShapeContourPointIn(SHAPE_CONTOUR* contour, const SPOINT* p, const ShapeRayRows& rows);
SHAPE_CONTOUR* ShapeDoFindContour(SHAPE_CONTOUR* list, const SPOINT* p, const ShapeRayRows& rows);
// ShapeFreeAreas after ShapeBuildAreasNear (and a merge within `b` since),
// leaving the tree's counts as that walk of every edge leaves them.
void ShapeFreeAreasNear(SHAPE* shape, const SRECT* touched);
int ShapeFreeAreas(SHAPE* shape);
SHAPE_AREA* ShapeFindArea(SHAPE* shape, const SPOINT* p);
// Whether ShapeFindArea passes over the edges whose control hulls cannot
// meet its ray (true, the default) or crosses every edge it meets (false).
// Both find the same area. For tests and measurements.
void ShapeFindAreaSetHullCheck(bool on);
// ShapeFindArea for a shape whose areas were built and whose edges holding
// an area have not changed since: the same area, and the tree left as that
// walk leaves it, found by crossing the ray with the edges of the loops
// whose bounds hold p alone. With `near`, the loops looked at are those
// (ShapeLoopsMeeting of a rectangle holding p, the loops unchanged since).
// With `touched`, the areas are those of ShapeBuildAreasNear (`near` the
// loops meeting its rectangle), and where the loops leave the answer to a
// walk along the ray, it is ShapeFindAreaNear's.
SHAPE_AREA* ShapeFindAreaAmongLoops(SHAPE* shape, const SPOINT* p,
                                    const std::vector<SHAPE_CONTOUR*>* near = nullptr,
                                    const SRECT* touched = nullptr);
// The shape's contours whose bounds meet `r`, in the order of a walk of the
// contour tree (the contours as they are: none is built).
// With `owners`, each one's owner goes beside it: the loop whose area it
// bounds once ShapeBuildAreas has run (itself when it encloses a fill, else
// its parent's owner; null for the area outside everything).
void ShapeLoopsMeeting(SHAPE* shape, const SRECT* r, std::vector<SHAPE_CONTOUR*>* out,
                       std::vector<SHAPE_CONTOUR*>* owners = nullptr);
// Whether ShapeLoopsMeeting passes over the contours below one whose bounds
// miss the rectangle and hold theirs (true, the default) or walks the whole
// tree (false). Both find the same contours. For tests and measurements.
void ShapeLoopsMeetingSetSkipsSubtrees(bool on);
// Whether the top-level contours of a shape whose loops near a rectangle are
// asked for are kept in a bounds index from then on (true, the default),
// which ShapeLoopsMeeting (while it passes over subtrees) and the placing of
// a new contour at the top read instead of every top-level contour in turn,
// or never (false). Both give the same contours and the same tree. For tests
// and measurements.
void ShapeLoopsMeetingSetTopIndex(bool on);
// Whether the bounds of `c` are well formed and lie within those of `parent`
// (a contour whose child's do not is marked contourChildSpills).
bool ShapeContourBoundsWithin(const SHAPE_CONTOUR* c, const SHAPE_CONTOUR* parent);
// The fill of the area ShapeFindAreaAmongLoops(shape, p, &near) would find
// were the areas built, for a shape whose areas are not built: `near` and
// `owners` are ShapeLoopsMeeting's of a rectangle holding p, the loops
// unchanged since. The tree is left as that lookup leaves it. False, with
// nothing done, where that lookup would leave the answer to the walk, or
// where a loop does not close as the areas' build would walk it.
// Whether ShapeBuildAreas would give `h` an area: 1 when a half-edge of the
// loop through it starts a contour, 0 when none does, -1 when the loop does
// not close within a bound.
int ShapeHalfOnWalkedLoop(const SHAPE_EDGE_HALF* h);
bool ShapeFindFillAmongLoops(SHAPE* shape, const SPOINT* p, const std::vector<SHAPE_CONTOUR*>& near,
                             const std::vector<SHAPE_CONTOUR*>& owners, uint16_t* fill);

// ---------------------------------------------------------------------------
// Clean-up and simplification.

// Brings the shape back to canonical form after an edit: re-merges moved
// edges, normalises fills per face, removes meaningless edges, repairs
// dangling ends and joinable segments, sorts rings, frees empty vertices,
// trims the tree and refreshes the join flags.
void ShapeSimplify(SHAPE* shape);
// Whether the fill pass of ShapeSimplify, after one over the whole contour
// tree, walks only the contours placed since and those below them (true,
// the default) or the whole tree each time (false). Both give every contour
// and half-edge the same fill. For tests and measurements.
void ShapeSimplifySetFillPassOverPlaced(bool on);
int ShapeRemoveMeaningless(SHAPE* shape, const SRECT* rect);
int ShapeCleanUp(SHAPE* shape, SCOORD minLength, SCOORD snapDist, SCOORD joinTol, const SRECT* rect);
SHAPE_EDGE* ShapeNearestEdge(SHAPE* shape, const SPOINT* p, SCOORD maxDist, SHAPE_EDGE* exclude, SPOINT* out);
void CheckShapeMultipleJoin(SHAPE* shape);
// Whether more than two stroke ends meet at the point.
bool IsMultipleJoinPoint(SHAPE* shape, const SPOINT* pt);

// ---------------------------------------------------------------------------
// Bounds.

// Tight bounds and bounds with strokes (either may be null) in shape units,
// of every edge or only of the selected ones.
int ShapeBounds(SHAPE* shape, uint16_t selectedOnly, SRECT* tight, SRECT* withStrokes);

// ---------------------------------------------------------------------------
// Transforms. Both move vertices and curves in place without cutting and
// flag the moved edges (edgeMoved, shapeNeedsMerge); a mirroring map also
// flags them to exchange their side fills (edgeSwapFills). ShapeMergeSelf,
// which ShapeSimplify calls first, re-inserts them.

struct FMATRIX;

// An affine map (a, b, c, d 16.16; tx, ty twips). Gradient and bitmap fills
// move with the artwork when transformFills is set; the paint of such
// strokes always moves.
int ShapeTransform(SHAPE* shape, const MATRIX* m, bool transformFills);
// A projective map; styles keep their matrices.
int ShapeProjectiveTransform(SHAPE* shape, const FMATRIX* m);

// ---------------------------------------------------------------------------
// Fill paths. One closed path around a face and through each of its holes,
// joined by pairs of hole links between the nearest vertices.

struct SHAPE_CALC_FILL {
    SHAPE_CONTOUR* contour;      // the hole
    int32_t dist;                // best vertex distance so far, shape units
    SHAPE_EDGE_HALF* outerHalf;  // the linked side's half-edge at that distance
    SHAPE_EDGE_HALF* innerHalf;  // the hole's half-edge at that distance
};

// Builds the links when needed and appends the contour's fill path (twips).
int ShapeContourMakeFill(SHAPE_CONTOUR* contour, PATH* path);
void ShapeCalcFillCompare(SHAPE_CALC_FILL* candidates, uint16_t n, SHAPE_CONTOUR* linked, SHAPE_EDGE_HALF* used);
// Larger distances first.
int ShapeCalcCompare(const SHAPE_CALC_FILL* a, const SHAPE_CALC_FILL* b);

// ---------------------------------------------------------------------------
// Style setting. A stroke or face side is selected when bit 15 of its word
// is set.

// Gives `index` (with the edge's own selection bit) to the chain of edges
// through vertices of degree two that carry the same line word.
int ShapeSetLineStyle(SHAPE* shape, SHAPE_EDGE* edge, uint16_t index);
// Gives `style` (with the selection bit of a selected area) to every edge
// around the fill area and around each of its holes.
int ShapeContourSetLineStyle(SHAPE_CONTOUR* contour, SHAPE_LINE* style);
// Mode bit 0: apply the style (set) or copy one (clear); bit 1: every edge
// instead of the selected strokes.
int ShapeLineStyle(SHAPE* shape, int mode, SHAPE_LINE* style);
// The same for the fills of the face contours.
int ShapeFillStyle(SHAPE* shape, int mode, SHAPE_FILL* fill);
bool GetShapeSelectedStroke(SHAPE* shape, SHAPE_LINE* out, bool all);
bool GetShapeSelectedFill(SHAPE* shape, SHAPE_FILL* out, bool all);
