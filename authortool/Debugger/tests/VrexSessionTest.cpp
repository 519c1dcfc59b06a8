// Debug sessions through the session manager, with a recording service
// dozade in place of the Java service and a host whose main-thread queue
// the test runs by hand: notifications, the control state, breakpoints,
// session starts and ends.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <vector>

#include "AppFramework/SketchDoc.h"
#include "ASCompiler/AuthCompilerHandler.h"
#include "Debugger/ScriptBreakpointMap.h"
#include "Preferences/KSPreferences.h"
#include "Debugger/panels/StackFrame.h"
#include "ObjectStore/tests/HeldDocument.h"
#include "Debugger/tests/DebuggerStandIns.h"
#include "Debugger/vrex/VREXControlState.h"
#include "Debugger/vrex/VrexDebugManager.h"
#include "Debugger/vrex/VrexThreadManager.h"
#include "Debugger/vrex/VrexTraceQueue.h"
#include "ObjectStore/PicFrame.h"
#include "SWFExport/FrameDebugData.h"
#include "SWFExport/FrameScriptMap.h"
#include "TestMovie/VayloLaunchInfo.h"
#include "Utility/MasterHandlers.h"
#include "Utility/TraceHost.h"
#include "orrin/Commands.h"

namespace {

using vrextest::U8;

using vrextest::Alerts;
using vrextest::Output;

// Records the ids of the commands it is handed and runs nothing. Returning true reports each one
// as handled, so a test reads from `ran` both which commands came through and how often.
class Commands : public orrin::uisupport::CommandHandlerBase {
public:
    bool DoHandleCommand(std::int32_t id) override
    {
        ran.push_back(id);
        return true;
    }
    std::vector<int> ran;
};

// Session fixture without a Java service: what the manager asks of the service is recorded in
// `calls`, and main-thread work waits in the host's queue until a test calls `host.RunAll()`.
// State is therefore checked once before and once after that call.
class VrexSession : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The names are registered so that they resolve to ids. 4101 is a debugger command and
        // 4102 is not, which gives the tests one command to let through and one to refuse.
        orrin::uisupport::CommandRegistry::Get().RegisterCommand(u"DebugMovie.Debug", 4101);
        orrin::uisupport::CommandRegistry::Get().RegisterCommand(u"Edit.Cut", 4102);
        orrin::uisupport::CommandHandlerBase::SetCurrentCommandHandler(&commands);
        manager = CVrexDebugManager::Instance();
    }
    // The handler is a member of this fixture, so the registration has to go before the fixture is
    // destroyed.
    void TearDown() override { orrin::uisupport::CommandHandlerBase::SetCurrentCommandHandler(nullptr); }

    // Must stay ahead of the three references below: members are initialised in declaration order,
    // and the references bind to parts of this object.
    vrextest::DebuggerStandIns standIns;
    vrextest::TestHost& host = standIns.host;
    std::vector<std::string>& calls = standIns.calls;
    std::filesystem::path& player = standIns.player;
    Output output;
    Alerts alerts;
    Commands commands;
    CVrexDebugManager* manager = nullptr;
};

// Trace lines from four service threads reach the Output panel in one piece,
// each producer's in its order, with one drain waiting however many came.
TEST_F(VrexSession, TracesOfManyThreadsArriveInOneDrainInEachThreadsOrder)
{
    // Keep the thread count at ten or below, because the check further down reads the producer's
    // number from a single digit.
    constexpr int kThreads = 4, kLines = 1000;
    std::vector<std::thread> producers;
    for (int t = 0; t < kThreads; ++t)
        producers.emplace_back([this, t] {
            for (int i = 0; i < kLines; ++i) {
                const std::string line = "t" + std::to_string(t) + " " + std::to_string(i);
                // The text goes as a pointer and a length, without a terminator. `line` is
                // destroyed at the end of each pass while the drain runs much later, so the text
                // has to outlive this buffer.
                manager->HandleNotify(reinterpret_cast<const unsigned char*>(line.data()),
                                      static_cast<int>(line.size()), kNotifyTrace);
            }
        });
    // All producers finish before the queue is looked at, and only this thread runs the queue. The
    // pending count is therefore final and no drain can have happened in between.
    for (std::thread& producer : producers)
        producer.join();
    EXPECT_EQ(host.Pending(), 1u) << "one drain waits for every line";
    host.RunAll();
    EXPECT_EQ(output.appends, 1);
    const std::string text = output.Text();
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.back(), '\n');
    // Holds the number expected next from each producer. Lines of different threads may interleave
    // freely, but after "t2 16" the next line that starts with "t2" must be "t2 17".
    std::vector<int> next(kThreads, 0);
    int count = 0;
    std::size_t start = 0;
    // Only text that ends in a newline is counted as a line, which is why the last character is
    // checked first. The count goes up in the loop header, so it ends at 4 * 1000 = 4000.
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1, ++count) {
        const std::string line = text.substr(start, end - start);
        const int t = line[1] - '0';
        ASSERT_EQ(line, "t" + std::to_string(t) + " " + std::to_string(next[t])) << "per-producer order";
        ++next[t];
    }
    EXPECT_EQ(count, kThreads * kLines);
    // All 4000 traces count as one notification, because they shared a single drain.
    EXPECT_EQ(manager->NotificationCount(), 1);
}

// A full queue drops what comes beyond it and says so once.
TEST(VrexTraceQueue, TheOverflowIsDroppedWithOneLine)
{
    // With room for three, "a" to "c" are kept and "d" and "e" are only counted. The drain then
    // ends with a line for the 5 - 3 = 2 that were lost.
    VrexTraceQueue queue(3);
    for (const char16_t* line : {u"a", u"b", u"c", u"d", u"e"})
        queue.Push(line);
    EXPECT_EQ(queue.Pending(), 3u);
    EXPECT_EQ(U8(queue.Drain()), "a\nb\nc\n\xE2\x80\xA6 2 lines dropped\n");
    // The second drain is empty and the one after "f" carries no dropped line, so a drain resets
    // the loss count together with the lines.
    EXPECT_EQ(queue.Drain(), u"");
    queue.Push(u"f");
    EXPECT_EQ(U8(queue.Drain()), "f\n") << "the room is there again";
}

TEST_F(VrexSession, TheServicesStatesErrorsAndCommandsActAsTheirIdsSay)
{
    // The control state from its XML: resume and step in only.
    manager->PostNotification(kNotifyControlState, std::string("<st rs=\"1\" tm=\"abc\" si=\"2\"/>"));
    host.RunAll();
    EXPECT_TRUE(manager->CanContinue());
    EXPECT_TRUE(manager->CanStepIn());
    // Attributes missing from the XML leave their controls off, and the non-numeric tm turns
    // nothing on. The 2 in si still enables step in, so the value need not be exactly 1.
    EXPECT_FALSE(manager->CanStop() || manager->CanPause() || manager->CanStepOver() || manager->CanStepOut());

    // Ids 1 and 13 and unknown error codes do nothing.
    for (int id : {1, 13, 16 + 8, 40})
        manager->PostNotification(id, std::string("x"));
    host.RunAll();
    EXPECT_TRUE(alerts.shown.empty());
    EXPECT_EQ(output.Text(), "");

    // A menu command from the service runs only when it is a debugger's.
    manager->PostNotification(kNotifyMenuCommand, std::string("4102"));
    manager->PostNotification(kNotifyMenuCommand, std::string("4101"));
    host.RunAll();
    // 4102 was posted first and is a registered command, so its absence here shows a filter at
    // work and not an unknown id.
    EXPECT_EQ(commands.ran, (std::vector<int>{4101}));

    // "Debug this SWF" only for a movie this process published.
    manager->PostNotification(kNotifyDebugSwf, std::string("/tmp/elsewhere.swf"));
    host.RunAll();
    EXPECT_FALSE(manager->IsInUse());
    // The refusal comes before the service is asked for anything: no start is recorded.
    EXPECT_TRUE(calls.empty());
}

TEST_F(VrexSession, AnErrorEndsTheSessionAfterItsMessage)
{
    // The session is marked in use by hand, without a view and without starting the service, so
    // that the error has something to end.
    manager->SetVREXInUse(true, nullptr);
    // Error notifications share one id range: the id is the base plus the error code, and the text
    // travels as the payload.
    manager->PostNotification(kNotifyErrorBase + kErrorConnectFailed, std::string("refused"));
    host.RunAll();
    EXPECT_EQ(alerts.shown, (std::vector<std::string>{
                                "Kesto could not connect to the debug player. Debug session will terminate."}));
    EXPECT_FALSE(manager->IsInUse());
    // Exact equality matters: the payload "refused" of a connect error must not reach the panel,
    // unlike the launch error's text further down.
    EXPECT_EQ(output.Text(), "Debug session terminated.\n");
    EXPECT_EQ(host.notes, (std::vector<std::string>{"leave workspace", "front "}));

    // The launch error's text goes to the Output panel, localised where
    // there is a localised form.
    alerts.shown.clear();
    // Alerts and output are emptied so that the second half sees only what the launch error
    // produces.
    output.text16.clear();
    manager->SetVREXInUse(true, nullptr);
    manager->PostNotification(kNotifyErrorBase + kErrorLaunchFailed, std::string("Connection refused: connect"));
    host.RunAll();
    EXPECT_EQ(alerts.shown, (std::vector<std::string>{"Debugger launch failed. Debug session will terminate."}));
    EXPECT_NE(output.Text().find("Connection refused: connect\n"), std::string::npos) << output.Text();
}

TEST_F(VrexSession, ARunOnlySessionReportsOnlyItsLaunchFailure)
{
    // Only the address of this int is used, as a view pointer that is not null. Nothing may read a
    // view through it.
    int view = 0;
    VayloLaunchInfo info;
    info.m_launcherPath = u"/opt/runtime";
    EXPECT_EQ(manager->RunVayloMovie(reinterpret_cast<CSketchView*>(&view), u"/tmp/app.xml", info), 0);
    EXPECT_TRUE(manager->IsInUse());
    EXPECT_TRUE(manager->IsRunOnly());
    ASSERT_EQ(calls.size(), 1u);
    // A run without debugging is still started through the service, but with an empty breakpoint
    // list and "run" where a debug session has "debug". The 18 is the default display flags, 2 +
    // 16. The launcher path opens the launch record's fields.
    EXPECT_EQ(calls[0], "start(launch, /tmp/app.xml, , <bps></bps>, 18, run, /opt/runtime, , , , , , , , , , , , -1)");
    manager->PostNotification(kNotifyLaunching, std::string("/tmp/app.xml"));
    // The launching notice and the connect error are both swallowed. The session has to survive
    // them, or the launch error posted next would find no session to report on.
    manager->PostNotification(kNotifyErrorBase + kErrorConnectFailed, std::string("no"));
    host.RunAll();
    EXPECT_TRUE(alerts.shown.empty()) << "only a launch error counts";
    EXPECT_EQ(output.Text(), "") << "no launching line";
    manager->PostNotification(kNotifyErrorBase + kErrorLaunchFailed, std::string("gone"));
    host.RunAll();
    EXPECT_EQ(alerts.shown, (std::vector<std::string>{"Test Movie launch failed."}));
    // The order is fixed: the closing line comes first, then the error's own text.
    EXPECT_EQ(output.Text(), "Test Movie terminated.\ngone\n");
    EXPECT_TRUE(std::find(host.notes.begin(), host.notes.end(), "leave workspace") == host.notes.end())
        << "the workspace stays";
    // The run-only mark must go with the session, otherwise the next debug session would keep
    // silent about its errors.
    EXPECT_FALSE(manager->IsRunOnly());
}

// Debug Movie while a session runs ends it and runs once more after.
TEST_F(VrexSession, ACommandDuringASessionEndsItAndRunsOnceAfter)
{
    // The return value tells whether a session was there to interrupt.
    EXPECT_FALSE(manager->InterruptWithCommand(u"DebugMovie.Debug")) << "no session, nothing to end";
    manager->SetVREXInUse(true, nullptr);
    EXPECT_TRUE(manager->InterruptWithCommand(u"DebugMovie.Debug"));
    // The name is resolved at once and kept as its id, 4101. Running the queue then ends the
    // session, runs the command and sets the pending id back to 0.
    EXPECT_EQ(manager->PendingCommand(), 4101);
    host.RunAll();
    EXPECT_FALSE(manager->IsInUse());
    EXPECT_EQ(output.Text(), "Debug session terminated.\n");
    EXPECT_EQ(commands.ran, (std::vector<int>{4101}));
    EXPECT_EQ(manager->PendingCommand(), 0);
    // A second run of the queue would repeat the command if it had been left pending or queued
    // twice.
    host.RunAll();
    EXPECT_EQ(commands.ran.size(), 1u) << "once";
}

TEST_F(VrexSession, EveryKindOfStartNeedsTheDebugPlayer)
{
    const CString missing = CString::FromUtf8(player.string() + "-missing");
    manager->ConfigurePlayerPath(&missing);
    manager->RemoteDebugAS3Movie();
    manager->DebugOnDevice(7935);
    ASSERT_EQ(alerts.shown.size(), 2u);
    for (const std::string& text : alerts.shown)
        EXPECT_EQ(text, "No debug player is installed, so the debug session cannot start.\nA debug player is "
                        "looked for at " + missing.ToUtf8() + ".");
    // A refused start must leave no trace: no session in use, no remote wait and no call to the
    // service. The remote command stays enabled, so the user can try again once a player is
    // installed.
    EXPECT_FALSE(manager->IsInUse());
    EXPECT_FALSE(manager->IsRemoteDebugSessionInProgress());
    EXPECT_TRUE(calls.empty());
    EXPECT_TRUE(manager->EnableBeginRemoteDebugSession());
}

TEST_F(VrexSession, ARemoteSessionWaitsAndControlsGoToTheService)
{
    // Set before the start because the breakpoints known at that moment travel in the start call
    // itself, as the XML checked below.
    manager->SetBreakPointsForFile(revozodod::filesupport::File(u"/tmp/vrex/Main.as"), {4});
    manager->RemoteDebugAS3Movie();
    manager->RemoteDebugAS3Movie();
    EXPECT_TRUE(manager->IsRemoteDebugSessionInProgress());
    EXPECT_FALSE(manager->EnableBeginRemoteDebugSession());
    EXPECT_EQ(calls, (std::vector<std::string>{
                         "start(wait, , , <bps><fl n=\"/tmp/vrex/Main.as\"><bp l=\"4\"/></fl></bps>, 18, debug)"}))
        << "one start only";
    EXPECT_EQ(host.notes, (std::vector<std::string>{"enter workspace"}));

    calls.clear();
    manager->PostNotification(kNotifySwfLoaded, std::string("1234"));
    // Turns every control on, so that the checks after the step show what the manager itself
    // switches off.
    manager->PostNotification(kNotifyControlState, std::string("<st rs=\"1\" sp=\"1\" tm=\"1\" si=\"1\" sv=\"1\" so=\"1\"/>"));
    host.RunAll();
    EXPECT_EQ(output.Text(), "1234 bytes after decompression\n");
    manager->Step(1);
    EXPECT_FALSE(manager->CanContinue()) << "the controls wait for the next state";
    EXPECT_TRUE(manager->CanStop());
    // Reaches the service although `CanContinue()` is already false: the manager does not check
    // the control state here, so callers have to.
    manager->Resume();
    // No frame is named, and the service receives -1 in its place ahead of the member's id.
    manager->RequestMembers({7});
    manager->ToggleBreakpoint(true, u"a b.as", 7);
    EXPECT_EQ(calls, (std::vector<std::string>{"step(1)", "resume", "members(-1, 7)", "bp(1, a b.as, 7)"}));

    calls.clear();
    // The disconnect is recorded and the controls are off as soon as the call returns, with no run
    // of the queue needed.
    manager->InterruptRemoteDebugSession();
    EXPECT_EQ(calls, (std::vector<std::string>{"disconnect"}));
    EXPECT_FALSE(manager->IsRemoteDebugSessionInProgress());
    EXPECT_FALSE(manager->CanStop());
    // An empty set removes the file's breakpoints, so that those set here are not left in the
    // store.
    manager->SetBreakPointsForFile(revozodod::filesupport::File(u"/tmp/vrex/Main.as"), {});
}

// What a session hands the service: frame scripts first with their line
// offsets, then the files, escaped.
TEST(VrexBreakpoints, TheServiceGetsFrameScriptsThenFiles)
{
    // A breakpoint inside a frame script counts from the script's start, so the service's line is
    // 10 + 1 = 11.
    LineToNameInfo info;
    info.startLine = 10;
    CFrameDebugData frame(nullptr, &info, 1, u"S::f");
    frame.breakpoints = {1};
    CScriptBreakpointMap store;
    // Given out of order and under a path with an ampersand and a quote: the lines must come out
    // ascending, the path escaped.
    store.SetBreakpoints(u"/a&b\"c.as", {5, 2});
    // A file whose set is empty gets no element, neither in the service's XML nor in the saved
    // text.
    store.SetBreakpoints(u"/e.as", {});
    EXPECT_EQ(BuildBreakpointsXML({&frame}, store).ToUtf8(),
              "<bps><fl n=\"S::f\"><bp l=\"11\"/></fl><fl n=\"/a&amp;b&quot;c.as\"><bp l=\"2\"/><bp l=\"5\"/></fl></bps>");
    EXPECT_EQ(BuildBreakpointsXML({}, CScriptBreakpointMap()).ToUtf8(), "<bps></bps>");

    EXPECT_EQ(store.FileText(), "\xEF\xBB\xBF<?xml version=\"1.0\"?>\n<kesto_breakpoints version=\"1.0\">\n"
                                "    <file name=\"/a&amp;b&quot;c.as\">\n"
                                "        <breakpoint line=\"2\"></breakpoint>\n"
                                "        <breakpoint line=\"5\"></breakpoint>\n"
                                "    </file>\n</kesto_breakpoints>\n");
    // Reading the saved text back has to undo the escaping, since the lookup below uses the plain
    // path.
    const std::string text = store.FileText();
    CScriptBreakpointMap read;
    read.ReadText(text.data(), text.size());
    std::set<int> lines;
    read.GetBreakpoints(u"/a&b\"c.as", lines);
    EXPECT_EQ(lines, (std::set<int>{2, 5}));
    // Counts breakpoints, not files: one file with two lines gives 2.
    EXPECT_EQ(read.Count(), 2);
}

// A frame script's breakpoint changed during a session reaches the service
// where the session's first breakpoints went: under the script's
// identifier, at its line inside the frame function (a second layer's
// script starts below the first's).
// One frame of two layers whose scripts make one frame function: the top
// layer's four lines, then the lower layer's from line 5.
struct TwoLayerFrame {
    TwoLayerFrame()
    {
        top.m_frame = &first;
        below.m_frame = &second;
        topLines.endLine = 4;
        belowLines.startLine = 4;
        belowLines.endLine = 9;
    }
    // The order of these members matters, and so does their place in memory: the debug data points
    // at the layers and line records, and `frames` points at the debug data. Declare the targets
    // first and do not copy the struct, or the copy would point into the original.
    CPicFrame first, second;
    LayerScript top{false}, below{false};
    LineToNameInfo topLines, belowLines;
    // Both layers carry the same identifier, because the player knows one function for the frame.
    // Only the line tells the two scripts apart.
    CFrameDebugData topData{&top, &topLines, 1, u"S::frame1"}, belowData{&below, &belowLines, 1, u"S::frame1"};
    const std::vector<CFrameDebugData*> frames{&topData, &belowData};
};

TEST(VrexBreakpoints, AFrameScriptsChangedBreakpointIsItsLineInTheFrameFunction)
{
    TwoLayerFrame frame;
    CPicFrame unknown;
    struct Case {
        CActionContainer* container;
        bool found;
        int line;
    };
    for (const Case& c : {Case{&frame.first.Actions(), true, 2}, Case{&frame.second.Actions(), true, 6},
                          Case{&unknown.Actions(), false, 2}, Case{nullptr, false, 2}}) {
        CString key;
        // Starts at 2 so that a failed lookup can be seen to leave the caller's line alone, with
        // the key still empty.
        int line = 2;
        EXPECT_EQ(FrameScriptBreakpointLocation(frame.frames, c.container, 2, key, line), c.found);
        EXPECT_EQ(key.ToUtf8(), c.found ? "S::frame1" : "");
        EXPECT_EQ(line, c.line);
    }
}

// A frame script's breakpoint the player refused is reported at its line
// inside the script and under the script's name (its frame's number when
// the frame moved: only the name's last word, the frame's number, changes),
// from the compiler's line records of the generated class.
TEST(VrexBreakpoints, AFrameScriptsRefusedBreakpointIsReportedInTheScriptsOwnTerms)
{
    TimelineInfo timeline;
    auto function = std::make_unique<FrameFunctionInfo>();
    function->name = "frame1";
    auto moved = std::make_unique<LineToNameInfo>();
    moved->startLine = 10;
    moved->endLine = 20;
    moved->location = u"Scene 1:Layer 1 1";
    // The debug data keeps a raw pointer to the record that comes to own it. Moving the
    // `unique_ptr` into the function's list later does not move the record, so the pointer stays
    // valid.
    auto data = std::make_unique<CFrameDebugData>(nullptr, moved.get(), 3, u"Scene1::frame1");
    // This flag makes the report replace the last word of the location: "Scene 1:Layer 1 1"
    // becomes "Scene 1:Layer 1 3", with the 3 from the debug data.
    data->renumbered = true;
    moved->debugData = std::move(data);
    // Has neither a location nor debug data, so a report for its lines falls back on the name the
    // player gave.
    auto plain = std::make_unique<LineToNameInfo>();
    plain->startLine = 20;
    plain->endLine = 30;
    function->lineInfos.push_back(std::move(moved));
    function->lineInfos.push_back(std::move(plain));
    timeline.m_functions.push_back(std::move(function));
    // The handler is given the timeline's address, so the timeline has to be filled first and
    // outlive it.
    const AuthCompilerHandler handler(nullptr, &timeline);

    struct Case {
        int line;
        bool reported;
        const char* text;
    };
    const Case cases[] = {
        {15, true, "Breakpoint not set; No executable code at line 5 of Scene 1:Layer 1 3"},
        {25, true, "Breakpoint not set; No executable code at line 5 of Scene1:frame1"},
        {31, true, "Breakpoint not set; No executable code at line 0 of Scene1:frame1"},
        {40, false, ""},
    };
    for (const Case& c : cases) {
        CString text;
        EXPECT_EQ(CVrexDebugManager::FrameScriptBreakpointNotSet(&handler, u"Scene1:frame1", c.line, text), c.reported)
            << c.line;
        EXPECT_EQ(text.ToUtf8(), c.text) << c.line;
    }
    // The text must stay empty both for a function the timeline lacks and for a missing handler.
    CString text;
    EXPECT_FALSE(CVrexDebugManager::FrameScriptBreakpointNotSet(&handler, u"Scene1:frame2", 15, text)) << "no such script";
    EXPECT_FALSE(CVrexDebugManager::FrameScriptBreakpointNotSet(nullptr, u"Scene1:frame1", 15, text));
    EXPECT_TRUE(text.IsEmpty());
}

// A change is written soon after it happens, not only at shut-down, and
// many changes in a row make one write.
TEST_F(VrexSession, BreakpointChangesAreWrittenOnceTheMainThreadIsIdle)
{
    CString path;
    CScriptBreakpointMap::GetXMLFilename(path, true);
    ASSERT_FALSE(path.IsEmpty());
    // Removes what an earlier run left, so that a file found later can only come from this test.
    std::remove(path.ToUtf8().c_str());
    const revozodod::filesupport::File file(u"/tmp/vrex/Saved.as");
    manager->SetBreakPointsForFile(file, {3});
    manager->SetBreakPointsForFile(file, {3, 8});
    EXPECT_EQ(host.Pending(), 1u) << "one write for both";
    EXPECT_FALSE(std::filesystem::exists(path.ToUtf8()));
    host.RunAll();
    std::ifstream in(path.ToUtf8(), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(bytes.find("<file name=\"/tmp/vrex/Saved.as\">"), std::string::npos) << bytes;
    EXPECT_NE(bytes.find("line=\"8\""), std::string::npos);
    // Clears the breakpoints and lets the file be written again without them, so nothing of this
    // test stays on disk.
    manager->SetBreakPointsForFile(file, {});
    host.RunAll();
}

// A movie without a SWF name of its own goes into a folder only this user
// may open.
TEST_F(VrexSession, AMovieWithoutItsOwnNameGoesIntoAPrivateFolder)
{
    // Gives the view a title but no SWF name. The document pointer is a mere non-null value and
    // must not be read through.
    class Views : public VrexViewServices {
    public:
        CSketchDoc* DocumentOf(CSketchView* view) override { return view ? reinterpret_cast<CSketchDoc*>(1) : nullptr; }
        std::u16string DocumentTitle(CSketchView*) override { return u"Untitled-1"; }
    } views;
    VrexViewServices* previous = CVrexDebugManager::SetViewServices(&views);
    int view = 0;
    const std::string url = manager->GetLaunchURL(reinterpret_cast<CSketchView*>(&view)).ToUtf8();
    // Put back straight after the one call that needs it, ahead of the assertion that may return
    // early, because `views` lives on this stack frame.
    CVrexDebugManager::SetViewServices(previous);
    const std::filesystem::path swf(url);
    EXPECT_EQ(swf.filename().string(), "Untitled-1.swf");
    struct stat info {};
    ASSERT_EQ(::stat(swf.parent_path().c_str(), &info), 0) << url;
    // The mask leaves only the permission bits, and 0700 gives the owner everything and group and
    // others nothing.
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_NE(swf.parent_path(), std::filesystem::temp_directory_path());
    EXPECT_EQ(manager->GetLaunchURL(nullptr).ToUtf8(), "");
}

// Closing the debugged document ends the session; another document's
// closing does not.
TEST_F(VrexSession, ClosingTheDebuggedDocumentEndsTheSession)
{
    HeldDocument doc = MakeHeldDocument();
    HeldDocument other = MakeHeldDocument();
    struct Views : VrexViewServices {
        CSketchDoc* document = nullptr;
        CSketchDoc* DocumentOf(CSketchView* view) override { return view ? document : nullptr; }
    } views;
    views.document = doc.get();
    // Answers with `closing` whichever document a message names, so the broadcasts below can carry
    // a null document and the test picks the document through this field.
    struct Host : vrextest::TestHost {
        CSketchDoc* closing = nullptr;
        CSketchDoc* SketchDocOf(orrin::document::DocumentInterface*) override { return closing; }
    } closingHost;
    VrexViewServices* previousViews = CVrexDebugManager::SetViewServices(&views);
    VrexDebugHost* previousHost = CVrexDebugManager::SetHost(&closingHost);
    int view = 0;
    // The session remembers its document through the view, which the view services above map to
    // `doc`.
    manager->SetVREXInUse(true, reinterpret_cast<CSketchView*>(&view));
    closingHost.closing = other.get();
    orrin::app::DocumentApplication::GetDocStatusNotifier().BroadcastMessage(
        orrin::app::DocStatusMessage(orrin::app::DocStatusMessage::kClosing, nullptr));
    EXPECT_TRUE(manager->IsInUse());
    closingHost.closing = doc.get();
    // The right document but another kind of message: becoming active must not end the session, so
    // both the kind and the document have to match.
    orrin::app::DocumentApplication::GetDocStatusNotifier().BroadcastMessage(
        orrin::app::DocStatusMessage(orrin::app::DocStatusMessage::kBecameActive, nullptr));
    EXPECT_TRUE(manager->IsInUse());
    orrin::app::DocumentApplication::GetDocStatusNotifier().BroadcastMessage(
        orrin::app::DocStatusMessage(orrin::app::DocStatusMessage::kClosing, nullptr));
    EXPECT_FALSE(manager->IsInUse());
    EXPECT_EQ(output.Text(), "Debug session terminated.\n");
    // Host and view services are locals of this test, so the manager must let go of both before
    // they are destroyed.
    CVrexDebugManager::SetHost(previousHost);
    CVrexDebugManager::SetViewServices(previousViews);
}

// A stop in a script file that exists opens it and marks the line (counted
// from 0) in the editors; one that is gone marks nothing and says so.
TEST_F(VrexSession, AStopInAScriptFileMovesTheEditorsThere)
{
    struct Editors : orrin::messaging::Listener<const kestoauth::DebugExecutionChangedMessage&> {
        void ListenToMessage(const kestoauth::DebugExecutionChangedMessage& m) override
        {
            heard.push_back(std::string(m.hasLocation ? "line " : "clear ") + std::to_string(m.line) + " " +
                            vrextest::U8(m.path) + (m.frameScript ? " frame" : " file"));
        }
        std::vector<std::string> heard;
    } editors;
    CVrexDebugManager::GetDebugExecutionBroadcaster().AddListener(editors);
    struct Host : vrextest::TestHost {
        bool OpenScriptFile(const std::u16string& path) override
        {
            opened.push_back(vrextest::U8(path));
            return true;
        }
        std::vector<std::string> opened;
    } opening;
    VrexDebugHost* previous = CVrexDebugManager::SetHost(&opening);
    const std::filesystem::path file = player.string() + "-Main.as";
    // The file has to exist on disk, since existence is what separates the first frame from the
    // second.
    std::ofstream(file.string()) << "package {}";
    auto frames = kestoauth::ReadStackFrames(u"<s><fm f=\"1\" p=\"" + CString::FromUtf8(file.string()).Str() +
                                             u"\" n=\"5\"/><fm f=\"1\" p=\"/gone/Gone.as\" n=\"2\"/></s>");
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_TRUE(manager->NavigateToStackFrame(frames[0].get()));
    EXPECT_FALSE(manager->NavigateToStackFrame(frames[1].get()));
    EXPECT_FALSE(manager->NavigateToStackFrame(nullptr));
    manager->Resume();
    EXPECT_EQ(opening.opened, (std::vector<std::string>{file.string()}));
    EXPECT_EQ(editors.heard, (std::vector<std::string>{"line 4 " + file.string() + " file", "clear 0  file"}));
    // Two navigations failed but the line appears once: a null frame is refused without a word.
    EXPECT_EQ(output.Text(), "Cannot display source code at this location.\n");
    CVrexDebugManager::SetHost(previous);
    CVrexDebugManager::GetDebugExecutionBroadcaster().RemoveListener(editors);
    std::filesystem::remove(file);
}

// A stop in a frame whose layers' scripts make one frame function marks
// the line inside the stopped layer's script: the player's line less the
// line the script starts at in the function (the reverse of a breakpoint's).
TEST_F(VrexSession, AStopInALowerLayersFrameScriptMarksTheLineInThatScript)
{
    struct Editors : orrin::messaging::Listener<const kestoauth::DebugExecutionChangedMessage&> {
        void ListenToMessage(const kestoauth::DebugExecutionChangedMessage& m) override { lines.push_back(m.line); }
        std::vector<int> lines;
    } editors;
    CVrexDebugManager::GetDebugExecutionBroadcaster().AddListener(editors);
    // Claims that the frame was shown, so the navigation goes on to mark the line without a real
    // timeline.
    struct Host : vrextest::TestHost {
        bool ShowFrameOfScript(void*) override { return true; }
    } showing;
    VrexDebugHost* previous = CVrexDebugManager::SetHost(&showing);
    TwoLayerFrame frame;
    struct Case {
        CFrameDebugData* data;
        int functionLine;
        int markedLine;
    };
    // The marked line is the player's line less the script's start, less one for counting from 0:
    // 3 - 0 - 1 = 2, 6 - 4 - 1 = 1 and 5 - 4 - 1 = 0.
    for (const Case& c : {Case{&frame.topData, 3, 2}, Case{&frame.belowData, 6, 1}, Case{&frame.belowData, 5, 0}}) {
        editors.lines.clear();
        EXPECT_TRUE(manager->NavigateToStopLocation(false, u"frame1", c.functionLine, c.data));
        EXPECT_EQ(editors.lines, std::vector<int>{c.markedLine}) << "line " << c.functionLine;
        // A breakpoint on the marked line goes to the service at the stop's line.
        CString key;
        int serviceLine = 0;
        ASSERT_TRUE(FrameScriptBreakpointLocation(frame.frames, c.data->GetActionContainer(), c.markedLine + 1, key,
                                                  serviceLine));
        EXPECT_EQ(serviceLine, c.functionLine);
    }
    CVrexDebugManager::SetHost(previous);
    CVrexDebugManager::GetDebugExecutionBroadcaster().RemoveListener(editors);
}

// The variables' display options the session starts with: qualified names
// and inaccessible members by default, each option's preference its bit.
TEST(VrexDisplayFlags, ThePreferencesGiveTheServicesBits)
{
    using kestoprocore::KSPreferences;
    // The order is that of the bits: the option at index i stands for 1 << i, so the five are
    // worth 1, 2, 4, 8 and 16.
    const char16_t* keys[] = {u"Show Hexadecimal", u"Show Qualified Names", u"Show Consts", u"Show Statics",
                              u"Show Inaccessible Members"};
    int kept[5];
    // The preferences outlast the test, so the present values are kept and written back at the
    // end. Where none was stored, the default read here gets written.
    for (int i = 0; i < 5; ++i)
        kept[i] = KSPreferences::GetProfileInt(u"Debugger", keys[i], i == 1 || i == 4 ? 1 : 0);
    for (int i = 0; i < 5; ++i)
        KSPreferences::WriteProfileInt(u"Debugger", keys[i], i == 1 || i == 4 ? 1 : 0);
    // Indexes 1 and 4 are on, which gives 2 + 16 = 18, the number seen in the start calls of the
    // session tests.
    EXPECT_EQ(VariablesDisplayFlags(), 18);
    // Any value but zero means on and counts as the option's single bit. Were the 5 taken as it
    // is, bit 4 would show up in the sum of 25 below.
    KSPreferences::WriteProfileInt(u"Debugger", u"Show Hexadecimal", 5);
    KSPreferences::WriteProfileInt(u"Debugger", u"Show Qualified Names", 0);
    KSPreferences::WriteProfileInt(u"Debugger", u"Show Statics", 1);
    EXPECT_EQ(VariablesDisplayFlags(), 1 + 8 + 16);
    for (int i = 0; i < 5; ++i)
        KSPreferences::WriteProfileInt(u"Debugger", keys[i], kept[i]);
}

} // namespace
