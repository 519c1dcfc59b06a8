// What the motion path's building and editing share: the motion's path
// points as the path shape sees them (2D: pixels relative to the target's
// centre; 3D: projected stage pixels), the matching tolerance and the path
// stroke.
#pragma once

#include <cstdint>

#include "AnimationCore/src/kesto_authoring/KestoAnimationCore.h"
#include "Geometry/ShapeStyle.h"
#include "playerengine/Geometry.h"

class CPicFrame;
class CPicObj;

namespace motionpath {

using KestoMotion::CKestoAnimationCore;
using KestoMotion::Kesto2DPathPoint;

// Two path point coordinates match when they differ by less than this (pixels).
inline constexpr double kPointTolerance = 0.75;
// Two curve ends connect when they differ by at most this in x and y (twips).
inline constexpr SCOORD kConnectTolerance = 20;

// Whether the span's path is read in 3D: the motion has 3D properties and
// the target a 3D placement.
bool PathIs3D(CKestoAnimationCore* motion, CPicObj* target);
// The motion's path point `index` as the path shape sees it; false when the
// motion cannot give it.
bool ReadMotionPoint(CKestoAnimationCore* motion, CPicObj* target, unsigned index, Kesto2DPathPoint& out);
// The same point in stage pixels (2D: with the target's centre added).
bool ReadMotionPointOnStage(CKestoAnimationCore* motion, CPicObj* target, unsigned index, Kesto2DPathPoint& out);
bool PointsMatch(const Kesto2DPathPoint& a, const Kesto2DPathPoint& b);
bool AnchorsMatch(const Kesto2DPathPoint& a, const Kesto2DPathPoint& b);
// The path's stroke: solid, one twip, in the layer colour (0xAARRGGBB,
// alpha ignored) with the alpha given.
SHAPE_LINE PathStroke(uint32_t layerColor, uint8_t alpha);
// The layer colour of the frame's layer (0 without a layer).
uint32_t FrameLayerColor(CPicFrame* frame);
// The keyframe byte of an in-between record at motion time `t`: bit 0 a
// keyframe of one of the shown property groups `shownGroups`, bit 1 a
// position keyframe.
inline uint8_t KeyframeBitsAt(CKestoAnimationCore* motion, uint32_t shownGroups,
                              const AnimationCore::Utilities::CRationalTime& t)
{
    uint8_t bits = 0;
    if (motion->PropertiesHaveKeyframeAtTime(shownGroups, t))
        bits |= 1;
    if (motion->PropertiesHaveKeyframeAtTime(KestoMotion::kMotionGroupPosition, t))
        bits |= 2;
    return bits;
}

} // namespace motionpath
