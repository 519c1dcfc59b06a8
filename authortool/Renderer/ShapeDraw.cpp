#include "Renderer/ShapeDraw.h"

#include <algorithm>
#include <new>
#include <vector>

#include "Geometry/Curve.h"
#include "Geometry/Path.h"
#include "Geometry/Shape.h"
#include "Geometry/ShapeHitTest.h"
#include "Geometry/ShapeMerge.h"
#include "Geometry/ShapeSelect.h"
#include "Geometry/ShapeStyle.h"
#include "Renderer/Draw.h"
#include "Renderer/Render.h"

namespace {

constexpr uint16_t highlightOn = 3;
constexpr int segmentGrowth = 200;

SRECT ClipInShapeUnits(const CDraw* draw)
{
    SRECT r = draw->clipRect;
    RectShift(&r, shapeUnitShift);
    return r;
}

bool CurveMeets(const CURVE& c, const SRECT& r)
{
    SRECT b;
    CurveBounds(&c, &b);
    return RectTestIntersect(&b, &r);
}

bool Older(int32_t visit, int32_t stamp)
{
    return static_cast<uint32_t>(visit) < static_cast<uint32_t>(stamp);
}

void Stamp(SHAPE_EDGE* e, int32_t stamp)
{
    e->half[0].visit = e->half[1].visit = stamp;
}

// The curve in the half-edge's direction, its join flags following it: bit
// 0 marks the end it starts from, bit 1 the end it runs to.
void DirectedCurve(SHAPE_EDGE_HALF* h, CURVE* out)
{
    HalfDirectedCurve(h, out);
    if (h->flags & SHAPE_EDGE_HALF::halfOne) {
        const uint8_t f = out->userFlags;
        out->userFlags = static_cast<uint8_t>((f & ~(SHAPE_EDGE::joinStart | SHAPE_EDGE::joinEnd)) |
                                              ((f & SHAPE_EDGE::joinStart) ? SHAPE_EDGE::joinEnd : 0) |
                                              ((f & SHAPE_EDGE::joinEnd) ? SHAPE_EDGE::joinStart : 0));
    }
}

// The one half-edge that carries the stroke on past the far end of h: among
// the far vertex's half-edges other than h's twin, the only one whose edge
// has the same line word; null when there is none or more than one.
SHAPE_EDGE_HALF* UniqueContinuation(SHAPE_EDGE_HALF* h, uint16_t word)
{
    SHAPE_EDGE_HALF* twin = HalfPartner(h);
    if (!twin->vertex)
        return nullptr;
    SHAPE_EDGE_HALF* found = nullptr;
    for (SHAPE_EDGE_HALF* x = twin->vertex->halves; x; x = x->next) {
        if (x == twin || HalfEdge(x)->line != word)
            continue;
        if (found)
            return nullptr;
        found = x;
    }
    return found;
}

bool StopsAtCorner(SHAPE_EDGE_HALF* h, bool breakAtCorners)
{
    SHAPE_VERTEX* far = HalfPartner(h)->vertex;
    return breakAtCorners && far && !ShapeVertexIsSmooth(far);
}

uint8_t FirstLineFlags(const SHAPE* shape)
{
    return shape->nLines > 0 ? shape->lines[0].lineFlags : 0;
}

void EmptyPath(PATH* path)
{
    PathFlushTree(path);
    path->nPoints = 0;
}

// The list of a drawing's stroke chains: a paint draws thousands of shapes
// one after another, so the list of the last one is kept (per thread) for
// the next rather than allocated again. A drawing inside another (a stroke
// drawn as a shape) has a list of its own.
class StrokeChainList
{
public:
    StrokeChainList() { list.swap(Spare()); }
    ~StrokeChainList()
    {
        if (list.capacity() <= kKeptChains) {
            list.clear();
            Spare().swap(list);
        }
    }
    StrokeChainList(const StrokeChainList&) = delete;
    StrokeChainList& operator=(const StrokeChainList&) = delete;

    std::vector<SHAPE_LINE_SEGMENT> list;

private:
    static constexpr size_t kKeptChains = 4096;
    static std::vector<SHAPE_LINE_SEGMENT>& Spare()
    {
        thread_local std::vector<SHAPE_LINE_SEGMENT> spare;
        return spare;
    }
};

// The strokes, chain by chain, in stacking order.
void DrawStyledLines(SHAPE* shape, CDraw* draw)
{
    SRECT rect = ClipInShapeUnits(draw);
    RectInset(-(shapeDrawStrokeMargin << shapeUnitShift), &rect);
    const int32_t t = ++shapeTime;

    StrokeChainList chains;
    std::vector<SHAPE_LINE_SEGMENT>& segments = chains.list;
    QTREE_ITER iter;
    QTreeIterInit(&iter, &shape->qtree, 0, &rect);
    while (SHAPE_EDGE* e = ShapeEdgeIterNext(&iter)) {
        if (!Older(e->half[0].visit, t) || e->line == 0 || !CurveMeets(e->curve, rect))
            continue;
        if (segments.size() == segments.capacity()) {
            try {
                segments.reserve(segments.size() + segmentGrowth);
            } catch (const std::bad_alloc&) {
                break;   // what was collected is drawn
            }
        }
        SHAPE_LINE style{};
        ShapeGetLine(shape, e->line, &style);
        const bool corners = (style.lineFlags & SHAPE_LINE::breakAtCorners) != 0;
        const uint16_t word = e->line;

        // Forward to one end of the chain ...
        SHAPE_EDGE_HALF* h = &e->half[0];
        for (;;) {
            Stamp(HalfEdge(h), t);
            if (StopsAtCorner(h, corners))
                break;
            SHAPE_EDGE_HALF* next = UniqueContinuation(h, word);
            if (!next || !Older(next->visit, t))
                break;
            h = next;
        }
        // ... then back over all of it, however the first walk met it.
        const int32_t t2 = ++shapeTime;
        SHAPE_LINE_SEGMENT segment{HalfPartner(h), t2, ShapeLineStackKey(&style), ShapeLineGradientKey(&style)};
        for (h = segment.startHalf;;) {
            Stamp(HalfEdge(h), t2);
            if (StopsAtCorner(h, corners))
                break;
            SHAPE_EDGE_HALF* next = UniqueContinuation(h, word);
            if (!next || static_cast<uint32_t>(next->visit) > static_cast<uint32_t>(t))
                break;
            h = next;
        }
        segments.push_back(segment);
    }

    // Strokes whose keys tie lie in the order of their line words (index
    // and selected bit), so that their stacking does not hang on the order
    // the chains were gathered in, which changes with the area drawn (and
    // which a sort of many chains does not keep).
    std::sort(segments.begin(), segments.end(), [](const SHAPE_LINE_SEGMENT& a, const SHAPE_LINE_SEGMENT& b) {
        if (const int order = ShapeLineSegmentCompare(&a, &b))
            return order < 0;
        return HalfEdge(a.startHalf)->line < HalfEdge(b.startHalf)->line;
    });

    const uint16_t flags = draw->drawFlags;
    PATH path;
    bool havePrevious = false;
    uint16_t previousWord = 0;
    for (const SHAPE_LINE_SEGMENT& segment : segments) {
        const uint16_t word = HalfEdge(segment.startHalf)->line;
        SHAPE_LINE style{};
        ShapeGetLine(shape, word, &style);
        style.lineFlags = 0;
        if (flags & CDraw::kHighlightAllStrokes) {
            style.highlight = highlightOn;
            style.lineFlags = FirstLineFlags(shape);
        } else if (flags & CDraw::kHighlightSelectedStrokes) {
            style.highlight = (word & styleSelectBit) ? highlightOn : 0;
            style.lineFlags = FirstLineFlags(shape);
        }
        if (flags & CDraw::kDrawStrokesBlack)
            style.fill.color.all = 0xff000000u;

        CRender* render = draw->renderer;
        if (style.style == SHAPE_LINE::lineSolid && render) {
            if (!havePrevious || word != previousWord)
                ++render->paintDepth;
            SPOINT start = segment.startHalf->vertex ? segment.startHalf->vertex->pt : SPOINT{0, 0};
            PointShift(&start, -shapeUnitShift);
            CURVE first;
            DirectedCurve(segment.startHalf, &first);
            render->BeginStroke(&style, &start, (first.userFlags & SHAPE_EDGE::joinStart) != 0);
            bool endJoint = false;
            for (SHAPE_EDGE_HALF* h = segment.startHalf; h;) {
                CURVE c;
                DirectedCurve(h, &c);
                CurveShift(&c, -shapeUnitShift);
                const bool shortPiece = std::abs(int64_t{c.anchor2.x} - c.anchor1.x) <= shapeDrawShortPiece &&
                                        std::abs(int64_t{c.anchor2.y} - c.anchor1.y) <= shapeDrawShortPiece;
                const bool joint = (c.userFlags & SHAPE_EDGE::joinStart) != 0 || (style.joinType != 1 && shortPiece);
                if (c.isLine)
                    render->AddStrokeLine(&c.anchor2, joint);
                else
                    render->AddStrokeCurve(&c.control, &c.anchor2, joint);
                endJoint = (c.userFlags & SHAPE_EDGE::joinEnd) != 0;
                Stamp(HalfEdge(h), t);
                SHAPE_EDGE_HALF* next = UniqueContinuation(h, word);
                h = next && next->visit == segment.stamp ? next : nullptr;
            }
            render->EndStroke(endJoint);
        } else {
            int count = 0;
            for (SHAPE_EDGE_HALF* h = segment.startHalf; h;) {
                CURVE c;
                DirectedCurve(h, &c);
                CurveShift(&c, -shapeUnitShift);
                PathAddCurve(&path, &c, 64);
                count += c.isLine ? 1 : 8;
                Stamp(HalfEdge(h), t);
                if (count >= shapeDrawPathFlush) {
                    draw->DrawPath(&path, &style, nullptr);
                    EmptyPath(&path);
                    count = 0;
                }
                SHAPE_EDGE_HALF* next = UniqueContinuation(h, word);
                h = next && next->visit == segment.stamp ? next : nullptr;
            }
            if (path.nPoints >= 2)
                draw->DrawPath(&path, &style, nullptr);
            EmptyPath(&path);
        }
        havePrevious = true;
        previousWord = word;
    }
}

// Every edge, stroked or not, in the outline style, chained along the face
// loops.
void DrawOutlines(SHAPE* shape, CDraw* draw)
{
    const SRECT rect = ClipInShapeUnits(draw);
    const int32_t drawn = ++shapeTime;
    const int32_t pending = ++shapeTime;
    const uint16_t flags = draw->drawFlags;
    const bool changedOnly = (flags & CDraw::kDrawChangedOnly) != 0;
    const bool bySelection = (flags & CDraw::kHighlightSelectedStrokes) != 0;

    PATH path;
    QTREE_ITER iter;
    QTreeIterInit(&iter, &shape->qtree, 0, &rect);
    while (SHAPE_EDGE* e = ShapeEdgeIterNext(&iter)) {
        if (e->half[0].visit == drawn)
            continue;
        if (changedOnly && !(e->flags & SHAPE_EDGE::edgeChanged))
            continue;
        const bool selected = ShapeEdgeSelected(e) != 0;
        const uint16_t word = e->line;
        auto joins = [&](SHAPE_EDGE* x) {
            return (!changedOnly || (x->flags & SHAPE_EDGE::edgeChanged)) && x->line == word &&
                   (!bySelection || (ShapeEdgeSelected(x) != 0) == selected) && CurveMeets(x->curve, rect);
        };

        // Back along the face loop as far as the chain reaches ...
        e->half[0].visit = pending;
        SHAPE_EDGE_HALF* earliest = &e->half[0];
        for (;;) {
            SHAPE_EDGE_HALF* before = ShapeEdgeHalfPrev(earliest);
            if (!before)
                break;
            SHAPE_EDGE_HALF* prev = HalfPartner(before);
            SHAPE_EDGE* pe = HalfEdge(prev);
            if (pe->half[0].visit == drawn || pe->half[0].visit == pending || !joins(pe))
                break;
            pe->half[0].visit = pending;
            earliest = prev;
        }
        // ... then forward from there, drawing.
        for (SHAPE_EDGE_HALF* h = earliest; h;) {
            SHAPE_EDGE* he = HalfEdge(h);
            if (he->half[0].visit == drawn)
                break;
            if (he->half[0].visit != pending && !joins(he))
                break;
            CURVE c;
            DirectedCurve(h, &c);
            CurveShift(&c, -shapeUnitShift);
            PathAddCurve(&path, &c, 64);
            he->half[0].visit = drawn;
            SHAPE_EDGE_HALF* twin = HalfPartner(h);
            h = twin->vertex ? (twin->next ? twin->next : twin->vertex->halves) : nullptr;
        }

        SHAPE_LINE style = draw->outlineStyle;
        if (flags & CDraw::kHighlightAllStrokes) {
            style.highlight = highlightOn;
            style.lineFlags = FirstLineFlags(shape);
        } else if (bySelection) {
            style.highlight = selected ? highlightOn : 0;
            style.lineFlags = FirstLineFlags(shape);
        }
        draw->DrawPath(&path, &style, nullptr);
        EmptyPath(&path);
    }
}

} // namespace

int ShapeDrawFill(SHAPE* shape, CDraw* draw)
{
    ShapeBuildContours(shape);
    return ShapeContourDrawFill(shape->contours, draw);
}

int ShapeContourDrawFill(SHAPE_CONTOUR* list, CDraw* draw)
{
    const SRECT clip = ClipInShapeUnits(draw);
    const bool selectedOnly = (draw->drawFlags & CDraw::kDrawSelectedFillsOnly) != 0;
    // Nesting may be deep: the lists still to draw are kept on the heap.
    std::vector<SHAPE_CONTOUR*> pending{list};
    while (!pending.empty()) {
        SHAPE_CONTOUR* c = pending.back();
        pending.pop_back();
        for (; c; c = c->next) {
            if (!RectTestIntersect(&c->bounds, &clip))
                continue;
            const bool face = (c->flags & SHAPE_CONTOUR::contourEnclosesFill) &&
                              !(c->flags & SHAPE_CONTOUR::contourDegenerate);
            const bool selected = ShapeContourSelected(c) != 0;
            if (face && (c->fill & styleIndexMask) && (!selectedOnly || selected)) {
                SHAPE_FILL fill{};
                ShapeGetFill(c->shape, c->fill, &fill);
                if (selected)
                    fill.auxValue = 2;
                draw->DrawContourFill(c, &fill);
            }
            if (c->children) {
                // Drawn after the rest of this list: the order of siblings
                // and children does not change what is painted where.
                pending.push_back(c->children);
            }
        }
    }
    return 0;
}

int ShapeDrawLines(SHAPE* shape, CDraw* draw)
{
    if (draw->drawFlags & CDraw::kDrawFills)
        DrawStyledLines(shape, draw);
    else
        DrawOutlines(shape, draw);
    return 0;
}

int ShapeLineSegmentCompare(const SHAPE_LINE_SEGMENT* a, const SHAPE_LINE_SEGMENT* b)
{
    if (a->stackKey != b->stackKey)
        return a->stackKey < b->stackKey ? -1 : 1;
    if (a->gradientKey != b->gradientKey)
        return a->gradientKey < b->gradientKey ? -1 : 1;
    return 0;
}

int ShapeContourXBounds(SHAPE_CONTOUR* contour, MATRIX* matrix, SRECT* out)
{
    RectSetEmpty(out);
    const int32_t stamp = ++shapeTime;
    for (SHAPE_EDGE_HALF* h = contour->firstHalf; h && h->visit != stamp;) {
        h->visit = stamp;
        CURVE c;
        CurveShift(&HalfEdge(h)->curve, -shapeUnitShift, &c);
        if (matrix)
            CurveTransform(&c, matrix);
        SRECT b;
        CurveTightBounds(&c, &b);
        RectUnion(out, &b, out);
        SHAPE_EDGE_HALF* twin = HalfPartner(h);
        h = twin->vertex ? (twin->next ? twin->next : twin->vertex->halves) : nullptr;
    }
    return 0;
}
