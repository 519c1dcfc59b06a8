// Fitted cubic curves into shapes: a polygon of sampled points becomes a
// chain of cubic segments (CurveFit), and each cubic enters a shape as
// quadratic edges, optionally recorded as one definition in a shape's list
// of cubic curves.
//
// A chain is laid out as CurveFit writes it: P0 C1 C2 P3 of the first
// segment, then C1 C2 P3 of each further one; s points hold (s - 1) / 3
// complete segments, fewer than four hold none.
#pragma once

#include "Geometry/Path.h"

#include <cstdint>
#include <vector>

struct SHAPE;

// Fits the polygon at the level (0 to 9) and appends the chain to `out`.
// `scale` fits at another resolution: the points are multiplied by 8 / scale
// (1 for scale <= 0) before fitting and the chain divided by it afterwards.
// `strict` sets the strict corner tests; `forBrush` those and the brush's
// distances and chord thinning. Always 0.
int CubicCurveFit(const POLYGON* poly, int scale, int level, std::vector<SPOINT>& out, bool strict, bool forBrush);

// Adds the cubic pts[0..3] (twips) to the shape as quadratic edges with the
// styles; mode 0 merges with ShapeAddPath, any other with
// ShapeAddPathWithMode. With a curve owner, the cubic becomes one new
// definition of its list (created when it has none) holding the same path.
void AddCubicPathToShape(SHAPE* shape, SHAPE* curveOwner, uint16_t line, uint16_t fill0, uint16_t fill1,
                         const SPOINT pts[4], uint16_t mode);
// Every complete segment of the chain, with mode 0.
void AddCubicCurveToShape(const std::vector<SPOINT>& chain, SHAPE* shape, SHAPE* curveOwner, uint16_t line,
                          uint16_t fill0, uint16_t fill1);
// Fits the polygon (corner switch off) and adds the chain.
void GenerateCurveFit(SHAPE* shape, SHAPE* curveOwner, const POLYGON* poly, int scale, int level, uint16_t line,
                      uint16_t fill0, uint16_t fill1, bool forBrush);
