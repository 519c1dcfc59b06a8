// The font's own forms of classic text's characters: a bold or italic run,
// drawn from the regular face's outlines made bold or slanted, takes the
// regular face's ligatures at its own face's widths.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "FontManagement/tests/FontTestSupport.h"
#include "ObjectStore/ObjectStoreInit.h"
#include "ObjectStore/PicText.h"
#include "ObjectStore/tests/GlyphRecordingDraw.h"
#include "Renderer/Draw.h"
#include "playerengine/BitBuffer.h"
#include "playerengine/Geometry.h"

namespace {

class PicTextFormsTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { ObjectStoreClassInit(); }
    void SetUp() override
    {
        if (!fonts.Complete())
            GTEST_SKIP() << "font file not installed: " << fonts.Missing().front();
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
        draw.viewOptions.fullQuality = true;
        const SRECT twips{0, 6000, 0, 1200}, pixels{0, 300, 0, 60};
        MATRIX toPixels;
        MatrixMap(&twips, &pixels, &toPixels);
        draw.Concat(&toPixels);
        draw.SetFrame(0);
        SRGB white;
        white.all = 0xFFFFFFFFu;
        draw.FillBackground(white);
        t.Draw(&draw);
        draw.DrawFlush();
        *glyphs = draw.drawn;
        long ink = 0;
        for (int32_t y = 0; y < bits.height(); ++y) {
            const auto* p = reinterpret_cast<const uint32_t*>(bits.Row(y));
            for (int32_t x = 0; x < bits.width(); ++x)
                ink += (p[x] & 0x00FFFFFFu) != 0x00FFFFFFu;
        }
        return ink;
    }

    fonttest::ManagedFonts fonts;
};

constexpr uint32_t kPart = CTextChar::kPartOfGlyph;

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

} // namespace
