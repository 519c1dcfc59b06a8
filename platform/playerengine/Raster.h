// The player engine's scan-line rasteriser: edges that carry a colour on
// each side (REdge), colour records with their shaders (RColor), and the
// compound sweep (CRaster) that paints them into a bit buffer.
//
// Units and conventions:
//  - Edge coordinates are sub-pixels: buffer pixels times the sub-pixel
//    factor (4 with antialiasing, 1 without), 32-bit signed, with (0, 0) at
//    the buffer's top left corner. The y axis points down.
//  - Coverage. With factor 4 each pixel row is swept as four sub-scanlines
//    (sampled at their middles, y + 0.5 sub-pixels), and along each the
//    covered part of every pixel is measured exactly in x (to 1/256 pixel).
//    With factor 1 a pixel is painted exactly when its centre is inside.
//  - Fill rules of an edge: 0, even-odd per colour on both sides (crossing
//    the edge toggles both colours); 1, one colour, even-odd; 2, one
//    colour, nonzero by direction (winding += dir on crossing).
//  - Orders: 64-bit, the paint depth in the high 32 bits and the colour's
//    own key in the low 32. Where several colours are inside at once they
//    are stacked by order, highest on top: the topmost opaque one hides
//    the rest and transparent ones are composited OVER it (premultiplied).
//  - Clip colours (kind 3) paint nothing. A colour whose clip parent is a
//    clip colour shows only where every mask of its chain is inside. A
//    mask is one clip colour, or several that follow one another in the
//    chain, each but the last joined to its parent (clipJoinsParent): such
//    a mask is inside wherever any of its colours is, so the shapes of one
//    mask add up and overlapping ones do not cancel. A chain ends at null
//    or at clipChainEnd (the value 1).
//  - Blend layers: a colour may carry a blend stack. Colours sharing a
//    level (same begin depth) are painted into a layer of their own, and
//    the layer is composited onto what lies below it with the level's
//    mode: OVER for layer (2) and the modes 0 and 1 when nested, multiply,
//    screen, lighten, darken, difference, add, overlay and hard light as
//    pixman does them, alpha as IN_REVERSE and erase as OUT_REVERSE (both
//    act on the enclosing layer; at the outermost level, where there is
//    no layer to act on, they paint nothing), subtract and invert our own.
//  - Pixels are premultiplied ARGB32 (see BitBuffer.h). Shaders are
//    evaluated at pixel centres.
//  - Threads. The pieces of a long list of edges are built and sorted on
//    several threads at once, and a large sweep runs in bands of rows on
//    them (maxSweepThreads), helper threads kept from one paint to the
//    next; each row comes out as one thread would paint it. Colours and
//    bitmaps are only read while a paint runs (a colour's slot is given on
//    the calling thread, as its edges are added).
#pragma once

#include <cstdint>
#include <memory>

#include "playerengine/Geometry.h"

class CBitBuffer;
class CRaster;
struct SBitmapCore;
struct RasterPaint;

// A gradient's colour ramp. Ratios run 0..255 along the gradient: for
// linear gradients x = ratio * 128 - 16384 in gradient space (the square
// -16384..16384), for radial ones the radius ratio * 64.
struct GradColorRamp {
    enum { maxEntries = 16 };
    enum : uint8_t { spreadPad = 0, spreadReflect = 1, spreadRepeat = 2 };

    int16_t focal;        // radial: the focal point's x as 8.8 of the radius (-256..256)
    uint8_t spread;       // spreadPad, spreadReflect or spreadRepeat
    uint8_t count;        // entries in use, at most maxEntries
    uint8_t ratio[maxEntries];
    SRGB color[maxEntries];   // straight (not premultiplied) ARGB
};

// The colour of a ramp at an integer position 0..255: red, green, blue and
// alpha interpolated linearly between the entries around it (the first
// entry's colour before it, the last one's after it). Straight ARGB.
SRGB GradRampColor(const GradColorRamp* ramp, int position);

// Blend modes of a blend level.
enum : uint8_t {
    blendNormal = 0,
    blendNormal1 = 1,
    blendLayer = 2,
    blendMultiply = 3,
    blendScreen = 4,
    blendLighten = 5,
    blendDarken = 6,
    blendDifference = 7,
    blendAdd = 8,
    blendSubtract = 9,
    blendInvert = 10,
    blendAlpha = 11,
    blendErase = 12,
    blendOverlay = 13,
    blendHardLight = 14,
};

// One level's record: the colour transform in force when the level opened,
// and a buffer owned by the record (freed with it when present).
struct BlendRecord {
    ColorTransform cxform;
    void* buffer;
};

// The stack of open blend levels. All zero when empty. Depths are 32-bit so
// that they never wrap between clears; the begin depth names a level (two
// colours lie in one layer when their levels' begin depths are equal).
struct BlendStack {
    enum { maxLevels = 24 };

    uint8_t count;                  // levels open
    uint8_t spare;                  // copied along with the count
    int32_t lastDepth[maxLevels];   // the last paint depth drawn at each level
    int32_t beginDepth[maxLevels];  // the paint depth at which each level opened
    uint8_t mode[maxLevels];
    BlendRecord* record[maxLevels]; // owned
};

struct RColor;

// The end of a clip chain.
inline RColor* ClipChainEnd() { return reinterpret_cast<RColor*>(uintptr_t{1}); }
inline bool ClipChainHasMore(const RColor* c) { return c != nullptr && c != ClipChainEnd(); }

// An edge: a quadratic curve (or a line) with its top anchor first.
struct REdge {
    REdge* next;
    RColor* color1;       // left colour (rules 1 and 2: the only one)
    RColor* color2;       // right colour (rule 0), or null
    int32_t x0, y0;       // top anchor (y0 <= y1)
    int32_t cx, cy;       // control point
    int32_t x1, y1;       // bottom anchor
    uint8_t isLine;       // near its chord (the control point still counts where it is off the middle)
    uint8_t fillRule;     // 0, 1 or 2 (above)
    int8_t dir;           // 1 when the curve ran downward, -1 when its anchors were swapped
    uint8_t reserved;
    int32_t strokeWidth;  // sub-pixels, of the stroke that made it (0 for fills)
};

// A colour record. The owner fills the public fields after SetUp and calls
// BuildCache; the raster reads them during PaintBits.
struct RColor {
    enum : uint8_t { kindSolid = 0, kindBitmap = 1, kindGradient = 2, kindClip = 3 };
    // Fill type bits of bitmaps and gradients.
    enum : uint8_t {
        fillGradientBit = 0x10,
        fillRadial = 0x02,         // with the gradient bit: radial (0x12), focal when the ramp's focal is not 0
        fillBitmapBit = 0x40,
        fillBitmapClipped = 0x01,  // with the bitmap bit: edge pixels extend outwards instead of repeating
        fillBitmapNoSmooth = 0x02, // with the bitmap bit: nearest pixel even in high quality
    };

    RColor* nextColor;     // the owner's list of colours
    uint64_t order;
    RColor* clipParent;    // null, a clip colour, or ClipChainEnd()
    SRGB rgb;              // the colour as given (after the colour transform)
    RColor* nextHash;      // the owner's hash bucket
    uint8_t options;       // the fill's option byte
    uint8_t transparent;   // not known to be opaque everywhere
    uint8_t kind;
    uint8_t clipJoinsParent; // clip colours: one mask with its clip parent (above)
    uint16_t blue, green, red, alpha;   // solid: premultiplied components
    int32_t pattern;       // 0 normal, 2 selection hatch, 3 highlight
    BlendStack* blend;     // a private copy, or null; owned by whoever made the colour

    // Bitmaps and gradients.
    uint8_t fillType;
    SBitmapCore* bitmap;
    MATRIX fillMatrix;     // bitmap pixels, or gradient space, to document units
    // Bitmaps: buffer pixels to bitmap pixels (16.16). Gradients: buffer
    // pixels times 256 to gradient space times 256 (so the translation keeps
    // sub-unit precision).
    MATRIX invMatrix;
    ColorTransform cxform; // bitmaps: applied to every pixel
    GradColorRamp ramp;

    // The raster's own.
    CRaster* raster;
    uint32_t* cache;       // gradients: 256 premultiplied ramp entries
    uint32_t paintSerial;  // the paint that last gave the colour a slot
    int32_t slot;

    // Clears the record and ties it to a raster.
    void SetUp(CRaster* r);
    // Prepares what painting needs (the gradient ramp); false when memory
    // runs out, the colour then paints nothing.
    bool BuildCache();
    void FreeCache();
};

// The compound scan-line rasteriser over one bit buffer.
class CRaster
{
public:
    // The sub-pixel factor: 4 or 1 (set by Attach).
    int32_t subPixelFactor = 1;
    // Composite over the pixels already in the buffer; when 0, PaintBits
    // first fills the clip rectangle with the background colour.
    uint8_t keepExistingPixels = 0;
    // 2: bitmaps are sampled bilinearly (unless their fill type says no
    // smoothing); 1: nearest pixel.
    uint8_t quality = 1;
    uint8_t antialias = 0;
    // Device position of the buffer's top left corner (aligns the
    // selection hatch to the device).
    SPOINT origin{0, 0};
    // Paints every span through the plain per-pixel path: the reference
    // beside the fast paths, for tests.
    uint8_t plainSweep = 0;
    // Threads a large paint may run on (building and sorting its pieces,
    // sweeping bands of rows): 0 as many as there are processors (up to 8),
    // 1 the calling thread alone.
    int maxSweepThreads = 0;
    // Whether a large paint hands its work to helper threads kept from one
    // paint to the next (on by default) or starts threads of its own for
    // each; for comparisons, not to be changed while another thread paints.
    static void SetKeepsHelperThreads(bool on);
    static bool KeepsHelperThreads();
    // Whether a sweep keeps the pieces running straight down left of the
    // clip (where their crossings all fall on its left side) as what they
    // add up to for each colour, and leaves out those right of it (on by
    // default), or walks each of them at every sub-scanline; for
    // comparisons, as above. The plain sweep walks them.
    static void SetFoldsPiecesLeftOfClip(bool on);
    static bool FoldsPiecesLeftOfClip();
    // Whether a sub-scanline where every piece runs straight down, and
    // where pieces only join or leave, walks only the stretch they change
    // (on by default), or walks every crossing; for comparisons, as above.
    // The plain sweep, and a sweep of colours with clip chains, walk every
    // crossing.
    static void SetRewalksChangedStretch(bool on);
    static bool RewalksChangedStretch();
    // Whether, where changed stretches are walked alone and most colours
    // are opaque, a sub-scanline where only shapes join, each of a colour
    // of its own with two pieces (a box's two sides), paintable and without
    // clip chain, takes the last sub-scanline's intervals with each shape's
    // colour added between its two crossings (on by default), or walks the
    // stretch; for comparisons, as above.
    static void SetAddsJoiningShapes(bool on);
    static bool AddsJoiningShapes();
    // Whether, where joining shapes are added so, a sub-scanline where
    // only such a shape leaves walks only the stretch where its colour
    // showed, and nothing where it showed nowhere (on by default), or all
    // between its two crossings; for comparisons, as above.
    static void SetWalksWhereLeavingShapesShowed(bool on);
    static bool WalksWhereLeavingShapesShowed();
    // Whether a row whose sub-scanlines are not all alike works out its
    // spans once for each group of alike sub-scanlines that follow one
    // another (on by default), or once for each sub-scanline; for
    // comparisons, as above. The plain sweep works out each.
    static void SetBuildsAlikeSubScanlinesOnce(bool on);
    static bool BuildsAlikeSubScanlinesOnce();
    // Whether a sweep making a new stack of plain solid colours starts its
    // pixel from the colours at its bottom that it shares with the stack
    // made before it (on by default), or works it out over every colour;
    // for comparisons, as above. The plain sweep works out each.
    static void SetSharesStackFloors(bool on);
    static bool SharesStackFloors();
    // Whether a sweep where most colours are transparent notes, as each set
    // of colours inside is made from the one before it, that every colour
    // in it shows (each transparent, without a clip chain), and makes its
    // stack from it at once (on by default); or looks through each set's
    // colours for those that show; for comparisons, as above. The plain
    // sweep looks through each.
    static void SetKnowsWholeSets(bool on);
    static bool KnowsWholeSets();
    // Whether a row whose sub-scanlines are those of the row before writes
    // its pixels as the plain solid spans and pixels the row before wrote
    // (on by default), or works them out again; for comparisons, as above.
    // The plain sweep works out each.
    static void SetRepeatsRowSteps(bool on);
    static bool RepeatsRowSteps();
    // Whether, where rows repeat the steps of a row before, a row whose
    // sub-scanlines differ from those the steps were noted for only within
    // a stretch works out that stretch alone and writes the noted steps
    // outside it (on by default), or works out the whole row; for
    // comparisons, as above. Off where rows do not repeat steps.
    static void SetRebuildsChangedStretchOfRows(bool on);
    static bool RebuildsChangedStretchOfRows();
    // Whether opaque spans of a plain solid colour, long ones, are written
    // by the C library's wide fill (on by default), or pixel by pixel; for
    // comparisons, as above. The plain sweep writes them pixel by pixel.
    static void SetWidelyFillsSpans(bool on);
    static bool WidelyFillsSpans();
    // Whether a paint's tables (the sort's counts by sub-scanline, and a
    // renderer's colour buckets) are kept for the next paint when it ends,
    // up to a bound, and taken up again cleared (on by default), or made
    // anew for each paint and freed; for comparisons, as above.
    static void SetKeepsTablesBetweenPaints(bool on);
    static bool KeepsTablesBetweenPaints();

    CRaster();
    ~CRaster();
    CRaster(const CRaster&) = delete;
    CRaster& operator=(const CRaster&) = delete;

    // Paints into `bits` within `clip` (buffer pixels; null: the whole
    // buffer), clipped to the buffer. factor 4 or 1 (anything else: 1).
    void Attach(CBitBuffer* bits, const SRECT* clip, int factor);
    // Starts collecting edges for a paint (drops any collected).
    void BeginPaint();
    // Adds a list of edges (linked through next). Colours are read when the
    // edges are added and again while painting: they must live until
    // PaintBits returns.
    void AddEdges(REdge* edges);
    // Paints the collected edges and forgets them.
    void PaintBits();
    // Fills the clip rectangle with the colour now (straight ARGB, stored
    // premultiplied) and makes it the background of later paints.
    void FillBackground(SRGB color);

    CBitBuffer* Bits() const { return bits_; }
    // The clip rectangle in buffer pixels (empty when nothing is attached).
    const SRECT& ClipRect() const { return clip_; }
    // Edges collected since BeginPaint, as straight pieces (for tests).
    int PieceCount() const;

private:
    friend struct RasterPaint;
    CBitBuffer* bits_ = nullptr;
    SRECT clip_{0, 0, 0, 0};
    uint32_t background_ = 0;
    uint32_t paintSerial_ = 0;
    std::unique_ptr<RasterPaint> paint_;
};
