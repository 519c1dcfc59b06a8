// The live stage's console commands: the status report with and without an
// active document, the argument words, the preferences they write and what
// they do to the active document, and timing a timeline without frames.
#include "LiveStage/LiveStageConsole.h"

#include <gtest/gtest.h>

#include "Preferences/KSPreferences.h"
#include "LiveStage/LiveStage.h"
#include "Stage/core/StageCoreLibrary.h"
#include "Stage/tests/LiveStageTestSupport.h"
#include "TestMovie/PlayerManager.h"
#include "Utility/ConfigurationFolders.h"
#include "revozodod/Console.h"
#include "revozodod/UTF.h"

namespace {

namespace revconsole = revozodod::console;

// Runs console command lines as a user would type them and checks three outcomes: the text
// printed, the preferences written and the calls made on the active document. This fake stands in
// for that document: it counts calls instead of acting on them, so a test can tell a command that
// touched the document from one that only wrote a preference. The fixture starts the console and
// clears its hooks around each test; a test then installs the hooks it needs before running a
// command.
struct FakeDocument : StageConsoleDocument {
    bool LiveStageEnabled() override { return enabled; }
    void SetLiveStageEnabled(bool on) override { enabled = on; }
    void ReleaseAllPlayers() override { ++releases; }
    void InvalidateViews() override { ++invalidations; }
    CStagePlayer* Player() override { return nullptr; }
    int FrameCount() override { return frames; }
    void SetActiveFrame(int) override { ++frameChanges; }
    void UpdateWindow() override {}
    void UpdateMainWindow() override {}
    // Off by default, while SetUp turns the preference on, so the two settings can be told apart
    // in a report.
    bool enabled = false;
    int releases = 0, invalidations = 0, frames = 0, frameChanges = 0;
};

class LiveStageConsole : public ::testing::Test {
protected:
    void SetUp() override
    {
        StartupConsole();
        // Without hooks there is no active document until a test sets one.
        StageConsole() = {};
        // The commands under test write these same keys, so each test starts from known values:
        // on, off, off.
        kestoprocore::KSPreferences::WriteProfileBool(u"ZuzorArod", u"EnableZuzorArod", true);
        kestoprocore::KSPreferences::WriteProfileBool(u"ZuzorArod", u"Enable Debugging", false);
        kestoprocore::KSPreferences::WriteProfileBool(u"ZuzorArod", u"Show Redraw Regions", false);
    }
    void TearDown() override
    {
        ShutdownConsole();
        // The hooks capture locals of the test body by reference, and those are gone by now;
        // clearing them keeps a later test from calling into them.
        StageConsole() = {};
    }
    // Returns what the command printed, as UTF-8. A line the registry does not accept fails the
    // test but does not stop it, and the failure names the line.
    std::string Run(const char* line)
    {
        revozodod::oUTF16StringStream out;
        EXPECT_TRUE(revconsole::CommandRegistry::ExecuteCommandLine(revozodod::utility::UTF8to16(line), out)) << line;
        return revozodod::utility::UTF16to8(out.str());
    }
    // A key that is missing reads as false, the same as one switched off.
    bool Pref(const char16_t* key) { return kestoprocore::KSPreferences::GetProfileBool(u"ZuzorArod", key, false); }
};

TEST_F(LiveStageConsole, TheStatusWithoutADocumentIsThreeLines)
{
    EXPECT_EQ(Run("zuzorarod.status"),
              "ZuzorArod is: ON\nZuzorArod debugging is:  OFF\nShow Redraw Regions is:  OFF\n");
    FakeDocument doc;
    // The first line still says ON, from the preference; the added fourth line says OFF, from the
    // document's own flag.
    StageConsole().activeDocument = [&] { return &doc; };
    EXPECT_EQ(Run("zuzorarod.status"), "ZuzorArod is: ON\nZuzorArod debugging is:  OFF\nShow Redraw Regions is:  "
                                       "OFF\nIn active document, ZuzorArod is:  OFF\n");
}

TEST_F(LiveStageConsole, ArgumentsAreWholeWordsOfEitherCase)
{
    struct Case {
        const char16_t* argument;
        bool now, off;
    };
    // The whole argument is compared: "off now" matches neither word, and "nowhere" shows that a
    // matching beginning is not enough.
    for (const Case& c : {Case{u"now", true, false}, Case{u"NOW", true, false}, Case{u"Now", true, false},
                          Case{u"off now", false, false}, Case{u"", false, false}, Case{u"OFF", false, true},
                          Case{u"nowhere", false, false}}) {
        EXPECT_EQ(StageArgumentIs(c.argument, u"now"), c.now);
        EXPECT_EQ(StageArgumentIs(c.argument, u"off"), c.off);
    }
}

TEST_F(LiveStageConsole, NowActsOnTheActiveDocumentAndTheRestOnThePreferences)
{
    FakeDocument doc;
    int everywhere = 0;
    StageConsole().activeDocument = [&] { return &doc; };
    // Counts the calls only; the value passed is not checked.
    StageConsole().enableInDocuments = [&](bool) { ++everywhere; };

    Run("zuzorarod.enable NOW");
    EXPECT_TRUE(doc.enabled);
    EXPECT_EQ(doc.invalidations, 1);
    EXPECT_EQ(everywhere, 0);
    // Disabling in the document also releases its players, which is the first of the releases
    // counted below.
    Run("zuzorarod.disable now");
    EXPECT_FALSE(doc.enabled);
    EXPECT_EQ(doc.releases, 1);
    EXPECT_TRUE(Pref(u"EnableZuzorArod")) << "the preference is untouched by now";
    Run("zuzorarod.disable");
    EXPECT_FALSE(Pref(u"EnableZuzorArod"));
    EXPECT_EQ(everywhere, 1);

    Run("zuzorarod.debug");
    EXPECT_TRUE(Pref(u"Enable Debugging"));
    EXPECT_EQ(doc.releases, 1) << "no reload without now";
    Run("zuzorarod.debug now");
    EXPECT_EQ(doc.releases, 2);
    Run("zuzorarod.debug off");
    EXPECT_FALSE(Pref(u"Enable Debugging"));
    // "off now" is neither "off" nor "now", so the preference is switched on and no player is
    // released: the count stays at 2.
    Run("zuzorarod.showredraw off now");
    EXPECT_TRUE(Pref(u"Show Redraw Regions")) << "neither word: enabled";
    EXPECT_EQ(doc.releases, 2);
    // Reload releases the players without needing "now".
    Run("zuzorarod.reload");
    EXPECT_EQ(doc.releases, 3);
    Run("zuzorarod.enable");
    EXPECT_TRUE(Pref(u"EnableZuzorArod"));
}

TEST_F(LiveStageConsole, TimingATimelineWithoutFramesReportsZeroAverages)
{
    FakeDocument doc;
    StageConsole().activeDocument = [&] { return &doc; };
    double clock = 0;
    // Every reading moves the clock on by half a second, so the reported times depend on how often
    // the command reads it. With no frames, the 500 ms total is one such step.
    StageConsole().now = [&] { return clock += 0.5; };
    EXPECT_EQ(Run("zuzorarod.timeplay"), "Average SetActiveFrame time 0.00 ms Average frame drawing time 0.00 over 0 "
                                         "frames and totalPlayTime 500.00 ms\n");
    doc.frames = 2;
    clock = 0;
    // Per frame: the change and the drawing take 0.5 s each.
    EXPECT_EQ(Run("zuzorarod.timeplay"), "Average SetActiveFrame time 500.00 ms Average frame drawing time 500.00 "
                                         "over 2 frames and totalPlayTime 3500.00 ms\n");
    EXPECT_EQ(doc.frameChanges, 2);
}

TEST_F(LiveStageConsole, DumpPrintsTheStageCoresTreeAndRunAndSuspendSwitchThePlayer)
{
    ASSERT_TRUE(WriteStageMovieMarker(SketchUtilities::GetConfigurationPath(true, SketchUtilities::kAppConfig).ToUtf8()));
    // The player is given pointers to the manager, view and document, so they are declared first
    // and outlive it.
    PlayerManager manager;
    livestagetest::TestView view;
    livestagetest::TestDocument document;
    CStagePlayer player(&view, &document, &manager);
    player.LoadStageMovie(&document);
    // The count passed with these is 1: the argument itself sits in the second slot, and the dump
    // shows it as id=7.
    QXAtom args[2] = {0, player.IntToAtom(7)};
    const QXAtom layer = player.CreateASObject("ZuzorArod.display.StageDisplayLayer", 1, args);
    player.AddChildToParentAt(layer, player.ViewRoot(&view), 0);

    // The base fake answers no player; these commands need a real one.
    struct WithPlayer : FakeDocument {
        CStagePlayer* player = nullptr;
        CStagePlayer* Player() override { return player; }
    } doc;
    doc.player = &player;
    StageConsole().activeDocument = [&] { return &doc; };
    const std::string dump = Run("zuzorarod.dump");
    EXPECT_NE(dump.find("ZuzorArod.StagePlayer\n"), std::string::npos) << dump;
    // Each level is indented by two more spaces, so this also proves that the layer hangs directly
    // under the sprite.
    EXPECT_NE(dump.find("  kesto.display.Sprite\n    ZuzorArod.display.StageDisplayLayer id=7\n"), std::string::npos)
        << dump;
    // The state is read from what the command itself prints, without a separate status command.
    EXPECT_NE(Run("zuzorarod.run").find("In active document, ZuzorArod is:  Running"), std::string::npos);
    EXPECT_NE(Run("zuzorarod.suspend").find("In active document, ZuzorArod is:  Suspended"), std::string::npos);
}

TEST_F(LiveStageConsole, TheTenCommandsComeAndGo)
{
    for (const char16_t* name : {u"zuzorarod.enable", u"zuzorarod.disable", u"zuzorarod.debug", u"zuzorarod.status",
                                 u"zuzorarod.showredraw", u"zuzorarod.dump", u"zuzorarod.reload", u"zuzorarod.run",
                                 u"zuzorarod.suspend", u"zuzorarod.timeplay"})
        EXPECT_TRUE(revconsole::CommandRegistry::IsRegistered(name));
    ShutdownConsole();
    EXPECT_FALSE(revconsole::CommandRegistry::IsRegistered(u"zuzorarod.status"));
    // TearDown shuts the console down again, so it is started once more to keep the calls paired.
    StartupConsole();
}

} // namespace
