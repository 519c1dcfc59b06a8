/*
 * Finds resource files by name and type and reads them whole into memory. The public lookups all
 * go through PathOf, which checks the name and type and picks between the resources folder and the
 * build's folder. GetText builds on GetBinary, so both share the same limits and failures. The
 * application's manager is reached through an installed function rather than stored here.
 */
#include "AppResources/ResourceManager.h"

#include "revozodod/FileSupport.h"
#include "revozodod/UTF.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <system_error>

namespace kestopro {

// 16 shifted by 20 bits is 16,777,216 bytes; a file of exactly that size is still read.
constexpr std::uintmax_t kMaxResourceSize = 16u << 20;

std::filesystem::path ResourceManager::FindResourceFolder()
{
    // An empty variable counts as unset. A set one is taken without checking that the folder
    // exists, so a wrong value makes lookups fail instead of falling through to the next choice.
    if (const char* env = std::getenv("KESTO_RESOURCES_DIR"); env && *env)
        return env;
    std::error_code error;
    const std::filesystem::path besideProgram =
        std::filesystem::path(revozodod::utility::UTF16to8(revozodod::filesupport::Dir::AppDir().FullPath())) /
        "resources";
    if (std::filesystem::is_directory(besideProgram, error))
        return besideProgram;
    return KESTO_SOURCE_RESOURCES_DIR;
}

static bool IsSafeName(const std::string& name)
{
    // Slashes fail the character test below and dots are barred at the ends and in pairs, so a
    // name stays a single path component: "a.b" passes, ".a" and "a..b" do not.
    if (name.empty() || name.size() > 128 || name.front() == '.' || name.back() == '.' ||
        name.find("..") != std::string::npos)
        return false;
    return std::all_of(name.begin(), name.end(), [](unsigned char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
               c == '.' || c == '@';
    });
}

static bool IsSafeType(const std::string& type)
{
    return !type.empty() && type.size() <= 16 && std::all_of(type.begin(), type.end(), [](unsigned char c) {
        return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    });
}

std::optional<std::filesystem::path> ResourceManager::PathOf(const std::string& name, const std::string& type) const
{
    if (!IsSafeName(name) || !IsSafeType(type))
        return std::nullopt;
    const std::filesystem::path path = m_folder / type / (name + "." + type);
#ifdef KESTO_BUILT_RESOURCES_DIR
    std::error_code error;
    // The resources folder wins when both have the file. If neither does, its path is returned
    // anyway, so a result from PathOf does not mean the file exists and callers test for that.
    if (!std::filesystem::exists(path, error)) {
        const std::filesystem::path built = std::filesystem::path(KESTO_BUILT_RESOURCES_DIR) / type / (name + "." + type);
        if (std::filesystem::is_regular_file(built, error))
            return built;
    }
#endif
    return path;
}

bool ResourceManager::GetBinary(const std::string& name, const std::string& type, std::vector<std::uint8_t>& out) const
{
    const auto path = PathOf(name, type);
    std::error_code error;
    if (!path || !std::filesystem::is_regular_file(*path, error))
        return false;
    const std::uintmax_t size = std::filesystem::file_size(*path, error);
    if (error || size > kMaxResourceSize)
        return false;
    std::ifstream in(*path, std::ios::binary);
    if (!in)
        return false;
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // A file that shrank after its size was taken gives fewer bytes and counts as a failure. An
    // empty file succeeds with no bytes.
    if (in.gcount() != static_cast<std::streamsize>(bytes.size()))
        return false;
    // Assigned only after a full read, so the caller's vector is unchanged on every failure.
    out = std::move(bytes);
    return true;
}

bool ResourceManager::HasBinary(const std::string& name, const std::string& type) const
{
    const auto path = PathOf(name, type);
    std::error_code error;
    return path && std::filesystem::is_regular_file(*path, error);
}

std::optional<std::string> ResourceManager::GetText(const std::string& name, const std::string& type) const
{
    std::vector<std::uint8_t> bytes;
    if (!GetBinary(name, type, bytes))
        return std::nullopt;
    return std::string(bytes.begin(), bytes.end());
}

static AppResourceManagerProc s_appResourceManager = nullptr;

void SetAppResourceManagerProc(AppResourceManagerProc proc)
{
    s_appResourceManager = proc;
}

ResourceManager* GetAppResourceManager()
{
    // Asks the installed function on each call, so the answer can go from null to a manager during
    // start-up.
    return s_appResourceManager ? s_appResourceManager() : nullptr;
}

} // namespace kestopro
