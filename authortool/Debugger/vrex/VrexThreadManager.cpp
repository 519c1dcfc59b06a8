/*
 * Every request goes through one lazily made dozade, which Init builds with the current factory.
 * Starting or connecting creates it and sets the connected flag on success; the other requests
 * never create one and do nothing, or return 0, without it. When the dozade cannot be made, or
 * making the service object throws an int, the session manager is told to reset the session.
 */
#include "Debugger/vrex/VrexThreadManager.h"

#include "Debugger/vrex/AuthVREXJNIDozade.h"
#include "Debugger/vrex/VrexDebugManager.h"
#include "Utility/MasterHandlers.h"

// Shared by all instances, so IsConnected can be asked without one.
bool CVrexThreadManager::s_connected = false;

namespace {

VrexDozadeFactory& Factory()
{
    // Built on first use, so a factory can be installed even while other static objects are still
    // being constructed.
    static VrexDozadeFactory factory = &MakeJNIDozade;
    return factory;
}

} // namespace

VrexDozadeFactory CVrexThreadManager::SetDozadeFactory(VrexDozadeFactory factory)
{
    // An empty factory restores the JNI one. A change does not touch a dozade that exists already,
    // because Init calls the factory only while there is none.
    VrexDozadeFactory previous = std::move(Factory());
    Factory() = factory ? std::move(factory) : VrexDozadeFactory(&MakeJNIDozade);
    return previous;
}

CVrexThreadManager::~CVrexThreadManager()
{
    m_dozade.reset();
    m_initialized = false;
}

bool CVrexThreadManager::Init()
{
    if (m_initialized)
        return true;
    m_dozade = Factory()();
    if (!m_dozade)
        return false;
    // Set only after success, so a failed attempt leaves Init free to try again.
    m_initialized = true;
    return true;
}

void CVrexThreadManager::InitFailed()
{
    SketchUtilities::DisplayMessageBox("$$$/IDS_JVM_INIT_FAILURE_MESSAGE=Error initializing Java Runtime Environment.  "
                                       "You may need to reinstall Kesto.",
                                       48, false);
    CVrexDebugManager::Instance()->EndDebugSessionNoInit();
}

void CVrexThreadManager::StartVREXServer(bool launch, const std::u16string& url, const std::u16string& player,
                                         const std::u16string& breakpointsXML, int displayFlags, bool debug,
                                         const VayloLaunchInfo* info)
{
    if (!Init()) {
        InitFailed();
        return;
    }
    // A service object that cannot be made ends the start here.
    try {
        // A refused start returns false and leaves the connected flag as it was. Only an int is
        // caught below; any other exception type reaches the caller.
        if (m_dozade->StartDebugServerSocket(launch, url, player, breakpointsXML, displayFlags, debug, info))
            s_connected = true;
    } catch (int) {
        CVrexDebugManager::Instance()->EndDebugSessionNoInit();
    }
}

void CVrexThreadManager::VREXConnectOnPort(int port, const std::u16string& breakpointsXML, int displayFlags)
{
    if (!Init()) {
        InitFailed();
        return;
    }
    try {
        if (m_dozade->DoConnect(port, breakpointsXML, displayFlags))
            s_connected = true;
    } catch (int) {
        CVrexDebugManager::Instance()->EndDebugSessionNoInit();
    }
}

void CVrexThreadManager::Resume()
{
    if (m_dozade)
        m_dozade->DoResume();
}

void CVrexThreadManager::Step(int kind)
{
    if (m_dozade)
        m_dozade->DoStep(kind);
}

void CVrexThreadManager::Disconnect()
{
    if (!s_connected)
        return;
    // Cleared before the request goes out, so a second Disconnect, even one made during the first,
    // returns at once.
    s_connected = false;
    if (m_dozade)
        m_dozade->DoDisconnect();
}

int CVrexThreadManager::RequestVariables(int frameIndex)
{
    // The service's bool becomes 1 or 0; 0 therefore also stands for "no dozade yet".
    return m_dozade ? m_dozade->RequestVariables(frameIndex) : 0;
}

void CVrexThreadManager::RequestMembers(int frameIndex, const std::vector<long long>& ids)
{
    if (m_dozade)
        m_dozade->RequestMembers(frameIndex, ids);
}

int CVrexThreadManager::RequestExpandedMembers(int frameIndex, const std::vector<int>& indices,
                                               const std::vector<long long>& ids)
{
    return m_dozade ? m_dozade->RequestExpandedMembers(frameIndex, indices, ids) : 0;
}

void CVrexThreadManager::SetVariableDisplayFlag(int flag, bool value, int frameIndex)
{
    if (m_dozade)
        m_dozade->SetVariableDisplayFlag(flag, value, frameIndex);
}

void CVrexThreadManager::SetVariableValue(const std::vector<long long>& ids, const std::u16string& name,
                                          const std::u16string& value)
{
    if (m_dozade)
        m_dozade->SetVariableValue(ids, name, value);
}

void CVrexThreadManager::ToggleBreakpoint(bool remove, const std::u16string& key, int line)
{
    // The dozade takes an action number: 0 sets the breakpoint, 1 removes it.
    if (m_dozade)
        m_dozade->ToggleBreakpoint(remove ? 1 : 0, key, line);
}

void CVrexThreadManager::ToggleMultipleBreakpoints(bool remove, const std::u16string& key, const std::vector<int>& lines)
{
    if (m_dozade)
        m_dozade->ToggleMultipleBreakpoints(remove ? 1 : 0, key, lines);
}
