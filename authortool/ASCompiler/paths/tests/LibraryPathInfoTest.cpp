/*
 * Checks library path lists through parsing from semicolon text, splitting back into two texts,
 * writing as XML, copying and comparing, together with the URL pairs that list entries and plain
 * RSLPathInfo objects carry. The list tests build their entries with CreateListFromPathString, set
 * linkType by hand where a case needs another value, and free the nodes through the head with
 * DeleteLinkedList. No state is shared between tests.
 */
#include "ASCompiler/paths/LibraryPathInfo.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Returns the nodes in list order so a test can index them. The vector only borrows them: its
// pointers dangle once DeleteLinkedList has run.
std::vector<LibraryPathInfo*> Entries(LibraryPathInfo* list)
{
    std::vector<LibraryPathInfo*> all;
    for (; list; list = list->next)
        all.push_back(list);
    return all;
}

}  // namespace

TEST(LibraryPathText, PiecesAreTrimmedEmptyOnesSkippedAndTheEndingDecidesFileOrFolder)
{
    LibraryPathInfo* tail = nullptr;
    // The four semicolons cut the text into five pieces, of which just " a.swc " holds anything;
    // trimmed, it becomes the single entry, so head and tail are the same node.
    LibraryPathInfo* one = LibraryPathInfo::CreateListFromPathString(u";; a.swc ;;", 0, false, &tail);
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(one->next, nullptr);
    EXPECT_EQ(tail, one);
    EXPECT_EQ(one->swcPath, CString(u"a.swc"));
    EXPECT_FALSE(one->isFolder);
    LibraryPathInfo::DeleteLinkedList(one);

    // The ending is matched without regard to case and needs its dot, so "swc" is a folder; the
    // final slash makes "lib/b.swc/" one too.
    const struct {
        const char16_t* path;
        bool folder;
    } cases[] = {{u"lib/B.SWC", false}, {u"lib/b.swc/", true}, {u"swc", true}, {u"a", true}, {u"x.Swc", false}};
    for (const auto& c : cases) {
        // Link type 2 is asked for each time, so the 1 found on a folder shows that the parser
        // replaced it. A null tail pointer is accepted.
        LibraryPathInfo* entry = LibraryPathInfo::CreateListFromPathString(c.path, 2, true, nullptr);
        ASSERT_NE(entry, nullptr) << CString(c.path).ToUtf8();
        EXPECT_EQ(entry->isFolder, c.folder) << CString(c.path).ToUtf8();
        // A folder is never a runtime shared library.
        EXPECT_EQ(entry->linkType, c.folder ? 1 : 2) << CString(c.path).ToUtf8();
        EXPECT_TRUE(entry->usesDefaultLinkage);
        LibraryPathInfo::DeleteLinkedList(entry);
    }

    LibraryPathInfo sentinel;
    LibraryPathInfo* keep = &sentinel;
    EXPECT_EQ(LibraryPathInfo::CreateListFromPathString(u" ; ;", 0, false, &keep), nullptr);
    EXPECT_EQ(keep, &sentinel) << "no entry leaves the tail alone";
}

TEST(LibraryPathText, MergedEntriesGoToTheLibraryTextTheOthersToTheExternalText)
{
    LibraryPathInfo* list = LibraryPathInfo::CreateListFromPathString(u"a;b.swc;folder", 0, false, nullptr);
    auto entries = Entries(list);
    ASSERT_EQ(entries.size(), 3u);
    // The link types are now 0, 2 and 1. Type 0 goes to the library text; 2 and 1 share the
    // external text, joined in list order.
    entries[1]->linkType = 2;
    entries[2]->linkType = 1;
    // Filled beforehand to show that both texts are replaced, not extended.
    CString lib = u"stale", ext = u"stale";
    LibraryPathInfo::GetPathStringsFromList(list, lib, ext);
    EXPECT_EQ(lib, CString(u"a"));
    EXPECT_EQ(ext, CString(u"b.swc;folder"));
    entries[0]->linkType = 7;  // no link type: in neither text
    LibraryPathInfo::GetPathStringsFromList(list, lib, ext);
    EXPECT_EQ(lib, CString());
    LibraryPathInfo::DeleteLinkedList(list);
}

TEST(LibraryPathXml, PairsWithoutURLWriteNothingAndTextsAreEscaped)
{
    RSLPathInfo rsl(u"x.swc");
    rsl.AddURLs(u"u1", u"p1");
    // A policy file without a URL: p2 must not show up in the output. The next pair has a null
    // policy file, which gives the URL line alone.
    rsl.AddURLs(u"", u"p2");
    rsl.AddURLs(u"u3&<", nullptr);
    CString out;
    RSLPathInfo::FormatRSLsXML(&rsl, out);
    EXPECT_EQ(out, CString(u"        <rsl-url>u1</rsl-url>\n"
                           u"        <policy-file-url>p1</policy-file-url>\n"
                           u"        <rsl-url>u3&amp;&lt;</rsl-url>\n"));

    CString empty;
    LibraryPathInfo::FormatLibraryPathXML(nullptr, empty);
    EXPECT_EQ(empty, CString(u"\n    "));

    LibraryPathInfo* list = LibraryPathInfo::CreateListFromPathString(u"foo.swc;foo", 2, true, nullptr);
    list->linkType = 0;
    CString xml;
    LibraryPathInfo::FormatLibraryPathXML(list, xml);
    EXPECT_EQ(xml, CString(u"\n"
                           u"      <library-path-entry>\n"
                           u"        <swc-path>foo.swc</swc-path>\n"
                           u"        <linkage usesDefault=\"true\">merge</linkage>\n"
                           u"      </library-path-entry>\n"
                           u"      <library-path-entry>\n"
                           u"        <swc-path>foo</swc-path>\n"
                           u"        <linkage usesDefault=\"true\">external</linkage>\n"
                           u"      </library-path-entry>\n"
                           u"    "));
    LibraryPathInfo::DeleteLinkedList(list);
}

TEST(LibraryPathLists, URLComparisonCountsOrderAndPolicyFilesAndCopiesAreDeep)
{
    RSLPathInfo a, b, c, none1, none2;
    a.AddURLs(u"u1", u"p1");
    a.AddURLs(u"u2", u"");
    b.AddURLs(u"u2", u"");
    b.AddURLs(u"u1", u"p1");
    c.AddURLs(u"u1", u"p1");
    c.AddURLs(u"u2", u"p");
    EXPECT_FALSE(a.AllURLsEqual(&b)) << "order counts";
    EXPECT_FALSE(a.AllURLsEqual(&c)) << "one policy file URL differs";
    EXPECT_TRUE(none1.AllURLsEqual(&none2));
    EXPECT_TRUE(a.AllURLsEqual(&a));

    // File, folder, file with 2 requested gives the link types 2, 1, 2, so the copy has differing
    // values to carry over.
    LibraryPathInfo* list = LibraryPathInfo::CreateListFromPathString(u"a.swc;b;c.swc", 2, false, nullptr);
    list->AddURLs(u"u", u"p");
    LibraryPathInfo* copy = LibraryPathInfo::CopyLinkedList(list);
    auto originals = Entries(list);
    auto copies = Entries(copy);
    ASSERT_EQ(copies.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_NE(copies[i], originals[i]);
        // Back links must lead to the copied nodes; one into the originals would dangle after the
        // first delete.
        EXPECT_EQ(copies[i]->prev, i == 0 ? nullptr : copies[i - 1]);
        EXPECT_EQ(copies[i]->swcPath, originals[i]->swcPath);
        EXPECT_EQ(copies[i]->isFolder, originals[i]->isFolder);
        EXPECT_EQ(copies[i]->linkType, originals[i]->linkType);
    }
    EXPECT_TRUE(copies[0]->AllURLsEqual(originals[0]));
    EXPECT_EQ(LibraryPathInfo::CopyLinkedList(nullptr), nullptr);
    LibraryPathInfo::DeleteLinkedList(list);
    LibraryPathInfo::DeleteLinkedList(copy);
    LibraryPathInfo::DeleteLinkedList(nullptr);

    // The profile value is translated, not passed through: 1 becomes 0, while 0 and 3 both become
    // 2.
    EXPECT_EQ(LibraryPathInfo::GetDefaultLinkTypeForPublishProfileValue(1), 0);
    EXPECT_EQ(LibraryPathInfo::GetDefaultLinkTypeForPublishProfileValue(0), 2);
    EXPECT_EQ(LibraryPathInfo::GetDefaultLinkTypeForPublishProfileValue(3), 2);
}

TEST(RSLPairs, ANewEntryFormatsNothingAndOnlyPairsWithAURLMakeLines)
{
    RSLPathInfo rsl(u"/libs/a.swc");
    // The formatter appends to the text it gets, so with nothing to write the earlier content must
    // survive.
    CString out(u"kept");
    EXPECT_EQ(rsl.GetURLsCount(), 0);
    RSLPathInfo::FormatRSLsXML(&rsl, out);
    EXPECT_EQ(out, CString(u"kept"));

    rsl.AddURLs(u"", u"");
    rsl.AddURLs(u"", u"orphan-policy.xml");
    EXPECT_EQ(rsl.GetURLsCount(), 2);
    RSLPathInfo::FormatRSLsXML(&rsl, out);
    EXPECT_EQ(out, CString(u"kept")) << "an empty URL writes no line, not even its policy file";

    RSLPathInfo two(u"/libs/b.swc");
    two.AddURLs(u"rslurl1", u"policyfileurl1");
    two.AddURLs(u"rslurl2", u"");
    CString xml;
    RSLPathInfo::FormatRSLsXML(&two, xml);
    EXPECT_EQ(xml, CString(u"        <rsl-url>rslurl1</rsl-url>\n"
                           u"        <policy-file-url>policyfileurl1</policy-file-url>\n"
                           u"        <rsl-url>rslurl2</rsl-url>\n"));
}

TEST(RSLPairs, EqualityIsBothWaysAndIgnoresThePath)
{
    RSLPathInfo a(u"/a.swc"), b(u"/other/b.swc");
    a.AddURLs(u"rslurl1", u"policyfileurl1");
    b.AddURLs(u"rslurl1", u"policyfileurl1");
    EXPECT_TRUE(a.AllURLsEqual(&b));
    EXPECT_TRUE(b.AllURLsEqual(&a));
    RSLPathInfo emptyOne, emptyTwo(u"/x.swc");
    EXPECT_TRUE(emptyOne.AllURLsEqual(&emptyTwo));

    RSLPathInfo policy(u"/a.swc");
    policy.AddURLs(u"rslurl1", u"policyfileurl2");
    RSLPathInfo second(u"/a.swc");
    // Holds a's single pair twice. A check that merely looked for a's pairs in the other object
    // would pass, so the count has to matter, in both directions.
    second.AddURLs(u"rslurl1", u"policyfileurl1");
    second.AddURLs(u"rslurl1", u"policyfileurl1");
    for (const RSLPathInfo* other : {&policy, &second}) {
        EXPECT_FALSE(a.AllURLsEqual(other));
        EXPECT_FALSE(other->AllURLsEqual(&a));
    }
}

TEST(RSLPairs, RemovingAPairKeepsTheOthersInOrderAndAnIndexPastTheEndDoesNothing)
{
    RSLPathInfo one(u"/a.swc");
    one.AddURLs(u"u", u"p");
    one.RemoveURLs(1);
    EXPECT_EQ(one.GetURLsCount(), 1);
    one.RemoveURLs(0);
    EXPECT_EQ(one.GetURLsCount(), 0);
    EXPECT_TRUE(one.policyFileURLs.empty());

    RSLPathInfo three(u"/a.swc");
    three.AddURLs(u"u0", u"p0");
    three.AddURLs(u"u1", u"p1");
    three.AddURLs(u"u2", u"");
    // URLs and policy files sit in two parallel vectors, and both must lose index 1. Were only the
    // URLs shortened, u2 would end up beside p1.
    three.RemoveURLs(1);
    ASSERT_EQ(three.GetURLsCount(), 2);
    EXPECT_EQ(three.rslURLs[1], CString(u"u2"));
    EXPECT_EQ(three.policyFileURLs[0], CString(u"p0"));
    EXPECT_EQ(three.policyFileURLs[1], CString());
}
