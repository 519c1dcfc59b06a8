/*
 * Checks the stored byte order of colours and the choice of the highlight colour. The first test
 * writes a colour through an archive into memory and reads it back. The second works on the static
 * members of CDrawSelectionBits, so its steps build on each other: built-in colours by kind, then
 * the layer colour, then values that pass through a profile store.
 */
#include "Utility/Colors.h"
#include "Utility/CSMemFile.h"

#include "mivrel/Archive.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>

namespace {

TEST(SerializeColor, RedAndBlueChangePlaces)
{
    SRGB c;
    c.all = 0x80112233;  // alpha 0x80, red 0x11, green 0x22, blue 0x33
    CSMemFile file;
    {
        // The archive is closed and gone before the file's length and bytes are read, so nothing
        // is left in its buffer.
        CArchive ar(&file, CArchive::store);
        SketchUtilities::SerializeColor(ar, c);
        ar.Close();
    }
    ASSERT_EQ(file.GetLength(), 4u);
    const uint8_t expected[] = {0x11, 0x22, 0x33, 0x80};  // red, green, blue, alpha
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(file.GetBuffer()[i], expected[i]) << i;
    file.SeekToBegin();
    SRGB back;
    back.all = 0;
    {
        CArchive ar(&file, CArchive::load, 4096, nullptr);
        SketchUtilities::SerializeColor(ar, back);
    }
    EXPECT_EQ(back.all, c.all);
    SRGB w;
    // The same four bytes read as a little-endian number give 0x80332211; swapping red and blue
    // leads back to 0x80112233.
    SketchUtilities::SerializedDWORDToSRGB(0x80332211u, w);
    EXPECT_EQ(w.all, 0x80112233u);
    // Detach hands the block to the caller, who releases it with free, and leaves the file empty.
    uint8_t* block = file.Detach();
    EXPECT_NE(block, nullptr);
    EXPECT_EQ(file.GetLength(), 0u);
    std::free(block);
}

// Keeps the values under "section/key" and answers the caller's default for a key that was never
// written.
class MapStore : public HiliteProfileStore {
public:
    std::map<std::string, int> values;
    int GetProfileInt(const char* section, const char* key, int def) override
    {
        auto it = values.find(std::string(section) + "/" + key);
        return it == values.end() ? def : it->second;
    }
    void WriteProfileInt(const char* section, const char* key, int value) override
    {
        values[std::string(section) + "/" + key] = value;
    }
};

TEST(CDrawSelectionBits, ColourByKindAndProfile)
{
    CDrawSelectionBits::s_UseDefaultHiliteColor = true;
    const struct {
        int kind;
        uint8_t r, g, b;
    } defaults[] = {{0, 0, 102, 255}, {1, 96, 92, 168}, {2, 28, 187, 180}, {3, 168, 99, 168}, {4, 0, 168, 255}};
    for (const auto& d : defaults) {
        SCOPED_TRACE(d.kind);
        CDrawSelectionBits::s_objectType = d.kind;
        SRGB c = CDrawSelectionBits::GetDefaultHiliteColor();
        EXPECT_EQ(c.rgb.red, d.r);
        EXPECT_EQ(c.rgb.green, d.g);
        EXPECT_EQ(c.rgb.blue, d.b);
    }
    // With the default switched off the current layer's colour is used, although the object type
    // is still 4 from the loop.
    CDrawSelectionBits::s_UseDefaultHiliteColor = false;
    CDrawSelectionBits::s_currentLayerColor.all = 0xFF010203;
    EXPECT_EQ(CDrawSelectionBits::GetDefaultHiliteColor().all, 0xFF010203u);

    MapStore store;
    CDrawSelectionBits::SetProfileStore(&store);
    SRGB green;
    green.all = 0xFF00FF00;
    // Setting the colour writes its channels and the use-default flag to the store at once.
    CDrawSelectionBits::SetGroupHiliteColor(green);
    EXPECT_EQ(store.values["Application/Hilite Group ColorG"], 255);
    EXPECT_EQ(store.values["Application/Hilite Group ColorR"], 0);
    EXPECT_EQ(store.values["Application/Hilite ColorUse Default"], 0);
    store.values["Application/Hilite Symbol ColorR"] = 7;
    // The flag is false in memory at this point, so a true value afterwards can only come from
    // ReadProfile. Alpha reads as 255 though no alpha was stored for this colour.
    store.values["Application/Hilite ColorUse Default"] = 1;
    CDrawSelectionBits::ReadProfile();
    EXPECT_EQ(CDrawSelectionBits::s_SymbolHiliteColor.rgb.red, 7);
    EXPECT_EQ(CDrawSelectionBits::s_SymbolHiliteColor.rgb.alpha, 255);
    EXPECT_TRUE(CDrawSelectionBits::s_UseDefaultHiliteColor);
    // The store is a local object and must be unregistered before it goes away.
    CDrawSelectionBits::SetProfileStore(nullptr);
}

}  // namespace
