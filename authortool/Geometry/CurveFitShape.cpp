/*
 * Points are copied into a run, fitted at an adjusted resolution and scaled back, giving a chain
 * of cubics that is cut into four-point windows. Each window is turned into one quadratic path,
 * which goes first to the curve owner's list and then to the shape. Either target may be null and
 * is then skipped.
 */
#include "Geometry/CurveFitShape.h"

#include "Geometry/BezierCurveList.h"
#include "Geometry/Curve.h"
#include "Geometry/CurveFit.h"
#include "Geometry/Shape.h"
#include "Geometry/ShapeMerge.h"

namespace {

constexpr int cubicFitUnscaled = 8;
constexpr int cubicMaxPieces = 16;

} // namespace

int CubicCurveFit(const POLYGON* poly, int scale, int level, std::vector<SPOINT>& out, bool strict, bool forBrush)
{
    const double f = scale <= 0 ? 1.0 : static_cast<double>(cubicFitUnscaled) / scale;
    // Casting a double outside the integer range is undefined, so values are clamped first; the
    // cast then drops the fraction, 3.7 becoming 3 and -3.7 becoming -3.
    auto scaled = [](double v) -> SCOORD {
        if (v >= 2147483647.0)
            return 2147483647;
        if (v <= -2147483648.0)
            return -2147483647 - 1;
        return static_cast<SCOORD>(v);
    };
    std::vector<PtRec> run;
    if (poly && poly->points && poly->nPoints > 0) {
        run.reserve(static_cast<size_t>(poly->nPoints));
        for (int32_t i = 0; i < poly->nPoints; ++i) {
            SPOINT p = poly->points[i];
            if (scale != cubicFitUnscaled)
                p = SPOINT{scaled(p.x * f), scaled(p.y * f)};
            run.push_back(PtRec{p, kUnknown, 0});
        }
    }
    FitParmRec parms;
    GetFitParms(parms, level);
    parms.strictCorners = strict || forBrush ? 1 : 0;
    // These overrides must follow GetFitParms, which would otherwise be handed the record after
    // they were set.
    if (forBrush) {
        parms.cornerDist = 200;
        parms.chordPercent = 2;
        parms.chordExtra = 2;
    }
    // The caller's vector may already hold points; remembering its size keeps them from being
    // divided by f below. With scale 4, f is 2, so only the new points are halved.
    const size_t first = out.size();
    CurveFit(parms, run, out);
    if (scale != cubicFitUnscaled) {
        for (size_t i = first; i < out.size(); ++i)
            out[i] = SPOINT{scaled(out[i].x / f), scaled(out[i].y / f)};
    }
    return 0;
}

void AddCubicPathToShape(SHAPE* shape, SHAPE* curveOwner, uint16_t line, uint16_t fill0, uint16_t fill1,
                         const SPOINT pts[4], uint16_t mode)
{
    PATH path;
    PathInit(&path);
    CURVE pieces[cubicMaxPieces];
    const int k = BCubicToQuadratic(pts, pieces, cubicMaxPieces);
    for (int i = 0; i < k; ++i)
        PathAddCurve(&path, &pieces[i], 3 * k);
    if (curveOwner) {
        // The list is created on first use and linked back to its shape; later cubics reuse it.
        if (!curveOwner->bezierList) {
            curveOwner->bezierList = new CBezierCurveList;
            curveOwner->bezierList->shape = curveOwner;
        }
        CBezierCurveList* list = curveOwner->bezierList;
        // End points are passed with 0, control points with 1.
        list->AddPoint(pts[0], 0, nullptr);
        list->AddPoint(pts[1], 1, nullptr);
        list->AddPoint(pts[2], 1, nullptr);
        list->AddPoint(pts[3], 0, nullptr);
        list->AddPathWithStyle(&path, line, fill0, fill1);
    }
    if (shape) {
        if (mode != 0)
            ShapeAddPathWithMode(shape, &path, line, fill0, fill1, mode);
        else
            ShapeAddPath(shape, &path, line, fill0, fill1);
    }
    PathFree(&path);
}

void AddCubicCurveToShape(const std::vector<SPOINT>& chain, SHAPE* shape, SHAPE* curveOwner, uint16_t line,
                          uint16_t fill0, uint16_t fill1)
{
    if (chain.size() < 4)
        return;
    // Neighbouring segments share an end point, hence the step of 3: seven points give windows at
    // 0 and 3, and 6 fails the test.
    for (size_t i = 0; i + 3 < chain.size(); i += 3)
        AddCubicPathToShape(shape, curveOwner, line, fill0, fill1, &chain[i], 0);
}

void GenerateCurveFit(SHAPE* shape, SHAPE* curveOwner, const POLYGON* poly, int scale, int level, uint16_t line,
                      uint16_t fill0, uint16_t fill1, bool forBrush)
{
    std::vector<SPOINT> chain;
    CubicCurveFit(poly, scale, level, chain, false, forBrush);
    AddCubicCurveToShape(chain, shape, curveOwner, line, fill0, fill1);
}
