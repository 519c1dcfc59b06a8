#include "DrawingTools/ThreeDTools.h"

#include <algorithm>
#include <cmath>

#include "Cursor/KsCursor.h"
#include "AppFramework/SketchDocVersions.h"
#include "SketchView/SketchView.h"
#include "DrawingAssistant/Assistant.h"
#include "SketchView/SNAP.h"
#include "DrawingTools/ToolManager.h"
#include "AppMessages/ToolMessages.h"
#include "History/TransactionDescriptor.h"
#include "History/Undo.h"
#include "History/UndoStep.h"
#include "ObjectStore/BetweenInfo.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/GraphicEffectInstance.h"
#include "ObjectStore/KsaVersion.h"
#include "ObjectStore/MotionEditUndo.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicObj.h"
#include "ObjectStore/PicUpdate.h"
#include "ObjectStore/ThreeDInstance.h"
#include "ObjectStore/StagePlayer.h"
#include "FrameMotion/FrameMotion.h"
#include "mivrel/Collections.h"
#include "Utility/Localizer.h"
#include "Utility/PlayerDisableWarning.h"

namespace {

constexpr int kEdit3DCentre = 359;
constexpr int kEdit3DTranslation = 360;
constexpr int kEdit3DRotation = 361;
constexpr int kEditChangeSelection3D = 161;
constexpr int kEditSelectNone3D = 11;
constexpr int kEditUndefined3D = 13;
constexpr int kKind3DEdit = 256;
constexpr int kKind3DSelection = 262;
constexpr int kKind3DNothing = 3;
constexpr double kPi3D = 3.1415927410125732;

bool ThreeDGlobal()
{
    CKestoToolManager* tools = CKestoToolManager::GetInstance();
    return !tools || tools->useGlobal3DTransform;
}

bool ThreeDShiftSelect()
{
    CKestoToolManager* tools = CKestoToolManager::GetInstance();
    return !tools || tools->replaceSelectionOnTap;
}

// Runs `edit` as one transaction; an exception inside aborts it.
template <class Edit>
void ThreeDTransaction(CSketchView* view, int kind, const TransactionDescriptor& descriptor, Edit&& edit)
{
    TryAsUndoStep(view ? view->GetPage() : nullptr, descriptor, edit, kind);
}

Matrix3D Translation3D(float x, float y, float z)
{
    Matrix3D m;
    m.move(x, y, z);
    return m;
}

SPOINT3D Moved3D(const Matrix3D& m, const SPOINT3D& p)
{
    float x, y, z;
    m.apply(float(p.x), float(p.y), float(p.z), &x, &y, &z);
    return SPOINT3D{SCOORD(std::lround(x)), SCOORD(std::lround(y)), SCOORD(std::lround(z))};
}

void ObjectMatrix3D(CPicObj* object, Matrix3D& out)
{
    out = Matrix3D();
    object->GetMatrix3D(&out);
}

// The tween of `s` has 3D properties now (a free rotation may have made it
// 3D since the drag started).
bool TweenIs3DNow(const ThreeDSaved& s)
{
    return s.tween && s.tween->Has3DMotionProperties();
}

Matrix3D Lifted3D(const MATRIX& m)
{
    Matrix3D lifted;
    Matrix3D::mulInPlace(lifted, Matrix3D(), Matrix3D(m));
    return lifted;
}

// A preview matrix of an object on a 3D tween also stands in the tween's
// record at the playhead, when that is an in-between frame.
void SetTweenPreview3D(const ThreeDSaved& s, Matrix3D m)
{
    s.object->SetMatrix3D(m, false);
    if (TweenIs3DNow(s) && s.object->IsPlayheadAtAnimationBetweenFrame())
        s.object->SetBetweenFrame3DMatrix(m, nullptr, 0, true);
}

// Where the stage shows `object` from the document at the playhead: its
// own placement, lent a 3D tween's in-between there, or followed by a flat
// in-between's matrix.
Matrix3D ShownAtPlayhead(CPicObj* object)
{
    const CPicFrame::KeyPlacedAtPlayhead placed(object);
    Matrix3D m;
    object->GetAdjustedMatrix3D(&m, true);
    if (placed.Record() && !placed.Placed())
        CPicFrame::ThenInBetween(m, placed.Record()->m_matrix);
    return m;
}

// The 3D matrix a turn by the given angles leaves `tween`'s target with at
// the playhead once the tween takes it: the tween keeps only the angles of
// its record turned by the step, and places its transformation point where
// the record placed it before the turn.
Matrix3D TurnedByTween(CPicFrame* tween, CPicObj* target, double x, double y, double z, bool clampToSpan)
{
    Matrix3D turned, before;
    tween->Calculate3DMatrixFor3DTools(&turned, 0, 0, 0, x, y, z, 0, true, clampToSpan);
    tween->Calculate3DMatrixFor3DTools(&before, 0, 0, 0, 0, 0, 0, 0, true, clampToSpan);
    SPOINT3D pivot{0, 0, 0};
    target->GetThreeDInstance()->GetXformCenter3D(pivot);
    float px = 0, py = 0, pz = 0, tx = 0, ty = 0, tz = 0;
    before.apply(float(pivot.x), float(pivot.y), float(pivot.z), &px, &py, &pz);
    turned.m[12] = turned.m[13] = turned.m[14] = 0.0f;
    turned.apply(float(pivot.x), float(pivot.y), float(pivot.z), &tx, &ty, &tz);
    turned.move(px - tx, py - ty, pz - tz);
    return turned;
}

std::vector<CPicObj*> Selected3DObjects(CSketchView* view)
{
    CObList list;
    view->GetMovieClipList(&list, true, false);
    std::vector<CPicObj*> out;
    for (POSITION pos = list.GetHeadPosition(); pos;)
        out.push_back(static_cast<CPicObj*>(list.GetNext(pos)));
    return out;
}

unsigned CursorOfKind(int kind)
{
    switch (kind) {
    case 1: return kCursor3DMoveX;
    case 2: return kCursor3DMoveY;
    case 3: return kCursor3DMoveZ;
    default: return kCursor3DMove;
    }
}

} // namespace

void GetLocalCenterPt(CPicObj* object, SPOINT3D* out)
{
    if (!object || !out || !object->GetThreeDInstance())
        return;
    SPOINT3D c;
    object->GetThreeDInstance()->GetCenter3D(c, false);
    Matrix3D m;
    ObjectMatrix3D(object, m);
    *out = m.invert() ? Moved3D(m, c) : c;
}

void DoSnapPoint(CSketchView* view, SPOINT* point)
{
    if (!view || !point || !SnapOn())
        return;
    const int distance = view->GetPixelSize() * gAssistant.drag;
    SNAP_CONTEXT context{};
    SPOINT at = *point;
    SnapInit(&context, &at, distance);
    if (distance <= 0)
        return;
    SnapTestView(&context, view);
    if (SnapOnObjects())
        SnapTestAxis(&context, kSnapRankAlign, &at);
    if (context.bestRank < kSnapRankNone)
        *point = context.bestPoint;
}

namespace {

// Where the tween places the object at the playhead: its 2D placement
// there (which scales and skews about the transformation point), then the
// in-between record's 3D matrix (its own at the keyframe).
Matrix3D TweenPlacementAtPlayhead(CPicObj* object)
{
    Matrix3D m;
    if (!object->GetAnimationXForm3DMatrix(&m, 0, true, true))
        ObjectMatrix3D(object, m);
    return m;
}

// The 3D box of a tweened object as the tween places it at the playhead:
// the corners of its own bounds, without its transformation point (a point
// of the parent's space, which the placement would carry a second time).
SRECT3D BoundsShownAtPlayhead(CPicObj* object)
{
    SRECT3D box;
    Rect3dSetEmpty(&box);
    CPicBounds bounds;
    bounds.m_includeCenters = false;
    object->GetRawBounds(&bounds);
    if (bounds.IsEmpty())
        return box;
    const Matrix3D placed = TweenPlacementAtPlayhead(object);
    const SRECT& r = bounds.m_rect;
    for (const SPOINT corner : {SPOINT{r.xmin, r.ymin}, SPOINT{r.xmax, r.ymin}, SPOINT{r.xmax, r.ymax},
                                SPOINT{r.xmin, r.ymax}}) {
        const SPOINT3D p = Moved3D(placed, SPOINT3D{corner.x, corner.y, 0});
        RectUnionPoint3d(&p, &box);
    }
    return box;
}

// A point where the tween shows `object` at the playhead, in the terms its
// stored centre keeps (the keyframe's placement).
SPOINT3D ShownToKey(CPicObj* object, const SPOINT3D& shown)
{
    Matrix3D back = TweenPlacementAtPlayhead(object);
    if (!back.invert())
        return shown;
    Matrix3D atKey;
    object->GetThreeDInstance()->GetAdjustedMatrix3DImpl(atKey, true);
    SPOINT3D local, key;
    Matrix3DApplyPoint(back, shown, local);
    Matrix3DApplyPoint(atKey, local, key);
    return key;
}

void RecalculateTween(CPicFrame* tween)
{
    tween->UpdateMotionPathFromMotionObject(true, true, true);
    kestopro::GetFrameMotion().RecalculateMotionObjectFrames(tween);
}

// Moves the object, its own 3D matrix and its stored centre alike, by the
// change from the tween's placement at the playhead now back to `before`,
// so that the tween places it there as before; false when it need not move.
bool KeepPlaceAtPlayhead(CPicObj* object, const Matrix3D& before, const SPOINT3D& centre)
{
    Matrix3D back = TweenPlacementAtPlayhead(object);
    if (!back.invert())
        return false;
    Matrix3D::mulInPlace(back, back, before);
    if (back.isIdentity())
        return false;
    Matrix3D own;
    ObjectMatrix3D(object, own);
    Matrix3D::mulInPlace(own, own, back);
    object->SetMatrix3D(own, false);
    object->GetThreeDInstance()->SetCenter3D(Moved3D(back, centre), true);
    return true;
}

// The same for a tween without 3D, on the 2D matrices; the tween turns its
// target about the transformation point, which it reads from the 2D centre.
bool KeepFlatPlaceAtPlayhead(CPicObj* object, const MATRIX& before, const SPOINT3D& centre)
{
    MATRIX after, inverse, back, own;
    if (!object->GetAnimationXFormMatrix(&after, 0, true, true) || MatrixEqual(&after, &before) ||
        !MatrixInvert(&after, &inverse))
        return false;
    MatrixConcat(&inverse, &before, &back);
    object->GetMatrix(&own);
    MatrixConcat(&own, &back, &own);
    object->SetMatrix(&own);
    const SPOINT3D kept = Moved3D(Lifted3D(back), centre);
    const SPOINT flat{kept.x, kept.y};
    object->SetCenter(&flat);
    object->GetThreeDInstance()->SetCenter3D(kept, true);
    return true;
}

// A tween turns its target about the transformation point, which it reads
// from the stored centre through the target's own 3D matrix, and places
// that point at the centre plus the path's offset. Moving the centre turns
// the target about another point, which shifts it wherever the tween has
// turned it. The shift is taken back on both the own matrix and the stored
// centre: the point in the target's own space stays the one the move chose,
// and the tween places the target at the playhead where it stood.
void MoveTweenedCentre(CPicObj* object, CPicFrame* tween, const Matrix3D& move)
{
    ThreeDInstance* record = object->GetThreeDInstance();
    const bool threeD = tween->Has3DMotionProperties();
    // The frames are worked out again once the object has its centre and
    // matrix back.
    const MotionEditUndo undo(tween);
    const Matrix3D before = TweenPlacementAtPlayhead(object);
    MATRIX before2D;
    object->GetAnimationXFormMatrix(&before2D, 0, true, true);
    SPOINT3D c;
    record->GetCenter3D(c, false);
    const SPOINT3D moved = Moved3D(move, c);
    record->SetCenter3D(moved, true);
    if (!threeD) {
        const SPOINT flat{moved.x, moved.y};
        object->SetCenter(&flat);
    }
    RecalculateTween(tween);
    if (threeD ? KeepPlaceAtPlayhead(object, before, moved) : KeepFlatPlaceAtPlayhead(object, before2D, moved))
        RecalculateTween(tween);
}

} // namespace

void ApplyCenterPointChange(CSketchView* view, CPicObj* object, const Matrix3D& move)
{
    ThreeDInstance* record = object ? object->GetThreeDInstance() : nullptr;
    if (!record)
        return;
    IStagePlayer* player = view ? view->GetStagePlayer(false) : nullptr;
    if (CPicFrame* tween = MotionTweenOf(object)) {
        MoveTweenedCentre(object, tween, move);
        // The tween's frames changed with the point: the live stage places
        // the object again, and the view refreshes its stage.
        if (player)
            view->SetRefreshFlag();
    } else {
        SPOINT3D c;
        record->GetCenter3D(c, false);
        record->SetCenter3D(Moved3D(move, c), true);
    }
    if (player)
        player->CacheChangedObjects(object);
    object->Invalidate(CPicObj::kInvalidateSelf);
}

void DrawMoveCenterFeedback(CSketchView* view, CPicObj* object, const Matrix3D& move,
                            const Matrix3D& inverseBetween, const SPOINT3D& from, bool motion)
{
    ThreeDInstance* record = object ? object->GetThreeDInstance() : nullptr;
    if (!record)
        return;
    SPOINT3D moved = Moved3D(move, from);
    if (motion) {
        moved = Moved3D(inverseBetween, moved);
        // A flat tween turns its target about the 2D point: the point lies
        // in the target's plane and the 2D point follows it.
        if (!object->BelongsTo3DMotionObject()) {
            moved.z = 0;
            SPOINT flat;
            Convert3DPointTo2D(moved, flat);
            object->SetCenter(&flat);
        }
    }
    record->SetCenter3D(moved, false);
    record->Set3DState(4);
    object->Invalidate(CPicObj::kInvalidateSelf);
    if (!view)
        return;
    // The live stage shows the object where it stands: a tween's target
    // where the tween places it at the playhead.
    if (IStagePlayer* player = view->GetStagePlayer(false)) {
        Matrix3D shown;
        if (!motion || !object->GetAnimationXForm3DMatrix(&shown, 0, true, true))
            object->GetAdjustedMatrix3D(&shown, true);
        player->UpdateTransform3D(object, shown);
    }
    view->Refresh3DHandleArea();
}

CPicFrame* MotionTweenOf(CPicObj* object)
{
    CPicObj* parent = object ? object->GetParent() : nullptr;
    if (!parent || !parent->IsPicFrame())
        return nullptr;
    auto* key = static_cast<CPicFrame*>(parent);
    kestopro::FrameMotion& motion = kestopro::GetFrameMotion();
    return motion.IsMotionObject(key, true) && motion.GetMotionTargetObject(key) == object ? key : nullptr;
}

// ---------------------------------------------------------------------------
// The saved state of a drag

void ThreeDFormerBase::SetGlobal3D(bool global)
{
    if (CKestoToolManager* tools = CKestoToolManager::GetInstance())
        tools->useGlobal3DTransform = global;
}

ThreeDFormerBase::ThreeDFormerBase(CSketchView* v, SPOINT start, CPicObj* object, int kind)
    : view(v), startPoint(start), handleKind(kind), hitObject(object)
{
    if (!view || !object || !object->GetThreeDInstance() || !view->CanApply3D(object))
        return;
    editMultiple = view->EditMultiple();
    mainObject = object;
    mainOnTween = MotionTweenOf(object) != nullptr;
    savedGlobal = ThreeDGlobal();
}

void ThreeDFormerBase::EnterDrag()
{
    stagePlayer = view ? view->GetStagePlayer(false) : nullptr;
    if (stagePlayer)
        stagePlayer->SetInDrag(true);
}

void ThreeDFormerBase::LeaveDrag()
{
    if (stagePlayer)
        stagePlayer->SetInDrag(false);
    stagePlayer = nullptr;
}

// Where a tweened object stands after the turn `turn`: where the stage
// showed it when the drag began, turned about the centre shown there.
Matrix3D ThreeDFormerBase::TurnedAfterShown(const ThreeDSaved& s, const Matrix3D& turn)
{
    const SPOINT3D& c = s.shownCentre;
    Matrix3D m;
    Matrix3D::mulInPlace(m, s.shown, Translation3D(-float(c.x), -float(c.y), -float(c.z)));
    Matrix3D::mulInPlace(m, m, turn);
    m.move(float(c.x), float(c.y), float(c.z));
    return m;
}

void ThreeDFormerBase::ShowStep(bool playStep)
{
    if (stagePlayer)
        for (const ThreeDSaved& s : saved) {
            Matrix3D m;
            if (s.tween && tweensTurnedAfterShown && TweenIs3DNow(s)) {
                // The step's preview stands in the document as the tween
                // will place the object after the release.
                stagePlayer->UpdateTransform3D(s.object, ShownAtPlayhead(s.object));
                continue;
            }
            if (s.tween && tweensTurnedAfterShown) {
                stagePlayer->UpdateTransform3D(s.object, TurnedAfterShown(s, tweenTurn));
                continue;
            }
            s.object->GetAdjustedMatrix3D(&m, true);
            // A 3D tween places the object by its 2D matrix at the playhead.
            MATRIX placed;
            if (TweenIs3DNow(s) && s.object->GetAnimationXFormMatrix(&placed, 0, true, true)) {
                Matrix3D own;
                ObjectMatrix3D(s.object, own);
                Matrix3D::mulInPlace(m, Lifted3D(placed), own);
            }
            stagePlayer->UpdateTransform3D(s.object, m);
        }
    if (playStep && stagePlayer) {
        CPicFrame* tween = mainOnTween ? MotionTweenOf(mainObject) : nullptr;
        if (tween && !kestopro::GetFrameMotion().Has3DMotionProperties(tween))
            SetGlobal3D(true);
        stagePlayer->QXP_DoPlay();
        SetGlobal3D(savedGlobal);
    }
    kestopro::messaging::ToolModifyingObjectMessage message{};
    message.ignore = true;
    kestopro::messaging::GetToolModifyingObjectBroadcaster().BroadcastMessage(message);
}

void ThreeDFormerBase::RedrawDragged()
{
    // Drawn by the renderer, the view is redrawn whole: a target of a flat
    // tween is measured at its keyframe's place, not where the in-between
    // draws it.
    IStagePlayer* player = view->GetStagePlayer(false);
    if (!view->GetUseZuzorArod() || !player || !player->IsMovieLoaded() || !player->PagesOnStage() ||
        !view->DrawsOnStage()) {
        if (!saved.empty())
            view->InvalidateBufferRect(nullptr);
        return;
    }
    for (const ThreeDSaved& s : saved) {
        // At a motion tween's in-between the key object stands where the
        // in-between places it.
        const CPicFrame::KeyPlacedAtPlayhead placed(s.object);
        CPicBounds bounds;
        s.object->GetBounds(&bounds, true, true);
        if (!RectIsEmpty(&bounds.m_rect))
            view->InvalidateDocRect(&bounds.m_rect, false, false);
    }
}

void ThreeDFormerBase::SaveAll()
{
    saved.clear();
    for (CPicObj* object : Selected3DObjects(view)) {
        ThreeDInstance* record = object->GetThreeDInstance();
        ThreeDSaved s;
        s.object = object;
        s.tween = MotionTweenOf(object);
        s.tween3D = s.tween && kestopro::GetFrameMotion().Has3DMotionProperties(s.tween);
        ObjectMatrix3D(object, s.matrix);
        s.hadCentre = record->HasCenter3D();
        s.centre = record->GetStoredCenter3D();
        if (s.tween) {
            object->GetAnimationBetweenFrame3DMatrix(&s.betweenMatrix, 0, true);
            object->GetAnimationXForm3DMatrix(&s.tweenMatrix, 0, true, false);
            // The 3D centre stands where the object's own placement puts
            // it: carried back through that, then on to where the stage
            // shows the object.
            s.shown = ShownAtPlayhead(object);
            Matrix3D own;
            object->GetAdjustedMatrix3D(&own, true);
            record->GetCenter3D(s.shownCentre, false);
            if (own.invert())
                s.shownCentre = Moved3D(s.shown, Moved3D(own, s.shownCentre));
        }
        saved.push_back(s);
    }
    std::vector<CPicObj*> dragged;
    for (const ThreeDSaved& s : saved)
        dragged.push_back(s.object);
    caches.Collect(std::move(dragged));
}

void ThreeDFormerBase::RestoreAll()
{
    for (const ThreeDSaved& s : saved) {
        ThreeDInstance* record = s.object->GetThreeDInstance();
        s.object->SetMatrix3D(s.matrix, false);
        record->SetCenter3D(s.hadCentre ? s.centre : SPOINT3D{rectEmptyValue, rectEmptyValue, 0}, false);
        if (TweenIs3DNow(s) && s.object->IsPlayheadAtAnimationBetweenFrame()) {
            Matrix3D tween = s.tweenMatrix;
            s.object->SetBetweenFrame3DMatrix(tween, nullptr, 0, true);
        }
        record->SetActive3DHandle(0);
        record->SetPreviewHoldsInBetween(false);
        s.object->Invalidate(CPicObj::kInvalidateSelf);
    }
}

// ---------------------------------------------------------------------------
// Rotation

ObjectThreeDRotate::ObjectThreeDRotate(CSketchView* v, SPOINT start, CPicObj* object, int kind)
    : ThreeDFormerBase(v, start, object, kind)
{
    if (!mainObject)
        return;
    ThreeDInstance* record = mainObject->GetThreeDInstance();
    SPOINT3D c;
    {
        // The angles are measured, and the others of the selection turn,
        // about the rings' centre: at a motion tween's in-between, where the
        // in-between carries the point.
        const CPicFrame::KeyPlacedAtPlayhead placed(mainObject);
        record->GetCenter3D(c, false);
        // At or behind the eye the centre has no place on the stage: the
        // turn is measured about its flat place.
        screenCentre = SPOINT{c.x, c.y};
        ThreeDInstance::LocateInFront(view->GetStagePlayer(false), c, &screenCentre);
    }
    // A tween without 3D shows the rings where the in-between draws the
    // object; the pointer's angles are measured, and the others turn,
    // about the point there.
    if (CPicFrame* tween = MotionTweenOf(mainObject);
        tween && !kestopro::GetFrameMotion().Has3DMotionProperties(tween)) {
        Matrix3D atKey;
        record->GetAdjustedMatrix3DImpl(atKey, true);
        if (mainObject->IsPlayheadAtAnimationBetweenFrame() && atKey.invert())
            Matrix3DApplyPoint(TweenPlacementAtPlayhead(mainObject), Moved3D(atKey, c), c);
        SPOINT rings[19];
        if (view->Get3DRotationPts(record, rings, nullptr) == 17)
            screenCentre = rings[0];
    }
    record->FindAxisDirection(axisFlags, view->GetPixelSize());
    localMode = !savedGlobal && kind != 4;
    SaveAll();
    if (kind == 4) {
        // A free rotation turns about x and y: two-dimensional tweens
        // become 3D ones for the drag.
        kestopro::FrameMotion& motion = kestopro::GetFrameMotion();
        for (ThreeDSaved& s : saved)
            if (s.tween && !s.tween3D) {
                motion.ConvertMotionObject2Dto3D(s.tween);
                motion.RecalculateMotionObjectFrames(s.tween);
                convertedTweens.push_back(s.tween);
            }
        // Each step and the end of the drag go back to the state the
        // drag works on: the tweens made 3D, their records worked out again.
        if (!convertedTweens.empty())
            SaveAll();
    }
    EnterDrag();
    centre = c;
    tweensTurnedAfterShown = true;
    if (localMode)
        GetLocalCenterPt(mainObject, &centre);
    startAngle = PointAngle(&startPoint, &screenCentre);
}

int ObjectThreeDRotate::StepDegrees(SFIXED start, SFIXED current, bool snap45)
{
    int degrees = static_cast<int>((int64_t{current} - start + 0x8000) >> 16);
    if (snap45) {
        const int magnitude = std::abs(degrees);
        int q = magnitude / 45;
        if (double(magnitude - q * 45) >= 22.5)
            ++q;
        degrees = (degrees < 0 ? -1 : 1) * q * 45;
    }
    return degrees;
}

DescriptorPoint3 ObjectThreeDRotate::HistoryAngles(double x, double y, double z)
{
    auto twenty = [](double degrees) {
        const double v = degrees * 20;
        return std::isfinite(v) ? int32_t(std::clamp(v, -2e9, 2e9)) : 0;
    };
    return DescriptorPoint3{twenty(x), twenty(y), twenty(z)};
}

void ObjectThreeDRotate::DragUpdate(SPOINT current, bool, bool shift, bool)
{
    if (!mainObject)
        return;
    // Where the objects stood at the last step and where they stand after
    // this one are drawn afresh: a view the renderer draws hears of no
    // other change mid-drag.
    RedrawDragged();
    RestoreAll();
    rotation = Matrix3D();
    const SFIXED currentAngle = PointAngle(&current, &screenCentre);
    int degrees = StepDegrees(startAngle, currentAngle, shift);
    // A turn about the main object's own axes goes the other way round an
    // axis that points away. A tweened main object turns, and turns the
    // others, about the stage's axes (its tween takes the turn after its
    // own placement), whichever way it faces.
    const bool ownAxes = localMode && !mainOnTween;
    switch (handleKind) {
    case 1:
        if (ownAxes && !axisFlags[0])
            degrees = -degrees;
        rotation.rotateAxis(0, float(degrees * kPi3D / 180.0));
        angleX = degrees;
        break;
    case 2:
        if (ownAxes && axisFlags[1])
            degrees = -degrees;
        rotation.rotateAxis(1, float(degrees * kPi3D / 180.0));
        angleY = degrees;
        break;
    case 3:
        if (ownAxes && axisFlags[2])
            degrees = -degrees;
        rotation.rotateAxis(2, float(degrees * kPi3D / 180.0));
        angleZ = degrees;
        break;
    case 4: {
        float ax = 0, ay = 0;
        ThreeDInstance::CalFreeRotationMatrix(screenCentre, startPoint, current, rotation, ax, ay);
        angleX = ax * 180.0 / kPi3D;
        angleY = ay * 180.0 / kPi3D;
        break;
    }
    default: return;
    }
    if (!shift && rotation.isIdentity()) {
        RedrawDragged();
        view->Refresh3DHandleArea();
        return;
    }
    caches.Drop();
    changed = true;
    tweenTurn = rotation;
    // About the centre: p goes to (p - centre) turned, plus centre.
    Matrix3D about = Translation3D(-float(centre.x), -float(centre.y), -float(centre.z));
    Matrix3D::mulInPlace(about, about, rotation);
    about.move(float(centre.x), float(centre.y), float(centre.z));
    rotation = about;
    localRotation = about;
    // A tweened main object's own matrix is not where the tween shows it:
    // its axes are then not carried over to the others.
    if (localMode && !mainOnTween) {
        Matrix3D m, inverse;
        ObjectMatrix3D(mainObject, m);
        inverse = m;
        if (inverse.invert()) {
            Matrix3D world;
            Matrix3D::mulInPlace(world, inverse, rotation);
            Matrix3D::mulInPlace(world, world, m);
            rotation = world;
        }
    }
    for (const ThreeDSaved& s : saved) {
        ThreeDInstance* record = s.object->GetThreeDInstance();
        record->SetActive3DHandle(handleKind);
        record->SetFeedBackPts(startPoint, current);
        if (s.tween)
            Draw3DRotationMotionFeedBack(s);
        else if (localMode && s.object == mainObject)
            record->PreConcat3DMatrix(localRotation);
        else
            record->Concat3DMatrix(rotation, false);
        s.object->Invalidate(CPicObj::kInvalidateSelf);
    }
    ShowStep();
    RedrawDragged();
    view->Refresh3DHandleArea();
}

void ObjectThreeDRotate::Draw3DRotationMotionFeedBack(const ThreeDSaved& s)
{
    if (TweenIs3DNow(s)) {
        // A 3D tween keeps its 2D matrix apart: the record's 3D matrix as
        // the release leaves it.
        SetTweenPreview3D(s, TurnedByTween(s.tween, s.object, angleX, angleY, angleZ, editMultiple));
        return;
    }
    // A tween without 3D: the object's own 2D matrix undone before the
    // placement the stage previews, which holds the in-between's.
    MATRIX own, inverse;
    s.object->GetMatrix(&own);
    Matrix3D next;
    if (MatrixInvert(&own, &inverse))
        next = Lifted3D(inverse);
    Matrix3D::mulInPlace(next, next, TurnedAfterShown(s, tweenTurn));
    s.object->GetThreeDInstance()->SetPreviewHoldsInBetween(true);
    SetTweenPreview3D(s, next);
}

void ObjectThreeDRotate::RevertConvertedTweens()
{
    kestopro::FrameMotion& motion = kestopro::GetFrameMotion();
    for (CPicFrame* tween : convertedTweens) {
        motion.ConvertMotionObject3Dto2D(tween);
        motion.RecalculateMotionObjectFrames(tween);
    }
    convertedTweens.clear();
}

void ObjectThreeDRotate::DragFinished(bool, bool, bool)
{
    if (!mainObject)
        return;
    // Where the last step drew the objects (the edit step redraws where
    // they stand after it).
    RedrawDragged();
    RestoreAll();
    LeaveDrag();
    RevertConvertedTweens();
    if (changed && !rotation.isIdentity()) {
        TransactionDescriptor descriptor(kEdit3DRotation);
        descriptor.SetArguments(2, HistoryAngles(angleX, angleY, angleZ), savedGlobal);
        ThreeDTransaction(view, kKind3DEdit, descriptor, [&] {
            for (const ThreeDSaved& s : saved) {
                ThreeDInstance* record = s.object->GetThreeDInstance();
                if (s.tween) {
                    // The tween takes the turn as a change of its angles; a
                    // two-dimensional one in local mode reads it on the
                    // stage's axes.
                    struct RestoreGlobal {
                        bool was;
                        ~RestoreGlobal() { SetGlobal3D(was); }
                    } restore{savedGlobal};
                    if (localMode && !s.tween3D)
                        SetGlobal3D(true);
                    {
                        // The tween's motion is saved whole (the turn may
                        // also give it 3D).
                        const MotionEditUndo undo(s.tween);
                        ApplyMotion3DAngleChange(s.object, angleX, angleY, angleZ, nullptr, editMultiple);
                    }
                    s.object->Invalidate(CPicObj::kInvalidateSelf);
                    continue;
                }
                if (localMode && s.object == mainObject)
                    record->PreTransform3D(localRotation, editMultiple, false);
                else
                    record->Transform3D(rotation, editMultiple, s.object != mainObject);
                record->Add3DRotationAngle(angleX, angleY, angleZ, editMultiple);
                s.object->Invalidate(CPicObj::kInvalidateSelf);
            }
        });
    }
    caches.Rebuild();
    saved.clear();
    view->Refresh3DHandleArea();
}

void ObjectThreeDRotate::DragAborted(bool undoLiveStep)
{
    if (!undoLiveStep || !mainObject)
        return;
    RedrawDragged();
    RestoreAll();
    LeaveDrag();
    RevertConvertedTweens();
    RedrawDragged();
    caches.Rebuild();
    saved.clear();
    // The handle goes back: where it was dragged to and where it stands
    // again are drawn afresh.
    view->Refresh3DHandleArea();
}

// ---------------------------------------------------------------------------
// Translation

namespace {

// The motion paths of the moved objects' tweens as the move `move` (on the
// tween's own axes when it has 3D, else `worldMove`) would leave them; an
// identity move shows each tween's own path again. The tweens' motions are
// not changed.
void ShowPathsOfMove(CSketchView* view, const std::vector<ThreeDSaved>& saved, const Matrix3D& move,
                     const Matrix3D& worldMove)
{
    for (const ThreeDSaved& s : saved) {
        if (!s.tween)
            continue;
        view->InvalidateMotionObjectPath(s.tween);
        s.tween->UpdateMotionPathForMove(s.tween3D ? move : worldMove);
        s.tween->ShowMotionPathOnStage();
        view->InvalidateMotionObjectPath(s.tween);
    }
}

} // namespace

ObjectThreeDXFormerTranslate::ObjectThreeDXFormerTranslate(CSketchView* v, SPOINT start, CPicObj* object, int kind)
    : ThreeDFormerBase(v, start, object, kind)
{
    if (!mainObject)
        return;
    SaveAll();
    EnterDrag();
    view->SymbolToRoot(&symbolToRoot);
    MATRIX inverse;
    const bool inPlace = !MatrixIsIdentity(&symbolToRoot) && MatrixInvert(&symbolToRoot, &inverse);
    // No arrows (the centre at or behind the eye): nothing to drag along,
    // and the drag does nothing.
    if (view->Get3DTranslatePts(mainObject->GetThreeDInstance(), handlePoints, inPlace ? &inverse : nullptr) == 0)
        handleKind = 0;
    if (inPlace) {
        SPOINT mapped;
        MatrixTransformPoint(&symbolToRoot, &handlePoints[0], &mapped);
        rootOffset = SPOINT{handlePoints[0].x - mapped.x, handlePoints[0].y - mapped.y};
        MatrixTransformPoint(&symbolToRoot, &start, &startPoint);
        startPoint.x += rootOffset.x;
        startPoint.y += rootOffset.y;
    }
}

void ObjectThreeDXFormerTranslate::DragUpdate(SPOINT current, bool, bool, bool)
{
    if (!mainObject || handleKind < 1 || handleKind > 3)
        return;
    // As a turn's step: the old place and the new one drawn afresh.
    RedrawDragged();
    RestoreAll();
    move = Matrix3D();
    if (!MatrixIsIdentity(&symbolToRoot)) {
        SPOINT mapped;
        MatrixTransformPoint(&symbolToRoot, &current, &mapped);
        current = SPOINT{mapped.x + rootOffset.x, mapped.y + rootOffset.y};
    }
    const SPOINT& end = handlePoints[handleKind];
    const SPOINT& projected = handlePoints[0];
    int32_t distance;
    if (end.x == projected.x && end.y == projected.y) {
        distance = current.y - startPoint.y;
    } else {
        const SFIXED axisAngle = PointAngle(&end, &projected);
        const SFIXED dragAngle = PointAngle(&current, &startPoint);
        const int64_t length = PointDistance(&startPoint, &current);
        distance = static_cast<int32_t>(length * _FPCos(dragAngle - axisAngle) / 65536);
    }
    offset[0] = offset[1] = offset[2] = 0;
    if (handleKind == 1) {
        move.move(float(distance), 0, 0);
        offset[0] = distance;
    } else if (handleKind == 2) {
        move.move(0, -float(distance), 0);
        offset[1] = -distance;
    } else {
        move.move(0, 0, -float(distance));
        offset[2] = -distance;
    }
    if (move.isIdentity()) {
        ShowPathsOfMove(view, saved, Matrix3D(), Matrix3D());
        RedrawDragged();
        view->Refresh3DHandleArea();
        return;
    }
    caches.Drop();
    changed = true;
    worldMove = move;
    if (!savedGlobal) {
        Matrix3D m, inverse;
        ObjectMatrix3D(mainObject, m);
        inverse = m;
        if (inverse.invert()) {
            Matrix3D world;
            Matrix3D::mulInPlace(world, inverse, move);
            Matrix3D::mulInPlace(world, world, m);
            move = world;
        }
    }
    // The paths stand where the release leaves them, read from the objects
    // as they stand before the step's preview.
    ShowPathsOfMove(view, saved, move, worldMove);
    for (const ThreeDSaved& s : saved) {
        ThreeDInstance* record = s.object->GetThreeDInstance();
        record->SetActive3DHandle(handleKind);
        record->SetFeedBackPts(startPoint, current);
        if (s.tween)
            Draw3DTranslationMotionFeedBack(s, s.tween3D ? move : worldMove);
        else
            record->Concat3DMatrix(move, true);
        s.object->Invalidate(CPicObj::kInvalidateSelf);
    }
    ShowStep(true);
    RedrawDragged();
    view->Refresh3DHandleArea();
}

void ObjectThreeDXFormerTranslate::Draw3DTranslationMotionFeedBack(const ThreeDSaved& s, const Matrix3D& m)
{
    Matrix3D next;
    if (TweenIs3DNow(s)) {
        // The centre where the tween shows it, moved.
        ThreeDInstance* record = s.object->GetThreeDInstance();
        SPOINT3D centre;
        record->GetCenter3D(centre, true);
        record->SetCenter3D(Moved3D(m, Moved3D(s.betweenMatrix, centre)), false);
        Matrix3D::mulInPlace(next, s.tweenMatrix, m);
    } else {
        // The object's own 2D matrix is undone before the tween's placement.
        MATRIX own, inverse;
        s.object->GetMatrix(&own);
        Matrix3D undo;
        if (MatrixInvert(&own, &inverse))
            undo = Lifted3D(inverse);
        Matrix3D::mulInPlace(next, undo, s.tweenMatrix);
        Matrix3D::mulInPlace(next, next, m);
        // That is where the in-between shows it: the renderer does not
        // take the in-between's matrix a second time.
        s.object->GetThreeDInstance()->SetPreviewHoldsInBetween(true);
    }
    SetTweenPreview3D(s, next);
}

void ObjectThreeDXFormerTranslate::DragFinished(bool, bool, bool)
{
    if (!mainObject)
        return;
    // Where the last step drew the objects (the edit step redraws where
    // they stand after it).
    RedrawDragged();
    RestoreAll();
    LeaveDrag();
    if (changed && !move.isIdentity()) {
        TransactionDescriptor descriptor(kEdit3DTranslation);
        descriptor.SetArguments(2, DescriptorPoint3{offset[0], offset[1], offset[2]}, savedGlobal);
        ThreeDTransaction(view, kKind3DEdit, descriptor, [&] {
            for (const ThreeDSaved& s : saved) {
                if (s.tween) {
                    // A tween without 3D takes the move on the stage's axes;
                    // its frames follow the new position, and so does the
                    // path after an undo or a redo.
                    const MotionEditUndo undo(s.tween);
                    s.object->GetThreeDInstance()->Transform3D(s.tween3D ? move : worldMove, editMultiple, true);
                    kestopro::GetFrameMotion().RecalculateMotionObjectFrames(s.tween);
                } else {
                    s.object->GetThreeDInstance()->Transform3D(move, editMultiple, true);
                }
                s.object->Invalidate(CPicObj::kInvalidateSelf);
            }
        });
    }
    // Each tween's path from its own motion, as the move leaves it (or as
    // it was when nothing was recorded).
    ShowPathsOfMove(view, saved, Matrix3D(), Matrix3D());
    caches.Rebuild();
    saved.clear();
    view->Refresh3DHandleArea();
}

void ObjectThreeDXFormerTranslate::DragAborted(bool undoLiveStep)
{
    if (!undoLiveStep || !mainObject)
        return;
    RedrawDragged();
    RestoreAll();
    LeaveDrag();
    ShowPathsOfMove(view, saved, Matrix3D(), Matrix3D());
    RedrawDragged();
    caches.Rebuild();
    saved.clear();
    // The handle goes back: where it was dragged to and where it stands
    // again are drawn afresh.
    view->Refresh3DHandleArea();
}

// ---------------------------------------------------------------------------
// The centre point

ObjectThreeDXFormerCenter::ObjectThreeDXFormerCenter(CSketchView* v, SPOINT start, CPicObj* object, int kind)
    : ThreeDFormerBase(v, start, object, kind)
{
    if (!mainObject)
        return;
    ThreeDSaved s;
    s.object = mainObject;
    ObjectMatrix3D(mainObject, s.matrix);
    ThreeDInstance* record = mainObject->GetThreeDInstance();
    s.hadCentre = record->HasCenter3D();
    s.centre = record->GetStoredCenter3D();
    saved.push_back(s);
    EnterDrag();
    // The stage frames the objects where they stand: the point's drag
    // previews nothing in their matrices.
    if (stagePlayer)
        stagePlayer->SetInCentreDrag(true);
    record->GetCenter3D(savedCentre, false);
    // At a motion tween's in-between the point is dragged where the
    // in-between shows it, and taken back into the keyframe's placement.
    Matrix3D atKey, shown;
    record->GetAdjustedMatrix3DImpl(atKey, true);
    {
        const CPicFrame::KeyPlacedAtPlayhead placed(mainObject);
        record->GetCenter3D(shownCentre, false);
        record->GetAdjustedMatrix3DImpl(shown, true);
    }
    tween = MotionTweenOf(mainObject);
    flatTween = tween && !kestopro::GetFrameMotion().Has3DMotionProperties(tween);
    savedCentre2D = mainObject->GetStoredCenter();
    if (flatTween && mainObject->IsPlayheadAtAnimationBetweenFrame()) {
        // A tween without 3D draws its target by its own matrix followed
        // by the in-between's, where the handles show the point too.
        shown = TweenPlacementAtPlayhead(mainObject);
        Matrix3D back = atKey;
        if (back.invert())
            Matrix3DApplyPoint(shown, Moved3D(back, savedCentre), shownCentre);
    }
    if (!atKey.nearEqual(shown) && shown.invert()) {
        shownToKey = atKey;
        fromShown = shown;
        carried = true;
    } else {
        shownCentre = savedCentre;
    }
    view->SymbolToRoot(&symbolToRoot);
    if (!MatrixIsIdentity(&symbolToRoot)) {
        SPOINT mapped;
        MatrixTransformPoint(&symbolToRoot, &start, &mapped);
        startPoint = mapped;
    }
}

void ObjectThreeDXFormerCenter::Restore()
{
    RestoreAll();
    if (flatTween && mainObject)
        mainObject->LendCenter(savedCentre2D);
}

void ObjectThreeDXFormerCenter::PathThroughPoint()
{
    if (!tween)
        return;
    // Where the path stood and where it stands now are drawn afresh. Its
    // frames' markers, where the path puts the point at each frame, go with
    // it; the tween's frames are worked out again only when the drag ends.
    view->InvalidateMotionObjectPath(tween);
    tween->UpdateMotionPathFromMotionObject(true, true);
    const unsigned frames = tween->GetTotalMotionObjectFrames();
    for (unsigned u = 0; u < frames; ++u)
        if (CBetweenInfo* record = tween->GetBetweenInfo(u, 0); record && !record->m_invalid)
            record->m_positionMarker = tween->GetFramePositionMarker(u);
    tween->ShowMotionPathOnStage();
    view->InvalidateMotionObjectPath(tween);
}

SPOINT3D ObjectThreeDXFormerCenter::MovedCentre() const
{
    const SPOINT3D moved = Moved3D(move, shownCentre);
    if (!carried)
        return moved;
    SPOINT3D local, back;
    Matrix3DApplyPoint(fromShown, moved, local);
    Matrix3DApplyPoint(shownToKey, local, back);
    return back;
}

void ObjectThreeDXFormerCenter::DragUpdate(SPOINT current, bool, bool, bool ctrl)
{
    if (!mainObject)
        return;
    Restore();
    move = Matrix3D();
    if (!MatrixIsIdentity(&symbolToRoot)) {
        SPOINT mapped;
        MatrixTransformPoint(&symbolToRoot, &current, &mapped);
        current = mapped;
    }
    DoSnapPoint(view, &current);
    const int32_t dx = current.x - startPoint.x, dy = current.y - startPoint.y;
    if (ctrl) {
        move.move(0, 0, float(dx));
        offset[2] = dx;
    } else {
        move.move(float(dx), float(dy), 0);
        offset[0] = dx;
        offset[1] = dy;
    }
    if (move.isIdentity()) {
        PathThroughPoint();
        view->Refresh3DHandleArea();
        return;
    }
    changed = true;
    ThreeDInstance* record = mainObject->GetThreeDInstance();
    SPOINT3D moved = MovedCentre();
    if (flatTween) {
        moved.z = 0;
        mainObject->LendCenter(SPOINT{moved.x, moved.y});
    }
    record->SetCenter3D(moved, false);
    record->SetActive3DHandle(4);
    mainObject->Invalidate(CPicObj::kInvalidateSelf);
    // The live stage's own marks of the point go with it, and so does the
    // motion path, which runs through the point.
    PathThroughPoint();
    view->RefreshSelectionHandles();
    view->Refresh3DHandleArea();
}

void ObjectThreeDXFormerCenter::DragFinished(bool, bool, bool)
{
    if (!mainObject)
        return;
    Restore();
    LeaveDrag();
    // The point the drag showed: on a tween without 3D it stays in the
    // target's plane, so a move in depth alone moves nothing.
    SPOINT3D moved = MovedCentre();
    if (flatTween)
        moved.z = 0;
    const bool moves = moved.x != savedCentre.x || moved.y != savedCentre.y || moved.z != savedCentre.z;
    if (changed && !move.isIdentity() && moves) {
        // The new centre relative to the object's position.
        Matrix3D position;
        mainObject->GetAdjustedMatrix3D(&position, true);
        float px, py, pz;
        position.apply(0, 0, 0, &px, &py, &pz);
        const DescriptorPoint3 relative{int32_t(moved.x - px), int32_t(moved.y - py), int32_t(moved.z - pz)};
        TransactionDescriptor descriptor(kEdit3DCentre);
        descriptor.SetArguments(1, relative);
        const Matrix3D stored = Translation3D(float(moved.x - savedCentre.x), float(moved.y - savedCentre.y),
                                              float(moved.z - savedCentre.z));
        ThreeDTransaction(view, kKind3DEdit, descriptor, [&] { ApplyCenterPointChange(view, mainObject, stored); });
    }
    // The path runs through the point the drag leaves (the old one when
    // nothing was recorded).
    PathThroughPoint();
    saved.clear();
    view->Refresh3DHandleArea();
}

void ObjectThreeDXFormerCenter::DragAborted(bool undoLiveStep)
{
    if (!undoLiveStep || !mainObject)
        return;
    Restore();
    LeaveDrag();
    saved.clear();
    // The stage's marks of the point and the motion path go back with it.
    PathThroughPoint();
    view->RefreshSelectionHandles();
    // The handle goes back: where it was dragged to and where it stands
    // again are drawn afresh.
    view->Refresh3DHandleArea();
}

// ---------------------------------------------------------------------------
// The gesture

ThreeDDragGesture::ThreeDDragGesture(TOOL* tool, CSketchView* view, SPOINT start, CPicObj* object, int kind,
                                     bool rotation)
    : DragGesture(view, tool), cursorId(object ? CursorOfKind(kind) : kCursor3DDirectSelect)
{
    if (kind == 0)
        former = std::make_unique<ObjectThreeDXFormerCenter>(view, start, object, 0);
    else if (rotation)
        former = std::make_unique<ObjectThreeDRotate>(view, start, object, kind);
    else
        former = std::make_unique<ObjectThreeDXFormerTranslate>(view, start, object, kind);
}

void ThreeDDragGesture::DragUpdate(SPOINT current, SPOINT, SPOINT, signed char alt, signed char shift,
                                   signed char ctrl)
{
    former->DragUpdate(current, alt != 0, shift != 0, ctrl != 0);
}

void ThreeDDragGesture::DragFinished(SPOINT, SPOINT, signed char alt, signed char shift, signed char ctrl)
{
    former->DragAborted(false);
    former->DragFinished(alt != 0, shift != 0, ctrl != 0);
}

void ThreeDDragGesture::DragAborted(SPOINT, SPOINT, signed char, signed char, signed char)
{
    former->DragAborted(true);
}

bool ThreeDDragGesture::DragSetCursor(SPOINT, signed char, signed char, signed char)
{
    ks::Cursor::SetCursor(cursorId);
    return true;
}

// ---------------------------------------------------------------------------
// The tools

ThreeDToolBase::~ThreeDToolBase() = default;

void ThreeDToolBase::Activate(signed char activate, signed char a, signed char b, int toolIndex)
{
    if (CSketchView* view = GetActiveSketchView()) {
        view->SetSelected3DObj(nullptr);
        view->SetMode(activate ? viewMode : 0);
        view->SetSelected3DObj(nullptr);
    }
    TOOL::Activate(activate, a, b, toolIndex);
}

void ThreeDToolBase::Tap(CSketchView* view, SPOINT point, signed char, signed char shift, signed char)
{
    DoTap(view, &point, shift != 0, ThreeDShiftSelect());
}

void ThreeDToolBase::DoubleTap(CSketchView* view, SPOINT point, signed char, signed char, signed char)
{
    DeactivateActiveText();
    ApplyDoubleClickCenter(view, point);
}

void ThreeDToolBase::DragStarted(CSketchView* view, SPOINT start, SPOINT, signed char alt, signed char,
                                 signed char)
{
    gesture.reset();
    if (!view)
        return;
    int kind = -1;
    SPOINT p = start;
    CPicObj* object = view->Hit3DHandle(&p, &kind, nullptr, alt != 0);
    if (object && object->GetThreeDInstance() && view->CanApply3D(object))
        gesture = std::make_unique<ThreeDDragGesture>(this, view, start, object, kind, rotation);
}

void ThreeDToolBase::DragUpdate(CSketchView* view, SPOINT current, SPOINT previous, SPOINT start, signed char alt,
                                signed char shift, signed char ctrl)
{
    if (view && gesture)
        gesture->DragUpdate(current, previous, start, alt, shift, ctrl);
}

void ThreeDToolBase::DragFinished(CSketchView*, SPOINT last, SPOINT start, signed char alt, signed char shift,
                                  signed char ctrl)
{
    std::unique_ptr<ThreeDDragGesture> running = std::move(gesture);
    if (running)
        running->DragFinished(last, start, alt, shift, ctrl);
}

void ThreeDToolBase::DragAborted(CSketchView*, SPOINT last, SPOINT start, signed char alt, signed char shift,
                                 signed char ctrl)
{
    std::unique_ptr<ThreeDDragGesture> running = std::move(gesture);
    if (running)
        running->DragAborted(last, start, alt, shift, ctrl);
}

bool ThreeDToolBase::DragSetCursor(CSketchView*, SPOINT point, signed char alt, signed char shift,
                                   signed char ctrl)
{
    return gesture ? gesture->DragSetCursor(point, alt, shift, ctrl) : false;
}

bool ThreeDToolBase::SetCursor(CSketchView* view, SPOINT* point)
{
    unsigned cursor = kCursor3DDirectSelect;
    if (view && point) {
        int kind = -1;
        SPOINT p = *point;
        if (view->Hit3DHandle(&p, &kind, nullptr, false))
            cursor = kind >= 1 && kind <= 3 ? CursorOfKind(kind) : kCursor3DMove;
    }
    ks::Cursor::SetCursor(cursor);
    return true;
}

void ThreeDToolBase::Draw(CDraw* draw)
{
    if (gesture)
        gesture->Draw(draw);
}

bool ThreeDToolBase::PublishAllows3D(CSketchView* view)
{
    CSketchDoc* doc = view ? view->GetDocument() : nullptr;
    if (!doc)
        return true;
    // Unstored settings read as the movie export reads them: the player of
    // the format the document was opened in (the format number is no player
    // version), and that player's script version.
    const int opened = VersionsOf(*doc).GetKsaVersionOpened();
    const int player = CKsaVersion::LookupPlayerVersion(opened);
    const CPublishProfilesDocument& profiles = PublishProfilesOf(*doc);
    const int version = profiles.GetPublishProfileInt(u"Vector", u"Version", player > 0 ? player : opened);
    const int script =
        profiles.GetPublishProfileInt(u"Vector", u"ActionScriptVersion", version < 7 ? 1 : version <= 8 ? 2 : 3);
    if (version >= 10 && script >= 3)
        return true;
    PostPlayerDisableWarning(10, 0, version >= 10, 3, 0, script >= 3,
                             CString(LoadLocalizedText("$$$/IDS_EXPORT_WARNING_THREED=3D Transformation")), true, false,
                             false, true);
    return false;
}

void ThreeDToolBase::HandleDoTapNotOnHandle(CSketchView* view, SPOINT* point, bool shift, bool shiftSelect)
{
    if (!view || !point || !view->GetPage())
        return;
    CSketchViewTarget target;
    target.point = *point;
    view->FindTarget(&target);
    CPicObj* object = target.guide ? nullptr : target.obj;
    int type = kEditChangeSelection3D, kind = kKind3DSelection;
    if (!object) {
        const bool any = view->HasSelection(CSketchView::kSelShapeOrDrawing | CSketchView::kSelObject, false);
        if (!shift && any) {
            type = kEditSelectNone3D;
        } else {
            type = kEditUndefined3D;
            kind = kKind3DNothing;
        }
    }
    TransactionDescriptor descriptor(type);
    if (type == kEditChangeSelection3D)
        descriptor.SetArguments(3, *point, shift, shiftSelect);
    const bool threeD = object && object->GetThreeDInstance() && view->CanApply3D(object);
    ThreeDTransaction(view, kind, descriptor, [&] {
        if (object && shift) {
            const bool select = !object->IsSelected();
            object->Select(select, false);
            if (threeD && select)
                view->SetSelected3DObj(object);
            else if (threeD && view->GetSelected3DObj() == object)
                view->SetSelected3DObj(nullptr);
        } else if (object && !object->IsSelected()) {
            if (shiftSelect)
                view->SelectAll(false, false, true, nullptr, false);
            object->Select(true, false);
            if (threeD)
                view->SetSelected3DObj(object);
        } else if (!object && !shift) {
            view->SelectAll(false, false, true, nullptr, false);
        }
        view->GetPage()->SetSelectionChangedNotificationState();
    });
    view->ClearSelProxy();
}

void ThreeDToolBase::ApplyDoubleClickCenter(CSketchView* view, SPOINT point)
{
    if (!view)
        return;
    int kind = -1;
    SRECT bounds;
    CPicObj* object = view->Hit3DHandle(&point, &kind, &bounds, false);
    if (!object || !(kind == 0 || (kind == 3 && ThreeDGlobal())))
        return;
    SRECT3D box;
    Rect3dSetEmpty(&box);
    for (CPicObj* selected : Selected3DObjects(view)) {
        const SRECT3D b = MotionTweenOf(selected) ? BoundsShownAtPlayhead(selected)
                                                  : selected->GetThreeDInstance()->GetBounds3D();
        if (!Rect3dIsEmpty(&b))
            Rect3DUnion(&box, &b, &box);
    }
    if (Rect3dIsEmpty(&box))
        return;
    SPOINT3D target;
    Rect3DCenter(&box, &target);
    // The stored centre keeps the keyframe's terms.
    const SPOINT3D stored = MotionTweenOf(object) ? ShownToKey(object, target) : target;
    SPOINT3D c;
    object->GetThreeDInstance()->GetCenter3D(c, false);
    const Matrix3D move = Translation3D(float(stored.x - c.x), float(stored.y - c.y), float(stored.z - c.z));
    TransactionDescriptor descriptor(kEdit3DCentre);
    descriptor.SetArguments(1, DescriptorPoint3{target.x, target.y, target.z});
    ThreeDTransaction(view, kKind3DEdit, descriptor, [&] { ApplyCenterPointChange(view, object, move); });
    view->InvalidateDocRect(&bounds, false, false);
    // The handle moved: where it was drawn and where it stands now.
    view->Refresh3DHandleArea();
}

void ThreeDRotate::DoTap(CSketchView* view, SPOINT* point, bool shift, bool shiftSelect)
{
    DeactivateActiveText();
    if (!view || !point)
        return;
    if (!view->GetStagePlayer(false) && !PublishAllows3D(view))
        return;
    int kind = -1;
    SPOINT p = *point;
    if (!view->Hit3DHandle(&p, &kind, nullptr, false))
        HandleDoTapNotOnHandle(view, point, shift, shiftSelect);
    view->SetMode(13);
}

void ThreeDTransform::DoTap(CSketchView* view, SPOINT* point, bool shift, bool shiftSelect)
{
    DeactivateActiveText();
    if (!view || !point)
        return;
    int kind = -1;
    SPOINT p = *point;
    const bool onHandle = view->Hit3DHandle(&p, &kind, nullptr, false) != nullptr;
    if (view->GetStagePlayer(false)) {
        if (!onHandle) {
            HandleDoTapNotOnHandle(view, point, shift, shiftSelect);
            view->SetMode(14);
        }
        return;
    }
    if (!PublishAllows3D(view))
        return;
    if (!onHandle) {
        HandleDoTapNotOnHandle(view, point, shift, shiftSelect);
        view->SetMode(14);
    }
}
