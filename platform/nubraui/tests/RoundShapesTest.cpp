// Rounded shapes of the headless drawbot: a rounded rectangle leaves its
// corners out, outlines cover their edge and not their inside.
#include <gtest/gtest.h>

#include "nubraui/drawbot/RasterDrawbot.h"

namespace {

using namespace nubraui::drawbot;

constexpr ColorRGBA kRoundInk{0, 0, 0, 1};
constexpr uint32_t kRoundInkPixel = 0xFF000000u;
constexpr uint32_t kRoundPaper = 0xFFFFFFFFu;

TEST(RasterRoundShapes, FilledCornersStayOutAndOutlinesKeepTheirInsideClear)
{
    RasterDrawbot fill(20, 20, kRoundPaper);
    // The edges span columns and rows 2 to 17, a box of 16 by 16 pixels.
    fill.FillRoundRect({2, 2, 18, 18}, 5, kRoundInk);
    EXPECT_EQ(fill.Pixel(2, 2), kRoundPaper) << "corner";
    EXPECT_EQ(fill.Pixel(17, 17), kRoundPaper) << "corner";
    EXPECT_EQ(fill.Pixel(10, 2), kRoundInkPixel) << "top edge";
    EXPECT_EQ(fill.Pixel(10, 10), kRoundInkPixel) << "inside";
    EXPECT_LT(fill.CountPixels(kRoundInkPixel), 16 * 16);
    // Rounding can take pixels from the four 5 by 5 corner squares alone, so the count lies
    // between 256 - 100 = 156 and 256.
    EXPECT_GT(fill.CountPixels(kRoundInkPixel), 16 * 16 - 4 * 25);

    RasterDrawbot ellipse(20, 20, kRoundPaper);
    ellipse.StrokeEllipse({6, 6, 14, 14}, kRoundInk, 1);
    EXPECT_EQ(ellipse.Pixel(10, 10), kRoundPaper) << "centre";
    EXPECT_EQ(ellipse.Pixel(6, 6), kRoundPaper) << "the box's corner";
    // A window of 3 by 3 pixels, columns 5 to 7, straddles the left edge at 6, so the test does
    // not fix which column the outline takes.
    EXPECT_NE(ellipse.CountPixels(kRoundInkPixel, {5, 9, 3, 3}), 0) << "left of the centre";
    EXPECT_NE(ellipse.CountPixels(kRoundInkPixel, {12, 9, 3, 3}), 0) << "right of the centre";

    RasterDrawbot outline(20, 20, kRoundPaper);
    outline.StrokeRoundRect({2, 2, 18, 18}, 4, kRoundInk, 1);
    EXPECT_EQ(outline.Pixel(10, 10), kRoundPaper);
    EXPECT_EQ(outline.Pixel(2, 2), kRoundPaper);
    // The window over rows 1 to 3 allows the same leeway for the top edge at 2.
    EXPECT_NE(outline.CountPixels(kRoundInkPixel, {9, 1, 3, 3}), 0);
}

} // namespace
