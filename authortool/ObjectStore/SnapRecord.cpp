// The least of the tools' snapping that shape objects need: the record
// carries its matrix down the tree and takes the nearest vertex of each
// shape it meets.
#include "ObjectStore/DrawContext.h"

#include "Geometry/Shape.h"

void SnapRecord::Concat(const MATRIX* m)
{
    MatrixConcat(m, &matrix, &matrix);
}

void SnapRecord::SnapToShape(SHAPE* shape)
{
    if (!shape || twipsPerPixel <= 0)
        return;
    const int64_t reach = int64_t{snapDistance} * twipsPerPixel;
    QTREE_ITER iter;
    QTreeIterInit(&iter, &shape->qtree, 1, nullptr);
    while (SHAPE_VERTEX* v = ShapeVertexIterNext(&iter)) {
        if (!v->halves)
            continue;
        SPOINT p = v->pt;
        PointShift(&p, -shapeUnitShift);
        SPOINT q;
        MatrixTransformPoint(&matrix, &p, &q);
        const SCOORD d = PointDistance(&q, &point);
        if (d > reach)
            continue;
        if (snapped && d >= PointDistance(&snapPoint, &point))
            continue;
        snapped = true;
        snapPoint = q;
        snapPixels = d / twipsPerPixel;
    }
}
