// Test support of the tests that run the program itself: a run in a folder
// with a home of its own (no display, the offscreen platform), an
// application folder of its own for a run that needs added configuration,
// a file read whole and an empty scratch folder of the test process.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>

namespace programrun {

// An empty folder "kesto-NAME-PID" in the temporary folder.
inline std::filesystem::path Scratch(const char* name)
{
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("kesto-" + std::string(name) + "-" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder;
}

inline std::string ReadWhole(const std::filesystem::path& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// An application folder for one run that holds everything the program's
// own folder holds, as links, except that its configuration folder
// ("Common/Configuration") and its "Sprite Sheet Plugins" are folders of
// their own holding links to the program's configuration files: a test adds configuration (a plug-in)
// there without touching the program's folder, and a run given it as its
// application folder (KESTO_APP_DIR) still finds every resource of the
// program. The configuration folder made.
inline std::filesystem::path LinkedApplicationFolder(const std::string& program, const std::filesystem::path& target)
{
    namespace fs = std::filesystem;
    const auto linkEntries = [](const fs::path& from, const fs::path& to, const char* keep) {
        fs::create_directories(to);
        for (const fs::directory_entry& entry : fs::directory_iterator(from))
            if (!keep || entry.path().filename() != keep)
                fs::create_symlink(entry.path(), to / entry.path().filename());
    };
    const fs::path programFolder = fs::absolute(program).parent_path();
    linkEntries(programFolder, target, "Common");
    if (fs::is_directory(programFolder / "Common"))
        linkEntries(programFolder / "Common", target / "Common", "Configuration");
    const fs::path configuration = target / "Common" / "Configuration";
    // The sprite sheet plug-ins' folder is one of its own too, so that a
    // test's plug-in goes beside the shipped ones.
    const char* plugins = "Sprite Sheet Plugins";
    if (fs::is_directory(programFolder / "Common" / "Configuration"))
        linkEntries(programFolder / "Common" / "Configuration", configuration, plugins);
    if (fs::is_directory(programFolder / "Common" / "Configuration" / plugins))
        linkEntries(programFolder / "Common" / "Configuration" / plugins, configuration / plugins, nullptr);
    fs::create_directories(configuration);
    return configuration;
}

// Runs `program` with the arguments in `folder`, its home "home" there;
// standard output goes to "out.txt", standard error to "err.txt". The exit
// code (-1 when it did not exit) and what went to standard error.
// `environment` adds variables for this run ("NAME='value' ...").
inline std::pair<int, std::string> Run(const std::filesystem::path& folder, const std::string& program,
                                       const std::string& arguments, const std::string& environment = {})
{
    const std::filesystem::path home = folder / "home";
    std::filesystem::create_directories(home);
    const std::string command =
        "cd '" + folder.string() +
        "' && env -u DISPLAY -u WAYLAND_DISPLAY -u KESTO_TEST_ROOT QT_QPA_PLATFORM=offscreen " + environment +
        " HOME='" + home.string() +
        "' XDG_CONFIG_HOME='" + (home / ".config").string() + "' XDG_DATA_HOME='" + (home / ".local" / "share").string() +
        "' XDG_CACHE_HOME='" + (home / ".cache").string() + "' '" + program + "' " + arguments + " >'" +
        (folder / "out.txt").string() + "' 2>'" + (folder / "err.txt").string() + "'";
    const int status = std::system(command.c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadWhole(folder / "err.txt")};
}

} // namespace programrun
