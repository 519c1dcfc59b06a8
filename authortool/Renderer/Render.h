// The scan-line renderer: fills, strokes, bitmaps, clips and blend layers
// given in document units, turned into the raster's edges and colours and
// painted into a bit buffer.
//
// Units:
//  - Geometry arrives in document units (twips) and is carried by the
//    device matrix into sub-pixels: buffer pixels times the sub-pixel
//    factor (4 with antialiasing, 1 without), with the buffer's top left
//    corner at 0. The device matrix already holds the origin (the device
//    position of the buffer's corner) and the factor.
//  - Stroke widths are sub-pixels. The pixel unit is one device pixel in
//    sub-pixels (the factor times the screen's backing scale).
//  - Paint depth: raised once per drawn object; every colour is ordered by
//    it (64-bit order, depth in the high 32 bits), so later objects paint
//    over earlier ones. Clip keys use the same layout.
//  - Fill rules: 0 the edges of a planar shape (a fill on each side), 1 a
//    single-colour path, 2 a stroke outline (nonzero). Stroke outlines run
//    with their right side forward and their left side backward, so every
//    piece of one stroke winds the same way.
//  - Fill and line styles are the shape model's: a fill's pattern is its
//    auxValue (0 normal, 2 selection hatch, 3 highlight) and its option
//    byte its auxKind; a line's pattern is its highlight and its option
//    byte its lineFlags.
//
// Failures are not reported: an edge the pool cannot give is dropped, a
// colour that cannot be made is null (its path does not paint), and
// DrawBitmap answers false.
#pragma once

#include <cstdint>
#include <vector>

#include "Geometry/Memory.h"
#include "Geometry/ShapeStyle.h"
#include "playerengine/Raster.h"

class CBitBuffer;
struct SBitmap;
struct PATH;
struct RenderCalls;
struct RenderTape;
struct RenderTapeReach;

// The inverse of a bitmap's placement: buffer pixels to bitmap pixels, for
// a bitmap matrix (bitmap pixels to document units), a device matrix
// (document units to sub-pixels) and the sub-pixel factor. 16.16 terms and
// translation, rounded to nearest; the identity when the placement is
// singular.
void BitmapMatrixSetup(const MATRIX& device, const MATRIX& bitmap, int factor, MATRIX& out);

class CRender : public CRaster
{
public:
    enum { clipStackSize = 33 };
    // The widest stroke, sub-pixels (wider widths are clamped to it).
    static constexpr int32_t kMaxStrokeWidth = 1 << 24;

    // A renderer over a buffer (locked while the renderer lives). `clip`
    // is in device pixels (null: the whole buffer), `origin` the device
    // position of the buffer's top left corner (null: 0, 0).
    CRender(CBitBuffer* bits, SRECT* clip, SPOINT* origin, signed char antialias, signed char smooth);
    virtual ~CRender();
    CRender(const CRender&) = delete;
    CRender& operator=(const CRender&) = delete;

    // Device pixels per logical pixel; sets the minimum width and the
    // pixel unit.
    void SetScale(double s);
    // The device matrix from `view` (document units to device pixels), or
    // from `view4` (the same times 4) when antialiasing; the line matrix
    // from `line` (null: the device matrix); the colour transform (null:
    // none).
    void SetTransform(MATRIX* view, MATRIX* line, MATRIX* view4, ColorTransform* cx);
    // Frees every edge and colour and the blend stack; the paint depth
    // starts again at 0.
    void Clear();
    // Paints what has been added (keeps it until Clear).
    void Paint();

    // Fills. The path paints when BeginFill answers true.
    bool BeginFill(SHAPE_FILL* left, SHAPE_FILL* right, SPOINT* start, int rule);
    void FillMoveTo(SPOINT* point);
    void AddFillCurve(SPOINT* control, SPOINT* anchor);
    void AddFillLine(SPOINT* anchor);

    // Strokes, piece by piece. Virtual so that drawing code can be watched
    // by a recording renderer in tests, and so that the shape code calls
    // them through the drawing context without linking the renderer.
    // joinedStart asks for a round start, joinedEnd a round join at the
    // piece's start (EndStroke: a round end).
    virtual bool BeginStroke(SHAPE_LINE* line, SPOINT* start, bool joinedStart);
    virtual void AddStrokeCurve(SPOINT* control, SPOINT* anchor, bool joinedEnd);
    virtual void AddStrokeLine(SPOINT* anchor, bool joinedEnd);
    virtual void EndStroke(bool joinedEnd);

    // Fills (rule) and then strokes a whole path; fewer than 2 points draw nothing.
    void AddPath(PATH* path, SHAPE_LINE* line, SHAPE_FILL* fill, int rule);
    // Paints a bitmap over its frame rectangle (document units). `smoothing`
    // goes into the fill type: 0 lets high quality smooth, 2 asks for the
    // nearest pixel. False when no colour could be made.
    bool DrawBitmap(SBitmap* bitmap, int smoothing);

    // Clips: DefineClip, the mask's fills, BeginClip, the clipped content,
    // EndClip. Each paint depth of the mask's fills gets a clip colour of
    // its own, joined to the one before (RColor::clipJoinsParent): the
    // content shows wherever any of the mask's shapes is.
    void DefineClip();
    void BeginClip();
    void EndClip();

    // Blend layers: false for a mode below 2 at the outermost level and for
    // a level past BlendStack::maxLevels.
    bool BeginBlendLayer(unsigned char mode);
    void EndBlendLayer();

    // Tapes (RenderTape.h): BeginTape records into `tape` every colour asked
    // for and every edge made until EndTape, which answers whether the
    // record is whole (false: something a tape cannot give again happened,
    // such as a clip, a blend layer, a bitmap, a colour asked for under
    // another colour transform, or a gradient under another device matrix,
    // than the tape began with, or the drawing was too large). BeginTape answers false, recording nothing,
    // inside a blend layer, while a clip is defined or while a tape is open.
    // PlayTape gives what a whole tape recorded as the drawing itself would
    // have under the same transforms and clip: the same colours at the same
    // depths above the current one, then the same edges in the same order.
    bool BeginTape(RenderTape* tape);
    bool EndTape();
    bool Taping() const { return tape_ != nullptr; }
    void PlayTape(const RenderTape& tape);
    // PlayTape, leaving out the colours that show nowhere in the clip and
    // turn on nothing there (`reach` made of `tape`, RenderTapeReach), with
    // their edges: the raster paints what the whole tape paints. Outside a
    // tape only (inside one it gives the whole tape).
    void PlayTapeIn(const RenderTape& tape, const RenderTapeReach& reach);

    // Call records (RenderCalls in RenderTape.h): BeginCalls records into
    // `calls` every fill and stroke call until EndCalls, which answers
    // whether the record is whole (false: something else was asked, such as
    // a path, a clip, a blend layer, a bitmap or a new transform, or the
    // record grew too large). BeginCalls answers false, recording nothing,
    // while a record is open. PlayCalls asks the recorded calls again, at the
    // same depths above the current one, under the current transforms.
    bool BeginCalls(RenderCalls* calls);
    bool EndCalls();
    bool RecordingCalls() const { return calls_ != nullptr; }
    void PlayCalls(const RenderCalls& calls);

    // Internals with their own names (used by the operations above; public
    // for tests).
    void AddCurve(CURVE* curve);
    RColor* GetColor(SHAPE_FILL* fill);
    void StrokeJoin(SPOINT* from, SPOINT* to, SPOINT* centre);
    void StrokeMiterJoin(CURVE* before, CURVE* after, SPOINT* centre, signed char side);
    REdge* Edges() const { return edgeList_; }
    RColor* Colors() const { return colorList_; }
    ChunkAlloc& EdgePool() { return edgePool_; }
    ChunkAlloc& ColorPool() { return colorPool_; }

    // The style counter: the paint depth.
    int32_t paintDepth = 0;

    // State read by the drawing context and by tests.
    int32_t minWidth = 1;
    int32_t pixelUnit = 1;
    double scale = 1.0;
    MATRIX scaleMatrix{};
    MATRIX invScaleMatrix{};
    MATRIX deviceMatrix{};
    MATRIX lineMatrix{};
    ColorTransform cxform{};
    int32_t clipTop = -1;
    uint64_t clipStack[clipStackSize] = {};
    int32_t clipOverflow = 0;   // definitions beyond the stack, ignored
    RColor* clipColor = nullptr;
    // By clip level: the clip colour current when the level's mask began
    // (null: none), below the colours of that mask.
    RColor* clipOuter[clipStackSize] = {};
    bool definingClip = false;
    BlendStack blend{};

    // The current path and stroke.
    SPOINT pen{0, 0};
    RColor* color1 = nullptr;
    RColor* color2 = nullptr;
    int32_t fillRule = 0;
    bool pathActive = false;
    int32_t strokeMode = 0;     // 0 none, 1 thin, 2 thick
    int32_t strokeWidth = 0;
    bool strokeStarted = false;
    uint8_t lineFlags = 0;
    uint16_t miterLimit = 0;

private:
    RColor* FindColor(SHAPE_FILL* fill);
    void TapeColor(const SHAPE_FILL& fill, RColor* color);
    void TapeEdge(const REdge& edge);
    uint32_t TapeIndex(const RColor* color) const;   // a RenderTape::ColorIndex
    // PlayTape; with `reach`, only the colours and edges of the groups set
    // in `groups` (and the path's own colours).
    void PlayTapeKept(const RenderTape& tape, const RenderTapeReach* reach, const std::vector<uint8_t>* groups);
    void BreakTape() { tapeWhole_ = false; }
    void BreakCalls() { callsWhole_ = false; }
    // Adds a call (a RenderCalls::Op) to the open record at the current
    // depth; `fill` and `line` are kept with it (BeginFill's left fill
    // first, then its right one; BeginStroke's line).
    void RecordCall(uint8_t op, const SPOINT* a, const SPOINT* b, bool joined, const SHAPE_FILL* left = nullptr,
                    const SHAPE_FILL* right = nullptr, int rule = 0, const SHAPE_LINE* line = nullptr);
    void AddCurveDirected(CURVE c, int8_t sign);
    void StoreEdge(const CURVE& c, int8_t dir);
    void AddLineEdge(const SPOINT& a, const SPOINT& b);
    void Transform(const SPOINT* in, SPOINT* out) const;
    void PushColor(RColor* c);
    void FreeColor(RColor* c);
    BlendStack* CopyBlendStack() const;
    void FreeBlendRecords(BlendStack* stack);

    // Strokes.
    void StrokeSegment(CURVE c);
    void HintPoint(SPOINT* p) const;
    void StrokeThinLine(const CURVE& c);
    void StrokeThinCurve(const CURVE& c, int depth);
    void StrokeThickCurve(const CURVE& c);
    void StrokeJoinImpl(const SPOINT& from, const SPOINT& to, const SPOINT& centre, bool cap);
    void StrokeCap(bool atEnd, bool round);
    void StrokeDot();
    void ThinBand(const CURVE& c);

    REdge* edgeList_ = nullptr;
    RColor* colorList_ = nullptr;
    // The colours by a bucket of their fill: the five low bits mix style,
    // colour, depth and pattern, the bits above hash colour, depth and
    // pattern alone, so that a page of many colours keeps its chains short.
    // The buckets come from those a finished renderer left, all empty,
    // where paints keep their tables (CRaster::SetKeepsTablesBetweenPaints),
    // and go back there when this one is done.
    static constexpr uint32_t kColorBuckets = 32 * 1024;
    std::vector<RColor*> hash_;
    std::vector<uint32_t> usedBuckets_;   // the buckets that hold a colour
    void TakeColorTable();
    void KeepColorTable();
    int32_t curveDepth_ = 0;
    int32_t thickDepth_ = 0;

    // Round joins and caps of the last strokes, by their end points less
    // the centre, the stroke width and whether they are caps: what such a
    // join makes depends on those alone but for the centre it is placed at
    // (its arcs' control points are the centre plus kept offsets; the arcs'
    // anchors, their midpoints, are worked out where they are placed), so
    // the many strokes of one width and direction in a paint work it out
    // once. A join whose points came from the library's own rounding is not
    // kept.
    struct JoinMemo {
        int32_t ux = 0, uy = 0, vx = 0, vy = 0;
        int32_t width = 0;
        bool cap = false;
        bool valid = false;
        uint8_t arcs = 0;          // 0: one straight edge
        SPOINT offsets[4] = {};    // the control points less the centre
    };
    static constexpr uint32_t kJoinMemos = 256;
    JoinMemo joinMemo_[kJoinMemos];
    // The arcs of a round join about the given control points.
    void StrokeJoinArcs(const SPOINT& from, const SPOINT& to, int arcs, const SPOINT* controls);

    // Stroke bookkeeping.
    bool joinedStart_ = false;
    bool joinedEnd_ = false;
    CURVE curLeft_{}, curRight_{}, prevLeft_{}, prevRight_{}, firstLeft_{}, firstRight_{};
    SPOINT firstStartL_{}, firstStartC_{}, firstStartR_{};
    SPOINT prevEndL_{}, prevEndC_{}, prevEndR_{};
    // Where the stroke began, as transformed (before a line's snapping).
    SPOINT strokeFrom_{};

    ChunkAlloc edgePool_;
    ChunkAlloc colorPool_;

    // The open tape, its start depth, whether it is still whole, and the
    // colours it has handed out (in the order of its colour records);
    // the colours a replay made.
    RenderTape* tape_ = nullptr;
    int32_t tapeDepth_ = 0;
    MATRIX tapeDevice_{};
    ColorTransform tapeCxform_{};
    bool tapeWhole_ = false;
    std::vector<RColor*> tapeColors_;
    std::vector<RColor*> playColors_;
    std::vector<uint8_t> playGroups_;   // PlayTapeIn's groups given

    // The open call record, its start depth and whether it is still whole.
    RenderCalls* calls_ = nullptr;
    int32_t callsDepth_ = 0;
    bool callsWhole_ = false;
};
