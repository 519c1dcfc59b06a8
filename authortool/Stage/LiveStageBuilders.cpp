// The builders: the geometry of document shapes, bitmaps and video handed
// to the stage movie's external shapes while it asks for them
// (QXA_BuildEdges). Shapes are walked edge by edge in runs along their
// boundary loops; styles become the player's fill and line sections and
// every edge an external-shape edge in twips after the object's matrix.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "Geometry/Curve.h"
#include "Geometry/FMatrix.h"
#include "Geometry/Shape.h"
#include "Geometry/ShapeFeatures.h"
#include "Geometry/ShapeLoops.h"
#include "Geometry/ShapeMerge.h"
#include "Geometry/ShapeSelect.h"
#include "ObjectStore/MediaBits.h"
#include "ObjectStore/PicBitmap.h"
#include "ObjectStore/PicShape.h"
#include "ObjectStore/PicText.h"
#include "ObjectStore/PicUpdate.h"
#include "ObjectStore/PicVideoStream.h"
#include "ObjectStore/standin/SharedQXBitmap.h"
#include "Stage/LiveStage.h"
#include "Stage/LiveStageMemory.h"
#include "Stage/StageView.h"
#include "Renderer/DrawShapeLines.h"

namespace {

// With this bit set, Emit sends each point through the player's distort matrix before any other
// mapping.
constexpr std::uint32_t kDistortBit = 0x4000000;
constexpr std::uint32_t kHatchBit = 0x8000000;
constexpr std::uint32_t kHighlightBit = 0x20000000;
// BuildShapeStroke draws nothing at all when this bit is set.
constexpr std::uint32_t kNoStrokeBit = 0x80000000;

// `opaque` replaces the colour's own alpha by 255; the other channels pass unchanged.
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
    // The focal type is used only for a radial gradient whose focal point is off centre; with a
    // focal point of 0 the plain radial type 0x12 is enough.
    g.type = radial ? (fill.focalPoint != 0 ? 0x13 : 0x12) : 0x10;
    g.spreadAndInterpolation = fill.gradFlags;
    PutMatrix(StyleMatrix(fill, m), g.matrix);
    // A style that claims more stops than maxGradient gives only its first maxGradient stops.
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
    // Bits 6 and 7 of the flags are repeated in bits 8 and 9, so 0x46 becomes 0x146. The miter
    // limit keeps its low 14 bits.
    return QXLineRecord{(f & 0xFF) | ((f & 0xC0) << 2), line.thickness, line.miterLimit & 0x3FFF};
}

// A shape's style index as the player counts it: 0 for none and beyond the table.
std::int32_t StyleIndex(std::uint16_t raw, std::int32_t count)
{
    // The mask drops the selection bit, which shares the word with the index. Indexes count from
    // 1, so entry i lies at table position i - 1.
    const std::int32_t i = raw & styleIndexMask;
    // With a table of 3, index 3 stays 3 and index 4 becomes 0. Callers therefore need only test
    // for non-zero before they read entry i - 1.
    return i <= count ? i : 0;
}

// The shift rounds down on both sides of zero: 3 and 0 give 1, -3 and 0 give -2.
QXEdgePoint Midpoint(const QXEdgePoint& a, const QXEdgePoint& b)
{
    // In 64 bits: coordinates near the 32-bit limits do not overflow.
    return QXEdgePoint{static_cast<std::int32_t>((std::int64_t{a.x} + b.x) >> 1),
                       static_cast<std::int32_t>((std::int64_t{a.y} + b.y) >> 1)};
}

// What a builder gives a half-edge: whether it is emitted, and its sides'
// fills and its line in the section's numbering.
struct EdgeStyles {
    bool take = false;
    std::int32_t fill0 = 0, fill1 = 0, line = 0;
    // `take` is compared too, so the walk back from a taken edge stops at one that is not taken,
    // even if its fills and line are equal.
    bool operator==(const EdgeStyles&) const = default;
};

// Both halves get the stamp, so reading half[0] is enough to tell whether an edge was visited from
// either side.
void Stamp(SHAPE_EDGE* e, std::int32_t stamp)
{
    e->half[0].visit = e->half[1].visit = stamp;
}

// The half-edge before `h` on its boundary loop.
SHAPE_EDGE_HALF* LoopPrev(SHAPE_EDGE_HALF* h)
{
    if (!h->vertex)
        return nullptr;
    return HalfPartner(ShapeEdgeHalfPrev(h));
}

} // namespace

// One build's target and mapping: the external shape being built, the
// object's matrix, the build flags and the distort matrix.
struct CStagePlayer::EdgeRun {
    CStagePlayer& player;
    void* handle;
    // Held by reference: the caller's matrix must outlive the run.
    const MATRIX& m;
    std::uint32_t flags;

    void Emit(SHAPE_EDGE_HALF* h, bool newPath, const EdgeStyles& s)
    {
        CURVE c;
        HalfDirectedCurve(h, &c);
        // The order matters: the distort matrix works on the shape's own finer units, then the
        // curve is shifted down to twips, and the object's matrix comes last. Shifting first would
        // lose precision before the distortion.
        if (flags & kDistortBit) {
            FMatrixTransformShapePoint(&player.mDistortMatrix, &c.anchor1, &c.anchor1);
            FMatrixTransformShapePoint(&player.mDistortMatrix, &c.control, &c.control);
            FMatrixTransformShapePoint(&player.mDistortMatrix, &c.anchor2, &c.anchor2);
        }
        CurveShift(&c, -shapeUnitShift);
        SPOINT p[3] = {c.anchor1, c.control, c.anchor2};
        for (SPOINT& q : p)
            MatrixTransformPoint(&m, &q, &q);
        const QXEdgePoint start{p[0].x, p[0].y}, end{p[2].x, p[2].y};
        // A straight edge gets its control point from the mapped end points. The three points are
        // rounded separately, so the mapped control could lie slightly off the line.
        const QXEdgePoint control = c.isLine ? Midpoint(start, end) : QXEdgePoint{p[1].x, p[1].y};
        player.QXP_AddEdge(handle, newPath, start, &control, end, c.isLine != 0, s.fill0, s.fill1, s.line);
    }

    // Every edge once: from each edge not yet given (first back along its
    // loop while the one before has the same styles, when `walkBack`), on
    // along the loop while the edges there are not given; at an edge already
    // given the path goes on through another edge leaving the vertex reached,
    // or ends. An edge the builder does not take ends the path.
    template <class StylesOf>
    void Walk(SHAPE* shape, bool walkBack, StylesOf stylesOf)
    {
        // The walk follows vertex and loop links, so the contours are built before the first edge
        // is looked at.
        ShapeBuildContours(shape);
        // Fresh numbers from the shared counter tell this walk's marks from those left by earlier
        // ones, so no visit field has to be cleared. `stylesOf` must not touch the visit fields,
        // as they alone record which edges were given.
        const std::int32_t back = walkBack ? ++shapeTime : 0;
        const std::int32_t done = ++shapeTime;
        auto given = [&](SHAPE_EDGE_HALF* x) { return HalfEdge(x)->half[0].visit == done; };
        QTREE_ITER iter;
        QTreeIterInit(&iter, &shape->qtree, 0, nullptr);
        while (SHAPE_EDGE* e = ShapeEdgeIterNext(&iter)) {
            if (e->half[0].visit == done)
                continue;
            SHAPE_EDGE_HALF* h = &e->half[0];
            EdgeStyles s = stylesOf(h);
            if (!s.take) {
                // A refused edge is marked as given too, so that the search around a vertex does
                // not offer it again.
                Stamp(e, done);
                continue;
            }
            // The way back finds the start of a run of equal styles, so that the run is not split
            // where the iterator happens to enter it. On a closed loop of edges 1 to 4 with equal
            // styles, entered at 1, it passes 4, 3 and 2, meets the `back` mark on 1 and stops;
            // the path then runs 2, 3, 4, 1. Without that mark it would circle forever.
            if (walkBack) {
                Stamp(e, back);
                for (SHAPE_EDGE_HALF* p = LoopPrev(h); p; p = LoopPrev(p)) {
                    SHAPE_EDGE* pe = HalfEdge(p);
                    if (pe->half[0].visit == back || pe->half[0].visit == done || !(stylesOf(p) == s))
                        break;
                    Stamp(pe, back);
                    h = p;
                }
            }
            bool newPath = true;
            while (h) {
                // Marked before the next edge is sought, so a loop that returns to this edge sees
                // it as given and the walk ends.
                Stamp(HalfEdge(h), done);
                Emit(h, newPath, s);
                newPath = false;
                SHAPE_EDGE_HALF* next = ShapeLoopNext(h);
                if (next && given(next)) {
                    next = nullptr;
                    // The partner's vertex is the one where `h` ends. Any edge there that is not
                    // yet given may carry the path on, even if it belongs to another loop.
                    if (SHAPE_VERTEX* v = HalfPartner(h)->vertex)
                        for (SHAPE_EDGE_HALF* x = v->halves; x && !next; x = x->next)
                            if (!given(x))
                                next = x;
                }
                if (next) {
                    // The styles are read anew for each edge, so a path may change fills or line
                    // on its way without starting again. A refused edge is not marked here; the
                    // outer loop reaches it later and marks it.
                    s = stylesOf(next);
                    if (!s.take)
                        next = nullptr;
                }
                h = next;
            }
        }
    }
};

// Adds exactly one entry whatever the style is. Edges name fills by their place in the order of
// adding, so a skipped entry would shift the fills after it. `opaque` affects solid and gradient
// colours only; a bitmap is handed over as it is.
void CStagePlayer::BuildFill(const SHAPE_FILL& fill, const MATRIX* m, void* handle, bool opaque)
{
    if (fill.style & SHAPE_FILL::fillGradientBit) {
        QXP_AddGradientFill(handle, GradientOf(fill, m, opaque));
    } else if (fill.style & SHAPE_FILL::fillBitmapBit) {
        auto* bits = dynamic_cast<CMediaBits*>(fill.media);
        // Media that is missing or no bitmap still takes its place in the table, as a fill with
        // alpha 0 that does not show.
        if (!bits) {
            QXP_AddSolidFill(handle, QXColorRecord{0, 0, 255, 0});
            return;
        }
        QXBitmapFillRecord record{};
        record.type = static_cast<std::uint8_t>((fill.style & 3) | 0x40);
        PutMatrix(StyleMatrix(fill, m), record.matrix);
        record.bitmap = bits->GetSharedBitmap();
        QXP_AddBitmapFill(handle, record);
    } else {
        QXP_AddSolidFill(handle, ColourOf(fill.color, opaque));
    }
}

// Like BuildFill, adds one entry in every case so that line numbers stay in step with the shape's
// table.
void CStagePlayer::BuildStroke(const SHAPE_LINE& line, const MATRIX* m, void* handle, bool opaque)
{
    const QXLineRecord record = LineOf(line);
    const SHAPE_FILL& fill = line.fill;
    if (fill.style & SHAPE_FILL::fillGradientBit) {
        QXP_AddGradientLine(handle, record, GradientOf(fill, m, opaque));
    } else if (fill.style & SHAPE_FILL::fillBitmapBit) {
        QXBitmapFillRecord bitmap{};
        bitmap.type = static_cast<std::uint8_t>(fill.style & 3);
        PutMatrix(StyleMatrix(fill, m), bitmap.matrix);
        // Without usable media the record goes out with no bitmap, and the line still counts.
        if (auto* bits = dynamic_cast<CMediaBits*>(fill.media))
            bitmap.bitmap = bits->GetSharedBitmap();
        QXP_AddBitmapLine(handle, record, bitmap);
    } else {
        QXP_AddSolidLine(handle, record, ColourOf(fill.color, opaque));
    }
}

// Gives the player up to two sections: the shape with its solid strokes, then the areas of its
// special strokes, drawn by a second call on the expanded shape. `object` may be null; special
// strokes are then drawn as ordinary lines.
void CStagePlayer::BuildShape(CPicShape* object, SHAPE* shape, const MATRIX& m, uint32_t bits, const SRECT&)
{
    // mBuildingShape is the target that QXA_BuildEdges sets for the length of one request; without
    // it there is nowhere to build.
    if (!mBuildingShape || !shape)
        return;
    void* handle = mBuildingShape;
    const std::int32_t fills = shape->nFills, lines = shape->nLines;
    QXP_BeginShape(handle, fills, lines);
    for (std::int32_t i = 0; i < fills; ++i)
        BuildFill(shape->fills[i], &m, handle, false);
    for (std::int32_t i = 0; i < lines; ++i)
        BuildStroke(shape->lines[i], &m, handle, false);
    // Special strokes (dashed, dotted, ragged, stippled, hatched) are drawn
    // as the filled areas they cover: their edges go to a side shape whose
    // strokes are expanded once into the object's expanded-stroke shape.
    SHAPE* expanded = object && shape != &object->strokeOutlineShape ? &object->strokeOutlineShape : nullptr;
    // Gives the edge's line number if the line is special, else 0. When the shape is itself the
    // expanded one, `expanded` is null and the answer is 0 throughout, which keeps the call at the
    // end from expanding again.
    auto special = [&](const SHAPE_EDGE* e) {
        if (!expanded)
            return 0;
        const std::int32_t line = StyleIndex(e->line, lines);
        return line && shape->lines[line - 1].style != SHAPE_LINE::lineSolid ? line : 0;
    };
    SHAPE side;
    ShapeInit(&side, nullptr);
    // Expansion runs only while the object's expanded shape is empty; later builds reuse the areas
    // found there.
    if (expanded && expanded->nEdges == 0) {
        QTREE_ITER iter;
        QTreeIterInit(&iter, &shape->qtree, 0, nullptr);
        while (SHAPE_EDGE* e = ShapeEdgeIterNext(&iter)) {
            SHAPE_EDGE* copy = nullptr;
            if (const std::int32_t line = special(e); line && ShapeEdgeCreate(&e->curve, &copy) == 0) {
                // The copy needs a number in the side shape's own line table, which may differ
                // from the number in the source shape.
                copy->line = ShapeFindLine(&side, &shape->lines[line - 1]);
                ShapeMergeEdge(&side, copy, 0, 3);
            }
        }
    }
    EdgeRun run{*this, handle, m, bits};
    run.Walk(shape, true, [&](SHAPE_EDGE_HALF* h) {
        SHAPE_EDGE* e = HalfEdge(h);
        const std::int32_t line = special(e) ? 0 : StyleIndex(e->line, lines);
        return EdgeStyles{true, StyleIndex(h->fill, fills), StyleIndex(HalfPartner(h)->fill, fills), line};
    });
    if (expanded && side.nEdges > 0) {
        CDrawShapeLines strokes(expanded);
        strokes.DrawShape(&side, false);
        ShapeSimplify(expanded);
    }
    ShapeFree(&side);
    if (expanded && expanded->nEdges > 0) {
        // A new section with its own style tables, so the expanded shape's fill numbers start
        // again at 1.
        BuildShape(object, expanded, m, bits & ~kDistortBit, SRECT{});
        // For a shape with this flag the areas are not kept: the expanded shape is emptied again,
        // so the next build expands the strokes afresh.
        if (shape->flags & SHAPE::shapeChangeNotified) {
            ShapeFree(expanded);
            ShapeInit(expanded, nullptr);
        }
    }
}

// Draws each edge with one thin white line, whatever fills and line the shape gives it.
void CStagePlayer::BuildOutlineShape(CPicShape*, SHAPE* shape, const MATRIX& m, uint32_t bits, const SRECT&)
{
    if (!mBuildingShape || !shape)
        return;
    void* handle = mBuildingShape;
    QXP_BeginShape(handle, 0, 1);
    QXP_AddSolidLine(handle, QXLineRecord{0, 1, 0}, QXColorRecord{255, 255, 255, 255});
    EdgeRun run{*this, handle, m, bits};
    run.Walk(shape, false, [](SHAPE_EDGE_HALF*) { return EdgeStyles{true, 0, 0, 1}; });
}

void CStagePlayer::BuildShapeFill(CPicShape* object, SHAPE* shape, const MATRIX& m, uint32_t bits, const SRECT&)
{
    if (!mBuildingShape || !shape)
        return;
    void* handle = mBuildingShape;
    // In a selected object every fill counts as selected, as any non-zero style meets the full
    // mask. Otherwise only styles that carry the selection bit do.
    const std::uint16_t mask = object && object->IsSelected() ? 0xFFFF : styleSelectBit;
    const std::int32_t n = shape->nFills;
    EdgeRun run{*this, handle, m, bits};
    if (bits & kHatchBit) {
        QXP_BeginShape(handle, 1, 0);
        QXBitmapFillRecord hatch{};
        hatch.type = 0x42;
        QXP_AddBitmapFill(handle, hatch);
        // The section has a single fill, so a side gets 1 if its fill is selected and 0 if not.
        run.Walk(shape, false, [&](SHAPE_EDGE_HALF* h) {
            return EdgeStyles{true, (h->fill & mask) ? 1 : 0, (HalfPartner(h)->fill & mask) ? 1 : 0, 0};
        });
        return;
    }
    // The fill table goes in twice, first with the fills' own alpha and then opaque. Selected
    // sides use the second copy, so with 3 fills a selected fill 2 becomes 5 and an unselected one
    // stays 2. The order of the two passes must match this offset.
    QXP_BeginShape(handle, 2 * n, 0);
    for (bool opaque : {false, true})
        for (std::int32_t i = 0; i < n; ++i)
            BuildFill(shape->fills[i], &m, handle, opaque);
    auto side = [&](std::uint16_t raw) {
        const std::int32_t i = StyleIndex(raw, n);
        // No fill stays 0 even if the selection bit is set on it.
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
        QXP_AddBitmapLine(handle, QXLineRecord{6, 60, 0}, hatch);
        run.Walk(shape, false, [](SHAPE_EDGE_HALF* h) {
            // Only selected edges are given here; the others would otherwise be hatched too.
            return EdgeStyles{ShapeEdgeSelected(HalfEdge(h)) != 0, 0, 0, 1};
        });
        return;
    }
    QXP_BeginShape(handle, 0, 2);
    QXP_AddSolidLine(handle, QXLineRecord{6, 20, 0}, QXColorRecord{255, 255, 255, 255});
    QXP_AddSolidLine(handle, QXLineRecord{6, 60, 0}, QXColorRecord{255, 255, 255, 255});
    run.Walk(shape, false, [](SHAPE_EDGE_HALF* h) {
        return EdgeStyles{true, 0, 0, ShapeEdgeSelected(HalfEdge(h)) ? 2 : 1};
    });
}

void CStagePlayer::BuildShapeStroke(CPicShape* object, SHAPE* shape, const MATRIX& m, uint32_t bits, const SRECT&)
{
    // The view is needed because the width of a highlight depends on its scale.
    if (!mBuildingShape || !shape || !mActiveView || (bits & kNoStrokeBit))
        return;
    void* handle = mBuildingShape;
    const bool highlight = (bits & (kHighlightBit | kHatchBit)) != 0;
    // As in BuildShapeFill: a selected object has all its strokes selected.
    const std::uint16_t mask = object && object->IsSelected() ? 0xFFFF : styleSelectBit;
    double pixelsPerTwip = 1.0 / 20.0;
    if (highlight) {
        MATRIX device;
        mActiveView->DocToDevice(&device, true, true);
        // The length of the mapped x axis in 16.16 fixed point, so a rotated view gives the same
        // scale as an upright one.
        pixelsPerTwip = std::hypot(double(device.a), double(device.b)) / 65536.0;
    }
    const std::int32_t lines = shape->nLines;
    QXP_BeginShape(handle, 0, lines);
    for (std::int32_t i = 0; i < lines; ++i) {
        // A copy, so that the widening and the hatch below never reach the document's own style.
        SHAPE_LINE line = shape->lines[i];
        // Thin strokes are widened so that the highlight can be seen. At 0.05 pixels per twip a
        // line of 40 twips covers 2 pixels and becomes 80 twips, while one of 100 covers 5 and
        // keeps its width.
        if (highlight && line.thickness * pixelsPerTwip <= 3.0) {
            line.thickness = 80;
            line.scaleType = 3;
        }
        if (bits & kHatchBit) {
            line.fill = SHAPE_FILL{};
            line.fill.style = 0x42;
            line.fill.color.rgb.red = 255;
            line.fill.color.rgb.alpha = 255;
        }
        BuildStroke(line, &m, handle, (bits & kHighlightBit) != 0);
    }
    // The edges of special strokes are drawn as the areas they cover (not
    // kept: the look of a selection passes).
    auto taken = [&](const SHAPE_EDGE* e) {
        const std::int32_t line = StyleIndex(e->line, lines);
        return line != 0 && ((e->line & mask) != 0) == highlight ? line : 0;
    };
    SHAPE side;
    ShapeInit(&side, nullptr);
    QTREE_ITER iter;
    QTreeIterInit(&iter, &shape->qtree, 0, nullptr);
    while (SHAPE_EDGE* e = ShapeEdgeIterNext(&iter)) {
        const std::int32_t line = taken(e);
        SHAPE_EDGE* copy = nullptr;
        if (line && shape->lines[line - 1].style != SHAPE_LINE::lineSolid && ShapeEdgeCreate(&e->curve, &copy) == 0) {
            copy->line = ShapeFindLine(&side, &shape->lines[line - 1]);
            ShapeMergeEdge(&side, copy, 0, 3);
        }
    }
    EdgeRun run{*this, handle, m, bits};
    run.Walk(shape, true, [&](SHAPE_EDGE_HALF* h) {
        const std::int32_t line = taken(HalfEdge(h));
        // Special strokes are refused here and end the path, since the side shape already holds
        // them.
        return EdgeStyles{line != 0 && shape->lines[line - 1].style == SHAPE_LINE::lineSolid, 0, 0, line};
    });
    if (side.nEdges > 0) {
        SHAPE expanded;
        ShapeInit(&expanded, nullptr);
        {
            CDrawShapeLines strokes(&expanded);
            strokes.DrawShape(&side, false);
        }
        ShapeSimplify(&expanded);
        // With a null object the call does not expand again and stores nothing in the document's
        // shape.
        BuildShape(nullptr, &expanded, m, bits & ~kDistortBit, SRECT{});
        ShapeFree(&expanded);
    }
    ShapeFree(&side);
}

void CStagePlayer::BuildMaskShape(CPicShape*, SHAPE* shape, const MATRIX& m, uint32_t bits, const SRECT&)
{
    if (!mBuildingShape || !shape)
        return;
    // The silhouette: one opaque fill on the filled side of every edge
    // with a fill on one side only.
    void* handle = mBuildingShape;
    QXP_BeginShape(handle, 1, 0);
    QXP_AddSolidFill(handle, QXColorRecord{0, 0, 0, 255});
    const std::int32_t n = shape->nFills;
    EdgeRun run{*this, handle, m, bits};
    run.Walk(shape, false, [&](SHAPE_EDGE_HALF* h) {
        const bool left = StyleIndex(h->fill, n) != 0, right = StyleIndex(HalfPartner(h)->fill, n) != 0;
        // An edge between fills 2 and 5 lies inside the silhouette and is dropped, as is an edge
        // with no fill on either side. An edge with fill 2 against nothing is kept, and its filled
        // side gets fill 1.
        return EdgeStyles{left != right, left ? 1 : 0, right ? 1 : 0, 0};
    });
}

namespace {

// The four sides of a rectangle (twips), clockwise from the top left: a
// fill given lies inside, on their right.
void AddBox(CStagePlayer& player, void* handle, const SRECT& r, std::int32_t fill, std::int32_t line)
{
    // The first corner is repeated at the end, so that the fourth side closes the box.
    const QXEdgePoint p[5] = {{r.xmin, r.ymin}, {r.xmax, r.ymin}, {r.xmax, r.ymax}, {r.xmin, r.ymax}, {r.xmin, r.ymin}};
    for (int i = 0; i < 4; ++i) {
        const QXEdgePoint c = Midpoint(p[i], p[i + 1]);
        player.QXP_AddEdge(handle, i == 0, p[i], &c, p[i + 1], true, 0, fill, line);
    }
}

// The matrix that lays a picture of w × h pixels over the rectangle (twips).
MATRIX PixelsOnto(std::int32_t w, std::int32_t h, const SRECT& r)
{
    MATRIX m;
    MatrixIdentity(&m);
    // An empty picture keeps the identity scale, which avoids a division by zero. Otherwise the
    // scale is 16.16 twips per pixel: 100 pixels over 2000 twips give 20, stored as 1310720.
    if (w > 0 && h > 0) {
        m.a = static_cast<SFIXED>(std::lround(65536.0 * (r.xmax - r.xmin) / w));
        m.d = static_cast<SFIXED>(std::lround(65536.0 * (r.ymax - r.ymin) / h));
    }
    m.tx = r.xmin;
    m.ty = r.ymin;
    return m;
}

} // namespace

// The box is the bitmap's own frame; the object's matrix is not applied here.
void CStagePlayer::BuildBitmap(CPicBitmap* object, DrawContext*)
{
    CMediaBits* media = object ? object->GetBits() : nullptr;
    if (!mBuildingShape || !media)
        return;
    void* handle = mBuildingShape;
    const SRECT bounds = media->bitmap.frame;
    QXBitmapFillRecord record{};
    // Both types clip the picture at its edge instead of repeating it; 0x43 also turns smoothing
    // off.
    record.type = media->allowSmoothing ? 0x41 : 0x43;
    PutMatrix(PixelsOnto(media->bitmap.width, media->bitmap.height, bounds), record.matrix);
    record.bitmap = media->GetSharedBitmap();
    QXP_BeginShape(handle, 1, 0);
    QXP_AddBitmapFill(handle, record);
    AddBox(*this, handle, bounds, 1, 0);
}

void CStagePlayer::BuildOutlineBitmap(CPicBitmap* object, int mode, DrawContext*)
{
    CMediaBits* media = object ? object->GetBits() : nullptr;
    if (!mBuildingShape || !media)
        return;
    void* handle = mBuildingShape;
    SRGB colour;
    // `mode` carries the line's colour as one packed SRGB value.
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
        // Twenty twips to the pixel: a picture of 320 × 240 gets a box of 6400 × 4800 twips. SRECT
        // lists both x limits before the y limits.
        const SRECT r{0, picture->Width() * 20, 0, picture->Height() * 20};
        QXBitmapFillRecord record{};
        record.type = 0x40;
        PutMatrix(PixelsOnto(picture->Width(), picture->Height(), r), record.matrix);
        record.bitmap = picture;
        QXP_BeginShape(handle, 1, 0);
        QXP_AddBitmapFill(handle, record);
        AddBox(*this, handle, r, 1, 0);
        return;
    }
    // No picture: a crossed box over the instance's bounds.
    CPicBounds raw;
    object->GetRawBounds(&raw);
    const SRECT b = raw.m_rect;
    // Checked before the section is begun, so an instance with empty bounds adds nothing.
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
    // The first path drew the top, right and bottom sides. The second starts at the bottom right
    // and draws one diagonal, the left side and the other diagonal, so each of the six lines is
    // drawn once.
    edge(true, br, tl);
    edge(false, tl, bl);
    edge(false, bl, tr);
}

// The player's request for one external shape: finds the document object by its number and lets
// the object call back the builder that suits it. Those builders draw into mBuildingShape, so it
// must be set before the dispatch. Objects of other kinds, or a number with no object, leave the
// shape without edges.
void CStagePlayer::QXA_BuildEdges(void* id, unsigned int flags, void* shape)
{
    const auto number = static_cast<std::int64_t>(reinterpret_cast<std::intptr_t>(id));
    // The previous target is put back at the end, so a request made during another one does not
    // lose the outer shape.
    void* outer = mBuildingShape;
    mBuildingShape = shape;
    CPicObj* object = shape && mDisplayObjects ? mDisplayObjects->GetPicObjForStagePlayerID(number) : nullptr;
    // A hook replaces the normal dispatch altogether, even when an object was found.
    if (buildEdgesHook) {
        buildEdgesHook(number, flags, shape);
    } else if (auto* s = dynamic_cast<CPicShape*>(object)) {
        s->BuildEdges(this, flags, shape, nullptr);
    } else if (auto* b = dynamic_cast<CPicBitmap*>(object)) {
        b->BuildEdges(this, static_cast<int>(flags), nullptr);
    } else if (auto* v = dynamic_cast<CPicVideoStream*>(object)) {
        v->BuildEdges(this, static_cast<int>(flags));
    } else if (auto* t = dynamic_cast<CPicText*>(object)) {
        BuildText(t);
    }
    mBuildingShape = outer;
}

// The text is turned into outlines in a temporary shape and drawn like any other shape, with
// neither matrix nor flags. If no outlines can be had, nothing is added.
void CStagePlayer::BuildText(CPicText* text)
{
    if (!mBuildingShape || !text)
        return;
    SHAPE outlines;
    ShapeInit(&outlines, nullptr);
    if (text->stageTextShape(&outlines)) {
        MATRIX identity;
        MatrixIdentity(&identity);
        SRECT none;
        RectSetEmpty(&none);
        BuildShape(nullptr, &outlines, identity, 0, none);
    }
    ShapeFree(&outlines);
}
