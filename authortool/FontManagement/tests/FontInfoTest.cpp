// Preview samples and sizes of fonts, and the font information file that
// keeps them from run to run.
#include "FontManagement/FontManager.h"
#include "FontManagement/tests/FontTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace {

// Checks how preview samples and their sizes are made, kept in one record per font key, written as
// text and read back. KeyOf gets from a name to the key that the other calls take, and the sample
// and size calls fill the record behind that key on demand. GetFontInfoRecord gives a pointer into
// the manager's own records, so the tests can alter a record and see the effect in later calls.
// SizeFontInfoRecords returns the records to their empty state, which has to happen before a text
// is read if nothing older is to show through.
class FontInfoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!fonts.Complete())
            GTEST_SKIP() << "font file not installed: " << fonts.Missing().front();
        manager = dynamic_cast<FontaroFontManager*>(fonts.Manager());
        ASSERT_NE(manager, nullptr);
        ASSERT_TRUE(manager->FontInfoFileRead());
    }
    uint32_t KeyOf(const char16_t* name) { return manager->GetFontMenuID(manager->LookupFont(name)); }
    std::u16string Sample(uint32_t key)
    {
        // Starts as "x" so that an empty sample has to be written by the manager; an untouched
        // buffer would come back as "x". Eight units hold six characters and the terminator.
        char16_t out[8] = {u'x'};
        manager->GetSampleString(key, out);
        return out;
    }
    std::string Ps(uint32_t key) { return manager->GetPSName(key).ToUtf8(); }
    fonttest::ManagedFonts fonts;
    FontaroFontManager* manager = nullptr;
};

TEST_F(FontInfoTest, SamplesByScriptOrFromTheFontsOwnCharacters)
{
    const uint32_t sans = KeyOf(u"DejaVu Sans");
    EXPECT_EQ(Sample(sans), u"Sample");
    const uint32_t japanese = KeyOf(u"DroidSansFallback");
    ASSERT_NE(japanese, 0u);
    EXPECT_EQ(Sample(japanese), u"\u6587\u5B57\u3082\u3058\u30E2\u30B8");
    EXPECT_EQ(std::u16string(manager->GetFontInfoRecord(japanese)->sample), Sample(japanese)) << "kept";
    // A key below the first valid one has no record, and gives an empty sample instead of an
    // error.
    EXPECT_EQ(Sample(manager->GetFirstKey() - 1), u"");
    // Made of the font's characters: six, never a blank.
    char16_t made[8];
    manager->MakeSampleString(manager->LookupFont(u"DejaVu Sans"), made);
    // The blank U+0020 is passed over and the next six characters the font has are taken, U+0021
    // to U+0026.
    EXPECT_EQ(std::u16string(made), u"!\"#$%&");
    EXPECT_TRUE(manager->CheckSampleString(manager->LookupFont(u"DejaVu Sans"), u"Sample"));
    EXPECT_FALSE(manager->CheckSampleString(manager->LookupFont(u"DejaVu Sans"), u"\u6587"));
}

TEST_F(FontInfoTest, SizesAndMissingGlyphs)
{
    const uint32_t sans = KeyOf(u"DejaVu Sans");
    // Nonzero at the start, so the zeros expected for an empty string must have been written.
    int16_t w = 7, h = 7;
    manager->GetStringSize(sans, CString(), 12, w, h, false);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
    int16_t plainWidth = 0, plainHeight = 0, counted = 0, unused = 0;
    const CString text(u"ab\u6587\u5B57");
    manager->GetStringSize(sans, text, 12, plainWidth, plainHeight, true);
    // The last argument decides whether characters the font lacks add to the width: true leaves
    // them out, false counts them. Here "ab" is present and the two ideographs are not, which adds
    // 6, or 3 for each.
    manager->GetStringSize(sans, text, 12, counted, unused, false);
    EXPECT_GT(plainWidth, 0);
    EXPECT_EQ(counted, plainWidth + 6) << "two missing characters at 12 points";
    EXPECT_EQ(manager->CountNotDefGlyphs(manager->LookupFont(u"DejaVu Sans"), text), 2u);
    // Three characters go in, and only "a" and "b" have a glyph.
    EXPECT_EQ(manager->CountGlyphIDs(sans, u"ab\u6587", 3), 2);
    // Sample sizes grow with the preview size and are kept.
    int16_t small = 0, smallH = 0, large = 0, largeH = 0;
    manager->GetSampleSize(sans, 0, small, smallH);
    manager->GetSampleSize(sans, 4, large, largeH);
    EXPECT_GT(large, small);
    EXPECT_GT(largeH, smallH);
    // The preview size number is also the index into the record's widths, so size 4 lands in the
    // last of the five places.
    EXPECT_EQ(manager->GetFontInfoRecord(sans)->widths[4], large);
    int16_t below = 5, belowH = 5;
    manager->GetSampleSize(manager->GetFirstKey() - 1, 2, below, belowH);
    EXPECT_EQ(below, 0);
    EXPECT_EQ(belowH, 0);
}

TEST_F(FontInfoTest, SampleBitsUseThePalette)
{
    uint32_t palette[16];
    // Each entry gets a different value, so that a pixel tells which palette entry it was drawn
    // with.
    for (uint32_t i = 0; i < 16; ++i)
        palette[i] = 0xFF000000u | i;
    int rowBytes = 0, width = 0, height = 0;
    const auto bits = manager->GetSampleBits(KeyOf(u"DejaVu Sans"), 16, palette, rowBytes, width, height);
    ASSERT_TRUE(bits);
    EXPECT_GT(width, 30);
    EXPECT_GT(height, 8);
    // Rows have no padding at four bytes a pixel, which is what lets the loop below run over width
    // * height pixels as one array.
    EXPECT_EQ(rowBytes, width * 4);
    bool ink = false, paper = false;
    for (int i = 0; i < width * height; ++i) {
        // Entry 15 is full ink and entry 0 bare paper; a picture with only one of them would be
        // blank or solid.
        ink |= bits[size_t(i)] == palette[15];
        paper |= bits[size_t(i)] == palette[0];
    }
    EXPECT_TRUE(ink);
    EXPECT_TRUE(paper);
    EXPECT_FALSE(manager->GetSampleBits(manager->RegisterFontName(u"Nowhere"), 16, palette, rowBytes, width, height));
}

// A kept sample whose first character the font lacks is drawn in the font
// that the player's character metrics chain to for it, or not at all.
TEST_F(FontInfoTest, SampleBitsOfACharacterTheFontLacksComeFromTheChainFont)
{
    uint32_t palette[16];
    for (uint32_t i = 0; i < 16; ++i)
        palette[i] = 0xFF000000u | i;
    const uint32_t sans = KeyOf(u"DejaVu Sans");
    FontaroFontManager::FontInfoRec* record = manager->GetFontInfoRecord(sans);
    ASSERT_NE(record, nullptr);
    // A copy, not a reference: the record is overwritten below and must be put back at the end.
    const FontaroFontManager::FontInfoRec kept = *record;
    int rowBytes = 0, width = 0, height = 0;
    // The same characters drawn in the chain font itself.
    std::u16string_view japanese = u"\u6587\u5B57";
    japanese.copy(record->sample, japanese.size());
    // u16string_view::copy writes no terminator, so it is added by hand; without it the tail of
    // the older sample would stay attached.
    record->sample[japanese.size()] = 0;
    const uint32_t fallback = KeyOf(u"DroidSansFallback");
    ASSERT_NE(fallback, 0u);
    FontaroFontManager::FontInfoRec* own = manager->GetFontInfoRecord(fallback);
    // The fallback font borrows the whole record for one drawing, which gives the size to compare
    // with, and gets its own back before the cases run.
    const FontaroFontManager::FontInfoRec ownKept = *own;
    *own = *record;
    int chainWidth = 0, chainHeight = 0;
    ASSERT_TRUE(manager->GetSampleBits(fallback, 16, palette, rowBytes, chainWidth, chainHeight));
    *own = ownKept;
    struct Case {
        const char* name;
        std::u16string sample;
        bool drawn;
    };
    // The first character decides. In the second case DejaVu Sans has the "a", yet nothing is
    // drawn because no font has U+0378 before it.
    const Case cases[] = {
        {"a character of the chain font", u"\u6587\u5B57", true},
        {"a character no font has", u"\u0378a", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.sample.copy(record->sample, c.sample.size());
        record->sample[c.sample.size()] = 0;
        // Cleared in every pass, so that sizes left by an earlier drawing cannot satisfy the
        // comparison.
        width = height = 0;
        const auto bits = manager->GetSampleBits(sans, 16, palette, rowBytes, width, height);
        EXPECT_EQ(bool(bits), c.drawn);
        if (c.drawn) {
            EXPECT_EQ(width, chainWidth) << "drawn in the chain font";
            EXPECT_EQ(height, chainHeight);
        }
    }
    *record = kept;
}

TEST_F(FontInfoTest, TheFileKeepsSamplesAndSizes)
{
    const uint32_t sans = KeyOf(u"DejaVu Sans"), japanese = KeyOf(u"DroidSansFallback");
    int16_t w, h;
    // Sizes are worked out when asked for, so each of the five is requested for both fonts before
    // the text is taken.
    for (int i = 0; i < 5; ++i) {
        manager->GetSampleSize(sans, i, w, h);
        manager->GetSampleSize(japanese, i, w, h);
    }
    const std::string text = manager->FontInfoText();
    const std::string sansLine = "<" + Ps(sans) + " widths=\"";
    EXPECT_NE(text.find(sansLine), std::string::npos) << "\"Sample\" has no attribute";
    // Six characters of four digits each, run together without separators: U+6587 gives "6587",
    // U+5B57 gives "5B57".
    EXPECT_NE(text.find("sample=\"65875B573082305830E230B8\""), std::string::npos) << "24 hexadecimal digits";
    // Copied by value, because the records are emptied before the text is read back.
    const FontaroFontManager::FontInfoRec sansBefore = *manager->GetFontInfoRecord(sans);
    const FontaroFontManager::FontInfoRec japaneseBefore = *manager->GetFontInfoRecord(japanese);

    manager->SizeFontInfoRecords();
    manager->ProcessFontInfoText(text);
    const FontaroFontManager::FontInfoRec& sansAfter = *manager->GetFontInfoRecord(sans);
    // The line carried no sample attribute, so the reader has to supply "Sample" itself.
    EXPECT_EQ(std::u16string(sansAfter.sample), u"Sample");
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(sansAfter.widths[i], sansBefore.widths[i]);
        EXPECT_EQ(sansAfter.heights[i], sansBefore.heights[i]);
    }
    EXPECT_EQ(std::u16string(manager->GetFontInfoRecord(japanese)->sample), std::u16string(japaneseBefore.sample));

    // Other orders, extra blanks, short size lists, nameless lines.
    manager->SizeFontInfoRecords();
    const std::string sansPs = Ps(sans);
    // Heights come before widths, and only three of five widths are given: places 0 to 2 become 1,
    // 2 and 3, while 3 and 4 stay 0.
    manager->ProcessFontInfoText("<" + sansPs + "   heights=\"4,5,6,7,8\"  widths=\"1,2,3\" >\n");
    const FontaroFontManager::FontInfoRec& r = *manager->GetFontInfoRecord(sans);
    EXPECT_EQ(r.widths[2], 3);
    EXPECT_EQ(r.widths[3], 0) << "unmatched numbers keep their values";
    EXPECT_EQ(r.heights[4], 8);
    manager->SizeFontInfoRecords();
    manager->ProcessFontInfoText("<" + sansPs + ">\n");
    // An accepted line without a sample would have set "Sample", so an empty one shows that the
    // line was not taken.
    EXPECT_EQ(manager->GetFontInfoRecord(sans)->sample[0], 0) << "no blank before \">\": ignored";
    // An empty second line ends the file.
    manager->SizeFontInfoRecords();
    // The first font's line is read, the empty line stops the reader, and the third line is never
    // reached, so the Japanese font's width stays 0.
    manager->ProcessFontInfoText("<" + sansPs + " widths=\"1,1,1,1,1\">\n\n<" + Ps(japanese) + " widths=\"2,2,2,2,2\">\n");
    EXPECT_EQ(manager->GetFontInfoRecord(sans)->widths[0], 1);
    EXPECT_EQ(manager->GetFontInfoRecord(japanese)->widths[0], 0);
    // Keys registered later have no record and are not written.
    const uint32_t later = manager->RegisterFontName(u"Registered Later");
    // Records cover the keys known when they were sized. A key registered afterwards gives null,
    // so callers must test the pointer.
    EXPECT_EQ(manager->GetFontInfoRecord(later), nullptr);

    // The file is replaced whole and reads back.
    ASSERT_TRUE(manager->WriteFontInfoFile());
    std::ifstream in(manager->FontInfoPath().ToUtf8(), std::ios::binary);
    // The extra parentheses keep this from being parsed as the declaration of a function.
    const std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(written, manager->FontInfoText());
}

}  // namespace
