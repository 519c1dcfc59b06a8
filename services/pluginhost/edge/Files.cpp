// Plug-in files from a folder tree: file references, the folder scan with
// its filter, and the application's own file.
#include "services/pluginhost/HostPrivate.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace {

// Builds the list of plug-in files by walking folders, and supplies the counted URLs that name
// them. brEdgeAddFiles checks and filters one item, then adds a file or scans a folder
// recursively. Every item found is stamped with a reference made from its device and inode, and
// folders already entered are kept on the list, so links cannot cause a second scan. Ordinary
// files and bundles both become file records, but only bundles are given a URL here.
struct ReferenceBytes {
    std::uint64_t device;
    std::uint64_t node;
    std::uint8_t valid;
};
// Stops the build if the reference type becomes too small for the bytes that MakeReference copies
// into it.
static_assert(sizeof(ReferenceBytes) <= sizeof(BRFileReference));

void MakeReference(const struct stat& info, BRFileReference* out)
{
    // brSameReference compares the whole array, so the bytes beyond the copied part need a fixed
    // value.
    std::memset(out, 0, sizeof *out);
    ReferenceBytes bytes{static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino), 1};
    std::memcpy(out->bytes, &bytes, sizeof bytes);
}

// A nonzero answer leaves the item out. The filter is called through the procs table, so whichever
// function is set there decides.
bool Skipped(std::int32_t event, const BRPlatformFileSpecification& item)
{
    return brGlobals().procs->filterEvent(event, &item) != 0;
}

bool FillItem(const std::string& path, const struct stat& info, BRPlatformFileSpecification* out)
{
    // The extra 1 is for the terminator: a buffer of n bytes takes paths of up to n - 1
    // characters. A longer path is refused, not cut, and the output stays untouched.
    if (path.size() + 1 > sizeof out->path)
        return false;
    std::memset(out, 0, sizeof *out);
    std::memcpy(out->path, path.c_str(), path.size() + 1);
    MakeReference(info, &out->reference);
    return true;
}

// Compares references, not paths, so a folder reached through a link is recognised as the same
// one.
bool Seen(const BRFileList* list, const BRFileReference& reference)
{
    for (const BRSeenFolder* seen = list->seen; seen; seen = seen->next)
        if (brSameReference(seen->item.reference, reference))
            return true;
    return false;
}

BRErr RecordSeen(BRFileList* list, const BRPlatformFileSpecification& item)
{
    BRSeenFolder* seen = nullptr;
    if (const BRErr error = brNew("an BRSeenFolder", &seen))
        return error;
    seen->item = item;
    seen->next = list->seen;
    list->seen = seen;
    ++list->seenCount;
    return 0;
}

BRErr AddFileRecord(BRFileList* list, const BRPlatformFileSpecification& item, bool bundle)
{
    BRFile* file = nullptr;
    if (const BRErr error = brAllocateFile(list, &file))
        return error;
    file->item = item;
    // BRRegisterFilePlugins takes a record with a URL to be a bundle; one without must end in
    // ".so".
    if (bundle)
        file->url = brMakeURL(item.path);
    return 0;
}

// Expects a folder that the caller has already recorded as seen. An error below ends the whole
// scan, but records added up to then stay in the list.
BRErr brEdgeAddFolder(BRFileList* list, const std::string& folder)
{
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return brThrow(brerr::kCannotAdd);
    // All names are read and the directory closed before any subfolder is entered, so deep trees
    // do not pile up open handles. Sorting makes the order independent of the file system.
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..")
            names.push_back(name);
    }
    ::closedir(dir);
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        const std::string path = folder + "/" + name;
        struct stat info {};
        if (::stat(path.c_str(), &info) != 0)
            continue;  // a link that leads nowhere
        BRPlatformFileSpecification item{};
        if (!FillItem(path, info, &item))
            continue;
        // The filter comes before the type test, so a folder it rejects is not entered at all.
        if (Skipped(kBREventFilterItem, item))
            continue;
        if (S_ISREG(info.st_mode)) {
            if (const BRErr error = AddFileRecord(list, item, false))
                return error;
        } else if (S_ISDIR(info.st_mode)) {
            struct stat contents {};
            // Anything named "Contents" inside makes the folder a bundle: it is added as one item
            // and not scanned further.
            if (::stat((path + "/Contents").c_str(), &contents) == 0) {
                if (const BRErr error = AddFileRecord(list, item, true))
                    return error;
                continue;
            }
            if (Seen(list, item.reference))
                continue;
            // Recorded before descending, which is what ends loops: if "/p/a" holds a link back to
            // "/p", the link has the reference of "/p", is found as seen and is passed over.
            if (const BRErr error = RecordSeen(list, item))
                return error;
            if (const BRErr error = brEdgeAddFolder(list, path))
                return error;
        }
    }
    return 0;
}

} // namespace

bool brSameReference(const BRFileReference& a, const BRFileReference& b)
{
    return std::memcmp(a.bytes, b.bytes, sizeof a.bytes) == 0;
}

bool BRMakeFileSpecification(const char* path, BRPlatformFileSpecification* out)
{
    struct stat info {};
    return path && ::stat(path, &info) == 0 && FillItem(path, info, out);
}

// A nonzero result means skip. Events other than the two tested here, and a null item, let the
// item through.
std::uint8_t defaultFilterEvent(std::int32_t event, const BRPlatformFileSpecification* item)
{
    if (event == kBREventFilterSkip)
        return 1;
    if (event != kBREventFilterItem || !item)
        return 0;
    const char* path = item->path;
    const char* slash = std::strrchr(path, '/');
    const std::string name = slash ? slash + 1 : path;
    const auto endsWith = [&](const char* tail) {
        const std::size_t n = std::strlen(tail);
        return name.size() >= n && name.compare(name.size() - n, n, tail) == 0;
    };
    if (endsWith(".xSYM") || endsWith(".SYM"))
        return 1;
    // Names in parentheses are switched off: "(Echo.so)" is skipped. The length test keeps a name
    // of one character out of this rule.
    return name.size() >= 2 && name.front() == '(' && name.back() == ')';
}

// Handles an item named directly. A folder given here is scanned even if it holds "Contents",
// since the bundle test applies only to entries found inside a folder.
BRErr brEdgeAddFiles(BRFileList* list, const BRPlatformFileSpecification* item)
{
    // The terminator must be found inside the buffer before the path is used as a string.
    if (!std::memchr(item->path, 0, sizeof item->path) || item->path[0] != '/')
        return brThrow(brerr::kCannotAdd);  // only an absolute path names a folder to scan
    if (Skipped(kBREventFilterItem, *item))
        return 0;
    struct stat linkInfo {};
    if (::lstat(item->path, &linkInfo) != 0)
        return brThrow(brerr::kCannotAdd);
    struct stat info {};
    if (::stat(item->path, &info) != 0)
        return brThrow(brerr::kCannotAdd);
    BRPlatformFileSpecification resolved{};
    if (!FillItem(item->path, info, &resolved))
        return brThrow(brerr::kCannotAdd);
    // For a link the filter is asked again, this time with the reference of the target filled in.
    if (S_ISLNK(linkInfo.st_mode) && Skipped(kBREventFilterItem, resolved))
        return 0;
    if (S_ISDIR(info.st_mode)) {
        // Adding the same folder twice succeeds and adds nothing.
        if (Seen(list, resolved.reference))
            return 0;
        if (const BRErr error = RecordSeen(list, resolved))
            return error;
        std::string folder = item->path;
        // "/plugins//" becomes "/plugins", so joined paths have single slashes; the root "/" is
        // kept.
        while (folder.size() > 1 && folder.back() == '/')
            folder.pop_back();
        return brEdgeAddFolder(list, folder);
    }
    if (S_ISREG(info.st_mode))
        return AddFileRecord(list, resolved, false);
    return brThrow(brerr::kCannotAdd);
}

BRErr brEdgeGetHostFileSpecification(BRPlatformFileSpecification* out)
{
    char path[PATH_MAX + 1] = {};
    // readlink writes no terminator; the zeroed buffer is one byte longer than the limit and
    // supplies it.
    const ssize_t n = ::readlink("/proc/self/exe", path, PATH_MAX);
    if (n <= 0 || !BRMakeFileSpecification(path, out))
        return brThrow(brerr::kNoHostFile);
    return 0;
}

// The caller owns the one reference it starts with and must give it back through brReleaseURL. The
// result can be null, which the other URL functions accept.
BRURL* brMakeURL(const std::string& path)
{
    auto* url = new (std::nothrow) BRURL{1, path};
    return url;
}

BRURL* brRetainURL(BRURL* url)
{
    if (url)
        ++url->refs;
    return url;
}

// The URL is deleted when the last reference goes, so each brMakeURL and brRetainURL needs exactly
// one release.
void brReleaseURL(BRURL* url)
{
    if (url && --url->refs == 0)
        delete url;
}

// Compares the text only: "/p/x.so" and "/p/./x.so" are different. Null equals nothing, not even
// another null.
bool brEqualURL(const BRURL* a, const BRURL* b)
{
    return a && b && a->path == b->path;
}
