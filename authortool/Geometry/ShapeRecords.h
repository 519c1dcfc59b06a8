// The shape record of the binary document format: a SHAPE with the styles
// its edges use, its edges as chains of coded deltas, and its cubic curves.
//
// Integers are little-endian through CArchive. A colour is one 32-bit word
// with alpha in bits 24-31, blue 16-23, green 8-15 and red 0-7 (an SRGB
// holds 0xAARRGGBB, so red and blue trade places). A matrix is six 32-bit
// values a, b, c, d, tx, ty.
//
// The version (0 to 4) chooses the optional parts: 1 extended gradients and
// full line styles, 2 the style bit of straight edges, 3 the path points of
// cubic curves, 4 their outer handles. The record starts with its own
// format byte, written as 5; formats 0 to 4 are read too.
//
// Reading checks what it takes from the stream: formats and versions newer
// than this code raise an archive exception of cause endOfFile (3, "schema
// too new"); edge anchors off the half-twip grid, coordinates beyond
// +-shapeRecordCoordLimit and style tables larger than the index space
// raise genericException. Writing never emits a header byte of 0 for an
// edge (it would end the edge list): a zero-length straight edge carries
// its style indices. A cubic path of more than 255 points is stored with a
// count of 0, and the reader rebuilds the path from the control points.
#pragma once

#include <cstdint>

class CArchive;
class CMediaElem;
struct SBitmap;
struct SHAPE;
struct SHAPE_FILL;
struct SHAPE_LINE;
struct SPOINT;
union SRGB;

inline constexpr int shapeRecordFormat = 5;
inline constexpr int shapeRecordMaxVersion = 4;
inline constexpr int32_t shapeRecordCoordLimit = 0x40000000;   // shape units
inline constexpr int shapeRecordMaxCurves = 10000;
inline constexpr int shapeRecordMaxPathPoints = 255;

// Writes the shape record; 0. Raises an archive exception for a version
// outside 0..4 or a delta that cannot be coded.
int ShapeSave(SHAPE* shape, CArchive& ar, int version);
// Reads a shape record into an initialised, empty shape: 0; -1 when an
// edge cannot be allocated, -2 when a style table cannot. Damaged or newer
// records raise an archive exception; what was read stays in the shape.
int ShapeRestore(SHAPE* shape, CArchive& ar, int version);

void ShapeSaveFillStyle(SHAPE_FILL* fill, CArchive& ar, int8_t extended);
void ShapeRestoreFillStyle(SHAPE_FILL* fill, CArchive& ar, int8_t extended);
void ShapeSaveCompressedLineStyle(SHAPE_LINE* line, CArchive& ar);
void ShapeRestoreCompressedLineStyle(SHAPE_LINE* line, CArchive& ar);

// One delta of size class 0 (none), 1 (two i16), 2 (two i32) or 3 (two
// i16 times 128).
void ReadVec(CArchive& ar, SPOINT* delta, int sizeClass);
// The size class a delta is written in.
int ShapeDeltaClass(int64_t dx, int64_t dy);

// The colour word and matrix forms.
void ShapeSaveColor(CArchive& ar, SRGB colour);
SRGB ShapeRestoreColor(CArchive& ar);
SRGB ShapeColorFromWord(uint32_t word);
uint32_t ShapeColorToWord(SRGB colour);

// Bitmap fills name their media item by a document-wide 16-bit number. The
// document model installs these; without them a bitmap fill is written
// with number 0 and read back as an opaque red solid fill. The restore proc
// takes a media reference for the fill and answers false when the number
// names no bitmap.
using ShapeMediaNumberProc = uint16_t (*)(CArchive& ar, CMediaElem* media);
using ShapeMediaLookupProc = bool (*)(CArchive& ar, uint16_t number, CMediaElem** media, SBitmap** bits);
void ShapeSetMediaArchiveProcs(ShapeMediaNumberProc number, ShapeMediaLookupProc lookup);
