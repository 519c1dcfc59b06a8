// A motion tween span's target and motion kept compatible: 2D motion made 3D
// and back (the target's matrix moved between its 2D and 3D parts), what a
// target cannot carry dropped from the motion, the target's transformation
// point kept in the motion as offsets, and the span's 3D matrix and bounds at
// a frame for the 3D tools and the evaluation.
#include "ObjectStore/PicFrame.h"

#include <cmath>

#include "AnimationCore/src/kesto_authoring/KestoAnimationCore.h"
#include "ObjectStore/DocumentModel.h"
#include "ObjectStore/ColorEffect.h"
#include "ObjectStore/GraphicEffectInstance.h"
#include "ObjectStore/MotionTweenValues.h"
#include "ObjectStore/PicUpdate.h"
#include "ObjectStore/ThreeDInstance.h"
#include "ObjectStore/StagePlayer.h"
#include "ksadocmodel/messaging/src/Messages.h"

using KestoMotion::CKestoAnimationCore;

namespace {

// The target may carry 3D motion: it has a 3D placement that allows it (a
// movie clip's always does).
bool MotionTargetAllows3D(CPicObj* target)
{
    ThreeDInstance* placement = target ? target->GetThreeDInstance() : nullptr;
    return placement && (placement->Get3DTweenable() || target->IsPicSprite());
}

// Both directions of the transformation point conversion measure against this one rectangle. Using
// different bounds in one of them would make the point drift each time it is read and written
// back.
SRECT MotionTargetRawBounds(CPicObj* target)
{
    CPicBounds bounds;
    target->GetRawBounds(&bounds);
    return bounds.m_rect;
}

} // namespace

// Adds a further rotation, in degrees, to the matrix in place, turning about the target's
// transformation point. If all three angles are zero the matrix is left untouched, and without a
// 3D placement the pivot is the origin.
void ApplyExtraMotionRotation3D(CPicObj* target, Matrix3D* matrix3D, double rotationX, double rotationY,
    double rotationZ)
{
    if (!matrix3D || (rotationX == 0.0 && rotationY == 0.0 && rotationZ == 0.0))
        return;
    SPOINT3D pivot{0, 0, 0};
    if (ThreeDInstance* placement = target ? target->GetThreeDInstance() : nullptr)
        placement->GetXformCenter3D(pivot);
    Matrix3D extra;
    extra.init(1.0f);
    extra.scale(1.0f, 1.0f, 1.0f);
    const float toRadians = 3.1415927f / 180.0f;
    // Turns about different axes do not commute, so changing the order of Z, Y and X would give
    // another orientation for the same angles.
    extra.preRotateAboutAxis(2, static_cast<float>(rotationZ) * toRadians);
    extra.preRotateAboutAxis(1, static_cast<float>(rotationY) * toRadians);
    extra.preRotateAboutAxis(0, static_cast<float>(rotationX) * toRadians);
    extra.move(0.0f, 0.0f, 0.0f);
    // About the transformation point.
    float ox = 0, oy = 0, oz = 0;
    // To turn about the pivot, the extra matrix needs the translation R(-pivot) + pivot. The
    // rotation alone is applied to the negated pivot, and the pivot is added afterwards. For a
    // pivot at x 10 and a half turn about Z, -10 turns into 10 and the translation is 20, so the
    // pivot maps to -10 + 20 = 10 and stays put.
    Matrix3D linear = extra;
    linear.m[12] = linear.m[13] = linear.m[14] = 0.0f;
    linear.apply(static_cast<float>(-pivot.x), static_cast<float>(-pivot.y), static_cast<float>(-pivot.z), &ox, &oy,
        &oz);
    extra.m[12] += ox;
    extra.m[13] += oy;
    extra.m[14] += oz;
    extra.move(static_cast<float>(pivot.x), static_cast<float>(pivot.y), static_cast<float>(pivot.z));
    Matrix3D::mulInPlace(*matrix3D, *matrix3D, extra);
}

// Gives the target's bounds in perspective at a single frame. A null object leaves out as it was,
// while empty bounds set it to the empty rectangle.
void GetBetweenFrameBoundsFor3DMotion(CPicObj* object, int frameIndex, bool includeCenters, bool exact, SRECT& out)
{
    if (!object)
        return;
    CPicBounds bounds;
    // The range and the window are both narrowed to the one frame, so no other frame of the span
    // adds to the bounds.
    bounds.m_firstFrame = frameIndex;
    bounds.m_lastFrame = frameIndex;
    bounds.m_windowFirst = frameIndex;
    bounds.m_windowLast = frameIndex;
    bounds.m_includeCenters = includeCenters;
    bounds.m_extra = exact;
    object->GetPerspectiveBounds(&bounds, nullptr, nullptr);
    RectSetEmpty(&out);
    if (bounds.IsEmpty())
        return;
    const SRECT& r = bounds.m_rect;
    const SPOINT corners[4] = {{r.xmin, r.ymin}, {r.xmax, r.ymin}, {r.xmax, r.ymax}, {r.xmin, r.ymax}};
    for (const SPOINT& corner : corners)
        RectUnionPoint(&corner, &out);
}

// Expresses the target's transformation point as shares of its raw bounds. With bounds from 100 to
// 300 and a point at 150, x is 50 / 200 = 0.25. A side without extent gives 0 and avoids a
// division by zero. The depth is not a share: it is only divided by 20, and
// SetMotionTargetsTransformPt multiplies it back.
bool CPicFrame::GetMotionTargetsTransformPtData(double& x, double& y, double& z)
{
    CKestoAnimationCore* motion = IsMotionObject() ? GetAnimationCore() : nullptr;
    CPicObj* target = motion ? GetKeyObject() : nullptr;
    if (!target)
        return false;
    SPOINT3D point{0, 0, 0};
    // A 3D motion uses the placement's own 3D point, and a 2D motion the flat one with depth 0.
    if (motion->Has3DProperties()) {
        ThreeDInstance* placement = target->GetThreeDInstance();
        if (!placement)
            return false;
        placement->GetXformCenter3D(point);
    } else {
        SPOINT flat;
        target->GetXformCenter(&flat, nullptr);
        point = SPOINT3D{flat.x, flat.y, 0};
    }
    const SRECT bounds = MotionTargetRawBounds(target);
    const double width = RectIsEmpty(&bounds) ? 0.0 : static_cast<double>(bounds.xmax) - bounds.xmin;
    const double height = RectIsEmpty(&bounds) ? 0.0 : static_cast<double>(bounds.ymax) - bounds.ymin;
    x = width != 0.0 ? (point.x - static_cast<double>(bounds.xmin)) / width : 0.0;
    y = height != 0.0 ? (point.y - static_cast<double>(bounds.ymin)) / height : 0.0;
    z = point.z / 20.0;
    return true;
}

// The reverse of GetMotionTargetsTransformPtData: the motion's offsets become a point on the
// target. An offset of 0.25 in bounds from 100 to 300 gives 100 + 50 = 150. Returns false, with
// the target unchanged, if the motion has no offsets or the bounds are empty.
bool CPicFrame::SetMotionTargetsTransformPt()
{
    CKestoAnimationCore* motion = IsMotionObject() ? GetAnimationCore() : nullptr;
    CPicObj* target = motion ? GetKeyObject() : nullptr;
    double ox = 0, oy = 0, oz = 0;
    if (!target || !motion->GetOptimalXFormPointOffsets(ox, oy, oz))
        return false;
    const SRECT bounds = MotionTargetRawBounds(target);
    if (RectIsEmpty(&bounds))
        return false;
    // Rounded: a share taken from a point must give that point back.
    const SPOINT point{
        bounds.xmin + static_cast<SCOORD>(std::lround((static_cast<double>(bounds.xmax) - bounds.xmin) * ox)),
        bounds.ymin + static_cast<SCOORD>(std::lround((static_cast<double>(bounds.ymax) - bounds.ymin) * oy))};
    if (motion->Has3DProperties()) {
        ThreeDInstance* placement = target->GetThreeDInstance();
        if (!placement)
            return false;
        const SPOINT3D point3D{point.x, point.y, static_cast<SCOORD>(std::lround(oz * 20.0))};
        placement->SetXformCenter3D(&point3D);
    } else {
        target->SetXformCenter(&point, nullptr);
    }
    return true;
}

// Gives the motion 3D properties and the target a 3D centre taken from its 2D one. Nothing happens
// unless the target has a 3D placement and the document's ActionScript version is at least 3. The
// flag is ignored.
void CPicFrame::ConvertMotionObject2Dto3D(bool)
{
    CKestoAnimationCore* motion = IsMotionObject() ? GetAnimationCore() : nullptr;
    CPicObj* target = motion ? GetKeyObject() : nullptr;
    ThreeDInstance* placement = target ? target->GetThreeDInstance() : nullptr;
    CDocumentModel* doc = OwnerModel();
    if (!placement || !doc || doc->GetASVersion() < 3)
        return;
    if (!motion->Has3DProperties())
        motion->Add3DProperties();
    SPOINT centre;
    target->GetCenter(&centre);
    SPOINT3D centre3D;
    Convert2DPointTo3D(centre, centre3D);
    placement->SetCenter3D(centre3D, true);
}

// The target is flattened even if the motion has no 3D properties any more. ApplyMotionObject
// relies on this, since by then the new 2D description has already replaced the old motion.
void CPicFrame::ConvertMotionObject3Dto2D(bool)
{
    CKestoAnimationCore* motion = IsMotionObject() ? GetAnimationCore() : nullptr;
    if (!motion)
        return;
    Remove3DMatrixFromMotionTarget();
    if (motion->Has3DProperties())
        motion->Remove3DProperties();
}

// Puts the target back on the flat stage at the place where its 3D centre is seen. Rotation and
// scale are not carried over, as both matrices are reset and the 2D one holds only a position.
void CPicFrame::Remove3DMatrixFromMotionTarget()
{
    CPicObj* target = GetKeyObject();
    ThreeDInstance* placement = target ? target->GetThreeDInstance() : nullptr;
    if (!placement || !target->HasMatrix3D())
        return;
    SPOINT3D centre;
    placement->GetCenter3D(centre, true);
    // Without a live stage, or at or behind the eye (where it has no place
    // on the stage), the centre is seen straight on.
    SPOINT screen{centre.x, centre.y};
    ThreeDInstance::LocateInFront(GetStagePlayer(), centre, &screen);
    SPOINT3D pivot;
    placement->GetXformCenter3D(pivot);
    Matrix3D identity;
    identity.init(1.0f);
    target->SetMatrix3D(identity, true);
    // The matrix places the target's origin, so the pivot is subtracted to make the transformation
    // point land on the screen position. With the centre seen at 500 and the pivot at 40, the
    // origin goes to 460.
    MATRIX placed{fixed1, 0, 0, fixed1, screen.x - pivot.x, screen.y - pivot.y};
    target->SetMatrix(&placed);
    target->SetCenter(&screen);
    placement->Set3DRotationAngle(0.0, 0.0, 0.0);
    placement->SetChanged(1);
    ksadocmodel::messaging::GetViewDraw3DBoundMessageBroadcaster().BroadcastMessage(
        ksadocmodel::messaging::ViewDraw3DBoundMessage{true});
}

// Splits the target's 2D matrix in two: the rotation goes into the 3D matrix, while scale and skew
// stay in the flat one. A target without a 3D placement is left alone.
void CPicFrame::Move2DMatrixPropertiesTo3DMatrix()
{
    CPicObj* target = GetKeyObject();
    ThreeDInstance* placement = target ? target->GetThreeDInstance() : nullptr;
    if (!placement)
        return;
    SPOINT pivot, centre;
    target->GetXformCenter(&pivot, nullptr);
    target->GetCenter(&centre);
    // An existing 3D centre is kept, as it may hold a depth that the flat centre cannot supply.
    if (!placement->HasCenter3D()) {
        SPOINT3D centre3D;
        Convert2DPointTo3D(centre, centre3D);
        placement->SetCenter3D(centre3D, true);
    }
    MATRIX m;
    target->GetMatrix(&m);
    if (!MatrixIsIdentity(&m)) {
        // The lengths of the matrix's two axes are its scales in 16.16 fixed point, so an unscaled
        // axis measures fixed1.
        SPOINT axisA{m.a, m.b}, axisC{m.c, m.d};
        const SCOORD sx = PointLength(&axisA);
        const SCOORD sy = PointLength(&axisC);
        SPOINT angles{0, 0};
        MatrixDecompose(&m, nullptr, &angles);
        const SFIXED r = angles.x;
        const SFIXED alphaX = _FPATan2(m.b, m.a);
        const SFIXED alphaY = _FPATan2(-m.c, m.d);
        // The 3D part keeps the rotation; the 2D part keeps scale and skew.
        MATRIX threeDPart = m;
        MATRIX flatPart = m;
        // Both parts are first moved so that the centre is at the origin. The turns and scalings
        // below would otherwise also shift the target.
        MatrixTranslate(&threeDPart, -centre.x, -centre.y);
        MatrixTranslate(&flatPart, -centre.x, -centre.y);
        // Equal axis angles mean a pure turn, which is taken out of the flat part. For 30 degrees,
        // hundredths is -3000 and the flat part turns by -30. With unequal angles the skew is
        // taken out of the 3D part instead.
        if (alphaX == alphaY && r != 0) {
            const int64_t hundredths = static_cast<int64_t>(r / 65536.0 * -100.0) % 36000;
            MatrixRotate(&flatPart, static_cast<SFIXED>(hundredths / 100.0 * 65536.0));
        } else if (alphaX != alphaY && (alphaX != 0 || alphaY != 0)) {
            ApplySkewsToMatrix(&threeDPart, -alphaX / 65536.0, -alphaY / 65536.0);
        }
        if (sx != fixed1 || sy != fixed1) {
            // The 3D part loses its scale by the reciprocal, so a scale of 2.0 is undone by 0.5.
            // An axis of length zero has no reciprocal and uses 1.0.
            const SFIXED inverseX = sx != 0 ? static_cast<SFIXED>(1.0 / (sx / 65536.0) * 65536.0) : fixed1;
            const SFIXED inverseY = sy != 0 ? static_cast<SFIXED>(1.0 / (sy / 65536.0) * 65536.0) : fixed1;
            MatrixScale(&threeDPart, inverseX, inverseY);
        }
        // The 3D part returns to the centre on the stage, while the flat part is placed at the
        // pivot in the target's own space. The position is thus held by the 3D matrix alone.
        MatrixTranslate(&threeDPart, centre.x, centre.y);
        MatrixTranslate(&flatPart, pivot.x, pivot.y);
        target->SetMatrix(&flatPart);
        Matrix3D current;
        target->GetMatrix3D(&current);
        // The target's present 3D matrix is combined with the new part, not replaced by it.
        Matrix3D::mulInPlace(current, Matrix3D(threeDPart), current);
        target->SetMatrix3D(current, true);
    }
    if (CDocumentModel* doc = target->OwnerModel())
        doc->GetStagePlayerManager().CacheUpdateTransform(target);
}

// Drops from the motion the colour effect, filters or 3D properties that the target cannot carry,
// and tells whether anything went. A null target means the span's own key object. The flag is
// ignored.
bool CPicFrame::RemoveIncompatibleMotionObjectProperties(bool, CPicObj* target)
{
    CKestoAnimationCore* motion = IsMotionObject() ? GetAnimationCore() : nullptr;
    if (!target)
        target = motion ? GetKeyObject() : nullptr;
    if (!motion || !target)
        return false;
    const bool filters = motion->HasFilters();
    const bool colour = motion->HasActiveColorTransform();
    const bool threeD = motion->Has3DProperties();
    if (!filters && !colour && !threeD)
        return false;
    GraphicEffectInstance* effects = target->GetGraphicEffect();
    bool removed = false;
    // A target without a graphic effect instance supports neither colour nor filters, so both go.
    // The trailing "|| removed" keeps an earlier success when a later removal answers false.
    if (colour && !(effects && effects->Supports(GraphicEffectInstance::kSupportsColorEffect)))
        removed = motion->RemoveColorTransform() || removed;
    if (filters && !(effects && effects->Supports(GraphicEffectInstance::kSupportsFilters)))
        removed = motion->RemoveAllFilters() || removed;
    if (threeD && !MotionTargetAllows3D(target)) {
        ConvertMotionObject3Dto2D(true);
        removed = true;
    }
    return removed;
}

// The argument is not used: whatever changed on the target, the whole compatibility check runs
// again.
bool CPicFrame::NotifyMotionObjectOfTargetObjectChange(signed char)
{
    return RemoveIncompatibleMotionObjectProperties(true, nullptr);
}

// Evaluates the span's 3D matrix at one document frame, with extra offsets and rotations passed on
// to the calculation. Without 3D motion or a target the matrix is set to identity and the answer
// is false.
bool CPicFrame::Calculate3DMatrixFor3DTools(Matrix3D* matrix, double offsetX, double offsetY, double offsetZ,
    double rotationX, double rotationY, double rotationZ, unsigned frameIndex, bool usePlayhead, bool clampToSpan)
{
    CPicObj* target = Has3DMotionProperties() ? GetKeyObject() : nullptr;
    if (!target || !matrix) {
        if (matrix)
            matrix->init(1.0f);
        return false;
    }
    int frame = usePlayhead ? GetPlayheadFrame() : static_cast<int>(frameIndex);
    // The sign is tested before the cast, as a negative frame would turn into a huge unsigned
    // index.
    auto within = [&](int f) { return f >= 0 && IsFrameIndexWithinSpan(static_cast<unsigned>(f)); };
    // With clampToSpan a frame outside the span falls back to its first frame. Without it the call
    // answers false and leaves the matrix as it was.
    if (clampToSpan && !within(frame))
        frame = FrameNum();
    if (!within(frame))
        return false;
    MATRIX flat;
    MatrixIdentity(&flat);
    ColorTransformExtended colour;
    colour.Clear();
    Matrix3D result;
    result.init(1.0f);
    // The first frame has its own calculation, and later ones go by their distance from it: in a
    // span starting at 10, frame 14 is offset 4. The flat matrix and the colour are needed by both
    // calls but not used here.
    const int offset = frame - FrameNum();
    if (offset == 0)
        CalcMotionObjectStartFrameMatrix(&flat, &result, &colour, offsetX, offsetY, offsetZ, rotationX, rotationY,
            rotationZ);
    else
        CalcMotionObjectBetweenFrameMatrix(static_cast<unsigned>(offset), &flat, &result, &colour, offsetX, offsetY,
            offsetZ, rotationX, rotationY, rotationZ);
    *matrix = result;
    return true;
}
