/*
 * Checks CString, which stores UTF-16 text, mostly through tables of inputs and expected results.
 * Expected texts are largely written as UTF-8 and compared through U8, so most cases also pass
 * through the conversion that the first test examines. In the search and extraction tables the
 * calls run while the table is built; the edit and format tables store functions that the loop
 * runs on a new string for each case. Out-of-range positions and counts are ordinary input here
 * and have defined results.
 */
#include "mivrel/String.h"

#include <functional>
#include <map>
#include <unordered_set>

#include <gtest/gtest.h>

namespace {

// Gives a std::string that can be compared directly with the narrow literals in the tables.
std::string U8(const CString& s)
{
    return s.ToUtf8();
}

TEST(StringTest, Utf8ConversionsRoundTripAndMendMalformedInput)
{
    struct Case
    {
        const char* utf8;
        std::u16string utf16;
        const char* back;  // the UTF-8 of the UTF-16 form
    };
    const Case cases[] = {
        {"", u"", ""},
        {"abc", u"abc", "abc"},
        {"\xC3\xA9t\xC3\xA9", u"\u00e9t\u00e9", "\xC3\xA9t\xC3\xA9"},
        {"\xE4\xB8\xAD", u"\u4e2d", "\xE4\xB8\xAD"},
        {"\xF0\x9F\x98\x80", u"\U0001F600", "\xF0\x9F\x98\x80"},
        {"a\xFFz", u"a\uFFFDz", "a\xEF\xBF\xBDz"},                 // invalid byte
        {"\xC3", u"\uFFFD", "\xEF\xBF\xBD"},                        // cut sequence
        // Bytes that can start no valid sequence each become one U+FFFD.
        {"\xC0\xAF", u"\uFFFD\uFFFD", "\xEF\xBF\xBD\xEF\xBF\xBD"},                        // overlong
        {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"}, // encoded surrogate
        {"\xE4\xB8z", u"\uFFFDz", "\xEF\xBF\xBDz"},                 // sequence cut by ASCII
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.utf8);
        CString s = CString::FromUtf8(c.utf8);
        // Malformed bytes are already replaced when the text is decoded, so the stored UTF-16 is
        // checked before anything is converted back.
        EXPECT_TRUE(s.Str() == c.utf16);
        // The comparison uses back and not the input because replacement loses the original: the
        // single byte C3 returns as the three bytes of U+FFFD.
        EXPECT_EQ(s.ToUtf8(), c.back);
        // The constructor taking narrow text has to decode as FromUtf8 does.
        EXPECT_EQ(CString(c.utf8), s);
    }
    // A lone surrogate in UTF-16 becomes U+FFFD in UTF-8.
    EXPECT_EQ(CString(std::u16string(1, char16_t(0xD800))).ToUtf8(), "\xEF\xBF\xBD");
}

TEST(StringTest, SearchesFromTables)
{
    // The repeated text tells the first match from later ones: a is at 0 and 3, b at 1 and 4, c at
    // 2 and 5.
    const CString s(u"abcabc");
    struct Case
    {
        const char* what;
        int got;
        int want;
    };
    // Finding b from index 2 skips the one at 1 and gives 4. A start past the end finds nothing,
    // and a negative start counts as 0. An empty text matches at 0, but an empty set of characters
    // matches nowhere.
    const Case cases[] = {
        {"Find char", s.Find(u'b'), 1},
        {"Find char from 2", s.Find(u'b', 2), 4},
        {"Find char past end", s.Find(u'b', 9), -1},
        {"Find char negative start", s.Find(u'a', -3), 0},
        {"Find missing char", s.Find(u'z'), -1},
        {"Find text", s.Find(u"ca"), 2},
        {"Find text from 3", s.Find(u"abc", 3), 3},
        {"Find empty text", s.Find(u""), 0},
        {"Find text missing", s.Find(u"cb"), -1},
        {"ReverseFind", s.ReverseFind(u'a'), 3},
        {"ReverseFind missing", s.ReverseFind(u'q'), -1},
        {"FindOneOf", s.FindOneOf(u"xyc"), 2},
        {"FindOneOf none", s.FindOneOf(u"xyz"), -1},
        {"FindOneOf empty set", s.FindOneOf(u""), -1},
    };
    for (const Case& c : cases) {
        // Names the case in a failure message, since all cases share the same check.
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.got, c.want);
    }
}

TEST(StringTest, ExtractionClampsToTheText)
{
    const CString s(u"Hello");
    struct Case
    {
        const char* what;
        CString got;
        const char* want;
    };
    // A start or count outside the text is clamped. Mid(-2, 2) moves the start to 0 but keeps the
    // count of 2, giving "He", and Mid(4, 10) stops at the end with "o". Negative counts act as 0.
    // SpanIncluding stops at the first character outside the set, so the last a of "aabxa" is not
    // taken.
    const Case cases[] = {
        {"Mid(1)", s.Mid(1), "ello"},
        {"Mid(1, 3)", s.Mid(1, 3), "ell"},
        {"Mid(4, 10)", s.Mid(4, 10), "o"},
        {"Mid(5)", s.Mid(5), ""},
        {"Mid(9)", s.Mid(9), ""},
        {"Mid(-2, 2)", s.Mid(-2, 2), "He"},
        {"Mid(1, -1)", s.Mid(1, -1), ""},
        {"Left(2)", s.Left(2), "He"},
        {"Left(0)", s.Left(0), ""},
        {"Left(99)", s.Left(99), "Hello"},
        {"Left(-1)", s.Left(-1), ""},
        {"Right(3)", s.Right(3), "llo"},
        {"Right(99)", s.Right(99), "Hello"},
        {"Right(-1)", s.Right(-1), ""},
        {"SpanIncluding", CString(u"aabxa").SpanIncluding(u"ab"), "aab"},
        {"SpanExcluding", CString(u"key=value").SpanExcluding(u"=:"), "key"},
        {"SpanExcluding none", CString(u"key").SpanExcluding(u"="), "key"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(U8(c.got), c.want);
    }
}

TEST(StringTest, EditsFromTables)
{
    struct Case
    {
        const char* what;
        const char* input;
        // Edits the string in place and returns the number to check. Wrappers around calls whose
        // result is not checked return 0.
        std::function<int(CString&)> edit;
        const char* want;
        int result;
    };
    // Replace and Remove return how many matches they handled, Insert and Delete the new length.
    // Replace does not search the text it has just put in: "aa" with a replaced by aa gives "aaaa"
    // and 2. An empty pattern matches nothing. Insert clamps its index to the text, so 9 appends
    // and -4 puts the character in front; a nul character is not inserted. Delete and SetAt ignore
    // an index past the end. Trimming without an argument also removes the wide space U+3000.
    const Case cases[] = {
        {"Replace char", "a.b.c", [](CString& s) { return s.Replace(u'.', u'/'); }, "a/b/c", 2},
        {"Replace text", "aXXbXX", [](CString& s) { return s.Replace(u"XX", u"-"); }, "a-b-", 2},
        {"Replace grows", "aa", [](CString& s) { return s.Replace(u"a", u"aa"); }, "aaaa", 2},
        {"Replace by nothing", "a--b", [](CString& s) { return s.Replace(u"-", u""); }, "ab", 2},
        {"Replace empty pattern", "ab", [](CString& s) { return s.Replace(u"", u"x"); }, "ab", 0},
        {"Replace missing", "ab", [](CString& s) { return s.Replace(u"q", u"x"); }, "ab", 0},
        {"Remove", "banana", [](CString& s) { return s.Remove(u'a'); }, "bnn", 3},
        {"Insert char", "ac", [](CString& s) { return s.Insert(1, u'b'); }, "abc", 3},
        {"Insert char past end", "ab", [](CString& s) { return s.Insert(9, u'c'); }, "abc", 3},
        {"Insert char negative", "bc", [](CString& s) { return s.Insert(-4, u'a'); }, "abc", 3},
        {"Insert nul char", "ab", [](CString& s) { return s.Insert(1, u'\0'); }, "ab", 2},
        {"Insert past end", "ab", [](CString& s) { return s.Insert(7, u"cd"); }, "abcd", 4},
        {"Insert negative", "cd", [](CString& s) { return s.Insert(-1, u"ab"); }, "abcd", 4},
        {"Delete", "abcdef", [](CString& s) { return s.Delete(1, 2); }, "adef", 4},
        {"Delete past end", "abc", [](CString& s) { return s.Delete(2, 10); }, "ab", 2},
        {"Delete outside", "abc", [](CString& s) { return s.Delete(5); }, "abc", 3},
        {"TrimLeft", " \t\r\nx ", [](CString& s) { s.TrimLeft(); return 0; }, "x ", 0},
        {"TrimRight", " x \u3000", [](CString& s) { s.TrimRight(); return 0; }, " x", 0},
        {"Trim", "  x y  ", [](CString& s) { s.Trim(); return 0; }, "x y", 0},
        {"Trim all blank", "   ", [](CString& s) { s.Trim(); return 0; }, "", 0},
        {"TrimLeft char", "xxaxx", [](CString& s) { s.TrimLeft(u'x'); return 0; }, "axx", 0},
        {"TrimRight set", "a.;.;", [](CString& s) { s.TrimRight(u".;"); return 0; }, "a", 0},
        {"Trim set", "[a]", [](CString& s) { s.Trim(u"[]"); return 0; }, "a", 0},
        {"MakeLower", "AbC\u00c9\u0130", [](CString& s) { s.MakeLower(); return 0; }, "abc\u00e9i", 0},  // simple mapping keeps the length
        {"MakeUpper", "ab\u00e9", [](CString& s) { s.MakeUpper(); return 0; }, "AB\u00c9", 0},
        {"MakeReverse", "abc", [](CString& s) { s.MakeReverse(); return 0; }, "cba", 0},
        {"SetAt", "abc", [](CString& s) { s.SetAt(1, u'X'); s.SetAt(5, u'Y'); return 0; }, "aXc", 0},
        {"Append", "ab", [](CString& s) { s += u"cd"; s += u'e'; s += "f"; return s.GetLength(); }, "abcdef", 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CString s(c.input);
        // The edit has to run before the text is compared, so its result is kept for the second
        // check.
        int result = c.edit(s);
        EXPECT_EQ(U8(s), c.want);
        EXPECT_EQ(result, c.result);
    }
}

TEST(StringTest, ComparisonsOrderByCodeUnit)
{
    struct Case
    {
        const char16_t* a;
        const char16_t* b;
        // The results are exactly -1, 0 or 1, not just any number of the right sign.
        int compare;
        int compareNoCase;
    };
    // B is 0x42 and a is 0x61, so B comes first; with case ignored, b follows a and the sign
    // turns. In the last row the emoji is stored as a surrogate pair starting with 0xD83D, which
    // is below 0xFFFF although its code point is higher.
    const Case cases[] = {
        {u"abc", u"abc", 0, 0},
        {u"abc", u"abd", -1, -1},
        {u"abc", u"ABC", 1, 0},
        {u"B", u"a", -1, 1},
        {u"", u"a", -1, -1},
        {u"ab", u"a", 1, 1},
        {u"\u00c9t\u00e9", u"\u00e9T\u00c9", -1, 0},
        {u"Stra\u00dfe", u"STRASSE", 1, 1},  // simple folding keeps sharp s
        {u"\uffff", u"\U0001F600", 1, 1},      // code unit order, not code point order
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(CString(c.a).ToUtf8() + " vs " + CString(c.b).ToUtf8());
        EXPECT_EQ(CString(c.a).Compare(c.b), c.compare);
        EXPECT_EQ(CString(c.a).CompareNoCase(c.b), c.compareNoCase);
        // The operators have to agree with Compare, because ordered containers such as the map
        // below sort by them.
        EXPECT_EQ(CString(c.a) < CString(c.b), c.compare < 0);
        EXPECT_EQ(CString(c.a) == c.b, c.compare == 0);
    }
    std::map<CString, int> ordered{{CString(u"b"), 2}, {CString(u"B"), 1}, {CString(u"a"), 3}};
    // Code unit order puts the capital B before both small letters.
    EXPECT_EQ(ordered.begin()->first, u"B");
    std::unordered_set<CString> set{CString(u"x"), CString(u"x"), CString(u"y")};
    // Equal strings must also hash alike, otherwise the second x would be kept as a separate
    // element.
    EXPECT_EQ(set.size(), 2u);
}

TEST(StringTest, FormatFromTable)
{
    struct Case
    {
        const char* what;
        // Receives an empty string and leaves the formatted text in it.
        std::function<void(CString&)> format;
        const char* want;
    };
    const CString name(u"n\u00e4me");
    // Arguments are matched by type: a missing or unsuitable one prints nothing and the rest of
    // the format still appears. Narrow text is read as UTF-8. A negative int printed as unsigned
    // stays within 32 bits, so -2 becomes 4294967294. A star takes its width from the arguments,
    // here 4 for the value 7. When the format is the string's own text, the result has to be
    // complete before that text is overwritten.
    const Case cases[] = {
        {"int", [](CString& s) { s.Format(u"%d|%5d|%-4d|%05d", -12, 34, 5, 42); }, "-12|   34|5   |00042"},
        {"unsigned and hex", [](CString& s) { s.Format(u"%u %x %X %08x", 7u, 255, 0xABCu, 0x1F); },
            "7 ff ABC 0000001f"},
        {"negative as unsigned keeps 32 bits", [](CString& s) { s.Format(u"%x %u", -1, -2); }, "ffffffff 4294967294"},
        {"64-bit", [](CString& s) { s.Format(u"%lld %llx %I64d", -5000000000ll, 0x123456789ull, 9000000000ll); },
            "-5000000000 123456789 9000000000"},
        {"floating", [](CString& s) { s.Format(u"%.2f %g %e", 3.14159, 0.5, 1500.0); }, "3.14 0.5 1.500000e+03"},
        {"texts", [&](CString& s) { s.Format(u"[%s][%s][%s]", name, u"w\u00eed\u00e9", "utf8 \xC3\xA9"); },
            "[n\u00e4me][w\u00eed\u00e9][utf8 \u00e9]"},
        {"text width and precision", [](CString& s) { s.Format(u"[%6s][%-4s][%.2s]", u"ab", u"c", u"xyz"); },
            "[    ab][c   ][xy]"},
        {"char", [](CString& s) { s.Format(u"%c%c", u'\u00e9', 'z'); }, "\u00e9z"},
        {"star width", [](CString& s) { s.Format(u"[%*d]", 4, 7); }, "[   7]"},
        {"percent", [](CString& s) { s.Format(u"100%%"); }, "100%"},
        {"UTF-8 format", [](CString& s) { s.Format("%s=%d", u"k", 1); }, "k=1"},
        {"missing argument prints nothing", [](CString& s) { s.Format(u"a%db%sc"); }, "abc"},
        {"text given for a number prints nothing", [](CString& s) { s.Format(u"<%d>", u"x"); }, "<>"},
        {"number given for a text prints nothing", [](CString& s) { s.Format(u"<%s>", 5); }, "<>"},
        {"format can name itself", [](CString& s) { s = u"%s!"; s.Format(s.GetString(), u"hi"); }, "hi!"},
        {"AppendFormat", [](CString& s) { s = u"x="; s.AppendFormat(u"%d", 3); }, "x=3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new string for each case keeps one result from leaking into the next, which matters
        // for AppendFormat.
        CString s;
        c.format(s);
        EXPECT_EQ(U8(s), c.want);
    }
}

TEST(StringTest, TokenizeWalksTokens)
{
    CString s(u"  a,b;;c ");
    // Tokenize keeps its place in pos between calls, so the same variable has to be passed each
    // time, starting at 0.
    int pos = 0;
    std::vector<std::string> tokens;
    // The end is signalled by pos becoming -1, which is tested after each call and before the
    // token is stored. Runs of delimiters are skipped, so ";;" yields no empty token.
    for (CString t = s.Tokenize(u" ,;", pos); pos != -1; t = s.Tokenize(u" ,;", pos))
        tokens.push_back(U8(t));
    EXPECT_EQ(tokens, (std::vector<std::string>{"a", "b", "c"}));
    pos = 0;
    // Text made up of delimiters alone gives an empty result and sets pos to -1 on the first call.
    EXPECT_TRUE(CString(u",,").Tokenize(u",", pos).IsEmpty());
    EXPECT_EQ(pos, -1);
}

TEST(StringTest, BufferAccess)
{
    CString s(u"abc");
    // Asks for room for ten characters while keeping "abc", so that d can be written behind it.
    char16_t* p = s.GetBuffer(10);
    p[3] = u'd';
    // ReleaseBuffer without a length finds the end by looking for this zero.
    p[4] = 0;
    s.ReleaseBuffer();
    EXPECT_EQ(s, u"abcd");
    // The pointer is fetched again because a buffer pointer is not to be used after ReleaseBuffer.
    // The text is cut to "ab" first.
    p = s.GetBufferSetLength(2);
    p[1] = u'Z';
    // With the length given, no terminator has to be written.
    s.ReleaseBuffer(2);
    EXPECT_EQ(s, u"aZ");
    p = s.GetBuffer(0);
    // A length below the current one shortens the text, here from "aZ" to "a".
    s.ReleaseBuffer(1);
    EXPECT_EQ(s, u"a");
}

TEST(StringTest, ConstructionAndAccess)
{
    EXPECT_TRUE(CString().IsEmpty());
    EXPECT_EQ(CString(u'x', 3), u"xxx");
    // Takes the first three characters of a longer text.
    EXPECT_EQ(CString(u"abcdef", 3), u"abc");
    // The casts here and below choose between the wide and narrow constructors; a null pointer
    // gives an empty string in both.
    EXPECT_TRUE(CString(static_cast<const char16_t*>(nullptr)).IsEmpty());
    EXPECT_TRUE(CString(static_cast<const char*>(nullptr)).IsEmpty());
    CString s(u"ab");
    EXPECT_EQ(s[1], u'b');
    // Reading past the end with GetAt gives 0.
    EXPECT_EQ(s.GetAt(5), 0);
    // The conversion yields a zero-terminated pointer into the string, to be used before the
    // string is changed.
    const char16_t* raw = s;
    EXPECT_EQ(raw[2], 0);
    s.Empty();
    EXPECT_EQ(s.GetLength(), 0);
    // The sum is worked out from the left, so each step has a CString on its left side and may add
    // wide or narrow text or a single character.
    EXPECT_EQ(U8(CString(u"a") + u"b" + CString(u"c") + u'd' + "e"), "abcde");
    // With the literal on the left, a separate operator has to accept the CString as its right
    // operand.
    EXPECT_EQ(U8(u"x" + CString(u"y")), "xy");
}

} // namespace
