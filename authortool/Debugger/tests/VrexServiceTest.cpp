// A debug session through the session manager, the JNI dozade, our Java
// debugger service and the debugger archive's session API, with the tests'
// debug player on the other end of the wire: breakpoints set and refused,
// the stop's call stack and variables, steps, a breakpoint added while
// stopped, the end.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <ifaddrs.h>
#include <sys/socket.h>
#include <vector>

#include "Debugger/panels/StackFrame.h"
#include "Debugger/tests/DebuggerStandIns.h"
#include "Debugger/tests/TestPlayerPort.h"
#include "Debugger/vrex/VrexDebugManager.h"
#include "Debugger/vrex/VrexThreadManager.h"
#include "Java/JavaVMSupport.h"
#include "TestMovie/VayloLaunchInfo.h"
#include "revozodod/FileSupport.h"

namespace {

using vrextest::U8;

// The panels and editors of the application as the manager reaches them.
class ServiceHost : public vrextest::TestHost {
public:
    bool IsCallStackPanelOpen() override { return true; }
    void UpdateTopFrame(const std::u16string& xml) override { stacks.push_back(U8(xml)); }
    void UpdateVariables(int kind, const std::u16string& xml) override
    {
        variables.push_back(std::to_string(kind) + " " + U8(xml));
    }
    bool OpenScriptFile(const std::u16string& path) override
    {
        opened.push_back(U8(path));
        return true;
    }
    int ActiveStackIndex() override { return 0; }
    // The debug player started on a movie: the peer, playing `scenario`.
    void OpenWith(const std::u16string& file, const std::u16string& application) override
    {
        notes.push_back("open " + U8(file) + " with " + U8(application));
        if (probeOtherAddress)
            otherAddressConnects = ConnectsFromOtherAddress(port);
        if (!env || scenario.empty())
            return;
        jclass peer = env->FindClass("com/corvane/authoring/debug/peer/PlayerPeer");
        jmethodID connect = env->GetStaticMethodID(peer, "connect", "(ILjava/lang/String;Ljava/lang/String;)V");
        jstring text = env->NewStringUTF(scenario.c_str());
        jstring movie = env->NewStringUTF(U8(file).c_str());
        env->CallStaticVoidMethod(peer, connect, port, text, movie);
        env->DeleteLocalRef(movie);
        env->DeleteLocalRef(text);
        env->DeleteLocalRef(peer);
    }
    // Whether a connection to the port on an address of this machine other
    // than the loopback one is taken (-1: the machine has no other address).
    static int ConnectsFromOtherAddress(int port)
    {
        ifaddrs* list = nullptr;
        if (::getifaddrs(&list) != 0)
            return -1;
        int result = -1;
        for (ifaddrs* entry = list; entry && result < 0; entry = entry->ifa_next) {
            if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_INET)
                continue;
            sockaddr_in address = *reinterpret_cast<sockaddr_in*>(entry->ifa_addr);
            if ((ntohl(address.sin_addr.s_addr) >> 24) == 127)
                continue;
            address.sin_port = htons(static_cast<uint16_t>(port));
            const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
            result = ::connect(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 ? 1 : 0;
            ::close(probe);
        }
        ::freeifaddrs(list);
        return result;
    }
    bool probeOtherAddress = false;
    int otherAddressConnects = -1;
    // The port the service waits for players on.
    int port = -1;
    JNIEnv* env = nullptr;
    std::string scenario;
    std::vector<std::string> stacks;
    std::vector<std::string> variables;
    std::vector<std::string> opened;
};

struct Editors : orrin::messaging::Listener<const kestoauth::DebugExecutionChangedMessage&> {
    void ListenToMessage(const kestoauth::DebugExecutionChangedMessage& m) override
    {
        if (m.hasLocation)
            heard.push_back(std::to_string(m.line + 1) + " " + U8(m.path));
    }
    std::vector<std::string> heard;
};

class VrexService : public ::testing::Test {
protected:
    // The sessions wait for players on a port kept for this process, not on
    // the player port, which other programs and other builds' tests on this
    // machine may hold; a player the service launches is told it.
    static void SetUpTestSuite()
    {
        s_playerPort = vrextest::KeptFreePort();
        if (s_playerPort <= 0)
            return;
        // Before the Java runtime starts: the programs it launches take its
        // environment.
        ::setenv("KESTO_DEBUG_PEER_PORT", std::to_string(s_playerPort).c_str(), 1);
        const CString classPath = CString::FromUtf8(KESTO_VREX_CLASS_PATH);
        s_vm = JavaVMSupport::GetJVM(&s_env, &classPath);
        jclass service = s_vm ? s_env->FindClass("com/corvane/authoring/debug/AuthDebugMgr") : nullptr;
        jfieldID port = service ? s_env->GetStaticFieldID(service, "playerPort", "I") : nullptr;
        if (!port) {
            s_playerPort = -1;
            return;
        }
        s_env->SetStaticIntField(service, port, s_playerPort);
        s_env->DeleteLocalRef(service);
    }

    void SetUp() override
    {
        ASSERT_NE(s_vm, nullptr) << "no Java runtime";
        ASSERT_GT(s_playerPort, 0) << "no free port for the player";
        host.port = s_playerPort;
        CVrexDebugManager::Terminate();
        m_previousHost = CVrexDebugManager::SetHost(&host);
        folder = std::filesystem::temp_directory_path() / ("kesto-vrex-service-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        for (const char* name : {"Main.as", "Other.as", "player"})
            std::ofstream((folder / name).string()) << "package {}\n";
        const CString player = CString::FromUtf8((folder / "player").string());
        CVrexDebugManager::Instance()->ConfigurePlayerPath(&player);
        CVrexDebugManager::GetDebugExecutionBroadcaster().AddListener(editors);
    }
    void TearDown() override
    {
        CVrexDebugManager::GetDebugExecutionBroadcaster().RemoveListener(editors);
        CVrexDebugManager::Terminate();
        host.RunAll();
        CVrexDebugManager::SetHost(m_previousHost);
        std::error_code error;
        std::filesystem::remove_all(folder, error);
    }

    // The peer on a free loopback port, playing the scenario; its port.
    int StartPeer(const std::string& scenario)
    {
        jclass peer = s_env->FindClass("com/corvane/authoring/debug/peer/PlayerPeer");
        EXPECT_NE(peer, nullptr);
        if (!peer)
            return -1;
        jmethodID listen = s_env->GetStaticMethodID(peer, "listen", "(Ljava/lang/String;)I");
        jstring text = s_env->NewStringUTF(scenario.c_str());
        const jint port = s_env->CallStaticIntMethod(peer, listen, text);
        s_env->DeleteLocalRef(text);
        s_env->DeleteLocalRef(peer);
        return port;
    }

    // Asks `done` until it holds, a minute at most (a loaded machine starts
    // the service's threads and the peer late).
    static bool WaitUntil(const std::function<bool()>& done)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (std::chrono::steady_clock::now() < end) {
            if (done())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }

    // Runs the main thread's queue until `done`.
    bool RunUntil(const std::function<bool()>& done)
    {
        return WaitUntil([&] {
            host.RunAll();
            return done();
        });
    }

    // The stop's frames as "Name.as:line", top first; the top one navigated to.
    std::vector<std::string> Stop(std::size_t index)
    {
        std::vector<std::string> frames;
        if (!RunUntil([&] { return host.stacks.size() > index && CVrexDebugManager::Instance()->IsSuspended(); }))
            return {"no stop " + std::to_string(index)};
        auto read = kestoauth::ReadStackFrames(CString::FromUtf8(host.stacks[index]).Str());
        for (const auto& frame : read)
            frames.push_back(std::filesystem::path(U8(frame->GetPath())).filename().string() + ":" +
                             std::to_string(frame->line) + (frame->external ? "" : " (not a file)"));
        if (!read.empty())
            CVrexDebugManager::Instance()->NavigateToStackFrame(read.front().get());
        return frames;
    }

    // Whether a socket of this process listens on `port` at the loopback or
    // every address (the service's wait for a player).
    static bool ListensOn(int port)
    {
        std::set<std::string> sockets;
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", error)) {
            const std::string target = std::filesystem::read_symlink(entry.path(), error).string();
            if (target.rfind("socket:[", 0) == 0)
                sockets.insert(target.substr(8, target.size() - 9));
        }
        char wanted[8];
        std::snprintf(wanted, sizeof wanted, ":%04X", static_cast<unsigned>(port));
        for (const char* table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
            std::ifstream in(table);
            std::string line;
            std::getline(in, line);
            while (std::getline(in, line)) {
                std::istringstream fields(line);
                std::string slot, local, remote, state, queues, timer, retransmits, uid, timeout, inode;
                fields >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> uid >> timeout >> inode;
                const bool onPort = local.size() > 5 && local.compare(local.size() - 5, 5, wanted) == 0;
                if (onPort && state == "0A" && sockets.count(inode))
                    return true;
            }
        }
        return false;
    }

    // Waits until the service's wait for a player holds the player port.
    bool PlayerPortHeld()
    {
        return RunUntil([] { return ListensOn(s_playerPort); });
    }

    // A remote session with a breakpoint on line 3 of Main.as, and a player
    // that comes once the session waits on the port and stops there; the
    // stop's frames.
    std::vector<std::string> RemoteSessionStop()
    {
        CVrexDebugManager* manager = CVrexDebugManager::Instance();
        manager->RemoteDebugAS3Movie();
        host.env = s_env;
        host.scenario = "module 1 " + folder.string() + ";;Main.as\nstep 1 3 0 Main/frame1\n";
        manager->ToggleBreakpoint(false, CString::FromUtf8(Path("Main.as")), 3);
        if (!PlayerPortHeld())
            return {"the session never waited on the port"};
        host.OpenWith(u"remote.swf", u"elsewhere");
        return Stop(0);
    }

    std::string Path(const char* name) const { return (folder / name).string(); }

    // A launcher that notes its arguments in "arguments" beside it and then
    // is the tests' debug player (whose movie is its last argument).
    std::string Launcher()
    {
        const std::string launcher = Path("launcher");
        std::ofstream(launcher) << "#!/bin/sh\nprintf '%s|' \"$@\" > '" << Path("arguments") << "'\nexec '"
                                << KESTO_DEBUG_PEER << "' \"$@\"\n";
        std::filesystem::permissions(launcher, std::filesystem::perms::owner_all);
        return launcher;
    }

    std::string Arguments() const
    {
        std::ifstream in(Path("arguments"));
        return std::string((std::istreambuf_iterator<char>(in)), {});
    }

    static JavaVM* s_vm;
    static JNIEnv* s_env;
    static int s_playerPort;
    ServiceHost host;
    vrextest::Output output;
    vrextest::Alerts alerts;
    Editors editors;
    std::filesystem::path folder;

private:
    VrexDebugHost* m_previousHost = nullptr;
};

JavaVM* VrexService::s_vm = nullptr;
int VrexService::s_playerPort = -1;
JNIEnv* VrexService::s_env = nullptr;

using Frames = std::vector<std::string>;

TEST_F(VrexService, ASessionWithTheDebugPlayerStopsStepsAndEnds)
{
    CVrexDebugManager* manager = CVrexDebugManager::Instance();
    const revozodod::filesupport::File main(CString::FromUtf8(Path("Main.as")).Str());
    manager->SetBreakPointsForFile(main, {4, 9});
    const std::string scenario = "module 1 " + folder.string() + ";;Main.as\n" +
                                 "module 2 " + folder.string() + ";;Other.as\n"
                                 "this Main\n"
                                 "step 1 3 0 Main/frame1\n"
                                 "trace hello\n"
                                 "step 1 4 0 Main/frame1\n"
                                 "var count number 3\n"
                                 "var name string abc\n"
                                 "step 1 5 1 Main/f\n"
                                 "step 2 7 2 Other/g\n"
                                 "step 1 6 1 Main/f\n"
                                 "step 1 8 0 Main/frame1\n"
                                 "step 1 10 0 Main/frame1\n";
    const int port = StartPeer(scenario);
    ASSERT_GT(port, 0);
    manager->DebugOnDevice(port);

    // The breakpoint on line 4 stops the movie there; line 9 has no code.
    EXPECT_EQ(Stop(0), (Frames{"Main.as:4"}));
    EXPECT_EQ(host.opened, (std::vector<std::string>{Path("Main.as")}));
    EXPECT_EQ(editors.heard, (std::vector<std::string>{"4 " + Path("Main.as")}));
    EXPECT_TRUE(manager->CanContinue());
    EXPECT_TRUE(manager->CanStepIn());
    EXPECT_TRUE(manager->CanStop());
    EXPECT_FALSE(manager->CanPause());
    EXPECT_NE(output.Text().find("hello\n"), std::string::npos) << output.Text();
    EXPECT_NE(output.Text().find("Breakpoint not set; No executable code at line 9 of " + Path("Main.as")),
              std::string::npos)
        << output.Text();

    // The stop brings its top frame's variables: "this" opens, the locals
    // are edited in place.
    ASSERT_TRUE(RunUntil([&] { return !host.variables.empty(); }));
    EXPECT_EQ(host.variables[0], "6 <vars><var l=\"this\" t=\"3\" i=\"1000\" v=\"Main\" e=\"0\" c=\"1\"/>"
                                 "<var l=\"count\" t=\"0\" i=\"-1\" v=\"3\" e=\"1\" c=\"0\"/>"
                                 "<var l=\"name\" t=\"2\" i=\"-1\" v=\"&quot;abc&quot;\" e=\"1\" c=\"0\"/></vars>");

    // Into f, into g of the other script, out of it again.
    manager->Step(0);
    EXPECT_EQ(Stop(1), (Frames{"Main.as:5", "Main.as:4"}));
    // The caller's frame, asked for (the peer gives locals to the top frame only).
    ASSERT_TRUE(RunUntil([&] { return host.variables.size() == 2; }));
    manager->RequestVariables(1);
    ASSERT_TRUE(RunUntil([&] { return host.variables.size() == 3; }));
    EXPECT_EQ(host.variables[2], "6 <vars><var l=\"this\" t=\"3\" i=\"1001\" v=\"Main\" e=\"0\" c=\"1\"/></vars>");
    manager->Step(0);
    EXPECT_EQ(Stop(2), (Frames{"Other.as:7", "Main.as:5", "Main.as:4"}));
    EXPECT_EQ(host.opened.back(), Path("Other.as"));
    manager->Step(2);
    EXPECT_EQ(Stop(3), (Frames{"Main.as:6", "Main.as:4"}));

    // A breakpoint set while stopped holds the resumed movie.
    std::set<int> lines{4, 8, 9};
    manager->SetBreakPointsForFile(main, lines);
    manager->ToggleBreakpoint(false, CString::FromUtf8(Path("Main.as")), 8);
    manager->Resume();
    EXPECT_FALSE(manager->CanContinue()) << "off until the service tells the next state";
    EXPECT_EQ(Stop(4), (Frames{"Main.as:8"}));

    manager->EndDebugSession(false);
    EXPECT_FALSE(manager->IsInUse());
    EXPECT_FALSE(CVrexThreadManager::IsConnected());
    EXPECT_NE(output.Text().find("Debug session terminated."), std::string::npos) << output.Text();
    EXPECT_TRUE(alerts.shown.empty());
}

TEST_F(VrexService, AMovieThatEndsEndsTheSession)
{
    const int port = StartPeer("module 1 " + folder.string() + ";;Main.as\nstep 1 3 0 Main/frame1\ntrace bye\n");
    ASSERT_GT(port, 0);
    CVrexDebugManager::Instance()->DebugOnDevice(port);
    EXPECT_TRUE(RunUntil([] { return !CVrexDebugManager::Instance()->IsInUse(); }));
    EXPECT_NE(output.Text().find("bye\n"), std::string::npos) << output.Text();
    EXPECT_TRUE(host.stacks.empty()) << "no breakpoint, no stop";
    EXPECT_TRUE(alerts.shown.empty());
}

// A local launch waits on the player port, has the debug player started on
// the movie and debugs the player that connects.
TEST_F(VrexService, ALaunchStartsThePlayerOnTheMovieAndDebugsIt)
{
    CVrexDebugManager* manager = CVrexDebugManager::Instance();
    const std::string movie = Path("Main.swf");
    std::ofstream(movie) << "movie";
    host.env = s_env;
    host.probeOtherAddress = true;
    host.scenario = "module 1 " + folder.string() + ";;Main.as\nstep 1 3 0 Main/frame1\nstep 1 4 0 Main/frame1\n";
    const revozodod::filesupport::File main(CString::FromUtf8(Path("Main.as")).Str());
    manager->SetBreakPointsForFile(main, {4});
    manager->SetVREXInUse(true, nullptr);
    CVrexDebugManager::ThreadManager()->StartVREXServer(true, CString::FromUtf8(movie).Str(), u"",
                                                        manager->GetAllBreakpointsXML().Str(), 0, true, nullptr);
    EXPECT_EQ(Stop(0), (Frames{"Main.as:4"}));
    EXPECT_NE(output.Text().find("Attempting to launch and connect to Player using URL " + movie + "\n"
                                 "Waiting for Player to connect...\n"),
              std::string::npos)
        << output.Text();
    ASSERT_FALSE(host.notes.empty());
    EXPECT_EQ(host.notes.front(), "open " + movie + " with " + Path("player"));
    EXPECT_NE(host.otherAddressConnects, 1) << "a local session listens on the loopback address only";
    manager->Resume();
    EXPECT_TRUE(RunUntil([&] { return !manager->IsInUse(); })) << "the movie ran to its end";
    EXPECT_TRUE(alerts.shown.empty());
}

// A remote session takes the first player that connects.
TEST_F(VrexService, ARemoteSessionDebugsThePlayerThatConnects)
{
    CVrexDebugManager* manager = CVrexDebugManager::Instance();
    EXPECT_EQ(RemoteSessionStop(), (Frames{"Main.as:3"}));
    manager->EndDebugSession(false);
    EXPECT_FALSE(manager->IsRemoteDebugSessionInProgress());
    EXPECT_TRUE(alerts.shown.empty());
}

// A wait for a player that the user ends frees the player port at once: the
// next session waits on it and debugs the player that comes.
TEST_F(VrexService, AnEndedWaitFreesThePlayerPortForTheNextSession)
{
    CVrexDebugManager* manager = CVrexDebugManager::Instance();
    manager->RemoteDebugAS3Movie();
    ASSERT_TRUE(PlayerPortHeld());
    manager->InterruptRemoteDebugSession();
    EXPECT_FALSE(manager->IsRemoteDebugSessionInProgress());
    EXPECT_FALSE(ListensOn(s_playerPort)) << "the ended wait gave the port back at once";
    host.RunAll();

    EXPECT_EQ(RemoteSessionStop(), (Frames{"Main.as:3"}));
    EXPECT_TRUE(alerts.shown.empty()) << alerts.shown.front();
    manager->EndDebugSession(false);
}

// Waits ended before their session had opened the player port never open
// it later: the session started next takes the port and the player that
// comes.
TEST_F(VrexService, AWaitEndedBeforeItOpenedThePortNeverTakesItFromTheNextSession)
{
    CVrexDebugManager* manager = CVrexDebugManager::Instance();
    for (int round = 0; round < 20; ++round) {
        manager->RemoteDebugAS3Movie();
        manager->InterruptRemoteDebugSession();
        host.RunAll();
    }
    EXPECT_EQ(RemoteSessionStop(), (Frames{"Main.as:3"}));
    EXPECT_TRUE(alerts.shown.empty()) << alerts.shown.front();
    manager->EndDebugSession(false);
}

TEST_F(VrexService, NoPlayerOnThePortEndsTheSessionWithTheConnectError)
{
    const int port = vrextest::KeptFreePort();
    ASSERT_GT(port, 0);
    CVrexDebugManager::Instance()->DebugOnDevice(port);
    EXPECT_TRUE(RunUntil([&] { return !alerts.shown.empty(); }));
    EXPECT_EQ(alerts.shown,
              (std::vector<std::string>{"Kesto could not connect to the debug player. Debug session will terminate."}));
    EXPECT_TRUE(RunUntil([] { return !CVrexDebugManager::Instance()->IsInUse(); }));
}

// A player that announces a message longer than any message can be (the
// debugger once took memory for all of it and ran out) ends the session at
// once as having sent a damaged message, whether the service connected to
// it or it came to the player port of a launch.
TEST_F(VrexService, APlayerAnnouncingAMessageLongerThanAnyEndsTheSessionAsDamaged)
{
    const struct {
        const char* what;
        unsigned long long length;
        bool launch;
    } cases[] = {
        {"2 GiB to a player that waits", 1ull << 31, false},
        {"the longest a length can say", 0xFFFFFFFFull, false},
        {"a byte over the limit", (16ull << 20) + 1, false},
        {"2 GiB from a launched player", 1ull << 31, true},
    };
    CVrexDebugManager* manager = CVrexDebugManager::Instance();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        alerts.shown.clear();
        const std::string scenario = "module 1 " + folder.string() + ";;Main.as\nannounce " +
                                     std::to_string(c.length) + "\nstep 1 3 0 Main/frame1\ntrace never\n";
        if (c.launch) {
            const std::string movie = Path("Main.swf");
            std::ofstream(movie) << "movie";
            host.env = s_env;
            host.scenario = scenario;
            manager->SetVREXInUse(true, nullptr);
            CVrexDebugManager::ThreadManager()->StartVREXServer(true, CString::FromUtf8(movie).Str(), u"",
                                                                manager->GetAllBreakpointsXML().Str(), 0, true,
                                                                nullptr);
        } else {
            const int port = StartPeer(scenario);
            ASSERT_GT(port, 0);
            manager->DebugOnDevice(port);
        }
        EXPECT_TRUE(RunUntil([&] { return !alerts.shown.empty(); }));
        EXPECT_EQ(alerts.shown, (std::vector<std::string>{
                                    "The debug player sent a damaged message. Debug session will terminate."}));
        EXPECT_TRUE(RunUntil([&] { return !manager->IsInUse(); }));
        EXPECT_EQ(output.Text().find("never"), std::string::npos) << output.Text();
        host.scenario.clear();
    }
}

// Opening "this" brings its members from the player; a member or a local
// the user edits has the new value when it is asked for again.
TEST_F(VrexService, OpenedMembersAndEditedValuesComeFromThePlayer)
{
    CVrexDebugManager* manager = CVrexDebugManager::Instance();
    const revozodod::filesupport::File main(CString::FromUtf8(Path("Main.as")).Str());
    manager->SetBreakPointsForFile(main, {4});
    const int port = StartPeer("module 1 " + folder.string() + ";;Main.as\n"
                               "this Main\n"
                               "member score number 5\n"
                               "member title string hi\n"
                               "step 1 4 0 Main/frame1\n"
                               "var count number 3\n");
    ASSERT_GT(port, 0);
    manager->DebugOnDevice(port);
    EXPECT_EQ(Stop(0), (Frames{"Main.as:4"}));
    ASSERT_TRUE(RunUntil([&] { return host.variables.size() == 1; }));

    manager->RequestMembers({1000});
    ASSERT_TRUE(RunUntil([&] { return host.variables.size() == 2; }));
    EXPECT_EQ(host.variables[1], "7 <vars><var l=\"score\" t=\"0\" i=\"-1\" v=\"5\" e=\"1\" c=\"0\"/>"
                                 "<var l=\"title\" t=\"2\" i=\"-1\" v=\"&quot;hi&quot;\" e=\"1\" c=\"0\"/></vars>");

    manager->SetVariableValue({1000}, u"score", u"9");
    manager->SetVariableValue({1000}, u"title", u"\"there\"");
    manager->SetVariableValue({}, u"count", u"4");
    manager->RequestMembers({1000});
    manager->RequestVariables(0);
    ASSERT_TRUE(RunUntil([&] { return host.variables.size() == 4; }));
    EXPECT_EQ(host.variables[2], "7 <vars><var l=\"score\" t=\"0\" i=\"-1\" v=\"9\" e=\"1\" c=\"0\"/>"
                                 "<var l=\"title\" t=\"2\" i=\"-1\" v=\"&quot;there&quot;\" e=\"1\" c=\"0\"/></vars>");
    EXPECT_EQ(host.variables[3], "6 <vars><var l=\"this\" t=\"3\" i=\"1000\" v=\"Main\" e=\"0\" c=\"1\"/>"
                                 "<var l=\"count\" t=\"0\" i=\"-1\" v=\"4\" e=\"1\" c=\"0\"/></vars>");
    manager->EndDebugSession(false);
    EXPECT_TRUE(alerts.shown.empty());
}

// A frame script is known to the player by its class and frame function
// ("pkg.Class::frame1"): its breakpoint is set under that name and its stop
// names the class (the compiler's handler) and the function.
TEST_F(VrexService, AFrameScriptsStopNamesItsClassAndFrameFunction)
{
    CVrexDebugManager* manager = CVrexDebugManager::Instance();
    // The movie stops in Main.as first, so the frame script's breakpoint is
    // set while the movie waits there rather than while it runs on.
    const revozodod::filesupport::File main(CString::FromUtf8(Path("Main.as")).Str());
    manager->SetBreakPointsForFile(main, {4});
    const int port = StartPeer("module 1 Frame_ksa.MainTimeline::frame1\n"
                               "module 2 " + folder.string() + ";;Main.as\n"
                               "step 2 4 0 Main/frame1\n"
                               "step 1 1 0 Frame_ksa::MainTimeline/frame1()\n"
                               "step 1 3 0 Frame_ksa::MainTimeline/frame1()\n");
    ASSERT_GT(port, 0);
    manager->DebugOnDevice(port);
    ASSERT_EQ(Stop(0), (Frames{"Main.as:4"}));
    manager->ToggleBreakpoint(false, CString(u"Frame_ksa.MainTimeline::frame1"), 3);
    manager->Resume();
    ASSERT_TRUE(RunUntil([&] { return host.stacks.size() > 1; }));
    EXPECT_EQ(host.stacks[1], "<stack><fm l=\"Frame_ksa::MainTimeline/frame1() [Frame_ksa.MainTimeline::frame1:3]\""
                              " f=\"0\" p=\"Frame_ksa.MainTimeline::frame1\" h=\"Frame_ksa.MainTimeline\""
                              " m=\"frame1\" n=\"3\"/></stack>");
    manager->EndDebugSession(false);
    EXPECT_TRUE(alerts.shown.empty());
}

// A launch with a runtime launch record starts its program itself (the
// program opens no debug player) and debugs the player that program is:
// a runtime launch runs the launcher with the runtime, the launch folder and
// the target; a device launch the runtime with the mobile settings and the
// movie.
TEST_F(VrexService, RuntimeAndDeviceLaunchesStartTheirProgramAndDebugIt)
{
    struct Case {
        const char* mode;
        const char* target;
        const char* scenario;
    };
    for (const Case& c : {Case{"localLaunch", "Main.swf", "Main.scenario"}, Case{"", "App.xml", "App.scenario"}}) {
        SCOPED_TRACE(c.target);
        CVrexDebugManager* manager = CVrexDebugManager::Instance();
        std::ofstream(Path(c.target)) << "target";
        std::ofstream(Path(c.scenario)) << "module 1 Main.as\nstep 1 3 0 Main/frame1\nstep 1 4 0 Main/frame1\n";
        VayloLaunchInfo info;
        info.m_launcherPath = CString::FromUtf8(Launcher());
        info.m_launchSettings = c.mode[0] ? CString(u"<mobileSettings/>") : CString(u"/opt/runtime");
        info.m_third = CString::FromUtf8(folder.string());
        info.m_launchMode = CString::FromUtf8(c.mode);
        const revozodod::filesupport::File main(CString::FromUtf8(Path("Main.as")).Str());
        manager->SetBreakPointsForFile(main, {4});
        manager->SetVREXInUse(true, nullptr);
        CVrexDebugManager::ThreadManager()->StartVREXServer(true, CString::FromUtf8(Path(c.target)).Str(), u"",
                                                            manager->GetAllBreakpointsXML().Str(), 0, true, &info);
        EXPECT_EQ(Stop(host.stacks.size()), (Frames{"Main.as:4"})) << output.Text();
        EXPECT_EQ(Arguments(), c.mode[0] ? "<mobileSettings/>|" + Path(c.target) + "|"
                                         : "/opt/runtime|" + folder.string() + "|" + Path(c.target) + "|");
        for (const std::string& note : host.notes)
            EXPECT_NE(note.rfind("open ", 0), 0u) << "the program opened no player: " << note;
        EXPECT_NE(output.Text().find("Attempting to launch and connect to Player using URL " + Path(c.target)),
                  std::string::npos)
            << output.Text();
        manager->EndDebugSession(false);
        host.RunAll();
        std::filesystem::remove(Path("arguments"));
    }
    EXPECT_TRUE(alerts.shown.empty()) << alerts.shown.front();
}

// A runtime run without debugging lasts as long as its program; a launcher
// that cannot be started is the launch error.
TEST_F(VrexService, ARuntimeRunEndsWithItsProgramAndAMissingLauncherIsTheLaunchError)
{
    CVrexDebugManager* manager = CVrexDebugManager::Instance();
    VayloLaunchInfo info;
    info.m_launcherPath = u"/bin/true";
    manager->SetVREXInUse(true, nullptr);
    CVrexDebugManager::ThreadManager()->StartVREXServer(true, CString::FromUtf8(Path("App.xml")).Str(), u"",
                                                        u"<bps></bps>", 0, false, &info);
    EXPECT_TRUE(RunUntil([&] { return !manager->IsInUse(); })) << "the run ended with its program";
    EXPECT_TRUE(alerts.shown.empty());

    info.m_launcherPath = CString::FromUtf8(Path("no-launcher"));
    manager->SetVREXInUse(true, nullptr);
    CVrexDebugManager::ThreadManager()->StartVREXServer(true, CString::FromUtf8(Path("App.xml")).Str(), u"",
                                                        u"<bps></bps>", 0, true, &info);
    EXPECT_TRUE(RunUntil([&] { return !alerts.shown.empty(); }));
    EXPECT_EQ(alerts.shown,
              (std::vector<std::string>{"Debugger launch failed. Debug session will terminate."}));
    EXPECT_TRUE(RunUntil([&] { return !manager->IsInUse(); }));
}

} // namespace
