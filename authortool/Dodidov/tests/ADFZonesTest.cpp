// Alignment zones of hand-drawn glyphs: stems, heights, the font-wide
// fallbacks and the character classes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <map>

#include "Dodidov/tests/ADFTestPaths.h"

namespace {

using adftest::TestPath;

// Glyph shapes by character, served through the outline callback.
struct Shapes {
    // A code without an entry is served as a path with no commands, which imitates a font lacking
    // that letter.
    std::map<unsigned, std::function<void(TestPath&)>> draw;
    ADFPath served;
};

// The result points into the Shapes object, so Shapes must outlive its use, and the next call
// overwrites what it points to.
ADFPath* Serve(ADFSystem, void* context, unsigned code)
{
    auto* shapes = static_cast<Shapes*>(context);
    TestPath p(code);
    const auto it = shapes->draw.find(code);
    if (it != shapes->draw.end())
        it->second(p);
    p.Finish();
    // Copies the cmds pointer, not the block; without the reset below, p's destructor would free
    // commands that the served path still points to.
    shapes->served = p.path;
    p.path.cmds = nullptr;  // handed over with the served path
    return &shapes->served;
}

// These shapes fix the numbers in FontWideMeasurements: the bar tops at 10000 and 7000 become the
// cap height and the x-height, the left edges at 1000 and 500 the upper and lower stem positions.
void DrawZ(TestPath& p) { p.Rect(0, 9000, 8000, 10000).Rect(0, 0, 8000, 1000); }
void DrawL(TestPath& p) { p.Rect(1000, 0, 3000, 10000).Rect(3000, 0, 7000, 1500); }
void DrawSmallZ(TestPath& p) { p.Rect(0, 6000, 6000, 7000).Rect(0, 0, 6000, 1000); }
void DrawSmallL(TestPath& p) { p.Rect(500, 0, 2500, 10000); }

struct Zones {
    float xPosition, xSize, ySize;
    unsigned flags;
};

Zones Detect(ADFAlgnZoneDetector* detector, unsigned code, const std::function<void(TestPath&)>& draw)
{
    TestPath p(code);
    draw(p);
    p.Finish();
    ADFDetectAlgnZones(0, detector, &p.path);
    // Each zone word packs x in its low half and y in its high half; the unpacked values are
    // fractions of the em, so the tests divide path units by 20480.
    return {ADFUnpackF32(p.path.zonePositions & 0xFFFF), ADFUnpackF32(p.path.zoneSizes & 0xFFFF),
            ADFUnpackF32(p.path.zoneSizes >> 16), p.path.zoneFlags};
}

// One column of the detection image, as a fraction of the em, for shapes of
// height 10000.
constexpr float kColumn = 1.4f * 10000 / 220 / 20480;

class ADFZones : public ::testing::Test {
protected:
    void SetUp() override
    {
        shapes.draw[u'Z'] = DrawZ;
        shapes.draw[u'z'] = DrawSmallZ;
        shapes.draw[u'L'] = DrawL;
        shapes.draw[u'l'] = DrawSmallL;
        // The font-wide values are measured during this call, through Serve, so the shapes have to
        // be filled in first.
        detector = ADFInitAlgnZoneDetection(0, &shapes, 0, Serve);
        ASSERT_NE(detector, nullptr);
    }
    void TearDown() override { ADFTermAlgnZoneDetection(0, detector); }
    Shapes shapes;
    ADFAlgnZoneDetector* detector = nullptr;
};

TEST_F(ADFZones, FontWideMeasurements)
{
    // 150 path units allow a little over two columns of the detection image, each about 64 units
    // wide for a glyph 10000 high.
    EXPECT_NEAR(detector->capHeight, 10000, 150);
    EXPECT_NEAR(detector->xHeight, 7000, 150);
    EXPECT_NEAR(detector->upperStemX, 1000, 150);
    EXPECT_NEAR(detector->lowerStemX, 500, 150);
}

TEST_F(ADFZones, StemsOfNAndM)
{
    const Zones n = Detect(detector, u'n', [](TestPath& p) { p.Rect(0, 0, 2000, 7000).Rect(6000, 0, 8000, 7000); });
    EXPECT_EQ(n.flags, 3u);
    EXPECT_NEAR(n.xPosition, 0, 2 * kColumn);
    EXPECT_NEAR(n.xSize, 6000.0f / 20480, 2 * kColumn) << "the gap between the stems' left edges";
    EXPECT_NEAR(n.ySize, detector->xHeight / 20480, 1e-3) << "class 3 takes the x-height";
    const Zones m = Detect(detector, u'm', [](TestPath& p) {
        p.Rect(0, 0, 1500, 7000).Rect(4500, 0, 6000, 7000).Rect(9000, 0, 10500, 7000);
    });
    EXPECT_NEAR(m.xSize, 4500.0f / 20480, 2 * kColumn) << "three stems found, the first two kept";
    // Two left edges closer than 0.13 ADF units give no x size.
    const Zones close = Detect(detector, u'n', [](TestPath& p) { p.Rect(0, 0, 500, 7000).Rect(1000, 0, 1500, 7000); });
    EXPECT_EQ(close.xSize, 0.0f);
}

TEST_F(ADFZones, HeightsOfDashAndUnderscore)
{
    const Zones dash = Detect(detector, u'-', [](TestPath& p) { p.Rect(0, 4000, 10000, 6000); });
    EXPECT_NEAR(dash.ySize, 6000.0f / 20480, 2 * kColumn) << "its own top";
    EXPECT_NEAR(dash.xPosition, detector->upperStemX / 20480, 1e-4) << "no stems looked for";
    EXPECT_EQ(dash.xSize, 0.0f);
    // Both characters below are of class 10 and get the same bar, so the code itself decides the
    // outcome. For the underscore the top at -1000 is reported as a positive 1000 / 20480, about
    // 0.049; for the dash the height becomes 0.
    auto thin = [](TestPath& p) { p.Rect(0, -1500, 10000, -1000); };
    EXPECT_NEAR(Detect(detector, u'_', thin).ySize, 1000.0f / 20480, 2 * kColumn) << "kept although tiny";
    EXPECT_EQ(Detect(detector, u'-', thin).ySize, 0.0f);
    // An upper-case glyph without a height of its own takes the cap height.
    const Zones h = Detect(detector, u'H', [](TestPath& p) { p.Rect(0, 0, 2000, 10000).Rect(6000, 0, 8000, 10000); });
    EXPECT_NEAR(h.ySize, detector->capHeight / 20480, 1e-3);
}

TEST(ADFZonesFallbacks, WithoutZTheCapHeightIsZero)
{
    Shapes shapes;
    shapes.draw[u'l'] = DrawSmallL;
    ADFAlgnZoneDetector* detector = ADFInitAlgnZoneDetection(0, &shapes, 0, Serve);
    ASSERT_NE(detector, nullptr);
    EXPECT_EQ(detector->capHeight, 0.0f);
    EXPECT_EQ(detector->upperStemX, 0.0f);
    // This upper-case letter falls back on the cap height, which is 0 here. The flags are still 3,
    // so a set flag does not promise a size above 0.
    const Zones i = Detect(detector, u'I', [](TestPath& p) { p.Rect(0, 0, 2000, 10000); });
    EXPECT_EQ(i.ySize, 0.0f);
    EXPECT_EQ(i.flags, 3u);
    // A glyph without segments, or no detector, gets no zones.
    EXPECT_EQ(Detect(detector, u' ', [](TestPath&) {}).flags, 0u);
    EXPECT_EQ(Detect(nullptr, u'n', [](TestPath& p) { p.Rect(0, 0, 100, 100); }).flags, 0u);
    ADFTermAlgnZoneDetection(0, detector);
    ADFTermAlgnZoneDetection(0, nullptr);
}

TEST(ADFZonesClasses, CharacterClasses)
{
    // 510 and 511 are the capital and small form of one letter and differ in class just as H and n
    // do. 0x4E00, a CJK ideograph, shares class 12 with the space.
    const std::pair<unsigned, int> cases[] = {
        {u'a', 1}, {u'I', 2}, {u'n', 3}, {u'H', 4}, {u'm', 5}, {u'+', 6}, {u':', 7}, {u'"', 8}, {u'#', 9},
        {u'-', 10}, {u'_', 10}, {u'l', 11}, {u'Z', 12}, {u'z', 11}, {32, 12}, {0x4E00, 12}, {511, 3}, {510, 4},
    };
    for (const auto& [code, expected] : cases)
        EXPECT_EQ(ADFZoneClassOf(code), expected) << code;
}

}  // namespace
