/*
 * Drives a MessageQueue directly with messages built by Make, while a fake clock decides their
 * age. The fixture starts the clock at 1000 seconds, and a test moves it forward to make messages
 * expire. Appended messages are left to the queue, while one handed out by getNextMessage is
 * deleted by the test. Only the expiry test initialises Harrowby, because its notices arrive in
 * the main object's incoming queue.
 */
#include <gtest/gtest.h>

#include "services/messaging/Harrowby.h"
#include "services/messaging/MessageQueue.h"
#include "services/messaging/Setup.h"
#include "services/messaging/tests/MessagingTestSupport.h"

using namespace QvObjects;
using messaging_test::Str;
using Message = Harrowby::Message;
using HarrowbyData::MessageQueue;

namespace {

// The caller owns the result until a queue accepts it. Target and sender are filled by default
// because append refuses an unaddressed message.
Message* Make(const char* type, unsigned long serial, const char* target = "t", const char* sender = "s")
{
    Message* m = new Message;
    m->type.assign(type);
    m->serialNumber = serial;
    m->target.assign(target);
    m->sender.assign(sender);
    return m;
}

class MessagingQueue : public ::testing::Test {
protected:
    void SetUp() override
    {
        messaging_test::gFakeSeconds = 1000;
        HarrowbyUtils::setClock(&messaging_test::FakeSeconds);
    }
    void TearDown() override
    {
        // Runs after each test, including those that never called init. m_dir is destroyed only
        // after TearDown, so the runtime folder still exists while Harrowby shuts down.
        Harrowby::InitTerm::term();
        HarrowbyUtils::setClock(nullptr);
    }
    messaging_test::ShortRuntimeDir m_dir;
};

} // namespace

TEST_F(MessagingQueue, AppendingGivesTheDefaultLifeAndRefusesAnUnaddressedMessage)
{
    MessageQueue q;
    Message* m = Make("Tavrune", 1);
    // A timestamp of 0 is filled in from the clock, giving 1000, and a timeout that was not set
    // becomes 600 seconds.
    m->timestamp = 0;
    ASSERT_TRUE(q.append(m));
    EXPECT_EQ(m->timeout, 600);
    EXPECT_EQ(m->timestamp, 1000);
    // This message lives on the stack, so a queue that kept it would be left with a dangling
    // pointer.
    Message unaddressed;
    EXPECT_FALSE(q.append(&unaddressed));
    EXPECT_FALSE(q.append(nullptr));
}

TEST_F(MessagingQueue, WatchersAreSetAsideByALookUpAndKept)
{
    MessageQueue q;
    Message* watcher = Make("Ignore", 5);
    watcher->timeout = 60;
    Message* script = Make("Tavrune", 6);
    q.append(watcher);
    q.append(script);
    // The watcher was appended first, but a look-up without a number passes over it and returns
    // the script. The watcher stays queued, hence the count of 1.
    Message* next = q.getNextMessage(HarrowbyData::HB_INVALID_MESSAGE_NUMBER);
    EXPECT_EQ(next, script);
    delete next;
    EXPECT_EQ(q.count(), 1);

    Message* seven = Make("Ignore", 1);
    // This is the number asked for below, so this watcher is set aside, while the older one in
    // front of it, which has no such reference, is returned.
    seven->receivedRef = 7;
    seven->timeout = 60;
    Message* other = Make("Ignore", 2);
    other->timeout = 60;
    q.append(seven);
    q.append(other);
    // With a number, a watcher of another number is returned like any message.
    Message* taken = q.getNextMessage(7);
    EXPECT_EQ(taken, watcher);
    delete taken;
    // Only watchers are left, and without a number none of them qualifies, so nothing is removed
    // and both remain.
    EXPECT_FALSE(q.removeMessage(HarrowbyData::HB_INVALID_MESSAGE_NUMBER));
    EXPECT_EQ(q.count(), 2);
}

TEST_F(MessagingQueue, AnExpiredMessageTellsItsSenderWhenItAsked)
{
    ASSERT_TRUE(Harrowby::InitTerm::init(SoString("queueapp-1.0"), true));
    Harrowby* main = Harrowby::get(nullptr);
    ASSERT_NE(main, nullptr);
    const SoString self = main->getAppName();
    struct Case {
        const char* version;
        const char* detector;
        bool notified;
        bool sameSerial;
    };
    // A 2.05 message brings back a Timeout with its own serial 42. A 1.0 message brings back its
    // own type under a new serial. With TIMEOUT_DETECTOR set to SENDER no notice is sent.
    const Case cases[] = {{"2.05", "", true, true}, {"1.0", "", true, false}, {"2.05", "SENDER", false, false}};
    for (const Case& c : cases) {
        MessageQueue q;
        Message* m = Make("Custom", 42, "elsewhere-1.0", self.c_str());
        m->version.assign(c.version);
        m->responseRequest.assign("Result Timeout");
        m->timeout = 10;
        if (*c.detector)
            m->setHeader("TIMEOUT_DETECTOR", c.detector);
        q.append(m);
        // Queued at 1000 with a life of 10, the message survives 1009 and is expired at exactly
        // 1010.
        messaging_test::gFakeSeconds = 1009;
        q.removeExpiredMessages();
        EXPECT_EQ(q.count(), 1) << c.version;
        messaging_test::gFakeSeconds = 1010;
        // Nothing calls removeExpiredMessages at 1010: the look-up itself drops the expired
        // message and sends the notice.
        EXPECT_EQ(q.getNextMessage(HarrowbyData::HB_INVALID_MESSAGE_NUMBER), nullptr);
        EXPECT_TRUE(q.isEmpty());
        // The newest entry is the notice, if one came. On an empty queue the index is -1, which is
        // why the case without a notice also accepts null.
        const Message* notice = main->incoming().at(main->incoming().count() - 1);
        if (!c.notified) {
            EXPECT_TRUE(notice == nullptr || notice->serialNumber != 42 || Str(notice->type) != "Timeout");
            continue;
        }
        ASSERT_NE(notice, nullptr) << c.version;
        // Target and sender are swapped, so the notice looks like an answer from the application
        // that was never reached.
        EXPECT_EQ(Str(notice->target), Str(self));
        EXPECT_EQ(Str(notice->sender), "elsewhere-1.0");
        if (c.sameSerial) {
            EXPECT_EQ(Str(notice->type), "Timeout");
            EXPECT_EQ(notice->serialNumber, 42u);
        } else {
            EXPECT_EQ(Str(notice->type), "Custom");
            EXPECT_NE(notice->serialNumber, 42u);
        }
        // Empties the incoming queue so that the next case finds its own notice last. The case
        // without a notice skips this and the clock reset below, so it has to stay last in the
        // table.
        while (Message* drop = main->incoming().getNextMessage(HarrowbyData::HB_INVALID_MESSAGE_NUMBER))
            delete drop;
        messaging_test::gFakeSeconds = 1000;
    }
}

TEST_F(MessagingQueue, OnlyTheSendersOwnTimeoutWatchersAreRemovedBySerial)
{
    MessageQueue q;
    // The two messages differ only in their response request. Serial 5 removes the one asking for
    // exactly "Timeout" and leaves "Timeout Processed".
    Message* watcher = Make("Ignore", 5, "me", "me");
    watcher->responseRequest.assign("Timeout");
    watcher->timeout = 61;
    Message* processed = Make("Ignore", 5, "me", "me");
    processed->responseRequest.assign("Timeout Processed");
    processed->timeout = 61;
    q.append(watcher);
    q.append(processed);
    // The answer is false even though the watcher is taken out; the count and the remaining entry
    // show the removal.
    EXPECT_FALSE(q.removeTimeoutMessage(5));
    ASSERT_EQ(q.count(), 1);
    EXPECT_EQ(q.at(0), processed);
}
