// Timers of the shell. A Timer calls its callback every interval (or once)
// while it runs; the clock behind it is a TimerBackend that the user
// interface front installs (the toolkit's event loop). Without one, the
// built-in ManualTimerBackend keeps the timers and fires them when told the
// time has advanced, which is what headless runs and tests use.

#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace orrin::uisupport {

class Timer;

class TimerBackend {
public:
    virtual ~TimerBackend() = default;
    // Starts (or restarts) the timer's clock; the backend calls
    // timer.Fire() when it is due.
    virtual void StartTimer(Timer& timer) = 0;
    virtual void StopTimer(Timer& timer) = 0;
};

// Installs the backend (not owned; null restores the manual one). Timers
// that run keep their old backend until they are started again.
void InstallTimerBackend(TimerBackend* backend);
TimerBackend& GetTimerBackend();

class Timer {
public:
    explicit Timer(std::function<void()> callback);
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;
    ~Timer();

    void Start(std::uint32_t intervalMs, bool repeating = true);
    void Stop();
    bool IsRunning() const { return m_running; }
    std::uint32_t GetInterval() const { return m_interval; }
    bool IsRepeating() const { return m_repeating; }

    // Called by the backend when the timer is due: a one-shot timer stops
    // first, then the callback runs (it may stop or restart the timer, or
    // destroy its owner only through a deferred call).
    void Fire();

private:
    std::function<void()> m_callback;
    TimerBackend* m_backend = nullptr;
    std::uint32_t m_interval = 0;
    bool m_repeating = true;
    bool m_running = false;
};

// The headless clock: time moves only through Advance.
class ManualTimerBackend : public TimerBackend {
public:
    static ManualTimerBackend& Get();

    void StartTimer(Timer& timer) override;
    void StopTimer(Timer& timer) override;

    // Moves the clock forward, firing each due timer in order of its due
    // time (a repeating timer as often as it fell due).
    void Advance(std::uint64_t ms);
    std::uint64_t Now() const { return m_now; }
    std::size_t GetRunningCount() const { return m_entries.size(); }
    void Reset();

private:
    struct Entry {
        Timer* timer;
        std::uint64_t due;
        std::uint64_t order;
    };
    std::vector<Entry> m_entries;
    std::uint64_t m_now = 0;
    std::uint64_t m_order = 0;
};

} // namespace orrin::uisupport
