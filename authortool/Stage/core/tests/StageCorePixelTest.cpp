// The stage core's pixels: a display list built only through the calls the
// live stage makes (external shapes from the host's edges, a colour
// transform, a blend mode, a mask, a blur) painted at 128 × 128 against the
// renderer and the surface filters drawing the same input directly; and
// the regions a play step repaints.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <tuple>

#include "Geometry/Path.h"
#include "Renderer/Draw.h"
#include "Renderer/Render.h"
#include "StageCoreTestHost.h"
#include "playerengine/Bitmap.h"
#include "playerengine/Raster.h"

namespace {

using stagecoretest::DrawingViewFixture;
using stagecoretest::RectShape;
using stagecoretest::State;
using stagecoretest::WorstDifference;

constexpr int kSize = 128;
// Twips to device pixels, 16.16: about 1/20.
constexpr SFIXED kView = 3277;

SHAPE_FILL Solid(std::uint32_t argb)
{
    SHAPE_FILL f{};
    f.style = SHAPE_FILL::fillSolid;
    f.color.all = argb;
    return f;
}

void FillRect(CRender& r, const RectShape& s)
{
    PATH path;
    const SPOINT pts[5] = {{s.x0, s.y0}, {s.x1, s.y0}, {s.x1, s.y1}, {s.x0, s.y1}, {s.x0, s.y0}};
    for (const SPOINT& p : pts)
        PathAddPoint(&path, &p, 0, 0, 16);
    SHAPE_FILL fill = Solid(s.argb);
    r.AddPath(&path, nullptr, &fill, 1);
    PathFree(&path);
}

void SetView(CRender& r, ColorTransform* cx = nullptr)
{
    MATRIX view{kView, 0, 0, kView, 0, 0}, view4{kView * 4, 0, 0, kView * 4, 0, 0};
    r.SetTransform(&view, &view, &view4, cx);
}

class StageCorePixels : public DrawingViewFixture {
protected:
    void SetUp() override
    {
        SetUpDrawingView(kSize, kView);
    }
};

// Premultiplied source over destination, in doubles.
void Over(const CBitBuffer& top, SPOINT at, CBitBuffer& below)
{
    for (int y = 0; y < top.height(); ++y)
        for (int x = 0; x < top.width(); ++x) {
            const int dx = x + at.x, dy = y + at.y;
            if (dx < 0 || dy < 0 || dx >= below.width() || dy >= below.height())
                continue;
            const std::uint32_t s = top.Pixel(x, y), d = below.Pixel(dx, dy);
            const double k = 1.0 - (s >> 24) / 255.0;
            std::uint32_t out = 0;
            for (int shift = 0; shift < 32; shift += 8) {
                const double v = ((s >> shift) & 0xFF) + ((d >> shift) & 0xFF) * k;
                out |= static_cast<std::uint32_t>(std::min(255.0, std::round(v))) << shift;
            }
            below.Row(dy)[dx] = out;
        }
}

// A buffer of the test's size, white.
void White(CBitBuffer& bits)
{
    ASSERT_TRUE(bits.CreateBits(kSize, kSize));
    for (int y = 0; y < kSize; ++y)
        std::fill(bits.Row(y), bits.Row(y) + kSize, 0xFFFFFFFFu);
}

// `rect` painted into a buffer over `input` (device pixels), each filter
// applied in turn, the result laid over `below`.
void PaintFiltered(CBitBuffer& below, const RectShape& rect, SRECT input, std::vector<SurfaceFilter*> filters)
{
    CBitBuffer source;
    ASSERT_TRUE(source.CreateBits(input.xmax - input.xmin, input.ymax - input.ymin));
    {
        SPOINT origin{input.xmin, input.ymin};
        CRender r(&source, nullptr, &origin, 1, 1);
        r.keepExistingPixels = 1;
        SetView(r);
        FillRect(r, rect);
        r.Paint();
    }
    for (SurfaceFilter* filter : filters) {
        const SRECT out = filter->OutputRect(input, 1, 1);
        CBitBuffer next;
        ASSERT_TRUE(next.CreateBits(out.xmax - out.xmin, out.ymax - out.ymin));
        SBitmapCore from, to;
        from.format = to.format = SBitmapCore::format32;
        from.width = source.width(), from.height = source.height(), from.rowBytes = source.rowBytes();
        from.bits = source.LockBits(), from.bitsNotOwned = true;
        to.width = next.width(), to.height = next.height(), to.rowBytes = next.rowBytes();
        to.bits = next.LockBits(), to.bitsNotOwned = true;
        ASSERT_TRUE(filter->Apply(from, input, to, out));
        source.UnlockBits();
        next.UnlockBits();
        ASSERT_TRUE(source.CreateBits(next.width(), next.height()));
        for (int y = 0; y < next.height(); ++y)
            std::copy(next.Row(y), next.Row(y) + next.width(), source.Row(y));
        input = out;
    }
    Over(source, SPOINT{input.xmin, input.ymin}, below);
}

TEST_F(StageCorePixels, AListBuiltThroughTheCallsPaintsAsTheRendererAndFilters)
{
    const RectShape red{400, 400, 1600, 1600, 0xFFFF0000u};
    const RectShape blue{1000, 200, 2200, 1200, 0xFF0000FFu};
    const RectShape green{200, 1200, 1400, 2200, 0xFF40C040u};
    const RectShape mask{1400, 1400, 2000, 2000, 0xFF000000u};
    const RectShape yellow{1200, 1200, 2400, 2400, 0xFFFFFF00u};
    const RectShape black{400, 1800, 1000, 2400, 0xFF000000u};

    Shape(1, {red});
    const QXAtom half = Shape(2, {blue});
    ASSERT_EQ(Call(Root(), "ApplyColorTransform",
                   {half, Num(1), Num(1), Num(1), Num(0.5), Int(0), Int(0), Int(0), Int(0)}),
              0);
    const QXAtom multiplied = New("ZuzorArod.display.StageDisplayObject", {Int(30)});
    ASSERT_EQ(Call(Root(), "AddChildToParent", {multiplied, m_view, Int(-1)}), 0);
    Shape(3, {green}, multiplied);
    ASSERT_EQ(Call(multiplied, "ApplyBlendMode", {Int(2)}), 0);   // the document's multiply, less one
    const QXAtom maskShape = Shape(4, {mask});
    const QXAtom masked = Shape(5, {yellow});
    ASSERT_EQ(m_funcs.SetProperty(&m_handle, masked, "mask", maskShape), 0);
    const QXAtom blurred = Shape(6, {black});
    const QXAtom blur = New("kesto.filters.BlurFilter", {Num(4), Num(4), Int(1)});
    ASSERT_EQ(Call(Root(), "ApplyFilters", {blurred, New("Array", {blur})}), 0);
    Play();
    EXPECT_EQ(State().builds, 6);   // each shape asked once

    // The same through the renderer and the blur filter directly.
    CBitBuffer expected;
    White(expected);
    {
        CRender r(&expected, nullptr, nullptr, 1, 1);
        r.keepExistingPixels = 1;
        SetView(r);
        FillRect(r, red);
        ColorTransform halfAlpha;
        halfAlpha.Clear();
        halfAlpha.aa = 128;
        halfAlpha.CalcFlags();
        SetView(r, &halfAlpha);
        FillRect(r, blue);
        SetView(r);
        ASSERT_TRUE(r.BeginBlendLayer(blendMultiply));
        FillRect(r, green);
        r.EndBlendLayer();
        r.DefineClip();
        FillRect(r, mask);
        r.BeginClip();
        FillRect(r, yellow);
        r.EndClip();
        r.Paint();
    }
    // The black square (20..50 × 90..120 pixels) with a margin, blurred.
    BlurFilter filter(4, 4, 1);
    PaintFiltered(expected, black, SRECT{14, 56, 84, 126}, {&filter});

    int worst = 0, wx = 0, wy = 0;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
            for (int shift = 0; shift < 32; shift += 8) {
                const int d = std::abs(static_cast<int>((m_pixels.Pixel(x, y) >> shift) & 0xFF) -
                                       static_cast<int>((expected.Pixel(x, y) >> shift) & 0xFF));
                if (d > worst)
                    worst = d, wx = x, wy = y;
            }
    EXPECT_LE(worst, 2) << "at " << wx << ", " << wy << ": " << std::hex << m_pixels.Pixel(wx, wy) << " against "
                        << expected.Pixel(wx, wy);
    // Spot checks: the red square, the half blue over it, the masked yellow.
    EXPECT_EQ(m_pixels.Pixel(25, 50), 0xFFFF0000u);
    EXPECT_EQ(m_pixels.Pixel(85, 90), 0xFFFFFF00u);
    EXPECT_EQ(m_pixels.Pixel(115, 115), 0xFFFFFFFFu);   // yellow outside its mask
}

TEST_F(StageCorePixels, AnOpaqueBackgroundFillsTheContentsRectangleUnderThem)
{
    const RectShape red{400, 400, 800, 800, 0xFFFF0000u};
    const RectShape blue{1200, 1000, 1600, 1600, 0xFF0000FFu};
    const QXAtom group = New("ZuzorArod.display.StageDisplayObject", {Int(30)});
    ASSERT_EQ(Call(Root(), "AddChildToParent", {group, m_view, Int(-1)}), 0);
    Shape(1, {red}, group);
    Shape(2, {blue}, group);
    ASSERT_EQ(m_funcs.SetProperty(&m_handle, group, "opaqueBackground", Int(0x40C040)), 0);
    Play();

    CBitBuffer expected;
    White(expected);
    {
        CRender r(&expected, nullptr, nullptr, 1, 1);
        r.keepExistingPixels = 1;
        SetView(r);
        FillRect(r, {400, 400, 1600, 1600, 0xFF40C040u});
        FillRect(r, red);
        FillRect(r, blue);
        r.Paint();
    }
    EXPECT_LE(WorstDifference(m_pixels, expected), 2);
    EXPECT_EQ(m_pixels.Pixel(60, 30), 0xFF40C040u);   // between the squares

    // Taken away (null), the space between them shows the stage again.
    ASSERT_EQ(m_funcs.SetProperty(&m_handle, group, "opaqueBackground", stagecore::Heap::kNull), 0);
    Play();
    EXPECT_EQ(m_pixels.Pixel(60, 30), 0xFFFFFFFFu);
    EXPECT_EQ(m_pixels.Pixel(30, 30), 0xFFFF0000u);
}

TEST_F(StageCorePixels, SelectionHighlightsTheSnapMarkerAndDimmingDrawAsTheDrawingContextDoes)
{
    const RectShape grey{0, 0, 2400, 1000, 0xFF808080u};
    const RectShape red{400, 1400, 1200, 2000, 0xFFFF0000u};
    const RectShape blue{1600, 1400, 2200, 2200, 0xFF0000FFu};
    const QXAtom level = New("ZuzorArod.display.StageDisplayObject", {Int(30)});
    ASSERT_EQ(Call(Root(), "AddChildToParent", {level, m_view, Int(-1)}), 0);
    Shape(1, {grey}, level);
    ASSERT_EQ(Call(Root(), "ApplyInPlaceColorTranform", {level, stagecore::Heap::kTrue}), 0);
    // Selection belongs to the document objects' display objects.
    const QXAtom selected = New("ZuzorArod.display.StageDisplayObject", {Int(31)});
    const QXAtom given = New("ZuzorArod.display.StageDisplayObject", {Int(32)});
    for (const QXAtom object : {selected, given}) {
        ASSERT_EQ(Call(Root(), "AddChildToParent", {object, m_view, Int(-1)}), 0);
    }
    Shape(2, {red}, selected);
    Shape(3, {blue}, given);
    ASSERT_EQ(Call(selected, "Select", {stagecore::Heap::kTrue, Int(1)}), 0);
    // Bounds given: the highlight goes round them (pixels), not the shape.
    ASSERT_EQ(Call(given, "Select", {stagecore::Heap::kTrue, Int(1), Num(75), Num(65), Num(40), Num(50),
                                     stagecore::Heap::kFalse}),
              0);
    QXAtom select = 0;
    ASSERT_EQ(m_funcs.GetProperty(&m_handle, Root(), "selectContainer", &select), 0);
    ASSERT_EQ(Call(select, "DrawSnapPoint", {Num(30), Num(30), stagecore::Heap::kTrue, stagecore::Heap::kFalse}), 0);
    Play();

    CBitBuffer expected;
    White(expected);
    {
        CRender r(&expected, nullptr, nullptr, 1, 1);
        r.keepExistingPixels = 1;
        ColorTransform dim;
        dim.Clear();
        // The view's dimming of the levels around an edit: halfway to white.
        dim.ra = dim.ga = dim.ba = 128;
        dim.rb = dim.gb = dim.bb = 127;
        dim.CalcFlags();
        SetView(r, &dim);
        FillRect(r, grey);
        SetView(r);
        FillRect(r, red);
        FillRect(r, blue);
        r.Paint();
    }
    {
        CDrawBits draw(&expected, true, true);
        draw.renderer->keepExistingPixels = 1;
        const MATRIX twips{3277, 0, 0, 3277, 0, 0};
        draw.Concat(&twips);
        // Device pixels in twips: the red square covers 20..60 × 70..100,
        // the given bounds 75..115 × 65..115.
        const SRECT around{20 * 20, 60 * 20, 70 * 20, 100 * 20}, givenRect{75 * 20, 115 * 20, 65 * 20, 115 * 20};
        // Given bounds are framed in grey, as the renderer frames a
        // selected instance.
        draw.DrawHighlightRect(&around, true, 0);
        draw.DrawHighlightRect(&givenRect, false, 0);
        // A point that snapped: the large ring.
        SPOINT snap{30 * 20, 30 * 20};
        draw.DrawHandle(&snap, 2 | 0x200 | 0x400, nullptr);
        draw.DrawFlush();
    }
    EXPECT_LE(WorstDifference(m_pixels, expected), 2);
    EXPECT_EQ(m_pixels.Pixel(100, 10), 0xFFBFBFBFu);   // grey halfway to white
    EXPECT_NE(m_pixels.Pixel(20, 85), 0xFFFF0000u);    // the highlight on the red square's edge

    // Deselected, hidden and undimmed: the plain shapes, repainted where
    // the marks were.
    ASSERT_EQ(Call(selected, "Select", {stagecore::Heap::kFalse, Int(1)}), 0);
    ASSERT_EQ(m_funcs.SetProperty(&m_handle, given, "SelectionSpriteVisible", stagecore::Heap::kFalse), 0);
    ASSERT_EQ(Call(Root(), "ClearColorTransform", {level}), 0);
    ASSERT_EQ(Call(select, "DrawSnapPoint", {Num(30), Num(30), stagecore::Heap::kFalse, stagecore::Heap::kTrue}), 0);
    Play();
    EXPECT_EQ(m_pixels.Pixel(100, 10), 0xFF808080u);
    EXPECT_EQ(m_pixels.Pixel(20, 85), 0xFFFF0000u);
    EXPECT_EQ(m_pixels.Pixel(75, 90), 0xFFFFFFFFu);
    EXPECT_EQ(m_pixels.Pixel(90, 65), 0xFFFFFFFFu);
    EXPECT_EQ(m_pixels.Pixel(38, 30), 0xFF808080u);   // the marker's ring gone
}

// Selection bounds framed along a placement of their own (a turned group's
// keylines, an instance at a tween's in-between): the frame runs along the
// turned rectangle, as the drawing context draws it under that placement,
// not round its upright bounds; the marker kept in the parent's space goes
// with it. A matrix that is not finite or folds the plane is refused and
// leaves the frame as it was; without one the bounds are the object's own
// again.
TEST_F(StageCorePixels, ABoundsFramePlacedOnItsOwnRunsAlongTheTurnedRectangle)
{
    const QXAtom given = New("ZuzorArod.display.StageDisplayObject", {Int(40)});
    ASSERT_EQ(Call(Root(), "AddChildToParent", {given, m_view, Int(-1)}), 0);
    // 10..50 × 10..30 pixels in the frame's space, turned 30 degrees and
    // moved by (100, 60).
    const double c = std::cos(3.14159265358979 / 6), sn = std::sin(3.14159265358979 / 6);
    ASSERT_EQ(Call(given, "SelectionFrame", {Num(c), Num(sn), Num(-sn), Num(c), Num(100), Num(60)}), 0);
    ASSERT_EQ(Call(given, "Select", {stagecore::Heap::kTrue, Int(1), Num(10), Num(10), Num(40), Num(20),
                                     stagecore::Heap::kFalse}),
              0);
    ASSERT_EQ(Call(given, "DrawRegistrationCross", {Num(30), Num(20), stagecore::Heap::kTrue}), 0);
    Play();

    CBitBuffer expected;
    White(expected);
    {
        CDrawBits draw(&expected, true, true);
        draw.renderer->keepExistingPixels = 1;
        const MATRIX twips{3277, 0, 0, 3277, 0, 0};
        draw.Concat(&twips);
        const MATRIX frame{static_cast<SFIXED>(std::lround(c * 65536)), static_cast<SFIXED>(std::lround(sn * 65536)),
                           static_cast<SFIXED>(std::lround(-sn * 65536)), static_cast<SFIXED>(std::lround(c * 65536)),
                           100 * 20, 60 * 20};
        draw.Concat(&frame);
        const SRECT bounds{10 * 20, 50 * 20, 10 * 20, 30 * 20};
        draw.DrawHighlightRect(&bounds, false, 0);
        SPOINT cross{30 * 20, 20 * 20};
        draw.DrawHandle(&cross, 4, nullptr);
        draw.DrawFlush();
    }
    // Along the edges to a fraction of a pixel (the two sum the matrices
    // in their own orders).
    long off = 0;
    for (int32_t y = 0; y < expected.height(); ++y)
        for (int32_t x = 0; x < expected.width(); ++x) {
            const uint32_t p = m_pixels.Pixel(x, y), q = expected.Pixel(x, y);
            for (int shift = 0; shift < 32; shift += 8)
                if (std::abs(int((p >> shift) & 0xFF) - int((q >> shift) & 0xFF)) > 24) {
                    ++off;
                    break;
                }
        }
    EXPECT_LE(off, 4);
    EXPECT_NE(m_pixels.Pixel(121, 83) & 0xFFFFFFu, 0xFFFFFFu);   // the top edge's middle
    EXPECT_EQ(m_pixels.Pixel(95, 75), 0xFFFFFFFFu);              // the upright box's corner
    // The cross at (30, 20) of the frame's space: (115.6, 92.3) on the device.
    EXPECT_NE(m_pixels.Pixel(115, 92) & 0xFFFFFFu, 0xFFFFFFu);

    // Refused: the frame stays.
    EXPECT_NE(Call(given, "SelectionFrame", {Num(1), Num(2), Num(2), Num(4), Num(0), Num(0)}), 0);
    EXPECT_NE(Call(given, "SelectionFrame", {Num(std::nan("")), Num(0), Num(0), Num(1), Num(0), Num(0)}), 0);
    Play();
    EXPECT_NE(m_pixels.Pixel(121, 83) & 0xFFFFFFu, 0xFFFFFFu);

    // Taken away: the bounds lie in the object's own (unmoved) space.
    ASSERT_EQ(Call(given, "SelectionFrame", {}), 0);
    Play();
    EXPECT_EQ(m_pixels.Pixel(121, 83), 0xFFFFFFFFu);
    EXPECT_NE(m_pixels.Pixel(10, 20) & 0xFFFFFFu, 0xFFFFFFu);   // the left side of 10..50 × 10..30
}

// Overlapping selected objects: each frame lies right above its object, so
// an object painted later covers an earlier one's frame, as the drawing
// context frames each object after drawing it.
TEST_F(StageCorePixels, ALaterObjectCoversAnEarlierSelectedObjectsFrame)
{
    const RectShape red{400, 400, 1200, 1200, 0xFFFF0000u};     // pixels 20..60 × 20..60
    const RectShape blue{800, 800, 1800, 1800, 0xFF0000FFu};    // pixels 40..90 × 40..90
    const RectShape green{1400, 1400, 2200, 2200, 0xFF00FF00u}; // pixels 70..110 × 70..110, unselected
    std::vector<QXAtom> objects;
    for (const RectShape& s : {red, blue, green}) {
        const QXAtom object = New("ZuzorArod.display.StageDisplayObject", {Int(31 + int(objects.size()))});
        ASSERT_EQ(Call(Root(), "AddChildToParent", {object, m_view, Int(-1)}), 0);
        Shape(2 + int(objects.size()), {s}, object);
        objects.push_back(object);
    }
    for (int i = 0; i < 2; ++i) {
        ASSERT_EQ(Call(objects[i], "Select", {stagecore::Heap::kTrue, Int(1)}), 0);
    }
    Play();

    CBitBuffer expected;
    White(expected);
    {
        CDrawBits draw(&expected, true, true);
        draw.renderer->keepExistingPixels = 1;
        const MATRIX twips{3277, 0, 0, 3277, 0, 0};
        draw.Concat(&twips);
        for (const RectShape& s : {red, blue, green}) {
            SetView(*draw.renderer);
            FillRect(*draw.renderer, s);
            if (s.argb != green.argb) {
                const SRECT frame{s.x0, s.x1, s.y0, s.y1};
                draw.DrawHighlightRect(&frame, true, 0);
            }
        }
        draw.DrawFlush();
    }
    EXPECT_LE(WorstDifference(m_pixels, expected), 2);
    EXPECT_EQ(m_pixels.Pixel(60, 50), 0xFF0000FFu);   // the red frame under the blue square
    EXPECT_NE(m_pixels.Pixel(40, 50), 0xFFFF0000u);   // the blue frame over the red square
    EXPECT_EQ(m_pixels.Pixel(90, 80), 0xFF00FF00u);   // the blue frame under the green square
    EXPECT_NE(m_pixels.Pixel(75, 40), 0xFFFFFFFFu);   // framed where nothing covers it

    // One selected again: repainted in the same order.
    ASSERT_EQ(Call(objects[0], "Select", {stagecore::Heap::kFalse, Int(1)}), 0);
    ASSERT_EQ(Call(objects[0], "Select", {stagecore::Heap::kTrue, Int(1)}), 0);
    Play();
    EXPECT_LE(WorstDifference(m_pixels, expected), 2);
}

// A drag: the highlight goes round the bounds the drag began with and
// follows the object; a copy drag outlines the original's place as well;
// the end of the drag gives the plain highlight back.
TEST_F(StageCorePixels, ADraggedObjectsHighlightFollowsItAndACopyDragMarksTheOriginal)
{
    const RectShape red{400, 1400, 1200, 2000, 0xFFFF0000u};   // pixels 20..60 × 70..100
    const QXAtom object = New("ZuzorArod.display.StageDisplayObject", {Int(31)});
    ASSERT_EQ(Call(Root(), "AddChildToParent", {object, m_view, Int(-1)}), 0);
    Shape(2, {red}, object);
    ASSERT_EQ(Call(object, "Select", {stagecore::Heap::kTrue, Int(1)}), 0);
    // The drag's bounds, a little larger than the square.
    ASSERT_EQ(Call(object, "InDrag", {stagecore::Heap::kTrue, stagecore::Heap::kFalse, Num(15), Num(65), Num(50),
                                      Num(40)}),
              0);
    ASSERT_EQ(Call(object, "Transform", {Num(1), Num(0), Num(0), Num(1), Num(40), Num(0)}), 0);
    Play();
    auto expect = [&](std::vector<SRECT> highlights) {
        CBitBuffer expected;
        White(expected);
        {
            CRender r(&expected, nullptr, nullptr, 1, 1);
            r.keepExistingPixels = 1;
            SetView(r);
            FillRect(r, {red.x0 + 800, red.y0, red.x1 + 800, red.y1, red.argb});
            r.Paint();
        }
        CDrawBits draw(&expected, true, true);
        draw.renderer->keepExistingPixels = 1;
        const MATRIX twips{3277, 0, 0, 3277, 0, 0};
        draw.Concat(&twips);
        for (const SRECT& h : highlights) {
            const SRECT inTwips{h.xmin * 20, h.xmax * 20, h.ymin * 20, h.ymax * 20};
            draw.DrawHighlightRect(&inTwips, true, 0);
        }
        draw.DrawFlush();
        EXPECT_LE(WorstDifference(m_pixels, expected), 2);
    };
    {
        SCOPED_TRACE("moved");
        expect({SRECT{55, 105, 65, 105}});
    }
    EXPECT_EQ(m_pixels.Pixel(15, 80), 0xFFFFFFFFu);   // nothing left where it began

    ASSERT_EQ(Call(object, "InDragCopy", {stagecore::Heap::kTrue}), 0);
    Play();
    {
        SCOPED_TRACE("copied");
        expect({SRECT{55, 105, 65, 105}, SRECT{15, 65, 65, 105}});
    }
    EXPECT_NE(m_pixels.Pixel(15, 80), 0xFFFFFFFFu);

    // The drag ends (a copy ends with it): the highlight hugs the square.
    ASSERT_EQ(Call(object, "InDrag", {stagecore::Heap::kFalse}), 0);
    Play();
    {
        SCOPED_TRACE("ended");
        expect({SRECT{60, 100, 70, 100}});
    }
    EXPECT_EQ(m_pixels.Pixel(15, 80), 0xFFFFFFFFu);
    ASSERT_EQ(Call(object, "InDragCopy", {stagecore::Heap::kTrue}), 0);   // outside a drag: nothing
    Play();
    EXPECT_EQ(m_pixels.Pixel(15, 80), 0xFFFFFFFFu);
}

// A tab-order label: the number in a bordered box with its corner at the
// point given (pixels in the parent's space), drawn over the objects; gone
// again with 0, with its object hidden, or when the object is reused.
TEST_F(StageCorePixels, ATabOrderLabelShowsItsNumberAtItsCornerUntilTakenAway)
{
    const RectShape grey{0, 0, 1200, 1200, 0xFF808080u};
    const QXAtom clip = New("ZuzorArod.display.StageDisplayObject", {Int(40)});
    ASSERT_EQ(Call(Root(), "AddChildToParent", {clip, m_view, Int(-1)}), 0);
    Shape(4, {grey}, clip);
    ASSERT_EQ(Call(clip, "tabOrder", {Int(12), Num(10), Num(10)}), 0);
    Play();
    auto dark = [&](int x, int y) { return (m_pixels.Pixel(x, y) & 0xFFu) < 0x40u; };
    auto white = [&](int x, int y) { return m_pixels.Pixel(x, y) == 0xFFFFFFFFu; };
    // The box: 10..26 × 10..23, its border one pixel; "1" lights its right
    // bars (x 16), "2" its top (y 13) and middle (y 16) bars from x 19.
    struct Probe {
        int x, y;
        bool dark;
    };
    const Probe probes[] = {{10, 15, true}, {25, 22, true}, {11, 11, false}, {16, 14, true}, {16, 19, true},
                            {13, 14, false}, {20, 13, true}, {20, 16, true}, {19, 14, false}, {24, 19, false}};
    for (const Probe& probe : probes) {
        SCOPED_TRACE(testing::Message() << probe.x << "," << probe.y);
        if (probe.dark) {
            EXPECT_TRUE(dark(probe.x, probe.y)) << std::hex << m_pixels.Pixel(probe.x, probe.y);
        } else {
            EXPECT_TRUE(white(probe.x, probe.y)) << std::hex << m_pixels.Pixel(probe.x, probe.y);
        }
    }
    EXPECT_EQ(m_pixels.Pixel(30, 30), 0xFF808080u) << "the object around it";

    // Hidden with its object, shown again, taken away with 0.
    ASSERT_EQ(m_funcs.SetProperty(&m_handle, clip, "visible", stagecore::Heap::kFalse), 0);
    Play();
    EXPECT_TRUE(white(10, 15));
    ASSERT_EQ(m_funcs.SetProperty(&m_handle, clip, "visible", stagecore::Heap::kTrue), 0);
    Play();
    EXPECT_TRUE(dark(10, 15));
    ASSERT_EQ(Call(clip, "tabOrder", {Int(0), Num(10), Num(10)}), 0);
    Play();
    EXPECT_EQ(m_pixels.Pixel(10, 15), 0xFF808080u);
    EXPECT_EQ(m_pixels.Pixel(16, 14), 0xFF808080u);

    // A reused display object shows no old label.
    ASSERT_EQ(Call(clip, "tabOrder", {Int(3), Num(40), Num(40)}), 0);
    Play();
    EXPECT_TRUE(dark(40, 45));
    ASSERT_EQ(Call(clip, "Reinitialize", {Int(41)}), 0);
    Play();
    EXPECT_EQ(m_pixels.Pixel(40, 45), 0xFF808080u);
}

// With decorations over it (a marker here), the page is still painted once:
// its antialiased edges are as dark as without them.
TEST_F(StageCorePixels, APageUnderDecorationsPaintsItsEdgesOnce)
{
    const RectShape grey{0, 0, 810, 810, 0xFF808080u};   // its right and bottom edges half cover a pixel
    const QXAtom object = New("ZuzorArod.display.StageDisplayObject", {Int(70)});
    ASSERT_EQ(Call(Root(), "AddChildToParent", {object, m_view, Int(-1)}), 0);
    const QXAtom content = Shape(7, {grey}, object);
    ASSERT_EQ(m_funcs.SetProperty(&m_handle, object, "content", content), 0);
    ASSERT_EQ(Call(object, "DrawCenterOfRotation", {Num(70), Num(70)}), 0);
    Play();
    CBitBuffer expected;
    White(expected);
    {
        CRender r(&expected, nullptr, nullptr, 1, 1);
        r.keepExistingPixels = 1;
        SetView(r);
        FillRect(r, grey);
        r.Paint();
    }
    ASSERT_NE(expected.Pixel(40, 20), 0xFF808080u);
    ASSERT_NE(expected.Pixel(40, 20), 0xFFFFFFFFu);
    int worst = 0;
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 50; ++x)
            for (int shift = 0; shift < 32; shift += 8)
                worst = std::max(worst, std::abs(static_cast<int>((m_pixels.Pixel(x, y) >> shift) & 0xFF) -
                                                 static_cast<int>((expected.Pixel(x, y) >> shift) & 0xFF)));
    EXPECT_LE(worst, 2) << std::hex << m_pixels.Pixel(40, 20) << " " << expected.Pixel(40, 20);
}

// A filtered node with a colour transform takes the transform once, as an
// unfiltered one does: the middle of a blurred square halved in red is the
// middle of the same square unfiltered.
TEST_F(StageCorePixels, AFilteredNodesColourTransformAppliesOnce)
{
    const RectShape plain{200, 200, 1200, 1200, 0xFFFF8040u};
    const RectShape blurred{1400, 200, 2400, 1200, 0xFFFF8040u};
    const QXAtom a = Shape(1, {plain});
    const QXAtom b = Shape(2, {blurred});
    for (QXAtom node : {a, b}) {
        ASSERT_EQ(Call(Root(), "ApplyColorTransform",
                       {node, Num(0.5), Num(1), Num(1), Num(1), Int(0), Int(0), Int(0), Int(0)}),
                  0);
    }
    const QXAtom blur = New("kesto.filters.BlurFilter", {Num(2), Num(2), Int(1)});
    ASSERT_EQ(Call(Root(), "ApplyFilters", {b, New("Array", {blur})}), 0);
    Play();
    ASSERT_EQ(m_pixels.Pixel(35, 35), 0xFF7F8040u) << std::hex << m_pixels.Pixel(35, 35);
    EXPECT_EQ(m_pixels.Pixel(95, 35), m_pixels.Pixel(35, 35)) << std::hex << m_pixels.Pixel(95, 35);
}

// A glow round a square on a level dimmed around an edit fades with the
// level, as the renderer fades the filtered bitmap it draws under the
// level's colour transform: each pixel of the dimmed square and its glow is
// that of the same glow undimmed taken halfway to white.
TEST_F(StageCorePixels, AColourTransformOverAFilteredNodeAppliesToWhatItsFiltersMake)
{
    const RectShape dimmedSquare{400, 400, 800, 800, 0xFF2040C0u};
    const RectShape plainSquare{1600, 400, 2000, 800, 0xFF2040C0u};
    const QXAtom level = New("ZuzorArod.display.StageDisplayObject", {Int(40)});
    ASSERT_EQ(Call(Root(), "AddChildToParent", {level, m_view, Int(-1)}), 0);
    const QXAtom dimmed = Shape(41, {dimmedSquare}, level);
    const QXAtom plain = Shape(42, {plainSquare});
    for (const QXAtom shape : {dimmed, plain}) {
        const QXAtom glow = New("kesto.filters.GlowFilter", {Int(0xFF0000), Num(1), Num(6), Num(6), Num(1), Int(1),
                                                             stagecore::Heap::kFalse, stagecore::Heap::kFalse});
        ASSERT_EQ(Call(Root(), "ApplyFilters", {shape, New("Array", {glow})}), 0);
    }
    ASSERT_EQ(Call(Root(), "ApplyInPlaceColorTranform", {level, stagecore::Heap::kTrue}), 0);
    Play();
    int worst = 0;
    bool glowShows = false;
    for (int y = 10; y < 50; ++y)
        for (int x = 10; x < 50; ++x) {
            const std::uint32_t d = m_pixels.Pixel(x, y), u = m_pixels.Pixel(x + 60, y);
            for (int shift = 0; shift < 24; shift += 8) {
                const int faded = ((static_cast<int>((u >> shift) & 0xFF) * 128) >> 8) + 127;
                worst = std::max(worst, std::abs(static_cast<int>((d >> shift) & 0xFF) - faded));
            }
            // Outside the square, the glow's red.
            glowShows = glowShows || ((x < 20 || x >= 40) && (u & 0xFF) < 0xC0);
        }
    EXPECT_TRUE(glowShows);
    EXPECT_LE(worst, 2);
}

// Painting for a host that lays its own under-layer first, on a
// transparent background: the partly covered pixels of the edges blend with
// that layer exactly as the renderer blends them drawing it all in one pass.
TEST_F(StageCorePixels, OverTheHostsUnderLayerEdgesBlendAsTheRendererBlendsThem)
{
    const RectShape black{210, 210, 810, 1610, 0xFF000000u};   // edges half over pixels
    const RectShape blue{610, 410, 2010, 1010, 0xFF0000FFu};
    Shape(1, {black});
    const QXAtom half = Shape(2, {blue});
    ASSERT_EQ(Call(Root(), "ApplyColorTransform",
                   {half, Num(1), Num(1), Num(1), Num(0.5), Int(0), Int(0), Int(0), Int(0)}),
              0);
    using SetTransparent = bool (*)(QXP*, std::int32_t);
    ASSERT_TRUE(Slot<SetTransparent>(kQXP_SetTransparentBackground)(&m_handle, 1));
    Play();
    // The host's under-layer: white paper on a grey pasteboard.
    auto underLayer = [](CBitBuffer& bits) {
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x)
                bits.Row(y)[x] = x < 70 ? 0xFFFFFFFFu : 0xFFB3B3B3u;
    };
    underLayer(m_pixels);
    Slot<qxp::DrawRect>(kQXP_DrawRect)(&m_handle, 0, 0, kSize, kSize);

    // The renderer drawing the paper, the pasteboard and the shapes in one
    // pass, the first two on whole pixels.
    CBitBuffer expected;
    ASSERT_TRUE(expected.CreateBits(kSize, kSize));
    {
        CRender r(&expected, nullptr, nullptr, 1, 1);
        MATRIX pixels{fixed1, 0, 0, fixed1, 0, 0}, pixels4{fixed1 * 4, 0, 0, fixed1 * 4, 0, 0};
        r.SetTransform(&pixels, &pixels, &pixels4, nullptr);
        FillRect(r, {0, 0, 70, kSize, 0xFFFFFFFFu});
        FillRect(r, {70, 0, kSize, kSize, 0xFFB3B3B3u});
        SetView(r);
        FillRect(r, black);
        ColorTransform halfAlpha;
        halfAlpha.Clear();
        halfAlpha.aa = 128;
        halfAlpha.CalcFlags();
        SetView(r, &halfAlpha);
        FillRect(r, blue);
        r.Paint();
    }
    const std::uint32_t edge = expected.Pixel(40, 30);
    ASSERT_NE(edge, 0xFF000000u);
    ASSERT_NE(edge, 0xFFFFFFFFu);
    int differing = 0, fx = -1, fy = -1;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
            if (m_pixels.Pixel(x, y) != expected.Pixel(x, y) && differing++ == 0)
                fx = x, fy = y;
    EXPECT_EQ(differing, 0) << "first at " << fx << ", " << fy << ": " << std::hex
                            << (fx < 0 ? 0u : m_pixels.Pixel(fx, fy)) << " against "
                            << (fx < 0 ? 0u : expected.Pixel(fx, fy));
}

// Markers over a display object (pixels of its parent's space) draw as the
// drawing context draws those handles; the cross goes when turned off, the
// centre with the selection. The other answers of a display object: its
// content sprite, its content's bounds, filters on what holds it.
TEST_F(StageCorePixels, MarkersDrawAsTheDrawingContextsHandlesAndGoWithTheSelection)
{
    const RectShape grey{0, 0, 1600, 1600, 0xFF808080u};
    const QXAtom holder = New("ZuzorArod.display.StageDisplayObject", {Int(60)});
    ASSERT_EQ(Call(Root(), "AddChildToParent", {holder, m_view, Int(-1)}), 0);
    const QXAtom object = New("ZuzorArod.display.StageDisplayObject", {Int(61)});
    ASSERT_EQ(Call(Root(), "AddChildToParent", {object, holder, Int(-1)}), 0);
    const QXAtom content = Shape(7, {grey}, object);
    ASSERT_EQ(m_funcs.SetProperty(&m_handle, object, "content", content), 0);
    ASSERT_EQ(Call(object, "DrawCenterOfRotation", {Num(20), Num(20)}), 0);
    ASSERT_EQ(Call(object, "DrawRegistrationCross", {Num(60), Num(60), stagecore::Heap::kTrue}), 0);
    Play();
    CBitBuffer expected;
    White(expected);
    {
        CRender r(&expected, nullptr, nullptr, 1, 1);
        r.keepExistingPixels = 1;
        SetView(r);
        FillRect(r, grey);
        r.Paint();
    }
    {
        CDrawBits draw(&expected, true, true);
        draw.renderer->keepExistingPixels = 1;
        const MATRIX twips{3277, 0, 0, 3277, 0, 0};
        draw.Concat(&twips);
        SPOINT centre{20 * 20, 20 * 20}, cross{60 * 20, 60 * 20};
        draw.DrawHandle(&centre, 134, nullptr);
        draw.DrawHandle(&cross, 4, nullptr);
        draw.DrawFlush();
    }
    EXPECT_LE(WorstDifference(m_pixels, expected), 2);
    // Whether anything but the grey shows within eight pixels of a point.
    auto marked = [&](int cx, int cy) {
        for (int y = cy - 8; y <= cy + 8; ++y)
            for (int x = cx - 8; x <= cx + 8; ++x)
                if (m_pixels.Pixel(x, y) != 0xFF808080u)
                    return true;
        return false;
    };
    EXPECT_TRUE(marked(60, 60)) << "the cross shows";
    EXPECT_TRUE(marked(20, 20)) << "the centre shows";

    ASSERT_EQ(Call(object, "DrawRegistrationCross", {Num(60), Num(60), stagecore::Heap::kFalse}), 0);
    Play();
    EXPECT_FALSE(marked(60, 60)) << "and goes";
    EXPECT_TRUE(marked(20, 20));
    ASSERT_EQ(Call(object, "Select", {stagecore::Heap::kTrue, Int(1)}), 0);
    ASSERT_EQ(Call(object, "Select", {stagecore::Heap::kFalse, Int(1)}), 0);
    Play();
    EXPECT_FALSE(marked(20, 20)) << "the centre went with the selection";
    // So it does when the selection is no longer shown: a deselected
    // instance hides its selection sprite. An object never selected (a
    // bitmap showing its centre) keeps its markers with its sprite hidden.
    ASSERT_EQ(Call(object, "Select", {stagecore::Heap::kTrue, Int(1)}), 0);
    ASSERT_EQ(Call(object, "DrawCenterOfRotation", {Num(20), Num(20)}), 0);
    Play();
    EXPECT_TRUE(marked(20, 20));
    ASSERT_EQ(m_funcs.SetProperty(&m_handle, object, "SelectionSpriteVisible", stagecore::Heap::kFalse), 0);
    Play();
    EXPECT_FALSE(marked(20, 20)) << "the centre went with the hidden selection";
    ASSERT_EQ(Call(object, "Select", {stagecore::Heap::kFalse, Int(1)}), 0);
    ASSERT_EQ(Call(object, "DrawCenterOfRotation", {Num(20), Num(20)}), 0);
    Play();
    EXPECT_TRUE(marked(20, 20)) << "unselected, hidden sprite";
    ASSERT_EQ(Call(object, "Select", {stagecore::Heap::kTrue, Int(1)}), 0);
    ASSERT_EQ(Call(object, "Select", {stagecore::Heap::kFalse, Int(1)}), 0);
    ASSERT_EQ(m_funcs.SetProperty(&m_handle, object, "SelectionSpriteVisible", stagecore::Heap::kTrue), 0);
    Play();
    EXPECT_FALSE(marked(20, 20));

    // The 3D axes from the origin: x red, y green, z blue; gone with the
    // selection too.
    ASSERT_EQ(Call(object, "Select", {stagecore::Heap::kTrue, Int(1)}), 0);
    ASSERT_EQ(Call(object, "draw3DAxis", {Num(40), Num(40), Num(70), Num(40), Num(40), Num(10), Num(20), Num(60)}), 0);
    Play();
    EXPECT_EQ(m_pixels.Pixel(55, 40) & 0xFFFFFFu, 0xFF0000u);
    EXPECT_EQ(m_pixels.Pixel(40, 25) & 0xFFFFFFu, 0x00FF00u);
    EXPECT_NE(m_pixels.Pixel(30, 50), 0xFF808080u);
    ASSERT_EQ(Call(object, "Select", {stagecore::Heap::kFalse, Int(1)}), 0);
    Play();
    EXPECT_EQ(m_pixels.Pixel(55, 40), 0xFF808080u);
    EXPECT_EQ(m_pixels.Pixel(40, 25), 0xFF808080u);

    // An instance of an empty symbol: a ring and cross at its registration
    // point, moving with it, kept through a selection, gone when cleared.
    const QXAtom empty = New("ZuzorArod.display.StageDisplayObject", {Int(62)});
    ASSERT_EQ(Call(Root(), "AddChildToParent", {empty, m_view, Int(-1)}), 0);
    ASSERT_EQ(Call(empty, "TransformRaw", {Num(1), Num(0), Num(0), Num(1), Num(100), Num(95)}), 0);
    ASSERT_EQ(Call(empty, "DrawEmptySymbolGraphic", {}), 0);
    Play();
    auto drawnAt = [&](int cx, int cy) {
        for (int y = cy - 8; y <= cy + 8; ++y)
            for (int x = cx - 8; x <= cx + 8; ++x)
                if (m_pixels.Pixel(x, y) != 0xFFFFFFFFu)
                    return true;
        return false;
    };
    EXPECT_TRUE(drawnAt(100, 95));
    ASSERT_EQ(Call(empty, "Select", {stagecore::Heap::kTrue, Int(1)}), 0);
    ASSERT_EQ(Call(empty, "Select", {stagecore::Heap::kFalse, Int(1)}), 0);
    ASSERT_EQ(Call(empty, "TransformRaw", {Num(1), Num(0), Num(0), Num(1), Num(100), Num(115)}), 0);
    Play();
    EXPECT_FALSE(drawnAt(100, 95)) << "moved with its object";
    EXPECT_TRUE(drawnAt(100, 115));
    ASSERT_EQ(Call(empty, "ClearEmptySymbolGraphic", {}), 0);
    Play();
    EXPECT_FALSE(drawnAt(100, 115));
    // A text's editing border: a black line round its bounds, hidden and
    // shown again, also for every text inside an object.
    const QXAtom box = New("ZuzorArod.display.StageDisplayObject", {Int(64)});
    ASSERT_EQ(Call(Root(), "AddChildToParent", {box, m_view, Int(-1)}), 0);
    const QXAtom text = New("ZuzorArod.display.StageDisplayText", {Int(65)});
    ASSERT_EQ(Call(Root(), "AddChildToParent", {text, box, Int(-1)}), 0);
    ASSERT_EQ(Call(text, "DrawTextOutlineShape", {Num(90), Num(10), Num(30), Num(20)}), 0);
    Play();
    EXPECT_LT(m_pixels.Pixel(90, 20) & 0xFFu, 0x40u) << std::hex << m_pixels.Pixel(90, 20);
    EXPECT_LT(m_pixels.Pixel(105, 30) & 0xFFu, 0x40u);
    EXPECT_EQ(m_pixels.Pixel(105, 20), 0xFFFFFFFFu) << "inside";
    ASSERT_EQ(m_funcs.SetProperty(&m_handle, text, "ShowContainedTextOutlines", stagecore::Heap::kFalse), 0);
    Play();
    EXPECT_EQ(m_pixels.Pixel(90, 20), 0xFFFFFFFFu);
    ASSERT_EQ(Call(box, "ShowTheContainedTextOutlines", {box, stagecore::Heap::kTrue}), 0);
    Play();
    EXPECT_LT(m_pixels.Pixel(90, 20) & 0xFFu, 0x40u);
    // The border lies in the text's own space: it moves with the text.
    ASSERT_EQ(Call(text, "TransformRaw", {Num(1), Num(0), Num(0), Num(1), Num(10), Num(60)}), 0);
    Play();
    EXPECT_EQ(m_pixels.Pixel(90, 20), 0xFFFFFFFFu) << "moved with its text";
    EXPECT_LT(m_pixels.Pixel(100, 80) & 0xFFu, 0x40u) << std::hex << m_pixels.Pixel(100, 80);

    // A missing symbol's instance keeps its broken look until reused.
    ASSERT_EQ(Call(empty, "IsBrokenSymbol", {}), 0);
    ASSERT_EQ(Call(empty, "ClearEmptySymbolGraphic", {}), 0);
    Play();
    EXPECT_TRUE(drawnAt(100, 115));
    ASSERT_EQ(Call(empty, "Reinitialize", {Int(63)}), 0);
    Play();
    EXPECT_FALSE(drawnAt(100, 115));

    QXAtom answer = 0;
    ASSERT_EQ(m_funcs.GetProperty(&m_handle, object, "contentSprite", &answer), 0);
    EXPECT_EQ(answer, object);
    ASSERT_EQ(Call(object, "GetContentBounds", {}, &answer), 0);
    QXAtom right = 0;
    ASSERT_EQ(m_funcs.GetProperty(&m_handle, answer, "right", &right), 0);
    EXPECT_EQ(Core()->heap().ToNumber(right), 80.0);
    ASSERT_EQ(Call(object, "ContainingInstanceHasFilters", {}, &answer), 0);
    EXPECT_EQ(answer, stagecore::Heap::kFalse);
    const QXAtom blur = New("kesto.filters.BlurFilter", {Num(4), Num(4), Int(1)});
    ASSERT_EQ(Call(Root(), "ApplyFilters", {holder, New("Array", {blur})}), 0);
    ASSERT_EQ(Call(object, "ContainingInstanceHasFilters", {}, &answer), 0);
    EXPECT_EQ(answer, stagecore::Heap::kTrue);
    ASSERT_EQ(Call(object, "RemoveChildrenFromContentSprite", {}), 0);
    ASSERT_EQ(m_funcs.GetProperty(&m_handle, object, "numChildren", &answer), 0);
    EXPECT_EQ(Core()->heap().ToInteger(answer), 1) << "its content stays";
}

// A square turned 60 degrees about its left edge, seen in perspective from
// its top left corner: the far edge moves in and shrinks toward the
// vanishing point; with its transform cleared it paints flat at the origin.
TEST_F(StageCorePixels, ANodeTurnedInThreeDimensionsIsSeenInPerspective)
{
    const RectShape grey{0, 0, 800, 800, 0xFF808080u};
    const QXAtom clip = New("ZuzorArod.display.StageDisplayObject", {Int(50)});
    ASSERT_EQ(Call(Root(), "AddChildToParent", {clip, m_view, Int(-1)}), 0);
    Shape(5, {grey}, clip);
    ASSERT_EQ(Call(Root(), "SetStageVanishPoint", {Num(20), Num(20)}), 0);
    const double c = std::cos(M_PI / 3), s = std::sin(M_PI / 3);
    std::vector<QXAtom> turn = {clip};
    for (double v : {c, 0.0, s, 0.0, 0.0, 1.0, 0.0, 0.0, -s, 0.0, c, 0.0, 20.0, 20.0, 0.0, 1.0})
        turn.push_back(Num(v));
    ASSERT_EQ(Call(Root(), "Apply3DTransform", turn), 0);
    // A node in 3D inside it is seen through both placements: a red square
    // 10..20 px of the turned square's space, brought 10 px nearer in its
    // own, lies off the turned plane. Its point (15, 15) is (15, 15, -10) in
    // the plane's space, (36.2, 35, 8) turned: seen at 528.2 / 536.2 of its
    // distance from the vanishing point, x 35.9, y 34.8 (on the plane, flat,
    // it would be x 27.3, y 34.6).
    const QXAtom inner = New("ZuzorArod.display.StageDisplayObject", {Int(51)});
    ASSERT_EQ(Call(Root(), "AddChildToParent", {inner, clip, Int(-1)}), 0);
    Shape(6, {RectShape{200, 200, 400, 400, 0xFFFF0000u}}, inner);
    const auto pushed = [&](double depth) {
        std::vector<QXAtom> back = {inner};
        for (double v : {1.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, depth, 1.0})
            back.push_back(Num(v));
        return Call(Root(), "Apply3DTransform", back);
    };
    ASSERT_EQ(pushed(-10), 0);
    Play();
    EXPECT_EQ(m_pixels.Pixel(35, 34), 0xFFFF0000u) << "(15, 15) of the inner square: x 35.9, y 34.8";
    EXPECT_EQ(m_pixels.Pixel(27, 34), 0xFF808080u) << "not where it would lie flat on the plane";
    // It reaches from x 33.6 to 38.2 and from y 29.8 to 39.9.
    EXPECT_EQ(m_pixels.Pixel(32, 34), 0xFF808080u);
    EXPECT_EQ(m_pixels.Pixel(37, 31), 0xFFFF0000u);
    EXPECT_EQ(m_pixels.Pixel(35, 41), 0xFF808080u);
    // The far edge: depth 40 sin 60 = 34.6 px, seen at 528.2 / (528.2 +
    // 34.6) = 0.938 of its distance: x 38.8, from y 20 to 57.5.
    struct Case {
        int x, y;
        bool grey;
    };
    const Case cases[] = {{25, 40, true}, {37, 25, true}, {39, 30, false}, {21, 58, true},
                          {36, 58, false}, {30, 21, true}, {30, 18, false}, {18, 40, false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.x << "," << k.y);
        EXPECT_EQ(m_pixels.Pixel(k.x, k.y), k.grey ? 0xFF808080u : 0xFFFFFFFFu);
    }
    // Hit where it is seen, by shape and by bounds.
    auto hits = [&](double x, double y, bool shapeFlag) {
        QXAtom r = 0;
        EXPECT_EQ(Call(clip, "hitTestPoint", {Num(x), Num(y), Core()->heap().Bool(shapeFlag)}, &r), 0);
        return r == stagecore::Heap::kTrue;
    };
    for (const bool shapeFlag : {true, false}) {
        SCOPED_TRACE(shapeFlag);
        EXPECT_TRUE(hits(25, 40, shapeFlag));
        EXPECT_TRUE(hits(37.5, 30, shapeFlag));
        EXPECT_FALSE(hits(39.5, 30, shapeFlag)) << "flat, the square would reach x 40";
        EXPECT_FALSE(hits(36.5, 58.5, shapeFlag));
    }

    ASSERT_EQ(pushed(50), 0);
    ASSERT_EQ(Call(Root(), "ClearTransform", {clip}), 0);
    Play();
    EXPECT_EQ(m_pixels.Pixel(5, 5), 0xFF808080u) << "the square now lies flat at the origin";
    // The red square, now the outermost in 3D, is seen in perspective on its
    // own: 50 px back, 0.914 of its distance from the vanishing point.
    EXPECT_EQ(m_pixels.Pixel(15, 15), 0xFFFF0000u);
    EXPECT_EQ(m_pixels.Pixel(21, 15), 0xFF808080u);
    EXPECT_EQ(m_pixels.Pixel(39, 30), 0xFF808080u);
    EXPECT_EQ(m_pixels.Pixel(41, 30), 0xFFFFFFFFu);
    EXPECT_EQ(m_pixels.Pixel(30, 50), 0xFFFFFFFFu) << "repainted where the turned square was";
}

TEST_F(StageCorePixels, AScaleNineGridKeepsItsOuterColumnsAndRowsUnscaled)
{
    // A 40 × 40 pixel square with 10-pixel red and green stripes left and
    // right and a grid 10 pixels in; stretched, shrunk below its margins,
    // and painted plain when the grid is taken away. Expected: what lands
    // where, in twips, drawn directly.
    struct Case {
        double sx, sy;
        bool grid;
        std::vector<RectShape> expected;
    } cases[] = {
        {2, 1, true,
         {{0, 0, 1600, 800, 0xFF0000FFu}, {0, 0, 200, 800, 0xFFFF0000u}, {1400, 0, 1600, 800, 0xFF40C040u}}},
        {0.25, 1, true, {{0, 0, 100, 800, 0xFFFF0000u}, {100, 0, 200, 800, 0xFF40C040u}}},
        {2, 2, false,
         {{0, 0, 1600, 1600, 0xFF0000FFu}, {0, 0, 400, 1600, 0xFFFF0000u}, {1200, 0, 1600, 1600, 0xFF40C040u}}},
    };
    std::int64_t id = 40;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "scale " << c.sx << " × " << c.sy);
        const QXAtom object = New("ZuzorArod.display.StageDisplayObject", {Int(++id)});
        ASSERT_EQ(Call(Root(), "AddChildToParent", {object, m_view, Int(-1)}), 0);
        Shape(++id, {{0, 0, 800, 800, 0xFF0000FFu}, {0, 0, 200, 800, 0xFFFF0000u}, {600, 0, 800, 800, 0xFF40C040u}},
              object);
        ASSERT_EQ(Call(object, "ApplyScale9Grid", {stagecore::Heap::kTrue, Num(10), Num(10), Num(20), Num(20)}), 0);
        if (!c.grid) {
            ASSERT_EQ(Call(object, "ApplyScale9Grid", {stagecore::Heap::kFalse, Num(0), Num(0), Num(0), Num(0)}), 0);
        }
        ASSERT_EQ(Call(Root(), "ApplyTransform", {object, Num(c.sx), Num(0), Num(0), Num(c.sy), Num(0), Num(0)}), 0);
        Play();

        CBitBuffer expected;
        White(expected);
        {
            CRender r(&expected, nullptr, nullptr, 1, 1);
            r.keepExistingPixels = 1;
            SetView(r);
            for (const RectShape& rect : c.expected)
                FillRect(r, rect);
            r.Paint();
        }
        EXPECT_LE(WorstDifference(m_pixels, expected), 2);
        ASSERT_EQ(Call(Root(), "RemoveFromParent", {object}), 0);
    }
}

TEST_F(StageCorePixels, TheScriptFiltersOfEveryKindAndNestedOnesPaintAsTheSurfaceFilters)
{
    // A square at 40..80 pixels; each row's filter object (as the effects
    // make them) against the surface filter it stands for.
    const RectShape square{800, 800, 1600, 1600, 0xFFC04020u};
    const SRECT input{34, 86, 34, 86};   // the square, six pixels round
    GradColorRamp ramp{};
    ramp.count = 2;
    ramp.ratio[0] = 0, ramp.ratio[1] = 255;
    ramp.color[0].all = 0x00FFFFFFu, ramp.color[1].all = 0xFF0000FFu;
    ColorMatrixFilter swap;
    const float swapped[20] = {0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0};
    std::copy(swapped, swapped + 20, swap.matrix);
    swap.GenerateOptimizedMatrix();
    BevelFilter bevel(0xFFFFFFFFu, 0xFF000000u, 4, 4, 1, 45 * M_PI / 180.0, 4, 256, true, false, false, true);
    GradientGlowAndBevelFilter glow(ramp, 6, 6, 1, 45 * M_PI / 180.0, 0, 256, false, false, false, false, true);
    GradientGlowAndBevelFilter gradientBevel(ramp, 4, 4, 1, 45 * M_PI / 180.0, 4, 256, true, true, false, false, true);
    BlurFilter blur(4, 4, 1);

    auto numbers = [&](std::vector<double> values) {
        std::vector<QXAtom> atoms;
        for (double v : values)
            atoms.push_back(Num(v));
        return New("Array", atoms);
    };
    const QXAtom matrixObject = New("kesto.filters.ColorMatrixFilter",
                                    {numbers({0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0})});
    const QXAtom bevelObject = New("kesto.filters.BevelFilter", {Num(4), Num(45), Int(0xFFFFFF), Num(1), Int(0), Num(1),
                                                                 Num(4), Num(4), Num(1), Int(1), Str("inner"),
                                                                 stagecore::Heap::kFalse});
    auto gradientObject = [&](const char* cls, double blurs, double distance, const char* type) {
        return New(cls, {Num(distance), Num(45), numbers({0xFFFFFF, 0x0000FF}), numbers({0, 1}), numbers({0, 255}),
                         Num(blurs), Num(blurs), Num(1), Int(1), Str(type), stagecore::Heap::kFalse});
    };
    const QXAtom glowObject = gradientObject("kesto.filters.GradientGlowFilter", 6, 0, "outer");
    const QXAtom gradientBevelObject = gradientObject("kesto.filters.GradientBevelFilter", 4, 4, "inner");
    const QXAtom blurObject = New("kesto.filters.BlurFilter", {Num(4), Num(4), Int(1)});

    struct Case {
        const char* name;
        std::vector<QXAtom> objects;
        std::vector<SurfaceFilter*> filters;
    } cases[] = {
        {"colour matrix", {matrixObject}, {&swap}},
        {"bevel", {bevelObject}, {&bevel}},
        {"gradient glow", {glowObject}, {&glow}},
        {"gradient bevel", {gradientBevelObject}, {&gradientBevel}},
        {"two in turn", {matrixObject, blurObject}, {&swap, &blur}},
    };
    std::int64_t id = 60;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QXAtom shape = Shape(++id, {square});
        ASSERT_EQ(Call(Root(), "ApplyFilters", {shape, New("Array", c.objects)}), 0);
        Play();
        CBitBuffer expected;
        White(expected);
        PaintFiltered(expected, square, input, c.filters);
        EXPECT_LE(WorstDifference(m_pixels, expected), 2);
        ASSERT_EQ(Call(Root(), "RemoveFromParent", {shape}), 0);
    }

    // Nested: the colour matrix on a group whose child is blurred; the
    // blurred square is the group's input.
    const QXAtom group = New("ZuzorArod.display.StageDisplayObject", {Int(++id)});
    ASSERT_EQ(Call(Root(), "AddChildToParent", {group, m_view, Int(-1)}), 0);
    const QXAtom inner = Shape(++id, {square}, group);
    ASSERT_EQ(Call(Root(), "ApplyFilters", {inner, New("Array", {blurObject})}), 0);
    ASSERT_EQ(Call(Root(), "ApplyFilters", {group, New("Array", {matrixObject})}), 0);
    Play();
    CBitBuffer expected;
    White(expected);
    PaintFiltered(expected, square, input, {&blur, &swap});
    EXPECT_LE(WorstDifference(m_pixels, expected), 2);
    EXPECT_GT(m_pixels.Pixel(60, 60) & 0xFF, 0x80u);   // red and blue swapped: mostly blue
}

TEST_F(StageCorePixels, SmallRepaintsAmongManyChildrenMatchAWholePainting)
{
    // 144 small squares on a grid (enough for the node to index its
    // children), a large one under them and a blurred one among them; after
    // each change the buffer the play steps kept must equal a whole
    // painting of the same tree.
    Shape(1, {{0, 0, 2560, 2560, 0xFFE0E0E0u}});
    std::vector<QXAtom> squares;
    for (int i = 0; i < 144; ++i) {
        const SCOORD x = (i % 12) * 200 + 20, y = (i / 12) * 200 + 20;
        squares.push_back(Shape(100 + i, {{x, y, x + 120, y + 120, 0xFF000000u | static_cast<std::uint32_t>(i * 0x010203)}}));
    }
    const QXAtom blurred = Shape(2, {{1000, 1000, 1400, 1400, 0xFF0000FFu}});
    ASSERT_EQ(Call(Root(), "ApplyFilters", {blurred, New("Array", {New("kesto.filters.BlurFilter", {Num(4), Num(4), Int(1)})})}),
              0);
    Play();
    auto matchesWhole = [&] {
        CBitBuffer whole;
        EXPECT_TRUE(whole.CreateBits(kSize, kSize));
        stagecore::Player::Of(&m_handle)->Paint(whole, SRECT{0, kSize, 0, kSize});
        return WorstDifference(m_pixels, whole);
    };
    EXPECT_EQ(matchesWhole(), 0);

    // A square moves, one hides, one is added after the index was made,
    // the blurred one moves over others.
    ASSERT_EQ(Call(Root(), "ApplyTransform", {squares[13], Num(1), Num(0), Num(0), Num(1), Num(33), Num(21)}), 0);
    Play();
    EXPECT_EQ(matchesWhole(), 0);
    ASSERT_EQ(m_funcs.SetProperty(&m_handle, squares[100], "visible", stagecore::Heap::kFalse), 0);
    Shape(3, {{700, 1900, 1100, 2300, 0xFFFF8000u}});
    Play();
    EXPECT_EQ(matchesWhole(), 0);
    ASSERT_EQ(Call(Root(), "ApplyTransform", {blurred, Num(1), Num(0), Num(0), Num(1), Num(-40), Num(25)}), 0);
    Play();
    EXPECT_EQ(matchesWhole(), 0);
    EXPECT_EQ(m_pixels.Pixel(44, 84), 0xFFE0E0E0u);   // where the hidden square was
    EXPECT_EQ(m_pixels.Pixel(47, 35), 0xFF0D1A27u);   // the moved one
    EXPECT_EQ(m_pixels.Pixel(45, 105), 0xFFFF8000u);  // the added one
    EXPECT_NE(m_pixels.Pixel(104, 104), 0xFFE0E0E0u);  // one far from every change
}

// A node with many children keeps each child's reach and works out again
// only the changed children's: after each change its answers for small areas
// and the pixels equal those of working out every child's.
TEST_F(StageCorePixels, KeptChildReachesAnswerAndPaintAsWorkingOutEveryChild)
{
    using stagecore::Heap;
    stagecore::Player& core = *Core();
    Shape(1, {{0, 0, 2560, 2560, 0xFFE0E0E0u}});
    std::vector<QXAtom> squares;
    for (int i = 0; i < 144; ++i) {
        const SCOORD x = (i % 12) * 200 + 20, y = (i / 12) * 200 + 20;
        squares.push_back(Shape(100 + i, {{x, y, x + 120, y + 120, 0xFF000000u | static_cast<std::uint32_t>(i * 0x010203)}}));
    }
    // A group among them, with a shape of its own.
    const QXAtom group = New("ZuzorArod.display.StageDisplayObject", {Int(90)});
    ASSERT_EQ(Call(Root(), "AddChildToParent", {group, m_view, Int(-1)}), 0);
    const QXAtom inner = Shape(91, {{1500, 300, 1700, 500, 0xFF00A000u}}, group);
    Play();
    stagecore::Object& view = *core.heap().ObjectOf(m_view);
    const MATRIX m{kView, 0, 0, kView, 0, 0};
    auto answers = [&] {
        std::vector<std::vector<std::uint32_t>> all;
        for (int y = 0; y < kSize; y += 16)
            for (int x = 0; x < kSize; x += 16) {
                std::vector<std::uint32_t> out;
                EXPECT_TRUE(core.ChildrenReaching(view, m, SRECT{x, x + 16, y, y + 16}, out));
                all.push_back(out);
            }
        return all;
    };
    auto paintWhole = [&](CBitBuffer& bits) {
        EXPECT_TRUE(bits.CreateBits(kSize, kSize));
        core.Paint(bits, SRECT{0, kSize, 0, kSize});
    };
    auto move = [&](QXAtom o, double dx, double dy) {
        ASSERT_EQ(Call(Root(), "ApplyTransform", {o, Num(1), Num(0), Num(0), Num(1), Num(dx), Num(dy)}), 0);
    };
    auto filters = [&](QXAtom o, std::vector<QXAtom> list) {
        ASSERT_EQ(Call(Root(), "ApplyFilters", {o, New("Array", std::move(list))}), 0);
    };
    QXAtom added = 0;
    struct Change {
        const char* what;
        std::function<void()> apply;
    };
    const std::vector<Change> changes = {
        {"a square moved", [&] { move(squares[13], 33, 21); }},
        {"a square recoloured",
         [&] {
             ASSERT_EQ(Call(Root(), "ApplyColorTransform",
                            {squares[20], Num(1), Num(0), Num(0), Num(1), Int(0), Int(90), Int(0), Int(0)}),
                       0);
         }},
        {"a filter added", [&] { filters(squares[40], {New("kesto.filters.BlurFilter", {Num(4), Num(4), Int(1)})}); }},
        {"the filter taken off", [&] { filters(squares[40], {}); }},
        {"a child added", [&] { added = Shape(3, {{700, 1900, 1100, 2300, 0xFFFF8000u}}); }},
        {"the added child moved", [&] { move(added, -20, -30); }},
        {"a child removed", [&] { ASSERT_EQ(Call(Root(), "RemoveFromParent", {squares[50]}), 0); }},
        {"a child put back first, under the others",
         [&] { ASSERT_EQ(Call(Root(), "AddChildToParent", {squares[50], m_view, Int(0)}), 0); }},
        {"a square hidden", [&] { ASSERT_EQ(m_funcs.SetProperty(&m_handle, squares[60], "visible", Heap::kFalse), 0); }},
        {"the square shown again",
         [&] { ASSERT_EQ(m_funcs.SetProperty(&m_handle, squares[60], "visible", Heap::kTrue), 0); }},
        {"a square masks its neighbour",
         [&] { ASSERT_EQ(m_funcs.SetProperty(&m_handle, squares[70], "mask", squares[71]), 0); }},
        {"the neighbour moved under the mask", [&] { move(squares[70], 10, 0); }},
        {"a shape inside the group moved", [&] { move(inner, -40, 50); }},
        {"a shape added inside the group", [&] { Shape(4, {{100, 2200, 500, 2500, 0xFF8000FFu}}, group); }},
        {"the group moved", [&] { move(group, 7, 9); }},
        {"a square's drawing grows",
         [&] {
             State().shapes[105] = {{1020, 20, 1900, 900, 0xFF2050F0u}};
             ASSERT_EQ(Call(squares[5], "SetFlagsAndBounds",
                            {Int(0), Int(0), Num(0), Num(0), Num(0), Num(0), Heap::kFalse}),
                       0);
         }},
        {"the group selected", [&] { ASSERT_EQ(Call(group, "Select", {Heap::kTrue, Int(1)}), 0); }},
        {"the group deselected", [&] { ASSERT_EQ(Call(group, "Select", {Heap::kFalse, Int(1)}), 0); }},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        change.apply();
        const std::size_t before = core.ChildReachesWorkedOut();
        Play();
        const auto kept = answers();
        const std::size_t worked = core.ChildReachesWorkedOut() - before;
        CBitBuffer keptWhole;
        paintWhole(keptWhole);

        core.SetKeepsChildReaches(false);
        const std::size_t beforeEvery = core.ChildReachesWorkedOut();
        const auto every = answers();
        const std::size_t workedEvery = core.ChildReachesWorkedOut() - beforeEvery;
        CBitBuffer everyWhole;
        paintWhole(everyWhole);
        core.SetKeepsChildReaches(true);

        EXPECT_EQ(kept, every);
        EXPECT_EQ(WorstDifference(keptWhole, everyWhole), 0);
        EXPECT_EQ(WorstDifference(m_pixels, everyWhole), 0);   // what the play steps repainted
        EXPECT_LE(worked, 3u) << "only the changed children worked out again";
        EXPECT_GE(workedEvery, 140u);
    }
    EXPECT_EQ(m_pixels.Pixel(75, 30), 0xFF2050F0u);   // the grown drawing
}

// Each node keeps its matrix while its numbers stand: after each change
// of a placement (fractions of a pixel, turns, scales, a nested group, a
// matrix put back as it was) the pixels equal those of making every
// matrix at every call, and a painting with nothing changed makes none.
TEST_F(StageCorePixels, KeptNodeMatricesPaintAsMakingThemAtEveryCall)
{
    Shape(1, {{0, 0, 2560, 2560, 0xFFE0E0E0u}});
    std::vector<QXAtom> squares;
    for (int i = 0; i < 80; ++i) {
        const SCOORD x = (i % 10) * 240 + 20, y = (i / 10) * 300 + 20;
        squares.push_back(Shape(100 + i, {{x, y, x + 150, y + 170, 0xFF000000u | static_cast<std::uint32_t>(i * 0x030507)}}));
    }
    const QXAtom outer = New("ZuzorArod.display.StageDisplayObject", {Int(90)});
    ASSERT_EQ(Call(Root(), "AddChildToParent", {outer, m_view, Int(-1)}), 0);
    const QXAtom inner = New("ZuzorArod.display.StageDisplayObject", {Int(91)});
    ASSERT_EQ(Call(Root(), "AddChildToParent", {inner, outer, Int(-1)}), 0);
    const QXAtom deep = Shape(92, {{300, 300, 700, 600, 0xFF00A000u}}, inner);
    Play();
    stagecore::Player& core = *Core();
    auto place = [&](QXAtom o, double a, double b, double c, double d, double tx, double ty) {
        ASSERT_EQ(Call(Root(), "ApplyTransform", {o, Num(a), Num(b), Num(c), Num(d), Num(tx), Num(ty)}), 0);
    };
    auto paintWhole = [&](CBitBuffer& bits) {
        EXPECT_TRUE(bits.CreateBits(kSize, kSize));
        core.Paint(bits, SRECT{0, kSize, 0, kSize});
    };
    struct Change {
        const char* what;
        std::function<void()> apply;
    };
    const std::vector<Change> changes = {
        {"a square moved by a fraction of a pixel", [&] { place(squares[3], 1, 0, 0, 1, 10.35, 4.6); }},
        {"the square moved along x alone", [&] { place(squares[3], 1, 0, 0, 1, 52.3, 4.6); }},
        {"the square moved along y alone", [&] { place(squares[3], 1, 0, 0, 1, 52.3, -31.45); }},
        {"the square widened alone", [&] { place(squares[3], 1.5, 0, 0, 1, 52.3, -31.45); }},
        {"the square heightened alone", [&] { place(squares[3], 1.5, 0, 0, 0.6, 52.3, -31.45); }},
        {"the square skewed along x alone", [&] { place(squares[3], 1.5, 0.3, 0, 0.6, 52.3, -31.45); }},
        {"the square skewed along y alone", [&] { place(squares[3], 1.5, 0.3, -0.25, 0.6, 52.3, -31.45); }},
        {"a square turned", [&] { place(squares[12], 0.8, 0.6, -0.6, 0.8, 30, -5); }},
        {"a square scaled", [&] { place(squares[40], 1.37, 0, 0, 0.55, -12.25, 8); }},
        {"a square mirrored", [&] { place(squares[41], -1, 0, 0, 1, 300, 0); }},
        {"the nested group moved", [&] { place(inner, 1, 0, 0, 1, 17.5, 9.25); }},
        {"the outer group scaled and turned", [&] { place(outer, 0.9, 0.1, -0.1, 1.1, 3.75, -2.5); }},
        {"the deepest shape moved", [&] { place(deep, 1, 0, 0, 1, -6.05, 11.95); }},
        {"the turned square put back as it was", [&] { place(squares[12], 1, 0, 0, 1, 0, 0); }},
        {"the moved square put back", [&] { place(squares[3], 1, 0, 0, 1, 0, 0); }},
        {"the outer group put back", [&] { place(outer, 1, 0, 0, 1, 0, 0); }},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        change.apply();
        Play();
        CBitBuffer kept, again, made;
        paintWhole(kept);
        const std::size_t before = stagecore::NodeMatricesMade();
        paintWhole(again);
        const std::size_t madeKept = stagecore::NodeMatricesMade() - before;
        stagecore::SetKeepsNodeMatrices(false);
        const std::size_t beforeMade = stagecore::NodeMatricesMade();
        paintWhole(made);
        const std::size_t madeEvery = stagecore::NodeMatricesMade() - beforeMade;
        stagecore::SetKeepsNodeMatrices(true);

        EXPECT_EQ(WorstDifference(kept, made), 0);
        EXPECT_EQ(WorstDifference(again, made), 0);
        EXPECT_EQ(WorstDifference(m_pixels, made), 0);   // what the play step repainted
        EXPECT_EQ(madeKept, 0u) << "nothing changed: every matrix given from what was kept";
        EXPECT_GE(madeEvery, 80u);
    }
}

TEST_F(StageCorePixels, ACachedNodeKeepsItsPixelsWhileItMovesAndPaintsAnewWhenItChanges)
{
    const RectShape red{200, 200, 1000, 1000, 0xFFFF0000u};
    const RectShape blue{600, 600, 1400, 1400, 0xFF0000FFu};
    const QXAtom group = New("ZuzorArod.display.StageDisplayObject", {Int(80)});
    ASSERT_EQ(Call(Root(), "AddChildToParent", {group, m_view, Int(-1)}), 0);
    Shape(81, {red}, group);
    const QXAtom top = Shape(82, {blue}, group);
    ASSERT_EQ(m_funcs.SetProperty(&m_handle, group, "cacheAsBitmap", stagecore::Heap::kTrue), 0);
    stagecore::Player& core = *Core();
    auto expect = [&](double dx, double alpha) {
        CBitBuffer expected;
        White(expected);
        CRender r(&expected, nullptr, nullptr, 1, 1);
        r.keepExistingPixels = 1;
        const SCOORD shift = static_cast<SCOORD>(dx * 20);
        SetView(r);
        FillRect(r, {red.x0 + shift, red.y0, red.x1 + shift, red.y1, red.argb});
        ColorTransform cx;
        cx.Clear();
        cx.aa = static_cast<std::int16_t>(alpha * 256);
        cx.CalcFlags();
        SetView(r, &cx);
        FillRect(r, {blue.x0 + shift, blue.y0, blue.x1 + shift, blue.y1, blue.argb});
        r.Paint();
        return WorstDifference(m_pixels, expected);
    };
    Play();
    EXPECT_LE(expect(0, 1), 2);
    const std::size_t reused = core.bitmapsReused;

    // Moved by whole pixels: the same pixels laid at the new place.
    ASSERT_EQ(Call(Root(), "ApplyTransform", {group, Num(1), Num(0), Num(0), Num(1), Num(30), Num(0)}), 0);
    Play();
    EXPECT_LE(expect(30, 1), 2);
    EXPECT_GT(core.bitmapsReused, reused);

    // A child changes: painted again, not the old pixels.
    ASSERT_EQ(Call(Root(), "ApplyColorTransform",
                   {top, Num(1), Num(1), Num(1), Num(0.5), Int(0), Int(0), Int(0), Int(0)}),
              0);
    const std::size_t before = core.bitmapsReused;
    Play();
    EXPECT_LE(expect(30, 0.5), 2);
    EXPECT_EQ(core.bitmapsReused, before);
}

// A shape that asks where it is painted, in a group at 200 %: once the group
// is blurred it is told the quarter pixels of the group's copy (a hair finer
// than the view's, as the renderer's effect bitmap has them) and is built
// once for them, then kept through the next paintings; with the blur taken
// off it is built for the view's again. Cached as a bitmap, the same; and
// the view's again once the cached group masks another shape.
TEST_F(StageCorePixels, AShapeAskingWhereItIsPaintedIsBuiltForTheFilteredCopyItIsPaintedIn)
{
    m_host.entries[kQXA_BuildEdges] = QXSlotOf(&stagecoretest::BuildEdgesAskingPlacement);
    stagecoretest::Told() = stagecoretest::Placements{};
    QXMatrix camera{kView * 8.0, 0, 0, kView * 8.0, 0, 0};
    ASSERT_TRUE(Slot<qxp::SetCamera>(kQXP_SetCamera)(&m_handle, &camera));
    const QXAtom group = New("ZuzorArod.display.StageDisplayObject", {Int(90)});
    ASSERT_EQ(Call(Root(), "AddChildToParent", {group, m_view, Int(-1)}), 0);
    constexpr std::int64_t kInGroup = 91;
    Shape(kInGroup, {{100, 100, 900, 900, 0xFF2040C0u}}, group);
    stagecore::Player& core = *Core();
    // The builds of the shape in the group, and what the last was told.
    const auto& told = stagecoretest::Told();
    const auto builds = [&] { return std::count(told.ids.begin(), told.ids.end(), kInGroup); };
    const auto last = [&] {
        const auto at = std::find(told.ids.rbegin(), told.ids.rend(), kInGroup);
        return told.devices[static_cast<std::size_t>(told.ids.rend() - at - 1)];
    };
    const struct {
        const char* what;
        std::function<void()> change;
        bool inCopy;
    } steps[] = {
        {"plain", [] {}, false},
        {"blurred",
         [&] {
             const QXAtom blur = New("kesto.filters.BlurFilter", {Num(2), Num(2), Int(1)});
             ASSERT_EQ(Call(Root(), "ApplyFilters", {group, New("Array", {blur})}), 0);
         },
         true},
        {"the blur taken off", [&] { ASSERT_EQ(Call(Root(), "ApplyFilters", {group, New("Array", {})}), 0); }, false},
        {"cached as a bitmap",
         [&] { ASSERT_EQ(m_funcs.SetProperty(&m_handle, group, "cacheAsBitmap", stagecore::Heap::kTrue), 0); },
         true},
        {"made the mask of a square (nothing in a mask is copied)",
         [&] {
             const QXAtom square = Shape(92, {{0, 0, 1200, 1200, 0xFF808080u}});
             ASSERT_EQ(m_funcs.SetProperty(&m_handle, square, "mask", group), 0);
         },
         false},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        const auto before = builds();
        ASSERT_NO_FATAL_FAILURE(step.change());
        Play();
        ASSERT_EQ(builds(), before + 1) << "built once";
        const QXShapeMatrix device = last();
        EXPECT_EQ(device.a, 2 * kView) << "the view's pixels, as painted";
        EXPECT_EQ(device.inCopy, step.inCopy ? 1 : 0);
        if (step.inCopy) {
            // The view's quarter pixels are 4 x 6554 = 26216 a twip.
            EXPECT_EQ(device.copyA, 26218);
            EXPECT_EQ(device.copyD, 26218);
            EXPECT_EQ(device.copyB, 0);
            EXPECT_EQ(device.copyC, 0);
        }
        for (int again = 0; again < 2; ++again) {
            core.InvalidateAll();
            Play();
        }
        EXPECT_EQ(builds(), before + 1) << "kept through the next paintings";
    }
}

TEST_F(StageCorePixels, MovingOneChildRepaintsItsOldAndNewBoundsOnly)
{
    Shape(1, {{0, 0, 2400, 2400, 0xFF808080u}});
    const QXAtom moved = Shape(2, {{200, 200, 600, 600, 0xFFFF0000u}});
    Play();
    State().invalidations.clear();
    Play();
    EXPECT_TRUE(State().invalidations.empty());   // nothing changed: nothing repainted

    ASSERT_EQ(Call(Root(), "ApplyTransform", {moved, Num(1), Num(0), Num(0), Num(1), Num(40), Num(0)}), 0);
    Play();
    ASSERT_EQ(State().invalidations.size(), 1u);
    const SRECT r = State().invalidations[0];
    // The square spans pixels 10..30 before and 50..70 after; antialiasing
    // reaches two pixels further (the far edges end on a pixel).
    EXPECT_EQ(r.xmin, 8);
    EXPECT_EQ(r.xmax, 72);
    EXPECT_EQ(r.ymin, 8);
    EXPECT_EQ(r.ymax, 32);
    EXPECT_EQ(m_pixels.Pixel(20, 20), 0xFF808080u);
    EXPECT_EQ(m_pixels.Pixel(60, 20), 0xFFFF0000u);
}

// A shape whose host says where it changed (SetFlagsAndBounds' last four
// arguments) repaints that area alone, and a display object told the
// matrix it has repaints nothing; each time the play step's pixels are what
// a painting of the whole shows. The reference repaints the shape whole.
TEST_F(StageCorePixels, AShapeToldWhereItChangedRepaintsThatAreaAloneAsAWholePaintingShows)
{
    struct Case {
        const char* name;
        bool leaves;
        std::int64_t id;
    };
    for (const Case& c : {Case{"told where", true, 10}, Case{"the reference", false, 20}}) {
        SCOPED_TRACE(c.name);
        stagecore::SetLeavesUnchangedPixels(c.leaves);
        const QXAtom group = New("ZuzorArod.display.StageDisplayObject", {Int(c.id)});
        ASSERT_EQ(Call(Root(), "AddChildToParent", {group, m_view, Int(-1)}), 0);
        Shape(c.id + 1, {{0, 0, 2560, 2560, 0xFFE0E0E0u}}, group);
        const QXAtom drawing =
            Shape(c.id + 2, {{200, 200, 600, 600, 0xFFFF0000u}, {1200, 1200, 2000, 2000, 0xFF0000FFu}}, group);
        Play();
        State().invalidations.clear();
        auto paintsAsAWhole = [&] {
            CBitBuffer whole;
            ASSERT_TRUE(whole.CreateBits(kSize, kSize));
            Core()->Paint(whole, SRECT{0, kSize, 0, kSize});
            EXPECT_EQ(WorstDifference(m_pixels, whole), 0);
        };
        // Told the matrix it has, twice.
        for (int i = 0; i < 2; ++i)
            ASSERT_EQ(Call(Root(), "ApplyTransform", {drawing, Num(1), Num(0), Num(0), Num(1), Num(0), Num(0)}), 0);
        Play();
        EXPECT_EQ(State().invalidations.empty(), c.leaves);
        paintsAsAWhole();
        State().invalidations.clear();
        // The red square taken out of the drawing: it lay at pixels 10..30.
        State().shapes[c.id + 2] = {{1200, 1200, 2000, 2000, 0xFF0000FFu}};
        ASSERT_EQ(Call(drawing, "SetFlagsAndBounds",
                       {Int(0), Int(0), Num(10), Num(10), Num(90), Num(90), Int(1), Int(0), Int(0), Num(10), Num(10),
                        Num(20), Num(20)}),
                  0);
        Play();
        ASSERT_EQ(State().invalidations.size(), 1u);
        const SRECT r = State().invalidations[0];
        if (c.leaves) {
            // The area and the two pixels round it a shape's painting takes.
            EXPECT_EQ(r.xmin, 8);
            EXPECT_EQ(r.xmax, 32);
            EXPECT_EQ(r.ymin, 8);
            EXPECT_EQ(r.ymax, 32);
        } else {
            EXPECT_LE(r.xmin, 8);
            EXPECT_GE(r.xmax, 102);
            EXPECT_GE(r.ymax, 102);
        }
        EXPECT_EQ(m_pixels.Pixel(20, 20), 0xFFE0E0E0u);
        EXPECT_EQ(m_pixels.Pixel(80, 80), 0xFF0000FFu);
        paintsAsAWhole();
        // Out of the way of the next case.
        ASSERT_EQ(Call(m_view, "removeChild", {group}), 0);
        Play();
    }
    stagecore::SetLeavesUnchangedPixels(true);
}

// hitTestPoint answers for the shapes as painted (edges included) or, without
// the shape flag, for the bounds; hidden objects and masks up the tree, or
// around a child, leave points out.
TEST_F(StageCorePixels, HitTestPointFollowsShapesBoundsMasksAndVisibility)
{
    using stagecore::Heap;
    auto hits = [&](QXAtom object, double x, double y, bool shapeFlag) {
        QXAtom r = 0;
        EXPECT_EQ(Call(object, "hitTestPoint", {Num(x), Num(y), shapeFlag ? Heap::kTrue : Heap::kFalse}, &r), 0);
        return r == Heap::kTrue;
    };
    // A square of 20 × 20 pixels moved to (20, 10); an L of two bands.
    const QXAtom square = Shape(1, {{200, 200, 600, 600, 0xFFFF0000u}});
    ASSERT_EQ(Call(Root(), "ApplyTransform", {square, Num(1), Num(0), Num(0), Num(1), Num(10), Num(0)}), 0);
    const QXAtom ell = Shape(2, {{1200, 0, 1600, 200, 0xFF0000FFu}, {1200, 200, 1300, 400, 0xFF0000FFu}});
    // A clip in a clip: the outer mask (50..60)², the inner (50..70) × (50..55).
    const QXAtom outerMask = Shape(3, {{1000, 1000, 1200, 1200, 0xFF000000u}});
    const QXAtom innerMask = Shape(4, {{1000, 1000, 1400, 1100, 0xFF000000u}});
    const QXAtom outer = New("ZuzorArod.display.StageDisplayObject", {Int(30)});
    ASSERT_EQ(Call(Root(), "AddChildToParent", {outer, m_view, Int(-1)}), 0);
    const QXAtom inner = New("ZuzorArod.display.StageDisplayObject", {Int(31)});
    ASSERT_EQ(Call(Root(), "AddChildToParent", {inner, outer, Int(-1)}), 0);
    const QXAtom big = Shape(5, {{800, 800, 1600, 1600, 0xFF40C040u}}, inner);
    ASSERT_EQ(m_funcs.SetProperty(&m_handle, outer, "mask", outerMask), 0);
    ASSERT_EQ(m_funcs.SetProperty(&m_handle, inner, "mask", innerMask), 0);

    struct Case {
        const char* what;
        QXAtom object;
        double x, y;
        bool shapeFlag, hit;
    };
    const Case cases[] = {
        {"square inside", square, 30, 20, true, true},
        {"square top-left corner", square, 20, 10, true, true},
        {"square bottom-right corner", square, 40, 30, true, true},
        {"square on its left edge", square, 20, 25, true, true},
        {"left of the square", square, 19.9, 20, true, false},
        {"right of the square", square, 40.1, 20, true, false},
        {"above the square", square, 30, 9.9, true, false},
        {"where the square was before it moved", square, 15, 20, true, false},
        {"bounds: left edge", square, 20, 20, false, true},
        {"bounds: just outside", square, 40.1, 30, false, false},
        {"the L's top band", ell, 75, 5, true, true},
        {"the L's left band", ell, 62, 18, true, true},
        {"the L's empty corner: no shape", ell, 75, 15, true, false},
        {"the L's empty corner: within the bounds", ell, 75, 15, false, true},
        {"within both clips", big, 52, 52, true, true},
        {"within the outer clip only", big, 58, 58, true, false},
        {"within the inner clip only", big, 65, 52, true, false},
        {"outside the clips, on the shape", big, 45, 45, true, false},
        {"the outer sprite through both clips", outer, 52, 52, true, true},
        {"the outer sprite, inner clip missed", outer, 58, 58, true, false},
        {"the inner sprite, outer clip missed", inner, 65, 52, true, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(hits(c.object, c.x, c.y, c.shapeFlag), c.hit) << c.what;
    }

    // Hidden: the object itself, its parent, or the only child under the point.
    ASSERT_EQ(m_funcs.SetProperty(&m_handle, square, "visible", Heap::kFalse), 0);
    EXPECT_FALSE(hits(square, 30, 20, true));
    EXPECT_FALSE(hits(square, 30, 20, false));
    ASSERT_EQ(m_funcs.SetProperty(&m_handle, square, "visible", Heap::kTrue), 0);
    EXPECT_TRUE(hits(square, 30, 20, true));
    ASSERT_EQ(m_funcs.SetProperty(&m_handle, inner, "visible", Heap::kFalse), 0);
    EXPECT_FALSE(hits(big, 52, 52, true)) << "a hidden parent";
    EXPECT_FALSE(hits(outer, 52, 52, true)) << "a hidden child";
    EXPECT_FALSE(hits(outer, 52, 52, false)) << "a hidden child adds no bounds";
}

// The host's shared bitmaps of bitmap fills, as the test gives them, and
// the ones the core gave back.
struct BitmapHost {
    QXBitmap* bitmap = nullptr;
    std::uint8_t type = 0x43;
    std::vector<QXBitmap*> unlocked;
};
BitmapHost& Bitmaps()
{
    static BitmapHost host;
    return host;
}

// A square of 640 twips at (400, 400) filled with the test's bitmap, each
// of its pixels 320 twips wide.
void BuildBitmapSquare(QXP* handle, void*, unsigned long, void* shape)
{
    QXPFunctionTable* t = State().player;
    QXBitmapFillRecord record{};
    record.type = Bitmaps().type;
    const std::int64_t m[6] = {320 << 16, 0, 0, 320 << 16, 400, 400};
    std::copy(m, m + 6, record.matrix);
    record.bitmap = Bitmaps().bitmap;
    QXSlotAs<qxp::BeginShape>(t->entries[kQXP_BeginShape])(handle, shape, 1, 0);
    QXSlotAs<qxp::AddBitmapFill>(t->entries[kQXP_AddBitmapFill])(handle, shape, &record);
    const QXEdgePoint p[5] = {{400, 400}, {1040, 400}, {1040, 1040}, {400, 1040}, {400, 400}};
    auto edge = QXSlotAs<qxp::AddEdge>(t->entries[kQXP_AddEdge]);
    for (int i = 0; i < 4; ++i)
        edge(handle, shape, i == 0, &p[i], nullptr, &p[i + 1], true, 0, 1, 0);
}

// A red square of 640 twips at (400, 400) given at `units` to the twip,
// with what the player answered to the units asked: 0 and 257, then
// `units`, then 2 once its edges came.
struct FineSquareHost {
    std::int32_t units = 16;
    std::vector<std::int32_t> answers;
};
FineSquareHost& FineSquare()
{
    static FineSquareHost host;
    return host;
}

void BuildFineSquare(QXP* handle, void*, unsigned long, void* shape)
{
    QXPFunctionTable* t = State().player;
    FineSquareHost& h = FineSquare();
    auto units = QXSlotAs<qxp::SetShapeUnits>(t->entries[kQXP_SetShapeUnits]);
    h.answers = {units(handle, shape, 0), units(handle, shape, 257), units(handle, shape, h.units)};
    QXSlotAs<qxp::BeginShape>(t->entries[kQXP_BeginShape])(handle, shape, 1, 0);
    const QXColorRecord red{255, 0, 0, 255};
    QXSlotAs<qxp::AddSolidFill>(t->entries[kQXP_AddSolidFill])(handle, shape, &red);
    const std::int32_t k = h.units, a = 400 * k, b = 1040 * k;
    const QXEdgePoint p[5] = {{a, a}, {b, a}, {b, b}, {a, b}, {a, a}};
    auto edge = QXSlotAs<qxp::AddEdge>(t->entries[kQXP_AddEdge]);
    for (int i = 0; i < 4; ++i)
        edge(handle, shape, i == 0, &p[i], nullptr, &p[i + 1], true, 0, 1, 0);
    h.answers.push_back(units(handle, shape, 2));
}

// A shape whose points count sixteen to the twip paints as the same shape
// in twips does (its bounds, hence what is painted of it, in twips); units
// outside 1 to 256, or given after edges, are refused.
TEST_F(StageCorePixels, AShapeGivenFinerThanTwipsPaintsAsTheSameShapeInTwips)
{
    const QXAtom twips = Shape(5, {{400, 400, 1040, 1040, 0xFFFF0000u}});
    Play();
    CBitBuffer inTwips;
    ASSERT_TRUE(inTwips.CreateBits(kSize, kSize));
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
            inTwips.Row(y)[x] = m_pixels.Pixel(x, y);
    ASSERT_EQ(m_pixels.Pixel(30, 30), 0xFFFF0000u);

    FineSquare() = FineSquareHost{};
    m_host.entries[kQXA_BuildEdges] = QXSlotOf(&BuildFineSquare);
    const QXAtom shape = New("authoring.authExternalShape", {Int(6)});
    ASSERT_EQ(Call(Root(), "AddChildToParent", {shape, m_view, Int(-1)}), 0);
    ASSERT_EQ(Call(Root(), "RemoveFromParent", {twips}), 0);
    Play();
    EXPECT_EQ(FineSquare().answers, (std::vector<std::int32_t>{1, 1, 0, 1}));
    int differ = 0;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
            differ += m_pixels.Pixel(x, y) != inTwips.Row(y)[x];
    EXPECT_EQ(differ, 0);
}

// A red shape of two straight edges and a curve given under a matrix of
// its own (kQXP_SetEdgeMatrix), or taken through it by the host first
// (`baked`); with `units`, the shape's points counted finer first, where
// the matrix is refused. The answers of the matrix and of its end.
struct UnderMatrixHost {
    MATRIX m{fixed1, 0, 0, fixed1, 0, 0};
    bool baked = false;
    std::int32_t units = 1;
    std::vector<std::int32_t> answers;
};
UnderMatrixHost& UnderMatrix()
{
    static UnderMatrixHost host;
    return host;
}

void BuildUnderMatrix(QXP* handle, void*, unsigned long, void* shape)
{
    QXPFunctionTable* t = State().player;
    UnderMatrixHost& h = UnderMatrix();
    if (h.units > 1) {
        QXSlotAs<qxp::SetShapeUnits>(t->entries[kQXP_SetShapeUnits])(handle, shape, h.units);
    }
    auto under = QXSlotAs<qxp::SetEdgeMatrix>(t->entries[kQXP_SetEdgeMatrix]);
    const QXShapeMatrix given{h.m.a, h.m.b, h.m.c, h.m.d, h.m.tx, h.m.ty};
    h.answers.clear();
    if (!h.baked) {
        h.answers.push_back(under(handle, shape, &given));
    }
    QXSlotAs<qxp::BeginShape>(t->entries[kQXP_BeginShape])(handle, shape, 1, 0);
    const QXColorRecord red{255, 0, 0, 255};
    QXSlotAs<qxp::AddSolidFill>(t->entries[kQXP_AddSolidFill])(handle, shape, &red);
    SPOINT p[4] = {{413, 407}, {1911, 702}, {1503, 1811}, {606, 1508}};
    if (h.baked) {
        for (SPOINT& q : p)
            MatrixTransformPoint(&h.m, &q, &q);
    }
    const std::int32_t k = h.units;
    auto at = [k](const SPOINT& q) { return QXEdgePoint{q.x * k, q.y * k}; };
    const QXEdgePoint a = at(p[0]), b = at(p[1]), c = at(p[2]), d = at(p[3]);
    auto edge = QXSlotAs<qxp::AddEdge>(t->entries[kQXP_AddEdge]);
    edge(handle, shape, true, &a, nullptr, &b, true, 0, 1, 0);
    edge(handle, shape, false, &b, &c, &d, false, 0, 1, 0);
    edge(handle, shape, false, &d, nullptr, &a, true, 0, 1, 0);
    if (!h.baked) {
        h.answers.push_back(under(handle, shape, nullptr));
    }
}

// A shape given under a matrix of its own, moved by odd twips or turned
// and moved, paints as the renderer draws an object under its matrix: the
// matrix put on the device's, each point taken through the two at once
// (the same points taken through the matrix to twips first land a
// sub-pixel apart); a shape whose points count finer than twips refuses it.
TEST_F(StageCorePixels, AShapeGivenUnderItsOwnMatrixPaintsAsTheRendererDrawsAnObjectUnderItsMatrix)
{
    const struct {
        const char* what;
        MATRIX m;
        bool bakedApart;   // whether taking the points to twips first shows
    } cases[] = {
        {"moved 7 and 13 twips", MATRIX{fixed1, 0, 0, fixed1, 7, 13}, true},
        {"moved 1 and 3 twips", MATRIX{fixed1, 0, 0, fixed1, 1, 3}, false},
        {"turned and moved 17 and 9 twips", MATRIX{56756, 32768, -32768, 56756, 917, -391}, false},
    };
    m_host.entries[kQXA_BuildEdges] = QXSlotOf(&BuildUnderMatrix);
    std::int64_t id = 40;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CBitBuffer expected;
        White(expected);
        {
            CRender r(&expected, nullptr, nullptr, 1, 1);
            r.keepExistingPixels = 1;
            SetView(r);
            MATRIX placed;
            MatrixConcat(&c.m, &r.deviceMatrix, &placed);
            r.deviceMatrix = placed;
            SHAPE_FILL red = Solid(0xFFFF0000u);
            SPOINT a{413, 407}, b{1911, 702}, control{1503, 1811}, d{606, 1508};
            ASSERT_TRUE(r.BeginFill(nullptr, &red, &a, 0));
            r.AddFillLine(&b);
            r.AddFillCurve(&control, &d);
            r.AddFillLine(&a);
            r.Paint();
        }
        for (const bool baked : {false, true}) {
            SCOPED_TRACE(baked ? "taken to twips by the host" : "under its matrix");
            UnderMatrix() = UnderMatrixHost{c.m, baked};
            const QXAtom shape = New("authoring.authExternalShape", {Int(++id)});
            ASSERT_EQ(Call(Root(), "AddChildToParent", {shape, m_view, Int(-1)}), 0);
            Play();
            const int worst = WorstDifference(m_pixels, expected);
            if (!baked) {
                EXPECT_EQ(UnderMatrix().answers, (std::vector<std::int32_t>{0, 0}));
                EXPECT_EQ(worst, 0) << "where the renderer draws it";
                int red = 0;
                for (int y = 0; y < kSize; ++y)
                    for (int x = 0; x < kSize; ++x)
                        red += m_pixels.Pixel(x, y) == 0xFFFF0000u;
                EXPECT_GT(red, 1000) << "the shape is painted";
            } else if (c.bakedApart) {
                EXPECT_GT(worst, 2) << "the case tells the two apart";
            }
            ASSERT_EQ(Call(Root(), "RemoveFromParent", {shape}), 0);
        }
    }
    // Finer points refuse a matrix (their painting already rounds once).
    UnderMatrix() = UnderMatrixHost{cases[0].m, false, 16};
    const QXAtom fine = New("authoring.authExternalShape", {Int(++id)});
    ASSERT_EQ(Call(Root(), "AddChildToParent", {fine, m_view, Int(-1)}), 0);
    Play();
    EXPECT_EQ(UnderMatrix().answers, (std::vector<std::int32_t>{1, 1}));
}

// A straight edge taken through its matrix to near the coordinates' limit
// keeps its midpoint between its ends (the sum of the ends overflows 32
// bits there), each row a matrix that moves the shape out past them.
TEST_F(StageCorePixels, AStraightEdgeTakenThroughItsMatrixNearTheLimitsKeepsItsMidpointBetweenItsEnds)
{
    const struct {
        const char* what;
        MATRIX m;
    } cases[] = {
        {"moved right and down by 2^30 twips", MATRIX{fixed1, 0, 0, fixed1, 0x40000000, 0x40000000}},
        {"moved left and up by 2^30 + 4096 twips", MATRIX{fixed1, 0, 0, fixed1, -0x40001000, -0x40001000}},
        {"turned and moved right by 2^30 + 4096 twips", MATRIX{0, fixed1, -fixed1, 0, 0x40001000, 0}},
    };
    m_host.entries[kQXA_BuildEdges] = QXSlotOf(&BuildUnderMatrix);
    std::int64_t id = 70;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        UnderMatrix() = UnderMatrixHost{c.m, false};
        const QXAtom shape = New("authoring.authExternalShape", {Int(++id)});
        ASSERT_EQ(Call(Root(), "AddChildToParent", {shape, m_view, Int(-1)}), 0);
        Play();
        const stagecore::DisplayNode* node = stagecore::Player::Of(&m_handle)->NodeOf(shape);
        ASSERT_TRUE(node && node->shape);
        ASSERT_EQ(node->shape->edges.size(), 3u);
        for (const stagecore::ShapeEdge& e : node->shape->edges) {
            if (!e.straight)
                continue;
            for (const auto& [start, control, end] : {std::tuple{e.start.x, e.control.x, e.end.x},
                                                      std::tuple{e.start.y, e.control.y, e.end.y}}) {
                EXPECT_GE(control, std::min(start, end)) << start << " " << control << " " << end;
                EXPECT_LE(control, std::max(start, end)) << start << " " << control << " " << end;
            }
        }
        ASSERT_EQ(Call(Root(), "RemoveFromParent", {shape}), 0);
    }
}

TEST_F(StageCorePixels, ABitmapFillPaintsTheHostsSharedPixelsAndGivesThemBackWithItsStyles)
{
    std::uint32_t pixels[4] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0x80000000u};
    QXBitmap bitmap;
    bitmap.bits = pixels;
    bitmap.width = bitmap.height = 2;
    bitmap.rowBytes = 8;
    bitmap.pixelFormat = 8;
    Bitmaps() = BitmapHost{};
    Bitmaps().bitmap = &bitmap;
    m_host.entries[kQXA_BuildEdges] = QXSlotOf(&BuildBitmapSquare);
    m_host.entries[kQXA_UnlockSharedBitmap] = QXSlotOf(static_cast<qxa::UnlockSharedBitmap>(
        [](QXP*, QXBitmap* b) { Bitmaps().unlocked.push_back(b); }));
    const QXAtom shape = New("authoring.authExternalShape", {Int(7)});
    ASSERT_EQ(Call(Root(), "AddChildToParent", {shape, m_view, Int(-1)}), 0);
    Play();
    // Each bitmap pixel covers 16 × 16 device pixels from (20, 20); the
    // half-transparent black lies over the white stage.
    EXPECT_EQ(m_pixels.Pixel(28, 28), 0xFFFF0000u);
    EXPECT_EQ(m_pixels.Pixel(44, 28), 0xFF00FF00u);
    EXPECT_EQ(m_pixels.Pixel(28, 44), 0xFF0000FFu);
    const std::uint32_t grey = m_pixels.Pixel(44, 44);
    EXPECT_NEAR(int(grey & 0xFF), 127, 2) << std::hex << grey;
    EXPECT_EQ(m_pixels.Pixel(60, 60), 0xFFFFFFFFu) << "clipped: nothing beyond the square";
    EXPECT_TRUE(Bitmaps().unlocked.empty()) << "held while the style is in use";

    // New pixels of the same bitmap show at the next painting.
    pixels[0] = 0xFF00FFFFu;
    ASSERT_EQ(Call(Root(), "ReinitializeExternalShape", {shape, Int(7)}), 0);
    ASSERT_EQ(Bitmaps().unlocked.size(), 1u) << "the old styles give their bitmap back";
    EXPECT_EQ(Bitmaps().unlocked[0], &bitmap);
    Play();
    EXPECT_EQ(m_pixels.Pixel(28, 28), 0xFF00FFFFu);

    // A bitmap without pixels (or not 32-bit) paints nothing and breaks nothing.
    bitmap.bits = nullptr;
    ASSERT_EQ(Call(Root(), "ReinitializeExternalShape", {shape, Int(7)}), 0);
    Play();
    EXPECT_EQ(m_pixels.Pixel(28, 28), 0xFFFFFFFFu);
    EXPECT_EQ(Bitmaps().unlocked.size(), 2u);
    bitmap.bits = pixels;
    bitmap.bitsPerPixel = 8;
    ASSERT_EQ(Call(Root(), "ReinitializeExternalShape", {shape, Int(7)}), 0);
    Play();
    EXPECT_EQ(m_pixels.Pixel(28, 28), 0xFFFFFFFFu);
    // The last styles give the bitmap back when the player goes.
    EXPECT_EQ(Bitmaps().unlocked.size(), 3u);
}

// A thick line drawn with the test's bitmap (a 2 × 2 tile of one colour).
void BuildBitmapLine(QXP* handle, void*, unsigned long, void* shape)
{
    QXPFunctionTable* t = State().player;
    QXBitmapFillRecord record{};
    record.type = 0;
    const std::int64_t m[6] = {20 << 16, 0, 0, 20 << 16, 0, 0};
    std::copy(m, m + 6, record.matrix);
    record.bitmap = Bitmaps().bitmap;
    const QXLineRecord line{0, 200, 0};
    QXSlotAs<qxp::BeginShape>(t->entries[kQXP_BeginShape])(handle, shape, 0, 1);
    QXSlotAs<qxp::AddBitmapLine>(t->entries[kQXP_AddBitmapLine])(handle, shape, &line, &record);
    const QXEdgePoint a{400, 2000}, b{2000, 2000};
    QXSlotAs<qxp::AddEdge>(t->entries[kQXP_AddEdge])(handle, shape, true, &a, nullptr, &b, true, 0, 0, 1);
}

TEST_F(StageCorePixels, ABitmapLineStrokesWithTheHostsPixelsAndGivesThemBack)
{
    std::uint32_t pixels[4] = {0xFF20C040u, 0xFF20C040u, 0xFF20C040u, 0xFF20C040u};
    QXBitmap bitmap;
    bitmap.bits = pixels;
    bitmap.width = bitmap.height = 2;
    bitmap.rowBytes = 8;
    Bitmaps() = BitmapHost{};
    Bitmaps().bitmap = &bitmap;
    m_host.entries[kQXA_BuildEdges] = QXSlotOf(&BuildBitmapLine);
    m_host.entries[kQXA_UnlockSharedBitmap] = QXSlotOf(static_cast<qxa::UnlockSharedBitmap>(
        [](QXP*, QXBitmap* b) { Bitmaps().unlocked.push_back(b); }));
    const QXAtom shape = New("authoring.authExternalShape", {Int(8)});
    ASSERT_EQ(Call(Root(), "AddChildToParent", {shape, m_view, Int(-1)}), 0);
    Play();
    EXPECT_EQ(m_pixels.Pixel(60, 100), 0xFF20C040u) << std::hex << m_pixels.Pixel(60, 100);
    EXPECT_EQ(m_pixels.Pixel(60, 80), 0xFFFFFFFFu);
    ASSERT_EQ(Call(Root(), "ReinitializeExternalShape", {shape, Int(8)}), 0);
    EXPECT_EQ(Bitmaps().unlocked, std::vector<QXBitmap*>{&bitmap});
}

} // namespace

namespace {

// A shape eight levels down, each level a fraction of a pixel to the right
// (0.45 px: the shape is painted within a pixel of each level on a whole
// pixel of its parent's, where the painted areas are kept). Moved, its old and new places are repainted
// where it was painted: the picture equals a whole painting of the list.
TEST_F(StageCorePixels, AShapeUnderParentsPlacedByFractionsRepaintsWhereItWasPainted)
{
    Shape(1, {{0, 0, 2560, 2560, 0xFFFFFFFFu}});
    QXAtom parent = m_view;
    for (int level = 0; level < 8; ++level) {
        const QXAtom sprite = New("kesto.display.Sprite");
        ASSERT_EQ(Call(Root(), "AddChildToParent", {sprite, parent, Int(-1)}), 0);
        ASSERT_EQ(Call(Root(), "ApplyTransform", {sprite, Num(1), Num(0), Num(0), Num(1), Num(0.45), Num(0.45)}), 0);
        parent = sprite;
    }
    const QXAtom moved = Shape(2, {{400, 400, 800, 800, 0xFFFF0000u}}, parent);
    Play();
    for (const double x : {30.0, 55.0, 12.0}) {
        SCOPED_TRACE(x);
        ASSERT_EQ(Call(Root(), "ApplyTransform", {moved, Num(1), Num(0), Num(0), Num(1), Num(x), Num(x / 2)}), 0);
        Play();
        CBitBuffer repainted;
        ASSERT_TRUE(repainted.CreateBits(kSize, kSize));
        for (int y = 0; y < kSize; ++y)
            std::copy(m_pixels.Row(y), m_pixels.Row(y) + kSize, repainted.Row(y));
        // The whole list painted again (the drawn view taken away and given
        // back repaints everything).
        ASSERT_EQ(Call(Root(), "DrawingView", {Int(0)}), 0);
        ASSERT_EQ(Call(Root(), "DrawingView", {m_view}), 0);
        Play();
        EXPECT_EQ(WorstDifference(repainted, m_pixels), 0);
        const int cx = 30 + static_cast<int>(x), cy = 30 + static_cast<int>(x / 2);
        EXPECT_EQ(m_pixels.Pixel(cx, cy), 0xFFFF0000u);
    }
}

} // namespace
