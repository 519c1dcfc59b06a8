// Swatch files: the colour table's entries and padding, the GIF palette,
// the own colour-set file written and read back, and damaged files, which
// change nothing of the document.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "AppFramework/SketchDoc.h"
#include "AppFramework/SketchDocSwatches.h"
#include "ColorManagement/ColorList.h"
#include "ColorManagement/manager/SwatchFiles.h"
#include "Stage/tests/StageFixture.h"

namespace fs = std::filesystem;

namespace {

// The directory name holds only the process id, so two Folder objects alive at once would share
// one directory, and the first to be destroyed would remove the other's files. Each test therefore
// keeps a single one.
struct Folder {
    fs::path path = fs::temp_directory_path() / ("kesto-swatchfiles-" + std::to_string(::getpid()));
    Folder() { fs::create_directories(path); }
    ~Folder() { fs::remove_all(path); }
    CString Write(const char* name, const std::vector<uint8_t>& bytes) const
    {
        // The stream is a temporary, closed at the end of this statement, so the bytes are on disk
        // before the path is handed to an importer. Opening also truncates, which lets a loop
        // write the same name again with shorter content.
        std::ofstream(path / name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                           static_cast<std::streamsize>(bytes.size()));
        return CString::FromUtf8((path / name).string());
    }
};

// Takes the packed value with alpha in the top byte, then red, green and blue: 0xFF112233 is
// opaque with red 0x11, green 0x22 and blue 0x33.
SRGB Rgb(uint32_t value)
{
    SRGB c;
    c.all = value;
    return c;
}

// Walks only the list's own entries, not those held in its sets, and keeps their order, so
// comparing two results checks order as well as content. For a gradient entry it would read the
// plain colour field, not the ramp.
std::vector<uint32_t> Colours(const CColorList& list)
{
    std::vector<uint32_t> out;
    for (int i = 0; i < list.GetOwnCount(); ++i)
        out.push_back(list.OwnAt(i)->GetShapeFill()->color.all);
    return out;
}

// Builds a ramp whose entries can be told apart: entry k sits at firstRatio + k and is the opaque
// grey with k in each channel. Gradient(3, 10) has positions 10, 11, 12 and greys 0x00, 0x01,
// 0x02. Positions are one byte, so firstRatio + entries - 1 must stay within 255.
SHAPE_FILL Gradient(int entries, uint8_t firstRatio)
{
    SHAPE_FILL fill{};
    fill.style = SHAPE_FILL::fillLinearGradient;
    fill.matrix = MATRIX{0x10000, 0, 0, 0x10000, 0, 0};
    fill.gradCount = static_cast<uint8_t>(entries);
    for (int k = 0; k < entries; ++k) {
        fill.posArray[k] = static_cast<uint8_t>(firstRatio + k);
        fill.colorArray[k].all = 0xFF000000u | static_cast<uint32_t>(k * 0x10101);
    }
    return fill;
}

} // namespace

TEST(SwatchColorTable, EveryCompleteTripleOfAtMost772Bytes)
{
    // An empty table is an error, while one or two bytes are read successfully and give no colour.
    // At the upper end 772 bytes hold 257 triples and one spare byte, and 900 bytes give the same
    // 257 because nothing past byte 772 counts.
    struct Case {
        size_t bytes;
        bool read;
        size_t colours;
    } const cases[] = {{0, false, 0}, {1, true, 0}, {2, true, 0}, {3, true, 1}, {772, true, 257}, {900, true, 257}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        std::vector<uint8_t> data(c.bytes);
        // Each byte holds its own offset modulo 256, so a colour shows which bytes it was read
        // from.
        for (size_t i = 0; i < data.size(); ++i)
            data[i] = static_cast<uint8_t>(i);
        std::vector<uint32_t> colours;
        std::string error;
        EXPECT_EQ(swatchfiles::ReadColorTable(data.data(), data.size(), colours, error), c.read);
        ASSERT_EQ(colours.size(), c.colours);
        // Entry 256 starts at byte 256 * 3 = 768, and the offsets 768, 769 and 770 wrap to 0, 1
        // and 2, so the expected colour is 0xFF000102.
        if (c.colours == 257)
            EXPECT_EQ(colours.back(), 0xFF000000u | 768u % 256 << 16 | 769u % 256 << 8 | 770u % 256)
                << "the last entry is bytes 768 to 770";
    }
}

TEST(SwatchColorTable, TwoHundredFiftySixColoursAre768BytesAndReadBack)
{
    CColorList list;
    // The colours are opaque because a triple has no room for alpha and the reader supplies 0xFF.
    // Red and blue are equal in each of them, so an exchange of the two would go unseen here; the
    // single colour 0x10, 0x20, 0x30 below catches it.
    for (uint32_t k = 0; k < 256; ++k)
        list.AddColor(Rgb(0xFF000000u | k << 16 | (255 - k) << 8 | k), CHSL{});
    const std::vector<uint8_t> bytes = swatchfiles::ColorTableBytes(&list);
    ASSERT_EQ(bytes.size(), 768u);
    std::vector<uint32_t> back;
    std::string error;
    ASSERT_TRUE(swatchfiles::ReadColorTable(bytes.data(), bytes.size(), back, error));
    EXPECT_EQ(back, Colours(list));

    CColorList few;
    few.AddColor(Rgb(0xFF102030), CHSL{});
    const std::vector<uint8_t> padded = swatchfiles::ColorTableBytes(&few);
    ASSERT_EQ(padded.size(), 768u) << "padded with black to 256 entries";
    EXPECT_EQ(std::vector<uint8_t>(padded.begin(), padded.begin() + 4), (std::vector<uint8_t>{0x10, 0x20, 0x30, 0}));
}

TEST(SwatchColorTable, ImportedIntoTheDocumentMergedOrReplacing)
{
    Folder folder;
    stagetest::StageDocument d;
    CSketchDocSwatches& swatches = SwatchesOf(d.doc);
    if (!swatches.GetColorList())
        swatches.SetColorList(new CColorList);
    CColorList* solid = swatches.GetColorList();
    solid->AddColor(Rgb(0xFF010203), CHSL{});
    // Adding the colour may have marked the list, so the mark is cleared; the 1 expected after the
    // import can then only come from the import.
    solid->modified = 0;
    const int count = solid->GetCount();

    // Colours all present: nothing added, the list marked changed.
    CColorSetImporterACT merge;
    merge.m_document = &d.doc;
    // Both triples are 0xFF010203, the colour just added. Merging has to work on the existing
    // list, hence the check that the pointer is unchanged as well as the count.
    merge.m_path = folder.Write("present.act", {1, 2, 3, 1, 2, 3});
    ASSERT_TRUE(merge.Import());
    EXPECT_EQ(swatches.GetColorList(), solid);
    EXPECT_EQ(solid->GetCount(), count);
    EXPECT_EQ(solid->modified, 1);

    // An empty file: false, nothing changes.
    CColorSetImporterACT empty;
    empty.m_document = &d.doc;
    // Replacing is the harder case for a failed read: the old list may be given up only once the
    // new file has been read.
    empty.m_replace = true;
    empty.m_path = folder.Write("empty.act", {});
    EXPECT_FALSE(empty.Import());
    EXPECT_FALSE(empty.Error().empty());
    EXPECT_EQ(swatches.GetColorList(), solid);

    // Two bytes replacing: read, and the list is empty.
    CColorSetImporterACT two;
    two.m_document = &d.doc;
    two.m_replace = true;
    two.m_path = folder.Write("two.act", {9, 9});
    ASSERT_TRUE(two.Import());
    // The list is fetched again, since solid was taken before the replacement and need not be the
    // document's list any more.
    ASSERT_TRUE(swatches.GetColorList());
    EXPECT_EQ(swatches.GetColorList()->GetCount(), 0);
}

TEST(SwatchGifPalette, TheGlobalTableOrNothing)
{
    // Builds the smallest file the reader needs: signature, a version of exactly three characters,
    // the seven-byte screen descriptor for a 1 by 1 image, the table and the trailer byte 0x3B.
    // The top bit of packed announces a global table and its low three bits n give 2^(n+1)
    // entries. So 0x80 means two colours in 6 bytes, and 0x81 means four in 12, of which the short
    // case supplies 3 and the trailer.
    auto gif = [](const char* version, uint8_t packed, std::vector<uint8_t> table) {
        std::vector<uint8_t> bytes{'G', 'I', 'F'};
        bytes.insert(bytes.end(), version, version + 3);
        const std::vector<uint8_t> screen{1, 0, 1, 0, packed, 0, 0};
        bytes.insert(bytes.end(), screen.begin(), screen.end());
        bytes.insert(bytes.end(), table.begin(), table.end());
        bytes.push_back(0x3B);
        return bytes;
    };
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        bool read;
        std::vector<uint32_t> colours;
    } const cases[] = {
        {"no global table", gif("89a", 0, {}), true, {}},
        {"two colours", gif("87a", 0x80, {255, 0, 0, 0, 0, 255}), true, {0xFFFF0000u, 0xFF0000FFu}},
        {"an unknown version", gif("90a", 0, {}), false, {}},
        {"a short table", gif("89a", 0x81, {255, 0, 0}), false, {}},
        {"no signature", {'P', 'N', 'G', '8', '9', 'a'}, false, {}},
        {"three bytes", {'G', 'I', 'F'}, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The vector starts with a stray value, so the comparison also proves that the reader
        // clears its output, even when it fails.
        std::vector<uint32_t> colours{7};
        std::string error;
        EXPECT_EQ(swatchfiles::ReadGifPalette(c.bytes.data(), c.bytes.size(), colours, error), c.read);
        EXPECT_EQ(colours, c.colours);
        if (!c.read)
            EXPECT_FALSE(error.empty());
    }
}

TEST(SwatchColorSet, WrittenAndReadBackWithTheSetsWhereTheyBelong)
{
    CColorList solid;
    solid.AddColor(Rgb(0xFF112233), CHSL{1, 2, 3});
    CColorList set;
    set.AddColor(Rgb(0xFF445566), CHSL{});
    solid.AddColorList(&set);
    CColorList gradients;
    SHAPE_FILL ramp = Gradient(3, 10);
    gradients.AddColor(&ramp);
    CColorList gradientSet;
    SHAPE_FILL other = Gradient(2, 100);
    gradientSet.AddColor(&other);
    gradients.AddColorList(&gradientSet);

    const std::vector<uint8_t> bytes = swatchfiles::ColorSetBytes(&solid, &gradients);
    swatchfiles::ColorSetFile back;
    std::string error;
    ASSERT_TRUE(swatchfiles::ReadColorSet(bytes.data(), bytes.size(), back, error)) << error;
    ASSERT_TRUE(back.solid && back.gradients);
    EXPECT_TRUE(back.solid->sets.empty()) << "the solid list holds its sets' entries as its own";
    // The set's colour follows the list's own one, so flattening keeps the order in which they
    // were added.
    EXPECT_EQ(Colours(*back.solid), (std::vector<uint32_t>{0xFF112233u, 0xFF445566u}));
    // The hue 1 was passed in by hand and does not belong to 0x112233, so it can only have come
    // through the file, not from a conversion of the colour.
    EXPECT_EQ(back.solid->OwnAt(0)->GetHSL().hue, 1);
    ASSERT_EQ(back.gradients->sets.size(), 1u) << "the gradient list keeps its own";
    EXPECT_EQ(back.gradients->GetOwnCount(), 1);
    EXPECT_EQ(back.gradients->OwnAt(0)->GetShapeFill()->gradCount, 3);
    // The third ramp entry of Gradient(3, 10) lies at 10 + 2 = 12.
    EXPECT_EQ(back.gradients->OwnAt(0)->GetShapeFill()->posArray[2], 12);
    // The first entry record begins with its schema 4; the solid list's
    // own entries are followed by its schema 1 and no sets.
    const std::vector<uint8_t> firstEntry{4, 0x11, 0x22, 0x33, 0xFF};
    // Writing and reading back would still agree if both sides changed their byte order together;
    // looking for the literal bytes pins red, green, blue, alpha in the file itself.
    EXPECT_NE(std::search(bytes.begin(), bytes.end(), firstEntry.begin(), firstEntry.end()), bytes.end());
}

TEST(SwatchColorSet, ARampOfSixteenKeepsFifteenAndTheNextEntryReads)
{
    CColorList gradients;
    SHAPE_FILL ramp = Gradient(15, 200);
    gradients.AddColor(&ramp);
    SHAPE_FILL next = Gradient(2, 50);
    // A colour found nowhere else in the file: if the reader left the extra ramp entry unread,
    // everything after it would shift by five bytes and this value would not come back.
    next.colorArray[1].all = 0xFF00CC00;
    gradients.AddColor(&next);
    // The reader refuses a file without a solid list, so one is written although only the
    // gradients matter here.
    CColorList solid;
    solid.AddColor(Rgb(0xFF000000), CHSL{});
    std::vector<uint8_t> bytes = swatchfiles::ColorSetBytes(&solid, &gradients);
    // The ramp count of the first gradient becomes 16, with one entry more.
    const std::vector<uint8_t> lastEntry{214, 0x0E, 0x0E, 0x0E, 0xFF};
    auto at = std::search(bytes.begin(), bytes.end(), lastEntry.begin(), lastEntry.end());
    ASSERT_NE(at, bytes.end());
    // Kept as an offset, not an iterator, because the insertion below invalidates iterators into
    // bytes.
    const size_t end = static_cast<size_t>(at - bytes.begin()) + lastEntry.size();
    // Counts back from the end of the ramp: 15 entries of 5 bytes (position and four colour bytes)
    // are 75, then 8 bytes lie between count and ramp, then the count byte itself, 84 in all. The
    // assertion that a 15 stands there guards this sum against a change of the record layout.
    const size_t countAt = end - 15 * 5 - 8 - 1;
    ASSERT_EQ(bytes[countAt], 15);
    bytes[countAt] = 16;
    const std::vector<uint8_t> extra{215, 1, 2, 3, 0xFF};
    bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(end), extra.begin(), extra.end());

    swatchfiles::ColorSetFile back;
    std::string error;
    ASSERT_TRUE(swatchfiles::ReadColorSet(bytes.data(), bytes.size(), back, error)) << error;
    ASSERT_EQ(back.gradients->GetOwnCount(), 2);
    EXPECT_EQ(back.gradients->OwnAt(0)->GetShapeFill()->gradCount, 15);
    EXPECT_EQ(back.gradients->OwnAt(0)->GetShapeFill()->posArray[14], 214);
    EXPECT_EQ(back.gradients->OwnAt(1)->GetShapeFill()->colorArray[1].all, 0xFF00CC00u) << "the next entry reads";
}

TEST(SwatchColorSet, DamagedFilesReadNothingAndLeaveTheDocumentsLists)
{
    // Sets nested 8 deep read; 9 deep do not.
    auto nested = [](int depth) {
        auto top = std::make_unique<CColorList>();
        top->AddColor(Rgb(0xFF000001), CHSL{});
        CColorList* inner = top.get();
        for (int k = 0; k < depth; ++k) {
            CColorList set;
            set.AddColor(Rgb(0xFF000000u + static_cast<uint32_t>(k)), CHSL{});
            inner->AddColorList(&set);
            // The local set ends with this iteration, so the walk goes on through the list held in
            // sets, not through the local's address.
            inner = inner->sets.back();
        }
        return top;
    };
    CColorList gradients;
    SHAPE_FILL ramp = Gradient(2, 0);
    gradients.AddColor(&ramp);
    std::string error;
    {
        const std::unique_ptr<CColorList> eight = nested(8);
        const std::vector<uint8_t> bytes = swatchfiles::ColorSetBytes(nullptr, eight.get());
        swatchfiles::ColorSetFile back;
        EXPECT_FALSE(swatchfiles::ReadColorSet(bytes.data(), bytes.size(), back, error)) << "no solid list";
    }
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        bool read;
    };
    const std::unique_ptr<CColorList> eight = nested(8), nine = nested(9);
    std::vector<uint8_t> whole = swatchfiles::ColorSetBytes(eight.get(), &gradients);
    // The nested list goes in as the gradient list, because the solid list is written flat and its
    // depth would never reach the reader.
    const std::vector<uint8_t> gradientFirst = swatchfiles::ColorSetBytes(&gradients, eight.get());
    CColorList many;
    // One entry over 256 makes the whole set unreadable, unlike the plain colour table, where 257
    // triples are accepted.
    for (uint32_t k = 0; k < 257; ++k)
        many.AddColor(Rgb(0xFF000000u + k), CHSL{});
    const Case cases[] = {
        {"eight deep", gradientFirst, true},
        {"nine deep", swatchfiles::ColorSetBytes(&gradients, nine.get()), false},
        {"257 entries", swatchfiles::ColorSetBytes(&many, &gradients), false},
        {"cut short", std::vector<uint8_t>(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(whole.size() / 2)),
         false},
        {"empty", {}, false},
    };
    Folder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        swatchfiles::ColorSetFile back;
        EXPECT_EQ(swatchfiles::ReadColorSet(c.bytes.data(), c.bytes.size(), back, error), c.read);
        if (c.read)
            continue;
        // Replacing from the damaged file leaves both lists in place.
        stagetest::StageDocument d;
        CSketchDocSwatches& swatches = SwatchesOf(d.doc);
        if (!swatches.GetColorList())
            swatches.SetColorList(new CColorList);
        if (!swatches.GetSpecialFillList())
            swatches.SetSpecialFillList(new CColorList);
        CColorList* solid = swatches.GetColorList();
        CColorList* fills = swatches.GetSpecialFillList();
        // Equal pointers alone would not show a list that was emptied or added to in place, so the
        // counts are kept too.
        const int counts[] = {solid->GetCount(), fills->GetCount()};
        CColorSetImporterKesto importer;
        importer.m_document = &d.doc;
        importer.m_replace = true;
        importer.m_path = folder.Write("damaged.clr", c.bytes);
        EXPECT_FALSE(importer.Import());
        EXPECT_FALSE(importer.Error().empty());
        EXPECT_EQ(swatches.GetColorList(), solid);
        EXPECT_EQ(swatches.GetSpecialFillList(), fills);
        EXPECT_EQ(solid->GetCount(), counts[0]);
        EXPECT_EQ(fills->GetCount(), counts[1]);
    }
}

TEST(SwatchColorSet, MergingAddsWhatIsMissingAndTheSolidListsSets)
{
    Folder folder;
    stagetest::StageDocument d;
    CSketchDocSwatches& swatches = SwatchesOf(d.doc);
    // Both lists are exchanged for empty ones, so the results can be compared exactly, whatever
    // the document started with.
    delete swatches.GetColorList();
    swatches.SetColorList(new CColorList);
    delete swatches.GetSpecialFillList();
    swatches.SetSpecialFillList(new CColorList);
    swatches.GetColorList()->AddColor(Rgb(0xFF112233), CHSL{});

    CColorList solid;
    solid.AddColor(Rgb(0xFF112233), CHSL{});
    solid.AddColor(Rgb(0xFF445566), CHSL{});
    SHAPE_FILL bitmap{};
    bitmap.style = 0x40;
    // If the importer took the bitmap fill over, Colours would return a third value and the
    // comparison below would fail.
    solid.AddBitmap(&bitmap);
    CColorList gradients;
    SHAPE_FILL ramp = Gradient(2, 0);
    gradients.AddColor(&ramp);
    CColorSetImporterKesto importer;
    importer.m_document = &d.doc;
    // m_replace is left untouched here, so the import merges into the lists set up above.
    importer.m_path = folder.Write("merge.clr", swatchfiles::ColorSetBytes(&solid, &gradients));
    ASSERT_TRUE(importer.Import()) << importer.Error();
    EXPECT_EQ(Colours(*swatches.GetColorList()), (std::vector<uint32_t>{0xFF112233u, 0xFF445566u}))
        << "a present colour and the bitmap fill are not added";
    EXPECT_EQ(swatches.GetSpecialFillList()->GetCount(), 1);
    EXPECT_EQ(swatches.GetColorList()->modified, 1);

    // Written by the exporter and read back equal.
    CColorSetExporterKesto exporter;
    exporter.m_document = &d.doc;
    exporter.m_path = CString::FromUtf8((folder.path / "out.clr").string());
    ASSERT_TRUE(exporter.Export());
    std::vector<uint8_t> written;
    ASSERT_TRUE(swatchfiles::ReadFileBytes(exporter.m_path, swatchfiles::kMaxColorSetBytes, written));
    swatchfiles::ColorSetFile back;
    std::string error;
    ASSERT_TRUE(swatchfiles::ReadColorSet(written.data(), written.size(), back, error)) << error;
    EXPECT_EQ(Colours(*back.solid), Colours(*swatches.GetColorList()));
    EXPECT_FALSE(fs::exists(folder.path / "out.clr.part"));
}

// The seeds of the swatch file fuzzer (KESTO_SEED_DIR): the first byte
// chooses the reader.
TEST(SwatchFiles, DISABLED_WriteFuzzSeeds)
{
    // The DISABLED_ prefix keeps this out of ordinary runs; it has to be asked for with gtest's
    // option for disabled tests. The directory must exist already, since the streams create files
    // but no directories.
    const char* dir = std::getenv("KESTO_SEED_DIR");
    ASSERT_NE(dir, nullptr);
    // Puts the reader's number before the file: 0 for the colour set, 1 for the colour table, 2
    // for the GIF palette. table.act thus becomes 1 + 768 = 769 bytes.
    auto save = [&](const char* name, uint8_t reader, const std::vector<uint8_t>& bytes) {
        std::vector<uint8_t> seed{reader};
        seed.insert(seed.end(), bytes.begin(), bytes.end());
        std::ofstream(fs::path(dir) / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(seed.data()), static_cast<std::streamsize>(seed.size()));
    };
    CColorList solid;
    solid.AddColor(Rgb(0xFF112233), CHSL{});
    CColorList set;
    set.AddColor(Rgb(0xFF445566), CHSL{});
    solid.AddColorList(&set);
    save("built-in-lists.clr", 0, swatchfiles::ColorSetBytes(CColorList::DefaultColorList(),
                                                            CColorList::DefaultSpecialFillList()));
    CColorList gradients;
    SHAPE_FILL ramp = Gradient(4, 0);
    gradients.AddColor(&ramp);
    // solid already contains a set, so the gradient list gets sets two deep. Passing the same list
    // for both parts below covers the flat and the nested way of writing in one seed.
    gradients.AddColorList(&solid);
    save("with-sets.clr", 0, swatchfiles::ColorSetBytes(&gradients, &gradients));
    save("table.act", 1, swatchfiles::ColorTableBytes(&solid));
    save("palette.gif", 2, {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x80, 0, 0, 255, 0, 0, 0, 0, 255, 0x3B});
}
