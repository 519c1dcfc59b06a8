/*
 * Reads a SWF movie, turns one of its frames into flat regions and draws them into a 32-bit
 * bitmap, behind a table of entry points that a host calls. ReadMovie parses the bytes, and
 * BuildFrame replays the display list up to a frame and has FrameBuilder turn shapes, text,
 * sprites and buttons into regions, masks and hit areas in stage twips. DrawFrame maps those to
 * pixels and paints them in order. A frame is rebuilt whole when the frame number or the button
 * state changes, while decoded bitmaps and fonts stay in the movie's MovieCache. The host's calls
 * reach all this through a Player hung on the QXP handle.
 */
#include "TestMovie/standin/FramePlayer.h"

#include "ObjectStore/MediaBits.h"
#include "SwfReader/SwfMovie.h"
#include "SwfReader/SwfReader.h"
#include "fontaro/Fontaro.h"
#include "orrin/Timers.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <cmath>
#include <map>
#include <set>
#include <tuple>
#include <fstream>
#include <string_view>
#include <utility>
#include <memory>
#include <vector>

namespace FramePlayer {

// Decoded pixels of a bitmap: premultiplied 0xAARRGGBB, row by row.
struct Pixels {
    std::int32_t width = 0, height = 0;
    // Without padding between rows: the pixel at x, y is argb[y * width + x].
    std::vector<std::uint32_t> argb;
};

// The frame shown: the fill and outline regions of what is placed, in stage
// twips, the masks they are drawn through and the buttons' hit areas.
struct MovieFrame {
    // A straight piece of an outline. Its direction does not matter, because the regions are
    // filled by the even-odd rule.
    struct Segment {
        double x0, y0, x1, y1;
    };
    // x' = a x + c y + tx, y' = b x + d y + ty.
    struct Affine {
        double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
        // Applies this transform first and `outer` after it. A scale by 2 followed by a move of 10
        // takes x = 3 to 16; the other way round it would be 26.
        Affine Then(const Affine& outer) const
        {
            return {outer.a * a + outer.c * b, outer.b * a + outer.d * b, outer.a * c + outer.c * d,
                    outer.b * c + outer.d * d, outer.a * tx + outer.c * ty + outer.tx, outer.b * tx + outer.d * ty + outer.ty};
        }
        // Gives false and leaves `out` alone when the transform flattens the plane, where the
        // division by the determinant has no useful result.
        bool Inverse(Affine& out) const
        {
            const double det = a * d - b * c;
            if (std::fabs(det) < 1e-12)
                return false;
            // For a scale by 2 with tx = 10 the determinant is 4, the new scale 0.5 and the new tx
            // (0 - 2 * 10) / 4 = -5, so 16 goes back to 3.
            out = {d / det, -b / det, -c / det, a / det, (c * ty - d * tx) / det, (b * tx - a * ty) / det};
            return true;
        }
    };
    struct Region {
        std::uint32_t colour = 0;  // 0xAARRGGBB, straight alpha
        std::vector<Segment> segments;
        double strokeWidth = 0;    // twips; 0 for a fill
        int gradient = 0;          // 1 linear, 2 radial; 0 a plain colour
        GRADIENT stops{};
        Affine toGradient;         // stage twips to the gradient square (-16384..16384)
        // A bitmap fill: its pixels, stage twips to bitmap pixels, tiled or
        // its edge pixels repeated beyond it, the colour transforms on it.
        std::uint16_t bitmapId = 0;
        // Shared with the movie's cache, so a frame keeps its pixels alive by itself.
        std::shared_ptr<const Pixels> bitmap;
        Affine toBitmap;
        bool tiled = false;
        std::vector<CXFORM> bitmapColours;
        // Indexes into MovieFrame::clips. A pixel is painted where the masks named here all cover
        // it.
        std::vector<int> clips;    // masks it is drawn through (all of them)
    };
    struct Button {
        std::string path;          // depths from the root, "3/1"
        std::vector<Region> hit;   // its hit area
    };
    std::vector<Region> regions;  // in drawing order
    // One list of fill regions per mask. Regions refer to masks by position, so during a build
    // masks are appended and not removed or reordered.
    std::vector<std::vector<Region>> clips;
    std::vector<Button> buttons;  // in drawing order
    // The upper left corner of the movie's frame rectangle in twips, which need not be 0, 0.
    double originX = 0, originY = 0;
};

// A font's glyph outlines (in its own units, `em` to the em square), the
// characters they are for and its layout.
struct FontGlyphs {
    double em = 1024;
    // The glyph at an index here has its character in codes and its width in advances at the same
    // index; glyphOf leads from a character to that index.
    std::vector<std::vector<MovieFrame::Segment>> glyphs;
    std::vector<std::uint16_t> codes;
    std::vector<double> advances;  // font units; empty without layout
    double ascent = 0, descent = 0, leading = 0;
    std::map<char16_t, std::size_t> glyphOf;
};

// What a movie decodes once.
struct MovieCache {
    // A null entry records a bitmap that did not decode, so it is not tried again for the next
    // frame.
    std::map<std::uint16_t, std::shared_ptr<const Pixels>> bitmaps;
    std::map<std::uint16_t, std::shared_ptr<const FontGlyphs>> fonts;
    // Installed fonts standing in for the movie's device fonts, by name and
    // style; their glyphs are added as text needs them.
    std::map<std::tuple<std::u16string, bool, bool>, std::shared_ptr<FontGlyphs>> deviceFonts;
    // Filled together with deviceFonts under the same key. An empty reference means no installed
    // font was found for it.
    std::map<std::tuple<std::u16string, bool, bool>, fontaro::Ref<fontaro::FontInstance>> deviceFaces;
    // The decoders test this sum against kMaxMoviePixels before they allocate, which bounds the
    // memory of a movie with many bitmaps.
    std::int64_t pixels = 0;  // of every bitmap decoded
};

namespace {

constexpr std::uint8_t kShowFrame = 1;
constexpr std::uint8_t kDefineBits = 6;
constexpr std::uint8_t kDefineBitsJPEG2 = 21;
constexpr std::uint8_t kDefineBitsJPEG3 = 35;
constexpr std::uint8_t kSetBackgroundColor = 9;
constexpr std::uint8_t kDefineText = 11;
constexpr std::uint8_t kDefineBitsLossless = 20;
constexpr std::uint8_t kPlaceObject2 = 26;
constexpr std::uint8_t kPlaceObject3 = 70;
constexpr std::uint8_t kDefineText2 = 33;
constexpr std::uint8_t kDefineBitsLossless2 = 36;
constexpr std::uint8_t kDefineEditText = 37;
constexpr std::uint8_t kDefineSprite = 39;
constexpr std::uint8_t kDefineFont2 = 48;
constexpr std::uint8_t kDefineFont3 = 75;
constexpr std::uint8_t kRemoveObject2 = 28;
constexpr std::uint8_t kDefineMorphShape = 46;
constexpr std::uint8_t kDefineMorphShape2 = 84;

using Segment = MovieFrame::Segment;
using Region = MovieFrame::Region;
using Affine = MovieFrame::Affine;

Affine AffineOf(const MATRIX& m)
{
    // The four factors are 16.16 fixed point, so 0x10000 becomes 1.0; the offsets are twips
    // already.
    return {m.a / 65536.0, m.b / 65536.0, m.c / 65536.0, m.d / 65536.0, double(m.tx), double(m.ty)};
}

bool IsBitmapFill(std::uint8_t type)
{
    return type >= 0x40 && type <= 0x43;
}

std::uint32_t ColourOf(const CSwfTagDefineShape::FillStyle& style)
{
    // The result is straight alpha. A style of no known type gives 0, whose zero alpha makes the
    // placed region drop out.
    const CSwfTagDefineShape::FillStyle* plain = &style;
    if (style.type == 0x00)
        return (std::uint32_t(plain->alpha) << 24) | (std::uint32_t(plain->red) << 16) |
               (std::uint32_t(plain->green) << 8) | plain->blue;
    // The mean shows in place of the gradient when its matrix cannot be inverted, and its alpha
    // decides whether the region is kept. Two opaque stops with red 0 and 200 give red 100.
    if ((style.type == 0x10 || style.type == 0x12 || style.type == 0x13) && style.gradient.count > 0) {
        // A gradient in the mean of its colours.
        const int count = std::min<int>(style.gradient.count, 16);
        std::uint32_t sum[4] = {};
        for (int i = 0; i < count; ++i) {
            const GRADIENT::Record& record = style.gradient.records[i];
            sum[0] += style.gradient.hasAlpha ? record.alpha : 255;
            sum[1] += record.red;
            sum[2] += record.green;
            sum[3] += record.blue;
        }
        return ((sum[0] / count) << 24) | ((sum[1] / count) << 16) | ((sum[2] / count) << 8) | (sum[3] / count);
    }
    if (IsBitmapFill(style.type))
        return 0xFF000000u;  // the pixels give the colour
    return 0;
}

// Walks shape records from the parser's position (the bits just after the
// fill and line bit counts): `edge(fill0, fill1, line, x0, y0, x1, y1)` for
// every straight piece (curves in eight), `restyle(fillBits, lineBits)` when
// a record brings new styles (false stops the walk). At most `budget` edges.
template <class Edge, class Restyle>
void WalkShapeRecords(CSwfParser& p, int fillBits, int lineBits, std::size_t& budget, Edge edge, Restyle restyle)
{
    // Style indexes count from 1, and 0 stands for no fill or no line.
    std::uint32_t fill0 = 0, fill1 = 0, line = 0;
    double x = 0, y = 0;
    // Reports the piece from the pen to the new point and moves the pen. With the budget used up
    // the pen still moves but no edge is reported.
    auto add = [&](double x1, double y1) {
        if (budget > 0) {
            edge(fill0, fill1, line, x, y, x1, y1);
            --budget;
        }
        x = x1;
        y = y1;
    };
    // Records that only change styles or move the pen cost no edge budget, so their number has a
    // limit of its own. The budget is the caller's variable and carries over to the next shape.
    for (std::size_t records = 0; records < kMaxEdges * 4 && !p.Overrun() && budget > 0; ++records) {
        if (p.GetBits(1)) {
            const bool straight = p.GetBits(1) != 0;
            // The stored width is 2 less than the real one: a stored 9 means fields of 11 bits.
            const int n = static_cast<int>(p.GetBits(4)) + 2;
            if (straight) {
                double dx = 0, dy = 0;
                // A line with both deltas comes first; otherwise one more bit tells a vertical
                // from a horizontal line, and the other delta stays 0.
                if (p.GetBits(1)) {
                    dx = p.GetSBits(n);
                    dy = p.GetSBits(n);
                } else if (p.GetBits(1)) {
                    dy = p.GetSBits(n);
                } else {
                    dx = p.GetSBits(n);
                }
                add(x + dx, y + dy);
            } else {
                // The control point is relative to the pen and the end point relative to the
                // control point. The four fields follow each other in the bits, so they have to be
                // read in this order.
                const double cx = x + p.GetSBits(n), cy = y + p.GetSBits(n);
                const double ax = cx + p.GetSBits(n), ay = cy + p.GetSBits(n);
                // add moves the pen, so the curve's start is kept apart for the later steps.
                const double sx = x, sy = y;
                constexpr int kSteps = 8;
                for (int i = 1; i <= kSteps; ++i) {
                    const double t = double(i) / kSteps, u = 1 - t;
                    // The quadratic curve at t. The last step has t = 1 and u = 0 and lands
                    // exactly on the end point, so the next edge joins without a gap.
                    add(u * u * sx + 2 * u * t * cx + t * t * ax, u * u * sy + 2 * u * t * cy + t * t * ay);
                }
            }
            continue;
        }
        const std::uint32_t flags = p.GetBits(5);
        // A style record without flags ends the shape.
        if (flags == 0)
            break;
        // A move gives a position from the shape's origin, not a distance from the pen.
        if (flags & 0x01) {
            const int n = static_cast<int>(p.GetBits(5));
            x = p.GetSBits(n);
            y = p.GetSBits(n);
        }
        // The fields present follow each other in the order of these tests, read with the bit
        // widths in force before new styles.
        if (flags & 0x02)
            fill0 = p.GetBits(fillBits);
        if (flags & 0x04)
            fill1 = p.GetBits(fillBits);
        if (flags & 0x08)
            line = p.GetBits(lineBits);
        // restyle takes the two widths by reference and replaces them with those of the new
        // styles. The indexes go back to 0 because they counted in the former lists.
        if (flags & 0x10) {
            if (!restyle(fillBits, lineBits))
                break;
            fill0 = fill1 = line = 0;
        }
    }
}

// A shape's fill regions in its own twips.
std::vector<Region> DecodeShape(const CSwf& swf, const CSwfTagDefineShape& shape, std::size_t& edgeBudget)
{
    std::vector<Region> regions;
    // The style lists form a chain: the first belongs to the start of the records, the next ones
    // to the records that bring new styles.
    const CSwfTagDefineShape::StyleNode* node = shape.m_styles.get();
    if (!node)
        return regions;
    // The parser runs over the whole movie's bytes, because bitsPosition is an offset into them
    // and not into the tag.
    CSwfParser p(const_cast<unsigned char*>(swf.m_data.data()), static_cast<uint32_t>(swf.m_data.size()));
    // Where the current node's styles begin in the shared lists. If the first node has 3 fills,
    // base is 3 for the second, and its fill 1 is regions[3].
    std::size_t base = 0, lineBase = 0;
    std::vector<Region> strokes;
    // Goes to a node's records, reads the bit widths there and adds one empty region per style, so
    // that an edge can find its region by index.
    auto startNode = [&](int& fillBits, int& lineBits) {
        p.SetPos(node->bitsPosition);
        p.InitBits();
        fillBits = static_cast<int>(p.GetBits(4));
        lineBits = static_cast<int>(p.GetBits(4));
        base = regions.size();
        for (const auto& style : node->fillStyles) {
            Region region{ColourOf(style), {}, 0};
            if ((style.type == 0x10 || style.type == 0x12 || style.type == 0x13) && style.gradient.count > 0) {
                // Type 0x10 is linear; 0x12 and 0x13 are both drawn as radial gradients around the
                // centre.
                region.gradient = style.type == 0x10 ? 1 : 2;
                region.stops = style.gradient;
                // For now gradient to shape; the frame inverts it with the placement.
                region.toGradient = AffineOf(style.matrix);
            } else if (IsBitmapFill(style.type)) {
                region.bitmapId = style.bitmapId;
                region.toBitmap = AffineOf(style.matrix);  // bitmap to shape until placed
                // 0x40 and 0x42 repeat the bitmap; the two other types carry its edge pixels
                // outward.
                region.tiled = style.type == 0x40 || style.type == 0x42;
            }
            regions.push_back(std::move(region));
        }
        lineBase = strokes.size();
        // Strokes collect in a list of their own, and a line thinner than 20 twips, one pixel of
        // the stage, is made that wide.
        for (const auto& style : node->lineStyles)
            strokes.push_back({ColourOf(style), {}, std::max(20.0, double(style.width)), 0, {}, {}});
    };
    int fillBits = 0, lineBits = 0;
    startNode(fillBits, lineBits);
    WalkShapeRecords(
        p, fillBits, lineBits, edgeBudget,
        [&](std::uint32_t fill0, std::uint32_t fill1, std::uint32_t line, double x0, double y0, double x1, double y1) {
            // An edge between two different fills bounds both, so it goes into both regions and
            // neighbours share the same line. An edge with the same fill on both sides lies inside
            // it and bounds nothing. Indexes beyond the style list are passed over.
            for (std::uint32_t fill : {fill0, fill1})
                if (fill > 0 && fill <= node->fillStyles.size() && fill0 != fill1)
                    regions[base + fill - 1].segments.push_back({x0, y0, x1, y1});
            if (line > 0 && line <= node->lineStyles.size())
                strokes[lineBase + line - 1].segments.push_back({x0, y0, x1, y1});
        },
        [&](int& fills, int& lines) {
            // New styles mean the next node of the chain; without one the walk ends and the
            // regions found so far are kept.
            node = node->next.get();
            if (!node)
                return false;
            startNode(fills, lines);
            return true;
        });
    // Strokes over the fills.
    for (Region& stroke : strokes)
        regions.push_back(std::move(stroke));
    return regions;
}

std::uint32_t Premultiplied(std::uint32_t a, std::uint32_t r, std::uint32_t g, std::uint32_t b)
{
    // Expects channels of 0 to 255 and rounds down: a channel of 200 at alpha 128 becomes 25600 /
    // 255 = 100.
    return (a << 24) | ((r * a / 255) << 16) | ((g * a / 255) << 8) | (b * a / 255);
}

// A lossless bitmap (colour-mapped, 15-bit or 32-bit, with or without
// alpha); null when it is damaged or too large.
std::shared_ptr<const Pixels> DecodeLossless(const CSwfTag& tag, MovieCache& cache)
{
    if (!tag.m_data || tag.m_dataLen < 5)
        return nullptr;
    const unsigned char* d = tag.m_data;
    const bool alpha = tag.m_code == kDefineBitsLossless2;
    const int format = d[0];
    // Sizes are 16-bit numbers with the low byte first.
    const std::int32_t width = d[1] | (d[2] << 8), height = d[3] | (d[4] << 8);
    const std::int64_t count = std::int64_t(width) * height;
    // The count is taken in 64 bits, since two 16-bit sides can multiply to more than 32 signed
    // bits hold. The limits are tested before anything is inflated.
    if (width <= 0 || height <= 0 || count > kMaxBitmapPixels || cache.pixels + count > kMaxMoviePixels)
        return nullptr;
    std::size_t header = 5, tableEntries = 0, rowBytes = 0;
    if (format == 3) {
        if (tag.m_dataLen < 6)
            return nullptr;
        // The byte holds the number of colours less one, so 255 means 256 entries.
        tableEntries = std::size_t(d[5]) + 1;
        header = 6;
        // Rows are padded to a multiple of 4 bytes: 5 colour-mapped pixels take 8 bytes. The
        // 15-bit rows below follow the same rule, 3 pixels taking 8 bytes.
        rowBytes = (std::size_t(width) + 3) & ~std::size_t(3);
    } else if (format == 4) {
        rowBytes = (std::size_t(width) * 2 + 3) & ~std::size_t(3);
    } else if (format == 5) {
        rowBytes = std::size_t(width) * 4;
    } else {
        return nullptr;
    }
    const std::size_t entryBytes = alpha ? 4 : 3;
    const std::size_t tableBytes = tableEntries * entryBytes;
    std::vector<std::uint8_t> raw;
    // Colour table and rows are one compressed stream. The loops below index the result up to this
    // size without testing again, so a stream that falls short has to end here.
    if (!SwfInflate(d + header, tag.m_dataLen - header, static_cast<std::uint32_t>(tableBytes + rowBytes * std::size_t(height)), raw))
        return nullptr;
    auto pixels = std::make_shared<Pixels>();
    pixels->width = width;
    pixels->height = height;
    pixels->argb.resize(static_cast<std::size_t>(count));
    std::vector<std::uint32_t> table(tableEntries);
    for (std::size_t i = 0; i < tableEntries; ++i) {
        const std::uint8_t* e = raw.data() + i * entryBytes;
        // With alpha the table is premultiplied already.
        table[i] = alpha ? (std::uint32_t(e[3]) << 24) | (std::uint32_t(e[0]) << 16) | (std::uint32_t(e[1]) << 8) | e[2]
                         : 0xFF000000u | (std::uint32_t(e[0]) << 16) | (std::uint32_t(e[1]) << 8) | e[2];
    }
    const std::uint8_t* rows = raw.data() + tableBytes;
    for (std::int32_t y = 0; y < height; ++y) {
        const std::uint8_t* row = rows + rowBytes * std::size_t(y);
        std::uint32_t* out = pixels->argb.data() + std::size_t(y) * std::size_t(width);
        for (std::int32_t x = 0; x < width; ++x) {
            if (format == 3) {
                // An index beyond the table gives a transparent pixel in place of a read past its
                // end.
                out[x] = row[x] < tableEntries ? table[row[x]] : 0;
            } else if (format == 4) {
                // The 15-bit pixels have their high byte first, unlike the sizes in the header.
                const unsigned v = (unsigned(row[2 * x]) << 8) | row[2 * x + 1];
                // Repeats the top bits in the low ones so the range is filled: 31 becomes 255 and
                // 16 becomes 132.
                auto wide = [](unsigned five) { return (five << 3) | (five >> 2); };
                out[x] = 0xFF000000u | (wide((v >> 10) & 31) << 16) | (wide((v >> 5) & 31) << 8) | wide(v & 31);
            } else {
                const std::uint8_t* px = row + 4 * x;
                // Four bytes in the order alpha, red, green, blue. Without alpha the first byte is
                // ignored and the pixel is opaque.
                const std::uint32_t a = alpha ? px[0] : 255;
                // Premultiplied pixels never have a channel above alpha.
                out[x] = (a << 24) | (std::min<std::uint32_t>(px[1], a) << 16) | (std::min<std::uint32_t>(px[2], a) << 8) |
                         std::min<std::uint32_t>(px[3], a);
            }
        }
    }
    // Counted after success, so a damaged bitmap takes nothing from the movie's allowance.
    cache.pixels += count;
    return pixels;
}

// One edge of a shape's records as a quadratic curve (a straight edge has
// its control point halfway), with the styles in use.
struct MorphEdge {
    // Start, control and end point as positions in the shape, not as the distances the records
    // hold.
    double x0, y0, cx, cy, x1, y1;
    bool straight;
    std::uint32_t fill0, fill1, line;
};

// The edges of shape records from the parser's position (at the bit counts).
std::vector<MorphEdge> MorphEdges(CSwfParser& p, std::size_t limit)
{
    std::vector<MorphEdge> edges;
    // The bit widths start on a fresh byte, and the records follow them directly.
    p.InitBits();
    const int fillBits = static_cast<int>(p.GetBits(4)), lineBits = static_cast<int>(p.GetBits(4));
    std::uint32_t fill0 = 0, fill1 = 0, line = 0;
    double x = 0, y = 0;
    while (!p.Overrun() && edges.size() < limit) {
        if (p.GetBits(1)) {
            const bool straight = p.GetBits(1) != 0;
            const int n = static_cast<int>(p.GetBits(4)) + 2;
            // The edge takes the styles selected before it; a later style record does not reach
            // back to it.
            MorphEdge e{x, y, 0, 0, 0, 0, straight, fill0, fill1, line};
            if (straight) {
                double dx = 0, dy = 0;
                if (p.GetBits(1)) {
                    dx = p.GetSBits(n);
                    dy = p.GetSBits(n);
                } else if (p.GetBits(1)) {
                    dy = p.GetSBits(n);
                } else {
                    dx = p.GetSBits(n);
                }
                e.x1 = x + dx;
                e.y1 = y + dy;
                // With the control point halfway, a straight edge can be mixed with a curved one
                // by the same formula and is still a line when mixed with another straight one.
                e.cx = (x + e.x1) / 2;
                e.cy = (y + e.y1) / 2;
            } else {
                e.cx = x + p.GetSBits(n);
                e.cy = y + p.GetSBits(n);
                e.x1 = e.cx + p.GetSBits(n);
                e.y1 = e.cy + p.GetSBits(n);
            }
            x = e.x1;
            y = e.y1;
            edges.push_back(e);
            continue;
        }
        const std::uint32_t flags = p.GetBits(5);
        if (flags == 0 || (flags & 0x10))
            break;  // the end, or new styles (which a morph shape has none of)
        // A move makes no edge, so the start and end outlines can hold different moves and still
        // pair up edge by edge.
        if (flags & 0x01) {
            const int n = static_cast<int>(p.GetBits(5));
            x = p.GetSBits(n);
            y = p.GetSBits(n);
        }
        if (flags & 0x02)
            fill0 = p.GetBits(fillBits);
        if (flags & 0x04)
            fill1 = p.GetBits(fillBits);
        if (flags & 0x08)
            line = p.GetBits(lineBits);
    }
    return edges;
}

// A morph shape at `ratio` (0 its start, 65535 its end): solid and gradient
// fills, outlines, in its own twips. Bitmap fills and damaged records give
// nothing.
std::vector<Region> DecodeMorph(const CSwfTag& tag, int ratio, std::size_t& budget)
{
    std::vector<Region> regions;
    if (!tag.m_data)
        return regions;
    // Ratios outside the range are held at its ends; 32768 lies about halfway.
    const double t = std::clamp(ratio, 0, 65535) / 65535.0;
    auto mix = [t](double a, double b) { return a + (b - a) * t; };
    // Mixes channel by channel and rounds, with straight alpha: 100 and 200 at t = 0.5 give 150.
    auto mixColour = [&](std::uint32_t a, std::uint32_t b) {
        std::uint32_t out = 0;
        for (int shift : {24, 16, 8, 0})
            out |= static_cast<std::uint32_t>(std::lround(mix((a >> shift) & 0xFF, (b >> shift) & 0xFF))) << shift;
        return out;
    };
    // The colour comes before its alpha in the bytes. It is read in a statement of its own because
    // the order of the two calls inside one expression would not be fixed.
    auto rgba = [](CSwfParser& p) {
        const std::uint32_t rgb = p.GetColor();
        return (std::uint32_t(p.GetByte()) << 24) | rgb;
    };
    const bool second = tag.m_code == kDefineMorphShape2;
    CSwfParser p(tag.m_data, tag.m_dataLen);
    // The bounds at the start and the end are read to get past them; the second form has two more
    // rectangles and a flag byte.
    p.GetRect();
    p.GetRect();
    if (second) {
        p.GetRect();
        p.GetRect();
        p.GetByte();
    }
    const std::uint32_t offset = p.GetDWord();
    // The offset to the end outline counts from just behind the offset field, so the position is
    // taken after reading it.
    const std::uint32_t endEdges = p.GetPos() + offset;
    // A byte of 0xFF says that the real count follows in 16 bits: FF 2C 01 means 300.
    auto count = [&p] {
        std::uint32_t n = p.GetByte();
        return n == 0xFF ? std::uint32_t(p.GetWord()) : n;
    };
    const std::uint32_t fillCount = count();
    for (std::uint32_t i = 0; i < fillCount && !p.Overrun(); ++i) {
        Region region;
        const std::uint8_t type = p.GetByte();
        if (type == 0x00) {
            // The start value is read first into a variable, as the end value follows it in the
            // bytes. The gradient stops and the line styles below are read the same way.
            const std::uint32_t start = rgba(p);
            region.colour = mixColour(start, rgba(p));
        } else if (type == 0x10 || type == 0x12 || type == 0x13) {
            MATRIX a{0x10000, 0, 0, 0x10000, 0, 0}, b = a;
            p.GetMatrix(&a);
            p.GetMatrix(&b);
            const Affine from = AffineOf(a), to = AffineOf(b);
            // Mixed factor by factor. This is gradient to shape until Add inverts it together with
            // the placement.
            region.toGradient = {mix(from.a, to.a), mix(from.b, to.b), mix(from.c, to.c),
                                 mix(from.d, to.d), mix(from.tx, to.tx), mix(from.ty, to.ty)};
            const int stops = p.GetByte() & 0x0F;
            region.gradient = type == 0x10 ? 1 : 2;
            region.stops.count = static_cast<std::uint8_t>(std::min(stops, 15));
            region.stops.hasAlpha = 1;
            std::uint32_t sum[4] = {};
            // A stop is stored as its start ratio and colour, then its end ratio and colour; the
            // mix of both is the stop at this ratio.
            for (int k = 0; k < stops && !p.Overrun(); ++k) {
                const double r0 = p.GetByte();
                const std::uint32_t c0 = rgba(p);
                const double r1 = p.GetByte();
                const std::uint32_t c = mixColour(c0, rgba(p));
                if (k >= 15)
                    continue;
                GRADIENT::Record& record = region.stops.records[k];
                record.ratio = static_cast<std::uint8_t>(std::lround(mix(r0, r1)));
                record.alpha = static_cast<std::uint8_t>(c >> 24);
                record.red = static_cast<std::uint8_t>(c >> 16);
                record.green = static_cast<std::uint8_t>(c >> 8);
                record.blue = static_cast<std::uint8_t>(c);
                // Sums alpha, red, green and blue in this order for the mean colour below, which
                // stands in when the gradient cannot be inverted.
                for (int ch = 0; ch < 4; ++ch)
                    sum[ch] += (c >> (24 - 8 * ch)) & 0xFF;
            }
            if (type == 0x13 && second)
                p.Skip(4);  // the focal points
            // Without stops there is nothing to interpolate or divide by. The region keeps colour
            // 0 and drops out when it is placed.
            if (stops == 0)
                region.gradient = 0;
            else
                region.colour = ((sum[0] / stops) << 24) | ((sum[1] / stops) << 16) | ((sum[2] / stops) << 8) | (sum[3] / stops);
        } else if (IsBitmapFill(type)) {
            // Read over to reach the next style. The region is still added, with colour 0, because
            // the edges count the fills by position.
            p.GetWord();
            MATRIX m{};
            p.GetMatrix(&m);
            p.GetMatrix(&m);
        } else {
            // The length of an unknown style is not known either, so nothing behind it could be
            // read correctly.
            return {};
        }
        regions.push_back(std::move(region));
    }
    std::vector<Region> strokes;
    const std::uint32_t lineCount = count();
    for (std::uint32_t i = 0; i < lineCount && !p.Overrun(); ++i) {
        const double startWidth = p.GetWord();
        const double width = mix(startWidth, p.GetWord());
        std::uint32_t colour = 0;
        if (second) {
            const std::uint8_t flags = p.GetByte();
            const std::uint8_t flags2 = p.GetByte();
            if ((flags & 0x30) == 0x20)
                p.GetWord();  // miter limit
            if (flags2 & 0x08)
                return {};    // a filled outline
            const std::uint32_t start = rgba(p);
            colour = mixColour(start, rgba(p));
        } else {
            const std::uint32_t start = rgba(p);
            colour = mixColour(start, rgba(p));
        }
        strokes.push_back({colour, {}, std::max(20.0, width), 0, {}, {}});
    }
    // Tested before the second parser is set to endEdges. An overrun in the styles also means that
    // the edges would start at the wrong place.
    if (p.Overrun() || endEdges > tag.m_dataLen)
        return {};
    // Strokes join the same list after the loop, so the fill indexes are checked against this
    // count.
    const std::size_t fillRegions = regions.size();
    const std::vector<MorphEdge> from = MorphEdges(p, kMaxEdges);
    CSwfParser endParser(tag.m_data, tag.m_dataLen);
    endParser.SetPos(endEdges);
    // Reading stops at the number of start edges, and the size test below turns away an end
    // outline with fewer.
    const std::vector<MorphEdge> to = MorphEdges(endParser, from.size());
    if (p.Overrun() || endParser.Overrun() || to.size() != from.size())
        return {};
    for (std::size_t i = 0; i < from.size() && budget > 0; ++i) {
        const MorphEdge& a = from[i];
        const MorphEdge& b = to[i];
        const double x0 = mix(a.x0, b.x0), y0 = mix(a.y0, b.y0), cx = mix(a.cx, b.cx), cy = mix(a.cy, b.cy);
        const double x1 = mix(a.x1, b.x1), y1 = mix(a.y1, b.y1);
        // Two straight edges mix to a straight one, so one piece is enough; as soon as one is
        // curved, eight follow the curve.
        const int steps = a.straight && b.straight ? 1 : 8;
        double px = x0, py = y0;
        // The budget falls by one for each piece, so a curve can use it up halfway.
        for (int k = 1; k <= steps && budget > 0; ++k, --budget) {
            const double s = double(k) / steps, u = 1 - s;
            const double qx = u * u * x0 + 2 * u * s * cx + s * s * x1, qy = u * u * y0 + 2 * u * s * cy + s * s * y1;
            const Segment segment{px, py, qx, qy};
            // The styles come from the start outline; the end outline gives positions alone. As in
            // DecodeShape, an edge between two fills goes into both.
            for (std::uint32_t fill : {a.fill0, a.fill1})
                if (fill > 0 && fill <= fillRegions && a.fill0 != a.fill1)
                    regions[fill - 1].segments.push_back(segment);
            if (a.line > 0 && a.line <= strokes.size())
                strokes[a.line - 1].segments.push_back(segment);
            px = qx;
            py = qy;
        }
    }
    for (Region& stroke : strokes)
        regions.push_back(std::move(stroke));
    return regions;
}

// A JPEG bitmap decoded by the media layer: DefineBits with the movie's
// tables, DefineBitsJPEG2, or DefineBitsJPEG3 with its alpha plane; null
// when it does not decode, its alpha plane is damaged or it is too large.
std::shared_ptr<const Pixels> DecodeJpeg(const CSwf& swf, const CSwfTag& tag, MovieCache& cache)
{
    if (!tag.m_data)
        return nullptr;
    const unsigned char* data = tag.m_data;
    // jpegLength covers the image alone, length everything in the tag; they differ when an alpha
    // plane follows.
    std::size_t length = tag.m_dataLen, jpegLength = length;
    if (tag.m_code == kDefineBitsJPEG3) {
        if (length < 4)
            return nullptr;
        // The first 4 bytes give the size of the image. What is left behind it is the compressed
        // alpha plane, so a size beyond the tag cannot be followed.
        jpegLength = std::size_t(data[0]) | (std::size_t(data[1]) << 8) | (std::size_t(data[2]) << 16) |
                     (std::size_t(data[3]) << 24);
        data += 4;
        length -= 4;
        if (jpegLength > length)
            return nullptr;
    }
    // One datastream: the tables (their end marker dropped) before the
    // image (its start marker dropped); an end-and-start marker pair in
    // front of a stream is no part of it.
    auto withoutFalseStart = [](const unsigned char* bytes, std::size_t count) {
        // The loop handles several such pairs in a row. It takes 4 bytes off only while at least 4
        // remain, so the subtraction does not wrap below zero.
        std::size_t skip = 0;
        while (count - skip >= 4 && bytes[skip] == 0xFF && bytes[skip + 1] == 0xD9 && bytes[skip + 2] == 0xFF &&
               bytes[skip + 3] == 0xD8)
            skip += 4;
        return skip;
    };
    std::vector<std::uint8_t> stream;
    std::size_t start = withoutFalseStart(data, jpegLength);
    if (tag.m_code == kDefineBits) {
        const CSwfTag* tables = swf.m_jpegTables;
        if (!tables || !tables->m_data || tables->m_dataLen < 4)
            return nullptr;
        const std::size_t from = withoutFalseStart(tables->m_data, tables->m_dataLen);
        std::size_t to = tables->m_dataLen;
        // Dropping the end marker here and the start marker below leaves one start, the tables,
        // the image and one end. With the markers left in, a decoder would stop behind the tables.
        if (to - from >= 2 && tables->m_data[to - 2] == 0xFF && tables->m_data[to - 1] == 0xD9)
            to -= 2;
        stream.assign(tables->m_data + from, tables->m_data + to);
        if (jpegLength - start >= 2 && data[start] == 0xFF && data[start + 1] == 0xD8)
            start += 2;
    }
    stream.insert(stream.end(), data + start, data + jpegLength);
    // The size is limited before it is stored as a 32-bit length.
    if (stream.empty() || stream.size() > static_cast<std::size_t>(CMediaBits::kMaxJpegBytes))
        return nullptr;
    CMediaBits media;
    media.jpegDataLength = static_cast<std::int32_t>(stream.size());
    media.jpegData = std::make_unique<std::uint8_t[]>(stream.size());
    std::copy(stream.begin(), stream.end(), media.jpegData.get());
    // A decoder error leaves one bitmap out and does not stop the movie from loading.
    try {
        media.ParseJPEG();
    } catch (...) {
        return nullptr;
    }
    const SBitmap& bitmap = media.bitmap;
    const std::int64_t count = std::int64_t(bitmap.width) * bitmap.height;
    // The rows are read as 32-bit pixels below, so another format cannot be used. The pixel limits
    // are the same as for lossless bitmaps.
    if (!bitmap.bits || bitmap.format != SBitmapCore::format32 || bitmap.width <= 0 || bitmap.height <= 0 ||
        count > kMaxBitmapPixels || cache.pixels + count > kMaxMoviePixels)
        return nullptr;
    std::vector<std::uint8_t> alpha;
    // The plane has one byte per pixel and starts where the image ends; data and length were
    // already moved past the 4 size bytes.
    if (tag.m_code == kDefineBitsJPEG3 &&
        !SwfInflate(data + jpegLength, length - jpegLength, static_cast<std::uint32_t>(count), alpha))
        return nullptr;
    auto pixels = std::make_shared<Pixels>();
    pixels->width = bitmap.width;
    pixels->height = bitmap.height;
    pixels->argb.resize(static_cast<std::size_t>(count));
    for (std::int32_t y = 0; y < bitmap.height; ++y) {
        // The rows of the decoded bitmap are rowBytes apart, which may be more than 4 bytes a
        // pixel, while the result is packed.
        const auto* row = reinterpret_cast<const std::uint32_t*>(bitmap.bits + std::int64_t(y) * bitmap.rowBytes);
        for (std::int32_t x = 0; x < bitmap.width; ++x) {
            const std::size_t at = std::size_t(y) * std::size_t(bitmap.width) + std::size_t(x);
            const std::uint32_t c = row[x];
            // With an alpha plane the colour is stored already multiplied by
            // it; the lossy coding may lift a channel above its alpha.
            const std::uint32_t a = alpha.empty() ? 255 : alpha[at];
            pixels->argb[at] = (a << 24) | (std::min((c >> 16) & 0xFF, a) << 16) |
                               (std::min((c >> 8) & 0xFF, a) << 8) | std::min(c & 0xFF, a);
        }
    }
    cache.pixels += count;
    return pixels;
}

// A DefineFont2 or DefineFont3: null when its tables do not fit its bytes.
std::shared_ptr<const FontGlyphs> DecodeFont(const CSwfTag& tag, std::size_t& budget)
{
    if (!tag.m_data || tag.m_dataLen < 5)
        return nullptr;
    CSwfParser p(tag.m_data, tag.m_dataLen);
    const std::uint8_t flags = p.GetByte();
    p.GetByte();  // language
    // The name is stored with its length in front and is not needed for the outlines.
    p.Skip(p.GetByte());
    const std::uint16_t glyphCount = p.GetWord();
    const bool wideOffsets = flags & 0x08, wideCodes = flags & 0x04, layout = flags & 0x80;
    if (p.Overrun())
        return nullptr;
    auto font = std::make_shared<FontGlyphs>();
    // The third form has units 20 times finer, so its em square is 20480; dividing by em brings
    // both forms to the same size.
    font->em = tag.m_code == kDefineFont3 ? 1024.0 * 20 : 1024.0;
    const std::uint32_t tableStart = p.GetPos();
    // One entry more than there are glyphs: the last is the offset of the character codes behind
    // the outlines.
    std::vector<std::uint32_t> offsets(glyphCount + 1u);
    for (std::uint32_t i = 0; i <= glyphCount && !p.Overrun(); ++i)
        offsets[i] = wideOffsets ? p.GetDWord() : p.GetWord();
    if (p.Overrun())
        return nullptr;
    font->glyphs.resize(glyphCount);
    for (std::uint16_t i = 0; i < glyphCount; ++i) {
        // Offsets count from the start of the offset table itself. The sum is taken in 64 bits so
        // that a huge offset cannot wrap to a position inside the tag.
        const std::uint64_t at = std::uint64_t(tableStart) + offsets[i];
        if (at >= tag.m_dataLen)
            return nullptr;
        CSwfParser g(tag.m_data, tag.m_dataLen);
        g.SetPos(static_cast<std::uint32_t>(at));
        g.InitBits();
        const int fillBits = static_cast<int>(g.GetBits(4)), lineBits = static_cast<int>(g.GetBits(4));
        std::vector<Segment>& segments = font->glyphs[i];
        // The outlines use the shape format without style lists, so the line index is ignored, the
        // edges go into one list, and a request for new styles ends the glyph.
        WalkShapeRecords(
            g, fillBits, lineBits, budget,
            [&](std::uint32_t fill0, std::uint32_t fill1, std::uint32_t, double x0, double y0, double x1, double y1) {
                if (fill0 != fill1)
                    segments.push_back({x0, y0, x1, y1});
            },
            [](int&, int&) { return false; });
    }
    const std::uint64_t codeTable = std::uint64_t(tableStart) + offsets[glyphCount];
    if (codeTable > tag.m_dataLen)
        return nullptr;
    p.SetPos(static_cast<std::uint32_t>(codeTable));
    font->codes.resize(glyphCount);
    for (std::uint16_t i = 0; i < glyphCount; ++i) {
        font->codes[i] = wideCodes ? p.GetWord() : p.GetByte();
        // emplace keeps the first glyph when two have the same character.
        font->glyphOf.emplace(static_cast<char16_t>(font->codes[i]), i);
    }
    if (p.Overrun())
        return nullptr;
    if (layout) {
        font->ascent = p.GetWord();
        font->descent = p.GetWord();
        // Leading and advances are signed, so the 16 bits are reinterpreted before they widen to
        // double.
        font->leading = static_cast<std::int16_t>(p.GetWord());
        font->advances.resize(glyphCount);
        for (std::uint16_t i = 0; i < glyphCount; ++i)
            font->advances[i] = static_cast<std::int16_t>(p.GetWord());
        // A layout that is cut short is dropped as a whole while the glyphs stay usable; text then
        // falls back on widths and heights derived from the font size.
        if (p.Overrun()) {
            font->advances.clear();
            font->ascent = font->descent = font->leading = 0;
        }
    }
    return font;
}

// An installed font's outline as segments, y down, flattened.
class DeviceOutlineSink : public fontaro::PathSink {
public:
    // Keeps references to the list and the budget, so both have to outlive the sink.
    explicit DeviceOutlineSink(std::vector<Segment>& out, std::size_t& budget) : m_out(out), m_budget(budget) {}
    void MoveTo(float x, float y) override
    {
        // The former contour is closed first, because the even-odd fill counts crossings and an
        // open outline would leak along a row.
        ClosePath();
        m_x = m_startX = x;
        // The engine's y points up and the stage's points down, hence the changed sign here and in
        // the other calls.
        m_y = m_startY = -y;
    }
    void LineTo(float x, float y) override { Line(x, -y); }
    void CurveTo(float x1, float y1, float x2, float y2, float x3, float y3) override
    {
        // Line moves the pen, so the start of the curve is kept for all eight steps.
        const double sx = m_x, sy = m_y;
        constexpr int kSteps = 8;
        for (int i = 1; i <= kSteps; ++i) {
            const double t = double(i) / kSteps, u = 1 - t;
            // The cubic curve at t. The start's y was flipped when it was stored and the other
            // three were not, so those are subtracted.
            Line(u * u * u * sx + 3 * u * u * t * x1 + 3 * u * t * t * x2 + t * t * t * x3,
                 u * u * u * sy - 3 * u * u * t * y1 - 3 * u * t * t * y2 - t * t * t * y3);
        }
    }
    void ClosePath() override
    {
        if (m_x != m_startX || m_y != m_startY)
            Line(m_startX, m_startY);
    }

private:
    void Line(double x, double y)
    {
        // With the budget used up the pen still moves, and the edge is left out.
        if (m_budget > 0) {
            m_out.push_back({m_x, m_y, x, y});
            --m_budget;
        }
        m_x = x;
        m_y = y;
    }
    std::vector<Segment>& m_out;
    std::size_t& m_budget;
    double m_x = 0, m_y = 0, m_startX = 0, m_startY = 0;
};

// The installed font that plays a device font (the player's generic names
// taken as the platform's; one not installed as the sans serif), with the
// glyphs of `text`; null when none is installed.
const FontGlyphs* DeviceFont(MovieCache& cache, std::u16string name, bool bold, bool italic, const std::u16string& text,
                             std::size_t& budget)
{
    if (name.empty() || name == u"_sans")
        name = u"Helvetica";
    else if (name == u"_serif")
        name = u"Times";
    else if (name == u"_typewriter")
        name = u"Courier";
    // The key is made after the generic names are replaced, so "_sans" and the name it stands for
    // share one entry.
    const auto key = std::make_tuple(name, bold, italic);
    auto face = cache.deviceFaces.find(key);
    // The look-up runs once per key. A failure is stored as well, as an empty face, and later
    // calls return null at once.
    if (face == cache.deviceFaces.end()) {
        fontaro::Ref<fontaro::FontInstance> instance;
        auto font = std::make_shared<FontGlyphs>();
        try {
            // One set of installed fonts serves the whole process, made when text first needs it.
            static const fontaro::FontSetRef installed = fontaro::FontSet::New(true);
            // A font that is not installed shows in the sans serif one.
            fontaro::FontRef found = installed->SWFDeviceFontLookup(name, bold, italic);
            if (!found)
                found = installed->SWFDeviceFontLookup(u"Helvetica", bold, italic);
            if (found) {
                // The scale of 1024 matches the default em of FontGlyphs, so outlines and widths
                // need no conversion.
                instance = fontaro::FontInstance::New(found, {1024, 0, 0, 1024, 0, 0}, false,
                                                      fontaro::Encoding::NewFromPreDefEncoding(fontaro::kEncodingUTF16));
                float top = 0, descent = 0, gap = 0;
                found->GetHorizontalMetrics(top, descent, gap);
                // The metrics are fractions of the em and the top has the opposite sign. A value
                // that is not finite becomes 0, which sends the line height to its fallback.
                font->ascent = std::isfinite(top) ? -top * 1024 : 0;
                font->descent = std::isfinite(descent) ? descent * 1024 : 0;
            }
        } catch (...) {
            instance = {};
        }
        face = cache.deviceFaces.emplace(key, instance).first;
        cache.deviceFonts[key] = font;
    }
    if (!face->second)
        return nullptr;
    // The cache owns the font, so the pointer returned lives as long as the cache. Later calls add
    // glyphs to the same object.
    FontGlyphs& font = *cache.deviceFonts[key];
    for (char16_t c : text) {
        // Characters already added are skipped, as are line breaks, which have no glyph.
        if (font.glyphOf.count(c) || c == u'\n' || c == u'\r')
            continue;
        try {
            std::uint32_t glyph = 0;
            // The instance was made for UTF-16, and the character is handed over with its low byte
            // first.
            const std::uint8_t bytes[2] = {static_cast<std::uint8_t>(c & 0xFF), static_cast<std::uint8_t>(c >> 8)};
            // Glyph 0 counts as no glyph; the character then has no entry in glyphOf and takes up
            // plain space.
            if (!face->second->GetGlyphID(bytes, 2, glyph) || glyph == 0)
                continue;
            // Collected apart from the font, so an exception in GetOutlines leaves no half-drawn
            // glyph in it.
            std::vector<Segment> outline;
            DeviceOutlineSink sink(outline, budget);
            face->second->GetOutlines(glyph, sink);
            // No further MoveTo follows the last contour, so it is closed here.
            sink.ClosePath();
            font.glyphOf.emplace(c, font.glyphs.size());
            font.glyphs.push_back(std::move(outline));
            font.codes.push_back(c);
            font.advances.push_back(face->second->GetWidth(glyph));
        } catch (...) {
            // A glyph the engine cannot give is left out.
        }
    }
    return &font;
}

// A DefineFont2 or DefineFont3's name and style: the device font a field
// without outlines shows in.
bool FontNameAndStyle(const CSwfTag& tag, std::u16string& name, bool& bold, bool& italic)
{
    // Byte 2 is the length of the name, which starts at byte 3: a name of 5 bytes needs 8. The
    // first size test has to come before the one that reads byte 2.
    if (!tag.m_data || tag.m_dataLen < 3 || tag.m_dataLen < 3u + tag.m_data[2])
        return false;
    bold = tag.m_data[0] & 0x01;
    italic = tag.m_data[0] & 0x02;
    std::string bytes(reinterpret_cast<const char*>(tag.m_data + 3), tag.m_data[2]);
    // The counted length may include a terminating zero, which is cut off together with what
    // follows it.
    if (const auto zero = bytes.find('\0'); zero != std::string::npos)
        bytes.resize(zero);
    ConvertToWideString(bytes.c_str(), name);
    return true;
}

// What a display list entry shows.
struct Placement {
    std::uint16_t id = 0;
    Affine matrix;
    CXFORM colour{};
    bool hasColour = false;
    std::uint16_t clipDepth = 0;  // a mask over the depths above it up to this one
    int placedAt = 0;             // the frame of its timeline it was placed in
    int ratio = 0;                // how far a morph shape is morphed (0 to 65535)
};

// The display list of a timeline at a frame (0 the first): placements,
// moves and removals up to that frame's ShowFrame, by depth.
std::map<std::uint16_t, Placement> FramePlacements(const std::vector<const CSwfTag*>& timeline, int frameIndex)
{
    // Ordered by depth, which is also the order of drawing from back to front.
    std::map<std::uint16_t, Placement> placed;
    int frame = 0;
    for (const CSwfTag* tag : timeline) {
        if (tag->m_code == kShowFrame) {
            // The count goes up at each ShowFrame, so index 0 stops at the first and index 2 at
            // the third. The list is replayed from the beginning because a frame holds changes
            // alone.
            if (frame++ >= frameIndex)
                break;
            continue;
        }
        if (tag->m_code == kRemoveObject2 && tag->m_data && tag->m_dataLen >= 2) {
            placed.erase(static_cast<std::uint16_t>(tag->m_data[0] | (tag->m_data[1] << 8)));
            continue;
        }
        if (tag->m_code != kPlaceObject2 && tag->m_code != kPlaceObject3)
            continue;
        // With a character the reader keeps flags and depth apart; a move
        // keeps its whole body (the third form: two flag bytes, and a class
        // name before the rest when it has one).
        std::uint8_t flags = 0;
        std::uint16_t depth = 0;
        const unsigned char* data = tag->m_data;
        std::uint32_t length = tag->m_dataLen;
        Placement* entry = nullptr;
        const auto* place2 = dynamic_cast<const CSwfTagPlaceObject2*>(tag);
        const auto* place3 = dynamic_cast<const CSwfTagPlaceObject3*>(tag);
        if (place2 || place3) {
            flags = place2 ? place2->m_placeFlags : place3->m_placeFlags;
            depth = place2 ? place2->m_depth : place3->m_depth;
            // Creates the entry when the depth was empty, so a character arriving with the move
            // flag still gets placed there.
            Placement& target = placed[depth];
            // Without the move flag this is a new object with default values. With it the
            // character is exchanged, and matrix, colour and placement frame stay for fields the
            // tag leaves out.
            if (!(flags & 0x01)) {
                target = Placement{};
                target.placedAt = frame;
            }
            target.id = place2 ? place2->m_id : place3->m_id;
            entry = &target;
        } else {
            const bool third = tag->m_code == kPlaceObject3;
            // One flag byte and a 16-bit depth, or two flag bytes and the depth, so the depth is
            // the last two bytes of the head in both forms.
            const std::uint32_t head = third ? 4 : 3;
            if (!data || length < head)
                continue;
            flags = data[0];
            depth = static_cast<std::uint16_t>(data[head - 2] | (data[head - 1] << 8));
            const bool className = third && (data[1] & 0x08);
            data += head;
            length -= head;
            if (className) {
                // The class name ends with a zero byte, and the fields start behind it. Without
                // that byte their position is unknown and the tag is skipped.
                const auto* end = static_cast<const unsigned char*>(std::memchr(data, 0, length));
                if (!end)
                    continue;
                length -= static_cast<std::uint32_t>(end + 1 - data);
                data = end + 1;
            }
            auto it = placed.find(depth);
            if (!(flags & 0x01) || it == placed.end())
                continue;  // a move of nothing
            entry = &it->second;
        }
        // 0x7C is the sum of the five flags read below: 0x04, 0x08, 0x10, 0x20 and 0x40.
        if (data && length > 0 && (flags & 0x7C)) {
            CSwfParser p(const_cast<unsigned char*>(data), length);
            // The fields present follow each other in this order. One that is not used, such as
            // the name, still has to be read so that the next starts at the right place.
            if (flags & 0x04) {
                MATRIX m{0x10000, 0, 0, 0x10000, 0, 0};
                p.GetMatrix(&m);
                entry->matrix = AffineOf(m);
            }
            if (flags & 0x08) {
                p.GetColorTransform(&entry->colour, true);
                entry->hasColour = true;
            }
            if (flags & 0x10)
                entry->ratio = p.GetWord();
            if (flags & 0x20) {
                std::uint32_t nameLength = 0;
                p.GetString(&nameLength);
            }
            if (flags & 0x40)
                entry->clipDepth = p.GetWord();
            // Values read past the end mean nothing, so the whole entry goes, even one that an
            // earlier tag placed.
            if (p.Overrun()) {
                placed.erase(depth);
                continue;
            }
        }
    }
    return placed;
}

std::uint32_t Transformed(std::uint32_t colour, const CXFORM& cx)
{
    // A factor of 256 means unchanged: a value of 200 with factor 128 and addend 10 becomes 110.
    // It works on straight alpha, so premultiplied pixels have to be converted first.
    auto channel = [](int value, int mult, int add) { return std::clamp(value * mult / 256 + add, 0, 255); };
    const int a = channel(int(colour >> 24), cx.aa, cx.ab), r = channel(int((colour >> 16) & 0xFF), cx.ra, cx.rb),
              g = channel(int((colour >> 8) & 0xFF), cx.ga, cx.gb), b = channel(int(colour & 0xFF), cx.ba, cx.bb);
    return (std::uint32_t(a) << 24) | (std::uint32_t(r) << 16) | (std::uint32_t(g) << 8) | std::uint32_t(b);
}

Segment Mapped(const Affine& m, const Segment& in)
{
    return {m.a * in.x0 + m.c * in.y0 + m.tx, m.b * in.x0 + m.d * in.y0 + m.ty, m.a * in.x1 + m.c * in.y1 + m.tx,
            m.b * in.x1 + m.d * in.y1 + m.ty};
}

// HTML text as plain lines: tags dropped (a line break for br and the end of
// a paragraph), the five entities decoded.
std::u16string PlainFromHtml(const std::u16string& html)
{
    std::u16string out;
    for (std::size_t i = 0; i < html.size(); ++i) {
        if (html[i] == u'<') {
            const std::size_t close = html.find(u'>', i);
            // A tag that is not closed swallows the rest of the text.
            if (close == std::u16string::npos)
                break;
            std::u16string name = html.substr(i + 1, close - i - 1);
            // Characters from 128 up bypass tolower, whose argument has to fit an unsigned char.
            for (char16_t& c : name)
                c = static_cast<char16_t>(c < 128 ? std::tolower(static_cast<int>(c)) : c);
            // The prefix test also accepts "br/" and "br /".
            if (name.rfind(u"br", 0) == 0 || name == u"/p")
                out += u'\n';
            i = close;
        } else if (html[i] == u'&') {
            static const std::pair<const char16_t*, char16_t> kEntities[] = {
                {u"&lt;", u'<'}, {u"&gt;", u'>'}, {u"&amp;", u'&'}, {u"&quot;", u'"'}, {u"&apos;", u'\''}};
            bool matched = false;
            for (const auto& [entity, c] : kEntities) {
                const std::u16string e(entity);
                // The text is passed over once, so a decoded character is not looked at again:
                // "&amp;lt;" becomes "&lt;" and not "<". An ampersand that starts none of the five
                // stays as it is.
                if (html.compare(i, e.size(), e) == 0) {
                    out += c;
                    i += e.size() - 1;
                    matched = true;
                    break;
                }
            }
            if (!matched)
                out += html[i];
        } else {
            out += html[i];
        }
    }
    // The end of the last paragraph would otherwise add empty lines below the text.
    while (!out.empty() && out.back() == u'\n')
        out.pop_back();
    return out;
}

// Adds a character's first frame, drawn through the transform, the colour
// transforms (outermost last) and the masks; sprites and buttons at most 8
// deep. Buttons show their state for the active one, up for the others.
struct FrameBuilder {
    // The references belong to BuildFrame's locals and arguments, so a builder lives for one
    // build.
    const CSwf& swf;
    const std::map<std::uint16_t, std::vector<const CSwfTag*>>& sprites;
    MovieCache& cache;
    MovieFrame& frame;
    const std::string& activeButton;
    int activeState = 0;
    // One allowance for a whole frame, shared by shapes, morphs, fonts decoded on the way and
    // device glyphs.
    std::size_t budget = kMaxEdges;

    // Decodes a font when it is first used and then answers from the cache. An id that is no
    // usable font is stored as null.
    const FontGlyphs* Font(std::uint16_t id)
    {
        auto known = cache.fonts.find(id);
        if (known != cache.fonts.end())
            return known->second.get();
        std::shared_ptr<const FontGlyphs> font;
        auto it = swf.m_tagsByID.find(id);
        if (it != swf.m_tagsByID.end() && (it->second->m_code == kDefineFont2 || it->second->m_code == kDefineFont3))
            font = DecodeFont(*it->second, budget);
        cache.fonts[id] = font;
        return font.get();
    }

    // The reference points into the cache's map, whose entries do not move when others are added.
    const std::shared_ptr<const Pixels>& Bitmap(std::uint16_t id)
    {
        auto known = cache.bitmaps.find(id);
        if (known != cache.bitmaps.end())
            return known->second;
        std::shared_ptr<const Pixels> pixels;
        auto it = swf.m_tagsByID.find(id);
        if (it != swf.m_tagsByID.end()) {
            const std::uint8_t code = it->second->m_code;
            if (code == kDefineBitsLossless || code == kDefineBitsLossless2)
                pixels = DecodeLossless(*it->second, cache);
            else if (code == kDefineBits || code == kDefineBitsJPEG2 || code == kDefineBitsJPEG3)
                pixels = DecodeJpeg(swf, *it->second, cache);
        }
        return cache.bitmaps[id] = pixels;
    }

    // A filled outline of one colour, placed.
    void AddFill(std::vector<Segment> segments, std::uint32_t colour, const Affine& m, const std::vector<CXFORM>& colours,
                 const std::vector<int>& clips, std::vector<Region>& out)
    {
        Region region{colour, std::move(segments), 0};
        // The list runs from the innermost transform to the outermost, and the order matters
        // because each result is clamped.
        for (const CXFORM& cx : colours)
            region.colour = Transformed(region.colour, cx);
        for (Segment& s : region.segments)
            s = Mapped(m, s);
        region.clips = clips;
        // What cannot show is left out here, so the drawing code does not walk through it.
        if ((region.colour >> 24) != 0 && !region.segments.empty())
            out.push_back(std::move(region));
    }

    // The glyphs of a text's records.
    void AddStaticText(const CSwfTagStaticText& text, const Affine& transform, const std::vector<CXFORM>& colours,
                       const std::vector<int>& clips, std::vector<Region>& out)
    {
        if (!text.m_textStart || text.m_dataLen < text.m_firstRecordOffset)
            return;
        CSwfParser p(text.m_textStart, text.m_dataLen);
        p.GetRect();
        MATRIX matrix{0x10000, 0, 0, 0x10000, 0, 0};
        p.GetMatrix(&matrix);
        const int glyphBits = p.GetByte(), advanceBits = p.GetByte();
        // The widths come from the movie and are handed to the bit reader, so larger ones are
        // turned away first.
        if (p.Overrun() || glyphBits > 32 || advanceBits > 32)
            return;
        // Glyph positions go through the text's own matrix first and the placement after it.
        const Affine placed = AffineOf(matrix).Then(transform);
        // Font, colour, height and position carry over from record to record; a record changes
        // just the ones its flags name.
        const FontGlyphs* font = nullptr;
        std::uint32_t colour = 0xFF000000u;
        double x = 0, y = 0, height = 0;
        for (const CSwfTagStaticText::TextRecord& record : text.m_records) {
            p.SetPos(record.position);
            if (record.flags & 0x08)
                font = Font(record.fontId);
            if (record.flags & 0x04) {
                const std::uint32_t rgb = p.GetColor();
                colour = (text.m_isText2 ? std::uint32_t(p.GetByte()) << 24 : 0xFF000000u) | rgb;
            }
            if (record.flags & 0x01)
                x = static_cast<std::int16_t>(p.GetWord());
            if (record.flags & 0x02)
                y = static_cast<std::int16_t>(p.GetWord());
            // The same flag as for the font is tested again because the height lies behind the two
            // offsets in the bytes.
            if (record.flags & 0x08)
                height = p.GetWord();
            const int glyphs = p.GetByte();
            p.InitBits();
            for (int i = 0; i < glyphs && !p.Overrun(); ++i) {
                const std::uint32_t index = p.GetBits(glyphBits);
                const double advance = p.GetSBits(advanceBits);
                // A glyph that is missing is not drawn, but its advance still moves the pen, so
                // the rest of the line stays in place.
                if (font && index < font->glyphs.size()) {
                    // From font units to twips: a height of 240 in an em of 1024 gives a scale of
                    // about 0.234.
                    const double scale = height / font->em;
                    AddFill(font->glyphs[index], colour, Affine{scale, 0, 0, scale, x, y}.Then(placed), colours, clips, out);
                }
                x += advance;
            }
            if (p.Overrun())
                return;
        }
    }

    // A text field: its border and background, then its first text in its
    // embedded font, line by line (wrapped at spaces when the field wraps),
    // shown only inside the field.
    void AddEditText(const CSwfTagEditText& field, const Affine& transform, const std::vector<CXFORM>& colours,
                     const std::vector<int>& clips, std::vector<Region>& out)
    {
        // The first flag byte is the low half of m_flags, the second the high half.
        const std::uint8_t flags1 = field.m_flags & 0xFF, flags2 = field.m_flags >> 8;
        const SRECT& b = field.m_bounds;
        const double left = b.xmin, top = b.ymin, right = b.xmax, bottom = b.ymax;
        // White background first, black outline over it. Both are added before the text is read,
        // so a field without text still shows them.
        if (flags2 & 0x08) {
            const std::vector<Segment> box = {{left, top, right, top}, {right, top, right, bottom},
                                              {right, bottom, left, bottom}, {left, bottom, left, top}};
            AddFill(box, 0xFFFFFFFFu, transform, colours, clips, out);
            Region frameLine{0xFF000000u, box, 20};
            for (const CXFORM& cx : colours)
                frameLine.colour = Transformed(frameLine.colour, cx);
            for (Segment& s : frameLine.segments)
                s = Mapped(transform, s);
            frameLine.clips = clips;
            out.push_back(std::move(frameLine));
        }
        if (!field.m_data)
            return;
        // The optional fields lie one behind the other. The ones with no use here are read all the
        // same to reach the next.
        CSwfParser p(field.m_data, field.m_dataLen);
        std::uint32_t length = 0;
        if (flags2 & 0x80)
            p.GetString(&length);  // font class
        double height = 240;
        if (flags1 & 0x01)
            height = p.GetWord();
        std::uint32_t colour = 0xFF000000u;
        if (flags1 & 0x04) {
            const std::uint32_t rgb = p.GetColor();
            colour = (std::uint32_t(p.GetByte()) << 24) | rgb;
        }
        if (flags1 & 0x02)
            p.GetWord();  // most characters
        int align = 0;
        double leftMargin = 0, rightMargin = 0, indent = 0, leading = 0;
        if (flags2 & 0x20) {
            align = p.GetByte();
            leftMargin = p.GetWord();
            rightMargin = p.GetWord();
            indent = p.GetWord();
            leading = static_cast<std::int16_t>(p.GetWord());
        }
        p.GetString(&length);  // variable name
        // A field without a first text has no more to draw.
        if (!(flags1 & 0x80) || p.Overrun())
            return;
        const char* initial = p.GetString(&length);
        if (!initial)
            return;
        std::u16string text;
        ConvertToWideString(std::string(initial, length).c_str(), text);
        if (flags2 & 0x02)
            text = PlainFromHtml(text);
        const FontGlyphs* font = (flags1 & 0x01) ? Font(field.m_fontId) : nullptr;
        // Without outlines (or a font) the field shows in an installed font.
        if (!font || font->glyphs.empty() || !(flags2 & 0x01)) {
            std::u16string name;
            bool bold = false, italic = false;
            if (auto it = swf.m_tagsByID.find(field.m_fontId); (flags1 & 0x01) && it != swf.m_tagsByID.end())
                FontNameAndStyle(*it->second, name, bold, italic);
            // A password field shows asterisks alone, so that is the one glyph it needs.
            font = DeviceFont(cache, name, bold, italic, (flags1 & 0x10) ? std::u16string(u"*") : text, budget);
        }
        if (!font)
            return;
        const double scale = height / font->em;
        // Without a known ascent the baseline lies nine tenths of the height below the top of the
        // line.
        const double ascent = font->ascent > 0 ? font->ascent * scale : height * 0.9;
        // With ascent 900, descent 300, em 1024 and height 240 a line is 281.25 twips high, and
        // the leading is added to that.
        const double lineHeight = (font->ascent + font->descent > 0 ? (font->ascent + font->descent) * scale : height) + leading;
        constexpr double kGutter = 40;
        // The text shows only inside the field.
        std::vector<int> textClips = clips;
        {
            Region box{0xFF000000u, {{left, top, right, top}, {right, top, right, bottom}, {right, bottom, left, bottom},
                                     {left, bottom, left, top}}, 0};
            for (Segment& s : box.segments)
                s = Mapped(transform, s);
            // The field's box becomes a mask of its own, and its index is added to those already
            // in force, so a surrounding mask goes on covering the text.
            frame.clips.push_back({std::move(box)});
            textClips.push_back(static_cast<int>(frame.clips.size() - 1));
        }
        const bool wrap = flags1 & 0x40;
        // index is the character's place in the text, which tells a wrap which glyphs to take
        // back; at and end are its extent along the line.
        struct Placed {
            std::size_t glyph, index;
            double at, end;
        };
        double baseline = top + kGutter + ascent;
        std::size_t start = 0;
        for (bool firstLine = true; start <= text.size(); firstLine = false) {
            std::size_t end = text.find_first_of(u"\r\n", start);
            if (end == std::u16string::npos)
                end = text.size();
            // A field 2000 twips wide without margins has 1920 left after both gutters. The indent
            // counts for the first line of the whole text.
            const double room = right - left - 2 * kGutter - leftMargin - rightMargin - (firstLine ? indent : 0);
            std::vector<Placed> placed;
            std::size_t next = std::u16string::npos, lastSpace = std::u16string::npos;
            double x = 0;
            for (std::size_t i = start; i < end; ++i) {
                const char16_t c = (flags1 & 0x10) ? u'*' : text[i];
                auto glyph = font->glyphOf.find(c);
                // A character without a glyph takes a third of the height, and one whose font has
                // no widths takes half.
                const double advance = glyph == font->glyphOf.end() ? height / 3
                                       : glyph->second < font->advances.size() ? font->advances[glyph->second] * scale
                                                                                 : height / 2;
                // The first character of a line stays even when it is too wide. Without that the
                // next line would start at the same character and the loop would not end.
                if (wrap && i > start && x + advance > room) {
                    // A word wrap: at the line's last space, else before this character.
                    const std::size_t cut = lastSpace != std::u16string::npos ? lastSpace : i;
                    std::erase_if(placed, [cut](const Placed& p) { return p.index >= cut; });
                    x = placed.empty() ? 0 : placed.back().end;
                    // A cut at a space skips the space; a cut inside a word goes on with the
                    // character that did not fit.
                    next = cut == lastSpace ? cut + 1 : cut;
                    break;
                }
                if (c == u' ')
                    lastSpace = i;
                if (glyph != font->glyphOf.end())
                    placed.push_back({glyph->second, i, x, x + advance});
                x += advance;
            }
            double origin = left + kGutter + leftMargin + (firstLine ? indent : 0);
            // 1 aligns right and 2 centres; other values stay left. A line wider than the room
            // starts at the left and not before it.
            if (align == 1)
                origin += std::max(0.0, room - x);
            else if (align == 2)
                origin += std::max(0.0, (room - x) / 2);
            for (const Placed& p : placed)
                AddFill(font->glyphs[p.glyph], colour, Affine{scale, 0, 0, scale, origin + p.at, baseline}.Then(transform),
                        colours, textClips, out);
            baseline += lineHeight;
            // baseline less ascent is the top of the next line; once that lies below the field,
            // nothing further could be seen.
            if (baseline - ascent > bottom)
                break;
            if (next != std::u16string::npos) {
                start = next;
                continue;
            }
            if (end >= text.size())
                break;
            // A carriage return with a line feed behind it counts as one break.
            start = end + (text[end] == u'\r' && end + 1 < text.size() && text[end + 1] == u'\n' ? 2 : 1);
        }
    }

    // A display list drawn by depth; masks cover the depths above them up
    // to their clip depth.
    // `time` is the list's own frame; a sprite placed at frame p of it is
    // time - p frames into its timeline.
    void AddList(const std::map<std::uint16_t, Placement>& list, const Affine& transform, const std::vector<CXFORM>& colours,
                 const std::vector<int>& clips, int nesting, const std::string& path, std::vector<Region>& out, int time = 0)
    {
        std::vector<std::pair<std::uint16_t, int>> masks;  // clip depth, mask
        for (const auto& [depth, entry] : list) {
            // A mask at depth 2 with clip depth 5 covers depths 3 to 5 and leaves the stack when
            // depth 6 comes.
            while (!masks.empty() && masks.back().first < depth)
                masks.pop_back();
            std::vector<CXFORM> inner = colours;
            // The entry's own transform goes to the front, as the list is applied from the
            // innermost outward.
            if (entry.hasColour)
                inner.insert(inner.begin(), entry.colour);
            // The path names an object by its depths, so it still means the same button after the
            // frame is built again.
            const std::string innerPath = path.empty() ? std::to_string(depth) : path + "/" + std::to_string(depth);
            const Affine placed = entry.matrix.Then(transform);
            if (entry.clipDepth > 0) {
                std::vector<Region> mask;
                // The mask's shapes go into a separate list and not into `out`, so the mask itself
                // is not painted.
                Add(entry.id, placed, inner, {}, nesting + 1, innerPath, mask, std::max(0, time - entry.placedAt),
                    entry.ratio);
                std::erase_if(mask, [](const Region& r) { return r.strokeWidth > 0; });
                frame.clips.push_back(std::move(mask));
                // The index is taken after Add has run, because the mask's own content may have
                // appended masks before it.
                masks.emplace_back(entry.clipDepth, static_cast<int>(frame.clips.size() - 1));
                continue;
            }
            std::vector<int> innerClips = clips;
            // A character takes the masks of the lists around it and those of this list that reach
            // its depth.
            for (const auto& mask : masks)
                innerClips.push_back(mask.second);
            Add(entry.id, placed, inner, innerClips, nesting + 1, innerPath, out, std::max(0, time - entry.placedAt),
                entry.ratio);
        }
    }

    // A character `time` frames after it was placed; a sprite plays its
    // own frames in a loop.
    void Add(std::uint16_t id, const Affine& transform, const std::vector<CXFORM>& colours, const std::vector<int>& clips,
             int nesting, const std::string& path, std::vector<Region>& out, int time = 0, int ratio = 0)
    {
        auto it = swf.m_tagsByID.find(id);
        // The nesting limit also ends a sprite that contains itself. The root list starts at -1,
        // so its characters are at 0.
        if (it == swf.m_tagsByID.end() || nesting > 8)
            return;
        if (auto sprite = sprites.find(id); sprite != sprites.end()) {
            const CSwfTag& tag = *it->second;
            // The sprite's body starts with its frame count; a damaged or empty one counts as a
            // single frame.
            const int frames = tag.m_data && tag.m_dataLen >= 2 ? tag.m_data[0] | (tag.m_data[1] << 8) : 1;
            const int local = frames > 1 ? time % frames : 0;
            // A sprite of 10 frames shows frame 3 when 23 frames have passed. The same number is
            // its list's time, from which the sprites inside it count.
            AddList(FramePlacements(sprite->second, local), transform, colours, clips, nesting, path, out, local);
            return;
        }
        if (const auto* button = dynamic_cast<const CSwfTagDefineButton2*>(it->second)) {
            AddButton(*button, transform, colours, clips, nesting, path, out);
            return;
        }
        if (const auto* text = dynamic_cast<const CSwfTagStaticText*>(it->second)) {
            AddStaticText(*text, transform, colours, clips, out);
            return;
        }
        if (const auto* field = dynamic_cast<const CSwfTagEditText*>(it->second)) {
            AddEditText(*field, transform, colours, clips, out);
            return;
        }
        std::vector<Region> regions;
        if (const auto* shape = dynamic_cast<const CSwfTagDefineShape*>(it->second))
            regions = DecodeShape(swf, *shape, budget);
        else if (it->second->m_code == kDefineMorphShape || it->second->m_code == kDefineMorphShape2)
            regions = DecodeMorph(*it->second, ratio, budget);
        else
            return;
        const Affine& m = transform;
        const double widthScale = std::sqrt(std::fabs(m.a * m.d - m.b * m.c));
        for (Region& region : regions) {
            region.strokeWidth *= widthScale;
            // Gradient to shape to stage, turned round, so that drawing can ask for the gradient
            // position of a pixel. If that fails, the mean colour fills the region.
            if (region.gradient && !region.toGradient.Then(m).Inverse(region.toGradient))
                region.gradient = 0;
            if (region.bitmapId) {
                region.bitmap = Bitmap(region.bitmapId);
                if (!region.bitmap || !region.toBitmap.Then(m).Inverse(region.toBitmap))
                    continue;  // a bitmap that is missing or cannot be shown
                // The transforms are kept with the region because they have to be applied to each
                // pixel as it is sampled.
                region.bitmapColours = colours;
            }
            for (const CXFORM& cx : colours) {
                region.colour = Transformed(region.colour, cx);
                for (int i = 0; i < std::min<int>(region.stops.count, 16); ++i) {
                    GRADIENT::Record& r = region.stops.records[i];
                    const std::uint32_t c = Transformed(
                        (std::uint32_t(region.stops.hasAlpha ? r.alpha : 255) << 24) | (std::uint32_t(r.red) << 16) |
                            (std::uint32_t(r.green) << 8) | r.blue,
                        cx);
                    r.alpha = static_cast<std::uint8_t>(c >> 24);
                    r.red = static_cast<std::uint8_t>(c >> 16);
                    r.green = static_cast<std::uint8_t>(c >> 8);
                    r.blue = static_cast<std::uint8_t>(c);
                }
                // Set once the stops hold a computed alpha, so that the next transform and the
                // drawing use it in place of 255.
                region.stops.hasAlpha = 1;
            }
            for (Segment& s : region.segments)
                s = Mapped(m, s);
            region.clips = clips;
            // A region with a bitmap is kept whatever its plain colour is, since the pixels decide
            // what shows.
            if (((region.colour >> 24) != 0 || region.bitmap) && !region.segments.empty())
                out.push_back(std::move(region));
        }
    }

    // A button's characters of its current state, by depth, and its hit area.
    void AddButton(const CSwfTagDefineButton2& button, const Affine& transform, const std::vector<CXFORM>& colours,
                   const std::vector<int>& clips, int nesting, const std::string& path, std::vector<Region>& out)
    {
        if (!button.m_body)
            return;
        // The states are flag bits of the button's records: 1 up, 2 over, 4 down, as TrackMouse
        // sets them; 0x08 marks the hit area.
        const int state = path == activeButton && activeState ? activeState : 1;
        std::map<std::uint16_t, Placement> shown, hit;
        for (const CSwfTagDefineButton2::ButtonRecord& record : button.m_records) {
            CSwfParser p(const_cast<unsigned char*>(button.m_body), button.m_bodyLength);
            // The reader noted where a record's depth, matrix and colour transform start, so each
            // record is read from there and not from the end of the one before.
            p.SetPos(record.position);
            Placement entry;
            entry.id = record.characterId;
            const std::uint16_t depth = p.GetWord();
            MATRIX m{0x10000, 0, 0, 0x10000, 0, 0};
            p.GetMatrix(&m);
            entry.matrix = AffineOf(m);
            p.GetColorTransform(&entry.colour, true);
            entry.hasColour = true;
            if (p.Overrun())
                return;
            // One record can belong to several states and to the hit area as well, so the two
            // tests are independent.
            if (record.flags & state)
                shown[depth] = entry;
            if (record.flags & 0x08)
                hit[depth] = entry;
        }
        AddList(shown, transform, colours, clips, nesting, path, out);
        MovieFrame::Button area{path, {}};
        std::vector<MovieFrame::Button> kept;
        kept.swap(frame.buttons);  // the hit area's own buttons are not the button
        // The changed path keeps buttons inside the hit area from matching the active one, so they
        // are taken in their up state. No masks are passed on, so the hit area is not cut by them.
        AddList(hit, transform, colours, {}, nesting, path + "#", area.hit);
        frame.buttons.swap(kept);
        // Outlines have no inside for the even-odd test, so the fills alone make up the area.
        std::erase_if(area.hit, [](const Region& r) { return r.strokeWidth > 0; });
        for (Region& r : area.hit)
            r.colour |= 0xFF000000u;
        // Added after the buttons inside its own state, so TrackMouse, which searches from the
        // end, meets this one first.
        frame.buttons.push_back(std::move(area));
    }
};

// The characters a frame of the movie shows, by depth, in stage twips.
// `held` frames played on a movie of one frame since it was shown: the
// sprites it places play on for them.
std::shared_ptr<const MovieFrame> BuildFrame(const CSwf& swf, int frameIndex, MovieCache& cache,
                                             const std::string& activeButton, int activeState, int held = 0)
{
    // Made anew for each build, so what still holds the former frame is not disturbed.
    auto frame = std::make_shared<MovieFrame>();
    frame->originX = swf.m_frameRect.xmin;
    frame->originY = swf.m_frameRect.ymin;
    // A sprite's own tags follow it in the tag list; its timeline is the
    // list of the tags it holds.
    std::map<std::uint16_t, std::vector<const CSwfTag*>> sprites;
    // The tags inside sprites are in the movie's list too. Left in the root timeline, their
    // ShowFrame tags would count as frames of the movie.
    std::set<const CSwfTag*> nested;
    for (const auto& tag : swf.m_tags)
        if (tag && tag->m_code == kDefineSprite)
            if (const auto* sprite = dynamic_cast<const CSwfTagWithID*>(tag.get())) {
                auto& timeline = sprites[sprite->m_id];
                for (const CSwfTag* inner : sprite->m_dependencies)
                    if (inner && inner->m_code != kDefineSprite && !inner->m_definesCharacter) {
                        timeline.push_back(inner);
                        nested.insert(inner);
                    }
            }
    std::vector<const CSwfTag*> root;
    for (const auto& tag : swf.m_tags)
        if (tag && !nested.count(tag.get()))
            root.push_back(tag.get());
    FrameBuilder builder{swf, sprites, cache, *frame, activeButton, activeState};
    // A frame index counts from 0, so with the held frames added it is the time from which the
    // sprites' own frames are worked out.
    builder.AddList(FramePlacements(root, frameIndex), Affine{}, {}, {}, -1, "", frame->regions, frameIndex + held);
    return frame;
}

// The host's callbacks, from the table the entry point was given.
const QXAFunctionTable* s_host = nullptr;

template <class F>
F HostSlot(QXASlot slot)
{
    // Null without a host table, and callers test the result before they call it.
    return s_host ? QXSlotAs<F>(s_host->entries[slot]) : nullptr;
}

struct Player {
    QXP* handle = nullptr;
    // A copy of the host's description. The pixels it points to are the host's, and drawing writes
    // straight into them.
    QXBitmap bitmap;
    bool hasBitmap = false;
    bool loaded = false;
    bool looping = true;
    bool playing = false;  // between Play and a stop, with or without the clock
    bool pressed = false;  // the mouse button, between a press and its release
    MovieInfo movie;
    // Made by the first Play and kept; its callback holds a plain pointer to this Player.
    std::unique_ptr<orrin::uisupport::Timer> clock;  // runs while the movie plays
    // A "file://" movie that names no file comes from the host in pieces
    // (PushDataBuf) until an empty piece ends it.
    bool awaitingData = false;
    // The play argument of LoadMovie, kept until the last piece has come.
    bool playPushed = false;
    std::vector<std::uint8_t> pushed;
};

Player* Of(QXP* handle)
{
    return handle ? static_cast<Player*>(handle->playerData) : nullptr;
}

void HostTrace(Player& player, const std::string& text)
{
    if (auto trace = HostSlot<qxa::Trace>(kQXA_Trace))
        trace(player.handle, text.c_str());
}

// Draws the stage into the bitmap and has the host redraw it.
void Render(Player& player)
{
    if (!player.hasBitmap || !player.bitmap.bits || player.bitmap.width <= 0 || player.bitmap.height <= 0)
        return;
    // Without a movie an empty MovieInfo is drawn, which has no frame and so gives nothing but its
    // background.
    MovieInfo blank;
    DrawFrame(player.loaded ? player.movie : blank, static_cast<std::uint32_t*>(player.bitmap.bits),
              player.bitmap.width, player.bitmap.height, player.bitmap.rowBytes);
    // The rectangle includes its right and lower edge, hence the 1 taken off. The host is told
    // after the pixels are written.
    if (auto invalidate = HostSlot<qxa::InvalidateRect>(kQXA_InvalidateRect))
        invalidate(player.handle, 0, 0, player.bitmap.width - 1, player.bitmap.height - 1);
}

std::int32_t CreatePlayer(QXP* handle)
{
    if (!handle)
        return 1;
    // The handle carries the player from here on, and DeletePlayer frees it.
    auto* player = new Player;
    player->handle = handle;
    handle->playerData = player;
    return 0;
}

void DeletePlayer(QXP* handle)
{
    if (Player* player = Of(handle)) {
        // Cleared before the delete, so a call made with this handle afterwards finds no player.
        handle->playerData = nullptr;
        delete player;
    }
}

void Shutdown() {}

std::int32_t SetBitmap(QXP* handle, const QXBitmap* bitmap)
{
    Player* player = Of(handle);
    if (!player)
        return 1;
    // A null bitmap takes the drawing surface away; Render then does nothing until another comes.
    player->hasBitmap = bitmap != nullptr;
    if (bitmap)
        player->bitmap = *bitmap;
    Render(*player);
    return 0;
}

bool Play(QXP* handle, std::int32_t play);
bool StopPlay(QXP* handle);

// The host's new scale factor comes before the bitmap of its size: a movie
// at 100 percent is drawn at that many bitmap pixels a stage pixel.
void ScaleChange(QXP* handle, double factor)
{
    if (Player* player = Of(handle); player && factor > 0)
        player->movie.pixelScale = factor;
}

std::int32_t SetContentsScaleFactor(QXP* handle, double factor)
{
    ScaleChange(handle, factor);
    return 0;
}

// Mouse presses (0), releases (1) and moves (2) at bitmap pixels turn the
// buttons under them over and down; other events are not handled.
std::int32_t HandleEvent(QXP* handle, QXEvent* event)
{
    Player* player = Of(handle);
    if (!player || !event || event->type < 0 || event->type > 2)
        return 0;
    // Recorded before the test for a movie, so the button state is right when a movie arrives
    // while the mouse is held.
    if (event->type == 0)
        player->pressed = true;
    else if (event->type == 1)
        player->pressed = false;
    if (!player->loaded || !player->hasBitmap)
        return 0;
    // The half moves the point to the centre of the pixel, where the drawing samples too. The
    // stage is drawn again when a button changed.
    if (TrackMouse(player->movie, event->value1 + 0.5, event->value2 + 0.5, player->bitmap.width,
                   player->bitmap.height, player->pressed))
        Render(*player);
    return 1;
}

// What went wrong with a movie goes to the host's trace (the Output panel).
void ReportLoadFailure(Player& player, const char* what, const char* url)
{
    HostTrace(player, std::string(what) + url);
}

// Reads the bytes and shows the movie: 0, or 1 when they are no movie
// (reported; the one shown stays).
std::int32_t ShowMovie(QXP* handle, Player& player, const std::vector<std::uint8_t>& bytes, bool play,
                       const char* url)
{
    // Read into an object of its own, so a failure leaves the movie on show and its playback
    // untouched.
    MovieInfo movie;
    if (!ReadMovie(bytes.data(), bytes.size(), movie)) {
        ReportLoadFailure(player, "The movie is damaged or is no SWF movie: ", url);
        return 1;
    }
    // The clock stops before the movie is replaced. Play, called below, starts it again at the new
    // movie's rate.
    StopPlay(handle);
    // These two are the host's settings and outlast the movie. The zoom window belongs to the
    // former stage and is not carried over.
    movie.scaleMode = player.movie.scaleMode;
    movie.pixelScale = player.movie.pixelScale;
    player.movie = movie;
    player.loaded = true;
    Render(player);
    if (play)
        Play(handle, 1);
    return 0;
}

// A piece of a pushed movie; an empty one ends it and shows the movie.
bool PushDataBuf(QXP* handle, unsigned char* data, std::int32_t length)
{
    Player* player = Of(handle);
    if (!player || !player->awaitingData || length < 0)
        return false;
    if (!data || length == 0) {
        // The state is cleared before the movie is shown, and the bytes are moved out, so the next
        // push needs a new LoadMovie whatever the outcome.
        player->awaitingData = false;
        const std::vector<std::uint8_t> bytes = std::exchange(player->pushed, {});
        return ShowMovie(handle, *player, bytes, player->playPushed, "(pushed data)") == 0;
    }
    // Tested before the piece is added. Going over the limit ends the push, and later pieces are
    // refused.
    if (player->pushed.size() + static_cast<std::size_t>(length) > kMaxMovieBytes) {
        player->awaitingData = false;
        player->pushed.clear();
        ReportLoadFailure(*player, "The movie is too large to play (more than 64 MB): ", "(pushed data)");
        return false;
    }
    player->pushed.insert(player->pushed.end(), data, data + length);
    return true;
}

// 0 when the movie was read and shown, or when a "file://" address names no
// file (its bytes are pushed next); 1 otherwise (the one shown stays).
std::int32_t LoadMovie(QXP* handle, std::int32_t level, const char* url, std::int32_t play)
{
    Player* found = Of(handle);
    if (!found || level != 0 || !url)
        return 1;
    Player& player = *found;
    // A new load gives up a push that was under way, together with the pieces it had collected.
    player.awaitingData = false;
    player.pushed.clear();
    constexpr std::string_view kFileScheme = "file://";
    const std::string_view address(url);
    const bool fileAddress = address.substr(0, kFileScheme.size()) == kFileScheme;
    const std::string path(fileAddress ? address.substr(kFileScheme.size()) : address);
    // A "file://" address of no absolute path names the movie whose bytes the
    // host pushes next.
    std::ifstream in;
    if (!fileAddress || path.rfind('/', 0) == 0)
        in.open(path, std::ios::binary);
    if (!in.is_open() && fileAddress) {
        player.awaitingData = true;
        player.playPushed = play != 0;
        return 0;
    }
    if (!in.is_open() || !in) {
        ReportLoadFailure(player, "The movie could not be opened: ", url);
        return 1;
    }
    // Read as it comes, never past the largest movie.
    std::vector<std::uint8_t> bytes;
    std::vector<char> chunk(std::size_t(1) << 16);
    // The last read is usually short and counts as failed; gcount still tells how many bytes came,
    // so the tail is not lost.
    while (in.read(chunk.data(), static_cast<std::streamsize>(chunk.size())) || in.gcount() > 0) {
        bytes.insert(bytes.end(), chunk.begin(), chunk.begin() + in.gcount());
        // Tested after each piece of 64 KB, so at most one piece beyond the limit is held.
        if (bytes.size() > kMaxMovieBytes) {
            ReportLoadFailure(player, "The movie is too large to play (more than 64 MB): ", url);
            return 1;
        }
    }
    return ShowMovie(handle, player, bytes, play != 0, url);
}

bool GetMovieBounds(QXP* handle, std::int32_t* width, std::int32_t* height)
{
    Player* player = Of(handle);
    const bool loaded = player && player->loaded;
    // Either pointer may be null, and without a movie the sizes are set to 0. They are pixels of
    // the stage, not of the bitmap.
    if (width)
        *width = loaded ? player->movie.width : 0;
    if (height)
        *height = loaded ? player->movie.height : 0;
    return loaded;
}

void Tick(Player& player);

bool Play(QXP* handle, std::int32_t)
{
    Player* player = Of(handle);
    // A movie of one frame does not count as playing, and no clock is started for it.
    if (!player || !player->loaded || player->movie.frameCount < 2)
        return false;
    player->playing = true;
    if (!player->clock)
        player->clock = std::make_unique<orrin::uisupport::Timer>([player] { Tick(*player); });
    // The clamp keeps the division from a rate of 0 and the interval at 8 ms or more; 24 frames a
    // second give 41 ms.
    const std::int32_t rate = std::clamp<std::int32_t>(player->movie.frameRate, 1, 120);
    // A clock that runs is left alone, so a repeated Play does not put off the next frame.
    if (!player->clock->IsRunning())
        player->clock->Start(static_cast<std::uint32_t>(1000 / rate), true);
    return true;
}

bool StopPlay(QXP* handle)
{
    Player* player = Of(handle);
    if (!player)
        return false;
    // The flag is cleared even without a clock, since DoPlay depends on it too.
    player->playing = false;
    if (player->clock)
        player->clock->Stop();
    return true;
}

std::int32_t IsPlaying(QXP* handle)
{
    Player* player = Of(handle);
    return player && player->playing ? 1 : 0;
}

bool SetLoop(QXP* handle, std::int32_t loop)
{
    Player* player = Of(handle);
    if (!player)
        return false;
    player->looping = loop != 0;
    return true;
}

bool GetLoop(QXP* handle)
{
    Player* player = Of(handle);
    return player && player->looping;
}

// The next frame; at the end the first again, or the movie stops when it
// does not loop.
void Tick(Player& player)
{
    // At the end without looping the last frame stays in the bitmap, so there is nothing to draw.
    if (!PlayFrame(player.movie, player.looping)) {
        player.playing = false;
        if (player.clock)
            player.clock->Stop();
        return;
    }
    Render(player);
}

// One frame of a playing movie, at the host's pace.
bool DoPlay(QXP* handle)
{
    Player* player = Of(handle);
    // The host can drive frames itself, but not past a stop: the same flag governs the clock and
    // these calls.
    if (!player || !player->playing)
        return false;
    Tick(*player);
    return true;
}

bool GotoFrame(QXP* handle, std::int32_t frame)
{
    Player* player = Of(handle);
    if (!player || !player->loaded)
        return false;
    // The number counts from 0 and is clamped to the movie. Playing is not stopped, so the next
    // tick goes on from here.
    GoToFrame(player->movie, frame);
    Render(*player);
    return true;
}

std::int32_t CurrentFrame(QXP* handle)
{
    Player* player = Of(handle);
    return player ? player->movie.currentFrame : 0;
}

std::int32_t TotalFrames(QXP* handle)
{
    Player* player = Of(handle);
    return player && player->loaded ? player->movie.frameCount : 0;
}

// Home (0), 100 percent (1) and zooming by a 16.16 factor (3).
bool ZoomBy(QXP* handle, std::int32_t mode, std::int32_t factor, std::int32_t, std::int32_t, std::int32_t)
{
    Player* player = Of(handle);
    if (!player)
        return false;
    switch (mode) {
    case 0:
        // A zoom width of 0 means that there is no window and the whole stage is the view.
        player->movie.zoomWidth = player->movie.zoomHeight = 0;
        player->movie.scaleMode = 0;
        break;
    case 1:
        player->movie.zoomWidth = player->movie.zoomHeight = 0;
        // MapStage takes scale mode 3 as 100 percent as long as no zoom window is set.
        player->movie.scaleMode = 3;
        break;
    case 3: Zoom(player->movie, factor); break;
    default: return false;
    }
    Render(*player);
    return true;
}

bool ZoomRectEmpty(QXP* handle)
{
    Player* player = Of(handle);
    return !player || player->movie.zoomWidth <= 0;
}

std::int32_t ScaleMode(QXP* handle)
{
    Player* player = Of(handle);
    return player ? player->movie.scaleMode : 0;
}

std::int32_t Version(QXP*)
{
    return 13 << 16;
}

std::int32_t FillTable(const QXAFunctionTable* host, QXPFunctionTable* table)
{
    if (!host || !table)
        return 1;
    // One host table for the whole process: a further call replaces it for the players that exist
    // too.
    s_host = host;
    // Just the slots named here are written; the others keep what the caller put there.
    QXSlot* s = table->entries;
    s[kQXP_Shutdown] = QXSlotOf(&Shutdown);
    s[kQXP_CreatePlayer] = QXSlotOf(&CreatePlayer);
    s[kQXP_DeletePlayer] = QXSlotOf(&DeletePlayer);
    s[kQXP_SetBitmap] = QXSlotOf(&SetBitmap);
    s[kQXP_HandleEvent] = QXSlotOf(&HandleEvent);
    s[kQXP_IsPlaying] = QXSlotOf(&IsPlaying);
    s[kQXP_TotalFrames] = QXSlotOf(&TotalFrames);
    s[kQXP_CurrentFrame] = QXSlotOf(&CurrentFrame);
    s[kQXP_GotoFrame] = QXSlotOf(&GotoFrame);
    s[kQXP_Play] = QXSlotOf(&Play);
    s[kQXP_StopPlay] = QXSlotOf(&StopPlay);
    s[kQXP_ScaleChange] = QXSlotOf(&ScaleChange);
    s[kQXP_KestoVersion] = QXSlotOf(&Version);
    s[kQXP_LoadMovie] = QXSlotOf(&LoadMovie);
    s[kQXP_PushDataBuf] = QXSlotOf(&PushDataBuf);
    s[kQXP_GetMovieBounds] = QXSlotOf(&GetMovieBounds);
    s[kQXP_SetLoop] = QXSlotOf(&SetLoop);
    s[kQXP_GetLoop] = QXSlotOf(&GetLoop);
    s[kQXP_GetScaleMode] = QXSlotOf(&ScaleMode);
    s[kQXP_Zoom] = QXSlotOf(&ZoomBy);
    s[kQXP_ZoomRectEmpty] = QXSlotOf(&ZoomRectEmpty);
    s[kQXP_DoPlay] = QXSlotOf(&DoPlay);
    s[kQXP_SetContentsScaleFactor] = QXSlotOf(&SetContentsScaleFactor);
    return 0;
}

} // namespace

} // namespace FramePlayer

// The C linkage keeps the name unmangled, so the entry point can be looked up by it.
extern "C" std::int32_t KestoFramePlayer_Initialize(const QXAFunctionTable* host, QXPFunctionTable* table)
{
    return FramePlayer::FillTable(host, table);
}

namespace FramePlayer {

bool ReadMovie(const std::uint8_t* bytes, std::size_t length, MovieInfo& info)
{
    // The header takes 8 bytes. `info` is not written until the last test is passed, so a failed
    // read leaves it as it was.
    if (!bytes || length < 8)
        return false;
    CSwfReader reader;
    std::unique_ptr<CSwf> swf;
    try {
        swf = reader.Read(bytes, length, true);
    } catch (...) {
        return false;
    }
    // An uncompressed movie shorter than its header says is damaged.
    if (!swf || (bytes[0] == 'F' && length < swf->m_length))
        return false;
    const SRECT& frame = swf->m_frameRect;
    // The difference is taken in 64 bits, since two far-apart 32-bit edges could overflow, and 20
    // twips make a pixel.
    const std::int64_t width = (std::int64_t(frame.xmax) - frame.xmin) / 20;
    const std::int64_t height = (std::int64_t(frame.ymax) - frame.ymin) / 20;
    if (width < 0 || height < 0 || width > 16384 || height > 16384)
        return false;
    info.width = static_cast<std::int32_t>(width);
    info.height = static_cast<std::int32_t>(height);
    // A movie that claims no frames still has one to show, and the clamps on the frame number rely
    // on at least 1.
    info.frameCount = std::max<std::int32_t>(1, swf->m_frameCount);
    info.frameRate = swf->m_frameRate;
    info.currentFrame = 0;
    info.heldFrames = 0;
    // A new cache for each movie, because its entries are keyed by character ids, which mean
    // something else in the next movie.
    info.cache = std::make_shared<MovieCache>();
    info.activeButton.clear();
    info.activeState = 0;
    info.frame = BuildFrame(*swf, 0, *info.cache, info.activeButton, info.activeState);
    // The first background tag counts. Without one the colour already in `info` stays.
    for (const auto& tag : swf->m_tags)
        if (tag && tag->m_code == kSetBackgroundColor && tag->m_data && tag->m_dataLen >= 3) {
            info.background = 0xFF000000u | (std::uint32_t(tag->m_data[0]) << 16) |
                              (std::uint32_t(tag->m_data[1]) << 8) | tag->m_data[2];
            break;
        }
    // The tags are kept, since later frames and button states are built from them again.
    info.movie = std::move(swf);
    return true;
}

void Zoom(MovieInfo& info, std::int32_t factor)
{
    if (!info.frame || info.width <= 0 || info.height <= 0 || factor <= 0)
        return;
    // The first zoom starts from a window that holds the whole stage.
    if (info.zoomWidth <= 0 || info.zoomHeight <= 0) {
        info.zoomX = info.frame->originX;
        info.zoomY = info.frame->originY;
        info.zoomWidth = info.width * 20.0;
        info.zoomHeight = info.height * 20.0;
    }
    // The factor scales the visible part and not the picture: 32768 is 0.5, which shows half the
    // width and so doubles the size.
    const double f = factor / 65536.0;
    const double cx = info.zoomX + info.zoomWidth / 2, cy = info.zoomY + info.zoomHeight / 2;
    // At least a pixel of the stage, at most 64 stages.
    info.zoomWidth = std::clamp(info.zoomWidth * f, 20.0, info.width * 20.0 * 64);
    info.zoomHeight = std::clamp(info.zoomHeight * f, 20.0, info.height * 20.0 * 64);
    // The centre stays where it was: a window from 0 to 11000 halved becomes 2750 to 8250.
    info.zoomX = cx - info.zoomWidth / 2;
    info.zoomY = cy - info.zoomHeight / 2;
}

void GoToFrame(MovieInfo& info, std::int32_t frame)
{
    if (!info.movie)
        return;
    info.currentFrame = std::clamp<std::int32_t>(frame, 0, std::max(0, info.frameCount - 1));
    // A jump starts the count again, so sprites take their frames from the movie's frame number
    // alone.
    info.heldFrames = 0;
    info.frame = BuildFrame(*info.movie, info.currentFrame, *info.cache, info.activeButton, info.activeState);
}

bool PlayFrame(MovieInfo& info, bool loop)
{
    if (!info.movie)
        return false;
    if (info.frameCount <= 1) {
        // Sprites loop, so their frame depends on the count only modulo
        // their lengths; kept well inside the integers.
        info.heldFrames = (info.heldFrames + 1) % (1 << 24);
        // The frame number stays, and the held count moves the sprites on.
        info.frame = BuildFrame(*info.movie, info.currentFrame, *info.cache, info.activeButton, info.activeState,
                                info.heldFrames);
        return true;
    }
    const std::int32_t next = info.currentFrame + 1;
    if (next >= info.frameCount) {
        // The frame is left as it is, and false tells the caller that playback is over.
        if (!loop)
            return false;
        GoToFrame(info, 0);
    } else {
        GoToFrame(info, next);
    }
    return true;
}

namespace {

// Where the stage lies in the bitmap: pixels per twip and the stage's
// origin in twips.
struct StageMapping {
    double sx = 1, sy = 1, originX = 0, originY = 0;
    std::int32_t width = 0, height = 0;
    // Stays null where the mapping is used for coordinates alone, as in TrackMouse.
    std::uint8_t* pixels = nullptr;
    std::size_t rowBytes = 0;
    std::uint32_t* Row(std::int32_t y) const { return reinterpret_cast<std::uint32_t*>(pixels + y * rowBytes); }
};

// The visible part of the stage, centred in a bitmap of width by height.
StageMapping MapStage(const MovieInfo& movie, std::int32_t width, std::int32_t height)
{
    StageMapping map;
    map.width = width;
    map.height = height;
    const bool zoomed = movie.zoomWidth > 0 && movie.zoomHeight > 0;
    const double vx = zoomed ? movie.zoomX : movie.frame->originX, vy = zoomed ? movie.zoomY : movie.frame->originY;
    const double vw = zoomed ? movie.zoomWidth : movie.width * 20.0, vh = zoomed ? movie.zoomHeight : movie.height * 20.0;
    // Without mode 3 the smaller ratio wins, so the whole view fits: 11000 by 8000 twips in 1100
    // by 400 pixels gives min(0.1, 0.05) = 0.05 pixels a twip. Callers have tested that there is a
    // frame and that no size is 0.
    const double scale = !zoomed && movie.scaleMode == 3 ? std::max(movie.pixelScale, 0.01) / 20
                                                          : std::min(width / vw, height / vh);
    map.sx = map.sy = scale;
    // The twip position of the bitmap's left edge. In that example it is 5500 - 550 / 0.05 =
    // -5500, so the stage begins at pixel 275.
    map.originX = vx + vw / 2 - (width / 2.0) / scale;
    map.originY = vy + vh / 2 - (height / 2.0) / scale;
    return map;
}

// The gradient's colour at t (0 to 1, padded beyond), between its stops.
std::uint32_t GradientColour(const GRADIENT& stops, double t)
{
    const int count = std::min<int>(stops.count, 16);
    const double ratio = std::clamp(t, 0.0, 1.0) * 255;
    // Gradients of shapes without alpha are opaque.
    auto alphaOf = [&](const GRADIENT::Record& r) { return stops.hasAlpha ? r.alpha : std::uint8_t(255); };
    auto pack = [&](const GRADIENT::Record& r) {
        return (std::uint32_t(alphaOf(r)) << 24) | (std::uint32_t(r.red) << 16) | (std::uint32_t(r.green) << 8) | r.blue;
    };
    // The first record is read without a test, as regions without stops have gradient 0 and do not
    // get here.
    if (ratio <= stops.records[0].ratio)
        return pack(stops.records[0]);
    for (int i = 1; i < count; ++i) {
        const GRADIENT::Record& low = stops.records[i - 1];
        const GRADIENT::Record& high = stops.records[i];
        if (ratio > high.ratio)
            continue;
        // Two stops at the same ratio have no distance between them; the later one is taken and
        // nothing is divided by 0.
        const double span = high.ratio - low.ratio;
        const double f = span > 0 ? (ratio - low.ratio) / span : 1;
        auto mix = [&](std::uint8_t from, std::uint8_t to) {
            return static_cast<std::uint32_t>(std::lround(from + (to - from) * f));
        };
        return (mix(alphaOf(low), alphaOf(high)) << 24) | (mix(low.red, high.red) << 16) | (mix(low.green, high.green) << 8) |
               mix(low.blue, high.blue);
    }
    // Beyond the last stop its colour goes on.
    return pack(stops.records[count - 1]);
}

// The spans of pixels whose centres lie inside the segments by the
// even-odd rule: span(y, from, to), `to` excluded.
template <class Span>
void ForEachSpan(const std::vector<Segment>& segments, const StageMapping& map, std::vector<double>& crossings, Span span)
{
    if (segments.empty())
        return;
    // The rows the outline touches, cut to the bitmap, so a small shape does not cost a pass over
    // the whole height.
    double top = 1e300, bottom = -1e300;
    for (const Segment& s : segments) {
        top = std::min({top, (s.y0 - map.originY) * map.sy, (s.y1 - map.originY) * map.sy});
        bottom = std::max({bottom, (s.y0 - map.originY) * map.sy, (s.y1 - map.originY) * map.sy});
    }
    const auto firstRow = static_cast<std::int32_t>(std::max(0.0, std::floor(top)));
    const auto lastRow = static_cast<std::int32_t>(std::min<double>(map.height - 1, std::ceil(bottom)));
    for (std::int32_t y = firstRow; y <= lastRow; ++y) {
        const double yc = (y + 0.5) / map.sy + map.originY;
        crossings.clear();
        for (const Segment& s : segments) {
            // One end counts as above when it lies exactly on the row, the other does not. A
            // corner shared by two edges is thus crossed once, and horizontal edges are skipped,
            // which also keeps the division below from 0.
            if ((s.y0 <= yc) == (s.y1 <= yc))
                continue;
            const double t = (yc - s.y0) / (s.y1 - s.y0);
            crossings.push_back((s.x0 + t * (s.x1 - s.x0) - map.originX) * map.sx);
        }
        std::sort(crossings.begin(), crossings.end());
        // Sorted crossings pair up as entry and exit; a last one without a partner is ignored.
        for (std::size_t i = 0; i + 1 < crossings.size(); i += 2) {
            // The first pixel whose centre is not left of the crossing. Crossings at 2.3 and 5.7
            // give 2 and 6, so pixels 2 to 5 are filled. Shapes that share an edge neither overlap
            // nor leave a gap.
            const auto from = static_cast<std::int64_t>(std::max(0.0, std::ceil(crossings[i] - 0.5)));
            const auto to = static_cast<std::int64_t>(std::min<double>(map.width, std::ceil(crossings[i + 1] - 0.5)));
            if (from < to)
                span(y, from, to);
        }
    }
}

// One pixel of a bitmap fill, premultiplied, through its colour transforms.
std::uint32_t BitmapSample(const Region& region, double px, double py)
{
    const Pixels& bits = *region.bitmap;
    const Affine& g = region.toBitmap;
    // The pixel under the point is taken as it is, without blending neighbours.
    auto bx = static_cast<std::int64_t>(std::floor(g.a * px + g.c * py + g.tx));
    auto by = static_cast<std::int64_t>(std::floor(g.b * px + g.d * py + g.ty));
    if (region.tiled) {
        // The remainder of a negative number is negative, so the width is added once more: -1 in a
        // bitmap 8 wide becomes 7.
        bx = ((bx % bits.width) + bits.width) % bits.width;
        by = ((by % bits.height) + bits.height) % bits.height;
    } else {
        bx = std::clamp<std::int64_t>(bx, 0, bits.width - 1);
        by = std::clamp<std::int64_t>(by, 0, bits.height - 1);
    }
    std::uint32_t pixel = bits.argb[static_cast<std::size_t>(by) * static_cast<std::size_t>(bits.width) +
                                    static_cast<std::size_t>(bx)];
    if (region.bitmapColours.empty())
        return pixel;
    const std::uint32_t a = pixel >> 24;
    // A transparent pixel has no colour to recover, and the division by alpha below needs it above
    // 0.
    if (a == 0)
        return 0;
    // Undoes the premultiplication, since the colour transforms work on straight channels.
    auto straight = [&](int shift) { return std::min<std::uint32_t>(255, ((pixel >> shift) & 0xFF) * 255 / a); };
    std::uint32_t colour = (a << 24) | (straight(16) << 16) | (straight(8) << 8) | straight(0);
    for (const CXFORM& cx : region.bitmapColours)
        colour = Transformed(colour, cx);
    return Premultiplied(colour >> 24, (colour >> 16) & 0xFF, (colour >> 8) & 0xFF, colour & 0xFF);
}

// The masks of a frame, each a pixel coverage made on first use.
struct MaskSet {
    const MovieFrame& frame;
    const StageMapping& map;
    std::vector<std::vector<std::uint8_t>> covered;
    std::vector<double> crossings;

    const std::vector<std::uint8_t>& Of(int index)
    {
        // Sized once for the frame's masks. The list does not grow afterwards, so references
        // handed out stay valid while others are made.
        if (covered.empty())
            covered.resize(frame.clips.size());
        std::vector<std::uint8_t>& mask = covered[static_cast<std::size_t>(index)];
        // Empty means not made yet; a finished mask has a byte for each pixel of the bitmap, even
        // where nothing is covered. The regions of a mask add up, so overlapping ones do not
        // cancel.
        if (mask.empty()) {
            mask.assign(static_cast<std::size_t>(map.width) * static_cast<std::size_t>(map.height), 0);
            for (const Region& region : frame.clips[static_cast<std::size_t>(index)])
                ForEachSpan(region.segments, map, crossings, [&](std::int32_t y, std::int64_t from, std::int64_t to) {
                    std::fill(mask.begin() + y * map.width + from, mask.begin() + y * map.width + to, std::uint8_t(1));
                });
        }
        return mask;
    }
};

// Fills a region by the even-odd rule at the pixels' centres, where its
// masks cover.
void FillRegion(const Region& region, const std::vector<Segment>& segments, const StageMapping& map, MaskSet& masks,
                std::vector<double>& crossings)
{
    if ((region.colour >> 24) == 0 && !region.bitmap)
        return;
    // Fetched before the pixels are visited, so that a mask is made at most once and not looked up
    // for each span.
    std::vector<const std::vector<std::uint8_t>*> clips;
    for (int clip : region.clips)
        if (clip >= 0 && static_cast<std::size_t>(clip) < masks.frame.clips.size())
            clips.push_back(&masks.Of(clip));
    ForEachSpan(segments, map, crossings, [&](std::int32_t y, std::int64_t from, std::int64_t to) {
        std::uint32_t* row = map.Row(y);
        const double yc = (y + 0.5) / map.sy + map.originY;
        for (std::int64_t x = from; x < to; ++x) {
            bool hidden = false;
            // One mask that does not cover the pixel is enough to hide it.
            for (const auto* mask : clips)
                hidden = hidden || !(*mask)[static_cast<std::size_t>(y) * map.width + x];
            if (hidden)
                continue;
            std::uint32_t premultiplied = 0;
            // The centre of the pixel in stage twips, the space that toBitmap and toGradient start
            // from.
            const double px = (x + 0.5) / map.sx + map.originX;
            if (region.bitmap) {
                premultiplied = BitmapSample(region, px, yc);
            } else {
                std::uint32_t colour = region.colour;
                if (region.gradient) {
                    const Affine& g = region.toGradient;
                    const double gx = g.a * px + g.c * yc + g.tx, gy = g.b * px + g.d * yc + g.ty;
                    // Linear runs from -16384 at 0 to 16384 at 1; radial is the distance from the
                    // centre, with 16384 as 1. GradientColour holds values beyond that at the
                    // ends.
                    const double t = region.gradient == 1 ? (gx + 16384) / 32768 : std::hypot(gx, gy) / 16384;
                    colour = GradientColour(region.stops, t);
                }
                premultiplied = Premultiplied(colour >> 24, (colour >> 16) & 0xFF, (colour >> 8) & 0xFF, colour & 0xFF);
            }
            const std::uint32_t alpha = premultiplied >> 24;
            if (alpha == 255) {
                row[x] = premultiplied;
                continue;
            }
            // Premultiplied over.
            const std::uint32_t under = row[x], keep = 255 - alpha;
            auto channel = [&](int shift) {
                // The colour on top is premultiplied, so it is added as it is: 100 at alpha 128
                // over 200 gives 100 + 200 * 127 / 255 = 199. An opaque pixel below stays opaque.
                return ((premultiplied >> shift) & 0xFF) + (((under >> shift) & 0xFF) * keep) / 255;
            };
            row[x] = (channel(24) << 24) | (channel(16) << 16) | (channel(8) << 8) | channel(0);
        }
    });
}

// A stroke as one quad per segment, with square ends, at least a pixel wide.
void StrokeRegion(const Region& stroke, const StageMapping& map, MaskSet& masks, std::vector<double>& crossings)
{
    // Half the width in twips. At 0.05 pixels a twip a pixel is 20 twips, so thinner lines are
    // widened to that and do not fall between pixel centres.
    const double half = std::max(stroke.strokeWidth, 1.0 / std::min(map.sx, map.sy)) / 2;
    std::vector<Segment> quad;
    for (const Segment& s : stroke.segments) {
        const double dx = s.x1 - s.x0, dy = s.y1 - s.y0, length = std::hypot(dx, dy);
        // A piece without length has no direction to build a quad on.
        if (length <= 0)
            continue;
        const double ux = dx / length * half, uy = dy / length * half;
        // Both ends reach out by half the width, which closes the corner between two pieces that
        // meet.
        const double ax = s.x0 - ux, ay = s.y0 - uy, bx = s.x1 + ux, by = s.y1 + uy;
        const double nx = -uy, ny = ux;
        quad = {{ax + nx, ay + ny, bx + nx, by + ny}, {bx + nx, by + ny, bx - nx, by - ny},
                {bx - nx, by - ny, ax - nx, ay - ny}, {ax - nx, ay - ny, ax + nx, ay + ny}};
        // Filled one by one, because in a single even-odd fill the overlapping corners of two
        // quads would cancel and leave holes.
        FillRegion(stroke, quad, map, masks, crossings);
    }
}

// Whether the stage point lies inside the fills by the even-odd rule.
bool Inside(const std::vector<Region>& fills, double x, double y)
{
    for (const Region& region : fills) {
        bool in = false;
        // Counts the edges crossed to the right of the point; an odd number means inside. The test
        // on y skips horizontal edges, and with them a division by 0.
        for (const Segment& s : region.segments)
            if ((s.y0 <= y) != (s.y1 <= y) && x < s.x0 + (y - s.y0) / (s.y1 - s.y0) * (s.x1 - s.x0))
                in = !in;
        if (in)
            return true;
    }
    return false;
}

} // namespace

bool TrackMouse(MovieInfo& info, double x, double y, std::int32_t width, std::int32_t height, bool pressed)
{
    if (!info.frame || !info.movie || width <= 0 || height <= 0 || info.width <= 0 || info.height <= 0)
        return false;
    const StageMapping map = MapStage(info, width, height);
    // The reverse of the mapping used for drawing, so the hit test agrees with what is on the
    // bitmap under the current zoom and scale.
    const double sx = x / map.sx + map.originX, sy = y / map.sy + map.originY;
    std::string under;
    // The list is in drawing order, so the search from the end finds the topmost button.
    for (auto it = info.frame->buttons.rbegin(); it != info.frame->buttons.rend() && under.empty(); ++it)
        if (Inside(it->hit, sx, sy))
            under = it->path;
    // The record flags of a button: 4 down and 2 over; 0 leaves the buttons up.
    const int state = under.empty() ? 0 : (pressed ? 4 : 2);
    // Most mouse moves change nothing, and the frame is not built again for them.
    if (under == info.activeButton && state == info.activeState)
        return false;
    info.activeButton = under;
    info.activeState = state;
    // The held frames are passed on, so the sprites of a one-frame movie do not jump back when a
    // button changes.
    info.frame = BuildFrame(*info.movie, info.currentFrame, *info.cache, info.activeButton, info.activeState,
                            info.heldFrames);
    return true;
}

void DrawFrame(const MovieInfo& movie, std::uint32_t* pixels, std::int32_t width, std::int32_t height,
               std::int32_t rowBytes)
{
    // A row has to hold at least 4 bytes a pixel, as the loops write whole rows of the width.
    if (!pixels || width <= 0 || height <= 0 || rowBytes < width * 4)
        return;
    const auto fillBackground = [&] {
        for (std::int32_t y = 0; y < height; ++y) {
            auto* row = reinterpret_cast<std::uint32_t*>(reinterpret_cast<std::uint8_t*>(pixels) + std::size_t(y) * rowBytes);
            std::fill(row, row + width, movie.background | 0xFF000000u);
        }
    };
    // When the flag is off, the frame is drawn over what the bitmap already holds.
    if (movie.fillBackground)
        fillBackground();
    // Tested after the background, so a movie with nothing to show still gives a filled stage.
    if (!movie.frame || movie.width <= 0 || movie.height <= 0)
        return;
    StageMapping map = MapStage(movie, width, height);
    map.pixels = reinterpret_cast<std::uint8_t*>(pixels);
    map.rowBytes = static_cast<std::size_t>(rowBytes);
    // Masks depend on the size and mapping of this bitmap, so the set is made for one drawing and
    // dropped after it.
    MaskSet masks{*movie.frame, map, {}, {}};
    std::vector<double> crossings;
    // The list runs from back to front, and later regions are laid over earlier ones.
    for (const Region& region : movie.frame->regions) {
        if (region.strokeWidth > 0)
            StrokeRegion(region, map, masks, crossings);
        else
            FillRegion(region, region.segments, map, masks, crossings);
    }
}


} // namespace FramePlayer
