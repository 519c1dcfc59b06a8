/*
 * Draws in software into a vector of premultiplied words. Shapes, text and images take user
 * coordinates through Map and the matrix in m_state, round them to device pixels and end in Plot,
 * which tests the clip and blends; DrawPixels tests the clip itself and overwrites instead. The
 * rounded fill is built from FillRect and the rounded outline from StrokeLine, so both inherit
 * their rules. Matrix and clip travel together through SaveState and RestoreState. The clip is
 * held in device pixels and only narrows until a restore, so later moves and turns leave it where
 * it was set.
 */
#include "nubraui/drawbot/RasterDrawbot.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace nubraui::drawbot {

namespace {

// Rows of the 5 by 7 glyphs, bit 4 the leftmost pixel.
struct Glyph {
    char16_t character;
    uint8_t rows[7];
};

constexpr Glyph kGlyphs[] = {
    {u'0', {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E}},
    {u'1', {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E}},
    {u'2', {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F}},
    {u'3', {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E}},
    {u'4', {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02}},
    {u'5', {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E}},
    {u'6', {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E}},
    {u'7', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08}},
    {u'8', {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E}},
    {u'9', {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C}},
    {u'-', {0x00, 0x00, 0x00, 0x1F, 0x00, 0x00, 0x00}},
    {u'+', {0x00, 0x04, 0x04, 0x1F, 0x04, 0x04, 0x00}},
    {u'.', {0x00, 0x00, 0x00, 0x00, 0x00, 0x0C, 0x0C}},
    {u':', {0x00, 0x0C, 0x0C, 0x00, 0x0C, 0x0C, 0x00}},
    {u'%', {0x18, 0x19, 0x02, 0x04, 0x08, 0x13, 0x03}},
};
// Five columns of ink and a blank one. DrawText and TextWidth both step by this, so a measured
// width matches the pen's travel.
constexpr int kGlyphAdvance = 6;
constexpr int kGlyphHeight = 7;

// Null means the face has no such character; DrawText then leaves a gap but still advances.
const Glyph* FindGlyph(char16_t c)
{
    for (const Glyph& g : kGlyphs)
        if (g.character == c)
            return &g;
    return nullptr;
}

// Source over destination for premultiplied words, alpha treated like the colours. For example
// 0x80800000 over 0xFFFFFFFF has inv 127: alpha and red come to 128 + 127 = 255, green and blue to
// 127, giving 0xFFFF7F7F.
uint32_t Blend(uint32_t src, uint32_t dst)
{
    const uint32_t sa = src >> 24;
    if (sa == 255)
        return src;
    // Only the all-zero word is a no-op: a word with zero alpha but some colour goes on and adds
    // that colour to the destination.
    if (sa == 0 && src == 0)
        return dst;
    const uint32_t inv = 255 - sa;
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const uint32_t s = (src >> shift) & 0xFF;
        const uint32_t d = (dst >> shift) & 0xFF;
        // Adding 127 before the division rounds to the nearest value instead of down.
        const uint32_t v = s + (d * inv + 127) / 255;
        // The cap matters for words whose colour exceeds their alpha: a sum above 255 would spill
        // into the next channel.
        out |= std::min<uint32_t>(v, 255) << shift;
    }
    return out;
}

// Floor rather than a plain cast, so that -0.5 lands on pixel -1 and not on 0.
int32_t DevicePixel(double v)
{
    // Points that land a hair below a pixel edge after a turn stay on it.
    return static_cast<int32_t>(std::floor(v + 1e-6));
}

// Serves as first pixel for a left or top edge and as end, not included, for a right or bottom
// one. Edges 0.4 and 2.6 give 0 and 3, so pixels 0 to 2 are covered; rectangles that share an edge
// neither overlap nor leave a gap.
int32_t CentreIndex(double edge)
{
    // The first pixel whose centre lies at or after the edge.
    return static_cast<int32_t>(std::ceil(edge - 0.5 - 1e-6));
}

} // namespace

// Components are clamped to 0..1 first, and each colour is multiplied by alpha before the single
// rounding, so no channel ends above the alpha byte. Red 1 at alpha 0.5 gives 127.5, rounded to
// 128: 0x80800000.
uint32_t PremultipliedARGB(const ColorRGBA& color)
{
    auto unit = [](float v) { return std::clamp(v, 0.0f, 1.0f); };
    const float a = unit(color.alpha);
    auto channel = [&](float v) { return static_cast<uint32_t>(std::lround(unit(v) * a * 255.0f)); };
    return (static_cast<uint32_t>(std::lround(a * 255.0f)) << 24) | (channel(color.red) << 16)
           | (channel(color.green) << 8) | channel(color.blue);
}

// Negative sizes become 0. The pixel count reads the clamped members, which relies on m_width and
// m_height being declared before m_pixels.
RasterDrawbot::RasterDrawbot(int32_t width, int32_t height, uint32_t fill)
    : m_width(std::max(width, 0)), m_height(std::max(height, 0)),
      m_pixels(static_cast<size_t>(m_width) * static_cast<size_t>(m_height), fill)
{
    // A default State has an empty clip, so without these two lines nothing would be drawn.
    m_state.clipRight = m_width;
    m_state.clipBottom = m_height;
}

uint32_t RasterDrawbot::Pixel(int32_t x, int32_t y) const
{
    if (x < 0 || y < 0 || x >= m_width || y >= m_height)
        return 0;
    return m_pixels[static_cast<size_t>(y) * static_cast<size_t>(m_width) + static_cast<size_t>(x)];
}

int RasterDrawbot::CountPixels(uint32_t argb) const
{
    return CountPixels(argb, PixelRect{0, 0, m_width, m_height});
}

int RasterDrawbot::CountPixels(uint32_t argb, const PixelRect& rect) const
{
    const int32_t left = std::max(rect.x, 0);
    const int32_t top = std::max(rect.y, 0);
    // Added in 64 bits, so a very large width is cut to the surface instead of overflowing.
    const int32_t right = std::min<int64_t>(int64_t{rect.x} + rect.width, m_width);
    const int32_t bottom = std::min<int64_t>(int64_t{rect.y} + rect.height, m_height);
    int count = 0;
    for (int32_t y = top; y < bottom; ++y)
        for (int32_t x = left; x < right; ++x)
            count += Pixel(x, y) == argb ? 1 : 0;
    return count;
}

void RasterDrawbot::Map(double x, double y, double& dx, double& dy) const
{
    const State& s = m_state;
    dx = s.a * x + s.c * y + s.tx;
    dy = s.b * x + s.d * y + s.ty;
}

// The clip test is also the bounds check for the index below: a clip that is not empty lies within
// the surface, and code that changes the clip must keep it so.
void RasterDrawbot::Plot(int32_t x, int32_t y, uint32_t premultiplied)
{
    const State& s = m_state;
    if (x < s.clipLeft || y < s.clipTop || x >= s.clipRight || y >= s.clipBottom)
        return;
    uint32_t& dst = m_pixels[static_cast<size_t>(y) * static_cast<size_t>(m_width) + static_cast<size_t>(x)];
    dst = Blend(premultiplied, dst);
}

void RasterDrawbot::PlotUser(double x, double y, uint32_t premultiplied)
{
    double dx = 0, dy = 0;
    // The centre of the unit cell is mapped, not its corner. After a quarter turn from the
    // identity, cell (0, 0) has its centre at (-0.5, 0.5) and lands on pixel (-1, 0), where the
    // turned cell lies; its corner would pick (0, 0).
    Map(x + 0.5, y + 0.5, dx, dy);
    Plot(DevicePixel(dx), DevicePixel(dy), premultiplied);
}

// Only the destination point goes through the transform; the block itself is copied upright, one
// buffer pixel to one device pixel.
void RasterDrawbot::DrawPixels(const uint8_t* pixels, int32_t width, int32_t height, int32_t rowBytes,
                               const PixelRect& source, int32_t destX, int32_t destY)
{
    if (!pixels || width <= 0 || height <= 0 || rowBytes < width * 4)
        return;
    const int32_t left = std::max(source.x, 0);
    const int32_t top = std::max(source.y, 0);
    const int32_t right = std::min<int64_t>(int64_t{source.x} + source.width, width);
    const int32_t bottom = std::min<int64_t>(int64_t{source.y} + source.height, height);
    double ox = 0, oy = 0;
    Map(destX, destY, ox, oy);
    // Uses the source origin before it was cut to the buffer, so the remaining pixels keep their
    // place: with source.x -2 and a destination at 10, column 0 lands at 12.
    const int32_t baseX = DevicePixel(ox) - source.x;
    const int32_t baseY = DevicePixel(oy) - source.y;
    const State& s = m_state;
    for (int32_t y = top; y < bottom; ++y) {
        const int32_t ty = baseY + y;
        if (ty < s.clipTop || ty >= s.clipBottom)
            continue;
        for (int32_t x = left; x < right; ++x) {
            const int32_t tx = baseX + x;
            if (tx < s.clipLeft || tx >= s.clipRight)
                continue;
            uint32_t v;
            // memcpy reads the word whatever the alignment of the buffer or its rows.
            std::memcpy(&v, pixels + static_cast<size_t>(y) * static_cast<size_t>(rowBytes) + static_cast<size_t>(x) * 4,
                        4);
            // Replaces the destination, alpha included; nothing is blended here.
            m_pixels[static_cast<size_t>(ty) * static_cast<size_t>(m_width) + static_cast<size_t>(tx)] = v;
        }
    }
}

void RasterDrawbot::DrawImage(const BufferImage& image, int32_t x, int32_t y)
{
    DrawImageWithOpacity(image, static_cast<float>(x), static_cast<float>(y), 1.0f);
}

void RasterDrawbot::StrokeEllipse(const RectT<float>& bounds, const ColorRGBA& color, float width)
{
    double cx = 0, cy = 0;
    Map((bounds.left + bounds.right) / 2.0, (bounds.top + bounds.bottom) / 2.0, cx, cy);
    // The transform's scale (turns keep a circle a circle).
    const double scale = std::sqrt(std::abs(m_state.a * m_state.d - m_state.b * m_state.c));
    const double rx = (bounds.right - bounds.left) / 2.0 * scale, ry = (bounds.bottom - bounds.top) / 2.0 * scale;
    // At least half a pixel to either side, so a very thin pen still leaves an outline.
    const double half = std::max(0.5, width * scale / 2.0);
    // Flat or inverted bounds draw nothing, which also keeps the divisions by rx and ry below
    // valid.
    if (rx <= 0 || ry <= 0)
        return;
    const uint32_t argb = PremultipliedARGB(color);
    const auto x0 = static_cast<int32_t>(std::floor(cx - rx - half)), x1 = static_cast<int32_t>(std::ceil(cx + rx + half));
    const auto y0 = static_cast<int32_t>(std::floor(cy - ry - half)), y1 = static_cast<int32_t>(std::ceil(cy + ry + half));
    for (int32_t y = y0; y <= y1; ++y)
        for (int32_t x = x0; x <= x1; ++x) {
            const double u = (x + 0.5 - cx) / rx, v = (y + 0.5 - cy) / ry;
            // Equals 1 on the outline, less inside and more outside. With rx 10 and a pixel centre
            // 11 to the right of the middle, this is 1.1 and the radius 10, so the distance is 1
            // and a pen of width 2 still reaches it.
            const double along = std::sqrt(u * u + v * v);
            // The distance from the outline along the radius, in pixels.
            const double radius = along > 0 ? std::hypot(u * rx, v * ry) / along : std::min(rx, ry);
            if (std::abs((along - 1) * radius) <= half)
                Plot(x, y, argb);
        }
}

void RasterDrawbot::FillRect(const RectT<float>& rect, const ColorRGBA& color)
{
    // Under a turn that is not a quarter the rectangle's bounds are filled.
    double xs[4], ys[4];
    Map(rect.left, rect.top, xs[0], ys[0]);
    Map(rect.right, rect.top, xs[1], ys[1]);
    Map(rect.left, rect.bottom, xs[2], ys[2]);
    Map(rect.right, rect.bottom, xs[3], ys[3]);
    // A turn can swap or reverse the corners, so the edges are found afresh from all four.
    const double left = *std::min_element(xs, xs + 4);
    const double right = *std::max_element(xs, xs + 4);
    const double top = *std::min_element(ys, ys + 4);
    const double bottom = *std::max_element(ys, ys + 4);
    const uint32_t argb = PremultipliedARGB(color);
    // Plot would reject pixels outside the clip anyway; cutting the ranges first spares walking a
    // huge rectangle.
    const int32_t x0 = std::max(CentreIndex(left), m_state.clipLeft);
    const int32_t x1 = std::min(CentreIndex(right), m_state.clipRight);
    const int32_t y0 = std::max(CentreIndex(top), m_state.clipTop);
    const int32_t y1 = std::min(CentreIndex(bottom), m_state.clipBottom);
    for (int32_t y = y0; y < y1; ++y)
        for (int32_t x = x0; x < x1; ++x)
            Plot(x, y, argb);
}

// Maps the two ends to pixels, then steps between them in integers with an error term that works
// in every direction. From (0, 0) to (3, 1) it visits (0, 0), (1, 0), (2, 1) and (3, 1).
void RasterDrawbot::StrokeLine(float x0, float y0, float x1, float y1, const ColorRGBA& color, float width)
{
    double ax = 0, ay = 0, bx = 0, by = 0;
    Map(x0, y0, ax, ay);
    Map(x1, y1, bx, by);
    int32_t px = DevicePixel(ax), py = DevicePixel(ay);
    const int32_t ex = DevicePixel(bx), ey = DevicePixel(by);
    const uint32_t argb = PremultipliedARGB(color);
    // A wider line is a square brush of its width along the path.
    const int32_t brush = std::max(1, static_cast<int32_t>(std::lround(width)));
    // An even brush has its extra pixel to the right and below: width 4 covers offsets -1 to 2,
    // width 3 covers -1 to 1.
    const int32_t lead = (brush - 1) / 2;
    // dy is kept zero or negative, so that err holds the balance of both axes and the two tests
    // below can each be made against one of them.
    const int32_t dx = std::abs(ex - px), dy = -std::abs(ey - py);
    const int32_t sx = px < ex ? 1 : -1, sy = py < ey ? 1 : -1;
    int64_t err = int64_t{dx} + dy;
    for (;;) {
        for (int32_t j = 0; j < brush; ++j)
            for (int32_t i = 0; i < brush; ++i)
                Plot(px - lead + i, py - lead + j, argb);
        // Tested after plotting, so the end pixel is included and a line of no length still paints
        // one brush square.
        if (px == ex && py == ey)
            break;
        const int64_t e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            px += sx;
        }
        if (e2 <= dx) {
            err += dx;
            py += sy;
        }
    }
}

void RasterDrawbot::DrawText(const char16_t* text, float x, float y, float, const ColorRGBA& color)
{
    if (!text)
        return;
    const uint32_t argb = PremultipliedARGB(color);
    double pen = x;
    // The pen moves in the loop's own step, so the skip for a missing glyph cannot lose the
    // advance.
    for (const char16_t* p = text; *p; ++p, pen += kGlyphAdvance) {
        const Glyph* glyph = FindGlyph(*p);
        if (!glyph)
            continue;
        for (int row = 0; row < kGlyphHeight; ++row)
            for (int col = 0; col < 5; ++col)
                if (glyph->rows[row] & (0x10 >> col))
                    PlotUser(pen + col, y - kGlyphHeight + row, argb);
    }
}

// Counts UTF-16 units, with or without a glyph, just as DrawText advances; null text measures 0.
float RasterDrawbot::TextWidth(const char16_t* text, float)
{
    size_t n = 0;
    for (const char16_t* p = text; p && *p; ++p)
        ++n;
    return static_cast<float>(n * kGlyphAdvance);
}

// Rounds its edges as FillRect does, so the clip admits the same pixels a fill of that rectangle
// would paint, within the clip already set.
void RasterDrawbot::ClipToRect(const RectT<float>& rect)
{
    double xs[4], ys[4];
    Map(rect.left, rect.top, xs[0], ys[0]);
    Map(rect.right, rect.top, xs[1], ys[1]);
    Map(rect.left, rect.bottom, xs[2], ys[2]);
    Map(rect.right, rect.bottom, xs[3], ys[3]);
    State& s = m_state;
    s.clipLeft = std::max(s.clipLeft, CentreIndex(*std::min_element(xs, xs + 4)));
    s.clipRight = std::min(s.clipRight, CentreIndex(*std::max_element(xs, xs + 4)));
    s.clipTop = std::max(s.clipTop, CentreIndex(*std::min_element(ys, ys + 4)));
    s.clipBottom = std::min(s.clipBottom, CentreIndex(*std::max_element(ys, ys + 4)));
    // A rectangle that misses the old clip would leave right before left; it is collapsed to an
    // empty clip, which later calls can't widen again.
    s.clipRight = std::max(s.clipRight, s.clipLeft);
    s.clipBottom = std::max(s.clipBottom, s.clipTop);
}

void RasterDrawbot::SaveState()
{
    m_saved.push_back(m_state);
}

void RasterDrawbot::RestoreState()
{
    // A restore without a matching save leaves the state as it is.
    if (m_saved.empty())
        return;
    m_state = m_saved.back();
    m_saved.pop_back();
}

// The offset goes through the current matrix, so it runs along the turned axes: after a quarter
// turn from the identity, Translate(5, 0) moves the origin 5 pixels down.
void RasterDrawbot::Translate(float dx, float dy)
{
    State& s = m_state;
    s.tx += s.a * dx + s.c * dy;
    s.ty += s.b * dx + s.d * dy;
}

// The turn is applied to user coordinates ahead of the existing matrix, and tx and ty stay, so it
// pivots on the current origin. Positive degrees turn the x axis towards y, clockwise with row 0
// at the top.
void RasterDrawbot::Rotate(float degrees)
{
    // Quarter turns are exact.
    double cosine = 0, sine = 0;
    const double quarter = degrees / 90.0;
    if (quarter == std::floor(quarter)) {
        // The remainder of a negative number is negative in C++, hence the added 4: -90 degrees
        // gives -1, then index 3, a sine of -1.
        const int q = ((static_cast<int>(quarter) % 4) + 4) % 4;
        constexpr int cosines[4] = {1, 0, -1, 0};
        constexpr int sines[4] = {0, 1, 0, -1};
        cosine = cosines[q];
        sine = sines[q];
    } else {
        const double radians = degrees * 3.14159265358979323846 / 180.0;
        cosine = std::cos(radians);
        sine = std::sin(radians);
    }
    State& s = m_state;
    // All four are computed before any is stored, since each needs the old values.
    const double a = s.a * cosine + s.c * sine;
    const double b = s.b * cosine + s.d * sine;
    const double c = -s.a * sine + s.c * cosine;
    const double d = -s.b * sine + s.d * cosine;
    s.a = a;
    s.b = b;
    s.c = c;
    s.d = d;
}

RectT<float> RasterDrawbot::GetClipBounds() const
{
    // Back through the transform: the corners of the device clip.
    const State& s = m_state;
    const double det = s.a * s.d - s.b * s.c;
    // A matrix without an inverse has no user-space clip to report, so the answer is an empty
    // rectangle.
    if (det == 0)
        return {};
    // Undoes Map: takes the offset off, then applies the inverse matrix. After Translate(10, 0) a
    // device clip from 0 to 100 reads as -10 to 90.
    auto back = [&](double dx, double dy, double& x, double& y) {
        const double px = dx - s.tx, py = dy - s.ty;
        x = (s.d * px - s.c * py) / det;
        y = (-s.b * px + s.a * py) / det;
    };
    double xs[4], ys[4];
    back(s.clipLeft, s.clipTop, xs[0], ys[0]);
    back(s.clipRight, s.clipTop, xs[1], ys[1]);
    back(s.clipLeft, s.clipBottom, xs[2], ys[2]);
    back(s.clipRight, s.clipBottom, xs[3], ys[3]);
    return {static_cast<float>(*std::min_element(xs, xs + 4)), static_cast<float>(*std::min_element(ys, ys + 4)),
            static_cast<float>(*std::max_element(xs, xs + 4)), static_cast<float>(*std::max_element(ys, ys + 4))};
}

FontMetrics RasterDrawbot::GetFontMetrics(float)
{
    return {static_cast<float>(kGlyphHeight), 2.0f};
}

void RasterDrawbot::DrawImageWithOpacity(const BufferImage& image, float x, float y, float opacity)
{
    const uint8_t* data = image.Data();
    const float alpha = std::clamp(opacity, 0.0f, 1.0f);
    if (!data || alpha <= 0)
        return;
    // As in DrawPixels only the origin is mapped and the image stays upright, but its pixels go
    // through Plot and so blend.
    double ox = 0, oy = 0;
    Map(x, y, ox, oy);
    const int32_t baseX = DevicePixel(ox);
    const int32_t baseY = DevicePixel(oy);
    for (int32_t row = 0; row < image.Height(); ++row)
        for (int32_t col = 0; col < image.Width(); ++col) {
            uint32_t v;
            std::memcpy(&v, data + static_cast<size_t>(row) * static_cast<size_t>(image.RowBytes())
                                + static_cast<size_t>(col) * 4,
                        4);
            if (alpha < 1) {
                uint32_t scaled = 0;
                // Alpha is scaled along with the colours, which keeps the word premultiplied:
                // 0xFF804020 at half opacity becomes 0x80402010.
                for (int shift = 0; shift < 32; shift += 8)
                    scaled |= static_cast<uint32_t>(std::lround(((v >> shift) & 0xFF) * alpha)) << shift;
                v = scaled;
            }
            Plot(baseX + col, baseY + row, v);
        }
}

// Rounded shapes: the fill row by row, inset at the corners; outlines as
// polylines of short segments.
namespace {

constexpr int kRoundSegments = 8;   // per quarter turn

// Walks the outline from the right edge by way of the top, left and bottom, handing `emit` one
// segment at a time. Each corner gives 9 points; the straight sides come from joining the last
// point of one corner to the first of the next.
template <class Emit>
void TraceRoundRect(const RectT<float>& r, float radius, Emit emit)
{
    // The inner max keeps the upper limit from going below 0 for an inverted rectangle, which
    // std::clamp does not allow.
    const float rx = std::clamp(radius, 0.0f, std::max(0.0f, (r.right - r.left) / 2));
    const float ry = std::clamp(radius, 0.0f, std::max(0.0f, (r.bottom - r.top) / 2));
    const float cx[4] = {r.right - rx, r.left + rx, r.left + rx, r.right - rx};
    const float cy[4] = {r.top + ry, r.top + ry, r.bottom - ry, r.bottom - ry};
    const double quarter = 3.14159265358979323846 / 2;
    bool first = true;
    float px = 0, py = 0, fx = 0, fy = 0;
    for (int corner = 0; corner < 4; ++corner)
        for (int i = 0; i <= kRoundSegments; ++i) {
            const double angle = quarter * (corner + static_cast<double>(i) / kRoundSegments);
            const float x = cx[corner] + static_cast<float>(std::cos(angle)) * rx;
            // Subtracted because y grows downwards while the angle runs towards the top.
            const float y = cy[corner] - static_cast<float>(std::sin(angle)) * ry;
            if (first) {
                fx = x;
                fy = y;
                first = false;
            } else {
                emit(px, py, x, y);
            }
            px = x;
            py = y;
        }
    // Closes the outline back to its first point.
    emit(px, py, fx, fy);
}

} // namespace

// Fills bands at most one unit high. Neighbouring bands share an edge, and FillRect counts a pixel
// centre for only one of them, so a translucent colour is not laid twice on a row.
void RasterDrawbot::FillRoundRect(const RectT<float>& rect, float radius, const ColorRGBA& color)
{
    const float height = rect.bottom - rect.top;
    const float width = rect.right - rect.left;
    if (height <= 0 || width <= 0)
        return;
    const float r = std::clamp(radius, 0.0f, std::min(width, height) / 2);
    for (float y = std::floor(rect.top); y < rect.bottom; y += 1) {
        const float top = std::max(y, rect.top);
        const float bottom = std::min(y + 1, rect.bottom);
        const float mid = (top + bottom) / 2;
        float inset = 0;
        // How far the band's middle lies beyond the centres of the corner arcs, 0 in the straight
        // part. With radius 4 the first full band has 3.5, so the inset is 4 - sqrt(16 - 12.25),
        // about 2.06.
        const float dy = mid < rect.top + r ? rect.top + r - mid : (mid > rect.bottom - r ? mid - (rect.bottom - r) : 0);
        if (dy > 0)
            inset = r - std::sqrt(std::max(0.0f, r * r - dy * dy));
        FillRect({rect.left + inset, top, rect.right - inset, bottom}, color);
    }
}

void RasterDrawbot::StrokeRoundRect(const RectT<float>& rect, float radius, const ColorRGBA& color, float width)
{
    // The outline is traced in user space and StrokeLine maps the ends of each segment, so the
    // current transform and clip apply to it.
    TraceRoundRect(rect, radius, [&](float x0, float y0, float x1, float y1) { StrokeLine(x0, y0, x1, y1, color, width); });
}

} // namespace nubraui::drawbot
