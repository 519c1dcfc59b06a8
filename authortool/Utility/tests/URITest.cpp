/*
 * Exercises URI parsing, writing and the conversion to and from local paths. The central property
 * is the round trip: text taken apart and written again, or a path turned into a URI and back,
 * must give the same parts. Escaping is what makes this hold, because a raw "#", "?" or "%" in a
 * path would otherwise be read as URI syntax. The remaining tests fix what happens to input that
 * cannot be converted.
 */
#include "Utility/URI.h"

#include "TestText.h"

#include <gtest/gtest.h>

namespace {

// An http host is lower-cased while a file server keeps its case. A drive such as "C:" is held as
// "/C|" in the path. Text without a scheme is valid but relative, with the scheme "unknown", and a
// backslash makes the URI invalid though its parts are still filled. Escapes are decoded where
// possible: "%41" becomes "A" and "%zz" stays.
TEST(CURI, ParseTable)
{
    struct Case {
        const char16_t* text;
        bool valid, relative;
        const char16_t *scheme, *authority, *port, *path, *query, *fragment;
    } cases[] = {
        {u"http://WWW.Example.com:8080/a/b.html?x=1#top", true, false, u"http", u"www.example.com", u"8080",
         u"/a/b.html", u"x=1", u"top"},
        {u"FILE:///Users/me/movie.ksa", true, false, u"file", u"", u"", u"/Users/me/movie.ksa", u"", u""},
        {u"file://Server/Share/x", true, false, u"file", u"Server", u"", u"/Share/x", u"", u""},
        {u"file:///C:/docs/x.txt", true, false, u"file", u"", u"", u"/C|/docs/x.txt", u"", u""},
        {u"relative/path.txt", true, true, u"unknown", u"", u"", u"relative/path.txt", u"", u""},
        {u"", true, true, u"unknown", u"", u"", u"", u"", u""},
        {u"c:\\docs\\x.txt", false, false, u"c", u"", u"", u"\\docs\\x.txt", u"", u""},
        {u"http://host/a\\b", false, false, u"http", u"host", u"", u"/a\\b", u"", u""},
        {u"mailto:someone@example.com", true, false, u"mailto", u"", u"", u"someone@example.com", u"", u""},
        {u"a b:x", false, false, u"a b", u"", u"", u"x", u"", u""},
        {u"http://h/%41%zz", true, false, u"http", u"h", u"", u"/A%zz", u"", u""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(U8(c.text));
        CURI uri{CString(c.text)};
        EXPECT_EQ(uri.IsValidURI(), c.valid);
        EXPECT_EQ(uri.IsRelative(), c.relative);
        CString scheme, authority, port, path, query, fragment;
        uri.GetParts(scheme, authority, port, path, query, fragment);
        EXPECT_EQ(scheme, c.scheme);
        EXPECT_EQ(uri.GetScheme(), c.scheme);
        EXPECT_EQ(authority, c.authority);
        EXPECT_EQ(port, c.port);
        EXPECT_EQ(path, c.path);
        EXPECT_EQ(query, c.query);
        EXPECT_EQ(fragment, c.fragment);
    }
}

// Extra colons, a bracketed host, an empty port and a second "#" are places where writing could
// shift text from one part into its neighbour.
TEST(CURI, WrittenTextReadsBackToTheSameParts)
{
    const char16_t* texts[] = {
        u"http://WWW.Example.com:8080/a/b.html?x=1#top",
        u"http://example::/x",        // a host holding ":" and an empty port
        u"http://example:::://y",
        u"http://[::1]:80/z",
        u"http://host:/x",
        u"file:///C:/docs/x.txt",
        u"ftp://a#b#c",
    };
    for (const char16_t* t : texts) {
        SCOPED_TRACE(U8(t));
        const CURI uri{CString(t)};
        // With false the text is written in escaped form, so that it can be parsed again.
        const CString written = uri.ToString(false);
        const CURI again{written};
        CString a[6], b[6];
        uri.GetParts(a[0], a[1], a[2], a[3], a[4], a[5]);
        again.GetParts(b[0], b[1], b[2], b[3], b[4], b[5]);
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(a[i], b[i]) << i;
        // Writing settles after one pass: the reparsed URI gives the identical text.
        EXPECT_EQ(again.ToString(false), written);
    }
}

TEST(CURI, TypesAndFolders)
{
    CURI uri{CString(u"File:///a/b/Movie.SWF")};
    // Scheme and file extension are both compared without regard to case.
    EXPECT_TRUE(uri.IsOfType(CString(u"FILE")));
    EXPECT_FALSE(uri.IsOfType(CString(u"http")));
    EXPECT_TRUE(uri.IsOfFileType(CString(u".swf")));
    EXPECT_FALSE(uri.IsOfFileType(CString(u".ksa")));
    EXPECT_FALSE(uri.IsDirectory());
    // The trailing slash marks a directory.
    EXPECT_TRUE(CURI(CString(u"file:///a/b/")).IsDirectory());
}

TEST(CURI, LocalPathsRoundTrip)
{
    // The second path gathers characters with a meaning in URIs or that need escaping, including
    // "%", which must itself be escaped to survive decoding.
    const char16_t* paths[] = {
        u"/Users/me/My Movie.ksa",
        u"/tmp/a#b%c?d[e]{f}|g^h`i<j>k\"l\\m",
        u"/caf\u00e9/\u65e5\u672c.txt",
        u"/plain/",
    };
    for (const char16_t* p : paths) {
        SCOPED_TRACE(U8(p));
        CURI uri;
        uri.LocalPathToURI(CString(p));
        CString text = uri.ToString(false);
        EXPECT_EQ(text.Find(u' '), -1);
        // A bare "#" would start a fragment and cut the path short on reparsing.
        EXPECT_EQ(text.Find(u'#'), -1);
        EXPECT_EQ(text.Left(7), u"file://");
        EXPECT_EQ(uri.ToLocalPath(), p);
        CURI reparsed(text);
        EXPECT_TRUE(reparsed.IsValidURI());
        // The path must also survive through the text alone, without the object that produced it.
        EXPECT_EQ(reparsed.ToLocalPath(), p);
    }
    CURI spaced;
    spaced.LocalPathToURI(CString(u"/a b/c"));
    EXPECT_EQ(spaced.ToString(false), u"file:///a%20b/c");
    EXPECT_EQ(spaced.ToString(true), u"file:///a b/c");
}

TEST(CURI, LocalPathRules)
{
    // A URI that is not a file has no local path and gives empty text.
    EXPECT_EQ(CURI(CString(u"http://host/x")).ToLocalPath(), u"");
    // Dot segments are resolved: "b/.." cancels out and "." disappears.
    EXPECT_EQ(CURI(CString(u"file:///a/./b/../c")).ToLocalPath(), u"/a/c");
    // The server name returns as a leading "//server".
    EXPECT_EQ(CURI(CString(u"file://server/share/x")).ToLocalPath(), u"//server/share/x");
    // An escaped null would end the path early for system calls, so the whole path is refused.
    EXPECT_EQ(CURI(CString(u"file:///a%00b")).ToLocalPath(), u"");
    // Decomposed e + combining acute comes back composed.
    EXPECT_EQ(CURI(CString(u"file:///cafe%CC%81")).ToLocalPath(), u"/caf\u00e9");
}

TEST(CURI, EscapingHelpers)
{
    // "%C3%A9" is one letter in two UTF-8 bytes and must be decoded as a unit; the incomplete "%4"
    // is left as it is.
    EXPECT_EQ(CURI::Unescape(CString(u"a%20b%C3%A9%4")), u"a b\u00e9%4");
    // The tab is escaped although the given set names just the space.
    EXPECT_EQ(CURI::EscapeChars(CString(u"a b\tc"), CString(u" ")), u"a%20b%09c");
    EXPECT_EQ(CURI::Escape(CString(u"a b/\u00e9?x=1")), u"a%20b/%C3%A9?x=1");
    CString uri;
    EXPECT_FALSE(SketchUtilities::ConvertFilepathToURI(CString(), uri));
    EXPECT_EQ(uri, u"");
    EXPECT_TRUE(SketchUtilities::ConvertFilepathToURI(CString(u"/x y"), uri));
    EXPECT_EQ(uri, u"file:///x%20y");
    CString path = u"unchanged";
    EXPECT_FALSE(SketchUtilities::ConvertURIToFilepath(CString(u"http://h/x"), path, false));
    // On failure the output keeps its earlier value.
    EXPECT_EQ(path, u"unchanged");
    // The last argument demands that the file exists; the same URI converts when it is false.
    EXPECT_FALSE(SketchUtilities::ConvertURIToFilepath(CString(u"file:///no/such/file"), path, true));
    EXPECT_TRUE(SketchUtilities::ConvertURIToFilepath(CString(u"file:///no/such/file"), path, false));
    EXPECT_EQ(path, u"/no/such/file");
}

}  // namespace
