// Symbol tables: type ids and names, imported names, scopes with their
// properties and dependencies, class scopes, the records of every version,
// dynamic inheritance, and the merge of a stored class into a compile.
#include <gtest/gtest.h>

#include "AscTestSupport.h"

#include <string>
#include <vector>

#include "ASCompilerShared/AsDeclNodes.h"
#include "ASCompilerShared/AsExprNodes.h"
#include "ASCompilerShared/AsSymbols.h"

namespace {

using asctest::Held;
using asctest::Hex;
using asctest::RecordBytes;

// The length is passed explicitly because records contain zero bytes; building the string from the
// pointer alone would cut it at the first one. The cast only gets at the output buffer, which is
// read and not changed.
std::string Bytes(const AscArchive& archive)
{
    auto& out = const_cast<AscArchive&>(archive).Output();
    return std::string(reinterpret_cast<const char*>(out.GetBuffer()), static_cast<size_t>(out.GetLength()));
}

// A load archive over the bytes.
struct Loading {
    // The archive starts in load mode at the first byte. After one table or scope has been read,
    // Remaining() tells how much of the record the reader left, and Failed() whether it refused
    // it.
    explicit Loading(const std::string& bytes) : archive(AscArchive::load)
    {
        archive.Input().Assign(bytes.data(), static_cast<int>(bytes.size()));
    }
    AscArchive archive;
};

// The scope is not const because Serialize both loads and stores, the direction being set by the
// archive. With a storing archive it appends the scope's record, whose first byte is the version.
std::string WriteScope(AsScope& scope)
{
    AscArchive out(AscArchive::store);
    scope.Serialize(out);
    return Bytes(out);
}

// The keys come in the map's own order and not sorted, so the result is compared only where a
// single key is expected. An empty map has a null start position and gives an empty vector.
std::vector<std::string> Keys(const FMap<CString, const CString&, int, int>& map)
{
    std::vector<std::string> keys;
    FPOSITION position = map.GetStartPosition();
    while (position) {
        CString key;
        int value = 0;
        map.GetNextAssoc(position, key, value);
        keys.push_back(key.ToUtf8());
    }
    return keys;
}

TEST(SymbolTables, TypeIdsAndNames)
{
    AsTypeTable types;
    // Object has a fixed id, 9. A name that is not in the table, or that differs in case, answers
    // 1 instead of failing, so callers have to treat 1 as not found.
    EXPECT_EQ(types.LookupType(CString(u"Object")), 9);
    EXPECT_EQ(types.LookupType(CString(u"object")), 1) << "names compare with their case";
    EXPECT_EQ(types.LookupType(CString(u"Nothing")), 1);
    EXPECT_EQ(types.GetTypeName(kAsTypeFunctionArguments), CString(u"FunctionArguments"));
    // Not every low id has a name. For 2 and 4 the answer is an empty string.
    EXPECT_TRUE(types.GetTypeName(2).IsEmpty());
    EXPECT_TRUE(types.GetTypeName(4).IsEmpty());
    // New names get ids from 12 upwards. Registering is repeatable: a.B gets 12 again the second
    // time, and Number keeps its built-in 5 without using up a new id.
    EXPECT_EQ(types.RegisterType(CString(u"a.B")), 12);
    EXPECT_EQ(types.RegisterType(CString(u"c.D")), 13);
    EXPECT_EQ(types.RegisterType(CString(u"a.B")), 12);
    EXPECT_EQ(types.RegisterType(CString(u"Number")), 5);

    // A stored id keeps the next ones above it.
    AscArchive out(AscArchive::store);
    int id = 12;
    types.Serialize(out, id);
    // A version byte 00, a present byte 01, the id 12 as four little-endian bytes, the length 4,
    // then the characters of "a.B" in two bytes each. The length counts the closing zero, hence 4
    // for three characters.
    EXPECT_EQ(Hex(Bytes(out)), "00 01 0C 00 00 00 04 00 00 00 61 00 2E 00 42 00 00 00");
    // The same layout built by hand, with an id far above the next free one. After reading it the
    // table must continue at 41; continuing at 12 would be fine at first but would run into the
    // stored 40 later.
    const std::string forty = RecordBytes().Byte(0).Byte(1).Int(40).Text(u"x.Y").bytes;
    Loading in(forty);
    AsTypeTable fresh;
    int read = 0;
    fresh.Serialize(in.archive, read);
    EXPECT_EQ(read, 40);
    EXPECT_EQ(fresh.LookupType(CString(u"x.Y")), 40);
    EXPECT_EQ(fresh.RegisterType(CString(u"z.Z")), 41);
    // No name under the id: the record ends after the present byte.
    Loading absent(RecordBytes().Byte(0).Byte(0).bytes);
    // With the present byte 0 no id follows, and the caller's variable keeps the 7 it came in
    // with. Whoever loads a type has to give the variable a sensible value beforehand.
    int unchanged = 7;
    fresh.Serialize(absent.archive, unchanged);
    EXPECT_EQ(unchanged, 7);
    EXPECT_EQ(absent.archive.Input().Remaining(), 0);
    AscArchive none(AscArchive::store);
    // The storing side of the same case: 99 has no name, so just the version and a present byte of
    // 0 are written.
    int missing = 99;
    fresh.Serialize(none, missing);
    EXPECT_EQ(Hex(Bytes(none)), "00 00");

    // Importing renumbers: a.B (12 there) meets c.D (12 here).
    AsTypeTable stored;
    stored.RegisterType(CString(u"a.B"));
    AsTypeTable compiling;
    compiling.RegisterType(CString(u"c.D"));
    compiling.ImportTypes(&stored);
    EXPECT_EQ(compiling.LookupType(CString(u"a.B")), 13);
    EXPECT_EQ(compiling.LookupType(CString(u"c.D")), 12);
    EXPECT_EQ(compiling.LookupType(CString(u"Object")), 9);
}

TEST(SymbolTables, ImportedNames)
{
    AsImportTable imports;
    // Both names end in C. The simple name leads to the one inserted last, x.C, while the lookup
    // by full name still knows both.
    imports.InsertFullName(CString(u"a.b.C"));
    imports.InsertFullName(CString(u"x.C"));
    CString full;
    ASSERT_TRUE(imports.LookupSimpleName(CString(u"C"), full));
    EXPECT_EQ(full, CString(u"x.C"));
    EXPECT_TRUE(imports.LookupFullName(CString(u"a.b.C")));
    EXPECT_TRUE(imports.LookupFullName(CString(u"x.C")));
    FArray<CString> names;
    imports.GetNames(names);
    EXPECT_EQ(names.GetCount(), 2);
    // A name without a package is its own simple name.
    EXPECT_EQ(AsImportTable::SimpleName(CString(u"Q")), CString(u"Q"));
    // RegisterFullName reports whether the name was new: false for x.C, which is already there,
    // and true for Q.
    EXPECT_FALSE(imports.RegisterFullName(CString(u"x.C")));
    EXPECT_TRUE(imports.RegisterFullName(CString(u"Q")));

    // The record follows the simple names, and C leads to a single full name. The older a.b.C is
    // therefore lost on the way through a record, though not in the table it was written from.
    AscArchive out(AscArchive::store);
    imports.Serialize(out);
    Loading in(Bytes(out));
    AsImportTable back;
    back.Serialize(in.archive);
    EXPECT_FALSE(back.LookupFullName(CString(u"a.b.C"))) << "only the last full name of C is written";
    EXPECT_TRUE(back.LookupFullName(CString(u"x.C")));
    EXPECT_TRUE(back.LookupFullName(CString(u"Q")));

    // Many names: the record reads back into the same order.
    AsImportTable many;
    // The last parts N0 to N59 are all different, so no entry replaces another; the packages
    // repeat in a cycle of seven, for instance p3.N59 since 59 % 7 is 3. Sixty names are enough to
    // make the map's order matter, and the second record is equal only if reading restores that
    // order.
    for (int i = 0; i < 60; ++i) {
        CString name;
        name.Format(u"p%d.N%d", i % 7, i);
        many.InsertFullName(name);
    }
    AscArchive first(AscArchive::store);
    many.Serialize(first);
    Loading again(Bytes(first));
    AsImportTable copy;
    copy.Serialize(again.archive);
    AscArchive second(AscArchive::store);
    copy.Serialize(second);
    EXPECT_EQ(Bytes(second), Bytes(first));

    AsImportTable merged;
    // The merge copies from the table in memory and not from its record, so a.b.C comes along with
    // x.C and Q, which makes three.
    merged.ImportNames(&imports);
    FArray<CString> mergedNames;
    merged.GetNames(mergedNames);
    EXPECT_EQ(mergedNames.GetCount(), 3);
    merged.ClearNames();
    EXPECT_FALSE(merged.LookupFullName(CString(u"Q")));
}

TEST(SymbolTables, ScopePropertiesAndDependencies)
{
    Held<AsScope> scope(new AsScope);
    auto* first = new AsString(CString(u"first"));
    auto* second = new AsString(CString(u"second"));
    // Adding under a name that is already used does not replace the first property. Both stay in
    // the order they were added: the plain lookup returns the first and GetPropertyAt reaches the
    // second. A null property can be added without harm and is looked up as null.
    scope->AddProperty(CString(u"f"), first);
    scope->AddProperty(CString(u"f"), second);
    scope->AddProperty(CString(u"a"), new AsString(CString(u"a")));
    scope->AddProperty(CString(u"none"), nullptr);
    EXPECT_EQ(scope->GetNumProperties(CString(u"f")), 2);
    EXPECT_EQ(scope->LookupProperty(CString(u"f")), first);
    EXPECT_EQ(scope->GetPropertyAt(CString(u"f"), 1), second);
    // Positions outside 0 to 1 answer null, so a caller can step through the properties of one
    // name until null comes back.
    EXPECT_EQ(scope->GetPropertyAt(CString(u"f"), 2), nullptr);
    EXPECT_EQ(scope->GetPropertyAt(CString(u"f"), -1), nullptr);
    EXPECT_EQ(scope->LookupProperty(CString(u"none")), nullptr);
    // The scope is the sole holder, and the lookups above did not add references. A property
    // returned by a lookup must not be released by the caller.
    EXPECT_EQ(first->GetReferenceCount(), 1);
    EXPECT_EQ(scope->GetProperties().begin()->first, CString(u"a")) << "in name order";

    // The second argument of -1 marks a runtime dependency; 0 does not. The order number comes
    // from a counter that starts at 1. Registering a.B again with 0 changes neither its order nor
    // its runtime mark, so the counter stays at 2 after three calls.
    scope->RegisterDependency(CString(u"a.B"), -1);
    scope->RegisterDependency(CString(u"c.D"), 0);
    scope->RegisterDependency(CString(u"a.B"), 0);
    EXPECT_EQ(scope->GetDependencyOrder(CString(u"a.B")), 1);
    EXPECT_EQ(scope->GetDependencyOrder(CString(u"c.D")), 2);
    EXPECT_TRUE(scope->LookupRuntimeDependency(CString(u"a.B")));
    EXPECT_FALSE(scope->LookupRuntimeDependency(CString(u"c.D")));
    EXPECT_EQ(scope->GetDependencyCounter(), 2);
    // AddDependency stores the given order as it is and leaves the counter alone. The next
    // registered name would therefore still continue after 2 and not after 7.
    scope->AddDependency(CString(u"e.F"), 7);
    EXPECT_EQ(scope->GetDependencyOrder(CString(u"e.F")), 7);
    EXPECT_EQ(scope->GetDependencyCounter(), 2);
    // Setting the flag to 3 does not turn c.D into a runtime dependency.
    scope->SetDependencyFlag(CString(u"c.D"), 3);
    EXPECT_FALSE(scope->LookupRuntimeDependency(CString(u"c.D")));

    // A copy: ids, names, flags, properties (held), dependencies with
    // their orders; count and counter from 0, no implemented ids.
    scope->SetClassName(CString(u"x.Y"));
    scope->SetTypeId(12);
    scope->SetDynamic(true);
    scope->RegisterImplementedName(CString(u"x.I"));
    // Properties are shared and not cloned: the count of "first" goes from 1 to 2, so changing the
    // node through one scope shows in the other. The names of implemented interfaces are copied
    // but their ids are not; they have to be loaded again from a type table. Asking for an id that
    // isn't there answers kAsTypeUnknown.
    Held<AsScope> copy(new AsScope(*scope.get()));
    EXPECT_EQ(copy->GetReferenceCount(), 1);
    EXPECT_EQ(copy->GetClassName(), CString(u"x.Y"));
    EXPECT_EQ(copy->GetTypeId(), 12);
    EXPECT_TRUE(copy->IsDynamic());
    EXPECT_EQ(copy->GetNumProperties(CString(u"f")), 2);
    EXPECT_EQ(first->GetReferenceCount(), 2);
    EXPECT_EQ(copy->GetDependencyOrder(CString(u"e.F")), 7);
    EXPECT_TRUE(copy->LookupRuntimeDependency(CString(u"a.B")));
    EXPECT_EQ(Keys(copy->GetImplementedNames()), std::vector<std::string>{"x.I"});
    EXPECT_EQ(copy->GetNumImplemented(), 0);
    EXPECT_EQ(copy->GetImplemented(0), kAsTypeUnknown);
}

TEST(SymbolTables, ScopeRecordsOfEveryVersion)
{
    // Version 4, written and read back byte for byte, with dependencies
    // enough to share hash chains.
    Held<AsScope> scope(new AsScope);
    scope->SetClassName(CString(u"a.B"));
    scope->SetSuperclassName(CString(u"a.A"));
    scope->SetIntrinsic(true);
    scope->AddProperty(CString(u"x"), new AsLocalVar(new AsString(CString(u"x")), nullptr, nullptr, nullptr));
    // Every third name, starting with d.N0, is registered as a runtime dependency. The last one,
    // d.N39, gets order 40 because the counter starts at 1, and is a runtime dependency since 39
    // is divisible by 3; both are checked after reading.
    for (int i = 0; i < 40; ++i) {
        CString name;
        name.Format(u"d.N%d", i);
        scope->RegisterDependency(name, i % 3 == 0 ? -1 : 0);
        scope->RegisterImplementedName(name);
    }
    const std::string bytes = WriteScope(*scope.get());
    EXPECT_EQ(bytes[0], 4);
    Loading in(bytes);
    Held<AsScope> back(new AsScope);
    back->Serialize(in.archive);
    EXPECT_FALSE(in.archive.Failed());
    // The bytes are equal only if the maps give their entries in the same order after loading as
    // before, not merely the same entries.
    EXPECT_EQ(WriteScope(*back.get()), bytes);
    EXPECT_TRUE(back->IsIntrinsic());
    EXPECT_FALSE(back->IsDynamic());
    EXPECT_EQ(back->GetDependencyOrder(CString(u"d.N39")), 40);
    EXPECT_TRUE(back->LookupRuntimeDependency(CString(u"d.N39")));
    EXPECT_EQ(back->LookupProperty(CString(u"x"))->GetType(), kAsNodeLocalVar);

    // Version 3: stored orders, no runtime dependencies.
    Loading three(RecordBytes()
                      .Byte(3).Text(u"a.B").Text(u"").Int(0).Int(1).Int(1).Int(0)
                      .Int(2).Text(u"p.Q").Int(5).Text(u"r.S").Int(9)
                      .Int(0)
                      .bytes);
    Held<AsScope> v3(new AsScope);
    v3->Serialize(three.archive);
    EXPECT_EQ(three.archive.Input().Remaining(), 0);
    EXPECT_EQ(v3->GetDependencyOrder(CString(u"p.Q")), 5);
    EXPECT_EQ(v3->GetDependencyOrder(CString(u"r.S")), 9);
    EXPECT_TRUE(v3->GetRuntimeDependencies().IsEmpty());
    EXPECT_TRUE(v3->IsDynamic());
    EXPECT_TRUE(v3->IsIntrinsic());

    // Version 2: orders 1, 2, 3 in record order.
    Loading two(RecordBytes()
                    .Byte(2).Text(u"a.B").Text(u"").Int(0).Int(0).Int(0).Int(0)
                    .Int(3).Text(u"k.C").Text(u"k.A").Text(u"k.B")
                    .Int(1).Text(u"k.I")
                    .bytes);
    Held<AsScope> v2(new AsScope);
    v2->Serialize(two.archive);
    EXPECT_EQ(two.archive.Input().Remaining(), 0);
    EXPECT_EQ(v2->GetDependencyOrder(CString(u"k.C")), 1);
    EXPECT_EQ(v2->GetDependencyOrder(CString(u"k.A")), 2);
    EXPECT_EQ(v2->GetDependencyOrder(CString(u"k.B")), 3);
    EXPECT_EQ(Keys(v2->GetImplementedNames()), std::vector<std::string>{"k.I"});

    // Version 0: neither dynamic nor intrinsic.
    Loading zero(RecordBytes().Byte(0).Text(u"a.I").Text(u"").Int(1).Int(0).Int(0).Int(0).bytes);
    Held<AsScope> v0(new AsScope);
    // Set before reading on purpose. The record has no dynamic flag, so the reader has to clear
    // the old value itself; otherwise a reused scope would stay dynamic.
    v0->SetDynamic(true);
    v0->Serialize(zero.archive);
    EXPECT_EQ(zero.archive.Input().Remaining(), 0);
    EXPECT_TRUE(v0->IsInterface());
    EXPECT_FALSE(v0->IsDynamic());
    EXPECT_FALSE(v0->IsIntrinsic());

    // A count beyond the bytes left refuses the record.
    Loading damaged(RecordBytes().Byte(4).Text(u"").Text(u"").Int(0).Int(0).Int(0).Int(500000).bytes);
    Held<AsScope> refused(new AsScope);
    refused->Serialize(damaged.archive);
    EXPECT_TRUE(damaged.archive.Failed());
}

// Checks which classes become dynamic because a class above them is. The rows hold a direct case,
// one over two levels, the MovieClip and Object exceptions, an interface and a pair of classes
// that name each other as superclass.
TEST(SymbolTables, DynamicInheritanceAlongTheSuperclassChain)
{
    AsTypeTable types;
    AsClassScopeMap classes;
    // name, superclass, dynamic, interface
    const struct {
        const char16_t* name;
        const char16_t* super;
        bool dynamic;
        bool isInterface;
    } rows[] = {
        {u"k.A", u"", true, false},          {u"k.B", u"k.A", false, false}, {u"k.C", u"k.B", false, false},
        {u"MovieClip", u"", true, false},     {u"k.Clip", u"MovieClip", false, false},
        {u"Object", u"", true, false},        {u"k.Plain", u"Object", false, false},
        {u"k.I", u"k.A", false, true},        {u"k.X", u"k.Y", false, false}, {u"k.Y", u"k.X", false, false},
        {u"k.OverObject", u"k.Plain", false, false},
    };
    std::vector<AsScope*> scopes;
    for (const auto& row : rows) {
        auto* scope = new AsScope;
        scope->SetClassName(CString(row.name));
        scope->SetSuperclassName(CString(row.super));
        scope->SetDynamic(row.dynamic);
        scope->SetInterface(row.isInterface);
        // The class map takes over the new scope, so the test does not release it. The vector
        // beside it holds plain pointers for the two passes below and is valid as long as the map
        // lives. Object is registered already and simply gets its existing id back.
        classes.InsertClassScope(types.RegisterType(CString(row.name)), scope);
        scopes.push_back(scope);
    }
    EXPECT_EQ(classes.GetName(), CString(u"k.A")) << "the first scope names the map";
    // Every scope's ids first, then the inheritance (as a type check does).
    for (AsScope* scope : scopes)
        scope->LoadTypeIDs(&types, nullptr, nullptr);
    // Without a class map the first pass can only fill in ids; the second gets the map and can
    // follow the chain. Keeping the passes apart means that k.X, listed before its superclass k.Y,
    // finds k.Y already prepared.
    for (AsScope* scope : scopes)
        scope->LoadTypeIDs(&types, &classes, nullptr);
    // Goes from name to id to scope and uses the scope without a check, so it may only be called
    // with names from the table above.
    auto dynamic = [&](const char16_t* name) {
        return classes.LookupClassScope(types.LookupType(CString(name)))->IsDynamic();
    };
    EXPECT_TRUE(dynamic(u"k.B"));
    EXPECT_TRUE(dynamic(u"k.C")) << "through several levels";
    EXPECT_FALSE(dynamic(u"k.Clip")) << "a dynamic MovieClip does not count";
    EXPECT_FALSE(dynamic(u"k.Plain")) << "nor a dynamic Object";
    // k.OverObject reaches the dynamic Object by way of k.Plain, so the exception also holds when
    // Object is not the direct superclass.
    EXPECT_FALSE(dynamic(u"k.OverObject"));
    EXPECT_FALSE(dynamic(u"k.I")) << "an interface never";
    // k.X and k.Y are each other's superclass and neither is dynamic. A walk that went on until it
    // found a class without a superclass would not return here.
    EXPECT_FALSE(dynamic(u"k.X")) << "a chain back to itself ends";
    EXPECT_EQ(classes.LookupClassScope(types.LookupType(CString(u"k.C")))->GetSupertypeId(),
              types.LookupType(CString(u"k.B")));
    // A null scope can be inserted; looking it up gives the same null as an id that was never
    // used.
    classes.InsertClassScope(40, nullptr);
    EXPECT_EQ(classes.LookupClassScope(40), nullptr);
}

// Follows a class through its whole way: ids are turned into names, the table is written and read,
// imported into another compile with different ids, and the names are turned back into ids there.
// Type ids mean something only within one type table, so the names are what connects the two.
TEST(SymbolTables, AStoredClassMergesIntoACompile)
{
    // The class a.B as its compile leaves it: ids in its own table.
    AsSymbolTable own;
    AsTypeTable* ownTypes = own.GetTypeTable();
    const int id = ownTypes->RegisterType(CString(u"a.B"));
    const int face = ownTypes->RegisterType(CString(u"a.I"));
    auto* scope = new AsScope;
    scope->SetTypeId(id);
    // Three references are set up for the later checks: a built-in superclass, a member whose type
    // is the class itself, and a runtime dependency on a.I. The first keeps its id in every table,
    // the second has to be renumbered.
    scope->SetSupertypeId(kAsTypeObject);
    auto* member = new AsLocalVar(new AsString(CString(u"next")), nullptr, nullptr, nullptr);
    member->SetTypeId(id);
    scope->AddProperty(CString(u"next"), member);
    scope->RegisterDependency(CString(u"a.I"), -1);
    own.GetClassScopeMap()->InsertClassScope(id, scope);
    // This has to happen before writing. It fills in the names that belong to the ids, for the
    // class, its superclass and the member's type; without them the other compile would have
    // nothing to look the types up by.
    scope->StoreTypeNamesAS(ownTypes);
    EXPECT_EQ(scope->GetClassName(), CString(u"a.B"));
    EXPECT_EQ(scope->GetSuperclassName(), CString(u"Object"));
    EXPECT_EQ(member->GetTypeName(), CString(u"a.B"));
    (void)face;

    AscArchive out(AscArchive::store);
    // When storing, the id selects the class to write. When loading, the test passes 0, and the
    // class still arrives under its stored id 12.
    own.Serialize(out, id);
    Loading in(Bytes(out));
    AsSymbolTable stored;
    stored.Serialize(in.archive, 0);
    EXPECT_FALSE(in.archive.Failed());
    EXPECT_EQ(in.archive.Input().Remaining(), 0);
    EXPECT_EQ(stored.GetTypeTable()->LookupType(CString(u"a.B")), id);
    ASSERT_NE(stored.GetClassScopeMap()->LookupClassScope(id), nullptr);

    // The compile already holds c.D under that id.
    AsSymbolTable compiling;
    // Takes 12, the id a.B has in the stored table, so the import is forced to renumber. a.B
    // becomes 13.
    compiling.GetTypeTable()->RegisterType(CString(u"c.D"));
    compiling.ImportSymbolTable(&stored);
    const int newId = compiling.GetTypeTable()->LookupType(CString(u"a.B"));
    EXPECT_EQ(newId, 13);
    AsScope* merged = compiling.GetClassScopeMap()->LookupClassScope(newId);
    ASSERT_NE(merged, nullptr);
    // The stored table still exists at this point, so a count of 1 shows that the scope is not
    // held by both tables.
    EXPECT_EQ(merged->GetReferenceCount(), 1);
    // Resolves the stored names against the compile's own table. The class and its member both
    // move from 12 to 13, while the superclass keeps the built-in id of Object.
    merged->LoadTypeIDs(compiling.GetTypeTable(), compiling.GetClassScopeMap(), nullptr);
    EXPECT_EQ(merged->GetTypeId(), 13);
    EXPECT_EQ(merged->GetSupertypeId(), kAsTypeObject);
    EXPECT_EQ(merged->LookupProperty(CString(u"next"))->GetTypeId(), 13);
    EXPECT_TRUE(merged->LookupRuntimeDependency(CString(u"a.I")));
    // Importing again keeps the scope that is there.
    compiling.ImportSymbolTable(&stored);
    EXPECT_EQ(compiling.GetClassScopeMap()->LookupClassScope(newId), merged);

    // Implemented interfaces travel as names.
    AsTypeTable types;
    // The interface has to be registered before LoadTypeIDs runs, because the scope knows it only
    // by name and the id is found in this table.
    const int iface = types.RegisterType(CString(u"a.I"));
    Held<AsScope> implementing(new AsScope);
    implementing->RegisterImplementedName(CString(u"a.I"));
    implementing->LoadTypeIDs(&types, nullptr, nullptr);
    ASSERT_EQ(implementing->GetNumImplemented(), 1);
    EXPECT_EQ(implementing->GetImplemented(0), iface);
}

TEST(SymbolTables, ScopeStack)
{
    AsScopeStack stack;
    EXPECT_TRUE(stack.Empty());
    EXPECT_EQ(stack.Back(), nullptr);
    // Popping an empty stack and pushing null both do nothing, so the length is still 0. As a null
    // scope is never stored, a null from Back() can only mean that the stack is empty.
    stack.Pop();
    stack.Push(nullptr);
    EXPECT_EQ(stack.GetLength(), 0);
    Held<AsScope> outer(new AsScope);
    Held<AsScope> inner(new AsScope);
    stack.Push(outer.get());
    stack.Push(inner.get());
    EXPECT_EQ(stack.Back(), inner.get());
    // Index 0 is the bottom, the scope pushed first. An index past the top, 2 with two scopes on
    // the stack, answers null.
    EXPECT_EQ(stack[0], outer.get());
    EXPECT_EQ(stack[2], nullptr);
    // Pushing adds a reference and popping drops it, so the stack keeps a scope alive while it is
    // on it. The other reference here belongs to the Held, which is why the scope outlives the
    // Pop.
    EXPECT_EQ(inner->GetReferenceCount(), 2);
    stack.Pop();
    EXPECT_EQ(inner->GetReferenceCount(), 1);
    EXPECT_EQ(stack.GetLength(), 1);
}

} // namespace
