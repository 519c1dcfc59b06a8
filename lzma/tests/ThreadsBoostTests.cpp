/*
 * Runs the thread, event, semaphore and critical-section handles through create, use, wait and
 * close, with real threads on the other side. Blocking is tested without sleeps: WaitWouldBlock
 * interrupts a waiting thread and turns the outcome into a bool. A probe that passes is a real
 * wait and takes the signal or count it finds, so the order of probes and waits within a test
 * matters. Handles are closed only after the threads using them have been joined, because closing
 * deletes the object.
 */
#include "lzma/ThreadsBoost.h"

#include <gtest/gtest.h>

#include <boost/thread/thread.hpp>

#include <atomic>

namespace {

// Waits on the handle from another thread that is interrupted at once. A wait
// that can pass returns 0 without reaching an interruption point; a wait that
// would block is interrupted and reports kWaitInterrupted. So the answer does
// not depend on timing.
bool WaitWouldBlock(void* handle) {
  uint32_t result = 0;
  boost::thread waiter([&] { result = Handle_WaitObject(handle); });
  // Boost keeps the request pending until the thread reaches an interruption point, so it works
  // even if the waiter has not started its wait yet.
  waiter.interrupt();
  waiter.join();
  // A refused handle returns 1; without this check it would pass for a wait that does not block.
  EXPECT_TRUE(result == 0 || result == kWaitInterrupted) << result;
  return result == kWaitInterrupted;
}

TEST(ThreadsBoost, AutoResetEventSetBeforeWaitLetsExactlyOneWaitPass) {
  CAutoResetEvent event = nullptr;
  ASSERT_EQ(AutoResetEvent_CreateNotSignaled(&event), 0);
  ASSERT_NE(event, nullptr);
  EXPECT_TRUE(WaitWouldBlock(event));
  // No thread is waiting here, so the set is remembered in the event's flag and the next wait
  // consumes it.
  ASSERT_EQ(Event_Set(&event), 0);
  EXPECT_EQ(Handle_WaitObject(event), 0u);
  EXPECT_TRUE(WaitWouldBlock(event)) << "the event must be clear again after one wait";
  EXPECT_EQ(HandlePtr_Close(&event), 0);
  EXPECT_EQ(event, nullptr);
}

TEST(ThreadsBoost, ManualResetEventStaysSignalledUntilReset) {
  CEvent event = nullptr;
  ASSERT_EQ(Event_Create(&event, 1, 0), 0);
  EXPECT_TRUE(WaitWouldBlock(event));
  ASSERT_EQ(Event_Set(&event), 0);
  EXPECT_EQ(Handle_WaitObject(event), 0u);
  EXPECT_EQ(Handle_WaitObject(event), 0u);
  // This probe passes and leaves the event set, since only Event_Reset clears a manual-reset
  // event.
  EXPECT_FALSE(WaitWouldBlock(event));
  ASSERT_EQ(Event_Reset(&event), 0);
  EXPECT_TRUE(WaitWouldBlock(event));
  EXPECT_EQ(HandlePtr_Close(&event), 0);
}

TEST(ThreadsBoost, InitiallySignalledEventPassesFirstWait) {
  CEvent event = nullptr;
  ASSERT_EQ(Event_Create(&event, 0, 1), 0);
  EXPECT_EQ(Handle_WaitObject(event), 0u);
  EXPECT_TRUE(WaitWouldBlock(event));
  EXPECT_EQ(HandlePtr_Close(&event), 0);
}

TEST(ThreadsBoost, EventSetReleasesABlockedWaiter) {
  CAutoResetEvent event = nullptr;
  ASSERT_EQ(AutoResetEvent_CreateNotSignaled(&event), 0);
  // 99 is no result of Handle_WaitObject, so a 0 afterwards must come from the wait.
  uint32_t result = 99;
  boost::thread waiter([&] { result = Handle_WaitObject(event); });
  // The set may come before or after the waiter blocks; the flag is checked under the mutex, so
  // either order lets it through.
  ASSERT_EQ(Event_Set(&event), 0);
  waiter.join();
  EXPECT_EQ(result, 0u);
  EXPECT_EQ(HandlePtr_Close(&event), 0);
}

TEST(ThreadsBoost, SemaphoreOfTwoLetsTwoWaitsPassAndBlocksTheThird) {
  CSemaphore semaphore = nullptr;
  ASSERT_EQ(Semaphore_Create(&semaphore, 2, 2), 0);
  EXPECT_EQ(Handle_WaitObject(semaphore), 0u);
  EXPECT_EQ(Handle_WaitObject(semaphore), 0u);
  // The count went 2, 1, 0. An interrupted wait leaves it at 0, because the decrement comes after
  // the blocking loop.
  EXPECT_TRUE(WaitWouldBlock(semaphore));

  uint32_t result = 99;
  boost::thread waiter([&] { result = Handle_WaitObject(semaphore); });
  // Raises the count to 1, which the waiter takes, so the probe after the join finds 0 again.
  EXPECT_EQ(Semaphore_Release1(&semaphore), 0);
  waiter.join();
  EXPECT_EQ(result, 0u);
  EXPECT_TRUE(WaitWouldBlock(semaphore));
  EXPECT_EQ(HandlePtr_Close(&semaphore), 0);
}

TEST(ThreadsBoost, SemaphoreHasNoUpperBound) {
  CSemaphore semaphore = nullptr;
  // The maximum of 1 is ignored: three releases raise the count from 0 to 3, and three waits bring
  // it back to 0.
  ASSERT_EQ(Semaphore_Create(&semaphore, 0, 1), 0);
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(Semaphore_Release1(&semaphore), 0);
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(Handle_WaitObject(semaphore), 0u);
  EXPECT_TRUE(WaitWouldBlock(semaphore));
  EXPECT_EQ(HandlePtr_Close(&semaphore), 0);
}

// The 7 is dropped by the thread wrapper; waiting on the thread reports 0 whatever its function
// returns.
uint32_t SetFlag(void* arg) {
  static_cast<std::atomic<int>*>(arg)->store(42);
  return 7;
}

TEST(ThreadsBoost, WaitingOnAThreadReturnsAfterItsFunction) {
  std::atomic<int> flag{0};
  CThread thread = nullptr;
  ASSERT_EQ(Thread_Create(&thread, SetFlag, &flag), 0);
  ASSERT_NE(thread, nullptr);
  EXPECT_EQ(Handle_WaitObject(thread), 0u);
  EXPECT_EQ(flag.load(), 42);
  EXPECT_EQ(HandlePtr_Close(&thread), 0);
}

// Shared by both workers through a raw pointer, so it must outlive them. value is a plain long and
// relies on section for every increment.
struct Counter {
  CCriticalSection section = nullptr;
  long value = 0;
};

uint32_t CountUnderLock(void* arg) {
  Counter* counter = static_cast<Counter*>(arg);
  for (int i = 0; i < 20000; ++i) {
    CriticalSection_Enter(&counter->section);
    ++counter->value;
    CriticalSection_Leave(&counter->section);
  }
  return 0;
}

TEST(ThreadsBoost, CriticalSectionSerialisesThreads) {
  Counter counter;
  ASSERT_EQ(CriticalSection_Init(&counter.section), 0);
  CThread a = nullptr, b = nullptr;
  ASSERT_EQ(Thread_Create(&a, CountUnderLock, &counter), 0);
  ASSERT_EQ(Thread_Create(&b, CountUnderLock, &counter), 0);
  EXPECT_EQ(Handle_WaitObject(a), 0u);
  EXPECT_EQ(Handle_WaitObject(b), 0u);
  // Two workers add 20000 each; an increment lost to a race would leave the total below 40000.
  EXPECT_EQ(counter.value, 40000);
  EXPECT_EQ(HandlePtr_Close(&a), 0);
  EXPECT_EQ(HandlePtr_Close(&b), 0);
  EXPECT_EQ(HandlePtr_Close(&counter.section), 0);
}

TEST(ThreadsBoost, ClosedAndUnknownHandlesAreRefused) {
  struct Case {
    const char* kind;
    int (*create)(void**);
  };
  const Case cases[] = {
      {"event", [](void** p) { return AutoResetEvent_CreateNotSignaled(p); }},
      {"semaphore", [](void** p) { return Semaphore_Create(p, 1, 1); }},
      {"critical section", [](void** p) { return CriticalSection_Init(p); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    void* handle = nullptr;
    ASSERT_EQ(c.create(&handle), 0);
    // Closing nulls only the variable it is given, so copy still holds the old address. It is
    // refused because the registry no longer has that address. Creating another handle before
    // these checks could reuse the address and make copy valid again.
    void* copy = handle;
    EXPECT_EQ(HandlePtr_Close(&handle), 0);
    EXPECT_EQ(handle, nullptr);
    EXPECT_EQ(HandlePtr_Close(&handle), 1) << "second close";
    EXPECT_EQ(handle, nullptr);
    EXPECT_EQ(HandlePtr_Close(&copy), 1) << "close through a stale copy";
    EXPECT_EQ(Handle_WaitObject(copy), 1u) << "wait on a closed handle";
  }
  // The lookup compares addresses without reading through them, so a pointer to any other object
  // is simply not found.
  int unrelated = 0;
  EXPECT_EQ(Handle_WaitObject(&unrelated), 1u);
  EXPECT_EQ(Handle_WaitObject(nullptr), 1u);
}

TEST(ThreadsBoost, WaitOnACriticalSectionHandleIsRefused) {
  CCriticalSection section = nullptr;
  ASSERT_EQ(CriticalSection_Init(&section), 0);
  // The handle is registered, but its kind has no wait and falls to the default case. The refusal
  // leaves it open, so the close still succeeds.
  EXPECT_EQ(Handle_WaitObject(section), 1u);
  EXPECT_EQ(HandlePtr_Close(&section), 0);
}

}  // namespace
