/*
 * Pins down the results of the geometry functions on 16.16 fixed-point numbers, points,
 * rectangles, 2D and 3D matrices, colour transforms and interpolation. Many tests run a table of
 * cases through one function and demand the exact integer, since the direction of rounding is part
 * of what is checked. Where two roundings or floating point meet, a small tolerance is allowed
 * instead. Matrix order is mostly checked by mapping points, which shows at once which operand
 * acted first. The tests share no state, only the small builders at the top.
 */
#include "playerengine/Geometry.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Degrees and factors as 16.16 numbers: 1.0 is 65536. The cast cuts toward zero, so 0.5 or 45 is
// exact, but an angle like 53.1301 may be one unit off a rounded result, which the angle checks
// allow for.
constexpr SFIXED F(double v) { return static_cast<SFIXED>(v * 65536.0); }

// The four factors are real numbers turned into 16.16; tx and ty are plain coordinates and are not
// scaled. A point maps to x' = a * x + c * y + tx and y' = b * x + d * y + ty.
MATRIX Mat(double a, double b, double c, double d, SCOORD tx, SCOORD ty)
{
    return MATRIX{F(a), F(b), F(c), F(d), tx, ty};
}

// Takes both x values first, then both y values, in the order of the structure's fields.
SRECT Rect(SCOORD xmin, SCOORD xmax, SCOORD ymin, SCOORD ymax)
{
    return SRECT{xmin, xmax, ymin, ymax};
}

void ExpectRect(const SRECT& r, SCOORD xmin, SCOORD xmax, SCOORD ymin, SCOORD ymax)
{
    EXPECT_EQ(r.xmin, xmin);
    EXPECT_EQ(r.xmax, xmax);
    EXPECT_EQ(r.ymin, ymin);
    EXPECT_EQ(r.ymax, ymax);
}

} // namespace

// Fixes the sizes of the structures and the place of each channel in a colour: alpha is the top
// byte of the value, blue the lowest.
TEST(GeometryTypes, Layout)
{
    EXPECT_EQ(sizeof(SRECT), 16u);
    EXPECT_EQ(sizeof(MATRIX), 24u);
    EXPECT_EQ(sizeof(CURVE), 28u);
    SRGB c;
    c.all = 0x80402010u;
    EXPECT_EQ(c.rgb.alpha, 0x80);
    EXPECT_EQ(c.rgb.red, 0x40);
    EXPECT_EQ(c.rgb.green, 0x20);
    EXPECT_EQ(c.rgb.blue, 0x10);
}

// The product gets 0x8000 added and is shifted down by 16, so halves go up, also below zero: -3 *
// 0x8000 = -98304, plus 32768 is -65536, which gives -1.
TEST(FixedPoint, MultiplyRoundsHalfUp)
{
    struct Case { SFIXED a, b, want; };
    const Case cases[] = {
        {0x10000, 0x10000, 0x10000},
        {0x18000, 0x18000, 0x24000},   // 1.5 * 1.5 = 2.25
        {1, 0x8000, 1},                // 0.5 ulp rounds up
        {-1, 0x8000, 0},               // -0.5 ulp rounds up to 0
        {3, 0x8000, 2},                // 1.5 ulp -> 2
        {-3, 0x8000, -1},              // -1.5 ulp -> -1
        {0x7fff0000, 0x10000, 0x7fff0000},
        {-0x10000, 0x20000, -0x20000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << " * " << c.b);
        EXPECT_EQ(FixedMul(c.a, c.b), c.want);
    }
}

// Rounds the magnitude and then applies the sign, unlike the multiplication. Dividing by zero, or
// a quotient out of range, gives the largest value of the dividend's sign: 0x7fffffff over 1 (that
// is 1/65536) cannot fit.
TEST(FixedPoint, DivideRoundsAndSaturates)
{
    struct Case { SFIXED a, b, want; };
    const Case cases[] = {
        {0x10000, 0x20000, 0x8000},
        {1, 3, 0x5555},                // 21845.33 -> 21845
        {2, 3, 0xaaab},                // 43690.67 -> 43691
        {-2, 3, -0xaaab},              // sign applied after rounding
        {0x10000, 0, 0x7fffffff},
        {-0x10000, 0, static_cast<SFIXED>(0x80000000u)},
        {0x7fffffff, 1, 0x7fffffff},
        {-0x7fffffff, 1, static_cast<SFIXED>(0x80000000u)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << " / " << c.b);
        EXPECT_EQ(FixedDiv(c.a, c.b), c.want);
    }
}

// Halves go away from zero: 300 becomes 400 and -300 becomes -400, while 299 falls back to 200. A
// multiple of 0 leaves the value as it is instead of dividing by it.
TEST(FixedPoint, NearestMultiple)
{
    struct Case { SCOORD v, m, want; };
    const Case cases[] = {{310, 200, 400}, {299, 200, 200}, {300, 200, 400}, {-300, 200, -400}, {17, 0, 17}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.v << " to " << c.m);
        EXPECT_EQ(FixedNearestMultiple(c.v, c.m), c.want);
    }
}

TEST(FixedPoint, Trigonometry)
{
    struct Case { double deg; SFIXED sin, cos; };
    const Case cases[] = {{0, 0, 0x10000}, {90, 0x10000, 0}, {180, 0, -0x10000}, {-90, -0x10000, 0}, {30, 0x8000, 0xddb4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.deg);
        EXPECT_EQ(_FPSin(F(c.deg)), c.sin);
        EXPECT_EQ(_FPCos(F(c.deg)), c.cos);
        EXPECT_EQ(_QXCos(F(c.deg)), c.cos);
    }
    // The first argument is y, the second x, and the answer is in 16.16 degrees: y 0 with x -5 is
    // 180. Both zero has no direction and answers 0.
    EXPECT_EQ(_FPATan2(10, 10), F(45));
    EXPECT_EQ(_FPATan2(0, -5), F(180));
    EXPECT_EQ(_FPATan2(-5, 0), F(-90));
    EXPECT_EQ(_FPATan2(0, 0), 0);
}

TEST(Points, DistancesAndAngles)
{
    const SPOINT o{0, 0};
    struct Case { SPOINT p; SCOORD dist; SFIXED angle; };
    const Case cases[] = {
        {{3, 4}, 5, F(53.13010235415598)},
        {{10, 0}, 10, 0},
        {{0, 10}, 10, F(90)},          // +y: down on the stage
        {{-10, 0}, 10, F(180)},
        {{0, -10}, 10, F(-90)},
        {{1, 1}, 1, F(45)},            // 1.414 rounds to 1
        {{1, 2}, 2, F(63.43494882292201)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.p.x << "," << c.p.y);
        EXPECT_EQ(PointDistance(&o, &c.p), c.dist);
        EXPECT_EQ(PointLength(&c.p), c.dist);
        // The angle is that of the first point seen from the second, so swapping the arguments
        // would turn it by 180 degrees.
        EXPECT_NEAR(PointAngle(&c.p, &o), c.angle, 1);
    }
    // Distances beyond 32 bits of squared length stay exact.
    SPOINT far1{-2000000000, -2000000000};
    SPOINT far2{2000000000, 2000000000};
    SPOINT farX{2000000000, 0};
    SPOINT farNX{-2000000000, 0};
    // The true distance of 4000000000 does not fit a signed 32-bit coordinate, so the largest one
    // is answered.
    EXPECT_EQ(PointDistance(&farNX, &farX), 2147483647);   // 4e9 saturates
    EXPECT_EQ(PointDistance(&o, &farX), 2000000000);
    EXPECT_EQ(PointDistance(&far1, &far1), 0);
    (void)far2;
}

// The quick estimate is checked every 5 degrees over one quadrant, at a radius where the rounding
// of the point itself hardly counts: 4 percent of 100000 is 4000.
TEST(Points, FastDistanceStaysWithinFourPercent)
{
    const SPOINT o{0, 0};
    for (int a = 0; a <= 90; a += 5) {
        SPOINT p;
        PointPolar(100000, F(a), &o, &p);
        SCOORD fast = PointFastDistance(&o, &p);
        SCOPED_TRACE(a);
        EXPECT_NEAR(fast, 100000, 4000);
    }
}

TEST(Points, PolarNormalizeAverageShift)
{
    const SPOINT c{100, 200};
    SPOINT p;
    PointPolar(50, F(90), &c, &p);
    EXPECT_EQ(p, (SPOINT{100, 250}));
    PointPolar(50, F(180), &c, &p);
    EXPECT_EQ(p, (SPOINT{50, 200}));

    SPOINT v{30, 40};
    // (30, 40) is 50 long, so a length of 10 scales it by 1/5. A zero vector has no direction and
    // must come back unchanged instead of dividing by its length.
    PointNormalize(&v, 10);
    EXPECT_EQ(v, (SPOINT{6, 8}));
    SPOINT zero{0, 0};
    PointNormalize(&zero, 10);
    EXPECT_EQ(zero, (SPOINT{0, 0}));

    struct AvgCase { SPOINT a, b, want; };
    // Where the sum of x could overflow, each value is halved before adding, on both axes. That
    // loses the odd bits: y of 1 and 3 gives 0 + 1 = 1, where the plain sum would give 2.
    const AvgCase avg[] = {
        {{0, 0}, {3, 5}, {1, 2}},
        {{-3, -5}, {0, 0}, {-2, -3}},                        // arithmetic shift rounds down
        {{0x7ffffff0, 1}, {0x7fffffe0, 3}, {0x7fffffe8, 1}}, // large x: both axes from halves
        {{-0x7ffffff0, 0}, {-0x7fffffff - 1, 0}, {-0x7ffffff8, 0}},
    };
    for (const AvgCase& c2 : avg) {
        SPOINT r;
        PointAverage(&c2.a, &c2.b, &r);
        EXPECT_EQ(r, c2.want);
    }
    SPOINT a{0, 0}, b{100, -100}, r;
    // The weight is 16.16 toward the second point: 0x2000 is 1/8, so 100 gives 12.5.
    PointAverage(&a, &b, 0x2000, &r);
    EXPECT_EQ(r, (SPOINT{13, -12}));   // 12.5 and -12.5 round half up

    SPOINT s{-257, 256};
    // A negative count shifts right and rounds down: -257 / 256 is a little below -1 and becomes
    // -2. Shifting back by 8 gives -512, so the pair does not restore the value.
    PointShift(&s, -8);
    EXPECT_EQ(s, (SPOINT{-2, 1}));
    PointShift(&s, 8);
    EXPECT_EQ(s, (SPOINT{-512, 256}));

    SPOINT sc{100, -100};
    PointScale(&sc, 0x18000);
    EXPECT_EQ(sc, (SPOINT{150, -150}));
}

TEST(Points, NearestLine)
{
    const SPOINT a{0, 0}, b{100, 0};
    struct Case { SPOINT p; SCOORD dist; SPOINT nearest; };
    // Beyond either end the nearest point is that end, not the foot on the line's extension: (-30,
    // 40) is 50 from (0, 0), not 40 from the line.
    const Case cases[] = {
        {{50, 30}, 30, {50, 0}},
        {{-30, 40}, 50, {0, 0}},       // beyond the start: distance to the end point
        {{130, -40}, 50, {100, 0}},    // beyond the end
        {{100, 0}, 0, {100, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.p.x << "," << c.p.y);
        SPOINT n;
        EXPECT_EQ(PointNearestLine(&a, &b, &c.p, &n), c.dist);
        EXPECT_EQ(n, c.nearest);
    }
    const SPOINT d{0, 0}, e{100, 100}, p{0, 100};
    EXPECT_EQ(PointNearestLine(&d, &e, &p), 71);   // 70.71
    EXPECT_EQ(PointNearestLine(&d, &d, &p), 100);  // degenerate segment: a point
}

// The quick test agrees with the rounded distance everywhere, also right
// at the rounding boundary: points placed at d - 1 to d + 2 from segments
// of every direction and length (a point segment among them), on the side,
// past the ends, and at coordinates near the 32-bit limits.
TEST(Points, FartherThanLineAgreesWithTheRoundedDistance)
{
    // A fixed start value makes every run test the same points. The low 8 bits of the state are
    // dropped because they repeat soonest in such a generator. Results run from 0 to range - 1.
    uint32_t state = 97;
    auto next = [&state](int32_t range) {
        state = state * 1664525u + 1013904223u;
        return static_cast<int32_t>((state >> 8) % static_cast<uint32_t>(range));
    };
    int near = 0;
    for (int k = 0; k < 4000; ++k) {
        SCOPED_TRACE(k);
        // The choices below go by k modulo 3, 4, 5, 7 and 11. These share no factor, so a
        // combination comes back only after 4620 rounds, more than the loop makes.
        const int32_t span = k % 5 == 0 ? 4 : k % 5 == 1 ? 3000 : 1 << 20;
        // The greatest span adds at most 0xfffff, so 0x7ff00000 plus it just reaches 0x7fffffff
        // and the segment's ends still fit.
        const SCOORD base = k % 7 == 0 ? 0x7ff00000 : k % 7 == 1 ? -0x7ff00000 : 0;
        const SPOINT a{base + next(span), base + next(span)};
        const SPOINT b = k % 11 == 0 ? a : SPOINT{base + next(span), base + next(span)};
        const SCOORD d = k % 3 == 0 ? 512 : k % 3 == 1 ? next(2000) : 0;
        // A point about d + offset away: off the segment's middle along its
        // normal, or off an end.
        const double dx = double(b.x) - a.x, dy = double(b.y) - a.y;
        const double len = std::sqrt(dx * dx + dy * dy);
        // A point segment has no direction, so fixed unit vectors stand in for the normal here and
        // the direction below; otherwise the division would be by zero.
        const double nx = len > 0 ? -dy / len : 1.0, ny = len > 0 ? dx / len : 0.0;
        const double off = d - 1.0 + 3.0 * next(1000) / 1000.0;
        // A quarter of the points lie before the start, a quarter past the end and the rest beside
        // the segment.
        const double t = k % 4 == 0 ? -0.2 : k % 4 == 1 ? 1.3 : next(1000) / 1000.0;
        // Past an end: straight on from that end, away from the other.
        const double ux = len > 0 ? dx / len : 1.0, uy = len > 0 ? dy / len : 0.0;
        SPOINT p;
        if (t < 0) {
            p = SPOINT{static_cast<SCOORD>(std::llround(a.x - ux * off)), static_cast<SCOORD>(std::llround(a.y - uy * off))};
        } else if (t > 1) {
            p = SPOINT{static_cast<SCOORD>(std::llround(b.x + ux * off)), static_cast<SCOORD>(std::llround(b.y + uy * off))};
        } else {
            p = SPOINT{static_cast<SCOORD>(std::llround(a.x + dx * t + nx * off)),
                       static_cast<SCOORD>(std::llround(a.y + dy * t + ny * off))};
        }
        // The rounded distance is the reference. The quick test must answer exactly what comparing
        // it with d would, so a distance of d itself is not farther.
        const SCOORD exact = PointNearestLine(&a, &b, &p);
        near += exact >= d - 1 && exact <= d + 2;
        EXPECT_EQ(PointFartherThanLine(&a, &b, &p, d), exact > d) << exact << " against " << d;
    }
    // Most points fell in the band where rounding decides.
    EXPECT_GT(near, 2000);
    const SPOINT a{0, 0}, b{100, 0}, p{50, 30};
    EXPECT_TRUE(PointFartherThanLine(&a, &b, &p, 29));
    EXPECT_FALSE(PointFartherThanLine(&a, &b, &p, 30));
    EXPECT_TRUE(PointFartherThanLine(&a, &b, &p, -1));   // no distance is negative
}

TEST(Rects, EmptyHandling)
{
    SRECT e;
    RectSetEmpty(&e);
    EXPECT_TRUE(RectIsEmpty(&e));
    // Empty is a marker value in all four fields, not a matter of size. A rectangle of a single
    // point is not empty.
    ExpectRect(e, rectEmptyValue, rectEmptyValue, rectEmptyValue, rectEmptyValue);

    SRECT r = Rect(0, 10, 0, 20);
    SRECT u;
    // An empty operand adds nothing: the union is the other rectangle, whichever side it stands
    // on.
    RectUnion(&e, &r, &u);
    ExpectRect(u, 0, 10, 0, 20);
    RectUnion(&r, &e, &u);
    ExpectRect(u, 0, 10, 0, 20);
    RectUnion(&e, &e, &u);
    EXPECT_TRUE(RectIsEmpty(&u));

    // Operations on an empty rectangle keep it empty.
    SRECT x = e;
    // Without a check for the marker, growing, shifting or moving would change the fields and turn
    // nothing into a real rectangle somewhere far off.
    RectInset(-10, &x);
    EXPECT_TRUE(RectIsEmpty(&x));
    RectShift(&x, 8);
    EXPECT_TRUE(RectIsEmpty(&x));
    RectOffset(5, 5, &x);
    EXPECT_TRUE(RectIsEmpty(&x));
    EXPECT_FALSE(RectTestIntersect(&e, &r));
    SPOINT p{0, 0};
    EXPECT_FALSE(RectPointIn(&e, &p));
    // The first point joined to an empty rectangle makes one of zero size at that point, from
    // which bounds can grow.
    RectUnionPoint(&p, &x);
    ExpectRect(x, 0, 0, 0, 0);
    // No distance exists to an empty rectangle, so the largest value stands for it and loses any
    // search for the nearest.
    EXPECT_EQ(RectDistance(&e, &r), 0x7fffffff);
    MATRIX m = Mat(2, 0, 0, 2, 100, 100);
    SRECT t;
    MatrixTransformRect(&m, &e, &t);
    EXPECT_TRUE(RectIsEmpty(&t));
}

TEST(Rects, UnionInsetIntersect)
{
    struct Case { SRECT a, b; SRECT uni; bool meets; SRECT inter; };
    // Edges belong to the rectangle, so touching corners meet and give an intersection of zero
    // size. One unit apart they do not, and the result is set to empty.
    const Case cases[] = {
        {Rect(0, 10, 0, 10), Rect(5, 20, -5, 5), Rect(0, 20, -5, 10), true, Rect(5, 10, 0, 5)},
        {Rect(0, 10, 0, 10), Rect(10, 20, 10, 20), Rect(0, 20, 0, 20), true, Rect(10, 10, 10, 10)},  // corners touch
        {Rect(0, 10, 0, 10), Rect(11, 20, 0, 10), Rect(0, 20, 0, 10), false, Rect(rectEmptyValue, rectEmptyValue, rectEmptyValue, rectEmptyValue)},
    };
    for (const Case& c : cases) {
        SRECT u, i;
        RectUnion(&c.a, &c.b, &u);
        ExpectRect(u, c.uni.xmin, c.uni.xmax, c.uni.ymin, c.uni.ymax);
        EXPECT_EQ(RectTestIntersect(&c.a, &c.b), c.meets);
        EXPECT_EQ(RectIntersect(&c.a, &c.b, &i), c.meets);
        ExpectRect(i, c.inter.xmin, c.inter.xmax, c.inter.ymin, c.inter.ymax);
    }

    SRECT r = Rect(0, 100, 0, 50);
    RectInset(10, &r);
    ExpectRect(r, 10, 90, 10, 40);
    // A negative inset grows the rectangle by as much on each side: 10 becomes 4 and 90 becomes
    // 96.
    RectInset(-6, &r);
    ExpectRect(r, 4, 96, 4, 46);

    SRECT s = Rect(-256, 511, 0, 257);
    // Each field is shifted right and rounded down, so 511 and 257 both become 1, and shifting
    // back yields 256 for each.
    RectShift(&s, -8);
    ExpectRect(s, -1, 1, 0, 1);
    RectShift(&s, 8);
    ExpectRect(s, -256, 256, 0, 256);

    SRECT h;
    RectSetHuge(&h);
    RectShift(&h, 8);   // a huge twips rectangle fits in shape units
    EXPECT_GT(h.xmax, 0);
    EXPECT_LT(h.xmin, 0);
    EXPECT_FALSE(RectIsEmpty(&h));

    SRECT set;
    // Takes two corners as x, y pairs, (10, 20) and (0, 5), and sorts each axis.
    RectSet(10, 20, 0, 5, &set);    // corners in any order
    ExpectRect(set, 0, 10, 5, 20);
}

TEST(Rects, GetPointOrderAndDistance)
{
    const SRECT r = Rect(0, 100, 0, 50);
    // Indices 0 to 3 are the corners from (xmin, ymax) round by way of (xmax, ymax); 4 to 7 are
    // the middles of the sides, starting with that of ymax; 8 is the centre.
    const SPOINT want[9] = {{0, 50}, {100, 50}, {100, 0}, {0, 0}, {50, 50}, {100, 25}, {50, 0}, {0, 25}, {50, 25}};
    for (int i = 0; i < 9; ++i) {
        SCOPED_TRACE(i);
        SPOINT p;
        RectGetPoint(&r, i, &p);
        EXPECT_EQ(p, want[i]);
    }
    struct Case { SRECT b; SCOORD dist; };
    // The gaps on the two axes combine as a straight line: 30 across and 40 down is 50, and 5 by 5
    // is 7.07, rounded to 7. Overlap on an axis counts as no gap.
    const Case cases[] = {{Rect(50, 60, 10, 20), 0}, {Rect(130, 140, 0, 10), 30}, {Rect(130, 140, 90, 99), 50}, {Rect(-10, -5, -10, -5), 7}};
    for (const Case& c : cases)
        EXPECT_EQ(RectDistance(&r, &c.b), c.dist);
}

TEST(Matrices, ConcatIsFirstThenSecond)
{
    // Scale by 2 then translate by (100, 0): the point (10, 10) lands on (120, 20).
    MATRIX scale = Mat(2, 0, 0, 2, 0, 0);
    MATRIX move = Mat(1, 0, 0, 1, 100, 0);
    MATRIX m;
    MatrixConcat(&scale, &move, &m);
    SPOINT p{10, 10}, q;
    MatrixTransformPoint(&m, &p, &q);
    EXPECT_EQ(q, (SPOINT{120, 20}));
    MatrixConcat(&move, &scale, &m);   // the other order: (220, 20)
    MatrixTransformPoint(&m, &p, &q);
    EXPECT_EQ(q, (SPOINT{220, 20}));

    struct Case { MATRIX a, b; SPOINT p; };
    const Case cases[] = {
        {Mat(0, 1, -1, 0, 5, 7), Mat(1.5, 0, 0.25, 2, -40, 3), {100, -33}},
        {Mat(1, 0.5, 0, 1, 0, 0), Mat(0.75, 0, 0, -1, 20, 20), {-70, 13}},
        {Mat(3, 0, 0, 3, 1000, 2000), Mat(0, -1, 1, 0, 0, 0), {40, 40}},
    };
    for (const Case& c : cases) {
        MATRIX ab;
        MatrixConcat(&c.a, &c.b, &ab);
        SPOINT one, two, direct;
        MatrixTransformPoint(&c.a, &c.p, &one);
        MatrixTransformPoint(&c.b, &one, &two);
        MatrixTransformPoint(&ab, &c.p, &direct);
        // The combined matrix rounds the point once, the two steps round it twice, so they may
        // differ by one unit.
        EXPECT_NEAR(direct.x, two.x, 1);
        EXPECT_NEAR(direct.y, two.y, 1);
    }

    // Aliasing the output with an operand.
    MATRIX a = Mat(2, 0, 0, 2, 1, 1);
    MATRIX b = Mat(1, 0, 0, 1, 10, 10);
    // The output is also the first operand, so the function must not overwrite a field it has yet
    // to read. The translation 1 is scaled by 1 and moved by 10, giving 11.
    MatrixConcat(&a, &b, &a);
    EXPECT_TRUE(MatrixEqual(&a, &(const MATRIX&)Mat(2, 0, 0, 2, 11, 11)));
}

TEST(Matrices, TransformRoundsToNearest)
{
    MATRIX half = Mat(0.5, 0, 0, 0.5, 0, 0);
    struct Case { SPOINT p, want; };
    // Halves round up, also below zero: 1.5 gives 2, -1.5 gives -1 and -0.5 gives 0.
    const Case cases[] = {{{3, -3}, {2, -1}}, {{1, -1}, {1, 0}}, {{4, 5}, {2, 3}}};
    for (const Case& c : cases) {
        SPOINT q;
        MatrixTransformPoint(&half, &c.p, &q);
        EXPECT_EQ(q, c.want);
    }
    MATRIX m = Mat(1, 0, 0, 1, 500, -500);
    SPOINT p{1, 1}, q;
    // A delta is a direction or size, so the translation of (500, -500) is left out.
    MatrixDeltaTransformPoint(&m, &p, &q);
    EXPECT_EQ(q, (SPOINT{1, 1}));
}

TEST(Matrices, Inversion)
{
    const MATRIX cases[] = {
        Mat(2, 0, 0, 4, 100, -60),
        Mat(0, 1, -1, 0, 30, 40),
        Mat(1.5, 0.5, -0.25, 0.75, -1234, 5678),
        Mat(1, 0, 0, 1, 0, 0),
    };
    for (const MATRIX& m : cases) {
        MATRIX inv, back;
        ASSERT_TRUE(MatrixInvert(&m, &inv));
        MatrixConcat(&m, &inv, &back);
        // The inverse's factors are themselves rounded to 16.16, so the product may miss the
        // identity by a unit or two.
        EXPECT_NEAR(back.a, fixed1, 2);
        EXPECT_NEAR(back.b, 0, 2);
        EXPECT_NEAR(back.c, 0, 2);
        EXPECT_NEAR(back.d, fixed1, 2);
        EXPECT_NEAR(back.tx, 0, 1);
        EXPECT_NEAR(back.ty, 0, 1);
        const SPOINT pts[] = {{0, 0}, {1000, -77}, {-250, 999}};
        for (const SPOINT& p : pts) {
            SPOINT q, r;
            MatrixTransformPoint(&m, &p, &q);
            MatrixTransformPoint(&inv, &q, &r);
            EXPECT_NEAR(r.x, p.x, 1);
            EXPECT_NEAR(r.y, p.y, 1);
        }
    }
    MATRIX exact;
    MATRIX m = Mat(2, 0, 0, 4, 100, -60);
    MatrixInvert(&m, &exact);
    // Halves and quarters are exact in 16.16, so here the inverse must be exact: tx is -100 * 0.5
    // = -50 and ty is 60 * 0.25 = 15.
    EXPECT_TRUE(MatrixEqual(&exact, &(const MATRIX&)Mat(0.5, 0, 0, 0.25, -50, 15)));

    MATRIX singular = Mat(1, 2, 2, 4, 5, 5), out;
    // The determinant is 1 * 4 - 2 * 2 = 0. The call answers false and still sets the output, to
    // the identity, so it never holds leftovers.
    EXPECT_FALSE(MatrixInvert(&singular, &out));
    EXPECT_TRUE(MatrixIsIdentity(&out));
}

TEST(Matrices, RectsThicknessMapRotate)
{
    // The turn maps (x, y) to (-y, x), so y from 0 to 50 becomes x from -50 to 0; the result has
    // to be sorted again to keep xmin below xmax.
    MATRIX rot = Mat(0, 1, -1, 0, 0, 0);   // a quarter turn from +x towards +y
    SRECT r = Rect(0, 100, 0, 50), t;
    MatrixTransformRect(&rot, &r, &t);
    ExpectRect(t, -50, 0, 0, 100);

    MATRIX twips = Mat(20, 0, 0, 20, 0, 0);
    MatrixTransformRect(&twips, &r, &t);
    ExpectRect(t, 0, 2000, 0, 1000);

    EXPECT_EQ(MatrixTransformThickness(&twips, 20), 400);
    MATRIX id;
    MatrixIdentity(&id);
    EXPECT_EQ(MatrixTransformThickness(&id, 20), 20);
    MATRIX sx = Mat(3, 0, 0, 1, 0, 0);   // sqrt((9 + 1) / 2) = 2.236
    EXPECT_EQ(MatrixTransformThickness(&sx, 100), 224);

    SRECT from = Rect(10, 20, 0, 40), to = Rect(0, 100, 100, 120), mapped;
    MATRIX map;
    // Each axis is fitted on its own: x is scaled by 100 / 10 = 10 and moved by -100, y is scaled
    // by 20 / 40 = 0.5 and moved by 100.
    MatrixMap(&from, &to, &map);
    MatrixTransformRect(&map, &from, &mapped);
    ExpectRect(mapped, 0, 100, 100, 120);

    MATRIX m;
    MatrixIdentity(&m);
    MatrixTranslate(&m, 10, 0);
    MatrixRotate(&m, F(90));   // translation first, then the rotation turns it
    SPOINT p{0, 0}, q;
    MatrixTransformPoint(&m, &p, &q);
    EXPECT_EQ(q, (SPOINT{0, 10}));
    // Scaling too comes after what the matrix already does, so it also multiplies the translation:
    // (0, 10) becomes (0, 30).
    MatrixScale(&m, F(2), F(3));
    MatrixTransformPoint(&m, &p, &q);
    EXPECT_EQ(q, (SPOINT{0, 30}));
}

TEST(ColorTransforms, ApplyConcatFlags)
{
    ColorTransform ct;
    ct.Clear();
    EXPECT_EQ(ct.flags, 0);
    SRGB c;
    c.all = 0xff804020u;
    EXPECT_EQ(ct.Apply(c).all, 0xff804020u);

    ct.ra = 128;     // half red
    ct.bb = 300;     // plenty of blue, clamped
    ct.ab = -300;    // no alpha
    // The flags tell Apply which work is needed, so they have to be worked out again after the
    // fields are set by hand. A factor of 256 is one.
    ct.CalcFlags();
    EXPECT_EQ(ct.flags, ColorTransform::needMultiply | ColorTransform::needAdd);
    SRGB out = ct.Apply(c);
    EXPECT_EQ(out.rgb.red, 0x40);
    EXPECT_EQ(out.rgb.green, 0x40);
    EXPECT_EQ(out.rgb.blue, 0xff);
    EXPECT_EQ(out.rgb.alpha, 0);

    ColorTransform outer, inner;
    outer.Clear();
    inner.Clear();
    inner.ra = 128;
    inner.rb = 10;
    outer.ra = 512;
    outer.rb = 1;
    inner.CalcFlags();
    outer.CalcFlags();
    ColorTransform both = outer;
    // Concat puts its argument first and the object's own transform second. The red terms join to
    // a factor of 512 * 128 / 256 = 256 and an addend of 10 * 2 + 1 = 21, so 100 becomes 121.
    both.Concat(inner);
    SRGB x;
    x.all = 0xff640000u;   // red 100
    SRGB viaTwo = outer.Apply(inner.Apply(x));
    EXPECT_EQ(both.Apply(x).all, viaTwo.all);   // (100/2 + 10) * 2 + 1 = 121
    EXPECT_EQ(viaTwo.rgb.red, 121);
}

TEST(Matrices3D, LiftMultiplyCompare)
{
    Matrix3D id;
    EXPECT_TRUE(id.isIdentity());
    MATRIX m2 = Mat(2, 0, 0, 3, 100, 200);
    // Lifting a 2D matrix leaves z as it is: (10, 10, 5) becomes 2 * 10 + 100, 3 * 10 + 200 and 5.
    Matrix3D m(m2);
    float x, y, z;
    m.apply(10, 10, 5, &x, &y, &z);
    EXPECT_FLOAT_EQ(x, 120);
    EXPECT_FLOAT_EQ(y, 230);
    EXPECT_FLOAT_EQ(z, 5);

    Matrix3D t;
    t.move(1, 2, 3);
    Matrix3D r;
    Matrix3D::mulInPlace(r, m, t);   // m then t
    r.apply(0, 0, 0, &x, &y, &z);
    EXPECT_FLOAT_EQ(x, 101);
    EXPECT_FLOAT_EQ(y, 202);
    EXPECT_FLOAT_EQ(z, 3);
    EXPECT_TRUE(t.EqualNonTranslational(id));
    EXPECT_FALSE(t.nearEqual(id));

    Matrix3D d = id;
    // Element 5 is on the diagonal, the factor of y. A difference of 0.00002 is already more than
    // the comparison lets pass.
    d.m[5] += 0.00002f;
    EXPECT_FALSE(d.EqualNonTranslational(id));
    Matrix3D e = id;
    e.m[15] = 2.0f;   // element 15 is not compared
    EXPECT_TRUE(e.nearEqual(id));
}

TEST(Matrices, DecomposeAndPredicates)
{
    struct Case { MATRIX m; SPOINT scale, angles; bool scaled, rotated, flipped, skewed; };
    // Scales are lengths of the matrix's axes and so come out positive; a mirror shows as angles
    // 180 apart. In the last case the y axis is sqrt(0.25 + 1) = 1.118 long, 73271 in 16.16, which
    // is why a plain skew also counts as scaled.
    const Case cases[] = {
        {Mat(1, 0, 0, 1, 5, 5), {F(1), F(1)}, {0, 0}, false, false, false, false},
        {Mat(2, 0, 0, 0.5, 0, 0), {F(2), F(0.5)}, {0, 0}, true, false, false, false},
        {Mat(0, 1, -1, 0, 0, 0), {F(1), F(1)}, {F(90), F(90)}, false, true, false, false},
        {Mat(-1, 0, 0, 1, 0, 0), {F(1), F(1)}, {F(180), 0}, false, true, true, false},
        {Mat(1, 0, 0.5, 1, 0, 0), {F(1), 73271}, {0, F(-26.56505117707799)}, true, false, false, true},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        const Case& c = cases[i];
        SPOINT scale, angles;
        MatrixDecompose(&c.m, &scale, &angles);
        EXPECT_EQ(scale, c.scale);
        EXPECT_NEAR(angles.x, c.angles.x, 1);
        EXPECT_NEAR(angles.y, c.angles.y, 1);
        EXPECT_EQ(MatrixIsScaled(&c.m), c.scaled);
        EXPECT_EQ(MatrixIsRotated(&c.m), c.rotated);
        EXPECT_EQ(MatrixIsFlipped(&c.m), c.flipped);
        EXPECT_EQ(MatrixIsSkewed(&c.m, 0.001), c.skewed);
    }
}

TEST(Rects, SizeOppositeAspect)
{
    const SRECT r = Rect(0, 100, 0, 40);
    EXPECT_EQ(RectSize(&r), 100);
    SRECT e;
    RectSetEmpty(&e);
    EXPECT_EQ(RectSize(&e), 0);
    // In the order of RectGetPoint, each corner pairs with the one across the centre and each
    // side's middle with that of the other side; the centre is its own opposite.
    const int opposite[9] = {2, 3, 0, 1, 6, 7, 4, 5, 8};
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(RectOppositePoint(i), opposite[i]);

    // 100 by 40 into 50 by 50: scale 0.5, centred vertically.
    const SRECT to = Rect(0, 50, 0, 50);
    MATRIX m;
    MatrixMapAspect(&r, &to, &m);
    SRECT mapped;
    MatrixTransformRect(&m, &r, &mapped);
    ExpectRect(mapped, 0, 50, 15, 35);
}

TEST(Matrices3D, RotateInvertDecompose)
{
    const float quarter = 1.5707963f;
    struct Case { int axis; float in[3]; float out[3]; };
    const Case cases[] = {
        {2, {1, 0, 0}, {0, 1, 0}},   // about z: +x towards +y, as MatrixRotate
        {0, {0, 1, 0}, {0, 0, 1}},   // about x: +y towards +z
        {1, {0, 0, 1}, {1, 0, 0}},   // about y: +z towards +x
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.axis);
        Matrix3D r;
        r.rotateAxis(c.axis, quarter);
        float x, y, z;
        r.apply(c.in[0], c.in[1], c.in[2], &x, &y, &z);
        EXPECT_NEAR(x, c.out[0], 1e-6);
        EXPECT_NEAR(y, c.out[1], 1e-6);
        EXPECT_NEAR(z, c.out[2], 1e-6);
    }
    // The 3D rotation about z agrees with the 2D one lifted.
    MATRIX m2;
    MatrixIdentity(&m2);
    MatrixRotate(&m2, F(30));
    Matrix3D lifted(m2), turned;
    turned.rotateAxis(2, 30.0f * 3.1415927f / 180.0f);
    EXPECT_TRUE(lifted.nearEqual(turned));

    // Before and after: a move then a turn differs from a turn then a move.
    Matrix3D after, before;
    // rotateAxis acts after the move, so the origin goes to (10, 0) and is then turned to (0, 10).
    // preRotateAboutAxis acts before it, so the origin stays put under the turn and is only moved.
    after.move(10, 0, 0);
    after.rotateAxis(2, quarter);
    before.move(10, 0, 0);
    before.preRotateAboutAxis(2, quarter);
    float x, y, z;
    after.apply(0, 0, 0, &x, &y, &z);
    EXPECT_NEAR(x, 0, 1e-4);
    EXPECT_NEAR(y, 10, 1e-4);
    before.apply(0, 0, 0, &x, &y, &z);
    EXPECT_NEAR(x, 10, 1e-4);
    EXPECT_NEAR(y, 0, 1e-4);

    Matrix3D full;
    // Scale, then turns about x, y and z, then the move: the same parts in the same order come
    // back from decomposeTRS below. In another order the angles would not match.
    full.scale(2, 3, 4);
    full.rotateAxis(0, 0.3f);
    full.rotateAxis(1, -0.5f);
    full.rotateAxis(2, 1.1f);
    full.move(100, -200, 50);
    Matrix3D inv = full, prod;
    ASSERT_TRUE(inv.invert());
    Matrix3D::mulInPlace(prod, full, inv);
    // Elements 0, 5, 10 and 15 are the diagonal.
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(prod.m[i], (i % 5 == 0) ? 1.0f : 0.0f, 1e-4) << i;
    Matrix3D flat;
    flat.init(0.0f);
    EXPECT_FALSE(flat.invert());

    float t[4] = {}, r[4] = {}, s[4] = {};
    full.decomposeTRS(t, r, s);
    EXPECT_NEAR(s[0], 2, 1e-4);
    EXPECT_NEAR(s[1], 3, 1e-4);
    EXPECT_NEAR(s[2], 4, 1e-4);
    EXPECT_NEAR(r[0], 0.3, 1e-4);
    EXPECT_NEAR(r[1], -0.5, 1e-4);
    EXPECT_NEAR(r[2], 1.1, 1e-4);
    EXPECT_FLOAT_EQ(t[0], 100);
    Matrix3D again;
    again.recomposeTRS(t, r, s);
    EXPECT_TRUE(again.nearEqual(full));

    // Halfway between the identity and a quarter turn about z, moved by 40.
    Matrix3D end;
    end.rotateAxis(2, quarter);
    end.move(40, 0, 0);
    Matrix3D mid;
    // The turn is halved as an angle, to 45 degrees. Averaging the elements would shorten the axes
    // to about 0.707 and fail the comparison.
    mid.interpolateTo(end, 0.5f);
    Matrix3D want;
    want.rotateAxis(2, quarter / 2);
    want.move(20, 0, 0);
    EXPECT_TRUE(mid.nearEqual(want));
    Matrix3D whole;
    whole.interpolateTo(end, 1.0f);
    EXPECT_TRUE(whole.nearEqual(end));
}

TEST(Interpolate, MatricesAndColoursMoveTermByTermRoundedToNearest)
{
    const MATRIX a{fixed1, 0, 0, fixed1, 0, -100};
    const MATRIX b{fixed1 * 3, -fixed1, 7, fixed1, 101, 100};
    MATRIX m;
    // The weight is 16.16, and at 0 and 0x10000 the ends must come back exactly, without a
    // rounding error.
    Interpolate(&a, &b, 0, &m);
    EXPECT_TRUE(MatrixEqual(&m, &a));
    Interpolate(&a, &b, 0x10000, &m);
    EXPECT_TRUE(MatrixEqual(&m, &b));
    Interpolate(&a, &b, 0x8000, &m);
    EXPECT_EQ(m.a, fixed1 * 2);
    EXPECT_EQ(m.b, -fixed1 / 2);
    EXPECT_EQ(m.c, 4);       // 3.5 rounds up
    EXPECT_EQ(m.tx, 51);     // 50.5 rounds up
    EXPECT_EQ(m.ty, 0);

    SRGB red, blue, out;
    red.all = 0xFFFF0000u;
    blue.all = 0x000000FFu;
    Interpolate(&red, &blue, 0x8000, &out);
    // Each channel moves on its own: halfway between 255 and 0 is 127.5, rounded up to 0x80, for
    // alpha, red and blue alike.
    EXPECT_EQ(out.all, 0x80800080u);
    Interpolate(&red, &blue, 0, &out);
    EXPECT_EQ(out.all, red.all);
    Interpolate(&red, &blue, 0x10000, &out);
    EXPECT_EQ(out.all, blue.all);
}
