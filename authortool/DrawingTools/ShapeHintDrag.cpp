/*
 * Lets the user grab a shape hint marker, move it with snapping, copy it, or drop it outside the
 * active area to delete it. PressOnHint tells whether a press lies on a marker; the gesture then
 * builds an ObjectShapeHintDragger, whose constructor looks up the hint and notes which side of
 * the tween it belongs to. During the drag the dragger changes just its own position and cursor.
 * The hint itself is written or deleted in the dragger's DragFinished, which the gesture calls
 * inside a transaction.
 */
#include "DrawingTools/ShapeHintDrag.h"

#include "Cursor/KsCursor.h"
#include "AppFramework/SketchDocStage.h"
#include "SketchView/SketchView.h"
#include "DrawingAssistant/Assistant.h"
#include "SketchView/SNAP.h"
#include "History/TransactionDescriptor.h"
#include "History/Undo.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/MorphHint.h"
#include "ObjectStore/PicFrame.h"
#include "Renderer/Draw.h"
#include "Utility/MasterHandlers.h"
#include "mivrel/Collections.h"

namespace {

constexpr int kEditMoveShapeHint = 195;
constexpr int kHintKindEdit = 256;

// Gives null for a null frame, for the first frame of the list and for a neighbour that yields no
// frame pointer, so callers need a single test.
CPicFrame* HintPreviousKeyframe(CPicFrame* frame)
{
    CPicObj* previous = frame ? frame->GetPrev() : nullptr;
    return previous ? previous->GetCPicFramePtr() : nullptr;
}

CPicFrame* HintNextKeyframe(CPicFrame* frame)
{
    CPicObj* next = frame ? frame->GetNext() : nullptr;
    return next ? next->GetCPicFramePtr() : nullptr;
}

// How near a press must lie to a hint point (twips).
int64_t HintGrabRadius(CSketchView* view)
{
    // Scales with the device pixel, so the reach on screen does not depend on the zoom. With a
    // device pixel of 20 twips and hitMin 3 it is 60 twips; a hitMin of 0 still counts as 1.
    return int64_t{view->GetDevicePixelSize()} * std::max<int32_t>(gAssistant.hitMin, 1);
}

// The first hint of the list whose point on the side lies within the radius.
CMorphHintItem* FindHintNear(CObList* hints, bool start, SPOINT point, int64_t radius, int* number)
{
    if (!hints)
        return nullptr;
    // Numbers run down from the head: in a list of three the head is 2 and the tail 0. The number
    // is written on a hit alone, so the caller's value survives a miss.
    int n = int(hints->GetCount());
    for (POSITION pos = hints->GetHeadPosition(); pos;) {
        auto* hint = static_cast<CMorphHintItem*>(hints->GetNext(pos));
        --n;
        const SPOINT p = start ? hint->startPoint : hint->endPoint;
        if (PointDistance(&p, &point) < radius) {
            *number = n;
            return hint;
        }
    }
    return nullptr;
}

} // namespace

ObjectShapeHintDragger::ObjectShapeHintDragger(CSketchView* v, SPOINT* point, CPicFrame* frame, bool, bool,
                                               bool copy)
    : view(v), startFrame(frame)
{
    // Leaves hint null, which turns DragUpdate, DragFinished and Draw into no-ops.
    if (!view || !point || !frame)
        return;
    const int64_t radius = HintGrabRadius(view);
    // Start points are tried first, so they win where a start and an end marker overlap. They
    // count when this keyframe begins a shape tween and has a keyframe after it to tween to.
    if (frame->GetHints() && frame->GetSpanType() == CPicFrame::kShapeTween && HintNextKeyframe(frame)) {
        hint = FindHintNear(frame->GetHints(), true, *point, radius, &hintNumber);
        onStart = true;
        listFrame = frame;
    }
    // The end points shown on this keyframe belong to the tween that leads into it, so they are
    // kept in the hint list of the keyframe before.
    if (!hint) {
        CPicFrame* previous = HintPreviousKeyframe(frame);
        if (previous && previous->GetHints() && previous->GetSpanType() == CPicFrame::kShapeTween) {
            hint = FindHintNear(previous->GetHints(), false, *point, radius, &hintNumber);
            onStart = false;
            listFrame = previous;
        }
    }
    if (!hint)
        return;
    if (copy) {
        CPicFrame* side = listFrame;
        // A full list ends the drag before it begins: the hint is cleared and nothing is added.
        if (side->GetHints()->GetCount() >= CPicFrame::kMaxShapeHints) {
            SketchUtilities::DisplayMessageBox("$$$/IDS_MORPHHINT_EXCEEDED=Number of Shape Hints has been exceeded.",
                                               48, false);
            hint = nullptr;
            return;
        }
        // The copy joins the list now; the step of the release takes the
        // list as it was before it.
        auto* duplicate = new CMorphHintItem(hint);
        side->AddHint(duplicate);
        copied = duplicate;
        side->SetMorphDirty();
        // Set here already, so the release reports the change even when the copy is never moved.
        changedSide = onStart ? 1 : -1;
        // From here on the drag moves the copy, and the original hint stays where it is.
        hint = duplicate;
        // With three hints before the copy, the count is now 4 and the copy gets number 3.
        hintNumber = int(side->GetHints()->GetCount()) - 1;
    }
    grabbed = onStart ? hint->startPoint : hint->endPoint;
    // Keeps the marker from jumping to the pointer. A press at (100, 100) on a hint at (104, 97)
    // gives (4, -3), so a pointer at (150, 120) proposes (154, 117).
    offset = SPOINT{grabbed.x - point->x, grabbed.y - point->y};
    current = lastPoint = grabbed;
    view->DocToDevice(&deviceMatrix, true, false);
    view->SymbolToRoot(&symbolToRoot);
    document = view->GetDocument();
    snapDistance = 10 * view->GetDevicePixelSize();
    markerStyle = onStart ? 8 : 16;
}

void ObjectShapeHintDragger::DragUpdate(SPOINT point, bool, bool, bool)
{
    if (!hint)
        return;
    SPOINT candidate{point.x + offset.x, point.y + offset.y};
    if (std::abs(int64_t{candidate.x} - lastPoint.x) <= 1 && std::abs(int64_t{candidate.y} - lastPoint.y) <= 1)
        return;
    SPOINT device;
    MatrixTransformPoint(&deviceMatrix, &candidate, &device);
    // Tested on the point before snapping, so a snap cannot pull the marker back into the area.
    // The result picks the cursor and decides in DragFinished whether the hint is kept.
    inActiveArea = view->IsInActiveArea(&device);
    cursorId = inActiveArea ? kCursorSelectAdd : kCursorSelectNo;
    if (snapDistance > 0 && document) {
        // The marker always snaps to the shapes; the document's setting
        // comes back on every way out.
        const bool saved = StageOf(*document).GetSnapToObjects();
        struct Restore {
            CSketchDoc* doc;
            bool on;
            ~Restore() { StageOf(*doc).SnapToObjects(on); }
        } restore{document, saved};
        StageOf(*document).SnapToObjects(true);
        SNAP_CONTEXT context;
        SnapInit(&context, &candidate, snapDistance);
        SnapTestView(&context, view);
        // Without a snap candidate the marker simply follows the pointer.
        if (context.bestRank != kSnapRankNone)
            candidate = context.bestPoint;
    }
    // The position is kept in root space for drawing; DragFinished maps it back before storing it
    // in the hint.
    MatrixTransformPoint(&symbolToRoot, &candidate, &current);
    lastPoint = current;
}

// Expects an open transaction, because SaveHintUndo records into it.
void ObjectShapeHintDragger::DragFinished(bool, bool, bool)
{
    if (!hint || !listFrame)
        return;
    if (CObList* hints = listFrame->GetHints(); copied && hints) {
        // With three hints before the copy, SaveHintUndo sees a list of three again, and the copy
        // then makes it four. Undoing the step therefore removes the copy.
        if (POSITION pos = hints->Find(copied)) {
            hints->RemoveAt(pos);
            listFrame->SaveHintUndo();
            listFrame->AddHint(copied);
        }
    }
    if (current.x != grabbed.x || current.y != grabbed.y) {
        MATRIX inverse;
        // Stays at the unmapped position if the matrix has no inverse.
        SPOINT q = current;
        if (MatrixInvert(&symbolToRoot, &inverse))
            MatrixTransformPoint(&inverse, &current, &q);
        // Must come before the hint is moved or deleted, so that the step holds the old list.
        listFrame->SaveHintUndo();
        if (inActiveArea) {
            (onStart ? hint->startPoint : hint->endPoint) = q;
        } else if (CObList* hints = listFrame->GetHints()) {
            if (POSITION pos = hints->Find(hint)) {
                hints->RemoveAt(pos);
                delete hint;
                // Draw and DragUpdate test this pointer, so clearing it keeps them off the deleted
                // hint.
                hint = nullptr;
            }
        }
        listFrame->SetMorphDirty();
        changedSide = onStart ? 1 : -1;
    }
    // Both branches reach the keyframe that was pressed: for an end point it is startFrame, while
    // for a start point listFrame is that same frame.
    if (changedSide == -1 && startFrame)
        startFrame->ShapeChanged();
    else if (changedSide == 1 && listFrame)
        listFrame->ShapeChanged();
}

void ObjectShapeHintDragger::Draw(CDraw* draw)
{
    if (!draw || !hint)
        return;
    SPOINT p = current;
    // The number goes above the low eight bits and the style into them: hint 2 gives 2 * 256 + 8 =
    // 520 on the start side and 528 on the end side.
    draw->DrawHandle(&p, (hintNumber << 8) | markerStyle, nullptr);
}

// ---------------------------------------------------------------------------

ShapeHintObjectsDragGesture::ShapeHintObjectsDragGesture(TOOL* tool, CSketchView* view, CPicFrame* frame,
                                                         SPOINT point, bool alt, bool shift, bool ctrl)
    : DragGesture(view, tool)
{
    ks::Cursor::SetCursor(ObjectShapeHintDragger::kCursorSelectAdd);
    // The ctrl flag arrives as the dragger's copy argument.
    dragger = std::make_unique<ObjectShapeHintDragger>(view, &point, frame, alt, shift, ctrl);
}

bool ShapeHintObjectsDragGesture::PressOnHint(CSketchView* view, SPOINT point, CPicFrame** frame)
{
    if (!view || view->GetMode() != 4)
        return false;
    CPicFrame* key = view->ShownHintKeyframe();
    if (!key)
        return false;
    // FindHintNear needs somewhere to put the number; this test has no use for it.
    int number = 0;
    const int64_t radius = HintGrabRadius(view);
    CPicFrame* previous = HintPreviousKeyframe(key);
    const bool hit =
        (key->GetSpanType() == CPicFrame::kShapeTween && FindHintNear(key->GetHints(), true, point, radius, &number)) ||
        (previous && previous->GetSpanType() == CPicFrame::kShapeTween &&
         FindHintNear(previous->GetHints(), false, point, radius, &number));
    // The caller's frame is written on a hit alone.
    if (hit && frame)
        *frame = key;
    return hit;
}

void ShapeHintObjectsDragGesture::DragUpdate(SPOINT current, SPOINT, SPOINT, signed char alt, signed char shift,
                                             signed char ctrl)
{
    // Read before the dragger moves, so that the invalidated area covers both the old and the new
    // place of the marker, with a margin of 10.
    const SPOINT before = dragger->Current();
    dragger->DragUpdate(current, alt != 0, shift != 0, ctrl != 0);
    SPOINT a = before, b = dragger->Current();
    InvalidateDragArea(a, b, 10);
}

void ShapeHintObjectsDragGesture::DragFinished(SPOINT, SPOINT, signed char alt, signed char shift, signed char ctrl)
{
    dragger->DragAborted(false);
    CDocumentPage* page = m_view ? m_view->GetPage() : nullptr;
    if (page) {
        // Opened around the dragger's work so that the copy, the move or the deletion becomes one
        // undo step, or is rolled back as a whole if something throws.
        TransactionBlock block(page);
        block.BeginTransaction(kHintKindEdit, TransactionDescriptor(kEditMoveShapeHint));
        try {
            dragger->DragFinished(alt != 0, shift != 0, ctrl != 0);
            block.EndTransaction();
        } catch (...) {
            block.AbortTransaction(nullptr);
        }
    }
    if (m_view)
        m_view->InvalidateDocRect(nullptr, false, false);
}

void ShapeHintObjectsDragGesture::DragAborted(SPOINT, SPOINT, signed char, signed char, signed char)
{
    dragger->DragAborted(true);
}

void ShapeHintObjectsDragGesture::Draw(CDraw* draw)
{
    dragger->Draw(draw);
}

bool ShapeHintObjectsDragGesture::DragSetCursor(SPOINT, signed char, signed char, signed char)
{
    ks::Cursor::SetCursor(dragger ? unsigned(dragger->CursorId()) : unsigned(ObjectShapeHintDragger::kCursorSelectAdd));
    return true;
}
