/*
 * Carries out the folder operations in two ways: deletion goes through the container's own
 * entries, while move and copy act straight on the disk and leave the entry list alone. Disk paths
 * start from the container id, which is used as a folder path, and both ends of a move or copy
 * must pass the link check first. Failures inside deletion travel as an exception holding a result
 * code and are turned back into that code before the caller sees them. One link-skipping copy
 * serves both copying and the fallback of a move.
 */
#include "XKS/CCustomContainer.h"

#include "wadrel/WadrelPaths.h"

#include <filesystem>
#include <vector>

namespace wadr {

namespace stdfs = std::filesystem;

// The texts are string literals, so the pointer outlives the exception. A code outside 0 to 5
// gives "Unknown error".
const char* ccException::what() const noexcept
{
    switch (m_code) {
    case 0:
        return "No error";
    case 1:
        return "Unspecified failure";
    case 2:
        return "Operation attempted on wrong element type";
    case 3:
        return "Entry could not be found in container";
    case 4:
        return "File size unknown";
    case 5:
        return "File stream already open";
    default:
        return "Unknown error";
    }
}

void ThrowContainerException(int32_t code)
{
    throw ccException(code);
}

std::string JoinContainerPath(const std::string& containerPath, const std::string& entryPath)
{
    std::string full = containerPath;
    // A trailing backslash counts as a separator too. An empty container path still gets the
    // slash, so "" and "a" give "/a".
    if (full.empty() || (full.back() != '/' && full.back() != '\\'))
        full += '/';
    return full + entryPath;
}

bool IsSafeOnDisk(const std::string& containerPath, const std::string& entryPath, bool allowLinkAtEnd)
{
    bool folder = !entryPath.empty() && entryPath.back() == '/';
    if (!wadrel::IsSafeContainerPath(entryPath, folder))
        return false;
    // Without its trailing slash the path ends in a real name: "a/b/" is checked as "a" and then
    // "a/b", the second being the last part.
    std::string relative = folder ? entryPath.substr(0, entryPath.size() - 1) : entryPath;
    stdfs::path current(containerPath);
    size_t start = 0;
    for (;;) {
        size_t slash = relative.find('/', start);
        bool last = slash == std::string::npos;
        current /= relative.substr(start, last ? std::string::npos : slash - start);
        std::error_code ec;
        // symlink_status looks at the link itself, so a link whose target is missing is still
        // caught here instead of passing as a name that does not exist.
        stdfs::file_status status = stdfs::symlink_status(current, ec);
        if (!ec && stdfs::is_symlink(status) && !(last && allowLinkAtEnd))
            return false;
        if (ec || !stdfs::exists(status))
            return true;  // nothing further down exists yet
        if (last)
            return true;
        start = slash + 1;
    }
}

namespace {

// Folder copy that never follows a link: links are left out.
bool CopyFolderNoLinks(const stdfs::path& from, const stdfs::path& to)
{
    std::error_code ec;
    stdfs::file_status status = stdfs::symlink_status(from, ec);
    // A source that is itself a link is no directory by this test, so the copy fails rather than
    // following it.
    if (ec || !stdfs::is_directory(status))
        return false;
    stdfs::create_directories(to, ec);
    if (ec)
        return false;
    for (stdfs::directory_iterator it(from, ec), end; !ec && it != end; it.increment(ec)) {
        stdfs::file_status s = it->symlink_status(ec);
        if (ec)
            return false;
        stdfs::path target = to / it->path().filename();
        if (stdfs::is_symlink(s))
            continue;
        if (stdfs::is_directory(s)) {
            if (!CopyFolderNoLinks(it->path(), target))
                return false;
        } else if (stdfs::is_regular_file(s)) {
            stdfs::copy_file(it->path(), target, stdfs::copy_options::overwrite_existing, ec);
            if (ec)
                return false;
        }
    }
    // A failed step of the iterator ends the loop as well, so the error has to be looked at once
    // more.
    return !ec;
}

bool FolderPathsOK(ICustomContainer& container, const char* from, const char* to, std::string& fromDisk,
                   std::string& toDisk)
{
    const void* id = nullptr;
    if (!from || !to || container.getContainerID(id) != 0 || !id)
        return false;
    std::string root(static_cast<const char*>(id));
    std::string f(from), t(to);
    if (!f.empty() && f.back() == '/')
        f.pop_back();
    if (!t.empty() && t.back() == '/')
        t.pop_back();
    // Both paths are checked before either output is set, so a refusal leaves the caller's strings
    // as they were.
    if (!IsSafeOnDisk(root, f) || !IsSafeOnDisk(root, t))
        return false;
    fromDisk = JoinContainerPath(root, f);
    toDisk = JoinContainerPath(root, t);
    return true;
}

// The added slash keeps siblings apart: folder "a" gives the prefix "a/", which "a/x" has and
// "ab/x" lacks. A name equal to the prefix is not below it.
bool Below(const std::string& name, const std::string& folder)
{
    std::string prefix = folder;
    if (prefix.empty() || prefix.back() != '/')
        prefix += '/';
    return name.size() > prefix.size() && name.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace

int32_t CCustomContainer::deleteDirectory(const char* path)
{
    std::vector<ICustomContainerEntry*> held;
    auto releaseAll = [&held] {
        for (ICustomContainerEntry* entry : held)
            delete entry;
        held.clear();
    };
    try {
        if (!path)
            ThrowContainerException(kCCFailure);
        std::string folder(path);
        ICustomContainerEntry* directory = nullptr;
        // The folder must exist, so a missing one ends the deletion with the lookup's own result
        // code before anything is removed.
        int32_t status = getDirectory(path, directory, true);
        if (directory)
            held.push_back(directory);
        if (status != kCCOK)
            ThrowContainerException(status);
        // Collect the names first: removing while walking would move the cursor.
        std::vector<std::string> files, folders;
        ICustomContainerEntry* entry = nullptr;
        status = getFirstEntry(entry);
        // A good status with a null entry marks the end of the walk.
        while (status == kCCOK && entry) {
            const char* name = nullptr;
            CustomContainerEntryType type = kEntryTypeNone;
            // The name is copied into the list because the pointer may lead into the entry, which
            // is deleted next.
            if (entry->getName(name) == kCCOK && name && entry->getType(type) == kCCOK && Below(name, folder))
                (type == kEntryTypeFile ? files : folders).push_back(name);
            delete entry;
            entry = nullptr;
            status = getNextEntry(entry);
        }
        delete entry;
        if (status != kCCOK)
            ThrowContainerException(status);
        // Files go in the first pass, so that their entries are removed one by one before a
        // folder's removal can take the disk contents with it.
        for (int pass = 0; pass < 2; ++pass) {
            for (const std::string& name : pass == 0 ? files : folders) {
                ICustomContainerEntry* victim = nullptr;
                status = pass == 0 ? getFile(name.c_str(), victim, false) : getDirectory(name.c_str(), victim, false);
                if (victim)
                    held.push_back(victim);
                if (status != kCCOK)
                    ThrowContainerException(status);
                status = victim->remove();
                if (status != kCCOK)
                    ThrowContainerException(status);
            }
        }
        status = directory->remove();
        if (status != kCCOK)
            ThrowContainerException(status);
        releaseAll();
        return kCCOK;
    } catch (const ccException& e) {
        releaseAll();
        return e.code();
    } catch (...) {
        releaseAll();
        return kCCFailure;
    }
}

int32_t CCustomContainer::moveDirectory(const char* from, const char* to)
{
    std::string source, target;
    if (!FolderPathsOK(*this, from, to, source, target))
        return kCCFailure;
    std::error_code ec;
    // A rename moves the whole tree in one step but fails, for example, between file systems; only
    // then is the tree copied.
    stdfs::rename(source, target, ec);
    if (!ec)
        return kCCOK;
    // The copy is complete before the source goes.
    if (!CopyFolderNoLinks(source, target))
        return kCCFailure;
    stdfs::remove_all(source, ec);
    return kCCOK;
}

int32_t CCustomContainer::copyDirectory(const char* from, const char* to, bool)
{
    std::string source, target;
    if (!FolderPathsOK(*this, from, to, source, target))
        return kCCFailure;
    return CopyFolderNoLinks(source, target) ? kCCOK : kCCFailure;
}

}  // namespace wadr
