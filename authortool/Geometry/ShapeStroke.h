// Outlines of strokes and of offset fills as filled areas of a shape.
//
// FStroker expands a stroke (a path drawn with a line style) into the
// outline of the area it covers: two offset curves per path curve, joins
// between consecutive curves and caps at open ends. SInset offsets the loop
// of a filled contour to one side with round corners. Both emit every piece
// as a new edge carrying the fill (FStroker on half 0, SInset on half 1) and
// let the planar merge cut and join the pieces, so the overlapping pieces
// of one stroke become one area.
//
// Units: shape units (1/256 twip) inside the builders; ShapeStroke takes a
// path in twips and ShapeInset a distance in twips. Angles are 16.16
// degrees from +x towards +y. For a direction (dx, dy) the normal is
// (dy, -dx); "left" is anchor plus normal, "right" anchor minus normal. The
// normal at a curve's start runs along start anchor to control point, at its
// end along control point to end anchor, the chord standing in where the
// control point lies on that anchor; a straight curve uses its start normal
// at both ends.
//
// A curve's join flags (curve.userFlags bit 0 at its start, bit 1 at its
// end) mark stroke ends at multiple join points: such an end is round
// whatever the join or cap kind.
#pragma once

#include <cstdint>

#include "playerengine/Geometry.h"

struct ColorTransform;
struct PATH;
struct SHAPE;
struct SHAPE_LINE;

// Joins no wider apart than this (shape units, PointFastDistance) are one
// straight edge.
inline constexpr SCOORD strokeJoinMinGap = 5;
// The thinnest stroke drawn, twips.
inline constexpr int16_t strokeMinWidth = 5;

struct FStroker {
    SHAPE* shape;
    int32_t width;           // full width, shape units
    int8_t started;
    int32_t depth;           // subdivision depth of the curve being added
    SPOINT firstLeft, firstPoint, firstRight;
    SPOINT lastLeft, lastPoint, lastRight;
    SPOINT lastEnd;          // starts as (0x80000000, 0x80000000)
    uint16_t fill;           // fill index of the stroke's paint in shape
    uint8_t style;           // ConvertLineParameterToFlag: join in bits 4-5, caps in 6-7
    uint16_t miterLimit;     // unsigned 8.8, the style's word taken whole
    CURVE curLeft, curRight;             // miter joins: offset pieces of the current curve, forward
    CURVE prevLeft, prevRight;           // the same of the previous curve
    CURVE firstLeftCurve, firstRightCurve;
    int8_t startJoint;       // the first curve starts at a multiple join point
    int8_t curJoint;         // the current curve starts (in EndStroke: the last ends) at one
    int32_t error;           // first failure to emit a piece (memFullErr); pieces before it stay

    void AddStrokeCurve(CURVE* curve, int8_t startJoint);
    void EndStroke(int8_t endJoint);

    void StrokeJoin(const SPOINT* from, const SPOINT* to, const SPOINT* centre);
    void StrokeMiterJoin(const CURVE* prev, const CURVE* cur, const SPOINT* joint, int8_t leftSide);
    void StrokeCapsSquare(const SPOINT* from, const SPOINT* to);
    void Emit(const CURVE* curve);
    void EmitLine(const SPOINT* from, const SPOINT* to);
};

// Sets up a stroker for the line style (width at least strokeMinWidth, the
// paint of the style as a fill of `shape`).
void FStrokerInit(FStroker* stroker, SHAPE* shape, const SHAPE_LINE* line);

struct SInset {
    SHAPE* shape;
    uint16_t fill;
    int8_t reverse;          // offset to the other side
    int32_t distance;        // shape units; twice the offset applied
    int8_t started;
    int32_t depth;
    SPOINT firstOffset, firstPoint;
    SPOINT lastOffset, lastPoint, lastEnd;
    int32_t error;

    void AddStrokeCurve(const CURVE* curve);
    void StrokeJoin(const SPOINT* from, const SPOINT* to, const SPOINT* centre);
    void Emit(const CURVE* curve);
};

// Adds the outline of the stroke of path (twips) with line to shape, then
// simplifies the shape.
void ShapeStroke(SHAPE* shape, PATH* path, const SHAPE_LINE* line);
// Adds to target the loops of every filled contour of source offset by half
// of distance (twips) to one side (the other with reverse), with the
// contour's fill, its colours passed through transform when one is given.
void ShapeInset(SHAPE* target, int distance, int8_t reverse, SHAPE* source, const ColorTransform* transform);
