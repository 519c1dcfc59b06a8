/*
 * Launches programs with posix_spawn from a ready argument list and collects their exit status.
 * StartProgram returns at once and leaves the waiting to a detached thread, whereas
 * RunProgramAndWait blocks the caller and polls against a deadline. SplitCommandLine can produce
 * the argument list for either, and ApplicationFolderProgram the program path.
 */
#include "Utility/ChildProcess.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <chrono>
#include <fstream>
#include <thread>

extern char** environ;

namespace utility {

bool StartProgram(const std::string& program, const std::vector<std::string>& arguments, bool searchPath)
{
    return StartProgram(program, arguments, searchPath, nullptr);
}

bool StartProgram(const std::string& program, const std::vector<std::string>& arguments, bool searchPath,
                  std::function<void()> ended)
{
    if (program.empty())
        return false;
    // The entries point into program and arguments without copying, so both must stay unchanged
    // until the spawn call returns. The closing null pointer marks the end of the list for
    // posix_spawn.
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    // These calls return an error number instead of setting errno, so zero means started.
    const int started = searchPath ? posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ)
                                   : posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ);
    if (started != 0)
        return false;
    // The program may run for long (an editor, a browser): it is waited for
    // on a thread of its own.
    std::thread([pid, ended = std::move(ended)] {
        int status = 0;
        // A signal can interrupt the wait before the child ends; only then is it repeated.
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        if (ended)
            ended();
    }).detach();
    return true;
}

std::vector<std::string> SplitCommandLine(const std::string& text)
{
    std::vector<std::string> words;
    std::string word;
    // Kept apart from word.empty() so that a quoted empty text counts: a "" b gives three words,
    // the middle one empty.
    bool inWord = false;
    char quote = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // For example, "a\"b" c'd e' gives the two words a"b and cd e: quotes may begin inside a
        // word, and blanks within them do not end it. Inside single quotes a backslash is an
        // ordinary character.
        if (quote) {
            if (c == quote)
                quote = 0;
            else if (c == '\\' && quote == '"' && i + 1 < text.size())
                word += text[++i];
            else
                word += c;
        } else if (c == '\'' || c == '"') {
            quote = c;
            inWord = true;
        } else if (c == '\\' && i + 1 < text.size()) {
            word += text[++i];
            inWord = true;
        } else if (c == ' ' || c == '\t' || c == '\n') {
            if (inWord)
                words.push_back(word);
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (quote)
        return {};
    if (inWord)
        words.push_back(word);
    return words;
}

std::string ApplicationFolderProgram(const std::string& folder)
{
    std::string path = folder;
    // Trailing slashes would leave the name empty; a lone "/" is kept. "/opt/Foo.app/" gives
    // "/opt/Foo.app/Foo".
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    const size_t slash = path.rfind('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const size_t app = name.rfind(".app");
    // A folder called just ".app" keeps its name, as cutting it would leave nothing.
    if (app != std::string::npos && app > 0)
        name.resize(app);
    return path + "/" + name;
}

bool ApplicationFolderVersion(const std::string& folder, std::string& version)
{
    if (folder.empty())
        return false;
    std::ifstream in(folder + "/version");
    std::string line;
    if (!in || !std::getline(in, line))
        return false;
    // Removes the carriage return of a CRLF file and trailing blanks. The caller's version is
    // changed only on success.
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
        line.pop_back();
    if (line.empty())
        return false;
    version = line;
    return true;
}

int RunProgramAndWait(const std::string& program, const std::vector<std::string>& arguments, int timeoutSeconds,
                      bool* timedOut)
{
    if (timedOut)
        *timedOut = false;
    if (program.empty())
        return -1;
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    // A group of its own, so that what it starts is stopped with it.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    // Group 0 makes the child the leader of a new group whose number is its own pid, which the
    // kill below relies on.
    posix_spawnattr_setpgroup(&attributes, 0);
    pid_t pid = 0;
    const int started = posix_spawn(&pid, program.c_str(), nullptr, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    if (started != 0)
        return -1;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
    int status = 0;
    for (;;) {
        // Checked before the deadline, so a program that has already ended is reported as ended
        // even when the time is up. With a timeout of 0 it still gets this one check.
        const pid_t ended = waitpid(pid, &status, WNOHANG);
        if (ended == pid)
            break;
        if (ended < 0)
            return -1;
        if (std::chrono::steady_clock::now() >= deadline) {
            // The negative pid addresses the whole process group. The blocking waitpid after it
            // reaps the killed child.
            kill(-pid, SIGKILL);
            waitpid(pid, &status, 0);
            if (timedOut)
                *timedOut = true;
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace utility
