// Selection highlight colours and the archive form of colours.
//
// SRGB keeps blue in its lowest byte, then green, red and alpha (0xAARRGGBB).
// In archives a colour is one 32-bit word with red in its lowest byte, then
// green, blue and alpha, so red and blue change places in both directions.
#pragma once

#include <cstdint>

#include "playerengine/Geometry.h"

class CArchive;

namespace SketchUtilities {
void SerializeColor(CArchive& ar, SRGB& colour);
void SerializedDWORDToSRGB(unsigned int word, SRGB& colour);
}  // namespace SketchUtilities

// Where the highlight colours are kept between sessions (the preferences,
// installed at start-up). Without one, nothing is read or written.
class HiliteProfileStore {
public:
    virtual ~HiliteProfileStore() = default;
    virtual int GetProfileInt(const char* section, const char* key, int defaultValue) = 0;
    virtual void WriteProfileInt(const char* section, const char* key, int value) = 0;
};

// Process-wide selection highlight state. Object kinds: 0 default,
// 1 drawing object, 2 group, 3 primitive, 4 symbol instance.
class CDrawSelectionBits {
public:
    static SRGB s_DefaultHiliteColor;
    static SRGB s_DrawingObjectHiliteColor;
    static SRGB s_GroupHiliteColor;
    static SRGB s_PrimitiveHiliteColor;
    static SRGB s_SymbolHiliteColor;
    static bool s_UseDefaultHiliteColor;  // true: colours by kind; false: the layer's colour
    static int s_objectType;
    static SRGB s_currentLayerColor;

    // The layer colour while the flag is clear, else the colour of s_objectType.
    static SRGB GetDefaultHiliteColor();

    // Store the colour and write the profile.
    static void SetDefaultHiliteColor(const SRGB& colour);
    static void SetDrawingObjectHiliteColor(const SRGB& colour);
    static void SetGroupHiliteColor(const SRGB& colour);
    static void SetPrimitiveHiliteColor(const SRGB& colour);
    static void SetSymbolHiliteColor(const SRGB& colour);

    // Section "Application": "<name>R", "<name>G", "<name>B" for each colour,
    // and "Hilite ColorUse Default" for the flag.
    static void ReadProfile();
    static void WriteProfile();

    static void SetProfileStore(HiliteProfileStore* store);  // not owned
};
