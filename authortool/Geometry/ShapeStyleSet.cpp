// Reading and restyling the strokes and fills of a shape.
#include "Geometry/ShapeMerge.h"

#include "Geometry/ShapeLoops.h"

#include <cstring>
#include <vector>

namespace {

// The next half-edge of a stroke chain after h: the other half-edge at the
// vertex h runs to, when exactly two edges meet there.
SHAPE_EDGE_HALF* StyleChainNext(SHAPE_EDGE_HALF* h)
{
    // The partner sits at the vertex h runs to. With exactly two halves in that vertex's list, the
    // other one is either after the partner or, when the partner is last, at the head. An open end
    // or a branch ends the chain.
    SHAPE_EDGE_HALF* twin = HalfPartner(h);
    SHAPE_VERTEX* v = twin->vertex;
    if (!v || !v->halves || !v->halves->next || v->halves->next->next)
        return nullptr;
    return twin->next ? twin->next : v->halves;
}

// Collects the edges first, so that callers change them only after the tree iteration has ended.
std::vector<SHAPE_EDGE*> StyleEdges(SHAPE* shape)
{
    std::vector<SHAPE_EDGE*> out;
    QTREE_ITER iter;
    QTreeIterInit(&iter, &shape->qtree, 0, nullptr);
    while (SHAPE_EDGE* e = ShapeEdgeIterNext(&iter))
        out.push_back(e);
    return out;
}

} // namespace

// Restyles the whole unbranched run of equally styled edges around edge. In a chain A-B-C with
// edge B, the first pass only walks to C, and the second turns round there and changes C, B and A.
// Words are compared whole, so a change of selection ends the run as a change of style does.
int ShapeSetLineStyle(SHAPE* shape, SHAPE_EDGE* edge, uint16_t index)
{
    const uint16_t word = edge->line;
    const uint16_t newWord = static_cast<uint16_t>((word & styleSelectBit) | index);

    int32_t stamp = ++shapeTime;
    SHAPE_EDGE_HALF* last = &edge->half[0];
    last->visit = stamp;
    for (SHAPE_EDGE_HALF* h = StyleChainNext(last); h && h->visit != stamp && HalfEdge(h)->line == word;
         h = StyleChainNext(h)) {
        h->visit = stamp;
        last = h;
    }

    // On a closed chain the stamp stops the walk back at its starting half, even when newWord
    // equals word and the line test cannot.
    int32_t back = ++shapeTime;
    for (SHAPE_EDGE_HALF* h = HalfPartner(last); h && h->visit != back && HalfEdge(h)->line == word;
         h = StyleChainNext(h)) {
        h->visit = back;
        SHAPE_EDGE* e = HalfEdge(h);
        ShapeEdgeChange(shape, e);
        e->line = newWord;
    }
    return 0;
}

int ShapeContourSetLineStyle(SHAPE_CONTOUR* contour, SHAPE_LINE* style)
{
    if (!contour || !contour->shape || !style)
        return 0;
    SHAPE* shape = contour->shape;
    uint16_t index = ShapeFindLine(shape, style);
    // The strokes take their selection from the contour's fill; the select bits the edges had
    // before are overwritten.
    if (contour->fill & styleSelectBit)
        index = static_cast<uint16_t>(index | styleSelectBit);
    // One stamp serves the outline and its holes, and a walk ends when its loop comes back to a
    // stamped half.
    const int32_t stamp = ++shapeTime;
    auto walk = [&](SHAPE_CONTOUR* c) {
        for (SHAPE_EDGE_HALF* h = c->firstHalf; h && h->visit != stamp; h = ShapeLoopNext(h)) {
            h->visit = stamp;
            SHAPE_EDGE* e = HalfEdge(h);
            ShapeEdgeChange(shape, e);
            e->line = index;
        }
    };
    walk(contour);
    for (SHAPE_CONTOUR* hole = contour->children; hole; hole = hole->next)
        walk(hole);
    return 0;
}

int ShapeLineStyle(SHAPE* shape, int mode, SHAPE_LINE* style)
{
    // Bit 0 of mode chooses setting over reading, bit 1 takes every edge instead of the selected
    // ones: mode 3 sets all, mode 0 reads the selection.
    bool every = (mode & 2) != 0;
    if (mode & 1) {
        uint16_t index = ShapeFindLine(shape, style);
        for (SHAPE_EDGE* e : StyleEdges(shape)) {
            if (!every && !(e->line & styleSelectBit))
                continue;
            if ((e->line & styleIndexMask) != index) {
                ShapeEdgeChange(shape, e);
                e->line = static_cast<uint16_t>((e->line & styleSelectBit) | index);
            }
        }
        return 0;
    }
    // Reading returns the first stroke found; if the edges hold none, index 0 makes ShapeGetLine
    // deliver the empty line.
    uint16_t index = 0;
    for (SHAPE_EDGE* e : StyleEdges(shape)) {
        if (!every && !(e->line & styleSelectBit))
            continue;
        if (e->line & styleIndexMask) {
            index = e->line & styleIndexMask;
            break;
        }
    }
    ShapeGetLine(shape, index, style);
    return 0;
}

int ShapeFillStyle(SHAPE* shape, int mode, SHAPE_FILL* fill)
{
    bool every = (mode & 2) != 0;
    uint16_t index = 0;
    if (mode & 1)
        index = ShapeFindFill(shape, fill);
    // The contours are gathered before any fill is set, so the contour iterator is finished by the
    // time the shape changes.
    std::vector<SHAPE_CONTOUR*> faces;
    SHAPE_CONTOUR_ITER iter;
    ShapeContourIterInit(&iter, shape);
    while (SHAPE_CONTOUR* c = ShapeContourIterNext(&iter)) {
        if ((c->flags & SHAPE_CONTOUR::contourEnclosesFill) && (every || (c->fill & styleSelectBit)))
            faces.push_back(c);
    }
    if (mode & 1) {
        for (SHAPE_CONTOUR* c : faces) {
            // Removing the fill also drops the select bit, whereas ShapeLineStyle keeps that bit
            // on an edge whose stroke it removes.
            uint16_t value = index == 0 ? 0 : static_cast<uint16_t>((c->fill & styleSelectBit) | index);
            if (c->fill != value)
                ShapeContourSetFill(shape, c, value);
        }
        return 0;
    }
    uint16_t found = 0;
    for (SHAPE_CONTOUR* c : faces) {
        if (c->fill & styleIndexMask) {
            found = c->fill & styleIndexMask;
            break;
        }
    }
    if (found)
        ShapeGetFill(shape, found, fill);
    else
        std::memset(fill, 0, sizeof *fill);
    return 0;
}

// Leaves out untouched when it returns false. The test is on the whole word, so a selected edge
// without a stroke (0x8000) counts as found and yields the empty line.
bool GetShapeSelectedStroke(SHAPE* shape, SHAPE_LINE* out, bool all)
{
    for (SHAPE_EDGE* e : StyleEdges(shape)) {
        if (e->line != 0 && (all || (e->line & styleSelectBit))) {
            ShapeGetLine(shape, e->line, out);
            return true;
        }
    }
    return false;
}

bool GetShapeSelectedFill(SHAPE* shape, SHAPE_FILL* out, bool all)
{
    SHAPE_CONTOUR_ITER iter;
    ShapeContourIterInit(&iter, shape);
    while (SHAPE_CONTOUR* c = ShapeContourIterNext(&iter)) {
        if (!(c->flags & SHAPE_CONTOUR::contourEnclosesFill))
            continue;
        if (c->fill != 0 && (all || (c->fill & styleSelectBit))) {
            ShapeGetFill(shape, c->fill, out);
            return true;
        }
    }
    return false;
}
