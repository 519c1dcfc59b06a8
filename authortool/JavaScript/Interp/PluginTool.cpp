/*
 * Runs a drawing tool whose behaviour lives in a script: each mouse, key, cursor, undo or settings
 * event becomes a call of a named script function. CallText makes the calls without arguments and
 * can hand back the result as text, CallValue makes those with one argument, and both turn C++
 * exceptions into an outcome code. An outcome other than success goes to Failed, which marks the
 * entry point, and several handlers then stop calling it. A drag is carried by a DragGesturePlugin
 * that the tool owns from DragStarted until the drag is finished or aborted. While any script call
 * is running, callDepth is above 0 and undo messages are not passed to the script.
 */
#include "JavaScript/Interp/PluginTool.h"

#include <jsapi.h>

#include "Cursor/KsCursor.h"
#include "SketchView/SketchView.h"
#include "DrawingTools/FreeXformTool.h"
#include "SketchView/SNAP.h"
#include "JavaScript/Utility/JSUtilities.h"
#include "Renderer/Draw.h"
#include "Utility/Localizer.h"
#include "Utility/TraceHost.h"

// Indexed by the incoming key code, sixteen to a row; its size has to match the bound tested in
// MapToolKeyCode.
const std::array<uint8_t, 128> kMacToWinKeyCode = {
    65,  83,  68,  70,  72,  71,  90,  88,  67,  86,  0,   66,  81,  87,  69,  82,   // 0-15
    89,  84,  49,  50,  51,  52,  54,  53,  187, 57,  55,  189, 56,  48,  221, 79,   // 16-31
    85,  219, 73,  80,  13,  76,  74,  222, 75,  186, 220, 188, 191, 78,  77,  190,  // 32-47
    9,   32,  192, 8,   13,  27,  17,  17,  16,  20,  18,  17,  16,  0,   17,  0,    // 48-63
    0,   110, 0,   106, 0,   107, 0,   144, 0,   0,   0,   111, 13,  0,   109, 0,    // 64-79
    0,   0,   96,  97,  98,  99,  100, 101, 102, 103, 0,   104, 105, 0,   0,   0,    // 80-95
    116, 117, 118, 114, 119, 120, 0,   122, 0,   124, 0,   125, 0,   121, 0,   123,  // 96-111
    0,   126, 45,  36,  33,  46,  115, 35,  113, 34,  112, 37,  39,  40,  38,  0,    // 112-127
};

// Codes outside the table come back unchanged: 200 gives 200 and -1 gives -1.
int MapToolKeyCode(int code)
{
    return code >= 0 && code < 128 ? kMacToWinKeyCode[static_cast<size_t>(code)] : code;
}

// The order has to follow the EntryPoint values, because SetStandardEntryPoints copies the names
// by index and the calls look them up the same way.
const char16_t* const CPluginTool::kEntryPointNames[kEntryPointCount] = {
    u"configureTool", u"activate", u"deactivate", u"mouseDown",  u"mouseMove",
    u"mouseUp",       u"mouseDoubleClick", u"setCursor", u"keyDown", u"keyUp",
    u"notifySettingsChanged", u"notifyDocChanged", u"undo", u"redo",
};

namespace {

constexpr unsigned kNoEditCursor = 32641;
constexpr unsigned kPrecisePathCursor = 1100;

// Busy cursor suppression for a scope, also when a call throws.
class SuppressedBusy
{
public:
    SuppressedBusy()
    {
        ks::Cursor::SuppressBusy();
        ks::Cursor::m_suppressBusyArrowCursor = true;
    }
    ~SuppressedBusy()
    {
        ks::Cursor::RestoreBusy();
        ks::Cursor::m_suppressBusyArrowCursor = false;
    }
    // A copy would lift the suppression a second time when it is destroyed.
    SuppressedBusy(const SuppressedBusy&) = delete;
    SuppressedBusy& operator=(const SuppressedBusy&) = delete;
};

// Counts the script calls under way. It is a counter and not a flag because a call can lead to
// another one, and the end of the inner call must not make the outer one look finished. The
// destructor also runs when the call throws.
class CallDepth
{
public:
    explicit CallDepth(int& depth) : m_depth(depth) { ++m_depth; }
    ~CallDepth() { --m_depth; }
    CallDepth(const CallDepth&) = delete;
    CallDepth& operator=(const CallDepth&) = delete;

private:
    int& m_depth;
};

// Asks for a redraw only when there was something to clear, unlike CleanUpDrawState, which does
// both whenever it has a view.
void ClearFeedback(CSketchView* view)
{
    if (view && view->HasPersistentData()) {
        view->ClearPersistentData();
        view->InvalidateDocRect(nullptr, false, false);
    }
}

} // namespace

CPluginTool::CPluginTool() = default;

// Takes back every pointer to this tool that the manager and the undo broadcaster may hold, so
// neither can call into it afterwards.
CPluginTool::~CPluginTool()
{
    // The gesture goes first: it refers back to this tool, and its destructor ends the busy state
    // of a drag still under way.
    m_currentGesture.reset();
    if (CToolManager* manager = CToolManager::Get()) {
        if (manager->GetScriptTool() == this)
            manager->SetScriptTool(nullptr);
    }
    CloseJsksDoc();
    m_inspector = ScriptToolInspector();
    m_inspector.SetPIID(-1);
    if (m_listening)
        ksadocmodel::messaging::GetUndoRedoMessageBroadcaster().RemoveListener(*this);
}

bool CPluginTool::OpenJsksDocument(const CString& path) { return OpenJsksDoc(path); }

// Gives every entry point its standard name without checking that the script defines such a
// function; that shows only when the function is called.
void CPluginTool::SetStandardEntryPoints(const CString& path)
{
    for (int i = 0; i < kEntryPointCount; ++i)
        entryPointNames[static_cast<size_t>(i)] = kEntryPointNames[i];
    scriptPath = path;
}

void CPluginTool::SetSnapPoint(const SPOINT& point, bool isClose)
{
    snapPointSet = true;
    snapIsClose = isClose;
    snapPoint = point;
}

// The outputs are filled even when no point is set, so the caller must test the result. After
// DragStarted they are (0, 0) and false until SetSnapPoint is called.
bool CPluginTool::GetSnapPoint(SPOINT* point, bool* isClose) const
{
    if (point)
        *point = snapPoint;
    if (isClose)
        *isClose = snapIsClose;
    return snapPointSet;
}

void CPluginTool::TraceOutput(const char* messageKey, const CString& name)
{
    CString text(LoadLocalizedText(messageKey));
    text.Replace(u"@0", name.GetString());
    kestoprocore::trace::TraceHost::Get().AppendLine(text.Str(), true);
}

// Marks the entry point for every outcome passed in, a missing function included. Only the trace
// line leaves that case out, since a script need not define every function.
void CPluginTool::Failed(EntryPoint entry, CSketchView* view, int outcome, bool clearFeedback, bool trace)
{
    entryPointFailed[static_cast<size_t>(entry)] = true;
    if (clearFeedback)
        ClearFeedback(view);
    if (trace && outcome != scriptoutcome::kNoFunction)
        TraceOutput("$$$/IDS_PLUGINTOOL_SCRIPT_ERR=Plugin tool script error in method @0",
                    entryPointNames[static_cast<size_t>(entry)]);
}

// Calls the entry point without arguments. An entry point without a name returns before the script
// engine is touched.
int CPluginTool::CallText(EntryPoint entry, CSketchView*, CString* result)
{
    const CString& name = entryPointNames[static_cast<size_t>(entry)];
    if (name.IsEmpty())
        return scriptoutcome::kNoFunction;
    CString text;
    int outcome = scriptoutcome::kNoScope;
    {
        // The inner block ends the count as soon as the call returns.
        CallDepth depth(callDepth);
        try {
            // Mouse-up and configureTool are called with an empty path; the others carry the path
            // of the script.
            const bool withPath = entry != kMouseUp && entry != kConfigureTool;
            outcome = JSInterp::CallFunction(this, withPath ? scriptPath : CString(), name, {}, &text);
        } catch (...) {
            outcome = scriptoutcome::kFailed;
        }
    }
    // On any outcome but success the text is emptied, so a caller cannot pick up what an earlier
    // call left there.
    if (result)
        *result = outcome == scriptoutcome::kSuccess ? text : CString();
    return outcome;
}

// Calls the entry point with one argument and drops what the script returns. The caller must
// already be in the realm the argument belongs to, as CallWithPoint and NotifyDocChanged are.
int CPluginTool::CallValue(EntryPoint entry, CSketchView*, JS::HandleValue argument)
{
    const CString& name = entryPointNames[static_cast<size_t>(entry)];
    if (name.IsEmpty())
        return scriptoutcome::kNoFunction;
    CallDepth depth(callDepth);
    JSContext* cx = JSInterp::GetJSContext();
    if (!cx)
        return scriptoutcome::kNoScope;
    // Rooted because the script can set off a garbage collection during the call.
    JS::RootedValue arg(cx, argument);
    JS::RootedValue value(cx);
    try {
        return JSInterp::CallFunctionCommon(this, name, 1, arg.address(), *value.address());
    } catch (...) {
        return scriptoutcome::kFailed;
    }
}

// A null view counts as having no destination, and so does a destination within a motion tween.
bool CPluginTool::HasDrawableDestination(CSketchView* view)
{
    return view && view->DestShape(false, false) && !view->DestBelongsToMotionTweenSpan(true);
}

// ----------------------------------------------------------------- mouse

// Calls the entry point with the point as a script object; a failure is
// handled as the entry point's.
bool CPluginTool::CallWithPoint(EntryPoint entry, CSketchView* view, SPOINT point)
{
    JSContext* cx = JSInterp::GetJSContext();
    if (!cx || !GetJavaScriptRoot()) {
        Failed(entry, view, scriptoutcome::kNoScope);
        return false;
    }
    JS::RootedObject window(cx, GetJavaScriptRoot());
    // The realm is entered before the point object is made, so that the object belongs to the same
    // global as the script.
    JSAutoRealm realm(cx, window);
    JS::RootedObject pointObj(cx);
    if (!JSUtility::SPOINTToJSObj(cx, point, &pointObj)) {
        // An exception left pending would turn up in the next, unrelated engine call. The entry
        // point is not marked here, because its function was never called.
        JS_ClearPendingException(cx);
        return false;
    }
    JS::RootedValue arg(cx, JS::ObjectValue(*pointObj));
    const int outcome = CallValue(entry, view, arg);
    if (outcome != scriptoutcome::kSuccess) {
        Failed(entry, view, outcome);
        return false;
    }
    return true;
}

// Does not look at the failure mark, so a mouseDown that failed once is tried again at the next
// press.
bool CPluginTool::CallMouseDownJS(CSketchView* view, SPOINT point)
{
    return view && CallWithPoint(kMouseDown, view, point);
}

bool CPluginTool::CallMouseMoveJS(CSketchView* view, SPOINT point)
{
    if (!view)
        return false;
    // After a failure the moves only remove what the script had drawn, and ask for a redraw even
    // when nothing was there.
    if (entryPointFailed[kMouseMove]) {
        ClearFeedback(view);
        view->InvalidateDocRect(nullptr, false, false);
        return false;
    }
    return CallWithPoint(kMouseMove, view, point);
}

bool CPluginTool::CallMouseUpJS(CSketchView* view)
{
    // The end of a drag still has to remove the drawn feedback when the script can no longer do so
    // itself.
    if (entryPointFailed[kMouseUp]) {
        CleanUpDrawState(view);
        return false;
    }
    const int outcome = CallText(kMouseUp, view);
    if (outcome != scriptoutcome::kSuccess) {
        Failed(kMouseUp, view, outcome, view != nullptr);
        return false;
    }
    return true;
}

void CPluginTool::CallSetCursorJS(CSketchView* view)
{
    if (!view)
        return;
    // The fallback is used from the event after a failure on: the call that fails sets no cursor
    // itself.
    if (entryPointFailed[kSetCursor] || entryPointNames[kSetCursor].IsEmpty()) {
        ks::Cursor::SetCursor(kPrecisePathCursor);
        return;
    }
    const int outcome = CallText(kSetCursor, view);
    if (outcome != scriptoutcome::kSuccess)
        Failed(kSetCursor, view, outcome);
}

void CPluginTool::CleanUpDrawState(CSketchView* view)
{
    if (view) {
        view->ClearPersistentData();
        view->InvalidateDocRect(nullptr, false, false);
    }
}

// ----------------------------------------------------------------- notifications

void CPluginTool::NotifySettingsChanged()
{
    // One failure silences this notification; no later settings change is passed to the script.
    if (entryPointFailed[kNotifySettingsChanged])
        return;
    CSketchView* view = GetActiveSketchView();
    const int outcome = CallText(kNotifySettingsChanged, view);
    if (outcome != scriptoutcome::kSuccess)
        Failed(kNotifySettingsChanged, view, outcome);
}

void CPluginTool::NotifyDocChanged(const CString& text)
{
    CSketchView* view = GetActiveSketchView();
    if (!view || !view->GetDocument())
        return;
    JSContext* cx = JSInterp::GetJSContext();
    if (!cx || !GetJavaScriptRoot())
        return;
    JS::RootedObject window(cx, GetJavaScriptRoot());
    JSAutoRealm realm(cx, window);
    JSString* str = JSUtility::NewString(cx, text);
    if (!str)
        return;
    JS::RootedValue arg(cx, JS::StringValue(str));
    // The failure mark is set but not tested here, so each message tries the script again. For
    // that reason a failure is not traced, or a faulty script could fill the panel with the same
    // line.
    const int outcome = CallValue(kNotifyDocChanged, view, arg);
    if (outcome != scriptoutcome::kSuccess)
        Failed(kNotifyDocChanged, view, outcome, true, false);
}

void CPluginTool::ListenToMessage(const ksadocmodel::messaging::UndoRedoMessage& message)
{
    // An edit made by the script's own running call also sends this message. It is dropped then,
    // not queued, so the script is not called back from inside itself.
    if (callDepth == 0)
        NotifyDocChanged(message.action);
}

// ----------------------------------------------------------------- activation

void CPluginTool::Activate(signed char activate, signed char a, signed char b, int toolIndex)
{
    const bool on = activate != 0;
    // Asking for the state the tool is already in does nothing, so activate and deactivate reach
    // the script in turn.
    if (on == activeState)
        return;
    SuppressedBusy busy;
    try {
        TOOL::Activate(activate, a, b, toolIndex);
        // Set only after the base class has succeeded: if that throws, the old state remains and a
        // later call can try again.
        activeState = on;
        CToolManager* manager = CToolManager::Get();
        // A button still recorded as down from before the switch must not look like a drag of the
        // new state.
        if (manager && manager->IsLButtonDown())
            manager->SetLButtonUp();
        CSketchView* view = GetActiveSketchView();
        auto& undoRedo = ksadocmodel::messaging::GetUndoRedoMessageBroadcaster();
        if (on) {
            if (view && showTransformHandles)
                view->SetMode(10);
            // The flag keeps adding and removing in pairs, so the tool is registered with the
            // broadcaster at most once.
            if (!m_listening) {
                undoRedo.AddListener(*this);
                m_listening = true;
            }
        } else {
            if (view) {
                ClearFeedback(view);
                if (showTransformHandles)
                    view->SetMode(0);
            }
            if (m_listening) {
                undoRedo.RemoveListener(*this);
                m_listening = false;
            }
        }
        if (view) {
            const EntryPoint entry = on ? kActivate : kDeactivate;
            // Set before the activate call, so that the manager already names this tool while the
            // script runs.
            if (on && manager)
                manager->SetScriptTool(this);
            // A failed activate does not undo the activation: the tool stays active and listening.
            if (!entryPointFailed[static_cast<size_t>(entry)]) {
                const int outcome = CallText(entry, view);
                if (outcome != scriptoutcome::kSuccess)
                    Failed(entry, view, outcome);
            }
        }
    } catch (...) {
    }
}

// A click without movement: press and release run one after the other with no gesture object
// between them.
void CPluginTool::Tap(CSketchView* view, SPOINT point, signed char, signed char, signed char)
{
    if (!view)
        return;
    CToolManager* manager = CToolManager::Get();
    if (manager)
        manager->SetLButtonDown(point);
    try {
        CallMouseDownJS(view, point);
        // Called even when mouseDown failed, so every press is followed by its release.
        CallMouseUpJS(view);
    } catch (...) {
    }
    // Reached after an exception too, because the handler above swallows it; the button does not
    // stay down.
    if (manager)
        manager->SetLButtonUp();
}

void CPluginTool::DoubleTap(CSketchView* view, SPOINT, signed char, signed char, signed char)
{
    if (!view)
        return;
    // Without a place to draw, the user gets the warning and the script is not called.
    if (!HasDrawableDestination(view)) {
        view->WarnNoDest();
        return;
    }
    SuppressedBusy busy;
    try {
        const int outcome = CallText(kMouseDoubleClick, view);
        if (outcome != scriptoutcome::kSuccess)
            Failed(kMouseDoubleClick, view, outcome);
    } catch (...) {
    }
}

// ----------------------------------------------------------------- drags

void CPluginTool::DragStarted(CSketchView* view, SPOINT start, SPOINT second, signed char shift, signed char control,
                              signed char alt)
{
    // Dropped before a new gesture is made. Otherwise the old one's destructor would run after the
    // new one's constructor and switch off the busy suppression just set.
    m_currentGesture.reset();
    if (!view)
        return;
    if (!HasDrawableDestination(view)) {
        view->WarnNoDest();
        return;
    }
    // A drag can arrive before the tool was activated, and mouseDown must not run ahead of the
    // script's activate.
    if (!activeState)
        Activate(true, true, true, -1);
    auto* manager = CKestoToolManager::GetInstance();
    if (showTransformHandles && manager && manager->FreeXform()) {
        std::unique_ptr<DragGesture> handles =
            manager->FreeXform()->DragCreateHitHandleGesture(view, start, alt != 0, shift != 0, control != 0);
        // A drag that begins on a transform handle belongs to the free transform tool, and the
        // script sees no mouse event from it.
        if (handles) {
            m_currentGesture = std::move(handles);
            return;
        }
    }
    // Reset before the gesture is made, because its constructor calls mouseDown, which may already
    // set a snap point.
    snapPointSet = false;
    snapIsClose = false;
    snapPoint = SPOINT{0, 0};
    try {
        // The script's mouseDown gets `second`; `start` is used only for the handle test above.
        m_currentGesture = std::make_unique<DragGesturePlugin>(this, view, second);
    } catch (...) {
        m_currentGesture.reset();
    }
}

void CPluginTool::DragUpdate(CSketchView* view, SPOINT current, SPOINT previous, SPOINT start, signed char option,
                             signed char shift, signed char command)
{
    if (m_currentGesture && view)
        m_currentGesture->DragUpdate(current, previous, start, option, shift, command);
}

void CPluginTool::DragFinished(CSketchView*, SPOINT last, SPOINT start, signed char option, signed char shift,
                               signed char command)
{
    if (!m_currentGesture)
        return;
    // Moved out first, so that a cursor or draw request arriving while mouseUp runs finds no
    // gesture in progress. The gesture is destroyed when this method returns.
    std::unique_ptr<DragGesture> gesture = std::move(m_currentGesture);
    gesture->DragFinished(last, start, option, shift, command);
}

void CPluginTool::DragAborted(CSketchView*, SPOINT last, SPOINT start, signed char option, signed char shift,
                              signed char command)
{
    if (!m_currentGesture)
        return;
    // Handed over as in DragFinished, so the tool holds no gesture while the abort is handled.
    std::unique_ptr<DragGesture> gesture = std::move(m_currentGesture);
    gesture->DragAborted(last, start, option, shift, command);
}

bool CPluginTool::DragSetCursor(CSketchView* view, SPOINT point, signed char option, signed char shift,
                                signed char command)
{
    // During a drag only setCursor is called from here, as the moves come through DragUpdate.
    // Without a gesture, SetCursor below also reports the move.
    if (m_currentGesture)
        return m_currentGesture->DragSetCursor(point, option, shift, command);
    return SetCursor(view, &point);
}

bool CPluginTool::SetCursor(CSketchView* view, SPOINT*)
{
    if (!view || !HasDrawableDestination(view)) {
        ks::Cursor::SetCursor(kNoEditCursor);
        return true;
    }
    try {
        SPOINT pen{0, 0};
        view->PenPosition(&pen, true);
        // Moves with the button up reach the script from here, at the view's pen position and not
        // at the point passed in. The move comes before setCursor, so the script can choose its
        // cursor by the newest position.
        CallMouseMoveJS(view, pen);
        // Over a transform handle the script's setCursor is not called.
        if (showTransformHandles && view->HitHandles(&pen, true))
            return true;
        CallSetCursorJS(view);
    } catch (...) {
    }
    return true;
}

void CPluginTool::Draw(CDraw* draw)
{
    if (m_currentGesture)
        m_currentGesture->Draw(draw);
}

// ----------------------------------------------------------------- keys

bool CPluginTool::KeyResult(int outcome, const CString& text) const
{
    // Compared exactly: "true" and "1" mean handled, while "True", "2" or an empty text do not.
    return outcome == scriptoutcome::kSuccess && (text == u"true" || text == u"1");
}

bool CPluginTool::KeyDown(CSketchView* view, unsigned short, short code, signed char, signed char, signed char)
{
    const int mapped = MapToolKeyCode(code);
    // Swallows the repeats of a held key, so the script gets one keyDown per press. If a second
    // key goes down meanwhile, it becomes the last one and is reported.
    if (keyIsDown && mapped == lastKeyCode)
        return false;
    keyIsDown = true;
    // Stored before the call, so whatever reads the key state while the script runs finds this
    // key, and before the view test, so repeats are recognised without a view too.
    lastKeyCode = mapped;
    if (!view)
        return false;
    CString text;
    const int outcome = CallText(kKeyDown, view, &text);
    if (outcome != scriptoutcome::kSuccess) {
        Failed(kKeyDown, view, outcome);
        return false;
    }
    return KeyResult(outcome, text);
}

bool CPluginTool::KeyUp(CSketchView* view, unsigned short, short code, signed char, signed char, signed char)
{
    const int mapped = MapToolKeyCode(code);
    keyIsDown = false;
    // Holds the released key for the length of the keyUp call only.
    lastKeyCode = mapped;
    bool handled = false;
    if (view) {
        CString text;
        const int outcome = CallText(kKeyUp, view, &text);
        if (outcome != scriptoutcome::kSuccess)
            Failed(kKeyUp, view, outcome);
        handled = KeyResult(outcome, text);
    }
    // Repeated after the call, since a key press handled while the script ran could have set it
    // again. With the state cleared, the next press of the same key is reported.
    keyIsDown = false;
    lastKeyCode = 0;
    return handled;
}

bool CPluginTool::DragKeyDown(CSketchView* view, unsigned short ch, short code, SPOINT, SPOINT, signed char option,
                              signed char shift, signed char command)
{
    return KeyDown(view, ch, code, option, shift, command);
}

bool CPluginTool::DragKeyUp(CSketchView* view, unsigned short ch, short code, SPOINT, SPOINT, signed char option,
                            signed char shift, signed char command)
{
    return KeyUp(view, ch, code, option, shift, command);
}

// ----------------------------------------------------------------- undo

bool CPluginTool::undo()
{
    try {
        CSketchView* view = GetActiveSketchView();
        const int outcome = CallText(kUndo, view);
        if (outcome != scriptoutcome::kSuccess)
            Failed(kUndo, view, outcome);
    } catch (...) {
    }
    // False whether or not the script's function succeeded.
    return false;
}

bool CPluginTool::redo()
{
    try {
        CSketchView* view = GetActiveSketchView();
        const int outcome = CallText(kRedo, view);
        // Passing false leaves the feedback on screen after a failed redo.
        if (outcome != scriptoutcome::kSuccess)
            Failed(kRedo, view, outcome, false);
    } catch (...) {
    }
    return false;
}

// ----------------------------------------------------------------- the drag gesture

DragGesturePlugin::DragGesturePlugin(CPluginTool* tool, CSketchView* view, SPOINT point) : DragGesture(view, tool)
{
    ks::Cursor::SuppressBusy();
    ks::Cursor::m_suppressBusyArrowCursor = true;
    ks::Cursor::BeginBusy(CString(u"plugin"));
    // Tells EndBusyState that there is something to take back.
    m_busy = true;
    // Nothing may escape from here: the destructor does not run for an object whose constructor
    // throws, and the busy state would remain.
    try {
        if (view) {
            // The button is recorded as down before mouseDown runs, so the script already finds it
            // pressed.
            if (CToolManager* manager = CToolManager::Get())
                manager->SetLButtonDown(point);
            tool->CallMouseDownJS(view, point);
        }
    } catch (...) {
    }
}

DragGesturePlugin::~DragGesturePlugin()
{
    // A gesture dropped without its end leaves no busy state behind.
    EndBusyState();
}

// Finishing, aborting and the destructor all come here, and the flag lets only the first of them
// act. The calls undo those of the constructor, with the same name for the busy state.
void DragGesturePlugin::EndBusyState()
{
    if (!m_busy)
        return;
    m_busy = false;
    ks::Cursor::RestoreBusy();
    ks::Cursor::m_suppressBusyArrowCursor = false;
    ks::Cursor::EndBusy(CString(u"plugin"));
}

void DragGesturePlugin::DragUpdate(SPOINT current, SPOINT, SPOINT, signed char, signed char, signed char)
{
    if (!m_view)
        return;
    // The old feedback is removed before the script draws the new one; the redraw is asked for
    // last, so it shows the state after this move.
    m_view->ClearPersistentData();
    Plugin()->CallMouseMoveJS(m_view, current);
    m_view->InvalidateDocRect(nullptr, false, false);
}

void DragGesturePlugin::DragFinished(SPOINT, SPOINT, signed char, signed char, signed char)
{
    // The busy state is still ended without a view, by the destructor when the tool drops the
    // gesture.
    if (!m_view)
        return;
    {
        SuppressedBusy busy;
        Plugin()->CallMouseUpJS(m_view);
    }
    if (CToolManager* manager = CToolManager::Get())
        manager->SetLButtonUp();
    m_view->InvalidateDocRect(nullptr, false, false);
    m_view->UpdateHandles();
    // Ended last, once the script has run and the view has its new handles.
    EndBusyState();
}

void DragGesturePlugin::DragAborted(SPOINT, SPOINT, signed char, signed char, signed char)
{
    // The script's mouseUp is not called for an aborted drag; only its feedback is removed.
    Plugin()->CleanUpDrawState(m_view);
    if (CToolManager* manager = CToolManager::Get())
        manager->SetLButtonUp();
    EndBusyState();
}

void DragGesturePlugin::Draw(CDraw* draw)
{
    if (!m_view || !draw)
        return;
    m_view->DrawPersistentData(draw);
    SPOINT point{0, 0};
    bool close = false;
    // The snap mark is drawn after the feedback, so it lies on top, and only when snapping is on
    // and the script has set a point in this drag.
    if (SnapOn() && Plugin()->GetSnapPoint(&point, &close)) {
        // Changes the local copy only; the tool's stored point stays as the script gave it, and
        // the next redraw starts from it again.
        TransformPointSymbolToRoot(&point);
        draw->DrawHandle(&point, close ? 1538 : 514, nullptr);
    }
}

bool DragGesturePlugin::DragSetCursor(SPOINT, signed char, signed char, signed char)
{
    Plugin()->CallSetCursorJS(m_view);
    return true;
}
