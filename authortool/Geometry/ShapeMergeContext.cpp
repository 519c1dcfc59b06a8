/*
 * Sends each shape straight into the target or into the accumulator, by the edge counts found at
 * the call. The accumulator's edges reach the target through Flush alone, so the caller flushes
 * after the last MergeOne.
 */
#include "Geometry/ShapeMergeContext.h"

#include "Geometry/ShapeMerge.h"

namespace {

constexpr int32_t mergeSmallShape = 19;
constexpr int32_t mergeLargeTarget = 151;
constexpr int32_t mergeAccumulateShape = 35;
constexpr int32_t mergeAccumulatorFull = 150;

} // namespace

MergeContext::~MergeContext()
{
    // Edges not flushed by now are dropped, not merged.
    if (accumulating)
        ShapeFree(&accumulator);
}

int MergeContext::Flush()
{
    if (!accumulating)
        return 0;
    ShapeSimplify(&accumulator);
    const int err = ShapeMerge(&accumulator, target, 3);
    // Freed even when the merge failed, so a second Flush does nothing and returns 0.
    ShapeFree(&accumulator);
    accumulating = false;
    ShapeSimplify(target);
    return err;
}

int MergeContext::MergeOne(SHAPE* s)
{
    if (accumulating) {
        if (s->nEdges <= mergeAccumulateShape && accumulator.nEdges <= mergeAccumulatorFull) {
            const int err = ShapeMerge(s, &accumulator, 3);
            ShapeSimplify(&accumulator);
            return err;
        }
        // The target may have changed size here, so the choice below is made afresh for s.
        if (const int err = Flush())
            return err;
    }
    if (s->nEdges <= mergeSmallShape && target->nEdges >= mergeLargeTarget) {
        if (const int err = ShapeInit(&accumulator, nullptr))
            return err;
        accumulating = true;
        const int err = ShapeMerge(s, &accumulator, 3);
        ShapeSimplify(&accumulator);
        return err;
    }
    const int err = ShapeMerge(s, target, 3);
    ShapeSimplify(target);
    return err;
}
