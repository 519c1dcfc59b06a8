/*
 * Checks the configuration folders, the file operations and the language helpers against real
 * files. The fixture gives each of its tests an empty folder of its own and points the program's
 * home root there, so expected paths are written relative to that folder. Tests lay out files with
 * Write, call the functions with full paths from P and look at the results on disk. Environment,
 * interface locale, alert handler and path provider are shared by the process, so they are set
 * back after use.
 */
#include "Utility/ConfigurationFolders.h"
#include "Utility/FileOperations.h"
#include "Utility/Language.h"
#include "Utility/MasterHandlers.h"
#include "Utility/PathUtilities.h"

#include "mivrel/File.h"
#include "revozodod/FileSupport.h"
#include "revozodod/Streams.h"

#include "TestText.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

// The folder is named after the running test, so tests don't see each other's files.
class ConfigFixture : public ::testing::Test {
protected:
    fs::path root;
    void SetUp() override
    {
        const char* testRoot = std::getenv("KESTO_TEST_ROOT");
        root = fs::path(testRoot ? testRoot : "/tmp/kesto-util-tests") /
               ::testing::UnitTest::GetInstance()->current_test_info()->name();
        // Clears what an earlier run left behind; several tests check that a file or folder
        // doesn't exist yet.
        fs::remove_all(root);
        fs::create_directories(root);
        setenv("KESTO_HOME_ROOT", root.c_str(), 1);
        // The expected application folders lie in "app" below the home root, which a KESTO_APP_DIR
        // from the outside could change.
        unsetenv("KESTO_APP_DIR");
        // This locale is the "fr_FR" part of the expected paths.
        LangPicker::GetInstance().SetUILocale(CString(u"fr_FR"));
    }
    void TearDown() override
    {
        unsetenv("KESTO_HOME_ROOT");
        LangPicker::GetInstance().SetUILocale(CString());
    }
    CString P(const std::string& rel) const { return CString::FromUtf8((root / rel).string()); }
    void Write(const std::string& rel, const std::string& text) const
    {
        // Makes the parent folders first, since opening an output file doesn't create them.
        fs::create_directories((root / rel).parent_path());
        std::ofstream(root / rel, std::ios::binary) << text;
    }
};

TEST_F(ConfigFixture, FoldersOfEachKind)
{
    using namespace SketchUtilities;
    const struct {
        ConfigPathType kind;
        const char* rel;
    } cases[] = {
        {kAppConfig, "app/Common/Configuration/"},
        {kUserConfig, ".config/KestoPro/fr_FR/Configuration/"},
        {kFirstRunConfig, "app/Common/First Run/"},
        {kLocalData, ".local/share/KestoPro/fr_FR/Configuration/"},
        {kLocAppConfig, "app/fr_FR/Configuration/"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rel);
        // The first argument decides whether the folder is made: false only answers the path, true
        // creates it with its parents.
        CString path = GetConfigurationPath(false, c.kind, true);
        EXPECT_EQ(path, P(c.rel));
        EXPECT_FALSE(fs::exists(root / c.rel));
        GetConfigurationPath(true, c.kind, false);
        EXPECT_TRUE(fs::is_directory(root / c.rel));
    }
    // The subfolder's name is the text after "=" in the key string.
    EXPECT_EQ(GetConfigurationPath("$$$/private/IDS_CFGDIR_PLAYERS=Players", true, kUserConfig, true),
              P(".config/KestoPro/fr_FR/Configuration/Players/"));
    EXPECT_TRUE(fs::is_directory(root / ".config/KestoPro/fr_FR/Configuration/Players"));
    // The ".." parts are dropped, so "../../../etc" becomes "etc" inside the configuration folder.
    // A null name below gives the folder itself.
    EXPECT_EQ(GetConfigurationPath("$$$/IDS_EVIL=../../../etc", false, kUserConfig, true),
              P(".config/KestoPro/fr_FR/Configuration/etc/"));
    EXPECT_EQ(GetConfigurationPath(static_cast<const char*>(nullptr), false, kAppConfig, true),
              P("app/Common/Configuration/"));
}

TEST_F(ConfigFixture, ResolveConfigPathTable)
{
    using namespace SketchUtilities;
    // A "$(...)" prefix picks the folder and the base is ignored; ".." can't climb above that
    // folder, so four of them before "etc/passwd" still end inside it. A plain relative path
    // starts at the folder of the base file: "../lib" from "/docs/sub/a.ksa" gives "/docs/lib".
    const struct {
        const char16_t* path;
        const char16_t* base;
        std::string expected;  // relative to the root unless absolute
    } cases[] = {
        {u"$(UserConfig)/Classes", u"/docs/a.ksa", ".config/KestoPro/fr_FR/Configuration/Classes"},
        {u"$(AppConfig)/A/../B/", u"", "app/Common/Configuration/B/"},
        {u"$(LocalData)/../../../../etc/passwd", u"", ".local/share/KestoPro/fr_FR/Configuration/etc/passwd"},
        {u"$(LocAppConfig)", u"", "app/fr_FR/Configuration/"},
        {u"/abs/path", u"/docs/a.ksa", "/abs/path"},
        {u"classes", u"/docs/a.ksa", "/docs/classes"},
        {u"../lib", u"/docs/sub/a.ksa", "/docs/lib"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(U8(c.path));
        // An expected path with a leading slash is taken as it stands; the others are put below
        // the test's root.
        CString want = c.expected[0] == '/' ? CString::FromUtf8(c.expected) : P(c.expected);
        EXPECT_EQ(ResolveConfigPath(c.path, c.base), want);
    }
    SetPlyxSDKPathProvider([] { return CString(u"/opt/sdk/"); });
    EXPECT_EQ(ResolveConfigPath(u"$(PlyxSDK)/frameworks", u""), u"/opt/sdk/frameworks");
    // The provider is shared by the process, so it is removed again.
    SetPlyxSDKPathProvider(nullptr);
}

TEST_F(ConfigFixture, FileListLaterRootWins)
{
    // Alpha exists under two roots, to show which one wins. The extension matches in any letter
    // case, so Gamma.JSKS is listed, while notes.txt and the file inside Sub are not.
    Write("app/fr_FR/Configuration/Commands/Alpha.jsks", "1");
    Write("app/Common/Configuration/Commands/Beta.jsks", "2");
    Write("app/Common/Configuration/Commands/Alpha.jsks", "3");
    Write(".local/share/KestoPro/fr_FR/Configuration/Commands/Gamma.JSKS", "4");
    Write(".local/share/KestoPro/fr_FR/Configuration/Commands/notes.txt", "5");
    Write(".local/share/KestoPro/fr_FR/Configuration/Commands/Sub/x.jsks", "6");
    ConfigurationFileList list(CString(u"Commands"), false, false, CString());
    ASSERT_EQ(list.GetFolders().size(), 3u);
    std::vector<CString> titles;
    list.ReadFiles(CString(u"jsks"), titles);
    std::vector<CString> expected{CString(u"Alpha"), CString(u"Beta"), CString(u"Gamma")};
    EXPECT_EQ(titles, expected);
    // The full path comes without its extension, and from the later root, Common. The title must
    // match in letter case.
    EXPECT_EQ(list.GetFullPathOfConfigFile(CString(u"Alpha")), P("app/Common/Configuration/Commands/Alpha"));
    EXPECT_EQ(list.GetFullPathOfConfigFile(CString(u"alpha")), u"");
    // DoesFileExist searches the other way round: it answers the file under the first root, fr_FR.
    // A refused or failed search empties the path, so the old value can't be taken for a result.
    CString path = u"stale";
    EXPECT_TRUE(list.DoesFileExist(CString(u"Alpha.jsks"), path));
    EXPECT_EQ(path, P("app/fr_FR/Configuration/Commands/Alpha.jsks"));
    EXPECT_FALSE(list.DoesFileExist(CString(u"../Commands/Alpha.jsks"), path));
    EXPECT_EQ(path, u"");
    // Forgets the titles that were read but not the roots, so ReadFolders still finds Sub.
    list.RemoveAll();
    EXPECT_EQ(list.GetFullPathOfConfigFile(CString(u"Beta")), u"");
    std::vector<CString> all, byName;
    list.ReadFolders(all, byName);
    ASSERT_EQ(byName.size(), 1u);
    EXPECT_EQ(byName[0], P(".local/share/KestoPro/fr_FR/Configuration/Commands/Sub"));
}

TEST_F(ConfigFixture, NamesXml)
{
    Write("t/names.xml", "<names><n source=\"a.ksa\" target=\"Banner\"/><n source=\"a.ksa\" target=\"Later\"/>"
                         "<n source=\"b\"/></names>");
    CLocFileNameReader reader(P("t"));
    // Of two entries with the same source the later one counts. A name with no entry, in another
    // letter case or without a target comes back unchanged.
    EXPECT_EQ(reader.Translate(CString(u"a.ksa")), u"Later");
    EXPECT_EQ(reader.Translate(CString(u"A.ksa")), u"A.ksa");
    EXPECT_EQ(reader.Translate(CString(u"b")), u"b");

    std::map<CString, CString> names{{CString(u"keep"), CString(u"me")}};
    SketchUtilities::ParseLocalizedNameXML(names, P("missing"), CString(u"source"), CString(u"target"));
    // A missing file leaves the map as it was, while a malformed one empties it, even of the entry
    // read before the error.
    EXPECT_EQ(names.size(), 1u);
    Write("bad/names.xml", "<names><n source=\"x\" target=\"y\"/>");
    SketchUtilities::ParseLocalizedNameXML(names, P("bad"), CString(u"source"), CString(u"target"));
    EXPECT_TRUE(names.empty());
}

TEST_F(ConfigFixture, NamesXmlIsReadWithinItsLimits)
{
    // Over a megabyte: not a list of names, nothing is read.
    Write("huge/names.xml", "<names><n source=\"a\" target=\"A\"/><!--" + std::string(1u << 20, 'x') + "--></names>");
    std::map<CString, CString> names{{CString(u"keep"), CString(u"me")}};
    SketchUtilities::ParseLocalizedNameXML(names, P("huge"), CString(u"source"), CString(u"target"));
    EXPECT_TRUE(names.empty());

    // Names longer than a file name are skipped; past 4096 names the
    // rest are left out, while a name already read can still change.
    std::string many = "<names><n source=\"" + std::string(256, 'l') + "\" target=\"Long\"/>"
                       "<n source=\"s\" target=\"" + std::string(256, 't') + "\"/>";
    for (int i = 0; i < 5000; ++i)
        many += "<n source=\"f" + std::to_string(i) + "\" target=\"F\"/>";
    many += "<n source=\"f0\" target=\"First\"/></names>";
    Write("many/names.xml", many);
    SketchUtilities::ParseLocalizedNameXML(names, P("many"), CString(u"source"), CString(u"target"));
    // The names f0 to f4095 fill the 4096 places and f4096 is the first left out. The last entry
    // repeats f0, which is already in the map, so its text still changes to "First".
    EXPECT_EQ(names.size(), 4096u);
    EXPECT_EQ(names.count(CString(std::u16string(256, u'l'))), 0u);
    EXPECT_EQ(names.count(CString(u"s")), 0u);
    EXPECT_EQ(names[CString(u"f0")], u"First");
    EXPECT_EQ(names.count(CString(u"f4095")), 1u);
    EXPECT_EQ(names.count(CString(u"f4096")), 0u);
}

TEST_F(ConfigFixture, TemporaryNames)
{
    CString a = SketchUtilities::GetTemporaryFilename(CString(u"swf"));
    // GetBaseFileName changes its argument in place, so it works on a copy and the full path stays
    // usable.
    CString base = a;
    GetBaseFileName(base);
    EXPECT_EQ(base.Left(3), u"TMP");
    // "TMP", sixteen characters and ".swf" make 23.
    EXPECT_EQ(base.GetLength(), 3 + 16 + 4);
    EXPECT_TRUE(SketchUtilities::IsTemporaryFilename(a));
    EXPECT_FALSE(SketchUtilities::FileExists(a));
    // The prefix isn't enough; a name in another folder doesn't count as temporary.
    EXPECT_FALSE(SketchUtilities::IsTemporaryFilename(P("elsewhere/TMP1234")));
    // An extension with path parts must not lead out of the temporary folder.
    CString evil = SketchUtilities::GetTemporaryFilename(CString(u"/../../x"));
    EXPECT_EQ(evil.Find(u".."), -1);
    EXPECT_TRUE(SketchUtilities::IsTemporaryFilename(evil));
}

TEST_F(ConfigFixture, FirstRunCopyFollowsTheMarker)
{
    Write("app/Common/First Run/firstrun.marker", "v1");
    Write("app/Common/First Run/Commands/Hello.jsks", "hi");
    EXPECT_TRUE(SketchUtilities::CopyFirstRunConfiguration());
    EXPECT_TRUE(fs::exists(root / ".config/KestoPro/fr_FR/Configuration/Commands/Hello.jsks"));
    // The marker still says "v1", so nothing is copied again. New marker text, "v2", brings the
    // copy back.
    EXPECT_FALSE(SketchUtilities::CopyFirstRunConfiguration());
    Write("app/Common/First Run/firstrun.marker", "v2");
    EXPECT_TRUE(SketchUtilities::CopyFirstRunConfiguration());
}

TEST_F(ConfigFixture, FileOperations)
{
    using namespace SketchUtilities;
    Write("f/a.txt", "alpha");
    EXPECT_TRUE(FileExists(P("f/a.txt")));
    EXPECT_TRUE(FileExists(P("f/../f/./a.txt")));
    EXPECT_TRUE(FileExists(P("f")));
    EXPECT_FALSE(FileExists(CString()));
    EXPECT_TRUE(IsFolder(P("f")));
    EXPECT_FALSE(IsFolder(P("f/a.txt")));

    revozodod::oUTF16StringStream log;
    EXPECT_TRUE(CopyFile(P("f/a.txt"), P("f/b.txt"), &log));
    // The log gets one line for each copy, naming the target.
    EXPECT_EQ(log.str(), u"[copy]" + P("f/b.txt").Str() + u"\n");
    EXPECT_FALSE(CopyFile(P("f/missing.txt"), P("f/b.txt")));
    // The failed copy from a missing source has left the earlier target in place.
    EXPECT_TRUE(FileExists(P("f/b.txt")));
    Write("tree/x/y.txt", "y");
    EXPECT_TRUE(CopyFile(P("tree"), P("tree2")));
    EXPECT_TRUE(FileExists(P("tree2/x/y.txt")));

    // A move doesn't overwrite an existing target.
    EXPECT_FALSE(MoveFile(P("f/a.txt"), P("f/b.txt")));
    EXPECT_TRUE(MoveFile(P("f/a.txt"), P("f/c.txt")));

    // A read-only file counts as locked. It is deleted only when the second argument is true.
    chmod((root / "f/c.txt").c_str(), 0444);
    EXPECT_TRUE(IsFileLocked(P("f/c.txt")));
    EXPECT_FALSE(FileDelete(P("f/c.txt"), false));
    EXPECT_TRUE(FileExists(P("f/c.txt")));
    EXPECT_TRUE(FileDelete(P("f/c.txt"), true));
    EXPECT_FALSE(FileExists(P("f/c.txt")));
    EXPECT_FALSE(FileDelete(CString(), true));

    CFileStatus status;
    EXPECT_TRUE(GetFileStatus(P("f/b.txt"), status));
    // b.txt is the copy of "alpha", five bytes.
    EXPECT_EQ(status.m_size, 5u);
    EXPECT_FALSE(GetFileStatus(P("f/none"), status));

    // A missing file is never newer, and an existing one is newer than a missing one.
    EXPECT_FALSE(IsFileNewer(P("f/none").GetString(), P("f/b.txt").GetString()));
    EXPECT_TRUE(IsFileNewer(P("f/b.txt").GetString(), P("f/none").GetString()));

    EXPECT_TRUE(IsPathWriteable(P("f")));
    fs::create_symlink(root / "f/b.txt", root / "f/link");
    EXPECT_EQ(ResolveShortcut(P("f/link")), P("f/b.txt"));
    EXPECT_EQ(ResolveShortcut(P("f/b.txt")), P("f/b.txt"));

    // Starting from 1 shows that the successful call really writes 0 for a file without a type.
    unsigned type = 1, creator = 1;
    EXPECT_FALSE(GetFileTypeAndCreator(P("f/none"), type, creator));
    EXPECT_TRUE(GetFileTypeAndCreator(P("f/b.txt"), type, creator));
    EXPECT_EQ(type, 0u);
    // Checked only where the type can be stored and read back, as a file system may not keep it.
    if (SetFileTypeAndCreator(P("f/b.txt"), kKsaFileType, kKsaFileCreator) &&
        GetFileTypeAndCreator(P("f/b.txt"), type, creator) && type != 0) {
        EXPECT_EQ(type, kKsaFileType);
        EXPECT_TRUE(IsKsaFile(P("f/b.txt")));
    }
    EXPECT_TRUE(IsKsaFile(CString(u"/x/Movie.KSA")));
    // Only the file's own extension counts, not that of a folder on the way.
    EXPECT_FALSE(IsKsaFile(CString(u"/x.ksa/movie")));

    EXPECT_TRUE(DeleteDeep(P("f")));
    EXPECT_FALSE(FileExists(P("f")));
    EXPECT_FALSE(DeleteDeep(P("f")));
}

TEST_F(ConfigFixture, DocumentListing)
{
    Write("d/b.KSA", "");
    Write("d/a.ksa", "");
    Write("d/c.txt", "");
    Write("d/sub/x.ksa", "");
    // Makes "z.ksa" a folder, which is listed by its own name; "sub" has no such extension, and
    // the file inside it isn't found.
    Write("d/z.ksa/keep", "");
    revozodod::filesupport::Dir dir(P("d").Str());
    std::vector<CString> out;
    // Folders first (only "z.ksa" has the extension), then files.
    EXPECT_EQ(SketchUtilities::ReadDocumentListFromDisk(dir, true, true, out, CString(u".ksa"), -1), 3);
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[0], P("d/z.ksa"));
    // Compared as a set, because the order of the files among themselves isn't fixed.
    std::set<CString> files(out.begin() + 1, out.end());
    EXPECT_EQ(files, (std::set<CString>{P("d/a.ksa"), P("d/b.KSA")}));
    out.clear();
    EXPECT_EQ(SketchUtilities::ReadDocumentListFromDisk(dir, true, false, out, CString(), 2), 2);
    out.clear();
    revozodod::filesupport::Dir missing(P("none").Str());
    EXPECT_EQ(SketchUtilities::ReadDocumentListFromDisk(missing, true, true, out, CString(), -1), 0);
}

TEST_F(ConfigFixture, CopyDeepRefusesItsOwnInside)
{
    class Alerts : public kestoprocore::alerts::AlertHandler {
    public:
        int shown = 0;

    protected:
        // Counts the alert and answers 1, so no dialog is needed.
        int ShowAlert(const std::u16string&, const std::u16string&, unsigned) override { return ++shown, 1; }
    } alerts;
    auto* previous = kestoprocore::alerts::InstallMasterAlertHandler(&alerts);
    Write("src/a/b.txt", "x");
    // The target lies inside the source, so the copy would meet its own output. It is refused with
    // one alert.
    EXPECT_FALSE(SketchUtilities::CopyDeep(P("src"), P("src/a/inner"), 0, 0, 0, 0, 0));
    EXPECT_EQ(alerts.shown, 1);
    EXPECT_TRUE(SketchUtilities::CopyDeep(P("src"), P("dst"), 0, 0, 0, 0, 0));
    EXPECT_TRUE(fs::exists(root / "dst/a/b.txt"));
    EXPECT_FALSE(SketchUtilities::CopyDeep(P("nothing"), P("dst2"), 0, 0, 0, 0, 0));
    // The handler is a local object, so the previous one must be back before the test ends.
    kestoprocore::alerts::InstallMasterAlertHandler(previous);
}

TEST(GetBOMSize, Table)
{
    const unsigned char utf8[] = {0xEF, 0xBB, 0xBF, 'a'}, utf16[] = {0xFF, 0xFE}, none[] = {'a', 'b', 'c'};
    EXPECT_EQ(SketchUtilities::GetBOMSize(utf8, 4), 3);
    // Two bytes of a three-byte mark aren't a mark; the size is checked before the bytes.
    EXPECT_EQ(SketchUtilities::GetBOMSize(utf8, 2), 0);
    EXPECT_EQ(SketchUtilities::GetBOMSize(utf16, 2), 2);
    EXPECT_EQ(SketchUtilities::GetBOMSize(utf16, 1), 0);
    EXPECT_EQ(SketchUtilities::GetBOMSize(none, 3), 0);
    EXPECT_EQ(SketchUtilities::GetBOMSize(nullptr, 3), 0);
}

TEST(Language, PickerAndIds)
{
    auto& picker = LangPicker::GetInstance();
    picker.SetLocale(CString(u"ja_JP"));
    EXPECT_EQ(picker.first, u"ja_JP");
    EXPECT_EQ(UTFMap::GetSystemLanguage(1), 1);  // "English" by default
    unsigned short text[] = {0x0041, 0x3042};
    UTFMap::SwapUTF16Bytes(text, 2);
    // Each unit is swapped in place: 0x3042 becomes 0x4230.
    EXPECT_EQ(text[0], 0x4100);
    EXPECT_EQ(text[1], 0x4230);
    // The lead byte 0x82 is in the upper half and the trail byte 0xA0 in the lower. A character
    // the code page lacks gives 0, as with 1252 below.
    EXPECT_EQ(UTFMap::WideWordToMBWord(932, 0x3042, false), 0x82A0);
    EXPECT_EQ(UTFMap::WideWordToMBWord(1252, 'A', false), 'A');
    EXPECT_EQ(UTFMap::WideWordToMBWord(1252, 0x3042, false), 0);
    EXPECT_EQ(UTFMap::GetLanguageEnum(128), 2);
    EXPECT_EQ(UTFMap::GetLanguageEnum(0), 1);
}

}  // namespace
