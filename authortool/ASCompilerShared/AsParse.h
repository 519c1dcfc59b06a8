// The parser and type checker of ActionScript 1 and 2.
//
// One parser per compile context, which owns it and its scanner. The
// parser reads tokens by recursive descent, one method per precedence
// level and per statement, and builds a tree of AsNode objects; every
// node it makes is handed to the compile context (AddNode), so an
// abandoned tree is released with the context's parse. Problems are
// numbered reports through the compile context, never exceptions; the
// parse goes on after each.
//
// One grammar serves ActionScript 1 and 2 and every target player: a
// construct the target lacks is parsed all the same and reported through
// the context's version gates.
//
// ActionScript 2 adds scopes (one per class, interface and function), the
// resolution of names against them and the class path, and a type check
// after the parse that also rewrites the tree (implicit "this", static
// paths, accessor calls, statement functions of movie-clip classes).
//
// Nesting is bounded: beyond kMaxNesting levels of statements,
// expressions or operator chains the parser reports 1305, reads no more of
// the text and unwinds, so no input can exhaust the stack.
//
// Main thread only; the process-wide maps (constants, statement
// functions) are built on first use and freed by Shutdown.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <vector>

#include "ASCompilerShared/AsMsgsInternal.h"
#include "ASCompilerShared/AsPackageManager.h"
#include "ASCompilerShared/AsScan.h"
#include "ASCompilerShared/AsSymbols.h"
#include "Utility/FCollections.h"
#include "mivrel/String.h"

class AsAttributes;
class AsClass;
class AsCompiler;
class AsFunction;
class AsList;
class AsNode;
class AsScope;
class AsString;

// Parse flags the parser reads beyond the scanner's.
constexpr unsigned kAsParseClassFileTail = 0x80000;       // only ";" or comments after the class
constexpr unsigned kAsParseTypecheckOff = 0x200000;
constexpr unsigned kAsParseClassRootPath = 0x400000;      // a declared class's root becomes a class path

class AsParse {
public:
    // Feature ids of IsFeatureSupported.
    enum Feature {
        kOnReleaseOutside = 1,
        kOnDragOver = 2,
        kOnDragOut = 3,
        kDrag = 4,
        kLoadMovie = 5,
        kGetURL = 6,
        kFSCommand = 7,
        kFSCommand2 = 8,
        kRuntimeNumberMinMax = 9,
    };

    // The deepest nesting of statements, expressions and operator chains.
    static constexpr int kMaxNesting = 500;
    // Our own message: the nesting is deeper than kMaxNesting.
    static constexpr int kNestingTooDeep = 1305;

    explicit AsParse(AsCompiler* context);
    ~AsParse();
    AsParse(const AsParse&) = delete;
    AsParse& operator=(const AsParse&) = delete;

    // The context links the parser to its scanner after making both.
    void SetScanner(AsScan* scanner) { m_scanner = scanner; }

    // ----- Entry points: the stream is the scanner's; each returns the
    // tree (owned by the context's node list) or null.
    AsNode* CompileScript();
    AsNode* CompileExpression();
    AsNode* CompileTarget();
    AsNode* CompileLValue();
    AsList* CompileParameterList();
    void LoadRegisteredClass();
    // "true" 0, "false" 1, "newline" 2, "null" 3, "undefined" 4.
    static const std::map<CString, int>& GetConstantMap();
    // Frees the process-wide maps; later uses build them again.
    static void Shutdown();
    // Forgets the loaded and imported class names of the file.
    void ClearForRecompile();

    // ----- Expressions; each returns the node built, or null after a
    // reported error.
    AsNode* ParseExpression();
    AsNode* ParseAssignmentExpr();
    AsNode* ParseConditionalExpr();
    AsNode* ParseOrExpr();
    AsNode* ParseAndExpr();
    AsNode* ParseBitOrExpr();
    AsNode* ParseBitXorExpr();
    AsNode* ParseBitAndExpr();
    AsNode* ParseEqualityExpr();
    AsNode* ParseRelationalExpr();
    AsNode* ParseShiftExpr();
    AsNode* ParseAdditiveExpr();
    AsNode* ParseMultiplicativeExpr();
    AsNode* ParseUnaryExpr();
    AsNode* ParsePostfixExpr();
    AsNode* ParseLeftHandSideExpr();
    AsNode* ParseMemberExpr();
    AsNode* ParsePrimaryExpr();
    // After the opening bracket.
    AsNode* ParseArrayInit();
    AsNode* ParseObjectInit();
    // A parenthesised list; null when "(" is missing.
    AsList* ParseArguments();
    // A statement-function node, an expression-function node or a call.
    AsNode* ResolveFunction(AsNode* callee, AsList* arguments);
    AsNode* MakeCallFunction(AsNode* callee, AsList* arguments, bool isNew);
    // Consumes the single-character token c, else reports 1033.
    bool ParseChar(int c);
    void PushBack(const AsScan::Token& token);
    // Whether a node may be assigned to; reports 1025 when not.
    bool CheckLValue(AsNode* node);
    static int LookupConstant(const CString& name);
    // Skips to a line break (left for the next statement) or past ")",
    // ";", "}" or the end.
    void RecoverFromSyntaxError();

    // ----- Statements
    AsList* ParseStatements();
    AsNode* ParseStatement();
    AsList* ParseBlock();
    AsNode* ParseInnerStatement();
    AsNode* ParseIf();
    AsNode* ParseWhile();
    AsNode* ParseDo();
    AsNode* ParseFor();
    AsNode* ParseVar();
    AsNode* ParseReturn();
    AsNode* ParseTellTarget();
    AsNode* ParseIfFrameLoaded();
    // An optional ": Type"; the type id (1 when none or unknown), the name
    // as written in `typeName`.
    int ParseTypeID(CString& typeName);
    bool ParseSemicolon();
    // The text of one bracketed metadata item, after "[".
    AsString* ParseAttributes();

    // ----- Handlers and functions
    AsNode* ParseOn();
    // The button event bit, 256 for a custom event, or 0 after 1039.
    unsigned LookupEvent(const CString& name);
    AsNode* ParseOnClipEvent();
    // The clip event bit, or 0 after 1051.
    unsigned LookupClipEvent(const CString& name);
    // After "function"; `named` for a declaration. Never null.
    AsFunction* ParseFunction(bool named);

    // ----- Names
    AsNode* ResolveID(const CString& text);
    bool IsLocalProperty(AsNode* node, bool ignoreClass);
    bool IsPackageLevel(const CString& name);
    AsNode* ResolveLeafName(const CString& name);
    AsNode* ResolveStaticLoad(const CString& name, AsNode* reference);
    // 0 loaded (or nothing to load), 2 and 3 known without a table, other
    // values not found (1142 with `report`).
    int LoadSymbolTable(const CString& name, bool report);
    // The declaration of a member of the class or its ancestors; `owner`
    // the declaring class.
    AsNode* LookupClassProperty(int classType, const CString& name, int& owner, bool load);
    AsNode* ParseClassIDExpr(bool allowWildcard);

    // ----- Classes, interfaces, imports
    // Modifier bits: 1 dynamic, 2 intrinsic.
    AsNode* ParseClass(int modifiers);
    bool ClassnameMatchesFilename(const CString& name);
    void RegisterDependency(const CString& name, AsScope* scope, bool hard);
    bool IsWildcard(const CString& name, CString& fullName);
    AsNode* BuildArrayRef(AsNode* original, int classType, const CString& part1, const CString& part2,
                          const CString& fullPath, int type);
    AsNode* ParseInterface();
    void CheckInterfaceImplementation(AsClass* classNode);
    AsNode* ParseImport();
    AsNode* ParseIntrinsic();
    void InsertIntrinsicTopLevel();

    // ----- switch, try, with
    AsNode* ParseSwitch();
    AsNode* ParseCase(bool isDefault);
    AsNode* ParseTry();
    AsNode* ParseCatch();
    AsNode* ParseFinally();
    AsNode* ParseWith();
    void SkipParens();
    void SkipBraces();

    // ----- Statement functions and features
    AsNode* ResolveStatementFunction(AsNode* callee, AsList* arguments);
    AsNode* MakeGotoAction(int id, AsList* arguments);
    AsNode* MakeToggleQuality(int id, AsList* arguments);
    AsNode* MakeStopSounds(int id, AsList* arguments);
    AsNode* MakePlay(int id, AsList* arguments);
    AsNode* MakeStop(int id, AsList* arguments);
    AsNode* MakeFSCommand(int id, AsList* arguments);
    AsNode* MakeFSCommand2(int id, AsList* arguments);
    AsNode* MakePrint(int id, AsList* arguments);
    AsNode* MakePrintAsBitmap(int id, AsList* arguments);
    AsNode* MakeTrace(int id, AsList* arguments);
    AsNode* MakeStartDrag(int id, AsList* arguments);
    AsNode* MakeStopDrag(int id, AsList* arguments);
    AsNode* MakeDuplicateMovieClip(int id, AsList* arguments);
    AsNode* MakeRemoveMovieClip(int id, AsList* arguments);
    AsNode* MakeSetVariable(int id, AsList* arguments);
    AsNode* MakeSetProperty(int id, AsList* arguments);
    AsNode* MakeGetURL(int id, AsList* arguments);
    AsNode* MakeLoadMovie(int id, AsList* arguments);
    AsNode* MakeUnloadMovie(int id, AsList* arguments);
    AsNode* MakeCall(int id, AsList* arguments);
    // True when available; reports the feature's message otherwise.
    bool CheckFeatureSupport(int id);
    // A code generator's host answers 1 (supported) or 0 (not); any other
    // answer, or another context, leaves it to the target player version.
    // An id outside the table is not supported.
    bool IsFeatureSupported(int id);
    // 0 "bmovie", 1 "bframe", 2 "bmax"; -1 after 1048.
    int ResolveBoundsType(AsNode* node);
    // False after 1022.
    bool ResolveLockCenter(AsNode* node, bool& lock);
    // 1 "get", 2 "post"; -1 after 1047.
    int ResolveMethod(AsNode* node);
    // The player a URL argument (the first) and a method argument (the
    // third, where given) need; false after 1047.
    bool ReadUrlAndMethod(AsList* arguments, int& method);
    // The property index of a property or property name; -1 for none.
    static int NodeToProperty(AsNode* node);

    // ----- Type checker
    void Typecheck(AsNode* node, int classType, int expectedReturnType, bool* returnSeen, bool inCallee,
                   bool inStatic, bool isAssignTarget, bool inStaticInit);
    void TypecheckPackages(std::map<CString, int>& packages);
    void LoadDelayedPackages(std::map<CString, int>& packages);
    AsNode* ResolveThis(const CString& name, AsNode* node, int classType, bool inStatic, bool inStaticInit);
    AsNode* ResolveStaticRef(const CString& name, AsNode* node, bool inCallee, int classType);
    AsNode* ResolveStatementForThis(AsNode* node, int classType, bool inStatic);
    int GetGetterSetterType(AsNode* node, bool wantGetter, bool& found);
    int ResolveParameterTypes(AsNode* target, AsNode* value, int targetType);
    bool CheckCompileTimeConstantExpr(AsNode* node);
    AsScope* GetWithScope(AsNode* expression);

    // ----- State
    AsCompiler* GetContext() const { return m_context; }
    AsScan* GetScanner() const { return m_scanner; }
    // The symbol table of the code being compiled (replaced by every entry
    // point), the names imported by the file, the names of the loaded
    // classes, and the open scopes.
    AsSymbolTable* GetSymbolTable() const { return m_symbolTable.get(); }
    AsImportTable* GetImportTable() const { return m_imports.get(); }
    AsImportTable* GetLoadedClassNames() const { return m_knownNames.get(); }
    AsScopeStack* GetScopeStack() { return &m_scopes; }
    WildcardMap* GetWildcardMap() { return &m_wildcards; }
    AsScope* GetTopLevelScope() const { return m_topLevelScope; }
    bool IsInClassDefinition() const { return m_inClassDefinition != 0; }
    bool IsTypecheckMode() const { return m_typecheckMode != 0; }

private:
    struct BuiltInFunction;
    struct FeatureRecord;
    class NestingGuard;
    struct MemberRecord;

    void BeginCompile(bool typecheck);
    void TypecheckCompiled(AsList* statements, bool registeredClass);
    // Tokens: the newest pushed-back one first, else the scanner's.
    void GetToken(AsScan::Token& token);
    int PeekToken();
    // Reports at the scanner's current stream and line, or at a line.
    void Error(int id, const char16_t* text1 = nullptr, const char16_t* text2 = nullptr,
               const char16_t* text3 = nullptr);
    void ErrorAt(int line, int id, const char16_t* text1 = nullptr, const char16_t* text2 = nullptr,
                 const char16_t* text3 = nullptr);
    void Warning(int id, const char16_t* text1 = nullptr, const char16_t* text2 = nullptr);
    void WarningAt(int line, int id, const char16_t* text1 = nullptr, const char16_t* text2 = nullptr);
    // Hands the node to the compile context and returns it.
    template <class T>
    T* Keep(T* node);
    // One more nesting level; false (after 1305) beyond the bound.
    bool EnterNesting();
    void LeaveNesting(int levels = 1) { m_nesting -= levels; }

    AsNode* ParseBinary(int level);
    AsNode* ParseExpressionStatement();
    AsNode* ParseMetadataOrAttribute(const AsScan::Token& token);
    void CheckActionType(AsNode* statement);
    AsNode* MakeVariable(const CString& name);
    // The innermost scope of a class (own id above 4) on the stack.
    AsScope* InnermostClassScope() const;
    AsNode* LookupScopes(const CString& name) const;
    CString MakeFullName(const CString& name, bool registerWildcard);
    bool IsActionScript2() const;
    bool IsStrictMode() const;
    int PlayerVersion() const;
    AsTypeTable* Types() const;
    AsClassScopeMap* ClassScopes() const;
    AsScope* ClassScope(int typeId) const;
    // The class name and the declared name of a class or interface
    // declaration (steps shared by both).
    CString ParseDeclarationName(AsNode*& nameExpression, bool intrinsic, const CString& keyword);
    void CheckClassMembers(AsList* body, const CString& className, bool intrinsic);
    void CheckInterfaceMembers(AsList* body);
    // Walks V's superclasses and their interfaces for T.
    bool IsAssignable(int valueType, int targetType) const;
    bool DescendsFrom(int classType, const CString& ancestor) const;
    bool IsAccessorAccess(AsNode* node) const;
    void RewriteAccessors(AsNode* node);
    void TypecheckCall(AsNode* node, int classType);
    void TypecheckVariable(AsNode* node, int classType, bool inCallee, bool inStatic);
    void TypecheckMember(AsNode* node, int classType, bool inCallee);
    AsNode* StaticMember(int round, const CString& head, const CString& member, const CString& rest, AsNode* headNode,
                         bool rewriteHead, bool& stop);
    void RewriteHead(AsNode* headNode, const CString& full, int typeId);
    int TypeOfName(const CString& name) const;
    CString TypeName(int id) const;

    AsCompiler* m_context;
    AsScan* m_scanner = nullptr;

    AsAttributes* m_pendingAttributes = nullptr;
    AsList* m_pendingMemberMetadata = nullptr;
    AsList* m_pendingOuterMetadata = nullptr;
    std::vector<AsScan::Token> m_pushBack;
    int m_pendingOperator = -1;
    unsigned char m_inHandler = 0;
    unsigned char m_inClassBody = 0;
    int m_tellTargetDepth = 0;
    int m_ifFrameLoadedDepth = 0;
    int m_withDepth = 0;
    std::vector<int> m_lineStack;
    std::vector<int> m_moduleStack;
    AsScopeStack m_scopes;
    AsScope* m_topLevelScope = nullptr;
    std::unique_ptr<AsSymbolTable> m_symbolTable;
    std::unique_ptr<AsImportTable> m_knownNames;
    std::unique_ptr<AsImportTable> m_imports;
    WildcardMap m_wildcards;
    std::set<CString> m_notStatic;
    std::unique_ptr<AsCaseCheck> m_caseCheck;
    std::vector<AsNode*> m_switchStack;
    unsigned char m_inIntrinsicClass = 0;
    unsigned char m_classDefined = 0;
    unsigned char m_inClassDefinition = 0;
    unsigned char m_inMemberInitialiser = 0;
    int m_interfaceDepth = 0;
    unsigned char m_typecheckMode = 0;
    std::map<int, const FeatureRecord*> m_features;

    // The nesting of the parse and of the type check, and whether the
    // bound was passed (the rest of the text then reads as its end).
    int m_nesting = 0;
    bool m_tooDeep = false;
    int m_typecheckDepth = 0;
    // A type read ahead by a for statement for its first declaration.
    bool m_forTypeGiven = false;
    int m_forTypeId = 1;
    CString m_forTypeName;

    // The statement functions and the features, each ended by a record
    // without builder or name.
    static const BuiltInFunction s_BuiltInFunctions[];
    static const FeatureRecord s_features[];
    static std::map<CString, int>* s_constantMap;
    static std::map<int, const BuiltInFunction*>* s_builtInFunctionMap;
    static bool s_readingTopLevel;
};

// Gives the node and every node below it without a position the module
// and line; iterative, so any depth of tree is safe.
void SetDebugInfo(AsNode* node, int module, int line);
// The first return with a value in the subtree (nested functions are not
// searched), or null.
AsNode* HasReturnStatements(AsNode* node);
// Two function declarations with the same signature.
bool FunctionsMatch(AsFunction* first, AsFunction* second);
// "_root", "_parent" and "_level" with digits or nothing, in any case.
bool IsLevelPath(const CString& name);
// The dotted name of an expression; empty for what has none.
CString GetFunctionName(AsNode* node, bool leafOnly = false);
// The same in 8-bit text (the system's multibyte encoding).
std::string GetFunctionNameA(AsNode* node);
// The leftmost name of a variable or member chain.
CString GetVariableName(AsNode* node);
// The text after the last "."; false when there is none.
bool GetLeafName(const CString& name, CString& leaf);
