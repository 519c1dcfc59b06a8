// The anti-aliasing settings of a text run and what the rest of the program
// derives from them: the cut-off distances that turn a glyph's signed
// distance into coverage, from a table of tuned values by family, size, text
// colour and display, and the thickness class of a font.
//
// Distances and cut-offs are in pixels of the glyph's em at the rendering
// size (negative outside the glyph). Sizes are in points unless a name says
// twips.
#pragma once

#include <cstdint>

class CArchive;
class CTextStyle;

// The rendering attributes of one glyph rendering (four bytes each).
struct ADFRenderAttrs {
    float x = 0;
    float y = 0;
    float pointSize = 0;
    int32_t dpi = 72;
    float scaleX = 1;
    float scaleY = 1;
    float pivotX = 0;
    float pivotY = 0;
    float rotation = 0;
    // 0 standard display; 1 and 2 horizontal sub-pixel stripes, 3 and 4 vertical ones.
    int32_t pixelLayout = 0;
    // 0 none, 1 whole pixels, 2 sub-pixels.
    int32_t gridFitType = 0;
    float insideCutoff = 0;
    float outsideCutoff = 0;
    float coefficient = 1;
};

class VArovezuParms {
public:
    // 0: the distance-field renderer is not used; 1: used with the table
    // cut-offs; 2: used with the custom thickness and sharpness applied to them.
    uint8_t mode = 1;
    float thickness = 0;
    float sharpness = 0;

    VArovezuParms() = default;
    VArovezuParms(uint8_t mode_, float thickness_, float sharpness_)
        : mode(mode_), thickness(thickness_), sharpness(sharpness_)
    {
    }

    // Equal modes and floats that compare equal (a NaN never does).
    bool operator==(const VArovezuParms& other) const;
    bool operator!=(const VArovezuParms& other) const { return !(*this == other); }

    // From the "TextFontPanel" preferences "Anti-Aliasing Mode" (default 1),
    // "Anti-Aliasing Thickness" and "Anti-Aliasing Sharpness" (default 0).
    void SetDefault();

    // Schema byte, mode, thickness, sharpness (10 bytes). Version 1 records
    // hold three more floats after the mode, which are skipped; a schema
    // newer than 2 raises the archive exception of cause 3.
    void Serialize(CArchive& ar);

    // The table cut-offs of a style at a size (points); of the attributes
    // only the pixel layout is read.
    static void GetInterpolatedDefaults(const ADFRenderAttrs& attrs, const CTextStyle* style, float size,
                                        float& inside, float& outside, float& coefficient);
    // The cut-offs that custom settings give a style at its own size.
    static void CalcInsideOutside(const CTextStyle* style, float thickness, float sharpness, float& inside,
                                  float& outside);
    // Shifts table cut-offs by custom settings at the effective size S:
    // inside - (s/2 + t) S and outside + (s/2 - t) S with s and t the
    // sharpness and thickness in ten-thousandths.
    static void ApplyCustomCutoffs(float thickness, float sharpness, float size, float& inside, float& outside);
};

// The colour class of text: 0 dark, 1 light.
enum TCSMEntryColor : int32_t { kCSMDark = 0, kCSMLight = 1 };

// One row of the table of tuned cut-offs.
struct CSMEntry {
    int32_t pixelMode;  // 0 standard display, 1 LCD
    TCSMEntryColor color;
    const char16_t* fontNames[4];  // unused slots are empty
    uint8_t italic;
    int32_t pointSize;
    float outsideCutoff;
    float insideCutoff;
    float coefficient;
};

// The 240 rows: standard display dark text, LCD dark text, standard light
// text, LCD light text (LCD rows repeat the standard values).
const CSMEntry* GetCSMTable();
constexpr long kCSMTableSize = 240;

// The colour class of a style's colour (luminance above 0.78 is light).
TCSMEntryColor ColorClassOfStyle(const CTextStyle* style);

// The table search: `lower` the row of the largest tuned size not above
// `size`, `upper` the row of the smallest tuned size above it (either none).
void FindCSMEntries(const CSMEntry* table, long count, const ADFRenderAttrs& attrs, const char16_t* fontName,
                    bool italic, TCSMEntryColor color, float size, const CSMEntry*& lower, const CSMEntry*& upper);
