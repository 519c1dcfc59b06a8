// The application object's extension movie panels (found by displayed name
// or by their movie's file name, shown and hidden) and its message to
// another application: a short script that sends a body to the named
// application through the inter-application messaging, run at once or
// queued until the messaging is ready.
#include "SketchView/SketchView.h"
#include "JavaScript/Interp/JSEngine_p.h"
#include "JavaScript/Interp/JSObjKesto.h"
#include "JavaScript/Interp/JSObjKestoNatives.h"
#include "JavaScript/Interp/JSObjSwfPanel.h"
#include "JavaScript/Interp/ScriptClasses.h"
#include "JavaScript/Utility/JSArgs.h"
#include "JavaScript/Utility/JSUtilities.h"
#include "Utility/PathUtilities.h"
#include "Utility/StringUtilities.h"

namespace JSObjKesto {

CString HarrowbyMessageScript(const CString& target, const CString& body)
{
    // Each text becomes one string literal: quotes, backslashes, line breaks,
    // line and paragraph separators and controls escaped, so neither text can
    // change the statements around it.
    CString script(u"    var message = new Harrowby();\n");
    script += CString(u"    message.target = ") + SketchUtilities::QuoteScriptLiteral(target) + u";\n";
    script += CString(u"    message.body = ") + SketchUtilities::QuoteScriptLiteral(body) + u";\n";
    script += CString(u"    message.send();\n");
    return script;
}

namespace {

// The reader's message, then argument 1 of the method.
bool ReportPanelArguments(ScriptCall& call)
{
    jsinterp::TakePendingException(call.cx);
    JSUtility::ReportInvalidArgument(call.cx, call.name, 1);
    return false;
}

}  // namespace

CString SwfPanelMovieName(const CString& moviePath)
{
    CString name = moviePath;
    GetBaseFileName(name);
    return RemoveFileExtension(name);
}

bool getSwfPanel(ScriptCall& call)
{
    CString name;
    bool useDisplayName = true;
    if (!JSUtility::ReadArgs(call.cx, call.args, call.name, u"%S%*B", name, JSUtility::opt(useDisplayName)))
        return ReportPanelArguments(call);
    call.args.rval().setNull();
    const AppServices& services = GetAppServices();
    if (!services.swfPanels)
        return true;
    for (const AppServices::SwfPanelInfo& panel : services.swfPanels()) {
        if ((useDisplayName ? panel.name : SwfPanelMovieName(panel.moviePath)) != name)
            continue;
        JSObject* obj = JSObjSwfPanel::CreateInstance(call.cx, call.obj, panel.panel);
        if (!obj)
            return false;
        call.args.rval().setObject(*obj);
        return true;
    }
    return true;
}

bool SwfPanelsProperty(ScriptCall& call, JS::MutableHandleValue value)
{
    const AppServices& services = GetAppServices();
    JS::RootedObject array(call.cx, JS::NewArrayObject(call.cx, 0));
    if (!array)
        return false;
    uint32_t index = 0;
    if (services.swfPanels) {
        for (const AppServices::SwfPanelInfo& panel : services.swfPanels()) {
            if (!panel.panel)
                continue;
            JS::RootedObject obj(call.cx, JSObjSwfPanel::CreateInstance(call.cx, call.obj, panel.panel));
            if (!obj || !JS_SetElement(call.cx, array, index++, obj))
                return false;
        }
    }
    value.setObject(*array);
    return true;
}

bool openSwfPanel(ScriptCall& call)
{
    CString name;
    bool ignored = true;
    if (!JSUtility::ReadArgs(call.cx, call.args, call.name, u"%S%*B", name, JSUtility::opt(ignored)))
        return ReportPanelArguments(call);
    if (const AppServices& services = GetAppServices(); services.toggleSwfPanel)
        services.toggleSwfPanel(name);
    return true;
}

bool queueHarrowbyScript(ScriptCall& call)
{
    CString target, body;
    if (!JSUtility::ReadArgs(call.cx, call.args, call.name, u"%S%S", target, body))
        return false;
    CSketchView::ExecuteHarrowbyScript(HarrowbyMessageScript(target, body), CString(u"tempScript"), false, false);
    return true;
}

}  // namespace JSObjKesto
