// Layout of classic text: measuring, line breaking, placement, frame
// fitting and the limits.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "FontManagement/tests/FontTestSupport.h"
#include "ObjectStore/ObjectStoreInit.h"
#include "ObjectStore/PicText.h"
#include "playerengine/CharMetrics.h"

namespace {

// Checks how CPicText lays out its lines by filling a text, styling it, composing it and reading
// back lines, advances and frame. Tests that need wrapping compose once to measure a prefix, set
// the frame's right edge from that width, mark the characters with InvalChars and compose again.
// Layout results are read only after a Compose. The break rule is also called on its own through
// LineBreakOK. Expected values come mostly from the composed text's own metrics, not from fixed
// numbers.
class PicTextLayoutTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { ObjectStoreClassInit(); }
    // A skip raised here keeps the test body from running, so missing fonts show as a skip and not
    // as layout failures.
    void SetUp() override
    {
        if (!fonts.Complete())
            GTEST_SKIP() << "font file not installed: " << fonts.Missing().front();
    }
    static void Fill(CPicText& t, const std::u16string& s)
    {
        // A new text already holds its final return, so glyphs[0] exists even before the first
        // insertion and lends its style to the new characters.
        t.InsertValidWideChars(s.c_str(), int(s.size()), t.glyphs[0].styleIndex);
    }
    static std::u16string LineText(const CPicText& t, int line)
    {
        std::u16string s;
        const CTextLine& l = t.lines[size_t(line)];
        // charCount includes the spaces that end a line, so a wrapped line reads "alpha " and not
        // "alpha".
        for (int i = l.firstChar; i < l.firstChar + l.charCount; ++i)
            s.push_back(char16_t(t.glyphs[size_t(i)].ch));
        return s;
    }
    // Every style of the text gets `apply` with the mask.
    static void Restyle(CPicText& t, const CTextStyle& apply, uint32_t mask)
    {
        // The range runs to nGlyphs and so takes in the final return. Nothing is composed here;
        // the caller does that before reading results.
        t.DoApplyStyle(&apply, mask, 0, t.nGlyphs);
    }
    // Only the length of `s` is used: the advances of that many glyphs are summed from the start
    // of the text, so `s` must be a prefix of it.
    static int AdvanceOf(CPicText& t, const std::u16string& s)
    {
        t.Compose(false);
        int sum = 0;
        for (int i = 0; i < int(s.size()); ++i)
            sum += t.glyphs[size_t(i)].advance;
        return sum;
    }

    // Google Test builds a new fixture for each test, so this is ready before SetUp asks it and
    // lives until the test ends.
    fonttest::ManagedFonts fonts;
};

TEST_F(PicTextLayoutTest, OnlyTheFinalReturnLaysOutOneLineAndAStaticFrameShrinksToIt)
{
    CPicText t;
    t.Compose(false);
    ASSERT_EQ(t.nLines, 1);
    const CTextLine& line = t.lines[0];
    EXPECT_GT(line.ascent, 0);
    EXPECT_EQ(t.frameRect.ymax - t.frameRect.ymin, line.ascent + line.descent);
    EXPECT_EQ(t.visibleBounds.ymin, t.frameRect.ymin - 40);
    EXPECT_FALSE(t.needCompose);
    EXPECT_EQ(t.dirtyStart, -1);
}

TEST_F(PicTextLayoutTest, LatinBreaksAfterSpacesAndHyphensOnly)
{
    struct Case
    {
        std::u16string text;
        const char16_t* measure;  // the width of the frame: this text
        std::u16string first;
    };
    // In the first row the frame holds 8 characters, but "beta" does not fit whole, so the line
    // ends after the space, at 6. In the last row there is no place to break, and the 6 letters
    // that fill the width exactly stay on the line.
    const Case cases[] = {
        {u"alpha beta", u"alpha be", u"alpha "},
        {u"alpha-beta", u"alpha-be", u"alpha-"},
        {u"alphabeta", u"alphab", u"alphab"},  // a word too long breaks before the overflow
    };
    for (const Case& c : cases) {
        CPicText t;
        Fill(t, c.text);
        const int width = AdvanceOf(t, c.measure);
        t.frameRect.xmax = t.frameRect.xmin + width;
        // AdvanceOf has just composed the text and the frame is then written directly, so the
        // characters are marked by hand to have the lines broken again.
        t.InvalChars(0, t.nGlyphs);
        t.Compose(false);
        ASSERT_GE(t.nLines, 2) << std::string(c.text.begin(), c.text.end());
        EXPECT_EQ(LineText(t, 0), c.first);
    }
    EXPECT_FALSE(LineBreakOK(nullptr, u'a', u'b'));
    EXPECT_TRUE(LineBreakOK(nullptr, 13, u'b'));
}

TEST_F(PicTextLayoutTest, EastAsianBreakRules)
{
    struct Case
    {
        char16_t prev, next;
        bool ok;
    };
    // The rule depends on the side: 0x3002 may not start a line, yet a break right after it is
    // allowed, as the last row shows.
    const Case cases[] = {
        {0x65E5, 0x3002, false},  // no break before the ideographic full stop
        {0x65E5, 0x30C3, false},  // nor before small tsu
        {0x300C, 0x65E5, false},  // nor after the left corner bracket
        {0xFFE5, u'5', false},    // the yen sign stays with a digit
        {u'5', 0xFF05, false},    // the percent sign stays with its number
        {0x65E5, 0x672C, true},
        {0x3002, 0x65E5, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LineBreakOK(nullptr, c.prev, c.next), c.ok) << std::hex << int(c.prev) << " " << int(c.next);
}

TEST_F(PicTextLayoutTest, JustificationTrailingSpacesAndLineSpacing)
{
    CPicText t;
    Fill(t, u"aa bb cc dd ee ff gg hh");
    CTextStyle justify;
    justify.alignment = 3;
    Restyle(t, justify, CTextStyle::kAlignment);
    // The width ends in the middle of "dd", so that word wraps and the first line has slack for
    // justification to spread.
    const int width = AdvanceOf(t, u"aa bb cc d");
    t.frameRect.xmax = t.frameRect.xmin + width;
    t.InvalChars(0, t.nGlyphs);
    t.Compose(false);
    ASSERT_GE(t.nLines, 2);
    const CTextLine& first = t.lines[0];
    EXPECT_EQ(first.alignment, 3);
    EXPECT_EQ(t.lines[size_t(t.nLines - 1)].alignment, 0) << "the paragraph's last line is left-aligned";
    // The justified line's visible characters reach the right edge.
    int visibleEnd = first.firstChar + first.charCount;
    // The space before the wrapped word still belongs to the line and must not count as its
    // visible end.
    while (t.glyphs[size_t(visibleEnd - 1)].ch == u' ')
        --visibleEnd;
    int64_t pen = first.x;
    for (int i = first.firstChar; i < visibleEnd - 1; ++i)
        pen += t.glyphs[size_t(i)].dx;
    pen += t.glyphs[size_t(visibleEnd - 1)].advance;
    // The tolerance is one unit per glyph, 24 here (23 characters and the final return), to allow
    // for rounding in the spread.
    EXPECT_NEAR(double(pen), double(t.frameRect.xmax), double(t.nGlyphs));

    // Trailing spaces stop 40 twips past the limit.
    CPicText spaces;
    Fill(spaces, u"ab" + std::u16string(60, u' ') + u"cd");
    // Only 10 twips are left after "ab", so the run of 60 spaces goes far beyond the limit.
    spaces.frameRect.xmax = spaces.frameRect.xmin + AdvanceOf(spaces, u"ab") + 10;
    spaces.InvalChars(0, spaces.nGlyphs);
    spaces.Compose(false);
    const CTextLine& l = spaces.lines[0];
    int64_t reach = l.x;
    for (int i = l.firstChar; i < l.firstChar + l.charCount; ++i)
        reach += spaces.glyphs[size_t(i)].dx;
    EXPECT_LE(reach, spaces.frameRect.xmax + 40);
    EXPECT_EQ(reach, spaces.frameRect.xmax + 40);

    // A line spacing of -1000 on 12 points still advances half the ascent.
    CPicText tight;
    Fill(tight, u"a\rb\rc");
    CTextStyle spacing;
    spacing.lineSpacing = -1000;
    Restyle(tight, spacing, CTextStyle::kLineSpacing);
    tight.Compose(false);
    ASSERT_EQ(tight.nLines, 3);
    const CTextLine& a = tight.lines[0];
    EXPECT_EQ(tight.lines[1].y - a.y, a.ascent / 2);
}

TEST_F(PicTextLayoutTest, InputFieldsNeverShrinkAndStaticFramesFollowTheirText)
{
    CPicText input;
    input.SetTextType(CPicText::textInput);
    input.SetLineType(1);
    Fill(input, u"one\rtwo\rthree\rfour");
    input.Compose(false);
    const SCOORD tall = input.frameRect.ymax;
    // The selection runs from after "one" to just before the final return, so clearing it leaves a
    // single line.
    input.SetSelection(3, input.nGlyphs - 1);
    input.ClearSelection();
    input.Compose(false);
    EXPECT_EQ(input.frameRect.ymax, tall);

    CPicText label;
    Fill(label, u"one\rtwo\rthree\rfour");
    label.Compose(false);
    const SCOORD four = label.frameRect.ymax;
    label.SetSelection(3, label.nGlyphs - 1);
    label.ClearSelection();
    label.Compose(false);
    EXPECT_LT(label.frameRect.ymax, four);
}

TEST_F(PicTextLayoutTest, SuperscriptAndGenericAscentFactors)
{
    CPicText t;
    Fill(t, u"x");
    CTextStyle size;
    size.size = 400;
    size.characterPosition = 1;
    Restyle(t, size, CTextStyle::kSize | CTextStyle::kCharacterPosition);
    t.Compose(false);
    const CTextStyle& s = t.StyleOf(0);
    unsigned short adjusted = 0;
    short shift = 0;
    ASSERT_TRUE(s.CalcAdjust(&adjusted, &shift));
    // 260 is 65 percent of the 400 set above.
    EXPECT_EQ(adjusted, 260) << "13 pixels";
    // The shift is negative for a superscript, as y grows downwards. An ascent of 400 would give
    // 140.5, cut to 140, hence -140.
    EXPECT_EQ(shift, -int(float(s.ascent) * 0.35f + 0.5f));

    CPicText sans;
    Fill(sans, u"x");
    CTextStyle generic = sans.StyleOf(0);
    ASSERT_TRUE(generic.StyleSetFont(u"_sans") || generic.IsGenericFont());
    generic.size = 240;
    Restyle(sans, generic, CTextStyle::kFont | CTextStyle::kSize);
    sans.Compose(false);
    const CTextStyle& g = sans.StyleOf(0);
    CharMetrics& metrics = CPicText::SharedCharMetrics();
    // The metrics object is shared, so the font is set right before its ascent is read. The name
    // asked for is the real font behind the generic one.
    metrics.SetFontName(g.GetRealFontName(true, true, true).GetString(), 240, 400, false, false, 0);
    const int plain = int(metrics.GetAscent() * 240.0f + 0.5f);
    // Rounding happens twice, first to a whole plain ascent and then after the factor: 223 gives
    // 306.625, hence 307.
    EXPECT_EQ(g.ascent, int(std::llround(plain * 1.375)));
}

TEST_F(PicTextLayoutTest, LayoutStopsAt4000Lines)
{
    CPicText t;
    std::u16string many;
    for (int i = 0; i < 4100; ++i)
        many += u"\r";
    Fill(t, many);
    CTextStyle small;
    small.size = 20;
    small.lineSpacing = 0;
    Restyle(t, small, CTextStyle::kSize | CTextStyle::kLineSpacing);
    t.Compose(false);
    EXPECT_EQ(t.nLines, 4000);
    // The characters after the last line stay in the text without a line of their own, so line
    // ranges need not reach nGlyphs.
    EXPECT_LT(t.lines[3999].firstChar + t.lines[3999].charCount, t.nGlyphs);
}

} // namespace

namespace {

// A one-line, left-aligned dynamic text in a font and size, under a scale.
std::unique_ptr<CPicText> FittedText(int points, SFIXED scale, uint8_t antiAliasMode)
{
    auto t = std::make_unique<CPicText>();
    t->SetTextType(CPicText::textDynamic);
    const std::u16string s = u"minimum hill";
    t->InsertValidWideChars(s.c_str(), int(s.size()), t->glyphs[0].styleIndex);
    CTextStyle apply;
    apply.SetDefault(false);
    EXPECT_TRUE(apply.StyleSetFont(u"DejaVu Sans"));
    apply.size = points * 20;
    t->DoApplyStyle(&apply, 0x3, 0, t->nGlyphs);
    // The mode is written straight into every style, which has to come before InvalChars and
    // Compose for the layout to use it.
    for (CTextStyle& style : t->styles)
        style.antiAlias.mode = antiAliasMode;
    // The scale is 16.16 fixed point: 0x10000 is 100 % and 0x20000 is 200 %.
    t->matrix = MATRIX{scale, 0, 0, scale, 0, 0};
    // The frame is wide enough to keep even the 200 point text on one line.
    t->frameRect = SRECT{0, 100000, 0, 1000};
    t->InvalChars(0, 0xffff);
    t->Compose(false);
    return t;
}

TEST_F(PicTextLayoutTest, DynamicTextTakesGridFittedAdvancesWhereTheRendererDrawsIt)
{
    // 12 pt at 100 %: every letter fitted, the advances moved by less than a
    // pixel or two and some of them changed.
    const auto fitted = FittedText(12, 0x10000, 1);
    const auto plain = FittedText(12, 0x10000, 0);
    // The loop indexes both texts with one counter, so differing lengths must stop the test here.
    ASSERT_EQ(fitted->nGlyphs, plain->nGlyphs);
    int changed = 0;
    // The final return is left out; spaces are compared too but are expected to stay unfitted.
    for (int i = 0; i + 1 < fitted->nGlyphs; ++i) {
        const CTextChar& f = fitted->glyphs[size_t(i)];
        const CTextChar& p = plain->glyphs[size_t(i)];
        EXPECT_EQ(f.gridFitted, f.ch == u' ' ? 0 : 1) << i;
        EXPECT_EQ(p.gridFitted, 0) << "no distance-field rendering, no fitting";
        // 40 twips are two pixels at 100 %.
        EXPECT_LE(std::abs(f.advance - p.advance), 40) << i;
        changed += f.advance != p.advance;
    }
    EXPECT_GT(changed, 0);
    // 200 pt at 200 % is drawn without distance fields: nothing is fitted.
    const auto large = FittedText(200, 0x20000, 1);
    for (int i = 0; i < large->nGlyphs; ++i)
        EXPECT_EQ(large->glyphs[size_t(i)].gridFitted, 0) << i;
}

}  // namespace
