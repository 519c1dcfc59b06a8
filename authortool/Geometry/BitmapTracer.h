// The bitmap tracer: grows regions of similar colour in a bitmap, merges
// regions below a minimum area into their closest-coloured neighbour, gives
// each region a solid fill of its average colour and traces the boundaries
// between regions into a shape, the two regions' fills on the two sides.
// SeedTraceBits grows one region of similar colour around a seed pixel into
// a scan-line region (the magic wand).
//
// Colours are the four channels of a pixel as the bitmap core reads it
// (premultiplied ARGB); the distance of two colours is the sum of the
// absolute differences of their channels (0 to 1020).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "Geometry/PathFit.h"
#include "playerengine/Geometry.h"

struct REGION;
struct SBitmapCore;
struct SHAPE;

// A progress display: positions 0 to 99, and whether the user cancelled.
class TraceProgress
{
public:
    virtual ~TraceProgress() = default;
    virtual void SetPosition(int position) = 0;
    virtual bool Cancelled() = 0;
};

// A scan-line flood fill over a bitmap; the variants decide which pixels
// belong (SearchRun) and what is done with them (SetRun).
class SeedFiller
{
public:
    explicit SeedFiller(SBitmapCore* bitmap);
    virtual ~SeedFiller();
    SeedFiller(const SeedFiller&) = delete;
    SeedFiller& operator=(const SeedFiller&) = delete;

    // Fills qualifying pixels of row y from x in direction dir (+1 or -1);
    // the first x that did not qualify (-1 or the width at the edge).
    virtual int SetRun(int x, int y, int dir) = 0;
    // The first qualifying x in [x, xEnd], or xEnd + 1.
    virtual int SearchRun(int x, int xEnd, int y) = 0;

    // Fills from (x, y), clamped into the bitmap; nothing without pixels.
    void Trace(int x, int y);
    // False when the visited bits could not be had.
    bool Ready() const { return ready; }

protected:
    bool Visited(int x, int y) const
    {
        const uint64_t i = uint64_t(y) * uint64_t(width) + uint64_t(x);
        return (visited[i >> 6] >> (i & 63)) & 1;
    }
    void SetVisited(int x, int y)
    {
        const uint64_t i = uint64_t(y) * uint64_t(width) + uint64_t(x);
        visited[i >> 6] |= uint64_t{1} << (i & 63);
    }
    uint32_t Pixel(int x, int y) const;

    SBitmapCore* bitmap;
    int width = 0;
    int height = 0;

private:
    struct Span {
        int row, left, right, dir;
    };
    std::vector<Span> spans;
    std::vector<uint64_t> visited;
    int dirtyLeft = 0, dirtyRight = -1, dirtyTop = 0, dirtyBottom = -1;
    bool ready = false;
};

// The colour distance of two ARGB words.
int TraceColorDistance(uint32_t a, uint32_t b);

class BRegionTracer
{
public:
    // A region of the trace.
    struct TraceRegion {
        int32_t seedX = 0, seedY = 0;
        int32_t count = 0;
        uint32_t color = 0;            // ARGB
        int64_t sums[4]{};             // alpha, red, green, blue
        uint16_t fillIndex = 0;
        bool merged = false;
    };
    // The warning a trace with too many colours shows (a message key); the
    // application installs its message box.
    static constexpr const char* kTooManyColorsKey = "IDS_WARNING_TRACEBITMAP";
    static constexpr int kMaxFills = 30000;
    static inline std::function<void(const char* key)> warn;

    // `matrix` maps bitmap pixels to document twips.
    BRegionTracer(SBitmapCore* bitmap, const MATRIX* matrix, SHAPE* shape);
    ~BRegionTracer();
    BRegionTracer(const BRegionTracer&) = delete;
    BRegionTracer& operator=(const BRegionTracer&) = delete;

    void Build();
    void Trace();

    int32_t colorThreshold = 10;
    int32_t minimumArea = 10;
    bool secondFit = false;
    const PATH_SMOOTH_INFO* smoothInfo = nullptr;
    std::shared_ptr<TraceProgress> progress;
    bool failed = false;

    // After Build: the regions kept, in list order.
    const std::vector<TraceRegion*>& Regions() const { return regions; }
    // The region of a pixel (null outside the bitmap or before Build).
    const TraceRegion* RegionAt(int x, int y) const;

private:
    friend class TracerCreateRegion;
    friend class TracerMergeRegion;
    friend class TracerFindRegion;

    bool Cancelled(int position);
    void TraceRun(int cx, int cy, int d);
    TraceRegion*& Cell(int64_t index) { return regionMap[size_t(index)]; }
    bool EdgeBit(int cx, int cy, int d) const;
    void SetEdgeBit(int cx, int cy, int d);
    TraceRegion* LeftOf(int cx, int cy, int d) const;
    TraceRegion* RightOf(int cx, int cy, int d) const;

    SBitmapCore* bitmap;
    SHAPE* shape;
    MATRIX matrix;
    std::vector<TraceRegion*> regionMap;
    int32_t mapWidth = 0, mapHeight = 0;
    std::vector<TraceRegion*> regions;
    std::vector<std::unique_ptr<TraceRegion>> pool;
    std::vector<uint8_t> edgeVisited;
    int64_t sideOffsets[8]{};
    int32_t tolerance = 0;
};

// Adds to `out` the spans of the 4-connected pixels round the seed whose
// colour distance to the seed pixel's is at most `threshold`. A region
// without rows gets the bitmap's rows first. Nothing for a bitmap without
// pixels or a seed outside it.
void SeedTraceBits(SBitmapCore* bitmap, const SPOINT* seed, int threshold, REGION* out);
