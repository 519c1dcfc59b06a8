// What lies under a point of the page: ruler and scale-9 guides, the text
// being edited, then the objects of the searchable layers from the top
// layer down and, within a frame, from the front to the back before the
// frame's own drawing; motion paths of motion tween spans where they show.
#include "SketchView/SketchView.h"

#include "AppFramework/SketchDoc.h"
#include "DrawingAssistant/Assistant.h"
#include "Geometry/ShapeHitTest.h"
#include "ObjectStore/DrawContext.h"
#include "ObjectStore/GuideLine.h"
#include "ObjectStore/MotionPathShape.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicText.h"
#include "ObjectStore/PicVeldsparText.h"
#include "ObjectStore/PicSymbol.h"
#include "ObjectStore/PicShape.h"
#include "Preferences/KSPreferences.h"
#include "nubraui/ui/Input.h"

namespace {

// Whether a motion tween span's path may be hit from this view: the frame
// is a motion tween span, and its layer is the page's current one (any
// layer while "Always Show Motion Paths" is on; none while playing).
bool MotionPathShows(CSketchView* view, const CSketchViewTarget* target, CPicFrame* frame)
{
    if (!view || !target || !frame || !target->motionPaths || !frame->IsMotionObject())
        return false;
    if (view->Playing())
        return false;
    if (kestoprocore::KSPreferences::GetProfileInt(u"Settings", u"Always Show Motion Paths", 0) != 0)
        return true;
    CPicLayer* current = view->ActiveLayer();
    return current && frame->Layer() == current;
}

// The shape part of `object` under the hit point; the point is left as it
// was. True when a contour or an edge was hit.
bool HitShapePart(CPicShape* object, SHAPE_HIT& hit, CSketchViewTarget* target)
{
    const MATRIX saved = hit.mat;
    MatrixInvert(&object->matrix, &hit.mat);
    hit.hitContour = nullptr;
    hit.hitEdge = nullptr;
    hit.hitVertex = nullptr;
    ShapeHitTest(&object->shape, &hit);
    hit.mat = saved;
    if (!hit.hitContour && !hit.hitEdge)
        return false;
    target->shapeObj = object;
    target->shape = &object->shape;
    target->contour = hit.hitContour;
    target->edge = hit.hitEdge;
    target->vertex = hit.hitVertex;
    return true;
}

// The path shape of a motion tween span, where it shows: the target
// becomes the path shape, marked as on a motion path.
bool HitTestOnMotionObjectPathHelper(CSketchView* view, CSketchViewTarget* target, CPicFrame* frame,
                                     CPicHitTest&, SHAPE_HIT& hit)
{
    if (!MotionPathShows(view, target, frame))
        return false;
    CMotionPathShape* path = frame->GetMotionPathShape();
    if (!path || !HitShapePart(path, hit, target))
        return false;
    target->obj = path;
    target->onMotionPath = true;
    return true;
}

bool IsDrawingObjectKind(CPicObj* object)
{
    return object->GetObjectBits() != 0 || object->GetMultiPicObj();
}

} // namespace

int32_t CSketchView::DragErr() const
{
    return gAssistant.ConnectErr() * m_pixelSize;
}

int32_t CSketchView::HitMinErr() const
{
    return gAssistant.hitMin * m_pixelSize;
}

int32_t CSketchView::HitMaxErr() const
{
    return gAssistant.hitMax * m_pixelSize;
}

int32_t CSketchView::HitHandleErr() const
{
    return gAssistant.hitHandle * m_pixelSize;
}

bool CSketchView::MotionPathHittable(CSketchViewTarget* target, CPicFrame* frame)
{
    return MotionPathShows(this, target, frame);
}

bool CSketchView::FindTarget(CSketchViewTarget* target)
{
    if (!target)
        return false;
    target->obj = nullptr;
    target->inTween = false;
    target->onMotionPath = false;
    target->guide = nullptr;
    target->shapeObj = nullptr;
    target->shape = nullptr;
    target->contour = nullptr;
    target->edge = nullptr;
    target->vertex = nullptr;
    target->frameNum = 0;

    const int32_t maxErr = HitMaxErr();
    CPicPage* viewPage = PageObj();
    CSketchDoc* doc = GetDocument();
    // Guides lie over everything while they show and are not locked.
    if (viewPage && doc && doc->GetGuidesVisible() && !doc->GetGuidesLocked()) {
        target->guide = viewPage->FindGuide(target->point, maxErr);
        if (target->guide)
            return true;
    }
    if (viewPage && IsSymbolMode() && !InSymbolInPlaceOnPage()) {
        target->guide = viewPage->FindScale9Guide(target->point, maxErr);
        if (target->guide)
            return true;
    }

    const bool outlineView = GetDrawMode() == kDrawOutlines;
    CPicHitTest probe;
    probe.point = target->point;
    probe.tolerance = HitMinErr();
    probe.tolerance2 = maxErr;
    probe.outlinesOnly = outlineView;
    probe.frame = m_activeFrame;
    probe.hitHandles = (target->primitiveHandles & 1) != 0;
    // The live stage answers for the objects it draws only while the view
    // draws through it; a view the renderer draws (one turned off the stage
    // too) is tested as it shows.
    probe.stagePlayer = GetUseZuzorArod() && DrawsOnStage() ? GetStagePlayer(false) : nullptr;
    probe.colour = target->colorOut;
    probe.colourFound = &target->colorFound;
    // Clips placed in 3D inside a clip edited in place are projected through
    // its placement on the page.
    const HitsPlacedThrough inPlace(GetInPlaceMatrix());

    SHAPE_HIT hit{};
    MatrixIdentity(&hit.mat);
    hit.point = target->point;
    hit.tolerance = maxErr;
    hit.minTolerance = HitMinErr();
    hit.outlinesOnly = outlineView ? 1 : 0;

    // A rich text is edited flat (the editor sets its placement in depth
    // aside): it is hit where the editor shows it.
    auto editedHit = [&](CPicObj* text) {
        if (target->textByBounds && text->IsPicText())
            return static_cast<CPicText*>(text)->HitTestText(&probe, true);
        if (text->IsPicVeldsparText())
            return static_cast<CPicVeldsparText*>(text)->HitTestEdited(&probe);
        return text->HitTest(&probe);
    };
    if (CPicObj* text = ActiveText(); text && editedHit(text)) {
        target->obj = text;
        target->frameNum = m_activeFrame;
        return true;
    }

    int options = CViewParentIter::kReverse;
    if (target->lockedLayers == 1)
        options |= CViewParentIter::kVisibleLayers;
    if (target->betweenFrames)
        options |= CViewParentIter::kAllSpanFrames;
    CViewParentIter iter(this, options, target->page);
    for (;;) {
        CPicShape* item = iter.NextFrame();
        if (!item)
            return false;
        const int index = iter.VisitedIndex();
        CPicFrame* key = item->IsPicFrame() ? static_cast<CPicFrame*>(item) : nullptr;
        bool outline = outlineView;
        if (key && !outline)
            if (CPicLayer* layer = key->Layer())
                outline = layer->OutlineViewMode() != 0;
        probe.outlinesOnly = outline;
        hit.outlinesOnly = outline ? 1 : 0;
        CPicFrame* motionFrame = key;

        if (key && key->GetSpanType() != CPicFrame::kStatic && index != key->FrameNum()) {
            // An in-between state of a tween.
            target->tweenFrame = key;
            if (key->AllowBetweenFrameSelection() || key->GetSpanType() == CPicFrame::kClassicTween) {
                if (HitTestOnMotionObjectPathHelper(this, target, motionFrame, probe, hit)) {
                    target->frameNum = index;
                    return true;
                }
                CPicObj* front = key->GetLastChild();
                if (!front || front->IsLocked())
                    continue;
                probe.frame = index;
                if (key->HitTest(&probe)) {
                    target->obj = front;
                    target->frameNum = index;
                    target->inTween = true;
                    return true;
                }
            }
            continue;
        }

        probe.frame = item->CalcLocalFrameNum(index);
        for (CPicObj* object = item->GetLastChild(); object; object = object->GetPrev()) {
            if (object->IsLocked())
                continue;
            if (object->IsSelected() && object->HasCenter()) {
                if (HitTestOnMotionObjectPathHelper(this, target, motionFrame, probe, hit))
                    return true;
                SPOINT centre;
                object->GetCenter(&centre);
                if (PointDistance(&centre, &target->point) < maxErr) {
                    target->obj = object;
                    target->frameNum = index;
                    return true;
                }
            }
            // A text asked for by its box is hit anywhere inside it.
            const bool hitText = target->textByBounds && object->IsPicText()
                                     ? static_cast<CPicText*>(object)->HitTestText(&probe, true)
                                     : object->HitTest(&probe);
            if (!hitText)
                continue;
            if (HitTestOnMotionObjectPathHelper(this, target, motionFrame, probe, hit))
                return true;
            target->obj = object;
            target->frameNum = index;
            CPicShape* shapeObject = object->GetCPicShapePtr();
            if (shapeObject && IsDrawingObjectKind(object))
                HitShapePart(shapeObject, hit, target);
            return true;
        }

        if (HitShapePart(item, hit, target)) {
            target->frameNum = index;
            return true;
        }
        if (HitTestOnMotionObjectPathHelper(this, target, motionFrame, probe, hit)) {
            target->frameNum = index;
            return true;
        }
    }
}

void CSketchView::InvalidateMotionObjectPath(CPicObj*)
{
    CPicPage* page = PageObj();
    if (!page)
        return;
    // The motion paths shown at the active frame: of every visible tween
    // layer's span there.
    SRECT area;
    RectSetEmpty(&area);
    for (CPicObj* row = page->GetLastChild(); row; row = row->GetPrev()) {
        CPicLayer* layer = row->GetCPicLayerPtr();
        if (!layer || !layer->IsTweenLayer() || layer->IsHidden())
            continue;
        CPicFrame* key = layer->FindFrame(ActiveFrame());
        CMotionPathShape* path = key && key->IsMotionObject(true) ? key->GetMotionPathShape() : nullptr;
        if (!path)
            continue;
        SRECT extents;
        path->GetExtents(&extents);
        RectUnion(&area, &extents, &area);
    }
    if (!RectIsEmpty(&area))
        InvalidateDocRect(&area, false, false);
}

void CheckActiveInputCapture(bool skip, bool& active)
{
    if (skip)
        return;
    nubraui::ui::UI_NodeManager* manager = nubraui::ui::UI_NodeManager::Get(false);
    const nubraui::ui::InputCapture* capture = manager ? manager->GetInputCapture() : nullptr;
    // An embedded player's own capture holds nothing back.
    active = capture && !(capture->GetNode() && capture->GetNode()->IsEmbeddedPlayer());
}
