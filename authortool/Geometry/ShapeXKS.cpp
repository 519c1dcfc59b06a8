/*
 * Writes a shape to the XKS handler as nested start and end calls, and rebuilds one from records
 * read back. ShapeSaveXKS numbers the styles, then writes fills, strokes and last the edges with
 * their cubic curves. On the way back FillsRestoreXKS and LinesRestoreXKS fill the style tables,
 * and EdgesRestoreXKS makes the edges and cubics. Coordinates travel in shape units, 256 to the
 * twip, while cubic points and paths are twips in memory. A fatal writer record unwinds to the
 * nearest save function, which returns it so that its caller can stop too.
 */
#include "Geometry/ShapeXKS.h"

#include "Geometry/BezierCurveList.h"
#include "Geometry/Curve.h"
#include "Geometry/Memory.h"
#include "Geometry/Path.h"
#include "Geometry/Shape.h"
#include "Geometry/ShapeMerge.h"
#include "Geometry/ShapeRecords.h"
#include "Geometry/ShapeRecords_p.h"
#include "XKS/XKSConversions.h"
#include "XKS/XKSHandler.h"
#include "wadrel/QELTError.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Both hooks stay null until set: without the first no bitmap fill is written, without the second
// matrices are converted without remembered numbers.
ShapeMediaPathProc gShapeXKSMediaPath = nullptr;
ShapeXKSCacheProc gShapeXKSCache = nullptr;

using wadr::CKSColor;
using wadr::CKSReal;
using wadr::CXKSCoord;
using XErr = xqelt::QELTError*;

constexpr int xksPropEdges = 9;
constexpr int xksPropFill = 13;
constexpr int xksPropFills = 14;
constexpr int xksPropMatrix = 21;
constexpr int xksPropStrokes = 32;

// A fatal writer record travels as this to the catch of the operation that
// made the call (the record's own class belongs to the format library).
struct ShapeXKSFatal {
    xqelt::QELTError* record;
};

// Every writer call goes through here: the last record is kept, level 3 is
// thrown, lower levels are printed and writing goes on.
struct ShapeXKSCalls {
    XErr last = nullptr;

    void operator()(XErr e)
    {
        if (!e)
            return;
        last = e;
        if (xqelt::PrintWriterResult(e))
            throw ShapeXKSFatal{e};
    }

    // The answer of a nested writer, which printed its records already.
    void nested(XErr e)
    {
        if (!e)
            return;
        last = e;
        // A save function swallows ShapeXKSFatal and returns the record, so the severity is tested
        // again here to carry the stop one level further out. Milder records are only kept in
        // last.
        if (e->m_severity == xqelt::kQELTSeverityError)
            throw ShapeXKSFatal{e};
    }
};

wadr::CXKSPropertyType ShapeXKSProp(int kind)
{
    return static_cast<wadr::CXKSPropertyType>(kind);
}

CKSColor ShapeXKSColor(SRGB c)
{
    return CKSColor(c.rgb.red, c.rgb.green, c.rgb.blue);
}

CKSReal ShapeXKSAlpha(SRGB c)
{
    return CKSReal(c.rgb.alpha / 255.0);
}

CXKSCoord ShapeXKSCoord(int64_t v)
{
    v = std::clamp<int64_t>(v, INT32_MIN, INT32_MAX);
    return CXKSCoord{static_cast<int32_t>(v)};
}

// Cubic points are twips; the edge data carries shape units.
CXKSCoord ShapeXKSTwipsCoord(SCOORD twips)
{
    // Widened before multiplying: 20 twips give 5120, and 8388608 twips give 2147483648, which no
    // longer fits int32 and is pinned to 2147483647 instead of wrapping.
    return ShapeXKSCoord(int64_t{twips} * 256);
}

// Through the document's remembered numbers when it has them.
wadr::CKSMatrix ShapeXKSMatrix(const MATRIX& m, CSketchDoc* doc)
{
    wadr::CKSMatrix out;
    ConvertMATRIXtoXKSMatrix(m, out, doc && gShapeXKSCache ? gShapeXKSCache(doc) : nullptr);
    return out;
}

MATRIX ShapeXKSOuter(const MATRIX& m, const MATRIX* outer)
{
    MATRIX r = m;
    if (outer)
        MatrixConcat(&m, outer, &r);
    return r;
}

int32_t ShapeXKSRange(int16_t v, int lo, int hi, int fallback)
{
    // An out-of-range value is replaced, not pinned to the nearer end: with limits 0 to 6 and
    // fallback 1, a 7 becomes 1.
    return (v >= lo && v <= hi) ? v : fallback;
}

void ShapeXKSFillBody(ShapeXKSCalls& call, SHAPE_FILL* fill, wadr::IXKSHandler* w, CSketchDoc* doc, MATRIX* outer,
                      bool* complete)
{
    *complete = true;
    if (fill->style == SHAPE_FILL::fillSolid) {
        call(w->addSolidColor(ShapeXKSColor(fill->color), ShapeXKSAlpha(fill->color)));
    } else if (fill->style & SHAPE_FILL::fillGradientBit) {
        const bool linear = fill->style == SHAPE_FILL::fillLinearGradient;
        if (!linear && fill->style != SHAPE_FILL::fillRadialGradient) {
            *complete = false;
            return;
        }
        wadr::CWDGradient g;
        const int spread = (fill->gradFlags & SHAPE_FILL::gradReflect) ? 1 : (fill->gradFlags & SHAPE_FILL::gradRepeat) ? 2 : 0;
        g.m_spreadMethod = static_cast<wadr::CWDSpreadMethod>(spread);
        g.m_interpolationMethod = static_cast<wadr::CWDGradientInterpolationMethod>(fill->gradFlags & SHAPE_FILL::gradLinearRGB);
        g.m_focalPointRatio = CKSReal(linear ? 0.0 : fill->focalPoint / 255.0);
        call(linear ? w->startLinearGradient(g) : w->startRadialGradient(g));
        // The matrix goes between the start of the gradient and its entries; an identity one is
        // left out. Bitmap fills below write theirs even then.
        call.nested(WriteXKSMatrixForGradient(w, doc, ShapeXKSOuter(fill->matrix, outer)));
        const int n = std::min<int>(fill->gradCount, SHAPE_FILL::maxGradient);
        for (int k = 0; k < n; ++k) {
            // Positions run from 0 to 255 in memory: 51 is written as 0.2 and 255 as 1.0.
            call(w->addGradientEntry(CKSReal(fill->posArray[k] / 255.0), ShapeXKSColor(fill->colorArray[k]),
                                     ShapeXKSAlpha(fill->colorArray[k])));
        }
        call(linear ? w->endLinearGradient() : w->endRadialGradient());
    } else if (fill->style & SHAPE_FILL::fillBitmapBit) {
        const char* path = (fill->media && gShapeXKSMediaPath) ? gShapeXKSMediaPath(fill->media) : nullptr;
        if (!path) {
            *complete = false;
            return;
        }
        call(w->startBitmapFill(path, (fill->style & SHAPE_FILL::bitmapIsClipped) != 0));
        call(w->startProperty(ShapeXKSProp(xksPropMatrix)));
        call(w->addMatrix(ShapeXKSMatrix(ShapeXKSOuter(fill->matrix, outer), doc)));
        call(w->endProperty(ShapeXKSProp(xksPropMatrix)));
        call(w->endBitmapFill());
    }
    // Fancy fills have no form here: the wrapper stays empty.
}

void ShapeXKSWriteEdges(ShapeXKSCalls& call, SHAPE* shape, wadr::IXKSHandler* w, const std::vector<SHAPE_EDGE*>& edges,
                        const ShapeStyleNumbering& numbering)
{
    bool first = true;
    uint16_t prevLine = 0, prevFill = 0, prevTwin = 0;
    ShapeRecWalkChains(edges, [&](SHAPE_EDGE_HALF* h) {
        SHAPE_EDGE* edge = HalfEdge(h);
        const uint16_t line = edge->line, fill = h->fill, twin = HalfPartner(h)->fill;
        // One startEdge covers a run of neighbours in the chain with equal styles. The raw values
        // are compared, selection bit included, so a run also ends where a selected part begins.
        // The bit itself is passed with each edge, not with the run.
        if (first || line != prevLine || fill != prevFill || twin != prevTwin) {
            if (!first)
                call(w->endEdge());
            first = false;
            prevLine = line;
            prevFill = fill;
            prevTwin = twin;
            call(w->startEdge(ShapeRecMapIndex(fill, numbering.fillMap) & styleIndexMask,
                              ShapeRecMapIndex(twin, numbering.fillMap) & styleIndexMask,
                              ShapeRecMapIndex(line, numbering.lineMap) & styleIndexMask, nullptr, nullptr));
        }
        const bool fillSel = (fill & styleSelectBit) != 0, twinSel = (twin & styleSelectBit) != 0;
        const bool lineSel = (line & styleSelectBit) != 0;
        CURVE c;
        HalfDirectedCurve(h, &c);
        call(w->setEdgeAnchorPoint(ShapeXKSCoord(c.anchor1.x), ShapeXKSCoord(c.anchor1.y)));
        // A curve whose control lies on one of its anchors runs straight, so it may carry the
        // style bit like a line. On other curves the bit is not written.
        const bool controlAtAnchor = std::memcmp(&c.control, &c.anchor1, sizeof(SPOINT)) == 0
            || std::memcmp(&c.control, &c.anchor2, sizeof(SPOINT)) == 0;
        const bool styleBit = (edge->flags & SHAPE_EDGE::edgeStyleBit) != 0 && (c.isLine || controlAtAnchor);
        if (c.isLine) {
            call(w->addLineEdge(ShapeXKSCoord(c.anchor2.x), ShapeXKSCoord(c.anchor2.y), styleBit, fillSel, twinSel, lineSel));
        } else {
            call(w->addQuadEdge(ShapeXKSCoord(c.control.x), ShapeXKSCoord(c.control.y), ShapeXKSCoord(c.anchor2.x),
                                ShapeXKSCoord(c.anchor2.y), styleBit, fillSel, twinSel, lineSel));
        }
    });
    (void)shape;
    // Closes the last run, which the walk leaves open. ShapeSaveXKS comes here only with nEdges
    // above zero.
    call(w->endEdge());
}

bool ShapeXKSCoordOk(const SPOINT& p)
{
    return p.x > -shapeRecordCoordLimit && p.x < shapeRecordCoordLimit && p.y > -shapeRecordCoordLimit
        && p.y < shapeRecordCoordLimit;
}

template <class T>
int ShapeXKSRestoreTable(T** table, uint16_t* count, T** entries)
{
    int n = 0;
    if (entries) {
        // Entries count from one and end at a null: with A at 1, B at 2 and null at 3, n is 2, and
        // A lands in table[0], B in table[1]. entries[0] is not looked at. When n stays 0, the
        // table and its count are left as they are.
        while (n < styleMaxIndex && n < shapeXKSMaxStyles && entries[n + 1])
            ++n;
    }
    if (n == 0)
        return 0;
    if (SAlloc(static_cast<long>(n) * static_cast<long>(sizeof(T)), table) != 0) {
        *count = 0;
        return -2;
    }
    // Copied byte for byte: whatever an entry points to is shared with the table afterwards, not
    // duplicated.
    for (int i = 0; i < n; ++i)
        std::memcpy(static_cast<void*>(&(*table)[i]), entries[i + 1], sizeof(T));
    *count = static_cast<uint16_t>(n);
    return 0;
}

} // namespace

void ShapeSetMediaPathProc(ShapeMediaPathProc proc)
{
    gShapeXKSMediaPath = proc;
}

void ShapeSetXKSCacheProc(ShapeXKSCacheProc proc)
{
    gShapeXKSCache = proc;
}

xqelt::QELTError* WriteXKSMatrixForGradient(wadr::IXKSHandler* writer, CSketchDoc* doc, MATRIX m)
{
    if (MatrixIsIdentity(&m))
        return nullptr;
    // There is no catch here: a fatal record passes straight through to the fill save that asked
    // for the matrix.
    ShapeXKSCalls call;
    call(writer->startProperty(ShapeXKSProp(xksPropMatrix)));
    call(writer->addMatrix(ShapeXKSMatrix(m, doc)));
    call(writer->endProperty(ShapeXKSProp(xksPropMatrix)));
    return call.last;
}

xqelt::QELTError* ShapeSaveFillStyleXKS(unsigned short index, SHAPE_FILL* fill, wadr::IXKSHandler* writer,
                                        CSketchDoc* doc, signed char, signed char asProperty, signed char bare,
                                        MATRIX* outer)
{
    ShapeXKSCalls call;
    try {
        // The fill is wrapped in one of three ways: as a numbered style, as a fill property, or,
        // when bare, in nothing at all. Only the first writes the index.
        if (!asProperty)
            call(writer->startFillStyle(index));
        else if (!bare)
            call(writer->startProperty(ShapeXKSProp(xksPropFill)));
        bool complete = true;
        ShapeXKSFillBody(call, fill, writer, doc, outer, &complete);
        if (!complete)
            return call.last;
        if (!asProperty)
            call(writer->endFillStyle());
        else if (!bare)
            call(writer->endProperty(ShapeXKSProp(xksPropFill)));
    } catch (const ShapeXKSFatal&) {
    }
    // After a fatal record, last still holds it, and a caller's nested() throws it on.
    return call.last;
}

xqelt::QELTError* ShapeSaveStrokeStyleXKS(SHAPE_LINE* line, wadr::IXKSHandler* writer, CSketchDoc* doc, signed char,
                                          MATRIX* outer)
{
    ShapeXKSCalls call;
    try {
        wadr::CXKSStrokeAttr attr;
        // Thickness is in twips, 20 to the pixel: 30 is written as 1.5.
        attr.m_weight = CKSReal(line->thickness / 20.0);
        // This table and the two below are undone by SetLineCommonAttr and must change together
        // with it: scaleType 1 is written as 3 and read back as 1, capType 0 goes out as 2,
        // joinType 0 as 1. A cap or joint past the end of its table is written like type 0, a
        // scale type past the end like type 3.
        static constexpr int32_t scaleModes[4] = {1, 3, 2, 0};
        attr.m_scaleMode = line->scaleType < 4 ? scaleModes[line->scaleType] : 0;
        static constexpr int32_t caps[3] = {2, 0, 1};
        attr.m_caps = line->capType < 3 ? caps[line->capType] : 2;
        attr.m_pixelHinting = line->strokeHinting == 1;
        static constexpr int32_t joints[3] = {1, 0, 2};
        attr.m_joints = line->joinType < 3 ? joints[line->joinType] : 1;
        double limit = 3.0;
        if (line->joinType == 0) {
            // miterLimit is 8.8 fixed point, rounded to hundredths here: 640 gives n = 250 and a
            // limit of 2.5, while 128 gives 0.5 and is raised to 1.0. Other joins write the plain
            // 3.0.
            const int n = static_cast<int>(line->miterLimit * 100.0 / 256.0 + 0.5);
            limit = std::clamp(n / 100.0, 1.0, 60.0);
        }
        attr.m_miterLimit = CKSReal(limit);
        attr.m_lastFlag = (line->lineFlags & SHAPE_LINE::breakAtCorners) != 0;

        switch (line->style) {
        case SHAPE_LINE::lineSolid:
            call(writer->startSolidStroke(attr, static_cast<wadr::CXKSolidStrokeSolidStyle>(line->thickness == 1 ? 1 : 0)));
            break;
        case SHAPE_LINE::lineDashed:
            call(writer->startDashedStroke(attr, CKSReal(line->param1 / 20), CKSReal(line->param2 / 20)));
            break;
        case SHAPE_LINE::lineDotted:
            call(writer->startDottedStroke(attr, CKSReal(line->param1 / 20)));
            break;
        case SHAPE_LINE::lineRagged:
            call(writer->startRaggedStroke(attr, static_cast<wadr::CXKRaggedStrokePattern>(ShapeXKSRange(line->param1, 0, 6, 1)),
                                           static_cast<wadr::CXKRaggedStrokeWaveHeight>(ShapeXKSRange(line->param2, 0, 3, 0)),
                                           static_cast<wadr::CXKRaggedStrokeWaveLength>(ShapeXKSRange(line->param3, 0, 3, 0))));
            break;
        case SHAPE_LINE::lineStipple:
            call(writer->startStippleStroke(attr, static_cast<wadr::CXKStippleDensity>(ShapeXKSRange(line->param3, 0, 3, 0)),
                                            static_cast<wadr::CXKStippleDotSize>(ShapeXKSRange(line->param1, 0, 3, 0)),
                                            static_cast<wadr::CXKStippleVariation>(ShapeXKSRange(line->param2, 0, 3, 0))));
            break;
        case SHAPE_LINE::lineHatched: {
            wadr::CXKSHatchedStrokeAttrs hatch;
            XKSUtilities::RandomHashToXKS(line, hatch);
            call(writer->startHatchedStroke(attr, hatch));
            break;
        }
        default:
            break;
        }
        // The 1 and 0 ask for the fill property form. It belongs inside the stroke, so the
        // stroke's end call has to wait until after it.
        call.nested(ShapeSaveFillStyleXKS(0, &line->fill, writer, doc, 0, 1, 0, outer));
        switch (line->style) {
        case SHAPE_LINE::lineSolid: call(writer->endSolidStroke()); break;
        case SHAPE_LINE::lineDashed: call(writer->endDashedStroke()); break;
        case SHAPE_LINE::lineDotted: call(writer->endDottedStroke()); break;
        case SHAPE_LINE::lineRagged: call(writer->endRaggedStroke()); break;
        case SHAPE_LINE::lineStipple: call(writer->endStippleStroke()); break;
        case SHAPE_LINE::lineHatched: call(writer->endHatchedStroke()); break;
        default: break;
        }
    } catch (const ShapeXKSFatal&) {
    }
    return call.last;
}

xqelt::QELTError* CubicBezierSaveXKS(CBezierCurveList* list, wadr::IXKSHandler* writer, int version)
{
    ShapeXKSCalls call;
    if (!list)
        return nullptr;
    try {
    for (long i = 0; i < list->GetNumCurves(); ++i) {
        CBezierCurveDef* def = list->GetCurveSegment(i);
        // Points the curve does not have are written as (0, 0), and a missing curve as four of
        // them; CubicBezierRestoreXKS skips a curve whose four points coincide.
        SPOINT pts[4] = {};
        for (int k = 0; k < 4; ++k) {
            if (def && k < def->bcpCount)
                pts[k] = def->bcps[k].pt;
        }
        call(writer->startEdge(0, 0, 0, nullptr, nullptr));
        call(writer->setCubicAnchorPoint(ShapeXKSTwipsCoord(pts[0].x), ShapeXKSTwipsCoord(pts[0].y)));
        // Handles are written from version 4 on. The previous one goes with the start of the cubic
        // and the next one with its end, as null pointers when absent.
        const bool prev = version >= 4 && def && (def->validBCPs & CBezierCurveDef::validPrev);
        const bool next = version >= 4 && def && (def->validBCPs & CBezierCurveDef::validNext);
        const CXKSCoord px = prev ? ShapeXKSTwipsCoord(def->prevBCP.x) : CXKSCoord{};
        const CXKSCoord py = prev ? ShapeXKSTwipsCoord(def->prevBCP.y) : CXKSCoord{};
        const CXKSCoord nx = next ? ShapeXKSTwipsCoord(def->nextBCP.x) : CXKSCoord{};
        const CXKSCoord ny = next ? ShapeXKSTwipsCoord(def->nextBCP.y) : CXKSCoord{};
        call(writer->beginCubicEdge(ShapeXKSTwipsCoord(pts[1].x), ShapeXKSTwipsCoord(pts[1].y),
                                    ShapeXKSTwipsCoord(pts[2].x), ShapeXKSTwipsCoord(pts[2].y),
                                    ShapeXKSTwipsCoord(pts[3].x), ShapeXKSTwipsCoord(pts[3].y), prev ? &px : nullptr,
                                    prev ? &py : nullptr));
        // A cubic record holds at most 60 path points: a longer path is left
        // out and rebuilt from the control points on reading.
        if (version >= 3 && def && def->path.nPoints <= XKS_CUBIC_CURVE::maxPathPoints) {
            for (int32_t k = 0; k < def->path.nPoints; ++k) {
                const PATH_POINT& pp = def->path.points[k];
                call(writer->addQuadPoint(ShapeXKSTwipsCoord(pp.pt.x), ShapeXKSTwipsCoord(pp.pt.y), pp.isControl != 0,
                                          pp.joinPoint != 0));
            }
        }
        call(writer->endCubicEdge(next ? &nx : nullptr, next ? &ny : nullptr));
        call(writer->endEdge());
    }
    } catch (const ShapeXKSFatal&) {
    }
    return call.last;
}

xqelt::QELTError* ShapeSaveXKS(SHAPE* shape, wadr::IXKSHandler* writer, CSketchDoc* doc, int version, MATRIX* outer)
{
    ShapeXKSCalls call;
    try {
        const std::vector<SHAPE_EDGE*> edges = ShapeRecCollectEdges(shape);
        ShapeStyleNumbering numbering;
        // The maps made here tie the parts together: fills and strokes are written under these
        // numbers, and the edges refer to them through the same maps. A style whose entry is zero
        // is not written.
        ShapeRecNumberStyles(shape, edges, &numbering);
        if (numbering.usedFills) {
            call(writer->startProperty(ShapeXKSProp(xksPropFills)));
            for (uint16_t i = 0; i < shape->nFills; ++i) {
                if (numbering.fillMap[i])
                    call.nested(ShapeSaveFillStyleXKS(numbering.fillMap[i], &shape->fills[i], writer, doc, 0, 0, 0, outer));
            }
            call(writer->endProperty(ShapeXKSProp(xksPropFills)));
        }
        if (numbering.usedLines) {
            call(writer->startProperty(ShapeXKSProp(xksPropStrokes)));
            for (uint16_t i = 0; i < shape->nLines; ++i) {
                if (!numbering.lineMap[i])
                    continue;
                call(writer->startStrokeStyle(numbering.lineMap[i]));
                call.nested(ShapeSaveStrokeStyleXKS(&shape->lines[i], writer, doc, 0, outer));
                call(writer->endStrokeStyle());
            }
            call(writer->endProperty(ShapeXKSProp(xksPropStrokes)));
        }
        // Cubic curves go inside the edges property, so a shape without edges writes none, even
        // when it has a list.
        if (shape->nEdges > 0) {
            call(writer->startProperty(ShapeXKSProp(xksPropEdges)));
            ShapeXKSWriteEdges(call, shape, writer, edges, numbering);
            if (shape->bezierList)
                call.nested(CubicBezierSaveXKS(shape->bezierList, writer, version));
            call(writer->endProperty(ShapeXKSProp(xksPropEdges)));
        }
    } catch (const ShapeXKSFatal&) {
    }
    // Not only failures come out here: the latest milder record is returned too, and null when no
    // call gave any.
    return call.last;
}

int FillsRestoreXKS(SHAPE* shape, int, SHAPE_FILL** fills)
{
    return ShapeXKSRestoreTable(&shape->fills, &shape->nFills, fills);
}

int LinesRestoreXKS(SHAPE* shape, int, SHAPE_LINE** lines)
{
    return ShapeXKSRestoreTable(&shape->lines, &shape->nLines, lines);
}

int EdgesRestoreXKS(SHAPE* shape, int version, std::vector<XKS_EDGE>& edges, std::vector<XKS_CUBIC_CURVE>& cubics,
                    bool gridSnap)
{
    // Two passes: the first checks and converts all records, so that -3 leaves the shape
    // untouched. The second adds edges as it goes, and -1 leaves those already added in the shape.
    std::vector<CURVE> curves;
    curves.reserve(edges.size());
    std::vector<bool> snapped;
    snapped.reserve(edges.size());
    for (const XKS_EDGE& r : edges) {
        if (!ShapeXKSCoordOk(r.anchor1) || !ShapeXKSCoordOk(r.anchor2) || (!r.straight && !ShapeXKSCoordOk(r.control)))
            return -3;
        CURVE c;
        if (r.straight)
            CurveSetLine(&r.anchor1, &r.anchor2, &c);
        else
            CurveSet(&r.anchor1, &r.control, &r.anchor2, &c);
        // A shape's anchors lie on the half-twip grid. A record off it (a
        // document may hold any whole number of shape units) is moved onto
        // it as snapping moves every record; one on it stays exactly as read.
        const bool snap = gridSnap || !PointOnShapeGrid(c.anchor1) || !PointOnShapeGrid(c.anchor2);
        if (snap) {
            GridCurve(&c);
            // Checked again, since snapping may carry a point that passed before onto the limit.
            if (!ShapeXKSCoordOk(c.anchor1) || !ShapeXKSCoordOk(c.anchor2) || !ShapeXKSCoordOk(c.control))
                return -3;
        }
        curves.push_back(c);
        // Kept for the second pass, which drops an edge only when snapping may have made it a
        // point. One read on the grid with both anchors together stays in, unless gridSnap is set.
        snapped.push_back(snap);
    }
    // From 1201 edges on the tree's depth is raised by one; 1200 leave it alone. This comes before
    // the first edge goes in.
    if (edges.size() >= 1201)
        ++shape->qtree.depth;
    for (size_t i = 0; i < edges.size(); ++i) {
        const XKS_EDGE& r = edges[i];
        CURVE& c = curves[i];
        // A snapped edge that became a point is left out.
        if (snapped[i] && c.anchor1.x == c.anchor2.x && c.anchor1.y == c.anchor2.y)
            continue;
        SHAPE_EDGE* edge = nullptr;
        if (ShapeEdgeCreate(&c, &edge) != 0 || !edge)
            return -1;
        edge->line = r.line;
        edge->half[0].fill = r.fill0;
        edge->half[1].fill = r.fill1;
        if (r.styleBit & 1)
            edge->flags |= SHAPE_EDGE::edgeStyleBit;
        // Until the add succeeds the edge belongs to this function, which has to free it on
        // failure.
        if (ShapeEdgeAdd(shape, edge) != 0) {
            ShapeEdgeFree(shape, edge);
            return -1;
        }
        // Both ends are merged only once the edge is in the shape. The changed mark is cleared
        // after that, so that a freshly read edge does not count as edited.
        ShapeMergeVertex(shape, &edge->half[0]);
        ShapeMergeVertex(shape, &edge->half[1]);
        edge->flags &= static_cast<uint16_t>(~SHAPE_EDGE::edgeChanged);
    }
    if (!cubics.empty())
        CubicBezierRestoreXKS(shape, version, cubics);
    RectSetHuge(&shape->contourRect);
    RectShift(&shape->contourRect, shapeUnitShift);
    RectSetEmpty(&shape->dirtyRect);
    RectSetEmpty(&shape->changedRect);
    shape->flags &= static_cast<uint16_t>(~SHAPE::shapeChangeNotified);
    CheckShapeMultipleJoin(shape);
    return 0;
}

int CubicBezierRestoreXKS(SHAPE* shape, int version, std::vector<XKS_CUBIC_CURVE>& cubics)
{
    if (cubics.empty())
        return 0;
    if (!shape->bezierList) {
        shape->bezierList = new CBezierCurveList;
        shape->bezierList->shape = shape;
    }
    // Back from shape units to twips, undoing the times 256 of ShapeXKSTwipsCoord: 5120 gives 20.
    // What lies between is rounded down, so 300 gives 1 and -300 gives -2.
    auto toTwips = [](SPOINT p) { return SPOINT{p.x >> 8, p.y >> 8}; };
    for (size_t i = 0; i < cubics.size() && i < static_cast<size_t>(shapeRecordMaxCurves); ++i) {
        CBezierCurveList* list = shape->bezierList;
        if (!list)
            break;
        const XKS_CUBIC_CURVE& r = cubics[i];
        SPOINT pts[4];
        for (int k = 0; k < 4; ++k)
            pts[k] = toTwips(r.bcps[k]);
        if (std::memcmp(&pts[0], &pts[1], sizeof(SPOINT)) == 0 && std::memcmp(&pts[0], &pts[2], sizeof(SPOINT)) == 0
            && std::memcmp(&pts[0], &pts[3], sizeof(SPOINT)) == 0)
            continue;
        PATH path;
        const int n = std::clamp<int32_t>(r.nPoints, 0, XKS_CUBIC_CURVE::maxPathPoints);
        if (version >= 3) {
            for (int k = 0; k < n; ++k) {
                SPOINT p{r.path[k].x >> 8, r.path[k].y >> 8};
                PathAddPoint(&path, &p, static_cast<int8_t>(r.path[k].flag0 ? 1 : 0), static_cast<int8_t>(r.path[k].flag1), n);
            }
        }
        try {
            // Four points make one curve: the outer two go in with 0, the control points between
            // them with 1. GetCurrentBezierCurve has to follow the last of them, as it fetches the
            // curve they made.
            list->AddPoint(pts[0], 0, nullptr);
            list->AddPoint(pts[1], 1, nullptr);
            list->AddPoint(pts[2], 1, nullptr);
            list->AddPoint(pts[3], 0, nullptr);
            CBezierCurveDef* def = list->GetCurrentBezierCurve();
            if (!def)
                continue;
            // Before version 3 no path is read, and the writer leaves out one of more than 60
            // points: in both cases the path is rebuilt from the control points.
            if (version < 3 || path.nPoints == 0)
                def->BuildPathFromBCP(nullptr, nullptr, 1, 16);
            else
                def->AddPath(&path);
            if (version >= 4) {
                // The low byte of handleFlags stands for the previous handle, the byte above it
                // for the next one: 0x0100 means that only the next handle is there. A missing
                // handle is put on the curve's own end point.
                const bool prev = (r.handleFlags & 0xff) != 0, next = (r.handleFlags & 0xff00) != 0;
                def->SetValidPrevBCP(prev);
                def->SetValidNextBCP(next);
                def->prevBCP = prev ? toTwips(r.prevHandle) : pts[0];
                def->nextBCP = next ? toTwips(r.nextHandle) : pts[3];
            }
        } catch (...) {
            // One failure gives up the whole list, including curves added before it. The shape
            // keeps its edges and the caller still gets 0.
            delete shape->bezierList;
            shape->bezierList = nullptr;
            break;
        }
    }
    return 0;
}

bool HasSpecialStroke(SHAPE* shape)
{
    if (!shape)
        return false;
    auto special = [](const SHAPE_LINE& l) {
        // Special means any style but solid, or a solid line whose fill is neither style 0 nor a
        // gradient, such as a bitmap.
        return l.style != SHAPE_LINE::lineSolid
            || (l.fill.style != 0 && !(l.fill.style & SHAPE_FILL::fillGradientBit));
    };
    bool any = false;
    for (uint16_t i = 0; i < shape->nLines; ++i)
        any = any || special(shape->lines[i]);
    if (!any)
        return false;
    QTREE_ITER iter;
    QTreeIterInit(&iter, &shape->qtree, 0, nullptr);
    while (SHAPE_EDGE* e = ShapeEdgeIterNext(&iter)) {
        const uint16_t low = e->line & styleIndexMask;
        // Line numbers count from one, and zero means no line: number 3 is looked up at lines[2].
        // A special stroke that no edge uses does not count.
        if (low >= 1 && low <= shape->nLines && special(shape->lines[low - 1]))
            return true;
    }
    return false;
}

// ---------------------------------------------------------------------------
// Stroke attributes read from the folder

namespace {

// The hatch kinds in the record's order (curve, thickness, jiggle, length,
// rotate, space) as line parameters (P1 thickness, P2 space, P3 rotate, P4
// jiggle, P5 curve, P6 length), with each kind's default.
struct HatchKind {
    int16_t SHAPE_LINE::*param;
    int32_t fallback;
};
// Both conversions below run through this table, so position k means the same in each direction.
// With m_values[1] = 5, outside 0 to 3, param1 becomes its default 2.
constexpr HatchKind kHatchKinds[6] = {
    {&SHAPE_LINE::param5, 2}, {&SHAPE_LINE::param1, 2}, {&SHAPE_LINE::param4, 0},
    {&SHAPE_LINE::param6, 0}, {&SHAPE_LINE::param3, 2}, {&SHAPE_LINE::param2, 1},
};

int32_t HatchValue(int32_t value, int32_t fallback)
{
    return value >= 0 && value <= 3 ? value : fallback;
}

} // namespace

// Sets what the stroke kinds have in common; the line's style, its parameters and its fill are
// left untouched.
void SetLineCommonAttr(const wadr::CXKSStrokeAttr& attr, SHAPE_LINE* line)
{
    if (!line)
        return;
    line->lineFlags = attr.m_lastFlag ? SHAPE_LINE::breakAtCorners : 0;
    line->thickness = static_cast<int16_t>(XKSUtilities::PixelToTwipsRounded(attr.m_weight.toDouble()));
    line->strokeHinting = attr.m_pixelHinting ? 1 : 0;
    if (attr.m_joints == 1) {
        // Back to 8.8 fixed point, rounded: 2.5 gives 640. A limit that is not finite becomes 768,
        // which is 3.0, the same as for the other joins.
        const double limit = attr.m_miterLimit.toDouble() * 256.0 + 0.5;
        line->miterLimit = static_cast<uint16_t>(std::isfinite(limit) ? std::clamp(limit, 0.0, 65535.0) : 768);
    } else {
        line->miterLimit = 768;
    }
    // Undoes the scaleModes table of ShapeSaveStrokeStyleXKS; an unknown mode becomes 0, as do
    // unknown joints and caps in the lines after it.
    switch (attr.m_scaleMode) {
    case 0: line->scaleType = 3; break;
    case 2: line->scaleType = 2; break;
    case 3: line->scaleType = 1; break;
    default: line->scaleType = 0; break;
    }
    line->joinType = attr.m_joints == 0 ? 1 : attr.m_joints == 2 ? 2 : 0;
    line->capType = attr.m_caps == 0 ? 1 : attr.m_caps == 1 ? 2 : 0;
}

namespace XKSUtilities {

void XKSToRandomHash(SHAPE_LINE* line, const wadr::CXKSHatchedStrokeAttrs& hatch)
{
    if (!line)
        return;
    for (int k = 0; k < 6; ++k)
        line->*kHatchKinds[k].param = static_cast<int16_t>(HatchValue(hatch.m_values[k], kHatchKinds[k].fallback));
}

void RandomHashToXKS(const SHAPE_LINE* line, wadr::CXKSHatchedStrokeAttrs& hatch)
{
    if (!line)
        return;
    for (int k = 0; k < 6; ++k)
        hatch.m_values[k] = HatchValue(line->*kHatchKinds[k].param, kHatchKinds[k].fallback);
}

} // namespace XKSUtilities
