// Classic tween in-betweening: the motion guide path and the fixed-point
// rules the in-between calculation (CPicFrame::CalcMotionBetween) uses.
//
// Units: MATRIX terms, scales and ease fractions are 16.16 (65536 = 1.0);
// angles are 16.16 degrees (360 degrees = 0x1680000); stage positions are
// twips; guide shapes and motion paths are in shape units (twips << 8).
#pragma once

#include <cstdint>
#include <vector>

#include "Geometry/Path.h"
#include "playerengine/Geometry.h"

struct SHAPE;
struct SHAPE_EDGE;

// Guide edges and points on them are searched within this distance of the
// keyframes' centre points: 80 twips (4 pixels), shape units.
inline constexpr SCOORD kGuideSearchRadius = 20480;

// The motion path of one computation: the guide shape (null for a straight
// path), the start and end points (shape units), the guide edges nearest
// them, the path and its length.
struct MotionPath
{
    SHAPE* guideShape = nullptr;
    SPOINT startPoint{0, 0};
    SPOINT endPoint{0, 0};
    SHAPE_EDGE* startEdge = nullptr;
    SHAPE_EDGE* endEdge = nullptr;
    PATH path;
    int32_t length = 0;

    // True when the path follows the guide, false when it is the straight
    // line from start to end; fills path and length either way.
    bool BuildPath();
    // Walks the guide from the start edge, leaving by its half-edge
    // `direction` (0 or 1), to the end edge. With a path: appends the traced
    // curves and answers 0; without: answers the traced length. -1 when the
    // walk fails (it comes back on itself or reaches a dead end).
    int TracePath(int direction, PATH* out);

private:
    void MakeStraight();
};

// The quadratic curves of a path, in order.
std::vector<CURVE> CurvesOf(PATH* path);

// The simple ease factor of an acceleration (-100 to 100): a / 100 in
// 16.16, rounded half up in magnitude.
SFIXED ClassicTweenEaseFactor(int acceleration);
// The simple ease fraction of frame f of n for an ease factor d:
// d h^2 + (1 - d) h with h = f / n.
SFIXED ClassicTweenSimpleEase(int frame, int frames, SFIXED factor);
// A turn of `delta` (16.16 degrees) adjusted by the rotation direction (0
// auto: the shorter way; 1 clockwise, 2 counter-clockwise: that way round,
// plus `turns` whole turns). 64-bit: many turns exceed a 32-bit angle.
int64_t ClassicTweenRotationDelta(int64_t delta, int direction, int turns);
