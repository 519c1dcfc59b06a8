// Containment of points, curves, rectangles and paths in a closed path, by
// the even-odd rule over the path's curves plus the closing segment from its
// first point to its last point.
#include "Geometry/Path.h"

#include "Geometry/Curve.h"

namespace {

// Calls fn(curve) for the curves of the path that may meet `probe`: the
// curves kept by the index cells that meet it, or every curve without an
// index. fn returns false to stop the walk.
template <class Fn>
void PathVisitCurves(PATH* path, const SRECT* probe, Fn fn)
{
    if (path->tree) {
        QTREE_ITER iter;
        QTreeIterInit(&iter, &path->tree->qtree, 0, probe);
        for (void* head = iter.link;;) {
            for (auto* node = static_cast<PATH_TREE_NODE*>(head); node; node = node->next) {
                if (!fn(node->curve))
                    return;
            }
            head = QTreeIterNext(&iter);
            if (!head)
                return;
        }
    }
    PATH_STEPPER stepper;
    PathInitStepper(path, &stepper);
    CURVE c;
    while (PathStep(&stepper, &c)) {
        if (!fn(c))
            return;
    }
}

} // namespace

int8_t PathPointIn(PATH* path, const SPOINT* pt)
{
    SRECT bounds;
    PathBounds(path, &bounds);
    if (!RectPointIn(&bounds, pt))
        return 0;
    SRECT probe = {pt->x, bounds.xmax, pt->y, pt->y};
    int crossings = 0;
    PathVisitCurves(path, &probe, [&](const CURVE& c) {
        crossings += CurveXRaySect(&c, pt, 0);
        return true;
    });
    CURVE closing;
    CurveSetLine(&path->points[0].pt, &path->points[path->nPoints - 1].pt, &closing);
    crossings += CurveXRaySect(&closing, pt, 0);
    return static_cast<int8_t>(crossings & 1);
}

int PathCurveIn(PATH* path, const CURVE* curve)
{
    SRECT bounds;
    PathBounds(path, &bounds);
    SRECT cb;
    CurveBounds(curve, &cb);
    if (!RectTestIntersect(&cb, &bounds))
        return pathOutside;
    bool crossing = false;
    PathVisitCurves(path, &cb, [&](const CURVE& c) {
        SRECT r;
        CurveBounds(&c, &r);
        if (!RectTestIntersect(&r, &cb))
            return true;
        CURVE_SECT_LIST list;
        if (CurveIntersectionPoints(curve, &c, &list, 0) > 0) {
            crossing = true;
            return false;
        }
        return true;
    });
    if (crossing)
        return pathCrossing;
    return PathPointIn(path, &curve->anchor1) ? pathInside : pathOutside;
}

int PathRectIn(PATH* path, const SRECT* r, const MATRIX* m)
{
    PATH box;
    PathMakeRect(&box, r);
    if (m)
        PathTransform(&box, m);
    return PathPathIn(path, &box);
}

int PathPathIn(PATH* outer, PATH* inner)
{
    SRECT outerBounds;
    SRECT innerBounds;
    PathBounds(outer, &outerBounds);
    PathBounds(inner, &innerBounds);
    if (!RectTestIntersect(&outerBounds, &innerBounds))
        return pathOutside;
    int insideRun = 0;
    int outsideRun = 0;
    PATH_STEPPER stepper;
    PathInitStepper(inner, &stepper);
    CURVE c;
    while (PathStep(&stepper, &c)) {
        switch (PathCurveIn(outer, &c)) {
        case pathOutside:
            if (insideRun != 0)
                return pathCrossing;
            ++outsideRun;
            insideRun = 0;
            break;
        case pathInside:
            if (outsideRun != 0)
                return pathCrossing;
            ++insideRun;
            outsideRun = 0;
            break;
        default:
            return pathCrossing;
        }
    }
    if (outsideRun == 0)
        return pathInside;
    return PathPointIn(inner, &outer->points[0].pt) ? pathCrossing : pathOutside;
}
