/*
 * Checks the text class and the UTF-16 comparison against literal results, in three cases that
 * share no state and need no document. Only the tokenizing case has an order to keep, since its
 * position variable carries over from one call to the next.
 */
#include "UnitTests/CStringTest.h"

#include "selftest/harness/KestoUnitTests.h"

#include "Utility/StringUtilities.h"

namespace KestoUnitTests {

using nubraunittesting::TestCase;
using nubraunittesting::TestContext;

nubraunittesting::Test* CStringTest::CreateTest()
{
    auto* suite = new nubraunittesting::TestSuite(kSuiteName);
    suite->AddTest(new TestCase<CStringTest>("Substrings", &CStringTest::SubstringsTest));
    suite->AddTest(new TestCase<CStringTest>("Tokenize", &CStringTest::TokenizeTest));
    suite->AddTest(new TestCase<CStringTest>("UTF16StrCmp", &CStringTest::UTF16StrCmpTest));
    return suite;
}

void CStringTest::SubstringsTest(const TestContext&)
{
    const CString csTest = u"0123456789";
    const CString spanExcTest = u"mm;millimeters";
    const CString spanIncTest = u"125.36 inches";
    KS_UNITTEST_ASSERT(csTest.Left(4) == u"0123");
    // Counts beyond the text are cut to what is there: Left(40) and Right(40) give all ten
    // characters, and Mid(4, 40) gives the six from index 4 on. A start beyond the end gives an
    // empty text.
    KS_UNITTEST_ASSERT(csTest.Left(40) == u"0123456789");
    KS_UNITTEST_ASSERT(csTest.Right(4) == u"6789");
    KS_UNITTEST_ASSERT(csTest.Right(40) == u"0123456789");
    KS_UNITTEST_ASSERT(csTest.Mid(4) == u"456789");
    KS_UNITTEST_ASSERT(csTest.Mid(40).IsEmpty());
    KS_UNITTEST_ASSERT(csTest.Mid(4, 4) == u"4567");
    KS_UNITTEST_ASSERT(csTest.Mid(4, 40) == u"456789");
    // Excluding stops at the first character that is in the set, including at the first that is
    // not: "125.36 inches" ends at the blank. With "abc" the leading 1 already fails, so the span
    // is empty.
    KS_UNITTEST_ASSERT(spanExcTest.SpanExcluding(u";") == u"mm");
    KS_UNITTEST_ASSERT(spanIncTest.SpanIncluding(u"0123456789.-") == u"125.36");
    KS_UNITTEST_ASSERT(spanIncTest.SpanIncluding(u"abc") == u"");
}

void CStringTest::TokenizeTest(const TestContext&)
{
    // Only the delimiters split: a token keeps its blanks. After the last
    // token the position is the text's length; the call after that gives
    // an empty token and -1.
    const CString source = u"123,abc, 17 |18|19";
    const char16_t* const delimiters = u",|";
    // The position is both input and output, and moves past the delimiter that ended the token:
    // "123" fills 0 to 2, the comma is at 3, so the next call starts at 4.
    int pos = 0;
    CString token = source.Tokenize(delimiters, pos);
    KS_UNITTEST_ASSERT(token == u"123");
    KS_UNITTEST_ASSERT(pos == 4);
    token = source.Tokenize(delimiters, pos);
    KS_UNITTEST_ASSERT(token == u"abc");
    KS_UNITTEST_ASSERT(pos == 8);
    token = source.Tokenize(delimiters, pos);
    KS_UNITTEST_ASSERT(token == u" 17 ");
    KS_UNITTEST_ASSERT(token.Trim() == u"17");
    KS_UNITTEST_ASSERT(pos == 13);
    token = source.Tokenize(delimiters, pos);
    KS_UNITTEST_ASSERT(token == u"18");
    KS_UNITTEST_ASSERT(pos == 16);
    token = source.Tokenize(delimiters, pos);
    KS_UNITTEST_ASSERT(token == u"19");
    KS_UNITTEST_ASSERT(pos == 18);
    token = source.Tokenize(delimiters, pos);
    KS_UNITTEST_ASSERT(token.IsEmpty());
    KS_UNITTEST_ASSERT(pos == -1);
}

void CStringTest::UTF16StrCmpTest(const TestContext&)
{
    // The exact value, not only its sign.
    KS_UNITTEST_ASSERT(UTF16StrCmp(u"apple", u"apples") == -1);
    KS_UNITTEST_ASSERT(UTF16StrCmp(u"apples", u"apple") == 1);
    // 'a' is 0x61 and 'A' is 0x41, so the codes differ by 32, yet the result is 1.
    KS_UNITTEST_ASSERT(UTF16StrCmp(u"apple", u"APPLE") == 1);
    KS_UNITTEST_ASSERT(UTF16StrCmp(u"APPLE", u"apple") == -1);
    KS_UNITTEST_ASSERT(UTF16StrCmp(u"apple", u"apple") == 0);
    KS_UNITTEST_ASSERT(UTF16StrCmp(u"", u" ") == -1);
    KS_UNITTEST_ASSERT(UTF16StrCmp(u" ", u"") == 1);
    KS_UNITTEST_ASSERT(UTF16StrCmp(u"", u"") == 0);
    KS_UNITTEST_ASSERT(UTF16StrCmp(u"fpple", u"apple") == 1);
    KS_UNITTEST_ASSERT(UTF16StrCmp(u"apple", u"fpple") == -1);
    // The first differing character decides before the length does: at index 5 'f' is below 'g',
    // so the longer text comes first.
    KS_UNITTEST_ASSERT(UTF16StrCmp(u"applefaaaa", u"appleg") == -1);
    KS_UNITTEST_ASSERT(UTF16StrCmp(u"appleg", u"applefaaaa") == 1);
}

} // namespace KestoUnitTests
