#include "lzma/ThreadsBoost.h"

#include <boost/thread/condition_variable.hpp>
#include <boost/thread/mutex.hpp>
#include <boost/thread/thread.hpp>

#include <map>
#include <new>

namespace {

// An event that a waiter blocks on until it is set. An auto-reset event lets
// one wait pass per set; a manual-reset event stays set until it is reset.
class reset_event {
 public:
  reset_event(bool signaled, bool manualReset) : m_signaled(signaled), m_manualReset(manualReset) {}

  void waitOne() {
    boost::unique_lock<boost::mutex> lock(m_mutex);
    while (!m_signaled)
      m_condition.wait(lock);  // an interruption point
    if (!m_manualReset)
      m_signaled = false;
  }

  void set() {
    {
      boost::lock_guard<boost::mutex> lock(m_mutex);
      m_signaled = true;
    }
    // A manual-reset event stays set, so every thread waiting on it may pass.
    if (m_manualReset)
      m_condition.notify_all();
    else
      m_condition.notify_one();
  }

  void reset() {
    boost::lock_guard<boost::mutex> lock(m_mutex);
    m_signaled = false;
  }

 private:
  boost::mutex m_mutex;
  boost::condition_variable m_condition;
  bool m_signaled;
  bool m_manualReset;
};

// A counting semaphore without an upper bound. Waiters block on the condition
// variable while the count is 0 rather than spinning.
struct counting_semaphore {
  explicit counting_semaphore(int32_t initial) : count(initial) {}

  void wait() {
    boost::unique_lock<boost::mutex> lock(mutex);
    while (count <= 0)
      condition.wait(lock);  // an interruption point
    --count;
  }

  void release() {
    {
      boost::lock_guard<boost::mutex> lock(mutex);
      ++count;
    }
    condition.notify_one();
  }

  boost::mutex mutex;
  boost::condition_variable condition;
  int32_t count;
};

// The registry of live handles. Its lock is held only while an entry is
// looked up, inserted or removed, never across a wait.
struct HandleRegistry {
  boost::mutex lock;
  std::map<void*, HandleType> handle_map;
};

HandleRegistry& Registry() {
  static HandleRegistry* registry = new HandleRegistry;  // outlives every worker thread
  return *registry;
}

bool Register(void* handle, HandleType type) {
  try {
    HandleRegistry& r = Registry();
    boost::lock_guard<boost::mutex> guard(r.lock);
    return r.handle_map.emplace(handle, type).second;
  } catch (...) {
    return false;
  }
}

bool Lookup(void* handle, HandleType& type) {
  HandleRegistry& r = Registry();
  boost::lock_guard<boost::mutex> guard(r.lock);
  auto it = r.handle_map.find(handle);
  if (it == r.handle_map.end())
    return false;
  type = it->second;
  return true;
}

// Removes the entry when it is still of the expected kind; false when another
// close got there first.
bool Unregister(void* handle, HandleType type) {
  HandleRegistry& r = Registry();
  boost::lock_guard<boost::mutex> guard(r.lock);
  auto it = r.handle_map.find(handle);
  if (it == r.handle_map.end() || it->second != type)
    return false;
  r.handle_map.erase(it);
  return true;
}

}  // namespace

int Event_Create(CEvent* p, int manualReset, int initSignaled) {
  *p = nullptr;
  reset_event* event = nullptr;
  try {
    event = new reset_event(initSignaled == 1, manualReset == 1);
  } catch (...) {
    return 1;
  }
  if (!Register(event, kHandleEvent)) {
    delete event;
    return 1;
  }
  *p = event;
  return 0;
}

extern "C" {

int Thread_Create(CThread* p, KestoThreadFunc func, void* param) {
  *p = nullptr;
  boost::thread* thread = nullptr;
  try {
    thread = new boost::thread([func, param] { func(param); });
  } catch (...) {
    return 1;
  }
  if (!Register(thread, kHandleThread)) {
    thread->detach();
    delete thread;
    return 1;
  }
  *p = thread;
  return 0;
}

int AutoResetEvent_CreateNotSignaled(CAutoResetEvent* p) {
  return Event_Create(p, 0, 0);
}

int Event_Set(CEvent* p) {
  HandleType type;
  if (!p || !*p || !Lookup(*p, type) || type != kHandleEvent)
    return 1;
  try {
    static_cast<reset_event*>(*p)->set();
  } catch (const boost::lock_error&) {
    return 1;
  }
  return 0;
}

int Event_Reset(CEvent* p) {
  HandleType type;
  if (!p || !*p || !Lookup(*p, type) || type != kHandleEvent)
    return 1;
  try {
    static_cast<reset_event*>(*p)->reset();
  } catch (const boost::lock_error&) {
    return 1;
  }
  return 0;
}

int Semaphore_Create(CSemaphore* p, uint32_t initCount, uint32_t /*maxCount*/) {
  *p = nullptr;
  counting_semaphore* semaphore = nullptr;
  try {
    semaphore = new counting_semaphore(static_cast<int32_t>(initCount));
  } catch (...) {
    return 1;
  }
  if (!Register(semaphore, kHandleSemaphore)) {
    delete semaphore;
    return 1;
  }
  *p = semaphore;
  return 0;
}

int Semaphore_Release1(CSemaphore* p) {
  HandleType type;
  if (p && *p && Lookup(*p, type) && type == kHandleSemaphore)
    static_cast<counting_semaphore*>(*p)->release();
  return 0;
}

int CriticalSection_Init(CCriticalSection* p) {
  *p = nullptr;
  boost::mutex* mutex = nullptr;
  try {
    mutex = new boost::mutex;
  } catch (...) {
    return 1;
  }
  if (!Register(mutex, kHandleCriticalSection)) {
    delete mutex;
    return 1;
  }
  *p = mutex;
  return 0;
}

void CriticalSection_Enter(CCriticalSection* p) {
  try {
    static_cast<boost::mutex*>(*p)->lock();
  } catch (const boost::lock_error&) {
    // Boost retries interrupted locks itself; any other lock error is dropped.
  }
}

void CriticalSection_Leave(CCriticalSection* p) {
  static_cast<boost::mutex*>(*p)->unlock();
}

uint32_t Handle_WaitObject(void* handle) {
  HandleType type;
  if (!handle || !Lookup(handle, type))
    return 1;
  try {
    switch (type) {
      case kHandleThread: {
        boost::thread* thread = static_cast<boost::thread*>(handle);
        if (thread->joinable())
          thread->join();
        return 0;
      }
      case kHandleSemaphore:
        static_cast<counting_semaphore*>(handle)->wait();
        return 0;
      case kHandleEvent:
        static_cast<reset_event*>(handle)->waitOne();
        return 0;
      default:
        return 1;
    }
  } catch (const boost::thread_interrupted&) {
    return kWaitInterrupted;
  }
}

int HandlePtr_Close(void** handle) {
  HandleType type;
  if (!handle || !*handle || !Lookup(*handle, type))
    return 1;
  if (!Unregister(*handle, type))
    return 1;
  switch (type) {
    case kHandleThread: {
      boost::thread* thread = static_cast<boost::thread*>(*handle);
      if (thread->joinable())
        thread->detach();  // a thread still running goes on detached
      delete thread;
      break;
    }
    case kHandleSemaphore:
      delete static_cast<counting_semaphore*>(*handle);
      break;
    case kHandleEvent:
      delete static_cast<reset_event*>(*handle);
      break;
    case kHandleCriticalSection:
      delete static_cast<boost::mutex*>(*handle);
      break;
  }
  *handle = nullptr;
  return 0;
}

}  // extern "C"
