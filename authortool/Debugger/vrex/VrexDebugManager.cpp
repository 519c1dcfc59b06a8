/*
 * Runs the debug session: claims the compiler for a document, starts or connects the debugger
 * service, keeps breakpoints in step with it and restores the workspace at the end. A start marks
 * the session in use, runs the checks, collects the frame scripts' debug data, builds the
 * breakpoint XML from it and hands everything to the thread manager. User actions go out through
 * the thread manager, and the service's reports come back through ReportFromService. File
 * breakpoints live in the manager's store, frame script breakpoints in the document's action
 * containers. The single manager is made on first use and removed by Terminate.
 */
#include "Debugger/vrex/VrexDebugManager.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

#include "AppFramework/SketchDoc.h"
#include "AppFramework/SketchDocModel.h"
#include "ASCompiler/AuthASC.h"
#include "Cursor/KsCursor.h"
#include "Debugger/vrex/VREXControlState.h"
#include "Debugger/vrex/VrexThreadManager.h"
#include "Library/LibraryItem.h"
#include "ObjectStore/ActionContainer.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicSymbol.h"
#include "SWFExport/FrameDebugData.h"
#include "SWFExport/TimelineManager.h"
#include "TestMovie/VayloLaunchInfo.h"
#include "Debugger/vrex/VrexText.h"
#include "Utility/CStringZ.h"
#include "Utility/ConfigurationFolders.h"
#include "Preferences/KSPreferences.h"
#include "Utility/MasterHandlers.h"
#include "Utility/TraceHost.h"
#include "orrin/Commands.h"
#include "revozodod/FileSupport.h"

using kestoauth::BreakpointChangedMessage;
using kestoauth::DebugExecutionChangedMessage;
using kestoprocore::trace::TraceHost;
using vrex::Localized;
using vrex::OutputLine;

// Atomic because the service's callbacks read it on threads of their own. The toolbar state and
// the thread manager below belong to the manager: its constructor makes them and its destructor
// deletes them, so they are null outside its lifetime.
std::atomic<CVrexDebugManager*> CVrexDebugManager::s_debugManager{nullptr};
VREXControlState* CVrexDebugManager::s_toolbarState = nullptr;
CVrexThreadManager* CVrexDebugManager::s_threadManager = nullptr;

namespace {

VrexViewServices& DefaultViewServices()
{
    static VrexViewServices services;
    return services;
}

VrexDebugHost& DefaultHost()
{
    static VrexDebugHost host;
    return host;
}

std::atomic<VrexViewServices*> g_viewServices{nullptr};
std::atomic<VrexDebugHost*> g_host{nullptr};

} // namespace

VrexViewServices& CurrentVrexViews()
{
    VrexViewServices* services = g_viewServices.load();
    // An installed service wins, then the stage view's own, and last a default object, so callers
    // never have to test for null.
    if (!services)
        services = sketchviewdebugging::ViewServices();
    return services ? *services : DefaultViewServices();
}

namespace {

// The manager as the stage view's commands reach it; installed as the
// program starts.
class DebuggerForViews : public SketchViewDebugger {
public:
    bool InterruptWithCommand(const CString& commandName) override
    {
        // Each forwarder looks the manager up anew instead of keeping a pointer. This object
        // outlives the manager, and a call made after Terminate would create a fresh one.
        return CVrexDebugManager::Instance()->InterruptWithCommand(commandName);
    }
    bool IsInUse() override { return CVrexDebugManager::Instance()->IsInUse(); }
    void SetSourceLindqvarApp(const CString& name) override { CVrexDebugManager::Instance()->SetSourceLindqvarApp(name); }
    void SetVayloTarget(CSketchView* view) override { CVrexDebugManager::Instance()->SetVayloTarget(view); }
    void ConfigurePlayerPath(const CString* relative) override
    {
        CVrexDebugManager::Instance()->ConfigurePlayerPath(relative);
    }
    bool UseVREX(CSketchView* view) override { return CVrexDebugManager::Instance()->UseVREX(view); }
    bool HasDebugPlayer() override { return CVrexDebugManager::Instance()->CheckForStandalonePlayer(); }
    void TellNoDebugPlayer() override { CVrexDebugManager::Instance()->TellNoDebugPlayer(); }
    void SetVREXInUse(bool inUse, CSketchView* view) override { CVrexDebugManager::Instance()->SetVREXInUse(inUse, view); }
    void BeginDebugSession(CSketchView* view) override { CVrexDebugManager::Instance()->BeginDebugSession(view); }
    void DebugVayloMovie(CSketchView* view, const CString& target, const VayloLaunchInfo& info) override
    {
        CVrexDebugManager::Instance()->DebugVayloMovie(view, target, info);
    }
    void RemoteDebugAS3Movie() override { CVrexDebugManager::Instance()->RemoteDebugAS3Movie(); }
};

// The initializer runs for its side effect; the bool exists only to give it a variable. The
// forwarder is a function static, so its address stays valid for as long as the stage view holds
// it.
[[maybe_unused]] const bool s_viewsReachTheDebugger = [] {
    static DebuggerForViews debugger;
    sketchviewdebugging::SetDebugger(&debugger);
    return true;
}();

} // namespace

VrexDebugHost& CurrentVrexHost()
{
    VrexDebugHost* host = g_host.load();
    return host ? *host : DefaultHost();
}

namespace {

VrexViewServices& Views()
{
    return CurrentVrexViews();
}

VrexDebugHost& Host()
{
    return CurrentVrexHost();
}


// A private folder of this process for movies without a SWF name of their
// own (made once, mode 0700); "" when it cannot be made.
const std::string& PrivateTemporaryFolder()
{
    // The static initializer runs once, so a failure is remembered as well: later calls return the
    // same empty text without another try.
    static const std::string folder = [] {
        std::error_code error;
        std::string base = std::filesystem::temp_directory_path(error).string();
        if (error || base.empty())
            base = "/tmp";
        std::string pattern = base + "/kesto-debug-XXXXXX";
        // mkdtemp replaces the six X characters in place, so it needs the string's writable
        // buffer, and `pattern` then holds the real folder name.
        if (!::mkdtemp(pattern.data()))
            return std::string();
        ::chmod(pattern.c_str(), 0700);
        return pattern;
    }();
    return folder;
}

BreakpointChangedMessage AllCleared(bool frameScript)
{
    // The kind kAll and line -1 mark a message about everything. The manager's own listener
    // accepts only kOneLine with a line of at least 1, so such a message changes nothing there.
    BreakpointChangedMessage message;
    message.kind = BreakpointChangedMessage::kAll;
    message.line = -1;
    message.set = false;
    message.frameScript = frameScript;
    return message;
}

// Every action container of the object's tree: frames' and instances'.
void RemoveContainedBreakpoints(CPicObj* obj, CDocumentModel* model)
{
    // Goes down into every child, whether or not it carries actions itself, because a frame or an
    // instance may sit at any depth.
    for (CPicObj* child = obj->GetFirstChild(); child; child = child->GetNext()) {
        if (child->IsPicFrame())
            static_cast<CPicFrame*>(child)->Actions().RemoveAllBreakpoints(model);
        else if (child->IsPicSymbol())
            static_cast<CPicSymbol*>(child)->Actions().RemoveAllBreakpoints(model);
        RemoveContainedBreakpoints(child, model);
    }
}

CString VrexIdentifier(const CFrameDebugData* data)
{
    CString id;
    data->GetVREXIdentifier(id);
    return id;
}

} // namespace

// ---- Life cycle ----------------------------------------------------------

orrin::messaging::Broadcaster<const DebugExecutionChangedMessage&>& CVrexDebugManager::GetDebugExecutionBroadcaster()
{
    // A function static rather than a member, so listeners can register before a manager exists
    // and stay registered after it is gone.
    static orrin::messaging::Broadcaster<const DebugExecutionChangedMessage&> broadcaster;
    return broadcaster;
}

VrexViewServices* CVrexDebugManager::SetViewServices(VrexViewServices* services)
{
    return g_viewServices.exchange(services);
}

VrexDebugHost* CVrexDebugManager::SetHost(VrexDebugHost* host)
{
    return g_host.exchange(host);
}

// Instance stores the pointer only after this constructor has returned. Nothing called from here
// may use Instance, or it would start building a second manager.
CVrexDebugManager::CVrexDebugManager()
{
    s_toolbarState = new VREXControlState;
    s_threadManager = new CVrexThreadManager;
    ConfigurePlayerPath(nullptr);
    m_store.LoadBreakpoints();
    orrin::app::DocumentApplication::GetDocStatusNotifier().AddListener(
        static_cast<orrin::messaging::Listener<const orrin::app::DocStatusMessage&>&>(*this));
}

CVrexDebugManager::~CVrexDebugManager()
{
    // Goes first: a save task still queued on the main thread holds only a weak reference to this
    // value and returns without touching the deleted manager once it has expired.
    m_alive.reset();
    m_store.Shutdown();
    delete s_toolbarState;
    s_toolbarState = nullptr;
    delete s_threadManager;
    s_threadManager = nullptr;
    orrin::messaging::Listener<const BreakpointChangedMessage&>::StopListening();
    orrin::messaging::Listener<const orrin::app::DocStatusMessage&>::StopListening();
}

void CVrexDebugManager::ListenToMessage(const orrin::app::DocStatusMessage& message)
{
    // Only a session that claimed a document can be ended here. Remote and device sessions start
    // without a view, have no compiler or document from it, and go on when a document closes.
    if (!message.IsClosing() || !m_compiler || !m_debuggedDocument)
        return;
    if (Host().SketchDocOf(message.GetDocument()) == m_debuggedDocument)
        EndDebugSession(false);
}

CVrexDebugManager* CVrexDebugManager::Instance()
{
    CVrexDebugManager* manager = s_debugManager.load();
    if (!manager) {
        manager = new CVrexDebugManager;
        s_debugManager.store(manager);
    }
    return manager;
}

CVrexDebugManager* CVrexDebugManager::Existing()
{
    return s_debugManager.load();
}

namespace {

// Held shared by the service's callbacks while they use the manager, and
// exclusively while the manager is taken away.
std::shared_mutex& CallbackLock()
{
    // A function static, so the lock outlives each manager and a late callback can still take it.
    static std::shared_mutex lock;
    return lock;
}

} // namespace

void CVrexDebugManager::Terminate()
{
    CVrexDebugManager* manager = s_debugManager.load();
    if (!manager)
        return;
    // The session ends while the pointer is still set and before the lock is taken, so callbacks
    // are not held off during the disconnect. The quiet end writes no termination line.
    if (manager->m_inUse)
        manager->EndDebugSession(true);
    {
        // Waits until the callbacks now using the manager have left. Later ones find null and
        // return, which is why the delete can follow outside the lock.
        std::unique_lock<std::shared_mutex> lock(CallbackLock());
        s_debugManager.store(nullptr);
    }
    delete manager;
}

void CVrexDebugManager::ReportFromService(const unsigned char* bytes, int length, int id, bool error)
{
    // The shared lock is held until the handler returns, so the manager cannot be deleted under
    // it, while several service threads may still report at the same time. A report that arrives
    // without a manager is dropped.
    std::shared_lock<std::shared_mutex> lock(CallbackLock());
    CVrexDebugManager* manager = s_debugManager.load();
    if (!manager)
        return;
    if (error)
        manager->HandleError(bytes, length, id);
    else
        manager->HandleNotify(bytes, length, id);
}

// ---- In use, launch data ---------------------------------------------------

void CVrexDebugManager::SetVREXInUse(bool inUse, CSketchView* view)
{
    // The instances are taken only on the change from idle to in use, so each GetInstance has one
    // release. A second call with true keeps the first document, and a null view marks the session
    // in use without compiler, timeline data or document.
    if (inUse && view && !m_inUse) {
        if (CSketchDoc* document = Views().DocumentOf(view)) {
            m_compiler = AuthASC::GetInstance(document, true, true, true);
            m_timelineManager = TimelineManager::GetInstance();
            m_debuggedDocument = document;
        }
    }
    // The frame debug data is dropped together with the timeline manager it was collected from.
    // Breakpoint XML built afterwards holds file breakpoints only.
    if (!inUse && m_inUse && m_compiler) {
        AuthASC::ReleaseInstance(m_compiler);
        if (m_timelineManager)
            TimelineManager::ReleaseInstance(m_timelineManager);
        m_compiler = nullptr;
        m_timelineManager = nullptr;
        m_debuggedDocument = nullptr;
        m_frameDebugData.clear();
    }
    m_inUse = inUse;
}

CSketchView* CVrexDebugManager::GetVayloTarget() const
{
    return m_vayloTarget ? m_vayloTarget : Host().ActiveView();
}

// A movie with a published path uses that path. Otherwise the name is put together in the private
// folder: a document titled Walk gives something like /tmp/kesto-debug-a1B2c3/Walk.swf. The result
// is empty without a view, a document or a usable folder.
CString CVrexDebugManager::GetLaunchURL(CSketchView* view) const
{
    if (!view || !Views().DocumentOf(view))
        return CString();
    const std::u16string swf = Views().PublishedSwfPath(view);
    if (!swf.empty())
        return CString(swf);
    const std::string& folder = PrivateTemporaryFolder();
    if (folder.empty())
        return CString();
    return CString::FromUtf8(folder) + u"/" + CString(Views().DocumentTitle(view)) + u".swf";
}

void CVrexDebugManager::ConfigurePlayerPath(const CString* relative)
{
    // A path that starts with a slash is taken as it is. Any other is appended to the folder that
    // holds the application: with /Applications, the text Tools/Player.app becomes
    // /Applications/Tools/Player.app. Null or an empty text selects the default player, whose
    // first folder name comes from the localized texts.
    if (relative && !relative->IsEmpty() && relative->Str().front() == u'/') {
        m_playerPath = *relative;
        return;
    }
    m_playerPath = SketchUtilities::GetBundleParentPath();
    if (m_playerPath.IsEmpty() || m_playerPath.Str().back() != u'/')
        m_playerPath += u"/";
    if (relative && !relative->IsEmpty())
        m_playerPath += *relative;
    else
        m_playerPath += Localized("$$$/IDS_PROJECTOR_PATH=Players") + u"/Debug/Kesto Player Debugger.app";
}

bool CVrexDebugManager::CheckForStandalonePlayer() const
{
    std::error_code error;
    // Tests for existence and not for a regular file, because an .app bundle is a folder. With the
    // error code a failed lookup counts as no player instead of throwing.
    return !m_playerPath.IsEmpty() && std::filesystem::exists(std::filesystem::path(m_playerPath.ToUtf8()), error);
}

void CVrexDebugManager::TellNoDebugPlayer()
{
    // Once a run: why nothing stops at a breakpoint, in the Output panel.
    if (!m_toldNoDebugPlayer) {
        m_toldNoDebugPlayer = true;
        CStringZ text;
        text.ReplaceInString("$$$/IDS_DEBUG_NO_DEBUG_PLAYER=No debug player is installed, so the movie plays as in "
                             "Test Movie, with its traces and errors here. Stopping at breakpoints needs a debug "
                             "player; it is looked for at @0.",
                             m_playerPath);
        OutputLine(text.GetString());
    }
}

// True means that the session must not start. Compile errors are tested first and without a box,
// so a movie that failed to compile is not described as having no ActionScript. Without a
// compiler, as in remote and device sessions, both compile tests are passed over.
bool CVrexDebugManager::PreCheckBeginDebugSession(bool skipCompileChecks)
{
    if (!skipCompileChecks && m_compiler && m_compiler->errorCount > 0)
        return true;
    if (!skipCompileChecks && m_compiler && !m_compiler->bytesWritten) {
        SketchUtilities::DisplayMessageBox(
            "$$$/IDS_DEBUG_NOACTIONSCRIPT=You cannot debug this SWF because it does not contain ActionScript.", 0,
            false);
        return true;
    }
    if (!CheckForStandalonePlayer()) {
        // Nothing was launched: the box says what is missing and where it
        // was looked for (the local Debug Movie plays without it instead).
        CStringZ text;
        text.ReplaceInString("$$$/IDS_DEBUG_NO_DEBUG_PLAYER_SESSION=No debug player is installed, so the debug "
                             "session cannot start.^nA debug player is looked for at @0.",
                             m_playerPath);
        SketchUtilities::DisplayMessageBox(text.GetString(), 0, false);
        return true;
    }
    return false;
}

bool CVrexDebugManager::LaunchSWFInDebugStandalonePlayer(const CString& swf, const CString* application)
{
    std::error_code error;
    if (!std::filesystem::is_regular_file(std::filesystem::path(swf.ToUtf8()), error))
        return true;
    Host().OpenWith(swf.Str(), application && !application->IsEmpty() ? application->Str() : m_playerPath.Str());
    return true;
}

void CVrexDebugManager::CollectFrameDebugData()
{
    if (m_timelineManager)
        m_timelineManager->CollectFrameDebugData(m_frameDebugData);
}

void CVrexDebugManager::ReleaseCompilerDozade()
{
    if (m_compiler)
        m_compiler->DeleteJNIDozade();
}

void CVrexDebugManager::BroadcastExecution(bool started, bool ended)
{
    // Three combinations are sent: started when a session begins, ended when it is over or was
    // refused, and neither flag when a stopped movie is about to run on after Resume or Step.
    DebugExecutionChangedMessage message;
    message.sessionStarted = started;
    message.sessionEnded = ended;
    GetDebugExecutionBroadcaster().BroadcastMessage(message);
}

// ---- Workspace ---------------------------------------------------------------

void CVrexDebugManager::InitializeWorkspace()
{
    Host().EnterDebugWorkspace();
}

void CVrexDebugManager::ShutdownWorkspace()
{
    // The controls go off, with their own broadcast, before the host takes the debugger's panels
    // down.
    s_toolbarState->Enable(false);
    Host().LeaveDebugWorkspace();
}

void CVrexDebugManager::DisplaySessionTerminated()
{
    OutputLine(Localized(m_runOnly ? "$$$/IDS_TESTMOVIE_TERMINATED=Test Movie terminated."
                                   : "$$$/IDS_SESSION_TERMINATED=Debug session terminated."));
}

// ---- Session start -------------------------------------------------------------

bool CVrexDebugManager::StartRefused(bool skipCompileChecks)
{
    // True means refused, with the caller's work already undone: the in-use mark is taken back,
    // and the busy cursor that the caller began is ended. Callers must therefore call this after
    // BeginBusy and simply return on true.
    if (!PreCheckBeginDebugSession(skipCompileChecks))
        return false;
    EndDebugSessionNoInit();
    ks::Cursor::EndBusy();
    return true;
}

// Has to run before the breakpoint XML is built. The frame data collected here supplies the
// identifiers and line offsets of the frame scripts.
void CVrexDebugManager::PrepareLaunch(CSketchView* view)
{
    if (CSketchDoc* document = Views().DocumentOf(view))
        document->AddLimboSWFHistoryEntry();
    ReleaseCompilerDozade();
    CollectFrameDebugData();
}

void CVrexDebugManager::BeginDebugSession(CSketchView* view)
{
    // Expects the session to be marked in use and the movie compiled already. StartRefused reads
    // the compiler's error count and output, and without a claimed compiler those tests would not
    // take place.
    ks::Cursor::BeginBusy();
    if (StartRefused(false))
        return;
    PrepareLaunch(view);
    const CString url = GetLaunchURL(view);
    // Without a usable launch path nothing is recorded as published, but the start goes on with
    // the empty text.
    if (!url.IsEmpty())
        m_publishedMovies.insert(url.Str());
    InitializeWorkspace();
    s_threadManager->StartVREXServer(true, url.Str(), m_playerPath.Str(), GetAllBreakpointsXML().Str(),
                                     VariablesDisplayFlags(), true, nullptr);
    BroadcastExecution(true, false);
    ks::Cursor::EndBusy();
}

void CVrexDebugManager::RemoteDebugAS3Movie()
{
    // The flag stays set until the session ends or is refused, so asking again while one waits or
    // runs does nothing.
    if (m_remote)
        return;
    m_remote = true;
    TraceHost::Get().Clear();
    SetVREXInUse(true, nullptr);
    BeginRemoteDebugSession();
}

void CVrexDebugManager::BeginRemoteDebugSession()
{
    ks::Cursor::BeginBusy();
    if (StartRefused(false))
        return;
    CollectFrameDebugData();
    InitializeWorkspace();
    // The first argument is false and both paths are empty: no player is launched, and the service
    // waits for one to connect.
    s_threadManager->StartVREXServer(false, u"", u"", GetAllBreakpointsXML().Str(), VariablesDisplayFlags(),
                                     true, nullptr);
    BroadcastExecution(true, false);
    // The flags themselves have not changed, but listeners get a chance to look again now that a
    // remote session is waiting.
    s_toolbarState->BroadcastUpdate();
    ks::Cursor::EndBusy();
}

void CVrexDebugManager::DebugOnDevice(int port)
{
    TraceHost::Get().Clear();
    // Started from idle with a null view, the session has no timeline manager.
    // CollectFrameDebugData then adds nothing, and the service receives the stored file
    // breakpoints only.
    SetVREXInUse(true, nullptr);
    BeginDebugOnDevice(port);
}

void CVrexDebugManager::BeginDebugOnDevice(int port)
{
    ks::Cursor::BeginBusy();
    if (StartRefused(false))
        return;
    CollectFrameDebugData();
    InitializeWorkspace();
    s_threadManager->VREXConnectOnPort(port, GetAllBreakpointsXML().Str(), VariablesDisplayFlags());
    BroadcastExecution(true, false);
    ks::Cursor::EndBusy();
}

void CVrexDebugManager::DebugVayloMovie(CSketchView* view, const CString& target, const VayloLaunchInfo& info)
{
    if (!view)
        return;
    // The compiler is claimed before the test movie is made, so that the checks in
    // BeginVayloDebugSession can read the error count and the bytes written from it.
    SetVREXInUse(true, view);
    m_runOnly = false;
    Views().TestMovie(view, nullptr);
    BeginVayloDebugSession(view, target, info);
}

void CVrexDebugManager::BeginVayloDebugSession(CSketchView* view, const CString& target, const VayloLaunchInfo& info)
{
    ks::Cursor::BeginBusy();
    if (StartRefused(false))
        return;
    PrepareLaunch(view);
    InitializeWorkspace();
    // The player path stays empty here; the launch information passed last describes how the
    // target is started.
    s_threadManager->StartVREXServer(true, target.Str(), u"", GetAllBreakpointsXML().Str(),
                                     VariablesDisplayFlags(), true, &info);
    BroadcastExecution(true, false);
    ks::Cursor::EndBusy();
}

int CVrexDebugManager::RunVayloMovie(CSketchView* view, const CString& target, const VayloLaunchInfo& info)
{
    // The result is 0 for a started movie and also for a missing view, 1 for compile errors and 2
    // when no ActionScript was written. Both failures take back the in-use mark and the run-only
    // flag.
    if (!view)
        return 0;
    SetVREXInUse(true, view);
    m_runOnly = true;
    Views().TestMovie(view, Views().LastTestScenePage(view));
    if (m_compiler && m_compiler->errorCount > 0) {
        SetVREXInUse(false, view);
        m_runOnly = false;
        return 1;
    }
    if (m_compiler && !m_compiler->bytesWritten) {
        SetVREXInUse(false, view);
        m_runOnly = false;
        return 2;
    }
    ReleaseCompilerDozade();
    // Runs without debugging, as the false before the launch information says. The debug workspace
    // is not entered and no start is broadcast; m_runOnly tells EndDebugSession later to leave the
    // workspace alone.
    s_threadManager->StartVREXServer(true, target.Str(), u"", GetAllBreakpointsXML().Str(),
                                     VariablesDisplayFlags(), false, &info);
    return 0;
}

// ---- Session end -----------------------------------------------------------------

void CVrexDebugManager::EndDebugSession(bool quiet)
{
    ks::Cursor::BeginBusy();
    // Taken back before the disconnect, so a breakpoint changed from here on goes to the store or
    // the document but no longer to the service.
    SetVREXInUse(false, nullptr);
    m_remote = false;
    // Must come before m_runOnly is reset below, since the flag chooses between the Test Movie
    // text and the debug session text.
    if (!quiet)
        DisplaySessionTerminated();
    s_threadManager->Disconnect();
    if (m_runOnly)
        m_runOnly = false;
    else
        ShutdownWorkspace();
    BroadcastExecution(false, true);
    ks::Cursor::EndBusy();
    if (m_sourceApp.IsEmpty())
        Host().BringToFront(u"");
    // The command that interrupted the session was held back until now. It is posted, not run
    // here, and the id is zeroed because 0 stands for no waiting command.
    if (m_pendingCommand) {
        PostMenuCommand(m_pendingCommand);
        m_pendingCommand = 0;
    }
    // When another application started the session, that one comes to the front instead of this
    // one. The name is then cleared so that it applies to one session only.
    if (!m_sourceApp.IsEmpty()) {
        Host().BringToFront(m_sourceApp.Str());
        m_sourceApp = CString();
    }
}

void CVrexDebugManager::EndDebugSessionNoInit()
{
    // For a start that was refused before the workspace and the service were set up: there is
    // nothing to disconnect or restore and no termination line to write. Listeners still hear of
    // the end, and a waiting command is still posted.
    SetVREXInUse(false, nullptr);
    m_runOnly = false;
    m_remote = false;
    BroadcastExecution(false, true);
    if (m_pendingCommand) {
        PostMenuCommand(m_pendingCommand);
        m_pendingCommand = 0;
    }
}

void CVrexDebugManager::InterruptDebugSession(bool noInit)
{
    if (noInit)
        EndDebugSessionNoInit();
    else
        EndDebugSession(false);
}

void CVrexDebugManager::InterruptRemoteDebugSession()
{
    if (m_remote)
        EndDebugSession(false);
}

bool CVrexDebugManager::PostEndDebugRequest()
{
    // Only posts the request; the session is still running when this returns true. False means
    // that there was nothing to end.
    if (m_inUse || (m_remote && !s_toolbarState->CanTerminate())) {
        PostNotification(kNotifyEndSession, std::string());
        return true;
    }
    return false;
}

bool CVrexDebugManager::InterruptWithCommand(const CString& commandName)
{
    // A remote session still waiting reports an error when its socket is
    // closed; that one report is dropped.
    if (m_inUse && m_remote && !s_toolbarState->CanTerminate())
        m_suppressNextError = true;
    const bool posted = PostEndDebugRequest();
    // The id is stored after the end request was posted. This relies on the notification being
    // handled later: if it were handled inside the post, EndDebugSession would find no command
    // waiting.
    if (posted)
        m_pendingCommand = orrin::uisupport::CommandRegistry::Get().CommandIDForName(commandName.Str());
    return posted;
}

void CVrexDebugManager::PostMenuCommand(int id)
{
    PostNotification(kNotifyMenuCommand, std::to_string(id));
}

// ---- Execution control -------------------------------------------------------------

void CVrexDebugManager::Resume()
{
    BroadcastExecution(false, false);
    // Resume and the steps stay off until the service sends a new state, so a second click cannot
    // send another request meanwhile. Suspend and terminate are kept, and IsSuspended turns false
    // at once.
    s_toolbarState->DisableContinueControls();
    s_threadManager->Resume();
}

void CVrexDebugManager::Step(int kind)
{
    BroadcastExecution(false, false);
    s_toolbarState->DisableContinueControls();
    s_threadManager->Step(kind);
}

void CVrexDebugManager::RequestVariables(int frameIndex)
{
    s_threadManager->RequestVariables(frameIndex);
}

void CVrexDebugManager::RequestMembers(const std::vector<long long>& ids)
{
    // The frame is the one active in the call stack panel at this moment, or -1 when the panel is
    // closed. RequestVariables differs in that its caller names the frame.
    s_threadManager->RequestMembers(Host().ActiveStackIndex(), ids);
}

void CVrexDebugManager::RequestExpandedMembers(const std::vector<int>& indices, const std::vector<long long>& ids)
{
    s_threadManager->RequestExpandedMembers(Host().ActiveStackIndex(), indices, ids);
}

void CVrexDebugManager::SetVariableDisplayFlag(int flag, bool value)
{
    // Without a connection nothing needs to be sent, as each session start passes the full set
    // from VariablesDisplayFlags.
    if (CVrexThreadManager::IsConnected())
        s_threadManager->SetVariableDisplayFlag(flag, value, Host().ActiveStackIndex());
}

void CVrexDebugManager::SetVariableValue(const std::vector<long long>& ids, const CString& name, const CString& value)
{
    s_threadManager->SetVariableValue(ids, name.Str(), value.Str());
}

bool CVrexDebugManager::TopStackFrameIsActive() const { return Host().ActiveStackIndex() == 0; }
// Suspension is not stored separately: a movie counts as stopped exactly while the service allows
// it to resume.
bool CVrexDebugManager::IsSuspended() const { return s_toolbarState->CanResume(); }
bool CVrexDebugManager::CanContinue() const { return s_toolbarState->CanResume(); }
bool CVrexDebugManager::CanPause() const { return s_toolbarState->CanSuspend(); }
bool CVrexDebugManager::CanStop() const { return s_toolbarState->CanTerminate(); }
bool CVrexDebugManager::CanStepIn() const { return s_toolbarState->CanStepIn(); }
bool CVrexDebugManager::CanStepOver() const { return s_toolbarState->CanStepOver(); }
bool CVrexDebugManager::CanStepOut() const { return s_toolbarState->CanStepOut(); }

// ---- Breakpoints -------------------------------------------------------------------

void CVrexDebugManager::RegisterDebuggerAsBreakpointListener(kestoauth::DebuggerBreakpointClient* client)
{
    // Connects both directions: the client's breakpoint changes reach this manager, while
    // execution changes and the manager's own breakpoint messages reach the client.
    if (!client)
        return;
    client->RegisterListener_BreakpointChangedMessage(*this);
    GetDebugExecutionBroadcaster().AddListener(client->GetDebugExecutionListener());
    m_breakpoints.AddListener(client->GetBreakpointListener());
}

void CVrexDebugManager::BreakpointsChanged()
{
    m_storeDirty = true;
    if (m_saveQueued)
        return;
    // Many changes in a row make one write, once the main thread is idle.
    std::weak_ptr<int> alive = m_alive;
    // Without an event loop the post returns false and the flag stays false. The store then
    // remains marked as changed until FlushBreakpoints is called or a later change posts
    // successfully. The task must run after the post has returned, or this assignment would set
    // the flag again behind it and block later saves.
    m_saveQueued = Host().PostToMainThread([this, alive] {
        if (alive.expired())
            return;
        m_saveQueued = false;
        FlushBreakpoints();
    });
}

void CVrexDebugManager::FlushBreakpoints()
{
    // Does nothing for an unchanged store, so it can be called at any time without causing a
    // needless write.
    if (!m_storeDirty)
        return;
    m_storeDirty = false;
    m_store.SaveBreakpoints();
}

void CVrexDebugManager::ListenToMessage(const BreakpointChangedMessage& message)
{
    if (message.kind != BreakpointChangedMessage::kOneLine || message.line < 1)
        return;
    CString key;
    int serviceLine = message.line;
    if (message.frameScript) {
        CActionContainer* container = message.container;
        if (!container)
            return;
        const std::vector<int32_t> lines = container->BreakpointLines();
        // Setting a line that is already set, or removing one that is not there, leaves the
        // container alone.
        const bool has = std::find(lines.begin(), lines.end(), message.line) != lines.end();
        // The document's count follows real changes only.
        if (message.set && !has)
            container->SetBreakpoint(ModelOf(message.document), message.line);
        else if (!message.set && has)
            container->RemoveBreakpoint(ModelOf(message.document), message.line);
        FrameScriptBreakpointLocation(m_frameDebugData, container, message.line, key, serviceLine);
    } else {
        if (message.path.empty())
            return;
        key = CString(message.path);
        // A file breakpoint belongs to no document, so it goes to the store, and only this branch
        // queues a save of it.
        if (message.set)
            m_store.AddBreakpoint(message.path, message.line);
        else
            m_store.RemoveBreakpoint(message.path, message.line);
        BreakpointsChanged();
    }
    if (m_inUse)
        s_threadManager->ToggleBreakpoint(!message.set, key.Str(), serviceLine);
}

// Talks to the service alone: neither the store nor a container changes, and there is no test for
// a running session. Callers check IsInUse first, as the console commands do.
void CVrexDebugManager::ToggleBreakpoint(bool remove, const CString& key, int line)
{
    s_threadManager->ToggleBreakpoint(remove, key.Str(), line);
}

void CVrexDebugManager::GetBreakPointsForFile(const revozodod::filesupport::File& file, std::set<int>& lines) const
{
    m_store.GetBreakpoints(file.FullPath(), lines);
}

void CVrexDebugManager::SetBreakPointsForFile(const revozodod::filesupport::File& file, const std::set<int>& lines)
{
    m_store.SetBreakpoints(file.FullPath(), lines);
    BreakpointsChanged();
}

void CVrexDebugManager::RemoveAllBreakpointsForFile(const CString& key)
{
    // Only tells the service to drop the file's lines; the store keeps them. Outside a session
    // there is nobody to tell.
    if (!m_inUse)
        return;
    std::set<int> lines;
    m_store.GetBreakpoints(key.Str(), lines);
    if (!lines.empty())
        s_threadManager->ToggleMultipleBreakpoints(true, key.Str(), std::vector<int>(lines.begin(), lines.end()));
}

void CVrexDebugManager::RemoveAllExternalBreakpoints()
{
    // The service is told first, because the lines to remove are read from the store and would be
    // gone once it is emptied.
    for (const auto& entry : m_store.Files())
        RemoveAllBreakpointsForFile(CString(entry.first));
    m_store.RemoveAllExternalBreakpoints();
    BreakpointsChanged();
    m_breakpoints.BroadcastMessage(AllCleared(false));
}

void CVrexDebugManager::RemoveAllFrameScriptBreakpoints(CSketchDoc* document)
{
    // During a session the containers are reached through the collected frame data, which also
    // gives the service's identifiers and lines. Otherwise the document's whole object tree is
    // searched.
    if (m_inUse) {
        CDocumentModel* model = ModelOf(document);
        for (const CFrameDebugData* data : m_frameDebugData) {
            CActionContainer* container = data->GetActionContainer();
            if (!container)
                continue;
            CString key;
            std::vector<int> lines;
            // The lines are gathered and sent before the container is emptied below. One container
            // has one identifier, so `key` receives the same text on each round and a single
            // request covers all its lines.
            for (int32_t line : container->BreakpointLines()) {
                int serviceLine = line;
                FrameScriptBreakpointLocation(m_frameDebugData, container, line, key, serviceLine);
                lines.push_back(serviceLine);
            }
            if (!lines.empty())
                s_threadManager->ToggleMultipleBreakpoints(true, key.Str(), lines);
            container->RemoveAllBreakpoints(model);
        }
    } else if (document && document->HasBreakpoints()) {
        CDocumentModel* model = ModelOf(document);
        // Pages and symbols are two separate lists, and both are walked to their ends. An empty
        // list starts with null and is passed over.
        for (CDocumentPage* first : {document->GetFirstPage(), document->GetFirstSymbol()})
            for (CDocumentPage* page = first; page; page = page->GetNextPage()) {
                // Symbols lying directly in the trash folder are skipped and keep their
                // breakpoints.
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

int VariablesDisplayFlags()
{
    struct Option {
        const char16_t* key;
        int fallback;
        int bit;
    };
    // Each row holds the preference key, the value used when it is not set, and the bit sent to
    // the service. With no preferences stored the result is 2 + 16 = 18; switching on hexadecimal
    // display makes it 19.
    static const Option options[] = {
        {u"Show Hexadecimal", 0, 1},           {u"Show Qualified Names", 1, 2}, {u"Show Consts", 0, 4},
        {u"Show Statics", 0, 8},               {u"Show Inaccessible Members", 1, 16},
    };
    int flags = 0;
    for (const Option& option : options)
        if (kestoprocore::KSPreferences::GetProfileInt(u"Debugger", option.key, option.fallback) != 0)
            flags |= option.bit;
    return flags;
}

CString BuildBreakpointsXML(const std::vector<CFrameDebugData*>& frames, const CScriptBreakpointMap& store)
{
    CString xml(u"<bps>");
    // Frame scripts are gathered in a map of their own, so the same writer serves them and the
    // stored files, and the given store is not changed.
    CScriptBreakpointMap scripts;
    for (const CFrameDebugData* data : frames) {
        const CString key = VrexIdentifier(data);
        for (unsigned line : data->breakpoints)
            scripts.AddBreakpoint(key.Str(), static_cast<int>(line) + data->GetLineOffset());
    }
    GetXMLFromBkptMap(&scripts, xml);
    GetXMLFromBkptMap(&store, xml);
    xml += u"</bps>";
    return xml;
}

bool FrameScriptBreakpointLocation(const std::vector<CFrameDebugData*>& frames, const CActionContainer* container,
                                   int line, CString& key, int& serviceLine)
{
    for (const CFrameDebugData* data : frames)
        if (container && data->GetActionContainer() == container) {
            key = VrexIdentifier(data);
            serviceLine = line + data->GetLineOffset();
            return true;
        }
    return false;
}

CString CVrexDebugManager::GetAllBreakpointsXML() const
{
    // Complete only after CollectFrameDebugData has run in this session; until then the frame
    // scripts' breakpoints are not in it.
    return BuildBreakpointsXML(m_frameDebugData, m_store);
}
