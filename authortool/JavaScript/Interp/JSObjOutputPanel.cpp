/*
 * Gives scripts a view of the application's trace output without any state of its own. The method
 * table maps script names to small native functions, which read their arguments from the
 * ScriptCall and then act on the one shared TraceHost, so every OutputPanel object works on the
 * same text. A native function returns false only where the script call is to fail; a surplus
 * argument is reported after the work is done and the call still succeeds.
 */
#include "JavaScript/Interp/JSObjOutputPanel.h"

#include "JavaScript/Utility/JSArgs.h"
#include "JavaScript/Utility/JSClassBinding.h"
#include "JavaScript/Utility/JSUtilities.h"
#include "Utility/TraceHost.h"
#include "Utility/URI.h"

namespace JSObjOutputPanel {

namespace {

using JSUtility::opt;
using JSUtility::ReadArgs;

const JSClass s_class = {"OutputPanel", JSCLASS_HAS_RESERVED_SLOTS(2) | JSCLASS_FOREGROUND_FINALIZE, nullptr};

void WrongCountGoOn(ScriptCall& call)
{
    jsbinding::ReportAndGoOn(call.cx, JSUtility::FormatText("$$$/IDS_JS_NUM_ARGS=Wrong number of arguments passed to "
                                                            "function ^Q@0^Q.",
                                                            CString(call.name)));
}

// The text and a line feed; a second argument is reported after the line
// went out, and the script goes on.
bool Trace(ScriptCall& call)
{
    CString text;
    if (!ReadArgs(call.cx, call.args, call.name, u"%S", text))
        return false;
    kestoprocore::trace::TraceHost::Get().AppendLine(text.Str(), true);
    if (call.args.length() > 1)
        WrongCountGoOn(call);
    return true;
}

bool Clear(ScriptCall&)
{
    kestoprocore::trace::TraceHost::Get().Clear();
    return true;
}

bool Save(ScriptCall& call)
{
    CString uri;
    bool append = false, systemEncoding = false;
    // Only the URI is required. The two flags keep the false set above when the script leaves them
    // out, which matches the defaults written in the method table.
    if (!ReadArgs(call.cx, call.args, call.name, u"%S%*B%*B", uri,
                  opt(append), opt(systemEncoding)))
        return false;
    const CURI parsed(uri);
    // An invalid URI and a URI without a local path both end as an empty path, so the one test
    // below catches both before the host is asked to write.
    const CString path = parsed.IsValidURI() ? parsed.ToLocalPath() : CString();
    if (path.IsEmpty()) {
        JSUtility::ReportInvalidArgument(call.cx, call.name, 1);
        return false;
    }
    // A folder that cannot be made, or a file that cannot be written, is
    // reported: the script would take the save for done otherwise.
    if (!kestoprocore::trace::TraceHost::Get().SaveTextFile(path.Str(), append, systemEncoding)) {
        JSUtility::ReportText(call.cx, JSUtility::FormatText("$$$/IDS_JS_FILE=@0: Unable to create the file.",
                                                             CString(call.name)));
        return false;
    }
    // Checked last so that the file is written all the same: a call with four arguments saves,
    // reports the count and returns true.
    if (call.args.length() > 3)
        WrongCountGoOn(call);
    return true;
}

const JSPropertyExtraSpec s_props_extra[propsNum] = {
    {nullptr, 0, 0, ""},
};
// methodsNum is 4: three methods and the empty row that ends the table. A new method needs the
// constant in the header raised too.
const JSFunctionExtraSpec s_methods_extra[methodsNum] = {
    {"trace", Trace, 1, "void", "str:String"},
    {"clear", Clear, 0, "void", ""},
    {"save", Save, 1, "void", "fileURI:String appendToFile:Boolean:false useSystemEncoding:Boolean:false"},
    {nullptr, nullptr, 0, "", ""},
};

const ScriptClassSpec& Spec()
{
    static const ScriptClassSpec spec{&s_class, s_props_extra, s_methods_extra, nullptr, nullptr, nullptr, nullptr};
    return spec;
}

// A script's own `new OutputPanel()` works like any other.
bool Constructor(JSContext* cx, unsigned argc, JS::Value* vp)
{
    return jsbinding::ConstructWithoutModel(cx, argc, vp, &s_class);
}

}  // namespace

const JSClass* Class()
{
    return &s_class;
}

JSObject* InitClass(JSContext* cx, JS::HandleObject window, JS::HandleObject parentProto)
{
    return jsbinding::InitScriptClass(cx, window, parentProto, Spec(), Constructor);
}

JSObject* CreateInstance(JSContext* cx, JS::HandleObject parent)
{
    // The new object belongs to the window of `parent`. The window is rooted because making the
    // instance can start a garbage collection.
    JS::RootedObject window(cx, JSUtility::WindowOfObject(parent));
    if (!window)
        return nullptr;
    return jsbinding::NewInstance(cx, window, "OutputPanel", &s_class);
}

}  // namespace JSObjOutputPanel
