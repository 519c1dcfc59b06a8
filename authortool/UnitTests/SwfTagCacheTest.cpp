/*
 * Exercises the tag cache through its public calls, one case for fonts and one for event sounds,
 * each with its own cache and limits. Entries are filled with equal chunks of one fake buffer, so
 * the sizes of the memory and disk parts can be checked as plain chunk counts. Each case adds
 * entries, looks them up, shifts their last-used times to fix the eviction order, then passes a
 * limit and checks what is left. The order of the steps matters: later counts, ages and file
 * placements build on the earlier ones.
 */
#include "UnitTests/SwfTagCacheTest.h"

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <ostream>
#include <string>

#include "SWFExport/ExportFont.h"
#include "SWFExport/SRECORD.h"
#include "Utility/CSMemFile.h"
#include "Utility/Localizer.h"
#include "playerengine/AuthorSound.h"

namespace KestoUnitTests {

using nubraunittesting::TestCase;
using nubraunittesting::TestContext;

namespace {

// DefineFont4 flags.
constexpr unsigned short sfont4FlagsBold = 1;
constexpr unsigned short sfont4FlagsItalic = 2;
// The flag word of a DefineFont4 row is a sum of these bits: 7 for font 0 is bold, italic and font
// data, 5 for font 1 is bold and font data, and 2 for font 4 is italic alone.
constexpr unsigned short sfont4FlagsHasFontData = 4;
// DefineFont2/3 flags.
constexpr unsigned short sfontFlagsItalic = 2;
constexpr unsigned short sfontFlagsWideCodes = 4;
// Look-ups of DefineFont2/3 entries must not depend on this bit: font 11 is stored under 0xB4 and
// must also be found under 0xBC.
constexpr unsigned short sfontFlagsWideOffsets = 8;

using Cache = SwfTagCache;
using EntryPtr = SwfTagCache::EntryPtr;

// The scratch folder's name must be one plain component of the
// configuration folder: the cache deletes whatever folder it names.
bool IsPlainComponent(const std::u16string& name)
{
    // Rejects the empty name, the two dot names, and a separator or NUL anywhere in the name, so
    // "a/b" fails while "ab" passes. The search for NUL covers the whole string because a
    // u16string can carry one in its middle.
    return !name.empty() && name != u"." && name != u".." && name.find(u'/') == std::u16string::npos &&
           name.find(u'\\') == std::u16string::npos && name.find(u'\0') == std::u16string::npos;
}

// The cache of a case, in its scratch folder, with the limits of the case.
std::unique_ptr<Cache> MakeScratchCache(uint64_t memoryLimit, const uint64_t* diskLimit, uint32_t maxMemoryEntry)
{
    // The name is loaded and checked before the cache is constructed from the same resource, so a
    // bad name stops the case while no cache yet holds the folder.
    const std::u16string name = LoadLocalizedText(SwfTagCacheTest::kTestDirResourceID);
    KS_UNITTEST_ASSERT_MSG(IsPlainComponent(name), "the scratch folder's name is \""
                                                       << revozodod::utility::UTF16to8(name) << "\"");
    auto tagCache = std::make_unique<Cache>(SwfTagCacheTest::kTestDirResourceID);
    tagCache->GetMemoryCache().SetLimit(memoryLimit);
    // A null diskLimit leaves the disk part with the limit it was constructed with; the font case
    // relies on that, the sound case passes its own.
    if (diskLimit)
        tagCache->GetDiskCache().SetLimit(*diskLimit);
    tagCache->SetMaxMemoryEntrySize(maxMemoryEntry);
    return tagCache;
}

// Chunks of fake data: "fakeDataSize * n", or "fakeDataSize" for one.
struct Chunks {
    uint64_t n;
};
std::ostream& operator<<(std::ostream& out, Chunks chunks)
{
    // Zero chunks print as "0" and three as "fakeDataSize * 3", so a failure text reads like the
    // expression that was checked.
    if (chunks.n == 0)
        return out << "0";
    out << "fakeDataSize";
    if (chunks.n != 1)
        out << " * " << chunks.n;
    return out;
}

// One row of the accounting after an add: the two font lists' lengths and
// the two sub-caches' sizes in chunks (negative: not checked).
struct Sizes {
    // Entries added with defineFont4 false are counted here, those added with true in the next
    // field. Entries that were evicted but not yet cleaned up still count in both.
    int fontCache23;
    int fontCache4;
    int memoryChunks;
    int diskChunks;
};

// Compares the list lengths with plain counts and the two sizes with multiples of one chunk, so a
// memoryChunks of 9 asks for exactly 9 * fakeDataSize bytes. Only diskChunks may be negative to
// skip its check; a negative value in another field turns into a huge unsigned number and fails.
void CheckSizes(Cache& tagCache, const Sizes& want, const char* what)
{
    const uint64_t chunk = SwfTagCacheTest::fakeDataSize;
    KS_UNITTEST_ASSERT_MSG(tagCache.FontCache23().size() == size_t(want.fontCache23),
                           "tagCache.m_fontCache23.size() == " << want.fontCache23 << " (" << what << ")");
    KS_UNITTEST_ASSERT_MSG(tagCache.FontCache4().size() == size_t(want.fontCache4),
                           "tagCache.m_fontCache4.size() == " << want.fontCache4 << " (" << what << ")");
    KS_UNITTEST_ASSERT_MSG(tagCache.GetMemoryCache().GetSize() == chunk * uint64_t(want.memoryChunks),
                           "tagCache.GetMemoryCache().GetSize() == " << (Chunks{uint64_t(want.memoryChunks)}) << " ("
                                                                      << what << ")");
    if (want.diskChunks >= 0)
        KS_UNITTEST_ASSERT_MSG(tagCache.GetDiskCache().GetSize() == chunk * uint64_t(want.diskChunks),
                               "tagCache.GetDiskCache().GetSize() == " << (Chunks{uint64_t(want.diskChunks)}) << " ("
                                                                        << what << ")");
}

// The attributes of a test font beyond those of a plain one.
struct FontRow {
    uint32_t fontKey;
    bool bold, italic;
    const char16_t* missingFontName;
    uint8_t aliasText;
    // Copied into the style only when aliasText is non-zero; the -1 in the other rows is never
    // used.
    int16_t bitmapSize;
    uint8_t characterPosition;
    uint32_t chainFontKey;
    uint8_t orientation, rotation, ideographic;
    // Inclusive glyph ranges (first > last: none).
    std::vector<std::pair<uint16_t, uint16_t>> ranges;
    // Kept apart from the ranges on purpose: the row with the range 100 to 1000 covers 901
    // characters but asks for 900 codes. Do not derive one from the other.
    int glyphCount; // -1: what the adds give
    uint16_t styleSize;
    // The flag word passed along with the font on adds and look-ups. It repeats bold and italic
    // from the style, so a change to either in a row has to be made in both places.
    unsigned short flags;
};

// The position of a row is its TestFont value, so rows, enum and the printed names must keep the
// same order. The index has to lie in 0 to 16, as it is not checked here. The table is built on
// the first call and lives on, so the returned reference stays valid.
const FontRow& TestFontRow(int index)
{
    static const std::vector<FontRow> rows = {
        // 0: one glyph added through the font, and three pairs.
        {1, true, true, u"", 0, -1, 0, 0, 0, 0, 0, {}, -1, 20480, 7},
        {1, true, false, u"", 0, -1, 0, 0, 0, 0, 0, {{100, 1000}}, 900, 20480, 5},
        {1, false, true, u"", 0, -1, 0, 0, 0, 0, 0, {{1, 50}, {500, 1000}, {5000, 5050}}, 600, 20480, 6},
        // 3: one glyph added through the font.
        {3, false, false, u"", 0, -1, 0, 0, 0, 0, 0, {}, -1, 20480, 4},
        {4, false, true, u"", 0, -1, 0, 0, 0, 0, 0, {}, 0, 20480, 2},
        {5, false, false, u"", 0, -1, 0, 0, 0, 0, 0, {{200, 300}}, 100, 20480, 4},
        {6, false, false, u"", 0, -1, 0, 0, 0, 0, 0, {{600, 1200}}, 600, 20480, 4},
        {7, false, false, u"", 0, -1, 0, 0, 0, 0, 0, {{700, 1400}}, 700, 20480, 4},
        {100, true, false, u"", 0, -1, 0, 0, 0, 0, 0, {{200, 300}}, 100, 20480, 0xBD},
        {101, false, true, u"foo font", 0, -1, 0, 0, 0, 0, 0, {{200, 300}}, 100, 20480, 0xFA},
        {102, false, false, u"", 1, 20, 1, 0, 0, 0, 0, {{200, 300}}, 100, 20480, 0xFC},
        {103, false, false, u"", 0, -1, 0, 1000, 0, 0, 0, {{200, 300}}, 100, 20480, 0xB4},
        {104, false, false, u"", 0, -1, 0, 1000, 0, 0, 0, {}, 0, 20480, 0x30},
        {105, false, false, u"", 0, -1, 0, 0, 0, 0, 0, {}, 0, 20480, 0x30},
        {106, false, false, u"", 0, -1, 0, 0, 1, 1, 1, {{200, 300}}, 100, 20480, 0xBC},
        {100, true, false, u"", 0, -1, 0, 0, 0, 0, 0, {{400, 500}}, 100, 1024, 0x31},
        {101, false, true, u"foo font", 0, -1, 0, 0, 0, 0, 0, {{500, 600}}, 100, 1024, 0x7A},
    };
    return rows[size_t(index)];
}

// The glyph count of an export font is the length of its code list; the
// tests set it apart from the glyph set.
void SetGlyphCount(MFont& font, int count)
{
    // Existing codes are overwritten as well, so a count of 100 gives the codes 1 to 100 whatever
    // characters the glyph map holds. Call it after the glyphs are added, or their codes would
    // come on top of the count.
    font.m_codes.resize(size_t(count));
    for (size_t i = 0; i < font.m_codes.size(); ++i)
        font.m_codes[i] = uint16_t(i + 1);
}

// Wraps a font index so that failure texts show its name; the bare enum value would stream as a
// number.
struct FontRef {
    SwfTagCacheTest::TestFont font;
};
std::ostream& operator<<(std::ostream& out, FontRef ref)
{
    // Indexed by the TestFont value, so a new font needs its name at the same position as its row
    // in TestFontRow.
    static const char* const names[] = {"kDefineFont4Test0_Surrogate",
                                        "kDefineFont4Test1_bold",
                                        "kDefineFont4Test2_ital",
                                        "kDefineFont4Test3_oneGlyph",
                                        "kDefineFont4Test4_deviceItal",
                                        "kDefineFont4Test5",
                                        "kDefineFont4Test6",
                                        "kDefineFont4Test7",
                                        "kDefineFont3Test8",
                                        "kDefineFont3Test9_missingFont",
                                        "kDefineFont3Test10_smallText",
                                        "kDefineFont3Test11_chainKey",
                                        "kDefineFont3Test12_chainKeyDevice",
                                        "kDefineFont3Test13_device",
                                        "kDefineFont3Test14_vertical",
                                        "kDefineFont2Test15",
                                        "kDefineFont2Test16"};
    return out << names[ref.font];
}

// "tagCache.FindFontEntryForMFont(m_testMFonts[F], m_testMFontFlags[F]<flags>, <table>)".
struct Lookup {
    SwfTagCacheTest::TestFont font;
    // Text only: it must describe the change that the caller made to the flags, for instance " &
    // 0x0F", and has no effect on the look-up itself.
    const char* flagsText;
    bool defineFont4;
};
std::ostream& operator<<(std::ostream& out, const Lookup& lookup)
{
    return out << "tagCache.FindFontEntryForMFont(m_testMFonts[" << (FontRef{lookup.font}) << "], m_testMFontFlags["
               << (FontRef{lookup.font}) << "]" << lookup.flagsText << ", " << (lookup.defineFont4 ? "true" : "false")
               << ")";
}

} // namespace

// Both cases name the same scratch folder and begin by requiring it to be empty, so the cache of
// one must be gone, files included, before the other starts.
nubraunittesting::Test* SwfTagCacheTest::CreateTest()
{
    auto* suite = new nubraunittesting::TestSuite(kSuiteName);
    suite->AddTest(new TestCase<SwfTagCacheTest>("FontCache", &SwfTagCacheTest::FontCacheTest));
    suite->AddTest(new TestCase<SwfTagCacheTest>("SoundCache", &SwfTagCacheTest::SoundCacheTest));
    return suite;
}

// Builds the buffer on the first call and returns the same one afterwards, so data handed to the
// cache can be compared with it later. The fixture owns it. fakeDataSize has to be at least 256,
// since the random part is written without a bound check.
const unsigned char* SwfTagCacheTest::FakeData()
{
    if (!m_fakeData) {
        m_fakeData = std::make_unique<unsigned char[]>(fakeDataSize);
        std::srand(static_cast<unsigned>(std::time(nullptr)));
        for (unsigned int i = 0; i < 256; ++i)
            m_fakeData[i] = static_cast<unsigned char>(std::rand());
        // The rest is a fixed pattern cut to one byte: 256 * 7 = 1792 gives 0, and 257 * 7 = 1799
        // gives 7. Only the first 256 bytes differ from run to run.
        for (unsigned int i = 256; i < fakeDataSize; ++i)
            m_fakeData[i] = static_cast<unsigned char>(i * 7);
    }
    return m_fakeData.get();
}

// Meant for a cache that has just been made: the folder must exist and hold no files, since files
// left from an earlier run would upset the file count in the font case.
void SwfTagCacheTest::CheckScratchFolder(SwfTagCache& tagCache)
{
    KS_UNITTEST_ASSERT(tagCache.HasCacheDir() && tagCache.GetCacheDir().Exists());
    KS_UNITTEST_ASSERT(tagCache.GetCacheDir().BeginFiles(true) == tagCache.GetCacheDir().EndFiles());
}

// Reads an entry back the way a tag is written out, by recording it into a memory file, so the
// same check serves entries held in memory and in files. The result must be `count` copies of
// `data`, end to end. An empty entry or a failed write gives false.
bool SwfTagCacheTest::DataEquals(const EntryPtr& entry, SwfTagCache& tagCache, const unsigned char* data,
                                 unsigned int dataSize, unsigned int count)
{
    if (!entry)
        return false;
    CSMemFile file;
    ScriptRecorder recorder;
    recorder.Attach(&file);
    if (!entry->WriteTagDataToRecorder(&recorder, &tagCache, 0))
        return false;
    // The recorder is flushed before the length is read, so whatever it still holds is counted
    // too.
    recorder.Flush();
    // The exact length is checked first, which keeps the comparisons below inside the buffer. The
    // product is taken in 64 bits so that a large count cannot wrap.
    if (file.GetLength() != uint64_t{dataSize} * count)
        return false;
    const uint8_t* bytes = file.GetBuffer();
    for (unsigned int k = 0; k < count; ++k)
        if (std::memcmp(bytes + uint64_t{k} * dataSize, data, dataSize) != 0)
            return false;
    return true;
}

// Adds up the lengths of the lists instead of counting keys, because several entries can share one
// key. Evicted entries are counted until CleanUpDeletedEntries removes them, which the sound case
// uses: 10 before the clean-up, 8 after it.
size_t SwfTagCacheTest::CalcSizeForStringToSwfTagCacheEntryVectorMap(
    const std::map<std::u16string, std::list<EntryPtr>>& map)
{
    size_t count = 0;
    for (const auto& [key, list] : map)
        count += list.size();
    return count;
}

// Starts from an emptied font with its own glyph map, then applies the row of `index`. An index
// outside the table returns the plain font and leaves `flags` untouched, so callers set it to 0
// beforehand.
std::unique_ptr<MFont> SwfTagCacheTest::CreateTestMFont(int index, unsigned short& flags)
{
    auto font = std::make_unique<MFont>(CTextStyle());
    if (!font)
        ThrowTestFailure("font", __FILE__, __LINE__, "AllocMFont");
    font->m_next = nullptr;
    font->m_style.size = 20480;
    font->m_codes.clear();
    font->m_forms.clear();
    font->m_tagSize = 0;
    font->m_metricSize = 0;
    font->m_id = 0;
    font->m_glyphMap = std::make_unique<GlyphAllocationMap>();
    font->m_pairs.clear();
    if (index < 0 || index >= kTestFontCount)
        return font;

    const FontRow& row = TestFontRow(index);
    CTextStyle& style = font->m_style;
    style.fontKey = row.fontKey;
    style.bold = row.bold;
    style.italic = row.italic;
    style.missingFontName = CString(row.missingFontName);
    style.aliasText = row.aliasText;
    // Without small text the bitmap size keeps the style's own default, so the -1 placeholder
    // never gets into a font.
    if (row.aliasText)
        style.bitmapSize = row.bitmapSize;
    style.characterPosition = row.characterPosition;
    style.chainFontKey = row.chainFontKey;
    style.orientation = row.orientation;
    style.rotation = row.rotation;
    style.ideographic = row.ideographic;
    style.size = row.styleSize;
    // Fonts 0 and 3 get their glyphs through the font's own calls. Their rows have a glyphCount of
    // -1, so the code list that these calls leave is not resized below.
    if (index == kDefineFont4Test0_Surrogate) {
        font->AddGlyph(0xFFFF);
        font->AddGlyphPair(1, 2);
        font->AddGlyphPair(3, 4);
        font->AddGlyphPair(5, 6);
    } else if (index == kDefineFont4Test3_oneGlyph) {
        font->AddGlyph(0xFFFF);
    }
    for (const auto& [first, last] : row.ranges)
        font->m_glyphMap->AddGlyphRange(first, last);
    if (row.glyphCount >= 0)
        SetGlyphCount(*font, row.glyphCount);
    flags = row.flags;
    return font;
}

// Undoes a change by building the font again from its row. The flag word is dropped, because
// m_testMFontFlags is never altered. The new font is made while the old one still exists, so it
// has another address, and later hits show that fonts are matched by content.
void SwfTagCacheTest::RecreateFont(int index)
{
    unsigned short flags = 0;
    m_testMFonts[size_t(index)] = CreateTestMFont(index, flags);
}

void SwfTagCacheTest::FontCacheTest(const TestContext&)
{
    const unsigned char* fakeFontData = FakeData();
    // Room for ten one-chunk entries in memory. The entry limit is one byte above a chunk because
    // an entry has to be smaller than it to stay in memory.
    std::unique_ptr<Cache> cache = MakeScratchCache(fakeDataSize * 10, nullptr, fakeDataSize + 1);
    Cache& tagCache = *cache;
    CheckScratchFolder(tagCache);

    // Fonts are appended in index order, so the position in both vectors is the TestFont value.
    // This holds only if the vectors are empty when the case starts.
    for (int i = 0; i < kTestFontCount; ++i) {
        unsigned short flags = 0;
        m_testMFonts.push_back(CreateTestMFont(i, flags));
        m_testMFontFlags.push_back(flags);
    }
    const SwfTagCache::FontEntry::TagIdPos noIds;
    // Stores the same single chunk for each font, then checks the whole accounting. Entries can
    // therefore be told apart only by their font and flags, not by their data.
    auto add = [&](TestFont font, bool defineFont4, const Sizes& sizes) {
        tagCache.AddFontEntryForMFont(m_testMFonts[font].get(), m_testMFontFlags[font], defineFont4, fakeFontData,
                                      fakeDataSize, noIds);
        std::ostringstream what;
        what << "after adding " << (FontRef{font});
        CheckSizes(tagCache, sizes, what.str().c_str());
    };
    auto find = [&](TestFont font, unsigned short flags, bool defineFont4) {
        return tagCache.FindFontEntryForMFont(m_testMFonts[font].get(), flags, defineFont4);
    };
    auto mustMiss = [&](TestFont font, unsigned short flags, bool defineFont4, const char* flagsText) {
        KS_UNITTEST_ASSERT_MSG(!find(font, flags, defineFont4), "!" << (Lookup{font, flagsText, defineFont4}));
    };
    // A hit in the font's table; a DefineFont2/3 entry is found whatever
    // the wide-offsets bit.
    auto mustHit = [&](TestFont font, bool defineFont4, bool wideOffsetsToo) {
        const unsigned short flags = m_testMFontFlags[font];
        EntryPtr fontEntry = find(font, flags, defineFont4);
        KS_UNITTEST_ASSERT_MSG(fontEntry, "fontEntry = " << (Lookup{font, "", defineFont4}));
        if (!defineFont4 && wideOffsetsToo) {
            KS_UNITTEST_ASSERT_MSG(
                fontEntry == find(font, flags | sfontFlagsWideOffsets, false),
                "fontEntry == " << (Lookup{font, " | sfontFlagsWideOffsets", false}));
            KS_UNITTEST_ASSERT_MSG(
                fontEntry == find(font, static_cast<unsigned short>(flags & ~sfontFlagsWideOffsets), false),
                "fontEntry == " << (Lookup{font, " & ~sfontFlagsWideOffsets", false}));
        }
        return fontEntry;
    };

    // Six adds, all in memory.
    add(kDefineFont4Test0_Surrogate, true, {0, 1, 1, 0});
    add(kDefineFont4Test1_bold, true, {0, 2, 2, 0});
    // The first font for the other table: {1, 2, 3, 0} stands for one DefineFont2/3 entry, two
    // DefineFont4 entries, three chunks in memory and none on disk.
    add(kDefineFont3Test8, false, {1, 2, 3, 0});
    add(kDefineFont4Test2_ital, true, {1, 3, 4, 0});
    add(kDefineFont3Test9_missingFont, false, {2, 3, 5, 0});
    add(kDefineFont2Test15, false, {3, 3, 6, 0});
    // Six entries of one chunk each are below the entry limit, so no file may have appeared.
    KS_UNITTEST_ASSERT(tagCache.GetCacheDir().BeginFiles(true) == tagCache.GetCacheDir().EndFiles());

    // Hits; then the entries age, fonts 0 and 1 the most.
    struct Aged {
        TestFont font;
        bool defineFont4;
        // Subtracted from the entry's last-used time; a larger number puts the entry earlier in
        // the eviction order.
        int olderBy;
    };
    const Aged firstPass[] = {{kDefineFont4Test0_Surrogate, true, 10}, {kDefineFont4Test1_bold, true, 10},
                              {kDefineFont3Test8, false, 5},          {kDefineFont4Test2_ital, true, 9},
                              {kDefineFont3Test9_missingFont, false, 8}, {kDefineFont2Test15, false, 7}};
    for (const Aged& row : firstPass) {
        EntryPtr fontEntry = mustHit(row.font, row.defineFont4, true);
        KS_UNITTEST_ASSERT_MSG(fontEntry->CachedToFile() == false && fontEntry->GetDataLen() == fakeDataSize,
                               "fontEntry->m_tagData && fontEntry->GetDataLen() == fakeDataSize (" << (FontRef{row.font})
                                                                                                   << ")");
        KS_UNITTEST_ASSERT_MSG(DataEquals(fontEntry, tagCache, fakeFontData, fakeDataSize),
                               "DataEquals(fontEntry, tagCache, fakeFontData, fakeDataSize) (" << (FontRef{row.font})
                                                                                               << ")");
        // The adds follow each other so closely that their times may be equal. The offsets 10, 10,
        // 9, 8, 7 and 5 settle which entries go first when the limit is passed.
        fontEntry->SetLastUsed(fontEntry->GetLastUsed() - row.olderBy);
    }
    // Never in the other table.
    for (const Aged& row : firstPass)
        mustMiss(row.font, m_testMFontFlags[row.font], !row.defineFont4, "");

    // Any other flag word misses.
    struct FlagsMiss {
        TestFont font;
        unsigned short flags;
        bool defineFont4;
        const char* text;
    };
    // These fonts are all cached and unchanged, so a miss can come from the flag word alone: 7
    // without the font-data bit is 3, 0xFA with wide codes is 0xFE, and 0x31 & 0x0F is 1.
    const FlagsMiss flagMisses[] = {
        {kDefineFont4Test0_Surrogate,
         static_cast<unsigned short>(m_testMFontFlags[kDefineFont4Test0_Surrogate] & ~sfont4FlagsHasFontData), true,
         " & ~sfont4FlagsHasFontData"},
        {kDefineFont4Test1_bold,
         static_cast<unsigned short>(m_testMFontFlags[kDefineFont4Test1_bold] & ~sfont4FlagsBold), true,
         " & ~sfont4FlagsBold"},
        {kDefineFont3Test8, static_cast<unsigned short>(m_testMFontFlags[kDefineFont3Test8] | sfontFlagsItalic), false,
         " | sfontFlagsItalic"},
        {kDefineFont4Test2_ital, static_cast<unsigned short>(m_testMFontFlags[kDefineFont4Test2_ital] | sfont4FlagsBold),
         true, " | sfont4FlagsBold"},
        {kDefineFont3Test9_missingFont,
         static_cast<unsigned short>(m_testMFontFlags[kDefineFont3Test9_missingFont] | sfontFlagsWideCodes), false,
         " | sfontFlagsWideCodes"},
        {kDefineFont2Test15, static_cast<unsigned short>(m_testMFontFlags[kDefineFont2Test15] & 0x0F), false,
         " & 0x0F"},
    };
    for (const FlagsMiss& row : flagMisses)
        mustMiss(row.font, row.flags, row.defineFont4, row.text);

    // Fonts never added.
    for (TestFont font : {kDefineFont4Test3_oneGlyph, kDefineFont4Test4_deviceItal, kDefineFont4Test5,
                          kDefineFont4Test6, kDefineFont4Test7})
        mustMiss(font, m_testMFontFlags[font], true, "");
    for (TestFont font : {kDefineFont3Test10_smallText, kDefineFont3Test11_chainKey, kDefineFont3Test12_chainKeyDevice,
                          kDefineFont3Test13_device, kDefineFont3Test14_vertical, kDefineFont2Test16})
        mustMiss(font, m_testMFontFlags[font], false, "");

    // A cached font changed in one attribute that shapes its tag misses;
    // one changed only where the tag does not depend on it hits. The font
    // is made again afterwards.
    struct Change {
        TestFont font;
        bool defineFont4;
        // Keep the flag word in step with the style: a row that turns italic on in the font also
        // sets the italic bit, as a caller with such a font would.
        unsigned short flagsOn, flagsOff;
        bool hits;
        // A plain function pointer, so the lambdas in the tables cannot capture anything.
        void (*change)(MFont&);
        const char* what;
    };
    auto runChanges = [&](const std::vector<Change>& changes) {
        for (const Change& row : changes) {
            const int index = row.font;
            MFont& font = *m_testMFonts[size_t(index)];
            row.change(font);
            // Bits in flagsOff win over those in flagsOn. For font 2 with italic off, (6 | 0) & ~2
            // gives 4; for font 1 with italic on, (5 | 2) & ~0 gives 7.
            const unsigned short flags =
                static_cast<unsigned short>((m_testMFontFlags[size_t(index)] | row.flagsOn) & ~row.flagsOff);
            const bool found = static_cast<bool>(find(row.font, flags, row.defineFont4));
            if (row.hits)
                KS_UNITTEST_ASSERT_MSG(found, "tagCache.FindFontEntryForMFont(m_testMFonts[index], "
                                              "m_testMFontFlags[index], false) : "
                                                  << (FontRef{row.font}) << ", " << row.what);
            else
                KS_UNITTEST_ASSERT_MSG(!found, "!tagCache.FindFontEntryForMFont(m_testMFonts[index], "
                                               "m_testMFontFlags[index], "
                                                   << (row.defineFont4 ? "true" : "false") << ") : "
                                                   << (FontRef{row.font}) << ", " << row.what);
            // Done after each row, hit or miss, so that changes never pile up and two rows can use
            // the same font.
            RecreateFont(index);
        }
    };
    runChanges({
        {kDefineFont4Test0_Surrogate, true, 0, 0, false,
         [](MFont& f) {
             // The code list is cut back to its old length after the pair is added, so the glyph
             // count stays equal and only the glyphs themselves can cause the miss.
             const size_t count = f.m_codes.size();
             f.AddGlyphPair(100, 200);
             f.m_codes.resize(count);
         },
         "one more glyph pair, the glyph count unchanged"},
        {kDefineFont4Test1_bold, true, sfont4FlagsItalic, 0, false, [](MFont& f) { f.m_style.italic = 1; },
         "italic"},
        {kDefineFont3Test8, false, 0, 0, false, [](MFont& f) { f.m_style.fontKey = 0; }, "font key 0"},
        {kDefineFont4Test2_ital, true, 0, sfont4FlagsItalic, false, [](MFont& f) { f.m_style.italic = 0; },
         "italic off"},
        {kDefineFont3Test9_missingFont, false, 0, 0, false, [](MFont& f) { f.m_style.missingFontName = CString(); },
         "no missing-font name"},
        {kDefineFont2Test15, false, 0, 0, false, [](MFont& f) { f.m_style.size = 20480; }, "style size 20480"},
    });

    // The fifth add passes the memory limit: fonts 0 and 1, used least
    // recently, are evicted and stay listed until the clean-up.
    add(kDefineFont4Test6, true, {3, 4, 7, 0});
    add(kDefineFont3Test11_chainKey, false, {4, 4, 8, 0});
    add(kDefineFont4Test3_oneGlyph, true, {4, 5, 9, 0});
    // Ten chunks fill the limit exactly and evict nothing; only going beyond it does.
    add(kDefineFont4Test4_deviceItal, true, {4, 6, 10, 0});
    // The eleventh chunk goes beyond ten, and eviction runs down to 90 % of the limit, that is
    // nine. Dropping one entry would leave ten, so two go. The DefineFont4 list still shows 6
    // because evicted entries stay in it for now.
    add(kDefineFont3Test14_vertical, false, {5, 6, 9, -1});
    tagCache.CleanUpDeletedEntries();
    // Six listed entries less the two evicted ones leaves fonts 2, 3, 4 and 6.
    KS_UNITTEST_ASSERT(tagCache.FontCache4().size() == 4);
    // Entries evicted from memory are dropped, not moved to files.
    KS_UNITTEST_ASSERT(tagCache.GetDiskCache().GetSize() == 0);

    // An entry of exactly the largest in-memory size goes to a file.
    tagCache.SetMaxMemoryEntrySize(fakeDataSize);
    add(kDefineFont4Test7, true, {5, 5, 9, 1});
    add(kDefineFont3Test10_smallText, false, {6, 5, 9, 2});
    add(kDefineFont3Test12_chainKeyDevice, false, {7, 5, 9, 3});
    // Four entries went to files while memory stayed at nine chunks, so the disk part keeps its
    // own total and puts no pressure on the memory part.
    add(kDefineFont3Test13_device, false, {8, 5, 9, 4});

    struct Placed {
        TestFont font;
        bool defineFont4;
        bool inFile;
    };
    // All entries that must still be there: 17 fonts, less the evicted 0 and 1, less 5 and 16,
    // which were never added, makes 13. Nine are in memory and four in files, matching the sizes
    // checked above.
    const Placed secondPass[] = {
        {kDefineFont4Test2_ital, true, false},         {kDefineFont4Test3_oneGlyph, true, false},
        {kDefineFont4Test4_deviceItal, true, false},   {kDefineFont4Test6, true, false},
        {kDefineFont4Test7, true, true},               {kDefineFont3Test8, false, false},
        {kDefineFont3Test9_missingFont, false, false}, {kDefineFont3Test10_smallText, false, true},
        {kDefineFont3Test11_chainKey, false, false},   {kDefineFont3Test12_chainKeyDevice, false, true},
        {kDefineFont3Test13_device, false, true},      {kDefineFont3Test14_vertical, false, false},
        {kDefineFont2Test15, false, false},
    };
    for (const Placed& row : secondPass) {
        EntryPtr fontEntry = mustHit(row.font, row.defineFont4, row.font != kDefineFont2Test15);
        KS_UNITTEST_ASSERT_MSG(fontEntry->CachedToFile() == row.inFile && fontEntry->GetDataLen() == fakeDataSize,
                               (row.inFile ? "" : "!") << "fontEntry->CachedToFile() && fontEntry->GetDataLen() == "
                                                          "fakeDataSize ("
                                                       << (FontRef{row.font}) << ")");
        KS_UNITTEST_ASSERT_MSG(DataEquals(fontEntry, tagCache, fakeFontData, fakeDataSize),
                               "DataEquals(fontEntry, tagCache, fakeFontData, fakeDataSize) (" << (FontRef{row.font})
                                                                                               << ")");
    }
    // Fonts 0 and 1 were evicted and cleaned up, fonts 5 and 16 never added; the look-up must give
    // the same empty result for both reasons.
    mustMiss(kDefineFont4Test0_Surrogate, m_testMFontFlags[kDefineFont4Test0_Surrogate], true, "");
    mustMiss(kDefineFont4Test1_bold, m_testMFontFlags[kDefineFont4Test1_bold], true, "");
    mustMiss(kDefineFont4Test5, m_testMFontFlags[kDefineFont4Test5], true, "");
    mustMiss(kDefineFont2Test16, m_testMFontFlags[kDefineFont2Test16], false, "");

    // One file in the scratch folder for each entry held on disk.
    std::vector<revozodod::filesupport::File> filesVec;
    for (auto it = tagCache.GetCacheDir().BeginFiles(false); it != tagCache.GetCacheDir().EndFiles(); ++it)
        filesVec.push_back(*it);
    // Fonts 7, 10, 12 and 13, the ones added after the entry limit was lowered.
    KS_UNITTEST_ASSERT(filesVec.size() == 4);

    runChanges({
        {kDefineFont4Test1_bold, true, 0, 0, false,
         [](MFont& f) { f.m_glyphMap = std::make_unique<GlyphAllocationMap>(); }, "an empty glyph set"},
        {kDefineFont4Test3_oneGlyph, true, 0, 0, false,
         [](MFont& f) {
             // The set still has one member and the code list is untouched, so the miss shows that
             // the members are compared and not just their number.
             f.m_glyphMap = std::make_unique<GlyphAllocationMap>();
             f.m_glyphMap->AddGlyph(0xFFFE);
         },
         "the glyph set 0xFFFE in place of 0xFFFF"},
        {kDefineFont4Test4_deviceItal, true, 0, 0, false, [](MFont& f) { f.m_glyphMap->AddGlyphRange(200, 3000); },
         "characters 200 to 3000 added"},
        {kDefineFont4Test4_deviceItal, true, sfont4FlagsBold, 0, false, [](MFont& f) { f.m_style.bold = 1; },
         "bold"},
        {kDefineFont3Test10_smallText, false, 0, 0, false, [](MFont& f) { f.m_style.bitmapSize = 1; },
         "small-text size 1"},
        {kDefineFont3Test10_smallText, false, 0, 0, false, [](MFont& f) { f.m_style.aliasText = 0; },
         "small text off"},
        {kDefineFont3Test10_smallText, false, 0, 0, false, [](MFont& f) { f.m_style.characterPosition = 0; },
         "character position 0"},
        {kDefineFont3Test10_smallText, false, 0, 0, true,
         [](MFont& f) {
             // Font 10 has orientation 0, where these two settings do not count. Font 14 has
             // orientation 1, and there changing either of them must miss.
             f.m_style.ideographic = 1;
             f.m_style.rotation = 1;
         },
         "vertical layout and rotation on a horizontal font"},
        {kDefineFont3Test11_chainKey, false, 0, 0, false, [](MFont& f) { f.m_style.chainFontKey = 1; },
         "chain font key 1"},
        {kDefineFont3Test12_chainKeyDevice, false, 0, 0, true, [](MFont& f) { f.m_style.chainFontKey = 101; },
         "chain font key 101 without glyphs"},
        {kDefineFont3Test13_device, false, 0, 0, false, [](MFont& f) { f.m_glyphMap->AddGlyphRange(200, 300); },
         "characters 200 to 300 added"},
        {kDefineFont3Test14_vertical, false, 0, 0, false, [](MFont& f) { f.m_style.ideographic = 0; },
         "vertical layout off"},
        {kDefineFont3Test14_vertical, false, 0, 0, false, [](MFont& f) { f.m_style.rotation = 0; }, "rotation off"},
        {kDefineFont3Test14_vertical, false, 0, 0, false, [](MFont& f) { f.m_style.orientation = 0; },
         "horizontal orientation"},
    });
}

void SwfTagCacheTest::SoundCacheTest(const TestContext&)
{
    const unsigned char* fakeData = FakeData();
    // The nine sounds of the first two rounds take 42 chunks on disk, so one chunk stays free and
    // the next sound of three chunks passes the limit.
    const uint64_t diskLimit = uint64_t{fakeDataSize} * 43;
    // The memory limit of three chunks is just enough for sounds 0 and 1, with one and two chunks.
    std::unique_ptr<Cache> cache = MakeScratchCache(fakeDataSize * 3, &diskLimit, fakeDataSize * 2 + 1);
    Cache& tagCache = *cache;
    CheckScratchFolder(tagCache);

    // Sound i: its own samples out of the fake data, and its own settings.
    std::vector<CAuthorSound> fakeSounds(20);
    for (int i = 0; i < 20; ++i) {
        CAuthorSound& sound = fakeSounds[size_t(i)];
        sound.Init();
        sound.format = 0;
        // Sound 0 takes 248 bytes from offset 20, sound 1 takes 243 from offset 40, and sound 19
        // takes 153 from offset 400. Start and length differ for each sound, and fakeDataSize must
        // be at least 553 for the last copy to stay inside the buffer.
        sound.nSamples = uint32_t((994 - 20 * i) / 4);
        sound.samples = CSampleBuffer::Create(sound.nSamples);
        std::memcpy(sound.samples->Data(), fakeData + 20 + 20 * i, sound.nSamples);
    }
    struct Settings {
        int format;
        unsigned int sampleCount;
        int maxFormat;
        int compressBits;
    };
    // Every field changes with i, so no two sounds share settings: sound 3 gets format 3, sample
    // count 994, maximum format 30 and 53 compression bits.
    auto settingsOf = [](int i) { return Settings{i, unsigned(1024 - 10 * i), 10 * i, i + 50}; };
    auto soundCount = [&] { return CalcSizeForStringToSwfTagCacheEntryVectorMap(tagCache.SoundCache()); };
    // Runs one sound through the cache in the order it requires: start, then the chunks, then
    // finish or cancel. The key from the start call and the same four settings go with each later
    // call.
    auto build = [&](int sound, const Settings& s, int chunks, bool finish, int laterBy) {
        const CString key =
            tagCache.StartEventSound(&fakeSounds[size_t(sound)], s.format, s.sampleCount, s.maxFormat, s.compressBits);
        // The active entry is used just below, so it has to exist once the start call returns.
        KS_UNITTEST_ASSERT(tagCache.GetActiveEventSound());
        // The time is moved before any data arrives, so the new entry already counts as the most
        // recent one when its chunks pass a limit.
        if (laterBy)
            tagCache.GetActiveEventSound()->SetLastUsed(tagCache.GetActiveEventSound()->GetLastUsed() + laterBy);
        for (int k = 0; k < chunks; ++k)
            tagCache.AddDataToEventSound(key, s.format, s.sampleCount, s.maxFormat, s.compressBits, fakeData,
                                         fakeDataSize);
        if (finish)
            tagCache.FinishEventSound(key, s.format, s.sampleCount, s.maxFormat, s.compressBits);
        else
            tagCache.CancelEventSound(key, s.format, s.sampleCount, s.maxFormat, s.compressBits);
    };
    auto find = [&](int sound, const Settings& s) {
        return tagCache.FindEventSound(&fakeSounds[size_t(sound)], s.format, s.sampleCount, s.maxFormat,
                                       s.compressBits);
    };
    // Sound i found with its i + 1 chunks, in memory for 0 and 1; then
    // made i seconds more recent when `age` is set.
    auto checkFound = [&](int i, bool age) {
        EntryPtr soundEntry = find(i, settingsOf(i));
        KS_UNITTEST_ASSERT_MSG(soundEntry, "soundEntry = tagCache.FindEventSound(&(fakeSounds[i]), format, "
                                           "sampleCount, maxFormat, compressBits) : sound "
                                               << i);
        if (i < 2)
            KS_UNITTEST_ASSERT_MSG(!soundEntry->CachedToFile(), "sound " << i);
        else
            KS_UNITTEST_ASSERT_MSG(soundEntry->CachedToFile(), "sound " << i);
        KS_UNITTEST_ASSERT_MSG(DataEquals(soundEntry, tagCache, fakeData, fakeDataSize, unsigned(i + 1)),
                               "sound " << i);
        KS_UNITTEST_ASSERT_MSG(soundEntry->IsComplete(), "sound " << i);
        // Added to the present time, so sound 0 stays the oldest and the highest index becomes the
        // most recent; the evictions below depend on this order.
        if (age)
            soundEntry->SetLastUsed(soundEntry->GetLastUsed() + i);
        return soundEntry;
    };

    // Sounds 0 and 1 (one and two chunks) stay below the entry limit of
    // two chunks and a byte; 2, 3 and 4 go to files.
    for (int i = 0; i < 5; ++i) {
        build(i, settingsOf(i), i + 1, true, 0);
        KS_UNITTEST_ASSERT_MSG(soundCount() == size_t(i + 1),
                               "CalcSizeForStringToSwfTagCacheEntryVectorMap(tagCache.m_soundCache) == " << i + 1);
    }
    // Sounds 0 and 1 give 1 + 2 = 3 chunks in memory, which fills that limit without passing it.
    KS_UNITTEST_ASSERT(tagCache.GetMemoryCache().GetSize() == fakeDataSize * 3);
    // Sounds 2, 3 and 4 give 3 + 4 + 5 = 12 chunks on disk.
    KS_UNITTEST_ASSERT(tagCache.GetDiskCache().GetSize() == fakeDataSize * 12);
    for (int i = 0; i < 5; ++i) {
        EntryPtr soundEntry = checkFound(i, false);
        // One chunk in a buffer of two and a byte is trimmed; two are not.
        if (i == 0)
            KS_UNITTEST_ASSERT(soundEntry->GetDataLen() == soundEntry->GetTagDataSize());
        if (i == 1)
            KS_UNITTEST_ASSERT(soundEntry->GetDataLen() + 1 == soundEntry->GetTagDataSize());
    }

    // A look-up misses on any one setting, and for other samples.
    struct Miss {
        const char* what;
        void (*change)(Settings&);
    };
    // None of these values occurs in the settings of sounds 0 to 4, so each row makes a real
    // change: the formats are 0 to 4, the maximum formats 0, 10, 20, 30 and 40, and the
    // compression bits 50 to 54.
    const Miss misses[] = {
        {"format 20", [](Settings& s) { s.format = 20; }},
        {"sample count 50", [](Settings& s) { s.sampleCount = 50; }},
        {"maximum format 5", [](Settings& s) { s.maxFormat = 5; }},
        {"compression bits 45", [](Settings& s) { s.compressBits = 45; }},
    };
    for (const Miss& miss : misses)
        for (int i = 0; i < 5; ++i) {
            Settings s = settingsOf(i);
            miss.change(s);
            KS_UNITTEST_ASSERT_MSG(!find(i, s), "!tagCache.FindEventSound(&(fakeSounds[i]), format, sampleCount, "
                                                "maxFormat, compressBits) : sound "
                                                    << i << ", " << miss.what);
        }
    // Pairs the settings of sound i with the samples of the next sound. For i = 4 that is sound 5,
    // which has not been built at this point.
    for (int i = 0; i < 5; ++i)
        KS_UNITTEST_ASSERT_MSG(!find(i + 1, settingsOf(i)), "!tagCache.FindEventSound(&(fakeSounds[i+1]), format, "
                                                            "sampleCount, maxFormat, compressBits) : sound "
                                                                << i);

    for (int i = 5; i < 9; ++i) {
        build(i, settingsOf(i), i + 1, true, 0);
        KS_UNITTEST_ASSERT_MSG(soundCount() == size_t(i + 1),
                               "CalcSizeForStringToSwfTagCacheEntryVectorMap(tagCache.m_soundCache) == " << i + 1);
    }
    KS_UNITTEST_ASSERT(tagCache.GetMemoryCache().GetSize() == fakeDataSize * 3);
    // Sounds 5 to 8 add 6 + 7 + 8 + 9 = 30 chunks to the 12 already there, one below the limit of
    // 43.
    KS_UNITTEST_ASSERT(tagCache.GetDiskCache().GetSize() == fakeDataSize * 42);
    for (int i = 0; i < 9; ++i)
        checkFound(i, true);

    // Three more chunks on disk pass its limit: the disk entries used
    // least recently (sounds 2 and 3) are evicted, down to 90 %.
    const Settings other{100, 100, 100, 100};
    // Sound 1 again, with other settings and three chunks, so it becomes a second entry beside the
    // first and goes to a file. Ten seconds ahead, it is more recent than sound 8, which was moved
    // by eight.
    build(1, other, 3, true, 10);
    // Nine sounds and the new one; the two evicted entries are still listed until the clean-up.
    KS_UNITTEST_ASSERT(soundCount() == 10);
    tagCache.CleanUpDeletedEntries();
    KS_UNITTEST_ASSERT(soundCount() == 8);
    KS_UNITTEST_ASSERT(tagCache.GetMemoryCache().GetSize() == fakeDataSize * 3);
    // 42 + 3 = 45 passes 43, and 90 % of 43 is 38.7. Without sound 2 there are 42 chunks, still
    // too many; without sound 3 as well there are 38.
    KS_UNITTEST_ASSERT(tagCache.GetDiskCache().GetSize() == fakeDataSize * 38);
    // The surviving sounds are moved forward once more, keeping their order for the evictions at
    // the end.
    for (int i = 0; i < 9; ++i) {
        if (i == 2 || i == 3)
            KS_UNITTEST_ASSERT_MSG(!find(i, settingsOf(i)), "!soundEntry : sound " << i);
        else
            checkFound(i, true);
    }
    {
        EntryPtr soundEntry = find(1, other);
        KS_UNITTEST_ASSERT_MSG(soundEntry, "soundEntry = tagCache.FindEventSound(&(fakeSounds[1]), 100, 100, 100, 100)");
        KS_UNITTEST_ASSERT(soundEntry->CachedToFile());
        KS_UNITTEST_ASSERT(DataEquals(soundEntry, tagCache, fakeData, fakeDataSize, 3));
        KS_UNITTEST_ASSERT(soundEntry->IsComplete());
        // Moves this entry ahead of sound 8 again, so the two stay the most recent ones on disk.
        soundEntry->SetLastUsed(soundEntry->GetLastUsed() + 10);
    }

    // A cancelled sound leaves nothing.
    build(0, Settings{200, 200, 200, 200}, 1, false, 0);
    // The cancelled sound is gone from the list without a clean-up call, unlike an evicted entry.
    KS_UNITTEST_ASSERT(soundCount() == 8);
    KS_UNITTEST_ASSERT(!tagCache.GetActiveEventSound());
    KS_UNITTEST_ASSERT(!tagCache.FindEventSound(&(fakeSounds[0]), 200, 200, 200, 200));

    // Lowered limits evict at once, least recently used first.
    tagCache.GetMemoryCache().SetLimit(1024);
    // Even sound 0 with its single chunk does not stay under the new limit.
    KS_UNITTEST_ASSERT(tagCache.GetMemoryCache().GetSize() == 0);
    tagCache.GetDiskCache().SetLimit(20480);
    // What remains is the most recent pair, the extra entry of sound 1 with 3 chunks and sound 8
    // with 9. Sound 7, next in order, would bring the total to 20 chunks.
    KS_UNITTEST_ASSERT(tagCache.GetDiskCache().GetSize() == fakeDataSize * 12);
    tagCache.CleanUpDeletedEntries();
    // Both memory entries and the evicted disk entries leave the list here, and the two disk
    // entries remain.
    KS_UNITTEST_ASSERT(soundCount() == 2);
    // The sounds go last to first, then the cache with its folder.
    while (!fakeSounds.empty())
        fakeSounds.pop_back();
}

} // namespace KestoUnitTests
