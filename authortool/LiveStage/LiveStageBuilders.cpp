// The builders: the geometry of document shapes, bitmaps and video handed
// to the stage movie's external shapes while it asks for them
// (QXA_BuildEdges). Shapes are walked edge by edge in runs along their
// boundary loops; styles become the player's fill and line sections and
// every edge an external-shape edge in twips after the object's matrix.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "Geometry/Curve.h"
#include "Geometry/Envelope.h"
#include "Geometry/FMatrix.h"
#include "Geometry/Path.h"
#include "Geometry/Shape.h"
#include "Geometry/ShapeFeatures.h"
#include "Geometry/ShapeGuides.h"
#include "Geometry/ShapeHitTest.h"
#include "Geometry/ShapeLoops.h"
#include "Geometry/ShapeMerge.h"
#include "Geometry/ShapeSelect.h"
#include "Geometry/ShapeStroke.h"
#include "ObjectStore/MediaBits.h"
#include "ObjectStore/MorphShape.h"
#include "ObjectStore/PicASObj.h"
#include "ObjectStore/PicBitmap.h"
#include "ObjectStore/PicShape.h"
#include "ObjectStore/PicText.h"
#include "ObjectStore/PicUpdate.h"
#include "ObjectStore/PicVeldsparText.h"
#include "ObjectStore/PicVideoStream.h"
#include "ObjectStore/SharedQXBitmap.h"
#include "LiveStage/LiveStage.h"
#include "LiveStage/LiveStageMemory.h"
#include "StageView/StageView.h"
#include "Renderer/DrawShapeLines.h"
#include "playerengine/BitBuffer.h"

namespace {

constexpr std::uint32_t kEnvelopeBit = 0x2000000;
constexpr std::uint32_t kDistortBit = 0x4000000;
constexpr SRECT kNoGuides{rectEmptyValue, rectEmptyValue, rectEmptyValue, rectEmptyValue};

bool HasGuides(const SRECT& grid)
{
    return !RectIsEmpty(&grid) && grid.xmin < grid.xmax && grid.ymin < grid.ymax;
}

// The shape cut at the four scale-9 guides of the grid (twips of the space
// `m` maps the shape into), in `out` (initialised), its styles in the same
// order.
void CutAtGuides(SHAPE* shape, const SRECT& grid, const MATRIX& m, SHAPE* out)
{
    for (std::int32_t i = 0; i < shape->nFills; ++i)
        ShapeFindFill(out, &shape->fills[i]);
    for (std::int32_t i = 0; i < shape->nLines; ++i)
        ShapeFindLine(out, &shape->lines[i]);
    ShapeMerge(shape, out, 3);
    SRECT lines = grid;
    MATRIX placed = m;
    ShapeBreakAtGuides(out, lines, &placed);
}
constexpr std::uint32_t kHatchBit = 0x8000000;
constexpr std::uint32_t kHighlightBit = 0x20000000;
constexpr std::uint32_t kNoStrokeBit = 0x80000000;

QXColorRecord ColourOf(const SRGB& c, bool opaque)
{
    return QXColorRecord{c.rgb.red, c.rgb.green, c.rgb.blue, opaque ? std::uint8_t(255) : c.rgb.alpha};
}

void PutMatrix(const MATRIX& m, std::int64_t out[6])
{
    out[0] = m.a;
    out[1] = m.b;
    out[2] = m.c;
    out[3] = m.d;
    out[4] = m.tx;
    out[5] = m.ty;
}

// The style's matrix followed by the object's (the style's alone without one).
MATRIX StyleMatrix(const SHAPE_FILL& fill, const MATRIX* m)
{
    MATRIX out = fill.matrix;
    if (m)
        MatrixConcat(&fill.matrix, m, &out);
    return out;
}

QXGradientRecord GradientOf(const SHAPE_FILL& fill, const MATRIX* m, bool opaque)
{
    QXGradientRecord g{};
    const bool radial = fill.style == SHAPE_FILL::fillRadialGradient;
    g.type = radial ? (fill.focalPoint != 0 ? 0x13 : 0x12) : 0x10;
    g.spreadAndInterpolation = fill.gradFlags;
    PutMatrix(StyleMatrix(fill, m), g.matrix);
    g.stopCount = std::min<int>(fill.gradCount, SHAPE_FILL::maxGradient);
    for (int i = 0; i < g.stopCount; ++i) {
        g.stops[i].ratio = fill.posArray[i];
        g.stops[i].color = ColourOf(fill.colorArray[i], opaque);
    }
    g.focalPoint = fill.focalPoint;
    return g;
}

QXLineRecord LineOf(const SHAPE_LINE& line)
{
    const std::int32_t f = ConvertLineParameterToFlag(&line);
    return QXLineRecord{(f & 0xFF) | ((f & 0xC0) << 2), line.thickness, line.miterLimit & 0x3FFF};
}

// A shape's style index as the player counts it: 0 for none and beyond the table.
std::int32_t StyleIndex(std::uint16_t raw, std::int32_t count)
{
    const std::int32_t i = raw & styleIndexMask;
    return i <= count ? i : 0;
}

QXEdgePoint Midpoint(const QXEdgePoint& a, const QXEdgePoint& b)
{
    // In 64 bits: coordinates near the 32-bit limits do not overflow.
    return QXEdgePoint{static_cast<std::int32_t>((std::int64_t{a.x} + b.x) >> 1),
                       static_cast<std::int32_t>((std::int64_t{a.y} + b.y) >> 1)};
}

// The areas a shape's strokes cover, merged into a target shape.
// With `specialOnly`, plain solid strokes are left out.
class StrokeAreas : public CDrawShapeLines
{
public:
    explicit StrokeAreas(SHAPE* target, bool specialOnly = false)
        : CDrawShapeLines(target), m_specialOnly(specialOnly)
    {
    }
    void DrawFancyStroke(PATH* path, SHAPE_LINE* line) override
    {
        ++m_fancy;
        CDrawShapeLines::DrawFancyStroke(path, line);
        --m_fancy;
    }
    void DrawPathPlain(PATH* path, SHAPE_LINE* line, SHAPE_FILL* fill, bool flag) override
    {
        if (m_specialOnly && m_fancy == 0 && !fill)
            return;
        CDrawShapeLines::DrawPathPlain(path, line, fill, flag);
    }

private:
    bool m_specialOnly;
    int m_fancy = 0;
};

// What a builder gives a half-edge: whether it is emitted, and its sides'
// fills and its line in the section's numbering.
struct EdgeStyles {
    bool take = false;
    std::int32_t fill0 = 0, fill1 = 0, line = 0;
    bool operator==(const EdgeStyles&) const = default;
};

void Stamp(SHAPE_EDGE* e, std::int32_t stamp)
{
    e->half[0].visit = e->half[1].visit = stamp;
}

// The edge a half-edge belongs to, and its other half: the edge walk's
// innermost steps, kept here where the compiler can see through them.
inline SHAPE_EDGE* EdgeOf(SHAPE_EDGE_HALF* half)
{
    SHAPE_EDGE_HALF* first = half - (half->flags & SHAPE_EDGE_HALF::halfOne);
    return reinterpret_cast<SHAPE_EDGE*>(reinterpret_cast<char*>(first) - offsetof(SHAPE_EDGE, half));
}

inline SHAPE_EDGE_HALF* TwinOf(SHAPE_EDGE_HALF* half)
{
    return (half->flags & SHAPE_EDGE_HALF::halfOne) ? half - 1 : half + 1;
}

// The half-edge before `h` on its boundary loop.
SHAPE_EDGE_HALF* LoopPrev(SHAPE_EDGE_HALF* h)
{
    if (!h->vertex)
        return nullptr;
    return HalfPartner(ShapeEdgeHalfPrev(h));
}

// The edges of `shape` whose line `lineOf` gives (from 1, 0 none) copied
// into `side` (initialised) with that line, for expanding their strokes.
template <class LineOf>
void CopyForStrokes(SHAPE* shape, SHAPE* side, LineOf lineOf)
{
    QTREE_ITER iter;
    QTreeIterInit(&iter, &shape->qtree, 0, nullptr);
    while (SHAPE_EDGE* e = ShapeEdgeIterNext(&iter)) {
        const std::int32_t line = lineOf(e);
        SHAPE_EDGE* copy = nullptr;
        if (line && ShapeEdgeCreate(&e->curve, &copy) == 0) {
            copy->line = ShapeFindLine(side, &shape->lines[line - 1]);
            ShapeMergeEdge(side, copy, 0, 3);
        }
    }
}

// A bitmap style handed to the player with its shared bitmap locked: the
// player library unlocks it when it lets the style go
// (QXA_UnlockSharedBitmap); a style it refuses gives the lock back at once.
template <class Add>
void AddLockedBitmap(SharedQXBitmap* bitmap, Add add)
{
    if (bitmap)
        bitmap->LockBitmap();
    if (add() != 0 && bitmap)
        bitmap->UnlockBitmap();
}

} // namespace

// One build's target and mapping: the external shape being built, the
// object's matrix, the build flags and the distort matrix.
struct CStagePlayer::EdgeRun {
    CStagePlayer& player;
    void* handle;
    const MATRIX& m;
    std::uint32_t flags;
    // The edges go to the core in the object's space, under `m` (which the
    // core puts on the device's matrix as the renderer does), rather than
    // taken through `m` here (a move of an odd twip would land its edges a
    // sub-pixel from the renderer's).
    bool underMatrix = false;

    // `strokeBreak`: h's stroke starts anew at h, where the renderer ends
    // the stroke before it (a vertex not passed on to exactly one edge of
    // that stroke).
    void Emit(SHAPE_EDGE_HALF* h, bool newPath, const EdgeStyles& s, bool strokeBreak = false)
    {
        if (walkShortcuts && !(flags & (kDistortBit | kEnvelopeBit))) {
            // The edge's own curve read in h's direction and taken out of
            // shape units in place.
            const CURVE& k = EdgeOf(h)->curve;
            const bool reversed = (h->flags & SHAPE_EDGE_HALF::halfOne) != 0;
            SPOINT p[3] = {reversed ? k.anchor2 : k.anchor1, k.control, reversed ? k.anchor1 : k.anchor2};
            for (SPOINT& q : p) {
                q.x >>= shapeUnitShift;
                q.y >>= shapeUnitShift;
            }
            AddEdge(h, newPath, s, strokeBreak, p, k.isLine != 0);
            return;
        }
        CURVE c;
        HalfDirectedCurve(h, &c);
        if (flags & kDistortBit) {
            FMatrixTransformShapePoint(&player.mDistortMatrix, &c.anchor1, &c.anchor1);
            FMatrixTransformShapePoint(&player.mDistortMatrix, &c.control, &c.control);
            FMatrixTransformShapePoint(&player.mDistortMatrix, &c.anchor2, &c.anchor2);
        }
        if ((flags & kEnvelopeBit) && player.mHasEnvelope) {
            EmitEnveloped(c, newPath, s, JoinsOf(h, s) | (strokeBreak && s.line ? 0x4 : 0));
            return;
        }
        CurveShift(&c, -shapeUnitShift);
        SPOINT p[3] = {c.anchor1, c.control, c.anchor2};
        AddEdge(h, newPath, s, strokeBreak, p, c.isLine != 0);
    }

    // h's edge, its points `p` in twips in the object's space, to the core.
    void AddEdge(SHAPE_EDGE_HALF* h, bool newPath, const EdgeStyles& s, bool strokeBreak, SPOINT* p, bool isLine)
    {
        if (!underMatrix)
            for (int i = 0; i < 3; ++i)
                MatrixTransformPoint(&m, &p[i], &p[i]);
        const QXEdgePoint start{p[0].x, p[0].y}, end{p[2].x, p[2].y};
        const QXEdgePoint control = isLine ? Midpoint(start, end) : QXEdgePoint{p[1].x, p[1].y};
        player.QXP_AddEdge(handle, newPath, start, &control, end, isLine, s.fill0, s.fill1, s.line);
        if (const std::int32_t joins = JoinsOf(h, s) | (strokeBreak && s.line ? 0x4 : 0))
            player.QXP_SetEdgeJoins(handle, joins);
    }

    // The ends of h's stroke, in h's direction, where more than two stroke
    // ends meet (0x1 its start, 0x2 its end), as the shape's join flags
    // mark them; none without a line.
    static std::int32_t JoinsOf(SHAPE_EDGE_HALF* h, const EdgeStyles& s)
    {
        if (!s.line)
            return 0;
        const std::uint8_t f = EdgeOf(h)->curve.userFlags;
        const bool reversed = (h->flags & SHAPE_EDGE_HALF::halfOne) != 0;
        const bool atStart = (f & (reversed ? SHAPE_EDGE::joinEnd : SHAPE_EDGE::joinStart)) != 0;
        const bool atEnd = (f & (reversed ? SHAPE_EDGE::joinStart : SHAPE_EDGE::joinEnd)) != 0;
        return (atStart ? 0x1 : 0) | (atEnd ? 0x2 : 0);
    }

    // The edge (shape units) bent through the envelope: refined into
    // pieces until each lies near the bent curve, the pieces emitted in
    // order as curves, the first keeping the new-path flag.
    // The first piece keeps the start's join marks (0x1 and 0x4 of
    // `joins`), the last the end's (0x2).
    void EmitEnveloped(const CURVE& units, bool newPath, const EdgeStyles& s, std::int32_t joins)
    {
        player.PrepareEnvelopeSurfaces();
        EnvelopeEdge root;
        CurveShift(&units, -shapeUnitShift, &root.source);
        root.source.userFlags = 0;
        if (root.source.isLine) {
            root.source.isLine = 0;
            const QXEdgePoint mid = Midpoint({root.source.anchor1.x, root.source.anchor1.y},
                                             {root.source.anchor2.x, root.source.anchor2.y});
            root.source.control = SPOINT{mid.x, mid.y};
        }
        CURVE inUnits;
        CurveShift(&root.source, shapeUnitShift, &inUnits);
        if (ShapeEdgeCreate(&inUnits, &root.edge) != 0 || !root.edge)
            return;
        root.ownsEdge = true;
        const SRECT& untouched =
            RectIsEmpty(&player.mEnvelopeBounds) ? player.mEnvelopeDomain : player.mEnvelopeBounds;
        const EnvelopeSurface* sides = player.mEnvelopeSurfaces;
        root.Refine(EnvelopeEdge::Sides{sides[0], sides[1], sides[2], sides[3], untouched}, 0);
        std::int32_t pieces = 0;
        AddPieces(root, newPath, s, joins & 0x5, pieces);
        if ((joins & 0x2) && pieces > 0)
            player.QXP_SetEdgeJoins(handle, 0x2 | (pieces == 1 ? joins & 0x5 : 0));
    }

    void AddPieces(const EnvelopeEdge& node, bool& newPath, const EdgeStyles& s, std::int32_t startJoin,
                   std::int32_t& pieces)
    {
        if (node.left || node.right) {
            if (node.left)
                AddPieces(*node.left, newPath, s, startJoin, pieces);
            if (node.right)
                AddPieces(*node.right, newPath, s, startJoin, pieces);
            return;
        }
        if (!node.edge)
            return;
        CURVE c;
        CurveShift(&node.edge->curve, -shapeUnitShift, &c);
        SPOINT p[3] = {c.anchor1, c.control, c.anchor2};
        if (!underMatrix)
            for (SPOINT& q : p)
                MatrixTransformPoint(&m, &q, &q);
        const QXEdgePoint start{p[0].x, p[0].y}, control{p[1].x, p[1].y}, end{p[2].x, p[2].y};
        player.QXP_AddEdge(handle, newPath, start, &control, end, false, s.fill0, s.fill1, s.line);
        if (pieces++ == 0 && startJoin)
            player.QXP_SetEdgeJoins(handle, startJoin);
        newPath = false;
    }

    // Every edge once: from each edge not yet given (first back along its
    // loop while the one before has the same styles, when `walkBack`), on
    // along the loop while the edges there are not given; at an edge already
    // given the path goes on through another edge leaving the vertex reached,
    // or ends. An edge the builder does not take ends the path.
    template <class StylesOf>
    void Walk(SHAPE* shape, bool walkBack, StylesOf stylesOf)
    {
        // Bent edges (distorted, enveloped) are bent in the object's space
        // and go under its matrix as the others do.
        const QXShapeMatrix own{m.a, m.b, m.c, m.d, m.tx, m.ty};
        underMatrix = player.QXP_SetEdgeMatrix(handle, &own) == 0;
        WalkEdges(shape, walkBack, stylesOf);
        if (underMatrix)
            player.QXP_SetEdgeMatrix(handle, nullptr);
        underMatrix = false;
    }

    // Whether the renderer strokes h on through its far vertex: exactly one
    // other edge there has h's line word (index and selected bit).
    static bool StrokeGoesOn(SHAPE_EDGE_HALF* h)
    {
        SHAPE_EDGE_HALF* twin = TwinOf(h);
        const std::uint16_t word = EdgeOf(h)->line;
        int others = 0;
        if (SHAPE_VERTEX* v = twin->vertex)
            for (SHAPE_EDGE_HALF* x = v->halves; x; x = x->next)
                others += x != twin && EdgeOf(x)->line == word;
        return others == 1;
    }

    // StrokeGoesOn, reading a ring of two from the vertex's sorted count
    // rather than walking it when the shortcuts are on.
    bool GoesOn(SHAPE_EDGE_HALF* h) const
    {
        if (walkShortcuts) {
            SHAPE_EDGE_HALF* twin = TwinOf(h);
            const SHAPE_VERTEX* v = twin->vertex;
            if (!v)
                return false;
            constexpr std::uint16_t ringOfTwo = SHAPE_VERTEX::vertexSorted | (2u << SHAPE_VERTEX::vertexCountShift);
            if ((v->flags & (SHAPE_VERTEX::vertexSorted | SHAPE_VERTEX::vertexCountMask)) == ringOfTwo) {
                SHAPE_EDGE_HALF* other = v->halves == twin ? twin->next : v->halves;
                return other && EdgeOf(other)->line == EdgeOf(h)->line;
            }
        }
        return StrokeGoesOn(h);
    }

    // Whether h's stroke ends at its far vertex because its style breaks at
    // corners and that vertex is one (not two curves meeting smoothly).
    static bool StrokeBreaksAtCorner(const SHAPE* shape, SHAPE_EDGE_HALF* h)
    {
        const std::uint16_t index = EdgeOf(h)->line & styleIndexMask;
        if (index < 1 || index > shape->nLines || !(shape->lines[index - 1].lineFlags & SHAPE_LINE::breakAtCorners))
            return false;
        const SHAPE_VERTEX* far = TwinOf(h)->vertex;
        return far && !ShapeVertexIsSmooth(far);
    }

    template <class StylesOf>
    void WalkEdges(SHAPE* shape, bool walkBack, StylesOf stylesOf)
    {
        ShapeBuildContours(shape);
        anyCorners = !walkShortcuts;
        for (std::int32_t i = 0; i < shape->nLines && !anyCorners; ++i)
            anyCorners = (shape->lines[i].lineFlags & SHAPE_LINE::breakAtCorners) != 0;
        const std::int32_t back = walkBack ? ++shapeTime : 0;
        const std::int32_t done = ++shapeTime;
        auto given = [&](SHAPE_EDGE_HALF* x) { return EdgeOf(x)->half[0].visit == done; };
        QTREE_ITER iter;
        QTreeIterInit(&iter, &shape->qtree, 0, nullptr);
        while (SHAPE_EDGE* e = ShapeEdgeIterNext(&iter)) {
            if (e->half[0].visit == done)
                continue;
            SHAPE_EDGE_HALF* h = &e->half[0];
            EdgeStyles s = stylesOf(h);
            if (!s.take) {
                Stamp(e, done);
                continue;
            }
            if (walkBack) {
                Stamp(e, back);
                for (SHAPE_EDGE_HALF* p = LoopPrev(h); p; p = LoopPrev(p)) {
                    SHAPE_EDGE* pe = EdgeOf(p);
                    if (pe->half[0].visit == back || pe->half[0].visit == done || !(stylesOf(p) == s))
                        break;
                    Stamp(pe, back);
                    h = p;
                }
            }
            // The path is gathered first: a stroked loop is given the way
            // round the renderer strokes it.
            path.clear();
            while (h) {
                Stamp(EdgeOf(h), done);
                path.push_back({h, s});
                SHAPE_EDGE_HALF* const far = TwinOf(h);
                SHAPE_EDGE_HALF* next = far->vertex ? ShapeRingSuccessor(far) : nullptr;
                if (next && given(next)) {
                    next = nullptr;
                    if (SHAPE_VERTEX* v = TwinOf(h)->vertex)
                        for (SHAPE_EDGE_HALF* x = v->halves; x && !next; x = x->next)
                            if (!given(x))
                                next = x;
                }
                if (next) {
                    s = stylesOf(next);
                    if (!s.take)
                        next = nullptr;
                }
                h = next;
            }
            if (loopsAsTheRenderer)
                TurnStrokedLoop(&e->half[0], stylesOf);
            MarkWhereStrokesGoOn(shape, path, goesOn);
            // A path each of whose strokes is one of the renderer's chains is
            // given as it stands; one whose stroke ends where the renderer's
            // goes on is given without its lines, its strokes kept for the
            // chains (every path such a chain runs through is one of these).
            const bool apart = strokesInChains && EndsWhereTheRendererGoesOn(shape);
            EmitPath(shape, path.data(), goesOn.data(), path.size(), apart);
            if (apart)
                for (const auto& [x, styles] : path)
                    if (styles.line)
                        deferred.push_back(EdgeOf(x));
        }
        if (!deferred.empty())
            EmitChains(shape, stylesOf);
    }

    using Entry = std::pair<SHAPE_EDGE_HALF*, EdgeStyles>;

    // For each edge of `p` with a line, whether the renderer strokes it on
    // through its far vertex (into exactly one other edge of its line word,
    // not at a corner its style breaks at).
    void MarkWhereStrokesGoOn(const SHAPE* shape, const std::vector<Entry>& p, std::vector<std::uint8_t>& on) const
    {
        on.resize(p.size());
        for (std::size_t i = 0; i < p.size(); ++i)
            on[i] = p[i].second.line && GoesOn(p[i].first) &&
                    !(anyCorners && StrokeBreaksAtCorner(shape, p[i].first));
    }

    // A gathered path of n edges (`on` from MarkWhereStrokesGoOn), each
    // edge in turn; without its lines when `fillsOnly` (the strokes given
    // apart). A break matters only between edges of one stroke (the stage
    // ends a stroke where its line changes).
    void EmitPath(const SHAPE* shape, const Entry* p, const std::uint8_t* on, std::size_t n, bool fillsOnly)
    {
        bool fresh = true;
        for (std::size_t i = 0; i < n; ++i) {
            EdgeStyles s = p[i].second;
            if (fillsOnly)
                s.line = 0;
            if (!s.fill0 && !s.fill1 && !s.line) {
                fresh = true;   // nothing of it is drawn here
                continue;
            }
            const bool strokeBreak = i > 0 && s.line && p[i - 1].second.line == s.line && !on[i - 1];
            if (runEndsAtLineChange && i > 0 && p[i - 1].second.line != s.line)
                fresh = true;
            Emit(p[i].first, fresh, s, strokeBreak);
            fresh = false;
        }
    }

    // Whether a stroke of the gathered path starts or ends at a vertex the
    // renderer strokes on through (and is not the loop closing there).
    bool EndsWhereTheRendererGoesOn(const SHAPE* shape) const
    {
        const std::size_t n = path.size();
        for (std::size_t i = 0; i < n;) {
            const std::int32_t line = path[i].second.line;
            std::size_t j = i;
            while (j + 1 < n && path[j + 1].second.line == line && goesOn[j])
                ++j;
            if (line) {
                SHAPE_EDGE_HALF* first = path[i].first;
                SHAPE_EDGE_HALF* last = path[j].first;
                const bool closed = first->vertex && TwinOf(last)->vertex == first->vertex;
                if (!closed) {
                    const bool intoFirst = first->vertex && GoesOn(TwinOf(first)) &&
                                           !(anyCorners && StrokeBreaksAtCorner(shape, TwinOf(first)));
                    if (intoFirst || goesOn[j])
                        return true;
                }
            }
            i = j + 1;
        }
        return false;
    }

    // The one half-edge that carries h's stroke on past its far vertex, as
    // the renderer chains strokes; null where its stroke ends there.
    static SHAPE_EDGE_HALF* ChainNext(const SHAPE* shape, SHAPE_EDGE_HALF* h)
    {
        if (StrokeBreaksAtCorner(shape, h))
            return nullptr;
        SHAPE_EDGE_HALF* twin = TwinOf(h);
        const std::uint16_t word = EdgeOf(h)->line;
        SHAPE_EDGE_HALF* found = nullptr;
        if (SHAPE_VERTEX* v = twin->vertex)
            for (SHAPE_EDGE_HALF* x = v->halves; x; x = x->next) {
                if (x == twin || EdgeOf(x)->line != word)
                    continue;
                if (found)
                    return nullptr;
                found = x;
            }
        return found;
    }

    // The strokes kept apart from the fills (`deferred`), chain by chain as
    // the renderer strokes them: from an edge forward to one end of its
    // chain, then back over all of it from there, each chain a path of its
    // own.
    template <class StylesOf>
    void EmitChains(SHAPE* shape, StylesOf stylesOf)
    {
        const std::int32_t kept = ++shapeTime;
        const std::int32_t ahead = ++shapeTime;
        const std::int32_t given = ++shapeTime;
        for (SHAPE_EDGE* e : deferred)
            Stamp(e, kept);
        auto open = [&](SHAPE_EDGE_HALF* x) { return EdgeOf(x)->half[0].visit == kept; };
        for (SHAPE_EDGE* e : deferred) {
            if (e->half[0].visit != kept)
                continue;
            SHAPE_EDGE_HALF* h = &e->half[0];
            for (;;) {
                Stamp(EdgeOf(h), ahead);
                SHAPE_EDGE_HALF* next = ChainNext(shape, h);
                if (!next || !open(next))
                    break;
                h = next;
            }
            bool fresh = true;
            for (h = TwinOf(h); h;) {
                Stamp(EdgeOf(h), given);
                const EdgeStyles s = stylesOf(h);
                if (s.take && s.line) {
                    Emit(h, fresh, EdgeStyles{true, 0, 0, s.line});
                    fresh = false;
                }
                SHAPE_EDGE_HALF* next = ChainNext(shape, h);
                h = next && (open(next) || EdgeOf(next)->half[0].visit == ahead) ? next : nullptr;
            }
        }
        deferred.clear();
    }

    // A closed path of one stroke, through `first` (half 0 of the edge the
    // walk began from), turned to run as the renderer strokes the loop: it
    // walks on from `first` round to it again and strokes back the way it
    // came, from the vertex `first` starts at. Each edge is then given the
    // other way (its fills swapping sides); a path whose edges would not all
    // be taken so, or that is open, is left as walked.
    template <class StylesOf>
    void TurnStrokedLoop(SHAPE_EDGE_HALF* first, StylesOf stylesOf)
    {
        if (path.size() < 2 || !path.front().second.line)
            return;
        SHAPE_EDGE_HALF* const head = path.front().first;
        if (!head->vertex || TwinOf(path.back().first)->vertex != head->vertex)
            return;
        std::size_t at = path.size();
        for (std::size_t i = 0; i < path.size(); ++i) {
            if (path[i].first == first)
                at = i;
        }
        if (at == path.size())
            return;
        turned.clear();
        for (std::size_t k = 0; k < path.size(); ++k) {
            const auto& [h, styles] = path[(at + path.size() - 1 - k) % path.size()];
            SHAPE_EDGE_HALF* twin = TwinOf(h);
            // Every builder's styles for a twin are the half's own with the
            // sides swapped; the reference asks for them again.
            const EdgeStyles back =
                walkShortcuts ? EdgeStyles{styles.take, styles.fill1, styles.fill0, styles.line} : stylesOf(twin);
            if (!back.take || back.line != styles.line || back.line != path.front().second.line)
                return;
            turned.push_back({twin, back});
        }
        path.swap(turned);
    }

    std::vector<Entry> path, turned;
    std::vector<std::uint8_t> goesOn;
    std::vector<SHAPE_EDGE*> deferred;
    const bool loopsAsTheRenderer = StrokedLoopsAsTheRenderer();
    const bool walkShortcuts = EdgeWalkShortcuts();
    bool anyCorners = true;   // some line of the shape breaks at corners
    // The shape's own strokes (not an outline's): where the fill runs would
    // end a stroke the renderer strokes on, the fill runs go without their
    // lines and the strokes follow in the renderer's chains.
    bool strokesInChains = false;
    // Each change of line along a path starts a new one (the outline of a
    // fill, whose line tells selected edges from the others).
    bool runEndsAtLineChange = false;
};

bool CStagePlayer::FillsUnder(void* handle, const MATRIX& m)
{
    const QXShapeMatrix own{m.a, m.b, m.c, m.d, m.tx, m.ty};
    return QXP_SetEdgeMatrix(handle, &own) == 0;
}

void CStagePlayer::BuildFill(const SHAPE_FILL& fill, const MATRIX* m, void* handle, bool opaque)
{
    if (fill.style & SHAPE_FILL::fillGradientBit) {
        QXP_AddGradientFill(handle, GradientOf(fill, m, opaque));
    } else if (fill.style & SHAPE_FILL::fillBitmapBit) {
        auto* bits = dynamic_cast<CMediaBits*>(fill.media);
        if (!bits) {
            QXP_AddSolidFill(handle, QXColorRecord{0, 0, 255, 0});
            return;
        }
        QXBitmapFillRecord record{};
        record.type = static_cast<std::uint8_t>((fill.style & 3) | 0x40);
        PutMatrix(StyleMatrix(fill, m), record.matrix);
        SharedQXBitmap* shared = bits->GetSharedBitmap();
        record.bitmap = static_cast<QXBitmap*>(shared);
        AddLockedBitmap(shared, [&] { return QXP_AddBitmapFill(handle, record); });
    } else {
        QXP_AddSolidFill(handle, ColourOf(fill.color, opaque));
    }
}

void CStagePlayer::BuildStroke(const SHAPE_LINE& line, const MATRIX* m, void* handle, bool opaque)
{
    const QXLineRecord record = LineOf(line);
    const SHAPE_FILL& fill = line.fill;
    if (fill.style & SHAPE_FILL::fillGradientBit) {
        // Its matrix is given carried through `m` where there is one; among
        // strokes of one width and colours it stacks, as the renderer stacks
        // it, by its own.
        if (QXP_AddGradientLine(handle, record, GradientOf(fill, m, opaque)) == 0)
            QXP_SetLastLineGradientKey(handle, ShapeLineGradientKey(&line));
    } else if (fill.style & SHAPE_FILL::fillBitmapBit) {
        QXBitmapFillRecord bitmap{};
        bitmap.type = static_cast<std::uint8_t>(fill.style & 3);
        PutMatrix(StyleMatrix(fill, m), bitmap.matrix);
        SharedQXBitmap* shared = nullptr;
        if (auto* bits = dynamic_cast<CMediaBits*>(fill.media))
            shared = bits->GetSharedBitmap();
        bitmap.bitmap = static_cast<QXBitmap*>(shared);
        AddLockedBitmap(shared, [&] { return QXP_AddBitmapLine(handle, record, bitmap); });
    } else {
        QXP_AddSolidLine(handle, record, ColourOf(fill.color, opaque));
    }
}

bool CStagePlayer::IsDraggedGeometry(CPicShape* object, SHAPE* shape) const
{
    if (!mFillDrag.moved || !object || mFillDrag.object != object)
        return false;
    return shape == &object->shape || (shape == mCutShape && mCutFrom == &object->shape);
}

SHAPE_FILL CStagePlayer::BuiltFill(CPicShape* object, SHAPE* shape, int index) const
{
    if (mFillDrag.fill == index + 1 && IsDraggedGeometry(object, shape))
        return mFillDrag.style;
    return shape->fills[index];
}

SHAPE_LINE CStagePlayer::BuiltLine(CPicShape* object, SHAPE* shape, int index) const
{
    SHAPE_LINE line = shape->lines[index];
    if (mFillDrag.line == index + 1 && IsDraggedGeometry(object, shape))
        line.fill = mFillDrag.style;
    return line;
}

void CStagePlayer::PrepareEnvelopeSurfaces()
{
    if (mEnvelopeReady)
        return;
    for (int i = 0; i < 4; ++i) {
        SPOINT side[7];
        GetCurvePoints(mEnvelopePoints, i, side);
        mEnvelopeSurfaces[i].Reset(side);
    }
    mEnvelopeReady = true;
}

void CStagePlayer::FillShadingBitmap()
{
    double scale = 1.0;
    if (mBitBuffer)
        scale = mBufferScale;
    else if (mActiveView)
        scale = mActiveView->GetScreenScalefactor();
    scale = std::clamp(scale, 1.0, 16.0);
    const int size = static_cast<int>(4.0 * scale);
    if (mShadingBitmap && mShadingBitmap->width() == size)
        return;
    auto pattern = std::make_unique<CBitBuffer>();
    if (!pattern->CreateBits(size, size))
        return;
    const int cell = static_cast<int>(scale);
    for (int i = 0; i < cell; ++i)
        for (int x = 0; x < cell; ++x) {
            pattern->Row(cell + i)[x] = 0xFF000000u;
            pattern->Row(3 * cell + i)[2 * cell + x] = 0xFF000000u;
        }
    mShadingBitmap = std::move(pattern);
}

SharedQXBitmap* CStagePlayer::NewShadingBitmap()
{
    FillShadingBitmap();
    if (!mShadingBitmap)
        return nullptr;
    SBitmapCore pixels{};
    pixels.format = SBitmapCore::format32;
    pixels.width = mShadingBitmap->width();
    pixels.height = mShadingBitmap->height();
    pixels.rowBytes = mShadingBitmap->rowBytes();
    pixels.bits = mShadingBitmap->LockBits();
    pixels.bitsNotOwned = true;
    pixels.transparent = true;
    auto* shared = new SharedQXBitmap(&pixels);
    mShadingBitmap->UnlockBits();
    return shared;
}

void CStagePlayer::BuildShape(CPicShape* object, SHAPE* shape, const MATRIX& m, uint32_t bits, const SRECT& grid)
{
    if (!mBuildingShape || !shape)
        return;
    // Inside a scale-9 symbol no edge crosses a guide.
    if (HasGuides(grid)) {
        SHAPE cut;
        ShapeInit(&cut, nullptr);
        CutAtGuides(shape, grid, m, &cut);
        SHAPE* const outerCut = mCutShape;
        SHAPE* const outerFrom = mCutFrom;
        mCutShape = &cut;
        mCutFrom = shape;
        BuildShape(object, &cut, m, bits, kNoGuides);
        mCutShape = outerCut;
        mCutFrom = outerFrom;
        ShapeFree(&cut);
        return;
    }
    void* handle = mBuildingShape;
    const std::int32_t fills = shape->nFills, lines = shape->nLines;
    // Showing its selection, the shape's selected parts take copies of
    // their styles in the selection patterns, as the renderer paints them:
    // fills hatched, strokes highlighted (a selected floater's strokes
    // all).
    const bool patterned = (bits & kQXBuildSelectionPattern) != 0;
    const bool allStrokes = patterned && object && object->IsFloater() && object->IsSelected();
    const int copies = patterned ? 2 : 1;
    // Not showing it, the selected parts of a stroke are still chains of
    // their own in the renderer (their line word differs), each style's
    // over its unselected parts: they take plain copies of their styles.
    bool selectedStrokes = false;
    if (!patterned && lines > 0 && ShapeHasSelection(shape)) {
        QTREE_ITER iter;
        QTreeIterInit(&iter, &shape->qtree, 0, nullptr);
        while (SHAPE_EDGE* e = ShapeEdgeIterNext(&iter))
            if ((e->line & styleSelectBit) && StyleIndex(e->line, lines)) {
                selectedStrokes = true;
                break;
            }
    }
    const int lineCopies = patterned || selectedStrokes ? 2 : 1;
    QXP_BeginShape(handle, fills * copies, lines * lineCopies);
    // The styles go under the object's matrix, as its edges do, each with
    // its own matrix: the core places them through the two at once, as the
    // renderer does (taken through `m` here, they would be rounded twice).
    const MATRIX* stylesThrough = FillsUnder(handle, m) ? nullptr : &m;
    for (int copy = 0; copy < copies; ++copy)
        for (std::int32_t i = 0; i < fills; ++i) {
            BuildFill(BuiltFill(object, shape, i), stylesThrough, handle, false);
            if (copy)
                QXP_SetLastStylePattern(handle, false, 2, 0);
        }
    for (int copy = 0; copy < lineCopies; ++copy)
        for (std::int32_t i = 0; i < lines; ++i) {
            BuildStroke(BuiltLine(object, shape, i), stylesThrough, handle, false);
            if (copy && patterned)
                QXP_SetLastStylePattern(handle, true, 3, shape->nLines > 0 ? 0x04 : 0);
        }
    if (!stylesThrough)
        QXP_SetEdgeMatrix(handle, nullptr);
    auto fillOf = [&](std::uint16_t raw) {
        const std::int32_t i = StyleIndex(raw, fills);
        return i && patterned && (allStrokes || (raw & styleSelectBit)) ? i + fills : i;
    };
    auto lineOf = [&](std::uint16_t raw, std::int32_t i) {
        return i && ((patterned && (allStrokes || (raw & styleSelectBit))) || (selectedStrokes && (raw & styleSelectBit)))
                   ? i + lines
                   : i;
    };
    // Special strokes (dashed, dotted, ragged, stippled, hatched) are drawn
    // as the filled areas they cover: their edges carry no line here, and
    // the strokes are expanded once into the object's expanded-stroke
    // shape.
    SHAPE* expanded = object && shape != &object->strokeOutlineShape ? &object->strokeOutlineShape : nullptr;
    auto special = [&](const SHAPE_EDGE* e) {
        if (!expanded)
            return 0;
        const std::int32_t line = StyleIndex(e->line, lines);
        return line && shape->lines[line - 1].style != SHAPE_LINE::lineSolid ? line : 0;
    };
    bool anySpecial = false;
    if (expanded && expanded->nEdges == 0) {
        QTREE_ITER iter;
        QTreeIterInit(&iter, &shape->qtree, 0, nullptr);
        while (SHAPE_EDGE* e = ShapeEdgeIterNext(&iter))
            anySpecial = anySpecial || special(e) != 0;
    }
    EdgeRun run{*this, handle, m, bits};
    run.strokesInChains = StrokesInTheRenderersChains();
    run.Walk(shape, true, [&](SHAPE_EDGE_HALF* h) {
        SHAPE_EDGE* e = HalfEdge(h);
        const std::int32_t line = special(e) ? 0 : lineOf(e->line, StyleIndex(e->line, lines));
        return EdgeStyles{true, fillOf(h->fill), fillOf(HalfPartner(h)->fill), line};
    });
    // The shape's own special strokes, walked (and their marks laid) as the
    // renderer walks them.
    if (anySpecial) {
        StrokeAreas strokes(expanded, true);
        strokes.DrawShape(shape, false);
        ShapeSimplify(expanded);
    }
    if (expanded && expanded->nEdges > 0) {
        BuildShape(object, expanded, m, bits & ~(kDistortBit | kQXBuildSelectionPattern), kNoGuides);
        if (shape->flags & SHAPE::shapeChangeNotified) {
            ShapeFree(expanded);
            ShapeInit(expanded, nullptr);
        }
    }
}

void CStagePlayer::BuildOutlineShape(CPicShape* object, SHAPE* shape, const MATRIX& m, uint32_t bits,
                                     const SRECT& grid)
{
    if (!mBuildingShape || !shape)
        return;
    if (HasGuides(grid)) {
        SHAPE cut;
        ShapeInit(&cut, nullptr);
        CutAtGuides(shape, grid, m, &cut);
        BuildOutlineShape(object, &cut, m, bits, kNoGuides);
        ShapeFree(&cut);
        return;
    }
    void* handle = mBuildingShape;
    // Showing its selection, the outline's selected edges (a selected
    // floater's all) are highlighted three pixels wide, as the renderer
    // outlines them.
    const bool patterned = (bits & kQXBuildSelectionPattern) != 0;
    const bool allEdges = patterned && object && object->IsFloater() && object->IsSelected();
    QXP_BeginShape(handle, 0, patterned ? 2 : 1);
    QXP_AddSolidLine(handle, QXLineRecord{0, 1, 0}, QXColorRecord{255, 255, 255, 255});
    if (patterned)
        QXP_AddSolidLine(handle, QXLineRecord{6, 60, 0}, QXColorRecord{255, 255, 255, 255});
    EdgeRun run{*this, handle, m, bits};
    run.Walk(shape, false, [&](SHAPE_EDGE_HALF* h) {
        const bool highlighted = patterned && (allEdges || ShapeEdgeSelected(HalfEdge(h)) != 0);
        return EdgeStyles{true, 0, 0, highlighted ? 2 : 1};
    });
}

void CStagePlayer::BuildShapeFill(CPicShape* object, SHAPE* shape, const MATRIX& m, uint32_t bits, const SRECT&)
{
    if (!mBuildingShape || !shape)
        return;
    void* handle = mBuildingShape;
    const std::uint16_t mask = object && object->IsSelected() ? 0xFFFF : styleSelectBit;
    const std::int32_t n = shape->nFills;
    EdgeRun run{*this, handle, m, bits};
    if (bits & kHatchBit) {
        QXP_BeginShape(handle, 1, 0);
        // A zero matrix: the pattern lies on the device's pixels.
        QXBitmapFillRecord hatch{};
        hatch.type = 0x42;
        SharedQXBitmap* shading = NewShadingBitmap();
        hatch.bitmap = static_cast<QXBitmap*>(shading);
        AddLockedBitmap(shading, [&] { return QXP_AddBitmapFill(handle, hatch); });
        run.Walk(shape, false, [&](SHAPE_EDGE_HALF* h) {
            return EdgeStyles{true, (h->fill & mask) ? 1 : 0, (HalfPartner(h)->fill & mask) ? 1 : 0, 0};
        });
        return;
    }
    QXP_BeginShape(handle, 2 * n, 0);
    const MATRIX* fillsThrough = FillsUnder(handle, m) ? nullptr : &m;
    for (bool opaque : {false, true})
        for (std::int32_t i = 0; i < n; ++i)
            BuildFill(BuiltFill(object, shape, i), fillsThrough, handle, opaque);
    if (!fillsThrough)
        QXP_SetEdgeMatrix(handle, nullptr);
    auto side = [&](std::uint16_t raw) {
        const std::int32_t i = StyleIndex(raw, n);
        return i && (raw & mask) ? i + n : i;
    };
    run.Walk(shape, false, [&](SHAPE_EDGE_HALF* h) {
        return EdgeStyles{true, side(h->fill), side(HalfPartner(h)->fill), 0};
    });
}

void CStagePlayer::BuildOutlineShapeFill(CPicShape*, SHAPE* shape, const MATRIX& m, uint32_t bits, const SRECT&)
{
    if (!mBuildingShape || !shape)
        return;
    void* handle = mBuildingShape;
    EdgeRun run{*this, handle, m, bits};
    if (bits & kHatchBit) {
        QXP_BeginShape(handle, 0, 1);
        QXBitmapFillRecord hatch{};
        hatch.type = 2;
        SharedQXBitmap* shading = NewShadingBitmap();
        hatch.bitmap = static_cast<QXBitmap*>(shading);
        AddLockedBitmap(shading, [&] { return QXP_AddBitmapLine(handle, QXLineRecord{6, 60, 0}, hatch); });
        run.Walk(shape, false, [](SHAPE_EDGE_HALF* h) {
            return EdgeStyles{ShapeEdgeSelected(HalfEdge(h)) != 0, 0, 0, 1};
        });
        return;
    }
    QXP_BeginShape(handle, 0, 2);
    QXP_AddSolidLine(handle, QXLineRecord{6, 20, 0}, QXColorRecord{255, 255, 255, 255});
    QXP_AddSolidLine(handle, QXLineRecord{6, 60, 0}, QXColorRecord{255, 255, 255, 255});
    run.runEndsAtLineChange = true;
    run.Walk(shape, false, [](SHAPE_EDGE_HALF* h) {
        return EdgeStyles{true, 0, 0, ShapeEdgeSelected(HalfEdge(h)) ? 2 : 1};
    });
}

void CStagePlayer::BuildShapeStroke(CPicShape* object, SHAPE* shape, const MATRIX& m, uint32_t bits, const SRECT&)
{
    if (!mBuildingShape || !shape || !mActiveView || (bits & kNoStrokeBit))
        return;
    void* handle = mBuildingShape;
    const bool highlight = (bits & (kHighlightBit | kHatchBit)) != 0;
    const std::uint16_t mask = object && object->IsSelected() ? 0xFFFF : styleSelectBit;
    double pixelsPerTwip = 1.0 / 20.0;
    if (highlight) {
        MATRIX device;
        mActiveView->DocToDevice(&device, true, true);
        pixelsPerTwip = std::hypot(double(device.a), double(device.b)) / 65536.0;
    }
    if (bits & kHatchBit)
        FillShadingBitmap();
    const std::int32_t lines = shape->nLines;
    QXP_BeginShape(handle, 0, lines);
    // As BuildShape gives them: each line's own matrix under the object's
    // (the hatch's zero matrix lies on the device's pixels either way).
    const MATRIX* stylesThrough = FillsUnder(handle, m) ? nullptr : &m;
    for (std::int32_t i = 0; i < lines; ++i) {
        SHAPE_LINE line = (bits & kHatchBit) ? shape->lines[i] : BuiltLine(object, shape, i);
        if (highlight && line.thickness * pixelsPerTwip <= 3.0) {
            line.thickness = 80;
            line.scaleType = 3;
        }
        if (bits & kHatchBit) {
            // Painted with the hatch's pattern on the device's pixels.
            QXBitmapFillRecord hatch{};
            hatch.type = 0x42 & 3;
            SharedQXBitmap* shading = NewShadingBitmap();
            hatch.bitmap = static_cast<QXBitmap*>(shading);
            const QXLineRecord record = LineOf(line);
            AddLockedBitmap(shading, [&] { return QXP_AddBitmapLine(handle, record, hatch); });
            continue;
        }
        BuildStroke(line, stylesThrough, handle, (bits & kHighlightBit) != 0);
    }
    if (!stylesThrough)
        QXP_SetEdgeMatrix(handle, nullptr);
    // The edges of special strokes are drawn as the areas they cover (not
    // kept: the look of a selection passes).
    auto taken = [&](const SHAPE_EDGE* e) {
        const std::int32_t line = StyleIndex(e->line, lines);
        return line != 0 && ((e->line & mask) != 0) == highlight ? line : 0;
    };
    SHAPE side;
    ShapeInit(&side, nullptr);
    CopyForStrokes(shape, &side, [&](const SHAPE_EDGE* e) {
        const std::int32_t line = taken(e);
        return line && shape->lines[line - 1].style != SHAPE_LINE::lineSolid ? line : 0;
    });
    EdgeRun run{*this, handle, m, bits};
    run.Walk(shape, true, [&](SHAPE_EDGE_HALF* h) {
        const std::int32_t line = taken(HalfEdge(h));
        return EdgeStyles{line != 0 && shape->lines[line - 1].style == SHAPE_LINE::lineSolid, 0, 0, line};
    });
    if (side.nEdges > 0) {
        SHAPE expanded;
        ShapeInit(&expanded, nullptr);
        {
            StrokeAreas strokes(&expanded);
            strokes.DrawShape(&side, false);
        }
        ShapeSimplify(&expanded);
        BuildShape(nullptr, &expanded, m, bits & ~kDistortBit, kNoGuides);
        ShapeFree(&expanded);
    }
    ShapeFree(&side);
}

namespace {

// A shape's silhouette for masks, in `out` (initialised): every edge with
// a fill on one side only bounds one opaque fill; dotted and stippled
// strokes add the areas they cover.
void MakeMaskShape(SHAPE* shape, SHAPE* out)
{
    SHAPE_FILL opaque{};
    opaque.style = SHAPE_FILL::fillSolid;
    opaque.color.all = 0xFF000000u;
    SHAPE fills, lines;
    ShapeInit(&fills, nullptr);
    ShapeInit(&lines, nullptr);
    const std::uint16_t fill = ShapeFindFill(&fills, &opaque);
    const std::int32_t nFills = shape->nFills, nLines = shape->nLines;
    QTREE_ITER iter;
    QTreeIterInit(&iter, &shape->qtree, 0, nullptr);
    while (SHAPE_EDGE* e = ShapeEdgeIterNext(&iter)) {
        const bool left = StyleIndex(e->half[0].fill, nFills) != 0, right = StyleIndex(e->half[1].fill, nFills) != 0;
        SHAPE_EDGE* copy = nullptr;
        if (left != right && ShapeEdgeCreate(&e->curve, &copy) == 0) {
            copy->half[0].fill = left ? fill : 0;
            copy->half[1].fill = right ? fill : 0;
            copy->line = 0;
            ShapeMergeEdge(&fills, copy, 0, 3);
        }
        const std::int32_t line = StyleIndex(e->line, nLines);
        if (!line)
            continue;
        const std::uint8_t kind = shape->lines[line - 1].style;
        if ((kind == SHAPE_LINE::lineDotted || kind == SHAPE_LINE::lineStipple) && ShapeEdgeCreate(&e->curve, &copy) == 0) {
            SHAPE_LINE style = shape->lines[line - 1];
            style.fill = opaque;
            copy->half[0].fill = copy->half[1].fill = 0;
            copy->line = ShapeFindLine(&lines, &style);
            ShapeMergeEdge(&lines, copy, 0, 3);
        }
    }
    ShapeSimplify(&fills);
    if (lines.nEdges > 0) {
        SHAPE covered;
        ShapeInit(&covered, nullptr);
        {
            StrokeAreas strokes(&covered);
            strokes.DrawShape(&lines, false);
        }
        ShapeMerge(&covered, &fills, 3);
        ShapeSimplify(&fills);
        ShapeFree(&covered);
    }
    ShapeInset(out, 0, 0, &fills, nullptr);
    ShapeSimplify(out);
    ShapeFree(&lines);
    ShapeFree(&fills);
}

} // namespace

void CStagePlayer::BuildMaskShape(CPicShape* object, SHAPE* shape, const MATRIX& m, uint32_t bits, const SRECT&)
{
    if (!mBuildingShape || !shape)
        return;
    // The silhouette of the shape's own geometry is kept in the shape (its
    // spare shape, emptied whenever the geometry changes); others are made
    // for the build.
    SHAPE* cache = object && shape == &object->shape ? &object->spareShape : nullptr;
    if (cache && cache->nEdges > 0) {
        BuildShape(nullptr, cache, m, bits, kNoGuides);
        return;
    }
    if (cache) {
        ShapeFree(cache);
        ShapeInit(cache, nullptr);
        MakeMaskShape(shape, cache);
        BuildShape(nullptr, cache, m, bits, kNoGuides);
        return;
    }
    SHAPE made;
    ShapeInit(&made, nullptr);
    MakeMaskShape(shape, &made);
    BuildShape(nullptr, &made, m, bits, kNoGuides);
    ShapeFree(&made);
}

namespace {

// A shape tween's record at a ratio under the tween's matrix there: its
// start point and, per curve, the control point and anchor (twips).
struct MorphPath {
    QXEdgePoint start{};
    struct Step {
        QXEdgePoint control, anchor;
        bool straight;
    };
    std::vector<Step> steps;
};

MorphPath MorphPathAt(const CMorphSegment& segment, int ratio, const MATRIX& m)
{
    auto placed = [&](const SPOINT& a, const SPOINT& b) {
        SPOINT p = MorphLerp(a, b, ratio);
        MatrixTransformPoint(&m, &p, &p);
        return QXEdgePoint{p.x, p.y};
    };
    MorphPath out;
    out.start = placed(segment.originStart, segment.originEnd);
    for (POSITION pos = segment.curves.GetHeadPosition(); pos;)
        if (const auto* c = static_cast<const CMorphCurve*>(segment.curves.GetNext(pos)))
            out.steps.push_back({placed(c->controlStart, c->controlEnd), placed(c->anchorStart, c->anchorEnd),
                                 c->isLine != 0});
    return out;
}

// The record's curves as one path with the given styles; closed by a
// straight edge back to its start when asked and it does not end there.
void AddMorphPath(CStagePlayer& player, void* handle, const MorphPath& path, bool close, std::int32_t fill,
                  std::int32_t line)
{
    QXEdgePoint pen = path.start;
    bool newPath = true;
    auto edge = [&](const QXEdgePoint& control, const QXEdgePoint& to, bool straight) {
        const QXEdgePoint c = straight ? Midpoint(pen, to) : control;
        player.QXP_AddEdge(handle, newPath, pen, &c, to, straight, fill, 0, line);
        newPath = false;
        pen = to;
    };
    for (const MorphPath::Step& step : path.steps)
        edge(step.control, step.anchor, step.straight);
    if (close && !path.steps.empty() && (pen.x != path.start.x || pen.y != path.start.y))
        edge(path.start, path.start, true);
}

template <class Visit>
void ForEachMorphRecord(const CPicMorphShape& morph, Visit visit)
{
    for (POSITION pos = morph.segments.GetHeadPosition(); pos;)
        if (const auto* segment = static_cast<const CMorphSegment*>(morph.segments.GetNext(pos)))
            visit(*segment);
}

} // namespace

void CStagePlayer::BuildMorphShape(const CPicMorphShape* morph, int ratio)
{
    if (!mBuildingShape || !morph)
        return;
    void* handle = mBuildingShape;
    ratio = std::clamp(ratio, 0, 0x10000);
    const MATRIX m = morph->MatrixAt(ratio);
    // Each section after the first is painted with the ones before it, as
    // the renderer draws a tween: all its fills at one depth, then all its
    // strokes at one.
    bool any = false;
    auto begin = [&](std::int32_t fills, std::int32_t lines) {
        QXP_BeginShape(handle, fills, lines);
        if (any)
            QXP_JoinSection(handle);
        any = true;
    };
    // The fills: a section for each new pair of styles, one path a record.
    bool open = false;
    std::int32_t lastStart = -1, lastEnd = -1;
    ForEachMorphRecord(*morph, [&](const CMorphSegment& segment) {
        if (segment.fillIndexStart == -1 || segment.fillIndexEnd == -1)
            return;
        SHAPE_FILL a, b, fill;
        morph->GetFillStyle(segment.fillIndexStart, &a);
        morph->GetFillStyle(segment.fillIndexEnd, &b);
        Interpolate(&a, &b, ratio, &fill);
        if (fill.style & SHAPE_FILL::fillFancyBit)
            return;
        if (!open || segment.fillIndexStart != lastStart || segment.fillIndexEnd != lastEnd) {
            begin(1, 0);
            BuildFill(fill, nullptr, handle, false);
            open = true;
            lastStart = segment.fillIndexStart;
            lastEnd = segment.fillIndexEnd;
        }
        AddMorphPath(*this, handle, MorphPathAt(segment, ratio, m), true, 1, 0);
    });
    // The strokes: a section of one line a record, never closed.
    ForEachMorphRecord(*morph, [&](const CMorphSegment& segment) {
        if (segment.lineIndexStart == -1 || segment.lineIndexEnd == -1)
            return;
        SHAPE_LINE a, b, line;
        morph->GetLineStyle(segment.lineIndexStart, &a);
        morph->GetLineStyle(segment.lineIndexEnd, &b);
        Interpolate(&a, &b, ratio, &line);
        begin(0, 1);
        BuildStroke(line, nullptr, handle, false);
        AddMorphPath(*this, handle, MorphPathAt(segment, ratio, m), false, 0, 1);
    });
}

void CStagePlayer::BuildOutlineMorphShape(const CPicMorphShape* morph, int ratio)
{
    if (!mBuildingShape || !morph)
        return;
    void* handle = mBuildingShape;
    ratio = std::clamp(ratio, 0, 0x10000);
    const MATRIX m = morph->MatrixAt(ratio);
    QXP_BeginShape(handle, 0, 1);
    QXP_AddSolidLine(handle, QXLineRecord{0, 1, 0}, QXColorRecord{255, 255, 255, 255});
    ForEachMorphRecord(*morph, [&](const CMorphSegment& segment) {
        AddMorphPath(*this, handle, MorphPathAt(segment, ratio, m), false, 0, 1);
    });
}

namespace {

// The four sides of a rectangle (twips), from the top left through the top
// right, bottom right and bottom left: a fill given is their fill 0, as the
// tween builder gives its paths'.
void AddBox(CStagePlayer& player, void* handle, const SRECT& r, std::int32_t fill, std::int32_t line)
{
    const QXEdgePoint p[5] = {{r.xmin, r.ymin}, {r.xmax, r.ymin}, {r.xmax, r.ymax}, {r.xmin, r.ymax}, {r.xmin, r.ymin}};
    for (int i = 0; i < 4; ++i) {
        const QXEdgePoint c = Midpoint(p[i], p[i + 1]);
        player.QXP_AddEdge(handle, i == 0, p[i], &c, p[i + 1], true, fill, 0, line);
    }
}

// The matrix that lays a picture of w × h pixels over the rectangle (twips).
MATRIX PixelsOnto(std::int32_t w, std::int32_t h, const SRECT& r)
{
    MATRIX m;
    MatrixIdentity(&m);
    if (w > 0 && h > 0) {
        m.a = static_cast<SFIXED>(std::lround(65536.0 * (r.xmax - r.xmin) / w));
        m.d = static_cast<SFIXED>(std::lround(65536.0 * (r.ymax - r.ymin) / h));
    }
    m.tx = r.xmin;
    m.ty = r.ymin;
    return m;
}

} // namespace

void CStagePlayer::BuildBitmap(CPicBitmap* object, DrawContext*)
{
    CMediaBits* media = object ? object->GetBits() : nullptr;
    if (!mBuildingShape || !media)
        return;
    void* handle = mBuildingShape;
    const SRECT bounds = media->bitmap.frame;
    QXBitmapFillRecord record{};
    record.type = media->allowSmoothing ? 0x41 : 0x43;
    PutMatrix(PixelsOnto(media->bitmap.width, media->bitmap.height, bounds), record.matrix);
    SharedQXBitmap* shared = media->GetSharedBitmap();
    record.bitmap = static_cast<QXBitmap*>(shared);
    QXP_BeginShape(handle, 1, 0);
    AddLockedBitmap(shared, [&] { return QXP_AddBitmapFill(handle, record); });
    AddBox(*this, handle, bounds, 1, 0);
}

void CStagePlayer::BuildOutlineBitmap(CPicBitmap* object, int mode, DrawContext*)
{
    CMediaBits* media = object ? object->GetBits() : nullptr;
    if (!mBuildingShape || !media)
        return;
    void* handle = mBuildingShape;
    SRGB colour;
    colour.all = static_cast<std::uint32_t>(mode);
    QXP_BeginShape(handle, 0, 1);
    QXP_AddSolidLine(handle, QXLineRecord{0, 1, 0}, ColourOf(colour, false));
    AddBox(*this, handle, media->bitmap.frame, 0, 1);
}

void CStagePlayer::BuildVideo(CPicObj* object, SharedQXBitmap* picture)
{
    if (!mBuildingShape || !object)
        return;
    void* handle = mBuildingShape;
    if (picture) {
        const SRECT r{0, picture->Width() * 20, 0, picture->Height() * 20};
        QXBitmapFillRecord record{};
        // Clipped and smoothed, as the drawing context draws the picture: a
        // repeating fill would smooth each edge with the opposite one.
        record.type = 0x41;
        PutMatrix(PixelsOnto(picture->Width(), picture->Height(), r), record.matrix);
        record.bitmap = static_cast<QXBitmap*>(picture);
        QXP_BeginShape(handle, 1, 0);
        AddLockedBitmap(picture, [&] { return QXP_AddBitmapFill(handle, record); });
        AddBox(*this, handle, r, 1, 0);
        return;
    }
    // No picture: a crossed box over the instance's bounds.
    CPicBounds raw;
    object->GetRawBounds(&raw);
    const SRECT b = raw.m_rect;
    if (RectIsEmpty(&b))
        return;
    QXP_BeginShape(handle, 0, 1);
    QXP_AddSolidLine(handle, QXLineRecord{0, 1, 0}, QXColorRecord{0, 0, 0, 255});
    const QXEdgePoint tl{b.xmin, b.ymin}, tr{b.xmax, b.ymin}, br{b.xmax, b.ymax}, bl{b.xmin, b.ymax};
    auto edge = [&](bool newPath, const QXEdgePoint& a, const QXEdgePoint& z) {
        const QXEdgePoint c = Midpoint(a, z);
        QXP_AddEdge(handle, newPath, a, &c, z, true, 0, 0, 1);
    };
    edge(true, tl, tr);
    edge(false, tr, br);
    edge(false, br, bl);
    edge(true, br, tl);
    edge(false, tl, bl);
    edge(false, bl, tr);
}

void CStagePlayer::QXA_BuildEdges(void* id, unsigned int flags, void* shape)
{
    const auto number = static_cast<std::int64_t>(reinterpret_cast<std::intptr_t>(id));
    void* outer = mBuildingShape;
    mBuildingShape = shape;
    CPicObj* object = shape && mDisplayObjects ? mDisplayObjects->GetPicObjForStagePlayerID(number) : nullptr;
    if (buildEdgesHook) {
        buildEdgesHook(number, flags, shape);
    } else if (auto* s = dynamic_cast<CPicShape*>(object)) {
        s->BuildEdges(this, flags, shape, nullptr);
    } else if (auto* b = dynamic_cast<CPicBitmap*>(object)) {
        b->BuildEdges(this, static_cast<int>(flags), nullptr);
    } else if (auto* v = dynamic_cast<CPicVideoStream*>(object)) {
        v->BuildEdges(this, static_cast<int>(flags));
    } else if (auto* t = dynamic_cast<CPicText*>(object)) {
        BuildText(t, flags);
    } else if (auto* r = dynamic_cast<CPicVeldsparText*>(object)) {
        // A rich text container is a script-backed object with its own drawing.
        BuildVeldsparText(r);
    } else if (auto* a = dynamic_cast<CPicASObj*>(object)) {
        // A script-backed object without a preview: its placeholder.
        SHAPE placeholder;
        ShapeInit(&placeholder, nullptr);
        if (a->stagePlaceholderShape(&placeholder))
            BuildShape(nullptr, &placeholder, MATRIX{fixed1, 0, 0, fixed1, 0, 0}, 0, kNoGuides);
        ShapeFree(&placeholder);
    }
    mBuildingShape = outer;
}

bool CStagePlayer::ShapeMatrices(void* shape, std::vector<MATRIX>& chain, MATRIX& device, SPOINT* quarter,
                                 CopyQuarters* copy)
{
    auto f = Slot<qxp::GetShapeMatrices>(kQXP_GetShapeMatrices);
    if (!f || !shape)
        return false;
    std::vector<QXShapeMatrix> given(16);
    std::int32_t count = 0;
    QXShapeMatrix placed{};
    if (f(m_player, shape, given.data(), static_cast<std::int32_t>(given.size()), &count, &placed) != 0 || count < 0)
        return false;
    if (static_cast<std::size_t>(count) > given.size()) {
        given.resize(static_cast<std::size_t>(count));
        if (f(m_player, shape, given.data(), count, &count, &placed) != 0 ||
            static_cast<std::size_t>(count) > given.size())
            return false;
    }
    chain.clear();
    for (std::int32_t i = 0; i < count; ++i) {
        const QXShapeMatrix& m = given[static_cast<std::size_t>(i)];
        chain.push_back(MATRIX{m.a, m.b, m.c, m.d, m.tx, m.ty});
    }
    device = MATRIX{placed.a, placed.b, placed.c, placed.d, placed.tx, placed.ty};
    if (quarter)
        *quarter = SPOINT{placed.quarterX, placed.quarterY};
    if (copy) {
        copy->given = placed.inCopy != 0;
        copy->scale = MATRIX{placed.copyA, placed.copyB, placed.copyC, placed.copyD, 0, 0};
        copy->shift = SPOINT{placed.copyDx, placed.copyDy};
    }
    return true;
}

MATRIX CStagePlayer::ViewQuarterPixels(const MATRIX& toDevice)
{
    // As the renderer's view: its scale to device pixels rounded to 16.16
    // (a twentieth at 100 % is 3277), then four sub-pixels to each; taken
    // to the sub-pixels in one step the scale would come out a hair larger
    // (13109 at 100 %), and a glyph far along its line a quarter pixel off.
    const MATRIX quarterPixels{3277 * 4, 0, 0, 3277 * 4, 0, 0}, pixels{3277, 0, 0, 3277, 0, 0};
    MATRIX quarter, whole;
    MatrixConcat(&toDevice, &quarterPixels, &quarter);
    MatrixConcat(&toDevice, &pixels, &whole);
    auto times4 = [](SFIXED v) { return static_cast<SFIXED>(std::clamp<std::int64_t>(std::int64_t{v} * 4, INT32_MIN, INT32_MAX)); };
    return MATRIX{times4(whole.a), times4(whole.b), times4(whole.c), times4(whole.d), quarter.tx, quarter.ty};
}

MATRIX CStagePlayer::TextGlyphGrid(const MATRIX& toDevice, const std::vector<MATRIX>& chain, const MATRIX& device,
                                  const SPOINT* quarter, const CopyQuarters* copy)
{
    MATRIX grid = ViewQuarterPixels(toDevice);
    for (auto m = chain.rbegin(); m != chain.rend(); ++m)
        MatrixConcat(&*m, &grid, &grid);
    // A perspective above changes the scale the shape is painted at (more
    // than the rounding of a 16.16 coefficient): the glyphs then go on the
    // quarter pixels of the device as painted, the origin on the quarter
    // pixel the renderer's chain of matrices puts it (when given).
    const auto apart = [](SFIXED flat, SFIXED seen) {
        return std::abs(double(flat) - double(seen) * 4) > 8 + std::abs(double(flat)) / 4096;
    };
    if (apart(grid.a, device.a) || apart(grid.b, device.b) || apart(grid.c, device.c) || apart(grid.d, device.d)) {
        grid = MATRIX{device.a * 4, device.b * 4, device.c * 4, device.d * 4, device.tx * 4, device.ty * 4};
        // Within a pixel of the painted origin.
        if (quarter && std::abs(std::int64_t{quarter->x} - grid.tx) <= 4 &&
            std::abs(std::int64_t{quarter->y} - grid.ty) <= 4) {
            grid.tx = quarter->x;
            grid.ty = quarter->y;
        }
    } else if (copy && copy->given) {
        // The copy's scale is a hair more than the view's (a twentieth
        // taken as 0xCCD along its chain): each glyph lands on the
        // sub-pixel that scale gives it, as everything else in the copy.
        auto moved = [](SCOORD at, SCOORD by) {
            return static_cast<SCOORD>(std::clamp<std::int64_t>(std::int64_t{at} + by, INT32_MIN, INT32_MAX));
        };
        grid = MATRIX{copy->scale.a, copy->scale.b, copy->scale.c, copy->scale.d, moved(grid.tx, copy->shift.x),
                      moved(grid.ty, copy->shift.y)};
    }
    return grid;
}

bool CStagePlayer::BuildGlyphShape(SHAPE& out, const std::function<bool(SHAPE*, std::int32_t)>& build)
{
    // Built for where it is painted, the glyphs keep their outlines finer
    // than twips (a twip grows to a good part of a pixel where the text is
    // enlarged, or on the copy of a plane turned in depth), each point on
    // the sub-pixel the renderer fills it at. Coarser only where the shape
    // reaches so far that its points would leave the shape's coordinates
    // (2^30 units); as the reference, also once it reaches past 2^15 units.
    std::int32_t units = FineGlyphEdges() ? kGlyphUnits : 1;
    bool built = build(&out, units);
    const auto reach = [&out] {
        std::int64_t r = 0;
        QTREE_ITER iter;
        QTreeIterInit(&iter, &out.qtree, 0, nullptr);
        while (SHAPE_EDGE* e = ShapeEdgeIterNext(&iter))
            for (const SPOINT& p : {e->curve.anchor1, e->curve.control, e->curve.anchor2})
                r = std::max({r, std::abs(std::int64_t{p.x} >> shapeUnitShift),
                              std::abs(std::int64_t{p.y} >> shapeUnitShift)});
        return r;
    };
    std::int32_t fits = units;
    if (units > 1) {
        const std::int64_t twips = reach() / units + 1;
        const std::int64_t room = CoarserGlyphUnitsFarOut() ? 0x8000 : (std::int64_t{1} << (30 - shapeUnitShift));
        while (fits > 1 && twips * fits > room)
            fits /= 2;
    }
    if (fits > 1 && QXP_SetShapeUnits(mBuildingShape, fits) != 0)
        fits = 1;
    if (fits != units) {
        ShapeFree(&out);
        ShapeInit(&out, nullptr);
        built = build(&out, fits);
    }
    mLastGlyphUnits = fits;
    return built;
}

bool CStagePlayer::BuildingShapeToDevice(MATRIX& toDevice, double& pixelScale)
{
    std::vector<MATRIX> chain;
    if (!mBuildingShape || !ShapeMatrices(mBuildingShape, chain, toDevice))
        return false;
    pixelScale = mBufferScale > 0 ? mBufferScale : 1.0;
    return true;
}

void CStagePlayer::BuildText(CPicText* text, std::uint32_t flags)
{
    if (!mBuildingShape || !text)
        return;
    SHAPE outlines;
    ShapeInit(&outlines, nullptr);
    const MATRIX toDevice = GetScrollMatrix();
    // In outline view the glyphs are built in the outline colour and the
    // shape painted under the colours before it (its box keeps its own).
    const bool outlined = (flags & kQXBuildOwnOutlineColours) != 0;
    SRGB glyphColour;
    glyphColour.all = (outlined ? text->stageTextOutlineColour() : 0u) | 0xFF000000u;
    // The glyphs on the device's quarter pixels through every matrix from
    // the text's display object to the device, concatenated from the view's
    // inwards as the renderer does; the shape is built again when they
    // change. Without them, the page's matrix to the device.
    std::vector<MATRIX> chain;
    MATRIX device;
    bool built = false;
    SPOINT quarter{0, 0};
    CopyQuarters copy;
    if (ShapeMatrices(mBuildingShape, chain, device, &quarter, &copy) && !chain.empty()) {
        const MATRIX grid = TextGlyphGrid(toDevice, chain, device, &quarter, &copy);
        const MATRIX placement{device.a * 4, device.b * 4, device.c * 4, device.d * 4, device.tx * 4, device.ty * 4};
        built = BuildGlyphShape(outlines, [&](SHAPE* out, std::int32_t units) {
            return text->stageTextShape(out, &grid, &placement, outlined ? &glyphColour : nullptr, units);
        });
    } else if (outlined) {
        MATRIX grid, placement;
        text->stageTextGrid(toDevice, grid, placement);
        built = text->stageTextShape(&outlines, &grid, &placement, &glyphColour);
    } else {
        built = text->stageTextShape(&outlines, &toDevice);
    }
    if (built) {
        MATRIX identity;
        MatrixIdentity(&identity);
        SRECT none;
        RectSetEmpty(&none);
        BuildShape(nullptr, &outlines, identity, 0, none);
    }
    ShapeFree(&outlines);
}
