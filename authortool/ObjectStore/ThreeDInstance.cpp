/*
 * Holds an object's place in 3D space, a 2D matrix followed by a 3D one with a centre and three
 * angles, and works out where it appears on the stage. Transforms save undo and then hand the new
 * matrix to the owner, except that for the target of a motion tween the change goes to the tween's
 * span. The undo item copies this state and later writes it back. The projection functions take
 * points through the stage player and first check whether a corner lies at or behind the eye.
 * While drawing is on a plane already seen in perspective, they do not project again.
 */
#include "ObjectStore/ThreeDInstance.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicObj.h"
#include "ObjectStore/PicASObj.h"
#include "ObjectStore/PicSymbol.h"
#include "ObjectStore/ProjectedInFront.h"
#include "ObjectStore/StagePlayer.h"
#include "ksadocmodel/messaging/src/Messages.h"
#include "mivrel/Archive.h"

namespace {

constexpr float kPi = 3.1415927f;
// This is the value kPi has as a float, written out as a double, so angles made here agree with
// those made from kPi.
constexpr double kDegreesToRadians = 3.1415927410125732 / 180.0;

// Exact comparison, with no tolerance: a move by one unit counts as a change when an undo item is
// applied.
bool SamePoint(const SPOINT3D& a, const SPOINT3D& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

// The matrix of the 2D matrix followed by the 3D one.
Matrix3D Combined(const MATRIX& m2d, const Matrix3D& m3d)
{
    Matrix3D out;
    Matrix3D::mulInPlace(out, Matrix3D(m2d), m3d);
    return out;
}

// The owner's own 2D matrix (the one given without an owner): the
// transformation point is a point of the owner's own coordinates, carried
// by that matrix and then by the 3D one.
MATRIX Own2DMatrix(CPicObj* owner, const MATRIX& fallback)
{
    if (!owner)
        return fallback;
    MATRIX m;
    owner->GetMatrix(&m);
    return m;
}

// The motion tween span whose target `owner` is, or null.
CPicFrame* MotionTweenSpanOf3DOwner(CPicObj* owner)
{
    CPicFrame* span = owner && owner->BelongsToMotionObject() ? owner->GetFrameFromPicObj() : nullptr;
    // Lying inside a motion span is not enough: the span must have this very object as its key
    // object, otherwise the edit stays with the object itself.
    return span && span->IsMotionObject(true) && span->GetKeyObject() == owner ? span : nullptr;
}

void CornersAround(const SPOINT* corners, int count, SRECT* out)
{
    RectSetEmpty(out);
    for (int i = 0; i < count; ++i)
        RectUnionPoint(&corners[i], out);
}

} // namespace

// ---------------------------------------------------------------------------
// Free functions

void Convert2DPointTo3D(const SPOINT& in, SPOINT3D& out)
{
    out = SPOINT3D{in.x, in.y, 0};
}

// Simply drops z; no perspective is applied.
void Convert3DPointTo2D(const SPOINT3D& in, SPOINT& out)
{
    out = SPOINT{in.x, in.y};
}

void Rect3dSetEmpty(SRECT3D* box)
{
    *box = SRECT3D{rectEmptyValue, rectEmptyValue, rectEmptyValue, rectEmptyValue, rectEmptyValue, rectEmptyValue};
}

// Looks at xmin alone, so code that clears a box must put the marker there.
bool Rect3dIsEmpty(const SRECT3D* box)
{
    return box->xmin == rectEmptyValue;
}

void RectUnionPoint3d(const SPOINT3D* p, SRECT3D* box)
{
    // The first point replaces the marker values, which would otherwise take part in the minimum
    // and maximum.
    if (Rect3dIsEmpty(box)) {
        *box = SRECT3D{p->x, p->x, p->y, p->y, p->z, p->z};
        return;
    }
    box->xmin = std::min(box->xmin, p->x);
    box->xmax = std::max(box->xmax, p->x);
    box->ymin = std::min(box->ymin, p->y);
    box->ymax = std::max(box->ymax, p->y);
    box->zmin = std::min(box->zmin, p->z);
    box->zmax = std::max(box->zmax, p->z);
}

// Grows out and does not clear it first, so the caller must start with an empty box or one it
// wants to extend. An empty input adds nothing, and out may be a or b itself.
void Rect3DUnion(const SRECT3D* a, const SRECT3D* b, SRECT3D* out)
{
    for (const SRECT3D* box : {a, b}) {
        if (Rect3dIsEmpty(box))
            continue;
        for (int i = 0; i < 8; ++i) {
            // The bits of i pick the sides: 5 is binary 101 and gives xmax, ymin, zmax.
            const SPOINT3D corner{(i & 1) ? box->xmax : box->xmin, (i & 2) ? box->ymax : box->ymin,
                                  (i & 4) ? box->zmax : box->zmin};
            RectUnionPoint3d(&corner, out);
        }
    }
}

void Rect3DCenter(const SRECT3D* box, SPOINT3D* out)
{
    if (Rect3dIsEmpty(box)) {
        *out = SPOINT3D{0, 0, 0};
        return;
    }
    // The difference is taken in 64 bits, because a box from -2000000000 to 2000000000 is wider
    // than 32 bits can hold; its middle comes out as 0.
    auto mid = [](SCOORD lo, SCOORD hi) {
        return static_cast<SCOORD>(lo + (static_cast<int64_t>(hi) - lo) / 2);
    };
    *out = SPOINT3D{mid(box->xmin, box->xmax), mid(box->ymin, box->ymax), mid(box->zmin, box->zmax)};
}

// Builds a turn about the centre, in the order X, Y, Z with angles in degrees, followed by the
// offset x, y, z.
void InitialMatrix3D(Matrix3D& matrix, double x, double y, double z, double rotX, double rotY, double rotZ,
                     const SPOINT3D& centre)
{
    matrix.init(1.0f);
    const double angles[3] = {rotX, rotY, rotZ};
    for (int axis = 0; axis < 3; ++axis)
        if (angles[axis] != 0.0)
            matrix.rotateAxis(axis, static_cast<float>(angles[axis] * kDegreesToRadians));
    const float cx = -static_cast<float>(centre.x);
    const float cy = -static_cast<float>(centre.y);
    const float cz = -static_cast<float>(centre.z);
    // Puts a move by minus the centre in front of the turn, by carrying it through the turn's
    // rows. With the move back below, the centre lands on itself: for centre (100, 0, 0) the x
    // part is -100 * m[0] + 100, and the point adds 100 * m[0], giving 100.
    matrix.m[12] += cx * matrix.m[0] + cy * matrix.m[4] + cz * matrix.m[8];
    matrix.m[13] += cx * matrix.m[1] + cy * matrix.m[5] + cz * matrix.m[9];
    matrix.m[14] += cx * matrix.m[2] + cy * matrix.m[6] + cz * matrix.m[10];
    matrix.move(static_cast<float>(centre.x), static_cast<float>(centre.y), static_cast<float>(centre.z));
    // Comes after the turn, so the offset is measured along the outer axes and not the turned
    // ones.
    matrix.move(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z));
}

void ApplyMotion3DAngleChange(CPicObj* object, double dx, double dy, double dz, const MATRIX* matrix, bool flag)
{
    if (!object)
        return;
    // A matrix overrides the three angles given: its own rotation becomes the turn about Z and the
    // other two are zero. The angle is 16.16 fixed point, so 2949120 means 45 degrees.
    if (matrix) {
        SPOINT angles{0, 0};
        MatrixDecompose(matrix, nullptr, &angles);
        dz = angles.x / 65536.0;
        dx = 0;
        dy = 0;
    }
    if (CPicObj* parent = object->GetParent(); parent && parent->IsPicFrame())
        parent->SaveUndo(CPicObj::kUndoStateChange);
    object->Invalidate(CPicObj::kInvalidateSelf);
    // Undo is saved before the angles change, or it would record the new ones. An object without a
    // 3D instance is just redrawn.
    if (ThreeDInstance* threeD = object->GetThreeDInstance()) {
        threeD->DoSaveUndo();
        threeD->Add3DRotationAngle(dx, dy, dz, flag);
    }
}

// The coordinates go out as unsigned but keep their bits, so the signed read below gives negative
// values back. Both operators must keep the order x, y, z.
CArchive& operator<<(CArchive& ar, const SPOINT3D& point)
{
    return ar << static_cast<uint32_t>(point.x) << static_cast<uint32_t>(point.y) << static_cast<uint32_t>(point.z);
}

CArchive& operator>>(CArchive& ar, SPOINT3D& point)
{
    int32_t x = 0, y = 0, z = 0;
    ar >> x >> y >> z;
    point = SPOINT3D{x, y, z};
    return ar;
}

// The elements follow one another in index order with no count, so this and the reading operator
// must stay in step.
CArchive& operator<<(CArchive& ar, const Matrix3D& matrix)
{
    for (float v : matrix.m)
        ar << v;
    return ar;
}

CArchive& operator>>(CArchive& ar, Matrix3D& matrix)
{
    for (float& v : matrix.m)
        ar >> v;
    return ar;
}

// ---------------------------------------------------------------------------
// ThreeDInstance

ThreeDInstance::ThreeDInstance(CPicObj* owner) : m_owner(owner) {}

// Call this before changing anything, since it redraws the owner where it stands and records the
// present state. Undo is saved for symbols and scripted objects; another kind of owner is just
// invalidated.
void ThreeDInstance::DoSaveUndo()
{
    if (!m_owner)
        return;
    m_owner->Invalidate(CPicObj::kInvalidateSelf);
    if (m_owner->IsPicSymbol())
        static_cast<CPicSymbol*>(m_owner)->SaveUndo();
    else if (auto* scripted = mivrel::DynamicDowncast<CPicASObj>(m_owner))
        scripted->SaveUndo();
}

// The translation is in twips and becomes pixels unless keepTwips is set: 240 becomes 12. The
// other elements are ratios and need no conversion.
void ThreeDInstance::GetAdjustedMatrix3DImpl(Matrix3D& out, bool keepTwips) const
{
    out = Combined(m_matrix, m_matrix3D);
    if (!keepTwips) {
        out.m[12] /= 20.0f;
        out.m[13] /= 20.0f;
        out.m[14] /= 20.0f;
    }
}

void ThreeDInstance::SetMatrix3DImpl(const Matrix3D& matrix, bool markCentre)
{
    // The centres are fixed where the object stands before the change: the
    // tools turn it about the centre of its frame as it stood, and a turn
    // leaves its own pivot in place. Taken after the change, the centre
    // would be the middle of the turned (and projected) frame instead, and
    // the next turn would be about another point.
    if (markCentre && !matrix.isIdentity() && m_owner) {
        // The owner's centre has to be set first, because GetCenter3D stores its result only when
        // the owner has one.
        if (!m_owner->HasCenter()) {
            SPOINT centre;
            m_owner->GetCenter(&centre);
            m_owner->SetCenter(&centre);
        }
        if (!HasCenter3D()) {
            SPOINT3D centre3D;
            // Called for its effect of storing m_center3D; the value returned is not used.
            GetCenter3D(centre3D, true);
        }
    }
    m_matrix3D = matrix;
}

// Tries the stored centre, then the middle of the owner's frame, then the owner's own centre, and
// gives the origin without an owner. Of the computed ones just the middle of the frame is stored,
// so the others are worked out again at each call.
void ThreeDInstance::GetCenter3D(SPOINT3D& out, bool store)
{
    if (HasCenter3D()) {
        out = m_center3D;
        return;
    }
    SPOINT p{0, 0};
    // The target of a tween that moves it only flat turns about its own
    // centre; any other owner about the middle of its box.
    const bool flatTweenTarget = m_owner && m_owner->BelongsToNewAnimationSpan() && !m_owner->BelongsTo3DMotionObject();
    if (m_owner && !flatTweenTarget) {
        SRECT r;
        m_owner->GetFrame(&r, kLastFrame);
        // A line, with extent in one direction, still has a usable middle; a box with no extent at
        // all falls through to the owner's centre.
        if (!RectIsEmpty(&r) && (r.xmax > r.xmin || r.ymax > r.ymin)) {
            RectGetPoint(&r, 8, &p);
            out = SPOINT3D{p.x, p.y, 0};
            if (store && m_owner->HasCenter())
                m_center3D = out;
            return;
        }
    }
    if (m_owner)
        m_owner->GetCenter(&p);
    out = SPOINT3D{p.x, p.y, 0};
}

// The point is taken as already carried by the matrices. Use SetXformCenter3D for a point in the
// owner's own coordinates.
void ThreeDInstance::SetCenter3D(const SPOINT3D& point, bool withUndo)
{
    if (withUndo)
        DoSaveUndo();
    m_center3D = point;
}

// The reverse of SetXformCenter3D: takes the stored centre back through the matrices into the
// owner's own coordinates. Without a stored centre it gives the owner's flat transformation point.
void ThreeDInstance::GetXformCenter3D(SPOINT3D& out)
{
    if (!HasCenter3D()) {
        SPOINT p{0, 0};
        if (m_owner)
            m_owner->GetXformCenter(&p);
        out = SPOINT3D{p.x, p.y, 0};
        return;
    }
    Matrix3D inverse = Combined(Own2DMatrix(m_owner, m_matrix), m_matrix3D);
    // A matrix that flattens space, such as one with a zero scale, has no inverse; the centre is
    // then returned as stored.
    if (!inverse.invert()) {
        out = m_center3D;
        return;
    }
    Matrix3DApplyPoint(inverse, m_center3D, out);
}

void ThreeDInstance::SetXformCenter3D(const SPOINT3D* point)
{
    // A null point marks the centre as empty, without saving undo.
    if (!point) {
        m_center3D = SPOINT3D{rectEmptyValue, rectEmptyValue, 0};
        return;
    }
    SPOINT3D carried;
    Matrix3DApplyPoint(Combined(Own2DMatrix(m_owner, m_matrix), m_matrix3D), *point, carried);
    DoSaveUndo();
    m_center3D = carried;
}

void ThreeDInstance::Get3DRotationAngle(double& x, double& y, double& z) const
{
    // A 3D motion tween's target has the angles of its motion at the
    // playhead (none outside the span: the outputs stay).
    if (CPicFrame* span = MotionTweenSpanOf3DOwner(m_owner); span && span->Has3DMotionProperties()) {
        double sx = 0, sy = 0, rx = 0, ry = 0, rz = 0, kx = 0, ky = 0;
        if (span->GetTransformPanelValuesForMotionObject(sx, sy, rx, ry, rz, kx, ky)) {
            x = rx;
            y = ry;
            z = rz;
        }
        return;
    }
    x = m_rotation[0];
    y = m_rotation[1];
    z = m_rotation[2];
}

// Stores the angles as given: no wrapping, no undo and nothing passed to a tween, unlike
// Add3DRotationAngle.
void ThreeDInstance::Set3DRotationAngle(double x, double y, double z)
{
    m_rotation[0] = x;
    m_rotation[1] = y;
    m_rotation[2] = z;
}

void ThreeDInstance::Add3DRotationAngle(double dx, double dy, double dz, bool clampToSpan)
{
    const double d[3] = {dx, dy, dz};
    for (int i = 0; i < 3; ++i) {
        double a = m_rotation[i] + d[i];
        // Brings the sum into -360 to 360 with its sign kept: 350 + 20 gives 10, -370 gives -10,
        // and exactly 360 stays. An infinite sum skips this, since the subtraction would turn it
        // into NaN.
        if (std::isfinite(a)) {
            if (a > 360.0)
                a -= 360.0 * std::ceil((a - 360.0) / 360.0);
            if (a < -360.0)
                a += 360.0 * std::ceil((-360.0 - a) / 360.0);
        }
        m_rotation[i] = a;
    }
    // The target of a motion tween takes the turn into its motion.
    if (CPicFrame* span = MotionTweenSpanOf3DOwner(m_owner))
        span->Handle3DRotationChangeForMotionObject(dx, dy, dz, true, true, -1, clampToSpan);
}

// Gives the place of the object's own origin: the 2D matrix takes (0, 0) to its translation, and
// the 3D matrix carries that on.
void ThreeDInstance::Get3DPosition(SPOINT3D& out) const
{
    Matrix3DApplyPoint(m_matrix3D, SPOINT3D{m_matrix.tx, m_matrix.ty, 0}, out);
}

void ThreeDInstance::Get3DBoundPoints(SPOINT3D out[4]) const
{
    CPicBounds bounds;
    if (m_owner)
        m_owner->GetRawBounds(&bounds);
    const SRECT& r = bounds.m_rect;
    // The corners go round the edge, so neighbours in the array share a side.
    const SPOINT corners[4] = {{r.xmin, r.ymin}, {r.xmax, r.ymin}, {r.xmax, r.ymax}, {r.xmin, r.ymax}};
    for (int i = 0; i < 4; ++i) {
        SPOINT p;
        MatrixTransformPoint(&m_matrix, &corners[i], &p);
        Matrix3DApplyPoint(m_matrix3D, SPOINT3D{p.x, p.y, 0}, out[i]);
    }
}

// With a 3D matrix the box encloses the four carried corners. Without one it is the owner's flat
// bounds at depth 0, and it is empty when there is no owner or nothing to bound.
SRECT3D ThreeDInstance::GetBounds3D() const
{
    SRECT3D box;
    Rect3dSetEmpty(&box);
    if (HasMatrix3DImpl()) {
        SPOINT3D points[4];
        Get3DBoundPoints(points);
        for (const SPOINT3D& p : points)
            RectUnionPoint3d(&p, &box);
        return box;
    }
    if (!m_owner)
        return box;
    CPicBounds bounds;
    m_owner->GetBounds(&bounds, true, true);
    if (bounds.IsEmpty())
        return box;
    const SRECT& r = bounds.m_rect;
    return SRECT3D{r.xmin, r.xmax, r.ymin, r.ymax, 0, 0};
}

// Applies the change after the current matrix, so it acts along the outer axes. PreTransform3D
// applies it before, along the object's own axes.
void ThreeDInstance::Transform3D(const Matrix3D& matrix, bool clampToSpan, bool updateCentre)
{
    // The second test keeps a call made while the span is applying its transform from going back
    // into the span; such a call changes the object directly.
    if (CPicFrame* span = MotionTweenSpanOf3DOwner(m_owner); span && !span->IsApplying3DMotionObjectTransform()) {
        DoSaveUndo();
        Matrix3D change = matrix;
        span->ApplyTransform3DToMotionObject(change, clampToSpan, false, false, true, -1, false);
        return;
    }
    Matrix3D next;
    Matrix3D::mulInPlace(next, m_matrix3D, matrix);
    // Undo must come before the owner gets the new matrix, because it copies the current one.
    DoSaveUndo();
    if (m_owner)
        m_owner->SetMatrix3D(next, true);
    // The centre lies in the outer space, where this change acts, so it goes straight through the
    // same matrix.
    if (updateCentre && HasCenter3D())
        Matrix3DApplyPoint(matrix, m_center3D, m_center3D);
}

void ThreeDInstance::PreTransform3D(const Matrix3D& matrix, bool clampToSpan, bool updateCentre)
{
    if (CPicFrame* span = MotionTweenSpanOf3DOwner(m_owner); span && !span->IsApplying3DMotionObjectTransform()) {
        DoSaveUndo();
        Matrix3D change = matrix;
        span->ApplyTransform3DToMotionObject(change, clampToSpan, true, false, true, -1, false);
        return;
    }
    Matrix3D next;
    Matrix3D::mulInPlace(next, matrix, m_matrix3D);
    DoSaveUndo();
    // The stored centre is already carried, but the change acts in the object's own space. So it
    // goes back through the old matrix, through the change and out again: with a move of 100, a
    // doubling and a centre at 150, it goes 50, 100, 200. This must precede SetMatrix3D, as it
    // needs the old matrix.
    if (updateCentre && HasCenter3D()) {
        Matrix3D inverse = m_matrix3D;
        if (inverse.invert()) {
            SPOINT3D p;
            Matrix3DApplyPoint(inverse, m_center3D, p);
            Matrix3DApplyPoint(matrix, p, p);
            Matrix3DApplyPoint(m_matrix3D, p, m_center3D);
        }
    }
    if (m_owner)
        m_owner->SetMatrix3D(next, true);
}

// Unlike Transform3D this does not hand the change to a tween's span.
void ThreeDInstance::Concat3DMatrix(const Matrix3D& matrix, bool updateCentre)
{
    Matrix3D next;
    Matrix3D::mulInPlace(next, m_matrix3D, matrix);
    // When the product is the identity, the matrix is set without an undo step and the centre is
    // left as it is.
    if (next.isIdentity()) {
        if (m_owner)
            m_owner->SetMatrix3D(next, true);
        return;
    }
    DoSaveUndo();
    if (m_owner)
        m_owner->SetMatrix3D(next, true);
    if (updateCentre && HasCenter3D())
        Matrix3DApplyPoint(matrix, m_center3D, m_center3D);
}

// Puts the change before the current matrix, as PreTransform3D does, but bypasses the span and
// does not carry the centre along.
void ThreeDInstance::PreConcat3DMatrix(const Matrix3D& matrix)
{
    Matrix3D next;
    Matrix3D::mulInPlace(next, matrix, m_matrix3D);
    DoSaveUndo();
    if (m_owner)
        m_owner->SetMatrix3D(next, true);
}

// Writes the matrix directly: no undo, no redraw, and no fixing of the centre. A null pointer or a
// count other than 16 changes nothing.
bool ThreeDInstance::SetMatrix3DArray(const double* values, int count)
{
    if (count != 16 || !values)
        return false;
    for (int i = 0; i < 16; ++i)
        m_matrix3D.m[i] = static_cast<float>(values[i]);
    return true;
}

// Gives the 2D and 3D matrices combined, with the translation in twips. On false, out has not been
// written.
bool ThreeDInstance::stage3DMatrixImpl(double* out, int count) const
{
    if (count != 16 || !out || !m_owner || !m_owner->HasMatrix3D())
        return false;
    Matrix3D m;
    GetAdjustedMatrix3DImpl(m, true);
    for (int i = 0; i < 16; ++i)
        out[i] = m.m[i];
    return true;
}

// Fills points[0] with the centre and the next three with the ends of the X, Y and Z axes. Returns
// 4, or 0 when the centre cannot be shown. Kinds 2, 4 and 5 turn the axes with the object; other
// kinds keep them along the outer axes.
int ThreeDInstance::Get3DAxisPts(SPOINT points[4], int length, int kind, bool* facing)
{
    const Matrix3D& m = m_matrix3D;
    SPOINT3D c;
    GetCenter3D(c, true);
    if (HasMotionTargetCenter() && m_owner && m_owner->BelongsToMotionObject())
        c = m_motionTargetCenter;
    IStagePlayer* player = m_owner ? m_owner->GetStagePlayer() : nullptr;
    // Set before the projection, which leaves the point untouched when there is no player or the
    // centre is behind the eye.
    points[0] = SPOINT{c.x, c.y};
    // A centre at or behind the eye has no place on the stage: no axes
    // start there (the points are left at its flat place; which way the
    // axes face is still told).
    const bool behind = !LocateInFront(player, c, &points[0]);
    const bool carried = kind == 2 || kind == 4 || kind == 5;
    // For turned axes the ends are laid out in the object's own space, so the centre is first
    // taken back there. If the matrix has no inverse, the carried centre is used as it stands.
    SPOINT3D l = c;
    if (carried) {
        Matrix3D inverse = m;
        if (inverse.invert())
            Matrix3DApplyPoint(inverse, c, l);
    }
    // Y and Z run in the negative direction. From (100, 200, 0) with length 500 the ends are (600,
    // 200, 0), (100, -300, 0) and (100, 200, -500).
    const SPOINT3D ends[3] = {{l.x + length, l.y, l.z}, {l.x, l.y - length, l.z}, {l.x, l.y, l.z - length}};
    for (int i = 0; i < 3; ++i) {
        SPOINT3D e = ends[i];
        if (carried)
            Matrix3DApplyPoint(m, e, e);
        points[i + 1] = SPOINT{e.x, e.y};
        // True when the end is at the centre's depth or at a larger z. The subtraction is unsigned
        // because a signed one could overflow, which has no defined result.
        if (facing)
            facing[i] = static_cast<int32_t>(static_cast<uint32_t>(e.z) - static_cast<uint32_t>(c.z)) >= 0;
    }
    if (behind) {
        for (int i = 1; i < 4; ++i)
            points[i] = points[0];
        return 0;
    }
    // The ends are not projected one by one; they shift by as much as projection moved the centre.
    // If it went from (100, 100) to (120, 90), each end moves by 20 and -10, so perspective does
    // not change the axes' lengths.
    const SCOORD dx = points[0].x - c.x;
    const SCOORD dy = points[0].y - c.y;
    for (int i = 1; i < 4; ++i) {
        points[i].x += dx;
        points[i].y += dy;
    }
    return 4;
}

void ThreeDInstance::FindAxisDirection(bool facing[3], int length)
{
    SPOINT points[4];
    // The points are thrown away and just the facing flags are kept. The product is taken in 64
    // bits, as length * 1000 may not fit an int before the division; a length of 2 gives 100.
    Get3DAxisPts(points, static_cast<int>(static_cast<int64_t>(length) * 1000 / 20), 4, facing);
}

int ThreeDInstance::Get3DTranslationAxisPts(SPOINT points[4])
{
    if (!m_owner || !m_owner->HasMatrix3D())
        return 0;
    return Get3DAxisPts(points, 500, 5, nullptr);
}

void ThreeDInstance::SetFeedBackPts(const SPOINT& a, const SPOINT& b)
{
    m_feedback[0] = a;
    m_feedback[1] = b;
}

// Turns a drag between p2 and p3 into rotations about X and Y, with the distance from p1 to p2 as
// the radius. The turns are added to the matrix passed in, which is not reset.
void ThreeDInstance::CalFreeRotationMatrix(const SPOINT& p1, const SPOINT& p2, const SPOINT& p3, Matrix3D& matrix,
                                           float& angleX, float& angleY)
{
    angleX = 0.0f;
    angleY = 0.0f;
    const SCOORD radius = PointDistance(&p1, &p2);
    // A zero radius would make the remainder and the division below divide by zero; the angles
    // stay 0 and the matrix unchanged.
    if (radius <= 0)
        return;
    const SFIXED angle = PointAngle(&p3, &p2);
    const SCOORD length = PointDistance(&p2, &p3);
    const SPOINT origin{0, 0};
    SPOINT v;
    PointPolar(length, angle, &origin, &v);
    // A drag of four radii is a full turn. With radius 100, a horizontal 450 leaves 50, and angleY
    // is -50 * pi / 200, a turn of 45 degrees.
    const int64_t period = 4 * static_cast<int64_t>(radius);
    const int64_t vx = v.x % period;
    const int64_t vy = v.y % period;
    const float d = static_cast<float>(2 * static_cast<int64_t>(radius));
    angleY = -static_cast<float>(vx) * kPi / d;
    angleX = static_cast<float>(vy) * kPi / d;
    matrix.rotateAxis(0, angleX);
    matrix.rotateAxis(1, angleY);
}

void ThreeDInstance::SaveUndoForThreeDInstance(ThreeDInstanceUndoItem& item) const
{
    // The item keeps a plain pointer and writes through it later, so the instance must still exist
    // when the item is applied.
    item.m_instance = const_cast<ThreeDInstance*>(this);
    item.m_matrix = m_matrix;
    item.m_matrix3D = m_matrix3D;
    item.m_center3D = m_center3D;
    item.m_feedback[0] = m_feedback[0];
    item.m_feedback[1] = m_feedback[1];
    for (int i = 0; i < 3; ++i)
        item.m_rotation[i] = m_rotation[i];
}

void ThreeDInstanceUndoItem::ApplyThreeDInstanceUndoItem()
{
    ThreeDInstance* t = m_instance;
    if (!t)
        return;
    t->m_matrix = m_matrix;
    SPOINT3D current;
    t->GetCenter3D(current, true);
    // Compared before the fields are overwritten. The matrix is allowed small differences, while
    // centre and angles must match exactly.
    const bool changed = !(m_matrix3D.nearEqual(t->m_matrix3D) && SamePoint(m_center3D, current) &&
                           m_rotation[0] == t->m_rotation[0] && m_rotation[1] == t->m_rotation[1] &&
                           m_rotation[2] == t->m_rotation[2]);
    // Also read before the matrix is replaced: it tells whether the object is flat on either side
    // of this step, in which case it is marked as changed.
    const bool identity = t->m_matrix3D.isIdentity() || m_matrix3D.isIdentity();
    t->m_matrix3D = m_matrix3D;
    t->m_center3D = m_center3D;
    t->m_feedback[0] = m_feedback[0];
    t->m_feedback[1] = m_feedback[1];
    for (int i = 0; i < 3; ++i)
        t->m_rotation[i] = m_rotation[i];
    bool marked = false;
    if (changed) {
        if (identity)
            t->SetChanged(1);
        if (CPicObj* owner = t->m_owner; owner && owner->OwnerDoc()) {
            if (IStagePlayer* player = owner->GetStagePlayer()) {
                player->SetDraw3DBounds(true);
                marked = true;
            }
        }
    }
    // The message also goes out when nothing changed here, as long as the owner still has 3D
    // content.
    if (marked || (t->m_owner && t->m_owner->Has3DInside(true, false)))
        ksadocmodel::messaging::GetViewDraw3DBoundMessageBroadcaster().BroadcastMessage(
            ksadocmodel::messaging::ViewDraw3DBoundMessage{true});
}

// ---------------------------------------------------------------------------
// Projection

bool ThreeDInstance::CornerBehindTheEye(const IStagePlayer* player, const Matrix3D& matrix, const SRECT& rect)
{
    // Without a player there is no eye to compare with, and an empty rectangle has no corners.
    if (!player || RectIsEmpty(&rect))
        return false;
    // The nearest corner's depth (pixels); none in front of the screen lies
    // near the eye, whatever the focal length. A depth that is no number
    // has no place either.
    double nearest = 0;
    // Kept apart because std::min(nearest, depth) returns nearest when depth is NaN, so such a
    // corner would otherwise go unnoticed.
    bool unknown = false;
    for (const double x : {double(rect.xmin), double(rect.xmax)})
        for (const double y : {double(rect.ymin), double(rect.ymax)}) {
            const double depth = (x * matrix.m[2] + y * matrix.m[6] + matrix.m[14]) / 20;
            unknown = unknown || std::isnan(depth);
            nearest = std::min(nearest, depth);
        }
    if (unknown)
        nearest = std::numeric_limits<double>::quiet_NaN();
    else if (!(nearest < 0))
        return false;
    // The focal length (pixels): a point at depth d moves towards the
    // vanishing point by f / (f + d).
    double ax = 0, ay = 0, bx = 0, by = 0;
    // Measures how far apart two points 1000 pixels from each other appear at depth 1000. Taking
    // the difference cancels the vanishing point's position.
    player->World3DToScreenExact(0, 0, 1000, ax, ay);
    player->World3DToScreenExact(1000, 0, 1000, bx, by);
    const double s = (bx - ax) / 20000.0;
    // Without shrinking at that depth there is no perspective to work out an eye position from.
    if (!(s > 0 && s < 1))
        return false;
    // Solves s = f / (f + 1000) for f: a focal length of 500 shows as s = 1/3, and 1000 * (1/3) /
    // (2/3) is 500 again.
    const double focal = 1000 * s / (1 - s);
    // Written as a negated comparison so that a NaN depth counts as behind. With focal 500, a
    // depth of -499 is in front and -500 is behind.
    return !(focal + nearest > 1e-6);
}

bool ThreeDInstance::PointBehindTheEye(const IStagePlayer* player, const SPOINT3D& point)
{
    // A plane of no size there, at the point's depth.
    Matrix3D at;
    at.m[14] = static_cast<float>(point.z);
    return CornerBehindTheEye(player, at, SRECT{point.x, point.x, point.y, point.y});
}

void ThreeDInstance::Project2DBounds(IStagePlayer* player, const Matrix3D* matrix, const SRECT* rect, SRECT* out,
                                     SPOINT* corners)
{
    // Without a matrix the rectangle is copied and corners is left unwritten.
    if (!matrix) {
        *out = *rect;
        return;
    }
    if (!player) {
        *out = SRECT{0, 0, 0, 0};
        if (corners)
            for (int i = 0; i < 4; ++i)
                corners[i] = SPOINT{0, 0};
        return;
    }
    // The corners go column by column, not round the edge as in CalculateScreenBounds, and the
    // corners array is returned in this order.
    const SPOINT in[4] = {{rect->xmin, rect->ymin}, {rect->xmin, rect->ymax}, {rect->xmax, rect->ymin},
                          {rect->xmax, rect->ymax}};
    SPOINT result[4];
    for (int i = 0; i < 4; ++i) {
        float x, y, z;
        matrix->apply(static_cast<float>(in[i].x), static_cast<float>(in[i].y), 0.0f, &x, &y, &z);
        // On a plane seen in perspective nothing is projected again.
        if (z == 0.0f || DrawingOnAPlaneSeenInPerspective())
            result[i] = SPOINT{static_cast<SCOORD>(std::lround(x)), static_cast<SCOORD>(std::lround(y))};
        else
            result[i] = player->World3DToScreenGlobal(x / 20.0f, y / 20.0f, z / 20.0f);
        if (corners)
            corners[i] = result[i];
    }
    CornersAround(result, 4, out);
}

namespace {

// The innermost collector alive on this thread, or null.
thread_local ProjectedPlaneContents* t_gathering = nullptr;

} // namespace

// Collectors nest: each remembers the one before it and the destructor puts that back. They must
// therefore end in the reverse order of their creation, on the same thread.
ProjectedPlaneContents::ProjectedPlaneContents() : m_outer(t_gathering)
{
    RectSetEmpty(&m_contents);
    t_gathering = this;
}

ProjectedPlaneContents::~ProjectedPlaneContents()
{
    t_gathering = m_outer;
}

// Adds to the innermost collector alone; with none alive, or an empty rectangle, it does nothing.
void ProjectedPlaneContents::Gather(const SRECT& rect)
{
    if (t_gathering && !RectIsEmpty(&rect))
        RectUnion(&t_gathering->m_contents, &rect, &t_gathering->m_contents);
}

// On false the output is empty and the corners hold the empty marker, so they must not be used as
// positions.
bool Project2DBoundsInFront(IStagePlayer* player, const Matrix3D* matrix, const SRECT* rect, SRECT* out,
                            SPOINT* corners)
{
    // On a plane seen in perspective nothing is projected again, and no
    // corner is taken to the eye.
    if (matrix && !DrawingOnAPlaneSeenInPerspective() && ThreeDInstance::CornerBehindTheEye(player, *matrix, *rect)) {
        RectSetEmpty(out);
        if (corners)
            for (int i = 0; i < 4; ++i)
                corners[i] = SPOINT{rectEmptyValue, rectEmptyValue};
        return false;
    }
    ThreeDInstance::Project2DBounds(player, matrix, rect, out, corners);
    return true;
}

// Without a matrix the rectangle is taken as lying at depth 0 and still goes through the player.
void ThreeDInstance::CalculateScreenBounds(IStagePlayer* player, const Matrix3D* matrix, const SRECT* rect,
                                           SRECT* out)
{
    // On a plane seen in perspective nothing is projected again, and no
    // corner is taken to the eye.
    if (matrix && !DrawingOnAPlaneSeenInPerspective() && CornerBehindTheEye(player, *matrix, *rect)) {
        RectSetEmpty(out);
        return;
    }
    const SPOINT in[4] = {{rect->xmin, rect->ymin}, {rect->xmax, rect->ymin}, {rect->xmax, rect->ymax},
                          {rect->xmin, rect->ymax}};
    SPOINT result[4];
    for (int i = 0; i < 4; ++i) {
        SPOINT3D p{in[i].x, in[i].y, 0};
        if (matrix)
            Matrix3DApplyPoint(*matrix, p, p);
        // The flat position is written first because GetScreenLocation leaves its output alone
        // without a player.
        result[i] = SPOINT{p.x, p.y};
        GetScreenLocation(player, &p, &result[i], 1);
    }
    CornersAround(result, 4, out);
}

void ThreeDInstance::GetScreenLocation(IStagePlayer* player, const SPOINT3D* points, SPOINT* out, int count)
{
    if (!player || count <= 0)
        return;
    // On a plane seen in perspective nothing is projected again.
    if (DrawingOnAPlaneSeenInPerspective()) {
        for (int i = 0; i < count; ++i)
            out[i] = SPOINT{points[i].x, points[i].y};
        return;
    }
    player->World3DtoScreenGlobal(points, out, count);
}

// On false, out keeps what the caller put there. With no player the result is true and out is also
// unchanged.
bool ThreeDInstance::LocateInFront(IStagePlayer* player, const SPOINT3D& point, SPOINT* out)
{
    if (!DrawingOnAPlaneSeenInPerspective() && PointBehindTheEye(player, point))
        return false;
    GetScreenLocation(player, &point, out, 1);
    return true;
}

void ThreeDInstance::GetLocalLocation(IStagePlayer* player, const SPOINT* stagePoints, SPOINT3D* out, int count)
{
    if (player && count > 0)
        player->ScreenGlobalToWorld3D(stagePoints, out, count);
}

// Keeps the x and y parts of the matrix and drops those that involve z. Scale and skew become
// 16.16 fixed point, so 1.5 gives 98304, while the translation is just rounded.
MATRIX Flat3DMatrix(const Matrix3D& m)
{
    const auto fixed = [](float v) {
        return static_cast<SFIXED>(std::clamp(std::lround(static_cast<double>(v) * 65536.0), -2147483647L, 2147483647L));
    };
    const auto twips = [](float v) {
        return static_cast<SCOORD>(std::clamp(std::lround(static_cast<double>(v)), -2147483647L, 2147483647L));
    };
    return MATRIX{fixed(m.m[0]), fixed(m.m[1]), fixed(m.m[4]), fixed(m.m[5]), twips(m.m[12]), twips(m.m[13])};
}
