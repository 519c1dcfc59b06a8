// The application object's message to another application: a short script
// that sends a body to the named application through the inter-application
// messaging, run at once or queued until the messaging is ready.
#include "AppFramework/SketchView.h"
#include "JavaScript/Interp/JSObjKestoNatives.h"
#include "JavaScript/Utility/JSArgs.h"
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

bool queueHarrowbyScript(ScriptCall& call)
{
    CString target, body;
    if (!JSUtility::ReadArgs(call.cx, call.args, call.name, u"%S%S", target, body))
        return false;
    CSketchView::ExecuteHarrowbyScript(HarrowbyMessageScript(target, body), CString(u"tempScript"), false, false);
    return true;
}

}  // namespace JSObjKesto
