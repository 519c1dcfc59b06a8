/*
 * Builds, combines, inverts and applies projective maps. MapRectToQuad is the base: it scales a
 * rectangle to the unit square and then maps that square onto four corners. MapQuadToQuad inverts
 * one such map and chains it with another. Inversion uses a general LU solver, in which ludcmp
 * factors the matrix and lubksb solves for one column at a time. The point transforms go through
 * FMatApply and clamp to the coordinate range.
 */
#include "Geometry/FMatrix.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <new>
#include <vector>

namespace {

constexpr double fmatTiny = 1e-8;
constexpr double fmatCoordMax = 2147483647.0;

void FMatToArray(const FMATRIX* m, double out[9])
{
    out[0] = m->a;
    out[1] = m->b;
    out[2] = m->px;
    out[3] = m->c;
    out[4] = m->d;
    out[5] = m->py;
    out[6] = m->tx;
    out[7] = m->ty;
    out[8] = 1.0;
}

void FMatFromArray(const double in[9], FMATRIX* m)
{
    // Scaling all nine entries by one factor cancels in the quotient, so the map is the same with
    // its last entry brought to 1.
    double s = in[8];
    m->a = in[0] / s;
    m->b = in[1] / s;
    m->px = in[2] / s;
    m->c = in[3] / s;
    m->d = in[4] / s;
    m->py = in[5] / s;
    m->tx = in[6] / s;
    m->ty = in[7] / s;
}

// Maps (x, y); false on the vanishing line, where the point has no image.
bool FMatApply(const FMATRIX* m, double x, double y, double* ox, double* oy)
{
    double w = m->px * x + m->py * y + 1.0;
    double nx = m->a * x + m->c * y + m->tx;
    double ny = m->b * x + m->d * y + m->ty;
    // The outputs are set even on failure, to the largest coordinate with the sign of the
    // numerator. The point transforms ignore the result and rely on that.
    if (std::fabs(w) < 1e-12 || !std::isfinite(nx / w) || !std::isfinite(ny / w)) {
        *ox = nx >= 0 ? fmatCoordMax : -fmatCoordMax;
        *oy = ny >= 0 ? fmatCoordMax : -fmatCoordMax;
        return false;
    }
    *ox = nx / w;
    *oy = ny / w;
    return true;
}

SCOORD FMatClampCoord(double v)
{
    // The negated comparison also catches NaN, which ends up as the largest coordinate instead of
    // reaching the integer conversion.
    if (!(v < fmatCoordMax))
        return static_cast<SCOORD>(0x7fffffff);
    if (!(v > -fmatCoordMax))
        return static_cast<SCOORD>(-0x7fffffff);
    return static_cast<SCOORD>(std::trunc(v));
}

} // namespace

void FMatrixIdentity(FMATRIX* m)
{
    *m = FMATRIX{1.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 0.0};
}

void FixedMatToQX(const MATRIX* in, FMATRIX* out)
{
    out->a = in->a / 65536.0;
    out->b = in->b / 65536.0;
    out->c = in->c / 65536.0;
    out->d = in->d / 65536.0;
    out->tx = in->tx;
    out->ty = in->ty;
    out->px = out->py = 0.0;
}

void FMatrixConcat(const FMATRIX* first, const FMATRIX* second, FMATRIX* out)
{
    // Working on copies lets out be the same matrix as first or second.
    double p[9], q[9], r[9];
    FMatToArray(first, p);
    FMatToArray(second, q);
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j)
            r[i * 3 + j] = p[i * 3] * q[j] + p[i * 3 + 1] * q[3 + j] + p[i * 3 + 2] * q[6 + j];
    }
    FMatFromArray(r, out);
}

int FMatrixInvert(const FMATRIX* m, FMATRIX* out)
{
    double a[9];
    FMatToArray(m, a);
    // Two perspective terms this small are dropped, so a nearly affine matrix is inverted as an
    // affine one.
    if (std::fabs(a[2]) <= fmatTiny && std::fabs(a[5]) <= fmatTiny)
        a[2] = a[5] = 0.0;
    if (!MatInvert(3, a))
        return 0;
    // An invertible matrix can still have an inverse whose last entry is 0; that cannot be scaled
    // to 1, so it counts as failure.
    if (a[8] == 0.0 || !std::isfinite(a[8]))
        return 0;
    FMatFromArray(a, out);
    return 1;
}

void MapRectToQuad(const SRECT* rect, const SPOINT* quad, FMATRIX* out)
{
    FMATRIX toUnit;
    FMatrixIdentity(&toUnit);
    float sx = 1.0f / static_cast<float>(int64_t{rect->xmax} - rect->xmin);
    float sy = 1.0f / static_cast<float>(int64_t{rect->ymax} - rect->ymin);
    toUnit.a = sx;
    toUnit.d = sy;
    toUnit.tx = -static_cast<double>(rect->xmin) * sx;
    toUnit.ty = -static_cast<double>(rect->ymin) * sy;

    double x0 = quad[0].x, y0 = quad[0].y, x1 = quad[1].x, y1 = quad[1].y;
    double x2 = quad[2].x, y2 = quad[2].y, x3 = quad[3].x, y3 = quad[3].y;
    // The sums are zero for a parallelogram, which needs no perspective: x corners 0, 10, 12, 2
    // give 0 - 10 + 12 - 2 = 0. Unsigned arithmetic makes an overflow wrap instead of being
    // undefined.
    auto sumX = static_cast<int32_t>(static_cast<uint32_t>(quad[0].x) - static_cast<uint32_t>(quad[1].x) +
                                     static_cast<uint32_t>(quad[2].x) - static_cast<uint32_t>(quad[3].x));
    auto sumY = static_cast<int32_t>(static_cast<uint32_t>(quad[0].y) - static_cast<uint32_t>(quad[1].y) +
                                     static_cast<uint32_t>(quad[2].y) - static_cast<uint32_t>(quad[3].y));
    FMATRIX toQuad;
    if (sumX == 0 && sumY == 0) {
        toQuad = FMATRIX{x1 - x0, y1 - y0, x2 - x1, y2 - y1, x0, y0, 0.0, 0.0};
    } else {
        // px and py are chosen so that the unit corner (1, 1) lands on quad[2]. For (0,0), (4,0),
        // (3,3), (0,4) the sums are -1 and den is -8, so px = py = 0.5 and a = d = 6; at (1, 1) w
        // is 2 and the image is (3, 3).
        double dx1 = x1 - x2, dx2 = x3 - x2, dy1 = y1 - y2, dy2 = y3 - y2;
        double den = dx1 * dy2 - dx2 * dy1;
        double px = den != 0.0 ? (sumX * dy2 - dx2 * sumY) / den : 0.0;
        double py = den != 0.0 ? (dx1 * sumY - sumX * dy1) / den : 0.0;
        toQuad = FMATRIX{x1 - x0 + px * x1, y1 - y0 + px * y1, x3 - x0 + py * x3, y3 - y0 + py * y3, x0, y0, px, py};
    }
    FMatrixConcat(&toUnit, &toQuad, out);
}

void MapQuadToQuad(const SPOINT* from, const SPOINT* to, FMATRIX* out)
{
    SRECT unit = {0, 1, 0, 1};
    FMATRIX a, b, inverse;
    MapRectToQuad(&unit, from, &a);
    MapRectToQuad(&unit, to, &b);
    if (!FMatrixInvert(&a, &inverse)) {
        FMatrixIdentity(out);
        return;
    }
    FMatrixConcat(&inverse, &b, out);
}

void FMatrixTransformPoint(const FMATRIX* m, const SPOINT* in, SPOINT* out)
{
    double x, y;
    FMatApply(m, in->x, in->y, &x, &y);
    // Adding 0.5 and then truncating treats the signs differently: 2.6 becomes 3, but -2.6 becomes
    // -2.
    SPOINT r = {FMatClampCoord(x + 0.5), FMatClampCoord(y + 0.5)};
    *out = r;
}

void FMatrixTransformShapePoint(const FMATRIX* m, const SPOINT* in, SPOINT* out)
{
    double x, y;
    // The low 8 bits are lost before mapping, so under the identity 300 comes back as 256.
    FMatApply(m, in->x >> 8, in->y >> 8, &x, &y);
    SPOINT r = {FMatClampCoord(x * 256.0), FMatClampCoord(y * 256.0)};
    *out = r;
}

void CurveFTransform(const CURVE* in, const FMATRIX* m, CURVE* out)
{
    CURVE c = *in;
    FMatrixTransformShapePoint(m, &in->anchor1, &c.anchor1);
    FMatrixTransformShapePoint(m, &in->control, &c.control);
    FMatrixTransformShapePoint(m, &in->anchor2, &c.anchor2);
    // The flags are read from out, so out must hold a valid curve before the call.
    c.userFlags = out->userFlags;
    *out = c;
}

bool MatInvert(int n, double* m)
{
    std::vector<int> index;
    std::vector<double> column, result;
    try {
        index.resize(static_cast<size_t>(n));
        column.resize(static_cast<size_t>(n));
        result.resize(static_cast<size_t>(n) * static_cast<size_t>(n));
    } catch (const std::bad_alloc&) {
        return false;
    }
    double parity = 1.0;
    if (!ludcmp(m, n, index.data(), &parity))
        return false;
    // Solving against column i of the identity gives column i of the inverse. It is collected in
    // result because m holds the factors until the last solve.
    for (int i = 0; i < n; ++i) {
        for (int k = 0; k < n; ++k)
            column[static_cast<size_t>(k)] = k == i ? 1.0 : 0.0;
        lubksb(m, n, index.data(), column.data());
        for (int k = 0; k < n; ++k)
            result[static_cast<size_t>(k * n + i)] = column[static_cast<size_t>(k)];
    }
    for (size_t k = 0; k < result.size(); ++k)
        m[k] = result[k];
    return true;
}

int ludcmp(double* m, int n, int* index, double* parity)
{
    std::vector<double> scale(static_cast<size_t>(n));
    *parity = 1.0;
    for (int i = 0; i < n; ++i) {
        double big = 0.0;
        for (int j = 0; j < n; ++j)
            big = std::max(big, std::fabs(m[i * n + j]));
        if (!(big > fmatTiny))
            return 0;
        scale[static_cast<size_t>(i)] = 1.0 / big;
    }
    // Column by column, the factors replace the matrix: the upper one on and above the diagonal,
    // the lower one below it, whose diagonal of ones is not stored.
    for (int j = 0; j < n; ++j) {
        for (int i = 0; i < j; ++i) {
            double sum = m[i * n + j];
            for (int k = 0; k < i; ++k)
                sum -= m[i * n + k] * m[k * n + j];
            m[i * n + j] = sum;
        }
        double big = 0.0;
        int imax = j;
        for (int i = j; i < n; ++i) {
            double sum = m[i * n + j];
            for (int k = 0; k < j; ++k)
                sum -= m[i * n + k] * m[k * n + j];
            m[i * n + j] = sum;
            // Candidates are weighed against the largest entry of their row, so a row of big
            // numbers does not win the pivot by its scale alone.
            double v = scale[static_cast<size_t>(i)] * std::fabs(sum);
            if (v >= big) {
                big = v;
                imax = i;
            }
        }
        if (j != imax) {
            for (int k = 0; k < n; ++k)
                std::swap(m[imax * n + k], m[j * n + k]);
            *parity = -*parity;
            // Row j's scale moves with its row; the slot at j is not read again.
            scale[static_cast<size_t>(imax)] = scale[static_cast<size_t>(j)];
        }
        index[j] = imax;
        // A zero pivot becomes 1e-8, which keeps the divisions here and in lubksb away from zero.
        if (m[j * n + j] == 0.0)
            m[j * n + j] = fmatTiny;
        if (j != n - 1) {
            double inv = 1.0 / m[j * n + j];
            for (int i = j + 1; i < n; ++i)
                m[i * n + j] *= inv;
        }
    }
    return 1;
}

void lubksb(const double* lu, int n, const int* index, double* b)
{
    int first = -1;
    for (int i = 0; i < n; ++i) {
        // Replays the row swaps of ludcmp on b while substituting forward. Until the first nonzero
        // entry is met there is nothing to subtract, which saves work on the unit columns of
        // MatInvert.
        int ip = index[i];
        double sum = b[ip];
        b[ip] = b[i];
        if (first >= 0) {
            for (int j = first; j < i; ++j)
                sum -= lu[i * n + j] * b[j];
        } else if (sum != 0.0) {
            first = i;
        }
        b[i] = sum;
    }
    // Back substitution runs from the last row up, since each unknown needs those after it; b ends
    // up holding the solution.
    for (int i = n - 1; i >= 0; --i) {
        double sum = b[i];
        for (int j = i + 1; j < n; ++j)
            sum -= lu[i * n + j] * b[j];
        b[i] = sum / lu[i * n + i];
    }
}
