#include "JavaScript/Interp/JSDebugger.h"

#include <filesystem>
#include <memory>

#include <js/Array.h>
#include <js/CallArgs.h>
#include <js/Conversions.h>
#include <js/PropertyAndElement.h>
#include <js/SavedFrameAPI.h>
#include <js/Stack.h>

#include "JavaScript/Interp/JSEngine_p.h"
#include "JavaScript/Interp/JSInterp.h"
#include "JavaScript/Interp/JSObjDocument.h"
#include "JavaScript/Utility/JSArgs.h"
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
};

State& TheState()
{
    static State state;
    return state;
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

// The frames of the running scripts, innermost first, at most 100: a text
// of their head lines and locations, and an array of frame objects.
JSObject* StackDump(JSContext* cx, std::u16string& text)
{
    JS::RootedObject stack(cx);
    if (!JS::CaptureCurrentStack(cx, &stack, JS::StackCapture(JS::MaxFrames(100))))
        return nullptr;
    JS::RootedValueVector frames(cx);
    JS::RootedObject frame(cx, stack);
    int index = 0;
    while (frame && index < 100) {
        JS::RootedString source(cx), name(cx);
        uint32_t line = 0;
        JS::GetSavedFrameSource(cx, nullptr, frame, &source);
        JS::GetSavedFrameLine(cx, nullptr, frame, &line);
        JS::GetSavedFrameFunctionDisplayName(cx, nullptr, frame, &name);
        const std::u16string file = source ? jsinterp::StringToText(cx, source).Str() : u"";
        std::u16string head = CString::FromUtf8(std::to_string(index)).Str() + u"    ";
        JS::RootedObject parent(cx);
        JS::GetSavedFrameParent(cx, nullptr, frame, &parent);
        const bool topLevel = !parent && !name;
        if (topLevel)
            head += u"<TOP LEVEL>";
        else
            head += (name ? jsinterp::StringToText(cx, name).Str() : std::u16string(u"anonymous")) + u"()";
        text += head + u" [\"" + (file.empty() ? u"<unknown>" : file) + u"\":" +
                CString::FromUtf8(std::to_string(line)).Str() + u"]\n";
        JS::RootedObject info(cx, JS_NewPlainObject(cx));
        if (!info)
            return nullptr;
        JS::RootedValue v(cx, JS::StringValue(JS_NewUCStringCopyN(cx, head.data(), head.size())));
        JS_DefineProperty(cx, info, "name", v, JSPROP_ENUMERATE);
        JS_DefineProperty(cx, info, "isNativeFrame", JS::FalseHandleValue, JSPROP_ENUMERATE);
        v.setString(JS_NewUCStringCopyN(cx, file.data(), file.size()));
        JS_DefineProperty(cx, info, "filename", v, JSPROP_ENUMERATE);
        v.setInt32(static_cast<int32_t>(line));
        JS_DefineProperty(cx, info, "lineNumber", v, JSPROP_ENUMERATE);
        for (const char* empty : {"localsArray", "thisArray"}) {
            JS::RootedObject none(cx, JS::NewArrayObject(cx, 0));
            JS::RootedValue array(cx, JS::ObjectOrNullValue(none));
            JS_DefineProperty(cx, info, empty, array, JSPROP_ENUMERATE);
        }
        if (!frames.append(JS::ObjectValue(*info)))
            return nullptr;
        frame = parent;
        ++index;
    }
    if (index == 0)
        text += u"JavaScript stack is empty\n";
    return JS::NewArrayObject(cx, frames);
}

// Shows the dialog once; false when it could not be shown.
bool ShowDialog(JSContext* cx, std::u16string& command)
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
    const int shown = JSObjDocument::RunXmlPanel(CString(dialog.u16string()), values, nullptr);
    std::error_code ec;
    fs::remove(written, ec);
    if (shown <= 0)
        return false;
    const auto it = values.find(CString(u"iName"));
    command = it != values.end() ? it->second.Str() : u"continue";
    return true;
}

// True to go on with the script, false to halt it.
bool InvokeDebugger(JSContext* cx, const std::u16string& message)
{
    State& state = TheState();
    state.selectedFrame = 0;
    state.objectName.clear();
    state.debugString = message;
    std::u16string text;
    JS::RootedObject frames(cx, StackDump(cx, text));
    if (!frames)
        return false;
    state.infoArray = std::make_unique<JS::PersistentRootedObject>(cx, frames);
    for (;;) {
        std::u16string command = u"continue";
        state.inDebugger = true;
        // A dialog that cannot be shown counts as "continue" (it would be
        // asked for again and again otherwise).
        const bool shown = ShowDialog(cx, command);
        state.inDebugger = false;
        if (!shown)
            return true;
        switch (ApplyCommand(command)) {
        case Command::kContinue: return true;
        case Command::kHalt: return false;
        case Command::kAccepted: break;
        case Command::kInvalid:
            Message("$$$/IDS_JS_DEBUGGER_INVALID_INPUT=An invalid command was entered. Please enter a valid JavaScript "
                    "debugger command.");
            break;
        }
    }
}

// ---- the script functions

bool Debug(JSContext* cx, unsigned argc, JS::Value* vp)
{
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    CString message;
    if (!JSUtility::ReadArgs(cx, args, u"debug", u"%*S", JSUtility::opt(message)))
        return false;
    args.rval().setNull();
    return InvokeDebugger(cx, message.Str());  // a halt ends the script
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
    std::u16string text;
    if (!StackDump(cx, text))
        return false;
    return ReturnText(cx, argc, vp, text);
}

const JSFunctionSpec kDebuggerFunctions[] = {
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
    if (state.installed && cx && window)
        JS_DefineFunctions(cx, window, kDebuggerFunctions);
}

bool IsInstalled()
{
    return TheState().installed;
}

void EngineEnding()
{
    TheState().infoArray.reset();
}

} // namespace jsdebugger
