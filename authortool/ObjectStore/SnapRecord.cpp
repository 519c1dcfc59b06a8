// Pixel snapping of objects: the record carries its matrix down the object
// tree and keeps the nearest object point found to its reference point.
#include "ObjectStore/DrawContext.h"

#include "Geometry/Shape.h"

void SnapRecord::Concat(const MATRIX* m)
{
    // The result replaces the record's matrix and nothing here restores the old one, so a caller
    // that goes on to a sibling object has to put it back.
    MatrixConcat(m, &matrix, &matrix);
}

void SnapRecord::SnapToShape(SHAPE* shape)
{
    if (!shape || referencePoint.x == kUnset)
        return;
    MATRIX inverse;
    // A matrix without an inverse, such as one scaled to zero width, leaves the record as it was.
    if (!MatrixInvert(&matrix, &inverse))
        return;
    // The reference point is carried into the shape's space once, instead of carrying each edge
    // out; only a point that is taken goes back through the matrix.
    SPOINT reference;
    MatrixTransformPoint(&inverse, &referencePoint, &reference);
    // Starts from the best distance of earlier objects, so a later one must be strictly nearer and
    // a tie keeps the earlier find.
    int32_t limit = found ? bestDistance : maxDistance;
    auto take = [&](const SPOINT& at, int32_t distance, int32_t width, int32_t kind) {
        found = true;
        strokeWidth = width;
        MatrixTransformPoint(&matrix, &at, &snappedPoint);
        bestDistance = distance;
        rank = kind;
        limit = distance;
    };
    QTREE_ITER iter;
    QTreeIterInit(&iter, &shape->qtree, 0, nullptr);
    while (SHAPE_EDGE* edge = ShapeEdgeIterNext(&iter)) {
        SHAPE_LINE line{};
        ShapeGetLine(shape, static_cast<uint16_t>(edge->line & 0x7FFF), &line);
        SPOINT a1 = edge->curve.anchor1;
        SPOINT a2 = edge->curve.anchor2;
        PointShift(&a1, -shapeUnitShift);
        PointShift(&a2, -shapeUnitShift);
        const int32_t d1 = PointFastDistance(&a1, &reference);
        if (d1 < limit)
            take(a1, d1, line.thickness, 3);
        const int32_t d2 = PointFastDistance(&a2, &reference);
        if (d2 < limit)
            take(a2, d2, line.thickness, 3);
        // Curved edges offer just their two anchors; a straight one can also offer a point along
        // its length, with rank 6 instead of 3.
        if (!(d2 < maxDistance) && edge->curve.isLine) {
            SPOINT nearest;
            PointNearestLine(&a1, &a2, &reference, &nearest);
            const int32_t d = PointFastDistance(&nearest, &reference);
            if (d < limit) {
                take(nearest, d, line.thickness, 6);
                // Direction is judged after the transform, so a horizontal edge in an object
                // turned by 90 degrees counts as vertical.
                SPOINT m1, m2;
                MatrixTransformPoint(&matrix, &a1, &m1);
                MatrixTransformPoint(&matrix, &a2, &m2);
                vertical = vertical || m1.x == m2.x;
                horizontal = horizontal || m1.y == m2.y;
                if (vertical && horizontal) {
                    vertical = horizontal = false;
                    oblique = true;
                } else if (!vertical && !horizontal) {
                    oblique = true;
                }
            }
        }
    }
}

void SnapRecord::SnapToRect(const SRECT* rect)
{
    if (!rect || RectIsEmpty(rect) || referencePoint.x == kUnset)
        return;
    int32_t limit = found ? bestDistance : maxDistance;
    // Kept apart from found, which may already be true from an earlier object and would wrongly
    // skip the sides.
    bool taken = false;
    auto take = [&](const SPOINT& at, int32_t distance, int32_t kind) {
        found = true;
        taken = true;
        strokeWidth = 0;
        MatrixTransformPoint(&matrix, &at, &snappedPoint);
        bestDistance = distance;
        rank = kind;
        limit = distance;
    };
    SPOINT corners[4];
    for (int i = 0; i < 4; ++i) {
        RectGetPoint(rect, i, &corners[i]);
        const int32_t d = PointFastDistance(&corners[i], &referencePoint);
        if (d < limit)
            take(corners[i], d, 3);
    }
    // A corner taken in this call wins over the sides, even where a side passes nearer.
    if (taken)
        return;
    for (int i = 0; i < 4; ++i) {
        SPOINT nearest;
        // The modulo closes the outline: side 3 runs from corner 3 back to corner 0.
        PointNearestLine(&corners[i], &corners[(i + 1) % 4], &referencePoint, &nearest);
        const int32_t d = PointFastDistance(&nearest, &referencePoint);
        if (d < limit) {
            take(nearest, d, 6);
            // Relies on RectGetPoint numbering the corners around the rectangle with a horizontal
            // side first, so sides 0 and 2 are horizontal.
            if (i % 2 == 0)
                horizontal = true;
            else
                vertical = true;
        }
    }
}
