/*
 * Gives the timeline one replaceable object for asking about and changing the motion of a frame
 * span. The methods accept a null span or object, answering false, null or a zero point, or doing
 * nothing, and pass the real work on to the span, its animation core or the object. Callers get
 * the current instance from GetFrameMotion, and SetFrameMotion swaps in another.
 */
#include "Timeline/FrameMotion.h"

#include "AnimationCore/src/kesto_authoring/KestoAnimationCore.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicObj.h"
#include "ObjectStore/ThreeDInstance.h"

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
    // Without an animation core xml is left untouched; on the other paths it is overwritten, even
    // when the result is false.
    if (!motion)
        return false;
    if (!name || name->IsEmpty()) {
        xml = span->GetMotionObjectXML();
        return !xml.IsEmpty();
    }
    // The description under the preset's name; the span keeps its own.
    const std::u16string own = motion->GetName();
    // The description takes its name from the motion itself, so the name is swapped for the call.
    // It is put back before the result is looked at, so a failed description also leaves the
    // span's own name in place.
    motion->SetName(std::u16string(name->GetString()));
    std::u16string text;
    const bool made = motion->GetXmlDescription(text);
    motion->SetName(own);
    xml = CString(text.c_str());
    return made && !xml.IsEmpty();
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
    // One shared bit is enough: visible groups 5 and group 4 give 4, which is true, while group 2
    // gives 0.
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
    return span && span->GetAllMotionPathKeyframesRovingStatus(roving);
}

namespace {
FrameMotion s_default;
FrameMotion* s_installed = &s_default;
} // namespace

FrameMotion& GetFrameMotion()
{
    return *s_installed;
}

// The caller keeps ownership, so the object must outlive its installation. Null brings back the
// default.
FrameMotion* SetFrameMotion(FrameMotion* motion)
{
    FrameMotion* previous = s_installed;
    s_installed = motion ? motion : &s_default;
    // The default is reported as null, so passing the result back in restores the earlier state in
    // either case.
    return previous == &s_default ? nullptr : previous;
}

} // namespace kestopro
