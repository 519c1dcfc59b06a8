// The cubic curves the pen tools drew into a shape, kept beside the shape's
// quadratic edges.
//
// This is the part of the pen tools' curve list the shape code relies on:
// the records, their content and selection operations, the conversion of a
// cubic into quadratic pieces, and the hooks the shape calls after edits.
// The tools extend it with hit tests, connectivity and the rebuild of the
// list from the shape's edges.
//
// Units: control points, prevBCP, nextBCP and the curve's path are twips;
// shapeStart and shapeEnd are shape units (twips shifted left by 8), as the
// shape's vertices hold them.
#pragma once

#include "Geometry/Path.h"
#include "mivrel/Object.h"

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
    // The least rebuild until the pen tools keep their own: a definition
    // stays when every piece of its path is still an edge (those edges get
    // its new index as curveId; a definition without a path stays as it is),
    // the others go; every edge left over becomes one definition of its own,
    // its quadratic raised to a cubic, with the edge's styles, selection and
    // the new index as the edge's curveId. The list's owner becomes `shape`.
    void RebuildFromEdges(SHAPE* shape);
    // The pen tools follow an edge split with their cubic; this list keeps
    // its curves whole.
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

    std::vector<CBezierCurveDef*> curves;   // owned
    SHAPE* shape = nullptr;                 // not owned
    uint8_t listFlags = 0;
    bool newestCreatedCurveWasDeleted = false;
    bool penPathOpen = false;

private:
    void RemoveAt(long i);
};
