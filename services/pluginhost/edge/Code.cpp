// Loading plug-in code: the check of where code may come from, the code
// entry of an access, the file accesses that share one loaded shared
// object, and the property lists of plug-in files.
#include "services/pluginhost/HostPrivate.h"

#include <dlfcn.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Turns plug-in files into running code and into registered plug-ins. Registration walks a file
// list, loads each candidate briefly to copy its property list, adds the plug-in and announces the
// suites it exports, without calling its entry. Later, creating an access loads the same file for
// lasting use and resolves its entry symbol. Both routes load through brEdgeLoadCode, which first
// checks the file's owner and write permissions. File accesses sit in a global list, so plug-ins
// with the same URL share one handle and one resource chain.
constexpr const char* kPropertiesSymbol = "BRPluginProperties";

// Owned by the user or the system, and writable by no one else.
bool Guarded(const struct stat& info)
{
    // Mode 0755 passes and 0775 does not: one group or other write bit is enough to refuse.
    return (info.st_uid == ::geteuid() || info.st_uid == 0) && (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

// The executable of a bundle folder: "Contents/<name>.so" inside it; a file
// is its own executable.
std::string Executable(const std::string& path)
{
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
        // For a folder "/p/Echo.plugin" the name becomes "Echo" and the result
        // "/p/Echo.plugin/Contents/Echo.so". Only the last extension is cut, and a leading dot
        // does not count as one.
        std::string name = path.substr(path.find_last_of('/') + 1);
        if (const std::size_t dot = name.rfind('.'); dot != std::string::npos && dot > 0)
            name.erase(dot);
        return path + "/Contents/" + name + ".so";
    }
    return path;
}

} // namespace

// Returns whether the file passes; if why is given, it receives the reason for a refusal and is
// left alone on success.
bool brEdgeTrustedCodeFile(const std::string& path, std::string* why)
{
    auto refuse = [why](const char* text) {
        if (why)
            *why = text;
        return false;
    };
    if (path.empty() || path.front() != '/')
        return refuse("the path is not absolute");
    // Links are resolved first, so the checks below apply to the real file and its real folder,
    // not to the link.
    char real[PATH_MAX + 1] = {};
    if (!::realpath(path.c_str(), real))
        return refuse("the file does not exist");
    struct stat info {};
    if (::stat(real, &info) != 0 || !S_ISREG(info.st_mode))
        return refuse("it is not a regular file");
    if (!Guarded(info))
        return refuse("others may change the file");
    std::string folder = real;
    // For a file directly under the root, such as "/x.so", this leaves an empty string, which the
    // next check reads as "/".
    folder.erase(folder.find_last_of('/'));
    struct stat folderInfo {};
    if (::stat(folder.empty() ? "/" : folder.c_str(), &folderInfo) != 0 || !Guarded(folderInfo))
        return refuse("others may change its folder");
    return true;
}

// Null covers both a refused file and a failed load. With RTLD_NOW an unresolved function shows up
// here and not at its first call, and RTLD_LOCAL keeps the plug-in's symbols from resolving those
// of others.
void* brEdgeLoadCode(const std::string& path, bool keep)
{
    if (!brEdgeTrustedCodeFile(path, nullptr))
        return nullptr;
    char real[PATH_MAX + 1] = {};
    if (!::realpath(path.c_str(), real))
        return nullptr;
    // Code that has handed out suites stays mapped after its last close, so
    // that a table it gave never dangles.
    return ::dlopen(real, RTLD_NOW | RTLD_LOCAL | (keep ? RTLD_NODELETE : 0));
}

// Does not unhook the record from the global list or lower fileAccessCount, so the caller must
// have taken it off the list before.
void brEdgeDestroyFileAccess(BRFileAccess* fileAccess)
{
    CloseResChain(&fileAccess->chain);
    brReleaseURL(fileAccess->url);
    if (fileAccess->code)
        ::dlclose(fileAccess->code);
    brIntFreeBlock(fileAccess);
}

// A plug-in with a hostEntry needs no file: it gets that entry and no file access. Others find or
// create the shared record, load its code once and look up their own entry in it.
BRErr brEdgeCreateAccess(BRPlugin* plugin, BRAccess* access)
{
    if (plugin->hostEntry) {
        access->entry = plugin->hostEntry;
        return 0;
    }
    BRGlobals& g = brGlobals();
    BRFileAccess* fileAccess = nullptr;
    // A match moves to the front of the list. brEqualURL is false for null, so a plug-in without a
    // URL matches nothing and is turned away below.
    for (BRFileAccess** link = &g.fileAccesses; *link; link = &(*link)->next)
        if (brEqualURL((*link)->url, plugin->fileURL)) {
            fileAccess = *link;
            *link = fileAccess->next;
            fileAccess->next = g.fileAccesses;
            g.fileAccesses = fileAccess;
            break;
        }
    if (!fileAccess) {
        if (!plugin->fileURL)
            return brThrow(brerr::kCannotAcquire);
        BRResourceChain chain{-1, nullptr};
        const BRErr opened = OpenResChain(plugin->fileURL, &chain);
        // A missing resource file is fine, since a plug-in may have none; other errors end the
        // attempt, and the chain is closed on each of these exits.
        if (opened && opened != brerr::kResourceFileNotFound) {
            CloseResChain(&chain);
            return brThrow(brerr::kCannotAcquire);
        }
        if (const BRErr error = brNew("an BRFileAccess", &fileAccess)) {
            CloseResChain(&chain);
            return error;
        }
        fileAccess->chain = chain;
        fileAccess->url = brRetainURL(plugin->fileURL);
        fileAccess->next = g.fileAccesses;
        g.fileAccesses = fileAccess;
        ++g.fileAccessCount;
    }
    // The use is counted and stored in the access before the steps that can still fail, so on
    // those errors the access already names its file record.
    ++fileAccess->uses;
    access->fileAccess = fileAccess;
    BRProperty* entry = nullptr;
    BRFindProperty(plugin->properties, brprop::kVendor, brprop::kCodeEntry, 0, &entry);
    if (!entry)
        return brerr::kNotAllowed;
    const BRURL* url = fileAccess->url ? fileAccess->url : plugin->fileURL;
    if (!fileAccess->code && url)
        fileAccess->code = brEdgeLoadCode(Executable(url->path), true);
    if (!fileAccess->code)
        return brThrow(brerr::kCannotAcquire);
    void* symbol = nullptr;
    const PIProperty* data = entry->data;
    // The property holds a length byte followed by the symbol name. With propertyLength 8 and a
    // first byte of 4, 4 + 1 <= 8 holds and four characters are read; a first byte of 9 would run
    // past the data, so the name is ignored and the default names are tried.
    if (data && data->propertyLength > 0) {
        const unsigned char* bytes = PIPropertyData(data);
        const std::size_t length = bytes[0];
        if (length > 0 && length + 1 <= static_cast<std::size_t>(data->propertyLength)) {
            const std::string name(reinterpret_cast<const char*>(bytes + 1), length);
            symbol = ::dlsym(fileAccess->code, name.c_str());
        }
    }
    if (!symbol)
        symbol = ::dlsym(fileAccess->code, "PluginMain");
    if (!symbol)
        symbol = ::dlsym(fileAccess->code, "main");
    if (!symbol) {
        // Without its URL this record can no longer match in the search above, so a later attempt
        // makes a new record and loads again.
        brReleaseURL(fileAccess->url);
        fileAccess->url = nullptr;
        return brThrow(brerr::kCannotAcquire);
    }
    access->entry = reinterpret_cast<BREntryProc>(symbol);
    return 0;
}

// Reads the list straight from the symbol in the loaded code. On success the caller owns the copy
// and frees it with brExtFreeBlock.
BRErr BRReadPluginFileProperties(const char* path, PIPropertyList** out)
{
    *out = nullptr;
    if (!path)
        return brerr::kParam;
    void* code = brEdgeLoadCode(Executable(path), false);
    if (!code)
        return brerr::kPluginNotFound;
    void* symbol = ::dlsym(code, kPropertiesSymbol);
    ElfW(Sym)* entry = nullptr;
    Dl_info info{};
    BRErr error = 0;
    // dladdr1 supplies the ELF symbol entry, whose st_size is the only bound on how many bytes may
    // be checked and copied.
    if (!symbol || !::dladdr1(symbol, &info, reinterpret_cast<void**>(&entry), RTLD_DL_SYMENT) || !entry) {
        error = brerr::kPluginNotFound;
    } else if ((error = BRCheckPropertyList(symbol, entry->st_size)) == 0) {
        void* copy = nullptr;
        // The copy must be made before dlclose: the code was loaded without keep, so its memory
        // may be unmapped then.
        error = brExtAllocateBlock(entry->st_size, "", &copy);
        if (!error) {
            std::memcpy(copy, symbol, entry->st_size);
            *out = static_cast<PIPropertyList*>(copy);
        }
    }
    ::dlclose(code);
    return error;
}

// Files that cannot be read are passed over so that one does not stop the rest; the first
// kBadPropertyList is still returned at the end. A nonzero result can therefore come with plug-ins
// added, as the added count shows.
BRErr BRRegisterFilePlugins(BRFileList* files, BRPluginList* plugins, std::int32_t* added)
{
    std::int32_t ignored = 0;
    if (!added)
        added = &ignored;
    *added = 0;
    BRGlobals& g = brGlobals();
    if (!files)
        files = g.files;
    if (!plugins)
        plugins = g.plugins;
    if (!files || !plugins)
        return brerr::kParam;
    BRErr firstBadList = 0;
    for (BRFile* file = files->head; file; file = file->next) {
        const std::string path = file->url ? file->url->path : std::string(file->item.path);
        const bool bundle = file->url != nullptr;
        // A plain file must end in ".so"; the length test comes first because size() - 3 would
        // wrap for shorter paths. Bundles are known by their URL and skip this test.
        if (!bundle && (path.size() < 3 || path.compare(path.size() - 3, 3, ".so") != 0))
            continue;
        PIPropertyList* properties = nullptr;
        const BRErr read = BRReadPluginFileProperties(path.c_str(), &properties);
        if (read == brerr::kBadPropertyList && !firstBadList)
            firstBadList = read;
        if (read)
            continue;
        BRURL* url = brMakeURL(path);
        BRPlugin* plugin = nullptr;
        const BRErr error = BRAddPluginSpecification(plugins, url, properties, "Brambel 2 Adapter", nullptr, &plugin);
        brReleaseURL(url);
        brExtFreeBlock(properties);
        if (error)
            return error;
        ++*added;
        // The suites it exports are announced: acquiring one starts it.
        PIProperty* exports = nullptr;
        BRProperty* found = nullptr;
        // Searches the plug-in's own properties, because the list read from the file has just been
        // freed.
        BRFindProperty(plugin->properties, brprop::kVendor, brprop::kExports, 0, &found);
        exports = found ? found->data : nullptr;
        const char* name = nullptr;
        std::int32_t version = 0;
        for (std::int32_t i = 0; brExportAt(exports, i, &name, &version); ++i) {
            BRSuite* suite = nullptr;
            // Null procs make this an announcement, with internal version 1, in the global suite
            // list. If the suite already has procs, kSuiteExists is ignored and the existing
            // provider stays.
            const BRErr announced = BRAddSuite(nullptr, plugin, name, version, 1, nullptr, &suite);
            if (announced && announced != brerr::kSuiteExists)
                return announced;
        }
    }
    return firstBadList;
}
