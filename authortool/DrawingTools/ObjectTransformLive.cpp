// The transform drags on a live stage: the view's stage player shows the
// drag while it runs and the document changes once, at the release. Also
// the saving of 3D placements at the start of a drag.
#include <algorithm>

#include "SketchView/SketchView.h"
#include "DrawingTools/ObjectDistort.h"
#include "DrawingTools/ObjectEnvelope.h"
#include "DrawingTools/ObjectTransform.h"
#include "Geometry/FMatrix.h"
#include "ObjectStore/PicObj.h"
#include "ObjectStore/PicShape.h"
#include "ObjectStore/StagePlayer.h"
#include "Renderer/Draw.h"

namespace {

SPOINT LiveMapped(const MATRIX& m, SPOINT p)
{
    SPOINT out;
    MatrixTransformPoint(&m, &p, &out);
    return out;
}

// The bounds the player gets at the start: the one object's raw bounds, or
// the selection proxy's.
SRECT LiveStartBounds(CSketchView* view, CPicObj* single)
{
    // Emptied first, so the result is defined whatever the proxy query leaves in it.
    SRECT r;
    RectSetEmpty(&r);
    if (single) {
        CPicBounds raw;
        single->GetRawBounds(&raw);
        r = raw.m_rect;
    } else {
        view->GetSelProxyBounds(&r);
    }
    return r;
}

// The Draw overrides of the scaler, skewer, distorter and enveloper come here and ignore the CDraw
// they are given, so without a player, or while there is no snap point, they draw nothing.
void LiveDrawSnapPoint(IStagePlayer* player, const ObjectXFormer& former)
{
    if (player && former.HasSnapPoint()) {
        const SPOINT at = former.GetSnapPoint();
        player->DrawSnapPoint(&at, former.SnapPointHot());
    }
}

} // namespace

// saved gets one entry per object in the same order, so index i pairs the two lists. savedTween
// gets an entry only where a tween matrix was found, so its indexes do not follow the objects; the
// return value is its length. With three objects of which only the second has a tween, saved holds
// 3 matrices, savedTween holds 1 and the result is 1.
int SaveOriginalMatrix3D(const std::vector<CPicObj*>& objects, std::vector<Matrix3D>& saved,
                         std::vector<Matrix3D>& savedTween)
{
    saved.clear();
    savedTween.clear();
    int tweened = 0;
    for (CPicObj* object : objects) {
        Matrix3D m;
        object->GetMatrix3D(&m);
        saved.push_back(m);
        Matrix3D tween;
        if (object->BelongsTo3DMotionObject() && object->GetAnimationXForm3DMatrix(&tween, 0, true, true)) {
            savedTween.push_back(tween);
            ++tweened;
        }
    }
    return tweened;
}

// Pairs objects and placements by index, so the objects must come in the order they had when
// SaveOriginalMatrix3D ran. If the lists differ in length only the common part is restored: with 3
// objects and 2 placements the third object keeps what it has.
void RestoreOriginalMatrix3D(const std::vector<CPicObj*>& objects, const std::vector<Matrix3D>& saved)
{
    const size_t n = std::min(objects.size(), saved.size());
    for (size_t i = 0; i < n; ++i)
        objects[i]->SetMatrix3D(saved[i], true);
}

// ---------------------------------------------------------------------------
// What the three box transformers share on a live stage

StagePlayerXFormerLink::StagePlayerXFormerLink(CSketchView* view)
{
    // A null player is how the live transformers know that there is no stage to show on. The
    // object list is gathered once here, and the same list goes to the calls that start and end
    // the player's drag.
    player = view ? view->GetStagePlayer(false) : nullptr;
    if (player)
        player->CollectSelectedObjects(view, objects, 0);
}

// Places the dragged objects on the stage in one of three ways: by 3D matrix, by letting the
// object drag itself, or by 2D matrix. The 3D and 2D ways start from the saved placement or the
// object's own matrix, not from what the player showed last, so successive updates do not add up.
void StagePlayerXFormerLink::ShowOnStage(CSketchView* view, const MATRIX& proxyMatrix, const MATRIX& stageMatrix,
                                         const MATRIX& inverseStart, const MATRIX& pure, SPOINT pivot,
                                         const std::vector<Matrix3D>& saved3D,
                                         const std::vector<CPicObj*>& objects3D, bool moveSelf)
{
    if (!player || !view)
        return;
    player->SetMatrix(proxyMatrix);
    const bool multiple = view->EditMultiple();
    for (CPicObj* object : objects) {
        // The position in objects3D doubles as the index into saved3D, so the two lists must keep
        // the same order. An object listed there that has no 3D matrix now falls through to the 2D
        // ways below.
        const auto at = std::find(objects3D.begin(), objects3D.end(), object);
        if (at != objects3D.end() && object->HasMatrix3D()) {
            // Its placement at the start, then the drag's own matrix about
            // the pivot as the player projects it.
            const size_t i = static_cast<size_t>(at - objects3D.begin());
            // The call below takes pointers, so it gets copies made for this object; the next
            // object in the loop needs pure and pivot unchanged.
            MATRIX m = pure;
            SPOINT p = pivot;
            MATRIX placed;
            GetTransformMatrix(player, object, &m, &p, &placed, view->ActiveFrame());
            Matrix3D shown;
            Matrix3D::mulInPlace(shown, i < saved3D.size() ? saved3D[i] : Matrix3D(), Matrix3D(placed));
            player->UpdateTransform3D(object, shown);
            continue;
        }
        // The rotation asks for this way; ShowScaledOnStage passes false, so scaled and skewed
        // objects get a computed matrix instead.
        if (moveSelf) {
            MATRIX m = stageMatrix;
            object->DragSelf(player, &m, true);
            continue;
        }
        // The animation's matrix is used only when a single frame is edited and the object belongs
        // to a new animation span. In the other cases, and also when that query fails, GetMatrix
        // fills own, so it is set on both paths.
        MATRIX own;
        if (multiple || !object->BelongsToNewAnimationSpan() || !object->GetAnimationXFormMatrix(&own, 0, true, true))
            object->GetMatrix(&own);
        MATRIX placed;
        // The object's own matrix comes first and the drag second, the order the callers use for
        // the start matrix too. Swapped, the drag would act in the object's space instead of the
        // stage's.
        MatrixConcat(&own, &stageMatrix, &placed);
        player->UpdateTransform(object, placed);
        player->UpdateChildTransforms(object, inverseStart, proxyMatrix);
    }
}

// Uses player without testing it, so the caller must have done so, as the DragUpdate methods of
// the scaler and skewer do. A single object gets the very matrix that the proxy gets; several
// objects go through ShowOnStage, where each is placed from its own matrix.
void StagePlayerXFormerLink::ShowScaledOnStage(CSketchView* view, CPicObj* single, const MATRIX& start,
                                               const MATRIX& stageMatrix, const MATRIX& inverseStart,
                                               const MATRIX& pure, SPOINT pivot, const std::vector<Matrix3D>& saved3D,
                                               const std::vector<CPicObj*>& objects3D)
{
    MATRIX shown;
    MatrixConcat(&start, &stageMatrix, &shown);
    if (single) {
        player->SetMatrix(shown);
        player->UpdateTransform(single, shown);
        return;
    }
    ShowOnStage(view, shown, stageMatrix, inverseStart, pure, pivot, saved3D, objects3D, false);
}

// The flag lets this be called twice: the first call sends mode 0 and clears it, the second sends
// nothing.
void StagePlayerXFormerLink::LeavePlayerDrag()
{
    if (player && inPlayerDrag) {
        player->SetInTransformDrag(0, objects);
        inPlayerDrag = false;
    }
}

// ---------------------------------------------------------------------------
// Rotation

StagePlayerObjectTransformer::StagePlayerObjectTransformer(CSketchView* v, SPOINT transform, SPOINT opposite,
                                                           SPOINT press, SPOINT handleAt, int t, int h)
    : ObjectTransformer(v, transform, opposite, press, handleAt, t, h), StagePlayerXFormerLink(v)
{
    // Without a player the constructor stops before it touches liveApply, and the drag runs as the
    // base class alone does it.
    if (!player)
        return;
    liveApply = false;
    // Rotation enters the drag through SetInDrag, not SetInTransformDrag like the other
    // transformers here, so it must also leave through SetInDrag, as DragAborted does.
    player->SetInDrag(true, objects);
    inPlayerDrag = true;
    player->SetProxyBounds(LiveStartBounds(view, singleObject));
}

void StagePlayerObjectTransformer::DragUpdate(SPOINT point, bool alt, bool shift, bool ctrl)
{
    // The base class may turn an update down. A count that has not moved means there is no new
    // matrix to show, and the stage is left as it is.
    const int before = acceptedUpdates;
    ObjectTransformer::DragUpdate(point, alt, shift, ctrl);
    if (!player || acceptedUpdates == before)
        return;
    // With several objects there is no single object matrix to start from, so the proxy's matrix
    // takes its place.
    MATRIX start = startMatrix;
    if (!singleObject)
        view->GetSelProxyMat(&start);
    MATRIX shown;
    MatrixConcat(&start, &stageMatrix, &shown);
    ShowOnStage(view, shown, stageMatrix, inverseStart, pureMatrix, pivotPoint, saved3D, objects3D, true);
}

void StagePlayerObjectTransformer::DragAborted(bool undoLiveStep)
{
    // The player is out of its drag before the base class reacts to the abort, and the cleared
    // flag keeps a second abort from ending the drag again.
    if (player && inPlayerDrag) {
        player->SetInDrag(false, objects);
        inPlayerDrag = false;
    }
    SelectionXFormer::DragAborted(undoLiveStep);
}

// ---------------------------------------------------------------------------
// Scaling

StagePlayerObjectScaler::StagePlayerObjectScaler(CSketchView* v, SPOINT transform, SPOINT opposite, SPOINT press,
                                                 SPOINT handleAt, int t, int h)
    : ObjectScaler(v, transform, opposite, press, handleAt, t, h), StagePlayerXFormerLink(v)
{
    if (!player)
        return;
    liveApply = false;
    // Scaling and skewing both use mode 1; the distorter uses 2, the enveloper 4, and 0 ends the
    // drag.
    player->SetInTransformDrag(1, objects);
    inPlayerDrag = true;
    player->SetProxyBounds(LiveStartBounds(view, singleObject));
}

void StagePlayerObjectScaler::DragUpdate(SPOINT point, bool alt, bool shift, bool ctrl)
{
    const int before = acceptedUpdates;
    ObjectScaler::DragUpdate(point, alt, shift, ctrl);
    // While a distorter is at work it shows its own result, so the scale matrices must not be put
    // over it.
    if (!player || Distorting() || acceptedUpdates == before)
        return;
    ShowScaledOnStage(view, singleObject, startMatrix, stageMatrix, inverseStart, pureMatrix, pivotPoint, saved3D,
                      objects3D);
}

void StagePlayerObjectScaler::DragFinished(bool alt, bool shift, bool ctrl)
{
    // Read before the base call, so the cleanup below goes by the state at the release, whatever
    // that call does to it.
    const bool distorted = Distorting();
    ObjectScaler::DragFinished(alt, shift, ctrl);
    if (distorted) {
        DropDistorter();
        if (player) {
            player->SetInTransformDrag(0, objects);
            inPlayerDrag = false;
        }
        if (view)
            view->Invalidate3DChildren(objects2D, objects3D, true, true);
    }
}

void StagePlayerObjectScaler::DragAborted(bool undoLiveStep)
{
    if (Distorting()) {
        // The base class goes first and mode 0 is sent after it, so a distorter that puts the
        // player back to mode 1 on its way out cannot override the 0. With undoLiveStep false the
        // mode is not touched here, and the scaling can go on.
        ObjectScaler::DragAborted(undoLiveStep);
        // A cancel ends the whole drag, not only the distortion.
        if (undoLiveStep && player) {
            player->SetInTransformDrag(0, objects);
            inPlayerDrag = false;
        }
        return;
    }
    LeavePlayerDrag();
    ObjectScaler::DragAborted(undoLiveStep);
}

void StagePlayerObjectScaler::Draw(CDraw*) { LiveDrawSnapPoint(player, *this); }

std::unique_ptr<ObjectXFormer> StagePlayerObjectScaler::CreateDistorter()
{
    // Renumbers the scaler's handle for the distorter: 0 and 3 change places, as do 1 and 2, and 4
    // and 6, while 5 and 7 stay. Handle 1 is thus passed on as 2. A handle outside 0 to 7 goes
    // through unchanged, so the table is not read past its ends.
    static constexpr int kDistortHandle[8] = {3, 2, 1, 0, 6, 5, 4, 7};
    const int h = handle >= 0 && handle < 8 ? kDistortHandle[handle] : handle;
    return std::make_unique<StagePlayerObjectDistorter>(view, pressPoint, handlePoint, type, h, &objects);
}

// ---------------------------------------------------------------------------
// Skewing

StagePlayerObjectSkewer::StagePlayerObjectSkewer(CSketchView* v, SPOINT transform, SPOINT opposite, SPOINT press,
                                                 SPOINT handleAt, int t, int h)
    : ObjectSkewer(v, transform, opposite, press, handleAt, t, h), StagePlayerXFormerLink(v)
{
    if (!player)
        return;
    liveApply = false;
    player->SetInTransformDrag(1, objects);
    inPlayerDrag = true;
    SRECT r = LiveStartBounds(view, singleObject);
    // The proxy of a multiple selection may be out of date, so it is rebuilt when it does not
    // validate, and its bounds are then read again over the first reading.
    if (!singleObject) {
        if (!view->ValidateSelProxy())
            view->RebuildSelProxy();
        view->GetSelProxyBounds(&r);
    }
    player->SetProxyBounds(r);
}

void StagePlayerObjectSkewer::DragUpdate(SPOINT point, bool alt, bool shift, bool ctrl)
{
    const int before = acceptedUpdates;
    ObjectSkewer::DragUpdate(point, alt, shift, ctrl);
    if (!player || acceptedUpdates == before)
        return;
    ShowScaledOnStage(view, singleObject, startMatrix, stageMatrix, inverseStart, pureMatrix, pivotPoint, saved3D,
                      objects3D);
}

void StagePlayerObjectSkewer::DragFinished(bool alt, bool shift, bool ctrl)
{
    ObjectSkewer::DragFinished(alt, shift, ctrl);
}

void StagePlayerObjectSkewer::DragAborted(bool undoLiveStep)
{
    LeavePlayerDrag();
    ObjectSkewer::DragAborted(undoLiveStep);
}

void StagePlayerObjectSkewer::Draw(CDraw*) { LiveDrawSnapPoint(player, *this); }

// ---------------------------------------------------------------------------
// Distortion

StagePlayerObjectDistorter::StagePlayerObjectDistorter(CSketchView* v, SPOINT press, SPOINT handleAt, int t, int h,
                                                       const std::vector<CPicObj*>* scalerObjects)
    : ObjectDistorter(v, press, handleAt, t, h)
{
    player = view ? view->GetStagePlayer(false) : nullptr;
    if (!player)
        return;
    // Remembers whether a scale drag was under way, which decides where DragAborted returns the
    // player. In that case the scaler's list is copied rather than collected again, so both work
    // on the same objects.
    fromScaler = scalerObjects != nullptr;
    if (scalerObjects)
        objects = *scalerObjects;
    else
        player->CollectSelectedObjects(view, objects, 0);
    player->SetInTransformDrag(2, objects);
    inPlayerDrag = true;
    liveApply = false;
}

void StagePlayerObjectDistorter::DragUpdate(SPOINT point, bool alt, bool shift, bool ctrl)
{
    const int before = updateCount;
    ObjectDistorter::DragUpdate(point, alt, shift, ctrl);
    if (!player || updateCount == before)
        return;
    // Maps the four starting corners through the distortion and grows the bounds from empty to
    // hold them. This has to happen before the loop further down moves the same points into the
    // selection's own coordinates.
    SPOINT preview[4];
    SRECT shownBounds;
    RectSetEmpty(&shownBounds);
    for (int i = 0; i < 4; ++i) {
        FMatrixTransformPoint(&distortion, &start[i], &preview[i]);
        RectUnionPoint(&preview[i], &shownBounds);
    }
    // The distortion in the selection's own coordinates: M, the
    // distortion, M inverted.
    FMATRIX toView, fromView, total;
    // The fixed-point matrices are converted first because the distortion is an FMATRIX and the
    // product has to be formed in that type.
    FixedMatToQX(&matrix, &toView);
    FixedMatToQX(&inverse, &fromView);
    FMatrixConcat(&toView, &distortion, &total);
    FMatrixConcat(&total, &fromView, &total);
    player->SetDistortMatrixAndBounds(&total, &shownBounds, singleObject);
    player->QXP_DoPlay();
    // The player has its matrix and bounds by now; the view keeps proxy corners in the selection's
    // own coordinates, so the preview points are taken back through the inverse in place.
    for (SPOINT& p : preview)
        p = LiveMapped(inverse, p);
    view->SetProxyDistortPoints(preview);
    if (singleObject && singleObject->GetMultiPicObj())
        singleObject->SetProxyEnvelopePoints(preview, false);
}

void StagePlayerObjectDistorter::DragAborted(bool rebuild)
{
    // Mode 1 hands the drag back to the scaler, so the flag stays set; a distortion started on its
    // own goes to mode 0 and clears it.
    if (player && inPlayerDrag) {
        // Back to the scale drag it came from, or out of the drag.
        player->SetInTransformDrag(fromScaler ? 1 : 0, objects);
        inPlayerDrag = fromScaler;
    }
    if (!rebuild || !view)
        return;
    // The rebuild comes first, so that it cannot overwrite the corners put back after it.
    view->RebuildSelProxy();
    // The view's corners as they were before the drag.
    if (hadPoints)
        view->SetProxyDistortPoints(startLocal);
}

void StagePlayerObjectDistorter::Draw(CDraw*) { LiveDrawSnapPoint(player, *this); }

// ---------------------------------------------------------------------------
// Envelope

StagePlayerObjectEnveloper::StagePlayerObjectEnveloper(IStagePlayer* p, CSketchView* v, SPOINT press,
                                                       SPOINT handleAt, int t, int h)
    : ObjectEnveloper(v, press, handleAt, t, h), player(p)
{
    // The player is handed in by the caller here instead of being asked from the view, so both are
    // tested before the drag begins.
    if (!player || !view)
        return;
    player->CollectSelectedObjects(view, objects, 0);
    player->SetInTransformDrag(4, objects);
    inPlayerDrag = true;
}

void StagePlayerObjectEnveloper::DragUpdate(SPOINT point, bool alt, bool, bool ctrl)
{
    const int before = updateCount;
    // Shift has no effect on an envelope drag: the parameter is unnamed and the base class is
    // given false.
    ObjectEnveloper::DragUpdate(point, alt, false, ctrl);
    if (!player || updateCount == before)
        return;
    // The 25 envelope points are kept in two spaces. mapped holds them in the selection's own
    // coordinates for the player and the view, while domain is the extent of the points before
    // that mapping.
    SPOINT mapped[25];
    SRECT domain;
    RectSetEmpty(&domain);
    for (int i = 0; i < 25; ++i) {
        mapped[i] = LiveMapped(inverse, points[i]);
        RectUnionPoint(&points[i], &domain);
    }
    player->SetEnvelopePointsAndDomain(mapped, &bounds, &domain, singleObject);
    player->QXP_DoPlay();
    view->SetProxyEnvelopePoints(mapped);
    if (singleObject && singleObject->GetMultiPicObj())
        singleObject->SetProxyEnvelopePoints(mapped, true);
}

void StagePlayerObjectEnveloper::DragFinished(bool alt, bool shift, bool ctrl)
{
    // The base class finishes while the player is still in its drag; only then is mode 0 sent.
    ObjectEnveloper::DragFinished(alt, shift, ctrl);
    if (player && inPlayerDrag) {
        player->SetInTransformDrag(0, objects);
        inPlayerDrag = false;
    }
}

void StagePlayerObjectEnveloper::DragAborted(bool rebuild)
{
    if (player && inPlayerDrag) {
        player->SetInTransformDrag(0, objects);
        inPlayerDrag = false;
    }
    if (rebuild && view)
        view->RebuildSelProxy();
}

void StagePlayerObjectEnveloper::Draw(CDraw*) { LiveDrawSnapPoint(player, *this); }

void StagePlayerObjectEnveloper::RestoreViewState()
{
    // Applies the undo item directly when one is held; without one the view is left alone.
    if (undoItem)
        undoItem->Apply();
}
