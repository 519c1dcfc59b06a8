#include "shell/ExitGuard.h"

#include <cstdio>
#include <cstdlib>

#include <unistd.h>

namespace kestopro {

namespace {

int s_guards = 0;

void EndAtOnce(int status, void*)
{
    std::fflush(nullptr);
    _exit(status);
}

// exit() destroys the objects with thread storage duration of its thread
// before any object with static storage duration. While a guard lives, this
// object's destructor registers EndAtOnce: exit handlers run last-registered
// first, and those registered while exit() runs are run next, so EndAtOnce
// comes before every static destructor and receives exit()'s status.
struct ExitWatch {
    ~ExitWatch()
    {
        if (s_guards > 0)
            on_exit(&EndAtOnce, nullptr);
    }
};

void WatchThisThread()
{
    static thread_local ExitWatch watch;
    static_cast<void>(watch);
}

} // namespace

ExitGuard::ExitGuard()
{
    WatchThisThread();
    ++s_guards;
}

ExitGuard::~ExitGuard()
{
    --s_guards;
}

} // namespace kestopro
