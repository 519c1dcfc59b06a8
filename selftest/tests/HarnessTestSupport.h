// Scratch folders, files and caught failures for the harness's tests.
#pragma once

#include "nubraunittesting/UnitTesting.h"
#include "revozodod/FileSupport.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

namespace harnesstest {

// An empty folder of that name in the case's scratch folder.
inline std::filesystem::path Scratch(const char* name)
{
    const char* root = std::getenv("KESTO_TEST_ROOT");
    std::filesystem::path folder =
        std::filesystem::path(root ? root : std::filesystem::temp_directory_path().string()) / name;
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder;
}

inline void Write(const std::filesystem::path& path, const std::string& bytes)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

inline std::string Read(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline revozodod::filesupport::File F(const std::filesystem::path& path)
{
    return revozodod::filesupport::File(revozodod::utility::UTF8to16(path.string()));
}

inline revozodod::filesupport::Dir D(const std::filesystem::path& path)
{
    return revozodod::filesupport::Dir(revozodod::utility::UTF8to16(path.string()));
}

// The failure text of a check the call makes, or "no failure".
inline std::string FailureOf(const std::function<void()>& call)
{
    try {
        call();
    } catch (const nubraunittesting::TestFailure& failure) {
        return revozodod::utility::UTF16to8(failure.Message());
    }
    return "no failure";
}

} // namespace harnesstest
