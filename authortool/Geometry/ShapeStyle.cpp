/*
 * Stores fill and line records in a shape's tables without duplicates and hands out the 1-based
 * indices that edges hold. A lookup turns away the record that means none, tries the index found
 * last, searches the table and appends only when all of that fails. The equality functions decide
 * what counts as the same style, so a field they skip cannot keep two records apart. Moving a
 * style between shapes reads the record from one table, finds it in the other and carries the
 * select bit over. Media references pass through two hooks shared by all shapes.
 */
#include "Geometry/ShapeStyle.h"

#include "Geometry/Memory.h"
#include "Geometry/Shape.h"

#include <algorithm>
#include <cstring>

namespace {

ShapeMediaRefProc gMediaAddRef = nullptr;
ShapeMediaRefProc gMediaRelease = nullptr;

// Wave heights of the ragged line, by param2 & 3.
constexpr int styleAmplitudeTable[4] = {1, 3, 5, 9};

bool StyleMatrixEqual(const MATRIX& a, const MATRIX& b)
{
    return a.a == b.a && a.b == b.b && a.c == b.c && a.d == b.d && a.tx == b.tx && a.ty == b.ty;
}

// The kind-specific part of colour equality (kinds and colours already equal).
bool StyleKindDataEqual(const SHAPE_FILL* a, const SHAPE_FILL* b)
{
    if (a->style & SHAPE_FILL::fillGradientBit) {
        if (a->focalPoint != b->focalPoint || a->gradFlags != b->gradFlags || a->gradCount != b->gradCount)
            return false;
        // gradCount is a byte and can hold more than the arrays do, so the comparison stops at
        // maxGradient entries.
        int n = std::min<int>(a->gradCount, SHAPE_FILL::maxGradient);
        for (int i = 0; i < n; ++i) {
            if (a->posArray[i] != b->posArray[i] || a->colorArray[i].all != b->colorArray[i].all)
                return false;
        }
        return true;
    }
    if (a->style & SHAPE_FILL::fillFancyBit) {
        return a->color2.all == b->color2.all
            && std::memcmp(a->fancyParams, b->fancyParams, sizeof(a->fancyParams)) == 0;
    }
    if (a->style & SHAPE_FILL::fillBitmapBit)
        return a->bits == b->bits;
    return true;
}

// Keeps the low 16 bits, so the products in ShapeLineExtent wrap at 65536 (70000 becomes 4464) and
// a negative value turns into a large positive one.
uint16_t Cut16(long v)
{
    return static_cast<uint16_t>(v);
}

// Appends a copy of `record` to a table of `count` records; shapeStyleTableFull
// when the table already holds every index below the markers.
template <class T>
int StyleAppend(T** table, uint16_t* count, const T* record)
{
    // The new entry gets index count + 1, so refusing at 32751 entries keeps every index below the
    // markers.
    if (*count >= styleMaxIndex)
        return shapeStyleTableFull;
    T copy = *record;   // the record may lie in the table that moves
    T* grown = *table;
    // Resizes through a local pointer: the caller's table pointer and count are written only after
    // success.
    int err = SResize((static_cast<long>(*count) + 1) * static_cast<long>(sizeof(T)), &grown);
    if (err != 0)
        return err;
    *table = grown;
    grown[*count] = copy;
    ++*count;
    return 0;
}

} // namespace

void ShapeSetMediaRefProcs(ShapeMediaRefProc addRef, ShapeMediaRefProc release)
{
    gMediaAddRef = addRef;
    gMediaRelease = release;
}

void ShapeMediaAddRef(CMediaElem* media)
{
    if (media && gMediaAddRef)
        gMediaAddRef(media);
}

void ShapeMediaRelease(CMediaElem* media)
{
    if (media && gMediaRelease)
        gMediaRelease(media);
}

void ShapeEmptyLine(SHAPE_LINE* out)
{
    std::memset(out, 0, sizeof(*out));
    out->capType = 1;
    out->joinType = 1;
    out->miterLimit = 0x300;
}

bool ShapeFillIsNone(const SHAPE_FILL* fill)
{
    return fill->color.all == 0 && fill->style == SHAPE_FILL::fillSolid;
}

bool ShapeLineIsNone(const SHAPE_LINE* line)
{
    return line->thickness == 0 || ShapeFillIsNone(&line->fill);
}

bool ShapeColorEqual(const SHAPE_FILL* a, const SHAPE_FILL* b)
{
    if (a->style != b->style || a->color.all != b->color.all)
        return false;
    // Fields of other fill kinds may hold leftovers in a solid record; they are not compared, so
    // they cannot make equal colours differ.
    if (a->style == SHAPE_FILL::fillSolid)
        return true;
    return StyleKindDataEqual(a, b);
}

// media, bitmapId and reserved1 take no part: bitmap fills match by their bits pointer, so a
// record differing only in media gets the existing entry.
bool ShapeFillEqual(const SHAPE_FILL* a, const SHAPE_FILL* b)
{
    if (a->style != b->style || a->color.all != b->color.all || a->auxKind != b->auxKind || a->auxValue != b->auxValue)
        return false;
    if (a->style == SHAPE_FILL::fillSolid)
        return true;
    if (!StyleMatrixEqual(a->matrix, b->matrix))
        return false;
    return StyleKindDataEqual(a, b);
}

bool ShapeLineEqual(const SHAPE_LINE* a, const SHAPE_LINE* b)
{
    // highlight is drawing state and is left out, so a highlighted copy still matches its table
    // entry.
    if (a->style != b->style || a->thickness != b->thickness || a->lineFlags != b->lineFlags
        || a->strokeHinting != b->strokeHinting || a->capType != b->capType || a->joinType != b->joinType
        || a->scaleType != b->scaleType || a->miterLimit != b->miterLimit || !ShapeFillEqual(&a->fill, &b->fill))
        return false;
    if (a->style == SHAPE_LINE::lineSolid)
        return true;
    return a->param1 == b->param1 && a->param2 == b->param2 && a->param3 == b->param3 && a->param4 == b->param4
        && a->param5 == b->param5 && a->param6 == b->param6;
}

SCOORD ShapeLineExtent(const SHAPE_LINE* line)
{
    const long w = line->thickness;
    switch (line->style) {
    case SHAPE_LINE::lineRagged:
        // The mask keeps the subscript within the four wave heights. Thickness 20 with param2 = 2
        // gives 20 * 5 / 2 = 50 twips.
        return static_cast<SCOORD>(w * styleAmplitudeTable[line->param2 & 3] / 2);
    case SHAPE_LINE::lineStipple: {
        // Thickness 40, param1 = 2 and param2 = 1 give e = 20, f = 27 * 2 / 2 + 13 = 40 and an
        // extent of 20 + 40 + 40 / 4 = 70 twips. Below thickness 20, e stays at 10.
        long e = w < 20 ? 10 : Cut16(w / 2);
        long f = Cut16(Cut16((e <= 40 ? 27 : e - 13) * line->param1) / 2 + 13);
        return static_cast<SCOORD>(e + f + Cut16(line->param2 * f) / 4);
    }
    case SHAPE_LINE::lineHatched: {
        long e = w < 20 ? 10 : Cut16(w / 2);
        // Thickness 40 with param4 = 2 and param6 = 1 gives e = 20 and 20 + 40 / 4 + 20 / 2 = 40
        // twips.
        return static_cast<SCOORD>(e + Cut16(line->param4 * e) / 4 + Cut16(line->param6 * e) / 2);
    }
    default:
        return static_cast<SCOORD>(w / 2);
    }
}

// ---------------------------------------------------------------------------
// The shape's tables.

void ShapeGetFill(SHAPE* shape, uint16_t index, SHAPE_FILL* out)
{
    uint16_t i = index & styleIndexMask;
    if (i >= 1 && i <= shape->nFills)
        *out = shape->fills[i - 1];
    else
        std::memset(out, 0, sizeof(*out));
}

void ShapeGetLine(SHAPE* shape, uint16_t index, SHAPE_LINE* out)
{
    uint16_t i = index & styleIndexMask;
    if (i >= 1 && i <= shape->nLines)
        *out = shape->lines[i - 1];
    else
        ShapeEmptyLine(out);
}

// Returns 0 both for a fill that means none and for a failed append; only err tells the two apart,
// so a caller that passes null cannot.
uint16_t ShapeFindFill(SHAPE* shape, const SHAPE_FILL* fill, int* err)
{
    if (err)
        *err = 0;
    if (ShapeFillIsNone(fill))
        return 0;
    // Runs of edges tend to ask for the same style, so the last hit is tried before the search.
    // The range check keeps the subscript inside the table.
    if (shape->lastFill >= 1 && shape->lastFill <= shape->nFills
        && ShapeFillEqual(&shape->fills[shape->lastFill - 1], fill))
        return shape->lastFill;
    for (uint16_t i = 0; i < shape->nFills; ++i) {
        if (ShapeFillEqual(&shape->fills[i], fill)) {
            shape->lastFill = static_cast<uint16_t>(i + 1);
            return shape->lastFill;
        }
    }
    int e = StyleAppend(&shape->fills, &shape->nFills, fill);
    if (e != 0) {
        if (err)
            *err = e;
        return 0;
    }
    shape->lastFill = shape->nFills;
    // Only a new entry takes a reference; a fill that matched above shares the one its entry
    // already holds.
    if (fill->style & SHAPE_FILL::fillBitmapBit)
        ShapeMediaAddRef(fill->media);
    return shape->lastFill;
}

uint16_t ShapeFindLine(SHAPE* shape, const SHAPE_LINE* line, int* err)
{
    if (err)
        *err = 0;
    if (ShapeLineIsNone(line))
        return 0;
    if (shape->lastLine >= 1 && shape->lastLine <= shape->nLines
        && ShapeLineEqual(&shape->lines[shape->lastLine - 1], line))
        return shape->lastLine;
    for (uint16_t i = 0; i < shape->nLines; ++i) {
        if (ShapeLineEqual(&shape->lines[i], line)) {
            shape->lastLine = static_cast<uint16_t>(i + 1);
            return shape->lastLine;
        }
    }
    int e = StyleAppend(&shape->lines, &shape->nLines, line);
    if (e != 0) {
        if (err)
            *err = e;
        return 0;
    }
    shape->lastLine = shape->nLines;
    return shape->lastLine;
}

uint16_t ShapeMapFill(SHAPE* from, uint16_t index, SHAPE* to)
{
    uint16_t i = index & styleIndexMask;
    // No fill and the marker values mean the same in every shape and pass through unchanged,
    // select bit included.
    if (i == 0 || i > styleMaxIndex)
        return index;
    SHAPE_FILL fill;
    ShapeGetFill(from, i, &fill);
    // With word 0x8003, fill 3 is looked up in the target; if it is entry 5 there, the result is
    // 0x8005.
    return static_cast<uint16_t>(ShapeFindFill(to, &fill) | (index & styleSelectBit));
}

// Copies raw indices, so both edges must belong to shapes with the same tables;
// ShapeEdgeCopyStyleDiffShape translates them instead and leaves the area fields alone.
void ShapeEdgeCopyStyle(const SHAPE_EDGE* from, SHAPE_EDGE* to)
{
    to->line = from->line;
    for (int h = 0; h < 2; ++h) {
        to->half[h].fill = from->half[h].fill;
        to->half[h].area = from->half[h].area;
    }
    // Only the style bit comes from the source; the other flags describe the target edge itself
    // and stay.
    to->flags = static_cast<uint16_t>((to->flags & ~SHAPE_EDGE::edgeStyleBit) | (from->flags & SHAPE_EDGE::edgeStyleBit));
}

void ShapeEdgeCopyStyleDiffShape(SHAPE* fromShape, const SHAPE_EDGE* from, SHAPE* toShape, SHAPE_EDGE* to)
{
    uint16_t line = from->line & styleIndexMask;
    if (line == 0 || line > styleMaxIndex) {
        to->line = from->line;
    } else {
        SHAPE_LINE record;
        ShapeGetLine(fromShape, line, &record);
        to->line = static_cast<uint16_t>(ShapeFindLine(toShape, &record) | (from->line & styleSelectBit));
    }
    for (int h = 0; h < 2; ++h)
        to->half[h].fill = ShapeMapFill(fromShape, from->half[h].fill, toShape);
    to->flags = static_cast<uint16_t>((to->flags & ~SHAPE_EDGE::edgeStyleBit) | (from->flags & SHAPE_EDGE::edgeStyleBit));
}
