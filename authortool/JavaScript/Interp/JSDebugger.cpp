#include "JavaScript/Interp/JSDebugger.h"

#include <filesystem>
#include <memory>

#include <js/Array.h>
#include <js/CompilationAndEvaluation.h>
#include <js/Debug.h>
#include <js/Exception.h>
#include <js/JSON.h>
#include <js/SourceText.h>
#include <jsfriendapi.h>
#include <js/CallArgs.h>
#include <js/Conversions.h>
#include <js/PropertyAndElement.h>

#include "JavaScript/Interp/JSEngine_p.h"
#include "JavaScript/Interp/JSInterp.h"
#include "JavaScript/Interp/JSObjDocument.h"
#include "JavaScript/Utility/JSArgs.h"
#include "JavaScript/Utility/JSReportHook.h"
#include "JavaScript/Utility/JSUtilities.h"
#include "Utility/CStringZ.h"
#include "Utility/ConfigurationFolders.h"
#include "Utility/MasterHandlers.h"
#include "Utility/TraceHost.h"
#include "Utility/URI.h"

namespace jsdebugger {

namespace {

namespace fs = std::filesystem;

struct State {
    bool checked = false;
    bool installed = false;
    std::unique_ptr<JS::PersistentRootedObject> infoArray;
    std::u16string debugString;
    int selectedFrame = 0;
    std::u16string objectName;
    bool showThis = false;
    bool inDebugger = false;
    // The debugger's own global (a compartment of its own), made with the
    // first window of an engine.
    std::unique_ptr<JS::PersistentRootedObject> debuggerGlobal;
    // While the dialog is shown: the stack text of the stop, and a step set
    // meanwhile, taken up when the debugger is left (-1: none).
    bool paused = false;
    std::u16string stopText;
    int pendingStep = -1;
    int pendingOffset = 0;
};

// Made once and kept to the end of the process: the engine may end in an
// exit handler, after the statics made later than it went.
State& TheState()
{
    static State* state = new State;
    return *state;
}

fs::path Folder()
{
    return fs::path(SketchUtilities::GetConfigurationPath(true, SketchUtilities::kUserConfig).ToUtf8()) / "JSDebugger";
}

bool Readable(const fs::path& path)
{
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

void Message(const char* key)
{
    CStringZ text;
    text.LoadString(key);
    SketchUtilities::DisplayMessageBox(text.GetString(), 0, false);
}

std::u16string ToText(JSContext* cx, JS::HandleValue value)
{
    JSString* str = JS::ToString(cx, value);
    if (!str) {
        JS_ClearPendingException(cx);
        return u"?unknown?";
    }
    return jsinterp::StringToText(cx, str).Str();
}

// The script run in the debugger's global: it watches every other global,
// formats the frames and keeps the steps. The host answers its calls to
// hostEnter (the debugger is entered; false to halt) and hostInDebugger.
const char kDebuggerScript[] = R"DBG(
var dbg = new Debugger();
// A fault in the debugger's own code leaves the script running as it was.
dbg.uncaughtExceptionHook = function () {
    return undefined;
};
var paused = false;
var stepFrames = [];
var lastThrown = undefined, lastDepth = -1, haveThrown = false;

dbg.addAllGlobalsAsDebuggees();
dbg.onNewGlobalObject = function (g) {
    if (!paused)
        dbg.addDebuggee(g);
};

function isPassedOver(frame) {
    var url = frame.script ? String(frame.script.url || '') : '';
    return /ExtensionDebugger(Pvt)?\.js$/.test(url);
}

function depthOf(frame) {
    var depth = 0;
    for (var f = frame; f; f = f.older)
        ++depth;
    return depth;
}

function rawValue(v) {
    return v instanceof Debugger.Object ? v.unsafeDereference() : v;
}

function valueText(v) {
    if (v !== null && typeof v === 'object' && !(v instanceof Debugger.Object))
        return '?unknown?';
    var text;
    try {
        text = String(rawValue(v));
    } catch (e) {
        return '?unknown?';
    }
    var at = text.indexOf('function ');
    return at >= 0 && at < 3 ? '[function]' : text;
}

function quoted(v, quote) {
    var q = typeof v === 'string' ? quote : '';
    return q + valueText(v) + q;
}

function functionEnvironment(frame) {
    var env;
    try {
        env = frame.environment;
    } catch (e) {
        return null;
    }
    return env || null;
}

function argumentItems(frame) {
    var names = frame.callee.parameterNames || [];
    var actual = frame.arguments || [];
    var env = functionEnvironment(frame);
    var items = [];
    for (var i = 0; i < names.length; ++i) {
        var name = names[i];
        var value = actual[i];
        if (typeof name === 'string' && env) {
            try {
                var holder = env.find(name);
                if (holder)
                    value = holder.getVariable(name);
            } catch (e) {
            }
        }
        items.push((typeof name === 'string' ? name + ' = ' : '') + quoted(value, '"'));
    }
    for (var k = items.length; k < actual.length; ++k)
        items.push(quoted(actual[k], '"'));
    return items.join(', ');
}

function localLines(frame) {
    var lines = [];
    var params = frame.callee.parameterNames || [];
    var env = functionEnvironment(frame);
    for (var depth = 0; env && env.type === 'declarative' && depth < 64; env = env.parent, ++depth) {
        var names = env.names();
        for (var i = 0; i < names.length; ++i) {
            var name = names[i];
            if (name === 'arguments' || name === 'this' || params.indexOf(name) >= 0)
                continue;
            var value;
            try {
                value = env.getVariable(name);
            } catch (e) {
                value = {};
            }
            lines.push(name + ' = ' + quoted(value, "'"));
        }
        if (env.calleeScript)
            break;
    }
    return lines;
}

function thisLines(frame, isCall, showThis) {
    var lines = [];
    var self;
    try {
        self = frame.this;
    } catch (e) {
        return lines;
    }
    if (!(self instanceof Debugger.Object))
        return lines;
    lines.push('this = ' + valueText(self));
    if (isCall && !showThis)
        return lines;
    var names;
    try {
        names = self.getOwnPropertyNames();
    } catch (e) {
        return lines;
    }
    var object = self.unsafeDereference();
    for (var i = 0; i < names.length; ++i) {
        var desc;
        try {
            desc = self.getOwnPropertyDescriptor(names[i]);
        } catch (e) {
            continue;
        }
        if (!desc || !desc.enumerable)
            continue;
        var value;
        if ('value' in desc) {
            value = desc.value;
        } else {
            try {
                value = object[names[i]];
            } catch (e) {
                value = {};
            }
        }
        lines.push('this.' + names[i] + ' = ' + quoted(value, "'"));
    }
    return lines;
}

// The frames, innermost first, at most 100: [frame objects as JSON, text].
function describe(showThis) {
    var frames = [];
    var text = '';
    var index = 0;
    for (var frame = dbg.getNewestFrame(); frame && index < 100; frame = frame.older, ++index) {
        var info = {};
        var head = index + '    ';
        var file = '', line = 0;
        var script = frame.script;
        if (script) {
            file = String(script.url || '');
            line = script.getOffsetLocation(frame.offset).lineNumber;
            info.filename = file;
            info.lineNumber = line;
            info.scriptBaseLine = script.startLine;
            info.scriptLineExtent = script.lineCount;
        }
        var isCall = frame.type === 'call' && !!frame.callee;
        if (isCall)
            head += (frame.callee.name || 'anonymous') + '(' + argumentItems(frame) + ')';
        else
            head += '<TOP LEVEL>';
        info.name = head;
        info.isNativeFrame = false;
        text += head + ' ["' + (file || '<unknown>') + '":' + line + ']\n';
        info.localsArray = isCall ? localLines(frame) : [];
        info.thisArray = thisLines(frame, isCall, showThis);
        info.localsArray.concat(info.thisArray).forEach(function (l) { text += '    ' + l + '\n'; });
        frames.push(info);
    }
    if (index === 0)
        text += 'JavaScript stack is empty\n';
    return [JSON.stringify(frames), text];
}

// While the debugger is shown, its own scripts run outside the debugger's
// view (and its hooks stay out).
function pause() {
    clearStep();
    paused = true;
    dbg.removeAllDebuggees();
}

function resume() {
    paused = false;
    dbg.addAllGlobalsAsDebuggees();
}

function clearStep() {
    for (var i = 0; i < stepFrames.length; ++i) {
        try {
            stepFrames[i].onStep = undefined;
            stepFrames[i].onPop = undefined;
        } catch (e) {
        }
    }
    stepFrames = [];
    dbg.onEnterFrame = undefined;
}

function stopForStep() {
    clearStep();
    if (hostEnter('step breakpoint reached', true))
        return undefined;
    // The halt's own throw does not stop again.
    haveThrown = true;
    lastThrown = 'execution halted in debugger';
    lastDepth = Infinity;
    return {throw: lastThrown};
}

function stopWhenEntered(frame) {
    if (paused || hostInDebugger() || isPassedOver(frame))
        return undefined;
    return stopForStep();
}

function arm(frame, onStep, onPop) {
    frame.onStep = onStep;
    frame.onPop = onPop;
    stepFrames.push(frame);
}

// After the step frame returned, the next instruction that runs stops.
function afterReturn() {
    var older = this.older;
    clearStep();
    if (older) {
        older.onStep = function () {
            return paused || hostInDebugger() ? undefined : stopForStep();
        };
        stepFrames.push(older);
    }
    dbg.onEnterFrame = stopWhenEntered;
}

// kind: 0 in, 1 across, 2 out; offset: frames outward from the innermost.
// False when the stack has fewer frames.
function applyStep(kind, offset) {
    clearStep();
    if (offset < 0)
        return false;
    var frame = dbg.getNewestFrame();
    for (var i = 0; frame && i < offset; ++i)
        frame = frame.older;
    if (!frame)
        return false;
    if (kind === 2) {
        arm(frame, undefined, afterReturn);
        return true;
    }
    var script = frame.script;
    var from = -1, to = Infinity;
    if (script) {
        from = frame.offset;
        var line = script.getOffsetLocation(from).lineNumber;
        script.getAllColumnOffsets().forEach(function (e) {
            if (e.lineNumber > line && e.offset > from && e.offset < to)
                to = e.offset;
        });
    }
    arm(frame, function () {
        if (paused || hostInDebugger() || from < 0)
            return undefined;
        if (this.offset >= from && this.offset < to)
            return undefined;
        if (!this.script.getOffsetLocation(this.offset).isEntryPoint)
            return undefined;
        return stopForStep();
    }, afterReturn);
    if (kind === 0)
        dbg.onEnterFrame = stopWhenEntered;
    return true;
}

dbg.onDebuggerStatement = function (frame) {
    if (!hostInDebugger())
        hostEnter('DebuggerHandler', false);
    return undefined;
};

// A thrown value stops once, in the frame that throws it, not again in each
// frame it leaves.
dbg.onExceptionUnwind = function (frame, value) {
    if (hostInDebugger())
        return undefined;
    var raw = rawValue(value);
    var depth = depthOf(frame);
    if (haveThrown && raw === lastThrown && depth < lastDepth) {
        lastDepth = depth;
        return undefined;
    }
    haveThrown = true;
    lastThrown = raw;
    lastDepth = depth;
    hostEnter('Exception Getting Thrown', false);
    return undefined;
};

// A reported error's value: true when it already stopped the debugger.
function noteReported(value) {
    if (haveThrown && value === lastThrown)
        return true;
    haveThrown = true;
    lastThrown = value;
    var newest = dbg.getNewestFrame();
    lastDepth = newest ? depthOf(newest) + 1 : 0;
    return false;
}
)DBG";

bool CallDebugger(JSContext* cx, const char* name, const JS::HandleValueArray& args, JS::MutableHandleValue result);

// The frames of the running scripts, innermost first, at most 100: their
// frame objects as JSON text and the stack text.
bool Describe(JSContext* cx, std::u16string& json, std::u16string& text)
{
    JS::RootedValueArray<1> args(cx);
    args[0].setBoolean(TheState().showThis);
    JS::RootedValue result(cx);
    if (!CallDebugger(cx, "describe", args, &result))
        return false;
    JS::RootedObject global(cx, TheState().debuggerGlobal->get());
    JSAutoRealm realm(cx, global);
    if (!JS_WrapValue(cx, &result) || !result.isObject())
        return false;
    JS::RootedObject pair(cx, &result.toObject());
    JS::RootedValue part(cx);
    if (!JS_GetElement(cx, pair, 0, &part) || !part.isString())
        return false;
    json = jsinterp::StringToText(cx, part.toString()).Str();
    if (!JS_GetElement(cx, pair, 1, &part) || !part.isString())
        return false;
    text = jsinterp::StringToText(cx, part.toString()).Str();
    return true;
}

// A new frame array in the host's compartment, or null.
JSObject* FrameArray(JSContext* cx, std::u16string& text)
{
    std::u16string json;
    if (!Describe(cx, json, text))
        return nullptr;
    JS::RootedObject host(cx, jsinterp::HostGlobal());
    JSAutoRealm realm(cx, host);
    JS::RootedValue frames(cx);
    if (!JS_ParseJSON(cx, json.data(), static_cast<uint32_t>(json.size()), &frames) || !frames.isObject()) {
        JS_ClearPendingException(cx);
        return nullptr;
    }
    return &frames.toObject();
}

// The command object of a stop: "allowStep" and "allowHalt" (whether
// stepping and halting are offered) and the dialog's latest "command".
JSObject* NewCommandObject(JSContext* cx, bool offered)
{
    JS::RootedObject host(cx, jsinterp::HostGlobal());
    JSAutoRealm realm(cx, host);
    JS::RootedObject command(cx, JS_NewPlainObject(cx));
    JS::RootedString text(cx, JS_NewStringCopyZ(cx, "continue"));
    const JS::HandleValue allowed = offered ? JS::TrueHandleValue : JS::FalseHandleValue;
    if (!command || !text || !JS_DefineProperty(cx, command, "allowStep", allowed, JSPROP_ENUMERATE) ||
        !JS_DefineProperty(cx, command, "allowHalt", allowed, JSPROP_ENUMERATE) ||
        !JS_DefineProperty(cx, command, "command", text, JSPROP_ENUMERATE)) {
        JS_ClearPendingException(cx);
        return nullptr;
    }
    return command;
}

// A property of the command object as the dialog's text ("true", "false",
// the command); empty when it cannot be read.
std::u16string CommandProperty(JSContext* cx, JS::HandleObject command, const char* name, bool* isString = nullptr)
{
    JSAutoRealm realm(cx, command);
    JS::RootedValue value(cx);
    if (!JS_GetProperty(cx, command, name, &value)) {
        JS_ClearPendingException(cx);
        return {};
    }
    if (isString)
        *isString = value.isString();
    return ToText(cx, value);
}

// Shows the dialog once for the command object: the dialog is given
// "allowStep" and "allowHalt", its "iName" becomes the object's "command"
// ("continue" when it gives none). False when it could not be shown; the
// command stays as it was.
bool ShowDialog(JSContext* cx, JS::HandleObject commandObject)
{
    const fs::path display = Folder() / "JSDebuggerDisplay.jsks";
    const fs::path dialog = Folder() / "JSDebuggerDialog.xml";
    if (!Readable(display)) {
        Message("$$$/IDS_JS_DEBUGGER_SCRIPT_MISSING=Error: The JavaScript API Debugger is not installed properly.");
        return false;
    }
    if (JSInterp* host = JSInterp::GetInstance())
        host->RunCommand(CString(display.u16string()), nullptr, false);
    if (!Readable(dialog)) {
        Message("$$$/IDS_JS_DEBUGGER_SCRIPT_MISSING=Error: The JavaScript API Debugger is not installed properly.");
        return false;
    }
    const fs::path written = Folder() / "jsdebuggerDisplay.xml";
    if (!Readable(written)) {
        Message("$$$/IDS_JS_DEBUGGER_PARSE_FAILURE=Error: The JavaScript API Debugger could not parse the error.");
        return false;
    }
    std::map<CString, CString> values;
    for (const char* name : {"allowStep", "allowHalt"})
        values[CString::FromUtf8(name)] = CString(CommandProperty(cx, commandObject, name));
    const int shown = JSObjDocument::RunXmlPanel(CString(dialog.u16string()), values, nullptr);
    std::error_code ec;
    fs::remove(written, ec);
    if (shown <= 0)
        return false;
    const auto it = values.find(CString(u"iName"));
    const std::u16string command = it != values.end() ? it->second.Str() : u"continue";
    JSAutoRealm realm(cx, commandObject);
    JS::RootedString text(cx, JS_NewUCStringCopyN(cx, command.data(), command.size()));
    if (!text || !JS_DefineProperty(cx, commandObject, "command", text, JSPROP_ENUMERATE)) {
        JS_ClearPendingException(cx);
        return false;
    }
    return true;
}

void SetStep(JSContext* cx, int kind, int offset)
{
    JS::RootedValueArray<2> args(cx);
    args[0].setInt32(kind);
    args[1].setInt32(offset);
    JS::RootedValue ignored(cx);
    CallDebugger(cx, "applyStep", args, &ignored);
}

// Leaves the debugger's view of the scripts while the dialog is shown, so
// that the display script runs as any script does, and takes it up again.
void Pause(JSContext* cx, bool paused)
{
    JS::RootedValue ignored(cx);
    CallDebugger(cx, paused ? "pause" : "resume", JS::HandleValueArray::empty(), &ignored);
    TheState().paused = paused;
}

// True to go on with the script, false to halt it. The stack is the
// debugger's view of the running scripts; a step chosen in the dialog is
// set on the innermost frame. `offered`: whether the dialog is to offer
// stepping and halting.
bool InvokeDebugger(JSContext* cx, const std::u16string& message, bool offered)
{
    State& state = TheState();
    if (!state.debuggerGlobal)
        return true;
    state.selectedFrame = 0;
    state.objectName.clear();
    state.debugString = message;
    // A reported error stays pending under the dialog.
    JS::AutoSaveExceptionState pending(cx);
    struct InDebugger {
        State& state;
        bool before;
        explicit InDebugger(State& s) : state(s), before(s.inDebugger) { s.inDebugger = true; }
        ~InDebugger() { state.inDebugger = before; }
    } inDebugger(state);
    std::u16string text;
    JS::RootedObject frames(cx, FrameArray(cx, text));
    if (!frames)
        return false;
    JS::RootedObject commandObject(cx, NewCommandObject(cx, offered));
    if (!commandObject)
        return false;
    state.infoArray = std::make_unique<JS::PersistentRootedObject>(cx, frames);
    state.stopText = text;
    state.pendingStep = -1;
    Pause(cx, true);
    bool goOn = true;
    for (bool asking = true; asking;) {
        // A dialog that cannot be shown counts as "continue" (it would be
        // asked for again and again otherwise).
        if (!ShowDialog(cx, commandObject))
            break;
        bool isString = false;
        std::u16string command = CommandProperty(cx, commandObject, "command", &isString);
        if (!isString)
            command = u"continue";
        const Command chosen = ApplyCommand(command);
        switch (chosen) {
        case Command::kContinue: asking = false; break;
        case Command::kHalt:
            goOn = false;
            asking = false;
            break;
        case Command::kStepIn:
        case Command::kStepAcross:
        case Command::kStepOut:
            state.pendingStep = static_cast<int>(chosen) - static_cast<int>(Command::kStepIn);
            state.pendingOffset = 0;
            asking = false;
            break;
        case Command::kAccepted: break;
        case Command::kInvalid:
            Message("$$$/IDS_JS_DEBUGGER_INVALID_INPUT=An invalid command was entered. Please enter a valid JavaScript "
                    "debugger command.");
            break;
        }
    }
    Pause(cx, false);
    if (goOn && state.pendingStep >= 0)
        SetStep(cx, state.pendingStep, state.pendingOffset);
    state.pendingStep = -1;
    return goOn;
}

// ---- the debugger global's natives

bool HostEnter(JSContext* cx, unsigned argc, JS::Value* vp)
{
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    JS::RootedValue message(cx, args.get(0));
    const std::u16string text = ToText(cx, message);
    args.rval().setBoolean(InvokeDebugger(cx, text, JS::ToBoolean(args.get(1))));
    return true;
}

bool HostInDebugger(JSContext*, unsigned argc, JS::Value* vp)
{
    const State& state = TheState();
    JS::CallArgsFromVp(argc, vp).rval().setBoolean(state.inDebugger || state.paused);
    return true;
}

const JSFunctionSpec kHostFunctions[] = {JS_FN("hostEnter", HostEnter, 2, 0),
                                         JS_FN("hostInDebugger", HostInDebugger, 0, 0), JS_FS_END};

const JSClass kDebuggerGlobalClass = {"KestoDebuggerGlobal", JSCLASS_GLOBAL_FLAGS, &JS::DefaultGlobalClassOps};

bool CreateDebugger(JSContext* cx)
{
    JS::RealmOptions options;
    options.creationOptions().setNewCompartmentAndZone();
    JS::RootedObject global(
        cx, JS_NewGlobalObject(cx, &kDebuggerGlobalClass, nullptr, JS::DontFireOnNewGlobalHook, options));
    if (!global)
        return false;
    JSAutoRealm realm(cx, global);
    JS::CompileOptions compile(cx);
    compile.setFileAndLine("debugger-host.js", 1);
    JS::SourceText<mozilla::Utf8Unit> source;
    JS::RootedValue ignored(cx);
    if (!JS::InitRealmStandardClasses(cx) || !JS_DefineDebuggerObject(cx, global) ||
        !JS_DefineFunctions(cx, global, kHostFunctions) ||
        !source.init(cx, kDebuggerScript, sizeof kDebuggerScript - 1, JS::SourceOwnership::Borrowed) ||
        !JS::Evaluate(cx, compile, source, &ignored)) {
        JS_ClearPendingException(cx);
        return false;
    }
    TheState().debuggerGlobal = std::make_unique<JS::PersistentRootedObject>(cx, global);
    return true;
}

bool CallDebugger(JSContext* cx, const char* name, const JS::HandleValueArray& argsIn, JS::MutableHandleValue result)
{
    State& state = TheState();
    if (!state.debuggerGlobal)
        return false;
    JS::RootedObject global(cx, state.debuggerGlobal->get());
    JSAutoRealm realm(cx, global);
    JS::RootedValueVector args(cx);
    for (std::size_t i = 0; i < argsIn.length(); ++i) {
        JS::RootedValue v(cx, argsIn[i]);
        if (!JS_WrapValue(cx, &v) || !args.append(v)) {
            JS_ClearPendingException(cx);
            return false;
        }
    }
    if (!JS_CallFunctionName(cx, global, name, args, result)) {
        JS_ClearPendingException(cx);
        return false;
    }
    return true;
}

// ---- the script functions

bool Debug(JSContext* cx, unsigned argc, JS::Value* vp)
{
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    CString message;
    if (!JSUtility::ReadArgs(cx, args, u"debug", u"%*S", JSUtility::opt(message)))
        return false;
    args.rval().setNull();
    return InvokeDebugger(cx, message.Str(), true);  // a halt ends the script
}

bool DumpObj(JSContext* cx, unsigned argc, JS::Value* vp)
{
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    JS::RootedObject object(cx);
    if (!JSUtility::ReadArgs(cx, args, u"debug", u"%O", object))
        return false;
    kestoprocore::trace::TraceHost::Get().AppendString(DumpObject(cx, object));
    args.rval().setNull();
    return true;
}

bool Nothing(JSContext*, unsigned argc, JS::Value* vp)
{
    JS::CallArgsFromVp(argc, vp).rval().setNull();
    return true;
}

bool IsInDebugger(JSContext*, unsigned argc, JS::Value* vp)
{
    JS::CallArgsFromVp(argc, vp).rval().setBoolean(TheState().inDebugger);
    return true;
}

bool GetInfoObjectArray(JSContext*, unsigned argc, JS::Value* vp)
{
    const State& state = TheState();
    JS::CallArgsFromVp(argc, vp).rval().setObjectOrNull(state.infoArray ? state.infoArray->get() : nullptr);
    return true;
}

bool ReturnText(JSContext* cx, unsigned argc, JS::Value* vp, const std::u16string& text)
{
    JSString* str = JS_NewUCStringCopyN(cx, text.data(), text.size());
    if (!str)
        return false;
    JS::CallArgsFromVp(argc, vp).rval().setString(str);
    return true;
}

bool GetDebugString(JSContext* cx, unsigned argc, JS::Value* vp)
{
    return ReturnText(cx, argc, vp, TheState().debugString);
}

bool GetSelectedFrameIndex(JSContext*, unsigned argc, JS::Value* vp)
{
    JS::CallArgsFromVp(argc, vp).rval().setInt32(TheState().selectedFrame);
    return true;
}

bool GetObjectNameToDisplay(JSContext* cx, unsigned argc, JS::Value* vp)
{
    return ReturnText(cx, argc, vp, TheState().objectName);
}

bool GetStackDumpAsString(JSContext* cx, unsigned argc, JS::Value* vp)
{
    const State& state = TheState();
    // While the dialog is shown, the stack is the stop's.
    if (state.paused)
        return ReturnText(cx, argc, vp, state.stopText);
    std::u16string json, text;
    if (!Describe(cx, json, text))
        return false;
    return ReturnText(cx, argc, vp, text);
}

// Sets a step from the frame `offset` frames outward from the calling
// script's frame; while the dialog is shown, from the stopped frame, taken
// up when the debugger is left.
bool InstallStep(JSContext* cx, unsigned argc, JS::Value* vp, int kind, const char16_t* name)
{
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    int offset = 0;
    if (!JSUtility::ReadArgs(cx, args, name, u"%d", offset))
        return false;
    args.rval().setNull();
    State& state = TheState();
    if (state.paused) {
        state.pendingStep = kind;
        state.pendingOffset = offset;
        return true;
    }
    SetStep(cx, kind, offset);
    return true;
}

bool InstallStepIn(JSContext* cx, unsigned argc, JS::Value* vp)
{
    return InstallStep(cx, argc, vp, 0, u"installStepIn");
}

bool InstallStepAcross(JSContext* cx, unsigned argc, JS::Value* vp)
{
    return InstallStep(cx, argc, vp, 1, u"installStepAcross");
}

bool InstallStepOut(JSContext* cx, unsigned argc, JS::Value* vp)
{
    return InstallStep(cx, argc, vp, 2, u"installStepOut");
}

const JSFunctionSpec kDebuggerFunctions[] = {
    JS_FN("ID_installStepIn", InstallStepIn, 1, 0),
    JS_FN("ID_installStepAcross", InstallStepAcross, 1, 0),
    JS_FN("ID_installStepOut", InstallStepOut, 1, 0),
    JS_FN("debug", Debug, 1, 0),
    JS_FN("debug_dumpObj", DumpObj, 1, 0),
    JS_FN("debug_cDebugger", Nothing, 1, 0),
    JS_FN("ID_isInDebugger", IsInDebugger, 0, 0),
    JS_FN("ID_getInfoObjectArray", GetInfoObjectArray, 0, 0),
    JS_FN("ID_getDebugString", GetDebugString, 0, 0),
    JS_FN("ID_getSelectedFrameIndex", GetSelectedFrameIndex, 0, 0),
    JS_FN("ID_getObjectNameToDisplay", GetObjectNameToDisplay, 0, 0),
    JS_FN("ID_getStackDumpAsString", GetStackDumpAsString, 0, 0),
    JS_FS_END};

} // namespace

Command ApplyCommand(const std::u16string& text)
{
    if (text == u"continue")
        return Command::kContinue;
    if (text == u"halt")
        return Command::kHalt;
    if (text == u"stepIn")
        return Command::kStepIn;
    if (text == u"stepAcross")
        return Command::kStepAcross;
    if (text == u"stepOut")
        return Command::kStepOut;
    State& state = TheState();
    if (text.size() >= 3) {
        std::u16string lead = text.substr(0, 3);
        for (char16_t& c : lead)
            c = static_cast<char16_t>(c >= u'A' && c <= u'Z' ? c - u'A' + u'a' : c);
        if (lead == u"ssf" && text.size() >= 5) {
            long frame = 0;
            const std::string digits = CString(text.substr(4)).ToUtf8();
            try {
                std::size_t used = 0;
                frame = std::stol(digits, &used);
            } catch (...) {
                frame = 0;
            }
            if (frame < 0 || frame > 100)
                return Command::kInvalid;
            state.selectedFrame = static_cast<int>(frame);
            return Command::kAccepted;
        }
        if (lead == u"obj" && text.size() >= 5) {
            state.objectName = text.substr(4);
            return Command::kAccepted;
        }
        if (text == u"this") {
            state.showThis = !state.showThis;
            return Command::kAccepted;
        }
    }
    return Command::kInvalid;
}

int SelectedFrameIndex()
{
    return TheState().selectedFrame;
}

const std::u16string& ObjectNameToDisplay()
{
    return TheState().objectName;
}

bool ShowThisProperties()
{
    return TheState().showThis;
}

std::u16string DumpObject(JSContext* cx, JS::HandleObject object)
{
    JS::Rooted<JS::IdVector> ids(cx, JS::IdVector(cx));
    if (!object || !JS_Enumerate(cx, object, &ids)) {
        JS_ClearPendingException(cx);
        return u"   (error in JS_Enumerate getting attribute list)\n";
    }
    std::u16string text = u"debug_dumpObj:\n";
    for (std::size_t i = 0; i < ids.length(); ++i) {
        JS::RootedId id(cx, ids[i]);
        JS::RootedValue value(cx);
        if (!JS_GetPropertyById(cx, object, id, &value)) {
            JS_ClearPendingException(cx);
            continue;
        }
        JS::RootedValue idValue(cx, js::IdToValue(id));
        std::u16string shown;
        if (value.isInt32())
            shown = CString::FromUtf8(std::to_string(value.toInt32())).Str();
        else if (value.isObject() || value.isNull())
            shown = u"an object";
        else if (value.isNumber() || value.isString() || value.isBoolean())
            shown = ToText(cx, value);
        else
            shown = u"unsupported display type";
        text += u"   " + ToText(cx, idValue) + u": " + shown + u"\n";
    }
    return text;
}

void Install(JSContext* cx, JS::HandleObject window)
{
    State& state = TheState();
    if (!state.checked) {
        state.checked = true;
        state.installed = Readable(Folder() / "JSDebuggerDialog.xml");
        if (state.installed) {
            CStringZ text;
            text.LoadString("$$$/IDS_JS_DEBUGGER_LOADED=The JavaScript API Debugger is running.^nTo disable it, remove "
                            "the JSDebugger directory from your user configuration directory.^n");
            kestoprocore::trace::TraceHost::Get().AppendLine(text.Str());
        }
    }
    if (!state.installed || !cx || !window)
        return;
    JS_DefineFunctions(cx, window, kDebuggerFunctions);
    if (!state.debuggerGlobal && !CreateDebugger(cx))
        kestoprocore::trace::TraceHost::Get().AppendLine(u"The script debugger could not be started.");
    JSUtility::SetReportHook([](JSContext* hookCx, const CString& message) {
        JS::RootedValue error(hookCx);
        if (!JS_GetPendingException(hookCx, &error))
            error.setUndefined();
        ErrorReported(hookCx, message.Str(), error);
    });
}

void ErrorReported(JSContext* cx, const std::u16string& message, JS::HandleValue error)
{
    State& state = TheState();
    if (!state.debuggerGlobal || state.inDebugger || state.paused)
        return;
    // Out-of-memory errors never open the debugger.
    if (message.compare(0, 13, u"out of memory") == 0)
        return;
    JS::RootedValueArray<1> args(cx);
    args[0].set(error);
    JS::RootedValue seen(cx);
    if (!CallDebugger(cx, "noteReported", args, &seen) || seen.isTrue())
        return;
    InvokeDebugger(cx, message, false);  // the error goes on as reported
}

bool IsInstalled()
{
    return TheState().installed;
}

void EngineEnding()
{
    // The debugger belongs to the script host whose engine ends: a host
    // made later looks for the debugger's folder again.
    TheState() = State{};
}

} // namespace jsdebugger
