// The application's resources: files in a resources folder, found by name
// and type as <folder>/<type>/<name>.<type> ("xml" resources such as
// "CommandRegistry", "MainMenu" and "OrrinMainMenu"), and the resources the
// build makes (the same form in the build's folder) where the folder lacks
// them.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace kestopro {

class ResourceManager {
public:
    explicit ResourceManager(std::filesystem::path folder) : m_folder(std::move(folder)) {}

    // The resources folder: $KESTO_RESOURCES_DIR when set, else "resources"
    // beside the program when it exists, else the source tree's.
    static std::filesystem::path FindResourceFolder();

    // Names are letters, digits, "_", "-" and "@" (and inner dots); types are
    // lower-case letters and digits. Any other name, a missing resource or
    // one larger than 16 MB reads as absent (false).
    bool GetBinary(const std::string& name, const std::string& type, std::vector<std::uint8_t>& out) const;
    bool HasBinary(const std::string& name, const std::string& type) const;
    std::optional<std::string> GetText(const std::string& name, const std::string& type) const;
    const std::filesystem::path& GetFolder() const { return m_folder; }

private:
    std::optional<std::filesystem::path> PathOf(const std::string& name, const std::string& type) const;
    std::filesystem::path m_folder;
};

// The application's resource manager; null before start-up makes it.
ResourceManager* GetAppResourceManager();

// Where the application's resource manager is found: the application
// installs it when it is made (without one there is none).
using AppResourceManagerProc = ResourceManager* (*)();
void SetAppResourceManagerProc(AppResourceManagerProc proc);

} // namespace kestopro
