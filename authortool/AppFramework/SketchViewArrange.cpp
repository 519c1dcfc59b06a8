// Arrange (stacking order) and Align (positions and sizes) of the stage's
// selected objects. In a container the first child is the backmost and the
// last the frontmost.
#include "AppFramework/SketchView.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "AppFramework/SketchDoc.h"
#include "History/TransactionDescriptor.h"
#include "History/UndoStep.h"
#include "ObjectStore/PicShape.h"

namespace {

constexpr int kEditArrange = 25;
constexpr int kEditLock = 40;
constexpr int kEditUnlockAll = 41;
constexpr int kEditDistribute = 18;
constexpr int kEditMatchSize = 19;
constexpr int kEditAlign = 168;

// The step an align code makes, with its script arguments.
TransactionDescriptor AlignDescriptor(int code, bool toStage)
{
    // Indexed directly by the align code, so only 1 to 6 may reach it; AlignSelection turns away
    // unknown codes beforehand. Codes 1 to 3 move objects along x and 4 to 6 along y, so "vertical
    // center" lines up centres on x.
    static const char16_t* const kAligned[] = {u"",    u"left",   u"vertical center", u"right",
                                               u"top", u"horizontal center", u"bottom"};
    if (code == 7 || code == 8) {
        TransactionDescriptor d(kEditDistribute);
        d.SetArguments(2, code == 7 ? u"horizontal center" : u"vertical center", toStage);
        return d;
    }
    if (code == 10 || code == 11) {
        TransactionDescriptor d(kEditMatchSize);
        d.SetArguments(3, code == 10, code == 11, toStage);
        return d;
    }
    TransactionDescriptor d(kEditAlign);
    d.SetArguments(2, kAligned[code], toStage);
    return d;
}

enum class ArrangeMove { kFront, kForward, kBackward, kBack };

const char16_t* ArrangeArgument(ArrangeMove move)
{
    switch (move) {
    case ArrangeMove::kFront: return u"front";
    case ArrangeMove::kForward: return u"forward";
    case ArrangeMove::kBackward: return u"backward";
    case ArrangeMove::kBack: return u"back";
    }
    return u"front";
}

// The selected children of a container, back to front.
std::vector<CPicObj*> SelectedChildren(CPicShape* container)
{
    // Collected into a vector first because callers detach and re-insert the objects, which would
    // upset a walk that follows GetNext. Only direct children are looked at.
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
    for (CPicObj* sibling = forward ? object->GetNext() : object->GetPrev(); sibling;
         sibling = forward ? sibling->GetNext() : sibling->GetPrev()) {
        // Tested before the overlap, so a selected neighbour blocks the step even when it lies
        // clear of `bounds`.
        if (sibling->IsSelected())
            return;
        const SRECT extents = ExtentsOf(sibling);
        if (RectTestIntersect(&extents, &bounds)) {
            // Siblings that don't meet `bounds` are skipped over: in A B C D, with A moving
            // forward and only C overlapping, the result is B C A D. The function returns at once,
            // since the object's links have changed. With no overlap, nothing moves.
            object->Orphan();
            container->AddChild(object, forward ? CPicObj::kAfterSibling : CPicObj::kBeforeSibling, sibling);
            return;
        }
    }
}

// Runs in two passes inside one undo step: the first measures the selection in all the frames, the
// second reorders the children frame by frame.
void Arrange(CSketchView* view, CDocumentPage* page, ArrangeMove move)
{
    TransactionDescriptor descriptor(kEditArrange);
    descriptor.SetArguments(1, ArrangeArgument(move));
    RunAsUndoStep(page, descriptor, [&] {
        view->MergeSelection(true, false);
        // The bounds of the whole selection, taken before anything moves.
        SRECT bounds;
        RectSetEmpty(&bounds);
        {
            // This iterator is used up by measuring; the moving pass makes its own to start again
            // from the first frame.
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
                // Appending from back to front keeps the selected objects' relative order: with A
                // and C selected, A B C D becomes B D A C.
                for (CPicObj* object : chosen) {
                    object->Orphan();
                    frame->AddChild(object, CPicObj::kLast);
                }
                break;
            case ArrangeMove::kBack:
                // Walked in reverse because each object is put in first place: C goes in, then A
                // before it, so A B C D becomes A C B D. A forward walk would swap A and C.
                for (auto it = chosen.rbegin(); it != chosen.rend(); ++it) {
                    (*it)->Orphan();
                    frame->AddChild(*it, CPicObj::kFirst);
                }
                break;
            // Each object is judged where it stood: a lower one meets the
            // selected one above it before that one moves on.
            case ArrangeMove::kForward:
                // With A and B selected below an overlapping C, A stops at B and then B passes C,
                // giving A C B.
                for (CPicObj* object : chosen)
                    StepPastOverlap(frame, object, bounds, true);
                break;
            case ArrangeMove::kBackward:
                // The mirror of the forward case: in C A B, with A and B selected and C
                // overlapping, B stops at A and then A passes below C, giving A C B.
                for (auto it = chosen.rbegin(); it != chosen.rend(); ++it)
                    StepPastOverlap(frame, *it, bounds, false);
                break;
            }
            if (!chosen.empty())
                frame->Invalidate(CPicObj::kInvalidateSelf);
        }
    });
    view->InvalidateDocRect(nullptr, false, false);
}

// One selected object and its bounds in its container's space.
struct AlignItem
{
    CPicObj* object;
    // Measured once, before anything is transformed, and not refreshed afterwards.
    SRECT bounds;
};

// A 16.16 quotient worked out in 64 bits and clamped to the 32-bit range: 300 over 200 gives
// 98304, which is 1.5. A zero or negative divisor gives 0x10000, a scale of one.
SFIXED FixedRatio(int64_t num, int64_t den)
{
    if (den <= 0)
        return 0x10000;
    const int64_t q = num * 65536 / den;
    return static_cast<SFIXED>(std::clamp<int64_t>(q, INT32_MIN, INT32_MAX));
}

} // namespace

// Needs selected objects and no shape or floater selection alongside them.
bool CSketchView::CanArrangeSelection()
{
    return HasSelection(kSelObject, false) && !HasSelection(kSelShapeOrFloater, false);
}

// This and the three commands after it differ only in the move they pass to Arrange, and do
// nothing without a page.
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
        // Works from the list SelectedChildren has already built, so a selection change during
        // locking could not cut the loop short. Floaters are left unlocked.
        while (CPicShape* frame = iter.NextFrame())
            for (CPicObj* object : SelectedChildren(frame))
                if (!object->IsFloater())
                    object->Lock(true, false);
    });
    ClearSelProxy();
    InvalidateDocRect(nullptr, false, false);
}

// Looks at all children of the frames, selected or not, and stops at the first locked one.
bool CSketchView::CanUnlockall()
{
    CViewParentIter iter(this, 0);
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
        // Clearing the selection first leaves just the newly unlocked objects selected in these
        // frames at the end.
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

// Codes 1 to 3 align the low edge, centre and high edge along x, and 4 to 6 do the same along y; 7
// and 8 distribute centres, 10 and 11 match width and height. Returns true only when at least one
// object was transformed.
bool CSketchView::AlignSelection(int code, bool toStage)
{
    if (!m_page)
        return false;
    // Must come before AlignDescriptor, which uses the code as a table index. 9 is not a valid
    // code.
    const bool known = (code >= 1 && code <= 8) || code == 10 || code == 11;
    if (!known)
        return false;
    bool moved = false;
    RunAsUndoStep(m_page, AlignDescriptor(code, toStage), [&] {
        ExtractSelection(false, nullptr, false);
        std::vector<AlignItem> items;
        CViewParentIter iter(this, 0);
        while (CPicShape* frame = iter.NextFrame())
            for (CPicObj* object : SelectedChildren(frame)) {
                const SRECT extents = ExtentsOf(object);
                // Objects with empty extents take no part, neither moving nor counting towards the
                // target.
                if (!RectIsEmpty(&extents))
                    items.push_back({object, extents});
            }
        // This return, like the others in the lambda, leaves only the undo step; the refresh at
        // the end still runs.
        if (items.empty())
            return;
        SRECT target;
        RectSetEmpty(&target);
        if (toStage) {
            if (CSketchDoc* doc = GetDocument())
                doc->GetPaperBounds(&target);
        } else {
            for (const AlignItem& item : items)
                RectUnion(&target, &item.bounds, &target);
        }
        // Also covers aligning to the stage when there is no document, as the target then stays
        // empty.
        if (RectIsEmpty(&target))
            return;

        // Picks the axis once; the three helpers below read it, so the remaining code serves both
        // directions.
        const bool horizontal = code <= 3 || code == 7 || code == 10;
        auto lo = [&](const SRECT& r) { return horizontal ? r.xmin : r.ymin; };
        auto hi = [&](const SRECT& r) { return horizontal ? r.xmax : r.ymax; };
        // Added in 64 bits, because two large coordinates could overflow a 32-bit sum.
        auto centre = [&](const SRECT& r) { return static_cast<SCOORD>((int64_t{lo(r)} + hi(r)) / 2); };

        if (code == 7 || code == 8) {
            // Centres evenly spaced from the first to the last.
            if (items.size() < 2 && !toStage)
                return;
            // Objects are spread in order of position, not stacking; a stable sort keeps those
            // with equal centres in the order they were collected.
            std::stable_sort(items.begin(), items.end(),
                             [&](const AlignItem& a, const AlignItem& b) { return centre(a.bounds) < centre(b.bounds); });
            int64_t first = centre(items.front().bounds), last = centre(items.back().bounds);
            // On the stage the outermost objects sit flush with its edges, so each end centre lies
            // half the object's own size inside. For a stage from 0 to 1000 with end objects 100
            // and 200 wide, the centres run from 50 to 900.
            if (toStage) {
                first = lo(target) + (int64_t{hi(items.front().bounds)} - lo(items.front().bounds)) / 2;
                last = hi(target) - (int64_t{hi(items.back().bounds)} - lo(items.back().bounds)) / 2;
            }
            const int64_t gaps = std::max<int64_t>(1, static_cast<int64_t>(items.size()) - 1);
            for (size_t i = 0; i < items.size(); ++i) {
                // Multiplying before dividing keeps rounding from building up along the row.
                // Centres 100, 130 and 400 have two gaps, so the middle one belongs at 100 + 300 *
                // 1 / 2 = 250 and moves by 120. A lone object goes midway between the two ends,
                // which centres it on the stage.
                const int64_t want = items.size() == 1 ? (first + last) / 2
                                                       : first + (last - first) * static_cast<int64_t>(i) / gaps;
                const SCOORD d = static_cast<SCOORD>(want - centre(items[i].bounds));
                if (d == 0)
                    continue;
                MATRIX m;
                MatrixIdentity(&m);
                (horizontal ? m.tx : m.ty) = d;
                items[i].object->Transform(&m);
                moved = true;
            }
            return;
        }

        if (code == 10 || code == 11) {
            // The size of the largest (or of the stage), kept at the near edge.
            int64_t size = 0;
            if (toStage)
                size = int64_t{hi(target)} - lo(target);
            else
                for (const AlignItem& item : items)
                    size = std::max<int64_t>(size, int64_t{hi(item.bounds)} - lo(item.bounds));
            for (const AlignItem& item : items) {
                const int64_t own = int64_t{hi(item.bounds)} - lo(item.bounds);
                // Skips objects with no extent on this axis, which can't be scaled to a size, and
                // those that already match, so they don't count as moved.
                if (own <= 0 || own == size)
                    continue;
                const SFIXED scale = FixedRatio(size, own);
                MATRIX m;
                MatrixIdentity(&m);
                const SCOORD anchor = lo(item.bounds);
                // Scaling works about the origin and would carry the near edge away, so this shift
                // brings it back. An object from 200 to 400 matched to 300 gets scale 1.5; its
                // edge would land on 300, so the shift is -100 and it ends up from 200 to 500.
                const SCOORD shift =
                    static_cast<SCOORD>(anchor - (int64_t{anchor} * scale >> 16));
                if (horizontal) {
                    m.a = scale;
                    m.tx = shift;
                } else {
                    m.d = scale;
                    m.ty = shift;
                }
                item.object->Transform(&m);
                moved = true;
            }
            return;
        }

        for (const AlignItem& item : items) {
            SCOORD d = 0;
            // The difference between matching points of target and object. For a target from 0 to
            // 1000 and an object from 100 to 300, code 1 gives -100, code 3 gives 700 and code 2
            // gives 500 - 200 = 300. The default serves the centre codes, 2 and 5.
            switch (code) {
            case 1: case 4: d = lo(target) - lo(item.bounds); break;
            case 3: case 6: d = hi(target) - hi(item.bounds); break;
            default: d = centre(target) - centre(item.bounds); break;
            }
            // Objects already in place are not transformed, so a selection that is fully aligned
            // returns false.
            if (d == 0)
                continue;
            MATRIX m;
            MatrixIdentity(&m);
            (horizontal ? m.tx : m.ty) = d;
            item.object->Transform(&m);
            moved = true;
        }
    });
    ClearSelProxy();
    InvalidateDocRect(nullptr, false, false);
    return moved;
}
