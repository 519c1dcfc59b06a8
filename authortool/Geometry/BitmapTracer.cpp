/*
 * Finds areas of similar colour in a bitmap by scan-line flood fill, and turns the borders between
 * them into filled paths of a shape. SeedFiller::Trace drives the fill, and its subclasses decide
 * through SetRun and SearchRun which pixels belong and what is recorded for them.
 * BRegionTracer::Build uses three of these to label pixels in a shared region map, find the
 * closest-coloured neighbour of a small region and relabel it. BRegionTracer::Trace then needs
 * that finished map: it assigns the fills and walks the pixel edges where two regions meet. A
 * failed or cancelled Build sets a flag that makes Trace do nothing. SeedTraceBits is a separate
 * route that sends one fill into a scan-line region.
 */
#include "Geometry/BitmapTracer.h"

#include <algorithm>
#include <cstdlib>
#include <new>

#include "Geometry/Path.h"
#include "Geometry/Region.h"
#include "Geometry/Shape.h"
#include "Geometry/ShapeMerge.h"
#include "Geometry/ShapeStyle.h"
#include "playerengine/Bitmap.h"

namespace {

// Unit steps for directions 0 to 3: +x, +y, -x, -y. Adding 1 modulo 4 turns right when y grows
// downwards, which the turn search in TraceRun relies on.
constexpr int kTraceDx[4] = {1, 0, -1, 0};
constexpr int kTraceDy[4] = {0, 1, 0, -1};
// An edge is stored in the cell of one pixel whichever way it is walked: bit 0 is that pixel's top
// edge and bit 1 its left edge. Walking -x from corner (5, 2) therefore uses cell (4, 2), the same
// as walking +x from corner (4, 2).
constexpr int kVisitDeltaX[4] = {0, 0, -1, 0};
constexpr int kVisitDeltaY[4] = {0, 0, 0, -1};
// The four neighbours TracerFindRegion looks at. The order matters for ties, as the first of two
// equally close regions is kept.
constexpr int kFindDx[4] = {-1, 0, 1, 0};
constexpr int kFindDy[4] = {0, -1, 0, 1};
// The region map may take at most this many cells (8 bytes each).
constexpr int64_t kMaxMapCells = int64_t{1} << 27;

bool BitmapHasPixels(const SBitmapCore* b) { return b && b->bits && b->width > 0 && b->height > 0; }

// Each channel is divided with truncation, so two pixels with red 10 and 13 average to 23 / 2 =
// 11. A count of zero gives 0, which avoids the division.
uint32_t AverageColor(const int64_t sums[4], int32_t count)
{
    if (count <= 0)
        return 0;
    auto channel = [&](int i) { return static_cast<uint32_t>(std::min<int64_t>(sums[i] / count, 255)); };
    return channel(0) << 24 | channel(1) << 16 | channel(2) << 8 | channel(3);
}

void AddChannels(int64_t sums[4], uint32_t argb)
{
    sums[0] += argb >> 24;
    sums[1] += (argb >> 16) & 0xff;
    sums[2] += (argb >> 8) & 0xff;
    sums[3] += argb & 0xff;
}

// A premultiplied colour as the straight colour of a solid fill.
SRGB StraightColor(uint32_t argb)
{
    SRGB out;
    out.all = argb;
    const uint32_t a = argb >> 24;
    // Alpha 0 would divide by zero and alpha 255 needs no change. Adding a / 2 rounds to nearest:
    // channel 64 at alpha 128 gives (16320 + 64) / 128 = 128.
    if (a > 0 && a < 255) {
        auto un = [a](uint8_t c) { return static_cast<uint8_t>(std::min<uint32_t>(255, (c * 255u + a / 2) / a)); };
        out.rgb.red = un(out.rgb.red);
        out.rgb.green = un(out.rgb.green);
        out.rgb.blue = un(out.rgb.blue);
    }
    return out;
}

// Counts control points, which TraceRun uses to judge which of two fits has fewer curves.
int CountCurves(const PATH* path)
{
    int n = 0;
    for (int32_t i = 0; i < path->nPoints; ++i)
        n += path->points[i].isControl ? 1 : 0;
    return n;
}

} // namespace

int TraceColorDistance(uint32_t a, uint32_t b)
{
    int d = 0;
    for (int shift = 0; shift < 32; shift += 8)
        d += std::abs(int((a >> shift) & 0xff) - int((b >> shift) & 0xff));
    return d;
}

// ---------------------------------------------------------------------------
// The seed fill

SeedFiller::SeedFiller(SBitmapCore* b) : bitmap(b)
{
    if (!BitmapHasPixels(b))
        return;
    width = b->width;
    height = b->height;
    try {
        // One bit per pixel, rounded up to whole 64-bit words: 10 by 10 pixels take (100 + 63) /
        // 64 = 2 words. The product is formed in 64 bits so that large bitmaps do not overflow an
        // int.
        visited.assign(size_t((uint64_t(width) * uint64_t(height) + 63) / 64), 0);
        ready = true;
    } catch (const std::bad_alloc&) {
        width = height = 0;
        return;
    }
    // The lock is taken last, so `ready` also tells the destructor whether there is one to
    // release.
    bitmap->LockBits();
}

SeedFiller::~SeedFiller()
{
    if (ready)
        bitmap->UnlockBits();
}

uint32_t SeedFiller::Pixel(int x, int y) const { return bitmap->GetRGBPixel(x, y); }

// Works through a stack of spans, each a row to scan, the columns filled in the row it came from,
// and the direction of travel. A subclass must make a pixel stop qualifying once SetRun has taken
// it, by its visited bit or by changing its map cell, or the fill would not end.
void SeedFiller::Trace(int x, int y)
{
    if (!ready)
        return;
    x = std::clamp(x, 0, width - 1);
    y = std::clamp(y, 0, height - 1);
    // The visited bits of the previous fill.
    const int left = std::max(dirtyLeft, 0), right = std::min(dirtyRight, width - 1);
    // Before the first fill the dirty rectangle is empty (right and bottom are -1), so nothing is
    // cleared. Later calls clear only this rectangle, which keeps many small fills on a large
    // bitmap cheap.
    for (int row = std::max(dirtyTop, 0); row <= std::min(dirtyBottom, height - 1); ++row)
        for (int col = left; col <= right; ++col) {
            const uint64_t i = uint64_t(row) * uint64_t(width) + uint64_t(col);
            visited[i >> 6] &= ~(uint64_t{1} << (i & 63));
        }
    dirtyLeft = dirtyRight = x;
    dirtyTop = dirtyBottom = y;

    spans.clear();
    // The seed row is pushed last and so is scanned first. Its parent is row y + 1, where column x
    // is already covered by the span pushed here.
    if (y + 1 < height)
        spans.push_back(Span{y + 1, x, x, 1});
    spans.push_back(Span{y, x, x, -1});
    auto rowExists = [this](int row) { return row >= 0 && row < height; };
    while (!spans.empty()) {
        const Span s = spans.back();
        spans.pop_back();
        const int h = s.row, g = s.right, f = s.dir;
        int l = s.left;
        dirtyTop = std::min(dirtyTop, h);
        dirtyBottom = std::max(dirtyBottom, h);
        // Extends left from the span's first column. Example with row 5, columns 3 to 6, direction
        // 1, and pixels 2 to 8 qualifying: this returns 1, so row 4 gets column 2, which lies
        // outside the span it came from. The loop below then stops at 9, sends columns 2 to 8 to
        // row 6 and columns 7 to 8 back to row 4.
        const int m = SetRun(l, h, -1);
        dirtyLeft = std::min(dirtyLeft, m);
        const int parent = h - f;
        int o;
        // The first column did not qualify, so the scan moves on to the next one that does, or
        // drops the span if there is none up to g.
        if (m >= l) {
            l = SearchRun(m + 1, g, h);
            if (l > g) {
                dirtyRight = std::max(dirtyRight, l);
                continue;
            }
            o = l;
        } else {
            o = m + 1;
            if (o < l && rowExists(parent))
                spans.push_back(Span{parent, o, l - 1, -f});
            // Column l was already taken by the leftward run.
            ++l;
        }
        do {
            const int r = SetRun(l, h, 1);
            if (rowExists(h + f))
                spans.push_back(Span{h + f, o, r - 1, f});
            if (r > g + 1 && rowExists(parent))
                spans.push_back(Span{parent, g + 1, r - 1, -f});
            // Column r has just failed, so the search resumes after it. A span can hold several
            // separate runs, each sending its own span onwards.
            l = SearchRun(r + 1, g, h);
            o = l;
        } while (l <= g);
        dirtyRight = std::max(dirtyRight, l);
    }
}

// ---------------------------------------------------------------------------
// The variants

class TracerCreateRegion : public SeedFiller
{
public:
    TracerCreateRegion(SBitmapCore* b, BRegionTracer* t, int threshold) : SeedFiller(b), tracer(t), threshold(threshold)
    {
    }
    // Must be set, with its colour, before Trace. During growth the colour is that of the seed
    // pixel, so the threshold is measured from the seed and a slow gradient cannot drift without
    // limit.
    BRegionTracer::TraceRegion* region = nullptr;

    bool Qualifies(int x, int y)
    {
        // A non-null map cell means the pixel already belongs to a region, so regions never
        // overlap.
        return !Visited(x, y) && !tracer->Cell(MapIndex(x, y)) &&
               TraceColorDistance(Pixel(x, y), region->color) <= threshold;
    }
    int SetRun(int x, int y, int dir) override
    {
        for (; x >= 0 && x < width && Qualifies(x, y); x += dir) {
            SetVisited(x, y);
            tracer->Cell(MapIndex(x, y)) = region;
            AddChannels(region->sums, Pixel(x, y));
            ++region->count;
        }
        return x;
    }
    int SearchRun(int x, int xEnd, int y) override
    {
        for (; x <= xEnd; ++x)
            if (x >= 0 && x < width && Qualifies(x, y))
                return x;
        return xEnd + 1;
    }

private:
    // The map has a border of one cell on every side. In a bitmap 10 pixels wide, mapWidth is 12
    // and pixel (0, 0) is at index 13.
    int64_t MapIndex(int x, int y) const { return int64_t(y + 1) * tracer->mapWidth + (x + 1); }
    BRegionTracer* tracer;
    int threshold;
};

class TracerMergeRegion : public SeedFiller
{
public:
    TracerMergeRegion(SBitmapCore* b, BRegionTracer* t) : SeedFiller(b), tracer(t) {}
    // `from` and `to` must differ, since relabelling is what makes a pixel stop qualifying here;
    // no visited bits are used.
    BRegionTracer::TraceRegion* from = nullptr;
    BRegionTracer::TraceRegion* to = nullptr;

    int SetRun(int x, int y, int dir) override
    {
        for (; x >= 0 && x < width && tracer->Cell(MapIndex(x, y)) == from; x += dir)
            tracer->Cell(MapIndex(x, y)) = to;
        return x;
    }
    int SearchRun(int x, int xEnd, int y) override
    {
        for (; x <= xEnd; ++x)
            if (x >= 0 && x < width && tracer->Cell(MapIndex(x, y)) == from)
                return x;
        return xEnd + 1;
    }

private:
    int64_t MapIndex(int x, int y) const { return int64_t(y + 1) * tracer->mapWidth + (x + 1); }
    BRegionTracer* tracer;
};

class TracerFindRegion : public SeedFiller
{
public:
    TracerFindRegion(SBitmapCore* b, BRegionTracer* t) : SeedFiller(b), tracer(t) {}
    BRegionTracer::TraceRegion* region = nullptr;
    BRegionTracer::TraceRegion* best = nullptr;
    // Above the largest possible distance of 1020, so the first neighbour found is always
    // accepted.
    int bestDistance = 16000;

    bool Qualifies(int x, int y) { return !Visited(x, y) && tracer->Cell(MapIndex(x, y)) == region; }
    int SetRun(int x, int y, int dir) override
    {
        for (; x >= 0 && x < width && Qualifies(x, y); x += dir) {
            SetVisited(x, y);
            for (int k = 0; k < 4; ++k) {
                // No bounds check is needed: beside an edge pixel lies a border cell, which is
                // null and is skipped.
                BRegionTracer::TraceRegion* other = tracer->Cell(MapIndex(x + kFindDx[k], y + kFindDy[k]));
                if (!other || other == region)
                    continue;
                const int d = TraceColorDistance(other->color, region->color);
                if (d < bestDistance) {
                    bestDistance = d;
                    best = other;
                }
            }
        }
        return x;
    }
    int SearchRun(int x, int xEnd, int y) override
    {
        for (; x <= xEnd; ++x)
            if (x >= 0 && x < width && Qualifies(x, y))
                return x;
        return xEnd + 1;
    }

private:
    int64_t MapIndex(int x, int y) const { return int64_t(y + 1) * tracer->mapWidth + (x + 1); }
    BRegionTracer* tracer;
};

namespace {

class SeedTracer : public SeedFiller
{
public:
    SeedTracer(SBitmapCore* b, REGION* target, uint32_t seedColor, int threshold)
        : SeedFiller(b), target(target), seedColor(seedColor), threshold(threshold)
    {
    }
    bool Qualifies(int x, int y) { return !Visited(x, y) && TraceColorDistance(Pixel(x, y), seedColor) <= threshold; }
    int SetRun(int x, int y, int dir) override
    {
        const int start = x;
        for (; x >= 0 && x < width && Qualifies(x, y); x += dir)
            SetVisited(x, y);
        // x has stopped one step past the last pixel taken, so x - dir is that pixel. Starting at
        // 7 and stopping at 3 leftwards records columns 4 to 7.
        if (x != start)
            runs.push_back(Run{y, std::min(start, x - dir), std::max(start, x - dir)});
        return x;
    }
    // The runs into the region, those that touch joined into one span (the
    // region keeps touching spans apart, and its outlines would split
    // there).
    void Flush()
    {
        // Sorting puts touching runs next to each other. Runs 8 to 11, 4 to 7 and 13 to 13 of one
        // row come out as 4 to 11 and 13 to 13.
        std::sort(runs.begin(), runs.end(),
                  [](const Run& a, const Run& b) { return a.row != b.row ? a.row < b.row : a.xmin < b.xmin; });
        for (size_t i = 0; i < runs.size();) {
            Run joined = runs[i++];
            while (i < runs.size() && runs[i].row == joined.row && runs[i].xmin <= joined.xmax + 1)
                joined.xmax = std::max(joined.xmax, runs[i++].xmax);
            RegionAddSpan(target, joined.row, joined.xmin, joined.xmax);
        }
        runs.clear();
    }
    int SearchRun(int x, int xEnd, int y) override
    {
        for (; x <= xEnd; ++x)
            if (x >= 0 && x < width && Qualifies(x, y))
                return x;
        return xEnd + 1;
    }

private:
    struct Run {
        int row, xmin, xmax;
    };
    std::vector<Run> runs;
    REGION* target;
    uint32_t seedColor;
    int threshold;
};

} // namespace

void SeedTraceBits(SBitmapCore* bitmap, const SPOINT* seed, int threshold, REGION* out)
{
    if (!BitmapHasPixels(bitmap) || !seed || !out)
        return;
    if (seed->x < 0 || seed->y < 0 || seed->x >= bitmap->width || seed->y >= bitmap->height)
        return;
    // A spare row above and below: outlines are traced between the inner rows.
    if (!out->rows && RegionInit(out, -1, bitmap->height) != 0)
        return;
    // The seed's own colour is the reference, so the seed qualifies for any threshold from 0 up.
    SeedTracer filler(bitmap, out, bitmap->GetRGBPixel(seed->x, seed->y), threshold);
    filler.Trace(seed->x, seed->y);
    // Trace only collects runs; nothing reaches `out` before this call.
    filler.Flush();
}

// ---------------------------------------------------------------------------
// The tracer

BRegionTracer::BRegionTracer(SBitmapCore* b, const MATRIX* m, SHAPE* s) : bitmap(b), shape(s)
{
    MatrixIdentity(&matrix);
    if (m)
        matrix = *m;
    // Read as 16.16 fixed point this is a factor of 256, so curves are fitted at a finer scale.
    // PathShift by -8 in TraceRun takes the factor out again, and the two must change together.
    const MATRIX scale{0x1000000, 0, 0, 0x1000000, 0, 0};
    MatrixConcat(&matrix, &scale, &matrix);
}

BRegionTracer::~BRegionTracer() = default;

// Reports progress and polls for a cancel, which is recorded as a failure so that a later Trace
// returns at once. Without a progress object nothing is ever cancelled.
bool BRegionTracer::Cancelled(int position)
{
    if (!progress)
        return false;
    progress->SetPosition(position);
    if (progress->Cancelled()) {
        failed = true;
        return true;
    }
    return false;
}

// After merging, the pixels of a small region yield the region that absorbed it.
const BRegionTracer::TraceRegion* BRegionTracer::RegionAt(int x, int y) const
{
    if (regionMap.empty() || x < 0 || y < 0 || x >= mapWidth - 2 || y >= mapHeight - 2)
        return nullptr;
    return regionMap[size_t(int64_t(y + 1) * mapWidth + (x + 1))];
}

void BRegionTracer::Build()
{
    if (!BitmapHasPixels(bitmap)) {
        failed = true;
        return;
    }
    const int w = bitmap->width, h = bitmap->height;
    // Computed in 64 bits, because the product of two int sizes could overflow before the limit is
    // checked.
    const int64_t cells = (int64_t{w} + 2) * (int64_t{h} + 2);
    if (cells > kMaxMapCells) {
        failed = true;
        return;
    }
    try {
        regionMap.assign(size_t(cells), nullptr);
    } catch (const std::bad_alloc&) {
        failed = true;
        return;
    }
    mapWidth = w + 2;
    mapHeight = h + 2;
    std::vector<TraceRegion*> made;
    {
        TracerCreateRegion create(bitmap, this, colorThreshold);
        if (!create.Ready()) {
            failed = true;
            return;
        }
        for (int x = 0; x < w; ++x) {
            if (Cancelled(33 * x / w))
                return;
            for (int y = 0; y < h; ++y) {
                if (Cell(int64_t(y + 1) * mapWidth + (x + 1)))
                    continue;
                // The pool owns the regions through separate allocations, so the raw pointers in
                // the map and lists stay valid as it grows. Merged regions stay in it too.
                pool.push_back(std::make_unique<TraceRegion>());
                TraceRegion* r = pool.back().get();
                r->seedX = x;
                r->seedY = y;
                // The seed colour has to be in place before the fill compares against it. The
                // average replaces it only once the region is complete.
                r->color = bitmap->GetRGBPixel(x, y);
                create.region = r;
                create.Trace(x, y);
                r->color = AverageColor(r->sums, r->count);
                made.push_back(r);
            }
        }
    }
    // The list's head is the region made last.
    std::reverse(made.begin(), made.end());

    TracerMergeRegion merge(bitmap, this);
    TracerFindRegion find(bitmap, this);
    std::vector<TraceRegion*> kept;
    int examined = 0;
    for (TraceRegion* r : made) {
        ++examined;
        // The count is read when the region's turn comes, so earlier merges matter: with a minimum
        // of 10, a region of 7 that has absorbed one of 4 now counts 11 and is kept.
        if (r->count >= minimumArea) {
            kept.push_back(r);
            continue;
        }
        if (examined % 32 == 0 && Cancelled(33 + int(33LL * examined / int64_t(made.size()))))
            return;
        find.region = r;
        find.best = nullptr;
        find.bestDistance = 16000;
        find.Trace(r->seedX, r->seedY);
        TraceRegion* to = find.best;
        // There is no neighbour when one region covers the whole bitmap, so it is kept even if it
        // is too small.
        if (!to) {
            kept.push_back(r);
            continue;
        }
        // Adding the sums weights the new average by area: 30 pixels with red sum 3000 and 5 with
        // 650 give 3650 / 35 = 104. Later distance comparisons use this updated colour.
        to->count += r->count;
        for (int i = 0; i < 4; ++i)
            to->sums[i] += r->sums[i];
        to->color = AverageColor(to->sums, to->count);
        merge.from = r;
        merge.to = to;
        // The region is 4-connected, so a fill from its seed reaches all its pixels. The same
        // holds for the target afterwards, as it grew by a region touching it.
        merge.Trace(r->seedX, r->seedY);
        r->merged = true;
    }
    regions = std::move(kept);
}

bool BRegionTracer::EdgeBit(int cx, int cy, int d) const
{
    const int64_t cell = int64_t(cy + kVisitDeltaY[d] + 1) * mapWidth + (cx + kVisitDeltaX[d] + 1);
    return (edgeVisited[size_t(cell)] >> (d & 1)) & 1;
}

void BRegionTracer::SetEdgeBit(int cx, int cy, int d)
{
    const int64_t cell = int64_t(cy + kVisitDeltaY[d] + 1) * mapWidth + (cx + kVisitDeltaX[d] + 1);
    edgeVisited[size_t(cell)] |= uint8_t(1u << (d & 1));
}

// The cell k is the pixel whose top left corner is (cx, cy), and the offset steps from it to the
// pixel on the left of the edge. The offsets are filled in by Trace. At corner (0, 0) the smallest
// one, -W - 1, lands on index 0, still inside the map.
BRegionTracer::TraceRegion* BRegionTracer::LeftOf(int cx, int cy, int d) const
{
    const int64_t k = int64_t(cy + 1) * mapWidth + (cx + 1);
    return regionMap[size_t(k + sideOffsets[d])];
}

BRegionTracer::TraceRegion* BRegionTracer::RightOf(int cx, int cy, int d) const
{
    const int64_t k = int64_t(cy + 1) * mapWidth + (cx + 1);
    return regionMap[size_t(k + sideOffsets[4 + d])];
}

void BRegionTracer::Trace()
{
    if (failed || regionMap.empty() || !shape)
        return;
    tolerance = MatrixTransformThickness(&matrix, 2);
    try {
        edgeVisited.assign(regionMap.size(), 0);
    } catch (const std::bad_alloc&) {
        failed = true;
        return;
    }
    const int64_t W = mapWidth;
    // Listed per direction, for y growing downwards. Walking +x has the pixel above (-W) on the
    // left and the corner's own pixel (0) on the right.
    const int64_t left[4] = {-W, 0, -1, -W - 1};
    const int64_t right[4] = {0, -1, -W - 1, -W};
    for (int d = 0; d < 4; ++d) {
        sideOffsets[d] = left[d];
        sideOffsets[4 + d] = right[d];
    }
    for (TraceRegion* r : regions) {
        if (shape->nFills > kMaxFills) {
            if (warn)
                warn(kTooManyColorsKey);
            failed = true;
            return;
        }
        r->fillIndex = 0;
        // Nearly transparent regions keep fill index 0, the same index TraceRun gives to the
        // outside of the bitmap.
        if ((r->color >> 24) >= 8) {
            SHAPE_FILL fill{};
            fill.style = SHAPE_FILL::fillSolid;
            fill.color = StraightColor(r->color);
            r->fillIndex = ShapeFindFill(shape, &fill);
        }
    }
    const int w = mapWidth - 2, h = mapHeight - 2;
    // Corners run to w and h inclusive, one more than the pixels. Directions 0 and 1 are enough to
    // start from, since every edge leaves some corner in one of them.
    for (int x = 0; x <= w; ++x) {
        if (Cancelled(66 + 33 * x / w))
            return;
        for (int y = 0; y <= h; ++y) {
            TraceRun(x, y, 0);
            TraceRun(x, y, 1);
        }
    }
}

// Follows one boundary for as long as the same two regions lie on the same sides, and adds it as
// one path. It ends where another region comes in or where a closed outline returns to its start.
// A bitmap of a single pixel gives the five points (0, 0), (1, 0), (1, 1), (0, 1), (0, 0).
void BRegionTracer::TraceRun(int cx, int cy, int d)
{
    const int w = mapWidth - 2, h = mapHeight - 2;
    auto inside = [w, h](int x, int y, int dir) {
        const int nx = x + kTraceDx[dir], ny = y + kTraceDy[dir];
        return nx >= 0 && ny >= 0 && nx <= w && ny <= h;
    };
    if (!inside(cx, cy, d) || EdgeBit(cx, cy, d))
        return;
    TraceRegion* L = LeftOf(cx, cy, d);
    TraceRegion* R = RightOf(cx, cy, d);
    // No boundary runs between two pixels of the same region.
    if (L == R)
        return;
    POLYGON poly;
    SPOINT p{cx, cy};
    PolyAddPoint(&poly, &p);
    for (;;) {
        SetEdgeBit(cx, cy, d);
        cx += kTraceDx[d];
        cy += kTraceDy[d];
        p = SPOINT{cx, cy};
        PolyAddPoint(&poly, &p);
        bool found = false;
        // Tries straight on, then right, back and left; back is refused because that edge was just
        // marked. More than one choice arises only where L and R meet in a checkerboard of four
        // pixels, and there the right turn wins.
        for (int turn = 0; turn < 4 && !found; ++turn) {
            const int nd = (d + turn) & 3;
            if (inside(cx, cy, nd) && !EdgeBit(cx, cy, nd) && LeftOf(cx, cy, nd) == L && RightOf(cx, cy, nd) == R) {
                d = nd;
                found = true;
            }
        }
        if (!found)
            break;
    }
    PolyTransform(&poly, &matrix);
    PATH path;
    if (smoothInfo) {
        PathSmooth(&path, smoothInfo, tolerance, tolerance, &poly);
        if (secondFit) {
            POLYGON flat;
            PathFlatten(&path, 16, 0, nullptr, &flat);
            PATH_SMOOTH_INFO again = *smoothInfo;
            again.curveSpan = 0xFA00FF00u;
            PATH second;
            PathSmooth(&second, &again, tolerance, tolerance, &flat);
            // The refit of the flattened first result replaces it only if it has strictly fewer
            // curves; a tie keeps the first.
            if (CountCurves(&second) < CountCurves(&path)) {
                PathFree(&path);
                PathInit(&path);
                PathCopy(&second, &path);
            }
            PathFree(&second);
        }
    } else {
        PathFromPolygon(&path, &poly);
    }
    PathShift(&path, -8);
    // A null region is the outside of the bitmap and gets fill 0. The left and right fills match
    // the direction in which the points were collected.
    ShapeAddPath(shape, &path, 0, L ? L->fillIndex : 0, R ? R->fillIndex : 0);
    PathFree(&path);
}
