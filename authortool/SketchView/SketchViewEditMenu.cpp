// The Edit menu of the stage: the Undo and Redo texts and their
// availability, Clear, Select All, Deselect All and Duplicate with their
// enablers, and whether the selection can be moved.
#include <cstdint>

#include "AppFramework/SketchDoc.h"
#include "SketchView/SketchView.h"
#include "SketchView/StageClipboard.h"
#include "Geometry/ShapeSelect.h"
#include "History/TransactionDescriptor.h"
#include "History/Undo.h"
#include "History/UndoStep.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicShape.h"
#include "ObjectStore/PicText.h"
#include "ObjectStore/PicVeldsparText.h"
#include "Utility/CStringZ.h"

namespace {

// Pairs the enablers of the stage's edit commands with their handlers. The enablers look at the
// active text, the object selection and the curve points reached through DestShape. Clear,
// Duplicate and selecting all of a text run as undo steps on m_page and do nothing without a page.
// CanEditRedo and HandleEditRedo both prefer a real redo and fall back to repeating a step, so a
// change to one has to be matched in the other.
constexpr int kEditDuplicate = 29;
constexpr int kEditDelete = 30;
constexpr int kEditSelectAllText = 92;
constexpr int kForwardDelete = 117;

CString EditMenuText(const char* key)
{
    CStringZ text;
    text.LoadString(key);
    return text;
}

// A null shape, which DestShape gives while playing for example, counts as no selection.
bool ShapeHasPointSelection(SHAPE* shape)
{
    return shape && ShapeBezierHasSelection(shape) != 0;
}

} // namespace

bool CSketchView::HasPointSelection()
{
    return CurveHandlesShown() && ShapeHasPointSelection(DestShape(false, false));
}

bool CSketchView::CanEditUndo(CString& text)
{
    // Set before the checks, so a false result still leaves the bare label in text.
    text = EditMenuText("$$$/IDS_EDIT_UNDO_MENU=Undo ");
    CSketchDoc* doc = GetDocument();
    if (!doc)
        return false;
    TransactionDescriptor next;
    if (!doc->GetNextUndoDescriptor(next))
        return false;
    text += next.GetUndoString();
    return true;
}

bool CSketchView::CanEditRedo(CString& text)
{
    text = EditMenuText("$$$/IDS_EDIT_REDO_MENU=Redo ");
    CSketchDoc* doc = GetDocument();
    if (!doc)
        return false;
    TransactionDescriptor next;
    const bool redo = doc->GetNextRedoDescriptor(next);
    // With nothing to redo the newest repeatable step is offered again,
    // where its script can run on this page (a Delete only while there is
    // something to delete).
    TransactionDescriptor repeat;
    if (!redo && doc->GetNextRepeatDescriptor(repeat) && stageclipboard::GetScriptRunner() &&
        repeat.CanExecute(GetPage()) && !repeat.HasBeenUndone() &&
        (repeat.GetEditType() != kEditDelete || CanEditClear())) {
        // Assigned, not appended, so the Redo label set at the start is replaced.
        text = EditMenuText("$$$/IDS_EDIT_REPEAT_MENU=Repeat ");
        text += repeat.GetUndoString();
        return true;
    }
    if (!redo)
        return false;
    text += next.GetUndoString();
    return true;
}

// The newest step is repeated on the page it was recorded on, or on the current page if it has
// none. Without a document the page does its own redo.
void CSketchView::HandleEditRedo()
{
    ClearSelProxy();
    TransactionDescriptor next;
    if (CSketchDoc* doc = GetDocument()) {
        if (doc->GetNextRedoDescriptor(next))
            doc->Redo();
        else if (CUndoTransaction* newest = doc->GetCurrentUndo())
            RepeatPage(newest->GetPage() ? newest->GetPage() : GetPage());
    } else if (CDocumentPage* page = GetPage()) {
        page->Redo();
    }
    InvalidateDocRect(nullptr, false, false);
}

bool CSketchView::CanEditCopy()
{
    if (HasSelection(kSelShapeOrDrawing | kSelObject, false) || HasPointSelection())
        return true;
    if (RichTextSelection(nullptr))
        return true;
    auto* text = dynamic_cast<CPicText*>(ActiveText());
    return text && text->HasSelection();
}

void CSketchView::HandleEditClear()
{
    if (!m_page)
        return;
    if (RichTextSelection(nullptr)) {
        RunAsUndoStep(m_page, TransactionDescriptor(kEditDelete), [&] { DeleteRichTextSelection(); });
        return;
    }
    RunAsUndoStep(m_page, TransactionDescriptor(kEditDelete), [&] {
        // This return leaves only the lambda; a tool that takes the key keeps DeleteSelection from
        // running, but the undo step still completes.
        if (ViewTools* tools = GetViewTools(); tools && tools->SelectedToolTakesKey(this, kForwardDelete))
            return;
        DeleteSelection(false);
    });
}

bool CSketchView::CanEditClear()
{
    // Active text decides alone: with only a caret in it the answer is false, even if objects are
    // selected. CanEditCopy differs, as it tests the objects first.
    if (CPicObj* active = ActiveText()) {
        if (active->IsPicVeldsparText())
            return RichTextSelection(nullptr);
        auto* text = dynamic_cast<CPicText*>(active);
        return text && text->HasSelection();
    }
    if (HasSelection(kSelShapeOrDrawing | kSelObject, false))
        return true;
    // Passes motionPath as true, unlike HasPointSelection, so points selected on a motion path
    // count too.
    return CurveHandlesShown() && ShapeHasPointSelection(DestShape(false, true));
}

void CSketchView::HandleEditSelectAll()
{
    if (SelectAllRichText())
        return;
    auto* text = dynamic_cast<CPicText*>(ActiveText());
    if (!text) {
        SetTimelineHasFocus(false, true);
        SelectAll(true, false, true, nullptr, false);
        return;
    }
    if (!m_page)
        return;
    RunAsUndoStep(m_page, TransactionDescriptor(kEditSelectAllText), [&] {
        // The text's state is saved before Select changes its selection. A text of length 5 is
        // then selected from 0 to 5.
        text->SaveUndo(0);
        text->Select(0, text->GetLength(), text->IsVeldsparText());
    });
    StartBlinkingTextCursor();
    InvalidateDocRect(nullptr, false, false);
}

bool CSketchView::CanEditSelectAll()
{
    if (auto* text = dynamic_cast<CPicText*>(ActiveText()); text && !text->Empty())
        return true;
    if (CPicObj* edited = ActiveText(); edited && edited->IsPicVeldsparText())
        return static_cast<CPicVeldsparText*>(edited)->GetLength() > 0;
    // Reached without active text, or with an empty one that is not IsPicVeldsparText. A single
    // frame with a child or an edge is enough.
    CViewParentIter iter(this, CViewParentIter::kReverse);
    while (CPicShape* frame = iter.NextFrame())
        if (frame->GetFirstChild() || frame->shape.nEdges > 0)
            return true;
    return HasPointSelection();
}

void CSketchView::HandleEditDeselectAll()
{
    if (ActiveText())
        ActivateText(nullptr);
    SelectAll(false, false, true, nullptr, false);
}

bool CSketchView::CanEditDeselectAll()
{
    // Selected curve points count here even while the curve handles are not shown, because
    // HasPointSelection is bypassed.
    return HasSelection(kSelShapeOrDrawing | kSelObject, false) ||
           ShapeHasPointSelection(DestShape(false, false)) || ActiveText() != nullptr ||
           HasSelectionBetweenKeyframes();
}

void CSketchView::HandleEditDuplicate()
{
    if (!m_page)
        return;
    // Ten device pixels in document units: a pixel size of 20 gives a shift of 200 both ways. The
    // same offset is stored in the descriptor.
    const int32_t d = 10 * GetDevicePixelSize();
    MATRIX move;
    MatrixIdentity(&move);
    move.tx = d;
    move.ty = d;
    TransactionDescriptor descriptor(kEditDuplicate);
    const SPOINT offset{d, d};
    descriptor.SetArguments(1, offset);
    RunAsUndoStep(m_page, descriptor, [&] {
        // Moved only if something was duplicated; otherwise the shift would fall on what was
        // selected before.
        if (DuplicateSelection())
            TransformSelection(&move, false, false, false, true, true, false);
    });
}

bool CSketchView::CanEditDuplicate()
{
    if (!HasSelection(kSelShapeOrDrawing | kSelObject, false) && !HasPointSelection())
        return false;
    // Refused on a motion tween's frame. Having no active layer or no frame there does not refuse
    // it.
    CPicLayer* layer = ActiveLayer();
    CPicFrame* frame = layer ? layer->FindFrame(ActiveFrame()) : nullptr;
    return !(frame && frame->IsMotionObject());
}

bool CSketchView::CanMoveSelection()
{
    return HasSelection(kSelShapeOrDrawing | kSelObject, false) || HasPointSelection();
}
