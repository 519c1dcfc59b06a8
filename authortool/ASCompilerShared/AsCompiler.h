// The compile context of one compiler object and its reports.
//
// The context owns the scanner and the parser, holds the settings of the
// current parse (action type, player and ActionScript versions, parse
// flags), keeps the nodes made during a parse alive, turns every problem
// into a report, and collects the debug data of a compile (scripts, code
// offsets by line, breakpoints) until it hands them to the debug recorder.
//
// Reports are the only failure channel: at most one report per source line
// in a row, each delivered once through the virtual ReportError, and the
// most recent one kept as the last report; ErrorsExist counts every error
// met since the reports were last cleared.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ASCompilerShared/AsRecorder.h"
#include "ASCompilerShared/AsTypes.h"
#include "Utility/FCollections.h"
#include "mivrel/String.h"

class AsNode;
class AsPackageManager;
class AsParse;
class AsScan;
class AsStream;
class AsSymbolTable;

// Parse flags of a compile (the compile flags of the driver).
constexpr unsigned kAsParseModeMask = 0x7;      // 0 none, 1 script, 2 parameters, 3 expression, 4 target, 5 l-value
constexpr unsigned kAsParseIncludes = 0x20;     // "#include" allowed
constexpr unsigned kAsParseDebug = 0x400;       // record debug data
constexpr unsigned kAsParseArchive = 0x20000;   // class-archive build
constexpr unsigned kAsParseRegisterClass = 0x100000;

// One report: an error id with its finished text, line, source line, file
// and warning flag.
class AsError {
public:
    explicit AsError(bool warning);
    AsError(const AsError& other) = default;
    AsError& operator=(const AsError& other) = default;

    int GetID() const { return m_id; }
    void SetID(int id) { m_id = id; }
    // 1-based; -1 when unknown.
    int GetLine() const { return m_line; }
    void SetLine(int line) { m_line = line; }
    bool IsWarning() const { return m_warning; }

    // The texts; null when not set.
    const char16_t* GetMessage() const { return Text(m_message); }
    const char16_t* GetSourceLine() const { return Text(m_sourceLine); }
    const char16_t* GetFile() const { return Text(m_file); }
    void SetMessage(const char16_t* text) { Set(m_message, text); }
    void SetSourceLine(const char16_t* text) { Set(m_sourceLine, text); }
    void SetFile(const char16_t* text) { Set(m_file, text); }

private:
    static const char16_t* Text(const std::optional<std::u16string>& t) { return t ? t->c_str() : nullptr; }
    static void Set(std::optional<std::u16string>& t, const char16_t* text)
    {
        if (text)
            t = std::u16string(text);
        else
            t.reset();
    }

    int m_id = -1;
    int m_line = -1;
    std::optional<std::u16string> m_message;
    std::optional<std::u16string> m_sourceLine;
    std::optional<std::u16string> m_file;
    bool m_warning;
};

class AsCompiler {
public:
    AsCompiler(AscDebugRecorder* debugRecorder, AsActionsContainerInfo* info, int recorderId);
    virtual ~AsCompiler();
    AsCompiler(const AsCompiler&) = delete;
    AsCompiler& operator=(const AsCompiler&) = delete;

    // The path of a file named by "#include"; here the path unchanged.
    virtual CString ResolveInclude(const char16_t* path, const char16_t* baseFolder);
    // True below player 6.
    virtual bool AllowEvalOnLeftSide();
    // Whether an error was met since the reports were last cleared (one a
    // report of its line kept out of the list too, and one a later warning
    // followed); with warnings, also any last report.
    virtual bool ErrorsExist(bool includeWarnings);
    // Receives every accepted report; here it becomes the last report.
    virtual void ReportError(AsError* error);
    virtual void ReportString(const char16_t* text);

    // Resets the settings, makes scanner and parser.
    void Init();
    // Frees the kept nodes of the last parse and the last report.
    void ResetState();
    // Parses a text by the mode in the low bits of `flags`; true when no
    // report at all was made. A player version of 0 means 8; an
    // ActionScript version of 0 means 1 below player 7 and 2 from it.
    bool ParseString(ACTIONTYPE type, const char16_t* text, unsigned flags, AsNode** root, int playerVersion,
                     int asVersion);

    // Version gates: a report at the scanner's current line when the target
    // is older than `version`.
    void RequireKesto(int version);
    void ExprRequireKesto(int version);
    void RequireASVersion(int version);

    void ReportError(AsStream* stream, int id, int line, const char16_t* text1 = nullptr,
                     const char16_t* text2 = nullptr, const char16_t* text3 = nullptr);
    void ReportWarning(AsStream* stream, int id, int line, const char16_t* text1 = nullptr,
                       const char16_t* text2 = nullptr, const char16_t* text3 = nullptr);
    // Builds the report: its message from the error-text table with "%1"
    // to "%3" filled in, its source line from a string stream, its file
    // from the stream's name or the current file; dropped when the last
    // report is on the same line.
    void Report(bool warning, AsStream* stream, int id, int line, const char16_t* text1, const char16_t* text2,
                const char16_t* text3);

    // Keeps a node alive until the end of the parse.
    void AddNode(AsNode* node);
    // Loads a class through the package manager and merges its symbol
    // table into the parser's: 0 loaded; else the manager's status (2 the
    // class is being compiled, which leaves its name registered as a type;
    // 3 it has errors) or 1 (not found, or no parser or manager).
    int LoadSymbolTable(const CString& className);
    // Writes the class object file of a parse of a class file: the first
    // class or interface of the root list with the parser's symbol table
    // and import table, this context's versions, included files, module id
    // and debug scripts. Nothing without such a node; a file that cannot be
    // written is simply not saved.
    void StoreASArchives(const CString& sourcePath, const CString& archivePath, const CString& classPathRoot,
                         AsNode* root);
    // The reports accepted since the context was made: all, and errors.
    int GetReportCount() const { return m_reportCount; }
    int GetErrorCount() const { return m_errorCount; }
    void AddIncludedFile(const CString& path);
    // The first script of a module id stays.
    void AddScript(int moduleId, const char16_t* name, const char16_t* text, unsigned tag);
    // At most one record per code offset, with the highest line.
    void AddDebugOffset(int moduleId, int line, int codeOffset);
    // Moves the records whose offset lies in [from, to] by delta.
    void AdjustDebugOffsets(int from, int to, int delta);
    // Hands all debug data to the debug recorder, then clears it.
    void WriteDebugInfo();
    // Drops all debug data and the module identity.
    void ClearDebugInfo();
    // Clears the scanner's streams and the parser's state for a recompile.
    void CleanCompiler();

    AsScan* GetScanner() const { return m_scanner.get(); }
    AsParse* GetParser() const { return m_parser.get(); }
    // The parser's symbol table; null without a parser.
    AsSymbolTable* GetSymbolTable() const;
    int GetPlayerVersion() const { return m_playerVersion; }
    int GetActionScriptVersion() const { return m_asVersion; }
    ACTIONTYPE GetActionType() const { return m_actionType; }
    unsigned GetParseFlags() const { return m_parseFlags; }
    void SetParseFlags(unsigned flags) { m_parseFlags = flags; }
    // Bit 0: the host grants "runtimeNumberMinMax".
    unsigned GetParseOptionBits() const { return m_parseOptionBits; }
    const AsError* GetLastReport() const { return m_lastReport.get(); }

    const CString& GetCurrentFileName() const { return m_currentFileName; }
    void SetCurrentFileName(const CString& name) { m_currentFileName = name; }
    const FArray<CString>& GetIncludedFiles() const { return m_includedFiles; }

    AsPackageManager* GetPackageManager() const { return m_packageManager; }
    void SetPackageManager(AsPackageManager* manager) { m_packageManager = manager; }

    const CString& GetClassName() const { return m_className; }
    void SetClassName(const CString& name) { m_className = name; }
    bool IsComponentSource() const { return m_componentSource; }
    void SetComponentSource(bool component) { m_componentSource = component; }
    // The class a block registers for its library symbol (loaded before
    // the parse) and the symbol's linkage identifier.
    CString registeredClassPath;
    CString registeredClassName;
    // From an "#initclip" directive; -1 when none.
    int initClipOrder = -1;

    int GetModuleId() const { return m_moduleId; }
    const CString& GetModuleName() const { return m_moduleName; }
    unsigned GetScriptTag() const { return m_scriptTag; }
    int GetRecorderId() const { return m_recorderId; }
    const std::map<int, std::unique_ptr<AscAsScript>>& GetScripts() const { return m_scripts; }
    const std::vector<std::unique_ptr<AsDebugOffset>>& GetDebugOffsets() const { return m_offsets; }
    int GetBreakpointCount() const { return m_breakpointCount; }
    bool IsBreakpointHit(int index) const { return m_breakpointHits[index] != 0; }

    // Class name to class source text, shared by every live compile context.
    static std::map<CString, CString>* GetGlobalFileTable() { return s_globalFileTable; }

protected:
    int m_playerVersion = 0;
    int m_asVersion = 2;

private:
    // Drops the definition links of the tree and of every kept node.
    void FreeKeptDefinitions(AsNode* tree);

    CString m_className;
    bool m_componentSource = false;
    unsigned m_parseOptionBits = 0;
    AsPackageManager* m_packageManager = nullptr;
    AsNode* m_root = nullptr;
    unsigned m_parseFlags = 1;
    ACTIONTYPE m_actionType = kActionFragment;
    FArray<AsNode*> m_keptNodes;
    std::map<int, std::unique_ptr<AscAsScript>> m_scripts;
    std::map<int, AsDebugOffset*> m_offsetsByPosition;
    std::vector<std::unique_ptr<AsDebugOffset>> m_offsets;
    AscDebugRecorder* m_debugRecorder;
    int m_recorderId;
    int m_moduleId = 0;
    CString m_moduleName;
    FArray<int> m_breakpointLines;
    FArray<int> m_breakpointHits;
    unsigned m_scriptTag = 0xFFFFFFFFu;
    int m_breakpointCount = 0;
    std::unique_ptr<AsScan> m_scanner;
    std::unique_ptr<AsParse> m_parser;
    std::unique_ptr<AsError> m_lastReport;
    CString m_currentFileName;
    FArray<CString> m_includedFiles;
    bool m_usesFileTable = false;
    int m_reportCount = 0;
    int m_errorCount = 0;
    // Errors met since the last report was cleared, those a report of the
    // same line kept out of the list among them.
    int m_errorsSinceReset = 0;

    static std::map<CString, CString>* s_globalFileTable;
    static int s_globalFileTableCount;
};
