// The plug-in host in the application's start-up and shut-down: started in
// InitApplication with the application holding its Basic suite, the hold
// given back and the host ended after the extension panel folders and
// before the debugger; and the same through the program itself.
#include "shell/App.h"

#include "ShellTestSupport.h"
#include "orrin/AppBase.h"
#include "services/pluginhost/PluginHost.h"
#include "shell/tests/ProgramRun.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Reads how often the Basic suite is currently acquired. The result stays -1 when the suite is not
// found, which keeps that case apart from a suite with a count of 0.
std::int32_t BasicSuiteCount()
{
    BRSuite* suite = nullptr;
    std::int32_t count = -1;
    const BRSuitesSuite& suites = BRSuitesSuiteProcs();
    if (suites.FindSuite(nullptr, "BR Basic Suite", 4, 0, &suite) == 0 && suite)
        suites.GetSuiteAcquireCount(suite, &count);
    return count;
}

// Points KESTO_APP_DIR at a scratch folder for the length of a test and then restores it exactly,
// telling a variable that was unset from one that was set but empty.
class PlugInHostAppTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* previous = std::getenv("KESTO_APP_DIR");
        m_hadAppDir = previous != nullptr;
        // The value is copied before setenv, because the pointer from getenv may no longer be
        // valid once the variable changes.
        if (previous)
            m_previousAppDir = previous;
        setenv("KESTO_APP_DIR", kestotest::ScratchFolder("appdir").c_str(), 1);
    }
    void TearDown() override
    {
        // The application goes first, while the scratch folder is still in force and the front and
        // report stream it was given still exist. Left to member destruction, the report would go
        // before it, being declared later.
        app.reset();
        if (m_hadAppDir)
            setenv("KESTO_APP_DIR", m_previousAppDir.c_str(), 1);
        else
            unsetenv("KESTO_APP_DIR");
    }
    orrin::app::HeadlessFront front;
    std::unique_ptr<kestopro::App> app;
    std::ostringstream report;

private:
    bool m_hadAppDir = false;
    std::string m_previousAppDir;
};

// The host's report lines and the two termination hooks write into the same vector, so its order
// is the order of the shut-down steps. Each hook adds the host's start count at that moment.
TEST_F(PlugInHostAppTest, StartUpStartsTheHostAndShutDownEndsItBeforeTheDebugger)
{
    std::vector<std::string> seen;
    app = std::make_unique<kestopro::App>();
    app->SetUIFront(&front);
    app->SetReportStream(&report);
    // Set before Initialize, because the first expected line, "Basic Suite 2", is reported during
    // start-up.
    app->SetPlugInHostReport([&seen](const std::string& line) { seen.push_back(line); });
    app->GetTerminationHooks().Register("ExtensionPanelFolders", [&seen] {
        seen.push_back("extension panel folders, host " + std::to_string(BRStartCount()));
    });
    app->GetTerminationHooks().Register("Debugger", [&seen] {
        seen.push_back("debugger, host " + std::to_string(BRStartCount()));
    });
    app->Initialize();
    EXPECT_TRUE(app->IsPlugInHostRunning());
    EXPECT_EQ(BRStartCount(), 1);
    // One of the two holds is the application's own; giving it back at shut-down leaves the 1 in
    // "Basic Suite 1".
    EXPECT_EQ(BasicSuiteCount(), 2);
    // No plug-ins folder: the only plug-in is the built-in adapter's.
    BRPluginList* plugins = nullptr;
    BRRuntimeSuiteProcs().GetRuntimePluginList(&plugins);
    BRPlugin* plugin = nullptr;
    EXPECT_EQ(BRPluginsSuiteProcs().GetNamedPlugin("Brambel 2 Adapter Plugin", &plugin), 0);
    BRPluginListIterator* iterator = nullptr;
    ASSERT_EQ(BRPluginsSuiteProcs().NewPluginListIterator(plugins, &iterator), 0);
    int count = 0;
    // The walk ends on an error code or on a null plug-in, whichever comes first.
    for (BRPlugin* p = nullptr; BRPluginsSuiteProcs().NextPlugin(iterator, &p) == 0 && p;)
        ++count;
    BRPluginsSuiteProcs().DeletePluginListIterator(iterator);
    EXPECT_EQ(count, 1);
    app->TerminateApplication();
    EXPECT_FALSE(app->IsPlugInHostRunning());
    EXPECT_EQ(BRStartCount(), 0);
    // The host still counts 1 at the panel folders step; then the hold is returned, the host ends,
    // and the debugger step sees 0.
    const std::vector<std::string> expected = {"Basic Suite 2", "extension panel folders, host 1", "Basic Suite 1",
                                               "BRTerm", "debugger, host 0"};
    EXPECT_EQ(seen, expected);
    app.reset();  // ended once: nothing more
    EXPECT_EQ(seen.size(), expected.size());
}

// No TerminateApplication here: the destructor alone has to end the host. The count of 1 is
// asserted first, so the final 0 cannot come from a host that never started.
TEST_F(PlugInHostAppTest, AnApplicationDestroyedWithoutQuittingEndsTheHost)
{
    app = std::make_unique<kestopro::App>();
    app->SetUIFront(&front);
    app->SetReportStream(&report);
    app->Initialize();
    ASSERT_EQ(BRStartCount(), 1);
    app.reset();
    EXPECT_EQ(BRStartCount(), 0);
}

#ifdef KESTO_PROGRAM
TEST(PlugInHostProgram, TheProgramStartsAndEndsTheHost)
{
    const auto folder = kestotest::ScratchFolder("pluginhostprogram");
    std::filesystem::copy(std::filesystem::path(KESTO_EXAMPLES_DIR) / "Welcome", folder / "Welcome",
                          std::filesystem::copy_options::recursive);
    // The last argument sets an environment variable for the run that makes the program print the
    // host's steps, each after "plug-in host: ".
    auto [code, errors] =
        programrun::Run(folder, KESTO_PROGRAM, "--quit-after-load Welcome/Welcome.xks", "KESTO_REPORT_PLUGIN_HOST=1");
    EXPECT_EQ(code, 0) << errors;
    const std::string expected = "plug-in host: Basic Suite 2\n";
    // Searched for as one string, so the three lines must follow each other directly with no other
    // output between them.
    const std::string ending = "plug-in host: Basic Suite 1\nplug-in host: BRTerm\nplug-in host: Debugger step\n";
    const std::size_t start = errors.find(expected);
    EXPECT_NE(start, std::string::npos) << errors;
    const std::size_t end = errors.find(ending);
    EXPECT_NE(end, std::string::npos) << errors;
    EXPECT_LT(start, end);
}
#endif

} // namespace
