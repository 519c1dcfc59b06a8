// Geometry types of the player engine and their basic integer arithmetic.
//
// Units and conventions:
//  - Coordinates are 32-bit signed integers. Callers choose the unit: twips
//    for movie and stage data, or shape units (twips shifted left by 8 bits,
//    1/256 twip) inside shapes. The y axis points down.
//  - SFIXED is 16.16 fixed point: 0x10000 is 1.0. Matrix coefficients,
//    curve parameters t (0 the start, 0x8000 the middle, 0x10000 the end) and
//    angles (degrees, measured from +x towards +y; a full turn is 0x1680000)
//    are SFIXED.
//  - An SRECT is empty when its xmin is 0x80000000 (rectEmptyValue);
//    emptying a rectangle sets all four fields to that value. Functions that
//    unite rectangles skip empty operands.
//  - Fixed-point products are rounded to nearest, half up:
//    FixedMul(a, b) = (a * b + 0x8000) >> 16 in 64-bit arithmetic.
//  - A MATRIX maps (x, y) to (a*x + c*y + tx, b*x + d*y + ty), with a, b,
//    c, d in 16.16 and tx, ty in the coordinate unit of the point.
#pragma once

#include <cstdint>

struct GradColorRamp;

using SFIXED = int32_t;   // 16.16 fixed point
using SCOORD = int32_t;   // a coordinate in twips or shape units

inline constexpr SFIXED fixed1 = 0x10000;                           // 1.0
inline constexpr SCOORD rectEmptyValue = static_cast<SCOORD>(0x80000000u);
// Extent of RectSetHuge: room to shift a huge twips rectangle into shape
// units (8 bits left) without overflow.
inline constexpr SCOORD coordHuge = 0x3fffff;

struct SPOINT {
    SCOORD x;
    SCOORD y;
};

inline bool operator==(const SPOINT& p, const SPOINT& q) { return p.x == q.x && p.y == q.y; }
inline bool operator!=(const SPOINT& p, const SPOINT& q) { return !(p == q); }

struct SRECT {
    SCOORD xmin;
    SCOORD xmax;
    SCOORD ymin;
    SCOORD ymax;
};

struct MATRIX {
    SFIXED a;   // x scale
    SFIXED b;   // y from x (rotate/skew)
    SFIXED c;   // x from y (rotate/skew)
    SFIXED d;   // y scale
    SCOORD tx;
    SCOORD ty;
};

// A quadratic curve segment: start anchor, off-curve control point and end
// anchor. isLine is nonzero for a straight segment (the control point then
// lies on the line, normally at its middle). The byte after isLine is free
// for callers (the shape code keeps join marks there) and is copied along
// with the curve by every curve function.
struct CURVE {
    SPOINT anchor1;
    SPOINT control;
    SPOINT anchor2;
    uint8_t isLine;
    uint8_t userFlags;
    uint16_t reserved;
};

// A colour: stored in memory as blue, green, red, alpha bytes, so that
// `all` reads 0xAARRGGBB.
union SRGB {
    struct {
        uint8_t blue;
        uint8_t green;
        uint8_t red;
        uint8_t alpha;
    } rgb;
    uint32_t all;
};

// A colour transform: each channel c becomes (c * mult) / 256 + add, clamped
// to 0..255. Multipliers are in 1/256 (256 is unchanged), additions in colour
// units. `flags` caches which terms differ from the identity; it is zero for
// the identity transform and only for it (CalcFlags).
struct ColorTransform {
    enum : int32_t { needMultiply = 0x1, needAdd = 0x2 };

    int32_t flags;
    int16_t aa, ab;   // alpha multiplier, alpha addition
    int16_t ra, rb;   // red
    int16_t ga, gb;   // green
    int16_t ba, bb;   // blue

    void Clear();                                   // the identity, flags 0
    void CalcFlags();                               // recompute flags from the terms
    void Apply(SRGB* color) const;                  // transform one colour in place
    SRGB Apply(SRGB color) const;
    // Transforms every entry colour of a gradient ramp (Raster.h).
    void Apply(GradColorRamp* ramp) const;
    // The same eight terms.
    bool Equal(const ColorTransform& other) const;
    // This transform becomes `inner` followed by this one (this applied last).
    void Concat(const ColorTransform& inner);
};

// A 4x4 single-precision matrix for 3D placement, row-vector convention:
// a point (x, y, z, 1) times the matrix; elements 12, 13 and 14 are the
// translation x, y and z (twips).
struct Matrix3D {
    float m[16];

    Matrix3D() { init(1.0f); }
    explicit Matrix3D(const MATRIX& mat);         // lifts a 2D matrix (z untouched)

    void init(float s);                            // diagonal s, s, s, 1; zeros elsewhere
    bool isIdentity() const;
    void move(float x, float y, float z);         // adds a translation after the transform
    void scale(float sx, float sy, float sz);     // scales after the transform
    // out = a then b (out may alias either operand).
    static void mulInPlace(Matrix3D& out, const Matrix3D& a, const Matrix3D& b);
    bool nearEqual(const Matrix3D& other) const;  // all but 3, 7, 11, 15 within 1e-5
    bool EqualNonTranslational(const Matrix3D& other) const;  // 3x3 part within 1e-5
    void apply(float x, float y, float z, float* ox, float* oy, float* oz) const;

    // Rotations by `radians` about axis 0 (x), 1 (y) or 2 (z), turning +x
    // towards +y about z, +y towards +z about x and +z towards +x about y.
    void rotateAxis(int axis, float radians);           // after the transform
    void preRotateAboutAxis(int axis, float radians);   // before the transform
    bool invert();                                       // false (unchanged) when singular
    // Splits the matrix into scale, then rotations about x, y and z (radians,
    // in that order, as rotateAxis 0, 1, 2 on a scaled identity), then the
    // translation. Arrays of four; element 3 is left alone.
    void decomposeTRS(float translation[4], float rotation[4], float scale[4]) const;
    // Builds the matrix from such parts.
    void recomposeTRS(const float translation[4], const float rotation[4], const float scale[4]);
    // The matrix the fraction s (0 to 1) of the way to `end`: translation,
    // rotation angles and scales interpolated linearly.
    void interpolateTo(const Matrix3D& end, float s);
};

// ---------------------------------------------------------------------------
// Fixed point.

// (a * b + 0x8000) >> 16 in 64-bit arithmetic, truncated to 32 bits.
SFIXED FixedMul(SFIXED a, SFIXED b);
// The quotient a / b in 16.16, rounded half away from zero:
// (|a| * 2^17 / |b| + 1) >> 1 with the sign of a * b; saturates to
// 0x7fffffff (0x80000000 when negative) when b is 0 or the quotient does not fit.
SFIXED FixedDiv(SFIXED a, SFIXED b);
// The value of `v` rounded to the nearest multiple of `m` (halves away from
// zero); `v` unchanged when m is 0.
SCOORD FixedNearestMultiple(SCOORD v, SCOORD m);

// Angles in 16.16 degrees; results of the trigonometric functions in 16.16.
SFIXED _FPSin(SFIXED degrees);
SFIXED _FPCos(SFIXED degrees);
// Angle of the vector (x, y) in 16.16 degrees, in (-180, 180]; 0 for (0, 0).
SFIXED _FPATan2(SCOORD y, SCOORD x);
// The cosine of a 16.16 angle in degrees as 16.16 (same values as _FPCos).
SFIXED _QXCos(SFIXED degrees);

// ---------------------------------------------------------------------------
// Points.

void PointSet(SCOORD x, SCOORD y, SPOINT* out);
// Euclidean distance, rounded to nearest.
SCOORD PointDistance(const SPOINT* p, const SPOINT* q);
// An approximation of the distance that needs no square root (within about
// 4% of the exact one): 123/128 of the larger and 51/128 of the smaller of
// |dx|, |dy|. Inline: stroke joins ask it for every join.
inline SCOORD PointFastDistance(const SPOINT* p, const SPOINT* q)
{
    const int64_t dx = q->x > p->x ? int64_t{q->x} - p->x : int64_t{p->x} - q->x;
    const int64_t dy = q->y > p->y ? int64_t{q->y} - p->y : int64_t{p->y} - q->y;
    const int64_t hi = dx > dy ? dx : dy;
    const int64_t lo = dx > dy ? dy : dx;
    const int64_t d = (hi * 123 + lo * 51 + 64) >> 7;
    return d > INT32_MAX ? INT32_MAX : static_cast<SCOORD>(d);
}
// Length of the vector (x, y), rounded to nearest.
SCOORD PointLength(const SPOINT* v);
// Distance of p from the segment ab; `out` (when not null) receives the
// nearest point of the segment.
SCOORD PointNearestLine(const SPOINT* a, const SPOINT* b, const SPOINT* p, SPOINT* out = nullptr);
// Whether PointNearestLine(a, b, p) > d, mostly without its square root:
// for the many distance tests of the shape merge.
bool PointFartherThanLine(const SPOINT* a, const SPOINT* b, const SPOINT* p, SCOORD d);
// Direction of p seen from `center`: the angle of (p - center) in 16.16
// degrees, in (-180, 180] (the sense of atan2(dy, dx)); 0 when p is the centre.
SFIXED PointAngle(const SPOINT* p, const SPOINT* center);
// The point at `radius` from `center` in direction `angle` (rounded to nearest).
void PointPolar(SCOORD radius, SFIXED angle, const SPOINT* center, SPOINT* out);
// p scaled by a 16.16 factor, rounded to nearest.
void PointScale(SPOINT* p, SFIXED factor);
// PointFastDistance of the vector v from the origin.
SCOORD PointFastLength(const SPOINT* v);
// Scales the vector v to `length`; (0, 0) stays (0, 0).
void PointNormalize(SPOINT* v, SCOORD length);
// The midpoint of p and q (each coordinate (a + b) >> 1, or (a >> 1) + (b >> 1)
// when both values of either axis are at least 2^30 in magnitude).
void PointAverage(const SPOINT* p, const SPOINT* q, SPOINT* out);
// The point the fraction t (16.16) of the way from p to q: p + (q - p) * t, rounded.
void PointAverage(const SPOINT* p, const SPOINT* q, SFIXED t, SPOINT* out);
// Arithmetic shift of both coordinates: left for positive n, right for negative n.
void PointShift(SPOINT* p, int n);

// ---------------------------------------------------------------------------
// Rectangles.

void RectSetEmpty(SRECT* r);
bool RectIsEmpty(const SRECT* r);
void RectSet(SCOORD xmin, SCOORD ymin, SCOORD xmax, SCOORD ymax, SRECT* r);
void RectSetPoint(const SPOINT* p, SRECT* r);                     // zero size at p
void RectSetPoint2(const SPOINT* p, const SPOINT* q, SRECT* r);   // spanned by two points
void RectSetHuge(SRECT* r);                                        // +-coordHuge on both axes
// out = union of a and b; empty operands are skipped. out may alias a or b.
void RectUnion(const SRECT* a, const SRECT* b, SRECT* out);
void RectUnionPoint(const SPOINT* p, SRECT* r);
// Moves every side inwards by d (negative d grows); an empty rectangle stays empty.
void RectInset(SCOORD d, SRECT* r);
void RectShift(SRECT* r, int n);                                   // as PointShift, empty stays empty
void RectOffset(SCOORD dx, SCOORD dy, SRECT* r);
// True when the closed rectangles share at least one point; false if either is empty.
bool RectTestIntersect(const SRECT* a, const SRECT* b);
// out = intersection; empty when they do not meet. Returns whether they meet.
bool RectIntersect(const SRECT* a, const SRECT* b, SRECT* out);
bool RectPointIn(const SRECT* r, const SPOINT* p);                 // closed rectangle
bool RectEqual(const SRECT* a, const SRECT* b);
// Point i of r: 0 (xmin, ymax), 1 (xmax, ymax), 2 (xmax, ymin), 3 (xmin, ymin),
// 4 to 7 the middles of the sides in the same order (4 between 0 and 1, ...,
// 7 between 3 and 0), 8 the centre.
void RectGetPoint(const SRECT* r, int i, SPOINT* out);
void RectCenter(const SRECT* r, SPOINT* out);
// The index (for RectGetPoint) of the point opposite point i: the diagonally
// opposite corner, the middle of the opposite side, the centre for the centre.
int RectOppositePoint(int i);
// The size of a rectangle: the larger of its width and height; 0 when empty.
SCOORD RectSize(const SRECT* r);
// Gap between two rectangles: the distance of their nearest points, 0 when
// they meet; 0x7fffffff when either is empty.
SCOORD RectDistance(const SRECT* a, const SRECT* b);

// ---------------------------------------------------------------------------
// Matrices.

void MatrixIdentity(MATRIX* m);
bool MatrixIsIdentity(const MATRIX* m);
// Inline: the stage asks it several times for every object it draws.
inline bool MatrixEqual(const MATRIX* a, const MATRIX* b)
{
    return a->a == b->a && a->b == b->b && a->c == b->c && a->d == b->d && a->tx == b->tx && a->ty == b->ty;
}
// In-betweens at a 16.16 ratio (0 gives a, 0x10000 gives b): every matrix
// term, and every colour channel (alpha too), moves as
// a + (((b - a) * ratio + 0x8000) >> 16), rounded to nearest.
void Interpolate(const MATRIX* a, const MATRIX* b, int ratio, MATRIX* out);
void Interpolate(const SRGB* a, const SRGB* b, int ratio, SRGB* out);
// out = a then b: MatrixTransformPoint(out, p) = b(a(p)). out may alias a or b.
void MatrixConcat(const MATRIX* a, const MATRIX* b, MATRIX* out);
// out = the inverse of m; returns false (and the identity) when m is singular.
bool MatrixInvert(const MATRIX* m, MATRIX* out);
void MatrixTransformPoint(const MATRIX* m, const SPOINT* p, SPOINT* out);
void MatrixDeltaTransformPoint(const MATRIX* m, const SPOINT* p, SPOINT* out);   // no translation
// Bounds of the transformed corners of r; empty stays empty.
void MatrixTransformRect(const MATRIX* m, const SRECT* r, SRECT* out);
// A line thickness under m: the thickness times the mean of the two axis
// scales, sqrt((a*a + b*b + c*c + d*d) / 2).
SCOORD MatrixTransformThickness(const MATRIX* m, SCOORD thickness);
// The matrix that maps rectangle `from` onto rectangle `to` (scale and translate).
void MatrixMap(const SRECT* from, const SRECT* to, MATRIX* m);
// Like MatrixMap with one scale for both axes (the smaller of the two), the
// mapped rectangle centred in `to`.
void MatrixMapAspect(const SRECT* from, const SRECT* to, MATRIX* m);
// Scales and angles of the two axes, all 16.16: scale x = length of (a, b),
// scale y = length of (c, d), angle x = atan2(b, a), angle y = atan2(-c, d)
// (degrees). Either output may be null.
void MatrixDecompose(const MATRIX* m, SPOINT* scale, SPOINT* angles);
// A scale other than 1.0 on either axis (beyond one unit of 16.16).
bool MatrixIsScaled(const MATRIX* m);
// The x axis turned away from +x (b is not 0, or a is negative).
bool MatrixIsRotated(const MATRIX* m);
// The matrix mirrors (negative determinant).
bool MatrixIsFlipped(const MATRIX* m);
// The two axes are not perpendicular: the cosine of the angle between
// (a, b) and (c, d) exceeds `tolerance` in magnitude.
bool MatrixIsSkewed(const MATRIX* m, double tolerance);
// m becomes m followed by a translation.
void MatrixTranslate(MATRIX* m, SCOORD dx, SCOORD dy);
// m becomes m followed by a rotation by `angle` about the origin.
void MatrixRotate(MATRIX* m, SFIXED angle);
// m becomes m followed by a scale.
void MatrixScale(MATRIX* m, SFIXED sx, SFIXED sy);

// ---------------------------------------------------------------------------
// 3D points.

// A point in 3D, twips.
struct SPOINT3D {
    SCOORD x;
    SCOORD y;
    SCOORD z;
};

// The point carried through a 3D matrix, each coordinate rounded to nearest
// (held at the ends of the 32-bit range).
void Matrix3DApplyPoint(const Matrix3D& m, const SPOINT3D& in, SPOINT3D& out);
