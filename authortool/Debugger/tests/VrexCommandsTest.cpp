// The Debug menu's execution commands and the developer console's
// breakpoint commands, on a recording debugger service.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Debugger/DebuggerCommandAttachment.h"
#include "Debugger/tests/DebuggerStandIns.h"
#include "Debugger/vrex/VREXConsoleCommands.h"
#include "Debugger/vrex/VREXControlState.h"
#include "Debugger/vrex/VrexDebugManager.h"
#include "Utility/TraceHost.h"
#include "orrin/Commands.h"
#include "revozodod/Console.h"
#include "revozodod/Streams.h"

namespace {

using vrextest::U8;

// A true result means only that the command was found and run: lines refused for their arguments
// return true as well, so a refusal has to be recognised by its output.
std::string RunLine(const std::u16string& line)
{
    revozodod::oUTF16StringStream out;
    EXPECT_TRUE(revozodod::console::CommandRegistry::ExecuteCommandLine(line, out)) << U8(line);
    return U8(out.str());
}

const std::string kAddUsage = "Illegal arguments to command vrex.bp.add\n"
                              "vrex.bp.add filename lineno or vrex.bp.add classname::functionname lineno - add "
                              "breakpoint to AS file or frame script\n";
const std::string kRemoveUsage = "Illegal arguments to command vrex.bp.remove\n"
                                 "vrex.bp.remove filename lineno or vrex.bp.remove classname::functionname lineno - "
                                 "remove breakpoint from AS file or frame script\n";

TEST(VREXConsoleCommands, ArgumentsSplitIntoPlainAndQuotedTokens)
{
    struct Case {
        const char16_t* arguments;
        std::vector<std::u16string> tokens;
    };
    // Either kind of quotation mark may enclose a token, and the other kind is then ordinary text
    // within it. A closing mark ends the token even with no blank after it, so 'a'b gives a and b.
    // An unclosed mark, an empty pair or a mark inside a plain word empties the whole list: a"b 3
    // loses the 3 too.
    const Case cases[] = {
        {u"a.as 3", {u"a.as", u"3"}},
        {u"  'a b.as'\t007  ", {u"a b.as", u"007"}},
        {u"\"x 'y'\" 2", {u"x 'y'", u"2"}},
        {u"'a'b", {u"a", u"b"}},
        {u"'open 3", {}},
        {u"'' 3", {}},
        {u"a\"b 3", {}},
        {u"", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TokenizeVREXConsoleArgs(c.arguments), c.tokens) << U8(c.arguments);
}

TEST(VREXConsoleCommands, OnlyASessionGetsTheBreakpointAndEveryRefusalShowsTheUsage)
{
    vrextest::DebuggerStandIns standIns;
    RegisterVREXConsoleCmds();
    struct Case {
        const char16_t* line;
        std::string output;
    };
    // The numbers are checked before the session: "a.as 0" complains of the line although no
    // session runs, and "a.as x" is treated like 0. The form with four arguments checks the frame
    // before the line, and shows the usage even when both are good.
    const Case outside[] = {
        {u"vrex.bp.add a.as 3", "Must start debug session before toggling break points\n"},
        {u"vrex.bp.add a.as 0", "Line number must be greater than 0.\n" + kAddUsage},
        {u"vrex.bp.remove a.as -2", "Line number must be greater than 0.\n" + kRemoveUsage},
        {u"vrex.bp.add a.as x", "Line number must be greater than 0.\n" + kAddUsage},
        {u"vrex.bp.add 'a.as 3", kAddUsage},
        {u"vrex.bp.add", kAddUsage},
        {u"vrex.bp.add a b c", kAddUsage},
        {u"vrex.bp.add C f 0 2", "Frame number must be greater than 0.\n" + kAddUsage},
        {u"vrex.bp.add C f 1 0", "Line number must be greater than 0.\n" + kAddUsage},
        {u"vrex.bp.add C f 1 2", "Must start debug session before toggling break points\n" + kAddUsage},
    };
    for (const Case& c : outside)
        EXPECT_EQ(RunLine(c.line), c.output) << U8(c.line);
    EXPECT_TRUE(standIns.calls.empty());

    // This marks a session as in use without starting one, so the commands report success while
    // the recording service receives no call.
    CVrexDebugManager::Instance()->SetVREXInUse(true, nullptr);
    // The reply repeats the line number as it was typed, 007; the call recorded further down
    // carries the number 7.
    EXPECT_EQ(RunLine(u"vrex.bp.add 'a b.as' 007"), "Breakpoint added at line 007 of a b.as\n");
    EXPECT_EQ(RunLine(u"vrex.bp.remove S::f 4"), "Breakpoint removed at line 4 of S::f\n");
    EXPECT_EQ(RunLine(u"vrex.bp.add C f 1 2"), kAddUsage) << "the frame form toggles nothing";
    // (The session's service is reached only once it was started.)
    EXPECT_TRUE(standIns.calls.empty());
    // Now the session is really started. The calls made by the start are cleared, so that the list
    // holds the breakpoint's call alone.
    CVrexDebugManager::Instance()->RemoteDebugAS3Movie();
    standIns.calls.clear();
    EXPECT_EQ(RunLine(u"vrex.bp.add 'a b.as' 007"), "Breakpoint added at line 007 of a b.as\n");
    EXPECT_EQ(standIns.calls, (std::vector<std::string>{"bp(0, a b.as, 7)"}));
    // The 99 is a marker: a file without an entry leaves the set as it was, so finding 99 alone
    // shows that the command stored no line for this file.
    std::set<int> lines{99};
    CVrexDebugManager::Instance()->GetBreakPointsForFile(revozodod::filesupport::File(u"a b.as"), lines);
    EXPECT_EQ(lines, (std::set<int>{99})) << "the store is not changed";
    // The console's registry is reached through static functions and outlives this test, so the
    // commands are taken out again at the end.
    UnregisterVREXConsoleCmds();
    EXPECT_FALSE(revozodod::console::CommandRegistry::IsRegistered(u"vrex.bp.add"));
}

using vrextest::Output;

TEST(DebuggerCommandAttachment, TheExecutionCommandsFollowTheControlsAndEndRestoresTheWorkspace)
{
    vrextest::DebuggerStandIns standIns;
    Output output;
    orrin::uisupport::CommandRegistry& registry = orrin::uisupport::CommandRegistry::Get();
    const char16_t* names[] = {u"Debug.Continue", u"Debug.End", u"Debug.StepIn", u"Debug.StepOver", u"Debug.StepOut"};
    std::int32_t ids[5];
    for (int i = 0; i < 5; ++i) {
        // The ids are read back from the registry by name instead of being taken as 4201 to 4205,
        // so the rest of the test holds whatever number the registry gives a name.
        registry.RegisterCommand(names[i], 4201 + i);
        ids[i] = registry.CommandIDForName(names[i]);
    }
    kestopro::DebuggerCommandAttachment& commands = *kestopro::DebuggerCommandAttachment::GetInstance();
    // The flag starts as true, so a false answer must have been written by the call. The check
    // mark and the text must come back untouched, and the return value tells only that the id is
    // one of the debugger's.
    auto enabled = [&](std::int32_t id) {
        bool on = true, checked = false;
        std::u16string text = u"kept";
        EXPECT_TRUE(commands.DoCommandEnabled(id, on, checked, text));
        EXPECT_FALSE(checked);
        EXPECT_EQ(text, u"kept");
        return on;
    };
    for (std::int32_t id : ids)
        EXPECT_FALSE(enabled(id)) << "no session";
    bool on = true, checked = false;
    std::u16string text;
    // An id outside the five is declined by the return value, which leaves it to others; 0 is
    // declined in the same way when handled.
    EXPECT_FALSE(commands.DoCommandEnabled(ids[0] + 100, on, checked, text)) << "not a debugger command";
    EXPECT_FALSE(commands.DoHandleCommand(0));

    CVrexDebugManager* manager = CVrexDebugManager::Instance();
    manager->RemoteDebugAS3Movie();
    standIns.calls.clear();
    // The state is posted rather than applied at once, so the host's queue is run before the
    // commands are asked. Step out is the only one of the five left off, by so="0".
    manager->PostNotification(kNotifyControlState, std::string("<st rs=\"1\" tm=\"1\" si=\"1\" sv=\"1\" so=\"0\"/>"));
    standIns.host.RunAll();
    EXPECT_TRUE(enabled(ids[0]) && enabled(ids[1]) && enabled(ids[2]) && enabled(ids[3]));
    EXPECT_FALSE(enabled(ids[4]));
    // A step turns the continue and step controls off at once, without waiting for the service to
    // report.
    EXPECT_TRUE(commands.DoHandleCommand(ids[3]));
    EXPECT_FALSE(enabled(ids[0])) << "off until the next state";
    // Handling does not look at the abilities: these commands are off by now, step out was never
    // on, and still each reaches the service. The step kinds sent are 0 for in, 1 for over and 2
    // for out.
    EXPECT_TRUE(commands.DoHandleCommand(ids[2]));
    EXPECT_TRUE(commands.DoHandleCommand(ids[4]));
    EXPECT_TRUE(commands.DoHandleCommand(ids[0]));
    EXPECT_EQ(standIns.calls, (std::vector<std::string>{"step(1)", "step(0)", "step(2)", "resume"}));
    standIns.host.notes.clear();
    // End is handled here without any further notification from the service: the message, the
    // return to the former workspace and the end of the session have all happened when the call
    // returns.
    EXPECT_TRUE(commands.DoHandleCommand(ids[1]));
    EXPECT_EQ(output.Text(), "Debug session terminated.\n");
    EXPECT_EQ(standIns.host.notes, (std::vector<std::string>{"leave workspace", "front "}));
    EXPECT_FALSE(manager->IsInUse());
    for (std::int32_t id : ids)
        EXPECT_FALSE(enabled(id)) << "the session is over";
}

} // namespace
