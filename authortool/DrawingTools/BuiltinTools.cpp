#include "DrawingTools/BuiltinTools.h"

#include "AppFramework/SketchView.h"
#include "DrawingTools/ToolDoubleClickHandler.h"
#include "DrawingTools/ToolManager.h"
#include "Geometry/ShapeHitTest.h"
#include "Geometry/ShapeSelect.h"
#include "History/TransactionDescriptor.h"
#include "History/UndoStep.h"
#include "ObjectStore/PicShape.h"

namespace {

constexpr int kEditSelectionChange = 12;

// Deselects the objects and drawing parts of the frames the view edits
// (visible locked layers too); true when anything was selected.
bool DeselectEverything(CSketchView* view)
{
    bool changed = false;
    CViewParentIter iter(view, CViewParentIter::kVisibleLayers);
    while (CPicShape* frame = iter.NextFrame()) {
        auto clearShape = [&changed](CPicShape* shape) {
            if (!ShapeHasSelection(&shape->shape))
                return;
            shape->SaveUndo();
            ShapeSelectAll(&shape->shape, 0);
            shape->Invalidate(CPicObj::kInvalidateSelf);
            changed = true;
        };
        clearShape(frame);
        for (CPicObj* object = frame->GetFirstChild(); object; object = object->GetNext()) {
            if (object->IsSelected()) {
                object->Select(false, false);
                changed = true;
            }
            if (CPicShape* shape = object->IsPicShape() ? object->GetCPicShapePtr() : nullptr)
                clearShape(shape);
        }
    }
    return changed;
}

} // namespace

void GESTURE::DoubleTap(CSketchView* view, SPOINT point, signed char option, signed char shift, signed char command)
{
    Record("doubletap " + Point(point) + Flags(option, shift, command));
    if (!view)
        return;
    if (view->GetMode() == 11)
        view->SetMode(0);
    CKestoToolManager* tools = CKestoToolManager::GetInstance();
    ToolDoubleClickHandler handler(view, point, option != 0, command != 0, shift != 0,
                                   tools && tools->replaceSelectionOnTap, cursorID);
    handler.DoLButtonDblClk();
    view->UpdateHandles();
}

void GESTURE::Tap(CSketchView* view, SPOINT point, signed char option, signed char shift, signed char command)
{
    Record("tap " + Point(point) + Flags(option, shift, command));
    CDocumentPage* page = view ? view->GetPage() : nullptr;
    if (!page)
        return;
    CSketchViewTarget target;
    target.point = point;
    target.primitiveHandles = 1;
    view->FindTarget(&target);
    CPicObj* object = target.obj;
    CPicShape* part = object ? nullptr : target.shapeObj;
    if (target.guide || target.onMotionPath || (!object && !part)) {
        object = nullptr;
        part = nullptr;
    }
    if (!object && !part && !view->HasSelection(CSketchView::kSelShapeOrDrawing | CSketchView::kSelObject, false)) {
        view->UpdateHandles();
        return;
    }
    RunAsUndoStep(page, TransactionDescriptor(kEditSelectionChange), [&] {
        DeselectEverything(view);
        if (object) {
            object->Select(true, false);
            CPicShape* shape = object->IsPicShape() ? object->GetCPicShapePtr() : nullptr;
            if (shape && object->GetObjectBits() != 0) {
                shape->SaveUndo();
                ShapeSelectAll(&shape->shape, 1);
            }
        } else if (part) {
            part->SaveUndo();
            if (target.contour)
                ShapeContourSelect(target.contour, 1);
            else if (target.edge)
                ShapeEdgeSelectLine(&part->shape, target.edge, 1);
            part->Invalidate(CPicObj::kInvalidateSelf);
        }
    });
    view->UpdateHandles();
    view->InvalidateDocRect(nullptr, false, false);
}

void PENCIL::SetMode(int newMode)
{
    mode = newMode;
    if (mode == 17)
        plainRectangleLastUsed = true;
    else if (mode == 21)
        plainRectangleLastUsed = false;
    else if (mode == 18)
        plainOvalLastUsed = true;
    else if (mode == 20)
        plainOvalLastUsed = false;
    else if (mode >= 0 && mode <= 2)
        pencilMode = mode;
}

void PENCIL::Activate(signed char activate, signed char a, signed char b, int toolIndex)
{
    if (activate) {
        switch (toolIndex) {
        case 2: SetMode(19); break;
        case 6: SetMode(18); break;
        case 7: SetMode(17); break;
        case 8: SetMode(pencilMode); break;
        case 12: SetMode(3); break;
        case 21: SetMode(20); break;
        case 22: SetMode(21); break;
        default: break;
        }
    }
    RecordingToolShell<KestoTOOL>::Activate(activate, a, b, toolIndex);
}

int PENCIL::GetToolProperty(unsigned int property)
{
    if (property == kPropMode)
        return mode;
    return KestoTOOL::GetToolProperty(property);
}

void PENCIL::SetToolProperty(unsigned int property, int value)
{
    ToolPropertyChangeBroadcaster broadcast(this, property);
    if (property == kPropMode)
        SetMode(value);
    else
        KestoTOOL::SetToolProperty(property, value);
}

void BRUSH::Activate(signed char activate, signed char a, signed char b, int toolIndex)
{
    if (activate)
        mode = toolIndex == 13 ? 6 : 0;
    if (CToolManager* manager = CToolManager::Get()) {
        manager->brushPressure = false;
        manager->brushTilt = false;
    }
    RecordingToolShell<KestoTOOL>::Activate(activate, a, b, toolIndex);
}

void Eraser::Activate(signed char activate, signed char a, signed char b, int toolIndex)
{
    // The eraser keeps its own mode (6 the faucet) across activations.
    RecordingToolShell<KestoTOOL>::Activate(activate, a, b, toolIndex);
}

void CLassoTool::Activate(signed char activate, signed char a, signed char b, int toolIndex)
{
    if (activate) {
        magicWand = toolIndex == 30;
        CPolygonSelectTool::polygonLassoLastUsed = false;
    }
    RecordingToolShell<KestoTOOL>::Activate(activate, a, b, toolIndex);
}

int CLassoTool::GetToolProperty(unsigned int property)
{
    if (property == kPropMagicWand)
        return magicWand ? 1 : 0;
    return KestoTOOL::GetToolProperty(property);
}

void CLassoTool::SetToolProperty(unsigned int property, int value)
{
    ToolPropertyChangeBroadcaster broadcast(this, property);
    if (property == kPropMagicWand)
        magicWand = value != 0;
    else
        KestoTOOL::SetToolProperty(property, value);
}

void CPolygonSelectTool::Activate(signed char activate, signed char a, signed char b, int toolIndex)
{
    if (activate && !isTempTool)
        polygonLassoLastUsed = true;
    RecordingToolShell<KestoTOOL>::Activate(activate, a, b, toolIndex);
}
