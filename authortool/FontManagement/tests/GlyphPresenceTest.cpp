// Glyph presence and advances of one font, and the words of a text.
#include "FontManagement/GlyphPresence.h"
#include "FontManagement/tests/FontTestSupport.h"
#include "ObjectStore/ObjectStoreInit.h"
#include "ObjectStore/TextStyle.h"

#include <gtest/gtest.h>

namespace {

class GlyphPresenceTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ObjectStoreClassInit(); }
    void SetUp() override
    {
        if (!fonts.Complete())
            GTEST_SKIP() << "font file not installed: " << fonts.Missing().front();
    }
    fonttest::ManagedFonts fonts;
};

TEST_F(GlyphPresenceTest, PresenceAndAdvances)
{
    CTextStyle style;
    style.SetDefault(false);
    ASSERT_TRUE(style.StyleSetFont(u"DejaVu Sans"));
    const FontaroHasGlyphID glyphs(&style);
    // Text is passed as a pointer and a length, so single characters need a variable whose address
    // can be taken.
    const char16_t a = u'A', none = 0x4E00, c1 = 0x0080;
    EXPECT_TRUE(glyphs.HasGlyphID(&a, 1));
    EXPECT_GT(glyphs.GetAdvance(&a, 1, false), 0.5f);
    EXPECT_LT(glyphs.GetAdvance(&a, 1, false), 0.9f);
    EXPECT_FALSE(glyphs.HasGlyphID(&none, 1)) << "no ideographs in this face";
    // 0.25 is the fixed answer where there is no glyph, which is why it can be compared exactly.
    EXPECT_EQ(glyphs.GetAdvance(&none, 1, true), 0.25f);
    EXPECT_FALSE(glyphs.HasGlyphID(&a, 0)) << "nothing to read";
    EXPECT_EQ(glyphs.GetAdvance(&a, 0, true), 0.25f);
    // A control character has no Unicode glyph; in the font's own encoding
    // its code is a letter.
    EXPECT_FALSE(glyphs.HasGlyphID(&c1, 1));
    EXPECT_EQ(glyphs.GetAdvance(&c1, 1, false), 0.25f);
    // The last argument lets the font's own encoding be tried as well. With false the same code
    // keeps the 0.25 above.
    const float secondary = glyphs.GetAdvance(&c1, 1, true);
    // Being different from 0.25 shows that the width comes from a real glyph and not from the
    // fallback.
    EXPECT_NE(secondary, 0.25f);
    EXPECT_GT(secondary, 0.3f);
}

TEST_F(GlyphPresenceTest, WithoutAFontThereAreNoGlyphs)
{
    const char16_t a = u'A';
    const FontaroHasGlyphID empty(FRFontRef(), false);
    EXPECT_FALSE(empty.HasGlyphID(&a, 1));
    EXPECT_EQ(empty.GetAdvance(&a, 1, true), 0.25f);
    // The cast selects the constructor that takes a style. A null style must behave like an empty
    // font: no glyphs, and the fixed advance.
    const FontaroHasGlyphID none(static_cast<const CTextStyle*>(nullptr));
    EXPECT_FALSE(none.HasGlyphID(&a, 1));
    EXPECT_EQ(none.GetAdvance(&a, 1, false), 0.25f);
    // A missing font is drawn in its substitute, whose glyphs count.
    CTextStyle style;
    style.SetDefault(false);
    // False reports the missing font, yet the style stays usable, as the next line relies on.
    EXPECT_FALSE(style.StyleSetFont(u"No Such Font Anywhere"));
    EXPECT_TRUE(FontaroHasGlyphID(&style).HasGlyphID(&a, 1));
}

TEST(TokenList, OnlyTheWords)
{
    TokenList tokens;
    // Leading, doubled and trailing spaces must not produce empty words, so this text gives
    // exactly three.
    tokens.CalcTokenList(u"  Bold  Italic Condensed ");
    ASSERT_EQ(tokens.Tokens().size(), 3u);
    EXPECT_EQ(tokens.Tokens()[0], CString(u"Bold"));
    EXPECT_EQ(tokens.Tokens()[2], CString(u"Condensed"));
    tokens.CalcTokenList(u"");
    // Staying at 3 shows two things: the earlier words are kept, and an empty text does not add an
    // empty word.
    EXPECT_EQ(tokens.Tokens().size(), 3u) << "appends";
}

}  // namespace
