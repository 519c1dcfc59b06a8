#include "ObjectStore/MotionTransform.h"

namespace {

MotionTransform& DefaultMotionTransform()
{
    static MotionTransform none;
    return none;
}

MotionTransform* g_motionTransform = nullptr;

} // namespace

MotionTransform& GetMotionTransform()
{
    return g_motionTransform ? *g_motionTransform : DefaultMotionTransform();
}

MotionTransform* SetMotionTransform(MotionTransform* motion)
{
    MotionTransform* previous = g_motionTransform;
    g_motionTransform = motion;
    return previous;
}
