// Fill and line style records of a shape's style tables.
//
// Edges refer to styles by 16-bit indices: bit 15 (styleSelectBit) marks
// the stroke or fill side as selected; the low 15 bits are a 1-based index
// into the shape's fill or line table, 0 meaning none. Index values 32752
// to 32767 are markers that never index a table (32753 marks the regions
// clipping removes), so a table holds at most styleMaxIndex entries. An
// index beyond a table's count reads as the empty record.
//
// Line widths (thickness) and stroke extents are in twips; they are
// shifted left by 8 where they meet shape coordinates.
#pragma once

#include "playerengine/Geometry.h"

class CMediaElem;
struct SBitmap;

inline constexpr uint16_t styleSelectBit = 0x8000;
inline constexpr uint16_t styleIndexMask = 0x7fff;
inline constexpr uint16_t styleMaxIndex = 0x7fef;      // 32751: the last index a table may hold
inline constexpr uint16_t styleClipMarker = 0x7ff1;    // 32753: regions that clipping removes

struct SHAPE_FILL {
    enum : uint8_t {
        fillSolid = 0x00,
        fillLinearGradient = 0x10,
        fillRadialGradient = 0x12,
        fillFancy = 0x20,            // 0x20 to 0x23
        fillBitmap = 0x40,           // repeating; 0x41 clipped
        fillGradientBit = 0x10,
        fillFancyBit = 0x20,
        fillBitmapBit = 0x40,
        bitmapIsClipped = 0x01,      // of a bitmap kind
    };
    // In auxKind: a fill marked by the shape-combining edits while they work.
    enum : uint8_t { specialMark = 0x04 };
    enum : uint8_t { gradLinearRGB = 0x1, gradReflect = 0x4, gradRepeat = 0x8 };
    enum { maxGradient = 15 };

    SRGB color;                 // solid colour; the stroke colour in a line's fill
    uint8_t style;              // fill kind
    uint8_t auxKind;            // options: 0x01 fancy marks kept whole inside the contour; specialMark
    int16_t auxValue;           // carried with the record, no meaning here
    MATRIX matrix;              // gradient or bitmap matrix
    SRGB color2;                // second colour of the fancy fills
    uint16_t fancyParams[4];
    int16_t focalPoint;         // radial gradients
    uint8_t gradFlags;
    uint8_t gradCount;          // at most maxGradient
    uint8_t posArray[maxGradient];
    SRGB colorArray[maxGradient];
    uint32_t reserved1;         // copied with the record, never read
    SBitmap* bits;              // bitmap of a bitmap fill
    uint16_t bitmapId;          // character id of the bitmap in a movie being written (0xFFFF: not yet)
    CMediaElem* media;          // media item of a bitmap fill; a table entry holds one reference
};

struct SHAPE_LINE {
    enum : uint8_t { lineSolid = 0, lineDashed = 1, lineDotted = 2, lineRagged = 3, lineStipple = 4, lineHatched = 5 };
    enum : uint8_t { breakAtCorners = 0x2 };
    // In lineFlags: the marks the shape-combining edits put on strokes while
    // they work (a special stroke, a temporary stroke on an unstroked edge).
    enum : uint8_t { specialMark = 0x10, temporaryMark = 0x20 };
    enum : uint16_t { miterLimitMask = 0x3fff };

    uint8_t style;
    uint8_t lineFlags;
    int16_t thickness;          // twips; 0 means no line
    uint16_t highlight;         // drawing state of a copy (3 selection highlight); 0 in tables
    int16_t param1;
    int16_t param2;
    int16_t param3;
    int16_t param4;
    int16_t param5;
    int16_t param6;
    uint8_t strokeHinting;      // 1 = on
    uint8_t scaleType;          // 0 normal, 1 horizontal, 2 vertical, 3 none
    uint8_t capType;            // 0 none, 1 round, 2 square
    uint8_t joinType;           // 0 miter, 1 round, 2 bevel
    uint16_t miterLimit;        // bits 0-13: 8.8 fixed point; bits 14, 15: derived join styles
    SHAPE_FILL fill;            // the stroke's paint
};

// The media references of bitmap fills. The library model installs its
// reference counting at start-up; until then no reference is taken.
using ShapeMediaRefProc = void (*)(CMediaElem* media);
void ShapeSetMediaRefProcs(ShapeMediaRefProc addRef, ShapeMediaRefProc release);
void ShapeMediaAddRef(CMediaElem* media);
void ShapeMediaRelease(CMediaElem* media);

// The empty line record: all zero but round caps and joins, miter limit 3.0.
void ShapeEmptyLine(SHAPE_LINE* out);
// True when the record means no fill (solid with colour 0) or no line.
bool ShapeFillIsNone(const SHAPE_FILL* fill);
bool ShapeLineIsNone(const SHAPE_LINE* line);

// Equality of styles: the colours a fill shows (matrices not compared), a
// whole fill record, a whole line record.
bool ShapeColorEqual(const SHAPE_FILL* a, const SHAPE_FILL* b);
bool ShapeFillEqual(const SHAPE_FILL* a, const SHAPE_FILL* b);
bool ShapeLineEqual(const SHAPE_LINE* a, const SHAPE_LINE* b);

// How far, in twips, a stroke of this style reaches beyond its curve.
SCOORD ShapeLineExtent(const SHAPE_LINE* line);
