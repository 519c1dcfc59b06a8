/*
 * Serves class requests for a compile from three stages: packages already in memory, object files
 * on disk, and sources compiled in a nested run and then loaded through their new object file.
 * GetAsPackage drives these stages, and the nested compiler gets this same manager, so the code is
 * re-entered while outer calls are still active. The sets of compiling, failed, missing and used
 * names are the state shared between those levels. Dependency names are recorded on a package
 * first, then turned into loaded packages, and only then can the runtime cycle check follow them.
 */
#include "ASCompilerShared/AsPackageManager.h"

#include <algorithm>
#include <cstdlib>
#include <set>

#include "ASCompilerShared/ActionScriptCompiler.h"
#include "ASCompilerShared/AsDeclNodes.h"

// ----- AsPackageName

AsPackageName::AsPackageName(const CString& fullName) : m_fullName(fullName)
{
    const std::u16string& text = fullName.Str();
    // `start` may equal the length, after a final dot or for an empty text; the search then finds
    // nothing and the loop ends without adding a level. So "a." gives one level, "a..b" gives "a",
    // an empty level and "b", and an empty name gives none.
    size_t start = 0;
    while (start <= text.size()) {
        const size_t dot = text.find(u'.', start);
        if (dot == std::u16string::npos) {
            if (start < text.size())
                m_levels.emplace_back(std::u16string_view(text).substr(start));
            break;
        }
        m_levels.emplace_back(std::u16string_view(text).substr(start, dot - start));
        start = dot + 1;
    }
}

CString AsPackageName::GetAt(int index) const
{
    if (index < 0 || index >= GetCount())
        return CString();
    return m_levels[static_cast<size_t>(index)];
}

bool AsPackageName::GetASPathAtLevel(int level, CString& out, const char16_t* separator) const
{
    out.Empty();
    if (level < 1 || GetCount() < level)
        return false;
    // At least 1 here, because the test above ensured level <= GetCount(). For "a.b.C" and level 2
    // it is 3 - 2 + 1 = 2, giving "a/b".
    const int count = GetCount() - level + 1;
    for (int i = 0; i < count; ++i) {
        if (i)
            out += separator;
        out += m_levels[static_cast<size_t>(i)];
    }
    return true;
}

bool AsPackageName::GetASOPathAtLevel(int level, CString& out, bool withName, const char16_t* separator) const
{
    out.Empty();
    if (level < 1 || GetCount() < level)
        return false;
    // Can be 0, unlike the count in GetASPathAtLevel: a class "C" outside any package at level 1
    // gets no folder part, and the result is just "C" when the name is wanted.
    const int count = GetCount() - level;
    for (int i = 0; i < count; ++i) {
        out += m_levels[static_cast<size_t>(i)];
        out += separator;
    }
    if (withName)
        out += m_fullName;
    return true;
}

// ----- AsPackageLevel

AsPackageLevel* AsPackageLevel::Child(const CString& name) const
{
    for (const auto& child : m_children)
        if (child->m_name == name)
            return child.get();
    return nullptr;
}

// Levels already present are shared: after "a.b.C", inserting "a.b.D" adds only D below the
// existing b. Nothing here stops a name from going below a class leaf, which would turn that class
// into a package level; RegisterPackageName looks the name up first for that reason.
void AsPackageLevel::InsertName(const AsPackageName& name, int from)
{
    AsPackageLevel* level = this;
    for (int i = from; i < name.GetCount(); ++i) {
        const CString part = name.GetAt(i);
        AsPackageLevel* child = level->Child(part);
        if (!child) {
            level->m_children.push_back(std::make_unique<AsPackageLevel>(part));
            child = level->m_children.back().get();
        }
        level = child;
    }
}

// `path` must be empty on entry, since the levels are appended to it, and on a false result it
// holds the part tried so far. With only "a.b.C" in the tree, "a.b" gives true with an empty path,
// while "a.b.D" gives false with "a.b.D" left in it.
bool AsPackageLevel::LookupName(const AsPackageName& name, CString& path, int from) const
{
    const AsPackageLevel* level = this;
    for (int i = from; i < name.GetCount(); ++i) {
        if (!path.IsEmpty())
            path += u'.';
        path += name.GetAt(i);
        const AsPackageLevel* child = level->Child(name.GetAt(i));
        if (!child)
            return false;
        // A node without children is a class, so the search ends here even if the name has more
        // levels.
        if (child->m_children.empty())
            return true;
        level = child;
    }
    // No level was walked, as for an empty name, and the root itself does not count as a package
    // level.
    if (level == this)
        return false;
    path.Empty();
    return true;
}

// Removes the name from the bottom up: a parent is erased only when its child reports that it
// became empty. Removing "a.b.C" beside "a.b.D" drops C alone; without D it drops b too, and a if
// nothing else is below it. False therefore means either not found or children remaining.
bool AsPackageLevel::RemoveName(const AsPackageName& name, int from)
{
    if (from >= name.GetCount())
        return false;
    const CString part = name.GetAt(from);
    auto found = std::find_if(m_children.begin(), m_children.end(),
                              [&part](const std::unique_ptr<AsPackageLevel>& child) { return child->m_name == part; });
    if (found == m_children.end())
        return false;
    if (from + 1 < name.GetCount() && !(*found)->RemoveName(name, from + 1))
        return false;
    m_children.erase(found);
    return m_children.empty();
}

// ----- WildcardMap

bool WildcardMap::Lookup(const CString& shortName, CString& fullName) const
{
    // On a miss `fullName` keeps what the caller had in it.
    const auto found = m_names.find(shortName);
    if (found == m_names.end())
        return false;
    fullName = found->second;
    return true;
}

void WildcardMap::SetAt(const CString& shortName, const CString& fullName)
{
    m_names[shortName] = fullName;
}

// Meeting the same class again, for instance under a second root, is no clash. With C mapped to
// "a.C", adding "b.C" records the pair (C, b.C), and the map itself still answers "a.C".
void WildcardMap::AddConflict(const CString& shortName, const CString& fullName)
{
    const auto found = m_names.find(shortName);
    if (found != m_names.end() && found->second != fullName)
        m_conflicts.emplace_back(shortName, fullName);
}

void WildcardMap::RemoveAll()
{
    m_names.clear();
    m_conflicts.clear();
}

// ----- AsPackage

AsPackage::AsPackage(std::unique_ptr<AsSymbolTable> symbols, std::unique_ptr<AsImportTable> imports,
                     AsPackageNode* classNode, const CString& sourcePath)
    : AsPackage(std::move(symbols), std::move(imports), classNode, CString(), CString(), sourcePath)
{
}

AsPackage::AsPackage(std::unique_ptr<AsSymbolTable> symbols, std::unique_ptr<AsImportTable> imports,
                     AsPackageNode* classNode, const CString& relativeSourcePath, const CString& objectPath,
                     const CString& sourcePath)
    : m_symbols(std::move(symbols)), m_imports(std::move(imports)), m_classNode(classNode),
      m_relativeSourcePath(relativeSourcePath), m_objectPath(objectPath), m_sourcePath(sourcePath)
{
    // The package holds its own reference, paired with the Release in the destructor. Without a
    // class node the name stays empty.
    if (m_classNode) {
        m_classNode->AddRef();
        m_name = m_classNode->GetClassName();
    }
}

AsPackage::~AsPackage()
{
    // The destructor body runs before the members are destroyed, so both tables still exist while
    // the definitions are freed.
    if (m_classNode) {
        m_classNode->FreeDefinitions();
        m_classNode->Release();
    }
}

namespace {

// The package and, with `recursive`, every dependency it reaches, each
// once; `step` answers whether the walk goes on below a package.
template <class Step>
void Walk(AsPackage* first, bool recursive, Step step)
{
    std::vector<AsPackage*> pending{first};
    std::set<AsPackage*> seen;
    while (!pending.empty()) {
        AsPackage* package = pending.back();
        pending.pop_back();
        // The tests depend on their order: a package seen before never reaches `step` again, and
        // `step` still runs on the first package when the walk is not recursive.
        if (!seen.insert(package).second || !step(package) || !recursive)
            continue;
        for (const auto& [name, dependency] : package->GetDependencies())
            if (dependency)
                pending.push_back(dependency);
    }
}

} // namespace

// A package that already has one of the bits also ends the walk at that point, so what lies below
// it is reached only if another path leads there.
void AsPackage::SetFlags(unsigned bits, bool recursive)
{
    Walk(this, recursive, [bits](AsPackage* package) {
        if (package->m_flags & bits)
            return false;
        package->m_flags |= bits;
        return true;
    });
}

void AsPackage::ClearFlags(unsigned bits, bool recursive)
{
    Walk(this, recursive, [bits](AsPackage* package) {
        if (!(package->m_flags & bits))
            return false;
        package->m_flags &= ~bits;
        return true;
    });
}

void AsPackage::RegisterDependency(AsPackage* package)
{
    // The map keeps plain pointers and owns nothing; the packages belong to the manager's map. The
    // first package under a name stays.
    if (package)
        m_dependencies.emplace(package->GetName(), package);
}

// The flag is set even when `table` is null, so a later call with a table passes over these
// packages until the flag is cleared.
void AsPackage::AddImportedPackageNames(AsImportTable* table)
{
    Walk(this, true, [table](AsPackage* package) {
        if (package->m_flags & kNamesImported)
            return false;
        package->m_flags |= kNamesImported;
        if (table)
            table->RegisterFullName(package->GetName());
        return true;
    });
}

void AsPackage::AddDependencyName(const CString& name, int order)
{
    // The list can hold a name twice, when two scopes recorded it; the set beside it answers
    // IsDependency quickly.
    m_dependencyNames.emplace_back(name, order);
    m_dependencyNameSet.insert(name);
}

void AsPackage::SortDependencyNames()
{
    // Stable, so names with equal order numbers keep the sequence in which they were added.
    // RegisterDependencies loads in this order.
    std::stable_sort(m_dependencyNames.begin(), m_dependencyNames.end(),
                     [](const auto& a, const auto& b) { return a.second < b.second; });
}

void AsPackage::SetRuntimeDependency(const CString& name)
{
    m_runtimeDependencies.insert(name);
}

bool AsPackage::RegisterDependencies(AsPackageManager* manager, std::map<CString, int>& dependencies,
                                     std::map<CString, int>& toTypecheck)
{
    if (m_flags & kDependenciesRegistered)
        return true;
    // Set before the loop, so that classes which depend on each other end the recursion: the
    // second visit returns true at once. The flag must be cleared before a new collection, or
    // nothing is collected.
    m_flags |= kDependenciesRegistered;
    if (!(m_flags & kTypechecked))
        toTypecheck[m_name] = 0;
    bool result = true;
    // Passed on to each load, so the dependencies of a class in use become in use as well.
    const bool inUse = (m_flags & kInUse) != 0;
    // A copy: a nested load may add to this package's lists.
    const std::vector<std::pair<CString, int>> names = m_dependencyNames;
    for (const auto& [name, order] : names) {
        int status = 0;
        AsPackage* dependency = manager->GetAsPackage(name, status, inUse);
        if (!dependency) {
            // A missing dependency does not stop the loop; the others are still loaded and
            // collected.
            result = false;
            continue;
        }
        RegisterDependency(dependency);
        dependencies[dependency->GetName()] = 0;
        if (!dependency->RegisterDependencies(manager, dependencies, toTypecheck)) {
            // A failure travels upwards: if A needs B and B needs a class that cannot be loaded, A
            // takes the in-use flag from B here, and the manager's RegisterDependencies takes it
            // from A when A is a used class.
            dependency->m_flags &= ~kInUse;
            result = false;
        }
    }
    return result;
}

// A depth-first search in which `visited` holds the classes on the current path, not all classes
// seen. Each class takes itself out on success, so two classes sharing a dependency are no cycle.
// On failure the map stays filled, and the manager's method of the same name prints it.
bool AsPackage::CheckRuntimeDependencies(std::map<CString, int>& visited)
{
    // The mask passes over classes not in use and those already checked: only a class with kInUse
    // set and kRuntimeChecked clear goes on.
    if ((m_classNode && m_classNode->GetIntrinsicFlag()) || (m_flags & (kInUse | kRuntimeChecked)) != kInUse)
        return true;
    if (visited.count(m_name))
        return false;
    visited[m_name] = 0;
    for (const CString& name : m_runtimeDependencies) {
        const auto found = m_dependencies.find(name);
        // Only dependencies that RegisterDependencies has loaded can be followed; a name without a
        // package is skipped.
        if (found == m_dependencies.end() || !found->second)
            continue;
        if (!found->second->CheckRuntimeDependencies(visited))
            return false;
    }
    visited.erase(m_name);
    m_flags |= kRuntimeChecked;
    return true;
}

// ----- IterateDirectoryHandler

void IterateDirectoryHandler::HandleCacheClassIter(const CString&, const CString&) {}

void IterateDirectoryHandler::HandleCacheClassIterAbsolute(const CString&, const CString&) {}

// ----- AsPackageManager: the classes of a compile

void AsPackageManager::HandleCacheClassIter(const CString& fullName, const CString&)
{
    m_classCache.insert(fullName);
}

void AsPackageManager::HandleCacheClassIterAbsolute(const CString&, const CString&) {}

// CompileASFile switches recording off during a nested compile, so only the classes the outer
// compile asks for are kept.
void AsPackageManager::RecordUsed(const CString& name)
{
    if (m_recordUsed)
        m_usedClasses.insert(name);
}

// Tries memory, then the object file, then the source under each root in turn, so an earlier root
// wins. Status 1 from a stage moves on to the next; 2 and 3 end the search with null. Those two
// are not entered in m_notFound, which lets a class caught in a circular reference be asked for
// again later.
AsPackage* AsPackageManager::GetAsPackage(const CString& name, int& status, bool markInUse)
{
    // Once the class cache is valid it decides first: a name it lacks is refused even when the
    // package is loaded.
    if (m_classCacheValid && !m_classCache.count(name)) {
        status = 1;
        return nullptr;
    }
    if (AsPackage* package = LookupPackage(name)) {
        // Not recursive: only this class is marked here, and its dependencies follow in
        // AsPackage::RegisterDependencies. Its name is registered again in the trees, where a name
        // already present changes nothing.
        if (markInUse && !(package->GetFlags() & AsPackage::kInUse)) {
            package->SetFlags(AsPackage::kInUse, false);
            CString path;
            RegisterPackageName(name, path, package->GetClassNode() && package->GetClassNode()->GetIntrinsicFlag());
        }
        status = 0;
        RecordUsed(name);
        return package;
    }
    // A name with a separator is no class: it would reach other folders.
    if (m_notFound.count(name) || name.IsEmpty() || name.FindOneOf(u"/\\") >= 0) {
        status = 1;
        return nullptr;
    }
    const AsPackageName levels(name);
    CString objectForm;
    // "a.b.C" gives "a/b/a.b.C", to which the object folder and the extension are added.
    levels.GetASOPathAtLevel(1, objectForm, true, u"/");
    const CString objectPath = m_objectFolder + objectForm + u".aso";
    status = LoadObjectFile(objectPath, name, 1, markInUse);
    if (status == 2 || status == 3)
        return nullptr;
    if (status == 0) {
        if (AsPackage* package = LookupPackage(name)) {
            RecordUsed(name);
            return package;
        }
    }
    CString sourceForm;
    levels.GetASPathAtLevel(1, sourceForm, u"/");
    // The roots may grow while a nested compile runs.
    for (size_t level = 0; level < m_roots.size(); ++level) {
        const CString sourcePath = m_roots[level] + sourceForm + u".as";
        status = CompileASFile(sourcePath, objectPath, name, static_cast<int>(level), 1);
        if (status == 2 || status == 3)
            return nullptr;
        if (status != 0)
            continue;
        // The compile only writes the object file; the package enters memory through this load,
        // the same way as for an object file that was there before.
        status = LoadObjectFile(objectPath, name, 1, markInUse);
        if (status == 2 || status == 3)
            return nullptr;
        if (status != 0)
            continue;
        if (AsPackage* package = LookupPackage(name)) {
            RecordUsed(name);
            return package;
        }
    }
    // Reached only after every root failed with status 1 or without leaving a package; later
    // requests then skip the disk.
    m_notFound.insert(name);
    status = 1;
    return nullptr;
}

AsPackage* AsPackageManager::LookupPackage(const CString& name)
{
    const auto found = m_packages.find(name);
    return found != m_packages.end() ? found->second.get() : nullptr;
}

AsImportTable* AsPackageManager::GetImportTable(const CString& name)
{
    AsPackage* package = LookupPackage(name);
    return package ? package->GetImportTable() : nullptr;
}

int AsPackageManager::CompileASFile(const CString& sourcePath, const CString& objectPath, const CString& name,
                                    int rootLevel, int folderLevel)
{
    // The order of the tests decides the code: a source already checked or absent gives 1, so the
    // caller tries the next root, before a known error gives 3 or a running compile gives 2.
    if (m_checkedSources.count(sourcePath) || !FileExists(sourcePath, true))
        return 1;
    if (m_errorClasses.count(name))
        return 3;
    EnsureASODirectory(folderLevel, name);
    if (m_compiling.count(sourcePath))
        return 2;
    // Marks the source while its nested compile runs. If class A needs B and B asks for A again,
    // the second request for A gets 2 instead of compiling without end.
    m_compiling.insert(sourcePath);

    AsActionsContainerInfo info;
    info.moduleId = std::rand() & 0x7FFF;
    const std::u16string& moduleName = sourcePath.Str();
    // One unit more than the text, for the closing NUL written below.
    info.moduleName = std::make_unique<char16_t[]>(moduleName.size() + 1);
    std::copy(moduleName.begin(), moduleName.end(), info.moduleName.get());
    info.moduleName[moduleName.size()] = 0;
    info.scriptTag = 0;
    info.debug = true;

    // Stays true if the host supplies no compiler, so the class is then treated as failed.
    bool errors = true;
    if (ActionScriptCompiler* compiler = GetNewActionScriptCompiler(0x400, &info, kActionClassFile, false, false)) {
        // Saved rather than simply set back to true, because this compile may itself run inside
        // another that has recording off.
        const bool recording = m_recordUsed;
        m_recordUsed = false;
        compiler->SetPackageManager(this);
        const CString root = rootLevel >= 0 && static_cast<size_t>(rootLevel) < m_roots.size()
                                 ? m_roots[static_cast<size_t>(rootLevel)]
                                 : CString();
        // The object file is new: the existing-files cache forgets it.
        ForgetFile(objectPath);
        compiler->BuildASArchives(sourcePath, objectPath, root, name, kEncodingMultiByte);
        m_recordUsed = recording;
        // Must come before the delete, as the reports are read from the compiler.
        errors = DumpErrors(compiler, sourcePath + u": ");
        delete compiler;
    }
    if (errors) {
        m_errorClasses.insert(name);
        m_errorList.push_back(name);
        RemovePackageName(name);
    }
    m_compiling.erase(sourcePath);
    return errors ? 3 : 0;
}

// For "a.b.*" the last two characters are cut off to give "a.b", and the folder a/b is searched
// under every root. Only the clashes of earlier imports are cleared; their short names stay in
// `wildcards`, so new names can clash with them.
int AsPackageManager::ImportPackage(const CString& name, WildcardMap& wildcards, bool& badWildcard)
{
    const int star = name.Find(u'*');
    if (star >= 0 && star != name.GetLength() - 1) {
        badWildcard = true;
        return 1;
    }
    if (star >= 0) {
        const CString package = name.GetLength() >= 2 ? name.Left(name.GetLength() - 2) : CString();
        CString folder;
        AsPackageName(package).GetASPathAtLevel(1, folder, u"/");
        wildcards.ClearConflicts();
        for (const CString& root : m_roots)
            IterateDirectory(root + folder + u"/", package, 0, &wildcards, nullptr);
        return 4;
    }
    int status = 0;
    GetAsPackage(name, status, false);
    return status == 1 ? 1 : 0;
}

// With "a.b.C" registered, "a.b.C" and "a.b.C.x" are refused with "a.b.C" in `path`, and "a.b" is
// refused with an empty one. The intrinsic tree is left out of this test, so an ordinary class may
// take the name of an intrinsic one.
bool AsPackageManager::RegisterPackageName(const CString& name, CString& path, bool intrinsic)
{
    if (LookupPackageName(name, path, false))
        return false;
    const AsPackageName levels(name);
    CString intrinsicPath;
    if (intrinsic && !m_intrinsicNames.LookupName(levels, intrinsicPath))
        m_intrinsicNames.InsertName(levels);
    else
        m_names.InsertName(levels);
    return true;
}

bool AsPackageManager::LookupPackageName(const CString& name, CString& path, bool alsoIntrinsic)
{
    path.Empty();
    const AsPackageName levels(name);
    if (m_names.LookupName(levels, path))
        return true;
    // A failed lookup leaves the levels it tried in `path`, which must not reach the caller.
    path.Empty();
    CString intrinsicPath;
    return alsoIntrinsic && m_intrinsicNames.LookupName(levels, intrinsicPath);
}

void AsPackageManager::RemovePackageName(const CString& name)
{
    const AsPackageName levels(name);
    m_names.RemoveName(levels);
    if (m_names.GetChildCount() != 0)
        m_intrinsicNames.RemoveName(levels);
}

void AsPackageManager::AddPackagesPath(const CString& root)
{
    m_roots.push_back(root);
}

// "src" is stored as "src/", and a later "SRC/" is then ignored. The first spelling stays.
void AsPackageManager::RegisterPackagesPath(const CString& root)
{
    CString path(root);
    if (path.IsEmpty() || path.GetAt(path.GetLength() - 1) != u'/')
        path += u'/';
    for (const CString& known : m_roots)
        if (known.CompareNoCase(path) == 0)
            return;
    m_roots.push_back(path);
}

void AsPackageManager::SetObjectFolder(const CString& folder)
{
    // An empty folder stays empty instead of becoming "/", which would point at the file system
    // root.
    m_objectFolder = folder;
    if (!m_objectFolder.IsEmpty() && m_objectFolder.GetAt(m_objectFolder.GetLength() - 1) != u'/')
        m_objectFolder += u'/';
}

// The copied roots go behind those already present, and the object folder is replaced.
void AsPackageManager::CopyClassPathFrom(const AsPackageManager& other)
{
    for (const CString& root : other.m_roots)
        AddPackagesPath(root);
    m_objectFolder = other.m_objectFolder;
}

// Derives a root from a class's package: for "a.b.C" and a known root "src/a/b/", the folder
// "a/b/" is cut off and "src/" is registered. A class outside any package has no folder and
// changes nothing.
void AsPackageManager::AddClassRootAsPackagePath(const CString& className)
{
    CString folder;
    if (!AsPackageName(className).GetASPathAtLevel(2, folder, u"/") || folder.IsEmpty())
        return;
    if (folder.GetAt(folder.GetLength() - 1) != u'/')
        folder += u'/';
    for (const CString& root : m_roots) {
        if (root.GetLength() >= folder.GetLength() && root.Right(folder.GetLength()) == folder) {
            RegisterPackagesPath(root.Left(root.GetLength() - folder.GetLength()));
            // The loop must end here, since the call above may have grown m_roots and made its
            // iterators invalid.
            return;
        }
    }
}

void AsPackageManager::ClearPackageFlags(unsigned bits)
{
    for (const auto& [name, package] : m_packages)
        package->ClearFlags(bits, false);
}

void AsPackageManager::RegisterDependencies(std::map<CString, int>& dependencies, std::map<CString, int>& toTypecheck)
{
    // A copy: loading dependencies may record more used classes.
    const std::set<CString> used = m_usedClasses;
    for (const CString& name : used)
        if (AsPackage* package = LookupPackage(name))
            if (!package->RegisterDependencies(this, dependencies, toTypecheck))
                package->ClearFlags(AsPackage::kInUse, false);
}

void AsPackageManager::CheckRuntimeDependencies(CString& text)
{
    // Old marks would make the check pass over classes whose dependencies have changed since.
    for (const auto& [name, package] : m_packages)
        package->ClearFlags(AsPackage::kRuntimeChecked, false);
    // Shared by all the calls below: each successful check leaves it empty again, so at a failure
    // it holds only the path of that one check.
    std::map<CString, int> visited;
    for (const auto& [name, package] : m_packages) {
        if (package->CheckRuntimeDependencies(visited))
            continue;
        for (const auto& [member, unused] : visited) {
            if (!text.IsEmpty())
                text += u'\n';
            text += member;
        }
        return;
    }
}

// Uses the list as a work queue that grows while it is read. If C failed, B depends on C and A on
// B, the list goes from C to C, B, A. Names already in the error set are skipped, so the loop ends
// even when classes depend on each other.
void AsPackageManager::CascadeCompilerErrors()
{
    std::vector<CString> list(m_errorClasses.begin(), m_errorClasses.end());
    const size_t before = list.size();
    for (size_t i = 0; i < list.size(); ++i) {
        // A copy, because push_back below may move the list's elements.
        const CString failed = list[i];
        for (const auto& [name, package] : m_packages) {
            if (m_errorClasses.count(name) || !package->IsDependency(failed))
                continue;
            m_errorClasses.insert(name);
            list.push_back(name);
        }
    }
    // Starts behind the original entries: only classes that failed through a dependency are
    // cleaned here.
    for (size_t i = before; i < list.size(); ++i)
        CleanClassASO(list[i]);
}

void AsPackageManager::AddToErrorClassMap(const CString& name)
{
    m_errorClasses.insert(name);
}

// The names that failed or were not found are left in place, so they keep their answers into the
// next compile.
void AsPackageManager::ClearGlobalCompileMaps()
{
    m_compiling.clear();
    m_checkedSources.clear();
    m_usedClasses.clear();
}

// Gathers the names from all class scopes of the package and sorts them once at the end, because
// the map's own order says nothing about the order numbers. `package` must not be null; one
// without a symbol table is left unchanged.
void AsPackageManager::ImportDependencies(AsPackage* package)
{
    AsSymbolTable* symbols = package->GetSymbolTable();
    if (!symbols)
        return;
    const auto& scopes = symbols->GetClassScopeMap()->GetScopes();
    FPOSITION position = scopes.GetStartPosition();
    while (position) {
        int id = 0;
        AsScope* scope = nullptr;
        scopes.GetNextAssoc(position, id, scope);
        if (!scope)
            continue;
        const auto& dependencies = scope->GetDependencies();
        FPOSITION at = dependencies.GetStartPosition();
        while (at) {
            CString name;
            int order = 0;
            dependencies.GetNextAssoc(at, name, order);
            package->AddDependencyName(name, order);
            // A runtime dependency is recorded in addition to the ordinary entry, so the runtime
            // names are a subset of the dependency names.
            if (scope->LookupRuntimeDependency(name))
                package->SetRuntimeDependency(name);
        }
    }
    package->SortDependencyNames();
}
