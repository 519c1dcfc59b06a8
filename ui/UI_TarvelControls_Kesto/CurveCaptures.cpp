/*
 * Turns captured mouse events into one change on an editor: Begin opens it, drag steps move the
 * point and then report progress, and End closes it and reports the finished user change. Both
 * captures look up their editor from the capture's node when they need it, instead of keeping a
 * pointer. With a node of another kind the curve capture throws, while the envelope capture leaves
 * the event alone.
 */
#include "ui/UI_TarvelControls_Kesto/CurveCaptures.h"

#include "Cursor/KsCursor.h"
#include "ui/UI_TarvelControls_Kesto/BezierCurveEditor.h"
#include "ui/UI_TarvelControls_Kesto/EnvelopeEditor.h"
#include "revozodod/Errors.h"

namespace tarvel {

namespace {

// Mouse actions that are drag steps: a move with the button held, and the
// toolkit's second drag action that the envelope also takes.
constexpr int kDragAction = nubraui::ui::MouseEvent::kMove;
constexpr int kEnvelopeDragAction = 7;

// The shared pointer keeps the editor alive while the caller works with it, even if the view tree
// drops it meanwhile. A null node, a node that is no view, a view that no shared pointer owns and
// a view of another type all give null.
template <class Editor> std::shared_ptr<Editor> SharedEditorOf(nubraui::ui::UI_Node* node)
{
    auto* view = dynamic_cast<nubraui::controls::UI_View*>(node);
    if (!view)
        return nullptr;
    std::shared_ptr<nubraui::controls::UI_View> shared = view->weak_from_this().lock();
    if (!shared)
        return nullptr;
    return std::dynamic_pointer_cast<Editor>(shared);
}

} // namespace

std::shared_ptr<BezierCurveEditor> BezierCurveCapture::GetBezierCurveEditor() const
{
    auto editor = SharedEditorOf<BezierCurveEditor>(GetNode());
    if (!editor)
        throw revozodod::Exception("$$$/revozodod/utility/Error/InvalidTypeConversion=Invalid type conversion.");
    return editor;
}

// A capture whose editor went away (the node manager clears the node
// before it ends the capture) has nothing left to tell.
void BezierCurveCapture::Begin()
{
    if (GetNode())
        GetBezierCurveEditor()->BeginInteractiveChange();
}

void BezierCurveCapture::End()
{
    if (!GetNode())
        return;
    // One shared pointer serves both calls, so the editor that finishes the interactive change is
    // also the one that reports the user change.
    auto editor = GetBezierCurveEditor();
    editor->FinishInteractiveChange();
    editor->FinishedUserChange();
}

bool BezierCurveCapture::DoMouseEvent(const nubraui::ui::MouseEvent& event)
{
    if (event.GetAction() != kDragAction || !GetNode())
        return false;
    auto editor = GetBezierCurveEditor();
    // The point moves first, so the progress report that follows comes after the new position is
    // in place.
    editor->DragToPoint(event.GetPosition());
    editor->ContinueInteractiveChange(event.GetModifiers());
    return true;
}

bool BezierCurveCapture::DoCursor(nubraui::ui::PointF, uint8_t)
{
    if (!GetNode())
        return true;
    switch (GetBezierCurveEditor()->GetHitKind()) {
    case 1:
        ks::Cursor::SetCursor(kCurvePointCursor);
        break;
    case 2:
        ks::Cursor::SetCursor(kCurveHandleCursor);
        break;
    default:
        break;
    }
    return true;
}

std::shared_ptr<EnvelopeEditor> EnvelopeCapture::GetEnvelopeEditor() const
{
    return SharedEditorOf<EnvelopeEditor>(GetNode());
}

void EnvelopeCapture::Begin()
{
    if (auto editor = GetEnvelopeEditor())
        editor->BeginInteractiveChange();
}

void EnvelopeCapture::End()
{
    if (auto editor = GetEnvelopeEditor()) {
        editor->FinishInteractiveChange();
        editor->FinishedUserChange();
    }
}

bool EnvelopeCapture::DoMouseEvent(const nubraui::ui::MouseEvent& event)
{
    auto editor = GetEnvelopeEditor();
    if (!editor)
        return false;
    if (event.GetAction() == kDragAction || event.GetAction() == kEnvelopeDragAction) {
        editor->DragToPoint(event.GetPosition());
        editor->ContinueInteractiveChange(event.GetModifiers());
        return true;
    }
    // Any action other than the two drag steps ends the drag, which is when a point left outside
    // is removed. The event still counts as not handled.
    editor->EndDrag();
    return false;
}

bool EnvelopeCapture::DoCursor(nubraui::ui::PointF point, uint8_t flags)
{
    auto editor = GetEnvelopeEditor();
    if (!editor)
        return true;
    return editor->UI_DoCursor(editor.get(), point, flags);
}

} // namespace tarvel
