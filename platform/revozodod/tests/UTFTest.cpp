/*
 * Checks conversion between UTF-8 and UTF-16 in both directions, together with the validity
 * predicates, on well-formed and malformed text. A table of UTF-8 cases written as hex drives the
 * forward test, and its well-formed rows are used again for the way back. A second table covers
 * surrogates that lack their partner. The forward test also asserts that the two-argument call
 * fills its output even when it returns false.
 */
#include "revozodod/UTF.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace revozodod;
using namespace revozodod::utility;

namespace {

// Bytes written as hex, e.g. "F0 9F 98 80".
std::string Bytes(const char* hex)
{
    std::string out;
    // A space advances by one and a byte by two, so digits must come in complete pairs; an odd one
    // at the end would carry p past the terminator.
    for (const char* p = hex; *p;) {
        if (*p == ' ') {
            ++p;
            continue;
        }
        // The cast keeps the low eight bits, and "00" adds a real NUL byte: "61 00 62" gives a
        // string of three bytes.
        out.push_back(static_cast<char>(std::stoi(std::string(p, 2), nullptr, 16)));
        p += 2;
    }
    return out;
}

struct Utf8Case {
    const char* name;
    const char* utf8Hex;
    // A string object, not a pointer, so that a row can state its length and hold a NUL unit.
    std::u16string utf16;
    bool wellFormed;
};

// UTF-8 to UTF-16, well-formed and malformed. Each maximal ill-formed
// subpart becomes one U+FFFD.
const std::vector<Utf8Case> kUtf8Cases = {
    {"empty", "", u"", true},
    {"ascii", "41 62 7A", u"Abz", true},
    {"two bytes", "C3 A9", u"\u00E9", true},
    {"three bytes", "E2 82 AC", u"\u20AC", true},
    {"four bytes, smiling face", "F0 9F 98 80", u"\U0001F600", true},
    {"highest code point", "F4 8F BF BF", u"\U0010FFFF", true},
    {"nul inside", "61 00 62", std::u16string(u"a\0b", 3), true},
    {"mixed", "41 C3 A9 F0 9F 98 80 E2 82 AC", u"A\u00E9\U0001F600\u20AC", true},
    {"lone continuation byte", "85", u"\uFFFD", false},
    {"two continuation bytes", "80 BF", u"\uFFFD\uFFFD", false},
    {"overlong slash C0 AF", "C0 AF", u"\uFFFD\uFFFD", false},
    {"overlong three bytes", "E0 80 AF", u"\uFFFD\uFFFD\uFFFD", false},
    {"overlong four bytes", "F0 80 80 AF", u"\uFFFD\uFFFD\uFFFD\uFFFD", false},
    {"encoded surrogate", "ED A0 80", u"\uFFFD\uFFFD\uFFFD", false},
    {"above U+10FFFF", "F4 90 80 80", u"\uFFFD\uFFFD\uFFFD\uFFFD", false},
    {"F5 lead", "F5 80", u"\uFFFD\uFFFD", false},
    {"FF byte", "41 FF 42", u"A\uFFFDB", false},
    {"truncated two bytes at end", "41 C3", u"A\uFFFD", false},
    {"truncated four bytes at end", "F0 9F 98", u"\uFFFD", false},
    {"truncated four bytes then ascii", "F0 9F 41", u"\uFFFDA", false},
    {"lead byte followed by lead byte", "E2 C3 A9", u"\uFFFD\u00E9", false},
};

TEST(UTF, UTF8to16Table)
{
    for (const Utf8Case& c : kUtf8Cases) {
        SCOPED_TRACE(c.name);
        const std::string in = Bytes(c.utf8Hex);
        EXPECT_EQ(UTF8to16(in), c.utf16);
        // The old content must vanish: the empty row would fail if the call appended to its output
        // or left it alone.
        UTF16String out = u"stale";
        EXPECT_EQ(UTF8to16(in, out), c.wellFormed);
        EXPECT_EQ(out, c.utf16);
        EXPECT_EQ(IsValidUTF8(in), c.wellFormed);
    }
}

TEST(UTF, WellFormedTextRoundTrips)
{
    for (const Utf8Case& c : kUtf8Cases) {
        // Malformed rows cannot come back: their U+FFFD encodes as EF BF BD, not as the bytes that
        // caused it.
        if (!c.wellFormed)
            continue;
        SCOPED_TRACE(c.name);
        EXPECT_EQ(UTF16to8(c.utf16), Bytes(c.utf8Hex));
    }
}

struct Utf16Case {
    const char* name;
    std::u16string utf16;
    const char* utf8Hex;
    bool wellFormed;
};

TEST(UTF, UTF16to8Table)
{
    const std::vector<Utf16Case> cases = {
        {"euro", u"\u20AC", "E2 82 AC", true},
        {"pair", u"\U0001F600", "F0 9F 98 80", true},
        {"lone high surrogate", std::u16string{0xD83D}, "EF BF BD", false},
        {"lone low surrogate", std::u16string{0xDE00}, "EF BF BD", false},
        {"high then ascii", std::u16string{0xD83D, u'A'}, "EF BF BD 41", false},
        {"reversed pair", std::u16string{0xDE00, 0xD83D}, "EF BF BD EF BF BD", false},
        {"high at end after pair", std::u16string{0xD83D, 0xDE00, 0xD83D}, "F0 9F 98 80 EF BF BD", false},
    };
    for (const Utf16Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(UTF16to8(c.utf16), Bytes(c.utf8Hex));
        UTF8String out;
        EXPECT_EQ(UTF16to8(c.utf16, out), c.wellFormed);
        EXPECT_EQ(IsValidUTF16(c.utf16), c.wellFormed);
    }
}

TEST(UTF, EveryScalarValueRoundTrips)
{
    for (char32_t c = 0; c <= 0x10FFFF; c += (c < 0x3000 ? 1 : 97)) {
        // Surrogates are not scalar values, and one alone is malformed UTF-16.
        if (c >= 0xD800 && c <= 0xDFFF)
            continue;
        std::u16string s;
        if (c < 0x10000) {
            s.push_back(static_cast<char16_t>(c));
        } else {
            // U+1F600 less 0x10000 is 0xF600: its upper ten bits, 0x3D, give 0xD83D and its lower
            // ten, 0x200, give 0xDE00.
            s.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
            s.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
        }
        ASSERT_EQ(UTF8to16(UTF16to8(s)), s) << std::hex << static_cast<unsigned long>(c);
    }
}

TEST(UTF, AsciiToUTF16ReplacesHighBytes)
{
    EXPECT_EQ(AsciiToUTF16("true"), u"true");
    // The input is not decoded as UTF-8, so the two bytes of one accented letter become two
    // replacement characters.
    EXPECT_EQ(AsciiToUTF16(Bytes("41 C3 A9")), u"A\uFFFD\uFFFD");
}

} // namespace
