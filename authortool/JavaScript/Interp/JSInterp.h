// The script host: the one object through which the application runs
// automation scripts. It owns the single engine context (created lazily,
// ended when the last scope closes), keeps the script scopes (each a global
// "Window" object, bound to a drawing document or to none), runs script
// files and script text as commands (one undo step of the active document),
// calls named functions of a scope, answers script-execute requests, and
// collects the errors of a run into one message. Main thread only; runs
// nest re-entrantly.
#pragma once

#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <js/TypeDecls.h>

#include "JsksDoc/JsksDoc.h"
#include "Utility/MasterHandlers.h"
#include "mivrel/String.h"

class CDocumentPage;
class CFrameSelectionList;
class JSObjToolPeer;
class JSScriptPeer;
class TransactionDescriptor;
class CStringArray;
class CUserProps;
class NameValueInfo;
class ValueInfo_ArrayElement;
class CLibraryItem;
class CPicLayer;
class CPicObj;
class CPicPage;
class CPicShape;
class CSketchDoc;
class CSketchView;
struct JSContext;
class JSObject;

// Outcome codes of runs and calls.
namespace scriptoutcome {
constexpr int kSuccess = 0;
constexpr int kFailed = 1;
constexpr int kNoFunction = 2;
constexpr int kNoScope = 3;
}  // namespace scriptoutcome

// What a run may do. A nested run can only narrow what the enclosing run
// allows.
struct ScriptPermissions {
    bool allowCreateDocuments = true;
    bool allowAlerts = true;
    bool allowPopups = true;
};

// A scope that opens and closes through the script host.
class SpiderMonkeyJsksDoc : public JsksDoc {
public:
    using JsksDoc::JsksDoc;
    // An owner that forgot to close the scope must not leave the engine a
    // root in freed memory: the scope closes here when still open.
    ~SpiderMonkeyJsksDoc() override;
    bool OpenJsksDoc() override;
    bool OpenJsksDoc(const CString& path) override;
    void CloseJsksDoc() override;
    bool ScriptIsExecuting() const override;
};

class SpiderMonkeyJsksDocFactory : public JsksDocFactory {
public:
    JsksDoc* GetJsksDoc(CSketchDoc* doc) override { return new SpiderMonkeyJsksDoc(doc); }
};

// The host's script-execute request handler (installed as the master one).
class JSAPIHVExecuteHandler : public kestoprocore::hvexecute::HVExecuteHandler {
public:
    std::u16string HandleHVExecute(const std::u16string& script, JsksDoc* scope) override;
};

// The host's runs for the commands of the model and the views.
class JSScriptCommandHandler : public kestoprocore::scriptcommands::ScriptCommandHandler {
public:
    bool CanRunScripts() override { return true; }
    bool RunCommandFile(const std::u16string& file, std::u16string* result, bool asStep) override;
    bool RunCommandText(const std::u16string& script, const std::u16string& fileName, std::u16string* result,
                        bool asStep) override;
    bool CallScopeFunction(JsksDoc* scope, const std::u16string& name) override;
};

// The host's handler of the script events the stage views fire.
class JSScriptEventHandler : public kestoprocore::scriptevents::ScriptEventHandler {
public:
    void FireViewEvent(CSketchView* view, const char16_t* event) override;
};

namespace JSUtility {
// The box with OK, Cancel and a check box, titled with the application's
// name: 1 for OK (with `checked` from the box), 2 for Cancel. In quiet mode,
// unless `showAlways`, the text goes to the Output panel and the answer is 0.
int DisplayMessageBoxWithCheckbox(const CString& text, int buttons, bool& checked, bool showAlways);
// The indices (from the top of the page, 0 the top layer) of the layers the
// frame selection selects as wholes, with the current layer's among them
// once, in the list's order: the current layer's comes before the first
// larger index, else last. Empty without a page or a selection.
void GetSelectedLayersArray(std::vector<int>& indices, CPicPage* page, CPicLayer* currentLayer,
                            CFrameSelectionList* selection);
// The generic prompt: the message as its prompt, `text` in its field; the
// entered text for OK, else the empty text. The main window installs the
// dialog (null: none, the answer is empty). In quiet mode the message goes
// to the Output panel and the answer is empty.
using PromptRunner = std::function<CString(const CString& message, const CString& text)>;
void InstallPromptRunner(PromptRunner runner);
CString DisplayPrompt(const CString& message, const CString& text);
}  // namespace JSUtility

class JSInterp {
public:
    enum ScriptMode { kScriptModeDefault = 0 };

    // The host: created once during start-up (after the scope factory is
    // installed), destroyed during shutdown.
    static void CreateInstance();
    static void DestroyInstance();
    static JSInterp* GetInstance() { return s_instance; }

    // The engine context, started when there is none; null when it cannot
    // start.
    static JSContext* GetJSContext();
    static bool ScriptIsExecuting();
    // True while an engine context lives.
    static bool EngineIsRunning();
    // How many engine contexts were made in this process (each close of the
    // last scope ends one).
    static int EngineGeneration();

    // Scopes.
    static bool Open(JsksDoc* scope, CString* errors);
    static bool Close(JsksDoc* scope);
    static bool CompileScripts(JsksDoc* scope, CString* errors);
    static bool CompileAdditionalScript(JsksDoc* scope, const CString& path, CString* errors);
    // The scope of a window object (null when it is none, or closed).
    static JsksDoc* ScopeOfWindow(JSObject* window);

    // Runs script text in the scope's window; the outcome code. `result`
    // receives the value as text, or the error message when it failed.
    static int ExecuteScript(JsksDoc* scope, std::u16string_view script, const CString& fileName, int firstLine,
                             const CString& runName, CString* result, ScriptPermissions permissions = {});
    // Calls a function of the scope's window with string arguments (at most
    // 11); its value as text in `result`. Shows nothing.
    static int CallFunction(JsksDoc* scope, const CString& fileName, const CString& name,
                            const std::vector<CString>& args, CString* result, ScriptPermissions permissions = {});
    // Calls with engine values: 0 success, 1 failure, 3 no open scope.
    static int CallFunction(JsksDoc* scope, const CString& name, int argc, JS::Value* argv,
                            ScriptPermissions permissions = {});
    static int CallFunction2(JsksDoc* scope, const CString& name, int argc, JS::Value* argv, CString* result,
                             ScriptPermissions permissions = {});
    // Looks the name up first (2 when it is no function); `value` receives
    // the function's value.
    static int CallFunctionCommon(JsksDoc* scope, const CString& name, int argc, JS::Value* argv, JS::Value& value,
                                  ScriptPermissions permissions = {});

    // Runs script text as a command of the active document (one undo step
    // with `oneUndoStep`); `path` names it. The outcome code.
    int RunCommand(const std::u16string& script, const std::u16string& path, CString* result, bool oneUndoStep);
    // Runs script text in the scope of `doc` as one undoable step ("Run
    // Command"; an open document-level step is ended as "Modify Document"
    // around it and begun again after). With `takeBackOnFailure` a run that
    // fails is taken back whole. The outcome code.
    int RunAsOneStep(CSketchDoc* doc, std::u16string_view script, const CString& fileName, CString* result,
                     ScriptPermissions permissions, bool takeBackOnFailure);
    // Reads a script file and runs it as a command; kFailed (after a
    // message) when it cannot be read.
    int RunCommand(const CString& file, CString* result, bool oneUndoStep);
    // Runs a History step's script on a page (Edit > Repeat, History steps
    // pasted on the stage; the caller holds the step's transaction): in the
    // scope of the page's document, which the script works on meanwhile. A
    // failure is shown. True when it ran without an error.
    static bool RunStepScript(const TransactionDescriptor& step, CDocumentPage* page);
    // Reads a script file into text; false after showing a message.
    static bool ReadScriptFile(const CString& path, CString& text);
    // Decodes script file bytes: the byte-order mark skipped, UTF-8 (up to
    // the first zero byte with `stopAtZero`), or one character a byte when
    // the bytes are no valid UTF-8.
    static CString DecodeScriptBytes(const std::string& bytes, bool stopAtZero);
    // The file URI of the innermost script under way ("" when none).
    CString GetLastJsksURI() const;

    // Script events: the 18 event names and their listeners.
    static constexpr int kEventTypeCount = 18;
    enum EventType {
        kDocumentNew = 0, kDocumentOpened, kDocumentClosed, kDocumentSaved, kMouseMove, kDocumentChanged,
        kTimelineChanged, kLayerChanged, kFrameChanged, kLibraryChanged, kSelectionChanged,
        kDocumentContentChanged, kPrePublish, kPostPublish, kDocumentUndo, kDocumentRedo, kThemeChanged, kDpiChanged,
    };
    static bool GetEventTypeForString(const std::u16string& name, int& type);
    // The listener's id, 0 for a type outside the table.
    static unsigned AddJSEventListener(int type, const JS::Value& function);
    static bool RemoveJSEventListener(int type, unsigned id);
    // Calls the type's listeners (with `argument` as their one argument
    // when given); documentChanged brings timelineChanged, layerChanged,
    // frameChanged and selectionChanged after it.
    static int RunJSEventListener(int type, const CString* argument = nullptr);
    // How many listeners the type has (removed ones aside).
    static int CountJSEventListeners(int type);
    // The view of `doc` became active: documentChanged when it is another
    // document than the active one.
    void DocumentActivated(CSketchDoc* doc);
    // A drawing's stage view became the active view (null: no view is
    // active any more, the active document stays): its document becomes
    // the active one, and documentChanged fires when it is another view
    // than the active one. The forced view ends.
    void SketchViewActivated(CSketchView* view);
    // The stage view goes: it is no longer the active or the forced view.
    void SketchViewGone(CSketchView* view);
    // A view's active frame changed (playback, stepping, the timeline):
    // frameChanged, unless an edit under way reports it when it ends.
    void ActiveFrameChanged(CSketchView* view);
    // The interface's theme changed: themeChanged.
    static void ThemeChanged();
    // The application is idle again after a publish: postPublish.
    static void FirePostSWFPublish();
    // The active stage view: the forced one first, else the one last
    // activated; null for none.
    CSketchView* GetActiveSketchView() const { return m_forcedView ? m_forcedView : m_activeView; }
    CSketchView* GetForcedSketchView() const { return m_forcedView; }

    // While one lives, a script class's operation on the stage view of one
    // document works there though another document's tab is in front: the
    // view counts as the active stage view (null: the active one), and the
    // application's commands go to its document view. When it ends, the
    // document view in front before gets them back, unless `keep` is set.
    // Forcing the view of the document in front changes nothing.
    class stForceActiveSketchView {
    public:
        explicit stForceActiveSketchView(CSketchView* view = nullptr, bool keep = false);
        ~stForceActiveSketchView();
        stForceActiveSketchView(const stForceActiveSketchView&) = delete;
        stForceActiveSketchView& operator=(const stForceActiveSketchView&) = delete;

    private:
        void* m_previous = nullptr;
        bool m_keep = false;
    };
    // How the application hands its commands to a forced view's document
    // view and back (it installs this; without it no view is forced).
    // Document views are opaque here.
    struct ViewActivation {
        // The document view in front; null for none.
        std::function<void*()> frontView;
        // The drawing a document view shows; null for other kinds.
        std::function<CSketchDoc*(void* view)> drawingOf;
        // The commands go from the document view `from` to the one that
        // holds the stage view.
        std::function<void(void* from, CSketchView* stage)> force;
        // They go back to `to` (from the forced stage view's document view,
        // or from whichever has them when `stage` is null).
        std::function<void(CSketchView* stage, void* to)> restore;
    };
    static void SetViewActivation(ViewActivation activation);

    // Model objects as script objects, in the scope of their document: made
    // on the first conversion (null without the document's scope, for a
    // kind scripts do not see, or when the engine fails), the same object
    // afterwards. The model object keeps the link; when it goes, or the
    // engine ends, the script object is dead. Frames use a link of their
    // own; a symbol's page is one object as a timeline and another as a
    // library item. A null library item gives an object that is dead.
    static JSObject* PicObjToJSObject(CPicObj* obj, CSketchDoc* doc);
    static JSObject* PicShapeObjToJSObject(CPicShape* shape, CSketchDoc* doc);
    static JSObject* DocumentPageToJSObject(CDocumentPage* page, CSketchDoc* doc);
    static JSObject* LibItemToJSObject(CLibraryItem* item, CSketchDoc* doc);
    // Back: the model object behind a script object of the accepted classes
    // (elements, layers and frames; timelines; library items), null for
    // another class or a dead object. They report nothing: the caller
    // reports the invalid object (JSUtility::ReportInvalidObject).
    static CPicObj* JSObjectToPicObj(JSObject* obj);
    static CDocumentPage* JSObjectToDocumentPage(JSObject* obj);
    static CLibraryItem* JSObjectToLibItem(JSObject* obj);

    // Peers (the points and paths of the drawing layer, the edges, contours,
    // half-edges and vertices of a shape, text runs and text attributes) as
    // objects of their class, in the scope of their document. The object
    // owns its peer (the class's finaliser deletes it: FinalizeOwnedPeer)
    // and the link does not keep the object alive: it lives while scripts
    // reach it, and the peer gives the same object all that time. Null
    // without the document's scope (an object already linked is given even
    // then). Back: the peer behind an object of that class; null for another
    // class or a dead object (its peer was deleted first).
    static JSObject* PeerToJSObject(JSScriptPeer* peer, const char* className, CSketchDoc* doc);
    static JSScriptPeer* JSObjectToPeer(JSObject* obj, const char* className);
    static JSObject* PointToJSObject(JSScriptPeer* peer, CSketchDoc* doc) { return PeerToJSObject(peer, "Point", doc); }
    static JSObject* PathToJSObject(JSScriptPeer* peer, CSketchDoc* doc) { return PeerToJSObject(peer, "Path", doc); }
    static JSObject* EdgeToJSObject(JSScriptPeer* peer, CSketchDoc* doc) { return PeerToJSObject(peer, "Edge", doc); }
    static JSObject* ContourToJSObject(JSScriptPeer* peer, CSketchDoc* doc)
    {
        return PeerToJSObject(peer, "Contour", doc);
    }
    static JSObject* HalfEdgeToJSObject(JSScriptPeer* peer, CSketchDoc* doc)
    {
        return PeerToJSObject(peer, "HalfEdge", doc);
    }
    static JSObject* VertexToJSObject(JSScriptPeer* peer, CSketchDoc* doc) { return PeerToJSObject(peer, "Vertex", doc); }
    static JSObject* TextRunToJSObject(JSScriptPeer* peer, CSketchDoc* doc)
    {
        return PeerToJSObject(peer, "TextRun", doc);
    }
    static JSObject* TextAttrsToJSObject(JSScriptPeer* peer, CSketchDoc* doc)
    {
        return PeerToJSObject(peer, "TextAttrs", doc);
    }
    static JSScriptPeer* JSObjectToPoint(JSObject* obj) { return JSObjectToPeer(obj, "Point"); }
    static JSScriptPeer* JSObjectToPath(JSObject* obj) { return JSObjectToPeer(obj, "Path"); }
    static JSScriptPeer* JSObjectToEdge(JSObject* obj) { return JSObjectToPeer(obj, "Edge"); }
    static JSScriptPeer* JSObjectToContour(JSObject* obj) { return JSObjectToPeer(obj, "Contour"); }
    static JSScriptPeer* JSObjectToHalfEdge(JSObject* obj) { return JSObjectToPeer(obj, "HalfEdge"); }
    static JSScriptPeer* JSObjectToVertex(JSObject* obj) { return JSObjectToPeer(obj, "Vertex"); }
    static JSScriptPeer* JSObjectToTextRun(JSObject* obj) { return JSObjectToPeer(obj, "TextRun"); }
    static JSScriptPeer* JSObjectToTextAttrs(JSObject* obj) { return JSObjectToPeer(obj, "TextAttrs"); }
    // The finaliser of a peer's class: deletes the peer its object owns.
    static void FinalizeOwnedPeer(JS::GCContext* gcx, JSObject* obj);
    // A tool's "ToolObj" object, in the tool's own scope. The tool entry
    // owns the peer; its link keeps the object alive while the peer lives
    // (a tool read twice is the same object, with what a script set on it)
    // and leaves it dead when the peer goes. Null without an open scope.
    static JSObject* ToolToJSObject(JSObjToolPeer* peer, JsksDoc* scope);
    static JSObjToolPeer* JSObjectToTool(JSObject* obj);

    // Component parameters as "Parameter" objects, one new object for each
    // request. A parameter (or one element of an array parameter) keeps one
    // link that all its objects share, so they all reach the same value;
    // when the parameter goes, they are dead. The objects belong to the
    // window of `parent`. Back: the parameter of an object made for a whole
    // parameter, the element of one made for an element; null otherwise.
    static NameValueInfo* JSObjectToNameValueInfo(JSObject* obj);
    static ValueInfo_ArrayElement* JSObjectToValueInfo_ArrayElement(JSObject* obj);
    // The names of the instance's parameters and an object for each, at the
    // same positions; each parameter's owner becomes `props`. False when an
    // object could not be made (its value is undefined, the others are
    // filled).
    static bool BuildCUserPropsItemsList(CUserProps& props, JSContext* cx, JS::HandleObject parent,
                                         CStringArray& names, JS::MutableHandleValueVector values);
    // The same over the elements of an array parameter: an element's name
    // and an object for the element. False for no parameter; true for one
    // without elements.
    static bool BuildValueInfo_ArrayElementList(NameValueInfo* parameter, JSContext* cx, JS::HandleObject parent,
                                                CStringArray& names, JS::MutableHandleValueVector values);

    // Engine strings for the script classes, in the host's context (null
    // without one, or when the engine cannot make the string): a copy of
    // zero-ended UTF-16 text; bytes taken as UTF-16 code units, two bytes a
    // unit in memory order (an odd last byte is the low byte of a unit of
    // its own).
    static JSString* JSNewStringCopy(const char16_t* text);
    static JSString* JSNewBytesCopy(const unsigned char* bytes, size_t count);
    // The characters of an engine string (empty for none). The forms with
    // a document or scope and a number take them for their callers' sake
    // and use neither.
    static void JSGetStringBytes(JSString* str, CString& out);
    static void JSGetStringBytes(JSString* str, CString& out, int, int) { JSGetStringBytes(str, out); }
    static void JSGetStringBytes(JSString* str, CString& out, JsksDoc*, short) { JSGetStringBytes(str, out); }
    static void JSGetStringBytes(JSString* str, CString& out, CSketchDoc*, short) { JSGetStringBytes(str, out); }
    // Evaluates script text with `object` as its scope (a window, or an
    // object whose properties the script sees as names); `fileName` (null:
    // none) and `firstLine` name it in errors. The engine's success flag;
    // a failure leaves its exception pending for the caller. The value is
    // the caller's to use in its own realm.
    static bool EvaluateScript(JSContext* cx, JS::HandleObject object, const char16_t* text, size_t length,
                               const char16_t* fileName, unsigned firstLine, JS::MutableHandleValue value);
    // Calls the function property `name` of `object` with the values; as
    // above.
    static bool CallFunctionName(JSContext* cx, JS::HandleObject object, const char16_t* name, unsigned argc,
                                 const JS::Value* argv, JS::MutableHandleValue value);

    // Errors and warnings of a run, for the script classes.
    static void ReportError(JSContext* cx, const CString& text);
    static bool ReportWarning(JSContext* cx, const CString& text);
    // Builds the message of a failed run and clears the error state.
    static void GetErrorString(JsksDoc* scope, const CString& fileName, const CString& runName, CString* message);
    // The error text collected so far in this run.
    static CString GetCollectedErrors();

    // Quiet mode: no runaway question, alerts to the Output panel.
    bool GetQuietMode() const { return m_quietMode; }
    void SetQuietMode(bool on);
    // While set, no run asks whether a long-running script should go on
    // (the application object's showIdleMessage).
    static bool IsRunawayPromptSuppressed();
    static void SetRunawayPromptSuppressed(bool suppressed);
    // Milliseconds a run may go on before the user is asked.
    uint32_t GetRunawayTimeLimit() const { return m_runawayLimit; }
    void SetRunawayTimeLimit(uint32_t ms) { m_runawayLimit = ms; }
    // Milliseconds after which a quiet run is stopped without a question:
    // the value set here, else the preference "Settings"/"Quiet Script Time
    // Limit" in seconds (read at every look, so a change counts at once;
    // missing, zero or negative gives 300 seconds).
    uint32_t GetQuietHardLimit() const;
    void SetQuietHardLimit(std::optional<uint32_t> ms) { m_quietHardLimit = ms; }

    // The document of the stage view last activated, or null.
    CSketchDoc* GetActiveDocument() const { return m_activeDoc; }
    void SetActiveDocument(CSketchDoc* doc) { m_activeDoc = doc; }
    // The scope of a drawing document, made and opened on first request;
    // the host keeps it until the document goes (ReleaseDocumentScope).
    JsksDoc* GetDocumentScope(CSketchDoc* doc);
    void ReleaseDocumentScope(CSketchDoc* doc);
    JsksDoc* GetCurrentScope() const { return m_currentScope; }
    void SetCurrentScope(JsksDoc* scope) { m_currentScope = scope; }
    JsksDoc* GetFirstScope() const { return m_firstScope.get(); }

    // The clock of the runaway check (milliseconds; the system's steady
    // clock by default) and how often the watchdog asks the engine to look
    // at it. For tests.
    using TickSource = std::function<uint32_t()>;
    static void SetTickSource(TickSource source);
    static uint32_t GetTickCount();
    static void SetWatchdogPeriod(int milliseconds);
    // Restarts the runaway clock of the current run (listeners do).
    static void RestartRunawayClock();
    // While one lives, the runaway clock of the current run stands still:
    // the time a script waits for the user in a modal window it opened
    // (an alert, a question, a dialog) is not time it runs.
    class RunawayClockPause {
    public:
        RunawayClockPause();
        ~RunawayClockPause();
        RunawayClockPause(const RunawayClockPause&) = delete;
        RunawayClockPause& operator=(const RunawayClockPause&) = delete;

    private:
        uint32_t m_ran;
    };

    // What the window does while a run goes on: called on the main thread
    // each time the watchdog interrupts the run (the windows paint what
    // changed) and, with `afterQuestion` true, once the "keep running?"
    // question has closed (every window paints again over its picture).
    using RunRefresh = std::function<void(bool afterQuestion)>;
    static void SetRunRefresh(RunRefresh refresh);
    static const RunRefresh& GetRunRefresh();

    // Where the runs' messages go besides the message boxes (the command
    // line's standard error); empty: nowhere.
    using MessageEcho = std::function<void(const std::u16string&)>;
    static void SetMessageEcho(MessageEcho echo);
    // The regular-expression search of find and replace: the expression
    // made from `source` and `flags` (never script text) searched in
    // `text` from `start`, as a run of its own so that the runaway check
    // watches it (JSUtility::DoRegExp gives the answers). `stopped` tells
    // that the search was stopped (by the user or the time limit) and found
    // nothing for that reason, `emptyAt` the index of an empty match that
    // made the answer -1 (else -1). -2 without a host or an engine. A search
    // of its own (no script runs) is stopped without a question once it has
    // run for the pattern search limit: an expression that backtracks
    // without end must not hold the program for the runaway question's
    // time, once for every text searched.
    static int SearchRegExp(const CString& text, const CString& source, const CString& flags, int start,
                            unsigned long& matchLength, bool& stopped, int& emptyAt);
    // The pattern search limit in milliseconds (1000 by default).
    static constexpr uint32_t kPatternSearchLimitMs = 1000;
    static void SetPatternSearchLimit(uint32_t ms);
    static uint32_t GetPatternSearchLimit();

    // Whether the last outermost run failed.
    static bool LastRunFailed();
    static void ClearLastRunFailed();

private:
    JSInterp();
    ~JSInterp();
    void OpenFirstJSDoc();
    // The model messages the derived events come from (JSEventWatch.cpp).
    class EventWatch;
    void StartEventWatch();
    void StopEventWatch();

    static JSInterp* s_instance;

    std::unique_ptr<JsksDoc> m_firstScope;
    std::vector<CString> m_uriStack;
    JsksDoc* m_currentScope = nullptr;
    CSketchDoc* m_activeDoc = nullptr;
    CSketchView* m_activeView = nullptr;
    CSketchView* m_forcedView = nullptr;
    EventWatch* m_eventWatch = nullptr;
    std::map<CSketchDoc*, std::unique_ptr<JsksDoc>> m_documentScopes;
    bool m_quietMode = false;
    bool m_debuggerInstalled = false;
    uint32_t m_runawayLimit = 15000;
    std::optional<uint32_t> m_quietHardLimit;
    JSAPIHVExecuteHandler m_hvExecute;
    JSScriptCommandHandler m_scriptCommands;
    JSScriptEventHandler m_scriptEvents;
    kestoprocore::scriptevents::ScriptEventHandler* m_previousScriptEvents = nullptr;
    kestoprocore::scriptcommands::ScriptCommandHandler* m_previousScriptCommands = nullptr;
    std::function<bool(const TransactionDescriptor&, CDocumentPage*)> m_previousStepRunner;
};

// The documents that scripts name by a word, and the documents a run leaves
// to be closed when it ends.
//
// The document a script argument names: the host's active document when the
// value, as text, is "document" in any letter case (it may be none); none for
// any other value. `exact` tells whether it was spelled exactly "document".
CSketchDoc* dl_ArgumentToDocument(JSContext* cx, JS::HandleValue value, bool& exact);
// The documents to close when the outermost run ends, in order.
extern std::list<CSketchDoc*> dl_docsToRelease;
// Closes each document of the list, first to last, and empties it.
void dl_ReleaseAllDocuments();
