#pragma once
// A folder of the fuzz target's process for the files it writes, in memory
// where there is one (/dev/shm), removed at exit: `kesto-<name>-<pid>`. HOME
// and the XDG folders point into it, so that no file of the user's
// configuration is read or written; the first call in a process names it.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace kesto::fuzz {

inline const std::filesystem::path& ScratchFolder(const char* name)
{
    namespace fs = std::filesystem;
    static const fs::path* folder = [name] {
        std::error_code ec;
        const fs::path base = fs::is_directory("/dev/shm", ec) ? fs::path("/dev/shm") : fs::temp_directory_path();
        auto* made = new fs::path(base / ("kesto-" + std::string(name) + "-" + std::to_string(::getpid())));
        fs::create_directories(*made / "home" / ".config", ec);
        setenv("HOME", (*made / "home").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (*made / "home" / ".config").c_str(), 1);
        setenv("XDG_DATA_HOME", (*made / "home" / ".local" / "share").c_str(), 1);
        setenv("XDG_CACHE_HOME", (*made / "home" / ".cache").c_str(), 1);
        std::atexit([] {
            std::error_code ignored;
            fs::remove_all(*folder, ignored);
        });
        return made;
    }();
    return *folder;
}

} // namespace kesto::fuzz
