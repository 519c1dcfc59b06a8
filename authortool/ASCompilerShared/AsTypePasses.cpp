// The walks over a tree and the scopes it reaches: type ids to names,
// names to ids, and dropping the definition links. Each walk keeps its own
// stack instead of recursing, and visits every node and scope once, however
// often it is reachable (a tree read from a damaged record may share nodes).
#include <unordered_set>
#include <vector>

#include "ASCompilerShared/AsDeclNodes.h"
#include "ASCompilerShared/AsNode.h"
#include "ASCompilerShared/AsSymbols.h"

// One object serves one Run. The pass chosen in the constructor decides what VisitNode and
// VisitScope do with a popped entry; nodes lead to their children and function scopes, and scopes
// lead back to the nodes of their properties. The tables are borrowed pointers, and the steps that
// need a table are skipped when it is null.
class AsTypeWalk {
public:
    enum class Pass { kStoreNames, kLoadIds, kFreeDefinitions };

    AsTypeWalk(Pass pass, AsTypeTable* types, AsClassScopeMap* classScopes, AsImportTable* imports)
        : m_pass(pass), m_types(types), m_classScopes(classScopes), m_imports(imports)
    {
    }

    void Run(AsNode* node, AsScope* scope)
    {
        Push(node, scope, false);
        while (!m_stack.empty()) {
            const Item item = m_stack.back();
            m_stack.pop_back();
            // The finish flag is tested first because a finishing entry carries a scope too;
            // without this order the scope would go to VisitScope again, be found in m_seen and
            // lose its InheritDynamic step.
            if (item.finish)
                InheritDynamic(item.scope);
            else if (item.scope)
                VisitScope(item.scope);
            else
                VisitNode(item.node);
        }
        // The flags mark nodes only while the walk runs. They are cleared in one go at the end,
        // from the list that kLoadIds filled, so a later walk finds the bits unset.
        for (AsNode* visited : m_flagged)
            visited->m_passFlags &= ~(AsNode::kPassTypeIds | AsNode::kPassFunction);
    }

private:
    struct Item {
        AsNode* node;
        AsScope* scope;
        bool finish;
    };

    void Push(AsNode* node, AsScope* scope, bool finish)
    {
        // Null pairs are dropped here, so callers can push a missing child or a function without a
        // scope unchecked.
        if (node || scope)
            m_stack.push_back({node, scope, finish});
    }

    // A type name as the reading table knows it: a simple class name is
    // the full name it was imported under.
    int IdOf(const CString& name) const
    {
        if (!m_types)
            return kAsTypeUnknown;
        // With an import of demo.Foo, the name Foo is looked up as demo.Foo. A name the import
        // table doesn't know is taken as already full.
        CString full;
        if (m_imports && m_imports->LookupSimpleName(name, full))
            return m_types->LookupType(full);
        return m_types->LookupType(name);
    }

    static bool BuiltIn(int id)
    {
        // Ids in this set are kept by kLoadIds as they stand; other ids are looked up again from
        // the stored name, since a class id belongs to one type table.
        return id == kAsTypeVoid || (id >= kAsTypeNumber && id <= kAsTypeArray);
    }

    void VisitNode(AsNode* node)
    {
        if (!m_seen.insert(node).second)
            return;
        auto* function = node->IsFunction() ? dynamic_cast<AsFunction*>(node) : nullptr;
        switch (m_pass) {
        case Pass::kStoreNames:
            if (m_types && node->m_typeId > kAsTypeUnknown)
                node->m_typeName = m_types->GetTypeName(node->m_typeId);
            if (function) {
                // A return type name that is already present wins over the id; only an empty one
                // is filled.
                if (m_types && function->m_returnTypeName.IsEmpty())
                    function->m_returnTypeName = m_types->GetTypeName(function->m_returnTypeId);
                // The stack is last in, first out: pushed before the children, the function's
                // scope is visited after them.
                Push(nullptr, function->m_scope, false);
            }
            break;
        case Pass::kLoadIds:
            node->m_passFlags |= AsNode::kPassTypeIds;
            m_flagged.push_back(node);
            if (m_types && !BuiltIn(node->m_typeId) && !node->m_typeName.IsEmpty())
                node->m_typeId = IdOf(node->m_typeName);
            if (function) {
                node->m_passFlags |= AsNode::kPassFunction;
                if (m_types && !function->m_returnTypeName.IsEmpty())
                    function->m_returnTypeId = IdOf(function->m_returnTypeName);
                Push(nullptr, function->m_scope, false);
            }
            break;
        case Pass::kFreeDefinitions:
            // What a rewrite replaced, and a function's locals, may hold
            // links too.
            AsNode::Drop(node->m_definition);
            Push(node->m_original, nullptr, false);
            if (function)
                Push(nullptr, function->m_scope, false);
            break;
        }
        // Children before the function's scope, in index order.
        for (int i = node->GetNumChild() - 1; i >= 0; --i)
            Push(node->GetChild(i), nullptr, false);
    }

    void VisitScope(AsScope* scope)
    {
        if (!m_seen.insert(scope).second)
            return;
        if (m_pass == Pass::kStoreNames && m_types) {
            // The class name is overwritten from the id, while a superclass name that is already
            // set stays.
            scope->m_className = m_types->GetTypeName(scope->m_typeId);
            if (scope->m_superclassName.IsEmpty())
                scope->m_superclassName = m_types->GetTypeName(scope->m_supertypeId);
            for (int i = 0; i < scope->m_implementedIds.GetCount(); ++i)
                scope->RegisterImplementedName(m_types->GetTypeName(scope->m_implementedIds[i]));
        } else if (m_pass == Pass::kLoadIds && m_types) {
            // Scope names go straight to the type table, without the import lookup that IdOf makes
            // for the names in nodes.
            if (!scope->m_className.IsEmpty())
                scope->m_typeId = m_types->LookupType(scope->m_className);
            if (!scope->m_superclassName.IsEmpty())
                scope->m_supertypeId = m_types->LookupType(scope->m_superclassName);
            if (scope->m_implementedNames.GetCount() > 0) {
                // The id list is rebuilt only when there are names to rebuild it from; a scope
                // without names keeps its old ids.
                scope->m_implementedIds.RemoveAll();
                FPOSITION position = scope->m_implementedNames.GetStartPosition();
                while (position) {
                    CString name;
                    int unused = 0;
                    scope->m_implementedNames.GetNextAssoc(position, name, unused);
                    scope->m_implementedIds.Append(m_types->LookupType(name));
                }
            }
            // Dynamic inheritance after the properties.
            Push(nullptr, scope, true);
        }
        std::vector<AsNode*> properties;
        for (const auto& [name, node] : scope->m_properties)
            properties.push_back(node);
        // Pushing in reverse makes the properties come off the stack in the order of the map.
        for (auto node = properties.rbegin(); node != properties.rend(); ++node)
            Push(*node, nullptr, false);
    }

    // A class under a dynamic class other than Object and MovieClip is
    // dynamic; an interface never. A chain that returns to a scope stops.
    void InheritDynamic(AsScope* scope)
    {
        if (scope->m_interface || scope->m_dynamic || !m_classScopes)
            return;
        std::unordered_set<const AsScope*> chain{scope};
        int id = scope->m_supertypeId;
        while (AsScope* super = m_classScopes->LookupClassScope(id)) {
            if (!chain.insert(super).second)
                return;
            // With C under B and B under a dynamic A, C becomes dynamic even if B has not been
            // marked yet, because the climb goes on to A. A class directly under Object stays as
            // it is.
            if (super->m_dynamic && super->m_className != u"Object" && super->m_className != u"MovieClip") {
                scope->m_dynamic = true;
                return;
            }
            id = super->m_supertypeId;
        }
    }

    Pass m_pass;
    AsTypeTable* m_types;
    AsClassScopeMap* m_classScopes;
    AsImportTable* m_imports;
    std::vector<Item> m_stack;
    // Nodes and scopes share this set by address, which is what ends the walk when a scope's
    // property leads back to its function.
    std::unordered_set<const void*> m_seen;
    std::vector<AsNode*> m_flagged;
};

void AsNode::StoreTypeNamesAS(AsTypeTable* types)
{
    // This pass reads neither class scopes nor imports, so both are null.
    AsTypeWalk(AsTypeWalk::Pass::kStoreNames, types, nullptr, nullptr).Run(this, nullptr);
}

void AsNode::LoadTypeIDs(AsTypeTable* types, AsClassScopeMap* classScopes, AsImportTable* imports)
{
    AsTypeWalk(AsTypeWalk::Pass::kLoadIds, types, classScopes, imports).Run(this, nullptr);
}

void AsNode::FreeDefinitions()
{
    AsTypeWalk(AsTypeWalk::Pass::kFreeDefinitions, nullptr, nullptr, nullptr).Run(this, nullptr);
}

void AsScope::StoreTypeNamesAS(AsTypeTable* types)
{
    AsTypeWalk(AsTypeWalk::Pass::kStoreNames, types, nullptr, nullptr).Run(nullptr, this);
}

void AsScope::LoadTypeIDs(AsTypeTable* types, AsClassScopeMap* classScopes, AsImportTable* imports)
{
    AsTypeWalk(AsTypeWalk::Pass::kLoadIds, types, classScopes, imports).Run(nullptr, this);
}
