// Event handlers ("on", "onClipEvent") and functions: declarations,
// literals, class methods, accessors, their scopes and the return that
// every setter of a class receives.
#include "ASCompilerShared/AsParse.h"

#include "ASCompilerShared/AsCompiler.h"
#include "ASCompilerShared/AsDeclNodes.h"
#include "ASCompilerShared/AsExprNodes.h"
#include "ASCompilerShared/AsKeywords.h"
#include "ASCompilerShared/AsParseInternal.h"
#include "ASCompilerShared/AsStatementNodes.h"
#include "ASCompilerShared/AscAutoFormat.h"

namespace {

using namespace asparse;

using Token = AsScan::Token;

// A null function or one without attributes yields 0, so the result of FunctionOf can be passed
// straight in. The mask drops bits such as static, which lets callers compare the result directly
// with kGetter or kSetter.
unsigned AccessorBits(AsFunction* function)
{
    AsAttributes* attributes = function ? function->GetAttributes() : nullptr;
    return attributes ? attributes->GetBits() & (AsAttributes::kGetter | AsAttributes::kSetter) : 0;
}

} // namespace

// ----- Button and clip handlers

AsNode* AsParse::ParseOn()
{
    const ACTIONTYPE type = m_context->GetActionType();
    // Clip actions take "on" only from player version 6, button actions at any version. Errors
    // here do not end the parse; the handler is still read and a node returned.
    if (type != kActionButton && !(type == kActionClipEvents && PlayerVersion() >= 6))
        Error(1027);
    if (m_inHandler)
        Error(1024, u"on");
    // The flag stays set while the body is parsed, so a handler nested in that body meets it and
    // reports 1024.
    m_inHandler = 1;
    ParseChar('(');
    unsigned events = 0;
    int keyCode = 0;
    CString customName;
    AsNode* eventNode = nullptr;
    // Stays null unless the named-event branch parses the block itself; the test after the loop
    // relies on this to avoid reading a second block.
    AsList* body = nullptr;
    Token token;
    GetToken(token);
    if (token.type == ')') {
        Error(1011);
    } else {
        // Each round of the loop starts by reading an event name, so the token used to test for an
        // empty list has to go back first.
        PushBack(token);
        for (;;) {
            GetToken(token);
            if (token.type != AsScan::kTokenIdentifier) {
                Error(1011);
                PushBack(token);
                break;
            }
            if (AsOnMouseEvent::IsKeyPress(token.text)) {
                // A key press is followed by a string naming the key. The handler holds a single
                // key code, hence the error for a second key press in one list.
                m_context->RequireKesto(4);
                if (events & AsOnMouseEvent::kKeyPress)
                    Error(1041);
                Token key;
                GetToken(key);
                if (key.type != AsScan::kTokenString) {
                    Error(1012);
                    PushBack(key);
                    break;
                }
                int code = AsKeyboard::GetInstance()->LookupKeyCode(key.text);
                // An unknown key is reported and recorded as code 0, and parsing goes on with the
                // key press bit set.
                if (code < 0) {
                    code = 0;
                    Error(1040);
                }
                events |= AsOnMouseEvent::kKeyPress;
                keyCode = code;
            } else {
                // Zero means LookupEvent has already reported the name, so the loop ends without a
                // further error.
                const unsigned bit = LookupEvent(token.text);
                if (!bit)
                    break;
                // A named event must be the last entry: only a directly following ")" is accepted.
                // In "on (press, foo)" the mask ends up with both kPress and kNamedEvent.
                if (bit == AsOnMouseEvent::kNamedEvent) {
                    Token next;
                    GetToken(next);
                    if (next.type == ')') {
                        // The block has to be consumed before the registration text is pushed
                        // back, because pushed-back text is read next and would otherwise come
                        // ahead of the "{".
                        ParseChar('{');
                        body = ParseBlock();
                        events |= bit;
                        customName = token.text;
                        // The registration is produced as source text and run through
                        // ParseStatement, so its node is built by the same path as a statement in
                        // the script. It is kept apart from the body and attached to the handler
                        // below.
                        m_scanner->PushBack(AsOnMouseEvent::EventRegistration(customName).GetString());
                        eventNode = ParseStatement();
                        break;
                    }
                    PushBack(next);
                    Error(1039);
                    break;
                }
                if (events & bit)
                    Error(1041);
                events |= bit;
            }
            GetToken(token);
            if (token.type == ')')
                break;
            PushBack(token);
            if (!ParseChar(','))
                break;
        }
    }
    // Reached with a null body after ordinary events and after errors in the list alike, so the
    // block is read in both cases.
    if (!body) {
        ParseChar('{');
        body = ParseBlock();
    }
    m_inHandler = 0;
    auto* handler = Keep(new AsOnMouseEvent(events, keyCode, body));
    if (!customName.IsEmpty()) {
        handler->SetEventName(customName);
        handler->SetEventNode(eventNode);
    }
    return handler;
}

// Maps a name to its event bit, or to 0 after reporting 1039. Names without a built-in event
// become kNamedEvent only for ActionScript 2 clip actions; there an unknown name is no error at
// this point, and ParseOn decides by what follows it.
unsigned AsParse::LookupEvent(const CString& name)
{
    int id = -1;
    if (AsKeywords::GetInstance()->LookupFunction(name, id)) {
        switch (id) {
        case 18: return AsOnMouseEvent::kPress;
        case 19: return AsOnMouseEvent::kRelease;
        case 20:
            CheckFeatureSupport(kOnReleaseOutside);
            return AsOnMouseEvent::kReleaseOutside;
        case 21: return AsOnMouseEvent::kRollOut;
        case 22: return AsOnMouseEvent::kRollOver;
        case 23:
            CheckFeatureSupport(kOnDragOver);
            return AsOnMouseEvent::kDragOver;
        case 24:
            CheckFeatureSupport(kOnDragOut);
            return AsOnMouseEvent::kDragOut;
        default: break;
        }
    }
    if (IsActionScript2() && m_context->GetActionType() == kActionClipEvents)
        return AsOnMouseEvent::kNamedEvent;
    Error(1039);
    return 0;
}

AsNode* AsParse::ParseOnClipEvent()
{
    m_context->RequireKesto(5);
    if (m_context->GetActionType() != kActionClipEvents)
        Error(1028);
    if (m_inHandler)
        Error(1024, u"onClipEvent");
    m_inHandler = 1;
    ParseChar('(');
    // Stays 0 if no event name is found or the name is unknown; the node is still built with its
    // block.
    unsigned event = 0;
    Token token;
    GetToken(token);
    if (token.type == AsScan::kTokenIdentifier) {
        event = LookupClipEvent(token.text);
    } else {
        Error(1007);
        PushBack(token);
    }
    ParseChar(')');
    ParseChar('{');
    AsList* body = ParseBlock();
    m_inHandler = 0;
    return Keep(new AsOnClipEvent(event, body));
}

unsigned AsParse::LookupClipEvent(const CString& name)
{
    int id = -1;
    if (AsKeywords::GetInstance()->LookupFunction(name, id)) {
        // The nine ids 36 to 44 map to bits 0 to 8 in order: 36 gives 1, 38 gives 4, 44 gives 256.
        // The keyword ids and the clip event bits must therefore keep the same order.
        if (id >= 36 && id <= 44)
            return 1u << (id - 36);
        if (id == 67)
            return AsOnClipEvent::kInitialize;
        // For player version 6 or lower this id falls through to error 1051, like an unknown name.
        if (id == 68 && PlayerVersion() > 6)
            return AsOnClipEvent::kConstruct;
    }
    Error(1051);
    return 0;
}

// ----- Functions

AsFunction* AsParse::ParseFunction(bool named)
{
    m_context->RequireKesto(5);
    const bool as2 = IsActionScript2();
    // Attributes and metadata gathered before the function are taken over and cleared at once.
    // Otherwise a function nested in the body would pick them up as its own.
    AsAttributes* attributes = m_pendingAttributes;
    AsList* metadata = m_pendingMemberMetadata;
    m_pendingAttributes = nullptr;
    m_pendingMemberMetadata = nullptr;

    // 2. Accessors.
    unsigned accessor = 0;
    Token token;
    GetToken(token);
    // "get" and "set" are not reserved, so one more token decides: "function get(" declares a
    // function called get, while "function get size(" declares an accessor for size.
    if (as2 && token.type == AsScan::kTokenIdentifier && (token.text == u"get" || token.text == u"set")) {
        Token next;
        GetToken(next);
        if (next.type != '(') {
            accessor = token.text == u"get" ? AsAttributes::kGetter : AsAttributes::kSetter;
            if (m_inClassBody || m_interfaceDepth > 0) {
                if (!attributes)
                    attributes = Keep(new AsAttributes);
                if (!attributes->AddAttribute(accessor))
                    Error(1095);
            } else {
                // The accessor kind stays set after this error, so the parameter count is still
                // checked below.
                Error(1128);
            }
            token = next;
        } else {
            PushBack(next);
        }
    }

    // 3. Name.
    AsString* name = nullptr;
    // Both valid forms leave this step with "(" consumed: here it was the token itself, in the
    // named form ParseChar takes it.
    if (token.type == '(') {
        // An anonymous function.
    } else if (token.type == AsScan::kTokenIdentifier) {
        if (named)
            name = Keep(new AsString(token.text));
        else
            Error(1010);
        ParseChar('(');
    } else {
        PushBack(token);
        Error(1008);
    }

    // 4. Scope.
    AsScope* enclosing = m_scopes.Back();
    AsScope* scope = nullptr;
    if (as2) {
        // Exists only for ActionScript 2; the later uses of scope are guarded by the same
        // condition. The push is matched by the Pop in step 10, and no return lies between them.
        scope = new AsScope;
        m_scopes.Push(scope);
        auto declare = [&](const char16_t* variable, int typeId, const CString& typeName) {
            auto* local = Keep(new AsLocalVar(Keep(new AsString(CString(variable))), nullptr, nullptr, nullptr));
            local->SetType(typeId, typeName);
            scope->AddProperty(CString(variable), local);
        };
        // Without a class type on the enclosing scope, "this" and "super" are declared untyped,
        // and only when some class scope surrounds the function. Otherwise "this" takes the type
        // of the enclosing class.
        if (!enclosing || enclosing->GetTypeId() <= 4) {
            if (InnermostClassScope()) {
                declare(u"this", kAsTypeUnknown, CString());
                declare(u"super", kAsTypeUnknown, CString());
            }
        } else {
            declare(u"this", enclosing->GetTypeId(), enclosing->GetClassName());
            if (name) {
                int owner = kAsTypeUnknown;
                AsFunction* inherited =
                    FunctionOf(LookupClassProperty(enclosing->GetTypeId(), name->GetString(), owner, false));
                // Rejects a method that takes the name of an inherited constructor. If B extends A
                // and B declares a method A, the lookup finds function A owned by type A; the
                // owner differs from B and the names match, giving 1192.
                if (inherited && owner != enclosing->GetTypeId() && inherited->GetName() &&
                    inherited->GetName()->GetString() == TypeName(owner))
                    Error(1192);
            }
        }
        if (enclosing && enclosing->GetSupertypeId() != kAsTypeUnknown)
            declare(u"super", enclosing->GetSupertypeId(), enclosing->GetSuperclassName());
        LoadSymbolTable(CString(u"FunctionArguments"), false);
        declare(u"arguments", Types()->RegisterType(CString(u"FunctionArguments")), CString(u"FunctionArguments"));
    }

    // 5. Parameters.
    auto* parameters = Keep(new AsList);
    GetToken(token);
    if (token.type != ')') {
        PushBack(token);
        AsUniqueCheck names(false);
        for (;;) {
            GetToken(token);
            if (token.type != AsScan::kTokenIdentifier) {
                Error(1009);
                PushBack(token);
                break;
            }
            int typeId = kAsTypeUnknown;
            CString typeName;
            if (as2) {
                typeId = ParseTypeID(typeName);
                if (typeId == kAsTypeVoid)
                    Error(1157);
                if (typeId != kAsTypeUnknown)
                    typeName = TypeName(typeId);
            }
            // A repeated name is reported and left out of the parameter list.
            if (!names.Insert(token.text)) {
                Error(1042, token.text);
            } else {
                auto* parameter = Keep(new AsString(token.text));
                if (as2)
                    parameter->SetType(typeId, typeName);
                parameters->Append(parameter);
            }
            if (as2) {
                auto* local = Keep(new AsLocalVar(Keep(new AsString(token.text)), nullptr, nullptr, nullptr));
                local->SetType(typeId, typeName);
                scope->AddProperty(token.text, local);
            }
            GetToken(token);
            if (token.type == ')')
                break;
            // After a comma the loop demands another identifier, so "(a,)" reports 1009.
            if (token.type == ',')
                continue;
            Error(1034, u")", u",");
            break;
        }
    }

    // 6. Accessor signatures.
    if (accessor == AsAttributes::kSetter) {
        if (parameters->GetCount() != 1)
            Error(1137);
    } else if (accessor == AsAttributes::kGetter && parameters->GetCount() != 0) {
        Error(1138);
    }

    // 7. Return type.
    int returnTypeId = kAsTypeUnknown;
    CString returnTypeName;
    if (as2) {
        returnTypeId = ParseTypeID(returnTypeName);
        if (returnTypeId != kAsTypeUnknown)
            returnTypeName = TypeName(returnTypeId);
    }

    // 8. Body.
    bool hasBody = true;
    // An intrinsic declaration may end without a body, but a "{" is still parsed as one. In an
    // interface a body is an error.
    if (m_inIntrinsicClass || (attributes && attributes->Has(AsAttributes::kIntrinsic))) {
        if (PeekToken() != '{') {
            ParseSemicolon();
            hasBody = false;
        }
    } else if (m_interfaceDepth > 0) {
        if (PeekToken() == '{')
            Error(1111);
        else
            ParseSemicolon();
        hasBody = false;
    }
    AsList* body = nullptr;
    if (hasBody) {
        // Cleared while the body is parsed so that functions inside it do not count as class
        // members; outside an interface, a nested "function get x()" then reports 1128. The old
        // value is restored, not set to 1, because this function may itself stand outside a class.
        const unsigned char inClassBody = m_inClassBody;
        m_inClassBody = 0;
        ParseChar('{');
        body = ParseBlock();
        m_inClassBody = inClassBody;
    } else {
        // An empty list, not null, so that step 10 can search it and append to it.
        body = Keep(new AsList);
    }

    // 9. The node.
    auto* function = Keep(new AsFunction(name, parameters, body, attributes, metadata));
    function->SetBodyless(!hasBody);

    // 10. ActionScript 2.
    if (as2) {
        const CString functionName = name ? name->GetString() : CString();
        if (accessor == AsAttributes::kSetter) {
            // Must run before the return below is appended, or that generated return would itself
            // be reported.
            if (AsNode* valueReturn = HasReturnStatements(body))
                ErrorAt(valueReturn->GetLine(), 1200, functionName);
            AsScope* classScope = InnermostClassScope();
            // In a class, "set size" gets a final "return this.__get__size();". For a static
            // setter of class Box it is "return Box.__get__size();". Under auto format nothing is
            // appended, so the tree keeps to the statements in the source.
            if (classScope && !AscAutoFormat::InAutoFormat()) {
                const bool isStatic = attributes && attributes->Has(AsAttributes::kStatic);
                const CString owner = isStatic ? classScope->GetClassName() : CString(u"this");
                AsNode* callee = BuildArrayRef(nullptr, kAsTypeUnknown, CString(), CString(),
                                               owner + u"." + u"__get__" + functionName, 1);
                auto* call = Keep(new AsCallFunction(callee, Keep(new AsList), false));
                auto* getterReturn = Keep(new AsReturn(call));
                getterReturn->SetPositionFlag(true);
                getterReturn->SetStatementMark(AsNode::kStatement);
                body->Append(getterReturn);
                AsAttributes* getterAttributes = nullptr;
                if (isStatic) {
                    getterAttributes = Keep(new AsAttributes);
                    getterAttributes->AddAttribute(AsAttributes::kStatic);
                }
                const CString getterName = CString(u"__get__") + functionName;
                // Declares the generated name in the class scope with type Function, and as static
                // when the setter is, so that the name used in the call has a matching property.
                auto* getter = Keep(new AsLocalVar(Keep(new AsString(getterName)), nullptr, getterAttributes, nullptr));
                getter->SetType(kAsTypeFunction, CString(u"Function"));
                classScope->AddProperty(getterName, getter);
            }
        }
        function->SetScope(scope);
        // Once the function's own scope is popped, Back() is again the scope the function is
        // declared in. Anonymous functions are not entered there.
        m_scopes.Pop();
        function->SetReturnType(returnTypeId, returnTypeName);
        if (name) {
            if (AsScope* declaring = m_scopes.Back()) {
                const unsigned other = accessor == AsAttributes::kGetter   ? unsigned{AsAttributes::kSetter}
                                       : accessor == AsAttributes::kSetter ? unsigned{AsAttributes::kGetter}
                                                                           : 0u;
                AsNode* existing = declaring->LookupProperty(functionName);
                // The first declaration of a name is the one kept. A later function joins it only
                // as the other half of an accessor pair: "set size" after "get size" finds the
                // getter bit and is added, while a second "get size" beside a lone getter finds no
                // setter and is not.
                if (!existing) {
                    declaring->AddProperty(functionName, function);
                } else if (other) {
                    for (int i = 0; i < declaring->GetNumProperties(functionName); ++i) {
                        if (AccessorBits(FunctionOf(declaring->GetPropertyAt(functionName, i))) == other) {
                            declaring->AddProperty(functionName, function);
                            // Stopping here adds the function once, and the loop does not go on
                            // over a property list that has just grown.
                            break;
                        }
                    }
                }
            }
        }
    }
    return function;
}
