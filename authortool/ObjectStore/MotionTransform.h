// What a stage object in a motion tween span asks of the tween: the tween
// takes the transforms that tools apply to its target object, and gives the
// target's matrix at a frame. The motion tween subsystem installs its
// implementation; until it does, the default one takes nothing (the object
// transforms itself) and gives no matrix (the object's own one counts).
#pragma once

#include "playerengine/Geometry.h"

class CPicFrame;
class CPicObj;

class MotionTransform
{
public:
    virtual ~MotionTransform() = default;

    // True while the tween of `span` applies a transform to its target, so
    // that the target's own transform must run.
    virtual bool IsApplyingMotionObjectTransform(CPicFrame* /*span*/) { return false; }
    // Hands `m` to the tween of `span` (with `pre`, before the target's
    // matrix); true when the tween took it.
    virtual bool ApplyTransformToMotionObject(CPicFrame* /*span*/, CPicObj* /*target*/, MATRIX* /*m*/,
                                              bool /*pre*/)
    {
        return false;
    }
    // The target's matrix at `frameOffset` into its span (at the current
    // frame when `current`); false when the tween gives none.
    virtual bool GetAnimationXFormMatrix(CPicObj* /*target*/, MATRIX* /*out*/, unsigned /*frameOffset*/,
                                         bool /*current*/)
    {
        return false;
    }
    // The motion of `span` animates 3D properties.
    virtual bool Has3DMotionProperties(CPicFrame* /*span*/) { return false; }
};

// The installed implementation (the default one until another is set).
MotionTransform& GetMotionTransform();
// Installs `motion` (null: the default); answers the previous one.
MotionTransform* SetMotionTransform(MotionTransform* motion);
