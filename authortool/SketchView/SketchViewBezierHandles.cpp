// The path handles over the stage: while the view shows the handles of
// cubic curves (the pen and subselection tools), the selected curves of the
// shapes the view edits are drawn with their anchors and tangent handles in
// their layer's colour.
#include "SketchView/SketchView.h"

#include <algorithm>

#include "SketchView/BezierCurveEdit.h"
#include "Geometry/BezierCurveList.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicShape.h"
#include "ObjectStore/MotionPathShape.h"
#include "Renderer/Draw.h"

void CSketchView::DrawBezierHandles(CPicShape* shape, CDraw* draw)
{
    if (!shape || !draw)
        return;
    if (CBezierCurveList* list = shape->shape.bezierList) {
        SRGB colour;
        colour.all = draw->layerColor | 0xFF000000u;
        const bool plain = MatrixIsIdentity(&shape->matrix);
        CBezierCurveDragDraw::DrawCurvesInListUsingDC(this, draw, list, true, &colour, false,
                                                      plain ? nullptr : &shape->matrix);
    }
    for (CPicObj* child = shape->GetFirstChild(); child; child = child->GetNext())
        if (child->IsPicShape())
            DrawBezierHandles(child->GetCPicShapePtr(), draw);
}

void CSketchView::DrawBezierHandles(CDraw* draw)
{
    CPicPage* page = PageObj();
    if (!draw || !page)
        return;
    const uint32_t savedColour = draw->layerColor;
    const int active = ActiveFrame();
    const bool onion = EditMultiple() || ShowBetween();
    auto drawPath = [&](CPicFrame* key) { DrawBezierHandles(key->GetMotionPathShape(), draw); };
    // Bottom to top: the page's first child is its bottom layer.
    for (CPicObj* row = page->GetFirstChild(); row; row = row->GetNext()) {
        CPicLayer* layer = row->GetCPicLayerPtr();
        if (!layer || layer->IsHidden() || layer->IsLayerLocked() || layer->IsFolder())
            continue;
        draw->layerColor = layer->GetLayerColor();
        if (!onion) {
            CPicFrame* key = layer->FindFrame(active);
            if (!key)
                continue;
            if (key->IsMotionObject(true) && layer->IsCurrent())
                drawPath(key);
            else if (key->GetSpanType() == CPicFrame::kStatic || key->FrameNum() == active)
                DrawBezierHandles(key, draw);
            continue;
        }
        // The onion range: each keyframe once, from the one that covers the
        // first onion frame on.
        const int last = LastOnion();
        for (int index = FirstOnion(); index <= last;) {
            CPicFrame* key = layer->FindFrame(index);
            if (!key) {
                ++index;
                continue;
            }
            const int start = key->FrameNum();
            const int end = start + key->GetDuration() - 1;
            if (key->GetSpanType() == CPicFrame::kStatic) {
                if (EditMultiple() || (active >= start && active <= end))
                    DrawBezierHandles(key, draw);
            } else if (key->IsMotionObject(true) && layer->IsCurrent()) {
                drawPath(key);
            } else if (start == active || (start == index && EditMultiple())) {
                DrawBezierHandles(key, draw);
            }
            index = std::max(index, end) + 1;
        }
    }
    draw->layerColor = savedColour;
}
