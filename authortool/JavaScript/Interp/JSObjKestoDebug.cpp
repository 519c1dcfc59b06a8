// The application object's debugging methods: breakpoints of script files,
// local, device and remote debug sessions, and the Actions panel.
#include <set>

#include "Debugger/vrex/VrexDebugManager.h"
#include "JavaScript/Interp/JSEngine_p.h"
#include "JavaScript/Interp/JSObjKesto.h"
#include "JavaScript/Interp/JSObjKestoNatives.h"
#include "JavaScript/Utility/JSArgs.h"
#include "JavaScript/Utility/JSUtilities.h"
#include "Utility/FileOperations.h"
#include "Utility/PathUtilities.h"
#include "Utility/URI.h"
#include "revozodod/FileSupport.h"

namespace JSObjKesto {

namespace {

using JSUtility::opt;
using JSUtility::ReadArgs;

bool ReportKey(JSContext* cx, const char* key)
{
    JSUtility::ReportText(cx, JSUtility::FormatText(key));
    return false;
}

}  // namespace

bool toggleBreakpoint(ScriptCall& call)
{
    JSContext* cx = call.cx;
    CString text;
    int line = 0;
    bool enable = false;
    if (!ReadArgs(cx, call.args, call.name, u"%S%d%B", text, line, enable))
        return false;
    CString path;
    if (!ExistingLocalPath(cx, text, path))
        return false;
    // One set for the file, however its path was spelt.
    const revozodod::filesupport::File file(SketchUtilities::ResolveRelativeComponentsOfPath(path).Str());
    CVrexDebugManager* debugger = CVrexDebugManager::Instance();
    std::set<int> lines;
    debugger->GetBreakPointsForFile(file, lines);
    if (enable)
        lines.insert(line);
    else
        lines.erase(line);
    debugger->SetBreakPointsForFile(file, lines);
    return true;
}

bool beginPortDebugSession(ScriptCall& call)
{
    JSContext* cx = call.cx;
    int port = 0;
    // A port outside 1 to 65535 is no port either.
    if (!ReadArgs(cx, call.args, call.name, u"%d", port)) {
        jsinterp::TakePendingException(cx);
        return ReportKey(cx, "$$$/IDS_WARNING_SPECIFY_PORT=A port must be specified.");
    }
    if (port < 1 || port > 65535)
        return ReportKey(cx, "$$$/IDS_WARNING_SPECIFY_PORT=A port must be specified.");
    CVrexDebugManager::Instance()->DebugOnDevice(port);
    return true;
}

bool beginRemoteDebugSession(ScriptCall& call)
{
    bool debugAS3 = true;
    if (!ReadArgs(call.cx, call.args, call.name, u"%*B", opt(debugAS3)))
        jsinterp::TakePendingException(call.cx);
    CVrexDebugManager* debugger = CVrexDebugManager::Instance();
    if (debugger->IsRemoteDebugSessionInProgress())
        return ReportKey(call.cx, "$$$/IDS_WARNING_REMOTEDEBUGINPROCESS=A remote debug session is already in progress.");
    if (!debugger->EnableBeginRemoteDebugSession())
        return ReportKey(call.cx, "$$$/IDS_WARNING_DEBUGINPROCESS=A debug session is already in progress.");
    debugger->RemoteDebugAS3Movie();
    return true;
}

bool endRemoteDebugSession(ScriptCall& call)
{
    CVrexDebugManager* debugger = CVrexDebugManager::Instance();
    if (!debugger->IsRemoteDebugSessionInProgress())
        return ReportKey(call.cx, "$$$/IDS_WARNING_NOREMOTEDEBUGINPROCESS=No remote debug session is in progress.");
    debugger->InterruptRemoteDebugSession();
    return true;
}

bool endDebugSession(ScriptCall& call)
{
    CVrexDebugManager* debugger = CVrexDebugManager::Instance();
    if (!debugger->IsDebugSessionInProgress())
        return ReportKey(call.cx, "$$$/IDS_WARNING_NODEBUGINPROCESS=No debug session is in progress.");
    bool noInit = false;
    if (!ReadArgs(call.cx, call.args, call.name, u"%*B", opt(noInit)))
        return false;
    debugger->InterruptDebugSession(noInit);
    return true;
}

bool showActionsPanel(ScriptCall& call)
{
    bool show = false;
    if (!ReadArgs(call.cx, call.args, call.name, u"%B", show))
        return false;
    if (GetAppServices().showActionsPanel)
        GetAppServices().showActionsPanel(show);
    return true;
}

}  // namespace JSObjKesto
