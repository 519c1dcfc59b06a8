// Stand-in for what the motion tweens do inside a keyframe: whether a
// keyframe can take a motion, and making or applying one. Motion objects
// come with the motion tween subsystem, which replaces this header's
// content; until then no keyframe gets a motion.
#pragma once

class CFrameSelection;
class CPicFrame;
class ITextBehavior;

namespace motionobject {

inline bool CanApplyMotionObject(CPicFrame*, bool /*checkContent*/, ITextBehavior*)
{
    return true;
}

// Whether a motion was made; `frames` and `newSpan` as the motion sets them.
inline bool CreateNewMotionObject(CPicFrame*, const char16_t* /*name*/, int& /*frames*/, CFrameSelection& /*newSpan*/)
{
    return false;
}

// Whether a motion was applied; `propertiesRemoved` tells whether
// properties the objects cannot take were dropped.
inline bool ApplyMotionObject(CPicFrame*, const char16_t* /*motionXml*/, bool* propertiesRemoved)
{
    if (propertiesRemoved)
        *propertiesRemoved = false;
    return false;
}

} // namespace motionobject
