// The font's own forms of classic text's characters: a bold or italic run,
// drawn from the regular face's outlines made bold or slanted, takes the
// regular face's ligatures at its own face's widths; a run that asks for no
// forms still has its marks placed over their bases; upright characters of
// a column take the font's vertical forms.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "FontManagement/tests/FontTestSupport.h"
#include "ObjectStore/ObjectStoreInit.h"
#include "Geometry/Path.h"
#include "ObjectStore/DrawContext.h"
#include "ObjectStore/PicText.h"
#include "ObjectStore/PicTextBidi.h"
#include "ObjectStore/PicTextForms.h"
#include "ObjectStore/PicVeldsparConvert.h"
#include "ObjectStore/tests/GlyphRecordingDraw.h"
#include "Renderer/Draw.h"
#include "playerengine/BitBuffer.h"
#include "playerengine/CharMetrics.h"
#include "playerengine/Geometry.h"

#include <unicode/uchar.h>

namespace {

// A Japanese font with a sound table of forms for columns (the standard
// fixture's has none); the install script brings it.
const std::string kColumnFormsFont = "ipag.ttf";
// A Hebrew font that kerns its letters with punctuation.
const std::string kKerningFont = "FrankRuehlCLM-Medium.ttf";

std::vector<std::string> FormsFonts()
{
    std::vector<std::string> files = fonttest::StandardFonts();
    files.push_back(kColumnFormsFont);
    files.push_back(kKerningFont);
    for (const std::string& file : fontaro::testing::kKernPairs)
        files.push_back(file);
    return files;
}

// The kerning font kept with the fixtures (scripts/make-kerning-test-font)
// and its pairs as they stand drawn left to right, in units of 1000 to the
// em; a pair not listed has none. Its Hebrew pairs kern the other way when
// read right to left ("\u05D0\u05D1" there as "\u05D1\u05D0" here).
const char16_t* const kKernPairsFamily = u"Kern Pairs Test";
int KernPairUnits(char16_t left, char16_t right)
{
    struct Pair {
        char16_t left, right;
        int units;
    };
    static const Pair pairs[] = {
        {u'A', u'V', -80},           {u'V', u'o', -50},           {u'o', u'.', -30},
        {u'\u05D0', u'\u05D1', -40}, {u'\u05D1', u'\u05D0', -120}, {u'\u05D1', u'\u05D2', 60},
        {u'\u05D0', u'.', -90},       {u'.', u'\u05D0', -20},
        {u'\u05D0', u'\u05D3', -70},   // on the right letter
    };
    for (const Pair& p : pairs)
        if (p.left == left && p.right == right)
            return p.units;
    return 0;
}

class PicTextFormsTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { ObjectStoreClassInit(); }
    void SetUp() override
    {
        for (const std::string& missing : fonts.Missing())
            if (missing != kColumnFormsFont && missing != kKerningFont)
                GTEST_SKIP() << "font file not installed: " << missing;
    }
    bool HasColumnFormsFont() const { return HasFont(kColumnFormsFont); }
    bool HasFont(const std::string& file) const
    {
        const auto& m = fonts.Missing();
        return std::find(m.begin(), m.end(), file) == m.end();
    }
    // "office" at 40 points in the fixture font, with a ligature level and
    // the style's bold and italic.
    static std::unique_ptr<CPicText> Office(uint8_t ligatureLevel, bool bold, bool italic)
    {
        auto t = std::make_unique<CPicText>();
        const std::u16string s = u"office";
        t->InsertValidWideChars(s.c_str(), int(s.size()), t->glyphs[0].styleIndex);
        CTextStyle apply;
        apply.SetDefault(false);
        EXPECT_TRUE(apply.StyleSetFont(u"DejaVu Sans"));
        apply.size = 800;
        t->DoApplyStyle(&apply, 0x3, 0, t->nGlyphs);
        for (CTextStyle& style : t->styles) {
            style.ligatureLevel = ligatureLevel;
            style.bold = bold;
            style.italic = italic;
        }
        t->frameRect = SRECT{0, 100000, 0, 1000};
        t->InvalChars(0, 0xffff);
        t->Compose(false);
        return t;
    }
    static std::vector<uint32_t> Glyphs(const CPicText& t)
    {
        std::vector<uint32_t> out;
        for (int i = 0; i + 1 < t.nGlyphs; ++i)
            out.push_back(t.glyphs[size_t(i)].glyph);
        return out;
    }
    // The text drawn at 1 pixel a point: its glyphs handed over and its ink.
    static long Drawn(CPicText& t, std::vector<uint32_t>* glyphs)
    {
        CBitBuffer bits;
        EXPECT_TRUE(bits.CreateBits(300, 60));
        GlyphRecordingDraw draw(&bits, true, true);
        DrawOnWhite(draw, t, SRECT{0, 6000, 0, 1200}, SRECT{0, 300, 0, 60});
        *glyphs = draw.drawn;
        long ink = 0;
        for (int32_t y = 0; y < bits.height(); ++y) {
            const auto* p = reinterpret_cast<const uint32_t*>(bits.Row(y));
            for (int32_t x = 0; x < bits.width(); ++x)
                ink += (p[x] & 0x00FFFFFFu) != 0x00FFFFFFu;
        }
        return ink;
    }

    // `s` in one style of `family` at `size` twips, its styles changed by
    // `change`, composed in a wide box.
    template <class Change>
    static std::unique_ptr<CPicText> Composed(const std::u16string& s, const char16_t* family, uint16_t size,
                                              Change&& change)
    {
        auto t = std::make_unique<CPicText>();
        t->InsertValidWideChars(s.c_str(), int(s.size()), t->glyphs[0].styleIndex);
        CTextStyle apply;
        apply.SetDefault(false);
        EXPECT_TRUE(apply.StyleSetFont(family));
        apply.size = size;
        apply.color.all = 0xFF000000u;
        t->DoApplyStyle(&apply, CTextStyle::kFont | CTextStyle::kSize | CTextStyle::kColor, 0, t->nGlyphs);
        for (CTextStyle& style : t->styles)
            change(style);
        t->frameRect = SRECT{0, 8000, 0, 8000};
        t->InvalChars(0, 0xffff);
        t->Compose(false);
        return t;
    }
    // `s` composed in `family` at 800 twips at ligature level `level`
    // twice, kerned and not, `also` changing each style further.
    struct KernedPair {
        std::unique_ptr<CPicText> kerned, plain;
    };
    template <class Also>
    static KernedPair KernedAndPlain(const std::u16string& s, const char16_t* family, uint8_t level, Also&& also)
    {
        auto make = [&](uint8_t kern) {
            return Composed(s, family, 800, [&](CTextStyle& style) {
                style.ligatureLevel = level;
                style.autoKern = kern;
                also(style);
            });
        };
        return KernedPair{make(1), make(0)};
    }
    static KernedPair KernedAndPlain(const std::u16string& s, const char16_t* family, uint8_t level)
    {
        return KernedAndPlain(s, family, level, [](CTextStyle&) {});
    }
    // The text drawn at 1 pixel a point into a white 400 × 400 bitmap, the
    // glyphs handed over recorded.
    static void DrawnInto(CPicText& t, CBitBuffer& bits, std::vector<uint32_t>* glyphs)
    {
        ASSERT_TRUE(bits.CreateBits(400, 400));
        GlyphRecordingDraw draw(&bits, true, true);
        DrawOnWhite(draw, t, SRECT{0, 8000, 0, 8000}, SRECT{0, 400, 0, 400});
        if (glyphs)
            *glyphs = draw.drawn;
    }
    static bool Inked(CBitBuffer& bits, int32_t x, int32_t y)
    {
        return (reinterpret_cast<const uint32_t*>(bits.Row(y))[x] & 0xFFu) < 128;
    }
    // The extent of the ink in a rectangle of pixels (empty: none).
    static SRECT InkIn(CBitBuffer& bits, const SRECT& r)
    {
        SRECT box{INT32_MAX, INT32_MIN, INT32_MAX, INT32_MIN};
        for (int32_t y = std::max(0, r.ymin); y < std::min(r.ymax, bits.height()); ++y)
            for (int32_t x = std::max(0, r.xmin); x < std::min(r.xmax, bits.width()); ++x)
                if (Inked(bits, x, y)) {
                    box.xmin = std::min(box.xmin, x);
                    box.xmax = std::max(box.xmax, x + 1);
                    box.ymin = std::min(box.ymin, y);
                    box.ymax = std::max(box.ymax, y + 1);
                }
        return box;
    }
    static long Differing(CBitBuffer& a, CBitBuffer& b)
    {
        long n = 0;
        for (int32_t y = 0; y < a.height(); ++y)
            for (int32_t x = 0; x < a.width(); ++x)
                n += Inked(a, x, y) != Inked(b, x, y);
        return n;
    }
    // The glyph a font's character map gives a character.
    static uint32_t CodeGlyph(const char16_t* family, char16_t c, bool vertical)
    {
        CharMetrics& metrics = CPicText::SharedCharMetrics();
        metrics.SetFontName(family, 800, 400, false, vertical, 0);
        return metrics.GlyphOf(c);
    }

    fonttest::ManagedFonts fonts{FormsFonts()};
};

constexpr uint32_t kPart = CTextChar::kPartOfGlyph;

// Two laid-out characters stand alike: the same offsets, advance, steps and
// ink top and bottom.
void ExpectStandAlike(const CTextChar& a, const CTextChar& b)
{
    EXPECT_EQ(a.offsetX, b.offsetX);
    EXPECT_EQ(a.offsetY, b.offsetY);
    EXPECT_EQ(a.advance, b.advance);
    EXPECT_EQ(a.dx, b.dx);
    EXPECT_EQ(a.dy, b.dy);
    EXPECT_EQ(a.inkTop, b.inkTop);
    EXPECT_EQ(a.inkBottom, b.inkBottom);
}

TEST_F(PicTextFormsTest, BoldAndItalicTakeTheRegularFacesLigaturesAtTheirOwnWidths)
{
    struct Case {
        bool bold, italic;
    };
    const Case cases[] = {{false, false}, {true, false}, {false, true}, {true, true}};
    const auto regular = Office(2, false, false);
    const auto regularApart = Office(0, false, false);
    const uint32_t ligature = regular->glyphs[1].glyph;
    ASSERT_NE(ligature, 0u);
    std::vector<uint32_t> handed;
    const long regularInk = Drawn(*regular, &handed);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.bold ? "bold" : "") + (c.italic ? " italic" : ""));
        const auto joined = Office(2, c.bold, c.italic);
        const auto apart = Office(0, c.bold, c.italic);
        // The regular face's "ffi", its characters sharing its advance.
        EXPECT_EQ(Glyphs(*joined), (std::vector<uint32_t>{0, ligature, kPart, kPart, 0, 0}));
        EXPECT_EQ(Glyphs(*apart), std::vector<uint32_t>(6, 0u));
        // The letters no ligature takes keep their own widths; the ligature
        // is as much wider than the regular one as the style's own "f", "f"
        // and "i" are wider than the regular ones.
        for (int i : {0, 4, 5}) {
            EXPECT_EQ(joined->glyphs[size_t(i)].advance, apart->glyphs[size_t(i)].advance) << i;
        }
        auto ffi = [](const CPicText& t) {
            return t.glyphs[1].advance + t.glyphs[2].advance + t.glyphs[3].advance;
        };
        EXPECT_LT(ffi(*joined), ffi(*apart));
        EXPECT_NEAR(ffi(*joined) - ffi(*regular), ffi(*apart) - ffi(*regularApart), 3);
        // Drawn: the ligature handed over, made bold where the style is
        // (as much ink as the bold letters apart, more than the regular).
        std::vector<uint32_t> glyphs;
        const long ink = Drawn(*joined, &glyphs);
        std::vector<uint32_t> ownGlyphs;
        const long apartInk = Drawn(*apart, &ownGlyphs);
        EXPECT_EQ(glyphs, (std::vector<uint32_t>{0, ligature, DrawTextStyle::kNoGlyph, DrawTextStyle::kNoGlyph, 0, 0}));
        EXPECT_LT(std::abs(ink - apartInk), apartInk / 20);
        if (c.bold) {
            EXPECT_GT(ink, regularInk + regularInk / 40);
        } else {
            EXPECT_LT(std::abs(ink - regularInk), regularInk / 40);
        }
    }
}

TEST_F(PicTextFormsTest, MarksOfARunAskingForNoFormsStandWhereTheShapedRunPutsThem)
{
    // Bases with their marks (the font composes none of them) in a row,
    // made bold, and lying sideways in a column: without forms asked for
    // the marks stand where they stand with the common ligatures asked for.
    struct Case {
        const char* name;
        bool bold, sideways;
    };
    const Case cases[] = {{"row", false, false}, {"bold", true, false}, {"sideways", false, true}};
    const std::u16string s = u"W\u0304 q\u0323 x\u0303 \u0628\u0650";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto make = [&](uint8_t ligatureLevel) {
            return Composed(s, u"DejaVu Sans", 800, [&](CTextStyle& style) {
                style.ligatureLevel = ligatureLevel;
                style.bold = c.bold;
                if (c.sideways) {
                    style.orientation = 1;
                    style.rotation = 1;
                }
            });
        };
        const auto plain = make(0);
        const auto shaped = make(2);
        ASSERT_FALSE(plain->StyleOf(0).WantsFontForms());
        ASSERT_EQ(plain->IsVertical(), c.sideways);
        int marks = 0;
        for (int i = 0; i + 1 < plain->nGlyphs; ++i) {
            SCOPED_TRACE(i);
            const CTextChar& a = plain->glyphs[size_t(i)];
            const CTextChar& b = shaped->glyphs[size_t(i)];
            ExpectStandAlike(a, b);
            marks += a.offsetX != 0 || a.offsetY != 0;
        }
        EXPECT_EQ(marks, 4);
        // Letters alone are drawn by their codes; drawn alike.
        EXPECT_EQ(plain->glyphs[2].glyph, 0u);
        CBitBuffer a, b;
        std::vector<uint32_t> handedPlain, handedShaped;
        ASSERT_NO_FATAL_FAILURE(DrawnInto(*plain, a, &handedPlain));
        ASSERT_NO_FATAL_FAILURE(DrawnInto(*shaped, b, &handedShaped));
        EXPECT_EQ(handedPlain, handedShaped);
        EXPECT_EQ(Differing(a, b), 0);
    }
    // Letters with no marks take nothing from the shaper without forms.
    const auto office = Composed(u"office AV", u"DejaVu Sans", 800, [](CTextStyle& style) { style.ligatureLevel = 0; });
    for (int i = 0; i + 1 < office->nGlyphs; ++i) {
        EXPECT_EQ(office->glyphs[size_t(i)].glyph, 0u) << i;
        EXPECT_EQ(office->glyphs[size_t(i)].offsetX, 0) << i;
    }
}

TEST_F(PicTextFormsTest, AMarkTypedAfterItsBaseIsPlacedOverIt)
{
    // Measured again from the character before the edit: the mark typed
    // after its base, then the base replaced under the mark.
    auto t = Composed(u"aW", u"DejaVu Sans", 800, [](CTextStyle& style) { style.ligatureLevel = 0; });
    const auto whole = Composed(u"aW\u0304", u"DejaVu Sans", 800, [](CTextStyle& style) { style.ligatureLevel = 0; });
    ASSERT_NE(whole->glyphs[2].offsetX, 0);
    const std::u16string macron = u"\u0304";
    t->SetSelection(2, 2);
    t->InsertValidWideChars(macron.c_str(), 1, t->glyphs[1].styleIndex);
    t->Compose(false);
    ASSERT_EQ(t->nGlyphs, whole->nGlyphs);
    EXPECT_EQ(t->glyphs[2].offsetX, whole->glyphs[2].offsetX);
    EXPECT_EQ(t->glyphs[2].offsetY, whole->glyphs[2].offsetY);
}

TEST_F(PicTextFormsTest, UprightCharactersOfAColumnTakeTheFontsVerticalForms)
{
    // Brackets and stops standing upright in a column take the glyphs the
    // font's table of forms for columns names for them, one for one, each
    // in its own cell, with or without other forms asked for; the
    // ideograph keeps its own glyph, and the same characters in a row keep
    // theirs.
    const char16_t* family = u"Droid Sans Fallback";
    const std::u16string s = u"\u300C\u7E26\u300D\u3001\u3002";
    const bool formed[] = {true, false, true, true, true};
    for (uint8_t level : {uint8_t(0), uint8_t(2)}) {
        SCOPED_TRACE(int(level));
        auto column = Composed(s, family, 800, [&](CTextStyle& style) {
            style.ligatureLevel = level;
            style.orientation = 1;
            style.ideographic = 1;
        });
        const auto row = Composed(s, family, 800, [&](CTextStyle& style) { style.ligatureLevel = level; });
        ASSERT_TRUE(column->IsVertical());
        ASSERT_TRUE(column->StyleOf(0).NeedsVerticalLayout());
        ASSERT_EQ(column->nLines, 1);
        std::vector<uint32_t> expected;
        for (size_t i = 0; i < s.size(); ++i) {
            SCOPED_TRACE(i);
            const CTextChar& g = column->glyphs[i];
            EXPECT_EQ(row->glyphs[i].glyph, 0u);
            EXPECT_EQ(g.advance, 800);
            EXPECT_EQ(g.offsetX, 0);
            EXPECT_EQ(g.offsetY, 0);
            if (formed[i]) {
                EXPECT_NE(g.glyph, 0u);
                EXPECT_NE(g.glyph, CodeGlyph(family, s[i], true));
            } else {
                EXPECT_EQ(g.glyph, 0u);
            }
            expected.push_back(g.glyph);
        }
        // Drawn: the forms handed over, each inked inside its own cell.
        CBitBuffer bits;
        std::vector<uint32_t> handed;
        ASSERT_NO_FATAL_FAILURE(DrawnInto(*column, bits, &handed));
        EXPECT_EQ(handed, expected);
        const CTextLine& line = column->lines[0];
        for (size_t i = 0; i < s.size(); ++i) {
            SCOPED_TRACE(i);
            const int32_t top = (line.y + 800 * int32_t(i)) / 20;
            const SRECT cell{(line.x - 400) / 20, (line.x + 400) / 20, top, top + 40};
            const SRECT ink = InkIn(bits, cell);
            EXPECT_LT(ink.xmin, ink.xmax);
            const SRECT around = InkIn(bits, SRECT{cell.xmin - 10, cell.xmax + 10, cell.ymin, cell.ymax});
            EXPECT_EQ(around.xmin, ink.xmin);
            EXPECT_EQ(around.xmax, ink.xmax);
        }
    }
}

TEST_F(PicTextFormsTest, UprightCharactersOfAColumnStandWhereASoundTableOfFormsPutsThem)
{
    ASSERT_TRUE(HasColumnFormsFont()) << "font file " << kColumnFormsFont
                                      << " not found: install the package fonts-ipafont-gothic (scripts/install-deps does)";
    // In a font whose forms for columns are sound, each form is drawn in
    // its cell where the form puts it: an opening bracket turned below the
    // middle of its cell, next to what it opens, a closing one above it,
    // the stops in the upper right, the long vowel mark turned down the
    // column; drawn with the codes' own glyphs they stand as in rows.
    enum Place { kBelow, kAbove, kUpperRight, kDown };
    struct Case {
        char16_t ch;
        Place place;
    };
    const Case cases[] = {{u'\u300C', kBelow}, {u'\u300D', kAbove}, {u'\u3001', kUpperRight},
                          {u'\u3002', kUpperRight}, {u'\u30FC', kDown}, {u'\uFF08', kBelow}, {u'\uFF09', kAbove}};
    std::u16string s;
    for (const Case& c : cases)
        s.push_back(c.ch);
    const char16_t* family = u"IPAGothic";
    auto column = Composed(s, family, 800, [&](CTextStyle& style) {
        style.orientation = 1;
        style.ideographic = 1;
    });
    ASSERT_TRUE(column->IsVertical());
    ASSERT_EQ(column->nLines, 1);
    CBitBuffer bits;
    ASSERT_NO_FATAL_FAILURE(DrawnInto(*column, bits, nullptr));
    const CTextLine& line = column->lines[0];
    for (size_t i = 0; i < s.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(i);
        const CTextChar& g = column->glyphs[i];
        EXPECT_NE(g.glyph, 0u);
        EXPECT_NE(g.glyph, CodeGlyph(family, c.ch, true));
        EXPECT_EQ(g.advance, 800);
        const int32_t top = (line.y + 800 * int32_t(i)) / 20;
        const SRECT cell{(line.x - 400) / 20, (line.x + 400) / 20, top, top + 40};
        const SRECT ink = InkIn(bits, SRECT{cell.xmin - 10, cell.xmax + 10, cell.ymin, cell.ymax});
        ASSERT_LT(ink.xmin, ink.xmax);
        EXPECT_GE(ink.xmin, cell.xmin);
        EXPECT_LE(ink.xmax, cell.xmax);
        const double across = (ink.xmin + ink.xmax) / 2.0 - cell.xmin, down = (ink.ymin + ink.ymax) / 2.0 - top;
        const int32_t wide = ink.xmax - ink.xmin, tall = ink.ymax - ink.ymin;
        switch (c.place) {
        case kBelow:
            EXPECT_GT(down, 26.0);
            EXPECT_GT(wide, 2 * tall);
            break;
        case kAbove:
            EXPECT_LT(down, 14.0);
            EXPECT_GT(wide, 2 * tall);
            break;
        case kUpperRight:
            EXPECT_LT(down, 14.0);
            EXPECT_GT(across, 26.0);
            break;
        case kDown:
            EXPECT_GT(tall, 4 * wide);
            EXPECT_NEAR(across, 20.0, 2.0);
            break;
        }
    }
}

TEST_F(PicTextFormsTest, AMarkLyingSidewaysInAColumnIsFoundWhereItIsDrawn)
{
    // "W" and "W" with a macron lying sideways in a column: the pixels that
    // differ are the macron's, drawn over the W (along the column) and on
    // its upper side (to the column's right). The text's outline bounds,
    // a lasso and a click find it there.
    auto make = [&](const std::u16string& s) {
        return Composed(s, u"DejaVu Sans", 800, [](CTextStyle& style) {
            style.ligatureLevel = 0;
            style.orientation = 1;
            style.rotation = 1;
        });
    };
    const auto base = make(u"W");
    const auto marked = make(u"W\u0304");
    ASSERT_TRUE(marked->IsVertical());
    ASSERT_NE(marked->glyphs[1].offsetX, 0);
    CBitBuffer baseBits, markedBits;
    ASSERT_NO_FATAL_FAILURE(DrawnInto(*base, baseBits, nullptr));
    ASSERT_NO_FATAL_FAILURE(DrawnInto(*marked, markedBits, nullptr));
    SRECT mark{INT32_MAX, INT32_MIN, INT32_MAX, INT32_MIN};
    for (int32_t y = 0; y < markedBits.height(); ++y)
        for (int32_t x = 0; x < markedBits.width(); ++x)
            if (Inked(markedBits, x, y) != Inked(baseBits, x, y)) {
                mark.xmin = std::min(mark.xmin, x);
                mark.xmax = std::max(mark.xmax, x + 1);
                mark.ymin = std::min(mark.ymin, y);
                mark.ymax = std::max(mark.ymax, y + 1);
            }
    const SRECT all{0, 400, 0, 400};
    const SRECT w = InkIn(baseBits, all), ink = InkIn(markedBits, all);
    ASSERT_LT(mark.xmin, mark.xmax);
    ASSERT_LT(w.xmin, w.xmax);
    EXPECT_NEAR((mark.ymin + mark.ymax) / 2.0, (w.ymin + w.ymax) / 2.0, 4.0);
    EXPECT_GE(mark.xmin, w.xmax);
    // The outline bounds hold the turned glyphs as drawn.
    SRECT bounds;
    marked->OutlineBounds(&bounds);
    EXPECT_LE(bounds.xmin / 20.0, ink.xmin + 1.5);
    EXPECT_LE(bounds.ymin / 20.0, ink.ymin + 1.5);
    EXPECT_GE(bounds.ymax / 20.0, ink.ymax - 1.5);
    EXPECT_NEAR(bounds.xmax / 20.0, ink.xmax, 1.5);
    // A lasso around the macron alone touches the marked text, not the W.
    const SRECT around{SCOORD(mark.xmin * 20 - 20), SCOORD(mark.xmax * 20 + 20), SCOORD(mark.ymin * 20 - 20),
                       SCOORD(mark.ymax * 20 + 20)};
    auto lasso = [&](CPicText& t) {
        PATH path;
        PathMakeRect(&path, &around);
        const int answer = t.PathCompare(&path, 0, false);
        PathFree(&path);
        return answer;
    };
    EXPECT_NE(lasso(*marked), 1);
    EXPECT_EQ(lasso(*base), 1);
    // A click on the macron (beyond the column's edge) hits the text; one
    // a little past the W's cell down the column misses it, as it misses
    // the W alone.
    auto clicked = [](CPicText& t, int32_t x, int32_t y) {
        CPicHitTest probe;
        probe.point = SPOINT{SCOORD(x), SCOORD(y)};
        probe.tolerance = probe.tolerance2 = 10;
        return t.HitTest(&probe);
    };
    EXPECT_TRUE(clicked(*marked, (mark.xmin + mark.xmax) * 10, (mark.ymin + mark.ymax) * 10));
    const int32_t past = base->glyphs[0].dy + 200;
    EXPECT_FALSE(clicked(*base, base->lines[0].x, past));
    EXPECT_FALSE(clicked(*marked, marked->lines[0].x, past));
}

TEST_F(PicTextFormsTest, StretchesBelowTheMarksLeftUnshapedComposeAsShaped)
{
    // Runs asking for no forms, in rows and sideways in a column: composed
    // with plain stretches left as measured and with every stretch shaped,
    // every character comes out alike.
    struct Case {
        const char* name;
        std::u16string text;
        bool sideways;
    };
    const Case cases[] = {
        {"latin", u"office AVATAR Wa\u00E9\u00FF\rfin", false},
        {"marks", u"office W\u0304 q\u0323\rx\u0303 done", false},
        {"arabic", u"\u0644\u0627 \u0628\u0650\u0628 abc", false},
        {"sideways", u"Type W\u0304 AV", true},
        {"sideways plain", u"Type AV ffi", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto make = [&] {
            return Composed(c.text, u"DejaVu Sans", 800, [&](CTextStyle& style) {
                style.ligatureLevel = 0;
                style.autoKern = 1;
                if (c.sideways) {
                    style.orientation = 1;
                    style.rotation = 1;
                }
            });
        };
        const auto fast = make();
        pictext_forms::SetSkipPlainStretches(false);
        const auto reference = make();
        pictext_forms::SetSkipPlainStretches(true);
        ASSERT_EQ(fast->nGlyphs, reference->nGlyphs);
        for (int i = 0; i < fast->nGlyphs; ++i) {
            SCOPED_TRACE(i);
            const CTextChar& a = fast->glyphs[size_t(i)];
            const CTextChar& b = reference->glyphs[size_t(i)];
            EXPECT_EQ(a.glyph, b.glyph);
            ExpectStandAlike(a, b);
            EXPECT_EQ(a.inkLeft, b.inkLeft);
            EXPECT_EQ(a.inkRight, b.inkRight);
        }
    }
}

TEST_F(PicTextFormsTest, AMarkOfARightToLeftLetterStandsOverItInTheCharactersOwnOrder)
{
    // Classic text draws Arabic and Hebrew letters in their own order, left
    // to right: each base alone and with its mark, with and without forms
    // asked for; the pixels that differ are the mark's, over the middle of
    // its base (the kasra and the qamats under it, the dagesh inside).
    struct Case {
        const char16_t* base;
        const char16_t* marked;
    };
    const Case cases[] = {{u"\u0628", u"\u0628\u0650"}, {u"\u05E9", u"\u05E9\u05B8"}, {u"x \u0628", u"x \u0628\u0650 y"}};
    for (uint8_t level : {uint8_t(0), uint8_t(2)})
        for (const Case& c : cases) {
            SCOPED_TRACE(CString(c.marked).ToUtf8() + " " + std::to_string(level));
            auto make = [&](const char16_t* s) {
                return Composed(s, u"DejaVu Sans", 800, [&](CTextStyle& style) { style.ligatureLevel = level; });
            };
            const auto base = make(c.base);
            const auto marked = make(c.marked);
            CBitBuffer baseBits, markedBits;
            ASSERT_NO_FATAL_FAILURE(DrawnInto(*base, baseBits, nullptr));
            ASSERT_NO_FATAL_FAILURE(DrawnInto(*marked, markedBits, nullptr));
            // The letter the mark stands over: the base's last ink from the
            // left.
            const SRECT all{0, 400, 0, 400};
            const SRECT baseInk = InkIn(baseBits, all);
            int32_t letterLeft = baseInk.xmin;
            for (int32_t x = baseInk.xmax - 1; x > baseInk.xmin; --x)
                if (InkIn(baseBits, SRECT{x - 1, x, 0, 400}).xmin > x - 1) {
                    letterLeft = x;
                    break;
                }
            SRECT mark{INT32_MAX, INT32_MIN, INT32_MAX, INT32_MIN};
            for (int32_t y = 0; y < 400; ++y)
                for (int32_t x = 0; x < baseInk.xmax + 40 && x < 400; ++x)
                    if (Inked(markedBits, x, y) != Inked(baseBits, x, y) && x < baseInk.xmax + 2) {
                        mark.xmin = std::min(mark.xmin, x);
                        mark.xmax = std::max(mark.xmax, x + 1);
                    }
            ASSERT_LT(mark.xmin, mark.xmax);
            EXPECT_NEAR((mark.xmin + mark.xmax) / 2.0, (letterLeft + baseInk.xmax) / 2.0, 4.0);
        }
}

TEST_F(PicTextFormsTest, AMarkStandsOverItsLetterInRunsOfEitherDirectionAndOnDigits)
{
    // Marks on letters of both directions and on digits and the Arabic
    // tatweel (characters common to scripts, going with the run they stand
    // in), in classic text drawn in its own order and in rows reordered
    // for a paragraph's direction: the pixels the mark adds lie over the
    // middle of its base's ink, as the base stands in the row.
    struct Case {
        const char16_t* text;
        uint8_t direction;  // the paragraph's (0: classic text's none)
        std::vector<int> marks;
    };
    const Case cases[] = {
        {u"x \u0640\u064E", 0, {3}},
        {u"x \u0640\u064E", 1, {3}},
        {u"\u05E9 5\u0305", 0, {3}},
        {u"\u05E9 5\u0305", 2, {3}},
        {u"\u0628 12\u0301", 2, {4}},
        {u"\u0628 12\u0301", 1, {4}},
        {u"x \u0661\u0651", 1, {3}},
        {u"\u0628 \u0660\u0651", 0, {3}},
        {u"a \u05E9\u05B8 \u0628\u0650 b", 0, {3, 6}},
        {u"a \u05E9\u05B8 \u0628\u0650 b", 1, {3, 6}},
        {u"a \u05E9\u05B8 \u0628\u0650 b", 2, {3, 6}},
    };
    for (uint8_t level : {uint8_t(0), uint8_t(2)})
        for (const Case& c : cases)
            for (int markAt : c.marks) {
                SCOPED_TRACE(CString(c.text).ToUtf8() + " direction " + std::to_string(c.direction) + " mark " +
                             std::to_string(markAt) + " level " + std::to_string(level));
                std::u16string without = c.text;
                without.erase(size_t(markAt), 1);
                auto make = [&](const std::u16string& s) {
                    return Composed(s, u"DejaVu Sans", 800, [&](CTextStyle& style) {
                        style.ligatureLevel = level;
                        style.paragraphDirection = c.direction;
                    });
                };
                const auto base = make(without);
                const auto marked = make(c.text);
                ASSERT_EQ(marked->nLines, 1);
                CBitBuffer baseBits, markedBits;
                ASSERT_NO_FATAL_FAILURE(DrawnInto(*base, baseBits, nullptr));
                ASSERT_NO_FATAL_FAILURE(DrawnInto(*marked, markedBits, nullptr));
                // The base's cell along the row, as the row places it.
                const CTextLine& line = marked->lines[0];
                int64_t left = line.x;
                if (pictext_bidi::LineIsReordered(*marked, line)) {
                    left = pictext_bidi::VisualLefts(*marked, line)[size_t(markAt - 1 - line.firstChar)];
                } else {
                    for (int k = 0; k < markAt - 1; ++k)
                        left += marked->glyphs[size_t(k)].dx;
                }
                const int64_t right = left + marked->glyphs[size_t(markAt - 1)].dx;
                const SRECT letter = InkIn(baseBits, SRECT{SCOORD(left / 20 - 1), SCOORD(right / 20 + 1), 0, 400});
                ASSERT_LT(letter.xmin, letter.xmax);
                SRECT mark{INT32_MAX, INT32_MIN, INT32_MAX, INT32_MIN};
                for (int32_t y = 0; y < 400; ++y)
                    for (int32_t x = 0; x < 400; ++x)
                        if (Inked(markedBits, x, y) != Inked(baseBits, x, y)) {
                            mark.xmin = std::min(mark.xmin, x);
                            mark.xmax = std::max(mark.xmax, x + 1);
                        }
                ASSERT_LT(mark.xmin, mark.xmax);
                EXPECT_NEAR((mark.xmin + mark.xmax) / 2.0, (letter.xmin + letter.xmax) / 2.0, 4.0);
            }
}

TEST_F(PicTextFormsTest, TurnedGlyphsAndRunsAcrossAColumnAreFoundWhereTheyAreDrawn)
{
    // Glyphs turned in rows and columns, and a run set across its column:
    // the text's outline bounds hold the ink as drawn, a lasso around the
    // ink's far end touches the text and one beside the ink does not, and
    // in a row a click on the ink's far end hits.
    struct Case {
        const char* name;
        const char16_t* text;
        bool vertical, rotation, across;
        uint8_t glyphTurn;
    };
    const Case cases[] = {
        {"row, a quarter turn", u"\u2014T", false, false, false, 2},
        {"row, upside down", u"\u2014T", false, false, false, 3},
        {"row, three quarters", u"\u2014T", false, false, false, 4},
        {"column, on its head", u"T\u2014", true, false, false, 2},
        {"column, sideways and turned", u"T\u2014", true, true, false, 1},
        {"column, across", u"T\u2014", true, false, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto t = Composed(c.text, u"DejaVu Sans", 800, [&](CTextStyle& style) {
            style.ligatureLevel = 0;
            style.glyphTurn = c.glyphTurn;
            if (c.vertical) {
                style.orientation = 1;
                style.rotation = c.rotation ? 1 : 0;
                style.horizontalInColumn = c.across ? 1 : 0;
            }
        });
        ASSERT_EQ(t->IsVertical(), c.vertical);
        CBitBuffer bits;
        ASSERT_NO_FATAL_FAILURE(DrawnInto(*t, bits, nullptr));
        const SRECT ink = InkIn(bits, SRECT{0, 400, 0, 400});
        ASSERT_LT(ink.xmin, ink.xmax);
        // A column's bounds take its cells too.
        SRECT bounds;
        t->OutlineBounds(&bounds);
        EXPECT_LE(bounds.xmin / 20.0, ink.xmin + 1.5);
        EXPECT_LE(bounds.ymin / 20.0, ink.ymin + 1.5);
        EXPECT_GE(bounds.xmax / 20.0, ink.xmax - 1.5);
        EXPECT_GE(bounds.ymax / 20.0, ink.ymax - 1.5);
        if (!c.vertical) {
            EXPECT_NEAR(bounds.xmin / 20.0, ink.xmin, 1.5);
            EXPECT_NEAR(bounds.xmax / 20.0, ink.xmax, 1.5);
            EXPECT_NEAR(bounds.ymin / 20.0, ink.ymin, 1.5);
            EXPECT_NEAR(bounds.ymax / 20.0, ink.ymax, 1.5);
        }
        // The far end of the ink (its last quarter along the text), and a
        // box as large standing clear beside the ink.
        auto lasso = [&](const SRECT& r) {
            const SRECT twips{SCOORD(r.xmin * 20), SCOORD(r.xmax * 20), SCOORD(r.ymin * 20), SCOORD(r.ymax * 20)};
            PATH path;
            PathMakeRect(&path, &twips);
            const int answer = t->PathCompare(&path, 0, false);
            PathFree(&path);
            return answer;
        };
        SRECT end = ink, beside = ink;
        if (c.vertical) {
            end.ymin = ink.ymax - (ink.ymax - ink.ymin) / 4;
            beside = SRECT{ink.xmax + 3, ink.xmax + 3 + (ink.xmax - ink.xmin), end.ymin, end.ymax};
        } else {
            end.xmin = ink.xmax - (ink.xmax - ink.xmin) / 4;
            beside = SRECT{end.xmin, end.xmax, ink.ymax + 3, ink.ymax + 3 + (ink.ymax - ink.ymin)};
        }
        const SRECT endInk = InkIn(bits, end);
        ASSERT_LT(endInk.xmin, endInk.xmax);
        EXPECT_NE(lasso(SRECT{endInk.xmin - 1, endInk.xmax + 1, endInk.ymin - 1, endInk.ymax + 1}), 1);
        EXPECT_EQ(lasso(beside), 1);
        if (c.across) {
            // A click a little past the run's cell down the column misses.
            const CTextLine& line = t->lines[0];
            const CTextChar& g = t->glyphs[0];
            CPicHitTest probe;
            probe.point = SPOINT{line.x, SCOORD(line.y + g.dy + 200)};
            probe.tolerance = probe.tolerance2 = 10;
            EXPECT_FALSE(t->HitTest(&probe));
            probe.point.y = SCOORD(line.y + g.dy / 2);
            EXPECT_TRUE(t->HitTest(&probe));
        }
        if (!c.vertical) {
            // A click on an inked pixel of the far end.
            int32_t px = -1, py = -1;
            for (int32_t y = endInk.ymin; y < endInk.ymax && px < 0; ++y)
                for (int32_t x = endInk.xmin; x < endInk.xmax && px < 0; ++x)
                    if (Inked(bits, x, y) && Inked(bits, x - 1, y) && Inked(bits, x + 1, y) && Inked(bits, x, y - 1) &&
                        Inked(bits, x, y + 1)) {
                        px = x;
                        py = y;
                    }
            ASSERT_GE(px, 0);
            CPicHitTest probe;
            probe.point = SPOINT{SCOORD(px * 20 + 10), SCOORD(py * 20 + 10)};
            probe.tolerance = probe.tolerance2 = 10;
            EXPECT_TRUE(t->HitTest(&probe));
        }
    }
}

TEST_F(PicTextFormsTest, AnEditThatTurnsANeighboursDirectionShapesItAgain)
{
    // A bracket with its mark between two letters takes their direction:
    // between two right-to-left letters it is shaped right to left (the
    // font's mirrored bracket, its mark placed for that way). An edit of the
    // letter after it, in a run of its own colour, turns the bracket without
    // touching it; what the edit leaves is what the text composed afresh
    // shows.
    struct Case {
        const char* name;
        std::u16string text;  // the letter edited last
        std::u16string after;
    };
    const Case cases[] = {
        {"a bracket turned left to right", u"\u05D0 (\u0301 \u05D1", u"b"},
        {"a bracket turned right to left", u"\u05D0 (\u0301 b", u"\u05D1"},
        {"an angle bracket turned right to left, after a digit", u"\u05D0 7\u0301 <\u0323 b", u"\u05D2"},
    };
    auto composed = [](const std::u16string& s) {
        auto t = Composed(s, u"DejaVu Sans", 800, [](CTextStyle& style) {
            style.ligatureLevel = 0;
            style.paragraphDirection = CTextStyle::kLeftToRight;
        });
        const int last = t->nGlyphs - 2;
        CTextStyle red = t->StyleOf(last);
        red.color.all = 0xFFFF0000u;
        t->DoApplyStyle(&red, CTextStyle::kColor, last, last + 1);
        t->InvalChars(0, 0xffff);
        t->Compose(false);
        return t;
    };
    struct Shape {
        uint32_t glyph;
        int dx, offsetX, offsetY;
        int rightToLeft;
        bool operator==(const Shape&) const = default;
    };
    auto shapes = [](const CPicText& t) {
        std::vector<Shape> out;
        for (int i = 0; i + 2 < t.nGlyphs; ++i) {
            const CTextChar& c = t.glyphs[size_t(i)];
            out.push_back(Shape{c.glyph, c.dx, c.offsetX, c.offsetY, c.bidiLevel & 1});
        }
        return out;
    };
    auto print = [](const std::vector<Shape>& v) {
        std::string s;
        for (const Shape& x : v)
            s += "(" + std::to_string(x.glyph) + " " + std::to_string(x.dx) + " " + std::to_string(x.offsetX) + "," +
                 std::to_string(x.offsetY) + (x.rightToLeft ? " rtl" : "") + ") ";
        return s;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto edited = composed(c.text);
        std::u16string afterwards = c.text;
        afterwards.back() = c.after[0];
        const auto fresh = composed(afterwards);
        const std::vector<Shape> was = shapes(*edited), want = shapes(*fresh);
        ASSERT_NE(was, want) << "the bracket is shaped apart in either direction: " << print(was);
        const int last = edited->nGlyphs - 2;
        const int red = edited->glyphs[size_t(last)].styleIndex;
        edited->DeleteText(last, 1);
        edited->SetSelection(last, last);
        edited->InsertValidWideChars(c.after.c_str(), 1, red);
        edited->Compose(false);
        ASSERT_EQ(edited->nGlyphs, fresh->nGlyphs);
        EXPECT_TRUE(shapes(*edited) == want) << "edited " << print(shapes(*edited)) << "\nafresh " << print(want);
    }
}

TEST_F(PicTextFormsTest, ABracketShapedWithItsMarkFacesTheWayItIsDrawn)
{
    // Between right-to-left letters a bracket is shaped right to left, and
    // the shaper mirrors it. Drawn that way (a row reordered by its
    // levels) it shows mirrored; drawn in the characters' own order, left
    // to right (classic text), it faces as typed, with or without a mark
    // over it and whatever forms the style asks for.
    struct Case {
        const char* name;
        std::u16string text;  // the bracket third
        uint8_t direction, ligatureLevel;
        bool mirrored;
    };
    const Case cases[] = {
        {"own order, marked", u"\u05D0 (\u0301 \u05D1", CTextStyle::kNoDirection, 0, false},
        {"own order, marked, with forms", u"\u05D0 (\u0301 \u05D1", CTextStyle::kNoDirection, 2, false},
        {"own order, alone, with forms", u"\u05D0 ( \u05D1", CTextStyle::kNoDirection, 2, false},
        {"own order, marked, among Latin", u"a (\u0301 b", CTextStyle::kNoDirection, 0, false},
        {"reordered, marked", u"\u05D0 (\u0301 \u05D1", CTextStyle::kLeftToRight, 0, true},
        {"reordered, with forms", u"\u05D0 ( \u05D1", CTextStyle::kLeftToRight, 2, true},
        {"reordered, marked, among Latin", u"a (\u0301 b", CTextStyle::kRightToLeft, 0, false},
    };
    const uint32_t own = CodeGlyph(u"DejaVu Sans", u'(', false), mirror = CodeGlyph(u"DejaVu Sans", u')', false);
    ASSERT_NE(own, mirror);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto t = Composed(c.text, u"DejaVu Sans", 800, [&](CTextStyle& style) {
            style.ligatureLevel = c.ligatureLevel;
            style.paragraphDirection = c.direction;
        });
        const uint32_t glyph = t->glyphs[2].glyph;
        const uint32_t shown = glyph == 0 ? own : glyph;
        EXPECT_EQ(shown, c.mirrored ? mirror : own) << "glyph " << glyph;
        // And the renderer is handed that glyph.
        CBitBuffer bits;
        std::vector<uint32_t> drawn;
        ASSERT_NO_FATAL_FAILURE(DrawnInto(*t, bits, &drawn));
        EXPECT_EQ(std::count(drawn.begin(), drawn.end(), mirror), c.mirrored ? 1 : 0);
    }
}

TEST_F(PicTextFormsTest, AMarkOnABracketStandsOverItAsAmongLatinLettersWhateverLettersStandAround)
{
    // Classic text draws its characters in their own order, left to right:
    // a bracket with an acute between Hebrew or Arabic letters is drawn as
    // it is between Latin ones, facing as typed, the acute over it where
    // the font puts it there, with and without forms asked for.
    struct Case {
        const char* name;
        char16_t before, after;
    };
    const Case cases[] = {
        {"Latin", u'a', u'b'},
        {"Hebrew", u'\u05D0', u'\u05D1'},
        {"Arabic", u'\u0628', u'\u0633'},
    };
    struct Placed {
        uint32_t bracket = 0, mark = 0;  // the glyphs shown
        int offsetX = 0, offsetY = 0;    // the mark's
        double middle = 0;               // of the mark's ink, from the bracket's pen, in pixels
    };
    auto placed = [&](char16_t bracket, const Case& c, uint8_t level, Placed* out) {
        auto make = [&](bool marked) {
            std::u16string s{c.before, u' ', bracket};
            if (marked)
                s += u'\u0301';
            s += {u' ', c.after};
            return Composed(s, u"DejaVu Sans", 800, [&](CTextStyle& style) { style.ligatureLevel = level; });
        };
        const auto base = make(false);
        const auto marked = make(true);
        ASSERT_EQ(marked->nLines, 1);
        const CTextChar& b = marked->glyphs[2];
        const CTextChar& m = marked->glyphs[3];
        out->bracket = b.glyph ? b.glyph : CodeGlyph(u"DejaVu Sans", bracket, false);
        out->mark = m.glyph ? m.glyph : CodeGlyph(u"DejaVu Sans", u'\u0301', false);
        out->offsetX = m.offsetX;
        out->offsetY = m.offsetY;
        CBitBuffer baseBits, markedBits;
        ASSERT_NO_FATAL_FAILURE(DrawnInto(*base, baseBits, nullptr));
        ASSERT_NO_FATAL_FAILURE(DrawnInto(*marked, markedBits, nullptr));
        const CTextLine& line = marked->lines[0];
        int64_t pen = line.x;
        for (int k = 0; k < 2; ++k)
            pen += marked->glyphs[size_t(k)].dx;
        // The ink the mark adds, weighed by how much darker it makes each
        // pixel (where it crosses the bracket's stroke it adds little).
        double weight = 0, moment = 0;
        for (int32_t y = 0; y < 400; ++y) {
            const auto* with = reinterpret_cast<const uint32_t*>(markedBits.Row(y));
            const auto* without = reinterpret_cast<const uint32_t*>(baseBits.Row(y));
            for (int32_t x = 0; x < 400; ++x) {
                const double darker = double(without[x] & 0xFFu) - double(with[x] & 0xFFu);
                if (darker > 0) {
                    weight += darker;
                    moment += darker * (x + 0.5);
                }
            }
        }
        ASSERT_GT(weight, 0);
        out->middle = moment / weight - double(pen) / 20.0;
        // Over the bracket's ink, not beside it.
        const SRECT ink = InkIn(baseBits, SRECT{SCOORD(pen / 20), SCOORD((pen + b.dx) / 20 + 1), 0, 400});
        ASSERT_LT(ink.xmin, ink.xmax);
        EXPECT_GT(moment / weight, double(ink.xmin));
        EXPECT_LT(moment / weight, double(ink.xmax));
    };
    for (char16_t bracket : {u'(', u'['})
        for (uint8_t level : {uint8_t(0), uint8_t(2)}) {
            const std::string asked = std::string(1, char(bracket)) + " level " + std::to_string(level);
            Placed latin;
            {
                SCOPED_TRACE(asked + " Latin");
                ASSERT_NO_FATAL_FAILURE(placed(bracket, cases[0], level, &latin));
            }
            EXPECT_EQ(latin.bracket, CodeGlyph(u"DejaVu Sans", bracket, false)) << asked;
            for (const Case& c : cases) {
                SCOPED_TRACE(asked + " " + c.name);
                Placed p;
                ASSERT_NO_FATAL_FAILURE(placed(bracket, c, level, &p));
                EXPECT_EQ(p.bracket, latin.bracket) << "the bracket faces as typed";
                EXPECT_EQ(p.mark, latin.mark);
                EXPECT_EQ(p.offsetX, latin.offsetX);
                EXPECT_EQ(p.offsetY, latin.offsetY);
                EXPECT_NEAR(p.middle, latin.middle, 0.75);
            }
        }
}

TEST_F(PicTextFormsTest, AnEditBesideAMarkedBracketInOwnOrderTextLeavesItAsComposedAfresh)
{
    // Classic text shapes a bracket with its mark as it is drawn whatever
    // letters stand around it: an edit of the letter after it, which the
    // bracket is not measured again for, leaves what the text composed
    // afresh shows, with and without forms asked for.
    struct Case {
        const char* name;
        std::u16string text;  // the letter edited last
        char16_t after;
    };
    const Case cases[] = {
        {"Hebrew to Latin", u"\u05D0 (\u0301 \u05D1", u'b'},
        {"Latin to Hebrew", u"\u05D0 (\u0301 b", u'\u05D1'},
        {"Arabic to Latin", u"\u0628 [\u0301 \u0633", u'c'},
    };
    struct Shape {
        uint32_t glyph;
        int dx, offsetX, offsetY;
        bool operator==(const Shape&) const = default;
    };
    auto shapes = [](const CPicText& t) {
        std::vector<Shape> out;
        for (int i = 0; i + 2 < t.nGlyphs; ++i) {
            const CTextChar& c = t.glyphs[size_t(i)];
            out.push_back(Shape{c.glyph, c.dx, c.offsetX, c.offsetY});
        }
        return out;
    };
    for (uint8_t level : {uint8_t(0), uint8_t(2)})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " level " + std::to_string(level));
            auto composed = [&](const std::u16string& s) {
                return Composed(s, u"DejaVu Sans", 800, [&](CTextStyle& style) { style.ligatureLevel = level; });
            };
            auto edited = composed(c.text);
            std::u16string afterwards = c.text;
            afterwards.back() = c.after;
            const auto fresh = composed(afterwards);
            const int last = edited->nGlyphs - 2;
            edited->DeleteText(last, 1);
            edited->SetSelection(last, last);
            edited->InsertValidWideChars(&c.after, 1, edited->glyphs[size_t(last)].styleIndex);
            edited->Compose(false);
            ASSERT_EQ(edited->nGlyphs, fresh->nGlyphs);
            const std::vector<Shape> got = shapes(*edited), want = shapes(*fresh);
            ASSERT_EQ(got.size(), want.size());
            for (size_t k = 0; k < got.size(); ++k) {
                EXPECT_TRUE(got[k] == want[k]) << "at " << k << ": glyph " << got[k].glyph << " offset "
                                               << got[k].offsetX << " against " << want[k].glyph << " offset "
                                               << want[k].offsetX;
            }
        }
}

} // namespace

TEST_F(PicTextFormsTest, KerningBesideANeutralCharacterInOwnOrderTextIsThePairsAsDrawn)
{
    ASSERT_TRUE(HasFont(kKerningFont)) << "font file " << kKerningFont
                                       << " not found: install the package culmus (scripts/install-deps does)";
    // Classic text draws Hebrew in its characters' own order, left to
    // right: a neutral character between Hebrew letters stands to the right
    // of the letter before it. The font kerns such pairs for right-to-left
    // rows, where the neutral stands on the letter's left. Here the
    // advances beside it are those measured for the pairs as drawn: the
    // advance of each character next to the neutral, or of its letter with
    // the mark over it, is its advance without kerning plus the font's
    // kerning of the character and the one drawn after it.
    struct Case {
        const char16_t* text;
        int neutral;   // where the neutral stands
    };
    const Case cases[] = {
        {u"\u05D0\u05D1.\u05D0", 2},        {u"\u05D0?\u05D1\u05D0", 1},  {u"\u05D0-\u05D1\u05D0", 1},
        {u"\u05D0\"\u05D1\u05D0", 1},       {u"\u05D0\u05D2 \u05D0", 2},  {u"\u05D0\u05B0?\u05D0", 2},
        {u"\u05D1\u05B0.\u05D0", 2},        {u"\u05D0\u05B0'\u05D0", 2},  {u"\u05D0\u05B0-\u05D0", 2},
    };
    CharMetrics& metrics = CPicText::SharedCharMetrics();
    for (uint8_t level : {uint8_t(0), uint8_t(2)})
        for (const Case& c : cases) {
            SCOPED_TRACE(CString(c.text).ToUtf8() + " level " + std::to_string(level));
            const KernedPair both = KernedAndPlain(c.text, u"Frank Ruehl CLM", level);
            const auto& kerned = both.kerned;
            const auto& plain = both.plain;
            ASSERT_EQ(kerned->nLines, 1);
            const std::u16string s = c.text;
            // The characters before the neutral back to its letter (a mark
            // over the letter with it), then the neutral.
            int from = c.neutral - 1;
            while (from > 0 && u_charDirection(UChar32(s[size_t(from)])) == U_DIR_NON_SPACING_MARK)
                --from;
            metrics.SetFontName(u"Frank Ruehl CLM", 800, 400, false, false, 0);
            auto pairKerning = [&](char16_t a, char16_t b) {
                const char16_t pair[3] = {a, b, 0};
                const char16_t one[2] = {a, 0};
                return (double(metrics.GetTextWidth(pair, true)) - double(metrics.GetTextWidth(one, false))) * 800;
            };
            auto advances = [](const CPicText& t, int a, int b) {
                int sum = 0;
                for (int k = a; k < b; ++k)
                    sum += t.glyphs[size_t(k)].advance;
                return sum;
            };
            EXPECT_NEAR(advances(*kerned, from, c.neutral),
                        advances(*plain, from, c.neutral) + pairKerning(s[size_t(from)], s[size_t(c.neutral)]), 1.0)
                << "the letter before the neutral";
            EXPECT_NEAR(advances(*kerned, c.neutral, c.neutral + 1),
                        advances(*plain, c.neutral, c.neutral + 1) +
                            pairKerning(s[size_t(c.neutral)], s[size_t(c.neutral) + 1]),
                        1.0)
                << "the neutral";
        }
}

TEST_F(PicTextFormsTest, KerningInRightToLeftRunsOfOwnOrderTextIsThePairsAsDrawn)
{
    ASSERT_TRUE(HasFont(kKerningFont)) << "font file " << kKerningFont
                                       << " not found: install the package culmus (scripts/install-deps does)";
    // Drawn left to right, each letter of a right-to-left run stands left
    // of the one after it. Each letter's advance, with the marks over it,
    // is its advance without kerning plus the font's kerning of it and the
    // character drawn after it, whether the letters are shaped together or
    // it carries a mark.
    const char16_t* texts[] = {
        u"\u05D0\u05D0",                           // two letters
        u"\u05D1\u05D0\u05D2\u05D3\u05D4",         // a word
        u"\u05E9\u05B8\u05C1\u05DC\u05D5\u05B9\u05DD",   // marks over letters
        u"\u05D0\u05B0\u05D1\u05D0",               // a letter with a mark before a letter
        u"\u05D0\u05B0?\u05D0",                    // ... and before a neutral
        u"\u05D1\u05B0. \u05D0\u05D0",
        u"\u05D0\u05D1-\u05D2\u05D3, \u05D4\u05D5",   // words and punctuation
    };
    CharMetrics& metrics = CPicText::SharedCharMetrics();
    for (uint8_t level : {uint8_t(0), uint8_t(2)})
        for (const char16_t* text : texts) {
            SCOPED_TRACE(CString(text).ToUtf8() + " level " + std::to_string(level));
            const KernedPair both = KernedAndPlain(text, u"Frank Ruehl CLM", level);
            const auto& kerned = both.kerned;
            const auto& plain = both.plain;
            ASSERT_EQ(kerned->nLines, 1);
            ASSERT_EQ(kerned->nGlyphs, plain->nGlyphs);
            metrics.SetFontName(u"Frank Ruehl CLM", 800, 400, false, false, 0);
            auto pairKerning = [&](char16_t a, char16_t b) {
                const char16_t pair[3] = {a, b, 0};
                const char16_t one[2] = {a, 0};
                return (double(metrics.GetTextWidth(pair, true)) - double(metrics.GetTextWidth(one, false))) * 800;
            };
            // The font kerns "\u05D0\u05D0" by 20 of its 1200 units, moving
            // the letter read first (the right one of the two).
            EXPECT_NEAR(pairKerning(u'\u05D0', u'\u05D0'), -20.0 * 800 / 1200, 0.5);
            const std::u16string s = text;
            const auto mark = [&](size_t k) { return u_charDirection(UChar32(s[k])) == U_DIR_NON_SPACING_MARK; };
            for (size_t k = 0; k < s.size();) {
                size_t end = k + 1;
                while (end < s.size() && mark(end))
                    ++end;
                if (end == s.size())
                    break;
                int got = 0, unkerned = 0;
                for (size_t t = k; t < end; ++t) {
                    got += kerned->glyphs[t].advance;
                    unkerned += plain->glyphs[t].advance;
                }
                EXPECT_NEAR(got, unkerned + pairKerning(s[k], s[end]), 1.0) << "the letter at " << k;
                k = end;
            }
        }
}

namespace {

bool IsMark(char16_t c)
{
    return u_charDirection(UChar32(c)) == U_DIR_NON_SPACING_MARK;
}

// Each cluster (a letter with the marks over it) of `s` but the last: the
// advance kerning gave it in `kerned` over `plain`, in twips, against the
// kerning font's pair of its letter and the character drawn after it, at
// `size` twips.
void ExpectClustersKernedAsDrawn(const std::u16string& s, const CPicText& kerned, const CPicText& plain, int size)
{
    ASSERT_GE(kerned.nGlyphs, int(s.size()));
    ASSERT_GE(plain.nGlyphs, int(s.size()));
    for (size_t k = 0; k < s.size();) {
        size_t end = k + 1;
        while (end < s.size() && IsMark(s[end]))
            ++end;
        if (end == s.size())
            break;
        int got = 0, unkerned = 0;
        for (size_t t = k; t < end; ++t) {
            got += kerned.glyphs[t].advance;
            unkerned += plain.glyphs[t].advance;
        }
        const double want = KernPairUnits(s[k], s[end]) * size / 1000.0;
        EXPECT_NEAR(got - unkerned, want, 1.0) << "the cluster at " << k;
        k = end;
    }
    // Each mark stays where it stood from its letter, kerned or not.
    auto fromLetter = [&](const CPicText& t, size_t letter, size_t mark) {
        int64_t pen = 0;
        for (size_t u = letter; u < mark; ++u)
            pen += t.glyphs[u].advance;
        return pen + t.glyphs[mark].offsetX - t.glyphs[letter].offsetX;
    };
    size_t letter = 0;
    for (size_t k = 0; k < s.size(); ++k) {
        if (!IsMark(s[k])) {
            letter = k;
            continue;
        }
        EXPECT_NEAR(double(fromLetter(kerned, letter, k)), double(fromLetter(plain, letter, k)), 1.0)
            << "the mark at " << k;
    }
}

} // namespace

TEST_F(PicTextFormsTest, EachPairIsKernedByTheFontsKerningOfItAsDrawnInRowsOfOwnOrderText)
{
    ASSERT_TRUE(HasFont(fontaro::testing::kKernPairs.front())) << "the fixtures' kerning font is missing";
    // Classic text draws every row left to right in its characters' own
    // order. Each letter, with the marks over it, is kerned by the font's
    // pair of it and the character standing to its right: in right-to-left
    // runs too, where the font kerns the pairs read the other way
    // differently, and whether the letter was measured alone or shaped
    // with its marks, alone or in a run of both directions.
    const char16_t* texts[] = {
        u"\u05D0\u05D1",                         // right to left, as measured
        u"\u05D1\u05D0",
        u"\u05D0\u05B0\u05D1",                   // a letter shaped with its mark
        u"\u05D1\u05B0\u05D0",
        u"\u05D1\u05B0\u05D2\u05D0",             // widened by its pair
        u"\u05D0\u05B0.",                        // a letter and a neutral
        u".\u05D0\u05B0\u05D1",                  // a neutral and a letter
        u"AVo.",                                 // left to right, as measured
        u"A\u0301Vo\u0301.",                      // shaped with their marks
        u"A\u0301V \u05D1\u05B0\u05D0 Vo",          // both directions in one run
        u"\u05D0\u05D3\u05B0",                   // kerned on the right letter
    };
    for (uint8_t level : {uint8_t(0), uint8_t(2)})
        for (const char16_t* text : texts) {
            SCOPED_TRACE(CString(text).ToUtf8() + " level " + std::to_string(level));
            const KernedPair both = KernedAndPlain(text, kKernPairsFamily, level);
            const auto& kerned = both.kerned;
            const auto& plain = both.plain;
            ASSERT_EQ(kerned->nLines, 1);
            ASSERT_EQ(kerned->nGlyphs, plain->nGlyphs);
            ExpectClustersKernedAsDrawn(text, *kerned, *plain, 800);
        }
}

TEST_F(PicTextFormsTest, EachPairIsKernedByTheFontsKerningOfItAsDrawnInRowsReorderedForTheirDirection)
{
    ASSERT_TRUE(HasFont(fontaro::testing::kKernPairs.front())) << "the fixtures' kerning font is missing";
    // Rich text draws a row in the order its directions give it: a
    // right-to-left run stands reversed. Each letter stands from the one
    // drawn left of it by as much as unkerned plus the font's pair of the
    // two as they stand, whichever side of the pair the font kerns; each
    // mark stays where it stood from its letter.
    struct Case {
        const char16_t* text;
        uint8_t direction;  // the paragraph's
    };
    const Case cases[] = {
        {u"\u05D0\u05D1", CTextStyle::kRightToLeft},             // drawn bet, alef
        {u"\u05D1\u05D0", CTextStyle::kRightToLeft},
        {u"\u05D3\u05D0\u05D2\u05D1", CTextStyle::kRightToLeft}, // narrowed and widened
        {u"\u05D0\u05B0\u05D1", CTextStyle::kRightToLeft},       // with marks
        {u"\u05D1\u05B0\u05D0\u05B0", CTextStyle::kRightToLeft},
        {u"\u05D3\u05B0\u05D0", CTextStyle::kRightToLeft},       // kerned on the right letter
        {u"\u05D0.", CTextStyle::kRightToLeft},                   // letter and neutral
        {u".\u05D0", CTextStyle::kRightToLeft},
        {u"AVo \u05D3\u05D0\u05D2\u05D1", CTextStyle::kRightToLeft},   // both directions
        {u"AVo \u05D3\u05D0\u05D2\u05D1 o.", CTextStyle::kLeftToRight},
    };
    for (uint8_t level : {uint8_t(0), uint8_t(2)})
        for (const Case& c : cases) {
            SCOPED_TRACE(CString(c.text).ToUtf8() + " direction " + std::to_string(c.direction) + " level " +
                         std::to_string(level));
            const KernedPair both = KernedAndPlain(c.text, kKernPairsFamily, level, [&](CTextStyle& style) {
                style.paragraphDirection = c.direction;
            });
            const auto& kerned = both.kerned;
            const auto& plain = both.plain;
            ASSERT_EQ(kerned->nLines, 1);
            ASSERT_EQ(kerned->nGlyphs, plain->nGlyphs);
            ASSERT_TRUE(pictext_bidi::LineIsReordered(*kerned, kerned->lines[0]));
            const std::u16string s = c.text;
            // Where each character is drawn along the row.
            auto drawn = [&](const CPicText& t) {
                const std::vector<int64_t> lefts = pictext_bidi::VisualLefts(t, t.lines[0]);
                std::vector<int64_t> at(s.size());
                for (size_t k = 0; k < s.size(); ++k)
                    at[k] = lefts[k] + t.glyphs[k].offsetX;
                return at;
            };
            const std::vector<int64_t> got = drawn(*kerned), unkerned = drawn(*plain);
            // The letters left to right, as they stand unkerned.
            std::vector<size_t> letters;
            for (size_t k = 0; k < s.size(); ++k)
                if (!IsMark(s[k]))
                    letters.push_back(k);
            std::sort(letters.begin(), letters.end(), [&](size_t a, size_t b) { return unkerned[a] < unkerned[b]; });
            for (size_t v = 1; v < letters.size(); ++v) {
                const size_t l = letters[v - 1], r = letters[v];
                const double want = KernPairUnits(s[l], s[r]) * 800 / 1000.0;
                EXPECT_NEAR(double((got[r] - got[l]) - (unkerned[r] - unkerned[l])), want, 1.0)
                    << "the letter at " << r << " from the one at " << l;
            }
            size_t letter = 0;
            for (size_t k = 0; k < s.size(); ++k) {
                if (!IsMark(s[k])) {
                    letter = k;
                    continue;
                }
                EXPECT_NEAR(double(got[k] - got[letter]), double(unkerned[k] - unkerned[letter]), 1.0)
                    << "the mark at " << k;
            }
        }
}

TEST_F(PicTextFormsTest, EachPairLyingSidewaysInAColumnIsKernedByTheFontsKerningOfItAsDrawn)
{
    ASSERT_TRUE(HasFont(fontaro::testing::kKernPairs.front())) << "the fixtures' kerning font is missing";
    // A column draws a run lying sideways in its characters' own order,
    // down the column as a row turned: each letter with its marks is
    // kerned by the font's pair of it and the character after it, in a
    // classic text's column and in a rich text's, which the stage lays out
    // as a classic text.
    const char16_t* texts[] = {
        u"\u05D1\u05D0\u05D1",
        u"\u05D0\u05B0\u05D1\u05B0\u05D0",
        u".\u05D0\u05B0.",
        u"A\u0301V \u05D1\u05B0\u05D0",
        u"\u05D0\u05D3\u05D0",   // kerned on the right letter
    };
    auto classic = [&](const char16_t* text, uint8_t level, bool kern) {
        return Composed(text, kKernPairsFamily, 800, [&](CTextStyle& style) {
            style.ligatureLevel = level;
            style.autoKern = kern ? 1 : 0;
            style.orientation = 1;
            style.rotation = 1;
        });
    };
    auto rich = [&](const char16_t* text, uint8_t level, bool kern) {
        const std::u16string description =
            std::u16string(u"<DOMStaticText top=\"0\" left=\"0\" width=\"60\" height=\"390\" "
                           u"orientation=\"vertical right to left\"><textRuns><DOMTextRun><characters>") +
            text +
            u"</characters><textAttrs><DOMTextAttrs face=\"KernPairsTest-Regular\" size=\"40\" rotation=\"true\" "
            u"autoKern=\"" + (kern ? u"true" : u"false") + u"\" ligatureLevel=\"" +
            (level == 2 ? u"common" : u"minimum") + u"\"/></textAttrs></DOMTextRun></textRuns></DOMStaticText>";
        veldspar2classic::BuildResult result;
        std::unique_ptr<CPicText> t(veldspar2classic::buildPicTextFromXML(CString(description.c_str()), &result, true));
        EXPECT_TRUE(result.parsed);
        t->InvalChars(0, 0xffff);
        t->Compose(false);
        return t;
    };
    for (const char* kind : {"classic", "rich"})
        for (uint8_t level : {uint8_t(1), uint8_t(2)})
            for (const char16_t* text : texts) {
                SCOPED_TRACE(std::string(kind) + " " + CString(text).ToUtf8() + " level " + std::to_string(level));
                const bool isRich = std::string(kind) == "rich";
                const auto kerned = isRich ? rich(text, level, true) : classic(text, level, true);
                const auto plain = isRich ? rich(text, level, false) : classic(text, level, false);
                ASSERT_TRUE(kerned->IsVertical());
                const CTextStyle& style = kerned->StyleOf(0);
                ASSERT_EQ(style.size, 800);
                ASSERT_EQ(style.ligatureLevel, level);
                ASSERT_TRUE(style.rotation && !style.horizontalInColumn && style.glyphTurn == 0);
                ASSERT_NE(style.autoKern, 0);
                ASSERT_EQ(kerned->nLines, 1);
                ASSERT_EQ(kerned->nGlyphs, plain->nGlyphs);
                // In the kerning font: the letters' own advances unkerned.
                EXPECT_NEAR(plain->glyphs[text[0] == u'.' ? 1 : 0].advance,
                            text[0] == u'\u05D1' ? 448 : text[0] == u'A' ? 512 : 480, 1);
                ExpectClustersKernedAsDrawn(text, *kerned, *plain, 800);
            }
}
