/*
 * Checks the helpers that edit ';'-separated class path texts, fill in a document's default paths
 * and make relative paths absolute. The helpers change their CString arguments in place and mostly
 * report through the return value whether something was added or resolved, so the tests check both
 * the result and the text. SetClasspathsForDocument also returns an entry list, which the test
 * must delete.
 */
#include "ASCompiler/paths/ClassPathLists.h"

#include <gtest/gtest.h>

#include "ASCompiler/paths/AuthASCPackageManager.h"
#include "ASCompiler/paths/LibraryPathInfo.h"
#include "Utility/ConfigurationFolders.h"

TEST(ClassPathLists, AnEntryCountsOnlyWhole)
{
    const struct {
        const char16_t* list;
        const char16_t* entry;
        // The character offset where the entry starts, or -1. In "libs;libs2" the entry "libs2"
        // starts at 5, after "libs;", while "libs" inside "mylibs" is no match because it is not a
        // whole entry. An empty entry is not found either.
        int at;
    } cases[] = {{u"libs;libs2", u"libs2", 5}, {u"mylibs", u"libs", -1}, {u"libs", u"libs", 0},
                 {u"libsx;libs", u"libs", 6},  {u"a;b;c", u"b", 2},      {u"", u"a", -1},
                 {u"a", u"", -1}};
    for (const auto& c : cases)
        EXPECT_EQ(as3paths::FindSubPathInClassPath(c.list, c.entry), c.at)
            << CString(c.list).ToUtf8() << " / " << CString(c.entry).ToUtf8();
}

TEST(ClassPathLists, OnlyMissingEntriesAreAddedWithoutALeadingSeparator)
{
    CString list = u"x;b";
    EXPECT_TRUE(as3paths::AddPathsToClassPath(list, u"a;b"));
    // Only "a" is missing, so it goes to the end and the existing order stays.
    EXPECT_EQ(list, CString(u"x;b;a"));
    EXPECT_FALSE(as3paths::AddPathsToClassPath(list, u"b;a"));
    CString empty;
    EXPECT_TRUE(as3paths::AddPathsToClassPath(empty, u"first"));
    EXPECT_EQ(empty, CString(u"first"));
    CString blanks = u"  a  ";
    EXPECT_TRUE(as3paths::AddPathsToClassPath(blanks, u"c"));
    // Blanks around the existing text are gone after an addition.
    EXPECT_EQ(blanks, CString(u"a;c"));

    CString dot = u".;lib";
    CString noDot = u"lib";
    // Either pointer may be null. This text already holds ".", so nothing changes and the result
    // is false.
    EXPECT_FALSE(as3paths::AddDefaultAS3Classpath(&dot, nullptr));
    EXPECT_EQ(dot, CString(u".;lib"));
    // One changed text is enough for true: `dot` is complete, `noDot` gets ".".
    EXPECT_TRUE(as3paths::AddDefaultAS3Classpath(&dot, &noDot));
    EXPECT_EQ(noDot, CString(u"lib;."));
    EXPECT_FALSE(as3paths::AddDefaultAS3LibraryPath(nullptr));
    CString libs;
    EXPECT_TRUE(as3paths::AddDefaultAS3LibraryPath(&libs));
    EXPECT_EQ(libs, CString(u"$(AppConfig)/ActionScript 3.0/libs"));
}

TEST(ClassPathLists, AnOldProfileGetsEveryDefault)
{
    CString source = u"src;.", lib = u"my.swc", ext = u"ext", constants;
    LibraryPathInfo* list =
        as3paths::SetClasspathsForDocument(nullptr, source, lib, ext, false, constants, false);
    EXPECT_EQ(source, CString(u"src;."));
    // The source path's entries are appended to the external path, while the source path itself
    // already had ".".
    EXPECT_EQ(ext, CString(u"ext;src;."));
    EXPECT_EQ(constants, CString(u"CONFIG::KESTO_AUTHORING=\"true\";"));
    EXPECT_EQ(lib, CString(u"my.swc;$(AppConfig)/ActionScript 3.0/libs"));
    std::vector<std::pair<std::u16string, int>> entries;
    // Entries from `lib` come first with link type 0, then those from `ext` with link type 1, each
    // group in text order. The loop also checks the back links.
    for (LibraryPathInfo* e = list; e; e = e->next) {
        entries.emplace_back(e->swcPath.Str(), e->linkType);
        if (e->next) {
            EXPECT_EQ(e->next->prev, e);
        }
    }
    EXPECT_EQ(entries, (std::vector<std::pair<std::u16string, int>>{{u"my.swc", 0},
                                                                   {u"$(AppConfig)/ActionScript 3.0/libs", 0},
                                                                   {u"ext", 1},
                                                                   {u"src", 1},
                                                                   {u".", 1}}));
    LibraryPathInfo::DeleteLinkedList(list);

    CString s, l, e = u"only.swc", k = u"kept";
    // With these flags the external path "only.swc" alone makes no list, and the constants keep
    // their value.
    EXPECT_EQ(as3paths::SetClasspathsForDocument(nullptr, s, l, e, true, k, true), nullptr)
        << "no library entry: no list";
    EXPECT_EQ(k, CString(u"kept"));
}

TEST(ClassPathLists, ResolvingNeedsABaseForRelativePaths)
{
    CString empty;
    EXPECT_FALSE(AuthASCPackageManager::ResolvePath(empty, u"/doc/"));
    CString relative = u"src";
    // A relative path without a base fails and must leave the text as it was.
    EXPECT_FALSE(AuthASCPackageManager::ResolvePath(relative, CString()));
    EXPECT_EQ(relative, CString(u"src"));
    // The base may be a document's path: its file name is dropped, so "/doc/a.xks" and "src" give
    // "/doc/src".
    EXPECT_TRUE(AuthASCPackageManager::ResolvePath(relative, u"/doc/a.xks"));
    EXPECT_EQ(relative, CString(u"/doc/src"));
    CString absolute = u"/x/y";
    EXPECT_TRUE(AuthASCPackageManager::ResolvePath(absolute, CString()));
    EXPECT_EQ(absolute, CString(u"/x/y"));
    CString token = u"$(AppConfig)/ActionScript 3.0/libs";
    EXPECT_TRUE(AuthASCPackageManager::ResolvePath(token, CString()));
    // The token's folder depends on the installation, so the expected value is computed rather
    // than written out.
    EXPECT_EQ(token, SketchUtilities::ResolveConfigPath(u"$(AppConfig)/ActionScript 3.0/libs", CString()));
}
