// The movie's trace lines on their way to the Output panel: the debugger
// service's threads push, the main thread drains them in one piece. The
// queue holds at most `capacity` lines; what comes beyond is counted and
// reported by the next drain as one line.
#pragma once

#include <cstddef>
#include <mutex>
#include <string>
#include <vector>

class VrexTraceQueue {
public:
    static constexpr std::size_t kDefaultCapacity = 100000;

    explicit VrexTraceQueue(std::size_t capacity = kDefaultCapacity) : m_capacity(capacity) {}

    // Any thread. False when the line was dropped (the queue is full).
    bool Push(std::u16string line);
    // Main thread: every waiting line followed by a line feed, in push
    // order, then "… N lines dropped" when lines were dropped; "" when
    // nothing waits.
    std::u16string Drain();
    std::size_t Pending() const;

private:
    const std::size_t m_capacity;
    mutable std::mutex m_mutex;
    std::vector<std::u16string> m_lines;
    std::size_t m_dropped = 0;
    // The buffer the consumer swapped out, kept for its capacity.
    std::vector<std::u16string> m_spare;
};
