// The distance-field library: glyph paths, adaptively sampled distance
// fields of glyphs, their alignment zones, bounded caches of fields and the
// grid-fitting set-up of one rendering.
//
// Plain entry points: each takes the system handle first (it carries no
// state and is not read), returns null or a non-zero code on failure, and
// hands out single heap blocks freed by the matching destroy call.
//
// Units: glyph paths are in path units (twips of the 1024-point outline,
// y up). Fields are in ADF units: the glyph is scaled into the unit square,
// its larger side spanning 1/1.4 of it and centred; distances are positive
// inside the glyph.
#pragma once

#include <cstdint>

#include "Dodidov/source/VArovezuParms.h"

using ADFSystem = uint64_t;

// One pen command of a glyph path.
struct ADFPenCmd {
    enum : uint32_t { kMoveTo = 0, kLineTo = 1, kCurveTo = 2 };
    uint32_t op = kMoveTo;
    float x = 0;   // the target point (move) or the end point
    float y = 0;
    float cx = 0;  // the control point (a curve's; for a move 0, 0)
    float cy = 0;
};

// A glyph path: box, em size and pen commands. `cmds` is one malloc block
// owned by the holder of the path.
struct ADFPath {
    float xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    float emSize = 20480;
    uint32_t charCode = 0;
    uint32_t contourCount = 0;
    uint32_t cmdCount = 0;
    ADFPenCmd* cmds = nullptr;
    // Packed alignment zones (see ADFPackAlgnZones); 0 when none were found.
    uint32_t zonePositions = 0;
    uint32_t zoneSizes = 0;
    uint32_t zoneFlags = 0;
    uint64_t reserved = 0;
};

// Generation attributes.
struct ADFGenAttrs {
    int32_t maxLevel = 4;           // capped at 15
    float errorTolerance = 0.0002f;  // ADF units
    float nearMargin = 0;            // ADF units
};

// A distance field: one self-contained malloc block (little-endian), laid
// out as the header below followed by the cell words and the 16-bit
// payload. A cell word holds the cell type in its top byte and a byte
// offset from the start of the block in its low 24 bits; type 0 points at
// four child words (lower-left, lower-right, upper-left, upper-right),
// type 1 at the 9 samples of a plain leaf, type 2 at the 2 x 9 samples of a
// two-section leaf, types 3 and 4 at the 24 values of a corner leaf (the
// two fields, the corner point, then its two unit directions).
struct ADFGlyph;

struct ADFGlyphHeader {
    uint32_t magic;       // kADFMagic
    uint32_t size;        // bytes of the whole block
    uint32_t rootOffset;  // 72
    uint32_t cellCount;
    uint32_t charCode;
    float scale;
    float emScaled;
    float offsetX;
    float offsetY;
    float boxLeft, boxBottom, boxRight, boxTop;
    float zoneXPosition, zoneYPosition, zoneXSize, zoneYSize;
    uint32_t zoneFlags;   // bit 0 x zone, bit 1 y zone
};
static_assert(sizeof(ADFGlyphHeader) == 72);

constexpr uint32_t kADFMagic = 0x41444631;
constexpr uint32_t kADFMaxSize = 0x1000000;  // fields stay below 16 MiB
constexpr int32_t kADFMaxLevel = 15;

// The header of a field (the field starts with it).
inline const ADFGlyphHeader* ADFHeader(const ADFGlyph* adf) { return reinterpret_cast<const ADFGlyphHeader*>(adf); }
inline ADFGlyphHeader* ADFHeader(ADFGlyph* adf) { return reinterpret_cast<ADFGlyphHeader*>(adf); }

// ---------------------------------------------------------------------------
// Fields.

// The field of a path, or null (no path, no segments, a coordinate that is
// not finite or too large, no memory, or a field of 16 MiB or more).
ADFGlyph* ADFGenerateADF(ADFSystem system, const ADFPath* path, const ADFGenAttrs* attrs);
void ADFDestroyADF(ADFSystem system, ADFGlyph* adf);
// The block's size from its header; 0 for null.
uint32_t ADFGetADFSize(ADFSystem system, const ADFGlyph* adf);
// The distance at a point (ADF units); points outside the unit square are
// answered by the border leaf.
float ADFReconstructDistAbs(const ADFGlyph* adf, const float point[2]);

// ---------------------------------------------------------------------------
// Packed 16-bit floats and zone words. A packed value: bit 15 the sign,
// bits 10 to 14 an exponent E, bits 0 to 9 a mantissa M from 512 to 1023;
// the value is M / 1024 * 2^(E - 16). Zero is the word 0.

// 0 on success, -1 on underflow (writes 0), 1 when the value cannot be
// packed (writes nothing).
int ADFPackF32(unsigned short* out, float value);
float ADFUnpackF32(unsigned packed);
// zonePositions: x position | y position << 16; zoneSizes: x size | y size
// << 16; zoneFlags: the flags. A value that cannot be packed is written 0.
void ADFPackAlgnZones(const ADFGlyph* adf, ADFPath* path);
void ADFUnpackAlgnZones(const ADFPath* path, ADFGlyph* adf);

// ---------------------------------------------------------------------------
// Alignment zones.

struct ADFAlgnZoneDetector {
    float lowerStemX;  // left edge of the stem of "l", path units (0 when not found)
    float upperStemX;  // the same for "L"
    float xHeight;     // top of "z" above the baseline (0 when rejected)
    float capHeight;   // top of "Z"
    float* work;       // 220 x 100 samples and a 220-entry profile, in the same block
};

using ADFOutlinesCallback = ADFPath* (*)(ADFSystem system, void* context, unsigned charCode);

// Measures the font-wide values of the style behind `context`; null when
// the block cannot be made. The callback's paths are freed here.
ADFAlgnZoneDetector* ADFInitAlgnZoneDetection(ADFSystem system, void* context, uint64_t reserved,
                                              ADFOutlinesCallback outlines);
void ADFTermAlgnZoneDetection(ADFSystem system, ADFAlgnZoneDetector* detector);
// Stores the glyph's zones packed in the path; without a detector, or when
// the glyph's detection field cannot be made, the path's zoneFlags become 0.
void ADFDetectAlgnZones(ADFSystem system, ADFAlgnZoneDetector* detector, ADFPath* path);
// The character class of a code (1 to 12).
int ADFZoneClassOf(unsigned charCode);

// ---------------------------------------------------------------------------
// Caches and the system.

struct ADFCacheAttrs {
    uint32_t maxBytes = 0;
    uint32_t maxElements = 0;
    uint32_t kind = 0;  // 0 distance fields, 1 density images
    uint32_t hashBits = 0;
    uint32_t keyWords = 0;
};

struct ADFHashTableNode;

struct ADFElementCache {
    uint32_t maxBytes;
    uint32_t bytesInUse;
    uint32_t maxElements;
    uint32_t elementCount;
    uint32_t hits, misses;
    uint32_t kind;
    uint32_t hashBits;
    uint32_t keyWords;
    uint32_t bucketCount;
    uint32_t bucketMask;
    uint32_t nodeSize;
    ADFHashTableNode* mostRecent;
    ADFHashTableNode* leastRecent;
    ADFHashTableNode** buckets;  // bucketCount heads, in the same block
};

ADFSystem ADFInitSystem();
void ADFTermSystem(ADFSystem system);
ADFElementCache* ADFCreateCache(ADFSystem system, const ADFCacheAttrs* attrs);
void ADFDestroyCache(ADFSystem system, ADFElementCache* cache);
// On a hit sets `found` to 1 and returns the element; on a miss sets it to
// 0 and returns the insertion position for ADFInsertCacheElement, valid
// until the cache changes. Hits and misses count, and a hit becomes the
// most recent, only when `touch` is set.
void* ADFGetCacheElement(ADFSystem system, ADFElementCache* cache, const unsigned* key, bool touch, int* found);
// 0 when the cache took the element over, 1 when it refused it (the
// element then stays with the caller).
int ADFInsertCacheElement(ADFSystem system, ADFElementCache* cache, void* position, const unsigned* key,
                          void* element);
void ADFFlushCacheElement(ADFSystem system, ADFElementCache* cache, const unsigned* key);
void ADFDestroyImage(ADFSystem system, void* image);
// The hash of a key (exposed for the tests).
unsigned ADFHashKeyWords(const unsigned* key, unsigned words);

// ---------------------------------------------------------------------------
// Rendering set-up.

struct ADFTypesetAttrs {
    float scaleX = 0;        // unfitted device pixels per path unit
    float scaleY = 0;
    float fittedScaleX = 0;  // grid-fitted device pixels per path unit
    float fittedScaleY = 0;
    float xShift = 0;        // device pixels
    float yShift = 0;
};

void ADFRenderSetup(ADFSystem system, const ADFGlyph* adf, const ADFRenderAttrs* attrs, ADFTypesetAttrs* typeset);
