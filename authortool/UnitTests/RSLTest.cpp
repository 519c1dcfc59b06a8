/*
 * Checks library path lists and the URL pairs of runtime shared libraries by building them,
 * writing them out and comparing the result with fixed texts. The list tests follow one chain: a
 * path string becomes a linked list, the list is copied, then turned back into path strings and
 * XML, and the XML is read into a fresh document whose list must match entry by entry. Single
 * entries come from a table of cases, while one string of six paths covers order and the links
 * between entries. Lists a test creates or copies are freed by a scope guard; the list read into a
 * document stays with that document. The URL tests change the same objects step by step, so each
 * step depends on those before it.
 */
#include "UnitTests/RSLTest.h"

#include <memory>
#include <string>

#include "ASCompiler/paths/GlobalRSLPathInfo.h"
#include "ASCompiler/paths/LibraryPathInfo.h"
#include "AppFramework/SketchDoc.h"
#include "PublishProfiles/ProfilesParserHandler.h"
#include "Utility/XmlParsing.h"

namespace KestoUnitTests {

using nubraunittesting::TestCase;
using nubraunittesting::TestContext;
using revozodod::utility::UTF16to8;

namespace {

// Passed to LibraryPathInfo as plain numbers and compared with its linkType, so they must agree
// with the values that class uses.
constexpr int kMerge = 0;
constexpr int kExternal = 1;
constexpr int kRSL = 2;

// This array, the folder flags, the length and the joined string below describe the same six
// entries in the same order; a change to one needs the matching change in the others.
const char16_t* const expectedPaths[] = {u"$(AppConfig)/ActionScript 3.0/libs", u"C:\\blah\\foo\\blah.swc",
                                         u"/Users/foo/Documents/library", u"../bar.swc", u"folder1/", u"folder2"};
// The two paths ending in .swc are files and the rest are folders, with or without a trailing
// slash.
const bool expectedIsFolder[] = {true, false, true, false, true, true};
constexpr int expectedLen = 6;
// Serves both as the input and as the expected path text, so each path must come back unchanged,
// including the backslashes and the trailing slash of "folder1/".
const char16_t expectedOutPath[] =
    u"$(AppConfig)/ActionScript 3.0/libs;C:\\blah\\foo\\blah.swc;/Users/foo/Documents/library;../bar.swc;folder1/;"
    u"folder2";

const char16_t* LinkWord(int linkType)
{
    // Any value other than kMerge and kExternal gives "rsl".
    return linkType == kMerge ? u"merge" : linkType == kExternal ? u"external" : u"rsl";
}

// One library path entry as the profile XML holds it.
std::u16string EntryXML(const char16_t* path, int linkType, bool usesDefault)
{
    // The result is compared with the written XML character by character, so indentation and line
    // breaks count. The path goes in unescaped, so test paths must not contain characters that XML
    // reserves.
    std::u16string xml = u"      <library-path-entry>\n        <swc-path>";
    xml += path;
    xml += u"</swc-path>\n        ";
    // Without default linkage the attribute is left out altogether, not written as false.
    xml += usesDefault ? u"<linkage usesDefault=\"true\">" : u"<linkage>";
    xml += LinkWord(linkType);
    xml += u"</linkage>\n      </library-path-entry>\n";
    return xml;
}

std::u16string LibraryPathXML(const std::u16string& entries)
{
    // The line break in front and the four spaces behind are part of the text FormatLibraryPathXML
    // is expected to write, so that the closing tag of the enclosing element lines up.
    return u"\n" + entries + u"    ";
}

// The library path XML read into the document as its one publish profile.
bool ParseRSLXML(CSketchDoc* document, const CString& libraryPathXML)
{
    // The text under test is only the inside of the LibraryPath element, so a minimal profile is
    // wrapped around it before parsing.
    std::u16string text = u"<kesto_profiles>\n<kesto_profile version=\"1.0\" name=\"Default\" current=\"true\">\n"
                          u"  <PublishKestoProperties enabled=\"true\">\n    <LibraryPath>\n";
    text += libraryPathXML.Str();
    text += u"    </LibraryPath>\n  </PublishKestoProperties>\n</kesto_profile>\n</kesto_profiles>\n";
    RSLPathInfoUpgradeWarning* warnings = nullptr;
    ProfilesParserHandler handler(document, true, true, &warnings);
    // A named string, because the parser gets a bare pointer and length and the bytes have to last
    // for the whole call.
    const std::string bytes = UTF16to8(text);
    const bool parsed = xmlparser::ParseXMLBuffer(bytes.data(), bytes.size(), handler);
    // The warnings are not examined, but the list has to be released whether or not parsing
    // succeeded.
    RSLPathInfoUpgradeWarning::DeleteList(warnings);
    // Well-formed XML is not enough: the handler must also report that it found what it looks for.
    return parsed && handler.Found();
}

// Both entries must be non-null. Only the number of URLs is compared, not their text, and the prev
// and next links are left to the callers.
void CompareLibPathInfo(const LibraryPathInfo* l1, const LibraryPathInfo* l2, const char* message)
{
    KS_UNITTEST_ASSERT_MSG((l1->GetSWCPath() == l2->GetSWCPath()), message);
    KS_UNITTEST_ASSERT_MSG((l1->GetURLsCount() == l2->GetURLsCount()), message);
    KS_UNITTEST_ASSERT_MSG((l1->isFolder == l2->isFolder), message);
    KS_UNITTEST_ASSERT_MSG((l1->linkType == l2->linkType), message);
    KS_UNITTEST_ASSERT_MSG((l1->usesDefaultLinkage == l2->usesDefaultLinkage), message);
}

// Deletes a list made by the test when the scope ends.
struct ListOwner {
    // May stay null when creation fails; LibraryPathInfoTest checks that DeleteLinkedList accepts
    // that.
    LibraryPathInfo* list = nullptr;
    ~ListOwner() { LibraryPathInfo::DeleteLinkedList(list); }
};

// The path texts and the XML of a list, and the list read back from that
// XML into a fresh document: the same entries, in order, with the same
// paths, URL counts, folder flags and link types; none uses the default
// linkage after the read-back.
void CheckTextsAndReadBack(const LibraryPathInfo* list1, const CString& expectedLibPath,
                           const CString& expectedExternalLibPath, const CString& expectedXML, int expectedCount,
                           const char* message)
{
    CString libPath, extLibPath;
    // Splits the list by link type into two texts: merged entries go to the first, external and
    // runtime shared ones to the second.
    LibraryPathInfo::GetPathStringsFromList(list1, libPath, extLibPath);
    KS_UNITTEST_ASSERT_MSG((libPath == expectedLibPath), message);
    KS_UNITTEST_ASSERT_MSG((extLibPath == expectedExternalLibPath), message);

    CString result;
    LibraryPathInfo::FormatLibraryPathXML(list1, result);
    KS_UNITTEST_ASSERT_MSG((result == expectedXML), message << "; written: " << UTF16to8(result.Str()));

    CSketchDoc roundTripDoc(0);
    KS_UNITTEST_ASSERT_MSG((ParseRSLXML(&roundTripDoc, result)), message);
    // Belongs to roundTripDoc and is valid only while that document lives, so it gets no
    // ListOwner.
    LibraryPathInfo* list2 = roundTripDoc.GetPublishProfileLibraryPathInfo();
    KS_UNITTEST_ASSERT_MSG((list2), message);
    KS_UNITTEST_ASSERT_MSG((!list2->prev), message);
    const LibraryPathInfo* ptr = list1;
    LibraryPathInfo* ptr2 = list2;
    int count = 0;
    // Stops at the end of the shorter list; the checks after the loop find out whether both ended
    // together.
    for (; ptr && ptr2; ptr = ptr->next, ptr2 = ptr2->next, ++count) {
        KS_UNITTEST_ASSERT_MSG((!ptr2->usesDefaultLinkage), message);
        // The flag reads back as false even where the original was true. It is set to the
        // original's value here because CompareLibPathInfo compares it too and would otherwise
        // fail for default linkage.
        ptr2->usesDefaultLinkage = ptr->usesDefaultLinkage;
        CompareLibPathInfo(ptr, ptr2, message);
    }
    // The three checks belong together. If the list read back had five entries instead of six,
    // count would be 5 and ptr would still point to the sixth.
    KS_UNITTEST_ASSERT_MSG((count == expectedCount), message);
    KS_UNITTEST_ASSERT_MSG((!ptr), message);
    KS_UNITTEST_ASSERT_MSG((!ptr2), message);
}

struct SingletonCase {
    const char* message;
    const char16_t* inPath;
    bool isFolder;
    // The two differ only for a folder created with kRSL, which is expected to become kExternal.
    int linkType, expectedLinkType;
    bool defaultLinkage, expectedDefaultLinkage;
    const char16_t* expectedLibPath;
    const char16_t* expectedExternalLibPath;
};

void SingletonLibPathInfoTest(const SingletonCase& c)
{
    const char* message = c.message;
    const CString inPath(c.inPath);
    // Built from the expected values, not the input ones: folder "foo" created with kRSL must be
    // written with the word "external".
    const CString expectedXML(LibraryPathXML(EntryXML(c.inPath, c.expectedLinkType, c.expectedDefaultLinkage)));
    // The first pass asks for the last entry and the second passes null, which shows that this
    // output is optional and does not affect the list.
    for (int i = 0; i < 2; ++i) {
        LibraryPathInfo* last = nullptr;
        ListOwner owner1;
        owner1.list = LibraryPathInfo::CreateListFromPathString(inPath, c.linkType, c.defaultLinkage,
                                                                i == 0 ? &last : nullptr);
        const LibraryPathInfo* list1 = owner1.list;
        KS_UNITTEST_ASSERT_MSG((list1), message);
        KS_UNITTEST_ASSERT_MSG((list1->GetSWCPath() == inPath), message);
        KS_UNITTEST_ASSERT_MSG((list1->GetURLsCount() == 0), message);
        KS_UNITTEST_ASSERT_MSG((list1->isFolder == c.isFolder), message);
        KS_UNITTEST_ASSERT_MSG((list1->linkType == c.expectedLinkType), message);
        KS_UNITTEST_ASSERT_MSG((list1->usesDefaultLinkage == c.expectedDefaultLinkage), message);
        // A single entry is both first and last. In the second pass last was never handed over and
        // stays null, so only the first pass compares it.
        KS_UNITTEST_ASSERT_MSG((list1 == last || i > 0), message);
        KS_UNITTEST_ASSERT_MSG((!list1->prev), message);
        KS_UNITTEST_ASSERT_MSG((!list1->next), message);

        {
            // The copy is deleted at the end of this block, before list1 is used again. If the two
            // shared entries, the checks that follow would work on freed memory.
            ListOwner owner2;
            owner2.list = LibraryPathInfo::CopyLinkedList(list1);
            const LibraryPathInfo* list2 = owner2.list;
            KS_UNITTEST_ASSERT_MSG((list2), message);
            KS_UNITTEST_ASSERT_MSG((!list2->prev), message);
            KS_UNITTEST_ASSERT_MSG((!list2->next), message);
            CompareLibPathInfo(list1, list2, message);
        }

        CheckTextsAndReadBack(list1, CString(c.expectedLibPath), CString(c.expectedExternalLibPath), expectedXML, 1,
                              message);
    }
}

void MultipleLibPathInfoTest(int linkType, bool defaultLinkage, const CString& expectedXML, const char* message)
{
    // Folders and files are expected to differ only for kRSL, where folders fall back to kExternal
    // and files keep the type.
    const int expectedFolderLinkType = linkType == kRSL ? kExternal : linkType;
    const int expectedSwcLinkType = linkType;
    for (int i = 0; i < 2; ++i) {
        LibraryPathInfo* last = nullptr;
        ListOwner owner1;
        owner1.list = LibraryPathInfo::CreateListFromPathString(CString(expectedOutPath), linkType, defaultLinkage,
                                                                i == 0 ? &last : nullptr);
        const LibraryPathInfo* list1 = owner1.list;
        KS_UNITTEST_ASSERT_MSG((list1), message);
        int count = 0;
        // Trails one entry behind ptr: it is null for the first entry, so the head must have no
        // predecessor, and after the loop it is the tail.
        const LibraryPathInfo* prevPtr = nullptr;
        for (const LibraryPathInfo* ptr = list1; ptr; ptr = ptr->next, ++count) {
            // Comes before the lines that index the expected arrays, since a list that is too long
            // would otherwise read past their end.
            KS_UNITTEST_ASSERT_MSG((count < expectedLen), message);
            KS_UNITTEST_ASSERT_MSG((ptr->GetSWCPath() == CString(expectedPaths[count])), message);
            KS_UNITTEST_ASSERT_MSG((ptr->GetURLsCount() == 0), message);
            KS_UNITTEST_ASSERT_MSG((ptr->isFolder == expectedIsFolder[count]), message);
            KS_UNITTEST_ASSERT_MSG(
                (ptr->linkType == ((expectedIsFolder[count]) ? expectedFolderLinkType : expectedSwcLinkType)),
                message);
            KS_UNITTEST_ASSERT_MSG((ptr->usesDefaultLinkage == defaultLinkage), message);
            KS_UNITTEST_ASSERT_MSG((ptr->prev == prevPtr), message);
            prevPtr = ptr;
        }
        KS_UNITTEST_ASSERT_MSG((count == expectedLen), message);
        KS_UNITTEST_ASSERT_MSG((prevPtr), message);
        // The entry reported as last must be the tail reached by walking the list.
        if (i == 0)
            KS_UNITTEST_ASSERT_MSG((prevPtr == last), message);

        {
            ListOwner owner2;
            owner2.list = LibraryPathInfo::CopyLinkedList(list1);
            KS_UNITTEST_ASSERT_MSG((owner2.list), message);
            KS_UNITTEST_ASSERT_MSG((!owner2.list->prev), message);
            const LibraryPathInfo* ptr = list1;
            const LibraryPathInfo* ptr2 = owner2.list;
            count = 0;
            // Only the head's prev link is checked in the copy; the remaining entries are compared
            // by content.
            for (; ptr && ptr2; ptr = ptr->next, ptr2 = ptr2->next, ++count)
                CompareLibPathInfo(ptr, ptr2, message);
            KS_UNITTEST_ASSERT_MSG((count == expectedLen), message);
            KS_UNITTEST_ASSERT_MSG((!ptr), message);
            KS_UNITTEST_ASSERT_MSG((!ptr2), message);
        }

        // An empty external text fits kMerge only. With another link type all six paths would
        // belong to the external text and the library text would be empty.
        CheckTextsAndReadBack(list1, CString(expectedOutPath), CString(u""), expectedXML, expectedLen, message);
    }
}

} // namespace

nubraunittesting::Test* RSLTest::CreateTest()
{
    auto* suite = new nubraunittesting::TestSuite(kSuiteName);
    // The suite for URL pairs is nested here, so running this suite runs it too, ahead of the list
    // test.
    suite->AddTest(RSLPathInfoTest::CreateTest());
    suite->AddTest(new TestCase<RSLTest>("libraryPathInfo", &RSLTest::LibraryPathInfoTest));
    return suite;
}

nubraunittesting::Test* RSLPathInfoTest::CreateTest()
{
    auto* suite = new nubraunittesting::TestSuite(kSuiteName);
    suite->AddTest(new TestCase<RSLPathInfoTest>("AllURLsEqual", &RSLPathInfoTest::AllURLsEqualTest));
    suite->AddTest(new TestCase<RSLPathInfoTest>("FormatRSLsXML", &RSLPathInfoTest::FormatRSLsXMLTest));
    return suite;
}

void RSLTest::LibraryPathInfoTest(const TestContext&)
{
    // A null pointer stands for the empty list: copying it gives null, deleting it must be
    // accepted, and an empty path string produces it.
    LibraryPathInfo* list2 = LibraryPathInfo::CopyLinkedList(nullptr);
    KS_UNITTEST_ASSERT(!list2);
    LibraryPathInfo::DeleteLinkedList(nullptr);
    LibraryPathInfo::DeleteLinkedList(nullptr);
    LibraryPathInfo* last = nullptr;
    // The last entry is requested as well, to show that it stays null when no entry is made.
    LibraryPathInfo* list1 = LibraryPathInfo::CreateListFromPathString(CString(u""), kMerge, true, &last);
    KS_UNITTEST_ASSERT(!list1);
    KS_UNITTEST_ASSERT(!last);
    LibraryPathInfo::DeleteLinkedList(list1);

    // A folder never gets the runtime shared library link type; merged
    // entries go to the library path text, the others to the external one.
    const SingletonCase cases[] = {
        {"singleton swc merge default test", u"foo.swc", false, kMerge, kMerge, true, true, u"foo.swc", u""},
        {"singleton swc external default test", u"foo.swc", false, kExternal, kExternal, true, true, u"", u"foo.swc"},
        {"singleton swc rsl default test", u"foo.swc", false, kRSL, kRSL, true, true, u"", u"foo.swc"},
        {"singleton swc merge !default test", u"foo.swc", false, kMerge, kMerge, false, false, u"foo.swc", u""},
        {"singleton swc external !default test", u"foo.swc", false, kExternal, kExternal, false, false, u"",
         u"foo.swc"},
        {"singleton swc rsl !default test", u"foo.swc", false, kRSL, kRSL, false, false, u"", u"foo.swc"},
        {"singleton folder merge default test", u"foo", true, kMerge, kMerge, true, true, u"foo", u""},
        {"singleton folder external default test", u"foo", true, kExternal, kExternal, true, true, u"", u"foo"},
        {"singleton folder rsl default test", u"foo", true, kRSL, kExternal, true, true, u"", u"foo"},
        {"singleton folder merge !default test", u"foo", true, kMerge, kMerge, false, false, u"foo", u""},
        {"singleton folder external !default test", u"foo", true, kExternal, kExternal, false, false, u"", u"foo"},
        {"singleton folder rsl !default test", u"foo", true, kRSL, kExternal, false, false, u"", u"foo"},
    };
    for (const SingletonCase& c : cases)
        SingletonLibPathInfoTest(c);

    std::u16string entries;
    // Link type and default flag must match the arguments passed below, and the order must be that
    // of expectedPaths, because the XML is compared as one text.
    for (const char16_t* path : expectedPaths)
        entries += EntryXML(path, kMerge, true);
    MultipleLibPathInfoTest(kMerge, true, CString(LibraryPathXML(entries)), "multiple merge default test");
}

void RSLPathInfoTest::AllURLsEqualTest(const TestContext&)
{
    // The two SWC paths differ on purpose: AllURLsEqual must look at the URL pairs alone.
    RSLPathInfo rsl1(CString(u"swcpath1"));
    RSLPathInfo rsl2(CString(u"swcpath2"));
    // Asked in both directions, because a comparison that walks only its own pairs could find one
    // pair equal to the start of two and miss the difference.
    auto equalBothWays = [&](const char* step) {
        KS_UNITTEST_ASSERT_MSG(rsl1.AllURLsEqual(&rsl2), step);
        KS_UNITTEST_ASSERT_MSG(rsl2.AllURLsEqual(&rsl1), step);
    };
    auto notEqualBothWays = [&](const char* step) {
        KS_UNITTEST_ASSERT_MSG(!rsl1.AllURLsEqual(&rsl2), step);
        KS_UNITTEST_ASSERT_MSG(!rsl2.AllURLsEqual(&rsl1), step);
    };

    rsl1.AddURLs(u"rslurl1", u"policyfileurl1");
    KS_UNITTEST_ASSERT(rsl1.GetURLsCount() == 1);
    rsl2.AddURLs(u"rslurl1", u"policyfileurl1");
    KS_UNITTEST_ASSERT(rsl2.GetURLsCount() == 1);
    equalBothWays("the same pair");
    // Past the end changes nothing.
    rsl2.RemoveURLs(1);
    KS_UNITTEST_ASSERT(rsl2.GetURLsCount() == 1);
    equalBothWays("after removing past the end");
    rsl2.RemoveURLs(0);
    KS_UNITTEST_ASSERT(rsl2.GetURLsCount() == 0);
    // RSL URLs and policy file URLs are parallel arrays, so removing a pair must shorten both.
    KS_UNITTEST_ASSERT(rsl2.policyFileURLs.empty());
    // An empty policy file URL still makes a pair, so the count is 1 while the content differs
    // from that of rsl1.
    rsl2.AddURLs(u"rslurl1", u"");
    KS_UNITTEST_ASSERT(rsl2.GetURLsCount() == 1);
    notEqualBothWays("policy file URLs differ");
    rsl2.AddURLs(u"rslurl2", u"policyfileurl2");
    KS_UNITTEST_ASSERT(rsl2.GetURLsCount() == 2);
    notEqualBothWays("one pair against two");
    // Makes the first pairs equal, which leaves the number of pairs, one against two, as the only
    // difference.
    rsl2.policyFileURLs[0] = CString(u"policyfileurl1");
    KS_UNITTEST_ASSERT(rsl2.GetURLsCount() == 2);
    notEqualBothWays("counts differ");
    rsl1.AddURLs(u"rslurl2", u"policyfileurl2");
    KS_UNITTEST_ASSERT(rsl1.GetURLsCount() == 2);
    equalBothWays("the same two pairs");
    // Cleared directly instead of through RemoveURLs, so both arrays have to be emptied together
    // to stay in step.
    rsl1.rslURLs.clear();
    rsl1.policyFileURLs.clear();
    KS_UNITTEST_ASSERT(rsl1.GetURLsCount() == 0);
    notEqualBothWays("no pairs against two");
    rsl2.rslURLs.clear();
    rsl2.policyFileURLs.clear();
    KS_UNITTEST_ASSERT(rsl2.GetURLsCount() == 0);
    rsl1.AddURLs(u"rslurl1", u"policyfileurl1");
    KS_UNITTEST_ASSERT(rsl1.GetURLsCount() == 1);
    // "rslu" is the start of "rslurl1" and the policy file URLs are equal, so a comparison limited
    // to the shorter length would wrongly succeed.
    rsl2.AddURLs(u"rslu", u"policyfileurl1");
    KS_UNITTEST_ASSERT(rsl2.GetURLsCount() == 1);
    notEqualBothWays("a URL that is a prefix of the other");
    // Levels the RSL URLs so that the policy file URL alone decides the next check.
    rsl2.rslURLs[0] = CString(u"rslurl1");
    KS_UNITTEST_ASSERT(rsl2.GetURLsCount() == 1);
    rsl2.policyFileURLs[0] = CString(u"policyfileurl");
    KS_UNITTEST_ASSERT(rsl2.GetURLsCount() == 1);
    notEqualBothWays("a policy file URL that is a prefix of the other");

    // Removing from the middle keeps the others in order.
    RSLPathInfo rsl3(CString(u"swcpath3"));
    for (const char16_t* n : {u"1", u"2", u"3"})
        rsl3.AddURLs((u"rslurl" + std::u16string(n)).c_str(), (u"policyfileurl" + std::u16string(n)).c_str());
    // Index 1 is the second pair, so pairs 1 and 3 must remain and move together in both arrays.
    rsl3.RemoveURLs(1);
    KS_UNITTEST_ASSERT(rsl3.GetURLsCount() == 2 && rsl3.policyFileURLs.size() == 2);
    KS_UNITTEST_ASSERT(rsl3.rslURLs[0] == CString(u"rslurl1") && rsl3.rslURLs[1] == CString(u"rslurl3"));
    KS_UNITTEST_ASSERT(rsl3.policyFileURLs[0] == CString(u"policyfileurl1") &&
                       rsl3.policyFileURLs[1] == CString(u"policyfileurl3"));
}

void RSLPathInfoTest::FormatRSLsXMLTest(const TestContext&)
{
    RSLPathInfo rsl(CString(u"swcpath"));
    CString buffer;
    // With no pairs at all, nothing is written.
    RSLPathInfo::FormatRSLsXML(&rsl, buffer);
    KS_UNITTEST_ASSERT(buffer.IsEmpty());

    // Each change acts on the same rsl object and builds on the earlier ones; expected is the
    // complete text after that step. The lambdas capture nothing, which lets them convert to a
    // plain function pointer.
    struct Step {
        void (*change)(RSLPathInfo&);
        const char16_t* expected;
    };
    const char16_t textA[] =
        u"        <rsl-url>rslurl1</rsl-url>\n        <policy-file-url>policyfileurl1</policy-file-url>\n";
    const char16_t textB[] =
        u"        <rsl-url>rslurl1</rsl-url>\n        <policy-file-url>policyfileurl1</policy-file-url>\n"
        u"        <rsl-url>rslurl2</rsl-url>\n        <policy-file-url>policyfileurl2</policy-file-url>\n";
    // The third pair has no policy file line, because an empty policy file URL is left out.
    const char16_t textC[] =
        u"        <rsl-url>rslurl1</rsl-url>\n        <policy-file-url>policyfileurl1</policy-file-url>\n"
        u"        <rsl-url>rslurl2</rsl-url>\n        <policy-file-url>policyfileurl2</policy-file-url>\n"
        u"        <rsl-url>rslurl3</rsl-url>\n";
    // A pair is written only once its RSL URL is set, whatever its policy file URL holds. After
    // the fourth change there are two pairs, but the second has no RSL URL yet, so the text is
    // still textA; setting that URL in the next change gives textB.
    const Step steps[] = {
        {[](RSLPathInfo& r) { r.AddURLs(u"", u""); }, u""},
        {[](RSLPathInfo& r) { r.policyFileURLs[0] = CString(u"policyfileurl1"); }, u""},
        {[](RSLPathInfo& r) { r.rslURLs[0] = CString(u"rslurl1"); }, textA},
        {[](RSLPathInfo& r) { r.AddURLs(u"", u"policyfileurl2"); }, textA},
        {[](RSLPathInfo& r) { r.rslURLs[1] = CString(u"rslurl2"); }, textB},
        {[](RSLPathInfo& r) { r.AddURLs(u"rslurl3", u""); }, textC},
    };
    // The check of the empty object above counts as step 1.
    int number = 2;
    for (const Step& step : steps) {
        step.change(rsl);
        // A fresh buffer for each step; text left from the step before would come first and break
        // the comparison.
        buffer = CString();
        RSLPathInfo::FormatRSLsXML(&rsl, buffer);
        KS_UNITTEST_ASSERT_MSG(buffer == CString(step.expected),
                               "step " << number << "; written: " << UTF16to8(buffer.Str()));
        ++number;
    }
    // The buffer is appended to, not cleared.
    RSLPathInfo::FormatRSLsXML(&rsl, buffer);
    // The buffer still holds the text of the last step, so the same text must now stand in it
    // twice.
    KS_UNITTEST_ASSERT(buffer == CString(std::u16string(textC) + textC));
}

} // namespace KestoUnitTests
