/*
 * Holds a frame selection as a list of spans and answers questions about what those spans cover. A
 * span is a top layer, a number of rows going down from it and a half-open frame range. New spans
 * enter through AddItem, which deselects or merges where they meet an existing item and otherwise
 * splits them into one-row items. InsertItemSorted keeps these ordered by row from the top, then
 * by first frame, and joins neighbours that overlap or touch. The queries walk the items through
 * ForEachLayer and ForEachKeyframe and gather their answer in captured flags, since the layer walk
 * cannot be stopped early.
 */
#include "ObjectStore/FrameSelection.h"

#include <algorithm>
#include <unordered_set>

#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"

namespace {

// The row directly below a layer.
CPicLayer* RowBelow(const CPicLayer* layer)
{
    // Siblings are chained from the bottom row up, so going down a row means going to the previous
    // one. A sibling that is not a layer ends the run.
    CPicObj* below = layer ? layer->GetPrev() : nullptr;
    return below ? below->GetCPicLayerPtr() : nullptr;
}

// Calls `visit(layer)` for each layer of a span's run.
template <class F>
void ForEachLayer(const CFrameSelection& span, F visit)
{
    // The run ends early when the rows give out before layerCount is reached. The next row is read
    // after visit returns, so visit must leave the layer in its place.
    CPicLayer* layer = span.layer;
    for (int i = 0; i < span.layerCount && layer; ++i, layer = RowBelow(layer))
        visit(layer);
}

// Calls `visit(frame)` for each keyframe whose span overlaps [first, end) on
// the layer; a frame count of 0 counts as 1. Stops at a frame without a
// keyframe, or when visit returns false.
template <class F>
void ForEachKeyframe(CPicLayer* layer, int first, int count, F visit)
{
    // The minimum of 1 lets an empty span still find the keyframe under its first frame. Callers
    // that want nothing from an empty span must test frameCount themselves.
    const int end = first + std::max(count, 1);
    int frame = first;
    while (frame < end) {
        int offset = 0;
        CPicFrame* key = layer->FindFrame(frame, &offset);
        if (!key || frame < 0)
            return;
        if (!visit(key))
            return;
        // Jumps to the start of the next keyframe's span. With a keyframe at 10 lasting 5 frames
        // and a walk starting at 12, the offset is 2 and the step 3, so the walk goes on at 15.
        // The first keyframe visited may thus begin before `first`. The duration must exceed the
        // offset, or the loop would not advance.
        frame += key->GetDuration() - offset;
    }
}

} // namespace

// Selects a layer as a whole. The frame count is read once here, so frames added to the layer
// later are not covered by this span.
CFrameSelection::CFrameSelection(CPicLayer* l)
    : layer(l), firstFrame(0), layerCount(1), frameCount(l ? l->GetNumFrames() : 0), wholeLayer(true),
      activeFrame(0)
{
}

CFrameSelection::CFrameSelection(CPicLayer* l, int first, int count)
    : layer(l), firstFrame(first), layerCount(1), frameCount(count), wholeLayer(false), activeFrame(first)
{
}

// Compares only the area covered: wholeLayer, activeFrame and markedDeleted are left out, so a
// whole-layer span equals a frame span over the same frames.
bool CFrameSelection::operator==(const CFrameSelection& other) const
{
    return layer == other.layer && firstFrame == other.firstFrame && layerCount == other.layerCount &&
           frameCount == other.frameCount;
}

// Gives the one-based place of a layer in the run, with 0 for a layer outside it or null. In a run
// of rows A, B, C the result for B is 2. Other methods use it as a plain membership test against
// 0.
int CFrameSelection::CalcLayerOffset(const CPicLayer* target) const
{
    if (!target)
        return 0;
    int index = 0;
    int found = 0;
    ForEachLayer(*this, [&](CPicLayer* l) {
        ++index;
        if (l == target && !found)
            found = index;
    });
    return found;
}

// Tells whether two spans share at least one row and one frame. `contained` is symmetric: it is
// set when either span lies wholly inside the other, so a caller that needs a direction must test
// that itself.
bool CFrameSelection::OverlappingSelections(const CFrameSelection& other, bool* contained) const
{
    if (contained)
        *contained = false;
    // The span whose run holds the other's top layer becomes the outer one. If neither holds it,
    // the walk below finds no common row and the answer is false.
    const bool otherInside = CalcLayerOffset(other.layer) != 0;
    const CFrameSelection& inner = otherInside ? other : *this;
    const CFrameSelection& outer = otherInside ? *this : other;

    // Ranges are half-open, so spans that merely touch, such as [0, 5) and [5, 8), do not overlap.
    const bool framesOverlap = (firstFrame >= other.firstFrame && firstFrame < other.End()) ||
                               (other.firstFrame >= firstFrame && other.firstFrame < End());
    if (!framesOverlap)
        return false;

    // Walk the outer run from the top until the inner top layer is met, then
    // both runs in step.
    CPicLayer* o = outer.layer;
    int i = 0;
    while (i < outer.layerCount && o && o != inner.layer) {
        o = RowBelow(o);
        ++i;
    }
    if (i >= outer.layerCount || !o)
        return false;
    // Counts the inner rows not yet matched. An inner span of 2 rows starting on the last row of
    // the outer one leaves 1 here, so the spans overlap but neither is reported as contained.
    int innerLeft = inner.layerCount;
    while (i < outer.layerCount && o && innerLeft > 0) {
        o = RowBelow(o);
        ++i;
        --innerLeft;
    }
    if (contained)
        *contained = innerLeft == 0 && inner.firstFrame >= outer.firstFrame && inner.End() <= outer.End();
    return true;
}

bool CFrameSelection::FrameSelectionContainsNewMotionTweens() const
{
    // Needed because ForEachKeyframe would treat an empty frame range as one frame.
    if (!layer || frameCount <= 0)
        return false;
    bool found = false;
    ForEachLayer(*this, [&](CPicLayer* l) {
        ForEachKeyframe(l, firstFrame, frameCount, [&](CPicFrame* key) {
            if (key->IsMotionObject())
                found = true;
            return !found;
        });
    });
    return found;
}

// Tests frame by frame instead of by keyframe, because ForEachKeyframe ends quietly at a frame
// without a keyframe, while here such a gap must make the answer false. `single` is set only when
// exactly one frame on one row was tested and passed.
bool CFrameSelection::FrameSelectionIsAllNewMotionTween(bool* single) const
{
    if (!layer || frameCount <= 0)
        return false;
    bool all = true;
    int frames = 0;
    ForEachLayer(*this, [&](CPicLayer* l) {
        for (int f = firstFrame; f < End() && all; ++f) {
            CPicFrame* key = l->FindFrame(f);
            if (!key || !key->IsMotionObject())
                all = false;
            ++frames;
        }
    });
    if (single)
        *single = all && frames == 1;
    return all;
}

// Both spans must start on the same layer with equal row and frame counts. On each row, each span
// must also begin and end under one keyframe: with a keyframe covering 10 to 19, frames 12 to 15
// pass, but 15 to 22 fail if another keyframe starts at 20.
bool CFrameSelection::CanCutCopyPasteMotionObjProperties(const CFrameSelection& other) const
{
    if (layerCount == 0 || layer != other.layer || layerCount != other.layerCount || frameCount != other.frameCount)
        return false;
    bool same = true;
    ForEachLayer(*this, [&](CPicLayer* l) {
        for (const CFrameSelection* s : {this, &other}) {
            if (l->FindFrame(s->firstFrame) != l->FindFrame(s->End() - 1))
                same = false;
        }
    });
    return same;
}

// Decides by rows whether the selected frames may land on `dest`. With equal row counts, source
// and target rows are paired from the top. With different counts there is no pairing, so one
// source row with motion requires that all target rows can become tween layers.
bool CFrameSelection::CanMotionObjectsSupportFrameDrop(const CFrameSelection& dest) const
{
    if (layer == dest.layer)
        return true;
    auto hasMotionInRange = [&](CPicLayer* l) {
        bool found = false;
        ForEachKeyframe(l, firstFrame, frameCount, [&](CPicFrame* key) {
            found = found || key->IsMotionObject();
            return !found;
        });
        return found;
    };
    if (layerCount == dest.layerCount) {
        bool ok = true;
        CPicLayer* target = dest.layer;
        ForEachLayer(*this, [&](CPicLayer* source) {
            // Source rows beyond the last existing target row are not checked.
            if (!target || !ok)
                return;
            if (source->IsTweenLayer() && hasMotionInRange(source) && !target->CanBecomTweenLayer(nullptr))
                ok = false;
            // In the other direction, ordinary frames going onto a tween layer, a keyframe blocks
            // the drop only if it has content, a non-zero span type and is no motion object.
            if (!source->IsTweenLayer() && target->IsTweenLayer()) {
                ForEachKeyframe(source, firstFrame, frameCount, [&](CPicFrame* key) {
                    if (!key->IsFrameEmpty() && key->GetSpanType() != 0 && !key->IsMotionObject())
                        ok = false;
                    return ok;
                });
            }
            target = RowBelow(target);
        });
        return ok;
    }
    bool anyMotion = false;
    ForEachLayer(*this, [&](CPicLayer* source) {
        anyMotion = anyMotion || (source->IsTweenLayer() && hasMotionInRange(source));
    });
    if (!anyMotion)
        return true;
    bool ok = true;
    ForEachLayer(dest, [&](CPicLayer* target) { ok = ok && target->CanBecomTweenLayer(nullptr); });
    return ok;
}

// ---------------------------------------------------------------------------
// The list

CFrameSelectionList& CFrameSelectionList::operator=(const CFrameSelectionList& other)
{
    if (this != &other)
        m_items = other.m_items;
    return *this;
}

// Compares both lists in order while passing over items marked as deleted. The skip stops at the
// last item of a list, so a marked item in that place still takes part in the comparison.
bool CFrameSelectionList::operator!=(const CFrameSelectionList& other) const
{
    auto a = m_items.begin();
    auto b = other.m_items.begin();
    auto skip = [](Items::const_iterator& it, const Items& items) {
        while (it != items.end() && it->markedDeleted && std::next(it) != items.end())
            ++it;
    };
    for (;;) {
        skip(a, m_items);
        skip(b, other.m_items);
        if (a == m_items.end() || b == other.m_items.end())
            return (a == m_items.end()) != (b == other.m_items.end());
        if (*a != *b)
            return true;
        ++a;
        ++b;
    }
}

// Copies the span once per row, so the pieces keep its frame range, wholeLayer and activeFrame and
// differ only in their layer.
void CFrameSelectionList::AddEachLayer(const CFrameSelection& span)
{
    CFrameSelection item = span;
    item.layerCount = 1;
    ForEachLayer(span, [&](CPicLayer* l) {
        item.layer = l;
        InsertItemSorted(item);
    });
}

// Handles the first overlapping item and returns. Further items that the result overlaps on the
// same row are joined later by MergeSelectionLayer.
void CFrameSelectionList::AddItem(const CFrameSelection& span)
{
    if (!span.layer || span.layerCount <= 0)
        return;
    for (auto it = m_items.begin(); it != m_items.end(); ++it) {
        bool contained = false;
        if (!it->OverlappingSelections(span, &contained))
            continue;
        // The copy is needed because the item is erased before its values are used. Adding pieces
        // changes the list, so each path below returns instead of continuing the loop.
        const CFrameSelection item = *it;
        m_items.erase(it);
        // `contained` alone could also mean that the item lies inside the new span, so the frame
        // tests confirm that the span lies inside the item. With an item [0, 10) and a span [3,
        // 6), the pieces [0, 3) and [6, 10) remain; selecting exactly [0, 10) again leaves
        // nothing. The pieces are plain frame spans, even when the item was a whole layer.
        if (contained && span.layerCount == 1 && span.layer == item.layer && span.firstFrame >= item.firstFrame &&
            span.End() <= item.End()) {
            // Selecting a part of a selection again deselects that part.
            if (span.firstFrame - item.firstFrame > 0)
                AddItem(CFrameSelection(item.layer, item.firstFrame, span.firstFrame - item.firstFrame));
            if (item.End() - span.End() > 0)
                AddItem(CFrameSelection(span.layer, span.End(), item.End() - span.End()));
            return;
        }
        // Otherwise (also for an item inside a span of several rows) the
        // two are merged.
        MergeItems(span, item);
        return;
    }
    AddEachLayer(span);
}

void CFrameSelectionList::InsertItemSorted(const CFrameSelection& item)
{
    // The rows below the item's layer, walked once: the place among many
    // items costs one walk of the page, not one per item.
    std::unordered_set<const CPicLayer*> below;
    for (const CPicLayer* row = RowBelow(item.layer); row; row = RowBelow(row))
        below.insert(row);
    for (auto it = m_items.begin(); it != m_items.end(); ++it) {
        if (it->markedDeleted)
            continue;
        // The layer already has items, which stand together sorted by first frame. The new one
        // goes before the first that does not start earlier.
        if (it->layer == item.layer) {
            auto first = it;
            auto pos = it;
            while (pos != m_items.end() && pos->layer == item.layer && pos->firstFrame < item.firstFrame)
                ++pos;
            const bool atFirst = pos == first;
            auto inserted = m_items.insert(pos, item);
            // Joining has to start at the earliest item that could change. If the new item was put
            // in front, `first` now stands behind it, so the walk starts at the new item instead.
            MergeSelectionLayer(atFirst ? inserted : first, item.layer);
            return;
        }
        // The first item on a lower row marks the place, which keeps the list in order from the
        // top row down.
        if (below.count(it->layer) != 0) {
            m_items.insert(it, item);
            return;
        }
    }
    // No item is on this layer or below it, so the new one belongs at the end.
    m_items.push_back(item);
}

// Joins spans of one layer from `node` on and relies on their order by first frame. It stops at
// the first item of another layer.
void CFrameSelectionList::MergeSelectionLayer(Items::iterator node, const CPicLayer* layer)
{
    while (node != m_items.end() && node->layer == layer) {
        auto next = std::next(node);
        if (next == m_items.end() || next->layer != layer)
            return;
        // Touching spans are joined too: [0, 3) and [3, 6) become [0, 6). The maximum keeps the
        // longer end when the next span lies inside this one. After a join the node stays, because
        // its new end may reach the following span. It also keeps its own wholeLayer and
        // activeFrame.
        if (node->firstFrame <= next->firstFrame && next->firstFrame <= node->End()) {
            node->frameCount = std::max(node->End(), next->End()) - node->firstFrame;
            m_items.erase(next);
        } else {
            node = next;
        }
    }
}

// Rows covered by both spans get the union of their frames, and the others keep the frames of
// their own span. With a on rows 1 and 2 at [0, 5) and b on rows 2 and 3 at [3, 8), the result is
// row 1 [0, 5), row 2 [0, 8) and row 3 [3, 8).
void CFrameSelectionList::MergeItems(const CFrameSelection& a, const CFrameSelection& b)
{
    const bool aUpper = a.CalcLayerOffset(b.layer) != 0;
    const CFrameSelection& upper = aUpper ? a : b;
    const CFrameSelection& lower = aUpper ? b : a;
    const int unionFirst = std::min(a.firstFrame, b.firstFrame);
    const int unionEnd = std::max(a.End(), b.End());

    // Walk the rows from the upper span's top down, forming runs of rows
    // with the same frames.
    CPicLayer* row = upper.layer;
    int upperLeft = upper.layerCount;
    int lowerLeft = lower.layerCount;
    bool inLower = false;
    CFrameSelection run;
    // Hands the open run to the list and clears it; a null run.layer means that no run is open.
    auto flush = [&]() {
        if (run.layer && run.layerCount > 0 && run.frameCount > 0)
            AddEachLayer(run);
        run = CFrameSelection();
    };
    while (row && (upperLeft > 0 || lowerLeft > 0)) {
        if (row == lower.layer)
            inLower = true;
        const bool u = upperLeft > 0;
        const bool l = inLower && lowerLeft > 0;
        int first = 0;
        int end = 0;
        if (u && l) {
            first = unionFirst;
            end = unionEnd;
        } else if (u) {
            first = upper.firstFrame;
            end = upper.End();
        } else if (l) {
            first = lower.firstFrame;
            end = lower.End();
        } else {
            first = end = 0;  // a row between the two spans (cannot happen)
        }
        // A change of frames closes the run, so that the row at hand starts a new one.
        if (run.layer && (run.firstFrame != first || run.End() != end))
            flush();
        if (!run.layer) {
            run.layer = row;
            run.firstFrame = first;
            run.frameCount = end - first;
            run.activeFrame = first;
        }
        ++run.layerCount;
        if (u)
            --upperLeft;
        if (l)
            --lowerLeft;
        row = RowBelow(row);
    }
    // The last run has no following row to close it.
    flush();
}

// The index counts list positions, marked items included. The range test comes first because
// std::next must not step past the end of the list.
bool CFrameSelectionList::GetItem(int n, CFrameSelection* out) const
{
    if (n < 0 || n >= GetCount())
        return false;
    *out = *std::next(m_items.begin(), n);
    return true;
}

bool CFrameSelectionList::RemoveByIndex(int n)
{
    if (n < 0 || n >= GetCount())
        return false;
    m_items.erase(std::next(m_items.begin(), n));
    return true;
}

bool CFrameSelectionList::RemoveByLayer(const CPicLayer* layer)
{
    const auto before = m_items.size();
    m_items.remove_if([&](const CFrameSelection& s) { return s.layer == layer; });
    return m_items.size() != before;
}

int CFrameSelectionList::GetItemIndex(const CFrameSelection& span) const
{
    int index = 0;
    for (const CFrameSelection& s : m_items) {
        if (s == span)
            return index;
        ++index;
    }
    return -1;
}

// `out` may be null. Otherwise it receives a pointer into the list, which holds until that item is
// erased, for example by a later AddItem that merges it.
bool CFrameSelectionList::FindItem(const CPicLayer* layer, int frame, CFrameSelection** out)
{
    for (CFrameSelection& s : m_items) {
        if (frame >= s.firstFrame && frame < s.End() && s.CalcLayerOffset(layer) != 0) {
            if (out)
                *out = &s;
            return true;
        }
    }
    return false;
}

// Succeeds when the items form one rectangle: the same frames on rows that follow each other
// without a gap. Three such items at [4, 8) give one span of 3 rows from the top layer. This
// builds on items of one row each in order from the top.
bool CFrameSelectionList::GetRectSelection(CFrameSelection* out) const
{
    if (m_items.empty())
        return false;
    const CFrameSelection& first = m_items.front();
    const CPicLayer* previous = nullptr;
    for (const CFrameSelection& s : m_items) {
        if (s.firstFrame != first.firstFrame || s.frameCount != first.frameCount)
            return false;
        if (previous && RowBelow(previous) != s.layer)
            return false;
        previous = s.layer;
    }
    *out = first;
    out->layerCount = GetCount();
    return true;
}

// Sets or clears the mark on the whole list and erases nothing; DeleteMarked does that later.
void CFrameSelectionList::MarkDeleted(bool marked)
{
    for (CFrameSelection& s : m_items)
        s.markedDeleted = marked;
}

void CFrameSelectionList::DeleteMarked()
{
    for (auto it = m_items.begin(); it != m_items.end();) {
        if (!it->markedDeleted) {
            ++it;
            continue;
        }
        // The layer must be told before the erase, while the item's range can still be read.
        // AddRange gets the last selected frame, hence End() - 1.
        if (it->layer) {
            it->layer->InvalidateFlag(it->wholeLayer ? 3 : 2);
            it->layer->GetUpdate().AddRange(it->firstFrame, it->End() - 1);
        }
        it = m_items.erase(it);
    }
}

void CFrameSelectionList::Invalidate()
{
    for (CFrameSelection& s : m_items) {
        if (!s.layer)
            continue;
        s.layer->InvalidateFlag(3);
        s.layer->GetUpdate().AddRange(s.firstFrame, s.End() - 1);
    }
}

// Adds up the rows of the items, so a layer with two separate spans counts twice. The result is
// capped: 3 stands for three or more.
int CFrameSelectionList::GetSelectedLayerCount() const
{
    int count = 0;
    for (const CFrameSelection& s : m_items) {
        count += s.layerCount;
        if (count > 2)
            return 3;
    }
    return count;
}

// Also true for an empty list.
bool CFrameSelectionList::IsLayerSelectionsOnly() const
{
    return std::all_of(m_items.begin(), m_items.end(), [](const CFrameSelection& s) { return s.wholeLayer; });
}

bool CFrameSelectionList::IsLayerSelected(const CPicLayer* layer) const
{
    return std::any_of(
        m_items.begin(), m_items.end(), [&](const CFrameSelection& s) { return s.wholeLayer && s.layer == layer; });
}

bool CFrameSelectionList::HasKeyFrameSelection() const
{
    for (const CFrameSelection& s : m_items) {
        bool found = false;
        ForEachLayer(s, [&](CPicLayer* l) {
            // One keyframe is enough, so the visit returns false to end the walk.
            ForEachKeyframe(l, s.firstFrame, s.frameCount, [&](CPicFrame*) {
                found = true;
                return false;
            });
        });
        if (found)
            return true;
    }
    return false;
}

// Type 1 accepts the span types 1 and 2, type 2 only 2, type 0 only 0, and type 3 asks for motion
// objects; another type matches nothing. Keyframes with span types 1 and 2 pass as type 1, and one
// more with 0 makes the result false. `visited` turns a selection without keyframes into false.
bool CFrameSelectionList::HasAllFrameTypeSelectedHelper(int type) const
{
    bool visited = false;
    bool all = true;
    for (const CFrameSelection& s : m_items) {
        ForEachLayer(s, [&](CPicLayer* l) {
            ForEachKeyframe(l, s.firstFrame, s.frameCount, [&](CPicFrame* key) {
                visited = true;
                const int mode = key->GetSpanType();
                bool match = false;
                switch (type) {
                case 0:
                    match = mode == 0;
                    break;
                case 1:
                    match = mode == 1 || mode == 2;
                    break;
                case 2:
                    match = mode == 2;
                    break;
                case 3:
                    match = key->IsMotionObject();
                    break;
                default:
                    break;
                }
                all = all && match;
                return all;
            });
        });
    }
    return visited && all;
}

bool CFrameSelectionList::HasAllMotionObjectSelection() const
{
    return HasKeyFrameSelection() && HasAllFrameTypeSelectedHelper(3);
}

bool CFrameSelectionList::HasAllTweenSelection() const
{
    return HasKeyFrameSelection() && HasAllFrameTypeSelectedHelper(1);
}

// Looks at the layers alone, without regard to keyframes, so an empty list gives true.
bool CFrameSelectionList::HasAllTweenLayerSelection() const
{
    bool all = true;
    for (const CFrameSelection& s : m_items)
        ForEachLayer(s, [&](CPicLayer* l) { all = all && l->IsTweenLayer(); });
    return all;
}

bool CFrameSelectionList::CanApplyMotionObjectToSelection() const
{
    if (!HasKeyFrameSelection())
        return false;
    const bool oneLayer = GetSelectedLayerCount() == 1;
    bool can = true;
    for (const CFrameSelection& s : m_items) {
        ForEachLayer(s, [&](CPicLayer* l) {
            // The keyframe visit below assigns `can` instead of combining it, so without this
            // return a later row could turn a refusal back into true.
            if (!can)
                return;
            // A layer attached to a guide blocks in any case. A hidden or locked layer blocks only
            // when the selection counts as one layer.
            if (l->IsAttachedToGuide() || (oneLayer && (l->IsHidden() || l->IsLayerLocked()))) {
                can = false;
                return;
            }
            ForEachKeyframe(l, s.firstFrame, s.frameCount, [&](CPicFrame* key) {
                can = key->CanApplyMotionObject(false, nullptr);
                return can;
            });
        });
    }
    return can;
}

bool CFrameSelectionList::SelectionContainsObjectsInClassicTweens() const
{
    bool found = false;
    for (const CFrameSelection& s : m_items) {
        ForEachLayer(s, [&](CPicLayer* l) {
            ForEachKeyframe(l, s.firstFrame, s.frameCount, [&](CPicFrame* key) {
                const int mode = key->GetSpanType();
                CPicObj* prev = key->GetPrev();
                CPicFrame* before = prev ? prev->GetCPicFramePtr() : nullptr;
                // A keyframe with span type 0 counts as well when the frame before it has span
                // type 1, since it then closes that frame's span.
                if (mode == 1 || (mode == 0 && before && before->GetSpanType() == 1))
                    found = true;
                return !found;
            });
        });
    }
    return found;
}

// Counts distinct keyframes, not frames or items: several spans under the same keyframe are not
// multiple. Only the top row of an item is walked.
bool CFrameSelectionList::MultipleFrameSelection() const
{
    CPicFrame* seen = nullptr;
    bool multiple = false;
    for (const CFrameSelection& s : m_items) {
        if (!s.layer)
            continue;
        ForEachKeyframe(s.layer, s.firstFrame, s.frameCount, [&](CPicFrame* key) {
            if (seen && seen != key)
                multiple = true;
            seen = key;
            return !multiple;
        });
    }
    return multiple;
}

// Appends to `frames` without clearing it; frames already there are not added again.
void CFrameSelectionList::GetSelectedFrames(TVectorOfPicFrame& frames, bool onlyType, uint8_t type) const
{
    // Each keyframe once, in selection order: the frames met so far are
    // kept in a set, so a long selection is not searched for every frame.
    std::unordered_set<CPicFrame*> seen(frames.begin(), frames.end());
    for (const CFrameSelection& s : m_items) {
        ForEachLayer(s, [&](CPicLayer* l) {
            ForEachKeyframe(l, s.firstFrame, s.frameCount, [&](CPicFrame* key) {
                // The type test comes first, so a keyframe of another type is not entered in the
                // set.
                if ((!onlyType || key->GetSpanType() == type) && seen.insert(key).second)
                    frames.push_back(key);
                return true;
            });
        });
    }
}

// Returns a motion object only if the selection touches no second keyframe; otherwise the result
// is null and `whole` is left as it was.
CPicFrame* CFrameSelectionList::GetSingleSelectedMotionObjFrame(bool* whole) const
{
    if (MultipleFrameSelection())
        return nullptr;
    TVectorOfPicFrame frames;
    GetSelectedFrames(frames, false, 0);
    CPicFrame* motion = nullptr;
    int count = 0;
    for (CPicFrame* f : frames) {
        if (f->IsMotionObject()) {
            motion = f;
            ++count;
        }
    }
    if (count != 1)
        return nullptr;
    // `whole` tells whether the first item covers exactly the keyframe's span: for a keyframe at
    // 10 lasting 5 frames, the item must start at 10 and have 5 frames.
    if (whole && !m_items.empty()) {
        const CFrameSelection& first = m_items.front();
        *whole = first.firstFrame == motion->FrameNum() && first.frameCount == motion->GetDuration();
    }
    return motion;
}

CFrameSelectionIter::CFrameSelectionIter(CFrameSelectionList& list)
    : m_items(list.GetItems()), m_next(m_items.begin())
{
}

// Returns null at the end. The iterator has already moved on when the caller gets the item, and
// the item can be changed in place; changing its layer or first frame would bypass the list's
// order.
CFrameSelection* CFrameSelectionIter::GetNext()
{
    if (m_next == m_items.end())
        return nullptr;
    return const_cast<CFrameSelection*>(&*m_next++);
}

CFrameSelectionConstIter::CFrameSelectionConstIter(const CFrameSelectionList& list)
    : m_items(list.GetItems()), m_next(m_items.begin())
{
}

const CFrameSelection* CFrameSelectionConstIter::GetNext()
{
    if (m_next == m_items.end())
        return nullptr;
    return &*m_next++;
}
