#include "Utility/ChildProcess.h"

#include <spawn.h>
#include <sys/wait.h>

#include <thread>

extern char** environ;

namespace utility {

bool StartProgram(const std::string& program, const std::vector<std::string>& arguments, bool searchPath)
{
    if (program.empty())
        return false;
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int started = searchPath ? posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ)
                                   : posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ);
    if (started != 0)
        return false;
    // The program may run for long (an editor, a browser): it is waited for
    // on a thread of its own.
    std::thread([pid] {
        int status = 0;
        waitpid(pid, &status, 0);
    }).detach();
    return true;
}

} // namespace utility
