/*
 * Runs callbacks off a replaceable clock. Start hands the timer to the installed backend, the
 * backend calls Fire when the timer is due, and Fire runs the callback. The manual backend keeps
 * its own time, which stands still until Advance walks it from one due entry to the next.
 */
#include "orrin/Timers.h"

#include <algorithm>

namespace orrin::uisupport {

static TimerBackend* s_timerBackend = nullptr;

void InstallTimerBackend(TimerBackend* backend)
{
    s_timerBackend = backend;
}

TimerBackend& GetTimerBackend()
{
    return s_timerBackend ? *s_timerBackend : ManualTimerBackend::Get();
}

Timer::Timer(std::function<void()> callback) : m_callback(std::move(callback)) {}

Timer::~Timer()
{
    Stop();
}

void Timer::Start(std::uint32_t intervalMs, bool repeating)
{
    // Withdraws from the backend that holds the timer now, which may differ from the one fetched
    // below.
    Stop();
    m_interval = intervalMs;
    m_repeating = repeating;
    m_backend = &GetTimerBackend();
    m_running = true;
    m_backend->StartTimer(*this);
}

void Timer::Stop()
{
    if (!m_running)
        return;
    m_running = false;
    m_backend->StopTimer(*this);
    m_backend = nullptr;
}

void Timer::Fire()
{
    if (!m_running)
        return;
    // Stopping before the callback lets the callback start the timer again without that start
    // being undone.
    if (!m_repeating)
        Stop();
    if (m_callback)
        m_callback();
}

ManualTimerBackend& ManualTimerBackend::Get()
{
    static ManualTimerBackend backend;
    return backend;
}

void ManualTimerBackend::StartTimer(Timer& timer)
{
    StopTimer(timer);
    // An interval of 0 counts as 1; a repeating timer due again at the same instant would keep
    // Advance looping.
    m_entries.push_back({&timer, m_now + std::max<std::uint32_t>(timer.GetInterval(), 1), m_order++});
}

void ManualTimerBackend::StopTimer(Timer& timer)
{
    m_entries.erase(std::remove_if(m_entries.begin(), m_entries.end(),
                                   [&](const Entry& e) { return e.timer == &timer; }),
                    m_entries.end());
}

void ManualTimerBackend::Advance(std::uint64_t ms)
{
    const std::uint64_t end = m_now + ms;
    for (;;) {
        auto next = std::min_element(m_entries.begin(), m_entries.end(), [](const Entry& a, const Entry& b) {
            return a.due != b.due ? a.due < b.due : a.order < b.order;
        });
        if (next == m_entries.end() || next->due > end)
            break;
        Timer* timer = next->timer;
        m_now = next->due;
        // Rescheduled before Fire, because the callback may change m_entries and invalidate next.
        // With interval 10, Advance(25) from 0 fires at 10 and 20, then leaves the clock at 25.
        if (timer->IsRepeating()) {
            next->due += std::max<std::uint32_t>(timer->GetInterval(), 1);
            next->order = m_order++;
        }
        timer->Fire(); // a one-shot timer removes its entry through Stop
    }
    m_now = end;
}

void ManualTimerBackend::Reset()
{
    m_entries.clear();
    m_now = 0;
}

} // namespace orrin::uisupport
