// Blend layers composited onto the pixels below them: pixman's operators
// where it has the mode, our own loops for subtract and invert.
#include <algorithm>

#include <pixman.h>

#include "playerengine/Raster.h"
#include "playerengine/Raster_p.h"

using namespace rasterpx;

namespace {

bool PixmanOp(uint8_t mode, pixman_op_t* op)
{
    switch (mode) {
    case blendMultiply:
        *op = PIXMAN_OP_MULTIPLY;
        return true;
    case blendScreen:
        *op = PIXMAN_OP_SCREEN;
        return true;
    case blendLighten:
        *op = PIXMAN_OP_LIGHTEN;
        return true;
    case blendDarken:
        *op = PIXMAN_OP_DARKEN;
        return true;
    case blendDifference:
        *op = PIXMAN_OP_DIFFERENCE;
        return true;
    case blendAdd:
        *op = PIXMAN_OP_ADD;
        return true;
    case blendAlpha:
        *op = PIXMAN_OP_IN_REVERSE;
        return true;
    case blendErase:
        *op = PIXMAN_OP_OUT_REVERSE;
        return true;
    case blendOverlay:
        *op = PIXMAN_OP_OVERLAY;
        return true;
    case blendHardLight:
        *op = PIXMAN_OP_HARD_LIGHT;
        return true;
    case blendSubtract:
    case blendInvert:
        return false;
    default:   // layer, and normal levels nested in others
        *op = PIXMAN_OP_OVER;
        return true;
    }
}

// Subtract: where both are opaque, max(0, dst - src) per colour channel;
// in general the separable form (1 - as) d + (1 - ad) s + max(0, as d - ad s),
// alpha as + ad - as ad.
uint32_t Subtract(uint32_t s, uint32_t d)
{
    const uint32_t as = s >> 24, ad = d >> 24;
    uint32_t out = (as + ad - Div255(as * ad)) << 24;
    for (int shift = 0; shift < 24; shift += 8) {
        const int32_t sc = static_cast<int32_t>((s >> shift) & 255);
        const int32_t dc = static_cast<int32_t>((d >> shift) & 255);
        const int32_t both = std::max<int32_t>(0, static_cast<int32_t>(as) * dc - static_cast<int32_t>(ad) * sc);
        int32_t v = static_cast<int32_t>(Div255((255 - as) * dc) + Div255((255 - ad) * sc) +
                                         Div255(static_cast<uint32_t>(both)));
        v = std::min<int32_t>(v, static_cast<int32_t>(out >> 24));
        out |= static_cast<uint32_t>(v) << shift;
    }
    return out;
}

// Invert: where the layer covers, the pixels below turn to their negative:
// (1 - as) d + as (ad - d) per colour channel, alpha unchanged.
uint32_t Invert(uint32_t s, uint32_t d)
{
    const uint32_t as = s >> 24, ad = d >> 24;
    uint32_t out = ad << 24;
    for (int shift = 0; shift < 24; shift += 8) {
        const uint32_t dc = std::min<uint32_t>((d >> shift) & 255, ad);
        const uint32_t v = Div255((255 - as) * dc) + Div255(as * (ad - dc));
        out |= std::min(v, ad) << shift;
    }
    return out;
}

} // namespace

void RasterCompositeLayer(const uint32_t* layer, int32_t layerStride, const RasterTarget& dst, const SRECT& rect,
                          uint8_t mode)
{
    const int32_t w = rect.xmax - rect.xmin;
    const int32_t h = rect.ymax - rect.ymin;
    if (w <= 0 || h <= 0)
        return;
    pixman_op_t op;
    if (PixmanOp(mode, &op)) {
        pixman_image_t* src = pixman_image_create_bits(PIXMAN_a8r8g8b8, w, h, const_cast<uint32_t*>(layer),
                                                       layerStride * 4);
        pixman_image_t* out =
            pixman_image_create_bits(PIXMAN_a8r8g8b8, w, h, dst.At(rect.xmin, rect.ymin), dst.stride * 4);
        if (src && out)
            pixman_image_composite32(op, src, nullptr, out, 0, 0, 0, 0, 0, 0, w, h);
        if (src)
            pixman_image_unref(src);
        if (out)
            pixman_image_unref(out);
        return;
    }
    for (int32_t y = 0; y < h; ++y) {
        const uint32_t* s = layer + static_cast<int64_t>(y) * layerStride;
        uint32_t* d = dst.At(rect.xmin, rect.ymin + y);
        for (int32_t x = 0; x < w; ++x) {
            if (s[x] == 0)
                continue;
            d[x] = mode == blendSubtract ? Subtract(s[x], d[x]) : Invert(s[x], d[x]);
        }
    }
}
