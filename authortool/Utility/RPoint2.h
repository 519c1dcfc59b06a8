// Floating-point helpers with one tolerance, and a 2-D vector of doubles.
#pragma once

#include <cmath>

// Values within this distance of zero count as zero.
inline constexpr double kFPTolerance = 1e-8;

// -1 below -kFPTolerance, 1 above kFPTolerance, else 0.
inline int FPSign(double v)
{
    return v < -kFPTolerance ? -1 : (v > kFPTolerance ? 1 : 0);
}

// The sign of a - b with the same tolerance.
inline int FPCmp(double a, double b)
{
    return FPSign(a - b);
}

struct RPoint2 {
    double x = 0;
    double y = 0;

    RPoint2() = default;
    RPoint2(double px, double py) : x(px), y(py) {}

    RPoint2 operator+(const RPoint2& o) const { return {x + o.x, y + o.y}; }
    RPoint2 operator-(const RPoint2& o) const { return {x - o.x, y - o.y}; }
    RPoint2 operator-() const { return {-x, -y}; }
    RPoint2 operator*(double s) const { return {x * s, y * s}; }
    friend RPoint2 operator*(double s, const RPoint2& p) { return p * s; }
    RPoint2& operator+=(const RPoint2& o)
    {
        x += o.x;
        y += o.y;
        return *this;
    }
    // True when x or y differ by more than the tolerance.
    bool operator!=(const RPoint2& o) const { return std::fabs(x - o.x) > kFPTolerance || std::fabs(y - o.y) > kFPTolerance; }
    bool operator==(const RPoint2& o) const { return !(*this != o); }

    double Distance(const RPoint2& o) const { return (*this - o).Mag(); }
    double Mag() const { return std::hypot(x, y); }
    double Dot(const RPoint2& o) const { return x * o.x + y * o.y; }
    double Cross(const RPoint2& o) const { return x * o.y - y * o.x; }
    // Scales to `length`; a vector within the tolerance of zero becomes (0, 0).
    void Normalize(double length = 1.0)
    {
        double m = Mag();
        if (FPSign(m) == 0) {
            x = y = 0;
            return;
        }
        x *= length / m;
        y *= length / m;
    }
};
