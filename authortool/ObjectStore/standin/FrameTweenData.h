// Stand-in for the motion data a keyframe owns while it is a motion tween
// span. The motion tween subsystem replaces this header's content with the
// real class; the keyframe only allocates and frees it as its span type
// changes. (The in-between records are in ObjectStore/BetweenInfo.h, the
// custom ease curves in Dialogs/CustomEase.h.)
#pragma once

#include <cstdint>
#include <memory>

#include "ObjectStore/PicShape.h"
#include "mivrel/String.h"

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
