// The motion data a keyframe owns while it is a motion tween span: the span's
// motion (the keyframed properties its target follows), the motion's host,
// the guard flags of the operations that evaluate and edit the motion and the
// cached shape of the motion path. (The shown keyframe groups and the tween
// instance name are the keyframe's own, stored with it.)
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "AnimationCore/src/core/AnimationCore.h"
#include "ObjectStore/PicShape.h"

namespace KestoMotion {
class CKestoAnimationCore;
}

// Gives a motion its time stamps: a millisecond tick count.
class CKestoAnimationCoreHost final : public AnimationCore::Core::AnimationCoreHost
{
public:
    std::uint64_t GetTimeStamp() override;
};

class CMotionObjectFrameData
{
public:
    CMotionObjectFrameData();
    // Deletes the path shape, the motion and then its host.
    ~CMotionObjectFrameData();
    CMotionObjectFrameData(const CMotionObjectFrameData&) = delete;
    CMotionObjectFrameData& operator=(const CMotionObjectFrameData&) = delete;

    // Pending notification bits.
    enum : uint8_t {
        kPropertyAddedOrRemoved = 1,
        kKeyframeChanged = 2,
    };

    std::unique_ptr<KestoMotion::CKestoAnimationCore> motion;
    std::unique_ptr<CKestoAnimationCoreHost> host;
    bool applyingTransform = false;
    bool applyingColorTransform = false;
    bool applying3DTransform = false;
    bool recalculating = false;
    bool calculating = false;
    bool filterChangeGuard = false;
    bool ignoreColorTransformCalls = false;
    bool nextTransformForNewTarget = false;
    bool transformPointPending = false;
    bool partialRecalculation = false;
    bool invalidatingPathShape = false;
    uint8_t pendingNotifications = 0;
    // The path as a stage shape, drawn in the layer colour; rebuilt on demand.
    std::unique_ptr<CPicShape> pathShape;
    bool refreshPath = false;
    // The motion description that was last refused, so that a stored
    // description that does not parse is not read again and again.
    bool descriptionRefused = false;
    // Motion path shape: the last order of the path shape's curves (1-based
    // indices, negative for a curve run backwards); null until computed.
    std::unique_ptr<std::vector<int32_t>> curveOrder;
};
