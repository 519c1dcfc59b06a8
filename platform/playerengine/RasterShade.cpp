// Colour records and their shaders: solid colours (with the selection
// hatch), gradients through a 256-entry ramp (linear, radial, focal; pad,
// reflect, repeat) and bitmaps (nearest or bilinear, clamped or repeated,
// with a colour transform per pixel).
#include "playerengine/Raster.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "playerengine/Bitmap.h"
#include "playerengine/Raster_p.h"

using namespace rasterpx;

// ---------------------------------------------------------------------------
// Ramps.

SRGB GradRampColor(const GradColorRamp* ramp, int position)
{
    SRGB out;
    out.all = 0;
    const int n = std::min<int>(ramp->count, GradColorRamp::maxEntries);
    if (n <= 0)
        return out;
    int k = 0;
    // Stops at the first entry at or past the position. Entries that share a ratio make a hard
    // edge: with ratios 0, 128, 128, 255, position 128 gives the colour of entry 1, while position
    // 129 already blends from entry 2 towards entry 3.
    while (k < n && ramp->ratio[k] < position)
        ++k;
    if (k == n)
        return ramp->color[n - 1];
    if (k == 0)
        return ramp->color[0];
    const int r1 = ramp->ratio[k - 1];
    const int r2 = ramp->ratio[k];
    if (r2 <= r1)
        return ramp->color[k];
    const SRGB a = ramp->color[k - 1];
    const SRGB b = ramp->color[k];
    const int span = r2 - r1;
    auto mix = [&](int ca, int cb) {
        // Half the span is added so that the division rounds to nearest: from 10 to 20 over ratios
        // 0 to 4, position 1 gives (30 + 20 + 2) / 4 = 13.
        return static_cast<uint8_t>((ca * (r2 - position) + cb * (position - r1) + span / 2) / span);
    };
    out.rgb.alpha = mix(a.rgb.alpha, b.rgb.alpha);
    out.rgb.red = mix(a.rgb.red, b.rgb.red);
    out.rgb.green = mix(a.rgb.green, b.rgb.green);
    out.rgb.blue = mix(a.rgb.blue, b.rgb.blue);
    return out;
}

// Changes the ramp's straight colours in place. A cache built earlier keeps the old colours until
// BuildCache runs again.
void ColorTransform::Apply(GradColorRamp* ramp) const
{
    const int n = std::min<int>(ramp->count, GradColorRamp::maxEntries);
    for (int i = 0; i < n; ++i)
        ramp->color[i] = Apply(ramp->color[i]);
}

// ---------------------------------------------------------------------------
// RColor.

void RColor::SetUp(CRaster* r)
{
    *this = RColor{};
    // The clearing above also drops the cache pointer without freeing it, so a record that holds a
    // cache must go through FreeCache before it is set up again.
    raster = r;
    slot = -1;
}

bool RColor::BuildCache()
{
    if (kind != kindGradient)
        return true;
    // A second call reuses the table and refills it, so it can follow any change of the ramp.
    if (!cache)
        cache = static_cast<uint32_t*>(std::malloc(256 * sizeof(uint32_t)));
    if (!cache)
        return false;
    // Entries are mixed as straight colours and premultiplied afterwards, once per index, which
    // leaves the shader a plain table lookup.
    for (int i = 0; i < 256; ++i)
        cache[i] = Premultiply(GradRampColor(&ramp, i));
    return true;
}

void RColor::FreeCache()
{
    std::free(cache);
    cache = nullptr;
}

// ---------------------------------------------------------------------------
// Shading.

bool RasterSolidValue(const RColor* c, uint32_t* value)
{
    // The hatch changes from pixel to pixel, so such a colour has no single value even when it is
    // solid.
    if (c->kind != RColor::kindSolid || c->pattern == 2)
        return false;
    // Premultiplied channels may not exceed alpha, hence the caps: alpha 128 with red 200 gives
    // red 128.
    const uint32_t a = std::min<uint32_t>(c->alpha, 255);
    *value = Pack(a, std::min<uint32_t>(c->red, a), std::min<uint32_t>(c->green, a), std::min<uint32_t>(c->blue, a));
    return true;
}

namespace {

int SpreadIndex(double position, uint8_t spread)
{
    // The clamp keeps the conversion to an integer in range. Rounding down rather than towards
    // zero puts -0.5 at -1, so index 0 is not twice as wide as the others.
    const double p = std::floor(std::clamp(position, -1.0e9, 1.0e9));
    const auto i = static_cast<int64_t>(p);
    switch (spread) {
    case GradColorRamp::spreadRepeat:
        return static_cast<int>(i & 255);
    case GradColorRamp::spreadReflect: {
        // A period of 512 runs up the ramp and back down: 300 gives 211, and -1 becomes 511 and
        // gives 0, so both ends join without a jump.
        const int m = static_cast<int>(i & 511);
        return m < 256 ? m : 511 - m;
    }
    default:
        return static_cast<int>(std::clamp<int64_t>(i, 0, 255));
    }
}

void ShadeGradient(const RColor* c, int32_t x, int32_t y, int32_t n, uint32_t* out)
{
    const MATRIX& m = c->invMatrix;
    const double a = m.a / 65536.0, b = m.b / 65536.0, cc = m.c / 65536.0, d = m.d / 65536.0;
    // Starts at the pixel's centre. The coefficients are 16.16, but the translation is in 1/256
    // units, hence its different divisor.
    double gx = a * (x + 0.5) + cc * (y + 0.5) + m.tx / 256.0;
    double gy = b * (x + 0.5) + d * (y + 0.5) + m.ty / 256.0;
    const uint8_t spread = c->ramp.spread;
    // Not checked for null: a gradient may be shaded only after BuildCache has returned true.
    const uint32_t* ramp = c->cache;
    if (!(c->fillType & RColor::fillRadial)) {
        for (int32_t i = 0; i < n; ++i, gx += a)
            out[i] = ramp[SpreadIndex((gx + 16384.0) / 128.0, spread)];
        return;
    }
    const double R = 16384.0;
    // Keeps the focal point strictly inside the circle, so c0 below stays negative and the ray
    // meets the circle ahead of the point.
    const double focal = std::clamp(c->ramp.focal / 256.0, -0.98, 0.98) * R;
    if (focal == 0.0) {
        for (int32_t i = 0; i < n; ++i, gx += a, gy += b)
            out[i] = ramp[SpreadIndex(std::sqrt(gx * gx + gy * gy) / 64.0, spread)];
        return;
    }
    // Focal: t is |P - F| / |E - F|, E where the ray from F through P meets
    // the circle of radius R.
    const double c0 = focal * focal - R * R;
    for (int32_t i = 0; i < n; ++i, gx += a, gy += b) {
        const double dx = gx - focal, dy = gy;
        const double dd = dx * dx + dy * dy;
        double t = 0.0;
        if (dd > 0.0) {
            const double fd = focal * dx;
            // Solves |F + s(P - F)| = R for s; t is 1 / s. With focal 8192 and P at (12288, 0), dd
            // is 4096 squared and den twice that, so t = 0.5 and the index is 128.
            const double disc = std::max(0.0, fd * fd - dd * c0);
            const double den = -fd + std::sqrt(disc);
            t = den > 0.0 ? dd / den : 1.0e9;
        }
        out[i] = ramp[SpreadIndex(t * 256.0, spread)];
    }
}

// i modulo size, without a division in the common cases.
inline int32_t Wrap(int64_t i, int32_t size, double inverse)
{
    // As unsigned, a negative index becomes huge, so one comparison tests both ends.
    if (static_cast<uint64_t>(i) < static_cast<uint64_t>(size))
        return static_cast<int32_t>(i);
    int64_t r = i - static_cast<int64_t>(std::floor(static_cast<double>(i) * inverse)) * size;
    // Multiplying by the reciprocal can miss the quotient by one: 49 times 1.0 / 49 falls just
    // below 1 and leaves r = 49. The exact remainder then corrects it.
    if (r < 0 || r >= size)
        r = ((r % size) + size) % size;
    return static_cast<int32_t>(r);
}

inline int32_t Clamp(int64_t i, int32_t size)
{
    if (static_cast<uint64_t>(i) < static_cast<uint64_t>(size))
        return static_cast<int32_t>(i);
    return i < 0 ? 0 : size - 1;
}

void ShadeBitmap(const RColor* c, int32_t x, int32_t y, int32_t n, uint32_t* out)
{
    // Needs a bitmap with width and height of at least 1, as both are divided by and used as index
    // bounds.
    const SBitmapCore* bm = c->bitmap;
    const int32_t w = bm->width, h = bm->height;
    const MATRIX& m = c->invMatrix;
    const bool clipped = (c->fillType & RColor::fillBitmapClipped) != 0;
    const bool smooth = c->raster && c->raster->quality >= 2 && !(c->fillType & RColor::fillBitmapNoSmooth);
    const bool direct = bm->format == SBitmapCore::format32;
    const double invW = 1.0 / w, invH = 1.0 / h;
    auto column = [&](int64_t i) { return clipped ? Clamp(i, w) : Wrap(i, w, invW); };
    auto row = [&](int64_t j) { return clipped ? Clamp(j, h) : Wrap(j, h, invH); };
    auto texel = [&](int32_t u, int32_t v) -> uint32_t {
        if (direct)
            return reinterpret_cast<const uint32_t*>(bm->bits + static_cast<int64_t>(v) * bm->rowBytes)[u];
        return bm->GetRGBPixel(u, v);
    };
    // Samples at the pixel's centre, in 64 bits because 16.16 products outgrow 32. With an
    // unscaled, unshifted matrix, x = 3 gives 3.5, which is column 3.
    int64_t u = int64_t{m.a} * x + int64_t{m.c} * y + (int64_t{m.a} + m.c) / 2 + m.tx;
    int64_t v = int64_t{m.b} * x + int64_t{m.d} * y + (int64_t{m.b} + m.d) / 2 + m.ty;
    for (int32_t i = 0; i < n; ++i, u += m.a, v += m.b) {
        uint32_t p;
        if (smooth) {
            // Weights of 12 bits: the four products of a channel stay
            // within 32 bits.
            const int64_t su = u - 0x8000, sv = v - 0x8000;
            // Texel centres lie at halves, so taking off 0x8000 makes 3.5 exactly column 3 with no
            // share of column 4. Each neighbour is wrapped or clamped by itself, so edges blend
            // with the right texel.
            const int32_t u0 = column(su >> 16), u1 = column((su >> 16) + 1);
            const int32_t v0 = row(sv >> 16), v1 = row((sv >> 16) + 1);
            const uint32_t fu = static_cast<uint32_t>((su >> 4) & 0xfff);
            const uint32_t fv = static_cast<uint32_t>((sv >> 4) & 0xfff);
            const uint32_t t00 = texel(u0, v0), t10 = texel(u1, v0);
            const uint32_t t01 = texel(u0, v1), t11 = texel(u1, v1);
            const uint32_t w00 = (4096 - fu) * (4096 - fv), w10 = fu * (4096 - fv);
            const uint32_t w01 = (4096 - fu) * fv, w11 = fu * fv;
            // Two channels at once, each in a 32-bit lane.
            auto rb = [](uint32_t t) { return (uint64_t{(t >> 16) & 255} << 32) | (t & 255); };
            auto ag = [](uint32_t t) { return (uint64_t{t >> 24} << 32) | ((t >> 8) & 255); };
            // The weights add up to 2^24, so a lane reaches at most 255 * 2^24 and never carries
            // into the one above.
            const uint64_t sumRB = rb(t00) * w00 + rb(t10) * w10 + rb(t01) * w01 + rb(t11) * w11;
            const uint64_t sumAG = ag(t00) * w00 + ag(t10) * w10 + ag(t01) * w01 + ag(t11) * w11;
            // Divides by 2^24, rounding halves up: an even mix of 100 and 101 shifts to 201, then
            // (201 + 1) >> 1 = 101.
            auto round = [](uint64_t lane) { return static_cast<uint32_t>((((lane & 0xffffffffu) >> 23) + 1) >> 1); };
            p = round(sumAG >> 32) << 24 | round(sumRB >> 32) << 16 | round(sumAG) << 8 | round(sumRB);
        } else {
            p = texel(column(u >> 16), row(v >> 16));
        }
        // The transform works on straight colours, so the sampled premultiplied pixel is converted
        // there and back.
        if (c->cxform.flags)
            p = Premultiply(c->cxform.Apply(Unpremultiply(p)));
        out[i] = p;
    }
}

// Pattern 2: every fourth diagonal of the device in a contrasting colour.
void Hatch(const RColor* c, int32_t x, int32_t y, int32_t n, uint32_t* out)
{
    const int64_t ox = c->raster ? c->raster->origin.x : 0;
    const int64_t oy = c->raster ? c->raster->origin.y : 0;
    for (int32_t i = 0; i < n; ++i) {
        uint32_t& p = out[i];
        // Setting alpha alone amounts to laying the premultiplied pixel over black.
        p |= 0xff000000u;
        // The sum is constant along a diagonal, and the device origin keeps the lines aligned
        // between buffers. The mask also works for negative sums.
        if (((x + i + ox + y + oy) & 3) == 0) {
            // Chooses black on light and white on dark: grey 128 sums to 384 and turns black, grey
            // 127 sums to 381 and turns white.
            const uint32_t sum = ((p >> 16) & 255) + ((p >> 8) & 255) + (p & 255);
            p = sum >= 384 ? 0xff000000u : 0xffffffffu;
        }
    }
}

} // namespace

void RasterShadeSpan(const RColor* c, int32_t x, int32_t y, int32_t n, uint32_t* out)
{
    switch (c->kind) {
    case RColor::kindSolid: {
        const uint32_t a = std::min<uint32_t>(c->alpha, 255);
        const uint32_t v =
            Pack(a, std::min<uint32_t>(c->red, a), std::min<uint32_t>(c->green, a), std::min<uint32_t>(c->blue, a));
        std::fill(out, out + n, v);
        break;
    }
    case RColor::kindGradient:
        ShadeGradient(c, x, y, n, out);
        break;
    case RColor::kindBitmap:
        ShadeBitmap(c, x, y, n, out);
        break;
    default:
        // Clip colours end here as transparent pixels, before a pattern could make them opaque.
        std::fill(out, out + n, 0u);
        return;
    }
    // Runs after shading because the hatch picks its contrast from the shaded pixels. Other
    // patterns force bitmaps and gradients opaque but leave solids alone, which keeps them equal
    // to RasterSolidValue.
    if (c->pattern == 2)
        Hatch(c, x, y, n, out);
    else if (c->pattern != 0 && c->kind != RColor::kindSolid)
        for (int32_t i = 0; i < n; ++i)
            out[i] |= 0xff000000u;
}
