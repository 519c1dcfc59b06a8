// What the program's custom containers share: the result-code exception and
// the bodies of the three directory operations.
#pragma once

#include "wadrel/WadrelStorage.h"

#include <exception>
#include <string>

namespace wadr {

class ccException : public std::exception {
public:
    explicit ccException(int32_t code) : m_code(code) {}
    int32_t code() const { return m_code; }
    const char* what() const noexcept override;

private:
    int32_t m_code;
};

// Raises a container failure with its result code.
[[noreturn]] void ThrowContainerException(int32_t code);

class CCustomContainer : public ICustomContainer {
public:
    // Removes the directory, every known file below it and then every known
    // directory below it. "Below" means inside the folder: "a" never covers
    // the entries of a sibling "ab".
    int32_t deleteDirectory(const char* path) override;
    // Move and copy the folder on disk under the container's folder; paths
    // that would leave it are refused (1).
    int32_t moveDirectory(const char* from, const char* to) override;
    int32_t copyDirectory(const char* from, const char* to, bool flag) override;
};

// The disk path of an entry: the container path, a "/" unless it ends in
// one, and the entry path.
std::string JoinContainerPath(const std::string& containerPath, const std::string& entryPath);

// Whether an entry path may reach the disk under the container's folder: a
// safe relative path none of whose existing parts below the folder is a
// symbolic link (the last part too, unless `allowLinkAtEnd`).
bool IsSafeOnDisk(const std::string& containerPath, const std::string& entryPath, bool allowLinkAtEnd = false);

}  // namespace wadr
