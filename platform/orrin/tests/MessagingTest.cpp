/*
 * Checks the delivery rules of Broadcaster and Listener, above all when handlers change the
 * registrations while a broadcast is running. Recorder listeners write to a shared log, and
 * comparing that log with an expected list fixes both who was called and in what order. Nested
 * broadcasts, removals, additions, exceptions and destruction are started from a Recorder's
 * action, inside its handler. Registration is known to both sides, so either may end it or be
 * destroyed first.
 */
#include "orrin/Messaging.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using orrin::messaging::Broadcaster;
using orrin::messaging::Listener;

namespace {

// The value numbers the broadcast; handlers test it to act on the outer message and not on the
// nested one they send.
struct PingMessage {
    int value = 0;
};
struct OtherMessage {
    std::string text;
};
struct WritableMessage {
    int answers = 0;
};

using PingBroadcaster = Broadcaster<PingMessage const&>;

// Records what it received into a shared log as "<name>:<value>" and runs an
// optional action from inside its handler.
class Recorder : public Listener<PingMessage const&> {
public:
    // Holds the log by reference, so the log must outlive the Recorder; the tests declare it first
    // for that reason.
    Recorder(std::string name, std::vector<std::string>& log) : m_name(std::move(name)), m_log(log) {}

    // Logs before running the action, so an outer message stands ahead of the nested ones it
    // causes, and a handler that throws or destroys its Recorder has already left its entry. No
    // member is used after the action returns, which matters when the action destroys this object.
    void ListenToMessage(PingMessage const& m) override
    {
        m_log.push_back(m_name + ":" + std::to_string(m.value));
        // Calling an empty std::function would throw bad_function_call, so Recorders without an
        // action stop at the log.
        if (action)
            action(m);
    }

    std::function<void(PingMessage const&)> action;

private:
    std::string m_name;
    std::vector<std::string>& m_log;
};

using Log = std::vector<std::string>;

TEST(Messaging, CallsListenersSynchronouslyInRegistrationOrder)
{
    Log log;
    PingBroadcaster b;
    // Registered as c, a, d, so the expected log cannot be mistaken for alphabetical order.
    Recorder c("c", log), a("a", log), d("d", log);
    b.AddListener(c);
    a.ListenTo(b); // either side may register
    b.AddListener(d);
    b.AddListener(c); // a second registration changes nothing

    b.BroadcastMessage(PingMessage{7});
    EXPECT_EQ(log, (Log{"c:7", "a:7", "d:7"})); // all returned before BroadcastMessage did
    EXPECT_EQ(b.GetListenerCount(), 3u);
}

TEST(Messaging, NonConstMessageLetsListenersAnswer)
{
    // The message type is a non-const reference, so both listeners increment the caller's own
    // object and it ends at 2.
    struct Answerer : Listener<WritableMessage&> {
        void ListenToMessage(WritableMessage& m) override { ++m.answers; }
    } one, two;
    Broadcaster<WritableMessage&> b;
    b.AddListener(one);
    b.AddListener(two);
    WritableMessage m;
    b.BroadcastMessage(m);
    EXPECT_EQ(m.answers, 2);
}

TEST(Messaging, OneObjectListensToSeveralMessageTypes)
{
    struct Both : Listener<PingMessage const&>, Listener<OtherMessage const&> {
        void ListenToMessage(PingMessage const& m) override { pings += m.value; }
        void ListenToMessage(OtherMessage const& m) override { texts += m.text; }
        int pings = 0;
        std::string texts;
    } both;
    PingBroadcaster pings;
    Broadcaster<OtherMessage const&> others;
    // Both bases have a ListenTo, so an unqualified call would be ambiguous; the base name picks
    // the message type.
    both.Listener<PingMessage const&>::ListenTo(pings);
    both.Listener<OtherMessage const&>::ListenTo(others);
    pings.BroadcastMessage(PingMessage{5});
    others.BroadcastMessage(OtherMessage{"x"});
    EXPECT_EQ(both.pings, 5);
    EXPECT_EQ(both.texts, "x");
}

TEST(Messaging, DisabledListenerIsSkippedUntilEnabledAgain)
{
    Log log;
    PingBroadcaster b;
    Recorder a("a", log), c("c", log);
    b.AddListener(a);
    b.AddListener(c);
    a.SetEnabled(false);
    b.BroadcastMessage(PingMessage{1});
    a.SetEnabled(true);
    b.BroadcastMessage(PingMessage{2});
    // After being enabled again, a comes before c once more: it kept its place in the order as
    // well as its registration.
    EXPECT_EQ(log, (Log{"c:1", "a:2", "c:2"}));
    EXPECT_TRUE(b.HasListener(a)); // disabling keeps the registration
}

TEST(Messaging, SuspendedBroadcasterReachesNobody)
{
    Log log;
    PingBroadcaster b;
    Recorder a("a", log);
    b.AddListener(a);
    b.SetSuspended(true);
    // A message sent while suspended is dropped, not queued: after resuming, the log holds a:2 and
    // no a:1.
    b.BroadcastMessage(PingMessage{1});
    b.SetSuspended(false);
    b.BroadcastMessage(PingMessage{2});
    EXPECT_EQ(log, (Log{"a:2"}));
}

TEST(Messaging, ListenerInsideItsOwnHandlerIsNotReentered)
{
    Log log;
    PingBroadcaster b;
    Recorder a("a", log), c("c", log);
    b.AddListener(a);
    b.AddListener(c);
    // While a handles 1 it sends 2. The nested pass skips a and reaches c, then the outer pass
    // goes on to c with 1, which is why c:2 stands before c:1.
    a.action = [&](PingMessage const& m) {
        if (m.value == 1)
            b.BroadcastMessage(PingMessage{2}); // nested: reaches c, not a
    };
    b.BroadcastMessage(PingMessage{1});
    EXPECT_EQ(log, (Log{"a:1", "c:2", "c:1"}));
    EXPECT_FALSE(a.IsInHandler());
}

TEST(Messaging, NoReentryAcrossBroadcastersOfTheSameType)
{
    Log log;
    PingBroadcaster first, second;
    Recorder a("a", log), c("c", log);
    first.AddListener(a);
    second.AddListener(a);
    second.AddListener(c);
    // The mark for being inside a handler belongs to the listener, not to one broadcaster: second
    // skips a although a was called by first.
    a.action = [&](PingMessage const& m) {
        if (m.value == 1)
            second.BroadcastMessage(PingMessage{2});
    };
    first.BroadcastMessage(PingMessage{1});
    EXPECT_EQ(log, (Log{"a:1", "c:2"}));
    second.BroadcastMessage(PingMessage{3}); // afterwards a is reachable again
    EXPECT_EQ(log, (Log{"a:1", "c:2", "a:3", "c:3"}));
}

TEST(Messaging, ListenerExceptionIsSwallowedAndOthersStillCalled)
{
    Log log;
    PingBroadcaster b;
    Recorder a("a", log), c("c", log), d("d", log);
    b.AddListener(a);
    b.AddListener(c);
    b.AddListener(d);
    a.action = [](PingMessage const&) { throw std::runtime_error("boom"); };
    // Throws an int, so catching std::exception alone would not be enough to protect the other
    // listeners.
    c.action = [](PingMessage const&) { throw 42; };
    EXPECT_NO_THROW(b.BroadcastMessage(PingMessage{1}));
    EXPECT_EQ(log, (Log{"a:1", "c:1", "d:1"}));
    // The mark must be cleared when the handler throws too; otherwise a would be skipped in the
    // second broadcast and the log would end below 6 entries.
    EXPECT_FALSE(a.IsInHandler());
    b.BroadcastMessage(PingMessage{2}); // a thrower is still called next time
    EXPECT_EQ(log.size(), 6u);
}

// Removals during a broadcast, from the handler of listener "a" (the first).
struct RemovalCase {
    const char* name;
    // Gets all three listeners so that one signature serves each case; a is the one whose handler
    // runs it.
    std::function<void(PingBroadcaster&, Recorder& a, Recorder& c, Recorder& d)> remove;
    Log expectFirst;  // broadcast 1, during which the removal happens
    Log expectSecond; // broadcast 2
};

TEST(Messaging, RemovalDuringBroadcastTakesEffectAtOnceAndIsTidiedAfterwards)
{
    // In "itself", a:1 is still logged because the entry is made before the removal. In "then
    // added back", c loses its old place: it misses broadcast 1 and is called last in broadcast 2,
    // after d.
    const std::vector<RemovalCase> cases = {
        {"itself", [](PingBroadcaster& b, Recorder& a, Recorder&, Recorder&) { b.RemoveListener(a); },
         {"a:1", "c:1", "d:1"}, {"c:2", "d:2"}},
        {"a later one", [](PingBroadcaster& b, Recorder&, Recorder& c, Recorder&) { b.RemoveListener(c); },
         {"a:1", "d:1"}, {"a:2", "d:2"}},
        {"by the listener's side", [](PingBroadcaster& b, Recorder&, Recorder&, Recorder& d) { d.StopListeningTo(b); },
         {"a:1", "c:1"}, {"a:2", "c:2"}},
        {"all", [](PingBroadcaster& b, Recorder&, Recorder&, Recorder&) { b.RemoveAllListeners(); },
         {"a:1"}, {}},
        {"then added back", [](PingBroadcaster& b, Recorder&, Recorder& c, Recorder&) { b.RemoveListener(c); b.AddListener(c); },
         {"a:1", "d:1"}, {"a:2", "d:2", "c:2"}},
    };
    for (const RemovalCase& rc : cases) {
        SCOPED_TRACE(rc.name);
        Log log;
        PingBroadcaster b;
        Recorder a("a", log), c("c", log), d("d", log);
        b.AddListener(a);
        b.AddListener(c);
        b.AddListener(d);
        // Limits the removal to broadcast 1. Without it, "then added back" would take c out and
        // add it again during broadcast 2, and c:2 would be missing from the log.
        bool done = false;
        a.action = [&](PingMessage const&) {
            if (!done) {
                done = true;
                rc.remove(b, a, c, d);
            }
        };
        b.BroadcastMessage(PingMessage{1});
        EXPECT_EQ(log, rc.expectFirst);
        log.clear();
        b.BroadcastMessage(PingMessage{2});
        EXPECT_EQ(log, rc.expectSecond);
    }
}

TEST(Messaging, RemovalInNestedBroadcastIsDeferredToTheOutermostEnd)
{
    Log log;
    PingBroadcaster b;
    Recorder a("a", log), c("c", log), d("d", log);
    b.AddListener(a);
    b.AddListener(c);
    b.AddListener(d);
    // Traced: a:1 and c:1, then the nested pass gives a:2, skips c and gives d:2, where a is
    // removed. The outer pass must still find d at its place after that, giving d:1.
    c.action = [&](PingMessage const& m) {
        if (m.value == 1)
            b.BroadcastMessage(PingMessage{2}); // a hears it; c is inside; d removes a
    };
    d.action = [&](PingMessage const& m) {
        if (m.value == 2)
            b.RemoveListener(a);
    };
    b.BroadcastMessage(PingMessage{1});
    EXPECT_EQ(log, (Log{"a:1", "c:1", "a:2", "d:2", "d:1"}));
    EXPECT_FALSE(b.HasListener(a));
    // Once the outermost broadcast has ended, the count no longer includes a.
    EXPECT_EQ(b.GetListenerCount(), 2u);
}

TEST(Messaging, ListenerAddedDuringBroadcastWaitsForTheOutermostEnd)
{
    Log log;
    PingBroadcaster b;
    Recorder a("a", log), c("c", log), late("late", log);
    b.AddListener(a);
    b.AddListener(c);
    a.action = [&](PingMessage const& m) {
        if (m.value == 1) {
            b.AddListener(late);
            // The new listener is registered at once, although no broadcast calls it yet.
            EXPECT_TRUE(b.HasListener(late));
        }
    };
    c.action = [&](PingMessage const& m) {
        if (m.value == 1)
            b.BroadcastMessage(PingMessage{2}); // nested: late still waits
    };
    b.BroadcastMessage(PingMessage{1});
    // The nested message reaches a alone: c is inside its own handler and late is still waiting.
    // Message 3, sent after the outermost end, reaches late in third place.
    EXPECT_EQ(log, (Log{"a:1", "c:1", "a:2"}));
    log.clear();
    b.BroadcastMessage(PingMessage{3});
    EXPECT_EQ(log, (Log{"a:3", "c:3", "late:3"}));
}

TEST(Messaging, DestroyedListenerIsUnregisteredEverywhere)
{
    Log log;
    PingBroadcaster first, second;
    Recorder c("c", log);
    {
        // The inner scope ends a's life while it is registered with two broadcasters, and its
        // destructor has to leave both.
        Recorder a("a", log);
        first.AddListener(a);
        second.AddListener(a);
        first.AddListener(c);
        EXPECT_EQ(first.GetListenerCount(), 2u);
    }
    EXPECT_EQ(first.GetListenerCount(), 1u);
    EXPECT_EQ(second.GetListenerCount(), 0u);
    first.BroadcastMessage(PingMessage{1});
    second.BroadcastMessage(PingMessage{2});
    EXPECT_EQ(log, (Log{"c:1"}));
}

TEST(Messaging, ListenerDestroyedDuringBroadcastIsSafe)
{
    const std::vector<std::pair<const char*, bool>> cases = {{"destroys itself", true},
                                                              {"destroys a later one", false}};
    for (const auto& [name, self] : cases) {
        SCOPED_TRACE(name);
        Log log;
        PingBroadcaster b;
        auto a = std::make_unique<Recorder>("a", log);
        auto c = std::make_unique<Recorder>("c", log);
        Recorder d("d", log);
        b.AddListener(*a);
        b.AddListener(*c);
        b.AddListener(d);
        // A plain copy of the structured binding, because lambdas could not capture such bindings
        // before C++20.
        const bool destroySelf = self;
        // This closure is stored in the Recorder that it may destroy, so its captures can be gone
        // after a.reset(); destroySelf is read before that.
        a->action = [&](PingMessage const&) {
            if (destroySelf)
                a.reset(); // the handler's own object goes away inside the handler
            else
                c.reset();
        };
        b.BroadcastMessage(PingMessage{1});
        EXPECT_EQ(log, destroySelf ? (Log{"a:1", "c:1", "d:1"}) : (Log{"a:1", "d:1"}));
        // One listener of three is gone in either case, so the entry of a destroyed listener must
        // not be counted.
        EXPECT_EQ(b.GetListenerCount(), 2u);
    }
}

TEST(Messaging, DestroyedBroadcasterDetachesItsListeners)
{
    Log log;
    Recorder a("a", log);
    {
        // Here the broadcaster dies first, the reverse of the destroyed-listener tests, and must
        // drop itself from a's registrations.
        PingBroadcaster b;
        a.ListenTo(b);
        EXPECT_TRUE(a.IsListeningTo(b));
    }
    // a's destructor must not reach the gone broadcaster; registering anew works.
    PingBroadcaster again;
    a.ListenTo(again);
    again.BroadcastMessage(PingMessage{1});
    EXPECT_EQ(log, (Log{"a:1"}));
}

TEST(Messaging, BroadcasterDestroyedInsideAHandlerStopsTheBroadcast)
{
    Log log;
    auto b = std::make_unique<PingBroadcaster>();
    Recorder a("a", log), c("c", log);
    b->AddListener(a);
    b->AddListener(c);
    // Destroys the broadcaster while its own BroadcastMessage is still running, so that call must
    // notice and return without touching its members. c is registered but must not be called.
    a.action = [&](PingMessage const&) { b.reset(); };
    b->BroadcastMessage(PingMessage{1});
    EXPECT_EQ(log, (Log{"a:1"}));
    EXPECT_FALSE(a.IsInHandler());
    // Both listeners were detached: destroying them later touches nothing.
}

TEST(Messaging, StopListeningLeavesEveryBroadcaster)
{
    Log log;
    PingBroadcaster first, second;
    Recorder a("a", log);
    a.ListenTo(first);
    a.ListenTo(second);
    // Takes no broadcaster and ends all registrations at once, unlike StopListeningTo, which names
    // one.
    a.StopListening();
    first.BroadcastMessage(PingMessage{1});
    second.BroadcastMessage(PingMessage{2});
    EXPECT_TRUE(log.empty());
    EXPECT_FALSE(a.IsListeningTo(first));
}

TEST(Messaging, CopiesCarryNoRegistrations)
{
    Log log;
    PingBroadcaster b;
    Recorder a("a", log);
    // Disabled before copying so that the copy can show the difference: the enabled state is
    // copied, the registration is not.
    a.SetEnabled(false);
    b.AddListener(a);
    PingBroadcaster copyOfB(b);
    EXPECT_EQ(copyOfB.GetListenerCount(), 0u);
    Recorder copyOfA(a);
    EXPECT_FALSE(copyOfA.IsListeningTo(b));
    EXPECT_FALSE(copyOfA.IsEnabled());
    // Copying a must not add a second listener to b either.
    EXPECT_EQ(b.GetListenerCount(), 1u);
}

} // namespace
