/*
 * Lets scripts clear, save and query an errors panel through callbacks that the application
 * installs with SetPanelServices. The callbacks sit in one shared static, and the script objects
 * keep no state of their own. Without a callback, clearing and saving do nothing and the question
 * for errors is answered with false.
 */
#include "JavaScript/Interp/JSObjCompilerErrors.h"

#include <utility>

#include "JavaScript/Utility/JSArgs.h"
#include "JavaScript/Utility/JSClassBinding.h"
#include "JavaScript/Utility/JSUtilities.h"
#include "Utility/URI.h"

namespace JSObjCompilerErrors {

namespace {

using JSUtility::opt;
using JSUtility::ReadArgs;

const JSClass s_class = {"CompilerErrors", JSCLASS_HAS_RESERVED_SLOTS(2) | JSCLASS_FOREGROUND_FINALIZE, nullptr};

// Created on first use; SetPanelServices assigns to this same object.
PanelServices& Services()
{
    static PanelServices services;
    return services;
}

bool Clear(ScriptCall&)
{
    if (Services().clear)
        Services().clear();
    return true;
}

bool Save(ScriptCall& call)
{
    // The flags start as false, the defaults given in the method table, and are handed to the
    // reader as optional.
    CString uri;
    bool append = false, systemEncoding = false, verbose = false, externalOnly = false;
    if (!ReadArgs(call.cx, call.args, call.name, u"%S%*B%*B%*B%*B", uri, opt(append), opt(systemEncoding), opt(verbose),
                  opt(externalOnly)))
        return false;
    const CURI parsed(uri);
    // Checked before the panel is asked, so an invalid URI never reaches the save callback.
    if (!parsed.IsValidURI()) {
        JSUtility::ReportInvalidArgument(call.cx, u"uri", 1);
        return false;
    }
    const CString path = parsed.ToLocalPath();
    // Three outcomes: true is written, false is failed, and no value means that nothing answered,
    // which also happens without a callback. No value passes as success; with a value, an empty
    // local path counts as a failure even if the callback said true.
    const std::optional<bool> written =
        Services().save ? Services().save(path, append, systemEncoding, verbose, externalOnly) : std::nullopt;
    // A panel that cannot write the file says so: the script would take the
    // save for done otherwise.
    if (written && (!*written || path.IsEmpty())) {
        JSUtility::ReportText(call.cx, JSUtility::FormatText("$$$/IDS_JS_FILE=@0: Unable to create the file.",
                                                             CString(call.name)));
        return false;
    }
    // Surplus arguments are reported only after the save: a call with six arguments still writes
    // the file, adds the message and returns true.
    if (call.args.length() > 5)
        jsbinding::ReportAndGoOn(call.cx, JSUtility::FormatText("$$$/IDS_JS_NUM_ARGS=Wrong number of arguments "
                                                                "passed to function ^Q@0^Q.",
                                                                CString(call.name)));
    return true;
}

bool HasErrors(ScriptCall& call)
{
    bool excludeWarnings = false;
    if (!ReadArgs(call.cx, call.args, call.name, u"%*B", opt(excludeWarnings)))
        return false;
    // The callback is tested first, so the answer is a plain false when none is installed.
    call.args.rval().setBoolean(Services().hasErrors && Services().hasErrors(excludeWarnings));
    return true;
}

const JSPropertyExtraSpec s_props_extra[propsNum] = {
    {nullptr, 0, 0, ""},
};
const JSFunctionExtraSpec s_methods_extra[methodsNum] = {
    {"clear", Clear, 0, "void", ""},
    {"save", Save, 5, "void",
     "fileURI:String appendToFile:Boolean:false useSystemEncoding:Boolean:false verbose:Boolean:false "
     "externalOnly:Boolean:false"},
    {"hasErrors", HasErrors, 1, "Boolean", "excludeWarnings:Boolean:false"},
    {nullptr, nullptr, 0, "", ""},
};

const ScriptClassSpec& Spec()
{
    static const ScriptClassSpec spec{&s_class, s_props_extra, s_methods_extra, nullptr, nullptr, nullptr, nullptr};
    return spec;
}

bool Constructor(JSContext* cx, unsigned argc, JS::Value* vp)
{
    return jsbinding::ConstructWithoutModel(cx, argc, vp, &s_class);
}

}  // namespace

const JSClass* Class()
{
    return &s_class;
}

// Replaces the whole set; a callback left empty here switches its method off.
void SetPanelServices(PanelServices services)
{
    Services() = std::move(services);
}

JSObject* InitClass(JSContext* cx, JS::HandleObject window, JS::HandleObject parentProto)
{
    return jsbinding::InitScriptClass(cx, window, parentProto, Spec(), Constructor);
}

// The object is made for the window that `parent` belongs to; without a window the result is null.
JSObject* CreateInstance(JSContext* cx, JS::HandleObject parent)
{
    JS::RootedObject window(cx, JSUtility::WindowOfObject(parent));
    if (!window)
        return nullptr;
    return jsbinding::NewInstance(cx, window, "CompilerErrors", &s_class);
}

}  // namespace JSObjCompilerErrors
