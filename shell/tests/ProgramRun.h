// Test support of the tests that run the program itself: a run in a folder
// with a home of its own (no display, the offscreen platform), and a file
// read whole.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <utility>

namespace programrun {

inline std::string ReadWhole(const std::filesystem::path& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Runs `program` with the arguments in `folder`, its home "home" there;
// standard output goes to "out.txt", standard error to "err.txt". The exit
// code (-1 when it did not exit) and what went to standard error.
inline std::pair<int, std::string> Run(const std::filesystem::path& folder, const std::string& program,
                                       const std::string& arguments)
{
    const std::filesystem::path home = folder / "home";
    std::filesystem::create_directories(home);
    const std::string command =
        "cd '" + folder.string() +
        "' && env -u DISPLAY -u WAYLAND_DISPLAY -u KESTO_TEST_ROOT QT_QPA_PLATFORM=offscreen HOME='" + home.string() +
        "' XDG_CONFIG_HOME='" + (home / ".config").string() + "' XDG_DATA_HOME='" + (home / ".local" / "share").string() +
        "' XDG_CACHE_HOME='" + (home / ".cache").string() + "' '" + program + "' " + arguments + " >'" +
        (folder / "out.txt").string() + "' 2>'" + (folder / "err.txt").string() + "'";
    const int status = std::system(command.c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadWhole(folder / "err.txt")};
}

} // namespace programrun
