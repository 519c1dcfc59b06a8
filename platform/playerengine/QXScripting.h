// The scripting side of a player library: script values (atoms), the
// scripting table a library fills for one player (QXP_GetScriptingFuncs),
// the host classes a host registers with it, and the external shapes whose
// geometry the host gives on request (QXA_BuildEdges, answered with the
// shape entries below). Plain C layouts only, as in QXAbi.h.
//
// Every scripting entry takes the player handle first and answers 0 for
// success; results come back through the last argument. An argument array
// holds the receiver in element 0 and the arguments in elements 1 to n; the
// count passed is n.
#pragma once

#include <cstdint>

#include "playerengine/QXAbi.h"

// A script value. The low three bits are a tag; tag 6 is an integer held in
// the other bits (value × 8 + 6). Every other atom is opaque to the host.
// The zero atom is no value: a failed call's result, read as false, 0, an
// empty text or no object.
using QXAtom = std::int64_t;

constexpr QXAtom kQXAtomTagMask = 7;
constexpr QXAtom kQXAtomIntTag = 6;

inline bool QXAtomIsInt(QXAtom atom)
{
    return (atom & kQXAtomTagMask) == kQXAtomIntTag;
}
inline std::int64_t QXAtomIntValue(QXAtom atom)
{
    return atom >> 3;
}
// Whether the integer survives the shift into an atom (61 signed bits).
inline bool QXIntFitsAtom(std::int64_t value)
{
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(value) << 3) >> 3 == value;
}
inline QXAtom QXIntAtom(std::int64_t value)
{
    return static_cast<QXAtom>((static_cast<std::uint64_t>(value) << 3) | kQXAtomIntTag);
}

// The kinds QXP_GetAtomKind answers, and the constants QXP_GetConstantAtom
// gives.
enum : std::int32_t {
    kQXAtomKindNone = 0,        // the zero atom
    kQXAtomKindObject = 1,
    kQXAtomKindString = 2,
    kQXAtomKindNumber = 3,
    kQXAtomKindBoolean = 4,
    kQXAtomKindInteger = 6,
    kQXAtomKindUndefined = 258,
    kQXAtomKindNull = 259,      // the null object
};

struct QXScriptingFuncs;

// A host class: script objects of `className` whose host side is a pointer
// of the host (QXP_HostObjectToAtom). The library calls the callbacks when
// the movie creates such an object, drops one, reads or sets a property
// the script side does not have, or calls a method by number.
struct QXANamespaceExtension {
    std::int32_t version = 1;
    const char* className = nullptr;
    void* userData = nullptr;
    std::int32_t (*CreateObject)(QXP*, void* userData, std::int32_t argc, QXAtom* argv, void** hostObject) = nullptr;
    std::int32_t (*ObjectDisconnect)(QXP*, void* userData, void* hostObject) = nullptr;
    std::int32_t (*GetProperty)(QXP*, void* userData, void* hostObject, QXAtom name, QXAtom* value) = nullptr;
    std::int32_t (*SetProperty)(QXP*, void* userData, void* hostObject, QXAtom name, QXAtom value) = nullptr;
    std::int32_t (*InvokeMethod)(QXP*, void* userData, void* hostObject, QXAtom method, std::int32_t argc,
                                 QXAtom* argv, QXAtom* result) = nullptr;
};

// The scripting table: the version the host asks for (2, else 1), then the
// 26 entries. The texts an entry hands back (AtomToString) are blocks of the
// host allocator, freed with QXA_MemFree.
struct QXScriptingFuncs {
    std::int32_t version = 0;
    std::int32_t (*AddNamespaceExtension)(QXP*, const QXANamespaceExtension*) = nullptr;
    std::int32_t (*GetConstantAtom)(QXP*, std::int32_t kind, QXAtom*) = nullptr;
    std::int32_t (*GetAtomKind)(QXP*, QXAtom, std::int32_t*) = nullptr;
    std::int32_t (*DoubleToAtom)(QXP*, double, QXAtom*) = nullptr;
    std::int32_t (*AtomToDouble)(QXP*, QXAtom, double*) = nullptr;
    std::int32_t (*StringToAtom)(QXP*, const char* utf8, QXAtom*, bool intern) = nullptr;
    std::int32_t (*AtomToString)(QXP*, QXAtom, char** utf8) = nullptr;
    std::int32_t (*IntToAtom)(QXP*, std::int64_t, QXAtom*) = nullptr;
    std::int32_t (*AtomToInt)(QXP*, QXAtom, std::int32_t*) = nullptr;
    std::int32_t (*BoolToAtom)(QXP*, bool, QXAtom*) = nullptr;
    std::int32_t (*AtomToBool)(QXP*, QXAtom, bool*) = nullptr;
    std::int32_t (*HostObjectToAtom)(QXP*, void* host, const char* className, QXAtom*) = nullptr;
    // Only an atom of a host object of `className` gives its pointer.
    std::int32_t (*AtomToHostObject)(QXP*, QXAtom, const char* className, void** host) = nullptr;
    std::int32_t (*GetRootObject)(QXP*, QXAtom*) = nullptr;
    std::int32_t (*GetClassObject)(QXP*, const char* className, QXAtom*) = nullptr;
    std::int32_t (*CreateObject)(QXP*, const char* className, std::int32_t argc, QXAtom* argv, QXAtom*) = nullptr;
    std::int32_t (*FlushCache)(QXP*) = nullptr;
    std::int32_t (*GetProperty)(QXP*, QXAtom object, const char* name, QXAtom*) = nullptr;
    std::int32_t (*SetProperty)(QXP*, QXAtom object, const char* name, QXAtom value) = nullptr;
    std::int32_t (*InvokeMethod)(QXP*, QXAtom object, const char* name, std::int32_t argc, QXAtom* argv,
                                 QXAtom* result) = nullptr;
    std::int32_t (*BindToMethod)(QXP*, QXAtom object, const char* name, QXAtom*) = nullptr;
    std::int32_t (*BindToGetter)(QXP*, QXAtom object, const char* name, QXAtom*) = nullptr;
    std::int32_t (*BindToSetter)(QXP*, QXAtom object, const char* name, QXAtom*) = nullptr;
    // argv[0] is the receiver: any object of the bound member's class.
    std::int32_t (*InvokeBoundMethod)(QXP*, QXAtom bound, std::int32_t argc, QXAtom* argv, QXAtom* result) = nullptr;
    std::int32_t (*RectToAtom)(QXP*, double x, double y, double width, double height, QXAtom*) = nullptr;
    std::int32_t (*AtomToRect)(QXP*, QXAtom, double* x, double* y, double* width, double* height) = nullptr;
};
constexpr int kQXScriptingEntries = 26;
static_assert(sizeof(QXScriptingFuncs) == 8 + kQXScriptingEntries * sizeof(void*));

// External shapes: a colour as stored (red, green, blue, alpha), a line's
// flags, width (twips) and miter limit, a gradient, and an edge's points
// (twips).
struct QXColorRecord {
    std::uint8_t red, green, blue, alpha;
};
struct QXLineRecord {
    std::int32_t flags;
    std::int32_t width;
    std::int32_t miterLimit;
};
struct QXGradientRecord {
    std::uint8_t type;          // 0x10 linear, 0x12 radial, 0x13 focal radial
    std::uint8_t spreadAndInterpolation;
    std::int64_t matrix[6];     // a, b, c, d (16.16), tx, ty (twips)
    std::int32_t stopCount;     // at most 15
    struct Stop {
        std::uint8_t ratio;
        QXColorRecord color;
    } stops[15];
    std::int16_t focalPoint;
};
struct QXEdgePoint {
    std::int32_t x, y;
};
// A bitmap fill: its kind (bit 0 clipped, bit 1 not smoothed; 0x40 marks a
// fill), the matrix from the bitmap's pixels to twips and the shared
// bitmap (null when the host has none to give).
struct QXBitmapFillRecord {
    std::uint8_t type;
    std::int64_t matrix[6];     // a, b, c, d (16.16), tx, ty (twips)
    void* bitmap;
};

// A matrix of kQXP_GetShapeMatrices: a, b, c, d in 16.16, then the offset.
// The device matrix also gives its offset in quarter pixels as the
// renderer's chain of matrices places it (four times tx, ty, but finer
// under a plane placed in 3D). Where the shape is painted into the copy of
// a filtered or cached display object (along a chain placed flat), the
// device matrix also gives that copy's quarter pixels for the shape: its
// scale `copyA`..`copyD` (16.16) and how far, in quarter pixels, the copy
// puts the shape's origin from where the view's chain puts it; `inCopy` is
// 0 otherwise.
struct QXShapeMatrix {
    std::int32_t a, b, c, d, tx, ty;
    std::int32_t quarterX = 0, quarterY = 0;
    std::int32_t inCopy = 0;
    std::int32_t copyA = 0, copyB = 0, copyC = 0, copyD = 0, copyDx = 0, copyDy = 0;
};

// The slots of the player table that the scripting side adds (QXAbi.h has
// the others).
enum QXPScriptingSlot : std::size_t {
    // (QXScriptingFuncs*): fills the table for the version it holds; 0, or
    // non-zero for a version the library does not give.
    kQXP_GetScriptingFuncs = 140,
    // (int32 option, void* value): option 4 hands the host's loaded flag
    // (bool*), which the library sets once a movie is in level 0.
    kQXP_SetOption = 141,
    // (): the bitmap was taken away (QXP_SetBitmap with no pixels before).
    kQXP_BitmapDetached = 142,
    // External shapes, inside QXA_BuildEdges(id, flags, shape): the host
    // gives the shape's sections (BeginShape: fill and line counts; styles
    // number from 1 in each section), then its edges.
    kQXP_BeginShape = 143,          // (void* shape, int32 fills, int32 lines)
    kQXP_AddSolidFill = 144,        // (void* shape, const QXColorRecord*)
    kQXP_AddGradientFill = 145,     // (void* shape, const QXGradientRecord*)
    kQXP_AddBitmapFill = 146,       // (void* shape, const QXBitmapFillRecord*)
    kQXP_AddSolidLine = 147,        // (void* shape, const QXLineRecord*, const QXColorRecord*)
    kQXP_AddGradientLine = 148,     // (void* shape, const QXLineRecord*, const QXGradientRecord*)
    kQXP_AddBitmapLine = 149,       // (void* shape, const QXLineRecord*, const QXBitmapFillRecord*)
    kQXP_AddEdge = 150,             // see qxp::AddEdge
    // (void* shape, QXShapeMatrix* matrices, int32 capacity, int32* count,
    // QXShapeMatrix* device), inside QXA_BuildEdges: the matrices of the shape's display
    // object and of each of its parents, its own first (twips; up to
    // `capacity` of them, `count` all there are), and the shape's space to
    // the device pixels it is painted on (and the quarter pixels of the
    // filtered or cached copy it is painted in, if any). A shape that asks
    // is built again whenever these change, beyond a move of the whole by
    // device pixels.
    kQXP_GetShapeMatrices = 151,
    // (double* seconds): 1 while a movie that a view shows plays (a preview
    // movie of more than one picture), `seconds` then holding the time until
    // its next frame is due (0: due now); 0 when nothing plays, so the host
    // need not step the player.
    kQXP_NextFrameDue = 152,
    // (QXAtom* views, int32* rects, int32 capacity): the views other than
    // the one drawn whose shown movies changed picture at the play steps
    // since last asked, each once with the bitmap pixels it covered when
    // that view was last painted (left, top, right, bottom, four to a view;
    // all zero when not known: the whole view). Up to `capacity` are taken
    // and answered; the rest wait for the next call.
    kQXP_TakeViewsChanged = 153,
    // (void* shape, int32 line, int32 pattern, int32 lineFlags), inside
    // QXA_BuildEdges: the style added last (a line style when `line` is
    // non-zero, else a fill) is painted with the pattern (0 none, 2 the
    // selection hatch, 3 the highlight of a selected stroke), a line also
    // with the option bits of `lineFlags` (0x04: at least three device
    // pixels wide); non-zero when there is no such style or pattern.
    kQXP_SetLastStylePattern = 154,
    // (void* shape, int32 units), inside QXA_BuildEdges before its edges:
    // the shape's edge points count `units` to the twip (1 to 256; 1 when
    // not given). Its line widths and style matrices stay in twips.
    kQXP_SetShapeUnits = 155,
    // (void* shape, const QXShapeMatrix* m), inside QXA_BuildEdges: the
    // edges added after it are given in a space that `m` (its first six
    // words) maps into the shape's, and are painted as the renderer draws
    // an object under its own matrix: `m` concatenated onto the device
    // matrix and each point taken through that once (not first rounded to
    // the shape's twips). Null: the edges are in the shape's space again.
    // Non-zero inside a shape whose points count more than one to the twip.
    kQXP_SetEdgeMatrix = 156,
    // (void* shape, int32 joins), inside QXA_BuildEdges: the stroked edge
    // added last starts (0x1) and ends (0x2) where more than two stroke
    // ends meet, in the direction it was given; such an end is capped and
    // joined round whatever its style's caps and joins, as the renderer
    // strokes it. 0x4: its stroke starts anew with it, not joined to the
    // edge before (which the renderer's stroke does not pass on to it).
    // Non-zero when no edge was added yet or for other bits.
    kQXP_SetEdgeJoins = 157,
    // (void* shape, int32 key), inside QXA_BuildEdges: the gradient line
    // style added last stacks among strokes of one width and colours by
    // `key`, the sum (wrapping 32-bit) of the a, b, c and d terms of its
    // own gradient matrix, rather than by the terms of the matrix given,
    // which a host gives carried through the object's. Non-zero when the
    // style added last in the open section is no gradient line.
    kQXP_SetLastLineGradientKey = 158,
    // (void* shape), inside QXA_BuildEdges after BeginShape and before the
    // section's edges: the open section is painted with the one before it
    // as one, its fills at their depth and its strokes at theirs, none
    // stacked over another by its style (as the renderer draws the records
    // of a shape tween, each record a section). Non-zero in the first
    // section or once the open one has edges.
    kQXP_JoinSection = 159,
};

namespace qxp {
using GetScriptingFuncs = std::int32_t (*)(QXP*, QXScriptingFuncs*);
using SetOption = std::int32_t (*)(QXP*, std::int32_t option, void* value);
using BitmapDetached = std::int32_t (*)(QXP*);
using BeginShape = std::int32_t (*)(QXP*, void* shape, std::int32_t fills, std::int32_t lines);
using AddSolidFill = std::int32_t (*)(QXP*, void* shape, const QXColorRecord*);
using AddGradientFill = std::int32_t (*)(QXP*, void* shape, const QXGradientRecord*);
using AddBitmapFill = std::int32_t (*)(QXP*, void* shape, const void*);
using AddSolidLine = std::int32_t (*)(QXP*, void* shape, const QXLineRecord*, const QXColorRecord*);
using AddGradientLine = std::int32_t (*)(QXP*, void* shape, const QXLineRecord*, const QXGradientRecord*);
using AddBitmapLine = std::int32_t (*)(QXP*, void* shape, const QXLineRecord*, const void*);
// A quadratic edge; a straight one carries its midpoint as control point.
// Style indices count from 1 in the current section; 0 is none.
using AddEdge = std::int32_t (*)(QXP*, void* shape, bool newPath, const QXEdgePoint* start,
                                 const QXEdgePoint* control, const QXEdgePoint* end, bool straight,
                                 std::int32_t fill0, std::int32_t fill1, std::int32_t line);
using NextFrameDue = std::int32_t (*)(QXP*, double* seconds);
using TakeViewsChanged = std::int32_t (*)(QXP*, QXAtom* views, std::int32_t* rects, std::int32_t capacity);
using GetShapeMatrices = std::int32_t (*)(QXP*, void* shape, QXShapeMatrix* matrices, std::int32_t capacity,
                                          std::int32_t* count, QXShapeMatrix* device);
using SetLastStylePattern = std::int32_t (*)(QXP*, void* shape, std::int32_t line, std::int32_t pattern,
                                             std::int32_t lineFlags);
using SetShapeUnits = std::int32_t (*)(QXP*, void* shape, std::int32_t units);
using SetEdgeMatrix = std::int32_t (*)(QXP*, void* shape, const QXShapeMatrix* m);
using SetEdgeJoins = std::int32_t (*)(QXP*, void* shape, std::int32_t joins);
using SetLastLineGradientKey = std::int32_t (*)(QXP*, void* shape, std::int32_t key);
using JoinSection = std::int32_t (*)(QXP*, void* shape);
} // namespace qxp

// A build flag of QXA_BuildEdges: the shape shows its selected parts, in
// the selection patterns (kQXP_SetLastStylePattern).
constexpr std::uint32_t kQXBuildSelectionPattern = 0x100000;

// A shape flag (SetFlagsAndBounds' first word, handed to QXA_BuildEdges):
// the shape is built in its outline colours itself (a text in outline
// view: its glyphs in the outline colour, its box as drawn) and painted
// under the colours above it as they were before the outline colour.
constexpr std::uint32_t kQXBuildOwnOutlineColours = 0x80000;

// A build flag of QXA_BuildEdges: the shape is built under the matrix a
// running scale or skew drag last gave it (a display shape in sizing mode
// kQXSizingScale) rather than its own.
constexpr std::uint32_t kQXBuildDragMatrix = 0x40000000;
// The sizing mode (a display shape's "SetSizing") of a scale or skew drag.
constexpr std::int32_t kQXSizingScale = 1;
// The sizing modes of a distort drag and of an envelope drag: the shape is
// built through the drag's distortion (kQXBuildDistort) or its envelope
// (kQXBuildEnvelope), each given to the host's builders apart.
constexpr std::int32_t kQXSizingDistort = 2;
constexpr std::int32_t kQXSizingEnvelope = 4;
constexpr std::uint32_t kQXBuildEnvelope = 0x2000000;
constexpr std::uint32_t kQXBuildDistort = 0x4000000;

// Whether a shape in the sizing mode is built otherwise than under its own
// placement: again at each new bounds of the drag.
constexpr bool QXSizingBuildsAnew(std::int32_t mode)
{
    return mode == kQXSizingScale || mode == kQXSizingDistort || mode == kQXSizingEnvelope;
}

// The option of kQXP_SetOption that hands the loaded flag.
constexpr std::int32_t kQXOptionLoadedFlag = 4;
// The option of kQXP_SetOption (its value unused) by which the host says it
// composes the bitmap set last (QXP_SetBitmap) itself, as after its first
// QXP_DrawRect: the library paints into it only where asked to, never the
// whole of it on its own at a play step. Setting a bitmap again ends it.
// Non-zero without a bitmap.
constexpr std::int32_t kQXOptionHostComposes = 5;
