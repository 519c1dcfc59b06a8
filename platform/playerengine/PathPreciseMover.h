// A walker along a chain of quadratic curves (a path) by exact distance:
// it measures each curve once, then places its current point at a given
// distance from the path's start and answers the path's direction there.
//
// Units: the curves' own coordinates (the motion code gives shape units,
// twips shifted left by 8 bits); distances in the same unit; angles in
// 16.16 degrees measured from +x towards +y, in (-180, 180].
#pragma once

#include <vector>

#include "playerengine/Geometry.h"

class CPathPreciseMover
{
public:
    // Keeps its own copy of the curves and starts at the first curve's
    // start; with no curve it stays at `start` (the path's first point).
    CPathPreciseMover(const CURVE* curves, int count, const SPOINT& start = SPOINT{0, 0});

    // Places the mover `distance` from the path start, walking forward
    // curve by curve from where it is. With mayMoveBack a distance at or
    // before the start of the current curve restarts the walk from the
    // path start. Beyond the path's end it stays at the end; before its
    // start, at the start.
    void MoveTo(int distance, bool mayMoveBack);

    // The tangent angle at the current point: that at the end of the
    // travelled part of the current curve or at the start of the remaining
    // part, whichever part is longer; 0 when both are 7 units or shorter.
    SFIXED CurAngle() const;

    // Whether the last MoveTo went beyond the path's end (or the path has
    // no curve); the mover then stays at the end.
    bool Done() const { return m_done; }
    // The current point.
    const SPOINT& CurPoint() const { return m_point; }
    // The total length, as this mover measures it.
    double Length() const { return m_total; }
    int CurveIndex() const { return m_index; }

private:
    void Place(double within);

    std::vector<CURVE> m_curves;
    std::vector<double> m_lengths;
    double m_total = 0;
    int m_index = 0;
    double m_curveStart = 0;  // distance of the current curve's start
    double m_t = 0;           // parameter on the current curve
    SPOINT m_point{0, 0};
    bool m_done = false;
};
