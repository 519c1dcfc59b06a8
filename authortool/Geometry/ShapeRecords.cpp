/*
 * Writes a shape to an archive as style tables, a list of edges relative to a moving pen and the
 * cubic curves, and reads it back. Saving puts the edges in an order set by their geometry,
 * numbers the styles in use and walks the edges in chains, so that a record can start where the
 * last one ended. Restoring replays the same pen and style state, so writer and reader have to
 * change together. The version argument selects the optional fields, while the format byte in the
 * stream tells the reader the layout. Malformed data raises an archive exception; failed style
 * table or edge allocations give a negative result.
 */
#include "Geometry/ShapeRecords.h"

#include "Geometry/BezierCurveList.h"
#include "Geometry/Curve.h"
#include "Geometry/Memory.h"
#include "Geometry/Path.h"
#include "Geometry/Shape.h"
#include "Geometry/ShapeMerge.h"
#include "Geometry/ShapeRecords_p.h"
#include "mivrel/Archive.h"
#include "mivrel/Exceptions.h"

#include <algorithm>
#include <tuple>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include <cstring>
#include <memory>
#include <vector>

namespace {

// Both stay null until ShapeSetMediaArchiveProcs is called. Without them a bitmap fill is saved
// with media number 0, and a bitmap fill read back becomes plain opaque red.
ShapeMediaNumberProc gShapeRecMediaNumber = nullptr;
ShapeMediaLookupProc gShapeRecMediaLookup = nullptr;

// The header byte of an edge record holds three size classes of two bits each, then the two style
// flags. A short straight edge that starts at the pen with unchanged styles has the header 0x10;
// with new styles in byte form it has 0xD0.
constexpr uint8_t recMoveShift = 0;
constexpr uint8_t recControlShift = 2;
constexpr uint8_t recAnchorShift = 4;
constexpr uint8_t recStyles = 0x40;
constexpr uint8_t recByteStyles = 0x80;
constexpr int recEdgeDepthCount = 1201;   // from this many edges the tree gets one more level

[[noreturn]] void ShapeRecBad()
{
    AfxThrowArchiveException(CArchiveException::genericException, nullptr);
}

// Raised on reading for a version or format outside the known range. Its cause differs from that
// of ShapeRecBad, so a caller can tell data it cannot read from data that is malformed.
[[noreturn]] void ShapeRecTooNew()
{
    AfxThrowArchiveException(CArchiveException::endOfFile, nullptr);
}

void ShapeRecSaveMatrix(CArchive& ar, const MATRIX& m)
{
    ar << static_cast<int32_t>(m.a) << static_cast<int32_t>(m.b) << static_cast<int32_t>(m.c)
       << static_cast<int32_t>(m.d) << static_cast<int32_t>(m.tx) << static_cast<int32_t>(m.ty);
}

void ShapeRecRestoreMatrix(CArchive& ar, MATRIX& m)
{
    int32_t v[6];
    for (int32_t& x : v)
        ar >> x;
    m.a = v[0];
    m.b = v[1];
    m.c = v[2];
    m.d = v[3];
    m.tx = v[4];
    m.ty = v[5];
}

// Class 0 writes nothing and is read back as a zero delta. The division in class 3 loses nothing,
// because ShapeDeltaClass gives that class only to multiples of 128: 40960 is written as 320.
void ShapeRecWriteDelta(CArchive& ar, int64_t dx, int64_t dy, int sizeClass)
{
    switch (sizeClass) {
    case 1:
        ar << static_cast<int16_t>(dx) << static_cast<int16_t>(dy);
        break;
    case 2:
        ar << static_cast<int32_t>(dx) << static_cast<int32_t>(dy);
        break;
    case 3:
        ar << static_cast<int16_t>(dx / 128) << static_cast<int16_t>(dy / 128);
        break;
    default:
        break;
    }
}

// Wraps from the tail of the vertex's list to its head, so a half-edge alone at its vertex is its
// own successor. A half-edge without a vertex has no ring and gives null.
SHAPE_EDGE_HALF* ShapeRecRingNext(SHAPE_EDGE_HALF* h)
{
    if (!h->vertex)
        return nullptr;
    return h->next ? h->next : h->vertex->halves;
}

bool ShapeRecCoordOk(int64_t v)
{
    return v > -int64_t{shapeRecordCoordLimit} && v < int64_t{shapeRecordCoordLimit};
}

// The sum is taken in 64 bits, so a large delta from the archive cannot wrap round into the
// accepted range before it is tested. Both limits are exclusive.
SPOINT ShapeRecAdd(const SPOINT& base, const SPOINT& delta)
{
    const int64_t x = int64_t{base.x} + delta.x;
    const int64_t y = int64_t{base.y} + delta.y;
    if (!ShapeRecCoordOk(x) || !ShapeRecCoordOk(y))
        ShapeRecBad();
    return SPOINT{static_cast<SCOORD>(x), static_cast<SCOORD>(y)};
}

// The previous styles and the pen start at zero here and in ShapeRestore. A different start on
// either side would shift the first edge or give it the wrong styles.
struct ShapeRecWriter {
    CArchive& ar;
    int version;
    std::vector<uint16_t> fillMap;
    std::vector<uint16_t> lineMap;
    // These are the shape's own style words, before mapping and with their selection bits, so a
    // change of selection alone also makes a record carry styles.
    uint16_t prevLine = 0, prevFill = 0, prevTwin = 0;
    SPOINT pen{0, 0};

    void WriteRecord(SHAPE_EDGE_HALF* h)
    {
        // The edge is written in the direction of h, with h's fill before its partner's.
        // ShapeRestore builds the curve in that direction and gives the two fills to half 0 and
        // half 1 in the same order.
        SHAPE_EDGE* edge = HalfEdge(h);
        SHAPE_EDGE_HALF* twin = HalfPartner(h);
        CURVE c;
        HalfDirectedCurve(h, &c);

        // The differences are taken in 64 bits because two 32-bit coordinates can lie further
        // apart than 32 bits hold. With the pen at (100, 0), a line from there to (140, 0) has a
        // zero move and an end delta of (40, 0).
        const int64_t mx = int64_t{c.anchor1.x} - pen.x, my = int64_t{c.anchor1.y} - pen.y;
        int64_t cx = 0, cy = 0;
        // A straight edge leaves the control delta at zero. The resulting control class 0 is what
        // makes the reader build a line.
        if (!c.isLine) {
            cx = int64_t{c.control.x} - c.anchor1.x;
            cy = int64_t{c.control.y} - c.anchor1.y;
        }
        const int64_t ax = int64_t{c.anchor2.x} - c.anchor1.x, ay = int64_t{c.anchor2.y} - c.anchor1.y;
        const int moveClass = ShapeDeltaClass(mx, my);
        const int controlClass = ShapeDeltaClass(cx, cy);
        const int anchorClass = ShapeDeltaClass(ax, ay);

        uint8_t header = static_cast<uint8_t>(moveClass << recMoveShift | controlClass << recControlShift
                                              | anchorClass << recAnchorShift);
        const uint16_t line = edge->line, fill = h->fill, twinFill = twin->fill;
        // A header of 0 would end the edge list: such an edge (zero length,
        // at the pen, straight) carries its style indices instead.
        const bool styles = line != prevLine || fill != prevFill || twinFill != prevTwin || header == 0;
        uint16_t mLine = 0, mFill = 0, mTwin = 0;
        if (styles) {
            prevLine = line;
            prevFill = fill;
            prevTwin = twinFill;
            mLine = ShapeRecMapIndex(line, lineMap);
            mFill = ShapeRecMapIndex(fill, fillMap);
            mTwin = ShapeRecMapIndex(twinFill, fillMap);
            header |= recStyles;
            // The byte form needs all three mapped indices below 256. Mapping keeps the selection
            // bit, bit 15, so a selected stroke or fill forces the 16-bit form, as an index of 300
            // does.
            if ((mLine | mFill) < 256 && mTwin < 256)
                header |= recByteStyles;
        }
        ar << header;
        if (styles) {
            if (header & recByteStyles)
                ar << static_cast<uint8_t>(mLine) << static_cast<uint8_t>(mFill) << static_cast<uint8_t>(mTwin);
            else
                ar << mLine << mFill << mTwin;
        }
        ShapeRecWriteDelta(ar, mx, my, moveClass);
        ShapeRecWriteDelta(ar, cx, cy, controlClass);
        ShapeRecWriteDelta(ar, ax, ay, anchorClass);
        // The extra byte follows straight edges alone, and the reader tests the same two
        // conditions. If they differed, the reader would take this byte for the next header.
        if (controlClass == 0 && version >= 2)
            ar << static_cast<uint8_t>((edge->flags & SHAPE_EDGE::edgeStyleBit) ? 1 : 0);
        // The next edge of a chain starts at this point, so its move has class 0 and takes no
        // bytes.
        pen = c.anchor2;
    }
};

void ShapeRecSaveLine(SHAPE_LINE* line, CArchive& ar, int version)
{
    // From version 1 the colour is written twice, here and inside the fill below. The reader lets
    // this first one decide.
    ShapeSaveColor(ar, line->fill.color);
    ar << line->thickness;
    ShapeSaveCompressedLineStyle(line, ar);
    if (version >= 1) {
        ar << line->strokeHinting << line->scaleType << line->capType << line->joinType << line->miterLimit;
        ShapeSaveFillStyle(&line->fill, ar, 1);
    }
}

// A missing definition still gets a complete record of zero points, an empty path and no handles,
// so the count written first stays true. The reader drops such a curve because its four points are
// equal.
void ShapeRecSaveCubics(SHAPE* shape, CArchive& ar, int version)
{
    CBezierCurveList* list = shape->bezierList;
    const long count = list ? list->GetNumCurves() : 0;
    if (count > INT32_MAX)
        ShapeRecBad();
    ar << static_cast<int32_t>(count < 0 ? 0 : count);
    for (long i = 0; i < count; ++i) {
        CBezierCurveDef* def = list->GetCurveSegment(i);
        for (int k = 0; k < 4; ++k) {
            // Control points beyond bcpCount go out as (0, 0), which keeps four points in each
            // record.
            SPOINT p{0, 0};
            if (def && k < def->bcpCount)
                p = def->bcps[k].pt;
            ar << static_cast<int32_t>(p.x) << static_cast<int32_t>(p.y);
        }
        if (version >= 3) {
            const int32_t n = def ? def->path.nPoints : 0;
            // The count is one byte: a longer path is left out and rebuilt
            // from the control points on reading.
            if (n <= 0 || n > shapeRecordMaxPathPoints) {
                ar << static_cast<uint8_t>(0);
            } else {
                ar << static_cast<uint8_t>(n);
                for (int32_t k = 0; k < n; ++k) {
                    const PATH_POINT& pp = def->path.points[k];
                    ar << static_cast<int32_t>(pp.pt.x) << static_cast<int32_t>(pp.pt.y)
                       << static_cast<uint8_t>(pp.isControl) << static_cast<uint8_t>(pp.joinPoint);
                }
            }
        }
        if (version >= 4) {
            // The flag byte goes before the handles because it tells the reader which of the two
            // follow.
            const uint8_t flags = def ? static_cast<uint8_t>(def->validBCPs & 0x3) : 0;
            ar << flags;
            if (flags & CBezierCurveDef::validPrev)
                ar << static_cast<int32_t>(def->prevBCP.x) << static_cast<int32_t>(def->prevBCP.y);
            if (flags & CBezierCurveDef::validNext)
                ar << static_cast<int32_t>(def->nextBCP.x) << static_cast<int32_t>(def->nextBCP.y);
        }
    }
}

SPOINT ShapeRecReadPoint(CArchive& ar)
{
    int32_t x, y;
    ar >> x >> y;
    return SPOINT{x, y};
}

// Each curve is read to its end before it is kept or dropped. Leaving a dropped curve half read
// would put whatever follows in the archive out of step.
void ShapeRecRestoreCubics(SHAPE* shape, CArchive& ar, int version)
{
    int32_t count;
    ar >> count;
    if (count > 0 && !shape->bezierList) {
        shape->bezierList = new CBezierCurveList;
        shape->bezierList->shape = shape;
    }
    bool adding = true;
    for (int32_t i = 0; i < count; ++i) {
        SPOINT pts[4];
        for (SPOINT& p : pts)
            p = ShapeRecReadPoint(ar);
        PATH path;
        uint8_t nPath = 0;
        if (version >= 3) {
            ar >> nPath;
            for (int k = 0; k < nPath; ++k) {
                SPOINT p = ShapeRecReadPoint(ar);
                uint8_t isControl, join;
                ar >> isControl >> join;
                // A point that cannot be added gives up this curve and those after it, while the
                // reading goes on.
                if (PathAddPoint(&path, &p, static_cast<int8_t>(isControl ? 1 : 0), static_cast<int8_t>(join), nPath) != 0)
                    adding = false;
            }
        }
        uint8_t handleFlags = 0;
        // A handle that was not stored takes the curve's own end point on its side.
        SPOINT prev = pts[0], next = pts[3];
        if (version >= 4) {
            ar >> handleFlags;
            if (handleFlags & CBezierCurveDef::validPrev)
                prev = ShapeRecReadPoint(ar);
            if (handleFlags & CBezierCurveDef::validNext)
                next = ShapeRecReadPoint(ar);
        }
        const bool allEqual = std::memcmp(&pts[0], &pts[1], sizeof(SPOINT)) == 0
            && std::memcmp(&pts[0], &pts[2], sizeof(SPOINT)) == 0 && std::memcmp(&pts[0], &pts[3], sizeof(SPOINT)) == 0;
        CBezierCurveList* list = shape->bezierList;
        // Besides curves after a failure, this passes over those beyond the limit and those whose
        // four points coincide.
        if (!adding || !list || i >= shapeRecordMaxCurves || allEqual)
            continue;
        try {
            list->AddPoint(pts[0], 0, nullptr);
            list->AddPoint(pts[1], 1, nullptr);
            list->AddPoint(pts[2], 1, nullptr);
            list->AddPoint(pts[3], 0, nullptr);
            CBezierCurveDef* def = list->GetCurrentBezierCurve();
            if (!def)
                continue;
            // The writer also stores a path count of 0 for a path too long for its byte, so a zero
            // count means rebuilding in the newer versions too.
            if (version < 3 || nPath == 0)
                def->BuildPathFromBCP(nullptr, nullptr, 1, 16);
            else
                def->AddPath(&path);
            if (version >= 4) {
                def->SetValidPrevBCP((handleFlags & CBezierCurveDef::validPrev) != 0);
                def->SetValidNextBCP((handleFlags & CBezierCurveDef::validNext) != 0);
                def->prevBCP = prev;
                def->nextBCP = next;
            }
        } catch (...) {
            // A failure discards the whole list instead of leaving it partly filled, and the loop
            // goes on merely to read past the remaining curves. The try block covers the list
            // calls alone, so archive exceptions from the reads above still reach the caller.
            delete shape->bezierList;
            shape->bezierList = nullptr;
            adding = false;
        }
    }
    // A section of too many curves leaves the list empty.
    if (count >= shapeRecordMaxCurves && shape->bezierList)
        shape->bezierList->DeleteAllBezierCurves();
}

// A gradient has the alpha of each stop set and a solid fill that of its colour; other styles stay
// as they are. ShapeRestore calls this for formats up to 3, so the alpha stored in those has no
// effect on such fills.
void ShapeRecForceOpaque(SHAPE_FILL* f)
{
    if (f->style & SHAPE_FILL::fillGradientBit) {
        for (int k = 0; k < f->gradCount && k < SHAPE_FILL::maxGradient; ++k)
            f->colorArray[k].rgb.alpha = 255;
    } else if (f->style == SHAPE_FILL::fillSolid) {
        f->color.rgb.alpha = 255;
    }
}

} // namespace

void ShapeSetMediaArchiveProcs(ShapeMediaNumberProc number, ShapeMediaLookupProc lookup)
{
    gShapeRecMediaNumber = number;
    gShapeRecMediaLookup = lookup;
}

// Exchanges the lowest byte with the third and leaves the other two in place: 0x80112233 becomes
// 0x80332211. The exchange undoes itself, which is why ShapeColorFromWord uses the same
// expression.
uint32_t ShapeColorToWord(SRGB colour)
{
    const uint32_t v = colour.all;
    return (v & 0xff00ff00u) | ((v >> 16) & 0xffu) | ((v & 0xffu) << 16);
}

SRGB ShapeColorFromWord(uint32_t word)
{
    SRGB c;
    c.all = (word & 0xff00ff00u) | ((word >> 16) & 0xffu) | ((word & 0xffu) << 16);
    return c;
}

void ShapeSaveColor(CArchive& ar, SRGB colour)
{
    ar << ShapeColorToWord(colour);
}

SRGB ShapeRestoreColor(CArchive& ar)
{
    uint32_t word;
    ar >> word;
    return ShapeColorFromWord(word);
}

// Both components share one class, so the more demanding one decides. (40, -7) gets class 1.
// (40960, 256) gets class 3 and is stored as 320 and 2. (40000, 0) gets class 2, since 40000 is
// not a multiple of 128.
int ShapeDeltaClass(int64_t dx, int64_t dy)
{
    const int64_t ax = dx < 0 ? -dx : dx;
    const int64_t ay = dy < 0 ? -dy : dy;
    if (ax == 0 && ay == 0)
        return 0;
    if (ax <= 32767 && ay <= 32767)
        return 1;
    // The limit is what a 16-bit quotient allows: 0x400000 / 128 is 32768, one too many, so the
    // largest multiple below it gives 32767.
    if (ax < 0x400000 && ay < 0x400000 && dx % 128 == 0 && dy % 128 == 0)
        return 3;
    // A delta beyond 32 bits cannot be stored in any class, so saving stops with an exception
    // instead of writing a truncated value.
    if (dx < INT32_MIN || dx > INT32_MAX || dy < INT32_MIN || dy > INT32_MAX)
        ShapeRecBad();
    return 2;
}

// Reverses ShapeRecWriteDelta. The 16-bit values are widened before scaling, and even -32768 * 128
// fits in 32 bits. Class 0 reads nothing and sets the delta to zero.
void ReadVec(CArchive& ar, SPOINT* delta, int sizeClass)
{
    switch (sizeClass) {
    case 1:
    case 3: {
        int16_t x, y;
        ar >> x >> y;
        const int32_t scale = sizeClass == 3 ? 128 : 1;
        delta->x = x * scale;
        delta->y = y * scale;
        break;
    }
    case 2:
        ar >> delta->x >> delta->y;
        break;
    default:
        delta->x = delta->y = 0;
        break;
    }
}

// The style bits are tested in the order gradient, fancy, bitmap, and ShapeRestoreFillStyle has to
// test them in the same order to find the same fields. A fill with none of these bits ends after
// its colour, style and auxKind.
void ShapeSaveFillStyle(SHAPE_FILL* fill, CArchive& ar, int8_t extended)
{
    ShapeSaveColor(ar, fill->color);
    ar << fill->style << fill->auxKind;
    if (fill->style & SHAPE_FILL::fillGradientBit) {
        ShapeRecSaveMatrix(ar, fill->matrix);
        // The count is limited before it is written, so that it matches the number of stops that
        // follow.
        const uint8_t n = fill->gradCount > SHAPE_FILL::maxGradient ? uint8_t{SHAPE_FILL::maxGradient} : fill->gradCount;
        ar << n;
        if (extended) {
            // The value is widened with its sign and the reader keeps the low 16 bits: -5 is
            // written as 0xFFFFFFFB, and 0xFFFB gives -5 again.
            ar << static_cast<uint32_t>(static_cast<int32_t>(fill->focalPoint));
            ar << static_cast<uint32_t>(fill->gradFlags);
        }
        for (int k = 0; k < n; ++k) {
            ar << fill->posArray[k];
            ShapeSaveColor(ar, fill->colorArray[k]);
        }
    } else if (fill->style & SHAPE_FILL::fillFancyBit) {
        ShapeRecSaveMatrix(ar, fill->matrix);
        ShapeSaveColor(ar, fill->color2);
        for (uint16_t p : fill->fancyParams)
            ar << p;
    } else if (fill->style & SHAPE_FILL::fillBitmapBit) {
        ShapeRecSaveMatrix(ar, fill->matrix);
        // Number 0 stands for no media; the reader does not look it up.
        uint16_t number = 0;
        if (fill->media && gShapeRecMediaNumber)
            number = gShapeRecMediaNumber(ar, fill->media);
        ar << number;
    }
}

void ShapeRestoreFillStyle(SHAPE_FILL* fill, CArchive& ar, int8_t extended)
{
    fill->color = ShapeRestoreColor(ar);
    ar >> fill->style >> fill->auxKind;
    if (fill->style & SHAPE_FILL::fillGradientBit) {
        ShapeRecRestoreMatrix(ar, fill->matrix);
        uint8_t n;
        ar >> n;
        // The fill gets the limited count, but n keeps the stored one because the loop has to read
        // that many stops from the archive.
        fill->gradCount = n > SHAPE_FILL::maxGradient ? uint8_t{SHAPE_FILL::maxGradient} : n;
        // Set beforehand so that both fields have a value when the archive does not hold them.
        fill->focalPoint = 0;
        fill->gradFlags = 0;
        if (extended) {
            uint32_t focal, flags;
            ar >> focal >> flags;
            fill->focalPoint = static_cast<int16_t>(focal & 0xffff);
            fill->gradFlags = static_cast<uint8_t>(flags & 0xff);
        }
        // Entries beyond the fifteen the fill holds are read and dropped.
        for (int k = 0; k < n; ++k) {
            uint8_t pos;
            ar >> pos;
            SRGB c = ShapeRestoreColor(ar);
            if (k < SHAPE_FILL::maxGradient) {
                fill->posArray[k] = pos;
                fill->colorArray[k] = c;
            }
        }
    } else if (fill->style & SHAPE_FILL::fillFancyBit) {
        ShapeRecRestoreMatrix(ar, fill->matrix);
        fill->color2 = ShapeRestoreColor(ar);
        for (uint16_t& p : fill->fancyParams)
            ar >> p;
    } else if (fill->style & SHAPE_FILL::fillBitmapBit) {
        ShapeRecRestoreMatrix(ar, fill->matrix);
        uint16_t number;
        ar >> number;
        CMediaElem* media = nullptr;
        SBitmap* bits = nullptr;
        // The fill takes the media element only together with its bits. Number 0, no lookup
        // function, a failed lookup and a result without bits all end in the branch below.
        if (number != 0 && gShapeRecMediaLookup && gShapeRecMediaLookup(ar, number, &media, &bits) && bits) {
            fill->media = media;
            fill->bits = bits;
        } else {
            // The lookup may have handed out an element without usable bits. The fill will not
            // hold it, so it is released here.
            if (media)
                ShapeMediaRelease(media);
            // Clearing the whole fill also removes the bitmap style and its pointers, so nothing
            // in it refers to the released element.
            std::memset(static_cast<void*>(fill), 0, sizeof(SHAPE_FILL));
            fill->color.rgb.alpha = 255;
            fill->color.rgb.red = 255;
        }
    }
}

// Packs the line style into two words. A dashed line has its first parameter in w0, and a non-zero
// w0 is how the reader knows it. The other styles leave w0 at zero and put a style number into the
// low three bits of w1 with the parameters above it: dotted with param1 40 gives 2 + 40 * 8 = 322.
// Bit 15 of w1 holds breakAtCorners in both forms.
void ShapeSaveCompressedLineStyle(SHAPE_LINE* line, CArchive& ar)
{
    uint16_t w0 = 0, w1 = 0;
    // Keeps the low bits of a parameter that is too large or negative, so it cannot spill into its
    // neighbour: 9 in a field of three bits becomes 1.
    auto bits = [](int16_t v, int width, int shift) {
        return static_cast<uint16_t>((static_cast<uint16_t>(v) & ((1u << width) - 1)) << shift);
    };
    switch (line->style) {
    case SHAPE_LINE::lineDashed:
        w0 = static_cast<uint16_t>(line->param1);
        w1 = static_cast<uint16_t>(line->param2);
        break;
    case SHAPE_LINE::lineDotted:
        w1 = static_cast<uint16_t>(2 | bits(line->param1, 12, 3));
        break;
    case SHAPE_LINE::lineRagged:
        w1 = static_cast<uint16_t>(3 | bits(line->param1, 3, 3) | bits(line->param2, 2, 6) | bits(line->param3, 2, 8));
        break;
    case SHAPE_LINE::lineStipple:
        w1 = static_cast<uint16_t>(4 | bits(line->param1, 2, 3) | bits(line->param2, 2, 5) | bits(line->param3, 2, 7));
        break;
    case SHAPE_LINE::lineHatched:
        // Six fields of two bits fill bits 3 to 14, which leaves no bit free below the corner
        // flag.
        w1 = static_cast<uint16_t>(5 | bits(line->param1, 2, 3) | bits(line->param2, 2, 5) | bits(line->param3, 2, 7)
                                   | bits(line->param4, 2, 9) | bits(line->param5, 2, 11) | bits(line->param6, 2, 13));
        break;
    default:
        break;
    }
    if (line->lineFlags & SHAPE_LINE::breakAtCorners)
        w1 |= 0x8000;
    ar << w0 << w1;
}

void ShapeRestoreCompressedLineStyle(SHAPE_LINE* line, CArchive& ar)
{
    uint16_t w0, w1;
    ar >> w0 >> w1;
    // Cleared first, so the parameters that the style does not store read as zero.
    line->param1 = line->param2 = line->param3 = line->param4 = line->param5 = line->param6 = 0;
    auto field = [w1](int width, int shift) { return static_cast<int16_t>((w1 >> shift) & ((1u << width) - 1)); };
    if (w0 != 0) {
        line->style = SHAPE_LINE::lineDashed;
        line->param1 = static_cast<int16_t>(w0);
        // Fifteen bits are taken because the sixteenth is the corner flag.
        line->param2 = field(15, 0);
    } else {
        // A number without a case below is kept as the style, with its parameters at zero.
        line->style = static_cast<uint8_t>(w1 & 0x7);
        switch (line->style) {
        case SHAPE_LINE::lineDotted:
            line->param1 = field(12, 3);
            break;
        case SHAPE_LINE::lineRagged:
            line->param1 = field(3, 3);
            line->param2 = field(2, 6);
            line->param3 = field(2, 8);
            break;
        case SHAPE_LINE::lineStipple:
            line->param1 = field(2, 3);
            line->param2 = field(2, 5);
            line->param3 = field(2, 7);
            break;
        case SHAPE_LINE::lineHatched:
            line->param1 = field(2, 3);
            line->param2 = field(2, 5);
            line->param3 = field(2, 7);
            line->param4 = field(2, 9);
            line->param5 = field(2, 11);
            line->param6 = field(2, 13);
            break;
        default:
            break;
        }
    }
    if (w1 & 0x8000)
        line->lineFlags |= SHAPE_LINE::breakAtCorners;
    else
        line->lineFlags &= static_cast<uint8_t>(~SHAPE_LINE::breakAtCorners);
}

namespace {

bool PointBefore(const SPOINT& a, const SPOINT& b)
{
    return a.x != b.x ? a.x < b.x : a.y < b.y;
}

// The half of an edge whose directed curve runs from its lower end point
// (half 0 when both ends are the same point).
SHAPE_EDGE_HALF* CanonicalHalf(SHAPE_EDGE* e)
{
    // An edge stored from (200, 0) to (100, 0) gives half 1, whose curve runs from (100, 0).
    return PointBefore(e->curve.anchor2, e->curve.anchor1) ? &e->half[1] : &e->half[0];
}

// What an edge is, whichever way round it is stored: its curve from its
// lower end, its stroke and its two fills (without selection bits).
struct EdgeKey {
    SPOINT from, control, to;
    bool isLine;
    uint16_t line, fill, twin;

    explicit EdgeKey(SHAPE_EDGE* e)
    {
        CURVE c;
        SHAPE_EDGE_HALF* h = CanonicalHalf(e);
        HalfDirectedCurve(h, &c);
        from = c.anchor1;
        control = c.control;
        to = c.anchor2;
        isLine = c.isLine;
        // Selection bits are masked out, so selecting an edge does not move it within the written
        // order.
        line = e->line & styleIndexMask;
        fill = h->fill & styleIndexMask;
        twin = HalfPartner(h)->fill & styleIndexMask;
    }
    auto Tie() const
    {
        return std::make_tuple(from.x, from.y, to.x, to.y, control.x, control.y, isLine, line, fill, twin);
    }
};

} // namespace

std::vector<SHAPE_EDGE*> ShapeRecCollectEdges(SHAPE* shape)
{
    std::vector<SHAPE_EDGE*> edges;
    edges.reserve(static_cast<size_t>(shape->nEdges > 0 ? shape->nEdges : 0));
    QTREE_ITER iter;
    QTreeIterInit(&iter, &shape->qtree, 0, nullptr);
    while (SHAPE_EDGE* e = ShapeEdgeIterNext(&iter))
        edges.push_back(e);
    // In the order of what the edges are, not of how the shape came to hold
    // them (the edit history, or the order a document listed them in): a
    // shape written, read back and written again gives the same records.
    std::vector<std::pair<EdgeKey, SHAPE_EDGE*>> keyed;
    // The keys are built once per edge, because each needs a directed curve and the sort compares
    // them many times.
    keyed.reserve(edges.size());
    for (SHAPE_EDGE* e : edges)
        keyed.emplace_back(EdgeKey(e), e);
    // Edges with equal keys keep the order in which the tree gave them.
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto& a, const auto& b) { return a.first.Tie() < b.first.Tie(); });
    for (size_t i = 0; i < keyed.size(); ++i)
        edges[i] = keyed[i].second;
    return edges;
}

// The maps first hold a mark of 1 for each style in use, then the marks are replaced by
// consecutive numbers from 1. With five fills of which 2 and 5 are used, fillMap becomes 0, 1, 0,
// 0, 2. An entry of 0 tells ShapeSave to leave that style out.
void ShapeRecNumberStyles(SHAPE* shape, const std::vector<SHAPE_EDGE*>& edges, ShapeStyleNumbering* out)
{
    out->fillMap.assign(shape->nFills, 0);
    out->lineMap.assign(shape->nLines, 0);
    auto mark = [](std::vector<uint16_t>& m, uint16_t index) {
        const uint16_t low = index & styleIndexMask;
        // Index 0 means no style, and an index beyond the table has no entry to mark.
        if (low >= 1 && low <= m.size())
            m[low - 1] = 1;
    };
    for (SHAPE_EDGE* e : edges) {
        mark(out->lineMap, e->line);
        mark(out->fillMap, e->half[0].fill);
        mark(out->fillMap, e->half[1].fill);
    }
    out->usedFills = out->usedLines = 0;
    for (uint16_t& m : out->fillMap)
        m = m ? ++out->usedFills : 0;
    for (uint16_t& m : out->lineMap)
        m = m ? ++out->usedLines : 0;
}

// Keeps the selection bit and replaces the index below it: with fill 5 numbered 2, 0x8005 becomes
// 0x8002. Index 0 and indices beyond the map come back unchanged.
uint16_t ShapeRecMapIndex(uint16_t index, const std::vector<uint16_t>& map)
{
    const uint16_t low = index & styleIndexMask;
    if (low == 0 || low > map.size())
        return index;
    return static_cast<uint16_t>(map[low - 1] | (index & styleSelectBit));
}

namespace {

// The rings of the vertices not sorted yet (of three halves or more: a
// smaller ring has one order), as sorting would order them, by the angle at
// which each half leaves: a shape read back holds its rings in the order its
// edges were read, and is walked as the shape it was written from.
class SortedRings
{
public:
    // The sorted order is kept in m_links alone; the links between the half-edges stay as they
    // are, so saving does not reorder the shape's rings. A vertex gets entries for its whole ring
    // or for none of it, so Next and Prev cannot mix the two orders at one vertex.
    explicit SortedRings(const std::vector<SHAPE_EDGE*>& edges)
    {
        std::unordered_set<const SHAPE_VERTEX*> seen;
        std::vector<std::pair<SFIXED, SHAPE_EDGE_HALF*>> ring;
        for (SHAPE_EDGE* e : edges) {
            for (SHAPE_EDGE_HALF& half : e->half) {
                const SHAPE_VERTEX* v = half.vertex;
                // A vertex is met once for each half-edge there, and the set lets the first
                // meeting alone do the work.
                if (!v || (v->flags & SHAPE_VERTEX::vertexSorted) || !seen.insert(v).second)
                    continue;
                ring.clear();
                for (SHAPE_EDGE_HALF* h = v->halves; h; h = h->next) {
                    CURVE c;
                    HalfDirectedCurve(h, &c);
                    ring.emplace_back(CurveTangentAngle(&c, 0), h);
                }
                if (ring.size() < 3)
                    continue;
                std::stable_sort(ring.begin(), ring.end(),
                                 [](const auto& a, const auto& b) { return a.first < b.first; });
                for (size_t i = 0; i < ring.size(); ++i) {
                    // The ring closes on itself: sorted as A, B, C, the half-edge A gets C before
                    // it and B after it.
                    SHAPE_EDGE_HALF* prev = ring[i == 0 ? ring.size() - 1 : i - 1].second;
                    SHAPE_EDGE_HALF* next = ring[i + 1 == ring.size() ? 0 : i + 1].second;
                    m_links[ring[i].second] = {prev, next};
                }
            }
        }
    }
    SHAPE_EDGE_HALF* Next(SHAPE_EDGE_HALF* h) const
    {
        const auto it = m_links.find(h);
        return it != m_links.end() ? it->second.second : ShapeRecRingNext(h);
    }
    SHAPE_EDGE_HALF* Prev(SHAPE_EDGE_HALF* h) const
    {
        const auto it = m_links.find(h);
        return it != m_links.end() ? it->second.first : ShapeEdgeHalfPrev(h);
    }

private:
    std::unordered_map<const SHAPE_EDGE_HALF*, std::pair<SHAPE_EDGE_HALF*, SHAPE_EDGE_HALF*>> m_links;
};

} // namespace

// Chains: D marks written half-edges, D - 1 those passed while looking for
// the start of a chain.
void ShapeRecWalkChainsImpl(const std::vector<SHAPE_EDGE*>& edges, void (*visit)(SHAPE_EDGE_HALF*, void*), void* ctx)
{
    const SortedRings rings(edges);
    // Two new values of the shared clock serve as marks, so old marks need no clearing. This
    // relies on no half-edge carrying a mark above the old clock value.
    shapeTime += 2;
    const int32_t done = shapeTime, seen = shapeTime - 1;
    for (SHAPE_EDGE* e : edges) {
        if (e->half[0].visit == done)
            continue;
        SHAPE_EDGE_HALF* const start = CanonicalHalf(e);
        SHAPE_EDGE_HALF* h = start;
        const uint16_t f0 = start->fill, f1 = HalfPartner(start)->fill, l = e->line;
        for (;;) {
            h->visit = seen;
            HalfPartner(h)->visit = seen;
            SHAPE_EDGE_HALF* g = rings.Prev(h);
            if (!g)
                break;
            // g leaves the point where h starts, so its partner t arrives there and comes before h
            // in the chain. Since t runs the same way as h, its fill is compared with the fill of
            // the starting half and g's with that of the partner.
            SHAPE_EDGE_HALF* t = HalfPartner(g);
            if (t->visit == done || t->fill != f0 || g->fill != f1 || HalfEdge(t)->line != l)
                break;
            if (t->visit == seen) {
                // Round a closed run back to the edge we started from: the run
                // starts there, so a shape read back in the order it was
                // written is written again in that order.
                if (t == start)
                    h = t;
                break;
            }
            h = t;
        }
        for (;;) {
            h->visit = done;
            SHAPE_EDGE_HALF* twin = HalfPartner(h);
            twin->visit = done;
            visit(h, ctx);
            // The twin leaves the point where h ends, so its successor in the ring is the next
            // edge of the chain. At a loose end the twin is its own successor and already marked,
            // which ends the chain. Styles are not compared here, so a chain may run on through a
            // change of style, and the writer then puts the new styles into the record.
            SHAPE_EDGE_HALF* nx = rings.Next(twin);
            if (!nx || nx->visit == done)
                break;
            h = nx;
        }
    }
}

// The result is 0 whenever the function returns; failures leave it as exceptions. A version out of
// range is refused before anything is written.
int ShapeSave(SHAPE* shape, CArchive& ar, int version)
{
    if (version < 0 || version > shapeRecordMaxVersion)
        ShapeRecBad();
    const std::vector<SHAPE_EDGE*> edges = ShapeRecCollectEdges(shape);
    ShapeStyleNumbering numbering;
    ShapeRecNumberStyles(shape, edges, &numbering);
    ShapeRecWriter w{ar, version, numbering.fillMap, numbering.lineMap};
    const uint16_t usedFills = numbering.usedFills, usedLines = numbering.usedLines;

    // The reader uses this edge count for the depth of its tree alone. The edge list ends at its
    // zero byte.
    ar << static_cast<uint8_t>(shapeRecordFormat) << static_cast<uint32_t>(shape->nEdges);
    ar << usedFills;
    // Used styles go out in table order, which is the order they were numbered in, so a style's
    // position in the archive is its new index.
    for (uint16_t i = 0; i < shape->nFills; ++i) {
        if (w.fillMap[i])
            ShapeSaveFillStyle(&shape->fills[i], ar, version >= 1);
    }
    ar << usedLines;
    for (uint16_t i = 0; i < shape->nLines; ++i) {
        if (w.lineMap[i])
            ShapeRecSaveLine(&shape->lines[i], ar, version);
    }

    ShapeRecWalkChains(edges, [&w](SHAPE_EDGE_HALF* h) { w.WriteRecord(h); });
    // Ends the edge list. No record can be mistaken for it, since WriteRecord adds styles to an
    // edge whose header would be 0.
    ar << static_cast<uint8_t>(0);
    ShapeRecSaveCubics(shape, ar, version);
    return 0;
}

// Takes a shape that holds no style tables yet, because both are allocated into its pointers. What
// was read before a failure stays in the shape, so the caller still has to free it.
int ShapeRestore(SHAPE* shape, CArchive& ar, int version)
{
    if (version < 0 || version > shapeRecordMaxVersion)
        ShapeRecTooNew();
    uint8_t format;
    uint32_t edgeCount;
    ar >> format >> edgeCount;
    if (format > shapeRecordFormat)
        ShapeRecTooNew();
    // Done before the first edge is added, so that the edges all enter a tree of the final depth.
    if (edgeCount >= recEdgeDepthCount)
        ++shape->qtree.depth;

    uint16_t nFills;
    ar >> nFills;
    if (nFills > styleMaxIndex)
        ShapeRecBad();
    if (nFills) {
        if (SAlloc(static_cast<long>(nFills) * static_cast<long>(sizeof(SHAPE_FILL)), &shape->fills) != 0) {
            shape->nFills = 0;
            return -2;
        }
        for (uint16_t i = 0; i < nFills; ++i) {
            SHAPE_FILL* f = &shape->fills[i];
            // Formats below 3 hold a colour and one 16-bit value for a fill, with no style or
            // matrix.
            if (format < 3) {
                f->color = ShapeRestoreColor(ar);
                uint16_t aux;
                ar >> aux;
                f->auxValue = static_cast<int16_t>(aux);
            } else {
                ShapeRestoreFillStyle(f, ar, version >= 1);
            }
            // The count grows with each entry read, so if the archive throws midway it takes in no
            // fill that was not read.
            shape->nFills = static_cast<uint16_t>(i + 1);
            if (format <= 3)
                ShapeRecForceOpaque(f);
        }
    }

    uint16_t nLines;
    ar >> nLines;
    if (nLines > styleMaxIndex)
        ShapeRecBad();
    if (nLines) {
        if (SAlloc(static_cast<long>(nLines) * static_cast<long>(sizeof(SHAPE_LINE)), &shape->lines) != 0) {
            shape->nLines = 0;
            return -2;
        }
        for (uint16_t i = 0; i < nLines; ++i) {
            SHAPE_LINE* l = &shape->lines[i];
            uint32_t word;
            ar >> word >> l->thickness;
            ShapeRestoreCompressedLineStyle(l, ar);
            shape->nLines = static_cast<uint16_t>(i + 1);
            if (version >= 1) {
                ar >> l->strokeHinting >> l->scaleType >> l->capType >> l->joinType >> l->miterLimit;
                // A cap or join type outside 0 to 2 becomes 1, the value that lines of version 0
                // get below.
                if (l->capType >= 3)
                    l->capType = 1;
                if (l->joinType >= 3)
                    l->joinType = 1;
                ShapeRestoreFillStyle(&l->fill, ar, 1);
            } else {
                l->strokeHinting = 0;
                l->scaleType = 0;
                l->capType = 1;
                l->joinType = 1;
                l->miterLimit = 768;
                std::memset(static_cast<void*>(&l->fill), 0, sizeof(SHAPE_FILL));
            }
            // Set last, because restoring or clearing the line's fill above overwrites its colour.
            l->fill.color = ShapeColorFromWord(word);
            // In the older formats a stroke of alpha 0 becomes opaque while other alphas are kept,
            // unlike the fills, where ShapeRecForceOpaque replaces any alpha.
            if (format <= 3 && l->fill.color.rgb.alpha == 0)
                l->fill.color.rgb.alpha = 255;
        }
    }

    bool ended = format < 2;
    if (format >= 2) {
        // These play the part of the writer's state: a record without styles takes the three words
        // of the record before it.
        uint16_t line = 0, fill0 = 0, fill1 = 0;
        SPOINT pen{0, 0};
        for (;;) {
            uint8_t header;
            ar >> header;
            if (header == 0) {
                ended = true;
                break;
            }
            if (header & recStyles) {
                if (header & recByteStyles) {
                    uint8_t a, b, c;
                    ar >> a >> b >> c;
                    line = a;
                    fill0 = b;
                    fill1 = c;
                } else {
                    ar >> line >> fill0 >> fill1;
                }
            }
            SPOINT move, control, anchor;
            ReadVec(ar, &move, (header >> recMoveShift) & 3);
            ReadVec(ar, &control, (header >> recControlShift) & 3);
            ReadVec(ar, &anchor, (header >> recAnchorShift) & 3);
            // Control and end are both measured from the start point, not from each other. With
            // the pen at (100, 0), a zero move and an end delta of (40, 0) give the line from
            // (100, 0) to (140, 0).
            const SPOINT a1 = ShapeRecAdd(pen, move);
            const SPOINT c1 = ShapeRecAdd(a1, control);
            const SPOINT a2 = ShapeRecAdd(a1, anchor);
            // The two end points have to lie on the shape grid; the control point may lie off it.
            if (!PointOnShapeGrid(a1) || !PointOnShapeGrid(a2))
                ShapeRecBad();
            pen = a2;
            CURVE curve;
            uint8_t styleBit = 0;
            if ((header >> recControlShift) & 3) {
                CurveSet(&a1, &c1, &a2, &curve);
            } else {
                CurveSetLine(&a1, &a2, &curve);
                if (version >= 2)
                    ar >> styleBit;
            }
            SHAPE_EDGE* edge = nullptr;
            if (ShapeEdgeCreate(&curve, &edge) != 0 || !edge)
                return -1;
            edge->line = line;
            edge->half[0].fill = fill0;
            edge->half[1].fill = fill1;
            if (styleBit & 1)
                edge->flags |= SHAPE_EDGE::edgeStyleBit;
            // The edges go in directly and not through ShapeMergeEdge, so they are neither cut nor
            // fused on loading. If the edge cannot be added it still belongs to this function and
            // is freed here.
            if (ShapeEdgeAdd(shape, edge) != 0) {
                ShapeEdgeFree(shape, edge);
                return -1;
            }
            ShapeMergeVertex(shape, &edge->half[0]);
            ShapeMergeVertex(shape, &edge->half[1]);
            // Loading is not an edit, so the edge is not left marked as changed.
            edge->flags &= static_cast<uint16_t>(~SHAPE_EDGE::edgeChanged);
        }
    }
    // The cubic curves follow the zero byte of the edge list and exist from format 5 on.
    if (ended && format >= 5)
        ShapeRecRestoreCubics(shape, ar, version);

    // A huge rectangle marks the contours as missing everywhere, so they are built from the loaded
    // edges when first needed. The two rectangles emptied below leave no change pending from the
    // load.
    RectSetHuge(&shape->contourRect);
    RectShift(&shape->contourRect, shapeUnitShift);
    RectSetEmpty(&shape->dirtyRect);
    RectSetEmpty(&shape->changedRect);
    shape->flags &= static_cast<uint16_t>(~SHAPE::shapeChangeNotified);
    // The edge records do not hold the join flags, so they are worked out again once the edges are
    // in place.
    CheckShapeMultipleJoin(shape);
    return 0;
}
