// Work done by a copy of this process (fork): the copy starts with the
// program's memory as it stands at that moment, runs the work on its only
// thread and ends, while the program runs on at once. Nothing is shared
// afterwards: the copy works on its own image of the data, and the
// program's objects are never touched by another thread. The recovery
// copies of large documents are written so, without holding up the window.
//
// The copy shows nothing and talks to nobody: alerts answer 0, traces and
// progress go nowhere, the sockets and pipes it was born with are closed at
// once (no peer waits for it, no window-system connection is shared), and a
// crash simply ends it (the default action of the signal, no crash handler
// of the program). It is never told to stop when the program ends: when
// the program dies while a copy works, the work still gets finished.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <memory>

namespace utility {

class DetachedWork {
public:
    enum class State {
        kRunning,
        kSucceeded,  // the work answered true
        kFailed,     // it answered false, threw, crashed, was stopped, or its end was lost
        kStuck,      // it slept too long without any work done (see Check); it was ended
    };

    // The sleep without progress after which a copy counts as stuck: a
    // writer has nothing to wait for but the disk, so it waits on a lock
    // that nobody in it will ever let go (another thread of the program held
    // it when the copy was made).
    static constexpr std::chrono::milliseconds kStuckAfter{15000};

    // Starts `work` in a copy of the process; null when the process cannot
    // be copied (the caller does the work itself).
    static std::unique_ptr<DetachedWork> Start(const std::function<bool()>& work,
                                               std::chrono::milliseconds stuckAfter = kStuckAfter);
    // Stops a copy still running.
    ~DetachedWork();
    DetachedWork(const DetachedWork&) = delete;
    DetachedWork& operator=(const DetachedWork&) = delete;

    // Looks at the copy without waiting. A copy that has slept for
    // `stuckAfter` without using the processor, and not in the middle of
    // disk work, is ended as stuck. Once it has ended the state stays.
    State Check();
    // Checks until the copy has ended, `bound` at most; the state then.
    State Wait(std::chrono::milliseconds bound);
    // Ends a copy still running at once (it is killed; what it left half
    // done stays where it is) and reaps it.
    void Stop();

    pid_t Process() const { return m_pid; }

    // True in the copy, while it does its work.
    static bool InCopy();

private:
    DetachedWork(pid_t pid, std::chrono::milliseconds stuckAfter);
    void Reap(bool block);

    pid_t m_pid;
    std::chrono::milliseconds m_stuckAfter;
    State m_state = State::kRunning;
    unsigned long long m_ticks = 0;
    std::chrono::steady_clock::time_point m_progress;
};

}  // namespace utility
