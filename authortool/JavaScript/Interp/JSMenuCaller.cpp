/*
 * Turns a command name into its registry id and asks or runs it along the current command chain,
 * with the view of the script object forced active. Running always starts with asking:
 * CallMenuHandler goes on to the command chain only when AskMenuHandlerIfEnabled answers 1.
 */
#include "JavaScript/Interp/JSMenuCaller.h"

#include <string>

#include "JavaScript/Interp/JSEngine_p.h"
#include "JavaScript/Interp/JSInterp.h"
#include "JavaScript/Utility/JSUtilities.h"
#include "orrin/Commands.h"

namespace jsmenucaller {

namespace {

CSketchView* ViewOf(JSObject* obj)
{
    return JSUtility::GetSketchView(jsinterp::Context(), obj);
}

}  // namespace

int AskMenuHandlerIfEnabled(const char16_t* commandName, JSObject* obj)
{
    // Held until the return, so the chain is both fetched and asked under the object's view.
    JSInterp::stForceActiveSketchView force(ViewOf(obj), false);
    bool enabled = false;
    bool marked = false;
    std::u16string text;
    const int32_t id = orrin::uisupport::CommandRegistry::Get().CommandIDForName(commandName);
    orrin::uisupport::CommandHandlerBase* chain = orrin::uisupport::CommandHandlerBase::GetCurrentCommandHandler();
    // An id of 0 stands for a name the registry does not resolve; it counts as not enabled.
    if (!id || !chain)
        return 0;
    return chain->CallEnablementChain(id, enabled, marked, text) && enabled ? 1 : 0;
}

int CallMenuHandler(JSContext* cx, JSObject* obj, const char16_t* functionName, const char16_t* commandName)
{
    JSInterp::stForceActiveSketchView force(ViewOf(obj), false);
    if (AskMenuHandlerIfEnabled(commandName, obj)) {
        const int32_t id = orrin::uisupport::CommandRegistry::Get().CommandIDForName(commandName);
        if (orrin::uisupport::CommandHandlerBase* chain = orrin::uisupport::CommandHandlerBase::GetCurrentCommandHandler())
            chain->CallCommandChain(id);
        // The 1 tells that the command was enabled; it carries no result from the handlers.
        return 1;
    }
    if (cx)
        JSUtility::ReportText(cx, JSUtility::FormatText("$$$/IDS_JS_FUNCTION_UNAVAILABLE=The function @0() is currently "
                                                        "unavailable.",
                                                        CString(functionName)));
    return 0;
}

}  // namespace jsmenucaller
