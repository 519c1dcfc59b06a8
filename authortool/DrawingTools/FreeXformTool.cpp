#include "DrawingTools/FreeXformTool.h"

#include <vector>

#include "Cursor/KsCursor.h"
#include "AppFramework/SketchDocPlayers.h"
#include "SketchView/SketchView.h"
#include "DrawingTools/DragGesture.h"
#include "DrawingTools/GESTURE.h"
#include "DrawingTools/ObjectDistort.h"
#include "DrawingTools/ObjectEnvelope.h"
#include "DrawingTools/ObjectTransform.h"
#include "DrawingTools/ToolManager.h"
#include "History/TransactionDescriptor.h"
#include "History/Undo.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicObj.h"
#include "ObjectStore/StagePlayer.h"

using namespace nubraui::ui;

namespace {

constexpr int kFxToolNumber = 16;
constexpr int kFxKindEdit = 256;
constexpr int kFxEditDoubleClick = 162;
constexpr int kFxEditChangeSelection = 12;
constexpr int kFxKindSelection = 262;

bool FreeXformShiftSelect()
{
    CKestoToolManager* tools = CKestoToolManager::GetInstance();
    return !tools || tools->replaceSelectionOnTap;
}

// The transform mode an option button stands for.
int ModeOfProperty(unsigned property)
{
    switch (property) {
    case CFreeXformTool::kPropDistort: return 8;
    case CFreeXformTool::kPropEnvelope: return 9;
    case CFreeXformTool::kPropScale: return 2;
    case CFreeXformTool::kPropSkew: return 1;
    default: return -1;
    }
}

} // namespace

CFreeXformTool::CFreeXformTool() { cursorID = kCursorSelect; }
CFreeXformTool::~CFreeXformTool() = default;

void CFreeXformTool::ToggleTransformMode(CSketchView* view, int mode)
{
    if (!view)
        return;
    CKestoToolManager* tools = CKestoToolManager::GetInstance();
    CFreeXformTool* self = tools ? tools->FreeXform() : nullptr;
    // The option buttons whose state changes are told at the end.
    ToolPropertyChangeBroadcaster skew(self, kPropSkew);
    ToolPropertyChangeBroadcaster scale(self, kPropScale);
    ToolPropertyChangeBroadcaster distort(self, kPropDistort);
    ToolPropertyChangeBroadcaster envelope(self, kPropEnvelope);
    const int newMode = view->GetMode() == mode ? 7 : mode;
    if (newMode == mode && tools && self)
        tools->SetTool(self, true, true, GetToolIndex(kFxToolNumber));
    view->SetMode(newMode);
}

void CFreeXformTool::Activate(signed char activate, signed char a, signed char b, int toolIndex)
{
    CSketchView* view = GetActiveSketchView();
    if (activate && view)
        view->SetMode(7);
    KestoTOOL::Activate(activate, a, b, toolIndex);
    if (activate && view)
        view->SetMode(7);
    if (view)
        view->UpdateHandles();
}

// ---------------------------------------------------------------------------
// Clicks

void CFreeXformTool::Tap(CSketchView* view, SPOINT point, signed char, signed char shift, signed char ctrl)
{
    if (!view || HandleHit(view, point, ctrl != 0))
        return;
    DoTap(view, point, shift != 0, FreeXformShiftSelect());
}

void CFreeXformTool::DoTap(CSketchView* view, SPOINT point, bool shift, bool shiftSelect)
{
    if (!view)
        return;
    const int before = view->GetMode();
    GESTURE::DoTap(view, point, shift, shiftSelect);
    // The arrow's click may leave for its own modes (fill editing, none);
    // the transform handles stay.
    if (view->GetMode() == 0 || view->GetMode() == 11)
        view->SetMode(before);
    const int mode = view->GetMode();
    if ((mode == 9 && !view->CanEnvelopeSelection(nullptr)) || (mode == 8 && !view->CanDistortSelection(nullptr)) ||
        ((mode == 1 || mode == 2) && !view->HasSelection(CSketchView::kSelShapeOrDrawing, false)))
        view->SetMode(7);
    view->ClearSelProxy();
    view->UpdateHandles();
}

void CFreeXformTool::DoubleTap(CSketchView* view, SPOINT point, signed char alt, signed char shift, signed char ctrl)
{
    CKestoToolManager* tools = CKestoToolManager::GetInstance();
    if (!view || !tools || !tools->Gesture())
        return;
    // Floating parts go back into their drawing before the click enters
    // what lies under it.
    view->MergeSelection(false, false);
    // On a tweened object between keyframes the click makes a keyframe.
    CSketchViewTarget target;
    target.point = point;
    view->FindTarget(&target);
    auto* frame = target.obj ? dynamic_cast<CPicFrame*>(target.obj->GetParent()) : nullptr;
    if (target.obj && target.inTween && frame && frame->AllowAutoKeyframeCreation()) {
        TransactionDescriptor descriptor(kFxEditDoubleClick);
        descriptor.SetArguments(4, target.point, alt != 0, shift != 0, FreeXformShiftSelect());
        // The keyframe step opens here so that it can be renamed: a new
        // keyframe without a key object to select is a change of selection.
        if (CDocumentPage* page = view->GetPage()) {
            TransactionBlock block(page);
            try {
                block.BeginTransaction(kFxKindSelection, descriptor);
                // The live stage rebuilds the frame's script-class objects.
                std::vector<CPicObj*> scriptObjects;
                for (CPicObj* child = frame->GetFirstChild(); child; child = child->GetNext())
                    CPicObj::AddScriptBackedObjects(child, scriptObjects);
                if (!scriptObjects.empty())
                    if (CSketchDoc* doc = view->GetDocument())
                        PlayersOf(*doc).GetStagePlayerManager().RefreshCPicASObj(scriptObjects);
                if (!CreateNewKeyFrameForTweenedObjectDrag(view, target, shift, &descriptor) &&
                    CUndoTransaction::theUndo)
                    CUndoTransaction::theUndo->m_descriptor = TransactionDescriptor(kFxEditChangeSelection);
                block.EndTransaction();
            } catch (...) {
                block.AbortTransaction(nullptr);
            }
        }
        view->UpdateHandles();
        return;
    }
    tools->Gesture()->DoLButtonDblClk(view, point, alt != 0, ctrl != 0, shift != 0, FreeXformShiftSelect());
}

bool CFreeXformTool::HandleHit(CSketchView* view, SPOINT point, bool ctrl)
{
    if (!view)
        return false;
    SPOINT p = point;
    if (!view->HitHandles(&p, true) || view->GetHandleHit() < 0)
        return false;
    const int mode = view->GetMode();
    if (view->GetHandleHit() == kHandleCenter && ctrl && mode != 12 && mode != 8 && mode != 9)
        ResetTransformPoint(view);
    return true;
}

void CFreeXformTool::ResetTransformPoint(CSketchView* view)
{
    CDocumentPage* page = view->GetPage();
    if (!page)
        return;
    SRECT r;
    MATRIX m;
    SPOINT centre;
    CPicObj* single = nullptr;
    if (!TransformHandleFrame(view, r, m, centre, single))
        return;
    // The reset point: the middle of the box.
    SPOINT middle = CSketchView::HandlePoint(r, kHandleCenter), reset;
    MatrixTransformPoint(&m, &middle, &reset);
    TransactionDescriptor descriptor(kEditSetTransformPoint);
    descriptor.SetArguments(1, reset);
    TransactionBlock block(page);
    block.BeginTransaction(kFxKindEdit, descriptor);
    try {
        if (single) {
            single->SaveUndo(0);
            single->ResetCenter();
        } else {
            view->SetProxyCenter(nullptr);
        }
        block.EndTransaction();
    } catch (...) {
        block.AbortTransaction(nullptr);
    }
    view->InvalidateDocRect(nullptr, false, false);
    view->UpdateHandles();
}

// ---------------------------------------------------------------------------
// Drags

std::unique_ptr<DragGesture> CFreeXformTool::DragCreateHitHandleGesture(CSketchView* view, SPOINT point, bool alt,
                                                                        bool shift, bool ctrl)
{
    if (!view)
        return nullptr;
    const int mode = view->GetMode();
    // Only the transform modes show transform handles (fill, hint and 3D
    // handles have their own drags).
    const bool transformMode = mode == 1 || mode == 2 || (mode >= 7 && mode <= 10) || mode == 12;
    if (!transformMode || RectIsEmpty(&view->GetHandleRect()))
        return nullptr;
    SPOINT p = point;
    if (!view->HitHandles(&p, true))
        return nullptr;
    const int index = view->GetHandleHit();
    if (index < 0)
        return nullptr;
    // Distort and envelope points have drags of their own.
    if (mode == 8) {
        SPOINT corners[4];
        MATRIX matrix;
        if (!DistortHandleFrame(view, corners, matrix))
            return nullptr;
        view->InvalidateDocRect(nullptr, false, false);
        return std::make_unique<DistortObjectsDragGesture>(this, view, index, DistortHandlePoint(corners, index),
                                                           matrix, point, alt, shift, ctrl);
    }
    if (mode == 9) {
        SPOINT points[25];
        MATRIX matrix;
        if (index > 23 || !EnvelopeHandleFrame(view, points, matrix))
            return nullptr;
        view->InvalidateDocRect(nullptr, false, false);
        return std::make_unique<EnvelopeObjectsDragGesture>(this, view, index, points[index], matrix, point, alt,
                                                            shift, ctrl);
    }
    if (mode == 10) {
        int h = index;
        const int type = TransformObjectsDragGesture::CalcTransformType(mode, h);
        if (type != kXformRotate && type != kXformCenter && type != kXformSkewX && type != kXformSkewY)
            return nullptr;
    }
    SRECT r;
    MATRIX m;
    SPOINT centre;
    CPicObj* single = nullptr;
    if (!TransformHandleFrame(view, r, m, centre, single))
        return nullptr;
    if (index == kHandleCenter && ctrl && mode != 12) {
        ResetTransformPoint(view);
        return nullptr;
    }
    view->InvalidateDocRect(nullptr, false, false);
    return std::make_unique<TransformObjectsDragGesture>(this, view, mode, index, single, r, m, point, alt, shift,
                                                         ctrl);
}

std::unique_ptr<DragGesture> CFreeXformTool::DragCreateGesture(CSketchView* view, SPOINT point, bool alt, bool shift,
                                                               bool ctrl)
{
    if (auto handleDrag = DragCreateHitHandleGesture(view, point, alt, shift, ctrl))
        return handleDrag;
    // Away from the handles the arrow's drags apply: move, marquee, guide.
    CKestoToolManager* tools = CKestoToolManager::GetInstance();
    GESTURE* arrow = tools ? tools->Gesture() : nullptr;
    if (!arrow)
        return nullptr;
    auto gesture = arrow->DragCreateNewGesture(view, false, point, alt, shift, ctrl);
    arrow->dragInProgress = false;
    arrow->ownerFrame = nullptr;
    return gesture;
}

void CFreeXformTool::DragStarted(CSketchView* view, SPOINT start, SPOINT, signed char alt, signed char shift,
                                 signed char ctrl)
{
    drag.reset();
    if (view)
        drag = DragCreateGesture(view, start, alt != 0, shift != 0, ctrl != 0);
}

void CFreeXformTool::DragUpdate(CSketchView*, SPOINT current, SPOINT previous, SPOINT start, signed char alt,
                                signed char shift, signed char ctrl)
{
    if (drag)
        drag->DragUpdate(current, previous, start, alt, shift, ctrl);
}

void CFreeXformTool::DragFinished(CSketchView* view, SPOINT last, SPOINT start, signed char alt, signed char shift,
                                  signed char ctrl)
{
    CKestoToolManager* tools = CKestoToolManager::GetInstance();
    if (tools && tools->TheBezierSelectToolIsActive(true))
        ctrl = 0;
    if (drag)
        drag->DragFinished(last, start, alt, shift, ctrl);
    drag.reset();
    if (view)
        view->UpdateHandles();
}

void CFreeXformTool::DragAborted(CSketchView* view, SPOINT last, SPOINT start, signed char alt, signed char shift,
                                 signed char ctrl)
{
    if (drag)
        drag->DragAborted(last, start, alt, shift, ctrl);
    drag.reset();
    if (view)
        view->UpdateHandles();
}

bool CFreeXformTool::DragSetCursor(CSketchView*, SPOINT point, signed char alt, signed char shift, signed char ctrl)
{
    return drag ? drag->DragSetCursor(point, alt, shift, ctrl) : false;
}

void CFreeXformTool::Draw(CDraw* draw)
{
    if (drag)
        drag->Draw(draw);
}

bool CFreeXformTool::SetCursor(CSketchView* view, SPOINT* point)
{
    if (view && point) {
        SPOINT p = *point;
        if (view->HitHandles(&p, true))
            return true;
    }
    CKestoToolManager* tools = CKestoToolManager::GetInstance();
    if (tools && tools->Gesture())
        return tools->Gesture()->SetCursor(view, point);
    ks::Cursor::SetCursor(kCursorSelect);
    return true;
}

bool CFreeXformTool::UI_DoMouseEvent(UI_Node* node, const MouseEvent& event)
{
    if (event.GetAction() == MouseEvent::kPress && event.GetButton() == 1)
        DeactivateActiveText();
    return KestoTOOL::UI_DoMouseEvent(node, event);
}

bool CFreeXformTool::DragInProgressSuppressesPI(CSketchView* view)
{
    IStagePlayer* player = view ? view->GetStagePlayer(false) : nullptr;
    return player && player->GetDragState() == 4;
}

void CFreeXformTool::OnToolDblClk()
{
    if (CSketchView* view = GetActiveSketchView())
        view->InvalidateDocRect(nullptr, false, false);
}

// ---------------------------------------------------------------------------
// Option buttons

int CFreeXformTool::GetToolProperty(unsigned int property)
{
    const int mode = ModeOfProperty(property);
    if (mode < 0)
        return KestoTOOL::GetToolProperty(property);
    CSketchView* view = GetActiveSketchView();
    return view && view->GetMode() == mode ? 1 : 0;
}

void CFreeXformTool::SetToolProperty(unsigned int property, int value)
{
    const int mode = ModeOfProperty(property);
    if (mode < 0) {
        KestoTOOL::SetToolProperty(property, value);
        return;
    }
    ToggleTransformMode(GetActiveSketchView(), mode);
}

bool CFreeXformTool::GetToolPropertyEnabled(unsigned int property)
{
    const int mode = ModeOfProperty(property);
    if (mode < 0)
        return KestoTOOL::GetToolPropertyEnabled(property);
    CSketchView* view = GetActiveSketchView();
    if (!view)
        return false;
    if (mode == 8)
        return view->CanDistortSelection(nullptr);
    if (mode == 9)
        return view->CanEnvelopeSelection(nullptr);
    return view->HasSelection(CSketchView::kSelShapeOrDrawing | CSketchView::kSelObject, false);
}
