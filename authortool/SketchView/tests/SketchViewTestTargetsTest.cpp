// The Test and Debug commands with the remembered target, and the launcher
// calls of the Vaylo, device and remote targets: what runs in the own
// window (the runner), which script text reaches the script host under
// which name, and what the document remembers.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "Preferences/tests/UsageEventRecorder.h"
#include "SketchView/PublishDriver.h"
#include "AppFramework/SketchDoc.h"
#include "Utility/tests/ScriptCommandRunners.h"
#include "SketchView/tests/SketchViewFixture.h"
#include "Debugger/tests/DebuggerStandIns.h"
#include "Debugger/vrex/VrexDebugManager.h"
#include "orrin/Commands.h"
#include "ObjectStore/PersistentData.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicSymbol.h"
#include "ObjectStore/tests/RecordingStagePlayer.h"
#include "Publish/HtmlTemplates.h"
#include "TestMovie/PlayerManager.h"
#include "JsksDoc/JsksDoc.h"
#include "Utility/ConfigurationFolders.h"
#include "Utility/MasterHandlers.h"
#include "Utility/URI.h"
#include "Utility/HarrowbyIdler.h"
#include "orrin/AppBase.h"

namespace {

namespace fs = std::filesystem;
using namespace sketchviewtest;

// One call to the script host, kept as UTF-8 so the tests can compare it with plain string
// literals.
struct Script {
    std::string text, name;
};

// A saved document in a scratch folder, shown in a view, with a recording
// own-window runner and script host; the target player is `playerId` (a
// Vaylo library of that id with the script object `object` is installed).
struct Targets {
    // With a null `playerId` no library is installed and the document keeps its own player, so
    // `object` and `version` then have no effect.
    explicit Targets(const char16_t* playerId = nullptr, const char16_t* object = u"KSVayloDesktopExt",
                     const char16_t* version = u"3.7", const char* folderName = "targets")
    {
        // The process id keeps test programs that run at the same time out of each other's
        // folders. Within one process the folder name has to do that: two fixtures alive together
        // need different names, because the first to end removes its folder.
        folder = fs::temp_directory_path() / ("kesto-" + std::string(folderName) + "-" + std::to_string(::getpid()));
        fs::create_directories(folder);
        // Only the path is set; this constructor writes no movie.ksa. Tests that find a movie.swf
        // in the folder therefore know that the command under test wrote it.
        d.doc.SetPathName(CString::FromUtf8((folder / "movie.ksa").string()).GetString(), false);
        d.doc.SetTitle(u"movie.ksa");
        d.doc.AddProfile(CString(u"Default"));
        d.scene.SetLabel(u"Scene 1");
        view.SetPage(&d.scene);
        // The runner stands in for the own window and returns true, so the command sees a
        // successful run. It tells a scene from the whole movie by whether a page is passed. It is
        // set on the class, not on one view, and captures `this`, so it must be taken out before
        // the fixture goes.
        CSketchView::SetTestMovieRunner([this](CSketchView*, CDocumentPage* scene, signed char abort, signed char) {
            runs.push_back(scene ? "scene" : "movie");
            aborts.push_back(abort != 0);
            return true;
        });
        // The runner that was in place is kept and put back by the destructor, so nested fixtures
        // must end in reverse order. Returning true tells the caller that the script ran.
        previousText = scripttest::SetTextRunner([this](const CString& text, const CString& name, CString*, bool) {
            scripts.push_back({text.ToUtf8(), name.ToUtf8()});
            return true;
        });
        if (playerId) {
            PlayerManager* players = PlayerManager::Instance();
            players->GetPlayerLibraries();
            // The player manager is shared by all tests of the process, and a library already
            // there under the id is used as it stands. A test that needs another object or version
            // must bring an id of its own: asking for "CorvaneVaylo_3.7" with a different version
            // would still give the one installed first.
            if (!players->GetPlayerLibraryByID(CString(playerId))) {
                auto library = std::make_unique<PlayerLibrary>(players);
                library->m_id = playerId;
                library->m_name = CString(u"Vaylo ") + playerId;
                library->m_publishObject2ID = object;
                library->m_publishObject2Version = version;
                // No launcher is put at this path. The test of the missing launcher relies on
                // that, and the one that needs a launcher file sets the path anew.
                library->m_path = u"Launchers/missing-launcher";
                players->AddPlayerLibrary(std::move(library));
            }
            // These are EXPECT checks because the ASSERT macros of gtest return from the function,
            // which a constructor does not allow.
            EXPECT_TRUE(d.doc.SetPlayerVersionID(CString(playerId)));
            EXPECT_EQ(d.doc.GetPlayerVersionID(), CString(playerId));
        }
    }
    // Both runners point into this object, so they are replaced before its vectors are destroyed.
    // Removing the folder uses the overload with an error code, since an exception must not leave
    // a destructor.
    ~Targets()
    {
        CSketchView::SetTestMovieRunner(nullptr);
        scripttest::SetTextRunner(previousText);
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
    // A key the document does not hold reads as an empty string, which is how the tests check that
    // nothing was remembered.
    std::string Remembered(const char16_t* key) { return view.GetStringDataFromDocument(key).ToUtf8(); }
    // Puts the value straight into the document, as if an earlier command had left it there. It
    // also gives the document persistent data where it had none, which matters to the test of the
    // extension folder.
    void Remember(const char16_t* key, const char16_t* value)
    {
        d.doc.AddPersistentDataItem(new CStringPersistentData(key, value));
    }
    // Goes through the program's own conversion, so expected texts match whatever characters the
    // temporary folder has in its path. The file does not have to exist.
    std::string URI(const char* name)
    {
        CString uri;
        SketchUtilities::ConvertFilepathToURI(CString::FromUtf8((folder / name).string()), uri);
        return uri.ToUtf8();
    }

    // The debugger's service and host, made first and gone last.
    vrextest::DebuggerStandIns debugger;
    fs::path folder;
    StageDocument d;
    // Declared after the document it shows, so that it is destroyed first.
    TestSketchView view;
    std::vector<std::string> runs;
    // Grows in step with `runs`, one entry a run, but a test that clears `runs` leaves this one
    // alone and can then compare the flags of several runs at once.
    std::vector<bool> aborts;
    std::vector<Script> scripts;
    scripttest::TextRunner previousText;
};

// The expected `runs` after exactly one run of the whole movie.
const std::vector<std::string> kMovie{"movie"};

using vrextest::Alerts;

// Views whose documents the debugger's compiler does not look at: a
// session starts whatever the movie holds.
class ViewsWithoutCompiler : public VrexViewServices {
public:
    // The class overrides nothing but the destructor, so the defaults of the base class answer the
    // debugger. The services that were set before come back when it ends.
    ViewsWithoutCompiler() : m_previous(CVrexDebugManager::SetViewServices(this)) {}
    ~ViewsWithoutCompiler() override { CVrexDebugManager::SetViewServices(m_previous); }

private:
    VrexViewServices* m_previous;
};

} // namespace

TEST(SketchViewTestTargets, ANewVayloDocumentTestsOnTheDesktopLauncherAndAMobileOneOnTheMobileLauncher)
{
    {
        Targets t(u"CorvaneVaylo_3.7");
        EXPECT_TRUE(t.view.OnControlTestMovie());
        ASSERT_EQ(t.scripts.size(), 1u);
        // For a launcher test the movie comes first, then the document, the version of the library
        // and the kind of launcher. The device and publish calls put the document first, so the
        // two orders must not be mixed up.
        EXPECT_EQ(t.scripts[0].text, "KSVayloDesktopExt.TestMovie(\"" + t.URI("movie.swf") + "\", \"" +
                                         t.URI("movie.ksa") + "\", \"3.7\", \"desktop\");");
        EXPECT_EQ(t.scripts[0].name, "Vaylo_TestMovie.jsks");
        EXPECT_TRUE(t.runs.empty()) << "a Vaylo target never plays in the own window";
        EXPECT_FALSE(CVrexDebugManager::Instance()->IsInUse()) << "a plain test starts no session";
        // The debug manager is shared by the whole process, so a target left behind would point to
        // a view that is gone once this fixture ends.
        EXPECT_EQ(CVrexDebugManager::Instance()->GetVayloTarget(), nullptr) << "the target is forgotten after the run";
        EXPECT_TRUE(t.debugger.calls.empty());
        EXPECT_EQ(t.Remembered(u"TestMovieChecked"), "") << "the plain command remembers nothing";
    }
    {
        // The mobile document has its own script object, and the last argument changes from
        // "desktop" to "mobileDevice".
        Targets t(u"android_3.7", u"KSVayloAndroidExt");
        EXPECT_TRUE(t.view.OnControlTestMovie());
        ASSERT_EQ(t.scripts.size(), 1u);
        EXPECT_NE(t.scripts[0].text.find("KSVayloAndroidExt.TestMovie("), std::string::npos);
        EXPECT_NE(t.scripts[0].text.find(", \"mobileDevice\");"), std::string::npos) << t.scripts[0].text;
    }
}

TEST(SketchViewTestTargets, OnDeviceOnADesktopDocumentTestsTheDesktopLauncherButDebugsOnTheDevice)
{
    Targets t(u"CorvaneVaylo_3.7");
    t.Remember(u"TestMovieChecked", u"OnDevice");
    t.Remember(u"DebugMovieChecked", u"OnDevice");
    t.view.OnControlTestMovie();
    // The plain test command does more than choose another launcher here: it also replaces the
    // remembered OnDevice with the desktop launcher. The debug command below keeps to the device.
    EXPECT_EQ(t.Remembered(u"TestMovieChecked"), "VDLDesktop");
    t.view.OnControlDebugMovie();
    ASSERT_EQ(t.scripts.size(), 2u);
    EXPECT_NE(t.scripts[0].text.find(".TestMovie("), std::string::npos);
    EXPECT_NE(t.scripts[0].text.find("\"desktop\""), std::string::npos);
    // The device call takes the document first.
    EXPECT_EQ(t.scripts[1].text, "KSVayloDesktopExt.DebugOnDevice(\"" + t.URI("movie.ksa") + "\", \"" +
                                     t.URI("movie.swf") + "\", \"3.7\");");
    EXPECT_EQ(t.scripts[1].name, "Vaylo_DebugOnDevice.jsks");
    EXPECT_TRUE(CVrexDebugManager::Instance()->IsInUse()) << "the device debug marks the debugger in use";
}

TEST(SketchViewTestTargets, TheTargetCommandsRunThenRemember)
{
    // `command` is called on a fresh view, `key` and `value` are what the document must remember
    // afterwards, `method` is the text that must follow the object name in the call, and `script`
    // is the name the call runs under.
    struct Case {
        bool (CSketchView::*command)();
        const char16_t* key;
        const char* value;
        const char* method;
        const char* script;
    };
    const Case cases[] = {
        {&CSketchView::OnControlTestMovieVDLDesktop, u"TestMovieChecked", "VDLDesktop", ".TestMovie(",
         "Vaylo_TestMovie.jsks"},
        {&CSketchView::OnControlTestMovieVDLMobile, u"TestMovieChecked", "VDLMobile", ".TestMovie(",
         "Vaylo_TestMovie.jsks"},
        {&CSketchView::OnControlTestMovieOniOSSimulator, u"TestMovieChecked", "OniOSSimulator",
         ".TestOniOSSimulator(", "Vaylo_TestOniOSSimulator.jsks"},
        {&CSketchView::OnControlTestMovieOnDevice, u"TestMovieChecked", "OnDevice", ".TestOnDevice(",
         "Vaylo_TestOnDevice.jsks"},
        {&CSketchView::OnControlDebugMovieVDLDesktop, u"DebugMovieChecked", "VDLDesktop", ".DebugMovie(",
         "Vaylo_DebugMovie.jsks"},
        {&CSketchView::OnControlDebugMovieVDLMobile, u"DebugMovieChecked", "VDLMobile", ".DebugMovie(",
         "Vaylo_DebugMovie.jsks"},
        {&CSketchView::OnControlDebugMovieOniOSSimulator, u"DebugMovieChecked", "OniOSSimulator",
         ".DebugOniOSSimulator(", "Vaylo_DebugOniOSSimulator.jsks"},
        {&CSketchView::OnControlDebugMovieOnDevice, u"DebugMovieChecked", "OnDevice", ".DebugOnDevice(",
         "Vaylo_DebugOnDevice.jsks"},
    };
    for (const Case& c : cases) {
        // A new fixture for each case, so neither a remembered target nor a recorded script of the
        // case before can satisfy the checks.
        Targets t(u"YKX_3.7", u"KSVayloDesktopExt", u"3.7");
        kestotest::UsageEventRecorder usage;
        (t.view.*c.command)();
        EXPECT_EQ(t.Remembered(c.key), c.value);
        // Made into a string first, because comparing two `const char16_t*` with == would compare
        // addresses and not the characters.
        const bool debugging = std::u16string(c.key) == u"DebugMovieChecked";
        // A debug command reports one usage event, a test command none.
        EXPECT_EQ(usage.Names(), debugging ? std::vector<std::string>{"Debug Session Started"} : std::vector<std::string>{})
            << c.value;
        ASSERT_EQ(t.scripts.size(), 1u) << c.value;
        // `rfind` with position 0 looks at the start of the text alone, so a result of 0 means
        // that the text begins with the object and the method. The same check is used further
        // down.
        EXPECT_EQ(t.scripts[0].text.rfind(std::string("KSVayloDesktopExt") + c.method, 0), 0u) << t.scripts[0].text;
        EXPECT_EQ(t.scripts[0].name, c.script);
    }
}

TEST(SketchViewTestTargets, TheOwnWindowTargetsRunTheRunnerAndBrowserWithoutAPageStaysRemembered)
{
    Targets t;
    t.Remember(u"TestMovieChecked", u"Browser");
    // Browser is remembered but the document publishes no page for one. The command therefore
    // falls back to the own window and leaves the remembered value as it is.
    EXPECT_FALSE(t.view.IsPublishingForBrowser());
    EXPECT_TRUE(t.view.OnControlTestMovie());
    EXPECT_EQ(t.runs, kMovie);
    EXPECT_EQ(t.Remembered(u"TestMovieChecked"), "Browser");
    EXPECT_TRUE(t.scripts.empty());

    t.runs.clear();
    EXPECT_TRUE(t.view.OnControlDebugMovieKesto());
    EXPECT_EQ(t.runs, kMovie);
    // Test Movie plays a movie with compile errors; Debug Movie without a
    // debug player refuses one, as a session would.
    EXPECT_EQ(t.aborts, (std::vector<bool>{false, true}));
    EXPECT_EQ(t.Remembered(u"DebugMovieChecked"), "KestoPro");
    // The own debug player is looked for where it belongs: not there, the
    // session does not start.
    const std::string player = CVrexDebugManager::Instance()->PlayerPath().ToUtf8();
    EXPECT_NE(player.find("/Debug/Kesto Player Debugger.app"), std::string::npos) << player;
    EXPECT_FALSE(CVrexDebugManager::Instance()->IsInUse());
    EXPECT_TRUE(t.debugger.calls.empty());

    // The command before left KestoPro as the debug target, so the general debug command must find
    // its way to the own window without being told.
    t.runs.clear();
    EXPECT_TRUE(t.view.OnControlDebugMovie()) << "the remembered own window";
    EXPECT_EQ(t.runs, kMovie);
}

TEST(SketchViewTestTargets, TestSceneThenTestMovieExportsTheWholeMovie)
{
    Targets t;
    EXPECT_TRUE(t.view.OnControlTestScene());
    EXPECT_TRUE(t.view.IsTestingScene());
    EXPECT_TRUE(t.view.OnControlTestMovie());
    // The scene test leaves the view marked as testing a scene. The movie test has to clear that
    // mark, or the second run would get the page again and `runs` would hold "scene" twice.
    EXPECT_FALSE(t.view.IsTestingScene());
    EXPECT_EQ(t.runs, (std::vector<std::string>{"scene", "movie"}));
}

TEST(SketchViewTestTargets, TestSceneOnAVayloTargetPassesTheScenesMovieAndThreeArguments)
{
    Targets t(u"CorvaneVaylo_3.7");
    EXPECT_TRUE(t.view.OnControlTestScene());
    ASSERT_EQ(t.scripts.size(), 1u);
    // The exported file is named after the document and the label of the scene: "movie" and "Scene
    // 1" give "movie_Scene 1.swf". The call ends after the version, without the launcher argument
    // that a test of the whole movie passes.
    EXPECT_EQ(t.scripts[0].text, "KSVayloDesktopExt.TestMovie(\"" + t.URI("movie_Scene 1.swf") + "\", \"" +
                                     t.URI("movie.ksa") + "\", \"3.7\");");
}

TEST(SketchViewTestTargets, CallTextsEscapeWhatWouldEndOrBreakTheirStrings)
{
    // Both the quotation mark and the backslash get a backslash before them: a"b\c becomes
    // "a\"b\\c" with its outer quotes.
    EXPECT_EQ(CSketchView::ScriptStringLiteral(CString(u"a\"b\\c")).ToUtf8(), "\"a\\\"b\\\\c\"");
    EXPECT_EQ(CSketchView::ScriptStringLiteral(CString(u"1\n2\r3\x01\x2028\x2029")).ToUtf8(),
              "\"1\\n2\\r3\\u0001\\u2028\\u2029\"");
    // An object name that is no script name runs nothing.
    for (const char16_t* object : {u"alert(1);x", u"", u"a b", u"1abc", u"a."})
        EXPECT_TRUE(CSketchView::ScriptCallText(CString(object), u".TestMovie(", {CString(u"x")}).IsEmpty())
            << CString(object).ToUtf8();
    // A dotted name passes, and so do a digit and an underscore after the first letter. Each
    // argument becomes a quoted literal of its own, joined by a comma and a space.
    EXPECT_EQ(CSketchView::ScriptCallText(CString(u"ks.Ext_2"), u".M(", {CString(u"a"), CString(u"b")}).ToUtf8(),
              "ks.Ext_2.M(\"a\", \"b\");");

    // A quotation mark in a path reaches the script in its URI; one in the
    // version text is escaped.
    Targets t(u"CorvaneVaylo_3.7q", u"KSVayloDesktopExt", u"3.7\"", "quote\"d");
    EXPECT_TRUE(t.view.OnControlTestMovieVDLDesktop());
    ASSERT_EQ(t.scripts.size(), 1u);
    EXPECT_EQ(t.scripts[0].text, "KSVayloDesktopExt.TestMovie(\"" + t.URI("movie.swf") + "\", \"" + t.URI("movie.ksa") +
                                     "\", \"3.7\\\"\", \"desktop\");");
    // %22 is the quotation mark in percent form, so the path needs no escape in the script
    // literal.
    EXPECT_NE(t.URI("movie.swf").find("quote%22d"), std::string::npos);
}

TEST(SketchViewTestTargets, AnObjectIdThatIsNoScriptNameRunsNothing)
{
    // The object name goes into the call as bare script text, not as a quoted literal, so it
    // cannot be escaped. A name that does not fit gives no call text at all, and the command
    // reports false.
    Targets t(u"CorvaneVaylo_bad", u"x);evil(", u"3.7");
    EXPECT_FALSE(t.view.OnControlTestMovie());
    EXPECT_TRUE(t.scripts.empty());
}

TEST(SketchViewTestTargets, TheExtensionFolderIsRecordedOnlyInADocumentWithPersistentData)
{
    {
        Targets t(u"CorvaneVaylo_3.7");
        ASSERT_EQ(t.d.doc.GetPersistentData(), nullptr);
        t.view.OnControlTestMovie();
        EXPECT_EQ(t.d.doc.GetPersistentData(), nullptr) << "no xve item made";
    }
    {
        Targets t(u"CorvaneVaylo_3.7");
        // An item of any name will do: what counts is that the document has persistent data before
        // the command runs.
        t.Remember(u"Other", u"x");
        t.view.OnControlTestMovie();
        EXPECT_FALSE(t.Remembered(u"xve.tmp.unzipped.folder").empty());
    }
}

TEST(SketchViewTestTargets, TheSimulatorNeedsRuntime34ComparedAsNumbers)
{
    struct Case {
        const char16_t* id;
        const char16_t* version;
        bool runs;
    };
    // Compared as text, "3.10" and "10.0" would both sort before "3.4", since '1' comes before '4'
    // and before '3'. Part by part, 10 is above 4 and 10 is above 3, so both must run. 3.4 itself
    // is the lowest version that runs, and 3.3 shows the refusal.
    for (const Case& c : {Case{u"YKX_310", u"3.10", true}, Case{u"YKX_100", u"10.0", true},
                          Case{u"YKX_34", u"3.4", true}, Case{u"YKX_33", u"3.3", false}}) {
        // Each version has its own id, because a library that is already installed keeps the
        // version it was made with.
        Targets t(c.id, u"KSVayloDesktopExt", c.version);
        t.Remember(u"TestMovieChecked", u"OniOSSimulator");
        t.view.OnControlTestMovie();
        EXPECT_EQ(t.scripts.size(), c.runs ? 1u : 0u) << CString(c.version).ToUtf8();
    }
}

TEST(SketchViewTestTargets, DeviceRefreshesUseTheDefaultObjectAndTheTitleOfAnUnsavedDocument)
{
    // No library is installed for this document, so the object names in the calls come from the
    // commands themselves: one for Android, another for iOS.
    Targets t;
    t.view.OnControlRefreshAndroidDevices();
    t.view.OnControlRefreshiOSDevices();
    ASSERT_EQ(t.scripts.size(), 2u);
    EXPECT_EQ(t.scripts[0].text.rfind("KSVayloAndroidExt.GetConnectedDevices(\"" + t.URI("movie.ksa") + "\"", 0), 0u)
        << t.scripts[0].text;
    EXPECT_EQ(t.scripts[1].text.rfind("KSVayloDesktopExt.GetConnectedDevices(", 0), 0u);
    // The refresh runs under the same script name as a test on the device.
    EXPECT_EQ(t.scripts[1].name, "Vaylo_TestOnDevice.jsks");
}

TEST(SketchViewTestTargets, DebugInTheMobileLauncherNeedsTheLauncherFile)
{
    // Neither object nor version is given, yet the document counts as one for KestoLite. This
    // target is started from a launcher file and not by a script call, so the missing file is what
    // stops it.
    Targets t(u"KestoLite_4", u"", u"");
    EXPECT_TRUE(t.view.IsPublishingForKestoLite());
    EXPECT_FALSE(t.view.OnControlDebugMovie()) << "the launcher is missing";
    EXPECT_TRUE(t.runs.empty());
    EXPECT_FALSE(CVrexDebugManager::Instance()->IsInUse());
    // The request is kept in the shared player manager. Left set after a failed start, it would
    // still be there for the next command.
    EXPECT_FALSE(PlayerManager::Instance()->GetMobileDebugRequested()) << "cleared again";
}

TEST(SketchViewTestTargets, BringingTheAskingApplicationForward)
{
    std::vector<std::u16string> sent;
    // The scripts and the idler outlive the test, so they are reset before it and again at its
    // end.
    CSketchView::ResetHarrowbyScripts();
    CHarrowbyIdler::Get().Reset();
    CHarrowbyIdler::Get().SetInitialized();
    // The runner writes into the local `sent`, so the one before it must be back in place before
    // this test returns.
    const harrowby::ScriptRunner previous =
        harrowby::SetScriptRunner([&sent](const std::u16string& script, const std::u16string&) { sent.push_back(script); });
    // Declared before the application, which is given its address, so that it is destroyed after
    // it.
    orrin::app::HeadlessFront front;
    orrin::app::AppBase app;
    app.SetUIFront(&front);

    // Together these two calls send no script and bring the own application forward once.
    CSketchView::HarrowbyBringToFront(CString());
    CSketchView::HarrowbyBringToFront(CString(u"kesto-13"));
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(front.GetBroughtToFrontCount(), 1);

    // The version asked for is not the one addressed: kestobuilder-4.0 goes in, and the script
    // checks for and sends to kestobuilder-4.5. It sends nothing unless that application is
    // running.
    CSketchView::HarrowbyBringToFront(CString(u"kestobuilder-4.0"));
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], u"\nif(KSLindqvar.isRunning(\"kestobuilder-4.5\")) {\n\tvar bt = new Harrowby;\n\tbt.target = "
                       u"'kestobuilder-4.5';\n\tbt.body = 'zb.bringToFront()';\n\tbt.send();\n}");
    // A name without special handling is passed on as it is, as an escaped string literal.
    CSketchView::HarrowbyBringToFront(CString(u"other\"app"));
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1], u"KSLindqvar.bringToFront(\"other\\\"app\");\n");
    harrowby::SetScriptRunner(previous);
    CHarrowbyIdler::Get().Reset();
    CSketchView::ResetHarrowbyScripts();
}

TEST(SketchViewTestTargets, DebugInTheMobileLauncherHandsTheDebuggerTheLaunchRecord)
{
    Targets t(u"KestoLite_5", u"", u"");
    // The launcher lies where the library names it, beside the application.
    const fs::path launcher = t.folder / "launcher";
    std::ofstream(launcher) << "x";
    // The library stores its path relative to the folder that holds the application. With that
    // folder at /a/b, a launcher at /tmp/x/launcher is stored as ../../tmp/x/launcher.
    const fs::path parent = SketchUtilities::GetBundleParentPath().ToUtf8();
    // The library is changed in place in the shared manager. No other test here uses this id, so
    // the changed path and name disturb none of them.
    PlayerLibrary* library = PlayerManager::Instance()->GetPlayerLibraryByID(CString(u"KestoLite_5"));
    ASSERT_TRUE(library);
    library->m_path = CString::FromUtf8(fs::relative(launcher, parent).string());
    library->m_name = u"Lite 5";
    // Without these services the empty movie would be refused for having no ActionScript, as the
    // remote session test shows.
    ViewsWithoutCompiler views;
    EXPECT_TRUE(t.view.OnControlDebugMovie());
    const std::vector<std::string>& calls = t.debugger.calls;
    ASSERT_FALSE(calls.empty());
    // The launcher path is expected as the two parts joined by a slash, with the relative steps
    // still in it. The name set above comes back as the publish target inside the settings text.
    EXPECT_EQ(calls.back(), "start(launch, " + (t.folder / "movie.swf").string() + ", , <bps></bps>, 18, debug, " +
                                SketchUtilities::GetBundleParentPath().ToUtf8() + "/" + library->m_path.ToUtf8() +
                                ", <?xml version=\"1.0\" encoding=\"UTF-16\" standalone=\"no\" ?> <mobileSettings> "
                                "<publishTarget>Lite 5</publishTarget> </mobileSettings>, , localLaunch, , , , , , , , , -1)");
    EXPECT_TRUE(CVrexDebugManager::Instance()->IsInUse());
}

TEST(SketchViewTestTargets, TheRemoteDebugSessionExportsTheMovieAndWaitsForAPlayer)
{
    Targets t;
    {
        // A movie without ActionScript is exported and cannot be debugged.
        Alerts alerts;
        // True although no session starts: the result does not tell whether the debugger was
        // reached, so the checks below look at its calls and its state.
        EXPECT_TRUE(t.view.DoBeginRemoteDebugSessionAS3());
        EXPECT_TRUE(fs::exists(t.folder / "movie.swf"));
        EXPECT_EQ(alerts.shown, (std::vector<std::string>{
                                    "You cannot debug this SWF because it does not contain ActionScript."}));
        EXPECT_TRUE(t.debugger.calls.empty());
        EXPECT_FALSE(CVrexDebugManager::Instance()->IsInUse());
        EXPECT_FALSE(CVrexDebugManager::Instance()->IsRemoteDebugSessionInProgress());
    }
    ViewsWithoutCompiler views;
    EXPECT_TRUE(t.view.DoBeginRemoteDebugSessionAS3());
    // A waiting session is given neither a movie nor a launcher: both places in the call are
    // empty, since the player comes to the debugger by itself.
    EXPECT_EQ(t.debugger.calls, (std::vector<std::string>{"start(wait, , , <bps></bps>, 18, debug)"}));
    EXPECT_TRUE(CVrexDebugManager::Instance()->IsRemoteDebugSessionInProgress());
    // Unlike after a plain test, the view stays the target while the session waits.
    EXPECT_EQ(CVrexDebugManager::Instance()->GetVayloTarget(), &t.view);
    EXPECT_TRUE(t.runs.empty()) << "no Test Movie window";

    // A movie folder that is gone and not reset: nothing starts.
    Targets gone(nullptr, u"", u"", "remote-gone");
    // The folder "no" is not created, so the export has nowhere to write.
    gone.d.doc.SetPathName(CString::FromUtf8((gone.folder / "no" / "movie.ksa").string()).GetString(), false);
    EXPECT_FALSE(gone.view.DoBeginRemoteDebugSessionAS3());
    EXPECT_TRUE(gone.debugger.calls.empty());
    EXPECT_FALSE(CVrexDebugManager::Instance()->IsInUse());
}

TEST(SketchViewTestTargets, TheLauncherCallsRunInTheViewsOwnScope)
{
    // Counts how often it is opened. The counter belongs to the test, because the scope itself is
    // handed over to the code that asked for it.
    struct Scope : JsksDoc {
        explicit Scope(int* opened) : opened(opened) {}
        bool OpenJsksDoc() override { return ++*opened > 0; }
        int* opened;
    };
    int made = 0, opened = 0;
    // A made-up address that is not followed. Starting from null would make the check below pass
    // even if the factory had not been called.
    CSketchDoc* boundTo = reinterpret_cast<CSketchDoc*>(1);
    // Reaches the counters through pointers, since a local class cannot use the variables of the
    // function around it. Each scope is made with `new` and left to the caller.
    struct Factory : JsksDocFactory {
        int* made;
        int* opened;
        CSketchDoc** boundTo;
        JsksDoc* GetJsksDoc(CSketchDoc* doc) override
        {
            ++*made;
            *boundTo = doc;
            return new Scope(opened);
        }
    };
    auto factory = std::make_unique<Factory>();
    // The pointers are filled in before the move, after which `factory` is empty.
    factory->made = &made;
    factory->opened = &opened;
    factory->boundTo = &boundTo;
    JsksDoc::SetJsksDocFactory(std::move(factory));
    {
        Targets t(u"CorvaneVaylo_3.7");
        t.view.OnControlTestMovie();
        // The second call must find the scope of the first: two scripts run, but one scope is made
        // and opened.
        t.view.OnControlTestMovie();
        EXPECT_EQ(t.scripts.size(), 2u);
        EXPECT_EQ(made, 1);
        EXPECT_EQ(opened, 1);
        EXPECT_EQ(boundTo, nullptr) << "bound to no document";
        EXPECT_TRUE(t.view.GetScriptScope());
    }
    // The factory points to variables of this test, so it is removed before they go. The view was
    // already destroyed with the block above.
    JsksDoc::SetJsksDocFactory(nullptr);
}

namespace {

// What a box said; every box is answered OK.
class TargetAlerts : public kestoprocore::alerts::AlertHandler {
public:
    TargetAlerts() : m_previous(kestoprocore::alerts::InstallMasterAlertHandler(this)) {}
    ~TargetAlerts() override { kestoprocore::alerts::InstallMasterAlertHandler(m_previous); }
    std::vector<std::string> texts;

protected:
    // Keeps the text alone; the title and the flags are not recorded.
    int ShowAlert(const std::u16string& text, const std::u16string&, unsigned) override
    {
        texts.push_back(CString(text).ToUtf8());
        return alertstyle::kAnswerOk;
    }

private:
    kestoprocore::alerts::AlertHandler* m_previous;
};

} // namespace

TEST(SketchViewTestTargets, AVayloTargetPackagesThePublishedMovieAndOthersAreNoVayloTarget)
{
    {
        Targets t(u"VayloPublishTarget", u"KSVayloDesktopExt", u"3.7", "vaylo-publish");
        CString name;
        EXPECT_TRUE(t.view.CanLaunchVayloSettings(name));
        // This is the name of the library, which the fixture builds from "Vaylo " and the id.
        EXPECT_EQ(name.ToUtf8(), "Vaylo VayloPublishTarget");
        EXPECT_TRUE(t.view.CanFileOperation(CSketchView::FileOperation::kVayloSettings));
        t.view.PublishVayloMovie(CString::FromUtf8((t.folder / "movie.ksa").string()),
                                 CString::FromUtf8((t.folder / "movie.swf").string()), CString(u"KSVayloDesktopExt"),
                                 CString(u"3.7"));
        ASSERT_EQ(t.scripts.size(), 1u);
        EXPECT_EQ(t.scripts[0].text, "KSVayloDesktopExt.Publish(\"" + t.URI("movie.ksa") + "\", \"" +
                                         t.URI("movie.swf") + "\", \"3.7\");");
        EXPECT_EQ(t.scripts[0].name, "Vaylo_Publish.jsks");
        EXPECT_EQ(t.URI("movie.ksa").rfind("file:///", 0), 0u);

        // A publish of the document hands its movie to the packaging.
        t.scripts.clear();
        // This goes through a real publish, which writes the movie first and then makes the
        // packaging call by itself, with no direct call to PublishVayloMovie.
        EXPECT_TRUE(t.view.PublishMovie(nullptr, 0, 0));
        EXPECT_TRUE(fs::exists(t.folder / "movie.swf"));
        ASSERT_EQ(t.scripts.size(), 1u);
        EXPECT_EQ(t.scripts[0].text.rfind("KSVayloDesktopExt.Publish(", 0), 0u) << t.scripts[0].text;

        // A publish object id that is no script name runs nothing.
        t.scripts.clear();
        // Catches any box from here on; the test does not look at what it says.
        TargetAlerts alerts;
        t.view.PublishVayloMovie(CString(u"/a.ksa"), CString(u"/a.swf"), CString(u"x); evil("), CString(u"1"));
        EXPECT_TRUE(t.scripts.empty());
    }
    {
        // A custom player without a publish object.
        Targets t(u"PlayerWithoutObject", u"", u"", "vaylo-none");
        CString name;
        EXPECT_FALSE(t.view.CanLaunchVayloSettings(name));
        // The library is named "Vaylo PlayerWithoutObject", but without a publish object the plain
        // word is given back in its place.
        EXPECT_EQ(name.ToUtf8(), "Vaylo");
        EXPECT_FALSE(t.view.CanFileOperation(CSketchView::FileOperation::kVayloSettings));
        TargetAlerts alerts;
        EXPECT_FALSE(t.view.OnFileVayloSettings());
        EXPECT_EQ(alerts.texts, std::vector<std::string>{"Current publish target is not set to Corvane Vaylo."});
    }
}

TEST(SketchViewTestTargets, TestMovieInTheBrowserOpensThePagesFileAddress)
{
    // The folder name holds a space, a comma and a number sign. An unescaped number sign would
    // start the fragment of the address and cut the path off there.
    Targets t(nullptr, u"KSVayloDesktopExt", u"3.7", "browser a,b#c");
    std::vector<std::string> opened;
    // All services but the browser are left unset here.
    publishdriver::Services services;
    services.openBrowser = [&](const CString& url) { opened.push_back(url.ToUtf8()); };
    const publishdriver::Services previous = publishdriver::SetServices(services);
    TargetAlerts alerts;
    t.view.TestMovieInBrowser();
    // Put back before the first ASSERT, which returns from the test when it fails and would leave
    // a service that refers to destroyed variables.
    publishdriver::SetServices(previous);
    ASSERT_EQ(opened.size(), 1u) << "opened whatever the publish did";
    std::string folder = t.folder.string();
    std::string encoded;
    // The expected text is built by hand and not with the fixture's URI, so the encoding is
    // checked independently: "browser a,b#c" becomes "browser%20a%2Cb%23c". Other characters of
    // the folder are expected unchanged.
    for (char c : folder)
        encoded += c == ' ' ? std::string("%20") : c == ',' ? std::string("%2C") : c == '#' ? std::string("%23")
                                                                                            : std::string(1, c);
    EXPECT_EQ(opened[0], "file://" + encoded + "/movie.html");
}

// While a debug session ends for the command, Publish, the runtime
// settings and Export Movie do nothing else; otherwise they go on.
TEST(SketchViewTestTargets, ADebugSessionEndingForTheCommandTakesOverPublishSettingsAndExportMovie)
{
    const fs::path templates(CHtmlTemplateList::GetHtmlFolder().ToUtf8());
    fs::create_directories(templates);
    std::ofstream(templates / "t.html") << "$TTT\n$DF\n<p>page</p>\n";
    Targets t(u"VayloPublishTarget", u"KSVayloDesktopExt", u"3.7", "debug-takes-over");
    int dialogs = 0;
    // Starts from a copy of the current services, so that only the settings dialog differs.
    publishdriver::Services services = publishdriver::GetServices();
    services.vayloSettingsDialog = [&](CSketchDoc*) { return ++dialogs, true; };
    const publishdriver::Services previous = publishdriver::SetServices(services);
    CVrexDebugManager& debugger = *CVrexDebugManager::Instance();
    // Marks a session as running without starting one, which is enough for the commands to see one
    // that must end first.
    debugger.SetVREXInUse(true, nullptr);
    EXPECT_FALSE(t.view.OnFilePublishMovie());
    EXPECT_FALSE(t.view.OnFileVayloSettings());
    EXPECT_FALSE(t.view.OnFileBuildmovie());
    // Each asked the session to end and waits to run again after it.
    EXPECT_EQ(t.debugger.host.Pending(), 3u);
    // There is room for one waiting command, and the last one asked for, Export Movie, is the one
    // that stays.
    EXPECT_EQ(debugger.PendingCommand(),
              orrin::uisupport::CommandRegistry::Get().CommandIDForName(u"Export.ExportMovie"));
    // The waiting tasks are dropped, not run, because running them could repeat the commands.
    // Ending the session may add tasks, so the list is emptied once more after it.
    t.debugger.host.tasks.clear();
    debugger.EndDebugSessionNoInit();
    t.debugger.host.tasks.clear();
    EXPECT_EQ(dialogs, 0);
    EXPECT_TRUE(t.scripts.empty());
    EXPECT_FALSE(fs::exists(t.folder / "movie.swf"));
    EXPECT_FALSE(fs::exists(t.folder / "movie.html"));
    // With no session ending, the settings dialog opens.
    EXPECT_TRUE(t.view.OnFileVayloSettings());
    EXPECT_EQ(dialogs, 1);
    publishdriver::SetServices(previous);
}

// Publish Settings that turn the export of invisible layers on or off
// redraw the symbols' instances on a live stage; an unchanged setting or a
// stage without its player redraws nothing.
TEST(SketchViewTestTargets, PublishSettingsThatSwitchInvisibleLayersRedrawTheInstancesOnTheLiveStage)
{
    const fs::path templates(CHtmlTemplateList::GetHtmlFolder().ToUtf8());
    fs::create_directories(templates);
    std::ofstream(templates / "t.html") << "$TTT\n$DF\n<p>page</p>\n";
    // `before` and `after` are the values of the setting around the command, and `player` tells
    // whether the stage has its player. A redraw needs both a changed value and a player: 1 to 0
    // with one redraws, 1 to 0 without one does not.
    struct Case {
        const char* name;
        bool player;
        int before, after;
        bool redrawn;
    } cases[] = {
        {"switched off on a live stage", true, 1, 0, true},
        {"switched on on a live stage", true, 0, 1, true},
        {"unchanged", true, 1, 1, false},
        {"switched without a player", false, 1, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Targets t(nullptr, u"KSVayloDesktopExt", u"3.7", "invisible-layers");
        auto* symbol = new CDocumentPage(&t.d.doc);
        symbol->Create(&t.d.doc, true);
        symbol->SetSymbolType(CDocumentPage::kGraphic);
        symbol->SetLabel(u"Box");
        t.d.doc.AddSymbol(symbol, t.d.doc.GetFirstSymbol(), false);
        CPicLayer* layer = t.d.AddLayer({1});
        auto* instance = new CPicSymbol(false);
        layer->FindFrame(0)->AddChild(instance);
        // The attachment ties the instance to the symbol, which is how a redraw of the symbols'
        // instances can find it.
        instance->Attach(symbol);
        t.d.doc.WritePublishProfileInt(u"Vector", u"Invisible Layer", c.before);
        // Lives shorter than the fixture's view, so the view must let go of it at the end of the
        // round.
        RecordingStagePlayer player;
        if (c.player) {
            t.view.SetStagePlayer(&player);
        }
        // Takes the place of the settings dialog: it writes the new value and returns true, as if
        // the user had confirmed.
        CSketchView::SetPublishSettingsRunner([&](CSketchView* view) {
            view->GetDocument()->WritePublishProfileInt(u"Vector", u"Invisible Layer", c.after);
            return true;
        });
        // Building the scene may have marked the instance and the view already. Both marks are
        // cleared here, so what is found afterwards comes from the command.
        instance->SetEffectBitmapDirty(false);
        t.view.ValidateBufferRect();
        const SRECT clean = t.view.GetInvalidRect();
        EXPECT_TRUE(t.view.OnFilePublishSettings());
        EXPECT_EQ(instance->IsEffectBitmapDirty(), c.redrawn);
        const SRECT after = t.view.GetInvalidRect();
        // One moved edge is enough to count as a redraw, and without one the rectangle must be
        // exactly as before.
        EXPECT_EQ(after.xmin != clean.xmin || after.xmax != clean.xmax || after.ymin != clean.ymin ||
                      after.ymax != clean.ymax,
                  c.redrawn);
        // The runner refers to variables of this round, so it goes before the next round begins.
        CSketchView::SetPublishSettingsRunner(nullptr);
        t.view.SetStagePlayer(nullptr);
    }
}
