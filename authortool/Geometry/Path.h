// Paths and polygons: the working form of outlines between the geometry code
// and its callers.
//
// Units: coordinates are 32-bit signed integers, twips unless a caller
// shifts them (no path operation interprets units). Angles are 16.16
// degrees from +x towards +y; the stage's y axis points down, so 90 degrees
// points straight down.
//
// A PATH is an ordered run of points, each an anchor (on the outline) or a
// control point (off it), read as a chain of quadratic curves:
//  - anchor, anchor: a straight segment;
//  - anchor, control, anchor: one quadratic curve;
//  - two consecutive control points have an implied on-curve midpoint
//    between them, so n control points between two anchors give n curves.
// A path is open: a closed outline repeats its first point at its end.
// PathAddPoint drops an anchor that repeats the last anchor.
//
// A PATH may carry a cached curve index (PATH_TREE) for repeated
// containment queries. The index is a snapshot: appending, copying into,
// transforming or shifting a path keeps it as it is, so a caller that
// changes a cached path flushes the index first. While it exists, the
// path's bounds come from the index. Every operation that empties a path
// drops the index.
//
// POLYGON is a plain growable array of points (sampled strokes, flattened
// paths).
//
// Results: allocating operations return 0 or the allocator's negative code
// (memFullErr) and leave the record as it was; nothing throws.
#pragma once

#include "Geometry/QTree.h"

struct PATH_POINT {
    SPOINT pt;
    int8_t isControl;    // 1 for a control point, 0 for an anchor
    int8_t joinPoint;    // nonzero: the anchor is a multiple join point of its stroke
};

// One curve of the cached index, chained through the quad-tree cell's list 0.
struct PATH_TREE_NODE {
    PATH_TREE_NODE* next;
    CURVE curve;
};

struct PATH_TREE {
    SRECT bounds;              // all points (control points included) when built
    QTREE qtree;
    PATH_TREE_NODE* nodes;     // room for nPoints + 1 nodes; one per curve used
    int32_t nCurves;
};

struct PATH {
    PATH_POINT* points = nullptr;
    PATH_TREE* tree = nullptr;
    int32_t nPoints = 0;
    int32_t capacity = 0;

    PATH() = default;
    ~PATH();
    PATH(const PATH&) = delete;
    PATH& operator=(const PATH&) = delete;
};

// Iteration state over one path; several steppers may walk a path at once.
struct PATH_STEPPER {
    PATH* path;
    SPOINT pt;         // where the next curve starts
    int32_t index;     // the point the next step examines
    int32_t nCurves;   // curves yielded so far
};

struct POLYGON {
    SPOINT* points = nullptr;
    int32_t nPoints = 0;
    int32_t capacity = 0;

    POLYGON() = default;
    ~POLYGON();
    // Allocates the source's capacity and copies its points; an allocation
    // failure leaves the polygon empty.
    POLYGON(const POLYGON& other);
    POLYGON& operator=(const POLYGON& other);
};

// ---------------------------------------------------------------------------
// Paths.

void PathInit(PATH* path);                 // zero the record (frees nothing)
void PathFree(PATH* path);                 // free points and index, zero the record
int PathFlushTree(PATH* path);             // drop the cached index; 0
// Appends one point. The array grows by sizeHint on an empty path (when at
// least 1), else by max(32, nPoints / 4). An anchor equal to the last
// point, itself an anchor, is dropped (result 0).
int PathAddPoint(PATH* path, const SPOINT* pt, int8_t isControl, int8_t joinPoint, int sizeHint);
// Appends start anchor (join bit 0 of the curve's userFlags), the control
// point unless straight, and the end anchor (join bit 1).
int PathAddCurve(PATH* path, const CURVE* curve, int sizeHint);
// Appends a cubic (start, control, control, end) as at most 12 quadratic
// curves; failures skip the failing curve; always 0.
int PathAddCubic(PATH* path, const SPOINT cubic[4]);
int PathCopy(PATH* from, PATH* to);
int PathAppend(PATH* to, PATH* from);
void PathTransform(PATH* path, const MATRIX* m);
void PathShift(PATH* path, int bits);
// The index's bounds when cached, else the union of all points; empty path: empty rectangle.
void PathBounds(PATH* path, SRECT* out);
// Tight bounds of the path's curves after transformation by m.
void PathXBounds(PATH* path, const MATRIX* m, SRECT* out);
void PathInitStepper(PATH* path, PATH_STEPPER* stepper);
// 1 with the next curve in *out, 0 at the end.
int8_t PathStep(PATH_STEPPER* stepper, CURVE* out);
uint32_t PathLength(PATH* path);
int32_t PathNCurves(PATH* path);
int PathCacheTree(PATH* path);
// The implied midpoint of two control points, safe from overflow.
void PathMidpoint(const SPOINT* a, const SPOINT* b, SPOINT* out);

// ---------------------------------------------------------------------------
// Polygons.

void PolyInit(POLYGON* poly);
void PolyFree(POLYGON* poly);
int PolyAddPoint(POLYGON* poly, const SPOINT* pt);   // drops a repeat of the last point
int8_t PolyEqual(const POLYGON* a, const POLYGON* b);
int PolyBounds(const POLYGON* poly, SRECT* out);
void PolyTransform(POLYGON* poly, const MATRIX* m);
void PolyShift(POLYGON* poly, int bits);
// The (empty) polygon receives exactly nPoints positions, flags dropped.
int PathToPolygon(PATH* path, POLYGON* poly);
// Appends every polygon point as an anchor; stops at the first error.
int PathFromPolygon(PATH* path, const POLYGON* poly);

// ---------------------------------------------------------------------------
// Containment. Inside is decided by the even-odd rule over the path's
// curves plus one implicit closing segment from its first to its last point.

enum : int {
    pathOutside = 1,   // no crossing, the item lies outside
    pathInside = 2,    // no crossing, the item lies inside
    pathCrossing = 3,  // the item crosses the outline (or the outlines enclose each other partly)
};

int8_t PathPointIn(PATH* path, const SPOINT* pt);   // 1 inside, 0 outside
int PathCurveIn(PATH* path, const CURVE* curve);
// The rectangle, carried through m when given, against the path.
int PathRectIn(PATH* path, const SRECT* r, const MATRIX* m);
int PathPathIn(PATH* outer, PATH* inner);

// ---------------------------------------------------------------------------
// Builders of primitive outlines. The Make builders empty the path first;
// the Append builders add to it. Every point has join flag 0.

int PathMakeRect(PATH* path, const SRECT* r);
// The ellipse inscribed in r: one anchor, eight control points, the anchor again.
int PathMakeCircle(PATH* path, const SRECT* r);
// An arc of the ellipse inscribed in r, from startAngle through sweep
// (16.16 degrees, signed); only control points between the two end anchors.
int PathAppendArc(PATH* path, const SRECT* r, SFIXED startAngle, SFIXED sweep);
// The outline of an oval primitive: the arc alone, a pie (closePath) or a
// ring segment (closePath with innerRatio above 0 and sweep below 360).
int PathMakePieShape(PATH* path, const SRECT* r, int8_t closePath, SFIXED startAngle, SFIXED sweep,
                     double innerRatio);
// A circular arc about centre from `from` to `to` by falling angle; nothing
// for a sweep of 1 degree or less or above 180 degrees.
int PathAppendCurve(PATH* path, const SPOINT* from, const SPOINT* to, const SPOINT* centre);
// The same arc traversed from `to` to `from`.
int PathAppendInvCurve(PATH* path, const SPOINT* from, const SPOINT* to, const SPOINT* centre);
int PathMakeRoundRect(PATH* path, const SRECT* r, SCOORD radius);
// Four signed radii: a negative radius makes a concave notch.
int PathMake4RoundRect(PATH* path, const SRECT* r, SCOORD topLeft, SCOORD bottomLeft, SCOORD topRight,
                       SCOORD bottomRight);
