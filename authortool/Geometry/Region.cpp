/*
 * Builds brush tips as rows of left and right offsets, sweeps them along segments into rows of
 * merged spans, and walks the span ends to produce closed polygons. A region needs RegionInit and
 * a nib needs one of the NibCreate functions before RegionStrokeNib has any effect; the stroke
 * turns each swept row into one RegionAddSpan call. RegionTraceInit then sets the rows to scan,
 * and repeated Next calls add one outline each. Both kinds of trace mark the same flags on the
 * spans, so a second pass over the region finds nothing until RegionTraceReset has run.
 */
#include "Geometry/Region.h"

#include "Geometry/Memory.h"

#include <algorithm>
#include <cmath>
#include <vector>

// The seventeenth entry lets NibCreateOval interpolate between entries k and k + 1 with k up to
// 15.
const uint16_t ovalTable[17] = {
    32768, 32703, 32510, 32186, 31727, 31126, 30376, 29465, 28377,
    27092, 25579, 23795, 21673, 19102, 15863, 11402, 0,
};

namespace {

constexpr int regionBlockSpans = 64;

struct RegionBlock {
    RegionBlock* link;
    REGION_SPAN spans[regionBlockSpans];
};

// Pops a record off the free list, adding a block when the list is empty, and returns null when
// that allocation fails. Only the link is meaningful on return; the caller sets every field.
REGION_SPAN* RegionTakeSpan(REGION* region)
{
    if (!region->freeSpans) {
        RegionBlock* block = nullptr;
        if (SAlloc(static_cast<long>(sizeof(RegionBlock)), &block) != 0 || !block)
            return nullptr;
        block->link = static_cast<RegionBlock*>(region->blocks);
        region->blocks = block;
        // Pushed from last to first, so the records are handed out in ascending order within the
        // block.
        for (int i = regionBlockSpans - 1; i >= 0; --i) {
            block->spans[i].next = region->freeSpans;
            region->freeSpans = &block->spans[i];
        }
    }
    REGION_SPAN* span = region->freeSpans;
    region->freeSpans = span->next;
    return span;
}

void RegionReturnSpan(REGION* region, REGION_SPAN* span)
{
    span->next = region->freeSpans;
    region->freeSpans = span;
}

// The row must lie in top..bottom and the row table must exist; nothing is checked here. The
// 64-bit row keeps the subtraction from overflowing.
REGION_SPAN*& RowHead(REGION* region, int64_t row)
{
    return region->rows[row - region->top];
}

// Both ends are inclusive, so spans in neighbouring rows connect only when they share a column:
// 0..5 and 5..9 overlap, while 0..5 and 6..9 touch at a corner and do not.
bool Overlap(const REGION_SPAN* a, const REGION_SPAN* b)
{
    return a->xmin <= b->xmax && a->xmax >= b->xmin;
}

// The union of both bounds with its rows clamped; false when empty.
bool RegionExtent(REGION* region, SRECT* out)
{
    RegionBounds(region, out);
    return !RectIsEmpty(out) && out->ymin <= out->ymax;
}

// The outline walk shared by both traces.
struct Walker {
    REGION* region;
    bool exact;                 // cell boundaries (the second trace), no smoothing
    std::vector<SPOINT> pts;
    size_t sinceMerge = 0;      // points emitted since the last merge

    // Replaces the last three points by their average when each is within 3 of the next on both
    // axes: (0,0), (0,1), (1,2) become (0,1). Counting from the last merge means that three fresh
    // points are needed, so an averaged point is never averaged again.
    void Emit(SPOINT p)
    {
        pts.push_back(p);
        if (exact)
            return;
        ++sinceMerge;
        if (sinceMerge < 3)
            return;
        const SPOINT a = pts[pts.size() - 3], b = pts[pts.size() - 2], c = pts[pts.size() - 1];
        auto near = [](int32_t u, int32_t v) { return std::abs(int64_t{u} - v) <= 3; };
        if (near(a.x, b.x) && near(a.y, b.y) && near(b.x, c.x) && near(b.y, c.y)) {
            pts.resize(pts.size() - 2);
            pts.back() = SPOINT{static_cast<int32_t>((int64_t{a.x} + b.x + c.x) / 3),
                                static_cast<int32_t>((int64_t{a.y} + b.y + c.y) / 3)};
            sinceMerge = 0;
        }
    }

    // In the exact trace an end gives a vertical edge one row high, its two points ordered by the
    // direction of the walk. Otherwise it gives a single point at the row.
    void EmitEnd(int64_t row, const REGION_SPAN* span, int end)
    {
        const int32_t x = end == 0 ? span->xmin : span->xmax;
        const int32_t r = static_cast<int32_t>(row);
        if (!exact) {
            Emit(SPOINT{x, r});
        } else if (end == 0) {   // walking up
            Emit(SPOINT{x, static_cast<int32_t>(row + 1)});
            Emit(SPOINT{x, r});
        } else {
            Emit(SPOINT{x, r});
            Emit(SPOINT{x, static_cast<int32_t>(row + 1)});
        }
    }

    // Follows the outline by going up along left ends and down along right ends, marking each end
    // as it passes, until it arrives at one already marked. A walk that starts on a marked end
    // adds nothing to the polygon. `row` must be the row that holds `span`, since the neighbours
    // are looked up from it.
    void Walk(int64_t row, REGION_SPAN* span, int end, POLYGON* poly)
    {
        while (!span->traced[end]) {
            span->traced[end] = 1;
            EmitEnd(row, span, end);
            const int64_t dir = end == 0 ? -1 : 1;
            const int64_t nextRow = row + dir;
            REGION_SPAN* found = nullptr;
            if (nextRow > region->top && nextRow < region->bottom) {
                for (REGION_SPAN* s = RowHead(region, nextRow); s; s = s->next) {
                    if (Overlap(s, span)) {
                        found = s;
                        break;
                    }
                    // The row is sorted, so no later span can reach back to this one.
                    if (s->xmin > span->xmax)
                        break;
                }
            }
            // Nothing continues the figure in this direction, so the outline crosses to the other
            // end of the same span and the walk reverses.
            if (!found) {
                end = 1 - end;   // turn around on this span
                continue;
            }
            if (end == 1) {
                // Going down, the outline follows the rightmost span below that still touches this
                // one; the gaps between the spans passed over belong to other stretches of
                // outline.
                while (found->next && Overlap(found->next, span))
                    found = found->next;
                // The next span of this row may join the same span below, which makes a notch open
                // to the top. With 0..10 and 20..30 above 5..25, the walk leaves the right end of
                // 0..10 for the left end of 20..30 and goes up there instead of down.
                if (span->next && Overlap(span->next, found)) {
                    span = span->next;
                    end = 0;
                } else {
                    span = found;
                    row = nextRow;
                }
            } else {
                // The mirror case going up: the list has no back links, so the span to the left is
                // found by scanning the row from its head. If it also touches `found`, the walk
                // turns down along its right end.
                REGION_SPAN* before = nullptr;
                for (REGION_SPAN* s = RowHead(region, row); s && s != span; s = s->next)
                    before = s;
                if (!before || !Overlap(before, found)) {
                    span = found;
                    row = nextRow;
                } else {
                    span = before;
                    end = 1;
                }
            }
        }
        // Close: the traced end's x at the last point's y, then the first
        // point again.
        if (pts.empty())
            return;
        const int32_t x = end == 0 ? span->xmin : span->xmax;
        const SPOINT first = pts.front();
        pts.push_back(SPOINT{x, pts.back().y});
        pts.push_back(first);
        for (const SPOINT& p : pts)
            PolyAddPoint(poly, &p);
    }
};

// Finds the next unmarked end from the trace's current row and walks its outline. The row is not
// advanced after a hit, because it may hold further ends, such as those of a hole or of a separate
// figure.
int TraceNext(REGION_TRACE* trace, POLYGON* poly, bool exact)
{
    REGION* region = trace->region;
    if (!region || !region->rows)
        return -1;
    for (; trace->row <= trace->lastRow; ++trace->row) {
        if (trace->row < region->top || trace->row > region->bottom)
            continue;
        for (REGION_SPAN* s = RowHead(region, trace->row); s; s = s->next) {
            for (int end = 0; end < 2; ++end) {
                if (!s->traced[end]) {
                    Walker w{region, exact, {}, 0};
                    w.Walk(trace->row, s, end, poly);
                    return 0;
                }
            }
        }
    }
    return -1;
}

// A nib of `count` rows from `first`, its arrays allocated and zeroed.
int NibAllocate(NIB* nib, int64_t first, int64_t count)
{
    // The old rows go first, so after any failure the nib is empty and not half replaced.
    NibFree(nib);
    if (count <= 0 || count > 0x1000000)
        return memFullErr;
    const long bytes = static_cast<long>(count * static_cast<int64_t>(sizeof(int32_t)));
    if (SAlloc(bytes, &nib->left) != 0)
        return memFullErr;
    if (SAlloc(bytes, &nib->right) != 0) {
        NibFree(nib);
        return memFullErr;
    }
    nib->first = static_cast<int32_t>(first);
    nib->last = static_cast<int32_t>(first + count - 1);
    return 0;
}

int32_t Clamp32(int64_t v)
{
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// NaN becomes 0 and the rest is clamped before the cast, since converting a double outside the
// integer's range is undefined.
int32_t Trunc32(double v)
{
    if (!(v == v))
        return 0;
    return static_cast<int32_t>(std::clamp(v, -2147483648.0, 2147483647.0));
}

// The turned tip's fold: the angle to turn by, and whether width and height
// exchange.
double FoldAngle(double angle, bool& exchange)
{
    const double pi = M_PI;
    double phi = std::fmod(pi / 2 - angle, 2 * pi);
    if (phi < 0)
        phi += 2 * pi;
    exchange = false;
    // A rectangle or an oval looks the same after half a turn, and a quarter turn only exchanges
    // its sides. Removing quarter turns therefore leaves a turn of at most 45 degrees either way.
    // An angle of 0 gives phi = pi/2, folded to 0 without exchange; an angle of pi/2 gives phi = 0
    // with exchange.
    if (phi > pi / 4 && phi < 3 * pi / 4) {
        phi -= pi / 2;
    } else if (phi > 5 * pi / 4 && phi < 7 * pi / 4) {
        phi -= 3 * pi / 2;
    } else if (phi > 3 * pi / 4 && phi < 5 * pi / 4) {
        phi -= pi;
        exchange = true;
    } else {
        exchange = true;
    }
    return phi;
}

// The rows of a turned tip whose vertical half extent is `extent`: B, and
// the sample positions from top to bottom.
int64_t TipRows(double extent, std::vector<double>& ys)
{
    const double topPos = -extent + 0.01, bottomPos = extent;
    // An extent of 5.5 truncates -5.49 to -5 and 5.5 to 5, so B is 10 and eleven samples run from
    // -5.49 to 5.5. The count 2 * half + 1 must match the rows that the callers allocate, as they
    // write one row per sample.
    const int64_t B = std::llabs(static_cast<int64_t>(std::trunc(topPos)) - static_cast<int64_t>(std::trunc(bottomPos)));
    const int64_t half = B / 2;
    ys.clear();
    // A tip that is too flat or too tall leaves the list empty, which the callers test for.
    if (half <= 0 || half > 0x100000)
        return B;
    for (int64_t i = 0; i <= 2 * half; ++i)
        ys.push_back(topPos + (bottomPos - topPos) * static_cast<double>(i) / static_cast<double>(2 * half));
    return B;
}

} // namespace

// ---------------------------------------------------------------------------
// Regions.

REGION::~REGION()
{
    RegionFree(this);
}

// Spans are not freed one by one, as they live inside the blocks; any span pointer held outside is
// dead afterwards. The row range keeps its values, so the null row table is what marks the region
// as unusable.
void RegionFree(REGION* region)
{
    SFree(region->rows);
    region->rows = nullptr;
    RegionBlock* block = static_cast<RegionBlock*>(region->blocks);
    while (block) {
        RegionBlock* link = block->link;
        SFree(block);
        block = link;
    }
    region->blocks = nullptr;
    region->freeSpans = nullptr;
    RectSetEmpty(&region->bounds);
    RectSetEmpty(&region->drawnBounds);
}

// A range with bottom above top, such as 0..-1, succeeds without a row table, and adding spans to
// it then does nothing.
int RegionInit(REGION* region, int top, int bottom)
{
    RegionFree(region);
    region->top = top;
    region->bottom = bottom;
    const int64_t count = int64_t{bottom} - top + 1;
    if (count > 0) {
        // The row heads are not set here, and RegionAddSpan reads them at once, so the table has
        // to come zeroed from SAlloc.
        if (count > 0x4000000
            || SAlloc(static_cast<long>(count * static_cast<int64_t>(sizeof(REGION_SPAN*))), &region->rows) != 0) {
            region->top = 0;
            region->bottom = -1;
            return memFullErr;
        }
    }
    return 0;
}

// Inserts a new record in front of the first span that ends at or after xmin, then absorbs what it
// reaches. Adding 4..9 to 0..5 and 8..12 leaves the single span 0..12. Absorbed records return to
// the free list, so pointers to them must not be kept across a call. Without memory for a record
// the cells are dropped silently.
void RegionAddSpan(REGION* region, int row, int xmin, int xmax)
{
    if (!region->rows || row < region->top || row > region->bottom || xmin > xmax)
        return;
    xmin = std::clamp(xmin, -kRegionCoordinateLimit, kRegionCoordinateLimit);
    xmax = std::clamp(xmax, -kRegionCoordinateLimit, kRegionCoordinateLimit);
    REGION_SPAN** link = &RowHead(region, row);
    while (*link && (*link)->xmax < xmin)
        link = &(*link)->next;
    REGION_SPAN* at = *link;
    // Cells already covered leave the span's flags and the bounds untouched.
    if (at && at->xmin <= xmin && at->xmax >= xmax)
        return;
    REGION_SPAN* span = RegionTakeSpan(region);
    if (!span)
        return;
    span->xmin = xmin;
    span->xmax = xmax;
    // The merged span counts as untraced and undrawn as a whole, even if parts of it had been
    // traced or drawn before.
    span->traced[0] = span->traced[1] = 0;
    span->undrawn = 1;
    span->next = at;
    *link = span;
    // Ends are compared without a margin, so 0..5 and 6..8 stay two spans.
    while (span->next && span->xmax >= span->next->xmin) {
        REGION_SPAN* absorbed = span->next;
        span->xmin = std::min(span->xmin, absorbed->xmin);
        span->xmax = std::max(span->xmax, absorbed->xmax);
        span->next = absorbed->next;
        RegionReturnSpan(region, absorbed);
    }
    SPOINT a{span->xmin, row}, b{span->xmax, row};
    RectUnionPoint(&a, &region->bounds);
    RectUnionPoint(&b, &region->bounds);
}

void RegionBounds(REGION* region, SRECT* out)
{
    RectUnion(&region->drawnBounds, &region->bounds, out);
    if (RectIsEmpty(out))
        return;
    out->ymin = std::max(out->ymin, region->top);
    out->ymax = std::min(out->ymax, region->bottom);
}

void RegionTraceInit(REGION_TRACE* trace, REGION* region)
{
    trace->region = region;
    SRECT r;
    if (!RegionExtent(region, &r)) {
        // An empty region gets a range that ends before it starts, so the first Next call returns
        // -1.
        trace->row = 1;
        trace->lastRow = 0;
        return;
    }
    trace->row = r.ymin;
    trace->lastRow = r.ymax;
}

int RegionTraceNext(REGION_TRACE* trace, POLYGON* poly)
{
    return TraceNext(trace, poly, false);
}

int RegionTraceNext2(REGION_TRACE* trace, POLYGON* poly)
{
    return TraceNext(trace, poly, true);
}

void RegionTraceSpan(REGION* region, int row, REGION_SPAN* span, int end, POLYGON* poly)
{
    Walker w{region, false, {}, 0};
    w.Walk(row, span, end ? 1 : 0, poly);
}

void RegionTraceSpan2(REGION* region, int row, REGION_SPAN* span, int end, POLYGON* poly)
{
    Walker w{region, true, {}, 0};
    w.Walk(row, span, end ? 1 : 0, poly);
}

void RegionTraceReset(REGION* region)
{
    if (!region->rows)
        return;
    // The 64-bit counter still passes `bottom` when that is the largest 32-bit integer.
    for (int64_t row = region->top; row <= region->bottom; ++row)
        for (REGION_SPAN* s = RowHead(region, row); s; s = s->next)
            s->traced[0] = s->traced[1] = 0;
}

// ---------------------------------------------------------------------------
// Nibs.

NIB::~NIB()
{
    NibFree(this);
}

void NibFree(NIB* nib)
{
    SFree(nib->left);
    SFree(nib->right);
    nib->left = nullptr;
    nib->right = nullptr;
    nib->first = 0;
    nib->last = -1;
}

// The half extents are at least 2, and the rows run from -n to n. Each pass fills the row i above
// and the row i below the centre. Width 8 and height 8 give half widths 4, 4, 3, 3, 0 from the
// centre outwards.
int NibCreateOval(NIB* nib, int width, int height)
{
    const int64_t n = height > 3 ? height / 2 : 2;
    const int64_t W = width > 3 ? width / 2 : 2;
    if (int err = NibAllocate(nib, -n, 2 * n + 1))
        return err;
    // 65536 / n rounded to nearest: the share of the half height per row in 16.16 fixed point.
    const int64_t step = ((131072 / n) + 1) / 2;
    int64_t e = 0;
    for (int64_t i = 0; i <= n; ++i, e += step) {
        int64_t f;
        if (e == 0) {
            f = 65536;
        } else if (e > 0xFFFF) {
            // Rounding can bring the last row to 65536 or beyond, which would index past the
            // table. With n = 3 the step is 21845 and the last row stays at 65535, still inside
            // it.
            f = 0;
        } else {
            // The top four bits of the fraction choose the table entry and the low twelve
            // interpolate to the next. The table is scaled to 32768, hence the doubling.
            const int64_t k = e / 4096, r = e % 4096;
            const int64_t hi = std::llround(static_cast<double>(r) / 4096 * ovalTable[k + 1]);
            const int64_t lo = std::llround((1 - static_cast<double>(r) / 4096) * ovalTable[k]);
            f = 2 * (hi + lo);
        }
        const int32_t g = Clamp32((W * f + 0x8000) >> 16);
        nib->left[n + i] = nib->left[n - i] = -g;
        nib->right[n + i] = nib->right[n - i] = g;
    }
    return 0;
}

int NibCreateSlanted(NIB* nib, int width, int height, int slant)
{
    const int64_t H = std::max(height, 4);
    const int64_t s = std::llround(static_cast<double>(slant) * 65536.0 / static_cast<double>(H));
    const int64_t halfRows = H / 2;
    // A large positive slant widens the rows so that neighbours still meet. A slant of 40 over 4
    // rows shifts each row by 10 cells; 40 / 4 + 1 = 11 gives a half width of 5, so the rows -5..5
    // and 5..15 share a cell.
    const int64_t halfWidth = std::max({int64_t{width}, int64_t{4}, slant / H + 1}) / 2;
    if (int err = NibAllocate(nib, -halfRows, 2 * halfRows + 1))
        return err;
    // Starts half a unit up for rounding and half the tip's height back, so that the centre row
    // comes out at offset 0.
    int64_t l = 0x8000 - s * halfRows;
    for (int64_t i = 0; i <= 2 * halfRows; ++i, l += s) {
        nib->left[i] = Clamp32((l >> 16) - halfWidth);
        nib->right[i] = Clamp32((l >> 16) + halfWidth);
    }
    return 0;
}

// Cuts the turned rectangle with one horizontal line per row and keeps the outermost crossings
// with its four edges. Each half side is at least 3.
int NibCreateAngledRect(NIB* nib, double angle, int width, int height)
{
    bool exchange;
    const double phi = FoldAngle(angle, exchange);
    if (exchange)
        std::swap(width, height);
    const double hw = std::max(width / 2, 3), hh = std::max(height / 2, 3);
    const double c = std::cos(phi), s = std::sin(phi);
    std::vector<double> ys;
    const int64_t B = TipRows(hw * std::fabs(s) + hh * std::fabs(c), ys);
    if (B < 2 || ys.empty())
        return NibCreateSlanted(nib, static_cast<int>(hh), static_cast<int>(hw), 0);
    const int64_t half = B / 2;
    if (int err = NibAllocate(nib, -half, 2 * half + 1))
        return err;
    // The corners turned by phi.
    const double cx[4] = {-hw, hw, hw, -hw}, cy[4] = {-hh, -hh, hh, hh};
    double px[4], py[4];
    for (int i = 0; i < 4; ++i) {
        px[i] = cx[i] * c - cy[i] * s;
        py[i] = cx[i] * s + cy[i] * c;
    }
    int32_t prevL = 0, prevR = 0;
    for (size_t row = 0; row < ys.size(); ++row) {
        const double y = ys[row];
        double lo = HUGE_VAL, hi = -HUGE_VAL;
        for (int i = 0; i < 4; ++i) {
            const int j = (i + 1) % 4;
            const double y0 = py[i], y1 = py[j];
            if ((y < std::min(y0, y1)) || (y > std::max(y0, y1)))
                continue;
            double x;
            // A horizontal edge has no single crossing and would divide by zero, so both its
            // corners count.
            if (y1 == y0) {
                lo = std::min({lo, px[i], px[j]});
                hi = std::max({hi, px[i], px[j]});
                continue;
            }
            x = px[i] + (px[j] - px[i]) * (y - y0) / (y1 - y0);
            lo = std::min(lo, x);
            hi = std::max(hi, x);
        }
        // If rounding puts the sample just past a corner, no edge is hit and the row repeats the
        // one before it.
        if (lo <= hi) {
            prevL = Trunc32(lo - 1e-7);
            prevR = Trunc32(hi + 1e-7);
        }
        nib->left[row] = prevL;
        nib->right[row] = prevR;
    }
    return 0;
}

// For each sampled y, solves the turned ellipse's equation as a quadratic in x; its two roots are
// the row's ends. Width and height are at least 6.
int NibCreateAngledOval(NIB* nib, double angle, int width, int height)
{
    bool exchange;
    const double phi = FoldAngle(angle, exchange);
    if (exchange)
        std::swap(width, height);
    const int w = std::max(width, 6), h = std::max(height, 6);
    const double a = w / 2.0, b = h / 2.0;
    const double c = std::cos(phi), s = std::sin(phi);
    std::vector<double> ys;
    const int64_t B = TipRows(std::sqrt(a * a * s * s + b * b * c * c), ys);
    if (B / 2 <= 1 || ys.empty())
        return NibCreateOval(nib, h, w);
    const int64_t half = B / 2;
    if (int err = NibAllocate(nib, -half, 2 * half + 1))
        return err;
    // Points (x, y) with u = x c + y s, v = -x s + y c and u^2/a^2 + v^2/b^2 = 1.
    const double A = c * c / (a * a) + s * s / (b * b);
    int32_t prevL = 0, prevR = 0;
    for (size_t row = 0; row < ys.size(); ++row) {
        const double y = ys[row];
        const double Bq = 2 * y * c * s * (1 / (a * a) - 1 / (b * b));
        const double C = y * y * (s * s / (a * a) + c * c / (b * b)) - 1;
        // Negative when the line misses the ellipse, as rounding can cause at the extreme rows;
        // the previous row's offsets are then used again.
        const double disc = Bq * Bq - 4 * A * C;
        if (disc >= 0) {
            const double root = std::sqrt(disc);
            // Outward by a hair, so that an edge on a whole cell is not lost
            // to rounding of the square root.
            prevL = Trunc32((-Bq - root) / (2 * A) - 1e-7);
            prevR = Trunc32((-Bq + root) / (2 * A) + 1e-7);
        }
        nib->left[row] = prevL;
        nib->right[row] = prevR;
    }
    return 0;
}

// Works row by row on the swept shape's left and right edges, held in 16.16 fixed point. Each edge
// is first the tip's outline at the upper point, then a line parallel to the segment from the
// tip's outermost row, then the tip's outline at the lower point. Either direction of the segment
// gives the same cells, as the points are ordered by y first.
void RegionStrokeNib(REGION* region, NIB* nib, const SPOINT* from, const SPOINT* to)
{
    if (!region->rows || !nib->left || !nib->right || nib->last < nib->first)
        return;
    const SPOINT S = from->y <= to->y ? *from : *to;
    const SPOINT E = from->y <= to->y ? *to : *from;
    const int64_t first = nib->first, last = nib->last;
    auto add = [region](int64_t row, int64_t xmin, int64_t xmax) {
        // Tested before the cast, because a row near the ends of the integer range can leave it
        // once the tip's offset is added.
        if (row < region->top || row > region->bottom)
            return;
        RegionAddSpan(region, static_cast<int>(row), Clamp32(xmin), Clamp32(xmax));
    };
    // No slope exists here, so each tip row simply stretches from one point to the other. Equal
    // points stamp the tip once.
    if (S.y == E.y) {
        const int64_t x0 = std::min(S.x, E.x), x1 = std::max(S.x, E.x);
        for (int64_t i = 0; i <= last - first; ++i)
            add(int64_t{S.y} + first + i, x0 + nib->left[i], x1 + nib->right[i]);
        return;
    }
    const int64_t g = ((int64_t{E.x} - S.x) * 65536) / (int64_t{E.y} - S.y);
    int64_t L = (int64_t{S.x} + nib->left[0]) * 65536;
    int64_t R = (int64_t{S.x} + nib->right[0]) * 65536;
    int64_t hL = 0, hR = 0;
    const int64_t y0 = int64_t{S.y} + first, y1 = int64_t{E.y} + last;
    const int64_t startEnd = int64_t{S.y} + last, endStart = int64_t{E.y} + first;
    for (int64_t y = y0; y <= y1; ++y) {
        // Rows between both tips and outside the region only move the edges.
        if (y > startEnd && y < endStart && (y < region->top || y > region->bottom)) {
            // Jumps to the region's first row or to the lower tip, whichever comes first, moving
            // the edges by the slope times the rows skipped. This keeps a long segment far above
            // the region from costing one step per row.
            const int64_t target = y < region->top ? std::min<int64_t>(region->top, endStart) : endStart;
            if (target > y) {
                L += g * (target - y);
                R += g * (target - y);
                y = target - 1;
                continue;
            }
        }
        if (y > region->bottom)
            break;   // rows only grow from here
        const int64_t j = y - y0;
        if (y <= startEnd) {
            const int64_t l = (int64_t{S.x} + nib->left[j]) * 65536, r = (int64_t{S.x} + nib->right[j]) * 65536;
            // L has already moved with the slope, so the tip's row wins only where it sticks out
            // beyond the sweep of the rows above it. hL remembers the last row that did.
            if (l < L) {
                L = l;
                hL = j;
            }
            if (r > R) {
                R = r;
                hR = j;
            }
        }
        if (y >= endStart) {
            const int64_t k = y - endStart;
            const int64_t l = (int64_t{E.x} + nib->left[k]) * 65536, r = (int64_t{E.x} + nib->right[k]) * 65536;
            // Above row hL of the lower tip the swept edge still lies outside and is kept; from
            // that row on the tip's own outline ends the shape. Left offsets -1, -2, -1 moved
            // straight down from y 0 to y 10 give hL = 1: rows 0 to 10 keep -2 and row 11 closes
            // with -1.
            if (!(k < hL && l >= L))
                L = l;
            if (!(k < hR && r <= R))
                R = r;
        }
        // Rounds both edges to the nearest cell, and only then moves them on to the next row.
        add(y, (L + 0x8000) >> 16, (R + 0x8000) >> 16);
        L += g;
        R += g;
    }
}
