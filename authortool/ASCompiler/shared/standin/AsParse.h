// Stand-in for the parser and type checker: it builds no tree and reports
// nothing; it answers the feature questions of the compile context from the
// parser's feature table and holds the symbol tables of a compile. The
// parser replaces this header.
#pragma once

#include "ASCompiler/shared/AsSymbols.h"

class AsCompiler;
class AsList;
class AsNode;
class AsScan;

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

    explicit AsParse(AsCompiler* context) : m_context(context) {}
    AsParse(const AsParse&) = delete;
    AsParse& operator=(const AsParse&) = delete;

    // The context links the parser to its scanner after making both.
    void SetScanner(AsScan* scanner) { m_scanner = scanner; }

    AsNode* CompileScript() { return nullptr; }
    AsNode* CompileExpression() { return nullptr; }
    AsNode* CompileTarget() { return nullptr; }
    AsNode* CompileLValue() { return nullptr; }
    AsList* CompileParameterList() { return nullptr; }

    // A code generator's host answers 1 (supported) or 0 (not); any other
    // answer, or another context, leaves it to the target player version.
    // An id outside the table is not supported.
    bool IsFeatureSupported(int id) const;
    void ClearForRecompile() {}
    static void Shutdown() {}

    // The symbol table of the code being compiled, the names imported for
    // it, the names of the loaded classes, and the open scopes.
    AsSymbolTable* GetSymbolTable() { return &m_symbolTable; }
    AsImportTable* GetImportTable() { return &m_imports; }
    AsImportTable* GetLoadedClassNames() { return &m_loadedClassNames; }
    AsScopeStack* GetScopeStack() { return &m_scopes; }

private:
    AsCompiler* m_context;
    AsScan* m_scanner = nullptr;
    AsSymbolTable m_symbolTable;
    AsImportTable m_imports;
    AsImportTable m_loadedClassNames;
    AsScopeStack m_scopes;
};
