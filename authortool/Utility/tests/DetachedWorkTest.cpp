// Work done by a copy of the process: how it ends, what it sees, what it
// leaves the program (no box, no open pipe), and a copy that waits for a
// lock another thread held when it was made.
#include "Utility/DetachedWork.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>

#include "Utility/MasterHandlers.h"

namespace {

namespace fs = std::filesystem;
using utility::DetachedWork;
using State = DetachedWork::State;
using namespace std::chrono_literals;

// A generous bound for a copy that ends by itself.
constexpr auto kBound = 60s;

std::string Read(const fs::path& path)
{
    std::ifstream in(path);
    std::string text;
    std::getline(in, text);
    return text;
}

TEST(DetachedWork, TheCopyEndsAsItsWorkEnds)
{
    const struct {
        const char* name;
        std::function<bool()> work;
        State state;
    } cases[] = {
        {"done", [] { return true; }, State::kSucceeded},
        {"failed", [] { return false; }, State::kFailed},
        {"threw", []() -> bool { throw std::runtime_error("no"); }, State::kFailed},
        {"crashed", [] {
             std::raise(SIGSEGV);
             return true;
         },
         State::kFailed},
        {"aborted", [] {
             std::abort();
             return true;
         },
         State::kFailed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<DetachedWork> copy = DetachedWork::Start(c.work);
        ASSERT_TRUE(copy);
        EXPECT_GT(copy->Process(), 0);
        EXPECT_EQ(copy->Wait(kBound), c.state);
        EXPECT_EQ(copy->Check(), c.state) << "the end stays";
    }
    EXPECT_FALSE(DetachedWork::InCopy());
}

// The copy works on the memory as it stood when it was made: the program's
// later changes never reach it, its own never reach the program; it shows
// no box (an alert answers 0); it knows it is the copy.
TEST(DetachedWork, TheCopySeesTheMemoryAsItStoodAndShowsNothing)
{
    struct Answering : kestoprocore::alerts::AlertHandler {
        int shown = 0;
        int ShowAlert(const std::u16string&, const std::u16string&, unsigned) override
        {
            ++shown;
            return alertstyle::kAnswerYes;
        }
    } answering;
    kestoprocore::alerts::AlertHandler* previous = kestoprocore::alerts::InstallMasterAlertHandler(&answering);
    const fs::path out = fs::temp_directory_path() / "detached-out.txt";
    fs::remove(out);
    int value = 1;
    std::unique_ptr<DetachedWork> copy = DetachedWork::Start([&] {
        const int answer = SketchUtilities::DisplayMessageBox(u"Shown?", alertstyle::kYesNo, true);
        std::ofstream(out) << value << " " << answer << " " << DetachedWork::InCopy() << "\n";
        value = 3;
        return true;
    });
    ASSERT_TRUE(copy);
    value = 2;
    EXPECT_EQ(copy->Wait(kBound), State::kSucceeded);
    kestoprocore::alerts::InstallMasterAlertHandler(previous);
    EXPECT_EQ(Read(out), "1 0 1");
    EXPECT_EQ(value, 2);
    EXPECT_EQ(answering.shown, 0);
    fs::remove(out);
}

// A pipe the program holds is the program's alone: its reader sees the end
// when the program closes its writing end, while the copy still runs. A
// copy stopped before its end is ended at once.
TEST(DetachedWork, APipeEndsWithTheProgramsEndAndAStoppedCopyEndsAtOnce)
{
    int pipes[2];
    ASSERT_EQ(::pipe(pipes), 0);
    std::unique_ptr<DetachedWork> copy = DetachedWork::Start([] {
        std::this_thread::sleep_for(120s);
        return true;
    });
    ASSERT_TRUE(copy);
    ::close(pipes[1]);
    pollfd readable{pipes[0], POLLIN, 0};
    ASSERT_EQ(::poll(&readable, 1, 60000), 1);
    char byte = 0;
    EXPECT_EQ(::read(pipes[0], &byte, 1), 0) << "the end of the pipe";
    ::close(pipes[0]);
    EXPECT_EQ(copy->Check(), State::kRunning);
    copy->Stop();
    EXPECT_EQ(copy->Check(), State::kFailed);
    copy.reset();

    // Going away stops it as well.
    copy = DetachedWork::Start([] {
        std::this_thread::sleep_for(120s);
        return true;
    });
    ASSERT_TRUE(copy);
    const pid_t pid = copy->Process();
    copy.reset();
    EXPECT_NE(::kill(pid, 0), 0) << "reaped";
}

// Another thread held a lock when the copy was made: in the copy nobody
// lets it go. Such a copy sleeps without working and is ended as stuck; a
// copy that works as long is not.
TEST(DetachedWork, ACopyWaitingForALockNobodyLetsGoIsEndedAsStuck)
{
    std::mutex lock;
    std::mutex told;
    std::condition_variable go;
    bool held = false;
    bool release = false;
    std::thread holder([&] {
        std::unique_lock<std::mutex> guard(lock);
        std::unique_lock<std::mutex> wait(told);
        held = true;
        go.notify_all();
        go.wait(wait, [&] { return release; });
    });
    {
        std::unique_lock<std::mutex> wait(told);
        go.wait(wait, [&] { return held; });
    }
    std::unique_ptr<DetachedWork> stuck = DetachedWork::Start(
        [&] {
            std::lock_guard<std::mutex> guard(lock);
            return true;
        },
        300ms);
    std::unique_ptr<DetachedWork> busy = DetachedWork::Start(
        [] {
            const auto end = std::chrono::steady_clock::now() + 1500ms;
            std::atomic<unsigned long> turns{0};
            while (std::chrono::steady_clock::now() < end)
                turns.fetch_add(1, std::memory_order_relaxed);
            return turns.load() > 0;
        },
        300ms);
    {
        std::lock_guard<std::mutex> wait(told);
        release = true;
    }
    go.notify_all();
    holder.join();
    ASSERT_TRUE(stuck);
    ASSERT_TRUE(busy);
    EXPECT_EQ(busy->Wait(kBound), State::kSucceeded);
    EXPECT_EQ(stuck->Wait(kBound), State::kStuck);
}

}  // namespace
