// Leak plugging and filling the areas enclosed by paths.
#include "Geometry/ShapeLeak.h"

#include "Geometry/Curve.h"
#include "Geometry/Memory.h"
#include "Geometry/Path.h"
#include "Geometry/Spin.h"
#include "Geometry/ShapeMerge.h"
#include "Geometry/ShapeLoops.h"

#include <cmath>
#include <cstdlib>
#include <vector>

// One path curve in shape units, linked into the `curves` list. Nodes are not freed singly; they
// go with the allocator in the destructor.
struct PathFiller::Node {
    Node* next;
    CURVE curve;
};

namespace {

// The number of edges LeakProbe tries at most. After that it returns the last point tried, even if
// that one failed the test.
constexpr int fillerProbeTries = 16;
constexpr SCOORD fillerProbeOffset = 512;   // 2 twips off the outline
constexpr SCOORD fillerProbeClear = 256;    // no edge this near the probe

// Both ends count and the direction does not matter. Only the anchors are looked at, so a curve
// that reaches y by its bulge alone is not reported.
bool LeakSpansY(const CURVE& c, SCOORD y)
{
    SCOORD a = c.anchor1.y;
    SCOORD b = c.anchor2.y;
    return (a <= y && y <= b) || (a >= y && y >= b);
}

// A point inside the contour's face, away from its edges when possible.
SPOINT LeakProbe(SHAPE* shape, SHAPE_CONTOUR* c)
{
    SPOINT centre;
    RectGetPoint(&c->bounds, 8, &centre);
    SHAPE_EDGE_HALF* start = c->firstHalf;
    int32_t stamp = ++shapeTime;
    // Looks for an edge whose anchors lie on both sides of the centre's height, so that probing
    // begins near the middle of the face; without one it begins at the first half-edge.
    for (SHAPE_EDGE_HALF* h = c->firstHalf; h && h->visit != stamp; h = ShapeLoopNext(h)) {
        h->visit = stamp;
        CURVE dc;
        HalfDirectedCurve(h, &dc);
        if (LeakSpansY(dc, centre.y)) {
            start = h;
            break;
        }
    }
    SPOINT probe = centre;
    SHAPE_EDGE_HALF* h = start;
    for (int i = 0; i < fillerProbeTries && h; ++i) {
        CURVE dc;
        HalfDirectedCurve(h, &dc);
        CURVE first;
        CURVE second;
        // Halving the curve yields its midpoint as first.anchor2 and the tangent there as the step
        // from first.control. If those two coincide, the chord from the start serves as the
        // direction.
        CurveDivide(&dc, 0x8000, &first, &second);
        double dx = static_cast<double>(first.anchor2.x) - first.control.x;
        double dy = static_cast<double>(first.anchor2.y) - first.control.y;
        if (dx == 0 && dy == 0) {
            dx = static_cast<double>(first.anchor2.x) - first.anchor1.x;
            dy = static_cast<double>(first.anchor2.y) - first.anchor1.y;
        }
        double len = std::sqrt(dx * dx + dy * dy);
        probe = first.anchor2;
        if (len > 0) {
            // The step is perpendicular to the direction of travel, (dy, -dx) scaled to 512 units.
            // For a direction of (100, 0) the probe moves from the midpoint to 512 less in y.
            probe.x += static_cast<SCOORD>(std::lround(dy / len * fillerProbeOffset));
            probe.y += static_cast<SCOORD>(std::lround(-dx / len * fillerProbeOffset));
        }
        // In a narrow face the step may land outside or close to another edge, so both are tested
        // before the point is accepted.
        if (ShapeContourPointIn(c, &probe) && !ShapeNearestEdge(shape, &probe, fillerProbeClear, nullptr, nullptr))
            break;
        h = ShapeLoopNext(h);
        if (h == c->firstHalf)
            break;
    }
    return probe;
}

} // namespace

int ShapeDoPathFill(SHAPE_CONTOUR* list, int fill, int depth)
{
    for (SHAPE_CONTOUR* c = list; c; c = c->next) {
        // Counting from 1, depths 2 and 3 are filled, 4 and 5 are not, 6 and 7 are again: the rule
        // alternates every two levels of nesting. Children are visited whether or not their parent
        // was filled.
        if ((c->flags & SHAPE_CONTOUR::contourEnclosesFill) && (depth & 2))
            ShapeContourSetFill(c->shape, c, static_cast<uint16_t>(fill));
        ShapeDoPathFill(c->children, fill, depth + 1);
    }
    return 0;
}

int ShapePathFill(SHAPE* shape, unsigned short fill, signed char touching)
{
    ShapeBuildContours(shape);
    if (!shape->contours)
        return 0;
    if (!touching)
        return ShapeDoPathFill(shape->contours, fill, 1);
    SHAPE_CONTOUR* outer = shape->contours;
    // The faces touching the first top-level contour are collected before a fill is set, so the
    // iterator and the touch test see the shape as it was built.
    std::vector<SHAPE_CONTOUR*> faces;
    SHAPE_CONTOUR_ITER iter;
    ShapeContourIterInit(&iter, shape);
    while (SHAPE_CONTOUR* c = ShapeContourIterNext(&iter)) {
        if ((c->flags & SHAPE_CONTOUR::contourEnclosesFill) && ShapeContoursTouch(c, outer))
            faces.push_back(c);
    }
    for (SHAPE_CONTOUR* c : faces)
        ShapeContourSetFill(shape, c, fill);
    return 0;
}

// parityRule starts at 1, the even-odd rule; with 0, FillShape uses the direction of the curves
// instead.
PathFiller::PathFiller()
    : curves(nullptr), alloc(new ChunkAlloc(sizeof(Node), 64, ChunkAlloc::chunkZeroFill, 0xAEAEAEAEu)), parityRule(1)
{
}

PathFiller::~PathFiller()
{
    delete alloc;
}

void PathFiller::AddPath(PATH* path)
{
    PATH_STEPPER stepper;
    PathInitStepper(path, &stepper);
    CURVE c;
    while (PathStep(&stepper, &c)) {
        auto* node = static_cast<Node*>(alloc->Alloc());
        if (!node)
            continue;
        // The curves are brought to shape units here so that FillShape can test them directly
        // against a probe point.
        CurveShift(&c, shapeUnitShift);
        node->curve = c;
        node->next = curves;
        curves = node;
    }
}

int PathFiller::FillShape(SHAPE* shape, unsigned short fill)
{
    std::vector<SHAPE_CONTOUR*> faces;
    SHAPE_CONTOUR_ITER iter;
    ShapeContourIterInit(&iter, shape);
    while (SHAPE_CONTOUR* c = ShapeContourIterNext(&iter)) {
        if ((c->flags & SHAPE_CONTOUR::contourEnclosesFill) && c->firstHalf)
            faces.push_back(c);
    }
    for (SHAPE_CONTOUR* c : faces) {
        SPOINT probe = LeakProbe(shape, c);
        int sum = 0;
        for (Node* n = curves; n; n = n->next) {
            int k = CurveXRaySect(&n->curve, &probe, 0);
            // Without the parity rule, curves running towards larger y subtract their crossings
            // and the others add them. The sum does not depend on the order of the list, which is
            // the reverse of the path's.
            if (parityRule || n->curve.anchor1.y >= n->curve.anchor2.y)
                sum += k;
            else
                sum -= k;
        }
        // Inside two nested loops of the same direction the sum is 2 or -2: outside by parity,
        // inside by direction. With opposite directions the crossings cancel to 0 and both rules
        // say outside.
        bool inside = parityRule ? (sum & 1) != 0 : sum != 0;
        if (inside)
            ShapeContourSetFill(shape, c, fill);
    }
    return 0;
}

// ---------------------------------------------------------------------------
// Leak plugging.
//
// While plugging, a half-edge's area field holds its loop position key: the
// number of its contour in the high 32 bits and its position along the loop
// in the low 32 bits, counted in units of an eighth of the gap. The whole
// key is pointer sized, so neither the position nor the contour number can
// carry into the other; a loop longer than plugPositionMax units is left
// out. A half-edge of a loop that takes no part has key 0.

namespace {

static_assert(sizeof(void*) >= sizeof(uint64_t), "the loop position key needs a 64-bit field");

constexpr uint64_t plugPositionMask = 0xffffffffu;
constexpr uint64_t plugPositionMax = 0x7fffffffu;   // loopLength is a 32-bit signed field
constexpr int plugAdjacentUnits = 40;                // five gap lengths
// Nearest points within 8 shape units of each other on both axes, a 32nd of a twip, count as
// touching and get no plug.
constexpr SCOORD plugTouch = 8;
constexpr int plugCandidatesPerBlock = 64;
constexpr uint32_t plugCandidateTag = 0x504c5547u;

// A possible plug between two places on numbered loops: the half-edges, the 16.16 parameters on
// them, the gap's width and the line that would close it. One record stands for all approaches
// near the same pair of places and keeps the shortest.
struct PlugCandidate {
    PlugCandidate* next;
    SHAPE_EDGE_HALF* halfA;
    SHAPE_EDGE_HALF* halfB;
    int32_t tA;
    int32_t tB;
    int32_t dist;
    CURVE line;
};

uint64_t PlugKey(const SHAPE_EDGE_HALF* h)
{
    return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(h->area));
}

void PlugSetKey(SHAPE_EDGE_HALF* h, uint64_t key)
{
    // This overwrites the area pointer, which is not saved. Until PlugClearLoop sets the field to
    // null it must not be followed.
    h->area = reinterpret_cast<SHAPE_AREA*>(static_cast<uintptr_t>(key));
}

uint64_t PlugPosition(const SHAPE_EDGE_HALF* h)
{
    return PlugKey(h) & plugPositionMask;
}

// Numbers the loop of the contour; false (and the loop left without keys)
// when it is too long for the position field.
bool PlugNumberLoop(SHAPE_CONTOUR* c, uint64_t number, SCOORD unit)
{
    uint64_t pos = 0;
    bool fits = true;
    int32_t stamp = ++shapeTime;
    for (SHAPE_EDGE_HALF* h = c->firstHalf; h && h->visit != stamp; h = ShapeLoopNext(h)) {
        h->visit = stamp;
        if (pos > plugPositionMax) {
            fits = false;
            break;
        }
        // Contour numbers start at 1, so the key is nonzero even at position 0 and can be told
        // from that of a loop taking no part.
        PlugSetKey(h, (number << 32) | pos);
        SCOORD len = CurveLength(&HalfEdge(h)->curve) / unit;
        // An edge shorter than a unit still counts as one, which keeps the positions strictly
        // rising; the walk in ShapePlugContour ends by that. With a unit of 10, lengths 95 and 4
        // give positions 0 and 9 and a loop length of 10.
        pos += static_cast<uint64_t>(len > 1 ? len : 1);
    }
    // The length is tested once more because the last edge may have carried it past the limit
    // after the test in the loop.
    if (!fits || pos > plugPositionMax) {
        // A second stamp is needed, as the halves already carry the first and the loop would end
        // at once.
        int32_t clear = ++shapeTime;
        for (SHAPE_EDGE_HALF* h = c->firstHalf; h && h->visit != clear; h = ShapeLoopNext(h)) {
            h->visit = clear;
            PlugSetKey(h, 0);
        }
        return false;
    }
    c->loopLength = static_cast<int32_t>(pos);
    return true;
}

void PlugClearLoop(SHAPE_CONTOUR* c)
{
    int32_t stamp = ++shapeTime;
    for (SHAPE_EDGE_HALF* h = c->firstHalf; h && h->visit != stamp; h = ShapeLoopNext(h)) {
        h->visit = stamp;
        PlugSetKey(h, 0);
    }
}

// Whether the point lies inside the area being filled: crossings of the ray
// towards larger x with the numbered loops, an edge between two numbered
// loops counting twice.
bool PlugPointInside(SHAPE* shape, const SPOINT& p, bool hasOuter)
{
    // The ray is a rectangle without height from p towards larger x, so the quadtree yields only
    // edges that may cross it.
    SRECT ray = {p.x, 0x1fffffff, p.y, p.y};
    // Without an outer contour the area is the space around the loops, so the count starts at 1: a
    // point with no crossings is inside, and one enclosed by a single loop reaches 2 and is
    // outside.
    int count = hasOuter ? 0 : 1;
    QTREE_ITER iter;
    QTreeIterInit(&iter, &shape->qtree, 0, &ray);
    while (SHAPE_EDGE* e = ShapeEdgeIterNext(&iter)) {
        // An edge numbered on both sides has the area on both sides; its weight of 2 leaves the
        // parity unchanged.
        int weight = (PlugKey(&e->half[0]) != 0 ? 1 : 0) + (PlugKey(&e->half[1]) != 0 ? 1 : 0);
        if (weight == 0)
            continue;
        count += weight * CurveXRaySect(&e->curve, &p, 0);
    }
    return (count & 1) != 0;
}

bool PlugEnds(PlugCandidate* c, SHAPE_EDGE_HALF* q, int32_t t1, SHAPE_EDGE_HALF* h, int32_t t2)
{
    // The ends are compared in fixed order, A with q and B with h, because A comes from the
    // half-edge with the smaller key.
    return SeqAdjacent(c->halfA, c->tA, q, t1) && SeqAdjacent(c->halfB, c->tB, h, t2);
}

void ShapePlugContour(SHAPE_CONTOUR* contour, SHAPE_CONTOUR* outer, int gap, SRECT* clip, SHAPE* plugs)
{
    if (clip && !RectTestIntersect(clip, &contour->bounds))
        return;
    SHAPE* shape = contour->shape;
    ChunkAlloc pool(sizeof(PlugCandidate), plugCandidatesPerBlock, ChunkAlloc::chunkZeroFill, plugCandidateTag);
    PlugCandidate* list = nullptr;
    PlugCandidate* last = nullptr;

    for (SHAPE_EDGE_HALF* q = contour->firstHalf; q;) {
        const uint64_t qKey = PlugKey(q);
        const uint64_t twinKey = PlugKey(HalfPartner(q));
        SHAPE_EDGE* qEdge = HalfEdge(q);
        // An edge with both sides numbered is searched from the side with the smaller key only.
        if (twinKey == 0 || twinKey > qKey) {
            SRECT search;
            CurveTightBounds(&qEdge->curve, &search);
            // Negative insetting widens the box by the gap, so that it takes in the edges within
            // reach of this one.
            RectInset(-gap, &search);
            bool searchOk = !clip || RectIntersect(&search, clip, &search);
            QTREE_ITER iter;
            if (searchOk)
                QTreeIterInit(&iter, &shape->qtree, 0, &search);
            while (SHAPE_EDGE* e = searchOk ? ShapeEdgeIterNext(&iter) : nullptr) {
                uint64_t k0 = PlugKey(&e->half[0]);
                uint64_t k1 = PlugKey(&e->half[1]);
                // Picks the numbered half with the smaller key. The test after it then admits a
                // pair from one side only, keys 3 and 7 just from 3, and drops both unnumbered
                // edges and the searched edge itself.
                SHAPE_EDGE_HALF* h = (k1 == 0 || (k0 != 0 && k0 < k1)) ? &e->half[0] : &e->half[1];
                if (PlugKey(h) <= qKey)
                    continue;
                // Edges that follow each other closely along one loop are near by nature, and the
                // space between them is no leak.
                if (SeqAdjacent(q, 0x8000, h, 0x8000))
                    continue;
                SRECT eb;
                CurveTightBounds(&e->curve, &eb);
                if (!RectTestIntersect(&eb, &search))
                    continue;
                SFIXED t1 = 0;
                SFIXED t2 = 0;
                SCOORD d = CurveNearestApproach(&qEdge->curve, &e->curve, gap, 0x800, &t1, &t2);
                if (d >= gap)
                    continue;
                SPOINT p1;
                SPOINT p2;
                CurveCalcPoint(&qEdge->curve, t1, &p1);
                CurveCalcPoint(&e->curve, t2, &p2);
                if (std::llabs(static_cast<long long>(p1.x) - p2.x) <= plugTouch &&
                    std::llabs(static_cast<long long>(p1.y) - p2.y) <= plugTouch)
                    continue;
                PlugCandidate* match = nullptr;
                // The candidate used last is tried before the list is searched, since it often
                // matches the next edge along the loop as well.
                if (last && PlugEnds(last, q, t1, h, t2)) {
                    match = last;
                } else {
                    for (PlugCandidate* c = list; c; c = c->next) {
                        if (PlugEnds(c, q, t1, h, t2)) {
                            match = c;
                            break;
                        }
                    }
                }
                if (match && d >= match->dist)
                    continue;
                SPOINT a;
                SPOINT b;
                // The line is sampled an eighth in from either end. Both points must lie in the
                // area being filled, which rejects a plug whose ends lead across the solid side of
                // an outline.
                PointAverage(&p1, &p2, 0x2000, &a);
                PointAverage(&p1, &p2, 0xE000, &b);
                if (!PlugPointInside(shape, a, outer != nullptr) || !PlugPointInside(shape, b, outer != nullptr))
                    continue;
                if (!match) {
                    match = static_cast<PlugCandidate*>(pool.Alloc());
                    if (!match)
                        continue;
                    // The largest distance makes the comparison below accept the first approach
                    // for a new candidate.
                    match->dist = 0x7fffffff;
                    match->next = list;
                    list = match;
                }
                if (d < match->dist) {
                    match->dist = d;
                    match->halfA = q;
                    match->tA = t1;
                    match->halfB = h;
                    match->tB = t2;
                    CurveSetLine(&p1, &p2, &match->line);
                }
                last = match;
            }
        }
        SHAPE_EDGE_HALF* next = ShapeLoopNext(q);
        // Keys rise along the loop, so one that does not rise means that the walk is back at its
        // start.
        if (!next || PlugKey(next) <= qKey)
            break;
        q = next;
    }

    for (PlugCandidate* c = list; c; c = c->next) {
        SHAPE_EDGE* e = nullptr;
        if (ShapeEdgeCreate(&c->line, &e) != 0)
            break;
        // Plugs collect in a shape of their own, so the loops and the quadtree stay as numbered
        // while further contours are searched.
        ShapeMergeEdge(plugs, e, 0, 0);
    }
    // The pool goes with its candidates.
}

} // namespace

bool SeqAdjacent(SHAPE_EDGE_HALF* a, int ta, SHAPE_EDGE_HALF* b, int tb)
{
    // Places on different contours are not adjacent, however close they lie.
    if (!a || !b || !a->contour || a->contour != b->contour)
        return false;
    const int64_t loop = a->contour->loopLength;
    auto position = [loop](SHAPE_EDGE_HALF* h, int t) {
        int64_t pos = static_cast<int64_t>(PlugPosition(h));
        SHAPE_EDGE_HALF* next = ShapeLoopNext(h);
        int64_t end = next ? static_cast<int64_t>(PlugPosition(next)) : 0;
        // The half-edge after the last one is at position 0, so the loop's length stands in as the
        // end of the last.
        if (end == 0)
            end = loop;
        return pos + static_cast<int64_t>(std::llround(static_cast<double>(end - pos) * t / 65536.0));
    };
    int64_t d = std::llabs(position(a, ta) - position(b, tb));
    // The distance is also taken the other way round the loop: with a length of 200, positions 10
    // and 190 are 180 apart one way and 20 the other, so they are adjacent. In a loop shorter than
    // 80 units all places are adjacent and it gets no plug to itself.
    return d < plugAdjacentUnits || loop - d < plugAdjacentUnits;
}

int ShapePlugLeaks(SHAPE* shape, SHAPE_CONTOUR* contour, int gap, SRECT* clip)
{
    // A gap below eight units would make the position unit 0.
    if (gap < 8)
        gap = 8;
    const SCOORD unit = gap / 8;
    SHAPE plugs;
    if (ShapeInit(&plugs, nullptr) != 0)
        return 0;

    std::vector<SHAPE_CONTOUR*> numbered;
    uint64_t number = 1;
    // With a contour given, the area lies between it and its direct children, and its loops must
    // already be built. Otherwise it is the space around the top-level contours, which are built
    // here.
    if (contour) {
        if (PlugNumberLoop(contour, number, unit))
            numbered.push_back(contour);
        for (SHAPE_CONTOUR* k = contour->children; k; k = k->next) {
            // The number moves on even when a loop is left out, so keys stay distinct between
            // contours.
            if (PlugNumberLoop(k, ++number, unit))
                numbered.push_back(k);
        }
    } else {
        ShapeBuildContours(shape);
        for (SHAPE_CONTOUR* k = shape->contours; k; k = k->next) {
            if (PlugNumberLoop(k, number++, unit))
                numbered.push_back(k);
        }
    }

    for (SHAPE_CONTOUR* k : numbered) {
        if (k != contour)
            Spin();
        ShapePlugContour(k, contour, gap, clip, &plugs);
    }
    // The keys must be gone before the merge, since from there on the area fields are pointers
    // again.
    for (SHAPE_CONTOUR* k : numbered)
        PlugClearLoop(k);

    ShapeMerge(&plugs, shape, 0);
    ShapeCleanUp(shape, 0, 2560, 0, clip);
    ShapeFree(&plugs);
    return 0;
}
