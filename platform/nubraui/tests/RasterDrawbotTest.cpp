// The headless drawbot: which pixels rectangles, lines and text cover under
// translations, quarter turns and clips, and how colours blend.
#include <gtest/gtest.h>

#include "nubraui/drawbot/RasterDrawbot.h"

namespace {

using namespace nubraui::drawbot;

// As a pixel this colour is the word kInk, with alpha in the top byte, so the counts of kInk below
// take in fully inked pixels and leave out blended ones.
constexpr ColorRGBA kBlack{0, 0, 0, 1};
constexpr uint32_t kInk = 0xFF000000u;
constexpr uint32_t kPaper = 0xFFFFFFFFu;

TEST(RasterDrawbot, LinesCoverBothEndPixelsAndClipsCut)
{
    struct Case {
        const char* name;
        float x0, y0, x1, y1;
        int ink;
    };
    // Both ends count: rows 2 to 9 are 9 - 2 + 1 = 8 pixels, and a diagonal from 0 to 4 takes one
    // pixel per step, 5 in all.
    const Case cases[] = {
        {"vertical", 5, 2, 5, 9, 8},
        {"horizontal", 1, 3, 10, 3, 10},
        {"diagonal", 0, 0, 4, 4, 5},
        {"one point", 7, 7, 7, 7, 1},
        {"leaves the surface", 3, 10, 3, 30, 10},   // rows 10..19 of 20
    };
    for (const Case& c : cases) {
        RasterDrawbot bot(20, 20, kPaper);
        bot.StrokeLine(c.x0, c.y0, c.x1, c.y1, kBlack, 1);
        EXPECT_EQ(bot.CountPixels(kInk), c.ink) << c.name;
    }

    RasterDrawbot bot(20, 20, kPaper);
    bot.SaveState();
    // Drawing rectangles are given by their edges, with right and bottom exclusive. Rows 0 to 5
    // pass this clip, so the line of 20 pixels leaves 6 and row 6 stays paper.
    bot.ClipToRect({0, 0, 20, 6});
    bot.StrokeLine(5, 0, 5, 19, kBlack, 1);
    bot.RestoreState();
    bot.StrokeLine(8, 0, 8, 3, kBlack, 1);
    EXPECT_EQ(bot.CountPixels(kInk), 6 + 4);
    EXPECT_EQ(bot.Pixel(5, 5), kInk);
    EXPECT_EQ(bot.Pixel(5, 6), kPaper);
}

TEST(RasterDrawbot, RectanglesFollowTranslationAndTurnsAndBlend)
{
    RasterDrawbot bot(40, 40, kPaper);
    bot.SaveState();
    bot.Translate(10, 20);
    bot.FillRect({0, 0, 4, 2}, kBlack);
    bot.RestoreState();
    // CountPixels takes x, y, width and height in surface pixels, whatever the transform. The
    // second count shows that no ink fell outside the moved rectangle.
    EXPECT_EQ(bot.CountPixels(kInk, {10, 20, 4, 2}), 8);
    EXPECT_EQ(bot.CountPixels(kInk), 8);

    // A counter-clockwise quarter turn: (u, v) lands on (v, -u).
    RasterDrawbot turned(40, 40, kPaper);
    // The order matters: the turn happens about the moved origin, so (u, v) lands on (v, 30 - u),
    // columns 0 to 2 and rows 24 to 29. Turned first, the shift would run along the turned axes
    // and the rectangle would miss the surface.
    turned.Translate(0, 30);
    turned.Rotate(-90);
    turned.FillRect({0, 0, 6, 3}, kBlack);
    EXPECT_EQ(turned.CountPixels(kInk, {0, 24, 3, 6}), 18);
    EXPECT_EQ(turned.CountPixels(kInk), 18);

    // Half-transparent red over white.
    RasterDrawbot blend(2, 2, kPaper);
    blend.FillRect({0, 0, 1, 1}, ColorRGBA{1, 0, 0, 0.5f});
    // Alpha 0.5 rounds to 0x80, which leaves 255 - 128 = 0x7F of the white. Red adds up to 0x80 +
    // 0x7F = 0xFF; green and blue keep 0x7F.
    EXPECT_EQ(blend.Pixel(0, 0), 0xFFFF7F7Fu);
    EXPECT_EQ(PremultipliedARGB(ColorRGBA{1, 0, 0, 0.5f}), 0x80800000u);
}

TEST(RasterDrawbot, TextSitsOnTheBaselineAndTurnsWithTheDrawing)
{
    RasterDrawbot bot(60, 30, kPaper);
    bot.DrawText(u"10", 3, 20, 11, kBlack);
    // The glyphs lie in rows 13..19, columns 3..13; "1" has 10 pixels, "0" 19.
    EXPECT_EQ(bot.CountPixels(kInk), 29);
    EXPECT_EQ(bot.CountPixels(kInk, {3, 13, 11, 7}), 29);
    // Each digit advances 6, so the width is 12 although the ink spans 11 columns.
    EXPECT_EQ(bot.TextWidth(u"10", 11), 12.0f);
    EXPECT_EQ(bot.TextWidth(u"", 11), 0.0f);

    // Upwards from (8, 28): the baseline is column 8, the text runs to row 17.
    RasterDrawbot up(20, 40, kPaper);
    up.Rotate(-90);
    // The turn maps (-28, 8) to (8, 28). The 11 columns of ink become rows 27 up to 17, and the 7
    // rows above the baseline become columns 1 to 7.
    up.DrawText(u"10", -28, 8, 11, kBlack);
    EXPECT_EQ(up.CountPixels(kInk), 29);
    EXPECT_EQ(up.CountPixels(kInk, {1, 17, 7, 11}), 29);

    // Characters without a glyph advance without ink.
    RasterDrawbot other(60, 30, kPaper);
    // The "a" takes its 6 columns, so the "1" lies in the box from column 6, in the 7 rows above
    // baseline 10.
    other.DrawText(u"a1", 0, 10, 11, kBlack);
    EXPECT_EQ(other.CountPixels(kInk, {6, 3, 6, 7}), 10);
    EXPECT_EQ(other.CountPixels(kInk), 10);
}

TEST(RasterDrawbot, PixelsAreCopiedClippedAndUnbalancedRestoresAreHarmless)
{
    const uint32_t source[4] = {0xFF112233u, 0xFF445566u, 0xFF778899u, 0xFFAABBCCu};
    RasterDrawbot bot(3, 3, kPaper);
    bot.RestoreState();
    // A row is 8 bytes, two words. Placed at (2, 2) on a 3 by 3 surface, just the first source
    // pixel fits; the other three fall outside.
    bot.DrawPixels(reinterpret_cast<const uint8_t*>(source), 2, 2, 8, {0, 0, 2, 2}, 2, 2);
    EXPECT_EQ(bot.Pixel(2, 2), 0xFF112233u);
    EXPECT_EQ(bot.CountPixels(kPaper), 8);
    // Reading outside the surface gives 0, which differs from both paper and ink.
    EXPECT_EQ(bot.Pixel(5, 5), 0u);
}

TEST(RasterDrawbot, PathsFillByPixelCentresAndDashedPensLeaveGaps)
{
    struct Case {
        const char* name;
        Path path;
        int ink;
    };
    Path rect;
    rect.AddRect({2, 2, 6, 5});
    Path triangle;   // right triangle over 4 by 4 pixels: rows of 0, 1, 2 and 3 centres inside
    triangle.MoveTo(0, 0);
    triangle.LineTo(4, 4);
    // The path is left open and the fill closes it. Centres exactly on the diagonal, such as (1.5,
    // 1.5), count as outside, so row y holds y pixels.
    triangle.LineTo(0, 4);
    Path circle;
    // Each quadrant has 13 pixel centres nearer than 4 to the middle: 4 + 4 + 3 + 2, times four is
    // 52.
    circle.AddArc(10, 10, 4, 0, 360);
    Path twoRects;   // even-odd: the inner square stays empty
    twoRects.AddRect({0, 0, 6, 6});
    twoRects.AddRect({2, 2, 4, 4});
    const Case cases[] = {
        {"rectangle", rect, 12},
        {"triangle", triangle, 0 + 1 + 2 + 3},
        {"circle radius 4", circle, 52},
        {"hole", twoRects, 32},
    };
    for (const Case& c : cases) {
        RasterDrawbot bot(20, 20, kPaper);
        bot.FillPath(c.path, kBlack);
        EXPECT_EQ(bot.CountPixels(kInk), c.ink) << c.name;
    }

    // A dash of 1 and a gap of 2 along 12 pixels inks every third pixel.
    RasterDrawbot dashed(20, 5, kPaper);
    Path line;
    line.MoveTo(0, 2);
    line.LineTo(12, 2);
    dashed.StrokePath(line, Pen{kBlack, 1, {1, 2}});
    // The next dash would start at 12, where the line has no length left, so the end pixel stays
    // paper.
    EXPECT_EQ(dashed.CountPixels(kInk), 4);
    for (int x : {0, 3, 6, 9})
        EXPECT_EQ(dashed.Pixel(x, 2), kInk) << x;
    EXPECT_EQ(dashed.Pixel(1, 2), kPaper);

    RasterDrawbot solid(20, 5, kPaper);
    solid.StrokePath(line, Pen{kBlack, 1, {}});
    // An empty dash list means a solid line, which inks its end pixel too: 0 to 12 are 13.
    EXPECT_EQ(solid.CountPixels(kInk), 13);
}

TEST(RasterDrawbot, ClipBoundsMetricsOpacityAndTheSupplierFlag)
{
    RasterDrawbot bot(40, 30, kPaper);
    RectT<float> all = bot.GetClipBounds();
    EXPECT_EQ(all.right, 40);
    EXPECT_EQ(all.bottom, 30);
    bot.SaveState();
    bot.Translate(10, 5);
    bot.ClipToRect({0, 0, 8, 6});
    // The bounds come back in the current coordinates, 0 to 8 and 0 to 6, not as surface pixels 10
    // to 18 and 5 to 11.
    const RectT<float> clip = bot.GetClipBounds();
    EXPECT_EQ(clip.left, 0);
    EXPECT_EQ(clip.top, 0);
    EXPECT_EQ(clip.right, 8);
    EXPECT_EQ(clip.bottom, 6);
    bot.RestoreState();

    EXPECT_EQ(bot.GetFontMetrics(11).ascent, 7);
    EXPECT_EQ(bot.GetDrawSetting(), 0);
    bot.SetDrawSetting(3);
    EXPECT_EQ(bot.GetDrawSetting(), 3);

    class Image : public BufferImage {
    public:
        int32_t Width() const override { return 1; }
        int32_t Height() const override { return 1; }
        int32_t RowBytes() const override { return 4; }
        const uint8_t* Data() const override { return reinterpret_cast<const uint8_t*>(&pixel); }
        uint32_t pixel = 0xFF000000u;
    } image;
    RasterDrawbot faded(2, 1, kPaper);
    faded.DrawImageWithOpacity(image, 0, 0, 0.5f);
    // Opacity 0 must leave the paper untouched, while 0.5 of black above leaves 0x7F of the white.
    faded.DrawImageWithOpacity(image, 1, 0, 0.0f);
    EXPECT_EQ(faded.Pixel(0, 0), 0xFF7F7F7Fu);
    EXPECT_EQ(faded.Pixel(1, 0), kPaper);

    class Supplier : public DrawSupplier {
    public:
        BufferImageP NewBufferImage(int32_t, int32_t, int32_t, int, uint8_t*, DataDeleter) override { return nullptr; }
    } supplier;
    EXPECT_FALSE(SupplierDrawsRaisedCells(bot));
    bot.SetSupplier(&supplier);
    // The flag is set after the supplier was attached, so the answer has to come from its present
    // state.
    supplier.SetRaisedCells(true);
    EXPECT_TRUE(SupplierDrawsRaisedCells(bot));
}

// A one-pixel buffer image (opaque red, premultiplied ARGB word).
class RasterOnePixelImage : public BufferImage {
public:
    int32_t Width() const override { return 1; }
    int32_t Height() const override { return 1; }
    int32_t RowBytes() const override { return 4; }
    const uint8_t* Data() const override { return reinterpret_cast<const uint8_t*>(&m_pixel); }

private:
    uint32_t m_pixel = 0xFFFF0000u;
};

TEST(RasterDrawbot, ImagesTakeAnOpacityAndEllipseOutlinesBlendEachPixelOnce)
{
    // Without a paper colour the surface starts as 0, so a blended pixel shows the premultiplied
    // source alone: 0.25 gives 0x40 in alpha and red.
    RasterDrawbot bot(30, 30);
    const RasterOnePixelImage image;
    bot.DrawImageWithOpacity(image, 1, 1, 0.25f);
    EXPECT_EQ(bot.Pixel(1, 1), 0x40400000u);
    bot.DrawImageWithOpacity(image, 2, 1, 1);
    EXPECT_EQ(bot.Pixel(2, 1), 0xFFFF0000u);

    const ColorRGBA half{0, 0, 1, 0.5f};
    // With a half-transparent colour, a pixel covered twice by the outline would come out with
    // more alpha than one blend gives.
    bot.StrokeEllipse({5, 5, 25, 25}, half, 1);
    const uint32_t once = PremultipliedARGB(half);
    int ring = 0;
    for (int32_t y = 0; y < 30; ++y)
        for (int32_t x = 0; x < 30; ++x) {
            const uint32_t p = bot.Pixel(x, y);
            // Rows 0 and 1 are passed over because the two images were drawn in row 1.
            if (y > 1 && p != 0) {
                ++ring;
                EXPECT_EQ(p, once) << x << "," << y;
            }
        }
    // Guards the loop above, which would also pass if nothing had been drawn.
    EXPECT_GT(ring, 50);
    EXPECT_EQ(bot.Pixel(15, 15), 0u) << "an outline, not a disc";
    EXPECT_EQ(bot.Pixel(15, 5), once);
    // The right edge 25 is exclusive, so the ring's outermost column is 24.
    EXPECT_EQ(bot.Pixel(24, 15), once);
}

} // namespace
