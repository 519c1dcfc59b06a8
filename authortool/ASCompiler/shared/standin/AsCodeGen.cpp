/*
 * Turns one script block into action bytes through an ActionRecorder and passes look-ups and
 * reports on to a host. ParseScript parses the text to a tree, flattens the tree into a list of
 * line and action code pairs, and writes from that list last, so reported errors return before any
 * action is written. SetupForArchives changes the options that ParseScript hands to the parse and
 * must therefore run before it. Without a host the forwarders answer 0 or an empty string, or do
 * nothing.
 */
#include "ASCompiler/shared/standin/AsCodeGen.h"

#include <vector>

#include "ASCompiler/shared/ActionScriptCompiler.h"
#include "ASCompiler/shared/AsDeclNodes.h"
#include "ASCompiler/shared/AsNode.h"
#include "ASCompiler/shared/AsRecorder.h"
#include "ASCompiler/shared/AsScan.h"


// A null recorder is accepted here and gives the base class an ID of 0, but ParseScript needs a
// real one.
AsCodeGen::AsCodeGen(ActionScriptCompiler* host, ACTIONTYPE type, int playerVersion, ActionRecorder* recorder,
                     AscDebugRecorder* debugRecorder, AsActionsContainerInfo* info, unsigned options, int asVersion)
    : AsCompiler(debugRecorder, info, recorder ? recorder->GetWriter()->GetID() : 0),
      m_host(host),
      m_type(type),
      m_generatorPlayerVersion(playerVersion),
      m_generatorAsVersion(asVersion),
      m_recorder(recorder),
      m_debugRecorder(debugRecorder),
      m_options(options)
{
}

int AsCodeGen::ParseScript(const char16_t* text, bool& warningsOnly, bool generate)
{
    AsRecorder* writer = m_recorder->GetWriter();
    const int start = writer->GetPos();
    warningsOnly = false;
    // m_options brings in the archive flag that SetupForArchives may have set.
    const unsigned flags = kAsParseIncludes | 1 | (m_debugRecorder ? kAsParseDebug : 0) | m_options;
    AsNode* root = nullptr;
    bool parsed = ParseString(m_type, text, flags, &root, m_generatorPlayerVersion, m_generatorAsVersion);

    // The statements of the tree, handler bodies included: (line, action
    // code).
    struct Statement {
        int line;
        int code;
    };
    std::vector<Statement> statements;
    // A handler's body is taken in its place.
    auto collect = [&](AsList* list, auto& self) -> void {
        // The check on list covers an empty tree, a root that is not a list and a handler without
        // a body.
        for (int i = 0; list && i < list->GetCount(); ++i) {
            AsNode* statement = list->GetElement(i);
            if (!statement)
                continue;
            switch (statement->GetType()) {
            case kAsNodeStop: statements.push_back({statement->GetLine(), 0x07}); break;
            case kAsNodePlay: statements.push_back({statement->GetLine(), 0x06}); break;
            // The lambda cannot name itself, so it receives itself as self. A handler holding
            // play() and followed by stop() gives 0x06, then 0x07.
            case kAsNodeOnMouseEvent: self(static_cast<AsOnMouseEvent*>(statement)->GetBody(), self); break;
            case kAsNodeOnClipEvent: self(static_cast<AsOnClipEvent*>(statement)->GetBody(), self); break;
            case kAsNodeEmpty:
            case kAsNodeComment:
            case kAsNodeClass:
            case kAsNodeInterface:
            case kAsNodeImport:
                break;
            default:
                Report(false, GetScanner()->GetCurrentStream(), 1000, statement->GetLine(), nullptr, nullptr, nullptr);
                // Sends control into the error check below even when the parse itself succeeded.
                parsed = false;
                break;
            }
        }
    };
    collect(dynamic_cast<AsList*>(root), collect);
    if (root)
        root->Release();

    if (!parsed) {
        // A failure without errors counts as warnings only, and the statements collected so far
        // are still written.
        if (ErrorsExist(false))
            return -1;
        warningsOnly = true;
    }
    if ((GetParseFlags() & kAsParseArchive) && !m_archiveSource.IsEmpty()) {
        // No class archive is written here.
        SetParseFlags(GetParseFlags() & ~kAsParseArchive);
        // The flag has to leave m_options as well as the parse flags, or the next ParseScript
        // would pass it to the parse again.
        m_options &= ~kAsParseArchive;
        m_archiveSource.Empty();
        m_archivePath.Empty();
        m_classPathRoot.Empty();
        SetClassName(CString());
        SetComponentSource(false);
        return 0;
    }
    if (generate) {
        for (const Statement& statement : statements) {
            // A button's record header comes first while none is open.
            const int offset = writer->GetPos() - start + (m_recorder->IsButtonMode() && !m_recorder->IsRecordOpen() ? 4 : 0);
            // Recorded before BeginAction, so the offset is where the action starts. With nothing
            // written yet and no button record open, it is 0 + 4 = 4.
            AddDebugOffset(GetModuleId(), statement.line, offset);
            m_recorder->BeginAction(statement.code);
        }
        if (m_debugRecorder)
            WriteDebugInfo();
    }
    // Counted from start, so bytes the writer held before this block are left out; without
    // generate nothing is written here.
    return writer->GetPos() - start;
}

void AsCodeGen::SetupForArchives(const CString& sourcePath, const CString& archivePath, const CString& classPathRoot,
                                 const CString& className, bool componentSource)
{
    m_options |= kAsParseArchive;
    m_archiveSource = sourcePath;
    m_archivePath = archivePath;
    m_classPathRoot = classPathRoot;
    SetClassName(className);
    SetComponentSource(componentSource);
}

int AsCodeGen::ResolveScene(const char16_t* name)
{
    return m_host ? m_host->ResolveScene(name) : 0;
}

int AsCodeGen::ResolveFrame(const char16_t* label)
{
    return m_host ? m_host->ResolveFrame(label) : 0;
}

int AsCodeGen::ResolveNextScene()
{
    return m_host ? m_host->ResolveNextScene() : 0;
}

int AsCodeGen::ResolvePrevScene()
{
    return m_host ? m_host->ResolvePrevScene() : 0;
}

void AsCodeGen::ShowWarning(int id)
{
    if (m_host)
        m_host->ShowWarning(id);
}

CString AsCodeGen::ResolveInclude(const char16_t* path, const char16_t* baseFolder)
{
    return m_host ? m_host->ResolveInclude(path, baseFolder) : CString();
}

// The base class's handling is not called, so without a host the report ends here.
void AsCodeGen::ReportError(AsError* error)
{
    if (m_host)
        m_host->ReportError(error);
}

void AsCodeGen::ReportString(const char16_t*) {}
