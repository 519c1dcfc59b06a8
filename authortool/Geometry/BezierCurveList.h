// The cubic curves the pen tools drew into a shape, kept beside the shape's
// quadratic edges.
//
// This is the part of the pen tools' curve list the shape code relies on:
// the records, their content and selection operations, the conversion of a
// cubic into quadratic pieces, and the hooks the shape calls after edits.
// The tools extend it with hit tests, connectivity and the rebuild of the
// list from the shape's edges.
//
// Whether a list holds a selected curve is read by the stage's kept
// selection answers: whatever changes it (a curve (de)selected, or copied
// over one in another state, a selected curve added or removed, a list with
// one deleted, a list given to or taken from a shape) ticks the change
// clock (Geometry/ChangeClock.h). The members are public; code that writes
// them directly ticks it itself.
//
// Units: control points, prevBCP, nextBCP and the curve's path are twips;
// shapeStart and shapeEnd are shape units (twips shifted left by 8), as the
// shape's vertices hold them.
#pragma once

#include "Geometry/Path.h"
#include "mivrel/Collections.h"
#include "mivrel/Object.h"

#include <cstdint>
#include <vector>

struct SHAPE;

struct BCP_ENTRY {
    enum : uint16_t {
        bcpSelected = 0x1,
        bcpHandle = 0x4,        // a tangent handle (entries 1 and 2), clear for an anchor
        bcpShowHandles = 0x10,  // on an anchor: its handles are shown and can be hit
        bcpMoved = 0x20,        // moved: the curve's edges must be rebuilt
    };

    SPOINT pt;
    uint16_t flags;
};

// Approximates the cubic pts (anchor, handle, handle, anchor) by 1 to 16
// quadratic curves written to out (room for 16); returns their number.
// Handles within 15/16 twip of the anchors' line give one straight curve.
int BCubicToQuadratic(const SPOINT pts[4], CURVE* out, int tolerance);
// The exact match of a quadratic piece of a curve's path (twips) and a
// shape edge: after both are simplified, equal control points or both
// straight, and equal ends in the same order or crossed.
struct SHAPE_EDGE;
bool BezierPieceMatchesEdge(const CURVE& piece, const SHAPE_EDGE* edge);

class CBezierCurveDef;

// The request and result of a hit test on the curves of a list.
struct tagBezierFindInfo {
    enum : uint16_t {
        findReset = 0x1,            // reset the results first (cleared by the search)
        findSkip = 0x4,             // skip the curve at skipIndex
        findSelectedAnchor = 0x10,  // the selected anchor instead of the point
    };
    enum : int32_t { hitAnchor = 1, hitHandle = 2, hitBody = 3, hitNothing = 4 };

    uint16_t flags = findReset;
    int64_t skipIndex = -1;
    int32_t tolerance = 0;
    SPOINT point = {0, 0};
    int64_t curveIndex = -1;
    int64_t bcpIndex = -1;      // 0 to 3, -1 on a curve body
    int32_t hitKind = hitNothing;
    SPOINT hitPoint = {-1, -1};

    void Reset()
    {
        curveIndex = -1;
        bcpIndex = -1;
        hitKind = hitNothing;
        hitPoint = {-1, -1};
    }
};

// Adds the definition's approximation path to the shape as edges (merged
// with mode 3): each piece shifted into shape units, the chain's first and
// last anchors put exactly on the definition's anchors in shape units when
// they agree in whole twips, every edge with the definition's three styles,
// `index` as its curveId and the style bit when the cubic is straight or the
// shape adds plainly. 0, or the first negative error.
int BezierShapeAddPath(SHAPE* shape, CBezierCurveDef* def, long index);

class CBezierCurveDef : public CObject {
    DECLARE_DYNAMIC(CBezierCurveDef)
public:
    enum : uint16_t {
        curveSelected = 0x1,
        curveInvalid = 0x4,    // its edges must be rebuilt
        curveMatched = 0x8,    // matched to the shape's edges in the last rebuild
        curveMark = 0x10,      // transient mark of traversals
    };
    enum : uint8_t { validPrev = 0x1, validNext = 0x2 };
    static constexpr SCOORD shapePointUnknown = static_cast<SCOORD>(0xF0000000u);
    static constexpr int maxPieces = 16;

    CBezierCurveDef();
    ~CBezierCurveDef() override;
    CBezierCurveDef(const CBezierCurveDef&) = delete;
    CBezierCurveDef& operator=(const CBezierCurveDef&) = delete;

    // Frees the own path when it holds curves and copies `path`; false for null.
    bool AddPath(PATH* path);
    // Copies every field of another definition.
    void Copy(const CBezierCurveDef* from);
    void SetValidPrevBCP(bool valid);
    void SetValidNextBCP(bool valid);
    bool DeletePath();
    PATH* GetPath();   // null when the path holds no curves
    // Converts the four entries into quadratic pieces appended to `path` (the
    // own path for null), emptied first with `reset`. `bounds` (when given)
    // receives the bounds of the anchors, handles and mirrored handles.
    // Nothing unless the curve holds four entries. Returns 0.
    int BuildPathFromBCP(PATH* path, SRECT* bounds, int8_t reset, int tolerance);
    void SelectCurve(int8_t select);
    bool IsCurveSelected() const;
    bool SelectCurveBCP(long i, int8_t select);
    bool IsCurveBCPSelected(long i) const;
    SPOINT* GetCurveBCP(long i);   // null outside the entries set
    bool IsCurveInvalid() const;
    // Starts the curve anew from four points: handles marked, anchors
    // deselected, prevBCP and nextBCP its anchors; false for null.
    bool SetNewCurveBCPS(const SPOINT* pts);
    bool GetNewCurveBCPS(SPOINT* out) const;

    int64_t bcpCount = 0;
    BCP_ENTRY bcps[4] = {};
    PATH path;
    SPOINT shapeStart = {shapePointUnknown, shapePointUnknown};
    SPOINT shapeEnd = {shapePointUnknown, shapePointUnknown};
    SPOINT prevBCP = {0, 0};
    SPOINT nextBCP = {0, 0};
    uint8_t validBCPs = 0;
    uint8_t startsAtAnchor0 = 0;
    uint8_t startsAtAnchor3 = 0;
    int64_t creationAge = -1;
    uint16_t curveFlags = 0;
    uint16_t lineStyle = 1;
    uint16_t fillStyle0 = 0;
    uint16_t fillStyle1 = 0;
};

class CBezierCurveList : public CObject {
    DECLARE_DYNAMIC(CBezierCurveList)
public:
    enum : uint8_t {
        listInvalid = 0x1,      // must be rebuilt from the shape
        listInvalidOdd = 0x2,   // the last invalidation was of odd mode
        listKeepUnmatched = 0x4,
    };

    CBezierCurveList() = default;
    ~CBezierCurveList() override;
    CBezierCurveList(const CBezierCurveList&) = delete;
    CBezierCurveList& operator=(const CBezierCurveList&) = delete;

    // Content. Indices outside the list give 0, false or null.
    long GetNumCurves() const { return static_cast<long>(curves.size()); }
    CBezierCurveDef* GetCurveSegment(long i) const;
    CBezierCurveDef* GetCurrentBezierCurve() const;
    // Takes ownership; -1 or an index beyond the end appends. False for null.
    bool InsertBezierCurveAt(CBezierCurveDef* def, long i);
    bool DeleteBezierCurveAt(long i);
    bool DeleteAllBezierCurves();
    // Replaces the curves by deep copies of `from`'s, taking its shape, its
    // invalidation bits and its two pen flags.
    void Copy(const CBezierCurveList* from);
    void AppendBezierCurveList(const CBezierCurveList* from);
    // Transforms every entry, handle point and path; shapeStart and shapeEnd
    // with the translation scaled into shape units.
    void Transform(const MATRIX* m);

    // Building while drawing.
    bool AddPoint(SPOINT p, int8_t isHandle, const SPOINT* handle);
    bool AddPath(PATH* path);
    bool AddPathWithStyle(PATH* path, uint16_t line, uint16_t fill0, uint16_t fill1);

    // Anchors and handles.
    SPOINT* GetAnchorBCP(long curve, long bcp) const;
    SPOINT* GetTangentBCP(long curve, long bcp) const;

    // Selection.
    bool IsCurveSelected(long i) const;
    void SelectAllCurveSegments(int8_t select);
    void SelectAllCurveBCPS(int8_t select);
    bool AreAnyCurvesSelected() const;

    // Shape synchronisation.
    void InvalidateEachBCPCurve(int8_t on);
    int InvalidateCurveList(long mode);
    // Nothing when the list is not marked. A negative mode (or no shape)
    // only drops the mark; otherwise the list is rebuilt from the shape's
    // edges (RebuildFromEdges) and the answer is true.
    bool RevalidateCurveList(long mode, SHAPE* shape, int8_t unused);
    // Matches every curve piece by piece against the shape's edges (each
    // edge claimed once); curves that lost an edge go, every edge left over
    // becomes a curve of its own (its quadratic raised exactly to a cubic).
    // The list's owner becomes `shape`. True when curves went or came.
    bool CreateCubicCurvesFromScene(SHAPE* shape);
    // Every edge names the curve whose piece it matches (-1 for none).
    bool RevalidateCurveConnectivity(SHAPE* shape);
    // Where a selected anchor sits on a vertex, every curve end there is
    // selected too (never deselects).
    bool SyncSharedAnchorSelection();
    // The shape split the edge `whole` (shape units) into `first` and
    // `second`: the curve holding it is divided at the split point into two
    // selected curves. Edges of 40 twips or less are not split.
    void SplitAt(CURVE* whole, CURVE* first, CURVE* second);
    // Removes from the shape, for each piece of curve i's path, the first
    // edge that matches the piece exactly (either direction); true when one
    // was removed. The removed edges go back to their pool.
    bool RemoveEdgesForCurve(long i, SHAPE* target);
    // The vertex of the owner shape nearest to pt (shape units) within
    // radius; for each half-edge leaving it whose edge's curveId names a
    // curve of the list starting (0) or ending (3) there, the curve's index
    // and end kind, at most max entries. Returns the number of entries.
    // A curve's anchor is on the vertex when it is where the shape last saw
    // it (shapeStart, shapeEnd) or, when unknown, its twips in shape units.
    int FindConnections(const SPOINT* pt, int* indices, int* ends, int max, int radius) const;

    // Hit tests (twips). An anchor wins over a handle within the tolerance,
    // a handle over a curve body; true when something was hit.
    bool FindBezierPoints(tagBezierFindInfo* info) const;
    // The curve whose anchor or body is at p, -1 for a handle or nothing.
    long GetCurveIndexFromPt(const SPOINT* p, int tolerance) const;
    // Whether p (away from q) hits an open end of a path.
    bool IsCurveRangeClosed(const SPOINT* p, int tolerance, const SPOINT* q, long* index, SPOINT* hit) const;

    // Connectivity through the shape's vertices: the one other curve at
    // curve i's end (Next) or start (Prev), -1 unless exactly two curve ends
    // meet there; `end` receives the anchor (0 or 3) at which it touches.
    long GetNextSharedCurveIndex(long i, long* end) const;
    long GetPrevSharedCurveIndex(long i, long* end) const;
    long GetOtherConnectedCurveIndex(long i, long next, long* end) const;
    // The chain of curves through `start`, in path order; its size.
    long GetListOfConnectedCurves(long start, long ignored, CDWordArray& out, int8_t forward, int8_t noBacktrack,
                                  int8_t append);
    bool FindStartAnchor(SPOINT* p, int& index) const;
    bool FindStartAnchorOfConnectedList(SPOINT& a, int& aIndex, SPOINT& b, int& bIndex) const;
    // The longest chain from `curve` entered at p, preferring the straightest
    // continuation; entries index + 1 forward, -(index + 1) backward.
    long GetBestListOfConnectedCurves(SPOINT p, int curve, CDWordArray& out);

    // Creation history of the pen.
    long GetNewestCreatedCurveIndex() const;
    bool NewestCreatedCurveWasDeleted() const { return newestCreatedCurveWasDeleted; }
    bool SetNewestCreatedCurveWasDeleted(int8_t on);

    // Selection of listed curves and by rectangle (twips).
    void SelectCurveSegmentsInList(const CDWordArray& list, int8_t select);
    bool AreCurvesInSegmentListSelected(const CDWordArray& list, int8_t any) const;
    bool SelectCurvesAndBCPSinRect(const SRECT* rect, int8_t select, SHAPE* ignored, int8_t toggle);
    // The number of curves, then per curve one 0 or 1 per set point.
    long GetSelectedCurvesAndBCPS(std::vector<unsigned>& out) const;
    // Applies such a vector when it is for this many curves; a vector too
    // short for the list throws std::out_of_range.
    bool SetSelectedCurvesAndBCPS(const std::vector<unsigned>& in);
    void SelectionBounds(SRECT* r, const MATRIX* m) const;
    bool HasBCPSelected() const { return false; }
    bool SyncSelectionWithScene(int8_t) { return true; }

    // Edits through the curves. The selected curves' set points move by the
    // matrix (an undo copy of the list is recorded) and their edges are
    // rebuilt.
    bool TransformBezierPoints(const MATRIX* m, SHAPE* ignored, int8_t unused);
    // Rebuilds the edges of every moved or invalid curve; true when one was.
    // Each takes the styles its edges carry when they go, and an area the
    // moved curves enclose keeps its fill where older edges now cut it.
    bool UpdateShapeForInvalidCurves();
    // Deletes the anchor at `anchor` (every selected anchor for null),
    // joining the two curves that met there; the deleted points go to
    // `deleted`. False when nothing was deleted.
    bool DeleteAnchors(const SPOINT* anchor, std::vector<SPOINT>* deleted);

    std::vector<CBezierCurveDef*> curves;   // owned
    SHAPE* shape = nullptr;                 // not owned
    // Set while a curve's edges are being added (BezierShapeAddPath): the
    // splits those merges report leave the curves as they are, so that no
    // curve goes while its edges are still being added; the next rebuild
    // matches them again.
    bool ignoreSplits = false;
    uint8_t listFlags = 0;
    bool newestCreatedCurveWasDeleted = false;
    bool penPathOpen = false;

private:
    void RemoveAt(long i);
    // UpdateShapeForInvalidCurves; with takeStyles false the curves keep
    // the styles they carry.
    bool RebuildInvalidCurves(bool takeStyles);
    int32_t BestChainSearch(int curve, SPOINT p, CDWordArray& path, CDWordArray& best, int& deadEnds,
                            const std::vector<uint8_t>* visited);
};
