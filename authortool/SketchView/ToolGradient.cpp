// The paint tools' gradient drag: how far and in which direction the drag
// runs, and the gradient it places.
#include <algorithm>
#include <cstdlib>

#include "Cursor/KsCursor.h"
#include "SketchView/SketchView.h"
#include "DrawingAssistant/Assistant.h"
#include "SketchView/SNAP.h"
#include "SketchView/ShapePaint.h"

namespace {

constexpr unsigned kCursorPaintBucket = 1205;
// Directions a linear gradient drag is drawn to while snapping to objects.
constexpr SFIXED kGradientAngleStep = 15 * fixed1;
// A drag shorter than this many hit units is a click.
constexpr int kGradientDragHitUnits = 4;
// 16.16 degrees times this, over 65536, are 16.16 radians.
constexpr int64_t kDegreesToRadians = 1144;

} // namespace

// Snaps `moved` in place, holding `fixed` still, and answers whether the two are then far enough
// apart to count as a drag. The caller's point stays changed even when the answer is false.
bool DragGradientAngle(CSketchView* view, SPOINT* moved, SPOINT* fixed, signed char radial)
{
    ks::Cursor::SetCursor(kCursorPaintBucket);
    if (!moved || !fixed)
        return false;
    const int hitUnit = view ? std::max(1, view->GetPixelSize()) : 1;
    if (radial) {
        if (view && SnapOn()) {
            SNAP_CONTEXT c{};
            SnapInit(&c, moved, hitUnit * gAssistant.drag);
            SnapTestView(&c, view);
            // A rank below kSnapRankNone means the test found a target; otherwise the point stays
            // where it was.
            if (c.bestRank < kSnapRankNone)
                *moved = c.bestPoint;
        }
    } else {
        // Comes before the angle snap, which therefore measures the constrained point.
        if (ConstrainKeyIsDown()) {
            SPOINT constrained;
            ConstrainPoint45(fixed, moved, &constrained);
            *moved = constrained;
        }
        if (SnapOnObjects()) {
            const SFIXED angle = PointAngle(moved, fixed);
            const SFIXED rounded = FixedNearestMultiple(angle, kGradientAngleStep);
            const int64_t length = PointDistance(moved, fixed);
            // The angle error becomes a distance at the drag's end, so a long drag must be closer
            // in angle to snap. At 47 degrees the nearest step is 45; the 2 degrees left give 2288
            // in 16.16 radians, and a length of 1000 gives an arc of 35. The snap happens if
            // angleSnap times the hit unit exceeds 35, and it keeps the length.
            const int64_t radians = (std::llabs(int64_t{angle} - rounded) * kDegreesToRadians + 0x8000) >> 16;
            const int64_t arc = (length * radians + 0x8000) >> 16;
            if (arc < int64_t{gAssistant.angleSnap} * hitUnit)
                PointPolar(static_cast<SCOORD>(length), rounded, fixed, moved);
        }
    }
    // The limit itself counts as a drag: with a hit unit of 20, a distance of 80 passes and 79
    // does not.
    return int64_t{PointDistance(moved, fixed)} >= int64_t{kGradientDragHitUnits} * hitUnit;
}

bool CalcGradient(SHAPE* shape, SHAPE_CONTOUR* contour, signed char selected, SPOINT* current, SPOINT* press,
                  CSketchView* view, signed char* dragged, SHAPE_FILL& fill)
{
    if (dragged)
        *dragged = 0;
    if (!shape || !current || !press)
        return false;
    const uint8_t kind = fill.style;
    if (kind == SHAPE_FILL::fillLinearGradient) {
        // `press` goes in as the point that may move and `current` as the one held still, so
        // snapping rewrites the caller's `press`.
        if (DragGradientAngle(view, press, current, 0)) {
            if (dragged)
                *dragged = 1;
            const SFIXED a = PointAngle(current, press);
            MATRIX m;
            MatrixIdentity(&m);
            MatrixRotate(&m, -a);
            SPOINT from, to;
            MatrixTransformPoint(&m, press, &from);
            MatrixTransformPoint(&m, current, &to);
            SRECT range;
            // Turning by -a lays both points at one height, so x alone gives the range; min and
            // max order it whichever way the drag ran.
            RectSet(std::min(from.x, to.x), 0, std::max(from.x, to.x), 0, &range);
            return CalcLinearGradient(shape, contour, selected, &range, m, fill);
        }
    } else if (kind >= 0x20 && kind <= 0x22) {
        if (DragGradientAngle(view, press, current, 0)) {
            if (dragged)
                *dragged = 1;
            MatrixIdentity(&fill.matrix);
            MatrixRotate(&fill.matrix, PointAngle(current, press));
            return true;
        }
    } else if (kind == SHAPE_FILL::fillRadialGradient) {
        // Unlike the other kinds, a radial gradient is placed around `current` even when the drag
        // is too short; the length only sets `dragged`.
        const bool far = DragGradientAngle(view, press, current, 1);
        if (dragged)
            *dragged = far ? 1 : 0;
        return CalcRadialGradient(shape, contour, selected, *current, fill);
    }
    // Reached by other fill styles and by drags too short to count; this is the overload that
    // takes no points.
    return CalcGradient(shape, contour, selected, fill);
}
