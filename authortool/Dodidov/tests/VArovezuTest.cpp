// The distance-field renderer over the fixture fonts: the use decision, the
// glyph key, the two caches, zones for export and the glyph paths.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "Dodidov/VArovezu.h"
#include "Dodidov/VArovezuGlyph.h"
#include "FontManagement/tests/FontTestSupport.h"
#include "ObjectStore/ObjectStoreInit.h"
#include "ObjectStore/PicText.h"
#include "ObjectStore/TextStyle.h"
#include "playerengine/CharMetrics.h"

namespace {

// 65536 / 20 is 3276.8, rounded up to 3277, so in 16.16 fixed point a 12-point size of 240 units
// comes out at 240 * 3277 / 65536, about 12 pixels.
constexpr SFIXED kPixel = 3277;  // twips to pixels at 100 %

// The renderer is one instance shared by the whole process, so its caches and its current style
// outlive a test. Tests that count cached fields rely on SetUp having emptied the caches.
class VArovezuTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ObjectStoreClassInit(); }
    void SetUp() override
    {
        // GTEST_SKIP returns from SetUp, so neither the cache clearing below nor the test body
        // runs without the fonts.
        if (!fonts.Complete())
            GTEST_SKIP() << "font file not installed: " << fonts.Missing().front();
        VArovezu::ClearCaches();
    }
    static CTextStyle Style(const char16_t* font, int points)
    {
        CTextStyle style;
        style.SetDefault(false);
        // EXPECT is used here because an ASSERT can't stand in a function that returns a value; a
        // failed font choice is reported and the test runs on.
        EXPECT_TRUE(style.StyleSetFont(font));
        // Sizes are kept in twentieths of a point: 12 points become 240.
        style.size = points * 20;
        style.antiAlias.mode = 1;
        return style;
    }
    // Asks for one character as text drawing does, which makes its field or finds it in a cache.
    // The style must be set first, since the request names the character but not the size or face
    // it is wanted in. The attributes are handed out even when the result is false.
    static bool Typeset(CTextStyle& style, unsigned code, ADFTypesetAttrs* out = nullptr)
    {
        VArovezu& r = VArovezu::GetInstance();
        r.SetStyle(&style);
        const MATRIX m{kPixel, 0, 0, kPixel, 0, 0};
        ADFTypesetAttrs attrs;
        const bool ok = r.GetTypesetAttrs(&m, code, 10.25f, 3.5f, &style.antiAlias, 1, attrs);
        if (out)
            *out = attrs;
        return ok;
    }
    fonttest::ManagedFonts fonts;
};

TEST_F(VArovezuTest, UseDecision)
{
    CTextStyle style = Style(u"DejaVu Sans", 12);
    struct Case {
        const char* what;
        MATRIX m;
        bool expected;
    };
    // The style's em is 240 units, so a scale of 69632 / 65536 = 1.0625 gives exactly 255 pixels,
    // the last size accepted, and 70000 gives about 256.4. One flipped axis is refused, but two
    // flips make a half turn and are accepted.
    const Case cases[] = {
        {"12 pt at 100 %", {kPixel, 0, 0, kPixel, 0, 0}, true},
        {"x flipped", {-kPixel, 0, 0, kPixel, 0, 0}, false},
        {"both flipped", {-kPixel, 0, 0, -kPixel, 0, 0}, true},
        {"skewed", {kPixel, 0, kPixel, kPixel, 0, 0}, false},
        {"an em of exactly 255 px", {69632, 0, 0, 69632, 0, 0}, true},
        {"an em above 255 px", {70000, 0, 0, 70000, 0, 0}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VArovezu::UseDodidov(&c.m, &style, false), c.expected) << c.what;
    EXPECT_TRUE(VArovezu::UseDodidov(nullptr, &style, false));
    EXPECT_FALSE(VArovezu::UseDodidov(nullptr, &style, true)) << "suppressed";
    CTextStyle large = Style(u"DejaVu Sans", 200);
    // 200 points are 4000 units, and 4000 * 6554 / 65536 is about 400 pixels. The size is refused
    // for the product of style size and matrix, not for either alone.
    const MATRIX twice{2 * kPixel, 0, 0, 2 * kPixel, 0, 0};
    EXPECT_FALSE(VArovezu::UseDodidov(&twice, &large, false)) << "200 pt at 200 %: 400 px";
    CTextStyle off = style;
    off.antiAlias.mode = 0;
    EXPECT_FALSE(VArovezu::UseDodidov(nullptr, &off, false));
    CTextStyle generic = Style(u"_sans", 12);
    EXPECT_FALSE(VArovezu::UseDodidov(nullptr, &generic, false));
    EXPECT_TRUE(VArovezu::DodidovEnabledForCurrentPlayer());
}

TEST_F(VArovezuTest, GlyphKeyDropsGridFittingWhenRotated)
{
    VArovezu& r = VArovezu::GetInstance();
    CTextStyle style = Style(u"DejaVu Sans", 12);
    struct Case {
        const char* what;
        MATRIX m;
        int gridFitType;
        int pixelLayout;
    };
    // 46341 is 65536 times the cosine of 45 degrees. A quarter turn keeps the glyph's edges along
    // the pixel rows and columns, so it keeps grid fitting and gives up the pixel layout alone,
    // while 45 degrees loses both.
    const Case cases[] = {
        {"upright", {65536, 0, 0, 65536, 0, 0}, 1, 1},
        {"45 degrees", {46341, 46341, -46341, 46341, 0, 0}, 0, 0},
        {"90 degrees", {0, 65536, -65536, 0, 0, 0}, 1, 0},
    };
    for (const Case& c : cases) {
        VArovezu::TDodidovHashKeyData key;
        unsigned char image[20], glyph[20];
        // The caller works out the rotation flag and passes it beside the matrix, so the two must
        // agree. The calls further down pass a plain false because their matrix is upright.
        r.GenImAdfSha(image, glyph, key, &style, &c.m, u'n', 0, 0, nullptr, 1, MatrixIsRotated(&c.m));
        EXPECT_EQ(key.render.gridFitType, c.gridFitType) << c.what;
        EXPECT_EQ(key.render.pixelLayout, c.pixelLayout) << c.what;
        EXPECT_EQ(key.gen.maxLevel, 4);
        EXPECT_EQ(key.render.dpi, 72);
    }
    // The glyph digest names the font style and character only.
    VArovezu::TDodidovHashKeyData a, b;
    unsigned char ga[20], gb[20], ia[20], ib[20];
    CTextStyle larger = Style(u"DejaVu Sans", 40);
    const MATRIX m{65536, 0, 0, 65536, 0, 0};
    // The two calls differ in the style's size alone, 12 against 40 points, so whatever differs
    // between the digests comes from the size. The glyph digest must stay equal for several sizes
    // to find one field.
    r.GenImAdfSha(ia, ga, a, &style, &m, u'n', 0, 0, nullptr, 1, false);
    r.GenImAdfSha(ib, gb, b, &larger, &m, u'n', 0, 0, nullptr, 1, false);
    EXPECT_EQ(std::memcmp(ga, gb, 20), 0);
    EXPECT_NE(std::memcmp(ia, ib, 20), 0);
    EXPECT_EQ(b.gen.maxLevel, 7) << "28 points and up";
    // Once text has been drawn on the stage, keys say standard display.
    r.ForceCRTMode(true);
    // This is the first call above repeated with the mode forced; the upright case gave a pixel
    // layout of 1 without it.
    r.GenImAdfSha(ia, ga, a, &style, &m, u'n', 0, 0, nullptr, 1, false);
    EXPECT_EQ(a.render.pixelLayout, 0);
    // The mode belongs to the shared renderer and would reach later tests if left on. The check
    // before it is an EXPECT, so this line is reached even when that check fails.
    r.ForceCRTMode(false);
}

// Walks one character through 12, 20, 30 and again 12 points. The first two lie below the 28-point
// step and share a level-4 field; 30 points makes a level-7 field, which then serves the small
// size too.
TEST_F(VArovezuTest, SizesShareOneFieldUntilALevelSevenReplacesIt)
{
    VArovezu& r = VArovezu::GetInstance();
    CTextStyle small = Style(u"DejaVu Sans", 12);
    ADFTypesetAttrs attrs;
    ASSERT_TRUE(Typeset(small, u'n', &attrs));
    EXPECT_GT(attrs.scaleX, 0);
    // Grid fitting may stretch or shrink the glyph a little, but not by more than three tenths of
    // its plain scale.
    EXPECT_NEAR(attrs.fittedScaleX / attrs.scaleX, 1.0f, 0.3f);
    ASSERT_NE(r.SmallCache(), nullptr);
    EXPECT_EQ(r.SmallCache()->elementCount, 1u);
    CTextStyle medium = Style(u"DejaVu Sans", 20);
    ASSERT_TRUE(Typeset(medium, u'n'));
    EXPECT_EQ(r.SmallCache()->elementCount, 1u) << "one field for both sizes";
    CTextStyle large = Style(u"DejaVu Sans", 30);
    ASSERT_TRUE(Typeset(large, u'n'));
    EXPECT_EQ(r.LargeCache()->elementCount, 1u);
    EXPECT_EQ(r.SmallCache()->elementCount, 0u) << "the level-4 field is dropped";
    // The counter is compared with its own earlier value, as lookups before this point may already
    // have counted as hits.
    const uint32_t hits = r.LargeCache()->hits;
    ASSERT_TRUE(Typeset(small, u'n'));
    EXPECT_EQ(r.LargeCache()->hits, hits + 1) << "every size finds the level-7 field";
    EXPECT_EQ(r.SmallCache()->elementCount, 0u);
    // An empty glyph has no field.
    EXPECT_FALSE(Typeset(small, u' '));
    // After clearing, the next request makes the field again.
    VArovezu::ClearCaches();
    EXPECT_EQ(r.LargeCache()->elementCount, 0u);
    // With the level-7 field gone, 12 points makes a level-4 field in the small cache again rather
    // than a large one.
    ASSERT_TRUE(Typeset(small, u'n'));
    EXPECT_EQ(r.SmallCache()->elementCount, 1u);
}

// The zones of a glyph the layout chose for a character come from that
// glyph's outline, never from the character's own glyph or its cached field.
TEST_F(VArovezuTest, ZonesOfAChosenGlyphAreThoseOfItsOutline)
{
    VArovezu& r = VArovezu::GetInstance();
    CTextStyle style = Style(u"DejaVu Sans", 12);
    CharMetrics& metrics = CPicText::SharedCharMetrics();
    const CString name = style.GetRealFontName(true, true, true);
    // The metrics are set to the face the style resolves to, at its size and at regular weight, so
    // that the glyph numbers below belong to the font whose outlines the renderer reads.
    ASSERT_TRUE(metrics.SetFontName(name.GetString(), style.size, 400, false, false, 0));
    const uint32_t glyphN = metrics.GlyphOf(u'n'), glyphM = metrics.GlyphOf(u'm');
    // A glyph number of 0 means the font lacks the character, and two equal numbers would make the
    // comparison below prove nothing.
    ASSERT_TRUE(glyphN != 0 && glyphM != 0 && glyphN != glyphM);
    // The field of n has to be cached first: the test shows that a named glyph is not answered
    // from this entry.
    ASSERT_TRUE(Typeset(style, u'n')) << "the field of n is cached";
    r.SetStyle(&style);
    unsigned positions = 0, sizes = 0;
    const unsigned flags = r.GetZones(u'n', positions, sizes);
    ASSERT_EQ(flags, 3u);
    // Both caches are summed, so a field added to either one would show in the last check.
    const size_t cached = r.SmallCache()->elementCount + r.LargeCache()->elementCount;
    // The character's own glyph named gives its own zones.
    unsigned ownPositions = 0, ownSizes = 0;
    EXPECT_EQ(r.GetZones(u'n', ownPositions, ownSizes, glyphN), flags);
    EXPECT_EQ(ownPositions, positions);
    EXPECT_EQ(ownSizes, sizes);
    // Another glyph for "n" (three stems, not two) gives zones of its own.
    unsigned otherPositions = 0, otherSizes = 0;
    EXPECT_EQ(r.GetZones(u'n', otherPositions, otherSizes, glyphM), 3u);
    // The low half of the sizes is compared because n and m share their height, so the other half
    // need not differ.
    EXPECT_NE(otherSizes & 0xFFFF, sizes & 0xFFFF) << "the distance between the first two stems";
    EXPECT_EQ(r.SmallCache()->elementCount + r.LargeCache()->elementCount, cached) << "no field is cached";
}

TEST_F(VArovezuTest, ZonesForExport)
{
    VArovezu& r = VArovezu::GetInstance();
    CTextStyle style = Style(u"DejaVu Sans", 12);
    r.SetStyle(&style);
    unsigned positions = 0, sizes = 0;
    // No Typeset call comes before this one, so the zones have to be worked out from the outline,
    // and asking for them must not fill a cache.
    const unsigned flags = r.GetZones(u'n', positions, sizes);
    EXPECT_EQ(flags, 3u);
    EXPECT_NE(sizes & 0xFFFF, 0u) << "the stems of n";
    EXPECT_EQ(r.SmallCache()->elementCount + r.LargeCache()->elementCount, 0u) << "no field is cached";
    // The zones of a cached field are the ones it was made with.
    ASSERT_TRUE(Typeset(style, u'n'));
    unsigned cachedPositions = 0, cachedSizes = 0;
    EXPECT_EQ(r.GetZones(u'n', cachedPositions, cachedSizes), 3u);
    EXPECT_EQ(cachedPositions, positions);
    EXPECT_EQ(cachedSizes, sizes);
    // "H" takes the cap height of "Z".
    unsigned hp = 0, hs = 0;
    r.GetZones(u'H', hp, hs);
    const ADFAlgnZoneDetector* detector = r.ZoneDetector();
    ASSERT_NE(detector, nullptr);
    EXPECT_GT(detector->capHeight, detector->xHeight);
    // The high half of the sizes is a packed fraction of the em. The detector measures in outline
    // units with an em of 20480, so its cap height is divided by that; the tolerance leaves room
    // for packing into 16 bits.
    EXPECT_NEAR(ADFUnpackF32(hs >> 16), detector->capHeight / 20480, 1e-3);
    // A space has no zones.
    unsigned sp = 1, ss = 1;
    EXPECT_EQ(r.GetZones(u' ', sp, ss), 0u);
    // A change of size keeps the detector.
    CTextStyle larger = style;
    // 600 is 30 points, against 12 before.
    larger.size = 600;
    r.SetStyle(&larger);
    r.InitZones();
    // The pointers are compared, not the values: the detector must be the same object and not an
    // equal one made anew.
    EXPECT_EQ(r.ZoneDetector(), detector);
}

TEST_F(VArovezuTest, GlyphPaths)
{
    CTextStyle style = Style(u"DejaVu Sans", 12);
    VArovezu::OutlineContext context;
    context.style = &style;
    // The path lives in the context, and its command block belongs to the caller, who releases it
    // with std::free as the end of this test does.
    ADFPath* o = VArovezu::GetFontOutlinesCB(0, &context, u'o');
    ASSERT_NE(o, nullptr);
    // The letter has an outer and an inner contour.
    EXPECT_EQ(o->contourCount, 2u);
    EXPECT_EQ(o->emSize, 20480.0f);
    EXPECT_GT(o->yMax, 0) << "y grows upwards from the baseline";
    EXPECT_EQ(o->cmds[0].op, ADFPenCmd::kMoveTo);
    // The same path reused for a space frees the first block.
    VArovezu::GetFontOutlinesCB(0, &context, u' ');
    // A glyph without an outline must leave the counts and the bounds at zero, not at the values
    // of the letter read before it.
    EXPECT_EQ(context.path.cmdCount, 0u);
    EXPECT_EQ(context.path.contourCount, 0u);
    EXPECT_EQ(context.path.xMin, 0.0f);
    EXPECT_EQ(context.path.xMax, 0.0f);
    std::free(context.path.cmds);
}

// A bitmap text style (set at a pixel size) gives the font's outline at 1024
// points, and so the same field, zones and zone detector as the plain style
// of its face, in either order.
TEST_F(VArovezuTest, BitmapTextStylesGiveTheOutlineOfTheirFace)
{
    VArovezu& r = VArovezu::GetInstance();
    CTextStyle plain = Style(u"DejaVu Sans", 12);
    // Reads one outline and frees its block. The commands are copied out first, as the cmds
    // pointer in the returned path no longer points to live memory; callers use its bounds and
    // take the commands from the vector.
    auto pathOf = [](CTextStyle& style, unsigned code) {
        VArovezu::OutlineContext context;
        context.style = &style;
        const ADFPath path = *VArovezu::GetFontOutlinesCB(0, &context, code);
        std::vector<ADFPenCmd> cmds(path.cmds, path.cmds + path.cmdCount);
        std::free(path.cmds);
        return std::make_pair(path, cmds);
    };
    auto zonesOf = [&r](CTextStyle& style, unsigned code) {
        r.SetStyle(&style);
        unsigned positions = 0, sizes = 0;
        const unsigned flags = r.GetZones(code, positions, sizes);
        return std::array<unsigned, 3>{flags, positions, sizes};
    };
    const auto [plainH, plainCmds] = pathOf(plain, u'H');
    ASSERT_FALSE(plainCmds.empty());
    const std::array<unsigned, 3> plainZones = zonesOf(plain, u'H');
    ASSERT_EQ(plainZones[0], 3u);
    // The height is copied as a number, since the detector itself is made anew for other faces
    // during the loop.
    const float capHeight = r.ZoneDetector()->capHeight;
    // The two sizes lie on either side of the plain style's 240, so a result that depended on the
    // bitmap size would differ in at least one round.
    for (const int bitmapSize : {330, 60}) {
        SCOPED_TRACE(bitmapSize);
        CTextStyle bitmap = plain;
        bitmap.aliasText = 1;
        bitmap.size = uint16_t(bitmapSize);
        bitmap.bitmapSize = int16_t(bitmapSize);
        const auto [path, cmds] = pathOf(bitmap, u'H');
        EXPECT_EQ(path.yMax, plainH.yMax);
        EXPECT_EQ(path.xMax, plainH.xMax);
        // The form with four iterators also compares the lengths, so a shorter or longer outline
        // counts as unequal instead of being read past its end.
        EXPECT_TRUE(std::equal(cmds.begin(), cmds.end(), plainCmds.begin(), plainCmds.end(),
                               [](const ADFPenCmd& a, const ADFPenCmd& b) {
                                   return a.op == b.op && a.x == b.x && a.y == b.y && a.cx == b.cx && a.cy == b.cy;
                               }))
            << "the same pen commands";
        // The detector made anew for the bitmap style (another face in
        // between) fits the face, and its zones and fields are the plain ones.
        CTextStyle bold = plain;
        bold.bold = 1;
        // Asking for another face in between makes the renderer drop the plain face's detector;
        // without this the check below would see the old one again.
        zonesOf(bold, u'H');
        EXPECT_EQ(zonesOf(bitmap, u'H'), plainZones);
        EXPECT_EQ(r.ZoneDetector()->capHeight, capHeight);
        ASSERT_TRUE(Typeset(bitmap, u'n')) << "the field of n is made from the bitmap style";
        EXPECT_EQ(zonesOf(plain, u'n'), zonesOf(bitmap, u'n'));
        // Clearing between the two comparisons covers both ways to the zones, from the cached
        // field and from the outline. It also lets the next bitmap size start without a field of
        // n.
        VArovezu::ClearCaches();
        EXPECT_EQ(zonesOf(plain, u'n'), zonesOf(bitmap, u'n')) << "found from the outline";
    }
}

}  // namespace
