// Stand-ins for the tween data a keyframe owns: the in-between data of a
// tweened span and the motion data of a motion tween span (the custom ease
// curves of a classic tween are in CustomEase.h). The tween subsystem replaces this header's content
// with the real classes; the keyframe only allocates and frees them as its
// span type changes.
#pragma once

#include <cstdint>
#include <memory>

#include "ObjectStore/PicShape.h"
#include "ObjectStore/standin/CustomEase.h"
#include "mivrel/String.h"

// The in-between data of a tweened span, one record per frame.
class CBetweenInfoCollection
{
};

// The motion data of a motion tween span: a flags word, the tween instance
// name and the cached shape of its motion path, drawn in the layer colour
// and rebuilt on demand (the motion object comes with the motion tween
// itself).
struct CPicFrameMotionData
{
    uint32_t flags = 0;
    CString instanceName;
    std::unique_ptr<CPicShape> pathShape;
};
