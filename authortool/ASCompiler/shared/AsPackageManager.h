// The class package manager as the parser and the compile context use it:
// the operations that find, load and register ActionScript 2 classes, the
// record of one loaded class (AsPackage), the classes brought in by
// wildcard imports (WildcardMap) and the levels of a dotted class name
// (AsPackageName).
//
// AsPackageManager is the interface; every operation has a neutral answer
// here (nothing found, nothing registered), so a compile without class
// files works against the base class. The manager of the class path
// derives from it and gives the operations their bodies.
//
// Status codes of GetAsPackage: 0 loaded, 1 not found, 2 being compiled
// at this moment (a circular reference), 3 has compile errors.
#pragma once

#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "ASCompiler/shared/AsSymbols.h"
#include "mivrel/String.h"

class AsPackageNode;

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

// One loaded class or interface: its symbol table, the names its file
// imports, its tree, its source file, its flags and the loaded classes it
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

    unsigned GetFlags() const { return m_flags; }
    // Nothing when one of the bits is set already (which ends cycles);
    // else the bits, and with `recursive` the same on every dependency.
    void SetFlags(unsigned bits, bool recursive);
    // The mirror: nothing when none of the bits is set.
    void ClearFlags(unsigned bits, bool recursive);

    // Records a dependency under its name unless one is there.
    void RegisterDependency(AsPackage* package);
    const std::map<CString, AsPackage*>& GetDependencies() const { return m_dependencies; }
    // Once per kNamesImported: the class's and its dependencies' names into
    // the table.
    void AddImportedPackageNames(AsImportTable* table);

private:
    std::unique_ptr<AsSymbolTable> m_symbols;
    std::unique_ptr<AsImportTable> m_imports;
    AsPackageNode* m_classNode;
    CString m_name;
    CString m_sourcePath;
    unsigned m_flags = 0;
    std::map<CString, AsPackage*> m_dependencies;
};

class AsPackageManager {
public:
    AsPackageManager() = default;
    virtual ~AsPackageManager() = default;
    AsPackageManager(const AsPackageManager&) = delete;
    AsPackageManager& operator=(const AsPackageManager&) = delete;

    // Finds, loads or compiles the class; `status` receives the code.
    virtual AsPackage* GetAsPackage(const CString& name, int& status, bool markInUse);
    // A loaded class; never loads.
    virtual AsPackage* LookupPackage(const CString& name);
    // The import table of a loaded class's file, or null.
    virtual AsImportTable* GetImportTable(const CString& name);
    // 0 a class imported, 1 nothing found (`isPackage` tells whether the
    // name is a package), 4 a wildcard import done: the package's short
    // names went into `wildcards`, clashes into its conflicts.
    virtual int ImportPackage(const CString& name, WildcardMap& wildcards, bool& isPackage);
    // A declared class or interface; false when the name is taken, with
    // the covering class in `path` (empty for a package level).
    virtual bool RegisterPackageName(const CString& name, CString& path, bool intrinsic);
    // True when the name is a class of the class path (its name in `path`)
    // or a package level (`path` empty).
    virtual bool LookupPackageName(const CString& name, CString& path, bool alsoIntrinsic);
    virtual void AddClassRootAsPackagePath(const CString& className);
    virtual bool FindASFile(const CString& name, CString& path);
    virtual bool ReadPackageFile(const CString& path, CString& text);
    virtual void ClearPackageFlags(unsigned bits);
    // The loaded classes the compile depends on into `dependencies`, those
    // not yet type-checked into `toTypecheck` (values 0).
    virtual void RegisterDependencies(std::map<CString, int>& dependencies, std::map<CString, int>& toTypecheck);
    // The classes on a runtime dependency cycle, one a line; empty for none.
    virtual void CheckRuntimeDependencies(CString& text);
    virtual void CascadeCompilerErrors();
    virtual void AddToErrorClassMap(const CString& name);
    // Removes the compiled cache of a class.
    virtual void CleanClassASO(const CString& name);
    virtual void ClearGlobalCompileMaps();

    // Frees the process-wide caches of the class file layer.
    static void Shutdown() {}
};
