// Name resolution: identifiers, movie-clip properties and level paths,
// local names, imported class names, static members reached through class
// paths, the loading of class symbol tables, members up a class's
// ancestors, class names in declarations, and the dotted names of
// expressions.
#include "ASCompilerShared/AsParse.h"

#include <set>

#include "ASCompilerShared/AsCompiler.h"
#include "ASCompilerShared/AsDeclNodes.h"
#include "ASCompilerShared/AsExprNodes.h"
#include "ASCompilerShared/AsKeywords.h"
#include "ASCompilerShared/AsParseInternal.h"
#include "ASCompilerShared/AsStatementNodes.h"
#include "ASCompilerShared/AscFile.h"

namespace {

using namespace asparse;

using Token = AsScan::Token;

// The deepest expression GetFunctionName follows (trees the parser makes
// stay far below it).
constexpr int kMaxNameDepth = 4000;

// Splits "a.b.c" into "a.b" and "c"; false without a dot.
bool SplitLast(const CString& name, CString& head, CString& last)
{
    const int dot = name.ReverseFind(u'.');
    if (dot < 0)
        return false;
    head = name.Left(dot);
    last = name.Mid(dot + 1);
    return true;
}

// An empty side adds no dot, so Peel::Step can start with an empty member and rest and still build
// clean paths: "" and "x" give "x", "m" and "x" give "m.x".
CString Join(const CString& first, const CString& second)
{
    if (first.IsEmpty())
        return second;
    if (second.IsEmpty())
        return first;
    return first + u"." + second;
}

CString FunctionName(AsNode* node, bool leafOnly, int depth)
{
    if (!node || depth > kMaxNameDepth)
        return CString();
    switch (node->GetType()) {
    case kAsNodeString:
        return static_cast<AsString*>(node)->GetString();
    case kAsNodeVariable:
        return FunctionName(static_cast<AsVariable*>(node)->GetName(), false, depth + 1);
    case kAsNodeProperty: {
        auto* property = static_cast<AsProperty*>(node);
        AsString* target = NameString(property->GetTarget());
        // Only a property without a target, or with an empty one, can be written as a plain name.
        // One with a real target gives an empty string.
        if (!property->GetTarget() || (target && target->GetString().IsEmpty()))
            return AsProperties::GetInstance()->GetPropertyVariable(property->GetNumber());
        return CString();
    }
    case kAsNodeArrayReference: {
        auto* reference = static_cast<AsArrayReference*>(node);
        const CString member = FunctionName(reference->GetMember(), false, depth + 1);
        if (leafOnly)
            return member;
        const CString object = FunctionName(reference->GetObject(), false, depth + 1);
        // One part without a name empties the whole result, so a caller never gets half a path.
        if (object.IsEmpty() || member.IsEmpty())
            return CString();
        return object + u"." + member;
    }
    default:
        return CString();
    }
}

} // namespace

// ----- Free functions

bool IsLevelPath(const CString& name)
{
    // The match ignores case here and for the "_level" prefix below.
    if (name.CompareNoCase(u"_root") == 0 || name.CompareNoCase(u"_parent") == 0)
        return true;
    if (name.GetLength() < 6 || name.Left(6).CompareNoCase(u"_level") != 0)
        return false;
    // The rest must be decimal digits: "_level12" passes and "_level1a" does not. With nothing
    // after the prefix the loop has nothing to reject, so the bare "_level" passes too.
    for (int i = 6; i < name.GetLength(); ++i)
        if (name[i] < u'0' || name[i] > u'9')
            return false;
    return true;
}

CString GetFunctionName(AsNode* node, bool leafOnly)
{
    return FunctionName(node, leafOnly, 0);
}

std::string GetFunctionNameA(AsNode* node)
{
    // The property case and the leaf form are left out.
    if (node && node->GetType() == kAsNodeProperty)
        return std::string();
    std::string narrow;
    ConvertWideToMBCS(FunctionName(node, false, 0), narrow);
    return narrow;
}

// Walks down the object side to the leftmost name, so a.b.c gives "a". Any access other than a dot
// on the way gives an empty string, and so does a chain deeper than kMaxNameDepth.
CString GetVariableName(AsNode* node)
{
    for (int depth = 0; node && depth <= kMaxNameDepth; ++depth) {
        switch (node->GetType()) {
        case kAsNodeString:
            return static_cast<AsString*>(node)->GetString();
        case kAsNodeVariable:
            node = static_cast<AsVariable*>(node)->GetName();
            continue;
        case kAsNodeArrayReference:
            if (static_cast<AsArrayReference*>(node)->GetAccessKind() != AsArrayReference::kDot)
                return CString();
            node = static_cast<AsArrayReference*>(node)->GetObject();
            continue;
        default:
            return CString();
        }
    }
    return CString();
}

// On false the caller's leaf is left as it was. A name that ends in a dot returns true with an
// empty leaf.
bool GetLeafName(const CString& name, CString& leaf)
{
    const int dot = name.ReverseFind(u'.');
    if (dot < 0)
        return false;
    leaf = name.Mid(dot + 1);
    return true;
}

// ----- Identifiers

AsNode* AsParse::MakeVariable(const CString& name)
{
    return Keep(new AsVariable(Keep(new AsString(name)), AsVariable::kPlain));
}

AsNode* AsParse::ResolveID(const CString& text)
{
    CString target;
    CString name = text;
    // The last colon parts a target path from the name, so "/clip:_x" splits into "/clip" and
    // "_x". Without a colon the target stays empty.
    const int colon = text.ReverseFind(u':');
    if (colon >= 0) {
        target = text.Left(colon);
        name = text.Mid(colon + 1);
    }
    // While m_withDepth is above zero, names with an underscore stay ordinary variables. Level
    // paths are kept out as well, because they name clips and not properties.
    if (m_withDepth == 0 && name.GetLength() > 0 && name[0] == u'_' && !IsLevelPath(name)) {
        const int property = AsProperties::GetInstance()->LookupProperty(name);
        if (property >= 0) {
            if (property >= 19 && property <= 21)
                m_context->RequireKesto(5);
            return Keep(new AsProperty(Keep(new AsString(target)), property, false));
        }
    }
    // The variable takes the whole text with its target path, not the part after the colon.
    AsNode* variable = MakeVariable(text);
    if (IsActionScript2()) {
        // The link to the declaration is made at this point of the parse, so it depends on what
        // the scopes hold now. A declaration added later does not change nodes already made.
        if (AsNode* declaration = LookupScopes(text)) {
            variable->SetDefinition(declaration);
            variable->SetType(declaration->GetTypeId(), declaration->GetTypeName());
        } else {
            variable->SetType(0, CString());
        }
    }
    return variable;
}

// Tests only the leftmost name of the node, so a.b is judged by "a". The scopes are searched from
// the innermost outwards, and the first one that declares the name decides.
bool AsParse::IsLocalProperty(AsNode* node, bool ignoreClass)
{
    if (!node || (node->GetType() != kAsNodeVariable && node->GetType() != kAsNodeArrayReference))
        return false;
    const CString name = GetVariableName(node);
    if (name.IsEmpty())
        return false;
    for (int i = m_scopes.GetLength() - 1; i >= 0; --i) {
        AsScope* scope = m_scopes[i];
        if (!IsDeclaration(scope->LookupProperty(name)))
            continue;
        if (!ignoreClass && m_inClassDefinition && scope == InnermostClassScope()) {
            // In the class's own scope the name is local unless it stands for the class itself.
            // With a.B imported, "B" expands to "a.B"; inside class a.B that equals the class name
            // and the result is false.
            CString full;
            if (!m_imports->LookupSimpleName(name, full))
                full = name;
            return full != scope->GetClassName();
        }
        return true;
    }
    return false;
}

bool AsParse::IsPackageLevel(const CString& name)
{
    AsPackageManager* manager = m_context->GetPackageManager();
    if (!manager)
        return false;
    CString path;
    // The name must be found and leave the path empty. Without a package manager no name counts.
    return manager->LookupPackageName(name, path, true) && path.IsEmpty();
}

AsNode* AsParse::ResolveLeafName(const CString& name)
{
    CString full;
    // An explicit import wins over a wildcard one. A wildcard match is registered as an import, so
    // that later lookups of the short name find it directly.
    if (!m_imports->LookupSimpleName(name, full)) {
        if (!m_wildcards.Lookup(name, full))
            return nullptr;
        m_imports->RegisterFullName(full);
    }
    const int status = LoadSymbolTable(full, true);
    const int typeId = TypeOfName(full);
    if (typeId >= 5) {
        AsNode* reference = BuildArrayRef(MakeVariable(name), typeId, CString(), CString(), CString(), 2);
        reference->SetType(typeId, full);
        return reference;
    }
    // The class name is known or loaded but has no type yet, so the reference carries the full
    // path and stays untyped. Every other outcome gives null, which includes a load that failed
    // and was already reported.
    if (typeId == kAsTypeUnknown && (status == 2 || status == 3)) {
        AsNode* reference = BuildArrayRef(MakeVariable(name), kAsTypeUnknown, CString(), CString(), full, 1);
        reference->SetType(kAsTypeUnknown, CString());
        return reference;
    }
    return nullptr;
}

// ----- Static members through class paths

void AsParse::RewriteHead(AsNode* headNode, const CString& full, int typeId)
{
    // Swaps the object of the given reference for the full class path and leaves its member alone.
    // With a.B imported, B.m turns into a.B.m in place, and the old object stays reachable as the
    // original of the new path.
    if (!headNode || headNode->GetType() != kAsNodeArrayReference)
        return;
    auto* reference = static_cast<AsArrayReference*>(headNode);
    AsNode* replaced = reference->GetObject();
    AsNode* path = BuildArrayRef(nullptr, kAsTypeUnknown, CString(), CString(), full, 1);
    if (typeId != kAsTypeUnknown)
        path->SetType(typeId, full);
    // The comparison keeps a node from becoming its own original.
    if (replaced && replaced != path)
        path->SetOriginal(replaced);
    reference->SetVariable(path);
}

// The member check of ResolveStaticLoad; `found` tells whether the class
// declares the member.
AsNode* AsParse::StaticMember(int round, const CString& head, const CString& member, const CString& rest,
                              AsNode* headNode, bool rewriteHead, bool& found)
{
    found = false;
    CString full;
    if (!m_imports->LookupSimpleName(head, full) && !m_wildcards.Lookup(head, full))
        full = head;
    const int typeId = TypeOfName(full);
    if (member.IsEmpty()) {
        if (round == 1)
            RegisterDependency(full, nullptr, false);
        return nullptr;
    }
    int owner = kAsTypeUnknown;
    // Superclasses that are not loaded yet are loaded only outside a class definition. Inside one
    // the search ends at the first superclass without a type.
    AsNode* declaration = LookupClassProperty(typeId, member, owner, !m_inClassDefinition);
    if (!declaration) {
        // The member is not declared, but a short class name is still spelled out in the tree.
        // Only the second round gives the new path a type.
        if (rewriteHead)
            RewriteHead(headNode, full, round == 2 ? typeId : kAsTypeUnknown);
        return nullptr;
    }
    found = true;
    if (IsDeclaration(declaration) && HasAttribute(declaration, AsAttributes::kStatic)) {
        // A private member is reachable when its owner is the class being compiled or one of that
        // class's ancestors. The set of visited ids ends the walk if the supertypes form a circle.
        if (HasAttribute(declaration, AsAttributes::kPrivate)) {
            bool reachable = false;
            std::set<int> seen;
            AsScope* scope = InnermostClassScope();
            while (scope && seen.insert(scope->GetTypeId()).second) {
                if (scope->GetTypeId() == owner) {
                    reachable = true;
                    break;
                }
                if (scope->GetTypeId() == kAsTypeObject)
                    break;
                scope = ClassScope(scope->GetSupertypeId());
            }
            if (!reachable && !rewriteHead)
                return nullptr;
        }
        // "prototype" belongs to the class that was written, so the owner found among the
        // ancestors is replaced. Otherwise a path to Sub.prototype would be built on the ancestor
        // that declares it.
        if (member == u"prototype") {
            if (!rewriteHead)
                return nullptr;
            owner = typeId;
        }
        if (round == 1)
            RegisterDependency(full, nullptr, false);
        // The caller makes the whole reference the result's original.
        if (owner != typeId || rewriteHead)
            return BuildArrayRef(nullptr, owner, member, rest, CString(), 1);
        // The reference already names the declaring class and can stand as it is. The caller tells
        // this null from a missing member by `found`.
        return nullptr;
    }
    // The class declares the member, but not as a static declaration.
    Error(1146);
    return nullptr;
}

// Finds where the class path ends in a dotted name and rebuilds the reference on the class that
// declares the member. The first round tries classes already known, the second loads candidates.
// Null means that the caller keeps its reference, although its head may have been rewritten in
// place.
AsNode* AsParse::ResolveStaticLoad(const CString& name, AsNode* reference)
{
    if (!reference || reference->GetType() != kAsNodeArrayReference || name.IsEmpty() || m_notStatic.count(name))
        return nullptr;

    // Splits the name from the right while following the tree. For "a.B.m.x" the first step gives
    // head "a.B.m" and member "x", the second head "a.B", member "m" and rest "x". After each
    // step, node is the reference whose object is the head, which is what RewriteHead needs.
    struct Peel {
        CString head;
        CString member;
        CString rest;
        AsNode* node = nullptr;
        int steps = 0;
        // One component from the head to the member.
        bool Step(AsNode* reference)
        {
            CString shorter;
            CString last;
            if (!SplitLast(head, shorter, last))
                return false;
            head = shorter;
            // The old member must move to the rest before the new one overwrites it.
            rest = Join(member, rest);
            member = last;
            if (steps++ == 0)
                node = reference;
            else if (node && node->GetType() == kAsNodeArrayReference)
                node = static_cast<AsArrayReference*>(node)->GetObject();
            return true;
        }
    };

    // The result replaces the reference, which it keeps as its original.
    auto finish = [reference](AsNode* result) {
        if (result && result != reference)
            result->SetOriginal(reference);
        return result;
    };

    // First round: known classes only.
    Peel peel{name, CString(), CString()};
    bool known = false;
    bool simple = false;
    CString full;
    // A step comes before each test, so the whole name is never taken for a class here. The loop
    // ends at the longest head that is a known class, or at a head without dots.
    while (peel.Step(reference)) {
        simple = m_imports->LookupSimpleName(peel.head, full);
        if (!simple && !m_wildcards.Lookup(peel.head, full))
            full = peel.head;
        if (m_knownNames->LookupFullName(full)) {
            known = true;
            break;
        }
        if (peel.head.Find(u'.') < 0)
            break;
    }
    if (known) {
        CString wildcard;
        // Registering the wildcard match first lets the lookup below find it as a simple name,
        // which in turn allows the head to be rewritten.
        if (m_wildcards.Lookup(peel.head, wildcard))
            m_imports->RegisterFullName(wildcard);
        simple = m_imports->LookupSimpleName(peel.head, full);
        if (!simple)
            full = peel.head;
        const int typeId = TypeOfName(full);
        const bool rewriteHead = simple && peel.head != full;
        // The class is known by name only, so there are no members to check. Spelling out its path
        // is all that can be done, and the second round is skipped.
        if (typeId == kAsTypeUnknown) {
            if (simple)
                RewriteHead(peel.node, full, kAsTypeUnknown);
            return nullptr;
        }
        bool found = false;
        AsNode* result = StaticMember(1, peel.head, peel.member, peel.rest, peel.node, rewriteHead, found);
        if (result)
            return finish(result);
        // The member was found and needs no new reference. In the other cases the second round may
        // still load the class.
        if (found && typeId >= 5)
            return nullptr;
    }

    // Second round: loading.
    Peel load{name, CString(), CString()};
    for (;;) {
        // Starts with the whole name and drops one component after each failed load. Failures are
        // not reported, because most heads tried on the way need not be classes.
        const int status = LoadSymbolTable(load.head, false);
        if (status == 0 || status == 2 || load.head.Find(u'.') < 0)
            break;
        load.Step(reference);
    }
    simple = m_imports->LookupSimpleName(load.head, full);
    if (!simple)
        full = load.head;
    const int typeId = TypeOfName(full);
    const bool rewriteHead = simple && load.head != full;
    if (m_knownNames->LookupFullName(full) && typeId == kAsTypeUnknown) {
        if (simple)
            RewriteHead(load.node, full, kAsTypeUnknown);
        return nullptr;
    }
    if (typeId >= 4 && !load.member.IsEmpty()) {
        bool found = false;
        return finish(StaticMember(2, load.head, load.member, load.rest, load.node, rewriteHead, found));
    }
    // Remembers that this name leads to no class, so the next call with it returns at once instead
    // of trying the loads again.
    if (typeId < 4)
        m_notStatic.insert(name);
    return nullptr;
}

// ----- Loading classes and finding members

int AsParse::LoadSymbolTable(const CString& name, bool report)
{
    // Without type checking, or without a class path to search, there is
    // nothing to load and nothing to report.
    if ((m_context->GetParseFlags() & kAsParseTypecheckOff) || !m_context->GetPackageManager())
        return 0;
    CString full = MakeFullName(name, true);
    const int typeId = TypeOfName(full);
    if (typeId == 2 || typeId == kAsTypeVoid)
        return 0;
    AsScope* scope = typeId > 4 ? ClassScope(typeId) : nullptr;
    // A name registered earlier is not loaded again. The result is 0 if its class scope exists and
    // 2 if only the name is known. The dependency is recorded here only inside a class definition.
    if (scope || m_knownNames->LookupFullName(full)) {
        if (m_inClassDefinition)
            RegisterDependency(full, nullptr, false);
        return scope ? 0 : 2;
    }
    // The class this class file declares, asked for before its declaration
    // (the top level's functions declare "arguments" of the arguments
    // class): the declaration below registers it. Loading it here would
    // register the name first and the declaration would read as a second.
    if (m_context->GetActionType() == kActionClassFile && full == m_context->GetClassName())
        return 2;
    const int status = m_context->LoadSymbolTable(full);
    if (status == 0 || status == 2 || status == 3) {
        // The name is expanded again after the load, and this form is registered, which makes the
        // next call stop at the check above.
        full = MakeFullName(full, false);
        m_knownNames->RegisterFullName(full);
        RegisterDependency(full, nullptr, false);
    } else if (report) {
        Error(1142, full);
    }
    return status;
}

// Climbs from the class to its ancestors and returns the nearest declaration. The owner is written
// only on success. The set of visited ids stops classes that extend each other in a circle.
AsNode* AsParse::LookupClassProperty(int classType, const CString& name, int& owner, bool load)
{
    std::set<int> seen;
    int id = classType;
    while (id != kAsTypeUnknown && seen.insert(id).second) {
        AsScope* scope = ClassScope(id);
        if (!scope)
            break;
        if (AsNode* declaration = scope->LookupProperty(name)) {
            owner = id;
            return declaration;
        }
        const CString superclass = scope->GetSuperclassName();
        if (superclass.IsEmpty())
            break;
        int next = TypeOfName(superclass);
        // Loading may give the superclass a type, so its id is asked for a second time. If it is
        // still unknown, the loop condition ends the search.
        if (load && next == kAsTypeUnknown) {
            LoadSymbolTable(superclass, true);
            next = TypeOfName(superclass);
        }
        id = next;
    }
    return nullptr;
}

// ----- Class names in declarations

AsNode* AsParse::ParseClassIDExpr(bool allowWildcard)
{
    // Relies on the token values from kTokenClass to kTokenIntrinsic being consecutive and all
    // reserved words. A token added between them would be refused as a class name.
    auto reserved = [](int type) { return type >= AsScan::kTokenClass && type <= AsScan::kTokenIntrinsic; };
    Token token;
    GetToken(token);
    if (reserved(token.type)) {
        Error(1163, AsScan::GetTokenStr(token));
        PushBack(token);
        return nullptr;
    }
    if (token.type != AsScan::kTokenIdentifier) {
        PushBack(token);
        Error(1007);
        return nullptr;
    }
    AsNode* name = MakeVariable(token.text);
    int chain = 0;
    for (;;) {
        GetToken(token);
        if (token.type != '.') {
            PushBack(token);
            break;
        }
        Token part;
        GetToken(part);
        CString text;
        if (part.type == AsScan::kTokenIdentifier) {
            text = part.text;
        } else if (allowWildcard && part.type == '*') {
            text = u"*";
        } else {
            if (reserved(part.type))
                Error(1163, AsScan::GetTokenStr(part));
            else
                Error(1049);
            // The bad token goes back to the scanner, and the part of the name read before the dot
            // is still returned.
            PushBack(part);
            break;
        }
        // Each dot makes the tree one level deeper and so counts as nesting. The chain counts only
        // the successful entries, and exactly that many are left again after the loop.
        if (!EnterNesting())
            break;
        ++chain;
        name = Keep(new AsArrayReference(name, Keep(new AsString(text)), AsArrayReference::kDot));
    }
    LeaveNesting(chain);
    return name;
}
