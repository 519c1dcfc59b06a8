// Where the four corners of a rectangle went, in coordinates relative to that
// rectangle: a point (x, y) is kept as ((x - left) / S, (y - top) / S), S the
// larger of the rectangle's width and height. A quadrangle tells whether the
// figure is a turned rectangle or a rectangle skewed along x or y, and gives
// the matrix that maps a rectangle onto it. The free transform records the
// eight numbers of its drags; scripts hand eight numbers to setQuadrangle.
#pragma once

#include "Utility/RPoint2.h"
#include "playerengine/Geometry.h"

class Quadrangle {
public:
    // The figure that the rectangle becomes under the matrix; a rectangle
    // without extent gives the unit square.
    Quadrangle(const SRECT& rect, const MATRIX& matrix);
    // Corners already relative: top left, top right, bottom right, bottom left.
    Quadrangle(double x0, double y0, double x1, double y1, double x2, double y2, double x3, double y3);

    // Four right angles and a top edge that is not horizontal.
    bool IsRotation() const;
    // Top and bottom parallel and horizontal, left and right parallel, no
    // right angles.
    bool IsXSkew() const;
    // Left and right parallel and vertical, top and bottom parallel, no
    // right angles.
    bool IsYSkew() const;

    // The matrix that maps `rect` (twips) onto the figure scaled back by the
    // rectangle's own size and place: the rotation, x skew, y skew or scale
    // form, tried in that order.
    MATRIX MakeMatrix(const SRECT& rect) const;
    MATRIX MakeScaleMatrix(const SRECT& rect) const;
    MATRIX MakeRotationMatrix(const SRECT& rect) const;
    MATRIX MakeXSkewMatrix(const SRECT& rect) const;
    MATRIX MakeYSkewMatrix(const SRECT& rect) const;

    const RPoint2& Corner(int i) const { return m_p[i]; }

private:
    RPoint2 Bottom() const { return m_p[2] - m_p[3]; }
    RPoint2 Top() const { return m_p[1] - m_p[0]; }
    RPoint2 Left() const { return m_p[0] - m_p[3]; }
    RPoint2 Right() const { return m_p[1] - m_p[2]; }

    RPoint2 m_p[4];
};
