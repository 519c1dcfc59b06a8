// The track control's frame selection and its synchronisation with the
// stage, layer selection, layer moves and scrubbing, the header toggles and
// the scroll bars.
#include "Timeline/TrackControl.h"

#include <algorithm>
#include <cstdlib>
#include <climits>
#include <cmath>
#include <cstdint>
#include <utility>

#include "AppFramework/DocumentBase.h"
#include "SketchView/SketchView.h"
#include "Geometry/ShapeSelect.h"
#include "History/Undo.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicShape.h"
#include "Timeline/TimelineCaptures.h"
#include "Timeline/TimelineModel.h"
#include "FrameMotion/TimelineStep_p.h"
#include "nubraui/controls/ScrollBar.h"
#include "nubraui/ui/Input.h"

namespace tarvel {

namespace {

// Keeps mSelection, the list of selected blocks of cells and whole layers, in step with the mouse,
// the stage and the scroll position. A press enters through UI_DoMouseEvent, which hit-tests it
// and either acts at once or starts an input capture that follows the drag. Selection edits go
// through SetSelection and ClearSelection, usually inside a SelectionStep. mAnchorSelection is the
// fixed end for Shift presses; clearing wipes it, so code that needs it saves it first or sets it
// afterwards. Scrolling works with row numbers, which leave out layers in closed folders.
constexpr EDIT_TYPE kSelectFramesEdit = 116;
// The same value is set as a plain 13 in F4_ClearSelection when there was nothing to clear.
constexpr EDIT_TYPE kCaptureSelectionChange = 13;
constexpr EDIT_TYPE kClearFrameSelectionEdit = 122;
constexpr EDIT_TYPE kMoveLayersEdit = 132;
constexpr EDIT_TYPE kSelectLayersEdit = 139;

// Runs `body` as a selection step of its own (kind 261) on the page.
template <class Body>
void SelectionStep(CDocumentPage* page, EDIT_TYPE type, Body&& body)
{
    // Without a page there is nothing to record the step on, but the body still runs, so the
    // selection changes either way. Callers capture locals by reference and read results directly
    // afterwards, so the body must have finished when this returns.
    if (!page) {
        body();
        return;
    }
    timelinestep::Run(page, timelinestep::kViewChange, type, std::forward<Body>(body));
}

} // namespace

// ---------------------------------------------------------------------------
// Selection queries and edits

void TarvelTrackControl::SetSelection(const CFrameSelection& selection)
{
    // Despite the name this adds to the selection; a caller that wants to replace it calls
    // ClearSelection first. The area is invalidated before and after because the added item can
    // change the outline of the whole selection, and both the old and the new outline need
    // repainting.
    F4_InvalidateSelection();
    AddSelectionItem(selection);
    F4_InvalidateSelection();
    if (mPage)
        mPage->BroadcastFrameSelectionChanged(&mSelection);
}

// Adds without redraw or broadcast, which leaves callers that add many items free to do both once
// at the end.
void TarvelTrackControl::AddSelectionItem(const CFrameSelection& selection)
{
    // A copy is needed because the row count may grow below while the caller's selection stays as
    // it was.
    CFrameSelection item = selection;
    // A run that ends on or spans a closed folder covers its hidden contents.
    if (item.layerCount > 0 && item.layer) {
        CPicLayer* l = item.layer;
        // The loop follows the layer chain, hidden layers included, and compares against the count
        // as it grows. A run of two layers whose second is a closed folder with three layers
        // inside becomes max(2, 2 + 3) = 5. A closed folder within that folder adds nothing more,
        // since its contents were counted as descendants already.
        for (int i = 1; i <= item.layerCount && l; ++i, l = NextLayerOf(l)) {
            if (!l->IsFolder() || l->IsFolderOpen())
                continue;
            int inside = 0;
            for (CPicLayer* m = NextLayerOf(l); m && l->IsAncestor(m); m = NextLayerOf(m))
                ++inside;
            item.layerCount = std::max(item.layerCount, i + inside);
        }
    }
    mSelection.AddItem(item);
}

bool TarvelTrackControl::IsLayerSelected(CPicLayer* layer) const
{
    if (!layer)
        return false;
    // Only an item marked as a whole layer and starting at this layer counts. A block of cells
    // that covers the layer's row does not make the layer selected.
    for (const CFrameSelection& item : mSelection.GetItems())
        if (item.layer == layer && item.wholeLayer)
            return true;
    return false;
}

// Two questions in one method: an offset of 0 or more asks about that single frame of the
// keyframe's span, a negative offset asks whether any frame of the span is selected.
bool TarvelTrackControl::IsFrameSelected(CPicLayer* layer, CPicFrame* keyframe, int offset) const
{
    if (!keyframe || !mSelection.HasSelection())
        return false;
    const int start = keyframe->FrameNum();
    for (const CFrameSelection& item : mSelection.GetItems()) {
        // An offset of 0 from CalcLayerOffset means that the item does not cover this layer, so
        // the rows are numbered from 1.
        if (item.frameCount <= 0 || item.CalcLayerOffset(layer) == 0)
            continue;
        if (offset >= 0) {
            const int f = start + offset;
            if (item.firstFrame <= f && f < item.End())
                return true;
            continue;
        }
        // Any frame of the keyframe's span inside the item.
        if (start < item.End() && item.firstFrame < start + keyframe->GetDuration())
            return true;
    }
    return false;
}

bool TarvelTrackControl::IsFrameSelected(CPicLayer* layer, int frame) const
{
    for (const CFrameSelection& item : mSelection.GetItems())
        if (item.frameCount > 0 && item.CalcLayerOffset(layer) != 0 && item.firstFrame <= frame &&
            frame < item.End())
            return true;
    return false;
}

// Counts the rows on screen that lie between the two layers. Layers in closed folders are passed
// without being counted, and -1 means the layer was not met on the way down from first. Callers
// also use it with another starting layer, to learn whether one layer lies below another.
int TarvelTrackControl::GetLayerIndex(CPicLayer* first, CPicLayer* layer) const
{
    int index = 0;
    for (CPicLayer* l = first; l; l = NextLayerOf(l)) {
        if (l == layer)
            return index;
        if (l->InOpenFolder())
            ++index;
    }
    return -1;
}

CPicLayer* TarvelTrackControl::FindLayerByIndex(CPicLayer* first, int row) const
{
    // The first loop stops once enough rows have been passed, which can leave it on a layer hidden
    // in a closed folder; the second loop moves on to the next layer that has a row. With A, a
    // closed folder F holding C, and then B, row 2 stops at C and ends at B. A row past the end
    // gives null.
    CPicLayer* l = first;
    for (int passed = 0; l && passed < row; l = NextLayerOf(l))
        if (l->InOpenFolder())
            ++passed;
    while (l && !l->InOpenFolder())
        l = NextLayerOf(l);
    return l;
}

void TarvelTrackControl::MakeSureLayerIsVisible(CPicLayer* layer)
{
    const int i = GetLayerIndex(GetFirstLayer(), layer);
    if (i < 0)
        return;
    // With top row 4 and six rows in view, rows 4 to 9 are visible. Row 2 becomes the top row; row
    // 12 does too, unless that would scroll beyond the last useful top row, to which it is then
    // limited.
    if (i < mTopLayerIndex)
        SetFirstVisibleLayerByNum(i, true);
    else if (i > mTopLayerIndex + mRowsInView - 1)
        SetFirstVisibleLayerByNum(std::min(i, GetTopmostVisibleLayer()), true);
}

void TarvelTrackControl::F4_InvalidateSelection()
{
    CFrameSelection rect;
    // A selection that forms one rectangle is repainted in one piece, otherwise item by item. The
    // rectangles are extended by a pixel so that the border drawn at their edge is covered.
    if (mSelection.GetRectSelection(&rect)) {
        TRect r;
        if (F4_CalcSelectionRect(&rect, &r))
            InvalidateRect(TRect{r.x, r.y - 1, r.width + 1, r.height + 1});
        return;
    }
    for (const CFrameSelection& item : mSelection.GetItems()) {
        TRect r;
        if (F4_CalcSelectionRect(&item, &r))
            InvalidateRect(TRect{r.x, r.y - 1, r.width, r.height + 1});
    }
}

void TarvelTrackControl::ClearSelection(bool redraw)
{
    // The repaint has to be asked for before the list is reset, because the rectangles are
    // computed from the items. The labels need it only if some whole layer was selected, so the
    // search ends at the first one.
    if (redraw) {
        F4_InvalidateSelection();
        for (const CFrameSelection& item : mSelection.GetItems())
            if (item.wholeLayer) {
                F4_InvalidateLayerLabels();
                break;
            }
    }
    mSelection.ResetList();
    // The anchor and the clicked layer go together with the selection. Callers that set either of
    // them do so after clearing.
    mAnchorSelection.Clear();
    mClickedLayer = nullptr;
}

// The recorded form of ClearSelection, with the script command that repeats it attached to the
// step. Without a page it clears directly, and without a view it does nothing.
void TarvelTrackControl::F4_ClearSelection(bool redraw)
{
    if (!mView)
        return;
    if (!mPage) {
        ClearSelection(redraw);
        return;
    }
    TransactionDescriptor descriptor(kClearFrameSelectionEdit);
    int kind = timelinestep::kViewChange;
    if (!mSelection.HasSelection()) {
        // Clearing nothing is recorded as a step that does nothing.
        descriptor.SetType(13);
        kind = CDocumentPage::kTransNothing;
    }
    descriptor.SetJavascript(u"ks.getDocumentDOM().getTimeline().setSelectedFrames([]);");
    timelinestep::Run(mPage, kind, descriptor, [&] { ClearSelection(redraw); });
}

// Drops the items and the anchor with no redraw and no recorded step, and unlike ClearSelection
// leaves mClickedLayer alone.
void TarvelTrackControl::F4_ResetSelectionList()
{
    mSelection.ResetList();
    mAnchorSelection.Clear();
}

void TarvelTrackControl::ResetTabFocusVars()
{
    mFocusRow = -1;
    mFocusFrame = -1;
    mFocusRect = {};
    mFocusCounter = 0;
    mFocusCounter2 = 0;
}

// ---------------------------------------------------------------------------
// Synchronisation with the stage

namespace {

// True if the frame has a selected child object that is no screen object, or if part of the
// frame's own shape is selected.
bool HoldsStageSelection(CPicFrame* frame)
{
    for (CPicObj* o = frame->GetFirstChild(); o; o = o->GetNext())
        if (o->IsSelected() && !o->IsScreenObj())
            return true;
    return ShapeHasSelection(&frame->shape) != 0;
}

} // namespace

void TarvelTrackControl::F4_SyncTimelineToDocument()
{
    if (!mPage || !mView)
        return;
    const int before = mSelection.GetCount();
    // Every item is marked for deletion first; those that still match something selected on the
    // stage lose the mark in the loop, and DeleteMarked removes the rest. Items that stay keep
    // their place and extent instead of being rebuilt.
    mSelection.MarkDeleted(true);
    CPicLayer* named = nullptr;
    bool added = false;
    CViewParentIter iter(mView, CViewParentIter::kReverse);
    while (CPicShape* shape = iter.NextFrame()) {
        CPicFrame* frame = shape->GetCPicFramePtr();
        if (!frame || !HoldsStageSelection(frame))
            continue;
        CPicLayer* layer = frame->Layer();
        const int first = frame->FrameNum();
        CFrameSelection* existing = nullptr;
        // Looked up by the keyframe's layer and first frame. A match is kept as it is, even if it
        // covers more or less than the keyframe's span.
        if (mSelection.FindItem(layer, first, &existing) && existing) {
            existing->markedDeleted = false;
            continue;
        }
        // Added as SetSelection adds, redrawn and announced once at the end:
        // a selection of many keyframes is no quadratic redraw per item.
        AddSelectionItem(CFrameSelection(layer, first, frame->GetDuration()));
        added = true;
        // The first layer that gains an item becomes the current one and is scrolled into view. If
        // nothing was added, the current layer and the scroll position stay as they are.
        if (!named)
            named = layer;
    }
    if (named) {
        named->SetCurrent();
        InvalidateLayerLabels();
    }
    mSelection.DeleteMarked();
    // Besides additions, a selection that shrank from several items to one is redrawn.
    if (added || (mSelection.GetCount() == 1 && before > 1))
        F4_InvalidateSelection();
    if (added && mPage)
        mPage->BroadcastFrameSelectionChanged(&mSelection);
    if (named)
        MakeSureLayerIsVisible(named);
}

// The opposite direction to F4_SyncTimelineToDocument: the contents of keyframes whose cells are
// selected become selected on the stage, and the contents of the others are deselected.
void TarvelTrackControl::F4_SyncDocumentToTimeline()
{
    if (!mPage || !mView)
        return;
    // The changes are collected first and made afterwards, so the walk over the view's frames and
    // their objects is finished before any selection state changes.
    std::vector<CPicObj*> toSelect, toDeselect;
    std::vector<CPicFrame*> wholeShapes, clearShapes;
    CViewParentIter iter(mView, CViewParentIter::kReverse);
    while (CPicShape* shape = iter.NextFrame()) {
        CPicFrame* frame = shape->GetCPicFramePtr();
        if (!frame)
            continue;
        // The offset of -1 asks about the whole span, so one selected cell is enough to select
        // everything its keyframe holds.
        const bool selected = IsFrameSelected(frame->Layer(), frame, -1);
        for (CPicObj* o = frame->GetFirstChild(); o; o = o->GetNext()) {
            if (selected && !o->IsSelected())
                toSelect.push_back(o);
            else if (!selected && o->IsSelected())
                toDeselect.push_back(o);
        }
        if (selected)
            wholeShapes.push_back(frame);
        else if (ShapeHasSelection(&frame->shape))
            clearShapes.push_back(frame);
    }
    if (toSelect.empty() && toDeselect.empty() && wholeShapes.empty() && clearShapes.empty())
        return;
    CSketchDoc* doc = mView->GetDocument();
    const bool wasModified = doc && DocumentOf(*doc).IsModified();
    // Sets mFollowingTimeline for the rest of the method and puts the earlier value back in the
    // destructor, on any way out. Because the old value is restored rather than false, a nested
    // call does not switch the flag off for the outer one.
    struct Restore {
        bool& flag;
        bool was;
        ~Restore() { flag = was; }
    } following{mFollowingTimeline, std::exchange(mFollowingTimeline, true)};
    timelinestep::Run(mPage, timelinestep::kCommand, timelinestep::edit::kUndefinedEdit, [&] {
        for (CPicObj* o : toSelect)
            o->Select(true, false);
        for (CPicObj* o : toDeselect)
            o->Select(false, false);
        for (CPicFrame* f : wholeShapes)
            ShapeSelectAll(&f->shape, 1);
        for (CPicFrame* f : clearShapes)
            ShapeSelectAll(&f->shape, 0);
        mView->MergeSelection(true, false);
    });
    // Following the timeline is no edit of the document.
    if (doc && !wasModified)
        DocumentOf(*doc).SetModifiedFlag(false, true);
}

// ---------------------------------------------------------------------------
// Layer selection

bool TarvelTrackControl::F4_DoLayerSelection(CPicLayer* layer, CPicLayer* activeLayer, bool extend, bool toggle,
                                             bool clearFirst)
{
    // Becomes true in one case only: a plain press, without clearFirst, on a layer that is already
    // selected. The selection is then left as it is, so several selected layers stay together.
    bool result = false;
    SelectionStep(mPage, kSelectLayersEdit, [&] {
        // The anchor must be a whole layer for a range of layers. One left by a cell selection is
        // replaced by the active layer, or by nothing if there is none.
        if (!mAnchorSelection.wholeLayer || !mAnchorSelection.layer)
            mAnchorSelection = activeLayer ? CFrameSelection(activeLayer) : CFrameSelection();
        const CFrameSelection item(layer);
        // Toggling works on layers only, so a selection that contains cells is dropped first. If
        // extend is set as well, this branch wins and the range below is added to the layers
        // already selected.
        if (toggle) {
            if (!mSelection.IsLayerSelectionsOnly())
                ClearSelection(true);
        } else if (extend) {
            // ClearSelection wipes the anchor that the range is measured from, so it is carried
            // across the call.
            const CFrameSelection anchor = mAnchorSelection;
            ClearSelection(true);
            mAnchorSelection = anchor;
        } else if (clearFirst) {
            ClearSelection(true);
        } else if (!IsLayerSelected(layer)) {
            ClearSelection(true);
        } else {
            result = true;
        }
        if (extend) {
            // Every layer from the anchor to the pressed one, in chain order,
            // the contents of closed folders included.
            CPicLayer* from = mAnchorSelection.layer ? mAnchorSelection.layer : layer;
            CPicLayer* to = layer;
            bool anchorFirst = false;
            // Walks down the chain from the anchor. If the pressed layer is met, the anchor lies
            // above it; if not, it lies below and the two ends are swapped, so that the next loop
            // can run downwards in both cases.
            for (CPicLayer* l = from; l; l = NextLayerOf(l))
                if (l == to) {
                    anchorFirst = true;
                    break;
                }
            if (!anchorFirst)
                std::swap(from, to);
            for (CPicLayer* l = from; l; l = NextLayerOf(l)) {
                // Layers already in the list are skipped so that no layer is added twice.
                if (!IsLayerSelected(l))
                    SetSelection(CFrameSelection(l));
                if (l == to)
                    break;
            }
        } else {
            mAnchorSelection = item;
            if (toggle) {
                if (IsLayerSelected(layer)) {
                    F4_InvalidateSelection();
                    F4_InvalidateLayerLabels();
                    // A deselected layer should not stay the current one, so another selected
                    // layer takes over. If it was the only one selected, no other is found and it
                    // remains current.
                    if (layer->IsCurrent())
                        for (const CFrameSelection& other : mSelection.GetItems())
                            if (other.layer && other.layer != layer) {
                                other.layer->SetCurrent();
                                break;
                            }
                    mSelection.RemoveByLayer(layer);
                    mClickedLayer = nullptr;
                    // Leaves only the recorded step, not the method; it skips the SetCurrent at
                    // the end, which would make the layer just deselected current again.
                    return;
                }
                // The active layer joins in even if it was not yet in the list. Toggling layer B
                // while A is active and unselected therefore selects both A and B.
                if (activeLayer && !IsLayerSelected(activeLayer))
                    SetSelection(CFrameSelection(activeLayer));
                if (layer != activeLayer)
                    SetSelection(item);
            } else if (!IsLayerSelected(layer)) {
                SetSelection(item);
            }
        }
        layer->SetCurrent();
    });
    return result;
}

void TarvelTrackControl::SelectWholeLayer(CPicLayer* layer, bool clear)
{
    if (!layer || !mView)
        return;
    SelectionStep(mPage, kSelectLayersEdit, [&] {
        if (clear)
            ClearSelection(true);
        if (!IsLayerSelected(layer))
            SetSelection(CFrameSelection(layer));
        // Set after ClearSelection, which would have wiped it. A later Shift press on another
        // layer then extends from here.
        mAnchorSelection = CFrameSelection(layer);
        layer->SetCurrent();
    });
    // Also has to follow the step, since clearing resets mClickedLayer to null.
    mClickedLayer = layer;
    F4_InvalidateLayerLabels();
    MakeSureLayerIsVisible(layer);
}

// Selects a run of cells and makes its layer current. The anchor is not set here: with clear it is
// left empty, otherwise it keeps its earlier value.
void TarvelTrackControl::SelectFrameSpan(const CFrameSelection& span, bool clear)
{
    if (!span.layer || !mView)
        return;
    SelectionStep(mPage, kSelectFramesEdit, [&] {
        if (clear)
            ClearSelection(true);
        SetSelection(span);
        span.layer->SetCurrent();
    });
    F4_InvalidateSelection();
    MakeSureLayerIsVisible(span.layer);
}

// Handles presses on a row's columns and on its folder triangle. True means the press is finished.
// False for a plain press on a column lets UI_DoMouseEvent start a scrub over the rows instead.
bool TarvelTrackControl::F4_DoLayerHit(const TCHitTestInfo& info, bool shift, bool option, bool command)
{
    if (!mView || !info.layer || !mPage || !mView->PageObj())
        return false;
    TimelineModel model(mPage, mView->PageObj());
    const bool modifier = shift || option || command;
    switch (info.hitPart) {
    case TCHitTestInfo::kEye:
    case TCHitTestInfo::kLock:
    case TCHitTestInfo::kOutline:
        // Happens before the modifiers are looked at, so a plain press that goes on to scrub the
        // eye or lock column also leaves modes 3 and 11.
        if (info.hitPart != TCHitTestInfo::kOutline && (mView->GetMode() == 3 || mView->GetMode() == 11))
            mView->SetMode(0);
        if (!modifier)
            return false;
        // Command and Option are passed through for the model to interpret. Shift turns the third
        // argument false, the one the header toggles fill with whether some layer still has to be
        // switched.
        if (info.hitPart == TCHitTestInfo::kEye)
            model.HideLayerCommand(command, option, !shift, false, nullptr);
        else if (info.hitPart == TCHitTestInfo::kLock)
            model.LockLayerCommand(command, option, !shift, false, nullptr);
        else
            model.OutlineLayerCommand(command, option, !shift, false);
        return true;
    case TCHitTestInfo::kFolderTriangle:
        if (!info.layer->IsFolder() || !Timeline())
            return false;
        Timeline()->ExpandLayer(info.layer, !info.layer->IsFolderOpen(), option);
        // The selection is cleared before the folder is selected, so items lying on rows that have
        // just appeared or vanished do not stay in the list.
        F4_ClearSelection(true);
        F4_DoLayerSelection(info.layer, mView->ActiveLayer(), false, false, false);
        InvalidateWhole();
        return true;
    default:
        return false;
    }
}

void TarvelTrackControl::F4_UpdateSelection(nubraui::drawbot::Drawbot* d) const
{
    if (!d || !mSelection.HasSelection())
        return;
    // Computes one bounding block for all items: blocks over frames 3 to 5 and 8 to 9 give 3 to 9.
    // End is exclusive, hence the minus 1 for the last frame.
    int first = INT32_MAX, last = -1;
    CPicLayer* top = nullptr;
    CPicLayer* bottom = nullptr;
    for (const CFrameSelection& item : mSelection.GetItems()) {
        first = std::min(first, item.firstFrame);
        last = std::max(last, item.End() - 1);
        if (!top)
            top = item.layer;
        bottom = item.layer;
        for (int i = 1; i < item.layerCount && bottom; ++i)
            bottom = NextLayerOf(bottom);
    }
    if (!top)
        return;
    // Rows from the first item's layer, or from the top row when that layer
    // is scrolled out above, to the last item's layer.
    int row = GetLayerIndex(GetFirstLayer(), top);
    // Drawing starts at the first visible row, so the start layer and its row number are moved
    // there together; one without the other would draw the wrong layers.
    if (row < mTopLayerIndex) {
        top = mTopLayer;
        row = mTopLayerIndex;
    }
    const int end = GetLayerIndex(GetFirstLayer(), bottom);
    // The selection ends above the first visible row, so there is nothing to draw.
    if (end < row)
        return;
    F4_UpdateFrames(*d, first, last, top, row, end - row + 1);
}

// Called as a scrub in the eye, lock or outline column moves on. first and last belong to the
// caller and hold the range covered so far; both are null before the first row and are set here.
void TarvelTrackControl::F4_UpdateScrubLayers(CPicLayer* layer, bool force, CPicLayer** first, CPicLayer** last,
                                              bool value, bool hide, bool lock, bool outline)
{
    if (!layer || !first || !last)
        return;
    // A layer is written to only if its state differs from the wanted one, unless force is set.
    // The button is redrawn in either case.
    auto apply = [&](CPicLayer* l) {
        if (hide && (l->IsHidden() != value || force))
            l->SetHidden(value, true);
        if (lock && (l->IsLayerLocked() != value || force))
            l->SetLocked(value, true);
        if (outline && ((l->OutlineViewMode() != 0) != value || force))
            l->SetOutlineViewMode(value);
        F4_DrawButtonOnDrag(l);
    };
    // Applies to every layer between the two ends, so rows that a fast drag jumped over between
    // two mouse events are switched as well.
    auto applyRange = [&](CPicLayer* from, CPicLayer* to) {
        for (CPicLayer* l = from; l; l = NextLayerOf(l)) {
            apply(l);
            if (l == to)
                break;
        }
    };
    if (!*first || !*last) {
        *first = *last = layer;
        apply(layer);
        return;
    }
    // The scrubbed range only grows.
    if (GetLayerIndex(layer, *first) > 0 && layer != *first) {
        *first = layer;
        applyRange(layer, *last);
    } else if (GetLayerIndex(*last, layer) > 0 && layer != *last) {
        *last = layer;
        applyRange(*first, layer);
    }
}

// ---------------------------------------------------------------------------
// Layer moves

CPicLayer* TarvelTrackControl::F4_MoveLayer(CPicLayer* layer, CPicLayer* target, CLayerMoveParam* param,
                                            bool removeFromGroup)
{
    // Returns the moved layer, the layer itself if it was dropped on itself, or null if the move
    // is refused. param is read without a test, so it must not be null.
    CPicPage* page = Timeline();
    if (!page || !layer)
        return nullptr;
    // No target means an end of the list: the last layer when moving after, the first one
    // otherwise.
    if (!target) {
        if (param->after) {
            for (CPicLayer* l = GetFirstLayer(); l; l = NextLayerOf(l))
                target = l;
        } else {
            target = GetFirstLayer();
        }
    }
    if (layer == target) {
        if (removeFromGroup)
            page->RemoveLayerFromGroup(layer);
        return layer;
    }
    // A folder never goes into itself or into one of its own folders.
    CPicLayer* receiving = param->intoFolder ? target : param->parent;
    if (receiving && (receiving == layer || layer->IsAncestor(receiving)))
        return nullptr;
    if (layer->IsAncestor(target) && param->intoFolder)
        return nullptr;
    // Remembered before the move, because SetFirstVisibleLayer below can change mTopLayer.
    const bool wasTop = layer == mTopLayer;
    // The neighbour is taken before the move: afterwards the layer has another successor. The view
    // then stays on the rows it was showing instead of travelling away with the moved layer.
    if (param->after && wasTop && !param->keepScroll)
        SetFirstVisibleLayer(NextLayerOf(layer));
    CPicLayer* result = page->MoveLayer(layer, target, param->after, param->intoFolder, param->parent);
    if (removeFromGroup)
        page->RemoveLayerFromGroup(layer);
    if (param->after) {
        // Counted in rows from the top layer. With six fully visible rows the indices 0 to 5 are
        // in view, so a layer that lands at 6 or beyond scrolls the list by one.
        if (GetLayerIndex(mTopLayer, layer) >= NumFullyVisibleLayers())
            ScrollLayers(1);
    } else if (target == mTopLayer) {
        SetFirstVisibleLayer(layer);
    } else if (wasTop && !param->keepScroll) {
        SetFirstVisibleLayer(NextLayerOf(layer));
    }
    return result;
}

// Carries out the result of a layer drag: delete, duplicate or move, tested in that order. param
// is a private copy, which lets the drop point and the flags be changed on the way.
void TarvelTrackControl::HandleLayerMoveParam(TimelineModel& model, CLayerMoveParam param, bool removeFromGroup)
{
    if (param.remove) {
        model.OnLayerDelete(&mSelection);
        return;
    }
    if (param.duplicate) {
        model.OnDuplicateLayer(&mSelection);
        return;
    }
    if (!param.move)
        return;
    // A target that is itself being moved is no fixed point to insert against. With A, B, C, D and
    // B and C selected, a drop on C is turned into a drop after A; with A, B and C selected it
    // becomes a drop before D. If every layer is selected no target remains, and the method ends
    // below.
    if (param.target && IsLayerSelected(param.target)) {
        // The drop point leaves the selection: below the nearest unselected
        // layer above it, else above the first unselected layer below.
        CPicLayer* above = PreviousLayerOf(param.target);
        while (above && IsLayerSelected(above))
            above = PreviousLayerOf(above);
        if (above) {
            param.target = above;
            param.after = true;
        } else {
            CPicLayer* below = NextLayerOf(param.target);
            while (below && IsLayerSelected(below))
                below = NextLayerOf(below);
            param.target = below;
            param.after = false;
        }
        param.intoFolder = false;
        param.parent = param.target ? param.target->GetParentLayer() : nullptr;
    }
    if (!param.target || !mSelection.HasSelection() || !mPage)
        return;
    // Copied out of the selection first, since the selection is cleared and rebuilt before the
    // method ends.
    std::vector<CPicLayer*> collected;
    for (const CFrameSelection& item : mSelection.GetItems())
        if (item.layer)
            collected.push_back(item.layer);
    auto isCollected = [&](CPicLayer* l) { return std::find(collected.begin(), collected.end(), l) != collected.end(); };
    std::vector<CPicLayer*> moved;
    TransactionDescriptor outer(kMoveLayersEdit);
    // The moves and the new selection are nested in one outer step, so they belong to a single
    // edit.
    timelinestep::Run(mPage, timelinestep::kCommand, outer, [&] {
        timelinestep::Run(mPage, timelinestep::kCommand, timelinestep::edit::kUndefinedEdit, [&] {
            CPicLayer* target = param.target;
            for (CPicLayer* layer : collected) {
                // A layer whose own folder is moved as well is left to the folder. Moving it
                // separately would pull it out.
                if (layer->GetParentLayer() && isCollected(layer->GetParentLayer()))
                    continue;
                CPicLayer* next = F4_MoveLayer(layer, target, &param, removeFromGroup);
                if (!next)
                    continue;
                moved.push_back(layer);
                // Each moved layer becomes the target for the next one, which goes after it; that
                // keeps the order. A, B and C dropped before T give A before T, B after A and C
                // after B, so A, B, C, T. A refused move changes nothing in this chain.
                target = layer;
                param.after = true;
                param.intoFolder = false;
            }
            if (param.intoFolder && param.target->IsFolder() && !param.target->IsFolderOpen())
                param.target->SetCurrent();
        });
        SelectionStep(mPage, kSelectFramesEdit, [&] {
            ClearSelection(true);
            // Layers dropped into a closed folder have no rows of their own, so the folder is
            // selected in their place. Otherwise the moved layers are selected one by one.
            if (param.target && param.target->IsFolder() && !param.target->IsFolderOpen() && !moved.empty() &&
                moved.front()->GetParentLayer() == param.target) {
                SetSelection(CFrameSelection(param.target));
            } else {
                for (CPicLayer* l : moved)
                    SetSelection(CFrameSelection(l));
            }
        });
    });
    InvalidateWhole();
}

// Moves the insertion mark of a layer drag from its previous place to the new one. Either
// feedbacker may be null, at the start or the end of a drag, and then gives an empty rectangle.
void TarvelTrackControl::DrawLayerDragFeedback(TCLayerHitFeedbacker* now, TCLayerHitFeedbacker* before)
{
    TRect current{}, previous{};
    if (now)
        now->CalcInsertionLineRect(current);
    if (before)
        before->CalcInsertionLineRect(previous);
    auto same = [](const TRect& a, const TRect& b) {
        return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
    };
    // The parent folder is compared too: the same gap between two rows can mean inside or outside
    // a folder, and the mark then needs another indent.
    if (now && before && same(current, previous) && now->hit.parentLayer == before->hit.parentLayer)
        return;
    auto place = [&](TCLayerHitFeedbacker* f, TRect r) -> TRect {
        // A line that would reach below the layer list is not shown.
        if (!f || r.y + r.height > mLayerListRect.y + mLayerListRect.height)
            return {};
        if (f->hit.hitPart == TCHitTestInfo::kAbove || f->hit.hitPart == TCHitTestInfo::kBelow) {
            // The mark is two pixels high, one indent wide, and starts one indent to the right of
            // the parent folder's icon, or of the list's left edge plus 4 for a drop at the top
            // level. With an icon at x = 20 and an indent of 16 it covers 36 to 52.
            float x = mLayerListRect.x + 4;
            if (f->hit.parentLayer) {
                TRect icon;
                F4_CalcLayerIconRect(f->hit.parentLayer, &icon);
                x = icon.x;
            }
            return TRect{x + mIconIndent, r.y - 2, mIconIndent, 2};
        }
        return r;
    };
    const TRect line = place(now, current);
    auto band = [&](const TRect& l) {
        InvalidateRect(TRect{mLayerListRect.x, l.y - mLayerHeight, mLayerListRect.width, 2 * mLayerHeight});
    };
    // The old band is invalidated before mLayerDragRect is overwritten, the new one after it. Each
    // band reaches one row height above and below the line, enough to cover the rows the mark
    // touches.
    band(mLayerDragRect);
    mLayerDragRect = line;
    band(mLayerDragRect);
    if (now && before && now->hit.layer == before->hit.layer) {
        now->blink = !now->blink;
        before->blink = !before->blink;
    }
}

// The order of the tests matters: the wheel works even without a page or view, an open name field
// comes before everything else, and double and context clicks are sorted out before single
// presses. In the rest of the method a started capture returns true.
bool TarvelTrackControl::UI_DoMouseEvent(nubraui::ui::UI_Node*, const nubraui::ui::MouseEvent& event)
{
    if (event.GetAction() == nubraui::ui::MouseEvent::kWheel)
        return DoWheel(event);
    if (event.GetAction() != nubraui::ui::MouseEvent::kPress || !mPage || !mView)
        return false;
    const TPoint point = event.GetPosition();
    // A press on the open name field stays in it; anywhere else it ends the
    // edit, keeping the typed name.
    if (mLabelEdit) {
        // The right and bottom edges are outside the field. Returning true inside it keeps the
        // press from also selecting the layer underneath.
        const TRect f = mLabelEdit->GetFrame();
        if (f.x <= point.x && point.x < f.x + f.width && f.y <= point.y && point.y < f.y + f.height)
            return true;
        FinishEditBox(true);
    }
    if (event.IsButton(1) && event.GetClickCount() == 2)
        return HandleMouseDouble(event);
    if (event.IsContextMenuClick())
        return F4_TrackContextMenu(point);
    if (!event.IsButton(1) || event.GetClickCount() != 1)
        return false;
    TCHitTestInfo info;
    info.mode = TCHitTestInfo::kFull;
    if (!HitTest(point, &info))
        return false;
    const uint8_t mods = event.GetModifiers();
    const bool shift = (mods & nubraui::ui::kModShift) != 0;
    const bool option = (mods & nubraui::ui::kModOption) != 0;
    const bool command = (mods & nubraui::ui::kModCommand) != 0;
    // A press stops playback, except on an onion marker, whose drag stops
    // it for itself.
    const bool onionMarker = info.hitKind == TCHitTestInfo::kHeader &&
                             (info.hitPart == TCHitTestInfo::kOnionStart || info.hitPart == TCHitTestInfo::kOnionEnd);
    if (onionMarker) {
        nubraui::ui::UI_NodeManager::Get(true)->BeginInputCapture(std::make_shared<OnionHitCapture>(this, event, info));
        return true;
    }
    if (mView->Playing())
        mView->Stop();
    if (info.hitKind == TCHitTestInfo::kHeader) {
        if (info.hitPart == TCHitTestInfo::kEye)
            F4_TrackHeaderHiddenBtnHit();
        else if (info.hitPart == TCHitTestInfo::kLock)
            F4_TrackHeaderLockBtnHit();
        else if (info.hitPart == TCHitTestInfo::kOutline)
            F4_TrackHeaderColorBtnHit();
        else if (info.hitPart == TCHitTestInfo::kZone && point.x >= mFrameHeaderRect.x && info.frame >= 0) {
            if (info.frame != mView->ActiveFrame()) {
                const int before = mView->ActiveFrame();
                mView->SetActiveFrame(info.frame);
                // One frame of the stream sounds under the playhead.
                mView->DoScrubSound();
                // Compared with the frame read before the call, so the script event is sent only
                // if the playhead really moved, not whenever a frame was asked for.
                if (mView->ActiveFrame() != before)
                    mView->ScriptViewEvent(u"frameChanged");
            }
            // Dragging on along the numbers scrubs the playhead.
            nubraui::ui::UI_NodeManager::Get(true)->BeginInputCapture(
                std::make_shared<HeaderScrubCapture>(this, event));
            // A press on the frame already active reaches this too, so a scrub can start from the
            // playhead's own position.
            return true;
        }
        return false;
    }
    if (info.hitKind == TCHitTestInfo::kFrame && info.layer && point.x >= mFrameGridRect.x) {
        // The first or last frame of a span may drag that edge; on a motion
        // tween only the outer max(3, w/3) pixels of the span's ends do.
        int offset = 0;
        // FindFrame gives the keyframe whose span holds the pressed cell and the cell's offset in
        // it. Without a keyframe the duration counts as 0 and neither edge applies. In a span of
        // one frame the cell is both edges at once.
        CPicFrame* key = info.layer->FindFrame(info.frame, &offset);
        const int d = key ? key->GetDuration() : 0;
        bool atStart = key && offset == 0;
        bool atEnd = key && offset == d - 1;
        if (key && key->IsMotionObject()) {
            // At 8 pixels a frame the zone is max(3, 2.67) = 3, at 18 it is 6. A tween from frame
            // 10 lasting 5 frames, unscrolled with the grid at x = 0 and 8 pixels a frame, lies at
            // 80 to 120, so its edges are grabbed at 80 to 83 and from 117 on.
            const float zone = std::max(3.0f, mFrameWidth / 3);
            const float left = mFrameGridRect.x + (key->FrameNum() - mStartFrame) * mFrameWidth;
            atStart = atStart && point.x < left + zone;
            atEnd = atEnd && point.x >= left + d * mFrameWidth - zone;
        }
        int lo = 0, hi = 0;
        // Both must agree: the style and the modifiers allow this edge to be dragged, and the
        // limits lo and hi for the drag could be found. Otherwise the press goes on to the span
        // and cell handling below.
        if (DoDurationChange(key, d, shift, command, option, atEnd, atStart) &&
            F5_FindDragLimits(CFrameSelection(info.layer, info.frame, 1), &lo, &hi)) {
            // Both frames of a selected two-frame span are edges: a press
            // there drags the selection instead.
            const bool drag = (FrameBasedSelection() && !command) || (!shift && !command && d >= 2);
            // The test of d also ensures that key is not null before it is used: without a
            // keyframe d is 0.
            if (d == 2 && drag && !key->IsMotionObject() && F4_SelectionHitTest(point)) {
                mHitFrameOffset = TPoint{0, 0};
                nubraui::ui::UI_NodeManager::Get(true)->BeginInputCapture(
                    std::make_shared<F5FrameDragSelectionCapture>(this, event, info, mHitFrameOffset));
                return true;
            }
            // A selected motion span (or, frame-based with Command, a
            // selected block) keeps the selection; otherwise a click starts
            // a new one.
            const bool motion = key && key->IsMotionObject();
            // On a motion span Command or Shift makes the press count as outside the selection, so
            // those modifiers start afresh even on selected cells.
            const bool inSelection = F4_SelectionHitTest(point) && !(motion && (command || shift));
            const bool clearFirst = !inSelection || !(motion || (FrameBasedSelection() && command));
            nubraui::ui::UI_NodeManager::Get(true)->BeginInputCapture(
                std::make_shared<FrameDragSpanCapture>(this, event, info, lo, hi, clearFirst));
            return true;
        }
    }
    // Tried before the plain cell handling. False means it wants no part of this press, as for an
    // ordinary cell in the frame-based style without Command.
    if (info.hitKind == TCHitTestInfo::kFrame && info.layer && point.x >= mFrameGridRect.x &&
        F5_TrackSpanPress(event, info, point, shift, command, option))
        return true;
    if (info.hitKind == TCHitTestInfo::kFrame && info.layer && point.x >= mFrameGridRect.x && !shift && !command) {
        // A press on the selected block drags it; elsewhere the capture
        // selects the cell and a drag selects a block from it.
        if (F4_SelectionHitTest(point)) {
            nubraui::ui::UI_NodeManager::Get(true)->BeginInputCapture(
                std::make_shared<FrameDragSelectionCapture>(this, event, info, mHitFrameOffset));
            return true;
        }
        nubraui::ui::UI_NodeManager::Get(true)->BeginInputCapture(std::make_shared<FrameHitCapture>(this, event, info));
        return true;
    }
    auto begin = [](nubraui::ui::InputCaptureP capture) {
        nubraui::ui::UI_NodeManager::Get(true)->BeginInputCapture(std::move(capture));
        return true;
    };
    if (info.hitKind == TCHitTestInfo::kSplitter ||
        (info.hitKind == TCHitTestInfo::kLayerStatus && info.hitPart == TCHitTestInfo::kResizeGrip))
        return begin(std::make_shared<LayerHorzResizeCapture>(this, event, info));
    if (info.hitKind == TCHitTestInfo::kLayer && info.layer) {
        // The three columns are the places that can be scrubbed. A plain press there comes back
        // from F4_DoLayerHit as false and starts the scrub below.
        const bool column = info.hitPart == TCHitTestInfo::kEye || info.hitPart == TCHitTestInfo::kLock ||
                            info.hitPart == TCHitTestInfo::kOutline;
        // A modified press on a column or a folder triangle acts at once; a
        // plain one on a column scrubs it across the rows.
        if (F4_DoLayerHit(info, shift, option, command) || info.hitPart == TCHitTestInfo::kFolderTriangle)
            return false;
        if (column)
            return begin(std::make_shared<LayerScrubCapture>(this, event, info));
        // Elsewhere on the row: select, and a drag moves the layers.
        return begin(std::make_shared<LayerLabelMoveCapture>(this, event, info, shift, command, option));
    }
    if (info.hitKind == TCHitTestInfo::kLayer || info.hitKind == TCHitTestInfo::kFrame)
        F4_TrackContextSelection(point);
    return false;
}

// Returns false if there is no movement or no enabled bar for that direction, so the event can go
// elsewhere. Once a bar is found the event counts as used, even if the bar is already at its end.
bool TarvelTrackControl::DoWheel(const nubraui::ui::MouseEvent& event)
{
    const int delta = event.GetWheelDelta();
    nubraui::controls::UI_ScrollBar* bar = event.IsHorizontalWheel() ? mHorzScrollBar : mVertScrollBar;
    if (delta == 0 || !bar || !bar->IsEnabled())
        return false;
    // One notch (120) scrolls three rows or frames.
    const int steps = std::max(1, std::abs(delta) * 3 / 120);
    // A delta of 120 gives 3 steps and 240 gives 6, while a fine movement of 30 would round down
    // to 0 and is raised to 1. The loop ends as soon as the bar reports that it cannot scroll
    // further.
    for (int i = 0; i < steps; ++i)
        if (!bar->DoScroll(delta > 0 ? nubraui::controls::UI_ScrollBar::kLineUp
                                     : nubraui::controls::UI_ScrollBar::kLineDown))
            break;
    return true;
}

// Expects a page and a view, which UI_DoMouseEvent has tested. It returns true on every path, so a
// double click is not treated as a single press as well.
bool TarvelTrackControl::HandleMouseDouble(const nubraui::ui::MouseEvent& event)
{
    const TPoint point = event.GetPosition();
    TCHitTestInfo info;
    info.mode = TCHitTestInfo::kFull;
    if (!HitTest(point, &info))
        return true;
    const uint8_t mods = event.GetModifiers();
    const bool modified = (mods & (nubraui::ui::kModShift | nubraui::ui::kModOption | nubraui::ui::kModCommand)) != 0;
    mClickedLayer = info.layer;
    if (info.hitKind == TCHitTestInfo::kLayer && info.layer && info.hitPart == TCHitTestInfo::kName && !modified) {
        CPicLayer* layer = info.layer;
        // Cleared without a redraw, since the layer is selected again as a whole once its name
        // field is open.
        F4_ClearSelection(false);
        // Tested first so that no empty step is recorded for a layer that is current already.
        if (!layer->IsCurrent())
            timelinestep::Run(mPage, timelinestep::kCommand, timelinestep::edit::kUndefinedEdit,
                              [&] { layer->SetCurrent(); });
        TrackLayerLabelEdit(&info, point, false);
        // The whole layer replaces the name's item (merged, it would lose
        // its whole-layer mark).
        SelectionStep(mPage, kSelectFramesEdit, [&] {
            F4_ClearSelection(false);
            SetSelection(CFrameSelection(layer));
            F4_InvalidateSelection();
        });
        return true;
    }
    // A double click on the layer's icon or its outline colour opens its
    // properties.
    if (info.hitKind == TCHitTestInfo::kLayer && info.layer &&
        (info.hitPart == TCHitTestInfo::kIcon || info.hitPart == TCHitTestInfo::kOutline)) {
        OnLayerProperties();
        return true;
    }
    if (info.hitKind == TCHitTestInfo::kHeader && info.frame >= mStartFrame && point.x >= mFrameHeaderRect.x) {
        F4_ClearSelection(false);
        mView->SetActiveFrame(info.frame);
    }
    // A double click on a cell selects its whole keyframe span.
    if (info.hitKind == TCHitTestInfo::kFrame && info.layer && point.x >= mFrameGridRect.x && !modified) {
        CPicLayer* layer = info.layer;
        CPicFrame* key = layer->FindFrame(info.frame);
        if (key) {
            SelectionStep(mPage, kSelectFramesEdit, [&] {
                F4_ClearSelection(true);
                CFrameSelection span(layer, key->FrameNum(), key->GetDuration());
                span.activeFrame = info.frame;
                SetSelection(span);
                // The anchor is the clicked cell, not the start of the span, so a following Shift
                // press extends from where the user clicked. It is set after F4_ClearSelection,
                // which empties it.
                mAnchorSelection = CFrameSelection(layer, info.frame, 1);
                if (!layer->IsCurrent())
                    layer->SetCurrent();
            });
            if (info.frame != mView->ActiveFrame())
                mView->SetActiveFrame(info.frame);
            F4_InvalidateSelection();
        }
    }
    return true;
}

// Makes the selection fit a click that is no ordinary selecting press. Something already selected
// is left alone, so a context menu opened on one of several selected layers or cells applies to
// all of them. Returns false if the point is neither a layer row nor in the frame grid.
bool TarvelTrackControl::F4_TrackContextSelection(TPoint point)
{
    FinishEditBox(false);
    TCHitTestInfo info;
    info.mode = TCHitTestInfo::kFull;
    if (!HitTest(point, &info))
        return false;
    if (info.hitKind == TCHitTestInfo::kLayer && info.layer) {
        SelectionStep(mPage, kSelectLayersEdit, [&] {
            if (!IsLayerSelected(info.layer)) {
                ClearSelection(true);
                SetSelection(CFrameSelection(info.layer));
                F4_InvalidateSelection();
                F4_InvalidateLayerLabels();
            }
            // Done even if the selection stays: of several selected layers the clicked one becomes
            // current.
            info.layer->SetCurrent();
        });
        return true;
    }
    if (info.hitKind == TCHitTestInfo::kFrame && point.x >= mFrameGridRect.x) {
        // A point in the grid with no layer under it changes nothing but still returns true, so
        // the frame menu opens for the selection as it is.
        if (!F4_SelectionHitTest(point) && info.layer) {
            SelectionStep(mPage, kSelectFramesEdit, [&] {
                ClearSelection(true);
                CFrameSelection cell(info.layer, info.frame, 1);
                cell.activeFrame = info.frame;
                // Must be read before SetCurrent below, after which the clicked layer would count
                // as current in every case.
                cell.wholeLayer = info.layer->IsCurrent();
                SetSelection(cell);
                mAnchorSelection = cell;
                info.layer->SetCurrent();
            });
            if (mView && info.frame != mCurrentFrame)
                mView->SetActiveFrame(info.frame);
            InvalidateRect(mFrameGridRect);
            UpdateWindow();
        }
        return true;
    }
    return false;
}

// ---------------------------------------------------------------------------
// Header toggles

void TarvelTrackControl::F4_TrackHeaderHiddenBtnHit()
{
    if (!mView || !mView->PageObj() || !mPage)
        return;
    // One visible layer is enough to make the button hide all; only when every layer is hidden
    // does it show them again. With one of three layers visible the first press hides that one
    // too, and the next shows all three.
    bool anyVisible = false;
    for (CPicLayer* l = GetFirstLayer(); l; l = NextLayerOf(l))
        anyVisible = anyVisible || !l->IsHidden();
    TimelineModel(mPage, mView->PageObj()).HideLayerCommand(true, false, anyVisible, true, nullptr);
}

void TarvelTrackControl::F4_TrackHeaderLockBtnHit()
{
    if (!mView || !mView->PageObj() || !mPage)
        return;
    bool anyUnlocked = false;
    // Screen layers are left out of the count. One that cannot be locked would otherwise keep the
    // button locking for ever and never unlocking.
    for (CPicLayer* l = GetFirstLayer(); l; l = NextLayerOf(l))
        anyUnlocked = anyUnlocked || (!l->IsScreenLayer() && !l->IsLayerLocked());
    TimelineModel(mPage, mView->PageObj()).LockLayerCommand(true, false, anyUnlocked, true, nullptr);
}

void TarvelTrackControl::F4_TrackHeaderColorBtnHit()
{
    if (!mView || !mView->PageObj() || !mPage)
        return;
    // Asked the other way round from the eye and lock buttons: a single layer that is not outlined
    // makes the value false, and its negation then switches outlines on for all.
    bool allOutlined = true;
    for (CPicLayer* l = GetFirstLayer(); l; l = NextLayerOf(l))
        if (!l->IsScreenLayer() && !l->OutlineViewMode())
            allOutlined = false;
    TimelineModel(mPage, mView->PageObj()).OutlineLayerCommand(true, false, !allOutlined, true);
}

// ---------------------------------------------------------------------------
// Scroll bars

void TarvelTrackControl::F4_UpdateVertScrollBar()
{
    if (!mView)
        return;
    // Rows scrolled past the last useful top row come back, with or without
    // a scroll bar to do it by hand.
    if (mTopLayerIndex > GetTopmostVisibleLayer())
        SetFirstVisibleLayerByNum(GetTopmostVisibleLayer(), true);
    if (!mVertScrollBar)
        return;
    // With 10 visible layers, 6 rows in view and top row 2 the range is 0 to 11 and the thumb
    // covers 2 to 8. The correction of the top row above comes first, so the bar is given values
    // that are already valid.
    mVertScrollBar->SetRange(0, mVisibleLayerCount + 1);
    mVertScrollBar->SetScrollValues(mTopLayerIndex, mTopLayerIndex + mRowsInView);
    mVertScrollBar->SetPageSize(mRowsInView);
}

void TarvelTrackControl::F4_UpdateHorzScrollBar()
{
    if (!mHorzScrollBar)
        return;
    // Without a view the bar is disabled rather than left with old values; it is enabled again as
    // soon as there is one.
    if (!mView) {
        mHorzScrollBar->SetEnabled(false);
        return;
    }
    mHorzScrollBar->SetEnabled(true);
    CPicPage* timeline = Timeline();
    const int frames = timeline ? timeline->GetNumFrames(true) : 0;
    // The range goes past the last frame so that the end of the timeline can be scrolled well into
    // the view. With 40 frames in view, 100 in the timeline and none extra, e is 139 and the range
    // 0 to 140; the thumb at start frame 10 covers 10 to 50.
    const int e = mVisibleFrameCount + frames - 1 + mScrollExtraFrames;
    // Without frames or width e can be 0 or less. The fixed range 0 to 2 keeps the bar from
    // getting an empty or reversed one.
    if (e <= 0)
        mHorzScrollBar->SetRange(0, 2);
    else
        mHorzScrollBar->SetRange(0, e + 1);
    mHorzScrollBar->SetScrollValues(mStartFrame, mStartFrame + mVisibleFrameCount);
    mHorzScrollBar->SetPageSize(mVisibleFrameCount);
}

void TarvelTrackControl::OnHScroll(int kind, double value)
{
    if (kind != 1)
        return;
    // The bar reports fractions, the timeline scrolls by whole frames: 12.4 gives 12 and 12.5
    // gives 13. The row scrolling below rounds in the same way.
    SetStartFrame(static_cast<int>(std::lround(value)), false);
}

void TarvelTrackControl::OnVScroll(int kind, double value)
{
    if (kind != 1)
        return;
    SetFirstVisibleLayerByNum(static_cast<int>(std::lround(value)), true);
}

// Handles presses on cells where whole spans are selected and dragged. info.layer must be set, as
// the caller has tested. True means the press is used up; false leaves it to the cell handling in
// UI_DoMouseEvent.
bool TarvelTrackControl::F5_TrackSpanPress(const nubraui::ui::MouseEvent& event, const TCHitTestInfo& info,
                                           TPoint point, bool shift, bool command, bool option)
{
    const bool frameBased = FrameBasedSelection();
    int offset = 0;
    CPicFrame* key = info.layer->FindFrame(info.frame, &offset);
    const bool motion = key && key->IsMotionObject();
    // The frame-based style keeps its own presses, except on motion tween
    // spans and with Command.
    if (frameBased && !command && !motion)
        return false;
    if (motion && command)
        F4_ClearSelection(true);
    const bool inside = F4_SelectionHitTest(point) && !(motion && (command || shift));
    const int d = key ? key->GetDuration() : 0;
    auto dragSpans = [&] {
        mHitFrameOffset = TPoint{0, 0};
        nubraui::ui::UI_NodeManager::Get(true)->BeginInputCapture(
            std::make_shared<F5FrameDragSelectionCapture>(this, event, info, mHitFrameOffset));
        return true;
    };
    if (inside) {
        // Inside the selection a span-based press drags unless Shift or Command is held, but a
        // one-frame span with Option or a cell without a keyframe, where d is 0, is treated as a
        // click instead. The frame-based style drags in all cases without Command.
        const bool drag = (frameBased && !command) || (!shift && !command && (d >= 2 || (d == 1 && !option)));
        if (!drag) {
            F4_TrackFrameHit(info, shift, command);
            return true;
        }
        if (info.frame != mView->ActiveFrame())
            mView->SetActiveFrame(info.frame);
        return dragSpans();
    }
    // True means the press works on cells rather than on the whole span. In the span-based style
    // that is so with Command, Shift or no keyframe. In the frame-based style without Command only
    // motion spans get here, and Option is what asks for the whole span.
    const bool x = frameBased && !command ? !option : (command || shift || !key);
    // SelectSpan needs a keyframe. Both uses have one: the first because x is true whenever the
    // keyframe is missing, the second because the test before it sends that case to the cell
    // capture.
    auto addSpan = [&] {
        int first = 0, length = 0;
        SelectSpan(key, &first, &length);
        SetSelection(CFrameSelection(info.layer, first, length));
    };
    if (!x) {
        // The span is selected and dragged in one "Select Frames" step.
        SelectionStep(mPage, kSelectFramesEdit, [&] {
            // With Shift the earlier selection stays and the span joins it; otherwise the span
            // replaces it.
            if (!shift)
                F4_ClearSelection(true);
            if (info.frame != mView->ActiveFrame())
                mView->SetActiveFrame(info.frame);
            addSpan();
            if (!info.layer->IsCurrent())
                info.layer->SetCurrent();
            F4_InvalidateSelection();
            dragSpans();
        });
        return true;
    }
    if (command || !shift || !key) {
        nubraui::ui::UI_NodeManager::Get(true)->BeginInputCapture(std::make_shared<FrameHitCapture>(this, event, info));
        return true;
    }
    // Shift adds the span, nothing is dragged.
    SelectionStep(mPage, kSelectFramesEdit, [&] {
        addSpan();
        F4_InvalidateSelection();
    });
    return true;
}

// Selects a block of cells without starting a drag. With extend the block reaches from the anchor
// to the pressed cell, otherwise it is that one cell, which becomes the new anchor; add keeps the
// cells selected before.
void TarvelTrackControl::F4_TrackFrameHit(const TCHitTestInfo& info, bool extend, bool add)
{
    if (!info.layer || !mView)
        return;
    const CFrameSelection pressed(info.layer, info.frame, 1);
    // Extending needs both an anchor layer and a selection that is not empty. If either is
    // missing, a Shift press acts like a plain one.
    if (!(extend && mAnchorSelection.layer && mSelection.GetCount() > 0)) {
        if (!add)
            SelectionStep(mPage, kCaptureSelectionChange, [&] { F4_ClearSelection(true); });
        mAnchorSelection = pressed;
    } else {
        // Clearing forgets the anchor: keep it.
        const CFrameSelection anchor = mAnchorSelection;
        F4_ClearSelection(true);
        mAnchorSelection = anchor;
    }
    // The block from the anchor to the pressed cell, rows in page order.
    CPicLayer* first = GetFirstLayer();
    // Only the order and the distance of the two rows matter, so both are counted from the first
    // layer and not from the scrolled top row.
    const int a = GetLayerIndex(first, mAnchorSelection.layer);
    const int b = GetLayerIndex(first, info.layer);
    // The block starts at the upper layer and the earlier frame, whichever way the user went. With
    // the anchor on row 3 at frame 8 and a press on row 1 at frame 5, it starts at the pressed
    // layer and frame 5 and has 4 frames, 5 to 8, and 3 rows. Anchor and press on the same cell
    // give a block of 1 by 1.
    CFrameSelection block(a <= b ? mAnchorSelection.layer : info.layer,
                          std::min(mAnchorSelection.firstFrame, info.frame),
                          std::abs(info.frame - mAnchorSelection.firstFrame) + 1);
    block.layerCount = std::abs(b - a) + 1;
    SelectionStep(mPage, kSelectFramesEdit, [&] {
        SetSelection(block);
        if (info.frame != mView->ActiveFrame())
            mView->SetActiveFrame(info.frame);
        if (!info.layer->IsCurrent())
            info.layer->SetCurrent();
    });
    F4_InvalidateSelection();
}

} // namespace tarvel
