// Bringing a registered program to the front, on an X display of the
// test's own (Xvfb on a free display number) with a small window manager
// (openbox): the program's window becomes the active one. Where nothing can
// be asked (no display, no window manager, no window, nothing running)
// nothing happens and the call says so.
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "services/messaging/Connector.h"
#include "services/messaging/Harrowby.h"
#include "services/messaging/Launcher.h"
#include "services/messaging/tests/MessagingTestSupport.h"

using namespace QvObjects;
namespace fs = std::filesystem;
using FrontAnswer = HarrowbyUtils::FrontWindow::Answer;

namespace {

// Far beyond what any step takes; only keeps a fault from hanging the run.
constexpr auto kGenerous = std::chrono::seconds(30);

bool WaitFor(const std::function<bool()>& done)
{
    for (const auto end = std::chrono::steady_clock::now() + kGenerous; !done();) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// A child process that ends with the test's process, should that end first.
pid_t Start(const std::vector<std::string>& command, const std::string& display, int keepFd = -1)
{
    const pid_t parent = getpid();
    const pid_t child = fork();
    if (child != 0)
        return child;
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent)
        _exit(127);
    if (!display.empty())
        setenv("DISPLAY", display.c_str(), 1);
    // The system's data folders (the window manager's themes), not the
    // messaging tests' own.
    unsetenv("XDG_DATA_DIRS");
    std::vector<char*> argv;
    for (const std::string& a : command)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    for (int fd = 3; fd < 256; ++fd)
        if (fd != keepFd)
            close(fd);
    const int quiet = open("/dev/null", O_RDWR);
    dup2(quiet, 0);
    dup2(quiet, 1);
    dup2(quiet, 2);
    execvp(argv[0], argv.data());
    _exit(127);
}

void End(pid_t& pid)
{
    if (pid <= 0)
        return;
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    pid = -1;
}

// An X display of the test's own, with or without a window manager.
class Desktop {
public:
    explicit Desktop(bool windowManager)
    {
        int given[2];
        if (pipe(given) != 0)
            return;
        m_server = Start({"Xvfb", "-displayfd", std::to_string(given[1]), "-screen", "0", "800x600x24", "-nolisten",
                          "tcp"},
                         std::string(), given[1]);
        close(given[1]);
        std::string number;
        char ch = 0;
        while (read(given[0], &ch, 1) == 1 && ch != '\n')
            number += ch;
        close(given[0]);
        if (number.empty())
            return;
        display = ":" + number;
        int screen = 0;
        m_connection = xcb_connect(display.c_str(), &screen);
        if (xcb_connection_has_error(m_connection))
            return;
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        if (windowManager) {
            // New windows take no focus of their own: only the requests
            // of the tests move it.
            m_config = (fs::temp_directory_path() / ("openbox-" + number + ".xml")).string();
            std::ofstream(m_config) << "<?xml version=\"1.0\"?>\n<openbox_config xmlns=\"http://openbox.org/3.4/rc\">"
                                       "<focus><focusNew>no</focusNew></focus></openbox_config>\n";
            m_manager = Start({"openbox", "--sm-disable", "--config-file", m_config}, display);
            if (!ManagesNewWindows())
                return;
        }
        ok = true;
    }
    ~Desktop()
    {
        if (m_connection)
            xcb_disconnect(m_connection);
        End(m_manager);
        End(m_server);
        if (!m_config.empty())
            std::remove(m_config.c_str());
    }
    Desktop(const Desktop&) = delete;
    Desktop& operator=(const Desktop&) = delete;

    uint32_t ActiveWindow() const
    {
        const std::vector<uint32_t> active = Items(m_root, "_NET_ACTIVE_WINDOW", XCB_ATOM_WINDOW);
        return active.empty() ? 0 : active[0];
    }
    bool Manages(uint32_t window) const
    {
        const std::vector<uint32_t> all = Items(m_root, "_NET_CLIENT_LIST", XCB_ATOM_WINDOW);
        return std::find(all.begin(), all.end(), window) != all.end();
    }

    std::string display;
    bool ok = false;

private:
    // The window manager has started once it manages a window that asks
    // for its map (one asked for while it starts may go unanswered: the
    // probe asks again until it is managed).
    bool ManagesNewWindows()
    {
        const xcb_window_t probe = xcb_generate_id(m_connection);
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, probe, m_root, 0, 0, 10, 10, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
        int round = 0;
        const bool managed = WaitFor([&] {
            if (round++ % 25 == 0) {
                xcb_map_window(m_connection, probe);
                xcb_flush(m_connection);
            }
            return Manages(probe);
        });
        xcb_destroy_window(m_connection, probe);
        xcb_flush(m_connection);
        return managed;
    }

    std::vector<uint32_t> Items(xcb_window_t window, const char* name, xcb_atom_t type) const
    {
        xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
            m_connection, xcb_intern_atom(m_connection, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
        std::vector<uint32_t> out;
        if (!atom)
            return out;
        xcb_get_property_reply_t* reply = xcb_get_property_reply(
            m_connection, xcb_get_property(m_connection, 0, window, atom->atom, type, 0, 1024), nullptr);
        std::free(atom);
        if (reply && reply->format == 32) {
            const auto* values = static_cast<const uint32_t*>(xcb_get_property_value(reply));
            out.assign(values, values + xcb_get_property_value_length(reply) / 4);
        }
        std::free(reply);
        return out;
    }

    pid_t m_server = -1;
    pid_t m_manager = -1;
    std::string m_config;
    xcb_connection_t* m_connection = nullptr;
    xcb_window_t m_root = 0;
};

// DISPLAY as a test sets it, put back when it ends.
class DisplayVariable {
public:
    explicit DisplayVariable(const std::string& display)
    {
        if (const char* was = std::getenv("DISPLAY")) {
            m_had = true;
            m_was = was;
        }
        Set(display);
    }
    ~DisplayVariable()
    {
        if (m_had)
            setenv("DISPLAY", m_was.c_str(), 1);
        else
            unsetenv("DISPLAY");
    }
    DisplayVariable(const DisplayVariable&) = delete;
    DisplayVariable& operator=(const DisplayVariable&) = delete;
    static void Set(const std::string& display)
    {
        if (display.empty())
            unsetenv("DISPLAY");
        else
            setenv("DISPLAY", display.c_str(), 1);
    }

private:
    bool m_had = false;
    std::string m_was;
};

// A program of its own at `folder`/`name`: a copy of `original`.
std::string Program(const std::string& folder, const std::string& name, const char* original)
{
    fs::create_directories(folder);
    const std::string path = folder + "/" + name;
    fs::copy_file(original, path, fs::copy_options::overwrite_existing);
    fs::permissions(path, fs::perms::owner_all);
    return path;
}

bool Register(const char* specifier, const std::string& path)
{
    HBConnectorAppInfo r;
    r.specifier.assign(specifier);
    r.path.assign(path.c_str());
    return HarrowbyConnector::get() && HarrowbyConnector::get()->doRegisterApplication(r);
}

// The id of the window the test program at `path` shows, once it shows it.
uint32_t WindowOf(const std::string& path)
{
    uint32_t window = 0;
    WaitFor([&] {
        std::ifstream in(path + ".window");
        return static_cast<bool>(in >> window);
    });
    return window;
}

// The programs launched through the registry, ended with the test.
struct Launched {
    std::vector<unsigned long> pids;
    bool launch(const char* specifier)
    {
        HarrowbyConnector* c = HarrowbyConnector::get();
        if (!c || !c->launchTarget(SoString(specifier), SoString(), true, nullptr))
            return false;
        pids.push_back(c->getProcessID(SoString(specifier)));
        return pids.back() != 0;
    }
    ~Launched()
    {
        for (unsigned long pid : pids)
            if (pid)
                kill(static_cast<pid_t>(pid), SIGTERM);
        // The hand-offs of their (empty) parameters end as they do.
        HarrowbyUtils::Launcher::waitForHandOffs();
    }
};

} // namespace

// The messaging library started for the test and ended with it.
struct Library {
    bool started = Harrowby::InitTerm::init(SoString("frontasker-1.0"), true);
    ~Library() { Harrowby::InitTerm::term(); }
};

// Two registered programs run; each asked for in turn, by the connector
// and by the library's entry, becomes the active window.
TEST(MessagingFront, ARegisteredProgramsWindowBecomesTheActiveOne)
{
    messaging_test::ShortRuntimeDir dir;
    Desktop desktop(true);
    ASSERT_TRUE(desktop.ok) << "Xvfb with openbox";
    DisplayVariable variable(desktop.display);
    Library library;
    ASSERT_TRUE(library.started);
    const std::string a = Program(dir.path + "/a", "program", HARROWBY_TEST_WINDOW_PATH);
    const std::string b = Program(dir.path + "/b", "program", HARROWBY_TEST_WINDOW_PATH);
    ASSERT_TRUE(Register("fronta-1.0", a));
    ASSERT_TRUE(Register("frontb-1.0", b));
    Launched launched;
    ASSERT_TRUE(launched.launch("fronta-1.0"));
    ASSERT_TRUE(launched.launch("frontb-1.0"));
    const uint32_t windowA = WindowOf(a), windowB = WindowOf(b);
    ASSERT_TRUE(windowA && windowB);
    ASSERT_TRUE(WaitFor([&] { return desktop.Manages(windowA) && desktop.Manages(windowB); }));

    const struct {
        const char* specifier;
        bool throughTheLibrary;
        uint32_t window;
    } steps[] = {
        {"fronta-1.0", false, windowA},
        {"frontb-1.0", true, windowB},
        {"fronta", true, windowA},  // completed to the registered version
        {"frontb-1.0", false, windowB},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(std::string(step.specifier) + (step.throughTheLibrary ? " through the library" : ""));
        ASSERT_NE(desktop.ActiveWindow(), step.window);
        const bool asked = step.throughTheLibrary ? Harrowby::bringToFront(step.specifier, nullptr)
                                                  : HarrowbyConnector::get()->bringToFront(step.specifier, nullptr);
        EXPECT_TRUE(asked);
        EXPECT_TRUE(WaitFor([&] { return desktop.ActiveWindow() == step.window; })) << "active "
                                                                                     << desktop.ActiveWindow();
    }
}

// Where the front cannot be asked for, nothing happens and the answer says
// why: a program that is not listed or not running, another search than by
// path, a session without a display or whose display has no window
// manager, a running program without a window.
TEST(MessagingFront, WhereNothingCanBeAskedNothingHappensAndTheCallSaysSo)
{
    messaging_test::ShortRuntimeDir dir;
    Desktop desktop(true), bare(false);
    ASSERT_TRUE(desktop.ok && bare.ok) << "Xvfb with and without openbox";
    DisplayVariable variable(desktop.display);
    Library library;
    ASSERT_TRUE(library.started);
    const std::string shown = Program(dir.path + "/shown", "program", HARROWBY_TEST_WINDOW_PATH);
    const std::string idle = Program(dir.path + "/idle", "program", HARROWBY_TEST_WINDOW_PATH);
    const std::string onBare = Program(dir.path + "/bare", "program", HARROWBY_TEST_WINDOW_PATH);
    const std::string quiet = Program(dir.path + "/quiet", "sleep", "/bin/sleep");
    ASSERT_TRUE(Register("frontshown-1.0", shown));
    ASSERT_TRUE(Register("frontidle-1.0", idle));
    ASSERT_TRUE(Register("frontbare-1.0", onBare));
    Launched launched;
    ASSERT_TRUE(launched.launch("frontshown-1.0"));
    const uint32_t window = WindowOf(shown);
    ASSERT_TRUE(WaitFor([&] { return window && desktop.Manages(window); }));
    // One on the display without a window manager, and one without a window.
    DisplayVariable::Set(bare.display);
    ASSERT_TRUE(launched.launch("frontbare-1.0"));
    ASSERT_NE(WindowOf(onBare), 0u);
    DisplayVariable::Set(desktop.display);
    pid_t sleeper = Start({quiet, "600"}, std::string());
    ASSERT_GT(sleeper, 0);
    ASSERT_TRUE(WaitFor([&] { return !HarrowbyUtils::FrontWindow::processesRunning(quiet.c_str()).empty(); }));
    // A second program holds the focus from here on: what follows must not
    // take it to the first.
    const std::string other = Program(dir.path + "/other", "program", HARROWBY_TEST_WINDOW_PATH);
    ASSERT_TRUE(Register("frontother-1.0", other));
    ASSERT_TRUE(launched.launch("frontother-1.0"));
    const uint32_t otherWindow = WindowOf(other);
    ASSERT_TRUE(WaitFor([&] { return otherWindow && desktop.Manages(otherWindow); }));
    ASSERT_TRUE(Harrowby::bringToFront("frontother-1.0", nullptr));
    ASSERT_TRUE(WaitFor([&] { return desktop.ActiveWindow() == otherWindow; }));

    EXPECT_FALSE(HarrowbyConnector::get()->bringToFront("frontnobody-1.0", nullptr)) << "not listed";
    EXPECT_FALSE(Harrowby::bringToFront("frontidle-1.0", nullptr)) << "listed, not running";
    EXPECT_FALSE(HarrowbyUtils::Launcher::bringToFront(SoString(shown.c_str()), 0)) << "another search";
    const struct {
        const char* what;
        std::string path;
        std::string display;
        FrontAnswer answer;
    } rows[] = {
        {"not running", idle, desktop.display, HarrowbyUtils::FrontWindow::kNotRunning},
        {"no display in the session", shown, std::string(), HarrowbyUtils::FrontWindow::kNoDisplay},
        {"a display nobody serves", shown, ":65000", HarrowbyUtils::FrontWindow::kNoDisplay},
        {"a display without a window manager", onBare, bare.display, HarrowbyUtils::FrontWindow::kNoActivation},
        {"a running program without a window", quiet, desktop.display, HarrowbyUtils::FrontWindow::kNoWindow},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        DisplayVariable::Set(row.display);
        FrontAnswer answer = HarrowbyUtils::FrontWindow::kActivated;
        EXPECT_FALSE(HarrowbyUtils::Launcher::bringToFront(SoString(row.path.c_str()),
                                                           HarrowbyUtils::Launcher::kByApplicationPath, &answer));
        EXPECT_EQ(answer, row.answer);
    }
    DisplayVariable::Set(desktop.display);
    // Nothing asked moved the focus: the first program, asked for now, takes it.
    EXPECT_EQ(desktop.ActiveWindow(), otherWindow);
    EXPECT_TRUE(Harrowby::bringToFront("frontshown-1.0", nullptr));
    EXPECT_TRUE(WaitFor([&] { return desktop.ActiveWindow() == window; }));
    End(sleeper);
}
