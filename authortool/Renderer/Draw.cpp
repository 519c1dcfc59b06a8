/*
 * Turns paths, shapes, text and bitmaps into calls on a CRender, and keeps what a shape drew so
 * that a later drawing can skip the walk of its edges. Matrices, bounds, colour transform and
 * flags are the shared state; UpdateMat derives the clip from them and passes the transforms to
 * the renderer, so a direct change to a matrix has to be followed by it. DrawShape first tries a
 * tape tied to one device state, then a record of renderer calls that outlasts zooms and scrolls,
 * and only then walks faces and lines. The tape and record helpers live on the stack: constructing
 * one replays or prepares, Finish keeps the result, and destruction without Finish discards it.
 * Two derived contexts follow, one merging glyph outlines into a target shape, one owning a
 * renderer over a bit buffer.
 */
#include "Renderer/Draw.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <typeinfo>
#include <unordered_map>
#include <utility>

#include "Geometry/Curve.h"
#include "Geometry/Path.h"
#include "Geometry/Shape.h"
#include "Renderer/ShapeDraw.h"
#include "Geometry/ShapeLeak.h"
#include "Geometry/ShapeMerge.h"
#include "Geometry/ShapeLoops.h"
#include "Renderer/DrawEdgeCache.h"
#include "Renderer/Render.h"
#include "Renderer/RenderTape.h"
#include "nubraui/drawbot/Drawbot.h"
#include "playerengine/BitBuffer.h"
#include "playerengine/Bitmap.h"

namespace {

// Null until SetOutlineContextFactory is called; until then both outline text routines return
// false without drawing.
OutlineContextFactory g_outlineFactory = nullptr;

// Contours whose bounds meet the document bounds grown by this much (shape
// units: 160 twips) are drawn.
constexpr SCOORD kContourMargin = 160 << shapeUnitShift;

// DrawShapeEdges and KeptCallsInside shift clipRect up into shape units, so the widest clip has to
// fit 32 bits after that shift.
static_assert(CDraw::kWholeReach == (INT32_MAX >> shapeUnitShift));

// All four sides must reach coordHuge. UpdateMat takes such bounds as unlimited and does not send
// them through the inverse matrix.
bool HugeRect(const SRECT& r)
{
    return r.xmin <= -coordHuge && r.xmax >= coordHuge && r.ymin <= -coordHuge && r.ymax >= coordHuge;
}

// The contour whose face a loop bounds: the contour itself when it encloses
// a fill, else (a hole) its parent.
SHAPE_CONTOUR* FaceOf(SHAPE_CONTOUR* c)
{
    // Null passes straight through, so callers test the result rather than the argument.
    if (!c || (c->flags & SHAPE_CONTOUR::contourEnclosesFill))
        return c;
    // The parent is read from the head of the sibling list, hence the walk back along prev. A null
    // parent means the loop bounds no face, which faceFill treats as nothing to show.
    SHAPE_CONTOUR* first = c;
    while (first->prev)
        first = first->prev;
    return first->parent;
}

// Shared by all contexts. Turned off, DrawShapeEdges walks a shape even when none of its faces
// meets the view.
bool skipsHiddenShapes = true;

// Whether any face of the shape's contour tree would show its fill within
// `view` (shape units): without one, a walk of the edges draws nothing.
bool AnyFaceShowsIn(const SHAPE* shape, const SRECT& view)
{
    // An explicit stack, so deeply nested contours do not use up the call stack.
    std::vector<const SHAPE_CONTOUR*> pending;
    for (const SHAPE_CONTOUR* c = shape->contours; c; c = c->next)
        pending.push_back(c);
    while (!pending.empty()) {
        const SHAPE_CONTOUR* c = pending.back();
        pending.pop_back();
        // These tests mirror the ones faceFill makes in DrawShapeEdges. If the two drift apart, a
        // shape with a visible face could be skipped whole.
        if ((c->flags & SHAPE_CONTOUR::contourEnclosesFill) && !(c->flags & SHAPE_CONTOUR::contourDegenerate) &&
            (c->fill & styleIndexMask) && RectTestIntersect(&c->bounds, &view))
            return true;
        // Children are looked at even when their parent fails the test, since a nested contour can
        // show a fill where the parent has none.
        for (const SHAPE_CONTOUR* k = c->children; k; k = k->next)
            pending.push_back(k);
    }
    return false;
}

// Adds a contour's loop (and, when asked, those of its holes) to the
// renderer's open fill.
void AddLoop(CRender* r, SHAPE_CONTOUR* c)
{
    SHAPE_EDGE_HALF* first = c->firstHalf;
    if (!first || !first->vertex)
        return;
    SPOINT start = first->vertex->pt;
    // A negative shift goes from shape units down to the twips the renderer is fed.
    PointShift(&start, -shapeUnitShift);
    r->FillMoveTo(&start);
    // Bounds the walk if the ring never returns to its first half: with nHalves at 4, at most four
    // segments are added. Without a count the limit is practically absent.
    int32_t guard = c->nHalves > 0 ? c->nHalves : INT32_MAX;
    SHAPE_EDGE_HALF* h = first;
    do {
        CURVE curve;
        HalfDirectedCurve(h, &curve);
        CurveShift(&curve, -shapeUnitShift);
        if (curve.isLine)
            r->AddFillLine(&curve.anchor2);
        else
            r->AddFillCurve(&curve.control, &curve.anchor2);
        h = ShapeLoopNext(h);
    } while (h && h != first && --guard > 0);
}

// Each switch is read by itself and publishes no other data, so relaxed ordering is enough.
std::atomic<bool> g_edgeCacheOn{true};
std::atomic<bool> g_tapeInPartOn{true};
std::atomic<bool> g_tapeTrimmedOn{true};

// FNV-1a over the bytes of a record.
uint64_t KeptDigest(const void* record, size_t bytes)
{
    const auto* p = static_cast<const unsigned char*>(record);
    uint64_t h = 14695981039346656037ull;
    for (size_t i = 0; i < bytes; ++i)
        h = (h ^ p[i]) * 1099511628211ull;
    return h;
}

} // namespace

// ---------------------------------------------------------------------------
// Kept drawings.

bool ShapeTapeable(const SHAPE* shape)
{
    // One fill or line with the fancy or bitmap bit, or one line that is not solid, rules out the
    // whole shape. A shape with neither fills nor lines passes.
    for (uint16_t i = 0; i < shape->nFills; ++i)
        if (shape->fills[i].style & (SHAPE_FILL::fillFancyBit | SHAPE_FILL::fillBitmapBit))
            return false;
    for (uint16_t i = 0; i < shape->nLines; ++i) {
        const SHAPE_LINE& line = shape->lines[i];
        if (line.style != SHAPE_LINE::lineSolid ||
            (line.fill.style & (SHAPE_FILL::fillFancyBit | SHAPE_FILL::fillBitmapBit)))
            return false;
    }
    return true;
}

// A cheap fingerprint made of addresses, counts and flags, not contents: an edit in place is
// noticed only if it changes one of these, such as editStamp. Word 5 is left to the caller, and
// DrawShape puts showSelection there.
DrawEdgeStamp ShapeEdgeStamp(const SHAPE* shape)
{
    DrawEdgeStamp stamp;
    stamp.words[0] = reinterpret_cast<uintptr_t>(shape->contours);
    stamp.words[1] = reinterpret_cast<uintptr_t>(shape->fills);
    stamp.words[2] = reinterpret_cast<uintptr_t>(shape->lines);
    // Packs the fields into separate 16-bit lanes: editStamp 1, nFills 2, nLines 3 and flags 4
    // give 0x0001000200030004.
    stamp.words[3] = (uint64_t{shape->editStamp} << 48) | (uint64_t{shape->nFills} << 32) |
                     (uint64_t{shape->nLines} << 16) | shape->flags;
    stamp.words[4] = static_cast<uint32_t>(shape->nEdges);
    return stamp;
}

namespace {

// Flags are compared besides Equal, so transforms that Equal accepts still differ when their flags
// do.
bool DrawSameCx(const ColorTransform& a, const ColorTransform& b)
{
    return a.flags == b.flags && a.Equal(b);
}

} // namespace

// The full comparison decides whether a tape may be replayed; Hash only helps to notice a repeated
// state. A field added to the key belongs in both, and in the KeptDrawing constructor that fills
// it.
bool DrawEdgeKey::operator==(const DrawEdgeKey& o) const
{
    return MatrixEqual(&device, &o.device) && MatrixEqual(&line, &o.line) && RectEqual(&rasterClip, &o.rasterClip) &&
           RectEqual(&clip, &o.clip) && factor == o.factor && pixelUnit == o.pixelUnit && minWidth == o.minWidth &&
           DrawSameCx(cx, o.cx) && drawFlags == o.drawFlags && drawFlags3 == o.drawFlags3 && outline == o.outline &&
           std::equal(std::begin(stamp.words), std::end(stamp.words), std::begin(o.stamp.words));
}

uint64_t DrawEdgeKey::Hash() const
{
    // The fields are listed one by one and widened to 64 bits, so padding bytes inside the
    // structures cannot make equal keys hash differently.
    const int64_t fields[] = {device.a,        device.b,       device.c,       device.d,      device.tx,
                              device.ty,       line.a,         line.b,         line.c,        line.d,
                              line.tx,         line.ty,        rasterClip.xmin, rasterClip.xmax, rasterClip.ymin,
                              rasterClip.ymax, clip.xmin,      clip.xmax,      clip.ymin,     clip.ymax,
                              factor,          pixelUnit,      minWidth,       cx.flags,      cx.aa,
                              cx.ab,           cx.ra,          cx.rb,          cx.ga,         cx.gb,
                              cx.ba,           cx.bb,          drawFlags,      drawFlags3,
                              static_cast<int64_t>(outline),
                              static_cast<int64_t>(stamp.words[0]), static_cast<int64_t>(stamp.words[1]),
                              static_cast<int64_t>(stamp.words[2]), static_cast<int64_t>(stamp.words[3]),
                              static_cast<int64_t>(stamp.words[4]), static_cast<int64_t>(stamp.words[5])};
    uint64_t h = 14695981039346656037ull;
    for (const int64_t f : fields)
        h = (h ^ static_cast<uint64_t>(f)) * 1099511628211ull;
    // Setting the low bit keeps the result from being zero, because KeptDrawing reads a zero
    // lastDrawn_ as no earlier drawing.
    return h | 1;
}

// Matrices, clips and the colour transform are left out on purpose: the recorded calls come before
// these are applied, which is what lets a record serve another zoom or scroll.
bool DrawCallKey::operator==(const DrawCallKey& o) const
{
    return drawFlags == o.drawFlags && drawFlags3 == o.drawFlags3 && gradMaxBands == o.gradMaxBands &&
           std::equal(std::begin(stamp.words), std::end(stamp.words), std::begin(o.stamp.words));
}

// Holds two independent results for one shape: a tape bound to a single device state, and a call
// record bound only to the shape and drawing flags. A have flag vouches for its key and data
// together; it is cleared when recording begins and set again only after success.
struct DrawEdgeCache::State
{
    DrawEdgeKey taped;    // the state the tape was made in
    DrawEdgeKey failed;   // a state whose drawing could not be taped
    bool haveTape = false;
    bool haveFailed = false;
    uint32_t replays = 0;
    RenderTape tape;
    // What the tape's colours reach, worked out at its first replay in a
    // part of its area.
    RenderTapeReach reach;
    bool haveReach = false;
    // The call record, the state it was made in, and the bounds of the
    // shape's edges (shape units) for the stamp they were found under.
    DrawCallKey recorded;
    bool haveCalls = false;
    uint32_t callReplays = 0;
    RenderCalls calls;
    DrawEdgeStamp boundsStamp;
    bool haveBounds = false;
    SRECT bounds{};
};

// Constructor and destructor are defaulted here, where State is a complete type, because state_
// has to be able to delete it.
DrawEdgeCache::DrawEdgeCache() = default;
DrawEdgeCache::~DrawEdgeCache() = default;

// Frees tape, call record and edge bounds, and the replay counts with them. lastDrawn_ stays, so
// the very next drawing in an unchanged state may be taped at once.
void DrawEdgeCache::Drop()
{
    state_.reset();
}

bool DrawEdgeCache::Holds() const
{
    return state_ && state_->haveTape;
}

uint32_t DrawEdgeCache::Replays() const
{
    return state_ ? state_->replays : 0;
}

bool DrawEdgeCache::HoldsCalls() const
{
    return state_ && state_->haveCalls;
}

uint32_t DrawEdgeCache::CallReplays() const
{
    return state_ ? state_->callReplays : 0;
}

void DrawEdgeCache::SetEnabled(bool on)
{
    g_edgeCacheOn.store(on, std::memory_order_relaxed);
}

bool DrawEdgeCache::Enabled()
{
    return g_edgeCacheOn.load(std::memory_order_relaxed);
}

void DrawEdgeCache::SetReplaysInPart(bool on)
{
    g_tapeInPartOn.store(on, std::memory_order_relaxed);
}

bool DrawEdgeCache::ReplaysInPart()
{
    return g_tapeInPartOn.load(std::memory_order_relaxed);
}

void DrawEdgeCache::SetTrimsReplaysInPart(bool on)
{
    g_tapeTrimmedOn.store(on, std::memory_order_relaxed);
}

bool DrawEdgeCache::TrimsReplaysInPart()
{
    return g_tapeTrimmedOn.load(std::memory_order_relaxed);
}

namespace {

bool RectInside(const SRECT& inner, const SRECT& outer)
{
    // Shared sides count as inside, so equal clips pass; an empty inner rectangle fails.
    return !RectIsEmpty(&inner) && inner.xmin >= outer.xmin && inner.xmax <= outer.xmax &&
           inner.ymin >= outer.ymin && inner.ymax <= outer.ymax;
}

// Whether a tape made in state `taped` gives what a drawing in state `now`
// makes: the same state but for the clips, and now's clips inside the
// taped ones. The drawing in the larger area made every edge the smaller
// one makes, each the same (nothing of an edge depends on the clip but
// whether it is made, and the stand-in of one wholly left of the clip,
// which still lies left of the part), and more beyond the part, which the
// renderer passes over there.
bool TapeCoversPart(const DrawEdgeKey& taped, const DrawEdgeKey& now)
{
    if (!RectInside(now.rasterClip, taped.rasterClip) || !RectInside(now.clip, taped.clip))
        return false;
    // Only the clips are overwritten in the copy, so the key's own comparison checks all the rest,
    // including fields added later.
    DrawEdgeKey same = now;
    same.rasterClip = taped.rasterClip;
    same.clip = taped.clip;
    return same == taped;
}

} // namespace

// Ends in one of three ways: a tape was replayed and replayed_ is set; renderer_ and kept_ are set
// so that Tape may record; or neither, which leaves the object inert. A null `kept` gives the
// last.
KeptDrawing::KeptDrawing(CDraw* draw, DrawEdgeCache* kept, const DrawEdgeStamp& stamp)
{
    CRender* r = draw->renderer;
    // The renderer must be exactly a CRender, not a derived class. Blend layers and clips being
    // defined are refused because key_ carries nothing about them, so two different results could
    // share one key.
    if (!kept || !r || !DrawEdgeCache::Enabled() || typeid(*r) != typeid(CRender) || r->blend.count != 0 ||
        r->definingClip || draw->DefiningClip() || draw->gradMaxBands <= 31)
        return;
    // Outlines are drawn through the context's own paths.
    if (!draw->FillsShown() && typeid(*draw) != typeid(CDrawBits) && typeid(*draw) != typeid(CDraw))
        return;
    key_.device = r->deviceMatrix;
    key_.line = r->lineMatrix;
    key_.rasterClip = r->ClipRect();
    key_.clip = draw->clipRect;
    key_.factor = r->subPixelFactor;
    key_.pixelUnit = r->pixelUnit;
    key_.minWidth = r->minWidth;
    key_.cx = r->cxform;
    key_.drawFlags = draw->drawFlags;
    key_.drawFlags3 = draw->drawFlags3;
    if (!draw->FillsShown()) {
        const SHAPE_LINE& o = draw->outlineStyle;
        // A plain array of 32-bit values has no padding, so equal styles give equal digests. A new
        // style field that alters outlines has to be listed here, or a stale tape would be
        // replayed after it changes.
        const int32_t fields[] = {o.style,      o.lineFlags,     o.thickness, o.highlight,  o.param1,
                                  o.param2,     o.param3,        o.param4,    o.param5,     o.param6,
                                  o.strokeHinting, o.scaleType,  o.capType,   o.joinType,   o.miterLimit,
                                  static_cast<int32_t>(o.fill.color.all), o.fill.style, o.fill.auxValue};
        key_.outline = KeptDigest(fields, sizeof(fields));
    }
    key_.stamp = stamp;
    DrawEdgeCache::State* state = kept->state_.get();
    if (state && state->haveTape && state->taped == key_) {
        r->PlayTape(state->tape);
        ++state->replays;
        replayed_ = true;
        return;
    }
    // Tried after the exact match, so a full redraw neither computes nor uses the reach.
    if (state && state->haveTape && DrawEdgeCache::ReplaysInPart() && TapeCoversPart(state->taped, key_)) {
        if (DrawEdgeCache::TrimsReplaysInPart()) {
            if (!state->haveReach) {
                try {
                    state->reach = RenderTapeReach::Of(state->tape);
                } catch (...) {
                    // On failure the default reach is kept, and haveReach is still set below, so
                    // the computation is not tried again at each partial replay.
                    state->reach = RenderTapeReach{};
                }
                state->haveReach = true;
            }
            r->PlayTapeIn(state->tape, state->reach);
        } else {
            r->PlayTape(state->tape);
        }
        ++state->replays;
        replayed_ = true;
        return;
    }
    // A state that could not be taped is not tried again. Returning here leaves renderer_ null,
    // which makes Tape do nothing.
    if (state && state->haveFailed && state->failed == key_)
        return;
    // Taped only when drawn in this state twice in a row.
    const uint64_t hash = key_.Hash();
    // With lastDrawn_ at zero and drawings in states A, B, B: A is neither a repeat nor a change,
    // the first B sets stateChanged_, which lets the calls be recorded, and the second B is a
    // repeat and may be taped. One-off states thus never pay for a tape.
    const bool again = kept->lastDrawn_ == hash;
    stateChanged_ = kept->lastDrawn_ != 0 && !again;
    kept->lastDrawn_ = hash;
    if (!again)
        return;
    renderer_ = r;
    kept_ = kept;
}

KeptDrawing::~KeptDrawing()
{
    // Still set only when Finish did not run, for example after an exception. Tape has already
    // cleared haveTape, so the partial tape cannot be replayed.
    if (taping_)
        renderer_->EndTape();   // unfinished: nothing is kept
}

void KeptDrawing::Tape()
{
    // A null renderer_ means the constructor declined. A renderer that is already taping is left
    // alone, so an outer tape is not disturbed by an inner one.
    if (!renderer_ || taping_ || replayed_ || renderer_->Taping())
        return;
    // Only drawings of the whole buffer are taped: a part redrawn (a scroll,
    // a changed object) leaves the tape of the whole in place.
    const SRECT& clip = renderer_->ClipRect();
    CBitBuffer* bits = renderer_->Bits();
    // For a 100 by 80 buffer the clip must start at or before 0,0 and reach at least 100,80.
    if (!bits || clip.xmin > 0 || clip.ymin > 0 || clip.xmax < bits->width() || clip.ymax < bits->height())
        return;
    try {
        if (!kept_->state_)
            kept_->state_ = std::make_unique<DrawEdgeCache::State>();
    } catch (...) {
        // Without memory for the state the shape is still drawn, only not taped.
        return;
    }
    taping_ = renderer_->BeginTape(&kept_->state_->tape);
    // Recording reuses the kept tape's storage, so the old tape stops counting once it has begun.
    // If BeginTape refuses, the old tape and its flag stay as they were.
    if (taping_) {
        kept_->state_->haveTape = false;
        kept_->state_->haveReach = false;
    }
}

void KeptDrawing::Finish()
{
    if (!taping_)
        return;
    // Cleared before EndTape so that the destructor does not end the tape a second time.
    taping_ = false;
    DrawEdgeCache::State* state = kept_->state_.get();
    // The reach was worked out for the previous tape and would trim the new one wrongly.
    state->haveReach = false;
    state->reach = RenderTapeReach{};
    if (renderer_->EndTape()) {
        state->taped = key_;
        state->haveTape = true;
    } else {
        // Remembering the key spares later drawings in this state another attempt. haveTape is
        // already false, and assigning an empty tape drops the partial contents.
        state->failed = key_;
        state->haveFailed = true;
        state->tape = RenderTape{};
    }
}

namespace {

// Bounds holding every edge's curve, its control point included (shape
// units).
SRECT KeptCallsEdgeBounds(SHAPE* shape)
{
    // The limits start inverted so that the first point sets all four. Without edges x0 stays
    // above x1, which is how the empty case is told apart below.
    SCOORD x0 = INT32_MAX, x1 = INT32_MIN, y0 = INT32_MAX, y1 = INT32_MIN;
    QTREE_ITER iter;
    QTreeIterInit(&iter, &shape->qtree, 0, nullptr);
    while (SHAPE_EDGE* e = ShapeEdgeIterNext(&iter)) {
        // A quadratic curve never leaves the triangle of its anchors and control point, so these
        // three bound it without solving for its extremes. The bounds may be larger than the curve
        // itself.
        for (const SPOINT& p : {e->curve.anchor1, e->curve.control, e->curve.anchor2}) {
            x0 = std::min(x0, p.x);
            x1 = std::max(x1, p.x);
            y0 = std::min(y0, p.y);
            y1 = std::max(y1, p.y);
        }
    }
    SRECT b;
    if (x0 > x1)
        RectSetEmpty(&b);
    else
        b = SRECT{x0, x1, y0, y1};
    return b;
}

// What a walk records into before it is kept: its storage serves every
// shape recorded on the thread, and a kept record takes just its length.
RenderCalls& KeptCallsScratch()
{
    // One scratch per thread means one recording at a time: its contents last only until the next
    // recording starts, so Finish copies them out straight away.
    thread_local RenderCalls scratch;
    return scratch;
}

// Whether edges within `b` (shape units) lie inside both areas a walk of
// the shape draws in (DrawShapeEdges' faces and DrawStyledLines' strokes,
// worked out as they do): the walk then leaves nothing out, whatever the
// clip.
bool KeptCallsInside(const CDraw* draw, const SRECT& b)
{
    // A shape without edges has nothing worth recording, so it is reported as not inside.
    if (RectIsEmpty(&b))
        return false;
    SRECT faces = draw->clipRect;
    RectShift(&faces, shapeUnitShift);
    SRECT strokes = faces;
    // A negative inset grows the rectangle. In twips, a clip from 0 to 1000 becomes -160 to 1160
    // for faces; strokes have a margin of their own, so both areas are tested.
    RectInset(-kContourMargin, &faces);
    RectInset(-(shapeDrawStrokeMargin << shapeUnitShift), &strokes);
    auto inside = [&b](const SRECT& r) {
        return !RectIsEmpty(&r) && b.xmin >= r.xmin && b.xmax <= r.xmax && b.ymin >= r.ymin && b.ymax <= r.ymax;
    };
    return inside(faces) && inside(strokes);
}

} // namespace

// Keeps the walk's calls in the renderer's input units instead of its finished edges. One record
// therefore serves any view that holds the whole shape, at the price of the renderer transforming
// the calls again.
KeptCalls::KeptCalls(CDraw* draw, DrawEdgeCache* kept, const DrawEdgeStamp& stamp, SHAPE* shape, bool record)
{
    CRender* r = draw->renderer;
    // Nothing is worked out for a shape without a record that gets none.
    if (!kept || (!record && !(kept->state_ && kept->state_->haveCalls)) || !r || !DrawEdgeCache::Enabled() || typeid(*r) != typeid(CRender) || r->blend.count != 0 ||
        r->definingClip || draw->DefiningClip() || draw->gradMaxBands <= 31 || !draw->FillsShown())
        return;
    key_.drawFlags = draw->drawFlags;
    key_.drawFlags3 = draw->drawFlags3;
    key_.gradMaxBands = draw->gradMaxBands;
    key_.stamp = stamp;
    try {
        if (!kept->state_)
            kept->state_ = std::make_unique<DrawEdgeCache::State>();
    } catch (...) {
        return;
    }
    DrawEdgeCache::State& state = *kept->state_;
    // Finding the bounds visits each edge, so they are kept under the stamp they were found for
    // and reused across zooms and scrolls.
    if (!state.haveBounds || !std::equal(std::begin(stamp.words), std::end(stamp.words),
                                         std::begin(state.boundsStamp.words))) {
        state.bounds = KeptCallsEdgeBounds(shape);
        state.boundsStamp = stamp;
        state.haveBounds = true;
    }
    // Guards playing and recording alike: a walk with the shape partly outside may leave faces or
    // strokes out, and such a record would be incomplete in another view.
    if (!KeptCallsInside(draw, state.bounds))
        return;
    if (state.haveCalls && state.recorded == key_) {
        r->PlayCalls(state.calls);
        ++state.callReplays;
        played_ = true;
        return;
    }
    if (!record || r->RecordingCalls())
        return;
    // The old record is given up before the new one starts, so a recording that is abandoned
    // leaves nothing valid under the old key.
    state.haveCalls = false;
    recording_ = r->BeginCalls(&KeptCallsScratch());
    if (recording_) {
        renderer_ = r;
        kept_ = kept;
    }
}

KeptCalls::~KeptCalls()
{
    // haveCalls was cleared when recording began, so ending here leaves no record to play.
    if (recording_)
        renderer_->EndCalls();   // unfinished: nothing is kept
}

void KeptCalls::Finish()
{
    if (!recording_)
        return;
    recording_ = false;
    DrawEdgeCache::State& state = *kept_->state_;
    // The previous calls are released before the new ones are copied, so both are not held at
    // once. If EndCalls fails, the state is left without a record.
    state.calls = RenderCalls{};
    if (!renderer_->EndCalls())
        return;
    const RenderCalls& made = KeptCallsScratch();
    try {
        state.calls.calls.assign(made.calls.begin(), made.calls.end());
        state.calls.fills.assign(made.fills.begin(), made.fills.end());
        state.calls.lines.assign(made.lines.begin(), made.lines.end());
    } catch (...) {
        // A copy that runs out of memory part way is thrown away whole; haveCalls stays false and
        // the drawing itself is unaffected.
        state.calls = RenderCalls{};
        return;
    }
    state.calls.depth = made.depth;
    state.recorded = key_;
    // Set last, once calls, depth and key all belong together.
    state.haveCalls = true;
}

void SetOutlineContextFactory(OutlineContextFactory factory)
{
    g_outlineFactory = factory;
}

SHAPE_LINE CDraw::DefaultOutlineStyle()
{
    SHAPE_LINE line;
    ShapeEmptyLine(&line);
    line.thickness = 1;
    line.fill.color.all = 0xff000000u;
    return line;
}

CDraw::CDraw(const SRECT* device)
{
    if (device)
        deviceBounds = *device;
    // No renderer needs to be attached yet: this gives the inverse matrix and clip. Whoever sets
    // `renderer` afterwards calls UpdateMat again, as CDrawBits does, to pass the transforms on.
    UpdateMat();
}

CDraw::~CDraw()
{
    // Bitmaps given to AddBitmapToDelete belong to the context and are released here, so callers
    // must not delete them.
    for (SBitmap* b : deleteList)
        delete b;
}

// ---------------------------------------------------------------------------
// State and transforms.

namespace {

// Field by field (RectEqual takes any two empty rectangles for the same).
bool DrawSameRect(const SRECT& a, const SRECT& b)
{
    return a.xmin == b.xmin && a.xmax == b.xmax && a.ymin == b.ymin && a.ymax == b.ymax;
}

} // namespace

// Compares the inputs, the derived values and the renderer's own copies. Inputs alone are not
// enough: SetBounds writes clipRect directly, and DrawTextChunkOutline puts glyph matrices on the
// renderer, so either side can change while the inputs stand still.
bool CDraw::MatMemoHolds() const
{
    const MatMemo& m = matMemo_;
    if (!m.valid || m.renderer != renderer || !MatrixEqual(&m.view, &viewMatrix) ||
        !MatrixEqual(&m.view4, &viewMatrix4) || !MatrixEqual(&m.line, &lineMatrix) ||
        !DrawSameRect(m.deviceBounds, deviceBounds) || !DrawSameCx(m.cx, colorTransform) ||
        !MatrixEqual(&m.inv, &invViewMatrix) || !DrawSameRect(m.clip, clipRect))
        return false;
    return !renderer ||
           (renderer->origin == m.origin && MatrixEqual(&renderer->scaleMatrix, &m.scale) &&
            MatrixEqual(&renderer->deviceMatrix, &m.device) && MatrixEqual(&renderer->lineMatrix, &m.deviceLine) &&
            DrawSameCx(renderer->cxform, m.deviceCx));
}

void CDraw::UpdateMat()
{
    if (MatMemoHolds())
        return;
    // A matrix without an inverse, such as a scale of zero, falls back to identity so that the
    // clip can still be computed.
    if (!MatrixInvert(&viewMatrix, &invViewMatrix))
        MatrixIdentity(&invViewMatrix);
    // Bounds this large could leave the coordinate range when scaled by the inverse, so a fixed
    // reach that survives the shift to shape units is used.
    if (HugeRect(deviceBounds))
        clipRect = SRECT{-kWholeReach, kWholeReach, -kWholeReach, kWholeReach};
    else
        MatrixTransformRect(&invViewMatrix, &deviceBounds, &clipRect);
    if (renderer)
        renderer->SetTransform(&viewMatrix, &lineMatrix, &viewMatrix4, &colorTransform);
    // Recorded after SetTransform, since the memo must hold the matrices as the renderer has them
    // after that call, not just the ones passed in.
    MatMemo& m = matMemo_;
    m.valid = true;
    m.view = viewMatrix;
    m.view4 = viewMatrix4;
    m.line = lineMatrix;
    m.deviceBounds = deviceBounds;
    m.cx = colorTransform;
    m.renderer = renderer;
    m.inv = invViewMatrix;
    m.clip = clipRect;
    if (renderer) {
        m.origin = renderer->origin;
        m.scale = renderer->scaleMatrix;
        m.device = renderer->deviceMatrix;
        m.deviceLine = renderer->lineMatrix;
        m.deviceCx = renderer->cxform;
    }
}

// Works in the opposite direction to UpdateMat: `r` is in view units and the device bounds are
// derived from it. The view matrix must therefore be set beforehand.
void CDraw::SetBounds(SRECT* r)
{
    clipRect = *r;
    MatrixTransformRect(&viewMatrix, r, &deviceBounds);
}

void CDraw::Concat(const MATRIX* m)
{
    // Points go through `m` first and the earlier view matrix second, so nested objects
    // concatenate from the outside in.
    MatrixConcat(m, &viewMatrix, &viewMatrix);
    MatrixConcat(m, &viewMatrix4, &viewMatrix4);
    // Strokes follow the full view matrix here, whereas ConcatGeom leaves lineMatrix as it was.
    lineMatrix = viewMatrix;
    UpdateMat();
}

// Changes the geometry but not lineMatrix, so strokes keep the matrix they had before it. The
// product is also gathered in geomMatrix, which lets RemoveGeom undo several calls together.
void CDraw::ConcatGeom(const MATRIX* m)
{
    if (MatrixIsIdentity(m))
        return;
    MatrixConcat(m, &viewMatrix, &viewMatrix);
    MatrixConcat(m, &viewMatrix4, &viewMatrix4);
    MatrixConcat(m, &geomMatrix, &geomMatrix);
    geomFlag = 1;
    UpdateMat();
}

// Puts the inverse of the gathered geometry ahead of the view: a geometry scale of 2 over a view
// scale of 3 gives 6, and concatenating 0.5 brings back 3, up to rounding. Concat also sets
// lineMatrix to the view matrix. Geometry that cannot be inverted leaves the view as it is.
void CDraw::RemoveGeom()
{
    MATRIX inverse;
    if (!MatrixInvert(&geomMatrix, &inverse))
        MatrixIdentity(&inverse);
    Concat(&inverse);
    geomFlag = 0;
    MatrixIdentity(&geomMatrix);
}

void CDraw::Concat(ColorTransform* cx)
{
    colorTransform.Concat(*cx);
    // The clip does not depend on colour, so the transforms go to the renderer directly without
    // UpdateMat.
    if (renderer)
        renderer->SetTransform(&viewMatrix, &lineMatrix, &viewMatrix4, &colorTransform);
}

// Packs four bits of drawFlags and the geometry flag into one byte. Device bounds, dirty bounds
// and the remaining drawing flags are not saved, so Restore does not bring them back.
void CDraw::Save(CDrawState* s)
{
    s->viewMatrix = viewMatrix;
    s->viewMatrix4 = viewMatrix4;
    s->lineMatrix = lineMatrix;
    s->geomMatrix = geomMatrix;
    s->colorTransform = colorTransform;
    s->editableFrame = editableFrame;
    s->flags = static_cast<uint8_t>(((drawFlags & kDrawChangedOnly) ? CDrawState::kChangedOnly : 0) |
                                    ((drawFlags & kHighlightSelectedStrokes) ? CDrawState::kShowSelected : 0) |
                                    ((drawFlags & kHighlightAllStrokes) ? CDrawState::kShowAllSelected : 0) |
                                    ((drawFlags & kDrawObjectBit) ? CDrawState::kObjectBit : 0) |
                                    (geomFlag ? CDrawState::kGeometry : 0));
    s->editMatrix = editMatrix;
}

void CDraw::Restore(CDrawState* s)
{
    viewMatrix = s->viewMatrix;
    viewMatrix4 = s->viewMatrix4;
    lineMatrix = s->lineMatrix;
    geomMatrix = s->geomMatrix;
    colorTransform = s->colorTransform;
    editableFrame = s->editableFrame;
    // Touches only the bit it is given, so flags outside the saved set keep changes made since
    // Save.
    auto put = [&](uint16_t bit, uint8_t saved) {
        if (s->flags & saved)
            drawFlags |= bit;
        else
            drawFlags &= static_cast<uint16_t>(~bit);
    };
    put(kDrawChangedOnly, CDrawState::kChangedOnly);
    put(kHighlightSelectedStrokes, CDrawState::kShowSelected);
    put(kHighlightAllStrokes, CDrawState::kShowAllSelected);
    put(kDrawObjectBit, CDrawState::kObjectBit);
    geomFlag = (s->flags & CDrawState::kGeometry) ? 1 : 0;
    editMatrix = s->editMatrix;
    // Comes last because it derives the clip and the renderer's transforms from the values
    // restored above.
    UpdateMat();
}

void CDraw::DrawFlush()
{
    if (!renderer)
        return;
    // Gathered edges are painted before Clear. keepExistingPixels is set below even when there
    // were none to paint.
    if (renderer->Edges()) {
        renderer->Paint();
        renderer->Clear();
    }
    renderer->keepExistingPixels = 1;
}

void CDraw::FillBackground(SRGB color)
{
    if (renderer) {
        renderer->FillBackground(color);
        return;
    }
    // Without a renderer the background is an ordinary solid path covering clipRect, sent through
    // DrawPath.
    PATH path;
    PathMakeRect(&path, &clipRect);
    SHAPE_FILL fill{};
    fill.style = SHAPE_FILL::fillSolid;
    fill.color = color;
    DrawPath(&path, nullptr, &fill);
}

void CDraw::AddDirty(const SRECT* twips)
{
    RectUnion(&dirtyBounds, twips, &dirtyBounds);
}

unsigned CDraw::GetFlags() const
{
    // Clipping is reported only with a renderer, as the clip methods below do nothing without one.
    return renderer ? kCanClip : 0;
}

// ---------------------------------------------------------------------------
// Clips and blend layers.

void CDraw::DefineClip()
{
    // What is drawn between this call and BeginClip forms the mask. Meanwhile tapes and call
    // records are refused, and DrawShapeEdges keeps faces outside the view and passes on the
    // outlines of special fills.
    if (!renderer)
        return;
    drawFlags3 |= kDefiningClip;
    renderer->DefineClip();
}

void CDraw::BeginClip()
{
    if (!renderer)
        return;
    drawFlags3 &= static_cast<uint8_t>(~kDefiningClip);
    renderer->BeginClip();
}

void CDraw::EndClip()
{
    if (renderer)
        renderer->EndClip();
}

bool CDraw::BeginBlendLayer(uint8_t mode)
{
    return renderer ? renderer->BeginBlendLayer(mode) : false;
}

void CDraw::EndBlendLayer()
{
    if (renderer)
        renderer->EndBlendLayer();
}

// ---------------------------------------------------------------------------
// Paths.

void CDraw::DrawPath(PATH* path, SHAPE_LINE* line, SHAPE_FILL* fill)
{
    if (!path || path->nPoints < 2)
        return;
    // Solid lines travel with the fill in one AddPath call. Others go to DrawFancyStroke after the
    // fill, so that they lie on top of it.
    SHAPE_LINE* plain = line && line->style == SHAPE_LINE::lineSolid ? line : nullptr;
    SHAPE_LINE* artistic = line && line->style != SHAPE_LINE::lineSolid ? line : nullptr;
    if (fill && fill->style == SHAPE_FILL::fillSolid) {
        DrawPathPlain(path, plain, fill, true);
        if (artistic)
            DrawFancyStroke(path, artistic);
        return;
    }
    // A special fill is drawn first and then cleared, so the plain pass below adds only the
    // stroke. Without a renderer every fill that is not solid takes this route.
    if (fill && (!renderer || (fill->style & SHAPE_FILL::fillFancyBit))) {
        DrawFancyFill(path, nullptr, fill);
        fill = nullptr;
    }
    if (plain || fill)
        DrawPathPlain(path, plain, fill, true);
    if (artistic)
        DrawFancyStroke(path, artistic);
}

void CDraw::DrawPathPlain(PATH* path, SHAPE_LINE* line, SHAPE_FILL* fill, bool)
{
    if (renderer && path && path->nPoints >= 2)
        renderer->AddPath(path, line, fill, 1);
}

// ---------------------------------------------------------------------------
// Shapes.

void CDraw::SelectionFill(SHAPE_FILL* fill, bool selected, bool showSelection) const
{
    // With kHighlightAllStrokes the `selected` argument does not matter; with
    // kHighlightSelectedStrokes it does.
    if (showSelection && ((drawFlags & kHighlightAllStrokes) || ((drawFlags & kHighlightSelectedStrokes) && selected)))
        fill->auxValue = 2;
    // Two values survive, 0xff000000 and 0; all other colours turn white, so 0xff336699 becomes
    // 0xffffffff.
    if (BlackAndWhite()) {
        if (fill->color.all != 0xff000000u && fill->color.all != 0)
            fill->color.all = 0xffffffffu;
    }
}

void CDraw::DrawShape(SHAPE* shape, bool showSelection)
{
    // Taken and cleared at once, even for a null shape, so the cache serves this one call and is
    // not picked up by the next shape drawn.
    DrawEdgeCache* kept = std::exchange(shapeEdges, nullptr);
    if (!shape)
        return;
    // Without a renderer, or with few gradient bands, nothing is kept or replayed.
    if (!renderer || gradMaxBands <= 31) {
        if (FillsShown())
            ShapeDrawFill(shape, this);
        ShapeDrawLines(shape, this);
        return;
    }
    // Contours are built before anything is kept (as the fills' walk would
    // build them), so that a first drawing is settled too.
    if (kept && FillsShown())
        ShapeBuildContours(shape);
    // A shape drawn as it was last time gives its tape again.
    const bool settled = kept && !(drawFlags & (kHighlightSelectedStrokes | kHighlightAllStrokes)) &&
                         !(shape->flags & (SHAPE::shapeChangeNotified | SHAPE::shapeNeedsMerge)) &&
                         RectIsEmpty(&shape->contourRect);
    DrawEdgeStamp stamp;
    if (settled) {
        stamp = ShapeEdgeStamp(shape);
        // showSelection alters fills and line highlighting, so drawings made with and without it
        // must not share a tape.
        stamp.words[5] = showSelection ? 1 : 0;
    }
    // Declared before keptCalls and thus destroyed after it: if the walk throws, the call
    // recording ends before the tape does.
    KeptDrawing keptDrawing(this, settled ? kept : nullptr, stamp);
    if (keptDrawing.Replayed())
        return;
    const bool tapeable = settled && ShapeTapeable(shape);
    if (tapeable)
        keptDrawing.Tape();

    // A depth of its own keeps this shape's fills from winding together with those of shapes drawn
    // earlier.
    ++renderer->paintDepth;
    // Under a new zoom or scroll the calls of the last walk are asked again.
    KeptCalls keptCalls(this, tapeable ? kept : nullptr, stamp, shape, keptDrawing.StateChanged());
    if (!keptCalls.Played()) {
        if (FillsShown())
            DrawShapeEdges(shape, showSelection);
        if (!showSelection) {
            // ShapeDrawLines takes no selection argument, so the highlight bits are hidden from it
            // for this call and put back afterwards.
            const uint16_t keptFlags = drawFlags & (kHighlightSelectedStrokes | kHighlightAllStrokes);
            drawFlags &= static_cast<uint16_t>(~(kHighlightSelectedStrokes | kHighlightAllStrokes));
            ShapeDrawLines(shape, this);
            drawFlags |= keptFlags;
        } else {
            ShapeDrawLines(shape, this);
        }
        keptCalls.Finish();
    }
    // Both routes end here, so a drawing made from played calls can be taped just like one that
    // was walked.
    keptDrawing.Finish();
}

void CDraw::SetSkipsShapesOutOfView(bool on)
{
    skipsHiddenShapes = on;
}

bool CDraw::SkipsShapesOutOfView()
{
    return skipsHiddenShapes;
}

// Hands each edge to the renderer once, with the fills of the faces on its two sides. Consecutive
// edges of a loop with the same contours on both sides share one BeginFill: a lone square is one
// BeginFill and four lines.
void CDraw::DrawShapeEdges(SHAPE* shape, bool showSelection)
{
    // Must come first: the contours, their bounds and the halves' contour pointers read below are
    // built by it.
    ShapeBuildContours(shape);
    SRECT view = clipRect;
    RectShift(&view, shapeUnitShift);
    RectInset(-kContourMargin, &view);
    const bool defining = DefiningClip();
    // A shape with no face in the view (a view drawn again in part) is not
    // walked: no edge of it would be handed on.
    if (!defining && skipsHiddenShapes && !AnyFaceShowsIn(shape, view))
        return;

    // What each face contour shows: its fill, or nothing (invisible, no
    // fill, or a special fill drawn at once).
    struct Face {
        bool shown;
        SHAPE_FILL fill;
    };
    // Most shapes have a few faces: those are kept in place, the rest (of
    // large shapes) in a map.
    constexpr int kNearFaces = 8;
    struct NearFace {
        SHAPE_CONTOUR* face;
        Face shows;
    };
    NearFace nearFaces[kNearFaces];   // set before read
    int nearCount = 0;
    std::unordered_map<SHAPE_CONTOUR*, Face> faces;
    auto known = [&](SHAPE_CONTOUR* face) -> Face* {
        // A linear search of the few near slots comes first; the empty test after it spares small
        // shapes a hash lookup.
        for (int i = 0; i < nearCount; ++i)
            if (nearFaces[i].face == face)
                return &nearFaces[i].shows;
        if (faces.empty())
            return nullptr;
        auto it = faces.find(face);
        return it == faces.end() ? nullptr : &it->second;
    };
    // The returned pointer stays good while more faces are added: array slots do not move, and an
    // unordered_map keeps its elements in place when it rehashes. The walk relies on this, since
    // it holds `left` while looking up `right`.
    auto remember = [&](SHAPE_CONTOUR* face, const Face& f) -> Face* {
        if (nearCount < kNearFaces) {
            nearFaces[nearCount] = NearFace{face, f};
            return &nearFaces[nearCount++].shows;
        }
        return &faces.emplace(face, f).first->second;
    };
    // The first question about a face settles its answer, and later ones read it back. That first
    // call may also draw, so a special fill is painted once however many edges its face has. Null
    // means the side has no face or shows nothing.
    auto faceFill = [&](SHAPE_CONTOUR* loop) -> Face* {
        SHAPE_CONTOUR* face = FaceOf(loop);
        if (!face)
            return nullptr;
        Face* seen = known(face);
        if (!seen) {
            Face f{false, {}};
            const bool encloses = (face->flags & SHAPE_CONTOUR::contourEnclosesFill) &&
                                  !(face->flags & SHAPE_CONTOUR::contourDegenerate) &&
                                  (face->fill & styleIndexMask);
            // While a mask is defined, faces outside the view count too; otherwise they are
            // remembered as not shown. A style index of zero means the contour has no fill.
            if (encloses && (defining || RectTestIntersect(&face->bounds, &view))) {
                ShapeGetFill(shape, face->fill, &f.fill);
                f.shown = true;
                if (!defining && (f.fill.style & SHAPE_FILL::fillFancyBit)) {
                    // Selection shows on special fills whatever showSelection says.
                    SelectionFill(&f.fill, (face->fill & styleSelectBit) != 0, true);
                    // In black and white a special fill is reduced to its plain colour, which
                    // sends it to DrawContourFill below.
                    if (BlackAndWhite())
                        f.fill.style = SHAPE_FILL::fillSolid;
                    SHAPE_FILL drawn = f.fill;
                    if (drawn.style & SHAPE_FILL::fillFancyBit)
                        DrawFancyFill(nullptr, face, &drawn);
                    else
                        DrawContourFill(face, &drawn);
                    // The face has been painted whole already, so its edges must not add it again.
                    f.shown = false;
                } else {
                    SelectionFill(&f.fill, (face->fill & styleSelectBit) != 0, showSelection);
                }
            }
            seen = remember(face, f);
        }
        return seen->shown ? seen : nullptr;
    };

    // A fresh stamp makes the marks of earlier walks stale without a pass to clear them.
    const int32_t stamp = ++shapeTime;
    QTREE_ITER iter;
    QTreeIterInit(&iter, &shape->qtree, 0, nullptr);
    while (SHAPE_EDGE* e = ShapeEdgeIterNext(&iter)) {
        // Both halves are always marked together, so looking at one is enough.
        if (e->half[0].visit == stamp)
            continue;
        SHAPE_EDGE_HALF* h = &e->half[0];
        SHAPE_CONTOUR* leftLoop = h->contour;
        SHAPE_CONTOUR* rightLoop = e->half[1].contour;
        // Both sides are settled before BeginFill, because faceFill may draw a special fill
        // through calls of its own and would break into a fill already opened.
        Face* left = faceFill(leftLoop);
        Face* right = faceFill(rightLoop);
        if (!left && !right) {
            e->half[0].visit = e->half[1].visit = stamp;
            continue;
        }
        SPOINT start;
        HalfStartPoint(h, &start);
        PointShift(&start, -shapeUnitShift);
        // The renderer reads the faces' fills (it keeps copies of its own).
        const bool active =
            renderer->BeginFill(left ? &left->fill : nullptr, right ? &right->fill : nullptr, &start, 0);
        // The run: the loop onwards while the contours on both sides stay.
        for (SHAPE_EDGE_HALF* x = h; x;) {
            SHAPE_EDGE* xe = HalfEdge(x);
            // Marked before the next half is fetched, so a loop that closes on itself ends the run
            // at the visit test.
            xe->half[0].visit = xe->half[1].visit = stamp;
            // A call record holds the run's curves whatever the fill's
            // colours: under another colour transform they may paint.
            if (active || renderer->RecordingCalls()) {
                CURVE c;
                HalfDirectedCurve(x, &c);
                CurveShift(&c, -shapeUnitShift);
                if (c.isLine)
                    renderer->AddFillLine(&c.anchor2);
                else
                    renderer->AddFillCurve(&c.control, &c.anchor2);
            }
            SHAPE_EDGE_HALF* next = ShapeLoopNext(x);
            // The run ends at the end of the loop, at an edge already handed on, or where either
            // side changes contour, since the open fill would then be wrong for the next edge.
            // Edges left over start runs of their own.
            if (!next || next->visit == stamp || next->contour != leftLoop || HalfPartner(next)->contour != rightLoop)
                break;
            x = next;
        }
    }
}

void CDraw::DrawContourFill(SHAPE_CONTOUR* contour, SHAPE_FILL* fill)
{
    if (!contour || !fill)
        return;
    if (renderer && !(fill->style & SHAPE_FILL::fillFancyBit)) {
        // Only a placeholder start: each AddLoop moves to its own first point before adding
        // segments.
        SPOINT origin{0, 0};
        if (renderer->BeginFill(fill, nullptr, &origin, 1)) {
            AddLoop(renderer, contour);
            // Holes go into the same open fill as the outer loop, so that they cut it rather than
            // being filled separately.
            for (SHAPE_CONTOUR* k = contour->children; k; k = k->next) {
                if (!(k->flags & SHAPE_CONTOUR::contourDegenerate))
                    AddLoop(renderer, k);
            }
            // The outer contour's bounds suffice for the dirty area, as its holes lie within them.
            SRECT b = contour->bounds;
            RectShift(&b, -shapeUnitShift);
            AddDirty(&b);
        }
        return;
    }
    if (fill->style != SHAPE_FILL::fillSolid) {
        DrawFancyFill(nullptr, contour, fill);
        return;
    }
    PATH path;
    if (ShapeContourMakeFill(contour, &path) == 0)
        DrawPath(&path, nullptr, fill);
}

// ---------------------------------------------------------------------------
// Text.

bool CDraw::DrawTextChunk(int count, SPOINT* origin, unsigned short* glyphs, SPOINT* advances,
                          const DrawTextStyle* style)
{
    if (!style)
        return false;
    // The caller's style is const, so the colour is replaced in a copy. The outline colour is
    // applied second and wins over black when both conditions hold.
    DrawTextStyle safe = *style;
    if (BlackAndWhite())
        safe.color.all = 0xff000000u;
    if (!FillsShown())
        safe.color = outlineStyle.fill.color;
    return DrawTextChunkOutline(count, origin, glyphs, advances, &safe);
}

bool CDraw::DrawTextChunkOutline(int count, SPOINT* origin, unsigned short* glyphs, SPOINT* advances,
                                 const DrawTextStyle* style)
{
    if (!style || !(style->flags & DrawTextStyle::kOutlines) || !renderer || !g_outlineFactory)
        return false;
    OutlineContext* outline = g_outlineFactory();
    if (!outline)
        return false;
    outline->SetStyle(style);
    outline->render = renderer;
    // Outside a mask the whole chunk shares one new depth; inside one, the loop gives each glyph
    // its own.
    if (!DefiningClip())
        ++renderer->paintDepth;
    const bool small = (style->flags & DrawTextStyle::kSmallText) != 0;
    const int32_t s = style->size;
    SFIXED glyphScale;
    // Small text is scaled by size over whole twentieths: size 205 gives 205 * 65536 / 10, or
    // 1343488, which is 20.5 in 16.16. Below 20 the divisor would be zero, so the largest scale is
    // used. Other text takes 32 per unit of size, so 240 gives 7680.
    if (small)
        glyphScale = s >= 20 ? static_cast<SFIXED>((int64_t{s} * 65536 + (s / 20) / 2) / (s / 20)) : 0x7fffffff;
    else
        glyphScale = static_cast<SFIXED>(std::clamp<int64_t>(int64_t{s} * 32, 0, INT32_MAX));
    outline->SetSmallText(small, style->smallSize);
    bool ok = true;
    SPOINT pen = origin ? *origin : SPOINT{0, 0};
    for (int i = 0; i < count && ok; ++i) {
        // In a mask each glyph adds to what the others let through: at a
        // depth of its own its fill joins theirs rather than winding with
        // them (glyphs of fonts that wind their outlines the other way
        // round would cancel where they overlap).
        if (DefiningClip())
            ++renderer->paintDepth;
        MATRIX glyph{glyphScale, 0, 0, glyphScale, pen.x, pen.y};
        MatrixConcat(&glyph, &viewMatrix, &outline->matrix);
        MatrixConcat(&glyph, &viewMatrix4, &outline->matrix4);
        renderer->SetTransform(&outline->matrix, nullptr, &outline->matrix4, &colorTransform);
        // A nonzero id names a font glyph, and zero falls back to the character in `glyphs`.
        // kNoGlyph draws nothing but still advances the pen.
        const uint32_t id = style->glyphIds ? style->glyphIds[i] : 0;
        try {
            if (id == DrawTextStyle::kNoGlyph)
                ok = true;
            else
                ok = id ? outline->GetFontGlyphOutline(id, true) : outline->GetOutline(glyphs[i], true);
        } catch (...) {
            ok = true;   // a glyph that throws is skipped
        }
        if (advances) {
            pen.x += advances[i].x;
            pen.y += advances[i].y;
        }
    }
    // The loop left the last glyph's matrices on the renderer; without this, later drawing would
    // be placed and scaled by them.
    renderer->SetTransform(&viewMatrix, &lineMatrix, &viewMatrix4, &colorTransform);
    delete outline;
    return ok;
}

// Builds each glyph as a temporary shape, fills it and merges it into target_ instead of rendering
// it. A failed glyph sets failed_ and makes the result false, but the rest are still added; only a
// missing outline context stops the loop.
bool CDrawShape::DrawTextChunk(int count, SPOINT* origin, unsigned short* glyphs, SPOINT* advances,
                               const DrawTextStyle* style)
{
    if (!style || !target_ || !g_outlineFactory)
        return false;
    // Coloured as the renderer colours the glyphs it draws.
    DrawTextStyle safe = *style;
    if (BlackAndWhite())
        safe.color.all = 0xff000000u;
    if (!FillsShown())
        safe.color = outlineStyle.fill.color;
    style = &safe;
    bool ok = true;
    SPOINT pen = origin ? *origin : SPOINT{0, 0};
    for (int i = 0; i < count; ++i) {
        const uint32_t id = style->glyphIds ? style->glyphIds[i] : 0;
        if (id == DrawTextStyle::kNoGlyph) {
            if (advances) {
                pen.x += advances[i].x;
                pen.y += advances[i].y;
            }
            continue;
        }
        OutlineContext* outline = g_outlineFactory();
        if (!outline) {
            failed_ = true;
            return false;
        }
        outline->SetStyle(style);
        const SFIXED glyphScale = static_cast<SFIXED>(std::clamp<int64_t>(int64_t{style->size} * 32, 0, INT32_MAX));
        MATRIX glyph{glyphScale, 0, 0, glyphScale, pen.x, pen.y};
        MatrixConcat(&glyph, &viewMatrix, &outline->matrix);
        // Target units per twip, at least 1: with units at 4, an origin of 100 twips is stored as
        // 400.
        const int32_t k = std::max<int32_t>(units, 1);
        // The origin in the target's units.
        double originX = outline->matrix.tx, originY = outline->matrix.ty;
        // The matrix used to return from device sub-pixels to the target's space. A zero
        // determinant means it cannot be undone, and the origin worked out in twips is kept.
        const MATRIX* const back = shapePlacement ? shapePlacement : glyphGrid;
        const double det = back ? double(back->a) * back->d - double(back->b) * back->c : 0;
        MATRIX onDevice{};
        if (glyphGrid && det != 0) {
            // As the renderer concatenates: the text's matrices onto the
            // device's sub-pixels first, then the glyph's.
            MATRIX viewOnGrid;
            MatrixConcat(&viewMatrix, glyphGrid, &viewOnGrid);
            MatrixConcat(&glyph, &viewOnGrid, &onDevice);
            // The sub-pixel taken back into the target's space (in twips,
            // rounded, when the target keeps whole twips).
            const double dx = double(onDevice.tx) - back->tx, dy = double(onDevice.ty) - back->ty;
            // Solves the 2 by 2 system by its determinant. Matrix entries are 16.16, so 65536
            // restores the scale: with a and d at 131072 (2.0), b and c zero and dx 200, the
            // result is 131072 * 200 * 65536 / 131072², or 100.
            originX = (double(back->d) * dx - double(back->c) * dy) * 65536.0 / det;
            originY = (double(back->a) * dy - double(back->b) * dx) * 65536.0 / det;
            if (k == 1) {
                MATRIX fromGrid;
                if (MatrixInvert(back, &fromGrid)) {
                    const SPOINT device{onDevice.tx, onDevice.ty};
                    SPOINT origin;
                    MatrixTransformPoint(&fromGrid, &device, &origin);
                    originX = origin.x;
                    originY = origin.y;
                }
            }
        }
        // Rounds and then clamps, since converting a double beyond the integer range would be
        // undefined.
        auto coord = [](double v) {
            return static_cast<SCOORD>(std::clamp<double>(std::round(v), INT32_MIN, INT32_MAX));
        };
        auto scaled = [k](SFIXED v) {
            return static_cast<SFIXED>(std::clamp<int64_t>(int64_t{v} * k, INT32_MIN, INT32_MAX));
        };
        outline->matrix = MATRIX{scaled(outline->matrix.a), scaled(outline->matrix.b), scaled(outline->matrix.c),
                                 scaled(outline->matrix.d), coord(originX * k), coord(originY * k)};
        // Finer than twips, each point is put where the renderer puts it on
        // the sub-pixels (the glyph's matrix onto them, its points rounded
        // there), then taken back into the target's units: the shape then
        // lands on the very sub-pixels the renderer fills, where scaling the
        // glyph in twips and rounding it twice put some points a sub-pixel
        // off at the half.
        OutlineContext::FromDevice fromDevice{};
        if (glyphGrid && det != 0 && k > 1) {
            // The same inverse, now also scaled to target units: with back's a and d at 2.0 and k
            // at 4, one device step is half a twip, so fromDevice.a is 2. The offsets make back's
            // own origin map to zero.
            const double f = 65536.0 * k / det;
            fromDevice = {back->d * f, -back->b * f, -back->c * f, back->a * f, 0, 0};
            fromDevice.tx = -(fromDevice.a * back->tx + fromDevice.c * back->ty);
            fromDevice.ty = -(fromDevice.b * back->tx + fromDevice.d * back->ty);
            outline->matrix4 = onDevice;
            // Points at a local, which stays valid because the outline context is deleted before
            // this pass of the loop ends.
            outline->fromDevice = &fromDevice;
        }
        SHAPE temp;
        bool glyphOk = ShapeInit(&temp, nullptr) == 0;
        if (glyphOk) {
            outline->shape = &temp;
            glyphOk = id ? outline->GetFontGlyphOutline(id, true) : outline->GetOutline(glyphs[i], true);
        }
        if (glyphOk) {
            SHAPE_FILL fill{};
            fill.style = SHAPE_FILL::fillSolid;
            fill.color = style->color;
            // Zero means the fill could not be added. The fill has to be in the shape before
            // ShapePathFill can use its index, and each step runs only if the one before it
            // succeeded.
            const uint16_t index = ShapeFindFill(&temp, &fill);
            glyphOk = index != 0 && ShapePathFill(&temp, index, 0) == 0 && ShapeMerge(&temp, target_, 3) == 0;
        }
        ShapeFree(&temp);
        delete outline;
        if (!glyphOk) {
            failed_ = true;
            ok = false;
        }
        if (advances) {
            pen.x += advances[i].x;
            pen.y += advances[i].y;
        }
    }
    return ok;
}

// Scales all six entries by units, clamped to 32 bits: with units at 20, a scale entry of 65536
// becomes 1310720.
MATRIX CDrawShape::TargetMatrix() const
{
    const int64_t k = std::max<int32_t>(units, 1);
    auto scaled = [k](int32_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v * k, INT32_MIN, INT32_MAX)); };
    return MATRIX{scaled(viewMatrix.a), scaled(viewMatrix.b), scaled(viewMatrix.c),
                  scaled(viewMatrix.d), scaled(viewMatrix.tx), scaled(viewMatrix.ty)};
}

// ---------------------------------------------------------------------------
// Bitmaps.

void CDraw::DrawBitmap(SBitmap* bitmap, int smoothing)
{
    // The bitmap's frame is tested against clipRect directly, so it has to be given in the same
    // units.
    if (!renderer || !bitmap || !RectTestIntersect(&bitmap->frame, &clipRect))
        return;
    renderer->DrawBitmap(bitmap, smoothing);
}

void CDraw::DrawBitmapThenDelete(SBitmap* bitmap)
{
    // Deletion waits for the context's destructor, so the bitmap is still there for painting that
    // happens after this call.
    DrawBitmap(bitmap);
    AddBitmapToDelete(bitmap);
}

void CDraw::AddBitmapToDelete(SBitmap* bitmap)
{
    if (!bitmap)
        return;
    try {
        deleteList.push_back(bitmap);
    } catch (...) {
        // Ownership passes in every case: a bitmap that cannot be listed is deleted at once rather
        // than leaked.
        delete bitmap;
    }
}

// ---------------------------------------------------------------------------
// The context over a bit buffer.

CDrawBits::CDrawBits(CBitBuffer* bits, bool antialias, bool smooth)
    : CDraw(nullptr), bits_(bits), own_(new CRender(bits, nullptr, nullptr, antialias ? 1 : 0, smooth ? 1 : 0))
{
    drawFlags |= kDrawFills;
    // The lock is held for the context's whole life and released in the destructor, so the buffer
    // must outlive the context.
    bits_->LockBits();
    SRECT r;
    RectSet(0, 0, bits_->width(), bits_->height(), &r);
    // With no renderer attached yet, this sets the bounds first; the UpdateMat below then passes
    // the transforms to the renderer.
    SetBounds(&r);
    renderer = own_;
    UpdateMat();
}

CDrawBits::~CDrawBits()
{
    bits_->UnlockBits();
    // Deletes own_ rather than `renderer`, so the renderer made here is freed even if the other
    // pointer has been redirected.
    delete own_;
}

void CDrawBits::CopyToScreen(nubraui::drawbot::Drawbot* drawbot, const SRECT* rect, int, int)
{
    // Edges still waiting have to become pixels before the buffer is copied. This happens even
    // when there is no drawbot to copy to.
    DrawFlush();
    if (!drawbot || !bits_->BitsValid())
        return;
    SRECT all;
    RectSet(0, 0, bits_->width(), bits_->height(), &all);
    SRECT r = all;
    // A null rect copies the whole buffer. One that misses the buffer copies nothing, and the
    // clipping keeps reads within its pixels.
    if (rect && !RectIntersect(rect, &all, &r))
        return;
    // Turns sides into position and size: x 10 to 30 and y 5 to 25 become 10, 5, 20, 20. The same
    // corner is the destination, so pixels land where they lie in the buffer.
    nubraui::drawbot::PixelRect source{r.xmin, r.ymin, r.xmax - r.xmin, r.ymax - r.ymin};
    drawbot->DrawPixels(reinterpret_cast<const uint8_t*>(bits_->Row(0)), bits_->width(), bits_->height(),
                        bits_->rowBytes(), source, r.xmin, r.ymin);
}
