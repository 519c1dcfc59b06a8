/*
 * Checks the conversions between UTF-8, UTF-16 and eight-bit text on short inputs whose exact
 * result is known. The two helpers run the low-level converters, which write into a caller's array
 * and only count when the target is null; the later tests use the functions that return terminated
 * copies. Input that cannot be converted gives replacement units, empty text or null, depending on
 * the function.
 */
#include "mp4/MP4Text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using MP4FILE::Utf16Unit;

std::vector<Utf16Unit> ToUtf16(const std::string& bytes)
{
    // No input here gives more than one unit a byte, and one more place is for the terminator. The
    // count returned leaves the terminator out, so the resize drops it.
    std::vector<Utf16Unit> units(bytes.size() + 1, 0xEEEE);
    const size_t n = MP4FILE::UTF8to16(bytes.data(), bytes.size(), units.data(), units.size());
    units.resize(n);
    return units;
}

std::string ToUtf8(const std::vector<Utf16Unit>& units)
{
    // The first call counts, the second fills exactly that many bytes, so the conversion must
    // succeed without room for a terminator.
    std::string out(MP4FILE::UTF16to8(units.data(), units.size(), nullptr, 0), '\0');
    EXPECT_EQ(MP4FILE::UTF16to8(units.data(), units.size(), out.data(), out.size()), out.size());
    return out;
}

TEST(MP4Text, Utf8SequencesBecomeOneUnitEach)
{
    struct Case {
        std::string bytes;
        std::vector<Utf16Unit> units;
    } cases[] = {
        {"A", {0x41}},
        {"\xC3\xA9", {0x00E9}},
        {"\xE2\x82\xAC", {0x20AC}},
        {"\xF0\x9F\x98\x80", {0xFFFD}},         // four bytes: one replacement
        {"\x85", {0x0085}},                     // a lone continuation byte is a unit of its value
        {"\xC3\x41", {0xFFFD}},                 // a bad continuation byte
        {"\xF8\x80\x80\x80\x80", {0xFFFD}},     // five bytes
        {"\xFC\x80\x80\x80\x80\x80", {0xFFFD}}, // six
        {"a\xC3\xA9z", {0x61, 0xE9, 0x7A}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(ToUtf16(c.bytes), c.units);
        EXPECT_EQ(MP4FILE::UTF8to16(c.bytes.data(), c.bytes.size(), nullptr, 0), c.units.size());
    }
}

TEST(MP4Text, Utf8CutOffEndsTheConversionWithATerminator)
{
    const std::string bytes = "ab\xE2\x82";
    // Counting and converting differ on a cut-off sequence: the count is 0, while the conversion
    // keeps the 2 units before it.
    EXPECT_EQ(MP4FILE::UTF8to16(bytes.data(), bytes.size(), nullptr, 0), 0u);
    Utf16Unit units[8];
    std::fill(std::begin(units), std::end(units), 0xEEEE);
    EXPECT_EQ(MP4FILE::UTF8to16(bytes.data(), bytes.size(), units, 8), 2u);
    EXPECT_EQ(units[0], u'a');
    EXPECT_EQ(units[2], 0);
    // The capacity bounds what is written, terminator included.
    std::fill(std::begin(units), std::end(units), 0xEEEE);
    // With room for one unit the text takes it and no terminator follows, as the untouched second
    // unit shows.
    EXPECT_EQ(MP4FILE::UTF8to16(bytes.data(), bytes.size(), units, 1), 1u);
    EXPECT_EQ(units[1], 0xEEEE);
}

TEST(MP4Text, Utf16UnitsBecomeOneToThreeBytes)
{
    EXPECT_EQ(ToUtf8({0x20AC}), "\xE2\x82\xAC");
    EXPECT_EQ(ToUtf8({0x41, 0xE9}), "A\xC3\xA9");
    // Surrogate halves are not combined: three bytes each.
    EXPECT_EQ(ToUtf8({0xD83D, 0xDE00}), "\xED\xA0\xBD\xED\xB8\x80");
    // A target too small for the next unit: 0 and a cleared first byte.
    const Utf16Unit euro[] = {0x41, 0x20AC};
    char target[3] = {'x', 'x', 'x'};
    // The letter takes 1 byte and the euro sign 3, together one more than the target holds; the
    // letter is not left behind as partial output.
    EXPECT_EQ(MP4FILE::UTF16to8(euro, 2, target, 3), 0u);
    EXPECT_EQ(target[0], 0);
}

TEST(MP4Text, CopiesAreTerminatedAndSwapOnRequest)
{
    const Utf16Unit text[] = {0x0041, 0x20AC, 0};
    EXPECT_STREQ(MP4FILE::CopyUTF16to8(text, false).get(), "A\xE2\x82\xAC");
    const Utf16Unit swapped[] = {0x4100, 0xAC20, 0};
    EXPECT_STREQ(MP4FILE::CopyUTF16to8(swapped, true).get(), "A\xE2\x82\xAC");
    EXPECT_STREQ(MP4FILE::CopyUTF16to8(nullptr, false).get(), "");

    const MP4FILE::Utf16Text back = MP4FILE::CopyUTF8to16("caf\xC3\xA9!");
    ASSERT_TRUE(back);
    EXPECT_EQ(MP4FILE::wstrlen(back.get()), 5u);
    EXPECT_EQ(back[3], 0xE9);
    EXPECT_EQ(back[4], u'!');
    EXPECT_FALSE(MP4FILE::CopyUTF8to16("\xC3"));             // nothing comes out of it
    EXPECT_EQ(MP4FILE::CopyUTF8to16("")[0], 0);             // an empty text stays one
    std::string longText(300, 'x');
    longText += "\xE2\x82\xAC";
    EXPECT_EQ(MP4FILE::wstrlen(MP4FILE::CopyUTF8to16(longText.c_str()).get()), 301u);
}

TEST(MP4Text, EightBitEncodingsThroughTheirFallbacks)
{
    // 0x8E is e acute in Mac Roman, Z caron in Windows Latin-1.
    EXPECT_STREQ(MP4FILE::PlatformUTF8FromMacMBCS("\x8E", 0, false).get(), "\xC3\xA9");
    EXPECT_STREQ(MP4FILE::PlatformUTF8FromMacMBCS("\x8E", 0, true).get(), "\xC5\xBD");
    // A nonzero start shows that the call itself sets the count to 0 for null text, even with a
    // length of 3.
    size_t count = 7;
    EXPECT_EQ(MP4FILE::PlatformUTF16FromMacMBCS(nullptr, count, 3, false)[0], 0);
    EXPECT_EQ(count, 0u);
    // Windows Latin-1 leaves 0x81 unmapped: the replacement unit.
    const MP4FILE::Utf16Text units = MP4FILE::PlatformUTF16FromMacMBCS("a\x81z", count, 0, true);
    ASSERT_EQ(count, 3u);
    EXPECT_EQ(units[1], 0xFFFD);
    EXPECT_EQ(units[2], u'z');
}

TEST(MP4Text, CreateUtf8ByEncoding)
{
    const Utf16Unit text[] = {0x00E9, 0};
    const Utf16Unit swapped[] = {0xE900, 0};
    // The second argument selects the encoding: 0 is UTF-8, 1 UTF-16 with its bytes swapped, 2
    // UTF-16 in native order and 3 the platform's eight-bit text. An unknown value, here 9, gives
    // an empty string, as null text does.
    EXPECT_STREQ(MP4FILE::CreateUTF8FromMBCS("x\xC3\xA9", 0, false, 0).get(), "x\xC3\xA9");
    EXPECT_STREQ(MP4FILE::CreateUTF8FromMBCS(swapped, 1, false, 0).get(), "\xC3\xA9");
    EXPECT_STREQ(MP4FILE::CreateUTF8FromMBCS(text, 2, false, 0).get(), "\xC3\xA9");
    EXPECT_STREQ(MP4FILE::CreateUTF8FromMBCS("\x8E", 3, false, 0).get(), "\xC3\xA9"); // the C locale: Mac Roman
    EXPECT_STREQ(MP4FILE::CreateUTF8FromMBCS("abc", 9, false, 0).get(), "");
    EXPECT_STREQ(MP4FILE::CreateUTF8FromMBCS(nullptr, 0, false, 0).get(), "");
}

} // namespace
