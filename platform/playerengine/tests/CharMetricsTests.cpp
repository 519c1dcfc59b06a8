// The measuring service over the font engine: metrics as fractions of the
// size, kerned advances, chained fonts for missing characters and the
// kerning table.
#include <gtest/gtest.h>

#include <memory>

#include "fontaro/testing/FontFixture.h"
#include "playerengine/CharMetrics.h"

namespace {

using fontaro::testing::FontFixture;

// Gives each test the four faces of one family plus a Japanese font for the characters the family
// lacks. Tests are skipped, not failed, where a font file is not installed.
class CharMetricsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fixture = std::make_unique<FontFixture>(
            fontaro::testing::Join({fontaro::testing::kFourFaceFamily, fontaro::testing::kJapanese}));
        if (!fixture->Complete())
            GTEST_SKIP() << "font file not installed: " << fixture->Missing().front();
        metrics.SetFontSet(fontaro::FontSet::New(true));
    }
    // Declared before metrics so that it is destroyed after it: members go in reverse order, and
    // the fonts stay in place while the service still exists.
    std::unique_ptr<FontFixture> fixture;
    CharMetrics metrics;
};

TEST_F(CharMetricsTest, MetricsWidthsAndKerningAreFractionsOfTheSize)
{
    ASSERT_TRUE(metrics.SetFontName(u"DejaVu Sans", 240, 400, false, false, 0));
    EXPECT_EQ(metrics.SelectedFace(), "DejaVuSans");
    EXPECT_GT(metrics.GetAscent(), 0.5f);
    EXPECT_LT(metrics.GetAscent(), 1.2f);
    EXPECT_GT(metrics.GetDescent(), 0.1f);
    // The width is that of the first character alone; a second one matters only for kerning. So
    // "AV" without kerning equals "A", and with kerning it is less than "A".
    const float a = metrics.GetTextWidth(u"A", false);
    EXPECT_GT(a, 0.5f);
    EXPECT_LT(a, 1.0f);
    EXPECT_LT(metrics.GetTextWidth(u"AV", true), a) << "A and V kern closer";
    EXPECT_EQ(metrics.GetTextWidth(u"AV", false), a);

    ASSERT_TRUE(metrics.SetFontName(u"DejaVu Sans", 240, 700, true, false, 0));
    EXPECT_EQ(metrics.SelectedFace(), "DejaVuSans-BoldOblique");
    EXPECT_TRUE(metrics.SetFontName(u"No Such Family", 240, 400, false, false, 0))
        << "an unknown name measures with a stand-in";
}

TEST_F(CharMetricsTest, ChainsNameAFontThatHasTheCharacter)
{
    ASSERT_TRUE(metrics.SetFontName(u"DejaVu Sans", 240, 400, false, false, 0));
    CString name;
    // True with an empty name means the selected font has the character itself. False means it
    // does not, and the name is then that of a font which does.
    EXPECT_TRUE(metrics.GetChainFontName(u'a', name));
    EXPECT_TRUE(name.IsEmpty());
    EXPECT_FALSE(metrics.GetChainFontName(0x65E5, name));
    EXPECT_EQ(name.ToUtf8(), "DroidSansFallback");
}

// The glyph test takes characters of every plane: DejaVu Serif has the
// mathematical italic capital A (U+1D434) but not the bold one (U+1D400).
TEST_F(CharMetricsTest, TheGlyphTestTakesCharactersAboveTheBasicPlane)
{
    EXPECT_FALSE(metrics.HasGlyph(u'a')) << "no font selected";
    if (!fixture->Add("DejaVuSerif.ttf"))
        GTEST_SKIP() << "font file not installed: DejaVuSerif.ttf";
    // The set made in SetUp predates the added file, so a new one is taken before the serif family
    // is selected.
    metrics.SetFontSet(fontaro::FontSet::New(true));
    ASSERT_TRUE(metrics.SetFontName(u"DejaVu Serif", 240, 400, false, false, 0));
    ASSERT_EQ(metrics.SelectedFace(), "DejaVuSerif");
    struct Case {
        uint32_t code;
        bool has;
    };
    // 0xD835 is the lead surrogate of U+1D434 and no character alone; 0x110000 is one past the
    // last code point. A code cut to 16 bits would fail here.
    for (const Case& c : {Case{u'a', true}, Case{0x65E5, false}, Case{0x1D434, true}, Case{0x1D400, false},
                          Case{0xD835, false}, Case{0x110000, false}, Case{0xFFFFFFFFu, false}}) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(metrics.HasGlyph(c.code), c.has);
    }
}

TEST_F(CharMetricsTest, TheKernTableListsAdjustedPairsInTheUnitsOfTheSize)
{
    ASSERT_TRUE(metrics.SetFontName(u"DejaVu Sans", 2048, 400, false, false, 0));
    KERNINGPAIR* pairs = nullptr;
    int count = 0;
    // The table is allocated for the caller, who frees it with delete[].
    metrics.GetKernTable(pairs, count);
    ASSERT_GT(count, 0);
    bool av = false;
    for (int i = 0; i < count; ++i) {
        EXPECT_NE(pairs[i].iKernAmount, 0);
        if (pairs[i].wFirst == u'A' && pairs[i].wSecond == u'V') {
            av = true;
            // The kerned width of "AV" less the plain width of "A" leaves just the kerning as a
            // fraction of the size; times 2048 it is in the table's units. The tolerance of 1
            // covers the table's whole numbers.
            const float expected = (metrics.GetTextWidth(u"AV", true) - metrics.GetTextWidth(u"A", false)) * 2048;
            EXPECT_NEAR(pairs[i].iKernAmount, expected, 1.0);
        }
    }
    EXPECT_TRUE(av);
    delete[] pairs;
}

} // namespace
