// The curve commands of a shape: Smooth rounds the junctions of two cubic
// curves, Straighten flattens nearly straight cubics, Optimize redraws
// chains of edges with fewer curves (recognising figures and arcs); with the
// selection of edges from curves and the move of curves between shapes.
//
// Smooth and Straighten work on the shape's list of cubic curves (created
// and rebuilt from the edges when the shape has none) and push their results
// back into the edges; Optimize works on the edges and records the cubics it
// fits in the list. Cubic points are twips, shape edges shape units.
// Nothing here reports a failure: what cannot be handled stays as it was.
#pragma once

#include "Geometry/PathFit.h"
#include "playerengine/Geometry.h"

#include <cstdint>
#include <vector>

class CBezierCurveList;
struct SHAPE;

// One pending change of a curve's points.
struct CurveIdxRec {
    int64_t index;
    SPOINT points[4];
};

// The number of cubic curves of the shape (0 for none); a shape without a
// list gets one, rebuilt from its edges.
int64_t GetNumBezierCurve(SHAPE* shape);

// Selects the edges (stroke and both sides) of every selected cubic curve
// and the contours on both sides.
void SelectShapeFromBezier(SHAPE* shape);

// Moves the curves with a selected end anchor, with their edges, from one
// shape into another (styles mapped, the destination's list created on
// demand). Returns the number of curves in the source list.
int64_t ShapeSelectFromBezier(SHAPE* from, SHAPE* to);

// Rounds the junctions where exactly two curves meet: `strength` 0 to 100
// sets how much of each curve is cut off, the junction angle (degrees, 0 to
// 180) must be below maxAngle (at most 175), or below 175 and above minAngle.
void SmoothShape(SHAPE* shape, int strength, double maxAngle, double minAngle, bool selectedOnly);

// Makes nearly straight curves straight: at strength 100 every curve; else
// those whose anchors, or whose handles' distances from the chord added,
// are within 10 * strength + 50 twips (20 * strength - 450 above 50).
void StraightenShape(SHAPE* shape, int strength, bool selectedOnly);

// Redraws chains of edges (runs through vertices of two edges of one line
// style) with fewer curves; `smoothing` 0 to 100, 0 does nothing. With
// selectedCurvesOnly, chains whose curve is not selected keep their curves;
// without allEdges only chains through selected edges are visited. `count`
// (may be null) grows by the number of cubics fitted and of edges of
// recognised figures and arcs.
void OptimizeShape(SHAPE* shape, int smoothing, bool selectedCurvesOnly, bool allEdges, int* count);

// The settings of one quick refit (Smooth or Straighten of the menu and of
// the arrow tool), stronger as the same command is repeated.
enum RefitMode : int { kRefitSmooth = 0, kRefitStraighten = 1 };
struct RefitSettings {
    PATH_SMOOTH_INFO info;   // curveSpan / 4 also bounds the chords of the flattening
    uint32_t fitError;       // figures and arcs
    uint32_t trimError;      // loose ends; 0 trims nothing
};
// The settings of a mode for the repeat count (0 for the first press, 2 and
// above alike) and the view's pixel size in twips.
RefitSettings RefitSettingsFor(int mode, int repeat, int pixelSize);

// Refits the chains of selected edges (every chain with allEdges): loose
// ends within the trim error go, then each chain (runs through vertices of
// two edges of one line style) is flattened and redrawn as a figure (closed
// or free-standing chains only), a quarter or half arc, or a smoothed path.
// Chains hanging from other edges keep their end points exactly. The new
// edges keep the chain's styles and selection. `tolerance` is the view
// tolerance, `pixelSize` the pixel size (twips). The counts (may be null)
// grow by the edges taken and the edges made; true when a chain was redrawn.
bool RefitShape(SHAPE* shape, const RefitSettings& settings, int tolerance, int pixelSize, bool allEdges,
                int* edgesBefore, int* edgesAfter);

// Records new points for curve `index`: a curve already recorded (cut at its
// other end) takes the new points of the end that changed now.
void InsertReplaceCurve(CBezierCurveList* list, std::vector<CurveIdxRec>& records, long index, const SPOINT* points);
// Applies the records: the edges of every recorded curve leave the shape,
// then each curve takes its new points, rebuilds its path and enters the
// shape again as edges.
void ReplaceOldCurvelist(SHAPE* shape, CBezierCurveList* list, const std::vector<CurveIdxRec>& records);

// Snaps a point in twips to the shape grid.
void GridBezierPoint(SPOINT* pt);
// Snaps the last three points of the first half of a split cubic and the
// two handles of the second, and starts the second where the first ends.
void AlignPointsToGrid(SPOINT* first, SPOINT* second);
