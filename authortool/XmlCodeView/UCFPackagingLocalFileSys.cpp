/*
 * Splits paths into folder and last name by looking at the text alone, and makes missing folders.
 * EnsurePath ties the helpers together: it climbs with GetBaseName and GetParentPath to a folder
 * that exists, then goes back down with CreateDirectory.
 */
#include "XmlCodeView/UCFPackagingLocalFileSys.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <sys/stat.h>
#include <vector>

namespace localfs {

const std::string LocalFileSys::kPathSeparator = "/";

namespace {

bool PathExists(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

// realpath works only for an existing path; when it fails the path comes back unchanged.
std::string FullPath(const std::string& path)
{
    char buffer[PATH_MAX];
    if (::realpath(path.c_str(), buffer))
        return buffer;
    return path;
}

}  // namespace

bool LocalFileSys::GetParentPath(const std::string& path, std::string& parent)
{
    size_t slash = path.rfind('/');
    // For "a/b/" the last slash is skipped and the one before it counts, which gives "a". "/a"
    // gives "/" and "a" gives "./".
    if (slash != std::string::npos && slash + 1 == path.size())
        slash = slash == 0 ? std::string::npos : path.rfind('/', slash - 1);
    std::string result;
    if (slash == std::string::npos)
        result = "./";
    else if (slash == 0)
        result = "/";
    else
        result = path.substr(0, slash);
    parent = result;
    return !result.empty();
}

bool LocalFileSys::GetBaseName(const std::string& path, std::string& name)
{
    size_t end = path.size();
    size_t slash = path.rfind('/');
    // Drops any number of trailing slashes: "a/b//" gives "b". For "/" nothing is left, so the
    // name is empty and the answer false.
    while (slash != std::string::npos && slash + 1 == end && end > 0) {
        end = slash;
        slash = end == 0 ? std::string::npos : path.rfind('/', end - 1);
    }
    size_t begin = slash == std::string::npos ? 0 : slash + 1;
    std::string result = begin <= end ? path.substr(begin, end - begin) : std::string();
    name = result;
    return !result.empty();
}

bool LocalFileSys::EnsurePath(const std::string& path, std::string& resolved)
{
    if (PathExists(path)) {
        resolved = FullPath(path);
        return true;
    }
    std::vector<std::string> names;
    std::string current = path;
    for (;;) {
        std::string base;
        std::string parent;
        GetBaseName(current, base);
        GetParentPath(current, parent);
        names.push_back(base);
        // The names are gathered deepest first. "./" is its own parent, and the first test ends
        // the climb there.
        if (parent == current || PathExists(parent)) {
            current = parent;
            break;
        }
        current = parent;
    }
    std::string result = FullPath(current);
    // Walks the names backwards, from the top down: with only "/x" present, "/x/a/b" makes "a" and
    // then "b".
    for (auto it = names.rbegin(); it != names.rend(); ++it) {
        if (it->empty() || *it == "." || *it == "..")
            continue;
        if (CreateDirectory(result, *it)) {
            if (result.empty() || result.back() != '/')
                result += '/';
            result += *it;
        }
    }
    resolved = result;
    return true;
}

bool LocalFileSys::CreateDirectory(const std::string& parent, const std::string& name)
{
    std::string path = parent;
    if (path.empty() || path.back() != '/')
        path += '/';
    path += name;
    struct stat st {};
    // stat follows links, so a link to a folder counts as an existing folder. For a plain file of
    // that name mkdir fails, which also answers false.
    if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
        return false;
    return ::mkdir(path.c_str(), 0777) == 0;
}

}  // namespace localfs
