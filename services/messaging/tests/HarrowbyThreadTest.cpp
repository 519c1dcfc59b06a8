#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "services/messaging/Connector.h"
#include "services/messaging/ConnectorAppInfo.h"
#include "services/messaging/Harrowby.h"
#include "services/messaging/HarrowbyThread.h"
#include "services/messaging/HarrowbyUtils.h"
#include "services/messaging/InterAppStream.h"
#include "services/messaging/Message.h"
#include "services/messaging/Specifier.h"
#include "services/messaging/tests/MessagingTestSupport.h"

using namespace QvObjects;
using messaging_test::Str;
using Message = Harrowby::Message;

namespace {

double gPumpMs = 0;
double PumpMs()
{
    return gPumpMs;
}

class MessagingThread : public ::testing::Test {
protected:
    void TearDown() override
    {
        Harrowby::InitTerm::term();
        HarrowbyThread::setPumpClock(nullptr);
    }
    HarrowbyThread* Start(const char* name)
    {
        if (!Harrowby::InitTerm::init(SoString(name), true))
            return nullptr;
        HarrowbyThread* thread = HarrowbyThread::getMainThread();
        for (int i = 0; thread && i < 200 && thread->getSpecifier().isEmpty(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return thread;
    }
    static std::string Ask(const char* target, const char* question, long timeout = 2)
    {
        static unsigned long serial = 1000;
        return Str(
            HarrowbyUtils::ping(SoString(target), true, SoString(question), ++serial, timeout, nullptr, nullptr));
    }
    static std::string Run(const std::string& command)
    {
        std::string out;
        if (FILE* pipe = popen(command.c_str(), "r")) {
            char buffer[256];
            while (fgets(buffer, sizeof buffer, pipe))
                out += buffer;
            pclose(pipe);
        }
        return out;
    }
    messaging_test::ShortRuntimeDir m_dir;
};

} // namespace

TEST_F(MessagingThread, QuestionsGetTheirAnswers)
{
    HarrowbyThread* thread = Start("pingapp-1.0");
    ASSERT_NE(thread, nullptr);
    EXPECT_EQ(Str(thread->getSpecifier()), "pingapp-1.0#thread");
    struct Case {
        const char* target;
        const char* question;
        long timeout;
        const char* answer;
    };
    const Case cases[] = {
        {"pingapp-1.0", "STATUS", 2, "IDLE"},
        {"pingapp-1.0", "", 2, "ECHO_RESPONSE"},
        {"pingapp-1.0", "no such key", 2, "UNDEFINED"},
        {"pingapp-1.0", "MAIN", 2, "MAIN"},
        {"pingapp-1.0", "STATUS", 0, "NOERROR"},
        {"pingapp-1.0", "FWDMESSAGES=watcher-1.0", 2, "watcher-1.0"},
        {"pingapp-1.0", "FWDMESSAGES", 2, "watcher-1.0"},
        {"pingapp-1.0", "LAUNCHED", 2, "LAUNCHED"},
        {"pingapp-1.0", "OTHER=x", 1, "Timeout"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Ask(c.target, c.question, c.timeout), c.answer) << c.question;
    // A forwarding target is a handler of the main instance until removed.
    EXPECT_NE(Harrowby::get(nullptr)->findHandler(SoString("FWDMESSAGES"), ~0UL), nullptr);
    EXPECT_EQ(Ask("pingapp-1.0", "FWDMESSAGES=", 1), "Timeout");
    EXPECT_EQ(Harrowby::get(nullptr)->findHandler(SoString("FWDMESSAGES"), ~0UL), nullptr);
    // The diagnostics come back as the body.
    EXPECT_NE(Ask("pingapp-1.0", "INFO").find("/pingapp-1.0/thread;1;Thread;pingapp-1.0#thread;"), std::string::npos);
}

// A question that is not signed with the user's key is not answered: it
// could make the application forward every message it gets to another.
TEST_F(MessagingThread, AnUnsignedQuestionIsNotAnswered)
{
    ASSERT_NE(Start("pingapp-1.0"), nullptr);
    // (The first question sets the switches from the registry.)
    EXPECT_EQ(Ask("pingapp-1.0", "STATUS", 2), "IDLE");
    Message::setCreateDigest(false);
    EXPECT_EQ(Ask("pingapp-1.0", "FWDMESSAGES=watcher-1.0", 1), "Timeout");
    EXPECT_EQ(Ask("pingapp-1.0", "STATUS", 1), "Timeout");
    Message::setCreateDigest(true);
    EXPECT_EQ(Harrowby::get(nullptr)->findHandler(SoString("FWDMESSAGES"), ~0UL), nullptr);
    EXPECT_EQ(Ask("pingapp-1.0", "STATUS", 2), "IDLE");
}

TEST_F(MessagingThread, ATargetWithoutAnEndpointIsAnsweredWithoutWaiting)
{
    ASSERT_NE(Start("pingapp-1.0"), nullptr);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(Ask("absent-1.0", "STATUS", 10), "ISNOTINSTALLED");
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    EXPECT_EQ(Str(Harrowby::Specifier("absent-1.0", true).status()), "ISNOTINSTALLED");
    EXPECT_EQ(Str(Harrowby::Specifier("pingapp-1.0", true).status()), "IDLE");
}

TEST_F(MessagingThread, AnApplicationThatStoppedPumpingIsBusy)
{
    gPumpMs = 1000;
    HarrowbyThread::setPumpClock(&PumpMs);
    HarrowbyThread* thread = Start("pingapp-1.0");
    ASSERT_NE(thread, nullptr);
    const SoString status(HarrowbyThread::HB_STATUS);
    // Never busy while the pump's pace is unknown.
    gPumpMs = 100000;
    EXPECT_EQ(Str(thread->getValueForKey(status)), "IDLE");
    gPumpMs = 2000;
    thread->setKeyValuePair(status, SoString("PUMPING"));
    thread->setKeyValuePair(status, SoString("IDLE"));
    EXPECT_EQ(thread->averagePumpInterval(), 1000);
    gPumpMs = 3000;
    thread->setKeyValuePair(status, SoString("PUMPING"));
    thread->setKeyValuePair(status, SoString("IDLE"));
    // A long pause leaves the average as it was.
    gPumpMs = 23000;
    thread->setKeyValuePair(status, SoString("PUMPING"));
    EXPECT_EQ(thread->averagePumpInterval(), 1000);
    thread->setKeyValuePair(status, SoString("IDLE"));
    gPumpMs = 33001;
    EXPECT_EQ(Ask("pingapp-1.0", "STATUS"), "BUSY");
    EXPECT_FALSE(thread->isIdle());
    gPumpMs = 33002;
    thread->setKeyValuePair(status, SoString("PUMPING"));
    EXPECT_EQ(Ask("pingapp-1.0", "STATUS"), "PUMPING");
    thread->setKeyValuePair(status, SoString("IDLE"));
    EXPECT_EQ(Ask("pingapp-1.0", "STATUS"), "IDLE");
}

TEST_F(MessagingThread, TheStoreSetsExpiresAndRefusesOnceStopped)
{
    HarrowbyThread* thread = Start("pingapp-1.0");
    ASSERT_NE(thread, nullptr);
    const SoString key("LAUNCHPARAMS:x-1.0");
    EXPECT_TRUE(thread->setKeyValuePair(SoString("missing"), SoString()));
    EXPECT_EQ(thread->locateKey(SoString("missing")), -1);
    EXPECT_TRUE(thread->setKeyValuePair(key, SoString("-a")));
    EXPECT_FALSE(thread->setTimeout(SoString("missing"), 5));
    EXPECT_TRUE(thread->setTimeout(key, -1));
    thread->removeExpiredPingData();
    EXPECT_EQ(thread->locateKey(key), -1);
    EXPECT_TRUE(thread->setKeyValuePair(key, SoString("-a")));
    EXPECT_TRUE(thread->setTimeout(key, 0));
    thread->removeExpiredPingData();
    EXPECT_EQ(Str(thread->getValueForKey(key)), "-a");
    EXPECT_TRUE(thread->stop());
    EXPECT_FALSE(thread->setKeyValuePair(SoString("new"), SoString("v")));
}

TEST_F(MessagingThread, ConcurrentQuestionsEachGetTheirOwnAnswer)
{
    HarrowbyThread* thread = Start("pingapp-1.0");
    ASSERT_NE(thread, nullptr);
    thread->setKeyValuePair(SoString("A"), SoString("answer a"));
    thread->setKeyValuePair(SoString("B"), SoString("answer b"));
    std::atomic<int> wrong{0};
    const auto asker = [&](const char* key, const char* answer) {
        for (int i = 0; i < 30; ++i)
            if (Str(thread->ping(SoString("pingapp-1.0"), SoString(key), 5, nullptr)) != answer)
                ++wrong;
    };
    std::thread a(asker, "A", "answer a");
    std::thread b(asker, "B", "answer b");
    a.join();
    b.join();
    EXPECT_EQ(wrong, 0);
}

TEST_F(MessagingThread, AnEndpointOfAnotherUserIsNotAsked)
{
    ASSERT_NE(Start("pingapp-1.0"), nullptr);
    InterAppStream::setExpectedPeerUid(geteuid() + 1);
    EXPECT_EQ(Ask("pingapp-1.0", "STATUS", 1), "UNDEFINED");
    InterAppStream::setExpectedPeerUid(geteuid());
    EXPECT_EQ(Ask("pingapp-1.0", "STATUS", 2), "IDLE");
}

TEST_F(MessagingThread, ThePeerProgramPingsAndSendsFromAnotherProcess)
{
    ASSERT_NE(Start("peerapp-1.0"), nullptr);
    Harrowby* main = Harrowby::get(nullptr);
    struct Echo : Harrowby::MsgHandler {
        std::string seen;
        int handleMessage(int, Message& message, SoString* result) override
        {
            seen = Str(message.body);
            result->assign("ran");
            return 0;
        }
    };
    Echo* echo = new Echo;
    delete main->changeHandler(echo);
    const std::string peer = HARROWBY_PEER_PATH;
    EXPECT_EQ(Run(peer + " ping peerapp-1.0 STATUS"), "IDLE\n");
    EXPECT_EQ(Run(peer + " ping nobody-1.0 STATUS"), "ISNOTINSTALLED\n");
    std::string sent;
    std::atomic<bool> done{false};
    std::thread run([&] {
        sent = Run(peer + " send peerapp-1.0 'say(\"hi\");' 5");
        done = true;
    });
    while (!done) {
        Harrowby::pump(Harrowby::kBoth, nullptr);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    run.join();
    EXPECT_EQ(sent, "ran\n");
    EXPECT_EQ(echo->seen, "say(\"hi\");");
}

namespace {

// Lists one running application: this one.
class ListingConnector : public HarrowbyConnector {
public:
    explicit ListingConnector(const char* own) : HarrowbyConnector(SoString(own)), m_own(own) {}
    SoString getName() const override { return SoString("listing"); }
    bool initLists(HBConnectorAppInfoList& list, SoVector<SoString>&) override
    {
        auto* r = new HBConnectorAppInfo;
        r->specifier.assign(m_own.c_str());
        r->path.assign("/bin/true");
        list.append(r);
        return true;
    }

private:
    std::string m_own;
};

} // namespace

// The report lists the context, the instance with the message waiting in
// its outgoing queue (before that queue's count) and, formatted, indents
// each line by its depth; a "DIAGNOSTICS" question gets the formatted
// report and "INFO" the sections asked for.
TEST_F(MessagingThread, TheDiagnosticsReportListsTheContextTheInstancesAndTheirMessages)
{
    SoString none;
    Harrowby::getDiagnostics(none, true);
    EXPECT_EQ(Str(none), "") << "no context, no report";
    ASSERT_NE(Start("diagapp-1.0"), nullptr);
    Harrowby* main = Harrowby::get(nullptr);
    ASSERT_NE(main, nullptr);
    auto* waiting = new Message;
    waiting->target.assign("absent-1.0");
    waiting->sender.assign("diagapp-1.0");
    waiting->type.assign("Script");
    waiting->responseRequest.assign("Result");
    waiting->serialNumber = 42;
    waiting->setHeader("Colour", "blue");
    waiting->body.assign("first line\nsecond line");
    ASSERT_TRUE(main->outgoing().append(waiting));

    SoString raw;
    Harrowby::getDiagnostics(raw, false);
    const std::string lines = Str(raw);
    const std::string c = "/diagapp-1.0/context";
    const std::string b = "/diagapp-1.0/instances/diagapp-1.0";
    const std::string p = b + "/out/msg42";
    for (const std::string& line :
         {c + ";1;Info;;\n", c + "/name;0;Name;diagapp-1.0;\n", c + "/version;0;Version;2.0;\n",
          c + "/build;0;Build;TV 4.5.5;\n", c + "/logging;0;Logging:;OFF;\n",
          c + "/messages/version;0;Message Version;2.05;\n", std::string("/diagapp-1.0/thread;1;Thread;"),
          std::string("/diagapp-1.0/instances;1;Instances;1;\n"), b + ";1;diagapp-1.0;(main);\n",
          b + "/in;1;Incoming;0;\n", p + ";1;msg[", std::string("];00000042;\n"), p + "/target;0;Target;absent-1.0;\n",
          p + "/type;0;Type;Script;\n",
          p + "/request;0;Response-Request;Result\n", p + "/headers;1;Headers;;\n", p + "/received;0;Received;undefined;\n",
          p + "/body;1;Body;22 bytes;\n", p + "/body/text;0;Text;first line\n", b + "/out;1;Outgoing;1;\n"}) {
        EXPECT_NE(lines.find(line), std::string::npos) << line << "\nin\n" << lines;
    }
    EXPECT_LT(lines.find(p + ";1;"), lines.find(b + "/out;1;Outgoing;1;")) << "the messages come before their count";
    // The queue gave the message its life time: the time it expires.
    EXPECT_NE(lines.find(p + "/timeout;0;Timeout;"), std::string::npos);
    EXPECT_EQ(lines.find(p + "/timeout;0;Timeout;undefined;"), std::string::npos);
    const std::size_t serial = lines.find("/nextsnr;0;Next serial number;");
    ASSERT_NE(serial, std::string::npos);

    // A connector listing this application adds its context's and thread's
    // reports under its running branch, without the name, path and status
    // the branch has already.
    HarrowbyConnector::set(new ListingConnector("diagapp-1.0"));
    SoString listed;
    Harrowby::getDiagnostics(listed, false);
    const std::string withConnector = Str(listed);
    const std::string r = "/diagapp-1.0/targets/running";
    for (const std::string& line : {r + "/diagapp-1.0;1;diagapp-1.0;IDLE;\n", r + "/diagapp-1.0/context;1;Info;;\n",
                                    r + "/diagapp-1.0/context/build;0;Build;TV 4.5.5;\n",
                                    r + "/diagapp-1.0/thread;1;Thread;diagapp-1.0#thread;\n"})
        EXPECT_NE(withConnector.find(line), std::string::npos) << line << "\nin\n" << withConnector;
    EXPECT_EQ(withConnector.find(r + "/diagapp-1.0/context/name;"), std::string::npos);
    EXPECT_EQ(withConnector.find(r + "/diagapp-1.0/context/status;"), std::string::npos);

    SoString formatted;
    Harrowby::getDiagnostics(formatted, true);
    const std::string text = Str(formatted);
    EXPECT_EQ(text.rfind("Harrowby Diagnostics\n----------------------\n", 0), 0u) << text;
    EXPECT_EQ(text.substr(text.size() - 23), "----------------------\n");
    for (const char* shown : {"\n\tInfo: \n", "\t\tName = diagapp-1.0\n", "\t\tBuild = TV 4.5.5\n",
                              "\n\t\t\t\t\tHeaders: \n", "\t\t\t\t\t\tColour = blue\n", "\t\t\t\t\t\tText = first line\n",
                              "\t\t\t\t\tResponse-Request = Result\n", "\n\t\t\tOutgoing: 1\n"})
        EXPECT_NE(text.find(shown), std::string::npos) << shown << "\nin\n" << text;

    const std::string asked = Ask("diagapp-1.0", "DIAGNOSTICS");
    EXPECT_EQ(asked.rfind("Harrowby Diagnostics\n", 0), 0u) << asked;
    const auto info = [](const char* sections) {
        static unsigned long serial = 2000;
        const SoString body(sections);
        return Str(HarrowbyUtils::ping(SoString("diagapp-1.0"), true, SoString("INFO"), ++serial, 2, &body, nullptr));
    };
    const std::string messages = info("messages");
    EXPECT_EQ(messages.rfind("/messages;1;Messages;;\n/messages/diagapp-1.0;1;diagapp-1.0;1;\n", 0), 0u) << messages;
    EXPECT_NE(messages.find("/messages/diagapp-1.0/diagapp-1.0/out/msg42;1;"), std::string::npos);
    EXPECT_EQ(messages.find("/context"), std::string::npos);
    const std::string context = info("context");
    EXPECT_EQ(context.rfind("/diagapp-1.0;1;diagapp-1.0;", 0), 0u) << context;
    EXPECT_NE(context.find("/diagapp-1.0/context/name;0;Name;diagapp-1.0;\n"), std::string::npos);
    EXPECT_EQ(context.find("/thread;1;"), std::string::npos);
    const std::string log = info("log");
    EXPECT_EQ(log.rfind("/log;1;Log;;\n", 0), 0u) << log;
    EXPECT_EQ(log.find("msg42"), std::string::npos) << "only messages of type Log";
}
