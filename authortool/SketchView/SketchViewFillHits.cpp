// The handles of an edited gradient or bitmap fill and the shape hints of a
// shape tween: which one a point hits, with its code and cursor.
#include <cmath>
#include <cstdlib>
#include <span>

#include "SketchView/SketchView.h"
#include "Geometry/Shape.h"
#include "Geometry/ShapeStyle.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicShape.h"

namespace {

// Tests a point against the handles of the fill being edited and gives the code, cursor and page
// position of the one it hits. The linear, radial and bitmap tests all start with PrepareFillHit,
// which resets the code to -1 and the cursor to 0 and supplies the fill with its matrix to the
// page; each then turns away fills of another style. Handles are laid out in fill space, mapped to
// the page and compared there, and the first one near enough wins. The handle point is written
// only on a hit.
enum : unsigned {
    kCurArrowHorizontalFill = 15533,
    kCurArrowVerticalFill = 15534,
    kCurRotateFill = 15553,
    kCurEditRadius = 14760,
    kCurFillFocal = 16133,
    kCurScaleTRBLFill = 15526,
};

constexpr int32_t kFillGradientRadius = 16384;

SPOINT FillHitMapped(const MATRIX& m, const SPOINT& p)
{
    SPOINT out;
    MatrixTransformPoint(&m, &p, &out);
    return out;
}

// The angle is in degrees with 16 fraction bits: 15 << 16, or 983040, is 15 degrees.
SPOINT FillHitPolar(SCOORD radius, SFIXED angle)
{
    const SPOINT origin{0, 0};
    SPOINT p;
    PointPolar(radius, angle, &origin, &p);
    return p;
}

struct FillHandle {
    SPOINT local;  // fill space
    int code;
    unsigned cursor;
};

// The first of the handles within the hit distance of the point, once mapped
// to the page: its code, cursor and page point.
bool HitFillHandles(std::span<const FillHandle> handles, const MATRIX& toPage, SPOINT* point, int32_t e, int& code,
                    unsigned& cursor, SPOINT& handlePoint)
{
    // The order of the table is the priority where handles overlap. The distance must be strictly
    // below e, so a point exactly e away misses.
    for (const FillHandle& h : handles) {
        const SPOINT p = FillHitMapped(toPage, h.local);
        if (PointDistance(&p, point) < e) {
            code = h.code;
            cursor = h.cursor;
            handlePoint = p;
            return true;
        }
    }
    return false;
}

} // namespace

// The fill and the matrix are filled in only when this returns true, so callers must test the
// result before they look at the fill's style.
bool CSketchView::PrepareFillHit(SPOINT* point, int& code, unsigned& cursor, SHAPE_FILL& fill, MATRIX& toPage)
{
    code = -1;
    cursor = 0;
    CPicShape* shape = GetEditFillShape();
    if (!point || (m_handleMode != 3 && m_handleMode != 11) || RectIsEmpty(&m_handleRect) || !shape)
        return false;
    GetEditFill(&shape->shape, &fill);
    if (shape->IsPicShape() && !MatrixIsIdentity(&shape->matrix))
        MatrixConcat(&m_editFillMatrix, &shape->matrix, &m_editFillMatrix);
    // The fill's own matrix comes first and m_editFillMatrix second, which by now includes the
    // shape's matrix if that is not the identity.
    toPage = fill.matrix;
    MatrixConcat(&toPage, &m_editFillMatrix, &toPage);
    return true;
}

bool CSketchView::HitLinearGradientHandle(SPOINT* point, int& code, unsigned& cursor, SPOINT& handlePoint)
{
    SHAPE_FILL fill;
    MATRIX f;
    if (!PrepareFillHit(point, code, cursor, fill, f) || fill.style != SHAPE_FILL::fillLinearGradient)
        return false;
    const int32_t e = HitHandleErr();
    const SPOINT width = FillHitMapped(f, HandlePoint(m_fillHandleBox, 5));
    const SPOINT rotation = FillHitMapped(f, HandlePoint(m_fillHandleBox, 2));
    // Tested before the rotation handle, so the width handle wins where both are in reach.
    if (PointDistance(&width, point) < e) {
        code = 1;
        cursor = kCurArrowHorizontalFill;
        handlePoint = width;
        return true;
    }
    // A rotation handle crowding the width handle is easier to reach.
    const bool crowded = std::abs(int64_t{rotation.x} - width.x) <= 20 && std::abs(int64_t{rotation.y} - width.y) <= 20;
    // With e at 60 and the handles 15 apart on both axes, the reach becomes 100. The width handle
    // has already been ruled out here, so the wider reach takes no hit away from it.
    if (PointDistance(&rotation, point) < (crowded ? e + 40 : e)) {
        code = 3;
        cursor = kCurRotateFill;
        handlePoint = rotation;
        return true;
    }
    return false;
}

bool CSketchView::HitRadialGradientHandle(SPOINT* point, int& code, unsigned& cursor, SPOINT& handlePoint)
{
    SHAPE_FILL fill;
    MATRIX f;
    if (!PrepareFillHit(point, code, cursor, fill, f) || fill.style != SHAPE_FILL::fillRadialGradient)
        return false;
    const int32_t e = HitHandleErr();
    const FillHandle ring[3] = {
        {FillHitPolar(kFillGradientRadius, 0), 1, kCurArrowHorizontalFill},
        {FillHitPolar(kFillGradientRadius, 15 << 16), 2, kCurEditRadius},
        {FillHitPolar(kFillGradientRadius, 30 << 16), 3, kCurRotateFill},
    };
    if (HitFillHandles(ring, f, point, e, code, cursor, handlePoint))
        return true;
    const int focal = fill.focalPoint;
    // The focal point runs from -255 to 255 over the radius, and larger values are held at the
    // rim. A value of -128 gives a ratio of about 0.502, so the handle lies 8224 units out, at 180
    // degrees because it is negative.
    const double ratio = std::min(std::abs(focal) / 255.0, 1.0);
    const SPOINT focalPoint = FillHitMapped(
        f, FillHitPolar(static_cast<SCOORD>(kFillGradientRadius * ratio), focal < 0 ? 180 << 16 : 0));
    MATRIX inverse;
    MatrixInvert(&f, &inverse);
    // The point is taken back into fill space so that the side test below turns with the gradient.
    // The focal handle has twice the usual reach, but only on the side where y is negative there.
    const SPOINT inGradient = FillHitMapped(inverse, *point);
    if (PointDistance(&focalPoint, point) < 2 * e && inGradient.y < 0) {
        code = 6;
        cursor = kCurFillFocal;
        handlePoint = focalPoint;
        return true;
    }
    return false;
}

bool CSketchView::HitBitmapFillHandle(SPOINT* point, int& code, unsigned& cursor, SPOINT& handlePoint)
{
    SHAPE_FILL fill;
    MATRIX f;
    // Tested as a bit, not for equality, so every style that carries the bitmap bit is accepted.
    if (!PrepareFillHit(point, code, cursor, fill, f) || !(fill.style & SHAPE_FILL::fillBitmapBit))
        return false;
    const int32_t e = HitHandleErr();
    const SRECT& box = m_fillHandleBox;
    const FillHandle handles[6] = {
        {HandlePoint(box, 0), 52, kCurScaleTRBLFill},     {HandlePoint(box, 7), 36, kCurArrowHorizontalFill},
        {HandlePoint(box, 4), 20, kCurArrowVerticalFill}, {HandlePoint(box, 2), 3, kCurRotateFill},
        {HandlePoint(box, 6), 37, kCurArrowHorizontalFill}, {HandlePoint(box, 5), 21, kCurArrowVerticalFill},
    };
    return HitFillHandles(handles, f, point, e, code, cursor, handlePoint);
}

CPicFrame* CSketchView::ShownHintKeyframe()
{
    // A keyframe without available shape hints is reported as null, so callers have one case to
    // test.
    CPicFrame* frame = HintKeyframe();
    return frame && frame->IsShapeHintAvail() ? frame : nullptr;
}
