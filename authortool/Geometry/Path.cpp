/*
 * Stores outlines as growable point arrays and turns them back into quadratic curves on demand.
 * Points enter a path one at a time through PathAddPoint, which the curve, cubic and polygon
 * conversions share, while copying and appending resize the array to an exact fit. Reading goes
 * through PathInitStepper and PathStep; length, curve count, transformed bounds and index building
 * all rely on them, so the meaning of a run of points is decided in one place. PathCacheTree hangs
 * an index of those curves on the path, and edits to the points do not refresh it, so
 * PathFlushTree has to come before a rebuild. Polygons follow the same growth scheme with bare
 * positions and no index.
 */
#include "Geometry/Path.h"

#include "Geometry/Curve.h"
#include "Geometry/Memory.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

constexpr int pathGrowMin = 32;           // growth of a small path or polygon
constexpr int pathCubicPieces = 12;       // quadratic pieces of one appended cubic
constexpr SCOORD pathCubicAccuracy = 32;  // in coordinates scaled by 16
constexpr int pathCubicScaleBits = 4;

long PathBytes(long n)
{
    return n * static_cast<long>(sizeof(PATH_POINT));
}

// Pushes a node at the head of list 0 of the deepest cell for `r`, splitting
// cells down to the tree's depth (the path index never moves items, so a
// cell may be marked split as soon as it is reached).
int PathTreeInsert(QTREE* tree, PATH_TREE_NODE* node, const SRECT* r)
{
    QTREE_NODE* cell = QTreeFind(tree, r, 1);
    // With depth 3 a cell at level 1 may still be split (2 < 3), one at level 2 may not. Each
    // split is followed by a new search, which can now reach a smaller cell.
    while (cell && cell->level + 1 < tree->depth && !(cell->flags & QTREE_NODE::nodeSplit)) {
        cell->flags |= QTREE_NODE::nodeSplit;
        QTREE_NODE* deeper = QTreeFind(tree, r, 1);
        // The search came back to the cell just split, so the node stays at this level; without
        // this exit nothing further would be gained by looking again.
        if (deeper == cell)
            break;
        cell = deeper;
    }
    if (!cell)
        return memFullErr;
    node->next = static_cast<PATH_TREE_NODE*>(cell->list[0]);
    cell->list[0] = node;
    return 0;
}

} // namespace

PATH::~PATH()
{
    PathFree(this);
}

void PathInit(PATH* path)
{
    path->points = nullptr;
    path->tree = nullptr;
    path->nPoints = 0;
    path->capacity = 0;
}

void PathFree(PATH* path)
{
    // A capacity of 0 means the path owns no array. The index must go before PathInit, which would
    // overwrite the only pointer to it.
    if (path->capacity != 0)
        SFree(path->points);
    PathFlushTree(path);
    PathInit(path);
}

int PathFlushTree(PATH* path)
{
    PATH_TREE* tree = path->tree;
    if (!tree)
        return 0;
    // Detached first, so the path never refers to an index that is partly freed. PathCacheTree
    // also calls this to undo a half-built index.
    path->tree = nullptr;
    QTreeFree(&tree->qtree);
    SFree(tree->nodes);
    // The record was built by placement new in memory from SAlloc, so its destructor has to be run
    // by hand before that memory is released.
    tree->~PATH_TREE();
    SFree(tree);
    return 0;
}

int PathAddPoint(PATH* path, const SPOINT* pt, int8_t isControl, int8_t joinPoint, int sizeHint)
{
    SPOINT p = *pt;   // pt may lie inside the array that moves
    if (path->nPoints == path->capacity) {
        // With no hint the capacity goes 0, 32, 64; a full path of 200 points grows by 50 to 250.
        int grow = (path->nPoints == 0 && sizeHint >= 1) ? sizeHint : std::max(pathGrowMin, path->nPoints / 4);
        PATH_POINT* points = path->points;
        int err = SResize(PathBytes(static_cast<long>(path->nPoints) + grow), &points);
        if (err != 0)
            return err;
        path->points = points;
        path->capacity = path->nPoints + grow;
    }
    // This runs after the growth step, so a dropped anchor can still enlarge the array. The anchor
    // already stored keeps its own join flag and the new one is lost. Control points are kept even
    // when equal, since each one counts towards a curve.
    if (path->nPoints > 0) {
        const PATH_POINT& last = path->points[path->nPoints - 1];
        if (last.pt == p && !isControl && !last.isControl)
            return 0;
    }
    PATH_POINT& slot = path->points[path->nPoints++];
    slot.pt = p;
    slot.isControl = isControl;
    slot.joinPoint = joinPoint;
    return 0;
}

// When curves are added end to end, the start of each repeats the previous end and is dropped, so
// shared anchors are stored once. On an error the points added before it stay.
int PathAddCurve(PATH* path, const CURVE* curve, int sizeHint)
{
    CURVE c = *curve;
    int err = PathAddPoint(path, &c.anchor1, 0, static_cast<int8_t>(c.userFlags & 0x1), sizeHint);
    if (err == 0 && !c.isLine)
        err = PathAddPoint(path, &c.control, 1, 0, sizeHint);
    if (err == 0)
        err = PathAddPoint(path, &c.anchor2, 0, static_cast<int8_t>((c.userFlags >> 1) & 0x1), sizeHint);
    return err;
}

int PathAddCubic(PATH* path, const SPOINT cubic[4])
{
    // The split is done on coordinates 16 times larger, which keeps four fraction bits until the
    // pieces are shifted back. The tolerance of 32 is thus 2 units of the path.
    SPOINT scaled[4];
    for (int i = 0; i < 4; ++i) {
        scaled[i] = cubic[i];
        PointShift(&scaled[i], pathCubicScaleBits);
    }
    CURVE pieces[pathCubicPieces];
    int n = CubicToQuadratic(scaled, pieces, pathCubicPieces, pathCubicAccuracy);
    for (int i = 0; i < n; ++i) {
        CurveShift(&pieces[i], -pathCubicScaleBits);
        PathAddCurve(path, &pieces[i], 0);   // a failed piece is skipped
    }
    return 0;
}

int PathCopy(PATH* from, PATH* to)
{
    if (from == to)
        return 0;
    // The array is made to fit exactly, shrinking if need be, so the next PathAddPoint on the copy
    // has to reallocate.
    if (to->capacity != from->nPoints) {
        PATH_POINT* points = to->capacity != 0 ? to->points : nullptr;
        int err = SResize(PathBytes(from->nPoints), &points);
        if (err != 0)
            return err;
        to->points = points;
        to->capacity = from->nPoints;
    }
    if (from->nPoints > 0)
        std::memcpy(to->points, from->points, static_cast<size_t>(PathBytes(from->nPoints)));
    to->nPoints = from->nPoints;
    return 0;
}

// The points are joined without the repeat check of PathAddPoint: equal anchors at the seam both
// stay and read as a segment of no length, and differing ones are linked by a straight segment.
int PathAppend(PATH* to, PATH* from)
{
    // Read before the record changes. Appending a 5-point path to itself resizes to 10 and copies
    // points 0-4 to 5-9; from->points is then already the moved array, as both names mean one
    // record.
    int32_t nFrom = from->nPoints;   // from may be to
    int32_t total = to->nPoints + nFrom;
    if (to->capacity != total) {
        PATH_POINT* points = to->capacity != 0 ? to->points : nullptr;
        int err = SResize(PathBytes(total), &points);
        if (err != 0)
            return err;
        to->points = points;
        to->capacity = total;
    }
    if (nFrom > 0)
        std::memmove(to->points + to->nPoints, from->points, static_cast<size_t>(PathBytes(nFrom)));
    to->nPoints = total;
    return 0;
}

void PathTransform(PATH* path, const MATRIX* m)
{
    for (int32_t i = 0; i < path->nPoints; ++i)
        MatrixTransformPoint(m, &path->points[i].pt, &path->points[i].pt);
}

void PathShift(PATH* path, int bits)
{
    for (int32_t i = 0; i < path->nPoints; ++i)
        PointShift(&path->points[i].pt, bits);
}

void PathBounds(PATH* path, SRECT* out)
{
    if (path->tree) {
        *out = path->tree->bounds;
        return;
    }
    // Control points count here, so the box can exceed the drawn outline: for (0,0), control
    // (10,20), (20,0) it reaches y = 20, while the curve peaks at y = 10. PathXBounds measures the
    // curves instead.
    RectSetEmpty(out);
    for (int32_t i = 0; i < path->nPoints; ++i)
        RectUnionPoint(&path->points[i].pt, out);
}

void PathXBounds(PATH* path, const MATRIX* m, SRECT* out)
{
    RectSetEmpty(out);
    PATH_STEPPER stepper;
    PathInitStepper(path, &stepper);
    CURVE c;
    while (PathStep(&stepper, &c)) {
        CurveTransform(&c, m);
        SRECT r;
        CurveTightBounds(&c, &r);
        RectUnion(out, &r, out);
    }
}

void PathMidpoint(const SPOINT* a, const SPOINT* b, SPOINT* out)
{
    PointAverage(a, b, out);
}

// The stepper keeps a pointer to the path, not a copy, so the path must outlive it.
void PathInitStepper(PATH* path, PATH_STEPPER* stepper)
{
    stepper->path = path;
    stepper->index = 0;
    stepper->nCurves = 0;
    if (path->nPoints > 0)
        stepper->pt = path->points[0].pt;
    else
        stepper->pt = SPOINT{0, 0};
}

// Each pass moves one point ahead, so n points give at most n - 1 curves. For anchor A, controls
// C1 and C2, anchor B: index 0 gives A, C1, mid(C1,C2); index 1 gives mid(C1,C2), C2, B; index 2
// is skipped, and index 3 has no successor and ends the walk.
int8_t PathStep(PATH_STEPPER* stepper, CURVE* out)
{
    const PATH* path = stepper->path;
    const PATH_POINT* p = path->points;
    const int32_t n = path->nPoints;
    for (;;) {
        const int32_t i = stepper->index;
        if (n - i < 2)
            return 0;
        const PATH_POINT& a = p[i + 1];
        const PATH_POINT* b = i + 2 < n ? &p[i + 2] : nullptr;
        stepper->index = i + 1;
        int joinEnd = 0;
        if (p[i].isControl && !a.isControl)
            continue;   // that control point's curve was written already
        if (!a.isControl) {
            CurveSetLine(&stepper->pt, &a.pt, out);
            joinEnd = a.joinPoint;
        } else if (!b) {
            return 0;   // a trailing control point ends the path
        } else if (!b->isControl) {
            CurveSet(&stepper->pt, &a.pt, &b->pt, out);
            joinEnd = b->joinPoint;
        } else {
            SPOINT mid;
            PathMidpoint(&a.pt, &b->pt, &mid);
            CurveSet(&stepper->pt, &a.pt, &mid, out);
            joinEnd = b->joinPoint;
        }
        // Same bit layout as PathAddCurve reads, so a curve stepped out of one path can be added
        // to another with its join flags.
        out->userFlags = static_cast<uint8_t>((p[i].joinPoint ? 0x1 : 0) | (joinEnd ? 0x2 : 0));
        // An implied midpoint is not in the array, so the start of the next curve has to be
        // carried here.
        stepper->pt = out->anchor2;
        ++stepper->nCurves;
        return 1;
    }
}

uint32_t PathLength(PATH* path)
{
    // The sum is unsigned and wraps past 32 bits.
    uint32_t length = 0;
    PATH_STEPPER stepper;
    PathInitStepper(path, &stepper);
    CURVE c;
    while (PathStep(&stepper, &c))
        length += static_cast<uint32_t>(CurveLength(&c));
    return length;
}

int32_t PathNCurves(PATH* path)
{
    PATH_STEPPER stepper;
    PathInitStepper(path, &stepper);
    CURVE c;
    while (PathStep(&stepper, &c)) {
    }
    return stepper.nCurves;
}

int PathCacheTree(PATH* path)
{
    // An existing index is returned as it stands, even if the points have changed since it was
    // built.
    if (path->tree)
        return 0;
    PATH_TREE* tree = nullptr;
    int err = SAlloc(static_cast<long>(sizeof(PATH_TREE)), &tree);
    if (err != 0)
        return err;
    new (tree) PATH_TREE{};
    tree->nodes = nullptr;
    tree->nCurves = 0;
    RectSetEmpty(&tree->bounds);
    for (int32_t i = 0; i < path->nPoints; ++i)
        RectUnionPoint(&path->points[i].pt, &tree->bounds);
    // Attached before the steps that can fail, so PathFlushTree can find and release it on each
    // error path below.
    path->tree = tree;
    err = QTreeInit(&tree->qtree, &tree->bounds, path->nPoints < 100 ? 3 : 4);
    // PathStep writes into the next free node even on the call that returns 0, so one node beyond
    // the curves is needed; the + 1 also gives an empty path its node.
    if (err == 0)
        err = SAlloc((static_cast<long>(path->nPoints) + 1) * static_cast<long>(sizeof(PATH_TREE_NODE)), &tree->nodes);
    if (err != 0) {
        PathFlushTree(path);
        return err;
    }
    PATH_STEPPER stepper;
    PathInitStepper(path, &stepper);
    PATH_TREE_NODE* node = tree->nodes;
    while (PathStep(&stepper, &node->curve)) {
        node->next = nullptr;
        SRECT r;
        CurveBounds(&node->curve, &r);
        err = PathTreeInsert(&tree->qtree, node, &r);
        if (err != 0) {
            PathFlushTree(path);
            return err;
        }
        ++tree->nCurves;
        ++node;
    }
    return 0;
}

// ---------------------------------------------------------------------------
// Polygons.

POLYGON::~POLYGON()
{
    PolyFree(this);
}

// The member initialisers have already set points to null, which the assignment depends on because
// it frees the old array first.
POLYGON::POLYGON(const POLYGON& other)
{
    *this = other;
}

POLYGON& POLYGON::operator=(const POLYGON& other)
{
    if (this == &other)
        return *this;
    PolyFree(this);
    if (other.capacity <= 0)
        return *this;
    SPOINT* points = nullptr;
    if (SAlloc(other.capacity * static_cast<long>(sizeof(SPOINT)), &points) != 0)
        return *this;
    if (other.nPoints > 0)
        std::memcpy(points, other.points, static_cast<size_t>(other.nPoints) * sizeof(SPOINT));
    this->points = points;
    this->capacity = other.capacity;
    this->nPoints = other.nPoints;
    return *this;
}

void PolyInit(POLYGON* poly)
{
    poly->points = nullptr;
    poly->nPoints = 0;
    poly->capacity = 0;
}

void PolyFree(POLYGON* poly)
{
    SFree(poly->points);
    PolyInit(poly);
}

int PolyAddPoint(POLYGON* poly, const SPOINT* pt)
{
    SPOINT p = *pt;
    // Checked before growing, so a repeated point never allocates, unlike in PathAddPoint.
    if (poly->nPoints > 0 && poly->points[poly->nPoints - 1] == p)
        return 0;
    if (poly->nPoints == poly->capacity) {
        int32_t grow = std::max(pathGrowMin, poly->capacity / 4);
        SPOINT* points = poly->points;
        int err = SResize((static_cast<long>(poly->capacity) + grow) * static_cast<long>(sizeof(SPOINT)), &points);
        if (err != 0)
            return err;
        poly->points = points;
        poly->capacity += grow;
    }
    poly->points[poly->nPoints++] = p;
    return 0;
}

// Compares positions in order and ignores capacity. The same outline started at another vertex is
// unequal, two empty polygons are equal, and a null argument gives 0 even when both are null.
int8_t PolyEqual(const POLYGON* a, const POLYGON* b)
{
    if (!a || !b || a->nPoints != b->nPoints)
        return 0;
    for (int32_t i = 0; i < a->nPoints; ++i) {
        if (a->points[i] != b->points[i])
            return 0;
    }
    return 1;
}

int PolyBounds(const POLYGON* poly, SRECT* out)
{
    RectSetEmpty(out);
    for (int32_t i = 0; i < poly->nPoints; ++i)
        RectUnionPoint(&poly->points[i], out);
    return 0;
}

void PolyTransform(POLYGON* poly, const MATRIX* m)
{
    for (int32_t i = 0; i < poly->nPoints; ++i)
        MatrixTransformPoint(m, &poly->points[i], &poly->points[i]);
}

void PolyShift(POLYGON* poly, int bits)
{
    for (int32_t i = 0; i < poly->nPoints; ++i)
        PointShift(&poly->points[i], bits);
}

// Nothing is flattened: a control point becomes an ordinary vertex, so a curve turns into two
// straight sides. The polygon's old pointer is overwritten without being freed, hence it must own
// no array on entry. An empty path leaves it unchanged.
int PathToPolygon(PATH* path, POLYGON* poly)
{
    if (path->nPoints <= 0)
        return 0;
    SPOINT* points = nullptr;
    int err = SAlloc(static_cast<long>(path->nPoints) * static_cast<long>(sizeof(SPOINT)), &points);
    if (err != 0)
        return err;
    for (int32_t i = 0; i < path->nPoints; ++i)
        points[i] = path->points[i].pt;
    poly->points = points;
    poly->nPoints = path->nPoints;
    poly->capacity = path->nPoints;
    return 0;
}

int PathFromPolygon(PATH* path, const POLYGON* poly)
{
    // Adjacent repeats collapse, so (0,0), (0,0), (5,0) gives two anchors, but a closing point
    // equal to the first is kept. Anchors added before an error remain.
    for (int32_t i = 0; i < poly->nPoints; ++i) {
        int err = PathAddPoint(path, &poly->points[i], 0, 0, 0);
        if (err != 0)
            return err;
    }
    return 0;
}
