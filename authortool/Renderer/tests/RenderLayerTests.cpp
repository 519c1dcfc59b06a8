// Order, clips and blend layers through the renderer.
#include "Renderer/Render.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "RenderTestSupport.h"

using namespace rendertest;

namespace render_layer_tests {

// Paints small scenes and checks the finished buffer for depth order, clip masks and blend layers.
// A test builds a Stage, issues fills at 16 document units per pixel, paints once or twice, and
// compares the pixels with values worked out by plain loops. DefineClip, BeginClip and EndClip
// bracket first the mask and then the content it limits, while BeginBlendLayer and EndBlendLayer
// bracket a group that is combined as one. Both kinds nest and have to be closed innermost first.
// The patterned background makes a pixel that was wrongly touched show up by its position.
uint32_t Pattern(int32_t x, int32_t y)
{
    return Argb(255, (x * 29 + y * 7) % 256, (x * 5 + y * 23) % 256, (x * 11 + y * 3) % 256);
}

void FillPattern(CBitBuffer& bits)
{
    for (int y = 0; y < bits.height(); ++y)
        for (int x = 0; x < bits.width(); ++x)
            bits.Row(y)[x] = Pattern(x, y);
}

void FillCircle(CRender& r, double cx, double cy, double radius, uint32_t argb)
{
    PATH p;
    // Centre and radius come in pixels and are scaled here to document units, so callers must not
    // scale them first.
    Circle(&p, cx * 16, cy * 16, radius * 16);
    FillPath(r, &p, argb);
}


TEST(RenderLayers, TheTopmostOfThreeDepthsWins)
{
    Stage st(12, 4, true);
    CRender& r = *st.render;
    FillRect(r, 0, 0, 12 * 16, 4 * 16, kRed);
    FillRect(r, 4 * 16, 0, 12 * 16, 4 * 16, kGreen);
    FillRect(r, 8 * 16, 0, 12 * 16, 4 * 16, kBlue);
    // Three fills have raised the depth from 0 to 3, and every depth has its own colour entry.
    EXPECT_EQ(r.paintDepth, 3);
    EXPECT_EQ(ColorCount(r), 3);
    st.Paint();
    Image expected(12, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 12; ++x)
            expected.at(x, y) = x < 4 ? kRed : x < 8 ? kGreen : kBlue;
    ExpectImage(st.bits, expected, 0, "three-depths");
}

TEST(RenderLayers, ACircleClipLeavesOutsidePixelsUntouched)
{
    Stage st(40, 40, true);
    FillPattern(st.bits);
    CRender& r = *st.render;
    r.DefineClip();
    FillCircle(r, 20, 20, 12, kBlack);
    // The black circle is now the mask and paints nothing itself; what follows shows through it
    // until EndClip.
    r.BeginClip();
    FillRect(r, 0, 0, 40 * 16, 40 * 16, kRed);
    r.EndClip();
    FillRect(r, 36 * 16, 36 * 16, 40 * 16, 40 * 16, kBlue);   // after the clip: not clipped
    st.Paint();
    WriteBuffer(st.bits, "circle-clip");
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 40; ++x) {
            // Distance of the pixel's centre from the circle's. Half a pixel's diagonal is about
            // 0.71, so at 0.75 inside or outside the radius of 12 a pixel is wholly covered or
            // wholly clear. The ring between 11.25 and 12.75 is partly covered and left unchecked.
            const double d = std::hypot(x + 0.5 - 20, y + 0.5 - 20);
            const uint32_t p = st.bits.Pixel(x, y);
            if (x >= 36 && y >= 36) {
                EXPECT_EQ(p, kBlue);
            } else if (d > 12.75) {
                EXPECT_EQ(p, Pattern(x, y)) << x << "," << y;
            } else if (d < 11.25) {
                EXPECT_EQ(p, kRed) << x << "," << y;
            }
        }
    }
}

TEST(RenderLayers, ClipDefinitions)
{
    struct Case {
        const char* name;
        int variant;
    } cases[] = {{"a second fill in one definition adds its own area", 0},
                 {"nested clips intersect", 1},
                 {"an empty mask hides what it clips", 2},
                 {"a clip inside a blend layer", 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Stage st(30, 10, true);
        CRender& r = *st.render;
        Image expected(30, 10, kWhite);
        switch (c.variant) {
        case 0:
            r.DefineClip();
            FillRect(r, 0, 0, 10 * 16, 10 * 16, kBlack);
            FillRect(r, 20 * 16, 0, 30 * 16, 10 * 16, kBlack);   // a later depth: a colour of its own
            r.BeginClip();
            FillRect(r, 0, 0, 30 * 16, 10 * 16, kRed);
            r.EndClip();
            // Columns 10 to 19 lie between the two mask shapes and stay white.
            for (int y = 0; y < 10; ++y)
                for (int x = 0; x < 30; ++x)
                    if (x < 10 || x >= 20)
                        expected.at(x, y) = kRed;
            break;
        case 1:
            r.DefineClip();
            FillRect(r, 0, 0, 20 * 16, 10 * 16, kBlack);
            r.BeginClip();
            r.DefineClip();
            FillRect(r, 10 * 16, 0, 30 * 16, 10 * 16, kBlack);
            r.BeginClip();
            FillRect(r, 0, 0, 30 * 16, 10 * 16, kRed);
            r.EndClip();
            FillRect(r, 0, 0, 30 * 16, 5 * 16, kBlue);   // the outer clip alone
            r.EndClip();
            // Blue covers rows 0 to 4 across the outer mask's 20 columns. Below it, red survives
            // where the masks overlap, columns 10 to 19, and columns 0 to 9 stay white.
            for (int y = 0; y < 10; ++y)
                for (int x = 0; x < 20; ++x)
                    expected.at(x, y) = y < 5 ? kBlue : (x >= 10 ? kRed : kWhite);
            break;
        case 2:
            // No shape comes between the two calls, so the expected image stays white all over.
            r.DefineClip();
            r.BeginClip();
            FillRect(r, 0, 0, 30 * 16, 10 * 16, kRed);
            r.EndClip();
            break;
        case 3:
            r.DefineClip();
            FillRect(r, 0, 0, 15 * 16, 10 * 16, kBlack);
            r.BeginClip();
            // The layer opens and closes within the clip, so its full-width grey fill must still
            // stop at column 15.
            ASSERT_TRUE(r.BeginBlendLayer(blendLayer));
            FillRect(r, 0, 0, 30 * 16, 10 * 16, 0xff808080u);
            r.EndBlendLayer();
            r.EndClip();
            for (int y = 0; y < 10; ++y)
                for (int x = 0; x < 15; ++x)
                    expected.at(x, y) = 0xff808080u;
            break;
        }
        st.Paint();
        ExpectImage(st.bits, expected, 0, "clip-" + std::to_string(c.variant));
    }
}

TEST(RenderLayers, ClipDefinitionsBeyondTheStackPaintSafely)
{
    Stage st(40, 10, true);
    CRender& r = *st.render;
    // 40 nested masks, each a rectangle one pixel narrower on the right.
    for (int i = 0; i < 40; ++i) {
        r.DefineClip();
        FillRect(r, 0, 0, (40 - i) * 16, 10 * 16, kBlack);
        r.BeginClip();
    }
    FillRect(r, 0, 0, 40 * 16, 10 * 16, kRed);
    // Masks that did not fit on the stack still need their EndClip. Forty begins and forty ends
    // must bring clipTop back to -1, its value with no clip open.
    for (int i = 0; i < 40; ++i)
        r.EndClip();
    EXPECT_EQ(r.clipTop, -1);
    st.Paint();
    // The first 33 masks clip; the ones beyond the stack are ignored.
    Image expected(40, 10, kWhite);
    // Mask i is 40 - i pixels wide, so the last one that fits, i = clipStackSize - 1, sets the
    // visible width: with 33 masks that is 40 - 32 = 8 columns.
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 40 - (CRender::clipStackSize - 1); ++x)
            expected.at(x, y) = kRed;
    ExpectImage(st.bits, expected, 0, "deep-clips");
}

TEST(RenderLayers, BlendLayers)
{
    struct Case {
        const char* name;
        uint8_t mode;
        uint32_t below, over;
        // Worked per channel: screen of 0x40 and 0x80 is 64 + 128 - 64 * 128 / 255, about 160 or
        // 0xa0; subtract stops at 0, as for 0x20 - 0x80; invert gives 255 - 0x40 = 0xbf.
        uint32_t expected;
    } cases[] = {
        {"grey multiplied over red", blendMultiply, kRed, 0xff808080u, 0xff800000u},
        {"half red over white, plain", 0, kWhite, 0x80ff0000u, 0xffff8080u},
        {"half red over white, in a layer", blendLayer, kWhite, 0x80ff0000u, 0xffff8080u},
        {"screen", blendScreen, 0xff402080u, 0xff804020u, 0xffa05890u},
        {"difference", blendDifference, 0xff402080u, 0xff804020u, 0xff402060u},
        {"subtract", blendSubtract, 0xff804020u, 0xff402080u, 0xff402000u},
        {"invert", blendInvert, 0xff402080u, 0xff000000u, 0xffbfdf7fu},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Stage st(6, 4, true);
        CRender& r = *st.render;
        FillRect(r, 0, 0, 6 * 16, 4 * 16, c.below);
        // Mode 0 fills straight into the buffer. It must give the same colour as the blendLayer
        // row, which sends the same fill through a layer.
        const bool layer = c.mode >= 2;
        if (layer) {
            ASSERT_TRUE(r.BeginBlendLayer(c.mode));
        }
        FillRect(r, 0, 0, 6 * 16, 4 * 16, c.over);
        if (layer)
            r.EndBlendLayer();
        st.Paint();
        ExpectImage(st.bits, Image(6, 4, c.expected), 1, "blend-" + std::to_string(&c - cases));
    }
}

TEST(RenderLayers, AlphaLayersMaskTheirEnclosingLayer)
{
    // A layer holding a red square and, in an alpha level inside it, a half
    // transparent disc: the red shows only through the disc, at half.
    Stage st(30, 30, true);
    CRender& r = *st.render;
    ASSERT_TRUE(r.BeginBlendLayer(blendLayer));
    FillRect(r, 0, 0, 30 * 16, 30 * 16, kRed);
    // Outside the disc this level has no alpha, which removes the red of the layer around it. The
    // disc counts by its alpha alone; its black must not show.
    ASSERT_TRUE(r.BeginBlendLayer(blendAlpha));
    FillCircle(r, 15, 15, 10, 0x80000000u);
    r.EndBlendLayer();
    r.EndBlendLayer();
    st.Paint();
    WriteBuffer(st.bits, "alpha-layer");
    const uint32_t half = OverCovered(0x80800000u, kWhite, 1.0);
    EXPECT_LE(Distance(st.bits.Pixel(15, 15), half), 1);
    // These centres are about 19 and 13.5 pixels from the disc's centre, beyond its radius of 10,
    // so the white page shows instead of red.
    EXPECT_EQ(st.bits.Pixel(1, 1), kWhite);
    EXPECT_EQ(st.bits.Pixel(28, 15), kWhite);
}

TEST(RenderLayers, StackedHalfTransparentLayers)
{
    Stage st(8, 8, true);
    CRender& r = *st.render;
    uint32_t expected = kWhite;
    for (int i = 0; i < 16; ++i) {
        const uint32_t colour = (i & 1) ? 0x80ff0000u : 0x800000ffu;
        ASSERT_TRUE(r.BeginBlendLayer(blendLayer));
        FillRect(r, 0, 0, 8 * 16, 8 * 16, colour);
        r.EndBlendLayer();
        // The colour premultiplied as the renderer does: c (a + 1) >> 8.
        const uint32_t pm = Argb(128, (R(colour) * 129) >> 8, 0, (B(colour) * 129) >> 8);
        // The result so far is the backdrop of the next layer, so the loop must follow the drawing
        // order. Rounding differences can add up over 16 layers, hence the tolerance of 2 below.
        expected = OverCovered(pm, expected, 1.0);
    }
    st.Paint();
    ExpectImage(st.bits, Image(8, 8, expected), 2, "stacked");
}

TEST(RenderLayers, PaintingAgainOverEarlierPaints)
{
    // A flush paints and clears; with existing pixels kept, later paints
    // composite over the result.
    Stage st(10, 4, true);
    CRender& r = *st.render;
    r.keepExistingPixels = 0;
    r.FillBackground(SRGB{.all = kWhite});
    FillRect(r, 0, 0, 6 * 16, 4 * 16, kRed);
    r.Paint();
    // Clear drops the scene just painted and resets the depth, while the pixels stay in the buffer
    // for the second paint.
    r.Clear();
    EXPECT_EQ(r.paintDepth, 0);
    r.keepExistingPixels = 1;
    FillRect(r, 4 * 16, 0, 10 * 16, 4 * 16, 0x800000ffu);
    r.Paint();
    Image expected(10, 4);
    // Columns 4 and 5 have half blue over the red of the first paint, about (127, 0, 128); columns
    // 6 to 9 have it over white, about (127, 127, 255).
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 10; ++x)
            expected.at(x, y) = x < 4 ? kRed : OverCovered(Argb(128, 0, 0, 128), x < 6 ? kRed : kWhite, 1.0);
    ExpectImage(st.bits, expected, 1, "again");
}

} // namespace render_layer_tests
