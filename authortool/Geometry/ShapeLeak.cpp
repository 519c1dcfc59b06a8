// Filling the areas enclosed by paths.
#include "Geometry/ShapeLeak.h"

#include "Geometry/Curve.h"
#include "Geometry/Memory.h"
#include "Geometry/Path.h"
#include "Geometry/ShapeMerge.h"

#include <cmath>
#include <vector>

struct PathFiller::Node {
    Node* next;
    CURVE curve;
};

namespace {

constexpr int fillerProbeTries = 16;
constexpr SCOORD fillerProbeOffset = 512;   // 2 twips off the outline
constexpr SCOORD fillerProbeClear = 256;    // no edge this near the probe

SHAPE_EDGE_HALF* LeakLoopNext(SHAPE_EDGE_HALF* h)
{
    SHAPE_EDGE_HALF* p = HalfPartner(h);
    if (!p->vertex)
        return nullptr;
    return p->next ? p->next : p->vertex->halves;
}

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
    for (SHAPE_EDGE_HALF* h = c->firstHalf; h && h->visit != stamp; h = LeakLoopNext(h)) {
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
            probe.x += static_cast<SCOORD>(std::lround(dy / len * fillerProbeOffset));
            probe.y += static_cast<SCOORD>(std::lround(-dx / len * fillerProbeOffset));
        }
        if (ShapeContourPointIn(c, &probe) && !ShapeNearestEdge(shape, &probe, fillerProbeClear, nullptr, nullptr))
            break;
        h = LeakLoopNext(h);
        if (h == c->firstHalf)
            break;
    }
    return probe;
}

} // namespace

int ShapeDoPathFill(SHAPE_CONTOUR* list, int fill, int depth)
{
    for (SHAPE_CONTOUR* c = list; c; c = c->next) {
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
            if (parityRule || n->curve.anchor1.y >= n->curve.anchor2.y)
                sum += k;
            else
                sum -= k;
        }
        bool inside = parityRule ? (sum & 1) != 0 : sum != 0;
        if (inside)
            ShapeContourSetFill(shape, c, fill);
    }
    return 0;
}
