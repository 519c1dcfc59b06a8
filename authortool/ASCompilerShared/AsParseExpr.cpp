// Expressions: the comma and assignment levels, the binary levels by
// precedence, unary and postfix operators, calls and member access,
// primary expressions, initialisers, the built-in expression functions,
// assignment targets and recovery after a syntax error.
#include "ASCompilerShared/AsParse.h"

#include <string>

#include "ASCompilerShared/AsCompiler.h"
#include "ASCompilerShared/AsDeclNodes.h"
#include "ASCompilerShared/AsExprNodes.h"
#include "ASCompilerShared/AsKeywords.h"
#include "ASCompilerShared/AsParseInternal.h"
#include "ASCompilerShared/AsStatementNodes.h"

namespace {

using namespace asparse;

using Token = AsScan::Token;

// The binary levels from the lowest precedence up; the operator codes of
// each token and the player version each needs.
constexpr int kLevelOr = 0;
constexpr int kLevelMultiplicative = 9;

// One row per operator token. A higher level binds tighter, from 0 to 9, and version is the
// requirement passed to ExprRequireKesto when the operator is used.
struct BinaryOperator {
    int token;
    int level;
    int code;
    int version;
};

// Lookup goes by token and precedence by the level field, so the order of the rows has no effect.
// Word operators share a level with their symbol forms, such as "or" with "||", but keep separate
// codes.
constexpr BinaryOperator kBinaryOperators[] = {
    {AsScan::kTokenLogicalOr, 0, kAsOpLogicalOr, 4},
    {AsScan::kTokenOr, 0, kAsOpWordOr, 4},
    {AsScan::kTokenLogicalAnd, 1, kAsOpLogicalAnd, 4},
    {AsScan::kTokenAnd, 1, kAsOpWordAnd, 4},
    {'|', 2, kAsOpBitOr, 5},
    {'^', 3, kAsOpBitXor, 5},
    {'&', 4, kAsOpBitAnd, 5},
    {AsScan::kTokenEqual, 5, kAsOpEqual, 4},
    {AsScan::kTokenAngleNotEqual, 5, kAsOpAngleNotEqual, 4},
    {AsScan::kTokenNotEqual, 5, kAsOpNotEqual, 4},
    {AsScan::kTokenEq, 5, kAsOpStringEq, 4},
    {AsScan::kTokenNe, 5, kAsOpStringNe, 4},
    {AsScan::kTokenStrictEqual, 5, kAsOpStrictEqual, 4},
    {AsScan::kTokenStrictNotEqual, 5, kAsOpStrictNotEqual, 4},
    {'<', 6, kAsOpLess, 4},
    {'>', 6, kAsOpGreater, 4},
    {AsScan::kTokenLessOrEqual, 6, kAsOpLessOrEqual, 4},
    {AsScan::kTokenGreaterOrEqual, 6, kAsOpGreaterOrEqual, 4},
    {AsScan::kTokenLt, 6, kAsOpStringLt, 4},
    {AsScan::kTokenGt, 6, kAsOpStringGt, 4},
    {AsScan::kTokenLe, 6, kAsOpStringLe, 4},
    {AsScan::kTokenGe, 6, kAsOpStringGe, 4},
    {AsScan::kTokenInstanceof, 6, kAsOpInstanceof, 6},
    {AsScan::kTokenShiftLeft, 7, kAsOpShiftLeft, 5},
    {AsScan::kTokenShiftRight, 7, kAsOpShiftRight, 5},
    {AsScan::kTokenShiftRightUnsigned, 7, kAsOpShiftRightUnsigned, 5},
    {'+', 8, kAsOpAdd, 4},
    {'-', 8, kAsOpSubtract, 4},
    {AsScan::kTokenAdd, 8, kAsOpStringAdd, 4},
    {'*', 9, kAsOpMultiply, 4},
    {'/', 9, kAsOpDivide, 4},
    {'%', 9, kAsOpModulo, 4},
};

const BinaryOperator* FindBinary(int token)
{
    for (const BinaryOperator& op : kBinaryOperators)
        if (op.token == token)
            return &op;
    return nullptr;
}

struct AssignmentOperator {
    int token;
    int code;
    int version;
};

// These have no level because ParseAssignmentExpr handles them by recursion, outside the binary
// loop.
constexpr AssignmentOperator kAssignmentOperators[] = {
    {'=', kAsOpAssign, 4},
    {AsScan::kTokenAddAssign, kAsOpAddAssign, 4},
    {AsScan::kTokenSubtractAssign, kAsOpSubtractAssign, 4},
    {AsScan::kTokenMultiplyAssign, kAsOpMultiplyAssign, 4},
    {AsScan::kTokenDivideAssign, kAsOpDivideAssign, 4},
    {AsScan::kTokenModuloAssign, kAsOpModuloAssign, 4},
    {AsScan::kTokenBitAndAssign, kAsOpBitAndAssign, 5},
    {AsScan::kTokenBitOrAssign, kAsOpBitOrAssign, 5},
    {AsScan::kTokenBitXorAssign, kAsOpBitXorAssign, 5},
    {AsScan::kTokenShiftLeftAssign, kAsOpShiftLeftAssign, 5},
    {AsScan::kTokenShiftRightAssign, kAsOpShiftRightAssign, 5},
    {AsScan::kTokenShiftRightUnsignedAssign, kAsOpShiftRightUnsignedAssign, 5},
};

struct UnaryOperator {
    int token;
    int code;
    int version;
};

// The increment and decrement codes here are the prefix forms. ParsePostfixExpr picks the postfix
// codes itself for the same two tokens.
constexpr UnaryOperator kUnaryOperators[] = {
    {'!', kAsOpLogicalNot, 4},
    {'+', kAsOpUnaryPlus, 4},
    {'-', kAsOpNegate, 4},
    {'~', kAsOpBitNot, 5},
    {AsScan::kTokenIncrement, kAsOpPreIncrement, 4},
    {AsScan::kTokenDecrement, kAsOpPreDecrement, 4},
    {AsScan::kTokenTypeof, kAsOpTypeof, 5},
    {AsScan::kTokenNot, kAsOpWordNot, 4},
    {AsScan::kTokenVoid, kAsOpVoid, 5},
};

// The spelling of a pending operator for message 1004; null for the
// operators that count as unspelled.
const char16_t* OperatorSpelling(int code)
{
    switch (code) {
    case kAsOpAdd: return u"+";
    case kAsOpSubtract: return u"-";
    case kAsOpMultiply: return u"*";
    case kAsOpDivide: return u"/";
    case kAsOpModulo: return u"%";
    case kAsOpEqual: return u"==";
    case kAsOpAngleNotEqual: return u"<>";
    case kAsOpNotEqual: return u"!=";
    case kAsOpLess: return u"<";
    case kAsOpGreater: return u">";
    case kAsOpLessOrEqual: return u"<=";
    case kAsOpGreaterOrEqual: return u">=";
    case kAsOpWordAnd: return u"and";
    case kAsOpLogicalAnd: return u"&&";
    case kAsOpWordOr: return u"or";
    case kAsOpLogicalOr: return u"||";
    case kAsOpWordNot: return u"not";
    case kAsOpLogicalNot: return u"!";
    case kAsOpStringEq: return u"eq";
    case kAsOpStringAdd: return u"add";
    case kAsOpStringNe: return u"ne";
    case kAsOpStringLt: return u"lt";
    case kAsOpStringGt: return u"gt";
    case kAsOpStringLe: return u"le";
    case kAsOpStringGe: return u"ge";
    case kAsOpAssign: return u"=";
    case kAsOpAddAssign: return u"+=";
    case kAsOpSubtractAssign: return u"-=";
    case kAsOpMultiplyAssign: return u"*=";
    case kAsOpDivideAssign: return u"/=";
    case kAsOpModuloAssign: return u"%=";
    case kAsOpPreIncrement:
    case kAsOpPostIncrement: return u"++";
    case kAsOpPreDecrement:
    case kAsOpPostDecrement: return u"--";
    case kAsOpStrictEqual: return u"===";
    case kAsOpStrictNotEqual: return u"!==";
    default: return nullptr;
    }
}

// The expression functions: statement-function id, argument bounds.
struct ExpressionFunction {
    int id;
    int least;
    int most;
};

// Each id listed here needs a matching case in the switch of ResolveFunction. An id that is not
// listed, such as 60 or 65, is turned into an ordinary call node.
constexpr ExpressionFunction kExpressionFunctions[] = {
    {47, 1, 1}, {48, 1, 1}, {49, 2, 3}, {50, 2, 3}, {51, 1, 1}, {52, 1, 1}, {53, 1, 1}, {54, 1, 1}, {55, 2, 2},
    {56, 1, 1}, {57, 1, 1}, {58, 1, 1}, {59, 1, 1}, {61, 0, 0}, {62, 1, 1}, {63, 1, 1}, {64, 1, 1}, {66, 0, 0},
};

const ExpressionFunction* FindExpressionFunction(int id)
{
    for (const ExpressionFunction& function : kExpressionFunctions)
        if (function.id == id)
            return &function;
    return nullptr;
}

} // namespace

// ----- The comma and assignment levels

AsNode* AsParse::ParseExpression()
{
    AsNode* left = ParseAssignmentExpr();
    int chain = 0;
    for (;;) {
        Token token;
        GetToken(token);
        if (token.type != ',') {
            PushBack(token);
            break;
        }
        if (!EnterNesting())
            break;
        ++chain;
        m_pendingOperator = kAsOpComma;
        AsNode* right = ParseAssignmentExpr();
        m_pendingOperator = -1;
        left = Keep(new AsOper(kAsOpComma, left, right, nullptr));
    }
    // Gives back just the levels that were entered. An EnterNesting that failed was not added to
    // chain.
    LeaveNesting(chain);
    return left;
}

// Assignment is right-associative through the recursive call for the right side: "a = b = c"
// becomes a = (b = c). Without an assignment operator the conditional expression is returned
// unchanged.
AsNode* AsParse::ParseAssignmentExpr()
{
    NestingGuard guard(*this);
    if (!guard)
        return nullptr;
    AsNode* left = ParseConditionalExpr();
    Token token;
    GetToken(token);
    const AssignmentOperator* op = nullptr;
    for (const AssignmentOperator& candidate : kAssignmentOperators)
        if (candidate.token == token.type)
            op = &candidate;
    if (!op) {
        PushBack(token);
        return left;
    }
    m_context->ExprRequireKesto(op->version);
    // The result is not used: a bad target is reported as an error, and the assignment node is
    // still built so that parsing can go on.
    CheckLValue(left);
    // The case check applies only to plain "=" on a simple variable with a literal name, for
    // player versions up to 6 and outside any "with" body. Compound assignments and member targets
    // don't reach it.
    if (op->code == kAsOpAssign && left && left->GetType() == kAsNodeVariable && PlayerVersion() <= 6 &&
        m_caseCheck && m_withDepth == 0) {
        auto* variable = static_cast<AsVariable*>(left);
        if (AsString* name = NameString(variable->GetName()); name && variable->GetKind() == AsVariable::kPlain)
            m_caseCheck->CheckIdentifier(name->GetString());
    }
    m_pendingOperator = op->code;
    AsNode* right = ParseAssignmentExpr();
    m_pendingOperator = -1;
    return Keep(new AsOper(op->code, left, right, nullptr));
}

// Both branches are assignment expressions, so "a ? b : c ? d : e" groups as a ? b : (c ? d : e).
// If the colon is missing, the third operand stays null and the node is still returned.
AsNode* AsParse::ParseConditionalExpr()
{
    AsNode* condition = ParseOrExpr();
    Token token;
    GetToken(token);
    if (token.type != '?') {
        PushBack(token);
        return condition;
    }
    AsNode* whenTrue = ParseAssignmentExpr();
    AsNode* whenFalse = nullptr;
    if (ParseChar(':'))
        whenFalse = ParseAssignmentExpr();
    m_context->ExprRequireKesto(4);
    return Keep(new AsOper(kAsOpConditional, condition, whenTrue, whenFalse));
}

// ----- The binary levels

// Every binary level is left-associative: the operators of a level apply
// in the order written, each operand taking in the operators of higher
// levels that follow it. One loop serves all levels (operator-precedence
// parsing), which keeps the stack shallow; each level's method parses
// from its own level up.
AsNode* AsParse::ParseBinary(int level)
{
    struct Waiting {
        AsNode* left;
        const BinaryOperator* op;
    };
    // Left operands waiting for their right side, the lowest level first.
    std::vector<Waiting> waiting;
    // Joins the newest waiting left operand with the given right side. The stack must not be
    // empty.
    auto reduce = [&](AsNode* right) {
        const Waiting top = waiting.back();
        waiting.pop_back();
        return Keep(new AsOper(top.op->code, top.left, right, nullptr));
    };
    // For "a + b * c - d", "+" waits with a and "*" waits with b, since 9 is above 8. The "-" at
    // level 8 then reduces b * c and after it a + (b * c), and waits with that result until d
    // completes it.
    AsNode* operand = ParseUnaryExpr();
    int chain = 0;
    for (;;) {
        Token token;
        GetToken(token);
        const BinaryOperator* op = FindBinary(token.type);
        // A lower-level operator is left for the caller. Started at level 6, "a < b == c" stops at
        // "==", which is level 5, and returns a < b.
        if (!op || op->level < level) {
            PushBack(token);
            break;
        }
        // An operator of the same or a lower level completes what waits.
        while (!waiting.empty() && waiting.back().op->level >= op->level)
            operand = reduce(operand);
        if (!EnterNesting())
            break;
        ++chain;
        m_context->ExprRequireKesto(op->version);
        waiting.push_back({operand, op});
        // ParsePrimaryExpr reads this to name the operator when its operand is missing. It goes
        // back to -1 afterwards so that a later error does not blame an operator that is already
        // complete.
        m_pendingOperator = op->code;
        operand = ParseUnaryExpr();
        m_pendingOperator = -1;
    }
    // At the end of the expression what still waits is joined from the top down, tightest operator
    // first.
    while (!waiting.empty())
        operand = reduce(operand);
    LeaveNesting(chain);
    return operand;
}

AsNode* AsParse::ParseOrExpr()
{
    return ParseBinary(kLevelOr);
}

AsNode* AsParse::ParseAndExpr()
{
    return ParseBinary(1);
}

AsNode* AsParse::ParseBitOrExpr()
{
    return ParseBinary(2);
}

AsNode* AsParse::ParseBitXorExpr()
{
    return ParseBinary(3);
}

AsNode* AsParse::ParseBitAndExpr()
{
    return ParseBinary(4);
}

AsNode* AsParse::ParseEqualityExpr()
{
    return ParseBinary(5);
}

AsNode* AsParse::ParseRelationalExpr()
{
    return ParseBinary(6);
}

AsNode* AsParse::ParseShiftExpr()
{
    return ParseBinary(7);
}

AsNode* AsParse::ParseAdditiveExpr()
{
    return ParseBinary(8);
}

AsNode* AsParse::ParseMultiplicativeExpr()
{
    return ParseBinary(kLevelMultiplicative);
}

// ----- Unary and postfix

AsNode* AsParse::ParseUnaryExpr()
{
    Token token;
    GetToken(token);
    // Handled apart from the table because it yields an AsDelete node. It sets no pending
    // operator, so a missing operand is not reported under its name.
    if (token.type == AsScan::kTokenDelete) {
        m_context->ExprRequireKesto(5);
        NestingGuard guard(*this);
        if (!guard)
            return nullptr;
        AsNode* operand = ParseUnaryExpr();
        return Keep(new AsDelete(operand));
    }
    const UnaryOperator* op = nullptr;
    for (const UnaryOperator& candidate : kUnaryOperators)
        if (candidate.token == token.type)
            op = &candidate;
    if (!op) {
        PushBack(token);
        return ParsePostfixExpr();
    }
    m_context->ExprRequireKesto(op->version);
    // The guard covers the recursion below, which a long run of prefix operators would otherwise
    // deepen without limit.
    NestingGuard guard(*this);
    if (!guard)
        return nullptr;
    m_pendingOperator = op->code;
    AsNode* operand = ParseUnaryExpr();
    m_pendingOperator = -1;
    // Only "++" and "--" write to their operand, so the other prefix operators accept any
    // expression.
    if (op->code == kAsOpPreIncrement || op->code == kAsOpPreDecrement)
        CheckLValue(operand);
    return Keep(new AsOper(op->code, operand, nullptr, nullptr));
}

AsNode* AsParse::ParsePostfixExpr()
{
    AsNode* expression = ParseLeftHandSideExpr();
    Token token;
    GetToken(token);
    // An operator on a new line does not attach to the expression before it: with "a" on one line
    // and "++b" on the next, the "++" is pushed back and begins the next statement.
    if ((token.type == AsScan::kTokenIncrement || token.type == AsScan::kTokenDecrement) && !token.lineBreakBefore) {
        m_context->ExprRequireKesto(4);
        CheckLValue(expression);
        return Keep(new AsOper(token.type == AsScan::kTokenIncrement ? kAsOpPostIncrement : kAsOpPostDecrement,
                               expression, nullptr, nullptr));
    }
    PushBack(token);
    return expression;
}

// ----- Calls and member access

AsNode* AsParse::ParseLeftHandSideExpr()
{
    AsNode* expression = ParseMemberExpr();
    if (!expression)
        return nullptr;
    Token token;
    GetToken(token);
    if (token.type != '(') {
        PushBack(token);
        return expression;
    }
    // ParseArguments expects to read the opening parenthesis itself, so it is put back first.
    PushBack(token);
    expression = ResolveFunction(expression, ParseArguments());
    int chain = 0;
    // ResolveFunction returns null after an error in a built-in call, and the rest of the chain is
    // then left unread.
    while (expression) {
        GetToken(token);
        if (token.type != '(' && token.type != AsScan::kTokenOpenBracket && token.type != '.') {
            PushBack(token);
            break;
        }
        if (!EnterNesting())
            break;
        ++chain;
        if (token.type == '(') {
            PushBack(token);
            expression = ResolveFunction(expression, ParseArguments());
        } else if (token.type == AsScan::kTokenOpenBracket) {
            m_context->ExprRequireKesto(4);
            AsNode* index = ParseExpression();
            ParseChar(']');
            expression = Keep(new AsArrayReference(expression, index, AsArrayReference::kBracket));
        } else {
            m_context->ExprRequireKesto(4);
            Token name;
            GetToken(name);
            if (name.type != AsScan::kTokenIdentifier) {
                PushBack(name);
                Error(1049);
                break;
            }
            expression =
                Keep(new AsArrayReference(expression, Keep(new AsString(name.text)), AsArrayReference::kDot));
        }
    }
    LeaveNesting(chain);
    return expression;
}

AsNode* AsParse::ParseMemberExpr()
{
    Token token;
    GetToken(token);
    AsNode* expression = nullptr;
    if (token.type == AsScan::kTokenNew) {
        m_context->ExprRequireKesto(5);
        NestingGuard guard(*this);
        if (!guard)
            return nullptr;
        // The recursion takes in the whole dotted name but stops at a parenthesis, so in "new
        // A.B(x)" the constructor is A.B and (x) holds its arguments. The loop below then applies
        // to the new object, as in "new A(x).y".
        AsNode* constructor = ParseMemberExpr();
        if (!constructor)
            return nullptr;
        AsList* arguments = nullptr;
        // The parentheses are optional. Without them the argument list stays null, while "()"
        // gives an empty list.
        if (PeekToken() == '(') {
            arguments = ParseArguments();
            if (!arguments)
                return nullptr;
        }
        expression = MakeCallFunction(constructor, arguments, true);
    } else if (token.type == AsScan::kTokenFunction) {
        expression = ParseFunction(false);
    } else {
        PushBack(token);
        expression = ParsePrimaryExpr();
    }

    int chain = 0;
    while (expression) {
        GetToken(token);
        if (token.type == '.') {
            Token name;
            GetToken(name);
            if (name.type != AsScan::kTokenIdentifier) {
                PushBack(name);
                Error(1049);
                break;
            }
            if (!EnterNesting())
                break;
            ++chain;
            expression =
                Keep(new AsArrayReference(expression, Keep(new AsString(name.text)), AsArrayReference::kDot));
            continue;
        }
        const int type = expression->GetType();
        // Reached only when the next token is not a dot, so a path such as a.b.c is looked up once
        // as a whole and not at every step. A local property is left alone. Otherwise a leaf name
        // is tried first, then a static load, and last the symbol table, which only sets the type.
        if (m_typecheckMode && (type == kAsNodeVariable || type == kAsNodeArrayReference)) {
            const CString name = GetFunctionName(expression, false);
            if (!name.IsEmpty() && !IsLocalProperty(expression, false)) {
                if (AsNode* leaf = ResolveLeafName(name)) {
                    expression = leaf;
                } else if (AsNode* load = ResolveStaticLoad(name, expression)) {
                    expression = load;
                } else {
                    const int status = LoadSymbolTable(name, false);
                    if ((status == 0 || status == 2) && IsActionScript2())
                        expression->SetType(TypeOfName(name), name);
                }
            }
        }
        if (token.type != AsScan::kTokenOpenBracket) {
            PushBack(token);
            break;
        }
        if (!EnterNesting())
            break;
        ++chain;
        AsNode* index = ParseExpression();
        const bool closed = ParseChar(']');
        expression = Keep(new AsArrayReference(expression, index, AsArrayReference::kBracket));
        // A failed index or a missing "]" ends the chain, but the reference built so far is still
        // returned.
        if (!index || !closed)
            break;
    }
    LeaveNesting(chain);
    return expression;
}

// ----- Primary expressions and initialisers

AsNode* AsParse::ParsePrimaryExpr()
{
    // Taken before any nested parse, which may overwrite the pending operator. "a + ;" reports
    // 1004 with "+", while "a & ;" has no spelling for its operator and reports 1029 with the
    // unexpected token.
    const char16_t* pendingSpelling = m_pendingOperator >= 0 ? OperatorSpelling(m_pendingOperator) : nullptr;
    Token token;
    GetToken(token);
    switch (token.type) {
    case '(': {
        AsNode* inner = ParseExpression();
        ParseChar(')');
        // The parentheses are kept as a node of their own, which CheckLValue has to look through.
        return Keep(new AsGroup(inner));
    }
    case '{':
        return ParseObjectInit();
    case AsScan::kTokenOpenBracket:
        return ParseArrayInit();
    case AsScan::kTokenIdentifier: {
        // Constants are tried before ResolveID, so a constant's name does not become a variable
        // reference.
        const int constant = LookupConstant(token.text);
        if (constant >= 0) {
            if (constant == AsConstant::kNull || constant == AsConstant::kUndefined)
                m_context->ExprRequireKesto(5);
            return Keep(new AsConstant(constant));
        }
        return ResolveID(token.text);
    }
    case AsScan::kTokenString:
        return Keep(new AsString(token.text, token.quote));
    case AsScan::kTokenNumber:
        return Keep(new AsNumber(token.number, token.text));
    case AsScan::kTokenThis: {
        m_context->ExprRequireKesto(5);
        auto* variable = Keep(new AsVariable(Keep(new AsString(CString(u"this"))), AsVariable::kPlain));
        if (IsActionScript2()) {
            // The type of "this" comes from its declaration in the enclosing scopes. With none
            // found, the type is set to unknown with an empty name.
            if (AsNode* declaration = LookupScopes(CString(u"this"))) {
                variable->SetDefinition(declaration);
                variable->SetType(declaration->GetTypeId(), declaration->GetTypeName());
            } else {
                variable->SetType(kAsTypeUnknown, CString());
            }
        }
        return variable;
    }
    default:
        break;
    }
    if (pendingSpelling) {
        Error(1004, pendingSpelling);
    } else {
        const CString spelling = AsScan::GetTokenStr(token);
        if (spelling.IsEmpty())
            Error(1000);
        else
            Error(1029, spelling);
    }
    // The unexpected token goes back so that recovery sees it first. It may itself be the point to
    // stop at, for instance when it begins a new line.
    PushBack(token);
    RecoverFromSyntaxError();
    return nullptr;
}

AsNode* AsParse::ParseArrayInit()
{
    m_context->ExprRequireKesto(5);
    // Remembered so that a missing "]" is reported where the literal begins and not at the end of
    // input.
    const int line = m_scanner->GetLineNumber();
    auto* elements = Keep(new AsList);
    Token token;
    GetToken(token);
    if (token.type != ']') {
        PushBack(token);
        for (;;) {
            AsNode* element = ParseAssignmentExpr();
            if (!element)
                break;
            elements->Append(element);
            GetToken(token);
            if (token.type == ',')
                continue;
            if (token.type == ']')
                break;
            if (token.type == AsScan::kTokenEndOfFile) {
                ErrorAt(line, 1031, u"]");
                continue;
            }
            Error(1034, u"]", u",");
            break;
        }
    }
    // The whole literal is a single operator node with the element list as its first operand. "[]"
    // gives an empty list, not null.
    return Keep(new AsOper(kAsOpArrayLiteral, elements, nullptr, nullptr));
}

AsNode* AsParse::ParseObjectInit()
{
    m_context->ExprRequireKesto(5);
    const int line = m_scanner->GetLineNumber();
    auto* entries = Keep(new AsList);
    // Only the property name is read with suppressPaths set. The earlier value is put back at
    // once, so the entry's value is scanned under the setting that was in force before.
    auto readName = [this](Token& name) {
        const bool suppressed = m_scanner->suppressPaths;
        m_scanner->suppressPaths = true;
        GetToken(name);
        m_scanner->suppressPaths = suppressed;
    };
    Token token;
    readName(token);
    if (token.type != '}') {
        for (;;) {
            if (token.type != AsScan::kTokenIdentifier) {
                PushBack(token);
                Error(1007);
                break;
            }
            if (!ParseChar(':'))
                break;
            AsNode* value = ParseAssignmentExpr();
            if (!value)
                break;
            // Each entry reuses the local variable node as a pair of name and value, without
            // attributes. The name token must stay unchanged until this point, which is why the
            // separator is read into a token of its own.
            entries->Append(Keep(new AsLocalVar(Keep(new AsString(token.text)), value, nullptr, nullptr)));
            Token next;
            GetToken(next);
            if (next.type == '}')
                break;
            if (next.type == AsScan::kTokenEndOfFile) {
                ErrorAt(line, 1031, u"}");
            } else if (next.type != ',') {
                Error(1034, u"}", u",");
                break;
            }
            readName(token);
        }
    }
    return Keep(new AsOper(kAsOpObjectLiteral, entries, nullptr, nullptr));
}

// Null means only that the opening parenthesis was missing. An empty pair gives an empty list, and
// a bad separator gives 1034 with the arguments read so far.
AsList* AsParse::ParseArguments()
{
    if (!ParseChar('('))
        return nullptr;
    auto* arguments = Keep(new AsList);
    Token token;
    GetToken(token);
    if (token.type == ')')
        return arguments;
    PushBack(token);
    for (;;) {
        arguments->Append(ParseAssignmentExpr());
        GetToken(token);
        if (token.type == ')')
            break;
        if (token.type == ',')
            continue;
        Error(1034, u")", u",");
        break;
    }
    return arguments;
}

// ----- Calls of names

AsNode* AsParse::ResolveFunction(AsNode* callee, AsList* arguments)
{
    if (AsNode* statement = ResolveStatementFunction(callee, arguments))
        return statement;
    int id = -1;
    AsString* name = nullptr;
    if (callee && callee->GetType() == kAsNodeVariable)
        name = NameString(static_cast<AsVariable*>(callee)->GetName());
    if (name && AsKeywords::GetInstance()->LookupFunction(name->GetString(), id)) {
        const ExpressionFunction* function = FindExpressionFunction(id);
        if (!function) {
            m_context->RequireKesto(5);
            return MakeCallFunction(callee, arguments, false);
        }
        if (!arguments)
            arguments = Keep(new AsList);
        // The third argument of these two is optional and is filled in as -1, so the cases below
        // can rely on three. A single argument is not padded: it fails the bounds of 2 to 3 and
        // gets 1023.
        if ((id == 49 || id == 50) && arguments->GetCount() == 2)
            arguments->Append(Keep(new AsNumber(-1, CString(u"-1"))));
        const int count = arguments->GetCount();
        // Functions with a fixed count get 1036 with one number, the others 1023 with both bounds.
        // No node is built in either case.
        if (count < function->least || count > function->most) {
            if (function->least == function->most)
                Error(1036, name->GetString(), Decimal(function->least));
            else
                Error(1023, name->GetString(), Decimal(function->least), Decimal(function->most));
            return nullptr;
        }
        AsNode* a0 = count > 0 ? arguments->GetElement(0) : nullptr;
        AsNode* a1 = count > 1 ? arguments->GetElement(1) : nullptr;
        AsNode* a2 = count > 2 ? arguments->GetElement(2) : nullptr;
        switch (id) {
        case 47:
        // The id becomes the kind of the variable, which CheckLValue later compares with 47 and
        // 48.
        case 48: return Keep(new AsVariable(a0, id));
        case 49: return Keep(new AsSubstring(a0, a1, a2, false));
        case 50: return Keep(new AsSubstring(a0, a1, a2, true));
        case 51: return Keep(new AsOper(kAsOpInt, a0, nullptr, nullptr));
        case 52: return Keep(new AsStringLength(a0, false));
        case 53: return Keep(new AsStringLength(a0, true));
        case 54: return Keep(new AsOper(kAsOpRandom, a0, nullptr, nullptr));
        case 55: {
            // The property must be resolvable to a number while parsing. A negative result means
            // it was not recognised, and 19 to 21 bring a higher version requirement.
            const int property = NodeToProperty(a1);
            if (property < 0) {
                Error(1037);
                return nullptr;
            }
            if (property >= 19 && property <= 21)
                m_context->RequireKesto(5);
            return Keep(new AsProperty(a0, property, true));
        }
        case 56: return Keep(new AsCharToAscii(a0, false));
        case 57: return Keep(new AsAsciiToChar(a0, false));
        case 58: return Keep(new AsCharToAscii(a0, true));
        case 59: return Keep(new AsAsciiToChar(a0, true));
        case 61: return Keep(new AsOper(kAsOpGetVersion, nullptr, nullptr, nullptr));
        case 62:
            m_context->ExprRequireKesto(5);
            return Keep(new AsOper(kAsOpTargetPath, a0, nullptr, nullptr));
        case 63: return Keep(new AsOper(kAsOpToNumber, a0, nullptr, nullptr));
        case 64: return Keep(new AsOper(kAsOpToString, a0, nullptr, nullptr));
        case 66: return Keep(new AsOper(kAsOpGetTimer, nullptr, nullptr, nullptr));
        default: break;
        }
    }
    if (callee && callee->GetType() == kAsNodeArrayReference) {
        auto* reference = static_cast<AsArrayReference*>(callee);
        AsNode* object = reference->GetObject();
        if (object && object->GetType() == kAsNodeVariable) {
            if (AsString* objectName = NameString(static_cast<AsVariable*>(object)->GetName())) {
                // Methods of these two objects are matched without regard to case and skip the
                // version 5 requirement that other calls get below.
                if (objectName->GetString().CompareNoCase(u"Math") == 0 ||
                    objectName->GetString().CompareNoCase(u"Number") == 0)
                    return MakeCallFunction(callee, arguments, false);
            }
        }
    }
    m_context->RequireKesto(5);
    return MakeCallFunction(callee, arguments, false);
}

// Both ordinary calls and "new" expressions come through here, so the case check of the called
// name happens in one place.
AsNode* AsParse::MakeCallFunction(AsNode* callee, AsList* arguments, bool isNew)
{
    if (m_caseCheck)
        m_caseCheck->CheckIdentifier(GetFunctionName(callee, false));
    return Keep(new AsCallFunction(callee, arguments, isNew));
}

// ----- Assignment targets and recovery

bool AsParse::CheckLValue(AsNode* node)
{
    while (node && node->GetType() == kAsNodeGroup)
        node = static_cast<AsGroup*>(node)->GetInner();
    if (!node)
        return false;
    switch (node->GetType()) {
    case kAsNodeProperty:
    case kAsNodeArrayReference:
        return true;
    case kAsNodeVariable: {
        const int kind = static_cast<AsVariable*>(node)->GetKind();
        if ((kind != 47 && kind != 48) || m_context->AllowEvalOnLeftSide())
            return true;
        break;
    }
    default:
        break;
    }
    Error(1025);
    return false;
}

// Skips the rest of a broken expression. A token that begins a new line is put back, so the next
// statement stays whole, while a closing ")", ";" or "}" on the same line is consumed. The line
// break is tested first, so a "}" on its own line is kept for the enclosing block.
void AsParse::RecoverFromSyntaxError()
{
    for (;;) {
        Token token;
        GetToken(token);
        if (token.lineBreakBefore) {
            PushBack(token);
            return;
        }
        if (token.type == ')' || token.type == ';' || token.type == '}' || token.type == AsScan::kTokenEndOfFile)
            return;
    }
}
