/*
 * Checks how colour definitions and nested colour lists are stored, read back, searched by index
 * and trimmed. Save writes an object into memory under a chosen document version, which reaches
 * the colour code through a callback; Load sets no version, so the record's own schema byte has to
 * tell the reader its layout. The list tests compare whole index spaces, in which a list's own
 * colours come first and those of its sets follow. Malformed records are given as hex text and
 * must end in a CArchiveException with a particular cause.
 */
#include "ColorManagement/ColorList.h"

#include "mivrel/Archive.h"
#include "mivrel/Exceptions.h"
#include "mivrel/File.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// %n yields the characters consumed, skipped blanks included, so adding it moves on to the next
// pair. Blanks are only for the eye: "0100 ffff" gives 01 00 ff ff. Parsing ends silently at the
// first thing that is not a hex digit.
Bytes ColorHex(const char* text)
{
    Bytes out;
    unsigned v;
    int n;
    while (std::sscanf(text, " %2x%n", &v, &n) == 1) {
        out.push_back(static_cast<uint8_t>(v));
        text += n;
    }
    return out;
}

std::string ColorToHex(const Bytes& b)
{
    std::string s;
    char buf[4];
    for (uint8_t v : b) {
        std::snprintf(buf, sizeof buf, "%02x ", v);
        s += buf;
    }
    return s;
}

int gVersion = -1;
int TestSaveAsVersion(const CArchive&)
{
    return gVersion;
}

// The callback is installed for one call and taken out again, so a later Load does not see it. The
// archive is closed before the buffer is copied, because it may hold unwritten bytes until then.
template <class T>
Bytes Save(T& object, int version)
{
    gVersion = version;
    ColorSetSaveAsVersionProc(&TestSaveAsVersion);
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        object.Serialize(ar);
        ar.Close();
    }
    ColorSetSaveAsVersionProc(nullptr);
    return Bytes(file.GetData(), file.GetData() + file.GetLength());
}

// CMemFile takes a writable pointer, hence the const_cast; a loading archive only reads. The file
// works on the caller's buffer, and a temporary from Save or ColorHex lives until the call is
// over.
template <class T>
void Load(T& object, const Bytes& bytes)
{
    CMemFile file(const_cast<uint8_t*>(bytes.data()), bytes.size());
    CArchive ar(&file, CArchive::load);
    object.Serialize(ar);
}

SRGB Rgb(uint32_t argb)
{
    SRGB c;
    c.all = argb;
    return c;
}

// Every definition of the index space as its colour, in index order.
std::vector<uint32_t> IndexSpace(CColorList& list)
{
    std::vector<uint32_t> out;
    for (int i = 0; i < list.GetCount(); ++i)
        out.push_back(list.FindColorAt(i)->fill.color.all);
    return out;
}

TEST(ColorDef, RecordsBySchema)
{
    CColorDef solid(Rgb(0xff102030), CHSL{1, 2, 3});
    // Version 8 writes schema 4. The colour goes out as red, green, blue, alpha, so 0xff102030
    // becomes 10 20 30 ff, and the hue, saturation and lightness words close the record, low byte
    // first.
    EXPECT_EQ(ColorToHex(Save(solid, 8)), ColorToHex(ColorHex("04 102030ff 00 00 0100 0200 0300")));

    SHAPE_FILL g{};
    g.style = SHAPE_FILL::fillRadialGradient;
    g.gradCount = 2;
    g.focalPoint = -2;
    g.gradFlags = 0x5;
    g.posArray[1] = 255;
    g.colorArray[0].all = 0xff0000ff;
    g.colorArray[1].all = 0x80ff0000;
    CColorDef grad(g);
    grad.SetMatrix(MATRIX{fixed1, 0, 0, fixed1, 20, 40});
    const Bytes v8 = Save(grad, 8);
    const Bytes v7 = Save(grad, 7);
    EXPECT_EQ(v8.size(), v7.size() + 8);   // focal point and flags from schema 4 on
    EXPECT_EQ(v7[0], 3);
    CColorDef back;
    Load(back, v8);
    EXPECT_TRUE(back == grad);
    EXPECT_EQ(back.fill.matrix.ty, 40);
    EXPECT_EQ(back.fill.focalPoint, -2);
    EXPECT_TRUE(back.IsTransparent());
    // A schema 3 record carries no focal point, so the reader has to end up with 0 and not the -2
    // of the saved object.
    CColorDef back7;
    Load(back7, v7);
    EXPECT_EQ(back7.fill.focalPoint, 0);
}

TEST(ColorDef, IsTransparent)
{
    struct Case {
        const char* name;
        uint8_t style;
        uint32_t color;
        int entries;
        uint32_t entryColour;
        bool transparent;
    };
    // A solid fill is transparent as soon as its alpha is below 255. In a gradient the entries in
    // use decide and the colour word does not count. Style 0x21 is opaque even with a clear colour
    // word, while style 0x40 goes by that word.
    const Case cases[] = {
        {"solid opaque", 0x00, 0xff102030, 0, 0, false},
        {"solid alpha 254", 0x00, 0xfe102030, 0, 0, true},
        {"gradient without entries", 0x10, 0x00000000, 0, 0, false},
        {"gradient, opaque entries, clear colour word", 0x12, 0x00000000, 2, 0xff00ff00, false},
        {"gradient, one clear entry", 0x10, 0xff000000, 2, 0x8000ff00, true},
        {"fancy fill with a clear colour word", 0x21, 0x00000000, 0, 0, false},
        {"bitmap fill with a clear colour word", 0x40, 0x00000000, 0, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CColorDef def;
        def.fill.style = c.style;
        def.fill.color = Rgb(c.color);
        def.fill.gradCount = static_cast<uint8_t>(c.entries);
        // Entry 0 stays opaque black and only entry 1 varies, so a transparent result shows that
        // one entry is enough.
        for (int k = 0; k < c.entries; ++k)
            def.fill.colorArray[k] = Rgb(k == 1 ? c.entryColour : 0xff000000);
        EXPECT_EQ(def.IsTransparent(), c.transparent);
    }
}

TEST(ColorDef, StoredHSLAbove256IsRecomputedAndNewerSchemasAreRefused)
{
    CColorDef def;
    // Each stored word is 0xffff, or 65535, so all three values have to be worked out from the
    // colour instead.
    Load(def, ColorHex("04 ff0000ff 00 00 ffff ffff ffff"));   // opaque red: red in the low byte
    EXPECT_EQ(def.hue, 0);
    EXPECT_EQ(def.saturation, 239) << "a chromatic colour stays below the top of the scale";
    EXPECT_EQ(def.lightness, 120);
    // The refusal is reported as endOfFile, even for the solid record, which is as long as the
    // readable one above.
    for (const char* hex : {"05 0000ffff 00 00 0000 0000 0000", "05 0000ffff 10 00"}) {
        CColorDef d;
        try {
            Load(d, ColorHex(hex));
            ADD_FAILURE() << hex;
        } catch (const CArchiveException& e) {
            EXPECT_EQ(e.m_cause, CArchiveException::endOfFile);
        }
    }
}

TEST(ColorList, IndexSpaceLookupsAndRemoval)
{
    CColorList list;
    list.AddColor(Rgb(0xff000001), CHSL{});
    CColorList set1;
    set1.AddColor(Rgb(0xff000002), CHSL{});
    set1.AddColor(Rgb(0xff000003), CHSL{});
    CColorList inner;
    inner.AddColor(Rgb(0xff000004), CHSL{});
    set1.AddColorList(&inner);
    list.AddColorList(&set1);
    EXPECT_EQ(list.GetCount(), 4);
    EXPECT_EQ(IndexSpace(list), (std::vector<uint32_t>{0xff000001, 0xff000002, 0xff000003, 0xff000004}));
    // The first colour of a set carries startsSet. A negative index is answered with the first
    // colour, an index past the end with null.
    EXPECT_EQ(list.FindColorAt(1)->startsSet, 1);
    EXPECT_EQ(list.FindColorAt(-5)->fill.color.all, 0xff000001u);
    EXPECT_EQ(list.FindColorAt(9), nullptr);
    short index = 0;
    SHAPE_FILL probe{};
    probe.color.all = 0xff000003;
    ASSERT_NE(list.FindColorAndIndex(&probe, index), nullptr);
    EXPECT_EQ(index, 2);
    probe.color.all = 0xff000004;   // sets of sets are not searched
    EXPECT_EQ(list.FindColorAndIndex(&probe, index), nullptr);
    EXPECT_EQ(index, -1);
    list.RemoveAtIndex(3);   // inside a set's own set: nothing
    EXPECT_EQ(list.GetCount(), 4);
    // The first removal shifts colour 3 from index 2 to index 1, so the same call takes it out
    // next. That leaves set1 without colours of its own, yet the colour of its inner set must stay
    // reachable.
    list.RemoveAtIndex(1);
    list.RemoveAtIndex(1);
    EXPECT_EQ(IndexSpace(list), (std::vector<uint32_t>{0xff000001, 0xff000004}));
}

TEST(ColorList, IndexCountsOnThroughSetsAndAnEmptiedSetIsDetached)
{
    CColorList list;
    for (uint32_t c : {0xff000001u, 0xff000002u, 0xff000003u})
        list.AddColor(Rgb(c), CHSL{});
    CColorList pair;
    pair.AddColor(Rgb(0xff000004), CHSL{});
    pair.AddColor(Rgb(0xff000005), CHSL{});
    CColorList single;
    single.AddColor(Rgb(0xff000006), CHSL{});
    list.AddColorList(&pair);
    list.AddColorList(&single);

    short index = 0;
    SHAPE_FILL probe{};
    // The list's own colours take 0 to 2 and the first set 3 and 4, so the hit is 3 + 1 = 4, not
    // the position within the set.
    probe.color.all = 0xff000005;
    ASSERT_NE(list.FindColorAndIndex(&probe, index), nullptr);
    EXPECT_EQ(index, 4);

    // Cleared first, so that the 1 checked below can only come from the removal.
    list.modified = 0;
    list.RemoveAtIndex(5);   // the only colour of the second set
    EXPECT_EQ(list.GetCount(), 5);
    EXPECT_EQ(list.sets.size(), 1u);
    EXPECT_EQ(list.modified, 1);
    list.RemoveAtIndex(5);   // beyond the last position
    EXPECT_EQ(IndexSpace(list), (std::vector<uint32_t>{0xff000001, 0xff000002, 0xff000003, 0xff000004, 0xff000005}));
}

TEST(ColorList, RoundTripsKeepSetsAndOldSchemaFlattensOneLevel)
{
    CColorList list;
    list.AddColor(Rgb(0xff000001), CHSL{});
    CColorList set;
    set.AddColor(Rgb(0xff000002), CHSL{});
    CColorList inner;
    inner.AddColor(Rgb(0xff000003), CHSL{});
    set.AddColorList(&inner);
    list.AddColorList(&set);

    CColorList back;
    Load(back, Save(list, 130));
    EXPECT_EQ(IndexSpace(back), IndexSpace(list));
    ASSERT_EQ(back.sets.size(), 1u);
    EXPECT_EQ(back.sets[0]->sets.size(), 1u);

    CColorList old;
    // Under version 9 the set's own colour moves up into the list, while colour 3, one level
    // deeper, is lost.
    Load(old, Save(list, 9));
    EXPECT_EQ(IndexSpace(old), (std::vector<uint32_t>{0xff000001, 0xff000002}));
    EXPECT_TRUE(old.sets.empty());
}

TEST(ColorList, MoreThan255SetsAreAllKept)
{
    CColorList list;
    for (uint32_t k = 0; k < 600; ++k) {
        // The set is destroyed at the end of each turn, so the list must keep the contents for
        // itself. A count cut to eight bits would give 600 - 512 = 88 sets.
        CColorList set;
        set.AddColor(Rgb(0xff000000 | k), CHSL{});
        list.AddColorList(&set);
    }
    CColorList back;
    Load(back, Save(list, 130));
    EXPECT_EQ(back.GetCount(), 600);
    EXPECT_EQ(IndexSpace(back), IndexSpace(list));
}

TEST(ColorList, HostileRecords)
{
    struct Case { const char* name; Bytes bytes; int cause; };
    // A list whose element is not a colour definition, a newer list schema,
    // a definition named twice, and sets nested without end.
    Bytes deep;
    // Each level announces one more set, and the bytes end after 400 levels. As tooDeep is
    // expected and not endOfFile, the nesting limit has to act before the data runs out.
    for (int k = 0; k < 400; ++k) {
        const Bytes level = ColorHex("0000 01 01");
        deep.insert(deep.end(), level.begin(), level.end());
    }
    const Case cases[] = {
        {"not a colour", ColorHex("0100 ffff 0000 0c00 313043436f6c6f724c697374 0000 00"), CArchiveException::badClass},
        {"newer schema", ColorHex("0000 02"), CArchiveException::endOfFile},
        {"named twice", ColorHex("0200 ffff 0000 0a00 3943436f6c6f72446566 04 000000ff 00 00 0000 0000 0000 0200 00"),
         CArchiveException::badIndex},
        {"too deep", deep, CArchiveException::tooDeep},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CColorList list;
        try {
            Load(list, c.bytes);
            ADD_FAILURE();
        } catch (const CArchiveException& e) {
            EXPECT_EQ(e.m_cause, c.cause);
        }
    }
}

TEST(ColorList, DefaultListsAndHueOrder)
{
    CColorList* d = CColorList::DefaultColorList();
    // The index sums below read the 252 colours as 12 rows of 21: 21 * 6 + 1 = 127 is the second
    // colour of the seventh row, and 21 * 11 + 20 = 251 is the last one.
    ASSERT_EQ(d->GetCount(), 252);
    EXPECT_EQ(d->FindColorAt(1)->fill.color.all, 0xff000000u);
    EXPECT_EQ(d->FindColorAt(21 * 6 + 1)->fill.color.all, 0xffff0000u);
    EXPECT_EQ(d->FindColorAt(21 * 11 + 20)->fill.color.all, 0xffffff00u | 0xffu);
    struct Entry {
        int index;
        uint32_t argb;
    };
    const Entry entries[] = {{0, 0xff000000}, {1, 0xff000000}, {2, 0xff000000}, {3, 0xff000000},
                             {4, 0xff003300}, {22, 0xff333333}, {148, 0xff00ff00}, {251, 0xffffffff}};
    for (const Entry& e : entries) {
        SCOPED_TRACE(e.index);
        EXPECT_EQ(d->FindColorAt(e.index)->fill.color.all, e.argb);
    }
    ASSERT_EQ(CColorList::DefaultSpecialFillList()->GetCount(), 7);
    const SHAPE_FILL& sixth = CColorList::DefaultSpecialFillList()->FindColorAt(5)->fill;
    ASSERT_EQ(sixth.gradCount, 6);
    const uint8_t ratios[6] = {0, 96, 122, 128, 170, 255};
    for (int k = 0; k < 6; ++k)
        EXPECT_EQ(sixth.posArray[k], ratios[k]);
    // CompareHue takes pointers and answers with a sign, like a sort callback. Colours without a
    // hue come after the chromatic ones, grey before white.
    SRGB red = Rgb(0xffff0000), green = Rgb(0xff00ff00), grey = Rgb(0xff808080), white = Rgb(0xffffffff);
    EXPECT_LT(CompareHue(&red, &green), 0);
    EXPECT_LT(CompareHue(&green, &grey), 0);
    EXPECT_LT(CompareHue(&grey, &white), 0);
    EXPECT_GT(CompareHue(&white, &red), 0);
}

} // namespace
