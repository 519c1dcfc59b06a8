/*
 * Paints fills and bitmaps into a CBitBuffer, then copies the pixels to a drawbot or puts a copy
 * of them into a toolkit image. Solid and gradient fills use the context and bits held in a
 * CSpecialFillData, so one object can serve many calls; bitmaps, bitmap fills included, get a new
 * buffer of the target's size each time and go through RenderBitmap. Both kinds of drawing are
 * flushed before the bits are read. DrawFancyFill and DrawBitmap accept a null drawbot, which
 * leaves out only the copy.
 */
#include "Renderer/tarvel/Previews.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Renderer/Draw.h"
#include "Renderer/Render.h"
#include "playerengine/Bitmap.h"

namespace tarvel {

namespace {

// The casts cut towards zero, so 10.9 to 20.2 becomes 10 to 20, ten pixels wide.
SRECT PixelRect(const RectF& r)
{
    SRECT out;
    RectSet(static_cast<SCOORD>(r.left), static_cast<SCOORD>(r.top), static_cast<SCOORD>(r.right),
            static_cast<SCOORD>(r.bottom), &out);
    return out;
}

// The bitmap drawn into `bits` (its whole area) over the background.
bool RenderBitmap(CBitBuffer& bits, SBitmap* bitmap, SRGB background, int cover, bool smooth)
{
    CDrawBits draw(&bits, true, true);
    draw.FillBackground(background);
    SRECT target;
    RectSet(0, 0, bits.width(), bits.height(), &target);
    const SRECT frame = bitmap->frame;
    MATRIX m;
    if (cover) {
        const double fw = double(frame.xmax) - frame.xmin, fh = double(frame.ymax) - frame.ymin;
        // An empty frame has no scale, and the divisions below would be by zero.
        if (fw <= 0 || fh <= 0)
            return false;
        const double tw = target.xmax, th = target.ymax;
        // The larger of the two ratios, so neither direction is left bare: a 200 by 100 frame in a
        // 100 by 100 target gives 1, not 0.5. The frame's top left goes to 0, 0, so the surplus is
        // cut off at the right or bottom.
        const double k = fw / fh < tw / th ? tw / fw : th / fh;
        const SFIXED s = static_cast<SFIXED>(std::lround(k * 65536.0));
        m = MATRIX{s, 0, 0, s, static_cast<SCOORD>(-frame.xmin * k), static_cast<SCOORD>(-frame.ymin * k)};
    } else {
        MatrixMapAspect(&frame, &target, &m);
    }
    draw.Concat(&m);
    draw.renderer->antialias = smooth ? 1 : 0;
    draw.renderer->quality = 2;
    draw.DrawBitmap(bitmap);
    draw.DrawFlush();
    return true;
}

} // namespace

CSpecialFillData::CSpecialFillData(int width, int height)
{
    if (bits.CreateBits(width, height)) {
        // Without bits, draw stays null, which DrawFancyFill tests before it uses anything else
        // here.
        draw = new CDrawBits(&bits, false, true);
        RectSet(0, 0, width, height, &rect);
        PathMakeRect(&rectPath, &rect);
    }
}

CSpecialFillData::~CSpecialFillData()
{
    // The body runs before the members are destroyed, so the context goes while the bits it points
    // at still exist.
    delete draw;
}

void DrawFancyFill(Drawbot* drawbot, const RectF& rect, const SHAPE_FILL& fill, CSpecialFillData* data)
{
    if (!data || !data->draw)
        return;
    const bool gradient = (fill.style & SHAPE_FILL::fillGradientBit) != 0;
    if (fill.style == SHAPE_FILL::fillSolid || gradient) {
        CDraw& d = *data->draw;
        SHAPE_FILL f = fill;
        // 11585 is 16384 divided by the square root of two: in a radial gradient the point 16384
        // from the centre then lands on the preview's corner instead of the middle of its side.
        const SCOORD half = fill.style == SHAPE_FILL::fillRadialGradient ? 11585 : 16384;
        SRECT square{-half, half, -half, half};
        MatrixMap(&square, &data->rect, &f.matrix);
        SRGB white;
        white.all = 0xffffffffu;
        d.FillBackground(white);
        // The grid, vertical lines then horizontal ones.
        const int w = data->rect.xmax, h = data->rect.ymax;
        int spacing = std::min(w, h) / 3;
        // A smaller side below 6 gives 0 or 1, and a step of 0 would never end the loops. A 30 by
        // 60 preview has step 10, with vertical lines at 6, 16 and 26.
        if (spacing < 2)
            spacing = 3;
        SHAPE_LINE grid;
        ShapeEmptyLine(&grid);
        grid.thickness = 1;
        grid.fill.color.all = 0xffc0c0c0u;
        for (int x = spacing / 2 + 1; x < w; x += spacing) {
            PATH line;
            const SPOINT a{x, 0}, b{x, h};
            PathAddPoint(&line, &a, 0, 0, 2);
            PathAddPoint(&line, &b, 0, 0, 2);
            d.DrawPath(&line, &grid, nullptr);
        }
        for (int y = spacing / 2 + 1; y < h; y += spacing) {
            PATH line;
            const SPOINT a{0, y}, b{w, y};
            PathAddPoint(&line, &a, 0, 0, 2);
            PathAddPoint(&line, &b, 0, 0, 2);
            d.DrawPath(&line, &grid, nullptr);
        }
        d.DrawPath(&data->rectPath, nullptr, &f);
        d.DrawFlush();
        if (drawbot) {
            const SRECT at = PixelRect(rect);
            SRECT source = data->rect;
            // The cached bits are cropped to the rectangle, never stretched: bits 50 wide in a
            // rectangle 40 wide give their left 40 columns.
            source.xmax = std::min(source.xmax, at.xmax - at.xmin);
            source.ymax = std::min(source.ymax, at.ymax - at.ymin);
            nubraui::drawbot::PixelRect src{0, 0, source.xmax, source.ymax};
            drawbot->DrawPixels(reinterpret_cast<const uint8_t*>(data->bits.Row(0)), data->bits.width(),
                                data->bits.height(), data->bits.rowBytes(), src, at.xmin, at.ymin);
        }
        return;
    }
    // Only the background and cover of data are used here; its bits stay as they were.
    if ((fill.style & SHAPE_FILL::fillBitmapBit) && fill.bits && fill.bits->bits)
        DrawBitmap(drawbot, rect, fill.bits, data->background, data->cover, true);
}

void DrawFancyFillInPoints(Drawbot& drawbot, const RectF& rect, const SHAPE_FILL& fill)
{
    const auto scale = static_cast<float>(drawbot.GetScaleFactor());
    const RectF pixels{rect.left * scale, rect.top * scale, rect.right * scale, rect.bottom * scale};
    // Rounded up and at least 1, so a thin control still gets bits. A width of 50.6 makes 51
    // columns, of which the copy takes 50 when the rectangle starts at 0.
    CSpecialFillData data(std::max(1, static_cast<int>(std::ceil(pixels.right - pixels.left))),
                          std::max(1, static_cast<int>(std::ceil(pixels.bottom - pixels.top))));
    DrawFancyFill(&drawbot, pixels, fill, &data);
}

bool DrawBitmap(Drawbot* drawbot, const RectF& rect, SBitmap* bitmap, SRGB background, int cover, bool smooth)
{
    if (!bitmap || !bitmap->bits)
        return false;
    const SRECT at = PixelRect(rect);
    CBitBuffer bits;
    if (!bits.CreateBits(at.xmax - at.xmin, at.ymax - at.ymin))
        return false;
    if (!RenderBitmap(bits, bitmap, background, cover, smooth))
        return false;
    if (drawbot) {
        nubraui::drawbot::PixelRect src{0, 0, bits.width(), bits.height()};
        drawbot->DrawPixels(reinterpret_cast<const uint8_t*>(bits.Row(0)), bits.width(), bits.height(),
                            bits.rowBytes(), src, at.xmin, at.ymin);
    }
    return true;
}

BufferImageP NewImageFromCBitBuffer(CBitBuffer& bits)
{
    nubraui::drawbot::DrawSupplier* supplier = nubraui::drawbot::GetDrawSupplier();
    if (!supplier || !bits.BitsValid())
        return nullptr;
    const uint8_t* pixels = bits.LockBits();
    const size_t size = static_cast<size_t>(bits.rowBytes()) * static_cast<size_t>(bits.height());
    auto* copy = new (std::nothrow) uint8_t[size];
    BufferImageP image;
    if (copy) {
        std::memcpy(copy, pixels, size);
        // The image gets the copy together with its deleter, so it doesn't depend on the caller's
        // bits; delete[] matches the array new.
        image = supplier->NewBufferImage(bits.width(), bits.height(), bits.rowBytes(),
                                         nubraui::drawbot::kLayoutPremultipliedARGB32, copy,
                                         [](uint8_t* p) { delete[] p; });
    }
    bits.UnlockBits();
    return image;
}

BufferImageP NewImageFromSBitmap(SBitmap* bitmap, SRGB background, int cover, bool smooth, const RectF& rect,
                                 bool grey)
{
    if (!bitmap || !bitmap->bits)
        return nullptr;
    const SRECT at = PixelRect(rect);
    CBitBuffer bits;
    if (!bits.CreateBits(at.xmax - at.xmin, at.ymax - at.ymin))
        return nullptr;
    if (!RenderBitmap(bits, bitmap, background, cover, smooth))
        return nullptr;
    if (grey) {
        for (int32_t y = 0; y < bits.height(); ++y) {
            uint32_t* row = bits.Row(y);
            for (int32_t x = 0; x < bits.width(); ++x) {
                const uint32_t p = row[x];
                // The plain mean, with alpha kept: 0xff336699 gives (51 + 102 + 153) / 3 = 102, so
                // 0xff666666. A mean of premultiplied channels can't exceed alpha, so the pixel
                // stays valid.
                const uint32_t v = (((p >> 16) & 255) + ((p >> 8) & 255) + (p & 255)) / 3;
                row[x] = (p & 0xff000000u) | v << 16 | v << 8 | v;
            }
        }
    }
    return NewImageFromCBitBuffer(bits);
}

} // namespace tarvel
