// The timeline model's frame and keyframe commands and the drops of dragged
// frames.
#include <algorithm>
#include <vector>

#include "SketchView/SketchView.h"
#include "ObjectStore/PageClipboard.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicSymbol.h"
#include "Preferences/KSPreferences.h"
#include "FrameMotion/FrameMotion.h"
#include "Timeline/TimelineModel.h"
#include "FrameMotion/TimelineStep_p.h"
#include "Alerts/Alerts.h"
#include "Timeline/TrackControl.h"

using namespace timelinestep;
using tarvel::FindTimelineTrackControl;
using tarvel::TarvelTrackControl;

namespace {


// Both drop methods show this text and then return, so a refused drop leaves the frames untouched.
constexpr const char* kTweenLayerDropWarning =
    "$$$/IDS_FRAME_DRAGDROP_TWEEN_LAYER_WARNING=Tween layers can only support motion object spans, blank keyframes "
    "and static frames.";

// Turns a missing track control into a null view, so callers test one pointer for both cases.
CSketchView* ViewOf(TarvelTrackControl* tc)
{
    return tc ? tc->GetView() : nullptr;
}

// An item with a frameCount of 0 still stands for the cell at firstFrame, so 0 gives 1, 1 gives 1
// and 5 gives 5. Ranges built as first + CountOf therefore cover at least one cell.
int CountOf(const CFrameSelection& item)
{
    return std::max(1, item.frameCount);
}

} // namespace

// Shared body of the four keyframe commands; insert and blank go straight through to
// InsertKeyFrames. The work is two steps: the keyframes and the playhead first, then the timeline
// selection. Everything that depends on the old state of the layers is read before the first step.
void TimelineModel::MakeKeyFrame(int f, CFrameSelectionList* sel, bool insert, bool blank)
{
    if (!m_docPage || !m_page || !sel)
        return;
    TarvelTrackControl* tc = FindTimelineTrackControl();
    CFrameSelection rect;
    const bool isRect = sel->GetRectSelection(&rect);
    bool advance = false;
    // Decides whether a lone selected cell moves on by one afterwards. It does so when the cell is
    // already a keyframe, that is, when it lies at offset 0 of its span. This must be asked before
    // InsertKeyFrames, which may turn the cell into a keyframe and so change the answer.
    if (isRect && rect.layerCount <= 1 && rect.frameCount <= 1 && rect.layer) {
        int offset = -1;
        advance = rect.layer->FindFrame(rect.firstFrame, &offset) && offset == 0;
    }
    // When the selection consists wholly of motion object spans, the playhead stays where it is.
    const bool allMotion = sel->HasAllMotionObjectSelection();
    Run(m_docPage, kCommand, edit::kUndefinedEdit, [&] {
        const int frame = m_page->InsertKeyFrames(sel, f, insert, blank);
        if (!allMotion)
            if (CSketchView* view = ViewOf(tc))
                view->SetActiveFrame(frame);
    });
    Run(m_docPage, kViewChange, edit::kSelectionEdit, [&] {
        // A selection that is not one rectangle cannot be rebuilt from rect, so it is left alone.
        if (!isRect || !tc)
            return;
        // rect is a local copy, so it survives the clearing and can be set again below.
        tc->F4_ClearSelection();
        // With the single cell 4 selected and already a keyframe, the selection goes to 5; a cell
        // inside a span keeps its place.
        if (advance)
            ++rect.firstFrame;
        tc->SetSelection(rect);
    });
}

// The arguments are tested here as well as in MakeKeyFrame so that no named step is opened around
// a call that would do nothing. The other three keyframe commands follow the same pattern.
void TimelineModel::OnFrameMakeKey(int f, CFrameSelectionList* sel)
{
    if (m_docPage && m_page && sel)
        Run(m_docPage, kViewChange, edit::kInsertKeyframe, [&] { MakeKeyFrame(f, sel, true, false); });
}

void TimelineModel::OnFrameMakeblankkey(int f, CFrameSelectionList* sel)
{
    if (m_docPage && m_page && sel)
        Run(m_docPage, kCommand, edit::kInsertBlankKeyframe, [&] { MakeKeyFrame(f, sel, true, true); });
}

// The two convert commands pass insert as false, which is what separates them from the two make
// commands above.
void TimelineModel::OnFrameConvertToKeyFrame(int f, CFrameSelectionList* sel)
{
    if (m_docPage && m_page && sel)
        Run(m_docPage, kCommand, edit::kConvertToKeyframes, [&] { MakeKeyFrame(f, sel, false, false); });
}

void TimelineModel::OnFrameConvertToBlankKey(int f, CFrameSelectionList* sel)
{
    if (m_docPage && m_page && sel)
        Run(m_docPage, kCommand, edit::kConvertToBlankKeyframes, [&] { MakeKeyFrame(f, sel, false, true); });
}

// The frame number is ignored; the selection alone says which keyframes are cleared.
void TimelineModel::OnFrameClearKey(int, CFrameSelectionList* sel)
{
    if (m_docPage && m_page && sel)
        m_page->ClearKeyFrames(sel);
}

void TimelineModel::OnFrameInsert(int f, CFrameSelectionList* sel)
{
    if (!m_docPage || !m_page || !sel)
        return;
    TarvelTrackControl* tc = FindTimelineTrackControl();
    // The preference defaults to 1, so spanStyle is true just when 0 has been stored.
    const bool spanStyle = kestoprocore::KSPreferences::GetProfileInt(u"Settings", u"F4TimelineSelection", 1) == 0;
    bool changed = false;
    int frame = f;
    // The frames and the playhead moved after them are one step, named by
    // the insertion.
    Run(m_docPage, kCommand, edit::kInsertFrame, [&] {
        frame = m_page->InsertFrames(sel, f, spanStyle, &changed);
        Run(m_docPage, kViewChange, edit::kSelectionEdit, [&] {
            // InsertFrames reports through changed whether the selection display has to be
            // refreshed. The playhead is set in either case.
            if (changed && tc)
                tc->F4_InvalidateSelection();
            if (CSketchView* view = ViewOf(tc))
                view->SetActiveFrame(frame);
        });
    });
}

// Shares DeleteAllSelectedFrames with OnFrameDelete; the last argument, true here and false there,
// separates the two commands. Here the playhead is set through the view without further
// conditions.
void TimelineModel::OnFrameRemove(int f, CFrameSelectionList* sel)
{
    if (!m_docPage || !m_page || !sel)
        return;
    TarvelTrackControl* tc = FindTimelineTrackControl();
    CFrameSelection rect;
    // The rectangle is read before the frames go, so the same cells can be selected again after
    // the deletion.
    const bool isRect = sel->GetRectSelection(&rect);
    Run(m_docPage, kCommand, edit::kRemoveFrames, [&] {
        const int frame = m_page->DeleteAllSelectedFrames(sel, f, true);
        if (isRect && tc) {
            tc->F4_ClearSelection();
            tc->SetSelection(rect);
            tc->F4_InvalidateSelection();
        }
        if (CSketchView* view = ViewOf(tc))
            view->SetActiveFrame(frame);
    });
}

void TimelineModel::OnFrameDelete(int f, CFrameSelectionList* sel)
{
    if (!m_docPage || !m_page || !sel)
        return;
    TarvelTrackControl* tc = FindTimelineTrackControl();
    // Asked before the deletion, because the selection is rebuilt inside the step and would no
    // longer tell what the user had selected.
    const bool empty = !sel->HasSelection();
    CFrameSelection rect;
    const bool isRect = sel->GetRectSelection(&rect);
    Run(m_docPage, kCommand, edit::kClearFrames, [&] {
        const int frame = m_page->DeleteAllSelectedFrames(sel, f, false);
        if (isRect && tc) {
            tc->F4_ClearSelection();
            tc->SetSelection(rect);
        }
        // The playhead moves only if something was selected at the start and the returned frame is
        // not negative.
        if (!empty && frame >= 0 && tc)
            tc->SetFrameNum(frame);
    });
}

void TimelineModel::OnFrameCopy(CFrameSelectionList* sel, const SRECT& paperBounds)
{
    if (!m_docPage || !m_page || !sel)
        return;
    Run(m_docPage, kCommand, edit::kCopyFrames, [&] {
        // CopyFrames takes a pointer it may write through, so it gets a local copy and the
        // caller's rectangle stays as it was.
        SRECT bounds = paperBounds;
        m_page->CopyFrames(sel, &bounds);
        m_docPage->SaveUndo();
    });
}

// Needs a selection that forms one rectangle; rect itself is not read further. The copy has to
// come first, since the deletion clears the very cells that are copied. Both commands run inside
// the cut's own step.
void TimelineModel::OnFrameCut(int f, CFrameSelectionList* sel, const SRECT& paperBounds)
{
    CFrameSelection rect;
    if (!m_docPage || !m_page || !sel || !sel->GetRectSelection(&rect))
        return;
    Run(m_docPage, kCommand, edit::kCutFrames, [&] {
        OnFrameCopy(sel, paperBounds);
        OnFrameDelete(f, sel);
    });
}

// Unlike the other frame commands, this one needs the track control to be present, as the frame
// returned by PasteFrames is handed to it at the end.
void TimelineModel::OnFramePaste(int f, CFrameSelectionList* sel, const SRECT& paperBounds)
{
    TarvelTrackControl* tc = FindTimelineTrackControl();
    if (!tc || !sel || !m_page)
        return;
    SRECT bounds = paperBounds;
    const int frame = m_page->PasteFrames(sel, f, &bounds);
    if (CSketchView* view = ViewOf(tc))
        view->Select3DMovieClips(false, true, false);
    tc->SetFrameNum(frame);
}

void TimelineModel::OnFrameReverseframes(CFrameSelectionList* sel)
{
    if (m_page && sel)
        m_page->ReverseFrames(sel);
}

void TimelineModel::OnFrameSelectAll()
{
    TarvelTrackControl* tc = FindTimelineTrackControl();
    if (!tc || !m_docPage || !m_page)
        return;
    const std::vector<CPicLayer*> layers = AllLayers();
    // Starting at 1 keeps the selection at least one cell wide even when the layers have no
    // frames. The longest layer sets the width for all of them: with layers of 10 and 24 frames,
    // both are selected from 0 over 24 cells.
    int frames = 1;
    for (CPicLayer* layer : layers)
        frames = std::max(frames, layer->GetNumFrames());
    Run(m_docPage, kViewChange, edit::kSelectAllFrames, [&] {
        // Cleared once before the loop; clearing inside it would drop the layers already selected.
        tc->F4_ClearSelection();
        for (CPicLayer* layer : layers) {
            tc->SetSelection(CFrameSelection(layer, 0, frames));
            tc->F4_InvalidateSelection();
        }
    });
}

// Makes symbol instances play on without a jump from one keyframe to the next. On each layer of
// the selection it walks neighbouring spans, pairs their symbol instances by position, and sets
// the later instance's frame offset to where the earlier one stops.
void TimelineModel::OnFrameSynchronizesymbols(CFrameSelectionList* sel)
{
    if (!m_docPage || !m_page || !sel)
        return;
    // Collects the symbols among the keyframe's direct children, in child order. Other objects are
    // skipped, so an index counts symbols and not children.
    auto instances = [](CPicFrame* span) {
        std::vector<CPicSymbol*> out;
        for (CPicObj* child = span->GetFirstChild(); child; child = child->GetNext())
            if (child->IsPicSymbol())
                out.push_back(static_cast<CPicSymbol*>(child));
        return out;
    };
    Run(m_docPage, kCommand, edit::kUndefinedEdit, [&] {
        for (const CFrameSelection& item : sel->GetItems()) {
            ForEachItemLayer(item, [&](CPicLayer* layer) {
                // A frameCount of 0 or 1 yields no pair here, because a following span begins
                // after firstFrame at the earliest and so never lies before end.
                const int end = item.firstFrame + item.frameCount;
                CPicFrame* k = layer->FindFrame(item.firstFrame);
                // k is the earlier span of the pair and next the later one; a span that starts at
                // end or beyond is not changed.
                for (CPicFrame* next = NextSpan(k); k && next && next->FrameNum() < end; next = NextSpan(k)) {
                    const std::vector<CPicSymbol*> earlier = instances(k);
                    const std::vector<CPicSymbol*> later = instances(next);
                    // If the two keyframes hold different numbers of symbols, the surplus ones of
                    // the longer list keep their offsets.
                    for (size_t i = 0; i < std::min(earlier.size(), later.size()); ++i) {
                        CPicSymbol* a = earlier[i];
                        CPicSymbol* b = later[i];
                        CDocumentPage* symbol = a->GetLibraryPage();
                        // A pair counts only when both instances come from the same library symbol
                        // and neither is held on a single frame; otherwise there is no common
                        // playback to continue.
                        if (!symbol || symbol != b->GetLibraryPage() || a->GetSymMode() == CPicSymbol::kSingleFrame ||
                            b->GetSymMode() == CPicSymbol::kSingleFrame)
                            continue;
                        CPicPage* content = symbol->GetContent();
                        const int count = content ? content->GetNumFrames(true) : 0;
                        // A count of 0 would make the remainder below divide by zero, and a
                        // one-frame symbol has no offset other than 0.
                        if (count < 2)
                            continue;
                        // The remainder wraps the offset around the symbol's length. With 10
                        // frames, an offset of 7 and a span of 5 frames, the next instance starts
                        // at (7 + 5) % 10 = 2.
                        b->SetFrameOffset((a->GetFrameOffset() + k->GetDuration()) % count);
                    }
                    // Going forward matters: the offset just written is the starting point for the
                    // next pair. If the following span lasts 4 frames, the example above goes on
                    // from 2 to 6.
                    k = next;
                }
            });
        }
    });
}

// Drops cells so that the source layers keep their length: the content is copied, the source cells
// are taken over by a neighbouring keyframe, and the copy is pasted at dst. With copy set, the
// middle part is left out.
void TimelineModel::F4_DoDropFrames(CFrameSelection* src, CFrameSelection* dst, bool copy)
{
    if (!m_page || !src || !dst)
        return;
    // Tested before the step is opened, so a refusal shows the caution and changes nothing.
    if (!src->CanMotionObjectsSupportFrameDrop(*dst)) {
        tarvel::alerts::ShowCaution(kTweenLayerDropWarning, 0);
        return;
    }
    Run(m_docPage, kCommand, edit::kMoveFrames, [&] {
        // The content is taken before any source cell is cleared, so a destination that overlaps
        // the source still receives the original frames.
        XKSClipboardFrameData data(*src);
        std::vector<XKSClipboardLayerData> layerData;
        // Frames that could not be copied are not moved either.
        if (!m_page->DoCopyFrames(data, layerData, dst))
            return;
        if (!copy) {
            const int first = src->firstFrame;
            const int end = first + CountOf(*src);
            ForEachItemLayer(*src, [&](CPicLayer* layer) {
                // A layer that ends at or before the first dragged cell has nothing to give up.
                if (layer->GetNumFrames() <= first)
                    return;
                // The span that covers first may begin earlier. In that case it stays and serves
                // as base, so its own content runs on over the vacated cells.
                CPicFrame* span = layer->FindFrame(first);
                if (!span)
                    return;
                // The cells continue the keyframe before them, or become one
                // blank keyframe at the layer's start.
                CPicFrame* base = span;
                std::vector<CPicFrame*> removed;
                // A span starting exactly at first is itself dragged away, so the one before it
                // takes over. At the layer's start there is none and base becomes null.
                if (span->FrameNum() == first) {
                    base = PreviousSpan(span);
                    removed.push_back(span);
                }
                // The spans are gathered before the first one is cleared, so this walk still
                // follows intact neighbours.
                for (CPicFrame* k = NextSpan(span); k && k->FrameNum() < end; k = NextSpan(k))
                    removed.push_back(k);
                int added = 0;
                for (CPicFrame* k : removed) {
                    // The duration is read before Clear. For keyframes at 0, 5 and 8 in a layer of
                    // 12 frames, dragging cells 5 to 9 removes spans of 3 and 4 frames, so added
                    // is 7.
                    added += k->GetDuration();
                    k->Clear();
                }
                if (base) {
                    // Growing the base by what was removed keeps the layer's length: in the
                    // example above the keyframe at 0 goes from 5 to 12 frames.
                    base->SetDuration(base->GetDuration() + added);
                } else {
                    auto* blank = new CPicFrame;
                    layer->AddChild(blank, CPicObj::kFirst);
                    blank->SetDuration(added);
                }
            });
        }
        m_page->DoPasteFrames(data, layerData, *dst, nullptr);
    });
}

// Handles two kinds of drop. Between motion tweens whose properties can be exchanged, only
// property keyframes move within their span; otherwise whole frames are copied, the source and
// target ranges are deleted as copy and fit demand, and the copy is pasted.
void TimelineModel::F5_DoDropFrames(CFrameSelection* src, CFrameSelection* dst, bool copy, bool fit, bool keepKeys)
{
    if (!m_page || !src || !dst)
        return;
    bool single = false;
    if (src->FrameSelectionIsAllNewMotionTween(&single) && dst->FrameSelectionIsAllNewMotionTween(&single) &&
        src->CanCutCopyPasteMotionObjProperties(*dst)) {
        Run(m_docPage, kCommand, edit::kSetMotionAttributes, [&] {
            const int first = src->firstFrame;
            // The range ends are inclusive here, hence the minus 1: first 5 with 3 cells gives 5
            // to 7.
            const int last = first + CountOf(*src) - 1;
            ForEachItemLayer(*src, [&](CPicLayer* layer) {
                if (CPicFrame* span = layer->FindFrame(first)) {
                    // The undo state is saved before the keyframes move, so that it holds the old
                    // positions.
                    span->SaveUndo();
                    // The keyframes shift by the distance between the two selections: from 5 to 12
                    // is 7, and a drag to the left gives a negative number. The flag is the
                    // reverse of keepKeys.
                    kestopro::GetFrameMotion().MoveAllMotionPropertyKeyframes(span, first, last,
                        dst->firstFrame - first, !keepKeys);
                }
            });
        });
        return;
    }
    if (dst->FrameSelectionContainsNewMotionTweens() && !dst->CanMotionObjectsSupportFrameDrop(*src)) {
        tarvel::alerts::ShowCaution(kTweenLayerDropWarning, 0);
        return;
    }
    Run(m_docPage, kCommand, edit::kMoveFrames, [&] {
        // Local copies, because fit changes the counts and the caller's selections must stay as
        // they are.
        CFrameSelection source = *src;
        CFrameSelection target = *dst;
        if (fit)
            source.frameCount = target.frameCount = std::min(source.frameCount, target.frameCount);
        XKSClipboardFrameData data(source);
        std::vector<XKSClipboardLayerData> layerData;
        if (!m_page->DoCopyFrames(data, layerData, &target))
            return;
        // Comes after the copy, which would otherwise find the frames gone. A count of 0 deletes
        // nothing.
        if (!copy && source.frameCount != 0)
            ForEachItemLayer(source, [&](CPicLayer* layer) {
                layer->DeleteFrames(source.firstFrame, source.frameCount, false);
            });
        if (!fit) {
            if (target.frameCount != 0)
                ForEachItemLayer(target, [&](CPicLayer* layer) {
                    layer->DeleteFrames(target.firstFrame, target.frameCount, false);
                });
            ForEachItemLayer(target, [&](CPicLayer* layer) {
                // Measured after the deletions above, since these may have shortened the layer.
                const int frames = layer->GetNumFrames();
                CPicObj* lastChild = layer->GetLastChild();
                CPicFrame* last = lastChild ? lastChild->GetCPicFramePtr() : nullptr;
                // A layer that stops short of the target gets a blank keyframe for the cells
                // between, so its last content does not stretch up to the drop. With 10 frames and
                // a target at 15, the gap lasts 5 frames. Layers that are empty or already end in
                // a blank keyframe get none.
                if (frames < target.firstFrame && last && !last->IsBlankKeyFrame()) {
                    auto* gap = new CPicFrame;
                    layer->AddChild(gap, CPicObj::kLast);
                    gap->SetDuration(target.firstFrame - frames);
                }
            });
        }
        m_page->DoPasteFrames(data, layerData, target, nullptr);
    });
}

// ----- Enablers

bool TimelineModel::OnUpdateFrameMakeKey(CFrameSelectionList* sel) const
{
    // Without a selection the active layer suffices, as the command is also given the frame
    // number.
    return (sel && sel->HasSelection()) || ActiveLayer();
}

bool TimelineModel::OnUpdateFrameMakeblankkey(CFrameSelectionList* sel) const
{
    return OnUpdateFrameMakeKey(sel) && !(sel && sel->HasAllMotionObjectSelection());
}

bool TimelineModel::OnUpdateFrameConvertToBlankKey(CFrameSelectionList* sel) const
{
    if (!sel || sel->HasAllMotionObjectSelection())
        return false;
    if (sel->HasSelection()) {
        // Looks for one selected cell that is not a keyframe yet, either inside a span or past the
        // layer's end. Finding one is enough to enable the command.
        bool nonKey = false;
        for (const CFrameSelection& item : sel->GetItems())
            ForEachItemLayer(item, [&](CPicLayer* layer) {
                for (int frame = item.firstFrame; frame < item.firstFrame + CountOf(item) && !nonKey; ++frame) {
                    int offset = 0;
                    CPicFrame* span = layer->FindFrame(frame, &offset);
                    // A plain assignment is enough: once nonKey is true the loop condition stops
                    // this layer and the ones after it, so a later cell cannot reset it.
                    nonKey = !span || offset != 0;
                }
            });
        if (!nonKey) {
            const CFrameSelection& item = sel->GetItems().front();
            CPicObj* lastChild = item.layer ? item.layer->GetLastChild() : nullptr;
            CPicFrame* last = lastChild ? lastChild->GetCPicFramePtr() : nullptr;
            // If all the cells are keyframes already, the command stays available just for a
            // single cell on one layer that lies on the layer's last keyframe.
            const bool onLastSpan = sel->GetCount() == 1 && item.layerCount == 1 && item.frameCount <= 1 && last &&
                                    item.firstFrame >= last->FrameNum();
            if (!onLastSpan)
                return false;
        }
    }
    return sel->HasSelection() || ActiveLayer();
}

bool TimelineModel::OnUpdateFrameClearKey(CFrameSelectionList* sel) const
{
    if (!sel)
        return false;
    bool found = false;
    CFrameSelectionIter iter(*sel);
    while (CFrameSelection* item = iter.GetNext()) {
        // The count is raised in the item itself, so the loop below has one cell to test where it
        // would otherwise have none.
        if (item->frameCount == 0)
            item->frameCount = 1;
        ForEachItemLayer(*item, [&](CPicLayer* layer) {
            for (int frame = item->firstFrame; frame < item->firstFrame + item->frameCount && !found; ++frame) {
                int offset = 0;
                CPicFrame* span = layer->FindFrame(frame, &offset);
                // Any cell of a motion span qualifies, wherever it lies in the span; in other
                // spans it has to be the keyframe cell.
                found = span && (offset == 0 || span->GetSpanType() == CPicFrame::kMotionSpan);
            }
        });
        if (found)
            return true;
    }
    return false;
}

bool TimelineModel::OnUpdateFrameInsert() const
{
    // The top layer is found at once; counting them all is not needed.
    return m_page && m_page->GetLayerFromIndex(0) != nullptr;
}

bool TimelineModel::OnUpdateFrameRemove(CFrameSelectionList* sel) const
{
    if (!m_page || !sel || m_page->GetNumFrames(true) < 1)
        return false;
    // With no selection, a page that has frames is enough; an existing selection must include a
    // keyframe selection.
    return sel->HasSelection() ? sel->HasKeyFrameSelection() : true;
}

bool TimelineModel::OnUpdateFrameDelete(CFrameSelectionList* sel) const
{
    return sel && sel->HasKeyFrameSelection();
}

bool TimelineModel::OnUpdateFrameCopy(CFrameSelectionList* sel) const
{
    CFrameSelection rect;
    // rect only receives the result; what counts is that the selection forms one rectangle.
    return sel && sel->GetRectSelection(&rect) && sel->HasKeyFrameSelection();
}

bool TimelineModel::OnUpdateFramePaste(CFrameSelectionList* sel) const
{
    CFrameSelection rect;
    return sel && sel->GetRectSelection(&rect) && m_page && CPicPage::CanPasteFrames();
}

bool TimelineModel::OnUpdateFrameReverseframes(CFrameSelectionList* sel) const
{
    if (!m_docPage || !sel)
        return false;
    // Reversing needs two different spans, so one layer whose first and last selected cells lie in
    // different spans enables it. A layer that ends before the last cell does not count.
    bool differ = false;
    for (const CFrameSelection& item : sel->GetItems())
        ForEachItemLayer(item, [&](CPicLayer* layer) {
            CPicFrame* first = layer->FindFrame(item.firstFrame);
            CPicFrame* last = layer->FindFrame(item.firstFrame + CountOf(item) - 1);
            differ = differ || (first && last && first != last);
        });
    return differ;
}

bool TimelineModel::OnUpdateFrameSynchronizesymbols(CFrameSelectionList* sel) const
{
    // Synchronizing works on pairs of neighbouring spans and so needs the same two different
    // spans.
    return OnUpdateFrameReverseframes(sel);
}
