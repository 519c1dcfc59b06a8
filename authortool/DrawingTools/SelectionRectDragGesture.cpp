/*
 * Runs two drags in the sketch view: one stretches a rectangle and selects what lies in it, the
 * other moves a control point of an oval, rectangle or other primitive. The marquee gathers its
 * rectangle in DragUpdate and touches the selection at release, through SelectItemsInRect. The
 * primitive drag really resizes the shape during the drag, as a recorded trial step that UndoTrial
 * takes back before the next one is made. The release swaps the last trial for a final step and
 * copies the changed parameters into the pencil's settings.
 */
#include "DrawingTools/SelectionGestures.h"

#include <algorithm>

#include "Cursor/KsCursor.h"
#include "SketchView/SketchView.h"
#include "DrawingTools/BuiltinTools.h"
#include "DrawingTools/GESTURE.h"
#include "DrawingTools/ToolManager.h"
#include "AppMessages/ToolMessages.h"
#include "Geometry/Path.h"
#include "Geometry/Shape.h"
#include "Geometry/ShapeFeatures.h"
#include "History/TransactionDescriptor.h"
#include "History/Undo.h"
#include "ObjectStore/PicOval.h"
#include "ObjectStore/PicRect.h"
#include "ObjectStore/PicShape.h"

namespace {

constexpr int kEditSelectionRect = 14;
// Labels the trial steps of DragUpdate; the step that stays after the release carries
// kEditChangePrimitive instead.
constexpr int kEditModifyDocument = 275;
constexpr int kEditChangePrimitive = 347;
constexpr int kRectKindEdit = 256;

// The oval's answer bits of a control point drag.
constexpr int kOvalStartAngle = 1;
constexpr int kOvalEndAngle = 2;
constexpr int kOvalInnerRadius = 4;

} // namespace

// ---------------------------------------------------------------------------
// The marquee

SelectionRectDragGesture::SelectionRectDragGesture(TOOL* tool, CSketchView* view) : DragGesture(view, tool) {}

void SelectionRectDragGesture::DragUpdate(SPOINT current, SPOINT previous, SPOINT start, signed char, signed char,
                                          signed char)
{
    TransformPointSymbolToRoot(&current);
    TransformPointSymbolToRoot(&previous);
    TransformPointSymbolToRoot(&start);
    // The area of the previous rectangle is invalidated before the member is overwritten, so the
    // old outline is erased as well as the new one drawn.
    InvalidateDragArea(start, previous, 2);
    RectSetPoint2(&start, &current, &rect);
    InvalidateDragRect(rect, 2);
    if (m_view)
        m_view->Track(&rect);
}

// The release points are ignored: the selection uses the rectangle left by the last DragUpdate,
// already in root coordinates.
void SelectionRectDragGesture::DragFinished(SPOINT, SPOINT, signed char, signed char shift, signed char)
{
    if (!RectIsEmpty(&rect))
        SelectItemsInRect(m_view, rect, shift != 0);
    InvalidateDragRect(rect, 2);
}

void SelectionRectDragGesture::DragAborted(SPOINT, SPOINT, signed char, signed char, signed char)
{
    InvalidateDragRect(rect, 2);
}

void SelectionRectDragGesture::Draw(CDraw* draw)
{
    if (!RectIsEmpty(&rect) && m_tool)
        m_tool->DrawDragSelectionFeedback(draw, &rect);
}

bool SelectionRectDragGesture::DragSetCursor(SPOINT, signed char, signed char, signed char)
{
    ks::Cursor::SetCursor(GESTURE::kCursorSelect);
    return true;
}

void SelectItemsInRect(CSketchView* view, const SRECT& rect, bool shift)
{
    CDocumentPage* page = view ? view->GetPage() : nullptr;
    if (!page || RectIsEmpty(&rect))
        return;
    // Very small marquees count as no drag. With a pixel size of 20 the bound is 200, so a
    // RectSize of 200 stops here and 201 goes on; the 64-bit product cannot overflow.
    if (int64_t{RectSize(&rect)} <= int64_t{10} * view->GetPixelSize())
        return;
    CKestoToolManager* tools = CKestoToolManager::GetInstance();
    const bool contact = tools && tools->useContactSensitiveSelection;
    TransactionDescriptor descriptor(kEditSelectionRect);
    descriptor.SetArguments(3, rect, !shift, contact);
    TransactionBlock block(page);
    block.BeginTransaction(kRectKindEdit, descriptor);
    // Emptied and declared outside the try block, so PathFree gets a defined path even when an
    // exception comes before PathMakeRect.
    PATH path{};
    try {
        if (shift)
            view->MergeSelection(true, false);
        else
            view->SelectAll(false, false, true, nullptr, false);
        PathMakeRect(&path, &rect);
        // The rectangle is in root space, while the selection works in the space being edited in
        // place. It is mapped as a path because under a rotated matrix it would no longer be an
        // upright rectangle.
        const MATRIX inPlace = view->GetInPlaceMatrix();
        MATRIX inverse;
        MatrixInvert(&inPlace, &inverse);
        PathTransform(&path, &inverse);
        view->SelectArea(&path, true, false, true);
        view->ResetEditFillFromSelection(nullptr);
        view->ClearSelProxy();
        block.EndTransaction();
    } catch (...) {
        block.AbortTransaction(nullptr);
    }
    // Reached after success and after a rollback alike, since the handler above does not rethrow.
    PathFree(&path);
    view->UpdateHandles();
    view->InvalidateDocRect(nullptr, false, false);
}

// ---------------------------------------------------------------------------
// The primitive's control points

ResizePrimitiveDragGesture::ResizePrimitiveDragGesture(TOOL* tool, CSketchView* view, CPicShape* shape, int h,
                                                       bool overlap)
    : DragGesture(view, tool), primitive(shape), handle(h), overlapPending(overlap)
{
    // Gives the inverse a defined value when there is no primitive and the constructor returns
    // early.
    MatrixIdentity(&inverse);
    if (!primitive)
        return;
    // The inverse and the keyline bounds are taken once, from the primitive as it was pressed.
    // They stay valid for the whole drag because each trial is undone before the next resize
    // starts.
    MatrixInvert(&primitive->matrix, &inverse);
    primitive->GetKeylineBounds(&keylineBounds);
}

// Makes one complete resize from the pressed state and returns the bits of the parameters that
// changed. The caller must have checked the primitive and opened a transaction, since the undo
// data is saved here before the control point moves.
int ResizePrimitiveDragGesture::Resize(SPOINT current, SPOINT start)
{
    primitive->SetSelected(true);
    SPOINT p{0, 0}, q{0, 0};
    MatrixTransformPoint(&inverse, &current, &p);
    MatrixTransformPoint(&inverse, &start, &q);
    // A local copy: a release that comes before any DragUpdate still has the overlap pending, and
    // it is then resolved here without touching the member.
    int index = handle;
    if (overlapPending && (p.x != q.x || p.y != q.y))
        index = primitive->ResolveHandleOverLap(handle, &p, &q);
    // The primitives record their own parameters.
    if (auto* oval = dynamic_cast<CPicOval*>(primitive))
        oval->SaveUndo();
    else if (auto* rectangle = dynamic_cast<CPicRect*>(primitive))
        rectangle->SaveUndo();
    else
        primitive->SaveUndo();
    const int changed = primitive->ResizePrimitiveControlPt(index, &p, &keylineBounds);
    primitive->Invalidate(CPicObj::kInvalidateSelf);
    return changed;
}

// Takes back the last trial and drops it from the redo steps. The flag guards the user's own
// history: without it, a drag that has recorded nothing would undo an earlier edit.
void ResizePrimitiveDragGesture::UndoTrial()
{
    if (trialMade && m_view) {
        m_view->HandleEditUndo();
        DropRedoSteps(m_view);
        trialMade = false;
    }
}

void ResizePrimitiveDragGesture::DragUpdate(SPOINT current, SPOINT, SPOINT start, signed char, signed char,
                                            signed char)
{
    CDocumentPage* page = m_view ? m_view->GetPage() : nullptr;
    if (!page || !primitive)
        return;
    // The first movement off a point where two control points meet decides
    // which one is dragged, for the whole drag.
    if (overlapPending) {
        SPOINT p{0, 0}, q{0, 0};
        MatrixTransformPoint(&inverse, &current, &p);
        MatrixTransformPoint(&inverse, &start, &q);
        if (p.x != q.x || p.y != q.y) {
            handle = primitive->ResolveHandleOverLap(handle, &p, &q);
            overlapPending = false;
        }
    }
    // Must come before the new transaction. If the pointer goes 10 and then 25 twips away, the
    // second resize starts again from the pressed shape and not from the one resized by 10.
    UndoTrial();
    TransactionBlock block(page);
    block.BeginTransaction(kRectKindEdit, TransactionDescriptor(kEditModifyDocument));
    try {
        Resize(current, start);
        block.EndTransaction();
        // Set after the transaction has closed, so a resize that throws and is rolled back leaves
        // nothing for UndoTrial to undo.
        trialMade = true;
    } catch (...) {
        block.AbortTransaction(nullptr);
    }
}

// Copies just the parameters whose bits are set, so the other tool settings keep their values. For
// an oval, changed = 5 is 1 + 4: start angle and inner radius are copied, the end angle is not.
void ResizePrimitiveDragGesture::WriteBackSettings(int changed)
{
    CKestoToolManager* tools = CKestoToolManager::GetInstance();
    PENCIL* pencil = tools ? tools->Pencil() : nullptr;
    if (!pencil || !changed)
        return;
    if (auto* oval = dynamic_cast<CPicOval*>(primitive)) {
        PENCIL::ShapeToolSettings& s = pencil->SettingsOf(ShapeToolPrimitive::kOval);
        if (changed & kOvalStartAngle)
            s.ovalStartAngle = oval->startAngle;
        if (changed & kOvalEndAngle)
            s.ovalEndAngle = oval->endAngle;
        if (changed & kOvalInnerRadius)
            s.ovalInnerRadius = oval->innerRadius;
    } else if (auto* rectangle = dynamic_cast<CPicRect*>(primitive)) {
        PENCIL::ShapeToolSettings& s = pencil->SettingsOf(ShapeToolPrimitive::kRectangle);
        // The radii are stored column by column, not clockwise: top left, bottom left, top right,
        // bottom right.
        if (changed & CPicRect::kTopLeft)
            s.rectRadii[0] = rectangle->topLeftRadius;
        if (changed & CPicRect::kBottomLeft)
            s.rectRadii[1] = rectangle->bottomLeftRadius;
        if (changed & CPicRect::kTopRight)
            s.rectRadii[2] = rectangle->topRightRadius;
        if (changed & CPicRect::kBottomRight)
            s.rectRadii[3] = rectangle->bottomRightRadius;
    }
}

void ResizePrimitiveDragGesture::DragFinished(SPOINT last, SPOINT start, signed char, signed char, signed char)
{
    CDocumentPage* page = m_view ? m_view->GetPage() : nullptr;
    if (!page || !primitive)
        return;
    UndoTrial();
    TransactionBlock block(page);
    block.BeginTransaction(kRectKindEdit, TransactionDescriptor(kEditChangePrimitive));
    int changed = 0;
    bool removed = false;
    try {
        auto* oval = dynamic_cast<CPicOval*>(primitive);
        // Runs before Resize, which sets the primitive's selected flag, so that flag is in place
        // when SelectionBounds is read below.
        m_view->SelectAll(false, false, true, nullptr, false);
        changed = Resize(last, start);
        // An oval with neither stroke nor fill would be invisible, so it is taken out within the
        // same transaction. The removed flag keeps the code after the transaction from using it.
        if (oval && !ShapeHasStroke(&oval->shape) && !ShapeHasFill(&oval->shape)) {
            primitive->Orphan();
            primitive->Clear();
            removed = true;
        } else if (oval) {
            SRECT bounds;
            m_view->SelectionBounds(&bounds, false);
            m_view->Track(&bounds);
            // The panels that show the shape being made show the oval.
            kestopro::messaging::BroadcastToolCreatingObject(bounds, last);
        }
        block.EndTransaction();
    } catch (...) {
        block.AbortTransaction(nullptr);
        // Zero makes WriteBackSettings return at once, so a failed resize does not reach the tool
        // settings.
        changed = 0;
    }
    if (!removed && primitive->GetParent()) {
        WriteBackSettings(changed);
        // Resize set this flag directly; it is cleared first so that Select starts from an
        // unselected primitive.
        primitive->SetSelected(false);
        primitive->Select(true, false);
    }
    m_view->UpdateHandles();
    m_view->InvalidateDocRect(nullptr, false, false);
}

void ResizePrimitiveDragGesture::DragAborted(SPOINT, SPOINT, signed char, signed char, signed char)
{
    // The trial is the drag's sole recorded change, so undoing it restores the pressed shape.
    UndoTrial();
    if (m_view)
        m_view->InvalidateDocRect(nullptr, false, false);
}

bool ResizePrimitiveDragGesture::DragSetCursor(SPOINT, signed char, signed char, signed char)
{
    ks::Cursor::SetCursor(GESTURE::kCursorMove);
    return true;
}
