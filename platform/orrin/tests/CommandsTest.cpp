/*
 * Follows a command from its name to the handler that answers it. The first tests cover the
 * registry that pairs names with ids and the reserved ranges of synthetic ids; the next cover a
 * dispatcher that maps ids to functions; the last cover the router that asks a chain of handlers
 * in turn. Recording handlers and attachments write their names into a shared log, so the tests
 * can check who was asked as well as who answered. The router, the current handler and the
 * registry behind NamedCommandID are shared by the process, so tests that use them clear them
 * afterwards.
 */
#include "orrin/Commands.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace orrin::uisupport;

namespace {

// The baseline of three commands. The clash cases below rely on File.New and id 32800 being taken
// here.
const char* const kRegistry = R"(<?xml version="1.0" encoding="UTF-8"?>
<CommandRegistry>
  <Group name="File">
    <Command name="New" id="32800"/>
    <Command name="CloseAll" id="32801"/>
  </Group>
  <Group name="Edit">
    <Command name="DeselectAll" id="32900"/>
  </Group>
</CommandRegistry>)";

TEST(CommandRegistryTest, MapsNamesToIdsAndBack)
{
    CommandRegistry registry;
    registry.LoadFromXml(kRegistry);
    EXPECT_EQ(registry.CommandIDForName(u"File.New"), 32800);
    EXPECT_EQ(registry.CommandIDForName(u"File.CloseAll"), 32801);
    EXPECT_EQ(registry.CommandIDForName(u"Edit.DeselectAll"), 32900);
    EXPECT_EQ(registry.CommandIDForName(u"File.Nothing"), 0);
    // Lookup is case-sensitive. An unknown name gives 0 and an unknown id gives an empty name.
    EXPECT_EQ(registry.CommandIDForName(u"file.new"), 0);
    EXPECT_EQ(registry.CommandNameForID(32801), u"File.CloseAll");
    EXPECT_EQ(registry.CommandNameForID(1), u"");
    // Loading the same resource again is no conflict.
    registry.LoadFromXml(kRegistry);
    EXPECT_EQ(registry.GetCount(), 3u);
}

TEST(CommandRegistryTest, BadResourcesChangeNothing)
{
    const struct {
        const char* what;
        const char* xml;
    } cases[] = {
        {"not XML", "<CommandRegistry><Group"},
        {"wrong root", "<Commands/>"},
        {"stray element", "<CommandRegistry><Command name='X' id='5'/></CommandRegistry>"},
        {"group without name", "<CommandRegistry><Group><Command name='X' id='5'/></Group></CommandRegistry>"},
        {"dot in a name", "<CommandRegistry><Group name='A.B'><Command name='X' id='5'/></Group></CommandRegistry>"},
        {"missing id", "<CommandRegistry><Group name='A'><Command name='X'/></Group></CommandRegistry>"},
        {"id zero", "<CommandRegistry><Group name='A'><Command name='X' id='0'/></Group></CommandRegistry>"},
        {"negative id", "<CommandRegistry><Group name='A'><Command name='X' id='-4'/></Group></CommandRegistry>"},
        {"synthetic id", "<CommandRegistry><Group name='A'><Command name='X' id='37000'/></Group></CommandRegistry>"},
        {"huge id", "<CommandRegistry><Group name='A'><Command name='X' id='99999999999'/></Group></CommandRegistry>"},
        {"name given two ids",
         "<CommandRegistry><Group name='A'><Command name='X' id='5'/><Command name='X' id='6'/></Group>"
         "</CommandRegistry>"},
        {"id given two names",
         "<CommandRegistry><Group name='A'><Command name='X' id='5'/><Command name='Y' id='5'/></Group>"
         "</CommandRegistry>"},
        {"clash with a known id",
         "<CommandRegistry><Group name='Z'><Command name='Z' id='32800'/></Group></CommandRegistry>"},
        {"clash with a known name",
         "<CommandRegistry><Group name='File'><Command name='New' id='7'/></Group></CommandRegistry>"},
        {"document type declaration",
         "<!DOCTYPE CommandRegistry [<!ENTITY e 'x'>]><CommandRegistry/>"},
        {"external entity",
         "<!DOCTYPE r [<!ENTITY x SYSTEM 'file:///etc/passwd'>]><CommandRegistry>&x;</CommandRegistry>"},
    };
    // Each case starts from a registry that already holds the baseline, so a failed load has
    // something to damage and the clash cases have something to clash with.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CommandRegistry registry;
        registry.LoadFromXml(kRegistry);
        EXPECT_THROW(registry.LoadFromXml(c.xml), ResourceError);
        EXPECT_EQ(registry.GetCount(), 3u);
        // Catches a load that stops halfway: in "name given two ids" the first A.X with id 5 is
        // fine by itself, yet it must not remain once the second is refused.
        EXPECT_EQ(registry.CommandIDForName(u"A.X"), 0);
    }
}

TEST(CommandRegistryTest, RegisterCommandRefusesConflicts)
{
    CommandRegistry registry;
    EXPECT_TRUE(registry.RegisterCommand(u"File.New", 100));
    // Repeating the same pair succeeds. What is refused is a second id for a name, a second name
    // for an id, or an id from the synthetic range.
    EXPECT_TRUE(registry.RegisterCommand(u"File.New", 100));
    EXPECT_FALSE(registry.RegisterCommand(u"File.New", 101));
    EXPECT_FALSE(registry.RegisterCommand(u"File.Other", 100));
    EXPECT_FALSE(registry.RegisterCommand(u"File.Late", kFirstSyntheticCommandID));
    EXPECT_EQ(registry.CommandIDForName(u"File.New"), 100);
}

// A kept id answers as the registry does after every kind of change: a late
// load, an added command, a clear and a load that gives the name another id.
TEST(NamedCommandIDTest, AnswersAsTheRegistryAfterEachChange)
{
    // NamedCommandID is given no registry, so the test has to work on the shared one and clears it
    // at both ends to keep other tests independent.
    CommandRegistry& registry = CommandRegistry::Get();
    registry.Clear();
    // Both ids are created while the registry is empty and live through all the steps, so an
    // answer remembered from an earlier step would show up as a mismatch.
    const NamedCommandID closeAll(u"File.CloseAll");
    const NamedCommandID late(u"File.Late");
    // The steps build on each other and must stay in this order: the conflict needs File.Late to
    // hold 500 already, and the last load needs the clear before it, since CloseAll would
    // otherwise clash with 32801.
    const struct {
        const char* what;
        std::function<void()> change;
    } steps[] = {
        {"empty registry", [] {}},
        {"loaded", [&] { registry.LoadFromXml(kRegistry); }},
        {"loaded again", [&] { registry.LoadFromXml(kRegistry); }},
        {"a command added", [&] { registry.RegisterCommand(u"File.Late", 500); }},
        {"a conflict refused", [&] { registry.RegisterCommand(u"File.Late", 501); }},
        {"a bad load refused",
         [&] { EXPECT_THROW(registry.LoadFromXml("<CommandRegistry><Group"), ResourceError); }},
        {"cleared", [&] { registry.Clear(); }},
        {"other ids",
         [&] {
             registry.LoadFromXml("<CommandRegistry><Group name='File'><Command name='CloseAll' id='600'/>"
                                  "<Command name='Late' id='601'/></Group></CommandRegistry>");
         }},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        EXPECT_EQ(closeAll.Get(), registry.CommandIDForName(u"File.CloseAll"));
        EXPECT_EQ(late.Get(), registry.CommandIDForName(u"File.Late"));
    }
    // The loop compares two lookups with each other; this pins the actual value, so both being
    // wrong in the same way would not pass.
    EXPECT_EQ(closeAll.Get(), 600);
    registry.Clear();
}

TEST(SyntheticCmdMgrTest, RangesStartAt37000AndNeverOverlap)
{
    SyntheticCmdMgr manager;
    std::vector<std::pair<int, int>> ranges;
    for (int count : {1, 10000, 32, 1, 100}) {
        const int first = manager.ReserveCmdRange(count);
        // Stored as first and last id, both included: a count of 32 starting at n ends at n + 31,
        // and a count of 1 has the same id at both ends.
        ranges.emplace_back(first, first + count - 1);
    }
    EXPECT_EQ(ranges.front().first, 37000);
    for (std::size_t i = 0; i < ranges.size(); ++i) {
        EXPECT_GE(ranges[i].first, kFirstSyntheticCommandID);
        for (std::size_t j = i + 1; j < ranges.size(); ++j) {
            SCOPED_TRACE(std::to_string(i) + " against " + std::to_string(j));
            // Inclusive ranges are apart when one ends strictly before the other begins; sharing a
            // single id already fails.
            EXPECT_TRUE(ranges[i].second < ranges[j].first || ranges[j].second < ranges[i].first);
        }
    }
    EXPECT_THROW(manager.ReserveCmdRange(0), std::length_error);
    EXPECT_THROW(manager.ReserveCmdRange(-3), std::length_error);
    // Counted from 37000 or above, this many ids would run past the largest 32-bit int, so the
    // request must be refused and not wrap around.
    EXPECT_THROW(manager.ReserveCmdRange(0x7FFFFFFF), std::length_error);
    // A refused reservation hands out nothing.
    EXPECT_EQ(manager.ReserveCmdRange(1), ranges.back().second + 1);
}

using Dispatcher = CommandDispatcher<CommandHandler>;

TEST(CommandDispatcherTest, FirstRegistrationOfAnIdWins)
{
    Dispatcher dispatcher;
    std::vector<std::string> calls;
    dispatcher.RegisterCommandFunctions(
        10, [&](int) { calls.push_back("first"); return true; },
        [](EnablementParms& p) { p.itemText = u"first"; return true; });
    dispatcher.RegisterCommandFunctions(
        10, [&](int) { calls.push_back("second"); return true; },
        [](EnablementParms& p) { p.itemText = u"second"; return true; });
    // The range also covers 10, but it is registered last, so it must not take over from the
    // single id either.
    dispatcher.RegisterCommandRangeFunctions(
        5, 15, [&](int) { calls.push_back("range"); return true; },
        [](EnablementParms& p) { p.itemText = u"range"; return true; });

    EXPECT_TRUE(dispatcher.DoHandleCommand(10));
    bool enabled = false, checked = false;
    std::u16string text;
    EXPECT_TRUE(dispatcher.DoCommandEnabled(10, enabled, checked, text));
    // The enabler has to come from the same registration as the handler; the text tells which of
    // the three answered.
    EXPECT_EQ(text, u"first");
    EXPECT_EQ(calls, std::vector<std::string>{"first"});
}

TEST(CommandDispatcherTest, RangesAreInclusive)
{
    Dispatcher dispatcher;
    std::vector<int> handled;
    dispatcher.RegisterCommandRangeFunctions(
        33800, 33810, [&](int id) { handled.push_back(id); return true; }, [](EnablementParms&) { return true; });
    const struct {
        int id;
        bool inRange;
    } cases[] = {{33799, false}, {33800, true}, {33805, true}, {33810, true}, {33811, false}};
    // Probes each bound together with its neighbour outside, so an off-by-one at either end fails.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(dispatcher.DoHandleCommand(c.id), c.inRange);
        EXPECT_EQ(dispatcher.HasCommandEnabler(c.id), c.inRange);
    }
    // The handler receives the id that was sent, not the start of its range, which lets one
    // function serve many commands.
    EXPECT_EQ(handled, (std::vector<int>{33800, 33805, 33810}));
    // A range of one id.
    dispatcher.RegisterCommandRangeFunctions(7, 7, [](int) { return true; }, nullptr);
    // The range above was registered with a null enabler; handling the command does not depend on
    // one.
    EXPECT_TRUE(dispatcher.DoHandleCommand(7));
    EXPECT_FALSE(dispatcher.DoHandleCommand(8));
}

TEST(CommandDispatcherTest, EnablerAnswerIsCopiedBackOnlyWhenItReturnsTrue)
{
    Dispatcher dispatcher;
    EnablementParms seen;
    // Builds an enabler that saves what it was given, then changes every output whichever answer
    // it returns. Whether the changes reach the caller is therefore up to the dispatcher alone.
    auto enabler = [&](bool answer) {
        return [&seen, answer](EnablementParms& p) {
            seen = p;
            p.enabled = !p.enabled;
            p.checked = !p.checked;
            p.itemText = u"changed";
            return answer;
        };
    };
    dispatcher.RegisterCommandFunctions(1, [](int) { return true; }, enabler(true));
    dispatcher.RegisterCommandFunctions(2, [](int) { return true; }, enabler(false));

    const struct {
        int id;
        bool answered;
    } cases[] = {{1, true}, {2, false}, {3, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        bool enabled = true, checked = false;
        std::u16string text = u"Item";
        // Cleared for each case, so values left by the previous enabler cannot satisfy the checks
        // below.
        seen = EnablementParms{};
        EXPECT_EQ(dispatcher.DoCommandEnabled(c.id, enabled, checked, text), c.answered);
        // Id 3 has no enabler, so nothing fills seen.
        if (c.id != 3) {
            // The enabler sees the incoming values and its id.
            EXPECT_EQ(seen.commandID, c.id);
            EXPECT_TRUE(seen.enabled);
            EXPECT_FALSE(seen.checked);
            EXPECT_EQ(seen.itemText, u"Item");
        }
        // Enabled starts true and checked starts false. For id 1 the flips are copied back, giving
        // false and true; for ids 2 and 3 the caller's values stay as they were.
        EXPECT_EQ(enabled, !c.answered);
        EXPECT_EQ(checked, c.answered);
        EXPECT_EQ(text, c.answered ? u"changed" : u"Item");
    }
}

// Records into a shared log whether it was asked, and answers as told.
class RecordingAttachment : public CommandAttachment {
public:
    RecordingAttachment(std::string name, std::vector<std::string>& log, int answersFor)
        : m_name(std::move(name)), m_log(log), m_answersFor(answersFor) {}
    bool DoHandleCommand(std::int32_t id) override
    {
        // Logged before the id is compared, so an attachment that declines still shows in the log.
        m_log.push_back(m_name);
        return id == m_answersFor;
    }
    bool DoCommandEnabled(std::int32_t id, bool& enabled, bool&, std::u16string& text) override
    {
        m_log.push_back(m_name);
        if (id != m_answersFor)
            return false;
        enabled = true;
        // Answers with its own name as item text, which tells the test who filled in the
        // parameters. Widening char by char is enough for the plain ASCII names used here.
        text = std::u16string(m_name.begin(), m_name.end());
        return true;
    }

private:
    std::string m_name;
    // Held by reference, so the log must outlive the attachment.
    std::vector<std::string>& m_log;
    int m_answersFor;
};

// A dispatcher that answers a single id and logs each time it is asked. The overrides write the
// name first and then call the base version, so the handler appears in the log ahead of whatever
// the base call goes on to ask, such as its attachments and its parent.
class RecordingHandler : public Dispatcher {
public:
    RecordingHandler(std::string name, std::vector<std::string>& log, int answersFor,
                     CommandHandlerBase* parent = nullptr)
        : Dispatcher(parent), m_name(name)
    {
        RegisterCommandFunctions(
            answersFor, [](int) { return true; },
            [name](EnablementParms& p) {
                // The lambda keeps its own copy of the name, because the constructor's parameter
                // is gone by the time an enabler is called.
                p.enabled = true;
                p.itemText = std::u16string(name.begin(), name.end());
                return true;
            });
        m_log = &log;
    }
    bool DoHandleCommand(std::int32_t id) override
    {
        m_log->push_back(m_name);
        return Dispatcher::DoHandleCommand(id);
    }
    bool DoCommandEnabled(std::int32_t id, bool& e, bool& c, std::u16string& t) override
    {
        m_log->push_back(m_name);
        return Dispatcher::DoCommandEnabled(id, e, c, t);
    }

private:
    std::string m_name;
    std::vector<std::string>* m_log;
};

class CommandRouterTest : public ::testing::Test {
protected:
    // Handlers are locals of each test, while the router and the current handler outlast them;
    // without this reset one test's routing would carry over into the next.
    void TearDown() override
    {
        CommandRouter::Get().Reset();
        CommandHandlerBase::SetCurrentCommandHandler(nullptr);
    }
};

TEST_F(CommandRouterTest, DispatchOrderIsCurrentHandlerThenApplicationThenFallbacks)
{
    std::vector<std::string> log;
    // The id each one answers for: 1 view, 2 view attachment, 3 view parent,
    // 4 app, 5 app attachment, 6 fallback, 7 nobody.
    RecordingHandler parent("parent", log, 3);
    RecordingHandler view("view", log, 1, &parent);
    RecordingAttachment viewAttachment("viewAttachment", log, 2);
    view.AddAttachment(&viewAttachment);
    RecordingHandler app("app", log, 4);
    RecordingAttachment appAttachment("appAttachment", log, 5);
    app.AddAttachment(&appAttachment);
    RecordingHandler fallback("fallback", log, 6);

    CommandRouter& router = CommandRouter::Get();
    router.SetApplicationHandler(&app);
    router.AddFallbackHandler(&fallback);
    view.SetAsCurrentCommandHandler(false);
    ASSERT_TRUE(view.IsCurrentCommandHandler());

    // Listed in asking order, so the position of a name, counted from 1, equals the id it answers
    // for.
    const std::vector<std::string> full = {"view", "viewAttachment", "parent", "app", "appAttachment", "fallback"};
    for (int id = 1; id <= 7; ++id) {
        SCOPED_TRACE(id);
        // Asking stops at the first one that answers. Id 3 therefore logs view, viewAttachment and
        // parent, while id 7 is answered by nobody and logs all six.
        const std::size_t asked = id <= 6 ? static_cast<std::size_t>(id) : full.size();
        const std::vector<std::string> expected(full.begin(), full.begin() + static_cast<long>(asked));

        log.clear();
        EXPECT_EQ(router.HandleCommand(id), id <= 6);
        EXPECT_EQ(log, expected);

        log.clear();
        EnablementParms parms;
        parms.commandID = id;
        parms.itemText = u"Item";
        EXPECT_EQ(router.UpdateEnablement(parms), id <= 6);
        EXPECT_EQ(log, expected);
        // The last one asked is the one that answered, so the text must be its name. For id 7 the
        // incoming text survives.
        EXPECT_EQ(parms.itemText, id <= 6 ? std::u16string(expected.back().begin(), expected.back().end())
                                          : std::u16string(u"Item"));
    }

    // With no current handler the application comes first.
    CommandHandlerBase::SetCurrentCommandHandler(nullptr);
    log.clear();
    EXPECT_TRUE(router.HandleCommand(6));
    EXPECT_EQ(log, (std::vector<std::string>{"app", "appAttachment", "fallback"}));

    // A current handler whose parent is the application asks the application once.
    RecordingHandler child("child", log, 8, &app);
    child.SetAsCurrentCommandHandler(true);
    log.clear();
    // Nobody answers 9, so the whole route is walked. The application is reached as the child's
    // parent and must not be asked a second time as the application handler.
    EXPECT_FALSE(router.HandleCommand(9));
    EXPECT_EQ(log, (std::vector<std::string>{"child", "app", "appAttachment", "fallback"}));
}

TEST_F(CommandRouterTest, UnansweredUserCommandsShowDisabled)
{
    CommandRouter& router = CommandRouter::Get();
    router.AutoDisableUserCmds(33300);
    for (int id : {33299, 33300, 33301}) {
        SCOPED_TRACE(id);
        EnablementParms parms;
        parms.commandID = id;
        parms.enabled = true;
        // Disabling an unanswered command does not count as an answer: the result stays false even
        // where enabled is changed.
        EXPECT_FALSE(router.UpdateEnablement(parms));
        // The threshold itself is included: 33299 stays enabled, 33300 and 33301 become disabled.
        EXPECT_EQ(parms.enabled, id < 33300);
    }
}

TEST_F(CommandRouterTest, CurrentHandlerFocusAndLifetime)
{
    struct FocusHandler : CommandHandler {
        std::vector<std::string>* log;
        std::string name;
        void DoGainedCommandFocus() override { log->push_back(name + " gained"); }
        void DoLostCommandFocus() override { log->push_back(name + " lost"); }
    };
    std::vector<std::string> log;
    FocusHandler a;
    a.log = &log;
    a.name = "a";
    {
        // Lives in an inner scope so that it is destroyed while it is the current handler.
        FocusHandler b;
        b.log = &log;
        b.name = "b";
        a.SetAsCurrentCommandHandler(false);
        b.SetAsCurrentCommandHandler(false);
        // Passing true switches the handler silently: neither "b lost" nor "a gained" is logged.
        // The switch still takes effect, as the next call logs "a lost" before "b gained".
        a.SetAsCurrentCommandHandler(true);
        b.SetAsCurrentCommandHandler(false);
        EXPECT_TRUE(b.IsCurrentCommandHandler());
        EXPECT_FALSE(a.IsCurrentCommandHandler());
    }
    // Destroying the current handler leaves none in its place, and the log below shows no "b lost"
    // for it.
    EXPECT_EQ(CommandHandlerBase::GetCurrentCommandHandler(), nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{"a gained", "a lost", "b gained", "a lost", "b gained"}));
}

TEST_F(CommandRouterTest, ParentChainsRefuseCyclesAndSurviveTheirParents)
{
    // Held by pointer so that the parent can be destroyed before its child.
    auto a = std::make_unique<CommandHandler>();
    CommandHandler b(a.get());
    // b already leads to a, so making b the parent of a would close a loop and a walk up the chain
    // would not end. A handler as its own parent is the shortest such loop.
    EXPECT_THROW(a->SetParentHandler(&b), std::invalid_argument);
    EXPECT_THROW(b.SetParentHandler(&b), std::invalid_argument);
    // The refused calls leave the existing link in place.
    EXPECT_EQ(b.GetParentHandler(), a.get());
    a.reset();
    // A parent that goes away clears the link in its child, so the chain now ends at b, and the
    // call below returns false without reaching the destroyed handler.
    EXPECT_EQ(b.GetParentHandler(), nullptr);
    EXPECT_FALSE(b.CallCommandChain(1));
}

} // namespace
