// Test entry point for every unit-test executable.
//
// CTest runs each test case in a process of its own, many at once, and two runs
// of it may share a build. Each process takes a folder of its own, <root>/XXXXXX,
// and each case in it a scratch folder of its own, <Suite.Case>, created empty
// before the case starts, so cases that clean their folder never disturb one
// another, nor another process running the same case. The root is KESTO_TEST_ROOT
// when the caller sets it, otherwise testroot/<executable> beside the executable;
// the process's folder goes when the process ends. HOME and the XDG folders point
// into the case's folder, so no test can reach the user's real home folder (nor,
// without a session bus, the user's secret service), and Qt runs offscreen.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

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
    }

private:
    std::string m_base;
};

} // namespace

int main(int argc, char** argv)
{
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
    ::testing::UnitTest::GetInstance()->listeners().Append(new ScratchFolderPerTest(own.string()));
    const int status = RUN_ALL_TESTS();
    std::filesystem::remove_all(own, ec);
    return status;
}
