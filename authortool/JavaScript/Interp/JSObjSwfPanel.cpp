#include "JavaScript/Interp/JSObjSwfPanel.h"

#include <algorithm>
#include <memory>
#include <string>

#include <js/Object.h>

#include "JavaScript/Interp/JSEngine_p.h"
#include "JavaScript/Interp/JSInterp.h"
#include "JsksDoc/JsksDoc.h"
#include "JavaScript/Utility/JSArgs.h"
#include "JavaScript/Utility/JSClassBinding.h"
#include "JavaScript/Utility/JSUtilities.h"
#include "TestMovie/PlayerInstance.h"
#include "Utility/PathUtilities.h"
#include "Utility/StringUtilities.h"

namespace JSObjSwfPanel {

const char s_jsGlueCode[] =
    "function __kesto__escapeXML(s) {\n"
    "    return String(s).replace(/&/g, \"&amp;\").replace(/</g, \"&lt;\").replace(/>/g, \"&gt;\")\n"
    "        .replace(/\"/g, \"&quot;\").replace(/'/g, \"&apos;\");\n"
    "}\n"
    "function __kesto__toXML(value) {\n"
    "    var type = typeof value;\n"
    "    if (type == \"string\") return \"<string>\" + __kesto__escapeXML(value) + \"</string>\";\n"
    "    if (type == \"undefined\") return \"<undefined/>\";\n"
    "    if (type == \"number\") return \"<number>\" + value + \"</number>\";\n"
    "    if (value === null) return \"<null/>\";\n"
    "    if (type == \"boolean\") return value ? \"<true/>\" : \"<false/>\";\n"
    "    if (value instanceof Date) return \"<date>\" + value.getTime() + \"</date>\";\n"
    "    if (value instanceof Array) return __kesto__arrayToXML(value);\n"
    "    if (type == \"object\") return __kesto__objectToXML(value);\n"
    "    return \"<null/>\";\n"
    "}\n"
    "function __kesto__arrayToXML(obj) {\n"
    "    var s = \"<array>\";\n"
    "    for (var i = 0; i < obj.length; i++)\n"
    "        s += \"<property id=\\\"\" + i + \"\\\">\" + __kesto__toXML(obj[i]) + \"</property>\";\n"
    "    return s + \"</array>\";\n"
    "}\n"
    "function __kesto__objectToXML(obj) {\n"
    "    var s = \"<object>\";\n"
    "    for (var prop in obj)\n"
    "        s += \"<property id=\\\"\" + __kesto__escapeXML(prop) + \"\\\">\" + __kesto__toXML(obj[prop]) +\n"
    "            \"</property>\";\n"
    "    return s + \"</object>\";\n"
    "}\n"
    "function __kesto__argumentsToXML(obj, index) {\n"
    "    var s = \"<arguments>\";\n"
    "    for (var i = index; i < obj.length; i++)\n"
    "        s += __kesto__toXML(obj[i]);\n"
    "    return s + \"</arguments>\";\n"
    "}\n"
    "function __kesto__request(name) {\n"
    "    return \"<invoke name=\\\"\" + __kesto__escapeXML(name) + \"\\\" returntype=\\\"javascript\\\">\" +\n"
    "        __kesto__argumentsToXML(arguments, 1) + \"</invoke>\";\n"
    "}\n";

namespace {

const JSClass s_class = {"SwfPanel", JSCLASS_HAS_RESERVED_SLOTS(2) | JSCLASS_FOREGROUND_FINALIZE, nullptr};

enum : int8_t { kName = 0, kPath = 1, kDpiScaleFactorX = 2, kDpiScaleFactorY = 3, kOnCloseScript = 4 };
constexpr uint8_t kRO = jsreflection::kEnumerate | jsreflection::kReadOnly;

PanelServices& Services()
{
    static PanelServices services;
    return services;
}

void* PanelOf(JSObject* obj)
{
    if (!obj || JS::GetClass(obj) != &s_class)
        return nullptr;
    const JS::Value& slot = JS::GetReservedSlot(obj, jsslots::kPrivateSlot);
    return slot.isUndefined() ? nullptr : slot.toPrivate();
}

// The panel of a live object: set, and still open.
void* OpenPanelOf(JSObject* obj)
{
    void* panel = PanelOf(obj);
    const PanelServices& services = Services();
    return panel && services.isOpen && services.isOpen(panel) ? panel : nullptr;
}

bool IsAlive(JSObject* obj)
{
    return OpenPanelOf(obj) != nullptr;
}

bool SetString(JSContext* cx, JS::MutableHandleValue value, const CString& text)
{
    JSString* str = JSUtility::NewString(cx, text);
    if (!str)
        return false;
    value.setString(str);
    return true;
}

template <class F>
CString TextOf(const F& f, void* panel)
{
    return f ? f(panel) : CString();
}

bool GetProperty(ScriptCall& call, int tinyid, JS::MutableHandleValue value)
{
    void* panel = OpenPanelOf(call.obj);
    if (!panel) {
        JSUtility::ReportInvalidObject(call.cx);
        return false;
    }
    const PanelServices& services = Services();
    switch (tinyid) {
    case kName: return SetString(call.cx, value, TextOf(services.name, panel));
    case kPath: return SetString(call.cx, value, TextOf(services.moviePath, panel));
    case kOnCloseScript: return SetString(call.cx, value, TextOf(services.onCloseScript, panel));
    case kDpiScaleFactorX:
    case kDpiScaleFactorY: {
        // Until the panel's view is made there is no player to ask.
        PlayerInstance* player = services.player ? services.player(panel) : nullptr;
        if (!player)
            return false;
        value.setDouble(player->GetScaleFactor());
        return true;
    }
    default: return true;
    }
}

bool SetProperty(ScriptCall& call, int tinyid, JS::HandleValue value)
{
    void* panel = OpenPanelOf(call.obj);
    if (!panel) {
        JSUtility::ReportInvalidObject(call.cx);
        return false;
    }
    if (tinyid != kOnCloseScript)
        return true;
    CString script;
    if (JSUtility::JSValToCString(call.cx, value, script) && Services().setOnCloseScript)
        Services().setOnCloseScript(panel, script);
    else
        jsinterp::TakePendingException(call.cx);
    return true;
}

// Only an extension movie of the configuration folders is called.
bool CallMethod(ScriptCall& call)
{
    void* panel = OpenPanelOf(call.obj);
    if (!panel || !Services().answersCalls || !Services().answersCalls(panel))
        return false;
    PlayerInstance* player = Services().player ? Services().player(panel) : nullptr;
    if (!player)
        return false;
    CString movieName = TextOf(Services().moviePath, panel);
    GetBaseFileName(movieName);
    return CallPlayer(call.cx, call.args, player, movieName);
}

bool ShowMethod(ScriptCall& call)
{
    void* panel = OpenPanelOf(call.obj);
    if (!panel)
        return false;
    bool show = false;
    if (!JSUtility::ReadArgs(call.cx, call.args, call.name, u"%B", show))
        return false;
    if (Services().show)
        Services().show(panel, show);
    return true;
}

bool SetFocusMethod(ScriptCall& call)
{
    void* panel = OpenPanelOf(call.obj);
    if (!panel)
        return false;
    if (Services().setFocus)
        Services().setFocus(panel);
    return true;
}

// The panels have no help of their own.
bool ShowHelpMethod(ScriptCall& call)
{
    return OpenPanelOf(call.obj) != nullptr;
}

bool ReloadMethod(ScriptCall& call)
{
    void* panel = OpenPanelOf(call.obj);
    if (!panel)
        return false;
    if (Services().reload)
        Services().reload(panel);
    return true;
}

const JSPropertyExtraSpec s_props_extra[propsNum] = {
    {"name", kName, kRO, "String"},
    {"path", kPath, kRO, "String"},
    {"dpiScaleFactorX", kDpiScaleFactorX, kRO, "Number"},
    {"dpiScaleFactorY", kDpiScaleFactorY, kRO, "Number"},
    {"onCloseScript", kOnCloseScript, jsreflection::kEnumerate, "String"},
    {nullptr, 0, 0, ""},
};
const JSFunctionExtraSpec s_methods_extra[methodsNum] = {
    {"call", CallMethod, 2, "String", "request:String argurmane:String"},
    {"show", ShowMethod, 1, "void", "showWindow:Boolean"},
    {"setFocus", SetFocusMethod, 0, "void", ""},
    {"showHelp", ShowHelpMethod, 0, "void", ""},
    {"reload", ReloadMethod, 0, "void", ""},
    {nullptr, nullptr, 0, "", ""},
};

const ScriptClassSpec& Spec()
{
    static const ScriptClassSpec spec{&s_class, s_props_extra, s_methods_extra, GetProperty, SetProperty, IsAlive,
                                      nullptr};
    return spec;
}

// `new SwfPanel()` makes an object without a panel.
bool Constructor(JSContext* cx, unsigned argc, JS::Value* vp)
{
    return jsbinding::ConstructWithoutModel(cx, argc, vp, &s_class);
}

}  // namespace

const JSClass* Class()
{
    return &s_class;
}

void SetPanelServices(PanelServices services)
{
    Services() = std::move(services);
}

const PanelServices& GetPanelServices()
{
    return Services();
}

JSObject* InitClass(JSContext* cx, JS::HandleObject window, JS::HandleObject parentProto)
{
    return jsbinding::InitScriptClass(cx, window, parentProto, Spec(), Constructor);
}

JSObject* CreateInstance(JSContext* cx, JS::HandleObject parent, void* panel)
{
    JS::RootedObject window(cx, JSUtility::WindowOfObject(parent));
    if (!window)
        return nullptr;
    return jsbinding::NewInstance(cx, window, "SwfPanel", &s_class, panel);
}

CString RequestScript(JSContext* cx, const CString& request, const JS::CallArgs& args)
{
    CString script = CString(u"__kesto__request(") + SketchUtilities::QuoteScriptLiteral(request);
    for (unsigned i = 1; i < args.length(); ++i) {
        JS::RootedValue value(cx, args[i]);
        CString text;
        if (!JSUtility::JSValToCString(cx, value, text))
            jsinterp::TakePendingException(cx);
        const bool literal = !(value.isNumber() || value.isBoolean() || value.isNullOrUndefined());
        script += u",";
        script += literal ? SketchUtilities::QuoteScriptLiteral(text) : text;
    }
    script += u");\n";
    return script;
}

bool CallPlayer(JSContext* cx, const JS::CallArgs& args, PlayerInstance* player, const CString& movieName)
{
    if (!player)
        return false;
    // A missing request is reported by the reader; the call still goes out
    // with an empty name.
    CString request;
    if (!JSUtility::ReadArgs(cx, std::min(args.length(), 1u), args.array(), u"call", u"%S", request)) {
        jsinterp::TakePendingException(cx);
        request = CString();
    }
    const std::u16string script = CString::FromUtf8(s_jsGlueCode).Str() + RequestScript(cx, request, args).Str();
    JsksDoc* scope = player->GetJsksDoc();
    if (!scope)
        return false;
    CString invoke;
    if (JSInterp::ExecuteScript(scope, script, movieName, 1, CString(u"SWF Panel"), &invoke) != scriptoutcome::kSuccess)
        return false;
    const std::string wire = invoke.ToUtf8();
    char* reply = nullptr;
    player->QXP_CallFunction2(wire.c_str(), &reply);
    if (!reply)
        return true;
    // The movie answers in UTF-8, as it was called.
    const CString text = CString::FromUtf8(reply);
    QXA_MemFree(reply);
    JSString* str = JSUtility::NewString(cx, text);
    if (!str)
        return false;
    args.rval().setString(str);
    return true;
}

bool RunCloseScript(const CString& script)
{
    if (script.IsEmpty())
        return true;
    std::unique_ptr<JsksDoc> scope(JsksDoc::GetJsksDoc(nullptr));
    if (!scope || !scope->OpenJsksDoc())
        return false;
    CString result;
    const int outcome = JSInterp::ExecuteScript(scope.get(), script.Str(), CString(u"JsksOnCloseCallbackScript.jsks"),
                                                1, CString(), &result);
    scope->CloseJsksDoc();
    return outcome == scriptoutcome::kSuccess;
}

}  // namespace JSObjSwfPanel
