/*
 * Describes how a rectangle was deformed as four corners in units of its longer side, and turns
 * such corners back into a 16.16 fixed-point matrix. One constructor measures the corners by
 * pushing a rectangle through a matrix; the other takes them as given. MakeMatrix classifies the
 * figure by its edges and picks a rotation, a skew or a plain scale. Each builder sets the linear
 * part first, then maps the rectangle's top left corner with it and chooses the translation that
 * brings that corner to corner 0.
 */
#include "Geometry/Quadrangle.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

double Cross(const RPoint2& u, const RPoint2& v)
{
    return u.x * v.y - u.y * v.x;
}

double Dot(const RPoint2& u, const RPoint2& v)
{
    return u.x * v.x + u.y * v.y;
}

double Length(const RPoint2& u)
{
    return std::sqrt(u.x * u.x + u.y * u.y);
}

// Toward zero into 32 bits; a value beyond them (or none) is held at the end
// of the range instead of being cast undefined.
int32_t Trunc(double v)
{
    // std::clamp would pass a NaN through, and casting it to an integer is undefined.
    if (std::isnan(v))
        return 0;
    constexpr double lo = std::numeric_limits<int32_t>::min();
    constexpr double hi = std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(std::clamp(std::trunc(v), lo, hi));
}

struct Frame {
    double left, top, width, height, size;
};

Frame FrameOf(const SRECT& r)
{
    // Widened before subtracting, so a rectangle spanning most of the coordinate range doesn't
    // overflow.
    const double w = static_cast<double>(r.xmax) - r.xmin;
    const double h = static_cast<double>(r.ymax) - r.ymin;
    return {static_cast<double>(r.xmin), static_cast<double>(r.ymin), w, h, std::max(w, h)};
}

MATRIX Identity()
{
    MATRIX m;
    MatrixIdentity(&m);
    return m;
}

SPOINT Map(const MATRIX& m, double x, double y)
{
    const SPOINT in{Trunc(x), Trunc(y)};
    SPOINT out;
    MatrixTransformPoint(&m, &in, &out);
    return out;
}

}  // namespace

Quadrangle::Quadrangle(const SRECT& rect, const MATRIX& matrix)
{
    const Frame f = FrameOf(rect);
    // There is no positive side to divide by, so the figure becomes the unit square.
    if (FPSign(f.size) <= 0) {
        m_p[0] = {0, 0};
        m_p[1] = {1, 0};
        m_p[2] = {1, 1};
        m_p[3] = {0, 1};
        return;
    }
    const SPOINT corners[4] = {{rect.xmin, rect.ymin}, {rect.xmax, rect.ymin}, {rect.xmax, rect.ymax}, {rect.xmin, rect.ymax}};
    for (int i = 0; i < 4; ++i) {
        SPOINT p;
        MatrixTransformPoint(&matrix, &corners[i], &p);
        // Both axes are divided by the same length, which keeps angles intact for the edge tests.
        // A 200 by 100 rectangle left in place gives corner 2 as (1, 0.5), not (1, 1).
        m_p[i] = {(p.x - f.left) / f.size, (p.y - f.top) / f.size};
    }
}

Quadrangle::Quadrangle(double x0, double y0, double x1, double y1, double x2, double y2, double x3, double y3)
{
    m_p[0] = {x0, y0};
    m_p[1] = {x1, y1};
    m_p[2] = {x2, y2};
    m_p[3] = {x3, y3};
}

bool Quadrangle::IsRotation() const
{
    // Demands right angles at all corners and edges that are off the horizontal, so an upright or
    // half-turned rectangle is not counted here.
    const RPoint2 bottom = Bottom(), top = Top(), left = Left(), right = Right();
    return FPSign(bottom.y) != 0 && FPSign(top.y) != 0 && FPSign(Dot(bottom, left)) == 0 &&
           FPSign(Dot(bottom, right)) == 0 && FPSign(Dot(left, top)) == 0 && FPSign(Dot(top, right)) == 0;
}

bool Quadrangle::IsXSkew() const
{
    const RPoint2 bottom = Bottom(), top = Top(), left = Left(), right = Right();
    return FPSign(Cross(bottom, top)) == 0 && FPSign(bottom.y) == 0 && FPSign(Cross(left, right)) == 0 &&
           FPSign(Dot(left, bottom)) != 0;
}

bool Quadrangle::IsYSkew() const
{
    const RPoint2 bottom = Bottom(), top = Top(), left = Left(), right = Right();
    return FPSign(Cross(bottom, top)) == 0 && FPSign(left.x) == 0 && FPSign(Cross(left, right)) == 0 &&
           FPSign(Dot(left, bottom)) != 0;
}

// At most one test can hold: a rotation needs perpendicular edges, which both skews exclude, and a
// horizontal bottom with a vertical left would be perpendicular too. Whatever remains, irregular
// figures included, is reduced to a scale that ignores corner 2.
MATRIX Quadrangle::MakeMatrix(const SRECT& rect) const
{
    if (IsRotation())
        return MakeRotationMatrix(rect);
    if (IsXSkew())
        return MakeXSkewMatrix(rect);
    if (IsYSkew())
        return MakeYSkewMatrix(rect);
    return MakeScaleMatrix(rect);
}

// A division by an edge of no length gives no factor: 1 stands in for it.
static double Ratio(double num, double den)
{
    return FPSign(den) == 0 ? 1.0 : num / den;
}

MATRIX Quadrangle::MakeScaleMatrix(const SRECT& rect) const
{
    const Frame f = FrameOf(rect);
    if (FPSign(f.size) == 0)
        return Identity();
    const RPoint2 p0{f.left + m_p[0].x * f.size, f.top + m_p[0].y * f.size};
    const RPoint2 p1{f.left + m_p[1].x * f.size, f.top + m_p[1].y * f.size};
    const RPoint2 p3{f.left + m_p[3].x * f.size, f.top + m_p[3].y * f.size};
    // A mirrored figure gives a negative factor: with width 200 and p1.x - p0.x = -200, the entry
    // is -65536.
    MATRIX m{Trunc(Ratio(p1.x - p0.x, f.width) * 65536), 0, 0, Trunc(Ratio(p3.y - p0.y, f.height) * 65536), 0, 0};
    const SPOINT q = Map(m, f.left, f.top);
    m.tx = Trunc(p0.x - q.x);
    m.ty = Trunc(p0.y - q.y);
    return m;
}

MATRIX Quadrangle::MakeRotationMatrix(const SRECT& rect) const
{
    const Frame f = FrameOf(rect);
    RPoint2 u = m_p[2] - m_p[3];
    RPoint2 v = m_p[0] - m_p[3];
    const double lu = Length(u);
    if (FPSign(lu) == 0)
        return Identity();
    const double lv = Length(v);
    if (FPSign(lv) == 0)
        return Identity();
    u = {u.x / lu, u.y / lu};
    // Rounding can push the cosine just past 1, where acos gives NaN. It also yields only 0 to pi,
    // so the sign comes from u.y.
    double angle = std::acos(std::clamp(u.x, -1.0, 1.0));
    if (u.y < 0)
        angle = -angle;
    MATRIX m = Identity();
    MatrixRotate(&m, Trunc(angle * 180 / 3.1415927410125732 * 65536));
    m.tx = m.ty = 0;
    // The edge lengths are not carried over: the result turns the rectangle but doesn't resize it.
    const SPOINT q = Map(m, f.left, f.top);
    m.tx = Trunc(f.left + m_p[0].x * f.size - q.x);
    m.ty = Trunc(f.top + m_p[0].y * f.size - q.y);
    return m;
}

namespace {

// The translation to the origin, then the scale of the figure's top and left
// edges against the rectangle's.
MATRIX SkewBase(const Frame& f, const RPoint2& p0, const RPoint2& p1, const RPoint2& p3)
{
    MATRIX tr = Identity();
    MatrixTranslate(&tr, Trunc(-f.left), Trunc(-f.top));
    MATRIX sc = Identity();
    MatrixScale(&sc, Trunc(Ratio(p1.x - p0.x, f.width) * 65536), Trunc(Ratio(p3.y - p0.y, f.height) * 65536));
    MATRIX m;
    MatrixConcat(&tr, &sc, &m);
    return m;
}

}  // namespace

MATRIX Quadrangle::MakeXSkewMatrix(const SRECT& rect) const
{
    const Frame f = FrameOf(rect);
    const RPoint2 p0{f.left + m_p[0].x * f.size, f.top + m_p[0].y * f.size};
    const RPoint2 p1{f.left + m_p[1].x * f.size, f.top + m_p[1].y * f.size};
    const RPoint2 p3{f.left + m_p[3].x * f.size, f.top + m_p[3].y * f.size};
    MATRIX m = SkewBase(f, p0, p1, p3);
    MATRIX k = Identity();
    // The skew acts after the scale, so its slope is measured on the figure's own left edge: 50
    // across over 100 down gives 0.5, stored as 32768.
    k.c = Trunc(Ratio(p3.x - p0.x, p3.y - p0.y) * 65536);
    MatrixConcat(&m, &k, &m);
    m.tx = m.ty = 0;
    const SPOINT q = Map(m, f.left, f.top);
    m.tx = Trunc(p0.x - q.x);
    m.ty = Trunc(p0.y - q.y);
    return m;
}

MATRIX Quadrangle::MakeYSkewMatrix(const SRECT& rect) const
{
    const Frame f = FrameOf(rect);
    const RPoint2 p0{f.left + m_p[0].x * f.size, f.top + m_p[0].y * f.size};
    const RPoint2 p1{f.left + m_p[1].x * f.size, f.top + m_p[1].y * f.size};
    const RPoint2 p3{f.left + m_p[3].x * f.size, f.top + m_p[3].y * f.size};
    MATRIX m = SkewBase(f, p0, p1, p3);
    MATRIX k = Identity();
    k.b = Trunc(Ratio(p1.y - p0.y, p1.x - p0.x) * 65536);
    MatrixConcat(&m, &k, &m);
    const SPOINT q = Map(m, f.left, f.top);
    // The translation from SkewBase is still in m and already counted in q, so only the remaining
    // difference is added.
    m.tx += Trunc(p0.x - q.x);
    m.ty += Trunc(p0.y - q.y);
    return m;
}
