// The path handles of the subselection and pen tools: the selected cubic
// curves drawn over the stage.
#include "AppFramework/SketchView.h"

#include "DrawingTools/BezierCurveEdit.h"
#include "Geometry/BezierCurveList.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicObj.h"

namespace {

// Climbs from the object itself through its parents, so a layer passed in comes back as its own
// answer. Null when the object is null or no layer is found.
CPicLayer* BezierHandleLayerOf(CPicObj* object)
{
    for (CPicObj* o = object; o; o = o->GetParent())
        if (auto* layer = dynamic_cast<CPicLayer*>(o))
            return layer;
    return nullptr;
}

} // namespace

void CSketchView::DrawBezierHandles(CDraw* draw)
{
    if (!draw)
        return;
    for (const CBezierCurveEdit::Reached& r : CBezierCurveEdit::ReachableLists(this)) {
        SRGB colour = CBezierCurveDragDraw::FeedbackColour(this);
        // The layer's colour replaces the feedback colour with its top byte forced to FF:
        // 0x00336699 becomes 0xFF336699.
        if (CPicLayer* layer = BezierHandleLayerOf(r.owner))
            colour.all = layer->GetLayerColor() | 0xFF000000u;
        MATRIX m;
        MatrixIdentity(&m);
        // Other lists keep the identity matrix, which is handed on as null.
        if (r.drawingObject && r.owner)
            r.owner->GetMatrix(&m);
        CBezierCurveDragDraw::DrawCurvesInListUsingDC(this, draw, r.list, false, &colour, false,
                                                      MatrixIsIdentity(&m) ? nullptr : &m);
    }
}
