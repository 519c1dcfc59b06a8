/*
 * Holds the selection highlight colours as process-wide state, keeps them in a profile store and
 * converts colours to and from their archive word. SetProfileStore must come before ReadProfile
 * for stored values to arrive, since both profile methods do nothing without a store. Each colour
 * setter changes its static and then writes the whole profile. Entries ties every stored name to
 * its static and fallback, so reading and writing walk the same table.
 */
#include "Utility/Colors.h"

#include "mivrel/Archive.h"

#include <string>

namespace {

SRGB MakeColour(uint8_t r, uint8_t g, uint8_t b)
{
    SRGB c;
    c.rgb.red = r;
    c.rgb.green = g;
    c.rgb.blue = b;
    c.rgb.alpha = 255;
    return c;
}

HiliteProfileStore* g_store = nullptr;

// One stored colour: the key prefix, the static it is kept in and the value used when the store
// has no entry.
struct Entry {
    const char* name;
    SRGB* colour;
    SRGB fallback;
};

// The table is built on the first call. Its fallbacks repeat the initial values of the statics
// below, so the two must be changed together.
Entry* Entries()
{
    static Entry entries[] = {
        {"Hilite Color", &CDrawSelectionBits::s_DefaultHiliteColor, MakeColour(0, 102, 255)},
        {"Hilite Drawing Object Color", &CDrawSelectionBits::s_DrawingObjectHiliteColor, MakeColour(96, 92, 168)},
        {"Hilite Group Color", &CDrawSelectionBits::s_GroupHiliteColor, MakeColour(28, 187, 180)},
        {"Hilite Primitive Color", &CDrawSelectionBits::s_PrimitiveHiliteColor, MakeColour(168, 99, 168)},
        {"Hilite Symbol Color", &CDrawSelectionBits::s_SymbolHiliteColor, MakeColour(0, 168, 255)},
    };
    return entries;
}

// Must match the number of rows in Entries, because the loops get only a pointer and cannot see
// the array's size.
constexpr int kEntryCount = 5;
const char kSection[] = "Application";

}  // namespace

namespace SketchUtilities {

void SerializeColor(CArchive& ar, SRGB& colour)
{
    if (ar.IsStoring()) {
        // Red 0, green 102, blue 255 and alpha 255 give 0xFFFF6600. The casts to uint32_t come
        // before the shifts so that alpha shifted by 24 does not overflow a signed int.
        uint32_t word = (uint32_t(colour.rgb.alpha) << 24) | (uint32_t(colour.rgb.blue) << 16) |
                        (uint32_t(colour.rgb.green) << 8) | colour.rgb.red;
        ar << word;
    } else {
        uint32_t word;
        ar >> word;
        SerializedDWORDToSRGB(word, colour);
    }
}

// Exact reverse of the packing in SerializeColor; each cast to uint8_t keeps only the lowest byte
// of the shifted word.
void SerializedDWORDToSRGB(unsigned int word, SRGB& colour)
{
    colour.rgb.red = uint8_t(word);
    colour.rgb.green = uint8_t(word >> 8);
    colour.rgb.blue = uint8_t(word >> 16);
    colour.rgb.alpha = uint8_t(word >> 24);
}

}  // namespace SketchUtilities

SRGB CDrawSelectionBits::s_DefaultHiliteColor = MakeColour(0, 102, 255);
SRGB CDrawSelectionBits::s_DrawingObjectHiliteColor = MakeColour(96, 92, 168);
SRGB CDrawSelectionBits::s_GroupHiliteColor = MakeColour(28, 187, 180);
SRGB CDrawSelectionBits::s_PrimitiveHiliteColor = MakeColour(168, 99, 168);
SRGB CDrawSelectionBits::s_SymbolHiliteColor = MakeColour(0, 168, 255);
bool CDrawSelectionBits::s_UseDefaultHiliteColor = true;
int CDrawSelectionBits::s_objectType = 0;
SRGB CDrawSelectionBits::s_currentLayerColor = MakeColour(0, 0, 0);

// The kind matters only while the flag is set; a kind outside 1 to 4 gets the default colour.
SRGB CDrawSelectionBits::GetDefaultHiliteColor()
{
    if (!s_UseDefaultHiliteColor)
        return s_currentLayerColor;
    switch (s_objectType) {
    case 1: return s_DrawingObjectHiliteColor;
    case 2: return s_GroupHiliteColor;
    case 3: return s_PrimitiveHiliteColor;
    case 4: return s_SymbolHiliteColor;
    default: return s_DefaultHiliteColor;
    }
}

void CDrawSelectionBits::SetDefaultHiliteColor(const SRGB& colour)
{
    s_DefaultHiliteColor = colour;
    WriteProfile();
}

void CDrawSelectionBits::SetDrawingObjectHiliteColor(const SRGB& colour)
{
    s_DrawingObjectHiliteColor = colour;
    WriteProfile();
}

void CDrawSelectionBits::SetGroupHiliteColor(const SRGB& colour)
{
    s_GroupHiliteColor = colour;
    WriteProfile();
}

void CDrawSelectionBits::SetPrimitiveHiliteColor(const SRGB& colour)
{
    s_PrimitiveHiliteColor = colour;
    WriteProfile();
}

void CDrawSelectionBits::SetSymbolHiliteColor(const SRGB& colour)
{
    s_SymbolHiliteColor = colour;
    WriteProfile();
}

void CDrawSelectionBits::ReadProfile()
{
    if (!g_store)
        return;
    Entry* entries = Entries();
    for (int i = 0; i < kEntryCount; ++i) {
        std::string n = entries[i].name;
        const SRGB& d = entries[i].fallback;
        SRGB c;
        // The current colour is passed over in favour of the fallback when a key is absent, so
        // reading also resets colours that were never stored.
        c.rgb.red = uint8_t(g_store->GetProfileInt(kSection, (n + "R").c_str(), d.rgb.red));
        c.rgb.green = uint8_t(g_store->GetProfileInt(kSection, (n + "G").c_str(), d.rgb.green));
        c.rgb.blue = uint8_t(g_store->GetProfileInt(kSection, (n + "B").c_str(), d.rgb.blue));
        // Alpha is not part of the profile, so a colour that was read is opaque.
        c.rgb.alpha = 255;
        *entries[i].colour = c;
    }
    // Unlike the colours, the flag falls back to its current value when nothing is stored.
    s_UseDefaultHiliteColor =
        g_store->GetProfileInt(kSection, "Hilite ColorUse Default", s_UseDefaultHiliteColor ? 1 : 0) != 0;
}

void CDrawSelectionBits::WriteProfile()
{
    if (!g_store)
        return;
    Entry* entries = Entries();
    for (int i = 0; i < kEntryCount; ++i) {
        std::string n = entries[i].name;
        const SRGB& c = *entries[i].colour;
        g_store->WriteProfileInt(kSection, (n + "R").c_str(), c.rgb.red);
        g_store->WriteProfileInt(kSection, (n + "G").c_str(), c.rgb.green);
        g_store->WriteProfileInt(kSection, (n + "B").c_str(), c.rgb.blue);
    }
    // The setters reach this too, so storing any colour also stores the flag as it stands.
    g_store->WriteProfileInt(kSection, "Hilite ColorUse Default", s_UseDefaultHiliteColor ? 1 : 0);
}

void CDrawSelectionBits::SetProfileStore(HiliteProfileStore* store)
{
    g_store = store;
}
