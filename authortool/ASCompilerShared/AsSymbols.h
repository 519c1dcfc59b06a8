// The symbol tables of the type checker: type ids for type names
// (AsTypeTable), one scope per class, interface or function body
// (AsScope), the scopes of the known classes by type id (AsClassScopeMap),
// the imported class names (AsImportTable), the stack of open scopes
// (AsScopeStack), and the symbol table that owns the global scope, the type
// table and the class scope map (AsSymbolTable).
//
// Type ids mean something only inside one type table: what travels between
// tables are names. A compiled class keeps its type entry and its class
// scope in its class object file; a compile that uses the class reads them
// into a new symbol table, imports that (ImportSymbolTable gives every
// name an id in the compiling table and copies the class scope), and turns
// the stored names back into ids with AsScope::LoadTypeIDs.
//
// Lookups never fail: an unknown name gives type id 1, an unknown id an
// empty name, a missing class scope or property null. Every name compares
// exactly, letter case included. Scopes are reference counted like nodes.
// Records begin with a version byte; readers accept every older version.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "ASCompilerShared/AsNode.h"
#include "Utility/FCollections.h"
#include "mivrel/String.h"

// What writes and reads itself in a compiler archive, by the archive's
// direction.
class AscArchiveObject {
public:
    virtual ~AscArchiveObject() = default;
    virtual void Serialize(AscArchive& archive) = 0;
};

class AsTypeTable {
public:
    // The first id a new name gets.
    static constexpr int kFirstUserType = 12;

    // Holds the built-in types: Void 3, Number 5, String 6, Boolean 7,
    // Function 8, Object 9, Array 10, FunctionArguments 11.
    AsTypeTable();
    AsTypeTable(const AsTypeTable&) = delete;
    AsTypeTable& operator=(const AsTypeTable&) = delete;

    // Sets both directions; an earlier entry of the name is overwritten.
    void InsertType(const CString& name, int id);
    // The id, or 1.
    int LookupType(const CString& name) const;
    // The id; a new name gets the next id.
    int RegisterType(const CString& name);
    // The name, or empty.
    CString GetTypeName(int id) const;
    // Gives every name of `other` that this table lacks the next id here.
    void ImportTypes(AsTypeTable* other);
    // The record of the type `id`; reading fills `id`, enters the name and
    // keeps the next id above it.
    void Serialize(AscArchive& archive, int& id);

    int GetNextTypeId() const { return m_nextTypeId; }
    int GetCount() const { return m_ids.GetCount(); }

private:
    int m_nextTypeId = kFirstUserType;
    FMap<int, int, CString, const CString&> m_names;
    FMap<CString, const CString&, int, int> m_ids;
};

class AsImportTable : public AscArchiveObject {
public:
    AsImportTable() = default;

    // Records the full name under its simple name (the part after the last
    // "."), replacing an earlier full name of that simple name.
    void InsertFullName(const CString& full);
    // InsertFullName and true for a name not yet recorded; else false.
    bool RegisterFullName(const CString& full);
    bool LookupSimpleName(const CString& simple, CString& full) const;
    bool LookupFullName(const CString& full) const;
    // Appends every recorded full name.
    void GetNames(FArray<CString>& names) const;
    // RegisterFullName of each of other's names.
    void ImportNames(AsImportTable* other);
    void ClearNames();
    // The names by simple name: of several full names with one simple name
    // only the last registered is written.
    void Serialize(AscArchive& archive) override;

    static CString SimpleName(const CString& full);

private:
    FMap<CString, const CString&, CString, const CString&> m_fullBySimple;
    FMap<CString, const CString&, CString, const CString&> m_simpleByFull;
};

class AsClassScopeMap;

class AsScope : public AscArchiveObject {
public:
    AsScope();
    // Copies ids, names, flags and properties (holding each node),
    // dependencies with their order numbers, runtime dependencies and
    // implemented names; the copy has count 0, dependency counter 0 and no
    // implemented ids.
    AsScope(const AsScope& other);
    AsScope& operator=(const AsScope&) = delete;
    // Releases the property nodes.
    ~AsScope() override;

    void AddRef() { ++m_references; }
    void Release();
    int GetReferenceCount() const { return m_references; }

    // One more definition of the name; the node gains a reference. Null
    // nodes are not stored.
    void AddProperty(const CString& name, AsNode* node);
    AsNode* LookupProperty(const CString& name) const;
    int GetNumProperties(const CString& name) const;
    // Definition n (0-based) of the name; null beyond them.
    AsNode* GetPropertyAt(const CString& name, int n) const;
    // By name in UTF-16 code-unit order; a name's definitions in their order.
    const std::multimap<CString, AsNode*>& GetProperties() const { return m_properties; }

    // An order of 0 or below takes the next number of the dependency
    // counter; the name's order becomes `order`.
    void AddDependency(const CString& name, int order);
    bool LookupDependency(const CString& name) const;
    // The order number of a dependency; 0 for none.
    int GetDependencyOrder(const CString& name) const;
    // -1 makes the name a runtime dependency; other values do nothing.
    void SetDependencyFlag(const CString& name, int order);
    // AddDependency for a new name, then SetDependencyFlag.
    void RegisterDependency(const CString& name, int order);
    bool LookupRuntimeDependency(const CString& name) const;
    const FMap<CString, const CString&, int, int>& GetDependencies() const { return m_dependencies; }
    const FMap<CString, const CString&, int, int>& GetRuntimeDependencies() const { return m_runtimeDependencies; }

    void RegisterImplementedName(const CString& name);
    const FMap<CString, const CString&, int, int>& GetImplementedNames() const { return m_implementedNames; }
    int GetNumImplemented() const { return m_implementedIds.GetCount(); }
    // Implemented type id i; 1 outside them.
    int GetImplemented(int i) const;

    // Ids to names: the class name from the type id, an empty superclass
    // name from the supertype id, the implemented ids as names, and the
    // property nodes' own.
    void StoreTypeNamesAS(AsTypeTable* types);
    // Names to ids: the type and supertype ids, the implemented ids, the
    // property nodes' ids, and dynamic inheritance along the superclass
    // chain of `classScopes` (a chain that returns to a scope stops there).
    void LoadTypeIDs(AsTypeTable* types, AsClassScopeMap* classScopes, AsImportTable* imports);

    // Writes version 4; reading adds what the record holds.
    void Serialize(AscArchive& archive) override;

    int GetTypeId() const { return m_typeId; }
    void SetTypeId(int id) { m_typeId = id; }
    int GetSupertypeId() const { return m_supertypeId; }
    void SetSupertypeId(int id) { m_supertypeId = id; }
    bool IsDynamic() const { return m_dynamic; }
    void SetDynamic(bool dynamic) { m_dynamic = dynamic; }
    bool IsIntrinsic() const { return m_intrinsic; }
    void SetIntrinsic(bool intrinsic) { m_intrinsic = intrinsic; }
    bool IsInterface() const { return m_interface; }
    void SetInterface(bool isInterface) { m_interface = isInterface; }
    const CString& GetClassName() const { return m_className; }
    void SetClassName(const CString& name) { m_className = name; }
    const CString& GetSuperclassName() const { return m_superclassName; }
    void SetSuperclassName(const CString& name) { m_superclassName = name; }
    int GetDependencyCounter() const { return m_dependencyCounter; }

private:
    friend class AsTypeWalk;

    std::multimap<CString, AsNode*> m_properties;
    FMap<CString, const CString&, int, int> m_dependencies;
    FMap<CString, const CString&, int, int> m_runtimeDependencies;
    int m_typeId = kAsTypeUnknown;
    int m_supertypeId = kAsTypeUnknown;
    FArray<int> m_implementedIds;
    bool m_dynamic = false;
    bool m_intrinsic = false;
    CString m_className;
    CString m_superclassName;
    FMap<CString, const CString&, int, int> m_implementedNames;
    bool m_interface = false;
    int m_references = 0;
    int m_dependencyCounter = 0;
};

class AsClassScopeMap {
public:
    AsClassScopeMap() = default;
    AsClassScopeMap(const AsClassScopeMap&) = delete;
    AsClassScopeMap& operator=(const AsClassScopeMap&) = delete;
    ~AsClassScopeMap();

    // Nothing for null; the first scope of an empty map names it; the scope
    // replaces what was under the id and gains a reference.
    void InsertClassScope(int id, AsScope* scope);
    AsScope* LookupClassScope(int id) const;
    // A copy of each of other's scopes under the id `types` gives its class
    // name, unless a scope is there already.
    void ImportClassScopeMap(AsTypeTable* types, AsClassScopeMap* other);
    // The record of the scope under `id`; reading makes the scope.
    void Serialize(AscArchive& archive, int id);

    const CString& GetName() const { return m_name; }
    int GetCount() const { return m_scopes.GetCount(); }
    const FMap<int, int, AsScope*, AsScope*>& GetScopes() const { return m_scopes; }

private:
    FMap<int, int, AsScope*, AsScope*> m_scopes;
    CString m_name;
};

// The open scopes, the innermost last; each holds a reference.
class AsScopeStack {
public:
    AsScopeStack() = default;
    AsScopeStack(const AsScopeStack&) = delete;
    AsScopeStack& operator=(const AsScopeStack&) = delete;
    ~AsScopeStack();

    // Null is ignored.
    void Push(AsScope* scope);
    // Nothing when empty.
    void Pop();
    AsScope* Back() const { return m_scopes.empty() ? nullptr : m_scopes.back(); }
    bool Empty() const { return m_scopes.empty(); }
    // 0 is the outermost; null outside the stack.
    AsScope* operator[](int i) const;
    int GetLength() const { return static_cast<int>(m_scopes.size()); }

private:
    std::vector<AsScope*> m_scopes;
};

class AsSymbolTable {
public:
    AsSymbolTable();
    AsSymbolTable(const AsSymbolTable&) = delete;
    AsSymbolTable& operator=(const AsSymbolTable&) = delete;
    ~AsSymbolTable();

    AsScope* GetGlobalScope() const { return m_global; }
    AsTypeTable* GetTypeTable() const { return m_types.get(); }
    AsClassScopeMap* GetClassScopeMap() const { return m_classScopes.get(); }

    // A class's record: the type entry of `id`, then its class scope;
    // reading takes the id from the type entry.
    void Serialize(AscArchive& archive, int id);
    // ImportTypes of other's types, then a copy of other's class scopes
    // under their ids here.
    void ImportSymbolTable(AsSymbolTable* other);

private:
    AsScope* m_global;
    std::unique_ptr<AsTypeTable> m_types;
    std::unique_ptr<AsClassScopeMap> m_classScopes;
};
