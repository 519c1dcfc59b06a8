/*
 * Checks named threads, the single-consumer queue and the call that is posted only once. Threads
 * report back through captured variables, so the tests join them or pop from a queue before
 * reading results. The last test uses no thread at all: it keeps the posted tasks in a vector and
 * runs them by hand.
 */
#include "revozodod/Threads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <vector>

using namespace revozodod::threads;

namespace {

TEST(Threads, NamedThreadRunsStartBodyEndInOrder)
{
    std::vector<std::string> steps;
    std::string seenName;
    auto thread = CreateNamedThread(
        "worker thread", 3, [&] { steps.push_back("body"); seenName = CurrentThreadName(); },
        [&] { steps.push_back("start"); }, [&] { steps.push_back("end"); });
    // The steps and the name are plain variables written by the worker, so they may be read only
    // after this join.
    thread->Join();
    thread->Join(); // a second join does nothing
    EXPECT_EQ(steps, (std::vector<std::string>{"start", "body", "end"}));
    EXPECT_EQ(seenName, "worker thread");
    EXPECT_EQ(thread->GetPriority(), 3);
    EXPECT_EQ(CurrentThreadName(), "");
}

TEST(Threads, EscapedExceptionStillRunsTheEndCallback)
{
    std::atomic<bool> ended{false};
    auto thread = CreateNamedThread("thrower", 0, [] { throw 1; }, {}, [&] { ended = true; });
    thread->Join();
    EXPECT_TRUE(ended);
}

TEST(Threads, ReleasedThreadKeepsRunning)
{
    SingleConsumerQueue<int> done;
    CreateNamedThread("detached", 0, [&] { done.Push(7); }).reset(); // released at once
    // Pop waits until the thread has pushed, which proves that it ran although its handle was
    // already gone.
    EXPECT_EQ(done.Pop(), 7);
}

TEST(Threads, SingleConsumerQueueKeepsEachProducersOrder)
{
    SingleConsumerQueue<int> queue;
    EXPECT_TRUE(queue.IsEmpty());
    EXPECT_FALSE(queue.TryPop().has_value());
    constexpr int kProducers = 4, kEach = 1000;
    std::vector<std::shared_ptr<Thread>> producers;
    for (int p = 0; p < kProducers; ++p)
        producers.push_back(CreateNamedThread("producer", 0, [&queue, p] {
            for (int i = 0; i < kEach; ++i)
                queue.Push(p * kEach + i);
        }));
    std::vector<int> last(kProducers, -1);
    for (int n = 0; n < kProducers * kEach; ++n) {
        const int v = queue.Pop();
        const int p = v / kEach;
        EXPECT_GT(v, last[p]);
        last[p] = v;
    }
    for (auto& t : producers)
        t->Join();
    EXPECT_TRUE(queue.IsEmpty());

    queue.Push(1);
    queue.Push(2);
    EXPECT_EQ(queue.PopAll(), (std::vector<int>{1, 2}));
    EXPECT_TRUE(queue.IsEmpty());
}

TEST(Threads, QueueOnlyOnceCoalescesUntilItRuns)
{
    std::vector<std::function<void()>> posted;
    int calls = 0;
    // Declared before Create because the body captures it by reference to queue itself again.
    std::shared_ptr<QueueOnlyOnce> drain;
    drain = QueueOnlyOnce::Create([&](std::function<void()> task) { posted.push_back(std::move(task)); },
                                  [&] {
                                      ++calls;
                                      if (calls == 1)
                                          drain->Queue(); // asks for one more call
                                  });
    drain->Queue();
    drain->Queue();
    drain->Queue();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_TRUE(drain->IsQueued());
    // Taken out of the vector before it runs, since the body posts again and would otherwise grow
    // the vector that holds the running task.
    auto task = std::move(posted[0]);
    posted.clear();
    task();
    EXPECT_EQ(calls, 1);
    // A request made from inside the body is not lost; it posts one further task.
    ASSERT_EQ(posted.size(), 1u);
    posted[0]();
    EXPECT_EQ(calls, 2);
    EXPECT_FALSE(drain->IsQueued());
}

} // namespace
