// What a drawing last gave the scan-line renderer (a RenderTape), kept by
// the object that draws it (a shape, or a keyframe of plain shapes): taped
// when drawn into a whole buffer a second time in a row in the same state
// (a part redrawn leaves the tape in place; a state seen once, such as a
// zoom passed through, costs no tape), then given again instead of walking
// the objects for as long
// as the renderer's transforms, clip and colour transform, the context's
// area and display modes and the owner's stamp stay what they were. A part
// of the area taped (a part of the view redrawn) gives the tape of the
// whole too: the renderer passes over the edges beyond the part, and those
// left of it toggle what lies right of them as they did; the colours that
// show nowhere in the part and turn on nothing there are left out. The
// owner drops what is kept (Drop) on every change it is told of and draws
// without it while a change is pending.
//
// Only drawings through the renderer alone are taped: solid and gradient
// fills and solid strokes (ShapeTapeable), by a context whose renderer is a
// CRender itself and whose gradients are banded by the renderer, outside
// blend layers and clip definitions.
//
// A shape drawn in a state other than the last one (a zoom or scroll since)
// also keeps the calls its walk made of the renderer, in document units (a
// RenderCalls, KeptCalls below): under later zooms and scrolls, where no
// tape fits, they are asked again instead of walking the shape, and the
// renderer works out everything that depends on the transforms as the walk
// would have. A first drawing records nothing. They are kept and used only where the whole shape lies inside
// the area drawn (so that the walk leaves out nothing at either clip) and
// while the display modes and the shape's stamp stay what they were.
#pragma once

#include <cstdint>
#include <memory>

#include "playerengine/Geometry.h"

class CDraw;
class CRender;
struct SHAPE;

// What the owner of a kept drawing adds to the state it must match: words
// of its own (pointers, counts, stamps), 0 where unused.
struct DrawEdgeStamp
{
    uint64_t words[6] = {};
};

// The state a kept drawing was made in: everything it reads besides the
// renderer's colours and what its owner stamps.
struct DrawEdgeKey
{
    MATRIX device{}, line{};
    SRECT rasterClip{}, clip{};
    int32_t factor = 0, pixelUnit = 0, minWidth = 0;
    ColorTransform cx{};
    uint16_t drawFlags = 0;
    uint8_t drawFlags3 = 0;
    uint64_t outline = 0;   // a hash of the outline style, in outline view
    DrawEdgeStamp stamp;

    bool operator==(const DrawEdgeKey& o) const;
    // A hash of every field.
    uint64_t Hash() const;
};

// The display state a call record was made in: what the walk of a shape
// reads of the context besides the clip and the shape itself (stamped).
struct DrawCallKey
{
    uint16_t drawFlags = 0;
    uint8_t drawFlags3 = 0;
    int32_t gradMaxBands = 0;
    DrawEdgeStamp stamp;

    bool operator==(const DrawCallKey& o) const;
};

class DrawEdgeCache
{
public:
    DrawEdgeCache();
    ~DrawEdgeCache();
    DrawEdgeCache(const DrawEdgeCache&) = delete;
    DrawEdgeCache& operator=(const DrawEdgeCache&) = delete;

    // Forgets everything kept (the memory too).
    void Drop();
    // A tape is kept.
    bool Holds() const;
    // How many draws gave the kept tapes again.
    uint32_t Replays() const;
    // A call record is kept; how many draws asked its calls again.
    bool HoldsCalls() const;
    uint32_t CallReplays() const;

    // Whether tapes are recorded and given again at all (on by default);
    // off, every shape is walked as if nothing were kept. For comparisons:
    // not to be changed while another thread draws.
    static void SetEnabled(bool on);
    static bool Enabled();
    // Whether a tape is given again in a part of the area it was made for
    // (on by default); off, only in the same area. For comparisons, as
    // SetEnabled.
    static void SetReplaysInPart(bool on);
    static bool ReplaysInPart();
    // Whether a tape given in a part of its area leaves out the colours
    // that show nowhere in the part and turn on nothing there, with their
    // edges (on by default; RenderTapeReach); off, the whole tape is given.
    // For comparisons, as SetEnabled.
    static void SetTrimsReplaysInPart(bool on);
    static bool TrimsReplaysInPart();

private:
    friend class KeptDrawing;
    friend class KeptCalls;
    struct State;
    std::unique_ptr<State> state_;
    uint64_t lastDrawn_ = 0;   // the hash of the state last drawn in
};

// One drawing through a kept tape: made before the drawing, it gives the
// tape again when the state matches (Replayed: nothing more is to be
// drawn); otherwise Tape starts taping what follows, Finish keeps the tape
// when it is whole, and leaving without Finish keeps nothing.
class KeptDrawing
{
public:
    // `kept` null: nothing is given or taped.
    KeptDrawing(CDraw* draw, DrawEdgeCache* kept, const DrawEdgeStamp& stamp);
    ~KeptDrawing();
    KeptDrawing(const KeptDrawing&) = delete;
    KeptDrawing& operator=(const KeptDrawing&) = delete;

    bool Replayed() const { return replayed_; }
    // The owner was last drawn in another state (a zoom or scroll since).
    bool StateChanged() const { return stateChanged_; }
    void Tape();
    void Finish();

private:
    CRender* renderer_ = nullptr;
    DrawEdgeCache* kept_ = nullptr;
    DrawEdgeKey key_;
    bool replayed_ = false;
    bool taping_ = false;
    bool stateChanged_ = false;
};

// One walk of a shape through its kept calls: made before the walk, it asks
// the kept calls again when they were recorded in the same display state
// and the shape lies inside the area drawn, now as then (Played: nothing
// more is to be drawn); otherwise, where the shape lies inside the area
// drawn and `record` is set, it records the walk's calls, and Finish keeps
// them when whole.
class KeptCalls
{
public:
    // `kept` null: nothing is asked again or recorded. The shape is settled
    // and draws through the renderer alone (ShapeTapeable).
    KeptCalls(CDraw* draw, DrawEdgeCache* kept, const DrawEdgeStamp& stamp, SHAPE* shape, bool record);
    ~KeptCalls();
    KeptCalls(const KeptCalls&) = delete;
    KeptCalls& operator=(const KeptCalls&) = delete;

    bool Played() const { return played_; }
    void Finish();

private:
    CRender* renderer_ = nullptr;
    DrawEdgeCache* kept_ = nullptr;
    DrawCallKey key_;
    bool played_ = false;
    bool recording_ = false;
};

// Whether every style of the shape draws through the renderer alone: no
// special or bitmap fills, no artistic strokes.
bool ShapeTapeable(const SHAPE* shape);
// The stamp of a shape's geometry and styles: its contours, style tables,
// counts, edit stamp and flags (words 0 to 4; word 5 is the caller's).
DrawEdgeStamp ShapeEdgeStamp(const SHAPE* shape);
