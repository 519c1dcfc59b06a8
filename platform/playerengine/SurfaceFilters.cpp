/*
 * Computes bitmap effects on premultiplied 32-bit pixels: shadows, glows, bevels, blurs and colour
 * matrices. SurfaceFilter::Apply copies the source into a buffer of the destination's size, runs
 * the filter's own Filter on it and writes the result back; OutputRect tells how large that
 * destination has to be. Shadows, glows and bevels share one path: the source's alpha is blurred
 * on a padded plane, read at an offset, turned into a coloured effect pixel and joined with the
 * source by Compose. OutputRect and Filter take radii, passes and offsets from the same helpers,
 * so a change to one of these moves both.
 */
#include "playerengine/SurfaceFilters.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "playerengine/Bitmap.h"

DropShadowFilter::DropShadowFilter(uint32_t color, double blurX, double blurY, int quality, double angle,
                                   double distance, int strength, bool inner, bool knockout, bool compositeSource)
    : SurfaceFilter(SurfaceFilterKind::kDropShadow), color(color), blurX(blurX), blurY(blurY), quality(quality),
      angle(angle), distance(distance), strength(strength), inner(inner), knockout(knockout),
      compositeSource(compositeSource)
{
}

BlurFilter::BlurFilter(double blurX, double blurY, int quality)
    : SurfaceFilter(SurfaceFilterKind::kBlur), blurX(blurX), blurY(blurY), quality(quality)
{
}

GlowFilter::GlowFilter(uint32_t color, double blurX, double blurY, int quality, int strength, bool inner,
                       bool knockout, bool compositeSource)
    : SurfaceFilter(SurfaceFilterKind::kGlow), color(color), blurX(blurX), blurY(blurY), quality(quality),
      strength(strength), inner(inner), knockout(knockout), compositeSource(compositeSource)
{
}

BevelFilter::BevelFilter(uint32_t highlightColor, uint32_t shadowColor, double blurX, double blurY, int quality,
                         double angle, double distance, int strength, bool inner, bool knockout, bool onTop,
                         bool compositeSource)
    : SurfaceFilter(SurfaceFilterKind::kBevel), highlightColor(highlightColor), shadowColor(shadowColor),
      blurX(blurX), blurY(blurY), quality(quality), angle(angle), distance(distance), strength(strength),
      inner(inner), knockout(knockout), onTop(onTop), compositeSource(compositeSource)
{
}

GradientGlowAndBevelFilter::GradientGlowAndBevelFilter(const GradColorRamp& ramp, double blurX, double blurY,
                                                       int quality, double angle, double distance, int strength,
                                                       bool inner, bool doBevel, bool knockout, bool onTop,
                                                       bool compositeSource)
    : SurfaceFilter(SurfaceFilterKind::kGradientGlowOrBevel), ramp(ramp), blurX(blurX), blurY(blurY),
      quality(quality), angle(angle), distance(distance), strength(strength), inner(inner), doBevel(doBevel),
      knockout(knockout), onTop(onTop), compositeSource(compositeSource)
{
    // The parameter hides the member, hence `this->`. The count is cut to kMaxStops and the
    // entries past it are cleared, so nothing the caller left there stays in the filter.
    this->ramp.count = static_cast<uint8_t>(std::min<int>(this->ramp.count, kMaxStops));
    for (int i = this->ramp.count; i < GradColorRamp::maxEntries; ++i) {
        this->ramp.ratio[i] = 0;
        this->ramp.color[i].all = 0;
    }
}

ColorMatrixFilter::ColorMatrixFilter() : SurfaceFilter(SurfaceFilterKind::kColorMatrix)
{
    // Four rows of five: indices 0, 6, 12 and 18 are the channels' own factors, and the fifth
    // column holds offsets.
    for (int i = 0; i < 20; ++i)
        matrix[i] = i % 6 == 0 ? 1.0f : 0.0f;
}

// Makes a 16.16 copy of the matrix and notes whether it is the identity. Filter reads the float
// matrix, so its result does not depend on this call.
void ColorMatrixFilter::GenerateOptimizedMatrix()
{
    isIdentity = true;
    for (int i = 0; i < 20; ++i) {
        // 0.5 becomes 32768. Values outside the 32-bit range are saturated before lround, whose
        // result may be a 32-bit long: 40000 would give about 2.6 billion and becomes INT32_MAX.
        const double v = static_cast<double>(matrix[i]) * 65536.0;
        int32_t fixed = 0;
        if (std::isnan(v))
            fixed = 0;
        else if (v >= 2147483647.0)
            fixed = INT32_MAX;
        else if (v <= -2147483648.0)
            fixed = INT32_MIN;
        else
            fixed = static_cast<int32_t>(std::lround(v));
        fixedMatrix[i] = fixed;
        const bool diagonal = i % 6 == 0 && i < 19;
        // Compared after rounding, so a factor such as 1.000001, which rounds to 65536, still
        // counts as 1.
        if (fixed != (diagonal ? 0x10000 : 0))
            isIdentity = false;
    }
    optimized = true;
}

// ---------------------------------------------------------------------------
// Pixel work

namespace {

constexpr int kMaxPasses = 15;
// Limit of a blur radius and of an offset, in pixels. With 15 passes the padding of a plane is at
// most 15 * 2^20 + 2^20 = 2^24 a side, which fits int32_t.
constexpr int32_t kMaxSpread = 1 << 20;
constexpr int32_t kOpaque = 255 << 8;   // alpha planes hold alpha times 256

// The radius r of a box 2r + 1 wide: a blur of 4 gives r = 2 and a box of 5, and a blur below 2
// gives 0, no blur.
int32_t BlurRadius(double blur, double scale)
{
    const double b = blur * scale;
    // Written as a negation so that NaN also gives 0; infinity is caught by the limit below.
    if (!(b > 0))
        return 0;
    return static_cast<int32_t>(std::min(std::floor(b / 2), static_cast<double>(kMaxSpread)));
}

// A quality of 0 runs no pass, so there is neither blur nor spread.
int Passes(int quality)
{
    return std::clamp(quality, 0, kMaxPasses);
}

int32_t Whole(double v)
{
    if (!std::isfinite(v))
        return 0;
    return static_cast<int32_t>(std::clamp(std::lround(v), -static_cast<long>(kMaxSpread),
                                           static_cast<long>(kMaxSpread)));
}

// The angle is in radians, with 0 along x. A distance of 4 at pi/4 gives 2.83 on both axes,
// rounded to 3 whole pixels.
void OffsetOf(double distance, double angle, double scaleX, double scaleY, int32_t& dx, int32_t& dy)
{
    if (!std::isfinite(distance) || !std::isfinite(angle)) {
        dx = dy = 0;
        return;
    }
    dx = Whole(distance * std::cos(angle) * scaleX);
    dy = Whole(distance * std::sin(angle) * scaleY);
}

// With both edges inside this range, the width of a rectangle, at most 2^31 - 2, still fits 32
// bits.
SCOORD Clamp32(int64_t v)
{
    return static_cast<SCOORD>(std::clamp<int64_t>(v, -0x3FFFFFFF, 0x3FFFFFFF));
}

// Not for an empty rectangle: emptiness is a marker value in xmin, which growing or moving would
// destroy.
SRECT Grown(const SRECT& r, int64_t gx, int64_t gy)
{
    return SRECT{Clamp32(r.xmin - gx), Clamp32(r.xmax + gx), Clamp32(r.ymin - gy), Clamp32(r.ymax + gy)};
}

SRECT Moved(const SRECT& r, int64_t dx, int64_t dy)
{
    return SRECT{Clamp32(r.xmin + dx), Clamp32(r.xmax + dx), Clamp32(r.ymin + dy), Clamp32(r.ymax + dy)};
}

SRECT Union(const SRECT& a, const SRECT& b)
{
    return SRECT{std::min(a.xmin, b.xmin), std::max(a.xmax, b.xmax), std::min(a.ymin, b.ymin),
                 std::max(a.ymax, b.ymax)};
}

bool Empty(const SRECT& r)
{
    return r.xmin == rectEmptyValue;
}

// One pass of a box of 2r + 1 along rows (step 1) or columns (step w).
void BoxPass(std::vector<int32_t>& p, int32_t w, int32_t h, int32_t r, bool rows)
{
    if (r <= 0)
        return;
    // The same code runs along rows or columns: `step` leads to the next value of a line,
    // `lineStep` to the next line.
    const int32_t n = rows ? w : h, lines = rows ? h : w;
    const size_t step = rows ? 1 : static_cast<size_t>(w), lineStep = rows ? static_cast<size_t>(w) : 1;
    std::vector<int64_t> sum(static_cast<size_t>(n) + 1);
    const int64_t box = 2 * static_cast<int64_t>(r) + 1;
    for (int32_t line = 0; line < lines; ++line) {
        int32_t* first = p.data() + line * lineStep;
        // sum[i] is the total of the first i values, so a box costs one subtraction whatever its
        // radius. The sums of a line are complete before it is overwritten, which lets the pass
        // work in place.
        sum[0] = 0;
        for (int32_t i = 0; i < n; ++i)
            sum[i + 1] = sum[i] + first[i * step];
        for (int32_t i = 0; i < n; ++i) {
            const int64_t lo = std::max<int64_t>(0, int64_t{i} - r);
            const int64_t hi = std::min<int64_t>(n, int64_t{i} + r + 1);
            // The divisor stays the full box even where the box is cut at the border, so what lies
            // outside counts as 0. With r = 1, the row 0 0 300 0 0 becomes 0 100 100 100 0.
            first[i * step] = static_cast<int32_t>((sum[hi] - sum[lo] + box / 2) / box);
        }
    }
}

// Repeated boxes come close to a Gaussian. A pass carries values r pixels further, so the reach is
// r * passes; BlurredPadded and SpreadRect rely on that.
void Blur(std::vector<int32_t>& p, int32_t w, int32_t h, int32_t rx, int32_t ry, int passes)
{
    for (int i = 0; i < passes; ++i) {
        BoxPass(p, w, h, rx, true);
        BoxPass(p, w, h, ry, false);
    }
}

// Outside the plane everything is transparent, so callers may pass shifted positions without
// checking them.
int32_t Sample(const std::vector<int32_t>& p, int32_t w, int32_t h, int64_t x, int64_t y)
{
    if (x < 0 || y < 0 || x >= w || y >= h)
        return 0;
    return p[static_cast<size_t>(y) * w + static_cast<size_t>(x)];
}

// An alpha plane value scaled by an 8.8 strength, as an alpha 0..255.
int Strengthen(int64_t v, int strength)
{
    // Strength 256 means 1. Alpha 128 is 32768 on the plane; at strength 384 (1.5) it becomes
    // 49152, which is alpha 192. A negative strength counts as 0.
    const int64_t s = std::clamp<int64_t>(v * std::max(strength, 0) >> 8, 0, kOpaque);
    return static_cast<int>((s + 128) >> 8);
}

// a * b / 255, rounded, without a division; 255 times any channel value gives that value back
// exactly.
int Mul255(int a, int b)
{
    const int t = a * b + 128;
    return (t + (t >> 8)) >> 8;
}

// A straight colour at an alpha 0..255 (its own alpha included) as a
// premultiplied pixel.
uint32_t Premultiplied(uint32_t straight, int alpha)
{
    // The colours are multiplied by the combined alpha, not by `alpha` alone: 0x80FF0000 at alpha
    // 128 gives a = 64 and r = 64, the pixel 0x40400000.
    const int a = Mul255(static_cast<int>(straight >> 24), alpha);
    const int r = Mul255(static_cast<int>((straight >> 16) & 0xFF), a);
    const int g = Mul255(static_cast<int>((straight >> 8) & 0xFF), a);
    const int b = Mul255(static_cast<int>(straight & 0xFF), a);
    return static_cast<uint32_t>(a) << 24 | static_cast<uint32_t>(r) << 16 | static_cast<uint32_t>(g) << 8 |
           static_cast<uint32_t>(b);
}

uint32_t ScaledPixel(uint32_t px, int k)
{
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8)
        out |= static_cast<uint32_t>(Mul255(static_cast<int>((px >> shift) & 0xFF), k)) << shift;
    return out;
}

// Premultiplied `top` over `bottom`.
uint32_t Over(uint32_t top, uint32_t bottom)
{
    const int keep = 255 - static_cast<int>(top >> 24);
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        // The sum is held to 255 because an overflow would carry into the next channel, as could
        // happen with a `top` whose colours exceed its alpha.
        const int v = static_cast<int>((top >> shift) & 0xFF) + Mul255(static_cast<int>((bottom >> shift) & 0xFF), keep);
        out |= static_cast<uint32_t>(std::min(v, 255)) << shift;
    }
    return out;
}

// Where the effect goes relative to the source.
enum class Placement { kOuter, kInner, kFull };

// Puts the effect pixel `e` and the source pixel together.
uint32_t Compose(uint32_t e, uint32_t source, Placement placement, bool knockout, bool compositeSource)
{
    // An outer effect lies below the source, and knockout cuts the source's shape out of it. Inner
    // and full effects lie above the source, and knockout leaves the effect alone. In both cases
    // knockout outweighs compositeSource.
    const int sa = static_cast<int>(source >> 24);
    if (placement == Placement::kOuter) {
        if (knockout)
            return ScaledPixel(e, 255 - sa);
        return compositeSource ? Over(source, e) : e;
    }
    if (knockout || !compositeSource)
        return e;
    return Over(e, source);
}

// The alpha 0..255 of a shadow or glow at a pixel: the blurred, shifted
// source alpha (its complement inside the source for inner effects).
int ShadowAlpha(const std::vector<int32_t>& blurred, int32_t w, int32_t h, int32_t x, int32_t y, int32_t dx,
                int32_t dy, int strength, bool inner, int sourceAlpha)
{
    // Reading at x - dx moves the shadow by +dx.
    int32_t e = Sample(blurred, w, h, int64_t{x} - dx, int64_t{y} - dy);
    if (inner)
        e = kOpaque - e;
    // An inner effect shows where the shifted source is missing, so the alpha is inverted before
    // the strength is applied; the source's alpha then keeps it inside the shape.
    int a = Strengthen(e, strength);
    if (inner)
        a = Mul255(a, sourceAlpha);
    return a;
}

// The source alpha blurred on a plane padded round it by `dx`, `dy` and the
// blur's spread: shadows, glows and bevels read it that far off, so what the
// blur spreads past the buffer's edge is kept (a shadow or an inner bevel is
// otherwise cut where the source's rectangle lies, moved by the offset). The
// source's pixel (x, y) is the plane's (x + px, y + py).
struct PaddedAlpha
{
    // Alpha times 256, in rows of w values.
    std::vector<int32_t> a;
    int32_t w = 0, h = 0, px = 0, py = 0;
};

PaddedAlpha BlurredPadded(const uint32_t* in, int32_t w, int32_t h, double blurX, double blurY, int quality,
                          int32_t dx, int32_t dy)
{
    const int32_t rx = BlurRadius(blurX, 1.0), ry = BlurRadius(blurY, 1.0), passes = Passes(quality);
    PaddedAlpha p;
    // The offset's size plus the blur's full reach. For dx = 3, radius 2 and 3 passes, px is 9,
    // and a source 10 wide gets a plane 28 wide. The size of the offset is used because bevels
    // read in both directions.
    p.px = static_cast<int32_t>(std::abs(int64_t{dx}) + int64_t{std::max(rx, 0)} * passes);
    p.py = static_cast<int32_t>(std::abs(int64_t{dy}) + int64_t{std::max(ry, 0)} * passes);
    p.w = w + 2 * p.px;
    p.h = h + 2 * p.py;
    p.a.assign(static_cast<size_t>(p.w) * p.h, 0);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            p.a[static_cast<size_t>(y + p.py) * p.w + static_cast<size_t>(x + p.px)] =
                static_cast<int32_t>(in[static_cast<size_t>(y) * w + x] >> 24) << 8;
    Blur(p.a, p.w, p.h, rx, ry, passes);
    return p;
}

void ShadowLike(const uint32_t* in, uint32_t* out, int32_t w, int32_t h, uint32_t color, double blurX, double blurY,
                int quality, int32_t dx, int32_t dy, int strength, bool inner, bool knockout, bool compositeSource)
{
    const PaddedAlpha a = BlurredPadded(in, w, h, blurX, blurY, quality, dx, dy);
    const Placement placement = inner ? Placement::kInner : Placement::kOuter;
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            const size_t i = static_cast<size_t>(y) * w + x;
            const int sa = static_cast<int>(in[i] >> 24);
            // The plane's own padding is added to reach the source's pixel; leaving it out would
            // shift the effect by px and py.
            const int alpha = ShadowAlpha(a.a, a.w, a.h, x + a.px, y + a.py, dx, dy, strength, inner, sa);
            out[i] = Compose(Premultiplied(color, alpha), in[i], placement, knockout, compositeSource);
        }
}

// The signed bevel amount at a pixel (alpha plane units): positive on the
// lit side (the source moved against the light), negative on the shadowed
// side.
int64_t BevelAmount(const std::vector<int32_t>& blurred, int32_t w, int32_t h, int32_t x, int32_t y, int32_t dx,
                    int32_t dy, int strength)
{
    // With dx = 2 and no blur, a pixel on the source's left edge reads 65280 ahead and 0 behind,
    // so at strength 256 its amount is +65280, fully lit. On the right edge it is the reverse.
    const int64_t lit = Sample(blurred, w, h, int64_t{x} + dx, int64_t{y} + dy);
    const int64_t dark = Sample(blurred, w, h, int64_t{x} - dx, int64_t{y} - dy);
    return std::clamp<int64_t>((lit - dark) * std::max(strength, 0) >> 8, -kOpaque, kOpaque);
}

// onTop outweighs `inner`: the effect then covers both sides of the source's outline.
Placement BevelPlacement(bool inner, bool onTop)
{
    if (onTop)
        return Placement::kFull;
    return inner ? Placement::kInner : Placement::kOuter;
}

// Keeps an effect on its side of the outline, in proportion to the source's alpha, so soft edges
// get a share of it.
int Masked(int alpha, Placement placement, int sourceAlpha)
{
    if (placement == Placement::kInner)
        return Mul255(alpha, sourceAlpha);
    if (placement == Placement::kOuter)
        return Mul255(alpha, 255 - sourceAlpha);
    return alpha;
}

SRECT SpreadRect(const SRECT& input, double blurX, double blurY, int quality, int32_t dx, int32_t dy, bool both)
{
    if (Empty(input))
        return input;
    const int passes = Passes(quality);
    const SRECT grown = Grown(input, int64_t{BlurRadius(blurX, 1.0)} * passes, int64_t{BlurRadius(blurY, 1.0)} * passes);
    // The source's own rectangle is always part of the result. For x from 0 to 10, reach 2 and dx
    // = 5, the moved part is 3 to 17 and the union 0 to 17; with `both`, the opposite part -7 to 7
    // widens it to -7 to 17.
    SRECT out = Union(input, Moved(grown, dx, dy));
    if (both)
        out = Union(out, Moved(grown, -int64_t{dx}, -int64_t{dy}));
    return out;
}

// The spread of a filter scaled by scaleX and scaleY: blur and distance are
// scaled, then the rectangle spreads as at scale 1.
SRECT ScaledSpread(const SRECT& input, double blurX, double blurY, int quality, double distance, double angle,
                   double scaleX, double scaleY, bool both)
{
    int32_t dx = 0, dy = 0;
    OffsetOf(distance, angle, scaleX, scaleY, dx, dy);
    return SpreadRect(input, blurX * scaleX, blurY * scaleY, quality, dx, dy, both);
}

} // namespace

// Both rectangles are in one coordinate system and must have exactly the size of their bitmaps.
// False means that nothing was written to the destination.
bool SurfaceFilter::Apply(const SBitmapCore& source, const SRECT& sourceRect, SBitmapCore& destination,
                          const SRECT& destinationRect) const
{
    auto fits = [](const SBitmapCore& b, const SRECT& r) {
        return b.format == SBitmapCore::format32 && b.bits && !Empty(r) &&
               int64_t{r.xmax} - r.xmin == b.width && int64_t{r.ymax} - r.ymin == b.height && b.width > 0 &&
               b.height > 0 && int64_t{b.rowBytes} >= int64_t{b.width} * 4;
    };
    if (!fits(source, sourceRect) || !fits(destination, destinationRect))
        return false;
    const int32_t w = destination.width, h = destination.height;
    // Working on copies lets source and destination share their memory. Pixels the source does not
    // cover stay transparent.
    std::vector<uint32_t> in(static_cast<size_t>(w) * h, 0), out(static_cast<size_t>(w) * h, 0);
    // Where the source's first column lands: with xmin 10 for the source and 4 for the
    // destination, column 0 goes to column 6.
    const int64_t ox = int64_t{sourceRect.xmin} - destinationRect.xmin;
    const int64_t oy = int64_t{sourceRect.ymin} - destinationRect.ymin;
    for (int32_t sy = 0; sy < source.height; ++sy) {
        const int64_t y = sy + oy;
        if (y < 0 || y >= h)
            continue;
        const auto* row = reinterpret_cast<const uint32_t*>(source.bits + static_cast<size_t>(sy) * source.rowBytes);
        // Source pixels outside the destination are dropped before filtering, so they add nothing
        // to a blur near its border either.
        const int64_t x0 = std::max<int64_t>(0, ox), x1 = std::min<int64_t>(w, ox + source.width);
        for (int64_t x = x0; x < x1; ++x)
            in[static_cast<size_t>(y) * w + static_cast<size_t>(x)] = row[x - ox];
    }
    Filter(in.data(), out.data(), w, h);
    for (int32_t y = 0; y < h; ++y) {
        // Rows are found by rowBytes, which may exceed width * 4; the bytes past the width are
        // left as they are.
        auto* row = reinterpret_cast<uint32_t*>(destination.bits + static_cast<size_t>(y) * destination.rowBytes);
        std::copy(out.begin() + static_cast<ptrdiff_t>(y) * w, out.begin() + static_cast<ptrdiff_t>(y + 1) * w, row);
    }
    return true;
}

SRECT DropShadowFilter::OutputRect(const SRECT& input, double scaleX, double scaleY) const
{
    // An inner shadow is masked by the source's alpha and cannot leave its rectangle.
    if (inner)
        return input;
    return ScaledSpread(input, blurX, blurY, quality, distance, angle, scaleX, scaleY, false);
}

void DropShadowFilter::Filter(const uint32_t* in, uint32_t* out, int32_t w, int32_t h) const
{
    int32_t dx = 0, dy = 0;
    // Filter has no scale of its own: blur and distance are used as pixels of the buffer it is
    // given.
    OffsetOf(distance, angle, 1.0, 1.0, dx, dy);
    ShadowLike(in, out, w, h, color, blurX, blurY, quality, dx, dy, strength, inner, knockout, compositeSource);
}

SRECT BlurFilter::OutputRect(const SRECT& input, double scaleX, double scaleY) const
{
    return ScaledSpread(input, blurX, blurY, quality, 0, 0, scaleX, scaleY, false);
}

void BlurFilter::Filter(const uint32_t* in, uint32_t* out, int32_t w, int32_t h) const
{
    const size_t n = static_cast<size_t>(w) * h;
    std::vector<int32_t> channel(n);
    std::fill(out, out + n, 0u);
    const int32_t rx = BlurRadius(blurX, 1.0), ry = BlurRadius(blurY, 1.0);
    // The four premultiplied channels are blurred alike, so transparent pixels bring in no colour
    // of their own. One plane serves them in turn, holding values times 256 to keep fractions
    // between passes.
    for (int shift = 0; shift < 32; shift += 8) {
        for (size_t i = 0; i < n; ++i)
            channel[i] = static_cast<int32_t>((in[i] >> shift) & 0xFF) << 8;
        Blur(channel, w, h, rx, ry, Passes(quality));
        for (size_t i = 0; i < n; ++i)
            out[i] |= static_cast<uint32_t>(std::clamp((channel[i] + 128) >> 8, 0, 255)) << shift;
    }
    // Rounding may leave a colour above its alpha: keep the pixels
    // premultiplied.
    for (size_t i = 0; i < n; ++i) {
        // Channels are rounded apart, so red could end at 101 with alpha 100; it is then cut to
        // 100, as Over expects of premultiplied pixels.
        const uint32_t a = out[i] >> 24;
        uint32_t px = out[i] & 0xFF000000u;
        for (int shift = 0; shift < 24; shift += 8)
            px |= std::min((out[i] >> shift) & 0xFF, a) << shift;
        out[i] = px;
    }
}

SRECT GlowFilter::OutputRect(const SRECT& input, double scaleX, double scaleY) const
{
    if (inner)
        return input;
    return ScaledSpread(input, blurX, blurY, quality, 0, 0, scaleX, scaleY, false);
}

void GlowFilter::Filter(const uint32_t* in, uint32_t* out, int32_t w, int32_t h) const
{
    // A glow is a shadow without an offset.
    ShadowLike(in, out, w, h, color, blurX, blurY, quality, 0, 0, strength, inner, knockout, compositeSource);
}

SRECT BevelFilter::OutputRect(const SRECT& input, double scaleX, double scaleY) const
{
    // An inner bevel with onTop still spreads, since its placement is then kFull and it is not
    // masked by the source.
    if (inner && !onTop)
        return input;
    // `both` is true because the lit and the shadowed side lie in opposite directions from the
    // source.
    return ScaledSpread(input, blurX, blurY, quality, distance, angle, scaleX, scaleY, true);
}

void BevelFilter::Filter(const uint32_t* in, uint32_t* out, int32_t w, int32_t h) const
{
    int32_t dx = 0, dy = 0;
    OffsetOf(distance, angle, 1.0, 1.0, dx, dy);
    const PaddedAlpha a = BlurredPadded(in, w, h, blurX, blurY, quality, dx, dy);
    const Placement placement = BevelPlacement(inner, onTop);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            const size_t i = static_cast<size_t>(y) * w + x;
            const int sa = static_cast<int>(in[i] >> 24);
            const int64_t amount = BevelAmount(a.a, a.w, a.h, x + a.px, y + a.py, dx, dy, strength);
            // The sign of the amount picks the side, so at least one of the two alphas is 0:
            // +65280 gives lit 255 and dark 0. The order in which the two colours are laid over
            // each other therefore does not matter.
            const int lit = Masked(static_cast<int>((std::max<int64_t>(amount, 0) + 128) >> 8), placement, sa);
            const int dark = Masked(static_cast<int>((std::max<int64_t>(-amount, 0) + 128) >> 8), placement, sa);
            const uint32_t e = Over(Premultiplied(highlightColor, lit), Premultiplied(shadowColor, dark));
            out[i] = Compose(e, in[i], placement, knockout, compositeSource);
        }
}

SRECT GradientGlowAndBevelFilter::OutputRect(const SRECT& input, double scaleX, double scaleY) const
{
    if (inner && !onTop)
        return input;
    // As a bevel it reads on both sides of a pixel, as a glow on one, so `both` follows doBevel.
    return ScaledSpread(input, blurX, blurY, quality, distance, angle, scaleX, scaleY, doBevel);
}

void GradientGlowAndBevelFilter::Filter(const uint32_t* in, uint32_t* out, int32_t w, int32_t h) const
{
    int32_t dx = 0, dy = 0;
    OffsetOf(distance, angle, 1.0, 1.0, dx, dy);
    const PaddedAlpha a = BlurredPadded(in, w, h, blurX, blurY, quality, dx, dy);
    // For a glow onTop has no say in the placement; it counts for bevels.
    const Placement placement = doBevel ? BevelPlacement(inner, onTop) : (inner ? Placement::kInner : Placement::kOuter);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            const size_t i = static_cast<size_t>(y) * w + x;
            const int sa = static_cast<int>(in[i] >> 24);
            int position = 0;
            if (doBevel) {
                // Half way up the ramp where lit and shadowed sides balance.
                const int64_t amount = BevelAmount(a.a, a.w, a.h, x + a.px, y + a.py, dx, dy, strength);
                // Amounts from -65280 to 65280 map onto the ramp's 0 to 255: 65280 >> 9 is 127,
                // giving 255; -65280 >> 9 is -128, giving 0; and 0 gives 128.
                position = static_cast<int>(std::clamp<int64_t>(128 + (amount >> 9), 0, 255));
            } else {
                // The alpha chooses a place on the ramp here, so 255 stands in for the source's
                // alpha: masking at this point would shift the colour. The mask is applied to the
                // ramp colour's alpha below.
                position = ShadowAlpha(a.a, a.w, a.h, x + a.px, y + a.py, dx, dy, strength, inner, 255);
            }
            const SRGB c = GradRampColor(&ramp, position);
            // The ramp colour's alpha goes into `alpha`, so the colour itself is made opaque;
            // otherwise Premultiplied would apply that alpha twice.
            const uint32_t straight = c.all | 0xFF000000u;
            const int alpha = Masked(static_cast<int>(c.all >> 24), placement, sa);
            out[i] = Compose(Premultiplied(straight, alpha), in[i], placement, knockout, compositeSource);
        }
}

SRECT ColorMatrixFilter::OutputRect(const SRECT& input, double, double) const
{
    // A pixel's result depends on that pixel alone, so nothing spreads.
    return input;
}

void ColorMatrixFilter::Filter(const uint32_t* in, uint32_t* out, int32_t w, int32_t h) const
{
    const size_t n = static_cast<size_t>(w) * h;
    double m[20];
    // NaN or infinite entries count as 0, which keeps them out of the sums and the rounding below.
    for (int i = 0; i < 20; ++i)
        m[i] = std::isfinite(matrix[i]) ? static_cast<double>(matrix[i]) : 0.0;
    for (size_t i = 0; i < n; ++i) {
        const int a = static_cast<int>(in[i] >> 24);
        // The matrix works on straight colours, so the alpha is divided out first. A fully
        // transparent pixel enters as 0 in all four channels, yet the offsets can still make it
        // visible.
        double c[4] = {0, 0, 0, static_cast<double>(a)};
        if (a > 0)
            for (int k = 0; k < 3; ++k)
                c[k] = std::min(255.0, ((in[i] >> (16 - 8 * k)) & 0xFF) * 255.0 / a);
        int v[4];
        for (int r = 0; r < 4; ++r) {
            // Offsets are in channel units of 0 to 255: a red row of -1, 0, 0, 0, 255 inverts red,
            // turning 200 into 55.
            const double t = m[5 * r] * c[0] + m[5 * r + 1] * c[1] + m[5 * r + 2] * c[2] + m[5 * r + 3] * c[3] +
                             m[5 * r + 4];
            v[r] = static_cast<int>(std::lround(std::clamp(t, 0.0, 255.0)));
        }
        const uint32_t straight = 0xFF000000u | static_cast<uint32_t>(v[0]) << 16 | static_cast<uint32_t>(v[1]) << 8 |
                                  static_cast<uint32_t>(v[2]);
        // The new alpha v[3] is applied here, once, because `straight` is opaque.
        out[i] = Premultiplied(straight, v[3]);
    }
}
