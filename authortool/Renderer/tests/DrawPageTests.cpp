// A page built in code drawn through the context over a bit buffer, and a
// view's off-screen buffer brought up to date after a scroll.
#include <gtest/gtest.h>

#include <vector>

#include "DrawTestSupport.h"
#include "Renderer/OffscreenView.h"
#include "Renderer/Render.h"

namespace {

using namespace drawtest;

constexpr uint32_t kGreenish = 0xff20c040u;

// Two layers: red and blue squares sharing an edge at x = 1010 twips and a
// linear gradient below them; over them a green square with a 60-twip black
// outline.
struct TestPage {
    TestShape back, front;
    TestPage()
    {
        back.AddRect(0, 0, 1010, 1000);
        back.AddRect(1010, 0, 2000, 1000);
        back.AddRect(0, 1200, 2000, 1800);
        back.Paint(500, 500, back.Fill(Solid(kRed)));
        back.Paint(1500, 500, back.Fill(Solid(kBlue)));
        // Gradient space -16384..16384 across x 0..2000.
        back.Paint(1000, 1500, back.Fill(Linear(kRed, kBlue, MATRIX{4000, 0, 0, 4000, 1000, 1500})));
        const uint16_t outline = front.Line(Line(60, kBlack));
        front.AddRect(600, 400, 1400, 700, outline);
        front.Paint(1000, 550, front.Fill(Solid(kGreenish)));
    }
    void Draw(CDraw* d)
    {
        d->DrawShape(&back.s, false);
        d->DrawShape(&front.s, false);
        d->DrawFlush();
    }
};

int Px(SCOORD twips, double zoom)
{
    return static_cast<int>(twips * zoom / 20.0);
}

TEST(DrawPage, FillsStrokesAndSharedEdgesAtOneAndFourTimes)
{
    TestPage content;
    for (double zoom : {1.0, 4.0}) {
        SCOPED_TRACE(zoom);
        const int w = Px(2100, zoom), h = Px(1900, zoom);
        Page page(w, h, zoom);
        content.Draw(page.draw.get());
        WriteBuffer(page.bits, zoom == 1.0 ? "page-100" : "page-400");
        const CBitBuffer& b = page.bits;
        auto at = [&](SCOORD x, SCOORD y) { return b.Pixel(Px(x, zoom), Px(y, zoom)); };
        // Interiors hold their exact colours.
        EXPECT_EQ(at(200, 200), kRed);
        EXPECT_EQ(at(1800, 200), kBlue);
        EXPECT_EQ(at(1000, 550), kGreenish);
        EXPECT_EQ(at(2050, 500), kWhite);
        // Along the shared edge no background shows: only red and blue mix.
        const int column = Px(1010, zoom);
        for (int y = Px(40, zoom); y < Px(360, zoom); ++y) {
            const uint32_t p = b.Pixel(column, y);
            ASSERT_EQ(A(p), 255) << y;
            ASSERT_EQ(G(p), 0) << y;
            ASSERT_GE(R(p) + B(p), 254) << y;
        }
        // The outline covers the columns 570..630 twips: fully inside them,
        // untouched two pixels beyond.
        const int inner0 = Px(570, zoom) + 1, inner1 = Px(630, zoom) - 1;
        for (int y = Px(440, zoom); y < Px(660, zoom); ++y) {
            for (int x = inner0; x < inner1; ++x)
                ASSERT_EQ(b.Pixel(x, y), kBlack) << x << "," << y;
            ASSERT_EQ(b.Pixel(inner0 - 2, y), kRed) << y;
            ASSERT_EQ(b.Pixel(inner1 + 2, y), kGreenish) << y;
        }
        // The gradient runs from red to blue.
        const uint32_t left = at(20, 1500), middle = at(1000, 1500), right = at(1980, 1500);
        EXPECT_GT(R(left), 240);
        EXPECT_GT(B(right), 240);
        EXPECT_NEAR(R(middle), 128, 12);
        EXPECT_NEAR(B(middle), 128, 12);
    }
}

// A view that paints each redrawn pixel with its own counter value, noting
// the rectangles it was asked to draw.
class CountingView : public COffscreenView
{
public:
    SRECT GetScreenRect() override { return SRECT{0, 64, 0, 48}; }
    SPOINT GetScrolledOffset() override { return offset; }
    bool Draw(const SRECT* rect) override
    {
        drawn.push_back(*rect);
        ++pass;
        for (int32_t y = rect->ymin; y < rect->ymax; ++y)
            for (int32_t x = rect->xmin; x < rect->xmax; ++x)
                bits_.Row(y)[x] = 0xff000000u | (static_cast<uint32_t>(pass) & 0xff) << 16 |
                                  (static_cast<uint32_t>(x + offset.x) & 0xff) << 8 |
                                  (static_cast<uint32_t>(y + offset.y) & 0xff);
        return true;
    }
    SPOINT offset{0, 0};
    std::vector<SRECT> drawn;
    int pass = 0;
};

bool Same(SRECT a, SRECT b)
{
    return RectEqual(&a, &b);
}

bool Empty(SRECT r)
{
    return RectIsEmpty(&r);
}

TEST(OffscreenView, UpdateAfterAScrollRedrawsOnlyTheUncoveredStrip)
{
    CountingView view;
    ASSERT_TRUE(view.UpdateBuffer());
    ASSERT_EQ(view.drawn.size(), 1u);
    EXPECT_TRUE(Same(view.drawn[0], SRECT{0, 64, 0, 48}));
    EXPECT_TRUE(view.UpdateBuffer());
    EXPECT_EQ(view.drawn.size(), 1u);

    struct Case {
        SPOINT by;
        SRECT strip;
    } cases[] = {
        {{10, 0}, {54, 64, 0, 48}},
        {{-7, 0}, {0, 7, 0, 48}},
        {{0, 5}, {0, 64, 43, 48}},
        {{0, -12}, {0, 64, 0, 12}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.by.x << "," << c.by.y);
        view.offset.x += c.by.x;
        view.offset.y += c.by.y;
        const size_t before = view.drawn.size();
        ASSERT_TRUE(view.UpdateBuffer());
        ASSERT_EQ(view.drawn.size(), before + 1);
        EXPECT_TRUE(Same(view.drawn.back(), c.strip));
        // Every pixel shows the content at its scrolled position.
        for (int32_t y = 0; y < 48; ++y)
            for (int32_t x = 0; x < 64; ++x) {
                const uint32_t p = view.Bits().Pixel(x, y);
                ASSERT_EQ((p >> 8) & 0xff, static_cast<uint32_t>(x + view.offset.x) & 0xff) << x << "," << y;
                ASSERT_EQ(p & 0xff, static_cast<uint32_t>(y + view.offset.y) & 0xff) << x << "," << y;
            }
    }
    SRECT part{3, 9, 4, 6};
    view.InvalidateBufferRect(&part);
    view.BufferNeedsResize();
    ASSERT_TRUE(view.UpdateBuffer());
    EXPECT_TRUE(Same(view.drawn.back(), SRECT{0, 64, 0, 48}));
    EXPECT_TRUE(Empty(view.GetInvalidRect()));
}

// A buffer wider than 8000 pixels (a wide screen at pixel ratio
// 2): invalidating the whole buffer reaches its far pixels too.
class WideView : public COffscreenView
{
public:
    SRECT GetScreenRect() override { return SRECT{0, 9000, 0, 4}; }
    bool Draw(const SRECT* rect) override
    {
        drawn.push_back(*rect);
        return true;
    }
    std::vector<SRECT> drawn;
};

TEST(OffscreenView, WholeBufferCoversABufferBeyond8000Pixels)
{
    WideView view;
    ASSERT_TRUE(view.UpdateBuffer());
    view.InvalidateBufferRect(nullptr);
    const SRECT whole = view.GetInvalidRect();
    EXPECT_EQ(whole.xmax, 9000);
    EXPECT_EQ(whole.ymax, 8000);
    ASSERT_TRUE(view.UpdateBuffer());
    EXPECT_TRUE(Same(view.drawn.back(), SRECT{0, 9000, 0, 4}));
}

} // namespace
