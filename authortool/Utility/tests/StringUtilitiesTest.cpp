/*
 * Pins down the text helpers with tables of input and expected output: ordering, escaping for
 * scripts and XML, identifier rules, and name splitting. The tests are independent and share no
 * state. Most loop over a local table and put the input into the failure trace through U8, so a
 * failing row can be told from the others. Several rows fix edge cases such as null pointers, lone
 * surrogates and empty text, which callers may come to rely on.
 */
#include "Utility/StringUtilities.h"

#include "TestText.h"

#include <gtest/gtest.h>

namespace {

// Runs of digits compare by value, so "Symbol 2" comes before "Symbol 10" and "frame007" equals
// "frame7". Case is ignored, and an underscore sorts before letters and digits. The 20-digit pair
// differs in its last digit alone, which a conversion to a signed 64-bit integer or a double would
// lose.
TEST(NaturalOrder, PairsTable)
{
    struct Case {
        const char16_t* a;
        const char16_t* b;
        int expected;
    } cases[] = {
        {u"Symbol 2", u"Symbol 10", -1},
        {u"Symbol 10", u"Symbol 2", 1},
        {u"frame007", u"frame7", 0},
        {u"frame007a", u"frame7b", -1},
        {u"a100", u"a99", 1},
        {u"a_b", u"aab", -1},
        {u"_z", u"0", -1},
        {u"ABC", u"abc", 0},
        {u"abc", u"ABD", -1},
        {u"", u"a", -1},
        {u"layer", u"layer 1", -1},
        {u"x00", u"x0", 0},
        {u"12345678901234567890", u"12345678901234567891", -1},
        {u"\u00c9t\u00e9", u"\u00e9T\u00c9", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(U8(c.a) + " vs " + U8(c.b));
        EXPECT_EQ(NaturalOrderStringCompare(c.a, c.b), c.expected);
        // Swapping the arguments must negate the result; a sort needs this symmetry to give a
        // consistent order.
        EXPECT_EQ(NaturalOrderStringCompare(c.b, c.a), -c.expected);
    }
}

TEST(NaturalOrder, SortStringArray)
{
    std::vector<CString> list{u"Scene 10", u"scene 2", u"Scene 1", u"_first", u"Scene"};
    SortStringArray(list);
    // "Scene" comes before "Scene 1" because it is a prefix of it, and the lower-case "scene 2"
    // still lands between 1 and 10.
    std::vector<CString> expected{u"_first", u"Scene", u"Scene 1", u"scene 2", u"Scene 10"};
    EXPECT_EQ(list, expected);
}

// The flag decides about the double quote; the backslash is escaped even when it is false. A
// control character without a short form becomes two upper-case hex digits between "\x" and a
// closing "X", so 0x1F gives "\x1FX".
TEST(StringUtilities, EscapeStringTable)
{
    struct Case {
        std::u16string in;
        bool quote;
        const char16_t* out;
    } cases[] = {
        {u"a\"b", true, u"a\\\"b"},
        {u"a\"b", false, u"a\"b"},
        {u"\b\t\n\f\r\\", false, u"\\b\\t\\n\\f\\r\\\\"},
        {std::u16string(u"\x01\x1f", 2), false, u"\\x01X\\x1FX"},
        {u"\u00e9 ok", true, u"\u00e9 ok"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(U8(c.in));
        EXPECT_EQ(SketchUtilities::EscapeString(c.in, c.quote), c.out);
    }
}

// The result includes the surrounding double quotes, which is why a single quote may stay bare.
// U+2028 and U+2029 are escaped because older ECMAScript treats them as line ends, which would
// break the literal. A surrogate without its partner is escaped, while the pair D83D DE00 passes
// unchanged.
TEST(StringUtilities, ScriptLiteralsQuoteEveryUnitThatCannotStandInOne)
{
    // The row with control characters gives its length as 3, since a plain pointer would end at
    // the leading null unit.
    const std::pair<std::u16string, const char16_t*> cases[] = {
        {u"", u"\"\""},
        {u"a\"b\\c", u"\"a\\\"b\\\\c\""},
        {u"\b\t\n\v\f\r", u"\"\\b\\t\\n\\v\\f\\r\""},
        {std::u16string(u"\0\x01\x1f", 3), u"\"\\u0000\\u0001\\u001F\""},
        {u"\u2028\u2029", u"\"\\u2028\\u2029\""},
        {u"\xD800x\xDC00", u"\"\\uD800x\\uDC00\""},
        {u"\xD83D\xDE00 \u00e9 '", u"\"\xD83D\xDE00 \u00e9 '\""},
    };
    for (const auto& [text, literal] : cases) {
        SCOPED_TRACE(U8(text));
        EXPECT_EQ(SketchUtilities::QuoteScriptLiteral(CString(text)), CString(literal));
    }
}

// One pass each way: "&amp;" becomes "&amp;amp;" and decodes back to "&amp;". Decoding the result
// again would wrongly reduce it to "&".
TEST(StringUtilities, XMLEntitiesAreEncodedAndDecodedOnce)
{
    const std::pair<const char16_t*, const char16_t*> cases[] = {
        {u"a&b<c>\"d\"'e'", u"a&amp;b&lt;c&gt;&quot;d&quot;&apos;e&apos;"},
        {u"&amp;", u"&amp;amp;"},
        {u"plain \u00e9", u"plain \u00e9"},
        {u"", u""},
    };
    for (const auto& [text, encoded] : cases) {
        SCOPED_TRACE(U8(text));
        EXPECT_EQ(SketchUtilities::EncodeXMLEntities(CString(text)), CString(encoded));
        EXPECT_EQ(SketchUtilities::DecodeXMLEntities(CString(encoded)), CString(text));
    }
    // Other references and a lone "&" are kept as they stand.
    EXPECT_EQ(SketchUtilities::DecodeXMLEntities(CString(u"&#38; & &amp &lt;")), CString(u"&#38; & &amp <"));
}

TEST(StringUtilities, IsPlainASCII)
{
    EXPECT_TRUE(SketchUtilities::IsPlainASCII(u""));
    // Null counts as plain, just like empty text, so a caller need not test for it first.
    EXPECT_TRUE(SketchUtilities::IsPlainASCII(nullptr));
    // 0x7F is the last ASCII value and still belongs to the range.
    EXPECT_TRUE(SketchUtilities::IsPlainASCII(u"abc\x7f"));
    EXPECT_FALSE(SketchUtilities::IsPlainASCII(u"caf\u00e9"));
}

// Two marks can fold into one unit: A, ring and acute become U+01FA. Text that is already composed
// comes back unchanged.
TEST(StringUtilities, ToComposedCharsJoinsDecomposedLetters)
{
    const std::vector<std::pair<std::u16string, std::u16string>> cases = {
        {u"Cafe\u0301", u"Caf\u00e9"},
        {u"A\u030a\u0301x", u"\u01fax"},
        {u"Caf\u00e9", u"Caf\u00e9"},
        {u"plain", u"plain"},
        {u"", u""},
    };
    for (const auto& [in, out] : cases) {
        SCOPED_TRACE(CString(in).ToUtf8());
        EXPECT_EQ(SketchUtilities::ToComposedChars(CString(in)).Str(), out);
    }
}

TEST(StringUtilities, IdentifierTables)
{
    for (char16_t c : std::u16string(u"$_aZ\u00e9\u0436\u65e5"))
        EXPECT_TRUE(IsIdentifierStart(c)) << int(c);
    // Digits and combining marks may continue an identifier but not begin one.
    for (char16_t c : std::u16string(u"09\u0301"))
        EXPECT_TRUE(IsIdentifierPart(c) && !IsIdentifierStart(c)) << int(c);
    for (char16_t c : std::u16string(u" .-+@\u3000"))
        EXPECT_FALSE(IsIdentifierPart(c)) << int(c);
    // The classes of Unicode 3.1: a letter 3.2 added is neither, a modifier
    // symbol of then is no letter, and U+0B83 was a combining mark.
    for (char16_t c : std::u16string(u"\u0220\u02b9\u1700\ufe00"))
        EXPECT_FALSE(IsIdentifierPart(c)) << int(c);
    EXPECT_TRUE(IsIdentifierPart(u'\u0b83') && !IsIdentifierStart(u'\u0b83'));
    // Each character that may start an identifier must also be allowed inside one. The counter is
    // an int because a char16_t would wrap to 0 after 0xFFFF and the loop would never end.
    for (int c = 0; c < 0x10000; ++c) {
        if (IsIdentifierStart(char16_t(c))) {
            // ASSERT stops at the first failure, where EXPECT could report thousands.
            ASSERT_TRUE(IsIdentifierPart(char16_t(c))) << c;
        }
    }
}

// Spaces are dropped, other unusable characters turn into underscores, and a leading digit gets an
// underscore in front. Input of nothing but spaces gives an empty string, so the result is not
// always a usable identifier.
TEST(StringUtilities, ConvertToIdentifierTable)
{
    const std::pair<const char16_t*, const char16_t*> cases[] = {
        {u"  my clip", u"myclip"}, {u"9lives", u"_9lives"}, {u"a.b-c", u"a_b_c"},
        {u"   ", u""},             {u"", u""},              {u"-x", u"_x"},
        {u"\u00e9t\u00e9", u"\u00e9t\u00e9"},
    };
    for (const auto& [in, out] : cases) {
        SCOPED_TRACE(U8(in));
        EXPECT_EQ(SketchUtilities::ConvertToIdentifier(in), out);
    }
}

// The endings ".png" and ".jpeg" are removed before the identifier rules apply. ".png" alone keeps
// its letters and becomes "_png", since removal would leave no name, and the ".y" of "x.y" is not
// removed either.
TEST(StringUtilities, ConvertToClassNameTable)
{
    const std::pair<const char16_t*, const char16_t*> cases[] = {
        {u"Ball.png", u"Ball"}, {u"Ball.jpeg", u"Ball"}, {u"a.png", u"a"},
        {u".png", u"_png"},     {u"My Clip", u"MyClip"}, {u"x.y", u"x_y"},
    };
    for (const auto& [in, out] : cases) {
        SCOPED_TRACE(U8(in));
        EXPECT_EQ(SketchUtilities::ConvertToClassName(in), out);
    }
}

TEST(StringUtilities, CaseInsensitiveComparisons)
{
    EXPECT_EQ(CompareIntlStrings(u"Apple", u"apple"), 0);
    // Unlike UTF16StrCmp, just the sign is checked here.
    EXPECT_LT(CompareIntlStrings(u"apple", u"Banana"), 0);
    CStringComparer cmp(u"fr_FR");
    // The comparer answers "comes before", the form a sorted container or std::sort expects.
    EXPECT_TRUE(cmp(u"apple", u"Banana"));
    EXPECT_FALSE(cmp(u"Banana", u"apple"));
    // The search text is matched as a whole; replacing character by character would give
    // "a++b++c".
    CString text = u"a--b--c";
    SketchUtilities::ReplaceCharsInCString(text, u"--", u"+");
    EXPECT_EQ(text, u"a+b+c");
}

TEST(StringUtilities, UTF16StrCmpGivesMinusOneZeroOrOneByCodeUnit)
{
    struct Case {
        const char16_t* a;
        const char16_t* b;
        int result;
    };
    const Case cases[] = {
        {u"a", u"\uffff", -1},              // a wide gap still gives -1
        {u"\uffff", u"\U0001F600", 1},      // code unit order, not code point order
        {u"Z", u"a", -1},
        {u"ab", u"a", 1},
        {nullptr, u"", 0},
        {u" ", nullptr, 1},
        {nullptr, u"x", -1},
    };
    // The trace shows "(null)" because U8 would print a null pointer as empty text, and those rows
    // could not be told apart.
    for (const Case& c : cases)
        EXPECT_EQ(UTF16StrCmp(c.a, c.b), c.result) << U8(c.a ? c.a : u"(null)") << " vs " << U8(c.b ? c.b : u"(null)");
}

TEST(StringUtilities, PackageAndClassNames)
{
    // The package starts as "x" to show that the call overwrites it.
    CString pkg = u"x", cls;
    SketchUtilities::GetPackageAndClassNames(u"com.example.Ball", pkg, cls);
    EXPECT_EQ(pkg, u"com.example");
    EXPECT_EQ(cls, u"Ball");
    // A name without a dot must clear the package left by the call before.
    SketchUtilities::GetPackageAndClassNames(u"Ball", pkg, cls);
    EXPECT_EQ(pkg, u"");
    EXPECT_EQ(cls, u"Ball");
}

}  // namespace
