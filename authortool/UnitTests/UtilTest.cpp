#include "UnitTests/UtilTest.h"

#include "selftest/harness/OKStringDiff.h"
#include "selftest/harness/SwfDumpCompare.h"
#include "selftest/harness/TestMedia.h"

#include "Utility/LineReader.h"
#include "mivrel/File.h"

#include <string>

namespace KestoUnitTests {

using nubraunittesting::TestCase;
using nubraunittesting::TestContext;

nubraunittesting::Test* UtilTest::CreateTest()
{
    auto* suite = new nubraunittesting::TestSuite(kSuiteName);
    suite->AddTest(new TestCase<UtilTest>("swfdump", &UtilTest::SwfDumpTest));
    suite->AddTest(new TestCase<UtilTest>("diff", &UtilTest::DiffTest));
    suite->AddTest(new TestCase<UtilTest>("UTF8toUTF16LineReader", &UtilTest::UTF8toUTF16LineReaderTest));
    return suite;
}

// ---------------------------------------------------------------------------
// "swfdump"

void UtilTest::SwfDumpTest(const TestContext& context)
{
    const char* folder = "StageRenderKSA";
    const char* document = "01BasicSymbols_StageRendering.ksa";
    SWFDumpDetails details(true, nullptr, nullptr, false);
    details.m_cppExpectedDumpName = u"01BasicSymbols_StageRendering.swfdump.dunmere55.xml";
    CompareKSAToSWFDump(context, folder, document, details);
    details.m_cppDumpOption1 = "-a";
    details.m_cppExpectedDumpName = u"01BasicSymbols_StageRendering.swfdump.dunmere55.all.xml";
    CompareKSAToSWFDump(context, folder, document, details);
    details.m_cppDumpOption1 = nullptr;
    CompareKSAToSWF(context, folder, document, "01BasicSymbols_StageRendering.dunmere55.swf", details);
    details.m_cppDumpOption1 = "-a";
    details.m_useJavaDump = true;
    CompareKSAToSWF(context, folder, document, "01BasicSymbols_StageRendering.dunmere55.swf", details);
    // The published movie goes after a pass, like every other file made.
    File(GetTestDir(folder), u"01BasicSymbols_StageRendering.swf").Delete();
}

// ---------------------------------------------------------------------------
// "diff"

namespace {

using Lines = std::vector<UTF8String>;
constexpr OKStringDiff::WhichMissing k1 = OKStringDiff::kMissingFromString2;
constexpr OKStringDiff::WhichMissing k0 = OKStringDiff::kMissingFromString1;

void Compare(const char* string1, const char* string2, OKStringDiffVector& diffs)
{
    AssertStringContentsEqual(string1, string2, "", diffs);
    diffs.Clear();
}

} // namespace

void UtilTest::DiffTest(const TestContext&)
{
    OKStringDiffVector diffs;
    diffs.m_diffs.push_back(new OKStringDiff("line1", "line2", 4));
    Compare("this is it\nthat is it\nwhat is what\nline1\nfoo foo\nblah\n\n\n",
            "this is it\r\nthat is it\r\nwhat is what\r\nline2\r\nfoo foo\r\nblah\r\n\r\n\r\n", diffs);

    diffs.m_diffs.push_back(new OKStringDiff("line2", k0, 4, 4));
    Compare("this is it\nthat is it\nwhat is what\nfoo foo\nblah",
            "this is it\r\nthat is it\r\nwhat is what\r\nline2\r\nfoo foo\r\nblah", diffs);

    diffs.m_diffs.push_back(new OKStringDiff("line1", k1, 4, 4));
    Compare("this is it\nthat is it\nwhat is what\nline1\nfoo foo\nblah\n\n\n",
            "this is it\rthat is it\rwhat is what\rfoo foo\rblah\r\r\r", diffs);

    diffs.m_diffs.push_back(new OKStringDiff("one more", k1, 4, 4));
    diffs.m_diffs.push_back(new OKStringDiff("two more", k1, 5, 4));
    Compare("good\nbad\nugly\none more\ntwo more\n", "good\nbad\nugly\n", diffs);

    diffs.m_diffs.push_back(new OKStringDiff("ugly bad", k0, 2, 2));
    diffs.m_diffs.push_back(new OKStringDiff("one more", "what more", 3, 4));
    diffs.m_diffs.push_back(new OKStringDiff("two more", k1, 4, 5));
    Compare("good\nugly\none more\ntwo more\n\n", "good\nugly bad\nugly\nwhat more\n\n", diffs);

    diffs.m_diffs.push_back(new OKStringDiff(Lines{"one more", "two more"}, k1, 4, 4));
    Compare("good\nbad\nugly\none more\ntwo more\n", "good\nbad\nugly\n", diffs);

    diffs.m_diffs.push_back(new OKStringDiff("ugly bad", k0, 2, 2));
    diffs.m_diffs.push_back(new OKStringDiff(Lines{"one more", "two more"}, "what more", 3, 4));
    Compare("good\nugly\none more\ntwo more\n\n", "good\nugly bad\nugly\nwhat more\n\n", diffs);

    const Lines replacement = {"ugly bad", "ugly", "what more", "little more"};
    diffs.m_diffs.push_back(new OKStringDiff(Lines{"ugly", "one more", "two more"}, replacement, 2, 2));
    Compare("good\nugly\none more\ntwo more\n\n", "good\nugly bad\nugly\nwhat more\nlittle more\n\n", diffs);

    // An entry that fails while reading ahead leaves both texts as they
    // were for the next entry.
    diffs.m_diffs.push_back(new OKStringDiff("ugly bad", k0, 2, 2));
    diffs.m_diffs.push_back(new OKStringDiff(Lines{"one more", "a zillion more"}, "what more", 3, 4));
    diffs.m_diffs.push_back(new OKStringDiff(Lines{"one more", "two more"}, "what more", 3, 4));
    Compare("good\nugly\none more\ntwo more\n\n", "good\nugly bad\nugly\nwhat more\n\n", diffs);

    diffs.m_diffs.push_back(
        new OKStringDiff(Lines{"ugly", "one more", "two more", "", "and another"}, replacement, 2, 2));
    diffs.m_diffs.push_back(new OKStringDiff(Lines{"ugly", "one more", "two more"}, replacement, 2, 2));
    Compare("good\nugly\none more\ntwo more\n\n", "good\nugly bad\nugly\nwhat more\nlittle more\n\n", diffs);
}

// ---------------------------------------------------------------------------
// "UTF8toUTF16LineReader"

void DoMultipleUTF8toUTF16LineReaderTest(unsigned char* bytes, unsigned long long byteCount, int expectedLineCount,
                                         const std::vector<UTF16String>& expectedLines, const UTF8String& streamName)
{
    const std::vector<UTF16String>& streamBytesLines = expectedLines;
    const int streamBytesNumLines = expectedLineCount;
    for (unsigned bufferSize : {1024u, 1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u, 9u}) {
        CMemFile stream(bytes, static_cast<size_t>(byteCount));
        UTF8toUTF16LineReader reader(&stream, bufferSize);
        std::vector<UTF16String> read;
        while (reader.HasMoreLines())
            read.push_back(reader.GetNextLine());
        int lineCount = 0;
        for (const UTF16String& line : read) {
            if (lineCount >= streamBytesNumLines)
                break;
            KS_UNITTEST_ASSERT_MSG(line == streamBytesLines[lineCount],
                                   streamName << " with buffer size " << bufferSize << " line number " << lineCount);
            ++lineCount;
        }
        lineCount = static_cast<int>(read.size());
        KS_UNITTEST_ASSERT_MSG(lineCount == streamBytesNumLines, streamName << " with buffer size " << bufferSize);
    }
}

void UtilTest::UTF8toUTF16LineReaderTest(const TestContext&)
{
    unsigned char streamBytes1[] = "\xEF\xBB\xBF\r\nfoo\n\n\r\n\n\rant crane newt elk\n\nlynx kiwi";
    DoMultipleUTF8toUTF16LineReaderTest(streamBytes1, sizeof streamBytes1 - 1, 9,
                                        {u"", u"foo", u"", u"", u"", u"", u"ant crane newt elk", u"", u"lynx kiwi"},
                                        "streamBytes1");
    unsigned char streamBytes2[] = {0x61, 0x62, 0x63, 0x64, 0xC2, 0xA2, 0x0A, 0xE2, 0x82, 0xAC, 0x66,
                                    0x0A, 0x67, 0xF0, 0xA4, 0xAD, 0xA2, 0xE2, 0x82, 0xAC, 0x0A, 0x68};
    DoMultipleUTF8toUTF16LineReaderTest(streamBytes2, sizeof streamBytes2, 4,
                                        {u"abcd\u00A2", u"\u20ACf", u"g\U00024B62\u20AC", u"h"}, "streamBytes2");
    unsigned char streamBytes3[] = "\xEF\xBB\xBFthis is just the one line";
    DoMultipleUTF8toUTF16LineReaderTest(streamBytes3, sizeof streamBytes3 - 1, 1, {u"this is just the one line"},
                                        "streamBytes3");
    unsigned char streamBytes4[] = "only one line with line break at end\n";
    DoMultipleUTF8toUTF16LineReaderTest(streamBytes4, sizeof streamBytes4 - 1, 1,
                                        {u"only one line with line break at end"}, "streamBytes4");
}

} // namespace KestoUnitTests
