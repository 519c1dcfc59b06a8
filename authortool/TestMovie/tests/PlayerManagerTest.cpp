// The player manager: the default library alone without descriptions, the
// look-ups and the pinned target, players made and deleted on a library
// loaded from a Players folder (entry and shut-down counted), a target that
// is not installed, a user's description before the application's, and a
// library file outside the Players folders.
#include "TestMovie/PlayerManager.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "AppFramework/SketchDoc.h"
#include "ObjectStore/tests/HeldDocument.h"
#include "Preferences/KSPreferences.h"
#include "TestMovie/tests/TestPlayers.h"
#include "Utility/ConfigurationFolders.h"
#include "Utility/MasterHandlers.h"
#include "Utility/TraceHost.h"

namespace {

namespace fs = std::filesystem;
using kestotest::AddTestPlayers;
using kestotest::TestPlayerHost;
using kestotest::RecordingAlerts;
using kestotest::RecordingTrace;

struct Counts {
    int entries, creates, deletes, shutdowns;
    const QXAFunctionTable* host;
};

fs::path Folder(SketchUtilities::ConfigPathType kind)
{
    const CString folder = SketchUtilities::GetConfigurationPath("$$$/private/IDS_CFGDIR_PLAYERS=Players", true, kind);
    return fs::path(folder.ToUtf8());
}

// The counting library copied into the user's Players folder and described
// there.
void InstallCountingPlayer(PlayerManager& manager, const std::string& id)
{
    const fs::path folder = Folder(SketchUtilities::kUserConfig);
    fs::copy_file(KESTO_COUNTING_PLAYER_MODULE, folder / "counting.so", fs::copy_options::overwrite_existing);
    std::ofstream(folder / (id + ".xml")) << "<players><player id=\"" << id << "\" name=\"Counting " << id
                                          << "\"><path platform=\"LINUX\">counting.so</path></player></players>";
    manager.ParsePlayerXML(CString::FromUtf8((folder / (id + ".xml")).string()));
}

Counts* CountsOf(const fs::path& module)
{
    void* loaded = dlopen(fs::canonical(module).c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (!loaded)
        return nullptr;
    auto counts = reinterpret_cast<Counts* (*)()>(dlsym(loaded, "CountingPlayer_Counts"));
    return counts ? counts() : nullptr;
}

TEST(PlayerManagerTest, WithoutDescriptionsOnlyTheDefaultLibraryIsThere)
{
    PlayerManager manager;
    ASSERT_EQ(manager.GetPlayerLibraries().size(), 1u);
    PlayerLibrary* standard = manager.GetPlayerLibraries().front();
    EXPECT_TRUE(standard->m_id.IsEmpty());
    EXPECT_TRUE(standard->m_name.IsEmpty());
    EXPECT_TRUE(standard->m_builtIn);
    EXPECT_NE(standard->m_path.Find(u"BrimletLib.so"), -1);
    EXPECT_EQ(manager.GetPlayerLibraryByID(nullptr), standard);
    HeldDocument held = MakeHeldDocument();
    held->EnsurePublishProfile();
    EXPECT_EQ(manager.GetCurrentPlayerLibrary(held.get()), standard);
    held->WritePublishProfileString(u"Vector", u"External Player", CString(u"Elsewhere"));
    EXPECT_EQ(manager.GetCurrentPlayerLibrary(held.get()), nullptr);
    EXPECT_FALSE(manager.TargetNeedsCustomPlayer(held.get()));
    CString name;
    manager.GetExternalPlayerName(held.get(), name);
    EXPECT_EQ(name, CString(u"Elsewhere")) << "a target that is not installed is named by its id";
}

TEST(PlayerManagerTest, TheLookUpsThePinnedTargetAndTheFeatures)
{
    PlayerManager manager;
    ASSERT_TRUE(AddTestPlayers("a10", R"(<player id="a10" name="Player A" version="10"><path builtin="true"/>
        <feature name="veldspar" supported="false"/><stagesize width="9000" height="-5"/></player>
        <player id="device-android-1" name="Droid 1"><path platform="LINUX">d1.so</path></player>
        <player id="b11" name="Player B" version="11"><path builtin="true"/></player>
        <player id="device-android-2" name="Droid 2"><path platform="LINUX">d2.so</path></player>)",
                               &manager));
    // Built-in ones first, in load order; then the others.
    std::vector<std::string> order;
    for (PlayerLibrary* library : manager.GetPlayerLibraries())
        order.push_back(library->m_id.ToUtf8());
    EXPECT_EQ(order, (std::vector<std::string>{"", "a10", "b11", "device-android-1", "device-android-2"}));
    EXPECT_EQ(manager.GetPlayerLibraryByName(CString(u"Player B"))->m_id, CString(u"b11"));
    EXPECT_EQ(manager.GetBuiltInPlayerLibraryByVersion(11)->m_id, CString(u"b11"));
    EXPECT_EQ(manager.GetBuiltInPlayerLibraryByVersion(12), nullptr);
    EXPECT_EQ(manager.GetMostRecentPlayerLibrary(nullptr)->m_id, CString(u"b11")) << "never one after the built-ins";
    const CString android(u"android");
    EXPECT_EQ(manager.GetMostRecentPlayerLibrary(&android)->m_id, CString(u"device-android-2"));

    PlayerLibrary* a = manager.GetPlayerLibraryByID(CString(u"a10"));
    EXPECT_EQ(a->m_stageWidth, 8192);
    EXPECT_EQ(a->m_stageHeight, 0);

    HeldDocument first = MakeHeldDocument(), second = MakeHeldDocument();
    first->EnsurePublishProfile();
    second->EnsurePublishProfile();
    first->WritePublishProfileString(u"Vector", u"External Player", CString(u"a10"));
    second->WritePublishProfileString(u"Vector", u"External Player", CString(u"b11"));
    EXPECT_FALSE(manager.IsStageSizeFixed(first.get())) << "8192 by 0 is no fixed size";
    EXPECT_FALSE(manager.IsFeatureSupported(first.get(), CString(u"veldspar"), true)) << "listed as not supported";
    EXPECT_TRUE(manager.IsFeatureSupported(first.get(), CString(u"unlisted"), true));
    EXPECT_TRUE(manager.IsCustomPlayerBuiltInPlayer(first.get()));
    manager.SetTargetExternalPlayer(first.get());
    CString id;
    manager.GetExternalPlayerID(second.get(), id);
    EXPECT_EQ(id, CString(u"a10")) << "the pinned target";
    manager.ClearTargetExternalPlayer();
    manager.GetExternalPlayerID(second.get(), id);
    EXPECT_EQ(id, CString(u"b11"));
    kestoprocore::KSPreferences::WriteProfileString(u"VectorDefault", u"External Player", CString(u"b11"));
    manager.GetExternalPlayerID(nullptr, id);
    EXPECT_EQ(id, CString(u"b11")) << "without a document: the user's default";
    kestoprocore::KSPreferences::WriteProfileString(u"VectorDefault", u"External Player", CString());
}

TEST(PlayerManagerTest, TwoPlayersCallTheEntryOnceAndTheLastDeleteShutsTheLibraryDown)
{
    PlayerManager manager;
    RecordingTrace trace;
    InstallCountingPlayer(manager, "Counting1");
    ASSERT_TRUE(manager.GetPlayerLibraryByID(CString(u"Counting1")));
    const CString id(u"Counting1");
    TestPlayerHost one, two, three;
    QXP* a = manager.CreateNewPlayer(&id, &one);
    QXP* b = manager.CreateNewPlayer(&id, &two);
    ASSERT_TRUE(a && b);
    Counts* counts = CountsOf(Folder(SketchUtilities::kUserConfig) / "counting.so");
    ASSERT_TRUE(counts);
    EXPECT_EQ(counts->entries, 1);
    EXPECT_EQ(counts->creates, 2);
    EXPECT_EQ(counts->host, &manager.GetHostFunctions());
    EXPECT_EQ(a->instance, &one);
    EXPECT_EQ(one.GetPlayerLibrary(), manager.GetPlayerLibraryByID(id));
    EXPECT_NE(trace.output.find(u"Player library loaded: "), std::u16string::npos) << "the load is in the Output panel";
    manager.DeletePlayer(a);
    EXPECT_EQ(counts->shutdowns, 0);
    manager.DeletePlayer(b);
    EXPECT_EQ(counts->deletes, 2);
    EXPECT_EQ(counts->shutdowns, 1);
    EXPECT_FALSE(manager.GetPlayerLibraryByID(id)->m_initialized);
    QXP* c = manager.CreateNewPlayer(&id, &three);
    ASSERT_TRUE(c);
    EXPECT_EQ(counts->entries, 2) << "initialised again";
    manager.DeletePlayer(c);
    EXPECT_EQ(manager.GetPlayerLibraryByID(id)->m_playerCount, 0);
}

// A library linked into the program: its entry, counted here.
struct LinkedCounts {
    int entries = 0, creates = 0, deletes = 0;
} g_linked;
std::int32_t LinkedCreate(QXP*)
{
    ++g_linked.creates;
    return 0;
}
void LinkedDelete(QXP*)
{
    ++g_linked.deletes;
}
std::int32_t LinkedEntry(const QXAFunctionTable*, QXPFunctionTable* table)
{
    ++g_linked.entries;
    table->entries[kQXP_CreatePlayer] = QXSlotOf(&LinkedCreate);
    table->entries[kQXP_DeletePlayer] = QXSlotOf(&LinkedDelete);
    return 0;
}

TEST(PlayerManagerTest, ALinkedLibraryPlaysByItsIdWithoutAFileAndStaysOutOfTheTargets)
{
    PlayerManager manager;
    g_linked = {};
    const CString id(u"Linked");
    PlayerLibrary* library = manager.AddLinkedPlayerLibrary(id, CString(u"Linked Player"), &LinkedEntry);
    ASSERT_TRUE(library);
    EXPECT_EQ(manager.AddLinkedPlayerLibrary(id, CString(u"Another"), &LinkedEntry), library);
    EXPECT_FALSE(manager.AddLinkedPlayerLibrary(CString(), CString(u"No id"), &LinkedEntry));
    EXPECT_TRUE(library->IsLinked());
    EXPECT_TRUE(library->PlayerDLLExists(false));
    EXPECT_EQ(manager.GetPlayerLibraryByID(id), nullptr) << "not a publish target";
    for (PlayerLibrary* each : manager.GetPlayerLibraries())
        EXPECT_NE(each, library);

    TestPlayerHost one, two;
    QXP* a = manager.CreateNewPlayer(&id, &one);
    QXP* b = manager.CreateNewPlayer(&id, &two);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(g_linked.entries, 1);
    EXPECT_EQ(g_linked.creates, 2);
    EXPECT_EQ(one.GetPlayerLibrary(), library);
    manager.DeletePlayer(a);
    manager.DeletePlayer(b);
    EXPECT_EQ(g_linked.deletes, 2);
    EXPECT_FALSE(library->m_initialized);
}

TEST(PlayerManagerTest, ATargetThatIsNotInstalledIsNamedThenTheDefaultLibraryPlays)
{
    PlayerManager manager;
    RecordingAlerts alerts;
    TestPlayerHost host;
    const CString id(u"KestoPlayer99");
    QXP* player = manager.CreateNewPlayer(&id, &host);
    ASSERT_EQ(alerts.texts.size(), 1u);
    EXPECT_NE(alerts.texts[0].find(u"\"KestoPlayer99\" is not installed"), std::u16string::npos);
    ASSERT_TRUE(player) << "the frame player is this program's default library";
    EXPECT_TRUE(host.GetPlayerLibrary()->m_id.IsEmpty());
    manager.DeletePlayer(player);
    const CString empty;
    alerts.texts.clear();
    player = manager.CreateNewPlayer(&empty, &host);
    ASSERT_TRUE(player);
    EXPECT_TRUE(alerts.texts.empty());
    manager.DeletePlayer(player);
}

TEST(PlayerManagerTest, AUsersDescriptionComesBeforeTheApplicationsOfTheSameId)
{
    const char* root = std::getenv("KESTO_TEST_ROOT");
    ASSERT_TRUE(root);
    const fs::path app = fs::path(root) / "app";
    setenv("KESTO_APP_DIR", app.c_str(), 1);
    const fs::path appPlayers = Folder(SketchUtilities::kAppConfig);
    const fs::path userPlayers = Folder(SketchUtilities::kUserConfig);
    std::ofstream(appPlayers / "shipped.xml") << R"(<players><player id="Same" name="Shipped"><path builtin="true"/></player>
        <player id="OnlyShipped" name="Only Shipped"><path builtin="true"/></player><player id="ignored" name="Text">
        <path builtin="true"/></player></players>)";
    std::ofstream(appPlayers / "shipped.txt") << R"(<players><player id="Txt" name="Txt"><path builtin="true"/></player></players>)";
    std::ofstream(userPlayers / "mine.xml") << R"(<players><player id="Same" name="Mine"><path builtin="true"/></player></players>)";
    {
        PlayerManager manager;
        ASSERT_TRUE(manager.GetPlayerLibraryByID(CString(u"Same")));
        EXPECT_EQ(manager.GetPlayerLibraryByID(CString(u"Same"))->m_name, CString(u"Mine"));
        EXPECT_TRUE(manager.GetPlayerLibraryByID(CString(u"OnlyShipped")));
        EXPECT_FALSE(manager.GetPlayerLibraryByID(CString(u"Txt"))) << "only \".xml\" files are read";
    }
    unsetenv("KESTO_APP_DIR");
}

TEST(PlayerManagerTest, ALibraryFileOutsideThePlayersFoldersIsNotLoaded)
{
    PlayerManager manager;
    RecordingAlerts alerts;
    const char* root = std::getenv("KESTO_TEST_ROOT");
    ASSERT_TRUE(root);
    const fs::path outside = fs::path(root) / "outside.so";
    fs::copy_file(KESTO_COUNTING_PLAYER_MODULE, outside, fs::copy_options::overwrite_existing);
    // Named by its full path, and by a path that climbs out of the user's
    // Players folder to it.
    const std::string climbing = fs::relative(outside, Folder(SketchUtilities::kUserConfig)).string();
    ASSERT_EQ(climbing.rfind("..", 0), 0u);
    ASSERT_TRUE(AddTestPlayers("Outside", "<player id=\"Outside\" name=\"Outside\"><path platform=\"LINUX\">" +
                                              outside.string() + "</path></player><player id=\"Climbing\" " +
                                              "name=\"Climbing\"><path platform=\"LINUX\">" + climbing + "</path>" +
                                              "</player>",
                               &manager));
    TestPlayerHost host;
    for (const char16_t* id : {u"Outside", u"Climbing"}) {
        const CString target(id);
        alerts.texts.clear();
        QXP* player = manager.GetPlayerLibraryByID(target)->CreateNewPlayer(&host);
        EXPECT_EQ(player, nullptr);
        ASSERT_EQ(alerts.texts.size(), 1u);
        EXPECT_NE(alerts.texts[0].find(u"outside the Players folders"), std::u16string::npos);
    }
    EXPECT_EQ(CountsOf(outside), nullptr) << "never loaded";
}

} // namespace
