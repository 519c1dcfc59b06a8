/*
 * Drives Timer objects through the manual backend, moving time with Advance, and runs an
 * IdleTaskQueue by hand, so no test waits on a real clock. Callbacks write to locals captured by
 * reference, and the tests compare those with the expected firing times or run order.
 */
#include "orrin/IdleTasks.h"
#include "orrin/Timers.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

using namespace orrin::uisupport;

namespace {

class TimersTest : public ::testing::Test {
protected:
    // The backend is one shared object, so it is reset on both sides of a test; time or timers
    // left over would shift the due times of the next one.
    void SetUp() override { ManualTimerBackend::Get().Reset(); }
    void TearDown() override { ManualTimerBackend::Get().Reset(); }
    ManualTimerBackend& clock = ManualTimerBackend::Get();
};

TEST_F(TimersTest, RepeatingAndOneShotTimersFireInDueOrder)
{
    std::vector<std::string> log;
    Timer second([&] { log.push_back("1s@" + std::to_string(clock.Now())); });
    Timer minute([&] { log.push_back("60s@" + std::to_string(clock.Now())); });
    Timer once([&] { log.push_back("once@" + std::to_string(clock.Now())); });
    second.Start(1000);
    minute.Start(60000);
    once.Start(1500, false);

    clock.Advance(2999);
    EXPECT_EQ(log, (std::vector<std::string>{"1s@1000", "once@1500", "1s@2000"}));
    EXPECT_FALSE(once.IsRunning());
    log.clear();
    clock.Advance(60000 - 2999);
    EXPECT_EQ(log.size(), 58u + 1u); // 3000 .. 60000 by seconds, and the minute
    // At equal due times the timer that was scheduled first fires first.
    EXPECT_EQ(log[log.size() - 2], "60s@60000");
    EXPECT_EQ(log.back(), "1s@60000");

    second.Stop();
    log.clear();
    clock.Advance(60000);
    EXPECT_EQ(log, (std::vector<std::string>{"60s@120000"}));
}

TEST_F(TimersTest, ADestroyedOrStoppedTimerNeverFires)
{
    int fired = 0;
    {
        Timer t([&] { ++fired; });
        t.Start(10);
    }
    Timer self([&] { ++fired; });
    // Due at 5 while self is due at 10, so self is stopped in the middle of a single Advance(100)
    // that also spans its own due time.
    Timer stopper([&] { self.Stop(); });
    stopper.Start(5, false);
    self.Start(10);
    clock.Advance(100);
    EXPECT_EQ(fired, 0);
    EXPECT_EQ(clock.GetRunningCount(), 0u);
}

TEST_F(TimersTest, ATimerCanRestartItselfFromItsCallback)
{
    std::vector<std::uint64_t> times;
    // The callback captures this pointer by reference, so it can be set after the timer is built,
    // as long as that happens before the clock moves.
    Timer* self = nullptr;
    Timer t([&] {
        times.push_back(clock.Now());
        if (times.size() < 3)
            self->Start(100, false);
    });
    self = &t;
    t.Start(100, false);
    clock.Advance(1000);
    EXPECT_EQ(times, (std::vector<std::uint64_t>{100, 200, 300}));
}

TEST(IdleTaskQueueTest, EachTaskRunsOnceAndLaterPostsWait)
{
    IdleTaskQueue queue;
    std::vector<int> ran;
    queue.Post([&] { ran.push_back(1); });
    queue.Post([&] {
        ran.push_back(2);
        queue.Post([&] { ran.push_back(3); });
    });
    queue.RunAll();
    EXPECT_EQ(ran, (std::vector<int>{1, 2}));
    queue.RunAll();
    EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));
    queue.RunAll();
    EXPECT_EQ(ran.size(), 3u);
}

TEST(IdleTaskQueueTest, AThrowingTaskDoesNotStopTheOthers)
{
    IdleTaskQueue queue;
    int ran = 0;
    queue.Post([] { throw std::runtime_error("first"); });
    queue.Post([&] { ++ran; });
    // The exception must come out only after the remaining task has run and the queue is empty.
    EXPECT_THROW(queue.RunAll(), std::runtime_error);
    EXPECT_EQ(ran, 1);
    EXPECT_TRUE(queue.IsEmpty());
}

} // namespace
