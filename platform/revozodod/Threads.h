// Threads, locks and queues: thin forms over the standard library.

#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <string>
#include <thread>
#include <vector>

namespace revozodod::threads {

using Mutex = std::mutex;
using RecursiveMutex = std::recursive_mutex;
using ReadWriteLock = std::shared_mutex;
using ScopedLock = std::lock_guard<std::mutex>;
using ScopedReadLock = std::shared_lock<std::shared_mutex>;
using ScopedWriteLock = std::unique_lock<std::shared_mutex>;

// A running thread. Releasing the last reference without Join leaves the
// thread running on its own (detached).
class Thread {
public:
    ~Thread();
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    const std::string& GetName() const { return m_name; }
    int GetPriority() const { return m_priority; }
    // Waits for the thread to end; does nothing on the thread itself or
    // when it was joined before.
    void Join();

private:
    friend std::shared_ptr<Thread> CreateNamedThread(std::string, int, std::function<void()>,
                                                     std::function<void()>, std::function<void()>);
    Thread(std::string name, int priority) : m_name(std::move(name)), m_priority(priority) {}

    std::string m_name;
    int m_priority;
    std::thread m_thread;
};

// Starts body on a new thread named name (the system shows the first 15
// bytes). priority is kept for callers; threads here run at the default
// priority. onStart runs on the new thread before body, onEnd after it
// (also when body throws; an exception escaping body is dropped).
std::shared_ptr<Thread> CreateNamedThread(std::string name, int priority,
                                          std::function<void()> body,
                                          std::function<void()> onStart = {},
                                          std::function<void()> onEnd = {});

// The name the current thread was started with ("" for threads not made
// by CreateNamedThread).
const std::string& CurrentThreadName();

// A queue that any thread may push to and one consumer pops from.
template <class T>
class SingleConsumerQueue {
public:
    void Push(T value)
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_items.push_back(std::move(value));
        }
        m_ready.notify_one();
    }
    // The oldest item, or nothing when the queue is empty.
    std::optional<T> TryPop()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_items.empty())
            return std::nullopt;
        T value = std::move(m_items.front());
        m_items.pop_front();
        return value;
    }
    // Waits for an item.
    T Pop()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_ready.wait(lock, [this] { return !m_items.empty(); });
        T value = std::move(m_items.front());
        m_items.pop_front();
        return value;
    }
    // Every queued item, oldest first, leaving the queue empty.
    std::vector<T> PopAll()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::vector<T> all(std::make_move_iterator(m_items.begin()),
                           std::make_move_iterator(m_items.end()));
        m_items.clear();
        return all;
    }
    bool IsEmpty() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_items.empty();
    }

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_ready;
    std::deque<T> m_items;
};

// Runs a task later, wherever the executor puts it (for example on the
// user-interface thread's event queue).
using Executor = std::function<void(std::function<void()> task)>;

// A coalescing callback: Queue() hands the callback to the executor unless
// a call is already waiting there, so any number of Queue() calls before the
// callback runs make one call. Queue() may be called from any thread.
class QueueOnlyOnce : public std::enable_shared_from_this<QueueOnlyOnce> {
public:
    static std::shared_ptr<QueueOnlyOnce> Create(Executor executor, std::function<void()> callback);

    void Queue();
    bool IsQueued() const;

private:
    QueueOnlyOnce(Executor executor, std::function<void()> callback)
        : m_executor(std::move(executor)), m_callback(std::move(callback)) {}
    void Run();

    Executor m_executor;
    std::function<void()> m_callback;
    mutable std::mutex m_mutex;
    bool m_queued = false;
};

} // namespace revozodod::threads
