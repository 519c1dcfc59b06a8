#pragma once
// Cubic Bezier helpers of the motion model: root solving, the curve parameter for
// an x (time), splitting a segment, arc length, time for a distance, and the checks
// and rescaling of curve point lists (flat x, y pairs: anchor, next handle,
// previous handle, anchor, ...). Tolerances are the model's absolute 1e-8.

#include <vector>

namespace AnimationCore::DataTypes {
struct PropertyCurvePoint;
}

namespace AnimationCore::Utilities {

// Real roots of a*t^3 + b*t^2 + c*t + d written to roots (room for 3); the count.
int CubicRoots(double a, double b, double c, double d, double* roots);
// Keeps the roots within 0..1 (tolerantly), sorted ascending; the count.
int CullRoots(int count, double* roots);
bool FindBezierTimeAlongSpline(double x, double x0, double y0, double x1, double y1, double x2, double y2,
                               double x3, double y3, double& s);

// FindBezierTimeAlongSpline for one segment asked at many x: the cubic's
// coefficients worked out once, the same arithmetic (and so the same s, to
// the last bit) on every call.
struct BezierTimeCurve {
    double x0 = 0.0, x3 = 0.0;
    double a = 0.0, b = 0.0, c = 0.0;

    BezierTimeCurve() = default;
    BezierTimeCurve(double x0, double x1, double x2, double x3);
    void Find(double x, double& s) const;
};
// Splits P0..P3 at s. Outputs: the new point's previous handle, the new point, its
// next handle, P0's new next handle, P3's new previous handle.
bool CalculatePointInSpline(const DataTypes::PropertyCurvePoint& p0, const DataTypes::PropertyCurvePoint& p1,
                            const DataTypes::PropertyCurvePoint& p2, const DataTypes::PropertyCurvePoint& p3,
                            double s, DataTypes::PropertyCurvePoint& newPrevious,
                            DataTypes::PropertyCurvePoint& newPoint, DataTypes::PropertyCurvePoint& newNext,
                            DataTypes::PropertyCurvePoint& p0Next, DataTypes::PropertyCurvePoint& p3Previous);
bool CalculatePointInSpline(double s, double x0, double y0, double x1, double y1, double x2, double y2,
                            double x3, double y3, double& y);
bool CalculateSplineLength(double x0, double y0, double x1, double y1, double x2, double y2, double x3,
                           double y3, double& length);
bool CalculateSplineLength(double x0, double y0, double z0, double x1, double y1, double z1, double x2,
                           double y2, double z2, double x3, double y3, double z3, double& length);
double FindTimeForDistanceInChordedApproximation(double distance, const std::vector<double>& parameters,
                                                 const std::vector<double>& distances);
bool IsValidNumberOfCubicBezierPoints(unsigned int count);
bool ScaleCurvePointYValues(std::vector<double>& points, std::vector<double>& copy, double factor);
bool RescaleCurvePointData(const std::vector<double>& points, std::vector<double>& result, double minimum,
                           double maximum, bool normalize);

} // namespace AnimationCore::Utilities
