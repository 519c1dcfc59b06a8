// Dragging the first or last frame of a keyframe span changes its
// duration: when a press starts such a drag, how far the edge may go, and
// what the drop does to the span and its neighbours.
#include <algorithm>
#include <cstdlib>
#include <map>

#include "Cursor/KsCursor.h"
#include "SketchView/SketchView.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "Preferences/KSPreferences.h"
#include "FrameMotion/TimelineStep_p.h"
#include "Timeline/TrackControl.h"

namespace tarvel {

namespace {

// Upper drag limit for an edge with no keyframe after it. It lies below the 16001 that
// F5_FindDragLimits starts from, so an unbounded layer still counts there as one that supplied a
// limit.
constexpr int kUnboundedFrame = 16000;

// A motion object n belongs whatever f is. Otherwise f must be a tween of a kind whose flag is
// set, and n must be the same tween or a non-empty keyframe that could take it. So a plain
// keyframe with content can close a tween, while an empty one can't.
bool DurationsBelongToSpan(bool classic, bool shape, CPicFrame* f, CPicFrame* n)
{
    if (!n)
        return false;
    if (n->IsMotionObject())
        return true;
    if (classic && f->GetSpanType() == CPicFrame::kClassicTween)
        return n->GetSpanType() == CPicFrame::kClassicTween || (n->CanMotionTween() && !n->IsFrameEmpty());
    if (shape && f->GetSpanType() == CPicFrame::kShapeTween)
        return n->GetSpanType() == CPicFrame::kShapeTween || (n->CanShapeTween() && !n->IsFrameEmpty());
    return false;
}

// Null gives false, so a missing neighbour can be passed straight in.
bool IsTween(const CPicFrame* f)
{
    return f && (f->GetSpanType() == CPicFrame::kClassicTween || f->GetSpanType() == CPicFrame::kShapeTween);
}

// A new empty keyframe of `frames` frames before (or after) `key`.
void InsertBlankBeside(CPicFrame* key, int frames, bool after)
{
    // A key that is on no layer, or a count of zero or less, leaves everything as it was; no
    // keyframe is created.
    CPicLayer* layer = key->Layer();
    if (!layer || frames <= 0)
        return;
    auto* blank = new CPicFrame;
    layer->AddChild(blank, after ? CPicObj::kAfterSibling : CPicObj::kBeforeSibling, key);
    blank->SetDuration(frames);
}

} // namespace

bool TarvelTrackControl::FrameBasedSelection()
{
    return kestoprocore::KSPreferences::GetProfileInt(u"Settings", u"F4TimelineSelection", 1) != 0;
}

// With frame-based selection the drag needs Command; without it, Command turns the drag off. Shift
// blocks it in both modes. Motion objects are exempt from these modifier rules.
bool TarvelTrackControl::DoDurationChange(CPicFrame* k, int d, bool shift, bool command, bool option, bool atEnd,
                                          bool atStart) const
{
    // Set when k and its next keyframe form a tween run, or when the previous keyframe's tween
    // runs into k. It only affects one-frame keyframes below.
    bool belongs = false;
    if (k) {
        CPicFrame* n = timelinestep::NextSpan(k);
        if (n)
            belongs = k->GetSpanType() == CPicFrame::kShapeTween
                          ? IsTween(n)
                          : DurationsBelongToSpan(k->GetSpanType() == CPicFrame::kClassicTween,
                                                  k->GetSpanType() == CPicFrame::kShapeTween, k, n);
        if (!belongs) {
            CPicFrame* p = timelinestep::PreviousSpan(k);
            belongs = p && DurationsBelongToSpan(p->GetSpanType() == CPicFrame::kClassicTween,
                                                 p->GetSpanType() == CPicFrame::kShapeTween, p, k);
        }
    }
    const bool frameBased = FrameBasedSelection();
    // A one-frame keyframe is its own start and end at once, so it doesn't count as an edge here
    // and has to qualify through option or belongs.
    const bool edge = d >= 2 && (atStart || atEnd);
    bool r = false;
    if (!shift && (!command || frameBased)) {
        // Option works in opposite directions: it stops the drag on the edge of a longer keyframe
        // but allows it on a one-frame keyframe.
        if (edge)
            r = !option;
        else if (d == 1 && (option || belongs))
            r = true;
    }
    if (frameBased && !command)
        r = false;
    // This must stay the last test, because it replaces the result: an edge of a motion object can
    // be dragged with whatever modifiers are down, and an inner frame can't.
    if (k && k->IsMotionObject())
        r = atStart || atEnd;
    return r;
}

// Finds how far the edge at frame f may move on one layer. The result is true only when f is the
// first or last frame of its keyframe. A neighbour with content keeps at least one frame, while a
// blank one may be used up entirely.
bool TarvelTrackControl::F5_CalcMinMaxFrame(CPicLayer* layer, int f, int* min, int* max) const
{
    int o = 0;
    CPicFrame* k = layer ? layer->FindFrame(f, &o) : nullptr;
    if (!k)
        return false;
    const int d = k->GetDuration();
    CPicFrame* n = timelinestep::NextSpan(k);
    CPicFrame* p = timelinestep::PreviousSpan(k);
    // With f at 10 and a next keyframe of 4 frames, the limit is 13: the neighbour loses three
    // frames and keeps one. If it is blank the limit is 14, which takes all four.
    auto nextReach = [&] { return n ? f + n->GetDuration() - (n->IsBlankKeyFrame() ? 0 : 1) : kUnboundedFrame; };
    // One-frame keyframes are handled here too, taking their left limit from the previous keyframe
    // and their right limit from the next. A 5-frame keyframe starting at 10 stops at 14, so one
    // frame of it remains.
    if (o == 0) {
        *max = d > 1 ? f + d - 1 : nextReach();
        *min = p ? f - p->GetDuration() + (p->IsBlankKeyFrame() ? 0 : 1) : f;
        return true;
    }
    if (o == d - 1) {
        *min = f - o;
        *max = nextReach();
        return true;
    }
    *min = f - o;
    *max = f + d - o - 2;
    // The range written for an inner frame has no effect on F5_FindDragLimits, which uses the
    // values only on a true result.
    return false;
}

// Intersects the limits of the selected layers, so the tightest layer decides. Layers where the
// frame is not an edge are passed over, and the result is false if no layer supplied a limit. A
// layer count of zero is treated as one.
bool TarvelTrackControl::F5_FindDragLimits(const CFrameSelection& selection, int* min, int* max) const
{
    *min = -16001;
    *max = 16001;
    CPicLayer* layer = selection.layer;
    for (int i = 0; i < std::max(1, selection.layerCount) && layer; ++i, layer = NextLayerOf(layer)) {
        int lo = 0, hi = 0;
        if (F5_CalcMinMaxFrame(layer, selection.firstFrame, &lo, &hi)) {
            *min = std::max(*min, lo);
            *max = std::min(*max, hi);
        }
    }
    return *min != -16001 && *max != 16001;
}

void TarvelTrackControl::F5_DoDragFrameSpanBased(const CFrameSelection& selection, int target, bool noScale, bool,
                                                 bool noAbsorb)
{
    if (!mView || !mPage || !selection.layer)
        return;
    // Only an edge within its limits moves: a target past them would leave
    // a keyframe of no frames or a duration below one.
    int lo = 0, hi = 0;
    if (!F5_FindDragLimits(selection, &lo, &hi) || target < lo || target > hi)
        return;
    CPicLayer* layer = selection.layer;
    const int b = selection.firstFrame;
    int o = 0;
    CPicFrame* k = layer->FindFrame(b, &o);
    if (!k)
        return;
    // The neighbours are looked up before anything is resized, since inserting a blank keyframe
    // would change what the previous or next span is.
    timelinestep::Run(mPage, timelinestep::kCommand, timelinestep::edit::kUndefinedEdit, [&] {
        const int d = k->GetDuration();
        CPicFrame* p = timelinestep::PreviousSpan(k);
        CPicFrame* n = timelinestep::NextSpan(k);
        // With d = 5 and a target of 2, a blank keyframe of 2 frames goes in front and k keeps 3,
        // so the layer's total length is unchanged.
        if (!p && b == 0 && d != 1) {
            // Frame 0 stays where it is: an empty keyframe fills up to the
            // target instead.
            const int frames = std::clamp(target, 0, d - 1);
            if (frames > 0) {
                InsertBlankBeside(k, frames, false);
                k->SetDuration(d - frames, !noScale && k->IsMotionObject());
            }
            return;
        }
        bool atStart = o == 0;
        bool atEnd = o == d - 1;
        // Both edges of a one-frame keyframe coincide, so the drag direction picks one: to the
        // right moves the end, to the left moves the start.
        if (d == 1) {
            atEnd = b < target;
            atStart = b >= target;
        }
        if (!atStart && !atEnd)
            return;
        const int delta = std::abs(target - b);
        if (delta == 0)
            return;
        // True when x and k are on the same layer with no gap between them, whichever comes first.
        // Positions are read at the time of the call, which for the neighbour is after k has been
        // resized.
        auto adjacent = [&](CPicFrame* x) {
            if (!x || x->Layer() != k->Layer())
                return false;
            CPicFrame* earlier = x->FrameNum() < k->FrameNum() ? x : k;
            CPicFrame* later = earlier == x ? k : x;
            return earlier->FrameNum() + earlier->GetDuration() == later->FrameNum();
        };
        // Only motion objects scale. Even with noScale set, y still scales when x is a motion
        // object touching k.
        auto scale = [&](CPicFrame* y, CPicFrame* x) {
            return y->IsMotionObject() && (!noScale || (x && x->IsMotionObject() && adjacent(x)));
        };
        // Decides whether a neighbour grows into the frames k gives up. Blank keyframes do so even
        // when noAbsorb is set; a motion object must touch k and noAbsorb must be off.
        auto absorb = [&](CPicFrame* x) {
            return (x->IsMotionObject() && adjacent(x) && !noAbsorb) || x->IsBlankKeyFrame();
        };
        // Zero frames left is reached only for blank neighbours, because the limits checked
        // earlier leave the others at least one.
        auto shrinkOrRemove = [&](CPicFrame* x, int by, bool scaled) {
            const int left = x->GetDuration() - by;
            if (left > 0)
                x->SetDuration(left, scaled);
            else
                x->Clear();
        };
        // The start moves right: a 5-frame keyframe at 10 dropped on 12 keeps 3 frames, and the 2
        // freed frames go to the previous keyframe or to a new blank one, so k's end stays put.
        if (atStart && b < target) {
            k->SetDuration(std::max(1, d - delta), scale(k, p));
            if (p) {
                if (absorb(p))
                    p->SetDuration(p->GetDuration() + delta, scale(p, p));
                else
                    InsertBlankBeside(k, delta, false);
            }
        } else if (atStart) {
            // The start moves left: k gains what the previous keyframe loses, so k's end stays
            // put.
            k->SetDuration(std::max(1, d + delta), scale(k, p));
            if (p)
                shrinkOrRemove(p, delta, scale(p, p));
        } else if (b < target) {
            k->SetDuration(std::max(1, d + delta), scale(k, n));
            if (n)
                shrinkOrRemove(n, delta, scale(n, n));
        } else {
            // The end moves left. When k is a motion object and the next keyframe has content but
            // isn't one, nothing fills the freed frames, and the layer's durations add up to delta
            // less.
            k->SetDuration(std::max(1, d - delta), scale(k, n));
            if (n) {
                if (absorb(n))
                    n->SetDuration(n->GetDuration() + delta, scale(n, n));
                else if (!(k->IsMotionObject() && !n->IsMotionObject()))
                    InsertBlankBeside(k, delta, true);
            }
        }
    });
}

// Reports the whole tween run around key, or just key's own frames if it isn't a tween. For null,
// first and length are left untouched, so callers must set them beforehand.
void TarvelTrackControl::SelectSpan(CPicFrame* key, int* first, int* length)
{
    if (!key)
        return;
    const int kind = key->GetSpanType();
    if (!IsTween(key)) {
        *first = key->FrameNum();
        *length = key->GetDuration();
        return;
    }
    const bool classic = kind == CPicFrame::kClassicTween;
    const bool shape = kind == CPicFrame::kShapeTween;
    CPicFrame* k = key;
    // Steps back to the earliest keyframe of the same tween kind, so the result is the same
    // whichever tween keyframe of the run was given.
    for (CPicFrame* p = timelinestep::PreviousSpan(k); p && p->GetSpanType() == kind; p = timelinestep::PreviousSpan(k))
        k = p;
    *first = k->FrameNum();
    int count = k->GetDuration();
    // The chain goes on while the next keyframe continues the tween; the
    // keyframe that ends it is included.
    for (CPicFrame* n = timelinestep::NextSpan(k); n && DurationsBelongToSpan(classic, shape, k, n);
         n = timelinestep::NextSpan(k)) {
        // Two classic tweens of 5 frames followed by a one-frame keyframe with content give a
        // length of 11. The closing keyframe has another type, so its frames are counted before
        // the loop stops.
        k = n;
        count += k->GetDuration();
        if (k->GetSpanType() != kind)
            break;
    }
    *length = count;
}

// A keyframe counts only if one selection item covers it from its first frame to its last; partial
// cover is not enough.
bool TarvelTrackControl::IsSpanSelected(CPicFrame* key) const
{
    if (!key)
        return false;
    for (const CFrameSelection& item : mSelection.GetItems()) {
        CPicLayer* layer = item.layer;
        for (int i = 0; i < std::max(1, item.layerCount) && layer; ++i, layer = NextLayerOf(layer)) {
            int frame = item.firstFrame;
            int left = item.frameCount;
            while (left > 0) {
                int o = 0;
                CPicFrame* k = layer->FindFrame(frame, &o);
                if (!k)
                    break;
                if (k == key && o == 0 && left >= k->GetDuration())
                    return true;
                // Moves on to the next keyframe. An item starting at 3 inside a keyframe on 0 to 4
                // steps 2 frames, so the next test is made at frame 5 with offset 0.
                const int step = k->GetDuration() - o;
                left -= step;
                frame += step;
            }
        }
    }
    return false;
}

// Collects the other layers' final spans that are to be resized along with the pressed one. It is
// all or nothing: one layer that doesn't qualify empties the map. Folders are skipped.
void TarvelTrackControl::FilterSpansToResize(CPicLayer* layer, int frame)
{
    mResizeSpans.clear();
    if (!layer || frame != layer->GetNumFrames() - 1 || mSelection.GetCount() < 2)
        return;
    CPicFrame* pressed = layer->FindFrame(frame);
    if (!pressed || !IsSpanSelected(pressed))
        return;
    const int duration = pressed->GetDuration();
    for (const CFrameSelection& item : mSelection.GetItems()) {
        CPicLayer* l = item.layer;
        for (int i = 0; i < std::max(1, item.layerCount) && l; ++i, l = NextLayerOf(l)) {
            if (l->IsFolder())
                continue;
            CPicFrame* k = l->FindFrame(item.firstFrame);
            // The item must cover exactly one motion object that ends with its layer and is as
            // long as the pressed one.
            const bool qualifies = k && k->IsMotionObject() && k->FrameNum() == item.firstFrame &&
                                   IsSpanSelected(k) && item.firstFrame + item.frameCount == l->GetNumFrames() &&
                                   item.frameCount == duration;
            if (!qualifies) {
                mResizeSpans.clear();
                return;
            }
            if (l != layer)
                mResizeSpans[l] = item.firstFrame;
        }
    }
    // The null key holds the pressed layer's frame count at this moment. ResizeSelectedSpans needs
    // it to work out the shift, and does nothing if it is missing.
    if (!mResizeSpans.empty())
        mResizeSpans[nullptr] = layer->GetNumFrames();
    else
        mResizeSpans.clear();
}

// Moves the end of each collected span, either to the same frame or by the same number of frames
// as the pressed one. The pressed layer is not in the map, so its own span is not resized here.
void TarvelTrackControl::ResizeSelectedSpans(int frame, bool sameEnd)
{
    const auto pressed = mResizeSpans.find(nullptr);
    if (pressed == mResizeSpans.end())
        return;
    const int pressedCount = pressed->second;
    // A copy: each move may tell the control about changed frames.
    const std::map<CPicLayer*, int32_t> spans = mResizeSpans;
    for (const auto& [layer, first] : spans) {
        if (!layer)
            continue;
        const int last = layer->GetNumFrames() - 1;
        // If the pressed layer had 40 frames and is dropped on 45, its last frame moves from 39 by
        // 6; a layer of 30 frames then ends at 35 instead of 29. The lower bound of first keeps
        // one frame of the span.
        const int end = sameEnd ? std::max(first, frame) : std::max(first, frame + layer->GetNumFrames() - pressedCount);
        if (end == last)
            continue;
        F5_DoDragFrameSpanBased(CFrameSelection(layer, last, 1), end, false, false, false);
    }
}

bool TarvelTrackControl::SpanDropChangesDuration(CPicFrame* key)
{
    auto tweened = [](CPicFrame* k) {
        return k && (k->GetSpanType() == CPicFrame::kClassicTween || k->GetSpanType() == CPicFrame::kShapeTween);
    };
    return key && (tweened(key) || tweened(timelinestep::NextSpan(key)) || tweened(timelinestep::PreviousSpan(key)));
}

// Unlike the span-based drag, this works on every selected layer, never scales, and lets the
// neighbour take or give the frames whatever it contains. With insertKey set, it makes a keyframe
// at the target and resizes nothing.
void TarvelTrackControl::F5_DoDragFrameChangeDuration(const CFrameSelection& selection, int target, bool insertKey)
{
    if (!mView || !mPage || !selection.layer)
        return;
    CPicPage* page = mView->PageObj();
    if (insertKey) {
        if (!page || target < 0)
            return;
        timelinestep::Run(mPage, timelinestep::kCommand, timelinestep::edit::kUndefinedEdit, [&] {
            CFrameSelection copy = selection;
            copy.firstFrame = target;
            copy.frameCount = 1;
            page->MakeNewKeyFrame(&copy, target, true, false);
        });
        return;
    }
    // As for a moved span: an edge beyond its limits would leave a keyframe
    // of no frames or a duration below one.
    int lo = 0, hi = 0;
    if (!F5_FindDragLimits(selection, &lo, &hi) || target < lo || target > hi)
        return;
    const int b = selection.firstFrame;
    // Positive when dragging left, negative when dragging right; the signed additions below depend
    // on this.
    const int delta = b - target;
    if (delta == 0)
        return;
    // A negative amount makes the keyframe longer, so the same helper serves both directions.
    auto shrinkOrRemove = [](CPicFrame* x, int by) {
        const int left = x->GetDuration() - by;
        if (left > 0)
            x->SetDuration(left, false);
        else
            x->Clear();
    };
    auto tween = [](CPicFrame* k) { return k ? k->GetSpanType() : 0; };
    timelinestep::Run(mPage, timelinestep::kCommand, timelinestep::edit::kUndefinedEdit, [&] {
        CPicLayer* layer = selection.layer;
        for (int i = 0; i < std::max(1, selection.layerCount) && layer; ++i, layer = NextLayerOf(layer)) {
            int o = 0;
            CPicFrame* k = layer->FindFrame(b, &o);
            if (!k)
                continue;
            const int d = k->GetDuration();
            CPicFrame* p = timelinestep::PreviousSpan(k);
            CPicFrame* n = timelinestep::NextSpan(k);
            if (!p && b == 0 && d != 1) {
                // Frame 0 stays: an empty keyframe fills up to the target.
                if (target > 0 && target < d) {
                    InsertBlankBeside(k, target, false);
                    k->SetDuration(d - target, false);
                }
                continue;
            }
            // A one-frame keyframe is treated as a start when dragged left and as an end when
            // dragged right. On layers where b is an inner frame, both flags are false and nothing
            // changes.
            const bool fromStart = p && (d == 1 ? delta > 0 : o == 0);
            const bool fromEnd = d == 1 ? delta < 0 : o == d - 1;
            const bool prevTween = p && ((k->CanShapeTween() && tween(p) == CPicFrame::kShapeTween) ||
                                         (k->CanMotionTween() && tween(p) == CPicFrame::kClassicTween));
            const bool ownTween = tween(k) == CPicFrame::kClassicTween || tween(k) == CPicFrame::kShapeTween;
            // A last one-frame keyframe that ends a tween moves as a whole.
            const bool special = d == 1 && !n && (prevTween || ownTween);
            // With 5 frames before a 4-frame keyframe at 5, a drop on 3 gives delta 2: k grows to
            // 6 and the previous one shrinks to 3. A drop on 7 gives 2 and 7.
            if (fromStart) {
                if (!special)
                    k->SetDuration(d + delta, false);
                if (p)
                    shrinkOrRemove(p, delta);
            } else if (fromEnd) {
                if (!special) {
                    k->SetDuration(d - delta, false);
                    if (n)
                        shrinkOrRemove(n, -delta);
                } else if (p) {
                    // Delta is negative here, so the previous keyframe grows: 10 frames followed
                    // by a one-frame keyframe at 10, dropped on 14, become 14 frames with k still
                    // one frame long.
                    shrinkOrRemove(p, delta);
                } else {
                    k->SetDuration(d - delta, false);
                }
            }
        }
    });
}

// Uses the same DoDurationChange test as the drag rules, so the duration cursor takes precedence
// over the selection cursors. Zero stands for the standard cursor in UI_DoCursor.
unsigned TarvelTrackControl::CursorAt(TPoint p, uint8_t modifiers)
{
    const bool shift = (modifiers & nubraui::ui::kModShift) != 0;
    const bool command = (modifiers & nubraui::ui::kModCommand) != 0;
    const bool option = (modifiers & nubraui::ui::kModOption) != 0;
    const bool inSelection = F4_SelectionHitTest(p);
    TCHitTestInfo info;
    info.mode = TCHitTestInfo::kFull;
    HitTest(p, &info);
    if (inSelection || info.hitKind == TCHitTestInfo::kFrame) {
        int offset = 0;
        CPicFrame* key = info.layer ? info.layer->FindFrame(info.frame, &offset) : nullptr;
        // Without a keyframe the duration is 0 and both edge flags are forced to false, so the
        // unset offset can't pass for a start.
        const int d = key ? key->GetDuration() : 0;
        if (DoDurationChange(key, d, shift, command, option, key && offset == d - 1, key && offset == 0))
            return 118;
        return inSelection && !shift ? 116 : 119;
    }
    if (info.hitKind == TCHitTestInfo::kSplitter)
        return 120;
    if (info.hitKind == TCHitTestInfo::kLayerStatus)
        return info.hitPart == TCHitTestInfo::kResizeGrip ? 120 : 0;
    if (info.hitKind == TCHitTestInfo::kHeader && !command &&
        (info.hitPart == TCHitTestInfo::kOnionStart || info.hitPart == TCHitTestInfo::kOnionEnd))
        return 121;
    return 0;
}

bool TarvelTrackControl::UI_DoCursor(nubraui::ui::UI_Node*, TPoint point, uint8_t modifiers)
{
    if (!mView || !mPage)
        return false;
    const unsigned id = CursorAt(point, modifiers);
    if (id == 0)
        ks::Cursor::SetStandardCursor(0);
    else
        ks::Cursor::SetCursor(id);
    return true;
}

} // namespace tarvel
