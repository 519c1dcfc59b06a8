/*
 * Checks the File and Dir classes against the real file system: splitting names, creating,
 * renaming, listing and deleting, and locating the standard folders. Tests that create things work
 * below a scratch folder, while those for standard folders steer the lookup through environment
 * variables held by scoped guards. File and Dir objects only name a path, so they can be made
 * before the thing exists, and failed operations are expected to raise FileError.
 */
#include "revozodod/FileSupport.h"

#include "revozodod/Errors.h"
#include "ScratchFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <vector>

using namespace revozodod;
using namespace revozodod::filesupport;
using revozodod::testing::ScopedEnv;
using revozodod::testing::ScratchFolder;
using revozodod::testing::U;

namespace {

// The temporary stream is closed at the end of the statement, so the bytes are in the file before
// the caller asks for its size.
void WriteText(const UTF16String& path, const std::string& text)
{
    std::ofstream(utility::UTF16to8(path), std::ios::binary) << text;
}

TEST(FileSupport, NamePartsTable)
{
    struct Case {
        const char16_t* path;
        const char16_t* name;
        const char16_t* title;
        const char16_t* extension;
        const char16_t* extensionWithDot;
        const char16_t* parent;
    };
    // The extension starts at the last dot, so archive.tar.gz has the title archive.tar. A leading
    // dot starts none, which leaves .hidden whole. "trailing." and "README" both have an empty
    // extension and differ only when the dot is asked for. The parent of a top-level file is "/",
    // not empty text.
    const Case cases[] = {
        {u"/a/b/movie.ksa", u"movie.ksa", u"movie", u"ksa", u".ksa", u"/a/b"},
        {u"/a/b/archive.tar.gz", u"archive.tar.gz", u"archive.tar", u"gz", u".gz", u"/a/b"},
        {u"/a/b/README", u"README", u"README", u"", u"", u"/a/b"},
        {u"/a/.hidden", u".hidden", u".hidden", u"", u"", u"/a"},
        {u"/top.xml", u"top.xml", u"top", u"xml", u".xml", u"/"},
        {u"/a/b/trailing.", u"trailing.", u"trailing", u"", u".", u"/a/b"},
        {u"/a/\u00E9t\u00E9 \U0001F600.txt", u"\u00E9t\u00E9 \U0001F600.txt", u"\u00E9t\u00E9 \U0001F600", u"txt",
         u".txt", u"/a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(utility::UTF16to8(c.path));
        const File f{UTF16String(c.path)};
        EXPECT_EQ(f.GetName(), c.name);
        EXPECT_EQ(f.GetTitle(), c.title);
        EXPECT_EQ(f.GetExtension(false), c.extension);
        EXPECT_EQ(f.GetExtension(true), c.extensionWithDot);
        EXPECT_EQ(f.Parent().FullPath(), c.parent);
    }
}

TEST(FileSupport, CreateSizeRenameDelete)
{
    const Dir folder(U(ScratchFolder()));
    File f(folder, u"caf\u00E9.txt");
    EXPECT_FALSE(f.Exists());
    // A missing file reports time 0 instead of throwing.
    EXPECT_EQ(f.Modified(), 0);
    f.Create();
    EXPECT_TRUE(f.Exists());
    EXPECT_EQ(f.Size(), 0u);
    EXPECT_NE(f.Modified(), 0);

    // Five bytes of content make the two forms of Create distinguishable: the size stays 5 with
    // false and drops to 0 with true.
    WriteText(f.FullPath(), "hello");
    f.Create(false); // an existing file is left alone
    EXPECT_EQ(f.Size(), 5u);
    f.Create(true); // or emptied
    EXPECT_EQ(f.Size(), 0u);

    // Rename also changes the object, which names the new path from here on; the old name has to
    // be looked up through a fresh File.
    f.Rename(u"renamed.txt");
    EXPECT_EQ(f.GetName(), u"renamed.txt");
    EXPECT_TRUE(f.Exists());
    EXPECT_FALSE(File(folder, u"caf\u00E9.txt").Exists());
    // The argument is a name within the same folder, so one that leads out of it is refused.
    EXPECT_THROW(f.Rename(u"../escape.txt"), FileError);

    f.Delete();
    EXPECT_FALSE(f.Exists());
    EXPECT_NO_THROW(f.Delete()); // already gone
}

TEST(FileSupport, FailuresRaiseFileError)
{
    const Dir folder(U(ScratchFolder()));
    // Creating a file does not make its missing parent folders, unlike Dir::Create.
    EXPECT_THROW(File(Dir(folder, u"missing/deeper"), u"x.txt").Create(), FileError);
    const Dir sub(folder, u"sub");
    sub.Create();
    // A File may be given a folder's path, but Delete must then fail and leave the folder in
    // place; the reverse case with Dir follows.
    EXPECT_THROW(File(sub.FullPath()).Delete(), FileError); // a folder is no file
    EXPECT_TRUE(sub.Exists());
    File plain(folder, u"plain");
    plain.Create();
    EXPECT_THROW(Dir(plain.FullPath()).Create(), FileError);
    EXPECT_THROW(Dir(plain.FullPath()).Delete(), FileError);
    EXPECT_TRUE(plain.Exists());
    // Dir::Delete takes a folder's contents with it, so the root has to be refused outright.
    EXPECT_THROW(Dir(u"/").Delete(), FileError);
    // Written out instead of using EXPECT_THROW because the exception itself is examined: it must
    // carry the full path and mention it in its message. FAIL covers the case where nothing is
    // thrown.
    try {
        File(Dir(folder, u"nope"), u"x").Create();
        FAIL();
    } catch (const FileError& e) {
        EXPECT_EQ(e.GetPath(), File(Dir(folder, u"nope"), u"x").FullPath());
        EXPECT_NE(std::string(e.what()).find("nope/x"), std::string::npos);
    }
}

TEST(FileSupport, FolderCreateListAndDelete)
{
    const Dir root(U(ScratchFolder()));
    const Dir deep(root, u"a/b/c");
    deep.Create(); // parents too
    EXPECT_TRUE(deep.Exists());
    EXPECT_EQ(deep.GetName(), u"c");
    EXPECT_EQ(deep.Parent(), Dir(root, u"a/b"));
    EXPECT_NO_THROW(deep.Create()); // existing: no failure

    // Created out of order, with one hidden name and one capital, to make sorting and filtering
    // visible in the lists below.
    for (const char16_t* name : {u"b.txt", u"a.xml", u".hidden", u"C.txt"})
        File(root, name).Create();
    Dir(root, u"zfolder").Create();
    Dir(root, u".git").Create();

    std::vector<UTF16String> files;
    for (auto it = root.BeginFiles(true); it != root.EndFiles(); ++it)
        files.push_back(it->GetName());
    // With true, names starting with a dot are left out. The order is by character code, so the
    // capital C precedes a and b, and folders do not appear among the files.
    EXPECT_EQ(files, (std::vector<UTF16String>{u"C.txt", u"a.xml", u"b.txt"}));

    files.clear();
    for (auto it = root.BeginFiles(false); it != root.EndFiles(); ++it)
        files.push_back(it->GetName());
    // With false, .hidden joins the other three; only the count is checked here, not the order.
    EXPECT_EQ(files.size(), 4u);

    std::vector<UTF16String> folders;
    for (auto it = root.BeginSubdirs(true); it != root.EndSubdirs(); ++it)
        folders.push_back(it->GetName());
    EXPECT_EQ(folders, (std::vector<UTF16String>{u"a", u"zfolder"}));

    const Dir empty(root, u"zfolder");
    EXPECT_TRUE(empty.BeginFiles(true) == empty.EndFiles());
    // Listing a folder that does not exist gives an empty range, just like an empty folder, and
    // does not throw.
    const Dir missing(root, u"missing");
    EXPECT_TRUE(missing.BeginFiles(true) == missing.EndFiles());

    // The folder still holds b/c, so this succeeds only if Delete works through the whole tree.
    Dir(root, u"a").Delete(); // with everything in it
    EXPECT_FALSE(Dir(root, u"a").Exists());
    EXPECT_NO_THROW(Dir(root, u"a").Delete());
}

TEST(FileSupport, PreferenceFolderFollowsTheHomeRootVariable)
{
    const auto scratch = ScratchFolder();
    struct Case {
        const char* name;
        const char* homeRoot;
        const char* testRoot;
        const char* xdg;
        std::filesystem::path expected;
    };
    // Each row drops the variable that won in the row before. The home root is used directly, the
    // test root gains a "home" level, and the XDG folder takes the place of ".config" itself.
    const Case cases[] = {
        {"home root wins over everything", "homeroot", "testroot", "xdg", scratch / "homeroot/.config/KestoPro/Preferences"},
        {"test root without home root", nullptr, "testroot", "xdg", scratch / "testroot/home/.config/KestoPro/Preferences"},
        {"XDG config home otherwise", nullptr, nullptr, "xdg", scratch / "xdg/KestoPro/Preferences"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string homeRoot = c.homeRoot ? (scratch / c.homeRoot).string() : "";
        const std::string testRoot = c.testRoot ? (scratch / c.testRoot).string() : "";
        const std::string xdg = (scratch / c.xdg).string();
        // The guards are local to the loop body, so each row sets up its own environment and drops
        // it before the next.
        ScopedEnv a("KESTO_HOME_ROOT", c.homeRoot ? homeRoot.c_str() : nullptr);
        ScopedEnv b("KESTO_TEST_ROOT", c.testRoot ? testRoot.c_str() : nullptr);
        ScopedEnv d("XDG_CONFIG_HOME", xdg.c_str());
        const Dir prefs = Dir::PrefDir();
        EXPECT_EQ(prefs.FullPath(), U(c.expected));
        EXPECT_TRUE(prefs.Exists()); // made on demand
    }
}

TEST(FileSupport, RelativeXdgConfigHomeIsIgnored)
{
    const auto scratch = ScratchFolder();
    const std::string home = (scratch / "home").string();
    ScopedEnv a("KESTO_HOME_ROOT", nullptr);
    ScopedEnv b("KESTO_TEST_ROOT", nullptr);
    // The XDG rules call for absolute paths, so a relative value is passed over and the lookup
    // falls back to .config below HOME. The two overriding variables are given as null so that
    // they cannot decide the result first.
    ScopedEnv c("XDG_CONFIG_HOME", "relative/config");
    ScopedEnv d("HOME", home.c_str());
    EXPECT_EQ(Dir::PrefDir().FullPath(), U(scratch / "home/.config/KestoPro/Preferences"));
}

TEST(FileSupport, StandardFolders)
{
    const auto scratch = ScratchFolder();
    {
        // The inner blocks limit each guard's lifetime, so the two settings of the same variable
        // do not overlap.
        ScopedEnv app("KESTO_APP_DIR", scratch.string().c_str());
        EXPECT_EQ(Dir::AppDir().FullPath(), U(scratch));
        EXPECT_EQ(Dir::PackageDir(), Dir::AppDir());
    }
    {
        ScopedEnv app("KESTO_APP_DIR", nullptr);
        EXPECT_TRUE(Dir::AppDir().Exists());
        // This ties the test to the name of its own executable: building it under another name
        // makes the check fail.
        EXPECT_TRUE(File(Dir::AppDir(), u"revozodod_tests").Exists()); // the running program's folder
    }
    ScopedEnv tmp("TMPDIR", scratch.string().c_str());
    EXPECT_EQ(Dir::TempDir().FullPath(), U(scratch));
}

} // namespace
