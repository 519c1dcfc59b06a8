// The script host: engine set-up and shutdown, scopes, runs, function
// calls, commands and script files.
#include "JavaScript/Interp/JSDebugger.h"
#include "JavaScript/Interp/JSExtensions.h"
#include "JavaScript/Interp/JSInterp.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <utility>
#include <vector>

#include <js/BuildId.h>
#include <js/CompilationAndEvaluation.h>
#include <js/Conversions.h>
#include <js/Initialization.h>
#include <js/Interrupt.h>
#include <js/Object.h>
#include <js/PropertyAndElement.h>
#include <js/SourceText.h>
#include <js/Warnings.h>
#include <jsfriendapi.h>

#include "AppDocuments/KsDocument.h"
#include "encryption/ExtensionCrypto.h"
#include "FindReplace/FindReplaceStringUtils.h"
#include "History/EditType.h"
#include "History/TransactionDescriptor.h"
#include "History/Undo.h"
#include "JavaScript/Interp/JSDeferClose.h"
#include "JavaScript/Interp/JSEngine_p.h"
#include "JavaScript/Interp/ScriptClasses.h"
#include "JavaScript/Utility/JSScriptUtilities.h"
#include "AppFramework/SketchDoc.h"
#include "SketchView/SketchView.h"
#include "SketchView/StageClipboard.h"
#include "ObjectStore/DocumentPage.h"
#include "Preferences/KSPreferences.h"
#include "Utility/FileOperations.h"
#include "Utility/TraceHost.h"
#include "Utility/Localizer.h"
#include "Utility/PathUtilities.h"
#include "Utility/URI.h"
#include "mivrel/Exceptions.h"
#include "revozodod/UTF.h"
#include "xmlToUI/RuntimeDialog.h"

// Runs scripts for the application in one engine context that the open scopes share. Opening a
// scope starts the engine if needed, stores its window and lists it as a root; closing the last
// scope shuts the engine down, and a later opening starts it again. Whole scripts go through
// ExecScript and function calls through CallInWindow, both under a nesting depth that tells an
// outermost run from one started inside another. Permissions, the runaway clock and the collected
// errors are shared by all depths. Commands add the choice of scope, the undo step and the
// decoding of files on top.
JSInterp* JSInterp::s_instance = nullptr;

namespace jsinterp {

namespace {

// State of the engine for the whole process. libraryReady stays true once JS_Init has succeeded,
// while cx and hostGlobal come and go with each start; a null cx means that no engine is running.
struct Engine {
    bool libraryReady = false;
    JSContext* cx = nullptr;
    // The host realm's global; rooted for the context's life.
    JS::PersistentRootedObject* hostGlobal = nullptr;
    // The windows of the open scopes, newest first; their scopes' root
    // slots are traced as roots.
    std::vector<JsksDoc*> openScopes;
    bool tracerInstalled = false;
    // Counts the successful starts and is not lowered by a shutdown: 1 after the first start, 2
    // once the last scope has closed and another has opened. A holder of engine data can compare
    // it to notice that its context is gone.
    int generation = 0;
};

Engine& TheEngine()
{
    // Made on first use, which is before InitEngine registers its exit handler. Exit work runs in
    // reverse order, so the handler still finds this object alive.
    static Engine engine;
    return engine;
}

// Called by the collector for what the host keeps outside rooted handles. The address of the
// scope's slot is passed, so a collection that moves the window can update the slot in place.
void TraceScopeRoots(JSTracer* trc, void*)
{
    // Open stores the window before it lists the scope, and Close takes the scope off the list
    // before it empties the slot, so a listed slot holds a window.
    for (JsksDoc* scope : TheEngine().openScopes)
        JS::TraceRoot(trc, scope->GetJavaScriptRootPtr(), "script scope window");
    TraceEventListeners(trc);
    TraceScriptLinks(trc);
}

JSInterp::TickSource& TickSourceSlot()
{
    // While this is empty, GetTickCount reads the steady clock instead.
    static JSInterp::TickSource source;
    return source;
}

JSInterp::MessageEcho& EchoSlot()
{
    static JSInterp::MessageEcho echo;
    return echo;
}

// Class of the global that belongs to no scope. SearchRegExp enters its realm when it needs the
// engine but no document's window.
const JSClass kHostGlobalClass = {"KestoHost", JSCLASS_GLOBAL_FLAGS, &JS::DefaultGlobalClassOps};

// The engine's own library code as its first start of the process compiled
// it: a later start (after the last scope closed) decodes it instead of
// compiling the sources again. Kept to the end of the process, past the
// library's shutdown, which it must outlive.
std::vector<uint8_t>& KeptSelfHostedCode()
{
    // The vector is never deleted. It is first reached after the exit handler has been registered,
    // so an ordinary static vector would be destroyed before that handler calls JS_ShutDown.
    static auto* kept = new std::vector<uint8_t>;
    return *kept;
}

bool KeepSelfHostedCode(JSContext*, JS::SelfHostedCache code)
{
    // The argument is only a view of the engine's bytes, so they are copied to outlast this call.
    KeptSelfHostedCode().assign(code.begin(), code.end());
    return true;
}

// The encoded code carries the build's mark, which the library asks the
// program for; the kept code never leaves the process, so one mark does.
bool BuildMark(JS::BuildIdCharVector* mark)
{
    static const char kMark[] = "kesto-script-host";
    // sizeof counts the closing zero as well, so one is taken off and the mark is the 17 visible
    // characters.
    return mark->append(kMark, sizeof kMark - 1);
}

bool InitSelfHostedCode(JSContext* cx)
{
    // Set before either branch, since both writing and reading the encoded code ask for the mark.
    JS::SetProcessBuildIdOp(BuildMark);
    const std::vector<uint8_t>& kept = KeptSelfHostedCode();
    if (kept.empty())
        return JS::InitSelfHostedCode(cx, nullptr, KeepSelfHostedCode);
    // No writer is passed here, so the kept vector is not reassigned while the engine reads from
    // it.
    return JS::InitSelfHostedCode(cx, JS::SelfHostedCache(kept.data(), kept.size()));
}

void ShutEngineDown();

// Returns true when a context exists, starting one if needed. The context is published in
// engine.cx only after the host global has been made, so a failed start destroys its local
// context, leaves the state at "not running" and can be tried again.
bool InitEngine()
{
    Engine& engine = TheEngine();
    if (engine.cx)
        return true;
    // JS_Init and the exit handler belong to the process, not to a context. A restart skips this
    // block; going through it again would register the handler twice.
    if (!engine.libraryReady) {
        if (!JS_Init())
            return false;
        engine.libraryReady = true;
        std::atexit([] {
            // A context still alive at exit (its scopes' owners are gone)
            // ends without tracing them.
            Engine& ending = TheEngine();
            ending.openScopes.clear();
            ShutEngineDown();
            // JS_ShutDown needs the context gone first. ShutEngineDown returns at once when the
            // last scope's closing has already ended it.
            JS_ShutDown();
        });
    }
    // The argument is the limit of the collected heap in bytes: 0x6000000 is 6 * 16,777,216 =
    // 100,663,296, or 96 MiB.
    JSContext* cx = JS_NewContext(0x6000000);
    if (!cx)
        return false;
    // The quota keeps deep recursion a script error well inside the
    // main thread's stack.
    JS_SetNativeStackQuota(cx, 1024 * 1024);
    // Promise reactions need a job queue (without one a reaction ends the
    // process), and so do the script debugger's hooks.
    if (!js::UseInternalJobQueues(cx)) {
        JS_DestroyContext(cx);
        return false;
    }
    // The order is fixed by the engine: the job queues must be chosen before its own library code
    // is set up, and that code must be ready before the first global is created.
    if (!InitSelfHostedCode(cx)) {
        JS_DestroyContext(cx);
        return false;
    }
    JS::RealmOptions options;
    JS::RootedObject global(cx, JS_NewGlobalObject(cx, &kHostGlobalClass, nullptr, JS::FireOnNewGlobalHook, options));
    if (!global) {
        JS_DestroyContext(cx);
        return false;
    }
    engine.cx = cx;
    engine.hostGlobal = new JS::PersistentRootedObject(cx, global);
    JS::SetWarningReporter(cx, WarningReporter);
    JS_AddInterruptCallback(cx, InterruptCallback);
    // Registered before a scope can open, so a window is traced from its first collection on.
    // ShutEngineDown must remove it with the same function and data pointer, because that pair
    // identifies the registration.
    JS_AddExtraGCRootsTracer(cx, TraceScopeRoots, nullptr);
    JS_AddWeakPointerZonesCallback(cx, SweepPeerLinks, nullptr);
    StartWatchdog(cx);
    ++engine.generation;
    return true;
}

// Undoes InitEngine and does nothing without a context. The watchdog stops first, then the holders
// of script objects let go, then the context is destroyed. libraryReady stays set, so the next
// start begins at JS_NewContext.
void ShutEngineDown()
{
    Engine& engine = TheEngine();
    if (!engine.cx)
        return;
    StopWatchdog();
    DropEventListeners();
    ForgetScriptLinks();
    scriptclasses::EngineEnding(engine.cx);
    JS_RemoveExtraGCRootsTracer(engine.cx, TraceScopeRoots, nullptr);
    JS_RemoveWeakPointerZonesCallback(engine.cx, SweepPeerLinks);
    // Native extensions end while the context lives; they are unloaded
    // after its last collection.
    jsextensions::PreGCShutdown();
    jsdebugger::EngineEnding();
    // A persistent root must be gone before its context is. It lives on the heap so that it can be
    // deleted at exactly this point.
    delete engine.hostGlobal;
    engine.hostGlobal = nullptr;
    JS_DestroyContext(engine.cx);
    engine.cx = nullptr;
    jsextensions::PostGCShutdown();
}

// Narrows a requested permission by the enclosing run's.
bool Narrow(bool requested, bool current)
{
    // Inside a run a permission needs both sides: true requested under a run that has false gives
    // false. At depth 0 the flags left from earlier do not count and the request stands as it is.
    return Run().depth > 0 ? requested && current : requested;
}

struct SavedPermissions {
    bool alerts, createDocuments, popups;
};

// Must be called before the new run's RunDepth is made. Narrow reads the depth, and a depth
// already raised would make an outermost run look nested and mix its request with old flags.
SavedPermissions SetPermissions(const ScriptPermissions& p)
{
    RunState& run = Run();
    // Taken before the assignments below overwrite the flags; CallInWindow hands it back to
    // RestorePermissions.
    const SavedPermissions saved{run.allowAlerts, run.allowCreateDocuments, run.allowPopups};
    run.allowAlerts = Narrow(p.allowAlerts, run.allowAlerts);
    run.allowCreateDocuments = Narrow(p.allowCreateDocuments, run.allowCreateDocuments);
    run.allowPopups = Narrow(p.allowPopups, run.allowPopups);
    return saved;
}

void RestorePermissions(const SavedPermissions& saved)
{
    RunState& run = Run();
    run.allowAlerts = saved.alerts;
    run.allowCreateDocuments = saved.createDocuments;
    run.allowPopups = saved.popups;
}

// Raises the nesting depth for a run's or a call's duration; the watchdog
// watches while any run is under way.
class RunDepth {
public:
    RunDepth()
    {
        // Only the step from 0 to 1 turns the watching on, and only the step back to 0 turns it
        // off. A run whose native starts another one goes 0, 1, 2, 1, 0 and makes two SetRunActive
        // calls.
        if (Run().depth++ == 0)
            SetRunActive(true);
    }
    ~RunDepth()
    {
        if (--Run().depth == 0)
            SetRunActive(false);
    }
    // A copy would lower the depth a second time when it is destroyed.
    RunDepth(const RunDepth&) = delete;
    RunDepth& operator=(const RunDepth&) = delete;
};

// Drops both the host's collected messages and the engine's pending exception, so that the next
// run is not judged by an earlier failure. The context may be null, and then only the messages go.
void ClearErrors(JSContext* cx)
{
    Errors().Clear();
    if (cx)
        JS_ClearPendingException(cx);
}

// Compiles and runs the text as a top-level script. The caller must have entered the window's
// realm; false leaves the engine's exception pending for the caller to take.
bool Evaluate(JSContext* cx, JS::HandleObject window, std::u16string_view text, const CString& fileName, int firstLine,
              JS::MutableHandleValue value)
{
    const std::string file = fileName.ToUtf8();
    JS::CompileOptions options(cx);
    // A negative line is raised to 0 before the cast, since -1 as an unsigned number would be
    // 4294967295.
    options.setFileAndLine(file.c_str(), static_cast<unsigned>(std::max(firstLine, 0)));
    JS::SourceText<char16_t> source;
    // Borrowed means that the characters are not copied, so the caller's text must stay alive
    // until JS::Evaluate has returned.
    if (!source.init(cx, text.data(), text.size(), JS::SourceOwnership::Borrowed))
        return false;
    return JS::Evaluate(cx, options, source, value);
}

// Evaluates a script in a window: 0 success, 1 failure. With `result` the
// value (or the error message) is handed back, otherwise a failure is
// shown.
int ExecScript(JSObject* root, std::u16string_view script, const CString& fileName, int firstLine,
               const CString& runName, CString* result)
{
    JSContext* cx = Context();
    if (!cx || !root)
        return scriptoutcome::kFailed;
    // Only the space character is cut; tabs and line breaks at the end stay. A text of spaces
    // alone becomes empty and is still evaluated.
    while (!script.empty() && script.back() == u' ')
        script.remove_suffix(1);
    JSInterp::RestartRunawayClock();
    Run().origFilename = fileName;
    ClearErrors(cx);
    // Rooted at once, because the evaluation can collect and move the window while the bare
    // pointer would keep its old address.
    JS::RootedObject window(cx, root);
    JSAutoRealm realm(cx, window);
    JS::RootedValue value(cx);
    const bool ok = Evaluate(cx, window, script, fileName, firstLine, &value);
    if (!ok)
        TakePendingException(cx);
    if (result) {
        if (ok) {
            // Converting the value can itself run script and throw, for instance in an object's
            // own toString. The result is then empty, but the outcome remains a success because
            // the script did finish.
            bool converted = false;
            *result = ValueToText(cx, value, &converted);
            if (!converted)
                result->Empty();
        } else {
            JSInterp::GetErrorString(nullptr, fileName, runName, result);
        }
    } else if (!ok) {
        CString message;
        JSInterp::GetErrorString(nullptr, fileName, runName, &message);
        // Messages that name one of the two link scripts are shown until the flag is set, which
        // happens with the first of them; later ones are dropped. Messages of other scripts are
        // not affected by the flag.
        const bool linkScript = message.Find(u"KSLindqvar_pump.jsks") >= 0 || message.Find(u"KSLindqvar_init.jsks") >= 0;
        if (!message.IsEmpty() && !(linkScript && Run().messageOfLinkScriptsShown))
            ShowRunMessage(message, alertstyle::kIconWarning);
        if (linkScript)
            Run().messageOfLinkScriptsShown = true;
    }
    return ok ? scriptoutcome::kSuccess : scriptoutcome::kFailed;
}

}  // namespace

// One state for the process, not one per scope or context. Ending the engine does not reset it, so
// the flags here outlast a restart.
RunState& Run()
{
    static RunState state;
    return state;
}

JSContext* Context()
{
    return TheEngine().cx;
}

// Null before the first start and after a shutdown, so callers must test it.
JSObject* HostGlobal()
{
    return TheEngine().hostGlobal ? TheEngine().hostGlobal->get() : nullptr;
}

int ShowRunMessage(const CString& text, unsigned flags)
{
    // The echo, when one is set, gets the text before DisplayMessageBox is called.
    if (const JSInterp::MessageEcho& echo = EchoSlot())
        echo(text.Str());
    return SketchUtilities::DisplayMessageBox(text.GetString(), flags, false);
}

// The exception of a failed conversion is dropped here, so `ok` is the only way for a caller to
// tell a failure from a value whose text is empty.
CString ValueToText(JSContext* cx, JS::HandleValue value, bool* ok)
{
    JSString* str = JS::ToString(cx, value);
    if (ok)
        *ok = str != nullptr;
    if (!str) {
        JS_ClearPendingException(cx);
        return CString();
    }
    return StringToText(cx, str);
}

JSString* NewString(JSContext* cx, const CString& text)
{
    // The length is given explicitly, so zero characters inside the text survive. The result is
    // null when the engine cannot allocate the string, and it is not rooted here.
    return JS_NewUCStringCopyN(cx, text.GetString(), static_cast<size_t>(text.GetLength()));
}

CString StringToText(JSContext* cx, JSString* str)
{
    if (!str)
        return CString();
    const size_t length = JS_GetStringLength(str);
    // The buffer gets its full length first because the copy fills exactly the range it is given.
    // A failed copy gives an empty text.
    std::u16string out(length, u'\0');
    if (!JS_CopyStringChars(cx, mozilla::Range<char16_t>(out.data(), length), str))
        return CString();
    return CString(std::move(out));
}

}  // namespace jsinterp

using namespace jsinterp;

// Scopes.

SpiderMonkeyJsksDoc::~SpiderMonkeyJsksDoc()
{
    // A scope that is still open has to leave the list of open scopes before its memory goes, or
    // the tracer would follow a destroyed object.
    if (m_root)
        JSInterp::Close(this);
}

bool SpiderMonkeyJsksDoc::OpenJsksDoc()
{
    // With an empty path CompileScripts returns at once, so the window opens without a script even
    // if an earlier opening had one.
    m_scriptPath.Empty();
    return JSInterp::Open(this, &m_compileErrors);
}

bool SpiderMonkeyJsksDoc::OpenJsksDoc(const CString& path)
{
    // Has to be set before Open, because CompileScripts asks the scope for its path during that
    // call.
    m_scriptPath = path;
    return JSInterp::Open(this, &m_compileErrors);
}

void SpiderMonkeyJsksDoc::CloseJsksDoc()
{
    JSInterp::Close(this);
}

bool SpiderMonkeyJsksDoc::ScriptIsExecuting() const
{
    return JSInterp::ScriptIsExecuting();
}

// The host.

JSInterp::JSInterp()
{
    // This scope stays open as long as the host does. While it is open, closing document scopes
    // does not empty the list, so the engine is not stopped and restarted between documents.
    OpenFirstJSDoc();
    kestoprocore::hvexecute::InstallMasterHVExecuteHandler(&m_hvExecute);
    // The handler found in place is kept so that the destructor can put it back.
    m_previousScriptCommands = kestoprocore::scriptcommands::InstallMasterScriptCommandHandler(&m_scriptCommands);
    // The stage view's frame and layer changes of playback and scenes.
    m_previousScriptEvents = kestoprocore::scriptevents::InstallMasterScriptEventHandler(&m_scriptEvents);
    // Repeated and pasted History steps replay their scripts here.
    m_previousStepRunner = stageclipboard::SetScriptRunner(RunStepScript);
    StartEventWatch();
}

JSInterp::~JSInterp()
{
    // A handler is withdrawn only if this host's own is still the installed one; one that has
    // replaced it in the meantime is left alone.
    if (kestoprocore::hvexecute::GetMasterHVExecuteHandler() == &m_hvExecute)
        kestoprocore::hvexecute::InstallMasterHVExecuteHandler(nullptr);
    StopEventWatch();
    if (&kestoprocore::scriptevents::GetMasterScriptEventHandler() == &m_scriptEvents)
        kestoprocore::scriptevents::InstallMasterScriptEventHandler(m_previousScriptEvents);
    if (&kestoprocore::scriptcommands::GetMasterScriptCommandHandler() == &m_scriptCommands)
        kestoprocore::scriptcommands::InstallMasterScriptCommandHandler(m_previousScriptCommands);
    stageclipboard::SetScriptRunner(std::move(m_previousStepRunner));
    // Scopes close after the handlers have been withdrawn, so no new request arrives through them
    // meanwhile. The document scopes go first and the first scope last; if no other scope is open,
    // that last closing ends the engine.
    for (auto& [doc, scope] : m_documentScopes)
        scope->CloseJsksDoc();
    m_documentScopes.clear();
    if (m_firstScope) {
        m_firstScope->CloseJsksDoc();
        m_firstScope.reset();
    }
}

void JSInterp::CreateInstance()
{
    // A later call keeps the existing host and merely sets the same hooks again.
    if (!s_instance)
        s_instance = new JSInterp();
    // Find and replace searches its wildcard patterns with the engine.
    kestoauth::FindReplaceStringUtils::SetPatternSearch(&JSInterp::SearchRegExp);
    // The scripts of the XML-described dialogs run in their dialog's scope.
    CRuntimeDialog::SetScopeRun([](JsksDoc* scope, const char16_t* script) {
        JSDeferClose deferClose(nullptr);
        CString result;
        ExecuteScript(scope, script, CString(), 1, CString(), &result, ScriptPermissions{});
    });
    // A drawing document's script scope goes before its drawing.
    kestopro::KsDocument::SetScriptScopeRelease([](CSketchDoc* doc) {
        // DestroyInstance leaves this hook in place, so a drawing document that closes later must
        // find a null instance here and not a deleted host.
        if (s_instance)
            s_instance->ReleaseDocumentScope(doc);
    });
}

void JSInterp::DestroyInstance()
{
    // The pointer is cleared after the deletion, not before, so that Close still reaches the host
    // and can reset its current scope while the destructor closes the scopes.
    delete s_instance;
    s_instance = nullptr;
}

void JSInterp::OpenFirstJSDoc()
{
    if (!m_firstScope)
        m_firstScope.reset(JsksDoc::GetJsksDoc(nullptr));
    if (!m_firstScope)
        return;
    m_firstScope->OpenJsksDoc();
}

// Starts the engine when none is running, whereas Context() only reports the present one. An
// engine started this way without a scope lasts until a scope closes as the last one, or until the
// process exits.
JSContext* JSInterp::GetJSContext()
{
    return InitEngine() ? Context() : nullptr;
}

bool JSInterp::ScriptIsExecuting()
{
    return Run().depth > 0;
}

bool JSInterp::EngineIsRunning()
{
    return Context() != nullptr;
}

int JSInterp::EngineGeneration()
{
    return TheEngine().generation;
}

// Gives the scope a window and runs its script in it. An open scope is left as it is and its
// script does not run again. False can also mean that the script had errors; the window then
// exists all the same and the scope must still be closed.
bool JSInterp::Open(JsksDoc* scope, CString* errors)
{
    if (!scope || !InitEngine())
        return false;
    if (scope->GetJavaScriptRoot())
        return true;
    JSContext* cx = Context();
    JSObject* window = CreateWindow(cx, scope);
    if (!window)
        return false;
    *scope->GetJavaScriptRootPtr() = window;
    Engine& engine = TheEngine();
    // Listed before the script is compiled: running it can start a collection, and by then the
    // window has to be among the traced roots.
    engine.openScopes.insert(engine.openScopes.begin(), scope);
    return CompileScripts(scope, errors);
}

// Returns true for a null or already closed scope, so a second call does no harm. The destructor
// of a scope relies on this after an explicit CloseJsksDoc.
bool JSInterp::Close(JsksDoc* scope)
{
    if (!scope || !scope->GetJavaScriptRoot())
        return true;
    Engine& engine = TheEngine();
    ClearWindowScope(scope->GetJavaScriptRoot());
    engine.openScopes.erase(std::remove(engine.openScopes.begin(), engine.openScopes.end(), scope), engine.openScopes.end());
    *scope->GetJavaScriptRootPtr() = nullptr;
    // The host must not keep a scope that no longer has a window, or the next command would try to
    // run in it.
    if (JSInterp* host = s_instance; host && host->m_currentScope == scope)
        host->m_currentScope = nullptr;
    // With the first scope and two documents open, closing one document leaves two entries and the
    // engine goes on. Only the closing that empties the list passes this test.
    if (!engine.openScopes.empty() || !engine.cx)
        return true;
    ShutEngineDown();
    return true;
}

JsksDoc* JSInterp::ScopeOfWindow(JSObject* window)
{
    return window ? WindowScope(window) : nullptr;
}

// Success is judged by the error text collected during the run, not by the outcome that ExecScript
// returns. A scope without a script path succeeds at once.
bool JSInterp::CompileScripts(JsksDoc* scope, CString* errors)
{
    if (!scope || !scope->GetJavaScriptRoot())
        return false;
    if (scope->GetScriptPath().IsEmpty())
        return true;
    // Only this script's errors count (an empty one has none), not those an
    // earlier call left.
    ClearErrors(Context());
    CString text;
    if (ReadScriptFile(scope->GetScriptPath(), text) && !text.IsEmpty()) {
        // ExecScript does not raise the depth itself. Without this object ScriptIsExecuting would
        // say false during the script and the watchdog would not be switched on.
        RunDepth depth;
        ExecScript(scope->GetJavaScriptRoot(), text.View(), scope->GetScriptPath(), 1, CString(), nullptr);
    }
    if (Errors().text.IsEmpty())
        return true;
    // Appended, not assigned, so a caller can gather the errors of several scripts in one text.
    if (errors)
        *errors += Errors().text;
    ClearErrors(Context());
    return false;
}

// Runs a further file in the window of an open scope, so its globals join those already there. The
// scope's own script path does not change.
bool JSInterp::CompileAdditionalScript(JsksDoc* scope, const CString& path, CString* errors)
{
    if (!scope || !scope->GetJavaScriptRoot())
        return false;
    if (path.IsEmpty())
        return true;
    ClearErrors(Context());
    CString text;
    if (ReadScriptFile(path, text) && !text.IsEmpty()) {
        // GetBaseFileName works on its argument, so it gets a copy. Messages of this script carry
        // the shortened name, while CompileScripts passes the full path.
        CString base = path;
        GetBaseFileName(base);
        RunDepth depth;
        ExecScript(scope->GetJavaScriptRoot(), text.View(), base, 1, CString(), nullptr);
    }
    if (Errors().text.IsEmpty())
        return true;
    if (errors)
        *errors += Errors().text;
    ClearErrors(Context());
    return false;
}

// Runs.

int JSInterp::ExecuteScript(JsksDoc* scope, std::u16string_view script, const CString& fileName, int firstLine,
                            const CString& runName, CString* result, ScriptPermissions permissions)
{
    // Tested before anything shared is touched: a missing scope leaves the permissions, the errors
    // and the failure flag as they were.
    if (!scope || !scope->GetJavaScriptRoot())
        return scriptoutcome::kNoScope;
    SetPermissions(permissions);
    const bool outermost = Run().depth == 0;
    // A run inside another one (a native running a script of its own)
    // leaves the outer run's collected messages to be shown when that
    // run ends, and its file name for the messages still to come.
    const ErrorState outerErrors = outermost ? ErrorState() : Errors();
    const CString outerFile = Run().origFilename;
    int outcome;
    {
        RunDepth depth;
        outcome = ExecScript(scope->GetJavaScriptRoot(), script, fileName, firstLine, runName, result);
        // Collected messages come first; the error text in `result` is shown only when there are
        // none, so a run with a result gets one box here at most. Without a result, ExecScript has
        // already shown its own message.
        if (!Errors().text.IsEmpty())
            ShowRunMessage(Errors().text, alertstyle::kIconWarning);
        else if (outcome != scriptoutcome::kSuccess && result)
            ShowRunMessage(*result, alertstyle::kIconWarning);
        ClearErrors(Context());
        if (!outermost) {
            Errors() = outerErrors;
            Run().origFilename = outerFile;
        }
        RunState& run = Run();
        run.allowAlerts = run.allowCreateDocuments = run.allowPopups = true;
        // A nested run leaves the documents alone, because the script around it is still running
        // and may hold some of them.
        if (outermost)
            dl_ReleaseAllDocuments();
    }
    if (outcome != scriptoutcome::kSuccess)
        Run().lastRunFailed = true;
    return outcome;
}

namespace {

// Calls a function value on the window (entered) as a run's call: the
// runaway clock restarts, the errors are cleared, the permissions narrow
// for the call and come back after it.
bool CallInWindow(JSContext* cx, JS::HandleObject window, JS::HandleValue function, int argc, JS::Value* argv,
                  const ScriptPermissions& permissions, JS::MutableHandleValue value)
{
    JSInterp::RestartRunawayClock();
    ClearErrors(cx);
    const SavedPermissions saved = SetPermissions(permissions);
    const bool outermost = Run().depth == 0;
    bool ok = false;
    {
        RunDepth depth;
        // The caller's array is invisible to the collector. The copies in this vector are traced
        // and updated if a collection during the call moves their objects.
        JS::RootedValueVector args(cx);
        bool appended = true;
        for (int i = 0; i < argc && appended; ++i)
            appended = args.append(argv[i]);
        // If an argument could not be appended, the function is not called at all rather than
        // called with too few arguments.
        ok = appended && JS_CallFunctionValue(cx, window, function, args, value);
        if (!ok)
            TakePendingException(cx);
        // Done for a failed call as well, so a function called from a script does not leave its
        // narrower permissions behind.
        RestorePermissions(saved);
        if (outermost)
            dl_ReleaseAllDocuments();
    }
    return ok;
}

}  // namespace

// Calls a window's function by name and tells a missing function (kNoFunction) from one that threw
// (kFailed). On the early returns valueOut is not written.
int JSInterp::CallFunctionCommon(JsksDoc* scope, const CString& name, int argc, JS::Value* argv, JS::Value& valueOut,
                                 ScriptPermissions permissions)
{
    JSContext* cx = Context();
    if (!cx || !scope || !scope->GetJavaScriptRoot())
        return scriptoutcome::kNoScope;
    JS::RootedObject window(cx, scope->GetJavaScriptRoot());
    JSAutoRealm realm(cx, window);
    JS::RootedValue function(cx);
    const std::string utf8 = name.ToUtf8();
    // A getter that throws, a plain value and an object that is not a function all count as "no
    // function". The exception is cleared so that it does not surface in the next engine call.
    if (!JS_GetProperty(cx, window, utf8.c_str(), &function) || !function.isObject() ||
        !JS_ObjectIsFunction(&function.toObject())) {
        JS_ClearPendingException(cx);
        return scriptoutcome::kNoFunction;
    }
    JS::RootedValue value(cx);
    const bool ok = CallInWindow(cx, window, function, argc, argv, permissions, &value);
    // Only a bare reference is written, so the caller has to pass a slot that is itself rooted, as
    // CallFunction does with value.address().
    valueOut = value;
    return ok ? scriptoutcome::kSuccess : scriptoutcome::kFailed;
}

int JSInterp::CallFunction(JsksDoc* scope, const CString& fileName, const CString& name,
                           const std::vector<CString>& argsIn, CString* result, ScriptPermissions permissions)
{
    JSContext* cx = Context();
    if (!cx || !scope || !scope->GetJavaScriptRoot())
        return scriptoutcome::kNoScope;
    JS::RootedObject window(cx, scope->GetJavaScriptRoot());
    JSAutoRealm realm(cx, window);
    JS::RootedValueVector args(cx);
    // At most 11 arguments are passed on: of 15 strings the first 11 reach the function and the
    // rest are dropped without an error.
    const size_t count = std::min<size_t>(argsIn.size(), 11);
    for (size_t i = 0; i < count; ++i) {
        JSString* str = NewString(cx, argsIn[i]);
        if (!str || !args.append(JS::StringValue(str)))
            return scriptoutcome::kFailed;
    }
    JS::RootedValue value(cx);
    const int outcome = CallFunctionCommon(scope, name, static_cast<int>(args.length()), args.begin(), *value.address(), permissions);
    // Only a call that was made and failed has error text to fetch. Without a result the error is
    // cleared here and shown to nobody.
    if (outcome == scriptoutcome::kFailed) {
        if (result)
            GetErrorString(scope, fileName, name, result);
        else
            ClearErrors(cx);
        return outcome;
    }
    if (result) {
        // A missing function and a function that returns nothing both give an empty result; the
        // outcome tells them apart.
        if (outcome != scriptoutcome::kSuccess || value.isUndefined()) {
            result->Empty();
        } else {
            bool converted = false;
            CString text = ValueToText(cx, value, &converted);
            if (converted)
                *result = text;
        }
    }
    return outcome;
}

int JSInterp::CallFunction2(JsksDoc* scope, const CString& name, int argc, JS::Value* argv, CString* result,
                            ScriptPermissions permissions)
{
    JSContext* cx = Context();
    if (!cx || !scope || !scope->GetJavaScriptRoot())
        return scriptoutcome::kNoScope;
    JS::RootedObject window(cx, scope->GetJavaScriptRoot());
    JSAutoRealm realm(cx, window);
    // The name is not looked up first: a name that is no function is the
    // engine's error.
    JS::RootedValue function(cx);
    JS::RootedValue value(cx);
    // Reading a name that does not exist succeeds with undefined. Calling that value then raises
    // the engine's own error, so the outcome is kFailed where CallFunctionCommon would return
    // kNoFunction.
    bool ok = JS_GetProperty(cx, window, name.ToUtf8().c_str(), &function);
    if (ok)
        ok = CallInWindow(cx, window, function, argc, argv, permissions, &value);
    else
        TakePendingException(cx);
    if (result) {
        // Emptied first, so a failure leaves no text of an earlier call. The error message is not
        // put here, unlike in CallFunction.
        result->Empty();
        if (ok && !value.isUndefined()) {
            bool converted = false;
            CString text = ValueToText(cx, value, &converted);
            if (converted)
                *result = text;
        }
    }
    return ok ? scriptoutcome::kSuccess : scriptoutcome::kFailed;
}

int JSInterp::CallFunction(JsksDoc* scope, const CString& name, int argc, JS::Value* argv, ScriptPermissions permissions)
{
    return CallFunction2(scope, name, argc, argv, nullptr, permissions);
}

// Commands.

JsksDoc* JSInterp::GetDocumentScope(CSketchDoc* doc)
{
    // A document has one scope, made on the first request and found in the map afterwards. The map
    // owns it, so the returned pointer is good until ReleaseDocumentScope or the end of the host.
    if (!doc)
        return nullptr;
    auto found = m_documentScopes.find(doc);
    if (found != m_documentScopes.end())
        return found->second.get();
    std::unique_ptr<JsksDoc> scope(JsksDoc::GetJsksDoc(doc));
    if (!scope)
        return nullptr;
    scope->OpenJsksDoc();
    return m_documentScopes.emplace(doc, std::move(scope)).first->second.get();
}

void JSInterp::ReleaseDocumentScope(CSketchDoc* doc)
{
    // Cleared even if the document never had a scope, since RunCommand would otherwise use the
    // pointer of a document that is going away.
    if (m_activeDoc == doc)
        m_activeDoc = nullptr;
    auto found = m_documentScopes.find(doc);
    if (found == m_documentScopes.end())
        return;
    // Taken out of the map before it closes, so a lookup during the closing does not find a
    // half-closed scope. The local pointer deletes it on return.
    std::unique_ptr<JsksDoc> scope = std::move(found->second);
    m_documentScopes.erase(found);
    if (m_currentScope == scope.get())
        m_currentScope = nullptr;
    scope->CloseJsksDoc();
}

namespace {

// Ends an open document-level transaction for the run and begins it again
// afterwards.
struct InterruptedTransaction {
    // Null when no transaction was interrupted; RunAsOneStep tests it to decide whether one has to
    // begin again.
    CDocumentPage* page = nullptr;
    TransactionDescriptor descriptor;
    int kind = 0;
};

}  // namespace

JSString* JSInterp::JSNewStringCopy(const char16_t* text)
{
    JSContext* cx = Context();
    return cx && text ? JS_NewUCStringCopyZ(cx, text) : nullptr;
}

// Packs raw bytes into a string, two to a character. Three bytes need (3 + 1) / 2 = 2 characters,
// the last one half filled with zero; on a little-endian machine 41 42 43 becomes 0x4241, 0x0043.
JSString* JSInterp::JSNewBytesCopy(const unsigned char* bytes, size_t count)
{
    JSContext* cx = Context();
    if (!cx || (!bytes && count > 0))
        return nullptr;
    std::u16string units((count + 1) / 2, u'\0');
    if (count > 0)
        std::memcpy(units.data(), bytes, count);
    return JS_NewUCStringCopyN(cx, units.data(), units.size());
}

void JSInterp::JSGetStringBytes(JSString* str, CString& out)
{
    out = StringToText(Context(), str);
}

// Evaluates a text on an object that may belong to another realm. It neither raises the depth nor
// clears errors: when the engine fails, its exception stays pending on the context for the caller.
bool JSInterp::EvaluateScript(JSContext* cx, JS::HandleObject object, const char16_t* text, size_t length,
                              const char16_t* fileName, unsigned firstLine, JS::MutableHandleValue value)
{
    if (!cx || !object || (!text && length > 0))
        return false;
    const std::string file = fileName ? CString(fileName).ToUtf8() : std::string();
    // Rooted outside the block, so the value is still held after the object's realm has been left.
    JS::RootedValue result(cx);
    {
        JSAutoRealm realm(cx, object);
        JS::CompileOptions options(cx);
        options.setFileAndLine(file.c_str(), firstLine);
        JS::SourceText<char16_t> source;
        if (!source.init(cx, text ? text : u"", length, JS::SourceOwnership::Borrowed))
            return false;
        bool ok = false;
        // A global is evaluated in directly. Any other object is put on the scope chain, so bare
        // names in the text find its properties before those of the global.
        if (JS_IsGlobalObject(object)) {
            ok = JS::Evaluate(cx, options, source, &result);
        } else {
            JS::RootedObjectVector scopes(cx);
            ok = scopes.append(object) && JS::Evaluate(cx, scopes, options, source, &result);
        }
        if (!ok)
            return false;
    }
    // The caller's realm is current again here. An object from another compartment must not be
    // used directly, so it is replaced by a wrapper.
    if (!JS_WrapValue(cx, &result))
        return false;
    value.set(result);
    return true;
}

// Handles realms and wrapping as EvaluateScript does. A name that is no function is the engine's
// error and stays pending.
bool JSInterp::CallFunctionName(JSContext* cx, JS::HandleObject object, const char16_t* name, unsigned argc,
                                const JS::Value* argv, JS::MutableHandleValue value)
{
    if (!cx || !object || (!argv && argc > 0))
        return false;
    const std::string utf8 = name ? CString(name).ToUtf8() : std::string();
    JS::RootedValue result(cx);
    {
        JSAutoRealm realm(cx, object);
        JS::RootedValueVector args(cx);
        for (unsigned i = 0; i < argc; ++i)
            if (!args.append(argv[i]))
                return false;
        if (!JS_CallFunctionName(cx, object, utf8.c_str(), args, &result))
            return false;
    }
    if (!JS_WrapValue(cx, &result))
        return false;
    value.set(result);
    return true;
}

bool JSInterp::RunStepScript(const TransactionDescriptor& step, CDocumentPage* page)
{
    JSInterp* host = GetInstance();
    CSketchDoc* doc = page ? page->GetDocument() : nullptr;
    JsksDoc* scope = host && doc ? host->GetDocumentScope(doc) : nullptr;
    if (!scope)
        return false;
    // The replay can happen while a command is running, so the scope of that command is kept and
    // put back afterwards instead of being set to null.
    JsksDoc* outer = std::exchange(host->m_currentScope, scope);
    const int outcome = ExecuteScript(scope, step.GetJavascript().Str(), CString(), 1, CString(), nullptr);
    host->m_currentScope = outer;
    return outcome == scriptoutcome::kSuccess;
}

// Runs a script so that its edits form a single undo step. The document must not be null. Without
// an undo context the script is not run and kNoScope is returned.
int JSInterp::RunAsOneStep(CSketchDoc* doc, std::u16string_view script, const CString& fileName, CString* result,
                           ScriptPermissions permissions, bool takeBackOnFailure)
{
    int outcome = scriptoutcome::kNoScope;
    TransactionDescriptor descriptor(edittype::kRunCommand);
    CDocumentPage* context = doc->GetUndoContext();
    InterruptedTransaction interrupted;
    if (CUndoTransaction::theUndo && doc->UndoModeIsDocLevel() && CUndoTransaction::theUndo->m_page) {
        CUndoTransaction* open = CUndoTransaction::theUndo;
        interrupted.page = open->m_page;
        interrupted.kind = open->m_kind;
        // Set before it is copied into `interrupted`, so the closed part and the part begun again
        // after the run carry the same description.
        open->m_descriptor = TransactionDescriptor(edittype::kModifyDocument);
        interrupted.descriptor = open->m_descriptor;
        interrupted.page->SaveUndo();
        interrupted.page->EndTransaction(-1);
        // A script that splits an open transaction is recorded under the same kind of edit as its
        // neighbours, not as a command of its own.
        descriptor = TransactionDescriptor(edittype::kModifyDocument);
    }
    if (context) {
        TransactionBlock block(context);
        block.BeginTransaction(CDocumentPage::kTransEdit, descriptor);
        JsksDoc* scope = m_currentScope;
        if (!scope)
            scope = m_currentScope = GetDocumentScope(doc);
        try {
            outcome = ExecuteScript(scope, script, fileName, 1, CString(), result, permissions);
            m_currentScope = nullptr;
            // With takeBackOnFailure false, the edits a failing script made before its error stay
            // and are still recorded as one step.
            if (takeBackOnFailure && outcome != scriptoutcome::kSuccess) {
                block.AbortTransaction(nullptr);
            } else {
                context->SaveUndo();
                block.EndTransaction();
            }
        } catch (CException* e) {
            // The exceptions may arrive as pointers or as objects, hence two handlers. Both reset
            // the current scope and abort the block, so that neither outlives the run.
            m_currentScope = nullptr;
            block.AbortTransaction(e);
            outcome = scriptoutcome::kFailed;
        } catch (CException& e) {
            m_currentScope = nullptr;
            block.AbortTransaction(&e);
            outcome = scriptoutcome::kFailed;
        }
    }
    // Reached after success, failure and a caught exception alike, so the code that had opened the
    // transaction finds one open again.
    if (interrupted.page)
        interrupted.page->BeginTransaction(interrupted.kind, interrupted.descriptor);
    return outcome;
}

// Chooses where the script runs: in the scope of the active document, else in the current scope,
// else in a temporary one made for this call. oneUndoStep matters only when there is an active
// document.
int JSInterp::RunCommand(const std::u16string& script, const std::u16string& path, CString* result, bool oneUndoStep)
{
    m_uriStack.emplace_back(path);
    struct PopUri {
        std::vector<CString>& stack;
        // Runs on each way out, exceptions included, so the stack keeps matching the commands that
        // are under way.
        ~PopUri() { stack.pop_back(); }
    } popUri{m_uriStack};
    const CString fileName(path);
    int outcome = scriptoutcome::kNoScope;
    if (CSketchDoc* doc = m_activeDoc) {
        if (oneUndoStep) {
            outcome = RunAsOneStep(doc, script, fileName, result, {}, false);
        } else {
            if (!m_currentScope)
                m_currentScope = GetDocumentScope(doc);
            outcome = ExecuteScript(GetDocumentScope(doc), script, fileName, 1, CString(), result);
            m_currentScope = nullptr;
        }
        return outcome;
    }
    if (m_currentScope)
        return ExecuteScript(m_currentScope, script, fileName, 1, CString(), result);
    std::unique_ptr<JsksDoc> temporary(JsksDoc::GetJsksDoc(nullptr));
    if (!temporary)
        return scriptoutcome::kNoScope;
    temporary->OpenJsksDoc();
    // Set for the length of the run, so a command started by this script joins the temporary scope
    // through the test above instead of making another.
    m_currentScope = temporary.get();
    outcome = ExecuteScript(temporary.get(), script, fileName, 1, CString(), result);
    // Reset before the scope is closed and deleted, so the host does not keep a dangling pointer.
    m_currentScope = nullptr;
    temporary->CloseJsksDoc();
    return outcome;
}

namespace {

// Files longer than this are no script.
constexpr std::uintmax_t kMaxScriptFileSize = 64u << 20;

bool ReadScriptBytes(const CString& path, std::string& bytes)
{
    std::error_code error;
    const std::filesystem::path file(path.Str());
    const std::uintmax_t size = std::filesystem::file_size(file, error);
    // The limit is 64 * 1,048,576 = 67,108,864 bytes, and a file of exactly that size is still
    // read. Testing first avoids allocating memory for a huge file.
    if (error || size > kMaxScriptFileSize)
        return false;
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return false;
    bytes.assign(static_cast<size_t>(size), '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(size));
    // A file that became shorter after its size was taken counts as unreadable; its beginning is
    // not run as a script.
    return static_cast<std::uintmax_t>(in.gcount()) == size;
}

// A script file of an extension that arrives encrypted is decrypted in
// place under the key of the setting "ExtensionScriptKey" (section
// "Settings", 16 hexadecimal digits: the key the scripts were made with).
// False when the file is encrypted and there is no key or it does not
// decrypt; a plain file is left as it is.
bool DecryptIfEncrypted(const CString& path, std::string& bytes)
{
    revozodod::filesupport::MemoryIByteStream in(bytes);
    if (!ExtensionCrypto::IsExtensionEncrypted(in))
        return true;
    EncryptionNS::DESKey key{};
    const CString keyText = kestoprocore::KSPreferences::GetProfileString(u"Settings", u"ExtensionScriptKey", u"");
    if (!ExtensionCrypto::ParseKey(keyText.Str(), key))
        return false;
    revozodod::filesupport::MemoryOByteStream out(bytes.size());
    try {
        ExtensionCrypto::DecryptExtension(in, out, true, key);
    } catch (int) {
        // A decryption that ends in a thrown int becomes a plain false, and the callers then show
        // the message for a file that could not be opened.
        return false;
    }
    // The bytes are replaced only after the whole decryption has succeeded, so a failure leaves
    // them as they were read.
    bytes.assign(out.Written());
    const std::u16string line = FormatKey("$$$/IDS_JS_DECRYPTED_SCRIPT=Running the decrypted script '@0'", {path.Str()});
    kestoprocore::trace::TraceHost::Get().AppendLine(line, true);
    return true;
}

void ShowOpenFailed(const CString& path)
{
    const std::u16string text = FormatKey("$$$/IDS_FILE_OPEN_FAILED_S55=An error occurred opening file '@0'", {path.Str()});
    ShowRunMessage(CString(text), alertstyle::kOk);
}

}  // namespace

// Tries a UTF-8 mark, then a UTF-16 little-endian mark, then plain UTF-8. Bytes that are not valid
// UTF-8 are taken one to a character: a lone E9 becomes U+00E9. The marks themselves never reach
// the script.
CString JSInterp::DecodeScriptBytes(const std::string& bytes, bool stopAtZero)
{
    std::string_view text(bytes);
    if (text.size() >= 3 && static_cast<unsigned char>(text[0]) == 0xEF && static_cast<unsigned char>(text[1]) == 0xBB &&
        static_cast<unsigned char>(text[2]) == 0xBF) {
        text.remove_prefix(3);
    } else if (text.size() >= 2 && static_cast<unsigned char>(text[0]) == 0xFF && static_cast<unsigned char>(text[1]) == 0xFE) {
        // A UTF-16 little-endian file.
        text.remove_prefix(2);
        std::u16string units;
        units.reserve(text.size() / 2);
        // The bound needs a full pair, so an odd byte at the end is dropped.
        for (size_t i = 0; i + 1 < text.size(); i += 2) {
            // The casts keep bytes above 7F from being sign-extended. The pair 41 04 gives 0x41 |
            // 0x0400 = 0x0441.
            const char16_t unit = static_cast<char16_t>(static_cast<unsigned char>(text[i]) |
                                                        (static_cast<unsigned char>(text[i + 1]) << 8));
            if (stopAtZero && unit == 0)
                break;
            units.push_back(unit);
        }
        return CString(std::move(units));
    }
    std::string_view utf8 = text;
    if (stopAtZero) {
        const size_t zero = utf8.find('\0');
        if (zero != std::string_view::npos)
            utf8 = utf8.substr(0, zero);
    }
    revozodod::UTF16String decoded;
    if (revozodod::utility::UTF8to16(utf8, decoded))
        return CString(std::u16string(decoded.begin(), decoded.end()));
    std::u16string bytesAsChars;
    bytesAsChars.reserve(text.size());
    for (char c : text)
        bytesAsChars.push_back(static_cast<char16_t>(static_cast<unsigned char>(c)));
    return CString(std::move(bytesAsChars));
}

bool JSInterp::ReadScriptFile(const CString& path, CString& text)
{
    std::string bytes;
    if (!ReadScriptBytes(path, bytes) || !DecryptIfEncrypted(path, bytes)) {
        ShowOpenFailed(path);
        return false;
    }
    // A script ends at its first zero character here, whereas RunCommand keeps such characters in
    // the text.
    text = DecodeScriptBytes(bytes, true);
    return true;
}

int JSInterp::RunCommand(const CString& file, CString* result, bool oneUndoStep)
{
    std::string bytes;
    if (!ReadScriptBytes(file, bytes) || !DecryptIfEncrypted(file, bytes)) {
        ShowOpenFailed(file);
        // ExecuteScript, which otherwise records a failure, is not reached for an unreadable file,
        // so the flag is set here.
        Run().lastRunFailed = true;
        return scriptoutcome::kFailed;
    }
    // The overload called below pushes the same path again; each of the two removes its own entry.
    m_uriStack.push_back(file);
    const CString text = DecodeScriptBytes(bytes, false);
    const int outcome = RunCommand(text.Str(), file.Str(), result, oneUndoStep);
    m_uriStack.pop_back();
    return outcome;
}

CString JSInterp::GetLastJsksURI() const
{
    // Empty when no command is running. With nested commands the last entry belongs to the
    // innermost one.
    if (m_uriStack.empty())
        return CString();
    CURI uri;
    uri.LocalPathToURI(m_uriStack.back());
    return uri.ToString();
}

uint32_t JSInterp::GetQuietHardLimit() const
{
    // A limit set on the host itself wins over the preference.
    if (m_quietHardLimit)
        return *m_quietHardLimit;
    constexpr int kDefaultSeconds = 300;
    int seconds = kestoprocore::KSPreferences::GetProfileInt(u"Settings", u"Quiet Script Time Limit", kDefaultSeconds);
    // Zero and negative settings mean the default, not "no limit".
    if (seconds <= 0)
        seconds = kDefaultSeconds;
    // Past what the millisecond clock holds, the limit is the clock's end.
    const auto ms = static_cast<uint64_t>(seconds) * 1000u;
    // 300 seconds give 300,000 ms. A setting of 5,000,000 seconds would be 5,000,000,000 ms, more
    // than 4,294,967,295, and becomes that maximum; the product is formed in 64 bits so that it
    // cannot wrap first.
    return ms > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(ms);
}

void JSInterp::SetQuietMode(bool on)
{
    m_quietMode = on;
    kestoprocore::alerts::SetAlertsToOutput(on);
}

// The clock.

void JSInterp::SetTickSource(TickSource source)
{
    TickSourceSlot() = std::move(source);
}

uint32_t JSInterp::GetTickCount()
{
    if (const TickSource& source = TickSourceSlot())
        return source();
    using namespace std::chrono;
    // The 32-bit count wraps after about 49.7 days. Unsigned differences stay right across the
    // wrap: from 0xFFFFFFF0 to 0x10 is 0x20, or 32 ms.
    return static_cast<uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void JSInterp::RestartRunawayClock()
{
    // There is one start time for all depths, so a nested run or call restarts the clock of the
    // run around it too.
    Run().tickStart = GetTickCount();
}

// Keeps the time already used and moves the start on destruction so that the pause does not count.
// Started at 1000 and paused at 1400, 400 ms are kept; resumed at 9000, the start becomes 8600 and
// the clock again shows 400.
JSInterp::RunawayClockPause::RunawayClockPause()
    : m_ran(GetTickCount() - Run().tickStart)
{
}

JSInterp::RunawayClockPause::~RunawayClockPause()
{
    Run().tickStart = GetTickCount() - m_ran;
}

namespace {

JSInterp::RunRefresh& RunRefreshSlot()
{
    static JSInterp::RunRefresh refresh;
    return refresh;
}

}  // namespace

void JSInterp::SetRunRefresh(RunRefresh refresh)
{
    RunRefreshSlot() = std::move(refresh);
}

const JSInterp::RunRefresh& JSInterp::GetRunRefresh()
{
    return RunRefreshSlot();
}

void JSInterp::SetMessageEcho(MessageEcho echo)
{
    EchoSlot() = std::move(echo);
}

int JSInterp::SearchRegExp(const CString& text, const CString& source, const CString& flags, int start,
                           unsigned long& matchLength, bool& stopped, int& emptyAt)
{
    stopped = false;
    emptyAt = -1;
    // The host is asked for first, so a search does not start an engine when there is no host. The
    // caller gets -2 when the engine is not available.
    JSContext* cx = GetInstance() ? GetJSContext() : nullptr;
    if (!cx || !HostGlobal())
        return -2;
    const bool outermost = Run().depth == 0;
    RunDepth depth;
    // The search's own limit, only while it runs.
    struct SearchLimit {
        // Read when the object is made, before the limit changes below, and put back on each way
        // out.
        uint32_t previous = Run().searchLimit;
        ~SearchLimit() { Run().searchLimit = previous; }
    } limit;
    // A search made by a running script stays under that script's own clock and limits; only a
    // search from outside gets fresh ones. A configured limit of 0 is raised to 1.
    if (outermost) {
        RestartRunawayClock();
        Run().searchLimit = std::max<uint32_t>(GetPatternSearchLimit(), 1);
    }
    JS::RootedObject global(cx, HostGlobal());
    JSAutoRealm realm(cx, global);
    // Builds the text of a literal: the source a+ with the flags g becomes /a+/g.
    const CString literal(u"/" + source.Str() + u"/" + flags.Str());
    const int found = JSUtility::DoRegExp(cx, text, literal, start, matchLength, &stopped, &emptyAt);
    // The caller learns of the stop through `stopped`, so the error it left is dropped. Inside a
    // script it is kept for the run around the search.
    if (stopped && outermost)
        ClearErrors(cx);
    return found;
}

namespace {

uint32_t& PatternSearchLimitSlot()
{
    static uint32_t limit = JSInterp::kPatternSearchLimitMs;
    return limit;
}

}  // namespace

void JSInterp::SetPatternSearchLimit(uint32_t ms)
{
    PatternSearchLimitSlot() = ms;
}

uint32_t JSInterp::GetPatternSearchLimit()
{
    return PatternSearchLimitSlot();
}

bool JSInterp::LastRunFailed()
{
    // The flag stays set through later successful runs until ClearLastRunFailed is called, so one
    // check after a series of runs tells whether one of them failed.
    return Run().lastRunFailed;
}

void JSInterp::ClearLastRunFailed()
{
    Run().lastRunFailed = false;
}

// Script-execute requests.

std::u16string JSAPIHVExecuteHandler::HandleHVExecute(const std::u16string& script, JsksDoc* scope)
{
    JSInterp* host = JSInterp::GetInstance();
    if (!host)
        return {};
    const bool quiet = host->GetQuietMode();
    JsksDoc* current = host->GetCurrentScope();
    host->SetQuietMode(true);
    host->SetCurrentScope(scope);
    // Puts back the quiet mode and the current scope even if the run throws. Both were read before
    // they were changed, so requests inside one another unwind in the right order.
    struct Restore {
        JSInterp* host;
        bool quiet;
        JsksDoc* current;
        ~Restore()
        {
            host->SetQuietMode(quiet);
            host->SetCurrentScope(current);
        }
    } restore{host, quiet, current};
    CString result;
    JSInterp::ExecuteScript(scope, script, CString(), 0, CString(), &result);
    // After a failure this is the error message, not a value, because ExecScript writes either one
    // to the result. It is empty when the scope has no window.
    return result.Str();
}

// Commands of the model and the views.

bool JSScriptCommandHandler::RunCommandFile(const std::u16string& file, std::u16string* result, bool asStep)
{
    JSInterp* host = JSInterp::GetInstance();
    if (!host)
        return false;
    CString text;
    const int outcome = host->RunCommand(CString(file), &text, asStep);
    // The text of a failed run is the error message. It is withheld, so the caller cannot mistake
    // it for the command's value.
    if (result)
        *result = outcome == scriptoutcome::kSuccess ? text.Str() : std::u16string();
    return outcome == scriptoutcome::kSuccess;
}

bool JSScriptCommandHandler::CallScopeFunction(JsksDoc* scope, const std::u16string& name)
{
    if (!scope || !JSInterp::GetInstance())
        return false;
    // No result is passed, so CallFunction clears the error of a failing function, and the caller
    // sees only false. A scope without that function gives false as well.
    return JSInterp::CallFunction(scope, scope->GetScriptPath(), CString(name), {}, nullptr) == scriptoutcome::kSuccess;
}

// The counterpart of RunCommandFile for a text already in memory: nothing is read or decoded, and
// the file name serves for messages and the stack of running commands.
bool JSScriptCommandHandler::RunCommandText(const std::u16string& script, const std::u16string& fileName,
                                            std::u16string* result, bool asStep)
{
    JSInterp* host = JSInterp::GetInstance();
    if (!host)
        return false;
    CString text;
    const int outcome = host->RunCommand(script, fileName, &text, asStep);
    if (result)
        *result = outcome == scriptoutcome::kSuccess ? text.Str() : std::u16string();
    return outcome == scriptoutcome::kSuccess;
}
