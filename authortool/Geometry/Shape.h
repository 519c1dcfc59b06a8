// The shape: a planar map of quadratic edges.
//
// Units: inside a shape coordinates are shape units, 1/256 twip (twips
// shifted left by 8 bits, 32-bit signed). Callers work in twips and convert
// with CurveShift, PointShift and RectShift by +8 (into the shape) or -8.
// Shape points lie on a grid of 128 shape units (half a twip): GridPoint
// rounds each coordinate half up to that grid. Angles are 16.16 degrees.
//
// Model: edges are quadratic CURVEs that meet only at their end points;
// each has a line (stroke) style index and, on each of its two half-edges,
// the fill style index of the face on that side (half 0 runs along the
// curve from its start anchor, half 1 against it from its end anchor; the
// fill of a half-edge is that of the face whose boundary walk contains it).
// Vertices sit where edge ends meet and hold a ring of the half-edges that
// leave them. Edges (list 0) and vertices (list 1) live in the shape's quad
// tree. Contours and areas are caches derived from the edges.
//
// Operations are free functions taking the shape (or record) first; they
// return 0 on success and a negative value on failure (memFullErr for an
// exhausted pool) and throw nothing. Records come from process-wide pools,
// one per record kind; the pools, shapeTime and the vertex cache belong to
// the main thread and are not guarded.
#pragma once

#include "Geometry/QTree.h"
#include "Geometry/ShapeStyle.h"

class CBezierCurveList;
class ChunkAlloc;
struct SHAPE;
struct SHAPE_AREA;
struct SHAPE_CONTOUR;
struct SHAPE_EDGE;
struct SHAPE_UNDO;
struct SHAPE_VERTEX;
class ShapeFillQueue;
class ShapeTopLoops;
class ShapeVertexMap;

inline constexpr int shapeUnitShift = 8;     // twips to shape units
inline constexpr SCOORD shapeGrid = 128;     // shape units between grid points

struct SHAPE_EDGE_HALF {
    enum : uint16_t {
        halfOne = 0x1,        // half 1 of its edge (clear for half 0)
        halfHoleUsed = 0x2,   // already an end of a hole link
    };

    SHAPE_EDGE_HALF* next;       // next half-edge of the vertex ring; null for the last
    SHAPE_VERTEX* vertex;        // the vertex it leaves from; null while unattached
    SHAPE_CONTOUR* contour;      // contour whose loop holds it; null when not built
    SHAPE_AREA* area;            // area it bounds while areas exist
    SHAPE_EDGE_HALF* holeLink;   // link into a nested contour's loop
    int32_t visit;               // visit stamp (see shapeTime)
    uint16_t fill;               // fill index with selection bit
    uint16_t flags;
};

struct SHAPE_EDGE {
    enum : uint16_t {
        edgeMoved = 0x1,        // must be re-merged
        edgeChanged = 0x2,      // changed in the current edit (undo copy and old extents recorded)
        edgeStyleBit = 0x4,     // carried with the style indices
        edgeSwapFills = 0x8,    // exchange the side fills when re-merged
        edgeJournaled = 0x10,   // noted by the insertion under way (cleared when it ends)
    };
    // Join marks kept in curve.userFlags.
    enum : uint8_t { joinStart = 0x1, joinEnd = 0x2, joinScratch1 = 0x4, joinScratch2 = 0x8 };

    QTREE_LINK link;             // list 0 of a quad-tree node; null fields when in no tree
    SHAPE_EDGE_HALF half[2];
    CURVE curve;                 // shape units; userFlags holds the join flags
    uint16_t line;               // line index with selection bit
    uint16_t flags;
    int16_t undoStamp;           // edit stamp matched by undo records of the undo side
    int16_t redoStamp;           // edit stamp matched by undo records of the redo side
    int32_t curveId;             // index of the cubic curve that produced the edge, -1 for none
};

struct SHAPE_VERTEX {
    enum : uint16_t {
        vertexSorted = 0x1,       // ring sorted by angle and these flags valid
        vertexSmooth = 0x2,       // two curved edges meeting smoothly
        vertexCountShift = 2,     // bits 2-4: half-edges in the ring, 4 meaning four or more
        vertexCountMask = 0x1c,
    };

    QTREE_LINK link;             // list 1 of the quad-tree node holding pt
    SHAPE_EDGE_HALF* halves;     // first half-edge of the ring
    SPOINT pt;
    uint16_t flags;
    SHAPE* shape;                // the shape whose tree holds it (for its point lookup)
};

struct SHAPE_CONTOUR {
    enum : uint16_t {
        contourEnclosesFill = 0x1,
        contourDegenerate = 0x2,
        contourHoleLinks = 0x4,
        contourFillAssigned = 0x8,
        contourChildSpills = 0x10,   // some contour below it may reach beyond its bounds
    };

    SHAPE_CONTOUR* parent;       // held only by the parent's first child
    SHAPE_CONTOUR* above;        // the contour it lies in (null at the top), held by every child
    SHAPE_CONTOUR* children;
    SHAPE* shape;
    SHAPE_CONTOUR* next;
    SHAPE_CONTOUR* prev;
    SHAPE_EDGE_HALF* firstHalf;
    SRECT bounds;                // tight bounds of the loop's curves
    int32_t loopLength;
    uint16_t fill;
    uint16_t flags;
    int32_t nHalves;
};

struct SHAPE_AREA {
    SHAPE_AREA* next;
    SHAPE_AREA* hitNext;
    int32_t visit;
    uint16_t fill;
    uint16_t level;              // 0 outside everything, 1 otherwise
    uint16_t crossings;
};

// One edge saved by an undo record: its curve, side fills, line, the stamp
// it had before the save and its style bit.
struct SHAPE_UNDO_EDGE {
    CURVE curve;
    uint16_t fill0;
    uint16_t fill1;
    uint16_t line;
    uint16_t stamp;
    uint16_t styleBit;
};

struct SHAPE_UNDO_BLOCK {
    enum { blockEdges = 32 };

    SHAPE_UNDO_EDGE edges[blockEdges];
    SHAPE_UNDO_BLOCK* next;      // the next older block
    uint16_t count;
    uint16_t fromHeap;           // nonzero: taken from the heap when the pool was exhausted
};

struct SHAPE_UNDO {
    SHAPE* shape;
    SHAPE_UNDO_BLOCK* blocks;    // most recent block first
    uint16_t editStamp;
    uint16_t redoSide;           // nonzero: reads and writes the edges' redoStamp
    CBezierCurveList* bezierCopy;
    // The style tables as the record found them (owned copies; their media
    // entries hold no reference of their own).
    SHAPE_FILL* fillsCopy;
    SHAPE_LINE* linesCopy;
    uint16_t nFillsCopy;
    uint16_t nLinesCopy;
    uint16_t tablesSaved;        // nonzero: both copies were made
};

using ShapeChangeProc = void (*)(void* context);

struct SHAPE {
    enum : uint16_t {
        shapeChangeNotified = 0x1,    // the change callback ran for the current edit
        shapeNeedsMerge = 0x2,        // some edges were moved and must be re-merged
        shapeHasSelection = 0x8,      // cached answer of ShapeHasSelection
        shapeSelectionValid = 0x10,   // that answer is valid
        shapePlainAdd = 0x20,         // merges add edges without cutting them
        shapeMayHoldJoinFlags = 0x40, // some edge may carry join flags (set as such an edge is added,
                                      // cleared when the join check clears every edge's)
        shapeScratch = 0x80,          // built for a moment and held by no document: its changes
                                      // tick no change clock (no kept answer reads it)
    };

    QTREE qtree;                 // list 0 edges, list 1 vertices
    SHAPE_CONTOUR* contours;
    SHAPE_AREA* areas;
    ShapeChangeProc changeProc;
    void* changeContext;
    SRECT dirtyRect;             // old extents (with strokes) of removed or changed edges
    SRECT changedRect;           // bounds of every edge added, removed or changed
    SRECT contourRect;           // region whose contours must be rebuilt
    uint16_t flags;
    uint16_t editStamp;          // 1 after ShapeInit, one more after each ShapeCalcUpdate
    SHAPE_UNDO* undo;
    SHAPE_FILL* fills;           // fill index i is element i - 1
    uint16_t nFills;
    uint16_t lastFill;
    SHAPE_LINE* lines;           // line index i is element i - 1
    uint16_t nLines;
    uint16_t lastLine;
    int32_t nEdges;
    CBezierCurveList* bezierList;   // owned; null when none
    ShapeVertexMap* vertexMap;   // owned point-to-vertex lookup; null until the first vertex search
    bool vertexMapOff;           // the lookup is given up: vertex searches scan the node
    int32_t occupiedVertices;    // vertices whose ring holds a half-edge
    SRECT unsortedRect;          // points of vertices made or whose rings changed since the sort last walked them
    SRECT emptiedRect;           // points of vertices left without half-edges since those were last freed
    ShapeTopLoops* topLoops;     // owned bounds index of the top-level contours; null until a lookup asks for it
    ShapeFillQueue* fillQueue;   // owned: the contours placed since the last fill pass; null when not followed

    SHAPE();
    ~SHAPE();
    SHAPE(const SHAPE&) = delete;
    SHAPE& operator=(const SHAPE&) = delete;
};

// ---------------------------------------------------------------------------
// Process-wide state.

// Visit stamps of marking walks; a walk increments it and writes the new
// value into what it passes. Never reset.
extern int32_t shapeTime;

// The record pools: edges (842 per chunk), vertices (1600), contours (400),
// areas (1000) and undo blocks (98).
ChunkAlloc& ShapeEdgePool();
ChunkAlloc& ShapeVertexPool();
ChunkAlloc& ShapeContourPool();
ChunkAlloc& ShapeAreaPool();
ChunkAlloc& ShapeUndoChunkPool();

// ---------------------------------------------------------------------------
// Creation and freeing.

// Zero-fills the record, starts a quad tree over bounds (shape units; null:
// 0 to 0x32a000 by 0 to 0x3de000), editStamp 1, the three rectangles empty.
// memFullErr when the tree's root cannot be made.
int ShapeInit(SHAPE* shape, const SRECT* bounds);
// Frees contours, edges, vertices, the tree, the media references of bitmap
// fills, both style tables and the cubic curve list. Areas are left to their
// owners (ShapeFreeAreas). The record may be initialised again.
void ShapeFree(SHAPE* shape);
// ShapeFree then ShapeInit over the default bounds, for a shape kept as a
// scratch or a cache. A shape that holds nothing since it was last made so
// is left as it is (only the process-wide caches forget it, as ShapeInit
// makes them): emptying the cached shapes of many unchanged objects stays
// cheap.
void ShapeReset(SHAPE* shape);
// Whether the shape is as ShapeInit over the default bounds leaves it.
bool ShapeHoldsNothing(const SHAPE* shape);

// ---------------------------------------------------------------------------
// Edges.

// A zero-filled edge with the curve, in no tree; memFullErr (null *out)
// when the pool is exhausted.
int ShapeEdgeCreate(const CURVE* curve, SHAPE_EDGE** out);
// Puts an unattached edge into the tree without cutting it or attaching
// vertices; stamps it changed in the current edit.
int ShapeEdgeAdd(SHAPE* shape, SHAPE_EDGE* edge);
// ShapeEdgeAdd, then both ends attached (ShapeMergeVertex). On failure
// (memFullErr when no vertex can be made) the edge is out of the tree and
// unattached again, a vertex made for it is freed, and the edge stays with
// the caller.
int ShapeMergeSplitEdge(SHAPE* shape, SHAPE_EDGE* edge);
// Takes an edge out of the tree and detaches it from its vertices; the
// memory stays with the caller. Nothing for an edge in no tree.
void ShapeEdgeRemove(SHAPE* shape, SHAPE_EDGE* edge);
// Puts back an edge that ShapeEdgeRemove took out, with both halves on the
// given vertices (still in the tree; a null vertex leaves its half
// unattached), without taking memory (QTreeRelink): for undoing a failed
// edit. Stamps it changed in the current edit, as ShapeEdgeAdd does.
void ShapeEdgeRestore(SHAPE* shape, SHAPE_EDGE* edge, SHAPE_VERTEX* v0, SHAPE_VERTEX* v1);
// ShapeEdgeRemove, then the edge goes back to its pool.
void ShapeEdgeFree(SHAPE* shape, SHAPE_EDGE* edge);
// Call before changing an edge in place (curve, styles). Whoever moves an
// edge's curve flags it moved (edgeMoved and shapeNeedsMerge).
void ShapeEdgeChange(SHAPE* shape, SHAPE_EDGE* edge);
// The change notification: runs changeProc once per edit.
void ShapeChange(SHAPE* shape);
// Unites into r the edge's bounds grown by the extent of its stroke.
void ShapeEdgeAddBounds(SHAPE* shape, const SHAPE_EDGE* edge, SRECT* r);

// ---------------------------------------------------------------------------
// Half-edges, vertices and rings.

SHAPE_EDGE* HalfEdge(SHAPE_EDGE_HALF* half);
SHAPE_EDGE_HALF* HalfPartner(SHAPE_EDGE_HALF* half);
// The half-edge's start point: the start anchor for half 0, the end anchor for half 1.
void HalfStartPoint(const SHAPE_EDGE_HALF* half, SPOINT* out);
// The curve in the half-edge's own direction.
void HalfDirectedCurve(const SHAPE_EDGE_HALF* half, CURVE* out);
// The half-edge before it in its vertex ring, cyclically.
SHAPE_EDGE_HALF* ShapeEdgeHalfPrev(SHAPE_EDGE_HALF* half);
// Attaches a half-edge to the vertex at its start point, creating the vertex
// when needed; memFullErr when the vertex pool is exhausted (the half-edge
// stays unattached).
int ShapeMergeVertex(SHAPE* shape, SHAPE_EDGE_HALF* half);
// Detaches what is left in the ring, takes the vertex out of the tree and
// returns it to its pool.
void ShapeVertexFree(SHAPE_VERTEX* vertex);
// Frees the contours of every half-edge in the vertex's ring and clears the
// sorted flag (any change of a ring).
void ShapeVertexRingChanged(SHAPE_VERTEX* vertex);

// Frees one contour (its children stay; the loop's half-edges forget it) and
// grows contourRect by its bounds. Contours are built by the contour code.
void ShapeContourFree(SHAPE_CONTOUR* contour);
// Marks `contour` and every contour above it contourChildSpills (a marked
// contour's are marked already).
void ShapeContourMarkSpills(SHAPE_CONTOUR* contour);
// Frees the whole contour tree; every half-edge forgets its contour and its
// hole link.
void ShapeContourFreeAll(SHAPE* shape);

// ---------------------------------------------------------------------------
// Iteration through the quad tree:
//   QTREE_ITER iter;
//   QTreeIterInit(&iter, &shape->qtree, 0, rect);   // rect null: all nodes
//   while (SHAPE_EDGE* e = ShapeEdgeIterNext(&iter)) ...
// The current item may be removed or freed during the walk, no other one.
// Edge walks recount each node's edgeCount as they go.
SHAPE_EDGE* ShapeEdgeIterNext(QTREE_ITER* iter);
SHAPE_VERTEX* ShapeVertexIterNext(QTREE_ITER* iter);

// ---------------------------------------------------------------------------
// Grid.

void GridPoint(SPOINT* pt);
void GridCurve(CURVE* curve);
// Whether a point lies on the half-twip grid, as every anchor of a shape does.
inline bool PointOnShapeGrid(const SPOINT& p)
{
    return p.x % shapeGrid == 0 && p.y % shapeGrid == 0;
}

// ---------------------------------------------------------------------------
// Style tables.

// The fill (line) of the index without bit 15, or the empty record for 0 or
// an index beyond the table.
void ShapeGetFill(SHAPE* shape, uint16_t index, SHAPE_FILL* out);
void ShapeGetLine(SHAPE* shape, uint16_t index, SHAPE_LINE* out);

inline constexpr int shapeStyleTableFull = -2;   // a table already holds styleMaxIndex styles

// The 1-based index of an equal style, appending a copy when there is none.
// 0 for a record that means no style, and 0 when the table cannot grow;
// then *err (when given) tells why: memFullErr, or shapeStyleTableFull when
// the table holds styleMaxIndex styles (indices above it are markers).
uint16_t ShapeFindFill(SHAPE* shape, const SHAPE_FILL* fill, int* err = nullptr);
uint16_t ShapeFindLine(SHAPE* shape, const SHAPE_LINE* line, int* err = nullptr);
// The index in `to` of fill `index` of `from`, selection bit kept; 0 and
// marker values come back unchanged.
uint16_t ShapeMapFill(SHAPE* from, uint16_t index, SHAPE* to);
// Copies line, side fills and areas and the style bit between edges of one shape.
void ShapeEdgeCopyStyle(const SHAPE_EDGE* from, SHAPE_EDGE* to);
// The same between shapes, mapping the styles into toShape's tables; areas
// are not copied.
void ShapeEdgeCopyStyleDiffShape(SHAPE* fromShape, const SHAPE_EDGE* from, SHAPE* toShape, SHAPE_EDGE* to);

// ---------------------------------------------------------------------------
// Edits and undo records.

// Opens an undo record for the shape's current edit.
int ShapeUndoInit(SHAPE_UNDO* undo, SHAPE* shape);
// Saves the edge's current state into the record and stamps it with the
// record's edit. When the undo pool is exhausted the block comes from the
// heap, so that no changed edge goes unsaved; memFullErr only when the heap
// is exhausted too.
int ShapeUndoSaveEdge(SHAPE_UNDO* undo, SHAPE_EDGE* edge);
// Restores the recorded state as an edit of its own: removes the edges the
// recorded edit stamped and recreates the saved ones (without cutting), and
// puts the style tables back as they were when the record opened, unless an
// edge then left refers to an entry past them (an edit the record did not
// see). memFullErr, after the edges recreated so far, when the edge pool
// runs out.
int ShapeUndoApply(SHAPE_UNDO* undo);
int ShapeUndoFree(SHAPE_UNDO* undo);
// While the query answers true nothing is saved (the undo system installs it).
using ShapeUndoDisabledProc = bool (*)();
void ShapeSetUndoDisabledProc(ShapeUndoDisabledProc proc);
// Closes the current edit: *out receives the area to redraw in twips.
int ShapeCalcUpdate(SHAPE* shape, SRECT* out);
// The rectangle ShapeCalcUpdate would give now, the changes left pending.
void ShapePendingUpdate(SHAPE* shape, SRECT* out);

// ---------------------------------------------------------------------------
// Cubic curve hooks.

int ShapeBezierInvalidate(SHAPE* shape, long n);
int ShapeBezierRevalidate(SHAPE* shape, long n);
