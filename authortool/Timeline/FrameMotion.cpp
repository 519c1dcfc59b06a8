#include "Timeline/FrameMotion.h"

#include "AnimationCore/src/kesto_authoring/KestoAnimationCore.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicObj.h"
#include "ObjectStore/ThreeDInstance.h"

#include <algorithm>

#include "ObjectStore/PicPage.h"
#include "Timeline/TimelineStep_p.h"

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
    KestoMotion::CKestoAnimationCore* motion = span ? span->GetAnimationCore() : nullptr;
    return motion && motion->Has3DProperties();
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
    return span->GetMotionObjectXML(xml, name ? name->GetString() : nullptr) && !xml.IsEmpty();
}

bool FrameMotion::Has3DPlacement(CPicObj* object)
{
    ThreeDInstance* placement = object ? object->GetThreeDInstance() : nullptr;
    return placement && placement->HasMatrix3DImpl();
}

SPOINT FrameMotion::GetCenter(CPicObj* object)
{
    SPOINT center{0, 0};
    if (object)
        object->GetCenter(&center);
    return center;
}

namespace {
FrameMotion s_default;
FrameMotion* s_installed = &s_default;
} // namespace

FrameMotion& GetFrameMotion()
{
    return *s_installed;
}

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
    if (span && frame > span->FrameNum())
        span->SplitMotionObject(static_cast<unsigned>(frame), false);
}

bool FrameMotion::JoinToNextMotion(CPicFrame* span, bool& shown)
{
    if (!span)
        return false;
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

// Each motion tween span under the selection (the page's current layer at
// the playhead without one), with the relative frames the selection covers
// in it.
template <class Visit>
void ForEachSelectedMotionSpan(CPicPage* page, CFrameSelectionList* sel, Visit visit)
{
    if (!sel) {
        CPicLayer* layer = page ? page->GetCurrentLayer() : nullptr;
        CPicFrame* span = layer ? layer->FindFrame(page->GetCurrentFrame()) : nullptr;
        if (span && span->IsMotionObject(true))
            visit(span, 0u, 1u, true);
        return;
    }
    CFrameSelection item;
    for (int i = 0; sel->GetItem(i, &item); ++i)
        timelinestep::ForEachItemLayer(item, [&](CPicLayer* layer) {
            CPicFrame* span = layer->FindFrame(item.firstFrame);
            if (!span || !span->IsMotionObject(true))
                return;
            const int relative = item.firstFrame - span->FrameNum();
            const int count = std::min(std::max(1, item.frameCount), span->GetDuration() - relative);
            visit(span, static_cast<unsigned>(relative), static_cast<unsigned>(count), false);
        });
}

} // namespace

void FrameMotion::InsertPropertyKeyframe(CPicPage* page, CFrameSelectionList* sel, uint32_t mask)
{
    ForEachSelectedMotionSpan(page, sel, [&](CPicFrame* span, unsigned first, unsigned count, bool atPlayhead) {
        span->InsertKeyframeOnMotionProperty(first, count, atPlayhead, mask);
    });
}

void FrameMotion::ClearPropertyKeyframe(CPicPage* page, CFrameSelectionList* sel, uint32_t mask)
{
    ForEachSelectedMotionSpan(page, sel, [&](CPicFrame* span, unsigned first, unsigned count, bool atPlayhead) {
        span->RemoveKeyframeFromMotionProperty(first, count, atPlayhead, mask);
    });
}

} // namespace kestopro
