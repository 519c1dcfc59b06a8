// Idle tasks: work queued to run once when the application next has
// nothing else to do.

#pragma once

#include <functional>
#include <vector>

namespace orrin::uisupport {

class IdleTaskQueue {
public:
    static IdleTaskQueue& Get();

    void Post(std::function<void()> task);
    bool IsEmpty() const { return m_tasks.empty(); }
    std::size_t GetCount() const { return m_tasks.size(); }
    // Runs each task queued so far once, in order, and clears the list.
    // Tasks posted meanwhile wait for the next call. A task that throws is
    // dropped like the others; the first exception goes on after the rest
    // have run.
    void RunAll();
    void Clear() { m_tasks.clear(); }

private:
    std::vector<std::function<void()>> m_tasks;
};

} // namespace orrin::uisupport
