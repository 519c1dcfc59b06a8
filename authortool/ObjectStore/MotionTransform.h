// What a stage object in a motion tween span asks of the tween: the tween
// takes the transforms that tools apply to its target object, and gives the
// target's matrix at a frame. The answers come from the span's motion
// (CPicFrame); tests may install an implementation of their own.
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
    virtual bool IsApplyingMotionObjectTransform(CPicFrame* span);
    // Hands `m` to the tween of `span` (with `pre`, before the target's
    // matrix); true when the tween took it (`target` is the span's target
    // and the span has a motion).
    virtual bool ApplyTransformToMotionObject(CPicFrame* span, CPicObj* target, MATRIX* m, bool pre);
    // The target's matrix at `frameOffset` into its span (at the current
    // frame when `current`); false when the tween gives none.
    virtual bool GetAnimationXFormMatrix(CPicObj* target, MATRIX* out, unsigned frameOffset, bool current);
    // The motion of `span` animates 3D properties.
    virtual bool Has3DMotionProperties(CPicFrame* span);
};

// The installed implementation (the one above until another is set).
MotionTransform& GetMotionTransform();
// Installs `motion` (null: the default); answers the previous one.
MotionTransform* SetMotionTransform(MotionTransform* motion);

// The matrix `object` is shown with at `frame` of its timeline: at an
// in-between of the classic tween its keyframe starts (the tween's key
// object, the tween whole), its own matrix carried on by the tween's
// in-between record; anywhere else its own matrix.
MATRIX ClassicTweenMatrixAt(CPicObj* object, int frame);
