#include "Geometry/ShapeMerge.h"

#include "Geometry/BezierCurveList.h"
#include "Geometry/Curve.h"
#include "Geometry/Memory.h"
#include "Geometry/Path.h"
#include "Geometry/QTreeIndex.h"
#include "Geometry/ShapeVertexMap.h"
#include "Geometry/ShapeVertices_p.h"
#include "Geometry/Spin.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <new>
#include <tuple>

namespace {

constexpr SCOORD mergeStraightTol = 128;
constexpr SCOORD mergeCoincidentTol = 1024;
constexpr SFIXED mergeTangentTol = 0x10000;
constexpr SFIXED mergeFullTurn = 0x1680000;
constexpr SCOORD mergeSectPrecision = 32;
// A safety net against a cut that keeps coming back: far more rescans than
// any edge can have crossings.
constexpr int mergeMaxRescans = 100000;

bool mergeScanCache = true;
bool mergePieceLists = true;
bool mergeStripGather = true;
bool mergeSectionGather = true;
bool mergeBentPieceLists = true;
bool mergeLongerReadsOn = true;
bool mergeKeptLists = true;

// Edges that the cutting code took out of the tree since the outermost
// insertion began: tested-without-crossing marks of those edges are stale.
std::vector<SHAPE_EDGE*> mergeCutLog;
// Edges put into the tree since the outermost insertion began.
std::vector<SHAPE_EDGE*> mergeAddLog;
int mergeDepth = 0;

// What the outermost insertion changed, so that a failure anywhere in the
// cut (a pool running out while existing edges are cut and put back) leaves
// the shape as it was before the call: every edge it held keeps its whole
// geometry and styles, and only the edge being inserted is lost. Edges given
// up while an insertion runs (fused into another, or cut pieces of a failed
// step) are freed when it ends, so that an existing one can still be put
// back.
struct MergeSaved {
    SHAPE_EDGE* edge;
    SHAPE_VERTEX* vertex[2];
    CURVE curve;
    int32_t visit;
    uint16_t line;
    uint16_t fill[2];
    uint16_t flags;
};

struct MergeJournal {
    bool on = false;
    std::vector<MergeSaved> saved;           // existing edges as they were before they were first touched
    std::vector<SHAPE_EDGE*> made;           // edges the insertion brought: the inserted edge and new pieces
    std::vector<SHAPE_EDGE*> discarded;      // edges given up, freed when the insertion ends
};

MergeJournal mergeJournal;

// Saved and made edges carry edgeJournaled while the insertion runs.
void MergeJournalMade(SHAPE_EDGE* e)
{
    if (!mergeJournal.on || (e->flags & SHAPE_EDGE::edgeJournaled))
        return;
    e->flags |= SHAPE_EDGE::edgeJournaled;
    mergeJournal.made.push_back(e);
}

// Call before an existing edge changes in any way.
void MergeJournalSave(SHAPE_EDGE* e)
{
    if (!mergeJournal.on || (e->flags & SHAPE_EDGE::edgeJournaled))
        return;
    MergeSaved s;
    s.edge = e;
    s.vertex[0] = e->half[0].vertex;
    s.vertex[1] = e->half[1].vertex;
    s.curve = e->curve;
    s.visit = e->half[0].visit;
    s.line = e->line;
    s.fill[0] = e->half[0].fill;
    s.fill[1] = e->half[1].fill;
    s.flags = e->flags;
    e->flags |= SHAPE_EDGE::edgeJournaled;
    mergeJournal.saved.push_back(s);
}

// Gives an edge up (it is in no tree).
void MergeDiscard(SHAPE_EDGE* e)
{
    if (mergeJournal.on)
        mergeJournal.discarded.push_back(e);
    else
        ShapeEdgePool().Free(e);
}

void MergeJournalClear()
{
    mergeJournal.saved.clear();
    mergeJournal.made.clear();
    mergeJournal.discarded.clear();
}

void MergeJournalCommit()
{
    constexpr uint16_t keep = static_cast<uint16_t>(~SHAPE_EDGE::edgeJournaled);
    for (SHAPE_EDGE* e : mergeJournal.made)
        e->flags &= keep;
    for (const MergeSaved& s : mergeJournal.saved)
        s.edge->flags &= keep;
    for (SHAPE_EDGE* e : mergeJournal.discarded)
        ShapeEdgePool().Free(e);
    MergeJournalClear();
}

// Puts the shape back as it was before the insertion, taking no memory: the
// edges it made leave (with the vertices left empty by them), the existing
// edges it touched get back their curves and styles in the tree, on their
// own vertices (which nothing frees while an insertion runs).
void MergeJournalRollback(SHAPE* shape)
{
    MergeJournal& j = mergeJournal;
    std::vector<SHAPE_VERTEX*> ends;
    for (SHAPE_EDGE* e : j.made) {
        if (!e->link.back)
            continue;
        for (const SHAPE_EDGE_HALF& h : e->half) {
            if (h.vertex)
                ends.push_back(h.vertex);
        }
        ShapeEdgeRemove(shape, e);
    }
    for (const MergeSaved& s : j.saved)
        ShapeEdgeRemove(shape, s.edge);
    for (const MergeSaved& s : j.saved) {
        SHAPE_EDGE* e = s.edge;
        e->curve = s.curve;
        e->half[0].visit = s.visit;
        e->line = s.line;
        e->half[0].fill = s.fill[0];
        e->half[1].fill = s.fill[1];
        e->flags = s.flags;
        ShapeEdgeRestore(shape, e, s.vertex[0], s.vertex[1]);
    }
    for (SHAPE_EDGE* e : j.made)
        ShapeEdgePool().Free(e);
    std::sort(ends.begin(), ends.end());
    ends.erase(std::unique(ends.begin(), ends.end()), ends.end());
    for (SHAPE_VERTEX* v : ends) {
        if (!v->halves)
            ShapeVertexFree(v);
    }
    MergeJournalClear();
}

struct MergeDepthGuard {
    MergeDepthGuard() { ++mergeDepth; }
    ~MergeDepthGuard()
    {
        if (--mergeDepth == 0) {
            mergeCutLog.clear();
            mergeAddLog.clear();
        }
    }
};

// The edges an insertion may meet: those whose bounds meet its rectangle
// grown by a margin, so that the pieces of a cut edge (whose ends move to
// the grid by at most half a grid step) find theirs among them together
// with the edges added to the tree since.
//
// The pieces of one inserted edge also share the record of the edges found
// far from it (no crossing, and no closer than mergeFarDist): a piece lies
// within a grid step of the edge it was cut from, so such an edge cannot
// meet the piece either and need not be tested again.
// A set of edges in one array (open addressing, linear probing, removal by
// shifting back): an insertion may note thousands of edges, and a node per
// edge cost more than the tests the set saves.
class MergeEdgeSet {
public:
    bool insert(SHAPE_EDGE* e)
    {
        if ((count_ + 1) * 2 > slots_.size())
            Grow();
        for (size_t i = Home(e);; i = (i + 1) & mask_) {
            if (!slots_[i]) {
                slots_[i] = e;
                ++count_;
                return true;
            }
            if (slots_[i] == e)
                return false;
        }
    }

    size_t count(const SHAPE_EDGE* e) const
    {
        if (count_ == 0)
            return 0;
        for (size_t i = Home(e);; i = (i + 1) & mask_) {
            if (!slots_[i])
                return 0;
            if (slots_[i] == e)
                return 1;
        }
    }

    void erase(const SHAPE_EDGE* e)
    {
        if (count_ == 0)
            return;
        size_t hole = Home(e);
        for (;; hole = (hole + 1) & mask_) {
            if (!slots_[hole])
                return;
            if (slots_[hole] == e)
                break;
        }
        // Move back the entries after the hole that may fill it: those whose
        // home is not cyclically in (hole, slot].
        for (size_t j = (hole + 1) & mask_; slots_[j]; j = (j + 1) & mask_) {
            const size_t home = Home(slots_[j]);
            if (((j - home) & mask_) >= ((j - hole) & mask_)) {
                slots_[hole] = slots_[j];
                hole = j;
            }
        }
        slots_[hole] = nullptr;
        --count_;
    }

private:
    size_t Home(const SHAPE_EDGE* e) const
    {
        const auto v = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(e));
        return static_cast<size_t>(((v >> 4) * 0x9e3779b97f4a7c15ull) >> 20) & mask_;
    }

    void Grow()
    {
        std::vector<SHAPE_EDGE*> old;
        old.swap(slots_);
        slots_.assign(old.empty() ? 32 : old.size() * 2, nullptr);
        mask_ = slots_.size() - 1;
        count_ = 0;
        for (SHAPE_EDGE* e : old) {
            if (e)
                insert(e);
        }
    }

    std::vector<SHAPE_EDGE*> slots_;
    size_t mask_ = 0;
    size_t count_ = 0;
};

struct MergeTested {
    MergeEdgeSet edges;
    std::vector<SHAPE_EDGE*> trail;   // insertion order, to take back what one piece learnt

    void Insert(SHAPE_EDGE* e)
    {
        if (edges.insert(e))
            trail.push_back(e);
    }
    // Forgets what was learnt since `mark` (about another piece).
    void Rewind(size_t mark)
    {
        for (size_t k = mark; k < trail.size(); ++k)
            edges.erase(trail[k]);
        trail.resize(mark);
    }
};

// A candidate edge with the curve it had when it was gathered. Candidate
// lists are sorted by that curve; an edge whose curve has changed since
// (it was cut and put back) is out of place there and is passed over: it
// comes back among the edges added since, in its new place.
struct MergeCand {
    SHAPE_EDGE* edge;
    CURVE key;
};

// The candidates of one insertion in their fixed order: the entries of a
// shared sorted list from `start` on, merged with a short sorted list of
// its own. The shared list is the one gathered for the edge before it was
// cut; its pieces read it from where the cut was found on, so a long edge
// cut at every crossing does not copy or filter its whole list again for
// each piece.
struct MergeSections;

struct MergeList {
    const std::vector<MergeCand>* base = nullptr;
    size_t start = 0;
    std::vector<MergeCand> extra;
    size_t addMark = 0;   // the add log's length when the list was made
    // Where the scan begins in the base and extra lists. After an existing
    // edge was cut (MergeReadOn) the entries before these were scanned
    // already; the extra entries from scanExtra on are sorted among
    // themselves, and so are those before it.
    size_t scanBase = 0;
    size_t scanExtra = 0;
    // What the base list holds: the edges near curve `around` (from the
    // edge index) or those whose bounds meet its box grown by the margin.
    CURVE around;
    SRECT aroundBox;
    bool byIndex = false;
    // Gathered from the index for this curve alone (mergeNarrowMargin): the
    // pieces of a cut gather their own.
    bool narrow = false;
    // Gathered a section at a time as the scan comes to it (the base list is
    // then the one the sections fill); null when gathered at once.
    MergeSections* sections = nullptr;
};

// The list of a long straight edge gathered a section of x at a time, each
// along the piece of the edge that the scan has come to and with a narrow
// margin, instead of along the whole edge at once with a margin wide enough
// for the pieces of its later cuts. Each cut moves the cut end of the piece
// that runs on to the grid, and those moves add up along an edge cut
// hundreds of times: a strip for the whole edge must be wide, and in a dense
// drawing it holds many times the edges that the pieces meet.
//
// The scan takes its candidates in the order of their first anchor's x (see
// MergeCandLess), and the edge index can tell for each section a value that
// no edge near the edge there has its first anchor left of (the least left
// edge of what its cells along the edge hold): a section is gathered before
// the scan passes that value, so that the candidates come in the same order
// as from a list gathered at once. What is gathered goes into the base list
// behind the scan's place: everything the scan passed lies left of the
// value.
struct MergeSection {
    int64_t x0, x1;   // the span of x
    // No edge that was in the map when the list was made and comes near a
    // piece of the edge at an x of this section or of a later one has its
    // first anchor's x below this.
    int64_t least;
    SPOINT a, b;      // the piece it was gathered along, once gathered
};

struct MergeSections {
    std::vector<MergeCand>* base = nullptr;   // the list the sections fill
    // The curve the list was made for: the values of the sections hold for
    // what comes within mergeIndexMargin of it.
    SPOINT a, b;
    std::vector<MergeSection> sections;       // by x
    size_t next = 0;                          // those before it are gathered
    // The index went away while sections were left: the rest came from the
    // tree at once, and pieces gather anew.
    bool fromTree = false;

    void Clear()
    {
        base = nullptr;
        sections.clear();
        next = 0;
        fromTree = false;
    }
};

struct MergeKept;

struct MergeScope {
    const MergeList* list;   // the list of the edge that was cut
    size_t baseAt;           // where the cut edge was found: base entries before
    size_t extraAt;          // it and extra entries before it
    MergeTested* tested;
    bool fresh;              // gather anew (from the edge index) instead
    bool narrow;             // what is gathered anew serves this curve alone
    // For the long piece of an existing edge cut again and again: the list
    // kept for the edge, or whether to keep one once the piece is in.
    MergeKept* kept = nullptr;
    bool watch = false;
};
constexpr SCOORD mergeScopeMargin = 2 * shapeGrid;
constexpr SCOORD mergeFarDist = 4 * shapeGrid;

// Shapes with this many edges get the finer edge index beside their tree.
constexpr int32_t mergeIndexEdges = 48;
// How far from the inserted curve the index looks. Two curves reported as
// meeting come within twice the crossing search's precision of each other,
// and the pieces that read the list stay within mergeCoverDist of the curve:
// this margin holds both with room.
constexpr SCOORD mergeIndexMargin = 10 * shapeGrid;
// A straight piece within this distance of the straight curve whose index
// list it reads has all the edges it can meet in that list. Each cut moves
// the cut end of the piece that runs on to the grid, and those moves add
// up along a long edge cut hundreds of times; a piece that strays farther
// gathers anew along all the rest of the edge, which costs more the denser
// the drawing. The distance leaves beyond what two curves reported as
// meeting need only the rounding of the distance measured (half a unit)
// with room: the list holds every edge within the margin of its curve,
// through the boxes along it (which reach a unit farther) as through the
// strip (the pieces of 4,000 random lines gather anew along the rest of
// their line 2,989 times, against 3,295 when a grid step was left).
constexpr SCOORD mergeCoverDist = mergeIndexMargin - 2 * mergeSectPrecision - 4;
// The margin of a section: what two curves reported as meeting need, the
// moves of the cut ends while the scan passes a section, and the rounding.
constexpr SCOORD mergeSectionMargin = 3 * shapeGrid;
// How far beyond a piece's points, along x, an edge it meets may lie.
constexpr SCOORD mergeSectionSlack = 2 * mergeSectPrecision + 1;
// How close a piece must stay to the pieces its list's sections were
// gathered along.
constexpr double mergeSectionCover = mergeSectionMargin - mergeSectionSlack - 2;
// How close a piece must stay, where sections are still to be gathered, to
// the curve the values of the sections were found along.
constexpr double mergeSectionReach = mergeIndexMargin - mergeSectionMargin - 2;
// Columns of index cells in a section.
constexpr int mergeSectionColumns = 4;
// What the former gathering (ShapeMergeSetStripGather(false)) left.
constexpr SCOORD mergeCoverDistBoxes = mergeIndexMargin - shapeGrid;
static_assert(mergeCoverDist + 2 * mergeSectPrecision < mergeIndexMargin);
// The margin of a list that serves only the curve it was gathered for
// (curves reported as meeting come within twice the crossing search's
// precision of each other: this holds that with room). The pieces of a cut
// existing edge, which rarely meet anything, gather so: where the drawing
// is dense the edges grow short beside the margin above.
constexpr SCOORD mergeNarrowMargin = shapeGrid;
constexpr long mergeMaxPieces = 4096;

// Boxes covering a curve in pieces of about `side`, each grown by `grow`.
// A straight curve is the segment between its anchors; a bent one lies in
// the triangle of its control points, and so does each of its parts.
void MergeCurvePieces(const CURVE& c, SCOORD side, SCOORD grow, std::vector<SRECT>* out)
{
    if (c.isLine) {
        // In integers: each piece's ends are rounded down by less than a
        // unit, which the unit added each way covers.
        const int64_t ax = c.anchor1.x, ay = c.anchor1.y;
        const int64_t dx = int64_t{c.anchor2.x} - ax, dy = int64_t{c.anchor2.y} - ay;
        const int64_t extent = std::max(dx < 0 ? -dx : dx, dy < 0 ? -dy : dy);
        int64_t m = 1;
        if (side > 0 && extent > side)
            m = std::min<int64_t>(mergeMaxPieces, (extent + side - 1) / side);
        auto clampCoord = [](int64_t v) {
            return static_cast<SCOORD>(std::clamp<int64_t>(v, -2147483000, 2147483000));
        };
        auto floorDiv = [](int64_t n, int64_t d) { return n >= 0 ? n / d : -((-n + d - 1) / d); };
        int64_t px = ax, py = ay;
        for (int64_t i = 0; i < m; ++i) {
            const int64_t qx = i + 1 == m ? ax + dx : ax + floorDiv(dx * (i + 1), m);
            const int64_t qy = i + 1 == m ? ay + dy : ay + floorDiv(dy * (i + 1), m);
            SRECT r;
            r.xmin = clampCoord(std::min(px, qx) - 1 - grow);
            r.xmax = clampCoord(std::max(px, qx) + 1 + grow);
            r.ymin = clampCoord(std::min(py, qy) - 1 - grow);
            r.ymax = clampCoord(std::max(py, qy) + 1 + grow);
            out->push_back(r);
            px = qx;
            py = qy;
        }
        return;
    }
    const double ax = c.anchor1.x, ay = c.anchor1.y;
    const double bx = c.anchor2.x, by = c.anchor2.y;
    const double cx = c.isLine ? 0.5 * (ax + bx) : c.control.x;
    const double cy = c.isLine ? 0.5 * (ay + by) : c.control.y;
    const double extent = std::max(std::max({ax, bx, cx}) - std::min({ax, bx, cx}),
                                   std::max({ay, by, cy}) - std::min({ay, by, cy}));
    long m = 1;
    if (side > 0 && extent > side)
        m = std::min(mergeMaxPieces, static_cast<long>(std::ceil(extent / side)));
    auto at = [&](double t, double* x, double* y) {
        double u = 1.0 - t;
        *x = u * u * ax + 2.0 * u * t * cx + t * t * bx;
        *y = u * u * ay + 2.0 * u * t * cy + t * t * by;
    };
    auto clampCoord = [](double v) {
        return static_cast<SCOORD>(std::clamp(v, -2147483000.0, 2147483000.0));
    };
    double px = ax, py = ay;
    for (long i = 0; i < m; ++i) {
        double t0 = static_cast<double>(i) / static_cast<double>(m);
        double t1 = static_cast<double>(i + 1) / static_cast<double>(m);
        double qx, qy;
        if (i + 1 == m) {
            qx = bx;
            qy = by;
        } else {
            at(t1, &qx, &qy);
        }
        double lox = std::min(px, qx), hix = std::max(px, qx);
        double loy = std::min(py, qy), hiy = std::max(py, qy);
        if (!c.isLine) {
            // The control point of the part between t0 and t1.
            double kx = ax * (1 - t0) * (1 - t1) + cx * ((1 - t0) * t1 + t0 * (1 - t1)) + bx * t0 * t1;
            double ky = ay * (1 - t0) * (1 - t1) + cy * ((1 - t0) * t1 + t0 * (1 - t1)) + by * t0 * t1;
            lox = std::min(lox, kx);
            hix = std::max(hix, kx);
            loy = std::min(loy, ky);
            hiy = std::max(hiy, ky);
        }
        // One unit more each way for the rounding of the arithmetic.
        SRECT r;
        r.xmin = clampCoord(std::floor(lox) - 1.0 - grow);
        r.xmax = clampCoord(std::ceil(hix) + 1.0 + grow);
        r.ymin = clampCoord(std::floor(loy) - 1.0 - grow);
        r.ymax = clampCoord(std::ceil(hiy) + 1.0 + grow);
        out->push_back(r);
        px = qx;
        py = qy;
    }
}

void MergeEdgePieces(void* item, SCOORD side, std::vector<SRECT>* out)
{
    MergeCurvePieces(static_cast<SHAPE_EDGE*>(item)->curve, side, 0, out);
}

bool MergeBoundsMeet(const SHAPE_EDGE* e2, const SRECT& r);

// Gathers the edges near curve c (within `margin`) whose bounds meet
// `grown` from the shape's edge index, when the shape is large enough to
// have one. False when the index cannot answer (or will not: `worth` as
// for QTreeIndexQuery).
bool MergeGatherIndexed(SHAPE* shape, const CURVE& c, SCOORD margin, const SRECT& grown,
                        std::vector<SHAPE_EDGE*>* out, long worth = 1)
{
    QTREE* tree = &shape->qtree;
    if (!QTreeIndexed(tree)) {
        if (shape->nEdges < mergeIndexEdges || QTreeIndexEnable(tree, MergeEdgePieces) != 0)
            return false;
    }
    static std::vector<SRECT> boxes;
    static std::vector<void*> found;
    boxes.clear();
    found.clear();
    MergeCurvePieces(c, QTreeIndexCellSide(tree), margin, &boxes);
    // Along a straight curve the index reads each cell once and passes
    // over what lies only in the corners of the boxes.
    const bool near = mergeStripGather && c.isLine;
    if (!(near ? QTreeIndexQueryNear(tree, boxes, c.anchor1, c.anchor2, margin, &found, worth)
               : QTreeIndexQuery(tree, boxes, &found, worth)))
        return false;
    for (void* item : found) {
        auto* e2 = static_cast<SHAPE_EDGE*>(item);
        if (e2->link.back && MergeBoundsMeet(e2, grown))
            out->push_back(e2);
    }
    return true;
}

// CurveBounds without the calls: the scan computes it for every edge it passes.
void MergeCurveBox(const CURVE& c, SRECT* out)
{
    const SCOORD lx = std::min(c.anchor1.x, c.anchor2.x), hx = std::max(c.anchor1.x, c.anchor2.x);
    const SCOORD ly = std::min(c.anchor1.y, c.anchor2.y), hy = std::max(c.anchor1.y, c.anchor2.y);
    out->xmin = c.control.x < lx ? c.control.x : lx;
    out->xmax = hx < c.control.x ? c.control.x : hx;
    out->ymin = c.control.y < ly ? c.control.y : ly;
    out->ymax = hy < c.control.y ? c.control.y : hy;
}

// How far a curve's chord reaches along x or y (which of two pieces is the
// long one, and whether it is long in the index's cells).
int64_t MergeExtent(const CURVE& c)
{
    return std::max(std::abs(int64_t{c.anchor2.x} - c.anchor1.x), std::abs(int64_t{c.anchor2.y} - c.anchor1.y));
}

// Whether curve a reaches farther than curve b along x or y.
bool MergeLonger(const CURVE& a, const CURVE& b)
{
    return MergeExtent(a) > MergeExtent(b);
}

bool MergeBoundsMeet(const SHAPE_EDGE* e2, const SRECT& r)
{
    SRECT r2;
    MergeCurveBox(e2->curve, &r2);
    return r.xmin <= r2.xmax && r2.xmin <= r.xmax && r.ymin <= r2.ymax && r2.ymin <= r.ymax;
}

// Whether two curves that do not cross stay farther apart than mergeFarDist.
bool MergeFarApart(const CURVE& a, const CURVE& b)
{
    SRECT ra, rb;
    MergeCurveBox(a, &ra);
    MergeCurveBox(b, &rb);
    RectInset(-mergeFarDist, &ra);
    if (!RectTestIntersect(&ra, &rb))
        return true;
    if (a.isLine && b.isLine) {
        // Segments that do not cross are nearest at an end of one of them.
        return PointFartherThanLine(&a.anchor1, &a.anchor2, &b.anchor1, mergeFarDist) &&
               PointFartherThanLine(&a.anchor1, &a.anchor2, &b.anchor2, mergeFarDist) &&
               PointFartherThanLine(&b.anchor1, &b.anchor2, &a.anchor1, mergeFarDist) &&
               PointFartherThanLine(&b.anchor1, &b.anchor2, &a.anchor2, mergeFarDist);
    }
    // Curves are tested again by every piece: measuring their distance
    // costs more than the test it would save.
    return false;
}

// Candidates are tried in a fixed order that depends on the geometry alone
// (their curves' anchors, then control points), not on the order of the
// tree's lists, so that cuts happen in the same order however the edges
// were gathered; the edges' addresses part equal curves.
bool MergeCandLess(const MergeCand& a, const MergeCand& b)
{
    const CURVE& p = a.key;
    const CURVE& q = b.key;
    return std::tie(p.anchor1.x, p.anchor1.y, p.anchor2.x, p.anchor2.y, p.control.x, p.control.y, a.edge) <
           std::tie(q.anchor1.x, q.anchor1.y, q.anchor2.x, q.anchor2.y, q.control.x, q.control.y, b.edge);
}

bool MergeCandSame(const MergeCand& a, const MergeCand& b)
{
    return a.edge == b.edge && a.key.anchor1 == b.key.anchor1 && a.key.anchor2 == b.key.anchor2 &&
           a.key.control == b.key.control;
}

// Still in the tree with the curve it was gathered with.
bool MergeCandLive(const MergeCand& m)
{
    const CURVE& c = m.edge->curve;
    return m.edge->link.back && c.anchor1 == m.key.anchor1 && c.anchor2 == m.key.anchor2 &&
           c.control == m.key.control;
}

void MergeSortCands(std::vector<MergeCand>* v)
{
    std::sort(v->begin(), v->end(), MergeCandLess);
    v->erase(std::unique(v->begin(), v->end(), MergeCandSame), v->end());
}

// What the plain scan's walk of rectangle r leaves behind: every node it
// reaches whose list holds edges has them counted afresh (ShapeEdgeIterNext),
// and a node splits when its count reaches the limit. The fast scan reads
// its candidates elsewhere and sets the counts here instead, so that nodes
// split at the same moments and the tree orders its edges alike.
//
// An addition raises a node's count and its list's length alike, so only a
// node that lost an edge since it was last counted can differ from its
// list: those are kept in mergeStale and only they are recounted. Only the
// count of a node that may still split matters: a split node never splits
// again, nor does one at the tree's depth or marked not to (those may hold
// long lists, which are not counted). The list is found again by looking
// at the whole tree whenever the tree changed otherwise than through the
// removals noted here (QTreeCountEpoch).
std::vector<QTREE_NODE*> mergeStale;
const QTREE* mergeStaleTree = nullptr;
uint64_t mergeStaleEpoch = 0;

uint16_t MergeListLength(const QTREE_NODE* node)
{
    uint16_t n = 0;
    for (void* link = node->list[0]; link; link = static_cast<QTREE_LINK*>(link)->next)
        ++n;
    return n;
}

bool MergeMaySplit(const QTREE* tree, const QTREE_NODE* node)
{
    return !(node->flags & (QTREE_NODE::nodeSplit | QTREE_NODE::nodeNoSplit)) && node->level + 1 < tree->depth;
}

void MergeFindStale(const QTREE* tree, QTREE_NODE* node)
{
    if (MergeMaySplit(tree, node) && node->edgeCount != MergeListLength(node))
        mergeStale.push_back(node);
    for (QTREE_NODE* child : node->child) {
        if (child)
            MergeFindStale(tree, child);
    }
}

void MergeRecountWalked(QTREE* tree, const SRECT& r)
{
    if (!tree->root)
        return;
    if (mergeStaleTree != tree || mergeStaleEpoch != QTreeCountEpoch()) {
        mergeStale.clear();
        MergeFindStale(tree, tree->root);
        mergeStaleTree = tree;
        mergeStaleEpoch = QTreeCountEpoch();
    }
    for (size_t i = 0; i < mergeStale.size();) {
        QTREE_NODE* node = mergeStale[i];
        if (MergeMaySplit(tree, node)) {
            if (!node->list[0] || (node->parent && !RectTestIntersect(&node->box, &r))) {
                ++i;
                continue;
            }
            node->edgeCount = MergeListLength(node);
        }
        mergeStale[i] = mergeStale.back();
        mergeStale.pop_back();
    }
}

// ShapeEdgeRemove for the fast scan, noting the node that loses the edge.
void MergeRemoveEdge(SHAPE* shape, SHAPE_EDGE* edge)
{
    MergeJournalSave(edge);
    QTREE* tree = &shape->qtree;
    bool known = mergeScanCache && mergeStaleTree == tree && mergeStaleEpoch == QTreeCountEpoch();
    if (!known || !edge->link.back) {
        ShapeEdgeRemove(shape, edge);
        return;
    }
    // The edge lives in the node its bounds lead to.
    SRECT t;
    CurveTightBounds(&edge->curve, &t);
    QTREE_NODE* node = QTreeFind(tree, &t, 0);
    ShapeEdgeRemove(shape, edge);
    if (node) {
        if (MergeMaySplit(tree, node))
            mergeStale.push_back(node);
        mergeStaleEpoch = QTreeCountEpoch();
    }
}

// Sets up the sections of the list of straight curve c (tight bounds r) and
// puts the wide items, which no section holds, in `out`. False when the
// index would not answer for the curve.
bool MergeSectionsBegin(SHAPE* shape, const CURVE& c, const SRECT& r, MergeSections* sections,
                        std::vector<MergeCand>* out)
{
    QTREE* tree = &shape->qtree;
    if (!QTreeIndexed(tree)) {
        if (shape->nEdges < mergeIndexEdges || QTreeIndexEnable(tree, MergeEdgePieces) != 0)
            return false;
    }
    static std::vector<SRECT> boxes;
    static std::vector<void*> wide;
    boxes.clear();
    wide.clear();
    const SCOORD side = QTreeIndexCellSide(tree);
    // The same choice as the strip's.
    MergeCurvePieces(c, side, mergeIndexMargin, &boxes);
    if (!QTreeIndexAnswers(tree, boxes))
        return false;
    sections->Clear();
    sections->base = out;
    sections->a = c.anchor1;
    sections->b = c.anchor2;
    // The pieces of later cuts start up to half a grid step left of the
    // crossings they start at.
    const int64_t lo = int64_t{r.xmin} - mergeSectionSlack - shapeGrid;
    const int64_t hi = int64_t{r.xmax} + mergeSectionSlack + shapeGrid;
    int shift = 0;
    while ((int64_t{1} << shift) < side)
        ++shift;
    for (int64_t x0 = lo; x0 <= hi;) {
        // Sections end where columns of cells do.
        const int64_t x1 = std::min(hi, (((x0 >> shift) + mergeSectionColumns) << shift) - 1);
        sections->sections.push_back(
            {x0, x1, QTreeIndexLeftBoundNear(tree, c.anchor1, c.anchor2, mergeIndexMargin, x0, x1), SPOINT{}, SPOINT{}});
        x0 = x1 + 1;
    }
    for (size_t k = sections->sections.size() - 1; k-- > 0;)
        sections->sections[k].least = std::min(sections->sections[k].least, sections->sections[k + 1].least);
    QTreeIndexWideItems(tree, &wide);
    for (void* item : wide) {
        auto* e2 = static_cast<SHAPE_EDGE*>(item);
        if (e2->link.back)
            out->push_back({e2, e2->curve});
    }
    MergeSortCands(out);
    return true;
}

// Whether straight curve e may come within `reach` of the segment from p to
// q (in doubles, with room for their rounding): segments that do not cross
// are nearest at an end of one of them.
bool MergeSegmentsNear(const CURVE& e, SPOINT p, SPOINT q, double reach)
{
    auto pointNear = [reach](double px, double py, double sx, double sy, double tx, double ty) {
        const double ex = tx - sx, ey = ty - sy;
        const double len2 = ex * ex + ey * ey;
        const double t = std::clamp(len2 > 0 ? ((px - sx) * ex + (py - sy) * ey) / len2 : 0.0, 0.0, 1.0);
        const double nx = sx + t * ex - px, ny = sy + t * ey - py;
        return nx * nx + ny * ny <= reach * reach;
    };
    const double ax = e.anchor1.x, ay = e.anchor1.y, bx = e.anchor2.x, by = e.anchor2.y;
    const double px = p.x, py = p.y, qx = q.x, qy = q.y;
    if (pointNear(ax, ay, px, py, qx, qy) || pointNear(bx, by, px, py, qx, qy) || pointNear(px, py, ax, ay, bx, by) ||
        pointNear(qx, qy, ax, ay, bx, by))
        return true;
    // Crossing: each segment's ends lie on both sides of the other's line.
    auto side = [](double ox, double oy, double dx, double dy, double x, double y) {
        return dx * (y - oy) - dy * (x - ox);
    };
    const double s1 = side(px, py, qx - px, qy - py, ax, ay), s2 = side(px, py, qx - px, qy - py, bx, by);
    const double s3 = side(ax, ay, bx - ax, by - ay, px, py), s4 = side(ax, ay, bx - ax, by - ay, qx, qy);
    return ((s1 <= 0 && s2 >= 0) || (s1 >= 0 && s2 <= 0)) && ((s3 <= 0 && s4 >= 0) || (s3 >= 0 && s4 <= 0));
}

// Gathers the next section along piece c into the base list, behind the
// scan's place `bi` there.
void MergeGatherSection(SHAPE* shape, MergeSections* s, const CURVE& c, size_t bi)
{
    static std::vector<void*> found;
    static std::vector<MergeCand> gathered;
    found.clear();
    gathered.clear();
    MergeSection& section = s->sections[s->next];
    // What lies left of the value came into the map since the list was
    // made (and is among the edges added since), or lies in a section
    // gathered before.
    const int64_t least = section.least;
    if (QTreeIndexQueryNearSpan(&shape->qtree, c.anchor1, c.anchor2, mergeSectionMargin, section.x0, section.x1,
                                &found)) {
        // The wide items of the list's start are in the base list; a new
        // grid may have made others wide since.
        QTreeIndexWideItems(&shape->qtree, &found);
        section.a = c.anchor1;
        section.b = c.anchor2;
        ++s->next;
    } else {
        // Without the index: every edge over the rest of the span, from the
        // tree (a walk that leaves the nodes' counts alone).
        auto clampCoord = [](int64_t v) { return static_cast<SCOORD>(std::clamp<int64_t>(v, -2147483000, 2147483000)); };
        const SRECT span{clampCoord(section.x0), clampCoord(s->sections.back().x1), -2147483000, 2147483000};
        QTREE_ITER iter;
        QTreeIterInit(&iter, &shape->qtree, 0, &span);
        do {
            for (void* link = iter.link; link; link = static_cast<QTREE_LINK*>(link)->next) {
                if (MergeBoundsMeet(static_cast<SHAPE_EDGE*>(link), span))
                    found.push_back(link);
            }
        } while (QTreeIterNext(&iter));
        s->next = s->sections.size();
        s->fromTree = true;
    }
    // The index meets the boxes of the edges' pieces; of straight edges
    // only those that come within the margin are kept.
    const double reach = s->fromTree ? HUGE_VAL : mergeSectionMargin + 2.0;
    for (void* item : found) {
        auto* e2 = static_cast<SHAPE_EDGE*>(item);
        if (e2->link.back && e2->curve.anchor1.x >= least &&
            (!e2->curve.isLine || MergeSegmentsNear(e2->curve, c.anchor1, c.anchor2, reach)))
            gathered.push_back({e2, e2->curve});
    }
    if (gathered.empty())
        return;
    std::sort(gathered.begin(), gathered.end(), MergeCandLess);
    std::vector<MergeCand>& base = *s->base;
    const size_t mid = base.size();
    base.insert(base.end(), gathered.begin(), gathered.end());
    std::inplace_merge(base.begin() + static_cast<std::ptrdiff_t>(bi), base.begin() + static_cast<std::ptrdiff_t>(mid),
                       base.end(), MergeCandLess);
    base.erase(std::unique(base.begin() + static_cast<std::ptrdiff_t>(bi), base.end(), MergeCandSame), base.end());
}

// Gathers sections until the least value of those left lies beyond the
// next entries of the base and extra lists (live or not) or none is left.
void MergeGatherAhead(SHAPE* shape, MergeList* list, const CURVE& c, size_t bi, size_t xi)
{
    MergeSections& s = *list->sections;
    while (s.next < s.sections.size()) {
        int64_t head = INT64_MAX;
        if (bi < s.base->size())
            head = (*s.base)[bi].key.anchor1.x;
        if (xi < list->extra.size())
            head = std::min<int64_t>(head, list->extra[xi].key.anchor1.x);
        if (s.sections[s.next].least > head)
            return;
        MergeGatherSection(shape, &s, c, bi);
    }
}

// Whether every edge that straight curve c (tight bounds r) can meet is in
// a list gathered by sections: c lies within the sections' span and, in each
// section gathered so far that it reaches, close to the piece the section
// was gathered along (sections still to come are gathered along the piece
// that comes to them).
bool MergeSectionsCover(const MergeSections& s, const CURVE& c, const SRECT& r)
{
    if (s.fromTree || s.sections.empty())
        return false;
    const int64_t lo = int64_t{r.xmin} - mergeSectionSlack, hi = int64_t{r.xmax} + mergeSectionSlack;
    if (lo < s.sections.front().x0 || hi > s.sections.back().x1)
        return false;
    auto first = std::lower_bound(s.sections.begin(), s.sections.begin() + static_cast<std::ptrdiff_t>(s.next), lo,
                                  [](const MergeSection& m, int64_t x) { return m.x1 < x; });
    const double ax = c.anchor1.x, ay = c.anchor1.y;
    const double dx = static_cast<double>(c.anchor2.x) - ax, dy = static_cast<double>(c.anchor2.y) - ay;
    // Whether the stretch of c from x = u to x = v lies within `reach` of
    // the segment from p to q: the distance from a segment is largest at an
    // end of the stretch.
    auto stretchNear = [&](int64_t from, int64_t to, SPOINT p, SPOINT q, double reach) {
        const double u = static_cast<double>(std::max(from, int64_t{r.xmin}));
        const double v = static_cast<double>(std::min(to, int64_t{r.xmax}));
        if (u > v)
            return true;
        auto near = [&](double px, double py) {
            const double sx = p.x, sy = p.y;
            const double ex = static_cast<double>(q.x) - sx, ey = static_cast<double>(q.y) - sy;
            const double len2 = ex * ex + ey * ey;
            const double t = std::clamp(len2 > 0 ? ((px - sx) * ex + (py - sy) * ey) / len2 : 0.0, 0.0, 1.0);
            const double nx = sx + t * ex - px, ny = sy + t * ey - py;
            return nx * nx + ny * ny <= reach * reach;
        };
        if (dx == 0)
            return near(ax, ay) && near(ax, ay + dy);
        return near(u, ay + (u - ax) * dy / dx) && near(v, ay + (v - ax) * dy / dx);
    };
    const auto gathered = s.sections.begin() + static_cast<std::ptrdiff_t>(s.next);
    for (auto it = first; it != gathered && it->x0 <= hi; ++it) {
        if (!stretchNear(it->x0 - mergeSectionSlack, it->x1 + mergeSectionSlack, it->a, it->b, mergeSectionCover))
            return false;
    }
    // What comes within the margin of c where sections are still to be
    // gathered must lie where their values were found.
    return gathered == s.sections.end() ||
           stretchNear(gathered->x0 - mergeSectionMargin, hi, s.a, s.b, mergeSectionReach);
}

// Gathers the candidates of curve c (tight bounds r) anew: from the edge
// index, or by walking the tree. Returns whether the index gave them. A
// narrow list from the index holds only the edges that curve c itself may
// meet: those whose bounds meet r (the only ones the scan tests) and near c.
bool MergeGatherFresh(SHAPE* shape, const CURVE& c, const SRECT& r, bool narrow, std::vector<MergeCand>* out,
                      MergeSections* sections = nullptr)
{
    out->clear();
    if (sections) {
        sections->Clear();
        if (mergeSectionGather && mergeStripGather && mergeScanCache && !narrow && c.isLine &&
            MergeSectionsBegin(shape, c, r, sections, out))
            return true;
    }
    SRECT grown = r;
    RectInset(-mergeScopeMargin, &grown);
    static std::vector<SHAPE_EDGE*> gathered;   // reused: the gathering calls nothing that gathers
    gathered.clear();
    bool byIndex = mergeScanCache && MergeGatherIndexed(shape, c, narrow ? mergeNarrowMargin : mergeIndexMargin,
                                                        narrow ? r : grown, &gathered);
    if (!byIndex && mergeScanCache) {
        // A wider walk than the plain scan's: it must leave the nodes'
        // counts alone (MergeRecountWalked sets what the plain walk would).
        QTREE_ITER iter;
        QTreeIterInit(&iter, &shape->qtree, 0, &grown);
        do {
            for (void* link = iter.link; link; link = static_cast<QTREE_LINK*>(link)->next) {
                auto* e2 = static_cast<SHAPE_EDGE*>(link);
                if (MergeBoundsMeet(e2, grown))
                    gathered.push_back(e2);
            }
        } while (QTreeIterNext(&iter));
    } else if (!byIndex) {
        QTREE_ITER iter;
        QTreeIterInit(&iter, &shape->qtree, 0, mergeScanCache ? &grown : &r);
        while (SHAPE_EDGE* e2 = ShapeEdgeIterNext(&iter)) {
            if (MergeBoundsMeet(e2, mergeScanCache ? grown : r))
                gathered.push_back(e2);
        }
    }
    out->reserve(gathered.size());
    for (SHAPE_EDGE* e2 : gathered)
        out->push_back({e2, e2->curve});
    MergeSortCands(out);
    return byIndex;
}

// A quadratic in doubles, in the Bernstein form of its anchors and control
// point; a straight curve's control point is the middle of its chord.
struct MergeQuad {
    double ax, ay, cx, cy, bx, by;

    explicit MergeQuad(const CURVE& c)
        : ax(c.anchor1.x), ay(c.anchor1.y), cx(c.isLine ? 0.5 * (ax + c.anchor2.x) : c.control.x),
          cy(c.isLine ? 0.5 * (ay + c.anchor2.y) : c.control.y), bx(c.anchor2.x), by(c.anchor2.y)
    {
    }
    MergeQuad(double ax_, double ay_, double cx_, double cy_, double bx_, double by_)
        : ax(ax_), ay(ay_), cx(cx_), cy(cy_), bx(bx_), by(by_)
    {
    }
    void At(double t, double* x, double* y) const
    {
        const double u = 1.0 - t;
        *x = u * u * ax + 2.0 * u * t * cx + t * t * bx;
        *y = u * u * ay + 2.0 * u * t * cy + t * t * by;
    }
    // The part from parameter s to t (reversed when t < s): its control
    // point is the blossom of s and t.
    MergeQuad Part(double s, double t) const
    {
        double px, py, qx, qy;
        At(s, &px, &py);
        At(t, &qx, &qy);
        const double wa = (1.0 - s) * (1.0 - t), wc = (1.0 - s) * t + s * (1.0 - t), wb = s * t;
        return {px, py, wa * ax + wc * cx + wb * bx, wa * ay + wc * cy + wb * by, qx, qy};
    }
    // A parameter whose point lies near-nearest (x, y): the best of a few
    // samples, bettered by Newton's steps on the squared distance.
    double Nearest(double x, double y) const
    {
        auto dist2 = [&](double t) {
            double px, py;
            At(t, &px, &py);
            return (px - x) * (px - x) + (py - y) * (py - y);
        };
        constexpr int samples = 8;
        double best = 0, bestD = dist2(0);
        for (int i = 1; i <= samples; ++i) {
            const double t = static_cast<double>(i) / samples;
            const double d = dist2(t);
            if (d < bestD) {
                best = t;
                bestD = d;
            }
        }
        // Q(t) - p and its derivatives: Q' = 2((1-t)(c-a) + t(b-c)), Q'' = 2(a - 2c + b).
        const double ex = cx - ax, ey = cy - ay, fx = bx - cx, fy = by - cy;
        const double sx = 2.0 * (fx - ex), sy = 2.0 * (fy - ey);
        double t = best;
        for (int step = 0; step < 4; ++step) {
            double px, py;
            At(t, &px, &py);
            const double dx = 2.0 * ((1.0 - t) * ex + t * fx), dy = 2.0 * ((1.0 - t) * ey + t * fy);
            const double g = (px - x) * dx + (py - y) * dy;
            const double h = dx * dx + dy * dy + (px - x) * sx + (py - y) * sy;
            if (!(h > 0))
                break;
            const double next = std::clamp(t - g / h, 0.0, 1.0);
            if (dist2(next) >= dist2(t))
                break;
            t = next;
        }
        return t;
    }
};

// How far curve c may stray from curve a: every point of c lies within
// this distance of a point of a. Two quadratics in Bernstein form lie
// apart at each parameter by at most the same mean of the distances of
// their points, here taken against the part of a between the points
// nearest c's anchors; a unit more for the rounding of the arithmetic.
// (Any part gives a bound: the nearest one a close one.)
double MergeStrayFromPart(const MergeQuad& part, const MergeQuad& qc)
{
    // At parameter t the two lie at most (1-t)^2 A + 2t(1-t) G + t^2 B apart,
    // A, G and B the distances of their anchors and control points: the
    // largest of that over [0, 1] is at an end or where its slope is nil.
    const double a = std::hypot(qc.ax - part.ax, qc.ay - part.ay);
    const double g = std::hypot(qc.cx - part.cx, qc.cy - part.cy);
    const double b = std::hypot(qc.bx - part.bx, qc.by - part.by);
    double most = std::max(a, b);
    const double denom = a - 2.0 * g + b;
    if (denom != 0) {
        const double t = (a - g) / denom;
        if (t > 0 && t < 1)
            most = std::max(most, (1 - t) * (1 - t) * a + 2 * t * (1 - t) * g + t * t * b);
    }
    return most + 1.0;
}

double MergeStray(const CURVE& a, const CURVE& c)
{
    const MergeQuad qa(a), qc(c);
    return MergeStrayFromPart(qa.Part(qa.Nearest(qc.ax, qc.ay), qa.Nearest(qc.bx, qc.by)), qc);
}

// Whether a list holds every edge that can meet curve c (tight bounds r).
// A list holds the edges whose bounds meet its box grown by the margin, so
// r must lie in that; a list from the index holds only those near its
// curve, so c must lie close to the curve too: a straight piece whose ends
// lie close to a straight curve lies close to it all along, and a bent
// one, or one of a bent curve, whose points in Bernstein form lie close to
// those of the part of the curve between its ends (MergeStray).
bool MergeCovers(const MergeList& list, const CURVE& c, const SRECT& r)
{
    if (list.narrow)
        return false;
    SRECT box = list.aroundBox;
    RectInset(-mergeScopeMargin, &box);
    if (!(r.xmin >= box.xmin && r.xmax <= box.xmax && r.ymin >= box.ymin && r.ymax <= box.ymax))
        return false;
    if (!list.byIndex)
        return true;
    if (list.sections)
        return c.isLine && MergeSectionsCover(*list.sections, c, r);
    const CURVE& a = list.around;
    const SCOORD cover = mergeStripGather ? mergeCoverDist : mergeCoverDistBoxes;
    if (!a.isLine || !c.isLine)
        return mergeBentPieceLists && MergeStray(a, c) <= cover;
    return PointNearestLine(&a.anchor1, &a.anchor2, &c.anchor1) <= cover &&
           PointNearestLine(&a.anchor1, &a.anchor2, &c.anchor2) <= cover;
}

// An existing edge that a path crosses again and again (a zigzag across a
// long line) is cut at every crossing, and its long piece, which lay in the
// map already but for the cut end moved to the grid, must look again for
// what it meets all along its length: from the index that costs as much
// as the piece is long, and registering it there again as much once more.
// The piece keeps instead a list of the edges near the curve it was first
// gathered along, brought up to date at each cut from the edges the index
// saw added since, while its pieces stay close to that curve; and it goes
// among the index's wide items, taken out and put back without touching
// any cell.
struct MergeKeptEntry {
    SHAPE_EDGE* edge;
    // Its link and slot in the index: the edge is read only while the slot
    // holds the link.
    void* item;
    uint32_t slot;
};

struct MergeKept {
    uint64_t index = 0;          // QTreeIndexSerial of the shape's index
    SHAPE_EDGE* edge = nullptr;  // the piece served, in the tree with curve `curve`
    CURVE curve{};
    uint64_t used = 0;           // when last used, to give up the oldest
    bool busy = false;           // its piece is being merged
    // Watching only (no list yet): the piece of an edge cut once, kept
    // from the second cut on if that comes soon (within mergeKeptSoon
    // edges put in since `watched`).
    bool listed = false;
    uint64_t watched = 0;
    // Every edge within `margin` of curve `around` between its parameters
    // `from` and `to` when the index had counted `since` items added, and
    // perhaps others: the piece served lies close to that part.
    CURVE around{};
    double from = 0, to = 1;
    SCOORD margin = 0;
    uint64_t since = 0;
    std::vector<MergeKeptEntry> entries;
    // The index would not gather along the piece (its cells too many for
    // the edges the shape had): the extent the piece had then and the
    // shape's edges; its pieces try again at half the one or twice the
    // other.
    int64_t refusedAt = 0;
    int32_t refusedEdges = 0;
};

constexpr size_t mergeKeptMost = 8;
std::array<MergeKept, mergeKeptMost> mergeKept;   // a few, for edges cut by turns
uint64_t mergeKeptClock = 0;
// A piece spanning fewer index cells gathers anew.
constexpr int64_t mergeKeptCells = 16;
// Edges put in by the merge, and how many of them may come between two cuts
// of an edge for its pieces to keep a list: a path zigzagging across a few
// long edges by turns cuts each again a handful of edges later, while among
// random lines an edge is cut again thousands later, when keeping a list
// would cost more than it saves.
uint64_t mergeAdded = 0;
constexpr uint64_t mergeKeptSoon = 256;
// The margins a kept list is gathered with: the second where the index
// would not answer with the first. The list serves many cuts: the index
// may read more cells for it than for one.
constexpr SCOORD mergeKeptMargins[] = {mergeIndexMargin, 4 * shapeGrid};
constexpr long mergeKeptWorth = 8;

// How close to the kept list's curve a piece must stay: its margin less
// what two curves reported as meeting need, with room for the rounding.
double MergeKeptReach(const MergeKept& kept)
{
    return kept.margin - 2 * mergeSectPrecision - 4;
}

// Whether a piece is long enough, in the shape's index, to keep a list.
bool MergeKeepable(SHAPE* shape, const CURVE& c)
{
    if (!mergeKeptLists || !mergeScanCache)
        return false;
    const SCOORD side = QTreeIndexCellSide(&shape->qtree);
    return side > 0 && MergeExtent(c) >= mergeKeptCells * side;
}

// The record kept for existing edge e (in the tree), if any.
MergeKept* MergeKeptFor(SHAPE* shape, const SHAPE_EDGE* e)
{
    const uint64_t serial = QTreeIndexSerial(&shape->qtree);
    if (serial == 0 || !mergeKeptLists)
        return nullptr;
    for (MergeKept& k : mergeKept) {
        if (k.index == serial && k.edge == e && CurveEqual(&k.curve, &e->curve)) {
            k.used = ++mergeKeptClock;
            return &k;
        }
    }
    return nullptr;
}

// A record for a new piece: one serving nothing, else the oldest; none
// while all serve pieces being merged.
MergeKept* MergeKeptNew()
{
    MergeKept* oldest = nullptr;
    for (MergeKept& k : mergeKept) {
        if (k.busy)
            continue;
        if (!k.edge)
            return &k;
        if (!oldest || k.used < oldest->used)
            oldest = &k;
    }
    return oldest;
}

// The box of the part of curve q from parameter u to v (its points'),
// grown by `grow`.
SRECT MergeQuadBox(const MergeQuad& q, double u, double v, double grow)
{
    const MergeQuad p = q.Part(u, v);
    auto clampCoord = [](double x) { return static_cast<SCOORD>(std::clamp(x, -2147483000.0, 2147483000.0)); };
    SRECT r;
    r.xmin = clampCoord(std::floor(std::min({p.ax, p.cx, p.bx}) - grow) - 1.0);
    r.xmax = clampCoord(std::ceil(std::max({p.ax, p.cx, p.bx}) + grow) + 1.0);
    r.ymin = clampCoord(std::floor(std::min({p.ay, p.cy, p.by}) - grow) - 1.0);
    r.ymax = clampCoord(std::ceil(std::max({p.ay, p.cy, p.by}) + grow) + 1.0);
    return r;
}

// Notes an edge the index holds among the entries.
void MergeKeptNote(SHAPE* shape, SHAPE_EDGE* e, std::vector<MergeKeptEntry>* entries)
{
    uint32_t slot;
    if (QTreeIndexSlotOf(&shape->qtree, &e->link, &slot))
        entries->push_back({e, &e->link, slot});
}

// Makes the candidates of curve c (tight bounds r), a piece of the edge
// `kept` was kept for, from its list, brought up to date first; when c has
// strayed from the list's curve or the index no longer tells what was
// added, the list is gathered anew along c. False when the index will not
// answer, now or when it would not before for a piece not much shorter.
bool MergeKeptGather(SHAPE* shape, MergeKept* kept, const CURVE& c, const SRECT& r, std::vector<MergeCand>* out)
{
    QTREE* tree = &shape->qtree;
    if (kept->refusedAt > 0 && 2 * MergeExtent(c) > kept->refusedAt && shape->nEdges < 2 * int64_t{kept->refusedEdges})
        return false;
    static std::vector<void*> added;
    added.clear();
    if (!kept->listed && mergeAdded - kept->watched > mergeKeptSoon)
        return false;
    if (kept->listed && !QTreeIndexAddedSince(tree, kept->since, &added)) {
        // Cut again long after: watched again.
        kept->listed = false;
        kept->entries.clear();
        return false;
    }
    bool anew = !kept->listed;
    double u = 0, v = 1;
    if (!anew) {
        const MergeQuad qa(kept->around), qc(c);
        u = qa.Nearest(qc.ax, qc.ay);
        v = qa.Nearest(qc.bx, qc.by);
        anew = std::min(u, v) < kept->from || std::max(u, v) > kept->to ||
               MergeStrayFromPart(qa.Part(u, v), qc) > MergeKeptReach(*kept);
    }
    std::vector<MergeKeptEntry>& entries = kept->entries;
    if (anew) {
        static std::vector<SHAPE_EDGE*> near;
        entries.clear();
        kept->listed = false;
        for (SCOORD margin : mergeKeptMargins) {
            near.clear();
            SRECT grown = r;
            RectInset(-margin, &grown);
            if (MergeGatherIndexed(shape, c, margin, grown, &near, mergeKeptWorth)) {
                kept->margin = margin;
                kept->listed = true;
                break;
            }
        }
        if (!kept->listed) {
            kept->refusedAt = MergeExtent(c);
            kept->refusedEdges = shape->nEdges;
            return false;
        }
        kept->refusedAt = 0;
        for (SHAPE_EDGE* e2 : near)
            MergeKeptNote(shape, e2, &entries);
        kept->around = c;
        u = 0;
        v = 1;
    } else {
        // What the pieces to come may meet lies near the part of the curve
        // that this one follows.
        const SRECT box = MergeQuadBox(MergeQuad(kept->around), u, v, kept->margin);
        size_t n = 0;
        for (const MergeKeptEntry& k : entries) {
            if (QTreeIndexItemInSlot(tree, k.slot) == k.item && MergeBoundsMeet(k.edge, box))
                entries[n++] = k;
        }
        entries.resize(n);
        for (void* item : added) {
            auto* e2 = static_cast<SHAPE_EDGE*>(item);
            if (MergeBoundsMeet(e2, box))
                MergeKeptNote(shape, e2, &entries);
        }
        // An edge taken out and put back since may be there twice.
        std::sort(entries.begin(), entries.end(),
                  [](const MergeKeptEntry& a, const MergeKeptEntry& b) { return std::less<>()(a.edge, b.edge); });
        entries.erase(std::unique(entries.begin(), entries.end(),
                                  [](const MergeKeptEntry& a, const MergeKeptEntry& b) { return a.edge == b.edge; }),
                      entries.end());
    }
    kept->from = std::min(u, v);
    kept->to = std::max(u, v);
    kept->since = QTreeIndexLogAdds(tree);
    // The candidates: as a narrow list from the index would hold them, of
    // straight edges near a straight piece those within its margin.
    out->clear();
    for (const MergeKeptEntry& k : entries) {
        if (QTreeIndexItemInSlot(tree, k.slot) != k.item || !MergeBoundsMeet(k.edge, r))
            continue;
        const CURVE& c2 = k.edge->curve;
        if (c.isLine && c2.isLine && !MergeSegmentsNear(c2, c.anchor1, c.anchor2, mergeNarrowMargin + 2.0))
            continue;
        out->push_back({k.edge, c2});
    }
    MergeSortCands(out);
    return true;
}

// The candidates of a piece of a cut edge (tight bounds r) from those of
// the edge: the entries from the cut on; of the entries before it, those
// that were not found far from the edge (the piece's ends moved to the
// grid, so it may meet what the edge passed closely); and the edges added
// since the edge's list was made.
void MergeInherit(const SRECT& r, const MergeScope& scope, const MergeTested& tested, MergeList* out)
{
    SRECT grown = r;
    RectInset(-mergeScopeMargin, &grown);
    const MergeList& from = *scope.list;
    out->around = from.around;
    out->aroundBox = from.aroundBox;
    out->byIndex = from.byIndex;
    out->sections = from.sections;
    out->base = from.base;
    out->start = scope.baseAt;
    out->scanBase = scope.baseAt;
    out->scanExtra = 0;
    out->extra.clear();
    out->addMark = mergeAddLog.size();
    auto keep = [&](const MergeCand& m) { return MergeCandLive(m) && MergeBoundsMeet(m.edge, grown); };
    for (size_t k = from.start; k < scope.baseAt; ++k) {
        const MergeCand& m = (*from.base)[k];
        if (!tested.edges.count(m.edge) && keep(m))
            out->extra.push_back(m);
    }
    for (size_t k = 0; k < from.extra.size(); ++k) {
        const MergeCand& m = from.extra[k];
        if ((k >= scope.extraAt || !tested.edges.count(m.edge)) && keep(m))
            out->extra.push_back(m);
    }
    for (size_t k = from.addMark; k < mergeAddLog.size(); ++k) {
        SHAPE_EDGE* e2 = mergeAddLog[k];
        if (e2->link.back && MergeBoundsMeet(e2, grown))
            out->extra.push_back({e2, e2->curve});
    }
    MergeSortCands(&out->extra);
}

// After an existing edge was cut and no piece of the curve (tight bounds
// r) was, makes the scan go on from where it stands (base entry `bi`, extra
// entry `xi`) over the entries still to come and the edges added since the
// list was made (meeting r grown by the margin), in their order. A scan
// from the start again would find the same cuts in the same order: the
// entries passed already that are still in the tree with the curve they had
// meet the unchanged curve as they did, which changed nothing, and those
// changed since come back among the edges added. The entries passed stay
// in the list for the pieces of a later cut, which look at them again.
void MergeReadOn(MergeList* list, size_t bi, size_t xi, const SRECT& r)
{
    SRECT grown = r;
    RectInset(-mergeScopeMargin, &grown);
    static std::vector<MergeCand> pending;   // reused: nothing here merges
    pending.clear();
    for (size_t k = xi; k < list->extra.size(); ++k) {
        const MergeCand& m = list->extra[k];
        if (MergeCandLive(m) && MergeBoundsMeet(m.edge, grown))
            pending.push_back(m);
    }
    for (size_t k = list->addMark; k < mergeAddLog.size(); ++k) {
        SHAPE_EDGE* e2 = mergeAddLog[k];
        if (e2->link.back && MergeBoundsMeet(e2, grown))
            pending.push_back({e2, e2->curve});
    }
    MergeSortCands(&pending);
    list->extra.resize(xi);
    list->extra.insert(list->extra.end(), pending.begin(), pending.end());
    list->scanBase = bi;
    list->scanExtra = xi;
    list->addMark = mergeAddLog.size();
    list->aroundBox = r;   // the edges added are those near r
}

bool MergeSameAnchor(const SPOINT& p, const CURVE& c)
{
    return p == c.anchor1 || p == c.anchor2;
}

// Whether the chords of two curves are parallel (or one is a point), exactly.
bool MergeParallel(const CURVE& a, const CURVE& b)
{
    const int64_t ax = int64_t{a.anchor2.x} - a.anchor1.x, ay = int64_t{a.anchor2.y} - a.anchor1.y;
    const int64_t bx = int64_t{b.anchor2.x} - b.anchor1.x, by = int64_t{b.anchor2.y} - b.anchor1.y;
    return static_cast<__int128>(ax) * by == static_cast<__int128>(ay) * bx;
}

void MergeSetLine(CURVE* c)
{
    uint8_t user = c->userFlags;
    SPOINT a = c->anchor1, b = c->anchor2;
    CurveSetLine(&a, &b, c);
    c->userFlags = user;
}

void MergeTellSplit(SHAPE* shape, const CURVE& whole, const CURVE& first, const CURVE& second)
{
    if (!shape->bezierList)
        return;
    CURVE w = whole, f = first, s = second;
    shape->bezierList->SplitAt(&w, &f, &s);
}

// Attaches both halves of an edge that was just put into the tree; on a
// failure the edge leaves the tree again so that no edge is left without its
// vertices.
int MergeAttach(SHAPE* shape, SHAPE_EDGE* edge)
{
    int err = ShapeMergeVertex(shape, &edge->half[0]);
    if (err == 0)
        err = ShapeMergeVertex(shape, &edge->half[1]);
    if (err != 0)
        ShapeEdgeRemove(shape, edge);
    return err;
}

// Puts the edge in the tree with both ends attached; frees it on failure.
int MergeAddWhole(SHAPE* shape, SHAPE_EDGE* edge)
{
    int err = ShapeEdgeAdd(shape, edge);
    if (err == 0)
        err = MergeAttach(shape, edge);
    if (err != 0) {
        MergeDiscard(edge);
        return err;
    }
    ++mergeAdded;
    if (mergeDepth > 0)
        mergeAddLog.push_back(edge);
    return 0;
}

// Fuses the new edge `e` into the coincident existing edge `e2`.
void MergeFuse(SHAPE* shape, SHAPE_EDGE* e, SHAPE_EDGE* e2, uint32_t mergeId, uint16_t mode)
{
    MergeJournalSave(e2);
    ShapeEdgeChange(shape, e2);
    if (SHAPE_VERTEX* v = e2->half[1].vertex)
        ShapeVertexRingChanged(v);

    if ((mode & 1) && (e->line & styleIndexMask))
        e2->line = static_cast<uint16_t>((e->line & styleIndexMask) | (e2->line & styleSelectBit));
    else
        e2->line |= e->line & styleSelectBit;

    bool same = e->curve.anchor1 == e2->curve.anchor1;
    SHAPE_EDGE_HALF* pairs[2][2] = {{&e2->half[same ? 0 : 1], &e->half[0]}, {&e2->half[same ? 1 : 0], &e->half[1]}};
    for (auto& pair : pairs) {
        SHAPE_EDGE_HALF* h = pair[0];
        SHAPE_EDGE_HALF* n = pair[1];
        if (!(mode & 2) && (h->fill & styleIndexMask)) {
            h->fill |= n->fill & styleSelectBit;
        } else if (!(n->fill & styleIndexMask)) {
            h->fill |= n->fill & styleSelectBit;
        } else {
            if (h->vertex)
                ShapeVertexRingChanged(h->vertex);
            h->fill = static_cast<uint16_t>((n->fill & styleIndexMask) | (h->fill & styleSelectBit));
        }
    }
    e2->half[0].visit = static_cast<int32_t>(mergeId);
    MergeDiscard(e);
}

SHAPE_EDGE* MergeNewPiece(const SHAPE_EDGE* from, const CURVE& curve)
{
    SHAPE_EDGE* n = nullptr;
    if (ShapeEdgeCreate(&curve, &n) != 0)
        return nullptr;
    ShapeEdgeCopyStyle(from, n);
    n->curveId = from->curveId;
    MergeJournalMade(n);
    return n;
}

} // namespace

// The grid point a cut lands on, from the point of the cut edge at the cut's
// 16.16 parameter (`atT`) and the meeting point itself (`meet`, for the scan
// CURVE_SECT::at): the grid point nearest atT while that lies within a grid
// step of the meeting point along each axis, else the grid point nearest the
// meeting point. On an edge longer than 2^23 units 1/65536 of it spans more
// than a grid step, and the point at the parameter may leave the meeting
// point of two upright and level edges for the next grid point; shorter
// edges keep the cuts they always had.
SPOINT MergeCutPoint(SPOINT atT, const SPOINT& meet)
{
    GridPoint(&atT);
    SPOINT nearest = meet;
    GridPoint(&nearest);
    if (std::abs(int64_t{atT.x} - meet.x) >= shapeGrid)
        atT.x = nearest.x;
    if (std::abs(int64_t{atT.y} - meet.y) >= shapeGrid)
        atT.y = nearest.y;
    return atT;
}


void ShapeMergeSetScanCache(bool on)
{
    mergeScanCache = on;
}

void ShapeMergeSetPieceLists(bool on)
{
    mergePieceLists = on;
}

void ShapeMergeSetStripGather(bool on)
{
    mergeStripGather = on;
}

void ShapeMergeSetSectionGather(bool on)
{
    mergeSectionGather = on;
}

void ShapeMergeSetBentPieceLists(bool on)
{
    mergeBentPieceLists = on;
}

void ShapeMergeSetLongerPieceReadsOn(bool on)
{
    mergeLongerReadsOn = on;
}

void ShapeMergeSetKeptLists(bool on)
{
    mergeKeptLists = on;
}

namespace {

int MergeEdgeIn(SHAPE* shape, SHAPE_EDGE* e, uint32_t mergeId, uint16_t mode, const MergeScope* inherit);

// What one piece of an inserted edge keeps for the pieces it is cut into:
// they read on in its candidate list and share its record of edges tested.
// It lives until all of them are merged (the pending list is down to
// `floor` again), since the lists of later pieces refer to its base list.
struct MergePieceRecord {
    size_t floor = 0;
    MergeTested ownTested;
    std::vector<MergeCand> ownBase;
    MergeSections ownSections;   // when ownBase is gathered by sections
    // Edges the scan met without a crossing, not yet looked at for
    // distance (see MergeFarApart).
    std::vector<SHAPE_EDGE*> farPending;
    MergeList list;
    MergeScope firstScope{};
    MergeScope restScope{};
    // The record kept for the edge the piece is of, and whether the
    // piece's candidates came from its list.
    MergeKept* kept = nullptr;
    bool keptList = false;

    // As a new record, keeping what its lists have allocated unless that
    // grew large.
    void Reset()
    {
        constexpr size_t keepMost = 4096;
        floor = 0;
        if (ownTested.trail.capacity() > keepMost)
            ownTested = MergeTested{};
        else
            ownTested.Rewind(0);
        ownBase.clear();
        if (ownBase.capacity() > keepMost)
            std::vector<MergeCand>().swap(ownBase);
        ownSections.Clear();
        farPending.clear();
        if (farPending.capacity() > keepMost)
            std::vector<SHAPE_EDGE*>().swap(farPending);
        std::vector<MergeCand> extra;
        extra.swap(list.extra);
        extra.clear();
        if (extra.capacity() > keepMost)
            std::vector<MergeCand>().swap(extra);
        list = MergeList{};
        list.around = CURVE{};
        list.aroundBox = SRECT{};
        list.extra.swap(extra);
        firstScope = MergeScope{};
        restScope = MergeScope{};
        if (kept)
            kept->busy = false;
        kept = nullptr;
        keptList = false;
    }
};

// A piece still to be merged: the edge, how, and what the record of edges
// tested must forget before it starts (what the piece before it learnt).
struct MergePendingPiece {
    SHAPE_EDGE* edge;
    uint32_t mergeId;
    uint16_t mode;
    const MergeScope* inherit;
    MergeTested* rewind;
    size_t rewindMark;
};

// The pieces of an edge cut at its crossings wait here rather than on the
// call stack, so that an edge crossing any number of others needs no
// deeper stack: a cut pushes the piece after the crossing and then the one
// before it, so the one before, with all its own pieces, is merged first.
//
// A long insertion merges a piece for every crossing, and each cut edge
// merges its own two: records and lists are taken from spares kept with
// what they have allocated, and go back there when done.
std::vector<std::unique_ptr<MergePieceRecord>> mergeSpareRecords;
std::vector<std::vector<MergePendingPiece>> mergeSparePending;
std::vector<std::vector<std::unique_ptr<MergePieceRecord>>> mergeSpareRecordLists;

struct MergeWork {
    std::vector<std::unique_ptr<MergePieceRecord>> records;
    std::vector<MergePendingPiece> pending;

    MergeWork()
    {
        if (!mergeSparePending.empty()) {
            pending.swap(mergeSparePending.back());
            mergeSparePending.pop_back();
        }
        if (!mergeSpareRecordLists.empty()) {
            records.swap(mergeSpareRecordLists.back());
            mergeSpareRecordLists.pop_back();
        }
    }
    ~MergeWork()
    {
        while (!records.empty())
            DropRecord();
        pending.clear();
        // Short of memory the lists are simply freed.
        try {
            mergeSparePending.push_back(std::move(pending));
            mergeSpareRecordLists.push_back(std::move(records));
        } catch (const std::bad_alloc&) {
        }
    }
    MergeWork(const MergeWork&) = delete;
    MergeWork& operator=(const MergeWork&) = delete;

    MergePieceRecord& NewRecord()
    {
        if (mergeSpareRecords.empty()) {
            records.push_back(std::make_unique<MergePieceRecord>());
        } else {
            records.push_back(std::move(mergeSpareRecords.back()));
            mergeSpareRecords.pop_back();
        }
        return *records.back();
    }
    void DropRecord()
    {
        std::unique_ptr<MergePieceRecord> record = std::move(records.back());
        records.pop_back();
        record->Reset();
        try {
            mergeSpareRecords.push_back(std::move(record));
        } catch (const std::bad_alloc&) {
        }
    }
};

int MergePieceIn(SHAPE* shape, SHAPE_EDGE* e, uint32_t mergeId, uint16_t mode, const MergeScope* inherit,
                 MergeWork* work);

} // namespace

int ShapeMergeEdge(SHAPE* shape, SHAPE_EDGE* e, uint32_t mergeId, uint16_t mode)
{
    if (mergeJournal.on)
        return MergeEdgeIn(shape, e, mergeId, mode, nullptr);
    struct JournalGuard {
        JournalGuard() { mergeJournal.on = true; }
        ~JournalGuard()
        {
            // Only an exception leaves anything listed here.
            mergeJournal.on = false;
            for (SHAPE_EDGE* e : mergeJournal.made)
                e->flags &= static_cast<uint16_t>(~SHAPE_EDGE::edgeJournaled);
            for (const MergeSaved& saved : mergeJournal.saved)
                saved.edge->flags &= static_cast<uint16_t>(~SHAPE_EDGE::edgeJournaled);
            MergeJournalClear();
        }
    } guard;
    MergeJournalMade(e);
    int err = MergeEdgeIn(shape, e, mergeId, mode, nullptr);
    if (err != 0)
        MergeJournalRollback(shape);
    else
        MergeJournalCommit();
    return err;
}

namespace {

int MergeEdgeIn(SHAPE* shape, SHAPE_EDGE* e, uint32_t mergeId, uint16_t mode, const MergeScope* inherit)
{
    MergeDepthGuard depth;
    MergeWork work;
    work.pending.push_back({e, mergeId, mode, inherit, nullptr, 0});
    for (;;) {
        while (!work.records.empty() && work.records.back()->floor >= work.pending.size())
            work.DropRecord();
        if (work.pending.empty())
            break;
        const MergePendingPiece piece = work.pending.back();
        work.pending.pop_back();
        if (piece.rewind)
            piece.rewind->Rewind(piece.rewindMark);
        int err = MergePieceIn(shape, piece.edge, piece.mergeId, piece.mode, piece.inherit, &work);
        if (err != 0) {
            // The pieces not merged yet go with the failed one.
            for (const MergePendingPiece& rest : work.pending)
                MergeDiscard(rest.edge);
            return err;
        }
    }
    return 0;
}

// Puts a piece merged without a cut into the tree. The long piece of an
// existing edge cut again and again goes among the index's wide items and
// is served by its kept list the next time; one cut the first time is
// watched.
int MergeAddPiece(SHAPE* shape, SHAPE_EDGE* e, const MergeScope* inherit, const MergePieceRecord& record)
{
    QTREE* tree = &shape->qtree;
    if (record.keptList)
        QTreeIndexSetNextWide(tree, true);
    const int err = MergeAddWhole(shape, e);
    QTreeIndexSetNextWide(tree, false);
    if (err != 0)
        return err;
    MergeKept* kept = record.kept;
    if (!kept && inherit && inherit->watch && QTreeIndexed(tree)) {
        kept = MergeKeptNew();
        if (kept) {
            kept->index = QTreeIndexSerial(tree);
            kept->listed = false;
            kept->refusedAt = 0;
            kept->entries.clear();
        }
    }
    if (kept) {
        kept->edge = e;
        kept->curve = e->curve;
        kept->used = ++mergeKeptClock;
        if (!kept->listed)
            kept->watched = mergeAdded;
    }
    return 0;
}

int MergePieceIn(SHAPE* shape, SHAPE_EDGE* e, uint32_t mergeId, uint16_t mode, const MergeScope* inherit,
                 MergeWork* work)
{
    Spin();
    GridCurve(&e->curve);
    CURVE& c = e->curve;
    if (std::abs(int64_t{c.anchor1.x} - c.anchor2.x) <= mergeStraightTol &&
        std::abs(int64_t{c.anchor1.y} - c.anchor2.y) <= mergeStraightTol) {
        if (c.anchor1 == c.anchor2) {
            MergeDiscard(e);
            return 0;
        }
        MergeSetLine(&c);
    }
    if (!c.isLine && (PointNearestLine(&c.anchor1, &c.control, &c.anchor2) < mergeStraightTol + 1 ||
                      PointNearestLine(&c.anchor2, &c.control, &c.anchor1) <= mergeStraightTol))
        MergeSetLine(&c);

    if (shape->flags & SHAPE::shapePlainAdd)
        return MergeAddWhole(shape, e);

    SRECT r;
    CurveTightBounds(&c, &r);
    e->half[0].visit = static_cast<int32_t>(mergeId);

    // Existing edges tested against e without a crossing that counts, while
    // they stay untouched.
    MergePieceRecord& record = work->NewRecord();
    record.floor = work->pending.size();
    MergeTested& tested = inherit && inherit->tested ? *inherit->tested : record.ownTested;
    std::vector<MergeCand>& ownBase = record.ownBase;
    MergeList& list = record.list;
    if (mergeScanCache)
        MergeRecountWalked(&shape->qtree, r);
    // The record kept for the edge follows the piece, and serves no edge
    // until the piece is in the tree (MergeAddPiece).
    if (inherit && inherit->kept && !inherit->kept->busy) {
        record.kept = inherit->kept;
        record.kept->busy = true;
        record.kept->edge = nullptr;
    }
    if (record.kept && MergeKeptGather(shape, record.kept, c, r, &ownBase)) {
        // Only the edges near this piece: its own pieces gather anew.
        record.keptList = true;
        list.byIndex = true;
        list.narrow = true;
        list.base = &ownBase;
        list.addMark = mergeAddLog.size();
        list.around = c;
        list.aroundBox = r;
    } else if (mergeScanCache && mergePieceLists && inherit && !inherit->fresh && MergeCovers(*inherit->list, c, r)) {
        MergeInherit(r, *inherit, tested, &list);
    } else {
        const bool narrow = inherit && inherit->narrow;
        list.byIndex = MergeGatherFresh(shape, c, r, narrow, &ownBase, &record.ownSections);
        list.sections = record.ownSections.base ? &record.ownSections : nullptr;
        list.narrow = narrow && list.byIndex;
        list.base = &ownBase;
        list.addMark = mergeAddLog.size();
        list.around = c;
        list.aroundBox = r;
    }
    int rescans = 0;

rescan:
    {
        const std::vector<MergeCand>& base = *list.base;
        size_t bi = list.scanBase, xi = list.scanExtra;
        for (;;) {
            // The next live candidate of the two sorted lists.
            if (list.sections) {
                // The sections that may hold what comes before the next
                // entries are gathered first, whether those are live or not.
                MergeGatherAhead(shape, &list, c, bi, xi);
                const bool baseDead = bi < base.size() && !MergeCandLive(base[bi]);
                const bool extraDead = xi < list.extra.size() && !MergeCandLive(list.extra[xi]);
                bi += baseDead ? 1 : 0;
                xi += extraDead ? 1 : 0;
                if (baseDead || extraDead)
                    continue;
            }
            while (bi < base.size() && !MergeCandLive(base[bi]))
                ++bi;
            while (xi < list.extra.size() && !MergeCandLive(list.extra[xi]))
                ++xi;
            bool fromBase;
            if (bi < base.size() && xi < list.extra.size())
                fromBase = !MergeCandLess(list.extra[xi], base[bi]);
            else if (bi < base.size())
                fromBase = true;
            else if (xi < list.extra.size())
                fromBase = false;
            else
                break;
            const size_t atBase = bi, atExtra = xi;
            SHAPE_EDGE* e2 = fromBase ? base[bi++].edge : list.extra[xi++].edge;
            if (mergeId != 0 && static_cast<uint32_t>(e2->half[0].visit) == mergeId)
                continue;
            if (mergeScanCache && tested.edges.count(e2))
                continue;
            SRECT r2;
            MergeCurveBox(e2->curve, &r2);
            if (!RectTestIntersect(&r, &r2))
                continue;
            const CURVE& c2 = e2->curve;
            // Edges whose rectangles meet in one point and that share one
            // anchor meet only there. Rectangles that meet along a side do
            // not say as much: a flat edge may run along the other edge or
            // end on it.
            const int shared = (MergeSameAnchor(c2.anchor1, c) ? 1 : 0) + (MergeSameAnchor(c2.anchor2, c) ? 1 : 0);
            if (shared == 1 && (r.xmin >= r2.xmax || r2.xmin >= r.xmax) && (r.ymin >= r2.ymax || r2.ymin >= r.ymax))
                continue;
            // Two straight edges that share one anchor and are not parallel
            // meet only there, which cuts neither (it is a grid point of c).
            // Around a vertex most of the edges tested are such.
            if (shared == 1 && c.isLine && c2.isLine && !MergeParallel(c, c2))
                continue;
            CURVE_SECT_LIST sects;
            if (CurveIntersectionPoints(&c, &c2, &sects, mergeSectPrecision) == 0) {
                // Whether it lies far from c matters only to the pieces of
                // a cut: it is found out when the scan cuts something.
                if (mergeScanCache)
                    record.farPending.push_back(e2);
                continue;
            }
            if (sects.count > 1 && ((c2.anchor1 == c.anchor1 && c2.anchor2 == c.anchor2) ||
                                    (c2.anchor1 == c.anchor2 && c2.anchor2 == c.anchor1))) {
                SPOINT m1, m2;
                CurveCalcPoint(&c, 0x8000, &m1);
                CurveCalcPoint(&c2, 0x8000, &m2);
                bool near = std::abs(int64_t{m1.x} - m2.x) <= mergeCoincidentTol &&
                            std::abs(int64_t{m1.y} - m2.y) <= mergeCoincidentTol;
                if (near || (CurveTestLine(&c2, mergeCoincidentTol) && CurveTestLine(&c, mergeCoincidentTol))) {
                    MergeFuse(shape, e, e2, mergeId, mode);
                    return 0;
                }
            }
            for (int i = 0; i < sects.count; ++i) {
                CURVE first2, second2;
                CurveDivide(&c2, sects.sect[i].t2, &first2, &second2);
                const SPOINT p = MergeCutPoint(first2.anchor2, sects.sect[i].at);
                bool cutE2 = !MergeSameAnchor(p, c2);
                bool cutE = !MergeSameAnchor(p, c);
                if (cutE2 || cutE) {
                    // Before anything changes: the edges met without a
                    // crossing since the last cut, in the order met, with
                    // the curves they were tested with.
                    for (SHAPE_EDGE* met : record.farPending) {
                        if (MergeFarApart(c, met->curve))
                            tested.Insert(met);
                    }
                    record.farPending.clear();
                }
                if (cutE2) {
                    first2.anchor2 = p;
                    second2.anchor1 = p;
                    SHAPE_EDGE* n2 = MergeNewPiece(e2, second2);
                    if (!n2) {
                        MergeDiscard(e);
                        return memFullErr;
                    }
                    CURVE old = c2;
                    // The list kept for the edge, if it is the long piece
                    // of one cut before.
                    MergeKept* const kept = MergeKeptFor(shape, e2);
                    SHAPE_VERTEX* const ends[2] = {e2->half[0].vertex, e2->half[1].vertex};
                    MergeRemoveEdge(shape, e2);
                    // The pieces come back on the vertices the edge leaves.
                    ShapeVertexHint(shape, ends[0], ends[1]);
                    mergeCutLog.push_back(e2);
                    e2->curve = first2;
                    MergeTellSplit(shape, old, first2, second2);
                    size_t logStart = mergeCutLog.size();
                    // The pieces lay in the map already, but their cut
                    // end moved to the grid: each looks for what it meets
                    // now (within this insertion's journal).
                    const MergeScope pieceScope{nullptr, 0, 0, nullptr, true, true};
                    // The longer piece keeps a list when it is long in the
                    // index (it reads the kept one, or is watched).
                    const bool secondLonger = MergeLonger(second2, first2);
                    MergeScope longScope = pieceScope;
                    if (MergeKeepable(shape, secondLonger ? second2 : first2)) {
                        longScope.kept = kept;
                        longScope.watch = !kept;
                    }
                    int err = MergeEdgeIn(shape, e2, 0, static_cast<uint16_t>(mode ^ 3),
                                          secondLonger ? &pieceScope : &longScope);
                    if (err == 0)
                        err = MergeEdgeIn(shape, n2, 0, static_cast<uint16_t>(mode ^ 3),
                                          secondLonger ? &longScope : &pieceScope);
                    else
                        MergeDiscard(n2);
                    if (err != 0) {
                        MergeDiscard(e);
                        return err;
                    }
                    if (mergeScanCache) {
                        for (size_t k = logStart; k < mergeCutLog.size(); ++k)
                            tested.edges.erase(mergeCutLog[k]);
                    }
                }
                if (cutE) {
                    SFIXED t1 = sects.sect[i].t1;
                    CURVE first, second;
                    CurveDivide(&c, t1, &first, &second);
                    first.anchor2 = p;
                    second.anchor1 = p;
                    if (t1 >= 0x10000) {
                        second.control = p;
                        second.anchor2 = p;
                    }
                    if (t1 <= 0) {
                        first.anchor1 = p;
                        first.control = p;
                    }
                    SHAPE_EDGE* n = MergeNewPiece(e, second);
                    if (!n) {
                        MergeDiscard(e);
                        return memFullErr;
                    }
                    n->half[0].visit = e->half[0].visit;
                    MergeTellSplit(shape, c, first, second);
                    e->curve = first;
                    // The first piece gathers its own candidates when the
                    // index can find them along it, for itself alone (those
                    // near it: what its own pieces need they gather too);
                    // the second, which runs on past the cut, reads on in
                    // this list. When the first piece is the longer one the
                    // two change places: the scan takes its candidates by
                    // x, and an edge running leftward is cut near its far
                    // end again and again, so that gathering along the
                    // first piece would cost as much as along the whole
                    // edge at every cut, and the second pieces, merged
                    // after all of them, would read through every edge
                    // added since.
                    const bool indexed = QTreeIndexed(&shape->qtree);
                    const bool firstLonger = mergeLongerReadsOn && MergeLonger(first, second);
                    record.restScope = MergeScope{&list, atBase, atExtra, &tested, false, inherit && inherit->narrow};
                    record.firstScope = record.restScope;
                    record.firstScope.fresh = indexed && !firstLonger;
                    record.firstScope.narrow = record.firstScope.fresh || record.restScope.narrow;
                    record.restScope.fresh = indexed && firstLonger;
                    record.restScope.narrow = record.restScope.fresh || record.restScope.narrow;
                    // What the first piece learns about the edges it meets
                    // is forgotten before the second one starts.
                    work->pending.push_back({n, mergeId, mode, &record.restScope, &tested, tested.trail.size()});
                    work->pending.push_back({e, mergeId, mode, &record.firstScope, nullptr, 0});
                    return 0;
                }
                if (cutE2) {
                    if (++rescans > mergeMaxRescans)
                        break;
                    if (mergeScanCache) {
                        MergeReadOn(&list, bi, xi, r);
                        MergeRecountWalked(&shape->qtree, r);
                        goto rescan;
                    }
                    std::vector<MergeCand> again;
                    list.byIndex = MergeGatherFresh(shape, c, r, false, &again);
                    list.sections = nullptr;
                    ownBase.swap(again);
                    list.base = &ownBase;
                    list.start = 0;
                    list.scanBase = 0;
                    list.scanExtra = 0;
                    list.extra.clear();
                    list.addMark = mergeAddLog.size();
                    list.aroundBox = r;   // the edges kept are those near r
                    goto rescan;
                }
            }
        }
    }
    return MergeAddPiece(shape, e, inherit, record);
}

} // namespace

int ShapeAddPathWithMode(SHAPE* shape, PATH* path, uint16_t line, uint16_t fill0, uint16_t fill1, uint16_t mode)
{
    PATH_STEPPER stepper;
    PathInitStepper(path, &stepper);
    CURVE c;
    while (PathStep(&stepper, &c)) {
        CurveShift(&c, shapeUnitShift);
        SHAPE_EDGE* e = nullptr;
        if (ShapeEdgeCreate(&c, &e) != 0)
            return memFullErr;
        e->line = line;
        e->half[0].fill = fill0;
        e->half[1].fill = fill1;
        e->flags = static_cast<uint16_t>(mode & SHAPE_EDGE::edgeStyleBit);
        int err = ShapeMergeEdge(shape, e, 0, mode);
        if (err != 0)
            return err;
    }
    return 0;
}

int ShapeAddPath(SHAPE* shape, PATH* path, uint16_t line, uint16_t fill0, uint16_t fill1)
{
    // Mode 3 carries no style bit: the edges keep no flags.
    return ShapeAddPathWithMode(shape, path, line, fill0, fill1, 3);
}

int ShapeCoverEdge(SHAPE* shape, SHAPE_EDGE* edge, signed char replace, signed char dropLine, uint16_t fill)
{
    if (!(fill & styleIndexMask))
        return 0;
    if (dropLine && (edge->line & styleIndexMask)) {
        ShapeEdgeChange(shape, edge);
        edge->line = 0;
    }
    for (SHAPE_EDGE_HALF& h : edge->half) {
        if (!replace && (h.fill & styleIndexMask))
            continue;
        if (h.fill != fill) {
            ShapeEdgeChange(shape, edge);
            if (h.contour)
                ShapeContourFree(h.contour);
            h.fill = fill;
        }
    }
    return 0;
}

namespace {

// Whether ShapeMerge finds the areas around a shape merged in apart from
// every edge of the target through the target's loops (true) or by the walk
// along each ray (false).
bool mergeApartAmongLoops = true;

// Whether ShapeMerge leaves the areas of a target no edge of which lies near
// the shape merged in unbuilt until a lookup needs them (true), or builds
// them for every merge (false).
bool mergeAreasOnDemand = true;

// Whether a merge near edges of the target builds the areas of the target's
// loops its lookups can meet alone (true) or of every loop (false).
bool mergeAreasNearMark = true;

// Whether the lookups of a merge's fills, once there are many of them, read
// the edges of each shape by rows (true) or walk the trees (false).
bool mergeRayRows = true;

// The lookups a merge makes by walking the trees before it sorts the edges
// into rows (which costs about one walk of every edge).
constexpr int kLookupsBeforeRows = 16;

// The rows of a shape's edges, made once the merge has looked up enough
// points in it.
struct MergeRows {
    SHAPE* shape;
    int lookups = 0;
    std::unique_ptr<ShapeRayRows> rows;
    const ShapeRayRows* Next()
    {
        if (!mergeRayRows || ++lookups <= kLookupsBeforeRows)
            return nullptr;
        if (!rows)
            rows = std::make_unique<ShapeRayRows>(shape);
        return rows.get();
    }
};

// True when no edge of `shape` has a control hull that meets `b`.
bool MergeNothingNear(SHAPE* shape, const SRECT& b)
{
    QTREE_ITER iter;
    QTreeIterInit(&iter, &shape->qtree, 0, &b);
    while (SHAPE_EDGE* e = ShapeEdgeIterNext(&iter)) {
        SRECT hull;
        CurveBounds(&e->curve, &hull);
        if (RectTestIntersect(&hull, &b))
            return false;
    }
    return true;
}

// True when every edge of `covered` that was not merged in by `mergeId`, or
// that holds an area, lies with its control hull outside `b`.
bool MergeTouchesNone(const std::vector<SHAPE_EDGE*>& covered, uint32_t mergeId, const SRECT& b)
{
    for (const SHAPE_EDGE* e : covered) {
        if (static_cast<uint32_t>(e->half[0].visit) == mergeId && !e->half[0].area && !e->half[1].area)
            continue;
        SRECT hull;
        CurveBounds(&e->curve, &hull);
        if (RectTestIntersect(&hull, &b))
            return false;
    }
    return true;
}

// Frees the areas of a shape when the merge that built them ends, however it ends.
struct MergeAreaGuard {
    SHAPE* shape;
    bool built;
    bool near = false;   // built near `touched` alone
    SRECT touched{};
    void Build()
    {
        ShapeBuildAreas(shape);
        built = true;
    }
    // The areas the lookups of a merge within `b` can meet.
    void BuildNear(const SRECT& b)
    {
        ShapeBuildAreasNear(shape, &b, &touched);
        built = near = true;
    }
    // The areas of the contours as they stand, none built: those the build
    // before the merge would have made, the target's loops unchanged since.
    void BuildLate()
    {
        ShapeBuildAreasOfContours(shape);
        built = true;
    }
    ~MergeAreaGuard()
    {
        if (built && near)
            ShapeFreeAreasNear(shape, &touched);
        else if (built)
            ShapeFreeAreas(shape);
    }
};

uint16_t MergeMapContourFill(SHAPE* from, uint16_t fill, SHAPE* to)
{
    uint16_t index = fill & styleIndexMask;
    if (index == 0 || index > styleMaxIndex)
        return fill;
    return ShapeMapFill(from, fill, to);
}

} // namespace

int ShapeMerge(SHAPE* from, SHAPE* to, uint16_t mode)
{
    bool listChanged = false;
    if (from->bezierList) {
        if (!to->bezierList) {
            to->bezierList = new CBezierCurveList;
            to->bezierList->Copy(from->bezierList);
            listChanged = true;
        } else if (to->bezierList->GetNumCurves() <= 1999) {
            to->bezierList->AppendBezierCurveList(from->bezierList);
            listChanged = true;
        }
    }

    // Snapshot of from's edges: copies inserted into `to` never touch them,
    // but taking them first keeps the walk independent of `to`.
    std::vector<SHAPE_EDGE*> source;
    {
        QTREE_ITER iter;
        QTreeIterInit(&iter, &from->qtree, 0, nullptr);
        while (SHAPE_EDGE* e = ShapeEdgeIterNext(&iter))
            source.push_back(e);
    }

    if (to->nEdges == 0 || mode == 8) {
        for (SHAPE_EDGE* e : source) {
            SHAPE_EDGE* copy = nullptr;
            if (ShapeEdgeCreate(&e->curve, &copy) != 0)
                break;
            ShapeEdgeCopyStyleDiffShape(from, e, to, copy);
            copy->curveId = e->curveId;
            int err = to->nEdges != 0 ? ShapeMergeEdge(to, copy, 0, 3) : MergeAddWhole(to, copy);
            if (err != 0)
                break;
        }
    } else {
        SRECT b;
        ShapeBounds(from, 0, &b, nullptr);
        RectInset(-1280, &b);
        uint32_t mergeId = static_cast<uint32_t>(++shapeTime);
        // A shape merged in apart from every edge of the target changes none
        // of the target's loops: the areas they would give are read from
        // the loops themselves, and built only where that reading is unsure.
        const bool onDemand =
            mergeApartAmongLoops && mergeAreasOnDemand && !to->areas && MergeNothingNear(to, b);
        MergeAreaGuard areaGuard{to, false};
        if (onDemand)
            ShapeBuildContours(to);   // as the build of the areas would
        else if (mergeApartAmongLoops && mergeAreasNearMark && !to->areas)
            areaGuard.BuildNear(b);
        else
            areaGuard.Build();
        for (SHAPE_EDGE* e : source) {
            SHAPE_EDGE* copy = nullptr;
            if (ShapeEdgeCreate(&e->curve, &copy) != 0)
                break;
            ShapeEdgeCopyStyleDiffShape(from, e, to, copy);
            copy->curveId = e->curveId;
            copy->half[0].area = copy->half[1].area = nullptr;
            if (ShapeMergeEdge(to, copy, mergeId, mode) != 0)
                break;
        }
        ShapeBuildContours(from);
        std::vector<SHAPE_EDGE*> covered;
        {
            QTREE_ITER iter;
            QTreeIterInit(&iter, &to->qtree, 0, &b);
            while (SHAPE_EDGE* e = ShapeEdgeIterNext(&iter))
                covered.push_back(e);
        }
        // When no edge of the target lies near the shape merged in, nothing
        // of the target has changed, and each area is found by the target's
        // loops around the point alone.
        const bool apart = mergeApartAmongLoops && MergeTouchesNone(covered, mergeId, b);
        if (onDemand && !apart)
            areaGuard.BuildLate();
        std::vector<SHAPE_CONTOUR*> near, owners;
        if (apart)
            ShapeLoopsMeeting(to, &b, &near, areaGuard.built ? nullptr : &owners);
        // Whether an edge holds an area, or would once the areas are built
        // (an edge of the target whose half 0 lies on a loop the build walks).
        // Where that cannot be told, the areas are built.
        auto holdsArea = [&](const SHAPE_EDGE* e) {
            if (!areaGuard.built) {
                if (static_cast<uint32_t>(e->half[0].visit) == mergeId)
                    return false;
                const int walked = ShapeHalfOnWalkedLoop(&e->half[0]);
                if (walked >= 0)
                    return walked != 0;
                areaGuard.BuildLate();
            }
            // With the areas of the loops near the shape alone, an edge of
            // the target holds one on at least one side when it meets `b`
            // (its loops meet `b` too). One that misses `b` lies on loops
            // given none, which the whole build would have given areas;
            // the edges merged in lie within `b`. (The loops themselves
            // cannot tell: one missing `b` may still have lost its contour
            // to an edge cut at a corner it shares with the shape.)
            if (areaGuard.near && !e->half[0].area) {
                if (e->half[1].area)
                    return true;
                SRECT tight;
                CurveTightBounds(&e->curve, &tight);
                return !RectTestIntersect(&tight, &b);
            }
            return e->half[0].area != nullptr;
        };
        // A target's edge holding an area whose hull misses the bounds of
        // every outer loop of the shape merged in lies in none of them.
        // Neither shape's edges change while the fills are looked up.
        MergeRows fromRows{from};
        MergeRows toRows{to};
        SRECT loops;
        RectSetEmpty(&loops);
        for (SHAPE_CONTOUR* k = from->contours; k; k = k->next)
            RectUnion(&loops, &k->bounds, &loops);
        for (SHAPE_EDGE* e : covered) {
            if (mergeApartAmongLoops && holdsArea(e) && static_cast<uint32_t>(e->half[0].visit) != mergeId) {
                SRECT hull;
                CurveBounds(&e->curve, &hull);
                if (!RectTestIntersect(&hull, &loops))
                    continue;
            }
            SPOINT m;
            CurveCalcPoint(&e->curve, 0x8000, &m);
            if (static_cast<uint32_t>(e->half[0].visit) != mergeId) {
                const ShapeRayRows* rows = fromRows.Next();
                if (SHAPE_CONTOUR* k = rows ? ShapeDoFindContour(from->contours, &m, *rows)
                                            : ShapeDoFindContour(from->contours, &m)) {
                    uint16_t fill = MergeMapContourFill(from, k->fill, to);
                    ShapeCoverEdge(to, e, (mode & 2) ? 1 : 0, (mode & 1) ? 1 : 0, fill);
                }
            }
            if (!holdsArea(e)) {
                uint16_t fill = 0;
                if (!areaGuard.built && ShapeFindFillAmongLoops(to, &m, near, owners, &fill)) {
                    ShapeCoverEdge(to, e, (mode & 2) ? 0 : 1, (mode & 1) ? 0 : 1, fill);
                    continue;
                }
                if (!areaGuard.built)
                    areaGuard.BuildLate();
                // Areas built near the shape alone are read by the lookups
                // made for them, which count both sides of every edge.
                const SRECT* touched = areaGuard.near ? &areaGuard.touched : nullptr;
                const ShapeRayRows* rows = apart ? nullptr : toRows.Next();
                SHAPE_AREA* a = apart            ? ShapeFindAreaAmongLoops(to, &m, &near, touched)
                                : areaGuard.near ? (rows ? ShapeFindAreaNear(to, &m, &areaGuard.touched, *rows)
                                                         : ShapeFindAreaNear(to, &m, &areaGuard.touched))
                                : rows           ? ShapeFindArea(to, &m, *rows)
                                                 : ShapeFindArea(to, &m);
                if (a)
                    ShapeCoverEdge(to, e, (mode & 2) ? 0 : 1, (mode & 1) ? 0 : 1, a->fill);
            }
        }
    }
    if (listChanged)
        to->bezierList->RevalidateCurveList(2, to, 1);
    return 0;
}

void ShapeMergeSetApartAmongLoops(bool on)
{
    mergeApartAmongLoops = on;
}

void ShapeMergeSetAreasOnDemand(bool on)
{
    mergeAreasOnDemand = on;
}

void ShapeMergeSetAreasNearMark(bool on)
{
    mergeAreasNearMark = on;
}

void ShapeMergeSetRayRows(bool on)
{
    mergeRayRows = on;
}

int ShapeMergeSelf(SHAPE* shape)
{
    if (!(shape->flags & SHAPE::shapeNeedsMerge))
        return 0;
    std::vector<SHAPE_EDGE*> moved;
    {
        QTREE_ITER iter;
        QTreeIterInit(&iter, &shape->qtree, 0, nullptr);
        while (SHAPE_EDGE* e = ShapeEdgeIterNext(&iter)) {
            if (e->flags & SHAPE_EDGE::edgeMoved)
                moved.push_back(e);
        }
    }
    for (SHAPE_EDGE* e : moved)
        ShapeEdgeRemove(shape, e);
    ShapeFreeEmptyVertices(shape);
    int result = 0;
    for (auto it = moved.rbegin(); it != moved.rend(); ++it) {
        SHAPE_EDGE* e = *it;
        e->flags &= static_cast<uint16_t>(~SHAPE_EDGE::edgeMoved);
        if (e->flags & SHAPE_EDGE::edgeSwapFills) {
            std::swap(e->half[0].fill, e->half[1].fill);
            e->flags &= static_cast<uint16_t>(~SHAPE_EDGE::edgeSwapFills);
        }
        int err = ShapeMergeEdge(shape, e, 0, 3);
        if (err != 0 && result == 0)
            result = err;
    }
    shape->flags &= static_cast<uint16_t>(~SHAPE::shapeNeedsMerge);
    return result;
}

// ---------------------------------------------------------------------------
// Vertex sorting.

int ShapeAngleCompare(const SHAPE_SORT_INDEX* a, const SHAPE_SORT_INDEX* b)
{
    if (a->angle < b->angle)
        return -1;
    if (a->angle > b->angle)
        return 1;
    return 0;
}

namespace {

SFIXED SortHalfAngle(const SHAPE_EDGE_HALF* h)
{
    CURVE c;
    HalfDirectedCurve(h, &c);
    return CurveTangentAngle(&c, 0);
}

SFIXED SortAngleDiff(SFIXED a, SFIXED b)
{
    int64_t d = std::abs(int64_t{a} - b);
    if (d > mergeFullTurn / 2)
        d = mergeFullTurn - d;
    return static_cast<SFIXED>(d);
}

bool SortIsSmooth(const SHAPE_VERTEX* v)
{
    SHAPE_EDGE_HALF* h1 = v->halves;
    SHAPE_EDGE_HALF* h2 = h1->next;
    const SHAPE_EDGE* e1 = HalfEdge(h1);
    const SHAPE_EDGE* e2 = HalfEdge(h2);
    if (e1->curve.isLine || e2->curve.isLine)
        return false;
    return PointNearestLine(&e1->curve.control, &e2->curve.control, &v->pt) < 512;
}

} // namespace

namespace {

// Whether the vertex sort and the freeing of empty vertices walk only the
// nodes that meet the points of the vertices changed or emptied since their
// last walk (true), or every node (false).
bool vertexWalksWithinChanges = true;

// The rectangle a vertex pass walks: `changed` while every vertex lies in a
// node whose box holds its point (a trusted point lookup vouches for that,
// and no moved edge waits to be merged again), else none (every node).
const SRECT* VertexWalkRect(const SHAPE* shape, const SRECT* changed)
{
    return vertexWalksWithinChanges && ShapeVertexMapTrusted(shape) ? changed : nullptr;
}

} // namespace

void ShapeSetVertexWalksWithinChanges(bool on)
{
    vertexWalksWithinChanges = on;
}

void ShapeFreeEmptyVertices(SHAPE* shape)
{
    // Every vertex left without half-edges since the last pass has its point
    // in emptiedRect.
    std::vector<SHAPE_VERTEX*> empty;
    const SRECT emptied = shape->emptiedRect;
    QTREE_ITER iter;
    QTreeIterInit(&iter, &shape->qtree, 1, VertexWalkRect(shape, &emptied));
    while (SHAPE_VERTEX* v = ShapeVertexIterNext(&iter)) {
        if (!v->halves)
            empty.push_back(v);
    }
    for (SHAPE_VERTEX* v : empty)
        ShapeVertexFree(v);
    RectSetEmpty(&shape->emptiedRect);
}

namespace {

// Asks for what sorting the rings of the vertices ahead of `at` will read:
// a vertex some steps ahead, the first half-edge (and its edge's curve) of
// one nearer, and the second half-edge of the next one.
void SortPrefetchAhead(const std::vector<SHAPE_VERTEX*>& pending, size_t at)
{
    constexpr size_t vertexAhead = 8, firstAhead = 4, secondAhead = 2;
    if (at + vertexAhead < pending.size())
        __builtin_prefetch(pending[at + vertexAhead]);
    if (at + firstAhead < pending.size()) {
        if (SHAPE_EDGE_HALF* h = pending[at + firstAhead]->halves) {
            __builtin_prefetch(h);
            __builtin_prefetch(&HalfEdge(h)->curve);
        }
    }
    if (at + secondAhead < pending.size()) {
        if (SHAPE_EDGE_HALF* h = pending[at + secondAhead]->halves) {
            if (h->next) {
                __builtin_prefetch(h->next);
                __builtin_prefetch(&HalfEdge(h->next)->curve);
            }
        }
    }
}

} // namespace

int ShapeSortVerticies(SHAPE* shape)
{
    std::vector<SHAPE_SORT_INDEX> ring;
    std::vector<SHAPE_VERTEX*> pending;
    for (int counter = 5; counter >= 0; --counter) {
        bool changed = false;
        pending.clear();
        {
            // Every vertex made, or whose ring changed, since the last sort
            // has its point in unsortedRect (those a tangency adds below too).
            const SRECT unsorted = shape->unsortedRect;
            QTREE_ITER iter;
            QTreeIterInit(&iter, &shape->qtree, 1, VertexWalkRect(shape, &unsorted));
            while (SHAPE_VERTEX* v = ShapeVertexIterNext(&iter)) {
                if (!(v->flags & SHAPE_VERTEX::vertexSorted))
                    pending.push_back(v);
            }
        }
        // Resolving a tangency only adds vertices and edges: the vertices
        // collected stay valid through the pass. The rings lie scattered in
        // memory: those a few vertices ahead are asked for early.
        for (size_t at = 0; at < pending.size(); ++at) {
            SortPrefetchAhead(pending, at);
            SHAPE_VERTEX* v = pending[at];
            if (v->flags & SHAPE_VERTEX::vertexSorted)
                continue;
            ring.clear();
            for (SHAPE_EDGE_HALF* h = v->halves; h; h = h->next)
                ring.push_back({h, 0});
            size_t n = ring.size();
            SHAPE_EDGE_HALF* tangentA = nullptr;
            SHAPE_EDGE_HALF* tangentB = nullptr;
            if (n == 2) {
                ring[0].angle = SortHalfAngle(ring[0].half);
                ring[1].angle = SortHalfAngle(ring[1].half);
                if (counter != 0 && SortAngleDiff(ring[0].angle, ring[1].angle) <= mergeTangentTol) {
                    tangentA = ring[0].half;
                    tangentB = ring[1].half;
                }
            } else if (n >= 3) {
                for (SHAPE_SORT_INDEX& s : ring)
                    s.angle = SortHalfAngle(s.half);
                std::stable_sort(ring.begin(), ring.end(), [](const SHAPE_SORT_INDEX& a, const SHAPE_SORT_INDEX& b) {
                    return ShapeAngleCompare(&a, &b) < 0;
                });
                if (counter != 0) {
                    for (size_t i = 0; i < n; ++i) {
                        size_t j = i + 1 < n ? i + 1 : 0;
                        int64_t next = ring[j].angle + (j == 0 ? int64_t{mergeFullTurn} : 0);
                        if (next - ring[i].angle <= mergeTangentTol) {
                            tangentA = ring[i].half;
                            tangentB = ring[j].half;
                            break;
                        }
                    }
                }
                if (!tangentA) {
                    v->halves = ring[0].half;
                    for (size_t i = 0; i + 1 < n; ++i)
                        ring[i].half->next = ring[i + 1].half;
                    ring[n - 1].half->next = nullptr;
                }
            }
            if (tangentA) {
                changed = true;
                if (!(shape->flags & SHAPE::shapePlainAdd))
                    ShapeResolveTangency(shape, tangentA, tangentB);
                continue;
            }
            uint16_t count = static_cast<uint16_t>(n < 4 ? n : 4);
            uint16_t flags = static_cast<uint16_t>(SHAPE_VERTEX::vertexSorted | (count << SHAPE_VERTEX::vertexCountShift));
            if (n == 2 && SortIsSmooth(v))
                flags |= SHAPE_VERTEX::vertexSmooth;
            v->flags = static_cast<uint16_t>((v->flags & ~(SHAPE_VERTEX::vertexSorted | SHAPE_VERTEX::vertexSmooth |
                                                            SHAPE_VERTEX::vertexCountMask)) |
                                             flags);
        }
        if (!changed)
            break;
    }
    // The last pass sorted every vertex it collected and made none.
    RectSetEmpty(&shape->unsortedRect);
    return 0;
}

namespace {

bool mergeExactTangentSplit = true;

} // namespace

void ShapeMergeSetExactTangentSplit(bool on)
{
    mergeExactTangentSplit = on;
}

int ShapeResolveTangency(SHAPE* shape, SHAPE_EDGE_HALF* a, SHAPE_EDGE_HALF* b)
{
    SHAPE_EDGE* ea = HalfEdge(a);
    SHAPE_EDGE* eb = HalfEdge(b);
    SHAPE_EDGE_HALF* s = a;
    SHAPE_EDGE_HALF* l = b;
    if (CurveLength(&eb->curve) < CurveLength(&ea->curve))
        std::swap(s, l);
    SHAPE_EDGE* es = HalfEdge(s);
    SHAPE_EDGE* el = HalfEdge(l);
    CURVE shortC, longC;
    HalfDirectedCurve(s, &shortC);
    HalfDirectedCurve(l, &longC);

    SFIXED t = 0x10000;
    SFIXED step = 0x10000;
    CURVE sHead, sRest, lHead, lRest, joint;
    for (;;) {
        CurveDivide(&shortC, t, &sHead, &sRest);
        SFIXED u = CurveNearestPoint(&longC, &sHead.anchor2, 0x7fffffff, nullptr);
        if (u < 0)
            u = 0;
        CurveDivide(&longC, u, &lHead, &lRest);
        SPOINT control, end;
        PointAverage(&sHead.control, &lHead.control, &control);
        PointAverage(&sHead.anchor2, &lHead.anchor2, &end);
        if (mergeExactTangentSplit) {
            // The long curve's point at u may lie grid steps away from the
            // point nearest the short one's end.
            const SPOINT foot = CurveNearestPointExact(&longC, &sHead.anchor2);
            SPOINT meet;
            PointAverage(&sHead.anchor2, &foot, &meet);
            end = MergeCutPoint(end, meet);
        } else {
            GridPoint(&end);
        }
        CurveSet(&shortC.anchor1, &control, &end, &joint);
        joint.userFlags = 0;
        CurveSimplify(&joint);
        sRest.anchor1 = end;
        lRest.anchor1 = end;
        SFIXED diff = static_cast<SFIXED>(std::abs(int64_t{CurveTangentAngle(&sRest, 0)} - CurveTangentAngle(&lRest, 0)));
        if (diff > 0xb40000)
            diff = mergeFullTurn - diff;
        step >>= 1;
        if (diff <= 0xffff) {
            if (t == 0x10000)
                break;
            t += step;
        } else {
            if (diff < 0x20001)
                break;
            t -= step;
        }
        if (step <= 4)
            break;
    }
    if (shape->bezierList) {
        MergeTellSplit(shape, shortC, sHead, sRest);
        MergeTellSplit(shape, longC, lHead, lRest);
    }

    // The joint takes the place of both at the vertex, between the halves
    // on either side of them: the fill before the first of the two round
    // the vertex lies on its own side, the fill after the second on its
    // partner's, so the outline stays closed wherever the fills around them
    // are settled. Which comes first is told by the fills (the gap between
    // them holds the first's partner's fill and the second's own) and,
    // where either order fits them, by the way the two turn where they part
    // (the ring's order does not tell two edges leaving at one angle apart).
    SHAPE_EDGE_HALF* first = a;
    SHAPE_EDGE_HALF* second = b;
    {
        auto fillOf = [](const SHAPE_EDGE_HALF* h) { return static_cast<uint16_t>(h->fill & styleIndexMask); };
        const bool abFits = fillOf(HalfPartner(a)) == fillOf(b);
        const bool baFits = fillOf(HalfPartner(b)) == fillOf(a);
        int64_t turn = int64_t{CurveTangentAngle(&sRest, 0)} - CurveTangentAngle(&lRest, 0);
        if (turn > mergeFullTurn / 2)
            turn -= mergeFullTurn;
        else if (turn < -mergeFullTurn / 2)
            turn += mergeFullTurn;
        const bool parted = t != 0x10000 && turn != 0;
        if ((baFits && !abFits) || (abFits && baFits && parted && (turn < 0 ? s : l) == b))
            std::swap(first, second);
    }
    const uint16_t jointFill0 = first->fill;
    const uint16_t jointFill1 = HalfPartner(second)->fill;

    SHAPE_EDGE* je = nullptr;
    if (ShapeEdgeCreate(&joint, &je) != 0)
        return memFullErr;
    auto width = [shape](uint16_t line) -> int {
        if (!(line & styleIndexMask))
            return 0;
        SHAPE_LINE rec;
        ShapeGetLine(shape, line, &rec);
        return rec.thickness;
    };
    je->line = width(es->line) > width(el->line) ? es->line : el->line;
    je->half[0].fill = jointFill0;
    je->half[1].fill = jointFill1;

    ShapeEdgeRemove(shape, es);
    es->curve = sRest;
    if (s->flags & SHAPE_EDGE_HALF::halfOne)
        CurveReverse(&es->curve);
    if (el != es) {
        ShapeEdgeRemove(shape, el);
        el->curve = lRest;
        if (l->flags & SHAPE_EDGE_HALF::halfOne)
            CurveReverse(&el->curve);
    }
    int err = ShapeMergeEdge(shape, es, 0, 0);
    if (el != es) {
        int err2 = ShapeMergeEdge(shape, el, 0, 0);
        if (err == 0)
            err = err2;
    }
    int err3 = ShapeMergeEdge(shape, je, 0, 0);
    return err != 0 ? err : err3;
}

// ---------------------------------------------------------------------------
// Bounds.

int ShapeBounds(SHAPE* shape, uint16_t selectedOnly, SRECT* tight, SRECT* withStrokes)
{
    if (tight)
        RectSetEmpty(tight);
    if (withStrokes)
        RectSetEmpty(withStrokes);
    int32_t lastLine = -1;
    SCOORD extent = 0;
    QTREE_ITER iter;
    QTreeIterInit(&iter, &shape->qtree, 0, nullptr);
    while (SHAPE_EDGE* e = ShapeEdgeIterNext(&iter)) {
        if (selectedOnly && !((e->line | e->half[0].fill | e->half[1].fill) & styleSelectBit))
            continue;
        SRECT t;
        CurveTightBounds(&e->curve, &t);
        if (tight)
            RectUnion(tight, &t, tight);
        if (withStrokes) {
            if (e->line & styleIndexMask) {
                if (e->line != lastLine) {
                    SHAPE_LINE line;
                    ShapeGetLine(shape, e->line, &line);
                    extent = ShapeLineExtent(&line);
                    lastLine = e->line;
                }
                RectInset(-static_cast<SCOORD>(static_cast<uint32_t>(extent) << shapeUnitShift), &t);
            }
            RectUnion(withStrokes, &t, withStrokes);
        }
    }
    return 0;
}
