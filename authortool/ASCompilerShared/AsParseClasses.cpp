// Class and interface declarations, the check of a class against its
// interfaces, imports, the "intrinsic" keyword and the intrinsic top-level
// declarations, the file-name rule of class files, dependencies and the
// builder of dotted member paths.
#include "ASCompilerShared/AsParse.h"

#include <cstdlib>
#include <map>
#include <set>

#include "ASCompilerShared/AsCompiler.h"
#include "ASCompilerShared/AsDeclNodes.h"
#include "ASCompilerShared/AsExprNodes.h"
#include "ASCompilerShared/AsParseInternal.h"
#include "ASCompilerShared/AsStatementNodes.h"
#include "ASCompilerShared/AsStream.h"
#include "ASCompilerShared/AscAutoFormat.h"

namespace {

using namespace asparse;

using Token = AsScan::Token;

// The first component of a dotted name; empty without a dot.
CString TopPackage(const CString& name)
{
    // For "a.b.C" this gives "a".
    const int dot = name.Find(u'.');
    return dot < 0 ? CString() : name.Left(dot);
}

// A call of "super" as a statement.
bool IsSuperCall(AsNode* node)
{
    if (!node || node->GetType() != kAsNodeCallFunction)
        return false;
    AsNode* callee = static_cast<AsCallFunction*>(node)->GetFunction();
    // The callee must be the bare variable; a method called through "super" has a dotted callee
    // and does not count.
    return callee && callee->GetType() == kAsNodeVariable && GetFunctionName(callee) == u"super";
}

} // namespace

// ----- Shared by classes and interfaces

CString AsParse::ParseDeclarationName(AsNode*& nameExpression, bool intrinsic, const CString& keyword)
{
    // Reads, completes and registers the declared name. On failure it returns an empty name and
    // leaves nameExpression null, and both callers carry on with the rest of the declaration.
    nameExpression = nullptr;
    // Only peeks, so a token that cannot start a name is still there for the caller to read.
    if (PeekToken() == AsScan::kTokenIdentifier)
        nameExpression = ParseClassIDExpr(false);
    if (!nameExpression) {
        Error(1093);
        return CString();
    }
    CString name = GetFunctionName(nameExpression);
    // An undotted name may stand for a longer one. If MakeFullName changes it, the expression is
    // rebuilt from the full path, so that name and expression agree in the node.
    if (name.Find(u'.') < 0) {
        const CString full = MakeFullName(name, false);
        if (full != name) {
            name = full;
            nameExpression = BuildArrayRef(nullptr, kAsTypeUnknown, CString(), CString(), full, 1);
        }
    }
    // Reports 1196 itself. The result is not used, so a class in the wrong file is still parsed.
    ClassnameMatchesFilename(name);
    const CString& expected = m_context->GetClassName();
    // A class file is compiled for one expected class, so a different name is an error there.
    // Without an expected name the check is skipped.
    if (m_context->GetActionType() == kActionClassFile && !expected.IsEmpty() && expected != name)
        Error(1166, name, expected);
    if (m_knownNames->LookupFullName(name))
        Error(1160, name);
    m_knownNames->RegisterFullName(name);
    // Also entered among the imports, where ParseImport looks for a leaf that is already taken.
    m_imports->RegisterFullName(name);
    m_context->ReportString(keyword + name);
    if (AsPackageManager* manager = m_context->GetPackageManager()) {
        CString path;
        // The call stands first in the condition, so the two System names are registered as well
        // and are only spared the error. A refusal with a path gives 1141, one without gives 1193.
        if (!manager->RegisterPackageName(name, path, intrinsic) && name != u"System" &&
            name != u"System.capabilities") {
            if (path.IsEmpty())
                Error(1193, name);
            else
                Error(1141, name, path);
        }
    }
    return name;
}

// ----- Classes

AsNode* AsParse::ParseClass(int modifiers)
{
    m_context->RequireASVersion(2);
    m_context->RequireKesto(5);
    // A nested class is reported and then parsed like any other, which keeps the scanner in step
    // with the source.
    if (m_inClassDefinition)
        Error(1145);
    m_inClassDefinition = 1;
    // The way out for each early return below. If the flag stayed set, the next class would get
    // 1145 and the next import 1188.
    auto abandon = [this]() -> AsNode* {
        m_inClassDefinition = 0;
        return nullptr;
    };

    // 2. Modifiers up to "class".
    if (modifiers) {
        // Non-zero modifiers mean that "class" has not been read yet. Bit 1 is dynamic and bit 2
        // intrinsic: ParseIntrinsic passes 2, a following "dynamic" makes it 3, and a second
        // "intrinsic" gets 1176. With 0 the loop is skipped and the name comes next.
        for (;;) {
            Token token;
            GetToken(token);
            if (token.type == AsScan::kTokenClass)
                break;
            if (token.type == AsScan::kTokenDynamic || token.type == AsScan::kTokenIntrinsic) {
                const int bit = token.type == AsScan::kTokenDynamic ? 1 : 2;
                if (modifiers & bit)
                    Error(1176, bit == 1 ? u"dynamic" : u"intrinsic");
                modifiers |= bit;
                continue;
            }
            Error(1177);
            // The unexpected token goes back, so that the caller can parse on from it.
            PushBack(token);
            return abandon();
        }
    }
    const bool intrinsic = (modifiers & 2) != 0;

    // 3. One class a class file, none elsewhere.
    if (m_context->GetActionType() == kActionClassFile) {
        // The flag is shared with ParseInterface, so a class and an interface in one class file
        // clash as well.
        if (m_classDefined)
            Error(1165);
    } else {
        Error(1139);
    }
    m_classDefined = 1;

    // 4. The name.
    AsNode* nameExpression = nullptr;
    const CString name = ParseDeclarationName(nameExpression, intrinsic, CString(u"class "));

    // 5. The superclass.
    AsNode* superExpression = nullptr;
    CString superName;
    // Remains unknown when type checking is off; the superclass is then known by name only.
    int superId = kAsTypeUnknown;
    bool inheritedDynamic = false;
    Token token;
    GetToken(token);
    if (token.type == AsScan::kTokenExtends) {
        if (PeekToken() == AsScan::kTokenIdentifier)
            superExpression = ParseClassIDExpr(false);
        if (!superExpression) {
            // Parsing goes on as if Object had been named. superExpression stays null, so no
            // dependency is registered for it.
            Error(1094);
            superName = u"Object";
        } else {
            superName = GetFunctionName(superExpression);
            // Compared as written and in full form, so that "class a.B extends B" can be caught as
            // well. The class is given up here instead of being entered as its own superclass.
            if (superName == name || MakeFullName(superName, false) == name) {
                Error(1112);
                return abandon();
            }
            if (m_typecheckMode) {
                // A short name is expanded first, because loading and type lookup below go by the
                // full name. If the expansion carries no type name, MakeFullName supplies it.
                if (AsNode* expanded = ResolveLeafName(superName)) {
                    superExpression = expanded;
                    superName = expanded->GetTypeName().IsEmpty() ? MakeFullName(superName, false)
                                                                  : expanded->GetTypeName();
                }
                // Loading comes before TypeOfName, since it can make the type known. Status 2 and
                // 3 count as pending: the scope may not be complete yet, so the checks on it are
                // skipped instead of reporting a false error.
                const int status = LoadSymbolTable(superName, false);
                const bool pending = status == 2 || status == 3;
                superId = TypeOfName(superName);
                if (!pending) {
                    AsScope* superScope = superId != kAsTypeUnknown ? ClassScope(superId) : nullptr;
                    if (!superScope)
                        Error(1102, superName);
                    else if (superScope->IsInterface())
                        Error(1115);
                    else if (superName != u"MovieClip")
                        inheritedDynamic = superScope->IsDynamic();
                }
            }
        }
        GetToken(token);
        // Only one superclass is allowed. Each further name is reported and read past, so that an
        // "implements" behind the list is still found.
        while (token.type == ',') {
            Error(1133);
            ParseClassIDExpr(false);
            GetToken(token);
        }
    } else if (name != u"Object") {
        // Without "extends" the superclass is Object. Object itself is left out, as it would
        // otherwise be its own superclass; its superName stays empty.
        superName = u"Object";
        superId = kAsTypeObject;
    }

    // 6. Interfaces.
    AsList* interfaces = nullptr;
    if (token.type == AsScan::kTokenImplements) {
        interfaces = Keep(new AsList);
        std::set<CString> listed;
        for (;;) {
            if (PeekToken() != AsScan::kTokenIdentifier) {
                Error(1117);
                break;
            }
            AsNode* interfaceExpression = ParseClassIDExpr(false);
            if (!interfaceExpression)
                break;
            CString interfaceName = GetFunctionName(interfaceExpression);
            // A repeated name is reported but still appended.
            if (!listed.insert(interfaceName).second)
                Error(1121);
            if (interfaceName == name)
                Error(1118);
            if (m_typecheckMode) {
                if (AsNode* expanded = ResolveLeafName(interfaceName)) {
                    if (!expanded->GetTypeName().IsEmpty())
                        interfaceName = expanded->GetTypeName();
                    else
                        interfaceName = MakeFullName(interfaceName, false);
                }
                // Works like the superclass check above, but here the scope must be that of an
                // interface: an unknown type gives 1114, a class gives 1118.
                const int status = LoadSymbolTable(interfaceName, false);
                const bool pending = status == 2 || status == 3;
                const int id = TypeOfName(interfaceName);
                AsScope* interfaceScope = id != kAsTypeUnknown ? ClassScope(id) : nullptr;
                if (id == kAsTypeUnknown && !pending)
                    Error(1114);
                else if (id != kAsTypeUnknown && !interfaceScope && !pending)
                    Error(1114);
                else if (interfaceScope && !interfaceScope->IsInterface())
                    Error(1118);
                // CheckInterfaceImplementation reads the id from this expression later, and the
                // dependency loop below reads the name. With status 2 only the name can be stored;
                // the later check skips an unknown id.
                if (id != kAsTypeUnknown)
                    interfaceExpression->SetType(id, interfaceName);
                else if (status == 2)
                    interfaceExpression->SetType(kAsTypeUnknown, interfaceName);
            }
            interfaces->Append(interfaceExpression);
            GetToken(token);
            if (token.type != ',')
                break;
        }
        // A comma is left over only when the list broke off behind it; the token after it takes
        // its place.
        if (token.type == ',')
            GetToken(token);
    }

    // 7. A late "extends".
    if (token.type == AsScan::kTokenExtends) {
        // "extends" must come before "implements". The name is read and dropped, so the superclass
        // found above stays in force.
        Error(1130);
        ParseClassIDExpr(false);
        GetToken(token);
    }
    // The first token that does not belong to the header, "{" in a well-formed class, goes back
    // for ParseChar.
    PushBack(token);

    // 8. The body.
    m_inClassBody = 1;
    ParseChar('{');
    // The scope is pushed before it has a name or type. The dependencies below are therefore given
    // it directly instead of having RegisterDependency search for the innermost class scope.
    auto* scope = new AsScope;
    m_scopes.Push(scope);
    scope->SetDynamic((modifiers & 1) || inheritedDynamic);
    scope->SetIntrinsic(intrinsic);
    if (superExpression)
        RegisterDependency(superName, scope, true);
    if (interfaces) {
        for (int i = 0; i < interfaces->GetCount(); ++i) {
            // The full name is set only if type checking resolved it; otherwise the name as
            // written has to do.
            const CString interfaceName = interfaces->GetElement(i)->GetTypeName().IsEmpty()
                                              ? GetFunctionName(interfaces->GetElement(i))
                                              : interfaces->GetElement(i)->GetTypeName();
            RegisterDependency(interfaceName, scope, true);
            scope->RegisterImplementedName(interfaceName);
        }
    }
    int classId = TypeOfName(name);
    // A known type id alone is no clash, since a type can be known without a class scope. Only an
    // id that already has a scope means that the class was defined before; then the old scope
    // stays registered and the new one lives on the stack alone.
    if (classId != kAsTypeUnknown && ClassScope(classId)) {
        Error(1100, name);
    } else {
        classId = Types()->RegisterType(name);
        scope->SetClassName(name);
        scope->SetTypeId(classId);
        scope->SetSuperclassName(superName);
        scope->SetSupertypeId(superId);
        // Entered before the body is parsed, so that code in the class can already look up its own
        // scope by type id.
        ClassScopes()->InsertClassScope(classId, scope);
    }
    if (intrinsic)
        m_inIntrinsicClass = 1;
    // The class body flag and the intrinsic flag hold for this call only; both are cleared before
    // the members are checked.
    AsList* body = ParseBlock();
    m_inClassBody = 0;
    m_inIntrinsicClass = 0;
    // The stack holds the only reference to the scope of a class whose name
    // was taken (1100).
    const bool dynamic = scope->IsDynamic();
    const bool intrinsicScope = scope->IsIntrinsic();
    m_scopes.Pop();
    // Cleared so that later code cannot reach a scope that Pop may have destroyed. The node below
    // uses the two copies taken before.
    scope = nullptr;

    // 9. Members.
    CheckClassMembers(body, name, intrinsic);

    // 10. The node.
    if (nameExpression && nameExpression->GetType() == kAsNodeVariable)
        nameExpression = BuildArrayRef(nullptr, kAsTypeUnknown, CString(), CString(), CString(u"_global.") + name, 1);
    // Taken over and cleared, so that the metadata goes to this class and not to the next
    // declaration as well.
    AsList* metadata = m_pendingOuterMetadata;
    m_pendingOuterMetadata = nullptr;
    // By now an undotted name has become a path, "_global.Foo" for class Foo, while a dotted one
    // keeps the path it was parsed with.
    auto* node = Keep(new AsClass(name, nameExpression, superExpression, interfaces, body, metadata));
    node->SetDynamic(dynamic);
    node->SetIntrinsic(intrinsicScope);
    // After the Pop the top of the stack is the enclosing scope, if there is one. The class is
    // entered there under its full name.
    if (AsScope* global = m_scopes.Back())
        global->AddProperty(name, node);
    // If the name was already taken, this is the id of the class defined earlier.
    node->SetType(classId, name);
    m_inClassDefinition = 0;

    // 11. The end of the file.
    if (m_context->GetParseFlags() & kAsParseClassFileTail) {
        // Reads one token and puts it back, so the check takes nothing away from the caller. A
        // semicolon, a comment or the end of the file may follow the class; anything else gives
        // 1140.
        GetToken(token);
        PushBack(token);
        if (token.type != ';' && token.type != AsScan::kTokenEndOfFile && token.type != AsScan::kTokenLineComment &&
            token.type != AsScan::kTokenBlockComment)
            Error(1140);
    }
    if (m_context->GetParseFlags() & kAsParseClassRootPath)
        if (AsPackageManager* manager = m_context->GetPackageManager())
            manager->AddClassRootAsPackagePath(name);
    return node;
}

// Runs over the parsed body once, with one map for functions and variables, so that any two
// members of one name meet there. Errors use the line of the member, because the scanner already
// stands behind the class.
void AsParse::CheckClassMembers(AsList* body, const CString& className, bool)
{
    // Getter and setter are kept apart because such a pair is the one case in which two functions
    // may share a name. For a plain function or a variable both stay null.
    struct Member {
        AsNode* declaration = nullptr;
        AsFunction* getter = nullptr;
        AsFunction* setter = nullptr;
    };
    std::map<CString, Member> members;
    // For class "a.b.C" a function named "C" is the constructor, and a member named "a" clashes
    // with the top package, which gives 1210 for a function and 1211 for a variable.
    const CString leaf = LeafOf(className);
    const CString topPackage = TopPackage(className);
    for (int i = 0; body && i < body->GetCount(); ++i) {
        AsNode* element = body->GetElement(i);
        if (!element || element->GetType() == kAsNodeEmpty || element->GetType() == kAsNodeComment)
            continue;
        const int line = element->GetLine();
        if (AsFunction* function = FunctionOf(element)) {
            if (!function->GetName()) {
                ErrorAt(line, 1097);
                continue;
            }
            const CString name = function->GetName()->GetString();
            const unsigned bits = AttributeBits(function);
            const bool constructor = name == leaf;
            int duplicate = 1096;
            if (!constructor) {
                // A name that differs from the class only in letter case is an ordinary method,
                // but probably a mistyped constructor, hence only a warning: "button" in class
                // Button.
                if (name.CompareNoCase(leaf) == 0)
                    WarningAt(line, 1198, name, leaf);
            } else if (bits & (AsAttributes::kStatic | AsAttributes::kGetter | AsAttributes::kSetter)) {
                // A static function or an accessor cannot be the constructor. The further
                // constructor checks are skipped, and a duplicate of it counts as an ordinary one
                // with 1096.
                ErrorAt(line, 1201);
            } else {
                duplicate = 1153;
                // Both are tested because a return type that could not be resolved has a name but
                // no id.
                if (function->GetReturnTypeId() != kAsTypeUnknown || !function->GetReturnTypeName().IsEmpty())
                    ErrorAt(line, 1155);
                // Gives the offending return statement itself, so the error lands on its line and
                // not on that of the constructor.
                if (AsNode* valueReturn = HasReturnStatements(function->GetBody()))
                    ErrorAt(valueReturn->GetLine(), 1154);
                if (AsList* statements = function->GetBody()) {
                    // Counts the statements without comments, so a call of super behind a leading
                    // comment is still the first. Only the statements directly in the body are
                    // looked at, not those in nested blocks.
                    int index = 0;
                    for (int s = 0; s < statements->GetCount(); ++s) {
                        AsNode* statement = statements->GetElement(s);
                        if (!statement || statement->GetType() == kAsNodeComment)
                            continue;
                        if (index++ > 0 && IsSuperCall(statement))
                            WarningAt(statement->GetLine(), 1194);
                    }
                }
            }
            m_context->ReportString(CString(u"   function ") + name);
            const bool getter = (bits & AsAttributes::kGetter) != 0;
            const bool setter = (bits & AsAttributes::kSetter) != 0;
            auto found = members.find(name);
            if (found != members.end()) {
                Member& member = found->second;
                // "get x" followed by "set x", or the reverse, completes the pair. A second "get
                // x" finds the getter in place and is a duplicate, and so is an accessor that
                // meets a plain function or a variable, where both slots are null.
                if (getter && member.setter && !member.getter)
                    member.getter = function;
                else if (setter && member.getter && !member.setter)
                    member.setter = function;
                else
                    ErrorAt(line, duplicate);
            } else {
                Member member;
                member.declaration = function;
                if (getter)
                    member.getter = function;
                if (setter)
                    member.setter = function;
                members.emplace(name, member);
            }
            if (!topPackage.IsEmpty() && name == topPackage)
                ErrorAt(line, 1210, name);
            continue;
        }
        if (element->GetType() == kAsNodeDeclareVars) {
            AsList* variables = static_cast<AsDeclareVars*>(element)->GetVariables();
            for (int v = 0; variables && v < variables->GetCount(); ++v) {
                auto* variable = dynamic_cast<AsLocalVar*>(variables->GetElement(v));
                // Entries that are not variable declarations, or that have no name, are passed
                // over.
                if (!variable || !variable->GetName())
                    continue;
                const CString name = variable->GetName()->GetString();
                m_context->ReportString(CString(u"   var ") + name);
                // Clashes with functions as well as with variables. The first declaration stays in
                // the map.
                if (members.count(name))
                    ErrorAt(line, 1096);
                else
                    members.emplace(name, Member{variable, nullptr, nullptr});
                if (!topPackage.IsEmpty() && name == topPackage)
                    ErrorAt(line, 1211, name);
            }
            continue;
        }
        // Besides functions, variables, comments and empty statements only an include may stand in
        // a class body.
        if (element->GetType() != kAsNodeInclude)
            ErrorAt(line, 1099);
    }
}

// Compares the name with the path from the right, one component at a time. For "src/a/B.as" and
// class "a.B", "B" equals "B", then "src/a" and "a" remain; the name has no dot left, so the loop
// ends and the last folder "a" decides. Folders further up are not compared.
bool AsParse::ClassnameMatchesFilename(const CString& name)
{
    if (AscAutoFormat::InAutoFormat())
        return true;
    CString path = m_context->GetCurrentFileName();
    // The name of the current stream serves when the context has none. With neither there is
    // nothing to compare, and the class is accepted.
    if (path.IsEmpty())
        if (AsStream* stream = m_scanner->GetCurrentStream())
            path = stream->fileName;
    if (path.IsEmpty())
        return true;
    if (path.GetLength() >= 3 && path.Right(3) == u".as")
        path = path.Left(path.GetLength() - 3);
    CString rest = name;
    bool matches = true;
    for (;;) {
        const int slash = path.ReverseFind(u'/');
        const int dot = rest.ReverseFind(u'.');
        if (slash < 0 || dot < 0)
            break;
        if (path.Mid(slash + 1) != rest.Mid(dot + 1)) {
            matches = false;
            break;
        }
        path = path.Left(slash);
        rest = rest.Left(dot);
    }
    if (matches) {
        const int slash = path.ReverseFind(u'/');
        const CString last = slash < 0 ? path : path.Mid(slash + 1);
        // A dot left in the rest means that the path ran out first: class "a.B" in a bare "B.as"
        // does not match.
        matches = rest.Find(u'.') < 0 && last == rest;
    }
    if (matches)
        return true;
    CString expected;
    AsPackageName(name).GetASPathAtLevel(1, expected, u"/");
    Error(1196, name, expected + u".as");
    return false;
}

void AsParse::RegisterDependency(const CString& name, AsScope* scope, bool hard)
{
    const int typeId = TypeOfName(name);
    // Ids up to 4 are built-in types without a class file of their own. An unknown type is let
    // through, because a class that has not been loaded yet is a dependency all the same.
    if (typeId <= 4 && typeId != kAsTypeUnknown)
        return;
    if (!scope) {
        // Without a scope the reference belongs to the class being parsed. A reference of that
        // class to itself is dropped, as is one outside any class.
        scope = InnermostClassScope();
        if (!scope || scope->GetClassName() == name)
            return;
    }
    // -1 marks a hard dependency, 0 a soft one. Names used in a member initialiser count as hard
    // even if the caller did not ask for it.
    scope->RegisterDependency(name, hard || m_inMemberInitialiser ? -1 : 0);
}

// Turns a dotted path into nested references, innermost first: "a.b.C" becomes the variable a,
// then a reference to "b" on it, then one to "C" on that. fullPath wins if it is given; otherwise
// the path is the name of classType followed by the parts that are not empty.
AsNode* AsParse::BuildArrayRef(AsNode* original, int classType, const CString& part1, const CString& part2,
                               const CString& fullPath, int type)
{
    const CString className = TypeName(classType);
    CString path = fullPath;
    if (path.IsEmpty()) {
        path = className;
        if (!part1.IsEmpty())
            path += CString(u".") + part1;
        if (!part2.IsEmpty())
            path += CString(u".") + part2;
    }
    // An empty path still yields one empty component, so components[0] below exists in any case.
    std::vector<CString> components;
    int start = 0;
    for (;;) {
        const int dot = path.Find(u'.', start);
        if (dot < 0) {
            components.push_back(path.Mid(start));
            break;
        }
        components.push_back(path.Mid(start, dot - start));
        start = dot + 1;
    }
    const CString classLeaf = LeafOf(className);
    AsNode* node = MakeVariable(components[0]);
    // The order decides: "this" takes the given type first, then type 2 marks the start of a
    // longer path, and only then is the component compared with the class name.
    if (components[0] == u"this" && type != kAsTypeUnknown)
        node->SetType(type, TypeName(type));
    else if (type == 2 && components.size() > 1)
        node->SetType(2, CString());
    else if (classType != kAsTypeUnknown && components[0] == className)
        node->SetType(classType, className);
    // Stops before the last component, which is appended below and gets no type here. For
    // "a.b.C.f" the loop covers b and C.
    for (size_t i = 1; i + 1 < components.size(); ++i) {
        auto* reference = Keep(new AsArrayReference(node, Keep(new AsString(components[i])), AsArrayReference::kDot));
        // The component that completes the class name gets the class type, so what follows it is
        // looked up in that class. A "prototype" component takes the type of the caller and is
        // marked as a prototype.
        if (classType > 4 && components[i] == classLeaf) {
            reference->SetType(classType, className);
        } else if (type == 2) {
            reference->SetType(2, CString());
        } else if (type > 4 && components[i] == u"prototype") {
            reference->SetType(type, TypeName(type));
            reference->SetPrototype(true);
        }
        node = reference;
    }
    if (components.size() > 1)
        node = Keep(new AsArrayReference(node, Keep(new AsString(components.back())), AsArrayReference::kDot));
    // Keeps the link from the expanded path back to the expression it replaces; a node is not made
    // its own original.
    if (original && original != node)
        node->SetOriginal(original);
    return node;
}

// ----- Interfaces

AsNode* AsParse::ParseInterface()
{
    m_context->RequireASVersion(2);
    m_context->RequireKesto(5);
    // Classes and interfaces share this flag, so an interface inside a class, or a class inside an
    // interface, is reported as nested.
    if (m_inClassDefinition)
        Error(1145);
    m_inClassDefinition = 1;
    if (m_context->GetActionType() == kActionClassFile) {
        if (m_classDefined)
            Error(1165);
    } else {
        Error(1143);
    }
    m_classDefined = 1;

    AsNode* nameExpression = nullptr;
    const CString name = ParseDeclarationName(nameExpression, false, CString(u"interface "));

    // 3. The extended interface.
    AsNode* extendedExpression = nullptr;
    CString extendedName;
    int extendedId = kAsTypeUnknown;
    Token token;
    GetToken(token);
    if (token.type == AsScan::kTokenExtends || token.type == AsScan::kTokenImplements) {
        // After the error "implements" is read as if it were "extends", so the name behind it is
        // still checked.
        if (token.type == AsScan::kTokenImplements)
            Error(1132);
        if (PeekToken() == AsScan::kTokenIdentifier)
            extendedExpression = ParseClassIDExpr(false);
        if (!extendedExpression) {
            Error(1094);
        } else {
            extendedName = GetFunctionName(extendedExpression);
            // Reported, but parsing goes on, unlike a class that extends itself.
            // CheckInterfaceImplementation guards its walk up the chain against such loops.
            if (extendedName == name)
                Error(1113);
            if (m_typecheckMode) {
                if (AsNode* expanded = ResolveLeafName(extendedName)) {
                    extendedExpression = expanded;
                    extendedName = expanded->GetTypeName().IsEmpty() ? MakeFullName(extendedName, false)
                                                                     : expanded->GetTypeName();
                }
                const int status = LoadSymbolTable(extendedName, false);
                const bool pending = status == 2 || status == 3;
                extendedId = TypeOfName(extendedName);
                // Same rules as for a superclass, with the test turned round: here the named type
                // must be an interface. A pending one is not judged.
                if (!pending) {
                    AsScope* extendedScope = extendedId != kAsTypeUnknown ? ClassScope(extendedId) : nullptr;
                    if (!extendedScope)
                        Error(1114);
                    else if (!extendedScope->IsInterface())
                        Error(1116);
                }
            }
        }
        GetToken(token);
        // Only one interface can be extended; the others are reported and read past up to the
        // body.
        while (token.type == ',') {
            Error(1134);
            ParseClassIDExpr(false);
            GetToken(token);
        }
    }
    PushBack(token);

    // 4. The scope.
    ParseChar('{');
    auto* scope = new AsScope;
    m_scopes.Push(scope);
    if (extendedExpression)
        RegisterDependency(extendedName, scope, true);
    int interfaceId = TypeOfName(name);
    // As for classes, only a type that already has a scope is a clash; the new scope is then left
    // without name and type.
    if (interfaceId != kAsTypeUnknown && ClassScope(interfaceId)) {
        Error(1100, name);
    } else {
        interfaceId = Types()->RegisterType(name);
        scope->SetClassName(name);
        scope->SetTypeId(interfaceId);
        // Also the case when the extended interface is unknown or type checking is off. Object
        // ends the chain, and the implementation check stops at it.
        if (extendedId == kAsTypeUnknown) {
            scope->SetSuperclassName(CString(u"Object"));
            scope->SetSupertypeId(kAsTypeObject);
        } else {
            scope->SetSuperclassName(extendedName);
            scope->SetSupertypeId(extendedId);
        }
        // The mark by which ParseClass tells an interface from a class, both behind "extends" and
        // behind "implements".
        scope->SetInterface(true);
        ClassScopes()->InsertClassScope(interfaceId, scope);
    }

    // 5. The body.
    ++m_interfaceDepth;
    AsList* body = ParseBlock();
    --m_interfaceDepth;
    // scope is not used after this, since the stack may have held the only reference to it.
    m_scopes.Pop();

    // 6. Members.
    CheckInterfaceMembers(body);

    // 7. The node.
    auto* node = Keep(new AsInterface(name, nameExpression, extendedExpression, body));
    if (AsScope* global = m_scopes.Back())
        global->AddProperty(name, node);
    node->SetType(interfaceId, name);
    m_inClassDefinition = 0;
    return node;
}

void AsParse::CheckInterfaceMembers(AsList* body)
{
    std::set<CString> names;
    for (int i = 0; body && i < body->GetCount(); ++i) {
        AsNode* element = body->GetElement(i);
        if (!element || element->GetType() == kAsNodeEmpty || element->GetType() == kAsNodeComment)
            continue;
        if (AsFunction* function = FunctionOf(element)) {
            if (!function->GetName()) {
                Error(1097);
                continue;
            }
            const CString name = function->GetName()->GetString();
            // The first declaration counts; a repeated one gets 1096 and no further checks. There
            // are no getter and setter pairs to allow for, as accessors are refused below.
            if (!names.insert(name).second) {
                Error(1096);
                continue;
            }
            const unsigned bits = AttributeBits(function);
            // The three tests are independent, so a private static method gets both 1110 and 1125.
            if (bits & (AsAttributes::kGetter | AsAttributes::kSetter))
                Error(1109);
            if (bits & AsAttributes::kPrivate)
                Error(1110);
            if (bits & AsAttributes::kStatic)
                Error(1125);
            continue;
        }
        if (element->GetType() == kAsNodeDeclareVars)
            Error(1107);
        else
            Error(1136);
    }
}

// Tells whether two declarations have the same signature: attributes, return type and the type of
// each parameter in order. Parameter names play no part. With either function missing there is no
// match.
bool FunctionsMatch(AsFunction* first, AsFunction* second)
{
    if (!first || !second)
        return false;
    AsAttributes* a = first->GetAttributes();
    AsAttributes* b = second->GetAttributes();
    if (a && b) {
        if (!a->IsEqual(*b))
            return false;
    } else if (a || b) {
        // Having no attributes means the same as being public and nothing else: "function f()"
        // matches "public function f()", but not "public static function f()".
        if ((a ? a : b)->GetBits() != AsAttributes::kPublic)
            return false;
    }
    if (first->GetReturnTypeId() != second->GetReturnTypeId())
        return false;
    AsList* p = first->GetParameters();
    AsList* q = second->GetParameters();
    if (!p || !q)
        return !p && !q;
    if (p->GetCount() != q->GetCount())
        return false;
    for (int i = 0; i < p->GetCount(); ++i) {
        AsNode* x = p->GetElement(i);
        AsNode* y = q->GetElement(i);
        // A missing parameter node counts as one of unknown type.
        if ((x ? x->GetTypeId() : kAsTypeUnknown) != (y ? y->GetTypeId() : kAsTypeUnknown))
            return false;
    }
    return true;
}

// Checks the methods of each listed interface, and of those it extends, against the class. It
// needs the types that ParseClass stored in the interface expressions; one left unknown is passed
// over without an error.
void AsParse::CheckInterfaceImplementation(AsClass* classNode)
{
    if (!classNode)
        return;
    const int classId = classNode->GetTypeId();
    AsScope* classScope = ClassScope(classId);
    AsList* interfaces = classNode->GetInterfaces();
    if (!classScope || !interfaces)
        return;
    const int classLine = classNode->GetLine();
    // Shared by all the interfaces of the class, so that two of them asking for different
    // signatures under one name are found. Such a method gets 1159 and is not compared with the
    // class, which could satisfy only one of them.
    std::map<CString, AsFunction*> seen;
    for (int i = 0; i < interfaces->GetCount(); ++i) {
        AsNode* element = interfaces->GetElement(i);
        if (!element)
            continue;
        // Ends the walk if interfaces extend each other in a circle. It starts afresh for each
        // listed interface.
        std::set<int> visited;
        int id = element->GetTypeId();
        while (id != kAsTypeUnknown && id != kAsTypeObject && visited.insert(id).second) {
            AsScope* interfaceScope = ClassScope(id);
            if (!interfaceScope)
                break;
            for (const auto& [name, declaration] : interfaceScope->GetProperties()) {
                AsFunction* member = FunctionOf(declaration);
                if (!member)
                    continue;
                auto earlier = seen.find(name);
                if (earlier != seen.end()) {
                    if (!FunctionsMatch(member, earlier->second)) {
                        ErrorAt(classLine, 1159);
                        continue;
                    }
                } else {
                    seen.emplace(name, member);
                }
                int owner = kAsTypeUnknown;
                // A missing method is reported at the class, as it has no line of its own. A wrong
                // signature (1122) or a member that is not a function (1120) is reported where it
                // is declared.
                AsNode* implementation = LookupClassProperty(classId, name, owner, true);
                if (!implementation) {
                    ErrorAt(classLine, 1119, name, interfaceScope->GetClassName());
                } else if (AsFunction* method = FunctionOf(implementation)) {
                    if (!FunctionsMatch(method, member))
                        ErrorAt(method->GetLine(), 1122);
                } else {
                    ErrorAt(implementation->GetLine(), 1120);
                }
            }
            // On to the extended interface; ParseInterface enters Object when there is none, which
            // ends the loop.
            id = interfaceScope->GetSupertypeId();
        }
    }
}

// ----- Imports

AsNode* AsParse::ParseImport()
{
    m_context->RequireASVersion(2);
    m_context->RequireKesto(5);
    if (m_inClassDefinition) {
        Error(1188);
        ParseSemicolon();
        // An import with empty names, so that the caller gets a node in spite of the error.
        return Keep(new AsImport(CString(), MakeVariable(CString())));
    }
    AsNode* nameExpression = ParseClassIDExpr(true);
    CString name;
    if (!nameExpression)
        Error(1093);
    else
        name = GetFunctionName(nameExpression);
    // With type checking off the name is not resolved or registered; only the node is built.
    if (nameExpression && !(m_context->GetParseFlags() & kAsParseTypecheckOff)) {
        const CString& className = m_context->GetClassName();
        CString leaf;
        CString classLeaf;
        CString known;
        const bool dotted = GetLeafName(name, leaf);
        // The order of the cases matters. While a.C is compiled, importing a.C itself is fine,
        // importing b.C gives 1189, and importing b.D after c.D gives 1190. Only a leaf that is
        // still free goes to the package manager.
        if (name == className) {
            m_imports->RegisterFullName(name);
        } else if (dotted && GetLeafName(className, classLeaf) && leaf == classLeaf) {
            Error(1189, name, className);
        } else if (dotted && (m_imports->LookupSimpleName(leaf, known) || m_wildcards.Lookup(leaf, known))) {
            Error(1190, name, known);
        } else if (AsPackageManager* manager = m_context->GetPackageManager()) {
            bool isPackage = false;
            // 0 is a single class that was found, 1 a name that was not. After 4 the wildcard
            // table holds the short names that clashed, and each is reported with the full name it
            // already stands for.
            const int result = manager->ImportPackage(name, m_wildcards, isPackage);
            if (result == 0) {
                m_imports->RegisterFullName(name);
            } else if (result == 1) {
                Error(isPackage ? 1197 : 1142, name);
            } else if (result == 4) {
                for (const auto& [shortName, full] : m_wildcards.GetConflicts()) {
                    CString existing;
                    m_wildcards.Lookup(shortName, existing);
                    Error(1190, full, existing);
                }
                // Cleared after reporting, or the next clashing import would report these again.
                m_wildcards.ClearConflicts();
            }
        }
    }
    ParseSemicolon();
    return Keep(new AsImport(name, nameExpression));
}

// ----- "intrinsic"

AsNode* AsParse::ParseIntrinsic()
{
    // Members of a class and declarations that already carry attributes cannot be intrinsic.
    if (m_inClassBody || m_pendingAttributes) {
        Error(1177);
        return nullptr;
    }
    const int next = PeekToken();
    switch (next) {
    case AsScan::kTokenClass:
    case AsScan::kTokenDynamic:
    case AsScan::kTokenIntrinsic:
        // The next token was only peeked at. The value 2 makes ParseClass read it along with any
        // further modifiers.
        return ParseClass(2);
    case AsScan::kTokenVar:
    case AsScan::kTokenFunction:
        // The declaration itself is not parsed here. The attribute waits in m_pendingAttributes
        // for the variable or function that follows, so null is no failure in this case, unlike
        // after 1177.
        m_pendingAttributes = Keep(new AsAttributes);
        m_pendingAttributes->AddAttribute(AsAttributes::kIntrinsic);
        return nullptr;
    default:
        Error(1177);
        return nullptr;
    }
}

void AsParse::InsertIntrinsicTopLevel()
{
    // Made before the test below, so the parser has a symbol table even if toplevel.as is not
    // read.
    m_symbolTable = std::make_unique<AsSymbolTable>();
    if (!IsActionScript2() || !m_typecheckMode || s_readingTopLevel)
        return;
    // Static, so a parser started while toplevel.as is being read does not read it again. There is
    // no return between here and the reset at the end; one added later would have to clear it.
    s_readingTopLevel = true;
    // What toplevel.as declares thus lands in the global scope, not in one of the script.
    m_scopes.Push(m_symbolTable->GetGlobalScope());
    CString text;
    CString path;
    if (AsPackageManager* manager = m_context->GetPackageManager())
        if (manager->FindASFile(CString(u"toplevel.as"), path))
            manager->ReadPackageFile(path, text);
    // Compared at the end: if toplevel.as itself has errors, its types cannot be relied on and
    // type checking is turned off.
    const int errorsBefore = m_context->GetErrorCount();
    if (text.IsEmpty()) {
        m_context->SetParseFlags(m_context->GetParseFlags() | kAsParseTypecheckOff);
        // Not a line of the script: the class path lacks the file.
        m_context->ReportWarning(m_scanner->GetCurrentStream(), 1202, 0);
    } else {
        AsStrStream* stream =
            AsScan::CreateAsStrStreamFromCString(text, u"toplevel.as", std::rand() & 0x7fff, 0xFFFFFFFFu);
        stream->recordForDebug = false;
        stream->fileName = u"toplevel.as";
        // The file's end is the end of its input: the script waits aside.
        AsScan::SavedInput script;
        m_scanner->SetInputAside(script);
        m_scanner->PushStream(stream);
        const unsigned flags = m_context->GetParseFlags();
        // The two flags hold only while this file is read. An end-of-init-clip token then ends the
        // loop below just as the end of the file does.
        m_context->SetParseFlags(flags | kAsParseInitClipChecks | kAsParseInitClipTokens);
        std::vector<AsScan::Token> saved;
        // Tokens of the script that were pushed back would otherwise come out ahead of the first
        // token of toplevel.as. The second swap brings them back and drops what this file left
        // over.
        saved.swap(m_pushBack);
        for (;;) {
            const int next = PeekToken();
            if (next == AsScan::kTokenEndOfFile || next == AsScan::kTokenEndInitClip)
                break;
            // A null statement ends the reading, so the loop cannot run on without making
            // progress.
            if (!ParseStatement())
                break;
        }
        m_pushBack.swap(saved);
        // Nesting reached in toplevel.as must not count against the script that follows.
        m_tooDeep = false;
        m_nesting = 0;
        m_context->SetParseFlags(flags);
        m_scanner->RestoreInput(script);
    }
    m_scopes.Pop();
    if (!m_topLevelScope) {
        // A copy, so what the script later adds to the global scope does not appear in it. It is
        // made once, and AddRef keeps it alive for this parser.
        m_topLevelScope = new AsScope(*m_symbolTable->GetGlobalScope());
        m_topLevelScope->AddRef();
    }
    // Has to come after the flags were restored above, or the restoring would turn type checking
    // on again.
    if (m_context->GetErrorCount() != errorsBefore)
        m_context->SetParseFlags(m_context->GetParseFlags() | kAsParseTypecheckOff);
    s_readingTopLevel = false;
}
