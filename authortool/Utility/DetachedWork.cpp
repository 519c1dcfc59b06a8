#include "Utility/DetachedWork.h"

#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "Utility/MasterHandlers.h"
#include "Utility/TraceHost.h"

namespace utility {

namespace {

bool g_inCopy = false;

// Traces of the copy go nowhere (the program's Output panel is not its own).
class SilentTrace : public kestoprocore::trace::TraceHandler {
public:
    void HandleAppendString(const std::u16string&) override {}
    bool HandleSaveTextFile(const std::u16string&, bool, bool) override { return false; }
};

// The sockets and pipes the copy was born with: those of the window system,
// of other programs and of the program's own threads. Files stay open (the
// work may read through them).
void CloseInheritedStreams()
{
    DIR* folder = ::opendir("/proc/self/fd");
    if (!folder)
        return;
    const int own = ::dirfd(folder);
    std::vector<int> streams;
    while (const dirent* entry = ::readdir(folder)) {
        char* end = nullptr;
        const long fd = std::strtol(entry->d_name, &end, 10);
        if (!end || *end || end == entry->d_name || fd <= 2 || fd == own)
            continue;
        struct stat info{};
        if (::fstat(static_cast<int>(fd), &info) == 0 && (S_ISSOCK(info.st_mode) || S_ISFIFO(info.st_mode)))
            streams.push_back(static_cast<int>(fd));
    }
    ::closedir(folder);
    for (int fd : streams)
        ::close(fd);
}

[[noreturn]] void RunInCopy(const std::function<bool()>& work)
{
    g_inCopy = true;
    for (int signal : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS, SIGTERM, SIGINT, SIGHUP, SIGQUIT,
                       SIGUSR1, SIGUSR2, SIGALRM, SIGCHLD})
        std::signal(signal, SIG_DFL);
    std::signal(SIGPIPE, SIG_IGN);
    sigset_t none;
    sigemptyset(&none);
    pthread_sigmask(SIG_SETMASK, &none, nullptr);
    CloseInheritedStreams();
    // The program's handlers show boxes and panels of its window.
    static kestoprocore::alerts::AlertHandler alerts;
    kestoprocore::alerts::InstallMasterAlertHandler(&alerts);
    static SilentTrace traces;
    kestoprocore::trace::InstallMasterTraceHandler(&traces);
    kestoprocore::ui::ForgetProgressIndicatorFactory();
    bool done = false;
    try {
        done = work();
    } catch (...) {
        done = false;
    }
    // Nothing of the program's own ending runs here: its objects are the
    // program's, its buffered output was written before the copy was made.
    _exit(done ? 0 : 1);
}

// The state letter and the processor time (user and system ticks) of a
// process; false when it cannot be read.
bool ReadProcessStat(pid_t pid, char& state, unsigned long long& ticks)
{
    const std::string path = "/proc/" + std::to_string(pid) + "/stat";
    FILE* file = std::fopen(path.c_str(), "r");
    if (!file)
        return false;
    char buffer[1024];
    const size_t got = std::fread(buffer, 1, sizeof buffer - 1, file);
    std::fclose(file);
    buffer[got] = '\0';
    // "pid (name) state ...": the name may hold blanks and parentheses.
    const std::string text(buffer);
    const size_t close = text.rfind(')');
    if (close == std::string::npos || close + 2 >= text.size())
        return false;
    std::vector<std::string> fields;
    size_t at = close + 2;
    while (at < text.size() && fields.size() < 13) {
        size_t end = text.find(' ', at);
        if (end == std::string::npos)
            end = text.size();
        fields.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    // Fields after the name: state (3), ..., utime (14), stime (15).
    if (fields.size() < 13 || fields[0].empty())
        return false;
    state = fields[0][0];
    ticks = std::strtoull(fields[11].c_str(), nullptr, 10) + std::strtoull(fields[12].c_str(), nullptr, 10);
    return true;
}

}  // namespace

bool DetachedWork::InCopy()
{
    return g_inCopy;
}

DetachedWork::DetachedWork(pid_t pid, std::chrono::milliseconds stuckAfter)
    : m_pid(pid), m_stuckAfter(stuckAfter), m_progress(std::chrono::steady_clock::now())
{
}

std::unique_ptr<DetachedWork> DetachedWork::Start(const std::function<bool()>& work,
                                                  std::chrono::milliseconds stuckAfter)
{
    // What the program has buffered is written once, not once more by the copy.
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid < 0)
        return nullptr;
    if (pid == 0)
        RunInCopy(work);
    return std::unique_ptr<DetachedWork>(new DetachedWork(pid, stuckAfter));
}

DetachedWork::~DetachedWork()
{
    Stop();
}

void DetachedWork::Reap(bool block)
{
    for (;;) {
        int status = 0;
        const pid_t ended = ::waitpid(m_pid, &status, block ? 0 : WNOHANG);
        if (ended == m_pid) {
            m_state = WIFEXITED(status) && WEXITSTATUS(status) == 0 ? State::kSucceeded : State::kFailed;
            return;
        }
        if (ended == 0)
            return;
        if (errno == EINTR)
            continue;
        // Reaped by somebody else: how it ended is not known.
        m_state = State::kFailed;
        return;
    }
}

DetachedWork::State DetachedWork::Check()
{
    if (m_state != State::kRunning)
        return m_state;
    Reap(false);
    if (m_state != State::kRunning)
        return m_state;
    char state = 0;
    unsigned long long ticks = 0;
    if (!ReadProcessStat(m_pid, state, ticks))
        return m_state;
    const auto now = std::chrono::steady_clock::now();
    if (ticks != m_ticks || state == 'R' || state == 'D') {
        m_ticks = ticks;
        m_progress = now;
    } else if (now - m_progress >= m_stuckAfter) {
        ::kill(m_pid, SIGKILL);
        Reap(true);
        m_state = State::kStuck;
    }
    return m_state;
}

DetachedWork::State DetachedWork::Wait(std::chrono::milliseconds bound)
{
    const auto end = std::chrono::steady_clock::now() + bound;
    while (Check() == State::kRunning && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    return m_state;
}

void DetachedWork::Stop()
{
    if (m_state != State::kRunning)
        return;
    ::kill(m_pid, SIGKILL);
    Reap(true);
}

}  // namespace utility
