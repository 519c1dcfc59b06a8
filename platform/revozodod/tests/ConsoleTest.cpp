/*
 * Exercises the console's command registry with small commands defined here. A command is
 * registered as a name, a description and a factory; running a line finds the name, has the
 * factory make the command and lets it write to a string stream that the test compares. The
 * registry is reached through static calls and so shared by all the tests, which is why each test
 * must leave its commands unregistered.
 */
#include "revozodod/Console.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace revozodod;
using namespace revozodod::console;

namespace {

class EchoCommand : public Command {
public:
    using Command::Command;
    static inline const UTF16String kName = u"test.echo";
    static inline const UTF16String kDescription = u"test.echo <text> - writes the text back";
    void Execute(const UTF16String& arguments, UTF16OutputStream& out) override
    {
        // Shows both the name the object was built with and the exact argument text, so that the
        // tests can see what the registry passed in.
        out << GetName() << u"(" << arguments << u")";
    }
};

class FailingCommand : public Command {
public:
    using Command::Command;
    void Execute(const UTF16String&, UTF16OutputStream&) override { throw std::runtime_error("no luck"); }
};

// Unregisters itself while it runs.
class OneShotCommand : public Command {
public:
    using Command::Command;
    void Execute(const UTF16String&, UTF16OutputStream& out) override
    {
        // The result is a bool, which the stream writes as "1" when the name was still registered.
        out << CommandRegistry::UnregisterCommand(GetName());
    }
};

TEST(Console, RegisterListRunAndUnregister)
{
    ASSERT_TRUE(CommandRegistry::RegisterCommand(EchoCommand::kName, EchoCommand::kDescription,
                                                 &CommandRegistrar<EchoCommand>::CreateCommand));
    // Three refusals follow: a name already taken, an empty name and a null factory. None may
    // leave an entry behind, as the count below shows.
    EXPECT_FALSE(CommandRegistry::RegisterCommand(EchoCommand::kName, u"again",
                                                  &CommandRegistrar<EchoCommand>::CreateCommand));
    EXPECT_FALSE(CommandRegistry::RegisterCommand(u"", u"nameless", &CommandRegistrar<EchoCommand>::CreateCommand));
    EXPECT_FALSE(CommandRegistry::RegisterCommand(u"test.nofactory", u"", nullptr));
    ASSERT_TRUE(CommandRegistry::RegisterCommand(u"test.alpha", u"first by name",
                                                 &CommandRegistrar<EchoCommand>::CreateCommand));

    // The exact count requires that nothing else is registered at this point. The list is ordered
    // by name, so test.alpha comes first although it was added second.
    const auto list = CommandRegistry::ListCommands();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].name, u"test.alpha");
    EXPECT_EQ(list[1].name, EchoCommand::kName);
    EXPECT_EQ(list[1].description, EchoCommand::kDescription);

    struct Case {
        const char16_t* line;
        bool found;
        const char16_t* output;
    };
    // Spaces before the name and between name and arguments are dropped, but trailing ones belong
    // to the arguments: "   test.echo    spaced  " passes on "spaced  ". An unknown name or an
    // empty line returns false and writes nothing.
    const Case cases[] = {
        {u"test.echo hello world", true, u"test.echo(hello world)"},
        {u"   test.echo    spaced  ", true, u"test.echo(spaced  )"},
        {u"test.echo", true, u"test.echo()"},
        {u"test.alpha x", true, u"test.alpha(x)"}, // the factory receives the registered name
        {u"test.missing x", false, u""},
        {u"", false, u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(utility::UTF16to8(c.line));
        oUTF16StringStream out;
        EXPECT_EQ(CommandRegistry::ExecuteCommandLine(c.line, out), c.found);
        EXPECT_EQ(out.str(), c.output);
    }

    EXPECT_TRUE(CommandRegistry::UnregisterCommand(EchoCommand::kName));
    // The second removal finds nothing and reports false.
    EXPECT_FALSE(CommandRegistry::UnregisterCommand(EchoCommand::kName));
    EXPECT_FALSE(CommandRegistry::IsRegistered(EchoCommand::kName));
    oUTF16StringStream out;
    EXPECT_FALSE(CommandRegistry::ExecuteCommand(EchoCommand::kName, u"", out));
    EXPECT_TRUE(CommandRegistry::UnregisterCommand(u"test.alpha"));
}

TEST(Console, CommandFailureIsWrittenNotThrown)
{
    ASSERT_TRUE(CommandRegistry::RegisterCommand(u"test.fail", u"", &CommandRegistrar<FailingCommand>::CreateCommand));
    oUTF16StringStream out;
    // The result says that the command was found, not that it succeeded; the failure shows only in
    // the output, as the exception's text after "error: ".
    EXPECT_TRUE(CommandRegistry::ExecuteCommand(u"test.fail", u"", out));
    EXPECT_EQ(out.str(), u"error: no luck\n");
    CommandRegistry::UnregisterCommand(u"test.fail");
}

TEST(Console, CommandMayChangeTheRegistryWhileRunning)
{
    ASSERT_TRUE(CommandRegistry::RegisterCommand(u"test.once", u"", &CommandRegistrar<OneShotCommand>::CreateCommand));
    oUTF16StringStream out;
    // The command removes its own entry in the middle of Execute, so the registry must neither
    // hold a non-recursive lock during the call nor need the entry afterwards.
    EXPECT_TRUE(CommandRegistry::ExecuteCommand(u"test.once", u"", out));
    EXPECT_EQ(out.str(), u"1");
    EXPECT_FALSE(CommandRegistry::IsRegistered(u"test.once"));
}

} // namespace
