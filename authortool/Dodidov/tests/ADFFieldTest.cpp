// Distance fields: the tree and its leaves, point queries, the block's size
// and the packed 16-bit floats of the zone values.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

#include "Dodidov/source/ADFInternPath.h"
#include "Dodidov/tests/ADFTestPaths.h"

namespace {

using adftest::TestPath;

// Releases a field through ADFDestroyADF, so an ASSERT that leaves a test early still frees the
// block. unique_ptr skips the deleter for null, so a refused path needs no guard.
struct FieldDeleter {
    void operator()(ADFGlyph* g) const { ADFDestroyADF(0, g); }
};
using FieldPtr = std::unique_ptr<ADFGlyph, FieldDeleter>;

// Varies only the level; the tolerance (0.0002) and the margin (0) come from adftest::Attrs. The
// path stays with the caller, who may change it and generate again.
FieldPtr Generate(const ADFPath* path, int level)
{
    const ADFGenAttrs attrs = adftest::Attrs(level);
    return FieldPtr(ADFGenerateADF(0, path, &attrs));
}

// Samples the field at a point given in path units. The header's scale and offsets take the point
// into field coordinates, but the result stays in field units, so a distance of 3000 path units is
// expected as 3000 * h->scale.
float At(const ADFGlyph* adf, float x, float y)
{
    const ADFGlyphHeader* h = ADFHeader(adf);
    const float p[2] = {x * h->scale + h->offsetX, y * h->scale + h->offsetY};
    return ADFReconstructDistAbs(adf, p);
}

TEST(ADFPacking, PackedFloats)
{
    struct Case {
        float value;
        int result;
        unsigned short word;  // written (0xDEAD: nothing written)
    };
    // The words read as a sign bit, five exponent bits and ten mantissa bits, with value =
    // mantissa / 1024 * 2^(exponent - 16). For 1.0, 0x4600 holds exponent 17 and mantissa 512, so
    // 0.5 * 2. Too small a value returns -1 and writes 0; too large a one returns 1 and leaves the
    // output alone.
    const Case cases[] = {
        {1.0f, 0, 0x4600}, {-0.5f, 0, 0xC200}, {0.0f, 0, 0}, {std::ldexp(1.0f, -20), -1, 0},
        {65536.0f, 1, 0xDEAD}, {std::numeric_limits<float>::infinity(), 1, 0xDEAD}, {0.75f, 0, 0x4300},
    };
    for (const Case& c : cases) {
        unsigned short out = 0xDEAD;
        EXPECT_EQ(ADFPackF32(&out, c.value), c.result) << c.value;
        EXPECT_EQ(out, c.word) << c.value;
        if (c.result == 0) {
            EXPECT_EQ(ADFUnpackF32(out), c.value);
        }
    }
    EXPECT_EQ(ADFUnpackF32(0x4600), 1.0f);
    EXPECT_LE(ADFUnpackF32(0x03FF), 1023.0f / 1024 * std::ldexp(1.0f, -16)) << "the smallest exponent";
    // A value with more mantissa than ten bits loses the rest, toward zero.
    unsigned short out = 0;
    ADFPackF32(&out, 0.123456f);
    // The top mantissa bit is set, so one step is at most 1/512 of the value. Here 0.123456 is
    // 0.98765 * 2^-3, and its mantissa 1011.35 is cut to 1011.
    EXPECT_LE(std::fabs(ADFUnpackF32(out) - 0.123456f), 0.123456f / 512);
}

TEST(ADFPacking, ZonesTravelBetweenPathAndField)
{
    TestPath p;
    p.Rect(0, 0, 10000, 10000);
    p.Finish();
    unsigned short x = 0, w = 0, h = 0;
    ADFPackF32(&x, 0.05f);
    ADFPackF32(&w, 0.3f);
    ADFPackF32(&h, 0.7f);
    p.path.zonePositions = x;  // y position 0
    p.path.zoneSizes = w | unsigned(h) << 16;
    p.path.zoneFlags = 3;
    FieldPtr field = Generate(&p.path, 3);
    ASSERT_TRUE(field);
    const ADFGlyphHeader* header = ADFHeader(field.get());
    EXPECT_EQ(header->zoneFlags, 3u);
    EXPECT_NEAR(header->zoneXPosition, 0.05f, 1e-4);
    EXPECT_NEAR(header->zoneXSize, 0.3f, 1e-3);
    // 0.7 has the mantissa 716.8, cut to 716, so it comes back about 0.0008 low, just within the
    // tolerance.
    EXPECT_NEAR(header->zoneYSize, 0.7f, 1e-3);
    EXPECT_EQ(header->zoneYPosition, 0.0f);
    ADFPath back;
    ADFPackAlgnZones(field.get(), &back);
    EXPECT_EQ(back.zonePositions, p.path.zonePositions);
    EXPECT_EQ(back.zoneSizes, p.path.zoneSizes);
    EXPECT_EQ(back.zoneFlags, 3u);
    // A pair whose flag is clear is read as 0.
    p.path.zoneFlags = 2;
    FieldPtr yOnly = Generate(&p.path, 3);
    EXPECT_EQ(ADFHeader(yOnly.get())->zoneXSize, 0.0f);
    EXPECT_NEAR(ADFHeader(yOnly.get())->zoneYSize, 0.7f, 1e-3);
}

TEST(ADFField, RectangleHasCornerLeavesAndZeroAtItsCorners)
{
    TestPath p(u'I');
    p.Rect(0, 0, 6000, 10000);
    FieldPtr field = Generate(p.Finish(), 4);
    ASSERT_TRUE(field);
    const ADFGlyphHeader* h = ADFHeader(field.get());
    EXPECT_EQ(h->magic, kADFMagic);
    EXPECT_EQ(h->rootOffset, 72u);
    EXPECT_EQ(h->charCode, unsigned(u'I'));
    const adftest::TreeCounts counts = adftest::Count(field.get());
    EXPECT_GE(counts.types[3] + counts.types[4], 4u) << "corner leaves at the four corners";
    EXPECT_GT(counts.types[1], 0u);
    EXPECT_EQ(counts.cells, h->cellCount);
    // 72 bytes come before the root word, then 4 bytes count per cell and 2 per payload value. The
    // counts come from walking the tree, so a cell that cannot be reached from the root would
    // break the sum.
    EXPECT_EQ(ADFGetADFSize(0, field.get()), 72 + 4 * counts.cells + 2 * counts.values);
    EXPECT_EQ(ADFGetADFSize(0, field.get()), h->size);
    EXPECT_EQ(ADFGetADFSize(0, nullptr), 0u);
    const float corners[4][2] = {{0, 0}, {6000, 0}, {0, 10000}, {6000, 10000}};
    for (const auto& corner : corners)
        EXPECT_NEAR(At(field.get(), corner[0], corner[1]), 0.0f, 1e-3) << corner[0] << "," << corner[1];
    // Inside positive, outside negative, with about the true distance.
    EXPECT_NEAR(At(field.get(), 3000, 5000), 3000 * h->scale, 2e-3);
    EXPECT_NEAR(At(field.get(), -1000, 5000), -1000 * h->scale, 2e-3);
    // Past a corner the nearest point is the corner itself, hence sqrt(2) * 1000; the distance to
    // the edge lines alone would be 1000.
    EXPECT_NEAR(At(field.get(), -1000, -1000), -std::sqrt(2.0f) * 1000 * h->scale, 2e-3);
    // Outside the unit square the border leaf answers.
    const float far[2] = {-0.25f, 1.5f};
    EXPECT_TRUE(std::isfinite(ADFReconstructDistAbs(field.get(), far)));
    EXPECT_LT(ADFReconstructDistAbs(field.get(), far), 0);
}

TEST(ADFField, BarChangesSignAtBothEdgesAndMatchesTheTrueDistance)
{
    TestPath p(u'-');
    p.Rect(0, 4000, 10000, 6000);
    const ADFPath* path = p.Finish();
    FieldPtr field = Generate(path, 6);
    ASSERT_TRUE(field);
    InternPath* exact = PrepareInternPath(path, 129);
    ASSERT_TRUE(exact);
    const ADFGlyphHeader* h = ADFHeader(field.get());
    int changes = 0;
    float previous = 0;
    float worst = 0;
    for (int i = 0; i <= 200; ++i) {
        // Steps of 30 from 2000 to 8000 miss both edges: 3980 and 4010 lie around 4000, 5990 and
        // 6020 around 6000. No sample sits on an edge, where rounding would choose the sign.
        const float y = 2000 + 30.0f * i;  // across the bar at its middle
        const float p2[2] = {5000 * h->scale + h->offsetX, y * h->scale + h->offsetY};
        const float d = ADFReconstructDistAbs(field.get(), p2);
        if (i > 0 && (d > 0) != (previous > 0))
            ++changes;
        previous = d;
        worst = std::max(worst, std::fabs(d - DistFrom2DPath(exact, p2, nullptr)));
    }
    DestroyInternPath(exact);
    EXPECT_EQ(changes, 2);
    EXPECT_LT(worst, 0.002f);
}

TEST(ADFField, RingAndHole)
{
    TestPath o(u'o');
    adftest::SquareO(o);
    FieldPtr field = Generate(o.Finish(), 5);
    ASSERT_TRUE(field);
    EXPECT_GT(At(field.get(), 1500, 5000), 0);
    EXPECT_LT(At(field.get(), 5000, 5000), 0);
    TestPath round(u'o');
    round.Circle(5000, 5000, 5000).Circle(5000, 5000, 2500, true);
    FieldPtr curved = Generate(round.Finish(), 5);
    ASSERT_TRUE(curved);
    // This point is 3750 from the centre, midway between the radii 2500 and 5000, so both circles
    // are 1250 away.
    EXPECT_NEAR(At(curved.get(), 1250, 5000), 1250 * ADFHeader(curved.get())->scale, 1e-3);
    EXPECT_LT(At(curved.get(), 5000, 5000), 0);
}

TEST(ADFField, LevelsAboveFifteenActAsFifteen)
{
    TestPath p;
    p.Rect(0, 0, 7000, 10000);
    FieldPtr fifteen = Generate(p.Finish(), 15);
    FieldPtr twenty = Generate(&p.path, 20);
    ASSERT_TRUE(fifteen);
    ASSERT_TRUE(twenty);
    ASSERT_EQ(ADFGetADFSize(0, fifteen.get()), ADFGetADFSize(0, twenty.get()));
    // Runs only once the sizes are known to match, so memcmp stays inside both blocks. The header
    // is compared too, so the block may not record the higher level that was asked for.
    EXPECT_EQ(std::memcmp(fifteen.get(), twenty.get(), ADFGetADFSize(0, fifteen.get())), 0);
}

TEST(ADFField, PathsWithoutSegmentsGiveNoField)
{
    TestPath moves;
    moves.Move(0, 0).Move(500, 500).Move(900, 0);
    EXPECT_FALSE(Generate(moves.Finish(), 4));
    TestPath zero;
    // Both segments end where they start; the curve counts as empty even though its control point
    // lies elsewhere.
    zero.Move(10, 10).Line(10, 10).Move(20, 20).Curve(50, 50, 20, 20);
    EXPECT_FALSE(Generate(zero.Finish(), 4));
    EXPECT_FALSE(Generate(nullptr, 4));
    TestPath p;
    p.Rect(0, 0, 100, 100);
    EXPECT_FALSE(ADFGenerateADF(0, p.Finish(), nullptr));
}

}  // namespace
