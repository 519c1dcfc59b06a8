// The stroke side of the scan-line renderer as the shape drawing code uses
// it: continuous strokes built piece by piece, and the style counter that
// the caller raises before a stroke whose style differs from the one
// before (the renderer's paint depth: later depths paint over earlier ones).
// The renderer replaces this declaration; callers keep including it.
//
// Units: points in twips, carried through the renderer's current matrix.
#pragma once

#include <cstdint>

#include "playerengine/Geometry.h"

struct SHAPE_LINE;

class CRender
{
public:
    virtual ~CRender() = default;

    // Starts a stroke at `start` with the style's width, colour, caps and
    // joins; a style whose highlight is 3 is drawn as a selection
    // highlight. joinedStart asks for a round start. Whether the stroke
    // will paint.
    virtual bool BeginStroke(SHAPE_LINE* line, SPOINT* start, bool joinedStart) = 0;
    // Extends the stroke by a quadratic or a straight piece; a piece whose
    // points all coincide with the current point is ignored. joinedEnd asks
    // for a round join at the piece's start.
    virtual void AddStrokeCurve(SPOINT* control, SPOINT* anchor, bool joinedEnd) = 0;
    virtual void AddStrokeLine(SPOINT* anchor, bool joinedEnd) = 0;
    // Ends the stroke; joinedEnd asks for a round end.
    virtual void EndStroke(bool joinedEnd) = 0;

    // The style counter.
    int32_t paintDepth = 0;
};
