// Selection handles: device-pixel figures at every zoom and scale, skipped
// outside the bounds and while clipping, transforms left as they were.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "DrawTestSupport.h"
#include "Renderer/DrawHandles.h"
#include "Renderer/Render.h"
#include "Utility/Colors.h"

namespace {

using namespace drawtest;

// Smallest rectangle holding the pixels that differ from the white page. The starting values are
// inverted, so the first painted pixel replaces all four; if nothing was painted, x1 and y1 stay
// -1, which the last test uses as its sign of an empty page.
struct Box {
    int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;   // painted pixels, inclusive
};

// Scans the whole bitmap and widens the box at each non-white pixel. A figure's white interior is
// not counted, so only its coloured parts set the extent.
Box PaintedBox(const CBitBuffer& b)
{
    Box box;
    for (int32_t y = 0; y < b.height(); ++y)
        for (int32_t x = 0; x < b.width(); ++x)
            if (b.Pixel(x, y) != kWhite) {
                box.x0 = std::min(box.x0, x);
                box.y0 = std::min(box.y0, y);
                box.x1 = std::max(box.x1, x);
                box.y1 = std::max(box.y1, y);
            }
    return box;
}

// Draws each kind on a fresh page at pixel (30, 30) and compares the painted box with a range
// rather than exact edges, since the outline may round either way. For kind 1 the left edge must
// lie in 26..28 at scale 1 and in 22..25 at scale 2.
TEST(DrawHandles, KindsCoverTheirDevicePixelsAtScaleOneAndTwo)
{
    // Each figure's reach from the centre in device pixels per unit of
    // scale (the outline's half pixel rounds out to one), and the colour at
    // the centre.
    struct Case {
        int kind;
        int reach;          // half side plus the outline
        int reachBefore;    // for figures not centred (the cross)
        uint32_t centre;
    } cases[] = {
        {1, 3, 3, kBlack},
        {2, 3, 3, kBlack},
        {0x101, 4, 4, kWhite},
        {4, 4, 5, kWhite},
        {8, 6, 6, 0xffffff00u},
        {130, 3, 3, kBlack},
        {134, 4, 4, kWhite},
    };
    for (double scale : {1.0, 2.0}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "kind " << c.kind << " scale " << scale);
            Page page(60, 60, 1.0, false);
            // The draw object and its renderer each get the scale, so both must be set to the same
            // value before drawing.
            page.draw->SetScale(scale);
            page.draw->renderer->SetScale(scale);
            SPOINT at{30 * 20, 30 * 20};
            page.draw->DrawHandle(&at, c.kind, nullptr);
            // Pixels are read only after the flush, here and in the other tests that look at the
            // bitmap.
            page.Flush();
            WriteBuffer(page.bits, "handle-" + std::to_string(c.kind) + "-" + std::to_string(int(scale)));
            const Box box = PaintedBox(page.bits);
            const int s = static_cast<int>(scale);
            // The outline is one pixel times the scale: it reaches up to one
            // pixel beyond the figure's edge on either side.
            EXPECT_GE(box.x0, 30 - c.reachBefore * s - s);
            // Kind 4 gets no slack inwards: at scale 1 its box must start at 24 or 25, which pins
            // the longer reach on the left that sets it apart from the centred figures.
            EXPECT_LE(box.x0, 30 - c.reachBefore * s + (c.kind == 4 ? 0 : 1));
            EXPECT_LE(box.x1, 30 + c.reach * s + s);
            EXPECT_GE(box.x1, 30 + c.reach * s - s - 1);
            // The figure must start equally far above the centre as to the left of it, give or
            // take one pixel.
            EXPECT_LE(std::abs((box.y0 - 30) - (box.x0 - 30)), 1);
            // A white centre cannot be told from the bare page, so it is not checked for those
            // kinds.
            if (c.centre != kWhite) {
                EXPECT_EQ(page.bits.Pixel(30, 30), c.centre);
            }
            EXPECT_FALSE(RectIsEmpty(&page.draw->dirtyBounds));
        }
    }
}

TEST(DrawHandles, HollowSquareOutlineIsOnePixelTimesTheScale)
{
    // Walks from the centre to the right along row 30, so only the right side of the square is
    // crossed. The black pixels counted are then the outline's thickness: 1, 2 and 3 for the three
    // scales.
    for (int scale : {1, 2, 3}) {
        Page page(60, 60, 1.0, false);
        page.draw->SetScale(scale);
        page.draw->renderer->SetScale(scale);
        SPOINT at{30 * 20, 30 * 20};
        page.draw->DrawHandle(&at, 0x101, nullptr);
        page.Flush();
        int dark = 0;
        for (int32_t x = 30; x < 60; ++x)
            dark += page.bits.Pixel(x, 30) == kBlack;
        EXPECT_EQ(dark, scale) << scale;
    }
}

TEST(DrawHandles, OutsideTheBoundsOrWhileClippingNothingIsDrawn)
{
    {
        Page page(40, 40);
        // The page ends at 40 * 20 = 800 units, so 801 puts the centre a single unit past the
        // right edge. Part of the figure would still reach onto the page, yet the centre alone
        // decides and nothing may appear.
        SPOINT outside{40 * 20 + 1, 20 * 20};
        page.draw->DrawHandle(&outside, 1, nullptr);
        page.draw->DrawHandle2(&outside, kHandleTriangleDown, nullptr);
        page.Flush();
        EXPECT_EQ(Painted(page.bits), 0);
        EXPECT_TRUE(RectIsEmpty(&page.draw->dirtyBounds));
    }
    {
        Page page(40, 40);
        SPOINT inside{20 * 20, 20 * 20};
        // One handle is drawn while the clip is being defined and another while it is in force.
        // Neither may leave pixels or grow the dirty bounds.
        page.draw->DefineClip();
        page.draw->DrawHandle(&inside, 1, nullptr);
        page.draw->BeginClip();
        page.draw->DrawHandle(&inside, 2, nullptr);
        page.draw->EndClip();
        page.Flush();
        EXPECT_EQ(Painted(page.bits), 0);
        EXPECT_TRUE(RectIsEmpty(&page.draw->dirtyBounds));
    }
}

TEST(DrawHandles, TransformsAndHighlightColourAreAsBefore)
{
    Page page(40, 40, 2.0);
    // A skewed and shifted matrix, on top of a zoom of 2, makes a transform that is reset or only
    // roughly restored show up in the comparisons. The reference copies are taken after it is
    // applied.
    MATRIX skew{fixed1, fixed1 / 5, 0, fixed1, 30, 40};
    page.draw->ConcatGeom(&skew);
    const MATRIX view = page.draw->viewMatrix, line = page.draw->lineMatrix, geom = page.draw->geomMatrix;
    const MATRIX device = page.draw->renderer->deviceMatrix;
    // The default highlight colour is static and so shared by all drawing; a handle drawn with its
    // own colour must not leave that colour behind for later callers.
    const SRGB hilite = CDrawSelectionBits::s_DefaultHiliteColor;
    SRGB colour;
    colour.all = 0xff12ab34u;
    for (int kind : {1, 2, 4, 0x802, 130, 134, 136}) {
        SPOINT at{200, 200};
        page.draw->DrawHandle(&at, kind, &colour);
        EXPECT_TRUE(MatrixEqual(&page.draw->viewMatrix, &view)) << kind;
        EXPECT_TRUE(MatrixEqual(&page.draw->lineMatrix, &line)) << kind;
        EXPECT_TRUE(MatrixEqual(&page.draw->geomMatrix, &geom)) << kind;
        EXPECT_TRUE(MatrixEqual(&page.draw->renderer->deviceMatrix, &device)) << kind;
        EXPECT_EQ(CDrawSelectionBits::s_DefaultHiliteColor.all, hilite.all) << kind;
    }
    for (int style = 1; style <= 7; ++style) {
        SPOINT at{200, 200};
        page.draw->DrawHandle2(&at, static_cast<HandleStyle>(style), nullptr);
        EXPECT_TRUE(MatrixEqual(&page.draw->viewMatrix, &view)) << style;
    }
    page.Flush();
    // Without this check the test would also pass if every handle had been skipped.
    EXPECT_GT(Painted(page.bits), 0);
}

TEST(DrawHandles, HighlightRectWithoutKindColourIsGreyAtLeastThreePixelsWide)
{
    Page page(60, 60);
    // At 20 units per pixel the rectangle spans pixels 10 to 50. Column 30 down to row 29
    // therefore crosses the top edge only, and the count is that one line's width.
    SRECT r{200, 1000, 200, 1000};
    page.draw->DrawHighlightRect(&r, false, 2);
    page.Flush();
    WriteBuffer(page.bits, "highlight-grey");
    int grey = 0, exact = 0;
    for (int32_t y = 0; y < 30; ++y) {
        const uint32_t p = page.bits.Pixel(30, y);
        // Edge pixels may be blended with the white page, so only one needs the exact grey; the
        // others must merely have equal red, green and blue.
        exact += p == 0xff878787u;
        if (p != kWhite) {
            ++grey;
            EXPECT_EQ(R(p), G(p));
            EXPECT_EQ(G(p), B(p));
        }
    }
    EXPECT_GE(grey, 3);
    EXPECT_GE(exact, 1);
    EXPECT_EQ(CDrawSelectionBits::s_objectType, 0);
}

TEST(DrawHandles, CreateHandlePathMakesTheFigureInDocumentUnits)
{
    CDraw d;
    // The view maps 20 document units to one pixel. With size 3 and scale 2 the half side is 6
    // pixels, or 6 * 20 = 120 units, so the bounds run from 280 to 520 in x and start at 480 in y.
    MATRIX view{fixed1 / 20, 0, 0, fixed1 / 20, 0, 0};
    d.Concat(&view);
    d.SetScale(2.0);
    HandleDraw hd(&d, SRGB{{0, 0, 0, 255}});
    SPOINT at{400, 600};
    PATH path;
    SRECT bounds;
    ASSERT_TRUE(hd.createHandlePath(1, 3, &at, &path, &bounds));
    EXPECT_EQ(bounds.xmin, 400 - 6 * 20);
    EXPECT_EQ(bounds.xmax, 400 + 6 * 20);
    EXPECT_EQ(bounds.ymin, 600 - 6 * 20);
    // The path from the first figure is passed in again, so the count of 5 also shows that the
    // earlier points are not kept. The first point lies 120 units left of the centre, at its
    // height.
    ASSERT_TRUE(hd.createHandlePath(130, 3, &at, &path, &bounds));
    EXPECT_EQ(path.nPoints, 5);
    EXPECT_EQ(path.points[0].pt, (SPOINT{400 - 120, 600}));
    PATH untouched;
    // An unknown kind returns false and adds no points to the path.
    EXPECT_FALSE(hd.createHandlePath(7, 3, &at, &untouched, nullptr));
    EXPECT_EQ(untouched.nPoints, 0);
}

} // namespace

namespace {

// The dots of a primitive's control points: a disc of the radius in device
// pixels around the point, at any zoom, in the selection colour; nothing
// outside the bounds or without a renderer.
TEST(DrawHandles, FillCircleMakesADiscOfDevicePixels)
{
    const struct {
        double zoom;
        double x, y;   // pixels of the drawing space
    } cases[] = {{1.0, 30, 30}, {2.0, 15, 15}, {0.5, 60, 60}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "zoom " << c.zoom);
        Page page(60, 60, c.zoom, false);
        // The disc takes its colour from the fill of the outline style.
        page.draw->outlineStyle.fill.color.all = 0xff0000ffu;
        page.draw->FillCircle(c.x, c.y, 3.0);
        page.Flush();
        const Box box = PaintedBox(page.bits);
        EXPECT_GE(box.x0, 26);
        EXPECT_LE(box.x0, 28);
        EXPECT_GE(box.x1, 32);
        EXPECT_LE(box.x1, 34);
        EXPECT_EQ(box.y0, box.x0);
        EXPECT_EQ(page.bits.Pixel(30, 30), 0xff0000ffu);
        // A disc leaves the square's corners.
        EXPECT_EQ(page.bits.Pixel(box.x0, box.y0), kWhite);
        EXPECT_FALSE(RectIsEmpty(&page.draw->dirtyBounds));
    }
    Page outside(60, 60, 1.0, false);
    // The clip ends at 400 units, which is pixel 20, so a disc centred on pixel 30 with radius 3
    // lies wholly beyond it. The call after it passes a NaN coordinate, which must also draw
    // nothing.
    outside.draw->clipRect = SRECT{0, 400, 0, 400};
    outside.draw->FillCircle(30, 30, 3.0);
    outside.draw->FillCircle(std::nan(""), 1, 3.0);
    outside.Flush();
    EXPECT_EQ(PaintedBox(outside.bits).x1, -1);
}

} // namespace
