// Evaluation of a motion tween span: the target takes the motion's time-0
// state on the span's first frame, and every frame of the span gets an
// in-between record with the matrix that carries the target from its own
// placement to its placement at that frame.
#include "ObjectStore/PicFrame.h"

#include <cmath>
#include <cstdlib>

#include "AnimationCore/src/kesto_authoring/KestoAnimationCore.h"
#include "AnimationCore/src/utilities/TimeUtilities.h"
#include "ObjectStore/DocumentModel.h"
#include "ObjectStore/ColorEffect.h"
#include "ObjectStore/MotionTweenEffects.h"
#include "ObjectStore/MotionTweenValues.h"
#include "ObjectStore/PicFrameMotionPath_p.h"
#include "ObjectStore/PicUpdate.h"
#include "ObjectStore/ThreeDInstance.h"
#include "ObjectStore/StagePlayer.h"
#include "Utility/RPoint2.h"

namespace AU = AnimationCore::Utilities;
using KestoMotion::CKestoAnimationCore;

// A null motion leaves the outputs untouched, so the caller must preset them; MotionFrameMatrix
// starts with scales of 100 and zero for the rest. Scales come back in percent and rotations in
// degrees.
void GetMotionTweenTransformValues(const CKestoAnimationCore* motion, const AU::CRationalTime& time, double& x,
    double& y, double& z, double& scaleX, double& scaleY, double& skewX, double& skewY, double& rotationX,
    double& rotationY, double& rotationZ)
{
    if (!motion)
        return;
    if (motion->Has3DProperties()) {
        motion->Get3DPosition(time, x, y, z);
        motion->Get3DRotation(time, rotationX, rotationY, rotationZ);
    } else {
        motion->Get2DPosition(time, x, y);
        motion->Get2DRotation(time, rotationZ);
        // A 2D motion has no depth or tilt, so these are cleared here rather than left at whatever
        // the caller passed in.
        z = rotationX = rotationY = 0.0;
    }
    motion->GetSkew(time, skewX, skewY);
    motion->GetScale(time, scaleX, scaleY);
}

// Builds the skew as a matrix of its own and concatenates it. With equal skews its entries are
// cos, sin, -sin, cos, which is a plain rotation; unequal skews turn the two axes by different
// amounts.
void ApplySkewsToMatrix(MATRIX* matrix, double skewX, double skewY)
{
    if (!matrix || (skewX == 0.0 && skewY == 0.0))
        return;
    // The angles go to fixed point with 16 fraction bits: a skew of 1.5 becomes 98304.
    const SFIXED p = static_cast<SFIXED>(skewX * 65536.0);
    const SFIXED q = static_cast<SFIXED>(skewY * 65536.0);
    const MATRIX skew{_FPCos(q), _FPSin(q), -_FPSin(p), _FPCos(p), 0, 0};
    MatrixConcat(matrix, &skew, matrix);
}

// Appends scale, skew, rotation and translation in that order. The order matters: translating
// before the rotation would swing the position around the origin as well. The caller must already
// have moved the pivot to the origin.
void ApplyMotionTweenTransformValuesToMatrix(CPicObj* object, MATRIX* matrix, double x, double y, double scaleX,
    double scaleY, double skewX, double skewY, double rotationZ)
{
    if (!matrix || !object)
        return;
    if (FPCmp(scaleX, 100.0) != 0 || FPCmp(scaleY, 100.0) != 0) {
        // Percent to 16-bit-fraction fixed point: 50 becomes 32768. A factor that truncates to 0
        // is replaced by 655, about one percent, because a zero scale would flatten the object and
        // leave a matrix that can't be inverted.
        SFIXED sx = static_cast<SFIXED>(scaleX / 100.0 * 65536.0);
        SFIXED sy = static_cast<SFIXED>(scaleY / 100.0 * 65536.0);
        MatrixScale(matrix, sx == 0 ? 655 : sx, sy == 0 ? 655 : sy);
    }
    ApplySkewsToMatrix(matrix, skewX, skewY);
    if (FPSign(rotationZ) != 0) {
        // Whole turns are dropped and the angle is cut to hundredths of a degree, which keeps the
        // fixed-point value small. 725.5 gives 72550 % 36000 = 550, so 5.5 degrees; a negative
        // angle keeps its sign.
        const int64_t hundredths = static_cast<int64_t>(rotationZ * 100.0) % 36000;
        MatrixRotate(matrix, static_cast<SFIXED>(static_cast<double>(hundredths) / 100.0 * 65536.0));
    }
    // Positions are in pixels and the matrix uses 20 units per pixel, so x = 12.5 moves the target
    // by 250.
    if (FPSign(x) != 0 || FPSign(y) != 0)
        MatrixTranslate(matrix, static_cast<SCOORD>(20.0 * x), static_cast<SCOORD>(20.0 * y));
}

namespace {

// The 3D matrix of rotations (degrees) about the transformation point x3,
// then the position (pixels), then the 3D centre c3.
Matrix3D MotionRotationMatrix3D(double rx, double ry, double rz, double x, double y, double z, const SPOINT3D& x3,
    const SPOINT3D& c3)
{
    Matrix3D n;
    n.init(1.0f);
    n.scale(1.0f, 1.0f, 1.0f);
    const float toRadians = 3.1415927f / 180.0f;
    // The rotation calls run Z, then Y, then X. Rotations about different axes do not commute, so
    // another order would give another orientation.
    n.preRotateAboutAxis(2, static_cast<float>(rz) * toRadians);
    n.preRotateAboutAxis(1, static_cast<float>(ry) * toRadians);
    n.preRotateAboutAxis(0, static_cast<float>(rx) * toRadians);
    n.move(static_cast<float>(20.0 * x), static_cast<float>(20.0 * y), static_cast<float>(20.0 * z));
    float ox = 0, oy = 0, oz = 0;
    // Takes the rotation without its translation and applies it to the negated transformation
    // point. Adding the result to the translation makes the rotation turn about x3 instead of the
    // origin.
    Matrix3D linear = n;
    linear.m[12] = linear.m[13] = linear.m[14] = 0.0f;
    linear.apply(static_cast<float>(-x3.x), static_cast<float>(-x3.y), static_cast<float>(-x3.z), &ox, &oy, &oz);
    n.m[12] += ox;
    n.m[13] += oy;
    n.m[14] += oz;
    // In total x3 lands on c3 plus the position. Without rotation, with x3.x = 100, c3.x = 40 and
    // x = 5, the offset is -100 + 100 + 40 = 40, so 100 goes to 140.
    n.move(static_cast<float>(c3.x), static_cast<float>(c3.y), static_cast<float>(c3.z));
    return n;
}

// The matrices of the target at `time`, starting from `start` (the
// identity, or the inverse of the target's own matrix).
void MotionFrameMatrix(CPicFrame* frame, CPicObj* target, const AU::CRationalTime& time, MATRIX start,
    MATRIX* matrix, Matrix3D* matrix3D, ColorTransformExtended* colour)
{
    CKestoAnimationCore* motion = frame->GetAnimationCore();
    ThreeDInstance* placement = target->GetThreeDInstance();
    // The 3D path needs a 3D placement on the target, a matrix to write to and a motion with 3D
    // properties. If one is missing, the 2D path is taken and a given matrix3D receives the
    // identity.
    const bool mode3D = placement && matrix3D && motion->Has3DProperties();
    SPOINT pivot{0, 0};
    SPOINT anchor{0, 0};
    SPOINT3D x3{0, 0, 0};
    SPOINT3D c3{0, 0, 0};
    if (mode3D) {
        placement->GetXformCenter3D(x3);
        placement->GetCenter3D(c3, true);
        // Pivot and anchor are the same point in 3D, so the 2D matrix scales and skews in place;
        // moving from one centre to the other is left to the 3D matrix.
        pivot = SPOINT{x3.x, x3.y};
        anchor = pivot;
    } else {
        target->GetXformCenter(&pivot, nullptr);
        target->GetCenter(&anchor);
    }
    MATRIX m = start;
    // Brings the pivot to the origin so that scale, skew and rotation act about it. The later
    // translation by the anchor puts it back; in 2D the pivot ends at the target's centre plus the
    // motion's position.
    MatrixTranslate(&m, -pivot.x, -pivot.y);
    double x = 0, y = 0, z = 0, scaleX = 100, scaleY = 100, skewX = 0, skewY = 0, rx = 0, ry = 0, rz = 0;
    GetMotionTweenTransformValues(motion, time, x, y, z, scaleX, scaleY, skewX, skewY, rx, ry, rz);
    Matrix3D n;
    n.init(1.0f);
    if (mode3D) {
        // Position and rotation are passed as zero because the 3D matrix carries them; passing
        // them here too would apply them twice.
        ApplyMotionTweenTransformValuesToMatrix(target, &m, 0, 0, scaleX, scaleY, skewX, skewY, 0);
        n = MotionRotationMatrix3D(rx, ry, rz, x, y, z, x3, c3);
    } else {
        ApplyMotionTweenTransformValuesToMatrix(target, &m, x, y, scaleX, scaleY, skewX, skewY, rz);
    }
    MatrixTranslate(&m, anchor.x, anchor.y);
    if (matrix3D)
        *matrix3D = n;
    if (matrix)
        *matrix = m;
    GetColorMatrixForFrame(motion, time, colour);
}

} // namespace

// Starts from the identity, so the 2D result is the complete placement at time 0, fit to replace
// the target's own matrix. Without a target, matrix or colour the outputs stay as they were.
void CPicFrame::CalcMotionObjectStartFrameMatrix(MATRIX* matrix, Matrix3D* matrix3D, ColorTransformExtended* colour,
    double, double, double, double extraX, double extraY, double extraZ)
{
    CPicObj* target = GetMotionTargetObject();
    if (!target || !matrix || !colour)
        return;
    MATRIX identity;
    MatrixIdentity(&identity);
    MotionFrameMatrix(this, target, MotionTimeOfFrame(0), identity, matrix, matrix3D, colour);
    if (m_motionData->motion->Has3DProperties() && target->GetThreeDInstance())
        ApplyExtraMotionRotation3D(target, matrix3D, extraX, extraY, extraZ);
}

// Gives the 2D step from the target's own placement to the one at this frame. If the target sits
// at x = 100 and the motion puts it at 160, the matrix moves it by 60. A frame outside the span
// leaves the outputs untouched.
void CPicFrame::CalcMotionObjectBetweenFrameMatrix(unsigned frame, MATRIX* matrix, Matrix3D* matrix3D,
    ColorTransformExtended* colour, double, double, double, double extraX, double extraY, double extraZ)
{
    CPicObj* target = GetMotionTargetObject();
    if (!target || frame >= static_cast<unsigned>(m_duration))
        return;
    // The target itself holds the time-0 state, so nothing separates it from its first frame.
    if (frame == 0) {
        if (matrix)
            MatrixIdentity(matrix);
        if (matrix3D)
            matrix3D->init(1.0f);
        if (colour)
            colour->Clear();
        return;
    }
    MATRIX own, inverse;
    target->GetMatrix(&own);
    // An own matrix that can't be inverted is replaced by the identity, and the result is then the
    // full placement instead of a step from the target's.
    if (!MatrixInvert(&own, &inverse))
        MatrixIdentity(&inverse);
    MotionFrameMatrix(this, target, MotionTimeOfFrame(frame), inverse, matrix, matrix3D, colour);
    if (m_motionData->motion->Has3DProperties() && target->GetThreeDInstance())
        ApplyExtraMotionRotation3D(target, matrix3D, extraX, extraY, extraZ);
}

// Must run before the in-between matrices are computed, because those are measured from the matrix
// set here.
void CPicFrame::CalcMotionObjStartFrame()
{
    CPicObj* target = m_motionData ? GetMotionTargetObject() : nullptr;
    if (!target)
        return;
    // The motion places the target by its centre point: a span read from a
    // description keeps the target's current one.
    if (!target->HasCenter()) {
        SPOINT centre;
        target->GetCenter(&centre);
        target->SetCenter(&centre);
    }
    MATRIX m;
    Matrix3D m3;
    ColorTransformExtended colour;
    m3.init(1.0f);
    colour.Clear();
    CalcMotionObjectStartFrameMatrix(&m, &m3, &colour, 0, 0, 0, 0, 0, 0);
    MATRIX current;
    target->GetMatrix(&current);
    // An equal matrix is not set again, so a recalculation that moves nothing does not touch the
    // target's matrix.
    if (!MatrixEqual(&current, &m))
        target->SetMatrix(&m);
    if (m_motionData->motion->Has3DProperties() && target->GetThreeDInstance())
        target->SetMatrix3D(m3, true);
    ApplyMotionStartFrameEffects(this, target, colour);
    // A one-time request: the transformation point is set after the target has its start
    // placement, and the path shape is cleared with it.
    if (m_motionData->transformPointPending) {
        SetMotionTargetsTransformPt();
        ClearMotionPathShape();
        m_motionData->transformPointPending = false;
    }
    if (CDocumentModel* doc = target->OwnerModel())
        doc->GetStagePlayerManager().CacheChangedObjects(target, true);
}

// Recomputes the records from first to last, counted from the start of the span; last = -1 means
// up to the end. The calculating flag turns away calls that come back in while the target is being
// changed.
void CPicFrame::CalcMotionObjectBetween(int first, int last)
{
    CKestoAnimationCore* motion = GetAnimationCore();
    if (!motion || m_motionData->calculating)
        return;
    CPicObj* target = GetKeyObject();
    // Returns before the flag is set and before the motion's changes are cleared, so a later call
    // with a stage player still finds the work to do.
    if (motion->Has3DProperties() && target && !GetStagePlayer())
        return;
    CMotionObjectFrameData& data = *m_motionData;
    data.calculating = true;
    // The frame rate is stored in fixed point: 1572864 / 65536 is 24 frames per second.
    motion->SetFrameRate(GetCurrentFrameRate() / 65536.0);
    if (!target) {
        data.nextTransformForNewTarget = true;
    } else {
        data.nextTransformForNewTarget = false;
        if (data.refreshPath || !data.pathShape)
            UpdateMotionPathFromMotionObject(false, true);
        data.refreshPath = false;
        // Skips the work when the whole span is asked for, records exist and the motion reports no
        // change. An explicit range is recomputed even without changes.
        const bool unchanged = !motion->HasChanges() && first == 0 && last == -1 && m_betweenCount >= 0;
        if (!unchanged) {
            if (motion->GetOrientToPath())
                motion->RecalculateRotationforOrientToPath();
            const bool whole = m_betweenCount < 0 || (first == 0 && last == -1);
            const int frames = static_cast<int>(AU::GetTotalFramesForDuration(motion->GetDuration()));
            // Raised just for the start-frame step below and lowered again straight after it.
            if (!whole && frames >= 20)
                data.partialRecalculation = true;
            CalcMotionObjStartFrame();
            data.partialRecalculation = false;
            // Last frame that both the motion and the span cover: 30 motion frames in a span of 24
            // give 23. An empty motion gives 0, not -1.
            const int m = std::max(0, std::min(frames, m_duration) - 1);
            int start = 0;
            int end = m;
            if (!whole) {
                // With m = 23, the range 5 to 40 becomes 5 to 23, a start of 30 falls back to 0,
                // and 10 to 5 runs from 10 to 23.
                start = first < 0 || first > m ? 0 : first;
                end = last == -1 || start > last ? m : std::min(last, m);
            }
            const bool fresh = m_betweenCount < 0;
            if (fresh)
                AllocateBetweenFrameData(1);
            if (fresh || !whole || motion->HasChanges()) {
                for (int u = start; u <= end; ++u) {
                    MATRIX between;
                    Matrix3D between3D;
                    ColorTransformExtended colour;
                    MatrixIdentity(&between);
                    between3D.init(1.0f);
                    colour.Clear();
                    CalcMotionObjectBetweenFrameMatrix(static_cast<unsigned>(u), &between, &between3D, &colour, 0, 0,
                        0, 0, 0, 0);
                    // Unlike the 2D matrix, the 3D matrix is not relative to the target's own, so
                    // the identity would be wrong on the first frame; it takes the target's 3D
                    // matrix instead.
                    if (u == 0)
                        target->GetMatrix3D(&between3D);
                    CBetweenInfo* record = GetBetweenInfo(static_cast<unsigned>(u), 0);
                    if (!record)
                        continue;
                    if (record->m_invalid)
                        record->ResetMatrices();
                    // Keeps the frame's filters swapped into the target until the end of this
                    // iteration, so the bounds below are measured with them. It must stay a named
                    // local declared before the passes.
                    MotionFrameFilters filters(motion, target, record, MotionTimeOfFrame(static_cast<unsigned>(u)));
                    const int timelineFrame = FrameNum() + u;
                    // The first pass measures with the centre points included, the second without.
                    // In 2D the target's bounds are taken at its own placement and then carried to
                    // the frame by the between matrix.
                    for (int pass = 0; pass < 2; ++pass) {
                        SRECT& out = pass == 0 ? record->m_boundsWithCenter : record->m_bounds;
                        if (motion->Has3DProperties()) {
                            GetBetweenFrameBoundsFor3DMotion(target, timelineFrame, pass == 0, pass == 0, out);
                            continue;
                        }
                        CPicBounds bounds;
                        bounds.m_windowFirst = timelineFrame;
                        bounds.m_windowLast = timelineFrame;
                        bounds.m_includeCenters = pass == 0;
                        target->GetBounds(&bounds, true, true);
                        MatrixTransformRect(&between, &bounds.m_rect, &out);
                    }
                    record->m_matrix = between;
                    if (motion->Has3DProperties())
                        record->m_matrix3D = between3D;
                    // The position marker: where the path puts the target.
                    record->m_positionMarker = GetFramePositionMarker(static_cast<unsigned>(u));
                    record->m_keyframeFlags =
                        motionpath::KeyframeBitsAt(motion, m_motionFlags, MotionTimeOfFrame(static_cast<unsigned>(u)));
                    // Cleared when the motion has no colour effect (any more).
                    record->m_colorTransform = colour;
                    // Marked valid once every field has been written.
                    record->m_invalid = false;
                }
                DoInvalidateBetween();
            }
        }
    }
    // Reached without a target too, so the changes count as handled there as well. The flag is
    // released last.
    motion->ClearHasChanges();
    data.pendingNotifications = 0;
    data.calculating = false;
}
