#include "ObjectStore/MotionObjectFrameData.h"

#include <chrono>

#include "AnimationCore/src/kesto_authoring/KestoAnimationCore.h"

std::uint64_t CKestoAnimationCoreHost::GetTimeStamp()
{
    // A steady clock does not jump when the system time is changed.
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

CMotionObjectFrameData::CMotionObjectFrameData() = default;

CMotionObjectFrameData::~CMotionObjectFrameData()
{
    // Explicit resets are needed because reverse declaration order would destroy the host before
    // the motion.
    pathShape.reset();
    motion.reset();
    host.reset();
}
