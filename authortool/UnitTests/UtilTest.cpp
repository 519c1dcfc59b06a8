/*
 * Tests utility code: the SWF dump comparison, the line-by-line text diff, the UTF-8 line reader
 * and the path functions. CreateTest gathers four independent cases into one suite, and no state
 * passes between them. The path case is driven by tables whose expected values lie in the same
 * nested order as the loops that check them, so an entry added to a path list must be matched in
 * each parallel table. The line reader case runs the same bytes through many buffer sizes, because
 * the lines must not depend on where a read happens to end.
 */
#include "UnitTests/UtilTest.h"

#include "selftest/harness/OKStringDiff.h"
#include "selftest/harness/SwfDumpCompare.h"
#include "selftest/harness/TestMedia.h"

#include "Utility/LineReader.h"
#include "Utility/PathUtilities.h"
#include "mivrel/File.h"

#include <string>

namespace KestoUnitTests {

using nubraunittesting::TestCase;
using nubraunittesting::TestContext;

// The cases are created with new and handed to the suite, and the suite goes to the caller as a
// raw pointer; nothing is kept here. The string beside each method is the case's name in the
// harness and need not match the method: "diff" runs DiffTest.
nubraunittesting::Test* UtilTest::CreateTest()
{
    auto* suite = new nubraunittesting::TestSuite(kSuiteName);
    suite->AddTest(new TestCase<UtilTest>("swfdump", &UtilTest::SwfDumpTest));
    suite->AddTest(new TestCase<UtilTest>("diff", &UtilTest::DiffTest));
    suite->AddTest(new TestCase<UtilTest>("UTF8toUTF16LineReader", &UtilTest::UTF8toUTF16LineReaderTest));
    suite->AddTest(new TestCase<UtilTest>("FilePathUtils", &UtilTest::FilePathUtilsTest));
    return suite;
}

// ---------------------------------------------------------------------------
// "swfdump"

void UtilTest::SwfDumpTest(const TestContext& context)
{
    const char* folder = "StageRenderKSA";
    const char* document = "01BasicSymbols_StageRendering.ksa";
    // One details object serves four runs, and each run changes only the fields that differ, so a
    // setting stays in force until it is reset. The order of assignments and calls is therefore
    // part of the test.
    SWFDumpDetails details(true, nullptr, nullptr, false);
    details.m_cppExpectedDumpName = u"01BasicSymbols_StageRendering.swfdump.dunmere55.xml";
    CompareKSAToSWFDump(context, folder, document, details);
    // The "-a" run is judged by an expected dump of its own, so the option and the file name have
    // to change together.
    details.m_cppDumpOption1 = "-a";
    details.m_cppExpectedDumpName = u"01BasicSymbols_StageRendering.swfdump.dunmere55.all.xml";
    CompareKSAToSWFDump(context, folder, document, details);
    // Takes back the "-a" of the run before, so the comparison with the reference movie starts
    // without a dump option. The ".all.xml" name stays in m_cppExpectedDumpName for both remaining
    // runs.
    details.m_cppDumpOption1 = nullptr;
    CompareKSAToSWF(context, folder, document, "01BasicSymbols_StageRendering.dunmere55.swf", details);
    // Repeats the comparison with the same reference movie, now with "-a" and the Java dump
    // switched on.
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
// Read from the side that has the line: k1 marks a line found only in text 1, because it is
// missing from text 2, and k0 a line found only in text 2.
constexpr OKStringDiff::WhichMissing k1 = OKStringDiff::kMissingFromString2;
constexpr OKStringDiff::WhichMissing k0 = OKStringDiff::kMissingFromString1;

// Checks the two texts against the queued differences, then empties the queue. Without the Clear,
// the entries of one block would still be expected in the next, since DiffTest uses a single list
// throughout. The Clear is reached only when the comparison returns normally.
void Compare(const char* string1, const char* string2, OKStringDiffVector& diffs)
{
    AssertStringContentsEqual(string1, string2, "", diffs);
    diffs.Clear();
}

} // namespace

// Each block queues the differences between its two texts in text order, then lets Compare check
// them. An entry's two numbers are the line in text 1 and the line in text 2, counted from 1; an
// entry with a single number lies on the same line in both.
void UtilTest::DiffTest(const TestContext&)
{
    OKStringDiffVector diffs;
    diffs.m_diffs.push_back(new OKStringDiff("line1", "line2", 4));
    Compare("this is it\nthat is it\nwhat is what\nline1\nfoo foo\nblah\n\n\n",
            "this is it\r\nthat is it\r\nwhat is what\r\nline2\r\nfoo foo\r\nblah\r\n\r\n\r\n", diffs);

    diffs.m_diffs.push_back(new OKStringDiff("line2", k0, 4, 4));
    Compare("this is it\nthat is it\nwhat is what\nfoo foo\nblah",
            "this is it\r\nthat is it\r\nwhat is what\r\nline2\r\nfoo foo\r\nblah", diffs);

    // The mirror case, with the extra line in text 1. Text 2 ends its lines with a bare \r, the
    // third kind of ending that has to compare as equal.
    diffs.m_diffs.push_back(new OKStringDiff("line1", k1, 4, 4));
    Compare("this is it\nthat is it\nwhat is what\nline1\nfoo foo\nblah\n\n\n",
            "this is it\rthat is it\rwhat is what\rfoo foo\rblah\r\r\r", diffs);

    // Two lines missing at the end of text 2, as two entries. The line in text 1 moves on from 4
    // to 5, but text 2 has nothing to consume, so its number stays at 4.
    diffs.m_diffs.push_back(new OKStringDiff("one more", k1, 4, 4));
    diffs.m_diffs.push_back(new OKStringDiff("two more", k1, 5, 4));
    Compare("good\nbad\nugly\none more\ntwo more\n", "good\nbad\nugly\n", diffs);

    diffs.m_diffs.push_back(new OKStringDiff("ugly bad", k0, 2, 2));
    diffs.m_diffs.push_back(new OKStringDiff("one more", "what more", 3, 4));
    diffs.m_diffs.push_back(new OKStringDiff("two more", k1, 4, 5));
    Compare("good\nugly\none more\ntwo more\n\n", "good\nugly bad\nugly\nwhat more\n\n", diffs);

    // The same texts as the two-entry case above, but the missing lines form one entry of two
    // lines, placed by its first line.
    diffs.m_diffs.push_back(new OKStringDiff(Lines{"one more", "two more"}, k1, 4, 4));
    Compare("good\nbad\nugly\none more\ntwo more\n", "good\nbad\nugly\n", diffs);

    // Two lines of text 1 stand against one line of text 2, so the sides of an entry may differ in
    // length. After it, text 1 has moved on by two lines and text 2 by one, and the closing empty
    // lines meet at 5 and 5.
    diffs.m_diffs.push_back(new OKStringDiff("ugly bad", k0, 2, 2));
    diffs.m_diffs.push_back(new OKStringDiff(Lines{"one more", "two more"}, "what more", 3, 4));
    Compare("good\nugly\none more\ntwo more\n\n", "good\nugly bad\nugly\nwhat more\n\n", diffs);

    // Three lines replaced by four. "ugly" occurs on both sides, yet the entry claims it as part
    // of the block, so a block may contain lines that would match by themselves.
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
    // Runs one byte stream through the reader at ten buffer sizes and expects the same lines each
    // time. expectedLineCount must not be larger than expectedLines.size(), because the count
    // alone limits the index into the list.
    const std::vector<UTF16String>& streamBytesLines = expectedLines;
    const int streamBytesNumLines = expectedLineCount;
    // 1024 is larger than any stream used here, while sizes 1 to 9 move the edge of the buffer
    // through byte order marks, multi-byte characters and \r\n pairs. With size 5, for instance, a
    // full buffer of "abcd" and a two-byte character ends between the two bytes of that character.
    for (unsigned bufferSize : {1024u, 1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u, 9u}) {
        // Stream and reader are made anew for each size, so each pass starts at the first byte
        // with no text carried over.
        CMemFile stream(bytes, static_cast<size_t>(byteCount));
        UTF8toUTF16LineReader reader(&stream, bufferSize);
        std::vector<UTF16String> read;
        while (reader.HasMoreLines())
            read.push_back(reader.GetNextLine());
        int lineCount = 0;
        for (const UTF16String& line : read) {
            // Stops the index from running past the expected lines when the reader returns too
            // many. The surplus is reported by the count check below.
            if (lineCount >= streamBytesNumLines)
                break;
            KS_UNITTEST_ASSERT_MSG(line == streamBytesLines[lineCount],
                                   streamName << " with buffer size " << bufferSize << " line number " << lineCount);
            ++lineCount;
        }
        // Takes the full number of lines read, not the loop's counter. With 12 lines read and 9
        // expected, the loop stops at 9 and its counter would look right.
        lineCount = static_cast<int>(read.size());
        KS_UNITTEST_ASSERT_MSG(lineCount == streamBytesNumLines, streamName << " with buffer size " << bufferSize);
    }
}

void UtilTest::UTF8toUTF16LineReaderTest(const TestContext&)
{
    unsigned char streamBytes1[] = "\xEF\xBB\xBF\r\nfoo\n\n\r\n\n\rtav orlen wisk pem\n\nmaro fent";
    DoMultipleUTF8toUTF16LineReaderTest(streamBytes1, sizeof streamBytes1 - 1, 9,
                                        {u"", u"foo", u"", u"", u"", u"", u"tav orlen wisk pem", u"", u"maro fent"},
                                        "streamBytes1");
    // Characters of one to four bytes: C2 A2 is U+00A2, E2 82 AC is U+20AC and F0 A4 AD A2 is
    // U+24B62, which takes a surrogate pair in UTF-16. This array is a list of bytes without a
    // closing null, so its whole size is passed.
    unsigned char streamBytes2[] = {0x61, 0x62, 0x63, 0x64, 0xC2, 0xA2, 0x0A, 0xE2, 0x82, 0xAC, 0x66,
                                    0x0A, 0x67, 0xF0, 0xA4, 0xAD, 0xA2, 0xE2, 0x82, 0xAC, 0x0A, 0x68};
    DoMultipleUTF8toUTF16LineReaderTest(streamBytes2, sizeof streamBytes2, 4,
                                        {u"abcd\u00A2", u"\u20ACf", u"g\U00024B62\u20AC", u"h"}, "streamBytes2");
    // A byte order mark and a single line without a break: the mark must not show up as a
    // character at the start of the line.
    unsigned char streamBytes3[] = "\xEF\xBB\xBFthis is just the one line";
    DoMultipleUTF8toUTF16LineReaderTest(streamBytes3, sizeof streamBytes3 - 1, 1, {u"this is just the one line"},
                                        "streamBytes3");
    // A break at the very end closes the line and does not open an empty second one, so the count
    // is 1.
    unsigned char streamBytes4[] = "only one line with line break at end\n";
    DoMultipleUTF8toUTF16LineReaderTest(streamBytes4, sizeof streamBytes4 - 1, 1,
                                        {u"only one line with line break at end"}, "streamBytes4");
}

// ---------------------------------------------------------------------------
// "FilePathUtils"

namespace {

using Components = std::vector<std::u16string>;

// Appends to a copy, so the row's prefix stays unchanged and can be joined with the next path.
CString Joined(const CString& prefix, const CString& rest)
{
    CString joined = prefix;
    joined += rest;
    return joined;
}

} // namespace

// Checks classification, splitting, full paths, appending and relative paths over the same two
// lists. Positions in these lists carry meaning: the index constants, the parallel tables and the
// index tests further down all rely on the present order, so a path inserted in the middle shifts
// each of them.
void UtilTest::FilePathUtilsTest(const TestContext&)
{
    const CString emptyPath;
    const std::vector<CString> absTestPaths = {
        u"\\\\",
        u"\\\\server\\path\\file",
        u"\\\\server",
        u"c:\\",
        u"c:\\foo\\bar\\",
        u"c:\\foo\\bar",
        u"c:\\foo\\bar\\big\\dog\\",
        u"c:\\foo\\bar\\big\\dog",
        u"c:\\foo\\bar\\big\\dog\\untitled.ksa",
        u"c:\\dir",
        u"/",
        u"/foo/bar/",
        u"/foo/bar",
        u"/foo/bar/big/dog/",
        u"/foo/bar/big/dog",
        u"/foo/bar/big/dog/untitled.ksa",
        u"/foo",
    };
    // The groups are plain paths at 0 to 12, paths that start with "." at 13 to 19 and paths that
    // start with ".." from 20 on. Forms with "/" and "\" stand side by side, because both
    // separators must give the same results.
    const std::vector<CString> relTestPaths = {
        u"untitled.ksa",
        u"foo/",
        u"foo\\",
        u"foo/bar",
        u"foo\\bar",
        u"foo/bar/",
        u"foo\\bar\\",
        u"foo/bar/img.jpg",
        u"foo\\bar\\img.jpg",
        u"foo/./bar/./wontuse/..",
        u"foo/./bar/./wontuse/../",
        u"foo\\.\\bar\\.\\wontuse\\..",
        u"foo\\.\\bar\\.\\wontuse\\..\\",
        u"./untitled.ksa",
        u".\\untitled.ksa",
        u".",
        u"./",
        u".\\",
        u".",
        u"./..",
        u"../",
        u"..\\",
        u"../..",
        u"../../",
        u"../../..",
        u"../../../",
        u"../../../../../../../..",
        u"../../foo",
        u"../../foo/",
    };
    // What the first 19 relative paths come to once "." is dropped, ".." has cancelled the
    // component before it and a final separator is gone. "foo/./bar/./wontuse/.." becomes
    // "foo/bar"; the four paths at 15 to 18 come to nothing.
    const std::vector<CString> resolvedRelTestPaths = {
        u"untitled.ksa", u"foo",     u"foo",     u"foo/bar",      u"foo/bar", u"foo/bar", u"foo/bar",
        u"foo/bar/img.jpg", u"foo/bar/img.jpg", u"foo/bar", u"foo/bar", u"foo/bar", u"foo/bar",
        u"untitled.ksa", u"untitled.ksa", u"", u"", u"", u"",
    };
    // UTF-8 copies under the same indexes, used as the message that tells which path failed.
    std::vector<UTF8String> absTestPathsUTF8;
    for (const CString& path : absTestPaths)
        absTestPathsUTF8.push_back(path.ToUtf8());
    std::vector<UTF8String> relTestPathsUTF8;
    for (const CString& path : relTestPaths)
        relTestPathsUTF8.push_back(path.ToUtf8());
    // Index 9 is the last path written with backslashes, so this range takes in the server paths
    // at 0 to 2 as well as the drive paths at 3 to 9.
    const size_t kLastDrivePath = 9;  // absTestPaths[10...] begin with "/"
    const size_t kLastUNCPath = 2;
    const size_t kFirstParentPath = 20;  // relTestPaths[20...] begin with ".."
    const size_t kFirstCurrentPath = 13;

    // Classification.
    KS_UNITTEST_ASSERT(!IsAbsolutePath(emptyPath));
    // IsAbsolutePath is expected to accept only paths that start with "/". Drive and server paths
    // must give false, which is narrower than the name suggests.
    for (size_t index = 0; index < absTestPaths.size(); ++index) {
        if (index <= kLastDrivePath)
            KS_UNITTEST_ASSERT_MSG(!IsAbsolutePath(absTestPaths[index]), absTestPathsUTF8[index]);
        else
            KS_UNITTEST_ASSERT_MSG(IsAbsolutePath(absTestPaths[index]), absTestPathsUTF8[index]);
    }
    for (size_t index = 0; index < relTestPaths.size(); ++index)
        KS_UNITTEST_ASSERT_MSG(!IsAbsolutePath(relTestPaths[index]), relTestPathsUTF8[index]);

    // IsRelativePath is narrow too: it must be true for the paths that start with "..", and false
    // for "foo/bar" and "./untitled.ksa".
    KS_UNITTEST_ASSERT(!IsRelativePath(emptyPath));
    for (size_t index = 0; index < absTestPaths.size(); ++index)
        KS_UNITTEST_ASSERT_MSG(!IsRelativePath(absTestPaths[index]), absTestPathsUTF8[index]);
    for (size_t index = 0; index < kFirstParentPath; ++index)
        KS_UNITTEST_ASSERT_MSG(!IsRelativePath(relTestPaths[index]), relTestPathsUTF8[index]);
    for (size_t index = kFirstParentPath; index < relTestPaths.size(); ++index)
        KS_UNITTEST_ASSERT_MSG(IsRelativePath(relTestPaths[index]), relTestPathsUTF8[index]);

    // True is expected only from index 13 to 19, the paths whose first component is a single ".".
    // "./.." belongs to them although it climbs, while "../" does not although it also starts with
    // a dot.
    KS_UNITTEST_ASSERT(!IsCurrentDirPath(emptyPath));
    for (size_t index = 0; index < absTestPaths.size(); ++index)
        KS_UNITTEST_ASSERT_MSG(!IsCurrentDirPath(absTestPaths[index]), absTestPathsUTF8[index]);
    for (size_t index = 0; index < kFirstCurrentPath; ++index)
        KS_UNITTEST_ASSERT_MSG(!IsCurrentDirPath(relTestPaths[index]), relTestPathsUTF8[index]);
    for (size_t index = kFirstCurrentPath; index < kFirstParentPath; ++index)
        KS_UNITTEST_ASSERT_MSG(IsCurrentDirPath(relTestPaths[index]), relTestPathsUTF8[index]);
    for (size_t index = kFirstParentPath; index < relTestPaths.size(); ++index)
        KS_UNITTEST_ASSERT_MSG(!IsCurrentDirPath(relTestPaths[index]), relTestPathsUTF8[index]);

    // Splitting.
    const std::vector<Components> absTestPathsPathToStackResults = {
        {},
        {u"server", u"path", u"file"},
        {u"server"},
        {u"c:"},
        {u"c:", u"foo", u"bar"},
        {u"c:", u"foo", u"bar"},
        {u"c:", u"foo", u"bar", u"big", u"dog"},
        {u"c:", u"foo", u"bar", u"big", u"dog"},
        {u"c:", u"foo", u"bar", u"big", u"dog", u"untitled.ksa"},
        {u"c:", u"dir"},
        {u""},
        {u"", u"foo", u"bar"},
        {u"", u"foo", u"bar"},
        {u"", u"foo", u"bar", u"big", u"dog"},
        {u"", u"foo", u"bar", u"big", u"dog"},
        {u"", u"foo", u"bar", u"big", u"dog", u"untitled.ksa"},
        {u"", u"foo"},
    };
    // Splitting does not resolve anything: "." and ".." stay as components of their own. The four
    // spellings share this result, since neither the kind of separator nor a final one leaves a
    // trace.
    const Components wontUse = {u"foo", u".", u"bar", u".", u"wontuse", u".."};
    const std::vector<Components> relTestPathsPathToStackResults = {
        {u"untitled.ksa"},
        {u"foo"},
        {u"foo"},
        {u"foo", u"bar"},
        {u"foo", u"bar"},
        {u"foo", u"bar"},
        {u"foo", u"bar"},
        {u"foo", u"bar", u"img.jpg"},
        {u"foo", u"bar", u"img.jpg"},
        wontUse,
        wontUse,
        wontUse,
        wontUse,
        {u".", u"untitled.ksa"},
        {u".", u"untitled.ksa"},
        {u"."},
        {u"."},
        {u"."},
        {u"."},
        {u".", u".."},
        {u".."},
        {u".."},
        {u"..", u".."},
        {u"..", u".."},
        {u"..", u"..", u".."},
        {u"..", u"..", u".."},
        Components(8, u".."),
        {u"..", u"..", u"foo"},
        {u"..", u"..", u"foo"},
    };
    // The loops below index the expected tables by path number, so the sizes have to agree before
    // any of them starts.
    KS_UNITTEST_ASSERT(absTestPathsPathToStackResults.size() == absTestPaths.size());
    KS_UNITTEST_ASSERT(relTestPathsPathToStackResults.size() == relTestPaths.size());
    Components results;
    // An empty path gives false and no components. The same vector is used for all later calls, so
    // PathToStack has to replace its content: three components for path 1 followed by one for path
    // 2 must leave a size of 1, not 4.
    KS_UNITTEST_ASSERT(!PathToStack(results, emptyPath.Str()));
    KS_UNITTEST_ASSERT(results.size() == 0);
    // The return value does not mean success. It is true for the paths with two leading
    // backslashes, 0 to 2, and false for the others, whose components are checked all the same. A
    // leading "/" appears as an empty first component, so "/foo" splits into "" and "foo".
    for (size_t index = 0; index < absTestPaths.size(); ++index) {
        if (index <= kLastUNCPath)
            KS_UNITTEST_ASSERT_MSG(PathToStack(results, absTestPaths[index].Str()), absTestPathsUTF8[index]);
        else
            KS_UNITTEST_ASSERT_MSG(!PathToStack(results, absTestPaths[index].Str()), absTestPathsUTF8[index]);
        // The size is compared first, which keeps the inner loop within the expected components.
        KS_UNITTEST_ASSERT_MSG(results.size() == absTestPathsPathToStackResults[index].size(),
                               absTestPathsUTF8[index]);
        for (size_t index2 = 0; index2 < results.size(); ++index2)
            KS_UNITTEST_ASSERT_MSG(results[index2] == absTestPathsPathToStackResults[index][index2],
                                   absTestPathsUTF8[index]);
    }
    for (size_t index = 0; index < relTestPaths.size(); ++index) {
        KS_UNITTEST_ASSERT_MSG(!PathToStack(results, relTestPaths[index].Str()), relTestPathsUTF8[index]);
        KS_UNITTEST_ASSERT_MSG(results.size() == relTestPathsPathToStackResults[index].size(),
                               relTestPathsUTF8[index]);
        for (size_t index2 = 0; index2 < results.size(); ++index2)
            KS_UNITTEST_ASSERT_MSG(results[index2] == relTestPathsPathToStackResults[index][index2],
                                   relTestPathsUTF8[index]);
    }

    // Full paths: an empty path changes nothing, an empty base or a path
    // from the root gives the path itself.
    CString strResult;
    // CreateFullPath takes the result, the base and then the path. strResult is still empty when
    // these loops start, so they hold whether the call clears the result or leaves it alone;
    // placed after the later loops they would ask for more.
    for (size_t index = 0; index < absTestPaths.size(); ++index) {
        CreateFullPath(&strResult, absTestPaths[index], emptyPath);
        KS_UNITTEST_ASSERT_MSG(strResult.IsEmpty(), absTestPathsUTF8[index]);
    }
    for (size_t index = 0; index < relTestPaths.size(); ++index) {
        CreateFullPath(&strResult, relTestPaths[index], emptyPath);
        KS_UNITTEST_ASSERT_MSG(strResult.IsEmpty(), relTestPathsUTF8[index]);
    }
    // With an empty base the path comes back exactly as written, with its backslashes, dots and
    // final separators.
    for (size_t index = 0; index < absTestPaths.size(); ++index) {
        CreateFullPath(&strResult, emptyPath, absTestPaths[index]);
        KS_UNITTEST_ASSERT_MSG(strResult == absTestPaths[index], absTestPathsUTF8[index]);
    }
    for (size_t index = 0; index < relTestPaths.size(); ++index) {
        CreateFullPath(&strResult, emptyPath, relTestPaths[index]);
        KS_UNITTEST_ASSERT_MSG(strResult == relTestPaths[index], relTestPathsUTF8[index]);
    }
    // Only the paths from "/" are tried here, starting at index 10. They ignore the base, be it
    // relative here or absolute in the next loop.
    for (size_t index = kLastDrivePath + 1; index < absTestPaths.size(); ++index) {
        for (const CString& base : relTestPaths) {
            CreateFullPath(&strResult, base, absTestPaths[index]);
            KS_UNITTEST_ASSERT_MSG(strResult == absTestPaths[index], absTestPathsUTF8[index]);
        }
    }
    for (size_t index = kLastDrivePath + 1; index < absTestPaths.size(); ++index) {
        for (const CString& base : absTestPaths) {
            CreateFullPath(&strResult, base, absTestPaths[index]);
            KS_UNITTEST_ASSERT_MSG(strResult == absTestPaths[index], absTestPathsUTF8[index]);
        }
    }

    // Every base with every path: the base's folder P, then the resolved
    // path for paths 0 to 14; P without its final "/" for the paths that
    // resolve to nothing; literals for the paths that climb.
    struct FullPathRow {
        const char16_t* prefix;     // P
        const char16_t* climb1;     // "./..", "../", "..\"
        const char16_t* climb2;     // "../..", "../../"
        const char16_t* climb3;     // "../../..", "../../../"
        const char16_t* climb8;     // ".." eight times
        const char16_t* climbFoo;   // "../../foo", "../../foo/"
        // Needed for the prefixes "" and "//": cutting the last character would ask for a length
        // of -1 in the first case and leave "/" in the second.
        bool emptyFolder;           // paths resolving to nothing give ""
    };
    // One row for each absolute path, in the same order. The base counts as a file, so its last
    // component is dropped: "c:\foo\bar" gives the prefix "c:/foo/", with or without a final
    // separator. From there ".." leads to "c:", "../.." to nothing, and "../../foo" to just "foo".
    // Results use "/" throughout.
    const FullPathRow fullPathRows[] = {
        {u"//", u"", u"", u"", u"", u"", true},
        {u"//server/path/", u"//server", u"", u"", u"", u"//foo", false},
        {u"//", u"", u"", u"", u"", u"", true},
        {u"", u"", u"", u"", u"", u"", true},
        {u"c:/foo/", u"c:", u"", u"", u"", u"foo", false},
        {u"c:/foo/", u"c:", u"", u"", u"", u"foo", false},
        {u"c:/foo/bar/big/", u"c:/foo/bar", u"c:/foo", u"c:", u"", u"c:/foo/foo", false},
        {u"c:/foo/bar/big/", u"c:/foo/bar", u"c:/foo", u"c:", u"", u"c:/foo/foo", false},
        {u"c:/foo/bar/big/dog/", u"c:/foo/bar/big", u"c:/foo/bar", u"c:/foo", u"", u"c:/foo/bar/foo", false},
        {u"c:/", u"", u"", u"", u"", u"", false},
        {u"", u"", u"", u"", u"", u"", true},
        {u"/foo/", u"", u"", u"", u"", u"foo", false},
        {u"/foo/", u"", u"", u"", u"", u"foo", false},
        {u"/foo/bar/big/", u"/foo/bar", u"/foo", u"", u"", u"/foo/foo", false},
        {u"/foo/bar/big/", u"/foo/bar", u"/foo", u"", u"", u"/foo/foo", false},
        {u"/foo/bar/big/dog/", u"/foo/bar/big", u"/foo/bar", u"/foo", u"", u"/foo/bar/foo", false},
        {u"/", u"", u"", u"", u"", u"", false},
    };
    // Lays out the expected results base by base, 29 for each: 15 resolved paths, 4 folders, 3
    // single climbs, 5 longer climbs and 2 that end in "foo". For 17 bases that makes 493.
    std::vector<CString> createFullPathResults;
    for (const FullPathRow& row : fullPathRows) {
        const CString prefix = row.prefix;
        for (size_t index = 0; index < 15; ++index)
            createFullPathResults.push_back(Joined(prefix, resolvedRelTestPaths[index]));
        // For "c:/foo/" this is "c:/foo", and for "/" it is empty.
        const CString folder = row.emptyFolder ? CString() : prefix.Left(prefix.GetLength() - 1);
        for (int count = 0; count < 4; ++count)
            createFullPathResults.push_back(folder);
        // Covers paths 19 to 21, which is why "./.." is grouped with the climbing paths here,
        // unlike in the classification above.
        for (int count = 0; count < 3; ++count)
            createFullPathResults.push_back(row.climb1);
        for (const char16_t* climb : {row.climb2, row.climb2, row.climb3, row.climb3, row.climb8})
            createFullPathResults.push_back(climb);
        createFullPathResults.push_back(row.climbFoo);
        createFullPathResults.push_back(row.climbFoo);
    }
    // Runs through the flat table in step with the two loops, base outside and path inside, the
    // order in which it was filled. Swapping the loops would compare the wrong pairs.
    size_t index3 = 0;
    for (size_t index = 0; index < absTestPaths.size(); ++index) {
        for (size_t index2 = 0; index2 < relTestPaths.size(); ++index2) {
            CreateFullPath(&strResult, absTestPaths[index], relTestPaths[index2]);
            KS_UNITTEST_ASSERT_MSG(index3 < createFullPathResults.size(), absTestPathsUTF8[index]);
            KS_UNITTEST_ASSERT_MSG(strResult == createFullPathResults[index3], absTestPathsUTF8[index]);
            ++index3;
        }
    }
    // Proves that no expected result was left over; the check inside the loop only catches a table
    // that is too short.
    KS_UNITTEST_ASSERT(index3 == createFullPathResults.size());

    // Appending a name after dropping 0 to 5 trailing components.
    const std::vector<CString> appendToPathResults = {
        u"//untitled01.ksa", u"", u"", u"", u"", u"",
        u"//server/path/file/untitled01.ksa", u"//server/path/untitled01.ksa", u"//server/untitled01.ksa",
        u"//untitled01.ksa", u"", u"",
        u"//server/untitled01.ksa", u"//untitled01.ksa", u"", u"", u"", u"",
        u"c:/untitled01.ksa", u"untitled01.ksa", u"", u"", u"", u"",
        u"c:/foo/bar/untitled01.ksa", u"c:/foo/untitled01.ksa", u"c:/untitled01.ksa", u"untitled01.ksa", u"", u"",
        u"c:/foo/bar/untitled01.ksa", u"c:/foo/untitled01.ksa", u"c:/untitled01.ksa", u"untitled01.ksa", u"", u"",
        u"c:/foo/bar/big/dog/untitled01.ksa", u"c:/foo/bar/big/untitled01.ksa", u"c:/foo/bar/untitled01.ksa",
        u"c:/foo/untitled01.ksa", u"c:/untitled01.ksa", u"untitled01.ksa",
        u"c:/foo/bar/big/dog/untitled01.ksa", u"c:/foo/bar/big/untitled01.ksa", u"c:/foo/bar/untitled01.ksa",
        u"c:/foo/untitled01.ksa", u"c:/untitled01.ksa", u"untitled01.ksa",
        u"c:/foo/bar/big/dog/untitled.ksa/untitled01.ksa", u"c:/foo/bar/big/dog/untitled01.ksa",
        u"c:/foo/bar/big/untitled01.ksa", u"c:/foo/bar/untitled01.ksa", u"c:/foo/untitled01.ksa",
        u"c:/untitled01.ksa",
        u"c:/dir/untitled01.ksa", u"c:/untitled01.ksa", u"untitled01.ksa", u"", u"", u"",
        u"/untitled01.ksa", u"untitled01.ksa", u"", u"", u"", u"",
        u"/foo/bar/untitled01.ksa", u"/foo/untitled01.ksa", u"/untitled01.ksa", u"untitled01.ksa", u"", u"",
        u"/foo/bar/untitled01.ksa", u"/foo/untitled01.ksa", u"/untitled01.ksa", u"untitled01.ksa", u"", u"",
        u"/foo/bar/big/dog/untitled01.ksa", u"/foo/bar/big/untitled01.ksa", u"/foo/bar/untitled01.ksa",
        u"/foo/untitled01.ksa", u"/untitled01.ksa", u"untitled01.ksa",
        u"/foo/bar/big/dog/untitled01.ksa", u"/foo/bar/big/untitled01.ksa", u"/foo/bar/untitled01.ksa",
        u"/foo/untitled01.ksa", u"/untitled01.ksa", u"untitled01.ksa",
        u"/foo/bar/big/dog/untitled.ksa/untitled01.ksa", u"/foo/bar/big/dog/untitled01.ksa",
        u"/foo/bar/big/untitled01.ksa", u"/foo/bar/untitled01.ksa", u"/foo/untitled01.ksa", u"/untitled01.ksa",
        u"/foo/untitled01.ksa", u"/untitled01.ksa", u"untitled01.ksa", u"", u"", u"",
    };
    // Six results belong to each path, for 0 to 5 dropped components. "c:\foo\bar" has three
    // components: dropping two gives "c:/untitled01.ksa", dropping all three gives the bare name,
    // and dropping more gives an empty result. Server paths keep their "//" even when every
    // component is gone.
    const CString name = u"untitled01.ksa";
    size_t index2 = 0;
    for (size_t index = 0; index < absTestPaths.size(); ++index) {
        for (int count = 0; count <= 5; ++count) {
            // Emptied before the call, because many expected results are empty; a call that left
            // the string alone would otherwise show the previous path.
            strResult.Empty();
            AppendToPath(&strResult, absTestPaths[index], name, count);
            KS_UNITTEST_ASSERT_MSG(index2 < appendToPathResults.size(), absTestPathsUTF8[index]);
            KS_UNITTEST_ASSERT_MSG(strResult == appendToPathResults[index2], absTestPathsUTF8[index]);
            ++index2;
        }
    }
    // 17 paths with 6 results each, so the index must end at 102.
    KS_UNITTEST_ASSERT(index2 == appendToPathResults.size());

    // Relative paths: an empty base gives the target.
    for (size_t index = 0; index < absTestPaths.size(); ++index) {
        // The arguments are the result, the base and then the target. Without a base there is
        // nothing to be relative to, so the target comes back as written.
        CreateRelativePath(&strResult, emptyPath, absTestPaths[index]);
        KS_UNITTEST_ASSERT_MSG(strResult == absTestPaths[index], absTestPathsUTF8[index]);
    }
    for (size_t index = 0; index < relTestPaths.size(); ++index) {
        CreateRelativePath(&strResult, emptyPath, relTestPaths[index]);
        KS_UNITTEST_ASSERT_MSG(strResult == relTestPaths[index], relTestPathsUTF8[index]);
    }

    // Every base with every target: the target itself, except between two
    // paths on the same server, two drive paths or two paths from the root.
    const char16_t* const driveToDrive[7][7] = {
        {u".", u"./foo/bar", u"./foo/bar", u"./foo/bar/big/dog", u"./foo/bar/big/dog",
         u"./foo/bar/big/dog/untitled.ksa", u"./dir"},
        {u"../..", u"./bar", u"./bar", u"./bar/big/dog", u"./bar/big/dog", u"./bar/big/dog/untitled.ksa",
         u"../dir"},
        {u"../..", u"./bar", u"./bar", u"./bar/big/dog", u"./bar/big/dog", u"./bar/big/dog/untitled.ksa",
         u"../dir"},
        {u"../../../..", u"../../bar", u"../../bar", u"./dog", u"./dog", u"./dog/untitled.ksa", u"../../../dir"},
        {u"../../../..", u"../../bar", u"../../bar", u"./dog", u"./dog", u"./dog/untitled.ksa", u"../../../dir"},
        {u"../../../../..", u"../../../bar", u"../../../bar", u"../dog", u"../dog", u"./untitled.ksa",
         u"../../../../dir"},
        {u"..", u"./foo/bar", u"./foo/bar", u"./foo/bar/big/dog", u"./foo/bar/big/dog",
         u"./foo/bar/big/dog/untitled.ksa", u"./dir"},
    };
    // Rows are bases and columns targets, both starting at path 10. The base again counts as a
    // file: from "/foo/bar" the target "/foo" is "../foo", one step up from the folder "/foo" and
    // down again by name. The target "/" gives one ".." for each component of the base, and "."
    // when the base is "/" too.
    const char16_t* const rootToRoot[7][7] = {
        {u".", u"./foo/bar", u"./foo/bar", u"./foo/bar/big/dog", u"./foo/bar/big/dog",
         u"./foo/bar/big/dog/untitled.ksa", u"./foo"},
        {u"../..", u"./bar", u"./bar", u"./bar/big/dog", u"./bar/big/dog", u"./bar/big/dog/untitled.ksa",
         u"../foo"},
        {u"../..", u"./bar", u"./bar", u"./bar/big/dog", u"./bar/big/dog", u"./bar/big/dog/untitled.ksa",
         u"../foo"},
        {u"../../../..", u"../../bar", u"../../bar", u"./dog", u"./dog", u"./dog/untitled.ksa", u"../../../foo"},
        {u"../../../..", u"../../bar", u"../../bar", u"./dog", u"./dog", u"./dog/untitled.ksa", u"../../../foo"},
        {u"../../../../..", u"../../../bar", u"../../../bar", u"../dog", u"../dog", u"./untitled.ksa",
         u"../../../../foo"},
        {u"..", u"./foo/bar", u"./foo/bar", u"./foo/bar/big/dog", u"./foo/bar/big/dog",
         u"./foo/bar/big/dog/untitled.ksa", u"./foo"},
    };
    std::vector<CString> createRelativePathResults;
    for (size_t base = 0; base < absTestPaths.size(); ++base) {
        for (size_t target = 0; target < absTestPaths.size(); ++target) {
            // The two server pairs that have a relative form: the file seen from itself and from
            // its server. The opposite direction, from the file to "\\server", falls to the last
            // branch and keeps the target as written. Subtracting 3 and 10 turns path numbers into
            // rows and columns of the 7 by 7 tables, so an absolute path added at the end would
            // run past rootToRoot unless that table grows as well.
            if (base == 1 && target == 1)
                createRelativePathResults.push_back(u"./file");
            else if (base == 2 && target == 1)
                createRelativePathResults.push_back(u"./path/file");
            else if (base >= 3 && base <= 9 && target >= 3 && target <= 9)
                createRelativePathResults.push_back(driveToDrive[base - 3][target - 3]);
            else if (base >= 10 && target >= 10)
                createRelativePathResults.push_back(rootToRoot[base - 10][target - 10]);
            else
                createRelativePathResults.push_back(absTestPaths[target]);
        }
    }
    // The counter was last used for the full paths and stands at 493, so it has to start over for
    // the 289 pairs of this table.
    index3 = 0;
    for (size_t index = 0; index < absTestPaths.size(); ++index) {
        for (size_t target = 0; target < absTestPaths.size(); ++target) {
            strResult.Empty();
            CreateRelativePath(&strResult, absTestPaths[index], absTestPaths[target]);
            KS_UNITTEST_ASSERT_MSG(index3 < createRelativePathResults.size(), absTestPathsUTF8[index]);
            KS_UNITTEST_ASSERT_MSG(strResult == createRelativePathResults[index3], absTestPathsUTF8[index]);
            ++index3;
        }
    }
    KS_UNITTEST_ASSERT(index3 == createRelativePathResults.size());
}

} // namespace KestoUnitTests
