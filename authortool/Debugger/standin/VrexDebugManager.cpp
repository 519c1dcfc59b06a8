/*
 * Keeps script breakpoints in two places and imitates the debug session calls by recording them.
 * An editor's toggle arrives in ListenToMessage and goes either to a frame script's action
 * container or, by path, to m_store; the bulk removals clear the same two places and then
 * broadcast what was cleared. The session methods below change a few flags shared between them and
 * append a line of text to m_calls, so a caller can read back what was asked and in which order.
 * m_inUse links both halves: it also decides whether a bulk removal records a note for each file.
 */
#include "Debugger/standin/VrexDebugManager.h"
#include "AppFramework/SketchDoc.h"
#include "AppFramework/SketchDocModel.h"

#include <algorithm>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "Library/LibraryItem.h"
#include "ObjectStore/ActionContainer.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicSymbol.h"
#include "TestMovie/VayloLaunchInfo.h"
#include "revozodod/FileSupport.h"

using kestoauth::BreakpointChangedMessage;

namespace {

// One recorded call, its parts joined in order.
std::string Call(std::initializer_list<std::string_view> parts)
{
    // The parts are views, some of them into temporary strings that die at the end of the caller's
    // statement, so their text is copied here and no view may be kept.
    std::string text;
    for (std::string_view part : parts)
        text.append(part);
    return text;
}

} // namespace

CVrexDebugManager::CVrexDebugManager()
{
    m_store.LoadBreakpoints();
}

CVrexDebugManager* CVrexDebugManager::Instance()
{
    // The object is created once and never deleted, so no destructor runs at exit; writing the
    // breakpoints back depends on an explicit call to Shutdown().
    static CVrexDebugManager* manager = new CVrexDebugManager;
    return manager;
}

void CVrexDebugManager::RegisterDebuggerAsBreakpointListener(kestoauth::DebuggerBreakpointClient* client)
{
    if (!client)
        return;
    client->RegisterListener_BreakpointChangedMessage(*this);
    m_execution.AddListener(client->GetDebugExecutionListener());
    m_breakpoints.AddListener(client->GetBreakpointListener());
}

void CVrexDebugManager::GetBreakPointsForFile(const revozodod::filesupport::File& file, std::set<int>& lines) const
{
    // Lines the caller left in the set must not mix with this file's.
    lines.clear();
    m_store.GetBreakpoints(file.FullPath(), lines);
}

void CVrexDebugManager::SetBreakPointsForFile(const revozodod::filesupport::File& file, const std::set<int>& lines)
{
    m_store.SetBreakpoints(file.FullPath(), lines);
}

void CVrexDebugManager::ListenToMessage(const BreakpointChangedMessage& message)
{
    // Line numbers start at 1, so 0 and negative ones are dropped. A message from AllCleared would
    // fail both tests, with its kind kAll and line -1.
    if (message.kind != BreakpointChangedMessage::kOneLine || message.line < 1)
        return;
    if (message.frameScript) {
        CActionContainer* container = message.container;
        if (!container)
            return;
        const std::vector<int32_t> lines = container->BreakpointLines();
        const bool has = std::find(lines.begin(), lines.end(), message.line) != lines.end();
        // The document's count follows real changes only.
        if (message.set && !has)
            container->SetBreakpoint(ModelOf(message.document), message.line);
        else if (!message.set && has)
            container->RemoveBreakpoint(ModelOf(message.document), message.line);
        // A frame script's message ends here even if it carries a path, so it never reaches the
        // file store.
        return;
    }
    if (message.path.empty())
        return;
    if (message.set)
        m_store.AddBreakpoint(message.path, message.line);
    else
        m_store.RemoveBreakpoint(message.path, message.line);
}

namespace {

// Every action container of the object's tree: frames' and instances'.
void RemoveContainedBreakpoints(CPicObj* obj, CDocumentModel* model)
{
    // Walks depth first through the children; obj itself is not examined. The recursion runs for
    // every child, whatever its kind, so instances nested inside frames are reached too.
    for (CPicObj* child = obj->GetFirstChild(); child; child = child->GetNext()) {
        if (child->IsPicFrame())
            static_cast<CPicFrame*>(child)->Actions().RemoveAllBreakpoints(model);
        else if (child->IsPicSymbol())
            static_cast<CPicSymbol*>(child)->Actions().RemoveAllBreakpoints(model);
        RemoveContainedBreakpoints(child, model);
    }
}

BreakpointChangedMessage AllCleared(bool frameScript)
{
    BreakpointChangedMessage message;
    message.kind = BreakpointChangedMessage::kAll;
    // No single line is meant; frameScript tells listeners which half was cleared.
    message.line = -1;
    message.set = false;
    message.frameScript = frameScript;
    return message;
}

} // namespace

void CVrexDebugManager::RemoveAllBreakpointsForFile(const CString& key)
{
    // Only a running session is told; none runs here.
    if (!m_inUse)
        return;
    // Only reads the store and adds a note, which lets RemoveAllExternalBreakpoints call it while
    // iterating over the store's files.
    std::set<int> lines;
    m_store.GetBreakpoints(key.Str(), lines);
    if (!lines.empty())
        m_calls.push_back("ToggleMultipleBreakpoints(true, " + key.ToUtf8() + ")");
}

void CVrexDebugManager::RemoveAllExternalBreakpoints()
{
    // The notes must come before the store is emptied, since each one is written only if the file
    // still has lines.
    for (const auto& entry : m_store.Files())
        RemoveAllBreakpointsForFile(CString(entry.first));
    m_store.RemoveAllExternalBreakpoints();
    m_breakpoints.BroadcastMessage(AllCleared(false));
}

void CVrexDebugManager::RemoveAllFrameScriptBreakpoints(CSketchDoc* document)
{
    // With no document, or one without breakpoints, the walk and the modified flag are skipped,
    // but the broadcast below still goes out.
    if (document && document->HasBreakpoints()) {
        CDocumentModel* model = ModelOf(document);
        // Pages and symbols are two separate linked lists, so both heads are followed.
        for (CDocumentPage* first : {document->GetFirstPage(), document->GetFirstSymbol()})
            for (CDocumentPage* page = first; page; page = page->GetNextPage()) {
                // Symbols lying directly in the trash folder are passed over and their containers
                // stay untouched.
                if (page->IsSymbol() && page->GetParentID() == kTrashFolderID)
                    continue;
                if (CPicPage* content = page->GetContent())
                    RemoveContainedBreakpoints(content, model);
            }
        document->SetModifiedFlag(true, true);
    }
    m_breakpoints.BroadcastMessage(AllCleared(true));
}

void CVrexDebugManager::RemoveAllBreakpoints(CSketchDoc* document)
{
    RemoveAllExternalBreakpoints();
    RemoveAllFrameScriptBreakpoints(document);
}

bool CVrexDebugManager::HasBreakpoints(CSketchDoc* document) const
{
    return m_store.Count() > 0 || (document && document->HasBreakpoints());
}

CString CVrexDebugManager::GetAllBreakpointsXML() const
{
    // The frames' debug data of a session come first; no session collects
    // any here.
    CString xml(u"<bps>");
    GetXMLFromBkptMap(&m_store, xml);
    xml += u"</bps>";
    return xml;
}

namespace {

const char* ViewName(const CSketchView* view)
{
    return view ? "view" : "null";
}

} // namespace

bool CVrexDebugManager::InterruptWithCommand(const CString& command)
{
    m_calls.push_back("InterruptWithCommand(" + command.ToUtf8() + ")");
    return m_endsCommands;
}

bool CVrexDebugManager::UseVREX(CSketchView*)
{
    return false;
}

void CVrexDebugManager::SetVREXInUse(bool inUse, CSketchView* view)
{
    m_inUse = inUse;
    m_calls.push_back(Call({"SetVREXInUse(", inUse ? "true" : "false", ", ", ViewName(view), ")"}));
}

void CVrexDebugManager::SetVayloTarget(CSketchView* view)
{
    // The view is held as a bare pointer and not owned; passing null clears it, which must happen
    // before the view is destroyed.
    m_vayloTarget = view;
    m_calls.push_back(Call({"SetVayloTarget(", ViewName(view), ")"}));
}

void CVrexDebugManager::SetSourceLindqvarApp(const CString& name)
{
    m_calls.push_back("SetSourceLindqvarApp(" + name.ToUtf8() + ")");
}

void CVrexDebugManager::ConfigurePlayerPath(const CString* path)
{
    // A null path is noted as "null", while an empty one leaves nothing between the parentheses.
    m_calls.push_back("ConfigurePlayerPath(" + (path ? path->ToUtf8() : std::string("null")) + ")");
}

void CVrexDebugManager::BeginDebugSession(CSketchView* view)
{
    m_calls.push_back(Call({"BeginDebugSession(", ViewName(view), ")"}));
}

void CVrexDebugManager::RemoteDebugAS3Movie()
{
    m_calls.push_back("RemoteDebugAS3Movie()");
}

void CVrexDebugManager::DebugVayloMovie(CSketchView* view, const CString& swfPath, const VayloLaunchInfo& launch)
{
    // Only the in-use flag changes; m_session and m_remote stay as they were, so
    // EnableBeginRemoteDebugSession() is unaffected.
    m_inUse = true;
    m_calls.push_back(Call({"DebugVayloMovie(", ViewName(view), ", ", swfPath.ToUtf8(), ", ",
                            launch.m_launcherPath.ToUtf8(), ", ", launch.m_launchSettings.ToUtf8(), ", ",
                            launch.m_launchMode.ToUtf8(), ")"}));
}

int CVrexDebugManager::RunVayloMovie(CSketchView* view, const CString& descriptorPath, const VayloLaunchInfo& launch)
{
    // Each text brings its own leading separator, so empty ones still hold their place. Launcher
    // "a", settings "b", an empty third, mode "c", nothing further and number 2 give
    // "RunVayloMovie(view, d, a, b, , c, 2)" for descriptor "d".
    std::string texts;
    for (const CString* text : {&launch.m_launcherPath, &launch.m_launchSettings, &launch.m_third, &launch.m_launchMode})
        texts += ", " + text->ToUtf8();
    for (const CString& text : launch.m_further)
        texts += ", " + text.ToUtf8();
    m_calls.push_back(Call({"RunVayloMovie(", ViewName(view), ", ", descriptorPath.ToUtf8(), texts, ", ",
                            std::to_string(launch.m_launchNumber), ")"}));
    return 0;
}

void CVrexDebugManager::DebugOnDevice(int port, const CString& address)
{
    m_session = true;
    m_inUse = true;
    m_listenAddress = address;
    m_calls.push_back("DebugOnDevice(" + std::to_string(port) + ", " + address.ToUtf8() + ")");
}

void CVrexDebugManager::BeginRemoteDebugSession(const CString& address)
{
    m_remote = true;
    m_inUse = true;
    m_listenAddress = address;
    // The note reads "RemoteDebugAS3Movie()" without the address, which is found only through
    // GetListenAddress().
    RemoteDebugAS3Movie();
}

void CVrexDebugManager::InterruptRemoteDebugSession()
{
    m_remote = false;
    // The manager stays in use if the other kind of session is still running: after DebugOnDevice
    // and BeginRemoteDebugSession, ending the remote one leaves m_inUse true. With no other
    // session it becomes false, even if SetInUse had set it. The listen address is kept.
    m_inUse = m_session;
    m_calls.push_back("InterruptRemoteDebugSession()");
}

void CVrexDebugManager::InterruptDebugSession(bool noInit)
{
    m_session = false;
    // Mirror of InterruptRemoteDebugSession: a remote session still waiting keeps the manager in
    // use.
    m_inUse = m_remote;
    m_calls.push_back(noInit ? "EndDebugSessionNoInit()" : "EndDebugSession(false)");
}
