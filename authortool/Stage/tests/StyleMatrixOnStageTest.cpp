// A gradient or bitmap style is placed through its own matrix, the
// object's and the view's: on the stage as the renderer places it, each
// product rounded where the renderer rounds it, so that a turned, scaled
// or moved object's gradient lands on the renderer's pixels.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "Geometry/tests/MergeTestSupport.h"
#include "ObjectStore/MediaBits.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicShape.h"
#include "Renderer/Draw.h"
#include "Stage/tests/LiveStageTestSupport.h"
#include "Stage/tests/ProbePageFixture.h"
#include "playerengine/BitBuffer.h"

namespace {

using livestagetest::Outliers;

class StyleMatrixOnStage : public livestagetest::ProbePageOnLiveStage {
public:
    // The view of (0, 0) to (4000, 4000) twips over white, w × w pixels,
    // painted by the stage into `staged` and by the renderer into
    // `rendered`.
    void PaintBoth(CPicObj* object, std::int32_t w, CBitBuffer& staged, CBitBuffer& rendered)
    {
        SRGB white;
        white.all = 0xFFFFFFFFu;
        const SRECT twips{0, 4000, 0, 4000};
        ASSERT_TRUE(staged.CreateBits(w, w));
        ASSERT_TRUE(rendered.CreateBits(w, w));
        const SRECT bitmapTwips{0, w * 20, 0, w * 20};
        MATRIX onStage;
        MatrixMap(&twips, &bitmapTwips, &onStage);
        player->DrawObject(object, &onStage, &staged, white);
        const SRECT pixels{0, w, 0, w};
        MATRIX toPixels;
        MatrixMap(&twips, &pixels, &toPixels);
        CDrawBits draw(&rendered, true, true);
        draw.viewOptions.fullQuality = true;
        draw.Concat(&toPixels);
        draw.FillBackground(white);
        object->Draw(&draw);
        draw.DrawFlush();
    }
};

// How many pixels of two paintings differ at all.
int PixelsApart(const CBitBuffer& a, const CBitBuffer& b)
{
    int apart = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            apart += a.Pixel(x, y) != b.Pixel(x, y);
    return apart;
}

// Object matrices that turn, scale, skew and move a style by odd
// fractions, each with a style matrix of its own.
struct Placement {
    const char* what;
    MATRIX style;    // the style's own
    MATRIX placed;   // the object's
};

std::vector<Placement> Placements(SFIXED styleScale)
{
    const auto turned = [](double degrees, double scale, SCOORD tx, SCOORD ty) {
        const double r = degrees * M_PI / 180.0;
        auto fixed = [](double v) { return static_cast<SFIXED>(std::lround(v * 65536.0)); };
        return MATRIX{fixed(scale * std::cos(r)), fixed(scale * std::sin(r)), fixed(-scale * std::sin(r)),
                      fixed(scale * std::cos(r)), tx, ty};
    };
    const auto scaled = [&](SFIXED a, SFIXED b, SFIXED c, SFIXED d, SCOORD tx, SCOORD ty) {
        auto by = [&](SFIXED v) { return static_cast<SFIXED>(std::int64_t{v} * styleScale / (65536 / 8)); };
        return MATRIX{by(a), by(b), by(c), by(d), tx, ty};
    };
    return {
        {"upright, unmoved", scaled(65536 / 8, 0, 0, 65536 / 8, 2000, 2000), turned(0, 1, 0, 0)},
        {"moved by odd twips", scaled(65536 / 8, 0, 0, 65536 / 8, 2000, 2000), turned(0, 1, 7, 13)},
        {"turned 37 degrees, scaled 0.73", scaled(65536 / 8, 0, 0, 65536 / 8, 2000, 2000),
         turned(37, 0.73, 811, 457)},
        {"a turned style, the object scaled 1.37", scaled(5313, 4177, -4177, 5313, 1999, 2003),
         turned(-11, 1.37, -703, -509)},
        {"skewed", scaled(6007, 0, 0, 6007, 2001, 1997), MATRIX{51117, 19433, 7001, 60013, 301, 217}},
    };
}

SHAPE_FILL BlackToWhite(const MATRIX& m)
{
    SHAPE_FILL fill{};
    fill.style = SHAPE_FILL::fillLinearGradient;
    fill.matrix = m;
    fill.gradCount = 2;
    fill.posArray[0] = 0;
    fill.posArray[1] = 255;
    fill.colorArray[0].all = 0xFF000000u;
    fill.colorArray[1].all = 0xFFFFFFFFu;
    return fill;
}

// The ±1,300-twip square about (2000, 2000), filled with `fill` or, given
// `stroke`, outlined by a 400-twip line of it instead.
CPicShape* Square(CPicObj* layer, const MATRIX& placed, const SHAPE_FILL& style, bool stroke)
{
    auto* shape = new CPicShape(false);
    layer->AddChild(shape);
    shape->matrix = placed;
    std::uint16_t fill = 0, line = 0;
    if (stroke) {
        SHAPE_LINE l{};
        l.thickness = 400;
        l.fill = style;
        line = ShapeFindLine(&shape->shape, &l);
    } else {
        SHAPE_FILL f = style;
        fill = ShapeFindFill(&shape->shape, &f);
    }
    for (const CURVE& side : {mergetest::LineTw(700, 700, 3300, 700), mergetest::LineTw(3300, 700, 3300, 3300),
                              mergetest::LineTw(3300, 3300, 700, 3300), mergetest::LineTw(700, 3300, 700, 700)}) {
        EXPECT_EQ(mergetest::MergeCurve(&shape->shape, side, line, 0, fill), 0);
    }
    SRECT changed;
    ShapeCalcUpdate(&shape->shape, &changed);
    return shape;
}

// Each placement at 100 and 200 %: how many of the stage's pixels are not
// the renderer's (printed with how many are more than 2 levels off).
void ExpectTheRenderersPixels(StyleMatrixOnStage& test, CPicShape* shape, const char* what, int allowed)
{
    for (const int scale : {1, 2}) {
        SCOPED_TRACE(scale);
        const std::int32_t w = 200 * scale;
        CBitBuffer staged, rendered;
        ASSERT_NO_FATAL_FAILURE(test.PaintBoth(shape, w, staged, rendered));
        const int apart = PixelsApart(staged, rendered);
        std::printf("%s at %d00 %%: %d px apart, %.0f of them more than 2 in a channel\n", what, scale, apart,
                    Outliers(staged, rendered) * w * w);
        EXPECT_LE(apart, allowed) << "pixels not the renderer's";
        // Something was painted: a twentieth of the picture at least is
        // not the white behind it.
        int painted = 0;
        for (int y = 0; y < w; ++y)
            for (int x = 0; x < w; ++x)
                painted += rendered.Pixel(x, y) != 0xFFFFFFFFu;
        EXPECT_GE(painted, w * w / 20) << "the renderer painted next to nothing";
    }
}

// A square filled with a black-to-white gradient: the stage's pixels are
// the renderer's, every one. (The gradient's matrix taken through the
// object's before the view's left up to 5,098 pixels a level apart.)
TEST_F(StyleMatrixOnStage, AGradientUnderATurnedScaledOrMovedObjectLandsOnTheRenderersPixels)
{
    for (const Placement& c : Placements(65536 / 8)) {
        SCOPED_TRACE(c.what);
        CPicShape* shape = Square(layer, c.placed, BlackToWhite(c.style), false);
        ExpectTheRenderersPixels(*this, shape, c.what, 0);
    }
}

// The same square outlined by a wide gradient line: the line's gradient is
// placed as a fill's is, and its width still goes by the object's matrix.
// (Taken through the object's matrix first, up to 3,146 pixels were a
// level apart.)
TEST_F(StyleMatrixOnStage, AGradientLineUnderATurnedScaledOrMovedObjectLandsOnTheRenderersPixels)
{
    for (const Placement& c : Placements(65536 / 8)) {
        SCOPED_TRACE(c.what);
        CPicShape* shape = Square(layer, c.placed, BlackToWhite(c.style), true);
        ExpectTheRenderersPixels(*this, shape, c.what, 0);
    }
}

// A bitmap item of 8 × 8 pixels, each its own colour, for fills and lines.
class BitmapStyleOnStage : public StyleMatrixOnStage {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(StyleMatrixOnStage::SetUp());
        item = new CMediaBits;
        ASSERT_TRUE(item->bitmap.Create(SBitmapCore::format32, 8, 8, nullptr));
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                reinterpret_cast<std::uint32_t*>(item->bitmap.bits + y * item->bitmap.rowBytes)[x] =
                    0xFF000000u | static_cast<std::uint32_t>(x * 32) << 16 | static_cast<std::uint32_t>(y * 32) << 8 |
                    static_cast<std::uint32_t>(((x + y) & 1) * 255);
        item->compressionKind = CMediaBits::kLossless;
    }
    void TearDown() override
    {
        // The shapes' styles hold no reference of the item: they let it go
        // before it is deleted.
        for (CPicShape* s : shapes) {
            for (std::uint16_t i = 0; i < s->shape.nFills; ++i)
                s->shape.fills[i] = SHAPE_FILL{};
            for (std::uint16_t i = 0; i < s->shape.nLines; ++i)
                s->shape.lines[i].fill = SHAPE_FILL{};
        }
        StyleMatrixOnStage::TearDown();
        delete item;
    }
    // A bitmap style of the item under `m`, as a document holds one: the
    // item and its pixels both.
    SHAPE_FILL Bitmap(const MATRIX& m, std::uint8_t kind) const
    {
        SHAPE_FILL fill{};
        fill.style = kind;
        fill.matrix = m;
        fill.media = item;
        fill.bits = &item->bitmap;
        return fill;
    }
    CMediaBits* item = nullptr;
    std::vector<CPicShape*> shapes;
};

// A bitmap, repeating, clipped and unsmoothed, fills the square or lines it
// under the same placements (each bitmap pixel 50 twips): the stage's
// pixels are the renderer's. (Taken through the object's matrix first, a
// smoothed bitmap's pixels were up to 99,726 apart, most of them by more
// than 2 levels.) The styles hold the item's pixels as a document's do:
// the renderer paints a bitmap style from them, the stage from the item.
TEST_F(BitmapStyleOnStage, ABitmapFillOrLineUnderATurnedScaledOrMovedObjectLandsOnTheRenderersPixels)
{
    const struct {
        const char* what;
        std::uint8_t kind;
        bool stroke;
    } styles[] = {
        {"a repeating bitmap fill", SHAPE_FILL::fillBitmap, false},
        {"a clipped bitmap fill", SHAPE_FILL::fillBitmap | SHAPE_FILL::bitmapIsClipped, false},
        {"an unsmoothed bitmap fill", SHAPE_FILL::fillBitmap | 0x02, false},
        {"a repeating bitmap line", SHAPE_FILL::fillBitmap, true},
    };
    for (const auto& style : styles) {
        SCOPED_TRACE(style.what);
        for (const Placement& c : Placements(50 << 16)) {
            SCOPED_TRACE(c.what);
            MATRIX m = c.style;
            m.tx -= 200;   // the bitmap's corner near the square's middle
            m.ty -= 200;
            CPicShape* shape = Square(layer, c.placed, Bitmap(m, style.kind), style.stroke);
            shapes.push_back(shape);
            const std::string what = std::string(style.what) + ", " + c.what;
            ExpectTheRenderersPixels(*this, shape, what.c_str(), 0);
        }
    }
}

} // namespace
