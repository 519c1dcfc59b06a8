// A folder of the running test case's own: below the scratch root the test
// main gives each case (KESTO_TEST_ROOT), so runs side by side keep apart;
// below `fallback` where no root is given.
#pragma once

#include <cstdlib>
#include <filesystem>

namespace kestotest {

inline std::filesystem::path CaseFolder(const char* name, const std::filesystem::path& fallback)
{
    const char* root = std::getenv("KESTO_TEST_ROOT");
    return (root && *root ? std::filesystem::path(root) : fallback) / name;
}

} // namespace kestotest
