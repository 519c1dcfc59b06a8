// Between sampled points and curves: a stroke as the mouse sampled it
// becomes a path of straight segments and smooth chains of quadratic curves
// (PathSmooth); a path becomes chords within a flatness (PathFlatten); and
// the point of a path nearest to a given point is found (PathFitPoint).
//
// Tolerances are tolerance words, packed 32-bit values evaluated against a
// caller's scale (the zoom) and the size of what is being fitted:
//   bits 0-7    low factor: lower bound as a fraction of the size, in 1/256
//   bits 8-15   high factor: upper bound as a fraction of the size, in 1/256
//   bits 16-31  absolute factor: the allowance in 1/256 of the scale
// The functions work in whatever units the points carry.
#pragma once

#include "Geometry/Path.h"

#include <cstdint>

struct PATH_SMOOTH_INFO {
    uint32_t lineError;    // chord tolerance of straight segments; 0: no straight segments
    uint32_t curveError;   // largest fit error of one quadratic piece
    int32_t cornerScale;   // upper 16 bits: the corner neighbourhood factor in 8.8
    SFIXED cornerAngle;    // a point turning by more than this is a corner
    uint32_t curveSpan;    // the arc length first tried for one piece
    int32_t maxGap;        // a longer step makes both its points corners; 0: no limit
};

struct FLATTEN_INFO {
    POLYGON* poly;
    int32_t flatness;      // largest CurveFlatness kept without a split
    int32_t maxLength;     // anchors at least this far apart are split; 0: no limit
    int32_t depth;
};

// The tolerance of a word for a caller scale and a size (0: the absolute
// allowance alone).
int32_t ErrorCalcFunc(uint32_t word, int scale, int size);

// 1 when a point of the path lies within the tolerance of pt. With either
// out-parameter, the nearest hit: `position` the curve number (from 1) << 17
// with the curve parameter's low 17 bits, `nearest` the point.
int8_t PathFitPoint(PATH* path, const SPOINT* pt, int tolerance, SPOINT* nearest, uint32_t* position);

// Empties the path and fills it with the smoothed stroke. Always 0.
int PathSmooth(PATH* path, const PATH_SMOOTH_INFO* info, int lineScale, int curveScale, const POLYGON* stroke);
// Appends the control points and joints (no end anchors) of quadratic pieces
// fitted to the run. Always 0.
int PathFitCurve(const SPOINT* points, const int32_t* distances, int count, int maxError, int span, PATH* path);

// Chords of the path into `out` (set empty here). 0 or memFullErr.
int PathFlatten(PATH* path, int flatness, int maxLength, const SRECT* clip, POLYGON* out);
// Appends the chord ends of one curve. 0 or memFullErr.
int FlattenCurve(const CURVE* curve, FLATTEN_INFO* info);
