// Source files and text encodings: byte-order marks, the file layer, UTF-8
// decoding with its byte fallback, multibyte text, the scanner's character
// classes and the number-text tests.
#include <gtest/gtest.h>

#include "AscTestSupport.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ASCompilerShared/AscFile.h"
#include "Utility/MultiByteText.h"

namespace fs = std::filesystem;

namespace {

using asctest::ReadFile;
using asctest::Scratch;
using asctest::WriteFile;



// Takes an explicit count, so units after a null are kept, and widens them so that they compare
// directly with the hex values in the table.
std::vector<unsigned> Units(const char16_t* text, int count)
{
    return std::vector<unsigned>(text, text + count);
}

TEST(SourceText, ByteOrderMarksOverrideTheEncoding)
{
    // A mark wins over the encoding passed in: the first row asks for multibyte text and still
    // gets UTF-16. The marks themselves never appear in the text.
    const struct {
        const char* what;
        // Rows with zero bytes give their length explicitly, as a plain literal would be cut at
        // the first zero.
        std::string bytes;
        AscEncoding encoding;
        const char16_t* text;
    } cases[] = {
        {"UTF-16 LE", std::string("\xFF\xFE\x61\x00\x62\x00", 6), kAscMultiByte, u"ab"},
        {"UTF-16 BE", std::string("\xFE\xFF\x00\x61\x00\x62", 6), kAscUTF8, u"ab"},
        {"UTF-8 mark", "\xEF\xBB\xBF\xC3\xA9t\xC3\xA9", kAscMultiByte, u"\u00E9t\u00E9"},
        {"UTF-8 without mark", "\xC3\xA9t\xC3\xA9", kAscUTF8, u"\u00E9t\u00E9"},
        {"odd UTF-16 loses its last byte", std::string("\xFF\xFE\x61\x00\x62", 5), kAscMultiByte, u"a"},
        {"a 0 byte ends UTF-8", std::string("ab\0cd", 5), kAscUTF8, u"ab"},
        {"a mark alone", "\xEF\xBB\xBF", kAscMultiByte, u""},
        {"one byte", "a", kAscUTF8, u"a"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const CString path = WriteFile("source.as", c.bytes);
        EXPECT_EQ(AscReadFile(path, c.encoding), CString(c.text));
    }
    // A missing file, a null path and an empty path all give empty text, so the result alone does
    // not tell a missing file from an empty one.
    EXPECT_TRUE(AscReadFile(CString::FromUtf8((Scratch() / "missing.as").string()), kAscUTF8).IsEmpty());
    EXPECT_TRUE(AscReadFile(nullptr, kAscUTF8).IsEmpty());
    EXPECT_TRUE(AscReadFile(u"", kAscUTF8).IsEmpty());

    short code = 0;
    // The return value is the length of the mark in bytes, and the kind goes into the second
    // argument. A failed match overwrites that with kBomNone, so nothing stays from the call
    // before.
    EXPECT_EQ(GetEncodingFromBOM("\xEF\xBB\xBFx", code), 3);
    EXPECT_EQ(code, kBomUTF8);
    EXPECT_EQ(GetEncodingFromBOM("\xEF\xBB", code), 0) << "a cut mark is none";
    EXPECT_EQ(code, kBomNone);
    EXPECT_EQ(GetEncodingFromBOM("\xFE\xFF", code), 2);
    EXPECT_EQ(code, kBomUTF16BE);
}

TEST(SourceText, MultibyteTextUsesTheSystemCodePage)
{
    // The code page is shared state and has to be set before the conversions. The call with 0 at
    // the end keeps 1252 from staying in force for later tests.
    CUTFConversion::SetSystemCodePage(1252);
    const CString path = WriteFile("latin.as", "caf\xE9 \x80");
    // Byte 0x80 is the euro sign in code page 1252 but a control character in Latin-1, so this
    // byte tells the two apart.
    EXPECT_EQ(AscReadFile(path, kAscMultiByte), CString(u"caf\u00E9 \u20AC"));
    std::string bytes;
    ConvertWideToMBCS(CString(u"caf\u00E9"), bytes);
    EXPECT_EQ(bytes, "caf\xE9");
    CString text;
    ConvertMBCSToWide(std::string("\x80z"), text);
    EXPECT_EQ(text, CString(u"\u20ACz"));
    // An empty input has to clear the text, which still holds the result of the previous
    // conversion.
    ConvertMBCSToWide(std::string(), text);
    EXPECT_TRUE(text.IsEmpty());
    CUTFConversion::SetSystemCodePage(0);
}

TEST(SourceText, Utf8DecodingFallsBackToOneUnitPerByte)
{
    // Bytes that form no valid sequence become one unit each with the same value, so nothing is
    // dropped: a cut E2 82 stays two units. Four valid bytes become a surrogate pair. Overlong
    // forms count as invalid, while an encoded surrogate is let through.
    const struct {
        const char* what;
        std::string bytes;
        std::vector<unsigned> units;
    } cases[] = {
        {"a lone E9", "\xE9", {0xE9}},
        {"C3 A9", "\xC3\xA9", {0xE9}},
        {"four bytes", "\xF0\x9F\x98\x80", {0xD83D, 0xDE00}},
        {"overlong E0", "\xE0\x80\x80", {0xE0, 0x80, 0x80}},
        {"overlong F0", "\xF0\x80\x80\x80", {0xF0, 0x80, 0x80, 0x80}},
        {"a cut sequence", "a\xE2\x82", {0x61, 0xE2, 0x82}},
        {"C0 and F5", "\xC0\xF5", {0xC0, 0xF5}},
        {"three bytes", "\xE2\x82\xAC", {0x20AC}},
        {"encoded surrogates pass", "\xED\xA0\x80", {0xD800}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const int count = static_cast<int>(c.bytes.size());
        // Without a buffer the call only counts, and the count includes the closing null, hence
        // the one added below.
        const int need = ConvertUTF8ToUT16(c.bytes.data(), count, nullptr, 0);
        EXPECT_EQ(need, static_cast<int>(c.units.size()) + 1);
        // Filled with question marks, so the null found at the end must have been written by the
        // conversion.
        std::vector<char16_t> buffer(static_cast<size_t>(need), u'?');
        EXPECT_EQ(ConvertUTF8ToUT16(c.bytes.data(), count, buffer.data(), need), need) << "exactly the counted room";
        EXPECT_EQ(Units(buffer.data(), need - 1), c.units);
        EXPECT_EQ(buffer[static_cast<size_t>(need) - 1], 0);
        // Too little room gives 0 rather than a shortened text, so a caller can test the return
        // value alone.
        EXPECT_EQ(ConvertUTF8ToUT16(c.bytes.data(), count, buffer.data(), need - 1), 0) << "one short";
    }
    EXPECT_EQ(ConvertUTF8ToUT16(nullptr, 3, nullptr, 0), 0);
    // A pair needs two units of room.
    char16_t two[2];
    // With the closing null this text needs three units, so two are refused.
    EXPECT_EQ(ConvertUTF8ToUT16("\xF0\x9F\x98\x80", 4, two, 2), 0);
}

TEST(SourceText, ConversionsOfEachEncoding)
{
    const struct {
        AscEncoding encoding;
        std::string bytes;
        const char16_t* text;
    } cases[] = {
        {kAscUTF16, std::string("a\0b\0", 4), u"ab"},
        {kAscUTF16Swapped, std::string("\0a\0b", 4), u"ab"},
        {kAscUTF8, "\xE2\x82\xAC", u"\u20AC"},
        {kAscMultiByte, "plain", u"plain"},
        {kAscMultiByte, std::string("ab\0cd", 5), u"ab"},
        {kAscUTF16, "", u""},
    };
    // These bytes carry no mark, so the encoding passed in decides. The result is wrapped without
    // a length, which relies on its closing null, also for empty input.
    for (const auto& c : cases) {
        const auto text = AscConvertFileToWide(c.encoding, c.bytes.data(), static_cast<int>(c.bytes.size()));
        EXPECT_EQ(CString(text.get()), CString(c.text)) << c.encoding;
    }
}

TEST(SourceText, CharacterClassesAndNumberTexts)
{
    EXPECT_TRUE(asc_iswdigit(u'0'));
    EXPECT_TRUE(asc_iswdigit(u'9'));
    // Only the ASCII digits count. A locale-aware test could accept other decimal digits and so
    // change which texts scan as numbers.
    EXPECT_FALSE(asc_iswdigit(0x0661)) << "Arabic-Indic digit";
    EXPECT_FALSE(asc_iswdigit(0xFF11)) << "fullwidth digit";
    EXPECT_FALSE(asc_iswdigit(0xB2));
    EXPECT_TRUE(asc_iswalpha(u'a'));
    EXPECT_TRUE(asc_iswalpha(u'Z'));
    EXPECT_FALSE(asc_iswalpha(u'_'));
    EXPECT_FALSE(asc_iswalpha(u'5'));

    // Octal means a leading 0 with octal digits only, so "08" is neither and a single "0" is
    // octal. A sign may come first. Hex needs a small x, just as in the scanner, so "0X1F" is
    // neither.
    const struct {
        const char16_t* text;
        bool octal;
        bool hex;
    } cases[] = {
        {u"0", true, false},    {u"017", true, false}, {u"-07", true, false}, {u"+0", true, false},
        {u"08", false, false},  {u"0x1", false, true}, {u"0x1F", false, true}, {u"-0x1", false, true},
        {u"0X1F", false, false}, {u"7", false, false},  {u"", false, false},   {u"-", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(CString(c.text).ToUtf8());
        EXPECT_EQ(IsOctalNumberW(c.text), c.octal);
        EXPECT_EQ(IsHexNumberW(c.text), c.hex);
    }
    EXPECT_FALSE(IsOctalNumberW(nullptr));
    EXPECT_FALSE(IsHexNumberW(nullptr));
}

TEST(AscFile, OpensReadsAndWrites)
{
    const CString missing = CString::FromUtf8((Scratch() / "new.aso").string());
    AscFile file;
    // Mode 0 opens only what exists, so new.aso must not be in the scratch folder when the test
    // starts.
    EXPECT_FALSE(file.Open(missing, 0));
    EXPECT_TRUE(file.Open(missing, 1)) << "mode 1 creates it";
    EXPECT_EQ(file.Write("abcdef", 6), 6);
    EXPECT_EQ(file.Write("x", 0), 0);
    file.Close();
    // Asked after Close, the length is still that of the file written.
    EXPECT_EQ(file.GetLength(), 6);

    ASSERT_TRUE(file.Open(missing, 2));
    char buffer[8] = {};
    EXPECT_EQ(file.Read(buffer, 2), 2);
    EXPECT_EQ(std::string(buffer, 2), "ab");
    // Reading and writing share one position: after "ab" the write replaces "cd", and the next
    // read goes on with "ef".
    EXPECT_EQ(file.Write("XY", 2), 2) << "writes where reading stopped";
    // Eight bytes are asked for but only two are left, and the return value is the number really
    // read.
    EXPECT_EQ(file.Read(buffer, 8), 2) << "no more than is left";
    EXPECT_EQ(std::string(buffer, 2), "ef");
    file.Close();
    EXPECT_EQ(AscReadFile(missing, kAscUTF8), CString(u"abXYef"));

    ASSERT_TRUE(file.Open(missing, 0));
    EXPECT_EQ(file.Write("zz", 2), 0) << "read only";
    // An object that was never opened answers 0 to both calls.
    AscFile none;
    EXPECT_EQ(none.GetLength(), 0);
    EXPECT_EQ(none.Read(buffer, 1), 0);
}

} // namespace
