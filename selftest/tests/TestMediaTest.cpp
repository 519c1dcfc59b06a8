/*
 * Tests the helpers that find, list, open, read and compile test media, and two guards that undo
 * changes when their scope ends. The media helpers resolve names against the globals
 * sUnitTestMediaDir and sUnitTestMediaDirInitialized, so a test that depends on the media folder
 * sets both before its first call; nothing here resets them afterwards. Files are real ones below
 * scratch folders, and expected failures are caught as message text or as exceptions. The panel
 * tests take manager and workspace from their fixture and check a tab before, inside and after the
 * guard's scope.
 */
#include "selftest/harness/TestMedia.h"

#include "ObjectStore/ObjectStoreInit.h"
#include "ui/pellow/PanelManager.h"
#include "ui/pellow/PellowPanelPlaceholder.h"
#include "ui/pellow/PellowWorkspaceUtil.h"
#include "ui/pellow/tests/PanelHostTestSupport.h"

#include "selftest/tests/HarnessTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

#include <sys/stat.h>

using namespace KestoUnitTests;
namespace fs = std::filesystem;
using namespace harnesstest;

namespace {

void TouchFile(const fs::path& path, const std::string& bytes = "x")
{
    Write(path, bytes);
}

std::string U8(const UTF16String& text)
{
    return revozodod::utility::UTF16to8(text);
}

} // namespace

// Only path text is compared, so /m need not exist. Both the char and the char16_t form of the
// argument are covered.
TEST(TestMediaTest, TheFolderGivenAndItsSubFolders)
{
    sUnitTestMediaDir = Dir(u"/m");
    sUnitTestMediaDirInitialized = true;
    EXPECT_EQ(U8(GetTestDir("").FullPath()), "/m");
    EXPECT_EQ(U8(GetTestDir("document").FullPath()), "/m/document");
    EXPECT_EQ(U8(GetTestDir(u"Serialization/Unsupported").FullPath()), "/m/Serialization/Unsupported");
}

TEST(TestMediaTest, TheFolderFoundWithoutPath)
{
    const fs::path root = Scratch("choose");
    // pkg lies five levels below a (b, c, d, e, pkg), so the candidate "tst five above" is
    // root/a/tst.
    const fs::path package = root / "a" / "b" / "c" / "d" / "e" / "pkg";
    fs::create_directories(package);
    const fs::path shared = root / "shared";
    const fs::path built = root / "tree" / "tst";
    struct Row {
        const char* what;
        bool tst;
        bool builtTree;
        int sharedMode; // -1: no shared folder
        fs::path chosen;
    };
    // The first three rows go down the order of preference, each without the folder that won
    // before. Modes 0775 and 0757 carry a write bit for the group (020) or for others (002), which
    // rules the shared folder out; the answer is then the package's UnitTestMedia, although that
    // folder is never created.
    const Row rows[] = {
        {"tst five above", true, true, 0755, root / "a" / "tst"},
        {"the tree the program was built from", false, true, 0755, built},
        {"the shared folder", false, false, 0755, shared},
        {"shared, group-writable", false, false, 0775, package / "UnitTestMedia"},
        {"shared, writable by others", false, false, 0757, package / "UnitTestMedia"},
        {"none", false, false, -1, package / "UnitTestMedia"},
    };
    for (const Row& row : rows) {
        // A folder left by the previous row could win again, so each row starts with none of the
        // three.
        fs::remove_all(root / "a" / "tst");
        fs::remove_all(shared);
        fs::remove_all(built);
        if (row.tst)
            fs::create_directories(root / "a" / "tst");
        if (row.builtTree)
            fs::create_directories(built);
        if (row.sharedMode >= 0) {
            fs::create_directories(shared);
            // The mode is set separately because create_directories is subject to the umask: with
            // 022 a new folder gets 0755, and the group-writable row would test nothing.
            chmod(shared.c_str(), static_cast<mode_t>(row.sharedMode));
        }
        EXPECT_EQ(U8(ChooseTestMediaDir(D(package), D(built), D(shared)).FullPath()), row.chosen.string()) << row.what;
    }
    // What a run without "-path" names when none is there, in that order.
    std::vector<std::string> looked;
    // The last row left none of these folders on disk, so this also shows that candidates are
    // listed whether or not they exist.
    for (const Dir& folder : TestMediaCandidates(D(package), D(built), D(shared)))
        looked.push_back(U8(folder.FullPath()));
    EXPECT_EQ(looked, (std::vector<std::string>{(root / "a" / "tst").string(), built.string(), shared.string(),
                                                (package / "UnitTestMedia").string()}));
    // This program's build names its own tree.
    EXPECT_EQ(U8(BuiltTreeTestMediaDir().FullPath()), (fs::path(KESTO_TREE) / "tst").string());
}

TEST(TestMediaTest, ListingFilesByExtension)
{
    const fs::path root = Scratch("list");
    for (const char* name : {"a.ksa", "B.KSA", "c.ksa.bak", "d.ksa", "sub/e.ksa", "sub/deeper/f.ksa", "sub/x.txt",
                             "sub2/g.ksa", "noext"})
        TouchFile(root / name);
    // The media folder is the parent of root, so that the name "list" given below leads to root.
    sUnitTestMediaDir = D(root.parent_path());
    sUnitTestMediaDirInitialized = true;
    // The names keep the order of the listing, so the comparisons below check the order too: a
    // folder's own files come before those of its sub-folders.
    auto names = [&](const std::vector<File>& files) {
        std::vector<std::string> out;
        for (const File& f : files)
            out.push_back(fs::relative(U8(f.FullPath()), root).string());
        return out;
    };
    std::vector<File> files;
    // B.KSA and c.ksa.bak stay out: the extension is matched with its case and only at the end of
    // the name.
    GetAllFilesInDir(files, "list", ".ksa", false);
    EXPECT_EQ(names(files), (std::vector<std::string>{"a.ksa", "d.ksa"}));
    files.clear();
    GetAllFilesInDir(files, "list", ".ksa", true);
    EXPECT_EQ(names(files), (std::vector<std::string>{"a.ksa", "d.ksa", "sub/e.ksa", "sub/deeper/f.ksa", "sub2/g.ksa"}));
    // Nothing is cleared: a second listing appends.
    GetAllFilesInDir(files, D(root), ".ksa");
    // Five files from the recursive listing plus a.ksa and d.ksa: without the last argument the
    // sub-folders are not searched.
    EXPECT_EQ(files.size(), 7u);
    files.clear();
    GetAllFilesInSubDir(files, D(root), ".txt");
    EXPECT_EQ(names(files), (std::vector<std::string>{"sub/x.txt"}));
}

TEST(TestMediaTest, RelativePaths)
{
    struct Row {
        const char16_t* path;
        const char* file;
    };
    // In the last row the path ends in a slash, and that slash is kept in the result.
    const Row rows[] = {{u"a/b/c.txt", "/m/a/b/c.txt"}, {u"c.txt", "/m/c.txt"}, {u"a/", "/m/a/"}};
    for (const Row& row : rows)
        EXPECT_EQ(U8(CreateFileFromRelativePath(Dir(u"/m"), row.path).FullPath()), row.file);
    const File f = CreateFileFromRelativePath(Dir(u"/m"), u"a/b/c.txt");
    EXPECT_EQ(U8(f.GetName()), "c.txt");
    EXPECT_EQ(U8(f.Parent().FullPath()), "/m/a/b");
}

TEST(TestMediaTest, MissingFilesFail)
{
    const fs::path root = Scratch("missing");
    sUnitTestMediaDir = D(root);
    sUnitTestMediaDirInitialized = true;
    const std::string missing = (root / "none.xks").string();
    const std::string checked = FailureOf([&] { AssertFileExists(File(revozodod::utility::UTF8to16(missing))); });
    // rfind with position 0 tests for a prefix. The text after "file: " depends on where the
    // sources were built, so only the part before it and the function name are compared.
    EXPECT_EQ(checked.rfind("inFile.Exists() : File missing: " + missing + "; file: ", 0), 0u) << checked;
    EXPECT_NE(checked.find("; function: AssertFileExists"), std::string::npos) << checked;
    nubraunittesting::TestContext context;
    const std::string opened = FailureOf([&] { OpenFile(context, "none.xks", ""); });
    EXPECT_EQ(opened.rfind("testFile.Exists() : Cannot open file: " + missing + "; file: ", 0), 0u) << opened;
    EXPECT_NE(opened.find("; function: OpenFile"), std::string::npos) << opened;
}

TEST(TestMediaTest, ReadingKeepsTheBytes)
{
    const fs::path root = Scratch("read");
    // The length 6 is needed: built from the literal alone, the string would end at the zero byte
    // after four bytes. The bytes cover a CR LF pair and an embedded zero, which reading must not
    // alter.
    TouchFile(root / "t.txt", std::string("a\r\nb\0c", 6));
    // The old text shows that reading replaces the contents and does not append to them.
    UTF8String contents = "old";
    ReadTextFileContents(File(revozodod::utility::UTF8to16((root / "t.txt").string())), contents);
    EXPECT_EQ(contents, std::string("a\r\nb\0c", 6));
}

TEST(TestMediaTest, CompilingADocumentWritesTheMovieBesideIt)
{
    const fs::path root = Scratch("compile");
    // The movie is written beside its document, so the example is copied first and the source tree
    // stays unchanged.
    fs::copy(fs::path(KESTO_TREE) / "examples" / "Shapes", root / "Shapes", fs::copy_options::recursive);
    ObjectStoreClassInit();
    EXPECT_TRUE(compileKSA(revozodod::utility::UTF8to16((root / "Shapes" / "Shapes.xks").string())));
    EXPECT_GT(fs::file_size(root / "Shapes" / "Shapes.swf"), 20u);
    EXPECT_FALSE(compileKSA(revozodod::utility::UTF8to16((root / "Shapes" / "none.xks").string())));
    EXPECT_FALSE(fs::exists(root / "Shapes" / "none.swf"));
    EXPECT_FALSE(compileKSA(nullptr, File(u"/tmp/x.swf")));
    // Ends the test with a guard that holds no document; its destructor has to cope with null.
    AutoCloseDocument none(nullptr);
}

namespace {

class PreserveTabTest : public pellowhost::testing::PanelHostTest {};

constexpr pellowhost::ITabType kTimeline = 266;

bool Open(pellowhost::ITabType type)
{
    bool open = false, top = false;
    IsTabOpenAndOnTop(type, open, top);
    return open;
}

} // namespace

// Each inner block bounds the life of one guard: the constructor notes whether the tab is open and
// the destructor restores that, so the check after the closing brace sees the restored state. The
// first block opens a closed tab, the second closes an open one.
TEST_F(PreserveTabTest, ATabOpenedByACaseIsClosedAgainAndOneClosedIsReopened)
{
    manager->CreateRequiredPanels();
    EXPECT_FALSE(Open(kTimeline));
    {
        PreserveTabPanelState keep(kTimeline);
        pellowhost::PellowWorkspaceUtil::ToggleTabState(workspace.get(), kTimeline);
        ASSERT_TRUE(Open(kTimeline));
    }
    EXPECT_FALSE(Open(kTimeline));
    pellowhost::PellowWorkspaceUtil::ToggleTabState(workspace.get(), kTimeline);
    ASSERT_TRUE(Open(kTimeline));
    {
        PreserveTabPanelState keep(kTimeline);
        manager->FindFirstTabOfType(kTimeline)->ClosePanel();
        ASSERT_FALSE(Open(kTimeline));
    }
    EXPECT_TRUE(Open(kTimeline));
}

namespace {

bool OnTop(pellowhost::ITabType type)
{
    bool open = false, top = false;
    IsTabOpenAndOnTop(type, open, top);
    return top;
}

} // namespace

// Puts tabs 274 and 275 into one group of a floating dock, where raising one covers the other, and
// checks that the guard restores which of them is on top.
TEST_F(PreserveTabTest, TabsOfOneGroupGetTheirPlacesBack)
{
    using namespace pellowhost;
    PELLOWWidgetRef dock = nullptr, pane = nullptr, group = nullptr;
    PELLOWDockCreate(kPellowAnchorFloating, kPellowContentTabPanes, &dock);
    PELLOWTabPaneCreate(dock, nullptr, 1, &pane);
    PELLOWTabGroupCreate(pane, 0, &group);
    for (ITabType type : {274, 275}) {
        PELLOWWidgetRef palette =
            PellowPanel::CreatePellowPalette(type, u"", 1, group, kPaletteMinimum, {200, 150}, {200, 150}, kPaletteMaximum);
        PellowPanelPlaceholder::Create(type, palette, false, {0, 0, 200, 150}, {0, 0, 0, 0});
        ASSERT_NE(manager->ShowPanel(type, PanelManager::kShow), nullptr);
    }
    PELLOWWidgetShow(dock);
    PellowWorkspaceUtil::BringToFront(manager->FindFirstTabOfType(274).get());
    ASSERT_TRUE(OnTop(274));
    ASSERT_FALSE(OnTop(275));
    struct Row {
        const char* what;
        ITabType kept, raised;
    };
    // The kept tab was on top and was covered; it was behind and came on top.
    const Row rows[] = {{"covered", 274, 275}, {"came on top", 275, 275}};
    // Both rows start and end with 274 on top, the second relying on the state the first leaves.
    // In row one the guard brings 274 back over 275; in row two it keeps 275, which was behind,
    // and must send it back there.
    for (const Row& row : rows) {
        {
            PreserveTabPanelState keep(row.kept);
            PellowWorkspaceUtil::BringToFront(manager->FindFirstTabOfType(row.raised).get());
            ASSERT_TRUE(OnTop(row.raised)) << row.what;
        }
        EXPECT_TRUE(OnTop(274)) << row.what;
        EXPECT_FALSE(OnTop(275)) << row.what;
    }
}

TEST(TestMediaTest, AScratchFolderGoesWithWhatIsInItAlsoAfterAFailure)
{
    const fs::path parent = fs::temp_directory_path() / ("kesto-scratch-test-" + std::to_string(::getpid()));
    fs::create_directories(parent);
    // Declared outside the try block so that the path is still known once the guard has been
    // destroyed.
    fs::path made;
    try {
        const ScopedScratchFolder folder(parent.string(), "MemTest.");
        made = folder.Path();
        EXPECT_TRUE(fs::is_directory(made));
        EXPECT_EQ(made.parent_path(), parent);
        EXPECT_EQ(made.filename().string().rfind("MemTest.", 0), 0u);
        std::ofstream(made / "a") << "x";
        fs::create_directories(made / "deeper");
        // Throws TestFailure, so the folder is removed by stack unwinding and not by a normal end
        // of scope.
        KS_UNITTEST_ASSERT(false);
    } catch (const nubraunittesting::TestFailure&) {
    }
    // Without this check, a constructor that failed would leave the path empty and the next check
    // would pass without proving anything.
    EXPECT_FALSE(made.empty());
    EXPECT_FALSE(fs::exists(made));
    // A parent that is not there fails the check.
    EXPECT_THROW(ScopedScratchFolder((parent / "missing").string(), "x"), nubraunittesting::TestFailure);
    fs::remove_all(parent);
}
