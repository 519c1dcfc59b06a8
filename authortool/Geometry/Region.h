// Brush regions and nibs.
//
// A REGION is the brush's own raster: for every row of a fixed range a
// sorted list of disjoint horizontal spans of covered cells (both ends
// inclusive; spans never share a cell but may cover adjacent cells). A NIB is
// the brush tip: for every tip row the left and right offsets of its cells
// from the tip's centre. RegionStrokeNib adds the cells a nib covers while
// its centre moves along a segment; the region is then traced into closed
// polygons: RegionTraceNext through the span ends with light smoothing (the
// brush fits curves to them), RegionTraceNext2 as exact staircases along the
// cell boundaries (the lasso).
//
// Coordinates are integers in the raster's own units. Span records come
// from blocks of 64 and are recycled through a free list; every block goes
// with the region.
#pragma once

#include "Geometry/Path.h"

#include <cstdint>

struct REGION_SPAN {
    REGION_SPAN* next;   // the next span of the row, to the right
    int32_t xmin;        // first cell
    int32_t xmax;        // last cell
    uint8_t traced[2];   // the left (0) and right (1) end passed by a trace
    uint8_t undrawn;     // set when filled, cleared by the drawing code
};

struct REGION {
    REGION_SPAN** rows = nullptr;      // span list of each row, top to bottom
    int32_t top = 0;
    int32_t bottom = 0;
    REGION_SPAN* freeSpans = nullptr;
    void* blocks = nullptr;            // blocks of 64 span records, linked
    SRECT bounds = {0, 0, 0, 0};       // spans added since the last drawing (empty: none)
    SRECT drawnBounds = {0, 0, 0, 0};  // spans already drawn

    REGION() = default;
    ~REGION();
    REGION(const REGION&) = delete;
    REGION& operator=(const REGION&) = delete;
};

struct REGION_TRACE {
    REGION* region;
    int32_t row;       // where the scan for an untraced end resumes
    int32_t lastRow;
};

struct NIB {
    int32_t* left = nullptr;    // one entry per tip row, from row `first`
    int32_t* right = nullptr;
    int32_t first = 0;          // offsets of the top and bottom rows from the centre
    int32_t last = -1;

    NIB() = default;
    ~NIB();
    NIB(const NIB&) = delete;
    NIB& operator=(const NIB&) = delete;
};

// The quarter circle: entry k is floor(32768 * sqrt(1 - (k / 16)^2)).
extern const uint16_t ovalTable[17];

// Cells lie within -kRegionCoordinateLimit..kRegionCoordinateLimit: span
// ends beyond it are clamped as they enter, so that no span end is the
// smallest integer (which marks an empty rectangle in the bounds) and the
// sums of the trace stay in range.
constexpr int32_t kRegionCoordinateLimit = 0x3FFFFFFF;

// Frees the row table and every block; the region is empty again.
void RegionFree(REGION* region);
// Rows top to bottom, no spans, both bounds empty. 0 or memFullErr.
int RegionInit(REGION* region, int top, int bottom);
// Adds the cells xmin..xmax of the row (clamped to the limit above); spans
// that share a cell with them merge. Rows outside the region and reversed
// spans are ignored.
void RegionAddSpan(REGION* region, int row, int xmin, int xmax);
// The bounds of every span, drawn or not, with the rows clamped to the region.
void RegionBounds(REGION* region, SRECT* out);

// Tracing. Each call of a Next function adds one closed outline to the
// polygon and returns 0, or returns -1 when no untraced span end is left.
void RegionTraceInit(REGION_TRACE* trace, REGION* region);
int RegionTraceNext(REGION_TRACE* trace, POLYGON* poly);
int RegionTraceNext2(REGION_TRACE* trace, POLYGON* poly);
// One outline from an end (0 left, 1 right) of a span of the row.
void RegionTraceSpan(REGION* region, int row, REGION_SPAN* span, int end, POLYGON* poly);
void RegionTraceSpan2(REGION* region, int row, REGION_SPAN* span, int end, POLYGON* poly);
// Clears every traced flag so that the region can be traced again.
void RegionTraceReset(REGION* region);

// Tips; each replaces the nib's previous rows. 0 or memFullErr.
int NibCreateOval(NIB* nib, int width, int height);
int NibCreateAngledOval(NIB* nib, double angle, int width, int height);
int NibCreateAngledRect(NIB* nib, double angle, int width, int height);
int NibCreateSlanted(NIB* nib, int width, int height, int slant);
void NibFree(NIB* nib);

// Adds the cells the nib covers while its centre moves from `from` to `to`.
void RegionStrokeNib(REGION* region, NIB* nib, const SPOINT* from, const SPOINT* to);
