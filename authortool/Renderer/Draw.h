// The drawing context: what every document object, tool overlay, handle and
// preview draws through. It holds the view transforms, the drawing area,
// the colour transform and the display modes, and routes geometry to the
// scan-line renderer when it has one; contexts without a renderer collect
// geometry instead, by overriding the virtual operations.
//
// Units:
//  - Geometry is in twips in the space of the object being drawn.
//  - viewMatrix maps twips to device pixels, viewMatrix4 to device pixels
//    times 4 (the renderer's sub-pixels with antialiasing). lineMatrix is
//    the view matrix at the last Concat: geometry transforms applied since
//    (ConcatGeom) leave stroke widths alone.
//  - deviceBounds is the drawing area in device pixels; clipRect is the
//    same area in twips (the document bounds, used for culling);
//    dirtyBounds the twips area painted at once by contour fills and
//    handles (empty: every field 0x80000000).
//
// Display flags, four bytes (drawFlags holds the first two):
//  - first byte: 0x02 fills shown (clear in outline view); 0x08 only what
//    the current edit changed; 0x10 black-and-white; 0x40 only the fills
//    of selected contours; 0x04 and 0x80 belong to object drawing code.
//  - second byte: 0x04 the view's draw mode is above 2; 0x08 show selected
//    parts as selected; 0x10 show everything as selected.
//  - third byte (drawFlags3): 0x20 a clip is being defined.
//  - fourth byte (drawFlags4): 0x02 belongs to object drawing code.
// drawFlags2 is the object tree's own flags byte (group output, draw
// everything, no selection marks).
//
// Nested transforms are bracketed with Save and Restore, geometry
// transforms with ConcatGeom and RemoveGeom; a clip runs DefineClip (the
// mask), BeginClip (the clipped content), EndClip.
#pragma once

#include <cstdint>
#include <vector>

#include "Geometry/ShapeStyle.h"
#include "mivrel/String.h"
#include "playerengine/Geometry.h"

class CBitBuffer;
class CPicObj;
class DrawEdgeCache;
class CRender;
class CTextStyle;
class OutlineContext;
struct PATH;
struct SBitmap;
struct SHAPE;
struct SHAPE_CONTOUR;

namespace nubraui::drawbot {
class Drawbot;
}

// The handle figures of DrawHandle2 (1 to 7; other values draw nothing).
enum HandleStyle : int {
    kHandleTriangleDown = 1,
    kHandleCornerArrow = 2,
    kHandleArrowRight = 3,
    kHandleTriangleUp = 4,
    kHandleArrowDown = 5,
    kHandleShearVertical = 6,
    kHandleShearHorizontal = 7,
};

// What Save copies out of a context and Restore puts back.
struct CDrawState
{
    enum : uint8_t {
        kChangedOnly = 0x01,       // first display byte 0x08
        kShowSelected = 0x02,      // second display byte 0x08
        kShowAllSelected = 0x04,   // second display byte 0x10
        kObjectBit = 0x08,         // first display byte 0x80
        kGeometry = 0x10,          // the geometry flag
    };

    MATRIX viewMatrix;
    MATRIX viewMatrix4;
    MATRIX lineMatrix;
    MATRIX geomMatrix;
    ColorTransform colorTransform;
    CPicObj* editableFrame;
    uint8_t flags;
    MATRIX editMatrix;
};

// The style of a run of glyphs drawn by DrawTextChunk, as the text code
// hands it over.
struct DrawTextStyle
{
    enum : uint8_t {
        kOutlines = 0x02,   // draw the glyphs' outlines (else text is drawn elsewhere)
        kSmallText = 0x04,  // small text drawn at its own size
        kVertical = 0x08,   // vertical layout
    };
    SRGB color;
    int32_t size;          // twips
    int32_t smallSize;     // the size of small text
    uint8_t flags;
    // The text code's own style of the run, read by its outline context
    // (the renderer does not look into it).
    const CTextStyle* textStyle = nullptr;
    // The font's glyph of each position when the text code chose one (null,
    // or 0 at a position: the glyph of its character code; kNoGlyph: none,
    // the pen moves on only).
    const uint32_t* glyphIds = nullptr;
    static constexpr uint32_t kNoGlyph = 0xFFFFFFFFu;
};

// The glyph outlines of the text code: a context made per chunk, which
// feeds each glyph's outline either to a renderer's fill or into a shape,
// through its matrix (glyph units to the renderer's or shape's units).
class OutlineContext
{
public:
    virtual ~OutlineContext() = default;
    virtual void SetStyle(const DrawTextStyle* style) = 0;
    virtual void SetSmallText(bool small, int32_t size) = 0;
    // Adds one glyph's outline (filled with the style's colour when `fill`);
    // false when the glyph has none that can be made.
    virtual bool GetOutline(unsigned short glyph, bool fill) = 0;
    // The same for a glyph of the font given by its index in the font
    // (DrawTextStyle::glyphIds); none by default.
    virtual bool GetFontGlyphOutline(uint32_t /*glyph*/, bool /*fill*/) { return false; }

    MATRIX matrix{fixed1, 0, 0, fixed1, 0, 0};
    MATRIX matrix4{fixed1 * 4, 0, 0, fixed1 * 4, 0, 0};
    CRender* render = nullptr;   // the target renderer, or
    SHAPE* shape = nullptr;      // the target shape
    // For a shape painted elsewhere: when set, each point goes to the
    // painting's sub-pixels through matrix4, rounded there as a renderer
    // rounds it, and from there into the shape's units through this affine
    // map (x' = a x + c y + tx, y' = b x + d y + ty) instead of `matrix`.
    struct FromDevice
    {
        double a, b, c, d, tx, ty;
    };
    const FromDevice* fromDevice = nullptr;
};
// Makes the outline context of the text code (null: text draws nothing).
using OutlineContextFactory = OutlineContext* (*)();
void SetOutlineContextFactory(OutlineContextFactory factory);

// The colour of a gradient ramp at a ratio: opaque, red, green and blue
// interpolated between the entries around it; the first colour before the
// first entry and the last after the last.
SRGB CalcRampColor(const GradColorRamp* ramp, int ratio);
// The ramp of a gradient fill.
GradColorRamp FillRamp(const SHAPE_FILL* fill);

class CDraw
{
public:
    // Display flags (drawFlags: the first two bytes).
    static constexpr uint16_t kDrawFills = 0x2;            // fills and styled strokes (clear in outline view)
    static constexpr uint16_t kDrawChangedOnly = 0x8;      // only what the current edit changed
    static constexpr uint16_t kDrawStrokesBlack = 0x10;    // black-and-white mode
    static constexpr uint16_t kDrawSelectedFillsOnly = 0x40;
    static constexpr uint16_t kDrawObjectBit = 0x80;
    static constexpr uint16_t kDrawModeAbove2 = 0x400;
    static constexpr uint16_t kHighlightSelectedStrokes = 0x800;   // show selected parts as selected
    static constexpr uint16_t kHighlightAllStrokes = 0x1000;       // show everything as selected
    // Third display byte.
    static constexpr uint8_t kDefiningClip = 0x20;
    // The object tree's flags byte (drawFlags2).
    static constexpr uint8_t kGroupOutput = 0x04;
    static constexpr uint8_t kDrawEverything = 0x20;       // regardless of the clip rectangle
    static constexpr uint8_t kNoSelectionMarks = 0x80;
    // GetFlags.
    static constexpr unsigned kCanClip = 0x2;      // clipping by a mask is supported
    static constexpr unsigned kWantsLayers = 0x4;  // layers are announced

    // `device`: the drawing area in device pixels (null: huge).
    explicit CDraw(const SRECT* device = nullptr);
    // Deletes the bitmaps of the delete list.
    virtual ~CDraw();
    CDraw(const CDraw&) = delete;
    CDraw& operator=(const CDraw&) = delete;

    // ----- Virtual operations.
    virtual void DrawBitmapFillContents(PATH* path, SHAPE_CONTOUR* contour, SHAPE_FILL* fill);
    virtual void DrawFancyStroke(PATH* path, SHAPE_LINE* line);
    // Exactly one of path and contour is given.
    virtual void DrawFancyFill(PATH* path, SHAPE_CONTOUR* contour, SHAPE_FILL* fill);
    // A path with a plain stroke and a fill (null: none) to the renderer.
    virtual void DrawPathPlain(PATH* path, SHAPE_LINE* line, SHAPE_FILL* fill, bool flag);
    virtual void SetScale(double s) { scale = s; }
    virtual double GetScale() const { return scale; }
    virtual bool DrawTextChunk(int count, SPOINT* origin, unsigned short* glyphs, SPOINT* advances,
                               const DrawTextStyle* style);
    virtual bool DrawTextChunkOutline(int count, SPOINT* origin, unsigned short* glyphs, SPOINT* advances,
                                      const DrawTextStyle* style);
    virtual void DrawShape(SHAPE* shape, bool showSelection);
    // The area of the contour's loop less its holes, with the fill.
    virtual void DrawContourFill(SHAPE_CONTOUR* contour, SHAPE_FILL* fill);
    // `smoothing` 0 smooths, 2 takes the nearest pixel.
    virtual void DrawBitmap(SBitmap* bitmap, int smoothing = 0);
    virtual void DrawBitmapThenDelete(SBitmap* bitmap);
    virtual void DrawHighlightRect(const SRECT* rect, bool useKindColour, int objectKind);
    virtual void DrawHandle(SPOINT* point, int kind, SRGB* colour);
    virtual void DrawHandle2(SPOINT* point, HandleStyle style, MATRIX* rotation);
    virtual void SetBounds(SRECT* r);
    virtual void Concat(const MATRIX* m);
    virtual void ConcatGeom(const MATRIX* m);
    virtual void Concat(ColorTransform* cx);
    virtual void DoGroup(bool begin) {}
    virtual void BeginLayer(const CString& name) {}
    virtual void EndLayer() {}
    virtual bool BeginBlendLayer(uint8_t mode);
    virtual void EndBlendLayer();

    // Hooks of the object tree: the registration marks of instances (kind
    // as DrawHandle's), filled circles in pixels, the flags above, the
    // frame drawn, and whether cached bitmaps may stand for an object.
    virtual void DrawHandle(const SPOINT& point, int kind);
    // A disc at (x, y) in pixels of the current space (twips / 20) with a
    // radius in device pixels, in the selection colour; only with a
    // renderer.
    virtual void FillCircle(double x, double y, double radius);
    virtual unsigned GetFlags() const;
    virtual int GetFrame() const { return frameNumber; }
    virtual void SetFrame(int frame) { frameNumber = frame; }
    virtual bool ShouldDrawBitmap(CPicObj* object) { return renderer != nullptr; }
    // Clips (with a renderer only).
    virtual void DefineClip();
    virtual void BeginClip();
    virtual void EndClip();
    // A path with a stroke and a fill (null: none), routed to plain and
    // artistic strokes and to the special fills. Virtual so that collecting
    // contexts and recorders can take paths whole.
    virtual void DrawPath(PATH* path, SHAPE_LINE* line, SHAPE_FILL* fill);
    virtual void Save(CDrawState* state);
    virtual void Restore(CDrawState* state);

    // ----- State and transforms.
    void UpdateMat();
    void RemoveGeom();
    // The colour transform becomes `inner` followed by the current one.
    void ConcatColor(const ColorTransform& inner)
    {
        ColorTransform c = inner;
        Concat(&c);
    }
    // Paints and clears what the renderer holds; later paints keep the
    // pixels.
    void DrawFlush();
    void FillBackground(SRGB color);
    void AddBitmapToDelete(SBitmap* bitmap);
    void AddDirty(const SRECT* twips);

    // ----- Fills.
    int CalcGradSteps(SHAPE_FILL* fill);
    void DrawGradientClipped(SHAPE_CONTOUR* contour, SHAPE_FILL* fill);

    bool FillsShown() const { return (drawFlags & kDrawFills) != 0; }
    bool BlackAndWhite() const { return (drawFlags & kDrawStrokesBlack) != 0; }
    bool DefiningClip() const { return (drawFlags3 & kDefiningClip) != 0; }
    bool Geometry() const { return geomFlag != 0; }

    // ----- Fields.
    MATRIX viewMatrix{fixed1, 0, 0, fixed1, 0, 0};
    MATRIX viewMatrix4{fixed1 * 4, 0, 0, fixed1 * 4, 0, 0};
    MATRIX invViewMatrix{fixed1, 0, 0, fixed1, 0, 0};
    MATRIX lineMatrix{fixed1, 0, 0, fixed1, 0, 0};
    MATRIX geomMatrix{fixed1, 0, 0, fixed1, 0, 0};
    // Without bounds a drawing reaches as far as shape units go.
    static constexpr SCOORD kWholeReach = 0x7fffff;   // twips: INT32_MAX in shape units
    SRECT deviceBounds{-kWholeReach, kWholeReach, -kWholeReach, kWholeReach};
    // The document bounds: the area that must be drawn, twips in the space
    // of the object drawn.
    SRECT clipRect{-kWholeReach, kWholeReach, -kWholeReach, kWholeReach};
    SRECT dirtyBounds{rectEmptyValue, rectEmptyValue, rectEmptyValue, rectEmptyValue};
    uint8_t geomFlag = 0;
    ColorTransform colorTransform{0, 256, 0, 256, 0, 256, 0, 256, 0};
    // The scan-line renderer, or null.
    CRender* renderer = nullptr;
    // Not drawn: the object being edited in place or the active text.
    CPicObj* excludedObject = nullptr;
    // The frame whose selection is shown (the keyframe being edited); null
    // for onion skins and in-betweens.
    CPicObj* editableFrame = nullptr;
    // Gradient quality: band divisor, colour-step divisor, most bands.
    int32_t gradBandDivisor = 2;
    int32_t gradStepDivisor = 8;
    int32_t gradMaxBands = 64;
    // The frame drawn (onion skinning).
    int32_t frameNumber = 0;
    // Everything is drawn with this style in outline view: one twip, round
    // caps and joins, miter limit 3.0, opaque black.
    SHAPE_LINE outlineStyle = DefaultOutlineStyle();
    uint16_t drawFlags = 0x2000 | kDrawFills;
    uint8_t drawFlags3 = 0x90;
    uint8_t drawFlags4 = 0x05;
    // Context words of the object tree's drawing code.
    uint8_t drawFlags2 = 0;
    int32_t contextWord = 2;
    bool shapeDrawFlag = false;             // passed to DrawShape by shape objects
    bool appliesColorEffects = false;       // colour effects are applied
    bool showInvisible = false;             // instances hidden by their colour effect are drawn
    bool suppressDecoration = false;        // no selection decoration around instances
    bool drawMarkedOnly = false;            // only objects marked for the current edit
    // Passes of text drawing (textPassFlags).
    static constexpr uint8_t kActiveTextPass = 0x01;    // the text being edited, over the stage
    static constexpr uint8_t kDecorationsOnly = 0x02;   // decorations, no characters
    static constexpr uint8_t kPlainMode = 0x04;         // no editing decorations
    static constexpr uint8_t kKeepObjectColours = 0x08;
    static constexpr uint8_t kNoPlaceholders = 0x10;    // glyphs that cannot be drawn leave no box
    uint8_t textPassFlags = 0;
    // Set by the text code for each chunk: distance-field text, and grid
    // fitting (1 pixel grid, 2 plain).
    bool useDodidov = false;
    int32_t gridFitMode = 2;
    // The product of the instance matrices from the space being drawn in to
    // the root's: the levels edited in place, then the instances placed in
    // 2D whose contents are being drawn. The live stage projects what is
    // placed in 3D in the root's space, so the 3D drawing goes through it.
    MATRIX editMatrix{fixed1, 0, 0, fixed1, 0, 0};
    uint8_t instanceFlag0 = 0;
    uint8_t instanceFlag1 = 1;
    // Bitmaps prepared by instance drawing (caller's list) and its index.
    std::vector<SBitmap*>* preparedBitmaps = nullptr;
    int32_t preparedIndex = 0;
    int16_t preparedValue = 0;
    // Deleted with the context.
    std::vector<SBitmap*> deleteList;
    // Device pixels per logical pixel.
    double scale = 1.0;
    // What a stage view asks of the objects it draws.
    struct ViewOptions
    {
        bool fullQuality = false;          // draw mode 4
        bool buttonsActive = false;        // buttons respond on the stage
        bool livePreviews = true;          // live previews of components
        bool curveHandles = false;         // cubic curve handles of selected paths
        bool tabIndexLabels = false;       // objects draw their tab index labels
        bool effectBitmaps = true;         // objects with effects draw through their effect bitmaps
        bool preview = false;              // a page preview is drawn
        bool textEditing = false;          // the edited text is drawn on top
        bool notFillTransform = true;      // the handle mode is not the fill transform
    } viewOptions;
    // The colour of the layer drawn (layer outlines and highlights).
    uint32_t layerColor = 0;
    // What the next DrawShape may keep and give again (DrawEdgeCache.h): set
    // by the object that owns the shape just before it draws it, taken
    // (and cleared) by DrawShape.
    DrawEdgeCache* shapeEdges = nullptr;

    static SHAPE_LINE DefaultOutlineStyle();

    // Whether a shape none of whose filled faces meets the area drawn is
    // passed over without walking its edges (on by default; off walks every
    // shape, the reference).
    static void SetSkipsShapesOutOfView(bool on);
    static bool SkipsShapesOutOfView();

protected:
    // The fill as the display modes show it: selection pattern and
    // black-and-white colours.
    void SelectionFill(SHAPE_FILL* fill, bool selected, bool showSelection) const;
    void DrawShapeEdges(SHAPE* shape, bool showSelection);
    void DrawSpecialFill(PATH* path, SHAPE_CONTOUR* contour, SHAPE_FILL* fill);

private:
    // What UpdateMat last worked from and what it made: a Restore to the
    // state the context is in (every object drawn restores one) finds the
    // same inputs and the outputs untouched, and works out nothing again.
    struct MatMemo {
        bool valid = false;
        MATRIX view{}, view4{}, line{};
        SRECT deviceBounds{};
        ColorTransform cx{};
        CRender* renderer = nullptr;
        SPOINT origin{};
        MATRIX scale{};
        MATRIX inv{};
        SRECT clip{};
        MATRIX device{}, deviceLine{};
        ColorTransform deviceCx{};
    };
    bool MatMemoHolds() const;
    MatMemo matMemo_;
};

// A context over a bit buffer with its own renderer; the result is copied
// to a drawing surface.
class CDrawBits : public CDraw
{
public:
    CDrawBits(CBitBuffer* bits, bool antialias, bool smooth);
    ~CDrawBits() override;

    // Flushes and copies `rect` (buffer pixels; null: all) to the surface at
    // the same position.
    void CopyToScreen(nubraui::drawbot::Drawbot* drawbot, const SRECT* rect, int, int);
    CBitBuffer* Bits() const { return bits_; }
    CRender* OwnRenderer() const { return own_; }

private:
    CBitBuffer* bits_;
    CRender* own_;
};

// A context that turns text into shape geometry: each glyph's outline is
// filled with the style's colour and merged into the target shape. Plain
// paths drawn into it are ignored.
class CDrawShape : public CDraw
{
public:
    explicit CDrawShape(SHAPE* target) : target_(target) {}
    void DrawPathPlain(PATH*, SHAPE_LINE*, SHAPE_FILL*, bool) override {}
    bool DrawTextChunk(int count, SPOINT* origin, unsigned short* glyphs, SPOINT* advances,
                       const DrawTextStyle* style) override;
    bool Failed() const { return failed_; }
    // When set, the target's space to the device's sub-pixels (a quarter of
    // a pixel) of the painting the shape is made for: each glyph's origin is
    // put on a sub-pixel as the renderer puts it when it fills the glyph.
    const MATRIX* glyphGrid = nullptr;
    // Where the shape itself lands on those sub-pixels, when the painting
    // places it otherwise (a player puts a shape's origin on a whole pixel).
    const MATRIX* shapePlacement = nullptr;
    // The target's points at this many to the twip (glyphs kept finer than
    // whole twips); the matrices above stay in twips.
    int32_t units = 1;
    // The view matrix to the target's units.
    MATRIX TargetMatrix() const;

private:
    SHAPE* target_;
    bool failed_ = false;
};
