// The free transform sub-mode commands and the gates of the transform and
// shape commands, the view's Undo, and the selection drawn into a bitmap
// for the clipboard.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "AppFramework/SketchDoc.h"
#include "SketchView/SketchView.h"
#include "SketchView/BezierCurveEdit.h"
#include "ObjectStore/DocumentPage.h"
#include "Renderer/Draw.h"
#include "Renderer/Render.h"
#include "mivrel/Exceptions.h"
#include "playerengine/BitBuffer.h"

namespace {

constexpr int kArrowToolNumber = 0;
constexpr int kFreeXformToolNumber = 16;
// The longest side of the clipboard bitmap, in pixels.
constexpr int64_t kMaxRenderSide = 3999;

} // namespace

void CSketchView::OnRotate()
{
    if (ViewTools* tools = GetViewTools())
        tools->ToggleTransformMode(this, 1);
}

void CSketchView::OnScale()
{
    if (ViewTools* tools = GetViewTools())
        tools->ToggleTransformMode(this, 2);
}

void CSketchView::OnDistort()
{
    if (ViewTools* tools = GetViewTools())
        tools->ToggleTransformMode(this, 8);
}

void CSketchView::OnEnvelope()
{
    if (ViewTools* tools = GetViewTools())
        tools->ToggleTransformMode(this, 9);
}

void CSketchView::OnFreeXform()
{
    if (ViewTools* tools = GetViewTools())
        tools->Choose(ViewTool::kFreeTransform, kFreeXformToolNumber);
    SetMode(7);
}

bool CSketchView::CanApplyTransformToSelection(bool* checked, int mode)
{
    if (checked)
        *checked = GetMode() == mode;
    return HasSelection(kSelShapeOrDrawing | kSelObject, false) || GetEditFillShape() != nullptr;
}

bool CSketchView::CanApplyTransformToSelection()
{
    return HasSelection(kSelShapeOrDrawing | kSelObject, false);
}

bool CSketchView::CanDistortSelection(bool* checked)
{
    if (checked)
        *checked = GetMode() == 8;
    // A selected motion path is distorted like a drawing-object group, its
    // tween refitted to it.
    return HasSelection(kSelShapeOrDrawing, false) && !HasSelection(kSelDrawingObjectNotGroup, false);
}

bool CSketchView::CanEnvelopeSelection(bool* checked)
{
    if (checked)
        *checked = GetMode() == 9;
    if (!HasSelection(kSelShapeOrDrawing, false) || CountSelectedObjects() >= 2)
        return false;
    if (HasSelection(kSelTwoDrawingObjects, false))
        return false;
    if (HasSelection(kSelDrawingObject, false) && !HasSelection(kSelShapeOrFloater, false))
        return false;
    return !HasSelection(kSelDrawingObjectNotGroup, false) && !HasSelection(kSelMotionPath, false);
}

bool CSketchView::CanModifyShapeSelection(bool objectsToo, bool bezierToo)
{
    bool answer = HasSelection(kSelShapeOrDrawing, false);
    if (answer && objectsToo && HasSelection(kSelDrawingObjectNotGroup, false))
        answer = CountSelectedObjects() > 1;
    if (!answer && bezierToo)
        answer = HasBezierSelection();
    // The curve commands (those that take whole objects) rework a selected
    // motion path and refit its tween; the fill commands have nothing to do
    // on a path.
    if (answer && !objectsToo && HasSelection(kSelMotionPath, false))
        answer = false;
    return answer;
}

void CSketchView::HandleEditUndo()
{
    ViewTools* tools = GetViewTools();
    const bool switched = tools && tools->IsActive(ViewTool::kFreeTransform, true);
    if (switched)
        tools->Choose(ViewTool::kSelection, kArrowToolNumber);
    {
        // The free transform tool comes back however the undo ends.
        struct Reselect {
            ViewTools* tools;
            bool on;
            ~Reselect()
            {
                if (on)
                    tools->Choose(ViewTool::kFreeTransform, kFreeXformToolNumber);
            }
        } reselect{tools, switched};
        ClearSelProxy();
        if (CSketchDoc* doc = GetDocument())
            doc->Undo();
        else if (CDocumentPage* page = GetPage())
            page->Undo();
        if (!ActiveText())
            StopBlinkingTextCursor();
    }
    // In the point mode the curves connected to the selection are taken
    // again from what the undo left.
    if (m_handleMode == 12)
        if (SHAPE* shape = DestShape(false, false); shape && shape->bezierList)
            CBezierCurveEdit::GetListOfConnectedCurves(shape, this);
    InvalidateDocRect(nullptr, false, false);
}

void RenderToBits(CBitBuffer* buffer, CSketchView* view, CSketchDoc* document)
{
    if (!buffer || !view)
        return;
    SRECT extent;
    RectSetEmpty(&extent);
    const int frame = view->ActiveFrame();
    std::vector<CPicObj*> objects;
    CPicViewSelectedChildrenIter selected(view, 0);
    while (CPicObj* object = selected.Next()) {
        SRECT r;
        object->GetFrame(&r, frame);
        RectUnion(&extent, &r, &extent);
        objects.push_back(object);
    }
    if (RectIsEmpty(&extent))
        extent = SRECT{0, 1440, 0, 1440};
    else
        RectInset(-20, &extent);
    const int64_t twipsWide = int64_t{extent.xmax} - extent.xmin;
    const int64_t twipsHigh = int64_t{extent.ymax} - extent.ymin;
    int64_t width = (twipsWide * 3276 + 32768) >> 16;
    int64_t height = (twipsHigh * 3276 + 32768) >> 16;
    // A huge selection is scaled down so that its longer side fits; the
    // bitmap of every Copy would otherwise take hundreds of megabytes.
    const int64_t longer = std::max(width, height);
    if (longer > kMaxRenderSide) {
        width = std::max<int64_t>(1, width * kMaxRenderSide / longer);
        height = std::max<int64_t>(1, height * kMaxRenderSide / longer);
    }
    width = std::max<int64_t>(width, 1);
    height = std::max<int64_t>(height, 1);
    if (!buffer->CreateBits(static_cast<int32_t>(width), static_cast<int32_t>(height)))
        AfxThrowMemoryException();
    SRGB background{};
    if (document)
        background = document->GetBackgroundColor();
    background.all &= 0x00FFFFFFu;
    for (int32_t y = 0; y < buffer->height(); ++y)
        std::fill(buffer->Row(y), buffer->Row(y) + buffer->width(), background.all);
    if (objects.empty() || !buffer->LockBits()) {
        buffer->UnlockBits();
        return;
    }
    {
        CDrawBits draw(buffer, true, true);
        SRECT area{0, static_cast<SCOORD>(width), 0, static_cast<SCOORD>(height)};
        CRender render(buffer, &area, nullptr, 1, 1);
        render.keepExistingPixels = 1;
        draw.renderer = &render;
        draw.SetBounds(&area);
        draw.drawFlags |= CDraw::kDrawFills | CDraw::kDrawModeAbove2;
        draw.SetFrame(frame);
        draw.UpdateMat();
        // Twips of the extent onto the pixels of the buffer.
        const double sx = static_cast<double>(width) / static_cast<double>(std::max<int64_t>(twipsWide, 1));
        const double sy = static_cast<double>(height) / static_cast<double>(std::max<int64_t>(twipsHigh, 1));
        const MATRIX toPixels{static_cast<SFIXED>(std::llround(sx * 65536.0)), 0, 0,
                              static_cast<SFIXED>(std::llround(sy * 65536.0)),
                              static_cast<SCOORD>(std::llround(-extent.xmin * sx)),
                              static_cast<SCOORD>(std::llround(-extent.ymin * sy))};
        draw.Concat(&toPixels);
        for (CPicObj* object : objects)
            object->Draw(&draw);
        draw.DrawFlush();
        draw.renderer = draw.OwnRenderer();
    }
    buffer->UnlockBits();
}
