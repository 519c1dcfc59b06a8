// Rich text runs drawn with the font's own forms on the live stage:
// ligatures by the run's ligature level and digits by its digit case and
// width, read from the glyphs and advances of each container's laid-out
// text (tables of cases) and from the stage's and the renderer's pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstdint>
#include <string>
#include <vector>

#include "FontManagement/tests/FontTestSupport.h"
#include "ObjectStore/DrawContext.h"
#include "ObjectStore/ObjectStoreInit.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicText.h"
#include "ObjectStore/PicVeldsparText.h"
#include "ObjectStore/tests/GlyphRecordingDraw.h"
#include "ObjectStore/tests/TimelineFixture.h"
#include "Preferences/KSPreferences.h"
#include "Renderer/Draw.h"
#include "LiveStage/LiveStageDocument.h"
#include "Stage/tests/LiveStageTestSupport.h"
#include "Stage/core/StageCoreLibrary.h"
#include "Utility/ConfigurationFolders.h"
#include "playerengine/BitBuffer.h"
#include "playerengine/CharMetrics.h"
#include "playerengine/Geometry.h"

namespace veldsparformstest {

const std::string kOldStyleFont = "EBGaramond12-Regular.otf";
// A Japanese font whose table of forms for columns turns brackets and the
// long vowel mark and moves stops to the cell's upper right (the fixture's
// other Japanese font has no sound one); the install script brings it.
const std::string kColumnFormsFont = "ipag.ttf";
const char* const kColumnFormsPackage = "fonts-ipafont-gothic";

std::vector<std::string> Fonts()
{
    std::vector<std::string> files = fonttest::StandardFonts();
    files.push_back(kOldStyleFont);
    files.push_back(kColumnFormsFont);
    return files;
}

// Pixels that are not white in the rectangle [left, right) × [top, bottom).
long Ink(CBitBuffer& bits, int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    long n = 0;
    for (int32_t y = std::max(0, top); y < std::min(bottom, bits.height()); ++y) {
        const auto* p = reinterpret_cast<const uint32_t*>(bits.Row(y));
        for (int32_t x = std::max(0, left); x < std::min(right, bits.width()); ++x)
            n += (p[x] & 0x00FFFFFFu) != 0x00FFFFFFu;
    }
    return n;
}

// The stage's ink in the rectangle as much as the renderer's, to within
// 2 % and 10 pixels, where the renderer draws more than `atLeast` pixels.
void ExpectInkAsRendered(CBitBuffer& staged, CBitBuffer& rendered, int32_t left, int32_t top, int32_t right,
                         int32_t bottom, long atLeast)
{
    const long onStage = Ink(staged, left, top, right, bottom), byRenderer = Ink(rendered, left, top, right, bottom);
    ASSERT_GT(byRenderer, atLeast);
    EXPECT_LT(std::abs(onStage - byRenderer), byRenderer / 50 + 10);
}

// Pixels that differ between two bitmaps of one size in the rectangle.
long Differing(CBitBuffer& a, CBitBuffer& b, int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    long n = 0;
    for (int32_t y = std::max(0, top); y < std::min(bottom, a.height()); ++y) {
        const auto* p = reinterpret_cast<const uint32_t*>(a.Row(y));
        const auto* q = reinterpret_cast<const uint32_t*>(b.Row(y));
        for (int32_t x = std::max(0, left); x < std::min(right, a.width()); ++x)
            n += (p[x] & 0x00FFFFFFu) != (q[x] & 0x00FFFFFFu);
    }
    return n;
}



class LiveStageVeldsparForms : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const std::string& missing : fonts.Missing())
            if (missing != kOldStyleFont && missing != kColumnFormsFont)
                GTEST_SKIP() << "font file not installed: " << missing;
        ASSERT_NO_FATAL_FAILURE(livestagetest::PrepareLiveStage());
        GiveLiveStage(d.doc);
        frame = d.AddLayer({1})->GetFirstChild();
    }
    bool HasOldStyleFont() const { return Has(kOldStyleFont); }
    bool Has(const std::string& file) const
    {
        const auto& m = fonts.Missing();
        return std::find(m.begin(), m.end(), file) == m.end();
    }
    // A container of one paragraph, one span with `attributes`, at `y`
    // twips from the top: 300 × 60 pixels from x 50 pixels.
    CPicVeldsparText* PlaceLine(int32_t y, const std::u16string& family, const std::u16string& attributes,
                                const std::u16string& text, const std::u16string& size = u"40")
    {
        const SRECT box{1000, 7000, y, y + 1200};
        const std::u16string markup = u"<TextFlow fontFamily=\"" + family + u"\" fontSize=\"" + size + u"\"><p><span " +
                                      attributes + u">" + text + u"</span></p></TextFlow>";
        auto* container = new CPicVeldsparText(&box, CString(markup), false);
        frame->AddChild(container, CPicObj::kLast);
        return container;
    }
    // A text in `box` (twips) set in columns from the right, in `family` at
    // 40 points, `paragraph` the markup of its one paragraph.
    CPicVeldsparText* PlaceInColumns(const SRECT& box, const std::u16string& family, const std::u16string& paragraph)
    {
        auto* container = new CPicVeldsparText(
            &box,
            CString(u"<TextFlow fontFamily=\"" + family + u"\" fontSize=\"40\" flowCode11=\"0\"><p>" + paragraph +
                    u"</p></TextFlow>"),
            false);
        frame->AddChild(container, CPicObj::kLast);
        return container;
    }
    // Two columns from the right, 100 × 280 pixels from x 50 and 200 pixels,
    // in `family` (the fixture font) at 40 points: `text` in a span opened by `first`
    // in the one, by `second` in the other.
    std::vector<CPicVeldsparText*> PlaceColumns(const std::u16string& first, const std::u16string& second,
                                                const std::u16string& text, const std::u16string& family = u"DejaVu Sans")
    {
        std::vector<CPicVeldsparText*> placed;
        for (int k = 0; k < 2; ++k) {
            const SRECT box{1000 + 3000 * k, 3000 + 3000 * k, 200, 5800};
            const std::u16string span = k == 0 ? first : second;
            placed.push_back(PlaceInColumns(box, family, span + text + u"</span>"));
        }
        return placed;
    }
    CStagePlayer* ReadyPlayer()
    {
        auto* player = static_cast<CStagePlayer*>(d.doc.GetStagePlayerManager().GetPlayer(true));
        if (player)
            player->InitializeVeldspar(true);
        return player;
    }
    // The page drawn on the stage and by the renderer, 400 × 300 pixels.
    void DrawBoth(CBitBuffer& staged, CBitBuffer& rendered)
    {
        CStagePlayer* player = ReadyPlayer();
        ASSERT_NE(player, nullptr);
        livestagetest::DrawBothWays(player, d.content, 400, 300, staged, rendered);
    }
    // The glyphs handed to the renderer drawing `object` at 400 × 300 pixels.
    static void HandedToRenderer(CPicObj* object, std::vector<uint32_t>& drawn)
    {
        CBitBuffer bits;
        ASSERT_TRUE(bits.CreateBits(400, 300));
        GlyphRecordingDraw draw(&bits, true, true);
        const SRECT twips{0, 8000, 0, 6000}, pixels{0, 400, 0, 300};
        MATRIX toPixels;
        MatrixMap(&twips, &pixels, &toPixels);
        draw.Concat(&toPixels);
        draw.SetFrame(0);
        object->Draw(&draw);
        draw.DrawFlush();
        drawn = draw.drawn;
    }
    // The glyph a font's character map gives a character.
    static uint32_t CodeGlyph(const char16_t* family, char16_t c)
    {
        CharMetrics& metrics = CPicText::SharedCharMetrics();
        metrics.SetFontName(family, 800, 400, false, false, 0);
        return metrics.GlyphOf(c);
    }

    fonttest::ManagedFonts fonts{Fonts()};
    TimelineDocument d;
    CPicObj* frame = nullptr;
};

std::vector<uint32_t> GlyphsOf(CPicText* text)
{
    std::vector<uint32_t> out;
    for (int i = 0; i + 1 < text->GetLength(); ++i)
        out.push_back(text->glyphs[size_t(i)].glyph);
    return out;
}

std::vector<int32_t> AdvancesOf(CPicText* text)
{
    std::vector<int32_t> out;
    for (int i = 0; i + 1 < text->GetLength(); ++i)
        out.push_back(text->glyphs[size_t(i)].advance);
    return out;
}

constexpr uint32_t kPart = CTextChar::kPartOfGlyph;

// Texts of glyphs turned each in its own cell, and how each glyph is drawn.
enum Drawn { kOwn, kReplaced, kApart };  // by its code's glyph; another; either, none joined
struct TurnedCase {
    const char16_t* attributes;
    const char16_t* text;
    Drawn drawn;
};

// Each of `glyphs` joined to no other, and drawn as `drawn` says.
void ExpectTurnedForms(const std::vector<uint32_t>& glyphs, Drawn drawn)
{
    for (std::size_t i = 0; i < glyphs.size(); ++i) {
        EXPECT_NE(glyphs[i], kPart) << i;
        if (drawn == kOwn) {
            EXPECT_EQ(glyphs[i], 0u) << i;
        } else if (drawn == kReplaced) {
            EXPECT_NE(glyphs[i], 0u) << i;
        }
    }
}

TEST_F(LiveStageVeldsparForms, TheLigatureLevelJoinsTheLettersItsTablesJoinAndTheirCharactersShareTheAdvance)
{
    // "office st" in the fixture font: "ffi" is one of its common
    // ligatures, "st" a discretionary one.
    struct Case {
        const char16_t* level;  // the run's code: 0 minimum, 1 common, 2 uncommon, 3 exotic; null unset
        bool ffi, st;
    };
    const Case cases[] = {
        {u"0", false, false}, {u"1", true, false}, {nullptr, true, false}, {u"2", true, true}, {u"3", true, true}};
    std::vector<CPicVeldsparText*> placed;
    int32_t y = 200;
    for (const Case& c : cases) {
        placed.push_back(PlaceLine(y, u"DejaVu Sans",
                                   c.level ? u"leafCode13=\"" + std::u16string(c.level) + u"\"" : std::u16string(),
                                   u"office st"));
        y += 1200;
    }
    CBitBuffer staged, rendered;
    DrawBoth(staged, rendered);
    std::vector<int32_t> plain;
    for (std::size_t k = 0; k < std::size(cases); ++k) {
        const Case& c = cases[k];
        SCOPED_TRACE(c.level ? CString(c.level).ToUtf8() : std::string("unset"));
        CPicText* text = placed[k]->StageText();
        ASSERT_NE(text, nullptr);
        ASSERT_EQ(text->GetLength(), 10);
        const std::vector<uint32_t> glyphs = GlyphsOf(text);
        const std::vector<int32_t> advances = AdvancesOf(text);
        if (k == 0)
            plain = advances;
        // Letters no ligature takes keep their codes' glyphs and advances.
        for (int i : {0, 4, 5, 6}) {
            EXPECT_EQ(glyphs[size_t(i)], 0u) << i;
        }
        for (int i : {0, 4, 5}) {
            EXPECT_EQ(advances[size_t(i)], plain[size_t(i)]) << i;
        }
        if (c.ffi) {
            // One glyph, neither "f"'s nor "i"'s, at the first "f"; the
            // others draw nothing and share its advance.
            EXPECT_NE(glyphs[1], 0u);
            EXPECT_NE(glyphs[1], CodeGlyph(u"DejaVu Sans", u'f'));
            EXPECT_EQ(glyphs[2], kPart);
            EXPECT_EQ(glyphs[3], kPart);
            EXPECT_LE(std::abs(advances[1] - advances[3]), 1);
            EXPECT_LT(advances[1] + advances[2] + advances[3], plain[1] + plain[2] + plain[3]);
            // The caret between the joined letters stands inside the glyph.
            EXPECT_GT(text->FindXFromPos(2), text->FindXFromPos(1));
            EXPECT_LT(text->FindXFromPos(2), text->FindXFromPos(4));
        } else {
            for (int i : {1, 2, 3}) {
                EXPECT_EQ(glyphs[size_t(i)], 0u) << i;
            }
            EXPECT_EQ(advances, plain);
        }
        if (c.st) {
            EXPECT_NE(glyphs[7], 0u);
            EXPECT_EQ(glyphs[8], kPart);
        } else {
            EXPECT_EQ(glyphs[7], 0u);
            EXPECT_EQ(glyphs[8], 0u);
        }
    }
    // Drawn: the stage and the renderer agree on every line, the outlines
    // the text gives for its bounds end where its ink ends, and the joined
    // letters differ from the separate ones.
    for (std::size_t k = 0; k < std::size(cases); ++k) {
        SCOPED_TRACE(k);
        const int32_t top = 10 + 60 * int32_t(k);
        ASSERT_NO_FATAL_FAILURE(ExpectInkAsRendered(staged, rendered, 50, top, 350, top + 60, 300));
        int32_t inkEnd = 0;
        for (int32_t x = 50; x < 350; ++x)
            if (Ink(rendered, x, top, x + 1, top + 60) > 0)
                inkEnd = x + 1;
        SRECT outline;
        placed[k]->StageText()->OutlineBounds(&outline);
        ASSERT_FALSE(RectIsEmpty(&outline));
        EXPECT_NEAR((1040 + outline.xmax) / 20.0, inkEnd, 1.5);
    }
    CBitBuffer minimum, common;
    ASSERT_TRUE(minimum.CreateBits(300, 60));
    ASSERT_TRUE(common.CreateBits(300, 60));
    for (int32_t row = 0; row < 60; ++row) {
        std::copy_n(reinterpret_cast<const uint32_t*>(rendered.Row(10 + row)) + 50, 300,
                    reinterpret_cast<uint32_t*>(minimum.Row(row)));
        std::copy_n(reinterpret_cast<const uint32_t*>(rendered.Row(70 + row)) + 50, 300,
                    reinterpret_cast<uint32_t*>(common.Row(row)));
    }
    EXPECT_GT(Differing(minimum, common, 0, 0, 300, 60), 20);
}

TEST_F(LiveStageVeldsparForms, SpacedOutOrJustifiedLettersLeaveALigatureWhole)
{
    // Tracking takes the optional ligatures away; room shared out between
    // the letters of a justified line goes after a ligature, not into it.
    CPicVeldsparText* tracked = PlaceLine(0, u"DejaVu Sans", u"trackingRight=\"4\"", u"office");
    const SRECT box{1000, 4000, 1400, 4400};
    auto* justified = new CPicVeldsparText(
        &box,
        CString(u"<TextFlow fontFamily=\"DejaVu Sans\" fontSize=\"24\"><p paragraphCode3=\"3\" "
                u"paragraphCode6=\"1\">office office office office</p></TextFlow>"),
        false);
    frame->AddChild(justified, CPicObj::kLast);
    CBitBuffer staged, rendered;
    DrawBoth(staged, rendered);
    ASSERT_NE(tracked->StageText(), nullptr);
    EXPECT_EQ(GlyphsOf(tracked->StageText()), std::vector<uint32_t>(6, 0u));
    CPicText* text = justified->StageText();
    ASSERT_NE(text, nullptr);
    ASSERT_GE(text->nLines, 2);
    const CTextLine& first = text->lines[0];
    int ligatures = 0;
    for (int i = first.firstChar; i + 2 < first.firstChar + first.charCount; ++i) {
        if (text->glyphs[size_t(i + 1)].glyph != kPart || text->glyphs[size_t(i)].glyph == kPart)
            continue;
        ++ligatures;
        SCOPED_TRACE(i);
        EXPECT_EQ(text->glyphs[size_t(i)].dx, text->glyphs[size_t(i)].advance);
        EXPECT_EQ(text->glyphs[size_t(i + 1)].dx, text->glyphs[size_t(i + 1)].advance);
        EXPECT_GT(text->glyphs[size_t(i + 2)].dx, text->glyphs[size_t(i + 2)].advance);
    }
    EXPECT_GE(ligatures, 1);
    // The letters before a ligature got their room.
    EXPECT_GT(text->glyphs[0].dx, text->glyphs[0].advance);
}

TEST_F(LiveStageVeldsparForms, DigitCaseAndWidthTakeTheFontsLiningOldStyleAndTabularFigures)
{
    if (!HasOldStyleFont())
        GTEST_SKIP() << "font file not installed: " << kOldStyleFont;
    // The font draws old-style proportional figures unasked.
    struct Case {
        const char16_t* attributes;
        bool ownGlyphs;  // every digit keeps its code's glyph
        bool tabular;    // every digit as wide as the others
    };
    const Case cases[] = {
        {u"", true, false},
        {u"leafCode8=\"2\"", true, false},
        {u"leafCode9=\"1\"", true, false},
        {u"leafCode8=\"1\"", false, false},
        {u"leafCode9=\"2\"", false, true},
        {u"leafCode8=\"1\" leafCode9=\"2\"", false, true},
    };
    std::vector<CPicVeldsparText*> placed;
    int32_t y = 0;
    for (const Case& c : cases) {
        placed.push_back(PlaceLine(y, u"EB Garamond 12", c.attributes, u"1208"));
        y += 1000;
    }
    CBitBuffer staged, rendered;
    DrawBoth(staged, rendered);
    std::vector<int32_t> plain;
    for (std::size_t k = 0; k < std::size(cases); ++k) {
        const Case& c = cases[k];
        SCOPED_TRACE(CString(c.attributes).ToUtf8());
        CPicText* text = placed[k]->StageText();
        ASSERT_NE(text, nullptr);
        ASSERT_EQ(text->GetLength(), 5);
        const std::vector<uint32_t> glyphs = GlyphsOf(text);
        const std::vector<int32_t> advances = AdvancesOf(text);
        if (k == 0)
            plain = advances;
        for (std::size_t i = 0; i < glyphs.size(); ++i) {
            if (c.ownGlyphs) {
                EXPECT_EQ(glyphs[i], 0u) << i;
            } else {
                EXPECT_TRUE(glyphs[i] != 0 && glyphs[i] != kPart) << i;
            }
        }
        if (c.ownGlyphs) {
            EXPECT_EQ(advances, plain);
        }
        const auto [narrow, wide] = std::minmax_element(advances.begin(), advances.end());
        if (c.tabular) {
            EXPECT_LE(*wide - *narrow, 1);
        } else {
            EXPECT_GT(*wide - *narrow, 20);
        }
    }
    // Drawn: lining figures reach the capitals' height, old-style "1", "2"
    // and "0" only the small letters' (at 40 pixels the band between the
    // two lies some 18 to 24 pixels above the baseline).
    for (CBitBuffer* bits : {&staged, &rendered}) {
        SCOPED_TRACE(bits == &staged ? "stage" : "renderer");
        auto tall = [&](int k) {
            CPicText* text = placed[size_t(k)]->StageText();
            const int32_t baseline = (1000 * k + 40 + text->lines[0].y) / 20;
            const int32_t left = 1040 + text->lines[0].x;
            const int32_t right = left + text->glyphs[0].dx + text->glyphs[1].dx + text->glyphs[2].dx;
            return Ink(*bits, left / 20, baseline - 24, right / 20, baseline - 18);
        };
        EXPECT_GT(tall(3), 4 * tall(0) + 20);
        EXPECT_GT(tall(5), 4 * tall(0) + 20);
    }
    for (std::size_t k = 0; k < std::size(cases); ++k) {
        SCOPED_TRACE(k);
        const int32_t top = 50 * int32_t(k);
        ASSERT_NO_FATAL_FAILURE(ExpectInkAsRendered(staged, rendered, 50, top, 350, top + 50, 100));
    }
}

TEST_F(LiveStageVeldsparForms, SmallCapitalsAreTheFontsOwnWhereItHasThem)
{
    if (!HasOldStyleFont())
        GTEST_SKIP() << "font file not installed: " << kOldStyleFont;
    // "Kesto" with its capitals or its small letters as small capitals:
    // the font's small capitals at the run's size (40 points, 800 twips)
    // where it has them; synthesised smaller capitals in a font without.
    struct Case {
        const char16_t* family;
        const char16_t* code;
        const char16_t* shown;
        std::vector<bool> small;  // a small capital of the font
        std::vector<uint16_t> sizes;
    };
    const Case cases[] = {
        {u"EB Garamond 12", u"3", u"Kesto", {true, false, false, false, false}, {800, 800, 800, 800, 800}},
        {u"EB Garamond 12", u"4", u"KESTO", {false, true, true, true, true}, {800, 800, 800, 800, 800}},
        {u"DejaVu Sans", u"4", u"KESTO", {false, false, false, false, false}, {800, 560, 560, 560, 560}},
    };
    std::vector<CPicVeldsparText*> placed;
    int32_t y = 0;
    for (const Case& c : cases) {
        placed.push_back(PlaceLine(y, c.family, u"leafCode6=\"" + std::u16string(c.code) + u"\"", u"Kesto"));
        y += 1200;
    }
    CBitBuffer staged, rendered;
    DrawBoth(staged, rendered);
    for (std::size_t k = 0; k < std::size(cases); ++k) {
        const Case& c = cases[k];
        SCOPED_TRACE(k);
        CPicText* text = placed[k]->StageText();
        ASSERT_NE(text, nullptr);
        ASSERT_EQ(text->GetLength(), 6);
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(char16_t(text->glyphs[size_t(i)].ch), c.shown[i]) << i;
            EXPECT_EQ(text->glyphs[size_t(i)].glyph != 0, c.small[size_t(i)]) << i;
            EXPECT_EQ(text->StyleOf(i).size, c.sizes[size_t(i)]) << i;
        }
        const int32_t top = 60 * int32_t(k);
        ASSERT_NO_FATAL_FAILURE(ExpectInkAsRendered(staged, rendered, 50, top, 350, top + 60, 100));
    }
}

TEST_F(LiveStageVeldsparForms, ARunLyingSidewaysInAColumnTakesItsLigaturesToo)
{
    // Columns from the right: the Latin letters lie sideways, as in rows.
    const std::vector<CPicVeldsparText*> placed = PlaceColumns(u"<span>", u"<span leafCode13=\"0\">", u"office");
    CBitBuffer staged, rendered;
    DrawBoth(staged, rendered);
    CPicText* joined = placed[0]->StageText();
    CPicText* apart = placed[1]->StageText();
    ASSERT_TRUE(joined && apart);
    ASSERT_TRUE(joined->IsVertical());
    EXPECT_EQ(GlyphsOf(apart), std::vector<uint32_t>(6, 0u));
    EXPECT_EQ(GlyphsOf(joined), (std::vector<uint32_t>{0, GlyphsOf(joined)[1], kPart, kPart, 0, 0}));
    EXPECT_NE(GlyphsOf(joined)[1], 0u);
    const std::vector<int32_t> a = AdvancesOf(joined), b = AdvancesOf(apart);
    EXPECT_LT(a[1] + a[2] + a[3], b[1] + b[2] + b[3]);
    // The same on the stage and by the renderer, the joined letters
    // drawn otherwise than the separate ones.
    for (int k = 0; k < 2; ++k) {
        SCOPED_TRACE(k);
        const int32_t left = 50 + 150 * k, right = left + 100;
        ASSERT_NO_FATAL_FAILURE(ExpectInkAsRendered(staged, rendered, left, 10, right, 290, 300));
    }
    // The renderer is handed the ligature for the sideways column.
    std::vector<uint32_t> drawn;
    ASSERT_NO_FATAL_FAILURE(HandedToRenderer(placed[0], drawn));
    EXPECT_EQ(drawn, (std::vector<uint32_t>{0, GlyphsOf(joined)[1], DrawTextStyle::kNoGlyph,
                                                 DrawTextStyle::kNoGlyph, 0, 0}));
}

// The rows and columns of the pixels of `a` that differ from `b` in the
// band [top, top + 60): their extent, or an empty rectangle.
SRECT DifferingBox(CBitBuffer& a, CBitBuffer& b, int32_t top)
{
    SRECT box{INT32_MAX, INT32_MIN, INT32_MAX, INT32_MIN};
    for (int32_t y = top; y < top + 60 && y < a.height(); ++y) {
        const auto* p = reinterpret_cast<const uint32_t*>(a.Row(y));
        const auto* q = reinterpret_cast<const uint32_t*>(b.Row(y));
        for (int32_t x = 0; x < a.width(); ++x)
            if ((p[x] & 0x00FFFFFFu) != (q[x] & 0x00FFFFFFu)) {
                box.xmin = std::min(box.xmin, x);
                box.xmax = std::max(box.xmax, x + 1);
                box.ymin = std::min(box.ymin, y);
                box.ymax = std::max(box.ymax, y + 1);
            }
    }
    return box;
}

// The pixels of the line at [top + 60, top + 120) that differ from the
// line above it.
SRECT ChangedFromLineAbove(CBitBuffer& bits, int32_t top)
{
    CBitBuffer shifted;
    shifted.CreateBits(bits.width(), bits.height());
    for (int32_t row = 0; row < bits.height(); ++row)
        std::copy_n(reinterpret_cast<const uint32_t*>(bits.Row(row >= 60 ? row - 60 : row)), bits.width(),
                    reinterpret_cast<uint32_t*>(shifted.Row(row)));
    return DifferingBox(bits, shifted, top + 60);
}

// The extent of the ink in the band [top, top + 60).
SRECT InkBoxIn(CBitBuffer& bits, int32_t top)
{
    CBitBuffer white;
    white.CreateBits(bits.width(), bits.height());
    for (int32_t y = 0; y < white.height(); ++y)
        std::fill_n(reinterpret_cast<uint32_t*>(white.Row(y)), white.width(), 0xFFFFFFFFu);
    return DifferingBox(bits, white, top);
}

TEST_F(LiveStageVeldsparForms, MarksStandWhereTheFontPlacesThemOverTheirBase)
{
    // Each base alone on one line and with its mark on the next: the
    // pixels that differ are the mark's. The font has no composed letters
    // for these, and places the marks by its own anchors (in ems from the
    // mark's pen: the macron 0.24 to the left and 0.18 up, the Arabic kasra
    // under the beh 0.19 to the right and 0.2 down).
    struct Case {
        const char16_t* base;
        const char16_t* marked;
    };
    const Case cases[] = {{u"W", u"W\u0304"}, {u"\u0628", u"\u0628\u0650"}};
    std::vector<CPicVeldsparText*> placed;
    int32_t y = 0;
    for (const Case& c : cases) {
        placed.push_back(PlaceLine(y, u"DejaVu Sans", u"", c.base));
        placed.push_back(PlaceLine(y + 1200, u"DejaVu Sans", u"", c.marked));
        y += 2400;
    }
    CBitBuffer staged, rendered;
    DrawBoth(staged, rendered);
    for (std::size_t k = 0; k < std::size(cases); ++k) {
        SCOPED_TRACE(k);
        CPicText* base = placed[2 * k]->StageText();
        CPicText* marked = placed[2 * k + 1]->StageText();
        ASSERT_TRUE(base && marked);
        ASSERT_EQ(marked->GetLength(), 3);
        // Two glyphs of the font, the mark with no advance of its own and
        // placed off its pen.
        EXPECT_NE(marked->glyphs[1].glyph, 0u);
        EXPECT_NE(marked->glyphs[1].glyph, kPart);
        EXPECT_EQ(marked->glyphs[1].advance, 0);
        EXPECT_NE(marked->glyphs[1].offsetX, 0);
        EXPECT_NE(marked->glyphs[1].offsetY, 0);
        EXPECT_EQ(marked->glyphs[0].offsetX, 0);
        for (CBitBuffer* bits : {&staged, &rendered}) {
            SCOPED_TRACE(bits == &staged ? "stage" : "renderer");
            const int32_t top = 120 * int32_t(k);
            // The base draws alike on both lines; only the mark differs.
            const SRECT mark = ChangedFromLineAbove(*bits, top);
            const SRECT baseInk = InkBoxIn(*bits, top);
            ASSERT_LT(baseInk.xmin, baseInk.xmax);
            ASSERT_LT(mark.xmin, mark.xmax);
            // Over the middle of its base, clear of it above (the macron)
            // or below (the kasra).
            const double baseMiddle = (baseInk.xmin + baseInk.xmax) / 2.0, markMiddle = (mark.xmin + mark.xmax) / 2.0;
            EXPECT_NEAR(markMiddle, baseMiddle, 4.0);
            if (k == 0) {
                EXPECT_LE(mark.ymax - 60, baseInk.ymin);
            } else {
                EXPECT_GE(mark.ymin - 60, baseInk.ymax);
            }
            // The outlines the text gives for its bounds take the mark in.
            SRECT outline;
            marked->OutlineBounds(&outline);
            EXPECT_NEAR((1200 * int32_t(2 * k + 1) + 40 + outline.ymin) / 20.0,
                        std::min(mark.ymin, baseInk.ymin + 60), 1.5);
            EXPECT_NEAR((1200 * int32_t(2 * k + 1) + 40 + outline.ymax) / 20.0,
                        std::max(mark.ymax, baseInk.ymax + 60), 1.5);
        }
        // A click on the middle of the mark hits the text; it is clear of
        // the base's outline.
        const SRECT mark = ChangedFromLineAbove(rendered, 120 * int32_t(k));
        const SPOINT local{SCOORD((mark.xmin + mark.xmax) * 10 - 1040),
                           SCOORD((mark.ymin + mark.ymax) * 10 - 40 - 1200 * int32_t(2 * k + 1))};
        CPicHitTest probe;
        MatrixTransformPoint(&marked->matrix, &local, &probe.point);
        probe.tolerance = probe.tolerance2 = 10;
        EXPECT_TRUE(marked->HitTest(&probe));
        CPicHitTest onBaseAlone = probe;
        MatrixTransformPoint(&base->matrix, &local, &onBaseAlone.point);
        EXPECT_FALSE(base->HitTest(&onBaseAlone));
    }
}

TEST_F(LiveStageVeldsparForms, ARunAcrossItsColumnTakesItsLigaturesToo)
{
    // Columns from the right, "ffi" standing across its column, with the
    // common ligatures and with none.
    const std::vector<CPicVeldsparText*> placed =
        PlaceColumns(u"<span leafCode14=\"1\">", u"<span leafCode14=\"1\" leafCode13=\"0\">", u"ffi");
    CBitBuffer staged, rendered;
    DrawBoth(staged, rendered);
    CPicText* joined = placed[0]->StageText();
    CPicText* apart = placed[1]->StageText();
    ASSERT_TRUE(joined && apart);
    ASSERT_TRUE(joined->IsVertical());
    ASSERT_NE(joined->StyleOf(0).horizontalInColumn, 0);
    EXPECT_EQ(GlyphsOf(apart), std::vector<uint32_t>(3, 0u));
    const std::vector<uint32_t> glyphs = GlyphsOf(joined);
    ASSERT_EQ(glyphs.size(), 3u);
    EXPECT_NE(glyphs[0], 0u);
    EXPECT_EQ(glyphs[1], kPart);
    EXPECT_EQ(glyphs[2], kPart);
    // Side by side the ligature is narrower than the letters; the run
    // takes one cell of its column either way.
    auto across = [](CPicText* t) {
        int32_t w = 0;
        for (int i = 0; i < 3; ++i)
            w += t->glyphs[size_t(i)].inkRight - t->glyphs[size_t(i)].inkLeft;
        return w;
    };
    EXPECT_LT(across(joined), across(apart));
    EXPECT_EQ(joined->glyphs[0].dy, apart->glyphs[0].dy);
    for (int k = 0; k < 2; ++k) {
        SCOPED_TRACE(k);
        const int32_t left = 50 + 150 * k, right = left + 100;
        ASSERT_NO_FATAL_FAILURE(ExpectInkAsRendered(staged, rendered, left, 10, right, 290, 100));
    }
    // The renderer is handed the ligature.
    std::vector<uint32_t> drawn;
    ASSERT_NO_FATAL_FAILURE(HandedToRenderer(placed[0], drawn));
    EXPECT_EQ(drawn, (std::vector<uint32_t>{glyphs[0], DrawTextStyle::kNoGlyph, DrawTextStyle::kNoGlyph}));
}

TEST_F(LiveStageVeldsparForms, TurnedGlyphsTakeTheFontsFiguresOneForOneAndNoLigatures)
{
    if (!HasOldStyleFont())
        GTEST_SKIP() << "font file not installed: " << kOldStyleFont;
    // Glyphs of a row turned a quarter ("rotate90") or upside down: each
    // stands in its own cell, so takes a form of its own (lining figures
    // for the font's old-style ones) but joins no other.
    const TurnedCase cases[] = {
        {u"leafCode5=\"1\"", u"1208", kOwn},
        {u"leafCode5=\"1\" leafCode8=\"1\"", u"1208", kReplaced},
        {u"leafCode5=\"3\" leafCode8=\"1\"", u"1208", kReplaced},
        {u"leafCode5=\"1\" leafCode13=\"3\"", u"offi", kApart},
    };
    std::vector<CPicVeldsparText*> placed;
    int32_t y = 0;
    for (const TurnedCase& c : cases) {
        placed.push_back(PlaceLine(y, u"EB Garamond 12", c.attributes, c.text));
        y += 1200;
    }
    CBitBuffer staged, rendered;
    DrawBoth(staged, rendered);
    for (std::size_t k = 0; k < std::size(cases); ++k) {
        const TurnedCase& c = cases[k];
        SCOPED_TRACE(CString(c.attributes).ToUtf8());
        CPicText* text = placed[k]->StageText();
        ASSERT_NE(text, nullptr);
        ASSERT_NE(text->StyleOf(0).glyphTurn, 0);
        const std::vector<uint32_t> glyphs = GlyphsOf(text);
        ExpectTurnedForms(glyphs, c.drawn);
        // Each turned glyph handed to the renderer as chosen.
        std::vector<uint32_t> drawn;
        ASSERT_NO_FATAL_FAILURE(HandedToRenderer(placed[k], drawn));
        EXPECT_EQ(drawn, glyphs);
        const int32_t top = 60 * int32_t(k);
        ASSERT_NO_FATAL_FAILURE(ExpectInkAsRendered(staged, rendered, 50, top, 350, top + 60, 100));
    }
}

TEST_F(LiveStageVeldsparForms, AFontWithoutTheFormsAskedForDrawsAsWithoutThem)
{
    // The fixture font has no old-style or tabular figures of its own.
    CPicVeldsparText* plain = PlaceLine(0, u"DejaVu Sans", u"leafCode13=\"0\"", u"1208 fit");
    CPicVeldsparText* asked =
        PlaceLine(1200, u"DejaVu Sans", u"leafCode13=\"0\" leafCode8=\"2\" leafCode9=\"2\"", u"1208 fit");
    CBitBuffer staged, rendered;
    DrawBoth(staged, rendered);
    ASSERT_NE(plain->StageText(), nullptr);
    ASSERT_NE(asked->StageText(), nullptr);
    EXPECT_EQ(GlyphsOf(asked->StageText()), std::vector<uint32_t>(8, 0u));
    EXPECT_EQ(AdvancesOf(asked->StageText()), AdvancesOf(plain->StageText()));
}

TEST_F(LiveStageVeldsparForms, GlyphsTurnedInAColumnTakeTheFontsFiguresOneForOneAndNoLigatures)
{
    if (!HasOldStyleFont())
        GTEST_SKIP() << "font file not installed: " << kOldStyleFont;
    // Lying sideways in a column ("rotate0") or sideways the other way
    // ("rotate180"), each glyph turned in its own cell takes a form of its
    // own (lining figures for the font's old-style ones), as in rows, but
    // joins no other.
    const TurnedCase cases[] = {
        {u"leafCode5=\"0\"", u"1208", kOwn},
        {u"leafCode5=\"0\" leafCode8=\"1\"", u"1208", kReplaced},
        {u"leafCode5=\"3\" leafCode8=\"1\"", u"1208", kReplaced},
        {u"leafCode5=\"0\" leafCode13=\"3\"", u"offi", kApart},
    };
    // Each in a box of columns from the right, 75 × 280 pixels from x 20
    // pixels on.
    std::vector<CPicVeldsparText*> placed;
    for (std::size_t k = 0; k < std::size(cases); ++k) {
        const SRECT box{SCOORD(400 + 1900 * k), SCOORD(1900 + 1900 * k), 200, 5800};
        placed.push_back(PlaceInColumns(box, u"EB Garamond 12",
                                        u"<span " + std::u16string(cases[k].attributes) + u">" + cases[k].text +
                                            u"</span>"));
    }
    CBitBuffer staged, rendered;
    DrawBoth(staged, rendered);
    for (std::size_t k = 0; k < std::size(cases); ++k) {
        const TurnedCase& c = cases[k];
        SCOPED_TRACE(CString(c.attributes).ToUtf8());
        CPicText* text = placed[k]->StageText();
        ASSERT_NE(text, nullptr);
        ASSERT_TRUE(text->IsVertical());
        ASSERT_NE(text->StyleOf(0).glyphTurn, 0);
        ASSERT_NE(text->StyleOf(0).rotation, 0);
        const std::vector<uint32_t> glyphs = GlyphsOf(text);
        ASSERT_EQ(glyphs.size(), 4u);
        ExpectTurnedForms(glyphs, c.drawn);
        // Each turned glyph handed to the renderer as chosen, and the stage
        // drawing as the renderer does.
        std::vector<uint32_t> drawn;
        ASSERT_NO_FATAL_FAILURE(HandedToRenderer(placed[k], drawn));
        EXPECT_EQ(drawn, glyphs);
        const int32_t left = 20 + 95 * int32_t(k), right = left + 75;
        ASSERT_NO_FATAL_FAILURE(ExpectInkAsRendered(staged, rendered, left, 10, right, 290, 100));
    }
    // The lining figures draw otherwise than the font's own.
    EXPECT_NE(Ink(rendered, 20, 10, 95, 290), Ink(rendered, 115, 10, 190, 290));
}

TEST_F(LiveStageVeldsparForms, LettersUprightOrOnTheirHeadsInAColumnTakeTheFontsFiguresOneForOneEachInItsCell)
{
    if (!HasOldStyleFont())
        GTEST_SKIP() << "font file not installed: " << kOldStyleFont;
    // Letters standing upright in a column ("rotate270") or on their heads
    // ("rotate90"), drawn from the font's horizontal face: each in its own
    // cell takes a form of its own (lining figures for the font's old-style
    // ones) but joins no other, keeps its cell's step down the column, and
    // stands centred on the column's axis at its new glyph's width.
    const TurnedCase cases[] = {
        {u"leafCode5=\"4\"", u"1208", kOwn},
        {u"leafCode5=\"4\" leafCode8=\"1\"", u"1208", kReplaced},
        {u"leafCode5=\"1\" leafCode8=\"1\"", u"1208", kReplaced},
        {u"leafCode5=\"4\" leafCode13=\"3\"", u"offi", kApart},
        {u"leafCode5=\"1\" leafCode13=\"3\"", u"offi", kApart},
    };
    // Each in a box of columns from the right, 60 × 280 pixels from x 20
    // pixels on.
    std::vector<CPicVeldsparText*> placed;
    for (std::size_t k = 0; k < std::size(cases); ++k) {
        const SRECT box{SCOORD(400 + 1500 * k), SCOORD(1600 + 1500 * k), 200, 5800};
        placed.push_back(PlaceInColumns(box, u"EB Garamond 12",
                                        u"<span " + std::u16string(cases[k].attributes) + u">" + cases[k].text +
                                            u"</span>"));
    }
    CBitBuffer staged, rendered;
    DrawBoth(staged, rendered);
    std::vector<int32_t> ownSteps;
    for (std::size_t k = 0; k < std::size(cases); ++k) {
        const TurnedCase& c = cases[k];
        SCOPED_TRACE(CString(c.attributes).ToUtf8());
        CPicText* text = placed[k]->StageText();
        ASSERT_NE(text, nullptr);
        ASSERT_TRUE(text->IsVertical());
        ASSERT_EQ(text->StyleOf(0).rotation, 0);
        ASSERT_EQ(text->StyleOf(0).ideographic, 0);
        const std::vector<uint32_t> glyphs = GlyphsOf(text);
        ASSERT_EQ(glyphs.size(), 4u);
        ExpectTurnedForms(glyphs, c.drawn);
        // One cell down the column each, as the letters' own.
        std::vector<int32_t> steps;
        for (int i = 0; i < 3; ++i)
            steps.push_back(text->glyphs[size_t(i)].dy);
        if (k == 0)
            ownSteps = steps;
        if (c.text == std::u16string(u"1208")) {
            EXPECT_EQ(steps, ownSteps);
        }
        // Each glyph handed to the renderer as chosen, and the stage drawing
        // as the renderer does.
        std::vector<uint32_t> drawn;
        ASSERT_NO_FATAL_FAILURE(HandedToRenderer(placed[k], drawn));
        EXPECT_EQ(drawn, glyphs);
        const int32_t left = 20 + 75 * int32_t(k), right = left + 60;
        ASSERT_NO_FATAL_FAILURE(ExpectInkAsRendered(staged, rendered, left, 10, right, 290, 100));
        // Each figure's ink across the column about its axis.
        if (c.text != std::u16string(u"1208"))
            continue;
        const CTextLine& line = text->lines[0];
        const int32_t axis = (400 + int32_t(1500 * k) + line.x) / 20;
        int64_t pen = line.y;
        for (int i = 0; i < 4; ++i) {
            SCOPED_TRACE(i);
            const CTextChar& g = text->glyphs[size_t(i)];
            const int32_t top = int32_t((200 + 40 + pen) / 20), bottom = int32_t((200 + 40 + pen + g.dy) / 20);
            pen += g.dy;
            int32_t inkLeft = INT32_MAX, inkRight = INT32_MIN;
            for (int32_t y = top; y < bottom; ++y)
                for (int32_t x = left; x < right; ++x)
                    if ((reinterpret_cast<const uint32_t*>(staged.Row(y))[x] & 0xFFu) < 128) {
                        inkLeft = std::min(inkLeft, x);
                        inkRight = std::max(inkRight, x + 1);
                    }
            ASSERT_LT(inkLeft, inkRight);
            EXPECT_NEAR((inkLeft + inkRight) / 2.0, axis, 3.0);
        }
    }
    // The lining figures draw otherwise than the font's own.
    EXPECT_NE(Ink(rendered, 20, 10, 80, 290), Ink(rendered, 95, 10, 155, 290));
}

TEST_F(LiveStageVeldsparForms, PunctuationInAColumnTakesTheFontsFormsForColumnsWhereItStandsAlongTheColumn)
{
    ASSERT_TRUE(Has(kColumnFormsFont)) << "font file " << kColumnFormsFont << " not found: install the package "
                                       << kColumnFormsPackage << " (scripts/install-deps does)";
    // Brackets, stops and the long vowel mark standing upright in a column
    // take the glyphs the font's table of forms for columns gives them, one
    // for one, while the ideograph and the same characters in a row keep
    // their codes' glyphs: each form is drawn in its own cell where the form
    // puts it (an opening bracket turned below the middle of its cell, next
    // to what it opens, a closing one above it, the stops in the upper
    // right, the long vowel mark turned down the column). On its head
    // ("rotate90") a character takes the same forms, turned over with it.
    // Lying sideways ("rotate0", "rotate180") it stands as in a row turned
    // a quarter, and keeps its code's glyph: turned, the brackets and the
    // long vowel mark come to stand much as the forms do, and the stops lie
    // in the corner the turn takes them to.
    enum Place { kBelow, kAbove, kUpperRight, kUpperLeft, kLowerRight, kLowerLeft, kDown, kOwnGlyph };
    const std::u16string s = u"\u300C\u7E26\u300D\u3001\u3002\u30FC\uFF08\uFF09";
    struct Case {
        const char16_t* attributes;
        bool forms;              // the forms for columns, else each its code's glyph
        Place places[8];         // where each character's ink stands in its cell
    };
    const Case cases[] = {
        {u"", true, {kBelow, kOwnGlyph, kAbove, kUpperRight, kUpperRight, kDown, kBelow, kAbove}},
        {u"leafCode5=\"1\"", true, {kAbove, kOwnGlyph, kBelow, kLowerLeft, kLowerLeft, kDown, kAbove, kBelow}},
        {u"leafCode5=\"0\"", false, {kBelow, kOwnGlyph, kAbove, kUpperLeft, kUpperLeft, kDown, kBelow, kAbove}},
        {u"leafCode5=\"3\"", false, {kAbove, kOwnGlyph, kBelow, kLowerRight, kLowerRight, kDown, kAbove, kBelow}},
    };
    const char16_t* family = u"IPAGothic";
    // Each in a box of columns from the right, 90 × 380 pixels from x 10
    // pixels on, and the same text in a row below the page.
    std::vector<CPicVeldsparText*> placed;
    std::vector<SRECT> boxes;
    for (std::size_t k = 0; k < std::size(cases); ++k) {
        boxes.push_back(SRECT{SCOORD(200 + 2000 * k), SCOORD(2000 + 2000 * k), 200, 7800});
        placed.push_back(PlaceInColumns(boxes.back(), family,
                                        u"<span " + std::u16string(cases[k].attributes) + u">" + s + u"</span>"));
    }
    CPicVeldsparText* row = PlaceLine(8400, family, u"", s);
    CStagePlayer* player = ReadyPlayer();
    ASSERT_NE(player, nullptr);
    CBitBuffer staged, rendered;
    livestagetest::DrawBothWays(player, d.content, 400, 400, staged, rendered);
    ASSERT_NE(row->StageText(), nullptr);
    ASSERT_EQ(row->StageText()->GetLength(), int(s.size()) + 1);
    EXPECT_EQ(GlyphsOf(row->StageText()), std::vector<uint32_t>(s.size(), 0u));
    for (std::size_t k = 0; k < std::size(cases); ++k) {
        const Case& c = cases[k];
        SCOPED_TRACE(CString(c.attributes).ToUtf8());
        CPicText* text = placed[k]->StageText();
        ASSERT_NE(text, nullptr);
        ASSERT_TRUE(text->IsVertical());
        ASSERT_EQ(text->nLines, 1);
        ASSERT_EQ(text->GetLength(), int(s.size()) + 1);
        const std::vector<uint32_t> glyphs = GlyphsOf(text);
        std::vector<uint32_t> drawn;
        ASSERT_NO_FATAL_FAILURE(HandedToRenderer(placed[k], drawn));
        EXPECT_EQ(drawn, glyphs);
        const int32_t boxLeft = boxes[k].xmin / 20;
        ASSERT_NO_FATAL_FAILURE(ExpectInkAsRendered(staged, rendered, boxLeft, 10, boxLeft + 90, 390, 500));
        // The line's place is the container's inside, 2 pixels in.
        const CTextLine& line = text->lines[0];
        const int32_t axis = (boxes[k].xmin + 40 + line.x) / 20;
        int64_t pen = line.y;
        for (std::size_t i = 0; i < s.size(); ++i) {
            const Place place = c.places[i];
            SCOPED_TRACE(CString(std::u16string(1, s[i])).ToUtf8());
            const CTextChar& g = text->glyphs[i];
            ASSERT_NE(text->StyleOf(int(i)).ideographic, 0);
            EXPECT_EQ(g.advance, 800);
            if (c.forms && place != kOwnGlyph) {
                EXPECT_NE(g.glyph, 0u);
                EXPECT_NE(g.glyph, CodeGlyph(family, s[i]));
            } else {
                EXPECT_EQ(g.glyph, 0u);
            }
            // The cell, 40 × 40 pixels centred on the axis, and the ink in
            // it; nothing drawn just outside it across the column.
            const int32_t top = int32_t((boxes[k].ymin + 40 + pen) / 20);
            ASSERT_EQ(g.dy, 800);
            pen += g.dy;
            const int32_t left = axis - 20;
            int32_t inkLeft = INT32_MAX, inkRight = INT32_MIN, inkTop = INT32_MAX, inkBottom = INT32_MIN;
            for (int32_t y = top; y < top + 40; ++y)
                for (int32_t x = left - 10; x < left + 50; ++x)
                    if ((reinterpret_cast<const uint32_t*>(staged.Row(y))[x] & 0xFFu) < 128) {
                        inkLeft = std::min(inkLeft, x - left);
                        inkRight = std::max(inkRight, x + 1 - left);
                        inkTop = std::min(inkTop, y - top);
                        inkBottom = std::max(inkBottom, y + 1 - top);
                    }
            ASSERT_LT(inkLeft, inkRight);
            EXPECT_GE(inkLeft, 0);
            EXPECT_LE(inkRight, 40);
            const double across = (inkLeft + inkRight) / 2.0, down = (inkTop + inkBottom) / 2.0;
            const int32_t wide = inkRight - inkLeft, tall = inkBottom - inkTop;
            switch (place) {
            case kBelow:
            case kAbove:
                EXPECT_GT(wide, 2 * tall);
                if (place == kBelow) {
                    EXPECT_GT(down, 26.0);
                } else {
                    EXPECT_LT(down, 14.0);
                }
                break;
            case kUpperRight:
            case kUpperLeft:
            case kLowerRight:
            case kLowerLeft:
                if (place == kUpperRight || place == kUpperLeft) {
                    EXPECT_LT(down, 14.0);
                } else {
                    EXPECT_GT(down, 26.0);
                }
                if (place == kUpperRight || place == kLowerRight) {
                    EXPECT_GT(across, 26.0);
                } else {
                    EXPECT_LT(across, 14.0);
                }
                break;
            case kDown:
                EXPECT_GT(tall, 4 * wide);
                EXPECT_NEAR(across, 20.0, 2.0);
                break;
            case kOwnGlyph:
                EXPECT_GT(wide, 30);
                EXPECT_GT(tall, 30);
                break;
            }
        }
    }
}

} // namespace veldsparformstest
