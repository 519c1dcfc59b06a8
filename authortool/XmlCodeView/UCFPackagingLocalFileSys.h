// Path helpers of the packaging utilities, on UTF-8 byte-string paths with
// "/" as separator.
#pragma once

#include <string>

namespace localfs {

class LocalFileSys {
public:
    static const std::string kPathSeparator;

    // The folder part of a path: "./" without a separator, "/" for a path
    // whose only separator leads; a trailing separator is not counted.
    static bool GetParentPath(const std::string& path, std::string& parent);
    // The last component of a path, a trailing separator not counted.
    static bool GetBaseName(const std::string& path, std::string& name);
    // Makes every missing folder of the path; resolved names the deepest folder reached.
    static bool EnsurePath(const std::string& path, std::string& resolved);
    // Makes one folder; false when it exists already or cannot be made.
    static bool CreateDirectory(const std::string& parent, const std::string& name);
};

}  // namespace localfs
