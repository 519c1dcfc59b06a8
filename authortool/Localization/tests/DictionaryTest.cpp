/*
 * Checks that the text and binary forms of a dictionary all give the same answers, and pins down
 * the rules for text lines, literals, escapes and hashing. One list of entries is encoded in each
 * form and read through a string stream, and every lookup is compared with the list. The text form
 * is written by hand, so it must be kept in step with the entries. Escapes and the hash are also
 * tested directly, without a dictionary.
 */
#include "Localization/Dictionary.h"

#include "DictionaryEncoder.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

using dictionary_test::Bytes;
using dictionary_test::Entry;

std::string AsString(const Bytes& b)
{
    return std::string(b.begin(), b.end());
}

std::unique_ptr<Quarrow::Dictionary> ReadBytes(const std::string& bytes)
{
    auto d = std::make_unique<Quarrow::Dictionary>();
    std::istringstream in(bytes);
    d->Read(&in);
    return d;
}

// Without enc, the bytes of a default text are taken one by one as characters.
std::u16string Look(const Quarrow::Dictionary& d, const char* literal, const Quarrow::EncodingInfo* enc = nullptr)
{
    return d.Lookup(literal, enc).Text();
}

// Writes each unit as two bytes in the asked order, so U+2014 is 20 14 big-endian and 14 20
// little-endian. The byte order mark is optional so that pieces can be joined with only the first
// one marked.
std::string Utf16(const std::u16string& text, bool big, bool bom)
{
    std::string out;
    if (bom)
        out += big ? "\xFE\xFF" : "\xFF\xFE";
    for (char16_t c : text) {
        char hi = char(c >> 8), lo = char(c & 0xFF);
        out += big ? std::string{hi, lo} : std::string{lo, hi};
    }
    return out;
}

// Between them the entries cover an ampersand, quotes, a line break, characters of two and three
// UTF-8 bytes, and a key long enough for the hash to skip bytes.
const std::vector<Entry> kEntries = {
    {"/menu/File", u"&File"},
    {"/IDS_OK", u"OK"},
    {"/IDS_QUOTE", u"Say \"hi\"\nnow"},
    {"/IDS_ACCENT", u"Caf\u00e9 \u2014 \u65e5\u672c"},
    {"/a/b", u"Text"},
    {"/IDS_A_LONGER_KEY_NAME_SAMPLED", u"sampled"},
};

// The same entries in the text form (escapes resolve to the values above).
const char16_t kTextForm[] =
    u"$$$/menu/File=&File\r\n"
    u"\"$$$/IDS_OK=OK\"\n"
    u"$$$/IDS_QUOTE=Say ^Qhi^Q^nnow\n"
    u"$$$/IDS_ACCENT=Caf\u00e9 #{mdash} \u65e5\u672c\n"
    u"$$$/a/b=Text\u2028"
    u"$$$/IDS_A_LONGER_KEY_NAME_SAMPLED=sampled\n";

// Covers the BMP only; each half of a surrogate pair would be encoded by itself.
std::string Utf8(const std::u16string& s)
{
    std::string out;
    for (char16_t c : s) {
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

TEST(DictionaryForms, EveryFormFindsTheSameTexts)
{
    std::u16string text(kTextForm);
    // U+2028 ends a line only in the UTF-16 forms; the 8-bit form uses a line feed.
    std::u16string text8 = text;
    // Replaces the first U+2028 only, which is enough because the text has just one.
    text8[text8.find(u'\u2028')] = u'\n';
    struct Form {
        const char* name;
        std::string bytes;
    } forms[] = {
        {"utf16le", Utf16(text, false, true)},
        {"utf16be", Utf16(text, true, true)},
        {"8-bit", Utf8(text8)},
        {"1.0 utf16", AsString(dictionary_test::EncodeVer10(kEntries, 0))},
        {"1.0 utf8", AsString(dictionary_test::EncodeVer10(kEntries, 1))},
        {"1.5 utf16", AsString(dictionary_test::EncodeVer15(kEntries, 0))},
        {"1.5 utf8", AsString(dictionary_test::EncodeVer15(kEntries, 1))},
        {"2.0", AsString(dictionary_test::EncodeVer2(kEntries, 0, false))},
        {"2.1 little", AsString(dictionary_test::EncodeVer2(kEntries, 1, false))},
        {"2.1 big", AsString(dictionary_test::EncodeVer2(kEntries, 1, true))},
    };
    for (const Form& f : forms) {
        SCOPED_TRACE(f.name);
        auto d = ReadBytes(f.bytes);
        ASSERT_TRUE(d->IsValid());
        // The count also proves the line splitting: a missed separator would join two entries into
        // one.
        EXPECT_EQ(d->NumKeys(), kEntries.size());
        for (const Entry& e : kEntries) {
            std::string literal = "$$$" + e.key + "=Default";
            EXPECT_EQ(Look(*d, literal.c_str()), e.value) << e.key;
        }
        EXPECT_EQ(Look(*d, "$$$/missing=Fallback^nText"), u"Fallback\nText");
        EXPECT_EQ(Look(*d, "$$$/MENU/FILE=upper"), u"upper");  // keys are case-sensitive
    }
}

TEST(DictionaryForms, HexFixtureOfVersion15)
{
    // Magic, 1.5, UTF-16 values; one group (bucket of "/k") with one entry.
    // "/k": h = (0 * 32 + '/') % 1021 = 47, then (47 * 32 + 'k') % 1021 = 1611 % 1021 = 590 = 0x24E.
    const unsigned char bytes[] = {
        'V', 'o', 'r', 'l', 'a', 'n', 'e', ' ', 'B', 'i', 'n', 'a', 'r', 'y', ' ', 'F', 'o', 'r', 'm', 'a', 't',
        0x01, 0x05, 0x00,        // version 1.5, UTF-16
        0x00, 0x00, 0x00, 0x01,  // one group
        0x00, 0x00, 0x00, 0x02,  // group end: two length fields
        0x00, 0x00, 0x00, 0x02,  // key length
        0x00, 0x00, 0x00, 0x04,  // value length
        0x02, 0x4E,              // bucket 590
        '/', 'k', 0x00, 'O', 0x00, 'K',
    };
    EXPECT_EQ(Quarrow::HashFunc("/k"), 590u);
    // The size is passed explicitly because the bytes contain zeros, at which a C string would
    // end.
    auto d = ReadBytes(std::string(reinterpret_cast<const char*>(bytes), sizeof bytes));
    EXPECT_TRUE(d->IsValid());
    EXPECT_EQ(Look(*d, "$$$/k=x"), u"OK");
}

TEST(DictionaryText, LinesQuotesAndReplacement)
{
    // In the second line only the part between the first quotes counts, and an escaped quote does
    // not end it. The third line replaces the first.
    const char text[] =
        "$$$/a/b=first\n"
        "ignored words \"$$$/q=He said \\\"yes\\\" ok\" trailing \"more\"\n"
        "$$$/a/b=second\n"
        "$$/broken=x\n"
        "$$$/noequals\n"
        "plain=value=with=equals\n"
        "\n\r\n";
    auto d = ReadBytes(text);
    // One bad line makes the dictionary invalid, but the lines around it are still read and Lookup
    // still finds them.
    EXPECT_FALSE(d->IsValid());  // the "$$" line
    EXPECT_EQ(Look(*d, "$$$/a/b=d"), u"second");
    EXPECT_EQ(Look(*d, "$$$/q=d"), u"He said \"yes\" ok");
    // A line without "=" stores an empty text, and that wins over the literal's default. In the
    // next check only the first "=" separates key from value.
    EXPECT_EQ(Look(*d, "$$$/noequals=d"), u"");
    EXPECT_EQ(Look(*d, "plain=d"), u"value=with=equals");
    EXPECT_EQ(Look(*d, "$$$/broken=d"), u"d");
    // The keys are /a/b, /q, /noequals and plain; the replaced, broken and blank lines add none.
    EXPECT_EQ(d->NumKeys(), 4u);
}

TEST(DictionaryText, ZeroUnitEndsReading)
{
    // The first piece ends in a line feed, so the zero unit stands at the start of a line, and
    // there it stops the reading. The length 2 is needed because "\0\0" alone would make an empty
    // string.
    std::string bytes = Utf16(u"$$$/a=1\n", false, true) + std::string("\0\0", 2) + Utf16(u"$$$/b=2\n", false, false);
    auto d = ReadBytes(bytes);
    EXPECT_EQ(Look(*d, "$$$/a"), u"1");
    EXPECT_EQ(Look(*d, "$$$/b"), u"");
    // A zero after characters ends only the line.
    std::string mid = std::string("$$$/a=1") + '\0' + "$$$/b=2";
    auto d2 = ReadBytes(mid);
    EXPECT_EQ(Look(*d2, "$$$/b"), u"2");
}

TEST(DictionaryText, EightBitLineThatIsNotUtf8IsReadByteForByte)
{
    // E9 opens a three-byte UTF-8 sequence but a line feed follows, so the line is not UTF-8 and
    // the byte becomes U+00E9 itself.
    auto d = ReadBytes("$$$/x=caf\xE9\n");
    EXPECT_EQ(Look(*d, "$$$/x"), u"caf\u00e9");
}

TEST(DictionaryLookup, Literals)
{
    auto d = ReadBytes("$$$/k=v\n");
    EXPECT_EQ(Look(*d, nullptr), u"");
    EXPECT_EQ(Look(*d, ""), u"");
    EXPECT_EQ(Look(*d, "$$$/k"), u"v");
    EXPECT_EQ(Look(*d, "$$$/none"), u"");
    // A prefix of one or two dollar signs gives an empty text, not even the default after the "=".
    EXPECT_EQ(Look(*d, "$/k=v"), u"");
    EXPECT_EQ(Look(*d, "$$/k=default"), u"");
    // The same two bytes become one character when declared UTF-8 and two characters without that.
    Quarrow::EncodingInfo utf8{1};
    EXPECT_EQ(Look(*d, "$$$/none=caf\xC3\xA9", &utf8), u"caf\u00e9");
    EXPECT_EQ(Look(*d, "$$$/none=caf\xC3\xA9"), u"caf\u00c3\u00a9");
}

TEST(DictionaryLookup, ResultOutlivesDictionary)
{
    // Declared outside the block so that the dictionary is destroyed before the text is read.
    Quarrow::Vorlane v;
    {
        auto d = ReadBytes("$$$/k=kept\n");
        v = d->Lookup("$$$/k");
    }
    // The size includes the closing zero: four units and one.
    EXPECT_EQ(v.GetUnicodeSize(), 5u);
    // Three units hold "ke" and the zero. The call fills the buffer and terminates it before it
    // throws, so the cut text is usable.
    char16_t buf[3];
    EXPECT_THROW(v.GetUnicode(buf, 3, true), Quarrow::ASErrException);
    EXPECT_EQ(std::u16string(buf), u"ke");
    char16_t big[8];
    v.GetUnicode(big, 8, true);
    EXPECT_EQ(std::u16string(big), u"kept");
}

TEST(DictionaryEscapes, Table)
{
    // An unknown or unfinished sequence stays as written, such as "^x", "#{u}" or "#{copy".
    // Numbers in braces are hexadecimal, so "#{41}" is "A", while five digits are not accepted. A
    // doubled backslash becomes one, and the "n" after it is then an ordinary letter.
    struct Case {
        std::u16string in, out;
    } cases[] = {
        {u"Line^none #{copy} 2013#{u2014}x", u"Line\none \u00a9 2013\u2014x"},
        {u"^x^^", u"^x^"},
        {u"end\\", u"end\\"},
        {u"a\\\\n", u"a\\n"},
        {u"\\t\\b\\r\\\"", u"\t\b\r\""},
        {u"^[^]^{^}^C^R^T^D^B^#^!^I^S^r", u"\u201c\u201d\u2018\u2019\u00a9\u00ae\u2122\u00b0\u2022\u2318\u00ac\u2206\u2211\r"},
        {u"#{41}", u"A"},
        {u"#{U+00e9}#{u00E9}", u"\u00e9\u00e9"},
        {u"#{endl}#{tab}#{lf}", u"\r\t\n"},
        {u"#{U+}x", u"#{U+}x"},
        {u"#{u}", u"#{u}"},
        {u"#{copy", u"#{copy"},
        {u"#{", u"#{"},
        {u"#{zz}", u"#{zz}"},
        {u"#{euro}#{Yuml}#{yuml}", u"\u20ac\u0178\u00ff"},
        {u"#{12345}", u"#{12345}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.in.begin(), c.in.end()));
        EXPECT_EQ(Quarrow::ConvertEscapeSequences(c.in), c.out);
    }
}

TEST(DictionaryHash, SamplesLongKeys)
{
    EXPECT_EQ(Quarrow::HashFunc(""), 0u);
    // The first byte alone gives 97, then 3202 % 1021 = 139.
    EXPECT_EQ(Quarrow::HashFunc("ab"), 139u);  // (97 * 32 + 98) % 1021
    // Ten bytes: step 2, so bytes 1, 3, 5, 7 and 9 do not count.
    EXPECT_EQ(Quarrow::HashFunc("aXbXcXdXeX"), Quarrow::HashFunc("aYbYcYdYeY"));
    // Nine bytes are still taken one by one, so changing the second one changes the hash.
    EXPECT_NE(Quarrow::HashFunc("abcdefghi"), Quarrow::HashFunc("aXcdefghi"));
}

}  // namespace
