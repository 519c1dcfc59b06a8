// The window global object: every scope's global is a "Window" of its own
// realm in the host's compartment, with the language's standard classes,
// the application object under its global names, the script classes and
// the functions that talk to the user.
#include <js/Array.h>
#include <js/CallArgs.h>
#include <js/Conversions.h>
#include <js/Object.h>
#include <js/PropertyAndElement.h>
#include <js/PropertySpec.h>
#include <js/Realm.h>

#include "JavaScript/Interp/JSDebugger.h"
#include "JavaScript/Interp/JSExtensions.h"
#include "JavaScript/Interp/JSEngine_p.h"
#include "JavaScript/Interp/JSInterp.h"
#include "JavaScript/Interp/ScriptClasses.h"
#include "Utility/DialogHandler.h"
#include "Utility/MasterHandlers.h"
#include "Utility/TraceHost.h"

namespace jsinterp {

namespace {

const JSClass kWindowClass = {"Window", JSCLASS_GLOBAL_FLAGS | JSCLASS_FOREGROUND_FINALIZE, &JS::DefaultGlobalClassOps};

bool WrongArgumentCount(JSContext* cx, const char16_t* function)
{
    JSInterp::ReportError(
        cx, CString(FormatKey("$$$/IDS_JS_NUM_ARGS=Wrong number of arguments passed to function ^Q@0^Q.", {function})));
    return false;
}

bool InvalidArgument(JSContext* cx, const char16_t* function, int number)
{
    JSInterp::ReportError(cx, CString(FormatKey("$$$/IDS_JS_ARG_INVALID=@0: Argument number @1 is invalid.",
                                                {function, CString::FromUtf8(std::to_string(number)).Str()})));
    return false;
}

// The message of the first argument; false (reported) when there is none or
// it cannot be read as text.
bool MessageArgument(JSContext* cx, const JS::CallArgs& args, const char16_t* function, CString& text)
{
    if (args.length() < 1)
        return WrongArgumentCount(cx, function);
    JSString* str = JS::ToString(cx, args[0]);
    if (!str) {
        JS_ClearPendingException(cx);
        return InvalidArgument(cx, function, 1);
    }
    text = StringToText(cx, str);
    return true;
}

bool WinAlert(JSContext* cx, unsigned argc, JS::Value* vp)
{
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    args.rval().setUndefined();
    if (!Run().allowAlerts)
        return true;
    CString text;
    if (!MessageArgument(cx, args, u"alert", text))
        return false;
    JSInterp::RunawayClockPause waiting;
    SketchUtilities::DisplayMessageBox(text.GetString(), alertstyle::kOk, true);
    return true;
}

bool WinConfirm(JSContext* cx, unsigned argc, JS::Value* vp)
{
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    CString text;
    if (!MessageArgument(cx, args, u"confirm", text))
        return false;
    JSInterp::RunawayClockPause waiting;
    const int answer = SketchUtilities::DisplayMessageBox(text.GetString(), alertstyle::kOkCancel, true);
    args.rval().setBoolean(answer == alertstyle::kAnswerOk);
    return true;
}

// The entered text; null for Cancel or an empty entry. A second argument
// that is missing or cannot be read as text leaves the field empty.
bool WinPrompt(JSContext* cx, unsigned argc, JS::Value* vp)
{
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    CString text;
    if (!MessageArgument(cx, args, u"prompt", text))
        return false;
    CString initial;
    if (args.length() >= 2) {
        if (JSString* str = JS::ToString(cx, args[1]))
            initial = StringToText(cx, str);
        else
            JS_ClearPendingException(cx);
    }
    CString answer;
    {
        JSInterp::RunawayClockPause waiting;
        answer = JSUtility::DisplayPrompt(text, initial);
    }
    if (answer.IsEmpty()) {
        args.rval().setNull();
        return true;
    }
    JSString* result = NewString(cx, answer);
    if (!result)
        return false;
    args.rval().setString(result);
    return true;
}

// [OK pressed, check box ticked]; Cancel gives [false, false].
bool WinConfirmWithOption(JSContext* cx, unsigned argc, JS::Value* vp)
{
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    CString text;
    if (!MessageArgument(cx, args, u"confirmWithOption", text))
        return false;
    bool checked = false;
    int answer = 0;
    {
        JSInterp::RunawayClockPause waiting;
        answer = JSUtility::DisplayMessageBoxWithCheckbox(text, alertstyle::kOkCancel, checked, true);
    }
    JS::RootedValueArray<2> values(cx);
    values[0].setBoolean(answer == alertstyle::kAnswerOk);
    values[1].setBoolean(answer == alertstyle::kAnswerOk && checked);
    JSObject* array = JS::NewArrayObject(cx, values);
    if (!array)
        return false;
    args.rval().setObject(*array);
    return true;
}

const JSFunctionSpec kWindowMethods[] = {
    JS_FN("alert", WinAlert, 0, 0),
    JS_FN("prompt", WinPrompt, 1, 0),
    JS_FN("confirm", WinConfirm, 1, 0),
    JS_FN("confirmWithOption", WinConfirmWithOption, 1, 0),
    JS_FS_END,
};

}  // namespace

const JSClass* WindowClass()
{
    return &kWindowClass;
}

JSObject* CreateWindow(JSContext* cx, JsksDoc* scope)
{
    JS::RealmOptions options;
    options.creationOptions().setExistingCompartment(HostGlobal());
    JS::RootedObject window(cx, JS_NewGlobalObject(cx, &kWindowClass, nullptr, JS::DontFireOnNewGlobalHook, options));
    if (!window)
        return nullptr;
    JSAutoRealm realm(cx, window);
    JS::SetReservedSlot(window, kPrivateSlot, scope ? JS::PrivateValue(scope) : JS::UndefinedValue());
    JS::SetReservedSlot(window, kWindowSlot, JS::ObjectValue(*window));
    // The engine's own classes (Array, JSON, Promise...) come in when a
    // script first names them or lists the window's names (the window
    // class's resolve and enumerate hooks): making them all took more than
    // half of a scope's opening.
    if (!JS_DefineFunctions(cx, window, kWindowMethods) ||
        !JS_DefineProperty(cx, window, "window", window, JSPROP_ENUMERATE | JSPROP_READONLY | JSPROP_PERMANENT) ||
        !scriptclasses::InitClasses(cx, window)) {
        JS_ClearPendingException(cx);
        return nullptr;
    }
    // The native extension libraries' objects, by their names.
    jsextensions::AttachInstances(cx, window);
    // The script debugger's functions, when it is installed.
    jsdebugger::Install(cx, window);
    JS_FireOnNewGlobalObject(cx, window);
    return window;
}

JsksDoc* WindowScope(JSObject* window)
{
    if (!window || JS::GetClass(window) != &kWindowClass)
        return nullptr;
    const JS::Value& slot = JS::GetReservedSlot(window, kPrivateSlot);
    return slot.isUndefined() ? nullptr : static_cast<JsksDoc*>(slot.toPrivate());
}

void ClearWindowScope(JSObject* window)
{
    if (window && JS::GetClass(window) == &kWindowClass)
        JS::SetReservedSlot(window, kPrivateSlot, JS::UndefinedValue());
}

JSObject* WindowOf(JSObject* obj)
{
    if (!obj)
        return nullptr;
    const JSClass* cls = JS::GetClass(obj);
    if (cls == &kWindowClass)
        return obj;
    if (!scriptclasses::IsHostClass(cls))
        return nullptr;
    const JS::Value& slot = JS::GetReservedSlot(obj, kWindowSlot);
    return slot.isObject() ? &slot.toObject() : nullptr;
}

}  // namespace jsinterp

int JSUtility::DisplayMessageBoxWithCheckbox(const CString& text, int, bool& checked, bool showAlways)
{
    checked = false;
    JSInterp* host = JSInterp::GetInstance();
    if (host && host->GetQuietMode() && !showAlways) {
        kestoprocore::trace::TraceHost::Get().AppendLine(text.Str());
        return 0;
    }
    bool ticked = false;
    const int answer = kestoprocore::ui::GetMasterKestoDialogHandler()->DoMessageBoxWithCheckbox(
        CString(u"Kesto Pro"), text, ticked);
    if (answer == alertstyle::kAnswerOk) {
        checked = ticked;
        return alertstyle::kAnswerOk;
    }
    return alertstyle::kAnswerCancel;
}

namespace {
JSUtility::PromptRunner& PromptRunnerSlot()
{
    static JSUtility::PromptRunner runner;
    return runner;
}
}  // namespace

void JSUtility::InstallPromptRunner(PromptRunner runner)
{
    PromptRunnerSlot() = std::move(runner);
}

CString JSUtility::DisplayPrompt(const CString& message, const CString& text)
{
    JSInterp* host = JSInterp::GetInstance();
    if (host && host->GetQuietMode()) {
        kestoprocore::trace::TraceHost::Get().AppendLine(message.Str());
        return CString();
    }
    const PromptRunner& runner = PromptRunnerSlot();
    return runner ? runner(message, text) : CString();
}
