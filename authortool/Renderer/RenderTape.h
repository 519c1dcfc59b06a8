// A tape: what one drawing gave the scan-line renderer (CRender::BeginTape
// to EndTape), kept so that the same drawing under the same transforms,
// clip and colour transform can be given again (CRender::PlayTape) without
// walking its geometry: the colours it asked for, each at its paint depth
// above the depth the drawing started at, and the edges it made, in order,
// each naming its colours by their place among those records.
#pragma once

#include <cstdint>
#include <vector>

#include "Geometry/ShapeStyle.h"
#include "playerengine/Geometry.h"

struct RenderTape
{
    // A colour's place among the tape's colours.
    using ColorIndex = uint32_t;
    static constexpr ColorIndex kNoColor = 0xffffffffu;
    // The most a tape holds; a larger drawing leaves its tape broken. Both
    // only cost their room: an edge 40 bytes, about 170 MB at the most (no
    // more than the drawing's own edges take in the renderer), a colour 16
    // bytes, about 70 MB at the most.
    static constexpr size_t kMaxColors = size_t{1} << 22;
    static constexpr size_t kMaxEdges = size_t{1} << 22;

    struct Color {
        // A solid fill is these four fields (the rest of a solid fill is
        // never read); any other is fills[fill].
        SRGB color;
        uint8_t style;
        uint8_t auxKind;
        int16_t auxValue;
        int32_t fill;    // -1 for a solid fill
        int32_t depth;   // above the start depth
    };
    struct Edge {
        int32_t x0, y0, cx, cy, x1, y1;
        int32_t strokeWidth;
        ColorIndex color1, color2;   // kNoColor for none
        uint8_t isLine;
        uint8_t fillRule;
        int8_t dir;
    };

    std::vector<Color> colors;
    std::vector<SHAPE_FILL> fills;
    std::vector<Edge> edges;
    // Busy-indicator steps the drawing took.
    uint32_t spins = 0;
    // At the end: the paint depth above the start and the renderer's
    // current path.
    int32_t depth = 0;
    SPOINT pen{0, 0};
    ColorIndex color1 = kNoColor, color2 = kNoColor;
    int32_t fillRule = 0;
    bool pathActive = false;
    int32_t strokeMode = 0;
    int32_t strokeWidth = 0;
    bool strokeStarted = false;
    uint8_t lineFlags = 0;
    uint16_t miterLimit = 0;

    // Empties the records, keeping their storage.
    void Clear()
    {
        colors.clear();
        fills.clear();
        edges.clear();
        spins = 0;
        depth = 0;
    }
};

// What each colour of a tape reaches: the bounds (sub-pixels) of the edges
// it lies on, control points included, and whether those edges close: at
// every height as many of their ends arrive as leave (by the winding the
// raster counts) and an even number lie (by the crossings it counts).
// Every sub-scanline then crosses the colour's edges an even number of
// times, their windings adding to none: wholly left of an area, the colour
// turns nothing on there. Wholly right of it, above or below it, a
// colour never shows there, closed or not. Colours sharing an edge go
// together: an edge is given for all of its colours or for none.
struct RenderTapeReach
{
    struct Reach {
        int32_t xmin = 0, xmax = 0, ymin = 0, ymax = 0;
        bool edged = false;    // the raster reads it on an edge at all
        bool closed = true;
        int32_t group = -1;    // the colours sharing edges with it, and itself
    };
    std::vector<Reach> colors;   // as the tape's colours
    // Each edge's group (as its first colour's), -1 for an edge the raster
    // leaves out (no colour).
    std::vector<int32_t> edgeGroups;
    int32_t groups = 0;

    static RenderTapeReach Of(const RenderTape& tape);
    // Whether colour `index` may show in `clip` (pixels, `factor` sub-pixels
    // to the pixel) or turn on something that does.
    bool Reaches(size_t index, const SRECT& clip, int32_t factor) const;
};

// A call record: what one drawing asked of the renderer (CRender::BeginCalls
// to EndCalls) before any transform, in document units: each fill and stroke
// call with its points, styles and the paint depth (above the depth the
// drawing started at) it came at. Asked again (CRender::PlayCalls) under
// other transforms, the calls make what the drawing makes there: everything
// that depends on the matrices (the device points, stroke widths and joins,
// curve splits, culling at the clip, colours under the colour transform)
// is worked out again by the renderer.
struct RenderCalls
{
    // The most calls a record holds; a larger drawing leaves it broken.
    static constexpr size_t kMaxCalls = size_t{1} << 16;

    enum Op : uint8_t {
        kBeginFill,     // left, right (fills or -1), a = start, rule
        kMoveTo,        // a
        kFillLine,      // a = anchor
        kFillCurve,     // a = control, b = anchor
        kBeginStroke,   // left = the line, a = start, joined
        kStrokeLine,    // a = anchor, joined
        kStrokeCurve,   // a = control, b = anchor, joined
        kEndStroke,     // joined
    };
    struct Call {
        SPOINT a{0, 0}, b{0, 0};
        int32_t depth = 0;
        int32_t left = -1, right = -1;
        int32_t rule = 0;
        uint8_t op = kMoveTo;
        uint8_t joined = 0;
        uint8_t hasStart = 0;
    };

    std::vector<Call> calls;
    std::vector<SHAPE_FILL> fills;
    std::vector<SHAPE_LINE> lines;
    // The paint depth above the start at the end.
    int32_t depth = 0;

    // Empties the records, keeping their storage.
    void Clear()
    {
        calls.clear();
        fills.clear();
        lines.clear();
        depth = 0;
    }
};
