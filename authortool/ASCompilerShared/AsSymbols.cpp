/*
 * Keeps the names, type ids and scopes of a compile and moves them through an archive, one
 * Serialize serving both directions, so its writing and reading halves have to match field for
 * field. Lists read from a record are entered into their maps in reverse, which keeps the written
 * order. Scopes and nodes are shared by reference count: a container adds a reference when it
 * stores one and releases it when it lets go. AsSymbolTable handles types before class scopes,
 * since the scopes are filed under type ids.
 */
#include "ASCompilerShared/AsSymbols.h"

#include <climits>
#include <set>
#include <utility>

namespace {

// Names read from a record, entered last first so that a map filled from a
// record iterates in the order the record was written in (a chain holds
// its newest entry first), and the record written again is the same.
void ReadNames(AscArchive& archive, std::vector<CString>& names)
{
    int count = 0;
    asrecord::Int(archive, count);
    count = asrecord::Count(archive, count);
    for (int i = 0; i < count && !archive.Failed(); ++i) {
        CString name;
        asrecord::Text(archive, name);
        if (!archive.Failed())
            names.push_back(name);
    }
}

// The names of a map in its iteration order, each with its value when
// asked.
void WriteKeys(AscArchive& archive, const FMap<CString, const CString&, int, int>& map, bool values = false)
{
    int count = map.GetCount();
    asrecord::Int(archive, count);
    FPOSITION position = map.GetStartPosition();
    while (position) {
        CString name;
        int value = 0;
        map.GetNextAssoc(position, name, value);
        asrecord::Text(archive, name);
        if (values)
            asrecord::Int(archive, value);
    }
}

void ReadSet(AscArchive& archive, FMap<CString, const CString&, int, int>& set)
{
    // For a record of A, B the loop enters B, then A, which makes A the newest entry. The []
    // creates a missing entry; its value is not used, only its presence.
    std::vector<CString> names;
    ReadNames(archive, names);
    for (auto name = names.rbegin(); name != names.rend(); ++name)
        set[*name];
}

} // namespace

// ----- AsTypeTable

AsTypeTable::AsTypeTable()
{
    InsertType(CString(u"Void"), kAsTypeVoid);
    InsertType(gNumberTypeName(), kAsTypeNumber);
    InsertType(gStringTypeName(), kAsTypeString);
    InsertType(gBooleanTypeName(), kAsTypeBoolean);
    InsertType(CString(u"Function"), kAsTypeFunction);
    InsertType(CString(u"Object"), kAsTypeObject);
    InsertType(CString(u"Array"), kAsTypeArray);
    InsertType(CString(u"FunctionArguments"), kAsTypeFunctionArguments);
}

void AsTypeTable::InsertType(const CString& name, int id)
{
    // Old ids are not removed: after Foo goes in under 12 and then under 20, LookupType gives 20,
    // while both ids still give Foo.
    m_ids[name] = id;
    m_names[id] = name;
}

int AsTypeTable::LookupType(const CString& name) const
{
    int id = kAsTypeUnknown;
    return m_ids.Lookup(name, id) ? id : kAsTypeUnknown;
}

int AsTypeTable::RegisterType(const CString& name)
{
    int id = LookupType(name);
    if (id != kAsTypeUnknown)
        return id;
    // The first new name takes 12 and moves the counter to 13. At INT_MAX the counter stays put,
    // as adding 1 would overflow a signed int.
    id = m_nextTypeId;
    if (m_nextTypeId < INT_MAX)
        ++m_nextTypeId;
    InsertType(name, id);
    return id;
}

CString AsTypeTable::GetTypeName(int id) const
{
    CString name;
    m_names.Lookup(id, name);
    return name;
}

void AsTypeTable::ImportTypes(AsTypeTable* other)
{
    if (!other || other == this)
        return;
    // Ids are not carried over: a name with id 12 in `other` may become 15 here. The built-in
    // names are entered by the constructor, so they are passed over.
    std::vector<CString> names;
    FPOSITION position = other->m_ids.GetStartPosition();
    while (position) {
        CString name;
        int id = 0;
        other->m_ids.GetNextAssoc(position, name, id);
        names.push_back(name);
    }
    for (const CString& name : names) {
        if (LookupType(name) == kAsTypeUnknown)
            RegisterType(name);
    }
}

void AsTypeTable::Serialize(AscArchive& archive, int& id)
{
    asrecord::Version(archive, 0);
    if (archive.IsStoring()) {
        CString name;
        unsigned char present = m_names.Lookup(id, name) ? 1 : 0;
        asrecord::Byte(archive, present);
        if (present) {
            asrecord::Int(archive, id);
            asrecord::Text(archive, name);
        }
        return;
    }
    unsigned char present = 0;
    asrecord::Byte(archive, present);
    if (!present)
        return;
    int readId = 0;
    CString name;
    asrecord::Int(archive, readId);
    asrecord::Text(archive, name);
    if (archive.Failed())
        return;
    // Nothing is stored until the whole entry has been read, so a failed archive leaves the table
    // and `id` as they were. Raising the counter keeps RegisterType off the id just read: after 40
    // a new name gets at least 41.
    id = readId;
    InsertType(name, id);
    if (m_nextTypeId <= id)
        m_nextTypeId = id == INT_MAX ? INT_MAX : id + 1;
}

// ----- AsImportTable

CString AsImportTable::SimpleName(const CString& full)
{
    const int dot = full.ReverseFind(u'.');
    return dot < 0 ? full : full.Mid(dot + 1);
}

void AsImportTable::InsertFullName(const CString& full)
{
    // After a.C and then b.C, the simple name C leads to b.C, but both full names stay in
    // m_simpleByFull and LookupFullName finds both.
    const CString simple = SimpleName(full);
    m_fullBySimple[simple] = full;
    m_simpleByFull[full] = simple;
}

bool AsImportTable::RegisterFullName(const CString& full)
{
    // A repeated name does not win back its simple name: after a.C, b.C and a.C again, C still
    // leads to b.C.
    if (LookupFullName(full))
        return false;
    InsertFullName(full);
    return true;
}

bool AsImportTable::LookupSimpleName(const CString& simple, CString& full) const
{
    return m_fullBySimple.Lookup(simple, full);
}

bool AsImportTable::LookupFullName(const CString& full) const
{
    CString simple;
    return m_simpleByFull.Lookup(full, simple);
}

void AsImportTable::GetNames(FArray<CString>& names) const
{
    FPOSITION position = m_simpleByFull.GetStartPosition();
    while (position) {
        CString full;
        CString simple;
        m_simpleByFull.GetNextAssoc(position, full, simple);
        names.Append(full);
    }
}

void AsImportTable::ImportNames(AsImportTable* other)
{
    if (!other || other == this)
        return;
    FArray<CString> names;
    other->GetNames(names);
    for (int i = 0; i < names.GetCount(); ++i)
        RegisterFullName(names[i]);
}

void AsImportTable::ClearNames()
{
    m_fullBySimple.RemoveAll();
    m_simpleByFull.RemoveAll();
}

void AsImportTable::Serialize(AscArchive& archive)
{
    asrecord::Version(archive, 0);
    if (archive.IsStoring()) {
        int count = m_fullBySimple.GetCount();
        asrecord::Int(archive, count);
        FPOSITION position = m_fullBySimple.GetStartPosition();
        while (position) {
            CString simple;
            CString full;
            m_fullBySimple.GetNextAssoc(position, simple, full);
            asrecord::Text(archive, full);
        }
        return;
    }
    std::vector<CString> names;
    ReadNames(archive, names);
    // Entered last first; of several full names with one simple name the
    // last in the record stands, as entering them in order would give.
    std::set<CString> entered;
    // With a.C, b.C in the record, b.C comes first here and takes C; a.C then finds C in `entered`
    // and goes into m_simpleByFull only.
    for (auto full = names.rbegin(); full != names.rend(); ++full) {
        const CString simple = SimpleName(*full);
        if (entered.insert(simple).second)
            m_fullBySimple[simple] = *full;
        m_simpleByFull[*full] = simple;
    }
}

// ----- AsScope

AsScope::AsScope() = default;

// The copy shares the property nodes rather than cloning them, so a change to a node shows in both
// scopes. Definitions of one name keep their order, because a multimap puts a new entry after
// those with the same key.
AsScope::AsScope(const AsScope& other)
    : AscArchiveObject(),
      m_typeId(other.m_typeId),
      m_supertypeId(other.m_supertypeId),
      m_dynamic(other.m_dynamic),
      m_intrinsic(other.m_intrinsic),
      m_className(other.m_className),
      m_superclassName(other.m_superclassName),
      m_interface(other.m_interface)
{
    for (const auto& [name, node] : other.m_properties)
        AddProperty(name, node);
    FPOSITION position = other.m_dependencies.GetStartPosition();
    while (position) {
        CString name;
        int order = 0;
        other.m_dependencies.GetNextAssoc(position, name, order);
        // An order above 0 is stored as it is and neither advances the copy's counter nor sets a
        // runtime flag, so those flags are copied separately below.
        RegisterDependency(name, order);
    }
    position = other.m_runtimeDependencies.GetStartPosition();
    while (position) {
        CString name;
        int unused = 0;
        other.m_runtimeDependencies.GetNextAssoc(position, name, unused);
        SetDependencyFlag(name, -1);
    }
    position = other.m_implementedNames.GetStartPosition();
    while (position) {
        CString name;
        int unused = 0;
        other.m_implementedNames.GetNextAssoc(position, name, unused);
        RegisterImplementedName(name);
    }
}

AsScope::~AsScope()
{
    for (auto& [name, node] : m_properties) {
        AsNode* held = node;
        node = nullptr;
        held->Release();
    }
}

void AsScope::Release()
{
    // A new scope starts at 0, so its first holder has to call AddRef; a Release without one
    // deletes the scope as well. The scope must come from new and may not be used after its last
    // Release.
    if (--m_references <= 0)
        delete this;
}

void AsScope::AddProperty(const CString& name, AsNode* node)
{
    if (!node)
        return;
    node->AddRef();
    m_properties.emplace(name, node);
}

AsNode* AsScope::LookupProperty(const CString& name) const
{
    const auto found = m_properties.find(name);
    return found != m_properties.end() ? found->second : nullptr;
}

int AsScope::GetNumProperties(const CString& name) const
{
    return static_cast<int>(m_properties.count(name));
}

AsNode* AsScope::GetPropertyAt(const CString& name, int n) const
{
    if (n < 0)
        return nullptr;
    auto [first, last] = m_properties.equal_range(name);
    for (; first != last; ++first) {
        if (n-- == 0)
            return first->second;
    }
    return nullptr;
}

void AsScope::AddDependency(const CString& name, int order)
{
    // Explicit numbers leave the counter alone: on a new scope order 0 stores 1, then order 7
    // stores 7, and the next order 0 stores 2.
    if (order <= 0) {
        if (m_dependencyCounter < INT_MAX)
            ++m_dependencyCounter;
        order = m_dependencyCounter;
    }
    m_dependencies[name] = order;
}

bool AsScope::LookupDependency(const CString& name) const
{
    int order = 0;
    return m_dependencies.Lookup(name, order);
}

int AsScope::GetDependencyOrder(const CString& name) const
{
    int order = 0;
    m_dependencies.Lookup(name, order);
    return order;
}

void AsScope::SetDependencyFlag(const CString& name, int order)
{
    if (order == -1)
        m_runtimeDependencies[name];
}

void AsScope::RegisterDependency(const CString& name, int order)
{
    // A known name keeps its order number but can still become a runtime dependency: registered
    // first with 0 and later with -1, it keeps its number and gains the flag.
    if (!LookupDependency(name))
        AddDependency(name, order);
    SetDependencyFlag(name, order);
}

bool AsScope::LookupRuntimeDependency(const CString& name) const
{
    int unused = 0;
    return m_runtimeDependencies.Lookup(name, unused);
}

void AsScope::RegisterImplementedName(const CString& name)
{
    m_implementedNames[name];
}

int AsScope::GetImplemented(int i) const
{
    if (i < 0 || i >= m_implementedIds.GetCount())
        return kAsTypeUnknown;
    return m_implementedIds[i];
}

void AsScope::Serialize(AscArchive& archive)
{
    // Type ids, implemented ids and the dependency counter are not in the record; after reading,
    // the ids have to be found again from the names.
    const int version = asrecord::Version(archive, 4);
    asrecord::Text(archive, m_className);
    asrecord::Text(archive, m_superclassName);
    asrecord::Flag(archive, m_interface);
    if (archive.IsStoring()) {
        asrecord::Flag(archive, m_dynamic);
        asrecord::Flag(archive, m_intrinsic);
        int count = static_cast<int>(m_properties.size());
        asrecord::Int(archive, count);
        for (const auto& [constName, node] : m_properties) {
            CString name = constName;
            asrecord::Text(archive, name);
            int type = node->GetType();
            asrecord::Int(archive, type);
            AsNode* child = node;
            AsNode::SerializeChild(archive, &child);
        }
        WriteKeys(archive, m_dependencies, true);
        WriteKeys(archive, m_runtimeDependencies);
        WriteKeys(archive, m_implementedNames);
        return;
    }

    // Version 0 records hold neither flag and version 1 only the dynamic one, so both start from
    // false instead of keeping an earlier value.
    m_dynamic = false;
    m_intrinsic = false;
    if (version >= 1)
        asrecord::Flag(archive, m_dynamic);
    if (version >= 2)
        asrecord::Flag(archive, m_intrinsic);
    int count = 0;
    asrecord::Int(archive, count);
    count = asrecord::Count(archive, count);
    for (int i = 0; i < count && !archive.Failed(); ++i) {
        CString name;
        int type = 0;
        asrecord::Text(archive, name);
        // The type is not used here, but the writer puts it between name and node, so it must be
        // read to reach the node.
        asrecord::Int(archive, type);
        AsNode* node = nullptr;
        AsNode::SerializeChild(archive, &node);
        if (node) {
            AddProperty(name, node);
            // AddProperty has taken the scope's own reference, so the one that came with the read
            // node is given back; otherwise the node would outlive its scopes.
            node->Release();
        }
    }

    // Dependencies: order numbers as the record gives them (from version
    // 3; before, each takes the next number in record order).
    std::vector<std::pair<CString, int>> dependencies;
    asrecord::Int(archive, count);
    count = asrecord::Count(archive, count);
    for (int i = 0; i < count && !archive.Failed(); ++i) {
        CString name;
        int order = 0;
        asrecord::Text(archive, name);
        if (version >= 3)
            asrecord::Int(archive, order);
        if (archive.Failed())
            break;
        // Numbers are given out here, in record order, and not in the reversed loop below: for a
        // version 2 record of A, B read into a new scope, A gets 1 and B gets 2, though B is
        // entered first.
        if (order <= 0) {
            if (m_dependencyCounter < INT_MAX)
                ++m_dependencyCounter;
            order = m_dependencyCounter;
        }
        dependencies.emplace_back(name, order);
    }
    // A name given twice keeps its last order number.
    std::map<CString, int> finalOrder;
    for (const auto& [name, order] : dependencies)
        finalOrder[name] = order;
    // For A 1, B 2, A 3 the reversed walk enters A with 3, then B with 2, and skips the first A.
    std::set<CString> entered;
    for (auto entry = dependencies.rbegin(); entry != dependencies.rend(); ++entry) {
        if (entered.insert(entry->first).second)
            m_dependencies[entry->first] = finalOrder[entry->first];
    }

    if (version >= 4)
        ReadSet(archive, m_runtimeDependencies);
    ReadSet(archive, m_implementedNames);
}

// ----- AsClassScopeMap

AsClassScopeMap::~AsClassScopeMap()
{
    FPOSITION position = m_scopes.GetStartPosition();
    while (position) {
        int id = 0;
        AsScope* scope = nullptr;
        m_scopes.GetNextAssoc(position, id, scope);
        scope->Release();
    }
    m_scopes.RemoveAll();
}

void AsClassScopeMap::InsertClassScope(int id, AsScope* scope)
{
    if (!scope)
        return;
    if (m_scopes.GetCount() == 0)
        m_name = scope->GetClassName();
    // Storing the same scope again must not add a reference, because the map gives back one per
    // entry. Otherwise the old scope is released last, once the map points to the new one.
    AsScope* old = nullptr;
    if (m_scopes.Lookup(id, old) && old == scope)
        return;
    scope->AddRef();
    m_scopes[id] = scope;
    if (old)
        old->Release();
}

AsScope* AsClassScopeMap::LookupClassScope(int id) const
{
    AsScope* scope = nullptr;
    m_scopes.Lookup(id, scope);
    return scope;
}

void AsClassScopeMap::ImportClassScopeMap(AsTypeTable* types, AsClassScopeMap* other)
{
    if (!types || !other || other == this)
        return;
    std::vector<AsScope*> scopes;
    FPOSITION position = other->m_scopes.GetStartPosition();
    while (position) {
        int id = 0;
        AsScope* scope = nullptr;
        other->m_scopes.GetNextAssoc(position, id, scope);
        scopes.push_back(scope);
    }
    for (AsScope* scope : scopes) {
        // `types` must already know the class names: unknown names all give id 1, where just one
        // scope fits.
        const int id = types->LookupType(scope->GetClassName());
        // The copy starts with count 0 and gets its one reference from the map. Only the key is an
        // id of `types`; the type ids copied inside the scope are still those of the other table.
        if (!LookupClassScope(id))
            InsertClassScope(id, new AsScope(*scope));
    }
}

void AsClassScopeMap::Serialize(AscArchive& archive, int id)
{
    asrecord::Version(archive, 0);
    if (archive.IsStoring()) {
        AsScope* scope = LookupClassScope(id);
        unsigned char present = scope ? 1 : 0;
        asrecord::Byte(archive, present);
        if (scope)
            scope->Serialize(archive);
        return;
    }
    unsigned char present = 0;
    asrecord::Byte(archive, present);
    if (!present || archive.Failed())
        return;
    // The local reference keeps the scope alive until the map has its own; after the Release below
    // the map is the only holder.
    auto* scope = new AsScope;
    scope->AddRef();
    scope->Serialize(archive);
    InsertClassScope(id, scope);
    scope->Release();
}

// ----- AsScopeStack

AsScopeStack::~AsScopeStack()
{
    while (!m_scopes.empty())
        Pop();
}

void AsScopeStack::Push(AsScope* scope)
{
    if (!scope)
        return;
    scope->AddRef();
    m_scopes.push_back(scope);
}

void AsScopeStack::Pop()
{
    if (m_scopes.empty())
        return;
    // The scope leaves the stack before it is released, so Back cannot return one that the release
    // has deleted.
    AsScope* scope = m_scopes.back();
    m_scopes.pop_back();
    scope->Release();
}

AsScope* AsScopeStack::operator[](int i) const
{
    if (i < 0 || i >= GetLength())
        return nullptr;
    return m_scopes[static_cast<size_t>(i)];
}

// ----- AsSymbolTable

AsSymbolTable::AsSymbolTable()
    : m_global(new AsScope), m_types(std::make_unique<AsTypeTable>()), m_classScopes(std::make_unique<AsClassScopeMap>())
{
    m_global->AddRef();
}

AsSymbolTable::~AsSymbolTable()
{
    // Members are destroyed after the destructor body, so without this reset the class scopes
    // would still be held when the global scope is released.
    m_classScopes.reset();
    m_global->Release();
}

void AsSymbolTable::Serialize(AscArchive& archive, int id)
{
    // Types come first because their Serialize sets this local `id` when reading: called with 0 on
    // a record of type 14, the scope goes in under 14. The caller's own variable is not changed.
    m_types->Serialize(archive, id);
    m_classScopes->Serialize(archive, id);
}

void AsSymbolTable::ImportSymbolTable(AsSymbolTable* other)
{
    if (!other || other == this)
        return;
    m_types->ImportTypes(other->m_types.get());
    m_classScopes->ImportClassScopeMap(m_types.get(), other->m_classScopes.get());
}
