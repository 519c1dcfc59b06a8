#include "Geometry/ShapeSoften.h"

#include <algorithm>

#include "Geometry/Shape.h"
#include "Geometry/ShapeMerge.h"
#include "Geometry/ShapeSelect.h"
#include "Geometry/ShapeStroke.h"
#include "playerengine/Geometry.h"

SoftenPlan SoftenPlanForShape(int64_t edges, int steps, int distance)
{
    SoftenPlan plan;
    if (edges <= 0)
        return plan;
    // Steps 0 (or below) in the preferences would divide by zero.
    const int configured = std::max(steps, 1);
    int stepDistance = distance / configured;
    int n = configured;
    if (edges * configured > softenEdgeCap) {
        if (edges > softenEdgeCap) {
            plan.overCap = true;
            return plan;
        }
        n = static_cast<int>(softenEdgeCap / edges);
        stepDistance = static_cast<int>(static_cast<int64_t>(stepDistance) * configured / n);
    }
    plan.steps = n;
    plan.stepDistance = stepDistance;
    return plan;
}

// The side of ShapeInset that grows a filled contour.
constexpr int8_t kInsetGrowSide = 1;

std::vector<SoftenBand> SoftenBands(const SoftenPlan& plan, bool expand)
{
    std::vector<SoftenBand> bands;
    const int n = plan.steps;
    bands.reserve(static_cast<size_t>(std::max(n, 0)));
    for (int i = 0; i < n; ++i) {
        SoftenBand band;
        // Each copy is merged over the ones before it, so the copies go
        // from the largest (most transparent) to the smallest (opaque):
        // inward from the outline itself, outward from the furthest out.
        band.distance = (expand ? n - i : i) * plan.stepDistance;
        band.reverse = expand ? kInsetGrowSide : static_cast<int8_t>(1 - kInsetGrowSide);
        band.alpha = static_cast<int16_t>(256 * (i + 1) / n);
        bands.push_back(band);
    }
    return bands;
}

SoftenPlan ShapeSoftenFillEdges(SHAPE* shape, bool expand, int steps, int distance)
{
    if (!shape)
        return {};
    const SoftenPlan plan = SoftenPlanForShape(shape->nEdges, steps, distance);
    if (plan.steps == 0)
        return plan;

    SHAPE result;
    if (ShapeInit(&result, nullptr) != 0)
        return {};
    ColorTransform transform;
    transform.Clear();
    // A copy that cannot be built leaves the shape as it was.
    bool built = true;
    for (const SoftenBand& b : SoftenBands(plan, expand)) {
        SHAPE band;
        if (ShapeInit(&band, nullptr) != 0) {
            built = false;
            break;
        }
        transform.aa = b.alpha;
        transform.CalcFlags();
        ShapeInset(&band, b.distance, b.reverse, shape, &transform);
        ShapeSimplify(&band);
        built = ShapeMerge(&band, &result, 3) == 0;
        ShapeSimplify(&result);
        ShapeFree(&band);
        if (!built)
            break;
    }
    if (!built) {
        ShapeFree(&result);
        return {};
    }
    ShapeSelectAll(shape, 1);
    ShapeClearSelected(shape);
    ShapeMerge(&result, shape, 3);
    ShapeSimplify(shape);
    ShapeFree(&result);
    return plan;
}
