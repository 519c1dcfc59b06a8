// Frame and keyframe editing across the layers of a frame selection.
#include "ObjectStore/PicPage.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "ObjectStore/ChangedConnectionTracker.h"
#include "ObjectStore/Connection.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicObjVector.h"
#include "ObjectStore/PicPageEdit_p.h"
#include "ObjectStore/DocumentModel.h"
#include "ObjectStore/StagePlayer.h"

using namespace picpageedit;

namespace {

CPicFrame* EditFrameOf(CPicObj* object)
{
    return object ? object->GetCPicFramePtr() : nullptr;
}

// A stored count of zero or less is treated as one frame, so first + CountOf(item) - 1 never falls
// before first.
int CountOf(const CFrameSelection& item)
{
    return std::max(item.frameCount, 1);
}

// The items of a list, copied (the operations may change the list); an
// empty list stands for one item without layer: the playhead's frame on
// every layer.
std::vector<CFrameSelection> ItemsOf(const CFrameSelectionList& list)
{
    std::vector<CFrameSelection> items(list.GetItems().begin(), list.GetItems().end());
    if (items.empty())
        items.emplace_back();
    return items;
}

// Makes the page the page that collects connection ends, unless it already
// is; frees the bookkeeping and restores the previous page at the end.
class CollectingPage
{
public:
    // m_set is false when the page is already collecting. A nested instance then leaves both the
    // cleanup and the static pointer to the outer one.
    explicit CollectingPage(CPicPage* page)
        : m_page(page), m_previous(CPicPage::s_currentlySerializingPicPage), m_set(m_previous != page)
    {
        CPicPage::s_currentlySerializingPicPage = page;
    }
    ~CollectingPage()
    {
        if (!m_set)
            return;
        // Runs on every way out of the scope, including an exception.
        // ResolvePicObjXnsForNewKeyFrames also calls this cleanup, so on a normal run it can be
        // called twice for one collection.
        m_page->CleanupSerializeXnInfo();
        CPicPage::s_currentlySerializingPicPage = m_previous;
    }
    // A copy would run the cleanup and restore the previous page a second time.
    CollectingPage(const CollectingPage&) = delete;
    CollectingPage& operator=(const CollectingPage&) = delete;

private:
    CPicPage* m_page;
    // Declared before m_set, whose initialiser follows it: members are initialised in declaration
    // order, whatever the constructor's list says.
    CPicPage* m_previous;
    bool m_set;
};

// The last keyframe of type static or classic tween, found from the end
// over keyframes of other types; none when a motion tween span comes first.
CPicFrame* LastStaticOrClassic(CPicLayer* layer)
{
    for (CPicFrame* k = EditFrameOf(layer->GetLastChild()); k; k = EditFrameOf(k->GetPrev())) {
        // This ends the search at once, so a static keyframe lying before a motion tween span is
        // not found.
        if (k->IsMotionObject())
            return nullptr;
        if (k->GetSpanType() == CPicFrame::kStatic || k->GetSpanType() == CPicFrame::kClassicTween)
            return k;
    }
    return nullptr;
}

void AddObjectsOf(CPicFrame* frame, TVectorOfPicObj& objects)
{
    // Takes the direct children only, in sibling order, and appends to whatever the vector already
    // holds.
    for (CPicObj* child = frame->GetFirstChild(); child; child = child->GetNext())
        objects.Add(child);
}

} // namespace

// ---------------------------------------------------------------------------
// Inserting frames

int CPicPage::InsertFrames(CFrameSelectionList* list, int frame, bool extendSelection, bool* selectionChanged)
{
    // Both pointers are required; without them the playhead comes back unchanged and no
    // transaction is opened.
    if (!list || !selectionChanged)
        return frame;
    *selectionChanged = false;
    int result = frame;
    RunEdit(m_owner, TransactionDescriptor(kInsertFrame), [&] {
        // Insertion point for items without a layer. It starts at the playhead and moves on by one
        // with each such item.
        int running = frame;
        for (CFrameSelection item : ItemsOf(*list)) {
            if (!item.layer) {
                for (CPicObj* row = GetLastChild(); row; row = row->GetPrev()) {
                    CPicLayer* layer = row->GetCPicLayerPtr();
                    // A layer takes the frame only if it already reaches that position: at running
                    // 5, a layer of 5 frames (0 to 4) stays as it is and one of 6 grows to 7.
                    // Position 0 is let through separately, so that an empty layer can get its
                    // first frame.
                    if (layer && !layer->IsFolder() && (running == 0 || running < layer->GetNumFrames()))
                        layer->InsertFrames(running, 1);
                }
                ++running;
                // Here the result is one past the inserted frame. Items with a layer return the
                // last inserted frame instead.
                result = running;
                continue;
            }
            int first = item.firstFrame;
            int count = CountOf(item);
            // A marked item grows by one frame in the selection, and just one frame is inserted.
            // With an item at 10 of 5 frames and the playhead at 12, the selection becomes 10 to
            // 15, one frame goes in at 12, and 12 is the result.
            if (extendSelection && item.extendMark) {
                // item is a copy, so its place in the live list has to be looked up. If it isn't
                // found the selection stays as it was, but the frame is still inserted.
                const int index = list->GetItemIndex(item);
                if (index >= 0 && list->RemoveByIndex(index)) {
                    CFrameSelection grown = item;
                    grown.frameCount = count + 1;
                    list->AddItem(grown);
                    *selectionChanged = true;
                }
                // A playhead outside the item is moved to the item's first frame. This writes to
                // the parameter itself, so later marked items are tested against the moved value.
                // The test needs the item's full count, which is why count drops to 1 only
                // afterwards.
                if (frame < first || frame >= first + count)
                    frame = first;
                first = frame;
                count = 1;
            }
            ForEachItemLayer(item, [&](CPicLayer* layer) {
                if (!layer->IsFolder())
                    layer->InsertFrames(first, count);
            });
            result = first + count - 1;
        }
    });
    return result;
}

// ---------------------------------------------------------------------------
// New keyframes

int CPicPage::InsertKeyFrames(CFrameSelectionList* list, int frame, bool insert, bool blank)
{
    // Without a list the answer is 0, not the playhead passed in.
    if (!list)
        return 0;
    const std::vector<CFrameSelection> items = ItemsOf(*list);
    // In single mode the work is done on the current layer at the playhead. It applies when the
    // first item has no layer, or when the selection is exactly one frame on one layer and that
    // frame starts a keyframe.
    bool single = !items.empty() && !items.front().layer;
    CFrameSelection rect;
    if (!single && list->GetRectSelection(&rect) && rect.layer && rect.layerCount == 1 && CountOf(rect) == 1) {
        int offset = -1;
        CPicFrame* key = rect.layer->FindFrame(rect.firstFrame, &offset);
        single = key && offset == 0 && rect.firstFrame >= 0;
    }

    // Has to outlive the edit below: the sources are registered before it, the copies are made
    // during it, and ResolvePicObjXnsForNewKeyFrames reads both at its end.
    CollectingPage collecting(this);
    if (!blank) {
        // The objects the new keyframes will copy are registered as the
        // sources of copies, so that the copies can be connected again.
        TVectorOfPicFrame sources;
        if (single) {
            if (CPicLayer* layer = GetCurrentLayer()) {
                CPicFrame* key = layer->FindFrame(frame);
                // Inside a classic or shape tween the walk goes back to the nearest keyframe of
                // another type. If that is a motion tween span, no source is registered.
                while (key && (key->GetSpanType() == CPicFrame::kClassicTween ||
                                  key->GetSpanType() == CPicFrame::kShapeTween))
                    key = EditFrameOf(key->GetPrev());
                if (key && !key->IsMotionObject())
                    sources.Add(key);
            }
        } else {
            int running = frame;
            for (const CFrameSelection& item : items) {
                ForEachItemLayer(item, [&](CPicLayer* layer) {
                    if (layer->IsFolder())
                        return;
                    bool found = false;
                    // Insert mode looks only at the playhead; otherwise each frame of the item is
                    // examined.
                    const int from = insert ? running : item.firstFrame;
                    const int to = insert ? running : item.firstFrame + CountOf(item) - 1;
                    for (int f = from; f <= to; ++f) {
                        int offset = 0;
                        CPicFrame* key = layer->FindFrame(f, &offset);
                        // Offset 0 is left out because the frame is already a keyframe and won't
                        // be split. With a static span from 0 to 9, frame 4 makes its keyframe a
                        // source and frame 0 doesn't.
                        if (key && offset > 0 && key->GetSpanType() == CPicFrame::kStatic) {
                            sources.Add(key);
                            found = true;
                        }
                    }
                    // Reached, for example, when the selected frames lie past the layer's end or
                    // inside a tween.
                    if (!found)
                        if (CPicFrame* key = LastStaticOrClassic(layer))
                            sources.Add(key);
                });
            }
        }
        TVectorOfPicObj objects;
        for (CPicFrame* key : sources)
            AddObjectsOf(key, objects);
        if (!objects.empty())
            ConnectionInitiator::AddStaleXnsToPicPage(&objects);
    }

    int running = frame;
    RunEdit(m_owner, TransactionDescriptor(kInsertKeyframe), [&] {
        // Both flags are set before the first split, so the copies are not linked one at a time;
        // the resolve call after the loop connects them together, once all of them exist.
        ScopedSet<bool> noLinks(ConnectionInitiator::s_suppressXnSer, true);
        ScopedSet<bool> noResolve(m_suppressXnResolve, true);
        // Each item is taken by value, so moving its first frame further down leaves the caller's
        // list alone.
        for (CFrameSelection item : items) {
            if (!single) {
                const int result = MakeNewKeyFrame(&item, running, insert, blank);
                // In insert mode the next item continues from the frame that was returned.
                // Otherwise the playhead ends on the item's last frame, for example 14 for 5
                // frames from 10.
                running = insert ? result : item.firstFrame + CountOf(item) - 1;
                continue;
            }
            CPicLayer* layer = GetCurrentLayer();
            if (!layer)
                continue;
            int offset = -1;
            CPicFrame* key = layer->FindFrame(running, &offset);
            // The playhead already stands on a keyframe, so the new one goes on the next frame.
            if (key && offset == 0) {
                ++running;
                const int length = GetNumFrames();
                // The next frame lies past the end of the page, so the layers that reach the end
                // get one more frame. With 10 frames and the playhead at 9, layers of 10 frames
                // become 11 and a layer of 8 stays as it is.
                if (running == length)
                    for (CPicObj* row = GetFirstChild(); row; row = row->GetNext())
                        if (CPicLayer* l = row->GetCPicLayerPtr(); l && !l->IsFolder() && l->GetNumFrames() == length)
                            l->InsertFrames(length, 1);
            }
            if (blank) {
                layer->SeparateFrame(running, true, true);
                continue;
            }
            key = layer->FindFrame(running, &offset);
            if (!key) {
                ++item.firstFrame;
                const int result = MakeNewKeyFrame(&item, running, insert, false);
                running = insert ? result : item.firstFrame + CountOf(item) - 1;
                continue;
            }
            // The frame moved to is itself a keyframe, so there is nothing to split.
            if (offset == 0)
                continue;
            if (key->IsMotionObject()) {
                // Inside a motion tween span: a keyframe of every property.
                if (key->IsMotionObject(true))
                    key->InsertKeyframeOnMotionProperty(static_cast<unsigned>(offset), 1, false, 0xFFFFFFFFu);
                continue;
            }
            auto* shown = new CPicShape(true);
            // The picture is taken before the split, because afterwards the frame belongs to a new
            // keyframe and no longer shows the old span.
            key->ExtractFrame(running, shown, nullptr);
            layer->SeparateFrame(running, true, true);
            int at = -1;
            // The new keyframe is looked up again after the split. Offset 0 confirms that it
            // starts on this frame; if not, the extracted shape is cleared instead of being added
            // to the wrong keyframe.
            CPicFrame* made = layer->FindFrame(running, &at);
            if (made && at == 0)
                made->AddExtractedContent(shown);
            else
                shown->Clear();
        }
        ResolvePicObjXnsForNewKeyFrames();
    });
    return running;
}

// Works in three steps: lengthen short layers, extract what each affected frame shows, then split.
// In insert mode it returns the playhead, or the item's last frame once a layer was lengthened.
// Otherwise it returns the number of frames added to the last lengthened layer, or 0 if there was
// none.
int CPicPage::MakeNewKeyFrame(CFrameSelection* selection, int frame, bool insert, bool blank)
{
    int result = insert ? frame : 0;
    if (!selection)
        return result;
    RunEdit(m_owner, TransactionDescriptor(kInnerEdit), [&] {
        if (!selection->layer)
            return;
        const int first = selection->firstFrame;
        const int count = CountOf(*selection);
        int work = frame;
        bool appendedBlank = false;

        // Layers shorter than the item are lengthened.
        ForEachItemLayer(*selection, [&](CPicLayer* layer) {
            if (layer->IsFolder())
                return;
            const int a = layer->GetNumFrames();
            if (first + count <= a)
                return;
            // The number of missing frames. An item of 4 frames from 8 on a layer of 10 needs 12 -
            // 10 = 2 more, and in insert mode the keyframe then goes on frame 11.
            const int b = first + count - a;
            CPicFrame* last = EditFrameOf(layer->GetLastChild());
            if (blank && last && last->IsMotionObject()) {
                // The motion tween span takes all the missing frames but the last, which is left
                // for the keyframe created next. With 3 frames missing, the span grows by 2.
                last->SetDuration(last->GetDuration() + b - 1);
                CPicFrame* key = layer->Create();
                // Clears the low byte of the key mode and keeps the remaining bits.
                key->SetKeyMode(key->GetKeyMode() & ~0xFF);
                appendedBlank = true;
            } else {
                layer->InsertFrames(a, b);
            }
            if (insert)
                result = work = first + count - 1;
            else
                result = b;
        });

        // What each frame about to become a keyframe shows, taken before any
        // split changes the spans.
        struct Listed
        {
            CPicLayer* layer;
            int frame;
            CPicShape* shown;
        };
        std::vector<Listed> listed;
        listed.reserve(static_cast<size_t>(count) + 400);
        try {
            ForEachItemLayer(*selection, [&](CPicLayer* layer) {
                if (layer->IsFolder())
                    return;
                const int from = insert ? work : first;
                const int to = insert ? work : first + count - 1;
                for (int j = from; j <= to; ++j) {
                    int offset = 0;
                    CPicFrame* key = layer->FindFrame(j, &offset);
                    if (!key || offset == 0)
                        continue;
                    CPicShape* shown = nullptr;
                    if (!blank && !key->IsMotionObject()) {
                        shown = new CPicShape(true);
                        // Listed before the extraction, so that if ExtractFrame throws, the
                        // handler below finds this shape and clears it.
                        listed.push_back({layer, j, shown});
                        key->ExtractFrame(j, shown, nullptr);
                    } else {
                        // Motion tween spans and blank keyframes are listed without a shape: the
                        // frame still has to be handled, but no content is carried over.
                        listed.push_back({layer, j, nullptr});
                    }
                }
            });
        } catch (...) {
            for (Listed& entry : listed)
                if (entry.shown)
                    entry.shown->Clear();
            throw;
        }

        bool wholeSpanKeyframe = false;
        for (size_t i = 0; i < listed.size(); ++i) {
            Listed& entry = listed[i];
            try {
                // Looked up again, because splits made for earlier entries may have changed which
                // span covers this frame.
                CPicFrame* key = entry.layer->FindFrame(entry.frame);
                if (key && key->IsMotionObject()) {
                    if (entry.shown)
                        entry.shown->Clear();
                    // A motion tween span takes keyframes of every property:
                    // one at the playhead for the whole span selected.
                    if (blank || wholeSpanKeyframe || !key->IsMotionObject(true))
                        continue;
                    // With a span of 10 frames from 5 selected whole, frames 6 to 14 are listed.
                    // The first of them inserts the one keyframe, and the flag makes the others
                    // pass.
                    if (first == key->FrameNum() && count == key->GetDuration()) {
                        key->InsertKeyframeOnMotionProperty(0, 1, true, 0xFFFFFFFFu);
                        wholeSpanKeyframe = true;
                    } else {
                        // The position is counted from the start of the span, so frame 12 in a
                        // span starting at 5 is passed as 7.
                        key->InsertKeyframeOnMotionProperty(static_cast<unsigned>(entry.frame - key->FrameNum()), 1,
                            false, 0xFFFFFFFFu);
                    }
                    continue;
                }
                // The blank keyframe was already created while lengthening, so no split follows.
                if (appendedBlank) {
                    if (entry.shown)
                        entry.shown->Clear();
                    continue;
                }
                entry.layer->SeparateFrame(entry.frame, true, true);
                if (!entry.shown)
                    continue;
                int offset = -1;
                CPicFrame* made = entry.layer->FindFrame(entry.frame, &offset);
                // The entry gives up its pointer before the shape is handed on, so the handler
                // below can't clear a shape that now belongs to a keyframe.
                CPicShape* shown = std::exchange(entry.shown, nullptr);
                if (made && offset == 0)
                    made->AddExtractedContent(shown);
                else
                    shown->Clear();
            } catch (...) {
                // Entries before i are already dealt with. From i on, only shapes without a parent
                // are cleared, since one with a parent is part of a keyframe.
                for (size_t k = i; k < listed.size(); ++k)
                    if (listed[k].shown && !listed[k].shown->GetParent())
                        listed[k].shown->Clear();
                throw;
            }
        }
    });
    return result;
}

// ---------------------------------------------------------------------------
// Removing and clearing

int CPicPage::DeleteAllSelectedFrames(CFrameSelectionList* list, int frame, bool remove)
{
    // A missing list acts like an empty one, giving a single item without a layer.
    const std::vector<CFrameSelection> items = list ? ItemsOf(*list) : ItemsOf(CFrameSelectionList());
    int used = frame;
    RunEdit(m_owner, TransactionDescriptor(kRemoveFrames), [&] {
        for (const CFrameSelection& item : items) {
            // A negative playhead means that the item's own first frame is used. The value for the
            // last item is returned, while items with a layer still take their range from the
            // selection.
            used = frame >= 0 ? frame : item.firstFrame;
            int first = used;
            int count = 1;
            CPicLayer* top = item.layer;
            int layers = item.layerCount;
            if (top) {
                first = item.firstFrame;
                count = CountOf(item);
            } else {
                // An item without a layer is turned into a span that starts at the last row and
                // uses kLastFrame as its layer count, so that it covers all layers.
                CPicObj* row = GetLastChild();
                top = row ? row->GetCPicLayerPtr() : nullptr;
                layers = kLastFrame;
            }
            CFrameSelection span(top, first, count);
            span.layerCount = layers;
            ForEachItemLayer(span, [&](CPicLayer* layer) {
                if (layer->IsScreenLayer() || layer->IsFolder())
                    return;
                if (remove)
                    layer->RemoveFrames(first, count);
                else
                    layer->DeleteFrames(first, count, false);
            });
        }
    });
    return used;
}

// Clears the selected keyframes and gives their durations to a neighbour, which keeps the length
// of the layer. With keyframes at 0, 5 and 8 lasting 5, 3 and 4 frames, clearing 5 to 8 leaves one
// keyframe at 0 lasting 12.
void CPicPage::ClearKeyFrames(CFrameSelectionList* list)
{
    if (!list)
        return;
    const std::vector<CFrameSelection> items = ItemsOf(*list);
    RunEdit(m_owner, TransactionDescriptor(kClearKeyframe), [&] {
        for (const CFrameSelection& item : items) {
            if (!item.layer)
                continue;
            const int first = item.firstFrame;
            const int end = first + CountOf(item);
            ForEachItemLayer(item, [&](CPicLayer* layer) {
                CPicFrame* k0 = layer->FindFrame(first);
                if (!k0)
                    return;
                // A motion tween span selected only by its first frame is excepted: it is cleared
                // as a whole, like an ordinary keyframe.
                if (k0->IsMotionObject() && !(CountOf(item) == 1 && first == k0->FrameNum())) {
                    // Inside a motion tween span: its property keyframes go.
                    const int start = k0->FrameNum();
                    // The selection is cut to the span. For a span of 20 frames from 10 and a
                    // selection of 25 to 34, this gives 25 up to 30, passed on as position 15 and
                    // length 5.
                    const int from = std::max(first, start);
                    const int to = std::min(end, start + k0->GetDuration());
                    if (to > from)
                        k0->RemoveKeyframeFromMotionProperty(static_cast<unsigned>(from - start),
                            static_cast<unsigned>(to - from), false, 0xFFFFFFFFu);
                    return;
                }
                CPicFrame* kept = nullptr;
                for (CPicFrame* k = k0; k && k->FrameNum() < end;) {
                    // The next keyframe is read first, because k may be cleared before the loop
                    // moves on.
                    CPicFrame* next = EditFrameOf(k->GetNext());
                    // The first keyframe found may start before the selection; it is then kept and
                    // takes over the durations of those cleared after it.
                    if (k->FrameNum() >= first) {
                        if (CPicFrame* before = EditFrameOf(k->GetPrev())) {
                            const int duration = k->GetDuration();
                            k->Clear();
                            before->SetDuration(before->GetDuration() + duration);
                        } else {
                            // The layer's first keyframe has none before it to take its frames. It
                            // waits until the loop is done and meanwhile collects the durations of
                            // the selected keyframes after it.
                            kept = k;
                        }
                    }
                    k = next;
                }
                if (!kept)
                    return;
                const int duration = kept->GetDuration();
                // The following keyframe takes over the frames at the front. With keyframes at 0,
                // 5 and 10 of 5 frames each and 0 to 9 selected, the first grows to 10, then the
                // last grows to 15.
                if (CPicFrame* next = EditFrameOf(kept->GetNext())) {
                    kept->Clear();
                    next->SetDuration(next->GetDuration() + duration);
                } else {
                    // This was the layer's only remaining keyframe, so a fresh one of the same
                    // duration replaces it and the layer doesn't become empty.
                    kept->Clear();
                    CPicFrame* fresh = layer->Create();
                    fresh->SetDuration(duration);
                }
            });
        }
    });
}

// Reverses the order of the keyframes from f to l on each layer. The keyframe l stays in place
// while its predecessors are moved behind it one by one: A B C D becomes A B D C, then A D C B,
// then D C B A.
void CPicPage::ReverseFrames(CFrameSelectionList* list)
{
    if (!list)
        return;
    const std::vector<CFrameSelection> items = ItemsOf(*list);
    RunEdit(m_owner, TransactionDescriptor(kReverseFrames), [&] {
        for (const CFrameSelection& item : items) {
            if (!item.layer)
                continue;
            ForEachItemLayer(item, [&](CPicLayer* layer) {
                CPicFrame* f = layer->FindFrame(item.firstFrame);
                const int lastFrame = item.firstFrame + CountOf(item) - 1;
                // A selection that runs past the end of the layer stops at the layer's last
                // keyframe.
                CPicFrame* l = lastFrame >= layer->GetNumFrames() ? EditFrameOf(layer->GetLastChild())
                                                                  : layer->FindFrame(lastFrame);
                if (!f || !l || f == l)
                    return;
                auto isTween = [](CPicFrame* k) {
                    return k->GetSpanType() == CPicFrame::kClassicTween ||
                           k->GetSpanType() == CPicFrame::kShapeTween;
                };
                // One tween anywhere in the range makes durations belong to positions instead of
                // keyframes, for all of the range.
                bool tweened = false;
                for (CPicFrame* k = f; k; k = EditFrameOf(k->GetNext())) {
                    tweened = tweened || isTween(k);
                    if (k == l)
                        break;
                }
                CPicFrame* q = l;
                for (;;) {
                    // Always the predecessor of l, not of q: each one is moved away after use, so
                    // the next one to move is then directly before l.
                    CPicFrame* p = EditFrameOf(l->GetPrev());
                    if (!p)
                        break;
                    // All values of both keyframes are read before any is written, because they
                    // are exchanged crosswise.
                    const int32_t qMode = q->GetKeyMode();
                    const int32_t pMode = p->GetKeyMode();
                    const int qEase = q->GetAcceleration();
                    const int pEase = p->GetAcceleration();
                    const int qKind = q->GetRotateKind();
                    const int pKind = p->GetRotateKind();
                    const int qTimes = q->GetRotateTimes();
                    const int pTimes = p->GetRotateTimes();
                    // Only the low byte changes places. Over A B C D the exchanges leave D with
                    // C's byte, C with B's, B with A's and A with D's, so each value stays between
                    // the same two keyframes.
                    q->SetKeyMode((qMode & ~0xFF) | (pMode & 0xFF));
                    p->SetKeyMode((pMode & ~0xFF) | (qMode & 0xFF));
                    if (tweened) {
                        // Durations follow the same pattern as the mode bytes. Without a tween
                        // this is skipped and each keyframe carries its own duration to its new
                        // place.
                        const int qDuration = q->GetDuration();
                        q->SetDuration(p->GetDuration());
                        p->SetDuration(qDuration);
                    }
                    // Played backwards, kinds 1 and 2 trade places; other kinds stay as they are.
                    auto swapKind = [](int kind) { return kind == 1 ? 2 : kind == 2 ? 1 : kind; };
                    // Tested after the modes were exchanged. The easing changes sign because the
                    // tween now runs the other way.
                    if (isTween(q)) {
                        q->SetAcceleration(-pEase);
                        q->SetRotation(swapKind(pKind), pTimes);
                    }
                    if (isTween(p)) {
                        p->SetAcceleration(-qEase);
                        p->SetRotation(swapKind(qKind), qTimes);
                    }
                    // Detached from its old place first, then added directly behind the keyframe
                    // moved before it.
                    p->Orphan();
                    layer->AddChild(p, CPicObj::kAfterSibling, q);
                    q = p;
                    if (p == f)
                        break;
                }
            });
        }
    });
}

// ---------------------------------------------------------------------------
// Connecting the copies made for new keyframes

namespace {

// One copy of a connected object on a new keyframe.
struct CopyEntry
{
    ConnectionAcceptor* acceptor;
    CPicFrame* keyframe;
    int frameNumber;
};

// Starts at the parent and climbs to the nearest enclosing keyframe, so objects nested in groups
// are found too. Gives null for an object outside any keyframe.
CPicFrame* KeyframeOf(CPicObj* object)
{
    for (CPicObj* node = object ? object->GetParent() : nullptr; node; node = node->GetParent())
        if (CPicFrame* frame = node->GetCPicFramePtr())
            return frame;
    return nullptr;
}

// The copies (flags 0) registered under an identifier, in ascending
// keyframe order.
std::vector<CopyEntry> CopiesOf(const CPicPage::UIDMap& ids, const std::string& id)
{
    std::vector<CopyEntry> copies;
    // Several acceptors can be registered under one identifier, both sources and their copies, so
    // the whole range is searched.
    auto [from, to] = ids.equal_range(id);
    for (auto it = from; it != to; ++it) {
        if (it->second.flags != 0)
            continue;
        CPicFrame* keyframe = KeyframeOf(it->second.acceptor->GetOwner());
        if (keyframe)
            copies.push_back({it->second.acceptor, keyframe, keyframe->FrameNum()});
    }
    // Stable, so copies on the same frame number of different layers keep their order from the
    // map.
    std::stable_sort(copies.begin(), copies.end(),
        [](const CopyEntry& a, const CopyEntry& b) { return a.frameNumber < b.frameNumber; });
    return copies;
}

ConnectionAcceptor* FirstStale(const CPicPage::UIDMap& ids, const std::string& id)
{
    auto [from, to] = ids.equal_range(id);
    // Returns the first entry whose flags contain bit 2, that is, a registered source and not a
    // copy, which has flags 0.
    for (auto it = from; it != to; ++it)
        if (it->second.flags & 2)
            return it->second.acceptor;
    return nullptr;
}

bool HoldsLinkTo(ConnectionInitiator* initiator, const std::string& targetId, int kind)
{
    for (const auto& link : initiator->Connections())
        if (link.kind == kind && targetId == link.acceptor->GetUID())
            return true;
    return false;
}

} // namespace

// Works in two passes. The first links copies that share a new keyframe; the second links a copy
// left without a partner to the original target and lets FixConnections settle that keyframe.
// Identifiers are renewed only at the end, since both passes look objects up by them.
void CPicPage::ResolvePicObjXnsForNewKeyFrames()
{
    if (!m_uidMap || m_pendingXns.empty()) {
        CleanupSerializeXnInfo();
        return;
    }
    const UIDMap& ids = *m_uidMap;
    IStagePlayer* player = OwnerModel() ? OwnerModel()->GetStagePlayer() : nullptr;

    // Keyframes (in time order) whose copies found no partner.
    auto byTime = [](CPicFrame* a, CPicFrame* b) {
        // Keyframes of different layers can share a frame number. Without the comparison of
        // pointers the set would take them for duplicates and keep only one.
        return a->FrameNum() != b->FrameNum() ? a->FrameNum() < b->FrameNum() : a < b;
    };
    std::set<CPicFrame*, decltype(byTime)> unmatched(byTime);
    std::map<CPicFrame*, TVectorOfPicObj> copiesOnKeyframe;

    for (const PicObjXnInfo& pending : m_pendingXns) {
        if (!ids.count(pending.ownId) || !ids.count(pending.targetId))
            continue;
        const std::vector<CopyEntry> own = CopiesOf(ids, pending.ownId);
        const std::vector<CopyEntry> target = CopiesOf(ids, pending.targetId);
        for (const CopyEntry& e : own)
            copiesOnKeyframe[e.keyframe].Add(e.acceptor->GetOwner());
        for (const CopyEntry& e : target)
            copiesOnKeyframe[e.keyframe].Add(e.acceptor->GetOwner());
        for (const CopyEntry& e : own) {
            // Partners must be on the very same keyframe. If A is linked to B and both are copied
            // to new keyframes at 5 and 10, the copy of A at 5 gets the copy of B at 5, never the
            // one at 10.
            auto partner = std::find_if(target.begin(), target.end(),
                [&](const CopyEntry& t) { return t.keyframe == e.keyframe; });
            ConnectionInitiator* initiator = e.acceptor->OwnerInitiator();
            if (partner == target.end() || !initiator) {
                unmatched.insert(e.keyframe);
                continue;
            }
            initiator->AddConnection(partner->acceptor, pending.index);
        }
        // The opposite case: the target was copied to a keyframe where the object linked to it was
        // not.
        for (const CopyEntry& t : target)
            if (std::none_of(own.begin(), own.end(), [&](const CopyEntry& e) { return e.keyframe == t.keyframe; }))
                unmatched.insert(t.keyframe);
    }

    for (CPicFrame* keyframe : unmatched) {
        ChangedConnectionTracker tracker;
        bool connected = false;
        for (const PicObjXnInfo& pending : m_pendingXns) {
            for (const CopyEntry& e : CopiesOf(ids, pending.ownId)) {
                ConnectionInitiator* copy = e.acceptor->OwnerInitiator();
                // Skips copies on other keyframes and links that already exist, such as those made
                // in the first pass.
                if (e.keyframe != keyframe || !copy || HoldsLinkTo(copy, pending.targetId, pending.index))
                    continue;
                ConnectionAcceptor* source = FirstStale(ids, pending.targetId);
                if (!source || !copy->ConnectionNeedsFixing(source, pending.index))
                    continue;
                // The state of both ends is saved before AddConnection changes them.
                tracker.SaveUndo(copy);
                tracker.SaveUndo(source);
                if (copy->AddConnection(source, pending.index) == 1)
                    connected = true;
            }
        }
        if (connected) {
            // The refresh comes before FixConnections, so the player is up to date with the new
            // links when they are fixed.
            if (player)
                player->ForceRefresh(false);
            ConnectionInitiator::FixConnections(&copiesOnKeyframe[keyframe], &tracker);
        }
    }

    if (player)
        player->ForceRefresh(false);
    // Copies get identifiers of their own, while sources keep theirs. This has to come before the
    // cleanup, which frees the map being walked.
    for (auto& [id, info] : *m_uidMap)
        if (info.flags == 0)
            info.acceptor->GenerateUniqueID();
    CleanupSerializeXnInfo();
}
