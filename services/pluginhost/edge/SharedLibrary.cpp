/*
 * Turns a UTF-16 path into a loaded shared object and looks up what it exports. LoadLibrary makes
 * a file reference and a UTF-8 path, and the MSharedLibrary constructor checks both again before
 * it calls dlopen. A refusal at any step leaves the status at -50, on which LoadLibrary deletes
 * the record and answers null. The list of allowed folders is built anew for each load that gets
 * as far as a real file.
 */
#include "services/pluginhost/edge/SharedLibrary.h"

#include "services/pluginhost/HostPrivate.h"

#include "Utility/ConfigurationFolders.h"
#include "revozodod/UTF.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

int s_live = 0;

std::string RealPath(const std::string& path)
{
    char real[PATH_MAX + 1] = {};
    return ::realpath(path.c_str(), real) ? std::string(real) : std::string();
}

// The shared object a path names: the file itself, or "X/X.so" of a folder X.
std::string LibraryFile(const std::string& path)
{
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return {};
    if (S_ISREG(info.st_mode))
        return path;
    if (!S_ISDIR(info.st_mode))
        return {};
    std::string folder = path;
    // Trailing slashes would leave the name empty: "/a/X//" is cut to "/a/X", the name is "X" and
    // the result "/a/X/X.so".
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    const std::string name = folder.substr(folder.find_last_of('/') + 1);
    return folder + "/" + name + ".so";
}

bool InsideAllowedFolder(const std::string& real)
{
    // The slash test stops a folder from matching a longer sibling: with "/opt/Ext" allowed,
    // "/opt/Extra/a.so" shares the first 8 characters but has 'r' where the slash must be.
    for (const std::string& folder : NativeLibraryFolders())
        if (real.size() > folder.size() + 1 && real.compare(0, folder.size(), folder) == 0 &&
            real[folder.size()] == '/')
            return true;
    return false;
}

} // namespace

std::vector<std::string> NativeLibraryFolders()
{
    constexpr const char* kFolderKey = "$$$/private/IDS_EXTERNAL_LIBRARIES_DIR=External Libraries";
    std::vector<std::string> folders;
    for (auto kind : {SketchUtilities::kAppConfig, SketchUtilities::kLocAppConfig, SketchUtilities::kUserConfig}) {
        const std::string folder = SketchUtilities::GetConfigurationPath(kFolderKey, false, kind).ToUtf8();
        if (folder.empty() || folder.front() != '/')
            continue;
        // A folder that does not exist is left out. An empty entry would match every absolute path
        // in InsideAllowedFolder.
        const std::string real = RealPath(folder);
        if (!real.empty())
            folders.push_back(real);
    }
    return folders;
}

bool MakeFSRef(const char16_t* path, BRFileReference* out, std::string* utf8)
{
    std::string text;
    if (!path || !revozodod::utility::UTF16to8(std::u16string_view(path), text) || text.empty())
        return false;
    struct stat info {};
    if (::stat(text.c_str(), &info) != 0)
        return false;
    BRPlatformFileSpecification item{};
    if (!BRMakeFileSpecification(text.c_str(), &item))
        return false;
    *out = item.reference;
    if (utf8)
        *utf8 = text;
    return true;
}

MSharedLibrary::MSharedLibrary(const BRFileReference& reference, const std::string& path) : m_reference(reference)
{
    ++s_live;
    const std::string file = LibraryFile(path);
    // Links are resolved before the folder test, and the resolved path is the one opened, so a
    // link inside an allowed folder that leads elsewhere is refused.
    const std::string real = file.empty() ? std::string() : RealPath(file);
    if (real.empty() || !InsideAllowedFolder(real) || !brEdgeTrustedCodeFile(real, nullptr))
        return;
    BRPlatformFileSpecification now{};
    if (!BRMakeFileSpecification(path.c_str(), &now) || !brSameReference(now.reference, reference))
        return;  // the item changed under the path
    // RTLD_NOW makes an unresolved symbol fail here rather than at a later call; RTLD_LOCAL keeps
    // the library's symbols from serving libraries loaded after it.
    m_bundle = ::dlopen(real.c_str(), RTLD_NOW | RTLD_LOCAL);
    m_status = m_bundle ? 0 : -50;
    m_connection = m_bundle;
}

MSharedLibrary::~MSharedLibrary()
{
    // The code stays loaded: what the library handed out may still be used.
    --s_live;
}

int MSharedLibrary::LiveCount()
{
    return s_live;
}

MSharedLibrary* LoadLibrary(const char16_t* path)
{
    BRFileReference reference{};
    std::string utf8;
    if (!MakeFSRef(path, &reference, &utf8))
        return nullptr;
    auto* library = new (std::nothrow) MSharedLibrary(reference, utf8);
    if (library && library->Status() == 0)
        return library;
    delete library;
    return nullptr;
}

void* GetProcAddress(MSharedLibrary* library, const char* name)
{
    if (!library || !library->Connection() || !name)
        return nullptr;
    return ::dlsym(library->Connection(), name);
}

int FreeLibrary(MSharedLibrary* library)
{
    delete library;
    return 1;
}
