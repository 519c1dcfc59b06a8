// The parser's state, token reading, reports and nesting bound, the
// compile entry points and the process-wide maps.
#include "ASCompilerShared/AsParse.h"

#include <cstdlib>
#include <string>

#include "ASCompilerShared/AsCompiler.h"
#include "ASCompilerShared/AsDeclNodes.h"
#include "ASCompilerShared/AsExprNodes.h"
#include "ASCompilerShared/AsKeywords.h"
#include "ASCompilerShared/AsStatementNodes.h"
#include "ASCompilerShared/AscAutoFormat.h"

std::map<CString, int>* AsParse::s_constantMap = nullptr;
bool AsParse::s_readingTopLevel = false;

class AsParse::NestingGuard {
public:
    explicit NestingGuard(AsParse& parser) : m_parser(parser), m_entered(parser.EnterNesting()) {}
    ~NestingGuard()
    {
        if (m_entered)
            m_parser.LeaveNesting();
    }
    NestingGuard(const NestingGuard&) = delete;
    NestingGuard& operator=(const NestingGuard&) = delete;
    explicit operator bool() const { return m_entered; }

private:
    AsParse& m_parser;
    bool m_entered;
};

AsParse::AsParse(AsCompiler* context)
    : m_context(context),
      m_symbolTable(std::make_unique<AsSymbolTable>()),
      m_knownNames(std::make_unique<AsImportTable>()),
      m_imports(std::make_unique<AsImportTable>()),
      m_caseCheck(std::make_unique<AsCaseCheck>(this))
{
}

AsParse::~AsParse()
{
    while (!m_scopes.Empty())
        m_scopes.Pop();
    if (m_topLevelScope)
        m_topLevelScope->Release();
}

// ----- Tokens and reports

void AsParse::GetToken(AsScan::Token& token)
{
    if (m_tooDeep) {
        token = AsScan::Token();
        return;
    }
    if (!m_pushBack.empty()) {
        token = m_pushBack.back();
        m_pushBack.pop_back();
        return;
    }
    m_scanner->GetToken(token);
}

void AsParse::PushBack(const AsScan::Token& token)
{
    if (!m_tooDeep)
        m_pushBack.push_back(token);
}

int AsParse::PeekToken()
{
    AsScan::Token token;
    GetToken(token);
    PushBack(token);
    return token.type;
}

bool AsParse::ParseChar(int c)
{
    AsScan::Token token;
    GetToken(token);
    if (token.type == c)
        return true;
    const char16_t text[2] = {static_cast<char16_t>(c), 0};
    Error(1033, text);
    PushBack(token);
    return false;
}

void AsParse::Error(int id, const char16_t* text1, const char16_t* text2, const char16_t* text3)
{
    ErrorAt(m_scanner->GetLineNumber(), id, text1, text2, text3);
}

void AsParse::ErrorAt(int line, int id, const char16_t* text1, const char16_t* text2, const char16_t* text3)
{
    if (!m_tooDeep)
        m_context->ReportError(m_scanner->GetCurrentStream(), id, line, text1, text2, text3);
}

void AsParse::Warning(int id, const char16_t* text1, const char16_t* text2)
{
    WarningAt(m_scanner->GetLineNumber(), id, text1, text2);
}

void AsParse::WarningAt(int line, int id, const char16_t* text1, const char16_t* text2)
{
    if (!m_tooDeep)
        m_context->ReportWarning(m_scanner->GetCurrentStream(), id, line, text1, text2);
}

template <class T>
T* AsParse::Keep(T* node)
{
    m_context->AddNode(node);
    return node;
}

bool AsParse::EnterNesting()
{
    if (m_tooDeep)
        return false;
    if (m_nesting >= kMaxNesting) {
        Error(kNestingTooDeep, CString(std::to_string(kMaxNesting).c_str()));
        m_tooDeep = true;
        m_pushBack.clear();
        return false;
    }
    ++m_nesting;
    return true;
}

// ----- Small helpers

bool AsParse::IsActionScript2() const
{
    return m_context->GetActionScriptVersion() >= 2;
}

bool AsParse::IsStrictMode() const
{
    return (m_context->GetParseFlags() & kAsParseStrict) != 0;
}

int AsParse::PlayerVersion() const
{
    return m_context->GetPlayerVersion();
}

AsTypeTable* AsParse::Types() const
{
    return m_symbolTable->GetTypeTable();
}

AsClassScopeMap* AsParse::ClassScopes() const
{
    return m_symbolTable->GetClassScopeMap();
}

AsScope* AsParse::ClassScope(int typeId) const
{
    return typeId == kAsTypeUnknown ? nullptr : ClassScopes()->LookupClassScope(typeId);
}

int AsParse::TypeOfName(const CString& name) const
{
    return Types()->LookupType(name);
}

CString AsParse::TypeName(int id) const
{
    return Types()->GetTypeName(id);
}

AsScope* AsParse::InnermostClassScope() const
{
    for (int i = m_scopes.GetLength() - 1; i >= 0; --i)
        if (m_scopes[i]->GetTypeId() > 4)
            return m_scopes[i];
    return nullptr;
}

AsNode* AsParse::LookupScopes(const CString& name) const
{
    for (int i = m_scopes.GetLength() - 1; i >= 0; --i)
        if (AsNode* declaration = m_scopes[i]->LookupProperty(name))
            return declaration;
    return nullptr;
}

// A name made full through the import table, else the wildcard imports
// (whose match is registered in the import table with `registerWildcard`).
CString AsParse::MakeFullName(const CString& name, bool registerWildcard)
{
    CString full;
    if (m_imports->LookupSimpleName(name, full))
        return full;
    if (m_wildcards.Lookup(name, full)) {
        if (registerWildcard)
            m_imports->RegisterFullName(full);
        return full;
    }
    return name;
}

bool AsParse::IsWildcard(const CString& name, CString& fullName)
{
    return m_wildcards.Lookup(name, fullName);
}

// ----- Entry points

namespace {

void ClearScopes(AsScopeStack& scopes)
{
    while (!scopes.Empty())
        scopes.Pop();
}

} // namespace

// The state every compile starts from; `typecheck` where the kind of text
// and the language allow a type check.
void AsParse::BeginCompile(bool typecheck)
{
    const unsigned flags = m_context->GetParseFlags();
    const unsigned kind = flags & kAsParseModeMask;
    m_typecheckMode = typecheck && !(flags & kAsParseTypecheckOff) && !AscAutoFormat::InAutoFormat() &&
                      (kind == 1 || kind == 3) && IsActionScript2();
    ClearScopes(m_scopes);
    m_pushBack.clear();
    // Attributes and metadata left pending by an earlier parse were kept by
    // its nodes, which are gone.
    m_pendingAttributes = nullptr;
    m_pendingMemberMetadata = nullptr;
    m_pendingOuterMetadata = nullptr;
    m_nesting = 0;
    m_tooDeep = false;
    InsertIntrinsicTopLevel();
    if (flags & kAsParseTypecheckOff)
        m_typecheckMode = 0;
}

// The type check of a parsed script, with the classes it loaded (first the
// class the compile registered, where `registeredClass`), unless the parse
// reported errors.
void AsParse::TypecheckCompiled(AsList* statements, bool registeredClass)
{
    if (!m_typecheckMode || (m_context->GetParseFlags() & kAsParseArchive) || m_context->ErrorsExist(false))
        return;
    if (registeredClass)
        LoadRegisteredClass();
    std::map<CString, int> packages;
    LoadDelayedPackages(packages);
    TypecheckPackages(packages);
    statements->LoadTypeIDs(Types(), ClassScopes(), m_imports.get());
    Typecheck(statements, kAsTypeUnknown, kAsTypeUnknown, nullptr, false, false, false, false);
    if (AsPackageManager* manager = m_context->GetPackageManager())
        manager->ClearGlobalCompileMaps();
}

AsNode* AsParse::CompileScript()
{
    BeginCompile(true);
    m_scopes.Push(m_symbolTable->GetGlobalScope());
    AsList* statements = ParseStatements();
    TypecheckCompiled(statements, true);
    ClearScopes(m_scopes);
    return statements;
}

AsNode* AsParse::CompileExpression()
{
    BeginCompile(true);
    m_scopes.Push(m_symbolTable->GetGlobalScope());
    AsNode* expression = ParseExpression();
    if (expression && PeekToken() != AsScan::kTokenEndOfFile)
        Error(1052);
    if (expression && m_typecheckMode) {
        // Checked as the only statement of a script, so that its own node
        // can be rewritten too.
        AsList* holder = Keep(new AsList);
        holder->Append(expression);
        TypecheckCompiled(holder, false);
        expression = holder->GetElement(0);
    }
    ClearScopes(m_scopes);
    return expression;
}

AsNode* AsParse::CompileTarget()
{
    return CompileExpression();
}

AsNode* AsParse::CompileLValue()
{
    AsNode* expression = CompileExpression();
    if (expression) {
        const int type = expression->GetType();
        if (type != kAsNodeProperty && type != kAsNodeVariable && type != kAsNodeArrayReference)
            Error(1025);
    }
    return expression;
}

AsList* AsParse::CompileParameterList()
{
    BeginCompile(false);
    AsList* parameters = Keep(new AsList);
    if (PeekToken() == AsScan::kTokenEndOfFile)
        return parameters;
    AsUniqueCheck names(true);
    for (;;) {
        AsScan::Token token;
        GetToken(token);
        if (token.type != AsScan::kTokenIdentifier) {
            Error(1009);
            PushBack(token);
            return parameters;
        }
        if (!names.Insert(token.text))
            Error(1042, token.text);
        auto* parameter = Keep(new AsString(token.text));
        if (IsActionScript2()) {
            CString typeName;
            const int typeId = ParseTypeID(typeName);
            if (typeId == kAsTypeVoid)
                Error(1157);
            parameter->SetType(typeId, typeId != kAsTypeUnknown ? TypeName(typeId) : typeName);
        }
        parameters->Append(parameter);
        GetToken(token);
        if (token.type == ',')
            continue;
        if (token.type != AsScan::kTokenEndOfFile)
            Error(1033, u",");
        return parameters;
    }
}

void AsParse::LoadRegisteredClass()
{
    if (!m_context->registeredClassPath.IsEmpty())
        LoadSymbolTable(m_context->registeredClassPath, true);
}

const std::map<CString, int>& AsParse::GetConstantMap()
{
    if (!s_constantMap)
        s_constantMap = new std::map<CString, int>{
            {u"true", AsConstant::kTrue}, {u"false", AsConstant::kFalse}, {u"newline", AsConstant::kNewline},
            {u"null", AsConstant::kNull}, {u"undefined", AsConstant::kUndefined}};
    return *s_constantMap;
}

int AsParse::LookupConstant(const CString& name)
{
    const auto& constants = GetConstantMap();
    const auto found = constants.find(name);
    return found != constants.end() ? found->second : -1;
}

void AsParse::Shutdown()
{
    delete s_constantMap;
    s_constantMap = nullptr;
    delete s_builtInFunctionMap;
    s_builtInFunctionMap = nullptr;
}

void AsParse::ClearForRecompile()
{
    m_knownNames = std::make_unique<AsImportTable>();
    m_imports = std::make_unique<AsImportTable>();
    m_wildcards.RemoveAll();
    m_notStatic.clear();
}

// ----- Debug positions and returns

namespace {

enum class Visit { kDescend, kSkip, kFound };

// Visits every node below `root` once, children in index order, as `visit`
// asks; the node it found, or null.
template <typename Visitor>
AsNode* FindInTree(AsNode* root, Visitor visit)
{
    std::vector<AsNode*> pending;
    if (root)
        pending.push_back(root);
    std::set<AsNode*> seen;
    while (!pending.empty()) {
        AsNode* current = pending.back();
        pending.pop_back();
        if (!seen.insert(current).second)
            continue;
        const Visit next = visit(current);
        if (next == Visit::kFound)
            return current;
        if (next == Visit::kSkip)
            continue;
        for (int i = current->GetNumChild() - 1; i >= 0; --i)
            if (AsNode* child = current->GetChild(i))
                pending.push_back(child);
    }
    return nullptr;
}

} // namespace

void SetDebugInfo(AsNode* node, int module, int line)
{
    FindInTree(node, [module, line](AsNode* current) {
        if (current->GetModuleId() == 0)
            current->SetModuleId(module);
        if (current->GetLine() == 0)
            current->SetLine(line);
        return Visit::kDescend;
    });
}

AsNode* HasReturnStatements(AsNode* node)
{
    return FindInTree(node, [](AsNode* current) {
        const int type = current->GetType();
        if (type == kAsNodeReturn && static_cast<AsReturn*>(current)->GetValue())
            return Visit::kFound;
        return type == kAsNodeFunction ? Visit::kSkip : Visit::kDescend;
    });
}
