/*
 * Bends shape edges through a four-sided patch and merges the results back into their shapes.
 * SetupEnvelopeEdges takes the edges out of a shape and wraps each in a root node that remembers
 * the unbent curve. DoEnvelope maps the roots, halves them where one quadratic fits badly, and
 * gives the leaf edges to the shape. The nodes then no longer own those edges, so
 * ResetupEnvelopeEdges must run before another DoEnvelope can bend them again.
 */
#include "Geometry/Envelope.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "Geometry/Curve.h"
#include "Geometry/ShapeMerge.h"

namespace {

// Refine splits nodes at depths 0 to 3, so a root ends in at most 16 leaves.
constexpr unsigned kEnvMaxDepth = 4;
constexpr int kEnvMaxError = 40;

// The side table: the seven ring indices of each side in the direction of
// its parameter.
constexpr int kEnvSidePoints[4][7] = {
    {0, 1, 2, 3, 4, 5, 6},          // first side, v = 0
    {18, 17, 16, 15, 14, 13, 12},   // third side, v = 1
    {24, 23, 22, 21, 20, 19, 18},   // fourth side, u = 0
    {6, 7, 8, 9, 10, 11, 12},       // second side, u = 1
};

SCOORD EnvTrunc(double v)
{
    if (!(v == v))
        return 0;
    return static_cast<SCOORD>(std::clamp(v, -2147483647.0, 2147483647.0));
}

// Normalised coordinates in the bounds: v = 0 on the bounds' ymax, where the
// ring's first side lies untouched; 0 across a bounds of no extent.
void EnvNormalise(const SRECT& r, const SPOINT& p, double& u, double& v)
{
    // The extents are taken in doubles, since the difference of two 32-bit coordinates can need 33
    // bits. With ymin 0 and ymax 200, a point at y 50 gets v = 0.75.
    const double w = double(r.xmax) - r.xmin, h = double(r.ymax) - r.ymin;
    u = w > 0 ? std::clamp((double(p.x) - r.xmin) / w, 0.0, 1.0) : 0.0;
    v = h > 0 ? std::clamp((double(r.ymax) - p.y) / h, 0.0, 1.0) : 0.0;
}

SPOINT EnvPatchPoint(const EnvelopeEdge::Sides& s, const SPOINT& p)
{
    double u = 0, v = 0;
    EnvNormalise(s.bounds, p, u, v);
    SPOINT out{0, 0};
    EvalSurface(s.top, s.bottom, s.left, s.right, u, v, &out);
    return out;
}

bool EnvEdgeInTree(const SHAPE_EDGE* e) { return e && (e->link.next || e->link.back); }

} // namespace

// ---------------------------------------------------------------------------
// Sides and the patch

CubicBezier::~CubicBezier()
{
    delete left;
    delete right;
}

void CubicBezier::Reset(const SPOINT& p0, const SPOINT& p1, const SPOINT& p2, const SPOINT& p3)
{
    delete left;
    delete right;
    left = right = nullptr;
    points[0] = p0;
    points[1] = p1;
    points[2] = p2;
    points[3] = p3;
    index = -1;
}

SPOINT CubicBezier::PointAt(double s) const
{
    const double r = 1.0 - s;
    const double b0 = r * r * r, b1 = 3.0 * r * r * s, b2 = 3.0 * r * s * s, b3 = s * s * s;
    return SPOINT{EnvTrunc(b0 * points[0].x + b1 * points[1].x + b2 * points[2].x + b3 * points[3].x),
                  EnvTrunc(b0 * points[0].y + b1 * points[1].y + b2 * points[2].y + b3 * points[3].y)};
}

void EnvelopeSurface::Reset(const SPOINT* p)
{
    first.Reset(p[0], p[1], p[2], p[3]);
    second.Reset(p[3], p[4], p[5], p[6]);
}

// t is a plain curve parameter, not a measured length: 0.75 is parameter 0.5 of the second cubic.
// At 0.5 the second cubic starts on the shared point, so the side has no gap.
void EnvelopeSurface::PointAtLength(double t, SPOINT* out) const
{
    *out = t < 0.5 ? first.PointAt(2.0 * t) : second.PointAt(2.0 * (t - 0.5));
}

void GetCurvePoints(const SPOINT* points, int side, SPOINT* out)
{
    if (side < 0 || side > 3 || !points || !out)
        return;
    // Opposite sides come out running the same way (side 1 yields points 18 down to 12), which
    // lets one u or v address both.
    for (int i = 0; i < 7; ++i)
        out[i] = points[kEnvSidePoints[side][i]];
}

bool HandleIsEnvelopeEdge(int handle) { return handle == 3 || handle == 9 || handle == 15 || handle == 21; }

void EvalSurface(const EnvelopeSurface& top, const EnvelopeSurface& bottom, const EnvelopeSurface& left,
                 const EnvelopeSurface& right, double u, double v, SPOINT* out)
{
    u = std::clamp(u == u ? u : 0.0, 0.0, 1.0);
    v = std::clamp(v == v ? v : 0.0, 0.0, 1.0);
    SPOINT t, b, l, r;
    top.PointAtLength(u, &t);
    bottom.PointAtLength(u, &b);
    left.PointAtLength(v, &l);
    right.PointAtLength(v, &r);
    const SPOINT a = top.first.points[0], bc = top.second.points[3];
    const SPOINT c = bottom.first.points[0], d = bottom.second.points[3];
    // Adding the top-bottom and left-right interpolations counts the corners twice, so their
    // bilinear mix is taken off once. At u = v = 0 this leaves t + l - a, which is the corner
    // itself when the sides meet there.
    auto blend = [&](double tv, double bv, double lv, double rv, double av, double bcv, double cv, double dv) {
        return (1 - v) * tv + v * bv + (1 - u) * lv + u * rv -
               (av + (bcv - av) * u + (cv - av) * v + (dv - bcv - cv + av) * u * v);
    };
    out->x = EnvTrunc(blend(t.x, b.x, l.x, r.x, a.x, bc.x, c.x, d.x));
    out->y = EnvTrunc(blend(t.y, b.y, l.y, r.y, a.y, bc.y, c.y, d.y));
}

// ---------------------------------------------------------------------------
// Envelope edges

EnvelopeEdge::~EnvelopeEdge()
{
    delete left;
    delete right;
    // A leaf's shape edge that no shape holds would be lost with it.
    if (edge && ownsEdge && !EnvEdgeInTree(edge))
        ShapeEdgeFree(shape, edge);
}

void EnvelopeEdge::CopyStyleTo(SHAPE_EDGE* to) const
{
    to->line = line;
    to->half[0].fill = fill0;
    to->half[1].fill = fill1;
    // Flags outside edgeStyleBit stay as they are on the target. The OR relies on styleFlags
    // holding no other bits, which the mask in SetupEnvelopeEdges ensures.
    to->flags = static_cast<uint16_t>((to->flags & ~SHAPE_EDGE::edgeStyleBit) | styleFlags);
}

void EnvelopeEdge::SetPoints(const SPOINT& start, const SPOINT& control, const SPOINT& end)
{
    // An edge a shape took is the shape's.
    if (!edge || !ownsEdge)
        return;
    CURVE c{};
    c.anchor1 = start;
    c.control = control;
    c.anchor2 = end;
    c.isLine = 0;
    CurveShift(&c, shapeUnitShift);
    c.userFlags = edge->curve.userFlags;
    edge->curve = c;
    edge->flags |= SHAPE_EDGE::edgeMoved;
}

void EnvelopeEdge::UpdateValues(const Sides& s)
{
    if (left || right) {
        if (left)
            left->UpdateValues(s);
        if (right)
            right->UpdateValues(s);
        return;
    }
    SPOINT mid;
    CurveCalcPoint(&source, 0x8000, &mid);
    const SPOINT p0 = EnvPatchPoint(s, source.anchor1);
    const SPOINT p2 = EnvPatchPoint(s, source.anchor2);
    const SPOINT m = EnvPatchPoint(s, mid);
    // A quadratic passes p0/4 + c/2 + p2/4 at its middle, so this solves for the control point
    // that puts the middle on m. With p0.x 0, p2.x 100 and m.x 60 it gives 2 * (60 - 0 - 25) = 70.
    const SPOINT c{EnvTrunc(2.0 * (m.x - p0.x / 4.0 - p2.x / 4.0)), EnvTrunc(2.0 * (m.y - p0.y / 4.0 - p2.y / 4.0))};
    SetPoints(p0, c, p2);
}

int EnvelopeEdge::EstimateError(int t, const Sides& s) const
{
    // A node without an edge of its own reports a perfect fit, which makes Refine stop there
    // instead of splitting it.
    if (!edge || !ownsEdge)
        return 0;
    SPOINT onSource;
    CurveCalcPoint(&source, t, &onSource);
    const SPOINT mapped = EnvPatchPoint(s, onSource);
    CURVE shown;
    CurveShift(&edge->curve, -shapeUnitShift, &shown);
    SPOINT onEdge;
    CurveCalcPoint(&shown, t, &onEdge);
    return PointFastDistance(&mapped, &onEdge);
}

void EnvelopeEdge::Split()
{
    auto* l = new EnvelopeEdge;
    auto* r = new EnvelopeEdge;
    for (EnvelopeEdge* half : {l, r}) {
        half->shape = shape;
        half->line = line;
        half->fill0 = fill0;
        half->fill1 = fill1;
        half->styleFlags = styleFlags;
    }
    CurveDivide(&source, 0x8000, &l->source, &r->source);
    // The outer ends are copied and the inner end is shared, so rounding in the division cannot
    // open a gap: neighbouring halves map the same point through the patch.
    l->source.anchor1 = source.anchor1;
    r->source.anchor2 = source.anchor2;
    r->source.anchor1 = l->source.anchor2;
    for (EnvelopeEdge* half : {l, r}) {
        CURVE c;
        CurveShift(&half->source, shapeUnitShift, &c);
        SHAPE_EDGE* made = nullptr;
        if (ShapeEdgeCreate(&c, &made) != 0 || !made) {
            // Deleting the halves also frees an edge already made for the first; this node keeps
            // its own edge and stays a leaf.
            delete l;
            delete r;
            return;
        }
        CopyStyleTo(made);
        made->flags |= SHAPE_EDGE::edgeMoved;
        half->edge = made;
        half->ownsEdge = true;
    }
    // The old edge goes only now that both halves have theirs. The new edges show the unbent curve
    // until UpdateValues runs on them.
    if (edge && ownsEdge && !EnvEdgeInTree(edge))
        ShapeEdgeFree(shape, edge);
    edge = nullptr;
    ownsEdge = false;
    left = l;
    right = r;
}

void EnvelopeEdge::Refine(const Sides& s, unsigned depth)
{
    EnvelopeEdge* node = this;
    while (node && depth < kEnvMaxDepth) {
        if (node->left || node->right) {
            if (node->left)
                node->left->Refine(s, depth + 1);
            node = node->right;
            ++depth;
            continue;
        }
        node->UpdateValues(s);
        // Apart from rounding, the bent edge meets the patch at its ends and middle by
        // construction, so the fit is tested at one third and two thirds, where it can stray.
        const int e = std::max(node->EstimateError(0x5555, s), node->EstimateError(0xAAAA, s));
        if (e < kEnvMaxError)
            return;
        node->Split();
        if (!node->left || !node->right)
            return;
        // The halves are bent here because Refine leaves a node at depth 4 untouched, and it would
        // keep the unbent source curve.
        node->left->UpdateValues(s);
        node->right->UpdateValues(s);
        node->left->Refine(s, depth + 1);
        node = node->right;
        ++depth;
    }
}

void EnvelopeEdge::AddToShape()
{
    if (left || right) {
        if (left)
            left->AddToShape();
        if (right)
            right->AddToShape();
        return;
    }
    if (!edge || !ownsEdge || !shape || EnvEdgeInTree(edge))
        return;
    // The shape takes the edge (it may cut, fuse or free it).
    edge->flags &= static_cast<uint16_t>(~SHAPE_EDGE::edgeMoved);
    ShapeMergeEdge(shape, edge, 0, 3);
    // The pointer stays, but with ownsEdge false SetPoints, EstimateError and the destructor leave
    // the edge alone, and a second AddToShape does not merge it again.
    ownsEdge = false;
}

// Bending never writes to source, so starting again from it keeps rounding from piling up over
// repeated envelopes. If no edge can be made, the node stays without one, and bending and merging
// pass over it.
void EnvelopeEdge::RestoreOriginalEdge()
{
    delete left;
    delete right;
    left = right = nullptr;
    if (edge && ownsEdge && !EnvEdgeInTree(edge))
        ShapeEdgeFree(shape, edge);
    edge = nullptr;
    ownsEdge = false;
    CURVE c;
    CurveShift(&source, shapeUnitShift, &c);
    SHAPE_EDGE* made = nullptr;
    if (ShapeEdgeCreate(&c, &made) != 0 || !made)
        return;
    CopyStyleTo(made);
    made->flags |= SHAPE_EDGE::edgeMoved;
    edge = made;
    ownsEdge = true;
}

int EnvelopeEdge::CountLeaves() const
{
    if (!left && !right)
        return 1;
    return (left ? left->CountLeaves() : 0) + (right ? right->CountLeaves() : 0);
}

// ownsEdge stays false in the copy, so it neither changes, merges nor frees the shared edges.
// RestoreOriginalEdge gives the copy an edge of its own.
EnvelopeEdge* EnvelopeEdge::Clone() const
{
    auto* copy = new EnvelopeEdge;
    copy->shape = shape;
    copy->source = source;
    copy->edge = edge;
    copy->line = line;
    copy->fill0 = fill0;
    copy->fill1 = fill1;
    copy->styleFlags = styleFlags;
    copy->left = left ? left->Clone() : nullptr;
    copy->right = right ? right->Clone() : nullptr;
    return copy;
}

// ---------------------------------------------------------------------------
// Whole envelopes

void DoEnvelope(CObArray* edges, const SPOINT* points, const SRECT* bounds)
{
    if (!edges || !points || !bounds)
        return;
    ++shapeTime;
    EnvelopeSurface sides[4];
    SPOINT p[7];
    for (int i = 0; i < 4; ++i) {
        GetCurvePoints(points, i, p);
        sides[i].Reset(p);
    }
    const EnvelopeEdge::Sides s{sides[0], sides[1], sides[2], sides[3], *bounds};
    std::vector<EnvelopeEdge*> roots;
    for (int i = 0; i < edges->GetSize(); ++i)
        if (auto* root = dynamic_cast<EnvelopeEdge*>(edges->GetAt(i)))
            roots.push_back(root);
    for (EnvelopeEdge* root : roots)
        root->Refine(s, 0);
    for (EnvelopeEdge* root : roots)
        root->AddToShape();
    SHAPE* previous = nullptr;
    for (EnvelopeEdge* root : roots) {
        // Only a change from the previous root is noticed, so the roots of one shape should stand
        // together, as SetupEnvelopeEdges appends them; otherwise the closing merge runs again for
        // that shape.
        if (!root->shape || root->shape == previous)
            continue;
        previous = root->shape;
        ShapeMergeSelf(root->shape);
        ShapeBezierInvalidate(root->shape, 0);
    }
}

void SetupEnvelopeEdges(SHAPE* shape, CObArray* edges)
{
    if (!shape || !edges)
        return;
    // The edges are gathered first because the loop below removes them from the very tree the
    // iterator walks.
    std::vector<SHAPE_EDGE*> all;
    QTREE_ITER iter;
    QTreeIterInit(&iter, &shape->qtree, 0, nullptr);
    while (SHAPE_EDGE* e = ShapeEdgeIterNext(&iter))
        all.push_back(e);
    for (SHAPE_EDGE* e : all) {
        auto* root = new EnvelopeEdge;
        root->shape = shape;
        root->edge = e;
        root->ownsEdge = true;
        root->line = e->line;
        root->fill0 = e->half[0].fill;
        root->fill1 = e->half[1].fill;
        root->styleFlags = e->flags & SHAPE_EDGE::edgeStyleBit;
        CurveShift(&e->curve, -shapeUnitShift, &root->source);
        root->source.userFlags = 0;
        ShapeEdgeRemove(shape, e);
        // A straight edge can map to a curve, so it is recast as a quadratic with its control
        // point halfway: ends 10 and 21 give 31 >> 1 = 15.
        if (root->source.isLine) {
            root->source.isLine = 0;
            e->flags |= SHAPE_EDGE::edgeMoved;
            const SPOINT& a = root->source.anchor1;
            const SPOINT& b = root->source.anchor2;
            // Where both ends reach 2^30 in size, each is halved before adding, which drops their
            // low bits: two odd ends give one less than halving the 64-bit sum.
            const bool hugeX = std::llabs(a.x) >= (1ll << 30) && std::llabs(b.x) >= (1ll << 30);
            const bool hugeY = std::llabs(a.y) >= (1ll << 30) && std::llabs(b.y) >= (1ll << 30);
            root->source.control.x = hugeX ? (a.x >> 1) + (b.x >> 1) : static_cast<SCOORD>((int64_t{a.x} + b.x) >> 1);
            root->source.control.y = hugeY ? (a.y >> 1) + (b.y >> 1) : static_cast<SCOORD>((int64_t{a.y} + b.y) >> 1);
        }
        edges->Add(root);
    }
}

void ResetupEnvelopeEdges(SHAPE* shape, CObArray* edges)
{
    if (!shape || !edges)
        return;
    QTREE_ITER iter;
    QTreeIterInit(&iter, &shape->qtree, 0, nullptr);
    while (SHAPE_EDGE* e = ShapeEdgeIterNext(&iter))
        ShapeEdgeFree(shape, e);
    for (int i = 0; i < edges->GetSize(); ++i)
        if (auto* root = dynamic_cast<EnvelopeEdge*>(edges->GetAt(i)); root && root->shape == shape) {
            root->RestoreOriginalEdge();
        }
}

void ClearEnvelopeEdges(CObArray* edges)
{
    if (!edges)
        return;
    // Nodes that still own an edge give it back through their shape pointer, so the shapes must
    // still exist here.
    for (int i = 0; i < edges->GetSize(); ++i)
        delete edges->GetAt(i);
    edges->SetSize(0);
}
