// A classic text drawn through the live stage (its display object's content
// built from the glyph outlines, painted by the stage core) and through the
// renderer: the two agree within a small error at 100 and 200 percent.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "AppFramework/SketchDoc.h"
#include "AppFramework/SketchDocModel.h"
#include "AppFramework/SketchDocPages.h"
#include "FontManagement/tests/FontTestSupport.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/ObjectStoreInit.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicSymbol.h"
#include "ObjectStore/PicText.h"
#include "Preferences/KSPreferences.h"
#include "Renderer/Draw.h"
#include "LiveStage/LiveStage.h"
#include "LiveStage/LiveStageDocument.h"
#include "Stage/LiveStageTextMovie.h"
#include "TestMovie/standin/FramePlayer.h"
#include "Stage/tests/LiveStageTestSupport.h"
#include "Stage/core/StageCoreLibrary.h"
#include "Utility/ConfigurationFolders.h"
#include "playerengine/BitBuffer.h"
#include "playerengine/Geometry.h"

namespace {

// Pixels that are not the white background.
long Inked(CBitBuffer& bits)
{
    long n = 0;
    for (int32_t y = 0; y < bits.height(); ++y) {
        const auto* p = reinterpret_cast<const uint32_t*>(bits.Row(y));
        for (int32_t x = 0; x < bits.width(); ++x)
            n += (p[x] & 0x00FFFFFFu) != 0x00FFFFFFu;
    }
    return n;
}

// "Kesto 150" at 40 pixels, composed in a 300-pixel frame, placed at (x, y)
// twips.
CPicText* KestoText(SCOORD x, SCOORD y)
{
    auto* text = new CPicText;
    const std::u16string words = u"Kesto 150";
    text->InsertValidWideChars(words.c_str(), int(words.size()), text->glyphs[0].styleIndex);
    for (CTextStyle& style : text->styles)
        style.size = 800;
    text->frameRect = SRECT{0, 6000, 0, 1200};
    text->InvalChars(0, 0xffff);
    text->Compose(false);
    text->matrix.tx = x;
    text->matrix.ty = y;
    return text;
}

// The 275 x 150 pixel stage at `scale`, on white, drawn by the live stage
// into `staged` and by the renderer into `rendered`.
bool DrawBothWays(CStagePlayer* player, CPicPage* page, int scale, CBitBuffer& staged, CBitBuffer& rendered)
{
    SRGB white;
    white.all = 0xFFFFFFFFu;
    const int32_t w = 275 * scale, h = 150 * scale;
    const SRECT twips{0, 5500, 0, 3000};
    if (!staged.CreateBits(w, h) || !rendered.CreateBits(w, h))
        return false;
    const SRECT bitmapTwips{0, w * 20, 0, h * 20};
    MATRIX onStage;
    MatrixMap(&twips, &bitmapTwips, &onStage);
    player->DrawPage(page, &onStage, &staged, white, 0, false);
    const SRECT pixels{0, w, 0, h};
    MATRIX toPixels;
    MatrixMap(&twips, &pixels, &toPixels);
    livestagetest::DrawByRenderer(page, toPixels, rendered, white);
    return true;
}

// A test of text on the live stage: the fixture font installed (or the test
// skipped) and the live stage turned on.
class TextOnStagePixels : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!fonts.Complete())
            GTEST_SKIP() << "font file not installed: " << fonts.Missing().front();
        ASSERT_NO_FATAL_FAILURE(livestagetest::PrepareLiveStage());
    }
    // The live stage given to `doc`, its movie loaded.
    static void LoadedStage(CSketchDoc& doc, CStagePlayer*& player)
    {
        SketchDocStagePlayerManager& manager = GiveLiveStage(doc);
        manager.GetPlayer(true);
        player = manager.Player();
        ASSERT_NE(player, nullptr);
        ASSERT_TRUE(player->IsMovieLoaded());
    }

    fonttest::ManagedFonts fonts;
};

TEST_F(TextOnStagePixels, AStaticTextDrawsOnTheStageAsTheRendererDrawsIt)
{
    CSketchDoc doc(4);
    ASSERT_TRUE(doc.OnNewDocument());
    CPicPage* page = doc.GetFirstPage()->GetContent();
    CPicLayer* layer = page->GetLayerFromIndex(0);
    ASSERT_NE(layer, nullptr);
    CPicText* text = KestoText(1000, 1000);
    layer->FindFrame(0)->AddChild(text);

    CStagePlayer* player = nullptr;
    ASSERT_NO_FATAL_FAILURE(LoadedStage(doc, player));

    for (int scale : {1, 2}) {
        SCOPED_TRACE(scale);
        CBitBuffer staged, rendered;
        ASSERT_TRUE(DrawBothWays(player, page, scale, staged, rendered));
        EXPECT_GT(Inked(rendered), 100 * scale * scale) << "the renderer drew the text";
        EXPECT_GT(Inked(staged), 100 * scale * scale) << "the stage drew the text";
        // The stage's glyphs start on the device's quarter pixels where the
        // renderer's do (none differ at 100 %, under half a percent at 200 %).
        EXPECT_LE(livestagetest::Outliers(staged, rendered), 0.01);
    }
    EXPECT_FALSE(text->HasStagePresence()) << "the export leaves the text off the stage";
}

// A dynamic field with its own border: the stage paints its white box with
// the black outline under the glyphs, as the renderer does, over a grey page.
TEST_F(TextOnStagePixels, AFieldWithItsOwnBorderShowsItsWhiteBoxOnTheStage)
{
    CSketchDoc doc(4);
    ASSERT_TRUE(doc.OnNewDocument());
    CPicPage* page = doc.GetFirstPage()->GetContent();
    CPicLayer* layer = page->GetLayerFromIndex(0);
    ASSERT_NE(layer, nullptr);
    auto* text = new CPicText;
    text->SetTextType(CPicText::textDynamic);
    text->editFlags |= CPicText::kBorder;
    const std::u16string words = u"Box";
    text->InsertValidWideChars(words.c_str(), int(words.size()), text->glyphs[0].styleIndex);
    for (CTextStyle& style : text->styles)
        style.size = 600;
    text->frameRect = SRECT{0, 4000, 0, 1000};
    text->InvalChars(0, 0xffff);
    text->Compose(false);
    text->matrix.tx = 1000;
    text->matrix.ty = 1000;
    layer->FindFrame(0)->AddChild(text);

    CStagePlayer* player = nullptr;
    ASSERT_NO_FATAL_FAILURE(LoadedStage(doc, player));

    SRGB grey;
    grey.all = 0xFF808080u;
    const int32_t w = 300, h = 150;
    const SRECT twips{0, 6000, 0, 3000};
    CBitBuffer staged, rendered;
    ASSERT_TRUE(staged.CreateBits(w, h));
    ASSERT_TRUE(rendered.CreateBits(w, h));
    MATRIX onStage;
    const SRECT bitmapTwips{0, w * 20, 0, h * 20};
    MatrixMap(&twips, &bitmapTwips, &onStage);
    player->DrawPage(page, &onStage, &staged, grey, 0, false);
    const SRECT pixels{0, w, 0, h};
    MATRIX toPixels;
    MatrixMap(&twips, &pixels, &toPixels);
    livestagetest::DrawByRenderer(page, toPixels, rendered, grey);
    // Inside the box, right of the glyphs: white on both.
    const int32_t x = (1000 + text->visibleBounds.xmax - 200) / 20, y = (1000 + text->visibleBounds.ymax / 2) / 20;
    const auto at = [&](CBitBuffer& bits) { return reinterpret_cast<const uint32_t*>(bits.Row(y))[x] & 0x00FFFFFFu; };
    EXPECT_EQ(at(rendered), 0x00FFFFFFu) << "the renderer's box";
    EXPECT_EQ(at(staged), 0x00FFFFFFu) << "the stage's box";
    EXPECT_LE(livestagetest::Outliers(staged, rendered), 0.0125);
}

// A classic text inside a symbol placed by an instance moved by a fraction
// of a pixel, scaled, or turned: the stage puts its glyphs on the device's
// quarter pixels through every matrix down to the device, as the renderer
// does, at 100 and 200 percent.
TEST_F(TextOnStagePixels, ATextInAMovedScaledOrTurnedInstanceDrawsOnTheStageAsTheRendererDrawsIt)
{
    const double turn = 0.3;
    const struct {
        const char* name;
        MATRIX placed;
        double depth;   // pixels: the instance placed in 3D, facing the eye
        double allowed;
        float inDepth = 0;   // radians the instance's plane is turned about its vertical
    } cases[] = {
        // With the glyphs' outlines at whole twips a scaled or turned text
        // differed on 0.5 to 0.7 % of pixels; kept finer, under 0.1 %.
        {"moved by a fraction", MATRIX{fixed1, 0, 0, fixed1, 1007, 1013}, 0, 0.002},
        {"scaled", MATRIX{SFIXED(fixed1 * 1.37), 0, 0, SFIXED(fixed1 * 0.83), 611, 903}, 0, 0.002},
        {"turned", MATRIX{SFIXED(fixed1 * std::cos(turn)), SFIXED(fixed1 * std::sin(turn)),
                          SFIXED(-fixed1 * std::sin(turn)), SFIXED(fixed1 * std::cos(turn)), 1203, 409}, 0, 0.002},
        // Seen in perspective, shrunk toward the vanishing point: the glyphs
        // go on the quarter pixels where the renderer's chain of matrices
        // puts them (0.35 / 0.24 %; on the whole pixel of the perspective's
        // offset 2.7 / 1.2 %, on the flat instance's pixel grid 5.4 / 4.6 %).
        {"placed 100 pixels deep", MATRIX{fixed1, 0, 0, fixed1, 1007, 1013}, 100, 0.002},
        // Its plane turned in depth: both draw the text flat into a copy of
        // the plane and read it back through the perspective (the stage
        // painted nothing of it at first, the renderer drew it flat). With
        // the plane's corners seen on whole twips the renderer's copy came
        // a little larger and lower than the stage's, its glyphs a quarter
        // pixel lower (2.0 / 0.8 %).
        {"turned in depth", MATRIX{fixed1, 0, 0, fixed1, 1007, 1013}, 0, 0.002, 0.6f},
    };
    const bool wasFine = CStagePlayer::FineGlyphEdges();
    for (const auto& c : cases) {
        // The glyphs' outlines kept finer than twips, then at whole twips
        // (the reference): the finer are nowhere further from the renderer.
        double fineOutliers[2] = {0, 0};
        for (const bool fine : {true, false}) {
            SCOPED_TRACE(c.name);
            SCOPED_TRACE(fine ? "fine" : "whole twips");
            CStagePlayer::SetFineGlyphEdges(fine);
            CSketchDoc doc(4);
            ASSERT_TRUE(doc.OnNewDocument());
            auto* symbol = new CDocumentPage(ModelOf(&doc));
            symbol->Create(ModelOf(&doc), true);
            symbol->SetSymbolType(CDocumentPage::kGraphic);
            PagesOf(doc).AddSymbol(symbol, PagesOf(doc).GetFirstSymbol(), false);
            CPicText* text = KestoText(133, 171);
            symbol->GetContent()->GetLayerFromIndex(0)->FindFrame(0)->AddChild(text);
            CPicPage* page = doc.GetFirstPage()->GetContent();
            auto* instance = new CPicSymbol(false);
            page->GetLayerFromIndex(0)->FindFrame(0)->AddChild(instance, CPicObj::kLast);
            instance->Attach(symbol);
            MATRIX placed = c.placed;
            instance->SetMatrix(&placed);
            if (c.depth != 0 || c.inDepth != 0) {
                Matrix3D deep(MATRIX{fixed1, 0, 0, fixed1, 0, 0});
                deep.preRotateAboutAxis(1, c.inDepth);
                deep.m[14] = static_cast<float>(c.depth * 20);
                instance->SetMatrix3D(deep, false);
                ASSERT_TRUE(instance->HasMatrix3D());
            }

            CStagePlayer* player = nullptr;
            ASSERT_NO_FATAL_FAILURE(LoadedStage(doc, player));
            for (int scale : {1, 2}) {
                SCOPED_TRACE(scale);
                CBitBuffer staged, rendered;
                ASSERT_TRUE(DrawBothWays(player, page, scale, staged, rendered));
                EXPECT_GT(Inked(rendered), 100 * scale * scale) << "the renderer drew the text";
                EXPECT_GT(Inked(staged), 100 * scale * scale) << "the stage drew the text";
                const double outliers = livestagetest::Outliers(staged, rendered);
                std::printf("text in an instance %s at %d00 %%, %s: %.2f %% of pixels differ\n", c.name, scale,
                            fine ? "fine" : "whole twips", outliers * 100);
                if (fine) {
                    fineOutliers[scale - 1] = outliers;
                    EXPECT_LE(outliers, c.allowed);
                    // Built at the finest units though it reaches ~3200 twips.
                    EXPECT_EQ(player->LastGlyphUnits(), CStagePlayer::kGlyphUnits);
                } else {
                    EXPECT_LE(fineOutliers[scale - 1], outliers + 0.0005);
                }
            }
        }
    }
    CStagePlayer::SetFineGlyphEdges(wasFine);
}

} // namespace

namespace {

// The box around the pixels that are not `background`, in pixels
// (xmin, xmax, ymin, ymax; xmin above xmax when there are none).
SRECT InkBox(CBitBuffer& bits, uint32_t background = 0x00FFFFFFu)
{
    SRECT box{bits.width(), -1, bits.height(), -1};
    for (int32_t y = 0; y < bits.height(); ++y) {
        const auto* p = reinterpret_cast<const uint32_t*>(bits.Row(y));
        for (int32_t x = 0; x < bits.width(); ++x)
            if ((p[x] & 0x00FFFFFFu) != background) {
                box.xmin = std::min(box.xmin, x);
                box.xmax = std::max(box.xmax, x);
                box.ymin = std::min(box.ymin, y);
                box.ymax = std::max(box.ymax, y);
            }
    }
    return box;
}

// A vertical text (the Text example's field of three characters at 20
// pixels in a box 26 pixels deep, each character a column of its own) is
// drawn inside its bounds on the stage as by the renderer: ideographs stand
// in their cells below the top of the box (they were drawn a line higher,
// above the box and half a cell to the right, and the ink left there stayed
// on the stage when the text changed), letters too, columns running either
// way.
TEST_F(TextOnStagePixels, AVerticalTextDrawsItsCharactersInsideItsBounds)
{
    for (const int orientation : {1, 2})
        for (const char16_t* words : {u"\u7E26\u66F8\u304D", u"Kesto"}) {
            SCOPED_TRACE(std::to_string(orientation) + (words[0] == u'K' ? " letters" : " ideographs"));
            CSketchDoc doc(4);
            ASSERT_TRUE(doc.OnNewDocument());
            CPicPage* page = doc.GetFirstPage()->GetContent();
            auto* text = new CPicText;
            const std::u16string characters = words;
            text->InsertValidWideChars(characters.c_str(), int(characters.size()), text->glyphs[0].styleIndex);
            for (CTextStyle& style : text->styles)
                style.size = 400;
            text->frameRect = SRECT{0, 1280, 0, 525};
            text->SetOrientation(orientation);
            text->InvalChars(0, 0xffff);
            text->Compose(false);
            text->matrix.tx = 2000;
            text->matrix.ty = 600;
            page->GetLayerFromIndex(0)->FindFrame(0)->AddChild(text);
            ASSERT_TRUE(text->IsVertical());
            CStagePlayer* player = nullptr;
            ASSERT_NO_FATAL_FAILURE(LoadedStage(doc, player));

            CBitBuffer staged, rendered;
            ASSERT_TRUE(DrawBothWays(player, page, 1, staged, rendered));
            CPicBounds bounds;
            text->GetBounds(&bounds);
            // The bounds in pixels, and a pixel for the edges' antialiasing.
            const SRECT allowed{bounds.m_rect.xmin / 20 - 1, bounds.m_rect.xmax / 20 + 1, bounds.m_rect.ymin / 20 - 1,
                                bounds.m_rect.ymax / 20 + 1};
            for (auto [bits, name] : {std::pair{&staged, "stage"}, std::pair{&rendered, "renderer"}}) {
                SCOPED_TRACE(name);
                const SRECT ink = InkBox(*bits);
                ASSERT_LE(ink.xmin, ink.xmax) << "drawn";
                EXPECT_GE(ink.xmin, allowed.xmin);
                EXPECT_LE(ink.xmax, allowed.xmax);
                EXPECT_GE(ink.ymin, allowed.ymin);
                EXPECT_LE(ink.ymax, allowed.ymax);
            }
            EXPECT_LE(livestagetest::Outliers(staged, rendered), 0.01);
        }
}

// Superscripts and subscripts in a vertical text, and a rich text's own
// baseline shift, drawn on the stage (from the movie the stage records of
// the text) as by the renderer: a sideways superscript stands right of the
// column's middle, a subscript left of it, at the smaller size; an upright
// letter leans to the right edge or the left one; a shift moves the run
// across.
TEST_F(TextOnStagePixels, AVerticalTextsSuperscriptsAndSubscriptsStandAcrossItsColumnAsTheRendererDrawsThem)
{
    struct Case {
        const char* name;
        bool sideways;
        int position;
        int16_t baselineShift;
        int across;  // the ink's middle against the normal run's: +1 right, -1 left
    };
    const Case cases[] = {
        {"sideways", true, 0, 0, 0},
        {"sideways superscript", true, 1, 0, 1},
        {"sideways subscript", true, 2, 0, -1},
        {"sideways, shifted", true, 0, 200, 1},
        {"upright", false, 0, 0, 0},
        {"upright superscript", false, 1, 0, 1},
        {"upright subscript", false, 2, 0, -1},
        {"upright, shifted", false, 0, -200, -1},
    };
    int normalMiddle[2] = {0, 0};
    int normalHeight[2] = {0, 0};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CSketchDoc doc(4);
        ASSERT_TRUE(doc.OnNewDocument());
        CPicPage* page = doc.GetFirstPage()->GetContent();
        auto* text = new CPicText;
        const std::u16string characters = u"Kesto";
        text->InsertValidWideChars(characters.c_str(), int(characters.size()), text->glyphs[0].styleIndex);
        for (CTextStyle& style : text->styles)
            style.size = 500;
        text->frameRect = SRECT{600, 1880, 0, 2800};
        text->SetOrientation(1);
        for (CTextStyle& style : text->styles) {
            style.rotation = c.sideways ? 1 : 0;
            style.characterPosition = static_cast<uint8_t>(c.position);
            style.baselineShift = c.baselineShift;
        }
        text->InvalChars(0, 0xffff);
        text->Compose(false);
        // At the stage's corner, where the text's movie places it too.
        text->matrix.tx = 0;
        text->matrix.ty = 0;
        page->GetLayerFromIndex(0)->FindFrame(0)->AddChild(text);
        ASSERT_TRUE(text->IsVertical());
        ASSERT_EQ(text->nLines, 1);
        CStagePlayer* player = nullptr;
        ASSERT_NO_FATAL_FAILURE(LoadedStage(doc, player));

        CBitBuffer staged, rendered;
        ASSERT_TRUE(DrawBothWays(player, page, 1, staged, rendered));
        const SRECT stageInk = InkBox(staged), renderedInk = InkBox(rendered);
        ASSERT_LE(stageInk.xmin, stageInk.xmax) << "the stage drew it";
        ASSERT_LE(renderedInk.xmin, renderedInk.xmax) << "the renderer drew it";
        EXPECT_LE(livestagetest::Outliers(staged, rendered), 0.01);
        EXPECT_LE(std::abs(stageInk.xmin - renderedInk.xmin) + std::abs(stageInk.xmax - renderedInk.xmax), 2)
            << "across: stage " << stageInk.xmin << "-" << stageInk.xmax << ", renderer " << renderedInk.xmin << "-"
            << renderedInk.xmax;
        EXPECT_LE(std::abs(stageInk.ymin - renderedInk.ymin) + std::abs(stageInk.ymax - renderedInk.ymax), 2)
            << "down: stage " << stageInk.ymin << "-" << stageInk.ymax << ", renderer " << renderedInk.ymin << "-"
            << renderedInk.ymax;
        // The text's movie (its export), played: its glyphs land where the
        // renderer draws them (the player's edges fall a pixel or so apart
        // from the renderer's).
        std::vector<std::uint8_t> movie;
        ASSERT_TRUE(RecordTextMovie(doc, {text}, SRECT{0, 5500, 0, 3000}, false, movie));
        FramePlayer::MovieInfo info;
        ASSERT_TRUE(FramePlayer::ReadMovie(movie.data(), movie.size(), info));
        ASSERT_EQ(info.width, 275);
        std::vector<std::uint32_t> played(size_t(275) * 150, 0);
        FramePlayer::DrawFrame(info, played.data(), 275, 150, 275 * 4);
        SRECT playedInk{275, -1, 150, -1};
        for (int32_t y = 0; y < 150; ++y)
            for (int32_t x = 0; x < 275; ++x) {
                const uint32_t pixel = played[size_t(y) * 275 + size_t(x)] & 0x00FFFFFFu;
                if (pixel != 0x00FFFFFFu) {
                    playedInk.xmin = std::min(playedInk.xmin, x);
                    playedInk.xmax = std::max(playedInk.xmax, x);
                    playedInk.ymin = std::min(playedInk.ymin, y);
                    playedInk.ymax = std::max(playedInk.ymax, y);
                }
            }
        ASSERT_LE(playedInk.xmin, playedInk.xmax) << "the movie shows it";
        EXPECT_LE(std::abs(playedInk.xmin - renderedInk.xmin) + std::abs(playedInk.xmax - renderedInk.xmax), 3)
            << "across: movie " << playedInk.xmin << "-" << playedInk.xmax << ", renderer " << renderedInk.xmin << "-"
            << renderedInk.xmax;
        EXPECT_LE(std::abs(playedInk.ymin - renderedInk.ymin) + std::abs(playedInk.ymax - renderedInk.ymax), 3)
            << "down: movie " << playedInk.ymin << "-" << playedInk.ymax << ", renderer " << renderedInk.ymin << "-"
            << renderedInk.ymax;
        // Where the run stands across the column and how long it is, by
        // the stage.
        const int middle = stageInk.xmin + stageInk.xmax;
        const int height = stageInk.ymax - stageInk.ymin;
        const int kind = c.sideways ? 0 : 1;
        if (c.position == 0 && c.baselineShift == 0) {
            normalMiddle[kind] = middle;
            normalHeight[kind] = height;
            continue;
        }
        if (c.across > 0) {
            EXPECT_GT(middle, normalMiddle[kind] + 2);
        } else {
            EXPECT_LT(middle, normalMiddle[kind] - 2);
        }
        if (c.sideways && c.position != 0) {
            EXPECT_LT(height, normalHeight[kind] * 3 / 4) << "the smaller size";
        }
    }
}

} // namespace
