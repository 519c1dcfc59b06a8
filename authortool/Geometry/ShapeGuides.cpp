#include "Geometry/ShapeGuides.h"

#include <algorithm>
#include <vector>

#include "Geometry/Curve.h"
#include "Geometry/Memory.h"
#include "Geometry/Shape.h"
#include "Geometry/ShapeMerge.h"

namespace {

// How far the straight cutter of a curve reaches beyond the curve's span,
// twips.
constexpr SCOORD cutterOverhang = 100;
// Precision of the crossing search, twips.
constexpr SCOORD cutPrecision = 3;

struct GuideLine {
    bool vertical;   // x = value; otherwise y = value
    SCOORD value;
};

SCOORD Along(const SPOINT& p, bool vertical)
{
    return vertical ? p.x : p.y;
}

SCOORD Across(const SPOINT& p, bool vertical)
{
    return vertical ? p.y : p.x;
}

// The parameters (16.16, strictly between 0 and 1) at which the curve (in
// guide space) crosses the line.
void LineCuts(const CURVE& c, const GuideLine& line, std::vector<SFIXED>* out)
{
    const bool v = line.vertical;
    const int64_t s = Along(c.anchor1, v), k = Along(c.control, v), e = Along(c.anchor2, v);
    const int64_t x = line.value;
    if (c.isLine) {
        if (std::min(s, e) < x && x < std::max(s, e))
            out->push_back(FixedDiv(static_cast<SFIXED>(x - s), static_cast<SFIXED>(e - s)));
        return;
    }
    if (!(std::min({s, k, e}) < x && x < std::max({s, k, e})))
        return;
    const SCOORD lo = std::min({Across(c.anchor1, v), Across(c.control, v), Across(c.anchor2, v)});
    const SCOORD hi = std::max({Across(c.anchor1, v), Across(c.control, v), Across(c.anchor2, v)});
    SPOINT a, b;
    if (v) {
        a = SPOINT{line.value, lo - cutterOverhang};
        b = SPOINT{line.value, hi + cutterOverhang};
    } else {
        a = SPOINT{lo - cutterOverhang, line.value};
        b = SPOINT{hi + cutterOverhang, line.value};
    }
    CURVE cutter;
    CurveSetLine(&a, &b, &cutter);
    CURVE_SECT_LIST sects{};
    CurveIntersectionPoints(&c, &cutter, &sects, cutPrecision);
    for (int i = 0; i < sects.count; ++i)
        out->push_back(sects.sect[i].t1);
}

struct EdgeCut {
    SHAPE_EDGE* edge;            // taken out of the shape
    std::vector<CURVE> pieces;   // shape units, in order along the edge
};

void BreakAtLines(SHAPE* shape, const std::vector<GuideLine>& lines, const MATRIX* matrix)
{
    MATRIX identity;
    MatrixIdentity(&identity);
    if (!matrix)
        matrix = &identity;

    std::vector<SHAPE_EDGE*> edges;
    {
        QTREE_ITER iter;
        QTreeIterInit(&iter, &shape->qtree, 0, nullptr);
        while (SHAPE_EDGE* e = ShapeEdgeIterNext(&iter))
            edges.push_back(e);
    }

    // Every edge that crosses a line leaves the shape before any piece goes
    // back in, so that merging a piece cannot touch an edge still waiting.
    std::vector<EdgeCut> cuts;
    std::vector<SFIXED> params;
    for (SHAPE_EDGE* e : edges) {
        CURVE c;
        CurveShift(&e->curve, -shapeUnitShift, &c);
        CurveTransform(&c, matrix);
        params.clear();
        for (const GuideLine& line : lines)
            LineCuts(c, line, &params);
        std::erase_if(params, [](SFIXED t) { return t <= 0 || t >= fixed1; });
        if (params.empty())
            continue;
        std::sort(params.begin(), params.end());
        params.erase(std::unique(params.begin(), params.end()), params.end());

        // Each cut divides what is left after the previous one, at the
        // parameter taken relative to that remainder; a cut that would leave
        // a piece of zero length is passed over and the remainder kept.
        EdgeCut cut{e, {}};
        CURVE rest = e->curve;
        SFIXED done = 0;
        for (SFIXED m : params) {
            const SFIXED t = FixedDiv(m - done, fixed1 - done);
            if (t <= 0 || t >= fixed1)
                continue;
            CURVE first, second;
            CurveDivide(&rest, t, &first, &second);
            if (first.anchor1 == first.anchor2 || second.anchor1 == second.anchor2)
                continue;
            cut.pieces.push_back(first);
            rest = second;
            done = m;
        }
        if (cut.pieces.empty())
            continue;
        cut.pieces.push_back(rest);
        ShapeEdgeRemove(shape, e);
        cuts.push_back(std::move(cut));
    }

    for (EdgeCut& cut : cuts) {
        std::vector<SHAPE_EDGE*> made;
        bool failed = false;
        for (size_t i = 0; i + 1 < cut.pieces.size(); ++i) {
            SHAPE_EDGE* piece = nullptr;
            if (ShapeEdgeCreate(&cut.pieces[i], &piece) != 0) {
                failed = true;
                break;
            }
            ShapeEdgeCopyStyle(cut.edge, piece);
            piece->curve.userFlags = cut.edge->curve.userFlags;
            made.push_back(piece);
        }
        if (failed) {
            // No room for the pieces: the edge goes back whole.
            for (SHAPE_EDGE* piece : made)
                ShapeEdgePool().Free(piece);
            ShapeMergeEdge(shape, cut.edge, 0, 3);
            continue;
        }
        for (SHAPE_EDGE* piece : made)
            ShapeMergeEdge(shape, piece, 0, 3);
        const uint8_t flags = cut.edge->curve.userFlags;
        cut.edge->curve = cut.pieces.back();
        cut.edge->curve.userFlags = flags;
        ShapeMergeEdge(shape, cut.edge, 0, 3);
    }
}

} // namespace

void ShapeBreakAtGuides(SHAPE* shape, SRECT& grid, MATRIX* matrix)
{
    BreakAtLines(shape,
                 {GuideLine{true, grid.xmin - 1}, GuideLine{true, grid.xmax + 1}, GuideLine{false, grid.ymin - 1},
                  GuideLine{false, grid.ymax + 1}},
                 matrix);
}

void BreakAtVertical(SHAPE* shape, int x, MATRIX* matrix)
{
    BreakAtLines(shape, {GuideLine{true, x}}, matrix);
}

void BreakAtHorizontal(SHAPE* shape, int y, MATRIX* matrix)
{
    BreakAtLines(shape, {GuideLine{false, y}}, matrix);
}
