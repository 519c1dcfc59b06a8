#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <string>

#include <gtest/gtest.h>

#include "services/messaging/InterAppStream.h"
#include "services/messaging/tests/MessagingTestSupport.h"

using namespace QvObjects;
using messaging_test::Child;
using messaging_test::Str;

namespace {

// Everything that arrives within `ms`.
std::string Drain(InterAppStream& s, int ms = 2000)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    std::string all;
    while (std::chrono::steady_clock::now() < end) {
        if (s.waitForMessage(50)) {
            while (s.receive()) {
            }
            all += Str(s.getMessages());
            if (!all.empty())
                return all;
        }
    }
    return all;
}

class MessagingStream : public ::testing::Test {
protected:
    messaging_test::ShortRuntimeDir m_dir;
};

} // namespace

TEST_F(MessagingStream, ANameIsHeldByOneProcessAtATime)
{
    InterAppStream probe(SoString("probe"), true);
    ASSERT_TRUE(probe.isGood());
    EXPECT_TRUE(probe.canOpen(SoString("held"), true));
    {
        Child child([](const std::function<void()>& ready, int stop) {
            InterAppStream held(SoString("held"), true);
            if (!held.isGood())
                _exit(3);
            ready();
            Child::waitForStop(stop);
        });
        ASSERT_TRUE(child.ready());
        EXPECT_FALSE(probe.canOpen(SoString("held"), true));
        InterAppStream second(SoString("held"), true);
        EXPECT_FALSE(second.isGood());
        EXPECT_EQ(child.stop(), 0);
    }
    EXPECT_TRUE(probe.canOpen(SoString("held"), true));
    InterAppStream after(SoString("held"), true);
    EXPECT_TRUE(after.isGood());
    // The folder is the user's own alone.
    struct stat info {};
    ASSERT_EQ(stat(InterAppStream::folder().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
}

TEST_F(MessagingStream, AFileLeftBehindIsTakenOver)
{
    const std::string path = m_dir.endpoint("stale");
    ASSERT_FALSE(InterAppStream::folder().isEmpty());
    const int fd = socket(AF_UNIX, SOCK_SEQPACKET, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    close(fd);
    InterAppStream taken(SoString("stale"), true);
    EXPECT_TRUE(taken.isGood());
    // Removed with its owner.
    {
        InterAppStream gone(SoString("gone"), true);
        ASSERT_TRUE(gone.isGood());
    }
    EXPECT_NE(access(m_dir.endpoint("gone").c_str(), F_OK), 0);
}

TEST_F(MessagingStream, TextTravelsWholeBetweenProcesses)
{
    InterAppStream receiver(SoString("receiver"), true);
    ASSERT_TRUE(receiver.isGood());
    std::string big(5000, 'x');
    big[4999] = 'z';
    Child child([&big](const std::function<void()>& ready, int stop) {
        InterAppStream sender(SoString("sender"), true);
        const std::string zero("a\0b", 3);
        const bool ok = sender.send(SoString("receiver"), SoString(zero.c_str(), 3)) &&
                        sender.send(SoString("receiver"), SoString(big.c_str()));
        ready();
        Child::waitForStop(stop);
        _exit(ok ? 0 : 4);
    });
    ASSERT_TRUE(child.ready());
    std::string all;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (all.size() < 5003 && std::chrono::steady_clock::now() < end)
        all += Drain(receiver, 200);
    EXPECT_EQ(all, "a\nb" + big);
    EXPECT_TRUE(receiver.isEmpty());
    EXPECT_EQ(child.stop(), 0);
}

// Every bound below is far beyond what a send takes (the benchmark's
// BM_LargestTransmission measures it); they only keep a fault from
// hanging the run.
constexpr auto kGenerous = std::chrono::seconds(60);

TEST_F(MessagingStream, SendsThatCannotArriveFailAtOnce)
{
    InterAppStream self(SoString("self"), true);
    ASSERT_TRUE(self.isGood());
    EXPECT_FALSE(self.send(SoString("nobody"), SoString("x")));
    EXPECT_FALSE(self.send(SoString("../x"), SoString("x")));
    const std::string huge(2u << 20, 'h');
    EXPECT_FALSE(self.send(SoString("self"), SoString(huge.c_str())));
    // The largest transmission arrives whole while the receiver reads.
    const std::string largest(static_cast<size_t>(InterAppStream::kMaxTransmission), 'l');
    bool sent = false;
    std::thread sender([&] { sent = self.send(SoString("self"), SoString(largest.c_str())); });
    std::string got;
    const auto end = std::chrono::steady_clock::now() + kGenerous;
    while (got.size() < largest.size() && std::chrono::steady_clock::now() < end)
        got += Drain(self, 100);
    sender.join();
    EXPECT_TRUE(sent);
    EXPECT_EQ(got, largest);
    InterAppStream notGood(SoString("self"), true);
    EXPECT_FALSE(notGood.send(SoString("self"), SoString("x")));
}

// A thread sends through an endpoint that another thread of the process
// is using at the same time: serving it (its lock held) or waiting for
// messages on it, as a message thread does. The send goes through while
// the other goes on, and the wait still takes what arrives for it.
TEST_F(MessagingStream, AThreadSendsThroughAnEndpointAnotherThreadIsUsing)
{
    enum class Other { Serving, Waiting };
    for (const Other other : {Other::Serving, Other::Waiting}) {
        SCOPED_TRACE(other == Other::Serving ? "serving" : "waiting");
        InterAppStream busy(SoString("busy"), true), receiver(SoString("receiver"), true);
        ASSERT_TRUE(busy.isGood() && receiver.isGood());
        std::atomic<bool> stop{false}, heard{false};
        std::thread user([&] {
            if (other == Other::Serving) {
                ObjectLock guard(&busy);
                while (!stop)
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                return;
            }
            while (!stop && !heard)
                heard = busy.waitForMessage(60000);
        });
        if (other == Other::Serving)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        const std::string largest(static_cast<size_t>(InterAppStream::kMaxTransmission), 'l');
        std::atomic<bool> done{false};
        bool sent = false;
        std::thread sender([&] {
            sent = busy.send(SoString("receiver"), SoString(largest.c_str()));
            done = true;
        });
        std::string got;
        const auto end = std::chrono::steady_clock::now() + kGenerous;
        while ((!done || got.size() < largest.size()) && std::chrono::steady_clock::now() < end)
            got += Drain(receiver, 100);
        EXPECT_TRUE(done) << "the send waited for the endpoint's other user";
        if (other == Other::Waiting) {
            // The waiting thread is woken by what is sent to it.
            EXPECT_TRUE(receiver.send(SoString("busy"), SoString("wake")));
            for (const auto until = std::chrono::steady_clock::now() + kGenerous;
                 !heard && std::chrono::steady_clock::now() < until;)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            EXPECT_TRUE(heard);
        }
        stop = true;
        if (other == Other::Waiting && !heard)
            receiver.send(SoString("busy"), SoString("wake"));
        user.join();
        sender.join();
        EXPECT_TRUE(sent);
        EXPECT_EQ(got.size(), largest.size());
        EXPECT_TRUE(got == largest);
    }
}

TEST_F(MessagingStream, APeerOfAnotherUserIsClosedUnread)
{
    InterAppStream receiver(SoString("strict"), true);
    ASSERT_TRUE(receiver.isGood());
    Child child([](const std::function<void()>& ready, int stop) {
        InterAppStream sender(SoString("other"), true);
        const bool sent = sender.send(SoString("strict"), SoString("from me"));
        ready();
        Child::waitForStop(stop);
        _exit(sent ? 0 : 5);
    });
    ASSERT_TRUE(child.ready());
    InterAppStream::setExpectedPeerUid(geteuid() + 1);
    EXPECT_EQ(Drain(receiver, 500), "");
    EXPECT_FALSE(receiver.send(SoString("other"), SoString("x")));
    InterAppStream::setExpectedPeerUid(geteuid());
    EXPECT_EQ(child.stop(), 0);
}

TEST_F(MessagingStream, TheOldestTransmissionsGoWhenTooMuchWaits)
{
    InterAppStream receiver(SoString("full"), true);
    ASSERT_TRUE(receiver.isGood());
    std::atomic<int> sent{0};
    std::thread sender([&] {
        const std::string mib(1u << 20, 'm');
        for (char c : std::string("abcde")) {
            std::string one = mib;
            one[0] = c;
            if (receiver.send(SoString("full"), SoString(one.c_str())))
                ++sent;
        }
    });
    for (const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
         sent < 5 && std::chrono::steady_clock::now() < end;) {
        receiver.messagePending();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    sender.join();
    ASSERT_EQ(sent, 5);
    receiver.messagePending();
    while (receiver.receive()) {
    }
    const std::string all = Str(receiver.getMessages());
    EXPECT_LE(all.size(), static_cast<size_t>(InterAppStream::kMaxBuffered));
    ASSERT_EQ(all.size(), 4u << 20);
    EXPECT_EQ(all[0], 'b');
}

TEST_F(MessagingStream, ThePingEndpointIsReplacedUnderItsOwnName)
{
    InterAppStream::InitTerm::init(SoString("pinger-1.0"));
    ASSERT_NE(InterAppStream::get(), nullptr);
    EXPECT_EQ(Str(InterAppStream::get()->name()), "pinger-1.0#ping");
    InterAppStream::InitTerm::init(SoString("pinger-1.0"));
    ASSERT_NE(InterAppStream::get(), nullptr);
    EXPECT_EQ(Str(InterAppStream::get()->name()), "pinger-1.0#ping");
    InterAppStream::InitTerm::term();
    EXPECT_NE(access(m_dir.endpoint("pinger-1.0#ping").c_str(), F_OK), 0);
}
