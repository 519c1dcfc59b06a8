// The shipped examples of a folder: each folder holding a document folder's
// file of its own name ("Welcome/Welcome.xks"), sorted. A recovery copy that
// a session writes beside an opened example ("RECOVER_Welcome") is no
// example.
#pragma once

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace kestotest {

inline std::vector<std::string> ShippedExampleNames(const std::filesystem::path& folder)
{
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("RECOVER_", 0) == 0)
            continue;
        if (std::filesystem::is_regular_file(entry.path() / (name + ".xks"), ec))
            names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace kestotest
