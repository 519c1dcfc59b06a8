// The hue order of colours and the sort of a document's swatches.
#include "ColorManagement/ColorList.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

SRGB HueRgb(uint32_t argb)
{
    SRGB c;
    c.all = argb;
    return c;
}

int Sign(int v)
{
    return (v > 0) - (v < 0);
}

TEST(HueOrder, CompareHue)
{
    struct Case {
        uint32_t a, b;
        int sign;
    };
    const Case cases[] = {
        {0xffff0000, 0xff00ff00, -1},   // hue 0 before 80
        {0xff00ff00, 0xffff0000, 1},
        {0xff808080, 0xff0000ff, 1},    // greys after every chromatic colour
        {0xff808080, 0xffff8000, 1},
        {0xff0000ff, 0xff808080, -1},
        {0xff000000, 0xffffffff, -1},   // greys from black to white
        {0xffffffff, 0xff808080, 1},
        {0xff800000, 0xffff0000, -1},   // one hue: dark before light
        {0xffffff00, 0xffff0000, 1},    // yellow 40 after red 0
        {0xffff00ff, 0xff0000ff, 1},    // magenta 200 after blue 160
        {0x00ff0000, 0xffff0000, 0},    // alpha is not looked at
        {0xff336699, 0xff336699, 0},
        {0xff808080, 0xff808080, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.a << " vs " << c.b);
        SRGB a = HueRgb(c.a), b = HueRgb(c.b);
        EXPECT_EQ(Sign(CompareHue(&a, &b)), c.sign);
    }
}

// Documents are only handed through; the test maps one marker address to
// its swatch list.
int gSortDocMarker;
CColorList* gSortSwatches = nullptr;

CSketchDoc* SortDoc()
{
    return reinterpret_cast<CSketchDoc*>(&gSortDocMarker);
}

CColorList* SortSwatchList(CSketchDoc* doc)
{
    return doc == SortDoc() ? gSortSwatches : nullptr;
}

struct SortSwatchInstall {
    explicit SortSwatchInstall(CColorList* list)
    {
        gSortSwatches = list;
        ColorSetSwatchListProc(&SortSwatchList);
    }
    ~SortSwatchInstall()
    {
        ColorSetSwatchListProc(nullptr);
        gSortSwatches = nullptr;
    }
};

// Definitions are told apart by a tag kept in their hue, which the sort
// does not look at (it sorts by the colour word).
struct Swatch {
    uint32_t argb;
    uint16_t tag;
};

void SortFill(CColorList& list, const std::vector<Swatch>& swatches)
{
    for (const Swatch& s : swatches)
        list.AddColor(HueRgb(s.argb), CHSL{s.tag, 0, 0});
}

std::vector<uint16_t> SortTags(const CColorList& list)
{
    std::vector<uint16_t> tags;
    for (int i = 0; i < list.GetOwnCount(); ++i)
        tags.push_back(list.OwnAt(i)->hue);
    return tags;
}

TEST(SwatchSort, SelectionSortByHueOfTheColourWord)
{
    struct Case {
        const char* name;
        std::vector<Swatch> in;
        std::vector<uint16_t> out;
    };
    const Case cases[] = {
        {"white, blue, grey, red",
         {{0xffffffff, 1}, {0xff0000ff, 2}, {0xff808080, 3}, {0xffff0000, 4}},
         {4, 2, 3, 1}},
        {"already in order", {{0xffff0000, 1}, {0xff00ff00, 2}, {0xff000000, 3}}, {1, 2, 3}},
        // The first of equal colours is the minimum, and an exchange may
        // carry one of two equal colours past the other.
        {"equal colours", {{0xff00ff00, 1}, {0xff00ff00, 2}, {0xffff0000, 3}}, {3, 2, 1}},
        {"equal colours after a smaller one", {{0xff00ff00, 1}, {0xffff0000, 2}, {0xffff0000, 3}}, {2, 3, 1}},
        {"one", {{0xff123456, 1}}, {1}},
        {"none", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CColorList list;
        SortFill(list, c.in);
        SortSwatchInstall install(&list);
        SortColorSwatch(SortDoc(), 0);
        EXPECT_EQ(SortTags(list), c.out);
    }
}

TEST(SwatchSort, AttachedSetsKeepTheirOrder)
{
    CColorList set;
    SortFill(set, {{0xffffffff, 11}, {0xff0000ff, 12}});
    CColorList list;
    SortFill(list, {{0xffffffff, 1}, {0xffff0000, 2}});
    list.AddColorList(&set);
    SortSwatchInstall install(&list);
    SortColorSwatch(SortDoc(), 0);
    EXPECT_EQ(SortTags(list), (std::vector<uint16_t>{2, 1}));
    ASSERT_EQ(list.sets.size(), 1u);
    EXPECT_EQ(SortTags(*list.sets[0]), (std::vector<uint16_t>{11, 12}));
    EXPECT_EQ(list.GetCount(), 4);
}

TEST(SwatchSort, NothingWithoutADocumentOrItsList)
{
    CColorList list;
    SortFill(list, {{0xffffffff, 1}, {0xffff0000, 2}});
    SortColorSwatch(SortDoc(), 0);   // no swatch list installed
    EXPECT_EQ(SortTags(list), (std::vector<uint16_t>{1, 2}));
    SortSwatchInstall install(&list);
    SortColorSwatch(nullptr, 0);
    EXPECT_EQ(SortTags(list), (std::vector<uint16_t>{1, 2}));
    int other = 0;
    SortColorSwatch(reinterpret_cast<CSketchDoc*>(&other), 0);   // a document without swatches
    EXPECT_EQ(SortTags(list), (std::vector<uint16_t>{1, 2}));
}

TEST(SwatchSort, AReorderedListCountsAsChanged)
{
    // A list that only the sort changed must still be written with the
    // document, or the new order would be lost.
    struct Case {
        const char* name;
        std::vector<Swatch> in;
        uint8_t modified;
    };
    const Case cases[] = {
        {"reordered", {{0xffffffff, 1}, {0xffff0000, 2}}, 1},
        {"already in order", {{0xffff0000, 1}, {0xffffffff, 2}}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CColorList list;
        SortFill(list, c.in);
        list.modified = 0;
        SortSwatchInstall install(&list);
        SortColorSwatch(SortDoc(), 0);
        EXPECT_EQ(list.modified, c.modified);
    }
}

} // namespace
