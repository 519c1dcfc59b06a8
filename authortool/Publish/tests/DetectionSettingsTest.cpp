// The player versions a page can check for: the versions file, the text a
// profile keeps a list in, and the page names the detection settings give.
#include <gtest/gtest.h>

#include "Publish/DetectionSettings.h"
#include "Publish/tests/HtmlTestSupport.h"
#include "Utility/ConfigurationFolders.h"
#include "testing/FreshProcess.h"

namespace {

using namespace htmltests;

// The store of the versions table is made once per process, with the
// detection folder of its first use, and reads the table once: the cases
// that read it run in a process of their own, as a first use.

std::string Version(const char* key, const char* revisions)
{
    // The key is the bare text of the element and ends at a newline, so the revision tags in
    // `revisions` follow it as child elements. It is passed as text, not as a number, so that a
    // case can write it with blanks around it.
    return std::string("<version>") + key + "\n" + revisions + "</version>\n";
}

// Gives the four revision tags with plain decimal numbers. Cases that need a tag left out, or one
// the reader does not keep, write their tags by hand instead.
std::string Revisions(int player, int major, int minor, int internal)
{
    return "<player_revision>" + std::to_string(player) + "</player_revision><major_revision>" +
           std::to_string(major) + "</major_revision><minor_revision>" + std::to_string(minor) +
           "</minor_revision><internal_revision>" + std::to_string(internal) + "</internal_revision>";
}

// Writes the versions file of the local-data configuration.
void WriteVersions(const std::string& versions)
{
    // Each call replaces the whole file, and the folder is made when it is missing. An empty
    // `versions` still gives well-formed XML: a root element without entries.
    WriteFile(fs::path(CDetectionAssets::LocalDetectionFolder().ToUtf8()) / "PlayerVersions.xml",
              "<?xml version=\"1.0\"?>\n<kesto_player_info>\n" + versions + "</kesto_player_info>\n");
}

// Key and player revision are separate fields, and an expected entry has to spell out both. The
// two are equal throughout these cases, because the player number is also what an entry is keyed
// by when it comes from a profile string.
CVersionInfo Info(int key, int player, int major, int minor, int internal)
{
    CVersionInfo info(key);
    info.playerRevision = player;
    info.majorRevision = major;
    info.minorRevision = minor;
    info.internalRevision = internal;
    return info;
}

TEST(DetectionSettings, TheVersionsFileGivesOneEntryPerVersionInFileOrder)
{
    // The failed first load must not count as the one read of the table: the second load, in the
    // same process and after the file is written, has to succeed.
    kestotest::InAFreshProcess([] {
        CVersionInfoList list;
        EXPECT_FALSE(CDetectionAssets::GetSingleton().LoadVersionInfoListFromDisk(&list)) << "no file yet";
        // The blanks around 7 are trimmed, and its missing minor and internal revisions become 0.
        // The repeated key 10 stays an entry of its own and the element named other is passed
        // over, so four entries come out, in file order.
        WriteVersions(Version("10", Revisions(10, 2, 152, 0).c_str()) +
                      // No player revision: the key is it; an update version is not kept.
                      Version(" 7 ", "<major_revision>0</major_revision><update_version>5</update_version>") +
                      Version("9", Revisions(9, 0, 124, 0).c_str()) +
                      Version("10", Revisions(10, 0, 1, 0).c_str()) + "<other>3</other>\n");
        ASSERT_TRUE(CDetectionAssets::GetSingleton().LoadVersionInfoListFromDisk(&list));
        const std::vector<CVersionInfo> expected = {Info(10, 10, 2, 152, 0), Info(7, 7, 0, 0, 0), Info(9, 9, 0, 124, 0),
                                                    Info(10, 10, 0, 1, 0)};
        EXPECT_EQ(list.entries, expected);
        // Two entries carry key 10, and the look-up stops at the earlier one: 2.152 is returned
        // and 0.1 is never reached.
        EXPECT_EQ(list.GetVersionInfo(10), Info(10, 10, 2, 152, 0)) << "the first of a key";
        EXPECT_EQ(list.GetVersionInfo(8), CVersionInfo()) << "all zeros, the key too";

        // The table read stays for the run; another folder is read on its own.
        WriteVersions("");
        // The file on disk is an empty table by now, yet the new list gets the four entries of the
        // first read. A change to the file therefore shows only in the next process.
        CVersionInfoList again;
        again.InitializeFromDisk();
        EXPECT_EQ(again.entries, expected);
        const fs::path elsewhere = Scratch() / "other" / "PlayerVersions.xml";
        // A version without a single revision tag is still an entry: the key 11 serves as the
        // player revision and the other three numbers are 0.
        WriteFile(elsewhere, "<kesto_player_info><version>11</version></kesto_player_info>");
        auto other = CDetectionAssets::GetSingleton().CreatePlayerVersionFromDisk(
            CString::FromUtf8(elsewhere.parent_path().string() + "/"));
        ASSERT_TRUE(other);
        EXPECT_EQ(other->entries, std::vector<CVersionInfo>{Info(11, 11, 0, 0, 0)});
        // The same path now ends inside an open element. The result has to be no list at all, not
        // a list of what was read up to the break.
        WriteFile(elsewhere, "<kesto_player_info><version>");
        EXPECT_FALSE(CDetectionAssets::GetSingleton().CreateVersionInfoListFromDisk(
            CString::FromUtf8(elsewhere.parent_path().string() + "/")))
            << "no XML, no list";
    });
}

TEST(DetectionSettings, AProfileStringGoesBothWaysOverTheTable)
{
    kestotest::InAFreshProcess([] {
        WriteVersions(Version("10", Revisions(10, 2, 152, 0).c_str()) + Version("9", Revisions(9, 0, 124, 0).c_str()));
        CVersionInfoList list;
        list.InitializeFromDisk();
        // An entry is written as four numbers parted by commas and closed by a semicolon, the last
        // one too. The order is that of the list.
        EXPECT_EQ(list.GenerateProfileString(), CString(u"10,2,152,0;9,0,124,0;"));
        CVersionInfoList read;
        // Both versions are in the table, so each updates its entry where it stands and the
        // table's order survives. Versions the table lacks would go to the front instead and
        // change the order.
        read.InitializeFromProfileString(u"10,2,152,0;9,0,124,0;");
        EXPECT_EQ(read.entries, list.entries);
        EXPECT_EQ(CVersionInfoList().GenerateProfileString(), CString());
        CVersionInfoList unchanged = list;
        // An empty string must not clear a list that is already filled.
        unchanged.InitializeFromProfileString(u"");
        EXPECT_EQ(unchanged.entries, list.entries);
    });
}

TEST(DetectionSettings, StoredChoicesUpdateTheTableAndOthersGoInFront)
{
    kestotest::InAFreshProcess([] {
        WriteVersions(Version("10", Revisions(10, 2, 152, 0).c_str()));
        struct Case {
            const char16_t* text;
            std::vector<CVersionInfo> entries;
        };
        // The table holds only 10 with 2.152. A known version overwrites its entry in place, and
        // an unknown one goes to the front, so 8 followed by 7 ends as 7, 8, 10. An entry whose
        // last three numbers are all 0 is dropped, as 12 is. The empty piece between two
        // semicolons is skipped. Text that is no number reads as 0 and missing numbers are 0, so
        // "x,2" becomes key 0 with major revision 2, which is enough to keep it.
        const Case cases[] = {
            {u"10,2,200,7;", {Info(10, 10, 2, 200, 7)}},
            {u"11,1,0,0;", {Info(11, 11, 1, 0, 0), Info(10, 10, 2, 152, 0)}},
            {u"12,0,0,0;", {Info(10, 10, 2, 152, 0)}},
            {u"8,0,1,0;;7,0,2,0;", {Info(7, 7, 0, 2, 0), Info(8, 8, 0, 1, 0), Info(10, 10, 2, 152, 0)}},
            {u"x,2;", {Info(0, 0, 2, 0, 0), Info(10, 10, 2, 152, 0)}},
        };
        // The cases share one process and so one table. The first case changes entry 10 in its own
        // list only; if that change reached the shared table, the later cases would no longer find
        // 2.152 there.
        for (const Case& c : cases) {
            SCOPED_TRACE(CString(c.text).ToUtf8());
            CVersionInfoList list;
            list.InitializeFromProfileString(c.text);
            EXPECT_EQ(list.entries, c.entries);
        }
    });
}

TEST(DetectionSettings, WithoutAVersionsFileOnlyTheProfilesEntriesStayInReverseOrder)
{
    kestotest::InAFreshProcess([] {
        CVersionInfoList list;
        // With no table every version is unknown and goes to the front: 10 first, then 9 before
        // it. The 12 has zeros after the player number and is dropped here as well.
        list.InitializeFromProfileString(u"10,2,152,0;9,0,124,0;12,0,0,0;");
        EXPECT_EQ(list.entries, (std::vector<CVersionInfo>{Info(9, 9, 0, 124, 0), Info(10, 10, 2, 152, 0)}));
        CDetectionSettings settings;
        // Without a table there is no latest version to pick. The list stays empty, and asking for
        // the chosen entry gives the all-zero one instead of failing.
        settings.InitializeToLatestVersions();
        EXPECT_TRUE(settings.versions.entries.empty());
        EXPECT_EQ(settings.GetVersionInfo(), CVersionInfo());
    });
}

TEST(DetectionSettings, PageNamesFollowTheDocumentsName)
{
    struct Case {
        const char16_t* document;
        const char16_t* page;
        const char16_t* content;
        const char16_t* alternate;
    };
    // Only the endings .ksa and .xks in small letters are taken off before the page endings are
    // added. An ending in capitals, or a name without one, is kept whole as the base.
    const Case cases[] = {
        {u"movie.ksa", u"movie.html", u"movie_content.html", u"movie_alternate.html"},
        {u"movie.xks", u"movie.html", u"movie_content.html", u"movie_alternate.html"},
        {u"movie.KSA", u"movie.KSA.html", u"movie.KSA_content.html", u"movie.KSA_alternate.html"},
        {u"Untitled-1", u"Untitled-1.html", u"Untitled-1_content.html", u"Untitled-1_alternate.html"},
    };
    for (const Case& c : cases) {
        CDetectionSettings settings;
        settings.SetDefaultFilenameBase(c.document);
        EXPECT_EQ(settings.detectionFilename, CString(c.page));
        EXPECT_EQ(settings.contentFilename, CString(c.content));
        EXPECT_EQ(settings.alternateFilename, CString(c.alternate));
    }
    // A page name of its own stays; the others still follow.
    CDetectionSettings settings;
    settings.SetDefaultFilenameBase(u"movie.ksa");
    // This name equals the one already derived from the document, so the flag stays on and the
    // page name would still follow a new document name.
    settings.SetDetectionFilename(u"movie.html");
    EXPECT_TRUE(settings.detectionFilenameIsDefault) << "the same name changes nothing";
    settings.SetDetectionFilename(u"index.html");
    EXPECT_FALSE(settings.detectionFilenameIsDefault);
    // The flag is off by now, so the new base leaves index.html alone. The content name was never
    // set by hand and moves from movie_content.html to other_content.html.
    settings.SetDefaultFilenameBase(u"other.ksa");
    EXPECT_EQ(settings.detectionFilename, CString(u"index.html"));
    EXPECT_EQ(settings.contentFilename, CString(u"other_content.html"));
    // The copy has to carry the flag along with the name. With the name alone, the next new base
    // would overwrite index.html in the copy.
    CDetectionSettings copy = settings;
    EXPECT_EQ(copy.detectionFilename, CString(u"index.html"));
    EXPECT_FALSE(copy.detectionFilenameIsDefault);
}

TEST(DetectionSettings, SetVersionsUpdatesTheEntryOfTheVersionOrAddsOne)
{
    // This case runs in the test process itself. The file has to be written before the settings
    // first ask for the table, because the table is read once per process.
    WriteVersions(Version("10", Revisions(10, 2, 152, 0).c_str()) + Version("9", Revisions(9, 0, 124, 0).c_str()));
    CDetectionSettings settings;
    settings.InitializeToLatestVersions();
    // Version 10 is both the first entry of the file and its highest key.
    EXPECT_EQ(settings.GetVersion(), 10);
    // The version given is the chosen one and has an entry, so that entry is changed where it
    // stands and nothing is added.
    settings.SetVersions(10, 3, 183, 0);
    EXPECT_EQ(settings.GetVersionInfo(), Info(10, 10, 3, 183, 0));
    settings.SetVersion(11);
    EXPECT_EQ(settings.GetVersionInfo(), CVersionInfo()) << "setting the version leaves the list";
    // A version without an entry is added at the end of the list, unlike a profile string, which
    // puts unknown versions in front.
    settings.SetVersions(11, 1, 0, 0);
    EXPECT_EQ(settings.versions.entries.back(), Info(11, 11, 1, 0, 0));
    // Version 0: by player and major revision, else keyed by the player.
    settings.SetVersion(0);
    // With version 0 chosen there is no key to go by. Player 9 with major revision 0 matches the
    // entry 9,0,124,0, which becomes 9,0,200,1 and keeps its key.
    settings.SetVersions(9, 0, 200, 1);
    EXPECT_EQ(settings.versions.GetVersionInfo(9), Info(9, 9, 0, 200, 1));
    // No entry has player 8, so a new one goes to the end with the player number as its key. The
    // list then holds 10, 9, 11 and 8, the four entries counted below.
    settings.SetVersions(8, 0, 1, 0);
    EXPECT_EQ(settings.versions.entries.back(), Info(8, 8, 0, 1, 0));
    EXPECT_EQ(settings.versions.entries.size(), 4u);
}

TEST(DetectionSettings, TheShippedVersionsFileReachesTheLocalDataFolder)
{
    kestotest::InAFreshProcess([] {
        const fs::path shipped = Scratch() / "app" / "Common" / "First Run" / "Detection" / "PlayerVersions.xml";
        // The application folder is named before the file exists in it, so the first call finds
        // its source missing. The variable is set in the child process and does not reach the
        // other cases.
        setenv("KESTO_APP_DIR", (Scratch() / "app").c_str(), 1);
        EXPECT_FALSE(CDetectionAssets::InstallShippedVersionsFile(false)) << "nothing shipped";
        WriteFile(shipped, "<kesto_player_info>" + Version("10", Revisions(10, 2, 152, 0).c_str()) + "</kesto_player_info>");
        EXPECT_TRUE(CDetectionAssets::InstallShippedVersionsFile(false));
        EXPECT_FALSE(CDetectionAssets::InstallShippedVersionsFile(false)) << "one is there";
        EXPECT_TRUE(CDetectionAssets::InstallShippedVersionsFile(true)) << "a new first-run copy replaces it";
        CVersionInfoList list;
        // Reading the table through the normal path shows that the copy landed where the table is
        // looked for. It has to be the first read in this process, or an older table would be
        // returned.
        list.InitializeFromDisk();
        EXPECT_EQ(list.entries, std::vector<CVersionInfo>{Info(10, 10, 2, 152, 0)});
        unsetenv("KESTO_APP_DIR");
    });
}

}  // namespace
