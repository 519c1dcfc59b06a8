#include "Application/HookTable.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

using kestopro::HookTable;

namespace {

TEST(HookTableTest, StepsRunInTableOrderWhateverTheRegistrationOrder)
{
    HookTable table("t", {"a", "b", "c"});
    std::vector<std::string> log;
    table.Register("c", [&] { log.push_back("c1"); });
    table.Register("a", [&] { log.push_back("a1"); });
    table.Register("c", [&] { log.push_back("c2"); });
    table.Register("b", [&] {
        log.push_back("b1");
        table.Register("c", [&] { log.push_back("c3"); }); // a later step still sees it
    });
    table.Run(true);
    EXPECT_EQ(log, (std::vector<std::string>{"a1", "b1", "c1", "c2", "c3"}));
    EXPECT_THROW(table.Register("d", [] {}), std::invalid_argument);
    EXPECT_TRUE(table.HasHooks("a"));
    EXPECT_FALSE(HookTable("u", {"x"}).HasHooks("x"));
}

TEST(HookTableTest, AFailingHookStopsStartUpButNotShutDown)
{
    for (bool stopOnError : {true, false}) {
        SCOPED_TRACE(stopOnError);
        HookTable table("t", {"a", "b", "c"});
        std::vector<std::string> log;
        table.Register("a", [&] { log.push_back("a"); });
        table.Register("b", [&] { throw std::runtime_error("b failed"); });
        table.Register("c", [&] { log.push_back("c"); });
        EXPECT_THROW(table.Run(stopOnError), std::runtime_error);
        EXPECT_EQ(log, (stopOnError ? std::vector<std::string>{"a"} : std::vector<std::string>{"a", "c"}));
    }
}

TEST(HookTableTest, TheStandardTablesKeepTheirFixedPlacements)
{
    auto indexOf = [](const std::vector<std::string>& steps, const std::string& step) {
        for (std::size_t i = 0; i < steps.size(); ++i) {
            if (steps[i] == step)
                return static_cast<int>(i);
        }
        ADD_FAILURE() << "no step " << step;
        return -1;
    };
    const auto& init = kestopro::InitializationSteps();
    EXPECT_LT(indexOf(init, "Preferences"), indexOf(init, "ResourceManager"));
    EXPECT_LT(indexOf(init, "InitApplication"), indexOf(init, "RegisterApplicationCommands"));
    EXPECT_EQ(init.back(), "RegisterApplicationCommands");
    const auto& initApp = kestopro::InitApplicationSteps();
    EXPECT_EQ(initApp.front(), "TraceHandler");
    EXPECT_LT(indexOf(initApp, "MainWindowTitle"), indexOf(initApp, "UnitTests"));
    EXPECT_LT(indexOf(initApp, "UnitTests"), indexOf(initApp, "PlugInHost"));
    EXPECT_LT(indexOf(initApp, "CommandHandlers"), indexOf(initApp, "InterAppMessageTimer"));
    const auto& term = kestopro::TerminationSteps();
    EXPECT_EQ(term.front(), "StopTimers");
    EXPECT_LT(indexOf(term, "UnitTests"), indexOf(term, "FontManager"));
    EXPECT_LT(indexOf(term, "ActionScriptCompiler"), indexOf(term, "PublishSettings"));
    EXPECT_LT(indexOf(term, "PublishSettings"), indexOf(term, "SWFTagCache"));
    EXPECT_LT(indexOf(term, "ScriptHost"), indexOf(term, "ToolManager"));
    EXPECT_LT(indexOf(term, "ToolManager"), indexOf(term, "PanelHider"));
    EXPECT_EQ(term.back(), "JavaVirtualMachine");
}

} // namespace
