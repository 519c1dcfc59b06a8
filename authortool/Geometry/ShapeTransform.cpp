// Affine and projective transforms of a shape in place.
#include "Geometry/ShapeMerge.h"

#include "Geometry/BezierCurveList.h"
#include "Geometry/Curve.h"
#include "Geometry/FMatrix.h"

#include <vector>

namespace {

// Tells from the sign of the determinant whether the matrix mirrors. Each 16.16 product is rounded
// back to 16.16 first: a = -1.0, d = 1.0, b = c = 0 gives -65536 - 0, a flip. A zero determinant
// is no flip.
bool TransformFlips(int64_t a, int64_t b, int64_t c, int64_t d)
{
    auto ad = static_cast<int32_t>((a * d + 0x8000) >> 16);
    auto bc = static_cast<int32_t>((b * c + 0x8000) >> 16);
    return ad != bc && static_cast<int32_t>(static_cast<uint32_t>(ad) - static_cast<uint32_t>(bc)) < 0;
}

// Takes the vertices out of the quadtree before their points move, so no iteration runs over
// changing positions.
std::vector<SHAPE_VERTEX*> TransformVertices(SHAPE* shape)
{
    std::vector<SHAPE_VERTEX*> out;
    QTREE_ITER iter;
    QTreeIterInit(&iter, &shape->qtree, 1, nullptr);
    while (SHAPE_VERTEX* v = ShapeVertexIterNext(&iter))
        out.push_back(v);
    return out;
}

void TransformMarkMoved(SHAPE* shape, SHAPE_EDGE* e, int32_t id, bool flips)
{
    if (flips)
        e->flags ^= SHAPE_EDGE::edgeSwapFills;
    // Both halves get the stamp because the edge will be met again from the vertex at its other
    // end.
    e->half[0].visit = e->half[1].visit = id;
    e->flags |= SHAPE_EDGE::edgeMoved;
    shape->flags |= SHAPE::shapeNeedsMerge;
}

} // namespace

int ShapeTransform(SHAPE* shape, const MATRIX* m, bool transformFills)
{
    if (MatrixIsIdentity(m))
        return 0;
    int32_t id = ++shapeTime;
    MATRIX ms = *m;
    // Vertices are in shape units, so the translation is scaled to match: 10 twips become 2560.
    // The unsigned cast keeps the shift of a negative offset well defined.
    ms.tx = static_cast<SCOORD>(static_cast<uint32_t>(m->tx) << shapeUnitShift);
    ms.ty = static_cast<SCOORD>(static_cast<uint32_t>(m->ty) << shapeUnitShift);
    bool flips = TransformFlips(m->a, m->b, m->c, m->d);
    uint16_t lastOld = 0, lastNew = 0;
    bool haveLast = false;

    for (SHAPE_VERTEX* v : TransformVertices(shape)) {
        SPOINT p = v->pt;
        MatrixTransformPoint(&ms, &p, &v->pt);
        for (SHAPE_EDGE_HALF* h = v->halves; h; h = h->next) {
            if (h->visit == id)
                continue;
            SHAPE_EDGE* e = HalfEdge(h);
            ShapeEdgeChange(shape, e);
            // The curve goes the other way: it is brought down to twips, transformed by the
            // unscaled matrix and scaled up again.
            CurveShift(&e->curve, -shapeUnitShift);
            CurveTransform(&e->curve, m);
            CurveShift(&e->curve, shapeUnitShift);

            uint16_t line = e->line & styleIndexMask;
            if (line != 0 && line <= shape->nLines) {
                // Works on a copy, since other edges may share the entry; the changed paint is
                // found or appended as a record of its own. This happens whatever transformFills
                // says.
                SHAPE_LINE rec = shape->lines[line - 1];
                if (rec.fill.style != SHAPE_FILL::fillSolid) {
                    MatrixConcat(&rec.fill.matrix, m, &rec.fill.matrix);
                    e->line = static_cast<uint16_t>(ShapeFindLine(shape, &rec) | (e->line & styleSelectBit));
                }
            }
            for (SHAPE_EDGE_HALF& side : e->half) {
                uint16_t index = side.fill & styleIndexMask;
                if (index == 0)
                    continue;
                // Neighbouring sides often share a fill, so the last translation is reused. It
                // stays valid because table entries are not altered here, only added.
                if (haveLast && index == lastOld) {
                    side.fill = static_cast<uint16_t>(lastNew | (side.fill & styleSelectBit));
                    continue;
                }
                // Solid fills have no use for a matrix, and indices beyond the table, markers
                // among them, must stay as they are.
                if (index > shape->nFills || shape->fills[index - 1].style == SHAPE_FILL::fillSolid)
                    continue;
                SHAPE_FILL rec = shape->fills[index - 1];
                if (transformFills)
                    MatrixConcat(&rec.matrix, m, &rec.matrix);
                uint16_t found = ShapeFindFill(shape, &rec);
                side.fill = static_cast<uint16_t>(found | (side.fill & styleSelectBit));
                lastOld = index;
                lastNew = found;
                haveLast = true;
            }
            TransformMarkMoved(shape, e, id, flips);
        }
    }
    if (shape->bezierList)
        shape->bezierList->Transform(m);
    return 0;
}

// Moves only the geometry: line and fill indices and the matrices in their records stay unchanged.
int ShapeProjectiveTransform(SHAPE* shape, const FMATRIX* f)
{
    int32_t id = ++shapeTime;
    // The orientation of the linear part decides whether the map mirrors.
    bool flips = f->a * f->d - f->b * f->c < 0.0;
    for (SHAPE_VERTEX* v : TransformVertices(shape)) {
        SPOINT p = v->pt;
        FMatrixTransformShapePoint(f, &p, &v->pt);
        for (SHAPE_EDGE_HALF* h = v->halves; h; h = h->next) {
            if (h->visit == id)
                continue;
            SHAPE_EDGE* e = HalfEdge(h);
            ShapeEdgeChange(shape, e);
            CurveFTransform(&e->curve, f, &e->curve);
            TransformMarkMoved(shape, e, id, flips);
        }
    }
    return 0;
}
