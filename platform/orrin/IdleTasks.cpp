/*
 * Collects callables through Post and runs them in batches from RunAll, on one shared queue.
 */
#include "orrin/IdleTasks.h"

#include <exception>

namespace orrin::uisupport {

IdleTaskQueue& IdleTaskQueue::Get()
{
    static IdleTaskQueue queue;
    return queue;
}

void IdleTaskQueue::Post(std::function<void()> task)
{
    if (task)
        m_tasks.push_back(std::move(task));
}

void IdleTaskQueue::RunAll()
{
    std::vector<std::function<void()>> tasks;
    // Swapped out first, so a task that calls Post cannot invalidate the running loop.
    tasks.swap(m_tasks);
    std::exception_ptr first;
    for (auto& task : tasks) {
        try {
            task();
        } catch (...) {
            if (!first)
                first = std::current_exception();
        }
    }
    if (first)
        std::rethrow_exception(first);
}

} // namespace orrin::uisupport
