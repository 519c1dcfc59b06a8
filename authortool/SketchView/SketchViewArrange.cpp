// Arrange (stacking order) and Align (positions and sizes) of the stage's
// selected objects. In a container the first child is the backmost and the
// last the frontmost.
#include "SketchView/SketchView.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "AppFramework/SketchDoc.h"
#include "History/TransactionDescriptor.h"
#include "History/UndoStep.h"
#include "ObjectStore/PicShape.h"

namespace {

// These ids tell the undo steps apart. The four stacking moves share kEditArrange and differ only
// in the argument word set beside it.
constexpr int kEditArrange = 25;
constexpr int kEditLock = 40;
constexpr int kEditUnlockAll = 41;

enum class ArrangeMove { kFront, kForward, kBackward, kBack };

const char16_t* ArrangeArgument(ArrangeMove move)
{
    switch (move) {
    case ArrangeMove::kFront: return u"front";
    case ArrangeMove::kForward: return u"forward";
    case ArrangeMove::kBackward: return u"backward";
    case ArrangeMove::kBack: return u"back";
    }
    // Reached only if move holds a value outside the enum.
    return u"front";
}

// The selected children of a container, back to front.
std::vector<CPicObj*> SelectedChildren(CPicShape* container)
{
    // The objects are gathered before any is handled, because Orphan and AddChild relink siblings
    // and would upset a walk over the live child list.
    std::vector<CPicObj*> found;
    for (CPicObj* child = container->GetFirstChild(); child; child = child->GetNext())
        if (child->IsSelected())
            found.push_back(child);
    return found;
}

SRECT ExtentsOf(CPicObj* object)
{
    SRECT r;
    object->GetExtents(&r);
    return r;
}

// One step toward the front (or the back): past the first unselected
// sibling on that side that meets `bounds`; a selected sibling in the way
// stops the object where it is.
void StepPastOverlap(CPicShape* container, CPicObj* object, const SRECT& bounds, bool forward)
{
    // Siblings that miss bounds are skipped over, not counted as a step. With A, B, C back to
    // front, A selected and only C meeting bounds, A moves forward to give B, C, A. If no sibling
    // meets bounds, the object stays put.
    for (CPicObj* sibling = forward ? object->GetNext() : object->GetPrev(); sibling;
         sibling = forward ? sibling->GetNext() : sibling->GetPrev()) {
        // Tested before the overlap, so a selected sibling stops the object even when it lies
        // outside bounds.
        if (sibling->IsSelected())
            return;
        const SRECT extents = ExtentsOf(sibling);
        // bounds covers the whole selection, so an object can pass a sibling that it does not
        // touch itself.
        if (RectTestIntersect(&extents, &bounds)) {
            object->Orphan();
            container->AddChild(object, forward ? CPicObj::kAfterSibling : CPicObj::kBeforeSibling, sibling);
            return;
        }
    }
}

void Arrange(CSketchView* view, CDocumentPage* page, ArrangeMove move)
{
    TransactionDescriptor descriptor(kEditArrange);
    descriptor.SetArguments(1, ArrangeArgument(move));
    RunAsUndoStep(page, descriptor, [&] {
        // Runs inside the undo step and ahead of both passes, so the bounds and the child lists
        // are read from the selection it leaves.
        view->MergeSelection(true, false);
        // The bounds of the whole selection, taken before anything moves.
        SRECT bounds;
        RectSetEmpty(&bounds);
        {
            // A separate first pass is needed because the union spans the selected objects of all
            // the frames visited, while the second pass already moves objects frame by frame.
            CViewParentIter iter(view, 0);
            while (CPicShape* frame = iter.NextFrame())
                for (CPicObj* object : SelectedChildren(frame)) {
                    const SRECT extents = ExtentsOf(object);
                    RectUnion(&bounds, &extents, &bounds);
                }
        }
        CViewParentIter iter(view, 0);
        while (CPicShape* frame = iter.NextFrame()) {
            std::vector<CPicObj*> chosen = SelectedChildren(frame);
            switch (move) {
            case ArrangeMove::kFront:
                // Going back to front keeps the selected objects in their relative order. With A
                // and B selected in A, x, B, y, moving A gives x, B, y, A and then B gives x, y,
                // A, B.
                for (CPicObj* object : chosen) {
                    object->Orphan();
                    frame->AddChild(object, CPicObj::kLast);
                }
                break;
            case ArrangeMove::kBack:
                // Each object goes in at the very back, so the walk is reversed to keep the order.
                // With A and B selected in x, A, y, B, moving B gives B, x, A, y and then A gives
                // A, B, x, y.
                for (auto it = chosen.rbegin(); it != chosen.rend(); ++it) {
                    (*it)->Orphan();
                    frame->AddChild(*it, CPicObj::kFirst);
                }
                break;
            // Each object is judged where it stood: a lower one meets the
            // selected one above it before that one moves on.
            case ArrangeMove::kForward:
                // With A and B selected in A, B, x and x meeting bounds, A is stopped by B, then B
                // passes x, giving A, x, B.
                for (CPicObj* object : chosen)
                    StepPastOverlap(frame, object, bounds, true);
                break;
            case ArrangeMove::kBackward:
                // The mirror case runs from the front: in x, A, B, B is stopped by A, then A
                // passes x, giving A, x, B.
                for (auto it = chosen.rbegin(); it != chosen.rend(); ++it)
                    StepPastOverlap(frame, *it, bounds, false);
                break;
            }
            // A frame with a selection is invalidated even when none of its objects could step.
            if (!chosen.empty())
                frame->Invalidate(CPicObj::kInvalidateSelf);
        }
    });
    view->InvalidateDocRect(nullptr, false, false);
}

} // namespace

bool CSketchView::CanArrangeSelection()
{
    // A selection that mixes objects with a shape or floater gives false.
    return HasSelection(kSelObject, false) && !HasSelection(kSelShapeOrFloater, false);
}

void CSketchView::OnMovetofront()
{
    if (m_page)
        Arrange(this, m_page, ArrangeMove::kFront);
}

void CSketchView::OnMoveahead()
{
    if (m_page)
        Arrange(this, m_page, ArrangeMove::kForward);
}

void CSketchView::OnMovebehind()
{
    if (m_page)
        Arrange(this, m_page, ArrangeMove::kBackward);
}

void CSketchView::OnMovetoback()
{
    if (m_page)
        Arrange(this, m_page, ArrangeMove::kBack);
}

void CSketchView::OnSpecialLock()
{
    if (!m_page)
        return;
    RunAsUndoStep(m_page, TransactionDescriptor(kEditLock), [&] {
        CViewParentIter iter(this, 0);
        while (CPicShape* frame = iter.NextFrame())
            for (CPicObj* object : SelectedChildren(frame))
                if (!object->IsFloater())
                    object->Lock(true, false);
    });
    ClearSelProxy();
    InvalidateDocRect(nullptr, false, false);
}

bool CSketchView::CanUnlockall()
{
    CViewParentIter iter(this, 0);
    // Only direct children of the visited frames are checked, the same reach as OnObjectUnlockall.
    while (CPicShape* frame = iter.NextFrame())
        for (CPicObj* child = frame->GetFirstChild(); child; child = child->GetNext())
            if (child->IsLocked())
                return true;
    return false;
}

void CSketchView::OnObjectUnlockall()
{
    if (!m_page)
        return;
    RunAsUndoStep(m_page, TransactionDescriptor(kEditUnlockAll), [&] {
        // Must come before the loop, which selects what it unlocks. With A selected and B and C
        // locked, the selection ends as B and C. If nothing is locked, the old selection is still
        // dropped.
        DeselectAll();
        CViewParentIter iter(this, 0);
        while (CPicShape* frame = iter.NextFrame())
            for (CPicObj* child = frame->GetFirstChild(); child; child = child->GetNext())
                if (child->IsLocked()) {
                    child->Lock(false, false);
                    child->Select(true, false);
                }
    });
    ClearSelProxy();
    InvalidateDocRect(nullptr, false, false);
}
