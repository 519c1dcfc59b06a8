// Test entry point for every unit-test executable.
//
// CTest runs each test case in a process of its own, many at once, and two runs
// of it may share a build. Each process takes a folder of its own, <root>/XXXXXX,
// and each case in it a scratch folder of its own, <Suite.Case>, created empty
// before the case starts, so cases that clean their folder never disturb one
// another, nor another process running the same case. The root is KESTO_TEST_ROOT
// when the caller sets it, otherwise testroot/<executable> beside the executable;
// the process's folder goes when the process ends. HOME, the XDG folders and
// TMPDIR point into the case's folder, so no test can reach the user's real home
// folder (nor, without a session bus, the user's secret service) nor another
// run's temporary files, and Qt runs offscreen. What
// a case changes of the environment, and the program's own switches it sets,
// go back as they were when the case ends.
//
// A program whose cases each need a process of their own (a Java virtual
// machine starts once in a process, with the class path of the case) links
// kesto_test_process_per_case (kesto_test's PROCESS_PER_CASE): run for more
// than one case, it runs each case as a child, the program again for that
// case alone, in the order the run asks for (shuffled with its seed), and
// fails when a child failed.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

class ScratchFolderPerTest : public ::testing::EmptyTestEventListener
{
public:
    explicit ScratchFolderPerTest(std::string base) : m_base(std::move(base)) {}

    void OnTestStart(const ::testing::TestInfo& info) override
    {
        std::string name = std::string(info.test_suite_name()) + "." + info.name();
        for (char& c : name) {
            if (c == '/' || c == '\\' || c == ':' || c == ' ')
                c = '_';
        }
        std::filesystem::path dir = std::filesystem::path(m_base) / name;
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
        std::filesystem::create_directories(dir, ec);
        setenv("KESTO_TEST_ROOT", dir.c_str(), 1);
        const std::filesystem::path home = dir / "home";
        std::filesystem::create_directories(home, ec);
        setenv("HOME", home.c_str(), 1);
        setenv("XDG_CONFIG_HOME", (home / ".config").c_str(), 1);
        setenv("XDG_DATA_HOME", (home / ".local" / "share").c_str(), 1);
        setenv("XDG_CACHE_HOME", (home / ".cache").c_str(), 1);
        // No session bus either: the user's secret service keeps real
        // passwords, which no test may read or replace.
        const std::filesystem::path runtime = dir / "run";
        std::filesystem::create_directories(runtime, ec);
        std::filesystem::permissions(runtime, std::filesystem::perms::owner_all, ec);
        setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
        unsetenv("DBUS_SESSION_BUS_ADDRESS");
        // The system's temporary folder is the case's too: a test that
        // names a file there takes it from no other run of the case.
        const std::filesystem::path temporary = dir / "tmp";
        std::filesystem::create_directories(temporary, ec);
        setenv("TMPDIR", temporary.c_str(), 1);
        m_environment = Environment();
    }

    // What a case changed or took away of the process's environment is put
    // back as the case found it, for the next case of the process, and the
    // program's own switches (KESTO_...) and the screen scale
    // (QT_SCALE_FACTOR) that it added go. Other variables added stay:
    // libraries that live for the process (the web engine) set theirs once,
    // on first use, and rely on them.
    void OnTestEnd(const ::testing::TestInfo&) override
    {
        const std::map<std::string, std::string> now = Environment();
        for (const auto& [name, value] : now)
            if (!m_environment.count(name) && (name.rfind("KESTO_", 0) == 0 || name == "QT_SCALE_FACTOR"))
                unsetenv(name.c_str());
        for (const auto& [name, value] : m_environment) {
            const auto found = now.find(name);
            if (found == now.end() || found->second != value)
                setenv(name.c_str(), value.c_str(), 1);
        }
    }

private:
    static std::map<std::string, std::string> Environment()
    {
        std::map<std::string, std::string> variables;
        for (char** entry = environ; entry && *entry; ++entry) {
            const std::string text = *entry;
            const std::size_t equals = text.find('=');
            if (equals != std::string::npos && equals > 0)
                variables[text.substr(0, equals)] = text.substr(equals + 1);
        }
        return variables;
    }

    std::string m_base;
    std::map<std::string, std::string> m_environment;
};

// Runs the program again with `arguments`; its standard output goes to
// `output` when given, else where the program's goes. The exit status, 128
// and the signal when it died of one.
int RunChild(const std::vector<std::string>& arguments, const std::string& root, std::string* output)
{
    int pipeFds[2] = {-1, -1};
    if (output && pipe(pipeFds) != 0)
        return 127;
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t pid = fork();
    if (pid < 0)
        return 127;
    if (pid == 0) {
        if (output) {
            dup2(pipeFds[1], 1);
            close(pipeFds[0]);
            close(pipeFds[1]);
        }
        setenv("KESTO_TEST_CASE_CHILD", "1", 1);
        setenv("KESTO_TEST_ROOT", root.c_str(), 1);
        std::vector<char*> argv;
        for (const std::string& a : arguments)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv("/proc/self/exe", argv.data());
        _exit(127);
    }
    if (output) {
        close(pipeFds[1]);
        char buffer[4096];
        ssize_t n = 0;
        while ((n = read(pipeFds[0], buffer, sizeof buffer)) > 0)
            output->append(buffer, static_cast<std::size_t>(n));
        close(pipeFds[0]);
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// The whole names of the cases a run with these arguments would run.
std::vector<std::string> ListedCases(std::vector<std::string> arguments, const std::string& root)
{
    arguments.push_back("--gtest_list_tests");
    std::string text;
    if (RunChild(arguments, root, &text) != 0)
        return {};
    std::vector<std::string> cases;
    std::string suite;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(at, end - at);
        at = end + 1;
        if (const std::size_t comment = line.find("  #"); comment != std::string::npos)
            line.erase(comment);
        if (line.empty())
            continue;
        if (line[0] != ' ')
            suite = line;
        else
            cases.push_back(suite + line.substr(line.find_first_not_of(' ')));
    }
    return cases;
}

// Each case in a process of its own; 0 when every one passed.
int RunEachCaseApart(const std::vector<std::string>& original, const std::string& root)
{
    std::vector<std::string> arguments;
    for (const std::string& a : original)
        if (a.rfind("--gtest_filter", 0) != 0 && a.rfind("--gtest_shuffle", 0) != 0 &&
            a.rfind("--gtest_random_seed", 0) != 0 && a.rfind("--gtest_repeat", 0) != 0)
            arguments.push_back(a);
    std::vector<std::string> cases = ListedCases(original, root);
    if (GTEST_FLAG_GET(shuffle)) {
        int seed = GTEST_FLAG_GET(random_seed);
        if (seed == 0)
            seed = static_cast<int>(getpid());
        std::shuffle(cases.begin(), cases.end(), std::mt19937(static_cast<unsigned>(seed)));
    }
    std::vector<std::string> failed;
    for (const std::string& name : cases) {
        std::vector<std::string> one = arguments;
        one.push_back("--gtest_filter=" + name);
        if (RunChild(one, root, nullptr) != 0)
            failed.push_back(name);
    }
    std::printf("[==========] %zu cases, each in a process of its own: %zu failed\n", cases.size(), failed.size());
    for (const std::string& name : failed)
        std::printf("[  FAILED  ] %s\n", name.c_str());
    return failed.empty() && !cases.empty() ? 0 : 1;
}

} // namespace

// Linked in (kesto_test_process_per_case), this answers true.
extern "C" bool kesto_test_process_per_case() __attribute__((weak));

int main(int argc, char** argv)
{
    const std::vector<std::string> original(argv, argv + argc);
    ::testing::InitGoogleMock(&argc, argv);
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // Offscreen Qt opens the X display when one is set (a run under Xvfb)
    // to offer OpenGL; a window holding an OpenGL view (the stage) is then
    // flushed through that, which crashes inside Qt. Offscreen windows paint
    // without it.
    setenv("QT_QPA_OFFSCREEN_NO_GLX", "1", 0);
    std::string base;
    if (const char* given = std::getenv("KESTO_TEST_ROOT"); given && *given) {
        base = given;
    } else {
        std::error_code ec;
        std::filesystem::path exe = std::filesystem::canonical("/proc/self/exe", ec);
        if (ec)
            exe = std::filesystem::absolute(argv[0]);
        base = (exe.parent_path() / "testroot" / exe.filename()).string();
    }
    std::error_code ec;
    std::filesystem::create_directories(base, ec);
    std::string pattern = (std::filesystem::path(base) / "XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        std::fprintf(stderr, "cannot make a scratch folder in %s\n", base.c_str());
        return 2;
    }
    const std::filesystem::path own = pattern;
    const bool apart = kesto_test_process_per_case && kesto_test_process_per_case() &&
                       !std::getenv("KESTO_TEST_CASE_CHILD") && !GTEST_FLAG_GET(list_tests);
    int status = 0;
    if (apart && ListedCases(original, own.string()).size() > 1) {
        status = RunEachCaseApart(original, own.string());
    } else {
        ::testing::UnitTest::GetInstance()->listeners().Append(new ScratchFolderPerTest(own.string()));
        status = RUN_ALL_TESTS();
    }
    std::filesystem::remove_all(own, ec);
    return status;
}
