// Projective maps for distortion: a 3 x 3 matrix of doubles whose ninth
// entry is 1. A point (x, y) maps to
//   x' = (a*x + c*y + tx) / w,  y' = (b*x + d*y + ty) / w,  w = px*x + py*y + 1,
// the row vector (x, y, 1) times the rows (a, b, px), (c, d, py), (tx, ty, 1).
// With px = py = 0 it is the affine map of a MATRIX of the same names (plain
// numbers, translation in twips). Combining or inverting divides by the
// bottom-right entry so that it stays 1.
//
// A point on the vanishing line (w = 0, or so near it that the quotient
// leaves the coordinate range) has no image; the point transforms clamp
// such a result to the largest coordinate instead of dividing by zero.
#pragma once

#include "playerengine/Geometry.h"

struct FMATRIX {
    double a, b, c, d, tx, ty, px, py;
};

void FMatrixIdentity(FMATRIX* m);
void FixedMatToQX(const MATRIX* in, FMATRIX* out);
// out applies first, then second.
void FMatrixConcat(const FMATRIX* first, const FMATRIX* second, FMATRIX* out);
// 1 with the inverse, or 0 when m is singular (out unchanged).
int FMatrixInvert(const FMATRIX* m, FMATRIX* out);
// The map taking the corners (xmin, ymin), (xmax, ymin), (xmax, ymax),
// (xmin, ymax) of rect to quad[0] to quad[3].
void MapRectToQuad(const SRECT* rect, const SPOINT* quad, FMATRIX* out);
// The map taking from[i] to to[i]; the identity when `from` is degenerate.
void MapQuadToQuad(const SPOINT* from, const SPOINT* to, FMATRIX* out);
// Points in twips: each coordinate the quotient plus 0.5, truncated toward zero.
void FMatrixTransformPoint(const FMATRIX* m, const SPOINT* in, SPOINT* out);
// Points in shape units: into twips (arithmetic shift by 8), mapped, times
// 256, truncated toward zero.
void FMatrixTransformShapePoint(const FMATRIX* m, const SPOINT* in, SPOINT* out);
// The three points of a curve in shape units; the straight flag is copied,
// out's join flags are kept.
void CurveFTransform(const CURVE* in, const FMATRIX* m, CURVE* out);

// Inverts an n x n matrix stored row by row, in place; false when singular
// or out of memory.
bool MatInvert(int n, double* m);
int ludcmp(double* m, int n, int* index, double* parity);
void lubksb(const double* lu, int n, const int* index, double* b);
