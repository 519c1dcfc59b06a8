#include "Utility/PathUtilities.h"

#include "TestText.h"

#include <gtest/gtest.h>

namespace {

struct TwoPaths {
    const char16_t* base;
    const char16_t* path;
    const char16_t* expected;
};

TEST(PathUtilities, CreateFullPathTable)
{
    const TwoPaths cases[] = {
        {u"/foo/bar", u"./..", u""},
        {u"/foo/bar", u"../../foo", u"foo"},
        {u"/foo/bar", u"../../../foo", u""},
        {u"/foo/bar.ksa", u"lib/a.png", u"/foo/lib/a.png"},
        {u"/foo/bar.ksa", u"./lib/../b.png", u"/foo/b.png"},
        {u"/foo/bar.ksa", u"/abs/x", u"/abs/x"},
        {u"", u"rel/x", u"rel/x"},
        {u"c:\\docs\\movie.ksa", u"sub\\a.as", u"c:/docs/sub/a.as"},
        {u"\\\\server\\share\\doc.ksa", u"a.txt", u"//server/share/a.txt"},
        {u"\\\\server\\doc.ksa", u"..", u""},
        {u"docs/movie.ksa", u"x", u"docs/x"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(U8(c.base) + " + " + U8(c.path));
        CString out = u"untouched";
        CreateFullPath(&out, c.base, c.path);
        EXPECT_EQ(out, c.expected);
    }
    CString out = u"untouched";
    CreateFullPath(&out, u"/foo/bar", u"");
    EXPECT_EQ(out, u"untouched");
}

TEST(PathUtilities, CreateRelativePathTable)
{
    const TwoPaths cases[] = {
        {u"c:\\foo\\bar", u"c:\\", u"../.."},
        {u"c:\\foo\\bar", u"c:\\dir", u"../dir"},
        {u"c:\\foo\\bar", u"c:\\foo\\bar\\big\\dog", u"./bar/big/dog"},
        {u"/foo", u"/", u".."},
        {u"\\\\server\\path\\file", u"\\\\server\\path\\file", u"./file"},
        {u"/Docs/movie.ksa", u"/docs/lib/a.png", u"./lib/a.png"},
        {u"/docs/a/movie.ksa", u"/docs/b/c.png", u"../b/c.png"},
        {u"/docs/movie.ksa", u"rel/x", u"rel/x"},                  // no shared component
        {u"\\\\server\\a", u"/server/a", u"/server/a"},             // one UNC, one not
        {u"", u"/x/y", u"/x/y"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(U8(c.base) + " -> " + U8(c.path));
        CString out = u"untouched";
        CreateRelativePath(&out, c.base, c.path);
        EXPECT_EQ(out, c.expected);
    }
    CString out = u"untouched";
    CreateRelativePath(&out, u"/foo", u"");
    EXPECT_EQ(out, u"untouched");
}

TEST(PathUtilities, PathToStackTable)
{
    struct Case {
        const char16_t* path;
        bool unc;
        std::vector<std::u16string> parts;
    } cases[] = {
        {u"", false, {}},
        {u"/", false, {u""}},
        {u"/a/b", false, {u"", u"a", u"b"}},
        {u"a/b/", false, {u"a", u"b"}},
        {u"a//b", false, {u"a", u"", u"b"}},
        {u"\\a\\b", false, {u"", u"a", u"b"}},
        {u"\\\\srv\\share", true, {u"srv", u"share"}},
        {u"\\\\", true, {}},
        {u"./../x", false, {u".", u"..", u"x"}},
        {u"c:\\dir", false, {u"c:", u"dir"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(U8(c.path));
        std::vector<std::u16string> parts{u"stale"};
        EXPECT_EQ(PathToStack(parts, c.path), c.unc);
        EXPECT_EQ(parts, c.parts);
    }
}

TEST(PathUtilities, AppendToPath)
{
    CString out = u"untouched";
    EXPECT_TRUE(AppendToPath(&out, u"/a/b/c", u"x", 1));
    EXPECT_EQ(out, u"/a/b/x");
    EXPECT_TRUE(AppendToPath(&out, u"/a/b/c", u"x", 0));
    EXPECT_EQ(out, u"/a/b/c/x");
    EXPECT_TRUE(AppendToPath(&out, u"\\\\srv\\share\\f", u"x", 1));
    EXPECT_EQ(out, u"//srv/share/x");
    out = u"untouched";
    EXPECT_FALSE(AppendToPath(&out, u"/a/b", u"x", 4));
    EXPECT_EQ(out, u"untouched");
}

TEST(PathUtilities, PathPredicates)
{
    struct Case {
        const char16_t* path;
        bool relative, current, absolute;
    } cases[] = {
        {u"..", true, false, false},     {u"../x", true, false, false}, {u"..\\x", true, false, false},
        {u"..x", false, false, false},   {u"./..", false, true, false}, {u".", false, true, false},
        {u".\\x", false, true, false},   {u".x", false, false, false},  {u"", false, false, false},
        {u"/x", false, false, true},     {u"c:\\", false, false, false}, {u"\\\\server", false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(U8(c.path));
        EXPECT_EQ(IsRelativePath(c.path), c.relative);
        EXPECT_EQ(IsCurrentDirPath(c.path), c.current);
        EXPECT_EQ(IsAbsolutePath(c.path), c.absolute);
    }
    EXPECT_FALSE(IsRelativePath(nullptr));
    EXPECT_FALSE(IsCurrentDirPath(nullptr));
}

TEST(PathUtilities, NamePiecesTable)
{
    struct Case {
        const char16_t* path;
        const char16_t* folder;   // GetPathFromFileName
        const char16_t* base;     // GetBaseFileName
        const char16_t* ext;      // GetFileExtension
        const char16_t* noExt;    // RemoveFileExtension
    } cases[] = {
        {u"/a/b/c.txt", u"/a/b/", u"c.txt", u"txt", u"/a/b/c"},
        {u"/c.txt", u"/", u"c.txt", u"txt", u"/c"},
        {u"c.txt", u"c.txt", u"c.txt", u"txt", u"c"},
        {u"a.b/c", u"a.b/", u"c", u"", u"a.b/c"},
        {u"a.b\\c", u"a.b\\c", u"c", u"", u"a.b\\c"},
        {u".hidden", u".hidden", u".hidden", u"hidden", u".hidden"},
        {u"x.tar.gz", u"x.tar.gz", u"x.tar.gz", u"gz", u"x.tar"},
        {u"", u"", u"", u"", u""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(U8(c.path));
        CString folder = c.path, base = c.path;
        GetPathFromFileName(folder);
        GetBaseFileName(base);
        EXPECT_EQ(folder, c.folder);
        EXPECT_EQ(base, c.base);
        EXPECT_EQ(GetFileExtension(c.path), c.ext);
        EXPECT_EQ(RemoveFileExtension(c.path), c.noExt);
    }
    CString folder, name, ext;
    GetFileNameComponents(u"/a/b/movie.ksa", folder, name, ext);
    EXPECT_EQ(folder, u"/a/b/");
    EXPECT_EQ(name, u"movie");
    EXPECT_EQ(ext, u"ksa");
}

TEST(PathUtilities, ResolveRelativeComponents)
{
    const std::pair<const char16_t*, const char16_t*> cases[] = {
        {u"/a/./b/../c", u"/a/c"}, {u"/../../x", u"/x"},  {u"a/../../b", u"../b"},
        {u"/a/b/", u"/a/b/"},      {u"./", u"."},         {u"/a//b", u"/a/b"},
    };
    for (const auto& [in, out] : cases) {
        SCOPED_TRACE(U8(in));
        EXPECT_EQ(SketchUtilities::ResolveRelativeComponentsOfPath(in), out);
    }
}

TEST(PathUtilities, MakeValidFilenameTable)
{
    struct Case {
        std::u16string in;
        bool encode;
        bool ok;
        const char16_t* out;
    } cases[] = {
        {u"plain name", false, true, u"plain name"},
        {u"a\"b[c]d:e;f=g,h*i?j<k>l|m&n", false, true, u"abcdefghijklmn"},
        {u"tab\there\x01", false, true, u"tabhere"},
        {std::u16string(u"nul\0x", 5), false, true, u"nulx"},
        {u"name.", false, true, u"name"},
        {u"folder./item", false, true, u"folder.item"},
        {u"folder/ item /x", false, true, u"folder/&#32;item&#32;/x"},
        {u"../../etc/passwd", false, true, u"&#46;&#46;/&#46;&#46;/etc/passwd"},
        {u"a\\b", false, true, u"ab"},
        {u"a:b", true, true, u"a&#58;b"},
        {u"a&b", true, true, u"a&#38;b"},
        {u"lib/sym?", true, true, u"lib/sym&#63;"},
        {u"end.", true, true, u"end&#46;"},
        {u"", false, false, u""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(U8(c.in));
        CString name(c.in);
        EXPECT_EQ(SketchUtilities::MakeValidFilename(name, c.encode), c.ok);
        EXPECT_EQ(name, c.out);
    }
    CString tooLong(u'a', 250);
    CString copy = tooLong;
    EXPECT_FALSE(SketchUtilities::MakeValidFilename(copy, false));
    EXPECT_EQ(copy, tooLong);
    CString longest(u'a', 249);
    EXPECT_TRUE(SketchUtilities::MakeValidFilename(longest, false));
}

TEST(PathUtilities, OutputNamesKeepTheirFolderSteps)
{
    const std::pair<const char16_t*, const char16_t*> cases[] = {
        {u"../out/m.swf", u"../out/m.swf"},
        {u"./m.swf", u"./m.swf"},
        {u"a/../b?.swf", u"a/../b.swf"},
        {u"sub/ m.swf", u"sub/&#32;m.swf"},
        {u"dir./m.swf", u"dir.m.swf"},
    };
    for (const auto& [in, out] : cases) {
        SCOPED_TRACE(U8(in));
        CString name(in);
        EXPECT_TRUE(SketchUtilities::MakeValidFilename(name, false, true));
        EXPECT_EQ(name, out);
    }
}

TEST(PathUtilities, IsValidFilenameTable)
{
    const std::pair<std::u16string, bool> cases[] = {
        {u"Symbol 1", true},   {u"", false},          {u"a.b", false},      {u"a/b", false},
        {u"a\\b", false},      {u"..", false},        {u"a:b", false},      {u"a|b", false},
        {u"tab\t", false},     {std::u16string(u"a\0b", 3), false},         {u"\u65e5\u672c", true},
        {std::u16string(249, u'x'), true},            {std::u16string(250, u'x'), false},
    };
    for (const auto& [name, ok] : cases) {
        SCOPED_TRACE(U8(name));
        EXPECT_EQ(SketchUtilities::IsValidFilename(name), ok);
    }
}

TEST(PathUtilities, ExtensionTests)
{
    EXPECT_TRUE(SketchUtilities::DoesFileHaveExt(u"A.XML", u".xml"));
    EXPECT_FALSE(SketchUtilities::DoesFileHaveExt(u"ml", u".xml"));
    EXPECT_TRUE(SketchUtilities::IsJsksFile(u"/x/Run.JSKS"));
    EXPECT_FALSE(SketchUtilities::IsJsksFile(u"/x/run.jsks.bak"));
    for (auto p : {u"a.as", u"b.TXT", u"c.asc", u"d.Xml", u"e.jsks"})
        EXPECT_TRUE(SketchUtilities::IsScriptFile(p));
    EXPECT_FALSE(SketchUtilities::IsScriptFile(u"noext"));
    EXPECT_FALSE(SketchUtilities::IsScriptFile(u"a.ksa"));
}

TEST(PathUtilities, ColonPathsTable)
{
    const std::pair<const char16_t*, const char16_t*> cases[] = {
        {u"Disk:Users:me:file.txt", u"/Disk/Users/me/file.txt"},
        {u"Disk:Users:", u"/Disk/Users/"},
        {u":rel:file", u"rel/file"},
        {u"::up:file", u"../up/file"},
        {u"file", u"file"},
        {u"Disk:a/b", u"/Disk/a:b"},
    };
    for (const auto& [mac, posix] : cases) {
        SCOPED_TRACE(U8(mac));
        EXPECT_EQ(MacToUnix(mac), posix);
    }
    EXPECT_EQ(MacToUnix(u""), u"");
    EXPECT_EQ(UnixToMac(u"/Disk/Users/me/file.txt"), u"Disk:Users:me:file.txt");
    EXPECT_EQ(UnixToMac(u"/Disk/Users/"), u"Disk:Users:");
    EXPECT_EQ(UnixToMac(u"/Disk/a:b"), u"Disk:a/b");
    for (const auto& [mac, posix] : cases) {
        if (mac[0] != u':' && std::u16string(mac).find(u':') != std::u16string::npos) {
            SCOPED_TRACE(U8(mac));
            EXPECT_EQ(UnixToMac(MacToUnix(mac).GetString()), mac);
        }
    }
}

TEST(PathUtilities, MakeURLString)
{
    CString s = u"  my file name  ";
    MakeURLString(&s, u' ', u"%20");
    EXPECT_EQ(s, u"my%20file%20name");
}

}  // namespace
