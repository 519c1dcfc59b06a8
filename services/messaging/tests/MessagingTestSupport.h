// Shared by the messaging tests: a short endpoint folder (socket paths are
// bounded to 107 bytes, deeper than a test's scratch folder allows), a
// clock the tests set, and a child process that runs a function.
#pragma once

#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "services/messaging/Message.h"
#include "services/messaging/Runtime.h"
#include "services/messaging/Setup.h"

namespace messaging_test {

// The user's key and registry live under HOME: the tests keep theirs in a
// folder of their own, shared by the test processes so that they agree on
// it. The test runner gives every case a home of its own: a case that
// messages takes this one again, and the process's key, read once, is read
// from it before any case runs.
inline void UsePrivateHome()
{
    const std::string home = "/tmp/khb-home-" + std::to_string(static_cast<unsigned long>(geteuid()));
    mkdir(home.c_str(), 0700);
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_DATA_HOME", (home + "/data").c_str(), 1);
    setenv("XDG_DATA_DIRS", (home + "/system").c_str(), 1);
}

inline const bool gPrivateHome = [] {
    UsePrivateHome();
    QvObjects::HarrowbyUtils::getMD5(QvObjects::SoString());
    return true;
}();

struct ShortRuntimeDir {
    std::string path;
    ShortRuntimeDir()
    {
        UsePrivateHome();
        char templ[] = "/tmp/khb.XXXXXX";
        if (mkdtemp(templ))
            path = templ;
        setenv("XDG_RUNTIME_DIR", path.c_str(), 1);
    }
    ~ShortRuntimeDir()
    {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    std::string endpoint(const std::string& name) const { return path + "/kestopro-harrowby/" + name; }
};

// The message switches of the process (authentication, digests), put back
// as they were when the test ends.
struct KeepMessageSwitches {
    bool authentication = QvObjects::Harrowby::Message::getAuthentication();
    bool digest = !QvObjects::HarrowbyData::MessageGlobals::get() ||
                  QvObjects::HarrowbyData::MessageGlobals::get()->getCreateDigest();
    KeepMessageSwitches() = default;
    KeepMessageSwitches(const KeepMessageSwitches&) = delete;
    KeepMessageSwitches& operator=(const KeepMessageSwitches&) = delete;
    ~KeepMessageSwitches()
    {
        QvObjects::Harrowby::Message::setAuthentication(authentication);
        QvObjects::Harrowby::Message::setCreateDigest(digest);
    }
};

inline long gFakeSeconds = 0;
inline long FakeSeconds()
{
    return gFakeSeconds;
}

inline std::string Str(const QvObjects::SoString& s)
{
    return std::string(s.c_str(), static_cast<size_t>(s.length()));
}

// A child process running `body`; it ends when `body` returns. Ready is
// told over a pipe by the child calling the given function.
class Child {
public:
    explicit Child(std::function<void(const std::function<void()>& ready, int stopFd)> body)
    {
        int readyPipe[2];
        int stopPipe[2];
        if (pipe(readyPipe) != 0 || pipe(stopPipe) != 0)
            return;
        m_pid = fork();
        if (m_pid == 0) {
            close(readyPipe[0]);
            close(stopPipe[1]);
            const int readyFd = readyPipe[1];
            body([readyFd] { (void)!write(readyFd, "r", 1); }, stopPipe[0]);
            _exit(0);
        }
        close(readyPipe[1]);
        close(stopPipe[0]);
        m_stop = stopPipe[1];
        char c;
        m_ready = read(readyPipe[0], &c, 1) == 1;
        close(readyPipe[0]);
    }
    ~Child() { stop(); }
    bool ready() const { return m_ready; }
    // Closes the stop pipe and waits for the child: its exit status.
    int stop()
    {
        if (m_pid <= 0)
            return -1;
        close(m_stop);
        int status = 0;
        waitpid(m_pid, &status, 0);
        m_pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
    }
    // In the child: waits until the parent stops it.
    static void waitForStop(int stopFd)
    {
        char c;
        while (read(stopFd, &c, 1) > 0) {
        }
    }

private:
    pid_t m_pid = -1;
    int m_stop = -1;
    bool m_ready = false;
};

} // namespace messaging_test
