/*
 * Starts named threads and merges repeated callback requests into one. The new thread owns its
 * name and callbacks and never touches the Thread object, which may therefore be released while
 * the body still runs. In QueueOnlyOnce control goes from Queue through the executor to Run, and
 * m_queued, guarded by m_mutex, tells whether a call is still waiting.
 */
#include "revozodod/Threads.h"

#include <pthread.h>

namespace revozodod::threads {

namespace {

thread_local std::string t_threadName;

} // namespace

Thread::~Thread()
{
    // Destroying a std::thread that is still joinable would call std::terminate.
    if (m_thread.joinable())
        m_thread.detach();
}

void Thread::Join()
{
    if (m_thread.joinable() && m_thread.get_id() != std::this_thread::get_id())
        m_thread.join();
}

std::shared_ptr<Thread> CreateNamedThread(std::string name, int priority, std::function<void()> body,
                                          std::function<void()> onStart, std::function<void()> onEnd)
{
    // The object must copy the name before the lambda below moves it away.
    std::shared_ptr<Thread> thread(new Thread(name, priority));
    thread->m_thread = std::thread([name = std::move(name), body = std::move(body),
                                    onStart = std::move(onStart), onEnd = std::move(onEnd)] {
        // Set before onStart, so that every callback can already ask for the name. Linux allows a
        // thread name 16 bytes including the terminator, hence the cut to 15.
        t_threadName = name;
        ::pthread_setname_np(::pthread_self(), name.substr(0, 15).c_str());
        try {
            if (onStart)
                onStart();
            if (body)
                body();
        } catch (...) {
            // An escaped exception must not end the process.
        }
        // A separate try block, so onEnd is reached even after onStart or body has thrown.
        try {
            if (onEnd)
                onEnd();
        } catch (...) {
        }
    });
    return thread;
}

const std::string& CurrentThreadName()
{
    return t_threadName;
}

std::shared_ptr<QueueOnlyOnce> QueueOnlyOnce::Create(Executor executor, std::function<void()> callback)
{
    // Queue calls shared_from_this, which needs an owning shared_ptr; the private constructor
    // leaves this as the way to get an object.
    return std::shared_ptr<QueueOnlyOnce>(new QueueOnlyOnce(std::move(executor), std::move(callback)));
}

void QueueOnlyOnce::Queue()
{
    {
        // The lock ends before the executor is called: one that runs the task at once enters Run,
        // which takes the same mutex.
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_queued)
            return;
        m_queued = true;
    }
    // The task holds the object alive until it has run.
    m_executor([self = shared_from_this()] { self->Run(); });
}

bool QueueOnlyOnce::IsQueued() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_queued;
}

void QueueOnlyOnce::Run()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_queued = false; // a Queue() during the callback asks for one more call
    }
    if (m_callback)
        m_callback();
}

} // namespace revozodod::threads
