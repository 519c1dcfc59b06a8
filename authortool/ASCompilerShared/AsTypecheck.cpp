// The type checker: one walk over a parsed tree that checks the typing
// rules of ActionScript 2 and rewrites what a name inside a class means
// (implicit "this", static paths, statement functions of movie-clip
// classes, accessor calls); the checking of the class files a compile
// loaded; and the helpers both use.
#include "ASCompilerShared/AsParse.h"

#include <set>
#include <vector>

#include "ASCompilerShared/AsCompiler.h"
#include "ASCompilerShared/AsDeclNodes.h"
#include "ASCompilerShared/AsExprNodes.h"
#include "ASCompilerShared/AsKeywords.h"
#include "ASCompilerShared/AsParseInternal.h"
#include "ASCompilerShared/AsStatementNodes.h"
#include "ASCompilerShared/AsStream.h"

namespace {

using namespace asparse;

// The deepest tree the checker descends (the parser's trees stay below).
constexpr int kMaxTypecheckDepth = 5000;

bool IsAssignmentOperator(int code)
{
    // The shift assignments form a second range of codes, apart from the first. Both ranges
    // include their end values, so a new assignment operator counts here only if its code falls
    // inside one of them.
    return (code >= kAsOpAssign && code <= kAsOpBitXorAssign) ||
           (code >= kAsOpShiftLeftAssign && code <= kAsOpShiftRightUnsignedAssign);
}

bool IsUnknown(int type)
{
    // Two values mean that nothing is known: 0, which TypecheckVariable treats as not typed yet,
    // and kAsTypeUnknown, the result of a failed resolution. The checks let both pass, so one
    // unresolved name does not set off a chain of mismatches.
    return type == 0 || type == kAsTypeUnknown;
}

// The name of a variable node; empty for get and eval.
} // namespace

// ----- Helpers

bool AsParse::IsAssignable(int valueType, int targetType) const
{
    if (valueType == targetType || IsUnknown(valueType) || IsUnknown(targetType))
        return true;
    std::set<int> seen;
    int id = valueType;
    // The set of ids already met ends the loop when a damaged or circular extends chain returns to
    // a class.
    while (seen.insert(id).second) {
        AsScope* scope = ClassScope(id);
        if (!scope)
            return false;
        if (id == targetType)
            return true;
        FPOSITION position = scope->GetImplementedNames().GetStartPosition();
        while (position) {
            CString name;
            int unused = 0;
            scope->GetImplementedNames().GetNextAssoc(position, name, unused);
            std::set<int> chain;
            // Each interface gets its own chain set, so two interfaces with a common parent both
            // reach it. An interface without a loaded scope ends only its own chain, not the
            // search.
            for (int interfaceId = TypeOfName(name); chain.insert(interfaceId).second;) {
                if (interfaceId == targetType)
                    return true;
                AsScope* interfaceScope = ClassScope(interfaceId);
                if (!interfaceScope)
                    break;
                interfaceId = interfaceScope->GetSupertypeId();
            }
        }
        id = scope->GetSupertypeId();
    }
    return false;
}

bool AsParse::DescendsFrom(int classType, const CString& ancestor) const
{
    // Names are compared here rather than ids. The class itself counts as its own descendant, and
    // the superclass name is tested before its scope is fetched, so an ancestor that is named but
    // not loaded is still recognised.
    std::set<int> seen;
    for (int id = classType; seen.insert(id).second;) {
        AsScope* scope = ClassScope(id);
        if (!scope)
            return false;
        if (scope->GetClassName() == ancestor)
            return true;
        if (scope->GetSuperclassName() == ancestor)
            return true;
        id = TypeOfName(scope->GetSuperclassName());
    }
    return false;
}

bool AsParse::IsAccessorAccess(AsNode* node) const
{
    // The mark is set by TypecheckMember once the member is known to have a getter or setter, and
    // cleared by RewriteAccessors when the access becomes a call. The answer therefore holds only
    // between those two steps.
    AsString* member = DotMember(node);
    return member && member->GetCheckerMark();
}

int AsParse::GetGetterSetterType(AsNode* node, bool wantGetter, bool& found)
{
    found = false;
    // The object must have been typed before this is called, since its type id selects the class
    // to search. A non-null DotMember result also tells that the node is an array reference, which
    // the cast below relies on.
    AsString* member = DotMember(node);
    if (!member)
        return kAsTypeUnknown;
    AsNode* object = static_cast<AsArrayReference*>(node)->GetObject();
    const int objectType = object ? object->GetTypeId() : kAsTypeUnknown;
    if (objectType <= kAsTypeVoid)
        return kAsTypeUnknown;
    int owner = kAsTypeUnknown;
    if (!LookupClassProperty(objectType, member->GetString(), owner, false))
        return kAsTypeUnknown;
    AsScope* scope = ClassScope(owner);
    if (!scope)
        return kAsTypeUnknown;
    // A getter and a setter share one property name, so the entries under that name are tried in
    // turn until one has the wanted attribute. A setter also needs exactly one parameter, whose
    // type becomes the result; a getter gives its return type. If none fits, found stays false and
    // the type is unknown.
    for (int i = 0; i < scope->GetNumProperties(member->GetString()); ++i) {
        AsFunction* function = FunctionOf(scope->GetPropertyAt(member->GetString(), i));
        if (!function)
            continue;
        if (!wantGetter && HasAttribute(function, AsAttributes::kSetter) && function->GetParameters() &&
            function->GetParameters()->GetCount() == 1) {
            found = true;
            AsNode* parameter = function->GetParameters()->GetElement(0);
            return parameter ? parameter->GetTypeId() : kAsTypeUnknown;
        }
        if (wantGetter && HasAttribute(function, AsAttributes::kGetter)) {
            found = true;
            return function->GetReturnTypeId();
        }
    }
    return kAsTypeUnknown;
}

int AsParse::ResolveParameterTypes(AsNode* target, AsNode* value, int targetType)
{
    if (!value)
        return kAsTypeUnknown;
    // Reading an accessor yields what its getter returns, not the type stored on the member.
    // Without a getter the result is unknown, which IsAssignable accepts.
    if (IsAccessorAccess(value)) {
        bool found = false;
        return GetGetterSetterType(value, true, found);
    }
    // A target node gives the expected type when there is one; a return statement has none and
    // passes the type itself.
    const int expected = target ? target->GetTypeId() : targetType;
    const int valueKind = value->GetType();
    // The name of a class used as a value stands for its constructor, so it fits where a Function
    // is expected, although the node carries the type of the class.
    if (expected == kAsTypeFunction && (valueKind == kAsNodeVariable || valueKind == kAsNodeArrayReference) &&
        TypeOfName(GetFunctionName(value)) > 4)
        return kAsTypeFunction;
    // A level path counts as a MovieClip only where a MovieClip is expected; elsewhere it keeps
    // its own type. The MovieClip id is compared only if that class is known, or an unknown
    // expectation would match it.
    const int movieClip = TypeOfName(CString(u"MovieClip"));
    if (movieClip != kAsTypeUnknown && expected == movieClip && IsLevelPath(VariableName(value)))
        return movieClip;
    return value->GetTypeId();
}

bool AsParse::CheckCompileTimeConstantExpr(AsNode* node)
{
    // The nodes being examined: one met again is not constant (a cycle).
    std::set<AsNode*> active;
    struct Check {
        AsParse& parser;
        std::set<AsNode*>& active;
        bool operator()(AsNode* node, int depth)
        {
            if (!node)
                return true;
            // The set holds only the nodes on the current path. With a initialised from b and b
            // from a, the walk comes back to the reference to b while it is still active and
            // answers false. Erasing the node afterwards lets a subtree shared by two operands be
            // examined twice without being mistaken for a cycle.
            if (depth > kMaxTypecheckDepth || !active.insert(node).second)
                return false;
            const bool constant = Examine(node, depth);
            active.erase(node);
            return constant;
        }
        bool All(AsNode* node, int depth)
        {
            for (int i = 0; i < node->GetNumChild(); ++i)
                if (!(*this)(node->GetChild(i), depth + 1))
                    return false;
            return true;
        }
        bool Examine(AsNode* node, int depth)
        {
            switch (node->GetType()) {
            case kAsNodeVariable:
            case kAsNodeArrayReference: {
                // A name is constant if it refers to a function, or to a variable whose own
                // initial value is constant. Without a definition nothing is known of its value,
                // so the answer is false.
                AsNode* definition = node->GetDefinition();
                if (!definition)
                    return false;
                if (definition->GetType() == kAsNodeFunction)
                    return true;
                if (definition->GetType() == kAsNodeLocalVar)
                    return (*this)(static_cast<AsLocalVar*>(definition)->GetValue(), depth + 1);
                return false;
            }
            case kAsNodeGroup:
                return (*this)(static_cast<AsGroup*>(node)->GetInner(), depth + 1);
            case kAsNodeOper:
            case kAsNodeList:
                return All(node, depth);
            case kAsNodeLocalVar:
                return (*this)(static_cast<AsLocalVar*>(node)->GetValue(), depth + 1);
            case kAsNodeCallFunction: {
                auto* call = static_cast<AsCallFunction*>(node);
                // Only a call whose name is a type in this id range counts as constant, and then
                // only with constant arguments. A call to an ordinary function fails, whatever it
                // returns.
                const int type = parser.TypeOfName(GetFunctionName(call->GetFunction()));
                if (type < kAsTypeNumber || type > kAsTypeFunctionArguments)
                    return false;
                AsNode* arguments = call->GetArguments();
                return !arguments || All(arguments, depth);
            }
            case kAsNodeConstant:
            case kAsNodeNumber:
            case kAsNodeString:
            case kAsNodeFunction:
                return true;
            default:
                return false;
            }
        }
    };
    return Check{*this, active}(node, 0);
}

AsScope* AsParse::GetWithScope(AsNode* expression)
{
    // The path is collected from its right end and each name is put in front, so a.b.c gives a, b,
    // c. The first name is then looked up in the open scopes and each later one in the class of
    // the name before it. A call or computed index anywhere in the path gives null, and no scope
    // is then opened for the with statement.
    std::vector<CString> names;
    for (AsNode* node = expression; node;) {
        if (node->GetType() == kAsNodeVariable) {
            const CString name = VariableName(node);
            if (name.IsEmpty())
                return nullptr;
            names.insert(names.begin(), name);
            break;
        }
        AsString* member = DotMember(node);
        if (!member)
            return nullptr;
        names.insert(names.begin(), member->GetString());
        node = static_cast<AsArrayReference*>(node)->GetObject();
        if (names.size() > static_cast<size_t>(kMaxTypecheckDepth))
            return nullptr;
    }
    if (names.empty())
        return nullptr;
    AsNode* declaration = LookupScopes(names[0]);
    if (!declaration)
        return nullptr;
    int type = declaration->GetTypeId();
    for (size_t i = 1; i < names.size(); ++i) {
        if (!ClassScope(type))
            return nullptr;
        int owner = kAsTypeUnknown;
        declaration = LookupClassProperty(type, names[i], owner, false);
        if (!declaration)
            return nullptr;
        type = declaration->GetTypeId();
    }
    return ClassScope(type);
}

// ----- Rewrites of names inside classes

AsNode* AsParse::ResolveThis(const CString& name, AsNode* node, int classType, bool inStatic, bool inStaticInit)
{
    // A null result means the node stays as it is. Only a bare name or property is handled; for a
    // longer path Typecheck gets here again with the path's first name as the child.
    if (!node || (node->GetType() != kAsNodeVariable && node->GetType() != kAsNodeProperty) || classType <= 4)
        return nullptr;
    const CString head = HeadOf(name);
    // A local of a function (or a with scope) hides the members.
    for (int i = m_scopes.GetLength() - 1; i >= 1; --i)
        if (m_scopes[i]->LookupProperty(head))
            return nullptr;
    int owner = kAsTypeUnknown;
    AsNode* member = LookupClassProperty(classType, head, owner, true);
    if (!member && head != u"this")
        return nullptr;
    // The word this has no member entry, so the current class stands in as owner. That lets it run
    // into the static checks below, where it is an error, before it is returned unchanged for
    // instance code.
    if (!member)
        owner = classType;
    const CString ownerName = TypeName(owner);
    // The class's own name finds its constructor as a member, and must not become this.Foo.
    if (head == LeafOf(ownerName))
        return nullptr;
    // A static member is reached through the class that declares it: count declared in demo.Base
    // and used in a subclass becomes demo.Base.count.
    if (member && HasAttribute(member, AsAttributes::kStatic))
        return BuildArrayRef(node, owner, head, CString(), CString(), 1);
    if (inStatic) {
        ErrorAt(node->GetLine(), 1144);
        return nullptr;
    }
    if (inStaticInit) {
        ErrorAt(node->GetLine(), 1178);
        return nullptr;
    }
    if (head == u"this")
        return nullptr;
    // With one scope open the code stands in the class body, outside any function, where there is
    // no instance. The name is then reached through the prototype of its owner; inside a method,
    // count becomes this.count.
    if (m_scopes.GetLength() <= 1)
        return BuildArrayRef(node, owner, CString(u"prototype"), name, CString(), classType);
    return BuildArrayRef(node, kAsTypeUnknown, CString(), CString(), CString(u"this.") + name, classType);
}

AsNode* AsParse::ResolveStaticRef(const CString& name, AsNode* node, bool inCallee, int classType)
{
    if (!node || node->GetType() != kAsNodeArrayReference)
        return nullptr;
    CString left = name;
    CString right;
    int typeId = kAsTypeUnknown;
    bool throughShortName = false;
    // Names move from the end of left to the front of right until left is a class. For
    // demo.Foo.bar.baz, left is first demo.Foo.bar, which is no class, then demo.Foo, which is;
    // right is then bar.baz, the member bar and the rest baz. Running out of dots means that no
    // class leads the path.
    for (;;) {
        const int dot = left.ReverseFind(u'.');
        if (dot < 0)
            return nullptr;
        const CString last = left.Mid(dot + 1);
        left = left.Left(dot);
        right = right.IsEmpty() ? last : last + u"." + right;
        typeId = TypeOfName(left);
        throughShortName = false;
        if (typeId <= 4 || !ClassScope(typeId)) {
            CString full;
            // A short name is tried through the imports, then through the wildcard imports. The
            // flag forces a rewrite later even if the member is declared in that very class, since
            // the emitted path must hold the full name.
            if (m_imports->LookupSimpleName(left, full) || m_wildcards.Lookup(left, full)) {
                typeId = TypeOfName(full);
                throughShortName = true;
            }
        }
        if (typeId > 4 && ClassScope(typeId))
            break;
    }
    const CString member = HeadOf(right);
    const CString rest = right.Find(u'.') < 0 ? CString() : right.Mid(right.Find(u'.') + 1);
    int owner = kAsTypeUnknown;
    AsNode* declaration = LookupClassProperty(typeId, member, owner, true);
    if (!declaration) {
        AsScope* scope = ClassScope(typeId);
        // A dynamic class may gain members at run time, and a bracketed access is not checked by
        // name, so neither reports an undeclared member. The error number tells a call from a
        // plain access.
        if (static_cast<AsArrayReference*>(node)->GetAccessKind() == AsArrayReference::kDot && scope &&
            !scope->IsDynamic())
            ErrorAt(node->GetLine(), inCallee ? 1135 : 1103, member);
        return nullptr;
    }
    // The prototype entry is not a declaration with attributes, so it has to be handled before the
    // static check, which would reject it.
    if (member == u"prototype" && !IsDeclaration(declaration)) {
        if (throughShortName)
            return BuildArrayRef(node, typeId, member, rest, CString(), 1);
        return nullptr;
    }
    if (!IsDeclaration(declaration) || !HasAttribute(declaration, AsAttributes::kStatic)) {
        ErrorAt(node->GetLine(), 1146);
        return nullptr;
    }
    if (HasAttribute(declaration, AsAttributes::kPrivate)) {
        bool allowed = false;
        std::set<int> seen;
        // A private static is open to its owner and to classes below it. With x declared in A and
        // B extending A, code in B climbs from B to A and meets the owner; an unrelated class
        // climbs to Object without meeting it and gets error 1106.
        for (int id = classType; id != kAsTypeUnknown && seen.insert(id).second;) {
            if (id == owner) {
                allowed = true;
                break;
            }
            AsScope* scope = ClassScope(id);
            if (!scope || id == kAsTypeObject)
                break;
            id = scope->GetSupertypeId();
        }
        if (!allowed) {
            ErrorAt(node->GetLine(), 1106);
            return nullptr;
        }
    }
    // A path that already names the declaring class in full needs no change. An inherited static
    // is rebuilt on its real owner.
    if (owner != typeId || throughShortName)
        return BuildArrayRef(node, owner, member, rest, CString(), 1);
    return nullptr;
}

AsNode* AsParse::ResolveStatementForThis(AsNode* node, int classType, bool inStatic)
{
    if (!node || inStatic)
        return nullptr;
    // In a class derived from MovieClip, a statement function acts on the instance: a statement
    // whose keyword is play becomes the call this.play with the same parameters. Static code has
    // no instance, so it keeps the statement, as do classes that don't descend from MovieClip.
    const int statement = node->GetStatementType();
    if (statement == -1 || !DescendsFrom(classType, CString(u"MovieClip")))
        return nullptr;
    CString keyword;
    if (!AsKeywords::GetInstance()->GetFunction(statement, keyword))
        return nullptr;
    AsNode* callee = BuildArrayRef(nullptr, kAsTypeUnknown, CString(), CString(), CString(u"this.") + keyword, 1);
    // The call gets a list even when the statement had none.
    AsList* parameters = node->GetParameterList();
    if (!parameters)
        parameters = new AsList;
    Keep(parameters);
    auto* call = Keep(new AsCallFunction(callee, parameters, false));
    call->SetStatementMark(AsNode::kStatement);
    call->SetPositionFlag(node->HasPosition());
    call->SetOriginal(node);
    return call;
}

// ----- Accessor calls

void AsParse::RewriteAccessors(AsNode* node)
{
    // The work is done from the parent because the whole child is replaced by SetChild. A read of
    // o.x becomes o.__get__x(), and o.x = v becomes o.__set__x(v). The children must have been
    // typechecked first, since that sets the marks this relies on.
    for (int i = 0; i < node->GetNumChild(); ++i) {
        AsNode* child = node->GetChild(i);
        if (!child)
            continue;
        AsNode* reference = child;
        AsNode* value = nullptr;
        bool setter = false;
        if (child->GetType() == kAsNodeOper && static_cast<AsOper*>(child)->GetOperator() == kAsOpAssign) {
            reference = static_cast<AsOper*>(child)->GetFirst();
            value = static_cast<AsOper*>(child)->GetSecond();
            setter = true;
        }
        // A compound assignment such as o.x += 1 doesn't pass this test: its operator is not the
        // plain one, so the operator node itself is examined, and that is not a dotted member.
        AsString* member = DotMember(reference);
        if (!member || !member->GetCheckerMark())
            continue;
        // An access through C.prototype names the slot itself and keeps its plain form.
        AsNode* object = static_cast<AsArrayReference*>(reference)->GetObject();
        if (LeafOf(GetFunctionName(object)) == u"prototype")
            continue;
        bool found = false;
        const int type = GetGetterSetterType(reference, !setter, found);
        // An assignment to a property without a fitting setter stays an assignment.
        if (setter && !found)
            continue;
        // The type had to be fetched before the rename, because the lookup goes by the declared
        // name. Clearing the mark keeps the renamed member from being taken for an accessor again
        // and renamed twice.
        const CString memberName = member->GetString();
        member->SetString(CString(setter ? u"__set__" : u"__get__") + memberName);
        member->SetOriginal(Keep(new AsString(memberName)));
        member->SetCheckerMark(0);
        auto* arguments = Keep(new AsList);
        if (setter)
            arguments->Append(value);
        auto* call = Keep(new AsCallFunction(reference, arguments, false));
        if (child->HasPosition()) {
            call->SetPositionFlag(true);
            call->SetStatementMark(AsNode::kStatement);
        }
        SetDebugInfo(call, child->GetModuleId(), child->GetLine());
        call->SetOriginal(child);
        // Steps that run after the rewrite, such as the check of a return value, read the getter's
        // type from the call node.
        if (!setter)
            call->SetType(type, TypeName(type));
        node->SetChild(i, call);
    }
}

// ----- Calls, variables and members

void AsParse::TypecheckCall(AsNode* node, int classType)
{
    auto* call = static_cast<AsCallFunction*>(node);
    AsNode* callee = call->GetFunction();
    // An unknown callee ends the check before anything is compared, and the call keeps the type it
    // has.
    if (!callee || callee->GetTypeId() == kAsTypeUnknown)
        return;
    const CString name = GetFunctionName(callee);
    const int namedType = TypeOfName(name);
    AsList* arguments = dynamic_cast<AsList*>(call->GetArguments());
    const int argumentCount = arguments ? arguments->GetCount() : 0;
    // A class name called without new is a cast: Foo(x) takes the type Foo and needs exactly one
    // argument. Date is left out and goes on as an ordinary call.
    if (!call->IsNew() && namedType >= AsTypeTable::kFirstUserType && name != u"Date") {
        call->SetCast(true);
        call->SetType(namedType, name);
        if (argumentCount != 1)
            ErrorAt(node->GetLine(), 1000);
        return;
    }
    AsFunction* target = nullptr;
    bool superCall = false;
    if (call->IsNew() && namedType >= kAsTypeVoid) {
        // The constructor is the function under the last part of the class name, so new
        // demo.Foo(1) looks for Foo in the scope of demo.Foo when the callee has no function as
        // its definition.
        target = FunctionOf(callee->GetDefinition());
        if (!target)
            if (AsScope* scope = ClassScope(namedType))
                target = FunctionOf(scope->LookupProperty(LeafOf(name)));
        if (target && HasAttribute(target, AsAttributes::kPrivate) && callee->GetTypeId() > 4) {
            // A private constructor is open only where the current class has a property of the
            // same name, as the class itself does.
            AsScope* current = ClassScope(classType);
            if (!current || !current->LookupProperty(LeafOf(name)))
                ErrorAt(node->GetLine(), 1106);
        }
    } else if (classType > 4 && VariableName(callee) == u"super") {
        superCall = true;
        // A call of super means the constructor of the superclass. If either class isn't loaded,
        // target stays null and the arguments go unchecked.
        if (AsScope* scope = ClassScope(classType))
            if (AsScope* superScope = ClassScope(scope->GetSupertypeId()))
                target = FunctionOf(superScope->LookupProperty(LeafOf(superScope->GetClassName())));
    } else {
        target = FunctionOf(callee->GetDefinition());
    }
    if (target && arguments) {
        AsList* parameters = target->GetParameters();
        // Only positions present in both lists are compared. With three parameters and two
        // arguments, two pairs are checked, and the difference in number is not reported.
        const int count = parameters ? std::min(parameters->GetCount(), argumentCount) : 0;
        for (int i = 0; i < count; ++i) {
            AsNode* parameter = parameters->GetElement(i);
            AsNode* argument = arguments->GetElement(i);
            if (!parameter || !argument)
                continue;
            const int parameterType = parameter->GetTypeId();
            const int argumentType = ResolveParameterTypes(parameter, argument, parameterType);
            if (IsUnknown(parameterType) || IsUnknown(argumentType))
                continue;
            if (!IsAssignable(argumentType, parameterType))
                ErrorAt(node->GetLine(), superCall ? 1147 : 1101);
        }
    }
    if (call->IsNew() && namedType >= kAsTypeVoid) {
        // The result of new is the class, whatever return type its constructor declares.
        call->SetType(namedType, name);
        return;
    }
    if (target) {
        call->SetType(target->GetReturnTypeId(), TypeName(target->GetReturnTypeId()));
        return;
    }
    // With no function found, the definition may still show that the name is not callable: a
    // variable declared as Number gives error 1104. A variable typed Function, or without a type,
    // is accepted.
    AsNode* definition = callee->GetDefinition();
    if (definition && definition->GetType() != kAsNodeFunction && definition->GetTypeId() != kAsTypeFunction &&
        !IsUnknown(definition->GetTypeId()))
        ErrorAt(node->GetLine(), 1104, name);
    call->SetType(kAsTypeUnknown, CString());
}

void AsParse::TypecheckVariable(AsNode* node, int classType, bool inCallee, bool inStatic)
{
    auto* variable = static_cast<AsVariable*>(node);
    const CString name = VariableName(node);
    if (name.IsEmpty())
        return;
    // The definition is what the class holds under its own short name, so a later call through
    // this node finds the constructor.
    auto takeClass = [&](int id) {
        node->SetType(id, name);
        if (AsScope* scope = ClassScope(id))
            node->SetDefinition(scope->LookupProperty(LeafOf(name)));
    };
    auto resolvedGlobally = [&]() {
        const int id = TypeOfName(name);
        if (id >= 2) {
            takeClass(id);
            return true;
        }
        if (IsPackageLevel(name)) {
            // Type 2 marks the leading part of a package path. TypecheckMember tests for it and
            // extends the path by one name at a time until a class is reached.
            node->SetType(2, CString());
            return true;
        }
        return false;
    };
    if (classType <= 4) {
        if (node->GetTypeId() > 11 && !LookupScopes(name) && !m_scopes.Empty()) {
            const int id = TypeOfName(name);
            if (id >= 2)
                takeClass(id);
        }
    } else {
        if ((name == u"this" || name == u"super") && inStatic)
            ErrorAt(node->GetLine(), 1175, name);
        bool found = false;
        // Scopes are searched from the innermost outwards. A local found in an inner scope is only
        // noted as found, which stops the search through classes and members; if its type is still
        // 0, the block at the end copies it from the declaration.
        for (int i = m_scopes.GetLength() - 1; i >= 0 && !found; --i) {
            AsNode* declaration = m_scopes[i]->LookupProperty(name);
            if (!declaration)
                continue;
            found = true;
            const int type = declaration->GetType();
            if (i == 0) {
                if (type != kAsNodeClass && type != kAsNodeInterface) {
                    node->SetType(declaration->GetTypeId(), declaration->GetTypeName());
                    node->SetDefinition(declaration);
                }
            } else if (name == u"this") {
                node->SetType(declaration->GetTypeId(), declaration->GetTypeName());
                node->SetDefinition(declaration);
            }
        }
        // The order decides what a name means: classes and packages come before members of the
        // current class, then the global object and levels, then this. Only a name that fails them
        // all is an error, and a dynamic class accepts even that.
        if (!found && !resolvedGlobally()) {
            int owner = kAsTypeUnknown;
            AsScope* current = ClassScope(classType);
            if (AsNode* member = LookupClassProperty(classType, name, owner, true)) {
                node->SetType(member->GetTypeId(), member->GetTypeName());
                node->SetDefinition(member);
                variable->SetMember(AsVariable::kAlone, CString());
                // The constructor's name is exempt, since static code may name its own class.
                if (!HasAttribute(member, AsAttributes::kStatic) && inStatic && name != LeafOf(TypeName(classType)))
                    ErrorAt(node->GetLine(), 1144);
            } else if (name == u"_global" || IsLevelPath(name)) {
                node->SetType(kAsTypeObject, CString(u"Object"));
            } else if (name == u"this") {
                node->SetType(classType, TypeName(classType));
            } else if (!current || !current->IsDynamic()) {
                ErrorAt(node->GetLine(), inCallee ? 1135 : 1103, name);
            }
        }
    }
    // Names that are still untyped, such as those outside a class, are settled here. A name that
    // can't be resolved becomes unknown without an error.
    if (node->GetTypeId() == 0) {
        if (AsNode* declaration = LookupScopes(name)) {
            node->SetType(declaration->GetTypeId(), declaration->GetTypeName());
            node->SetDefinition(declaration);
        } else if (!resolvedGlobally()) {
            if (name == u"_global" || IsLevelPath(name))
                node->SetType(kAsTypeObject, CString(u"Object"));
            else if (name == u"this" && classType > 4)
                node->SetType(classType, TypeName(classType));
            else
                node->SetType(kAsTypeUnknown, CString());
        }
    }
}

void AsParse::TypecheckMember(AsNode* node, int classType, bool inCallee)
{
    AsString* memberString = DotMember(node);
    if (!memberString)
        return;
    auto* reference = static_cast<AsArrayReference*>(node);
    AsNode* object = reference->GetObject();
    const int objectType = object ? object->GetTypeId() : kAsTypeUnknown;
    // Typecheck visits the children first, so the object has its type by now. If that is unknown,
    // nothing can be said of the member and the node is left alone.
    if (IsUnknown(objectType))
        return;
    const CString member = memberString->GetString();
    const CString dotted = GetFunctionName(node);
    if (objectType == 2) {
        // For demo.util.Foo, demo and demo.util each carry type 2, and the last step finds the
        // class and takes its id. A path that is neither class nor package only gives a warning.
        const int id = TypeOfName(dotted);
        if (id != kAsTypeUnknown) {
            node->SetType(id, dotted);
            if (AsScope* scope = ClassScope(id))
                node->SetDefinition(scope->LookupProperty(member));
        } else if (IsPackageLevel(dotted)) {
            node->SetType(2, CString());
        } else {
            WarningAt(node->GetLine(), 1204, dotted, GetFunctionName(object));
        }
        return;
    }
    if (member == u"prototype") {
        // The reference keeps the type of the class, so members can still be looked up through it.
        // The flag makes assignments to it skip the type check, and makes an undeclared member
        // reached through it no error.
        reference->SetPrototype(true);
        node->SetType(objectType, TypeName(objectType));
        return;
    }
    int owner = kAsTypeUnknown;
    if (AsNode* declaration = LookupClassProperty(objectType, member, owner, true)) {
        node->SetType(declaration->GetTypeId(), declaration->GetTypeName());
        node->SetDefinition(declaration);
        // Private members are open to the class itself and to a class that can be assigned to the
        // object's type, so a subclass may use those of its base.
        if (HasAttribute(declaration, AsAttributes::kPrivate) && objectType != classType && !IsAssignable(classType, objectType))
            ErrorAt(node->GetLine(), 1106, member);
        if (HasAttribute(declaration, AsAttributes::kStatic)) {
            AsNode* definition = object->GetDefinition();
            // A static must be reached through a class, not through an instance. The object passes
            // if its dotted name resolves to its own type, or if its definition is a class, an
            // interface or a function.
            const bool throughClass = object->GetTypeId() > 4 && TypeOfName(GetFunctionName(object)) == objectType;
            if (!throughClass && (!definition || (definition->GetType() != kAsNodeFunction &&
                                                  definition->GetType() != kAsNodeClass &&
                                                  definition->GetType() != kAsNodeInterface)))
                ErrorAt(node->GetLine(), 1158);
        }
        if (AsScope* scope = ClassScope(owner)) {
            // The entries are read from the owner, not the object's class, since an accessor may
            // be inherited.
            for (int i = 0; i < scope->GetNumProperties(member); ++i)
                if (HasAttribute(scope->GetPropertyAt(member, i), AsAttributes::kGetter | AsAttributes::kSetter))
                    memberString->SetCheckerMark(1);
        }
        return;
    }
    const bool prototype = object->GetType() == kAsNodeArrayReference &&
                           static_cast<AsArrayReference*>(object)->IsPrototype();
    if (objectType == kAsTypeObject || prototype)
        return;
    const int id = TypeOfName(dotted);
    // A member that isn't declared may still be the end of a path that names a class.
    if (id >= 5) {
        node->SetType(id, dotted);
        return;
    }
    AsScope* scope = ClassScope(objectType);
    if (scope && !scope->IsDynamic())
        ErrorAt(node->GetLine(), inCallee ? 1135 : 1103, member);
}

// ----- The walk

void AsParse::Typecheck(AsNode* node, int classType, int expectedReturnType, bool* returnSeen, bool inCallee,
                        bool inStatic, bool isAssignTarget, bool inStaticInit)
{
    if (!node || (m_context->GetParseFlags() & kAsParseTypecheckOff))
        return;
    // Beyond this depth the subtree is left unchecked and no error is reported.
    if (m_typecheckDepth >= kMaxTypecheckDepth)
        return;
    struct Depth {
        int& depth;
        explicit Depth(int& d) : depth(d) { ++depth; }
        ~Depth() { --depth; }
    } depth(m_typecheckDepth);
    // The node may be replaced in its parent; it stays alive here.
    node->AddRef();
    struct Hold {
        AsNode* node;
        ~Hold() { node->Release(); }
    } hold{node};

    const int kind = node->GetType();
    const bool declaration = kind == kAsNodeClass || kind == kAsNodeInterface;
    int pushedScopes = 0;

    // 1. Classes and interfaces.
    if (declaration) {
        // From here down, the declaration's own type is the current class, whatever the caller
        // passed.
        classType = node->GetTypeId();
        if (AsScope* scope = ClassScope(classType)) {
            // A supertype of Object together with a superclass name means that the name was not
            // resolved earlier, so it is looked up again now.
            if (scope->GetSupertypeId() == kAsTypeObject && !scope->GetSuperclassName().IsEmpty())
                scope->SetSupertypeId(TypeOfName(scope->GetSuperclassName()));
        }
        if (kind == kAsNodeClass) {
            auto* classNode = static_cast<AsClass*>(node);
            if (AsList* interfaces = classNode->GetInterfaces()) {
                for (int i = 0; i < interfaces->GetCount(); ++i) {
                    AsNode* element = interfaces->GetElement(i);
                    if (element && element->GetTypeId() == kAsTypeUnknown) {
                        const CString interfaceName =
                            element->GetTypeName().IsEmpty() ? GetFunctionName(element) : element->GetTypeName();
                        element->SetType(TypeOfName(MakeFullName(interfaceName, false)), interfaceName);
                    }
                }
            }
            CheckInterfaceImplementation(classNode);
        } else {
            // Methods in an interface have no body, so the counter switches off the missing-return
            // error while its members are checked.
            ++m_interfaceDepth;
        }
    }

    // 2. Functions.
    AsFunction* function = kind == kAsNodeFunction ? static_cast<AsFunction*>(node) : nullptr;
    bool functionReturnSeen = false;
    if (function) {
        const int declared = function->GetReturnTypeId();
        const bool setter = HasAttribute(function, AsAttributes::kSetter);
        // A setter declared void may contain a return with a value, so nothing is expected of it.
        expectedReturnType = setter && declared == kAsTypeVoid ? kAsTypeUnknown : declared;
        // The pointer refers to a local of this call, so a return inside a nested function counts
        // for that function and not for the one around it.
        returnSeen = declared == kAsTypeUnknown || declared == kAsTypeVoid ? nullptr : &functionReturnSeen;
        AsScope* scope = function->GetScope();
        // The function's scope gets a variable super, typed as the superclass, so that super.x
        // resolves like any other member. The lookup keeps it from being added twice.
        if (scope && classType > 4 && !scope->LookupProperty(CString(u"super"))) {
            AsScope* classScope = ClassScope(classType);
            if (classScope && classScope->GetSupertypeId() != kAsTypeUnknown &&
                !classScope->GetSuperclassName().IsEmpty()) {
                auto* super = Keep(new AsLocalVar(Keep(new AsString(CString(u"super"))), nullptr, nullptr, nullptr));
                super->SetType(classScope->GetSupertypeId(), classScope->GetSuperclassName());
                scope->AddProperty(CString(u"super"), super);
            }
        }
        if (scope) {
            m_scopes.Push(scope);
            ++pushedScopes;
        }
        inStatic = HasAttribute(function, AsAttributes::kStatic);
    }

    const bool isStaticVariable = kind == kAsNodeLocalVar && HasAttribute(node, AsAttributes::kStatic);
    const bool isCall = kind == kAsNodeCallFunction;
    const bool isAssignment = kind == kAsNodeOper && IsAssignmentOperator(static_cast<AsOper*>(node)->GetOperator());

    // 3. Implicit "this".
    if (classType > 4 && !declaration) {
        // Names are rewritten before the children are visited, so the walk below checks the
        // replacement and not the old node.
        for (int i = 0; i < node->GetNumChild(); ++i) {
            AsNode* child = node->GetChild(i);
            if (!child)
                continue;
            const CString name = GetFunctionName(child);
            bool local = true;
            const int childKind = child->GetType();
            // Parts of a longer path keep local set and skip the class lookups, because the whole
            // path was already tried as a child of the node above it. ResolveThis still sees the
            // first name, so count.x becomes this.count.x.
            if ((childKind == kAsNodeVariable || childKind == kAsNodeArrayReference) &&
                kind != kAsNodeArrayReference)
                local = IsLocalProperty(child, false);
            // Child 1 of a variable declaration is its initial value.
            const bool staticInitial = isStaticVariable && i == 1;
            AsNode* replacement = nullptr;
            if (name.IsEmpty()) {
                // A child without a name may be a statement function, the one form
                // ResolveStatementForThis rewrites.
                replacement = ResolveStatementForThis(child, classType, inStatic || inStaticInit || staticInitial);
            } else {
                replacement = ResolveThis(name, child, classType, inStatic, inStaticInit || staticInitial);
                if (!replacement && !local)
                    replacement = ResolveLeafName(name);
                if (!replacement && !local)
                    replacement = ResolveStaticRef(name, child, isCall && i == 0, classType);
            }
            if (replacement && replacement != child) {
                SetDebugInfo(replacement, child->GetModuleId(), child->GetLine());
                node->SetChild(i, replacement);
            }
        }
    }

    // 4. With statements.
    if (kind == kAsNodeWith) {
        if (AsScope* scope = GetWithScope(static_cast<AsWith*>(node)->GetObject())) {
            m_scopes.Push(scope);
            ++pushedScopes;
        }
    }

    // 5. Children.
    auto check = [&](AsNode* child, int index, int childClass) {
        const bool callee = (isCall && index == 0) || inCallee;
        const bool target = isAssignment && index == 0;
        const bool staticInit = inStaticInit || (isStaticVariable && index == 1);
        Typecheck(child, childClass, expectedReturnType, returnSeen, callee, inStatic, target, staticInit);
    };
    if (declaration) {
        AsNode* body = static_cast<AsPackageNode*>(node)->GetBody();
        check(body, -1, classType);
    } else if (kind == kAsNodeSwitch || kind == kAsNodeCase) {
        FArray<AsNode*> children;
        if (kind == kAsNodeSwitch)
            static_cast<AsSwitch*>(node)->GetChildren(children);
        else
            static_cast<AsCase*>(node)->GetChildren(children);
        // The list holds a reference to each child, given back once the visits are over.
        for (int i = 0; i < children.GetCount(); ++i)
            check(children[i], -1, classType);
        for (int i = 0; i < children.GetCount(); ++i)
            children[i]->Release();
    } else if (kind == kAsNodeWith) {
        const bool inClass = classType > 4;
        // In a class, the object of a with statement is checked as class code but its body is not,
        // so a name in the body isn't taken for a member of the class.
        check(node->GetChild(0), 0, inClass ? classType : kAsTypeUnknown);
        check(node->GetChild(1), 1, inClass ? kAsTypeUnknown : classType);
    } else {
        for (int i = 0; i < node->GetNumChild(); ++i)
            check(node->GetChild(i), i, classType);
    }

    // 6. The node's own type.
    node->Typecheck();
    if (kind == kAsNodeInterface)
        --m_interfaceDepth;

    // 7. A class type without its class.
    if (node->GetTypeId() > 4 && !ClassScope(node->GetTypeId()))
        ErrorAt(node->GetLine(), 1102, node->GetTypeName().IsEmpty() ? TypeName(node->GetTypeId())
                                                                      : node->GetTypeName());

    // 8. Variable declarations.
    if (kind == kAsNodeLocalVar) {
        auto* variable = static_cast<AsLocalVar*>(node);
        AsNode* value = variable->GetValue();
        // One open scope means that the variable stands in the class body, not in a method. Its
        // initial value must be constant there, so a call to an ordinary function gives error
        // 1191; static variables are exempt.
        if (classType >= AsTypeTable::kFirstUserType && m_scopes.GetLength() == 1 && !isStaticVariable && value &&
            !CheckCompileTimeConstantExpr(value))
            ErrorAt(node->GetLine(), 1191);
        const int declared = node->GetTypeId();
        // Declared String with the value 5, the variable gives error 1105 naming String and
        // Number. A variable without a type or a value has nothing to compare.
        if (!IsUnknown(declared) && value) {
            bool found = false;
            const int valueType = IsAccessorAccess(value) ? GetGetterSetterType(value, true, found)
                                                          : ResolveParameterTypes(node, value, declared);
            if (!IsAssignable(valueType, declared))
                ErrorAt(node->GetLine(), 1105, TypeName(declared), TypeName(valueType));
        }
    }

    // 9. Assignments.
    if (isAssignment) {
        auto* oper = static_cast<AsOper*>(node);
        AsNode* target = oper->GetFirst();
        AsNode* value = oper->GetSecond();
        if (target) {
            // Both sides are read while accessors still have their declared names, before the
            // rewrite. A setter expects the type of its parameter, which may differ from what its
            // getter returns.
            bool found = false;
            const int targetType =
                IsAccessorAccess(target) ? GetGetterSetterType(target, false, found) : target->GetTypeId();
            const bool prototype = target->GetType() == kAsNodeArrayReference &&
                                   static_cast<AsArrayReference*>(target)->IsPrototype();
            if (!prototype && !IsUnknown(targetType)) {
                const int valueType = !value                   ? kAsTypeUnknown
                                      : IsAccessorAccess(value) ? GetGetterSetterType(value, true, found)
                                                                : ResolveParameterTypes(target, value, targetType);
                // A successful assignment takes the type of its target, so in a chain a = b = c
                // the outer check compares a with the type of b.
                if (!value || valueType == targetType || IsUnknown(valueType) || IsAssignable(valueType, targetType))
                    node->SetType(targetType, TypeName(targetType));
                else
                    ErrorAt(node->GetLine(), 1105, TypeName(targetType), TypeName(valueType));
            }
        }
    }

    // 10. Accessor calls.
    if (!declaration && !(kind == kAsNodeOper && (isAssignment || isAssignTarget)))
        RewriteAccessors(node);

    // 11. Calls.
    if (isCall)
        TypecheckCall(node, classType);

    // 12, 13. Variables.
    if (kind == kAsNodeVariable)
        TypecheckVariable(node, classType, inCallee, inStatic);

    // 14. Returns.
    if (kind == kAsNodeReturn && !IsUnknown(expectedReturnType)) {
        AsNode* value = static_cast<AsReturn*>(node)->GetValue();
        if (expectedReturnType == kAsTypeVoid) {
            if (value)
                ErrorAt(node->GetLine(), 1129);
        } else {
            // A bare return in a typed function passes this check and still counts as a return.
            const int valueType = ResolveParameterTypes(nullptr, value, expectedReturnType);
            if (value && !IsAssignable(valueType, expectedReturnType))
                ErrorAt(node->GetLine(), 1126);
            if (returnSeen)
                *returnSeen = true;
        }
    }

    // 15. A typed function without a return.
    if (function) {
        const int declared = function->GetReturnTypeId();
        AsScope* classScope = ClassScope(classType);
        const bool intrinsic =
            HasAttribute(function, AsAttributes::kIntrinsic) || (classScope && classScope->IsIntrinsic());
        // One return anywhere in the body is enough; whether each path reaches one is not
        // examined. Intrinsic functions and classes only declare, so they are exempt.
        if (!IsUnknown(declared) && declared != kAsTypeVoid && m_interfaceDepth == 0 && !functionReturnSeen &&
            !intrinsic)
            ErrorAt(node->GetLine(), 1127);
    }

    // 16. Member access.
    if (kind == kAsNodeArrayReference)
        TypecheckMember(node, classType, inCallee);

    // 17.
    while (pushedScopes-- > 0)
        m_scopes.Pop();
}

// ----- The class files of a compile

void AsParse::LoadDelayedPackages(std::map<CString, int>& packages)
{
    // This widens the caller's map to the classes its packages depend on, then loads those that
    // the global scope doesn't hold yet. An entry already in the map keeps its value, since
    // emplace doesn't overwrite.
    AsPackageManager* manager = m_context->GetPackageManager();
    if (!manager)
        return;
    std::map<CString, int> toTypecheck;
    manager->RegisterDependencies(packages, toTypecheck);
    for (const auto& entry : toTypecheck)
        packages.emplace(entry);
    AsScope* global = m_symbolTable->GetGlobalScope();
    for (const auto& [name, unused] : packages)
        if (!global->LookupProperty(name))
            m_context->LoadSymbolTable(name);
    // The flag lasts for one round of registration; clearing it lets a later call go through the
    // same packages again.
    manager->ClearPackageFlags(AsPackage::kDependenciesRegistered);
}

void AsParse::TypecheckPackages(std::map<CString, int>& packages)
{
    if (m_context->GetParseFlags() & kAsParseTypecheckOff)
        return;
    AsPackageManager* manager = m_context->GetPackageManager();
    AsTypeTable* types = Types();
    AsClassScopeMap* classScopes = ClassScopes();
    // Type ids are restored for the global scope and the class scopes even if no package is left
    // to check, because the script's own code uses them too. The packages come after that.
    m_symbolTable->GetGlobalScope()->LoadTypeIDs(types, classScopes, m_imports.get());
    {
        std::vector<AsScope*> scopes;
        FPOSITION position = classScopes->GetScopes().GetStartPosition();
        while (position) {
            int id = 0;
            AsScope* scope = nullptr;
            classScopes->GetScopes().GetNextAssoc(position, id, scope);
            scopes.push_back(scope);
        }
        for (AsScope* scope : scopes) {
            // Names in a class are read with the imports of its own file; the script's imports
            // serve only where the manager has no table for it.
            AsImportTable* imports = manager ? manager->GetImportTable(scope->GetClassName()) : nullptr;
            scope->LoadTypeIDs(types, classScopes, imports ? imports : m_imports.get());
        }
    }
    if (packages.empty() || !m_topLevelScope || !manager)
        return;
    m_topLevelScope->LoadTypeIDs(types, classScopes, m_imports.get());
    const CString savedFile = m_context->GetCurrentFileName();
    // The script's imports are set aside, and each package below gets a fresh table, so an import
    // in one class file can't resolve a name in another.
    std::unique_ptr<AsImportTable> savedImports = std::move(m_imports);
    // The class files see the intrinsic top level, not the script's globals.
    std::vector<AsScope*> saved;
    while (!m_scopes.Empty()) {
        saved.push_back(m_scopes.Back());
        // Each scope gets a reference of its own before it leaves the stack, so that it lives
        // until it is pushed back.
        saved.back()->AddRef();
        m_scopes.Pop();
    }
    // This leaves exactly one scope open, which ResolveThis and the check of initial values rely
    // on to recognise the class body.
    m_scopes.Push(m_topLevelScope);
    for (const auto& [name, unused] : packages) {
        AsPackage* package = manager->LookupPackage(name);
        if (!package || !package->GetClassNode())
            continue;
        const unsigned flags = package->GetFlags();
        // A package is checked only if it is in use, not checked yet and not intrinsic.
        if (!(flags & AsPackage::kInUse) || (flags & AsPackage::kTypechecked) ||
            package->GetClassNode()->GetIntrinsicFlag())
            continue;
        m_context->SetCurrentFileName(package->GetSourcePath());
        m_imports = std::make_unique<AsImportTable>();
        m_imports->ImportNames(package->GetImportTable());
        CString text;
        bool inTable = false;
        // Source text held in the global file table takes precedence over the file on disk. The
        // tree is already built, so the text is only kept on the scanner while the check runs, not
        // parsed again.
        if (const auto* files = AsCompiler::GetGlobalFileTable()) {
            const auto found = files->find(name);
            if (found != files->end()) {
                text = found->second;
                inTable = true;
            }
        }
        if (!inTable)
            manager->ReadPackageFile(package->GetSourcePath(), text);
        AsStrStream* stream =
            AsScan::CreateAsStrStreamFromCString(text, package->GetSourcePath(), 0, 0xFFFFFFFFu);
        stream->recordForDebug = false;
        stream->fileName = package->GetSourcePath();
        m_scanner->PushStream(stream);
        AsNode* classNode = package->GetClassNode();
        classNode->LoadTypeIDs(types, classScopes, m_imports.get());
        const int before = m_context->GetErrorCount();
        // The walk starts outside a class; the class node supplies its own type at the first step.
        Typecheck(classNode, kAsTypeUnknown, kAsTypeUnknown, nullptr, false, false, false, false);
        package->SetFlags(AsPackage::kTypechecked, false);
        // The stream leaves the scanner before it is deleted, so the scanner isn't left pointing
        // at freed memory.
        m_scanner->PopStream();
        delete stream;
        // The count before and after tells whether this class caused an error. If so, its compiled
        // file is discarded and the class is noted.
        if (m_context->GetErrorCount() != before) {
            manager->CleanClassASO(name);
            manager->AddToErrorClassMap(name);
        }
    }
    m_scopes.Pop();
    // The scopes were saved from the top down, so going backwards puts the outermost in first and
    // restores the old order.
    for (auto scope = saved.rbegin(); scope != saved.rend(); ++scope) {
        m_scopes.Push(*scope);
        (*scope)->Release();
    }
    m_context->SetCurrentFileName(savedFile);
    m_imports = std::move(savedImports);
    CString cycle;
    manager->CheckRuntimeDependencies(cycle);
    if (!cycle.IsEmpty()) {
        int start = 0;
        // The names are separated by line breaks. For "A\nB" the first round takes A and moves to
        // 2, the second finds no break, takes B and moves to 4, past the length of 3, which ends
        // the loop. Empty pieces are skipped.
        while (start <= cycle.GetLength()) {
            int end = cycle.Find(u'\n', start);
            if (end < 0)
                end = cycle.GetLength();
            const CString className = cycle.Mid(start, end - start);
            if (!className.IsEmpty())
                manager->CleanClassASO(className);
            start = end + 1;
        }
        m_context->ReportError(nullptr, 1179, 0, (CString(u"\n") + cycle).GetString());
    }
    // This runs last, when the classes with errors have been noted.
    manager->CascadeCompilerErrors();
}
