// "switch" with its "case" and "default" clauses, "try" with "catch" and
// "finally", stray "catch" and "finally", "with", and the skippers of
// bracketed groups.
#include "ASCompilerShared/AsParse.h"

#include "ASCompilerShared/AsCompiler.h"
#include "ASCompilerShared/AsDeclNodes.h"
#include "ASCompilerShared/AsExprNodes.h"
#include "ASCompilerShared/AsStatementNodes.h"

namespace {

using Token = AsScan::Token;

} // namespace

// Returns an AsSwitch node, or an AsEmpty when the opening brace is missing. The clauses aren't
// parsed here directly: each pass of the loop asks ParseStatement for one statement, and the node
// sorts the clauses from the plain statements, which gives the counts tested at the end.
AsNode* AsParse::ParseSwitch()
{
    m_context->RequireKesto(4);
    ParseChar('(');
    // Module and line are taken before the expression is read, because the scanner has moved on by
    // the time SetDebugInfo runs.
    const int module = m_scanner->GetModuleNumber();
    const int line = m_scanner->GetLineNumber();
    AsNode* value = ParseExpression();
    SetDebugInfo(value, module, line);
    ParseChar(')');
    Token token;
    GetToken(token);
    if (token.type != '{') {
        PushBack(token);
        Error(1033, u"{");
        return Keep(new AsEmpty);
    }
    auto* node = Keep(new AsSwitch(value));
    // ParseCase accepts a clause only while this stack is not empty and counts "default" on the
    // top entry, so the node has to be pushed before the body is read. Both ways out of the loop
    // reach the pop, which makes an enclosing switch the innermost again.
    m_switchStack.push_back(node);
    for (;;) {
        GetToken(token);
        if (token.type == '}')
            break;
        PushBack(token);
        AsNode* statement = ParseStatement();
        if (!statement)
            break;
        // The line where the statement began (a warning about statements
        // before the first case names it).
        const int at = statement->GetLine() > 0 ? statement->GetLine() : m_scanner->GetLineNumber();
        node->AddStatement(statement, static_cast<unsigned>(at));
    }
    m_switchStack.pop_back();
    if (node->GetCaseCount() == 0)
        Warning(1057);
    if (node->GetPreCaseCount() > 0)
        WarningAt(static_cast<int>(node->GetFirstStrayLine()), 1056);
    return node;
}

AsNode* AsParse::ParseCase(bool isDefault)
{
    m_context->RequireKesto(4);
    // A clause outside any switch body is reported as 1053 and gives null, with its value and
    // colon left unread.
    if (m_switchStack.empty()) {
        Error(1053);
        return nullptr;
    }
    const int line = m_scanner->GetLineNumber();
    AsNode* value = isDefault ? nullptr : ParseExpression();
    Token token;
    GetToken(token);
    if (token.type != ':') {
        PushBack(token);
        ErrorAt(line, 1054);
        return nullptr;
    }
    auto* clause = Keep(new AsCase(value));
    if (isDefault) {
        // The count belongs to the innermost switch, so a nested switch may have its own
        // "default". A second one in the same switch raises the count to 2 and draws warning 1090,
        // but its clause node is still returned.
        auto* innermost = static_cast<AsSwitch*>(m_switchStack.back());
        innermost->SetDefaultCount(innermost->GetDefaultCount() + 1);
        if (innermost->GetDefaultCount() > 1)
            WarningAt(line, 1090);
    }
    return clause;
}

// Collects catch clauses until a "finally" or a token that is neither. A "finally" ends the list
// at once, so clauses after it fall to the second loop, which reports them and skips their text.
// With no clause at all, error 1033 is given and the node is still built.
AsNode* AsParse::ParseTry()
{
    m_context->RequireKesto(7);
    AsNode* protectedStatement = ParseInnerStatement();
    AsList* catches = nullptr;
    AsNode* finallyStatement = nullptr;
    bool catchAll = false;
    int clauses = 0;
    Token token;
    for (;;) {
        GetToken(token);
        if (token.type == AsScan::kTokenFinally) {
            finallyStatement = ParseInnerStatement();
            ++clauses;
            break;
        }
        if (token.type != AsScan::kTokenCatch) {
            PushBack(token);
            if (clauses == 0)
                Error(1033, u"catch/finally");
            break;
        }
        ParseChar('(');
        AsNode* variable = ParseExpression();
        // The tests run from left to right, so the casts happen only once the node is known to be
        // a variable. Only a plain variable with a literal string name passes, and only such a
        // variable is later added to the scope.
        bool plain = variable && variable->GetType() == kAsNodeVariable &&
                     static_cast<AsVariable*>(variable)->GetKind() == AsVariable::kPlain &&
                     static_cast<AsVariable*>(variable)->GetName() &&
                     static_cast<AsVariable*>(variable)->GetName()->GetType() == kAsNodeString;
        if (!plain)
            Error(1007);
        bool typed = false;
        if (IsActionScript2() && PeekToken() == ':') {
            CString typeName;
            const int typeId = ParseTypeID(typeName);
            typed = true;
            if (variable)
                variable->SetType(typeId, typeId != kAsTypeUnknown ? TypeName(typeId) : typeName);
        }
        // Without ActionScript 2 a second catch is an error. With it, several typed clauses may
        // follow each other, but nothing may follow an untyped one: in catch (a:A), catch (b),
        // catch (c:C) the third gets 1152.
        if (!IsActionScript2()) {
            if (clauses > 0)
                Error(1152);
        } else if (catchAll || !typed) {
            if (catchAll)
                Error(1152);
            if (!typed)
                catchAll = true;
        }
        ParseChar(')');
        AsNode* statement = ParseInnerStatement();
        if (!catches)
            catches = Keep(new AsList);
        catches->Append(Keep(new AsCatch(variable, statement)));
        ++clauses;
        // The variable is declared in the innermost scope unless the name is already there. Two
        // clauses that both use "e" therefore add one entry, which keeps the type of the first.
        if (plain && !m_scopes.Empty()) {
            const CString name = GetFunctionName(variable);
            AsScope* scope = m_scopes.Back();
            if (!scope->LookupProperty(name)) {
                auto* local = Keep(new AsLocalVar(Keep(new AsString(name)), nullptr, m_pendingAttributes, nullptr));
                CString typeName = variable->GetTypeName();
                CString full;
                if (m_imports->LookupSimpleName(typeName, full))
                    typeName = full;
                local->SetType(variable->GetTypeId(), typeName);
                scope->AddProperty(name, local);
            }
        }
    }
    for (;;) {
        GetToken(token);
        if (token.type == AsScan::kTokenCatch) {
            Error(1152);
            SkipParens();
            SkipBraces();
        } else if (token.type == AsScan::kTokenFinally) {
            Error(1152);
            SkipBraces();
        } else {
            PushBack(token);
            break;
        }
    }
    return Keep(new AsTryCatch(protectedStatement, catches, finallyStatement));
}

AsNode* AsParse::ParseCatch()
{
    m_context->RequireKesto(7);
    if (PlayerVersion() >= 7)
        Error(1152);
    SkipParens();
    SkipBraces();
    return Keep(new AsEmpty);
}

AsNode* AsParse::ParseFinally()
{
    m_context->RequireKesto(7);
    if (PlayerVersion() >= 7)
        Error(1152);
    SkipBraces();
    return Keep(new AsEmpty);
}

// The depth is raised only for the body, not for the object expression. It is a counter so that
// nested "with" statements work, and ParseAssignmentExpr leaves out its identifier case check
// while it is above zero.
AsNode* AsParse::ParseWith()
{
    m_context->RequireKesto(5);
    ParseChar('(');
    AsNode* object = ParseExpression();
    ParseChar(')');
    ++m_withDepth;
    AsNode* body = ParseInnerStatement();
    --m_withDepth;
    return Keep(new AsWith(object, body));
}

namespace {

// Reads tokens up to the bracket that closes the one just consumed, or
// the end of input.
template <class Read>
void SkipGroup(Read read, int open, int close)
{
    // Depth counts only groups opened inside the one being skipped. After a consumed "(", the
    // tokens "a ( b ) )" take it to 1, back to 0, and the last ")" ends the skip. Other kinds of
    // bracket are ignored.
    int depth = 0;
    for (;;) {
        Token token;
        read(token);
        if (token.type == AsScan::kTokenEndOfFile)
            return;
        if (token.type == open) {
            ++depth;
        } else if (token.type == close) {
            if (depth == 0)
                return;
            --depth;
        }
    }
}

} // namespace

void AsParse::SkipParens()
{
    // When the opening bracket is missing nothing is skipped, since the skip would otherwise run
    // on to an unrelated bracket or the end of input.
    if (!ParseChar('('))
        return;
    SkipGroup([this](Token& token) { GetToken(token); }, '(', ')');
}

void AsParse::SkipBraces()
{
    if (!ParseChar('{'))
        return;
    SkipGroup([this](Token& token) { GetToken(token); }, '{', '}');
}
