// Snapping of dragged points: candidates near the target (guides, grid,
// object centres and bounds, shape vertices, edge points and midpoints,
// crossings with guide and grid lines, alignments) are ranked by kind, and a
// stronger kind beats a nearer weaker one (rank 1 strongest, 15 none). Keys
// held while dragging override the document's settings: G turns all
// snapping off, X and C each flip pixel snapping, Y and U snap align, Shift
// constrains. Also the constraints (45-degree directions, squares) and
// pixel snapping (SnapRecord, ObjectStore/DrawContext.h).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "ObjectStore/DrawContext.h"
#include "playerengine/Geometry.h"

class CPicObj;
class CPicShape;
class CSketchView;
class CUndoTransaction;
class CDocumentPage;
struct PATH;
struct SHAPE;
struct SHAPE_VERTEX;

struct SNAP_CONTEXT {
    SPOINT target;
    int snapDistance;
    int frameNumber;
    int bestDistance;
    SPOINT bestPoint;
    int bestRank;
    int axisDistanceX;
    int axisDistanceY;
    SPOINT axisPoint;
    int axisRankX;
    int axisRankY;
    SHAPE_VERTEX* draggedVertex;
    bool skipSelected;
    bool onlySelected;
    bool skipRectCentre;
};

enum : int {
    kSnapRankGuide = 1,
    kSnapRankCentre = 2,
    kSnapRankVertex = 3,
    kSnapRankAxisCurve = 4,
    kSnapRankMidpoint = 5,
    kSnapRankEdge = 6,
    kSnapRankAlign = 7,
    kSnapRankNeighbourMid = 8,
    kSnapRankNeighbourAxis = 9,
    kSnapRankNeighbourLine = 10,
    kSnapRankGrid = 11,
    kSnapRankNone = 15,
    kSnapRankForced = 256,
};

void SnapInit(SNAP_CONTEXT* context, SPOINT* target, int distance);
bool SnapTestPoint(SNAP_CONTEXT* context, int rank, SPOINT* point);
void SnapTestAxis(SNAP_CONTEXT* context, int rank, SPOINT* point);
void SnapTestRect(SNAP_CONTEXT* context, int rank, SRECT* rect);
void SnapTestAxisCurve(SNAP_CONTEXT* context, int rank, CURVE* curve);
void SnapTestShape(SNAP_CONTEXT* context, SHAPE* shape, MATRIX* toTarget);
void SnapTestObject(SNAP_CONTEXT* context, CPicObj* object);
// Whether SnapTestObject passes over objects whose bounds lie out of the
// snap distance, and SnapTestShape a drawing's vertices out of it (on by
// default; off, everything is asked, as a check of the culling does).
void SnapSetFarObjectCulling(bool on);
// What a drag that leaves the document as it is until it ends (the live
// stage's drag) snaps to, gathered once instead of at every move: the
// objects of the frames SnapTestView walks, in its order, with their
// centres and bounds, and each frame's drawing with the bounds of all its
// points. Gathered again when the document changed (a step done or undone,
// or a change the change clock counts: objects added or taken, selection),
// the page, the frame or the active layer changed.
class SnapGatheredTargets
{
public:
    // Gathers the view's targets unless those held still stand for it;
    // true when it gathered them.
    bool Refresh(CSketchView* view);
    void Clear();
    bool Holds(CSketchView* view) const;
    // The drag's own work on a move since the targets were gathered (the
    // move measured by the selection's panels, there and back, which the
    // change clock counts) left the document as it was: the targets held
    // go on standing for the view. Nothing when anything but the clock
    // moved, or while SnapSetGatheredKeptThroughMoves is off.
    void KeepThroughOwnMove(CSketchView* view);

    struct Object {
        CPicObj* object;
        SPOINT centre;
        SRECT bounds;   // empty: asked as SnapTestObject asks it
        bool centred = true; // false: no centre is offered
    };
    struct Frame {
        CPicShape* frame;
        SRECT reach;    // twips: every vertex, anchor and control point within
        bool hasPoints;
        uint32_t firstObject;
        uint32_t objectCount;
    };
    std::vector<Object> objects;
    // Classic tweens' key objects at in-betweens of the active frame, where
    // they are shown there (the frames' walk passes over such spans).
    std::vector<Object> keysInBetween;
    std::vector<Frame> frames;
    // The frames met, in the walk's order (those a gathering of the view's
    // snap-align targets meets).
    std::vector<CPicShape*> FramesMet() const;
    // The parts of the frames' drawings, in twips with a twip to spare
    // either way: each edge's anchors and control point, each vertex on no
    // edge; and a grid of cells over them naming the parts each cell meets
    // (a part meeting many cells is in `wideParts` instead).
    struct Part {
        SRECT rect;
        uint32_t frame;
    };
    std::vector<Part> parts;
    struct PartGrid {
        SRECT area{};
        int columns = 0;
        int rows = 0;
        int64_t cellWidth = 1;
        int64_t cellHeight = 1;
        std::vector<uint32_t> starts;    // per cell, its first entry (and the end)
        std::vector<uint32_t> entries;   // parts, cell by cell
        std::vector<uint32_t> wideParts;
    };
    // The grid with the parts it was made over and, per frame, the frame
    // and its drawing's edge stamp then. A later gathering (a later drag's)
    // meeting the same frames in the same order takes it again: the
    // drawings changed since are in `looseFrames`, asked whenever their
    // whole reach is near.
    struct PartIndex {
        std::vector<Part> parts;
        PartGrid grid;
        std::vector<const CPicShape*> frames;
        std::vector<std::array<uint64_t, 6>> stamps;
    };
    const PartIndex* Index() const { return m_index.get(); }
    std::vector<uint32_t> looseFrames;
    // Per frame: the query that last found one of its parts in reach.
    std::vector<uint32_t> frameNear;
    uint32_t nearQuery = 0;
    // A query over the targets: the parts' grid is made at the second
    // after gathering (the first asks the drawings whose whole reach is
    // near, as making the grid for one query would cost more), or at
    // gathering while SnapSetIndexesGatheredPartsAtSecondQuery is off.
    void Queried();
    bool PartsIndexed() const { return m_partsIndexed; }
    // The drawings the last gathering walked; the others' parts and reach
    // were taken from what an earlier gathering for the view kept of them
    // (an earlier drag's too).
    uint32_t DrawingsWalked() const { return m_drawingsWalked; }
    // Whether the parts' grid was taken from an earlier gathering.
    bool IndexTakenAgain() const { return m_indexTakenAgain; }
    // Makes the parts' grid now (the gathering after a press, in idle time).
    void IndexPartsNow();

private:
    void IndexParts();
    bool TakeKeptIndex();
    std::shared_ptr<const PartIndex> m_index;
    std::vector<std::array<uint64_t, 6>> m_frameStamps;
    bool m_indexTakenAgain = false;
    uint32_t m_drawingsWalked = 0;
    bool m_partsIndexed = false;
    uint32_t m_queries = 0;
    struct State {
        CSketchView* view = nullptr;
        uint64_t clock = 0;
        CDocumentPage* page = nullptr;
        CUndoTransaction* undo = nullptr;
        CUndoTransaction* redo = nullptr;
        const void* layer = nullptr;
        int frame = -1;
        bool operator==(const State&) const = default;
    };
    static State StateOf(CSketchView* view);
    State m_state;
    bool m_held = false;
};
// SnapTestView over gathered targets that still stand for the view (else,
// or while a vertex is dragged, the far-object culling is off or only the
// selection is asked, it walks the frames as SnapTestView does).
void SnapTestViewGathered(SNAP_CONTEXT* context, CSketchView* view, SnapGatheredTargets* gathered);
// Whether drags use gathered targets (on by default; off, every move walks
// the frames, as a check of the gathered targets does).
void SnapSetGatheredTargets(bool on);
bool SnapGatheredTargetsOn();
// Whether SnapTestViewGathered asks a frame's drawing only when one of its
// gathered parts (an edge, a vertex) lies within reach, found through their
// grid (on by default; off, every drawing whose whole reach is near is
// asked, as a check of the parts does).
void SnapSetGatheredPartCulling(bool on);
// Whether a drag's gathered targets stand through the drag's own moves
// (SnapGatheredTargets::KeepThroughOwnMove; on by default); off, they are
// gathered again at each move the change clock moved in.
void SnapSetGatheredKeptThroughMoves(bool on);
// Whether the gathered parts' grid is made at the second query (on by
// default) or at gathering (off).
void SnapSetIndexesGatheredPartsAtSecondQuery(bool on);
// Whether a gathering whose frames are those an earlier gathering's parts'
// grid was made for, in the same order, with few of their drawings changed
// since, takes that grid again (on by default), and whether the gathering
// after a press makes the grid when none is to be taken; off, each
// gathering's grid is made anew at its second query.
void SnapSetKeepsPartIndex(bool on);
// Whether a gathering takes each unchanged frame's drawing (by its edge
// stamp) from what the last gathering kept of it (on by default); off,
// every drawing is walked.
void SnapSetKeepsGatheredDrawings(bool on);
// Whether a gathering walks the drawings it must walk on helper threads
// beside its own when there are `from` of them or more (on, from 512, by
// default); off, it meets and walks the frames one by one on its own.
void SnapSetWalksDrawingsOnHelpers(bool on, std::size_t from = 512);
// A press of the selection arrow on a view queues, for the next idle time,
// a gathering of the view's snap targets whose only lasting work is the
// kept drawings it leaves (SnapKeepDrawingsOf), made while the press still
// holds the view (not after a click): the press's drag, if one follows,
// then walks at its first move only the drawings changed since (the
// lift's), as a later drag does. Nothing while the gathered targets or the
// keeping of drawings are off, or while neither snapping nor snap align
// is on.
void SnapGatherAfterPress(CSketchView* view);
// Brings the kept drawings up to date for the view as a gathering for it
// leaves them (nothing while the gathered targets or the keeping are off).
void SnapKeepDrawingsOf(CSketchView* view);
// Whether a press queues that gathering (on by default; off, the first
// drag of a view walks every drawing at its first move).
void SnapSetGathersAfterPress(bool on);
bool SnapGathersAfterPress();
// Forgets the kept drawings, as a process starting does: the next
// gathering walks every drawing.
void SnapForgetKeptDrawings();
// The drawings every gathering of the process has walked (benchmarks count
// a move's).
uint64_t SnapDrawingsWalkedInAll();
void SnapTestGrid(SNAP_CONTEXT* context, CSketchView* view);
void SnapTestGuides(SNAP_CONTEXT* context, CSketchView* view);
void SnapTestView(SNAP_CONTEXT* context, CSketchView* view);
void SnapTestSmoothVertex(SNAP_CONTEXT* context, SHAPE_VERTEX* vertex);

bool SnapShapeVertex(SHAPE* shape, SHAPE_VERTEX* vertex, SPOINT* point, CSketchView* view, int distance);
// Snaps the path's anchors in place (control points are left alone and not
// offered); each point meets the snapped positions of the earlier ones.
void SnapPath(PATH* path, CSketchView* view, int distance);
void SnapBounds(SRECT* rect, CSketchView* view, int distance);
SPOINT DoSnap(unsigned short handleCode, SPOINT point, SPOINT* reference, SPOINT* anchor, SNAP_CONTEXT* context,
              CSketchView* view, int sizeX, int sizeY, CPicObj* object, signed char skipSelected);

bool SnapOn();
bool SnapOnGrid();
bool SnapOnObjects();
bool DoPixelSnapping(CSketchView* view);
bool ShowPixelGrid(const CSketchView* view);
bool DoSnapAlign(CSketchView* view);
bool ShowSnapAlignGuides(CSketchView* view);
bool ConstrainKeyIsDown();

void ConstrainPoint45(const SPOINT* origin, const SPOINT* point, SPOINT* result);
SRECT ConstrainSquare(const SPOINT* corner, const SPOINT* point);

// Each object of the frames the view walks snaps the record.
void SnapToObjects(CSketchView* view, SnapRecord* record, signed char selectedOnly);
// Rounds each coordinate to a multiple of the pixel size (halves away from
// zero), then with `toCentre` 10 twips back towards where it was. A pixel
// size of 0 or less leaves the point as it is.
void SnapToPixel(signed char toCentre, int pixelSize, SPOINT* in, SPOINT* out);
