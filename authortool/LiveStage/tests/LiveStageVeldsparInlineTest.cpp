// Inline graphics of rich text on a document's own live stage: a symbol
// placed in a container's flow is drawn at its place in the text (the
// stage and the renderer agree), moves when the text before it changes,
// and its own changes reach the stage, which lays the flow out again.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "AppFramework/SketchDoc.h"
#include "AppFramework/SketchDocPages.h"
#include "FontManagement/tests/FontTestSupport.h"
#include "History/TransactionDescriptor.h"
#include "History/Undo.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/MediaBits.h"
#include "ObjectStore/PicBitmap.h"
#include "ObjectStore/PicVeldsparConvert.h"
#include "ObjectStore/ObjectStoreInit.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicShape.h"
#include "ObjectStore/PicSymbol.h"
#include "ObjectStore/PicText.h"
#include "ObjectStore/PicVeldsparDozade.h"
#include "ObjectStore/PicVeldsparText.h"
#include "ObjectStore/StageDisplayObject.h"
#include "ObjectStore/StagePlayer.h"
#include "ObjectStore/ThreeDInstance.h"
#include "ObjectStore/tests/PicShapeFixtures.h"
#include "ObjectStore/tests/TimelineFixture.h"
#include "Preferences/KSPreferences.h"
#include "Renderer/Draw.h"
#include "LiveStage/LiveStageDocument.h"
#include "Stage/tests/InlineFlowTestSupport.h"
#include "Stage/tests/LiveStageTestSupport.h"
#include "Stage/core/StageCoreLibrary.h"
#include "Utility/ConfigurationFolders.h"
#include "playerengine/BitBuffer.h"
#include "playerengine/Bitmap.h"
#include "playerengine/Geometry.h"

namespace {

using inlineflowtest::Red;
using inlineflowtest::RedPixels;

class LiveStageVeldsparInline : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!fonts.Complete())
            GTEST_SKIP() << "font file not installed: " << fonts.Missing().front();
        ASSERT_NO_FATAL_FAILURE(livestagetest::PrepareLiveStage());
        GiveLiveStage(d.doc);
        frame = d.AddLayer({1})->GetFirstChild();
        // A graphic symbol of a red square of 20 pixels.
        symbol = new CDocumentPage(ModelOf(&d.doc));
        symbol->Create(ModelOf(&d.doc), true);
        symbol->SetLabel(u"dot");
        PagesOf(d.doc).AddSymbol(symbol, PagesOf(d.doc).GetFirstSymbol(), false);
        picshapetest::AddFilledRect(symbol->GetContent()->GetLayerFromIndex(0)->FindFrame(0), SRECT{0, 400, 0, 400},
                                    0xFFFF0000u);
    }
    // A container holding the symbol under id 3, its markup showing it
    // after `before`.
    CPicVeldsparText* Place(const std::u16string& before)
    {
        const SRECT box{1000, 9000, 1000, 3000};
        const std::u16string markup = u"<TextFlow fontFamily=\"DejaVu Sans\" fontSize=\"20\"><p><span>" + before +
                                      u"</span><img source=\"3\"/><span>cd</span></p></TextFlow>";
        auto* text = new CPicVeldsparText(&box, CString(markup), false);
        frame->AddChild(text, CPicObj::kLast);
        instance = new CPicSymbol(false);
        text->AddChild(instance);
        instance->Attach(symbol);
        text->SetChildID(instance, 3);
        return text;
    }
    // A library bitmap of red pixels, `side` pixels square.
    CMediaBits* RedBitmap(const char16_t* label, int side)
    {
        auto* item = new CMediaBits;
        item->SetLabel(label);
        item->CreateBits(ModelOf(&d.doc), nullptr, true);
        SetRed(item, side);
        return item;
    }
    static void SetRed(CMediaBits* item, int side)
    {
        SBitmap pixels;
        pixels.Create(SBitmapCore::format32, side, side, nullptr);
        std::vector<uint32_t> red(static_cast<size_t>(side) * side, 0xFFFF0000u);
        for (int y = 0; y < side; ++y)
            std::memcpy(pixels.bits + static_cast<size_t>(y) * pixels.rowBytes, red.data() + static_cast<size_t>(y) * side,
                        static_cast<size_t>(side) * 4);
        item->SetBits(&pixels);
    }
    CStagePlayer* ReadyPlayer()
    {
        auto* player = static_cast<CStagePlayer*>(d.doc.GetStagePlayerManager().GetPlayer(true));
        if (player)
            player->InitializeVeldspar(true);
        return player;
    }
    Red Staged(CStagePlayer* player, int32_t width = 500)
    {
        return inlineflowtest::StagedRed(*player, d.content, width);
    }
    Red Rendered()
    {
        return inlineflowtest::RenderedRed(d.content);
    }

    fonttest::ManagedFonts fonts;
    TimelineDocument d;
    CPicObj* frame = nullptr;
    CDocumentPage* symbol = nullptr;
    CPicSymbol* instance = nullptr;
};

TEST_F(LiveStageVeldsparInline, AnInlineSymbolIsDrawnAtItsPlaceInTheFlowAndMovesWithTheText)
{
    CPicVeldsparText* a = Place(u"ab");
    CStagePlayer* player = ReadyPlayer();
    ASSERT_NE(player, nullptr);
    ASSERT_TRUE(player->IsMovieLoaded());

    const Red staged = Staged(player);
    // The whole square, once, after "ab" on the first line of the box
    // (which starts at 50, 50 pixels, in by the gutter of two).
    EXPECT_NEAR(staged.count, 400, 40);
    EXPECT_GT(staged.left, 52 + 10);
    EXPECT_LT(staged.left, 52 + 60);
    EXPECT_GE(staged.top, 50);
    EXPECT_LT(staged.bottom, 52 + 40);
    ASSERT_EQ(a->StageInlines().size(), 1u);
    EXPECT_EQ(a->StageInlines()[0].child, instance);
    // The text holds the graphic's place: "cd" follows it.
    ASSERT_NE(a->StageText(), nullptr);
    EXPECT_EQ(a->StageText()->glyphs[2].ch, 0xFFFC);

    // The renderer draws it at the same place.
    const Red rendered = Rendered();
    EXPECT_NEAR(rendered.count, staged.count, 40);
    EXPECT_NEAR(rendered.left, staged.left, 1);
    EXPECT_NEAR(rendered.top, staged.top, 1);

    // Text typed before it moves it on along the line.
    VeldsparDozade::replaceWord(a, CString(u"abab"), 0, 2);
    const Red moved = Staged(player);
    EXPECT_NEAR(moved.count, 400, 40);
    EXPECT_GT(moved.left, staged.left + 15);
    EXPECT_NEAR(moved.top, staged.top, 1);

    // Shown again, then taken off the stage: the symbol's display objects
    // go with the container's.
    DrawContext ctx;
    ctx.player = player;
    QXAtom none[1] = {0};
    ctx.parentKey = player->CreateASObject("kesto.display.Sprite", 0, none);
    ASSERT_NE(a->stageDraw(&ctx), nullptr);
    EXPECT_EQ(instance->StageDisplays().size(), 1u);
    a->ClearStage(ctx.parentKey, player);
    EXPECT_TRUE(instance->StageDisplays().empty());
    ASSERT_NE(a->stageDraw(&ctx), nullptr);
    EXPECT_EQ(instance->StageDisplays().size(), 1u);
    a->RemoveFromStage();
    EXPECT_TRUE(instance->StageDisplays().empty());
}

TEST_F(LiveStageVeldsparInline, AChangedInlineSymbolReachesTheStageAndTheFlowMakesRoomForIt)
{
    CPicVeldsparText* a = Place(u"ab");
    CStagePlayer* player = ReadyPlayer();
    ASSERT_NE(player, nullptr);
    const Red before = Staged(player);
    ASSERT_GT(before.count, 0);
    StageVeldsparPreview* preview = a->getVeldsparPreviewManager();
    ASSERT_NE(preview, nullptr);
    EXPECT_TRUE(preview->refreshInlineGraphicElement(a->PreviewAtom(), 3));
    EXPECT_FALSE(preview->refreshInlineGraphicElement(a->PreviewAtom(), 4));
    const int32_t cdBefore = a->StageText()->FindXFromPos(3);

    // The symbol grows to 40 pixels: the change is queued for the stage,
    // and the pass lays the flow out around the larger square.
    picshapetest::AddFilledRect(symbol->GetContent()->GetLayerFromIndex(0)->FindFrame(0), SRECT{0, 800, 0, 800},
                                0xFFFF0000u);
    instance->SymbolChanged(nullptr);
    ASSERT_EQ(player->ChangedInlineGraphics().Size(), 1u);
    player->RefreshChangedInlineGraphics();
    EXPECT_TRUE(player->ChangedInlineGraphics().Empty());
    EXPECT_GT(a->StageText()->FindXFromPos(3), cdBefore + 300);
    const Red after = Staged(player);
    EXPECT_NEAR(after.count, 1600, 120);
    EXPECT_NEAR(after.left, before.left, 1);

    // An inline object that goes leaves the queue with it.
    instance->SymbolChanged(nullptr);
    ASSERT_EQ(player->ChangedInlineGraphics().Size(), 1u);
    player->DeleteObject(instance);
    EXPECT_TRUE(player->ChangedInlineGraphics().Empty());
}

// A graphic on a line the first container of a chain cannot hold flows on
// with that line and is drawn in the next container's box.
TEST_F(LiveStageVeldsparInline, AnInlineSymbolFlowsOnIntoTheNextContainerWithItsLine)
{
    const SRECT first{1000, 9000, 1000, 1600}, second{1000, 9000, 2500, 3900};
    auto* a = new CPicVeldsparText(&first,
                                   CString(u"<TextFlow fontFamily=\"DejaVu Sans\" fontSize=\"20\"><p>ab</p>"
                                           u"<p>x<img source=\"3\"/></p></TextFlow>"),
                                   false);
    frame->AddChild(a, CPicObj::kLast);
    auto* b = new CPicVeldsparText(&second, CString(u"<TextFlow/>"), false);
    frame->AddChild(b, CPicObj::kLast);
    ASSERT_TRUE(a->SetNextConnection(b));
    instance = new CPicSymbol(false);
    a->AddChild(instance);
    instance->Attach(symbol);
    a->SetChildID(instance, 3);
    CStagePlayer* player = ReadyPlayer();
    ASSERT_NE(player, nullptr);

    const Red staged = Staged(player);
    EXPECT_NEAR(staged.count, 400, 40);
    // Below the first box, in the second (from 125 pixels down).
    EXPECT_GE(staged.top, 125);
    EXPECT_LT(staged.bottom, 195);
    EXPECT_TRUE(a->StageInlines().empty());
    ASSERT_EQ(b->StageInlines().size(), 1u);
    EXPECT_EQ(b->StageInlines()[0].child, instance);
    const Red rendered = Rendered();
    EXPECT_NEAR(rendered.top, staged.top, 1);
    EXPECT_NEAR(rendered.left, staged.left, 1);
}

// The container's bounds hold its inline objects where the flow draws
// them, not where their own matrices would put them.
TEST_F(LiveStageVeldsparInline, TheContainersBoundsHoldItsInlineObjectsAtTheirPlacesInTheFlow)
{
    CPicVeldsparText* a = Place(u"ab");
    MATRIX far;
    MatrixIdentity(&far);
    far.tx = far.ty = 40000;
    instance->SetMatrix(&far);
    CPicBounds own;
    a->GetBounds(&own, false, true);
    EXPECT_GE(own.m_rect.xmax, 40400) << "before a layout, at its own matrix";

    CStagePlayer* player = ReadyPlayer();
    ASSERT_NE(player, nullptr);
    const Red staged = Staged(player);
    ASSERT_NEAR(staged.count, 400, 40);
    ASSERT_EQ(a->StageInlines().size(), 1u);
    CPicBounds placed;
    a->GetBounds(&placed, false, true);
    // The box, which holds the square drawn at 20 twips a pixel.
    EXPECT_EQ(placed.m_rect.xmin, 1000);
    EXPECT_EQ(placed.m_rect.ymin, 1000);
    EXPECT_EQ(placed.m_rect.xmax, 9000);
    EXPECT_EQ(placed.m_rect.ymax, 3000);
    // Under an asked matrix, the square goes with the box.
    CPicBounds moved;
    moved.m_includeCenters = false;
    moved.m_matrix.tx = 100000;
    a->GetBounds(&moved, false, true);
    EXPECT_EQ(moved.m_rect.xmin, 101000);
    EXPECT_EQ(moved.m_rect.xmax, 109000);

    // A box too short for the square's line: the square counts below it,
    // where the flow draws it.
    const SRECT shortBox{1000, 9000, 5000, 5200};
    auto* b = new CPicVeldsparText(
        &shortBox, CString(u"<TextFlow fontFamily=\"DejaVu Sans\" fontSize=\"20\"><p>ab<img source=\"3\"/></p></TextFlow>"),
        false);
    frame->AddChild(b, CPicObj::kLast);
    auto* low = new CPicSymbol(false);
    b->AddChild(low);
    low->Attach(symbol);
    low->SetMatrix(&far);
    b->SetChildID(low, 3);
    Staged(player);
    ASSERT_EQ(b->StageInlines().size(), 1u);
    CPicBounds below;
    below.m_includeCenters = false;
    b->GetBounds(&below, false, true);
    EXPECT_EQ(below.m_rect.ymin, 5000);
    EXPECT_GT(below.m_rect.ymax, 5200);
    EXPECT_LT(below.m_rect.ymax, 5200 + 800);
    EXPECT_LT(below.m_rect.xmax, 9001);

    // Wider than the box, the square sticks out to the right of it.
    picshapetest::AddFilledRect(symbol->GetContent()->GetLayerFromIndex(0)->FindFrame(0), SRECT{0, 12000, 0, 400},
                                0xFFFF0000u);
    instance->SymbolChanged(nullptr);
    low->SymbolChanged(nullptr);
    player->RefreshChangedInlineGraphics();
    CPicBounds wide;
    wide.m_includeCenters = false;
    a->GetBounds(&wide, false, true);
    EXPECT_EQ(wide.m_rect.xmin, 1000);
    EXPECT_GT(wide.m_rect.xmax, 12000);
    EXPECT_LT(wide.m_rect.xmax, 14500);
}

// A container turned 50 degrees about x round its box's centre: the stage
// draws its inline square turned with it, where the turn takes the square's
// flat place (shortened, nearer the centre line), and the container's
// bounds hold the square there, also where it reaches out of the box.
TEST_F(LiveStageVeldsparInline, InAContainerTurnedInDepthAnInlineObjectIsDrawnAndBoundedWithTheTurn)
{
    CPicVeldsparText* a = Place(u"ab");
    CStagePlayer* player = ReadyPlayer();
    ASSERT_NE(player, nullptr);
    const Red flat = Staged(player);
    ASSERT_NEAR(flat.count, 400, 40);
    Matrix3D turned;
    turned.move(-5000, -2000, 0);
    turned.rotateAxis(0, 50 * 3.14159265f / 180);
    turned.move(5000, 2000, 0);
    a->SetMatrix3D(turned, false);
    ASSERT_TRUE(a->HasMatrix3D());

    // A page rectangle (twips) through the turn and the stage's perspective,
    // by its four corners.
    auto project = [&](const SRECT& r) {
        SRECT out{INT32_MAX, INT32_MIN, INT32_MAX, INT32_MIN};
        for (const SPOINT c : {SPOINT{r.xmin, r.ymin}, SPOINT{r.xmax, r.ymin}, SPOINT{r.xmin, r.ymax},
                               SPOINT{r.xmax, r.ymax}}) {
            float x = 0, y = 0, z = 0;
            turned.apply(static_cast<float>(c.x), static_cast<float>(c.y), 0.0f, &x, &y, &z);
            const SPOINT p = player->World3DToScreenGlobal(x / 20.0f, y / 20.0f, z / 20.0f);
            out.xmin = std::min(out.xmin, p.x);
            out.xmax = std::max(out.xmax, p.x);
            out.ymin = std::min(out.ymin, p.y);
            out.ymax = std::max(out.ymax, p.y);
        }
        return out;
    };
    // The square's pixels of the flat drawing, as a page rectangle.
    const SRECT flatSquare{flat.left * 20, (flat.right + 1) * 20, flat.top * 20, (flat.bottom + 1) * 20};
    const SRECT expected = project(flatSquare);
    const Red staged = Staged(player);
    ASSERT_GT(staged.count, 100);
    EXPECT_LT(staged.bottom - staged.top, flat.bottom - flat.top) << "shortened by the turn";
    EXPECT_NEAR(staged.left, expected.xmin / 20.0, 1.5);
    EXPECT_NEAR(staged.right + 1, expected.xmax / 20.0, 1.5);
    EXPECT_NEAR(staged.top, expected.ymin / 20.0, 1.5);
    EXPECT_NEAR(staged.bottom + 1, expected.ymax / 20.0, 1.5);
    EXPECT_GT(staged.top, flat.top + 5) << "nearer the centre line";
    CPicBounds bounds;
    bounds.m_includeCenters = false;
    a->GetBounds(&bounds, false, true);
    const SRECT box = project(SRECT{1000, 9000, 1000, 3000});
    EXPECT_NEAR(bounds.m_rect.xmin, box.xmin, 2);
    EXPECT_NEAR(bounds.m_rect.xmax, box.xmax, 2);
    EXPECT_NEAR(bounds.m_rect.ymin, box.ymin, 2);
    EXPECT_NEAR(bounds.m_rect.ymax, box.ymax, 2);

    // Wider than the box, the square reaches out to the right of the
    // turned box, and the bounds with it, as far as it is drawn.
    picshapetest::AddFilledRect(symbol->GetContent()->GetLayerFromIndex(0)->FindFrame(0), SRECT{0, 12000, 0, 400},
                                0xFFFF0000u);
    instance->SymbolChanged(nullptr);
    player->RefreshChangedInlineGraphics();
    const Red wide = Staged(player, 800);
    ASSERT_GT(wide.count, staged.count);
    ASSERT_GT((wide.right + 1) * 20, box.xmax + 1000) << "drawn past the turned box";
    CPicBounds wider;
    wider.m_includeCenters = false;
    a->GetBounds(&wider, false, true);
    EXPECT_NEAR(wider.m_rect.xmax, (wide.right + 1) * 20, 40);
    EXPECT_NEAR(wider.m_rect.xmin, box.xmin, 2);
    EXPECT_LE(wider.m_rect.ymin, wide.top * 20);
    EXPECT_GE(wider.m_rect.ymax, (wide.bottom + 1) * 20);
    // The selection is framed round the same bounds.
    SRECT selected;
    bool found = true;
    a->GetSelectionBounds(0, selected, found);
    EXPECT_EQ(selected.xmax, wider.m_rect.xmax);
}


// The pixels of one colour from row `top` down: their bounds (pixels) and
// count.
Red PixelsOf(CBitBuffer& bits, bool (*is)(int r, int g, int b), int32_t top = 0)
{
    Red found;
    for (int32_t y = top; y < bits.height(); ++y) {
        const auto* p = reinterpret_cast<const uint32_t*>(bits.Row(y));
        for (int32_t x = 0; x < bits.width(); ++x) {
            const uint32_t c = p[x];
            if (is((c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF)) {
                ++found.count;
                found.left = std::min(found.left, x);
                found.right = std::max(found.right, x);
                found.top = std::min(found.top, y);
                found.bottom = std::max(found.bottom, y);
            }
        }
    }
    return found;
}

// Drawn by the renderer, a container turned in depth shows its background,
// its text and its inline object turned as the stage draws them: seen in
// perspective (through a copy of its turned plane) when turned about x or
// y, by one 2D matrix when turned about the axis towards the eye.
TEST_F(LiveStageVeldsparInline, ByTheRendererATurnedContainerIsDrawnWithItsTurnAsTheStageDrawsIt)
{
    CPicVeldsparText* a = Place(u"ab");
    const SRECT lower{1000, 9000, 3400, 5400};
    auto* b = new CPicVeldsparText(
        &lower, CString(u"<TextFlow fontFamily=\"DejaVu Sans\" fontSize=\"24\"><p>Hello depth</p></TextFlow>"), false);
    frame->AddChild(b, CPicObj::kLast);
    CStagePlayer* player = ReadyPlayer();
    ASSERT_NE(player, nullptr);
    b->PrepareForPlayer(player);
    b->SetTextPropertyValue(CString(u"sc/backgroundColor"), CString(u"0x00ff00"));
    player = ReadyPlayer();
    ASSERT_NE(player, nullptr);
    auto red = [](int r, int g, int b) { return r > 200 && g < 60 && b < 60; };
    auto green = [](int r, int g, int b) { return r < 60 && g > 200 && b < 60; };
    auto dark = [](int r, int g, int b) { return r < 110 && g < 140 && b < 110; };
    CBitBuffer flatStaged, flatRendered;
    ASSERT_NO_FATAL_FAILURE(livestagetest::DrawBothWays(player, d.content, 500, 300, flatStaged, flatRendered));
    const Red flatSquare = PixelsOf(flatStaged, red), flatBox = PixelsOf(flatStaged, green);
    ASSERT_NEAR(flatSquare.count, 400, 40);
    ASSERT_GT(flatBox.count, 30000);
    ASSERT_GT(PixelsOf(flatStaged, dark, 160).count, 100);
    // The share of pixels apart; turned about z, 0.8 % when the text's
    // gutter is taken in the parent's space.
    const struct {
        int axis;
        float degrees;
        double apart;
    } turns[] = {{0, 50, 0.006}, {1, 40, 0.005}, {1, -55, 0.01}, {2, 10, 0.005}};
    for (const auto& turn : turns) {
        SCOPED_TRACE(testing::Message() << "axis " << turn.axis << ", " << turn.degrees << " degrees");
        // Each about its own centre.
        for (auto [text, box] : {std::pair{a, SRECT{1000, 9000, 1000, 3000}}, std::pair{b, lower}}) {
            Matrix3D turned;
            turned.move(-float(box.xmin + box.xmax) / 2, -float(box.ymin + box.ymax) / 2, 0);
            turned.rotateAxis(turn.axis, turn.degrees * 3.14159265f / 180);
            turned.move(float(box.xmin + box.xmax) / 2, float(box.ymin + box.ymax) / 2, 0);
            text->SetMatrix3D(turned, false);
            ASSERT_TRUE(text->HasMatrix3D());
        }
        CBitBuffer staged, rendered;
        ASSERT_NO_FATAL_FAILURE(livestagetest::DrawBothWays(player, d.content, 500, 300, staged, rendered));
        // Turned: drawn elsewhere than flat.
        const Red square = PixelsOf(staged, red), box = PixelsOf(staged, green);
        EXPECT_GT(std::abs(square.left - flatSquare.left) + std::abs(square.right - flatSquare.right) +
                      std::abs(square.top - flatSquare.top) + std::abs(square.bottom - flatSquare.bottom),
                  4);
        EXPECT_GT(std::abs(box.left - flatBox.left) + std::abs(box.right - flatBox.right) +
                      std::abs(box.top - flatBox.top) + std::abs(box.bottom - flatBox.bottom),
                  10);
        // The text of the lower container.
        const struct {
            bool (*is)(int, int, int);
            int32_t top;
            const char* name;
        } inks[] = {{+red, 0, "inline square"}, {+green, 0, "background"}, {+dark, 160, "text"}};
        for (const auto& ink : inks) {
            SCOPED_TRACE(ink.name);
            const Red onStage = PixelsOf(staged, ink.is, ink.top), byRenderer = PixelsOf(rendered, ink.is, ink.top);
            ASSERT_GT(onStage.count, 20);
            EXPECT_NEAR(byRenderer.left, onStage.left, 1);
            EXPECT_NEAR(byRenderer.right, onStage.right, 1);
            EXPECT_NEAR(byRenderer.top, onStage.top, 1);
            EXPECT_NEAR(byRenderer.bottom, onStage.bottom, 1);
            EXPECT_NEAR(static_cast<double>(byRenderer.count), static_cast<double>(onStage.count),
                        onStage.count * 0.06 + 8);
        }
        const double outliers = livestagetest::Outliers(staged, rendered, 24);
        std::printf("turned %.0f degrees about axis %d: %.3f %% of the pixels apart\n", double(turn.degrees),
                    turn.axis, outliers * 100);
        EXPECT_LT(outliers, turn.apart);
    }
}

// A container holding an inline graphic shows its text and its background
// on the stage as the renderer draws them, as one without a graphic does:
// the graphic's place in the text holds room only, and the rest of the text
// still takes its outlines on the stage.
TEST_F(LiveStageVeldsparInline, TheStageDrawsTheTextAndBackgroundOfAContainerHoldingAGraphic)
{
    CPicVeldsparText* held = Place(u"ab");
    const SRECT lower{1000, 9000, 3400, 5400};
    auto* plain = new CPicVeldsparText(
        &lower,
        CString(u"<TextFlow fontFamily=\"DejaVu Sans\" fontSize=\"20\"><p><span>ab</span><span>cd</span></p>"
                u"</TextFlow>"),
        false);
    frame->AddChild(plain, CPicObj::kLast);
    CStagePlayer* player = ReadyPlayer();
    ASSERT_NE(player, nullptr);
    for (CPicVeldsparText* text : {held, plain}) {
        text->PrepareForPlayer(player);
        text->SetTextPropertyValue(CString(u"sc/backgroundColor"), CString(u"0x00ff00"));
    }
    player = ReadyPlayer();
    ASSERT_NE(player, nullptr);
    CBitBuffer staged, rendered;
    ASSERT_NO_FATAL_FAILURE(livestagetest::DrawBothWays(player, d.content, 500, 300, staged, rendered));
    auto red = [](int r, int g, int b) { return r > 200 && g < 60 && b < 60; };
    auto green = [](int r, int g, int b) { return r < 60 && g > 200 && b < 60; };
    auto dark = [](int r, int g, int b) { return r < 110 && g < 140 && b < 110; };
    // The pixels of one kind within rows [top, bottom).
    auto within = [](CBitBuffer& bits, bool (*is)(int, int, int), int32_t top, int32_t bottom) {
        Red found;
        for (int32_t y = top; y < bottom && y < bits.height(); ++y) {
            const auto* p = reinterpret_cast<const uint32_t*>(bits.Row(y));
            for (int32_t x = 0; x < bits.width(); ++x) {
                const uint32_t c = p[x];
                if (!is((c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF))
                    continue;
                ++found.count;
                found.left = std::min(found.left, x);
                found.right = std::max(found.right, x);
                found.top = std::min(found.top, y);
                found.bottom = std::max(found.bottom, y);
            }
        }
        return found;
    };
    const struct {
        const char* name;
        int32_t top, bottom;
        bool graphic;
    } boxes[] = {{"holding a graphic", 40, 160, true}, {"without a graphic", 160, 300, false}};
    const struct {
        bool (*is)(int, int, int);
        long least;
        const char* name;
    } inks[] = {{+dark, 100, "text"}, {+green, 30000, "background"}, {+red, 300, "inline square"}};
    for (const auto& box : boxes) {
        SCOPED_TRACE(box.name);
        for (const auto& ink : inks) {
            SCOPED_TRACE(ink.name);
            const Red onStage = within(staged, ink.is, box.top, box.bottom);
            const Red byRenderer = within(rendered, ink.is, box.top, box.bottom);
            if (ink.is == +red && !box.graphic) {
                EXPECT_EQ(onStage.count, 0);
                continue;
            }
            ASSERT_GT(byRenderer.count, ink.least);
            ASSERT_GT(onStage.count, ink.least);
            EXPECT_NEAR(byRenderer.left, onStage.left, 1);
            EXPECT_NEAR(byRenderer.right, onStage.right, 1);
            EXPECT_NEAR(byRenderer.top, onStage.top, 1);
            EXPECT_NEAR(byRenderer.bottom, onStage.bottom, 1);
            EXPECT_NEAR(static_cast<double>(byRenderer.count), static_cast<double>(onStage.count),
                        onStage.count * 0.06 + 8);
        }
    }
    EXPECT_LT(livestagetest::Outliers(staged, rendered, 24), 0.005);
}

// A click on an inline object hits it where the flow draws it, by its own
// shape, and hits its container there, also below a box too short for the
// object's line; where the object's own matrix would put it nothing is hit.
TEST_F(LiveStageVeldsparInline, AClickOnAnInlineObjectHitsItAtItsPlaceInTheFlow)
{
    CPicVeldsparText* a = Place(u"ab");
    MATRIX far;
    MatrixIdentity(&far);
    far.tx = far.ty = 40000;
    instance->SetMatrix(&far);
    const SRECT shortBox{1000, 9000, 5000, 5200};
    auto* b = new CPicVeldsparText(
        &shortBox, CString(u"<TextFlow fontFamily=\"DejaVu Sans\" fontSize=\"20\"><p>ab<img source=\"3\"/></p></TextFlow>"),
        false);
    frame->AddChild(b, CPicObj::kLast);
    auto* low = new CPicSymbol(false);
    b->AddChild(low);
    low->Attach(symbol);
    low->SetMatrix(&far);
    b->SetChildID(low, 3);
    auto probeAt = [](int32_t x, int32_t y) {
        CPicHitTest probe;
        probe.point = SPOINT{x, y};
        probe.tolerance = probe.tolerance2 = 20;
        return probe;
    };
    CPicHitTest own = probeAt(40200, 40200);
    EXPECT_FALSE(a->HitTest(&own)) << "not laid out: nothing drawn there";
    EXPECT_EQ(a->InlineObjectAt(own), nullptr);

    CStagePlayer* player = ReadyPlayer();
    ASSERT_NE(player, nullptr);
    const Red staged = Staged(player);
    ASSERT_NEAR(staged.count, 400, 40);
    ASSERT_EQ(b->StageInlines().size(), 1u);
    // The square's middle, as drawn at 20 twips a pixel.
    const int32_t x = (staged.left + staged.right) * 10 + 10, y = (staged.top + staged.bottom) * 10 + 10;
    CPicHitTest onSquare = probeAt(x, y);
    EXPECT_EQ(a->InlineObjectAt(onSquare), instance);
    EXPECT_TRUE(a->HitTest(&onSquare));
    CPicHitTest onText = probeAt(1000 + 40 + 100, y);
    EXPECT_EQ(a->InlineObjectAt(onText), nullptr);
    EXPECT_TRUE(a->HitTest(&onText)) << "the box still counts";
    EXPECT_FALSE(a->HitTest(&own));
    EXPECT_EQ(a->InlineObjectAt(own), nullptr);

    // Below the short box, where its flow draws the square.
    CPicBounds natural;
    low->GetBounds(&natural, true, true);
    MATRIX placed;
    b->GetMatrix(&placed);
    placed.tx += 40;
    placed.ty += 40;
    MATRIX m;
    MatrixConcat(&b->StageInlines()[0].place, &placed, &m);
    SRECT square;
    MatrixTransformRect(&m, &natural.m_rect, &square);
    ASSERT_GT(square.ymax, 5200 + 100);
    CPicHitTest below = probeAt((square.xmin + square.xmax) / 2, square.ymax - 60);
    EXPECT_EQ(b->InlineObjectAt(below), low);
    EXPECT_TRUE(b->HitTest(&below));
    CPicHitTest beside = probeAt(8800, square.ymax - 60);
    EXPECT_EQ(b->InlineObjectAt(beside), nullptr);
    EXPECT_FALSE(b->HitTest(&beside));
}

// A library bitmap that changes reaches the flows that show it, placed
// there itself or inside a symbol placed there: the flow makes room.
TEST_F(LiveStageVeldsparInline, ABitmapChangedInTheLibraryLaysOutTheFlowsThatShowIt)
{
    for (const bool inSymbol : {false, true}) {
        SCOPED_TRACE(inSymbol ? "inside a symbol" : "placed itself");
        CMediaBits* item = RedBitmap(inSymbol ? u"deep" : u"leaf", 20);
        auto* shown = new CPicBitmap;
        shown->SetBits(item);
        CPicObj* inline_ = shown;
        if (inSymbol) {
            auto* holder = new CDocumentPage(ModelOf(&d.doc));
            holder->Create(ModelOf(&d.doc), true);
            holder->SetLabel(u"holder");
            PagesOf(d.doc).AddSymbol(holder, PagesOf(d.doc).GetFirstSymbol(), false);
            holder->GetContent()->GetLayerFromIndex(0)->FindFrame(0)->AddChild(shown, CPicObj::kLast);
            auto* placed = new CPicSymbol(false);
            placed->Attach(holder);
            inline_ = placed;
        }
        const SRECT box{1000, 9000, 1000, 3000};
        auto* a = new CPicVeldsparText(
            &box,
            CString(u"<TextFlow fontFamily=\"DejaVu Sans\" fontSize=\"20\"><p>ab<img source=\"3\"/>cd</p></TextFlow>"),
            false);
        frame->AddChild(a, CPicObj::kLast);
        a->AddChild(inline_);
        a->SetChildID(inline_, 3);
        CStagePlayer* player = ReadyPlayer();
        ASSERT_NE(player, nullptr);
        Staged(player);
        ASSERT_NE(a->StageText(), nullptr);
        const int32_t cdBefore = a->StageText()->FindXFromPos(3);
        player->RefreshChangedInlineGraphics();

        SetRed(item, 40);
        item->Update(CMediaElem::kUpdateContent);
        EXPECT_EQ(player->ChangedInlineGraphics().Size(), 1u);
        player->RefreshChangedInlineGraphics();
        ASSERT_NE(a->StageText(), nullptr);
        EXPECT_GT(a->StageText()->FindXFromPos(3), cdBefore + 300);
    }
}

// Classic text holds no graphics: the conversion says which were removed,
// each library item once, and keeps the text around them.
TEST_F(LiveStageVeldsparInline, ConvertingToClassicTextNamesTheInlineGraphicsItRemoves)
{
    RecordingAlerts alerts;
    const SRECT box{1000, 9000, 1000, 3000};
    auto* a = new CPicVeldsparText(&box,
                                   CString(u"<TextFlow fontFamily=\"DejaVu Sans\" fontSize=\"20\"><p>ab<img source=\"3\"/>"
                                           u"cd<img source=\"4\"/><img source=\"5\"/></p></TextFlow>"),
                                   false);
    frame->AddChild(a, CPicObj::kLast);
    for (int id : {3, 5}) {
        auto* dot = new CPicSymbol(false);
        a->AddChild(dot);
        dot->Attach(symbol);
        a->SetChildID(dot, id);
    }
    auto* leaf = new CPicBitmap;
    leaf->SetBits(RedBitmap(u"leaf", 20));
    a->AddChild(leaf);
    a->SetChildID(leaf, 4);
    ASSERT_NE(ReadyPlayer(), nullptr);

    EXPECT_EQ(veldspar2classic::ChangeAllToClassic(ModelOf(&d.doc), false), 1);
    ASSERT_EQ(alerts.texts.size(), 1u);
    const std::u16string& said = alerts.texts[0];
    EXPECT_NE(said.find(u"The text has been converted to classic text."), std::u16string::npos);
    const auto dotAt = said.find(u"\u201Cdot\u201D");
    EXPECT_NE(dotAt, std::u16string::npos) << "the symbol is named";
    EXPECT_EQ(said.find(u"\u201Cdot\u201D", dotAt + 1), std::u16string::npos) << "once";
    EXPECT_NE(said.find(u"\u201Cleaf\u201D"), std::u16string::npos) << "the bitmap is named";
    EXPECT_NE(said.find(u"inline graphics have been removed"), std::u16string::npos);
    CPicObj* made = frame->GetFirstChild();
    ASSERT_TRUE(made && made->IsPicText());
    auto* text = static_cast<CPicText*>(made);
    std::u16string chars;
    for (int i = 0; i + 1 < text->GetLength(); ++i)
        chars.push_back(static_cast<char16_t>(text->glyphs[size_t(i)].ch));
    EXPECT_EQ(chars, u"abcd");

    // A container without graphics gets the message alone.
    frame->AddChild(new CPicVeldsparText(&box, CString(u"<TextFlow><p>plain</p></TextFlow>"), false), CPicObj::kLast);
    EXPECT_EQ(veldspar2classic::ChangeAllToClassic(ModelOf(&d.doc), false), 1);
    ASSERT_EQ(alerts.texts.size(), 2u);
    EXPECT_EQ(alerts.texts[1].find(u"inline graphics"), std::u16string::npos);
}

TEST_F(LiveStageVeldsparInline, AGraphicsLineIsAsTallAsTheGraphicAboveItsBaselineAndItsTextBelow)
{
    // The square shown at 20, 60 and 100 pixels on a line of its own, and
    // after text, each line followed by a line of text; each container in
    // a slot of 120 pixels.
    struct Case {
        const char16_t* before;
        int side;   // pixels
    };
    const Case cases[] = {{u"", 20}, {u"", 60}, {u"", 100}, {u"ab", 60}};
    std::vector<CPicVeldsparText*> texts;
    for (std::size_t k = 0; k < std::size(cases); ++k) {
        const int32_t left = 200 + int32_t(k) * 2400;
        const SRECT box{left, left + 2300, 200, 3800};
        const std::string digits = std::to_string(cases[k].side);
        const std::u16string side(digits.begin(), digits.end());
        auto* text = new CPicVeldsparText(
            &box,
            CString(u"<TextFlow fontFamily=\"DejaVu Sans\" fontSize=\"20\"><p>" + std::u16string(cases[k].before) +
                    u"<img source=\"3\" width=\"" + side + u"\" height=\"" + side + u"\"/></p><p>cd</p></TextFlow>"),
            false);
        frame->AddChild(text, CPicObj::kLast);
        auto* shown = new CPicSymbol(false);
        text->AddChild(shown);
        shown->Attach(symbol);
        text->SetChildID(shown, 3);
        texts.push_back(text);
    }
    CStagePlayer* player = ReadyPlayer();
    ASSERT_NE(player, nullptr);
    CBitBuffer staged, rendered;
    ASSERT_TRUE(staged.CreateBits(500, 200));
    ASSERT_TRUE(rendered.CreateBits(500, 200));
    SRGB white;
    white.all = 0xFFFFFFFFu;
    MATRIX identity;
    MatrixIdentity(&identity);
    player->DrawPage(d.content, &identity, &staged, white, 0, false);
    {
        const SRECT twips{0, 10000, 0, 4000}, pixels{0, 500, 0, 200};
        MATRIX toPixels;
        MatrixMap(&twips, &pixels, &toPixels);
        livestagetest::DrawByRenderer(d.content, toPixels, rendered, white);
    }
    // The red rows of a slot: first and last.
    auto rows = [](CBitBuffer& bits, int32_t from, int32_t to) {
        std::pair<int32_t, int32_t> out{1 << 30, -1};
        for (int32_t y = 0; y < bits.height(); ++y) {
            const auto* p = reinterpret_cast<const uint32_t*>(bits.Row(y));
            for (int32_t x = from; x < to; ++x) {
                const uint32_t c = p[x];
                if (((c >> 16) & 0xFF) > 200 && ((c >> 8) & 0xFF) < 60 && (c & 0xFF) < 60) {
                    out.first = std::min(out.first, y);
                    out.second = std::max(out.second, y);
                }
            }
        }
        return out;
    };
    int32_t textDescent = -1;
    for (std::size_t k = 0; k < std::size(cases); ++k) {
        const Case& c = cases[k];
        SCOPED_TRACE(c.side);
        CPicText* laid = texts[k]->StageText();
        ASSERT_NE(laid, nullptr);
        ASSERT_EQ(laid->nLines, 2);
        const CTextLine& first = laid->lines[0];
        const CTextLine& second = laid->lines[1];
        // Above the baseline the graphic; below it only the text's
        // descent (the paragraph's end carries the text's style), the same
        // whatever the graphic's size.
        EXPECT_EQ(first.ascent, c.side * 20);
        if (textDescent < 0)
            textDescent = second.descent;
        EXPECT_GT(textDescent, 0);
        EXPECT_LT(textDescent, 200);
        EXPECT_EQ(first.descent, textDescent);
        EXPECT_EQ(second.y - first.y, first.descent + first.leading + second.ascent);
        // The square stands on the first line's baseline, in the stage and
        // in the renderer.
        ASSERT_EQ(texts[k]->StageInlines().size(), 1u);
        const int32_t from = 10 + int32_t(k) * 120, to = from + 115;
        const auto red = rows(staged, from, to);
        const int32_t baseline = (200 + 40 + first.y) / 20;
        EXPECT_NEAR(red.second, baseline - 1, 1);
        EXPECT_NEAR(red.second - red.first + 1, c.side, 1);
        const auto drawn = rows(rendered, from, to);
        EXPECT_NEAR(drawn.first, red.first, 1);
        EXPECT_NEAR(drawn.second, red.second, 1);
    }
}

TEST_F(LiveStageVeldsparInline, InAColumnAGraphicStandsUprightOnTheAxisAndTakesItsHeightAlongIt)
{
    CPicVeldsparText* a = Place(u"ab");
    CStagePlayer* player = ReadyPlayer();
    ASSERT_NE(player, nullptr);
    Staged(player);
    {
        VeldsparDozade::setSelection(a, 0, 0x7FFF, false);
        TransactionBlock block(a->OwnerPage());
        block.BeginTransaction(0x100, TransactionDescriptor(CPicVeldsparText::kTransactionDescriptor));
        a->SetTextPropertyValue(CString(u"flow/blockProgression"), CString(u"rl"));
        a->UpdateDataFromAS();
        block.EndTransaction();
    }
    const Red staged = Staged(player);
    CPicText* text = a->StageText();
    ASSERT_NE(text, nullptr);
    ASSERT_TRUE(text->IsVertical());
    ASSERT_EQ(text->nLines, 1);
    // The square's place holds 20 pixels along the column.
    EXPECT_EQ(text->glyphs[2].ch, 0xFFFC);
    EXPECT_EQ(text->glyphs[2].dy, 400);
    const CTextLine& column = text->lines[0];
    EXPECT_GE(column.columnWidth, 400);
    // Centred on the axis, from its place along the column.
    int64_t along = column.y;
    for (int i = 0; i < 2; ++i)
        along += text->glyphs[size_t(i)].dy;
    const int32_t axis = (1000 + 40 + column.x) / 20;
    EXPECT_NEAR(staged.count, 400, 40);
    EXPECT_NEAR((staged.left + staged.right + 1) / 2, axis, 1);
    EXPECT_NEAR(staged.top, (1000 + 40 + along) / 20, 1);
    // The box's right edge starts the column: the square lies near it.
    EXPECT_GT(staged.right, 440 - 30);
    const Red rendered = Rendered();
    EXPECT_NEAR(rendered.count, staged.count, 40);
    EXPECT_NEAR(rendered.left, staged.left, 1);
    EXPECT_NEAR(rendered.top, staged.top, 1);
}

} // namespace
