// The math module: 16.16 conversions that saturate, products and quotients
// rounded as the interface says, and matrices whose members reach the
// model as their low 32 bits.
#include <gtest/gtest.h>

#include <cmath>

#include "services/importersdk/tests/SdkFixture.h"

namespace {

// The modules are installed before one is asked for, so these tests need no document. Acquire
// gives null when the name or version is refused, which is why each test asserts on the pointer
// before using it.
ZNXMathModule* Math()
{
    importersdk::InstallModules();
    return sdktest::Acquire<ZNXMathModule>("ZNXMathModule");
}

// In 16.16 a value of 1.0 is 0x10000, so 1.5 becomes 0x18000. Out of range the conversions differ:
// the integer one wraps, the float one clamps by sign, and the double one gives the minimum for
// both signs.
TEST(MathModule, FixedPointConversionsSaturate)
{
    ZNXMathModule* m = Math();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->IntToZNXFixed(1), 0x10000);
    EXPECT_EQ(m->IntToZNXFixed(0x8000), -2147483648L);
    // The upper bits of the integer fall away: 0x10001 shifted left by 16 leaves 0x10000 in the
    // low 32 bits, the same result as for 1.
    EXPECT_EQ(m->IntToZNXFixed(0x10001), 0x10000);
    EXPECT_EQ(m->IntToZNXFixed(0xFFFFFFFFFFFFFFFFul), -0x10000);
    EXPECT_EQ(m->FloatToZNXFixed(1.5f), 0x18000);
    EXPECT_EQ(m->FloatToZNXFixed(40000.0f), 0x7FFFFFFF);
    EXPECT_EQ(m->FloatToZNXFixed(-40000.0f), -2147483648L);
    EXPECT_EQ(m->FloatToZNXFixed(-0.5f), -32768);
    EXPECT_EQ(m->FloatToZNXFixed(INFINITY), 0x7FFFFFFF);
    EXPECT_EQ(m->FloatToZNXFixed(NAN), -2147483648L);
    EXPECT_EQ(m->DoubleToZNXFixed(-0.5), -32768);
    EXPECT_EQ(m->DoubleToZNXFixed(1.0e10), -2147483648L);
    EXPECT_EQ(m->DoubleToZNXFixed(-1.0e300), -2147483648L);
    EXPECT_EQ(m->DoubleToZNXFixed(NAN), -2147483648L);
    // 32767.99998 * 65536 is about 2147483646.69, so the expected 2147483646 shows that the
    // fraction is cut off and not rounded up.
    EXPECT_EQ(m->DoubleToZNXFixed(32767.99998), 0x7FFFFFFE);
}

TEST(MathModule, ProductsAndQuotientsRound)
{
    ZNXMathModule* m = Math();
    ASSERT_NE(m, nullptr);
    struct Case {
        long a, b, result;
    };
    // The results agree with (a * b + 0x8000) >> 16, kept to a signed 32 bits. For -1 * 0x8000 the
    // sum is 0, so a negative half also goes up. The square of 0x7FFFFFFF shifts to
    // 0x3FFFFFFF0000, whose low half is -0x10000.
    const Case products[] = {
        {0x18000, 0x18000, 0x24000},
        {1, 0x8000, 1},   // half a unit rounds up
        {-1, 0x8000, 0},
        {0x10000, 0x30000, 0x30000},
        {-0x10000, 0x30000, -0x30000},
        // Only the low 32 bits count; overflow wraps without undefined steps.
        {0x100010000L, 0x10000, 0x10000},
        {-0x80000000L, -0x80000000L, 0},
        {0x7FFFFFFF, 0x7FFFFFFF, -0x10000},
    };
    for (const Case& c : products)
        EXPECT_EQ(m->FixedMultiply(c.a, c.b), c.result) << c.a << " * " << c.b;
    // Halves go away from zero here, unlike in the products: 1 / 0x20000 is half a unit and gives
    // 1, while -1 gives -1. Division by zero takes the limit of the dividend's sign, with 0 / 0
    // counted as positive.
    const Case quotients[] = {
        {0x10000, 0x30000, 0x5555},
        {0x20000, 0x30000, 0xAAAB},
        {-0x10000, 0x30000, -0x5555},
        {1, 0x20000, 1},
        {-1, 0x20000, -1},
        {5, 0, 0x7FFFFFFF},
        {-5, 0, -0x80000000L},
        {0, 0, 0x7FFFFFFF},
        {0x7FFFFFFF, 1, 0x7FFFFFFF},
        {-0x80000000L, 1, -0x80000000L},
        {-0x80000000L, -1, 0x7FFFFFFF},
    };
    for (const Case& c : quotients)
        EXPECT_EQ(m->FixedDivide(c.a, c.b), c.result) << c.a << " / " << c.b;
}

TEST(MathModule, MatricesReplaceWhatTheyHeldAndReadTheLow32Bits)
{
    ZNXMathModule* m = Math();
    ASSERT_NE(m, nullptr);
    // The matrix starts with six non-zero members, so one that the call failed to overwrite would
    // show up in the comparison.
    ZNXMatrix skew{5, 6, 7, 8, 9, 10};
    m->SetSkewHoriz(skew, 0);
    EXPECT_EQ((std::vector<long>{skew.a, skew.b, skew.c, skew.d, skew.tx, skew.ty}),
              (std::vector<long>{0x10000, 0, 0, 0x10000, 0, 0}));
    m->SetSkewVert(skew, 0);
    EXPECT_EQ(skew.a, 0x10000);
    EXPECT_EQ(skew.b, 0);
    ZNXMatrix turn{0x10000, 0, 0, 0x10000, 400, 500};
    // 0x5A0000 is 90 in 16.16, a quarter turn: the cosine in a is 0 and the sine in b is 1.0.
    // Taking the absolute value leaves the direction of the turn open.
    m->Rotate(turn, 0x5A0000);
    EXPECT_EQ(turn.tx, 0);
    EXPECT_EQ(turn.ty, 0);
    EXPECT_EQ(std::abs(turn.a), 0);
    EXPECT_EQ(std::abs(turn.b), 0x10000);
    // A member of 0x100000000 is 0 to the model: the identity's a scale
    // becomes nothing.
    ZNXMatrix big{0x100000000L, 0, 0, 0x10000, 0x100000014L, 0};
    ZNXPoint out{};
    m->TransformPt(big, ZNXPoint{100, 100}, out);
    EXPECT_EQ(out.x, 20);
    EXPECT_EQ(out.y, 100);
    ZNXMatrix scale{};
    m->Scale(scale, 0x20000, 0x30000);
    ZNXRect r{};
    m->TransformRect(scale, ZNXRect{1, 2, 3, 4}, r);
    EXPECT_EQ((std::vector<long>{r.left, r.top, r.right, r.bottom}), (std::vector<long>{2, 6, 6, 12}));
    ZNXMatrix map{};
    // A width of 10 goes onto 20 and a height of 10 onto 40, so the corner (10, 10) lands at 100 +
    // 10 * 2 = 120 and 200 + 10 * 4 = 240.
    m->Map(map, ZNXRect{0, 0, 10, 10}, ZNXRect{100, 200, 120, 240});
    m->TransformPt(map, ZNXPoint{10, 10}, out);
    EXPECT_EQ(out.x, 120);
    EXPECT_EQ(out.y, 240);
}

} // namespace
