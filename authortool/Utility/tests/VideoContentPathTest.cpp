// Content paths of video playback components: joining, classifying, the
// shown and full forms, and the form the player loads.
#include "Utility/VideoContentPathUtils.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

// One separator is dropped when both sides bring one, but none is added when both lack it: "/a"
// and "b.flv" give "/ab.flv". A caller joining a folder must supply the slash itself.
TEST(VideoContentPathTest, ConcatenateKeepsOneSeparator)
{
    struct Case
    {
        const char16_t* head;
        const char16_t* tail;
        const char16_t* joined;
    };
    const Case cases[] = {
        {u"/a/", u"/b.flv", u"/a/b.flv"},
        {u"C:\\a\\", u"\\b.flv", u"C:\\a\\b.flv"},
        {u"/a", u"b.flv", u"/ab.flv"},
        {u"", u"/b", u"/b"},
        {u"/a/", u"", u"/a/"},
    };
    for (const Case& c : cases) {
        CString head(c.head);
        ConcatenateFilepath(head, CString(c.tail));
        EXPECT_EQ(head, CString(c.joined)) << CString(c.head).ToUtf8();
    }
}

// In this table kind 0 is a local video, 2 an address with some other scheme, and 1 a file whose
// extension is not accepted. The extension is matched without regard to case, as "clip.FLV" shows.
// "My Disk:" cannot be a scheme because of its space, so it is read as a volume name and becomes a
// path.
TEST(VideoContentPathTest, ProcessContentPathClassifies)
{
    struct Case
    {
        const char16_t* path;
        int kind;
        const char16_t* url;
        const char16_t* local;
    };
    const CString base(u"/Users/a/movie.swf");
    const Case cases[] = {
        {u"http://example.com/clip.flv", 2, u"http://example.com/clip.flv", u"http://example.com/clip.flv"},
        {u"file:///v/clip.mp4", 0, u"file:///v/clip.mp4", u"file:///v/clip.mp4"},
        {u"clip.avi", 1, u"-", u"-"},
        {u"clip.FLV", 0, u"file:///Users/a/clip.FLV", u"file:///Users/a/clip.FLV"},
        {u"My Disk:clip.m4v", 0, u"/My Disk/clip.m4v", u"/My Disk/clip.m4v"},
        {u"disk:clip.m4v", 2, u"disk:clip.m4v", u"disk:clip.m4v"},   // a URI of the scheme "disk"
        {u"/Videos/clip.f4v", 0, u"file:///Videos/clip.f4v", u"/Videos/clip.f4v"},
        {u"\\\\server\\clip.flv", 0, u"\\\\server\\clip.flv", u"\\\\server\\clip.flv"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(CString(c.path).ToUtf8());
        // The starting values -1 and "-" reveal whether an output was written; for the rejected
        // "clip.avi" both strings must still be "-".
        int kind = -1;
        CString url(u"-");
        CString local(u"-");
        // The kind is both returned and stored, and the two must agree.
        EXPECT_EQ(VideoContentPathUtils::ProcessContentPath(c.path, base, kind, url, local), c.kind);
        EXPECT_EQ(kind, c.kind);
        EXPECT_EQ(url, CString(c.url));
        EXPECT_EQ(local, CString(c.local));
    }
}

// Follows one set of output variables through a series of calls, so the order matters: shown, full
// and the two flags carry over from step to step. Real files are needed because resolving a
// relative path depends on whether the file exists.
TEST(VideoContentPathTest, StoredAndEditedForms)
{
    // The process id keeps test runs at the same time out of each other's folder.
    const fs::path dir = fs::temp_directory_path() / ("video-paths-" + std::to_string(getpid()));
    fs::create_directories(dir / "movies");
    std::ofstream(dir / "clip.flv") << "x";
    std::ofstream(dir / "movies" / "near.flv") << "x";
    // The movie itself is never created; its path serves to locate the folder.
    const CString base(CString::FromUtf8((dir / "movies" / "movie.swf").string()));
    const CString folder(CString::FromUtf8((dir / "movies").string() + "/"));

    bool resolved = false, upward = false;
    CString shown, full;
    // A relative file beside the movie.
    VideoContentPathUtils::SetContentPath(u"near.flv", base, resolved, upward, shown, full);
    // The shown form stays as typed, while the full form carries the folder.
    EXPECT_EQ(shown, CString(u"near.flv"));
    EXPECT_EQ(full, folder + u"near.flv");
    EXPECT_TRUE(resolved);
    EXPECT_FALSE(upward);
    // One folder up, found; a missing file gives an empty full form.
    VideoContentPathUtils::SetContentPath(u"../clip.flv", base, resolved, upward, shown, full);
    // The flag reports that the path climbs out of the movie's folder with "..".
    EXPECT_TRUE(upward);
    EXPECT_EQ(full, CString::FromUtf8((dir / "clip.flv").string()));
    VideoContentPathUtils::SetContentPath(u"../gone.flv", base, resolved, upward, shown, full);
    EXPECT_TRUE(full.IsEmpty());
    // Addresses and absolute paths stay as they are; file URLs lose "file://".
    VideoContentPathUtils::SetContentPath(u"file:///v/a.flv", base, resolved, upward, shown, full);
    EXPECT_EQ(full, CString(u"/v/a.flv"));
    // Nothing had to be looked up against the base, so the flag goes back to false.
    EXPECT_FALSE(resolved);
    VideoContentPathUtils::SetContentPath(u"/v/a.flv", base, resolved, upward, shown, full);
    EXPECT_EQ(shown, CString(u"/v/a.flv"));
    // A base without a slash takes the path appended.
    bool parent = false;
    EXPECT_EQ(VideoContentPathUtils::RelativePathToAbsolutePath(u"x.flv", u"x.flv", parent, CString(u"movie"),
                                                                resolved, upward),
              CString(u"moviex.flv"));

    // Typed text: a relative one becomes its resolved form.
    CString edited(u"near.flv");
    // The call rewrites the text it is given: the edited text takes the full form, and the typed
    // one is kept in shown.
    VideoContentPathUtils::OnEditChange(edited, shown, full, base, resolved, upward);
    EXPECT_EQ(edited, folder + u"near.flv");
    EXPECT_EQ(shown, CString(u"near.flv"));
    CString empty;
    // Clearing the field must also clear both stored forms, or the old file would remain in use.
    VideoContentPathUtils::OnEditChange(empty, shown, full, base, resolved, upward);
    EXPECT_TRUE(shown.IsEmpty());
    EXPECT_TRUE(full.IsEmpty());

    // The player gets a local path as a file URL, while an http address passes unchanged.
    EXPECT_EQ(VideoContentPathUtils::GetFullPathForPlayer(CString(u"/Videos/clip.flv"), base),
              CString(u"file:///Videos/clip.flv"));
    EXPECT_EQ(VideoContentPathUtils::GetFullPathForPlayer(CString(u"http://h/c.flv"), base), CString(u"http://h/c.flv"));
    // The files are removed after the last check that needs them.
    fs::remove_all(dir);

    VideoContentPathUtils::SetSwfPath(CString(u"/m.swf"));
    CString swf;
    VideoContentPathUtils::GetSwfPath(swf);
    EXPECT_EQ(swf, CString(u"/m.swf"));
    // The path is held outside any object and outlives the test, so it is set back to empty for
    // whatever runs next.
    VideoContentPathUtils::SetSwfPath(CString());
}

}  // namespace
