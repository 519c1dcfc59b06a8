// Arbitrary paths into a shape's cubic curve list, as importers and scripts
// hand them over: each curve takes a path of any length (AddPath), the
// curves enter the shape as edges, and the list is rebuilt from the shape,
// split where the shape splits an edge, and has anchors deleted. Nothing may
// crash, and every edge left names a curve of the list or none.
#include "Geometry/BezierCurveList.h"
#include "Geometry/Curve.h"
#include "Geometry/Shape.h"
#include "Geometry/ShapeMerge.h"
#include "testing/FuzzTarget.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

struct CurveListReader {
    const uint8_t* data;
    size_t size;
    size_t pos = 0;
    bool More() const { return pos < size; }
    uint8_t Byte() { return pos < size ? data[pos++] : 0; }
    // A coordinate within a few thousand twips, so that curves meet.
    SCOORD Coordinate() { return static_cast<SCOORD>((int32_t(Byte()) << 8 | Byte()) % 8000) - 4000; }
};

void CurveListCheck(bool ok)
{
    if (!ok)
        std::abort();
}

} // namespace

KESTO_FUZZ_TARGET(kesto_Geometry_curvelist_fuzz)(const uint8_t* data, size_t size)
{
    if (size > 8192)
        return 0;
    CurveListReader in{data, size};
    SHAPE shape;
    ShapeInit(&shape, nullptr);
    auto* list = new CBezierCurveList;
    shape.bezierList = list;
    list->shape = &shape;
    SHAPE_LINE style{};
    style.thickness = 20;
    style.fill.style = SHAPE_FILL::fillSolid;
    const uint16_t line = ShapeFindLine(&shape, &style);
    const int curves = 1 + in.Byte() % 6;
    for (int c = 0; c < curves && in.More(); ++c) {
        auto* def = new CBezierCurveDef;
        const SPOINT pts[4] = {{in.Coordinate(), in.Coordinate()},
                               {in.Coordinate(), in.Coordinate()},
                               {in.Coordinate(), in.Coordinate()},
                               {in.Coordinate(), in.Coordinate()}};
        def->SetNewCurveBCPS(pts);
        list->InsertBezierCurveAt(def, -1);
        // A path of up to 48 pieces (more than one curve's matched-edge
        // record once held), straight or curved. Far longer random paths
        // cross each other thousands of times, which measures the planar
        // merge rather than the list.
        PATH path;
        const int points = in.Byte() % 49;
        for (int i = 0; i < points && in.More(); ++i) {
            const SPOINT p{in.Coordinate(), in.Coordinate()};
            PathAddPoint(&path, &p, static_cast<int8_t>(i > 0 && (in.Byte() & 1)), 0, 16);
        }
        if (in.Byte() & 1)
            def->BuildPathFromBCP(nullptr, nullptr, 1, 16);
        else
            list->AddPathWithStyle(&path, line, 0, 0);
        PathFree(&path);
        def->lineStyle = line;
        BezierShapeAddPath(&shape, def, c);
    }
    list->InvalidateCurveList(0);
    list->RevalidateCurveList(1, &shape, 1);

    // A split of some edge, as the shape would report it.
    if (in.Byte() & 1) {
        QTREE_ITER iter;
        QTreeIterInit(&iter, &shape.qtree, 0, nullptr);
        if (SHAPE_EDGE* e = ShapeEdgeIterNext(&iter)) {
            CURVE whole = e->curve, first, second;
            CurveDivide(&whole, 0x8000, &first, &second);
            list->SplitAt(&whole, &first, &second);
        }
    }
    // Anchors deleted: one at a point, then every selected one.
    if (list->GetNumCurves() > 0) {
        CBezierCurveDef* def = list->GetCurveSegment(in.Byte() % list->GetNumCurves());
        if (def && def->bcpCount == 4) {
            const SPOINT at = def->bcps[in.Byte() & 1 ? 3 : 0].pt;
            std::vector<SPOINT> deleted;
            list->DeleteAnchors(&at, &deleted);
        }
        list->SelectAllCurveBCPS(static_cast<int8_t>(in.Byte() & 1));
        list->DeleteAnchors(nullptr, nullptr);
    }
    list->InvalidateCurveList(0);
    list->RevalidateCurveList(1, &shape, 1);
    QTREE_ITER iter;
    QTreeIterInit(&iter, &shape.qtree, 0, nullptr);
    while (SHAPE_EDGE* e = ShapeEdgeIterNext(&iter))
        CurveListCheck(e->curveId == -1 || list->GetCurveSegment(e->curveId) != nullptr);
    ShapeFree(&shape);
    return 0;
}
