/*
 * Answers questions about motion tween spans and edits them, mostly by passing the call to the
 * span after a null check, so a null span reads as false or null and is left alone by edits.
 * Callers reach the object through GetFrameMotion, and SetFrameMotion can put another in its
 * place. The two property keyframe edits start from a timeline selection instead: a shared walk
 * finds the tween spans under each item, saves their undo state, and hands over frame ranges
 * relative to each span's start.
 */
#include "FrameMotion/FrameMotion.h"

#include "AnimationCore/src/kesto_authoring/KestoAnimationCore.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicObj.h"
#include "ObjectStore/ThreeDInstance.h"

#include <algorithm>

#include "ObjectStore/PicPage.h"
#include "FrameMotion/TimelineStep_p.h"

namespace kestopro {

bool FrameMotion::IsMotionObject(CPicFrame* span, bool strict)
{
    return span && span->IsMotionObject(strict);
}

bool FrameMotion::HasMotionTargetObject(CPicFrame* span)
{
    return span && span->HasMotionTargetObject();
}

CPicObj* FrameMotion::GetMotionTargetObject(CPicFrame* span)
{
    return span ? span->GetMotionTargetObject() : nullptr;
}

bool FrameMotion::Has3DMotionProperties(CPicFrame* span)
{
    // A span without an animation core has no 3D properties, so both pointers are tested.
    KestoMotion::CKestoAnimationCore* motion = span ? span->GetAnimationCore() : nullptr;
    return motion && motion->Has3DProperties();
}

void FrameMotion::ConvertMotionObject3Dto2D(CPicFrame* span)
{
    if (span)
        span->ConvertMotionObject3Dto2D(true);
}

void FrameMotion::ConvertMotionObject2Dto3D(CPicFrame* span)
{
    if (span)
        span->ConvertMotionObject2Dto3D(true);
}

bool FrameMotion::HasColorChanges(CPicFrame* span)
{
    return span && span->HasColorChanges();
}

bool FrameMotion::HasFilterProperties(CPicFrame* span)
{
    return span && span->HasFilterProperties();
}

void FrameMotion::RecalculateMotionObjectFrames(CPicFrame* span)
{
    if (span)
        span->RecalculateMotionObjectFrames(true);
}

bool FrameMotion::GetMotionObjectXML(CPicFrame* span, CString& xml, const CString* name)
{
    KestoMotion::CKestoAnimationCore* motion = span ? span->GetAnimationCore() : nullptr;
    if (!motion)
        return false;
    // The span fills `xml` first and the emptiness test then reads it, so success with empty text
    // still returns false. A null `name` is passed on as null.
    return span->GetMotionObjectXML(xml, name ? name->GetString() : nullptr) && !xml.IsEmpty();
}

bool FrameMotion::Has3DPlacement(CPicObj* object)
{
    ThreeDInstance* placement = object ? object->GetThreeDInstance() : nullptr;
    return placement && placement->HasMatrix3DImpl();
}

SPOINT FrameMotion::GetCenter(CPicObj* object)
{
    // A null object gives (0, 0), which a caller cannot tell from an object centred there.
    SPOINT center{0, 0};
    if (object)
        object->GetCenter(&center);
    return center;
}

// Motion path
bool FrameMotion::HasAMotionPath(CPicFrame* span)
{
    return span && span->HasAMotionPath();
}

void FrameMotion::ReverseMotionPath(CPicFrame* span)
{
    if (span)
        span->ReverseMotionPath();
}

bool FrameMotion::GetKeyframesVisible(CPicFrame* span, uint32_t group)
{
    // One visible group of those asked for is enough: asking for bits 3 when only bit 1 is visible
    // gives true, and a `group` of 0 gives false.
    return span && span->GetMotionData() && (span->GetVisibleAnimationKeyframes() & group) != 0;
}

void FrameMotion::SetKeyframesVisible(CPicFrame* span, uint32_t group, bool on)
{
    if (span)
        span->SetKeyframeGroupsVisible(group, on);
}

void FrameMotion::SetMotionPathKeyframesRovingStatus(CPicFrame* span, bool roving)
{
    if (span)
        span->SetMotionPathKeyframesRovingStatus(roving);
}

bool FrameMotion::GetAllMotionPathKeyframesRovingStatus(CPicFrame* span, bool roving)
{
    // A null span gives false for either value of `roving`, so false does not mean that the
    // keyframes have the opposite status.
    return span && span->GetAllMotionPathKeyframesRovingStatus(roving);
}

namespace {
FrameMotion s_default;
// Never null, which lets GetFrameMotion dereference it unchecked.
FrameMotion* s_installed = &s_default;
} // namespace

FrameMotion& GetFrameMotion()
{
    return *s_installed;
}

// Null puts the default back, and null is returned when the default was in place, so passing the
// result to a later call restores the earlier state. Only the pointer is kept: the caller keeps
// ownership, and the object must outlive its installation.
FrameMotion* SetFrameMotion(FrameMotion* motion)
{
    FrameMotion* previous = s_installed;
    s_installed = motion ? motion : &s_default;
    return previous == &s_default ? nullptr : previous;
}

// ----- Span edits: the span's own operations.

void FrameMotion::ConvertMotionObjectToFrameByFrameAnimation(CPicFrame* span)
{
    if (span)
        span->ConvertMotionObjectToFrameByFrameAnimation();
}

void FrameMotion::PasteMotionProperties(CPicFrame* span, const CString& xml, uint32_t sourceOffset,
    uint32_t sourceCount, bool is3D, const SPOINT3D& center3D, const SPOINT& center2D, uint32_t targetOffset,
    uint32_t targetCount, uint32_t mask)
{
    if (span)
        span->PasteMotionProperties(xml, sourceOffset, sourceCount, is3D, center3D, center2D, targetOffset,
            targetCount, mask);
}

void FrameMotion::SplitMotionObject(CPicFrame* span, int frame)
{
    // `frame` is a timeline frame, and a split needs at least one frame before it: for a span
    // starting at 10, frame 10 does nothing and 11 is passed on.
    if (span && frame > span->FrameNum())
        span->SplitMotionObject(static_cast<unsigned>(frame), false);
}

bool FrameMotion::JoinToNextMotion(CPicFrame* span, bool& shown)
{
    if (!span)
        return false;
    // `shown` goes in and comes back through a signed char, the type the span's call takes; it is
    // separate from the returned result and stays unchanged for a null span.
    signed char reported = shown ? 1 : 0;
    const bool first = span->JoinToNextMotion(reported);
    shown = reported != 0;
    return first;
}

void FrameMotion::ReverseMotionObject(CPicFrame* span)
{
    if (span)
        span->ReverseMotionObject();
}

void FrameMotion::MoveAllMotionPropertyKeyframes(CPicFrame* span, int first, int last, int delta, bool move)
{
    if (span)
        span->MoveAllMotionPropertyKeyframes(first, last, delta, move);
}

namespace {

// The motion tween spans under each item of the selection, each with its
// undo state saved, and the relative frames of the item inside it (`whole`:
// the item is exactly the span). With `lengthen`, a layer whose last
// keyframe is a motion tween span ending before the item is lengthened to
// the item's end first.
template <class Visit>
void ForEachSelectedMotionSpan(CFrameSelectionList* sel, bool lengthen, Visit visit)
{
    if (!sel)
        return;
    CFrameSelection item;
    for (int i = 0; sel->GetItem(i, &item); ++i) {
        const int first = item.firstFrame;
        // Inclusive, with an empty item counted as one frame: first 5 and count 3 end at 7, count
        // 0 at 5.
        const int last = first + std::max(1, item.frameCount) - 1;
        timelinestep::ForEachItemLayer(item, [&](CPicLayer* layer) {
            CPicFrame* span = layer->FindFrame(first);
            if (!span && lengthen) {
                CPicObj* tail = layer->GetLastChild();
                CPicFrame* lastSpan = tail ? tail->GetCPicFramePtr() : nullptr;
                // Leaves only this layer; the walk goes on with the item's other layers.
                if (!lastSpan || !lastSpan->IsMotionObject(true) || lastSpan->FrameNum() > last)
                    return;
                span = lastSpan;
            }
            // The step to the next span reads `span` after the visit, so a visitor must not delete
            // it.
            for (; span && span->FrameNum() <= last; span = timelinestep::NextSpan(span)) {
                if (!span->IsMotionObject(true))
                    continue;
                // Has to come before SetDuration and the visit, or undo would restore an already
                // changed span.
                span->SaveUndo();
                const int start = span->FrameNum();
                // Only a layer's last span grows, so no later span is in the way. A span on frames
                // 0 to 9 under an item on 15 to 19 gets duration 20, and the visitor receives
                // first 15, count 5.
                if (lengthen && !timelinestep::NextSpan(span) && start + span->GetDuration() - 1 < last)
                    span->SetDuration(last - start + 1);
                // Compared after any lengthening: an item of 20 frames at the start of a 10-frame
                // last span counts as whole once the span has grown to 20.
                const bool whole = start == first && item.frameCount == span->GetDuration();
                const int from = std::max(first, start);
                const int to = std::min(last, start + span->GetDuration() - 1);
                // Clipping a span on 10 to 19 to an item on 5 to 14 gives first 0, count 5. The
                // test keeps an empty overlap from becoming a zero or wrapped unsigned count.
                if (to >= from)
                    visit(span, static_cast<unsigned>(from - start), static_cast<unsigned>(to - from + 1), whole);
            }
        });
    }
}

} // namespace

void FrameMotion::InsertPropertyKeyframe(CPicPage*, CFrameSelectionList* sel, uint32_t mask)
{
    ForEachSelectedMotionSpan(sel, true, [&](CPicFrame* span, unsigned first, unsigned count, bool whole) {
        // A whole span selected stands for the frame at the playhead.
        if (whole)
            span->InsertKeyframeOnMotionProperty(0, 0, true, mask);
        else
            span->InsertKeyframeOnMotionProperty(first, count, false, mask);
    });
}

void FrameMotion::ClearPropertyKeyframe(CPicPage*, CFrameSelectionList* sel, uint32_t mask)
{
    // No lengthening here, as frames beyond the span hold no keyframes to remove. The whole-span
    // flag is ignored too, so selecting a complete span clears the masked properties over all its
    // frames, not at one frame as when inserting.
    ForEachSelectedMotionSpan(sel, false, [&](CPicFrame* span, unsigned first, unsigned count, bool) {
        span->RemoveKeyframeFromMotionProperty(first, count, false, mask);
    });
}

} // namespace kestopro
