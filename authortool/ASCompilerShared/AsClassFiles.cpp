// The disk side of the class package manager: object files (where they
// live, when one is read, accepted, rebuilt or deleted), class sources on
// the class path, the cached file tests and the class walk with its cache.

#include <filesystem>
#include <system_error>

#include "ASCompilerShared/AsDeclNodes.h"
#include "ASCompilerShared/AsObjectFile.h"
#include "ASCompilerShared/AsPackageManager.h"
#include "ASCompilerShared/AscArchive.h"
#include "ASCompilerShared/AscFile.h"
#include "revozodod/FileSupport.h"

namespace fs = std::filesystem;
using revozodod::filesupport::Dir;
using revozodod::filesupport::File;

namespace {

// The class walk's budget of foreign files per root.
constexpr int kClassWalkBudget = 250;

// Built on the first call of GetExtensionMap and freed by Shutdown, so it is null before and
// after.
std::set<CString>* s_extensions = nullptr;

// The class-file cache of the manager that last walked its roots, with
// those roots; another manager takes it over only for the same roots.
const std::set<CString>* s_sharedCache = nullptr;
// The cache pointer leads into this manager's own member, so the owner's destructor has to clear
// it.
const AsPackageManager* s_sharedOwner = nullptr;
// A heap copy of the owner's roots, compared as a whole: the same roots in another order do not
// match.
std::vector<CString>* s_sharedRoots = nullptr;

fs::path NativePath(const CString& path)
{
    return fs::path(path.ToUtf8());
}

// A canonical form of an existing path (links resolved); empty when it
// cannot be had.
std::string CanonicalOf(const fs::path& path)
{
    // The error_code form is used so that a missing path gives an empty string instead of an
    // exception.
    std::error_code error;
    const fs::path canonical = fs::canonical(path, error);
    return error ? std::string() : canonical.string();
}

// No component "..", no empty text.
bool StaysBelow(const CString& relative)
{
    // A leading slash is refused with the empty text. In the loop below "a/../b" fails on its
    // middle part, while "a..b/c" passes, since whole components are compared.
    if (relative.IsEmpty() || relative.GetAt(0) == u'/')
        return false;
    for (const auto& part : fs::path(relative.ToUtf8()))
        if (part == "..")
            return false;
    return true;
}

// A class name that cannot leave its folders: no separators, no NUL.
bool IsPlainClassName(const CString& name)
{
    // Class names become part of file paths, so callers test them here before they build one.
    return !name.IsEmpty() && name.FindOneOf(u"/\\") < 0 && name.Find(u'\0') < 0;
}

// One walk with three uses. Mode 0 maps the class titles of one folder to full names, mode 1 looks
// for a file named exactly like the prefix, and mode 2 goes down the whole tree and hands classes
// to the handler. True means "found" in mode 1 and "budget used up" in mode 2.
bool Walk(const Dir& folder, const CString& prefix, int mode, void* data, IterateDirectoryHandler* handler,
          std::set<std::string>& visited)
{
    if (mode == 2) {
        // Folder links are walked once each: a link back up ends there.
        const std::string canonical = CanonicalOf(NativePath(CString(folder.FullPath())));
        // A folder met before returns false, not true, so the walk goes on with its siblings. A
        // folder without a canonical form is walked unchecked.
        if (!canonical.empty() && !visited.insert(canonical).second)
            return false;
    }
    for (auto file = folder.BeginFiles(false); file != folder.EndFiles(); ++file) {
        const CString name(file->GetName());
        const CString extension(file->GetExtension(true));
        switch (mode) {
        case 0:
            if (extension == u".as") {
                auto* wildcards = static_cast<WildcardMap*>(data);
                const CString title(file->GetTitle());
                const CString full = prefix + u"." + title;
                CString known;
                // The first class of a title keeps the entry; a later one with the same title is
                // recorded as a conflict.
                if (wildcards->Lookup(title, known))
                    wildcards->AddConflict(title, full);
                else
                    wildcards->SetAt(title, full);
            }
            break;
        case 1:
            if (name == prefix)
                return true;
            break;
        case 2: {
            if (name == u"." || name == u".." || name == u"aso")
                break;
            if (extension == u".as") {
                // The dotted name follows the folders: prefix "a.b" and file C.as give "a.b.C",
                // and at the root, where the prefix is empty, just "C".
                const CString full = prefix + (prefix.IsEmpty() ? u"" : u".") + CString(file->GetTitle());
                if (handler) {
                    handler->HandleCacheClassIter(full, name);
                    handler->HandleCacheClassIterAbsolute(full, CString(file->FullPath()));
                }
                break;
            }
            // Files with a known extension are expected beside classes and cost nothing of the
            // budget.
            if (AsPackageManager::GetExtensionMap().count(extension))
                break;
            int* budget = static_cast<int*>(data);
            // The counter is shared by all levels of the walk. Starting at 250, the 250th foreign
            // file brings it to 0 and ends the walk.
            if (budget && --*budget <= 0)
                return true;
            break;
        }
        default:
            return false;
        }
    }
    if (mode != 2)
        return false;
    for (auto sub = folder.BeginSubdirs(false); sub != folder.EndSubdirs(); ++sub) {
        const CString name(sub->GetName());
        if (name == u"." || name == u"..")
            continue;
        // True is passed straight up, so a used-up budget stops the walk at all levels at once.
        if (Walk(*sub, prefix + (prefix.IsEmpty() ? u"" : u".") + name, 2, data, handler, visited))
            return true;
    }
    return false;
}

} // namespace

// ----- Object files

int AsPackageManager::LoadObjectFile(const CString& objectPath, const CString& name, int folderLevel, bool markInUse)
{
    // Returns 0 when the class is registered and 1 when there is no usable object file or no
    // source for it; any other value is the status of the compile that was tried.
    if (!FileExists(objectPath, true)) {
        // A file of another letter case where the object file belongs goes
        // (A.B.C.aso for a.b.C.aso), whether or not the file system tells
        // the two names apart.
        if (FileExists(objectPath, false))
            DeleteObjectFile(objectPath);
        const int slash = objectPath.ReverseFind(u'/');
        const CString fileName = objectPath.Mid(slash + 1);
        const Dir folder(objectPath.Left(slash + 1).Str());
        for (auto file = folder.BeginFiles(false); file != folder.EndFiles(); ++file) {
            const CString listed(file->GetName());
            if (listed != fileName && listed.CompareNoCase(fileName.GetString()) == 0)
                DeleteObjectFile(CString(file->FullPath()));
        }
        return 1;
    }
    auto archive = std::make_unique<AscArchive>(objectPath.GetString(), AscArchive::load);
    AsObjectFileHeader header;
    if (!archive->IsOk() || !ReadObjectFileHeader(*archive, header)) {
        ForgetFile(objectPath);
        return 1;
    }
    bool includedOutOfSync = false;
    // One included file that is newer than the object file, or gone, is enough to make the object
    // file stale.
    for (const CString& included : header.includedFiles) {
        if (ObjectFileIsOutOfSync(included, objectPath)) {
            includedOutOfSync = true;
            break;
        }
    }
    CString sourcePath;
    int level = 0;
    // The relative path was read from the object file, so it is checked before it is joined to a
    // root.
    if (!StaysBelow(header.relativeSourcePath) || !PackageFileExists(header.relativeSourcePath, sourcePath, level))
        return 1;
    // Besides the file times, the source must be the same file as at the time of writing: if the
    // class is now found under another root, the paths differ and the object is rebuilt. The
    // player version is compared by its low byte and does not matter for intrinsic classes.
    bool upToDate = !ObjectFileIsOutOfSync(sourcePath, objectPath) && sourcePath == header.sourcePath &&
                    (header.playerVersion == (GetCurrentPlayerVersion() & 0xFF) || header.intrinsic) &&
                    !includedOutOfSync;
    AsObjectFileBody body;
    // A file whose body does not read is rebuilt as a stale one is.
    if (upToDate && !ReadObjectFileBody(*archive, header, body))
        upToDate = false;
    if (!upToDate) {
        // The reader is let go before its file is deleted and written anew.
        archive.reset();
        DeleteObjectFile(objectPath);
        const int status = CompileASFile(sourcePath, objectPath, name, level, folderLevel);
        if (status != 0)
            return status;
    }
    m_checkedSources.insert(sourcePath);
    if (!upToDate) {
        // The rebuilt file is read from the start, header included, because the registration below
        // takes the relative path and the intrinsic mark from the header.
        archive = std::make_unique<AscArchive>(objectPath.GetString(), AscArchive::load);
        if (!archive->IsOk() || !ReadObjectFileHeader(*archive, header) || !ReadObjectFileBody(*archive, header, body)) {
            ForgetFile(objectPath);
            return 1;
        }
    }
    const CString className = body.classNode->GetClassName();
    // The name in the class node decides, not the one passed in. A class that is already
    // registered keeps its package, and the body just read is dropped.
    if (LookupPackage(className))
        return 0;
    AsPackageNode* node = body.classNode;
    auto package = std::make_unique<AsPackage>(std::move(body.symbols), std::move(body.imports), node,
                                               header.relativeSourcePath, objectPath, sourcePath);
    // The package took its own reference; the body's goes.
    body.classNode = nullptr;
    node->Release();
    for (auto& script : body.scripts)
        package->GetDebugScripts().push_back(std::move(script));
    AsPackage* loaded = package.get();
    // Registered before its dependencies are imported, so that a dependency leading back to this
    // class finds it by name.
    m_packages[className] = std::move(package);
    if (markInUse) {
        CString path;
        RegisterPackageName(className, path, header.intrinsic);
        loaded->SetFlags(AsPackage::kInUse, false);
    }
    ImportDependencies(loaded);
    return 0;
}

bool AsPackageManager::ObjectFileIsOutOfSync(const CString& sourcePath, const CString& objectPath)
{
    // A time of 0 means the file is missing and counts as out of sync. Equal times are in sync:
    // source 100 and object 100 give false, source 101 gives true.
    const int source = GetModTime(sourcePath);
    const int object = GetModTime(objectPath);
    return source == 0 || object == 0 || source > object;
}

int AsPackageManager::GetModTime(const CString& path)
{
    const File file(path.Str());
    if (!file.Exists())
        return 0;
    return static_cast<int>(file.Modified());
}

// ----- Class sources

bool AsPackageManager::PackageFileExists(const CString& relativePath, CString& foundPath, int& level)
{
    if (relativePath.IsEmpty())
        return false;
    CString relative(relativePath);
    relative.Replace(u'\\', u'/');
    // The roots are tried in order and the first match wins; its index is the level handed back.
    // Root and path are joined as they are, so a root has to end with its slash.
    for (size_t i = 0; i < m_roots.size(); ++i) {
        const CString candidate = m_roots[i] + relative;
        if (FileExists(candidate, true)) {
            foundPath = candidate;
            level = static_cast<int>(i);
            return true;
        }
    }
    return false;
}

bool AsPackageManager::FindASFile(const CString& relativePath, CString& foundPath)
{
    for (const CString& root : m_roots) {
        const CString candidate = root + relativePath;
        if (FileExists(candidate, true)) {
            foundPath = candidate;
            return true;
        }
    }
    return false;
}

// An empty file and one that cannot be read give the same false.
bool AsPackageManager::ReadPackageFile(const CString& path, CString& text)
{
    text = AscReadFile(path.GetString(), static_cast<AscEncoding>(0));
    return !text.IsEmpty();
}

// ----- Object folders and deletions

void AsPackageManager::CleanClassASO(const CString& name)
{
    // The name becomes part of a path to delete, so one with a separator deletes nothing. The
    // package name is removed in either case.
    if (IsPlainClassName(name)) {
        CString objectForm;
        AsPackageName(name).GetASOPathAtLevel(1, objectForm, true, u"/");
        DeleteObjectFile(m_objectFolder + objectForm + u".aso");
    }
    RemovePackageName(name);
}

void AsPackageManager::DeleteObjectFile(const CString& path)
{
    // The cached answer goes first, even when the checks below then refuse to delete the file.
    ForgetFile(path);
    if (m_objectFolder.IsEmpty() || path.GetLength() <= m_objectFolder.GetLength() ||
        path.Left(m_objectFolder.GetLength()) != m_objectFolder || !StaysBelow(path.Mid(m_objectFolder.GetLength())))
        return;
    // Through links too: the file's folder must lie inside the object folder.
    const std::string folder = CanonicalOf(NativePath(m_objectFolder));
    const std::string parent = CanonicalOf(NativePath(path).parent_path());
    // The character after the common part must be a slash: with the folder "/x/aso", a parent
    // "/x/aso2" has the same beginning but is refused.
    if (folder.empty() || parent.empty() || parent.compare(0, folder.size(), folder) != 0 ||
        (parent.size() > folder.size() && parent[folder.size()] != '/'))
        return;
    try {
        File(path.Str()).Delete();
    } catch (...) {
        // A file that cannot be deleted is rebuilt over or read again later.
    }
}

void AsPackageManager::EnsureASODirectory(int level, const CString& name)
{
    if (m_objectFolder.IsEmpty() || !IsPlainClassName(name))
        return;
    CString below;
    AsPackageName(name).GetASOPathAtLevel(level, below, false, u"/");
    if (CheckDirectory(m_objectFolder + below))
        return;
    try {
        Dir(CString(m_objectFolder + below).Str()).Create();
    } catch (...) {
        // The compile then cannot write its object file; it is compiled again.
    }
}

// ----- File tests

bool AsPackageManager::FileExists(const CString& path, bool caseExact)
{
    // Only found files are remembered. A missing one is tested again on each call, so a file
    // written later is noticed.
    if (m_existingFiles.count(path.Str()))
        return true;
    if (!FileExistsNoCache(path, caseExact))
        return false;
    m_existingFiles.insert(path.Str());
    return true;
}

bool AsPackageManager::FileExistsNoCache(const CString& path, bool caseExact)
{
    const bool exists = File(path.Str()).Exists();
    const int slash = path.ReverseFind(u'/');
    if (!caseExact || !exists || slash < 0)
        return exists;
    // A file system that ignores case says yes to the wrong spelling, so the folder's listing is
    // searched for the exact name. Only the last part of the path is compared this way.
    return IterateDirectory(path.Left(slash + 1), path.Mid(slash + 1), 1, nullptr, nullptr);
}

bool AsPackageManager::CheckDirectory(const CString& path)
{
    CString folder(path);
    if (!folder.IsEmpty() && folder.GetAt(folder.GetLength() - 1) == u'/')
        folder = folder.Left(folder.GetLength() - 1);
    return Dir(folder.Str()).Exists();
}

bool AsPackageManager::IterateDirectory(const CString& folderPath, const CString& prefix, int mode, void* data,
                                        IterateDirectoryHandler* handler)
{
    return IterateDirectory(Dir(folderPath.Str()), prefix, mode, data, handler);
}

bool AsPackageManager::IterateDirectory(const Dir& folder, const CString& prefix, int mode, void* data,
                                        IterateDirectoryHandler* handler)
{
    // The set of visited folders lives for one call, so a later walk sees the same folders again.
    std::set<std::string> visited;
    return Walk(folder, prefix, mode, data, handler, visited);
}

const std::set<CString>& AsPackageManager::GetExtensionMap()
{
    if (!s_extensions)
        s_extensions = new std::set<CString>{u".swf", u".ksa", u".swd", u".as",   u".jpg",
                                             u".png", u".html", u".htm", u".xml", u".abc"};
    return *s_extensions;
}

void AsPackageManager::Shutdown()
{
    delete s_extensions;
    s_extensions = nullptr;
}

// ----- The class-file cache

void AsPackageManager::CacheClassFiles()
{
    if (s_sharedCache && s_sharedRoots && *s_sharedRoots == m_roots) {
        // The manager that owns the shared cache must not copy it onto itself; another one takes a
        // copy and leaves the ownership alone.
        if (s_sharedCache != &m_classCache)
            m_classCache = *s_sharedCache;
        m_classCacheValid = true;
        return;
    }
    m_classCache.clear();
    for (const CString& root : m_roots) {
        // The budget starts afresh for each root, so one large root does not use up that of the
        // next.
        int budget = kClassWalkBudget;
        // True means the budget ran out. A partial list would make classes look absent, so the
        // cache is emptied and marked invalid instead.
        if (IterateDirectory(root, CString(), 2, &budget, this)) {
            m_classCacheValid = false;
            m_classCache.clear();
            return;
        }
    }
    s_sharedCache = &m_classCache;
    s_sharedOwner = this;
    delete s_sharedRoots;
    s_sharedRoots = new std::vector<CString>(m_roots);
    m_classCacheValid = true;
}

AsPackageManager::AsPackageManager() = default;

AsPackageManager::~AsPackageManager()
{
    // Only the owner clears the shared pointers; a manager that merely copied the cache leaves
    // them to the others.
    if (s_sharedOwner == this) {
        s_sharedCache = nullptr;
        s_sharedOwner = nullptr;
        delete s_sharedRoots;
        s_sharedRoots = nullptr;
    }
    // Dependencies point between packages: drop every link before any goes.
    m_packages.clear();
}
