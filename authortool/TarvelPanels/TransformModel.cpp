/*
 * Applies a panel's scale, rotation, skew, 3D angle and 3D centre values to the selection and
 * reads them back for the panel's fields. The apply methods take a commit flag. For flat
 * transforms and 3D turns the first call stores the starting placement and later calls go back to
 * it, so previews replace one another instead of adding up, and a completed commit drops the
 * stored state. That ties a run of previews and its commit to one unchanged selection. Targets of
 * a motion tween take their own route, where values are handed to the tween at the playhead. The
 * ModelUpdated methods are the other direction: they return true when the fields need rewriting.
 */
#include "TarvelPanels/TransformModel.h"

#include <algorithm>
#include <cmath>

#include "History/TransactionDescriptor.h"
#include "History/Undo.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/MotionEditUndo.h"
#include "ObjectStore/MotionPathShape.h"
#include "ObjectStore/PicASObj.h"
#include "ObjectStore/PicSymbol.h"
#include "ObjectStore/StagePlayer.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicObj.h"
#include "ObjectStore/ThreeDInstance.h"
#include "Geometry/FMatrix.h"
#include "Geometry/ShapeSelect.h"
#include "SketchView/SketchView.h"
#include "TarvelPanels/PanelActiveView.h"
#include "DrawingTools/ThreeDTools.h"
#include "mivrel/Collections.h"
#include "mivrel/Exceptions.h"

namespace kestoauth {

namespace {

MATRIX Identity()
{
    MATRIX m;
    MatrixIdentity(&m);
    return m;
}

// The order matters: `first` acts on a point before `second`. So Concat(Inverse(current), p)
// undoes the present placement and then applies the new one, which is how a wanted absolute matrix
// becomes a relative change.
MATRIX Concat(const MATRIX& first, const MATRIX& second)
{
    MATRIX out;
    MatrixConcat(&first, &second, &out);
    return out;
}

// A singular matrix gives the identity, so a change built from it is just the new matrix, with
// nothing undone first.
MATRIX Inverse(const MATRIX& m)
{
    MATRIX out;
    if (!MatrixInvert(&m, &out))
        MatrixIdentity(&out);
    return out;
}

MATRIX Translation(SCOORD dx, SCOORD dy)
{
    MATRIX m = Identity();
    MatrixTranslate(&m, dx, dy);
    return m;
}

// Works on its own copy of the point, since MatrixTransformPoint writes to a separate output.
SPOINT Map(const MATRIX& m, SPOINT p)
{
    SPOINT out;
    MatrixTransformPoint(&m, &p, &out);
    return out;
}

// The matrix the panel reads: the animation's at the playhead for an
// object of a new animation span.
bool ObjectMatrix(CPicObj* object, MATRIX* out)
{
    // If the tween gives no matrix, the object's own one is used, so false comes back only when
    // both fail or the object has none of its own.
    if (object->BelongsToNewAnimationSpan() && object->GetAnimationXFormMatrix(out, 0, true, true))
        return true;
    return object->GetMatrix(out) != 0;
}

// Starts from the object's own centre and lets the tween replace it at the playhead. Objects with
// 3D inside keep their own centre, the same split that ApplyTransform makes.
SPOINT ObjectCentre(CPicObj* object)
{
    SPOINT c;
    object->GetCenter(&c);
    if (object->BelongsToNewAnimationSpan() && !object->Has3DInside(true, false))
        object->GetAnimationCenterPoint(c, 0, true);
    return c;
}

// Walks up the parents and returns the nearest frame, starting above the object itself. A null
// object, or one with no frame above it, gives null, which callers have to check.
CPicFrame* FrameOf(CPicObj* object)
{
    for (CPicObj* up = object ? object->GetParent() : nullptr; up; up = up->GetParent())
        if (up->IsPicFrame())
            return static_cast<CPicFrame*>(up);
    return nullptr;
}

// The reach of the document's coordinates in twips (a drawing holds its
// geometry in 1/256 twip in 32 bits): a change that would take the
// selection past it is refused rather than left to wrap.
constexpr double kReach = 0x7FFFFF;

// The place a change would take the selection to is worked out in doubles
// (the geometry's FMATRIX: a to d as factors, tx and ty in twips) before any
// 32-bit step.
FMATRIX InDoubles(const MATRIX& m)
{
    FMATRIX out;
    FixedMatToQX(&m, &out);
    return out;
}

// `first`, then `second`.
FMATRIX Then(const FMATRIX& first, const FMATRIX& second)
{
    FMATRIX out;
    FMatrixConcat(&first, &second, &out);
    return out;
}

// The identity for a singular matrix, as `Inverse` gives for the change
// itself. (Not FMatrixInvert: it takes a matrix of rank one for an
// invertible one with a tiny pivot, whose huge inverse would refuse every
// change of such an object.)
FMATRIX Inverted(const FMATRIX& m)
{
    // The usual 2x2 inverse, with the translation sent back through it. For a = d = 2, b = c = 0,
    // tx = 10, det is 4 and the result has a = d = 0.5 and tx = -20 / 4 = -5, so a point at 0 goes
    // to 10 and back to 5 - 5 = 0.
    const double det = m.a * m.d - m.b * m.c;
    if (det == 0)
        return {1, 0, 0, 1, 0, 0, 0, 0};
    return {m.d / det, -m.b / det, -m.c / det, m.a / det, (m.c * m.ty - m.d * m.tx) / det,
            (m.b * m.tx - m.a * m.ty) / det, 0, 0};
}

FMATRIX Shift(double dx, double dy)
{
    return {1, 0, 0, 1, dx, dy, 0, 0};
}

// `m` with the translation that keeps `fixed` where it is.
FMATRIX Keeping(FMATRIX m, SPOINT fixed)
{
    // Solves for the translation instead of adding one, so whatever tx and ty `m` had is
    // discarded. Doubling about (100, 50) gives tx = 100 - 200 = -100 and ty = 50 - 100 = -50, and
    // (100, 50) maps to itself.
    m.tx = fixed.x - (m.a * fixed.x + m.c * fixed.y);
    m.ty = fixed.y - (m.b * fixed.x + m.d * fixed.y);
    return m;
}

// Testing the four corners is enough, because a matrix of this kind takes a rectangle to a
// parallelogram whose extremes are its corners. The limit follows from the 1/256 twip storage:
// 8388607 * 256 = 2147483392, just inside 32 bits.
bool WithinReach(const FMATRIX& m, const SRECT& r)
{
    for (const double x : {static_cast<double>(r.xmin), static_cast<double>(r.xmax)})
        for (const double y : {static_cast<double>(r.ymin), static_cast<double>(r.ymax)}) {
            const double px = m.a * x + m.c * y + m.tx, py = m.b * x + m.d * y + m.ty;
            // Written as a negated <= so that a coordinate that is not a number also fails. With a
            // plain > it would pass as within reach.
            if (!(std::fabs(px) <= kReach && std::fabs(py) <= kReach))
                return false;
        }
    return true;
}

// A turn in twentieths of a degree for the step's description, held to 32
// bits.
int32_t Twentieths(double degrees)
{
    // The fraction is cut off, not rounded: 12.34 degrees is 246.8 and becomes 246. Clamping comes
    // before the cast because converting an out-of-range double to an integer is undefined.
    return static_cast<int32_t>(std::clamp(std::trunc(degrees * 20), -2147483647.0, 2147483647.0));
}

// A tween's value in 16.16 for the read-back, in double precision and held
// to 32 bits (a tween may turn further than the matrix reaches; no number
// reads as 0).
SCOORD Fixed16(double v)
{
    // 1.5 becomes 98304. Infinity and NaN survive trunc, so the one test after it catches them as
    // well as a product that overflowed.
    const double t = std::trunc(v * 65536);
    if (!std::isfinite(t))
        return 0;
    return static_cast<SCOORD>(std::clamp(t, -2147483647.0, 2147483647.0));
}

// Converts to 16.16 in single precision. 2147483520 is the largest float below 2^31, so anything
// from there on is pinned to the end of the range before the cast could overflow. The negative end
// stops at INT32_MIN + 1, which can still be negated within 32 bits.
SFIXED Fixed(double v)
{
    const float f = static_cast<float>(v) * 65536.0f;
    if (!std::isfinite(f) || std::fabs(f) >= 2147483520.0f)
        return f < 0 ? INT32_MIN + 1 : INT32_MAX;
    return static_cast<SFIXED>(f);
}

}  // namespace

// Both matrices start as the identity, so before any edit the read-back decomposes to full scale
// and no angle.
TransformModel::TransformModel() : m_lastMatrix(Identity()), m_panelMatrix(Identity()) {}

TransformModel::~TransformModel() = default;

// Turns a percentage into a 16.16 factor and keeps the selection from being squeezed to almost
// nothing along one axis. `extent` is the size of the selection's bounds on that axis.
SFIXED TransformModel::ScaleFor(double percent, int32_t extent)
{
    SFIXED s = Fixed(percent / 100);
    // A side of one unit or less has no size to scale, so the factor is 1.0 whatever the
    // percentage. This also keeps zero out of the division below.
    if (extent <= 1)
        return 0x10000;
    // The side's length after scaling, rounded to the nearest unit. The product is taken in 64
    // bits because a 32-bit extent times a 16.16 factor would overflow.
    const int64_t side = (static_cast<int64_t>(extent) * s + 0x8000) >> 16;
    if (side >= -9 && side <= 9)
        s = static_cast<SFIXED>(((0x140000 / std::abs(extent)) + 1) >> 1);
    return s;
}

// Builds a matrix from absolute values: the first row is the x axis with length sx at angleX, the
// second the y axis with length sy at angleY. Equal angles turn the object and differing angles
// skew it, so rotation and skew share this one method. The translation is left at zero for the
// caller to work out.
MATRIX TransformModel::PanelMatrix(SFIXED sx, SFIXED sy, SFIXED angleX, SFIXED angleY)
{
    // A 16.16 product with rounding: the added 0x8000 is one half before the shift drops the lower
    // 16 bits. The 64-bit step keeps the product from overflowing.
    auto mul = [](SFIXED s, SFIXED t) { return static_cast<SFIXED>((static_cast<int64_t>(s) * t + 0x8000) >> 16); };
    MATRIX p = Identity();
    p.a = mul(sx, _FPCos(angleX));
    p.b = mul(sx, _FPSin(angleX));
    p.c = -mul(sy, _FPSin(angleY));
    p.d = mul(sy, _FPCos(angleY));
    p.tx = p.ty = 0;
    // Neither diagonal entry may stay exactly zero. When a cosine comes out as 0, as in a quarter
    // turn, a tiny nonzero value of 6 / 65536 takes its place.
    if (p.a == 0)
        p.a = 6;
    if (p.d == 0)
        p.d = 6;
    return p;
}

// Returns the object to transform when exactly one thing is selected, else null. `bounds` receives
// the union of everything selected in either case, so callers can use it even without an object.
// It stays empty when there is no view or text is being edited.
CPicObj* TransformModel::GetXformObj(SRECT* bounds)
{
    RectSetEmpty(bounds);
    CSketchView* view = PanelActiveView();
    if (!view || view->ActiveText())
        return nullptr;
    int counted = 0;
    CPicObj* candidate = nullptr;
    CViewParentIter iter(view, 1);
    while (CPicShape* frame = iter.NextFrame()) {
        // Selected parts of a frame's loose shape count towards the total but name no candidate. A
        // lone shape selection therefore gives counted == 1 and still returns null, and callers
        // treat it as a selection without an object.
        if (ShapeHasSelection(&frame->shape)) {
            const SRECT parts = CSketchView::SelectedShapeBounds(&frame->shape);
            if (!RectIsEmpty(&parts)) {
                RectUnion(bounds, &parts, bounds);
                ++counted;
            }
        }
        // A selected motion path belongs to the frame and is not among its children, so it is
        // looked for separately.
        if (CPicFrame* key = frame->GetCPicFramePtr())
            if (CMotionPathShape* path = key->GetMotionPathShape(); path && path->IsSelected()) {
                SRECT r;
                path->GetFrame(&r, 16000);
                RectUnion(bounds, &r, bounds);
                ++counted;
                candidate = path;
            }
        for (CPicObj* child = frame->GetFirstChild(); child; child = child->GetNext())
            if (child->IsSelected()) {
                SRECT r;
                child->GetFrame(&r, 16000);
                RectUnion(bounds, &r, bounds);
                ++counted;
                candidate = child;
            }
    }
    return counted == 1 ? candidate : nullptr;
}

// Records matrix, centre and 3D centre for each selected object in vectors that share one index.
// With no stage objects selected it leaves m_haveSnapshot unset, so the next ApplyTransform tries
// again.
void TransformModel::TakeSnapshot(CSketchView* view)
{
    view->ExtractSelection(false, nullptr, false);
    const std::vector<CPicObj*> objects = view->GetSelectedStageObjects();
    if (objects.empty())
        return;
    m_savedObjects = objects;
    // Filled with identities first, so an object whose matrix cannot be read still has a usable
    // entry.
    m_savedMatrices.assign(objects.size(), Identity());
    m_savedCentres.assign(objects.size(), SPOINT{0, 0});
    m_savedSymbol3DCentres.assign(objects.size(), SPOINT3D{0, 0, 0});
    for (size_t i = 0; i < objects.size(); ++i) {
        CPicObj* object = objects[i];
        ObjectMatrix(object, &m_savedMatrices[i]);
        // The object's own centre is saved here, not the tween's at the playhead, because
        // RestoreSnapshot gives it back through SetCenter.
        object->GetCenter(&m_savedCentres[i]);
        if (object->IsPicSymbol())
            if (ThreeDInstance* threeD = object->GetThreeDInstance())
                threeD->GetCenter3D(m_savedSymbol3DCentres[i], true);
    }
    m_haveSnapshot = true;
}

// Puts each saved object back to its starting placement, which lets ApplyTransform treat the
// panel's values as absolute. The snapshot itself is kept, so this can run before every preview.
void TransformModel::RestoreSnapshot()
{
    for (size_t i = 0; i < m_savedObjects.size(); ++i) {
        CPicObj* object = m_savedObjects[i];
        if (!object)
            continue;
        // Where it stands now is drawn afresh too.
        SRECT extents;
        object->GetExtents(&extents);
        object->GetUpdate().Add(&extents);
        MATRIX saved = m_savedMatrices[i];
        if (object->BelongsToNewAnimationSpan()) {
            object->SetAnimationXFormMatrix(&saved, 0, true);
        } else if (object->IsPicShape()) {
            // Every shape object, a drawing object and a group too, carries
            // a transform in its geometry: it is transformed back.
            MATRIX current;
            object->GetMatrix(&current);
            // Current placement undone, then the saved one applied. Transforming by `saved` alone
            // would add it on top of the transform already in the geometry.
            MATRIX back = Concat(Inverse(current), saved);
            object->Transform(&back);
        } else {
            object->SetMatrix(&saved);
        }
        // Comes after the matrix is put back, so that the saved centre is what remains whichever
        // branch ran.
        object->SetCenter(&m_savedCentres[i]);
        if (object->IsPicSymbol())
            if (ThreeDInstance* threeD = object->GetThreeDInstance())
                threeD->SetCenter3D(m_savedSymbol3DCentres[i], false);
    }
}

// Applies the panel's flat values, each group only if its flag is set. The steps depend on their
// order: check the values, return to the snapshot, measure the selection, build the absolute
// matrix, check its reach, then apply it in a transaction. Groups whose flag is off keep what the
// object already has, taken from its decomposed matrix.
void TransformModel::ApplyTransform(bool scale, double widthPercent, double heightPercent, bool rotate,
                                    double rotation, bool skew, double skewH, double skewV, bool commit)
{
    CSketchView* view = PanelActiveView();
    if (!view)
        return;
    // A value that is no number, or past the fixed-point range, changes
    // nothing (its conversion to fixed point has no meaning). A tween's
    // target turns and skews as far as its tween goes: it takes any angle
    // up to 1e100 degrees, which its matrix here shows by its remainder of
    // whole turns.
    for (double v : {widthPercent / 100, heightPercent / 100})
        if (!std::isfinite(v) || std::fabs(v) >= 32768.0)
            return;
    bool wideAngle = false;
    for (double v : {rotation, skewH, skewV}) {
        if (!std::isfinite(v) || std::fabs(v) > 1e100)
            return;
        wideAngle = wideAngle || std::fabs(v) >= 32768.0;
    }
    if (wideAngle) {
        SRECT ignored;
        CPicObj* target = GetXformObj(&ignored);
        if (!target || !target->BelongsToMotionObject())
            return;
    }
    // Whole turns are taken off only where the value would not fit 16.16: 36090 degrees becomes
    // 90. The tween itself gets the full angle, since ApplyTransformToMotionObject is passed the
    // original double.
    auto angle = [](double degrees) {
        return Fixed(std::fabs(degrees) >= 32768.0 ? std::fmod(degrees, 360.0) : degrees);
    };
    // All checks of the values come before this point, so a refused value neither extracts the
    // selection nor moves anything.
    if (!m_haveSnapshot)
        TakeSnapshot(view);
    if (m_haveSnapshot)
        RestoreSnapshot();

    SRECT bounds;
    // Looked up only after the restore, so the bounds and centre measured here are those of the
    // starting placement and not of the previous preview.
    CPicObj* object = GetXformObj(&bounds);
    CPicFrame* frame = nullptr;
    CPicObj* keyObject = nullptr;
    bool isMotionPath = false, isMotionKey = false;
    SPOINT centre{0, 0};
    if (object) {
        frame = FrameOf(object);
        isMotionPath = dynamic_cast<CMotionPathShape*>(object) != nullptr;
        if (frame) {
            keyObject = frame->GetKeyObject();
            isMotionKey = object == keyObject && frame->IsMotionObject(true);
        }
        object->GetCenter(&centre);
        if (object->BelongsToNewAnimationSpan() && !object->Has3DInside(true, false))
            object->GetAnimationCenterPoint(centre, 0, true);
        else if (object->Has3DInside(true, false))
            object->SetCenter(&centre);
    } else if (m_haveSelectionCentre) {
        // Without a single object the pivot is measured once and then kept until CleanupSavedData.
        // Measuring it on each preview would let it drift as the selection's bounds change under
        // rotation or skew.
        centre = m_selectionCentre;
    } else {
        SRECT selection;
        view->SelectionBounds(&selection, false);
        if (RectIsEmpty(&selection))
            return;
        // The midpoint is taken as the minimum plus half the width, which avoids adding two large
        // coordinates.
        centre = {selection.xmin + (selection.xmax - selection.xmin) / 2,
                  selection.ymin + (selection.ymax - selection.ymin) / 2};
        m_selectionCentre = centre;
        m_haveSelectionCentre = true;
    }

    MATRIX current = Identity();
    // The defaults are 1.0 in 16.16 and no angle. They stand for a selection without an object,
    // which has no matrix of its own to decompose.
    SPOINT scales{0x10000, 0x10000}, angles{0, 0};
    if (object && ObjectMatrix(object, &current)) {
        MatrixDecompose(&current, &scales, &angles);
    } else {
        current = Identity();
        // An object whose matrix cannot be read is handled as a plain selection from here on. A
        // motion path stays an object and goes on with the identity.
        if (object && !isMotionPath)
            object = nullptr;
    }
    // With no group to apply, the call ends here, having only put the selection back to its
    // snapshot.
    if (!scale && !rotate && !skew)
        return;
    SFIXED sx = scales.x, sy = scales.y, ax = angles.x, ay = angles.y;
    if (scale) {
        sx = ScaleFor(widthPercent, bounds.xmax - bounds.xmin);
        sy = ScaleFor(heightPercent, bounds.ymax - bounds.ymin);
    }
    // A turn gives both axes the same angle. Turning an object of 200 percent by 30 degrees keeps
    // sx = sy = 0x20000 and sets ax = ay = 30, which replaces any skew it had.
    if (rotate)
        ax = ay = angle(rotation);
    if (skew) {
        // Horizontal skew tilts the y axis and vertical skew the x axis, hence the crossed names.
        // ModelUpdated reads them back in the same crossing. Coming after the rotation, skew wins
        // if both flags are set.
        ay = angle(skewH);
        ax = angle(skewV);
    }
    MATRIX p = PanelMatrix(sx, sy, ax, ay);

    // Where the change would take the selection: past the document's reach
    // it changes nothing.
    {
        FMATRIX change = InDoubles(p);
        // A motion path turns about the centre of the frame's key object, not about its own: move
        // that centre to the origin, change, and move back.
        if (object && isMotionPath && keyObject) {
            SPOINT key;
            keyObject->GetCenter(&key);
            change = Then(Then(Then(Inverted(InDoubles(current)), Shift(-key.x, -key.y)), change), Shift(key.x, key.y));
        } else if (object) {
            change = Keeping(Then(Inverted(InDoubles(current)), change), centre);
        } else {
            change = Keeping(change, centre);
        }
        // The snapshot has already been restored by now, so a refused value leaves the selection
        // at its starting placement.
        if (!RectIsEmpty(&bounds) && !WithinReach(change, bounds))
            return;
    }

    // The change relative to the present placement, in fixed point. Its four factors describe the
    // step in the transaction's descriptor, while ApplyTransformChange works out the change it
    // applies from `p` and `current`.
    MATRIX delta;
    if (object && isMotionPath && keyObject) {
        keyObject->GetCenter(&centre);
        delta = Concat(Concat(Concat(Inverse(current), Translation(-centre.x, -centre.y)), p),
                       Translation(centre.x, centre.y));
    } else if (object) {
        const SPOINT moved = Map(p, ObjectCentre(object));
        delta = Concat(Concat(Inverse(current), p), Translation(centre.x - moved.x, centre.y - moved.y));
    } else {
        delta = p;
        const SPOINT moved = Map(p, centre);
        delta.tx = centre.x - moved.x;
        delta.ty = centre.y - moved.y;
    }

    // Runs one change inside a transaction. CException may arrive as a pointer or by reference, so
    // both are caught, and EndTransaction is reached after an abort as well as after success.
    auto run = [&](const TransactionDescriptor& descriptor, bool saveUndo) {
        TransactionBlock block(view->GetPage());
        block.BeginTransaction(CDocumentPage::kTransEdit, descriptor);
        try {
            if (object && object->BelongsToMotionObject())
                ApplyTransformToMotionObject(object, scale, widthPercent, heightPercent, rotate, rotation, skew,
                                             skewH, skewV, saveUndo);
            else
                ApplyTransformChange(view, object, keyObject, frame, &p, &current, &centre, isMotionPath,
                                     isMotionKey);
        } catch (CException* e) {
            block.AbortTransaction(e);
        } catch (CException& e) {
            block.AbortTransaction(&e);
        }
        block.EndTransaction();
    };
    std::vector<CPicObj*> none2D, none3D;
    if (commit) {
        m_panelMatrix = p;
        TransactionDescriptor descriptor(kEditTransform);
        // The factors go from 16.16 to plain numbers, so 98304 is given as 1.5.
        descriptor.SetArguments(4, delta.a / 65536.0, delta.b / 65536.0, delta.c / 65536.0, delta.d / 65536.0);
        if (view->GetPage())
            run(descriptor, true);
        if (object && isMotionPath && frame && frame->GetMotionPathShape() != object)
            for (CPicObj*& saved : m_savedObjects)
                if (saved == object)
                    saved = frame->GetMotionPathShape();
        // Ends the series of previews. The next ApplyTransform will take a new snapshot from the
        // committed placement.
        CleanupSavedData();
        view->Invalidate3DChildren(none2D, none3D, true, true);
        view->Select3DMovieClips(true, true, false);
        return;
    }
    view->Select3DMovieClips(false, true, false);
    m_panelMatrix = p;
    if (object)
        m_suppressNextUpdate = true;
    // When the wanted matrix equals the present one, the restore has already shown the right
    // result and no transaction is needed.
    if (!MatrixEqual(&p, &current) && view->GetPage())
        run(TransactionDescriptor(kEditPreview), false);
    view->Invalidate3DChildren(none2D, none3D, true, true);
}

// Carries out the change for everything but tween targets. `panelMatrix` is absolute and must not
// have been given a translation yet: without an object this method writes one into it, so the
// caller's matrix is altered.
void TransformModel::ApplyTransformChange(CSketchView* view, CPicObj* object, CPicObj* keyObject, CPicFrame* frame,
                                          MATRIX* panelMatrix, MATRIX* currentMatrix, SPOINT* centre,
                                          bool isMotionPath, bool isMotionKey)
{
    if (!object) {
        // See where the pivot would land and shift by the difference, so it stays put. A pivot at
        // x = 100 under doubling lands at 200, which makes tx = -100.
        const SPOINT moved = Map(*panelMatrix, *centre);
        panelMatrix->tx = centre->x - moved.x;
        panelMatrix->ty = centre->y - moved.y;
        view->TransformSelection(panelMatrix, false, false, false, false, false);
        return;
    }
    const bool record = frame && (isMotionPath || isMotionKey);
    if (record && !m_committing && m_changeCount == 1) {
        frame->SaveUndo(nullptr);
        if (ThreeDInstance* threeD = object->GetThreeDInstance()) {
            object->Invalidate(1);
            threeD->DoSaveUndo();
        }
    }
    if (isMotionPath && keyObject) {
        SPOINT c;
        keyObject->GetCenter(&c);
        MATRIX m = Concat(Concat(Concat(Inverse(*currentMatrix), Translation(-c.x, -c.y)), *panelMatrix),
                          Translation(c.x, c.y));
        object->Transform(&m);
    } else {
        MATRIX to = Concat(Inverse(*currentMatrix), *panelMatrix);
        object->Transform(&to);
        // The centre is measured after the first transform and the object moved back by the
        // difference. Asking the object covers a centre that the tween supplies as well as its
        // own.
        const SPOINT c2 = ObjectCentre(object);
        MATRIX back = Translation(centre->x - c2.x, centre->y - c2.y);
        object->Transform(&back);
    }
    // The frame's motion is derived from the path, so it has to be brought up to date once the
    // path or key object has changed.
    if (record)
        frame->UpdateMotionObjectFromMotionPath(nullptr, false);
}

// Hands the values to the frame's tween as doubles, so angles of many turns arrive whole. A null
// pointer marks a value that is not being set.
void TransformModel::ApplyTransformToMotionObject(CPicObj* object, bool scale, double widthPercent,
                                                  double heightPercent, bool rotate, double rotation, bool,
                                                  double skewH, double skewV, bool saveUndo)
{
    CPicFrame* frame = object->BelongsToMotionObject() ? object->GetFrameFromPicObj() : nullptr;
    if (!frame)
        return;
    // Only a commit saves undo data. The object's own data is saved besides the frame's when the
    // tween has 3D properties.
    if (saveUndo) {
        frame->SaveUndo(nullptr);
        if (frame->Has3DMotionProperties()) {
            object->Invalidate(CPicObj::kInvalidateSelf);
            if (object->IsPicSymbol())
                static_cast<CPicSymbol*>(object)->SaveUndo();
            else if (auto* scripted = mivrel::DynamicDowncast<CPicASObj>(object))
                scripted->SaveUndo();
        }
    }
    double w = widthPercent, h = heightPercent, r = rotation, sh = skewH, sv = skewV;
    frame->SetTransformPanelValuesForMotionObject(scale ? &w : nullptr, scale ? &h : nullptr, rotate ? &r : nullptr,
                                                  rotate ? nullptr : &sh, rotate ? nullptr : &sv, true, true, false,
                                                  nullptr, nullptr, false);
}

// Clears the flags together with the vectors, so that the next ApplyTransform measures everything
// anew. The panel matrix returns to the identity, which ModelUpdated then shows when there is no
// single object.
void TransformModel::CleanupSavedData()
{
    m_savedObjects.clear();
    m_savedMatrices.clear();
    m_savedCentres.clear();
    m_savedSymbol3DCentres.clear();
    m_haveSnapshot = false;
    m_haveSelectionCentre = false;
    m_panelMatrix = Identity();
}

void TransformModel::DuplicateSelection()
{
    CSketchView* view = PanelActiveView();
    if (!view || !view->GetPage())
        return;
    TransactionDescriptor descriptor(kEditDuplicate);
    descriptor.SetArguments(1, SPOINT{0, 0});
    TransactionBlock block(view->GetPage());
    block.BeginTransaction(CDocumentPage::kTransEdit, descriptor);
    try {
        view->DuplicateSelection();
    } catch (CException* e) {
        block.AbortTransaction(e);
    } catch (CException& e) {
        block.AbortTransaction(&e);
    }
    block.EndTransaction();
}

// Fills `scale` and `rotation` in 16.16 and returns true when the fields should be rewritten. On
// false the outputs are untouched, though the flags for selection, rotate and skew may still have
// changed.
bool TransformModel::ModelUpdated(SPOINT& scale, SPOINT& rotation, bool& noObject)
{
    CSketchView* view = PanelActiveView();
    if (!view) {
        m_hasSelection = false;
        return false;
    }
    m_hasSelection = view->HasSelection(3, false);
    SRECT bounds;
    CPicObj* object = GetXformObj(&bounds);
    MATRIX m;
    if (!object || !ObjectMatrix(object, &m)) {
        // With no usable object, the fields show the matrix last set from the panel instead.
        m = m_panelMatrix;
        object = nullptr;
    }
    SPOINT s, r, s0, r0;
    MatrixDecompose(&m, &s, &r);
    MatrixDecompose(&m_lastMatrix, &s0, &r0);
    m_rotateAllowed = m_skewAllowed = true;
    m_isMotionObject = false;
    if (object && object->BelongsToMotionObject()) {
        m_isMotionObject = true;
        // A tween's values come from the tween, not from the matrix, because a matrix cannot tell
        // one turn from three. If the frame gives none, the fields read zero.
        s = r = {0, 0};
        double wp = 0, hp = 0, unusedX = 0, unusedY = 0, angle = 0, skewH = 0, skewV = 0;
        if (CPicFrame* frame = object->GetFrameFromPicObj();
            frame && frame->GetTransformPanelValuesForMotionObject(wp, hp, unusedX, unusedY, angle, skewH, skewV)) {
            s = {Fixed16(wp / 100), Fixed16(hp / 100)};
            // A tween that turns shuts out skew and one that skews shuts out rotation. When both
            // are within 1e-8 of zero, either may still be entered.
            if (std::fabs(angle) > 1e-8) {
                r = {Fixed16(angle), Fixed16(angle)};
                m_skewAllowed = false;
            } else if (std::fabs(skewH) > 1e-8 || std::fabs(skewV) > 1e-8) {
                r = {Fixed16(skewV), Fixed16(skewH)};
                m_rotateAllowed = false;
            }
        }
    }
    if (m_suppressNextUpdate) {
        // The flag serves for one call. The last object and matrix are left as they were, so the
        // following call compares against what was last reported.
        m_suppressNextUpdate = false;
        return false;
    }
    // Only a still selected object can count as unchanged. Without an object the method reports
    // every time.
    if (object && object == m_lastObject && r.x == r0.x && r.y == r0.y && s.x == s0.x && s.y == s0.y)
        return false;
    m_lastObject = object;
    m_lastMatrix = m;
    scale = s;
    rotation = r;
    noObject = m_lastObject == nullptr;
    return true;
}

// The saved angles and the rotation centre are not cleared, since both are written again when the
// next snapshot is taken and the flag guards the angles until then.
void TransformModel::Drop3DSnapshot()
{
    m_clips.clear();
    m_savedClipMatrices.clear();
    m_savedClipCentres.clear();
    m_haveClipSnapshot = false;
}

namespace {

// The live stage shows a clip where the document places it now.
void PushToStage(IStagePlayer* player, CPicObj* clip)
{
    if (clip->HasMatrix3D()) {
        Matrix3D m;
        // The tween's matrix at the playhead comes first, and the clip's own is used when there is
        // no 3D tween or it yields nothing.
        if (!clip->BelongsTo3DMotionObject() || !clip->GetAnimationXForm3DMatrix(&m, 0, true, true))
            clip->GetAdjustedMatrix3D(&m, true);
        player->UpdateTransform3D(clip, m);
        return;
    }
    MATRIX m;
    if (!clip->BelongsToMotionObject() || !clip->GetAnimationXFormMatrix(&m, 0, true, true))
        clip->GetMatrix(&m);
    player->UpdateTransform(clip, m);
}

}  // namespace

// Turns the selected 3D object, and the clips moving with it, to the absolute angles given in
// degrees. The turn is the difference from the angles the object holds, so 75 asked of an object
// at 30 turns it by 45. With `global` unset the turn is about the object's own axes.
void TransformModel::Apply3DTransform(double x, double y, double z, bool commit, bool global)
{
    CSketchView* view = PanelActiveView();
    if (!view) {
        m_has3DObject = false;
        return;
    }
    CPicObj* object = view->GetSelected3DObj();
    ThreeDInstance* threeD = object ? object->GetThreeDInstance() : nullptr;
    if (!threeD)
        return;
    for (double v : {x, y, z})
        if (!std::isfinite(v) || std::fabs(v) >= 1e7)
            return;
    const bool motion = object->BelongsToMotionObject();
    // A tween's target is turned in global terms, whatever the caller asked.
    global = global || motion;
    // A later call of the same series: matrices and angles go back to the start, so the
    // differences below are again measured from there.
    if (m_haveClipSnapshot) {
        for (size_t i = 0; i < m_clips.size(); ++i)
            m_clips[i]->SetMatrix3D(m_savedClipMatrices[i], true);
        threeD->Set3DRotationAngle(m_savedAngles[0], m_savedAngles[1], m_savedAngles[2]);
    } else {
        CObList list;
        view->GetMovieClipList(&list, true, false);
        m_clips.clear();
        for (POSITION at = list.GetHeadPosition(); at;)
            if (auto* clip = dynamic_cast<CPicObj*>(list.GetNext(at)))
                m_clips.push_back(clip);
        // The clip list may lack the selected object, which has to be turned in any case.
        if (std::find(m_clips.begin(), m_clips.end(), object) == m_clips.end())
            m_clips.push_back(object);
    }
    // Read after the restore above, so that it is the object's starting matrix and not that of the
    // last preview.
    Matrix3D m3;
    object->GetMatrix3D(&m3);
    // A tween's target: the change from its own 3D matrix to the one at the
    // playhead, where it is seen and turned.
    Matrix3D between;
    if (motion)
        object->GetAnimationBetweenFrame3DMatrix(&between, 0, true);
    if (!m_haveClipSnapshot) {
        m_savedClipMatrices.assign(m_clips.size(), Matrix3D());
        m_savedClipCentres.assign(m_clips.size(), SPOINT3D{0, 0, 0});
        for (size_t i = 0; i < m_clips.size(); ++i) {
            m_clips[i]->GetMatrix3D(&m_savedClipMatrices[i]);
            if (ThreeDInstance* clip3D = m_clips[i]->GetThreeDInstance())
                clip3D->GetCenter3D(m_savedClipCentres[i], true);
        }
        threeD->Get3DRotationAngle(m_savedAngles[0], m_savedAngles[1], m_savedAngles[2]);
        if (global)
            threeD->GetCenter3D(m_rotationCentre, true);
        else
            GetLocalCenterPt(object, &m_rotationCentre);
        // The saved centre is moved to where the tween shows it at the playhead, because the turn
        // is made there.
        if (motion)
            Matrix3DApplyPoint(between, m_rotationCentre, m_rotationCentre);
        m_haveClipSnapshot = true;
    }
    // The centre the handle shows: a flat tween's target shows its own.
    SPOINT3D shownCentre = m_rotationCentre;
    const bool centreFromTween = motion && !object->BelongsTo3DMotionObject();
    if (centreFromTween) {
        Matrix3D back = between;
        if (back.invert())
            Matrix3DApplyPoint(back, m_rotationCentre, shownCentre);
    }
    double ax = 0, ay = 0, az = 0;
    threeD->Get3DRotationAngle(ax, ay, az);
    const double dx = x - ax, dy = y - ay, dz = z - az;
    // An angle it holds that is no number (as a damaged document may give)
    // makes no turn at all.
    bool refused = false;
    for (double d : {dx, dy, dz})
        refused = refused || !std::isfinite(d);
    constexpr double kPi = 3.1415927410125732;
    // The turn is built from the angles within one turn, so that a large
    // one turns as far as it says and not as far as single precision gets.
    auto turn = [&](bool withinOneTurn) {
        Matrix3D m;
        int axis = 0;
        for (double d : {dx, dy, dz})
            m.rotateAxis(axis++, static_cast<float>((withinOneTurn ? std::fmod(d, 360.0) : d) * kPi / 180));
        return m;
    };
    Matrix3D r;
    // The test for no turn uses the whole difference and the matrix only its remainder. For a
    // difference of 360 degrees the remainder is 0, so the matrix built is the identity.
    const bool none = refused || turn(false).isIdentity();
    if (!refused)
        r = turn(true);
    // About the centre: its translation row takes -C times the 3x3 part.
    const float cx = static_cast<float>(m_rotationCentre.x), cy = static_cast<float>(m_rotationCentre.y),
                cz = static_cast<float>(m_rotationCentre.z);
    // Together with the move below, this makes the turn leave the centre in place. For half a turn
    // about z with the centre at x = 100, the translation becomes 100 and then 200, and the centre
    // maps to -100 + 200 = 100.
    for (int col = 0; col < 3; ++col)
        r.m[12 + col] -= cx * r.m[col] + cy * r.m[4 + col] + cz * r.m[8 + col];
    r.move(cx, cy, cz);
    // Keeps the plain turn for the object itself, which takes it in front of its own matrix. The
    // conversion below then changes `r` for the other clips.
    const Matrix3D pre = r;
    if (!global) {
        // Sets the turn between the inverse of the object's matrix and the matrix itself, so that
        // clips which append it are turned about the object's axes.
        Matrix3D inverse = m3;
        inverse.invert();
        Matrix3D t;
        Matrix3D::mulInPlace(t, inverse, r);
        Matrix3D::mulInPlace(r, t, m3);
    }
    const bool editMultiple = view->EditMultiple();
    IStagePlayer* player = view->GetStagePlayer(false);
    if (none) {
        // The starting angles: the stage shows the clips as they were.
        if (player)
            for (CPicObj* clip : m_clips)
                PushToStage(player, clip);
        threeD->ClearMotionTargetCenter();
        Drop3DSnapshot();
        view->InvalidateDocRect(nullptr, false, false);
        return;
    }
    if (!commit) {
        if (!centreFromTween)
            threeD->SetMotionTargetCenter(shownCentre);
        for (size_t i = 0; i < m_clips.size(); ++i) {
            CPicObj* clip = m_clips[i];
            if (player)
                player->CacheChangedObjects(clip);
            ThreeDInstance* clip3D = clip->GetThreeDInstance();
            if (!clip3D)
                continue;
            if (clip->BelongsToMotionObject()) {
                // The tween's target shows the matrix the turn gives it at
                // the playhead, in place of its tween's.
                clip3D->SetCenter3D(m_savedClipCentres[i], false);
                Matrix3D turned;
                clip->Calculate3DMatrixFor3DToolChange(&turned, 0, 0, 0, dx, dy, dz, 0, true, editMultiple);
                clip->SetMatrix3D(turned, true);
                clip3D->Set3DState(4);
            } else if (clip != object || global) {
                clip3D->Concat3DMatrix(r, false);
            } else {
                clip3D->PreConcat3DMatrix(pre);
            }
            if (player) {
                Matrix3D shown;
                // For a 3D tween's target the clip's own matrix is shown, as the turned matrix was
                // just stored there. Asking the tween, as PushToStage does, would show the
                // unturned placement.
                if (clip->BelongsTo3DMotionObject())
                    clip->GetMatrix3D(&shown);
                else
                    clip->GetAdjustedMatrix3D(&shown, true);
                player->UpdateTransform3D(clip, shown);
            }
        }
        if (player)
            player->QXP_DoPlay();
        view->InvalidateDocRect(nullptr, false, false);
        return;
    }
    threeD->ClearMotionTargetCenter();
    TransactionDescriptor descriptor(kEdit3DRotation);
    descriptor.SetArguments(2,
                            DescriptorPoint3{Twentieths(dx), Twentieths(dy), Twentieths(dz)},
                            global);
    // A tween's target goes back to its tween's placement before the tween
    // takes the turn.
    for (size_t i = 0; i < m_clips.size(); ++i)
        if (ThreeDInstance* clip3D = m_clips[i]->GetThreeDInstance(); clip3D && m_clips[i]->BelongsToMotionObject()) {
            clip3D->Set3DState(0);
            clip3D->SetCenter3D(m_savedClipCentres[i], false);
        }
    if (view->GetPage()) {
        TransactionBlock block(view->GetPage());
        block.BeginTransaction(CDocumentPage::kTransEdit, descriptor);
        try {
            for (CPicObj* clip : m_clips) {
                ThreeDInstance* clip3D = clip->GetThreeDInstance();
                if (!clip3D)
                    continue;
                if (clip->BelongsToMotionObject()) {
                    {
                        // The tween's motion is saved whole (the turn may
                        // also give it 3D).
                        const MotionEditUndo undo(clip->GetFrameFromPicObj());
                        ApplyMotion3DAngleChange(clip, dx, dy, dz, nullptr, editMultiple);
                    }
                    if (player) {
                        player->CacheChangedObjects(clip);
                        view->SetRefreshFlag();
                    }
                    // The tween has taken the angles itself, so the clip's own matrix and angles
                    // are not changed as well.
                    continue;
                }
                if (clip != object || global)
                    clip3D->Transform3D(r, editMultiple, clip != object);
                else
                    clip3D->PreTransform3D(pre, editMultiple, false);
                clip3D->Add3DRotationAngle(dx, dy, dz, editMultiple);
                if (player)
                    player->CacheChangedObjects(clip);
            }
            view->ClearSelProxy();
        } catch (CException* e) {
            block.AbortTransaction(e);
        } catch (CException& e) {
            block.AbortTransaction(&e);
        }
        block.EndTransaction();
    }
    Drop3DSnapshot();
    view->InvalidateDocRect(nullptr, false, false);
}

// The shared start of both 3D read-backs. True means that `object` and `threeD` can be used. On
// false the caller returns `result`, which is true just once after a 3D object disappears, with
// `force` false to tell that case from new values.
bool TransformModel::Selected3D(CPicObj*& object, ThreeDInstance*& threeD, bool& force, bool& result)
{
    result = false;
    CSketchView* view = PanelActiveView();
    object = view ? view->GetSelected3DObj() : nullptr;
    m_has3DObject = object != nullptr;
    if (!object) {
        // A 3D object gone: the fields forget it once.
        if (view && m_last3DObject) {
            m_last3DObject = nullptr;
            force = false;
            result = true;
        }
        return false;
    }
    threeD = object->GetThreeDInstance();
    return threeD != nullptr;
}

bool TransformModel::ModelUpdated3D(double& x, double& y, double& z, bool& force)
{
    CPicObj* object = nullptr;
    ThreeDInstance* threeD = nullptr;
    bool result = false;
    if (!Selected3D(object, threeD, force, result))
        return result;
    double ax = 0, ay = 0, az = 0;
    threeD->Get3DRotationAngle(ax, ay, az);
    // A field may show an angle one turn away from the stored one: 370 matches 10, so typing it
    // does not make the field jump. Two turns away, as 730, does not match.
    auto same = [](double shown, double angle) {
        return shown == angle || shown == angle + 360 || shown == angle - 360;
    };
    if (object == m_last3DObject && same(x, ax) && same(y, ay) && same(z, az))
        return false;
    m_last3DObject = object;
    x = ax;
    y = ay;
    z = az;
    force = true;
    return true;
}

// Moves the centre of the selected 3D object to a point in panel units, 20 document units to each.
// A preview only draws feedback and a commit stores the point. The centre before the first preview
// is kept until the commit.
void TransformModel::Apply3DCenter(double x, double y, double z, bool commit)
{
    CSketchView* view = PanelActiveView();
    if (!view) {
        m_has3DObject = false;
        return;
    }
    CPicObj* object = view->GetSelected3DObj();
    ThreeDInstance* threeD = object ? object->GetThreeDInstance() : nullptr;
    if (!threeD)
        return;
    // A point past the document's reach changes nothing.
    for (double v : {x, y, z})
        if (!std::isfinite(v) || std::fabs(v * 20) > kReach)
            return;
    // The commit starts from the centre as it was before the previews, so the move below is
    // measured from there.
    if (commit && m_haveSaved3DCentre)
        threeD->SetCenter3D(m_saved3DCentre, true);
    if (!m_haveSaved3DCentre) {
        threeD->GetCenter3D(m_saved3DCentre, true);
        m_haveSaved3DCentre = true;
    }
    // Fractions of a document unit are cut off: 10.07 becomes 201, which ModelUpdated3DCenter then
    // reports as 10.05.
    const SPOINT3D target{static_cast<SCOORD>(x * 20), static_cast<SCOORD>(y * 20), static_cast<SCOORD>(z * 20)};
    // The point as the panel shows it: for a tween's target, where the
    // tween carries it at the playhead.
    const bool motion = object->BelongsToMotionObject();
    SPOINT3D current;
    threeD->GetCenter3D(current, true);
    Matrix3D between, back;
    if (motion) {
        object->GetAnimationBetweenFrame3DMatrix(&between, 0, true);
        Matrix3DApplyPoint(between, current, current);
        back = between;
        // Falls back to the identity when the tween's change cannot be inverted, so the feedback
        // still gets a usable matrix.
        if (!back.invert())
            back = Matrix3D();
    }
    Matrix3D move;
    auto towards = [](SCOORD to, SCOORD from) {
        // Subtracted in 64 bits, since the difference between two 32-bit coordinates may not fit
        // in 32.
        return static_cast<float>(static_cast<int64_t>(to) - static_cast<int64_t>(from));
    };
    move.move(towards(target.x, current.x), towards(target.y, current.y), towards(target.z, current.z));
    if (!commit) {
        SPOINT flat;
        // The flat centre is saved around the drawing of the feedback and put back, so a preview
        // leaves it unchanged.
        object->GetCenter(&flat);
        DrawMoveCenterFeedback(view, object, move, back, current, motion);
        object->SetCenter(&flat);
        threeD->Set3DState(0);
        return;
    }
    TransactionDescriptor descriptor(kEdit3DCenter);
    descriptor.SetArguments(1, SPOINT{target.x, target.y});
    if (view->GetPage()) {
        TransactionBlock block(view->GetPage());
        block.BeginTransaction(CDocumentPage::kTransEdit, descriptor);
        try {
            if (motion) {
                // A tween's target gets the relative move, as its centre is seen through the
                // tween. Other objects below simply take the absolute point.
                ApplyCenterPointChange(view, object, move);
            } else {
                threeD->SetCenter3D(target, true);
                if (IStagePlayer* player = view->GetStagePlayer(false))
                    player->CacheChangedObjects(object);
            }
        } catch (CException* e) {
            block.AbortTransaction(e);
        } catch (CException& e) {
            block.AbortTransaction(&e);
        }
        block.EndTransaction();
    }
    m_haveSaved3DCentre = false;
}

bool TransformModel::ModelUpdated3DCenter(double& x, double& y, double& z, bool& force)
{
    CPicObj* object = nullptr;
    ThreeDInstance* threeD = nullptr;
    bool result = false;
    if (!Selected3D(object, threeD, force, result))
        return result;
    SPOINT3D c;
    threeD->GetCenter3D(c, false);
    Matrix3D between;
    // The centre is reported where the tween carries it at the playhead, the same place from which
    // Apply3DCenter measures its move.
    if (object->BelongsToMotionObject() && object->GetAnimationBetweenFrame3DMatrix(&between, 0, true))
        Matrix3DApplyPoint(between, c, c);
    const double cx = c.x / 20.0, cy = c.y / 20.0, cz = c.z / 20.0;
    // Exact comparison of doubles works here because the fields hold results of this same
    // division, so an unchanged centre gives identical values.
    if (object == m_last3DObject && cx == x && cy == y && cz == z)
        return false;
    m_last3DObject = object;
    x = cx;
    y = cy;
    z = cz;
    force = true;
    return true;
}

}  // namespace kestoauth
