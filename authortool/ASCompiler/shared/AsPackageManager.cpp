/*
 * Splits dotted class names, keeps wildcard short names with their clashes, and spreads flags and
 * names over the graph of loaded classes. The graph work runs through Walk, where each caller's
 * step uses the package flags to decide whether to go on below a package, so flags left from an
 * earlier walk cut a later one short. Packages point at each other without owning.
 */
#include "ASCompiler/shared/AsPackageManager.h"

#include <set>

#include "ASCompiler/shared/AsDeclNodes.h"

// ----- AsPackageName

AsPackageName::AsPackageName(const CString& fullName) : m_fullName(fullName)
{
    const std::u16string& text = fullName.Str();
    size_t start = 0;
    // "a.b.C" is cut at 1 and 3, and the rest, "C", is added last. For "a." start reaches 2, the
    // text's size, so nothing follows the dot; an empty text gives no level.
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
    const int count = GetCount() - level + 1;
    for (int i = 0; i < count; ++i) {
        if (i)
            out += separator;
        out += m_levels[static_cast<size_t>(i)];
    }
    return true;
}

// ----- WildcardMap

bool WildcardMap::Lookup(const CString& shortName, CString& fullName) const
{
    const auto found = m_names.find(shortName);
    if (found == m_names.end())
        return false;
    fullName = found->second;
    return true;
}

void WildcardMap::SetAt(const CString& shortName, const CString& fullName)
{
    // Overwrites an earlier full name, so a clash has to be recorded with AddConflict before this
    // call; afterwards the names would compare equal.
    m_names[shortName] = fullName;
}

void WildcardMap::AddConflict(const CString& shortName, const CString& fullName)
{
    // The map entry stays as it is: with C mapped to a.C, adding b.C stores the pair (C, b.C) and
    // Lookup still gives a.C. Repeating the call stores the pair again.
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
    : m_symbols(std::move(symbols)), m_imports(std::move(imports)), m_classNode(classNode), m_sourcePath(sourcePath)
{
    if (m_classNode) {
        m_classNode->AddRef();
        m_name = m_classNode->GetClassName();
    }
}

AsPackage::~AsPackage()
{
    if (m_classNode) {
        // Must come before Release, after which the node may be gone. The symbol and import tables
        // are still alive here, as members are destroyed after the destructor body.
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
        // The order matters: insert runs first, so a package reached by two paths gets one step,
        // and the step runs before `recursive` is looked at, so the first package is handled in
        // either case.
        if (!seen.insert(package).second || !step(package) || !recursive)
            continue;
        for (const auto& [name, dependency] : package->GetDependencies())
            if (dependency)
                pending.push_back(dependency);
    }
}

} // namespace

void AsPackage::SetFlags(unsigned bits, bool recursive)
{
    Walk(this, recursive, [bits](AsPackage* package) {
        // One set bit is enough to stop: 0x30 asked on a package with 0x10 leaves 0x20 unset and
        // does not go on to its dependencies from here.
        if (package->m_flags & bits)
            return false;
        package->m_flags |= bits;
        return true;
    });
}

void AsPackage::ClearFlags(unsigned bits, bool recursive)
{
    Walk(this, recursive, [bits](AsPackage* package) {
        // Here one set bit is enough to go on: clearing 0x30 on flags 0x10 gives 0. A package with
        // neither bit ends the walk, even if its dependencies have them.
        if (!(package->m_flags & bits))
            return false;
        package->m_flags &= ~bits;
        return true;
    });
}

void AsPackage::RegisterDependency(AsPackage* package)
{
    if (package)
        m_dependencies.emplace(package->GetName(), package);
}

void AsPackage::AddImportedPackageNames(AsImportTable* table)
{
    // The flag is set even with a null table, so a later call with a real one adds nothing for
    // this package until ClearFlags drops kNamesImported.
    Walk(this, true, [table](AsPackage* package) {
        if (package->m_flags & kNamesImported)
            return false;
        package->m_flags |= kNamesImported;
        if (table)
            table->RegisterFullName(package->GetName());
        return true;
    });
}

// ----- AsPackageManager: the answers of a compile without class files

AsPackage* AsPackageManager::GetAsPackage(const CString&, int& status, bool)
{
    status = 1;
    return nullptr;
}

AsPackage* AsPackageManager::LookupPackage(const CString&)
{
    return nullptr;
}

AsImportTable* AsPackageManager::GetImportTable(const CString&)
{
    return nullptr;
}

int AsPackageManager::ImportPackage(const CString&, WildcardMap&, bool& isPackage)
{
    isPackage = false;
    return 1;
}

bool AsPackageManager::RegisterPackageName(const CString&, CString& path, bool)
{
    path.Empty();
    return true;
}

bool AsPackageManager::LookupPackageName(const CString&, CString& path, bool)
{
    path.Empty();
    return false;
}

void AsPackageManager::AddClassRootAsPackagePath(const CString&) {}

bool AsPackageManager::FindASFile(const CString&, CString& path)
{
    path.Empty();
    return false;
}

bool AsPackageManager::ReadPackageFile(const CString&, CString& text)
{
    text.Empty();
    return false;
}

void AsPackageManager::ClearPackageFlags(unsigned) {}

void AsPackageManager::RegisterDependencies(std::map<CString, int>&, std::map<CString, int>&) {}

void AsPackageManager::CheckRuntimeDependencies(CString& text)
{
    // Emptied because empty text means no cycle; text left by the caller would read as one.
    text.Empty();
}

void AsPackageManager::CascadeCompilerErrors() {}

void AsPackageManager::AddToErrorClassMap(const CString&) {}

void AsPackageManager::CleanClassASO(const CString&) {}

void AsPackageManager::ClearGlobalCompileMaps() {}
