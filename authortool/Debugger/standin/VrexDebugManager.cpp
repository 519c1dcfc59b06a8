#include "Debugger/standin/VrexDebugManager.h"
#include "AppFramework/SketchDocModel.h"

#include <algorithm>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "ObjectStore/ActionContainer.h"
#include "TestMovie/VayloLaunchInfo.h"
#include "revozodod/FileSupport.h"

using kestoauth::BreakpointChangedMessage;

namespace {

// One recorded call, its parts joined in order.
std::string Call(std::initializer_list<std::string_view> parts)
{
    std::string text;
    for (std::string_view part : parts)
        text.append(part);
    return text;
}

} // namespace

CVrexDebugManager* CVrexDebugManager::Instance()
{
    static CVrexDebugManager* manager = new CVrexDebugManager;
    return manager;
}

void CVrexDebugManager::RegisterDebuggerAsBreakpointListener(kestoauth::DebuggerBreakpointClient* client)
{
    if (!client)
        return;
    client->RegisterListener_BreakpointChangedMessage(*this);
    m_execution.AddListener(client->GetDebugExecutionListener());
    m_breakpoints.AddListener(client->GetBreakpointListener());
}

void CVrexDebugManager::GetBreakPointsForFile(const revozodod::filesupport::File& file, std::set<int>& lines) const
{
    const auto found = m_fileBreakpoints.find(file.FullPath());
    lines = found == m_fileBreakpoints.end() ? std::set<int>{} : found->second;
}

void CVrexDebugManager::SetBreakPointsForFile(const revozodod::filesupport::File& file, const std::set<int>& lines)
{
    if (lines.empty())
        m_fileBreakpoints.erase(file.FullPath());
    else
        m_fileBreakpoints[file.FullPath()] = lines;
}

void CVrexDebugManager::ListenToMessage(const BreakpointChangedMessage& message)
{
    if (message.kind != BreakpointChangedMessage::kOneLine || message.line < 1)
        return;
    if (message.frameScript) {
        CActionContainer* container = message.container;
        if (!container)
            return;
        const std::vector<int32_t> lines = container->BreakpointLines();
        const bool has = std::find(lines.begin(), lines.end(), message.line) != lines.end();
        // The document's count follows real changes only.
        if (message.set && !has)
            container->SetBreakpoint(ModelOf(message.document), message.line);
        else if (!message.set && has)
            container->RemoveBreakpoint(ModelOf(message.document), message.line);
        return;
    }
    if (message.path.empty())
        return;
    std::set<int>& lines = m_fileBreakpoints[message.path];
    if (message.set)
        lines.insert(message.line);
    else
        lines.erase(message.line);
    if (lines.empty())
        m_fileBreakpoints.erase(message.path);
}

namespace {

const char* ViewName(const CSketchView* view)
{
    return view ? "view" : "null";
}

} // namespace

bool CVrexDebugManager::InterruptWithCommand(const CString& command)
{
    m_calls.push_back("InterruptWithCommand(" + command.ToUtf8() + ")");
    return m_endsCommands;
}

bool CVrexDebugManager::UseVREX(CSketchView*)
{
    return false;
}

void CVrexDebugManager::SetVREXInUse(bool inUse, CSketchView* view)
{
    m_inUse = inUse;
    m_calls.push_back(Call({"SetVREXInUse(", inUse ? "true" : "false", ", ", ViewName(view), ")"}));
}

void CVrexDebugManager::SetVayloTarget(CSketchView* view)
{
    m_vayloTarget = view;
    m_calls.push_back(Call({"SetVayloTarget(", ViewName(view), ")"}));
}

void CVrexDebugManager::SetSourceLindqvarApp(const CString& name)
{
    m_calls.push_back("SetSourceLindqvarApp(" + name.ToUtf8() + ")");
}

void CVrexDebugManager::ConfigurePlayerPath(const CString* path)
{
    m_calls.push_back("ConfigurePlayerPath(" + (path ? path->ToUtf8() : std::string("null")) + ")");
}

void CVrexDebugManager::BeginDebugSession(CSketchView* view)
{
    m_calls.push_back(Call({"BeginDebugSession(", ViewName(view), ")"}));
}

void CVrexDebugManager::RemoteDebugAS3Movie()
{
    m_calls.push_back("RemoteDebugAS3Movie()");
}

void CVrexDebugManager::DebugVayloMovie(CSketchView* view, const CString& swfPath, const VayloLaunchInfo& launch)
{
    m_inUse = true;
    m_calls.push_back(Call({"DebugVayloMovie(", ViewName(view), ", ", swfPath.ToUtf8(), ", ",
                            launch.m_launcherPath.ToUtf8(), ", ", launch.m_launchSettings.ToUtf8(), ", ",
                            launch.m_launchMode.ToUtf8(), ")"}));
}

int CVrexDebugManager::RunVayloMovie(CSketchView* view, const CString& descriptorPath, const VayloLaunchInfo& launch)
{
    std::string texts;
    for (const CString* text : {&launch.m_launcherPath, &launch.m_launchSettings, &launch.m_third, &launch.m_launchMode})
        texts += ", " + text->ToUtf8();
    for (const CString& text : launch.m_further)
        texts += ", " + text.ToUtf8();
    m_calls.push_back(Call({"RunVayloMovie(", ViewName(view), ", ", descriptorPath.ToUtf8(), texts, ", ",
                            std::to_string(launch.m_launchNumber), ")"}));
    return 0;
}

void CVrexDebugManager::DebugOnDevice(int port, const CString& address)
{
    m_session = true;
    m_inUse = true;
    m_listenAddress = address;
    m_calls.push_back("DebugOnDevice(" + std::to_string(port) + ", " + address.ToUtf8() + ")");
}

void CVrexDebugManager::BeginRemoteDebugSession(const CString& address)
{
    m_remote = true;
    m_inUse = true;
    m_listenAddress = address;
    RemoteDebugAS3Movie();
}

void CVrexDebugManager::InterruptRemoteDebugSession()
{
    m_remote = false;
    m_inUse = m_session;
    m_calls.push_back("InterruptRemoteDebugSession()");
}

void CVrexDebugManager::InterruptDebugSession(bool noInit)
{
    m_session = false;
    m_inUse = m_remote;
    m_calls.push_back(noInit ? "EndDebugSessionNoInit()" : "EndDebugSession(false)");
}
