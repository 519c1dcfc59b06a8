// The path of a motion tween span as a stage shape: built from the motion's
// Bezier points and kept in step with them, drawn over the stage with its
// frame markers, and the frame's questions about the path and the keyframe
// groups the timeline shows.
#include "ObjectStore/PicFrame.h"
#include "Geometry/ChangeClock.h"

#include <cmath>
#include <cstdlib>

#include "AnimationCore/src/kesto_authoring/KestoAnimationCore.h"
#include "AnimationCore/src/utilities/TimeUtilities.h"
#include "ObjectStore/DocumentModel.h"
#include "Geometry/BezierCurveList.h"
#include "Geometry/CurveFitShape.h"
#include "Geometry/ShapeMerge.h"
#include "ObjectStore/MotionPathShape.h"
#include "ObjectStore/PicFrameMotionPath_p.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/ThreeDInstance.h"
#include "ObjectStore/StagePlayer.h"
#include "Preferences/KSPreferences.h"
#include "Renderer/Draw.h"
#include "Utility/MasterHandlers.h"

namespace AU = AnimationCore::Utilities;
using KestoMotion::CKestoAnimationCore;
using KestoMotion::Kesto2DPathPoint;

namespace motionpath {

// Both conditions count: a motion with 3D properties whose target has no 3D placement takes the 2D
// route. Where this returns true, callers may use the target's GetThreeDInstance() without another
// test, as FramePositionMarkerOf does.
bool PathIs3D(CKestoAnimationCore* motion, CPicObj* target)
{
    return motion && target && motion->Has3DProperties() && target->GetThreeDInstance();
}

namespace {

// The target's centre in pixels.
void TargetCentrePixels(CPicObj* target, double& x, double& y)
{
    SPOINT centre{0, 0};
    target->GetCenter(&centre);
    x = centre.x / 20.0;
    y = centre.y / 20.0;
}

// Three 3D points (pixels relative to the target's start) moved by the
// target's 3D centre and projected to the stage, in pixels. Without a live
// stage the projection is the plain x and y.
void ProjectMotionPoints(CPicObj* target, const double (&xyz)[9], Kesto2DPathPoint& out)
{
    // The centre stays at zero when the target has no 3D placement, so the points then pass
    // through without an offset.
    SPOINT3D centre{0, 0, 0};
    if (ThreeDInstance* placement = target->GetThreeDInstance())
        placement->GetCenter3D(centre, false);
    SPOINT3D points[3];
    // The centre comes in twips and the points in pixels, 20 twips to the pixel, so the sum is
    // made in pixels and turned back. A point at x = 10 with a centre at 400 twips gives (10 + 20)
    // * 20 = 600 twips. The nine values are three x, y, z groups in the order previous handle,
    // anchor, next handle.
    for (int k = 0; k < 3; ++k)
        points[k] = SPOINT3D{static_cast<SCOORD>((xyz[k * 3] + centre.x / 20.0) * 20.0),
                             static_cast<SCOORD>((xyz[k * 3 + 1] + centre.y / 20.0) * 20.0),
                             static_cast<SCOORD>((xyz[k * 3 + 2] + centre.z / 20.0) * 20.0)};
    SPOINT stage[3];
    // The flat positions go in first because the result of LocateInFront is not looked at: they
    // are what remains when there is no player or a point cannot be placed.
    for (int k = 0; k < 3; ++k)
        stage[k] = SPOINT{points[k].x, points[k].y};
    // A point at or behind the eye has no place on the stage: its flat one.
    if (IStagePlayer* player = target->GetStagePlayer())
        for (int k = 0; k < 3; ++k)
            ThreeDInstance::LocateInFront(player, points[k], &stage[k]);
    out.prevX = stage[0].x / 20.0;
    out.prevY = stage[0].y / 20.0;
    out.anchorX = stage[1].x / 20.0;
    out.anchorY = stage[1].y / 20.0;
    out.nextX = stage[2].x / 20.0;
    out.nextY = stage[2].y / 20.0;
}

} // namespace

// Gives one Bezier point in pixels, but in a space that depends on the route. A 2D point comes
// back as the motion stores it, relative to the target's centre; a 3D point already has the centre
// added and is projected to the stage. Callers that need stage positions in both cases use
// ReadMotionPointOnStage. An index past the last point, or a null motion or target, returns false
// and leaves out untouched.
bool ReadMotionPoint(CKestoAnimationCore* motion, CPicObj* target, unsigned index, Kesto2DPathPoint& out)
{
    if (!motion || !target || index >= motion->GetTotalPathBezierPoints())
        return false;
    if (PathIs3D(motion, target)) {
        double v[9];
        if (!motion->Get3DBezierPointData(index, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8]))
            return false;
        ProjectMotionPoints(target, v, out);
        return true;
    }
    return motion->Get2DBezierPointData(index, out.prevX, out.prevY, out.anchorX, out.anchorY, out.nextX, out.nextY);
}

bool ReadMotionPointOnStage(CKestoAnimationCore* motion, CPicObj* target, unsigned index, Kesto2DPathPoint& out)
{
    if (!ReadMotionPoint(motion, target, index, out))
        return false;
    // The centre is added for 2D points alone. ProjectMotionPoints has already added it to the 3D
    // ones, and a second addition would shift the whole path.
    if (!PathIs3D(motion, target)) {
        double cx = 0, cy = 0;
        TargetCentrePixels(target, cx, cy);
        out.prevX += cx;
        out.prevY += cy;
        out.anchorX += cx;
        out.anchorY += cy;
        out.nextX += cx;
        out.nextY += cy;
    }
    return true;
}

// The tolerance is applied to each axis separately and is exclusive, so a difference of exactly
// kPointTolerance counts as a mismatch.
bool AnchorsMatch(const Kesto2DPathPoint& a, const Kesto2DPathPoint& b)
{
    return std::fabs(a.anchorX - b.anchorX) < kPointTolerance && std::fabs(a.anchorY - b.anchorY) < kPointTolerance;
}

bool PointsMatch(const Kesto2DPathPoint& a, const Kesto2DPathPoint& b)
{
    return AnchorsMatch(a, b) && std::fabs(a.prevX - b.prevX) < kPointTolerance &&
           std::fabs(a.prevY - b.prevY) < kPointTolerance && std::fabs(a.nextX - b.nextX) < kPointTolerance &&
           std::fabs(a.nextY - b.nextY) < kPointTolerance;
}

SHAPE_LINE PathStroke(uint32_t layerColor, uint8_t alpha)
{
    SHAPE_LINE line;
    ShapeEmptyLine(&line);
    line.style = SHAPE_LINE::lineSolid;
    line.thickness = 1;
    line.param1 = 80;
    line.param2 = 80;
    // The top byte of the layer colour is discarded and replaced by the alpha: 0xFF3366CC with
    // alpha 0x80 becomes 0x803366CC.
    line.fill.color.all = (layerColor & 0x00FFFFFFu) | (static_cast<uint32_t>(alpha) << 24);
    return line;
}

// A null frame, or a frame without a layer, gives 0, which DrawMotionPath and PathStroke turn into
// black at the alpha they set.
uint32_t FrameLayerColor(CPicFrame* frame)
{
    CPicLayer* layer = frame ? frame->Layer() : nullptr;
    return layer ? layer->GetLayerColor() : 0;
}

} // namespace motionpath

using namespace motionpath;

namespace {

// The motion's path point on the stage as the path shape's list holds it:
// twips, truncated toward zero.
SPOINT PathTwips(double x, double y)
{
    // The cast drops the fraction and does not round: 1.99 pixels is 39.8 twips and becomes 39,
    // while -1.99 becomes -39. A built path can therefore sit up to almost one twip away from the
    // motion, which is why comparisons use a tolerance.
    return SPOINT{static_cast<SCOORD>(x * 20.0), static_cast<SCOORD>(y * 20.0)};
}

// Whether the path shape still shows the motion's path.
bool PathShapeMatchesMotion(CPicFrame* frame, CKestoAnimationCore* motion, CPicObj* target)
{
    std::vector<Kesto2DPathPoint> current;
    frame->GetMotionPathPointsInOrder(current);
    const unsigned n = motion->GetTotalPathBezierPoints();
    if (current.size() != n)
        return false;
    for (unsigned i = 0; i < n; ++i) {
        Kesto2DPathPoint m;
        // A point that cannot be read is passed over, so it does not by itself cause a rebuild.
        if (!ReadMotionPoint(motion, target, i, m))
            continue;
        if (!PointsMatch(current[i], m))
            return false;
    }
    return true;
}

} // namespace

// Null means that there is no motion data, no path has been built yet, or the stored object does
// not answer as a motion path. Callers have to test for it, since paths are built on demand and
// cleared when the motion has fewer than two points.
CMotionPathShape* CPicFrame::GetMotionPathShape()
{
    if (!m_motionData || !m_motionData->pathShape)
        return nullptr;
    return m_motionData->pathShape->GetMotionPathShape();
}

void CPicFrame::RefreshMotionObjectPath(bool refresh)
{
    if (m_motionData)
        m_motionData->refreshPath = refresh;
}

// A motion with no position change, such as one that just scales or fades, has no path here even
// though the frame is a motion object.
bool CPicFrame::HasAMotionPath()
{
    CKestoAnimationCore* motion = IsMotionObject(true) ? GetAnimationCore() : nullptr;
    return motion && (motion->Has2DPositionChanges() || motion->Has3DPositionChanges());
}

// Brings the path shape in line with the motion, and rebuilds only if something differs. With
// force set, the dragged-move check and the comparison are skipped, but the wait for the stage's
// first refresh still applies. The unnamed last argument has no effect.
void CPicFrame::UpdateMotionPathFromMotionObject(bool force, bool keepSelection, int)
{
    CKestoAnimationCore* motion = IsMotionObject(true) ? GetAnimationCore() : nullptr;
    CPicObj* target = motion ? GetKeyObject() : nullptr;
    if (!target)
        return;
    // 3D points are placed through the live stage: a player that has not
    // refreshed yet leaves the old path until a later rebuild.
    if (motion->Has3DProperties())
        if (IStagePlayer* player = GetStagePlayer(); player && player->FirstRefreshPending())
            return;
    CMotionPathShape* path = GetMotionPathShape();
    if (!force && path) {
        // A path shown for a move being dragged stays until the move ends;
        // it is not the span's own motion's path yet.
        if (path->showsMove)
            return;
        // The cheap count test comes first: a chain of n points has n - 1 curves, so 4 points need
        // 3 curves. Only when the counts agree are the points themselves compared. A shape without
        // a curve list fails here and is rebuilt.
        if (path->shape.bezierList &&
            static_cast<unsigned>(path->shape.bezierList->GetNumCurves()) + 1 == motion->GetTotalPathBezierPoints() &&
            PathShapeMatchesMotion(this, motion, target))
            return;
    }
    BuildMotionPathShape(motion, target, keepSelection);
}

// Rebuilds the shape from nothing while keeping the CMotionPathShape object and its curve list
// alive if they exist. The frame must have motion data, and motion and target must not be null;
// the update method checks this before calling. Control points are gathered in stage twips, drawn
// as cubics through a temporary shape, merged, and then the selection is put back if keepSelection
// asks for it.
void CPicFrame::BuildMotionPathShape(CKestoAnimationCore* motion, CPicObj* target, bool keepSelection)
{
    const bool is3D = PathIs3D(motion, target);
    CMotionObjectFrameData& data = *m_motionData;
    const unsigned n = motion->GetTotalPathBezierPoints();
    CMotionPathShape* path = GetMotionPathShape();
    if (path)
        path->showsMove = false;
    // One point makes no curve, so the old path is dropped and not left showing a motion that no
    // longer moves.
    if (n < 2) {
        ClearMotionPathShape();
        return;
    }
    // The path is drawn from the motion, and no walk of the selection reads
    // it: its rebuild ticks as a reshape, unless the path's own selection
    // comes out changed.
    const bool selectedBefore = path && path->IsSelected();
    changeclock::PlaceOnly placeOnly;
    // Anchor, out, in, anchor, out, ..., in, anchor.
    std::vector<SPOINT> controls;
    // The end points give two controls each and the inner ones three, so n points need 3n - 2
    // places. The reserve is slightly larger than that.
    controls.reserve(3 * n);
    for (unsigned i = 0; i < n; ++i) {
        Kesto2DPathPoint p;
        if (!ReadMotionPointOnStage(motion, target, i, p))
            continue;
        // The first point has no curve before it and the last has none after it, so the handles on
        // those sides are left out.
        if (i != 0)
            controls.push_back(PathTwips(p.prevX, p.prevY));
        controls.push_back(PathTwips(p.anchorX, p.anchorY));
        if (i != n - 1)
            controls.push_back(PathTwips(p.nextX, p.nextY));
    }
    (void)is3D;
    bool wasSelected = false;
    std::vector<unsigned> curveSelection;
    if (!path) {
        data.pathShape = std::make_unique<CMotionPathShape>();
        path = GetMotionPathShape();
    } else {
        // The selection is read now, because the curves it refers to are deleted a few steps
        // below.
        if (keepSelection) {
            wasSelected = path->IsSelected();
            if (path->shape.bezierList)
                path->shape.bezierList->GetSelectedCurvesAndBCPS(curveSelection);
        }
        // The curve list survives (emptied): the curve tools may hold it.
        CBezierCurveList* list = path->shape.bezierList;
        // The list is detached before ShapeFree so that freeing the shape does not take the list
        // with it. After ShapeInit it is emptied, pointed at the renewed shape and attached again;
        // both links, list to shape and shape to list, have to be set.
        path->shape.bezierList = nullptr;
        ShapeFree(&path->shape);
        ShapeInit(&path->shape, nullptr);
        path->ConnectShape();
        if (list) {
            list->DeleteAllBezierCurves();
            list->shape = &path->shape;
            path->shape.bezierList = list;
            changeclock::Tick();
        }
    }
    // An order worked out for the earlier curves would no longer fit. It is dropped here, and
    // again after the list is revalidated below.
    data.curveOrder.reset();
    path->SetParent(target->GetParent());
    SHAPE temporary;
    ShapeInit(&temporary, nullptr);
    path->shape.flags |= 0x24;
    temporary.flags |= 0x24;
    const SHAPE_LINE stroke = PathStroke(FrameLayerColor(this), CMotionPathShape::kUnselectedAlpha);
    // The line index belongs to the temporary shape's table, so the curves have to be added
    // through that same shape.
    const uint16_t line = ShapeFindLine(&temporary, &stroke);
    // Neighbouring curves share an anchor, hence the step of 3 over groups of 4. With 3 points
    // there are 7 controls: curves start at 0 and 3, and 6 stops the loop because 6 + 3 is not
    // below 7. With fewer than 4 controls nothing is added.
    for (size_t k = 0; k + 3 < controls.size(); k += 3) {
        AddCubicPathToShape(&temporary, &path->shape, line, 0, 0, &controls[k], 0);
        if (k == 0)
            if (CBezierCurveList* list = path->shape.bezierList)
                if (CBezierCurveDef* first = list->GetCurrentBezierCurve()) {
                    // The curve list may hold the first curve in either direction. Comparing its
                    // control point 0 with the path's first anchor shows which of its ends is the
                    // start of the motion, and exactly one of the two flags is set accordingly.
                    const SPOINT* a = first->GetCurveBCP(0);
                    const bool atStart = a && a->x == controls[0].x && a->y == controls[0].y;
                    first->startsAtAnchor0 = atStart ? 1 : 0;
                    first->startsAtAnchor3 = atStart ? 0 : 1;
                }
    }
    // The merge has to come before the temporary shape is freed, and before the curve list is
    // revalidated against the finished path shape.
    ShapeMerge(&temporary, &path->shape, 1);
    ShapeFree(&temporary);
    if (CBezierCurveList* list = path->shape.bezierList) {
        list->listFlags |= CBezierCurveList::listKeepUnmatched;
        list->InvalidateCurveList(0);
        list->RevalidateCurveList(0, &path->shape, 0);
        data.curveOrder.reset();
        list->SyncSharedAnchorSelection();
        list->SelectAllCurveSegments(1);
        // The saved selection is put back only if its first entry equals the new number of curves.
        // After a point is added or removed the old indices would refer to other curves, so the
        // selection is then left as set above.
        if (keepSelection && !curveSelection.empty() &&
            curveSelection[0] == static_cast<unsigned>(list->GetNumCurves()))
            list->SetSelectedCurvesAndBCPS(curveSelection);
    }
    if (keepSelection)
        path->Select(wasSelected, true);
    // The controls already contain the target's position, so the path needs no placement of its
    // own. A matrix left from before would move it a second time.
    MatrixIdentity(&path->matrix);
    path->boundsValid = false;
    // The place-only scope is closed first, so that the tick for a changed selection counts as a
    // full change and not as a mere reshape.
    placeOnly.Close();
    if (path->IsSelected() != selectedBefore)
        changeclock::Tick();
    if (CDocumentModel* doc = OwnerModel(); doc && CPicObj::sInvalidateUpdatesZuzorArod)
        doc->GetStagePlayerManager().CacheChangedObjects(this, true);
}

// Answers the origin when the frame has no motion or no key object. FramePositionMarkerOf does the
// same when the motion has no position for that time, so a caller cannot tell these cases from a
// marker that really lies at 0, 0.
SPOINT CPicFrame::GetFramePositionMarker(unsigned index)
{
    CKestoAnimationCore* motion = IsMotionObject(true) ? GetAnimationCore() : nullptr;
    CPicObj* target = motion ? GetKeyObject() : nullptr;
    if (!target)
        return SPOINT{0, 0};
    return FramePositionMarkerOf(motion, target, index);
}

SPOINT CPicFrame::FramePositionMarkerOf(CKestoAnimationCore* motion, CPicObj* target, unsigned index)
{
    const AU::CRationalTime t = MotionTimeOfFrame(index);
    if (PathIs3D(motion, target)) {
        double x = 0, y = 0, z = 0;
        if (!motion->Get3DPosition(t, x, y, z))
            return SPOINT{0, 0};
        SPOINT3D centre{0, 0, 0};
        target->GetThreeDInstance()->GetCenter3D(centre, false);
        // The offset is cut to whole twips before the centre is added: x = -1.99 with a centre at
        // 100 gives -39 + 100 = 61.
        const SPOINT3D point{static_cast<SCOORD>(x * 20.0) + centre.x, static_cast<SCOORD>(y * 20.0) + centre.y,
                             static_cast<SCOORD>(z * 20.0) + centre.z};
        // At or behind the eye it has no place on the stage: its flat one.
        SPOINT stage{point.x, point.y};
        if (IStagePlayer* player = target->GetStagePlayer())
            ThreeDInstance::LocateInFront(player, point, &stage);
        return stage;
    }
    double x = 0, y = 0;
    if (!motion->Get2DPosition(t, x, y))
        return SPOINT{0, 0};
    SPOINT centre{0, 0};
    target->GetCenter(&centre);
    return SPOINT{static_cast<SCOORD>(x * 20.0) + centre.x, static_cast<SCOORD>(y * 20.0) + centre.y};
}

// The undo state is saved before the path is cleared, so that it still holds the old path. The
// between data was derived from that path, so it is deleted and calculated again, with the path
// marked for refresh before the calculation runs.
void CPicFrame::DeleteMotionPath()
{
    CKestoAnimationCore* motion = IsMotionObject(true) ? GetAnimationCore() : nullptr;
    if (!motion)
        return;
    Invalidate(kInvalidateSelf);
    InvalidateFlag(2);
    SaveUndo();
    motion->ClearBezierPath();
    motion->SetHasChanges();
    DeleteBetweenFrameData();
    RefreshMotionObjectPath(true);
    CalcMotionObjectBetween(0, -1);
    DoInvalidateBetween();
}

// ---------------------------------------------------------------------------
// Drawing

void CPicFrame::DrawMotionPath(CDraw* draw)
{
    // Not in previews, nor while only the marked objects of an edit draw.
    if (!draw || draw->viewOptions.preview || draw->drawMarkedOnly)
        return;
    CKestoAnimationCore* motion = IsMotionObject(true) ? GetAnimationCore() : nullptr;
    if (!motion || !(motion->Has2DPositionChanges() || motion->Has3DPositionChanges()))
        return;
    CMotionObjectFrameData& data = *m_motionData;
    // A path is built the first time it is needed for drawing. This happens before the layer test
    // below, so the shape can exist without being drawn. The update may also leave it null, for
    // instance while a 3D stage awaits its first refresh, so path is tested again before the curve
    // is drawn.
    if (!GetMotionPathShape()) {
        data.refreshPath = true;
        UpdateMotionPathFromMotionObject(false, false);
        if (CMotionPathShape* path = GetMotionPathShape())
            path->CalcUpdateSelf();
    }
    CPicLayer* layer = Layer();
    const bool always =
        kestoprocore::KSPreferences::GetProfileInt(u"Settings", u"Always Show Motion Paths", 0) != 0;
    CPicPage* page = layer ? dynamic_cast<CPicPage*>(layer->GetParent()) : nullptr;
    // The layer counts as current either by its own flag or because its page names it as the
    // current one. Other layers show their paths only with the preference switched on.
    const bool current = layer && (layer->IsCurrent() || (page && page->GetCurrentLayer() == layer));
    CPicObj* target = GetKeyObject();
    if ((!always && !current) || !target)
        return;
    SRGB colour;
    // The alpha byte is forced to full, so the markers are opaque whatever the layer colour
    // carries there. Without a layer the colour is opaque black.
    colour.all = layer ? (layer->GetLayerColor() | 0xFF000000u) : 0xFF000000u;
    kestoprocore::toolmanager::ToolManagerHandler* tools = kestoprocore::toolmanager::GetMasterToolManagerHandler();
    const bool subselectActive = tools->TheBezierSelectToolIsActive();
    const bool subselectDrag = subselectActive && tools->TheBezierSelectToolIsInsideDrag();
    const bool gestureDrag = tools->TheGestureIsActive() && tools->TheGestureIsInsideDrag();
    const bool penActive = tools->TheBezierPenToolIsActive();
    CMotionPathShape* path = GetMotionPathShape();
    const bool pathSelected = path && path->IsSelected();

    // Frame markers: every frame up to 100 frames, otherwise about twenty
    // and the last one.
    const int m = static_cast<int>(GetTotalMotionObjectFrames());
    if (!(subselectDrag && gestureDrag) && m > 0) {
        // Integer division sets the spacing: 100 frames give a step of 1, and 250 give 12.
        const int step = m < 101 ? 1 : m / 20;
        for (int t = 0; t < m;) {
            const CBetweenInfo* record = GetBetweenInfo(static_cast<unsigned>(t), 0);
            if (record && !record->m_invalid) {
                const bool positionKey = (record->m_keyframeFlags & 2) != 0;
                // Markers on position keyframes are left out while the path is selected and the
                // subselect or pen tool is active. Markers of the other frames are still drawn.
                if (!(positionKey && (subselectActive || penActive) && pathSelected)) {
                    SPOINT p = record->m_positionMarker;
                    draw->DrawHandle(&p, positionKey ? 130 : 2178, &colour);
                }
            }
            if (t + step > m && t != m - 1)
                t = m - 1 - step;
            t += step;
        }
    }

    // During a subselect drag the curve is not drawn, though the markers above may have been.
    if (!path || subselectDrag)
        return;
    if (gestureDrag && tools->TheGestureGetInsidePicFrame() != this)
        return;
    CDrawState state;
    draw->Save(&state);
    draw->Concat(&path->matrix);
    SHAPE* drawn = &path->shape;
    // While a gesture reshapes this frame's path, its substitute shape is drawn in place of the
    // stored one, under the path's own matrix.
    if (gestureDrag)
        if (CPicShape* substitute = tools->TheGestureGetInsideSubstitutedShape())
            drawn = &substitute->shape;
    SHAPE_LINE stroke = PathStroke(colour.all, pathSelected ? CMotionPathShape::kSelectedAlpha
                                                            : CMotionPathShape::kUnselectedAlpha);
    // The shape was built with the unselected alpha and the layer colour of that moment. Each line
    // is recoloured here, so a change of selection or layer colour shows without a rebuild. This
    // writes into the drawn shape itself.
    for (int i = 0; i < drawn->nLines; ++i)
        drawn->lines[i].fill.color = stroke.fill.color;
    const uint32_t savedColour = draw->layerColor;
    // The draw context's layer colour is put back by hand after the shape is drawn, in addition to
    // the Save and Restore around it.
    draw->layerColor = colour.all;
    draw->DrawShape(drawn, true);
    draw->layerColor = savedColour;
    draw->Restore(&state);
}

// ---------------------------------------------------------------------------
// Keyframe groups and roving keyframes

void CPicFrame::SetKeyframeGroupsVisible(uint32_t mask, bool on)
{
    if (!m_motionData)
        return;
    SaveUndo();
    // Bits outside the mask are kept. With flags 0101, switching on mask 0010 gives 0111, and
    // switching off 0100 gives 0001. The flags must be set before the records are updated, because
    // the update reads them.
    m_motionFlags = on ? (m_motionFlags | mask) : (m_motionFlags & ~mask);
    UpdateMotionObjKeyframeExistsBitfields();
    Invalidate(kInvalidateSelf);
    InvalidateFlag(2);
}

void CPicFrame::SetPositionKeyframesVisible(bool on)
{
    SetKeyframeGroupsVisible(KestoMotion::kMotionGroupPosition, on);
}

void CPicFrame::SetScaleKeyframesVisible(bool on)
{
    SetKeyframeGroupsVisible(KestoMotion::kMotionGroupScale, on);
}

void CPicFrame::SetSkewKeyframesVisible(bool on)
{
    SetKeyframeGroupsVisible(KestoMotion::kMotionGroupSkew, on);
}

void CPicFrame::SetRotationKeyframesVisible(bool on)
{
    SetKeyframeGroupsVisible(KestoMotion::kMotionGroupRotation, on);
}

void CPicFrame::SetColorXformKeyframesVisible(bool on)
{
    SetKeyframeGroupsVisible(KestoMotion::kMotionGroupColorEffect, on);
}

void CPicFrame::SetFilterKeyframesVisible(bool on)
{
    SetKeyframeGroupsVisible(KestoMotion::kMotionGroupFilters, on);
}

bool CPicFrame::GetPositionKeyframesVisible() const
{
    // Without motion data the answer is false, whatever bits are left in m_motionFlags. The other
    // group queries work the same way.
    return m_motionData && (m_motionFlags & KestoMotion::kMotionGroupPosition) != 0;
}

bool CPicFrame::GetScaleKeyframesVisible() const
{
    return m_motionData && (m_motionFlags & KestoMotion::kMotionGroupScale) != 0;
}

bool CPicFrame::GetSkewKeyframesVisible() const
{
    return m_motionData && (m_motionFlags & KestoMotion::kMotionGroupSkew) != 0;
}

bool CPicFrame::GetRotationKeyframesVisible() const
{
    return m_motionData && (m_motionFlags & KestoMotion::kMotionGroupRotation) != 0;
}

bool CPicFrame::GetColorXformKeyframesVisible() const
{
    return m_motionData && (m_motionFlags & KestoMotion::kMotionGroupColorEffect) != 0;
}

bool CPicFrame::GetFilterKeyframesVisible() const
{
    return m_motionData && (m_motionFlags & KestoMotion::kMotionGroupFilters) != 0;
}

// Recalculates the keyframe bits of the between records from the motion and the visible groups.
// Each record's flags are overwritten, not merged, so a group that has been switched off does not
// linger. DrawMotionPath reads these same flags to choose and filter its markers. Without a motion
// or between records nothing happens.
void CPicFrame::UpdateMotionObjKeyframeExistsBitfields()
{
    CKestoAnimationCore* motion = m_motionData ? m_motionData->motion.get() : nullptr;
    if (!motion || m_betweenCount <= 0)
        return;
    const int m = static_cast<int>(AU::GetTotalFramesForDuration(motion->GetDuration()));
    // The loop starts at 1, so the flags of frame 0 are left as they are.
    for (int i = 1; i < m; ++i) {
        CBetweenInfo* record = GetBetweenInfo(static_cast<unsigned>(i), 0);
        if (!record)
            continue;
        record->m_keyframeFlags =
            motionpath::KeyframeBitsAt(motion, m_motionFlags, MotionTimeOfFrame(static_cast<unsigned>(i)));
    }
}

// Tells whether all inner path points have the given status; the two ends are not looked at. With
// 4 points, 1 and 2 are checked. With 2 points or fewer there is nothing to check, so the answer
// is true for either value of roving.
bool CPicFrame::GetAllMotionPathKeyframesRovingStatus(bool roving)
{
    CKestoAnimationCore* motion = IsMotionObject(true) ? GetAnimationCore() : nullptr;
    if (!motion)
        return false;
    const unsigned n = motion->GetTotalPathBezierPoints();
    // Written as i + 1 < n because n is unsigned: with no points, n - 1 would wrap to a huge
    // number and the loop would run.
    for (unsigned i = 1; i + 1 < n; ++i)
        if (motion->GetPathKeyframeRovingStatus(i) != roving)
            return false;
    return true;
}

void CPicFrame::SetMotionPathKeyframesRovingStatus(bool roving)
{
    SaveUndo();
    if (CKestoAnimationCore* motion = IsMotionObject(true) ? GetAnimationCore() : nullptr)
        motion->SetPathKeyframesRovingStatus(roving);
    // The frames are recalculated after the status is set, so that they follow the new roving
    // state.
    RecalculateMotionObjectFrames(false);
}
