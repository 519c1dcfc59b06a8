// Reads the input as the records of class object files: a syntax tree, a
// scope, a symbol table, an import table or a class scope map, as byte 0
// chooses (byte 1 gives the type id of the symbol table and class scope
// records). What reads back whole is written, read and written again, and
// the two writes must be the same bytes; then the tree's walks, type
// checks and movie-clip views run over it before it is released.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <unordered_set>
#include <vector>

#include "ASCompilerShared/AsDeclNodes.h"
#include "ASCompilerShared/AsExprNodes.h"
#include "ASCompilerShared/AsNode.h"
#include "ASCompilerShared/AsStatementNodes.h"
#include "ASCompilerShared/AsSymbols.h"
#include "ASCompilerShared/AscArchive.h"
#include "testing/FuzzTarget.h"

namespace as2recordfuzz {

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

std::string Written(AscArchive& archive)
{
    const AscMemOutputStream& out = archive.Output();
    return std::string(reinterpret_cast<const char*>(out.GetBuffer()), static_cast<size_t>(out.GetLength()));
}

// One kind of record: read from an archive, or written to one.
struct Record {
    virtual ~Record() = default;
    virtual void Serialize(AscArchive& archive) = 0;
};

struct TreeRecord : Record {
    ~TreeRecord() override
    {
        if (node)
            node->Release();
    }
    void Serialize(AscArchive& archive) override { AsNode::SerializeChild(archive, &node); }
    AsNode* node = nullptr;
};

struct ScopeRecord : Record {
    ScopeRecord() : scope(new AsScope) { scope->AddRef(); }
    ~ScopeRecord() override { scope->Release(); }
    void Serialize(AscArchive& archive) override { scope->Serialize(archive); }
    AsScope* scope;
};

struct SymbolRecord : Record {
    explicit SymbolRecord(int id) : id(id) {}
    void Serialize(AscArchive& archive) override { table.Serialize(archive, id); }
    int id;
    AsSymbolTable table;
};

struct ImportRecord : Record {
    void Serialize(AscArchive& archive) override { imports.Serialize(archive); }
    AsImportTable imports;
};

struct ClassScopeRecord : Record {
    explicit ClassScopeRecord(int id) : id(id) {}
    void Serialize(AscArchive& archive) override { scopes.Serialize(archive, id); }
    int id;
    AsClassScopeMap scopes;
};

Record* Make(int kind, int id)
{
    switch (kind) {
    case 0: return new TreeRecord;
    case 1: return new ScopeRecord;
    case 2: return new SymbolRecord(id);
    case 3: return new ImportRecord;
    default: return new ClassScopeRecord(id);
    }
}

// Reads a record; null when it was refused.
Record* Read(int kind, int id, const std::string& bytes)
{
    Record* record = Make(kind, id);
    AscArchive in(AscArchive::load);
    in.Input().Assign(bytes.data(), static_cast<int>(bytes.size()));
    record->Serialize(in);
    if (in.Failed()) {
        delete record;
        return nullptr;
    }
    return record;
}

// Writes a record; false when it could not be written whole.
bool Write(Record& record, std::string& bytes)
{
    AscArchive out(AscArchive::store);
    record.Serialize(out);
    bytes = Written(out);
    return !out.Failed();
}

// Every node of a tree once, without recursion.
std::vector<AsNode*> Nodes(AsNode* root)
{
    std::vector<AsNode*> nodes;
    std::vector<AsNode*> stack{root};
    std::unordered_set<AsNode*> seen;
    while (!stack.empty()) {
        AsNode* node = stack.back();
        stack.pop_back();
        if (!node || !seen.insert(node).second)
            continue;
        nodes.push_back(node);
        for (int i = 0; i < node->GetNumChild(); ++i)
            stack.push_back(node->GetChild(i));
        if (AsNode* definition = node->GetDefinition())
            stack.push_back(definition);
    }
    return nodes;
}

void Exercise(AsNode* root)
{
    AsTypeTable types;
    types.RegisterType(CString(u"a.B"));
    AsImportTable imports;
    imports.InsertFullName(CString(u"a.B"));
    AsClassScopeMap classes;
    root->LoadTypeIDs(&types, &classes, &imports);
    for (AsNode* node : Nodes(root)) {
        node->Typecheck();
        Check(node->GetPassFlags() == 0);
        node->GetStatementType();
        if (AsList* list = node->GetParameterList()) {
            list->AddRef();
            list->Release();
        }
        if (auto* sw = dynamic_cast<AsSwitch*>(node)) {
            sw->ResetCases();
            while (AsCase* label = sw->GetNextCase()) {
                label->ResetStatements();
                while (AsNode* statement = label->GetNextStatement())
                    statement->Release();
                label->Release();
            }
            if (AsCase* label = sw->GetDefaultCase())
                label->Release();
        }
        if (auto* function = dynamic_cast<AsFunction*>(node)) {
            if (AsScope* scope = function->GetScope())
                scope->LoadTypeIDs(&types, &classes, &imports);
        }
    }
    root->StoreTypeNamesAS(&types);
    root->FreeDefinitions();
}

} // namespace as2recordfuzz

KESTO_FUZZ_TARGET(fuzz_as2_records)(const uint8_t* data, size_t size)
{
    using namespace as2recordfuzz;
    if (size < 2 || size > (1u << 20))
        return 0;
    const int kind = data[0] % 5;
    const int id = data[1];
    const std::string input(reinterpret_cast<const char*>(data + 2), size - 2);
    Record* first = Read(kind, id, input);
    if (!first)
        return 0;
    std::string written;
    if (Write(*first, written)) {
        // What reads back writes back the same bytes.
        Record* second = Read(kind, id, written);
        Check(second != nullptr);
        std::string again;
        Check(Write(*second, again));
        Check(again == written);
        delete second;
    }
    if (auto* tree = dynamic_cast<TreeRecord*>(first); tree && tree->node)
        Exercise(tree->node);
    if (auto* scope = dynamic_cast<ScopeRecord*>(first)) {
        AsScope copy(*scope->scope);
        AsTypeTable types;
        scope->scope->LoadTypeIDs(&types, nullptr, nullptr);
        scope->scope->StoreTypeNamesAS(&types);
    }
    if (auto* symbols = dynamic_cast<SymbolRecord*>(first)) {
        AsSymbolTable compiling;
        compiling.GetTypeTable()->RegisterType(CString(u"c.D"));
        compiling.ImportSymbolTable(&symbols->table);
        compiling.ImportSymbolTable(&symbols->table);
    }
    delete first;
    return 0;
}
