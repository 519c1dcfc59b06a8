/*
 * Exercises messaging instances through real sends: numbering, reply requests, handler answers,
 * digest checks, expiry and the limit on the incoming queue. A test starts the library under an
 * application name, puts in handlers that record into its own local variables, sends a message and
 * then pumps so that messages and replies get dispatched. Replies find their handler by message
 * type and serial number, so a test has to know or fix the number before it can listen for the
 * answer. The fixture ends the library after each test, which lets the next one start it again
 * under the same or another name.
 */
#include <chrono>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "services/messaging/Harrowby.h"
#include "services/messaging/HarrowbyUtils.h"
#include "services/messaging/InterAppStream.h"
#include "services/messaging/Message.h"
#include "services/messaging/MessageQueue.h"
#include "services/messaging/Setup.h"
#include "services/messaging/tests/MessagingTestSupport.h"

using namespace QvObjects;
using messaging_test::Child;
using messaging_test::Str;
using Message = Harrowby::Message;
using HarrowbyData::HB_INVALID_MESSAGE_NUMBER;

namespace {

// Keeps what it is handed; answers `code` with `result`.
struct Recorder : Harrowby::MsgHandler {
    const char* type;
    unsigned long serial;
    int code;
    std::string result;
    // Must not be null, while `body` and `errorCode` may be. All three point at variables of the
    // test, so the handler must not be called once those have gone out of scope.
    int* calls;
    std::string* body;
    std::string* errorCode;
    Recorder(const char* t, unsigned long s, int* c, std::string* b = nullptr, std::string* e = nullptr,
             int returned = 0, std::string answer = "")
        : type(t), serial(s), code(returned), result(std::move(answer)), calls(c), body(b), errorCode(e)
    {
    }
    int handleMessage(int, Message& message, SoString* out) override
    {
        ++*calls;
        if (body)
            *body = Str(message.body);
        if (errorCode)
            *errorCode = Str(message.getUserHeaderValue("Error-Code"));
        if (out)
            out->assign(result.c_str());
        // The return value decides the kind of reply: 0 sends `result` back as a "Result", while 7
        // sends it as an "Error" whose Error-Code is "7".
        return code;
    }
    SoString getMsgType() const override { return SoString(type); }
    unsigned long getSerialNumber() const override { return serial; }
};

// The members are built before SetUp and destroyed after TearDown, so the runtime folder outlasts
// the running library.
class MessagingCore : public ::testing::Test {
protected:
    void SetUp() override { Message::setCreateDigest(true); }
    // Runs even when a failed ASSERT leaves the test early, so neither a started library nor the
    // fake clock reaches the next test.
    void TearDown() override
    {
        Harrowby::InitTerm::term();
        HarrowbyUtils::setClock(nullptr);
    }
    // Gives null when the library refuses to start; tests check this before using the instance.
    Harrowby* Start(const char* name)
    {
        if (!Harrowby::InitTerm::init(SoString(name), true))
            return nullptr;
        return Harrowby::get(nullptr);
    }
    // Pumps for the whole time and doesn't stop at the first reply, so a count of 1 afterwards
    // also shows that no second call came in that time.
    static void PumpFor(int ms)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < end) {
            Harrowby::pump(Harrowby::kBoth, nullptr);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    messaging_test::ShortRuntimeDir m_dir;
    messaging_test::KeepMessageSwitches m_switches;
};

} // namespace

TEST_F(MessagingCore, SerialNumbersFollowTheContextsNextOneAndAGivenOneIsKept)
{
    Harrowby* main = Start("coreapp-1.0");
    ASSERT_NE(main, nullptr);
    // A second start while the library runs is refused, and the first instance stays usable.
    EXPECT_FALSE(Harrowby::InitTerm::init(SoString("coreapp-1.0"), true));
    EXPECT_EQ(Str(main->getAppName()), "coreapp-1.0");
    // The process's context numbers on from what an earlier start of the
    // same process sent (one in a fresh process); a given number is kept.
    const unsigned long given[] = {0, 5, 0};
    unsigned long first = 0;
    for (int i = 0; i < 3; ++i) {
        Message m;
        m.target.assign("coreapp-1.0");
        m.body.assign("x");
        m.serialNumber = given[i];
        EXPECT_TRUE(main->send(m, false, 0, nullptr));
        if (i == 0) {
            first = m.serialNumber;
            EXPECT_GE(first, 1u);
        }
        // A serial number of 0 asks for the next one, which send writes back into the message. If
        // the first is 1, the three messages carry 1, 5 and 2: the given 5 does not move the count
        // on.
        EXPECT_EQ(m.serialNumber, i == 1 ? 5u : first + (i == 2 ? 1 : 0));
    }
    // Delivered locally, in order.
    EXPECT_EQ(main->incoming().count(), 3);
    EXPECT_EQ(main->incoming().at(1)->serialNumber, 5u);
}

TEST_F(MessagingCore, WhatIsSentAndHowItAsksForReplies)
{
    Harrowby* main = Start("coreapp-1.0");
    ASSERT_NE(main, nullptr);
    Message empty;
    empty.target.assign("coreapp-1.0");
    // A message with a target but no body is refused and leaves nothing in the queue.
    EXPECT_FALSE(main->send(empty, false, 0, nullptr));
    EXPECT_TRUE(main->incoming().isEmpty());
    struct Case {
        const char* type;
        const char* request;
        const char* sent;
    };
    // A "Tavrune" message asking for "Result" gets " Processed" added to its request. One that
    // already names it is left as it is, not given it twice, and a "Debug" message is not changed.
    for (const Case c : {Case{"Tavrune", "Result", "Result Processed"}, Case{"Debug", "Result", "Result"},
                         Case{"Tavrune", "Processed Result", "Processed Result"}}) {
        Message m;
        m.target.assign("coreapp-1.0");
        m.type.assign(c.type);
        m.body.assign("b");
        m.responseRequest.assign(c.request);
        EXPECT_TRUE(main->send(m, false, 0, nullptr));
        EXPECT_EQ(Str(m.responseRequest), c.sent);
    }
}

TEST_F(MessagingCore, AnUnreachableTargetWithoutLaunchingAnswersAnError)
{
    Harrowby* main = Start("coreapp-1.0");
    ASSERT_NE(main, nullptr);
    Message m;
    m.target.assign("absent-1.0");
    m.body.assign("x");
    m.responseRequest.assign("Error");
    // A fixed number lets the handler be put in before the send.
    m.serialNumber = 33;
    int calls = 0;
    std::string body, code;
    // changeHandler hands back the handler it replaced, which is the caller's to delete; with none
    // before, deleting null does nothing. The new one now belongs to the instance.
    delete main->changeHandler(new Recorder("Error", 33, &calls, &body, &code));
    EXPECT_FALSE(main->send(m, false, 0, nullptr));
    PumpFor(200);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(body, "ERROR: LAUNCHING IS SUPPRESSED");
    EXPECT_EQ(code, "59");
    // The handler of that one message is gone after it answered.
    EXPECT_EQ(main->findHandler(SoString("Error"), 33), nullptr);
}

TEST_F(MessagingCore, HandlersAnswerWithResultsErrorsAndExceptions)
{
    Harrowby* main = Start("coreapp-1.0");
    ASSERT_NE(main, nullptr);
    Harrowby* side = Harrowby::createInstance(SoString("side-1.0"), false);
    ASSERT_NE(side, nullptr);
    // Names no type or serial number of its own, so it is registered under those the base class
    // gives.
    struct Throwing : Harrowby::MsgHandler {
        int handleMessage(int, Message&, SoString*) override { throw 1; }
    };
    struct Case {
        Harrowby::MsgHandler* handler;
        const char* kind;
        const char* body;
        const char* code;
    };
    int calls = 0;
    const Case cases[] = {
        {new Recorder("Tavrune", HB_INVALID_MESSAGE_NUMBER, &calls, nullptr, nullptr, 0, "done"), "Result", "done", ""},
        {new Recorder("Tavrune", HB_INVALID_MESSAGE_NUMBER, &calls, nullptr, nullptr, 7, "bad"), "Error", "bad", "7"},
        {new Throwing, "Error", "Exception", "-29"},
    };
    for (const Case& c : cases) {
        delete main->changeHandler(c.handler);
        Message m;
        m.target.assign("coreapp-1.0");
        m.sender.assign("side-1.0");
        m.body.assign("script");
        m.responseRequest.assign("Result Error");
        ASSERT_TRUE(main->send(m, false, 0, nullptr));
        int replies = 0;
        std::string body, code;
        // The number to listen for is known only after the send. Putting the handler in this late
        // still works because the script waits in the queue until PumpFor dispatches it.
        delete side->changeHandler(new Recorder(c.kind, m.serialNumber, &replies, &body, &code));
        PumpFor(200);
        EXPECT_EQ(replies, 1) << c.kind;
        EXPECT_EQ(body, c.body);
        EXPECT_EQ(code, c.code);
        // Takes the row's handler back out of the instance and frees it.
        delete main->removeHandler(SoString("Tavrune"), HB_INVALID_MESSAGE_NUMBER);
    }
}

TEST_F(MessagingCore, ARejectedMessageIsAnsweredAndNeverHandled)
{
    Harrowby* main = Start("coreapp-1.0");
    ASSERT_NE(main, nullptr);
    Harrowby* side = Harrowby::createInstance(SoString("side-1.0"), true);
    ASSERT_NE(side, nullptr);
    // Everything the digest covers; the rows put their digest line in front of it. Content-Length
    // is 6 for the six characters of "script", so a change to the body needs a new length too.
    const std::string rest = "@HB>Version:2.05\nTarget:coreapp-1.0\nSender:side-1.0\n"
                             "Response-Request:Error Result\nSerial-Number:9\nContent-Length:6\n\nscript";
    // A receiver with a key of the user's takes only what that key signed;
    // one without a key (no home folder) has nothing to check and takes
    // what carries no digest.
    struct Case {
        const char* what;
        std::string text;
        bool receiverHasKey;
        bool refused;
    };
    // The valid digest is computed while the table is built, before any row empties HOME.
    const Case cases[] = {
        {"a wrong digest", "@HB>MD5:not-the-digest\n" + rest, true, true},
        {"no digest line", rest, true, true},
        {"a digest of another kind only", "@HB>Digest:0123\n" + rest, true, true},
        {"the user's digest", "@HB>MD5:" + Str(HarrowbyUtils::getMD5(SoString(rest.c_str()))) + "\n" + rest, true,
         false},
        {"no digest line, the receiver without a key", rest, false, false},
    };
    const char* home = std::getenv("HOME");
    // A copy, because setenv may invalidate the pointer that getenv returned.
    const std::string savedHome = home ? home : "";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (!c.receiverHasKey)
            setenv("HOME", "", 1);
        int handled = 0;
        delete main->changeHandler(new Recorder("Tavrune", HB_INVALID_MESSAGE_NUMBER, &handled));
        int errors = 0, results = 0;
        std::string body, code;
        // Both kinds of reply are listened for, as each row expects exactly one of them. The
        // recorder left unanswered still points at its row's counters, and the next row replaces
        // it before they could be used again.
        delete side->changeHandler(new Recorder("Error", 9, &errors, &body, &code));
        delete side->changeHandler(new Recorder("Result", 9, &results));
        // Goes straight to the stream, so the text arrives as written, without Message or send
        // adding a digest or headers.
        ASSERT_TRUE(side->stream()->send(SoString("coreapp-1.0"), SoString(c.text.c_str())));
        PumpFor(300);
        // HOME is put back only after the pumping, so that it is still empty while the message is
        // being checked.
        setenv("HOME", savedHome.c_str(), 1);
        EXPECT_EQ(handled, c.refused ? 0 : 1);
        EXPECT_EQ(errors, c.refused ? 1 : 0);
        EXPECT_EQ(results, c.refused ? 0 : 1);
        if (c.refused) {
            EXPECT_EQ(body, "ERROR: MESSAGE REJECTED");
            EXPECT_EQ(code, "53");
        }
    }
}

TEST_F(MessagingCore, AMessageForATargetThatStaysDownExpiresAfterTenMinutes)
{
    // Set before the library starts, so the message is queued at second 1000.
    messaging_test::gFakeSeconds = 1000;
    HarrowbyUtils::setClock(&messaging_test::FakeSeconds);
    Harrowby* main = Start("coreapp-1.0");
    ASSERT_NE(main, nullptr);
    // The target's message thread answers, its instance takes nothing.
    InterAppStream thread(SoString("down-1.0#thread"), true);
    ASSERT_TRUE(thread.isGood());
    Message m;
    m.target.assign("down-1.0");
    m.body.assign("x");
    m.responseRequest.assign("Timeout");
    m.setHeader("TIMEOUT_DETECTOR", "TARGET");
    // False here does not mean the message is lost: it stays in the outgoing queue to be tried
    // again.
    EXPECT_FALSE(main->send(m, true, 0, nullptr));
    EXPECT_EQ(main->outgoing().count(), 1);
    main->processOutgoingMessage();
    EXPECT_EQ(main->outgoing().count(), 1);
    // 599 seconds after the send, just inside the 600 allowed; 1601 below is 601 seconds, just
    // past them.
    messaging_test::gFakeSeconds = 1599;
    main->processOutgoingMessage();
    EXPECT_EQ(main->outgoing().count(), 1);
    messaging_test::gFakeSeconds = 1601;
    main->processOutgoingMessage();
    main->processOutgoingMessage();
    EXPECT_EQ(main->outgoing().count(), 0);
    bool notified = false;
    for (long i = 0; i < main->incoming().count(); ++i) {
        const Message* n = main->incoming().at(i);
        // The notice carries the number of the expired message, which send filled in although it
        // returned false.
        notified |= Str(n->type) == "Timeout" && n->serialNumber == m.serialNumber;
    }
    EXPECT_TRUE(notified);
}

TEST_F(MessagingCore, AScriptSentToAnotherProcessIsAnsweredWithItsResult)
{
    // Runs in the other process and reports through its exit code: 6 when the library does not
    // start, 7 when the handler was not called exactly once, 0 otherwise.
    Child child([](const std::function<void()>& ready, int stop) {
        Message::setCreateDigest(true);
        if (!Harrowby::InitTerm::init(SoString("childapp-1.0"), true))
            _exit(6);
        Harrowby* self = Harrowby::get(nullptr);
        int calls = 0;
        delete self->changeHandler(new Recorder("Tavrune", HB_INVALID_MESSAGE_NUMBER, &calls, nullptr, nullptr, 0,
                                                "got it"));
        // Told only once the handler is in place, so the parent's script cannot arrive before it.
        ready();
        pollfd p{stop, POLLIN, 0};
        // The poll also paces the loop: it waits up to 10 ms, returns 0 while no stop has come,
        // and ends the loop once the descriptor has something to report.
        while (poll(&p, 1, 10) == 0)
            Harrowby::pump(Harrowby::kBoth, nullptr);
        Harrowby::InitTerm::term();
        _exit(calls == 1 ? 0 : 7);
    });
    ASSERT_TRUE(child.ready());
    Harrowby* main = Start("parentapp-1.0");
    ASSERT_NE(main, nullptr);
    Message m;
    m.target.assign("childapp-1.0");
    m.body.assign("run();");
    m.responseRequest.assign("Result");
    m.serialNumber = 77;
    int replies = 0;
    std::string body;
    delete main->changeHandler(new Recorder("Result", 77, &replies, &body));
    // With a wait of 5 instead of 0, the reply is handled before send returns, so the checks
    // follow without any pumping.
    EXPECT_TRUE(main->send(m, false, 5, nullptr));
    EXPECT_EQ(replies, 1);
    EXPECT_EQ(body, "got it");
    EXPECT_EQ(child.stop(), 0);
}

TEST_F(MessagingCore, AnIncomingQueueTakesABoundedNumberFromOutside)
{
    Harrowby* main = Start("coreapp-1.0");
    ASSERT_NE(main, nullptr);
    InterAppStream outside(SoString("outside-1.0"), true);
    std::string text;
    // One send carries 300 messages numbered 1 to 300, each a one-character body followed by a
    // newline. The count must stay above kMaxIncoming, or the limit would not be reached.
    for (int i = 0; i < 300; ++i)
        text += "Target:coreapp-1.0\nSender:outside-1.0\nSerial-Number:" + std::to_string(i + 1) +
                "\nContent-Length:1\n\nx\n";
    ASSERT_TRUE(outside.send(SoString("coreapp-1.0"), SoString(text.c_str())));
    // The message thread receives without dispatching.
    for (int i = 0; i < 100 && main->incoming().count() < Harrowby::kMaxIncoming; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // The loop above gives up after about a second or stops as soon as the limit is reached; this
    // further wait gives messages beyond the limit time to show up in the count.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(main->incoming().count(), Harrowby::kMaxIncoming);
}
