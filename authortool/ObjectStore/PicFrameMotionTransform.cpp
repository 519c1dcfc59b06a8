// Stage edits of a motion tween span's target written into its motion: a 2D
// transform becomes position, scale, rotation and skew keyframes at the
// edited frame (or moves the target, and the whole span with it), a 3D move
// a position keyframe, a 3D turn rotation keyframes; the transform panel's
// values, one path coordinate, and the target's positions.
#include "ObjectStore/PicFrame.h"

#include <cmath>

#include "AnimationCore/src/kesto_authoring/KestoAnimationCore.h"
#include "AnimationCore/src/properties/CubicBezierProperty.h"
#include "AnimationCore/src/utilities/GeneralUtilities.h"
#include "AnimationCore/src/utilities/TimeUtilities.h"
#include "ObjectStore/ColorEffect.h"
#include "ObjectStore/MotionTweenValues.h"
#include "ObjectStore/ThreeDInstance.h"
#include "ObjectStore/StagePlayer.h"
#include "Utility/MasterHandlers.h"
#include "Utility/RPoint2.h"

namespace AU = AnimationCore::Utilities;
using AnimationCore::Properties::AnimationPropertyBase;
using KestoMotion::CKestoAnimationCore;

namespace {

// Spans this long or longer recompute only the frames an edit affects.
constexpr unsigned kMotionTransformLongSpan = 20;

// Marking frames and the later choice of recalculation both go by this test, so the two have to
// agree: a span of 20 frames marks what an edit touched and recomputes that, while one of 19 marks
// nothing and recomputes everything.
bool MotionTransformSpanIsLong(const CKestoAnimationCore* motion)
{
    return AU::GetTotalFramesForDuration(motion->GetDuration()) >= kMotionTransformLongSpan;
}

// |a - b| > tolerance.
bool MotionValueDiffers(double a, double b, double tolerance)
{
    return AU::FloatingPointCompare2(a, b, tolerance) != 0;
}

// Sets a one-byte guard for the lifetime of the scope.
class MotionTransformGuard
{
public:
    // The destructor clears the flag and does not restore an earlier value, so a caller has to
    // test the flag before it creates a guard. A nested guard on the same flag would release it
    // too early, and so would a copy, which is why copying is deleted.
    explicit MotionTransformGuard(bool& flag) : m_flag(flag) { m_flag = true; }
    ~MotionTransformGuard() { m_flag = false; }
    MotionTransformGuard(const MotionTransformGuard&) = delete;
    MotionTransformGuard& operator=(const MotionTransformGuard&) = delete;

private:
    // Refers to a flag inside the span's motion data, so that data has to stay allocated until the
    // guard is destroyed.
    bool& m_flag;
};

// Exact comparison in 16.16 fixed point. The translation is not looked at, so an identity matrix
// passes as well.
bool MotionMatrixIsTranslationOnly(const MATRIX* m)
{
    return m->a == fixed1 && m->b == 0 && m->c == 0 && m->d == fixed1;
}

// An angle folded into (-90, 90].
double FoldMotionSkewAngle(double angle)
{
    // An axis direction repeats every half turn, so 135 becomes -45 and -120 becomes 60. One step
    // is enough for the angles passed in, since an arctangent stays within half a turn either way.
    if (angle > 90.0)
        return angle - 180.0;
    if (angle < -90.0)
        return angle + 180.0;
    return angle;
}

// The matrix of a `MATRIX` as a 3D matrix.
Matrix3D LiftMotionTransform(const MATRIX& m)
{
    // The translation keeps the target's units, 20 to one unit of motion position.
    // ApplyTransform3DToMotionObject does the division, so it must not be done here as well.
    Matrix3D identity;
    identity.init(1.0f);
    Matrix3D lifted;
    Matrix3D::mulInPlace(lifted, identity, Matrix3D(m));
    return lifted;
}

// The frame an edit works on: the playhead, or `frameIndex` when it lies
// within the span; with `clampToSpan`, a frame outside the span becomes the
// span's first.
int MotionWorkingFrame(CPicFrame* frame, int frameIndex, bool clampToSpan)
{
    // For a span of frames 10 to 14 with the playhead at 30, a frameIndex of -1 gives 30 without
    // clamping and 10 with it, and a frameIndex of 12 gives 12. An unclamped result can therefore
    // lie outside the span, and the caller has to deal with that.
    int working = frame->GetPlayheadFrame();
    if (frameIndex != -1 && frameIndex >= 0 && frame->IsFrameIndexWithinSpan(static_cast<unsigned>(frameIndex)))
        working = frameIndex;
    if (clampToSpan && (working < 0 || !frame->IsFrameIndexWithinSpan(static_cast<unsigned>(working))))
        working = frame->FrameNum();
    return working;
}

// The sign is tested before the cast, because -1 turned into an unsigned number would become a
// huge frame index.
bool MotionFrameWithinSpan(CPicFrame* frame, int index)
{
    return index >= 0 && frame->IsFrameIndexWithinSpan(static_cast<unsigned>(index));
}

// The span time of a working frame; a frame outside the span edits the
// span's first frame (no keyframe is written outside the motion).
AU::CRationalTime MotionWorkingTime(CPicFrame* frame, int& working)
{
    // The corrected frame goes back through the reference, so that the caller's later comparison
    // with the first frame agrees with the time returned here.
    if (!MotionFrameWithinSpan(frame, working))
        working = frame->FrameNum();
    return frame->MotionTimeOfFrame(static_cast<unsigned>(working - frame->FrameNum()));
}

} // namespace

// Only the three rotation angles are reported, in degrees, and a null pointer skips its angle.
void DecomposeMatrixToTRS(const Matrix3D& matrix, double* rotationX, double* rotationY, double* rotationZ,
    double*, double*, double*, double*, double*, double*)
{
    float translation[4] = {0, 0, 0, 0};
    float rotation[4] = {0, 0, 0, 0};
    float scale[4] = {1, 1, 1, 0};
    matrix.decomposeTRS(translation, rotation, scale);
    // Radians to degrees with pi in single precision.
    const double toDegrees = 180.0 / 3.1415927410125732;
    double angles[3] = {rotation[0] * toDegrees, rotation[1] * toDegrees, rotation[2] * toDegrees};
    // A half turn about both X and Z equals one turn about Y alone, so (180, 30, -180) becomes (0,
    // 150, 0) and a Y of -30 becomes -150. This is done only when all three angles are wanted,
    // since a single rewritten angle would not fit the other two. The comparison is exact and
    // depends on the constant above: with pi in double precision, a half turn held in single
    // precision would come out slightly over 180.
    if (rotationX && rotationY && rotationZ && std::fabs(angles[0]) == 180.0 && std::fabs(angles[2]) == 180.0 &&
        angles[1] != 0.0) {
        angles[1] = angles[1] > 0 ? 180.0 - angles[1] : -180.0 - angles[1];
        angles[0] = 0.0;
        angles[2] = 0.0;
    }
    if (rotationX)
        *rotationX = angles[0];
    if (rotationY)
        *rotationY = angles[1];
    if (rotationZ)
        *rotationZ = angles[2];
}

bool CPicFrame::Has3DMotionProperties()
{
    CKestoAnimationCore* motion = IsMotionObject() ? GetAnimationCore() : nullptr;
    return motion && motion->Has3DProperties();
}

bool CPicFrame::PropertyBelongsToSpatialPath(const AnimationPropertyBase* property)
{
    CKestoAnimationCore* motion = property && IsMotionObject() ? GetAnimationCore() : nullptr;
    return motion && motion->PropertyIsSpatial(property);
}

// The flag is up while ApplyTransform3DToMotionObject runs, so code reached from inside that call
// gets true here.
bool CPicFrame::IsApplying3DMotionObjectTransform()
{
    return IsMotionObject(true) && m_motionData->applying3DTransform;
}

// While this is on, both apply methods move the target as if moveTarget had been passed. Neither
// of them clears it, so it stays in force for later transforms until it is switched off.
void CPicFrame::SetNextTransformIsForNewTarget(bool on)
{
    if (m_motionData)
        m_motionData->nextTransformForNewTarget = on;
}

// Gives the target's own centre without any motion added, in motion units: a centre at 250 is
// reported as 12.5. The 3D centre is used only when the target has a 3D placement and the motion
// has 3D properties; otherwise z is 0. Without a target the outputs are left as they were.
bool CPicFrame::GetTargetObjStartingPosition(double& x, double& y, double& z)
{
    CPicObj* target = GetKeyObject();
    if (!target)
        return false;
    ThreeDInstance* placement = target->GetThreeDInstance();
    if (placement && Has3DMotionProperties()) {
        SPOINT3D centre;
        placement->GetCenter3D(centre, true);
        x = centre.x / 20.0;
        y = centre.y / 20.0;
        z = centre.z / 20.0;
        return true;
    }
    SPOINT centre;
    target->GetCenter(&centre);
    x = centre.x / 20.0;
    y = centre.y / 20.0;
    z = 0.0;
    return true;
}

// The motion stores positions as offsets from the target's starting position, so the two are
// added. On a false return with a target present, the outputs still hold the starting position,
// and ApplyTransformToMotionObject relies on that because it ignores the result.
bool CPicFrame::GetCurrentObjPosition(double& x, double& y, double& z)
{
    GetTargetObjStartingPosition(x, y, z);
    CKestoAnimationCore* motion = IsMotionObject() ? GetAnimationCore() : nullptr;
    const int playhead = GetPlayheadFrame();
    if (!motion || !MotionFrameWithinSpan(this, playhead))
        return false;
    const AU::CRationalTime t = MotionTimeOfFrame(static_cast<unsigned>(playhead - FrameNum()));
    double px = 0, py = 0, pz = 0;
    if (motion->Has3DProperties())
        motion->Get3DPosition(t, px, py, pz);
    else
        motion->Get2DPosition(t, px, py);
    x += px;
    y += py;
    z += pz;
    return true;
}

// Compares the placement before the edit (C) with the one after it (N), writes scale first, then
// rotation or skew, then position, and finally recalculates. Scale and angles are mostly measured
// on N, not added up from the edit, so they include what the motion already did at that frame. A
// call made while another is still running returns at the first test.
void CPicFrame::ApplyTransformToMotionObject(MATRIX* transform, bool preTransform, bool moveTarget,
    bool recalculate, int frameIndex, bool saveUndo, bool clampToSpan, bool onlyWithSubselection)
{
    if (!m_motionData || m_motionData->applyingTransform)
        return;
    CMotionObjectFrameData& data = *m_motionData;
    MotionTransformGuard guard(data.applyingTransform);
    if (!transform)
        return;
    if (onlyWithSubselection && !kestoprocore::toolmanager::GetMasterToolManagerHandler()->TheBezierSelectToolIsActive())
        return;
    CKestoAnimationCore* motion = IsMotionObject() ? GetAnimationCore() : nullptr;
    CPicObj* target = motion ? GetKeyObject() : nullptr;
    // An identity transform is normally dropped, but with saveUndo it goes on, so that the undo
    // step is still recorded.
    if (!target || (MatrixIsIdentity(transform) && !saveUndo))
        return;
    if (saveUndo) {
        Invalidate(kInvalidateSelf);
        SaveUndo();
    }
    const MATRIX& T = *transform;
    const int first = FrameNum();
    // Clamping is deliberately not requested here: the next test has to see that the frame lies
    // outside the span, because that turns the edit into one of the whole span.
    int working = MotionWorkingFrame(this, frameIndex, false);
    bool scaleWholeSpan = false;
    // Two cases move the target instead of writing a position keyframe: a clamped edit from
    // outside the span, and a target selected together with its motion path. In the second case
    // the working frame changes to the first one only if clamping was asked for.
    if (clampToSpan && !MotionFrameWithinSpan(this, working)) {
        working = first;
        moveTarget = true;
        scaleWholeSpan = true;
    } else if (target->IsSelected() && data.pathShape && data.pathShape->IsSelected()) {
        moveTarget = true;
        if (clampToSpan) {
            working = first;
            scaleWholeSpan = true;
        }
    }
    const AU::CRationalTime t = MotionWorkingTime(this, working);
    const bool is3D = motion->Has3DProperties();
    const bool longSpan = MotionTransformSpanIsLong(motion);
    auto invalidate = [&](AnimationPropertyBase* property) {
        if (longSpan)
            InvalidateAffectedMotionObjectFrames(property, t);
    };

    // The target's placement before and after the edit.
    MATRIX C;
    if (!target->GetAnimationXFormMatrix(&C, static_cast<unsigned>(working), false, true))
        target->GetMatrix(&C);
    MATRIX N;
    // The order of the product matters: with preTransform the edit comes ahead of the current
    // placement, otherwise after it. The target is transformed further down with the same choice,
    // and the two must match.
    if (preTransform)
        MatrixConcat(&T, &C, &N);
    else
        MatrixConcat(&C, &T, &N);

    // What the edit itself does.
    SPOINT scaleT{0, 0}, anglesT{0, 0};
    // The decomposition supplies the sizes, and the signs are taken from the diagonal. A half
    // turn, with a and d both -1, therefore reads as a scale of -1 on both axes until the test
    // below removes it.
    MatrixDecompose(&T, &scaleT, &anglesT);
    const double sx = (T.a < 0 ? -1.0 : 1.0) * scaleT.x / 65536.0;
    const double sy = (T.d < 0 ? -1.0 : 1.0) * scaleT.y / 65536.0;
    const double r = anglesT.x / 65536.0;
    const SFIXED alphaXT = _FPATan2(T.b, T.a);
    const SFIXED alphaYT = _FPATan2(-T.c, T.d);
    // True when both axes turn by the same non-zero angle. A rotation combined with a scale passes
    // too, so the scale has to be judged separately.
    const bool pureRotation = anglesT.x != 0 && alphaXT == alphaYT;
    bool hasScale = FPCmp(sx, 1.0) != 0 || FPCmp(sy, 1.0) != 0;
    // A half turn gives -1 and -1 and is cleared by the first test. Equal factors such as 1.003
    // lie within 0.005 of 1 and are cleared by the second, while 1.02 remains a real scale.
    // Without this, turning an object would leave scale keyframes behind.
    if (hasScale && pureRotation) {
        // Scales that are the rounding noise of a rotation.
        if (FPCmp(sx, -1.0) == 0 && FPCmp(sy, -1.0) == 0)
            hasScale = false;
        else if (FPCmp(sx, sy) == 0 && ((sx > 0 && std::fabs(sx - 1.0) <= 0.005) || (sx < 0 && std::fabs(sx + 1.0) <= 0.005)))
            hasScale = false;
    }

    double dx = 0, dy = 0;
    bool positionChanged = true;
    bool keyframe = false;
    bool positionStep = true;
    // A plain move needs no decomposition: a tx of 40 is a step of 2 motion units. Scale, rotation
    // and skew are left alone, and the position step below is taken.
    if (MotionMatrixIsTranslationOnly(&T)) {
        dx = T.tx / 20.0;
        dy = T.ty / 20.0;
    } else {
        // A mirror image about an axis (a half turn is no flip).
        const SPOINT corners[3] = {{0, 0}, {1000, 0}, {0, 1000}};
        SPOINT image[3];
        for (int i = 0; i < 3; ++i)
            MatrixTransformPoint(&T, &corners[i], &image[i]);
        // The axes must stay level and upright while at least one of them reverses. With a = -1
        // and d = 1 the probe (1000, 0) lands on (-1000, 0), which is a flip. A half turn passes
        // this test as well and is ruled out just below. A flip changes only the signs of the
        // scale and skips the rotation and skew block.
        bool flip = image[0].y == image[1].y && image[0].x == image[2].x &&
                    (image[1].x < image[0].x || image[2].y < image[0].y);
        if (pureRotation && !hasScale)
            flip = false;

        // Where the target's centre goes.
        SPOINT P;
        // If the motion moves the target, the centre is the animated one under the playhead;
        // otherwise the target's own centre is exact and needs no conversion.
        if (motion->Has2DPositionChanges() || motion->Has3DPositionChanges()) {
            double px = 0, py = 0, pz = 0;
            GetCurrentObjPosition(px, py, pz);
            P = SPOINT{static_cast<SCOORD>(px * 20.0), static_cast<SCOORD>(py * 20.0)};
        } else {
            target->GetCenter(&P);
        }
        SPOINT Q;
        // For a preceding transform on the first frame, P is taken back through the new placement
        // and forward through the old one, which gives the shift as P minus Q. In the other branch
        // the target's transform centre is sent through the new placement and the shift is Q minus
        // P, so the sign differs between the two.
        if (preTransform && working == first) {
            MATRIX inverse;
            MatrixInvert(&N, &inverse);
            SPOINT local;
            MatrixTransformPoint(&inverse, &P, &local);
            MatrixTransformPoint(&C, &local, &Q);
            dx = (P.x - Q.x) / 20.0;
            dy = (P.y - Q.y) / 20.0;
        } else {
            SPOINT X;
            target->GetXformCenter(&X, nullptr);
            MatrixTransformPoint(&N, &X, &Q);
            dx = (Q.x - P.x) / 20.0;
            dy = (Q.y - P.y) / 20.0;
            // With both shifts at zero positionChanged ends up false, so on this branch a 3D
            // motion gets no position step from a scale or turn.
            if (is3D)
                dx = dy = 0.0;
        }
        positionChanged = Q.x != P.x || Q.y != P.y;
        // Each axis is judged alone, and a shift under half a motion unit counts as rounding: 0.3
        // and 2.0 become 0 and 2.0. Otherwise a turn about the centre could add unwanted position
        // keyframes.
        if (positionChanged) {
            if (std::fabs(dx) < 0.5)
                dx = 0.0;
            if (std::fabs(dy) < 0.5)
                dy = 0.0;
            positionChanged = dx != 0.0 || dy != 0.0;
        }

        // The placement after the edit.
        SPOINT probeA{N.a, N.b}, probeC{N.c, N.d};
        // The length of each matrix row is the size of that axis's scale, without a sign: a =
        // 131072 and b = 0 give 2.0, later written as 200 percent.
        double Sx = PointLength(&probeA) / 65536.0;
        double Sy = PointLength(&probeC) / 65536.0;
        SPOINT anglesN{0, 0};
        MatrixDecompose(&N, nullptr, &anglesN);
        const double rN = anglesN.x / 65536.0;
        double alphaXN = _FPATan2(N.b, N.a) / 65536.0;
        double alphaYN = _FPATan2(-N.c, N.d) / 65536.0;
        double cx = 100, cy = 100;
        motion->GetScale(t, cx, cy);

        // The edit's sign is combined with the sign the motion already has. Mirroring a target at
        // 100 percent makes Sx negative; mirroring it again finds cx negative and leaves Sx
        // positive, which undoes the first flip.
        if (flip || hasScale) {
            if ((T.a < 0) != (cx < 0))
                Sx = -Sx;
            if ((T.d < 0) != (cy < 0))
                Sy = -Sy;
        }

        if (hasScale) {
            const double xPercent = 100.0 * Sx;
            const double yPercent = 100.0 * Sy;
            // A whole-span edit passes ratios, not values: from 50 to 100 percent is a factor of
            // 2. This keeps the proportions between the scale keyframes, where setting a value
            // would change one time only.
            if (scaleWholeSpan) {
                if (MotionValueDiffers(xPercent, cx, 0.01) || MotionValueDiffers(yPercent, cy, 0.01)) {
                    // An axis at 0 percent cannot be grown: it is left alone.
                    motion->GrowScaleValues(FPSign(cx) != 0 ? xPercent / cx : 1.0, FPSign(cy) != 0 ? yPercent / cy : 1.0);
                    invalidate(motion->GetScaleXProperty());
                }
            } else {
                // The tolerance of 0.01 percent keeps an axis that did not change from receiving a
                // keyframe, so stretching the width leaves the height's keyframes alone.
                if (MotionValueDiffers(xPercent, cx, 0.01)) {
                    motion->SetScaleX(t, xPercent);
                    invalidate(motion->GetScaleXProperty());
                }
                if (MotionValueDiffers(yPercent, cy, 0.01)) {
                    motion->SetScaleY(t, yPercent);
                    invalidate(motion->GetScaleYProperty());
                }
            }
        }

        if (!flip) {
            double rc = 0;
            motion->Get2DRotation(t, rc);
            // Two axes without skew have equal angles or, when one is mirrored, angles half a turn
            // apart: 30 and 30 pass, and so do 30 and -150.
            const double spread = std::fabs(alphaYN - alphaXN);
            const bool unskewedN = spread < 0.1 || std::fabs(180.0 - spread) < 0.1;
            if (pureRotation && unskewedN) {
                // Read again because the scale may have just been written above, and the sign at
                // this time decides the next correction.
                motion->GetScale(t, cx, cy);
                double v = rN;
                // A negative X scale already points the axis the other way, so that half turn is
                // taken out of the measured angle: 170 becomes -10 and -150 becomes 30.
                if (cx < 0)
                    v = v > 0 ? v - 180.0 : v + 180.0;
                // Differences up to 0.05 degrees are ignored and results under 0.1 are stored as
                // 0, so that rounding does not create or disturb keyframes. A 3D motion gets no Z
                // rotation from this path.
                if (!is3D && std::fabs(rc - v) > 0.05) {
                    motion->SetRotationZ(t, std::fabs(v) < 0.1 ? 0.0 : v);
                    invalidate(motion->GetRotationZProperty());
                }
            } else if (spread > 0.1) {
                const bool negative = Sx < 0 || Sy < 0;
                if (negative) {
                    alphaXN = FoldMotionSkewAngle(alphaXN);
                    alphaYN = FoldMotionSkewAngle(alphaYN);
                }
                bool writeSkews = false;
                // If one axis is still aligned, the placement is a plain skew and is written as
                // such. Turning an already skewed target adds the turn to its rotation instead,
                // from 10 by 15 to 25, which leaves the skews intact. Other edits, such as an
                // uneven scale of a turned target, alter the angle between the axes and need new
                // skews.
                if (FPSign(alphaXN) == 0 || FPSign(alphaYN) == 0) {
                    writeSkews = true;
                } else if (pureRotation) {
                    if (!is3D && std::fabs(r) > 0.05) {
                        motion->SetRotationZ(t, rc + r);
                        invalidate(motion->GetRotationZProperty());
                    }
                } else if (!(alphaXT == alphaYT && !hasScale)) {
                    writeSkews = true;
                }
                if (writeSkews) {
                    // With a rotation of 30 and axes measured at 30 and 50, taking the rotation
                    // out leaves 0 and 20. Writing 30 and 50 as skews would apply the rotation
                    // twice.
                    if (FPSign(rc) != 0) {
                        // The skews measured with the current rotation taken out.
                        MATRIX turn, unturn, unrotated;
                        MatrixIdentity(&turn);
                        MatrixRotate(&turn, static_cast<SFIXED>(rc * 65536.0));
                        MatrixInvert(&turn, &unturn);
                        MatrixConcat(&N, &unturn, &unrotated);
                        alphaXN = _FPATan2(unrotated.b, unrotated.a) / 65536.0;
                        alphaYN = _FPATan2(-unrotated.c, unrotated.d) / 65536.0;
                        if (negative) {
                            alphaXN = FoldMotionSkewAngle(alphaXN);
                            alphaYN = FoldMotionSkewAngle(alphaYN);
                        }
                    }
                    // The names cross over on purpose: a horizontal skew tilts the Y axis and a
                    // vertical one tilts the X axis, so each property takes the other axis's
                    // angle.
                    motion->SetSkewX(t, alphaYN);
                    motion->SetSkewY(t, alphaXN);
                    invalidate(motion->GetSkewXProperty());
                    invalidate(motion->GetSkewYProperty());
                }
            }
        }
        // Nothing moved, so the position step is skipped, and a long span can make do with the
        // frames marked above.
        if (!positionChanged) {
            keyframe = true;
            positionStep = false;
        }
    }

    if (positionStep) {
        auto transformTarget = [&] {
            if (preTransform)
                target->PreTransform(transform);
            else
                target->Transform(transform, false, false, false);
        };
        Matrix3D lifted = LiftMotionTransform(T);
        // Positions are offsets from the target, so moving the target carries the whole path with
        // it and no position keyframe is needed. Every frame changes as a result, hence keyframe
        // is cleared to force a full recalculation.
        if (moveTarget || data.nextTransformForNewTarget) {
            if (is3D)
                ApplyTransform3DToMotionObject(lifted, clampToSpan, preTransform, moveTarget, recalculate, frameIndex,
                    false);
            else
                transformTarget();
            motion->TouchLastChangeTimeForSpatialProperties();
            keyframe = false;
        } else {
            double x = 0, y = 0, z = 0;
            if (is3D)
                motion->Get3DPosition(t, x, y, z);
            else
                motion->Get2DPosition(t, x, y);
            // Past the first frame the shift is added to the stored offset: 30 with a dx of 2
            // becomes 32.
            if (working != first) {
                motion->SetPosition(t, x + dx, y + dy, is3D ? z : 0.0);
                invalidate(motion->GetXProperty());
                keyframe = true;
            } else if (is3D) {
                ApplyTransform3DToMotionObject(lifted, clampToSpan, preTransform, false, recalculate, frameIndex, false);
                keyframe = true;
            } else {
                // The target moves; the rest of the path stays where it was.
                transformTarget();
                // The opposite shift cancels the target's move for the other points. With a start
                // at 100 and an offset of 50, a move of 10 gives 110 and 40, still 150 on the
                // stage.
                motion->OffsetPathPoints(-dx, -dy, 0.0, true);
                keyframe = false;
            }
            motion->TouchLastChangeTimeForSpatialProperties();
        }
    }

    // The partial route depends on the changed properties having been marked beforehand. When the
    // target itself moved, marking one property would not cover the frames affected, so all of
    // them are recalculated.
    if (recalculate) {
        if (keyframe && longSpan)
            RecalcInvalidMotionObjectFrames(true);
        else
            RecalculateMotionObjectFrames(true);
        SaveRecalcMotionObjectFramesUndo();
    }
}

// Writes moves only; 3D turns are handled by Handle3DRotationChangeForMotionObject. It has a flag
// of its own, so ApplyTransformToMotionObject can call it while its own guard is still up.
void CPicFrame::ApplyTransform3DToMotionObject(Matrix3D& transform, bool clampToSpan, bool preTransform,
    bool moveTarget, bool recalculate, int frameIndex, bool saveUndo)
{
    if (!m_motionData || m_motionData->applying3DTransform)
        return;
    CMotionObjectFrameData& data = *m_motionData;
    MotionTransformGuard guard(data.applying3DTransform);
    if (saveUndo) {
        Invalidate(kInvalidateSelf);
        SaveUndo();
    }
    CKestoAnimationCore* motion = IsMotionObject() ? GetAnimationCore() : nullptr;
    CPicObj* target = motion ? GetKeyObject() : nullptr;
    ThreeDInstance* placement = target ? target->GetThreeDInstance() : nullptr;
    if (!placement || transform.isIdentity())
        return;
    // The conversion has to come before the position is read or written, because the tests below
    // choose between the 2D and 3D positions by what the motion has now.
    if (!motion->Has3DProperties())
        ConvertMotionObject2Dto3D(false);
    int working = MotionWorkingFrame(this, frameIndex, clampToSpan);
    const AU::CRationalTime t = MotionWorkingTime(this, working);
    bool keyframe = true;
    Matrix3D identity;
    identity.init(1.0f);
    // Elements 12 to 14 hold the translation in the target's units, so 60 becomes a step of 3. A
    // matrix that also turns or scales leaves both position and target as they are.
    if (transform.EqualNonTranslational(identity)) {
        const double dx = static_cast<float>(transform.m[12] / 20.0f);
        const double dy = static_cast<float>(transform.m[13] / 20.0f);
        const double dz = static_cast<float>(transform.m[14] / 20.0f);
        if (dx != 0.0 || dy != 0.0 || dz != 0.0) {
            auto transformPlacement = [&] {
                if (preTransform)
                    placement->PreTransform3D(transform, clampToSpan, true);
                else
                    placement->Transform3D(transform, clampToSpan, true);
            };
            if (moveTarget || data.nextTransformForNewTarget) {
                transformPlacement();
                motion->TouchLastChangeTimeForSpatialProperties();
                keyframe = false;
            } else {
                // A motion that could not be made 3D keeps its 2D position.
                double x = 0, y = 0, z = 0;
                if (motion->Has3DProperties())
                    motion->Get3DPosition(t, x, y, z);
                else
                    motion->Get2DPosition(t, x, y);
                // Follows the 2D scheme: on the first frame the placement moves and the path is
                // shifted back by the same amount, while on a later frame the offset at that time
                // is rewritten.
                if (working == FrameNum()) {
                    transformPlacement();
                    motion->OffsetPathPoints(-dx, -dy, -dz, true);
                    motion->TouchLastChangeTimeForSpatialProperties();
                    keyframe = false;
                } else {
                    motion->SetPosition(t, x + dx, y + dy, z + dz);
                    if (MotionTransformSpanIsLong(motion))
                        InvalidateAffectedMotionObjectFrames(motion->GetXProperty(), t);
                }
            }
        }
    }
    if (recalculate) {
        if (keyframe && MotionTransformSpanIsLong(motion))
            RecalcInvalidMotionObjectFrames(true);
        else
            RecalculateMotionObjectFrames(true);
    }
}

// Rotations about several axes do not simply add up. The change is therefore built into a matrix
// together with the current motion, and the angles to store are read back from that matrix.
void CPicFrame::Handle3DRotationChangeForMotionObject(double rotationX, double rotationY, double rotationZ,
    bool valuesAreChanges, bool recalculate, int frameIndex, bool clampToSpan)
{
    CKestoAnimationCore* motion = IsMotionObject() && m_motionData ? GetAnimationCore() : nullptr;
    CPicObj* target = motion ? GetKeyObject() : nullptr;
    if (!target)
        return;
    if (!motion->Has3DProperties())
        ConvertMotionObject2Dto3D(false);
    // A motion that could not be made 3D (an older script version) has no
    // 3D rotations; its 2D rotation stays as it is.
    if (!motion->Has3DProperties())
        return;
    int working = MotionWorkingFrame(this, frameIndex, clampToSpan);
    const AU::CRationalTime t = MotionWorkingTime(this, working);
    double current[3] = {0, 0, 0};
    motion->Get3DRotation(t, current[0], current[1], current[2]);
    double change[3] = {rotationX, rotationY, rotationZ};
    // Absolute angles become differences, since the matrix calculation below expects a change: an
    // aim of 90 with 30 in place is a change of 60.
    if (!valuesAreChanges)
        for (int i = 0; i < 3; ++i)
            change[i] -= current[i];
    if (change[0] != 0.0 || change[1] != 0.0 || change[2] != 0.0) {
        MATRIX m;
        Matrix3D m3;
        m3.init(1.0f);
        ColorTransformExtended colour;
        colour.Clear();
        MatrixIdentity(&m);
        const int offset = working - FrameNum();
        if (offset == 0)
            CalcMotionObjectStartFrameMatrix(&m, &m3, &colour, 0, 0, 0, change[0], change[1], change[2]);
        else
            CalcMotionObjectBetweenFrameMatrix(static_cast<unsigned>(offset), &m, &m3, &colour, 0, 0, 0, change[0],
                change[1], change[2]);
        double angles[3] = {0, 0, 0};
        DecomposeMatrixToTRS(m3, &angles[0], &angles[1], &angles[2], nullptr, nullptr, nullptr, nullptr, nullptr,
            nullptr);
        // Each angle is unwrapped towards the one aimed at.
        for (int i = 0; i < 3; ++i) {
            // The matrix loses full turns and may return the same direction with the opposite
            // sign. Aiming at 200 can give -160, which becomes 200 again; without this the tween
            // would turn the other way round. At most one turn is added or removed.
            const double aimed = current[i] + change[i];
            if (aimed < 0 && angles[i] > 0)
                angles[i] -= 360.0;
            else if (aimed > 0 && angles[i] < 0)
                angles[i] += 360.0;
        }
        motion->Set3DRotation(t, angles[0], angles[1], angles[2]);
        if (MotionTransformSpanIsLong(motion)) {
            InvalidateAffectedMotionObjectFrames(motion->GetRotationXProperty(), t);
            InvalidateAffectedMotionObjectFrames(motion->GetRotationYProperty(), t);
            InvalidateAffectedMotionObjectFrames(motion->GetRotationZProperty(), t);
        }
    }
    if (recalculate) {
        if (MotionTransformSpanIsLong(motion))
            RecalcInvalidMotionObjectFrames(false);
        else
            RecalculateMotionObjectFrames(true);
    }
}

// Reads the values at the playhead. With no motion, or with the playhead outside the span, it
// returns false and leaves the outputs unset; the position is fetched only because the shared
// reader supplies it.
bool CPicFrame::GetTransformPanelValuesForMotionObject(double& scaleX, double& scaleY, double& rotationX,
    double& rotationY, double& rotationZ, double& skewX, double& skewY)
{
    CKestoAnimationCore* motion = IsMotionObject() ? GetAnimationCore() : nullptr;
    const int playhead = GetPlayheadFrame();
    if (!motion || !MotionFrameWithinSpan(this, playhead))
        return false;
    const AU::CRationalTime t = MotionTimeOfFrame(static_cast<unsigned>(playhead - FrameNum()));
    double x = 0, y = 0, z = 0;
    GetMotionTweenTransformValues(motion, t, x, y, z, scaleX, scaleY, skewX, skewY, rotationX, rotationY, rotationZ);
    return true;
}

// A null pointer means that the value was not edited. With relative set, a scale is a factor and
// the others are added: 1.5 on 80 percent gives 120, and 5 on a skew of 10 gives 15. Otherwise the
// values are stored as given, scales in percent.
bool CPicFrame::SetTransformPanelValuesForMotionObject(double* scaleX, double* scaleY, double* rotation,
    double* skewX, double* skewY, bool recalculate, bool, bool relative, MATRIX* matrix, Matrix3D* matrix3D,
    bool atFirstFrame)
{
    CKestoAnimationCore* motion = IsMotionObject() ? GetAnimationCore() : nullptr;
    if (!motion)
        return false;
    const int frame = atFirstFrame ? FrameNum() : GetPlayheadFrame();
    if (!MotionFrameWithinSpan(this, frame))
        return false;
    const unsigned offset = static_cast<unsigned>(frame - FrameNum());
    const AU::CRationalTime t = MotionTimeOfFrame(offset);
    double x = 0, y = 0, z = 0, cx = 100, cy = 100, kx = 0, ky = 0, rx = 0, ry = 0, rz = 0;
    GetMotionTweenTransformValues(motion, t, x, y, z, cx, cy, kx, ky, rx, ry, rz);
    const bool longSpan = MotionTransformSpanIsLong(motion);
    // A value that changed is invalidated where its keyframe now stands.
    auto invalidate = [&](AnimationPropertyBase* property, double value, double old) {
        // Has to run after the write, because it looks for the keyframe at the edited time. A
        // change of no more than 0.01 marks nothing.
        if (longSpan && property && MotionValueDiffers(value, old, 0.01) && property->KeyframeExistsAtTime(t, false))
            InvalidateAffectedMotionObjectFrames(property, t);
    };
    bool written = false;
    bool result = false;
    if (scaleX || scaleY) {
        const double newX = scaleX ? *scaleX * (relative ? cx : 1.0) : 1.0;
        const double newY = scaleY ? *scaleY * (relative ? cy : 1.0) : 1.0;
        // On the first frame a scale edit stretches the whole span by a ratio: 150 over a current
        // 100 is a factor of 1.5. An axis that was not given, or that stands at 0, gets a factor
        // of 1, which also avoids a division by zero.
        if (atFirstFrame) {
            const double fx = scaleX && FPSign(cx) != 0 ? newX / cx : 1.0;
            const double fy = scaleY && FPSign(cy) != 0 ? newY / cy : 1.0;
            result = motion->GrowScaleValues(fx, fy);
            written = true;
            if (scaleX)
                invalidate(motion->GetScaleXProperty(), newX, cx);
            if (scaleY)
                invalidate(motion->GetScaleYProperty(), newY, cy);
        } else {
            if (scaleX) {
                result = motion->SetScaleX(t, newX);
                written = true;
                invalidate(motion->GetScaleXProperty(), newX, cx);
            }
            if (scaleY) {
                result = motion->SetScaleY(t, newY);
                written = true;
                invalidate(motion->GetScaleYProperty(), newY, cy);
            }
        }
    }
    if (skewX) {
        const double value = *skewX + (relative ? kx : 0.0);
        result = motion->SetSkewX(t, value);
        written = true;
        invalidate(motion->GetSkewXProperty(), value, kx);
    }
    if (skewY) {
        const double value = *skewY + (relative ? ky : 0.0);
        result = motion->SetSkewY(t, value);
        written = true;
        invalidate(motion->GetSkewYProperty(), value, ky);
    }
    if (rotation) {
        const double value = *rotation + (relative ? rz : 0.0);
        result = motion->SetRotationZ(t, value);
        written = true;
        invalidate(motion->GetRotationZProperty(), value, rz);
    }
    // A call without any values ends here too, before frames are recalculated or the matrices are
    // filled.
    if (!written || !result)
        return false;
    if (recalculate) {
        if (longSpan)
            RecalcInvalidMotionObjectFrames(true);
        else
            RecalculateMotionObjectFrames(true);
    }
    CPicObj* target = GetKeyObject();
    const bool is3D = motion->Has3DProperties();
    if (!target || !matrix || (is3D && !matrix3D))
        return true;
    // Once the frames are recalculated, the matrices can be read from stored results. Past the
    // first frame the 3D matrix comes from the between record; on the first frame, or outside the
    // span, the target's own matrix is used.
    if (recalculate) {
        target->GetAnimationXFormMatrix(matrix, 0, true, true);
        if (is3D) {
            const int playhead = GetPlayheadFrame();
            const CBetweenInfo* record = MotionFrameWithinSpan(this, playhead) && playhead > FrameNum()
                                             ? GetBetweenInfo(static_cast<unsigned>(playhead - FrameNum()), 0)
                                             : nullptr;
            if (record)
                *matrix3D = record->m_matrix3D;
            else
                target->GetMatrix3D(matrix3D);
        }
        return true;
    }
    // Without a recalculation the stored frames are out of date, so the placement is worked out
    // directly from the motion. The zeros ask for no extra move or turn.
    ColorTransformExtended colour;
    colour.Clear();
    Matrix3D threeD;
    threeD.init(1.0f);
    if (offset == 0) {
        CalcMotionObjectStartFrameMatrix(matrix, &threeD, &colour, 0, 0, 0, 0, 0, 0);
    } else {
        // The between matrix describes only the change from the target's own placement, so the two
        // are joined here; the first-frame call above fills the result directly.
        MATRIX own, between;
        MatrixIdentity(&between);
        target->GetMatrix(&own);
        CalcMotionObjectBetweenFrameMatrix(offset, &between, &threeD, &colour, 0, 0, 0, 0, 0, 0);
        MatrixConcat(&own, &between, matrix);
    }
    if (is3D)
        *matrix3D = threeD;
    return true;
}

// Resets rotation, scale and skew at one time and leaves the position alone. Outside the span it
// does nothing unless clamping redirects it to the first frame, and undo is saved only after those
// tests, so an ignored call records no step.
void CPicFrame::RemoveTransformOnMotionObject(bool clampToSpan)
{
    CKestoAnimationCore* motion = IsMotionObject() ? GetAnimationCore() : nullptr;
    if (!motion)
        return;
    int frame = GetPlayheadFrame();
    if (clampToSpan && !MotionFrameWithinSpan(this, frame))
        frame = FrameNum();
    if (!MotionFrameWithinSpan(this, frame))
        return;
    SaveUndo();
    const AU::CRationalTime t = MotionTimeOfFrame(static_cast<unsigned>(frame - FrameNum()));
    const bool is3D = motion->Has3DProperties();
    if (is3D) {
        motion->SetRotationX(t, 0.0);
        motion->SetRotationY(t, 0.0);
        // A 3D target also carries a rotation on its own placement, which has to be cleared along
        // with the motion's.
        if (CPicObj* target = GetKeyObject())
            if (ThreeDInstance* placement = target->GetThreeDInstance())
                placement->Set3DRotationAngle(0.0, 0.0, 0.0);
    }
    motion->SetRotationZ(t, 0.0);
    motion->SetScaleX(t, 100.0);
    motion->SetScaleY(t, 100.0);
    motion->SetSkewX(t, 0.0);
    motion->SetSkewY(t, 0.0);
    if (MotionTransformSpanIsLong(motion)) {
        if (is3D) {
            InvalidateAffectedMotionObjectFrames(motion->GetRotationXProperty(), t);
            InvalidateAffectedMotionObjectFrames(motion->GetRotationYProperty(), t);
        }
        InvalidateAffectedMotionObjectFrames(motion->GetRotationZProperty(), t);
        InvalidateAffectedMotionObjectFrames(motion->GetScaleXProperty(), t);
        InvalidateAffectedMotionObjectFrames(motion->GetScaleYProperty(), t);
        InvalidateAffectedMotionObjectFrames(motion->GetSkewXProperty(), t);
        InvalidateAffectedMotionObjectFrames(motion->GetSkewYProperty(), t);
        RecalcInvalidMotionObjectFrames(true);
    } else {
        RecalculateMotionObjectFrames(true);
    }
    if (IStagePlayer* player = GetStagePlayer())
        player->RefreshChangedObjects(true, nullptr, false);
}

// The value is a stage coordinate, while the motion stores offsets, so the target's start is
// subtracted: 130 with a start of 100 is stored as 30. The current position is read first because
// SetPosition takes all the coordinates, and the other axes must keep theirs.
bool CPicFrame::SetValueForSpatialPathProperty(AnimationPropertyBase* property, const AU::CRationalTime& time,
    double value, bool saveUndo)
{
    CKestoAnimationCore* motion = IsMotionObject() ? GetAnimationCore() : nullptr;
    if (!motion || !property || !motion->PropertyIsSpatial(property))
        return false;
    const bool is3D = motion->Has3DProperties();
    double start[3] = {0, 0, 0};
    GetTargetObjStartingPosition(start[0], start[1], start[2]);
    double position[3] = {0, 0, 0};
    if (is3D)
        motion->Get3DPosition(time, position[0], position[1], position[2]);
    else
        motion->Get2DPosition(time, position[0], position[1]);
    const std::u16string id = property->GetId();
    const int axis = id == u"Motion_X" ? 0 : id == u"Motion_Y" ? 1 : 2;
    if (!time.IsZero()) {
        if (saveUndo)
            SaveUndo();
        if (!motion->PropertiesHaveKeyframeAtTime(KestoMotion::kMotionGroupPositionX, time))
            motion->InsertKeyframeAtTime(KestoMotion::kMotionGroupPositionX, time);
        position[axis] = value - start[axis];
        motion->SetPosition(time, position[0], position[1], is3D ? position[2] : 0.0);
        if (MotionTransformSpanIsLong(motion)) {
            InvalidateAffectedMotionObjectFrames(property, time);
            RecalcInvalidMotionObjectFrames(true);
        } else {
            RecalculateMotionObjectFrames(true);
        }
        return true;
    }
    // At the span's first frame the target itself moves.
    double offset[3] = {0, 0, 0};
    // This is the distance the target has to travel, and multiplying by 20 returns it to the
    // target's own units. Unlike the keyframe route above, this one asks for no recalculation.
    offset[axis] = value - start[axis];
    if (is3D) {
        Matrix3D move;
        move.init(1.0f);
        move.move(static_cast<float>(offset[0] * 20.0), static_cast<float>(offset[1] * 20.0),
            static_cast<float>(offset[2] * 20.0));
        ApplyTransform3DToMotionObject(move, false, false, false, false, -1, saveUndo);
    } else {
        MATRIX move{fixed1, 0, 0, fixed1, static_cast<SCOORD>(offset[0] * 20.0), static_cast<SCOORD>(offset[1] * 20.0)};
        ApplyTransformToMotionObject(&move, false, false, false, -1, saveUndo, false, false);
    }
    return true;
}
