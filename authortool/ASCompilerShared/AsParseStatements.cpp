// Statements: the top-level list with the rules of each kind of script,
// the dispatch on the first token, attributes and bracketed metadata,
// control flow, "var" with type annotations, "return", blocks,
// "tellTarget", "ifFrameLoaded", the directives and automatic semicolons.
#include "ASCompilerShared/AsParse.h"

#include <cmath>

#include "ASCompilerShared/AsCompiler.h"
#include "ASCompilerShared/AsDeclNodes.h"
#include "ASCompilerShared/AsExprNodes.h"
#include "ASCompilerShared/AsStatementNodes.h"
#include "ASCompilerShared/AscAutoFormat.h"

namespace {

using Token = AsScan::Token;

bool IsComment(int type)
{
    return type == AsScan::kTokenLineComment || type == AsScan::kTokenBlockComment;
}

} // namespace

AsList* AsParse::ParseStatements()
{
    auto* statements = Keep(new AsList);
    // A null statement ends the list even if text is left. The check against the kind of script
    // applies to top-level statements only; nested ones do not pass through here.
    while (PeekToken() != AsScan::kTokenEndOfFile) {
        AsNode* statement = ParseStatement();
        if (!statement)
            break;
        statements->Append(statement);
        CheckActionType(statement);
    }
    return statements;
}

void AsParse::CheckActionType(AsNode* statement)
{
    // Comments and includes are allowed in every kind of script.
    const int type = statement->GetType();
    if (type == kAsNodeComment || type == kAsNodeInclude)
        return;
    switch (m_context->GetActionType()) {
    case kActionClipEvents:
        // Before version 6 a clip script may hold only onClipEvent handlers. From version 6 on,
        // "on" handlers are accepted beside them.
        if (PlayerVersion() < 6) {
            if (type != kAsNodeOnClipEvent)
                ErrorAt(statement->GetLine(), 1015, u"onClipEvent");
        } else if (type != kAsNodeOnClipEvent && type != kAsNodeOnMouseEvent) {
            ErrorAt(statement->GetLine(), 1015, u"on/onClipEvent");
        }
        break;
    case kActionButton:
        if (type != kAsNodeOnMouseEvent)
            ErrorAt(statement->GetLine(), 1015, u"on");
        break;
    case kActionClassFile:
        // The kAsParseClassFileTail flag switches this check off. An empty statement passes, so a
        // stray semicolon after a class is no error.
        if (!(m_context->GetParseFlags() & kAsParseClassFileTail) && type != kAsNodeClass &&
            type != kAsNodeInterface && type != kAsNodeImport && type != kAsNodeEmpty)
            Error(1140);
        break;
    default:
        break;
    }
}

AsNode* AsParse::ParseStatement()
{
    NestingGuard guard(*this);
    if (!guard)
        return nullptr;
    Token token;
    GetToken(token);
    // The position is read right after the first token, so that a statement spanning several lines
    // is marked with the line it starts on.
    const int module = m_scanner->GetModuleNumber();
    const int line = m_scanner->GetLineNumber();
    m_moduleStack.push_back(module);
    m_lineStack.push_back(line);
    // Every way out after the two pushes has to pop once. The paths that go on with another
    // ParseStatement pop first, because that call pushes a position of its own.
    auto pop = [this] {
        m_moduleStack.pop_back();
        m_lineStack.pop_back();
    };

    switch (token.type) {
    case AsScan::kTokenPublic:
    case AsScan::kTokenPrivate:
    case AsScan::kTokenStatic:
    case AsScan::kTokenOpenBracket:
        pop();
        return ParseMetadataOrAttribute(token);
    default:
        break;
    }
    // Attributes and member metadata must lead straight to a "var" or "function". A comment may
    // stand between metadata and its member, but not after an attribute.
    if (token.type != AsScan::kTokenVar && token.type != AsScan::kTokenFunction) {
        if (m_pendingAttributes)
            Error(1095);
        if (m_pendingMemberMetadata && !IsComment(token.type))
            Error(1095);
    }

    AsNode* node = nullptr;
    bool positioned = true;
    switch (token.type) {
    case ';':
        node = Keep(new AsEmpty);
        break;
    case '{':
        node = ParseBlock();
        break;
    case AsScan::kTokenLineComment:
    case AsScan::kTokenBlockComment:
        node = Keep(new AsComment(token.text, token.type == AsScan::kTokenBlockComment));
        // A comment gets neither debug information nor the position flag.
        positioned = false;
        break;
    case AsScan::kTokenIf:
        node = ParseIf();
        break;
    case AsScan::kTokenWhile:
        node = ParseWhile();
        break;
    case AsScan::kTokenFor:
        node = ParseFor();
        break;
    case AsScan::kTokenDo:
        node = ParseDo();
        break;
    case AsScan::kTokenBreak:
        m_context->RequireKesto(4);
        ParseSemicolon();
        node = Keep(new AsBreak);
        break;
    case AsScan::kTokenContinue:
        m_context->RequireKesto(4);
        ParseSemicolon();
        node = Keep(new AsContinue);
        break;
    case AsScan::kTokenElse:
        // A stray "else" is reported, and the statement after it is returned in its place.
        Error(1013);
        pop();
        return ParseStatement();
    case AsScan::kTokenVar:
        node = ParseVar();
        // ParseVar leaves the semicolon unread, because ParseFor also calls it and needs that
        // semicolon as its own separator.
        ParseSemicolon();
        break;
    case AsScan::kTokenReturn:
        node = ParseReturn();
        break;
    case AsScan::kTokenFunction: {
        Token next;
        GetToken(next);
        PushBack(next);
        // A "(" right after the keyword means a function without a name, which is an expression.
        // The keyword is pushed back after the "(" so that it is read first again.
        if (next.type == '(') {
            PushBack(token);
            node = ParseExpressionStatement();
        } else {
            node = ParseFunction(true);
        }
        break;
    }
    case AsScan::kTokenOnClipEvent:
        node = ParseOnClipEvent();
        break;
    case AsScan::kTokenOn:
        node = ParseOn();
        break;
    case AsScan::kTokenTellTarget:
        node = ParseTellTarget();
        break;
    case AsScan::kTokenIfFrameLoaded:
        node = ParseIfFrameLoaded();
        break;
    case AsScan::kTokenInclude:
        node = Keep(new AsInclude(Keep(new AsString(token.text))));
        break;
    case AsScan::kTokenSwitch:
        node = ParseSwitch();
        break;
    case AsScan::kTokenWith:
        node = ParseWith();
        break;
    case AsScan::kTokenTry:
        node = ParseTry();
        break;
    case AsScan::kTokenCatch:
        node = ParseCatch();
        break;
    case AsScan::kTokenFinally:
        node = ParseFinally();
        break;
    case AsScan::kTokenCase:
        node = ParseCase(false);
        break;
    case AsScan::kTokenDefault:
        node = ParseCase(true);
        break;
    case AsScan::kTokenThrow:
        m_context->RequireKesto(7);
        node = Keep(new AsThrow(ParseExpression()));
        break;
    case AsScan::kTokenInitClip: {
        m_context->RequireKesto(6);
        const double order = token.number;
        // Converting a double outside the range of int is undefined, so the bounds are tested
        // before the cast. 2.9 becomes 2, while 3000000000, an infinity or a NaN becomes 0.
        const int value = std::isfinite(order) && order > -2147483648.0 && order < 2147483648.0
                              ? static_cast<int>(order)
                              : 0;
        node = Keep(new AsInitClip(value));
        break;
    }
    case AsScan::kTokenEndInitClip:
        m_context->RequireKesto(6);
        node = Keep(new AsEndClip);
        break;
    case AsScan::kTokenClass:
        node = ParseClass(0);
        break;
    case AsScan::kTokenDynamic:
        node = ParseClass(1);
        break;
    case AsScan::kTokenInterface:
        node = ParseInterface();
        break;
    case AsScan::kTokenImport:
        node = ParseImport();
        break;
    case AsScan::kTokenIntrinsic:
        node = ParseIntrinsic();
        // ParseIntrinsic may give no node; the statement that follows is then returned instead.
        if (!node) {
            pop();
            return ParseStatement();
        }
        break;
    case AsScan::kTokenStrict:
        node = Keep(new AsStrict);
        break;
    default:
        PushBack(token);
        node = ParseExpressionStatement();
        break;
    }
    pop();
    if (node && positioned) {
        SetDebugInfo(node, module, line);
        node->SetPositionFlag(true);
    }
    return node;
}

AsNode* AsParse::ParseExpressionStatement()
{
    AsNode* expression = ParseExpression();
    if (!expression)
        return nullptr;
    // The mark tells an expression used as a statement from one nested in a larger expression.
    expression->SetStatementMark(AsNode::kStatement);
    ParseSemicolon();
    return expression;
}

AsNode* AsParse::ParseMetadataOrAttribute(const Token& token)
{
    // The bit stays 0 for an opening bracket, so the tests below read a zero bit as metadata.
    unsigned bit = 0;
    switch (token.type) {
    case AsScan::kTokenPublic: bit = AsAttributes::kPublic; break;
    case AsScan::kTokenPrivate: bit = AsAttributes::kPrivate; break;
    case AsScan::kTokenStatic: bit = AsAttributes::kStatic; break;
    default: break;
    }
    if (m_inClassBody) {
        if (!bit) {
            AsString* text = ParseAttributes();
            if (!m_pendingMemberMetadata)
                m_pendingMemberMetadata = Keep(new AsList);
            m_pendingMemberMetadata->Append(text);
        } else {
            if (!m_pendingAttributes)
                m_pendingAttributes = Keep(new AsAttributes);
            // Attributes collect in one node over several calls: "private static var x" comes
            // through here twice before ParseVar takes the result.
            if (!m_pendingAttributes->AddAttribute(bit))
                Error(1095);
        }
    } else if (m_interfaceDepth > 0) {
        // In an interface only "public" is accepted. Metadata has bit 0 and gets the same error.
        if (bit != AsAttributes::kPublic)
            Error(1148);
    } else if (!bit) {
        AsString* text = ParseAttributes();
        if (!m_pendingOuterMetadata)
            m_pendingOuterMetadata = Keep(new AsList);
        m_pendingOuterMetadata->Append(text);
    } else {
        Error(1128);
    }
    // Returns the statement that the attribute or metadata stands before. An error above does not
    // stop the parse.
    return ParseStatement();
}

// Reads raw characters up to the first "]", not tokens, so no token may have been peeked after the
// opening bracket. The result is not null even when the bracket is never closed.
AsString* AsParse::ParseAttributes()
{
    m_context->ExprRequireKesto(6);
    const int line = m_scanner->GetLineNumber();
    CString text;
    for (;;) {
        const int c = m_scanner->GetChar();
        if (c == ']')
            break;
        if (c == AsStream::kEnd || AsScan::IsLineBreak(c)) {
            // The line break goes back to the scanner, since it was not part of the metadata. The
            // error is put on the line where the bracket opened.
            if (AsScan::IsLineBreak(c))
                m_scanner->PushBack(c);
            ErrorAt(line, 1164);
            break;
        }
        text += static_cast<char16_t>(c);
    }
    return Keep(new AsString(text));
}

// Accepts a real semicolon, or an implied one before a line break, a "}", the end of the file or a
// comment. Only a real one is consumed. So "x = 1 }" passes, while "x = 1 y = 2" on one line gives
// error 1000.
bool AsParse::ParseSemicolon()
{
    Token token;
    GetToken(token);
    if (token.type == ';')
        return true;
    PushBack(token);
    if (token.lineBreakBefore || token.type == '}' || token.type == AsScan::kTokenEndOfFile || IsComment(token.type))
        return true;
    Error(1000);
    return false;
}

// The caller has already consumed the "{". Its line is kept, so that a missing "}" is reported
// where the block opens and not at the end of the file.
AsList* AsParse::ParseBlock()
{
    const int line = m_scanner->GetLineNumber();
    auto* statements = Keep(new AsList);
    Token token;
    GetToken(token);
    if (token.type == '}')
        return statements;
    if (token.type == AsScan::kTokenEndOfFile)
        ErrorAt(line, 1030);
    PushBack(token);
    for (;;) {
        AsNode* statement = ParseStatement();
        if (!statement)
            break;
        statements->Append(statement);
        GetToken(token);
        if (token.type == '}')
            break;
        if (token.type == AsScan::kTokenEndOfFile)
            ErrorAt(line, 1030);
        PushBack(token);
    }
    return statements;
}

// While formatting, a comment before the body would itself be taken as the body. Such comments are
// therefore grouped with the first real statement after them.
AsNode* AsParse::ParseInnerStatement()
{
    AsNode* statement = ParseStatement();
    if (!AscAutoFormat::InAutoFormat() || !statement || statement->GetType() != kAsNodeComment)
        return statement;
    auto* group = Keep(new AsList);
    group->Append(statement);
    for (;;) {
        AsNode* next = ParseStatement();
        if (!next)
            break;
        // A block is unpacked into the group: a comment followed by { x; y; } gives one list of
        // the comment, x and y, not a list inside a list.
        if (next->GetType() == kAsNodeList) {
            auto* list = static_cast<AsList*>(next);
            for (int i = 0; i < list->GetCount(); ++i)
                group->Append(list->GetElement(i));
        } else {
            group->Append(next);
        }
        if (next->GetType() != kAsNodeComment)
            break;
    }
    return group;
}

// ----- Control flow

AsNode* AsParse::ParseIf()
{
    m_context->RequireKesto(4);
    const bool formatting = AscAutoFormat::InAutoFormat();
    AsNode* comments[3] = {};
    if (formatting && PeekToken() == AsScan::kTokenBlockComment)
        comments[0] = ParseStatement();
    ParseChar('(');
    if (formatting && PeekToken() == AsScan::kTokenBlockComment)
        comments[1] = ParseStatement();
    AsNode* condition = ParseExpression();
    if (formatting && PeekToken() == AsScan::kTokenBlockComment)
        comments[1] = ParseStatement();
    ParseChar(')');
    AsNode* thenStatement = ParseInnerStatement();
    // The comment has to be read here to see whether an "else" follows it. It stays with this node
    // even if none does.
    if (formatting && IsComment(PeekToken()))
        comments[2] = ParseStatement();
    AsNode* elseStatement = nullptr;
    Token token;
    GetToken(token);
    // An inner "if" comes through here before the outer one, so an "else" belongs to the nearest
    // "if".
    if (token.type == AsScan::kTokenElse)
        elseStatement = ParseInnerStatement();
    else
        PushBack(token);
    return Keep(new AsIf(condition, thenStatement, elseStatement, comments[0], comments[1], comments[2]));
}

AsNode* AsParse::ParseWhile()
{
    m_context->RequireKesto(4);
    ParseChar('(');
    AsNode* condition = ParseExpression();
    ParseChar(')');
    AsNode* body = ParseInnerStatement();
    return Keep(new AsWhile(condition, body));
}

AsNode* AsParse::ParseDo()
{
    m_context->RequireKesto(4);
    AsNode* body = ParseInnerStatement();
    Token token;
    GetToken(token);
    if (token.type != AsScan::kTokenWhile) {
        // After the error the parse goes on as if "while" had been there, with the wrong token put
        // back.
        Error(1033, u"while");
        PushBack(token);
    }
    ParseChar('(');
    AsNode* condition = ParseExpression();
    ParseChar(')');
    ParseSemicolon();
    return Keep(new AsDoWhile(condition, body));
}

AsNode* AsParse::ParseFor()
{
    m_context->RequireKesto(4);
    ParseChar('(');
    Token token;
    GetToken(token);
    Token varToken;
    bool declares = false;
    // Both forms of the loop begin alike, so the tokens are read ahead until "in" does or does not
    // turn up. Without it they are put back and the three-part form is parsed.
    if (token.type == AsScan::kTokenVar) {
        declares = true;
        varToken = token;
        GetToken(token);
    }
    bool typed = false;
    int typeId = kAsTypeUnknown;
    CString typeName;
    if (token.type == AsScan::kTokenIdentifier) {
        Token next;
        GetToken(next);
        if (IsActionScript2() && next.type == ':') {
            // ParseTypeID reads the colon itself and takes its absence as no type.
            PushBack(next);
            typeId = ParseTypeID(typeName);
            typed = true;
            GetToken(next);
        }
        if (next.type == AsScan::kTokenIn) {
            // A for-in variable without a type counts as a String. A written type must be String
            // too, or error 1199 is given.
            if (!typed) {
                typeId = kAsTypeString;
                typeName = gStringTypeName();
            }
            m_context->RequireKesto(5);
            if (typeId != kAsTypeString)
                Error(1199);
            AsNode* variable = ResolveID(token.text);
            AsNode* object = ParseExpression();
            ParseChar(')');
            if (IsActionScript2() && declares) {
                auto* local = Keep(new AsLocalVar(Keep(new AsString(token.text)), nullptr, m_pendingAttributes, nullptr));
                local->SetType(typeId, typeName);
                // The variable enters the scope before the body is parsed, so that names in the
                // body resolve to it. The object expression has been read by then and does not see
                // it.
                if (AsScope* scope = m_scopes.Back())
                    scope->AddProperty(token.text, local);
            }
            AsNode* body = ParseInnerStatement();
            return Keep(new AsForIn(variable, object, body, declares));
        }
        PushBack(next);
    }
    // Tokens go back in reverse order of reading. For "var i = 0" these are "=", "i" and "var", so
    // the next read gives "var" again.
    PushBack(token);
    if (declares)
        PushBack(varToken);

    AsNode* initialiser = nullptr;
    GetToken(token);
    if (token.type == AsScan::kTokenVar) {
        // The type annotation was consumed above and cannot be put back, so it travels to ParseVar
        // in the m_forType fields. In "for (var i:Number = 0; ...)" ParseVar sees only "i = 0" and
        // takes the type from there.
        if (typed && IsActionScript2()) {
            m_forTypeGiven = true;
            m_forTypeId = typeId;
            m_forTypeName = typeName;
        }
        initialiser = ParseVar();
        m_forTypeGiven = false;
    } else if (token.type != ';') {
        PushBack(token);
        initialiser = ParseExpression();
    } else {
        PushBack(token);
    }
    ParseChar(';');
    AsNode* condition = nullptr;
    GetToken(token);
    // Each of the three parts may be missing and is then null, so "for (;;)" has none. The token
    // just read is itself the separator when the part is empty, which is why ParseChar runs only
    // in the branch.
    if (token.type != ';') {
        PushBack(token);
        condition = ParseExpression();
        ParseChar(';');
    }
    AsNode* step = nullptr;
    GetToken(token);
    if (token.type != ')') {
        PushBack(token);
        step = ParseExpression();
        ParseChar(')');
    }
    AsNode* body = ParseInnerStatement();
    return Keep(new AsFor(initialiser, condition, step, body));
}

AsNode* AsParse::ParseVar()
{
    m_context->RequireKesto(5);
    auto* declarations = Keep(new AsList);
    // The attributes go to every variable of the statement, but the metadata only to the first.
    // Both pending fields are cleared before the return, so they do not reach the next
    // declaration.
    AsNode* attributes = m_pendingAttributes;
    AsNode* metadata = m_pendingMemberMetadata;
    m_pendingMemberMetadata = nullptr;
    bool first = true;
    for (;;) {
        Token name;
        GetToken(name);
        // The list ends at a missing name, and the variables read before it are kept.
        if (name.type != AsScan::kTokenIdentifier) {
            PushBack(name);
            Error(1007);
            break;
        }
        int typeId = kAsTypeUnknown;
        CString typeName;
        if (IsActionScript2()) {
            typeId = ParseTypeID(typeName);
            // Only the first variable takes the type that ParseFor read ahead; later ones in the
            // same list have their own annotations.
            if (first && m_forTypeGiven) {
                typeId = m_forTypeId;
                typeName = m_forTypeName;
            }
            if (typeId == kAsTypeVoid)
                Error(1156);
        }
        AsNode* value = nullptr;
        Token token;
        GetToken(token);
        if (token.type == '=') {
            if (PlayerVersion() <= 6 && m_caseCheck)
                m_caseCheck->CheckIdentifier(name.text);
            AsScope* innermost = m_scopes.Back();
            // Marks the value as a member's initialiser only directly in a class body, where the
            // innermost scope is a class type. The old mark is put back afterwards, so nested uses
            // do not disturb the outer one.
            const bool member = m_inClassBody && innermost && innermost->GetTypeId() > 4;
            const unsigned char saved = m_inMemberInitialiser;
            if (member)
                m_inMemberInitialiser = 1;
            // An assignment expression stops at a comma, which leaves the comma to separate the
            // next variable.
            value = ParseAssignmentExpr();
            m_inMemberInitialiser = saved;
        } else {
            PushBack(token);
        }
        auto* local = Keep(new AsLocalVar(Keep(new AsString(name.text)), value, attributes, first ? metadata : nullptr));
        first = false;
        if (IsActionScript2()) {
            // A resolved type takes its name from the type id; an unresolved one keeps the name as
            // written.
            local->SetType(typeId, typeId != kAsTypeUnknown ? TypeName(typeId) : typeName);
            AsScope* scope = m_scopes.Back();
            // The first declaration of a name stays in the scope. A repeated one still gets its
            // node in the list.
            if (scope && !scope->LookupProperty(name.text))
                scope->AddProperty(name.text, local);
        }
        declarations->Append(local);
        GetToken(token);
        if (token.type != ',') {
            PushBack(token);
            break;
        }
    }
    m_pendingAttributes = nullptr;
    return Keep(new AsDeclareVars(declarations));
}

// Returns the unknown type with an empty name if no colon follows, and leaves the token unread.
// The same pair comes back after a syntax error, because the name is stored only once it is
// complete.
int AsParse::ParseTypeID(CString& typeName)
{
    typeName.Empty();
    if (!IsActionScript2())
        return kAsTypeUnknown;
    Token token;
    GetToken(token);
    if (token.type != ':') {
        PushBack(token);
        return kAsTypeUnknown;
    }
    CString name;
    for (;;) {
        GetToken(token);
        if (token.type != AsScan::kTokenIdentifier) {
            PushBack(token);
            Error(1131);
            return kAsTypeUnknown;
        }
        name += token.text;
        GetToken(token);
        if (token.type != '.') {
            PushBack(token);
            break;
        }
        name += u'.';
    }
    typeName = name;
    // The class has to be loaded before its id is asked for. If that fails, the caller still has
    // the written name beside an unknown id.
    LoadSymbolTable(name, true);
    return TypeOfName(MakeFullName(name, true));
}

AsNode* AsParse::ParseReturn()
{
    m_context->RequireKesto(5);
    Token token;
    GetToken(token);
    AsNode* value = nullptr;
    if (token.type == ';') {
        // No value.
    } else if (token.lineBreakBefore || token.type == '}' || token.type == AsScan::kTokenEndOfFile) {
        PushBack(token);
    } else {
        PushBack(token);
        value = ParseExpression();
        ParseSemicolon();
    }
    return Keep(new AsReturn(value));
}

AsNode* AsParse::ParseTellTarget()
{
    ParseChar('(');
    AsNode* target = ParseExpression();
    ParseChar(')');
    // The depth covers the body only and lets ParseIfFrameLoaded refuse to stand inside it.
    ++m_tellTargetDepth;
    AsNode* body = ParseInnerStatement();
    --m_tellTargetDepth;
    return Keep(new AsTellTarget(target, body));
}

AsNode* AsParse::ParseIfFrameLoaded()
{
    if (m_tellTargetDepth > 0 || m_ifFrameLoadedDepth > 0)
        Error(1016);
    ParseChar('(');
    // An assignment expression is read here so that a comma separates the two arguments instead of
    // joining them.
    AsNode* first = ParseAssignmentExpr();
    AsNode* second = nullptr;
    Token token;
    GetToken(token);
    if (token.type == ',')
        second = ParseAssignmentExpr();
    else
        PushBack(token);
    ParseChar(')');
    ++m_ifFrameLoadedDepth;
    AsNode* body = ParseInnerStatement();
    --m_ifFrameLoadedDepth;
    // The last argument written comes first in the node: (s, f) is stored as f, s and (f) as f,
    // null.
    if (second)
        return Keep(new AsIfFrameLoaded(second, first, body));
    return Keep(new AsIfFrameLoaded(first, nullptr, body));
}
