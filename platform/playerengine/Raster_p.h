// Internals of the rasteriser shared by its source files.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "playerengine/Raster.h"

// Premultiplied pixel arithmetic on 0xAARRGGBB words.
namespace rasterpx {

// v / 255 rounded to nearest, for v up to 255 * 255.
inline uint32_t Div255(uint32_t v)
{
    v += 128;
    return (v + (v >> 8)) >> 8;
}

// Both 8-bit channels in bits 0-7 and 16-23 times f / 255.
inline uint32_t ScalePairs(uint32_t pairs, uint32_t f)
{
    uint32_t t = pairs * f + 0x00800080u;
    return ((t + ((t >> 8) & 0x00ff00ffu)) >> 8) & 0x00ff00ffu;
}

// Every channel times f / 255 (f 0..255), rounded.
inline uint32_t Scale(uint32_t c, uint32_t f)
{
    return ScalePairs(c & 0x00ff00ffu, f) | (ScalePairs((c >> 8) & 0x00ff00ffu, f) << 8);
}

// s OVER d.
inline uint32_t Over(uint32_t s, uint32_t d)
{
    const uint32_t ia = 255 - (s >> 24);
    if (ia == 0)
        return s;
    return s + Scale(d, ia);
}

inline uint32_t Pack(uint32_t a, uint32_t r, uint32_t g, uint32_t b)
{
    return a << 24 | r << 16 | g << 8 | b;
}

// Straight ARGB to premultiplied, rounded to nearest.
inline uint32_t Premultiply(SRGB c)
{
    const uint32_t a = c.rgb.alpha;
    if (a == 255)
        return c.all;
    return Pack(a, Div255(c.rgb.red * a), Div255(c.rgb.green * a), Div255(c.rgb.blue * a));
}

// Premultiplied to straight ARGB (0 stays 0).
inline SRGB Unpremultiply(uint32_t p)
{
    SRGB c;
    const uint32_t a = p >> 24;
    if (a == 255 || a == 0) {
        c.all = a == 0 ? 0 : p;
        return c;
    }
    auto un = [a](uint32_t v) { return static_cast<uint8_t>(std::min<uint32_t>(255, (v * 255 + a / 2) / a)); };
    c.rgb.alpha = static_cast<uint8_t>(a);
    c.rgb.red = un((p >> 16) & 255);
    c.rgb.green = un((p >> 8) & 255);
    c.rgb.blue = un(p & 255);
    return c;
}

} // namespace rasterpx

// A straight piece of an edge in sub-pixels, top first.
struct RasterPiece {
    double x;        // at yTop
    double yTop;
    double yBot;
    double dxdy;
    int32_t c1;      // colour slots (-1: none)
    int32_t c2;
    int8_t dir;
    uint8_t rule;
};

// Where a pass writes: pixel (x, y) of the buffer is
// base[(y - originY) * stride + (x - originX)], for (x, y) in region.
struct RasterTarget {
    uint32_t* base;
    int32_t stride;   // in pixels
    int32_t originX;
    int32_t originY;
    SRECT region;     // buffer pixels, not empty

    uint32_t* At(int32_t x, int32_t y) const
    {
        return base + static_cast<int64_t>(y - originY) * stride + (x - originX);
    }
};

// One stack of colours that are visible together: slots from the top down.
struct RasterStack {
    int32_t offset;   // into the sweep's slots of stacks (kept only when not solid)
    int32_t count;
    bool solid;       // every colour is plain solid: `value` is the stack's pixel
    uint32_t value;
};

// Colours of a paint and everything the passes share.
struct RasterPaint {
    // The storage of the pieces outlives a paint: a view paints through a
    // new renderer every time, and a large page holds hundreds of thousands
    // of pieces, which are then not grown and faulted in again. A paint
    // takes the storage the last one left when its first edges come.
    explicit RasterPaint(CRaster* r);
    ~RasterPaint();
    RasterPaint(const RasterPaint&) = delete;
    RasterPaint& operator=(const RasterPaint&) = delete;
    void TakeSparePieces();

    CRaster* raster;
    // The pieces as their edges came, in runs: a long list of edges is cut
    // into parts built on several threads at once, each into a run of its
    // own; shorter lists go on at the end of the last run. Runs beyond
    // `runsUsed` only keep their storage.
    std::vector<std::vector<RasterPiece>> runs;
    size_t runsUsed = 0;
    // By run: how many of its pieces join and leave at each sub-scanline
    // from the clip's top, counted on the thread that built it (for its
    // first `counted` pieces, in the clip then; -1: not counted).
    struct RunCounts {
        std::vector<uint32_t> joins;
        std::vector<uint32_t> leaves;
        size_t counted = SIZE_MAX;
        int32_t lowest = 0;
        int32_t highest = 0;
    };
    std::vector<RunCounts> runCounts;
    void CountRun(size_t r);
    std::vector<RasterPiece> pieces;   // when painting: the runs' pieces by the sub-scanline they join at
    std::vector<RColor*> colours;   // by slot
    // By sub-scanline from the clip's top (and one past the last): the
    // first piece joining at or below it, and the pieces crossing it.
    std::vector<uint32_t> subrowStart;
    std::vector<uint32_t> subrowCrossings;
    // By slot: its place in the stacking order (higher above lower); and
    // by place, the slot.
    std::vector<int32_t> rank;
    std::vector<int32_t> byRank;

    // By slot, read from the colours when a paint starts: the pixel of a
    // plain solid colour, whether it is one, whether the colour may show
    // what lies below it and whether it has a clip chain.
    struct SlotFacts {
        uint32_t solidValue;
        uint8_t solid;
        uint8_t transparent;
        uint8_t clipped;
    };
    std::vector<SlotFacts> slotFacts;

    // The masks of the clip chains, found once a paint. The clip colours of
    // a chain from one joined to the next (clipJoinsParent) up to one that
    // is not make one run, a mask that is inside where any of them is; a
    // sweep keeps for each run how many of its colours are inside, so that
    // a clipped colour asks each run of its chain once instead of each of
    // its colours. By slot: the slot of the next colour of its chain (-1:
    // none, -2: one without a slot of this paint); the run a clip colour of
    // a chain is one of (-1: none, or one whose run is not known: it joins
    // into a cycle or into the chain's end); the run whose first colour it
    // is where its run is a plain line of colours from it (-1 otherwise:
    // a chain from it is walked). By run: the slot of its last colour.
    // Empty where no colour has a clip chain.
    std::vector<int32_t> chainNext;
    std::vector<int32_t> maskRun;
    std::vector<int32_t> runFirstOf;
    std::vector<int32_t> runLast;
    void FindMaskRuns();

    // An edge with the slots of its colours, as its pieces are built.
    struct EdgeSlots {
        const REdge* edge;
        int32_t c1;
        int32_t c2;
        uint8_t rule;
    };

    // The colours of the edge before, with their slots (null: none yet
    // or no colour, slot -1).
    struct SlotMemo {
        RColor* colour1 = nullptr;
        RColor* colour2 = nullptr;
        int32_t slot1 = -1;
        int32_t slot2 = -1;
    };

    int32_t SlotOf(RColor* c);
    size_t PieceCount() const;
    void AddEdges(const REdge* edges);
    // The colours' slots of an edge; false when it paints nothing.
    bool SlotsOf(const REdge* e, EdgeSlots* out, SlotMemo& memo);
    void BuildPieces(const EdgeSlots& e, std::vector<RasterPiece>& out) const;
    void AddPiece(std::vector<RasterPiece>& out, double xa, double ya, double xb, double yb, int8_t dir, int32_t c1,
                  int32_t c2, uint8_t rule) const;
    std::vector<RasterPiece>& NewRun();

    void Paint();
    void PaintLevel(const std::vector<int32_t>& slots, int level, const RasterTarget& target);
    void PaintLayer(const std::vector<int32_t>& slots, int level, const RasterTarget& parent);
    void SweepPass(const std::vector<int32_t>& slots, const RasterTarget& target);
    bool PiecesBounds(const std::vector<int32_t>& slots, SRECT* out) const;
    // The first sub-scanline (k + 0.5, k not below `lowest`) at or below a
    // piece's top; pieces sorted by it.
    static int32_t FirstSubrowOf(const RasterPiece& p, int32_t lowest);
    void SortPiecesByFirstSubrow();

private:
    std::vector<EdgeSlots> edgeScratch_;
};

// Shading of one colour along a span of a row: n premultiplied pixels
// starting at buffer pixel (x, y).
void RasterShadeSpan(const RColor* c, int32_t x, int32_t y, int32_t n, uint32_t* out);
// The pixel of a plain solid colour (kind solid, no hatch).
bool RasterSolidValue(const RColor* c, uint32_t* value);
// Composites a layer onto the pixels below it with a blend mode.
void RasterCompositeLayer(const uint32_t* layer, int32_t layerStride, const RasterTarget& dst, const SRECT& rect,
                          uint8_t mode);
