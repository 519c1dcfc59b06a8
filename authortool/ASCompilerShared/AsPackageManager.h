// The class package manager: it finds, compiles, loads and keeps the
// ActionScript 2 classes a compile refers to. A class a.b.C has its source
// a/b/C.as under one of the class path roots and its object file
// a/b/a.b.C.aso under the object folder (AsObjectFile.h). Beside loading
// it keeps the package name tree the parser tells package levels by,
// expands wildcard imports, records the dependencies of loaded classes,
// finds runtime dependency cycles and spreads compile errors to the
// classes that depend on a failed one.
//
// AsPackageManager is abstract: the host fills the class path and the
// object folder and answers the host operations (versions, compilers for
// class files, error output). Its disk side (object files, file tests, the
// class walk and its cache) is in AsClassFiles.cpp.
//
// Status codes of GetAsPackage, LoadObjectFile and CompileASFile: 0 loaded
// (or compiled without errors), 1 not found or not usable, 2 being
// compiled at this moment (a circular reference), 3 has compile errors.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <unordered_set>
#include <utility>
#include <vector>

#include "ASCompilerShared/AsRecorder.h"
#include "ASCompilerShared/AsTypes.h"
#include "ASCompilerShared/AsSymbols.h"
#include "mivrel/String.h"

class ActionScriptCompiler;
class AsPackageManager;
class AsPackageNode;
struct AsActionsContainerInfo;

namespace revozodod::filesupport {
class Dir;
}

// A full class name split at its dots.
class AsPackageName {
public:
    // An empty part between two dots, or before a leading dot, is an empty
    // level; an empty part after a final dot is dropped.
    explicit AsPackageName(const CString& fullName);

    int GetCount() const { return static_cast<int>(m_levels.size()); }
    // Empty outside the levels.
    CString GetAt(int index) const;
    // The first (count - level + 1) levels joined by the separator; empty
    // (and false) with fewer than `level` levels. Level 1 of "a.b.C" with
    // "/" is "a/b/C", level 2 "a/b".
    bool GetASPathAtLevel(int level, CString& out, const char16_t* separator) const;
    // Each of the first (count - level) levels followed by the separator,
    // then the full name when `withName`; empty with fewer than `level`
    // levels. Level 1 of "a.b.C" with the name is "a/b/a.b.C".
    bool GetASOPathAtLevel(int level, CString& out, bool withName, const char16_t* separator) const;
    const CString& GetFullName() const { return m_fullName; }

private:
    CString m_fullName;
    std::vector<CString> m_levels;
};

// Short class names brought in by wildcard imports, with the clashes the
// latest import found.
class WildcardMap {
public:
    bool Lookup(const CString& shortName, CString& fullName) const;
    void SetAt(const CString& shortName, const CString& fullName);
    // Records a clash when the short name maps to another full name.
    void AddConflict(const CString& shortName, const CString& fullName);
    bool HasConflicts() const { return !m_conflicts.empty(); }
    void ClearConflicts() { m_conflicts.clear(); }
    // (short name, full name) pairs in the order found.
    const std::vector<std::pair<CString, CString>>& GetConflicts() const { return m_conflicts; }
    void RemoveAll();
    int GetCount() const { return static_cast<int>(m_names.size()); }

private:
    std::map<CString, CString> m_names;
    std::vector<std::pair<CString, CString>> m_conflicts;
};

// A node of the package name tree: a leaf is a class, an inner node a
// package level.
class AsPackageLevel {
public:
    explicit AsPackageLevel(const CString& name) : m_name(name) {}

    // The levels of `name` from `from` on go below this level.
    void InsertName(const AsPackageName& name, int from = 0);
    // True when the levels from `from` end on a package level (`path`
    // emptied) or reach a class (`path` the class's dotted name; later
    // levels stay unused: "a.b.C.x" finds "a.b.C").
    bool LookupName(const AsPackageName& name, CString& path, int from = 0) const;
    // True when this level has no children left afterwards.
    bool RemoveName(const AsPackageName& name, int from = 0);

    const CString& GetName() const { return m_name; }
    int GetChildCount() const { return static_cast<int>(m_children.size()); }

private:
    AsPackageLevel* Child(const CString& name) const;

    CString m_name;
    std::vector<std::unique_ptr<AsPackageLevel>> m_children;
};

// One loaded class or interface: its symbol table, the names its file
// imports, its tree, its files, its flags and the loaded classes it
// depends on.
class AsPackage {
public:
    enum Flags : unsigned {
        kNamesImported = 0x08,   // its names went into an import table
        kTypechecked = 0x10,
        kInUse = 0x20,           // used by the current compile: to be type-checked
        kRuntimeChecked = 0x40,
        kDependenciesRegistered = 0x80,
    };

    // Takes the tables and one reference to the class node; the name is
    // the class node's.
    AsPackage(std::unique_ptr<AsSymbolTable> symbols, std::unique_ptr<AsImportTable> imports,
              AsPackageNode* classNode, const CString& sourcePath);
    AsPackage(std::unique_ptr<AsSymbolTable> symbols, std::unique_ptr<AsImportTable> imports,
              AsPackageNode* classNode, const CString& relativeSourcePath, const CString& objectPath,
              const CString& sourcePath);
    // Drops the links the type checker made inside the tree (they may form
    // cycles through declarations), then the node.
    ~AsPackage();
    AsPackage(const AsPackage&) = delete;
    AsPackage& operator=(const AsPackage&) = delete;

    AsSymbolTable* GetSymbolTable() const { return m_symbols.get(); }
    AsImportTable* GetImportTable() const { return m_imports.get(); }
    AsPackageNode* GetClassNode() const { return m_classNode; }
    const CString& GetName() const { return m_name; }
    const CString& GetSourcePath() const { return m_sourcePath; }
    const CString& GetRelativeSourcePath() const { return m_relativeSourcePath; }
    const CString& GetObjectPath() const { return m_objectPath; }
    std::vector<std::unique_ptr<AscAsScript>>& GetDebugScripts() { return m_debugScripts; }

    unsigned GetFlags() const { return m_flags; }
    // Nothing when one of the bits is set already (which ends cycles);
    // else the bits, and with `recursive` the same on every dependency.
    void SetFlags(unsigned bits, bool recursive);
    // The mirror: nothing when none of the bits is set.
    void ClearFlags(unsigned bits, bool recursive);

    // A dependency recorded by the class's scopes, with its order number.
    void AddDependencyName(const CString& name, int order);
    // By order number, ascending.
    void SortDependencyNames();
    void SetRuntimeDependency(const CString& name);
    bool IsDependency(const CString& name) const { return m_dependencyNameSet.count(name) != 0; }
    const std::vector<std::pair<CString, int>>& GetDependencyNames() const { return m_dependencyNames; }
    const std::set<CString>& GetRuntimeDependencies() const { return m_runtimeDependencies; }

    // Records a dependency under its name unless one is there.
    void RegisterDependency(AsPackage* package);
    const std::map<CString, AsPackage*>& GetDependencies() const { return m_dependencies; }
    // Loads every dependency through the manager (once per visit mark) and
    // collects their names; false when one could not be loaded.
    bool RegisterDependencies(AsPackageManager* manager, std::map<CString, int>& dependencies,
                              std::map<CString, int>& toTypecheck);
    // False when a runtime dependency leads back to a class in `visited`.
    bool CheckRuntimeDependencies(std::map<CString, int>& visited);
    // Once per kNamesImported: the class's and its dependencies' names into
    // the table.
    void AddImportedPackageNames(AsImportTable* table);

private:
    std::unique_ptr<AsSymbolTable> m_symbols;
    std::unique_ptr<AsImportTable> m_imports;
    AsPackageNode* m_classNode;
    CString m_name;
    CString m_relativeSourcePath;
    CString m_objectPath;
    CString m_sourcePath;
    unsigned m_flags = 0;
    std::map<CString, AsPackage*> m_dependencies;
    std::vector<std::pair<CString, int>> m_dependencyNames;
    std::set<CString> m_dependencyNameSet;
    std::set<CString> m_runtimeDependencies;
    std::vector<std::unique_ptr<AscAsScript>> m_debugScripts;
};

// Receives the classes the class walk finds.
class IterateDirectoryHandler {
public:
    virtual ~IterateDirectoryHandler() = default;
    virtual void HandleCacheClassIter(const CString& fullName, const CString& fileName);
    virtual void HandleCacheClassIterAbsolute(const CString& fullName, const CString& absolutePath);
};

class AsPackageManager : public IterateDirectoryHandler {
public:
    AsPackageManager();
    ~AsPackageManager() override;
    AsPackageManager(const AsPackageManager&) = delete;
    AsPackageManager& operator=(const AsPackageManager&) = delete;

    // Adds the full name to the class-file cache.
    void HandleCacheClassIter(const CString& fullName, const CString& fileName) override;
    void HandleCacheClassIterAbsolute(const CString& fullName, const CString& absolutePath) override;

    // ---- Host operations
    virtual int GetCurrentPlayerVersion() = 0;
    virtual int GetCurrentASVersion() = 0;
    // A new compiler for a class file; the caller destroys it.
    virtual ActionScriptCompiler* GetNewActionScriptCompiler(int flags, AsActionsContainerInfo* info, ACTIONTYPE type,
                                                             bool withPackageManager, bool exactFlags) = 0;
    virtual AsPackageManager* GetNewAsPackageManager() = 0;
    // Sends the compiler's reports; true when it reported errors.
    virtual bool DumpErrors(ActionScriptCompiler* compiler, const CString& location) = 0;
    virtual int GetDebuggerBitmap() = 0;
    virtual void OutputStatus(const CString& text) = 0;

    // ---- The classes of a compile
    // Finds, loads or compiles the class; `status` receives the code.
    virtual AsPackage* GetAsPackage(const CString& name, int& status, bool markInUse);
    // A loaded class; never loads.
    virtual AsPackage* LookupPackage(const CString& name);
    // The import table of a loaded class's file, or null.
    virtual AsImportTable* GetImportTable(const CString& name);
    // 0 a class imported (also one that failed with 2 or 3, reported by
    // then), 1 nothing found (`badWildcard` set for a "*" before the end),
    // 4 a wildcard import done: the package's short names went into
    // `wildcards`, clashes into its conflicts.
    virtual int ImportPackage(const CString& name, WildcardMap& wildcards, bool& badWildcard);
    // A declared class or interface; false when the name is taken, with
    // the covering class in `path` (empty for a package level).
    virtual bool RegisterPackageName(const CString& name, CString& path, bool intrinsic);
    // True when the name is a class of the name trees (its name in `path`)
    // or a package level (`path` empty).
    virtual bool LookupPackageName(const CString& name, CString& path, bool alsoIntrinsic);
    void RemovePackageName(const CString& name);
    virtual void AddClassRootAsPackagePath(const CString& className);
    virtual void ClearPackageFlags(unsigned bits);
    // The loaded classes the compile depends on into `dependencies`, those
    // not yet type-checked into `toTypecheck` (values 0).
    virtual void RegisterDependencies(std::map<CString, int>& dependencies, std::map<CString, int>& toTypecheck);
    // The classes on a runtime dependency cycle, in name order, one a line;
    // empty for none.
    virtual void CheckRuntimeDependencies(CString& text);
    // Every loaded class that depends on an error class becomes one; their
    // object files go.
    virtual void CascadeCompilerErrors();
    virtual void AddToErrorClassMap(const CString& name);
    // Empties the compiling, checked-source and used-class sets.
    virtual void ClearGlobalCompileMaps();
    // Compiles a class source into its object file in a nested compile.
    int CompileASFile(const CString& sourcePath, const CString& objectPath, const CString& name, int rootLevel,
                      int folderLevel);

    // ---- Class path
    // Appends the root unchanged.
    void AddPackagesPath(const CString& root);
    // With a closing "/", unless a root equal ignoring case is there.
    void RegisterPackagesPath(const CString& root);
    const std::vector<CString>& GetPackagesPaths() const { return m_roots; }
    // Ends in "/".
    void SetObjectFolder(const CString& folder);
    const CString& GetObjectFolder() const { return m_objectFolder; }
    unsigned GetAdditionalCompileFlags() const { return m_additionalFlags; }
    void SetAdditionalCompileFlags(unsigned flags) { m_additionalFlags = flags; }

    // ---- Disk side (AsClassFiles.cpp)
    int LoadObjectFile(const CString& objectPath, const CString& name, int folderLevel, bool markInUse);
    bool ObjectFileIsOutOfSync(const CString& sourcePath, const CString& objectPath);
    // The first root holding the relative path ("\\" read as "/").
    bool PackageFileExists(const CString& relativePath, CString& foundPath, int& level);
    virtual bool FindASFile(const CString& relativePath, CString& foundPath);
    virtual bool ReadPackageFile(const CString& path, CString& text);
    // Removes the class's object file and its name from the name trees.
    virtual void CleanClassASO(const CString& name);
    void EnsureASODirectory(int level, const CString& name);
    // Case-exact: the last component must be listed in its folder as it is.
    bool FileExists(const CString& path, bool caseExact);
    // The class walk of every root into the class-file cache.
    void CacheClassFiles();
    bool IsClassCacheValid() const { return m_classCacheValid; }
    bool ClassCacheHolds(const CString& name) const { return m_classCache.count(name) != 0; }

    static int GetModTime(const CString& path);
    static bool CheckDirectory(const CString& path);
    static bool FileExistsNoCache(const CString& path, bool caseExact);
    // Modes: 0 wildcard (data a WildcardMap, prefix the package), 1 exact
    // name (prefix the file name), 2 class walk (data an int budget, prefix
    // the folder's dotted name): true when the name was found (1) or the
    // budget ran out (2). Folder links are walked once each.
    static bool IterateDirectory(const CString& folderPath, const CString& prefix, int mode, void* data,
                                 IterateDirectoryHandler* handler);
    static bool IterateDirectory(const revozodod::filesupport::Dir& folder, const CString& prefix, int mode,
                                 void* data, IterateDirectoryHandler* handler);
    static const std::set<CString>& GetExtensionMap();
    // Frees the process-wide caches of the class file layer.
    static void Shutdown();

    // For tests: what the compile obtained and which names failed.
    const std::set<CString>& GetUsedClasses() const { return m_usedClasses; }
    bool IsErrorClass(const CString& name) const { return m_errorClasses.count(name) != 0; }
    const std::map<CString, std::unique_ptr<AsPackage>>& GetLoadedPackages() const { return m_packages; }

protected:
    // Copies another manager's class path and object folder (no cache).
    void CopyClassPathFrom(const AsPackageManager& other);

private:
    void RecordUsed(const CString& name);
    // Deletes a file below the object folder; nothing elsewhere. Forgets it
    // in the existing-files cache.
    void DeleteObjectFile(const CString& path);
    void ForgetFile(const CString& path) { m_existingFiles.erase(path.Str()); }
    void ImportDependencies(AsPackage* package);

    std::vector<CString> m_roots;
    CString m_objectFolder;
    unsigned m_additionalFlags = 0;
    std::map<CString, std::unique_ptr<AsPackage>> m_packages;
    std::vector<CString> m_errorList;
    std::set<CString> m_errorClasses;
    std::set<CString> m_notFound;
    std::set<CString> m_compiling;
    std::set<CString> m_checkedSources;
    std::set<CString> m_usedClasses;
    bool m_recordUsed = true;
    AsPackageLevel m_names{CString(u"_global")};
    AsPackageLevel m_intrinsicNames{CString(u"_global")};
    std::set<CString> m_classCache;
    bool m_classCacheValid = false;
    std::unordered_set<std::u16string> m_existingFiles;
};
