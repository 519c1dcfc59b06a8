// Glyph outlines: the shape of one character in one text style, streamed as
// quadratic curves into one sink: a renderer (filled with the context's
// fill), a shape (merged edges), a consumer object, or a path. Engine
// outlines are kept in a ring of 1024 command lists; aliased small text is
// traced from the engine's hinted 1-bit image and kept per size.
//
// Units: incoming points are outline units (2048 to the em) in 16.16 fixed
// point, y down. The context's matrix maps whole outline units to the
// output space of the shape and consumer sinks; the renderer takes whole
// outline units through its own transform.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "Geometry/Path.h"
#include "Geometry/ShapeStyle.h"
#include "Renderer/Draw.h"
#include "fontaro/Fontaro.h"
#include "playerengine/Geometry.h"

class CGlyphOutline;
class CTextStyle;
class GlyphOutlineContext;

// One command of a cached outline.
struct TXGlyphCommand
{
    enum Kind : int32_t { kHead = 0, kMove = 1, kCurve = 2, kClose = 3 };
    TXGlyphCommand* next = nullptr;
    int32_t kind = kHead;
    SPOINT point{0, 0};
    CURVE curve{};

    // Replays a list into the context.
    static void Run(const TXGlyphCommand* list, GlyphOutlineContext& context);
    static void Free(TXGlyphCommand* list);
};

// The text code's outline context (the drawing context's OutlineContext):
// SetStyle resolves the style's font, GetOutline delivers a character.
class GlyphOutlineContext : public OutlineContext
{
public:
    GlyphOutlineContext();
    ~GlyphOutlineContext() override;

    // The drawing context's style of a chunk: the text code's own style
    // (DrawTextStyle::textStyle), and the renderer's fill in its colour.
    void SetStyle(const DrawTextStyle* style) override;
    // Resolves the font of a text style (its real font name, chained or
    // substitute; generic fonts with faux styles move to real siblings).
    void SetStyle(const CTextStyle* style);
    void SetSmallText(bool on, int32_t size) override { SetSmallTextFlag(on, size); }
    // Sets the flag and, unless -1, the size; returns the previous flag.
    bool SetSmallTextFlag(bool on, int64_t size);
    // `code` is a UTF-16 character.
    bool GetOutline(unsigned short code, bool applyFauxStyles) override;
    bool GetFontaroOutline(uint16_t code, bool applyFauxStyles);
    // A glyph of the resolved font by its index in the font.
    bool GetFontGlyphOutline(uint32_t glyph, bool applyFauxStyles) override;
    bool GetHintedTTOutline(uint16_t code);
    // One curve in 16.16 outline units.
    void AddCurve(const CURVE* curve);

    // Replay helpers (TXGlyphCommand::Run).
    void MoveTo(const SPOINT& point);
    void ClosePath();

    bool vertical = false;
    bool smallText = false;
    int64_t smallTextSize = -1;
    SHAPE_FILL fill{};
    uint16_t edgeFill = 0;            // fill index given to edges merged into the shape sink
    CGlyphOutline* consumer = nullptr;
    PATH path;                        // the path sink
    bool usePath = false;
    SPOINT current{0, 0};
    SPOINT contourStart{0, 0};
    MATRIX fauxMatrix{fixed1, 0, 0, fixed1, 0, 0};
    SRECT verticalBounds{rectEmptyValue, rectEmptyValue, rectEmptyValue, rectEmptyValue};
    fontaro::FontRef font;
    uint32_t fontKey = 0;
    bool fauxBold = false;
    bool fauxItalic = false;

private:
    bool EngineOutline(uint32_t code, bool byGlyph, bool applyFauxStyles);
    void BeginRendererFill(const SPOINT& point);
    void Append(TXGlyphCommand* command);
    TXGlyphCommand* m_head = nullptr;
    TXGlyphCommand* m_tail = nullptr;
    bool m_fillBegun = false;
};

// The outline consumer base: curves arrive mapped by the context's matrix.
class CGlyphOutline
{
public:
    CGlyphOutline();
    virtual ~CGlyphOutline();
    CGlyphOutline(const CGlyphOutline&) = delete;
    CGlyphOutline& operator=(const CGlyphOutline&) = delete;

    virtual void AddCurve(CURVE*) {}
    virtual void Close() {}

    // Prepares for the style at 2048 units per em (aliased text: 4 below
    // 80 twips, else whole points); returns whether the style is vertical.
    bool SetStyle(const CTextStyle* style);
    // False when an exception occurs.
    bool GetOutline(uint16_t code);

    GlyphOutlineContext context;
    bool registered = false;
    bool applyFauxStyles = true;
    // When set, the font's glyph of that index is given instead of the
    // code's (a form the text's layout chose).
    uint32_t fontGlyph = 0;
};

// A point test: crossings of a ray and nearness within a tolerance.
class CHitTestGlyph : public CGlyphOutline
{
public:
    bool HitTest(uint16_t code, const SPOINT& point, SCOORD tolerance);
    void AddCurve(CURVE* curve) override;
    bool Hit() const { return near || crossings != 0; }

    bool near = false;
    int crossings = 0;
    SPOINT point{0, 0};
    SCOORD tolerance = 0;
};

// The outline against a path: 1 outside, 2 inside, 3 crossing or both.
class CCompareGlyph : public CGlyphOutline
{
public:
    int ComparePath(uint16_t code, PATH* path, const MATRIX* matrix);
    void AddCurve(CURVE* curve) override;

    PATH* path = nullptr;
    MATRIX matrix{fixed1, 0, 0, fixed1, 0, 0};
    int inside = 0;
    int outside = 0;
    int result = 0;
};

// The tight bounds of the outline.
class CGlyphBounds : public CGlyphOutline
{
public:
    bool GetBounds(uint16_t code, SRECT* rect);
    void AddCurve(CURVE* curve) override;

    SRECT bounds{rectEmptyValue, rectEmptyValue, rectEmptyValue, rectEmptyValue};
};

// The engine outline cache (1024 slots): its filled count, for tests.
int GlyphOutlineCacheCount();
// Traced small-text outlines kept in a bucket (at most 51 a bucket).
int OptimizedGlyphCacheBucketCount(uint16_t code);

// A traced bitmap: closed loops of pixel corners, in pixels, y down.
struct TracedGlyph
{
    std::vector<std::vector<SPOINT>> loops;
};
// A 1-bit image traced by the bitmap tracer (threshold 100, minimum area
// 1, no fitting): the boundary of the set pixels as closed loops (outer
// loops clockwise on screen, holes the other way), straight runs joined.
// `rows` of `rowBytes`, most significant bit first.
TracedGlyph TraceOneBitImage(const uint8_t* pixels, int width, int height, int rowBytes);

// Installs GlyphOutlineContext as the drawing context's outline factory.
void InstallGlyphOutlines();
