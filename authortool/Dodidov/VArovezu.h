// The distance-field text renderer's process-wide state: the decision
// whether a run is drawn with distance-field anti-aliasing, grid fitting of
// advances for line layout, the alignment zones of exported glyphs, and two
// caches of glyph distance fields (level 4, and level 7 for styles of 28
// points or more) that all sizes of a font style share.
//
// Main-thread state without locks. Set the style with SetStyle before a run
// of calls.
#pragma once

#include <cstdint>

#include "Dodidov/source/VArovezuParms.h"
#include "Dodidov/source/ADF.h"
#include "playerengine/Geometry.h"

class CTextStyle;

class VArovezu {
public:
    // The glyph key record, digested as bytes (little-endian): bytes 0 to 23
    // (style digest, character) name the glyph's field; the rest describes
    // one rendering of it.
    struct TDodidovHashKeyData {
        unsigned char styleDigest[20];
        uint16_t charCode;
        uint16_t zero;
        ADFRenderAttrs render;
        ADFGenAttrs gen;
    };
    static_assert(sizeof(ADFRenderAttrs) == 56);
    static_assert(sizeof(ADFGenAttrs) == 12);

    static VArovezu& GetInstance();
    ~VArovezu();
    VArovezu(const VArovezu&) = delete;
    VArovezu& operator=(const VArovezu&) = delete;

    // A null style is ignored.
    void SetStyle(CTextStyle* style);
    const CTextStyle* Style() const { return style; }

    // Whether text of the style drawn through the matrix (from twips to
    // device pixels) is drawn with distance-field anti-aliasing; `suppressed`
    // is the text object's device-fonts flag.
    static bool UseDodidov(const MATRIX* matrix, const CTextStyle* style, bool suppressed);
    static bool DodidovEnabledForCurrentPlayer() { return true; }
    void ForceCRTMode(bool force) { forceCRT = force; }

    // Grid fitting of one character of the current style at a device
    // position (pixels) through the matrix; false when no field exists or
    // can be made (`attrs` is then untouched).
    bool GetTypesetAttrs(const MATRIX* matrix, unsigned charCode, float x, float y, const VArovezuParms* parms,
                         unsigned gridFitType, ADFTypesetAttrs& attrs);
    // The zone flags of a character of the current style; the references
    // receive the packed position and size words (all 0 when none are known).
    // Puts no field into the caches. With `fontGlyph` set the zones are those
    // of that glyph of the font (a form the layout chose for the character,
    // whose class of zones it keeps), found from its own outline.
    unsigned GetZones(unsigned charCode, unsigned& zonePositions, unsigned& zoneSizes, uint32_t fontGlyph = 0);

    // Forgets every cached field (the installed fonts or their substitutions
    // changed). Before the first glyph request there are no caches to clear.
    static void ClearCaches();
    void CreateCaches();
    void DestroyCaches();
    // Makes the zone detector fit the current style's font.
    void InitZones();

    // Builds the key of a glyph rendering and its digests; `imageDigest`
    // (when given) covers the rendering attributes too.
    void GenImAdfSha(unsigned char* imageDigest, unsigned char* glyphDigest, TDodidovHashKeyData& key,
                     const CTextStyle* style, const MATRIX* matrix, unsigned charCode, float x, float y,
                     const VArovezuParms* parms, unsigned gridFitType, bool rotated);
    // The cached field of a glyph, generated on a miss when `create` is set.
    ADFGlyph* GetADF(const unsigned char* glyphDigest, const TDodidovHashKeyData& key, unsigned charCode, bool create);

    // For the tests and benchmarks.
    const ADFElementCache* SmallCache() const { return smallGlyphCache; }
    const ADFElementCache* LargeCache() const { return largeGlyphCache; }
    const ADFAlgnZoneDetector* ZoneDetector() const { return zoneDetector; }

    // The outline callback of the generator and the zone detector: `context`
    // is an OutlineContext; the returned path is its own (the caller frees
    // its command block). The path keeps the character's code even when a
    // form's glyph gives the outline.
    struct OutlineContext {
        CTextStyle* style = nullptr;
        uint32_t fontGlyph = 0;  // a form's glyph instead of the code's own
        ADFPath path;
    };
    static ADFPath* GetFontOutlinesCB(ADFSystem system, void* context, unsigned charCode);

private:
    VArovezu() = default;
    void LazyStart();

    CTextStyle* style = nullptr;
    unsigned char zoneStyleDigest[20] = {};
    bool styleChanged = false;
    bool forceCRT = false;
    ADFSystem system = 0;
    ADFAlgnZoneDetector* zoneDetector = nullptr;
    bool initialised = false;
    ADFElementCache* smallGlyphCache = nullptr;
    ADFElementCache* largeGlyphCache = nullptr;

};
