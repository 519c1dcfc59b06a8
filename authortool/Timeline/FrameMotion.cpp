#include "Timeline/FrameMotion.h"

#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicObj.h"
#include "ObjectStore/ThreeDInstance.h"

namespace kestopro {

bool FrameMotion::IsMotionObject(CPicFrame* span, bool strict)
{
    // Without the motion tween subsystem no span has a motion.
    (void)span;
    (void)strict;
    return false;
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

} // namespace kestopro
