/*
 * Checks the command-line functions by direct calls, without starting the program. Arguments are
 * first converted to UTF-16, the form from which the launch time stamp is then taken; the help,
 * version and display checks read the raw argument array instead. The tables pair each input with
 * its full expected result. The display test changes the process environment, so its steps depend
 * on their order.
 */
#include "shell/CommandLine.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

using namespace kestopro;

namespace {

TEST(CommandLineTest, ArgumentsAreConvertedFromUtf8)
{
    // The literal is split after \x9F because a hex escape takes every hex digit that follows, and
    // the "e" of "e.xks" would be read as one.
    const char* argv[] = {"/opt/kestopro", ("Gr\xC3\xBC\xC3\x9F" "e.xks"), "-SilkTest"};
    const auto arguments = ArgumentsFromCommandLine(3, argv);
    EXPECT_EQ(arguments, (std::vector<std::u16string>{u"/opt/kestopro", u"Grüße.xks", u"-SilkTest"}));
}

TEST(CommandLineTest, LaunchTimeStampIsTakenOnlyWhenItIsOne)
{
    const double now = 1000;
    const struct {
        std::vector<std::u16string> in;
        double stamp;
        std::vector<std::u16string> out;
    } cases[] = {
        {{u"k", u"12"}, 12, {u"k"}},
        {{u"k", u"2.5", u"a.xks"}, 2.5, {u"k", u"a.xks"}},
        {{u"k", u"0"}, 0, {u"k"}},
        // A launch time that would not be positive leaves the argument.
        {{u"k", u"1000"}, 0, {u"k", u"1000"}},
        {{u"k", u"5000"}, 0, {u"k", u"5000"}},
        // Only a whole number counts.
        {{u"k", u"3d.xks"}, 0, {u"k", u"3d.xks"}},
        {{u"k", u"1.2.3"}, 0, {u"k", u"1.2.3"}},
        {{u"k", u"UnitTest", u"12"}, 0, {u"k", u"UnitTest", u"12"}},
        {{u"k"}, 0, {u"k"}},
    };
    // A stamp is taken only if now minus it stays positive: 1000 - 12 = 988 takes "12", while 1000
    // - 1000 = 0 leaves "1000" in place.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.in.size() > 1 ? std::string(c.in[1].begin(), c.in[1].end()) : ""));
        auto arguments = c.in;
        // The call removes a taken stamp from the vector itself, hence the copy. A result of 0 is
        // ambiguous: "0" is taken and "5000" is not, and only the remaining arguments tell them
        // apart.
        const double stamp = TakeLaunchTimeStamp(arguments, now);
        EXPECT_DOUBLE_EQ(stamp, c.stamp);
        EXPECT_EQ(arguments, c.out);
    }
}

} // namespace

namespace {

TEST(CommandLineTest, HelpListsEveryOptionAndVersionNamesTheApplication)
{
    const std::string usage = UsageText();
    for (const char* option : {"--quit-after-load", "-AlwaysRunJSKS", "-SilkTest", "-specifier NAME", "-instance N",
                               "-nostartupscreen", "UnitTest", "--publish DOC [OUT.swf]",
                               "--help", "--version"}) {
        SCOPED_TRACE(option);
        EXPECT_NE(usage.find(option), std::string::npos);
    }
    // Status -1 with no output means that neither option was present; "-help" with one dash does
    // not count.
    const struct {
        std::vector<const char*> argv;
        int status;
        std::string out;
    } cases[] = {
        {{"kestopro", "--help"}, 0, usage},
        {{"kestopro", "a.xks", "--version"}, 0, ApplicationNameAndVersion() + "\n"},
        {{"kestopro", "a.xks", "--quit-after-load"}, -1, ""},
        {{"kestopro", "-help"}, -1, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.argv.back());
        std::ostringstream out;
        EXPECT_EQ(RunInformationOptions(static_cast<int>(c.argv.size()), c.argv.data(), out), c.status);
        EXPECT_EQ(out.str(), c.out);
    }
    EXPECT_EQ(ApplicationNameAndVersion().rfind("Kesto Pro ", 0), 0u);
}

TEST(CommandLineTest, ADisplayIsNamedByTheEnvironmentOrThePlatformOption)
{
    // Cleared first, since a display in the tester's own session would make the first check fail.
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
        unsetenv(name);
    const char* plain[] = {"kestopro", "a.xks"};
    EXPECT_FALSE(HasDisplayFor(2, plain));
    const char* platform[] = {"kestopro", "-platform", "offscreen"};
    EXPECT_TRUE(HasDisplayFor(3, platform));
    const char* twoDashes[] = {"kestopro", "a.xks", "--platform", "offscreen"};
    EXPECT_TRUE(HasDisplayFor(4, twoDashes));
    // An option without its value names no platform. The array has no closing null, so the count
    // alone bounds the reading.
    const char* dangling[] = {"kestopro", "-platform"};
    EXPECT_FALSE(HasDisplayFor(2, dangling));
    setenv("DISPLAY", ":3", 1);
    EXPECT_TRUE(HasDisplayFor(2, plain));
    // Removed so that the next check rests on QT_QPA_PLATFORM alone.
    unsetenv("DISPLAY");
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    EXPECT_TRUE(HasDisplayFor(2, plain));
    EXPECT_NE(NoDisplayText().find("scripts/run"), std::string::npos);
}

} // namespace
