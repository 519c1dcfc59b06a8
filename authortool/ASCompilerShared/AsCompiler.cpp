/*
 * Runs one parse at a time from text to node tree and gathers its problems and debug data on the
 * way. ParseString clears the previous parse, pushes the text as a stream on the scanner and lets
 * the parser build the tree, while AddNode holds a reference to each node it is given. At the end
 * the definition links are cut, the held references are dropped and only the tree goes to the
 * caller. The version gates and both report helpers meet in Report, whose error count decides
 * whether the tree is handed over. Debug records build up separately until WriteDebugInfo passes
 * them on and clears them.
 */
#include "ASCompilerShared/AsCompiler.h"

#include <algorithm>

#include "ASCompilerShared/AsDeclNodes.h"
#include "ASCompilerShared/AsExprNodes.h"
#include "ASCompilerShared/AsMsgsInternal.h"
#include "ASCompilerShared/AsObjectFile.h"
#include "ASCompilerShared/AsPackageManager.h"
#include "ASCompilerShared/AsParse.h"
#include "ASCompilerShared/AsScan.h"
#include "ASCompilerShared/AsStream.h"
#include "ASCompilerShared/AsSymbols.h"

// Made by the first context to run Init and deleted by the destructor of the last one; the count
// holds the number of contexts that took a share.
std::map<CString, CString>* AsCompiler::s_globalFileTable = nullptr;
int AsCompiler::s_globalFileTableCount = 0;

namespace {

// "%1" to "%3" become the argument texts; "%" and any other character
// vanish; a final "%" ends the text.
std::u16string Expand(const CString& format, const char16_t* text1, const char16_t* text2, const char16_t* text3)
{
    const char16_t* arguments[3] = {text1, text2, text3};
    const std::u16string& f = format.Str();
    std::u16string out;
    for (size_t i = 0; i < f.size(); ++i) {
        if (f[i] != u'%') {
            out.push_back(f[i]);
            continue;
        }
        // Steps onto the character after the percent sign, which is used up whatever it is. In
        // "a%%b" the second sign goes with the first and the result is "ab", so a message cannot
        // show a percent sign this way.
        if (++i == f.size())
            break;
        if (f[i] >= u'1' && f[i] <= u'3') {
            // The digit picks the slot: "%2" gives index 1, which is text2. A null argument adds
            // nothing.
            if (const char16_t* argument = arguments[f[i] - u'1'])
                out += argument;
        }
    }
    return out;
}

// Picks the message id for the version a feature needs, not for the version being targeted. A
// version outside 4 to 7 gives id 0, and the gate still makes its report with it.
int GateError(int version, int v4, int v5, int v6, int v7)
{
    switch (version) {
    case 4: return v4;
    case 5: return v5;
    case 6: return v6;
    case 7: return v7;
    default: return 0;
    }
}

} // namespace

AsError::AsError(bool warning) : m_warning(warning) {}

AsCompiler::AsCompiler(AscDebugRecorder* debugRecorder, AsActionsContainerInfo* info, int recorderId)
    : m_debugRecorder(debugRecorder), m_recorderId(recorderId)
{
    if (info) {
        m_moduleId = info->moduleId;
        if (info->moduleName)
            m_moduleName = CString(info->moduleName.get());
        m_scriptTag = info->scriptTag;
        // The count and the vector may disagree, so the smaller wins and a negative count becomes
        // 0: a count of 5 with 3 lines gives 3, and -1 gives 0.
        const int count = std::min(info->breakpointCount, static_cast<int>(info->breakpointLines.size()));
        m_breakpointCount = std::max(count, 0);
        for (int i = 0; i < m_breakpointCount; ++i) {
            // The two arrays run in parallel: entry i of the hits belongs to entry i of the lines,
            // so they must grow and be cleared together.
            m_breakpointLines.Append(info->breakpointLines[static_cast<size_t>(i)]);
            m_breakpointHits.Append(0);
        }
    }
    Init();
}

AsCompiler::~AsCompiler()
{
    // Nodes go first, while parser and scanner still exist. The parser goes before the scanner
    // because Init gave it a plain pointer to that scanner.
    ResetState();
    m_parser.reset();
    m_scanner.reset();
    // Only a context that took a share gives one back. With two contexts alive the count falls
    // from 2 to 1 and the table stays; the next destructor brings it to 0 and deletes it.
    if (m_usesFileTable && --s_globalFileTableCount <= 0) {
        delete s_globalFileTable;
        s_globalFileTable = nullptr;
        s_globalFileTableCount = 0;
    }
    ClearDebugInfo();
}

// Can be run again on a live context: scanner, parser and the share of the file table are made
// only once, while settings and the last report go back to their defaults. Kept nodes are not
// released here; that is the work of ResetState.
void AsCompiler::Init()
{
    m_asVersion = 2;
    m_actionType = kActionFragment;
    m_root = nullptr;
    m_parseFlags = 1;
    m_playerVersion = 0;
    initClipOrder = -1;
    if (!m_scanner)
        m_scanner = std::make_unique<AsScan>(this);
    if (!m_parser)
        m_parser = std::make_unique<AsParse>(this);
    m_parser->SetScanner(m_scanner.get());
    if (!m_usesFileTable) {
        if (!s_globalFileTable) {
            s_globalFileTable = new std::map<CString, CString>;
            s_globalFileTableCount = 1;
        } else {
            ++s_globalFileTableCount;
        }
        m_usesFileTable = true;
    }
    m_componentSource = false;
    m_lastReport.reset();
    m_errorsSinceReset = 0;
}

void AsCompiler::FreeKeptDefinitions(AsNode* tree)
{
    // Links from uses to declarations (and from rewrites to what they
    // replaced) can form cycles through the scopes: one walk over the tree
    // and every node the parse made drops them.
    auto* everything = new AsList;
    // This reference keeps the temporary list alive through the walk, and the Release at the end
    // gives it back.
    everything->AddRef();
    if (tree)
        everything->Append(tree);
    for (int i = 0; i < m_keptNodes.GetCount(); ++i)
        everything->Append(m_keptNodes[i]);
    everything->FreeDefinitions();
    everything->Release();
}

void AsCompiler::ResetState()
{
    // The links must go while every kept node is still referenced; releasing first could destroy a
    // node that another one still links to.
    FreeKeptDefinitions(nullptr);
    for (int i = m_keptNodes.GetCount() - 1; i >= 0; --i)
        m_keptNodes[i]->Release();
    m_keptNodes.RemoveAll();
    m_root = nullptr;
    m_lastReport.reset();
    m_errorsSinceReset = 0;
}

CString AsCompiler::ResolveInclude(const char16_t* path, const char16_t*)
{
    return CString(path ? path : u"");
}

bool AsCompiler::AllowEvalOnLeftSide()
{
    return m_playerVersion < 6;
}

bool AsCompiler::ErrorsExist(bool includeWarnings)
{
    // Every error counts, whatever was reported after it: a warning of a
    // later line must not let a block with errors be written.
    return m_errorsSinceReset > 0 || (includeWarnings && m_lastReport);
}

// Report passes the stored last report itself, which it has already counted, so the pointer test
// makes that call do nothing; without it one error would count twice. A report from elsewhere is
// copied, so the caller keeps its own object.
void AsCompiler::ReportError(AsError* error)
{
    if (error && error != m_lastReport.get()) {
        m_lastReport = std::make_unique<AsError>(*error);
        if (!error->IsWarning())
            ++m_errorsSinceReset;
    }
}

void AsCompiler::ReportString(const char16_t*) {}

// On return a non-null *root carries one reference that the caller must release. Look at *root as
// well as the result: a parse with warnings alone hands over its tree and still returns false,
// while one with errors leaves *root null.
bool AsCompiler::ParseString(ACTIONTYPE type, const char16_t* text, unsigned flags, AsNode** root, int playerVersion,
                             int asVersion)
{
    if (root)
        *root = nullptr;
    m_actionType = type;
    m_playerVersion = playerVersion == 0 ? 8 : playerVersion;
    // Tests the player version after its default was filled in. With both versions given as 0 the
    // player becomes 8 and ActionScript 2; testing the raw 0 would have given 1.
    m_asVersion = asVersion != 0 ? asVersion : (m_playerVersion < 7 ? 1 : 2);
    ResetState();
    if (!text)
        text = u"";
    // Only the low three bits choose the mode, so flags of 0x401 parse a script with debug data
    // on.
    const unsigned mode = flags & kAsParseModeMask;
    if (mode == 0) {
        if (root) {
            *root = new AsString(CString(text));
            (*root)->AddRef();
        }
        // Mode 0 never reaches the parser: the whole text becomes one string node, and the parse
        // flags of the previous call stay in place.
        return true;
    }
    m_parseFlags = flags;
    m_parseOptionBits = 0;
    if (m_parser->IsFeatureSupported(AsParse::kRuntimeNumberMinMax))
        m_parseOptionBits |= 1;
    // Streams left by an earlier parse may name texts that are gone.
    m_scanner->ClearStreamStack();
    // The stream carries the module's name, id and tag. Being a string stream, it also lets Report
    // quote the source line.
    m_scanner->PushStream(new AsStrStream(text, m_moduleName, m_moduleId, m_scriptTag));
    AsNode* tree = nullptr;
    switch (mode) {
    case 2: tree = m_parser->CompileParameterList(); break;
    case 3: tree = m_parser->CompileExpression(); break;
    case 4: tree = m_parser->CompileTarget(); break;
    case 5: tree = m_parser->CompileLValue(); break;
    // Takes modes 6 and 7 as well as 1.
    default: tree = m_parser->CompileScript(); break;
    }
    // The tree gets its own reference here, before the kept ones are released below; otherwise
    // that release could destroy it.
    m_root = tree;
    if (tree)
        tree->AddRef();
    // Cut before the hand-over, so work that needs the links from uses to declarations has to
    // happen during the parse.
    FreeKeptDefinitions(tree);
    if (tree) {
        if (ErrorsExist(false)) {
            tree->Release();
        } else if (root) {
            *root = tree;
        } else {
            tree->Release();
        }
    }
    for (int i = m_keptNodes.GetCount() - 1; i >= 0; --i)
        m_keptNodes[i]->Release();
    m_keptNodes.RemoveAll();
    m_root = nullptr;
    return !ErrorsExist(true);
}

// Reports and returns, so the parse goes on after a failed gate. The needed version itself passes:
// with version 6, player 5 gets id 1059 and player 6 gets nothing.
void AsCompiler::RequireKesto(int version)
{
    if (m_playerVersion < version)
        Report(false, m_scanner->GetCurrentStream(), GateError(version, 1019, 1017, 1059, 1150),
               m_scanner->GetLineNumber(), nullptr, nullptr, nullptr);
}

// Works as RequireKesto does, but with ids of its own, each one higher than the id there.
void AsCompiler::ExprRequireKesto(int version)
{
    if (m_playerVersion < version)
        Report(false, m_scanner->GetCurrentStream(), GateError(version, 1020, 1018, 1060, 1151),
               m_scanner->GetLineNumber(), nullptr, nullptr, nullptr);
}

void AsCompiler::RequireASVersion(int version)
{
    if (m_asVersion < version)
        Report(false, m_scanner->GetCurrentStream(), version == 1 ? 1123 : version == 2 ? 1124 : 0,
               m_scanner->GetLineNumber(), nullptr, nullptr, nullptr);
}

void AsCompiler::ReportError(AsStream* stream, int id, int line, const char16_t* text1, const char16_t* text2,
                             const char16_t* text3)
{
    Report(false, stream, id, line, text1, text2, text3);
}

void AsCompiler::ReportWarning(AsStream* stream, int id, int line, const char16_t* text1, const char16_t* text2,
                               const char16_t* text3)
{
    Report(true, stream, id, line, text1, text2, text3);
}

void AsCompiler::Report(bool warning, AsStream* stream, int id, int line, const char16_t* text1,
                        const char16_t* text2, const char16_t* text3)
{
    if (!warning)
        ++m_errorsSinceReset;
    if (m_lastReport && m_lastReport->GetLine() == line)
        return;
    ++m_reportCount;
    if (!warning)
        ++m_errorCount;
    auto report = std::make_unique<AsError>(warning);
    report->SetID(id);
    report->SetLine(line);
    // A fallback, which the stream's own name replaces further down when it has one.
    if (!m_currentFileName.IsEmpty())
        report->SetFile(m_currentFileName);
    if (auto* text = dynamic_cast<AsStrStream*>(stream); text && line > 0) {
        std::u16string source;
        if (text->GetSourceLine(line, source))
            report->SetSourceLine(source.c_str());
    }
    CString format;
    AsMsgsInternal::GetErrorMessage(id, format);
    report->SetMessage(Expand(format, text1, text2, text3).c_str());
    if (stream && !stream->fileName.IsEmpty())
        report->SetFile(stream->fileName);
    // Stored before the virtual call, so an override already finds it through GetLastReport. The
    // context stays the owner, and the pointer handed over is good only until the next report or
    // reset replaces it.
    m_lastReport = std::move(report);
    ReportError(m_lastReport.get());
}

void AsCompiler::AddNode(AsNode* node)
{
    if (!node)
        return;
    // One reference per call, matched by one Release per entry in ParseString or ResetState, so
    // adding a node twice stays balanced.
    node->AddRef();
    // Doubling keeps a parse of many nodes linear (the array itself grows
    // by a fixed step).
    if (m_keptNodes.GetCount() == m_keptNodes.GetCapacity())
        m_keptNodes.SetCapacity(m_keptNodes.GetCount() * 2);
    m_keptNodes.Append(node);
}

void AsCompiler::AddIncludedFile(const CString& path)
{
    // Neither Init nor ResetState empties this list, so it grows over the context's life, and a
    // path added twice is listed twice.
    m_includedFiles.Append(path);
}

void AsCompiler::AddScript(int moduleId, const char16_t* name, const char16_t* text, unsigned tag)
{
    if (m_scripts.find(moduleId) == m_scripts.end())
        m_scripts.emplace(moduleId, std::make_unique<AscAsScript>(moduleId, name, text, tag));
}

void AsCompiler::AddDebugOffset(int moduleId, int line, int codeOffset)
{
    if (moduleId <= 0 && line <= 0)
        return;
    // Comes before the lookup below, so a breakpoint counts as hit even when its line merges into
    // an existing record.
    for (int i = 0; i < m_breakpointLines.GetCount(); ++i) {
        if (m_breakpointLines[i] == line) {
            m_breakpointHits[i] = 1;
            break;
        }
    }
    auto found = m_offsetsByPosition.find(codeOffset);
    if (found != m_offsetsByPosition.end()) {
        found->second->line = std::max(found->second->line, line);
        return;
    }
    // The vector owns the record and the map only points at it. The pointer stays valid when the
    // vector grows, as each record has its own allocation.
    m_offsets.push_back(std::make_unique<AsDebugOffset>(AsDebugOffset{moduleId, line, codeOffset}));
    m_offsetsByPosition.emplace(codeOffset, m_offsets.back().get());
}

void AsCompiler::AdjustDebugOffsets(int from, int to, int delta)
{
    std::vector<AsDebugOffset*> moved;
    // Walks from the newest record back and stops at the first one below the range, which relies
    // on the records lying in rising offset order. With offsets 10, 20, 30 and 40, a range of 20
    // to 30 and a delta of 5, the result is 10, 25, 35 and 40.
    for (auto it = m_offsets.rbegin(); it != m_offsets.rend(); ++it) {
        AsDebugOffset* record = it->get();
        if (record->codeOffset > to)
            continue;
        if (record->codeOffset < from)
            break;
        moved.push_back(record);
    }
    // Old keys all go before new ones are entered, because they can coincide: moving 20 and 30 by
    // -10 makes 20 the new key of one record and the old key of the other.
    for (AsDebugOffset* record : moved) {
        auto found = m_offsetsByPosition.find(record->codeOffset);
        if (found != m_offsetsByPosition.end() && found->second == record)
            m_offsetsByPosition.erase(found);
    }
    for (AsDebugOffset* record : moved) {
        record->codeOffset += delta;
        m_offsetsByPosition[record->codeOffset] = record;
    }
}

void AsCompiler::WriteDebugInfo()
{
    if (m_debugRecorder) {
        for (const auto& [moduleId, script] : m_scripts)
            m_debugRecorder->AddScript(m_recorderId, script.get());
        // The recorder gets pointers to objects that ClearDebugInfo destroys at the end of this
        // method, so they are good only during the call.
        for (const auto& offset : m_offsets)
            m_debugRecorder->AddOffset(m_recorderId, offset.get());
        for (int i = 0; i < m_breakpointLines.GetCount(); ++i)
            if (m_breakpointHits[i])
                m_debugRecorder->AddBreakpoint(m_recorderId, (static_cast<unsigned>(m_breakpointLines[i]) << 16) |
                                                                 (static_cast<unsigned>(m_moduleId) & 0xFFFF));
    }
    ClearDebugInfo();
}

void AsCompiler::ClearDebugInfo()
{
    m_scripts.clear();
    // The map goes before the vector that owns the records it points at.
    m_offsetsByPosition.clear();
    m_offsets.clear();
    m_breakpointLines.RemoveAll();
    m_breakpointHits.RemoveAll();
    m_breakpointCount = 0;
    m_moduleId = 0;
    m_moduleName.Empty();
}

int AsCompiler::LoadSymbolTable(const CString& className)
{
    if (!m_parser || !m_packageManager)
        return 1;
    int status = 1;
    AsPackage* package = m_packageManager->GetAsPackage(className, status, true);
    CString full;
    if ((status == 0 || status == 2) && m_parser->IsWildcard(className, full))
        m_parser->GetImportTable()->RegisterFullName(full);
    AsSymbolTable* symbols = m_parser->GetSymbolTable();
    if (!symbols)
        return 1;
    // A package decides the result: the method then returns 0 whatever status the manager set.
    if (package) {
        symbols->ImportSymbolTable(package->GetSymbolTable());
        // The copied scope's ids become this table's at once.
        AsTypeTable* types = symbols->GetTypeTable();
        if (AsScope* scope = symbols->GetClassScopeMap()->LookupClassScope(types->LookupType(package->GetName())))
            scope->LoadTypeIDs(types, symbols->GetClassScopeMap(), package->GetImportTable());
        package->ClearFlags(AsPackage::kNamesImported, true);
        package->AddImportedPackageNames(m_parser->GetLoadedClassNames());
        return 0;
    }
    // The class is still being compiled; with its name known as a type, classes that refer to each
    // other can be resolved.
    if (status == 2)
        symbols->GetTypeTable()->RegisterType(className);
    return status;
}

void AsCompiler::StoreASArchives(const CString& sourcePath, const CString& archivePath, const CString& classPathRoot,
                                 AsNode* root)
{
    auto* list = dynamic_cast<AsList*>(root);
    if (!list || !m_parser)
        return;
    AsPackageNode* classNode = nullptr;
    // The second condition ends the search at the first match, so later classes in the list are
    // not written.
    for (int i = 0; i < list->GetCount() && !classNode; ++i)
        classNode = dynamic_cast<AsPackageNode*>(list->GetElement(i));
    AsSymbolTable* symbols = m_parser->GetSymbolTable();
    if (!classNode || !symbols)
        return;
    AsTypeTable* types = symbols->GetTypeTable();
    const int typeId = classNode->GetTypeId();
    // Type names go into the nodes and the scope before anything is written, since ids mean
    // something only within this table; AsFunction::Serialize, for one, stores the name of its
    // return type and not the id.
    classNode->StoreTypeNamesAS(types);
    if (AsScope* scope = symbols->GetClassScopeMap()->LookupClassScope(typeId))
        scope->StoreTypeNamesAS(types);
    AsObjectFileHeader header;
    GetRelativePackagePath(sourcePath, classPathRoot, header.relativeSourcePath);
    header.sourcePath = sourcePath;
    header.playerVersion = m_playerVersion;
    header.asVersion = m_asVersion;
    header.intrinsic = classNode->GetIntrinsicFlag();
    for (int i = 0; i < m_includedFiles.GetCount(); ++i)
        header.includedFiles.push_back(m_includedFiles[i]);
    FArray<CString> importedNames;
    if (AsImportTable* imports = m_parser->GetImportTable())
        imports->GetNames(importedNames);
    AscArchive archive(archivePath.GetString(), AscArchive::store);
    WriteObjectFile(archive, header, symbols, typeId, importedNames, classNode, m_moduleId, m_scripts);
}

AsSymbolTable* AsCompiler::GetSymbolTable() const
{
    return m_parser ? m_parser->GetSymbolTable() : nullptr;
}

// Leaves kept nodes, reports and debug data alone. It uses scanner and parser unchecked, relying
// on Init having made them.
void AsCompiler::CleanCompiler()
{
    m_scanner->ClearStreamStack();
    m_parser->ClearForRecompile();
}
